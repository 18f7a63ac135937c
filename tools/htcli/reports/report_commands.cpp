// Report document commands: render a report template, list an SQL text's parameters.
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "core/encoding/codepage.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"
#include "reports/document/report_document.h"

namespace {

using ht::String;

}  // namespace

HTCLI_COMMAND(
    report,
    "TEMPLATE [--set K=V]... [--var NAME=FILE.xml]... [--base DIR] [--trusted] [--decimal C]",
    "render a report template file (data packets become tables): context values, XML "
    "variables (the \"object\" adapter's tables); --base DIR: the folder the "
    "\"file\", \"folder\" and \"directory\" adapters read beneath (default: the "
    "template's folder); --decimal C: invariant number and time texts with C as "
    "decimal separator; prints the HTML") {
  if (args.empty()) return 2;
  // The template is loaded first because --set and --var store their values in the document.
  // Nothing is rendered until all options have been read.
  auto doc = ht::THtReportDocument::CreatefromFile(ht::Utf8ToString(args[0]));
  // Template paths stay beneath the template's folder unless --base names another.
  const size_t slash = args[0].rfind('/');
  // This default is set before the options are read, so a later --base replaces it.
  // "reports/a.html" gives "reports", and a bare file name gives ".".
  ht::THtDirectoryAdapter::SetBaseFolder(
      ht::Utf8ToString(slash == std::string::npos ? std::string(".") : args[0].substr(0, slash)));
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--trusted") {
      doc->Trusted = true;
      continue;
    }
    if (a == "--base" && i + 1 < args.size()) {
      ht::THtDirectoryAdapter::SetBaseFolder(ht::Utf8ToString(args[++i]));
      continue;
    }
    // The separator must be a single byte. A longer one fails this test and falls through to the
    // usage error below.
    if (a == "--decimal" && i + 1 < args.size() && args[i + 1].size() == 1) {
      ht::FormatSettings fs = ht::FormatSettings::Invariant();
      fs.DecimalSeparator = char16_t(args[++i][0]);
      // Keeps the two separators different: with a decimal comma the thousands get a space,
      // otherwise they get a comma.
      fs.ThousandSeparator = fs.DecimalSeparator == u',' ? u' ' : u',';
      fs.LongTimeFormat = u"hh:nn:ss";
      // This changes the default for the whole process, so it has to happen before Render.
      ht::SetDefaultFormatSettings(fs);
      continue;
    }
    if ((a != "--set" && a != "--var") || i + 1 >= args.size()) return 2;
    const std::string kv = args[++i];
    // The split is at the first '=', so "--set a=b=c" sets a to "b=c". An empty value is allowed,
    // a missing '=' is not.
    const size_t eq = kv.find('=');
    if (eq == std::string::npos) return 2;
    const String key = ht::Utf8ToString(kv.substr(0, eq));
    const String value = ht::Utf8ToString(kv.substr(eq + 1));
    if (a == "--set")
      doc->ReportContext->SetAttr(key, value);
    else
      doc->RegisterVariable(key, ht::THtXMLNode::CreateFromFile(value));
  }
  htcli::WriteStdout(ht::StringToUtf8(doc->Render()));
  return 0;
}

HTCLI_NAMED_COMMAND(sql_params, "sql-params", "SQL",
                    "the parameter names of an SQL text (\":name\"), one a line, each once") {
  if (args.size() != 1) return 2;
  // Repeated names are not filtered here; that each name comes once rests on GetSQLParamNames.
  for (const String& name : ht::GetSQLParamNames(ht::Utf8ToString(args[0])))
    htcli::WriteStdout(ht::StringToUtf8(name) + "\n");
  return 0;
}
