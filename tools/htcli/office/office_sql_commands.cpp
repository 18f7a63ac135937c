// Workbooks as SQL tables: sql-file and sql-folder (sql_files_commands.cpp) read
// .xls and .xlsx files through the file classes the converter library registers at
// its start-up; htcli, which starts the converters only for the commands that
// convert, registers those classes at its own start. sql-tables lists the tables a
// folder schema registers for one workbook.
#include <cstdio>
#include <sstream>

#include "command.h"
#include "core/base/exception.h"
#include "office/ooxml/excel_datasource.h"
#include "sql/sources/dm_virtual.h"

namespace {

const bool kWorkbookClasses = [] {
  ht::RegisterWorkbookFileClasses();
  return true;
}();

}  // namespace

HTCLI_NAMED_COMMAND(sql_tables, "sql-tables", "FILE",
                    "list the tables a folder schema registers for workbook FILE (.xls, "
                    ".xlsx), one name a line (upper case, as table names are kept), in "
                    "registration order") {
  if (args.size() != 1) return 2;
  try {
    const ht::String path = ht::Utf8ToString(args[0]);
    size_t slash = path.rfind(u'/'), from = slash == ht::String::npos ? 0 : slash + 1;
    ht::CDMVirtualSchemaFile cls;
    if (!ht::TDMVirtualFolderSchema::FindFileClass(ht::FileExtension(path), cls)) {
      std::fprintf(stderr, "No class registered for this file\n");
      return 1;
    }
    auto stream = std::make_shared<std::istringstream>(htcli::ReadFileBytes(args[0]));
    ht::TDMVirtualSchema schema;
    auto file = cls.Create(stream, path.substr(from), {});
    file->RegisterDatasources(schema);
    std::string out;
    for (const auto& e : schema.VirtualProvider().Datasources())
      out += ht::StringToUtf8(e.Name) + "\n";
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
