// Typed in-memory tables in a virtual schema, and queries run over them, for
// the SELECT execution tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "sql/execution/sql_result.h"
#include "sql/execution/sql_select.h"
#include "sql/sources/dm_virtual.h"

namespace selecttest {

using namespace ht;

struct Db {
  std::shared_ptr<TDMVirtualSchema> Schema = std::make_shared<TDMVirtualSchema>();

  // Fields as (name, type); rows of values in field order.
  std::shared_ptr<THtSQLData> Table(const String& Name,
                                    std::vector<std::pair<String, TFieldType>> Fields,
                                    std::vector<std::vector<Variant>> Rows) {
    auto d = std::make_shared<THtSQLData>();
    for (auto& [n, t] : Fields) d->AddField(n, t, 0);
    for (auto& r : Rows) {
      const int32_t i = d->RowCount();
      d->PRow(i, d->FieldCount());
      for (size_t c = 0; c < r.size(); ++c) d->SetValue(i, int32_t(c), r[c]);
    }
    Schema->RegisterDatasource(Name, std::make_shared<THtSQLResult>(d));
    return d;
  }

  std::shared_ptr<TSQLSelectQuery> Parse(const String& SQL) {
    auto q = std::make_shared<TSQLSelectQuery>(nullptr);
    q->SetDMSchema(Schema.get());
    q->ParseSQL(SQL);
    return q;
  }

  IHtSQLResult Run(const String& SQL, bool Streaming = true) {
    return ExecuteSQLResult(Parse(SQL), Schema, Streaming);
  }

  // The rows, cells joined by "|", Null as NULL, numbers as the shortest text.
  std::vector<std::string> Rows(const String& SQL) {
    IHtSQLResult r = Run(SQL);
    std::vector<std::string> out;
    r->ForEach([&](std::span<const Variant> row) {
      std::string line;
      for (int32_t c = 0; c < r->FieldCount(); ++c) {
        if (c) line += "|";
        const Variant v = size_t(c) < row.size() ? row[size_t(c)] : Variant::Null();
        line += v.IsEmptyOrNull() ? std::string("NULL") : StringToUtf8(v.AsString());
      }
      out.push_back(line);
      return true;
    });
    return out;
  }

  std::string Error(const String& SQL) {
    try {
      Rows(SQL);
    } catch (const Exception& e) {
      return StringToUtf8(e.Message());
    }
    return "";
  }
};

inline std::vector<std::string> Lines(std::initializer_list<const char*> L) {
  return std::vector<std::string>(L.begin(), L.end());
}

}  // namespace selecttest
