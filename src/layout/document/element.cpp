// The element: its making and freeing (the runs it owns, the document forgetting it),
// its document and parent links, attribute parsing, event listeners and script,
// mouse enter and leave, and its style object.
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"

#include <algorithm>
#include <unordered_map>

#include "core/base/exception.h"
#include "core/nodes/node_list.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "layout/document/flow_lines.h"
#include "layout/document/style_objects.h"
#include "script/script_values.h"
#include "script/script_xml.h"

namespace ht {

HT_NODE_CLASS_IMPL(TElement, TStyledHTMLNode)
HT_NODE_CLASS_IMPL(TTextElement, TElement)

TElement::TElement() noexcept = default;

namespace {

// The elements of a subtree that is freed after its document's own part.
void ForgetDocument(TStyledHTMLNode* N) {
  if (!N) return;
  if (auto* e = dynamic_cast<TElement*>(N)) e->ForgetDocumentLink();
  if (const THtNodeList* l = N->ChildNodeList())
    for (THtNode* c : *l) ForgetDocument(dynamic_cast<TStyledHTMLNode*>(c));
}

// Marks the subtree of E, pseudo-elements included, as being destroyed.
void MarkSubtreeDestroying(TElement* E) {
  std::vector<TStyledHTMLNode*> todo{E};
  while (!todo.empty()) {
    TStyledHTMLNode* n = todo.back();
    todo.pop_back();
    n->Flags.include(TElementFlag::efDestroying);
    for (TStyledHTMLNode* p : {n->PseudoBefore(), n->PseudoAfter()})
      if (p) todo.push_back(p);
    for (int32_t i = 0; i < n->Count(); ++i)
      if (auto* c = dynamic_cast<TStyledHTMLNode*>(n->GetNode(i))) todo.push_back(c);
  }
}

}  // namespace

void TElement::ReleaseRuns() noexcept {
  if (FRunsReleased) return;
  std::vector<THtNode*> todo{this};
  while (!todo.empty()) {
    THtNode* n = todo.back();
    todo.pop_back();
    auto* e = dynamic_cast<TElement*>(n);
    if (e && e->FRunsReleased) continue;
    if (e) {
      e->FRunsReleased = true;
      for (int32_t i = 0; i < e->LineBlocks.Count(); ++i) e->LineBlocks.GetBlock(i)->Release();
      for (TStyledHTMLNode* p : {e->PseudoBefore(), e->PseudoAfter()})
        if (p) todo.push_back(p);
    }
    for (int32_t i = 0; i < n->Count(); ++i) todo.push_back(n->GetNode(i));
  }
}

TElement::~TElement() {
  // The first element of a freed subtree marks all of it as dying and has the
  // document forget it, while the tree above it is whole.
  if (!Flags.contains(TElementFlag::efDestroying)) {
    THtDocument* d = FDocument == this ? nullptr : Document();
    MarkSubtreeDestroying(this);
    if (d && !d->Destroying) {
      d->ForgetSubtree(this, true);
      // The siblings left behind renew their structural pseudo-classes.
      if (auto* p = dynamic_cast<TElement*>(THtNode::Parent());
          p && !p->Flags.contains(TElementFlag::efDestroying))
        p->ChildrenChanged(&TagName());
    }
  }
  // Every run of the subtree leaves its chain now, while all of them exist.
  ReleaseRuns();
  // Scripts holding the element's handle see nothing from now on.
  if (FHasScriptHandle) ScriptObjects::Forget(static_cast<THtNode*>(this));
  // The document's own pseudo-elements are freed below, when only its element
  // part is left: they must not reach it as a document.
  if (FDocument == this) {
    ForgetDocument(PseudoBefore());
    ForgetDocument(PseudoAfter());
  }
  // The pseudo-elements go while their parent is still whole.
  ResetPseudoElements();
}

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
  // The structural pseudo-classes are found again at the new place.
  Flags.exclude(TElementFlag::efPseudoCalculated);
  TStyledHTMLNode::StyleChanged(true);
  if (auto* p = dynamic_cast<TElement*>(Value)) p->ChildrenChanged(&TagName());
  MarkDirtyAbove();
  // The document is found again from the new place (an element may move between
  // documents, and its subtree with it).
  // (Every link of the subtree goes, also when this element's own was never
  // looked up: a descendant may have cached the old document.)
  if (FDocument == this) return;
  THtNode* end = Last()->NextNode();
  for (THtNode* n = this; n != end; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n)) e->FDocument = nullptr;
}

TElement* TElement::CommonParentWith(const TElement* AElement) const {
  if (!AElement) return nullptr;
  for (TElement* p = Parent(); p; p = p->Parent())
    if (AElement->HasAsParent(p)) return p;
  return nullptr;
}

namespace {

// A sibling that ends the walk for a non-empty sibling.
bool IsNonEmptySibling(const TElement* E) {
  if (!E->IsText()) return true;
  if (E->IsLineBreak()) return false;
  return !Trim(E->Content()).empty();
}

}  // namespace

TElement* TElement::NextNonEmptySibling() const {
  for (TElement* e = Next(); e; e = e->Next())
    if (IsNonEmptySibling(e)) return e;
  return nullptr;
}

TElement* TElement::PreviousNonEmptySibling() const {
  for (TElement* e = Previous(); e; e = e->Previous())
    if (IsNonEmptySibling(e)) return e;
  return nullptr;
}

bool TElement::QuirksMode() {
  return IsQuirksMode();
}

bool TElement::IsQuirksMode() const {
  const THtDocument* d = Document();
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

void TElement::ParseAttributes(THtmlParser& Parser) {
  TStyledHTMLNode::ParseAttributes(Parser);
  THtDocument* d = Document();
  if (!d) return;
  for (const TCSSClassRec& c : ClassHashes()) d->AddDocumentClass(c.s);
  if (SameTextAscii(Tag(), u"style")) {
    const String type = GetAttribute(u"type");
    if (!type.empty() && !SameTextAscii(Trim(type), u"text/css")) return;
    const String text = StyleText(Content().empty() ? TextContent() : Content().ToString());
    if (!text.empty()) d->ParseStyles(text);
  } else if (SameTextAscii(Tag(), u"script")) {
    THtScriptAdapter* adapter = d->EnsureScriptAdapter();
    if (!adapter) return;
    const String type = GetAttribute(u"type");
    if (HasAttribute(u"src")) {
      const String url = d->GetURL(GetAttribute(u"src"), this);
      if (!url.empty()) adapter->AddScript(url, type);
    } else {
      adapter->AddScript(Content().empty() ? TextContent() : Content().ToString(), type);
    }
  } else if (SameTextAscii(Tag(), u"link")) {
    const String rel = Trim(GetAttribute(u"rel"));
    if (StartsText(rel, u"alternate")) return;
    if (!SameTextAscii(rel, u"stylesheet") &&
        !SameTextAscii(Trim(GetAttribute(u"type")), u"text/css"))
      return;
    // A list of media types is tested here; a media query ("screen and
    // (min-width: 600px)", "only screen") makes the sheet an @media block of
    // it, tested as such blocks are.
    const String media = Trim(GetAttribute(u"media"));
    const String words = AsciiLower(media);
    const bool query = words.find(u'(') != String::npos || words.starts_with(u"only ") ||
                       words.starts_with(u"not ") || words.find(u" and ") != String::npos;
    if (!query && !d->MediaMatches(media)) return;
    const String href = Trim(GetAttribute(u"href"));
    if (href.empty()) return;
    String text = d->GetURL(href, this);
    if (Trim(text).empty()) return;
    if (query) text = u"@media " + media + u" {\n" + text + u"\n}";
    d->Styles().URL = href.find(u':') != String::npos ? href : FolderOf(d->CurrentFile) + href;
    d->Styles().Parse(text);
  }
}

void TElement::ParseAttribute(StringView Param, StringView Value) {
  TStyledHTMLNode::ParseAttribute(Param, Value);
  // The legacy link colour of the body.
  if (SameTextAscii(Param, u"link") && SameTextAscii(Tag(), u"body"))
    if (THtDocument* d = Document()) d->Styles().Parse(u"a {color: " + String(Value) + u";}");
}

void TElement::ParseAttributesString(StringView S) {
  // A space before the end, so that an unquoted last value keeps its last character
  // (in "<p a=b/>" the value is "b/").
  THtmlParser parser{u"<p " + String(S) + u" >", false};
  if (parser.NextItem()) ParseAttributes(parser);
}

// ---------------------------------------------------------------------------------
// Events

void TElement::RunEvent(StringView Event, uint32_t Shift) {
  THtDocument* d = Document();
  if (!d) return;
  std::lock_guard<std::recursive_mutex> g(d->EventLock);
  d->ElementEvents.push_back({this, d->Event.Target, String(Event), Shift});
}

void TElement::RunImmediateEvent(StringView Event) {
  THtDocument* d = Document();
  if (!d || d->Event.Stopped) return;
  const String code = GetAttribute(u"on" + String(Event));
  // The adapter is made only when there is something to run.
  if (code.empty() && !EventListeners()) return;
  if (!code.empty())
    if (THtScriptAdapter* a = d->EnsureScriptAdapter()) {
      // The code may free this element (a host handler removing its Sender): its
      // listener is then not called.
      TElementWatch self(*d, this);
      a->Run(this, Event, code);
      if (!self.E) return;
    }
  const std::vector<THtEventListener>* listeners = EventListeners();
  if (!listeners) return;
  for (const THtEventListener& l : *listeners)
    if (l.Event == Event) {
      if (THtScriptAdapter* a = d->EnsureScriptAdapter()) a->RunFunction(this, l.Handler);
      break;
    }
}

void TElement::AddEventListener(StringView Event, THtScriptObject AHandler) {
  EnsureRare().EventListeners.push_back({String(Event), AHandler});
}

TElement::TRareFields& TElement::EnsureRare() {
  if (!FRare) FRare = std::make_unique<TRareFields>();
  return *FRare;
}

TElement::TRareFields* TElement::TryEnsureRare() noexcept {
  if (!FRare) FRare.reset(new (std::nothrow) TRareFields());
  return FRare.get();
}

const std::vector<int32_t>& TElement::ZIndexes() const noexcept {
  static const std::vector<int32_t> kNone;
  return FRare ? FRare->ZIndexes : kNone;
}

std::vector<int32_t>& TElement::EnsureZIndexes() {
  return EnsureRare().ZIndexes;
}

const THtMatrixData& TElement::M() const noexcept {
  static const THtMatrixData kIdentity;
  return FRare ? FRare->M : kIdentity;
}

THtCustomMatrix* TElement::MJoint() const noexcept {
  return FRare ? FRare->MJoint.get() : nullptr;
}

THtMatrixData& TElement::EnsureM() {
  THtMatrixData& m = EnsureRare().M;
  m = THtMatrixData();
  return m;
}

void TElement::ResetM() noexcept {
  if (FRare) FRare->M = THtMatrixData();
}

Variant TElement::ScriptHandle() {
  FHasScriptHandle = true;
  return ObjecttoVariant(static_cast<THtNode*>(this));
}

void TElement::ExecuteScript(StringView FunctionName) {
  THtDocument* d = Document();
  THtScriptAdapter* a = d ? d->EnsureScriptAdapter() : nullptr;
  if (!a) return;
  a->RunFunction(this, FunctionName, {ScriptHandle()});
}

int32_t TElement::EvaluateScript(StringView FunctionName, const Variant& Obj) {
  THtDocument* d = Document();
  THtScriptAdapter* a = d ? d->EnsureScriptAdapter() : nullptr;
  if (!a) return 0;
  const Variant r = a->RunFunction(this, FunctionName, {ScriptHandle(), Obj});
  return r.IsEmptyOrNull() ? 0 : r.AsInteger();
}

void TElement::MouseEnter() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !s->ApplyPseudoClass(TCSSPseudoClass::pcHover, true)) return;
  THtDocument* d = Document();
  if (!d) return;
  d->Changed = true;
  d->DoElementEnter(this);
  if (s->CurrentPC.contains(TCSSPseudoClass::pcLink) && d->OnURLEnter) d->OnURLEnter(this);
}

void TElement::MouseLeave() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !s->ApplyPseudoClass(TCSSPseudoClass::pcHover, false)) return;
  THtDocument* d = Document();
  if (!d) return;
  d->Changed = true;
  d->DoElementExit(this);
  if (s->CurrentPC.contains(TCSSPseudoClass::pcLink) && d->OnURLExit) d->OnURLExit(this);
}

// ---------------------------------------------------------------------------------
// The element's own steps of the style pass

namespace {

// A child that takes structural pseudo-classes: a styled element with a tag
// (its style object made), or null.
// Text runs and comments take no place among the children, nor does the page
// rule's element, styled among the document's children for a moment (paging
// asks for it on every page).
bool TakesNoPlace(const THtName& Tag) {
  const String& t = Tag.Text();
  return t.empty() || t == u"!" || t == u"@page";
}

TStyledHTMLNode* StructuralChild(THtNode* N) {
  if (TakesNoPlace(N->TagName())) return nullptr;
  auto* e = dynamic_cast<TStyledHTMLNode*>(N);
  if (!e) return nullptr;
  if (!e->BaseStyle()) e->CreateStyle();
  return e->BaseStyle() ? e : nullptr;
}

// Sets a child's structural pseudo-classes (and :link) from its place; a child
// whose set changed is styled again.
void SetStructuralPseudo(TStyledHTMLNode* Child, bool First, bool Last, bool FirstOfType,
                         bool LastOfType) {
  using PC = TCSSPseudoClass;
  TCSSPseudo& pc = Child->BaseStyle()->CurrentPC;
  const TCSSPseudo was = pc;
  for (PC c : {PC::pcFirstChild, PC::pcLastChild, PC::pcOnlyChild, PC::pcFirstOfType,
               PC::pcLastOfType, PC::pcOnlyOfType, PC::pcLink})
    pc.exclude(c);
  if (First) pc.include(PC::pcFirstChild);
  if (Last) pc.include(PC::pcLastChild);
  if (First && Last) pc.include(PC::pcOnlyChild);
  if (FirstOfType) pc.include(PC::pcFirstOfType);
  if (LastOfType) pc.include(PC::pcLastOfType);
  if (FirstOfType && LastOfType) pc.include(PC::pcOnlyOfType);
  if (SameTextAscii(Child->Tag(), u"a") && Child->HasAttribute(u"href")) pc.include(PC::pcLink);
  Child->Flags.include(TElementFlag::efPseudoCalculated);
  if (pc != was && Child->Flags.contains(TElementFlag::efStyleCalculated))
    Child->StyleChanged(false);
}

// The structural pseudo-classes of the child at Items[At], found from its
// siblings: on each side the walk ends at the nearest sibling of its tag.
void UpdatePseudoAt(const THtNodeArray& Items, size_t At, TStyledHTMLNode* Child) {
  bool before = false, sameBefore = false, after = false, sameAfter = false;
  for (size_t j = At; j-- > 0 && !sameBefore;)
    if (const TStyledHTMLNode* s = StructuralChild(Items[j])) {
      before = true;
      sameBefore = SameTextAscii(s->Tag(), Child->Tag());
    }
  for (size_t j = At + 1; j < Items.size() && !sameAfter; ++j)
    if (const TStyledHTMLNode* s = StructuralChild(Items[j])) {
      after = true;
      sameAfter = SameTextAscii(s->Tag(), Child->Tag());
    }
  SetStructuralPseudo(Child, !before, !after, !sameBefore, !sameAfter);
}

}  // namespace

void TElement::UpdateChildPseudoClasses() {
  FChildPseudoStale = false;
  FChangedTagCount = 0;
  const THtNodeList* l = ChildNodeList();
  if (!l) return;
  std::vector<TStyledHTMLNode*> kids;
  std::vector<String> tags;
  std::unordered_map<String, int32_t> total;
  for (THtNode* n : *l) {
    TStyledHTMLNode* e = StructuralChild(n);
    if (!e) continue;
    kids.push_back(e);
    tags.push_back(AsciiLower(e->Tag()));
    ++total[tags.back()];
  }
  std::unordered_map<String, int32_t> seen;
  const size_t k = kids.size();
  for (size_t i = 0; i < k; ++i) {
    const int32_t before = seen[tags[i]]++;
    const int32_t after = total[tags[i]] - before - 1;
    SetStructuralPseudo(kids[i], i == 0, i + 1 == k, before == 0, after == 0);
  }
}

bool TElement::UpdateOwnPseudoClasses() {
  const THtNodeList* l = Parent() ? Parent()->ChildNodeList() : nullptr;
  const int32_t at = l ? l->IndexOf(this) : -1;
  if (at < 0 || !StructuralChild(this)) return false;
  UpdatePseudoAt(l->Items(), size_t(at), this);
  return true;
}

void TElement::ChildrenChanged(const THtName* Tag) noexcept {
  if (Tag && TakesNoPlace(*Tag)) return;
  FChildPseudoStale = true;
  // The style pass comes this way.
  FDirtyBelow = true;
  MarkDirtyAbove();
  if (FChangedTagCount >= kAllChildTags) return;
  if (!Tag) {
    FChangedTagCount = kAllChildTags;
    return;
  }
  for (uint8_t i = 0; i < FChangedTagCount; ++i)
    if (SameTextAscii(FRare->ChangedTags[i].Text(), Tag->Text())) return;
  TRareFields* rare = FChangedTagCount < kAllChildTags - 1 ? TryEnsureRare() : nullptr;
  if (!rare) {
    FChangedTagCount = kAllChildTags;
    return;
  }
  rare->ChangedTags[FChangedTagCount++] = *Tag;
}

void TElement::UpdateChangedChildPseudoClasses() {
  if (FChangedTagCount >= kAllChildTags) {
    UpdateChildPseudoClasses();
    return;
  }
  FChildPseudoStale = false;
  const uint8_t tags = FChangedTagCount;
  FChangedTagCount = 0;
  const THtNodeList* l = ChildNodeList();
  if (!l) return;
  const THtNodeArray& items = l->Items();
  const size_t n = items.size();
  // A child computed before the change keeps its place among the children
  // that were there then: those in front of the one that was first (of all,
  // or of a tag) came since, and so on from the back. From each end every
  // child up to the first computed before is computed again; children that
  // came elsewhere compute their own when they are styled.
  std::vector<size_t> todo;
  const auto walk = [&](const String* Tag, bool Forward) {
    for (size_t k = 0; k < n; ++k) {
      const size_t i = Forward ? k : n - 1 - k;
      TStyledHTMLNode* c = StructuralChild(items[i]);
      if (!c || (Tag && !SameTextAscii(c->Tag(), *Tag))) continue;
      todo.push_back(i);
      if (c->Flags.contains(TElementFlag::efPseudoCalculated)) return;
    }
  };
  walk(nullptr, true);
  walk(nullptr, false);
  for (uint8_t t = 0; t < tags; ++t) {
    const THtName tag = FRare->ChangedTags[t];
    FRare->ChangedTags[t] = THtName();
    walk(&tag.Text(), true);
    walk(&tag.Text(), false);
  }
  // (Computed once the walks have found every child computed before.)
  for (size_t i : todo) UpdatePseudoAt(items, i, static_cast<TStyledHTMLNode*>(items[i]));
}

bool TElement::IsStackingContext() const noexcept {
  return Flags.contains(TElementFlag::efStackingContext);
}

std::unique_ptr<TBaseElementStyle> TElement::NewStyleObject() const {
  return TBaseElementStyle::New<TElementStyle>(*this);
}

TElementStyle* TElement::Style() const noexcept {
  return static_cast<TElementStyle*>(BaseStyle());
}

}  // namespace ht
