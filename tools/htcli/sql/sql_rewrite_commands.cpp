// SQL rewriting commands: row limits and ORDER BY changed in a text, parameter
// names, and editing operations on a parsed SELECT query.
#include <cstdio>

#include "command.h"
#include "core/base/str_utils.h"
#include "sql/execution/sql_select.h"
#include "sql/language/sql_dialect.h"

namespace {

using namespace ht;

// Dispatches on the first argument to one of four rewriting operations, with the dialect looked up
// once and passed to each. The first three are single static calls on TSQLSelectQuery; edit parses
// the SQL into one query object and runs the remaining arguments over it as a small command
// stream. Results are printed through Line, while bad usage ends with 2 and a caught exception
// with 1.
void Line(const std::string& s) {
  htcli::WriteStdout(s);
  htcli::WriteStdout("\n");
}

// The text with its line breaks (carriage returns) as line feeds.
std::string Out(const String& s) {
  std::string r = StringToUtf8(s);
  for (char& c : r)
    if (c == '\r') c = '\n';
  return r;
}

// Reports an unknown name itself and gives null, so the caller only has to return its usage code.
TSQLDialectClass Dialect(const std::string& name) {
  TSQLDialectClass d = FindSQLDialectClass(Utf8ToString(name));
  if (!d) std::fprintf(stderr, "unknown dialect %s\n", name.c_str());
  return d;
}

// Raises instead of returning a flag, so it belongs inside the command's try block. The range test
// comes before the cast: 2147483648 is refused, not narrowed.
int32_t Int(const std::string& s) {
  int64_t v = 0;
  if (!TryStrToInt64(Utf8ToString(s), v) || v < 0 || v > INT32_MAX)
    throw ESQLException(u"A count must be a number from 0 to 2147483647");
  return int32_t(v);
}

}  // namespace

HTCLI_NAMED_COMMAND(sql_rewrite, "sql-rewrite",
                    "rowlimit DIALECT SKIP FETCH SQL | orderby DIALECT ORDERBY SQL | params "
                    "DIALECT SQL | edit DIALECT SQL OP ARGS... [OP ARGS...]",
                    "rewrite SQL for DIALECT: set its row limit, replace its ORDER BY, list its "
                    "parameter names (one a line), or apply editing operations in order and print "
                    "the text: where COND, orwhere COND, join TEXT, joinup TEXT, from TABLES, "
                    "remove TABLE FIELD, order TABLE FIELD asc|desc, replace T F T2 F2, expand, "
                    "wherejoins") {
  if (args.size() < 3) return 2;
  TSQLDialectClass d = Dialect(args[1]);
  if (!d) return 2;
  try {
    const std::string& op = args[0];
    if (op == "rowlimit") {
      if (args.size() < 5) return 2;
      Line(Out(TSQLSelectQuery::ChangeRowLimit(Utf8ToString(args[4]), Int(args[2]), Int(args[3]), d)));
    } else if (op == "orderby") {
      if (args.size() < 4) return 2;
      Line(Out(TSQLSelectQuery::ChangeOrderBy(Utf8ToString(args[3]), Utf8ToString(args[2]), d)));
    } else if (op == "params") {
      std::vector<String> names;
      TSQLSelectQuery::ExtractSQLParams(Utf8ToString(args[2]), names, d);
      for (const String& n : names) Line(StringToUtf8(n));
    } else if (op == "edit") {
      TSQLSelectQuery q(nullptr);
      q.ParseSQL(Utf8ToString(args[2]), d);
      size_t i = 3;
      // Takes the next argument and moves the index it shares with the loop. With the operations
      // "where a=1 expand", the loop reads index 3, this reads 4, and the loop goes on at 5.
      auto arg = [&]() -> String {
        if (i >= args.size()) throw ESQLException(u"Missing argument of an editing operation");
        return Utf8ToString(args[i++]);
      };
      while (i < args.size()) {
        const std::string e = args[i++];
        if (e == "where" || e == "orwhere") {
          q.AddWhereCondition(arg(), e == "where");
        } else if (e == "join" || e == "joinup") {
          q.AddJoin(arg(), e == "joinup");
        } else if (e == "from") {
          q.ReplaceFrom(arg());
        } else if (e == "remove") {
          // The table is read in its own statement because C++ leaves the evaluation order of call
          // arguments open; two arg() calls inside one call could swap table and field.
          const String t = arg();
          q.RemoveColumn(t, arg());
        } else if (e == "order") {
          const String t = arg(), f = arg();
          q.OrderByColumn(t, f, arg() == u"desc");
        } else if (e == "replace") {
          const String a = arg(), b = arg(), c = arg();
          q.ReplaceField(a, b, c, arg());
        } else if (e == "expand") {
          q.ExpandAsterisk();
        } else if (e == "wherejoins") {
          q.ConvertWheretoJoins();
        } else {
          std::fprintf(stderr, "unknown editing operation %s\n", e.c_str());
          return 2;
        }
      }
      // Reached only when the whole list of operations went through, so a failure leaves no
      // half-edited text in the output.
      Line(Out(q.AsSQLString()));
    } else {
      return 2;
    }
  } catch (const Exception& e) {
    Line("error " + htcli::QuoteAscii(e.Message()));
    return 1;
  }
  return 0;
}
