#include "layout/doc_selection.h"

#include <initializer_list>

#include "css/element_style.h"
#include "layout/element.h"
#include "layout/image_element.h"

namespace ht {

namespace {

bool TagIn(const TElement* E, std::initializer_list<StringView> Tags) {
  for (StringView t : Tags)
    if (E->Tag() == t) return true;
  return false;
}

// E is A or lies inside it.
bool Inside(const TElement* E, const TElement* A) {
  for (const TElement* x = E; x; x = x->Parent())
    if (x == A) return true;
  return false;
}

const TElement* LastOf(const TElement* E) {
  return static_cast<const TElement*>(E->Last());
}

}  // namespace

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

void TDocSelection::DeriveCellMode() {
  // Cell ranges need the table model; without it the ends stay a text range.
  if (!FStartElement || !FEndElement) {
    if (!FStartElement) CellMode = false;
    SingleTable = false;
    return;
  }
  SingleTable = false;
  CellMode = false;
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
  bool in = E->Index >= s->Index && E->Index <= e->Index;
  if (in && E == s && E->IsReplacedElement() && RealStartPos() == 1) in = false;
  if (in && E == e && E->IsText() && RealEndPos() < E->FirstChar()) in = false;
  if (!in && CellMode && E->Index > e->Index && Inside(E, e)) in = true;
  return in;
}

bool TDocSelection::PartiallyInSelection(const TElement* E) const {
  if (Empty() || !E) return false;
  if (InSelection(E)) return true;
  if (E->IsText()) return false;
  const int64_t last = LastOf(E)->Index;
  const int64_t s = RealStartElement()->Index;
  const int64_t e = RealEndElement()->Index;
  return (E->Index <= s && s <= last) || (E->Index < e && e <= last);
}

bool TDocSelection::FullSelected(const TElement* E) const {
  if (Empty() || !E) return false;
  TElement* s = RealStartElement();
  TElement* e = RealEndElement();
  if (e == E && dynamic_cast<const TImageElement*>(E)) return true;
  int64_t lower = s->Index;
  // A selection starting at the first text of E may count from E itself.
  if (s->IsText() && s != E && Inside(s, E) && s->Parent() &&
      s->Parent()->FirstNonEmptyChild() == s && RealStartPos() <= s->FirstChar()) {
    TElement* f = s->Parent();
    while (f != E && f->Parent() && f->Parent()->Count() == 1 &&
           TagIn(f->Parent(), {u"b", u"i", u"u", u"s", u"span", u"li", u"a"}))
      f = f->Parent();
    if (f == E) {
      if (TagIn(E, {u"b", u"i", u"u", u"s", u"a", u"span", u"li", u"p", u"blockquote", u"div"}))
        lower = E->Index;
    } else if (f->Parent() == E && E->FirstNonEmptyChild() == f &&
               (CellMode || !TagIn(f, {u"td", u"tr"}))) {
      lower = E->Index;
    }
  }
  const TElement* last = LastOf(E);
  const bool endsBefore = last->Index < e->Index || (last == e && RealEndPos() > e->LastChar());
  if (E->Index < lower || !endsBefore) return false;
  if (E->IsText() && s->Index >= E->Index) return E == s && RealStartPos() <= E->FirstChar();
  return true;
}

}  // namespace ht
