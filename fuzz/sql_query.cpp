// Outside SQL text parsed as a whole SELECT, UPDATE or INSERT statement, strictly and in
// tolerant mode, in two dialects; a valid tree is written back and the text
// parsed again. Only the engine's own exceptions may come out, never a crash or
// a hang.
#include <cstdint>
#include <memory>

#include "sql/execution/sql_query.h"
#include "sql/execution/sql_select.h"
#include "sql/language/sql_dialect.h"

namespace {

using namespace ht;

std::unique_ptr<TSQLQuery> NewQuery(const String& text) {
  switch (TSQLStatement::GetQueryKind(text)) {
    case sqkInsert:
      return std::make_unique<TSQLInsertQuery>(nullptr);
    case sqkSelect:
      return std::make_unique<TSQLSelectQuery>(nullptr);
    default:
      return std::make_unique<TSQLUpdateQuery>(nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const String s = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  for (TSQLDialectClass d : {TSQLDialectAll::Class(), TSQLDialectPostgres::Class()}) {
    for (bool tolerant : {false, true}) {
      try {
        std::unique_ptr<TSQLQuery> q = NewQuery(s);
        q->ParseSQL(s, d, tolerant);
        (void)q->ParamCount();
        if (!q->Valid()) continue;
        const String w = q->SQLText();
        std::unique_ptr<TSQLQuery> again = NewQuery(w);
        again->ParseSQL(w, d, tolerant);
        (void)again->SQLText();
      } catch (const Exception&) {
      }
    }
  }
  return 0;
}
