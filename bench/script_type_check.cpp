// The editor's passes over a 10,000-line program: the type check of every expression
// (Compile in tolerant mode, the program parsed once) and completion at a position
// (the names of the program and the library) and after "l." (the members of a class).
// Goal: each under 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "script/script_expression.h"
#include "script/script_parser.h"

namespace {

using namespace ht;

// 500 functions of 20 lines with typed locals, arithmetic, helpers, member and
// library calls; a main block at the end that uses some of them.
std::string MakeProgram() {
  std::string s = "var Total: double; Names: TStringList; Flag: boolean; Code: string;\n";
  for (int i = 0; i < 500; ++i) {
    const std::string n = std::to_string(i);
    s += "function Calc" + n + "(Qty: integer; Price: double; Note: string): string;\n"
         "var Sum: double; l: TStringList; k: integer;\n"
         "begin\n"
         "  Sum := Qty * Price - (Qty div 10) * 0.5;\n"
         "  if (Sum > 1000) and not Flag then\n"
         "    Sum := Sum * 0.95;\n"
         "  l := TStringList.Create;\n"
         "  l.Add(Note + IntToStr(Qty));\n"
         "  l.Add(UpperCase(Note.Trim) + FormatFloat('0.00', Sum));\n"
         "  k := l.Count + Note.Length;\n"
         "  for k := 0 to l.Count - 1 do\n"
         "    Code := Code + l[k];\n"
         "  while k > 0 do\n"
         "    k := k - 1;\n"
         "  case Qty of\n"
         "    1: Note := 'one';\n"
         "    2: Note := 'two' + IntToStr(k);\n"
         "  end;\n"
         "  result := Format('%d %s', [Qty, Note]) + l.Text;\n"
         "end;\n";
  }
  s += "begin\n  Names := TStringList.Create;\n  Names.Add(Calc1(1, 2.5, 'a'));\nend";
  return s;
}

std::unique_ptr<THtScriptParser> Parsed(const std::string& text) {
  auto p = std::make_unique<THtScriptParser>(Utf8ToString(text));
  p->TolerantMode = true;
  p->Parse();
  return p;
}

void BM_TypeCheck(benchmark::State& state) {
  const std::string text = MakeProgram();
  auto p = Parsed(text);
  for (auto _ : state) {
    p->MainUnit->Warnings.clear();
    p->Compile();
    benchmark::DoNotOptimize(p->MainUnit->Warnings.size());
  }
  state.counters["lines"] = double(std::count(text.begin(), text.end(), '\n') + 1);
  state.counters["warnings"] = double(p->MainUnit->Warnings.size());
}
BENCHMARK(BM_TypeCheck)->Unit(benchmark::kMillisecond);

void BM_CompleteNames(benchmark::State& state) {
  const std::string text = MakeProgram();
  auto p = Parsed(text);
  p->Compile();
  const int32_t pos = int32_t(text.find("Sum := Qty", text.size() / 2)) + 1;
  size_t lines = 0;
  for (auto _ : state) {
    std::vector<String> list;
    p->GetCompletionAt(p->MainUnit.get(), pos, list, u"");
    lines = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_CompleteNames)->Unit(benchmark::kMillisecond);

void BM_CompleteMembers(benchmark::State& state) {
  const std::string text = MakeProgram();
  auto p = Parsed(text);
  p->Compile();
  const int32_t pos = int32_t(text.find("l.Add(Note", text.size() / 2)) + 3;
  size_t lines = 0;
  for (auto _ : state) {
    std::vector<String> list;
    p->GetCompletionAt(p->MainUnit.get(), pos, list, u"");
    lines = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_CompleteMembers)->Unit(benchmark::kMillisecond);

void BM_FunctionHint(benchmark::State& state) {
  const std::string text = MakeProgram();
  auto p = Parsed(text);
  p->Compile();
  const int32_t pos = int32_t(text.find("[Qty, Note]", text.size() / 2)) + 2;
  for (auto _ : state) benchmark::DoNotOptimize(p->GetFunctionHintAt(p->MainUnit.get(), pos));
}
BENCHMARK(BM_FunctionHint)->Unit(benchmark::kMillisecond);

}  // namespace
