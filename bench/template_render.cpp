// Rendering a goods-list template over 10,000 label nodes, beside kainjow Mustache
// on the same data: one thread with Render, and eight threads with
// ThreadSafeRender (each kainjow thread renders its own parsed copy). The ratio
// counters are kainjow's time divided by ours (above 1: we are faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <kainjow/mustache.hpp>
#include <memory>
#include <string>

#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"

namespace {

using namespace ht;
namespace km = kainjow::mustache;

constexpr int kLabels = 10000;

// Double braces escape HTML in Mustache, and the names and image addresses carry quotes, angle
// brackets or ampersands, so escaping is part of the measured work.
constexpr char kTemplate[] =
    "<div class=\"goods\">{{#goods}}<div class=\"label\"><b>{{name}}</b> <i>{{barcode}}</i> "
    "{{size}} {{vendorcode}} {{color}} <img src=\"{{image}}\"></div>\n{{/goods}}</div>";

struct TLabel {
  std::string name, barcode, size, vendorcode, color, image;
};

// The barcode pads the number to nine digits after "46": 42 gives "46000000042". A number of more
// than nine digits would wrap the unsigned subtraction; kLabels keeps it to four. Sizes run from
// 40 to 51.
TLabel MakeLabel(int i) {
  const std::string n = std::to_string(i);
  return {"Cup \"Morning\" <" + n + "> & saucer",
          "46" + std::string(9 - n.size(), '0') + n,
          std::to_string(40 + i % 12),
          "VC-" + n,
          i % 2 ? "red" : "blue",
          "https://img.example/" + n + ".jpg?a=1&b=2"};
}

// The goods list as a node tree: <goods><label name=... .../>...</goods>.
std::unique_ptr<THtXMLNode> BuildNodes() {
  auto root = THtXMLNode::CreateFromName(u"goods", u"", nullptr);
  for (int i = 0; i < kLabels; ++i) {
    const TLabel l = MakeLabel(i);
    THtXMLNode* n = root->Add(u"label");
    n->SetAttr(u"name", Utf8ToString(l.name));
    n->SetAttr(u"barcode", Utf8ToString(l.barcode));
    n->SetAttr(u"size", Utf8ToString(l.size));
    n->SetAttr(u"vendorcode", Utf8ToString(l.vendorcode));
    n->SetAttr(u"color", Utf8ToString(l.color));
    n->SetAttr(u"image", Utf8ToString(l.image));
  }
  return root;
}

km::data BuildData() {
  km::data list = km::data::type::list;
  for (int i = 0; i < kLabels; ++i) {
    const TLabel l = MakeLabel(i);
    km::data item;
    item.set("name", l.name);
    item.set("barcode", l.barcode);
    item.set("size", l.size);
    item.set("vendorcode", l.vendorcode);
    item.set("color", l.color);
    item.set("image", l.image);
    list.push_back(item);
  }
  // The list sits under a "goods" key here, while in the node tree the root itself is the goods
  // element.
  km::data d;
  d.set("goods", list);
  return d;
}

// Both data sets come from MakeLabel with the same indexes, so the two engines render equal
// values.
struct TFixture {
  std::unique_ptr<THtXMLNode> Nodes = BuildNodes();
  km::data Data = BuildData();
  THtTemplate Template{Utf8ToString(kTemplate)};
};

// Built once, on the first call, and shared by all benchmarks and threads here; C++ makes the
// other threads wait while a local static is initialised. Callers take it before their timed loop,
// so building is not measured.
TFixture& Fixture() {
  static TFixture f;
  return f;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_TemplateRender(benchmark::State& state) {
  TFixture& f = Fixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.Template.Render(f.Nodes.get()));
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_TemplateRender)->Unit(benchmark::kMillisecond);

void BM_KainjowRender(benchmark::State& state) {
  TFixture& f = Fixture();
  // Parsed before the loop, so only rendering is timed.
  km::mustache m(kTemplate);
  for (auto _ : state) benchmark::DoNotOptimize(m.render(f.Data));
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_KainjowRender)->Unit(benchmark::kMillisecond);

// Both engines in every iteration; "kainjow_per_ht" is kainjow's time over ours.
void BM_SideBySide(benchmark::State& state) {
  TFixture& f = Fixture();
  km::mustache m(kTemplate);
  const bool threaded = state.threads() > 1;
  double ours = 0, theirs = 0;
  size_t ourLen = 0, theirLen = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // Both results live until the end of the iteration, so freeing them falls outside the two
    // measured intervals.
    const String a =
        threaded ? f.Template.ThreadSafeRender(f.Nodes.get()) : f.Template.Render(f.Nodes.get());
    const auto t1 = std::chrono::steady_clock::now();
    const std::string b = m.render(f.Data);
    const auto t2 = std::chrono::steady_clock::now();
    ours += Seconds(t0, t1);
    theirs += Seconds(t1, t2);
    ourLen = a.size();
    theirLen = b.size();
  }
  const double n = double(state.iterations());
  // Milliseconds per iteration for one thread: 2 seconds over 100 iterations give 20. kAvgThreads
  // divides the sum over the threads by their number.
  state.counters["ht_ms"] = benchmark::Counter(ours * 1000 / n, benchmark::Counter::kAvgThreads);
  state.counters["kainjow_ms"] =
      benchmark::Counter(theirs * 1000 / n, benchmark::Counter::kAvgThreads);
  // Each thread divides its own totals, and the counter is the mean of those ratios, which can
  // differ from kainjow_ms over ht_ms.
  state.counters["kainjow_per_ht"] =
      benchmark::Counter(ours > 0 ? theirs / ours : 0, benchmark::Counter::kAvgThreads);
  // Length of the last output in UTF-16 units, against bytes for kainjow; template and data are
  // ASCII, so the two can be compared directly.
  state.counters["ht_chars"] = benchmark::Counter(double(ourLen), benchmark::Counter::kAvgThreads);
  state.counters["kainjow_bytes"] =
      benchmark::Counter(double(theirLen), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
