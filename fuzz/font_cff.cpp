// Loads arbitrary bytes as a bare CFF font program, converts it to TrueType and writes it.
#include <cstddef>
#include <cstdint>

#include "fonts/cff_convert.h"
#include "fonts/cff_font.h"
#include "fonts/otf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    ht::TCFFFont cff;
    cff.LoadFromBytes(ht::TBytes(data, data + size));
    const ht::THtCMap map = ht::UnicodeCMap(cff);
    cff.CMap = &map;
    ht::TOTFFont ttf;
    ttf.ConvertFromCFF(cff, false);
    ttf.Clock = [] { return 45000.0; };
    return ttf.SaveToBytes().empty() ? 1 : 0;
  } catch (const ht::Exception&) {
    return 0;
  }
}
