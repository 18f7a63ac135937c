/*
 * Converts between zero-based column numbers and letter names, which count in base 26 without a
 * zero digit.
 */
#include "sql/schema/row_source.h"

#include <cstdint>

namespace ht {

String ColumnIndexToLetters(int32_t Index) {
  String r;
  int64_t i = Index;
  while (i >= 0) {
    r.insert(r.begin(), Char(u'A' + i % 26));
    // The minus one stands in for the missing zero: 26 gives "A", then 26 / 26 - 1 = 0 gives
    // another "A".
    i = i / 26 - 1;
  }
  return r;
}

int32_t LettersToColumnIndex(StringView Letters) {
  int64_t value = 0;
  size_t i = 0;
  for (; i < Letters.size(); ++i) {
    const Char c = Letters[i];
    if (c < u'A' || c > u'Z' || value >= 100000000) break;
    value = value * 26 + (c - 64);
  }
  if (Letters.empty() || i < Letters.size() || value - 1 > INT32_MAX) return -1;
  return int32_t(value - 1);
}

}  // namespace ht
