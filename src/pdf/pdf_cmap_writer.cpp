/*
 * Writes the map in separate passes over its list, because a CMap block states its entry count
 * ahead of its entries.
 */
#include "pdf/pdf_cmap_writer.h"

#include <string>

namespace ht {

namespace {

// At least four upper-case hexadecimal digits.
std::string Hex4(uint32_t V) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  // The body runs once even for 0, which ends as "0000"; a value above FFFF keeps its extra
  // digits, so 0x1F600 gives "1F600".
  do {
    s.insert(s.begin(), kHex[V & 15]);
    V >>= 4;
  } while (V != 0);
  while (s.size() < 4) s.insert(s.begin(), '0');
  return s;
}

// The destination of a record: its ligature text, else its value (a value beyond
// the basic plane as its surrogate pair).
std::string Destination(const THtCMapRec& R) {
  std::string s;
  if (!R.Ligature.empty()) {
    // Each unit takes its own four digits: "fi" becomes 00660069.
    for (Char c : R.Ligature) s += Hex4(c);
    return s;
  }
  if (R.CBase > 0xFFFF && R.CBase <= 0x10FFFF) {
    // For 0x1F600, v is 0xF600: the upper bits 0x3D give D83D, the lower ten 0x200 give DE00.
    const uint32_t v = R.CBase - 0x10000;
    return Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3FF));
  }
  return Hex4(R.CBase);
}

}  // namespace

void WriteToUnicodeCMap(const THtCMap& Map, THtPDFWriter& Writer) {
  Writer.Name(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def /CMapType 2 "
      "def 1 begincodespacerange <0000> <FFFF> endcodespacerange ");
  int64_t ranges = 0;
  for (const THtCMapRec& r : Map.List())
    if (r.CStart != r.CEnd) ++ranges;
  Writer.Int(ranges).Name("beginbfrange ");
  for (const THtCMapRec& r : Map.List())
    if (r.CStart != r.CEnd)
      Writer.Name("<" + Hex4(r.CStart) + "><" + Hex4(r.CEnd) + "><" + Hex4(r.CBase) + ">");
  Writer.Name("endbfrange ");
  // The records left over are those with equal ends, which the loop below selects.
  Writer.Int(int64_t(Map.List().size()) - ranges).Name("beginbfchar ");
  for (const THtCMapRec& r : Map.List())
    if (r.CStart == r.CEnd) Writer.Name("<" + Hex4(r.CStart) + "><" + Destination(r) + ">");
  Writer.Name("endbfchar endcmap CMapName currentdict /CMap defineresource pop end end");
}

}  // namespace ht
