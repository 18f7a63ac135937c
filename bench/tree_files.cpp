// Document trees on real-size inputs beside their peers: HTML parse (libxml2,
// Gumbo) of the documentation pages Debian installs, concatenated to about 5 MB;
// XML load and save (pugixml, libxml2) of 100,000 goods records with text; JSON
// to tree (RapidJSON Document, nlohmann::json) of about 21 MB of marketplace
// content cards; and a goods list rendered through nested sections to UTF-8
// (kainjow Mustache). make_tree_inputs.py writes the inputs into the build folder
// the first time they are needed.
//
// Every benchmark starts from the same bytes in memory and ends with the tree
// freed (or the UTF-8 text built), so ours includes the decoding to UTF-16; one
// untimed run comes first. The JSON tree is read from the bytes as the stream and
// file loaders read it.
// Run one benchmark per process (--benchmark_filter='^BM_XmlLoad_Ours$') to read
// its peak memory: the counters give the peak resident size of the process, the
// size after loading the input, and "mem_per_MB", the growth per MB of input.
// bench/run_tree_benchmarks.sh does that for every benchmark and prints the ratios.
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <rapidjson/document.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <kainjow/mustache.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "core/base/string.h"
#include "core/html/html_node.h"
#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"

namespace {

using namespace ht;
namespace km = kainjow::mustache;

// ---- inputs ---------------------------------------------------------------------

double MaxRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024;  // kilobytes on Linux
}

std::string InputDir() {
  if (const char* dir = std::getenv("HT_TREE_INPUTS")) return dir;
  return std::string(HT_BENCH_WORK_DIR) + "/tree_inputs";
}

struct TInput {
  std::string Bytes;
  double BaseMB = 0;  // peak resident size once the bytes are in memory
};

const TInput& Input(const char* Name) {
  static std::map<std::string, TInput> inputs;
  auto it = inputs.find(Name);
  if (it != inputs.end()) return it->second;
  const std::string dir = InputDir(), path = dir + "/" + Name;
  if (!std::ifstream(path)) {
    const std::string cmd =
        "/usr/bin/python3 '" HT_BENCH_SOURCE_DIR "/make_tree_inputs.py' '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "bench_tree_files: %s failed\n", cmd.c_str());
      std::exit(1);
    }
  }
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  TInput& in = inputs[Name];
  in.Bytes = std::move(s).str();
  in.BaseMB = MaxRssMB();
  return in;
}

const TInput& Html() {
  return Input("pages.html");
}
const TInput& Xml() {
  return Input("goods.xml");
}
const TInput& Json() {
  return Input("cards.json");
}

// Bytes per second, the input size and the memory counters.
void Report(benchmark::State& state, const TInput& In) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(In.Bytes.size()));
  const double inMB = double(In.Bytes.size()) / (1 << 20), peak = MaxRssMB();
  state.counters["input_MB"] = inMB;
  state.counters["base_MB"] = In.BaseMB;
  state.counters["peak_MB"] = peak;
  state.counters["mem_per_MB"] = (peak - In.BaseMB) / inMB;
}

// Runs Work once untimed, so every library is measured with its heap already grown
// (the first run of a big document pays the kernel for fresh pages), then timed.
template <class TWork>
void Measure(benchmark::State& state, TWork Work) {
  Work();
  for (auto _ : state) Work();
}

// ---- HTML parse -----------------------------------------------------------------

void BM_HtmlParse_Ours(benchmark::State& state) {
  const TInput& in = Html();
  Measure(state, [&] {
    THtmlNode root;
    root.Parse(Utf8ToString(in.Bytes));
    benchmark::DoNotOptimize(root.Count());
  });
  Report(state, in);
}
BENCHMARK(BM_HtmlParse_Ours)->Unit(benchmark::kMillisecond);

void BM_HtmlParse_Libxml2(benchmark::State& state) {
  const TInput& in = Html();
  Measure(state, [&] {
    htmlDocPtr doc = htmlReadMemory(in.Bytes.data(), int(in.Bytes.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  });
  Report(state, in);
}
BENCHMARK(BM_HtmlParse_Libxml2)->Unit(benchmark::kMillisecond);

void BM_HtmlParse_Gumbo(benchmark::State& state) {
  const TInput& in = Html();
  Measure(state, [&] {
    GumboOutput* out =
        gumbo_parse_with_options(&kGumboDefaultOptions, in.Bytes.data(), in.Bytes.size());
    benchmark::DoNotOptimize(out);
    gumbo_destroy_output(&kGumboDefaultOptions, out);
  });
  Report(state, in);
}
BENCHMARK(BM_HtmlParse_Gumbo)->Unit(benchmark::kMillisecond);

// ---- XML load and save ----------------------------------------------------------

std::unique_ptr<THtXMLNode> OurXml(const std::string& Bytes) {
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromBytes(Bytes, THtmlEncoding::heDefault);
  return n;
}

void PugiLoad(const std::string& Bytes, pugi::xml_document& Doc) {
  if (!Doc.load_buffer(Bytes.data(), Bytes.size())) std::abort();
}

void BM_XmlLoad_Ours(benchmark::State& state) {
  const TInput& in = Xml();
  Measure(state, [&] { benchmark::DoNotOptimize(OurXml(in.Bytes)); });
  Report(state, in);
}
BENCHMARK(BM_XmlLoad_Ours)->Unit(benchmark::kMillisecond);

void BM_XmlLoad_Pugixml(benchmark::State& state) {
  const TInput& in = Xml();
  Measure(state, [&] {
    pugi::xml_document doc;
    PugiLoad(in.Bytes, doc);
    benchmark::DoNotOptimize(doc.first_child());
  });
  Report(state, in);
}
BENCHMARK(BM_XmlLoad_Pugixml)->Unit(benchmark::kMillisecond);

void BM_XmlLoad_Libxml2(benchmark::State& state) {
  const TInput& in = Xml();
  Measure(state, [&] {
    xmlDocPtr doc = xmlReadMemory(in.Bytes.data(), int(in.Bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!doc) std::abort();
    xmlFreeDoc(doc);
  });
  Report(state, in);
}
BENCHMARK(BM_XmlLoad_Libxml2)->Unit(benchmark::kMillisecond);

void BM_XmlSave_Ours(benchmark::State& state) {
  const TInput& in = Xml();
  const auto tree = OurXml(in.Bytes);
  Measure(state, [&] { benchmark::DoNotOptimize(tree->UTF8Code(true)); });
  Report(state, in);
}
BENCHMARK(BM_XmlSave_Ours)->Unit(benchmark::kMillisecond);

struct TStringWriter : pugi::xml_writer {
  std::string s;
  void write(const void* data, size_t size) override {
    s.append(static_cast<const char*>(data), size);
  }
};

void BM_XmlSave_Pugixml(benchmark::State& state) {
  const TInput& in = Xml();
  pugi::xml_document doc;
  PugiLoad(in.Bytes, doc);
  Measure(state, [&] {
    TStringWriter w;
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    benchmark::DoNotOptimize(w.s);
  });
  Report(state, in);
}
BENCHMARK(BM_XmlSave_Pugixml)->Unit(benchmark::kMillisecond);

// ---- JSON to tree ---------------------------------------------------------------

void BM_JsonTree_Ours(benchmark::State& state) {
  const TInput& in = Json();
  Measure(state,
          [&] { benchmark::DoNotOptimize(THtXMLNode::CreatefromJSONBytes(in.Bytes)); });
  Report(state, in);
}
BENCHMARK(BM_JsonTree_Ours)->Unit(benchmark::kMillisecond);

void BM_JsonTree_RapidJSON(benchmark::State& state) {
  const TInput& in = Json();
  Measure(state, [&] {
    rapidjson::Document d;
    d.Parse(in.Bytes.c_str(), in.Bytes.size());
    if (d.HasParseError()) std::abort();
    benchmark::DoNotOptimize(d.MemberCount());
  });
  Report(state, in);
}
BENCHMARK(BM_JsonTree_RapidJSON)->Unit(benchmark::kMillisecond);

void BM_JsonTree_Nlohmann(benchmark::State& state) {
  const TInput& in = Json();
  Measure(state, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(in.Bytes).size()); });
  Report(state, in);
}
BENCHMARK(BM_JsonTree_Nlohmann)->Unit(benchmark::kMillisecond);

// ---- template render through nested sections ------------------------------------

constexpr int kCategories = 100, kGoodsPerCategory = 100;

constexpr char kNestedTemplate[] =
    "<main>{{#categories}}<section id=\"c{{id}}\"><h2>{{title}}</h2><ul>\n"
    "{{#goods}}<li><b>{{name}}</b> <i>{{barcode}}</i> {{size}} {{color}} "
    "<a href=\"{{image}}\">{{vendorcode}}</a></li>\n{{/goods}}</ul></section>\n"
    "{{/categories}}</main>";

struct TGood {
  std::string name, barcode, size, color, image, vendorcode;
};

TGood MakeGood(int i) {
  const std::string n = std::to_string(i);
  return {"Кружка \"Утро\" <" + n + "> & блюдце",
          "46" + std::string(9 - n.size(), '0') + n,
          std::to_string(40 + i % 12),
          i % 2 ? "красный" : "синий",
          "https://img.example/" + n + ".jpg?a=1&b=2",
          "VC-" + n};
}

// <shop><categories><category id title><goods><label .../>...</goods></category>...
std::unique_ptr<THtXMLNode> BuildShopNodes() {
  auto shop = THtXMLNode::CreateFromName(u"shop", u"", nullptr);
  THtXMLNode* categories = shop->Add(u"categories");
  for (int c = 0; c < kCategories; ++c) {
    THtXMLNode* cat = categories->Add(u"category");
    cat->SetAttr(u"id", Utf8ToString(std::to_string(c)));
    cat->SetAttr(u"title", Utf8ToString("Категория №" + std::to_string(c)));
    THtXMLNode* goods = cat->Add(u"goods");
    for (int g = 0; g < kGoodsPerCategory; ++g) {
      const TGood d = MakeGood(c * kGoodsPerCategory + g);
      THtXMLNode* n = goods->Add(u"label");
      n->SetAttr(u"name", Utf8ToString(d.name));
      n->SetAttr(u"barcode", Utf8ToString(d.barcode));
      n->SetAttr(u"size", Utf8ToString(d.size));
      n->SetAttr(u"color", Utf8ToString(d.color));
      n->SetAttr(u"image", Utf8ToString(d.image));
      n->SetAttr(u"vendorcode", Utf8ToString(d.vendorcode));
    }
  }
  return shop;
}

km::data BuildShopData() {
  km::data categories = km::data::type::list;
  for (int c = 0; c < kCategories; ++c) {
    km::data goods = km::data::type::list;
    for (int g = 0; g < kGoodsPerCategory; ++g) {
      const TGood d = MakeGood(c * kGoodsPerCategory + g);
      km::data item;
      item.set("name", d.name);
      item.set("barcode", d.barcode);
      item.set("size", d.size);
      item.set("color", d.color);
      item.set("image", d.image);
      item.set("vendorcode", d.vendorcode);
      goods.push_back(item);
    }
    km::data cat;
    cat.set("id", std::to_string(c));
    cat.set("title", "Категория №" + std::to_string(c));
    cat.set("goods", goods);
    categories.push_back(cat);
  }
  km::data d;
  d.set("categories", categories);
  return d;
}

void BM_TemplateNested_Ours(benchmark::State& state) {
  const auto shop = BuildShopNodes();
  THtTemplate t(Utf8ToString(kNestedTemplate));
  size_t bytes = 0;
  Measure(state, [&] {
    const std::string out = t.RenderUTF8(shop.get());
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  });
  state.SetItemsProcessed(state.iterations() * kCategories * kGoodsPerCategory);
  state.counters["out_bytes"] = double(bytes);
}
BENCHMARK(BM_TemplateNested_Ours)->Unit(benchmark::kMillisecond);

void BM_TemplateNested_Kainjow(benchmark::State& state) {
  const km::data data = BuildShopData();
  km::mustache m(kNestedTemplate);
  size_t bytes = 0;
  Measure(state, [&] {
    const std::string out = m.render(data);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  });
  state.SetItemsProcessed(state.iterations() * kCategories * kGoodsPerCategory);
  state.counters["out_bytes"] = double(bytes);
}
BENCHMARK(BM_TemplateNested_Kainjow)->Unit(benchmark::kMillisecond);

}  // namespace
