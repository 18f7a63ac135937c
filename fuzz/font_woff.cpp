// Loads arbitrary bytes as a WOFF 1.0 font and writes it back as sfnt and WOFF.
#include <cstddef>
#include <cstdint>

#include "fonts/otf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ht::TBytes bytes(data, data + size);
  ht::TOTFFont font;
  font.Clock = [] { return 45000.0; };
  try {
    font.LoadWOFF(bytes);
    font.SaveToBytes();
    font.SaveAsWOFFBytes();
  } catch (const ht::Exception&) {
  }
  return 0;
}
