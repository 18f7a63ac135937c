/*
 * Reads, decodes and writes glyph outlines together with the offsets that locate them. The offsets
 * have to be loaded before the outlines, and the tables giving the glyph count and offset format
 * before both, because each step sizes itself by the one before. Loading either copies each glyph
 * into a record or, in the lazy form, keeps a pointer to the loaded bytes plus the offsets. Saving
 * reads both forms through the same view, leaves out unused glyphs and refills the offset table,
 * so the offsets are final only once the outlines have been written.
 */
#include "fonts/otf_glyf.h"

#include <algorithm>

#include "fonts/otf_tables.h"

namespace ht {

namespace {

// Component flags of composite glyphs.
constexpr uint16_t ARG_1_AND_2_ARE_WORDS = 0x0001;
constexpr uint16_t WE_HAVE_A_SCALE = 0x0008;
constexpr uint16_t MORE_COMPONENTS = 0x0020;
constexpr uint16_t WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
constexpr uint16_t WE_HAVE_A_TWO_BY_TWO = 0x0080;

// Outline flags of simple glyphs.
constexpr uint8_t ON_CURVE = 0x01;
constexpr uint8_t X_SHORT = 0x02;
constexpr uint8_t Y_SHORT = 0x04;
constexpr uint8_t REPEAT = 0x08;
constexpr uint8_t X_SAME = 0x10;
constexpr uint8_t Y_SAME = 0x20;

// SameBit has two meanings. For a one-byte coordinate it is the sign, set for positive; otherwise
// it says that the coordinate does not change and that no byte is stored. For x, flag 0x12 with
// byte 5 gives 5, flag 0x02 with byte 5 gives -5, flag 0x10 gives 0, and flag 0x00 reads a signed
// 16-bit offset.
int16_t ReadCoordinate(TOTFReader& R, uint8_t Flag, uint8_t ShortBit, uint8_t SameBit) {
  if (Flag & ShortBit) {
    const int16_t v = R.ReadUInt8();
    return (Flag & SameBit) ? v : int16_t(-v);
  }
  return (Flag & SameBit) ? int16_t(0) : R.ReadInt16();
}

}  // namespace

// The lengths of the x and y streams are not stored. A first pass over the flags adds up the x
// bytes, which tells where y begins, and a second pass then reads both streams side by side.
// Composite glyphs and glyphs without data are left as they are. The data member is not changed,
// and saving writes from it, so edits to the points do not reach the file.
void TOTFGlyph::Unpack() {
  if (numberOfContours <= 0 || data.empty()) return;
  if (data.size() < 2 * size_t(numberOfContours)) throw EHtFontException("Assertion failure");
  TOTFReader R(data);
  R.ReadUInt16Array(endPtsOfContours, numberOfContours);
  // A contour end is the index of its last point, so ends of 3 and 7 mean 8 points. At least one
  // contour is present here, which back() needs.
  const size_t pointCount = size_t(endPtsOfContours.back()) + 1;
  instructionLength = R.ReadUInt16();
  instructions = R.ReadAvailable(instructionLength);
  // The flags: walk them until they cover every point or the data ends.
  const size_t flagStart = std::min(R.Position(), data.size());
  size_t covered = 0, xBytes = 0;
  while (covered < pointCount && R.Remaining()) {
    const uint8_t f = R.ReadUInt8();
    size_t n = 1;
    // The byte after a repeat flag counts the further points with the same flag: 3 stands for 4
    // points in all.
    if (f & REPEAT) n += R.ReadUInt8();
    covered += n;
    xBytes += n * ((f & X_SHORT) ? 1 : (f & X_SAME) ? 0 : 2);
  }
  const size_t flagEnd = std::min(R.Position(), data.size());
  flags.assign(data.begin() + ptrdiff_t(flagStart), data.begin() + ptrdiff_t(flagEnd));
  // The points: x and y from their two streams, the y stream right after the x stream.
  points.assign(pointCount, TOTFGlyphPoint());
  TOTFReader F(flags);
  TOTFReader X(data.data(), data.size());
  X.Seek(flagEnd);
  TOTFReader Y(data.data(), data.size());
  Y.Seek(flagEnd + xBytes);
  size_t p = 0;
  // Points that the flags do not reach keep their zero offsets, since the vector already has its
  // full size.
  while (p < pointCount && F.Remaining()) {
    const uint8_t f = F.ReadUInt8();
    size_t n = 1;
    if (f & REPEAT) n += F.ReadUInt8();
    for (; n && p < pointCount; --n, ++p) {
      TOTFGlyphPoint& pt = points[p];
      pt.dx = ReadCoordinate(X, f, X_SHORT, X_SAME);
      pt.dy = ReadCoordinate(Y, f, Y_SHORT, Y_SAME);
      pt.onCurve = f & ON_CURVE;
    }
  }
  MarkContourEnds();
}

void TOTFGlyph::MarkContourEnds() {
  for (uint16_t e : endPtsOfContours)
    if (e < points.size()) points[e].endOfContour = true;
}

// The records vary in length, so each one's flags decide how far to skip to the next. Flags 0x0029
// mean word arguments, one scale and more to come: 4 bytes of flags and index, 4 of arguments and
// 2 of scale, 10 in all. The walk ends at a record without MORE_COMPONENTS or when fewer than 4
// bytes remain. Repeated components are kept.
std::vector<uint16_t> CompositeComponents(const uint8_t* Data, size_t Size) {
  std::vector<uint16_t> result;
  TOTFReader R(Data, Size);
  while (R.Remaining() >= 4) {
    const uint16_t flags = R.ReadUInt16();
    result.push_back(R.ReadUInt16());
    R.Skip((flags & ARG_1_AND_2_ARE_WORDS) ? 4 : 2);
    if (flags & WE_HAVE_A_SCALE)
      R.Skip(2);
    else if (flags & WE_HAVE_AN_X_AND_Y_SCALE)
      R.Skip(4);
    else if (flags & WE_HAVE_A_TWO_BY_TWO)
      R.Skip(8);
    if (!(flags & MORE_COMPONENTS)) break;
  }
  return result;
}

std::vector<uint16_t> TOTFGlyph::ComponentGlyphs() const {
  if (!IsComposite()) return {};
  return CompositeComponents(data.data(), data.size());
}

// ---------------------------------------------------------------------------
// loca

void TOTFLocaTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  // Without a head table the offsets are read as long ones.
  Short = Font->head && Font->head->indexToLocFormat == 0;
  // numGlyphs + 1 offsets, as many as the table holds.
  const size_t n = S.Fit(size_t(Font->maxp ? Font->maxp->numGlyphs : 0) + 1, Short ? 2 : 4);
  ShortOffsets.clear();
  LongOffsets.clear();
  if (Short) {
    ShortOffsets.resize(n);
    for (uint16_t& v : ShortOffsets) v = S.ReadUInt16();
  } else {
    LongOffsets.resize(n);
    for (uint32_t& v : LongOffsets) v = S.ReadUInt32();
  }
}

// Writes the array that Short selects as it stands; TOTFGlyphTable::SaveToStream is what refills
// it for the glyphs kept.
void TOTFLocaTable::SaveToStream(TOTFWriter& S) {
  if (Short) {
    S.WriteUInt16Array(ShortOffsets);
    return;
  }
  uint8_t* p = S.Append(4 * LongOffsets.size());
  for (uint32_t v : LongOffsets) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
    p += 4;
  }
}

// ---------------------------------------------------------------------------
// glyf

void TOTFGlyphTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(S, ALength, ATag);
  const TOTFLocaTable* loca = Font->loca;
  // One glyph per glyph of maxp that loca gives the offsets of.
  size_t count = Font->maxp ? Font->maxp->numGlyphs : 0;
  const size_t offsets =
      loca ? (loca->Short ? loca->ShortOffsets.size() : loca->LongOffsets.size()) : 0;
  // Each glyph needs its own offset and the next one, so 10 offsets serve 9 glyphs. An empty loca
  // gives no glyphs; subtracting 1 from 0 would wrap.
  count = std::min(count, offsets ? offsets - 1 : 0);
  FLazy = false;
  FOffsets.clear();
  Glyphs.clear();
  // FRaw borrows the reader's bytes, which must stay alive until Materialize has run. FOffsets
  // gets at least one entry even without glyphs, because GlyphCount subtracts one from its size.
  if (Font->LazyGlyphs && !Font->UnpackOutlines) {
    FLazy = true;
    FRaw = S.Data();
    FRawSize = S.Size();
    FOffsets.resize(count + 1);
    for (size_t i = 0; i <= count; ++i) FOffsets[i] = loca ? loca->GlyphOffset(i) : 0;
    return;
  }
  Glyphs.assign(count, TOTFGlyph());
  for (size_t i = 0; i < Glyphs.size(); ++i) {
    TOTFGlyph& g = Glyphs[i];
    const uint32_t offset = loca ? loca->GlyphOffset(i) : 0;
    const uint32_t next = loca ? loca->GlyphOffset(i + 1) : 0;
    // Two equal offsets mean a glyph without an outline, such as a space; its record stays Empty.
    if (next == offset) continue;
    S.Seek(offset);
    g.numberOfContours = S.ReadInt16();
    g.xMin = S.ReadInt16();
    g.yMin = S.ReadInt16();
    g.xMax = S.ReadInt16();
    g.yMax = S.ReadInt16();
    // The data is cut to what the table holds.
    g.data = S.ReadAvailable(next > offset + 10 ? next - offset - 10 : 0);
    g.Empty = false;
  }
  if (Font->UnpackOutlines) UnpackAll();
}

// Data points into the glyph's record or into the loaded bytes, so a view must not be kept across
// Materialize, a reload or a change to that record.
TOTFGlyphView TOTFGlyphTable::View(size_t I) const {
  TOTFGlyphView v;
  if (!FLazy) {
    const TOTFGlyph& g = Glyphs[I];
    v.numberOfContours = g.numberOfContours;
    v.xMin = g.xMin;
    v.yMin = g.yMin;
    v.xMax = g.xMax;
    v.yMax = g.yMax;
    v.Data = g.data.data();
    v.Size = g.data.size();
    v.Empty = g.Empty;
    return v;
  }
  // As the records load: the header reads zeros past the table's end, the data is cut
  // to what the table holds.
  const uint32_t offset = FOffsets[I], next = FOffsets[I + 1];
  if (next == offset) return v;
  v.Empty = false;
  int16_t h[5] = {0, 0, 0, 0, 0};
  for (size_t k = 0; k < 10; ++k) {
    const size_t at = size_t(offset) + k;
    // Even positions are the high byte of a value and odd ones the low byte: 0x01 followed by 0x2C
    // gives 300.
    if (at < FRawSize) h[k / 2] = int16_t(h[k / 2] | FRaw[at] << (k % 2 ? 0 : 8));
  }
  v.numberOfContours = h[0];
  v.xMin = h[1];
  v.yMin = h[2];
  v.xMax = h[3];
  v.yMax = h[4];
  const size_t start = size_t(offset) + 10;
  // The span includes the 10-byte header: offsets 100 and 150 leave 40 bytes of data. A next
  // offset inside the header or before the glyph gives 0, where a plain subtraction would wrap.
  const size_t want = next > offset + 10 ? next - offset - 10 : 0;
  if (start < FRawSize) {
    v.Data = FRaw + start;
    v.Size = std::min(want, FRawSize - start);
  }
  return v;
}

std::vector<uint16_t> TOTFGlyphTable::ComponentsOf(size_t I) const {
  const TOTFGlyphView v = View(I);
  if (v.Empty || v.numberOfContours >= 0) return {};
  return CompositeComponents(v.Data, v.Size);
}

// The records are built in a local vector because View still needs the lazy form while they are
// filled. Only then is the form switched and the borrowed pointer dropped.
void TOTFGlyphTable::Materialize() {
  if (!FLazy) return;
  std::vector<TOTFGlyph> glyphs(FOffsets.size() - 1);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const TOTFGlyphView v = View(i);
    if (v.Empty) continue;
    TOTFGlyph& g = glyphs[i];
    g.numberOfContours = v.numberOfContours;
    g.xMin = v.xMin;
    g.yMin = v.yMin;
    g.xMax = v.xMax;
    g.yMax = v.yMax;
    g.data.assign(v.Data, v.Data + v.Size);
    g.Empty = false;
  }
  Glyphs = std::move(glyphs);
  FLazy = false;
  FRaw = nullptr;
  FRawSize = 0;
  FOffsets.clear();
}

void TOTFGlyphTable::SaveToStream(TOTFWriter& S) {
  // Without a loca table (a CFF font carrying glyf) the offsets go nowhere.
  TOTFLocaTable scratch(Font);
  TOTFLocaTable* loca = Font->loca ? Font->loca : &scratch;
  loca->Short = Font->head ? Font->head->indexToLocFormat == 0 : FitsShortOffsets();
  const size_t count = size_t(GlyphCount());
  const size_t n = count + 1;
  if (loca->Short)
    loca->ShortOffsets.assign(n, 0);
  else
    loca->LongOffsets.assign(n, 0);
  const size_t start = S.Position();
  size_t size = 0;
  for (size_t i = 0; i < count; ++i)
    if (Font->IsGlyphUsed(int32_t(i))) {
      const TOTFGlyphView g = View(i);
      // Header of 10 bytes plus up to 3 of padding: an upper bound, used only to reserve space.
      if (!g.Empty) size += g.Size + 13;
    }
  S.Reserve(S.Size() + size);
  uint16_t* shortAt = loca->Short ? loca->ShortOffsets.data() : nullptr;
  uint32_t* longAt = loca->Short ? nullptr : loca->LongOffsets.data();
  // Every glyph starts where the one before it ended; only kept glyphs move the end.
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    // Padding keeps every start a multiple of 4, so halving loses nothing: byte 24 is stored as
    // 12.
    if (shortAt)
      shortAt[i] = uint16_t(at / 2);
    else
      longAt[i] = uint32_t(at);
    // The skip comes after the offset is stored. The next entry then holds the same value, which
    // loads back as an empty glyph, and later glyphs keep their indices.
    if (!Font->IsGlyphUsed(int32_t(i))) continue;
    const TOTFGlyphView g = View(i);
    if (g.Empty) continue;
    const size_t glyphStart = S.Position();
    S.WriteInt16BE(g.numberOfContours);
    S.WriteInt16BE(g.xMin);
    S.WriteInt16BE(g.yMin);
    S.WriteInt16BE(g.xMax);
    S.WriteInt16BE(g.yMax);
    S.Write(g.Data, g.Size);
    S.PadTo4(glyphStart);
    at = S.Position() - start;
  }
  if (shortAt)
    shortAt[count] = uint16_t(at / 2);
  else
    longAt[count] = uint32_t(at);
}

// Components are marked before anything is emptied, or a kept composite would lose the parts it is
// drawn from. Records stay in place, so glyph indices do not change.
void TOTFGlyphTable::Reset() {
  Materialize();
  MarkComponents();
  for (TOTFGlyph& g : Glyphs)
    if (!g.Used) g.Empty = true;
}

// Counts only the glyphs that SaveToStream would write, which uses this answer to choose the
// offset form when there is no head table.
bool TOTFGlyphTable::FitsShortOffsets() const {
  size_t sum = 0;
  const size_t count = size_t(GlyphCount());
  for (size_t i = 0; i < count; ++i) {
    if (Font && !Font->IsGlyphUsed(int32_t(i))) continue;
    const TOTFGlyphView g = View(i);
    if (g.Empty) continue;
    sum += g.Size + 10;
    if (sum >= 65000) return false;
  }
  return true;
}

void TOTFGlyphTable::UnpackAll() {
  Materialize();
  for (TOTFGlyph& g : Glyphs)
    if (!g.Empty) g.Unpack();
}

void TOTFGlyphTable::MarkComponents() {
  Materialize();
  for (TOTFGlyph& g : Glyphs) {
    if (!g.Used || !g.IsComposite()) continue;
    // Components beyond the glyph count are skipped.
    for (uint16_t c : g.ComponentGlyphs())
      if (c < Glyphs.size()) Glyphs[c].Used = true;
  }
}

}  // namespace ht
