// The comment element.
#include "layout/comment_element.h"

#include "css/element_style.h"

namespace ht {

HT_NODE_CLASS_IMPL(THtCommentElement, TElement)

void THtCommentElement::CreateStyle() {
  TElement::CreateStyle();
  if (IsCharacterData()) return;
  if (TBaseElementStyle* s = BaseStyle()) s->SetDisplay(TDisplayStyle::dsNone);
}

bool THtCommentElement::CalcStyle(TCSSStyleSheet& Styles) {
  if (IsCharacterData()) return TElement::CalcStyle(Styles);
  if (!BaseStyle()) CreateStyle();
  TBaseElementStyle* s = BaseStyle();
  if (!s) return false;
  const bool changed = s->PropertySet.empty();
  s->SetDisplay(TDisplayStyle::dsNone);
  Flags.exclude(TElementFlag::efVisible);
  SetStyleCalculated(true);
  return changed;
}

void THtCommentElement::CalcBoxes(TFlow* Flow) {
  if (IsCharacterData()) {
    TElement::CalcBoxes(Flow);
    return;
  }
  DropSubtreeRuns();
}

void THtCommentElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  if (IsCharacterData()) TElement::Draw(Flow, DI);
}

}  // namespace ht
