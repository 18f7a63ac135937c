// The text builders against their plain peers on the same text:
//   TFastString appends        vs std::u16string appends (then one copy out)
//   TFastRawString::AddUTF8    vs ICU's u_strToUTF8 and the base layer's StringToUtf8
//   FindChar (vector / plain)  on a long line
#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <string>
#include <vector>

#include "core/base/fast_string.h"
#include "core/base/str_utils.h"
#include "core/base/string.h"

namespace {

using namespace ht;

// Serialiser-like pieces: tags, attribute names, values of mixed scripts.
const std::vector<String>& Pieces() {
  // Built on the first call and kept, so the reference stays valid. The pieces cover every UTF-8
  // length: ASCII takes one byte, Cyrillic two, the euro sign three and the emoji, a surrogate
  // pair here, four.
  static const std::vector<String> p = {u"<label",
                                        u" name=\"",
                                        u"\u0424\u0443\u0442\u0431\u043E\u043B\u043A\u0430 "
                                        u"\u0436\u0435\u043D\u0441\u043A\u0430\u044F",
                                        u"\" barcode=\"",
                                        u"2040705316240",
                                        u"\" color=\"",
                                        u"\u0447\u0451\u0440\u043D\u044B\u0439",
                                        u"\" note=\"",
                                        u"caf\u00E9 \u20AC5 \U0001F600",
                                        u"\"/>\n"};
  return p;
}

// Whole rounds of the pieces are added, so no surrogate pair is cut and the result may run past
// the units asked for. A round is 90 units: 1 << 20 (1048576) gives 11651 rounds, 1048590 units.
String SampleText(size_t units) {
  String s;
  while (s.size() < units)
    for (const auto& p : Pieces()) s += p;
  return s;
}

constexpr int kPiecesPerRun = 100000;

void BM_TFastString_Append(benchmark::State& state) {
  const auto& pieces = Pieces();
  int64_t units = 0;
  for (auto _ : state) {
    // Constructed inside the timed loop, so set-up and release count here as they do for the
    // peer's string.
    TFastString b(65535);
    for (int i = 0; i < kPiecesPerRun; ++i) b.Add(pieces[size_t(i) % pieces.size()]);
    b.Add(int64_t(123456));
    String out = b.AsString();
    benchmark::DoNotOptimize(out.data());
    units += int64_t(out.size());
  }
  // Two bytes per UTF-16 unit; the units were summed over the iterations from the real output
  // lengths.
  state.SetBytesProcessed(units * 2);
}
BENCHMARK(BM_TFastString_Append);

void BM_U16String_Append(benchmark::State& state) {
  const auto& pieces = Pieces();
  int64_t units = 0;
  for (auto _ : state) {
    // Nothing is reserved, so regrowing the buffer is part of the time.
    std::u16string b;
    for (int i = 0; i < kPiecesPerRun; ++i) b += pieces[size_t(i) % pieces.size()];
    b += IntToStr(123456);
    String out = b;  // the builder's AsString copies too
    benchmark::DoNotOptimize(out.data());
    units += int64_t(out.size());
  }
  state.SetBytesProcessed(units * 2);
}
BENCHMARK(BM_U16String_Append);

void BM_TFastString_AddInt(benchmark::State& state) {
  for (auto _ : state) {
    TFastString b(65535);
    // Signs and lengths vary: i = 0 gives -50000, i = 7 gives 5433 and the last gives 791842081.
    // The peer must use the same formula and count.
    for (int64_t i = 0; i < 100000; ++i) b.Add(i * 7919 - 50000).AddChar(u' ');
    benchmark::DoNotOptimize(b.TotalLength());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_TFastString_AddInt);

void BM_U16String_IntToStr(benchmark::State& state) {
  for (auto _ : state) {
    std::u16string b;
    for (int64_t i = 0; i < 100000; ++i) {
      b += IntToStr(i * 7919 - 50000);
      b += u' ';
    }
    benchmark::DoNotOptimize(b.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_U16String_IntToStr);

void BM_TFastRawString_AddUTF8(benchmark::State& state) {
  const String text = SampleText(1 << 20);
  for (auto _ : state) {
    TFastRawString b(65535);
    b.AddUTF8(text);
    std::string out = b.AsString();
    benchmark::DoNotOptimize(out.data());
  }
  // The rate counts the UTF-16 input, not the UTF-8 output, so the three converters compare
  // directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BM_TFastRawString_AddUTF8);

void BM_ICU_u_strToUTF8(benchmark::State& state) {
  const String text = SampleText(1 << 20);
  for (auto _ : state) {
    // Three bytes per unit is the worst case: a lone unit needs at most three, and a surrogate
    // pair needs four for its two units. Allocating and zero-filling are timed too.
    std::string out(text.size() * 3, '\0');
    int32_t len = 0;
    // Must be reset for each call, as ICU functions do nothing when handed a failure code.
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8(out.data(), int32_t(out.size()), &len, text.data(), int32_t(text.size()), &err);
    out.resize(size_t(len));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BM_ICU_u_strToUTF8);

void BM_StringToUtf8(benchmark::State& state) {
  const String text = SampleText(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(StringToUtf8(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BM_StringToUtf8);

template <bool Vector>
void BM_FindChar(benchmark::State& state) {
  String line(size_t(state.range(0)), u'x');
  // The only match is the last unit, so a search from the start crosses the whole line: with 16
  // units the answer is 15. The length must be at least 1 for back() to be valid.
  line.back() = u'<';
  if (Vector && !CPUFeatures().SSE42) {
    state.SkipWithError("no SSE4.2");
    return;
  }
  for (auto _ : state) {
    // Vector is a compile-time constant, so the choice adds no branch to the timed loop.
    const int32_t p = Vector ? FindCharVector(line.data(), int32_t(line.size()), u'<')
                             : FindCharPlain(line.data(), int32_t(line.size()), u'<');
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_FindChar<true>)->Arg(16)->Arg(256)->Arg(65536);
BENCHMARK(BM_FindChar<false>)->Arg(16)->Arg(256)->Arg(65536);

}  // namespace
