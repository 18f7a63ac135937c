// The in-memory model of a TrueType or OpenType font (sfnt container): an owning list
// of tables, one per table of the file, and typed shortcuts to the tables the engine
// understands. Loaded from sfnt or WOFF 1.0 bytes, edited, written back as either.
//
// Fonts come from PDFs and Office files: a table's length is cut to what the input
// holds (the rest reads as zeros), and counts read from the file size arrays only up
// to what their table holds. A font is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/datetime.h"
#include "core/base/string.h"
#include "fonts/otf_stream.h"

namespace ht {

class TOTFFont;
class TCFFFont;
class THtBaseFont;
class THtCMap;
class TOTFCMAPTable;
class TOTFFontHeaderTable;
class TOTFHHeaderTable;
class TOTFMaxProfileTable;
class TOTFNameTable;
class TOTFHMetricsTable;
class TOTFOS2Table;
class TOTFPostScriptTable;
class TOTFLocaTable;
class TOTFGlyphTable;
struct TOTFGlyph;
class TFastString;
struct THtLayout;

inline constexpr uint32_t OTF_TRUETYPE = 0x00010000;
inline constexpr uint32_t OTF_OTTO = 0x4F54544F;
inline constexpr uint32_t WOFF_SIGNATURE = 0x774F4646;

// A table directory entry (16 bytes in the file).
struct TOTFTableRec {
  uint32_t tag = 0;
  uint32_t checkSum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// A WOFF 1.0 table directory entry (20 bytes in the file).
struct TWOFFTableEntry {
  uint32_t tag = 0;
  uint32_t offset = 0;
  uint32_t compLength = 0;
  uint32_t origLength = 0;
  uint32_t origChecksum = 0;
};

// Base of every table class.
class TOTFTable {
 public:
  explicit TOTFTable(TOTFFont* AFont) : Font(AFont) {}
  virtual ~TOTFTable() = default;
  TOTFTable(const TOTFTable&) = delete;
  TOTFTable& operator=(const TOTFTable&) = delete;

  // S is a window over the table's bytes (cut to what the file holds), at position 0.
  virtual void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag);
  // Writes the table at the writer's position.
  virtual void SaveToStream(TOTFWriter& S);
  // Drops what the font no longer uses (the glyph table: glyphs not marked Used).
  virtual void Reset() {}

  TOTFFont* Font;  // the owning font (observer)
  uint32_t Offset = 0;
  uint32_t Length = 0;
  bool Loaded = false;
  bool Written = false;
  uint32_t Tag = 0;
};

// Any table without a class of its own, kept as its bytes and written back unchanged.
class TOTFUnknownTable : public TOTFTable {
 public:
  using TOTFTable::TOTFTable;
  void LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) override;
  void SaveToStream(TOTFWriter& S) override;
  TBytes Data;
};

class TOTFFont {
 public:
  TOTFFont();
  ~TOTFFont();
  TOTFFont(const TOTFFont&) = delete;
  TOTFFont& operator=(const TOTFFont&) = delete;

  void LoadFromBytes(const TBytes& Bytes);
  // Parses an sfnt; offsets are absolute in S.
  void LoadFromStream(TOTFReader& S);
  // Parses a WOFF 1.0 file, rebuilds the sfnt in memory and loads it.
  void LoadWOFF(TOTFReader& S);
  void LoadWOFF(const TBytes& Bytes);

  // Writes an sfnt at the writer's position; offsets are relative to it.
  void SaveToStream(TOTFWriter& S);
  // Writes a WOFF 1.0 file at the writer's position and leaves the writer at its end.
  void SaveAsWOFF(TOTFWriter& S);
  TBytes SaveToBytes();
  TBytes SaveAsWOFFBytes();

  int32_t TableCount() const { return int32_t(FTables.size()); }
  TOTFTable* Table(int32_t Index) const { return FTables[size_t(Index)].get(); }
  // The first table with the tag, or nullptr.
  TOTFTable* FindTable(uint32_t ATag) const;
  // Appends a table (the font owns it) and returns it.
  TOTFTable* AddTable(std::unique_ptr<TOTFTable> ATable);
  template <class T>
  T* AddTable() {
    return static_cast<T*>(AddTable(std::make_unique<T>(this)));
  }
  // Deletes the first table with the tag and clears the shortcut that held it.
  void RemoveTable(uint32_t ATag);

  bool IsTrueType() const { return sfntVersion == OTF_TRUETYPE; }
  void SetTrueType(bool Flag) { sfntVersion = Flag ? OTF_TRUETYPE : OTF_OTTO; }
  bool IsGlyphUsed(int32_t Glyph) const {
    if (GlyphUsed.empty()) return true;
    if (Glyph < 0 || size_t(Glyph) / 8 >= GlyphUsed.size()) return false;
    return GlyphUsed[size_t(Glyph) / 8] & (1u << (Glyph % 8));
  }
  void SetGlyphUsed(int32_t Glyph);
  // numTables = N and the binary-search fields derived from it.
  void SetTableCount(int32_t N);
  // The 12-byte sfnt header: sfntVersion, numTables and the binary-search fields.
  void WriteHeader(TOTFWriter& S) const;

  // head.unitsPerEm, 2048 without head.
  int32_t UnitsPerEm() const;
  double ScaledAscent(double Size) const;
  double ScaledDescent(double Size) const;
  int32_t GetAdvanceWidth(int32_t Glyph) const;

  // Rebuilds the cmap from a character map whose CBase is the glyph of CStart.
  void BuildCMap(const THtCMap& Map);

  // Builds a TrueType font from a loaded CFF or Type 1 font (cff_convert.cpp; see
  // cff_convert.h): every glyph program becomes a quadratic outline, and head, hhea,
  // hmtx, maxp 1.0, OS/2, post, name, cmap (from CFFFont.CMap), loca and glyf are created
  // and filled. On a font that already has glyf it rebuilds cmap, metrics and names and
  // leaves the outlines. Flag is accepted and ignored. Glyph-program errors
  // (EHtFontException) propagate.
  void ConvertFromCFF(TCFFFont& CFFFont, bool Flag);
  // The sfnt loader's road for "OTTO" fonts: the "CFF " outlines become glyf, loca and
  // maxp 1.0; the file's cmap, hmtx, head, hhea, OS/2, name and post stay; "CFF " and
  // "VORG" go and the font becomes TrueType. A CFF program that does not convert leaves
  // the font as loaded. With a glyph-used set given before loading, only the glyphs the
  // set reaches (through substitutions and accent components too) are converted: the
  // rest stay empty, as writing with the set would leave them.
  void ConvertOpenTypeCFF();

  // Subsetting for embedding (otf_subset.cpp). ResetTables drops every glyph whose
  // record is not marked Used; Subset makes the font a complete TrueType font named and
  // measured after the description, its cmap rebuilt from the map when one is given, and
  // extends a glyph-used set to the glyphs the kept tables reach (ligatures, other
  // substitutions of used glyphs, components of used composites).
  void ResetTables();
  void Subset(const THtBaseFont& Description, const THtCMap* Map);
  // Extends the glyph-used set (sized for Glyphs glyphs first) to every ligature glyph
  // and to what used glyphs turn into through single and alternate substitutions.
  void MarkSubstitutedGlyphs(size_t Glyphs);

  // The @font-face rule carrying the font as an inline WOFF (text_layout.cpp).
  String AsFontFaceCSS(StringView Family);
  void AsFontFaceCSS(StringView Family, TFastString& Builder);
  // Fills the run from the text, one glyph per UTF-16 unit; true when all have glyphs.
  bool LayoutText(StringView Text, float Size, THtLayout& Layout) const;
  // Substitutions, advances, kerning and positioning, as the run's flags ask.
  void ApplyFeatures(THtLayout& Layout);
  // Every glyph's XAdvance from hmtx.
  void ApplyMetrics(THtLayout& Layout) const;
  // The run as a shaper sets it for drawing, as the run's flags ask: substitutions, then
  // every glyph's XAdvance its advance with the kerning in it (the kerning of GPOS where it
  // has a kern feature, else the kern table's pairs), and GPOS's other positioning.
  void ShapeForDrawing(THtLayout& Layout);

  bool UnpackOutlines = false;
  bool KeepLayoutRaw = false;
  // The glyph table stays a view of the loaded bytes, which must then outlive the font
  // (LoadFromBytes and LoadFromStream only; WOFF input is decoded into the records).
  bool LazyGlyphs = false;
  // For a font about to be written as WOFF: the large tables kept as their bytes start
  // deflating on threads as soon as they are loaded, while the rest of loading (CFF
  // conversion) goes on. The WOFF writer takes such a table's deflated bytes when it
  // writes the very bytes that were deflated, and deflates it itself otherwise.
  bool PackWhileLoading = false;

  uint32_t sfntVersion = 0;
  uint16_t numTables = 0;
  uint16_t searchRange = 0;
  uint16_t entrySelector = 0;
  uint16_t rangeShift = 0;

  TOTFCMAPTable* cmap = nullptr;
  TOTFFontHeaderTable* head = nullptr;
  TOTFHHeaderTable* hhea = nullptr;
  TOTFMaxProfileTable* maxp = nullptr;
  TOTFNameTable* name = nullptr;
  TOTFHMetricsTable* hmtx = nullptr;
  TOTFOS2Table* OS2 = nullptr;
  TOTFPostScriptTable* post = nullptr;
  TOTFLocaTable* loca = nullptr;
  TOTFGlyphTable* glyf = nullptr;
  TOTFUnknownTable* CFF = nullptr;

  std::vector<TOTFTableRec> Directory;
  String FontName;
  // One bit per glyph (glyph g: bit g mod 8 of byte g div 8); empty: every glyph is used.
  TBytes GlyphUsed;
  // The local time the head table's dates are written with.
  std::function<TDateTime()> Clock;

 private:
  // The table list in write order (shortcuts first, then the rest in list order).
  std::vector<TOTFTable*> WriteOrder() const;
  // Clears the shortcut that holds the table.
  void ForgetShortcut(const TOTFTable* ATable);
  // The conversion; with KeepFileTables only tables the font lacks are filled, with
  // OnlyUsed only the outlines of used glyphs (and their components) are converted.
  void ConvertCFFTables(TCFFFont& C, bool KeepFileTables, bool OnlyUsed = false);
  // ConvertOpenTypeCFF from the "CFF " bytes in Program, a window of the loaded bytes
  // (which outlive the font) that the table has not copied: it takes them only when
  // the conversion fails and the table stays.
  void ConvertOpenTypeCFF(const TOTFReader& Program);
  // Starts deflating the tables PackWhileLoading covers (otf_writer.cpp).
  void StartPacking();

  // A table's bytes as loaded and their deflated form, made on a thread of its own
  // (empty when deflating does not pay). Packed is declared last: it is destroyed
  // first, waiting for the thread, which reads Source.
  struct TPackedTable {
    const TOTFTable* Table = nullptr;
    TBytes Source;
    std::shared_future<TBytes> Packed;
  };

  std::vector<std::unique_ptr<TOTFTable>> FTables;
  std::vector<std::unique_ptr<TPackedTable>> FPacked;
};

// sfnt bytes to WOFF bytes, the family renamed when Name is given.
TBytes FontToWOFF(const TBytes& Bytes, const std::optional<String>& Name = std::nullopt);
// WOFF bytes to sfnt bytes, the family renamed when Name is given.
TBytes WOFFToFont(const TBytes& Bytes, const std::optional<String>& Name = std::nullopt);
// sfnt bytes subset for the description (and the character map its ToUnicode gives), as
// WOFF bytes (otf_subset.cpp): the glyphs the map names, .notdef and what the kept tables
// reach from them are kept, glyph ids unchanged; a description without a map keeps every
// glyph. Errors of loading propagate unchanged.
TBytes SubsetFontToWOFF(const TBytes& Bytes, THtBaseFont& Description);
// Cuts a loaded font to the characters of a text (glyph ids kept, .notdef kept): a
// description named Family with the font's own metrics, a character map of the text's
// code points the font maps, a glyph-used set of their glyphs, then Subset.
void SubsetFontToText(TOTFFont& Font, StringView Text, StringView Family);

}  // namespace ht
