// The label element.
#include "layout/forms/label_element.h"

#include <cmath>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"

namespace ht {

HT_NODE_CLASS_IMPL(THtLabelElement, TElement)

namespace {

bool HoldsHover(const TElement* E) {
  return E->CurrentPC().contains(TCSSPseudoClass::pcHover);
}

}  // namespace

TElement* THtLabelElement::LabelledElement() const {
  TElement* e = nullptr;
  if (HasAttribute(u"for")) {
    // An empty "for" names no element (not the first one without an id).
    const String id = GetAttribute(u"for");
    if (THtDocument* d = Document(); d && !id.empty()) e = d->GetElementbyId(id);
  } else {
    for (THtNode* n = NextNode(); n && n->HasAsParent(this); n = n->NextNode())
      if (auto* c = dynamic_cast<TElement*>(n);
          c && !c->IsText() && SameTextAscii(c->Tag(), u"input")) {
        e = c;
        break;
      }
  }
  if (e == this || dynamic_cast<THtLabelElement*>(e)) return nullptr;
  return e;
}

void THtLabelElement::DoMouseDown(float X, float Y, bool Down, bool& Ignore, uint32_t Shift) {
  THtDocument* d = Document();
  TElement* target = LabelledElement();
  if (d && target && target->BaseStyle()) {
    const bool active = target->CurrentPC().contains(TCSSPseudoClass::pcActive);
    if (Down != active) {
      const TRectF r = target->Rects(0);
      // The control's handlers may take the label out of the document.
      TElementWatch self(*d, this);
      target->DoMouseDown(float(RoundHalfEven(target->GetRealLeft() + r.Left)),
                          float(RoundHalfEven(target->GetRealTop() + r.Top)), Down, Ignore, Shift);
      if (!self.E) return;
    }
  }
  TElement::DoMouseDown(X, Y, Down, Ignore, Shift);
}

void THtLabelElement::PassHover() {
  TElement* target = LabelledElement();
  if (!target || target->IsText()) return;
  TBaseElementStyle* s = target->BaseStyle();
  if (!s || !s->ApplyPseudoClass(TCSSPseudoClass::pcHover, HoldsHover(this))) return;
  THtDocument* d = Document();
  if (!d) return;
  d->NeedRepaint = true;
  // A control inside the label is styled again with the label; one elsewhere
  // is styled here.
  if (!target->HasAsParent(this)) target->RecalcStyle();
}

void THtLabelElement::MouseEnter() {
  TElement::MouseEnter();
  PassHover();
}

void THtLabelElement::MouseLeave() {
  TElement::MouseLeave();
  PassHover();
}

void THtLabelElement::StyleChanged(bool ForceRecalc) {
  TElement::StyleChanged(ForceRecalc);
  if (THtDocument* d = Document()) d->NeedRepaint = true;
}

}  // namespace ht
