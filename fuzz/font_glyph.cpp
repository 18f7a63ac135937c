// Arbitrary glyph data: unpacks it as a simple glyph, walks it as a composite glyph,
// and marks and drops glyphs of a glyph table made of its pieces.
#include <cstddef>
#include <cstdint>

#include "fonts/otf_glyf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ht::TOTFGlyph glyph;
  glyph.numberOfContours = int16_t(data[0] << 8 | data[1]);
  glyph.data.assign(data + 2, data + size);
  glyph.Empty = false;
  try {
    glyph.Unpack();
  } catch (const ht::Exception&) {
  }
  glyph.numberOfContours = -1;
  glyph.ComponentGlyphs();
  // A table of up to 16 composite glyphs cut from the data, every other one used.
  ht::TOTFGlyphTable table(nullptr);
  const size_t pieces = 1 + data[1] % 16;
  const size_t step = (size - 2) / pieces + 1;
  for (size_t i = 0; i < pieces; ++i) {
    ht::TOTFGlyph g;
    g.numberOfContours = -1;
    g.Empty = false;
    g.Used = i % 2 == 0;
    const size_t from = 2 + i * step < size ? 2 + i * step : size;
    const size_t to = from + step < size ? from + step : size;
    g.data.assign(data + from, data + to);
    table.Glyphs.push_back(std::move(g));
  }
  table.Reset();
  table.FitsShortOffsets();
  return 0;
}
