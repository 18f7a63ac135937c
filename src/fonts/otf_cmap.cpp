/*
 * Reads, queries, edits and writes the subtables of a font's cmap, which turn character codes into
 * glyph numbers. TOTFCMAPTable picks a subtable class by the format word, owns the objects and
 * refreshes its Format shortcuts after each change to the list. A new subtable is filled by
 * AddRange calls and then sorted by Finish, because the lookups of formats 4 and 12 are binary
 * searches over end codes. BuildCMap follows that path for a whole font. In lookups 0 stands for
 * "no glyph" or "no code", so a caller cannot tell it from a real 0.
 */
#include "fonts/otf_cmap.h"

#include <algorithm>
#include <tuple>

#include "canvas/cmap.h"

namespace ht {

// ---------------------------------------------------------------------------
// Format 0

void TCMAPFormat0Table::LoadFromStream(TOTFReader& S) {
  format = S.ReadUInt16();
  length = S.ReadUInt16();
  language = S.ReadUInt16();
  glyphIdArray.assign(256, 0);
  // The length field includes the 6 header bytes: the usual 262 gives 256 entries. A shorter table
  // leaves the remaining codes at glyph 0, and a length of 6 or less reads nothing.
  const size_t n = std::min<size_t>(length > 6 ? length - 6 : 0, 256);
  S.Read(glyphIdArray.data(), n);
}

void TCMAPFormat0Table::SaveToStream(TOTFWriter& S) {
  S.WriteUInt16BE(0);
  // The size is fixed, 6 header bytes and 256 entries, whatever length was loaded; the resize
  // below makes the array agree with it.
  S.WriteUInt16BE(262);
  S.WriteUInt16BE(language);
  glyphIdArray.resize(256);
  S.Write(glyphIdArray);
}

uint32_t TCMAPFormat0Table::LastCharCode() const {
  // The test comes before the decrement, so the unsigned index runs from 255 down to 0 and stops
  // without wrapping.
  for (size_t c = glyphIdArray.size(); c-- > 0;)
    if (glyphIdArray[c]) return uint32_t(c);
  return 0;
}

uint32_t TCMAPFormat0Table::GlyphIndex(uint32_t Code) const {
  return Code < glyphIdArray.size() ? glyphIdArray[Code] : 0;
}

uint32_t TCMAPFormat0Table::CharCode(uint32_t Glyph) const {
  // The lowest code wins when several share a glyph. Asking for glyph 0 gives the first unmapped
  // code.
  for (size_t c = 0; c < glyphIdArray.size(); ++c)
    if (glyphIdArray[c] == Glyph) return uint32_t(c);
  return 0;
}

void TCMAPFormat0Table::AddRange(uint32_t FirstCode, uint32_t LastCode, uint32_t FirstGlyph) {
  // This format has codes 0 to 255 only: a range that starts above 255 adds nothing, and one that
  // crosses the limit is cut. Glyph numbers keep just their low 8 bits.
  LastCode = std::min<uint32_t>(LastCode, 255);
  for (uint32_t c = FirstCode; c <= LastCode; ++c)
    glyphIdArray[c] = uint8_t(FirstGlyph + (c - FirstCode));
}

// ---------------------------------------------------------------------------
// Format 4

namespace {

// A format-4 segment with the glyphIdArray index of its start code (-1: mapped by
// idDelta), so that segments can be sorted and deleted without changing what the
// others map to (idRangeOffset is relative to the segment's own array slot).
struct TSegment {
  uint16_t end, start, delta;
  int32_t base;
};

std::vector<TSegment> Segments(const TCMAPFormat4Table& T) {
  const int32_t n = T.SegCount();
  std::vector<TSegment> s(static_cast<size_t>(n), TSegment{});
  for (int32_t i = 0; i < n; ++i) {
    // The offset counts bytes from the segment's own slot in idRangeOffset, and glyphIdArray
    // follows that array directly. With 3 segments, slot 1 and offset 4, the index is 4 / 2 + 1 -
    // 3 = 0, the first glyph entry.
    const uint16_t ro = T.idRangeOffset[size_t(i)];
    s[size_t(i)] = {T.endCode[size_t(i)], T.startCode[size_t(i)], T.idDelta[size_t(i)],
                    ro ? int32_t(ro / 2) + i - n : -1};
  }
  return s;
}

void SetSegments(TCMAPFormat4Table& T, const std::vector<TSegment>& s) {
  const int32_t n = int32_t(s.size());
  // The four arrays are parallel and must change size together, as every lookup reads them with
  // the same index.
  T.endCode.resize(size_t(n));
  T.startCode.resize(size_t(n));
  T.idDelta.resize(size_t(n));
  T.idRangeOffset.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const TSegment& g = s[size_t(i)];
    T.endCode[size_t(i)] = g.end;
    T.startCode[size_t(i)] = g.start;
    T.idDelta[size_t(i)] = g.delta;
    // The reverse of the sum in Segments, with the new position and count. Index 0 in slot 1 of 3
    // gives 2 * (0 + 3 - 1) = 4; moved to slot 0 the same segment needs 6.
    T.idRangeOffset[size_t(i)] = g.base < 0 ? 0 : uint16_t(2 * (g.base + n - i));
  }
}

}  // namespace

void TCMAPFormat4Table::LoadFromStream(TOTFReader& S) {
  const size_t start = S.Position();
  Header.format = S.ReadUInt16();
  Header.length = S.ReadUInt16();
  Header.language = S.ReadUInt16();
  Header.segCountX2 = S.ReadUInt16();
  Header.searchRange = S.ReadUInt16();
  Header.entrySelector = S.ReadUInt16();
  Header.rangeShift = S.ReadUInt16();
  // The four arrays and the pad take 8 bytes per segment.
  const size_t segCount = S.Fit(Header.segCountX2 / 2, 8);
  auto read = [&](std::vector<uint16_t>& a) {
    a.resize(segCount);
    for (uint16_t& v : a) v = S.ReadUInt16();
  };
  read(endCode);
  reservedPad = S.ReadUInt16();
  read(startCode);
  read(idDelta);
  read(idRangeOffset);
  glyphIdArray.clear();
  // Whatever the declared length leaves after the four arrays is glyphIdArray. With 2 segments the
  // fixed part takes 16 + 8 * 2 = 32 bytes, so a length of 40 leaves 4 entries; a length that is
  // too short leaves the array empty.
  const size_t end = start + Header.length;
  if (end > S.Position() && (end - S.Position()) / 2 >= 1) {
    glyphIdArray.resize(S.Fit((end - S.Position()) / 2, 2));
    for (uint16_t& v : glyphIdArray) v = S.ReadUInt16();
  }
}

uint32_t TCMAPFormat4Table::RangeGlyph(int32_t Segment, uint32_t Code) const {
  // Computed in 64 bits so that an index before the array shows up as negative instead of
  // wrapping. With 3 segments, segment 1, offset 4, start 0x41 and code 0x43, the index is 2. The
  // entry comes back raw: the callers add idDelta.
  const int64_t i = int64_t(Code) + idRangeOffset[size_t(Segment)] / 2 + Segment -
                    startCode[size_t(Segment)] - SegCount();
  // Outside glyphIdArray the code maps to glyph 0.
  return i >= 0 && size_t(i) < glyphIdArray.size() ? glyphIdArray[size_t(i)] : 0;
}

uint32_t TCMAPFormat4Table::GlyphIndex(uint32_t Code) const {
  // Needs the segments in ascending order of end code, so after AddRange calls Finish must run
  // before a lookup can be relied on.
  int32_t lo = 0, hi = SegCount() - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    if (endCode[size_t(mid)] < Code) {
      lo = mid + 1;
    } else if (startCode[size_t(mid)] <= Code) {
      // The sum is taken modulo 65536, which lets idDelta act as a negative number: code 0x41 with
      // delta 0xFFC3 gives 0x10004, cut to glyph 4.
      if (idRangeOffset[size_t(mid)] == 0) return (Code + idDelta[size_t(mid)]) & 0xFFFF;
      const uint32_t g = RangeGlyph(mid, Code);
      // A raw 0 means that the code has no glyph; adding the delta to it would turn it into a real
      // glyph number.
      return g ? (g + idDelta[size_t(mid)]) & 0xFFFF : 0;
    } else {
      hi = mid - 1;
    }
  }
  return 0;
}

uint32_t TCMAPFormat4Table::CharCode(uint32_t Glyph) const {
  const int32_t n = SegCount();
  // Segments mapped by delta are solved first with one subtraction each; the array segments need a
  // scan and come second. A code in a delta segment therefore wins over a lower code in an array
  // segment.
  for (int32_t i = 0; i < n; ++i) {
    if (idRangeOffset[size_t(i)]) continue;
    // The subtraction wraps like the lookup's sum: glyph 4 with delta 0xFFC3 gives back code 0x41.
    const uint16_t c = uint16_t(Glyph - idDelta[size_t(i)]);
    if (startCode[size_t(i)] <= c && c <= endCode[size_t(i)]) return c;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (!idRangeOffset[size_t(i)]) continue;
    // Only the codes whose entry lies inside glyphIdArray can map to a glyph.
    const int64_t base = idRangeOffset[size_t(i)] / 2 + i - startCode[size_t(i)] - n;
    // Adding base to a code gives its array index, so -base is the code of entry 0. With start
    // 0x41, offset 4, slot 1 of 3 and two glyph entries, base is -65 and the scan covers codes 65
    // and 66.
    const int64_t first = std::max<int64_t>(startCode[size_t(i)], -base);
    const int64_t last =
        std::min<int64_t>(endCode[size_t(i)], int64_t(glyphIdArray.size()) - 1 - base);
    for (int64_t c = first; c <= last; ++c) {
      const uint32_t g = RangeGlyph(i, uint32_t(c));
      if (g && ((g + idDelta[size_t(i)]) & 0xFFFF) == Glyph) return uint32_t(c);
    }
  }
  return 0;
}

void TCMAPFormat4Table::AddRange(uint32_t FirstCode, uint32_t LastCode, uint32_t FirstGlyph) {
  // Wraps on purpose: the closing segment passes code 0xFFFF and glyph 0x10000, which gives delta
  // 1 and so maps 0xFFFF to glyph 0.
  const uint16_t delta = uint16_t(FirstGlyph - FirstCode);
  std::vector<TSegment> s = Segments(*this);
  // Ranges that arrive in ascending order skip this block and are simply appended.
  if (!s.empty() && s.back().end >= FirstCode) {
    for (TSegment& g : s)
      if (g.start <= FirstCode && g.end >= LastCode) {
        // With 0x41-0x5A present, adding exactly 0x41-0x5A replaces its delta, while adding 0x43
        // alone changes nothing: the wider segment keeps its mapping.
        if (g.start == FirstCode && g.end == LastCode) {
          g.delta = delta;
          SetSegments(*this, s);
        }
        return;
      }
    // Segments that lie wholly inside the new range give way to it. Those that overlap it only in
    // part stay.
    s.erase(std::remove_if(
                s.begin(), s.end(),
                [&](const TSegment& g) { return g.start >= FirstCode && g.end <= LastCode; }),
            s.end());
  }
  // Codes are held in 16 bits, so the caller must keep the range within 0xFFFF; BuildCMap sends
  // ranges beyond that to format 12 alone.
  s.push_back({uint16_t(LastCode), uint16_t(FirstCode), delta, -1});
  SetSegments(*this, s);
}

void TCMAPFormat4Table::SortSegments() {
  // The arrays cannot be sorted directly, because an idRangeOffset is valid only in its own slot.
  // Going through TSegment recomputes it for the new position.
  std::vector<TSegment> s = Segments(*this);
  std::stable_sort(s.begin(), s.end(),
                   [](const TSegment& a, const TSegment& b) { return a.end < b.end; });
  SetSegments(*this, s);
}

void TCMAPFormat4Table::Finish() {
  SortSegments();
}

uint32_t TCMAPFormat4Table::LastCharCode() const {
  // The last segment is taken to be the closing 0xFFFF one, so the answer is the end of the
  // segment before it. This holds once the segments are sorted.
  return SegCount() >= 2 ? endCode[size_t(SegCount() - 2)] : 0;
}

void TCMAPFormat4Table::IncrementGlyphs() {
  // Moves both kinds of segment by one glyph, since the delta is also added to nonzero
  // glyphIdArray entries. The array itself must not be raised as well.
  for (uint16_t& d : idDelta) d = uint16_t(d + 1);
}

// Adds the source's mappings as segments of one code each, with the codes translated through Map
// when one is given. Segments already here are kept, and a source that is neither format 6 nor
// format 0 contributes nothing but the closing segment. The segments come in translated order, so
// they need sorting before lookups.
void TCMAPFormat4Table::AssignFrom(const TCMAPFormatTable& Source, const THtCMap* Map) {
  auto code = [&](uint32_t c) { return Map ? Map->Decode(c) : c; };
  if (auto* f6 = dynamic_cast<const TCMAPFormat6Table*>(&Source)) {
    for (size_t i = 0; i < f6->glyphIdArray.size(); ++i) {
      const uint32_t c = code(uint32_t(f6->firstCode + i));
      AddRange(c, c, f6->glyphIdArray[i]);
    }
  } else if (auto* f0 = dynamic_cast<const TCMAPFormat0Table*>(&Source)) {
    for (uint32_t i = 0; i < 256; ++i)
      if (f0->glyphIdArray[i]) {
        const uint32_t c = code(i);
        AddRange(c, c, f0->glyphIdArray[i]);
      }
  }
  // Format 4 must end with a segment for 0xFFFF; this one maps it to glyph 0.
  AddRange(0xFFFF, 0xFFFF, 0x10000);
}

void TCMAPFormat4Table::SaveToStream(TOTFWriter& S) {
  std::vector<TSegment> s = Segments(*this);
  std::stable_sort(s.begin(), s.end(),
                   [](const TSegment& a, const TSegment& b) { return a.end < b.end; });
  // Drop repeated segments and fold runs of adjacent segments with equal deltas.
  size_t i = 0;
  // The index stays put after a merge, so the grown segment is compared with its next neighbour
  // too. Codes 0x41, 0x42 and 0x43 added singly with equal deltas end as one segment 0x41-0x43.
  // Array segments are not folded, as their glyphs come from separate entries.
  while (i + 1 < s.size()) {
    const TSegment& a = s[i];
    const TSegment& b = s[i + 1];
    if (a.start == b.start && a.end == b.end) {
      s.erase(s.begin() + ptrdiff_t(i + 1));
    } else if (a.base < 0 && b.base < 0 && b.start == uint32_t(a.end) + 1 && a.delta == b.delta) {
      // The end must be copied before the erase, because a and b refer to elements of s.
      s[i].end = b.end;
      s.erase(s.begin() + ptrdiff_t(i + 1));
    } else {
      ++i;
    }
  }
  SetSegments(*this, s);
  const uint16_t segCount = uint16_t(SegCount());
  // Becomes the base-2 logarithm of the segment count, rounded down. For 5 segments it is 2, which
  // gives searchRange 8 and rangeShift 10 - 8 = 2.
  uint16_t sel = 0;
  while (segCount >> (sel + 1)) ++sel;
  Header.format = format = 4;
  // The 16 covers the seven header words and the pad word between endCode and startCode.
  Header.length = uint16_t(8 * segCount + 2 * glyphIdArray.size() + 16);
  Header.segCountX2 = uint16_t(2 * segCount);
  Header.entrySelector = segCount ? sel : 0;
  Header.searchRange = uint16_t(2 * (1u << Header.entrySelector));
  Header.rangeShift = uint16_t(Header.segCountX2 - Header.searchRange);
  for (uint16_t v : {Header.format, Header.length, Header.language, Header.segCountX2,
                     Header.searchRange, Header.entrySelector, Header.rangeShift})
    S.WriteUInt16BE(v);
  S.WriteUInt16Array(endCode);
  S.WriteUInt16BE(0);
  S.WriteUInt16Array(startCode);
  S.WriteUInt16Array(idDelta);
  S.WriteUInt16Array(idRangeOffset);
  S.WriteUInt16Array(glyphIdArray);
}

// ---------------------------------------------------------------------------
// Format 6

void TCMAPFormat6Table::LoadFromStream(TOTFReader& S) {
  format = S.ReadUInt16();
  length = S.ReadUInt16();
  language = S.ReadUInt16();
  firstCode = S.ReadUInt16();
  entryCount = S.ReadUInt16();
  glyphIdArray.resize(S.Fit(entryCount, 2));
  for (uint16_t& v : glyphIdArray) v = S.ReadUInt16();
}

void TCMAPFormat6Table::SaveToStream(TOTFWriter& S) {
  // The array decides the count and the length; the loaded header values are replaced. Three
  // glyphs give 10 + 6 = 16 bytes.
  entryCount = uint16_t(glyphIdArray.size());
  length = uint16_t(10 + 2 * entryCount);
  for (uint16_t v : {uint16_t(6), length, language, firstCode, entryCount}) S.WriteUInt16BE(v);
  S.WriteUInt16Array(glyphIdArray);
}

uint32_t TCMAPFormat6Table::LastCharCode() const {
  // Signed 64-bit arithmetic lets an empty table that starts at code 0 give -1, which is then
  // returned as 0.
  const int64_t last = int64_t(firstCode) + int64_t(glyphIdArray.size()) - 1;
  return last < 0 ? 0 : uint32_t(last);
}

uint32_t TCMAPFormat6Table::GlyphIndex(uint32_t Code) const {
  // The first test must come before the subtraction, which is unsigned and would wrap for a code
  // below firstCode.
  if (Code < firstCode || Code - firstCode >= glyphIdArray.size()) return 0;
  return glyphIdArray[Code - firstCode];
}

uint32_t TCMAPFormat6Table::CharCode(uint32_t Glyph) const {
  for (size_t i = 0; i < glyphIdArray.size(); ++i)
    if (glyphIdArray[i] == Glyph) return uint32_t(firstCode + i);
  return 0;
}

// ---------------------------------------------------------------------------
// Formats 8, 10, 12, 13, 14 and others

namespace {

void ReadGroups(TOTFReader& S, uint32_t Count, std::vector<TCMAPSequentialMapGroup>& Groups) {
  // A group is three 32-bit fields, 12 bytes. Formats 8, 12 and 13 share this layout.
  Groups.resize(S.Fit(Count, 12));
  for (TCMAPSequentialMapGroup& g : Groups) {
    g.startCharCode = S.ReadUInt32();
    g.endCharCode = S.ReadUInt32();
    g.startGlyphID = S.ReadUInt32();
  }
}

void WriteGroups(TOTFWriter& S, const std::vector<TCMAPSequentialMapGroup>& Groups) {
  // The group count is not written here; the caller has to put it out just before.
  for (const TCMAPSequentialMapGroup& g : Groups) {
    S.WriteUInt32BE(g.startCharCode);
    S.WriteUInt32BE(g.endCharCode);
    S.WriteUInt32BE(g.startGlyphID);
  }
}

}  // namespace

void TCMAPFormat8Table::LoadFromStream(TOTFReader& S) {
  format = S.ReadUInt16();
  reserved = S.ReadUInt16();
  length = S.ReadUInt32();
  language = S.ReadUInt32();
  is32 = S.ReadBytes(8192);
  ReadGroups(S, S.ReadUInt32(), Groups);
}

void TCMAPFormat8Table::SaveToStream(TOTFWriter& S) {
  S.WriteUInt16BE(8);
  S.WriteUInt16BE(reserved);
  S.WriteUInt32BE(length);
  S.WriteUInt32BE(language);
  // The bit array has a fixed size of 8192 bytes, one bit for each of the 65536 16-bit values. The
  // resize keeps the group count at its place behind it, byte 8204 of the subtable.
  is32.resize(8192);
  S.Write(is32);
  S.WriteUInt32BE(uint32_t(Groups.size()));
  WriteGroups(S, Groups);
}

void TCMAPFormat10Table::LoadFromStream(TOTFReader& S) {
  format = S.ReadUInt16();
  reserved = S.ReadUInt16();
  length = S.ReadUInt32();
  language = S.ReadUInt32();
  startCharCode = S.ReadUInt32();
  numChars = S.ReadUInt32();
  glyphs.resize(S.Fit(numChars, 2));
  for (uint16_t& v : glyphs) v = S.ReadUInt16();
}

void TCMAPFormat10Table::SaveToStream(TOTFWriter& S) {
  numChars = uint32_t(glyphs.size());
  S.WriteUInt16BE(10);
  S.WriteUInt16BE(reserved);
  S.WriteUInt32BE(length);
  S.WriteUInt32BE(language);
  S.WriteUInt32BE(startCharCode);
  S.WriteUInt32BE(numChars);
  S.WriteUInt16Array(glyphs);
}

uint32_t TCMAPFormat10Table::LastCharCode() const {
  // Without the test, an empty table would give the code before startCharCode, or wrap when that
  // is 0.
  return glyphs.empty() ? 0 : startCharCode + uint32_t(glyphs.size()) - 1;
}

uint32_t TCMAPFormat10Table::GlyphIndex(uint32_t Code) const {
  if (Code < startCharCode || Code - startCharCode >= glyphs.size()) return 0;
  return glyphs[Code - startCharCode];
}

void TCMAPFormat12Table::LoadFromStream(TOTFReader& S) {
  Header.format = format = S.ReadUInt16();
  Header.reserved = S.ReadUInt16();
  Header.length = S.ReadUInt32();
  Header.language = S.ReadUInt32();
  Header.numGroups = S.ReadUInt32();
  ReadGroups(S, Header.numGroups, Groups);
  // Brought in line with the groups really read, which may be fewer than the header announced.
  Header.numGroups = uint32_t(Groups.size());
  // Relies on the groups being stored in ascending order, as the format requires.
  MaxCharCode = Groups.empty() ? 0 : Groups.back().endCharCode;
}

void TCMAPFormat12Table::SaveToStream(TOTFWriter& S) {
  // One class serves formats 12 and 13, so the number is taken from the object and not written as
  // a constant.
  Header.format = format;
  Header.numGroups = uint32_t(Groups.size());
  Header.length = 16 + 12 * Header.numGroups;
  S.WriteUInt16BE(Header.format);
  S.WriteUInt16BE(Header.reserved);
  S.WriteUInt32BE(Header.length);
  S.WriteUInt32BE(Header.language);
  S.WriteUInt32BE(Header.numGroups);
  WriteGroups(S, Groups);
}

uint32_t TCMAPFormat12Table::LastCharCode() const {
  return MaxCharCode;
}

void TCMAPFormat12Table::IncrementGlyphs() {
  for (TCMAPSequentialMapGroup& g : Groups) ++g.startGlyphID;
}

uint32_t TCMAPFormat12Table::GlyphIndex(uint32_t Code) const {
  int32_t lo = 0, hi = GroupCount() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const TCMAPSequentialMapGroup& g = Groups[size_t(mid)];
    if (g.endCharCode < Code) {
      lo = mid + 1;
    } else if (g.startCharCode <= Code) {
      // Format 13 maps the whole group to one glyph.
      if (format == 13) return g.startGlyphID & 0xFFFF;
      // For a group that starts at code 0x1F600 with glyph 500, code 0x1F602 gives 502.
      return (g.startGlyphID + (Code - g.startCharCode)) & 0xFFFF;
    } else {
      hi = mid - 1;
    }
  }
  return 0;
}

uint32_t TCMAPFormat12Table::CharCode(uint32_t Glyph) const {
  // The test compares distances, not end points, so a group near the top of the 32-bit range
  // cannot overflow it.
  for (const TCMAPSequentialMapGroup& g : Groups)
    if (g.startGlyphID <= Glyph && Glyph - g.startGlyphID <= g.endCharCode - g.startCharCode)
      return g.startCharCode + (Glyph - g.startGlyphID);
  return 0;
}

void TCMAPFormat12Table::AddRange(uint32_t FirstCode, uint32_t LastCode, uint32_t FirstGlyph) {
  // The comparison with the highest code spares ascending additions the scan. A range inside an
  // existing group is dropped and the old mapping stays, even on an exact match, where format 4
  // would take the new glyph.
  if (MaxCharCode >= FirstCode &&
      std::any_of(Groups.begin(), Groups.end(), [&](const TCMAPSequentialMapGroup& g) {
        return g.startCharCode <= FirstCode && g.endCharCode >= LastCode;
      }))
    return;
  if (Groups.size() == Groups.capacity()) Groups.reserve(Groups.size() + 16);
  Groups.push_back({FirstCode, LastCode, FirstGlyph});
  // Groups may arrive in any order, so the maximum is tracked here and LastCharCode is right even
  // before Finish.
  MaxCharCode = std::max(MaxCharCode, LastCode);
}

// Must run after the last AddRange and before lookups or saving: unlike format 4, SaveToStream
// here writes the groups in the order they have.
void TCMAPFormat12Table::Finish() {
  if (Groups.size() >= 2)
    std::stable_sort(Groups.begin(), Groups.end(),
                     [](const TCMAPSequentialMapGroup& a, const TCMAPSequentialMapGroup& b) {
                       return a.endCharCode < b.endCharCode;
                     });
}

void TCMAPFormat14Table::LoadFromStream(TOTFReader& S) {
  const size_t start = S.Position();
  Header.format = format = S.ReadUInt16();
  Header.length = S.ReadUInt32();
  Header.numVarSelectorRecords = S.ReadUInt32();
  // Each record takes 3 + 4 + 4 = 11 bytes.
  Records.resize(S.Fit(Header.numVarSelectorRecords, 11));
  for (TCMAPVariatorSelector& r : Records) {
    r.varSelector = S.ReadUInt24();
    r.defaultUVSOffset = S.ReadUInt32();
    r.nonDefaultUVSOffset = S.ReadUInt32();
  }
  const size_t end = start + Header.length;
  // The tables that the records point to are kept as raw bytes. Their offsets count from the start
  // of the subtable, and these bytes begin at 10 + 11 * records (32 for two records), so adding or
  // removing a record would require adjusting every nonzero offset.
  Rest = S.ReadAvailable(end > S.Position() ? end - S.Position() : 0);
}

void TCMAPFormat14Table::SaveToStream(TOTFWriter& S) {
  Header.numVarSelectorRecords = uint32_t(Records.size());
  Header.length = uint32_t(10 + 11 * Records.size() + Rest.size());
  S.WriteUInt16BE(14);
  S.WriteUInt32BE(Header.length);
  S.WriteUInt32BE(Header.numVarSelectorRecords);
  for (const TCMAPVariatorSelector& r : Records) {
    S.WriteUInt24BE(r.varSelector);
    S.WriteUInt32BE(r.defaultUVSOffset);
    S.WriteUInt32BE(r.nonDefaultUVSOffset);
  }
  S.Write(Rest);
}

void TCMAPFormatUnknownTable::LoadFromStream(TOTFReader& S) {
  format = S.ReadUInt16();
  length = S.ReadUInt16();
  // The body is kept byte for byte, so a format without a class of its own can still be written
  // back. The length includes the 4 bytes already read.
  Data = S.ReadAvailable(length > 4 ? length - 4 : 0);
}

void TCMAPFormatUnknownTable::SaveToStream(TOTFWriter& S) {
  length = uint16_t(Data.size() + 4);
  S.WriteUInt16BE(format);
  S.WriteUInt16BE(length);
  S.Write(Data);
}

// ---------------------------------------------------------------------------
// cmap

void TOTFCMAPTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  version = S.ReadUInt16();
  numTables = S.ReadUInt16();
  EncodingRecs.resize(S.Fit(numTables, 8));
  for (TCMAPEncodingRec& r : EncodingRecs) {
    r.platformID = S.ReadUInt16();
    r.encodingID = S.ReadUInt16();
    r.offset = S.ReadUInt32();
  }
  FSubtables.clear();
  for (size_t i = 0; i < EncodingRecs.size(); ++i) {
    const TCMAPEncodingRec& r = EncodingRecs[i];
    // A subtable shared by several records is loaded once.
    if (std::any_of(EncodingRecs.begin(), EncodingRecs.begin() + ptrdiff_t(i),
                    [&](const TCMAPEncodingRec& e) { return e.offset == r.offset; }))
      continue;
    // Offsets are passed on as they stand in the records, so the reader's positions must count
    // from the start of the cmap table.
    S.Seek(r.offset);
    const uint16_t fmt = S.ReadUInt16();
    // Goes back because each subtable loader reads the format word itself.
    S.Seek(r.offset);
    std::unique_ptr<TCMAPFormatTable> t;
    switch (fmt) {
      case 0:
        t = std::make_unique<TCMAPFormat0Table>();
        break;
      case 4:
        t = std::make_unique<TCMAPFormat4Table>();
        break;
      case 6:
        t = std::make_unique<TCMAPFormat6Table>();
        break;
      case 8:
        t = std::make_unique<TCMAPFormat8Table>();
        break;
      case 10:
        t = std::make_unique<TCMAPFormat10Table>();
        break;
      case 12:
      case 13:
        t = std::make_unique<TCMAPFormat12Table>();
        break;
      case 14:
        t = std::make_unique<TCMAPFormat14Table>();
        break;
      default:
        t = std::make_unique<TCMAPFormatUnknownTable>();
        break;
    }
    // The first record with this offset supplies the platform and encoding. SaveToStream makes up
    // the second record of a Unicode subtable afresh.
    t->platformID = r.platformID;
    t->encodingID = r.encodingID;
    // Set here because the format 4 loader fills only Header.format, while FindFormat compares
    // this field.
    t->format = fmt;
    t->LoadFromStream(S);
    FSubtables.push_back(std::move(t));
  }
  UpdateShortcuts();
}

void TOTFCMAPTable::SaveToStream(TOTFWriter& S) {
  // This changes the table in memory too: the format 0 subtable is destroyed, and pointers to it
  // are invalid after saving.
  if (FindFormat(4) || FindFormat(12)) RemoveFormat(0);
  std::vector<TCMAPEncodingRec> recs;
  const size_t start = S.Position();
  size_t count = 0;
  // A Unicode subtable is listed under both platforms (one copy of its bytes); the
  // variation sequences (format 14) belong to platform 0 encoding 5 alone, and a
  // reader that finds them under Windows' full-repertoire record maps nothing.
  auto mirrored = [](const TCMAPFormatTable& t) {
    return t.format != 14 && ((t.platformID == 0 && t.encodingID >= 3) ||
                              (t.platformID == 3 && (t.encodingID == 1 || t.encodingID == 10)));
  };
  // The records stand before the subtables, so their number must be known before the first offset
  // is. This count and the loop that adds the mirrored records must use the same test, or the
  // space reserved below would not fit.
  for (const auto& t : FSubtables) count += mirrored(*t) ? 2 : 1;
  version = 0;
  numTables = uint16_t(count);
  S.WriteUInt16BE(version);
  S.WriteUInt16BE(numTables);
  const size_t recPos = S.Position();
  S.WriteZeros(8 * count);
  for (const auto& t : FSubtables) {
    recs.push_back({t->platformID, t->encodingID, uint32_t(S.Position() - start)});
    t->SaveToStream(S);
  }
  for (size_t i = 0; i < FSubtables.size(); ++i) {
    const TCMAPFormatTable& t = *FSubtables[i];
    const uint32_t offset = recs[i].offset;
    if (!mirrored(t)) continue;
    // The twin gets the other platform and the same offset: format 4 under (3, 1) is also listed
    // as (0, 3), and format 12 under (0, 4) also as (3, 10).
    if (t.platformID == 0)
      recs.push_back({3, uint16_t(t.format == 4 ? 1 : 10), offset});
    else
      recs.push_back({0, uint16_t(t.format == 4 ? 3 : 4), offset});
  }
  // Readers look records up by binary search: they go sorted by platform and encoding.
  std::stable_sort(
      recs.begin(), recs.end(), [](const TCMAPEncodingRec& a, const TCMAPEncodingRec& b) {
        return std::tie(a.platformID, a.encodingID) < std::tie(b.platformID, b.encodingID);
      });
  EncodingRecs = recs;
  TOTFWriter r;
  for (const TCMAPEncodingRec& e : recs) {
    r.WriteUInt16BE(e.platformID);
    r.WriteUInt16BE(e.encodingID);
    r.WriteUInt32BE(e.offset);
  }
  // Fills the zeroed space now that the offsets are known.
  S.WriteAt(r.Bytes().data(), r.Size(), recPos);
}

// The table takes ownership; the returned pointer is valid until the subtable is removed or
// extracted.
TCMAPFormatTable* TOTFCMAPTable::AddSubtable(std::unique_ptr<TCMAPFormatTable> Subtable) {
  TCMAPFormatTable* t = Subtable.get();
  FSubtables.push_back(std::move(Subtable));
  UpdateShortcuts();
  return t;
}

void TOTFCMAPTable::RemoveFormat(uint16_t AFormat) {
  std::erase_if(FSubtables, [&](const auto& t) { return t->format == AFormat; });
  // The shortcuts are plain pointers and would otherwise still point at the destroyed subtables.
  UpdateShortcuts();
}

void TOTFCMAPTable::KeepFormat(uint16_t AFormat) {
  std::erase_if(FSubtables, [&](const auto& t) { return t->format != AFormat; });
  UpdateShortcuts();
}

TCMAPFormatTable* TOTFCMAPTable::FindFormat(uint16_t AFormat) const {
  for (const auto& t : FSubtables)
    if (t->format == AFormat) return t.get();
  return nullptr;
}

std::unique_ptr<TCMAPFormatTable> TOTFCMAPTable::ExtractSubtable(TCMAPFormatTable* Subtable) {
  std::unique_ptr<TCMAPFormatTable> result;
  for (auto it = FSubtables.begin(); it != FSubtables.end(); ++it)
    if (it->get() == Subtable) {
      // Ownership passes to the caller. A pointer that is not in the list gives a null result and
      // removes nothing.
      result = std::move(*it);
      FSubtables.erase(it);
      break;
    }
  UpdateShortcuts();
  return result;
}

uint32_t TOTFCMAPTable::GlyphIndex(uint32_t Code) const {
  // Character codes are Unicode: a Macintosh subtable answers only when nothing else can.
  const bool onlyMac = std::all_of(FSubtables.begin(), FSubtables.end(),
                                   [](const auto& t) { return t->platformID == 1; });
  // Later subtables are asked first, and a 0 passes the question on to the one before. BuildCMap
  // adds format 12 after format 4, so the fuller table answers first.
  for (size_t i = FSubtables.size(); i-- > 0;) {
    const TCMAPFormatTable& t = *FSubtables[i];
    if (t.platformID == 1 && !onlyMac) continue;
    if (const uint32_t g = t.GlyphIndex(Code)) return g;
  }
  return 0;
}

std::vector<uint32_t> TOTFCMAPTable::TextToGlyphs(StringView Text) const {
  std::vector<uint32_t> result(Text.size(), 0);
  // One subtable answers for the whole text, with no fallback to the others as in GlyphIndex.
  // Entry i of the result belongs to unit i of Text, and without subtables all entries stay 0.
  const TCMAPFormatTable* t = Format12             ? static_cast<const TCMAPFormatTable*>(Format12)
                              : Format4            ? static_cast<const TCMAPFormatTable*>(Format4)
                              : FSubtables.empty() ? nullptr
                                                   : FSubtables.front().get();
  if (t)
    for (size_t i = 0; i < Text.size(); ++i) result[i] = t->GlyphIndex(Text[i]);
  return result;
}

uint32_t TOTFCMAPTable::LastCharCode() const {
  // Gives the first nonzero answer in list order, which need not be the highest code of all
  // subtables.
  for (const auto& t : FSubtables)
    if (const uint32_t c = t->LastCharCode()) return c;
  return 0;
}

void TOTFCMAPTable::UpdateShortcuts() {
  // A shortcut is null when its format is absent. Format 13 shares the class of format 12 but does
  // not set Format12.
  Format0 = dynamic_cast<TCMAPFormat0Table*>(FindFormat(0));
  Format12 = dynamic_cast<TCMAPFormat12Table*>(FindFormat(12));
  Format4 = dynamic_cast<TCMAPFormat4Table*>(FindFormat(4));
  Format6 = dynamic_cast<TCMAPFormat6Table*>(FindFormat(6));
}

// ---------------------------------------------------------------------------
// Rebuilding a font's cmap

void TOTFFont::BuildCMap(const THtCMap& Map) {
  // 100 is not a cmap format, so this empties the list while the table object stays in the font.
  if (cmap)
    cmap->KeepFormat(100);
  else {
    cmap = AddTable<TOTFCMAPTable>();
    cmap->Tag = OTFTag("cmap");
  }
  // Format 4 holds 16-bit codes, so a single record that ends above 0xFFFF calls for a format 12
  // subtable as well.
  const bool wide = std::any_of(Map.List().begin(), Map.List().end(),
                                [](const THtCMapRec& r) { return r.CEnd > 0xFFFF; });
  TCMAPFormatTable* a;
  TCMAPFormat4Table* f4;
  TCMAPFormat4Table* b = nullptr;
  if (wide) {
    b = static_cast<TCMAPFormat4Table*>(cmap->AddSubtable(std::make_unique<TCMAPFormat4Table>()));
    a = cmap->AddSubtable(std::make_unique<TCMAPFormat12Table>());
    f4 = b;
  } else {
    a = f4 =
        static_cast<TCMAPFormat4Table*>(cmap->AddSubtable(std::make_unique<TCMAPFormat4Table>()));
  }
  for (const THtCMapRec& r : Map.List()) {
    // A record with Ligature text is not a plain run of codes to consecutive glyphs and gets no
    // range.
    if (!r.Ligature.empty()) continue;
    a->AddRange(r.CStart, r.CEnd, r.CBase);
    // A range that crosses the limit, such as 0xFFF0 to 0x10010, goes to format 12 only. Code
    // 0xFFFF is left to the closing segment.
    if (b && r.CEnd < 0xFFFF) b->AddRange(r.CStart, r.CEnd, r.CBase);
  }
  f4->AddRange(0xFFFF, 0xFFFF, 0x10000);
  // Sorts the subtable that received every range. In the wide case that is format 12, and the
  // format 4 one is sorted by its own SaveToStream.
  a->Finish();
}

}  // namespace ht
