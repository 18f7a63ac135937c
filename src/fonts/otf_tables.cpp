/*
 * Reads, rewrites and queries the metric and naming tables of one sfnt font. Loading copies
 * big-endian fields into members in file order; saving first recomputes values that depend on
 * other tables, such as bounds, counts and string offsets, and stores them back in the members, so
 * a save changes the table object too. The tables reach each other through the shared Font: hmtx
 * sizes its arrays from hhea and maxp, which must be loaded before it, while head, hhea and maxp
 * look at the outlines when saved. A glyph selection never renumbers glyphs here; it only narrows
 * what is measured or blanks metrics. The font methods at the end turn the loaded values into line
 * and advance measures.
 */
#include "fonts/otf_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "core/base/math.h"
#include "fonts/otf_glyf.h"

namespace ht {

// ---------------------------------------------------------------------------
// head

void TOTFFontHeaderTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  // The reads follow the file layout with no seeking, so their order and widths are the format
  // itself. A table cut short gives zeros for the remaining fields, unitsPerEm included.
  majorVersion = S.ReadUInt16();
  minorVersion = S.ReadUInt16();
  fontRevision = S.ReadUInt32();
  checkSumAdjustment = S.ReadUInt32();
  magicNumber = S.ReadUInt32();
  flags = S.ReadUInt16();
  unitsPerEm = S.ReadUInt16();
  created = int64_t(S.ReadUInt64());
  modified = int64_t(S.ReadUInt64());
  xMin = S.ReadInt16();
  yMin = S.ReadInt16();
  xMax = S.ReadInt16();
  yMax = S.ReadInt16();
  macStyle = S.ReadUInt16();
  lowestRecPPEM = S.ReadUInt16();
  fontDirectionHint = S.ReadInt16();
  indexToLocFormat = S.ReadInt16();
  glyphDataFormat = S.ReadInt16();
}

void TOTFFontHeaderTable::SaveToStream(TOTFWriter& S) {
  // Without a glyf table the bounds and indexToLocFormat go out as they stand in the members.
  if (const TOTFGlyphTable* g = Font->glyf) {
    // The bounds of the glyphs written: a glyph selection leaves the others out.
    int32_t x0 = 0x7FFF, y0 = 0x7FFF, x1 = 0, y1 = 0;
    const size_t count = size_t(g->GlyphCount());
    for (size_t i = 0; i < count; ++i) {
      if (!Font->IsGlyphUsed(int32_t(i))) continue;
      const TOTFGlyphView gl = g->View(i);
      x0 = std::min<int32_t>(x0, gl.xMin);
      y0 = std::min<int32_t>(y0, gl.yMin);
      x1 = std::max<int32_t>(x1, gl.xMax);
      y1 = std::max<int32_t>(y1, gl.yMax);
    }
    xMin = int16_t(x0);
    yMin = int16_t(y0);
    xMax = int16_t(x1);
    yMax = int16_t(y1);
    // Format 0 stores each loca offset halved in 16 bits, format 1 stores it whole in 32 bits. The
    // value has to agree with the way loca itself is written, or glyphs are looked up at wrong
    // places.
    indexToLocFormat = g->FitsShortOffsets() ? 0 : 1;
  }
  const TDateTime now = Font->Clock ? Font->Clock() : Now();
  // sfnt dates count seconds from the start of 1904, while TDateTime counts days, hence the factor
  // 86400: a clock one and a half days after that start gives 129600. Both dates are replaced, so
  // the loaded creation date is not kept. Setting Font->Clock makes the output repeatable.
  created = modified = RoundHalfEven((now - EncodeDate(1904, 1, 1)) * 86400.0);
  S.WriteUInt16BE(majorVersion);
  S.WriteUInt16BE(minorVersion);
  S.WriteUInt32BE(fontRevision);
  S.WriteUInt32BE(checkSumAdjustment);
  S.WriteUInt32BE(magicNumber);
  S.WriteUInt16BE(flags);
  S.WriteUInt16BE(unitsPerEm);
  S.WriteUInt64BE(uint64_t(created));
  S.WriteUInt64BE(uint64_t(modified));
  S.WriteInt16BE(xMin);
  S.WriteInt16BE(yMin);
  S.WriteInt16BE(xMax);
  S.WriteInt16BE(yMax);
  S.WriteUInt16BE(macStyle);
  S.WriteUInt16BE(lowestRecPPEM);
  S.WriteInt16BE(fontDirectionHint);
  S.WriteInt16BE(indexToLocFormat);
  S.WriteInt16BE(glyphDataFormat);
}

// ---------------------------------------------------------------------------
// hhea

void TOTFHHeaderTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  majorVersion = S.ReadUInt16();
  minorVersion = S.ReadUInt16();
  ascender = S.ReadInt16();
  descender = S.ReadInt16();
  lineGap = S.ReadInt16();
  advanceWidthMax = S.ReadUInt16();
  minLeftSideBearing = S.ReadInt16();
  minRightSideBearing = S.ReadInt16();
  xMaxExtent = S.ReadInt16();
  caretSlopeRise = S.ReadInt16();
  caretSlopeRun = S.ReadInt16();
  caretOffset = S.ReadInt16();
  for (int16_t& r : reserved) r = S.ReadInt16();
  metricDataFormat = S.ReadInt16();
  // hmtx needs this count to know where its four-byte records end, so hhea has to be loaded first.
  numberOfHMetrics = S.ReadUInt16();
}

// Derives the summary fields from hmtx and the outlines before writing, overwriting the loaded
// ones. Ascender, descender, line gap and caret fields are written as they stand.
void TOTFHHeaderTable::SaveToStream(TOTFWriter& S) {
  int32_t widthMax = 0, minLsb = 0x7FFF, minRsb = 0x7FFF, maxExtent = 0;
  if (const TOTFHMetricsTable* m = Font->hmtx) {
    // Taken from the array and not from the loaded field, because a truncated hmtx may hold fewer
    // records than hhea announced. The count must match what hmtx writes, or readers would split
    // that table at the wrong byte.
    numberOfHMetrics = uint16_t(m->hMetrics.size());
    const int32_t glyphs = Font->glyf ? Font->glyf->GlyphCount() : 0;
    // Bounded by both tables, so that neither hMetrics nor the glyph views are indexed past their
    // end. With no glyf table n is 0 and the loop does not run.
    const int32_t n = std::min<int32_t>(numberOfHMetrics, glyphs);
    for (int32_t g = 0; g < n; ++g) {
      const TOTFHMetricsRec& r = m->hMetrics[size_t(g)];
      widthMax = std::max<int32_t>(widthMax, r.advanceWidth);
      minLsb = std::min<int32_t>(minLsb, r.lsb);
      // Extents are those of the outlines written (a glyph selection leaves the rest out).
      if (!Font->IsGlyphUsed(g)) continue;
      const TOTFGlyphView gl = Font->glyf->View(size_t(g));
      const int32_t extent = gl.xMax - gl.xMin;
      // The right bearing is what the advance leaves after the left bearing and the outline. With
      // advance 600, lsb 50, xMin 50 and xMax 550 the extent is 500, the right bearing 50, and the
      // value for xMaxExtent 550.
      minRsb = std::min<int32_t>(minRsb, r.advanceWidth - r.lsb - extent);
      maxExtent = std::max<int32_t>(maxExtent, r.lsb + extent);
    }
  } else {
    numberOfHMetrics = 0;
  }
  advanceWidthMax = uint16_t(widthMax);
  minLeftSideBearing = int16_t(minLsb);
  minRightSideBearing = int16_t(minRsb);
  xMaxExtent = int16_t(maxExtent);
  S.WriteUInt16BE(majorVersion);
  S.WriteUInt16BE(minorVersion);
  S.WriteInt16BE(ascender);
  S.WriteInt16BE(descender);
  S.WriteInt16BE(lineGap);
  S.WriteUInt16BE(advanceWidthMax);
  S.WriteInt16BE(minLeftSideBearing);
  S.WriteInt16BE(minRightSideBearing);
  S.WriteInt16BE(xMaxExtent);
  S.WriteInt16BE(caretSlopeRise);
  S.WriteInt16BE(caretSlopeRun);
  S.WriteInt16BE(caretOffset);
  for (int16_t r : reserved) S.WriteInt16BE(r);
  S.WriteInt16BE(metricDataFormat);
  S.WriteUInt16BE(numberOfHMetrics);
}

// ---------------------------------------------------------------------------
// hmtx

void TOTFHMetricsTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  // A missing hhea or maxp counts as zero, which leaves the matching array empty instead of
  // failing.
  const int32_t longCount = Font->hhea ? Font->hhea->numberOfHMetrics : 0;
  const int32_t glyphs = Font->maxp ? Font->maxp->numGlyphs : 0;
  // Fit limits the allocation to records the data really holds, so a large count in a short table
  // costs no memory.
  hMetrics.resize(S.Fit(size_t(longCount), 4));
  for (TOTFHMetricsRec& r : hMetrics) {
    r.advanceWidth = S.ReadUInt16();
    r.lsb = S.ReadInt16();
  }
  // Glyphs after the long records store a bearing only. With 10 glyphs and 3 long records, 7
  // bearings follow. The max keeps a long count above the glyph count from becoming a huge size_t.
  leftSideBearing.resize(S.Fit(size_t(std::max(0, glyphs - longCount)), 2));
  for (int16_t& v : leftSideBearing) v = S.ReadInt16();
}

// A cut font writes the metrics of the glyphs it left out as zeros (their ids stay,
// so their records do), all but the advance of the last long record, which every glyph
// after it shares.
void TOTFHMetricsTable::SaveToStream(TOTFWriter& S) {
  const size_t longs = hMetrics.size();
  // The room is claimed once and filled through p, two bytes per put: 4 for each long record and 2
  // for each bearing, exactly the size appended. Nothing else may write to S until the loops are
  // done, since growing the buffer could move it.
  uint8_t* p = S.Append(4 * longs + 2 * leftSideBearing.size());
  auto put = [&p](uint16_t V) {
    *p++ = uint8_t(V >> 8);
    *p++ = uint8_t(V);
  };
  for (size_t g = 0; g < longs; ++g) {
    const TOTFHMetricsRec& r = hMetrics[g];
    const bool kept = Font->IsGlyphUsed(int32_t(g));
    // With 3 long records, record 2 keeps its advance even when glyph 2 is dropped, because glyphs
    // 3 and up take theirs from it. Its bearing belongs to glyph 2 alone and is blanked.
    put(kept || g + 1 == longs ? r.advanceWidth : 0);
    put(kept ? uint16_t(r.lsb) : 0);
  }
  for (size_t i = 0; i < leftSideBearing.size(); ++i)
    put(Font->IsGlyphUsed(int32_t(longs + i)) ? uint16_t(leftSideBearing[i]) : 0);
}

// ---------------------------------------------------------------------------
// vmtx

void TOTFVMetricsTable::SaveToStream(TOTFWriter& S) {
  // vmtx is held as raw bytes, so the number of long records has to come from the raw vhea, where
  // it is the last 16-bit field, at bytes 34 and 35.
  const auto* vhea = dynamic_cast<const TOTFUnknownTable*>(Font->FindTable(OTFTag("vhea")));
  // With no selection, or without a complete 36-byte vhea, the record boundaries are not needed or
  // not known, and the bytes are written unchanged.
  if (Font->GlyphUsed.empty() || !vhea || vhea->Data.size() < 36) {
    TOTFUnknownTable::SaveToStream(S);
    return;
  }
  const size_t longs = size_t(vhea->Data[34]) << 8 | vhea->Data[35];
  const size_t size = Data.size();
  uint8_t* out = S.Append(size);
  // The whole table is copied first and then blanked in place, so its length and any trailing
  // bytes stay the same.
  if (size) std::memcpy(out, Data.data(), size);
  // A range that would run past the table is left alone, which covers a vhea count larger than the
  // table can hold.
  auto clear = [&](size_t At, size_t Bytes) {
    if (At + Bytes <= size) std::fill_n(out + At, Bytes, 0);
  };
  // Glyph g has its advance at byte 4 * g and its bearing two bytes later. With 3 long records,
  // dropping glyph 1 clears bytes 4 to 7, dropping glyph 2 clears only bytes 10 and 11.
  for (size_t g = 0; g < longs; ++g) {
    if (Font->IsGlyphUsed(int32_t(g))) continue;
    if (g + 1 == longs)
      clear(4 * g + 2, 2);  // the shared advance stays
    else
      clear(4 * g, 4);
  }
  // After the long records each glyph has two bytes, so at and g advance together: with 3 long
  // records glyph 3 is at byte 12 and glyph 4 at byte 14.
  for (size_t at = 4 * longs, g = longs; at + 2 <= size; at += 2, ++g)
    if (!Font->IsGlyphUsed(int32_t(g))) clear(at, 2);
}

// ---------------------------------------------------------------------------
// maxp

void TOTFMaxProfileTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  version = S.ReadUInt32();
  numGlyphs = S.ReadUInt16();
  // The thirteen fields that only version 1.0 has, in file order. For other versions they are set
  // to zero and nothing is read, so values from an earlier load cannot linger.
  uint16_t* extra[] = {&maxPoints,
                       &maxContours,
                       &maxCompositePoints,
                       &maxCompositeContours,
                       &maxZones,
                       &maxTwilightPoints,
                       &maxStorage,
                       &maxFunctionDefs,
                       &maxInstructionDefs,
                       &maxStackElements,
                       &maxSizeOfInstructions,
                       &maxComponentElements,
                       &maxComponentDepth};
  for (uint16_t* f : extra) *f = version == 0x00010000 ? S.ReadUInt16() : 0;
}

void TOTFMaxProfileTable::SaveToStream(TOTFWriter& S) {
  if (const TOTFGlyphTable* g = Font->glyf) {
    // The full count, dropped glyphs included, since glyph ids stay as they were.
    numGlyphs = uint16_t(g->GlyphCount());
    int32_t contours = 0;
    // Unpacked outlines know their points (a lazily loaded table is never unpacked).
    const size_t count = size_t(g->GlyphCount());
    for (size_t i = 0; i < count; ++i) {
      if (!Font->IsGlyphUsed(int32_t(i))) continue;
      // Composite glyphs have a negative contour count in the glyf format, so starting from 0
      // keeps them out of the maximum.
      contours = std::max<int32_t>(contours, g->View(i).numberOfContours);
      if (g->IsLazy()) continue;
      // endPtsOfContours holds the index of each contour's last point, so a final entry of 11
      // means 12 points. maxPoints starts from its present value and only grows; a lazy table
      // therefore keeps the one it had.
      const TOTFGlyph& gl = g->Glyphs[i];
      if (!gl.endPtsOfContours.empty())
        maxPoints = uint16_t(std::max<int32_t>(maxPoints, gl.endPtsOfContours.back() + 1));
    }
    maxContours = uint16_t(contours);
  }
  S.WriteUInt32BE(version);
  S.WriteUInt16BE(numGlyphs);
  // Version 0.5, used with CFF outlines, ends after the glyph count: 6 bytes in all.
  if (version == 0x00005000) return;
  for (uint16_t v :
       {maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones,
        maxTwilightPoints, maxStorage, maxFunctionDefs, maxInstructionDefs, maxStackElements,
        maxSizeOfInstructions, maxComponentElements, maxComponentDepth})
    S.WriteUInt16BE(v);
}

// ---------------------------------------------------------------------------
// name

void TOTFNameTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  format = S.ReadUInt16();
  count = S.ReadUInt16();
  stringOffset = S.ReadUInt16();
  // Each record takes 12 bytes. Records beyond the data are dropped, and count is corrected below
  // to match.
  Records.resize(S.Fit(count, 12));
  for (TOTFNameRec& r : Records) {
    r.platformID = S.ReadUInt16();
    r.encodingID = S.ReadUInt16();
    r.languageID = S.ReadUInt16();
    r.nameID = S.ReadUInt16();
    r.length = S.ReadUInt16();
    r.offset = S.ReadUInt16();
  }
  count = uint16_t(Records.size());
  LangTags.clear();
  Strings.clear();
  Strings.reserve(Records.size());
  // The strings are read after all the records because the seeks leave the record array.
  // Strings[i] belongs to Records[i] from here on, and the other methods rely on the two staying
  // parallel.
  for (const TOTFNameRec& r : Records) {
    // A string is cut to what the table holds.
    S.Seek(size_t(stringOffset) + r.offset);
    // Seek is absolute, so the reader must have its position 0 at the start of the table. With
    // stringOffset 30 and a record offset of 8 the string starts at byte 38.
    Strings.push_back(S.ReadAvailable(r.length));
  }
}

void TOTFNameTable::SaveToStream(TOTFWriter& S) {
  count = uint16_t(Records.size());
  // The strings start right behind the header and records: 14 records in format 0 give 12 * 14 + 6
  // = 174. Format 1 adds a two-byte tag count and 4 bytes per language tag.
  stringOffset =
      format == 1 ? uint16_t(12 * count + 4 * LangTags.size() + 8) : uint16_t(12 * count + 6);
  // Sorting an index list lets records and strings be rearranged by the same order, which keeps
  // the pairs together.
  std::vector<size_t> order(Records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [this](size_t i) {
    const TOTFNameRec& r = Records[i];
    return std::make_tuple(r.platformID, r.encodingID, r.languageID, r.nameID);
  };
  // The format wants records ordered by platform, encoding, language and name id. AddRecord
  // appends and SetFamilyName can change an encoding, so the order is restored here. The stable
  // sort leaves records with equal keys in their earlier order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  std::vector<TOTFNameRec> recs;
  std::vector<TBytes> strs;
  for (size_t i : order) {
    recs.push_back(Records[i]);
    strs.push_back(std::move(Strings[i]));
  }
  Records = std::move(recs);
  Strings = std::move(strs);
  // Strings are laid end to end in record order, and offsets count from stringOffset: lengths 3,
  // 10 and 7 give offsets 0, 3 and 13. Loaded offsets are discarded, as string lengths may have
  // changed.
  uint32_t offset = 0;
  for (size_t i = 0; i < Records.size(); ++i) {
    Records[i].offset = uint16_t(offset);
    Records[i].length = uint16_t(Strings[i].size());
    offset += uint32_t(Strings[i].size());
  }
  S.WriteUInt16BE(format);
  S.WriteUInt16BE(count);
  S.WriteUInt16BE(stringOffset);
  for (const TOTFNameRec& r : Records)
    for (uint16_t v : {r.platformID, r.encodingID, r.languageID, r.nameID, r.length, r.offset})
      S.WriteUInt16BE(v);
  if (format == 1) {
    S.WriteUInt16BE(uint16_t(LangTags.size()));
    for (const TOTFLangTagRec& t : LangTags) {
      S.WriteUInt16BE(t.length);
      S.WriteUInt16BE(t.offset);
    }
  }
  for (const TBytes& s : Strings) S.Write(s);
}

// Appends without looking for an existing record of the same key. Bytes must already be in the
// encoding of the platform; offset and sort position are settled by SaveToStream.
void TOTFNameTable::AddRecord(uint16_t platformID, uint16_t encodingID, uint16_t languageID,
                              uint16_t nameID, const TBytes& Bytes) {
  TOTFNameRec r;
  r.platformID = platformID;
  r.encodingID = encodingID;
  r.languageID = languageID;
  r.nameID = nameID;
  r.length = uint16_t(Bytes.size());
  Records.push_back(r);
  Strings.push_back(Bytes);
  count = uint16_t(Records.size());
}

void TOTFNameTable::Clear() {
  Records.clear();
  Strings.clear();
  count = 0;
}

// Encoding and language are ignored: a Windows family name in any language counts as present, and
// SetFamilyName then adds no other.
bool TOTFNameTable::HasRecord(uint16_t platformID, uint16_t nameID) const {
  return std::any_of(Records.begin(), Records.end(), [&](const TOTFNameRec& r) {
    return r.platformID == platformID && r.nameID == nameID;
  });
}

namespace {

// Writes each UTF-16 unit high byte first, so "A" becomes 00 41. Surrogate pairs pass through as
// their two units.
TBytes UTF16BE(StringView Text) {
  TBytes b;
  b.reserve(Text.size() * 2);
  for (char16_t c : Text) {
    b.push_back(uint8_t(c >> 8));
    b.push_back(uint8_t(c));
  }
  return b;
}

// One byte per UTF-16 unit, its low eight bits, which leaves ASCII text unchanged.
TBytes LowBytes(StringView Text) {
  TBytes b;
  b.reserve(Text.size());
  for (char16_t c : Text) b.push_back(uint8_t(c));
  return b;
}

}  // namespace

// The record's platform and encoding choose the byte form, so callers pass plain text. An index
// out of range or a platform above 3 leaves the record untouched. The stored offset is stale
// afterwards, until SaveToStream recomputes it.
void TOTFNameTable::SetRecordString(int32_t Index, StringView Text) {
  if (Index < 0 || size_t(Index) >= Records.size()) return;
  TOTFNameRec& r = Records[size_t(Index)];
  TBytes b;
  switch (r.platformID) {
    case 0:
    case 2:
    case 3:
      b = UTF16BE(Text);
      break;
    case 1:
      b = r.encodingID != 0 ? UTF16BE(Text) : LowBytes(Text);
      break;
    default:
      return;
  }
  r.length = uint16_t(b.size());
  Strings[size_t(Index)] = std::move(b);
}

// Works in two passes: existing records are rewritten in their own encodings and languages, then
// ids 0 to 6 are added for the Macintosh and Windows platforms where absent. Ids outside the
// switch, such as the version string 5, keep their text.
void TOTFNameTable::SetFamilyName(StringView AName) {
  for (size_t i = 0; i < Records.size(); ++i) {
    TOTFNameRec& r = Records[i];
    switch (r.nameID) {
      case 1:
      case 3:
      case 4:
      case 6:
      // Ids 16 and 21 are further family names that applications may prefer over id 1, so the old
      // name would still show if they were left alone. Ids 17 and 22 are their style counterparts.
      case 16:
      case 21:
        SetRecordString(int32_t(i), AName);
        break;
      case 2:
      case 17:
      case 22:
        SetRecordString(int32_t(i), u"Regular");
        break;
      case 0:
        SetRecordString(int32_t(i), u"(c)");
        break;
      default:
        break;
    }
    // On the Windows platform encoding 0 means a symbol font and 1 Unicode. Both store UTF-16BE,
    // so the string needs no conversion.
    if (r.platformID == 3 && r.encodingID == 0) r.encodingID = 1;
  }
  const String name(AName);
  const String texts[7] = {u"(c)", name, u"Regular", u"Velmaris", name, u"1.0", name};
  // The name id is the index into texts, so the order of that array matters.
  for (uint16_t id = 0; id <= 6; ++id)
    if (!HasRecord(1, id)) AddRecord(1, 0, 0, id, LowBytes(texts[id]));
  for (uint16_t id = 0; id <= 6; ++id)
    if (!HasRecord(3, id)) AddRecord(3, 1, 0x409, id, UTF16BE(texts[id]));
}

// ---------------------------------------------------------------------------
// OS/2

void TOTFOS2Table::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  // The fields a version does not have read as zero.
  uint8_t buf[100] = {};
  // The table grew by version: 78 bytes for version 0, 86 for 1, 96 for 2 to 4 and 100 from 5 on.
  // Gathering the present part in a zeroed buffer lets one sequence of reads below serve all of
  // them.
  S.Read(buf, 78);
  const uint16_t v = uint16_t(buf[0] << 8 | buf[1]);
  if (v != 0) S.Read(buf + 78, 8);
  if (v != 0 && v != 1) S.Read(buf + 86, 10);
  if (v > 4) S.Read(buf + 96, 4);
  TOTFReader r(buf, sizeof buf);
  version = r.ReadUInt16();
  xAvgCharWidth = r.ReadInt16();
  usWeightClass = r.ReadUInt16();
  usWidthClass = r.ReadUInt16();
  fsType = r.ReadUInt16();
  // The pointers stand in file order; moving one would shift values between fields without any
  // error.
  for (int16_t* f : {&ySubscriptXSize, &ySubscriptYSize, &ySubscriptXOffset, &ySubscriptYOffset,
                     &ySuperscriptXSize, &ySuperscriptYSize, &ySuperscriptXOffset,
                     &ySuperscriptYOffset, &yStrikeoutSize, &yStrikeoutPosition, &sFamilyClass})
    *f = r.ReadInt16();
  r.Read(panose.data(), panose.size());
  for (uint32_t* f :
       {&ulUnicodeRange1, &ulUnicodeRange2, &ulUnicodeRange3, &ulUnicodeRange4, &achVendID})
    *f = r.ReadUInt32();
  fsSelection = r.ReadUInt16();
  usFirstCharIndex = r.ReadUInt16();
  usLastCharIndex = r.ReadUInt16();
  sTypoAscender = r.ReadInt16();
  sTypoDescender = r.ReadInt16();
  sTypoLineGap = r.ReadInt16();
  usWinAscent = r.ReadUInt16();
  usWinDescent = r.ReadUInt16();
  ulCodePageRange1 = r.ReadUInt32();
  ulCodePageRange2 = r.ReadUInt32();
  sxHeight = r.ReadInt16();
  sCapHeight = r.ReadInt16();
  for (uint16_t* f : {&usDefaultChar, &usBreakChar, &usMaxContext, &usLowerOpticalPointSize,
                      &usUpperOpticalPointSize})
    *f = r.ReadUInt16();
}

void TOTFOS2Table::SaveToStream(TOTFWriter& S) {
  // An average that is already set is kept. Zero is taken as unknown and replaced by the mean
  // advance of the glyphs that have an outline: advances 500 and 600 plus an empty glyph of 250
  // give 550. If none has an outline it stays zero.
  if (Font->hmtx && xAvgCharWidth == 0) {
    const int32_t glyphs = Font->glyf ? Font->glyf->GlyphCount() : 0;
    const int32_t n = std::min<int32_t>(int32_t(Font->hmtx->hMetrics.size()), glyphs);
    int64_t sum = 0, count = 0;
    for (int32_t g = 0; g < n; ++g)
      if (!Font->glyf->View(size_t(g)).Empty) {
        sum += Font->hmtx->hMetrics[size_t(g)].advanceWidth;
        ++count;
      }
    if (count) xAvgCharWidth = int16_t(sum / count);
  }
  const size_t size = version == 1 ? 86 : version >= 5 ? 100 : 96;
  // The fields are written in full, 100 bytes, to a scratch writer, and only the first size bytes
  // are copied out. Version 4 thus loses the two optical size fields at the end.
  TOTFWriter w;
  w.WriteUInt16BE(version);
  w.WriteInt16BE(xAvgCharWidth);
  w.WriteUInt16BE(usWeightClass);
  w.WriteUInt16BE(usWidthClass);
  w.WriteUInt16BE(fsType);
  for (int16_t f : {ySubscriptXSize, ySubscriptYSize, ySubscriptXOffset, ySubscriptYOffset,
                    ySuperscriptXSize, ySuperscriptYSize, ySuperscriptXOffset, ySuperscriptYOffset,
                    yStrikeoutSize, yStrikeoutPosition, sFamilyClass})
    w.WriteInt16BE(f);
  w.Write(panose.data(), panose.size());
  for (uint32_t f : {ulUnicodeRange1, ulUnicodeRange2, ulUnicodeRange3, ulUnicodeRange4, achVendID})
    w.WriteUInt32BE(f);
  w.WriteUInt16BE(fsSelection);
  w.WriteUInt16BE(usFirstCharIndex);
  w.WriteUInt16BE(usLastCharIndex);
  w.WriteInt16BE(sTypoAscender);
  w.WriteInt16BE(sTypoDescender);
  w.WriteInt16BE(sTypoLineGap);
  w.WriteUInt16BE(usWinAscent);
  w.WriteUInt16BE(usWinDescent);
  w.WriteUInt32BE(ulCodePageRange1);
  w.WriteUInt32BE(ulCodePageRange2);
  w.WriteInt16BE(sxHeight);
  w.WriteInt16BE(sCapHeight);
  for (uint16_t f :
       {usDefaultChar, usBreakChar, usMaxContext, usLowerOpticalPointSize, usUpperOpticalPointSize})
    w.WriteUInt16BE(f);
  S.Write(w.Bytes().data(), size);
}

// ---------------------------------------------------------------------------
// post

void TOTFPostScriptTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  version = S.ReadUInt32();
  italicAngle = S.ReadInt32();
  underlinePosition = S.ReadInt16();
  underlineThickness = S.ReadInt16();
  isFixedPitch = S.ReadUInt32();
  minMemType42 = S.ReadUInt32();
  maxMemType42 = S.ReadUInt32();
  minMemType1 = S.ReadUInt32();
  maxMemType1 = S.ReadUInt32();
  glyphNameIndex.clear();
  NameData.clear();
  NameOffsets.clear();
  // Only version 2.0 carries glyph names. The lists were cleared above, so for other versions they
  // end up empty.
  if (version != 0x00020000) return;
  numGlyphs = S.ReadUInt16();
  glyphNameIndex.resize(S.Fit(numGlyphs, 2));
  size_t custom = 0;
  for (uint16_t& i : glyphNameIndex) {
    i = S.ReadUInt16();
    // Indices 0 to 257 name the standard Macintosh glyphs; higher ones refer to the strings stored
    // after the index array.
    if (i > 257) ++custom;
  }
  NameData = S.ReadAvailable(S.Remaining());
  // A string takes at least its length byte, so there can be no more strings than bytes, which
  // bounds the reservation for short data.
  NameOffsets.reserve(std::min(custom, NameData.size()));
  // The strings have a length byte in front and no index of their own, so their starts are found
  // by walking. The bytes 3 f _ i 1 x give offsets 0 and 4. The walk ends at the data's end even
  // if more names were expected.
  for (size_t at = 0, k = 0; k < custom && at < NameData.size(); ++k) {
    NameOffsets.push_back(uint32_t(at));
    at += 1 + size_t(NameData[at]);
  }
}

// K counts the stored strings from zero, not glyphs, and must be below NameOffsets.size(), as it
// is not checked here.
TBytes TOTFPostScriptTable::Name(size_t K) const {
  const size_t at = NameOffsets[K] + 1;
  // The length byte sits at at - 1 and the text starts at at. A last string that claims more bytes
  // than are left is cut to the data.
  const size_t end = std::min(NameData.size(), at - 1 + 1 + size_t(NameData[at - 1]));
  return TBytes(NameData.begin() + ptrdiff_t(std::min(at, end)), NameData.begin() + ptrdiff_t(end));
}

void TOTFPostScriptTable::SaveToStream(TOTFWriter& S) {
  // Version 3.0 is the form without glyph names, so the table is just its 32-byte header. The
  // names stay in memory, but the version member changes with the save.
  version = 0x00030000;
  numGlyphs = uint16_t(glyphNameIndex.size());
  S.WriteUInt32BE(version);
  S.WriteInt32BE(italicAngle);
  S.WriteInt16BE(underlinePosition);
  S.WriteInt16BE(underlineThickness);
  for (uint32_t v : {isFixedPitch, minMemType42, maxMemType42, minMemType1, maxMemType1})
    S.WriteUInt32BE(v);
}

// ---------------------------------------------------------------------------
// Font metrics

int32_t TOTFFont::UnitsPerEm() const {
  return head ? head->unitsPerEm : 2048;
}

double TOTFFont::ScaledAscent(double Size) const {
  const double em = UnitsPerEm();
  // The OS/2 value wins over hhea when both exist. With 2048 units per em, an ascender of 1536 at
  // size 12 gives 9.
  if (OS2) return OS2->sTypoAscender * Size / em;
  if (hhea) return hhea->ascender * Size / em;
  return 0;
}

double TOTFFont::ScaledDescent(double Size) const {
  const double em = UnitsPerEm();
  // Fonts store the descender as a negative number below the baseline; the sign is turned so that
  // the result is normally positive. A value of -512 in 2048 units at size 12 gives 3.
  if (OS2) return -OS2->sTypoDescender * Size / em;
  if (hhea) return -hhea->descender * Size / em;
  return 0;
}

int32_t TOTFFont::GetAdvanceWidth(int32_t Glyph) const {
  if (!hmtx || !hhea) return 0;
  // The long metrics the table holds, at most numberOfHMetrics.
  const int32_t n = std::min<int32_t>(hhea->numberOfHMetrics, int32_t(hmtx->hMetrics.size()));
  // Glyphs after the long records share the last advance: with 3 records, glyph 7 gets that of
  // record 2. A negative glyph falls through to the same record.
  if (Glyph >= 0 && Glyph < n) return hmtx->hMetrics[size_t(Glyph)].advanceWidth;
  // Without this test an empty array would be indexed at -1 below.
  if (n == 0) return 0;
  return hmtx->hMetrics[size_t(n - 1)].advanceWidth;
}

}  // namespace ht
