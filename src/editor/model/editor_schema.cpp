/*
 * Decides whether a parent element may take one more child of a given tag, by walking the parsed
 * schema anew for each question. The constructor parses the text and checks its limits; CanAddTag
 * then finds the parent's definition and hands its first construct to the choice, group or
 * sequence test. Choices and groups call each other, since a choice may list groups and a group
 * leads to a choice. SameTag stands apart and reads no schema.
 */
#include "editor/model/editor_schema.h"

#include <charconv>

#include "core/base/str_utils.h"
#include "core/xml_json/xml_node.h"

namespace ht {

namespace {

// The part of a tag after its prefix.
StringView LocalName(StringView Tag) {
  // "xs:choice" gives "choice", and a tag without a colon comes back whole. The result is a view
  // into Tag and must not outlive its text.
  const size_t colon = Tag.find(u':');
  return colon == StringView::npos ? Tag : Tag.substr(colon + 1);
}

// A "maxOccurs" value: -1 for none or "unbounded"; EConvertError for any other
// text that is not a decimal integer.
int64_t MaxOccurs(const THtNode& N) {
  // A missing attribute means no limit here, unlike XML Schema, where it means 1.
  if (!N.HasAttribute(u"maxOccurs")) return -1;
  const String v = N.GetAttribute(u"maxOccurs");
  if (v == u"unbounded") return -1;
  const std::string s = StringToUtf8(v);
  int64_t n = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars stops at the first character it cannot use, so the end pointer is compared too:
  // "3x" parses as 3 but is refused. A number too large for int64_t fails through ec.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
    throw EConvertError(u"'" + v + u"' is not a valid integer value");
  return n;
}

// Text has an empty tag and does not count towards a limit.
int32_t TaggedChildren(const THtNode& N) {
  int32_t n = 0;
  for (int32_t i = 0; i < N.Count(); ++i)
    if (!N.GetNode(i)->Tag().empty()) ++n;
  return n;
}

String MapTag(StringView T) {
  String t = UnicodeLower(T);
  if (t == u"em" || t == u"cite") return u"i";
  if (t == u"strong") return u"b";
  if (t == u"strike" || t == u"del") return u"s";
  if (t == u"ins") return u"u";
  return t;
}

}  // namespace

// Example: "EM" and "cite" both map to "i" and are the same, while "b" and "i" differ.
bool SameTag(StringView A, StringView B) { return MapTag(A) == MapTag(B); }

// The values are dropped: the walk is there for the exception, which leaves no schema object
// behind when a limit is malformed.
THtEditorSchema::THtEditorSchema(StringView Schema) : fSchema(THtXMLNode::Create(String(Schema))) {
  for (const THtNode* n = fSchema.get(); n; n = n->NextNode()) MaxOccurs(*n);
}

// Defined here because the header only declares THtXMLNode, and unique_ptr needs the full type to
// delete it.
THtEditorSchema::~THtEditorSchema() = default;

// Looks at the root's direct children only; of two definitions with the same name the first wins.
const THtNode* THtEditorSchema::TopLevel(StringView Kind, StringView Name) const {
  const String tag = fNS + String(Kind);
  for (int32_t i = 0; i < fSchema->Count(); ++i) {
    const THtNode* n = fSchema->GetNode(i);
    if (n->Tag() == tag && n->GetAttribute(u"name") == Name) return n;
  }
  return nullptr;
}

// A definition that is missing, empty or of another shape permits the tag. Once a choice, group or
// sequence is found the default turns round: what it does not list is refused.
bool THtEditorSchema::CanAddTag(const THtNode* ParentNode, StringView Tag) const {
  if (!ParentNode) return true;
  const THtNode* element = TopLevel(u"element", ParentNode->Tag());
  if (!element || element->Count() == 0) return true;
  const THtNode* type = element->GetNode(0);
  if (type->Tag() != fNS + u"complexType" || type->Count() == 0) return true;
  const THtNode* model = type->GetNode(0);
  const StringView kind = LocalName(model->Tag());
  if (kind == u"choice") return ChoiceAllows(*model, *ParentNode, Tag);
  if (kind == u"group") return GroupAllows(*model, *ParentNode, Tag);
  if (kind == u"sequence") return SequenceAllows(*model, *ParentNode, Tag);
  return true;
}

bool THtEditorSchema::ChoiceAllows(const THtNode& Choice, const THtNode& Parent,
                                   StringView Tag) const {
  const int64_t max = MaxOccurs(Choice);
  // The limit counts children of whatever tag. With maxOccurs 2, a parent holding two elements
  // takes no third, even of a listed tag.
  if (max >= 0 && TaggedChildren(Parent) >= max) return false;
  for (int32_t i = 0; i < Choice.Count(); ++i) {
    const THtNode& entry = *Choice.GetNode(i);
    const StringView kind = LocalName(entry.Tag());
    if (kind == u"element" && entry.GetAttribute(u"ref") == Tag) return true;
    // A group that refuses does not end the search; later entries may still allow the tag.
    if (kind == u"group" && GroupAllows(entry, Parent, Tag)) return true;
  }
  return false;
}

bool THtEditorSchema::GroupAllows(const THtNode& Ref, const THtNode& Parent,
                                  StringView Tag) const {
  const THtNode* group = TopLevel(u"group", Ref.GetAttribute(u"ref"));
  // A group naming itself, directly or through others, would never end: the
  // walk down a reference chain is as long as the schema has groups at most.
  if (!group || group->Count() == 0 || LocalName(group->GetNode(0)->Tag()) != u"choice")
    return false;
  // With three definitions under the root, nested calls at depths 0 to 3 proceed and the one at
  // depth 4 is refused. The count is per thread and shared by all schema objects on it.
  thread_local int32_t depth = 0;
  if (depth > fSchema->Count()) return false;
  ++depth;
  // Declared after the increment, so the early return above does not decrement, while every later
  // way out does.
  struct Leave {
    ~Leave() { --depth; }
  } leave;
  return ChoiceAllows(*group->GetNode(0), Parent, Tag);
}

// The order of the entries is not enforced. The first entry for Tag decides alone: with maxOccurs
// 1 the first such child is allowed and the second refused.
bool THtEditorSchema::SequenceAllows(const THtNode& Sequence, const THtNode& Parent,
                                     StringView Tag) const {
  for (int32_t i = 0; i < Sequence.Count(); ++i) {
    const THtNode& entry = *Sequence.GetNode(i);
    if (LocalName(entry.Tag()) != u"element" || entry.GetAttribute(u"ref") != Tag) continue;
    const int64_t max = MaxOccurs(entry);
    return max < 0 || Parent.Countof(Tag) < max;
  }
  return false;
}

}  // namespace ht
