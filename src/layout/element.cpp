/*
 * Implements the element tree's link to its document, the moving of children, the loading of style
 * sheets while parsing, and the element's own part of the style pass. The owning document is
 * looked up through the parents and cached, and a move drops that cache. Parsing hands class names
 * and sheet text to the document. In the style pass, structural pseudo-classes are set on the
 * children's styles, while AfterCalcStyle corrects display values and records z-index layers in
 * the nearest stacking context, which relies on containers being processed before their contents.
 */
#include "layout/element.h"

#include <algorithm>
#include <unordered_map>

#include "core/base/exception.h"
#include "core/nodes/node_list.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "layout/style_objects.h"

namespace ht {

HT_NODE_CLASS_IMPL(TElement, TStyledHTMLNode)
HT_NODE_CLASS_IMPL(TTextElement, TElement)

TElement::TElement() noexcept = default;
TElement::~TElement() = default;

// Climbs to the root once and keeps the answer in FDocument, hence the casts in a const method. A
// branch that hangs in no document gives null and caches nothing, so the next call looks again.
// The document is its own root and finds itself.
THtDocument* TElement::Document() const noexcept {
  if (FDocument) return FDocument;
  const THtNode* root = this;
  while (root->Parent()) {
    root = root->Parent();
    // An element whose document is known answers for the whole branch above it.
    if (auto* e = dynamic_cast<const TElement*>(root); e && e->FDocument) {
      const_cast<TElement*>(this)->FDocument = e->FDocument;
      return FDocument;
    }
  }
  auto* doc = dynamic_cast<THtDocument*>(const_cast<THtNode*>(root));
  if (doc) const_cast<TElement*>(this)->FDocument = doc;
  return doc;
}

THtNodeClass TElement::GetElementClass(StringView Tag, THtNode* ARoot) {
  if (THtDocument* d = Document()) return d->GetElementClass(Tag, nullptr);
  return TStyledHTMLNode::GetElementClass(Tag, ARoot);
}

void TElement::SetParent(THtNode* Value) {
  TStyledHTMLNode::SetParent(Value);
  // The document is found again from the new place (an element may move between
  // documents, and its subtree with it).
  if (!FDocument || FDocument == this) return;
  // The first node past this subtree, so the loop clears this element and its descendants and
  // stops there.
  THtNode* end = Last()->NextNode();
  for (THtNode* n = this; n != end; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n)) e->FDocument = nullptr;
}

void TElement::Add(TElement* E) {
  InsertAt(Count(), E);
}

void TElement::InsertAt(int32_t Index, TElement* E) {
  CheckNewChild(E);
  if (THtNode* old = E->THtNode::Parent()) {
    THtNodeList* l = old->ChildNodeList();
    const int32_t at = l ? l->RemoveItem(E) : -1;
    // Removing E from a lower place in the same parent shifts the target down by one. In a, b, c,
    // InsertAt(3, a) removes index 0 and inserts at 2, giving b, c, a.
    if (old == this && at >= 0 && at < Index) --Index;
  }
  Nodes().Insert(Index, E);
  E->SetParent(this);
}

void TElement::InsertBefore(TElement* Before, TElement* E) {
  const int32_t i = FNodes ? FNodes->IndexOf(Before) : -1;
  if (i < 0) throw EListError(u"Element not found");
  InsertAt(i, E);
}

void TElement::InsertAfter(TElement* After, TElement* E) {
  // A null After means the first place.
  if (!After) {
    InsertAt(0, E);
    return;
  }
  const int32_t i = FNodes ? FNodes->IndexOf(After) : -1;
  if (i < 0) throw EListError(u"Element not found");
  InsertAt(i + 1, E);
}

std::unique_ptr<TElement> TElement::Extract(TElement* E) {
  const int32_t i = FNodes ? FNodes->RemoveItem(E) : -1;
  if (i < 0) throw EListError(u"Element not found");
  // Ownership passes from the child list to the caller, so dropping the result destroys the
  // element.
  std::unique_ptr<TElement> r(E);
  r->SetParent(nullptr);
  return r;
}

bool TElement::QuirksMode() {
  return IsQuirksMode();
}

bool TElement::IsQuirksMode() const {
  const THtDocument* d = Document();
  // An element outside a document counts as being in quirks mode.
  return d ? d->IsQuirksMode() : true;
}

namespace {

bool StartsText(StringView S, StringView Prefix) {
  return S.size() >= Prefix.size() && SameTextAscii(S.substr(0, Prefix.size()), Prefix);
}

// A style element's text: trimmed, without a "<!--" ... "-->" or "<![CDATA[" ...
// "]]>" wrapper.
String StyleText(StringView Raw) {
  String s = Trim(Raw);
  // The closing mark is removed only after its opening mark was found. Trimming after each step
  // lets the CDATA wrapper be seen inside a comment wrapper.
  const auto unwrap = [&s](StringView Open, StringView Close) {
    if (!s.starts_with(Open)) return;
    s.erase(0, Open.size());
    if (s.ends_with(Close)) s.erase(s.size() - Close.size());
    s = Trim(s);
  };
  unwrap(u"<!--", u"-->");
  unwrap(u"<![CDATA[", u"]]>");
  return s;
}

// The folder of a file path or URL, with its final separator; empty when none.
String FolderOf(StringView Path) {
  const size_t i = Path.find_last_of(u"/\\");
  return i == StringView::npos ? String() : String(Path.substr(0, i + 1));
}

}  // namespace

// The base class parses the attributes first, since the class hashes and the values read below
// come from them. Without a document nothing is registered or loaded.
void TElement::ParseAttributes(THtmlParser& Parser) {
  TStyledHTMLNode::ParseAttributes(Parser);
  THtDocument* d = Document();
  if (!d) return;
  for (const TCSSClassRec& c : ClassHashes()) d->AddDocumentClass(c.s);
  if (SameTextAscii(Tag(), u"style")) {
    const String type = GetAttribute(u"type");
    // A style element without a type counts as CSS.
    if (!type.empty() && !SameTextAscii(Trim(type), u"text/css")) return;
    const String text = StyleText(Content().empty() ? TextContent() : Content());
    if (!text.empty()) d->ParseStyles(text);
  } else if (SameTextAscii(Tag(), u"link")) {
    const String rel = Trim(GetAttribute(u"rel"));
    if (StartsText(rel, u"alternate")) return;
    // Either rel="stylesheet" or type="text/css" is enough. Alternate sheets were turned away
    // before, whatever their type.
    if (!SameTextAscii(rel, u"stylesheet") &&
        !SameTextAscii(Trim(GetAttribute(u"type")), u"text/css"))
      return;
    if (!d->MediaMatches(GetAttribute(u"media"))) return;
    const String href = Trim(GetAttribute(u"href"));
    if (href.empty()) return;
    const String text = d->GetURL(href, this);
    if (Trim(text).empty()) return;
    // Set before Parse, so the sheet's address is in place while its text is read. An href with a
    // colon is taken as complete; otherwise "b.css" in a document at "docs/a.html" becomes
    // "docs/b.css".
    d->Styles().URL = href.find(u':') != String::npos ? href : FolderOf(d->CurrentFile) + href;
    d->Styles().Parse(text);
  }
}

// ---------------------------------------------------------------------------------
// The element's own steps of the style pass

namespace {

bool OneOf(TDisplayStyle D, std::initializer_list<TDisplayStyle> L) {
  for (TDisplayStyle x : L)
    if (x == D) return true;
  return false;
}

}  // namespace

// Works in two passes, because the last and only of a type cannot be known until the children are
// counted. Nodes without a tag and "!" nodes are left out, so text between elements does not stop
// one from being the first child.
void TElement::UpdateChildPseudoClasses() {
  using PC = TCSSPseudoClass;
  const THtNodeList* l = ChildNodeList();
  if (!l) return;
  std::vector<TStyledHTMLNode*> kids;
  std::vector<String> tags;
  std::unordered_map<String, int32_t> total;
  for (THtNode* n : *l) {
    if (n->Tag().empty() || n->Tag() == u"!") continue;
    auto* e = dynamic_cast<TStyledHTMLNode*>(n);
    if (!e) continue;
    if (!e->BaseStyle()) e->CreateStyle();
    if (!e->BaseStyle()) continue;
    kids.push_back(e);
    tags.push_back(AsciiLower(e->Tag()));
    ++total[tags.back()];
  }
  std::unordered_map<String, int32_t> seen;
  const size_t k = kids.size();
  for (size_t i = 0; i < k; ++i) {
    TCSSPseudo& pc = kids[i]->BaseStyle()->CurrentPC;
    // Old flags go first, as a child may have lost its place since the last pass.
    for (PC c : {PC::pcFirstChild, PC::pcLastChild, PC::pcOnlyChild, PC::pcFirstOfType,
                 PC::pcLastOfType, PC::pcOnlyOfType, PC::pcLink})
      pc.exclude(c);
    // For children p, a, p the first p has 0 before and 1 after, the a has 0 and 0 and is the only
    // one of its type, and the second p has 1 and 0 and is the last.
    const int32_t before = seen[tags[i]]++;
    const int32_t after = total[tags[i]] - before - 1;
    if (i == 0) pc.include(PC::pcFirstChild);
    if (i + 1 == k) pc.include(PC::pcLastChild);
    if (k == 1) pc.include(PC::pcOnlyChild);
    if (before == 0) pc.include(PC::pcFirstOfType);
    if (after == 0) pc.include(PC::pcLastOfType);
    if (before == 0 && after == 0) pc.include(PC::pcOnlyOfType);
    if (tags[i] == u"a" && kids[i]->HasAttribute(u"href")) pc.include(PC::pcLink);
  }
}

bool TElement::IsStackingContext() const noexcept {
  return Flags.contains(TElementFlag::efStackingContext);
}

std::unique_ptr<TBaseElementStyle> TElement::NewStyleObject() const {
  return std::make_unique<TElementStyle>();
}

TElementStyle* TElement::Style() const noexcept {
  // The static cast relies on NewStyleObject creating a TElementStyle; an override has to return
  // that type or one derived from it.
  return static_cast<TElementStyle*>(BaseStyle());
}

// Has to run on an element before its descendants: it empties the layer list they add to, and they
// read this element's final display and ZIndex.
void TElement::AfterCalcStyle() {
  using D = TDisplayStyle;
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  ZIndexes.clear();
  // Scripts, styles, comments and directives are never shown.
  if (TagType == THTMLTokenType::htScript || TagType == THTMLTokenType::htStyle ||
      TagType == THTMLTokenType::htComment || TagType == THTMLTokenType::htDirective ||
      SameTextAscii(Tag(), u"script") || SameTextAscii(Tag(), u"style")) {
    s->SetDisplay(D::dsNone);
    Flags.include(TElementFlag::efStyleCalculated);
    return;
  }
  THtDocument* doc = Document();
  const TFloat fl = s->Float();
  // A footnote float is a running element of class "footnote".
  if (fl == TFloat::fFootNote) {
    if (!HasClass(u"footnote")) AddClass(u"footnote");
    s->SetPosition(TElementPosition::epRunning);
  }
  // Read after the footnote step, so a footnote float already counts as out of flow here.
  const TElementPosition pos = s->Position();
  const bool outOfFlow = pos == TElementPosition::epAbsolute || pos == TElementPosition::epFixed ||
                         pos == TElementPosition::epRunning;
  // Floated and out-of-flow boxes are blocks.
  if ((fl != TFloat::fNone || outOfFlow) &&
      !OneOf(s->Display(),
             {D::dsInlineBlock, D::dsNone, D::dsTable, D::dsTableCell, D::dsFlex, D::dsInlineFlex}))
    s->SetDisplay(D::dsBlock);
  auto* container = static_cast<TElement*>(FindContainer());
  const TBaseElementStyle* cs = container && container != this ? container->BaseStyle() : nullptr;
  const D cd = cs ? cs->Display() : D::dsBlock;
  if (s->Display() == D::dsTableRowGroup && !OneOf(cd, {D::dsTable, D::dsInlineTable}))
    s->SetDisplay(D::dsBlock);
  // Cleared first, so that the flag is left set just when the current style turns a table-cell
  // display into inline-block.
  Flags.exclude(TElementFlag::efTableCell);
  if (s->Display() == D::dsTableCell && !IsTableCellElement()) {
    s->SetDisplay(D::dsInlineBlock);
    Flags.include(TElementFlag::efTableCell);
  }
  if (s->Display() == D::dsInline && cs && OneOf(cd, {D::dsFlex, D::dsInlineFlex}))
    s->SetDisplay(D::dsInlineBlock);

  // Stacking context and z-index layer.
  const bool stacking =
      s->Declares(TCSSProperty::cspOpacity) || s->Declares(TCSSProperty::cspTransform) ||
      s->Declares(TCSSProperty::cspZIndex) || pos == TElementPosition::epAbsolute ||
      pos == TElementPosition::epFixed || container == this || IsReplacedElement() ||
      (doc && doc->Body() == this) || !Parent();
  if (stacking) {
    // Layer 0 is entered at once, because the walk below records nonzero layers only.
    ZIndexes.push_back(0);
    Flags.include(TElementFlag::efStackingContext);
  } else {
    Flags.exclude(TElementFlag::efStackingContext);
  }
  // Reads the declared z-index and later overwrites it with the layer, so a second run needs a
  // fresh value. Declared values are multiplied by 3, which leaves room for layer 1: a positioned
  // or floated box without a z-index lies above 0 and below a z-index of 1, which is 3. The clamp
  // keeps the product within 32 bits.
  int32_t z = s->ZIndex;
  if (z != 0)
    z = std::clamp(z, -100000000, 100000000) * 3;
  else if (pos != TElementPosition::epStatic || fl != TFloat::fNone)
    z = 1;
  // A container that is no stacking context passes its layer on: a float inside one at layer 1
  // gets 1 + 1 = 2.
  if (cs && container != this && !container->IsStackingContext()) z += cs->ZIndex;
  if (!Parent() || (doc && doc->Paged)) z = 0;
  s->ZIndex = z;
  if (z != 0)
    for (auto* c = container; c; c = c->Parent() ? static_cast<TElement*>(c->Container) : nullptr) {
      if (c->IsStackingContext() || !c->Parent()) {
        // Keeps the list sorted and free of duplicates: adding 3 to 0, 1 gives 0, 1, 3, and adding
        // it again changes nothing.
        auto it = std::lower_bound(c->ZIndexes.begin(), c->ZIndexes.end(), z);
        if (it == c->ZIndexes.end() || *it != z) c->ZIndexes.insert(it, z);
        break;
      }
      // An element that is its own container would keep the walk going forever.
      if (c == c->Container) break;
    }
  Flags.include(TElementFlag::efStyleCalculated);
}

}  // namespace ht
