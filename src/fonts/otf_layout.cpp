// Reading, writing and applying the kern, GPOS and GSUB tables.
#include "fonts/otf_layout.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "fonts/glyph_names.h"

namespace ht {

namespace {

// Chained context lookups call other lookups; this deep and no deeper.
constexpr int32_t kMaxLookupDepth = 8;
// A font lists a feature, lookup or rule once or a few times; a table repeating them
// thousands of times gets no more than this many subtable calls per glyph.
constexpr size_t kMaxWorkPerGlyph = size_t(1) << 14;

// A tag's position here is its registry index, the bit that stands for it in a run's Features set.
// Inserting or moving an entry changes the index of those after it, and the constants below have
// to follow.
const char* const kFeatureTags[kFeatureCount] = {
    "aalt", "abvf", "abvm", "abvs", "afrc", "akhn", "blwf", "blwm", "blws", "calt", "case", "ccmp",
    "cfar", "chws", "cjct", "clig", "cpct", "cpsp", "cswh", "curs", "c2pc", "c2sc", "dist", "dlig",
    "dnom", "dtls", "expt", "falt", "fin2", "fin3", "fina", "flac", "frac", "fwid", "half", "haln",
    "halt", "hist", "hkna", "hlig", "hngl", "hojo", "hwid", "init", "isol", "ital", "jalt", "jp78",
    "jp83", "jp90", "jp04", "kern", "lfbd", "liga", "ljmo", "lnum", "locl", "ltra", "ltrm", "mark",
    "med2", "medi", "mgrk", "mkmk", "mset", "nalt", "nlck", "nukt", "numr", "onum", "opbd", "ordn",
    "ornm", "palt", "pcap", "pkna", "pnum", "oref", "pres", "pstf", "psts", "owid", "qwid", "rand",
    "rclt", "rkrf", "rlig", "rphf", "rtbd", "rtla", "rtlm", "ruby", "rvrn", "salt", "sinf", "size",
    "smpl", "ssty", "subs", "sups", "swsh", "titl", "tjmo", "tnam", "tnum", "trad", "twid", "unic",
    "valt", "vatu", "vchw", "vert", "vhal", "vjmo", "vkna", "vkrn", "vpal", "vrt2", "zero", "othe"};

// Positions in kFeatureTags counted from 0: "aalt" is 0, "fina" 30 and "init" 43. FeaturePasses
// and AddLigature compare registry indices with them.
constexpr uint8_t kFina = 30, kInit = 43, kItal = 45, kLiga = 53, kLtra = 57, kMedi = 61,
                  kRtla = 89;

struct TRegistry {
  std::vector<uint32_t> Tags;
  std::map<uint32_t, uint8_t> Index;
};

// Built on first use, freed by FreeFeatureRegistry.
std::atomic<TRegistry*> gRegistry{nullptr};
std::mutex gRegistryBuild;

// The first load avoids the lock once the registry exists. Its acquire order pairs with the
// release store below, so a thread that sees the pointer also sees the filled tables. The second
// check, under the lock, serves a thread that waited while another one built the registry; without
// it the registry would be built twice and the first one lost.
const TRegistry& Registry() {
  if (TRegistry* r = gRegistry.load(std::memory_order_acquire)) return *r;
  std::lock_guard g(gRegistryBuild);
  if (TRegistry* r = gRegistry.load(std::memory_order_relaxed)) return *r;
  {
    auto owned = std::make_unique<TRegistry>();
    TRegistry& reg = *owned;
    for (int32_t i = 0; i < kFeatureCount; ++i) {
      const char* t = kFeatureTags[i];
      // The first letter goes into the highest byte, as TOTFReader::ReadUInt32 gives a tag from a
      // file: "kern" is 0x6B65726E.
      const uint32_t tag = uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
                           uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
      reg.Tags.push_back(tag);
      reg.Index.emplace(tag, uint8_t(i));
    }
    gRegistry.store(owned.release(), std::memory_order_release);
  }
  return *gRegistry.load(std::memory_order_relaxed);
}

// A reader over the bytes from Offset to the end of S.
TOTFReader At(const TOTFReader& S, size_t Offset) {
  // An offset at or past the end gives an empty window; the subtraction alone would wrap to a huge
  // length.
  return S.Window(Offset, Offset < S.Size() ? S.Size() - Offset : 0);
}

// Count 16-bit values, as many as the data holds.
std::vector<uint16_t> ReadArray(TOTFReader& S, size_t Count) {
  std::vector<uint16_t> a(S.Fit(Count, 2));
  for (uint16_t& v : a) v = S.ReadUInt16();
  return a;
}

std::vector<uint16_t> ReadCounted(TOTFReader& S) {
  return ReadArray(S, S.ReadUInt16());
}

// Offsets in the written tables are 16-bit from their table's start.
void PatchOffset(TOTFWriter& S, size_t At, size_t Start, size_t Target) {
  // The two placeholder bytes at At must have been written already. With Start 100 and Target 400
  // they become 01 2C, which is 300. Target must not lie before Start: the unsigned difference
  // would wrap and raise the overflow error.
  const size_t v = Target - Start;
  if (v > 0xFFFF) throw EHtFontException("Font layout table offset overflow");
  const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
  S.WriteAt(b, 2, At);
}

void WriteCount(TOTFWriter& S, size_t N) {
  if (N > 0xFFFF) throw EHtFontException("Font layout table offset overflow");
  S.WriteUInt16BE(uint16_t(N));
}

// Reverses the four bytes, so applying it twice gives the tag back: "latn", 0x6C61746E, becomes
// 0x6E74616C. Script and language tags are held in this reversed form, and saving turns them back;
// feature tags are held as read.
uint32_t LittleKey(uint32_t BigEndianTag) {
  return (BigEndianTag >> 24) | (BigEndianTag >> 8 & 0xFF00) | (BigEndianTag << 8 & 0xFF0000) |
         (BigEndianTag << 24);
}

// Any other joining type counts as a break between letters when FeaturePasses looks at a glyph's
// neighbours.
bool Joins(uint32_t CharCode) {
  const uint8_t t = JoiningTypeOf(CharCode);
  return t == 'D' || t == 'L' || t == 'R';
}

}  // namespace

const std::vector<uint32_t>& FeatureRegistry() {
  return Registry().Tags;
}

// Tags that are not in the registry all share kFeatureOther, so a run can only switch them on or
// off together.
uint8_t FeatureRegistryIndex(uint32_t Tag) {
  const auto& idx = Registry().Index;
  const auto it = idx.find(Tag);
  return it == idx.end() ? kFeatureOther : it->second;
}

// References from FeatureRegistry end here, so no other thread may still be using one; the lock
// holds back builders, not readers. A later lookup builds the registry again.
void FreeFeatureRegistry() {
  std::lock_guard g(gRegistryBuild);
  delete gRegistry.exchange(nullptr);
}

// Clears the flag bit and the feature bit together. The feature bit is the one that FeaturePasses
// tests for a GPOS "kern" feature.
void THtLayout::DisableKerning() {
  Flags = uint8_t(Flags & ~2);
  Features.reset(FeatureRegistryIndex(OTFTag("kern")));
}

std::bitset<kFeatureCount> DefaultLayoutFeatures() {
  // Built once, on the first call. The set holds index numbers and no pointers into the registry,
  // so it stays valid after FreeFeatureRegistry.
  static const std::bitset<kFeatureCount> kSet = [] {
    static const char* const kDefault[] = {
        "abvm", "abvs", "akhn", "blwf", "blwm", "blws", "calt", "ccmp", "cfar", "chws",
        "cjct", "clig", "curs", "dist", "fina", "half", "haln", "halt", "ital", "kern",
        "liga", "ljmo", "locl", "ltra", "mark", "medi", "mkmk", "nukt", "pres", "pstf",
        "psts", "rclt", "rkrf", "rlig", "rtla", "vatu", "vjmo"};
    std::bitset<kFeatureCount> set;
    for (const char* t : kDefault)
      set.set(FeatureRegistryIndex(uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
                                   uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]))));
    return set;
  }();
  return kSet;
}

// ---------------------------------------------------------------------------
// kern

void TOTFKerningTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFUnknownTable::LoadFromStream(S, ALength, ATag);
  Subtables.clear();
  // Subtables stays empty in this mode, so Apply changes nothing.
  if (Font && Font->KeepLayoutRaw) return;
  TOTFReader R(Data);
  Header.version = R.ReadUInt16();
  Header.nTables = R.ReadUInt16();
  // Subtables may overlap; all of them together read no more pairs than the table holds.
  size_t pairBudget = Data.size() / 6;
  // The first subtable follows two 16-bit header fields.
  size_t start = 4;
  for (uint16_t i = 0; i < Header.nTables && start < Data.size(); ++i) {
    R.Seek(start);
    TKernSubtable st;
    st.Header.version = R.ReadUInt16();
    st.Header.length = R.ReadUInt16();
    st.Header.coverage = R.ReadUInt16();
    // The format is the high byte of the coverage word.
    if ((st.Header.coverage >> 8) == 0) {
      st.Format0 = true;
      st.Header0.nPairs = R.ReadUInt16();
      st.Header0.searchRange = R.ReadUInt16();
      st.Header0.entrySelector = R.ReadUInt16();
      st.Header0.rangeShift = R.ReadUInt16();
      // A pair takes 6 bytes, so a table of 600 bytes yields at most 100 pairs in total. The count
      // is bounded three ways: by what the subtable claims, by the bytes left and by the budget
      // left.
      const size_t n = std::min(R.Fit(st.Header0.nPairs, 6), pairBudget);
      pairBudget -= n;
      st.Pairs.resize(n);
      for (TKerningPairRec& p : st.Pairs) {
        p.key = R.ReadUInt32();
        p.value = R.ReadInt16();
      }
      // Binary search needs the keys in order; a font's order is kept when it is right.
      if (!std::is_sorted(st.Pairs.begin(), st.Pairs.end(),
                          [](const auto& a, const auto& b) { return a.key < b.key; }))
        std::stable_sort(st.Pairs.begin(), st.Pairs.end(),
                         [](const auto& a, const auto& b) { return a.key < b.key; });
    }
    const uint16_t length = st.Header.length;
    // The length was copied out first, because st is moved from here. Subtables of other formats
    // are kept too, with Format0 unset, and Apply passes over them.
    Subtables.push_back(std::move(st));
    // A length of 0 would make the next round read the same subtable again.
    if (length == 0) break;
    start += length;
  }
}

// A pair's key has the left glyph in the high half and the right one in the low half: glyphs 36
// and 57 give 36 * 65536 + 57 = 2359353. The first format 0 subtable that holds the pair decides,
// and its value is set on the right glyph. A run of fewer than two glyphs is left alone.
void TOTFKerningTable::Apply(THtLayout& Run) const {
  for (size_t i = 0; i + 1 < Run.Glyphs.size(); ++i) {
    const uint32_t key = uint32_t(Run.Glyphs[i].Glyph) << 16 | Run.Glyphs[i + 1].Glyph;
    for (const TKernSubtable& st : Subtables) {
      if (!st.Format0) continue;
      const auto it =
          std::lower_bound(st.Pairs.begin(), st.Pairs.end(), key,
                           [](const TKerningPairRec& p, uint32_t k) { return p.key < k; });
      if (it != st.Pairs.end() && it->key == key) {
        Run.Glyphs[i + 1].XOffset = it->value;
        break;
      }
    }
  }
}

// Swaps the fields in place, so a second call restores them. The pairs keep their values, and
// Apply finds the same keys before and after.
void TOTFKerningTable::SwapByteOrder() {
  auto swap = [](uint16_t& v) { v = uint16_t(v << 8 | v >> 8); };
  swap(Header.version);
  swap(Header.nTables);
  for (TKernSubtable& st : Subtables) {
    swap(st.Header.version);
    swap(st.Header.length);
    swap(st.Header.coverage);
  }
}

// ---------------------------------------------------------------------------
// Common records

void TCoverageTable::LoadFromStream(TOTFReader& S, TOTFGPOSTable& Owner) {
  // Both formats end up as one plain list of glyph ids, in which a glyph's position is its
  // coverage index. IndexOf searches by halves, so it relies on the ids being in ascending order.
  // Count stays as read: glyphs in format 1, ranges in format 2.
  Format = S.ReadUInt16();
  Count = S.ReadUInt16();
  Glyphs.clear();
  if (Format == 1) {
    Owner.Charge(Count);
    Glyphs = ReadArray(S, Count);
  } else if (Format == 2) {
    const size_t n = S.Fit(Count, 6);
    for (size_t r = 0; r < n; ++r) {
      const uint16_t first = S.ReadUInt16(), last = S.ReadUInt16();
      S.ReadUInt16();  // the coverage index of the range start follows from the order
      // Glyph ids are 16-bit: no coverage holds more than 65536 of them.
      if (last < first || Glyphs.size() + (last - first + 1u) > 65536) continue;
      // Charged before the list grows, so that a table over its budget raises before the memory is
      // taken.
      Owner.Charge(size_t(last - first) + 1);
      // The counter is wider than a glyph id so that a range ending at 65535 can finish; a 16-bit
      // counter would wrap to 0 and never pass the end.
      for (uint32_t g = first; g <= last; ++g) Glyphs.push_back(uint16_t(g));
    }
  } else {
    throw EHtFontException(u"Incorrect coverate format " + IntToStr(Format));
  }
}

void TCoverageTable::SaveToStream(TOTFWriter& S) const {
  if (Format == 1) {
    S.WriteUInt16BE(1);
    WriteCount(S, Glyphs.size());
    S.WriteUInt16Array(Glyphs);
  } else if (Format == 2) {
    // Neighbouring ids are gathered into ranges again. Glyphs 5, 6, 7 and 20 give the range 5 to 7
    // starting at coverage index 0 and the range 20 to 20 starting at index 3.
    std::vector<std::pair<size_t, size_t>> runs;  // first and last position in Glyphs
    for (size_t i = 0; i < Glyphs.size(); ++i)
      if (!runs.empty() && Glyphs[i] == uint32_t(Glyphs[runs.back().second]) + 1)
        runs.back().second = i;
      else
        runs.push_back({i, i});
    S.WriteUInt16BE(2);
    WriteCount(S, runs.size());
    for (const auto& [a, b] : runs) {
      S.WriteUInt16BE(Glyphs[a]);
      S.WriteUInt16BE(Glyphs[b]);
      S.WriteUInt16BE(uint16_t(a));
    }
  } else {
    throw EHtFontException(u"Incorrect coverate format " + IntToStr(Format));
  }
}

// The result indexes the arrays that run parallel to the coverage, such as Values, PairSets or
// Sets; -1 means not covered. Callers still compare it with the size of their array, since a file
// may cover more glyphs than it has entries for.
int32_t TCoverageTable::IndexOf(uint16_t Glyph) const {
  const auto it = std::lower_bound(Glyphs.begin(), Glyphs.end(), Glyph);
  return it != Glyphs.end() && *it == Glyph ? int32_t(it - Glyphs.begin()) : -1;
}

// Each of the low eight bits stands for one 16-bit value, so format 0x0005 takes 4 bytes. Higher
// bits add nothing.
size_t TKerningValueRecord::Size(uint16_t AFormat) {
  size_t n = 0;
  for (int b = 0; b < 8; ++b) n += (AFormat >> b & 1) * 2;
  return n;
}

// A value is stored under its bit number, not packed: format 0x0005 fills Values[0] and Values[2],
// and the others become 0. SaveToStream follows the same bit order.
void TKerningValueRecord::LoadFromStream(TOTFReader& S, uint16_t AFormat) {
  ValueFormat = AFormat;
  for (int b = 0; b < 8; ++b) Values[b] = (AFormat >> b & 1) ? S.ReadInt16() : 0;
}

void TKerningValueRecord::SaveToStream(TOTFWriter& S) const {
  for (int b = 0; b < 8; ++b)
    if (ValueFormat >> b & 1) S.WriteInt16BE(Values[b]);
}

// The values are added to what earlier lookups left, and the sums are cut to 16 bits. Only the
// first three kinds of value move a glyph here.
void TKerningValueRecord::ApplyTo(THtLayoutGlyph& G) const {
  if (ValueFormat & 1) G.XOffset = int16_t(G.XOffset + Values[0]);
  if (ValueFormat & 2) G.YOffset = int16_t(G.YOffset + Values[1]);
  if (ValueFormat & 4) G.XAdvance = int16_t(G.XAdvance + Values[2]);
}

void TGlyphAnchor::LoadFromStream(TOTFReader& S) {
  Format = S.ReadUInt16();
  X = S.ReadInt16();
  Y = S.ReadInt16();
  if (Format == 2) AnchorPoint = S.ReadUInt16();
  if (Format == 3) {
    XDevice = S.ReadUInt16();
    YDevice = S.ReadUInt16();
  }
}

void TGlyphAnchor::SaveToStream(TOTFWriter& S) const {
  // Device tables are not carried: a format-3 anchor is written without them.
  S.WriteUInt16BE(Format == 3 ? 1 : Format);
  S.WriteInt16BE(X);
  S.WriteInt16BE(Y);
  if (Format == 2) S.WriteUInt16BE(AnchorPoint);
}

// ---------------------------------------------------------------------------
// GPOS subtables

void TSingleAdjustmentTable::LoadFromStream(TOTFReader& S) {
  Format = S.ReadUInt16();
  const uint16_t cov = S.ReadUInt16();
  ValueFormat = S.ReadUInt16();
  Values.clear();
  // Format 1 has a single value for all covered glyphs, format 2 one value per coverage index;
  // Apply makes the same distinction.
  if (Format == 1) {
    Values.resize(1);
    Values[0].LoadFromStream(S, ValueFormat);
  } else if (Format == 2) {
    const uint16_t n = S.ReadUInt16();
    const size_t size = TKerningValueRecord::Size(ValueFormat);
    // With a value format of 0 the records take no bytes, so the data cannot limit their number.
    // The 16-bit count stands as it is, and the charge below accounts for it.
    Values.resize(size ? S.Fit(n, size) : n);
    Owner->Charge(Values.size());
    for (TKerningValueRecord& v : Values) v.LoadFromStream(S, ValueFormat);
  } else {
    throw EHtFontException("Unknown single position adjustment format");
  }
  // The offset counts from the start of the subtable, so S has to be a window that begins there.
  // The other subtable readers rely on the same.
  TOTFReader c = At(S, cov);
  Coverage.LoadFromStream(c, *Owner);
}

// The coverage goes last, and its offset is known only once the values are written. A zero holds
// its place and is patched afterwards; the other subtable writers work the same way.
void TSingleAdjustmentTable::SaveToStream(TOTFWriter& S) {
  const size_t start = S.Position();
  S.WriteUInt16BE(Format);
  const size_t covAt = S.Position();
  S.WriteUInt16BE(0);
  S.WriteUInt16BE(ValueFormat);
  if (Format == 2) WriteCount(S, Values.size());
  // Each record is copied so that the subtable's format can be put on it without changing the
  // original. All records must have the size that the one ValueFormat in the header promises.
  for (TKerningValueRecord v : Values) {
    v.ValueFormat = ValueFormat;
    v.SaveToStream(S);
  }
  PatchOffset(S, covAt, start, S.Position());
  Coverage.SaveToStream(S);
}

// Returns true once a value record has been found and added, even if its values are all zero. A
// glyph that is covered but has no record leaves the run unchanged.
bool TSingleAdjustmentTable::Apply(THtLayout& Run, int32_t Index, int32_t) {
  if (Index < 0 || size_t(Index) >= Run.Glyphs.size()) return false;
  const int32_t c = Coverage.IndexOf(Run.Glyphs[size_t(Index)].Glyph);
  if (c < 0) return false;
  const size_t v = Format == 1 ? 0 : size_t(c);
  if (v >= Values.size()) return false;
  Values[v].ApplyTo(Run.Glyphs[size_t(Index)]);
  return true;
}

void TDoubleAdjustmentTable::LoadFromStream(TOTFReader& S) {
  Format = S.ReadUInt16();
  const uint16_t cov = S.ReadUInt16();
  ValueFormat1 = S.ReadUInt16();
  ValueFormat2 = S.ReadUInt16();
  PairSets.clear();
  if (Format == 1) {
    const std::vector<uint16_t> offsets = ReadCounted(S);
    // A pair record is the second glyph's id and the two value records: value formats 4 and 0 make
    // 2 + 2 + 0 = 4 bytes.
    const size_t size =
        2 + TKerningValueRecord::Size(ValueFormat1) + TKerningValueRecord::Size(ValueFormat2);
    PairSets.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
      TOTFReader p = At(S, offsets[i]);
      const uint16_t n = p.ReadUInt16();
      auto& set = PairSets[i];
      set.resize(p.Fit(n, size));
      // The extra unit gives an empty set a cost as well, since thousands of offsets may lead to
      // the same one.
      Owner->Charge(set.size() + 1);
      for (TKerningPairValueRecord& r : set) {
        r.SecondGlyph = p.ReadUInt16();
        r.Value1.LoadFromStream(p, ValueFormat1);
        r.Value2.LoadFromStream(p, ValueFormat2);
      }
      // Apply finds the second glyph by binary search, which needs this order. The stable sort
      // keeps the first of several records for one glyph in front, and that one is used.
      if (!std::is_sorted(set.begin(), set.end(), [](const auto& a, const auto& b) {
            return a.SecondGlyph < b.SecondGlyph;
          }))
        std::stable_sort(set.begin(), set.end(), [](const auto& a, const auto& b) {
          return a.SecondGlyph < b.SecondGlyph;
        });
    }
    TOTFReader c = At(S, cov);
    Coverage.LoadFromStream(c, *Owner);
  } else if (Format == 2) {
    // Class pairs: the two class definitions and a value pair per pair of classes.
    ClassDef1 = S.ReadUInt16();
    ClassDef2 = S.ReadUInt16();
    Class1Count = S.ReadUInt16();
    Class2Count = S.ReadUInt16();
    const size_t record =
        TKerningValueRecord::Size(ValueFormat1) + TKerningValueRecord::Size(ValueFormat2);
    const size_t count = size_t(Class1Count) * Class2Count;
    // The records form a matrix with a row per first class. If the data ends early the leading
    // records are kept, and Apply checks its index against what is there. Records without any
    // values are not stored at all.
    ClassValues.assign(record ? std::min(count, S.Remaining() / record) : 0, {});
    Owner->Charge(ClassValues.size() + 1);
    for (auto& [v1, v2] : ClassValues) {
      v1.LoadFromStream(S, ValueFormat1);
      v2.LoadFromStream(S, ValueFormat2);
    }
    // Class 0 is never put into the map: a glyph that is not found there belongs to class 0, which
    // is how Apply reads it. A table in another format therefore leaves all glyphs in class 0.
    const auto readClasses = [this](TOTFReader C, std::unordered_map<uint16_t, uint16_t>& Map) {
      Map.clear();
      const uint16_t format = C.ReadUInt16();
      if (format == 1) {
        const uint16_t start = C.ReadUInt16();
        // The count is read before Fit runs, so Fit measures the bytes that follow the count.
        const size_t n = C.Fit(C.ReadUInt16(), 2);
        Owner->Charge(n + 1);
        for (size_t i = 0; i < n; ++i)
          if (const uint16_t k = C.ReadUInt16()) Map[uint16_t(start + i)] = k;
      } else if (format == 2) {
        const size_t n = C.Fit(C.ReadUInt16(), 6);
        for (size_t i = 0; i < n; ++i) {
          const uint16_t first = C.ReadUInt16(), last = C.ReadUInt16(), k = C.ReadUInt16();
          if (k == 0 || last < first) continue;
          Owner->Charge(size_t(last - first) + 1);
          for (uint32_t g = first; g <= last; ++g) Map[uint16_t(g)] = k;
        }
      }
    };
    readClasses(At(S, ClassDef1), Classes1);
    readClasses(At(S, ClassDef2), Classes2);
    TOTFReader c = At(S, cov);
    Coverage.LoadFromStream(c, *Owner);
  }
}

// Writes glyph pairs only; for class pairs it returns without output. SaveLookups asks CanWrite
// before it calls a subtable's writer.
void TDoubleAdjustmentTable::SaveToStream(TOTFWriter& S) {
  if (Format != 1) return;
  const size_t start = S.Position();
  S.WriteUInt16BE(1);
  const size_t covAt = S.Position();
  S.WriteUInt16BE(0);
  S.WriteUInt16BE(ValueFormat1);
  S.WriteUInt16BE(ValueFormat2);
  WriteCount(S, PairSets.size());
  const size_t offAt = S.Position();
  S.WriteZeros(2 * PairSets.size());
  for (size_t i = 0; i < PairSets.size(); ++i) {
    PatchOffset(S, offAt + 2 * i, start, S.Position());
    WriteCount(S, PairSets[i].size());
    // The copy lets both value formats be set to those of the header, which fix the record size
    // for every pair.
    for (TKerningPairValueRecord r : PairSets[i]) {
      S.WriteUInt16BE(r.SecondGlyph);
      r.Value1.ValueFormat = ValueFormat1;
      r.Value2.ValueFormat = ValueFormat2;
      r.Value1.SaveToStream(S);
      r.Value2.SaveToStream(S);
    }
  }
  PatchOffset(S, covAt, start, S.Position());
  Coverage.SaveToStream(S);
}

bool TDoubleAdjustmentTable::Apply(THtLayout& Run, int32_t Index, int32_t) {
  if (Index < 0 || size_t(Index) + 1 >= Run.Glyphs.size()) return false;
  if (Format == 2) {
    const uint16_t first = Run.Glyphs[size_t(Index)].Glyph;
    // Class 0 takes in every unlisted glyph, so it is the coverage that limits which first glyphs
    // the subtable touches.
    if (Coverage.IndexOf(first) < 0) return false;
    const auto classOf = [](const std::unordered_map<uint16_t, uint16_t>& Map, uint16_t G) {
      const auto it = Map.find(G);
      return it == Map.end() ? uint16_t(0) : it->second;
    };
    const size_t c1 = classOf(Classes1, first);
    const size_t c2 = classOf(Classes2, Run.Glyphs[size_t(Index) + 1].Glyph);
    if (c1 >= Class1Count || c2 >= Class2Count) return false;
    // Rows belong to the first glyph's class: with 5 second classes, classes 2 and 3 lead to
    // record 2 * 5 + 3 = 13.
    const size_t k = c1 * Class2Count + c2;
    if (k >= ClassValues.size()) return false;
    ClassValues[k].first.ApplyTo(Run.Glyphs[size_t(Index)]);
    ClassValues[k].second.ApplyTo(Run.Glyphs[size_t(Index) + 1]);
    return true;
  }
  const int32_t c = Coverage.IndexOf(Run.Glyphs[size_t(Index)].Glyph);
  if (c < 0 || size_t(c) >= PairSets.size()) return false;
  const auto& set = PairSets[size_t(c)];
  const uint16_t second = Run.Glyphs[size_t(Index) + 1].Glyph;
  // The set belongs to the first glyph through its coverage index, so only the second glyph is
  // left to search for.
  const auto it = std::lower_bound(
      set.begin(), set.end(), second,
      [](const TKerningPairValueRecord& r, uint16_t g) { return r.SecondGlyph < g; });
  if (it == set.end() || it->SecondGlyph != second) return false;
  it->Value1.ApplyTo(Run.Glyphs[size_t(Index)]);
  it->Value2.ApplyTo(Run.Glyphs[size_t(Index) + 1]);
  return true;
}

void TMarktoBaseAdjustmentTable::LoadFromStream(TOTFReader& S) {
  Format = S.ReadUInt16();
  const uint16_t markCov = S.ReadUInt16(), baseCov = S.ReadUInt16();
  ClassCount = S.ReadUInt16();
  const uint16_t markArray = S.ReadUInt16(), baseArray = S.ReadUInt16();
  TOTFReader m = At(S, markArray);
  const uint16_t nMarks = m.ReadUInt16();
  Marks.resize(m.Fit(nMarks, 4));
  Owner->Charge(Marks.size());
  for (size_t i = 0; i < Marks.size(); ++i) {
    // A mark record is 4 bytes after the 2-byte count, so record 3 is at byte 14. Its anchor
    // offset counts from the mark array, not from the subtable.
    m.Seek(2 + 4 * i);
    Marks[i].Class = m.ReadUInt16();
    TOTFReader a = At(m, m.ReadUInt16());
    Marks[i].Anchor.LoadFromStream(a);
  }
  TOTFReader b = At(S, baseArray);
  const uint16_t nBases = b.ReadUInt16();
  // Each base has one 16-bit anchor offset per mark class. Without classes such a row would have
  // no size to divide the data by, so no bases are read.
  Bases.assign(ClassCount ? b.Fit(nBases, 2 * size_t(ClassCount)) : 0, {});
  Owner->Charge(Bases.size() * ClassCount);
  for (size_t i = 0; i < Bases.size(); ++i) {
    Bases[i].resize(ClassCount);
    for (size_t k = 0; k < ClassCount; ++k) {
      // With 3 classes, class 1 of base 2 is at byte 2 + 2 * (2 * 3 + 1) = 16 of the base array.
      b.Seek(2 + 2 * (i * ClassCount + k));
      const uint16_t off = b.ReadUInt16();
      // An offset of 0 means that the base has no anchor for this class; the default anchor stays,
      // so that every row keeps its full length.
      if (off == 0) continue;
      TOTFReader a = At(b, off);
      Bases[i][k].LoadFromStream(a);
    }
  }
  TOTFReader mc = At(S, markCov), bc = At(S, baseCov);
  MarkCoverage.LoadFromStream(mc, *Owner);
  BaseCoverage.LoadFromStream(bc, *Owner);
}

void TMarktoBaseAdjustmentTable::SaveToStream(TOTFWriter& S) {
  const size_t start = S.Position();
  S.WriteUInt16BE(Format);
  // From hdr on come the mark coverage offset at 0, the base coverage offset at 2, the class count
  // at 4, the mark array offset at 6 and the base array offset at 8. The count is known and
  // written at once; the offsets are patched as each part begins.
  const size_t hdr = S.Position();
  S.WriteZeros(10);
  S.WriteAt(std::array<uint8_t, 2>{uint8_t(ClassCount >> 8), uint8_t(ClassCount)}.data(), 2,
            hdr + 4);
  // The mark array.
  const size_t markArray = S.Position();
  PatchOffset(S, hdr + 6, start, markArray);
  WriteCount(S, Marks.size());
  for (const TMarkRecord& r : Marks) {
    S.WriteUInt16BE(r.Class);
    S.WriteUInt16BE(0);
  }
  // The anchors follow all the mark records, and their offsets count from markArray. The base
  // anchors below are laid out the same way after their offset matrix.
  for (size_t i = 0; i < Marks.size(); ++i) {
    PatchOffset(S, markArray + 2 + 4 * i + 2, markArray, S.Position());
    Marks[i].Anchor.SaveToStream(S);
  }
  // The base array.
  const size_t baseArray = S.Position();
  PatchOffset(S, hdr + 8, start, baseArray);
  WriteCount(S, Bases.size());
  S.WriteZeros(2 * Bases.size() * ClassCount);
  for (size_t i = 0; i < Bases.size(); ++i)
    for (size_t k = 0; k < ClassCount && k < Bases[i].size(); ++k) {
      PatchOffset(S, baseArray + 2 + 2 * (i * ClassCount + k), baseArray, S.Position());
      Bases[i][k].SaveToStream(S);
    }
  PatchOffset(S, hdr, start, S.Position());
  MarkCoverage.SaveToStream(S);
  PatchOffset(S, hdr + 2, start, S.Position());
  BaseCoverage.SaveToStream(S);
}

// Index names the base, and the mark is the glyph right after it. The mark's class picks the
// anchor in the base's row, and only the mark is moved. Nothing happens if either glyph is not
// covered or the class is outside the row.
bool TMarktoBaseAdjustmentTable::Apply(THtLayout& Run, int32_t Index, int32_t) {
  if (Index < 0 || size_t(Index) + 1 >= Run.Glyphs.size()) return false;
  THtLayoutGlyph& base = Run.Glyphs[size_t(Index)];
  THtLayoutGlyph& mark = Run.Glyphs[size_t(Index) + 1];
  const int32_t m = MarkCoverage.IndexOf(mark.Glyph);
  const int32_t b = BaseCoverage.IndexOf(base.Glyph);
  if (m < 0 || b < 0 || size_t(m) >= Marks.size() || size_t(b) >= Bases.size()) return false;
  const TMarkRecord& r = Marks[size_t(m)];
  if (r.Class >= Bases[size_t(b)].size()) return false;
  const TGlyphAnchor& a = Bases[size_t(b)][r.Class];
  mark.XOffset = int16_t(mark.XOffset + r.Anchor.X - a.X);
  mark.YOffset = int16_t(mark.YOffset + r.Anchor.Y - a.Y);
  return true;
}

// ---------------------------------------------------------------------------
// GSUB subtables

void TSingleSubLookupTable::LoadFromStream(TOTFReader& S) {
  Format = S.ReadUInt16();
  const uint16_t cov = S.ReadUInt16();
  Substitutes.clear();
  // Format 1 has one number to add to any covered glyph id; format 2 lists a substitute per
  // coverage index.
  if (Format == 1) {
    Delta = S.ReadInt16();
  } else if (Format == 2) {
    Substitutes = ReadCounted(S);
    Owner->Charge(Substitutes.size());
  }
  TOTFReader c = At(S, cov);
  Coverage.LoadFromStream(c, *Owner);
}

void TSingleSubLookupTable::SaveToStream(TOTFWriter& S) {
  const size_t start = S.Position();
  S.WriteUInt16BE(Format);
  const size_t covAt = S.Position();
  S.WriteUInt16BE(0);
  if (Format == 1)
    S.WriteInt16BE(Delta);
  else {
    WriteCount(S, Substitutes.size());
    S.WriteUInt16Array(Substitutes);
  }
  PatchOffset(S, covAt, start, S.Position());
  Coverage.SaveToStream(S);
}

bool TSingleSubLookupTable::Apply(THtLayout& Run, int32_t Index, int32_t) {
  if (Index < 0 || size_t(Index) >= Run.Glyphs.size()) return false;
  uint16_t& g = Run.Glyphs[size_t(Index)].Glyph;
  const int32_t c = Coverage.IndexOf(g);
  if (c < 0) return false;
  // The sum is taken modulo 65536: glyph 10 with Delta -3 becomes 7, and glyph 65535 with Delta 2
  // becomes 1.
  if (Format == 1)
    g = uint16_t(g + Delta);
  else if (size_t(c) < Substitutes.size())
    g = Substitutes[size_t(c)];
  else
    return false;
  return true;
}

void TAlternateSubAdjustmentTable::LoadFromStream(TOTFReader& S) {
  Format = S.ReadUInt16();
  const uint16_t cov = S.ReadUInt16();
  const std::vector<uint16_t> offsets = ReadCounted(S);
  Sets.assign(offsets.size(), {});
  for (size_t i = 0; i < offsets.size(); ++i) {
    TOTFReader a = At(S, offsets[i]);
    Sets[i] = ReadCounted(a);
    Owner->Charge(Sets[i].size() + 1);
  }
  TOTFReader c = At(S, cov);
  Coverage.LoadFromStream(c, *Owner);
}

void TAlternateSubAdjustmentTable::SaveToStream(TOTFWriter& S) {
  const size_t start = S.Position();
  S.WriteUInt16BE(Format);
  const size_t covAt = S.Position();
  S.WriteUInt16BE(0);
  WriteCount(S, Sets.size());
  const size_t offAt = S.Position();
  S.WriteZeros(2 * Sets.size());
  for (size_t i = 0; i < Sets.size(); ++i) {
    PatchOffset(S, offAt + 2 * i, start, S.Position());
    WriteCount(S, Sets[i].size());
    S.WriteUInt16Array(Sets[i]);
  }
  PatchOffset(S, covAt, start, S.Position());
  Coverage.SaveToStream(S);
}

bool TAlternateSubAdjustmentTable::Apply(THtLayout& Run, int32_t Index, int32_t) {
  if (Index < 0 || size_t(Index) >= Run.Glyphs.size()) return false;
  const int32_t c = Coverage.IndexOf(Run.Glyphs[size_t(Index)].Glyph);
  if (c < 0 || size_t(c) >= Sets.size() || Sets[size_t(c)].empty()) return false;
  // The first alternate of the set is taken; nothing in the run selects another one.
  Run.Glyphs[size_t(Index)].Glyph = Sets[size_t(c)][0];
  return true;
}

void TLigatureSubAdjustmentTable::LoadFromStream(TOTFReader& S) {
  Format = S.ReadUInt16();
  const uint16_t cov = S.ReadUInt16();
  const std::vector<uint16_t> offsets = ReadCounted(S);
  Sets.assign(offsets.size(), {});
  for (size_t i = 0; i < offsets.size(); ++i) {
    TOTFReader set = At(S, offsets[i]);
    const std::vector<uint16_t> ligs = ReadCounted(set);
    Owner->Charge(ligs.size() + 1);
    for (uint16_t off : ligs) {
      TOTFReader l = At(set, off);
      TLigature lig;
      lig.LigGlyph = l.ReadUInt16();
      const uint16_t n = l.ReadUInt16();
      // The count includes the first glyph, which the coverage already names. A ligature of three
      // glyphs has the count 3 and two stored components. A count of 0 is kept from wrapping when
      // 1 is subtracted.
      if (n > 0) lig.Components = ReadArray(l, n - 1u);
      Owner->Charge(lig.Components.size() + 1);
      Sets[i].push_back(std::move(lig));
    }
  }
  TOTFReader c = At(S, cov);
  Coverage.LoadFromStream(c, *Owner);
}

void TLigatureSubAdjustmentTable::SaveToStream(TOTFWriter& S) {
  const size_t start = S.Position();
  S.WriteUInt16BE(Format);
  const size_t covAt = S.Position();
  S.WriteUInt16BE(0);
  WriteCount(S, Sets.size());
  const size_t offAt = S.Position();
  S.WriteZeros(2 * Sets.size());
  for (size_t i = 0; i < Sets.size(); ++i) {
    const size_t set = S.Position();
    PatchOffset(S, offAt + 2 * i, start, set);
    WriteCount(S, Sets[i].size());
    S.WriteZeros(2 * Sets[i].size());
    for (size_t k = 0; k < Sets[i].size(); ++k) {
      PatchOffset(S, set + 2 + 2 * k, set, S.Position());
      S.WriteUInt16BE(Sets[i][k].LigGlyph);
      // The stored components lack the first glyph, so it is added back to the count.
      WriteCount(S, Sets[i][k].Components.size() + 1);
      S.WriteUInt16Array(Sets[i][k].Components);
    }
  }
  PatchOffset(S, covAt, start, S.Position());
  Coverage.SaveToStream(S);
}

// Ligatures are tried in stored order and the first match wins, so a longer one has to stand
// before a shorter one with the same beginning. A match replaces the first glyph and removes the
// others, which shortens the run; callers must check their indices again afterwards.
bool TLigatureSubAdjustmentTable::Apply(THtLayout& Run, int32_t Index, int32_t) {
  if (Index < 0 || size_t(Index) >= Run.Glyphs.size()) return false;
  const size_t i = size_t(Index);
  const int32_t c = Coverage.IndexOf(Run.Glyphs[i].Glyph);
  if (c < 0 || size_t(c) >= Sets.size()) return false;
  for (const TLigature& lig : Sets[size_t(c)]) {
    const size_t n = lig.Components.size();
    if (!Owner->Work(1 + n)) return false;
    // The last component would be at i + n, which must be inside the run. In a run of 5 glyphs
    // with i = 3, one component fits and two do not.
    if (i + n >= Run.Glyphs.size()) continue;
    bool match = true;
    for (size_t k = 0; k < n && match; ++k)
      match = Run.Glyphs[i + 1 + k].Glyph == lig.Components[k];
    if (!match) continue;
    Run.Glyphs[i].Glyph = lig.LigGlyph;
    Run.Glyphs.erase(Run.Glyphs.begin() + ptrdiff_t(i + 1),
                     Run.Glyphs.begin() + ptrdiff_t(i + 1 + n));
    return true;
  }
  return false;
}

void TChainedSubTable::LoadFromStream(TOTFReader& S) {
  Format = S.ReadUInt16();
  auto readRecords = [&](TOTFReader& R, std::vector<TSequenceLookupRecord>& Out) {
    const uint16_t n = R.ReadUInt16();
    Out.resize(R.Fit(n, 4));
    Owner->Charge(Out.size() + 1);
    for (TSequenceLookupRecord& r : Out) {
      r.SequenceIndex = R.ReadUInt16();
      r.LookupListIndex = R.ReadUInt16();
    }
  };
  if (Format == 1) {
    const uint16_t cov = S.ReadUInt16();
    const std::vector<uint16_t> sets = ReadCounted(S);
    RuleSets.assign(sets.size(), {});
    for (size_t i = 0; i < sets.size(); ++i) {
      TOTFReader set = At(S, sets[i]);
      const std::vector<uint16_t> rules = ReadCounted(set);
      Owner->Charge(rules.size() + 1);
      for (uint16_t off : rules) {
        TOTFReader r = At(set, off);
        TChainedSeqRule rule;
        rule.Backtrack = ReadCounted(r);
        const uint16_t n = r.ReadUInt16();
        // As with ligatures, the count includes the first input glyph, which the coverage stands
        // for.
        if (n > 0) rule.Input = ReadArray(r, n - 1u);
        rule.Lookahead = ReadCounted(r);
        readRecords(r, rule.Records);
        Owner->Charge(rule.Backtrack.size() + rule.Input.size() + rule.Lookahead.size());
        RuleSets[i].push_back(std::move(rule));
      }
    }
    TOTFReader c = At(S, cov);
    Coverage.LoadFromStream(c, *Owner);
  } else if (Format == 3) {
    auto readCoverages = [&](std::vector<TCoverageTable>& Out) {
      const std::vector<uint16_t> offsets = ReadCounted(S);
      Out.assign(offsets.size(), {});
      for (size_t i = 0; i < offsets.size(); ++i) {
        TOTFReader c = At(S, offsets[i]);
        Out[i].LoadFromStream(c, *Owner);
      }
    };
    // The three lists and the records follow one another in the data, and each call moves S on to
    // the next, so this order is fixed.
    readCoverages(BacktrackCoverage);
    readCoverages(InputCoverage);
    readCoverages(LookaheadCoverage);
    readRecords(S, Records);
  }
}

void TChainedSubTable::SaveToStream(TOTFWriter& S) {
  const size_t start = S.Position();
  auto writeRecords = [&](const std::vector<TSequenceLookupRecord>& R) {
    WriteCount(S, R.size());
    for (const TSequenceLookupRecord& r : R) {
      S.WriteUInt16BE(r.SequenceIndex);
      S.WriteUInt16BE(r.LookupListIndex);
    }
  };
  if (Format == 1) {
    S.WriteUInt16BE(1);
    const size_t covAt = S.Position();
    S.WriteUInt16BE(0);
    WriteCount(S, RuleSets.size());
    const size_t offAt = S.Position();
    S.WriteZeros(2 * RuleSets.size());
    for (size_t i = 0; i < RuleSets.size(); ++i) {
      const size_t set = S.Position();
      PatchOffset(S, offAt + 2 * i, start, set);
      WriteCount(S, RuleSets[i].size());
      S.WriteZeros(2 * RuleSets[i].size());
      for (size_t k = 0; k < RuleSets[i].size(); ++k) {
        const TChainedSeqRule& rule = RuleSets[i][k];
        PatchOffset(S, set + 2 + 2 * k, set, S.Position());
        WriteCount(S, rule.Backtrack.size());
        S.WriteUInt16Array(rule.Backtrack);
        WriteCount(S, rule.Input.size() + 1);
        S.WriteUInt16Array(rule.Input);
        WriteCount(S, rule.Lookahead.size());
        S.WriteUInt16Array(rule.Lookahead);
        writeRecords(rule.Records);
      }
    }
    PatchOffset(S, covAt, start, S.Position());
    Coverage.SaveToStream(S);
  } else if (Format == 3) {
    S.WriteUInt16BE(3);
    // Holds the places of the coverage offsets in the order backtrack, input, lookahead. The loop
    // that writes the coverages goes through the lists in the same order, which is what makes
    // at[k] belong to the right one.
    std::vector<size_t> at;
    for (const auto* list : {&BacktrackCoverage, &InputCoverage, &LookaheadCoverage}) {
      WriteCount(S, list->size());
      for (size_t i = 0; i < list->size(); ++i) {
        at.push_back(S.Position());
        S.WriteUInt16BE(0);
      }
    }
    writeRecords(Records);
    size_t k = 0;
    for (const auto* list : {&BacktrackCoverage, &InputCoverage, &LookaheadCoverage})
      for (const TCoverageTable& c : *list) {
        PatchOffset(S, at[k++], start, S.Position());
        c.SaveToStream(S);
      }
  }
}

// SequenceIndex counts from the first input glyph, at Index. The records run in order, each on the
// run as the one before left it, so a ligature made by one record shifts the glyphs that later
// records reach. Depth grows with each nested call, which ends lookups that call each other in a
// circle.
void TChainedSubTable::ApplyRecords(const std::vector<TSequenceLookupRecord>& R, THtLayout& Run,
                                    int32_t Index, int32_t Depth) {
  for (const TSequenceLookupRecord& r : R) {
    if (!Owner->Work()) return;
    // The run may have shortened under an earlier record: the index is checked each time.
    const int64_t at = int64_t(Index) + r.SequenceIndex;
    if (at >= int64_t(Run.Glyphs.size())) continue;
    Owner->ApplyLookup(r.LookupListIndex, Run, int32_t(at), Depth + 1);
  }
}

// True means that the context matched, even if none of its records changed the run. For
// StopAtFirst this counts like a substitution. Formats other than 1 and 3 never match.
bool TChainedSubTable::Apply(THtLayout& Run, int32_t Index, int32_t Depth) {
  if (Depth >= kMaxLookupDepth || Index < 0 || size_t(Index) >= Run.Glyphs.size()) return false;
  const auto& g = Run.Glyphs;
  const size_t i = size_t(Index);
  if (Format == 1) {
    const int32_t c = Coverage.IndexOf(g[i].Glyph);
    if (c < 0 || size_t(c) >= RuleSets.size()) return false;
    for (const TChainedSeqRule& rule : RuleSets[size_t(c)]) {
      if (!Owner->Work(1 + rule.Backtrack.size() + rule.Input.size() + rule.Lookahead.size()))
        return false;
      // The backtrack glyphs must all lie before i, and the input and lookahead glyphs after it
      // inside the run. These checks come first because the loops below index the run without
      // testing.
      if (rule.Backtrack.size() > i) continue;
      if (i + rule.Input.size() + rule.Lookahead.size() >= g.size()) continue;
      bool match = true;
      for (size_t k = 0; k < rule.Input.size() && match; ++k)
        match = g[i + 1 + k].Glyph == rule.Input[k];
      for (size_t k = 0; k < rule.Lookahead.size() && match; ++k)
        match = g[i + 1 + rule.Input.size() + k].Glyph == rule.Lookahead[k];
      // Backtrack glyphs are stored nearest first: entry 0 is compared with glyph i - 1 and entry
      // 1 with glyph i - 2.
      for (size_t k = 0; k < rule.Backtrack.size() && match; ++k)
        match = g[i - 1 - k].Glyph == rule.Backtrack[k];
      if (!match) continue;
      const std::vector<TSequenceLookupRecord> records = rule.Records;
      ApplyRecords(records, Run, Index, Depth);
      return true;
    }
    return false;
  }
  if (Format == 3) {
    if (InputCoverage.empty() ||
        !Owner->Work(InputCoverage.size() + BacktrackCoverage.size() + LookaheadCoverage.size()))
      return false;
    // InputCoverage includes the glyph at i itself, unlike the input list of format 1, so a
    // context that exactly reaches the end of the run still fits: i = 2 with two inputs and one
    // lookahead needs 5 glyphs.
    if (i + InputCoverage.size() + LookaheadCoverage.size() > g.size()) return false;
    if (i < BacktrackCoverage.size()) return false;
    for (size_t k = 0; k < InputCoverage.size(); ++k)
      if (InputCoverage[k].IndexOf(g[i + k].Glyph) < 0) return false;
    for (size_t k = 0; k < BacktrackCoverage.size(); ++k)
      if (BacktrackCoverage[k].IndexOf(g[i - 1 - k].Glyph) < 0) return false;
    for (size_t k = 0; k < LookaheadCoverage.size(); ++k)
      if (LookaheadCoverage[k].IndexOf(g[i + InputCoverage.size() + k].Glyph) < 0) return false;
    ApplyRecords(Records, Run, Index, Depth);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// GPOS and GSUB tables

TOTFGPOSTable::~TOTFGPOSTable() = default;

// FBudget counts up over one load and is reset by LoadFromStream. A table of 1000 bytes may use 8
// * 1000 + 65536 = 73536 units, and the fixed limit of 8388608 units takes over for tables above
// 1040384 bytes. The exception ends the parse.
void TOTFGPOSTable::Charge(size_t Units) {
  FBudget += Units;
  // A sound table reads less than one item per two bytes; sharing may repeat a few.
  // However large the table, its objects stay within a few hundred megabytes.
  if (FBudget > std::min(8 * Data.size() + (size_t(1) << 16), size_t(8) << 20))
    throw EHtFontException("Font layout table too complex");
}

// Parsed becomes true only after the whole table has been read. When reading is skipped or fails
// it stays false, SaveToStream writes the raw bytes and Apply finds no scripts. A failure is
// passed on to the caller, but the table object remains usable for saving.
void TOTFGPOSTable::LoadFromStream(TOTFReader& S, uint32_t ALength, uint32_t ATag) {
  TOTFUnknownTable::LoadFromStream(S, ALength, ATag);
  Lookups.clear();
  Features.clear();
  Scripts.clear();
  Parsed = false;
  Modified = false;
  if (Font && Font->KeepLayoutRaw) return;
  TOTFReader R(Data);
  FBudget = 0;
  try {
    ParseTable(R);
  } catch (const EHtFontException&) {
    // What was read so far goes; the bytes stay and are written back as they are.
    Lookups.clear();
    Features.clear();
    Scripts.clear();
    throw;
  }
  Parsed = true;
}

// The three lists refer to each other by position: a language names features, and a feature names
// lookups. Their stored order is therefore kept. The indices are not checked while reading; each
// use compares them with the list's size.
void TOTFGPOSTable::ParseTable(TOTFReader& S) {
  const uint16_t major = S.ReadUInt16(), minor = S.ReadUInt16();
  Version = uint32_t(major) << 16 | minor;
  const uint16_t scriptList = S.ReadUInt16(), featureList = S.ReadUInt16(),
                 lookupList = S.ReadUInt16();
  // 1. Scripts.
  if (scriptList) {
    TOTFReader L = At(S, scriptList);
    const uint16_t n = L.ReadUInt16();
    const size_t count = L.Fit(n, 6);
    for (size_t i = 0; i < count; ++i) {
      L.Seek(2 + 6 * i);
      const uint32_t tag = L.ReadUInt32();
      TOTFReader sc = At(L, L.ReadUInt16());
      TOTFScript script;
      script.Tag = LittleKey(tag);
      const uint16_t defOff = sc.ReadUInt16();
      const uint16_t nl = sc.ReadUInt16();
      auto readLang = [&](TOTFReader& ls, uint32_t langTag) {
        TOTFLang lang;
        lang.Tag = langTag;
        lang.LookupOrder = ls.ReadUInt16();
        lang.ReqFeatureIndex = ls.ReadUInt16();
        lang.FeatureIndexes = ReadCounted(ls);
        Charge(lang.FeatureIndexes.size() + 1);
        script.Langs.push_back(std::move(lang));
      };
      const size_t nLangs = sc.Fit(nl, 6);
      for (size_t k = 0; k < nLangs; ++k) {
        sc.Seek(4 + 6 * k);
        const uint32_t langTag = sc.ReadUInt32();
        TOTFReader ls = At(sc, sc.ReadUInt16());
        readLang(ls, LittleKey(langTag));
      }
      // The default language is read after the named ones so that it ends up last. Apply and
      // AddLigature work with Langs.back(), which is the default language whenever the script has
      // one.
      if (defOff) {
        TOTFReader ls = At(sc, defOff);
        readLang(ls, LittleKey(OTFTag("dflt")));
        script.DefaultLang = int32_t(script.Langs.size()) - 1;
      }
      Charge(1);
      // A script tag that appears twice keeps its later entry.
      Scripts[script.Tag] = std::move(script);
    }
  }
  // 2. Features.
  if (featureList) {
    TOTFReader L = At(S, featureList);
    const uint16_t n = L.ReadUInt16();
    Features.resize(L.Fit(n, 6));
    for (size_t i = 0; i < Features.size(); ++i) {
      L.Seek(2 + 6 * i);
      TFeatureTableHeader& f = Features[i];
      f.Tag = L.ReadUInt32();
      f.RegistryIndex = FeatureRegistryIndex(f.Tag);
      TOTFReader ft = At(L, L.ReadUInt16());
      f.FeatureParams = ft.ReadUInt16();
      f.LookupListIndexes = ReadCounted(ft);
      f.LookupCount = uint16_t(f.LookupListIndexes.size());
      Charge(f.LookupListIndexes.size() + 1);
    }
  }
  // 3. Lookups.
  if (lookupList) {
    TOTFReader L = At(S, lookupList);
    LoadLookups(L);
  }
}

void TOTFGPOSTable::LoadLookups(TOTFReader& S) {
  const std::vector<uint16_t> offsets = ReadCounted(S);
  for (uint16_t off : offsets) {
    TOTFReader l = At(S, off);
    auto lookup = std::make_unique<TLookupTable>();
    lookup->LookupType = l.ReadUInt16();
    lookup->LookupFlag = l.ReadUInt16();
    lookup->SubtableOffsets = ReadCounted(l);
    lookup->SubTableCount = uint16_t(lookup->SubtableOffsets.size());
    // This field exists only when the flag bit is set and comes after the subtable offsets, so it
    // has to be read after them.
    if (lookup->LookupFlag & 0x10) lookup->MarkFilteringSet = l.ReadUInt16();
    Charge(lookup->SubtableOffsets.size() + 1);
    // An extension lookup: each subtable is a record of the real type and a
    // 32-bit offset to the real subtable (large kerning tables use them).
    lookup->Extension = lookup->LookupType == ExtensionLookupType();
    if (lookup->Extension && !lookup->SubtableOffsets.empty()) {
      // The real type is taken from the first subtable's extension record, since the lookup itself
      // names only the extension type.
      TOTFReader first = At(l, lookup->SubtableOffsets[0]);
      first.ReadUInt16();
      lookup->ExtensionType = first.ReadUInt16();
    }
    const uint16_t type = lookup->Extension ? lookup->ExtensionType : lookup->LookupType;
    // An unsupported lookup gets no subtables but is still added to the list below; leaving it out
    // would shift the lookup indices that features and chained rules use. An extension record that
    // names the extension type again counts as unsupported.
    lookup->Supported = type != ExtensionLookupType() && SubtableClass(type) != nullptr;
    if (lookup->Supported)
      for (uint16_t so : lookup->SubtableOffsets) {
        std::unique_ptr<TLookupSubtable> st = SubtableClass(type);
        TOTFReader sr = At(l, so);
        if (lookup->Extension) {
          const uint16_t format = sr.ReadUInt16();
          const uint16_t realType = sr.ReadUInt16();
          const uint32_t offset = sr.ReadUInt32();
          // (Every record of one lookup names the same type.)
          if (format != 1 || realType != type) continue;
          // The 32-bit offset counts from the extension record, not from the lookup: a record at
          // byte 20 of the lookup with offset 400 leads to byte 420.
          sr = At(At(l, so), offset);
        }
        st->LoadFromStream(sr);
        lookup->Subtables.push_back(std::move(st));
      }
    Lookups.push_back(std::move(lookup));
  }
}

// A null result marks a type that this table cannot interpret. The same number means something
// else in GSUB, which overrides this method, so LoadLookups must ask the table itself.
std::unique_ptr<TLookupSubtable> TOTFGPOSTable::SubtableClass(uint16_t LookupType) {
  switch (LookupType) {
    case 1:
      return std::make_unique<TSingleAdjustmentTable>(this);
    case 2:
      return std::make_unique<TDoubleAdjustmentTable>(this);
    case 4:
      return std::make_unique<TMarktoBaseAdjustmentTable>(this);
    default:
      return nullptr;
  }
}

std::unique_ptr<TLookupSubtable> TOTFGSUBTable::SubtableClass(uint16_t LookupType) {
  switch (LookupType) {
    case 1:
      return std::make_unique<TSingleSubLookupTable>(this);
    case 3:
      return std::make_unique<TAlternateSubAdjustmentTable>(this);
    case 4:
      return std::make_unique<TLigatureSubAdjustmentTable>(this);
    case 6:
      return std::make_unique<TChainedSubTable>(this);
    default:
      return nullptr;
  }
}

// A single lookup that cannot be written decides for the whole table, because writing the rest
// would drop its rules.
bool TOTFGPOSTable::Writable() const {
  for (const auto& l : Lookups) {
    if (!l->Supported || l->Extension) return false;
    for (const auto& st : l->Subtables)
      if (!st->CanWrite()) return false;
  }
  return true;
}

void TOTFGPOSTable::SaveToStream(TOTFWriter& S) {
  // Raw bytes stand for what cannot be written, unless the table has been changed since.
  if (!Parsed || (!Modified && !Writable())) {
    TOTFUnknownTable::SaveToStream(S);
    return;
  }
  // The table is built in a writer of its own, so an overflow halfway through leaves S untouched
  // and the raw bytes can still be written in its place.
  TOTFWriter W;
  try {
    SaveParsed(W);
  } catch (const EHtFontException&) {
    // After a change the raw bytes no longer match the table, so the error goes to the caller
    // instead of silently losing the change.
    if (Modified) throw;
    TOTFUnknownTable::SaveToStream(S);
    return;
  }
  S.Write(W.Bytes());
}

void TOTFGPOSTable::SaveParsed(TOTFWriter& S) {
  const size_t start = S.Position();
  S.WriteZeros(14);
  uint16_t offs[3] = {0, 0, 0};
  // Records where a list begins, measured from the table's start. A list that is not written keeps
  // offset 0, which ParseTable reads as absent.
  auto mark = [&](int k) {
    const size_t v = S.Position() - start;
    if (v > 0xFFFF) throw EHtFontException("Font layout table offset overflow");
    offs[k] = uint16_t(v);
  };
  // Script list, by tag as the file spells it.
  if (!Scripts.empty()) {
    mark(0);
    const size_t list = S.Position();
    std::vector<const TOTFScript*> order;
    // The held tags are reversed, so ordering by them would compare the last letter first and put
    // "grek" before "cyrl". The sort turns them back to get the order of the file.
    for (const auto& [k, sc] : Scripts) order.push_back(&sc);
    std::sort(order.begin(), order.end(), [](const TOTFScript* a, const TOTFScript* b) {
      return LittleKey(a->Tag) < LittleKey(b->Tag);
    });
    WriteCount(S, order.size());
    for (const TOTFScript* sc : order) {
      S.WriteUInt32BE(LittleKey(sc->Tag));
      S.WriteUInt16BE(0);
    }
    auto writeLang = [&](const TOTFLang& l) {
      S.WriteUInt16BE(l.LookupOrder);
      S.WriteUInt16BE(l.ReqFeatureIndex);
      WriteCount(S, l.FeatureIndexes.size());
      S.WriteUInt16Array(l.FeatureIndexes);
    };
    for (size_t i = 0; i < order.size(); ++i) {
      const TOTFScript& sc = *order[i];
      const size_t st = S.Position();
      PatchOffset(S, list + 2 + 6 * i + 4, list, st);
      const bool hasDef = sc.DefaultLang >= 0 && size_t(sc.DefaultLang) < sc.Langs.size();
      const size_t nRec = sc.Langs.size() - (hasDef ? 1 : 0);
      // The default language is written straight after the language records, so its offset is
      // known already: a 4-byte header and 2 records of 6 bytes put it at 16. A script without a
      // default language has 0 here.
      S.WriteUInt16BE(hasDef ? uint16_t(4 + 6 * nRec) : 0);
      WriteCount(S, nRec);
      const size_t recAt = S.Position();
      for (size_t k = 0; k < sc.Langs.size(); ++k)
        if (!hasDef || int32_t(k) != sc.DefaultLang) {
          S.WriteUInt32BE(LittleKey(sc.Langs[k].Tag));
          S.WriteUInt16BE(0);
        }
      if (hasDef) writeLang(sc.Langs[size_t(sc.DefaultLang)]);
      // r counts the records written and k the entries of Langs; they drift apart once the default
      // language, which has no record, has been passed.
      size_t r = 0;
      for (size_t k = 0; k < sc.Langs.size(); ++k)
        if (!hasDef || int32_t(k) != sc.DefaultLang) {
          PatchOffset(S, recAt + 6 * r + 4, st, S.Position());
          writeLang(sc.Langs[k]);
          ++r;
        }
    }
  }
  // Feature list, in stored order.
  if (!Features.empty()) {
    mark(1);
    const size_t list = S.Position();
    WriteCount(S, Features.size());
    // All records come first with empty offsets, and the loop below fills them in as each feature
    // is written. Keeping the order keeps the feature indices of the languages valid.
    for (const TFeatureTableHeader& f : Features) {
      S.WriteUInt32BE(f.Tag);
      S.WriteUInt16BE(0);
    }
    for (size_t i = 0; i < Features.size(); ++i) {
      PatchOffset(S, list + 2 + 6 * i + 4, list, S.Position());
      // Feature parameter tables are not carried.
      S.WriteUInt16BE(0);
      WriteCount(S, Features[i].LookupListIndexes.size());
      S.WriteUInt16Array(Features[i].LookupListIndexes);
    }
  }
  if (!Lookups.empty()) {
    mark(2);
    SaveLookups(S);
  }
  // The header is filled in last, when the list offsets are known. The version is written as 1.0
  // whatever was read.
  S.WriteAt(std::array<uint8_t, 4>{0, 1, 0, 0}.data(), 4, start);
  for (int k = 0; k < 3; ++k)
    S.WriteAt(std::array<uint8_t, 2>{uint8_t(offs[k] >> 8), uint8_t(offs[k])}.data(), 2,
              start + 4 + 2 * size_t(k));
}

void TOTFGPOSTable::SaveLookups(TOTFWriter& S) {
  const size_t list = S.Position();
  WriteCount(S, Lookups.size());
  S.WriteZeros(2 * Lookups.size());
  for (size_t i = 0; i < Lookups.size(); ++i) {
    const TLookupTable& l = *Lookups[i];
    const size_t ls = S.Position();
    PatchOffset(S, list + 2 + 2 * i, list, ls);
    // A lookup this engine cannot write goes out without subtables.
    std::vector<TLookupSubtable*> subs;
    // The lookup keeps its place in the list even when no subtable is left, so that lookup indices
    // elsewhere still lead to the right one.
    if (l.Supported)
      for (const auto& st : l.Subtables)
        if (st->CanWrite()) subs.push_back(st.get());
    S.WriteUInt16BE(l.LookupType);
    S.WriteUInt16BE(l.LookupFlag);
    WriteCount(S, subs.size());
    const size_t offAt = S.Position();
    S.WriteZeros(2 * subs.size());
    // Written after the offsets, where LoadLookups reads it. The subtables must come later still,
    // or they would be placed over by this field.
    if (l.LookupFlag & 0x10) S.WriteUInt16BE(l.MarkFilteringSet);
    for (size_t k = 0; k < subs.size(); ++k) {
      PatchOffset(S, offAt + 2 * k, ls, S.Position());
      subs[k]->SaveToStream(S);
    }
  }
}

// FWork only grows until Apply resets it for the next glyph. Once the limit of 16384 units is
// passed, every further call for that glyph returns false, and the nested loops and lookups all
// wind down.
bool TOTFGPOSTable::Work(size_t Units) {
  FWork += Units;
  return FWork <= kMaxWorkPerGlyph;
}

// Runs a lookup called from a chained rule at one position of the run. The depth and the work
// shared with the calling lookup both limit it, and an index outside the list is ignored.
void TOTFGPOSTable::ApplyLookup(uint16_t LookupIndex, THtLayout& Run, int32_t Index,
                                int32_t Depth) {
  if (Depth >= kMaxLookupDepth || LookupIndex >= Lookups.size()) return;
  TLookupTable& l = *Lookups[LookupIndex];
  for (const auto& st : l.Subtables) {
    if (!Work()) return;
    st->Apply(Run, Index, Depth);
  }
}

bool TOTFGPOSTable::FeaturePasses(const TFeatureTableHeader& F, const THtLayout& Run,
                                  int32_t) const {
  // Every positioning feature applies, whatever the run's features, except
  // kerning taken out of them (font-kerning: none).
  return F.Tag != OTFTag("kern") || Run.Features.test(F.RegistryIndex);
}

bool TOTFGSUBTable::FeaturePasses(const TFeatureTableHeader& F, const THtLayout& Run,
                                  int32_t I) const {
  // Tags compare as numbers, so this range also takes in tags whose last characters are not
  // digits; the check below turns those away. A character under '0' wraps to a large number and
  // fails it too. Set n uses bit n - 1: "ss03" tests bit 2 of StylisticSets.
  if (F.Tag >= OTFTag("ss01") && F.Tag <= OTFTag("ss20")) {
    const uint32_t d1 = (F.Tag >> 8 & 0xFF) - '0', d2 = (F.Tag & 0xFF) - '0';
    if (d1 > 9 || d2 > 9) return false;
    const uint32_t n = d1 * 10 + d2;
    return n >= 1 && n <= 20 && (Run.StylisticSets >> (n - 1) & 1);
  }
  if (!Run.Features.test(F.RegistryIndex)) return false;
  const bool rtl = Run.RightToLeft();
  const size_t i = size_t(I), last = Run.Glyphs.size() - 1;
  auto type = [&](size_t k) { return JoiningTypeOf(Run.Glyphs[k].CharCode); };
  switch (F.RegistryIndex) {
    // Final form: the letter before joins and the one after does not, or the run ends here. A
    // dual-joining letter qualifies in either direction, a right-joining one only in right-to-left
    // runs.
    case kFina: {
      const uint8_t t = type(i);
      return i > 0 && Joins(Run.Glyphs[i - 1].CharCode) &&
             (i == last || !Joins(Run.Glyphs[i + 1].CharCode)) && (t == 'D' || (t == 'R' && rtl));
    }
    // Initial form: nothing before the letter joins to it. The following letter is not looked at.
    case kInit: {
      const uint8_t t = type(i);
      return (i == 0 || !Joins(Run.Glyphs[i - 1].CharCode)) &&
             (t == 'D' || (t == 'L' && !rtl) || (t == 'R' && rtl));
    }
    // Medial form: joining letters on both sides, so the first and last glyphs of a run never
    // qualify.
    case kMedi:
      return type(i) == 'D' && i > 0 && i < last && Joins(Run.Glyphs[i - 1].CharCode) &&
             Joins(Run.Glyphs[i + 1].CharCode);
    case kItal:
      return Run.Options & 2;
    case kLtra:
      return !rtl;
    case kRtla:
      return rtl;
    default:
      return true;
  }
}

// Takes the glyphs from left to right, and for each one goes from its script to a language, from
// there to the features that pass, then to their lookups and subtables. A substitution may shorten
// the run at any step, so the index is compared with the current size again before each use.
void TOTFGPOSTable::Apply(THtLayout& Run) {
  if (Scripts.empty()) return;
  const auto& tags = ScriptTags();
  int32_t lastScript = -1;
  const TOTFScript* script = nullptr;
  const auto scriptOf = [&](size_t I) -> const TOTFScript* {
    const uint32_t c = Run.Glyphs[I].CharCode;
    // Characters from 65536 up are treated as script number 0. A script without languages counts
    // as missing, since its features could not be reached.
    const auto it = Scripts.find(tags[size_t(c < 65536 ? ScriptOf(c) : 0)]);
    return it == Scripts.end() || it->second.Langs.empty() ? nullptr : &it->second;
  };
  // A character the font has no script for (a space, a digit, punctuation) is
  // shaped with the script of the text around it, as shapers give common
  // characters their neighbours' script: a space kerns with the letter after it.
  const int32_t common = ScriptOf(u' ');
  const auto isCommon = [&](size_t I) {
    const uint32_t c = Run.Glyphs[I].CharCode;
    return (c < 65536 ? ScriptOf(c) : 0) == common;
  };
  const TOTFScript* around = nullptr;
  for (size_t i = 0; i < Run.Glyphs.size(); ++i) {
    const uint32_t c = Run.Glyphs[i].CharCode;
    const int32_t s = c < 65536 ? ScriptOf(c) : 0;
    // The script is looked up again only when the script number changes, which spares a search per
    // glyph in ordinary text.
    if (s != lastScript) {
      lastScript = s;
      script = scriptOf(i);
    }
    const bool shared = s == common;
    // Remembers the latest script of real text for the common characters that follow. Only common
    // characters at the start of the run, with nothing remembered yet, search ahead for one.
    if (script && !shared) around = script;
    if (shared && !around)
      for (size_t k = i + 1; k < Run.Glyphs.size() && !around; ++k)
        if (!isCommon(k)) around = scriptOf(k);
    // A common character prefers the script around it to its own entry. Any other character uses
    // its own script and falls back to the surrounding one if the font lacks it.
    const TOTFScript* use = shared && around ? around : script ? script : around;
    if (!use || use->Langs.empty()) continue;
    const TOTFLang& lang = use->Langs.back();
    // Each glyph gets a full allowance, so a costly one does not take work away from those after
    // it.
    FWork = 0;
    bool done = false;
    for (uint16_t fi : lang.FeatureIndexes) {
      if (done) break;
      if (!Work()) break;
      if (fi >= Features.size()) continue;
      const TFeatureTableHeader& f = Features[fi];
      if (i >= Run.Glyphs.size() || !FeaturePasses(f, Run, int32_t(i))) continue;
      for (uint16_t li : f.LookupListIndexes) {
        if (done) break;
        if (!Work()) {
          done = true;
          break;
        }
        if (li >= Lookups.size()) continue;
        for (const auto& st : Lookups[li]->Subtables) {
          if (i >= Run.Glyphs.size() || !Work()) {
            done = true;
            break;
          }
          // When StopAtFirst holds, the first subtable that applies ends all work on this glyph,
          // including the remaining lookups and features. Otherwise the effects of several
          // subtables add up.
          if (st->Apply(Run, int32_t(i), 0) && StopAtFirst()) {
            done = true;
            break;
          }
        }
      }
    }
  }
}

// Walks from script to language, "liga" feature, lookup and subtable, creating whatever is
// missing. ScriptTag must be in the reversed byte order of the Scripts keys. Both argument checks
// come before the first change, so a rejected call leaves the table as it was.
void TOTFGPOSTable::AddLigature(uint32_t ScriptTag, const std::vector<uint16_t>& Components,
                                uint16_t LigatureGlyph) {
  if (Components.size() < 2) throw EHtFontException("A ligature needs two glyphs or more");
  // Lookup type 4 is a ligature substitution only in GSUB (in GPOS it places marks).
  if (!dynamic_cast<TOTFGSUBTable*>(this))
    throw EHtFontException("Ligatures are added to a GSUB table");
  // From here on SaveToStream has to write the parsed form, since the raw bytes lack the new
  // ligature.
  Parsed = true;
  Modified = true;
  TOTFScript& script = Scripts[ScriptTag];
  script.Tag = ScriptTag;
  if (script.Langs.empty()) {
    TOTFLang l;
    l.Tag = LittleKey(OTFTag("dflt"));
    script.Langs.push_back(l);
    script.DefaultLang = 0;
  }
  // The same language that Apply picks, so the ligature takes effect in shaping.
  TOTFLang& lang = script.Langs.back();
  TFeatureTableHeader* feature = nullptr;
  for (uint16_t fi : lang.FeatureIndexes)
    if (fi < Features.size() && Features[fi].RegistryIndex == kLiga) {
      feature = &Features[fi];
      break;
    }
  if (!feature) {
    TFeatureTableHeader f;
    f.Tag = OTFTag("liga");
    f.RegistryIndex = kLiga;
    Features.push_back(f);
    lang.FeatureIndexes.push_back(uint16_t(Features.size() - 1));
    // Taken after the push_back, which may move the features in memory and leave older pointers
    // dangling.
    feature = &Features.back();
  }
  TLookupTable* lookup = nullptr;
  for (uint16_t li : feature->LookupListIndexes)
    if (li < Lookups.size() && Lookups[li]->LookupType == 4) {
      lookup = Lookups[li].get();
      break;
    }
  if (!lookup) {
    auto l = std::make_unique<TLookupTable>();
    l->LookupType = 4;
    l->Supported = true;
    Lookups.push_back(std::move(l));
    feature->LookupListIndexes.push_back(uint16_t(Lookups.size() - 1));
    feature->LookupCount = uint16_t(feature->LookupListIndexes.size());
    lookup = Lookups.back().get();
  }
  TLigatureSubAdjustmentTable* sub = nullptr;
  for (const auto& st : lookup->Subtables) {
    auto* l = dynamic_cast<TLigatureSubAdjustmentTable*>(st.get());
    // A subtable that already covers the first glyph is reused; a second one covering it might
    // never be reached, because shaping can stop at the first that applies.
    if (l && l->Coverage.IndexOf(Components[0]) >= 0) {
      sub = l;
      break;
    }
  }
  if (!sub) {
    auto l = std::make_unique<TLigatureSubAdjustmentTable>(this);
    sub = l.get();
    lookup->Subtables.push_back(std::move(l));
    lookup->SubTableCount = uint16_t(lookup->Subtables.size());
  }
  // A table read from a file may cover more glyphs than it has ligature sets for: the
  // glyphs past the last set get empty ones, so that every covered glyph has its set.
  if (sub->Sets.size() < sub->Coverage.Glyphs.size()) sub->Sets.resize(sub->Coverage.Glyphs.size());
  int32_t c = sub->Coverage.IndexOf(Components[0]);
  if (c < 0) {
    auto& g = sub->Coverage.Glyphs;
    // The glyph and its empty set go in at the same position, which keeps the coverage sorted and
    // both lists in step. With 10 and 30 covered, glyph 20 gets c = 1, and the set of 30 moves to
    // position 2.
    const auto it = std::lower_bound(g.begin(), g.end(), Components[0]);
    c = int32_t(it - g.begin());
    g.insert(it, Components[0]);
    sub->Coverage.Count = uint16_t(g.size());
    sub->Sets.insert(sub->Sets.begin() + c, std::vector<TLigature>());
  }
  TLigature lig;
  lig.LigGlyph = LigatureGlyph;
  // The first glyph is already given by the coverage, so only the others are stored.
  lig.Components.assign(Components.begin() + 1, Components.end());
  // Added at the end of the set, so an existing ligature that matches the same text is used first.
  // Longer ligatures therefore have to be added before shorter ones that begin alike.
  sub->Sets[size_t(c)].push_back(std::move(lig));
}

}  // namespace ht
