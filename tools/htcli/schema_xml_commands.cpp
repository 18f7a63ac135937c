// The schema's XML form: a schema document read and written back, so that outside
// tools can compare what the reader kept.
#include <cstdio>

#include "command.h"
#include "core/base/exception.h"
#include "core/encoding/text_input.h"
#include "sql/schema/dm_schema.h"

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
