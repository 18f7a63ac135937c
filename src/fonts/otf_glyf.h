// Glyph outlines: the glyf table (one record per glyph, its data kept in file form and
// written back as is) and the loca table (glyph offsets).
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/otf_font.h"

namespace ht {

struct TOTFGlyphPoint {
  int16_t dx = 0, dy = 0;  // offset from the previous point, as stored
  bool onCurve = false;
  bool endOfContour = false;
};

struct TOTFGlyph {
  int16_t numberOfContours = 0;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::vector<uint16_t> endPtsOfContours;
  uint16_t instructionLength = 0;
  TBytes instructions;
  TBytes flags;  // packed, with repeats
  std::vector<TOTFGlyphPoint> points;
  TBytes data;  // the bytes after the 10-byte header, as in the file
  bool Empty = true;
  bool Used = false;
  int32_t AdvanceWidth = 2147483647;
  int32_t LeftSideBearing = 0;

  bool IsComposite() const { return numberOfContours < 0; }
  // Decodes a simple glyph's data into contour ends, instructions, flags and points;
  // raises "Assertion failure" when the data is shorter than its contour end points.
  void Unpack();
  // The component glyph indices of a composite glyph, in order.
  std::vector<uint16_t> ComponentGlyphs() const;
  void MarkContourEnds();
};

class TOTFLocaTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;
  // The byte offset of entry I of the active array (0 past its end).
  uint32_t GlyphOffset(size_t I) const;

  bool Short = false;
  std::vector<uint16_t> ShortOffsets;  // file value = offset / 2
  std::vector<uint32_t> LongOffsets;
};

class TOTFGlyphTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;
  // Marks the components of used composite glyphs, then empties every unused glyph.
  void Reset() override;

  int32_t GlyphCount() const { return int32_t(Glyphs.size()); }
  // The non-empty glyphs with their headers total less than 65,000 bytes.
  bool FitsShortOffsets() const;
  void UnpackAll();
  void MarkComponents();

  std::vector<TOTFGlyph> Glyphs;
};

}  // namespace ht
