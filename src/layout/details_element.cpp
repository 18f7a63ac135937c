// The details element.
#include "layout/details_element.h"

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"

namespace ht {

HT_NODE_CLASS_IMPL(TDetailsElement, TElement)

namespace {

bool IsSummary(const TElement* E) {
  return !E->IsText() && SameTextAscii(E->Tag(), u"summary");
}

}  // namespace

bool TDetailsElement::Open() const noexcept {
  return CurrentPC().contains(TCSSPseudoClass::pcChecked);
}

void TDetailsElement::SetOpen(bool Value) {
  if (TBaseElementStyle* s = BaseStyle()) s->ApplyPseudoClass(TCSSPseudoClass::pcChecked, Value);
}

void TDetailsElement::CreateStyle() {
  TElement::CreateStyle();
  if (TBaseElementStyle* s = BaseStyle(); s && HasAttribute(u"open"))
    s->CurrentPC.include(TCSSPseudoClass::pcChecked);
}

void TDetailsElement::CalcChildBoxes(TFlow* Flow) {
  if (Open()) {
    TElement::CalcChildBoxes(Flow);
    return;
  }
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = Element(i);
    if (!c) continue;
    if (IsSummary(c) && DisplayOf(c) != TDisplayStyle::dsNone) {
      c->CalcBoxes(Flow);
      continue;
    }
    c->UpdateHostedControls();
    if (!c->IsText())
      if (TBaseElementStyle* s = c->BaseStyle()) s->SetDisplay(TDisplayStyle::dsNone);
    c->DropSubtreeRuns();
  }
}

void TDetailsElement::DoMouseDown(float X, float Y, bool Down, bool& Ignore, uint32_t Shift) {
  // A click: the release of a press on the element that did not drag.
  const bool click = !Down && CurrentPC().contains(TCSSPseudoClass::pcActive) &&
                     !Flags.contains(TElementFlag::efDragMoved) && !Ignore;
  TElement::DoMouseDown(X, Y, Down, Ignore, Shift);
  THtDocument* d = Document();
  if (!click || !d) return;
  // The release travels up the element chain: a details element inside this
  // one took the click already.
  for (const THtNode* n = d->Event.Target; n && n != this; n = n->Parent())
    if (dynamic_cast<const TDetailsElement*>(n)) return;
  SetOpen(!Open());
  d->NeedRecalc = true;
  d->NeedRepaint = true;
}

}  // namespace ht
