#include "sql/execution/sql_collation.h"

#include <array>
#include <memory>

#include "core/base/icu_i18n_library.h"

namespace ht {

namespace {

struct CollatorDeleter {
  void operator()(UCollator* c) const { IcuI18nLibrary()->CollatorClose(c); }
};

// The ICU root collator (tertiary strength), one per thread; null when ICU's
// collation does not load.
UCollator* RootCollator() {
  thread_local std::unique_ptr<UCollator, CollatorDeleter> coll = [] {
    const TIcuI18nLibrary* icu = IcuI18nLibrary();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = icu ? icu->CollatorOpen("", &status) : nullptr;
    if (U_FAILURE(status)) c = nullptr;
    return std::unique_ptr<UCollator, CollatorDeleter>(c);
  }();
  return coll.get();
}

// Per ASCII character: 0 not covered, 1 completely ignorable, else the rank of
// its primary weight (from 2); the tertiary rank beside it (from 2).
struct AsciiTable {
  std::array<uint8_t, 128> Primary;
  std::array<uint8_t, 128> Tertiary;
  uint8_t MinTertiary;
};

// The ranks of the root collator's weights of each character alone (the key's
// primary and tertiary bytes, ranked among those of all ASCII characters): the
// controls but tab to carriage return are ignorable, a letter's two cases share a
// primary rank, every character the common secondary weight. Written out rather
// than read from the collator, so that text of ASCII alone sorts without loading
// ICU's collation; the tests hold the table to the collator's own keys.
constexpr AsciiTable kAscii = {
    {
      1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 1, 1,
      1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
      7, 13, 17, 29, 39, 30, 28, 16, 18, 19, 25, 33, 10, 9, 15, 26,
      40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 12, 11, 34, 35, 36, 14,
      24, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
      65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 20, 27, 21, 32, 8,
      31, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
      65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 22, 37, 23, 38, 1,
    },
    {
      0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
      2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
      2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
      3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 3, 2, 2, 2, 2, 2,
      2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
      2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0,
    },
    2};

const AsciiTable& Table() {
  return kAscii;
}

int32_t CollateWithICU(const String& a, const String& b) {
  UCollator* c = RootCollator();
  if (!c) return a < b ? -1 : (b < a ? 1 : 0);
  const UCollationResult r =
      IcuI18nLibrary()->CollatorCompare(c, reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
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
  const auto sortKey = IcuI18nLibrary()->CollatorSortKey;
  int32_t n = sortKey(c, src, int32_t(S.size()), reinterpret_cast<uint8_t*>(key.data()),
                              int32_t(key.size()));
  if (n > int32_t(key.size())) {
    key.resize(size_t(n));
    n = sortKey(c, src, int32_t(S.size()), reinterpret_cast<uint8_t*>(key.data()),
                        int32_t(key.size()));
  }
  key.resize(n > 0 ? size_t(n - 1) : 0);  // without the terminating zero
  return key;
}

}  // namespace ht
