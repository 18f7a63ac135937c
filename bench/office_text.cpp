// The CSV row reader beside libcsv parsing the same 100 MB of bytes (both count
// the cells and their length through a callback), and the Markdown reader beside
// cmark-gfm (with its table extension) turning the same 10 MB of Markdown into
// HTML, both in process. Ours decodes the UTF-8 into UTF-16 on the way; that is
// part of its work.
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <csv.h>

#include <memory>
#include <sstream>
#include <string>

#include "office/text/markdown_document.h"
#include "office/text/text_document.h"

namespace {

// Two generated inputs, one CSV and one Markdown, are each built on first use and kept in a static
// string, so every benchmark of a kind parses identical bytes. Setup such as building the input,
// copying it into a stream or registering extensions stays outside the timed loops. Each iteration
// then makes a new document or parser and rewinds the stream where it has one. Throughput is
// always counted in input bytes, while the custom counters describe the output of the last pass
// and show whether both sides did comparable work.
const std::string& CsvBytes() {
  static const std::string bytes = [] {
    std::string s = "id;name;note;price;stock\r\n";
    // Whole rows are added until the size is reached, so the text ends slightly above 100 million
    // bytes; the rates use the real size.
    for (int i = 0; s.size() < 100u * 1000u * 1000u; ++i) {
      // The quoted name holds the delimiter itself, so a reader that split on every semicolon
      // would find six cells in this row instead of five.
      s += std::to_string(i) + ";\"Item " + std::to_string(i) + "; \xD0\xBA\xD1\x80\xD0\xB0\xD1\x81\xD0\xBD\xD1\x8B\xD0\xB9\";";
      // Every tenth row has a line break and doubled quotes inside its cell, so a row can span two
      // lines of text.
      s += i % 10 == 0 ? "\"two\nlines, \"\"quoted\"\"\"" : "plain note text";
      s += ";" + std::to_string(i % 1000) + "." + std::to_string(i % 100) + ";" +
           std::to_string(i * 7 % 5000) + "\r\n";
    }
    return s;
  }();
  return bytes;
}

class TCountingCSV : public ht::TCSVDocument {
 public:
  size_t Cells = 0, Chars = 0, Rows = 0;

 protected:
  void BeginRow() override { ++Rows; }
  void AddCell(ht::StringView Value) override {
    ++Cells;
    // Sizes are in the reader's own units: the seven Cyrillic letters of a name add 7 here but 14
    // bytes in the libcsv count. Compare Cells between the two, not Chars.
    Chars += Value.size();
  }
  void EndRow() override {}
};

// Registers a plain converter only when none is set, so the benchmarks can call this in any order
// without replacing one another's.
void EnsureImageConverter() {
  if (!ht::THtDocumentConverter::ImageConverter())
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::IHtImageConverter>());
}

void BM_CSVRows_Ours(benchmark::State& state) {
  EnsureImageConverter();
  std::istringstream in(CsvBytes());
  size_t cells = 0;
  for (auto _ : state) {
    // The previous pass ran into the end of the stream; its state flags must be cleared first, or
    // the seek could fail and the next pass would read nothing.
    in.clear();
    in.seekg(0);
    TCountingCSV doc;
    doc.LoadfromStream(in);
    while (doc.ReadRow()) {
    }
    // Assigned, not added: the counter reports one pass however many iterations run.
    cells = doc.Cells;
    benchmark::DoNotOptimize(doc.Chars);
  }
  state.counters["cells"] = double(cells);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CsvBytes().size()));
}
BENCHMARK(BM_CSVRows_Ours)->Unit(benchmark::kMillisecond);

struct LibcsvCount {
  size_t Cells = 0, Chars = 0, Rows = 0;
};

void BM_CSVRows_Libcsv(benchmark::State& state) {
  const std::string& bytes = CsvBytes();
  size_t cells = 0;
  for (auto _ : state) {
    csv_parser p;
    csv_init(&p, 0);
    // libcsv splits on commas unless told otherwise.
    csv_set_delim(&p, ';');
    LibcsvCount n;
    // Neither lambda captures anything, so both convert to the plain function pointers libcsv
    // takes; the counts travel through the data pointer instead.
    auto field = [](void*, size_t len, void* data) {
      auto* c = static_cast<LibcsvCount*>(data);
      ++c->Cells;
      c->Chars += len;
    };
    auto row = [](int, void* data) { ++static_cast<LibcsvCount*>(data)->Rows; };
    csv_parse(&p, bytes.data(), bytes.size(), field, row, &n);
    // Flushes a last field or row that has no line end. It has to come before csv_free, which
    // releases the parser's field buffer.
    csv_fini(&p, field, row, &n);
    csv_free(&p);
    cells = n.Cells;
    benchmark::DoNotOptimize(n.Chars);
  }
  state.counters["cells"] = double(cells);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_CSVRows_Libcsv)->Unit(benchmark::kMillisecond);

void BM_CSVHtml_Ours(benchmark::State& state) {
  EnsureImageConverter();
  std::istringstream in(CsvBytes());
  for (auto _ : state) {
    in.clear();
    in.seekg(0);
    ht::TCSVDocument doc;
    doc.LoadfromStream(in);
    benchmark::DoNotOptimize(doc.Builder().TotalLength());
    doc.AsHTML();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CsvBytes().size()));
}
BENCHMARK(BM_CSVHtml_Ours)->Unit(benchmark::kMillisecond);

// Constructs both dialects read alike: headings, paragraphs, lists, code, links,
// emphasis and tables.
const std::string& MarkdownBytes() {
  static const std::string bytes = [] {
    std::string s;
    for (int i = 0; s.size() < 10u * 1000u * 1000u; ++i) {
      const std::string n = std::to_string(i);
      s += "## Section " + n + "\n\nSome *emphasis*, **strong** text and a [link](http://e.com/" +
           n + ") in a paragraph\nthat wraps onto a second line with `code " + n +
           "` inside.\n\n* first item\n* second item with **bold**\n* third\n\n1. one\n2. "
           "two\n\n    indented code line " +
           n + "\n    second code line\n\n| a | b |\n|---|--:|\n| " + n + " | x |\n| y | z |\n\n";
    }
    return s;
  }();
  return bytes;
}

void BM_Markdown_Ours(benchmark::State& state) {
  EnsureImageConverter();
  std::istringstream in(MarkdownBytes());
  size_t length = 0;
  for (auto _ : state) {
    in.clear();
    in.seekg(0);
    ht::TMarkDownDocument doc;
    doc.LoadfromStream(in);
    // The length is measured in the builder's characters, while the cmark counter is in bytes, so
    // the two need not be equal.
    length = size_t(doc.Builder().TotalLength());
  }
  state.counters["html_chars"] = double(length);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(MarkdownBytes().size()));
}
BENCHMARK(BM_Markdown_Ours)->Unit(benchmark::kMillisecond);

void BM_Markdown_CmarkGfm(benchmark::State& state) {
  // Registration has to come before the lookup by name, which finds only registered extensions.
  cmark_gfm_core_extensions_ensure_registered();
  cmark_syntax_extension* table = cmark_find_syntax_extension("table");
  const std::string& bytes = MarkdownBytes();
  size_t length = 0;
  for (auto _ : state) {
    cmark_parser* p = cmark_parser_new(CMARK_OPT_UNSAFE);
    // Tables are recognised while blocks are parsed, so the extension must be attached before any
    // text is fed, and again to each new parser.
    cmark_parser_attach_syntax_extension(p, table);
    cmark_parser_feed(p, bytes.data(), bytes.size());
    cmark_node* doc = cmark_parser_finish(p);
    // The extension list belongs to the parser, so the parser has to live until rendering is done.
    char* html = cmark_render_html(doc, CMARK_OPT_UNSAFE, cmark_parser_get_syntax_extensions(p));
    length = std::char_traits<char>::length(html);
    free(html);
    // The finished tree belongs to the caller and is not released with the parser; both need their
    // own free.
    cmark_node_free(doc);
    cmark_parser_free(p);
  }
  state.counters["html_bytes"] = double(length);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Markdown_CmarkGfm)->Unit(benchmark::kMillisecond);

}  // namespace
