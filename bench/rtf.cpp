// The RTF reader on a 20 MB file: the tokenizer alone (every token read, text
// decoded), and the processor reading it into paragraphs of HTML spans and into
// plain text. The file mixes what writers produce: a font, colour and style table,
// plain ASCII runs, \'hh escapes in the Cyrillic code page, \uN with a fallback
// character, formatting groups and paragraph marks.
#include <benchmark/benchmark.h>

#include <string>

#include "office/base/office_document.h"
#include "office/rtf/rtf_control_words.h"
#include "office/rtf/rtf_pictures.h"
#include "office/rtf/rtf_processor.h"
#include "office/rtf/rtf_tables.h"

namespace {

// Keeps the units whose words add themselves to the control-word table.
[[gnu::used]] const bool* const kLinkRTFWords[] = {&ht::kRTFTableWordsAdded,
                                                   &ht::kRTFPictureWordsAdded};

class TPlainDocument : public ht::THtOfficeDocument {
 public:
  const ht::TOfficeDocumentClass& ClassInfo() const override {
    static const ht::TOfficeDocumentClass c{"TPlainDocument", nullptr};
    return c;
  }
  void Parse() override {}
};

const ht::TBytes& RtfBytes() {
  static const ht::TBytes bytes = [] {
    std::string s =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\froman\\fcharset204 Times New "
        "Roman;}{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fnil\\fcharset2 Symbol;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}"
        "{\\stylesheet{\\s0\\ql\\f0\\fs24 Normal;}{\\s1\\sb240\\sa60\\b\\fs32 heading 1;}}\n";
    for (int i = 0; s.size() < 20u * 1000u * 1000u; ++i) {
      s += "\\pard\\plain\\s0\\ql\\li" + std::to_string(i % 5 * 360) + "\\f0\\fs24 ";
      s += "Paragraph " + std::to_string(i) + " of plain text with some words, ";
      s += "{\\b\\cf2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\'ec\\'e8\\'f0} and ";
      s += "{\\i \\u1087\\'3f\\u1088\\'3f\\u1080\\'3f\\u1084\\'3f\\u1077\\'3f\\u1088\\'3f} ";
      s += "{\\f1\\fs20 more text in another font}\\tab end\\par\n";
    }
    s += "}";
    return ht::TBytes(s.begin(), s.end());
  }();
  return bytes;
}

void BM_RTFTokenize(benchmark::State& state) {
  const ht::TBytes& bytes = RtfBytes();
  size_t tokens = 0;
  for (auto _ : state) {
    ht::TRTFTokenizer t(bytes);
    t.CodePage = 1251;
    t.UnicodeSymbolTail = 1;
    tokens = 0;
    while (t.NextToken()) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.counters["tokens"] = double(tokens);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_RTFTokenize)->Unit(benchmark::kMillisecond);

void Process(benchmark::State& state, bool textOnly) {
  ht::InitRTFControlWords();
  const ht::TBytes& bytes = RtfBytes();
  size_t paras = 0;
  for (auto _ : state) {
    TPlainDocument doc;
    doc.SetTextOnly(textOnly);
    ht::TRTFProcessor p(bytes, &doc);
    p.Run();
    p.FinishPara();
    paras = p.MainDestination->Paras.size();
    benchmark::DoNotOptimize(paras);
  }
  state.counters["paragraphs"] = double(paras);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  ht::FinalizeRTFControlWords();
}

void BM_RTFProcessHTML(benchmark::State& state) {
  Process(state, false);
}
BENCHMARK(BM_RTFProcessHTML)->Unit(benchmark::kMillisecond);

void BM_RTFProcessText(benchmark::State& state) {
  Process(state, true);
}
BENCHMARK(BM_RTFProcessText)->Unit(benchmark::kMillisecond);

}  // namespace
