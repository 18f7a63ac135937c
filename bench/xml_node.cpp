// The XML document node beside its peers: loading and saving a configuration file
// with 10,000 and 100,000 goods labels (pugixml, libxml2), and JSON to tree for a
// 100-card marketplace answer page and a 50 MB array (RapidJSON Document,
// nlohmann::json::parse). Every reader starts from the same UTF-8 bytes, so ours
// includes the decoding to UTF-16; every writer ends with UTF-8 bytes. BM_Ratios
// prints the speed ratios as counters (the peer's time divided by ours: above 1
// means we are faster).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <random>
#include <string>

#include "core/xml_json/xml_node.h"

namespace {

using namespace ht;

// ---- inputs ---------------------------------------------------------------------

// "config.xml" of the label application with Count labels in the Wildberries list.
std::string MakeConfig(int Count) {
  // The fixed seed repeats the same file from run to run of one build. The order of the num calls
  // inside one long + expression is left to the compiler, so another compiler may place the values
  // differently.
  std::mt19937 rng(42);
  // hi is exclusive and must be above lo, or the modulo divides by zero. num(10, 99) gives 10 to
  // 98, so the width stays at two digits.
  auto num = [&](unsigned lo, unsigned hi) { return std::to_string(lo + rng() % (hi - lo)); };
  // Some names carry entities, so the readers also have to decode references inside attribute
  // values.
  const char* names[] = {"Футболка оверсайз хлопок", "Платье миди &amp; пояс",
                         "Джинсы &quot;slim&quot;", "Кроссовки беговые", "Рюкзак городской 20 л"};
  const char* colors[] = {"черный", "белый", "синий", "бежевый", "красный"};
  std::string s =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<config printer=\"Xprinter XP-365B\" docprinter=\"HP LaserJet\" template=\"58x40.xml\" "
      "wb:key=\"eyJhbGciOiJFUzI1NiIsImtpZCI6IjIwMjQxMDE2djEiLCJ0eXAiOiJKV1QifQ\" "
      "ozon:key=\"3f6c1b2a-9d8e-4f7a-b6c5-1e2d3c4b5a69\" ozon:seller=\"123456\">"
      "<pallet width=\"120\" length=\"80\" height=\"180\" weight=\"1000\"/><wb:goods>";
  for (int i = 0; i < Count; ++i) {
    // The barcode has 13 digits: "20", nine from the first num and two from the second. Sizes
    // cycle through 40 to 54 in steps of 2, so label 9 gets 40 + 2 * 1 = 42.
    s += "<label name=\"" + std::string(names[rng() % 5]) + " " + std::to_string(i) +
         "\" barcode=\"20" + num(100000000, 999999999) + num(10, 99) + "\" size=\"" +
         std::to_string(40 + 2 * (i % 8)) + "\" vendorcode=\"ART-" + num(10000, 99999) +
         "/M\" color=\"" + colors[rng() % 5] + "\" orientation=\"" + ((i & 1) ? "0" : "1") +
         "\" text=\"\" template=\"58x40.xml\" mp=\"wb\" weight=\"" + num(50, 3000) +
         "\" length=\"" + num(5, 60) + "\" width=\"" + num(5, 40) + "\" height=\"" + num(1, 20) +
         "\" image=\"https://basket-" + num(1, 20) + ".example/vol" + num(1000, 9999) +
         "/images/big/1.webp\"/>";
  }
  return s + "</wb:goods><ozon:goods/></config>";
}

// A marketplace content answer: 100 goods cards, pretty-printed.
std::string MakeCardsPage() {
  std::mt19937 rng(7);
  auto num = [&](unsigned lo, unsigned hi) { return std::to_string(lo + rng() % (hi - lo)); };
  std::string s = "{\n  \"cards\": [";
  for (int i = 0; i < 100; ++i) {
    // Kept in a variable because the photo addresses below repeat the card's number.
    const std::string nm = num(150000000, 160000000);
    s += std::string(i ? "," : "") + "\n    {\n      \"nmID\": " + nm +
         ",\n      \"vendorCode\": \"ART-" + num(10000, 99999) +
         "/M\",\n      \"brand\": \"Nord & Co\",\n      \"title\": \"Футболка оверсайз — модель " +
         std::to_string(i) +
         "\",\n      \"description\": \"Состав: хлопок.\\nУход: стирка при 30°C. \\ud83d\\ude9a\","
         "\n      \"photos\": [";
    for (int k = 0; k < 4; ++k)
      s += std::string(k ? "," : "") + "\n        {\"big\": \"https://basket.example/" + nm +
           "/images/big/" + std::to_string(k + 1) + ".webp\", \"tm\": null}";
    s += "\n      ],\n      \"dimensions\": {\"length\": " + num(5, 60) +
         ", \"width\": " + num(5, 40) + ", \"height\": " + num(1, 20) +
         ", \"isValid\": true},\n"
         "      \"characteristics\": [\n        {\"id\": 14177449, \"name\": \"Цвет\", "
         "\"value\": [\"черный\", \"белый\"]},\n        {\"id\": 90630, \"name\": "
         "\"Высота упаковки\", \"value\": 12.5}\n      ],\n      \"sizes\": [";
    // "SML"[k] is a single character, giving the sizes S, M and L in turn.
    for (int k = 0; k < 3; ++k)
      s += std::string(k ? "," : "") + "\n        {\"chrtID\": " + num(200000000, 300000000) +
           ", \"techSize\": \"" + "SML"[k] + "\", \"skus\": [\"20" + num(100000000, 999999999) +
           "\"]}";
    s += "\n      ],\n      \"needKiz\": false,\n      \"updatedAt\": \"2024-11-29T19:04:33.2Z\"\n"
         "    }";
  }
  return s + "\n  ],\n  \"cursor\": {\"nmID\": 155555555, \"total\": 100}\n}\n";
}

// A compact array of about 50 MB of small records.
std::string MakeBigArray() {
  std::mt19937 rng(9);
  std::string s = "[";
  // The loop stops once 50 MiB is reached and overshoots by less than one record, so the reserved
  // 51 MiB spares the string any regrowth.
  s.reserve(51u << 20);
  char buf[320];
  for (int i = 0; s.size() < (50u << 20); ++i) {
    // snprintf returns the full length even when it has to cut the output, and the append below
    // trusts that length. A record must therefore fit in buf; with these fields it stays under 150
    // bytes. The random part of the sku is below 4000000000, so %010u always gives ten digits.
    const int n =
        std::snprintf(buf, sizeof buf,
                      "%s{\"id\":%d,\"sku\":\"46%010u\",\"name\":\"Товар №%d\",\"price\":%u.%02u,"
                      "\"stock\":[%u,%u],\"active\":%s,\"parent\":null}",
                      i ? "," : "", i, unsigned(rng() % 4000000000u), i, unsigned(rng() % 100000),
                      unsigned(rng() % 100), unsigned(rng() % 1000), unsigned(rng() % 10),
                      (i & 3) ? "true" : "false");
    s.append(buf, size_t(n));
  }
  return s + "]";
}

// Both files are built on the first call, whichever is asked for, and live until the program ends,
// so the references stay valid. Any count other than 10000 selects the large one. Callers fetch
// the text before their timed loop to keep this work out of the figures.
const std::string& Config(int Labels) {
  static const std::string small = MakeConfig(10000);
  static const std::string large = MakeConfig(100000);
  return Labels == 10000 ? small : large;
}

// 0 selects the card page, any other value the big array. As with Config, the first call builds
// both, even when only the page is wanted.
const std::string& Json(int Which) {
  static const std::string page = MakeCardsPage();
  static const std::string big = MakeBigArray();
  return Which == 0 ? page : big;
}

// ---- the readers and writers -----------------------------------------------------

std::unique_ptr<THtXMLNode> HtLoad(const std::string& Bytes) {
  // Decoding the bytes to text and parsing that text both happen here, so both fall within the
  // timed call.
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromString(THtXMLNode::StreamtoText(Bytes, THtmlEncoding::heDefault));
  return n;
}

// load_buffer parses a copy of its own, so the shared input stays intact for the next round. A
// failed parse aborts, since its time would mean nothing. The returned node type only gives the
// caller a value to keep alive.
size_t PugiLoad(const std::string& Bytes, pugi::xml_document& Doc) {
  if (!Doc.load_buffer(Bytes.data(), Bytes.size())) std::abort();
  return size_t(Doc.first_child().type());
}

// The caller owns the returned document and must release it with xmlFreeDoc. XML_PARSE_HUGE lifts
// the parser's built-in size limits, and the length is passed as int, so the input must stay below
// 2 GiB. The wb: and ozon: prefixes are not declared in the generated file; libxml2 counts that as
// a namespace error but still returns the tree, and the last two flags keep it quiet.
xmlDocPtr LibxmlLoad(const std::string& Bytes) {
  xmlDocPtr d =
      xmlReadMemory(Bytes.data(), int(Bytes.size()), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
  if (!d) std::abort();
  return d;
}

// pugixml hands over its output in pieces, so write must append rather than replace.
struct TStringWriter : pugi::xml_writer {
  std::string s;
  void write(const void* data, size_t size) override {
    s.append(static_cast<const char*>(data), size);
  }
};

// Writes without indentation or line breaks, with a byte order mark in front. The default load
// does not keep the XML declaration as a node, so save puts out one of its own.
std::string PugiSave(pugi::xml_document& Doc) {
  TStringWriter w;
  Doc.save(w, "", pugi::format_raw | pugi::format_write_bom, pugi::encoding_utf8);
  // A member of a local object is not moved implicitly on return; without std::move the whole text
  // would be copied within the timed call.
  return std::move(w.s);
}

// The dump allocates its buffer and leaves it to the caller, so the release is part of the
// measured time. Only the size is returned, as proof of the work.
size_t LibxmlSave(xmlDocPtr Doc) {
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(Doc, &mem, &size, "UTF-8");
  xmlFree(mem);
  return size_t(size);
}

// The conversion to UTF-16 is done inside, so it counts towards the JSON time.
std::unique_ptr<THtXMLNode> HtJson(const std::string& Bytes) {
  return THtXMLNode::CreatefromJSON(Utf8ToString(Bytes));
}

// Gives the number of top-level entries: 2 for the card page (cards and cursor), the record count
// for the array. Size is valid only for an array, so the input must be an object or an array.
size_t RapidDocument(const std::string& Bytes) {
  rapidjson::Document d;
  d.Parse(Bytes.c_str(), Bytes.size());
  if (d.HasParseError()) std::abort();
  return d.IsObject() ? d.MemberCount() : d.Size();
}

// The tree is a temporary that dies before the return, so its release is timed as well. Malformed
// input throws instead of aborting as in RapidDocument.
size_t NlohmannParse(const std::string& Bytes) {
  return nlohmann::json::parse(Bytes).size();
}

// ---- benchmarks -----------------------------------------------------------------

void Bytes(benchmark::State& state, size_t n) {
  // The save benchmarks also pass the size of the input file, not of what they write. Load and
  // save rates thus share one base, even where the writers' outputs differ in length.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_XmlLoad_Ht(benchmark::State& state) {
  const std::string& in = Config(int(state.range(0)));
  // The returned tree is a temporary, so each iteration covers building and destroying it.
  for (auto _ : state) benchmark::DoNotOptimize(HtLoad(in));
  Bytes(state, in.size());
}
void BM_XmlLoad_Pugixml(benchmark::State& state) {
  const std::string& in = Config(int(state.range(0)));
  for (auto _ : state) {
    // Declared inside the loop so that each round starts from an empty document and pays for its
    // release, as the other two readers do.
    pugi::xml_document d;
    benchmark::DoNotOptimize(PugiLoad(in, d));
  }
  Bytes(state, in.size());
}
void BM_XmlLoad_Libxml2(benchmark::State& state) {
  const std::string& in = Config(int(state.range(0)));
  for (auto _ : state) xmlFreeDoc(LibxmlLoad(in));
  Bytes(state, in.size());
}
BENCHMARK(BM_XmlLoad_Ht)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoad_Pugixml)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoad_Libxml2)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_XmlSave_Ht(benchmark::State& state) {
  const std::string& in = Config(int(state.range(0)));
  // The tree is built once before the loop, so only the writing is timed.
  auto tree = HtLoad(in);
  for (auto _ : state) benchmark::DoNotOptimize(tree->UTF8Code(true));
  Bytes(state, in.size());
}
void BM_XmlSave_Pugixml(benchmark::State& state) {
  const std::string& in = Config(int(state.range(0)));
  pugi::xml_document d;
  PugiLoad(in, d);
  for (auto _ : state) benchmark::DoNotOptimize(PugiSave(d));
  Bytes(state, in.size());
}
void BM_XmlSave_Libxml2(benchmark::State& state) {
  const std::string& in = Config(int(state.range(0)));
  xmlDocPtr d = LibxmlLoad(in);
  for (auto _ : state) benchmark::DoNotOptimize(LibxmlSave(d));
  // The loop only reads the document, so one release after it is enough.
  xmlFreeDoc(d);
  Bytes(state, in.size());
}
BENCHMARK(BM_XmlSave_Ht)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSave_Pugixml)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSave_Libxml2)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_JsonTree_Ht(benchmark::State& state) {
  const std::string& in = Json(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(HtJson(in));
  Bytes(state, in.size());
}
void BM_JsonTree_RapidJSON(benchmark::State& state) {
  const std::string& in = Json(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(RapidDocument(in));
  Bytes(state, in.size());
}
void BM_JsonTree_Nlohmann(benchmark::State& state) {
  const std::string& in = Json(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(NlohmannParse(in));
  Bytes(state, in.size());
}
// The argument is the Which of Json, not a count: 0 for the card page, 1 for the big array.
BENCHMARK(BM_JsonTree_Ht)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonTree_RapidJSON)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonTree_Nlohmann)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every reader or writer on the same input in turn. Counters: the peer's time
// divided by ours (above 1: we are faster). Arg: 10000 or 100000 labels; the JSON
// inputs are the card page with the small and the 50 MB array with the large run.
void BM_Ratios(benchmark::State& state) {
  const int labels = int(state.range(0));
  const std::string& xml = Config(labels);
  const std::string& json = Json(labels == 10000 ? 0 : 1);
  // The small inputs are repeated to make each measured span longer against the clock's resolution
  // and noise. Ours and the peers use the same count, so it cancels out in the ratios.
  const int reps = labels == 10000 ? 5 : 1;
  const int jreps = labels == 10000 ? 50 : 1;
  using Clock = std::chrono::steady_clock;
  // Returns the total seconds of n calls, not the mean. Whatever fn creates and drops is inside
  // the span.
  auto time = [](int n, auto&& fn) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  double lHt = 0, lPugi = 0, lXml = 0, sHt = 0, sPugi = 0, sXml = 0, jHt = 0, jRapid = 0, jNl = 0;
  // These three trees serve only the save rounds; the load rounds build fresh ones. They are made
  // before the loop and so stay out of the sums.
  auto tree = HtLoad(xml);
  pugi::xml_document pdoc;
  PugiLoad(xml, pdoc);
  xmlDocPtr xdoc = LibxmlLoad(xml);
  // The sides alternate within each iteration, so a slow change in the machine's speed falls on
  // all of them rather than on one. The time the library reports covers all nine rounds together;
  // only the counters tell the sides apart.
  for (auto _ : state) {
    lHt += time(reps, [&] { benchmark::DoNotOptimize(HtLoad(xml)); });
    lPugi += time(reps, [&] {
      pugi::xml_document d;
      benchmark::DoNotOptimize(PugiLoad(xml, d));
    });
    lXml += time(reps, [&] { xmlFreeDoc(LibxmlLoad(xml)); });
    sHt += time(reps, [&] { benchmark::DoNotOptimize(tree->UTF8Code(true)); });
    sPugi += time(reps, [&] { benchmark::DoNotOptimize(PugiSave(pdoc)); });
    sXml += time(reps, [&] { benchmark::DoNotOptimize(LibxmlSave(xdoc)); });
    jHt += time(jreps, [&] { benchmark::DoNotOptimize(HtJson(json)); });
    jRapid += time(jreps, [&] { benchmark::DoNotOptimize(RapidDocument(json)); });
    jNl += time(jreps, [&] { benchmark::DoNotOptimize(NlohmannParse(json)); });
  }
  xmlFreeDoc(xdoc);
  // Both sums cover the same number of calls, so they divide directly: 0.30 s for the peer against
  // 0.20 s for ours gives 1.5.
  state.counters["load_vs_pugixml"] = lPugi / lHt;
  state.counters["load_vs_libxml2"] = lXml / lHt;
  state.counters["save_vs_pugixml"] = sPugi / sHt;
  state.counters["save_vs_libxml2"] = sXml / sHt;
  state.counters["json_vs_rapidjson"] = jRapid / jHt;
  state.counters["json_vs_nlohmann"] = jNl / jHt;
  const double n = double(state.iterations());
  // Rates need the total bytes, hence the size times repetitions times iterations: a 3 MB file
  // with 5 repetitions and 2 iterations is 30 MB, which in 0.3 s makes 100 MB/s. The save rate is
  // again based on the input size, and a megabyte here is 1e6 bytes.
  state.counters["ht_load_MBps"] = double(xml.size()) * reps * n / lHt / 1e6;
  state.counters["ht_save_MBps"] = double(xml.size()) * reps * n / sHt / 1e6;
  state.counters["ht_json_MBps"] = double(json.size()) * jreps * n / jHt / 1e6;
  state.SetLabel(labels == 10000 ? "10k labels, card page" : "100k labels, 50 MB array");
}
// The fixed count stops the library from choosing its own, which keeps the long run bounded: two
// iterations mean 10 loads per reader with the small file and 2 with the large one.
BENCHMARK(BM_Ratios)->Arg(10000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
