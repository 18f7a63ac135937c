// The OpenType layout tables of a font: kern (format 0 pairs), GPOS (single, pair and
// mark-to-base adjustment) and GSUB (single, alternate, ligature and chained context
// substitution). They are parsed into objects, written back when the font is saved and
// applied to a glyph run.
//
// Fonts come from outside: every offset and count is checked against the table, lookup
// and feature indexes outside their lists are ignored, chained lookups nest at most
// eight deep, and the work of reading one table is bounded (shared offsets cannot
// multiply it without end).
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fonts/otf_font.h"

namespace ht {

// One glyph of a run; offsets and advances in font units.
struct THtLayoutGlyph {
  uint32_t CharCode = 0;
  uint16_t Glyph = 0;
  int16_t XOffset = 0;
  int16_t YOffset = 0;
  int16_t XAdvance = 0;
};

inline constexpr int32_t kFeatureCount = 120;
inline constexpr uint8_t kFeatureOther = 119;

// A glyph run as text layout builds it and the layout tables change it.
struct THtLayout {
  const TOTFFont* Font = nullptr;
  float Size = 0;
  uint32_t Reserved = 0;
  std::vector<THtLayoutGlyph> Glyphs;
  uint8_t Flags = 0;  // bit 0 right-to-left, 1 kern, 2 GSUB, 3 GPOS
  uint32_t StylisticSets = 0;
  std::bitset<kFeatureCount> Features;
  uint8_t Options = 0;  // bit 1 enables 'ital'

  bool RightToLeft() const { return Flags & 1; }
  void SetRightToLeft(bool V) { Flags = uint8_t(V ? Flags | 1 : Flags & ~1); }
  bool Kerning() const { return Flags & 2; }
  // Kerning off (font-kerning: none): neither the old kern table's pairs nor the
  // GPOS 'kern' feature; the other positioning stays.
  void DisableKerning();
  bool GSUB() const { return Flags & 4; }
  bool GPOS() const { return Flags & 8; }
};

// A script or language tag as the layout tables key it: its four bytes in file order
// read as a little-endian number ('latn' is 'l' + 256 'a' + ...).
constexpr uint32_t OTFScriptKey(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// The registry of feature tags (built once, on first use); a tag's position is its index.
const std::vector<uint32_t>& FeatureRegistry();
// The registry index of a feature tag, 119 ('othe') for a tag not in the registry.
uint8_t FeatureRegistryIndex(uint32_t Tag);
// Frees the registry (the engine's shutdown); a later use builds it again.
void FreeFeatureRegistry();
// The features a new run enables (37 of the registry).
std::bitset<kFeatureCount> DefaultLayoutFeatures();

// ---------------------------------------------------------------------------
// kern

struct TKernHeader {
  uint16_t version = 0, nTables = 0;
};
struct TKernTableRec {
  uint16_t version = 0, length = 0, coverage = 0;
};
struct TKernSubtable0Header {
  uint16_t nPairs = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
};
struct TKerningPairRec {
  uint32_t key = 0;  // left glyph * 65536 + right glyph
  int16_t value = 0;
};

struct TKernSubtable {
  TKernTableRec Header;
  bool Format0 = false;
  TKernSubtable0Header Header0;
  std::vector<TKerningPairRec> Pairs;
};

// The kern table: kept as its bytes (and written back unchanged) and parsed.
class TOTFKerningTable : public TOTFUnknownTable {
 public:
  using TOTFUnknownTable::TOTFUnknownTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  // Sets XOffset of the second glyph of every kerned pair to the pair's value.
  void Apply(THtLayout& Run) const;
  // Converts the header and the subtable headers between file and native byte order.
  void SwapByteOrder();

  TKernHeader Header;
  std::vector<TKernSubtable> Subtables;
};

// ---------------------------------------------------------------------------
// GPOS and GSUB

class TOTFGPOSTable;
class TLookupTable;

struct TCoverageTable {
  uint16_t Format = 1;
  uint16_t Count = 0;
  std::vector<uint16_t> Glyphs;  // ascending

  void LoadFromStream(TOTFReader& S, TOTFGPOSTable& Owner);
  void SaveToStream(TOTFWriter& S) const;
  // The coverage index of a glyph, -1 when it is not covered.
  int32_t IndexOf(uint16_t Glyph) const;
};

struct TKerningValueRecord {
  uint16_t ValueFormat = 0;
  int16_t Values[8] = {};  // XPlacement YPlacement XAdvance YAdvance, then four device offsets

  void LoadFromStream(TOTFReader& S, uint16_t AFormat);
  void SaveToStream(TOTFWriter& S) const;
  static size_t Size(uint16_t AFormat);
  // Adds the placements and the advance to a glyph.
  void ApplyTo(THtLayoutGlyph& G) const;
};

struct TGlyphAnchor {
  uint16_t Format = 1;
  int16_t X = 0, Y = 0;
  uint16_t AnchorPoint = 0;
  uint16_t XDevice = 0, YDevice = 0;

  void LoadFromStream(TOTFReader& S);
  void SaveToStream(TOTFWriter& S) const;
};

class TLookupSubtable {
 public:
  explicit TLookupSubtable(TOTFGPOSTable* AOwner) : Owner(AOwner) {}
  virtual ~TLookupSubtable() = default;
  TLookupSubtable(const TLookupSubtable&) = delete;
  TLookupSubtable& operator=(const TLookupSubtable&) = delete;

  virtual bool Apply(THtLayout& Run, int32_t Index, int32_t Depth) = 0;
  // S is a window starting at the subtable.
  virtual void LoadFromStream(TOTFReader& S) = 0;
  virtual void SaveToStream(TOTFWriter& S) = 0;
  // False for a format this engine reads only in part and cannot write back.
  virtual bool CanWrite() const { return true; }

  TOTFGPOSTable* Owner;
  uint16_t Format = 1;
};

class TLookupTable {
 public:
  int32_t SubtableCount() const { return int32_t(Subtables.size()); }
  TLookupSubtable* Subtable(int32_t I) const { return Subtables[size_t(I)].get(); }

  uint16_t LookupType = 0, LookupFlag = 0, SubTableCount = 0;
  std::vector<uint16_t> SubtableOffsets;
  uint16_t MarkFilteringSet = 0;
  std::vector<std::unique_ptr<TLookupSubtable>> Subtables;
  bool Supported = false;  // the type has a subtable class
  // An extension lookup (GPOS 9, GSUB 7): its subtables, read through the
  // extension records, are of ExtensionType; such a table is applied, not
  // written back from its parsed form.
  bool Extension = false;
  uint16_t ExtensionType = 0;
};

struct TFeatureTableHeader {
  uint16_t FeatureParams = 0;
  uint16_t LookupCount = 0;
  uint32_t Tag = 0;
  uint8_t RegistryIndex = kFeatureOther;
  std::vector<uint16_t> LookupListIndexes;
};

struct TOTFLang {
  uint32_t Tag = 0;  // file byte order read little-endian
  uint16_t ReqFeatureIndex = 0xFFFF;
  uint16_t LookupOrder = 0;
  std::vector<uint16_t> FeatureIndexes;
};

struct TOTFScript {
  uint32_t Tag = 0;  // file byte order read little-endian
  int32_t DefaultLang = -1;
  std::vector<TOTFLang> Langs;
};

class TOTFGPOSTable : public TOTFUnknownTable {
 public:
  using TOTFUnknownTable::TOTFUnknownTable;
  ~TOTFGPOSTable() override;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;

  virtual void LoadLookups(TOTFReader& S);
  // A new subtable for the lookup type, nullptr for a type without a class.
  virtual std::unique_ptr<TLookupSubtable> SubtableClass(uint16_t LookupType);
  // The lookup type whose subtables point at subtables of another type.
  virtual uint16_t ExtensionLookupType() const { return 9; }
  virtual void SaveLookups(TOTFWriter& S);

  virtual void Apply(THtLayout& Run);
  // Adds the ligature of Components (two or more glyphs) to the script's 'liga' feature.
  void AddLigature(uint32_t ScriptTag, const std::vector<uint16_t>& Components,
                   uint16_t LigatureGlyph);

  int32_t LookupCount() const { return int32_t(Lookups.size()); }
  TLookupTable* Lookup(int32_t I) const {
    return I >= 0 && I < LookupCount() ? Lookups[size_t(I)].get() : nullptr;
  }
  // The parsed form can be written (every lookup and subtable has a writer).
  bool Writable() const;
  // Applies every subtable of a lookup at Index (chained context records).
  void ApplyLookup(uint16_t LookupIndex, THtLayout& Run, int32_t Index, int32_t Depth);
  // Counts work while reading; raises when a table asks for too much.
  void Charge(size_t Units);
  // Counts the work of applying to one glyph; false once a table asks for too much.
  bool Work(size_t Units = 1);

  uint32_t Version = 0x00010000;
  bool Parsed = false;
  bool Modified = false;
  std::vector<std::unique_ptr<TLookupTable>> Lookups;
  std::vector<TFeatureTableHeader> Features;
  std::map<uint32_t, TOTFScript> Scripts;  // by tag key

 protected:
  // Whether feature F passes at glyph I of the run (GSUB only).
  virtual bool FeaturePasses(const TFeatureTableHeader& F, const THtLayout& Run, int32_t I) const;
  virtual bool StopAtFirst() const { return true; }

 private:
  void ParseTable(TOTFReader& S);
  void SaveParsed(TOTFWriter& S);
  size_t FBudget = 0;
  size_t FWork = 0;
};

class TOTFGSUBTable : public TOTFGPOSTable {
 public:
  using TOTFGPOSTable::TOTFGPOSTable;
  std::unique_ptr<TLookupSubtable> SubtableClass(uint16_t LookupType) override;
  uint16_t ExtensionLookupType() const override { return 7; }

 protected:
  bool FeaturePasses(const TFeatureTableHeader& F, const THtLayout& Run, int32_t I) const override;
  bool StopAtFirst() const override { return false; }
};

// ---------------------------------------------------------------------------
// Subtables

class TSingleAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Run, int32_t Index, int32_t Depth) override;
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  uint16_t ValueFormat = 0;
  std::vector<TKerningValueRecord> Values;
  TCoverageTable Coverage;
};

struct TKerningPairValueRecord {
  uint16_t SecondGlyph = 0;
  TKerningValueRecord Value1, Value2;
};

class TDoubleAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Run, int32_t Index, int32_t Depth) override;
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  bool CanWrite() const override { return Format == 1; }
  uint16_t ValueFormat1 = 0, ValueFormat2 = 0;
  std::vector<std::vector<TKerningPairValueRecord>> PairSets;
  uint16_t ClassDef1 = 0, ClassDef2 = 0, Class1Count = 0, Class2Count = 0;  // format 2
  TCoverageTable Coverage;
  // Format 2: the class of each glyph for the first and the second glyph of a
  // pair (absent glyphs are class 0), and the values of each pair of classes,
  // row by row (Class1Count x Class2Count).
  std::unordered_map<uint16_t, uint16_t> Classes1, Classes2;
  std::vector<std::pair<TKerningValueRecord, TKerningValueRecord>> ClassValues;
};

struct TMarkRecord {
  uint16_t Class = 0;
  TGlyphAnchor Anchor;
};

class TMarktoBaseAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Run, int32_t Index, int32_t Depth) override;
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  uint16_t ClassCount = 0;
  std::vector<TMarkRecord> Marks;
  std::vector<std::vector<TGlyphAnchor>> Bases;  // one anchor per class
  TCoverageTable MarkCoverage, BaseCoverage;
};

class TSingleSubLookupTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Run, int32_t Index, int32_t Depth) override;
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  int16_t Delta = 0;
  std::vector<uint16_t> Substitutes;
  TCoverageTable Coverage;
};

class TAlternateSubAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Run, int32_t Index, int32_t Depth) override;
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  std::vector<std::vector<uint16_t>> Sets;
  TCoverageTable Coverage;
};

struct TLigature {
  uint16_t LigGlyph = 0;
  std::vector<uint16_t> Components;  // after the first glyph
};

class TLigatureSubAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Run, int32_t Index, int32_t Depth) override;
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  std::vector<std::vector<TLigature>> Sets;  // parallel to the coverage
  TCoverageTable Coverage;
};

struct TSequenceLookupRecord {
  uint16_t SequenceIndex = 0, LookupListIndex = 0;
};

struct TChainedSeqRule {
  std::vector<uint16_t> Backtrack, Input, Lookahead;  // Input: after the first glyph
  std::vector<TSequenceLookupRecord> Records;
};

class TChainedSubTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Run, int32_t Index, int32_t Depth) override;
  void LoadFromStream(TOTFReader& S) override;
  void SaveToStream(TOTFWriter& S) override;
  bool CanWrite() const override { return Format == 1 || Format == 3; }
  // Format 1
  TCoverageTable Coverage;
  std::vector<std::vector<TChainedSeqRule>> RuleSets;
  // Format 3
  std::vector<TCoverageTable> BacktrackCoverage, InputCoverage, LookaheadCoverage;
  std::vector<TSequenceLookupRecord> Records;

 private:
  void ApplyRecords(const std::vector<TSequenceLookupRecord>& R, THtLayout& Run, int32_t Index,
                    int32_t Depth);
};

}  // namespace ht
