// RTF paragraphs to HTML: ordinary paragraphs, list items with their nesting,
// bordered blocks, and (through rtf_tables.h) tables.
//
// AssignLists links the list paragraphs of a destination to their list overrides
// before rendering: a list runs across paragraphs without a list id until another
// list begins; its first item and every item one level deeper open a new level
// (their list type is not -1), and each item knows how many levels close after it.
#pragma once

#include "core/base/fast_string.h"
#include "core/base/string.h"
#include "office/rtf/rtf_processor.h"

namespace ht {

void AssignLists(TRTFDestination& D);
// Appends the HTML of the destination's paragraphs. At most the document's MaxItems
// paragraphs and rows are rendered in one conversion.
void RenderParas(TRTFProcessor& P, TRTFDestination& D, TFastString& Out);
// The CSS list-style-type of the paragraph's list type or legacy list type.
String ListStyleType(const TRTFPara& Para);

}  // namespace ht
