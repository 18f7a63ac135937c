/*
 * Parses text with {{...}} tags into a tree of items and renders that tree against a context node.
 * The tokenizer cuts the text into tags, raw elements and plain text; Parse nests sections by
 * recursion, and RenderItem walks the tree into a UTF-16 or UTF-8 sink. TResolver finds names
 * through a callback, the variables and the current node, while looping sections save the current
 * record on a stack and restore it afterwards. Rendering reads the items without changing them and
 * keeps its state in a context: Render and RenderUTF8 share the template's own, ThreadSafeRender
 * makes a new one. Section functions come from a process-wide registry under a shared lock and are
 * bound while parsing.
 */
#include "core/templates/template.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "core/base/date_parse.h"
#include "core/base/fast_string.h"
#include "core/base/str_utils.h"
#include "core/encoding/json_escape.h"
#include "core/encoding/utf8_escape.h"
#include "core/html/html_encode.h"
#include "core/nodes/node_list.h"
#include "core/values/format.h"

namespace ht {

namespace {

constexpr StringView kDataPacket = u"DATAPACKET";
constexpr StringView kRowData = u"ROWDATA";

bool StartsWith(StringView s, StringView prefix) noexcept {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool IsTrue(StringView v) {
  return SameTextAscii(v, u"true");
}
bool IsFalse(StringView v) {
  return SameTextAscii(v, u"false");
}

// ------------------------------------------------------------------------------
// Node text

// Own content followed by the content of every child without tag: a view of the
// content when the node has no children, else the joined text in scratch.
StringView NodeValue(const THtNode* Node, String& scratch) {
  // Only direct children without a tag add text; anything deeper is left out. The result may point
  // into scratch, so the caller keeps scratch alive as long as the view.
  const THtNodeList* list = Node->ChildNodeList();
  if (!list || list->Count() == 0) return Node->Content();
  scratch = Node->Content();
  for (const THtNode* c : *list)
    if (c->Tag().empty()) scratch += c->Content();
  return scratch;
}

// The node as XML text (an XML node's Code; the value of any other node).
String NodeCode(const THtNode* Node) {
  if (const auto* x = dynamic_cast<const THtXMLNode*>(Node)) return x->Code();
  String scratch;
  return String(NodeValue(Node, scratch));
}

// ------------------------------------------------------------------------------
// The node list of a section

struct TSectionList {
  bool Valid = false;  // false: no list at all (nil); true: a list, maybe empty
  // Shares ownership of a query result, whereas Children only borrows the node's own list, so that
  // node must outlive the loop.
  std::shared_ptr<IHtNodeList> Query;
  const THtNodeList* Children = nullptr;

  int32_t Count() const noexcept {
    if (Children) return Children->Count();
    return Query ? Query->GetCount() : 0;
  }
  // Needs 0 <= i < Count(). With neither list set Count is 0, so a loop bounded by it never
  // reaches the null Query.
  THtNode* At(int32_t i) const {
    return Children ? Children->Items()[size_t(i)] : Query->GetNode(i);
  }

  // A node without children gives the same invalid list as no node at all, so an inverted section
  // treats both alike.
  static TSectionList ChildrenOf(const THtNode* Node) {
    TSectionList l;
    if (Node && Node->Count() > 0) {
      l.Valid = true;
      l.Children = Node->ChildNodeList();
    }
    return l;
  }
};

// A DATAPACKET node stands for its rows: the section loops over the children of ROWDATA, not over
// those of the packet. Any other node is passed through, null included.
THtNode* RowDataOf(THtNode* Node) {
  if (Node && Node->Tag() == kDataPacket) return Node->NodebyName(kRowData);
  return Node;
}

// ------------------------------------------------------------------------------
// Context stack guard: saves the current record and restores it on the way out,
// also when rendering fails.

class TPushGuard {
 public:
  // The depth is read before the push. The destructor pops only while the stack is deeper than
  // that, so Pop cannot throw on an empty stack while another exception unwinds.
  explicit TPushGuard(THtTemplateContext& TC) : tc_(TC), depth_(TC.Stack.Count()) {
    tc_.Stack.Push(tc_.Context);
  }
  ~TPushGuard() {
    if (tc_.Stack.Count() > depth_) tc_.Stack.Pop(tc_.Context);
  }
  TPushGuard(const TPushGuard&) = delete;
  TPushGuard& operator=(const TPushGuard&) = delete;

 private:
  THtTemplateContext& tc_;
  int32_t depth_;
};

// ------------------------------------------------------------------------------
// Name resolution

class TResolver {
 public:
  TResolver(THtTemplate& T, THtTemplateContext& TC) : t_(T), tc_(TC) {}

  // The value of a name (empty when nothing matches): a view into the context tree
  // or into scratch, valid until scratch or the tree changes. Hash is the variable
  // hash of Name.
  // Interned: Name interned (only looked at for a Simple name), or nullptr.
  StringView Value(StringView Name, uint32_t Hash, bool Simple, String& scratch,
                   const THtName* Interned = nullptr);
  StringView Value(StringView Name, String& scratch) {
    return Value(Name, THtTemplateContext::VarHash(Name), THtTemplateItem::IsSimpleName(Name),
                 scratch);
  }
  // The node list of a section name.
  TSectionList NodeList(StringView Name);

 private:
  THtTemplate& t_;
  THtTemplateContext& tc_;

  StringView PathValue(StringView Name, String& scratch);
};

StringView TResolver::Value(StringView Name, uint32_t Hash, bool Simple, String& scratch,
                            const THtName* Interned) {
  // Asked before anything else, so the callback can override variables and node values. When it
  // returns false the usual lookup goes on.
  if (tc_.FOnGetVar) {
    scratch.clear();
    if (tc_.FOnGetVar(&t_, &tc_, Name, scratch)) return scratch;
  }
  if (Simple) {
    // The steps below reduced to what a plain name can reach: a variable, a child
    // element, an attribute.
    const int32_t slot = tc_.Vars.FindSlot(Hash, Name);
    if (slot >= 0) {
      THtNode* v = tc_.Vars.Slots().Items()[slot].Value->Object();
      // A variable registered with a null node ends the search with empty text; the current node
      // is not tried.
      if (!v) return StringView();
      // NodeCode returns a temporary, so its text is moved to scratch first; the returned view
      // must outlive this call.
      return scratch = NodeCode(v);
    }
    const THtNode* node = tc_.Context.Context;
    if (!node) return StringView();
    // A child element wins over an attribute of the same name, even when the child's value is
    // empty.
    if (node->Count() > 0)
      if (const THtNode* child = node->NodebyName(Name)) return NodeValue(child, scratch);
    if (const THtAttributes* attrs = node->Attributes())
      if (const THtText* a = Interned && !Interned->IsEmpty() ? attrs->FindValue(*Interned)
                                                              : attrs->FindValue(Name))
        return *a;
    return StringView();
  }
  // The name "%user" gives the literal text "{{user}}" and looks nothing up.
  if (!Name.empty() && Name[0] == u'%') {
    scratch = u"{{";
    scratch.append(Name.substr(1));
    scratch += u"}}";
    return scratch;
  }
  THtNode* node = tc_.Context.Context;
  // IndexVar counts from 0, the shown number from 1: the first record gives "1".
  if (Name == u"-index") return scratch = IntToStr(int64_t(tc_.Context.IndexVar) + 1);
  if (Name == u".") {
    if (!node) return StringView();
    // A node with children gives its whole code, markup included for an XML node; a leaf gives
    // just its content.
    if (node->Count() > 0) return scratch = NodeCode(node);
    return NodeValue(node, scratch);
  }
  if (Name.find(u'.') == StringView::npos) {
    // A registered variable, looked up only when there is one of that name.
    const int32_t slot = tc_.Vars.FindSlot(Hash, Name);
    if (slot >= 0) {
      THtNode* v = tc_.Vars.Slots().Items()[slot].Value->Object();
      if (!v) return StringView();
      return scratch = NodeCode(v);
    }
  }
  // Tested after the variables, so a variable registered as "-tag" wins, unlike "-index" and ".",
  // which are decided before them.
  if (node && Name == u"-tag") return node->Tag();
  return PathValue(Name, scratch);
}

// Takes off a format in parentheses, walks the dotted segments, then reads the last name from the
// node reached. "order.total(0.00)" splits into the format "0.00" and the path "order.total",
// walks to "order" and formats its "total". The format goes first because its dot would otherwise
// count as a path separator.
StringView TResolver::PathValue(StringView Name, String& scratch) {
  StringView fmt;
  bool hasFormat = false;
  if (!Name.empty() && Name.back() == u')') {
    const size_t open = Name.find(u'(');
    if (open != StringView::npos) {
      fmt = Name.substr(open + 1, Name.size() - open - 2);
      hasFormat = true;
      Name = Name.substr(0, open);
    }
  }

  THtNode* node = tc_.Context.Context;
  bool firstSegment = true;
  int32_t level = 0;
  while (Name.find(u'.') != StringView::npos) {
    if (StartsWith(Name, u"..")) {
      // Each ".." goes one saved record up: "..name" reads FromTop(0), the record pushed last, and
      // "....name" reads FromTop(1). Going up further than the stack is deep throws EListError.
      while (StartsWith(Name, u"..")) {
        ++level;
        node = tc_.Stack.FromTop(level - 1).Context;
        Name.remove_prefix(2);
      }
      continue;
    }
    // A single leading dot is dropped, so ".name" reads as "name".
    if (Name[0] == u'.') {
      Name.remove_prefix(1);
      continue;
    }
    const size_t dot = Name.find(u'.');
    const StringView seg = Name.substr(0, dot);
    Name.remove_prefix(dot + 1);
    THtNode* next = node ? node->NodebyName(seg) : nullptr;
    // Only the first segment may name a variable, and only when the node has no such child. For a
    // name without dots the order is the reverse: the variable is tried first.
    if (!next && firstSegment) next = tc_.GetVariable(seg);
    if (!next) return StringView();
    node = next;
    firstSegment = false;
  }
  if (!node || Name.empty()) return StringView();

  String indirect;
  // The attribute holds the name to read: with field="total" on the node, "@field" goes on as
  // "total". Name then points into indirect, which is why that string is declared at function
  // level.
  if (Name[0] == u'@') {
    indirect = node->GetAttribute(Name.substr(1));
    Name = indirect;
    if (Name.empty()) return StringView();
  }
  StringView v;
  // The child is tried first. A name with "/" is then run as XPath and never looked up as an
  // attribute; other names fall back to the attribute.
  if (THtNode* child = node->NodebyName(Name))
    v = NodeValue(child, scratch);
  else if (Name.find(u'/') != StringView::npos)
    v = scratch = node->XPathValue(Name);
  else if (const THtAttributes* attrs = node->Attributes())
    if (const THtText* a = attrs->FindValue(Name)) v = *a;

  if (hasFormat && !fmt.empty()) {
    // The first character picks the kind of format: "0.00" or "#,##0" formats a number,
    // "dd.mm.yyyy" a date.
    const Char f = fmt[0];
    // v may be a view into scratch. It is fully read before the result is assigned, and a failed
    // conversion throws before the assignment, so v is still intact for the return below.
    try {
      if (f == u'#' || f == u',' || f == u'.' || (f >= u'0' && f <= u'9'))
        return scratch = FormatFloat(fmt, iStrToFloat(v), DefaultFormatSettings());
      return scratch =
                 FormatDateTime(fmt, StrToDateTimeMask(v, StringView()), DefaultFormatSettings());
    } catch (const Exception&) {
      // The value stays as it was.
    }
  }
  return v;
}

// Handles three forms of name: a path with "/" runs as XPath, a name with "(" goes through
// OnUpdateSection when that is set, and the rest is a dotted path whose children are the records.
TSectionList TResolver::NodeList(StringView Name) {
  THtNode* node = tc_.Context.Context;
  const size_t slash = Name.find(u'/');
  if (slash != StringView::npos) {
    const StringView part = Name.substr(0, slash);
    THtNode* start = nullptr;
    // The part before the first slash picks the start node. Nothing, "." or the current node's own
    // tag mean the current node; otherwise a child is tried, then a variable. "orders/order"
    // starts at "orders" and queries "order".
    if (node && (part.empty() || part == u"." || part == node->Tag()))
      start = node;
    else {
      if (node) start = node->NodebyName(part);
      if (!start) start = tc_.GetVariable(part);
    }
    if (!start) return TSectionList();
    TSectionList l;
    // A query counts as a list even when it finds nothing, so in logical mode neither the section
    // nor its inverted form renders on an empty result.
    l.Valid = true;
    l.Query = start->XPath(Name.substr(slash + 1));
    return l;
  }
  const size_t paren = Name.find(u'(');
  if (paren != StringView::npos && t_.OnUpdateSection) {
    // Called with the whole name, arguments included, and before the variable is read: for
    // "rows(5)" the handler can set the variable "rows", which the next line picks up.
    t_.OnUpdateSection(&t_, Name);
    THtNode* v = RowDataOf(tc_.GetVariable(Name.substr(0, paren)));
    if (!v) return TSectionList();
    // A node with children gives them as records. One without becomes a list of one, so the
    // section renders once with that node as context.
    if (v->Count() > 0) return TSectionList::ChildrenOf(v);
    TSectionList l;
    l.Valid = true;
    auto q = THtNodeList::NewQueryList();
    q->AddNode(v);
    l.Query = std::move(q);
    return l;
  }
  size_t dot = Name.find(u'.');
  StringView seg = Name.substr(0, dot);
  THtNode* n = nullptr;
  // A first segment equal to the current node's tag stays on that node instead of looking for a
  // child of that name.
  if (node && seg == node->Tag())
    n = node;
  else {
    if (node) n = node->NodebyName(seg);
    if (!n) n = tc_.GetVariable(seg);
  }
  while (n && dot != StringView::npos) {
    // dot is an offset into what is left of Name, so it is found again after each cut. A missing
    // segment makes n null, which ends the walk and gives an invalid list.
    Name.remove_prefix(dot + 1);
    dot = Name.find(u'.');
    n = n->NodebyName(Name.substr(0, dot));
  }
  return TSectionList::ChildrenOf(RowDataOf(n));
}

// ------------------------------------------------------------------------------
// The function registry

struct TFunctionRegistry {
  using Dict = THtObjectDictionary<
      THtTemplateFunctionContainer,
      THtMemberKey<THtTemplateFunctionContainer, &THtTemplateFunctionContainer::Name>, true>;
  // Lookups while parsing take this shared; adding a function takes it exclusively.
  std::shared_mutex Lock;
  std::unique_ptr<Dict> Functions;
};

void AddFunction(TFunctionRegistry& R, StringView AName, THtTemplateFunction AFunction);

// The registry, filled with the built-in functions when first used.
TFunctionRegistry& Registry() {
  static TFunctionRegistry* r = [] {
    static TFunctionRegistry instance;
    // Adds to instance directly. Going through Registry() here would enter the initialisation of r
    // again while it is still running.
    for (const TBuiltinTemplateFunction& f : BuiltinTemplateFunctions())
      AddFunction(instance, f.Name, f.F);
    return &instance;
  }();
  return *r;
}

void AddFunction(TFunctionRegistry& R, StringView AName, THtTemplateFunction AFunction) {
  auto c = std::make_unique<THtTemplateFunctionContainer>();
  // The key is in lower case, so lookups ignore ASCII case; Caption keeps the spelling for
  // listing.
  c->Name = AsciiLower(AName);
  c->F = std::move(AFunction);
  c->Caption = String(AName);
  std::unique_lock lock(R.Lock);
  if (!R.Functions) R.Functions = std::make_unique<TFunctionRegistry::Dict>(16);
  R.Functions->Add(std::move(c));
}

}  // namespace

// --------------------------------------------------------------------------------
// THtContextStack

void THtContextStack::Pop(THtContext& CT) {
  if (FList.empty()) throw EHtTemplate(u"Pop from empty stack");
  CT = FList.back();
  FList.pop_back();
}

const THtContext& THtContextStack::FromTop(int32_t Index) const {
  // Index 0 is the record pushed last. With three records Index 2 gives i = 0, the oldest, and
  // Index 3 gives -1 and throws.
  const int32_t i = int32_t(FList.size()) - 1 - Index;
  if (Index < 0 || i < 0) throw EListError(u"List index out of bounds (" + IntToStr(i) + u")");
  return FList[size_t(i)];
}

// --------------------------------------------------------------------------------
// THtTemplateContext

THtTemplateContext::THtTemplateContext() : Vars(31) {}
THtTemplateContext::~THtTemplateContext() = default;

void THtTemplateContext::SetVariable(StringView name, THtNode* V) {
  Vars.AddObject(name, V);
}

THtNode* THtTemplateContext::GetVariable(StringView name) const {
  return Vars.GetObject(name);
}

// --------------------------------------------------------------------------------
// THtTemplateTokenizer

namespace {

bool StartsWithAt(StringView s, size_t pos, StringView prefix) noexcept {
  // pos must not exceed s.size(): the subtraction is unsigned and would wrap to a huge length.
  return s.size() - pos >= prefix.size() && s.compare(pos, prefix.size(), prefix) == 0;
}

bool StartsWithAtCI(StringView s, size_t pos, StringView prefix) noexcept {
  if (s.size() - pos < prefix.size()) return false;
  return SameTextAscii(s.substr(pos, prefix.size()), prefix);
}

}  // namespace

THtTemplateTokenizer::THtTemplateTokenizer(StringView s) : FText(s) {}

// Each call consumes at least one character, so a loop over it ends. StartPos counts from 1 and
// EndPos is the last character in the same count: "ab{{x}}" gives text at 1 to 2, then a tag at 3
// to 7.
bool THtTemplateTokenizer::NextToken() {
  const StringView s = FText;
  const size_t n = s.size();
  if (FPos >= n) {
    Empty = true;
    return false;
  }
  StartPos = int32_t(FPos) + 1;
  if (s[FPos] == u'{' && FPos + 1 < n && s[FPos + 1] == u'{') {
    FPos += 2;
    const bool triple = FPos < n && s[FPos] == u'{';
    if (triple) ++FPos;
    Token = triple ? tkTripleTag : tkTag;
    // A tag opened with three braces is closed only by three. When the closing braces are missing,
    // the rest of the text becomes the tag's name.
    const size_t close = s.find(triple ? StringView(u"}}}") : StringView(u"}}"), FPos);
    if (close == StringView::npos) {
      TokenText.assign(s.substr(FPos));
      FPos = n;
    } else {
      TokenText.assign(s.substr(FPos, close - FPos));
      FPos = close + (triple ? 3 : 2);
    }
  } else if (StartsWithAtCI(s, FPos, u"<template-") ||
             (!ProcessScript && StartsWithAt(s, FPos, u"<script"))) {
    // A raw element, copied up to and including its closing tag. The name ends at
    // a blank, ">" or "/", so that attributes on a new line or a self-closing
    // element do not become part of the name.
    Token = tkRaw;
    size_t q = FPos + 1;
    while (q < n && s[q] > u' ' && s[q] != u'>' && s[q] != u'/') ++q;
    const StringView name = s.substr(FPos + 1, q - FPos - 1);
    size_t end = n;
    // Only "</name>" without blanks, in any ASCII case, ends the element; if there is none, the
    // token runs to the end of the text. The length is tested first so that the index of ">" stays
    // inside the text. Tags inside the element are copied, not parsed.
    for (size_t e = s.find(u"</", q); e != StringView::npos; e = s.find(u"</", e + 1)) {
      if (n - e >= name.size() + 3 && SameTextAscii(s.substr(e + 2, name.size()), name) &&
          s[e + 2 + name.size()] == u'>') {
        end = e + name.size() + 3;
        break;
      }
    }
    TokenText.assign(s.substr(FPos, end - FPos));
    FPos = end;
  } else {
    Token = tkText;
    // The character at FPos has already failed to open a tag or raw element, so the scan starts
    // behind it. A lone "{" or an ordinary "<" stays in the text.
    size_t e = FPos + 1;
    for (; e < n; ++e) {
      const Char c = s[e];
      if (c == u'{') {
        if (e + 1 < n && s[e + 1] == u'{') break;
      } else if (c == u'<') {
        if (StartsWithAt(s, e, u"<template-") || (!ProcessScript && StartsWithAt(s, e, u"<script")))
          break;
      }
    }
    TokenText.assign(s.substr(FPos, e - FPos));
    FPos = e;
  }
  EndPos = int32_t(FPos);
  return true;
}

// --------------------------------------------------------------------------------
// THtTemplateItem

void THtTemplateItem::Parse(THtTemplateTokenizer& TP, int32_t Level) {
  // Turns the token TP holds now into this item. A section then pulls further tokens from the same
  // TP, so when Parse returns, TP stands behind the section's closing tag.
  Name = TP.TokenText;
  switch (TP.Token) {
    case THtTemplateTokenizer::tkText:
    case THtTemplateTokenizer::tkRaw:
      Kind = THtTemplateItemKind::tiText;
      // Converted once here, so that a UTF-8 render only has to copy the bytes.
      NameUTF8 = StringToUtf8(Name);
      return;
    case THtTemplateTokenizer::tkTripleTag:
      Kind = THtTemplateItemKind::tiVariable;
      break;
    case THtTemplateTokenizer::tkTag:
      Escape = true;
      if (Name.empty()) {
        // "{{}}" has no meaning: it renders nothing.
        Kind = THtTemplateItemKind::tiComment;
        return;
      }
      switch (Name[0]) {
        case u'!':
          Kind = THtTemplateItemKind::tiComment;
          return;
        case u'#':
          Kind = THtTemplateItemKind::tiSection;
          Name = Trim(StringView(Name).substr(1));
          // The function is bound now: one registered after this parse is not seen by the item. A
          // name that matches a function makes this a function section, and its name is then never
          // looked up as data.
          func = GetFunction(Name);
          break;
        case u'^':
          Kind = THtTemplateItemKind::tiSection;
          Inverted = true;
          Name = Trim(StringView(Name).substr(1));
          break;
        // "{{@name}}" renders when the value is not empty, "{{@!name}}" when it is. Both marks are
        // cut from Name, so both are closed by "{{/name}}".
        case u'@':
          Kind = THtTemplateItemKind::tiSection;
          NonEmpty = true;
          Name = Trim(StringView(Name).substr(1));
          if (!Name.empty() && Name[0] == u'!') {
            Inverted = true;
            Name = Trim(StringView(Name).substr(1));
          }
          break;
        case u'&':
          Kind = THtTemplateItemKind::tiVariable;
          // "{{&name}}" drops the mark and turns escaping off. A name that begins with the entity
          // "&lt;" is kept whole and stays escaped.
          if (!StartsWith(Name, u"&lt;")) {
            Escape = false;
            Name = Trim(StringView(Name).substr(1));
          }
          break;
        default:
          Kind = THtTemplateItemKind::tiVariable;
      }
      break;
  }
  if (Kind == THtTemplateItemKind::tiVariable) {
    // Reached by "{{{@name}}}" and "{{&@name}}", because in a plain two-brace tag a leading "@"
    // opens a section.
    if (!Name.empty() && Name[0] == u'@') {
      Nested = true;
      Name.erase(0, 1);
    }
    NameHash = THtTemplateContext::VarHash(Name);
    SimpleName = IsSimpleName(Name);
    if (SimpleName) InternedName = THtName(Name);
    return;
  }
  NameHash = THtTemplateContext::VarHash(Name);
  SimpleName = IsSimpleName(Name);
  if (SimpleName) InternedName = THtName(Name);
  // A section: its children up to "{{/name}}" or the end of the text.
  if (Level >= TemplateMaxNesting)
    throw EHtTemplate(u"Template sections are nested more than " + IntToStr(TemplateMaxNesting) +
                      u" levels deep (section \"" + Name + u"\" at position " +
                      IntToStr(TP.StartPos) + u")");
  // Compared exactly with the untrimmed token: "{{# rows }}" is closed by "{{/rows}}" but not by
  // "{{/ rows}}".
  const String close = u"/" + Name;
  while (TP.NextToken()) {
    if (TP.Token == THtTemplateTokenizer::tkTag && TP.TokenText == close) break;
    Items.emplace_back();
    // The child adds to its own Items, not to this list, so the reference from back() holds during
    // the recursion. Since Level limits the depth of the tree, it also limits how deep RenderItem
    // recurses.
    Items.back().Parse(TP, Level + 1);
  }
}

// Simple names take the short path in TResolver::Value. "price" is simple; "-index", "%x", "a.b",
// "a/b" and "day(dd)" are not. A new special form of name must be refused here too, or the short
// path would treat it as plain data.
bool THtTemplateItem::IsSimpleName(StringView Name) noexcept {
  if (Name.empty() || Name[0] == u'%' || Name[0] == u'@' || Name[0] == u'-') return false;
  for (const Char c : Name)
    if (c == u'.' || c == u'/' || c == u'(' || c == u')') return false;
  return true;
}

namespace {

// Where a render writes: UTF-16 text in a builder, or UTF-8 bytes in a string.
// Text writes a text item, Plain a value as it stands, Escaped a value escaped for
// HTML (as FastHTMLEncodeAttr does); Length is what the output limit is checked
// against (characters of the UTF-16 output, bytes of the UTF-8 output).
struct TWideSink {
  TFastString& FS;
  void Text(const THtTemplateItem& Item) { FS.Add(Item.Name); }
  void Plain(StringView v) { FS.Add(v); }
  void Escaped(StringView v) { FastHTMLEncodeAttr(FS, v); }
  int64_t Length() const { return FS.TotalLength(); }
};

struct TUtf8Sink {
  std::string& S;
  // Bytes of S in use. S.size() is the room, and what lies beyond Used is filler until Finish cuts
  // it off.
  size_t Used = 0;

  // In-place writing, for AppendUtf8Escaped.
  char* Room(size_t n) {
    // Doubling keeps the number of copies low. With Used 5000, size 6000 and n 2000, the 1000 free
    // bytes are too few and the string grows to 12000. The pointer returned holds only until the
    // next call, which may move the string.
    if (S.size() - Used < n) S.resize(std::max({S.size() * 2, Used + n, size_t(4096)}));
    return S.data() + Used;
  }
  void Wrote(char* End) { Used = size_t(End - S.data()); }

  void Text(const THtTemplateItem& Item) {
    if (Item.NameUTF8.empty() && !Item.Name.empty()) {  // an item not made by Parse
      Plain(Item.Name);
      return;
    }
    const size_t n = Item.NameUTF8.size();
    std::memcpy(Room(n), Item.NameUTF8.data(), n);
    Used += n;
  }
  void Plain(StringView v) { AppendUtf8Escaped(*this, v, TUtf8Escape::None); }
  void Escaped(StringView v) { AppendUtf8Escaped(*this, v, TUtf8Escape::HtmlAttr); }
  int64_t Length() const { return int64_t(Used); }
  // Cuts the string to what was written; a string that got far more room than it
  // needed (a hint from a larger render) gives the rest back.
  void Finish() {
    S.resize(Used);
    if (S.capacity() > 2 * Used + 4096) S.shrink_to_fit();
  }
};

template <typename Sink>
void RenderItem(const THtTemplateItem& Item, THtTemplate& T, THtTemplateContext& TC, Sink& Out);

template <typename Sink>
void RenderChildren(const THtTemplateItem& Item, THtTemplate& T, THtTemplateContext& TC,
                    Sink& Out) {
  for (const THtTemplateItem& child : Item.Items) RenderItem(child, T, TC, Out);
}

template <typename Sink>
void RenderItem(const THtTemplateItem& Item, THtTemplate& T, THtTemplateContext& TC, Sink& Out) {
  switch (Item.Kind) {
    case THtTemplateItemKind::tiText:
      Out.Text(Item);
      return;
    case THtTemplateItemKind::tiComment:
      return;
    case THtTemplateItemKind::tiVariable: {
      TResolver r(T, TC);
      String scratch;
      StringView v =
          r.Value(Item.Name, Item.NameHash, Item.SimpleName, scratch, &Item.InternedName);
      String nested;
      // With field="total" on the node, "{{&@field}}" first gives "total" and then the value of
      // that name. nested is declared outside this block because v may point into it when it is
      // written.
      if (Item.Nested) {
        // The first value is the name to resolve.
        const String name(v);
        v = r.Value(name, nested);
      }
      // A tag without escaping is written as it stands, in JSON mode too.
      if (!Item.Escape)
        Out.Plain(v);
      else if (T.JSONMode())
        Out.Plain(JSONEscape(v));
      else
        Out.Escaped(v);
      return;
    }
    case THtTemplateItemKind::tiSection:
      break;
  }

  if (Item.func) {
    // A function takes and gives UTF-16 text.
    TFastString inner(4096);
    TWideSink innerOut{inner};
    RenderChildren(Item, T, TC, innerOut);
    // The children are rendered completely before the function sees them, and its result is
    // written without escaping.
    Out.Plain(Item.func(inner.AsString()));
    return;
  }

  THtContext& ct = TC.Context;
  if (Item.Name == u"-first" || Item.Name == u"-last") {
    // Looks at the loop around this section: with three records "-last" hits at IndexVar 2.
    // Comparing hit with Inverted lets one test serve both "#" and "^".
    const bool hit = Item.Name == u"-first" ? ct.IndexVar == 0 : ct.IndexVar == ct.IndexCount - 1;
    if (hit != Item.Inverted) {
      // The record stays the same but the stack gains a level, so inside this section the first
      // ".." gives the current record again.
      TPushGuard guard(TC);
      RenderChildren(Item, T, TC, Out);
    }
    return;
  }

  TResolver r(T, TC);
  bool vEmpty, vTrue, vFalse;
  {
    // v may point into scratch, so it is reduced to three flags before the block ends; no buffer
    // is then held while the children render.
    String scratch;
    const StringView v =
        r.Value(Item.Name, Item.NameHash, Item.SimpleName, scratch, &Item.InternedName);
    vEmpty = v.empty();
    vTrue = IsTrue(v);
    vFalse = IsFalse(v);
  }
  if (Item.NonEmpty) {
    // Equal means skip or render as follows: "@name" renders for a value that is not empty,
    // "@!name" for an empty one.
    if (vEmpty == Item.Inverted) {
      TPushGuard guard(TC);
      RenderChildren(Item, T, TC, Out);
    }
    return;
  }
  const bool logical = !T.IgnoreLogicalSections;
  if (logical && !Item.Inverted && vFalse) return;
  if (logical && !Item.Name.empty() && Item.Name[0] == u'?') {
    // "{{#?order}}" renders when the current node's tag is "order", "{{^?order}}" when it is not
    // or there is no node.
    const bool hit = ct.Context && ct.Context->Tag() == StringView(Item.Name).substr(1);
    if (hit != Item.Inverted) {
      TPushGuard guard(TC);
      RenderChildren(Item, T, TC, Out);
    }
    return;
  }
  const TSectionList list = r.NodeList(Item.Name);
  if (logical) {
    // In logical mode a section needs a list or the value "true", and its inverted form needs
    // neither of them.
    if (!Item.Inverted && !list.Valid && !vTrue) return;
    if (Item.Inverted && (list.Valid || vTrue)) return;
  }
  const int32_t n = list.Count();
  // A "false" value still counts here only for an inverted section or when logical sections are
  // ignored; in the latter case "true" and "false" both render once. Nothing is pushed, so ".."
  // keeps its meaning.
  const bool once = Item.Inverted || vTrue || vFalse;
  if (once) {
    // Rendered once with the context unchanged, also when the name has nodes.
    RenderChildren(Item, T, TC, Out);
    return;
  }
  if (n == 0) return;
  // Saves the index and count along with the node, so after an inner loop the outer one has its
  // own "-index" and "-last" back. ct refers to TC.Context itself, which the guard restores in
  // place.
  TPushGuard guard(TC);
  ct.IndexCount = n;
  for (int32_t i = 0; i < n; ++i) {
    // Checked before each record, not at each write, so a single record may carry the output past
    // the limit.
    if (Out.Length() > T.MaxOutputLength)
      throw EHtTemplate(u"Template output exceeds " + IntToStr(T.MaxOutputLength) + u" characters");
    ct.IndexVar = i;
    ct.Context = list.At(i);
    RenderChildren(Item, T, TC, Out);
  }
}

}  // namespace

void THtTemplateItem::RenderChildItems(THtTemplate& T, THtTemplateContext& TC,
                                       TFastString& FS) const {
  // Goes straight to the children: this item's own condition, loop or function is not applied.
  TWideSink out{FS};
  RenderChildren(*this, T, TC, out);
}

void THtTemplateItem::Render(THtTemplate& T, THtTemplateContext& TC, TFastString& FS) const {
  TWideSink out{FS};
  RenderItem(*this, T, TC, out);
}

THtTemplateFunction THtTemplateItem::GetFunction(StringView fname) {
  TFunctionRegistry& reg = Registry();
  std::shared_lock lock(reg.Lock);
  if (!reg.Functions) return nullptr;
  THtTemplateFunctionContainer* c = nullptr;
  if (!reg.Functions->TryGetValue(AsciiLower(fname), c) || !c) return nullptr;
  // Returns a copy, so the function is later called without the registry lock and may itself use
  // the registry.
  return c->F;
}

// --------------------------------------------------------------------------------
// THtTemplate

THtTemplate::THtTemplate(StringView ATemplate, bool AProcessScript)
    : ProcessScript(AProcessScript),
      FTemplate(ATemplate),
      FTemplateContext(std::make_unique<THtTemplateContext>()) {
  if (!FTemplate.empty()) Parse();
}

THtTemplate::~THtTemplate() = default;

void THtTemplate::Parse() {
  // Without "{{" the text is returned as it is by every render, and the context and its variables
  // are left alone.
  if (FTemplate.find(u"{{") == String::npos) {
    FNoTemplate = true;
    return;
  }
  FTemplateSize = int32_t(std::min<size_t>(FTemplate.size(), INT32_MAX));
  THtTemplateTokenizer TP(FTemplate);
  TP.ProcessScript = ProcessScript;
  while (TP.NextToken()) {
    FItems.emplace_back();
    FItems.back().Parse(TP, 0);
  }
}

void THtTemplate::BeginRender(THtTemplateContext& TC, THtNode* AContext) {
  THtNode* cur;
  if (AContext) {
    // Kept as the variable ".", so a later render without a context uses the same node again.
    TC.SetVariable(u".", AContext);
    cur = AContext;
  } else {
    cur = TC.GetVariable(u".");
  }
  TC.Context.Context = cur;
  // Inside a section the current node changes, but "context" still names the node the render
  // started with.
  TC.SetVariable(u"context", cur);
}

String THtTemplate::RenderWith(THtTemplateContext& TC, THtNode* AContext) {
  if (FNoTemplate) return FTemplate;
  BeginRender(TC, AContext);
  // Chunks of twice the template's length, at least 4096 and at most a million
  // characters.
  const int64_t delta = std::clamp<int64_t>(2 * int64_t(FTemplateSize), 4096, 1 << 20);
  TFastString FS(static_cast<int32_t>(delta));
  TWideSink out{FS};
  for (const THtTemplateItem& item : FItems) RenderItem(item, *this, TC, out);
  return FS.AsString();
}

std::string THtTemplate::RenderUTF8(THtXMLNode* AContext) {
  if (FNoTemplate) return StringToUtf8(FTemplate);
  // Uses the template's own context and last size, so two threads must not render the same
  // template this way at once; ThreadSafeRender has a context per call.
  THtTemplateContext& TC = *FTemplateContext;
  BeginRender(TC, AContext);
  std::string s;
  // Renders of one template tend to be alike in size: room for the last one's
  // output saves growing the string step by step.
  s.resize(FLastUTF8Size);
  TUtf8Sink out{s};
  for (const THtTemplateItem& item : FItems) RenderItem(item, *this, TC, out);
  // Must come before the size is read: until then s.size() is the room, not the length of the
  // output.
  out.Finish();
  FLastUTF8Size = s.size();
  return s;
}

String THtTemplate::Render(THtXMLNode* AContext) {
  return RenderWith(*FTemplateContext, AContext);
}

String THtTemplate::ThreadSafeRender(THtXMLNode* AContext, void* ATagObject,
                                     const THtGetVarEvent& AOnGetVar) {
  // Starts with no variables: those set on the template, and its OnGetVariable callback, are not
  // seen by this render.
  THtTemplateContext TC;
  TC.TagObject = ATagObject;
  TC.FOnGetVar = AOnGetVar;
  return RenderWith(TC, AContext);
}

namespace {

// A node "v" with one attribute for every "name=value" line (lines without "=" are
// skipped).
std::unique_ptr<THtXMLNode> LinesToNode(const std::vector<String>& Lines) {
  auto node = std::make_unique<THtXMLNode>();
  node->SetTag(u"v");
  node->TagType = THTMLTokenType::htIdent;
  for (const String& line : Lines) {
    // Splits at the first "=", so "a=b=c" gives attribute "a" the value "b=c". A line that starts
    // with "=" has no name and is skipped as well.
    const size_t eq = line.find(u'=');
    if (eq == String::npos || eq == 0) continue;
    node->SetAttr(StringView(line).substr(0, eq), line.substr(eq + 1));
  }
  return node;
}

}  // namespace

String THtTemplate::ThreadSafeRender(const std::vector<String>& AContext) {
  const auto node = LinesToNode(AContext);
  return ThreadSafeRender(node.get(), nullptr, nullptr);
}

String THtTemplate::RenderTemplate(StringView ATemplate, THtXMLNode* AContext, bool JSONMode) {
  // With script processing off, "<script" elements are copied whole and tags inside them stay as
  // written.
  THtTemplate T(ATemplate, false);
  T.SetJSONMode(JSONMode);
  T.SetVariable(u".", AContext);
  // Null makes BeginRender take the node just stored under ".".
  return T.Render(nullptr);
}

String THtTemplate::RenderTemplate(StringView ATemplate, const std::vector<String>& AContext,
                                   bool JSONMode) {
  const auto node = LinesToNode(AContext);
  return RenderTemplate(ATemplate, node.get(), JSONMode);
}

void THtTemplate::SetVariable(StringView Name, THtXMLNode* V) {
  // Stays set for later renders of this template, except "context", which each render of a text
  // with tags sets anew.
  FTemplateContext->SetVariable(Name, V);
}

THtContext* THtTemplate::Context() noexcept {
  return &FTemplateContext->Context;
}

void THtTemplate::SetOnGetVariable(THtGetVarEvent Value) {
  // Applies to Render and RenderUTF8; ThreadSafeRender takes its callback as an argument.
  FTemplateContext->FOnGetVar = std::move(Value);
}

const THtGetVarEvent& THtTemplate::OnGetVariable() const noexcept {
  return FTemplateContext->FOnGetVar;
}

// --------------------------------------------------------------------------------
// Registry

void RegisterTemplateFunction(StringView AName, THtTemplateFunction AFunction) {
  // Registry() adds the built-in functions on first use, so they are always registered before the
  // caller's own.
  AddFunction(Registry(), AName, std::move(AFunction));
}

std::vector<String> TemplateFunctionNames() {
  TFunctionRegistry& reg = Registry();
  // Held while the names are copied, so the caller can use the list without a lock.
  std::shared_lock lock(reg.Lock);
  std::vector<String> names;
  if (!reg.Functions) return names;
  int32_t cursor = 0;
  while (THtTemplateFunctionContainer* c = reg.Functions->NextObject(cursor))
    names.push_back(c->Caption);
  return names;
}

}  // namespace ht
