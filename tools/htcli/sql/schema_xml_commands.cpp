// The schema's XML form: a schema document read and written back, so that outside
// tools can compare what the reader kept; and the content profile of a table of an
// SQLite database (through the SQLite provider the tests use).
#include <cstdio>
#include <memory>
#include <string>

#include "command.h"
#include "core/base/exception.h"
#include "core/encoding/text_input.h"
#include "sql/schema/dm_schema.h"
#include "sqlite_provider.h"

namespace {

using namespace ht;

}  // namespace

HTCLI_NAMED_COMMAND(schema_xml, "schema-xml", "FILE",
                    "read the schema document FILE and print it written back (UTF-8)") {
  if (args.size() != 1) return 2;
  try {
    TDMSchema s;
    s.SetAsXML(DecodeTextBytes(htcli::ReadFileBytes(args[0])));
    htcli::WriteStdout(StringToUtf8(s.AsXML()) + "\n");
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
    return 1;
  }
}

HTCLI_NAMED_COMMAND(sql_profile, "sql-profile", "DB TABLE",
                    "profile TABLE of the SQLite database DB: its row count, then per field a JSON "
                    "line with the content type, longest text and pick-list values") {
  if (args.size() != 2) return 2;
  try {
    TDMSchema s(u"", std::make_unique<httest::TSQLiteProvider>(args[0]), nullptr);
    TDMTable* t = s.TablebyName(Utf8ToString(args[1]));
    t->FillContentType();
    std::string out = "{\"RecordCount\": " + std::to_string(t->RecordCount()) + "}\n";
    for (const TDMField* f : t->Fields().Items()) {
      char percent[32];
      std::snprintf(percent, sizeof percent, "%g", double(f->UniqueValuesPercent()));
      out += "{\"Name\": " + htcli::QuoteAscii(f->Name()) +
             ", \"ContentType\": " + htcli::QuoteAscii(f->ContentType()) +
             ", \"MaxDataLength\": " + std::to_string(f->MaxDataLength()) +
             ", \"UniqueValuesCount\": " + std::to_string(f->UniqueValuesCount()) +
             ", \"UniqueValuesPercent\": " + percent +
             ", \"UniqueValues\": " + htcli::QuoteAscii(f->UniqueValues()) + "}\n";
    }
    htcli::WriteStdout(out);
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
    return 1;
  }
}
