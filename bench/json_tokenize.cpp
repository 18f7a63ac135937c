// JSON tokenizer throughput on a marketplace answer page (100 goods cards) and a
// 50 MB generated array, beside RapidJSON's SAX Reader and nlohmann::json::sax_parse
// on the same UTF-8 text. Bytes processed are UTF-8 bytes for every reader, so the
// MB/s columns compare directly. BM_Ratios prints the speed ratios as counters.
#include <benchmark/benchmark.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "core/xml_json/json_tokenizer.h"

namespace {

using namespace ht;

// ---- inputs ---------------------------------------------------------------------

// A goods-cards answer of the marketplace content API: 100 cards with photos,
// dimensions, characteristics, sizes and Russian texts, pretty-printed.
std::string MakeCardsPage() {
  // The fixed seed makes each run of one build produce the same page, so timings from separate
  // runs cover identical bytes. Several draws sit in one expression whose operand order the
  // language leaves open, so another compiler may hand the same numbers to different fields.
  std::mt19937 rng(42);
  // The upper bound is exclusive and must exceed lo, or the modulo divides by zero: num(0, 9)
  // gives 0 to 8, and num(100000, 999999) has six digits whatever is drawn.
  auto num = [&](int lo, int hi) { return std::to_string(lo + int(rng() % unsigned(hi - lo))); };
  const char* subjects[] = {"Футболки", "Платья", "Джинсы", "Кроссовки", "Рюкзаки"};
  const char* colors[] = {"черный", "белый", "синий", "бежевый", "красный"};
  std::string s = "{\n  \"cards\": [\n";
  for (int i = 0; i < 100; ++i) {
    // Nine digits whatever the draw, so the substr(0, 4) and substr(0, 6) calls that build the
    // photo paths stay in range.
    const std::string nm = num(150000000, 160000000);
    s += i ? ",\n" : "";
    s +=
        "    {\n      \"nmID\": " + nm + ",\n      \"imtID\": " + num(100000000, 110000000) +
        ",\n      \"nmUUID\": \"018c2d4e-5f3e-7a2b-9c1d-" + num(100000, 999999) + "abcdef\"," +
        "\n      \"subjectID\": " + num(100, 9000) + ",\n      \"subjectName\": \"" +
        subjects[rng() % 5] + "\",\n      \"vendorCode\": \"ART-" + num(10000, 99999) +
        "/M\",\n      \"brand\": \"Nord & Co\",\n      \"title\": \"Футболка оверсайз хлопок 100% "
        "— модель " +
        std::to_string(i) +
        "\",\n      \"description\": \"Состав: хлопок.\\nУход: стирка при 30°C.\\tТаблица размеров "
        "— на фото. Доставка 1–3 дня \\ud83d\\ude9a\",\n      \"photos\": [";
    // The std::string wrapper makes the following + a concatenation; with a bare literal it would
    // try to add two pointers.
    for (int k = 0; k < 4; ++k)
      s += std::string(k ? "," : "") + "\n        {\"big\": \"https://basket-" + num(1, 20) +
           ".example/vol" + nm.substr(0, 4) + "/part" + nm.substr(0, 6) + "/" + nm +
           "/images/big/" + std::to_string(k + 1) +
           ".webp\", \"c246x328\": \"https://basket.example/c246x328/" + nm + "-" +
           std::to_string(k + 1) + ".webp\", \"tm\": null}";
    s += "\n      ],\n      \"video\": null,\n      \"dimensions\": {\"length\": " + num(5, 60) +
         ", \"width\": " + num(5, 40) + ", \"height\": " + num(1, 20) + ", \"weightBrutto\": 0." +
         num(100, 999) + ", \"isValid\": true},\n      \"characteristics\": [" +
         "\n        {\"id\": 14177449, \"name\": \"Цвет\", \"value\": [\"" + colors[rng() % 5] +
         "\", \"" + colors[rng() % 5] + "\"]}," +
         "\n        {\"id\": 50, \"name\": \"Вес товара без упаковки (г)\", \"value\": " +
         num(50, 3000) + "}," +
         "\n        {\"id\": 90630, \"name\": \"Высота упаковки\", \"value\": 12.5}" +
         "\n      ],\n      \"sizes\": [";
    // "SML"[k] picks a single character, so k = 0, 1, 2 gives sizes S, M, L beside 42, 44, 46. The
    // loop must not pass three without a longer literal.
    for (int k = 0; k < 3; ++k)
      s += std::string(k ? "," : "") + "\n        {\"chrtID\": " + num(200000000, 300000000) +
           ", \"techSize\": \"" + "SML"[k] + "\", \"wbSize\": \"" + std::to_string(42 + 2 * k) +
           "\", \"price\": " + num(500, 9000) + ", \"skus\": [\"20" + num(100000000, 999999999) +
           "11\"]}";
    s += "\n      ],\n      \"tags\": [],\n      \"needKiz\": false,\n      \"createdAt\": "
         "\"2023-05-1" +
         num(0, 9) + "T08:15:11.123456Z\",\n      \"updatedAt\": \"2024-11-2" + num(0, 9) +
         "T19:04:33.2Z\"\n    }";
  }
  // The total is a literal and has to be changed together with the loop count of 100 above.
  s += "\n  ],\n  \"cursor\": {\"updatedAt\": \"2024-11-29T19:04:33.2Z\", \"nmID\": 155555555, "
       "\"total\": 100}\n}\n";
  return s;
}

// A compact array of about 50 MB of small records with numbers of every form.
std::string MakeBigArray() {
  std::mt19937 rng(7);
  std::string s = "[";
  // The loop stops at the first size of 50 MiB or more, so it overshoots by less than one record
  // and never outgrows the 51 MiB reserved.
  s.reserve(51u << 20);
  // snprintf returns the length the full record needs, even when it truncates, and that length is
  // what gets appended. A longer format must therefore still fit here with its terminator.
  char buf[320];
  for (int i = 0; s.size() < (50u << 20); ++i) {
    // Record 0 has no leading comma, the name "Б" and active false; every fourth record is false.
    // The price pads its second part, so 7 and 5 give 7.05, and the last stock number can come out
    // as -0, which JSON allows.
    const int n = std::snprintf(
        buf, sizeof buf,
        "%s{\"id\":%d,\"sku\":\"46%010u\",\"name\":\"Товар №%d \\\"%s\\\"\",\"price\":%u.%02u,"
        "\"rate\":%.6e,\"stock\":[%u,%u,-%u],\"active\":%s,\"parent\":null}",
        i ? "," : "", i, unsigned(rng() % 4000000000u), i, (i & 1) ? "A" : "Б",
        unsigned(rng() % 100000), unsigned(rng() % 100), double(rng()) / 3e9,
        unsigned(rng() % 1000), unsigned(rng() % 10), unsigned(rng() % 50),
        (i & 3) ? "true" : "false");
    s.append(buf, size_t(n));
  }
  return s + "]";
}

// One document in two encodings: utf8 feeds the peers and every byte count, text feeds the ht
// readers.
struct TInput {
  std::string utf8;
  String text;
};

const TInput& Input(int which) {
  // Both inputs are generated on the first call, whichever one is asked for, and then kept for all
  // benchmarks of the process.
  static const TInput page{MakeCardsPage(), {}};
  static const TInput big{MakeBigArray(), {}};
  const TInput& in = which == 0 ? page : big;
  if (in.text.empty()) const_cast<TInput&>(in).text = Utf8ToString(in.utf8);
  return in;
}

const char* InputName(int which) {
  return which == 0 ? "cards_page" : "array_50mb";
}

// ---- the readers ----------------------------------------------------------------

// The tokenizer keeps its own copy of the text (moved in where the caller can).
size_t HtTokens(String text) {
  THtJSONTokenizer t(std::move(text));
  // The count gives the loop a result that callers pass to DoNotOptimize, so the work cannot be
  // dropped as unused.
  size_t n = 0;
  while (t.NextToken()) ++n;
  return n;
}

struct TNullHandler : THtJSONHandler {
  size_t n = 0;
  void OpenContainer(bool, const String*) override { ++n; }
  void CloseContainer(bool) override {}
  void Scalar(THtJSONTokenType, const String&, const String*) override { ++n; }
};

size_t HtWalk(const String& text) {
  TNullHandler h;
  THtJSONParser p(text);
  p.ReadDocument(h);
  return h.n;
}

// The base class forwards every event not overridden here to Default(), keys and container ends
// included. The counts of the readers therefore differ by design: {"a":1} gives 4 here and 3 in
// TNlohmannSax, which skips the ends.
struct TRapidHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TRapidHandler> {
  size_t n = 0;
  // Returning false would stop the parse with an error, and Rapid() would then abort.
  bool Default() {
    ++n;
    return true;
  }
};

size_t Rapid(const std::string& utf8) {
  rapidjson::Reader reader;
  // StringStream has no length and reads up to the terminating zero, which c_str() supplies.
  rapidjson::StringStream ss(utf8.c_str());
  TRapidHandler h;
  if (reader.Parse(ss, h).IsError()) std::abort();
  return h.n;
}

// A SAX callback returns true to go on. The increment comes first, so the first event already
// yields 1, which converts to true; a postfix n++ would return 0 and end the parse at once.
struct TNlohmannSax : nlohmann::json::json_sax_t {
  size_t n = 0;
  bool null() override { return ++n; }
  bool boolean(bool) override { return ++n; }
  bool number_integer(number_integer_t) override { return ++n; }
  bool number_unsigned(number_unsigned_t) override { return ++n; }
  bool number_float(number_float_t, const string_t&) override { return ++n; }
  bool string(string_t&) override { return ++n; }
  bool binary(binary_t&) override { return ++n; }
  bool start_object(std::size_t) override { return ++n; }
  bool key(string_t&) override { return ++n; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return ++n; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
    std::abort();
  }
};

size_t Nlohmann(const std::string& utf8) {
  TNlohmannSax sax;
  // The result can be ignored because a syntax error ends the process in parse_error().
  nlohmann::json::sax_parse(utf8, &sax);
  return sax.n;
}

// ---- benchmarks -----------------------------------------------------------------

void SetBytes(benchmark::State& state, const TInput& in) {
  // Called after the timing loop, when iterations() is the number run. The 64-bit casts matter:
  // 100 passes over 50 MiB are 5,242,880,000 bytes, beyond 32 bits.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.utf8.size()));
  state.SetLabel(InputName(int(state.range(0))));
}

void BM_HtTokenizer(benchmark::State& state) {
  // Fetched before the loop, so generating and converting the input stays out of the timing.
  const TInput& in = Input(int(state.range(0)));
  // The parameter is taken by value, so copy-constructing it from in.text is part of the measured
  // time.
  for (auto _ : state) benchmark::DoNotOptimize(HtTokens(in.text));
  SetBytes(state, in);
}
BENCHMARK(BM_HtTokenizer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The tokenizer with the UTF-8 to UTF-16 conversion in front of it.
void BM_HtTokenizerFromUtf8(benchmark::State& state) {
  const TInput& in = Input(int(state.range(0)));
  // The converted temporary initialises the parameter directly, without the copy construction that
  // BM_HtTokenizer pays.
  for (auto _ : state) benchmark::DoNotOptimize(HtTokens(Utf8ToString(in.utf8)));
  SetBytes(state, in);
}
BENCHMARK(BM_HtTokenizerFromUtf8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The document walk (member heads, structure checks): the peer of a SAX parse.
void BM_HtWalk(benchmark::State& state) {
  const TInput& in = Input(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(HtWalk(in.text));
  SetBytes(state, in);
}
BENCHMARK(BM_HtWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RapidJSONReader(benchmark::State& state) {
  const TInput& in = Input(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Rapid(in.utf8));
  SetBytes(state, in);
}
BENCHMARK(BM_RapidJSONReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NlohmannSax(benchmark::State& state) {
  const TInput& in = Input(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Nlohmann(in.utf8));
  SetBytes(state, in);
}
BENCHMARK(BM_NlohmannSax)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each reader over the same input in turn; counters: MB/s of each and the ratios
// (ours divided by the peer's: above 1 means faster than the peer).
void BM_Ratios(benchmark::State& state) {
  const TInput& in = Input(int(state.range(0)));
  // The small page is read 50 times per clock interval, so that reading the clock weighs little;
  // the large array needs one pass.
  const int reps = state.range(0) == 0 ? 50 : 1;
  using Clock = std::chrono::steady_clock;
  double tTok = 0, tWalk = 0, tRapid = 0, tNl = 0;
  auto time = [&](auto&& fn) {
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) benchmark::DoNotOptimize(fn());
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  // The readers alternate within each iteration, so a slow drift in machine speed falls on all
  // four rather than on one.
  for (auto _ : state) {
    tTok += time([&] { return HtTokens(in.text); });
    tWalk += time([&] { return HtWalk(in.text); });
    tRapid += time([&] { return Rapid(in.utf8); });
    tNl += time([&] { return Nlohmann(in.utf8); });
  }
  // Decimal megabytes handled by each reader over the whole run: 52.4 MB x 1 x 3 iterations is
  // about 157 MB for the array, so 0.5 s in total would show as roughly 315 MB/s.
  const double mb = double(in.utf8.size()) * double(reps) * double(state.iterations()) / 1e6;
  state.counters["ht_tokenizer_MBps"] = mb / tTok;
  state.counters["ht_walk_MBps"] = mb / tWalk;
  state.counters["rapidjson_MBps"] = mb / tRapid;
  state.counters["nlohmann_MBps"] = mb / tNl;
  // All readers cover the same bytes, so speeds divide as inverted times: 2 s for the peer against
  // 1 s for ours gives 2.
  state.counters["tokenizer_vs_rapidjson"] = tRapid / tTok;
  state.counters["tokenizer_vs_nlohmann"] = tNl / tTok;
  state.counters["walk_vs_rapidjson"] = tRapid / tWalk;
  state.counters["walk_vs_nlohmann"] = tNl / tWalk;
  state.SetLabel(InputName(int(state.range(0))));
}
// The time reported for this benchmark spans all four readers together; only the counters tell
// them apart.
BENCHMARK(BM_Ratios)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
