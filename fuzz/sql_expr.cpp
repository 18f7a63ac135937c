// Outside SQL text through the expression parser, strict and tolerant, in the
// default and the PostgreSQL dialect; a parsed tree is written back and the text
// parsed again. Only ESQLException may come out; deep nesting is refused.
#include <cstdint>
#include <cstdlib>

#include "sql/language/sql_expression.h"

namespace {

using namespace ht;

void ParseAll(const String& s, TSQLDialectClass d, bool tolerant) {
  TSQLTokenizer t(s, d);
  t.TolerantMode = tolerant;
  t.SetOnError([](TSQLTokenizer*, const String&, int32_t, int32_t) {});
  try {
    t.NextNonSpace();
    int guard = 0;
    while (!t.Empty && ++guard < 10000) {
      TSQLExpression e(nullptr);
      const int32_t before = t.Token.StartPos;
      e.ParseWith(t);
      if (e.Node) {
        const String sql = e.ToString();
        TSQLTokenizer again(sql, d);
        again.NextNonSpace();
        TSQLExpression e2(nullptr);
        e2.ParseWith(again);
      }
      // Skip what the expression left to its caller.
      if (!t.Empty && t.Token.StartPos == before)
        t.NextNonSpace();
      else if (!t.Empty && e.Items.empty())
        t.NextNonSpace();
    }
  } catch (const ESQLException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String s = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  ParseAll(s, TSQLDialectAll::Class(), false);
  ParseAll(s, TSQLDialectAll::Class(), true);
  ParseAll(s, TSQLDialectPostgres::Class(), false);
  return 0;
}
