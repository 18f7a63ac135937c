#include "pdf/writer/pdf_cmap_writer.h"

#include <string>
#include <vector>

namespace ht {

namespace {

// Most entries of one bfrange or bfchar block.
constexpr size_t kBlockSize = 100;

// At least four upper-case hexadecimal digits.
std::string Hex4(uint32_t V) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kHex[V & 15]);
    V >>= 4;
  } while (V != 0);
  while (s.size() < 4) s.insert(s.begin(), '0');
  return s;
}

// A value as UTF-16BE: one unit, or the surrogate pair of a value beyond the basic plane.
std::string Utf16(uint32_t V) {
  if (V > 0xFFFF && V <= 0x10FFFF) {
    const uint32_t v = V - 0x10000;
    return Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3FF));
  }
  // Values past Unicode (three-byte destinations) as they are.
  return Hex4(V);
}

// The destination of a record: its ligature text, else its value.
std::string Destination(const THtCMapRec& R) {
  if (!R.Ligature.empty()) {
    std::string s;
    for (Char c : R.Ligature) s += Hex4(c);
    return s;
  }
  return Utf16(R.CBase);
}

void WriteBlocks(THtPDFWriter& Writer, const std::vector<std::string>& Entries, const char* Begin,
                 const char* End) {
  if (Entries.empty()) {
    Writer.Int(0).Name(Begin).Name(End);
    return;
  }
  for (size_t i = 0; i < Entries.size(); i += kBlockSize) {
    const size_t n = std::min(kBlockSize, Entries.size() - i);
    Writer.Int(int64_t(n)).Name(Begin);
    for (size_t k = i; k < i + n; ++k) Writer.Name(Entries[k]);
    Writer.Name(End);
  }
}

}  // namespace

void WriteToUnicodeCMap(const THtCMap& Map, THtPDFWriter& Writer) {
  Writer.Name(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def /CMapType 2 "
      "def 1 begincodespacerange <0000> <FFFF> endcodespacerange ");
  std::vector<std::string> ranges, chars;
  for (const THtCMapRec& r : Map.List()) {
    if (r.CStart != r.CEnd)
      ranges.push_back("<" + Hex4(r.CStart) + "><" + Hex4(r.CEnd) + "><" + Utf16(r.CBase) + ">");
    else
      chars.push_back("<" + Hex4(r.CStart) + "><" + Destination(r) + ">");
  }
  WriteBlocks(Writer, ranges, "beginbfrange ", "endbfrange ");
  WriteBlocks(Writer, chars, "beginbfchar ", "endbfchar ");
  Writer.Name("endcmap CMapName currentdict /CMap defineresource pop end end");
}

}  // namespace ht
