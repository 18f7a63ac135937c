// Parses arbitrary bytes as a CMap program, writes the map as a ToUnicode program
// and parses that again: the two maps must hold the same records (ranges, values
// of records without text, and texts). Nothing may crash, hang or read out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/exception.h"
#include "pdf/content/pdf_cmap.h"
#include "pdf/syntax/pdf_writer.h"
#include "pdf/writer/pdf_cmap_writer.h"

namespace {

using TRec = std::tuple<uint32_t, uint32_t, uint32_t, std::u16string>;

std::vector<TRec> Records(const ht::THtCMap& Map) {
  std::vector<TRec> r;
  for (const ht::THtCMapRec& m : Map.List())
    r.emplace_back(m.CStart, m.CEnd, m.Ligature.empty() ? m.CBase : 0, m.Ligature);
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<ht::TPDFCMap> map;
  try {
    map = ht::TPDFCMap::Parse(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const ht::Exception&) {
    return 0;
  }
  std::string out;
  ht::THtPDFWriter w(out);
  ht::WriteToUnicodeCMap(*map, w);
  std::unique_ptr<ht::TPDFCMap> back = ht::TPDFCMap::Parse(out);
  if (Records(*map) != Records(*back)) {
    const auto a = Records(*map), b = Records(*back);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      auto p = [](const std::vector<TRec>& v, size_t i) {
        if (i >= v.size()) return std::string("-");
        return std::to_string(std::get<0>(v[i])) + "-" + std::to_string(std::get<1>(v[i])) + ":" +
               std::to_string(std::get<2>(v[i])) + "/" + std::to_string(std::get<3>(v[i]).size());
      };
      std::fprintf(stderr, "%s | %s\n", p(a, i).c_str(), p(b, i).c_str());
    }
    std::fprintf(stderr, "%s\n", out.c_str());
    __builtin_trap();  // written maps read back equal
  }
  if (back->CodeSpaceBytes != 2) __builtin_trap();
  ht::TPDFLine line;
  ht::TPDFCMap::DecodeToLine(*map, std::string_view(reinterpret_cast<const char*>(data),
                                                    std::min<size_t>(size, 512)),
                             line, 2, true);
  return 0;
}
