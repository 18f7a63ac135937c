// Helpers of the tests of the file row sources: sources over bytes, and rows of a
// source or a result as text.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "sql/execution/sql_result.h"
#include "sql/schema/row_source.h"

namespace httest {

inline std::shared_ptr<std::istream> BytesStream(const std::string& Bytes) {
  return std::make_shared<std::istringstream>(Bytes);
}

// A value as text: "<null>" for Null.
inline std::string Cell(const ht::Variant& v) {
  return v.IsNull() ? std::string("<null>") : ht::StringToUtf8(v.AsString());
}

// The current row of a source, columns From.. FieldCount-1.
inline std::vector<std::string> CurrentRow(ht::IDMDatasource& s, int32_t From = 0) {
  std::vector<std::string> row;
  for (int32_t i = From; i < s.FieldCount(); ++i) {
    ht::Variant v;
    s.GetFieldValue(i, v);
    row.push_back(Cell(v));
  }
  return row;
}

// Every row from First on.
inline std::vector<std::vector<std::string>> AllRows(ht::IDMDatasource& s, int32_t From = 0) {
  std::vector<std::vector<std::string>> rows;
  for (s.First(); !s.Eof(); s.Next()) rows.push_back(CurrentRow(s, From));
  return rows;
}

// The rows of a result.
inline std::vector<std::vector<std::string>> ResultRows(const ht::IHtSQLResult& r) {
  std::vector<std::vector<std::string>> rows;
  r->ForEach([&](std::span<const ht::Variant> row) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < r->FieldCount(); ++i)
      out.push_back(size_t(i) < row.size() ? Cell(row[size_t(i)]) : "<null>");
    rows.push_back(std::move(out));
    return true;
  });
  return rows;
}

// The message of the exception f raises, "no error" when none.
template <class E = ht::Exception, class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return ht::StringToUtf8(e.Message());
  }
  return "no error";
}

using Rows = std::vector<std::vector<std::string>>;

}  // namespace httest
