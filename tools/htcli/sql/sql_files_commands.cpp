// SQL over files and folders: a SELECT over one file (the table "data") or over
// the files of a folder, printed as JSON lines: the column names, then one array
// a row (text as strings, numbers as numbers, Booleans, null).
#include <cstdio>

#include "command.h"
#include "core/base/exception.h"
#include "core/encoding/json_escape.h"
#include "sql/execution/sql_result.h"
#include "sql/sources/sql_facade.h"

namespace {

using namespace ht;

// Runs one SELECT over a file or a folder through THtSQL and writes the result to standard output.
// Both commands hand over to Run, which converts the arguments from UTF-8, picks the source and
// passes the result straight to Print. Print writes the column names, then the rows as ForEach
// delivers them, turning each value into text with Json.
std::string Json(const Variant& v) {
  if (v.IsEmptyOrNull()) return "null";
  if (v.IsBoolean()) return v.AsBoolean() ? "true" : "false";
  // Integers keep their own digits: through a double, 9007199254740993 would come out as
  // 9007199254740992.
  if (v.IsOrdinal()) return StringToUtf8(v.AsString());
  if (v.IsNumeric() && !v.IsString()) {
    char buf[64];
    // Seventeen significant digits are enough to read the same double back; 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v.AsDouble());
    return buf;
  }
  return "\"" + StringToUtf8(JSONEscape(v.AsString())) + "\"";
}

void Print(const IHtSQLResult& r) {
  std::string line = "[";
  for (int32_t i = 0; i < r->FieldCount(); ++i)
    line += (i ? "," : "") + std::string("\"") + StringToUtf8(JSONEscape(r->FieldName(i))) + "\"";
  htcli::WriteStdout(line + "]\n");
  r->ForEach([&](std::span<const Variant> row) {
    std::string out = "[";
    // A row shorter than the field count is filled up with null, so its array is as long as the
    // header.
    for (int32_t i = 0; i < r->FieldCount(); ++i)
      out += (i ? "," : "") + (size_t(i) < row.size() ? Json(row[size_t(i)]) : std::string("null"));
    htcli::WriteStdout(out + "]\n");
    return true;
  });
}

int Run(bool folder, const htcli::Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: %s PATH SQL\n", folder ? "sql-folder" : "sql-file");
    return 2;
  }
  // An exception raised part way through the rows leaves the lines already written in the output.
  try {
    const String path = Utf8ToString(args[0]), sql = Utf8ToString(args[1]);
    Print(folder ? THtSQL::FromFolder(path, sql) : THtSQL::FromFile(path, sql));
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

HTCLI_NAMED_COMMAND(sql_file, "sql-file", "FILE SQL",
                    "run SQL over FILE (CSV, text, JSON, XML, HTML, SQL script, ZIP) as the "
                    "table data; print the column names and the rows as JSON lines") {
  return Run(false, args);
}

HTCLI_NAMED_COMMAND(sql_folder, "sql-folder", "FOLDER SQL",
                    "run SQL over the files of FOLDER, each a table named after the file (and "
                    "the table directory); print the column names and the rows as JSON lines") {
  return Run(true, args);
}
