// SQL over program objects and the report SQL adapters from outside: a text
// file's lines as a string list queried through THtSQL::FromList, and one query
// through an adapter type ("file(...)", "folder(...)", "object", "form(...)") the
// way a report template names it.
#include <string>
#include <vector>

#include "command.h"
#include "core/base/string.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "reports/document/report_document.h"
#include "reports/document/report_sql_adapters.h"
#include "script/script_classes.h"
#include "sql/sources/sql_facade.h"

namespace {

using ht::String;

}  // namespace

// Runs one query over data held in program objects and prints what comes back. The first command
// loads a file into a string list on the stack and queries it through THtSQL::FromList; the second
// sets up a report document from its options, asks it for the adapter of the given type and prints
// the XML packet. In both, positional arguments come first and query parameters are collected as
// text in the order given.
HTCLI_NAMED_COMMAND(sql_lines, "sql-lines", "FILE SQL [PARAM]...",
                    "the lines of a text file as a string list, the table \"data\" with the "
                    "one column \"Value\"; prints the rows, values separated by tabs") {
  if (args.size() < 2) return 2;
  ht::TScriptStringList list;
  list.SetText(ht::LoadFileToStr(ht::Utf8ToString(args[0])));
  std::vector<ht::Variant> params;
  for (size_t i = 2; i < args.size(); ++i) params.emplace_back(ht::Utf8ToString(args[i]));
  ht::IHtSQLResult r =
      ht::THtSQL::FromList(ht::Reflect::ObjectOf(&list), ht::Utf8ToString(args[1]), params);
  std::string out;
  r->ForEach([&](std::span<const ht::Variant> row) {
    for (int32_t i = 0; i < r->FieldCount(); ++i) {
      if (i) out += "\t";
      const ht::Variant& v = row[size_t(i)];
      // Null and the empty string both print as an empty field.
      out += htcli::EscapeLine(v.IsEmptyOrNull() ? String() : v.AsString(), false);
    }
    out += "\n";
    return true;
  });
  // The rows are collected first, so an exception while reading them leaves nothing printed.
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(sql_adapter, "sql-adapter",
                    "TYPE SQL [--base DIR] [--var NAME=FILE.xml]... [--param V]...",
                    "runs SQL through a report adapter type as a template names it (file(PATH), "
                    "folder(PATH), object, form(NAME), ...): paths read beneath --base DIR "
                    "(default: the current folder), variables are the object adapter's tables; "
                    "prints the data packet") {
  if (args.size() < 2) return 2;
  // Set before the options are read, so that a --base among them replaces it.
  ht::THtDirectoryAdapter::SetBaseFolder(u".");
  ht::THtReportDocument doc;
  std::vector<ht::Variant> params;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Each option takes a value, so a last argument standing alone is a usage error whatever its
    // name.
    if (i + 1 >= args.size()) return 2;
    const std::string v = args[++i];
    if (a == "--base") {
      ht::THtDirectoryAdapter::SetBaseFolder(ht::Utf8ToString(v));
    } else if (a == "--param") {
      params.emplace_back(ht::Utf8ToString(v));
    } else if (a == "--var") {
      // Only the first equals sign splits: x=a=b.xml gives the name x and the file a=b.xml.
      const size_t eq = v.find('=');
      if (eq == std::string::npos) return 2;
      doc.RegisterVariable(ht::Utf8ToString(v.substr(0, eq)),
                           ht::THtXMLNode::CreateFromFile(ht::Utf8ToString(v.substr(eq + 1))));
    } else {
      return 2;
    }
  }
  // Looked up after the option loop, when the base folder and the variables are in place. The
  // document hands out a plain pointer that is not deleted here.
  ht::THtSQLAdapter* adapter = doc.GetAdapter(ht::Utf8ToString(args[0]));
  if (!adapter) {
    htcli::WriteStdout("No SQL adapter found for type " + args[0] + "\n");
    return 1;
  }
  std::unique_ptr<ht::THtXMLNode> packet = adapter->GetXML(ht::Utf8ToString(args[1]), params);
  // Without a packet nothing is printed, and the command still ends with 0.
  if (packet) htcli::WriteStdout(ht::StringToUtf8(packet->Code()) + "\n");
  return 0;
}
