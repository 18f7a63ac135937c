// Turns arbitrary text into glyph names (UTF-16 from byte pairs) and looks each up by
// both rules; the text is also tried as a name of single-byte characters.
#include <cstddef>
#include <cstdint>

#include "fonts/glyph_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::String wide, narrow;
  for (size_t i = 0; i + 1 < size; i += 2) wide.push_back(char16_t(data[i] | data[i + 1] << 8));
  for (size_t i = 0; i < size; ++i) narrow.push_back(char16_t(data[i]));
  for (const ht::String* name : {&wide, &narrow}) {
    uint16_t code = 0;
    ht::String text;
    ht::GlyphNameToUnicode(*name, code, text);
    if (text.size() > name->size() + 4) __builtin_trap();
    ht::GlyphNameToCode(*name);
  }
  return 0;
}
