// SQL row sources over node trees: the rows a JSON or XML file gives for a row
// path and column paths, as text lines or JSON lines.
#include <cstdio>

#include "command.h"
#include "core/xml_json/xml_node.h"
#include "sql/dm_virtual.h"
#include "sql/mem_dataset.h"
#include "sql/result_export.h"
#include "sql/xml_datasource.h"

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
