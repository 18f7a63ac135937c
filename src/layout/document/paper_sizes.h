// The named paper sizes of the page rule ("A4", "letter", ...), for callers
// that turn a size in millimetres back into its name (the preview's page setup).
#pragma once

#include <cstdint>

#include "core/base/string.h"

namespace ht {

// The first of the 13 named paper sizes, in their order, whose width and height
// in whole millimetres are exactly AWidthMM and AHeightMM; empty when none.
String NamedPaperSize(int32_t AWidthMM, int32_t AHeightMM);

}  // namespace ht
