/*
 * Turns character codes into numeric values or text through a list of code ranges, and checks that
 * list for values that several codes share. Sort orders the ranges and builds a direct index for
 * the 256 codes from the lowest start; Find answers from that index and searches the ordered list
 * by halves beyond it. Decode and the byte decoders all rest on Find, so ranges appended out of
 * order need a Sort first.
 */
#include "canvas/cmap.h"

#include <algorithm>
#include <unordered_map>

namespace ht {

namespace {
// The codes of a range whose values lie below $100000 (values above are ignored), so
// that huge ranges from outside data cost nothing.
inline uint64_t LastTrackedCode(const THtCMapRec& R) {
  // An empty result is expressed as the code before CStart. For CStart 0 this wraps to the largest
  // uint64_t, which the loops of both callers allow for.
  if (R.CBase >= 0x100000) return uint64_t(R.CStart) - 1;
  // With CStart 0x10, CBase 0xFFFFE and a distant CEnd the result is 0x11, the code that maps to
  // 0xFFFFF.
  return std::min<uint64_t>(R.CEnd, uint64_t(R.CStart) + (0x100000 - R.CBase) - 1);
}
}  // namespace

void THtCMap::AddRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase, StringView ALigature,
                     StringView AName) {
  FList.push_back({AStartChar, AEndChar, uint32_t(ACIDBase), String(AName), String(ALigature)});
}

// The returned pointer leads into FList, so it holds only until the list next changes. Indexes
// stored by an earlier Sort are not shifted; such a map needs another Sort before Find.
PCMAPRec THtCMap::InsertRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase,
                            StringView ALigature, StringView AName) {
  // The first range whose end is at or after the new start.
  size_t lo = 0, hi = FList.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (FList[mid].CEnd < AStartChar)
      lo = mid + 1;
    else
      hi = mid;
  }
  auto it = FList.insert(
      FList.begin() + ptrdiff_t(lo),
      THtCMapRec{AStartChar, AEndChar, uint32_t(ACIDBase), String(AName), String(ALigature)});
  return &*it;
}

void THtCMap::Sort() {
  std::sort(FList.begin(), FList.end(),
            [](const THtCMapRec& a, const THtCMapRec& b) { return a.CStart < b.CStart; });
  FMap.fill(-1);
  if (FList.empty()) {
    FMapLow = FMapHi = 0;
    return;
  }
  FMapLow = FList[0].CStart;
  FMapHi = 0;
  for (size_t i = 0; i < FList.size(); ++i) {
    const THtCMapRec& r = FList[i];
    // The sums are 64-bit so that a window near 0xFFFFFFFF cannot wrap. Starts ascend, so the
    // first range beyond the window ends the fill.
    if (uint64_t(r.CStart) > uint64_t(FMapLow) + 255) break;
    const uint64_t last = std::min<uint64_t>(r.CEnd, uint64_t(FMapLow) + 255);
    for (uint64_t c = r.CStart; c <= last; ++c) {
      // Where ranges overlap, the one later in the list takes the code; codes in gaps stay -1.
      FMap[size_t(c - FMapLow)] = int32_t(i);
      FMapHi = uint32_t(c + 1);
    }
  }
}

void THtCMap::Clear() {
  FList.clear();
  FMap.fill(-1);
  FMapLow = FMapHi = 0;
}

const THtCMapRec* THtCMap::Find(uint32_t C) const {
  if (C < FMapLow) return nullptr;
  // Inside the window the index is final: after Sort with 0x20..0x7E and 0xA0..0xFF, code 0x90
  // holds -1 and gives nullptr without a search. Before any Sort the window is empty and the
  // search does all the work.
  if (C < FMapHi) {
    const int32_t i = FMap[size_t(C - FMapLow)];
    return i < 0 ? nullptr : &FList[size_t(i)];
  }
  int64_t lo = 0, hi = int64_t(FList.size()) - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    const THtCMapRec& r = FList[size_t(mid)];
    if (r.CStart <= C && C <= r.CEnd) return &r;
    if (r.CEnd < C)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

// Ligatures play no part here. Without IsIdentity, an unmapped code gives the same 0 as a code
// mapped to 0.
uint32_t THtCMap::Decode(uint32_t c) const {
  if (const THtCMapRec* r = Find(c)) return c - r->CStart + r->CBase;
  return IsIdentity ? c : 0;
}

void THtCMap::AppendCode(String& Out, uint32_t Code) const {
  const THtCMapRec* r = Find(Code);
  if (!r) {
    // An unmapped code still yields one UTF-16 unit, cut to 16 bits after the shift.
    Out.push_back(Char(uint16_t(Code + uint32_t(CIDShift))));
    return;
  }
  if (!r->Ligature.empty()) {
    Out += r->Ligature;
    return;
  }
  const uint32_t v = Code - r->CStart + r->CBase;
  if (v <= 0xFFFF) {
    Out.push_back(Char(v));
  } else {
    // Splits a value into a surrogate pair: 0x1F600 becomes 0xD83D 0xDE00. Subtracting 0x10000
    // leaves the low ten bits alone, so the second unit can use v directly.
    Out.push_back(Char(0xD800 | (((v - 0x10000) >> 10) & 0x3FF)));
    Out.push_back(Char(0xDC00 | (v & 0x3FF)));
  }
}

String THtCMap::DecodeANSIBytes(const std::vector<uint8_t>& B) const {
  String out;
  for (uint8_t b : B) AppendCode(out, b);
  return out;
}

String THtCMap::DecodeBytes(const std::vector<uint8_t>& B) const {
  String out;
  size_t i = 0;
  for (; i + 1 < B.size(); i += 2) AppendCode(out, uint32_t(B[i]) << 8 | B[i + 1]);
  if (i < B.size()) AppendCode(out, B[i]);
  return out;
}

// A LastChar of 0 means 0xFFFF. A range that starts within the limit is copied whole, even if it
// ends beyond it.
void THtCMap::Assign(const THtCMap& ASource, int32_t LastChar) {
  const uint32_t last = LastChar == 0 ? 0xFFFF : uint32_t(LastChar);
  THtCMapRecs list;
  for (const THtCMapRec& r : ASource.FList)
    if (r.CStart <= last) list.push_back(r);
  FList = std::move(list);
  IsIdentity = ASource.IsIdentity;
}

bool THtCMap::FindLigature(StringView Liga, int32_t& Index) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].Ligature == Liga) {
      Index = int32_t(i);
      return true;
    }
  return false;
}

bool THtCMap::FindName(StringView Name, int32_t& Index) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].Name == Name) {
      Index = int32_t(i);
      return true;
    }
  return false;
}

bool THtCMap::HasSupplementaryPlane() const {
  return std::any_of(FList.begin(), FList.end(),
                     [](const THtCMapRec& r) { return r.CBase > 0xFFFF; });
}

bool THtCMap::Unambiguous(int32_t LastChar) const {
  const uint32_t last = LastChar == 0 ? 0xFFFF : uint32_t(LastChar);
  std::vector<bool> seen;
  for (auto it = FList.rbegin(); it != FList.rend(); ++it) {
    if (it->CEnd > last || !it->Ligature.empty()) continue;
    // The test runs before the decrement, so the body sees the last code down to CStart itself,
    // and a wrapped empty range starts at 0 and stops at once.
    for (uint64_t code = LastTrackedCode(*it) + 1; code-- > it->CStart;) {
      const uint64_t v = code - it->CStart + it->CBase;
      if (v >= 0x100000) continue;
      if (v >= seen.size()) seen.resize(size_t(v) + 1, false);
      if (seen[size_t(v)]) {
        // These three values may be reached by several codes; a repeat of another value makes the
        // map ambiguous.
        if (v != 32 && v != 126 && v != 8226) return false;
      } else {
        seen[size_t(v)] = true;
      }
    }
  }
  return true;
}

bool THtCMap::UnambiguousNames() const {
  std::unordered_map<uint32_t, const String*> names;
  for (auto it = FList.rbegin(); it != FList.rend(); ++it) {
    if (!it->Ligature.empty()) continue;
    // The second test stops the loop when end is the wrapped value of an empty range at code 0,
    // since end + 1 is then 0.
    for (uint64_t code = it->CStart, end = LastTrackedCode(*it); code <= end && end + 1 > code;
         ++code) {
      const uint64_t v = code - it->CStart + it->CBase;
      if (v >= 0x100000) continue;
      auto [at, added] = names.emplace(uint32_t(v), &it->Name);
      if (!added && *at->second != it->Name) return false;
    }
  }
  return true;
}

// The result never exceeds 65535, which is also the answer for an empty list.
int32_t THtCMap::BaseMin() const {
  uint32_t m = 0xFFFF;
  for (const THtCMapRec& r : FList) m = std::min(m, r.CBase);
  return int32_t(m);
}

int32_t THtCMap::CIDCount() const {
  int64_t n = 0;
  for (const THtCMapRec& r : FList) n += int64_t(r.CEnd) - int64_t(r.CStart) + 1;
  return int32_t(n);
}

float THtBaseFont::TextWidth(StringView Text) const {
  float w = 0;
  for (Char c : Text) w += float(GetWidths(int32_t(UnicodetoGID(c))));
  return w;
}

}  // namespace ht
