// The editor's RTF import (ht::editrtf::RTFtoHTML) on generated RTF of 1 and 10 MB:
// formatted text as word processors write it (font, colour and style tables, bold and
// coloured runs, \'hh escapes in the Cyrillic code page, \uN with a fallback, tabs and
// paragraph marks), and one run of spaces of 1 and 2 MB, which must take linear time.
#include <benchmark/benchmark.h>

#include <string>

#include "office/rtf/editrtf_parser.h"

namespace {

std::string Formatted(size_t Size) {
  std::string s =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\froman\\fcharset204 Times New "
      "Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0"
      "\\blue0;}{\\stylesheet{\\s0\\ql\\f0\\fs24 Normal;}{\\s1\\sb240\\sa60\\b\\fs32 heading "
      "1;}}\n";
  for (int i = 0; s.size() < Size; ++i) {
    s += "\\pard\\plain\\s0\\ql\\li" + std::to_string(i % 5 * 360) + "\\f0\\fs24 ";
    s += "Paragraph " + std::to_string(i) + " of plain text with some words, ";
    s += "{\\b\\cf2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\'ec\\'e8\\'f0} and ";
    s += "{\\i \\u1087\\'3f\\u1088\\'3f\\u1080\\'3f\\u1084\\'3f\\u1077\\'3f\\u1088\\'3f} ";
    s += "{\\f1\\fs20 more text in another font}\\tab end\\par\n";
  }
  return s + "}";
}

void Run(benchmark::State& state, const std::string& rtf) {
  for (auto _ : state) benchmark::DoNotOptimize(ht::editrtf::RTFtoHTML(std::string_view(rtf)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}

void BM_RTFImportFormatted(benchmark::State& state) {
  static const std::string one = Formatted(1u << 20), ten = Formatted(10u << 20);
  Run(state, state.range(0) == 1 ? one : ten);
}
BENCHMARK(BM_RTFImportFormatted)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_RTFImportSpaceRun(benchmark::State& state) {
  const std::string rtf = "{\\rtf1 a" + std::string(size_t(state.range(0)) << 20, ' ') + "b\\par}";
  Run(state, rtf);
}
BENCHMARK(BM_RTFImportSpaceRun)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
