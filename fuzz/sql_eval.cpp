// Outside SQL text parsed as one expression (function calls included) and
// evaluated without row sources: only the engine's own exceptions may come out,
// never a crash.
#include <cstdint>
#include <cstdlib>

#include "sql/execution/sql_eval.h"
#include "sql/execution/sql_expression_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ht;
  if (size > 4096) return 0;
  const String s = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    TSQLExpressionHost host(TSQLDialectAll::Class());
    TSQLTokenizer t(s, TSQLDialectAll::Class());
    t.SetOnError([](TSQLTokenizer*, const String&, int32_t, int32_t) {});
    t.NextNonSpace();
    TSQLExpression& e = host.Parse(t);
    TSQLEvaluator ev(e, nullptr);
    Variant v;
    ev.Calc(v);
    (void)ev.DataType();
    (void)ev.Size();
  } catch (const Exception&) {
  }
  return 0;
}
