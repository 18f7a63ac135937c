// The cascade for one element, in the order the layout engine's style pass runs
// it: the element's inline sheet is settled, then the user-agent sheet, the
// document's sheet and the inline sheet fill one weight list, whose winners become
// the element's declared values. Used where no layout engine drives the style
// pass (command-line tools, tests, converters).
//
// The declared values an element's style keeps point into the sheets they came
// from (the user-agent sheet, the document's sheet, the element's own sheet): the
// sheets must outlive the styles, or the elements must be styled again.
#pragma once

#include "css/style_sheet.h"
#include "css/styled_node.h"

namespace ht {

// Styles E (creating its style object when it has none). DocumentSheet may be null.
void CalcElementStyle(TStyledHTMLNode* E, const TCSSStyleSheet* DocumentSheet, TCSSWeightList& WL);
// Styles every element below Root in document order (parents before children).
void CalcTreeStyles(TStyledHTMLNode* Root, const TCSSStyleSheet* DocumentSheet);

}  // namespace ht
