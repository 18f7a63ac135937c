// HTML parse throughput (MB/s of UTF-8 input, decoding included) on generated
// pages: a large mixed page and three realistic pages (a goods-card list, a table
// report, a text article), side by side with libxml2's HTML parser and Gumbo on the
// same bytes. Each of our benchmarks also reports vs_libxml2 and vs_gumbo: the
// peer's time per parse divided by ours (above 1: we are faster).
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <libxml/HTMLparser.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "core/base/string.h"
#include "core/html/html_node.h"

namespace {

// Generates HTML pages in memory and times three parsers on them through one shared routine. The
// page builders use only counters, so a page has the same bytes on every run; Page keeps all four
// and picks one by the benchmark's argument. Each parser is wrapped in a function that takes the
// bytes, builds a tree and frees it, which lets Run and SecondsPerParse treat them alike. Run
// times the loop and, for our parser, then measures the peers again to report ratios.
std::string GoodsCards(int n) {
  std::string s =
      "<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>Товары — "
      "Wildberries</title><link rel=\"stylesheet\" href=\"cards.css\"><style>.card{border:1px "
      "solid #ccc}.price::after{content:\" ₽\"}</style></head><body class=\"list\"><div "
      "id=\"goods\">\n";
  for (int i = 0; i < n; ++i) {
    // Thirteen-digit codes in steps of 7, so each card has its own: card 2 gets 2000000000014.
    const std::string bc = std::to_string(2000000000000LL + i * 7);
    s += "<div class=\"card\" data-barcode=\"" + bc + "\">\n  <img src=\"images/wb/" + bc +
         ".jpg\" alt=\"Футболка &quot;Лето&quot;\" width=\"120\" height=\"160\">\n  <div "
         "class=\"name\">Футболка мужская &laquo;Лето&raquo; №" +
         std::to_string(i) + "</div>\n  <div class=\"vendor\">Артикул: <b>TS-" + std::to_string(i) +
         "</b><br>Цвет: голубой</div>\n  <span class=\"price\">1&nbsp;290</span> <span "
         "class=\"size\">48&ndash;50</span>\n  <a href=\"https://example.com/card?id=" +
         std::to_string(i) + "&amp;mp=wb\" title=\"Открыть\">Открыть</a>\n</div>\n";
  }
  return s + "</div><p class=\"footer\">&copy; 2024</p></body></html>\n";
}

std::string TableReport(int rows) {
  std::string s =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Опись</title></head><body><h1>"
      "Опись короба №&nbsp;7</h1><table class=\"report\" border=\"1\"><caption>Поставка "
      "12.03.2024</caption><thead><tr><th>№</th><th>Наименование</th><th>Баркод</th><th>Кол-во"
      "</th><th>Цена</th></tr></thead><tbody>\n";
  // The counters vary the cells but keep their shape: quantities run from 1 to 40 and the price's
  // last group from 100 to 999, always three digits. Row 0 is numbered 1 and classed even.
  for (int i = 0; i < rows; ++i)
    s += "<tr class=\"" + std::string(i % 2 ? "odd" : "even") + "\"><td>" + std::to_string(i + 1) +
         "</td><td>Товар &laquo;" + std::to_string(i * 13 % 997) + "&raquo;, размер 48</td><td>" +
         std::to_string(2000000000000LL + i) + "</td><td align=\"right\">" +
         std::to_string(i % 40 + 1) + "</td><td align=\"right\">1&nbsp;" +
         std::to_string(100 + i % 900) + ",00</td></tr>\n";
  return s +
         "</tbody><tfoot><tr><td colspan=\"4\">Итого</td><td>41</td></tr></tfoot></table>"
         "</body></html>\n";
}

std::string TextArticle(int paragraphs) {
  std::string s =
      "<!DOCTYPE html><html lang=\"ru\"><head><title>Как упаковать поставку</title></head>"
      "<body><article><header><h1>Как упаковать поставку на склад</h1></header>\n";
  for (int i = 0; i < paragraphs; ++i) {
    // A heading opens every group of eight paragraphs: i = 0, 8 and 16 give sections 1, 2 and 3.
    if (i % 8 == 0) s += "<h2>Раздел " + std::to_string(i / 8 + 1) + "</h2>\n";
    s += "<p>Короб &mdash; это <em>главная</em> единица поставки. Каждый короб получает "
         "<strong>опись</strong> и этикетку; паллета&nbsp;&ndash; свою. Товары одного артикула "
         "кладут в один короб, а <a href=\"#rules\">правила</a> описаны ниже. Формула: 2 &times; "
         "3 &lt; 7.</p>\n";
    // A list follows every fifth paragraph, first after i = 4, then after i = 9.
    if (i % 5 == 4)
      s += "<ul><li>Отсканируйте товар.</li><li>Закройте короб командой "
           "<code>closebox</code>.</li><li>Напечатайте опись.</li></ul>\n";
  }
  return s + "<footer><p>&copy; Quorvine</p></footer></article></body></html>\n";
}

std::string LargePage() {
  std::string s = GoodsCards(3000);
  const std::string t = TableReport(6000), a = TextArticle(1500);
  // One document: the bodies of the three pages after one another.
  auto body = [](const std::string& p) {
    // Searches without the closing bracket so that a body tag with attributes would match too. The
    // cut keeps the opening tag but stops before the closing one.
    const size_t b = p.find("<body");
    const size_t e = p.rfind("</body>");
    return p.substr(b, e - b);
  };
  // Goes in before the goods page's closing body tag, so the result still ends with a single
  // closing body and html pair.
  s.insert(s.rfind("</body>"), body(t) + body(a));
  return s;
}

const std::string& Page(int id) {
  // All four pages are built at the first call, whichever is asked for. The ids must cover the
  // ranges registered below, since at() throws for an unknown one.
  static const std::map<int, std::string> pages = {
      {0, LargePage()}, {1, GoodsCards(60)}, {2, TableReport(300)}, {3, TextArticle(40)}};
  return pages.at(id);
}

void ParseOurs(const std::string& bytes) {
  ht::THtmlNode root;
  // Decoding to UTF-16 is part of the timed work, because the peers also start from UTF-8 bytes.
  root.Parse(ht::Utf8ToString(bytes));
  benchmark::DoNotOptimize(root.Count());
}

void ParseLibxml2(const std::string& bytes) {
  // The encoding is named outright, as the article page declares none. The flags keep error and
  // warning reports out of the timing and forbid network access.
  htmlDocPtr doc = htmlReadMemory(bytes.data(), int(bytes.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  benchmark::DoNotOptimize(doc);
  xmlFreeDoc(doc);
}

void ParseGumbo(const std::string& bytes) {
  GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, bytes.data(), bytes.size());
  benchmark::DoNotOptimize(out);
  // Takes the same options as the parse, since they carry the allocator that must release the
  // tree.
  gumbo_destroy_output(&kGumboDefaultOptions, out);
}

// Seconds per parse, measured over at least a quarter of a second.
double SecondsPerParse(void (*parse)(const std::string&), const std::string& bytes) {
  using clock = std::chrono::steady_clock;
  // An uncounted first parse, so that cold caches and first allocations do not weigh on the
  // average.
  parse(bytes);
  int n = 0;
  const auto start = clock::now();
  double elapsed = 0;
  // The clock is read after each parse, so at least one is always counted, however slow. At 10 ms
  // a parse the loop ends after about 25, and the elapsed time is divided by that count.
  do {
    parse(bytes);
    ++n;
    elapsed = std::chrono::duration<double>(clock::now() - start).count();
  } while (elapsed < 0.25);
  return elapsed / n;
}

void Run(benchmark::State& state, void (*parse)(const std::string&), bool ratios) {
  const std::string& bytes = Page(int(state.range(0)));
  for (auto _ : state) parse(bytes);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["KB"] = double(bytes.size()) / 1024;
  if (ratios) {
    // Our time is taken again with the same stopwatch as the peers', so both sides of the ratio
    // are measured alike. With ours at 2 ms and a peer at 3 ms the counter reads 1.5. This runs
    // after the timed loop and does not enter its result.
    const double ours = SecondsPerParse(ParseOurs, bytes);
    state.counters["vs_libxml2"] = SecondsPerParse(ParseLibxml2, bytes) / ours;
    state.counters["vs_gumbo"] = SecondsPerParse(ParseGumbo, bytes) / ours;
  }
}

void BM_Ours(benchmark::State& state) {
  Run(state, ParseOurs, true);
}
void BM_Libxml2(benchmark::State& state) {
  Run(state, ParseLibxml2, false);
}
void BM_Gumbo(benchmark::State& state) {
  Run(state, ParseGumbo, false);
}

// 0: large mixed page, 1: goods-card list, 2: table report, 3: text article.
BENCHMARK(BM_Ours)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gumbo)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
