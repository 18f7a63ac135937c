// The HTML editor's equation button: it inserts one of five sample formulas at
// the caret and opens the formula editor on it.
#pragma once

#include "editor/formula/math_items.h"

namespace ht {

// The HTML editor's formula button: hidden while an image, an SVG or a formula
// is the current element.
class THtEditContextEquation : public THtEditContextItem {
  HT_MATH_ITEM(THtEditContextEquation, THtEditContextItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};
class THtEditContextEquationList : public THtEditContextItem {
  HT_MATH_ITEM(THtEditContextEquationList, THtEditContextItem)
};

}  // namespace ht
