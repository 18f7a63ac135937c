// Writing trees back to text, escaping, and XPath queries over a page-sized tree.
#include <benchmark/benchmark.h>

#include "core/base/fast_string.h"
#include "core/html/html_encode.h"
#include "core/html/html_node.h"
#include "core/nodes/node_list.h"

namespace {

// Builds a goods page directly as nodes, without parsing, and times serializing, text extraction,
// escaping and XPath on it. El and Txt append an element or a text node to a parent, and El
// returns the new node so that calls can nest. The tree is made once on first use, and the tree
// benchmarks reach it through Root.
ht::THtNode* El(ht::THtNode* parent, ht::StringView tag) {
  ht::THtNode* n = parent->CreateChild(&ht::THtmlNode::StaticClass());
  n->SetTag(tag);
  // Set by hand, because no parser has run to classify the node.
  n->TagType = ht::THTMLTokenType::htIdent;
  return n;
}

void Txt(ht::THtNode* parent, ht::StringView text) {
  parent->CreateChild(&ht::THtmlNode::StaticClass())->SetContent(ht::String(text));
}

// A goods page: a table of 2,000 rows of 5 cells and 1,000 paragraphs.
struct TPage {
  ht::THtmlNode root;
  TPage() {
    ht::THtNode* body = El(El(&root, u"html"), u"body");
    ht::THtNode* table = El(body, u"table");
    for (int r = 0; r < 2000; ++r) {
      ht::THtNode* tr = El(table, u"tr");
      // Rows are numbered 0 to 1999; BM_XPathValue looks up the last of them by this attribute.
      tr->SetAttr(u"data-row", ht::IntToStr(r));
      for (int c = 0; c < 5; ++c) {
        ht::THtNode* td = El(tr, u"td");
        // One cell in each row is a price, so the query in BM_XPathList matches 2,000 of the
        // 10,000 cells.
        td->SetAttr(u"class", c == 2 ? u"price" : u"cell");
        Txt(td, c == 2 ? u"1 250 \u20BD" : u"Товар «Пример» & <b> — размер M");
      }
    }
    for (int p = 0; p < 1000; ++p) {
      ht::THtNode* para = El(body, u"p");
      Txt(para, u"Some text with a ");
      Txt(El(para, u"a"), u"link");
      Txt(para, u" and more text after it.");
    }
  }
};

const TPage& Page() {
  static const TPage page;
  return page;
}

ht::THtmlNode& Root() {
  // The page object is const and shared by the benchmarks, so nothing may modify the tree through
  // this reference.
  return const_cast<ht::THtmlNode&>(Page().root);
}

void BM_OuterHTML(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    const ht::String s = Root().OuterHTML();
    // Two bytes for each UTF-16 unit, so throughput counts the text as held in memory.
    bytes = s.size() * 2;
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_OuterHTML);

void BM_FormattedHTML(benchmark::State& state) {
  for (auto _ : state) {
    ht::TFastString fs(65500);
    // Reset for each pass, so that every pass starts from the same state.
    bool afterBlock = false;
    Root().FastFormattedHTML(fs, 0, 2, afterBlock);
    benchmark::DoNotOptimize(fs.TotalLength());
  }
}
BENCHMARK(BM_FormattedHTML);

void BM_InnerText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Root().InnerText());
}
BENCHMARK(BM_InnerText);

void BM_FastInnerText(benchmark::State& state) {
  for (auto _ : state) {
    ht::TFastString fs(65500);
    Root().FastInnerText(fs);
    benchmark::DoNotOptimize(fs.TotalLength());
  }
}
BENCHMARK(BM_FastInnerText);

void BM_HTMLEncode(benchmark::State& state) {
  ht::String s;
  const bool escapes = state.range(0) != 0;
  // Grows to at least 1,048,576 units, about 2 MB; the last phrase may run past that. Argument 0
  // has nothing to escape, while argument 1 repeats a less-than sign and an ampersand.
  while (s.size() < 1 << 20)
    s += escapes ? u"a < b & c → d \u00A0 " : u"Plain Cyrillic text: Привет, мир. ";
  for (auto _ : state) benchmark::DoNotOptimize(ht::HTMLEncode(s));
  state.SetBytesProcessed(int64_t(state.iterations() * s.size() * 2));
}
BENCHMARK(BM_HTMLEncode)->Arg(0)->Arg(1);

void BM_XPathList(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Root().XPath(u"//td[@class='price']"));
}
BENCHMARK(BM_XPathList);

void BM_XPathValue(benchmark::State& state) {
  // XPath counts from 1, so td[2] is the cell built with c = 1, a product name and not the price.
  for (auto _ : state)
    benchmark::DoNotOptimize(Root().XPathValue(u"html/body/table/tr[@data-row='1999']/td[2]"));
}
BENCHMARK(BM_XPathValue);

}  // namespace
