#include "sql/execution/sql_collation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace ht {

namespace {

struct CollatorDeleter {
  void operator()(UCollator* c) const { ucol_close(c); }
};

// The ICU root collator (tertiary strength), one per thread.
UCollator* RootCollator() {
  thread_local std::unique_ptr<UCollator, CollatorDeleter> coll = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("", &status);
    if (U_FAILURE(status)) c = nullptr;
    return std::unique_ptr<UCollator, CollatorDeleter>(c);
  }();
  return coll.get();
}

// Per ASCII character: 0 not covered, 1 completely ignorable, else the rank of
// its primary weight (from 2); the tertiary rank beside it (from 2).
struct AsciiTable {
  std::array<uint8_t, 128> Primary{};
  std::array<uint8_t, 128> Tertiary{};
  uint8_t MinTertiary = 2;
};

bool PrefixFree(const std::vector<std::string>& sorted) {
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].compare(0, sorted[i - 1].size(), sorted[i - 1]) == 0) return false;
  return true;
}

// Reads each character's weights from the collator's key of that character
// alone: primary bytes, 01, secondary bytes, 01, tertiary bytes, 00.
AsciiTable BuildTable() {
  AsciiTable t;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCollator, CollatorDeleter> coll(ucol_open("", &status));
  if (U_FAILURE(status) || !coll) return t;  // nothing covered: every text takes ICU's path
  struct Weights {
    std::string p, s, t;
    bool ok = false;
  };
  std::array<Weights, 128> w;
  for (int c = 0; c < 128; ++c) {
    const UChar ch = UChar(c);
    uint8_t key[64];
    const int32_t n = ucol_getSortKey(coll.get(), &ch, 1, key, int32_t(sizeof key));
    if (n <= 0 || n > int32_t(sizeof key)) continue;
    std::string levels[3];
    int level = 0;
    bool bad = false;
    for (int32_t i = 0; i < n - 1; ++i) {  // without the terminating zero
      if (key[i] == 1) {
        if (++level > 2) bad = true;
        continue;
      }
      if (key[i] == 0) bad = true;
      if (level <= 2) levels[level].push_back(char(key[i]));
    }
    if (bad || level != 2 || key[n - 1] != 0) continue;
    w[size_t(c)] = {levels[0], levels[1], levels[2], true};
  }
  // Every covered character that is not ignorable must have the common
  // secondary weight of "a", and a primary weight.
  const std::string common = w[size_t('a')].ok ? w[size_t('a')].s : std::string();
  std::vector<std::string> prim, tert;
  for (int c = 0; c < 128; ++c) {
    Weights& x = w[size_t(c)];
    if (!x.ok) continue;
    const bool ignorable = x.p.empty() && x.s.empty() && x.t.empty();
    if (ignorable) continue;
    if (x.p.empty() || x.s != common || x.t.empty() || common.empty()) {
      x.ok = false;
      continue;
    }
    prim.push_back(x.p);
    tert.push_back(x.t);
  }
  auto unique = [](std::vector<std::string>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  unique(prim);
  unique(tert);
  // Ranks keep the order only when no weight is a prefix of another.
  if (!PrefixFree(prim) || !PrefixFree(tert) || prim.size() > 250 || tert.size() > 250) return t;
  for (int c = 0; c < 128; ++c) {
    const Weights& x = w[size_t(c)];
    if (!x.ok) continue;
    if (x.p.empty()) {
      t.Primary[size_t(c)] = 1;
      continue;
    }
    t.Primary[size_t(c)] =
        uint8_t(2 + (std::lower_bound(prim.begin(), prim.end(), x.p) - prim.begin()));
    t.Tertiary[size_t(c)] =
        uint8_t(2 + (std::lower_bound(tert.begin(), tert.end(), x.t) - tert.begin()));
  }
  return t;
}

const AsciiTable& Table() {
  static const AsciiTable t = BuildTable();
  return t;
}

int32_t CollateWithICU(const String& a, const String& b) {
  UCollator* c = RootCollator();
  if (!c) return a < b ? -1 : (b < a ? 1 : 0);
  const UCollationResult r =
      ucol_strcoll(c, reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                   reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()));
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

// The next non-ignorable character from i on, or -1 at the end.
inline int32_t NextWeighted(const AsciiTable& t, const String& s, size_t& i) {
  while (i < s.size()) {
    const uint8_t p = t.Primary[s[i]];
    if (p > 1) return s[i++];
    ++i;
  }
  return -1;
}

int32_t CollateAscii(const AsciiTable& t, const String& a, const String& b) {
  for (int level = 0; level < 2; ++level) {
    const std::array<uint8_t, 128>& rank = level == 0 ? t.Primary : t.Tertiary;
    size_t i = 0, j = 0;
    for (;;) {
      const int32_t x = NextWeighted(t, a, i), y = NextWeighted(t, b, j);
      if (x < 0 || y < 0) {
        if (x != y) return x < 0 ? -1 : 1;
        break;
      }
      const uint8_t rx = rank[size_t(x)], ry = rank[size_t(y)];
      if (rx != ry) return rx < ry ? -1 : 1;
    }
  }
  return 0;
}

}  // namespace

bool HasAsciiCollationKey(const String& S) {
  const AsciiTable& t = Table();
  for (Char c : S)
    if (c >= 128 || t.Primary[c] == 0) return false;
  return true;
}

bool AsciiCollationKey(const String& S, std::string& Key) {
  const AsciiTable& t = Table();
  if (!HasAsciiCollationKey(S)) return false;
  Key.clear();
  for (Char c : S)
    if (t.Primary[c] > 1) Key.push_back(char(t.Primary[c]));
  Key.push_back(char(1));
  const size_t start = Key.size();
  size_t keep = start;
  for (Char c : S)
    if (t.Primary[c] > 1) {
      Key.push_back(char(t.Tertiary[c]));
      // Trailing lowest tertiary ranks do not change the order: drop them.
      if (t.Tertiary[c] != t.MinTertiary) keep = Key.size();
    }
  Key.resize(keep);
  return true;
}

int32_t CollateTexts(const String& A, const String& B) {
  if (HasAsciiCollationKey(A) && HasAsciiCollationKey(B)) return CollateAscii(Table(), A, B);
  return CollateWithICU(A, B);
}

std::string CollationKey(const String& S) {
  UCollator* c = RootCollator();
  if (!c) {
    std::string r;
    for (Char ch : S) {
      r.push_back(char(ch >> 8));
      r.push_back(char(ch & 0xFF));
    }
    return r;
  }
  std::string key(S.size() * 4 + 16, '\0');
  const UChar* src = reinterpret_cast<const UChar*>(S.data());
  int32_t n = ucol_getSortKey(c, src, int32_t(S.size()), reinterpret_cast<uint8_t*>(key.data()),
                              int32_t(key.size()));
  if (n > int32_t(key.size())) {
    key.resize(size_t(n));
    n = ucol_getSortKey(c, src, int32_t(S.size()), reinterpret_cast<uint8_t*>(key.data()),
                        int32_t(key.size()));
  }
  key.resize(n > 0 ? size_t(n - 1) : 0);  // without the terminating zero
  return key;
}

}  // namespace ht
