// JSON text and column paths from outside through THtSQL::FromJSON: the first
// line is the row path, the second the column paths separated by "|" (each
// becomes a quoted column of "select ... from data"), the rest the JSON text.
// No crash and only the system's own errors; every row has one text or Null
// value per column, and the JSON lines of the result hold one object per row.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "sql/sources/result_export.h"
#include "sql/sources/sql_facade.h"

using namespace ht;

namespace {

void CheckAt(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
  }
}

#define Check(x) CheckAt(x, __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const size_t l1 = in.find('\n');
  if (l1 == std::string::npos) return 0;
  const size_t l2 = in.find('\n', l1 + 1);
  if (l2 == std::string::npos) return 0;
  const String rowPath = Utf8ToString(in.substr(0, l1));
  String sql = u"select ";
  int32_t columns = 0;
  const std::string cols = in.substr(l1 + 1, l2 - l1 - 1);
  for (size_t start = 0; start <= cols.size() && columns < 16;) {
    const size_t bar = cols.find('|', start);
    String name = Utf8ToString(cols.substr(start, bar == std::string::npos ? bar : bar - start));
    std::erase(name, u'"');
    // A quoted "*" still stands for every column.
    if (!name.empty() && name != u"*") {
      sql += (columns ? u", \"" : u"\"") + name + u"\"";
      ++columns;
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (columns == 0) sql += u"*";
  sql += u" from data";
  const String json = Utf8ToString(in.substr(l2 + 1));
  IHtSQLResult r;
  try {
    r = THtSQL::FromJSON(json, sql, {}, rowPath);
  } catch (const Exception&) {
    return 0;
  }
  const THtSQLData& d = r->SQLData();
  Check(columns == 0 || d.FieldCount() == columns);
  int32_t rows = 0;
  r->ForEach([&](std::span<const Variant> row) {
    Check(row.size() <= size_t(d.FieldCount()) + 1);
    for (size_t i = 0; i < row.size() && i < size_t(d.FieldCount()); ++i)
      Check(row[i].IsEmptyOrNull() || row[i].IsString());
    ++rows;
    return true;
  });
  // A result streams, so it is walked once: the JSON lines come from a second run.
  const String lines = AsJSON(*THtSQL::FromJSON(json, sql, {}, rowPath));
  Check(std::count(lines.begin(), lines.end(), u'\r') == rows);
  return 0;
}
