// Glyph outlines: the glyf table (one record per glyph, its data kept in file form and
// written back as is) and the loca table (glyph offsets).
//
// A font loaded with LazyGlyphs keeps its glyph table as a view of the loaded bytes (no
// record per glyph): the cut of a large font to a few characters reads and writes only
// the glyphs it keeps. The writers read glyphs through View, which serves both forms;
// anything that needs the records calls Materialize first.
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

// What the writers read of a glyph: its header and its data after the header.
struct TOTFGlyphView {
  int16_t numberOfContours = 0;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  bool Empty = true;
};

// The component glyph indices of a composite glyph's data (after its header), in order.
std::vector<uint16_t> CompositeComponents(const uint8_t* Data, size_t Size);

class TOTFLocaTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;
  // The byte offset of entry I of the active array (0 past its end).
  uint32_t GlyphOffset(size_t I) const {
    if (Short) return I < ShortOffsets.size() ? uint32_t(ShortOffsets[I]) * 2 : 0;
    return I < LongOffsets.size() ? LongOffsets[I] : 0;
  }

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

  int32_t GlyphCount() const {
    return FLazy ? int32_t(FOffsets.size() - 1) : int32_t(Glyphs.size());
  }
  // Glyph I (below GlyphCount) as it stands, lazily loaded or not.
  TOTFGlyphView View(size_t I) const;
  // The components of glyph I when it is a composite.
  std::vector<uint16_t> ComponentsOf(size_t I) const;
  // Builds the glyph records of a lazily loaded table (nothing to do otherwise).
  void Materialize();
  bool IsLazy() const { return FLazy; }
  // The non-empty glyphs with their headers total less than 65,000 bytes.
  bool FitsShortOffsets() const;
  void UnpackAll();
  void MarkComponents();

  std::vector<TOTFGlyph> Glyphs;

 private:
  // The lazy form: the table's bytes (owned by the loader's caller) and the glyph offsets
  // of loca as loaded (count + 1 of them).
  bool FLazy = false;
  const uint8_t* FRaw = nullptr;
  size_t FRawSize = 0;
  std::vector<uint32_t> FOffsets;
};

}  // namespace ht
