#include "fonts/font_encodings.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/containers/dictionary.h"
#include "fonts/font_resources.h"

namespace ht {

namespace {

struct TLatinEncodingRow {
  const char16_t* Name;
  uint32_t Unicode;
  uint16_t Std, Mac, Win, PDF;
};
struct TSymbolEncodingRow {
  uint16_t Code;
  uint32_t Unicode;
  const char16_t* Name;
};
#include "font_encoding_tables.inc"

// ---------------------------------------------------------------------------
// The five encodings.

struct TEncodings {
  THtCMap Standard, MacRoman, WinAnsi, PDFDoc, Symbol;
};

// Built on first use (or by the engine's start-up) and freed by FreeEncodings.
std::atomic<TEncodings*> gEncodings{nullptr};
std::mutex gEncodingsBuild;

void BuildAll() {
  auto e = std::make_unique<TEncodings>();
  bool win[256] = {};
  for (const TLatinEncodingRow& r : kLatinEncodingRows) {
    const std::pair<THtCMap*, uint16_t> targets[] = {
        {&e->Standard, r.Std}, {&e->MacRoman, r.Mac}, {&e->WinAnsi, r.Win}, {&e->PDFDoc, r.PDF}};
    for (const auto& [map, code] : targets)
      if (code != 0) map->AddRec(code, code, int32_t(r.Unicode), u"", r.Name);
    if (r.Win != 0 && r.Win < 256) win[r.Win] = true;
  }
  // WinAnsiEncoding shows a bullet for the unused codes of its upper half's start.
  for (uint32_t c = 127; c <= 160; ++c)
    if (!win[c]) e->WinAnsi.AddRec(c, c, 8226, u"", u"bullet");
  for (const TSymbolEncodingRow& r : kSymbolEncodingRows)
    e->Symbol.AddRec(r.Code, r.Code, int32_t(r.Unicode), u"", r.Name);
  for (THtCMap* m : {&e->Standard, &e->MacRoman, &e->WinAnsi, &e->PDFDoc, &e->Symbol}) m->Sort();
  gEncodings.store(e.release(), std::memory_order_release);
}

const TEncodings& Encodings() {
  TPDFEncoding::BuildEncodings();
  return *gEncodings.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------
// Binary CMaps.

[[noreturn]] void DataSizeError() {
  throw Exception(u"Wrong datasize in BCMAP");
}

constexpr uint64_t kMaxValue = 0xFFFFFFFF;

// Unicode values of up to eight UTF-16 units.
__extension__ typedef unsigned __int128 TWide;

class TBCMapReader {
 public:
  explicit TBCMapReader(std::string_view d) : data_(d) {}
  bool AtEnd() const { return pos_ >= data_.size(); }
  void Skip(uint64_t n) {
    if (n > data_.size() - pos_) DataSizeError();
    pos_ += size_t(n);
  }
  std::string_view Take(uint64_t n) {
    const size_t at = pos_;
    Skip(n);
    return data_.substr(at, size_t(n));
  }
  uint8_t Byte() {
    if (pos_ >= data_.size()) DataSizeError();
    return uint8_t(data_[pos_++]);
  }
  uint64_t Fixed(uint32_t n) {
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) v = v << 8 | Byte();
    return v;
  }
  // A variable-length number of at most five bytes (35 bits).
  uint64_t Var() {
    uint64_t v = 0;
    for (int i = 0; i < 5; ++i) {
      const uint8_t b = Byte();
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    DataSizeError();
  }
  int64_t Signed() {
    const uint64_t v = Var();
    return (v & 1) ? -int64_t((v + 1) / 2) : int64_t(v / 2);
  }
  // A fixed field of up to 16 bytes.
  TWide FixedWide(uint32_t n) {
    TWide v = 0;
    for (uint32_t i = 0; i < n; ++i) v = v << 8 | Byte();
    return v;
  }
  // A signed variable number of up to 19 bytes as its two's complement in 128 bits.
  TWide SignedWide() {
    TWide v = 0;
    for (int i = 0; i < 19; ++i) {
      const uint8_t b = Byte();
      if (v >> 121) DataSizeError();
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return (v & 1) ? ~(v >> 1) : (v >> 1);
    }
    DataSizeError();
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// A code or value of a record; anything past 32 bits is bad data.
uint64_t Checked(uint64_t v) {
  if (v > kMaxValue) DataSizeError();
  return v;
}
uint64_t AddSigned(uint64_t v, int64_t d) {
  const int64_t r = int64_t(v) + d + 1;
  if (r < 0) DataSizeError();
  return Checked(uint64_t(r));
}

// A 4-byte Unicode value holding a UTF-16 surrogate pair stands for its code point.
uint32_t UnicodeValue(uint64_t v, uint32_t n) {
  if (n == 4) {
    const uint32_t hi = uint32_t(v >> 16), lo = uint32_t(v & 0xFFFF);
    if (hi >= 0xD800 && hi < 0xDC00 && lo >= 0xDC00 && lo < 0xE000)
      return 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00);
  }
  return uint32_t(v);
}

void Add(THtCMap& Map, uint64_t Start, uint64_t End, uint64_t Value) {
  Map.AddRec(uint32_t(Start), uint32_t(End), int32_t(uint32_t(Value)), u"", u"");
}

// A Unicode character record. A value of two to eight UTF-16 units that is no single
// surrogate pair is the text of those characters (its base the first unit).
void AddUnicodeChar(THtCMap& Map, uint64_t Code, TWide Value, uint32_t n) {
  if (n <= 4) {
    const uint32_t raw = uint32_t(Value);
    const uint32_t v = UnicodeValue(raw, n);
    if (!(n == 4 && v == raw && (v >> 16) != 0)) {
      Add(Map, Code, Code, v);
      return;
    }
  }
  Char text[8];
  const uint32_t units = n / 2;
  for (uint32_t i = 0; i < units; ++i) text[i] = Char(uint16_t(Value >> (16 * (units - 1 - i))));
  Map.AddRec(uint32_t(Code), uint32_t(Code), int32_t(text[0]), StringView(text, units), u"");
}

// Unicode values are fixed fields: their deltas wrap at the field's width.
TWide AddWrapped(TWide v, TWide d, uint32_t n) {
  const TWide r = v + d + 1;
  return n >= 16 ? r : r & ((TWide(1) << (8 * n)) - 1);
}

// ---------------------------------------------------------------------------
// The CMap cache.

struct TCMapCache {
  std::shared_mutex Lock;
  THtStringList<THtCMap, true> Maps{16};
  std::atomic<const std::vector<uint32_t>*> GB1ToUnicode{nullptr};
  std::unique_ptr<std::vector<uint32_t>> GB1Owner;
};

// Created on first use, freed with every cached CMap by FreeEncodings.
std::atomic<TCMapCache*> gCache{nullptr};
// Counts the caches freed: a thread's remembered maps belong to one cache, the one
// of the generation they were remembered in.
std::atomic<uint64_t> gCacheGeneration{1};
std::mutex gCacheBuild;

TCMapCache& Cache() {
  if (TCMapCache* c = gCache.load(std::memory_order_acquire)) return *c;
  std::lock_guard g(gCacheBuild);
  if (TCMapCache* c = gCache.load(std::memory_order_relaxed)) return *c;
  auto* c = new TCMapCache();
  gCache.store(c, std::memory_order_release);
  return *c;
}

// CID -> Unicode of Adobe-GB1, built once under the write side of the lock.
const std::vector<uint32_t>& GB1ToUnicode(TCMapCache& C) {
  if (const auto* t = C.GB1ToUnicode.load(std::memory_order_acquire)) return *t;
  std::unique_lock lock(C.Lock);
  if (const auto* t = C.GB1ToUnicode.load(std::memory_order_relaxed)) return *t;
  auto table = std::make_unique<std::vector<uint32_t>>();
  if (const auto r = FontResource(u"GB2312")) {
    const std::string_view s = *r;
    auto u32 = [&](size_t i) {
      return uint32_t(uint8_t(s[i])) | uint32_t(uint8_t(s[i + 1])) << 8 |
             uint32_t(uint8_t(s[i + 2])) << 16 | uint32_t(uint8_t(s[i + 3])) << 24;
    };
    uint32_t top = 0;
    for (size_t i = 0; i + 8 <= s.size(); i += 8) top = std::max(top, u32(i));
    // CIDs of Adobe-GB1 stay below 65536; a larger one would be a broken resource.
    if (s.size() >= 8 && top < 0x10000) {
      table->assign(size_t(top) + 1, 0);
      for (size_t i = 0; i + 8 <= s.size(); i += 8) (*table)[u32(i)] = u32(i + 4);
    }
  }
  C.GB1Owner = std::move(table);
  C.GB1ToUnicode.store(C.GB1Owner.get(), std::memory_order_release);
  return *C.GB1Owner;
}

// The CMap of an upper-case name decoded with its parents merged (unsorted), or null
// when there is no such resource. Raises on bad data.
std::unique_ptr<THtCMap> LoadCMap(const String& Key, int32_t Depth) {
  const auto data = FontResource(u"C" + Key);
  if (!data) return nullptr;
  auto map = std::make_unique<THtCMap>();
  String parent;
  DecodeBinaryCMap(*data, *map, &parent);
  // Parents nest one or two deep; the limit stops a ring of CMaps naming each other.
  if (!parent.empty() && Depth < 8) {
    if (auto p = LoadCMap(AsciiUpper(parent), Depth + 1)) MergeParentCMap(*map, *p);
  }
  return map;
}

// Every code of the decoded ranges mapped alone to its Adobe-GB1 character.
std::unique_ptr<THtCMap> TranslateGB(const THtCMap& Decoded, const std::vector<uint32_t>& GB1) {
  uint64_t total = 0;
  for (const THtCMapRec& r : Decoded.List()) {
    total += uint64_t(r.CEnd) - r.CStart + 1;
    if (total > 0x110000) DataSizeError();
  }
  auto out = std::make_unique<THtCMap>();
  for (const THtCMapRec& r : Decoded.List()) {
    for (uint64_t j = r.CStart; j <= r.CEnd; ++j) {
      const uint64_t cid = uint64_t(r.CBase) + (j - r.CStart);
      if (cid < GB1.size() && GB1[size_t(cid)] != 0) Add(*out, j, j, GB1[size_t(cid)]);
    }
  }
  out->Sort();
  out->CodeSpaceBytes = Decoded.CodeSpaceBytes;
  return out;
}

}  // namespace

void TPDFEncoding::BuildEncodings() {
  if (gEncodings.load(std::memory_order_acquire)) return;
  std::lock_guard g(gEncodingsBuild);
  if (!gEncodings.load(std::memory_order_relaxed)) BuildAll();
}

void TPDFEncoding::FreeEncodings() {
  {
    std::lock_guard g(gEncodingsBuild);
    delete gEncodings.exchange(nullptr);
  }
  std::lock_guard g(gCacheBuild);
  delete gCache.exchange(nullptr);
  gCacheGeneration.fetch_add(1, std::memory_order_acq_rel);
}

const THtCMap* TPDFEncoding::StandardEncoding() {
  return &Encodings().Standard;
}
const THtCMap* TPDFEncoding::WinAnsiEncoding() {
  return &Encodings().WinAnsi;
}
const THtCMap* TPDFEncoding::MacRomanEncoding() {
  return &Encodings().MacRoman;
}
const THtCMap* TPDFEncoding::PDFDocEncoding() {
  return &Encodings().PDFDoc;
}
const THtCMap* TPDFEncoding::SymbolEncoding() {
  return &Encodings().Symbol;
}

namespace {

// Each thread remembers the last few CMaps it was given, so that repeated lookups
// touch no shared cache line. The maps live as long as the cache: an entry counts
// only in the generation it was made in (after the engine stops and starts again
// it would point into a freed cache).
struct TLocalCMap {
  String Key;
  const THtCMap* Map = nullptr;
  uint64_t Generation = 0;
};
thread_local std::array<TLocalCMap, 8> tLocalCMaps;
thread_local uint32_t tLocalNext = 0;

const THtCMap* Remember(const String& Key, const THtCMap* Map, uint64_t Generation) {
  TLocalCMap& e = tLocalCMaps[tLocalNext++ % tLocalCMaps.size()];
  e.Key = Key;
  e.Map = Map;
  e.Generation = Generation;
  return Map;
}

}  // namespace

const THtCMap* TPDFEncoding::GetCMap(StringView Name) {
  // The upper-cased name, built without allocating for names of ordinary length.
  Char buf[64];
  const size_t n = Name.size();
  StringView upper;
  String longKey;
  if (n <= std::size(buf)) {
    for (size_t i = 0; i < n; ++i) buf[i] = AsciiUpperChar(Name[i]);
    upper = StringView(buf, n);
  } else {
    longKey = AsciiUpper(Name);
    upper = longKey;
  }
  const uint64_t generation = gCacheGeneration.load(std::memory_order_acquire);
  for (const TLocalCMap& e : tLocalCMaps)
    if (e.Map && e.Generation == generation && e.Key == upper) return e.Map;
  TCMapCache& c = Cache();
  const String key(upper);
  {
    std::shared_lock lock(c.Lock);
    if (THtCMap* m = c.Maps.GetObject(key)) return Remember(key, m, generation);
  }
  std::unique_ptr<THtCMap> map;
  try {
    map = LoadCMap(key, 0);
    if (!map) return nullptr;
    map->Sort();
    if (key.rfind(u"GB", 0) == 0) map = TranslateGB(*map, GB1ToUnicode(c));
  } catch (const std::exception&) {
    return nullptr;
  }
  std::unique_lock lock(c.Lock);
  // Another thread may have stored the same CMap meanwhile: its copy wins.
  if (THtCMap* m = c.Maps.GetObject(key)) return Remember(key, m, generation);
  THtCMap* raw = map.get();
  c.Maps.AddObject(key, std::move(map));
  return Remember(key, raw, generation);
}

void DecodeBinaryCMap(std::string_view Data, THtCMap& Map, String* Parent) {
  if (Parent) Parent->clear();
  if (Data.empty()) return;
  TBCMapReader r(Data.substr(1));  // the header byte is not read
  while (!r.AtEnd()) {
    const uint8_t b = r.Byte();
    const uint32_t type = b >> 5;
    const bool seq = (b & 0x10) != 0;
    const uint32_t n = (b & 15) + 1;
    if (type == 7) {
      const std::string_view text = r.Take(r.Var());
      if (b == 0xE1 && Parent) {
        Parent->clear();
        for (char ch : text) Parent->push_back(Char(uint8_t(ch)));
      }
      continue;
    }
    if (type == 6) throw Exception(u"Incorrect rectype in BCMap");
    // Unicode character values may also be three to eight UTF-16 units.
    if (n > 4 && !(type == 4 && n % 2 == 0)) DataSizeError();
    const uint64_t count = r.Var();
    if (count == 0) continue;
    switch (type) {
      case 0: {  // code space ranges
        uint64_t start = r.Fixed(n);
        uint64_t end = Checked(start + r.Var());
        for (uint64_t i = 1; i < count; ++i) {
          start = Checked(end + r.Var());
          end = Checked(start + r.Var());
        }
        if (end >= 256) Map.CodeSpaceBytes = 2;
        break;
      }
      case 1: {  // not-defined ranges: the start code only
        uint64_t start = r.Fixed(n);
        uint64_t end = Checked(start + r.Var());
        Add(Map, start, start, Checked(r.Var()));
        for (uint64_t i = 1; i < count; ++i) {
          start = Checked(end + r.Var());
          end = Checked(start + r.Var());
          Add(Map, start, start, Checked(r.Var()));
        }
        break;
      }
      case 2: {  // CID characters
        uint64_t code = r.Fixed(n);
        uint64_t cid = Checked(r.Var());
        Add(Map, code, code, cid);
        for (uint64_t i = 1; i < count; ++i) {
          code = Checked(seq ? code + 1 : code + r.Var() + 1);
          cid = AddSigned(cid, r.Signed());
          Add(Map, code, code, cid);
        }
        break;
      }
      case 3: {  // CID ranges
        uint64_t start = r.Fixed(n);
        uint64_t end = Checked(start + r.Var());
        Add(Map, start, end, Checked(r.Var()));
        for (uint64_t i = 1; i < count; ++i) {
          start = Checked(seq ? end + 1 : end + r.Var() + 1);
          end = Checked(start + r.Var());
          Add(Map, start, end, Checked(r.Var()));
        }
        break;
      }
      case 4: {  // Unicode characters
        uint64_t code = r.Fixed(2);
        TWide value = r.FixedWide(n);
        AddUnicodeChar(Map, code, value, n);
        for (uint64_t i = 1; i < count; ++i) {
          code = Checked(seq ? code + 1 : code + r.Var() + 1);
          value = AddWrapped(value, r.SignedWide(), n);
          AddUnicodeChar(Map, code, value, n);
        }
        break;
      }
      case 5: {  // Unicode ranges
        uint64_t start = r.Fixed(2);
        uint64_t end = Checked(start + r.Var());
        Add(Map, start, end, UnicodeValue(r.Fixed(n), n));
        for (uint64_t i = 1; i < count; ++i) {
          start = Checked(seq ? end + 1 : end + r.Var() + 1);
          end = Checked(start + r.Var());
          Add(Map, start, end, UnicodeValue(r.Fixed(n), n));
        }
        break;
      }
    }
  }
}

void MergeParentCMap(THtCMap& Child, const THtCMap& Parent) {
  // The codes the child maps itself, as sorted disjoint intervals.
  std::vector<std::pair<uint64_t, uint64_t>> own;
  own.reserve(size_t(Child.Count()));
  for (const THtCMapRec& r : Child.List()) own.emplace_back(r.CStart, r.CEnd);
  std::sort(own.begin(), own.end());
  std::vector<std::pair<uint64_t, uint64_t>> merged;
  for (const auto& iv : own) {
    if (!merged.empty() && iv.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, iv.second);
    else
      merged.push_back(iv);
  }
  struct TPiece {
    uint64_t Start, End;
    const THtCMapRec* From;
  };
  std::vector<TPiece> add;
  for (const THtCMapRec& p : Parent.List()) {
    uint64_t cur = p.CStart;
    const uint64_t end = p.CEnd;
    auto it = std::lower_bound(
        merged.begin(), merged.end(), cur,
        [](const std::pair<uint64_t, uint64_t>& iv, uint64_t c) { return iv.second < c; });
    while (cur <= end) {
      if (it == merged.end() || it->first > end) {
        add.push_back({cur, end, &p});
        break;
      }
      if (it->first > cur) add.push_back({cur, it->first - 1, &p});
      cur = it->second + 1;
      ++it;
    }
  }
  for (const TPiece& a : add)
    Child.AddRec(uint32_t(a.Start), uint32_t(a.End),
                 int32_t(uint32_t(a.From->CBase + (a.Start - a.From->CStart))), a.From->Ligature,
                 a.From->Name);
  Child.CodeSpaceBytes = std::max(Child.CodeSpaceBytes, Parent.CodeSpaceBytes);
}

}  // namespace ht
