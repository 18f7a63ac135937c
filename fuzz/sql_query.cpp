// Outside SQL text parsed as a whole SELECT, UPDATE or INSERT statement, strictly and in
// tolerant mode, in two dialects; a valid tree is written back and the text
// parsed again. A SELECT also goes through the rewriting and editing
// operations (row limits, ORDER BY, parameters, conditions, joins, FROM,
// columns, the caret), and what they write is parsed again. Only the engine's
// own exceptions may come out, never a crash or a hang.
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

// Parses a rewritten text again; it must stay readable.
void Reparse(const String& Text, TSQLDialectClass D) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(Text, D, false);
  (void)q.SQLText();
}

void Rewrite(const String& s) {
  for (TSQLDialectClass d : {TSQLDialectAll::Class(), TSQLDialectSQLite::Class(),
                             TSQLDialectMySQL::Class(), TSQLDialectOracle::Class()}) {
    try {
      Reparse(TSQLSelectQuery::ChangeRowLimit(s, 3, 5, d), d);
    } catch (const Exception&) {
    }
    try {
      Reparse(TSQLSelectQuery::ChangeOrderBy(s, u"1 desc", d), d);
    } catch (const Exception&) {
    }
    try {
      std::vector<String> names;
      TSQLSelectQuery::ExtractSQLParams(s, names, d);
    } catch (const Exception&) {
    }
  }
  // Each editing operation on a fresh tree; the caret is set first and must
  // survive whatever the operation removes.
  for (int op = 0; op < 9; ++op) {
    try {
      TSQLSelectQuery q(nullptr);
      q.ParseSQL(s, TSQLDialectAll::Class(), false);
      q.SetCaretPosition(int32_t(s.size() / 2));
      switch (op) {
        case 0: q.AddWhereCondition(u"x.a = 1 or b in (select c from d)", op % 2 == 0); break;
        case 1: q.AddJoin(u"left join u on u.a = t.a join v using (b)", true); break;
        case 2: q.ReplaceFrom(u"t x, (select 1 a) y"); break;
        case 3: q.RemoveColumn(u"t", u"a"); break;
        case 4: q.OrderByColumn(u"t", u"b", true); break;
        case 5: q.ReplaceField(u"t", u"a", u"u", u"z"); break;
        case 6: q.ExpandAsterisk(); break;
        case 7: q.ConvertWheretoJoins(); break;
        default: (void)q.GetSelectStatementAt(int32_t(s.size() / 3)); break;
      }
      (void)q.CaretPosition();
      const String w = q.SQLText();
      (void)q.CaretPosition();
      Reparse(w, TSQLDialectAll::Class());
    } catch (const Exception&) {
    }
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
  if (TSQLStatement::GetQueryKind(s) == sqkSelect) Rewrite(s);
  return 0;
}
