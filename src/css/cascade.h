// The style pass of one element, in the order the layout engine runs it, for the
// places where no layout engine drives it (command-line tools, tests,
// converters): the previous values are kept for change detection, the element's
// inline sheet is settled, the style is reset and inherits from the parent's, the
// user-agent sheet, the document's sheet and the inline sheet fill one weight list
// whose declarations the style takes, and the result is compared with the
// previous values.
//
// The declarations a style keeps point into the sheets they came from (the
// user-agent sheet, the document's sheet, the element's own sheet): the sheets
// must outlive the styles, or the elements must be styled again.
#pragma once

#include "css/style_sheet.h"
#include "css/styled_node.h"

namespace ht {

// What a style pass found changed.
struct TStyleChange {
  bool Changed = false;
  bool NeedRecalc = false;
  bool NeedRepaint = false;
};

// Styles E (creating its style object when it has none). DocumentSheet may be null.
TStyleChange CalcElementStyle(TStyledHTMLNode* E, const TCSSStyleSheet* DocumentSheet,
                              TCSSWeightList& WL);
// Styles every element below Root in document order (parents before children).
void CalcTreeStyles(TStyledHTMLNode* Root, const TCSSStyleSheet* DocumentSheet);

}  // namespace ht
