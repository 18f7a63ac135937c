// Outside SELECT text run over a fixed small schema under a row budget: only
// the engine's own exceptions may come out, every row has at most one value
// more than the result has fields (the relevance score), and walking the
// result again after materialising it gives as many rows.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/base/exception.h"
#include "sql/execution/sql_result.h"
#include "sql/execution/sql_select.h"
#include "sql/sources/dm_virtual.h"

using namespace ht;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::shared_ptr<THtSQLData> Table(std::initializer_list<std::pair<const char16_t*, TFieldType>> F,
                                  std::initializer_list<std::initializer_list<Variant>> Rows) {
  auto d = std::make_shared<THtSQLData>();
  for (auto& [n, t] : F) d->AddField(n, t, 0);
  for (auto& r : Rows) {
    const int32_t i = d->RowCount();
    d->PRow(i, d->FieldCount());
    int32_t c = 0;
    for (const Variant& v : r) d->SetValue(i, c++, v);
  }
  return d;
}

std::shared_ptr<TDMVirtualSchema> MakeSchema() {
  auto s = std::make_shared<TDMVirtualSchema>();
  const Variant N = Variant::Null();
  s->RegisterDatasource(
      u"t", std::make_shared<THtSQLResult>(Table(
                {{u"a", ftInteger}, {u"b", ftWideString}, {u"c", ftFloat}},
                {{1, u"x", 1.5}, {2, u"y", N}, {N, u"x", -2.0}, {2, N, 0.0}, {5, u"", 7.25}})));
  s->RegisterDatasource(
      u"u", std::make_shared<THtSQLResult>(Table({{u"a", ftInteger}, {u"d", ftWideString}},
                                                 {{1, u"one"}, {2, u"two"}, {2, N}, {9, u"x"}})));
  s->RegisterDatasource(u"e", std::make_shared<THtSQLResult>(Table({{u"z", ftInteger}}, {})));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static std::shared_ptr<TDMVirtualSchema> schema = MakeSchema();
  const String sql = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  SetSQLRowBudget(20000);
  for (bool streaming : {true, false}) {
    try {
      auto q = std::make_shared<TSQLSelectQuery>(nullptr);
      q->SetDMSchema(schema.get());
      q->ParseSQL(sql);
      IHtSQLResult r = ExecuteSQLResult(q, nullptr, streaming);
      int64_t walked = 0;
      r->ForEach([&](std::span<const Variant> row) {
        Check(int64_t(row.size()) <= r->FieldCount() + 1);
        return ++walked < 100000;
      });
      if (!streaming) {
        int64_t again = 0;
        r->ForEach([&](std::span<const Variant>) { return ++again < 100000; });
        Check(again == walked);
        Check(walked <= r->RecordCount());
      }
    } catch (const Exception&) {
    }
  }
  SetSQLRowBudget(0);
  return 0;
}
