/*
 * Tests run from an in-memory data set up to a schema whose tables are registered data sources
 * instead of database tables. Rows fills a data set and Source wraps it in a data source, and the
 * schema tests register such sources and look at the tables made from them. Clones of a source
 * share one data set but keep their own row, so each read has to move the shared cursor first.
 * Names given at registration change to upper case only when the schema loads. The virtual
 * provider runs no scripts, and registering an SQL result needs a master provider.
 */
#include <gtest/gtest.h>

#include "canned_provider.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/mem_dataset.h"

namespace {

using namespace ht;

// Defines the fields, opens the set and then appends row by row. A row may have fewer values than
// there are fields, and the rest stay null. The cursor ends on the first record, or at the end if
// there are no rows.
std::shared_ptr<THtVirtualMemDataset> Rows(std::vector<std::pair<String, TFieldType>> fields,
                                           std::vector<std::vector<Variant>> rows) {
  auto d = std::make_shared<THtVirtualMemDataset>();
  for (auto& [n, t] : fields) d->AddField(n, t);
  d->Open();
  for (auto& r : rows) {
    d->Append();
    for (size_t i = 0; i < r.size(); ++i) d->SetValue(int32_t(i), r[i]);
    d->Post();
  }
  d->First();
  return d;
}

IDMDatasourcePtr Source(std::vector<std::pair<String, TFieldType>> fields,
                        std::vector<std::vector<Variant>> rows) {
  return std::make_shared<TDMDatasetSource>(Rows(std::move(fields), std::move(rows)));
}

// Record numbers start at 1, and 0 means that there is no current record, as in the empty set at
// the start.
TEST(MemDataset, CursorAppendAndBookmarks) {
  THtVirtualMemDataset d;
  d.AddField(u"a", ftInteger);
  d.AddField(u"b", ftString, 10, u"Bee");
  d.Open();
  EXPECT_TRUE(d.Bof());
  EXPECT_TRUE(d.Eof());
  EXPECT_EQ(d.RecNo(), 0);
  for (int i = 1; i <= 3; ++i) {
    d.Append();
    d.SetValue(0, Variant(i));
    // The second record gets no text, so that a value never set can be seen to read as null
    // further down.
    if (i != 2) d.SetValue(1, Variant(u"x" + IntToStr(i)));
    EXPECT_EQ(d.Value(0).AsInteger(), i);  // the new record is current while appended
    d.Post();
    EXPECT_EQ(d.RecNo(), i);
  }
  EXPECT_EQ(d.RecordCount(), 3);
  EXPECT_EQ(d.FieldDisplayName(1), u"Bee");
  EXPECT_EQ(d.FieldDisplayName(0), u"a");
  EXPECT_EQ(d.FindField(u"B"), 1);
  std::vector<int> seen;
  for (d.First(); !d.Eof(); d.Next()) seen.push_back(d.Value(0).AsInteger());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  d.SetRecNo(2);
  EXPECT_TRUE(d.Value(1).IsNull());
  const std::vector<uint8_t> bm = d.Bookmark();
  // A bookmark is the row counted from 0, in four bytes with the lowest first: record 2 gives 1,
  // 0, 0, 0.
  EXPECT_EQ(bm, (std::vector<uint8_t>{1, 0, 0, 0}));
  d.SetRecNo(4);  // outside: nothing changes
  d.SetRecNo(0);
  EXPECT_EQ(d.RecNo(), 2);
  d.SetRecNo(3);
  EXPECT_EQ(d.RecNo(), 3);
  d.GotoBookmark(bm);
  EXPECT_EQ(d.Value(0).AsInteger(), 2);
  // Row 9 does not exist among three records. Unlike SetRecNo, which ignores a number out of
  // range, GotoBookmark throws.
  const uint8_t bad[] = {9, 0, 0, 0};
  EXPECT_THROW(d.GotoBookmark(bad), EDMException);
  // Every post appends; a cancelled append leaves nothing.
  d.Append();
  d.Cancel();
  EXPECT_EQ(d.RecordCount(), 3);
  // Posting without setting a value is allowed and adds a record of nulls.
  d.Append();
  d.Post();
  EXPECT_EQ(d.RecordCount(), 4);
  EXPECT_TRUE(d.Value(0).IsNull());
  EXPECT_THROW(d.SetValue(0, Variant(1)), EDMException);  // not appending
  EXPECT_THROW(d.Value(5), EDMException);
}

TEST(DatasetSource, ClonesKeepTheirOwnRow) {
  auto src = std::make_shared<TDMDatasetSource>(
      Rows({{u"n", ftInteger}, {u"s", ftWideString}}, {{1, 10}, {2, 20}, {3, 30}}));
  IDMDatasourcePtr other = src->Clone({}, false);
  Variant v;
  // The source starts on row 0, so two steps take it to row 2, the last one, while the clone stays
  // on row 0.
  EXPECT_TRUE(src->Next());
  EXPECT_TRUE(src->Next());
  other->GetFieldValue(0, v);
  EXPECT_EQ(v.AsInteger(), 1);
  EXPECT_EQ(src->Row(), 0);  // the shared data set stands where the clone moved it
  // Reading puts the shared data set back on the row of this source, so it gets 3 and not the 1
  // the clone has just read.
  src->GetFieldValue(0, v);
  EXPECT_EQ(v.AsInteger(), 3);
  src->GetFieldValue(1, v);
  EXPECT_TRUE(v.IsString());  // text fields read as text
  EXPECT_EQ(v.AsString(), u"30");
  EXPECT_FALSE(src->Next());
  EXPECT_TRUE(src->Eof());
  EXPECT_FALSE(other->Eof());
  // A row before the first is accepted, and its fields read as null.
  src->SetRow(-1);
  src->GetFieldValue(0, v);
  EXPECT_TRUE(v.IsNull());
  src->SetRow(1);
  src->GetFieldValue(0, v);
  EXPECT_EQ(v.AsInteger(), 2);
  const auto pos = src->SavePosition();
  // The saved position has the same form as a bookmark of the data set: row 1 in four bytes,
  // lowest first.
  EXPECT_EQ(pos, (std::vector<uint8_t>{1, 0, 0, 0}));
  src->First();
  src->RestorePosition(pos);
  src->GetFieldValue(0, v);
  EXPECT_EQ(v.AsInteger(), 2);
  // An empty data set is at its end at once.
  auto empty = std::make_shared<TDMDatasetSource>(Rows({{u"n", ftInteger}}, {}));
  EXPECT_TRUE(empty->Eof());
}

TEST(VirtualSchema, RegisterAndReload) {
  TDMVirtualSchema s;
  EXPECT_EQ(s.ProviderType(), TDMProviderType::VirtualDB);
  // This registration comes before the schema has loaded, so the load it sets off makes the table
  // and the name is already in upper case.
  TDMTable* t =
      s.RegisterDatasource(u"data", Source({{u"nmID", ftInteger}, {u"name", ftString}}, {}));
  EXPECT_EQ(t->Name(), u"DATA");  // the first load made it from the registration
  s.Reload();
  ASSERT_EQ(s.Tables().Count(), 1);
  t = s.Tables()[0];
  EXPECT_EQ(t->Name(), u"DATA");
  // The alias is the first three letters of the name in lower case; Stock below becomes sto in the
  // same way.
  EXPECT_EQ(t->Alias(), u"dat");
  ASSERT_EQ(t->Fields().Count(), 2);
  EXPECT_EQ(t->Fields()[0]->Name(), u"nmID");
  EXPECT_EQ(t->Fields()[0]->DataType(), ftInteger);
  EXPECT_EQ(t->Fields()[1]->Size(), 0);
  EXPECT_EQ(s.FindTable(u"data"), t);
  EXPECT_EQ(s.FindTable(u"DATA"), t);

  // A later registration keeps its name until the next reload.
  TDMTable* stock = s.RegisterDatasource(u"Stock", Source({{u"sku", ftString}}, {}));
  EXPECT_EQ(stock->Name(), u"Stock");
  EXPECT_EQ(stock->Alias(), u"sto");
  s.Reload();
  EXPECT_EQ(s.Tables()[1]->Name(), u"STOCK");

  // A second source under a registered name replaces the first, fields and all.
  IDMDatasourcePtr second = Source({{u"a", ftFloat}, {u"b", ftDate}, {u"c", ftString}}, {});
  TDMTable* again = s.RegisterDatasource(u"Data", second);
  // The registered name was data and the new one is Data. They count as the same name, so the
  // table is refilled and no second one appears.
  EXPECT_EQ(again, s.FindTable(u"data"));
  EXPECT_EQ(again->Fields().Count(), 3);
  EXPECT_EQ(s.Provider().GetDatasource(u"data"), second);
  EXPECT_EQ(again->Datasource(), second);
  s.Reload();  // no duplicate entry, so no "already exists"
  EXPECT_EQ(s.Tables().Count(), 2);
  EXPECT_EQ(s.FindTable(u"data")->Fields().Count(), 3);
}

TEST(VirtualSchema, Failures) {
  TDMVirtualSchema s;
  // Runs the call and returns the text of its EDMException, or "no error" if it went through. An
  // exception of another type is not caught here and fails the test.
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const EDMException& e) {
      return e.Message();
    }
    return String(u"no error");
  };
  EXPECT_EQ(message([&] { s.Provider().ExecuteScript(u"select 1"); }),
            u"ExecuteScript is not supported for Virtual databse");
  TDMTable* t = s.RegisterDatasource(u"t", Source({{u"a", ftInteger}}, {}));
  // Dropping a table and adding a column both end in ExecuteScript, so they fail with the message
  // of the provider.
  EXPECT_EQ(message([&] { s.DropTable(t); }),
            u"ExecuteScript is not supported for Virtual databse");
  EXPECT_EQ(message([&] { t->AddField(u"b", u"integer", false, u""); }),
            u"ExecuteScript is not supported for Virtual databse");
  EXPECT_EQ(message([&] { s.Provider().GetDatasource(u"nope"); }), u"Table nope not found");
  // This schema was created without a master provider, and there is nothing else that could run
  // the SQL.
  EXPECT_EQ(message([&] { s.RegisterSQL(u"x", u"select 1", {}); }), u"No DMProvider available");
  std::unique_ptr<TDMQuery> q = s.Provider().CreateQuery(false, false);
  EXPECT_EQ(message([&] { q->Dataset(); }), u"Query not executed");
  EXPECT_EQ(&q->ExecWP({}, u"insert into t values (1)"), q.get());  // ignored
  // These two calls have no check of their own: the test passes as long as neither throws.
  s.Provider().Connect();
  s.Provider().CreateDatabase(u"x");
}

TEST(VirtualSchema, NestedSources) {
  // A source whose nested source "items" is another source.
  class TWithItems : public TDMDatasetSource {
   public:
    TWithItems(std::shared_ptr<DataSet> d, IDMDatasourcePtr items)
        : TDMDatasetSource(std::move(d)), FItems(std::move(items)) {}
    IDMDatasourcePtr GetNestedDatasource(const String& Name) override {
      return Name == u"items" ? FItems : nullptr;
    }

   private:
    IDMDatasourcePtr FItems;
  };
  TDMVirtualSchema s;
  s.RegisterDatasource(u"data", std::make_shared<TWithItems>(Rows({{u"id", ftInteger}}, {{1}}),
                                                             Source({{u"sku", ftString}}, {})));
  // Nothing was registered as items. The lookup asks the source of data for a nested source of
  // that name and makes a table from it, named after both.
  TDMTable* items = s.FindTable(u"items", u"data");
  ASSERT_TRUE(items);
  EXPECT_EQ(items->Name(), u"data.items");
  EXPECT_EQ(items->Fields()[0]->Name(), u"sku");
  // A second lookup must find the table made by the first one and not create another.
  EXPECT_EQ(s.FindTable(u"items", u"data"), items);
  EXPECT_EQ(s.FindTable(u"other", u"data"), nullptr);
}

TEST(VirtualSchema, RegisterSQLOverAMasterProvider) {
  // The master provider's canned result becomes a table; the value is bound.
  class TPooled : public IDMProvider {
   public:
    explicit TPooled(httest::CannedLog* log) : P(TDMProviderType::SQLite, log) {
      P.rules = {{u"from goods", {{1, u"a"}, {2, u"b"}}}};
    }
    TDMQuery& GetQuery() override { return P.Q(); }
    TDMQuery& GetUpdateQuery() override { return P.QUpdate(); }
    TDMProvider& GetProvider() override { return P; }
    std::unique_ptr<TDMQuery> CreateQuery(bool u, bool d) override { return P.CreateQuery(u, d); }
    TDMProviderType ProviderType() override { return P.ProviderType(); }
    httest::TCannedProvider P;
  };
  // Declared before kept and therefore destroyed after it. The clone keeps the provider alive, and
  // the provider was given a pointer to this log.
  httest::CannedLog log;
  IDMDatasourcePtr kept;
  {
    TDMVirtualSchema s(std::make_shared<TPooled>(&log));
    // The value contains a quote, which would break the statement if it were pasted in. The log
    // shows the SQL with :1 unchanged and the value passed separately.
    const Variant p[] = {Variant(u"x'y")};
    TDMTable* t = s.RegisterSQL(u"goods", u"select id, name from goods where k = :1", p);
    EXPECT_EQ(t->Fields().Count(), 2);
    EXPECT_EQ(log.sql.back(), u"select id, name from goods where k = :1");
    EXPECT_EQ(log.params.back()[0].AsString(), u"x'y");
    kept = t->Datasource()->Clone({}, false);
  }
  // The clone keeps the result (and its provider) alive past the schema.
  Variant v;
  // The clone starts on the first row, so one step brings it to the second, whose name is b.
  ASSERT_TRUE(kept->Next());
  kept->GetFieldValue(1, v);
  EXPECT_EQ(v.AsString(), u"b");
}

// The provider type given to the pool decides the class of its schema: for VirtualDB it must be a
// TDMVirtualSchema and not a plain TDMSchema.
TEST(VirtualSchema, ProviderPoolSchemaIsVirtual) {
  TDMProviderPool pool(
      [](const String&, TDMProviderType, const String&, TDMTransactionMode) {
        return std::unique_ptr<TDMProvider>(std::make_unique<TDMVirtualDBProvider>());
      },
      u"", TDMProviderType::VirtualDB);
  EXPECT_NE(dynamic_cast<TDMVirtualSchema*>(&pool.Schema()), nullptr);
}

TEST(DefaultSchema, SetAndReplace) {
  EXPECT_EQ(DefaultDMSchema(), nullptr);
  auto s = std::make_unique<TDMSchema>(u"one");
  TDMSchema* raw = s.get();
  // The schema now belongs to the global default; raw is kept only to compare the address.
  SetDefaultDMSchema(std::move(s));
  EXPECT_EQ(DefaultDMSchema(), raw);
  // Passing null clears the default. Without this the schema would outlive the test, and the first
  // check would fail if the test ran again in the same process.
  SetDefaultDMSchema(nullptr);
  EXPECT_EQ(DefaultDMSchema(), nullptr);
}

}  // namespace
