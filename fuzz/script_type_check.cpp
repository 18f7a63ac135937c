// Outside script text parsed and compiled as an editor does (tolerant mode, so the
// type check runs over every expression), then asked for the expression, function,
// completion list and hint at positions all over the text: no crash, no endless
// loop, only the script language's own errors (the type stack's overflow among them).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_type_check.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  THtScriptParser program(text);
  program.TolerantMode = true;
  program.Restricted = true;  // outside text: no files, folders or native calls
  int32_t steps = 0;
  program.OnExpressionCompile = [&steps](THtScriptParser*, TScriptExpression* ex, int32_t index,
                                         THtTypeStackItem&) {
    if (index < 0 || index >= ex->ItemsCount()) std::abort();
    ++steps;
  };
  try {
    program.Parse();
  } catch (const Exception&) {
  }
  try {
    program.Compile();
  } catch (const Exception&) {
  }
  THtScriptUnit* unit = program.MainUnit.get();
  // Positions: every character of short texts, a spread of them in longer ones, and
  // a few outside the text.
  const int32_t n = int32_t(text.size());
  const int32_t stride = n > 64 ? n / 64 : 1;
  std::vector<int32_t> positions = {-1, 0, n + 1, n + 100};
  for (int32_t pos = 1; pos <= n; pos += stride) positions.push_back(pos);
  for (int32_t pos : positions) {
    try {
      TScriptExpression* ex = nullptr;
      int32_t index = 0;
      if (program.GetExpressionAt(unit, pos, ex, index) && (!ex || index < 0 || index >= ex->ItemsCount()))
        std::abort();
      TScriptFunc* f = nullptr;
      program.GetFunctionAt(unit, pos, f);
      std::vector<String> list;
      program.GetCompletionAt(unit, pos, list, pos % 3 == 0 ? String(u"s") : String());
      program.GetVariableCompletionAt(unit, pos, list, String());
      program.GetFunctionHintAt(unit, pos);
    } catch (const Exception&) {
    }
  }
  return 0;
}
