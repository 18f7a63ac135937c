// SQL result exports: a query over typed JSON tables written as CSV, JSON, XML, an
// SQL script or binary records, and the result's cells for oracles to compare with.
#include <cmath>
#include <cstdio>

#include "command.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/date_format.h"
#include "core/values/format_settings.h"
#include "sql/execution/sql_query.h"
#include "sql/execution/sql_result.h"
#include "sql/execution/sql_select.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/result_file_export.h"
#include "sql/sources/sql_ui_controller.h"
#include "sql_tables.h"

namespace {

using namespace ht;

// Loads the typed tables from the JSON file, parses the SELECT against them and executes it. The
// query holds only a raw pointer to the schema, so the shared owner goes back through the out
// parameter: callers declare it before their result, which makes it outlive the result on scope
// exit. Failures thrown here as Exception reach the catch blocks of the commands.
IHtSQLResult RunQuery(const std::string& tables, const std::string& sql,
                      std::shared_ptr<TDMVirtualSchema>& schema, bool streaming = true) {
  schema = htcli::ReadSQLTables(tables);
  auto query = std::make_shared<TSQLSelectQuery>(nullptr);
  query->SetDMSchema(schema.get());
  query->ParseSQL(Utf8ToString(sql));
  return ExecuteSQLResult(query, schema, streaming);
}

// The value of "--name VALUE" among args from index first, or Default.
std::string Option(const htcli::Args& args, size_t first, const std::string& name,
                   const std::string& Default) {
  // Stopping one short of the end keeps args[i + 1] in range: a name given as the last argument
  // has no value and yields Default. The first match wins when a name is repeated.
  for (size_t i = first; i + 1 < args.size(); ++i)
    if (args[i] == name) return args[i + 1];
  return Default;
}

bool Flag(const htcli::Args& args, size_t first, const std::string& name) {
  for (size_t i = first; i < args.size(); ++i)
    if (args[i] == name) return true;
  return false;
}

// Converts to UTF-16 before indexing, so a delimiter such as § is taken whole and not as the first
// of its two UTF-8 bytes. An empty text gives a semicolon.
Char FirstChar(const std::string& s) {
  const String u = Utf8ToString(s);
  return u.empty() ? u';' : u[0];
}

// Folds the field types into the few names that sql-cells prints. Cell picks its output form by
// comparing these same strings, so a name changed here must change there too. Types not listed
// count as text.
std::string TypeName(TFieldType t) {
  switch (t) {
    case ftSmallint:
      return "smallint";
    case ftInteger:
    case ftWord:
    case ftByte:
    case ftShortint:
    case ftAutoInc:
      return "integer";
    case ftLargeint:
    // Unsigned 32-bit values reach 4294967295, beyond a signed 32-bit integer, hence bigint;
    // ftWord stops at 65535 and stays integer.
    case ftLongWord:
      return "bigint";
    case ftBoolean:
      return "boolean";
    case ftFloat:
    case ftSingle:
    case ftExtended:
    case ftFMTBcd:
      return "real";
    case ftCurrency:
    case ftBCD:
      return "currency";
    case ftDate:
      return "date";
    case ftTime:
      return "time";
    case ftDateTime:
    case ftTimeStamp:
      return "datetime";
    default:
      return "text";
  }
}

// Gives one value as a JSON token. The form follows the declared field type, not what the Variant
// happens to hold, so a column keeps one form in all its rows apart from nulls.
std::string Cell(const Variant& v, TFieldType t) {
  if (v.IsEmptyOrNull()) return "null";
  const std::string type = TypeName(t);
  if (type == "date" || type == "time" || type == "datetime") {
    // Fixed separators over invariant settings keep the text independent of the machine's locale.
    // In the patterns mm is the month and nn the minutes.
    FormatSettings fs = FormatSettings::Invariant();
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    const char16_t* p = type == "date"   ? u"yyyy-mm-dd"
                        : type == "time" ? u"hh:nn:ss"
                                         : u"yyyy-mm-dd hh:nn:ss";
    return htcli::QuoteAscii(FormatDateTime(p, v.AsDateTime(), fs));
  }
  if (type == "boolean") return v.AsBoolean() ? "true" : "false";
  if (type == "integer" || type == "bigint" || type == "smallint")
    return std::to_string(v.AsInt64());
  if (type == "real" || type == "currency") {
    const double d = v.AsDouble();
    // JSON has no notation for NaN or infinity, so they come out as null.
    if (!std::isfinite(d)) return "null";
    char buf[40];
    // 17 significant digits let a double be read back exactly; 0.1 prints as 0.10000000000000001.
    // The longest such text has 24 characters, which fits the buffer.
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
  }
  return htcli::QuoteAscii(v.AsString());
}

}  // namespace

HTCLI_NAMED_COMMAND(
    sql_export, "sql-export",
    "csv|json|xml|sql|bin TABLES.json QUERY FILE [--delimiter C] [--no-header] [--root R] "
    "[--tag T] [--table T] [--multi] [--quote C] [--create]",
    "run a SELECT over typed JSON tables (see sql-select) and write its rows to FILE as CSV "
    "(delimiter ';' unless given), JSON objects, XML (root ROWDATA, tag ROW), an SQL insert "
    "script (table t, quote ', --multi: one multi-row insert, --create: a create table first) or "
    "binary records") {
  if (args.size() < 4) return 2;
  try {
    std::shared_ptr<TDMVirtualSchema> schema;
    IHtSQLResult r = RunQuery(args[1], args[2], schema);
    const String file = Utf8ToString(args[3]);
    // The format is looked at only after the query has run, so a failing query ends with 1 even
    // when the format is unknown too.
    const std::string& fmt = args[0];
    // Options are searched from index 4, past the positional arguments; those belonging to another
    // format are ignored.
    if (fmt == "csv")
      ToCSVFile(*r, file, !Flag(args, 4, "--no-header"),
                FirstChar(Option(args, 4, "--delimiter", ";")));
    else if (fmt == "json")
      ToJSONFile(*r, file);
    else if (fmt == "xml")
      ToXMLFile(*r, file, Utf8ToString(Option(args, 4, "--root", "ROWDATA")),
                Utf8ToString(Option(args, 4, "--tag", "ROW")));
    else if (fmt == "sql")
      ToSQLFile(*r, file, Utf8ToString(Option(args, 4, "--table", "t")), Flag(args, 4, "--multi"),
                FirstChar(Option(args, 4, "--quote", "'")), Flag(args, 4, "--create"));
    else if (fmt == "bin")
      ToBinaryFile(*r, file);
    else
      return 2;
  } catch (const Exception& e) {
    htcli::WriteStdout("error " + htcli::QuoteAscii(e.Message()) + "\n");
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(sql_cells, "sql-cells", "TABLES.json QUERY",
                    "run a SELECT over typed JSON tables and print its fields and cells as JSON: "
                    "{\"fields\": [[name, type, size]...], \"rows\": [[...]...]}; types "
                    "smallint, integer, bigint, boolean, real, currency, date, time, datetime, "
                    "text; dates as \"yyyy-mm-dd hh:nn:ss\" texts, floats with 17 digits") {
  if (args.size() < 2) return 2;
  try {
    std::shared_ptr<TDMVirtualSchema> schema;
    IHtSQLResult r = RunQuery(args[0], args[1], schema);
    // The whole document is built in memory and written once, so an exception halfway through the
    // rows leaves just the error line on stdout.
    std::string out = "{\"fields\": [";
    const int32_t n = r->FieldCount();
    for (int32_t i = 0; i < n; ++i) {
      if (i) out += ", ";
      out += "[" + htcli::QuoteAscii(r->FieldName(i)) + ", \"" + TypeName(r->FieldType(i)) +
             "\", " + std::to_string(r->FieldSize(i)) + "]";
    }
    out += "], \"rows\": [";
    bool first = true;
    Variant v;
    for (r->First(); !r->Eof(); r->Next()) {
      // The separator goes before each row: rows 1 and 2 of a single integer column give [1], then
      // a comma, a line break and [2]. Without rows the array stays [].
      out += first ? "\n[" : ",\n[";
      first = false;
      for (int32_t i = 0; i < n; ++i) {
        r->GetFieldValue(i, v);
        if (i) out += ", ";
        out += Cell(v, r->FieldType(i));
      }
      out += "]";
    }
    out += "]}\n";
    htcli::WriteStdout(out);
  } catch (const Exception& e) {
    htcli::WriteStdout("error " + htcli::QuoteAscii(e.Message()) + "\n");
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(sql_listview, "sql-listview", "TABLES.json QUERY",
                    "run a SELECT over typed JSON tables and print what a list view shows: the "
                    "display column names, then per row the cell texts and cell styles "
                    "(formats from the names, templates, row_style and col_style; scripts "
                    "restricted), tab-separated and escaped") {
  if (args.size() < 2) return 2;
  try {
    std::shared_ptr<TDMVirtualSchema> schema;
    // Streaming is off because the loops below address cells by row number and need the row count,
    // where the other commands make one forward pass.
    IHtSQLResult r = RunQuery(args[0], args[1], schema, false);
    THtSQLUIController& c = THtSQLUIController::Attach(*r);
    std::string out;
    for (size_t i = 0; i < r->Columns.size(); ++i)
      out += (i ? "\t" : "") + htcli::EscapeLine(r->Columns[i].Name, false);
    out += "\n";
    for (int32_t row = 0; row < r->SQLData().RowCount(); ++row) {
      for (size_t col = 0; col < r->Columns.size(); ++col) {
        // Declared per cell, so a cell without a style cannot show the one before it.
        String text, style;
        c.GetColumnText(row, int32_t(col), text);
        c.GetCellStyle(row, int32_t(col), style);
        out += (col ? "\t" : "") + htcli::EscapeLine(text, false);
        // A style follows its text in braces within the same tab field: text 5 with style bold
        // gives 5 {bold}.
        if (!style.empty()) out += " {" + htcli::EscapeLine(style, false) + "}";
      }
      out += "\n";
    }
    htcli::WriteStdout(out);
  } catch (const Exception& e) {
    htcli::WriteStdout("error " + htcli::QuoteAscii(e.Message()) + "\n");
    return 1;
  }
  return 0;
}
