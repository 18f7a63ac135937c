/*
 * Supplies the default table load and save, the table kept as raw bytes, and the font's table
 * list, glyph-used bits and sfnt header. AddTable takes ownership and points the table back at its
 * font. WriteHeader only writes stored fields, so SetTableCount has to run first.
 */
#include "fonts/otf_font.h"

namespace ht {

void TOTFTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  (void)S;
  (void)ALength;
  Tag = ATag;
  Loaded = true;
}

void TOTFTable::SaveToStream(TOTFWriter& S) {
  (void)S;
}

void TOTFUnknownTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  Data = S.ReadAvailable(ALength);
}

void TOTFUnknownTable::SaveToStream(TOTFWriter& S) {
  S.Write(Data);
}

// ---------------------------------------------------------------------------

TOTFFont::TOTFFont() = default;
TOTFFont::~TOTFFont() = default;

TOTFTable* TOTFFont::FindTable(uint32_t ATag) const {
  for (const auto& t : FTables)
    if (t->Tag == ATag) return t.get();
  return nullptr;
}

TOTFTable* TOTFFont::AddTable(std::unique_ptr<TOTFTable> ATable) {
  ATable->Font = this;
  FTables.push_back(std::move(ATable));
  return FTables.back().get();
}

void TOTFFont::SetGlyphUsed(int32_t Glyph) {
  // The set never grows here: glyphs beyond its size are ignored, and an empty set stays empty,
  // which means every glyph is used.
  if (Glyph < 0 || size_t(Glyph) / 8 >= GlyphUsed.size()) return;
  GlyphUsed[size_t(Glyph) / 8] |= uint8_t(1u << (Glyph % 8));
}

void TOTFFont::SetTableCount(int32_t N) {
  numTables = uint16_t(N);
  // sel becomes floor(log2(N)). For N = 10 it is 3, so searchRange is 128 and rangeShift 160 - 128
  // = 32.
  int32_t sel = 0;
  while (N >> (sel + 1)) ++sel;
  entrySelector = uint16_t(N > 0 ? sel : 0);
  searchRange = uint16_t(N > 0 ? 16 << sel : 0);
  rangeShift = uint16_t(16 * N - searchRange);
}

void TOTFFont::WriteHeader(TOTFWriter& S) const {
  S.WriteUInt32BE(sfntVersion);
  S.WriteUInt16BE(numTables);
  S.WriteUInt16BE(searchRange);
  S.WriteUInt16BE(entrySelector);
  S.WriteUInt16BE(rangeShift);
}

}  // namespace ht
