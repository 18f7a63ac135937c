// Outside script text through the tokenizer, the expression parser and the
// program parser, then run with an evaluation budget: no crash, no out-of-bounds
// access, no endless run, only the script language's own errors. Parsed programs
// are also translated to JavaScript. The budget bounds each run of the program
// and of the timers it starts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/system/main_thread.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_tokenizer.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  // Completions of timers and background calls that earlier inputs started.
  MainThread::Pump();
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  // Every token, errors handled as an editor does (keep going).
  {
    TScriptTokenizer tk(text);
    tk.OnError = [](TScriptTokenizer&, const String&) { return true; };
    int32_t lastPos = 0;
    while (tk.NextToken()) {
      if (tk.Token.StartPos < lastPos || tk.Token.EndPos > int32_t(text.size()) + 1) std::abort();
      lastPos = tk.Token.StartPos;
    }
  }
  // Expressions one after another, as statements would read them.
  try {
    THtScriptParser parser(text);
    TScriptTokenizer& tk = *parser.Tokenizer;
    tk.NextNonSpace();
    for (int guard = 0; !tk.Empty && guard < 10000; ++guard) {
      TScriptExpression e(&parser);
      e.ParseExpressionItems(&parser);
      e.ItemsText();
      if (!tk.Empty) tk.NextNonSpace();
    }
  } catch (const Exception&) {
  }
  // The whole text as a program, run with a budget of evaluations.
  try {
    THtScriptParser program(text);
    program.SetLimits({2000, 1000});
    program.Restricted = true;  // outside text: no files, folders or native calls
    program.Parse();
    try {
      program.AsJScript();
    } catch (const Exception&) {
    }
    program.Run();
  } catch (const Exception&) {
  }
  return 0;
}
