// A form or data module as a schema (THtSQL::FromDatamodule) and AsValue.
#include <gtest/gtest.h>

#include "sql/sources/dm_virtual.h"
#include "sql/sources/mem_dataset.h"
#include "sql/sources/result_export.h"
#include "sql/sources/sql_datamodule_schema.h"
#include "sql/sources/sql_facade.h"

namespace {

using namespace ht;

// Turns the outcome of f into text that can be compared: the message of a thrown Exception, or "no
// error" when f returns. Only types derived from Exception are caught; anything else leaves the
// helper and fails the test.
template <class F>
String Message(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"no error";
}

// Flattens a result into one string per row, cells joined by "|" and Null or Empty written as "~",
// so a row of pen and Null becomes "pen|~". Row order is part of the comparison.
std::vector<std::string> Rows(const IHtSQLResult& R) {
  std::vector<std::string> out;
  R->ForEach([&](std::span<const Variant> row) {
    std::string line;
    for (int32_t i = 0; i < R->FieldCount(); ++i) {
      if (i) line += "|";
      line += row[size_t(i)].IsEmptyOrNull() ? std::string("~")
                                             : StringToUtf8(row[size_t(i)].AsString());
    }
    out.push_back(line);
    return true;
  });
  return out;
}

// Each call builds a new dataset, so the two schemas compared below hold equal rows but share no
// dataset.
std::shared_ptr<THtVirtualMemDataset> Goods() {
  auto d = std::make_shared<THtVirtualMemDataset>();
  d->AddField(u"id", ftInteger);
  d->AddField(u"name", ftString);
  d->AddField(u"price", ftFloat);
  d->Open();
  d->AppendRecord({Variant(1), Variant(u"pen"), Variant(2.5)});
  d->AppendRecord({Variant(2), Variant(u"ink"), Variant(7.0)});
  d->AppendRecord({Variant(3), Variant(u"pad"), Variant(4.25)});
  return d;
}

std::shared_ptr<THtVirtualMemDataset> Orders() {
  auto d = std::make_shared<THtVirtualMemDataset>();
  d->AddField(u"good", ftInteger);
  d->AddField(u"qty", ftInteger);
  d->Open();
  // Totals per good: 1 has 3 + 4 = 7, 2 has 1 + 5 = 6, and 3 has a single order of 2, which
  // "having count(*) > 1" drops.
  for (auto [g, q] : {std::pair{1, 3}, {2, 1}, {1, 4}, {3, 2}, {2, 5}})
    d->AppendRecord({Variant(g), Variant(q)});
  return d;
}

// Module has to stay the first member: the others take its address in their initializers, and
// members are destroyed in reverse order, so it outlives them. Label is no dataset component, and
// Empty is one that was given no dataset.
struct TModule {
  TScriptComponent Module;
  TDataSetComponent GoodsSet{&Module, Goods()};
  TDataSetComponent OrdersSet{&Module, Orders()};
  TScriptComponent Label{&Module};
  TDataSetComponent Empty{&Module};
  TModule() {
    Module.Name = u"DM";
    GoodsSet.Name = u"Goods";
    OrdersSet.Name = u"Orders";
    Label.Name = u"Label";
    Empty.Name = u"Nothing";
  }
};

// The queries that can return several rows carry an ORDER BY, because Rows compares in order.
// Table names vary in case on purpose of the lookup: goods, ORDERS and Goods must all resolve.
const char16_t* const kQueries[] = {
    u"select name, price from goods where price > 3 order by price desc",
    u"select g.name, sum(o.qty) from orders o join goods g on g.id = o.good group by g.name "
    u"order by g.name",
    u"select good, count(*), max(qty) from ORDERS group by good having count(*) > 1 order by good",
    u"select name from Goods where id = :id",
};

TEST(DatamoduleSchema, DataSetComponentsAnswerAsTables) {
  TModule m;
  TDMVirtualSchema typed;
  typed.RegisterDatasource(u"goods", std::make_shared<TDMDatasetSource>(Goods()));
  typed.RegisterDatasource(u"orders", std::make_shared<TDMDatasetSource>(Orders()));
  typed.Reload();
  for (const char16_t* q : kQueries) {
    SCOPED_TRACE(StringToUtf8(q));
    std::vector<Variant> params;
    // Only the query with a placeholder gets a value, since a differing count raises, as the last
    // check of this test shows.
    if (String(q).find(u":id") != String::npos) params.push_back(Variant(2));
    const std::vector<std::string> want = Rows(THtSQL::FromSchema(typed, q, params));
    // Without this, two empty results would agree and prove nothing.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Rows(THtSQL::FromDatamodule(&m.Module, q, params)), want);
  }
  EXPECT_EQ(
      Message([&] { THtSQL::FromDatamodule(&m.Module, u"select name from goods where id = :i"); }),
      u"Parameter count mismatch");
}

TEST(DatamoduleSchema, OnlyDataSetsResolve) {
  TModule m;
  TDMVirtualDatamoduleSchema s(&m.Module);
  EXPECT_NE(s.FindTable(u"goods"), nullptr);
  // Both spellings must give the same table object, not merely an equal one.
  EXPECT_EQ(s.FindTable(u"goods"), s.FindTable(u"GOODS"));
  for (const char16_t* name : {u"Label", u"Nothing", u"DM", u"nosuch", u""})
    EXPECT_EQ(s.FindTable(name), nullptr) << StringToUtf8(name);
  // A schema qualifier finds nothing, even when it is the module's own name.
  EXPECT_EQ(s.FindTable(u"orders", u"DM"), nullptr);
  const String e = Message([&] { THtSQL::FromDatamodule(&m.Module, u"select * from Label"); });
  EXPECT_NE(e.find(u"Label"), String::npos) << StringToUtf8(e);
  EXPECT_NE(Message([&] { THtSQL::FromDatamodule(nullptr, u"select * from goods"); }), u"no error");
}

TEST(ResultValues, AsValueIsTheFirstValueOfTheFirstRow) {
  TModule m;
  IHtSQLResult r =
      THtSQL::FromDatamodule(&m.Module, u"select name, price from goods order by price");
  // Neither the current row nor the filter counts.
  r->Next();
  r->Filter = [](THtSQLResult&) { return false; };
  const ReflectValue v = AsValue(*r);
  EXPECT_EQ(v.Kind(), TTypeKind::tkVariant);
  EXPECT_EQ(v.AsString(), u"pen");
  // Two columns come back, and the value is the count, 3, not the sum.
  IHtSQLResult n = THtSQL::FromDatamodule(&m.Module, u"select count(*), sum(price) from goods");
  EXPECT_EQ(AsValue(*n).ScalarValue().AsInteger(), 3);
  // No id is above 9, so there is no first row and the value is Null instead of an error.
  IHtSQLResult none = THtSQL::FromDatamodule(&m.Module, u"select price from goods where id > 9");
  EXPECT_TRUE(AsValue(*none).ScalarValue().IsNull());
}

}  // namespace
