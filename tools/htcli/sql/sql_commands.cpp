// SQL commands: tokens, data types and expression trees.
#include <cstdio>

#include "command.h"
#include "core/base/datetime.h"
#include "core/base/str_utils.h"
#include "core/xml_json/json_tokenizer.h"
#include "sql/execution/sql_data.h"
#include "sql/execution/sql_eval.h"
#include "sql/execution/sql_expression_host.h"
#include "sql/execution/sql_query.h"
#include "sql/execution/sql_result.h"
#include "sql/execution/sql_select.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/row_source.h"
#include "sql/sources/dm_virtual.h"
#include "sql_tables.h"

namespace {

using namespace ht;

void Line(const std::string& s) {
  htcli::WriteStdout(s);
  htcli::WriteStdout("\n");
}

std::string U8(StringView s) {
  return StringToUtf8(s);
}

// The dialect named by args[i] ("all" when absent); nullptr after an error message.
TSQLDialectClass DialectArg(const htcli::Args& args, size_t i) {
  // A missing argument means the dialect "all". A name that is not found gives nullptr with the
  // message already printed, so callers just return 2.
  if (args.size() <= i) return TSQLDialectAll::Class();
  TSQLDialectClass d = FindSQLDialectClass(Utf8ToString(args[i]));
  if (!d) std::fprintf(stderr, "unknown dialect %s\n", args[i].c_str());
  return d;
}

// Reads FILE as UTF-8 text; a byte-order mark stays as U+FEFF.
String ReadText(const std::string& path) {
  return Utf8ToString(htcli::ReadFileBytes(path));
}

// Prints position, line and quoted message, the same shape as the "error 0 0 ..." lines written by
// hand elsewhere, so a reader needs one pattern for both.
void PrintError(const ESQLException& e) {
  Line("error " + std::to_string(e.SourcePos) + " " + std::to_string(e.Line) + " " +
       htcli::QuoteAscii(e.Message()));
}

// The tree under n as an S-expression: (OP operands...), (call NAME args...),
// (list items...), (paren x); leaves as written (strings in single quotes).
std::string SExpr(const TSQLExpressionNode* n) {
  // Each operand brings its own leading space, so a node without operands closes directly, as in
  // "(list)".
  auto children = [&]() {
    std::string r;
    for (int32_t i = 0; i < n->ChildCount(); ++i) r += " " + SExpr(n->Child(i));
    return r;
  };
  switch (n->Kind) {
    // Only the qualifiers that are present are written: with a table and no schema the field reads
    // "t.a".
    case nkField: {
      std::string r;
      if (!n->Schema.empty()) r += U8(n->Schema) + ".";
      if (!n->Table.empty()) r += U8(n->Table) + ".";
      return r + U8(n->Name);
    }
    case nkParam:
      return ":" + U8(n->Name);
    case nkString: {
      std::string r = "'";
      // A quote inside the text is doubled, as SQL writes it: it's becomes 'it''s'. The end of the
      // string therefore stays recognisable.
      for (Char c : n->Name) r += c == u'\'' ? "''" : U8(String(1, c));
      return r + "'";
    }
    case nkOperation:
      return "(" + U8(n->Name) + children() + ")";
    case nkFunction:
      return "(call " + U8(n->Name) + (n->Distinct ? " distinct" : "") + children() + ")";
    case nkArray:
      return "(list" + children() + ")";
    case nkBracket:
      return "(paren" + children() + ")";
    case nkStatement:
      return "(statement" + children() + ")";
    default:
      return U8(n->Name);
  }
}

// The tree as fully bracketed infix text: every operation in brackets, so that
// an outside parser reads it with no precedence of its own.
std::string Parens(const TSQLExpressionNode* n) {
  // An operand that is not there shows as "?", so an incomplete operation can still be printed
  // without reading past its children.
  auto c = [&](int32_t i) { return i < n->ChildCount() ? Parens(n->Child(i)) : std::string("?"); };
  switch (n->Kind) {
    case nkOperation:
      // The number of operands decides the layout. One is a prefix operator, except for the two
      // null tests, which follow their operand. Three is the form of BETWEEN, "(a BETWEEN b AND
      // c)". Anything else is written infix with its first two operands.
      switch (n->ChildCount()) {
        case 1:
          if (n->Operation == eoIsNull || n->Operation == eoIsNotNull)
            return "(" + c(0) + " " + U8(n->Name) + ")";
          return "(" + U8(n->Name) + " " + c(0) + ")";
        case 3:
          return "(" + c(0) + " " + U8(n->Name) + " " + c(1) + " AND " + c(2) + ")";
        default:
          return "(" + c(0) + " " + U8(n->Name) + " " + c(1) + ")";
      }
    case nkBracket:
      // The written brackets are dropped because the operation inside brings its own. "(a + b) *
      // c" comes out as "((a + b) * c)" and not with a doubled inner pair.
      return c(0);
    case nkArray: {
      std::string r = "(";
      for (int32_t i = 0; i < n->ChildCount(); ++i) r += (i ? ", " : "") + c(i);
      return r + ")";
    }
    // These keep the form SExpr gives them, so a function's arguments appear in prefix form even
    // inside the infix text.
    case nkString:
    case nkField:
    case nkFunction:
    case nkStatement:
      return SExpr(n);
    default:
      return U8(n->Name);
  }
}

int PrintExpr(const String& text, TSQLDialectClass dialect) {
  try {
    TSQLTokenizer t(text, dialect);
    // Moves to the first token that is not blank before parsing, since ParseWith starts from the
    // tokenizer's current token.
    t.NextNonSpace();
    TSQLExpression e(nullptr);
    e.ParseWith(t);
    if (!e.Node) {
      Line("error 0 0 \"Expression expected\"");
      return 1;
    }
    Line(SExpr(e.Node));
    Line("parens " + Parens(e.Node));
    Line("sql " + htcli::QuoteAscii(e.ToString()));
    // The expression may end before the text does. The position of the first unused token is then
    // shown, but the result still counts as success.
    if (!t.Empty) Line("rest " + std::to_string(t.Token.StartPos));
  } catch (const ESQLException& e) {
    PrintError(e);
    return 1;
  }
  return 0;
}

}  // namespace

// The tree of one expression as an S-expression, then its write-back.
HTCLI_NAMED_COMMAND(sql_expr, "sql-expr", "TEXT [DIALECT] | --file FILE [DIALECT]",
                    "parse TEXT (or each line of FILE) as one SQL expression; print its tree, "
                    "its fully bracketed form and its SQL text") {
  if (args.empty()) return 2;
  if (args[0] == "--file") {
    if (args.size() < 2) return 2;
    // The dialect is the third argument here and the second in the form with TEXT, hence the
    // different index.
    TSQLDialectClass dialect = DialectArg(args, 2);
    if (!dialect) return 2;
    const String text = ReadText(args[1]);
    int rc = 0;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(u'\n', start);
      // A last line without a line break ends at the end of the text. For "a\nb" the rounds take 0
      // to 1 and 2 to 3, after which start is 4 and the loop stops.
      if (end == String::npos) end = text.size();
      const String line = text.substr(start, end - start);
      start = end + 1;
      if (line.empty()) continue;
      // Repeats the input line as a heading, because one expression can print several lines.
      Line("== " + htcli::QuoteAscii(line));
      // A failed line does not stop the others; the exit code is 1 when at least one of them
      // failed.
      rc |= PrintExpr(line, dialect);
    }
    return rc;
  }
  TSQLDialectClass dialect = DialectArg(args, 1);
  if (!dialect) return 2;
  return PrintExpr(Utf8ToString(args[0]), dialect);
}

// One line per token: type, StartPos, EndPos, line, reserved kind, quoting and
// the token text. Errors: "error POS LINE "message"" (tolerant mode goes on).
HTCLI_NAMED_COMMAND(sql_tokens, "sql-tokens", "FILE [DIALECT] [--tolerant]",
                    "print the SQL tokens of FILE (dialect: all, mssql, postgres, ...)") {
  if (args.empty()) return 2;
  htcli::Args rest;
  bool tolerant = false;
  // Takes the flag out first, so that the file and the dialect keep their positions wherever the
  // flag stands.
  for (const auto& a : args)
    if (a == "--tolerant")
      tolerant = true;
    else
      rest.push_back(a);
  TSQLDialectClass dialect = DialectArg(rest, 1);
  if (!dialect) return 2;
  TSQLTokenizer t(ReadText(rest[0]), dialect);
  t.TolerantMode = tolerant;
  // Set before the first NextToken, so errors from the very first token on are printed, in order
  // with the tokens around them.
  t.SetOnError([](TSQLTokenizer*, const String& msg, int32_t pos, int32_t line) {
    Line("error " + std::to_string(pos) + " " + std::to_string(line) + " " +
         htcli::QuoteAscii(msg));
  });
  try {
    while (t.NextToken()) {
      // Refers to the tokenizer's own token, which the next NextToken call overwrites.
      const TSQLToken& k = t.Token;
      Line(U8(EnumName(k.TokenType)) + " " + std::to_string(k.StartPos) + " " +
           std::to_string(k.EndPos) + " " + std::to_string(k.Line) + " " +
           U8(EnumName(k.ReservedType)) + " " + U8(EnumName(k.QuoteType)) + " " +
           htcli::QuoteAscii(k.Name));
    }
  } catch (const ESQLException& e) {
    PrintError(e);
    return 1;
  }
  return 0;
}

// Each line of FILE is one data type; prints Name, FullName, FullSQL92Name,
// DataType, Size, Precision, Scale and IsMainVarchar, or the error.
HTCLI_NAMED_COMMAND(sql_datatypes, "sql-datatypes", "FILE [DIALECT]",
                    "parse each line of FILE as an SQL data type") {
  if (args.empty()) return 2;
  TSQLDialectClass dialect = DialectArg(args, 1);
  if (!dialect) return 2;
  const String text = ReadText(args[0]);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    const String line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // One try for each line: a type that does not parse prints its error in place of its row, and
    // the exit code stays 0.
    try {
      TSQLTokenizer t(line, dialect);
      t.NextNonSpace();
      // Parsing goes through the dialect, so the same type text can give different results for
      // different dialects.
      const TSQLDataType d = dialect->ParseDataType(t);
      Line(U8(d.Name) + "\t" + U8(d.FullName) + "\t" + U8(d.FullSQL92Name) + "\t" +
           U8(EnumName(d.DataType)) + "\t" + std::to_string(d.Size) + "\t" +
           std::to_string(d.Precision) + "\t" + std::to_string(d.Scale) + "\t" +
           (d.IsMainVarchar ? "main" : "-"));
    } catch (const ESQLException& e) {
      PrintError(e);
    }
  }
  return 0;
}

// Each line of FILE: the line as a column index in letters (when it is an
// integer, else ""), then the line read as letters ("TEXT<TAB>LETTERS<TAB>INDEX").
HTCLI_NAMED_COMMAND(column_letters, "column-letters", "FILE",
                    "column names A, B, ... AA of the integers in FILE, and back") {
  if (args.empty()) return 2;
  const String text = ReadText(args[0]);
  size_t start = 0;
  std::string out;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    String line = text.substr(start, end - start);
    start = end + 1;
    // Removes the carriage return of files with CR LF line ends, which would otherwise be part of
    // the text to convert. Unlike in most commands here, empty lines are kept, so output line n
    // belongs to input line n.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    int32_t n = 0;
    // The letters stay empty unless the whole line reads as an integer, while the opposite
    // conversion in the next statement is applied to every line.
    const String letters = TryStrToInt(line, n) ? ColumnIndexToLetters(n) : String();
    out += U8(line) + "\t" + U8(letters) + "\t" + std::to_string(LettersToColumnIndex(line)) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

// Each line of FILE is a table name; the tables join one schema in order and
// receive aliases as a schema load gives them. Prints per name: the alias, whether
// it needs quotes, its safe field form and its quoted form.
HTCLI_NAMED_COMMAND(sql_names, "sql-names", "FILE",
                    "table aliases and quoted forms of the names in FILE") {
  if (args.empty()) return 2;
  const String text = ReadText(args[0]);
  TDMSchema schema;
  size_t start = 0;
  // Keeps the names in file order with their tables; a null table marks a name that could not be
  // created.
  std::vector<std::pair<String, TDMTable*>> names;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    String line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line.empty()) continue;
    try {
      // When Create throws, nothing has been added yet, so the handler adds the name itself and
      // the list gets exactly one entry for each name.
      names.emplace_back(line, TDMTable::Create(line, u"", &schema));
    } catch (const Exception& e) {
      names.emplace_back(line, nullptr);
      Line(htcli::QuoteAscii(line) + "\terror " + htcli::QuoteAscii(e.Message()));
    }
  }
  // Runs after all names have joined the schema, so that aliases are given with the complete set
  // of tables present. For the same reason the results are printed in a second loop.
  schema.AssignAliases();
  for (const auto& [name, table] : names) {
    // Names that failed have already printed their error, which therefore comes before all the
    // result rows.
    if (!table) continue;
    Line(htcli::QuoteAscii(name) + "\t" + htcli::QuoteAscii(table->Alias()) + "\t" +
         (TDMSchema::NeedQuote(name) ? "quote" : "plain") + "\t" +
         htcli::QuoteAscii(TDMSchema::SafeFieldName(name)) + "\t" +
         htcli::QuoteAscii(schema.Quote(name)));
  }
  return 0;
}

// Each non-empty line of FILE is one constant expression; prints "KIND VALUE"
// (null, bool, int64 for every integer kind, double, text) or "error "message"".
HTCLI_NAMED_COMMAND(sql_eval, "sql-eval", "FILE [DIALECT]",
                    "evaluate each line of FILE as a constant SQL expression (function calls "
                    "included); print the kind and value of each") {
  if (args.empty()) return 2;
  TSQLDialectClass dialect = DialectArg(args, 1);
  if (!dialect) return 2;
  const String text = ReadText(args[0]);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    const String line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    try {
      // Under a SELECT statement of its own, so that function calls parse.
      TSQLExpressionHost host(dialect);
      host.Parse(line);
      const Variant v = host.Calc();
      char buf[64];
      // Tested before the switch so that integers of every width share the label "int64"; continue
      // then skips the switch.
      if (v.IsOrdinal()) {
        Line("int64 " + std::to_string(v.AsInt64()));
        continue;
      }
      switch (v.VarType()) {
        case varNull:
        case varEmpty:
          Line("null");
          break;
        case varBoolean:
          Line(v.AsBoolean() ? "bool 1" : "bool 0");
          break;
        case varInt64:
          Line("int64 " + std::to_string(v.AsInt64()));
          break;
        case varDouble:
          // Seventeen digits let the double be read back without loss.
          std::snprintf(buf, sizeof buf, "%.17g", v.AsDouble());
          Line(std::string("double ") + buf);
          break;
        // Whatever kind is not named above is shown as the text SQLVarToStr makes of it, quoted to
        // keep it on one line.
        default:
          Line("text " + htcli::QuoteAscii(SQLVarToStr(v)));
      }
    } catch (const Exception& e) {
      Line("error " + htcli::QuoteAscii(e.Message()));
    }
  }
  return 0;
}

namespace {

// A rowset from a text file: one row a line, cells separated by tabs; a cell is
// "n" (Null), "i:<integer>", "d:<double>" or "s:<text>".
THtSQLData ReadRowset(const std::string& path) {
  THtSQLData d;
  const String text = ReadText(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    const String line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // The new row's index is the count before the row exists. It is read once, since setting the
    // first cell makes the count grow.
    const int32_t row = d.RowCount();
    int32_t col = 0;
    size_t cs = 0;
    // The loop has no condition because the last cell has no tab after it. It leaves only after
    // storing that cell, so "i:1" followed by a tab gives two cells, the second one Null.
    for (;;) {
      size_t ce = line.find(u'\t', cs);
      const String cell = line.substr(cs, ce == String::npos ? String::npos : ce - cs);
      while (d.FieldCount() <= col) d.AddField(String(), ftUnknown, 0);
      // Null is the starting value, and it remains for "n", for an empty cell, for an unknown
      // letter and for an "i:" whose rest is not an integer.
      Variant v = Variant::Null();
      if (cell.size() >= 2 && cell[1] == u':') {
        const String body = cell.substr(2);
        int64_t n = 0;
        if (cell[0] == u'i' && TryStrToInt64(body, n)) v = n;
        // The separators are given explicitly, so the file reads the same whatever the system's
        // number format is.
        if (cell[0] == u'd') v = StrToFloatSep(body, u'.', u' ');
        // "s:" with nothing after it is an empty text, which is a different value from Null.
        if (cell[0] == u's') v = body;
      }
      d.SetValue(row, col++, v);
      if (ce == String::npos) break;
      cs = ce + 1;
    }
  }
  return d;
}

}  // namespace

HTCLI_NAMED_COMMAND(sql_setop, "sql-setop", "LEFT RIGHT OP",
                    "merge two rowsets (tab-separated cells n, i:N, d:X, s:TEXT) with the set "
                    "operator OP (union, union-all, intersect, intersect-all, except, except-all); "
                    "print the rows, cells joined by | and Null as NULL") {
  if (args.size() < 3) return 2;
  static const std::pair<const char*, TSQLUnion> ops[] = {
      {"union", suUnion},         {"union-all", suUnionAll},
      {"intersect", suIntersect}, {"intersect-all", suIntersectAll},
      {"except", suExcept},       {"except-all", suExceptAll}};
  // Stays null when no name matches, which separates an unknown operator from the valid ones
  // without a spare enum value.
  const TSQLUnion* op = nullptr;
  for (const auto& o : ops)
    if (args[2] == o.first) op = &o.second;
  if (!op) {
    std::fprintf(stderr, "unknown operator %s\n", args[2].c_str());
    return 2;
  }
  try {
    // Both rowsets are brought to the same number of fields before merging: with 2 fields on the
    // left and 3 on the right, the left one gets a third, unnamed field.
    THtSQLData l = ReadRowset(args[0]), r = ReadRowset(args[1]);
    while (l.FieldCount() < r.FieldCount()) l.AddField(String(), ftUnknown, 0);
    while (r.FieldCount() < l.FieldCount()) r.AddField(String(), ftUnknown, 0);
    // Works in place: the left rowset becomes the result. In spite of its name the method receives
    // all six operators, not just the unions.
    l.Union(r, *op);
    for (int32_t i = 0; i < l.RowCount(); ++i) {
      std::string line;
      for (int32_t c = 0; c < l.FieldCount(); ++c) {
        if (c) line += "|";
        Variant v = l.GetValue(i, c);
        line += v.IsEmptyOrNull() ? std::string("NULL") : U8(v.AsString());
      }
      Line(line);
    }
  } catch (const Exception& e) {
    Line("error " + htcli::QuoteAscii(e.Message()));
    return 1;
  }
  return 0;
}

namespace {

// The class is chosen from the text before it is parsed, since each kind of statement has its own.
// Other kinds give nullptr, which sql_tree answers with an error line.
std::unique_ptr<TSQLQuery> NewQuery(const String& text) {
  switch (TSQLStatement::GetQueryKind(text)) {
    case sqkUpdate:
      return std::make_unique<TSQLUpdateQuery>(nullptr);
    case sqkInsert:
      return std::make_unique<TSQLInsertQuery>(nullptr);
    case sqkSelect:
      return std::make_unique<TSQLSelectQuery>(nullptr);
    default:
      return nullptr;
  }
}

// Accepts a null expression and one without a tree, and prints nothing for them, so callers can
// pass optional clauses such as WHERE without testing them first.
void PrintExpression(const std::string& label, TSQLExpression* e) {
  if (!e || !e->Node) return;
  Line(label + " " + SExpr(e->Node));
}

// Prints in the order of the parts: WITH items, then each SELECT of a set operation, then the
// order and limit of the whole. Nested queries call it again with a longer indent, so depth in the
// output follows depth in the query.
void PrintSelect(TSQLSelectQuery& q, const std::string& indent) {
  if (q.CTE)
    for (auto& c : q.CTE->Items) {
      // Every alias is added with a space before it and the first space is cut off at the end: a
      // and b give " a b" and then "(a b)".
      std::string cols;
      for (const String& a : c->ColumnAliases) cols += " " + U8(a);
      Line(indent + "with " + U8(c->Alias) + (cols.empty() ? "" : " (" + cols.substr(1) + ")"));
      // A WITH item is a select query itself, so it is printed by the same method one level
      // deeper.
      PrintSelect(*c, indent + "  ");
    }
  // One entry for each SELECT joined by set operators; each line starts with the entry's own Union
  // value, also when there is only one.
  for (auto& st : q.Statements) {
    Line(indent + "select " + U8(EnumName(st->Union)) + (st->Distinct ? " distinct" : ""));
    if (st->TopRowLimit)
      Line(indent + "  top fetch " + std::to_string(st->TopRowLimit->Fetch()) + " skip " +
           std::to_string(st->TopRowLimit->Skip()));
    for (auto& c : st->Columns)
      Line(indent + "  column " + U8(EnumName(c->Kind)) +
           (c->Expression && c->Expression->Node ? " " + SExpr(c->Expression->Node) : "") +
           (c->Alias.empty() ? "" : " as " + U8(c->Alias)));
    for (auto& t : st->Tables) {
      Line(indent + "  table " + U8(EnumName(t->Kind)) + " " + U8(t->FullRawName()) +
           (t->Alias.empty() ? "" : " alias " + U8(t->Alias)) + " " + U8(EnumName(t->JoinKind)));
      PrintExpression(indent + "    on", t->Join.get());
      // The cast gives null for a plain table and also when there is no statement at all, so only
      // real subqueries are printed below their table line.
      if (auto* sub = dynamic_cast<TSQLSelectQuery*>(t->Statement.get()))
        PrintSelect(*sub, indent + "    ");
    }
    PrintExpression(indent + "  where", st->Where.get());
    // RollupMask may be shorter than the list of group items, so its size is tested before it is
    // read; items beyond it print as plain "group". HasCube then chooses the word for the marked
    // ones.
    if (st->Group)
      for (int32_t i = 0; i < st->Group->Count(); ++i)
        PrintExpression(indent + "  group" +
                            (size_t(i) < st->RollupMask.size() && st->RollupMask[size_t(i)]
                                 ? std::string(st->HasCube ? " cube" : " rollup")
                                 : std::string()),
                        &(*st->Group)[i]);
    PrintExpression(indent + "  having", st->Having.get());
  }
  // Order and bottom limit belong to the query as a whole, so they come after the loop at the
  // outer indent, unlike the top limit of a single SELECT.
  if (q.FOrder)
    for (auto& o : *q.FOrder)
      PrintExpression(indent + "order" + (o->Desc ? " desc" : "") +
                          (o->Nulls == soNullsFirst  ? " nulls-first"
                           : o->Nulls == soNullsLast ? " nulls-last"
                                                     : ""),
                      o.get());
  if (q.BottomRowLimit)
    Line(indent + "limit fetch " + std::to_string(q.BottomRowLimit->Fetch()) + " skip " +
         std::to_string(q.BottomRowLimit->Skip()));
}

}  // namespace

HTCLI_NAMED_COMMAND(sql_tree, "sql-tree", "FILE [DIALECT] [--tolerant]",
                    "parse the UPDATE or INSERT statement in FILE; print its tree, parameters, "
                    "warnings and write-back, and whether the write-back parses to the same text") {
  if (args.empty()) return 2;
  bool tolerant = false;
  htcli::Args rest;
  for (const auto& a : args)
    if (a == "--tolerant")
      tolerant = true;
    else
      rest.push_back(a);
  TSQLDialectClass dialect = DialectArg(rest, 1);
  if (!dialect) return 2;
  const String text = ReadText(rest[0]);
  std::unique_ptr<TSQLQuery> q = NewQuery(text);
  // Refused before parsing, with the same "error 0 0" form as other failures that have no
  // position.
  if (!q) {
    Line("error 0 0 " +
         htcli::QuoteAscii(u"Only SELECT, UPDATE and INSERT statements are read here"));
    return 1;
  }
  try {
    q->ParseSQL(text, dialect, tolerant);
  } catch (const ESQLException& e) {
    PrintError(e);
    return 1;
  }
  // Parsing without an exception does not prove the statement valid, above all in tolerant mode,
  // so the flag is printed separately.
  Line(std::string("valid ") + (q->Valid() ? "1" : "0"));
  // Null for a SELECT. What UPDATE and INSERT have in common is printed through this pointer, and
  // the casts below add what belongs to one kind only.
  auto* m = dynamic_cast<TSQLModifyQuery*>(q.get());
  if (m && m->Table) {
    TSQLTable& t = *m->Table;
    Line("table " + U8(t.FullRawName()) + (t.Alias.empty() ? "" : " alias " + U8(t.Alias)));
  }
  if (m)
    for (auto& c : m->Columns) {
      Line("column " + U8(c->Name));
      PrintExpression("  value", c->Value.get());
    }
  if (auto* u = dynamic_cast<TSQLUpdateQuery*>(q.get())) PrintExpression("where", u->Where.get());
  if (auto* sq = dynamic_cast<TSQLSelectQuery*>(q.get())) PrintSelect(*sq, "");
  if (auto* i = dynamic_cast<TSQLInsertQuery*>(q.get())) {
    // The returned expressions and the parameters that receive them are separate lists, and either
    // may be absent.
    if (i->Returning)
      for (auto& e : *i->Returning) PrintExpression("returning", e.get());
    if (i->ReturningParam)
      for (auto& e : *i->ReturningParam) PrintExpression("into", e.get());
  }
  for (int32_t i = 0; i < q->Params().Count(); ++i)
    Line("param " + U8(q->Params()[i].Name) + " " + U8(EnumName(q->Params()[i].DataType)));
  // Indexed directly by WarningType, so the order of these words must follow the order of that
  // enum's values.
  static const char* kinds[] = {"error", "warning", "hint"};
  for (const TSQLWarning& w : q->Warnings())
    Line(std::string("warning ") + kinds[w.WarningType] + " " + std::to_string(w.SourceLine) + " " +
         std::to_string(w.SourcePos) + " " + std::to_string(w.EndPos) + " " +
         htcli::QuoteAscii(w.Message));
  // An invalid statement is not written back. Its tree and warnings are the result, so this still
  // ends with 0.
  if (!q->Valid()) return 0;
  try {
    // The round trip: write the statement, parse that text as a new query and write it again. Two
    // written texts are compared, not the input with the output, so differences in spacing or
    // letter case of the input do not matter.
    const String sql = q->SQLText();
    Line("sql " + htcli::QuoteAscii(sql));
    std::unique_ptr<TSQLQuery> again = NewQuery(sql);
    // Always strict, even when the input was read in tolerant mode, because the written text has
    // to be correct SQL by itself.
    again->ParseSQL(sql, dialect, false);
    Line(std::string("reparse ") + (again->SQLText() == sql ? "same" : "differs"));
  } catch (const ESQLException& e) {
    PrintError(e);
    return 1;
  }
  return 0;
}

namespace {

// A root whose dialect can change between parsing and writing.
class DialectRoot : public TSQLObject {
 public:
  explicit DialectRoot(TSQLDialectClass d) : TSQLObject(nullptr), dialect(d) {}
  void Parse() override {}
  void AsString(TSQLFormatter&) override {}
  TSQLDialectClass Dialect() const override { return dialect; }
  TSQLDialectClass dialect;
};

}  // namespace

HTCLI_NAMED_COMMAND(sql_convert, "sql-convert", "limit|expr TEXT FROM TO",
                    "parse TEXT in dialect FROM as a row limit written after a statement "
                    "(limit) or as an expression (expr) and write it for dialect TO") {
  if (args.size() < 4) return 2;
  TSQLDialectClass from = FindSQLDialectClass(Utf8ToString(args[2]));
  TSQLDialectClass to = FindSQLDialectClass(Utf8ToString(args[3]));
  if (!from || !to) {
    std::fprintf(stderr, "unknown dialect\n");
    return 2;
  }
  const String text = Utf8ToString(args[1]);
  try {
    // A source and a target root: the row limit is copied from one to the other, while the
    // expression stays under src and has its dialect switched.
    DialectRoot src(from), dst(to);
    TSQLTokenizer t(text, from);
    t.NextNonSpace();
    TSQLFormatter f;
    if (args[0] == "limit") {
      TSQLBottomRowLimit a(&src);
      a.ParseWith(t);
      TSQLBottomRowLimit b(&dst);
      // The limit was parsed under FROM. Assign moves its content to an object whose root answers
      // with TO, and that object is the one written.
      b.Assign(a);
      b.AsString(f);
    } else {
      TSQLExpression e(&src);
      e.ParseWith(t);
      // Must come after ParseWith and before AsString: the text is read by the rules of FROM and
      // the same tree is then written by those of TO.
      src.dialect = to;
      e.AsString(f);
    }
    Line(U8(Trim(f.AsString())));
  } catch (const ESQLException& e) {
    PrintError(e);
    return 1;
  }
  return 0;
}

// --- sql-select ----------------------------------------------------------------------------

namespace {

// A JSON value as the table file uses it.
struct JsonValue {
  // Literal covers true, false and null; which of them it is can be told from text alone.
  enum Kind { Object, Array, Text, Number, Literal } kind = Object;
  String text;
  std::vector<JsonValue> items;  // members or elements
  std::vector<String> names;     // member names (empty in arrays)
};

// Builds the JSON tree from the parser's events. The stack holds pointers to the open containers,
// outermost first. They stay valid although they point into vectors, because only the innermost
// container gets new items: the vector that holds an open container does not grow until that
// container is closed.
class JsonBuilder : public THtJSONHandler {
 public:
  JsonValue root;
  std::vector<JsonValue*> stack;
  bool started = false;
  // Stores a value and returns a reference to the stored copy. The very first value becomes the
  // root; every later one goes into the innermost open container.
  JsonValue& Add(const String* MemberName, JsonValue v) {
    if (!started) {
      started = true;
      root = std::move(v);
      return root;
    }
    // A name is added for array elements too, as an empty string, so names and items always have
    // the same length and share their indexes.
    stack.back()->names.push_back(MemberName ? *MemberName : String());
    stack.back()->items.push_back(std::move(v));
    return stack.back()->items.back();
  }
  void OpenContainer(bool IsArray, const String* MemberName) override {
    JsonValue v;
    v.kind = IsArray ? JsonValue::Array : JsonValue::Object;
    // The pointer must be to the copy in the tree that Add returns; v itself is gone when this
    // method ends.
    stack.push_back(&Add(MemberName, std::move(v)));
  }
  void CloseContainer(bool) override { stack.pop_back(); }
  void Scalar(THtJSONTokenType Kind, const String& Text, const String* MemberName) override {
    JsonValue v;
    v.kind = Kind == THtJSONTokenType::jtString   ? JsonValue::Text
             : Kind == THtJSONTokenType::jtNumber ? JsonValue::Number
                                                  : JsonValue::Literal;
    v.text = Text;
    Add(MemberName, std::move(v));
  }
};

// Names are compared in lower case. Whatever is not listed, "text" included, becomes a wide
// string, so a new type name has to be added here to have an effect.
TFieldType TableFieldType(const String& name) {
  const String n = AsciiLower(name);
  if (n == u"integer" || n == u"int") return ftInteger;
  if (n == u"bigint") return ftLargeint;
  if (n == u"real" || n == u"float" || n == u"double") return ftFloat;
  if (n == u"boolean") return ftBoolean;
  if (n == u"smallint") return ftSmallint;
  if (n == u"currency") return ftCurrency;
  if (n == u"date") return ftDate;
  if (n == u"time") return ftTime;
  if (n == u"datetime") return ftDateTime;
  return ftWideString;
}

// A date, time or date-time cell: a day number, or text "yyyy-mm-dd",
// "hh:nn:ss" or "yyyy-mm-dd hh:nn:ss".
Variant TableDate(const String& text) {
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  const std::string s = StringToUtf8(text);
  TDateTime v = 0;
  // sscanf returns how many numbers it read. "2024-03-05" gives 3 and leaves the time at zero.
  // "12:30:00" stops after the first number for lack of a "-", so the second pattern is tried. A
  // date and a time add up, since the time is a fraction of a day: noon adds 0.5.
  if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec) >= 3)
    v = EncodeDate(y, mo, d) + EncodeTime(h, mi, sec, 0);
  else if (std::sscanf(s.c_str(), "%d:%d:%d", &h, &mi, &sec) == 3)
    v = EncodeTime(h, mi, sec, 0);
  else
    throw ESQLException(u"Not a date: " + text);
  return Variant::FromDate(v);
}

Variant TableValue(const JsonValue& v, TFieldType t) {
  switch (v.kind) {
    case JsonValue::Text:
      if (t == ftDate || t == ftTime || t == ftDateTime) return TableDate(v.text);
      return v.text;
    case JsonValue::Number: {
      // Tested before the integer rule, so a number in a date column is read as a day number and
      // keeps its fraction as the time.
      if (t == ftDate || t == ftTime || t == ftDateTime)
        return Variant::FromDate(StrToFloatSep(v.text, u'.', u' '));
      int64_t i;
      // An integer column holds 32-bit values where they fit: 5 is stored in 32 bits, while
      // 3000000000 stays at 64. A number with a fraction fails the integer conversion and falls
      // through to a double, as do numbers for the other column types.
      if ((t == ftInteger || t == ftLargeint) && TryStrToInt64(v.text, i))
        return t == ftInteger && i >= INT32_MIN && i <= INT32_MAX ? Variant(int32_t(i))
                                                                  : Variant(i);
      return StrToFloatSep(v.text, u'.', u' ');
    }
    case JsonValue::Literal:
      if (v.text == u"true" || v.text == u"false") return v.text == u"true";
      // null is the one literal left after true and false.
      return Variant::Null();
    default:
      throw ESQLException(u"A cell must be a string, a number, true, false or null");
  }
}

// Tables from JSON: {"name": {"columns": [["a", "integer"], ["b", "text", 20]],
// "rows": [[1, "x"], [null, "y"]]}, ...}; types integer, bigint, real, text,
// boolean, smallint, currency, date, time, datetime (dates as day numbers or
// "yyyy-mm-dd hh:nn:ss" texts); an optional third item is the size.
std::shared_ptr<TDMVirtualSchema> ReadTables(const std::string& path) {
  THtJSONParser p(ReadText(path));
  JsonBuilder b;
  p.ReadDocument(b);
  auto schema = std::make_shared<TDMVirtualSchema>();
  // The members of the outer object are the tables, with the member name as the table name.
  for (size_t t = 0; t < b.root.items.size(); ++t) {
    const JsonValue& table = b.root.items[t];
    auto data = std::make_shared<THtSQLData>();
    std::vector<TFieldType> types;
    // A pass of its own for the columns, before the rows are read, because converting a cell needs
    // its column's type. The file may therefore have "rows" before "columns".
    for (size_t p = 0; p < table.items.size(); ++p)
      if (table.names[p] == u"columns")
        for (const JsonValue& col : table.items[p].items) {
          if (col.items.size() < 2) throw ESQLException(u"A column is [name, type]");
          // Kept in step with the fields of data, so one index serves for both when the cells are
          // converted.
          types.push_back(TableFieldType(col.items[1].text));
          int32_t size = 0;
          if (col.items.size() > 2 && !TryStrToInt(col.items[2].text, size))
            throw ESQLException(u"A column size is a number");
          data->AddField(col.items[0].text, types.back(), size);
        }
    for (size_t p = 0; p < table.items.size(); ++p) {
      if (table.names[p] != u"rows") continue;
      for (const JsonValue& row : table.items[p].items) {
        const int32_t r = data->RowCount();
        // The row is requested at full width before any cell is set, so an empty or short row in
        // the file still counts as a row.
        data->PRow(r, data->FieldCount());
        // Stops at the shorter of the two lists: cells beyond the declared columns are ignored,
        // and missing ones are left unset.
        for (size_t c = 0; c < row.items.size() && c < types.size(); ++c)
          data->SetValue(r, int32_t(c), TableValue(row.items[c], types[c]));
      }
    }
    schema->RegisterDatasource(b.root.names[t], std::make_shared<THtSQLResult>(data));
  }
  return schema;
}

}  // namespace

// Gives other commands access to ReadTables, which is local to the unnamed namespace here.
std::shared_ptr<TDMVirtualSchema> htcli::ReadSQLTables(const std::string& path) {
  return ReadTables(path);
}

namespace {

std::string TsvCell(const Variant& v) {
  // Cannot be confused with a text of the same two characters, since a backslash in a text is
  // doubled below and such a text prints as \\N.
  if (v.IsEmptyOrNull()) return "\\N";
  char buf[40];
  switch (v.VarType()) {
    case varBoolean:
      return v.AsBoolean() ? "1" : "0";
    case varDouble:
      std::snprintf(buf, sizeof buf, "%.17g", v.AsDouble());
      return buf;
    case varInteger:
    case varInt64:
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
      return std::to_string(v.AsInt64());
    default:
      break;
  }
  std::string s = U8(SQLVarToStr(v)), r;
  // Escaping tabs and line breaks keeps every row on one line with one tab between cells. Going
  // byte by byte is correct for UTF-8, as the bytes of a longer character never equal these ASCII
  // ones.
  for (char c : s) {
    if (c == '\t')
      r += "\\t";
    else if (c == '\n')
      r += "\\n";
    else if (c == '\r')
      r += "\\r";
    else if (c == '\\')
      r += "\\\\";
    else
      r += c;
  }
  return r;
}

}  // namespace

HTCLI_NAMED_COMMAND(sql_select, "sql-select", "TABLES.json QUERY|--file FILE [--header]",
                    "run a SELECT query over typed tables read from JSON ({\"t\": {\"columns\": "
                    "[[name, type]...], \"rows\": [[...]...]}}); print the rows as TSV (Null as "
                    "\\N; --header: the field names first)") {
  if (args.size() < 2) return 2;
  // Index of the first argument after the query, 2 for a query given as text and 3 after "--file
  // FILE"; --header is looked for just there.
  size_t next = 1;
  String sql;
  if (args[1] == "--file") {
    if (args.size() < 3) return 2;
    sql = ReadText(args[2]);
    next = 3;
  } else {
    sql = Utf8ToString(args[1]);
    next = 2;
  }
  const bool header = args.size() > next && args[next] == "--header";
  try {
    std::shared_ptr<TDMVirtualSchema> schema = ReadTables(args[0]);
    auto query = std::make_shared<TSQLSelectQuery>(nullptr);
    // Set before parsing, so that the tables are known while the names are read. The query
    // receives a plain pointer, and the shared pointer in this scope keeps the schema alive.
    query->SetDMSchema(schema.get());
    query->ParseSQL(sql);
    IHtSQLResult result = ExecuteSQLResult(query, schema);
    THtSQLData& data = result->SQLData();
    // The header is written before the rows are fetched, so it can already be in the output when
    // fetching them fails.
    if (header) {
      std::string h;
      for (int32_t c = 0; c < data.FieldCount(); ++c)
        h += (c ? "\t" : "") + U8(data.Fields[size_t(c)].Name);
      Line(h);
    }
    std::string out;
    result->ForEach([&](std::span<const Variant> row) {
      const int32_t n = result->FieldCount();
      for (int32_t c = 0; c < n; ++c) {
        if (c) out += '\t';
        // A row may have fewer values than the result has fields; the missing ones print as Null,
        // so all lines have the same number of cells.
        out += TsvCell(size_t(c) < row.size() ? row[size_t(c)] : Variant::Null());
      }
      out += '\n';
      // true asks for the next row.
      return true;
    });
    // The rows are collected and written at once, so an error halfway through prints no partial
    // rows.
    htcli::WriteStdout(out);
  } catch (const Exception& e) {
    Line("error " + htcli::QuoteAscii(e.Message()));
    return 1;
  }
  return 0;
}
