// The character map table (cmap): one subtable object per distinct subtable of the
// file. Formats 0, 4, 6, 8, 10, 12, 13 and 14 are read (others kept raw); lookups in
// 0, 4, 6, 10, 12 and 13; new maps are built in formats 4 and 12.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fonts/otf_font.h"

namespace ht {

// Every virtual here has a default that does nothing or returns 0, so a format overrides only what
// it supports. Formats 8 and 14 do not override GlyphIndex, for example, so they answer 0 for
// every code.
class TCMAPFormatTable {
 public:
  TCMAPFormatTable() = default;
  virtual ~TCMAPFormatTable() = default;
  TCMAPFormatTable(const TCMAPFormatTable&) = delete;
  TCMAPFormatTable& operator=(const TCMAPFormatTable&) = delete;

  // S is positioned at the subtable's format field; reads stay inside S.
  virtual void LoadFromStream(TOTFReader& S) { (void)S; }
  virtual void SaveToStream(TOTFWriter& S) { (void)S; }
  virtual uint32_t LastCharCode() const { return 0; }
  virtual void AssignFrom(const TCMAPFormatTable& Source, const THtCMap* Map) {
    (void)Source;
    (void)Map;
  }
  virtual void IncrementGlyphs() {}
  virtual uint32_t GlyphIndex(uint32_t Code) const {
    (void)Code;
    // Glyph 0 is .notdef, so 0 also means "not mapped"; a caller cannot tell the two apart.
    return 0;
  }
  virtual uint32_t CharCode(uint32_t Glyph) const {
    (void)Glyph;
    return 0;
  }
  // Overridden by formats 0, 4 and 12 only; on any other format the range is dropped silently.
  virtual void AddRange(uint32_t FirstCode, uint32_t LastCode, uint32_t FirstGlyph) {
    (void)FirstCode;
    (void)LastCode;
    (void)FirstGlyph;
  }
  virtual void Finish() {}

  uint16_t platformID = 0;
  // Platform 0 with encoding 3 is Unicode limited to the BMP, which suits 16-bit formats.
  uint16_t encodingID = 3;
  uint16_t format = 0;
};

class TCMAPFormat0Table : public TCMAPFormatTable {
 public:
  TCMAPFormat0Table() { format = 0; }
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  uint32_t LastCharCode() const override;
  uint32_t GlyphIndex(uint32_t Code) const override;
  uint32_t CharCode(uint32_t Glyph) const override;
  void AddRange(uint32_t FirstCode, uint32_t LastCode, uint32_t FirstGlyph) override;

  // 262 is the fixed size of the subtable: three 16-bit fields (6 bytes) plus 256 one-byte glyph
  // ids.
  uint16_t length = 262, language = 0;
  std::vector<uint8_t> glyphIdArray = std::vector<uint8_t>(256, 0);
};

// The search fields follow from the segment count. For 5 segments: segCountX2 10, searchRange 8
// (twice the largest power of two within 5), entrySelector 2, rangeShift 10 - 8 = 2.
struct TCMAPFormat4Header {
  uint16_t format = 4, length = 0, language = 0, segCountX2 = 0, searchRange = 0, entrySelector = 0,
           rangeShift = 0;
};

class TCMAPFormat4Table : public TCMAPFormatTable {
 public:
  TCMAPFormat4Table() { format = 4; }
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  uint32_t LastCharCode() const override;
  void AssignFrom(const TCMAPFormatTable& Source, const THtCMap* Map) override;
  void IncrementGlyphs() override;
  uint32_t GlyphIndex(uint32_t Code) const override;
  uint32_t CharCode(uint32_t Glyph) const override;
  void AddRange(uint32_t FirstCode, uint32_t LastCode, uint32_t FirstGlyph) override;
  void Finish() override;

  // Counts the rows actually held, not Header.segCountX2. A segment is one row across endCode,
  // startCode, idDelta and idRangeOffset, so these four must keep equal lengths.
  int32_t SegCount() const { return int32_t(endCode.size()); }
  // The glyphIdArray entry of a code in a segment that maps through the array; 0 outside it.
  uint32_t RangeGlyph(int32_t Segment, uint32_t Code) const;

  TCMAPFormat4Header Header;
  std::vector<uint16_t> endCode;
  uint16_t reservedPad = 0;
  std::vector<uint16_t> startCode;
  // Added to the code modulo 65536, so a negative delta wraps. Mapping code 65 to glyph 3 stores 3
  // - 65 as 65474, and 65 + 65474 = 65539 wraps back to 3.
  std::vector<uint16_t> idDelta;
  // Zero means idDelta alone gives the glyph. Otherwise it is a byte distance from this entry's
  // own place in the file into glyphIdArray, which follows the last entry. With 3 segments, offset
  // 4 in segment 1 and the code 2 past startCode, the index is 4/2 + 2 - (3 - 1) = 2.
  std::vector<uint16_t> idRangeOffset;
  std::vector<uint16_t> glyphIdArray;

 private:
  void SortSegments();
  // Removing a segment brings glyphIdArray 2 bytes nearer to the entries before it, which matters
  // to their non-zero idRangeOffset values.
  void DeleteSegment(size_t I);
};

class TCMAPFormat6Table : public TCMAPFormatTable {
 public:
  TCMAPFormat6Table() { format = 6; }
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  uint32_t LastCharCode() const override;
  uint32_t GlyphIndex(uint32_t Code) const override;
  uint32_t CharCode(uint32_t Glyph) const override;

  // One dense run of codes: firstCode 32 with entryCount 95 covers 32 to 126.
  uint16_t length = 0, language = 0, firstCode = 0, entryCount = 0;
  std::vector<uint16_t> glyphIdArray;
};

// Both ends are inclusive. In formats 8 and 12 glyphs rise with the codes: a group 65 to 90
// starting at glyph 36 maps 67 to 38.
struct TCMAPSequentialMapGroup {
  uint32_t startCharCode = 0, endCharCode = 0, startGlyphID = 0;
};

class TCMAPFormat8Table : public TCMAPFormatTable {
 public:
  TCMAPFormat8Table() { format = 8; }
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;

  uint16_t reserved = 0;
  uint32_t length = 0, language = 0;
  // One bit for each 16-bit value (65536 / 8 = 8192 bytes), telling whether it begins a 32-bit
  // code.
  TBytes is32 = TBytes(8192, 0);
  std::vector<TCMAPSequentialMapGroup> Groups;
};

// The 32-bit counterpart of format 6. CharCode is not overridden, so the reverse lookup gives 0.
class TCMAPFormat10Table : public TCMAPFormatTable {
 public:
  TCMAPFormat10Table() { format = 10; }
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  uint32_t LastCharCode() const override;
  uint32_t GlyphIndex(uint32_t Code) const override;

  uint16_t reserved = 0;
  uint32_t length = 0, language = 0, startCharCode = 0, numChars = 0;
  std::vector<uint16_t> glyphs;
};

struct TCMAPFormat12Header {
  uint16_t format = 12, reserved = 0;
  uint32_t length = 0, language = 0, numGroups = 0;
};

// Formats 12 and 13 (13 maps every code of a group to its startGlyphID).
class TCMAPFormat12Table : public TCMAPFormatTable {
 public:
  TCMAPFormat12Table() {
    format = 12;
    // Replaces the base's BMP-only encoding 3, because groups can hold codes above 0xFFFF.
    encodingID = 4;
  }
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  uint32_t LastCharCode() const override;
  void IncrementGlyphs() override;
  uint32_t GlyphIndex(uint32_t Code) const override;
  uint32_t CharCode(uint32_t Glyph) const override;
  void AddRange(uint32_t FirstCode, uint32_t LastCode, uint32_t FirstGlyph) override;
  void Finish() override;

  int32_t GroupCount() const { return int32_t(Groups.size()); }

  TCMAPFormat12Header Header;
  std::vector<TCMAPSequentialMapGroup> Groups;
  uint32_t MaxCharCode = 0;
};

struct TCMAPFormat14Header {
  uint16_t format = 14;
  uint32_t length = 0, numVarSelectorRecords = 0;
};

// Both offsets count from the start of the format 14 subtable, and 0 means that list is absent. A
// record takes 11 bytes in the file (varSelector is 24-bit), so adding or removing one shifts
// whatever the offsets point to.
struct TCMAPVariatorSelector {
  uint32_t varSelector = 0, defaultUVSOffset = 0, nonDefaultUVSOffset = 0;
};

class TCMAPFormat14Table : public TCMAPFormatTable {
 public:
  TCMAPFormat14Table() { format = 14; }
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;

  TCMAPFormat14Header Header;
  std::vector<TCMAPVariatorSelector> Records;
  TBytes Rest;
};

// No constructor sets format, so it stays 0 until assigned from outside.
class TCMAPFormatUnknownTable : public TCMAPFormatTable {
 public:
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;

  uint16_t length = 0;
  TBytes Data;
};

struct TCMAPEncodingRec {
  uint16_t platformID = 0, encodingID = 0;
  // Counted from the start of the cmap table; several records may share one offset and so one
  // subtable.
  uint32_t offset = 0;
};

class TOTFCMAPTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;

  // Takes ownership. The returned pointer survives later additions, since the list stores pointers
  // and the objects themselves do not move.
  TCMAPFormatTable* AddSubtable(std::unique_ptr<TCMAPFormatTable> Subtable);
  int32_t Count() const { return int32_t(FSubtables.size()); }
  // Index must lie in 0 to Count() - 1; it is not checked.
  TCMAPFormatTable* Subtable(int32_t Index) const { return FSubtables[size_t(Index)].get(); }
  void RemoveFormat(uint16_t AFormat);
  void KeepFormat(uint16_t AFormat);
  TCMAPFormatTable* FindFormat(uint16_t AFormat) const;
  // Ownership passes to the caller, so the subtable outlives its removal from the list.
  std::unique_ptr<TCMAPFormatTable> ExtractSubtable(TCMAPFormatTable* Subtable);
  // The glyph of a character: the last subtable that maps it answers.
  uint32_t GlyphIndex(uint32_t Code) const;
  // One glyph per UTF-16 unit, all from one subtable.
  std::vector<uint32_t> TextToGlyphs(StringView Text) const;
  uint32_t LastCharCode() const;

  uint16_t version = 0;
  uint16_t numTables = 0;
  std::vector<TCMAPEncodingRec> EncodingRecs;
  // The four typed pointers own nothing; they refer to objects held by FSubtables and must be
  // refreshed when that list changes, or they would dangle.
  TCMAPFormat0Table* Format0 = nullptr;
  TCMAPFormat12Table* Format12 = nullptr;
  TCMAPFormat4Table* Format4 = nullptr;
  TCMAPFormat6Table* Format6 = nullptr;

 private:
  void UpdateShortcuts();

  std::vector<std::unique_ptr<TCMAPFormatTable>> FSubtables;
};

}  // namespace ht
