// The small tables every TrueType font carries: head, hhea, hmtx, maxp, name, OS/2
// and post. Fields mirror the file layout; writing recomputes the summary fields that
// depend on the glyphs and metrics.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fonts/otf_font.h"

namespace ht {

class TOTFFontHeaderTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;

  uint16_t majorVersion = 1, minorVersion = 0;
  uint32_t fontRevision = 0, checkSumAdjustment = 0, magicNumber = 0x5F0F3CF5;
  uint16_t flags = 0, unitsPerEm = 0;
  int64_t created = 0, modified = 0;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t macStyle = 0, lowestRecPPEM = 0;
  int16_t fontDirectionHint = 0, indexToLocFormat = 0, glyphDataFormat = 0;
};

class TOTFHHeaderTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;

  uint16_t majorVersion = 1, minorVersion = 0;
  int16_t ascender = 0, descender = 0, lineGap = 0;
  uint16_t advanceWidthMax = 0;
  int16_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
  int16_t caretSlopeRise = 0, caretSlopeRun = 0, caretOffset = 0;
  std::array<int16_t, 4> reserved{};
  int16_t metricDataFormat = 0;
  uint16_t numberOfHMetrics = 0;
};

struct TOTFHMetricsRec {
  uint16_t advanceWidth = 0;
  int16_t lsb = 0;
};

class TOTFHMetricsTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;

  std::vector<TOTFHMetricsRec> hMetrics;
  std::vector<int16_t> leftSideBearing;
};

// Vertical metrics: kept as their bytes; a cut font writes the left-out glyphs' as zeros.
class TOTFVMetricsTable : public TOTFUnknownTable {
 public:
  using TOTFUnknownTable::TOTFUnknownTable;
  void SaveToStream(TOTFWriter& S) override;
};

class TOTFMaxProfileTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;

  uint32_t version = 0x00010000;
  uint16_t numGlyphs = 0;
  uint16_t maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0,
           maxZones = 0, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0,
           maxInstructionDefs = 0, maxStackElements = 0, maxSizeOfInstructions = 0,
           maxComponentElements = 0, maxComponentDepth = 0;
};

struct TOTFNameRec {
  uint16_t platformID = 0, encodingID = 0, languageID = 0, nameID = 0, length = 0, offset = 0;
};

struct TOTFLangTagRec {
  uint16_t length = 0, offset = 0;
};

class TOTFNameTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;

  void AddRecord(uint16_t platformID, uint16_t encodingID, uint16_t languageID, uint16_t nameID,
                 const TBytes& Bytes);
  void Clear();
  bool HasRecord(uint16_t platformID, uint16_t nameID) const;
  // Stores the text in the encoding of the record's platform.
  void SetRecordString(int32_t Index, StringView Text);
  // Gives the font a new family name, adding the Macintosh and Windows base records.
  void SetFamilyName(StringView AName);

  uint16_t format = 0, count = 0, stringOffset = 0;
  std::vector<TOTFNameRec> Records;
  std::vector<TBytes> Strings;  // parallel to Records
  std::vector<TOTFLangTagRec> LangTags;
};

class TOTFOS2Table : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;

  uint16_t version = 0;
  int16_t xAvgCharWidth = 0;
  uint16_t usWeightClass = 0, usWidthClass = 0, fsType = 0;
  int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0, ySubscriptYOffset = 0,
          ySuperscriptXSize = 0, ySuperscriptYSize = 0, ySuperscriptXOffset = 0,
          ySuperscriptYOffset = 0, yStrikeoutSize = 0, yStrikeoutPosition = 0, sFamilyClass = 0;
  std::array<uint8_t, 10> panose{};
  uint32_t ulUnicodeRange1 = 0, ulUnicodeRange2 = 0, ulUnicodeRange3 = 0, ulUnicodeRange4 = 0;
  uint32_t achVendID = 0;
  uint16_t fsSelection = 0, usFirstCharIndex = 0, usLastCharIndex = 0;
  int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
  uint16_t usWinAscent = 0, usWinDescent = 0;
  uint32_t ulCodePageRange1 = 0, ulCodePageRange2 = 0;
  int16_t sxHeight = 0, sCapHeight = 0;
  uint16_t usDefaultChar = 0, usBreakChar = 0, usMaxContext = 0, usLowerOpticalPointSize = 0,
           usUpperOpticalPointSize = 0;
};

class TOTFPostScriptTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;

  uint32_t version = 0x00030000;
  int32_t italicAngle = 0;
  int16_t underlinePosition = 0, underlineThickness = 0;
  uint32_t isFixedPitch = 0, minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;
  // The version-2.0 part: a name index per glyph and the names of indices above 257,
  // kept as the table stores them (a length byte, then the characters).
  uint16_t numGlyphs = 0;
  std::vector<uint16_t> glyphNameIndex;
  size_t NameCount() const { return NameOffsets.size(); }
  // Name K (below NameCount): its characters, cut to what the table holds.
  TBytes Name(size_t K) const;
  TBytes NameData;                    // the bytes after the index
  std::vector<uint32_t> NameOffsets;  // of each name's length byte in NameData
};

}  // namespace ht
