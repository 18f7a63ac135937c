// SQL row sources over node trees: the rows a JSON or XML file gives for a row
// path and column paths, as text lines or JSON lines; and a SELECT over such a
// file through the SQL facade.
#include <cstdio>

#include "command.h"
#include "core/xml_json/xml_node.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/mem_dataset.h"
#include "sql/sources/result_export.h"
#include "sql/sources/sql_facade.h"
#include "sql/sources/xml_datasource.h"

namespace {

using namespace ht;

// Prints a header of column names, then one line per row: values separated by
// tabs and escaped as EscapeLine does, Null as \N. With --json the rows go out
// as JSON lines (one object per line, Null members left out).
int DumpRows(const std::shared_ptr<THtXMLDatasource>& src, const htcli::Args& args) {
  bool json = false;
  std::vector<int32_t> cols;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--json") {
      json = true;
      continue;
    }
    const int32_t c = src->FindField(Utf8ToString(args[i]));
    if (c < 0) {
      std::fprintf(stderr, "Field %s not found in query tables\n", args[i].c_str());
      return 1;
    }
    cols.push_back(c);
  }
  if (cols.empty())
    for (int32_t c = 0; c < src->FieldCount(); ++c) cols.push_back(c);
  if (json) {
    THtVirtualMemDataset d;
    for (int32_t c : cols) d.AddField(src->FieldName(c), ftWideString);
    d.Open();
    for (src->First(); !src->Eof(); src->Next()) {
      std::vector<Variant> row;
      for (int32_t c : cols) {
        row.emplace_back();
        src->GetFieldValue(c, row.back());
      }
      d.AppendRecord(std::move(row));
    }
    std::string out = StringToUtf8(DataSetAsJSON(d));
    for (char& ch : out)
      if (ch == '\r') ch = '\n';
    htcli::WriteStdout(out.empty() ? out : out.substr(1) + "\n");
    return 0;
  }
  std::string out;
  for (size_t i = 0; i < cols.size(); ++i)
    out += (i ? "\t" : "") + htcli::EscapeLine(src->FieldName(cols[i]), false);
  out += "\n";
  for (src->First(); !src->Eof(); src->Next()) {
    for (size_t i = 0; i < cols.size(); ++i) {
      Variant v;
      src->GetFieldValue(cols[i], v);
      out += (i ? "\t" : "") +
             (v.IsNull() ? std::string("\\N") : htcli::EscapeLine(v.AsString(), false));
    }
    out += "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

// SELECT over a JSON or XML file: a header of result field names, then one
// line per row (values separated by tabs, escaped as EscapeLine does, Null as
// \N); with --json the rows as AsJSON lines.
int PrintResult(const IHtSQLResult& r, bool json) {
  if (json) {
    std::string out = StringToUtf8(AsJSON(*r));
    for (char& ch : out)
      if (ch == '\r') ch = '\n';
    htcli::WriteStdout(out.empty() ? out : out.substr(1) + "\n");
    return 0;
  }
  const THtSQLData& d = r->SQLData();
  std::string out;
  for (int32_t i = 0; i < d.FieldCount(); ++i)
    out += (i ? "\t" : "") + htcli::EscapeLine(d.Fields[size_t(i)].Name, false);
  out += "\n";
  const size_t n = size_t(d.FieldCount());
  r->ForEach([&](std::span<const Variant> row) {
    for (size_t i = 0; i < n; ++i) {
      if (i) out += '\t';
      if (i >= row.size() || row[i].IsEmptyOrNull())
        out += "\\N";
      else if (row[i].IsString())
        htcli::AppendEscapedLine(out, row[i].StringRef(), false);
      else
        htcli::AppendEscapedLine(out, row[i].AsString(), false);
    }
    out += '\n';
    return true;
  });
  htcli::WriteStdout(out);
  return 0;
}

bool JsonFlag(const htcli::Args& args) {
  return args.size() > 3 && args[3] == "--json";
}

}  // namespace

HTCLI_NAMED_COMMAND(sql_json_rows, "sql-json-rows", "FILE ROWPATH [--json] [COLUMN...]",
                    "rows of a JSON file for a row path (\"\" for none) and column paths "
                    "(all attributes of the first row when none): TSV with a header, or "
                    "JSON lines") {
  if (args.size() < 2) return 2;
  return DumpRows(THtJSONDatasource::CreatefromFile(Utf8ToString(args[0]), Utf8ToString(args[1])),
                  args);
}

HTCLI_NAMED_COMMAND(sql_xml_rows, "sql-xml-rows", "FILE ROWPATH [--json] [COLUMN...]",
                    "rows of an XML file for a row path and column paths, as sql-json-rows") {
  if (args.size() < 2) return 2;
  std::shared_ptr<THtXMLNode> tree = THtXMLNode::CreateFromFile(Utf8ToString(args[0]));
  return DumpRows(std::make_shared<THtXMLDatasource>(std::move(tree), Utf8ToString(args[1])), args);
}

HTCLI_NAMED_COMMAND(sql_json, "sql-json", "FILE ROWPATH SQL [--json]",
                    "runs a SELECT over a JSON file whose rows (the nodes the row path "
                    "matches, \"\" for the top level) are the table data: TSV with a header, "
                    "or JSON lines") {
  if (args.size() < 3) return 2;
  // The file's bytes read as the file loaders read them (encoding detected, UTF-8
  // without a UTF-16 copy of the text), the rows straight from them.
  return PrintResult(THtSQL::FromJSONBytes(htcli::ReadFileBytes(args[0]), Utf8ToString(args[2]),
                                           {}, Utf8ToString(args[1])),
                     JsonFlag(args));
}

HTCLI_NAMED_COMMAND(sql_xml, "sql-xml", "FILE ROWPATH SQL [--json]",
                    "runs a SELECT over an XML file as sql-json does") {
  if (args.size() < 3) return 2;
  std::unique_ptr<THtXMLNode> tree = THtXMLNode::CreateFromFile(Utf8ToString(args[0]));
  return PrintResult(THtSQL::FromXML(*tree, Utf8ToString(args[2]), {}, Utf8ToString(args[1])),
                     JsonFlag(args));
}
