/*
 * Escapes text in two passes: the first adds up the growth from a compile-time table, the second
 * writes into a string of exactly that size. The table and the switch must therefore agree on the
 * length of every escape.
 */
#include "core/encoding/json_escape.h"

namespace ht {

namespace {

// Extra characters an escape adds, per code below 128 (0: copied as it is).
struct TEscapeTable {
  uint8_t extra[128] = {};
  constexpr TEscapeTable() {
    for (int c = 0; c < 32; ++c) extra[c] = 5;  // \u00XX
    extra[u'\\'] = 1;
    extra[u'"'] = 1;
    // Must follow the loop above, which gave these five codes the long form's 5.
    extra[8] = extra[9] = extra[10] = extra[12] = extra[13] = 1;
  }
};
constexpr TEscapeTable kEscape;

}  // namespace

String JSONEscape(StringView S) {
  size_t extra = 0;
  for (const Char c : S)
    if (c < 128) extra += kEscape.extra[c];
  if (extra == 0) return String(S);

  String r(S.size() + extra, u'\0');
  Char* d = r.data();
  for (const Char c : S) {
    if (c >= 128 || kEscape.extra[c] == 0) {
      *d++ = c;
      continue;
    }
    *d++ = u'\\';
    switch (c) {
      case u'\\':
        *d++ = u'\\';
        break;
      case u'"':
        *d++ = u'"';
        break;
      case 8:
        *d++ = u'b';
        break;
      case 9:
        *d++ = u't';
        break;
      case 10:
        *d++ = u'n';
        break;
      case 12:
        *d++ = u'f';
        break;
      case 13:
        *d++ = u'r';
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        *d++ = u'u';
        *d++ = u'0';
        *d++ = u'0';
        *d++ = Char(kHex[c >> 4]);
        *d++ = Char(kHex[c & 15]);
      }
    }
  }
  return r;
}

}  // namespace ht
