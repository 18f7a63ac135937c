// Outside files through THtSQL::FromFile: CSV, text, SQL-script, HTML, JSON and
// ZIP bytes (the first byte picks the extension) read as the table "data" (and an
// HTML page's tables by index): no crash, errors only as exceptions.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "core/base/exception.h"
#include "own_folder.h"
#include "sql/sources/sql_facade.h"
#include "sql/sources/sql_file_schemas.h"

using namespace ht;

namespace {

const std::string& Folder() {
  static const std::string dir = fuzz::OwnTempFolder("fuzz_sql_file_") + "/";
  return dir;
}

void Query(const String& file, const char16_t* sql) {
  try {
    IHtSQLResult r = THtSQL::FromFile(file, sql);
    int n = 0;
    r->ForEach([&](std::span<const Variant>) { return ++n < 100000; });
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kExt[] = {".csv",  ".txt", ".sql", ".html",
                                     ".json", ".zip", ".xml", ".htm"};
  const std::string path = Folder() + "input" + kExt[data[0] & 7];
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  const String file = Utf8ToString(path);
  Query(file, u"select * from data");
  Query(file, u"select A, B, count(*) from data group by A, B");
  Query(file, u"select * from data(True)");
  Query(file, u"select * from data(1)");
  // The tables of a script or an archive, whatever they are called.
  try {
    TDMVirtualFileSchema s(file);
    for (int32_t i = 0; i < s.Tables().Count() && i < 8; ++i) {
      IDMDatasourcePtr src = s.Tables()[i]->Datasource();
      if (!src) continue;
      IDMDatasourcePtr c = src->Clone({}, (i & 1) != 0);
      int n = 0;
      for (c->First(); !c->Eof() && n < 100000; c->Next(), ++n) {
        Variant v;
        for (int32_t k = 0; k < c->FieldCount(); ++k) c->GetFieldValue(k, v);
      }
    }
  } catch (const Exception&) {
  }
  ::unlink(path.c_str());
  return 0;
}
