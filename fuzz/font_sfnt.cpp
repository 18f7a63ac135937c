// Loads arbitrary bytes as an sfnt font with its outlines unpacked, writes it as sfnt
// and as WOFF, and loads what was written.
#include <cstddef>
#include <cstdint>

#include "fonts/otf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ht::TBytes bytes(data, data + size);
  ht::TOTFFont font;
  font.UnpackOutlines = true;
  font.Clock = [] { return 45000.0; };
  try {
    font.LoadFromBytes(bytes);
  } catch (const ht::Exception&) {
    return 0;
  }
  try {
    const ht::TBytes sfnt = font.SaveToBytes();
    const ht::TBytes woff = font.SaveAsWOFFBytes();
    ht::TOTFFont again;
    again.LoadFromBytes(sfnt);
    ht::TOTFFont fromWoff;
    fromWoff.LoadWOFF(woff);
  } catch (const ht::Exception&) {
  }
  return 0;
}
