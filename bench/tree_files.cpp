// Document trees beside their peers, on generated real-size inputs and on files
// the system installs:
//   HTML parse (libxml2, Gumbo): "pages", the documentation pages Debian installs
//     under /usr/share/doc, concatenated to about 5 MB;
//   XML load and save (pugixml, libxml2): "goods", 100,000 generated goods records
//     with text; "mime", the freedesktop MIME database (with its DOCTYPE and
//     internal subset); "dbus", every D-Bus XML file under /usr/share/dbus-1, one
//     document after another;
//   JSON to tree (RapidJSON Document, nlohmann::json): "cards", about 21 MB of
//     generated marketplace content cards; "isocodes", every iso-codes JSON file;
//   a goods list rendered through nested sections to UTF-8 (kainjow Mustache).
// make_tree_inputs.py writes the generated inputs into the build folder the first
// time they are needed; an installed file that is missing skips its benchmarks.
//
// What both sides do, per iteration: start from the same bytes in memory (read
// once, outside the timing), build the whole tree and free it. Ours includes the
// decoding to UTF-16 and reads the bytes as the stream and file loaders read them
// (LoadFromBytes, CreatefromJSONBytes); pugixml keeps what our tree keeps (the
// declaration, DOCTYPE, processing instructions, comments); the saves write the
// whole tree to UTF-8 in memory, unindented.
// Heap conditions: the process sets one allocator policy before anything runs, the
// same for every library (HT_BENCH_HEAP=keep, the default: nothing is mmapped on its
// own and the heap is never trimmed, so no side gives its pages back to the system
// between iterations; HT_BENCH_HEAP=return: the heap is trimmed at every free and
// blocks from 128 KB are mmapped, so every side faults its pages in again). The
// first iteration in the process is timed on its own ("first_ms", cold heap); the
// steady iterations follow.
// The pairs (XmlLoad_PairPugixml, XmlLoadRead_PairPugixml, JsonTree_PairRapidJSON)
// run both sides in every iteration, one after the other, and give the ratios of the
// iterations (MeasurePair).
// Run one benchmark per process (--benchmark_filter='^XmlLoad_Ours/goods$') to read
// its peak memory: the counters give the peak resident size of the process, the
// size after loading the input, and "mem_per_MB", the growth per MB of the largest
// document. bench/run_tree_benchmarks.sh does that for every benchmark and prints
// the ratios.
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <kainjow/mustache.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "core/html/html_node.h"
#include "core/nodes/node_arena.h"
#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"

namespace {

using namespace ht;
namespace km = kainjow::mustache;

// ---- heap policy ----------------------------------------------------------------

// 1 when the heap is kept between iterations, 0 when it is given back.
const int kHeapKept = [] {
  const char* policy = std::getenv("HT_BENCH_HEAP");
  if (policy && std::strcmp(policy, "return") == 0) {
    mallopt(M_TRIM_THRESHOLD, 0);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return 0;
  }
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_TOP_PAD, 1 << 20);
  return 1;
}();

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

// The file's bytes, read straight into their string (a stream copy would raise the
// peak resident size the memory counters start from).
std::string ReadFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary | std::ios::ate);
  std::string s(size_t(std::max<std::streamoff>(f.tellg(), 0)), '\0');
  f.seekg(0);
  f.read(s.data(), std::streamsize(s.size()));
  return s;
}

// One or more documents, each loaded on its own.
struct TInput {
  std::vector<std::string> Docs;
  size_t Bytes = 0, Largest = 0;
  double BaseMB = 0;  // peak resident size once the bytes are in memory
};

// A generated input of make_tree_inputs.py.
std::vector<std::string> Generated(const std::string& Name) {
  const std::string dir = InputDir(), path = dir + "/" + Name;
  if (!std::ifstream(path)) {
    const std::string cmd =
        "/usr/bin/python3 '" HT_BENCH_SOURCE_DIR "/make_tree_inputs.py' '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "bench_tree_files: %s failed\n", cmd.c_str());
      std::exit(1);
    }
  }
  std::vector<std::string> docs;
  docs.push_back(ReadFile(path));  // moved, never copied
  return docs;
}

// Installed files: every file under Dir whose name ends in one of Suffixes, in
// path order (none when Dir is missing).
std::vector<std::string> Installed(const std::string& Dir,
                                   std::initializer_list<const char*> Suffixes) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths, docs;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(Dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string p = it->path().string();
    if (!it->is_regular_file(ec)) continue;
    for (const char* s : Suffixes)
      if (p.size() > std::strlen(s) &&
          p.compare(p.size() - std::strlen(s), std::string::npos, s) == 0)
        paths.push_back(p);
  }
  std::sort(paths.begin(), paths.end());
  for (const std::string& p : paths) docs.push_back(ReadFile(p));
  return docs;
}

std::vector<std::string> ReadInput(const std::string& Name) {
  if (Name == "pages") return Generated("pages.html");
  if (Name == "goods") return Generated("goods.xml");
  if (Name == "cards") return Generated("cards.json");
  if (Name == "mime") return Installed("/usr/share/mime/packages", {"freedesktop.org.xml"});
  if (Name == "dbus") return Installed("/usr/share/dbus-1", {".xml", ".conf"});
  if (Name == "isocodes") return Installed("/usr/share/iso-codes/json", {".json"});
  return {};
}

// The input Name, read once; nullptr (and the benchmark skipped) when the system
// lacks its files.
const TInput* Input(benchmark::State& state, const std::string& Name) {
  static std::map<std::string, TInput> inputs;
  auto it = inputs.find(Name);
  if (it == inputs.end()) {
    TInput& in = inputs[Name];
    in.Docs = ReadInput(Name);
    for (const std::string& d : in.Docs) {
      in.Bytes += d.size();
      in.Largest = std::max(in.Largest, d.size());
    }
    in.BaseMB = MaxRssMB();
    it = inputs.find(Name);
  }
  if (it->second.Bytes == 0) {
    state.SkipWithError(("input \"" + Name + "\" is not installed").c_str());
    return nullptr;
  }
  return &it->second;
}

// Bytes per second, the input size and the memory counters.
void Report(benchmark::State& state, const TInput& In) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(In.Bytes));
  const double inMB = double(In.Bytes) / (1 << 20), peak = MaxRssMB();
  state.counters["input_MB"] = inMB;
  state.counters["docs"] = double(In.Docs.size());
  state.counters["base_MB"] = In.BaseMB;
  state.counters["peak_MB"] = peak;
  state.counters["mem_per_MB"] = (peak - In.BaseMB) / (double(In.Largest) / (1 << 20));
  state.counters["heap_kept"] = kHeapKept;
}

// The name of the benchmark running.
std::string gRunning;

// Times Work once on its own the first time this benchmark runs in the process
// ("first_ms": the heap not grown yet), then the steady iterations.
template <class TWork>
void Measure(benchmark::State& state, TWork Work) {
  static std::map<std::string, double> first;
  const std::string& name = gRunning;
  auto it = first.find(name);
  if (it == first.end()) {
    const auto t0 = std::chrono::steady_clock::now();
    Work();
    it = first
             .emplace(name, std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - t0)
                                .count())
             .first;
  }
  for (auto _ : state) Work();
  state.counters["first_ms"] = it->second;
}

// Runs Work on every document of the input.
template <class TWork>
void MeasureDocs(benchmark::State& state, const TInput& In, TWork Work) {
  Measure(state, [&] {
    for (const std::string& d : In.Docs) {
      Work(d);
      // Under the returning policy no side keeps what it freed: our arenas give back
      // the blocks they keep for the next tree too.
      if (!kHeapKept) THtNodeArena::ReleaseKeptBlocks();
    }
  });
  Report(state, In);
}

// ---- HTML parse -----------------------------------------------------------------

void HtmlParse_Ours(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasureDocs(state, *in, [](const std::string& d) {
    THtmlNode root;
    root.Parse(Utf8ToString(d));
    benchmark::DoNotOptimize(root.Count());
  });
}

void HtmlParse_Libxml2(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasureDocs(state, *in, [](const std::string& d) {
    htmlDocPtr doc = htmlReadMemory(d.data(), int(d.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  });
}

void HtmlParse_Gumbo(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasureDocs(state, *in, [](const std::string& d) {
    GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, d.data(), d.size());
    benchmark::DoNotOptimize(out);
    gumbo_destroy_output(&kGumboDefaultOptions, out);
  });
}

// ---- XML load and save ----------------------------------------------------------

std::unique_ptr<THtXMLNode> OurXml(const std::string& Bytes) {
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromBytes(Bytes, THtmlEncoding::heDefault);
  return n;
}

// What our tree keeps besides elements and text.
constexpr unsigned kPugiFlags = pugi::parse_default | pugi::parse_declaration |
                                pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments;

void PugiLoad(const std::string& Bytes, pugi::xml_document& Doc) {
  if (!Doc.load_buffer(Bytes.data(), Bytes.size(), kPugiFlags)) std::abort();
}

void XmlLoad_Ours(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasureDocs(state, *in, [](const std::string& d) { benchmark::DoNotOptimize(OurXml(d)); });
}

void XmlLoad_Pugixml(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasureDocs(state, *in, [](const std::string& d) {
    pugi::xml_document doc;
    PugiLoad(d, doc);
    benchmark::DoNotOptimize(doc.first_child());
  });
}

void XmlLoad_Libxml2(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasureDocs(state, *in, [](const std::string& d) {
    xmlDocPtr doc =
        xmlReadMemory(d.data(), int(d.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!doc) std::abort();
    xmlFreeDoc(doc);
  });
}

void XmlSave_Ours(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  std::vector<std::unique_ptr<THtXMLNode>> trees;
  for (const std::string& d : in->Docs) trees.push_back(OurXml(d));
  Measure(state, [&] {
    for (const auto& t : trees) benchmark::DoNotOptimize(t->UTF8Code(true));
  });
  Report(state, *in);
}

// The same text saved to a file (SaveToFileUTF8: the byte-order mark, the
// declaration, the atomic replace) in a temporary folder; ours alone, for the peak
// memory of a file save.
void XmlSaveFile_Ours(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  std::vector<std::unique_ptr<THtXMLNode>> trees;
  for (const std::string& d : in->Docs) trees.push_back(OurXml(d));
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/ht_bench_save_XXXXXX";
  if (!::mkdtemp(dir.data())) std::abort();
  const String file = Utf8ToString(dir + "/out.xml");
  Measure(state, [&] {
    for (const auto& t : trees) t->SaveToFileUTF8(file);
  });
  Report(state, *in);
  std::filesystem::remove_all(dir);
}

struct TStringWriter : pugi::xml_writer {
  std::string s;
  void write(const void* data, size_t size) override {
    s.append(static_cast<const char*>(data), size);
  }
};

void XmlSave_Pugixml(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  std::vector<std::unique_ptr<pugi::xml_document>> docs;
  for (const std::string& d : in->Docs) {
    docs.push_back(std::make_unique<pugi::xml_document>());
    PugiLoad(d, *docs.back());
  }
  Measure(state, [&] {
    for (const auto& doc : docs) {
      TStringWriter w;
      doc->save(w, "", pugi::format_raw, pugi::encoding_utf8);
      benchmark::DoNotOptimize(w.s);
    }
  });
  Report(state, *in);
}

// ---- JSON to tree ---------------------------------------------------------------

void JsonTree_Ours(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasureDocs(state, *in, [](const std::string& d) {
    benchmark::DoNotOptimize(THtXMLNode::CreatefromJSONBytes(d));
  });
}

void JsonTree_RapidJSON(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasureDocs(state, *in, [](const std::string& d) {
    rapidjson::Document doc;
    doc.Parse(d.c_str(), d.size());
    if (doc.HasParseError()) std::abort();
    benchmark::DoNotOptimize(doc.IsObject());
  });
}

void JsonTree_Nlohmann(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasureDocs(state, *in, [](const std::string& d) {
    benchmark::DoNotOptimize(nlohmann::json::parse(d).size());
  });
}

// ---- interleaved pairs ----------------------------------------------------------

// The processors of this machine change speed from one second to the next, so two
// benchmarks run one after the other compare the processor's moods as much as the
// libraries. Here both sides load the same documents in every iteration, one right
// after the other (which one goes first alternates), each timed by the thread's CPU
// clock, under the same heap policy: the counters give the median of the
// iterations' ratios (ours over the peer's; below 1 we are faster), their 10th and
// 90th percentiles, and each side's mean time.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <class TOurs, class TPeer>
void MeasurePair(benchmark::State& state, const TInput& In, TOurs Ours, TPeer Peer) {
  const auto pass = [&](auto& Work) {
    const double t0 = ThreadCpuMs();
    for (const std::string& d : In.Docs) {
      Work(d);
      if (!kHeapKept) THtNodeArena::ReleaseKeptBlocks();
    }
    return ThreadCpuMs() - t0;
  };
  std::vector<double> ratios;
  double ours = 0, peer = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double o = 0, p = 0;
    if (oursFirst) {
      o = pass(Ours);
      p = pass(Peer);
    } else {
      p = pass(Peer);
      o = pass(Ours);
    }
    oursFirst = !oursFirst;
    ours += o;
    peer += p;
    ratios.push_back(o / std::max(p, 1e-9));
  }
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  const auto at = [&](double Q) { return ratios[size_t(Q * double(ratios.size() - 1) + 0.5)]; };
  const double n = double(ratios.size());
  state.counters["ratio_median"] = at(0.5);
  state.counters["ratio_p10"] = at(0.1);
  state.counters["ratio_p90"] = at(0.9);
  state.counters["ours_ms"] = ours / n;
  state.counters["peer_ms"] = peer / n;
  state.counters["heap_kept"] = kHeapKept;
}

void XmlLoad_PairPugixml(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasurePair(
      state, *in, [](const std::string& d) { benchmark::DoNotOptimize(OurXml(d)); },
      [](const std::string& d) {
        pugi::xml_document doc;
        PugiLoad(d, doc);
        benchmark::DoNotOptimize(doc.first_child());
      });
}

// Loading and then asking for every text and attribute value in the program's form
// (ours a UTF-16 view, pugixml's a pointer to its bytes), reading its first unit: a
// value kept as UTF-8 by the load is decoded here, so the load's saving is not
// counted where a program reads what it loaded.
uint32_t FirstUnit(const THtText& V) {
  return V.empty() ? 0 : V.data()[0];
}
void XmlLoadRead_PairPugixml(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasurePair(
      state, *in,
      [](const std::string& d) {
        const std::unique_ptr<THtXMLNode> root = OurXml(d);
        uint32_t sum = 0;
        for (const THtNode* n = root.get(); n; n = n->NextInSubtree(root.get())) {
          sum += FirstUnit(n->Content());
          if (const THtAttributes* a = n->Attributes())
            for (const THtAttribute& e : a->List()) sum += FirstUnit(e.Value);
        }
        benchmark::DoNotOptimize(sum);
      },
      [](const std::string& d) {
        pugi::xml_document doc;
        PugiLoad(d, doc);
        uint32_t sum = 0;
        pugi::xml_node n = doc;
        while (n) {
          sum += uint8_t(n.value()[0]);
          for (const pugi::xml_attribute& a : n.attributes()) sum += uint8_t(a.value()[0]);
          if (n.first_child()) {
            n = n.first_child();
            continue;
          }
          while (n && !n.next_sibling()) n = n.parent();
          if (n) n = n.next_sibling();
        }
        benchmark::DoNotOptimize(sum);
      });
}

void JsonTree_PairRapidJSON(benchmark::State& state, const std::string& Name) {
  const TInput* in = Input(state, Name);
  if (!in) return;
  MeasurePair(
      state, *in,
      [](const std::string& d) { benchmark::DoNotOptimize(THtXMLNode::CreatefromJSONBytes(d)); },
      [](const std::string& d) {
        rapidjson::Document doc;
        doc.Parse(d.c_str(), d.size());
        if (doc.HasParseError()) std::abort();
        benchmark::DoNotOptimize(doc.IsObject());
      });
}

// Every work on each of its inputs, named WORK_LIBRARY/INPUT.
const bool kRegistered = [] {
  using TFn = void (*)(benchmark::State&, const std::string&);
  const struct {
    const char* Name;
    TFn Fn;
    std::vector<const char*> Inputs;
  } works[] = {
      {"HtmlParse_Ours", HtmlParse_Ours, {"pages"}},
      {"HtmlParse_Libxml2", HtmlParse_Libxml2, {"pages"}},
      {"HtmlParse_Gumbo", HtmlParse_Gumbo, {"pages"}},
      {"XmlLoad_Ours", XmlLoad_Ours, {"goods", "mime", "dbus"}},
      {"XmlLoad_Pugixml", XmlLoad_Pugixml, {"goods", "mime", "dbus"}},
      {"XmlLoad_Libxml2", XmlLoad_Libxml2, {"goods", "mime", "dbus"}},
      {"XmlSave_Ours", XmlSave_Ours, {"goods", "mime", "dbus"}},
      {"XmlSave_Pugixml", XmlSave_Pugixml, {"goods", "mime", "dbus"}},
      {"XmlSaveFile_Ours", XmlSaveFile_Ours, {"goods", "mime"}},
      {"JsonTree_Ours", JsonTree_Ours, {"cards", "isocodes"}},
      {"JsonTree_RapidJSON", JsonTree_RapidJSON, {"cards", "isocodes"}},
      {"JsonTree_Nlohmann", JsonTree_Nlohmann, {"cards", "isocodes"}},
      {"XmlLoad_PairPugixml", XmlLoad_PairPugixml, {"goods", "mime", "dbus"}},
      {"XmlLoadRead_PairPugixml", XmlLoadRead_PairPugixml, {"goods", "mime", "dbus"}},
      {"JsonTree_PairRapidJSON", JsonTree_PairRapidJSON, {"cards", "isocodes"}},
  };
  for (const auto& w : works)
    for (const char* input : w.Inputs) {
      const std::string name = std::string(w.Name) + "/" + input;
      benchmark::RegisterBenchmark(name.c_str(), [name, fn = w.Fn,
                                                  in = std::string(input)](benchmark::State& s) {
        gRunning = name;
        fn(s, in);
      })->Unit(benchmark::kMillisecond);
    }
  return true;
}();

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
  gRunning = "BM_TemplateNested_Ours";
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
  gRunning = "BM_TemplateNested_Kainjow";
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
