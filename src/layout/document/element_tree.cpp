// Editing the element tree: inserting, moving and taking out elements with their
// document-order keys, re-parsing elements from markup, pseudo-class states,
// renumbering, and the document forgetting elements that leave it.
#include <mutex>
#include <vector>

#include "core/base/exception.h"
#include "core/nodes/node_list.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/flow_lines.h"

namespace ht {

namespace {

constexpr int64_t kKeyUnit = 10000;  // keys are ten-thousandths

using EF = TElementFlag;

// (A + B) / 2 in whole ten-thousandths, a half rounded to the even one.
int64_t MidKey(int64_t A, int64_t B) {
  const int64_t s = A + B;
  int64_t q = s >= 0 ? s / 2 : -((-s + 1) / 2);  // floor
  if (s % 2 != 0 && q % 2 != 0) ++q;
  return q;
}

// The element before E in document order that carries a key: a parent's or a
// sibling's, or the document's own (0, below every key inside it). The root of
// a subtree outside any document has none that counts.
TElement* KeyedPrevious(const TElement* E) {
  TElement* p = E->PreviousElement();
  return p && (p->Parent() || p == E->Document()) ? p : nullptr;
}

// The element after E's subtree in document order (null at the end).
TElement* AfterSubtree(const TElement* E) {
  return static_cast<TElement*>(E->Last()->NextNode());
}

// Whether E stands in its document's tree (not in a subtree outside it).
bool InDocumentTree(const TElement* E, const THtDocument* D) {
  const THtNode* n = E;
  while (n->Parent()) n = n->Parent();
  return n == D;
}

// The elements Items take keys rising from Low by Step, in order, with their
// pseudo-elements (which share their element's key).
void SpreadKeys(const std::vector<TElement*>& Items, int64_t Low, int64_t Step) {
  int64_t key = Low;
  for (TElement* e : Items) {
    key += Step;
    e->Index = key;
    for (TStyledHTMLNode* p : {e->PseudoBefore(), e->PseudoAfter()})
      if (auto* pe = dynamic_cast<TElement*>(p)) pe->Index = key;
  }
}

// Keys for the elements of Subtree (in document order), just placed after
// Prev, where the keys between Prev and the element after them are too few:
// the elements around them, twice as many on each side each round, are spread
// out again over the keys from the one before them to the one after them,
// once those leave a step of kMinStep or more (at the latest when the window
// reaches the document's end). The box that attained the document's extent keeps being
// known by its new key.
constexpr int64_t kMinStep = 1024;
void WidenKeys(THtDocument& D, TElement* Prev, const std::vector<TElement*>& Subtree) {
  std::vector<TElement*> before, after;  // nearest first
  TElement* lo = Prev;
  TElement* hi = AfterSubtree(Subtree.back());
  for (size_t want = 1;; want *= 2) {
    while (before.size() < want && lo != &D) {
      before.push_back(lo);
      lo = lo->PreviousElement();
    }
    while (after.size() < want && hi) {
      after.push_back(hi);
      hi = hi->NextElement();
    }
    const int64_t count = int64_t(before.size() + Subtree.size() + after.size());
    // (Past the document's last element the keys are open.)
    const int64_t step = hi ? (hi->Index - lo->Index) / (count + 1) : kKeyUnit;
    if (step < kMinStep) continue;
    std::vector<TElement*> items(before.rbegin(), before.rend());
    items.insert(items.end(), Subtree.begin(), Subtree.end());
    items.insert(items.end(), after.begin(), after.end());
    TElement* extent = nullptr;
    for (TElement* e : before)
      if (e->Index == D.ExtentBox) extent = e;
    for (TElement* e : after)
      if (e->Index == D.ExtentBox) extent = e;
    SpreadKeys(items, lo->Index, step);
    if (extent) D.ExtentBox = extent->Index;
    return;
  }
}

// Gives E, just placed in the tree, and its subtree keys between E's
// neighbours in document order: the element before it and the element after
// its subtree, evenly apart. Where too few keys lie between them, the
// elements around take new keys (WidenKeys). Moved, E's subtree leaves its old
// place: a box there that attained the document's extent is no longer known.
void PlaceKey(TElement* E, bool Moved) {
  THtDocument* d = E->Document();
  const TElement* prev = KeyedPrevious(E);
  const TElement* next = AfterSubtree(E);
  if (!d || d->IndexesStale || !prev || !InDocumentTree(E, d)) {
    // Outside the document, or numbered anew before keys are compared again:
    // E's own key will do.
    if (prev && next)
      E->Index = MidKey(prev->Index, next->Index);
    else if (prev)
      E->Index = prev->Index + kKeyUnit;
    else if (next)
      E->Index = next->Index - kKeyUnit;
    return;
  }
  std::vector<TElement*> subtree;
  const THtNode* last = E->Last();
  for (THtNode* n = E; n; n = n == last ? nullptr : n->NextNode()) {
    auto* e = static_cast<TElement*>(n);
    if (Moved && e->Index == d->ExtentBox) d->ExtentBox = -1;
    subtree.push_back(e);
  }
  const int64_t m = int64_t(subtree.size());
  if (!next) {
    SpreadKeys(subtree, prev->Index, kKeyUnit);
  } else if (m == 1 && next->Index - prev->Index >= 2) {
    E->Index = MidKey(prev->Index, next->Index);
    if (E->Index >= next->Index) E->Index = next->Index - 1;
  } else if (next->Index - prev->Index > m) {
    SpreadKeys(subtree, prev->Index, (next->Index - prev->Index) / (m + 1));
  } else {
    WidenKeys(*d, const_cast<TElement*>(prev), subtree);
  }
}

// A new child takes the next key of the document's counter; it lies past every
// key handed out, so the document renumbers before keys are compared again.
void CounterKey(TElement* Parent, THtNode* Child) {
  auto* e = dynamic_cast<TElement*>(Child);
  THtDocument* d = Parent->Document();
  if (!e || !d) return;
  e->Index = int64_t(d->NextTagIndex++) * kKeyUnit;
  d->IndexesStale = true;
}

// The nearest table at or above Place; null outside tables.
TElement* TableAbove(THtNode* Place) {
  for (THtNode* p = Place; p; p = p->Parent())
    if (auto* e = dynamic_cast<TElement*>(p); e && e->IsTableElement()) return e;
  return nullptr;
}

// A table holds its rows, row groups and col elements: when an element leaves a
// place inside one (taken out, freed or moved out of it), the table drops the
// whole structure until the next style pass rebuilds it. Moves inside one table
// are the table's own edits, which keep its structure up to date themselves.
void ForgetTableAbove(THtNode* Place) {
  if (TElement* table = TableAbove(Place)) table->ForgetStructure();
}

// The nearest ancestor of E that is not being destroyed.
TElement* StayingAncestor(const TElement* E) {
  TElement* up = E->Parent();
  while (up && up->Flags.contains(EF::efDestroying)) up = up->Parent();
  return up;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Inserting, moving and taking out

TElement* TElement::Add(TElement* E) {
  InsertAt(Count(), E);
  return E;
}

TElement* TElement::AppendChild(TElement* E) {
  return Add(E);
}

void TElement::InsertAt(int32_t Index, TElement* E) {
  CheckNewChild(E);
  // Leaving one document for another: the old one forgets the subtree.
  if (THtDocument* from = E->Document(); from && from != Document() && !from->Destroying)
    from->ForgetSubtree(E, false);
  const bool moved = E->THtNode::Parent() != nullptr;
  if (THtNode* old = E->THtNode::Parent()) {
    if (TElement* table = TableAbove(old); table && table != TableAbove(this))
      table->ForgetStructure();
    // The containing blocks found at the old place may be freed before the next
    // layout finds the new ones (cells merged into one, then deleted): the style
    // pass reads them first.
    const THtNode* last = E->Last();
    for (THtNode* n = E; n; n = n == last ? nullptr : n->NextNode())
      if (auto* m = dynamic_cast<TStyledHTMLNode*>(n)) {
        m->Container = nullptr;
        for (TStyledHTMLNode* p : {m->PseudoAfter(), m->PseudoBefore()})
          if (p) p->Container = nullptr;
      }
    THtNodeList* l = old->ChildNodeList();
    const int32_t at = l ? l->RemoveItem(E) : -1;
    if (old == this && at >= 0 && at < Index) --Index;
    if (auto* p = dynamic_cast<TElement*>(old)) p->ChildrenChanged(&E->TagName());
  }
  Nodes().Insert(Index, E);
  E->SetParent(this);
  // A text run is styled with its parent (a line break has a style of its own).
  if (E->IsText() && E->Tag().empty() && E->BaseStyle()) E->SetBaseStyle(nullptr);
  PlaceKey(E, moved);
}

TElement* TElement::InsertBefore(TElement* Before, TElement* E) {
  const int32_t i = ListOrNull() && Before ? ListOrNull()->IndexOf(Before) : -1;
  if (i < 0) throw EListError(u"Element not found");
  InsertAt(i, E);
  return E;
}

TElement* TElement::InsertAfter(TElement* After, TElement* E) {
  if (!After) {
    InsertAt(0, E);
    return E;
  }
  const int32_t i = ListOrNull() ? ListOrNull()->IndexOf(After) : -1;
  if (i < 0) throw EListError(u"Element not found");
  InsertAt(i + 1, E);
  return E;
}

std::unique_ptr<TElement> TElement::Extract(TElement* E) {
  const int32_t i = ListOrNull() && E ? ListOrNull()->IndexOf(E) : -1;
  if (i < 0) throw EListError(u"Element not found");
  // The element leaves the document: nothing there may point into it any more
  // (it may be freed later, when the document no longer knows it).
  if (THtDocument* d = Document(); d && !d->Destroying) d->ForgetSubtree(E, false);
  ListOrNull()->RemoveItem(E);
  std::unique_ptr<TElement> r(E);
  r->SetParent(nullptr);
  // The siblings left behind renew their structural pseudo-classes.
  ChildrenChanged(&r->TagName());
  return r;
}

THtNode* TElement::CreateChild(THtNodeClass NodeClass) {
  THtNode* c = TStyledHTMLNode::CreateChild(NodeClass);
  CounterKey(this, c);
  return c;
}

THtNode* TElement::AddChild(THtNodeClass NodeClass) {
  THtNode* c = TStyledHTMLNode::AddChild(NodeClass);
  CounterKey(this, c);
  return c;
}

// ---------------------------------------------------------------------------------
// Markup

THtmlNode* TElement::AddHTML(String HTML) {
  THtmlNode* first = TStyledHTMLNode::AddHTML(std::move(HTML));
  if (THtDocument* d = Document()) d->RecalcStyles();
  return first;
}

TElement* TElement::InsertHTML(String HTML) {
  THtDocument* d = Document();
  std::unique_ptr<TElement> holder = d ? d->CreateElement(u"div") : std::make_unique<TElement>();
  if (!d) {
    holder->SetTag(u"div");
    holder->TagType = THTMLTokenType::htIdent;
  }
  TElement* div = holder.release();
  InsertAfter(nullptr, div);
  div->THtmlNode::Parse(std::move(HTML));
  TElement* first = div->Count() > 0 ? div->Element(0) : nullptr;
  div->MoveChildrentoParent(true);
  DeleteChild(div);
  if (d) d->RecalcStyles();
  return first;
}

void TElement::SetInnerHTML(String Value) {
  Flags.exclude(EF::efSelfStyleProcessed);
  TStyledHTMLNode::SetInnerHTML(std::move(Value));
  ResetSelfFlow();
  RecalcStyle();
  if (THtDocument* d = Document()) {
    d->NeedRecalc = true;
    d->NeedRepaint = true;
    d->IndexesStale = true;
  }
}

void TElement::SetOuterHTML(String Value) {
  // A new document content ends every animation without its end event.
  if (auto* doc = dynamic_cast<THtDocument*>(this)) doc->DeleteAllAnimations();
  Flags.exclude(EF::efSelfStyleProcessed);
  SelfFlow.reset();
  // Nothing of the old declarations survives the new markup.
  if (TBaseElementStyle* s = BaseStyle()) {
    s->ClearProps();
    s->ForgetLastProps();
  }
  TStyledHTMLNode::SetOuterHTML(std::move(Value));
  StyleChanged(true);
  if (THtDocument* d = Document()) {
    d->NeedRecalc = true;
    d->NeedRepaint = true;
    d->IndexesStale = true;
  }
}

void TElement::SetInnerText(StringView Value) {
  TStyledHTMLNode::SetInnerText(Value);
  if (THtDocument* d = Document()) {
    d->NeedRecalc = true;
    d->NeedRepaint = true;
  }
}

void TElement::SetSelfStyle(StringView Value) {
  TStyledHTMLNode::SetSelfStyle(Value);
  Flags.exclude(EF::efSelfStyleProcessed);
}

// ---------------------------------------------------------------------------------
// States and keys

void TElement::SetPseudoClass(TCSSPseudoClass PClass, bool AAdd, bool Recursive) {
  const THtNode* end = Recursive ? Last()->NextNode() : NextNode();
  for (THtNode* n = this; n && n != end; n = n->NextNode())
    if (auto* e = dynamic_cast<TStyledHTMLNode*>(n); e && e->BaseStyle())
      e->BaseStyle()->ApplyPseudoClass(PClass, AAdd);
}

void TElement::Renumber() {
  THtDocument* d = Document();
  if (!d) return;
  const THtNode* end = Last()->NextNode();
  for (THtNode* n = this; n != end; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n)) e->Index = int64_t(d->NextTagIndex++) * kKeyUnit;
}

// ---------------------------------------------------------------------------------
// Elements leaving the document

void THtDocument::ForgetElement(TElement* E, bool Freed) {
  if (!E) return;
  if (Selection.StartElement() == E || Selection.EndElement() == E) Selection.Clear();
  if (SizingElement == E) SizingElement = nullptr;
  if (DragElement == E) DragElement = nullptr;
  if (ActiveTable == E) ActiveTable = nullptr;
  if (Event.Target == E) Event.Target = nullptr;
  std::erase(DragOverElements, E);
  for (TElement** w : ElementWatches)
    if (*w == E) *w = nullptr;
  if (HoverElement == E) HoverElement = StayingAncestor(E);
  if (MouseDownElement == E) MouseDownElement = StayingAncestor(E);
  {
    std::lock_guard<std::recursive_mutex> g(EventLock);
    // Queued and batched events lose the element as element and as target.
    for (auto* list : {&ElementEvents, &FDispatchedEvents})
      for (THtElementEvent& e : *list) {
        if (e.Element == E) e.Element = nullptr;
        if (e.Target == E) e.Target = nullptr;
      }
    std::erase_if(ElementEvents, [](const THtElementEvent& e) { return !e.Element; });
  }
  if (AnimationCount() > 0) DeleteElementAnimations(E);
  if (E->Index == ExtentBox) ExtentBox = -1;
  if (Freed) PageResetWhole = true;
  // The handler runs while the element is freed: what it raises goes no further.
  if (Freed && OnElementDeleted) try {
      OnElementDeleted(E);
    } catch (...) {
    }
  NeedRecalc = true;
  // The hit indexes may point at the element's runs.
  GeometryChanged();
}

void THtDocument::ForgetSubtree(TElement* Root, bool Freed) {
  if (!Root) return;
  ForgetTableAbove(Root->THtNode::Parent());
  const auto inside = [Root](const TElement* X) {
    return X && (X == Root || X->HasAsParent(Root));
  };
  const bool hover = inside(HoverElement), press = inside(MouseDownElement);
  if (hover || press) {
    TElement* up = StayingAncestor(Root);
    if (hover) HoverElement = up;
    if (press) MouseDownElement = up;
  }
  std::vector<TStyledHTMLNode*> todo{Root};
  while (!todo.empty()) {
    TStyledHTMLNode* n = todo.back();
    todo.pop_back();
    if (auto* e = dynamic_cast<TElement*>(n)) ForgetElement(e, Freed);
    // Children in order (the stack takes them last first).
    for (int32_t i = n->Count() - 1; i >= 0; --i)
      if (auto* c = dynamic_cast<TStyledHTMLNode*>(n->GetNode(i))) todo.push_back(c);
    for (TStyledHTMLNode* p : {n->PseudoAfter(), n->PseudoBefore()})
      if (p) todo.push_back(p);
  }
}

}  // namespace ht
