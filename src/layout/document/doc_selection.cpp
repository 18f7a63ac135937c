// The selection's ends, its order, select-all and the questions whether an element
// lies in it; its cell mode is table_selection.cpp's.
#include "layout/document/doc_selection.h"

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

const TElement* LastOf(const TElement* E) {
  return static_cast<const TElement*>(E->Last());
}

bool IsCellTag(const TElement* E) { return E->Tag() == u"td" || E->Tag() == u"th"; }

}  // namespace

bool InsideElement(const TElement* E, const TElement* A) {
  for (const TElement* x = E; x; x = x->Parent())
    if (x == A) return true;
  return false;
}

TElement* CellAround(TElement* E) {
  for (TElement* x = E; x; x = x->Parent())
    if (IsCellTag(x)) return x;
  return nullptr;
}

void TDocSelection::SetStartElement(TElement* Value) {
  // The element learns its document now, so that freeing it clears the selection.
  if (Value) Value->Document();
  FStartElement = Value;
  DeriveCellMode();
}

void TDocSelection::SetEndElement(TElement* Value) {
  if (Value) Value->Document();
  FEndElement = Value;
  DeriveCellMode();
}

bool TDocSelection::Empty() const {
  if (!FStartElement || !FEndElement) return true;
  if (FStartElement != FEndElement) return false;
  if (CellMode && SingleTable) return false;
  return StartPos == EndPos;
}

void TDocSelection::Clear() {
  if (!Empty() && Document) {
    Document->NeedRepaint = true;
    Document->fCacheReady = false;
  }
  FStartElement = FEndElement = nullptr;
  StartPos = EndPos = 0;
  CellMode = SingleTable = false;
  LeftShown = RightShown = false;
}

bool TDocSelection::Inverted() const {
  if (Empty()) return false;
  // Keys are compared from here on: they must be in order.
  if (Document && Document->IndexesStale) Document->RecalcIndexes();
  if (FEndElement->Index < FStartElement->Index) return true;
  return FStartElement == FEndElement && EndPos < StartPos;
}

void TDocSelection::Invert() {
  std::swap(FStartElement, FEndElement);
  std::swap(StartPos, EndPos);
}

TElement* TDocSelection::RealStartElement() const {
  return Inverted() ? FEndElement : FStartElement;
}
TElement* TDocSelection::RealEndElement() const {
  return Inverted() ? FStartElement : FEndElement;
}
int32_t TDocSelection::RealStartPos() const {
  return Inverted() ? EndPos : StartPos;
}
int32_t TDocSelection::RealEndPos() const {
  return Inverted() ? StartPos : EndPos;
}

void TDocSelection::SelectAll() {
  TElement* body = Document ? Document->Body() : nullptr;
  if (!body) return;
  TElement* first = body->NextElement();
  while (first && !first->Visible()) first = first->NextElement();
  TElement* last = static_cast<TElement*>(body->Last());
  if (!first) first = last;
  first->Document();
  last->Document();
  FStartElement = first;
  StartPos = first->IsText() ? first->FirstChar() : 0;
  FEndElement = last;
  EndPos = last->IsText() ? last->LastChar() + 1 : 1;
  DeriveCellMode();
}

bool TDocSelection::InSelection(const TElement* E) const {
  if (Empty() || !E) return false;
  const TElement* s = RealStartElement();
  const TElement* e = RealEndElement();
  if (CellMode && SingleTable && s->IsTableCellElement() && e->IsTableCellElement())
    return InCellRectangle(E);
  bool in = E->Index >= s->Index && E->Index <= e->Index;
  if (in && E == s && E->IsReplacedElement() && RealStartPos() == 1) in = false;
  if (in && E == e && E->IsText() && RealEndPos() < E->FirstChar()) in = false;
  if (!in && CellMode && E->Index > e->Index && InsideElement(E, e)) in = true;
  return in;
}

bool TDocSelection::PartiallyInSelection(const TElement* E) const {
  if (Empty() || !E) return false;
  if (InSelection(E)) return true;
  if (E->IsText()) return false;
  if (CellMode) {
    const TElement* t = E->Tag() == u"table" ? E : (E->Tag() == u"col" ? E->Parent() : nullptr);
    if (t && E->Tag() == u"col")
      while (t && t->Tag() != u"table") t = t->Parent();
    if (t && EndInTable(t)) return true;
  }
  const int64_t last = LastOf(E)->Index;
  const int64_t s = RealStartElement()->Index;
  const int64_t e = RealEndElement()->Index;
  return (E->Index <= s && s <= last) || (E->Index < e && e <= last);
}


}  // namespace ht
