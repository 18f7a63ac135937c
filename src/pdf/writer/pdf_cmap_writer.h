// Writing a character map as a ToUnicode CMap program (the content of a PDF stream):
// the records whose range has more than one code go into bfrange blocks, the others
// into bfchar blocks, in list order, at most 100 entries a block (the limit readers
// keep to). Destinations are UTF-16BE: a value beyond the basic plane as its
// surrogate pair, a record with ligature text as that text.
#pragma once

#include "canvas/cmap.h"
#include "pdf/syntax/pdf_writer.h"

namespace ht {

void WriteToUnicodeCMap(const THtCMap& Map, THtPDFWriter& Writer);

}  // namespace ht
