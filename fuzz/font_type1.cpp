// Loads arbitrary bytes as a Type 1 font program, converts it to TrueType and writes it.
#include <cstddef>
#include <cstdint>

#include "fonts/cff_convert.h"
#include "fonts/cff_font.h"
#include "fonts/otf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    ht::TCFFFont t1;
    t1.LoadType1(ht::TBytes(data, data + size));
    const ht::THtCMap map = ht::UnicodeCMap(t1);
    t1.CMap = &map;
    ht::TOTFFont ttf;
    ttf.ConvertFromCFF(t1, false);
    ttf.Clock = [] { return 45000.0; };
    return ttf.SaveToBytes().empty() ? 1 : 0;
  } catch (const ht::Exception&) {
    return 0;
  }
}
