// Writing a character map as a ToUnicode CMap program (the content of a PDF stream):
// the records whose range has more than one code go into one bfrange block, the others
// into one bfchar block, in list order. A record with ligature text writes that text
// (UTF-16 units) as its destination.
#pragma once

#include "canvas/cmap.h"
#include "pdf/pdf_writer.h"

namespace ht {

void WriteToUnicodeCMap(const THtCMap& Map, THtPDFWriter& Writer);

}  // namespace ht
