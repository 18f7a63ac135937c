// Script front end throughput: the tokenizer over a generated program of about
// 1 MB, and the expression parser over a line of typical report expressions.
#include <benchmark/benchmark.h>

#include <string>

#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_tokenizer.h"

namespace {

using namespace ht;

// Each pass appends one function with its own number in the name, until the text reaches 1,048,576
// bytes. The text is plain ASCII, so it has as many characters after conversion as bytes before.
String MakeProgram() {
  std::string s;
  for (int i = 0; s.size() < (1 << 20); ++i) {
    const std::string n = std::to_string(i);
    s += "function Calc" + n +
         "(Qty: Integer; Price: Double): Double;\n"
         "var Total: Double;\nbegin\n"
         "  { price with discount }\n"
         "  Total := Qty * Price - (Qty div 10) * 0.5; // volume discount\n"
         "  if (Total > 1000) and not Flag then\n"
         "    Total := Total * 0.95\n  else\n"
         "    Label.Caption := 'Total: ' + FormatFloat('0.00', Total) + #13#10;\n"
         "  Result := Round(Total * 100) / 100 + $FF - %101;\n"
         "end;\n\n";
  }
  return Utf8ToString(s);
}

void BM_Tokenize(benchmark::State& state) {
  const String text = MakeProgram();
  // The count runs on over all iterations and is not reset, because the kIsRate counter below
  // divides the total by the elapsed time to give tokens per second.
  int64_t tokens = 0;
  for (auto _ : state) {
    TScriptTokenizer tk(text);
    while (tk.NextToken()) ++tokens;
    benchmark::DoNotOptimize(tk.Token);
  }
  // Bytes are those of the converted string, sizeof(Char) for each character, not those of the
  // generated source.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * sizeof(Char)));
  state.counters["tokens"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);

void BM_ParseExpressions(benchmark::State& state) {
  String line;
  for (int i = 0; i < 200; ++i)
    line +=
        u"(Qty * Price - (Qty div 10) * 0.5 > 1000) and not (Code in [1..3, 5]) or "
        u"obj.Items[i].Caption = 'x' + Copy(Name, 1, 3);\n";
  for (auto _ : state) {
    // Parsing uses up the text, so each pass needs a new parser, and its construction is timed
    // too.
    THtScriptParser p(line);
    // The tokenizer has to stand on a token before an expression is parsed. This call gives the
    // first one, and the call at the end of the loop moves on from the ';' between the 200
    // expressions.
    p.Tokenizer->NextNonSpace();
    while (!p.Tokenizer->Empty) {
      TScriptExpression e(&p);
      e.ParseExpressionItems(&p);
      benchmark::DoNotOptimize(e.ItemsCount());
      p.Tokenizer->NextNonSpace();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(line.size() * sizeof(Char)));
}
BENCHMARK(BM_ParseExpressions)->Unit(benchmark::kMillisecond);

}  // namespace
