// Subsets arbitrary bytes as an sfnt font: the input opens with a font description and a
// character map, the rest is the font. SubsetFontToWOFF writes it as WOFF, which is
// loaded again; then the font is loaded with its layout tables parsed, given a glyph
// selection from the input, subset, written as sfnt and loaded again.
#include <cstddef>
#include <cstdint>

#include "canvas/cmap.h"
#include "fonts/otf_font.h"

namespace {

// The description: ascent, descent, underline, italic angle as 16-bit values.
constexpr size_t kHeader = 11;
constexpr size_t kRecordSize = 6;

struct Description : ht::THtBaseFont {
  ht::THtCMap* ToUnicode() override { return HasMap ? &Map : nullptr; }
  ht::THtCMap Map;
  bool HasMap = true;
};

int16_t S16(const uint8_t* p) {
  return int16_t(uint16_t(p[0] << 8 | p[1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  Description d;
  d.FontName = u"Fuzz";
  d.HasMap = data[0] & 1;
  d.Ascent = S16(data + 1);
  d.Descent = S16(data + 3);
  d.UnderlinePosition = S16(data + 5);
  d.UnderlineThickness = S16(data + 7);
  d.ItalicAngle = int8_t(data[9]);
  // Up to 16 ranges: a 24-bit start, an 8-bit length and a 16-bit first glyph.
  const size_t records = data[10] % 17;
  size_t at = kHeader;
  for (size_t i = 0; i < records && at + kRecordSize <= size; ++i, at += kRecordSize) {
    const uint32_t start = uint32_t(data[at]) << 16 | uint32_t(data[at + 1]) << 8 | data[at + 2];
    const int32_t base = int32_t(data[at + 4]) << 8 | data[at + 5];
    d.Map.AddRec(start, start + data[at + 3], base, (data[0] & 2) ? u"fi" : u"", u"");
  }
  if (data[0] & 4) d.Map.Sort();
  const ht::TBytes bytes(data + at, data + size);
  ht::TBytes woff;
  try {
    woff = ht::SubsetFontToWOFF(bytes, d);
  } catch (const ht::Exception&) {
    return 0;
  }
  try {
    ht::TOTFFont back;
    back.LoadWOFF(woff);
  } catch (const ht::Exception&) {
  }
  try {
    ht::TOTFFont font;
    font.Clock = [] { return 45000.0; };
    font.LoadFromBytes(bytes);
    // A glyph selection of one glyph in eight, shifted by the first byte.
    if (data[0] & 8) {
      font.GlyphUsed.assign(size_t(data[0] >> 4) + 1, 0);
      for (size_t g = data[0] >> 4; g < font.GlyphUsed.size() * 8; g += 8)
        font.SetGlyphUsed(int32_t(g));
    }
    font.Subset(d, d.ToUnicode());
    font.ResetTables();
    const ht::TBytes sfnt = font.SaveToBytes();
    ht::TOTFFont again;
    again.LoadFromBytes(sfnt);
  } catch (const ht::Exception&) {
  }
  return 0;
}
