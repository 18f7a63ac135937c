/*
 * Tests the schema, query, statistics and provider pool classes without a database, on fakes that
 * hold fixed rows and record what is asked of them. The fake adapter feeds two tables into a
 * schema, the fake provider keeps the scripts it is given, and its queries read from an in-memory
 * data set. Adapter, provider and queries can share one Log, from which tests read the order and
 * number of calls, so a Log must outlive the objects that write to it. The pool tests also replace
 * the clock and the adapter registered for SQLite. The last part adds recognisable SQL texts and a
 * provider that refuses some scripts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/xml_json/xml_node.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/dm_server_adapters.h"

namespace {

using namespace ht;

// A result of fixed rows.
class TRowsDataSet : public DataSet {
 public:
  std::vector<String> names;
  std::vector<TFieldType> types;
  std::vector<std::vector<Variant>> rows;
  // Runs from 0 to rows.size(); the last value means past the end, not a row.
  int32_t pos = 0;
  bool active = false;
  int32_t FieldCount() const override { return int32_t(names.size()); }
  String FieldName(int32_t i) const override { return names[size_t(i)]; }
  TFieldType FieldType(int32_t i) const override { return types[size_t(i)]; }
  bool Active() const override { return active; }
  void Open() override { active = true, pos = 0; }
  void Close() override { active = false; }
  void First() override { pos = 0; }
  void Next() override {
    if (pos < int32_t(rows.size())) ++pos;
  }
  // From past the end this steps back onto the last row.
  void Prior() override {
    if (pos > 0) --pos;
  }
  // Looks at the position only, not at whether the set is open. With no rows both Eof and Bof are
  // true.
  bool Eof() const override { return pos >= int32_t(rows.size()); }
  bool Bof() const override { return pos == 0; }
  // Counts from 1, and gives 0 past the end.
  int32_t RecNo() const override { return Eof() ? 0 : pos + 1; }
  // Past the end every column reads as null, which also keeps pos from indexing outside rows.
  Variant Value(int32_t i) const override {
    return Eof() ? Variant::Null() : rows[size_t(pos)][size_t(i)];
  }
};

// The lock covers adding only. Tests read calls directly, which is sound just when no other thread
// is still writing.
struct Log {
  std::mutex m;
  std::vector<std::string> calls;
  void add(std::string s) {
    std::lock_guard l(m);
    calls.push_back(std::move(s));
  }
};

class TFakeQuery : public TDMQuery {
 public:
  TFakeQuery(TDMProvider* p, Log* log, bool update) : TDMQuery(p), FLog(log), FUpdate(update) {}
  // Freeing is logged so that the pool tests can see when a released provider gives up its update
  // query.
  ~TFakeQuery() override {
    if (FLog) FLog->add(FUpdate ? "free update query" : "free query");
  }
  DataSet* Dataset() override { return &data; }
  String SQL() const override { return FSQL; }
  void SetSQL(const String& s) override { FSQL = s; }
  // An empty text keeps the statement set before. The parameters are copied, as the span does not
  // own them and tests look at them after the call.
  TDMQuery& ExecWP(std::span<const Variant> Params, const String& ASQL) override {
    if (!ASQL.empty()) FSQL = ASQL;
    bound.assign(Params.begin(), Params.end());
    return *this;
  }
  // Takes the same path as ExecWP, then opens the data, which puts it back on the first row.
  TDMQuery& SelectWP(std::span<const Variant> Params, const String& ASQL) override {
    ExecWP(Params, ASQL);
    data.Open();
    return *this;
  }
  void Rollback() override {
    if (FLog) FLog->add("rollback");
  }
  TRowsDataSet data;
  std::vector<Variant> bound;

 private:
  Log* FLog;
  bool FUpdate;
  String FSQL;
};

class TFakeProvider : public TDMProvider {
 public:
  TFakeProvider(String c, TDMProviderType t, Log* log = nullptr)
      : TDMProvider(std::move(c), t), FLog(log) {}
  // A refused connection throws before logging, so "connect" in the log means success.
  void Connect() override {
    if (failConnect) throw EDMException(u"no route");
    if (FLog) FLog->add("connect");
  }
  std::unique_ptr<TDMQuery> CreateQuery(bool AForUpdate, bool) override {
    return std::make_unique<TFakeQuery>(this, FLog, AForUpdate);
  }
  // Nothing is run; tests read the last text to see what SQL would have gone to the server.
  void ExecuteScript(const String& s) override { scripts.push_back(s); }
  void CreateDatabase(const String&) override {}
  bool CheckConnected() override { return connected; }
  bool failConnect = false;
  std::atomic<bool> connected{true};
  std::vector<String> scripts;

 private:
  Log* FLog;
};

// An adapter over two tables that logs its calls.
class TFakeAdapter : public TDMAdapter {
 public:
  explicit TFakeAdapter(Log* log) : FLog(log) {}
  void GetTableList() override {
    FLog->add("GetTableList");
    // If this call were not ignored it would enter GetTableList again, and the log would show the
    // name twice.
    if (nested) FSchema->Reload();  // returns at once: a load is running
    TDMTable::Create(u"Orders", u"", FSchema);
    TDMTable::Create(u"order_items", u"", FSchema);
    // Differs from Orders in case only, which is enough to count as the same table.
    if (duplicate) TDMTable::Create(u"ORDERS", u"", FSchema);
  }
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override {
    FLog->add("GetTableFields " + StringToUtf8(T->Name()));
    FL.Add(new TDMField(T, u"id", ftInteger));
  }
  void GetAllForeignKeys() override { FLog->add("GetAllForeignKeys"); }
  void GetAllPrimaryKeys() override { FLog->add("GetAllPrimaryKeys"); }
  void GetAllIndexes() override { FLog->add("GetAllIndexes"); }
  void GetAllSequences() override {
    FLog->add("GetAllSequences");
    TDMSequence::Create(FSchema, u"GEN_ORDERS");
  }
  bool nested = false;
  bool duplicate = false;

 private:
  Log* FLog;
};

TEST(DMSchema, ReloadCallsTheAdapterInOrder) {
  Log log;
  auto adapter = std::make_unique<TFakeAdapter>(&log);
  adapter->nested = true;
  TDMSchema s(u"", std::make_unique<TFakeProvider>(u"", TDMProviderType::SQLite, &log),
              std::move(adapter));
  // Constructing the schema loads nothing; the call to Tables in the next line does.
  EXPECT_FALSE(s.Loaded());
  EXPECT_EQ(s.Tables().Count(), 2);
  // The fields of each table are read before keys and indexes, which refer to them. Sequences are
  // absent because they load only when asked for.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"connect", "GetTableList", "GetTableFields Orders",
                                                 "GetTableFields order_items", "GetAllForeignKeys",
                                                 "GetAllPrimaryKeys", "GetAllIndexes"}));
  // Aliases come from the names: Orders gives its first letters, ord, and order_items the initials
  // of its words, oi.
  EXPECT_EQ(s.FindTable(u"ORDERS")->Alias(), u"ord");
  EXPECT_EQ(s.FindTablebyAlias(u"oi")->Name(), u"order_items");
  EXPECT_EQ(s.TablebyName(u"orders")->Fields().Count(), 1);
  try {
    s.TablebyName(u"zz");
    ADD_FAILURE();
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"Table zz not found in schema");
  }
  EXPECT_EQ(s.SequencebyName(u"gen_orders")->Name, u"GEN_ORDERS");
  EXPECT_THROW(s.SequencebyName(u"x"), EDMException);
  s.Sequences();
  // Two lookups, one of them a miss, and a call to Sequences share a single load.
  EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "GetAllSequences"), 1);
  // DropTable quotes the name and removes the table.
  s.DropTable(s.TablebyName(u"order_items"));
  auto& p = static_cast<TFakeProvider&>(s.Provider());
  EXPECT_EQ(p.scripts.back(), u"drop table \"order_items\"");
  EXPECT_EQ(s.FindTable(u"order_items"), nullptr);
}

TEST(DMSchema, DuplicateTableAndFailures) {
  Log log;
  auto adapter = std::make_unique<TFakeAdapter>(&log);
  adapter->duplicate = true;
  TDMSchema s(u"", nullptr, std::move(adapter));
  try {
    s.Reload();
    ADD_FAILURE();
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"Table ORDERS already exists");
  }
  // The flag must be cleared even when loading throws, or later reloads would return at once as if
  // one were still running.
  EXPECT_FALSE(s.Loading());

  auto bad = std::make_unique<TFakeProvider>(u"", TDMProviderType::SQLite);
  bad->failConnect = true;
  try {
    // The schema connects in its constructor, so the exception comes from this line, with the
    // provider's message after a prefix.
    TDMSchema f(u"", std::move(bad), std::make_unique<TFakeAdapter>(&log));
    ADD_FAILURE();
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"Error connecting to database: no route");
  }
  // Without an adapter the schema takes the built-in one of the provider's type.
  TDMSchema ora(u"", std::make_unique<TFakeProvider>(u"", TDMProviderType::Oracle), nullptr);
  EXPECT_TRUE(dynamic_cast<TDMOracleAdapter*>(ora.Adapter()));
  // With neither provider nor adapter, asking for the provider throws, while the tables simply
  // load as an empty list.
  TDMSchema none;
  EXPECT_THROW(none.Provider(), EDMException);
  EXPECT_EQ(none.Tables().Count(), 0);
  EXPECT_TRUE(none.Loaded());
}

TEST(DMSchema, PoolKeepsTheFirstSchemaOfAConnection) {
  Log log;
  auto first = std::make_unique<TDMSchema>(
      u"", std::make_unique<TFakeProvider>(u"db1", TDMProviderType::SQLite),
      std::make_unique<TFakeAdapter>(&log));
  {
    TDMSchema second(u"", std::make_unique<TFakeProvider>(u"db1", TDMProviderType::SQLite),
                     std::make_unique<TFakeAdapter>(&log));
    // The second schema has the same connection string but does not displace the first.
    EXPECT_EQ(DMSchemaPoolFind(u"db1"), first.get());
  }
  // Destroying the second must not remove the entry of the first.
  EXPECT_EQ(DMSchemaPoolFind(u"db1"), first.get());
  // The entry has to go with its schema, or the pool would hand out a dangling pointer.
  first.reset();
  EXPECT_EQ(DMSchemaPoolFind(u"db1"), nullptr);
}

TEST(DMSchema, AsyncReloadAndDestruction) {
  for (int i = 0; i < 20; ++i) {
    Log log;
    auto s = std::make_unique<TDMSchema>(u"", nullptr, std::make_unique<TFakeAdapter>(&log));
    s->AsyncReload();
    // Odd rounds destroy a schema that has finished loading, even rounds one that may still be
    // loading. The Log is declared first, so it is still there for the thread.
    if (i % 2) s->WaitAsyncReload();
    s.reset();  // waits for the thread
  }
  Log log;
  auto adapter = std::make_unique<TFakeAdapter>(&log);
  adapter->duplicate = true;
  TDMSchema s(u"", nullptr, std::move(adapter));
  s.AsyncReload();
  s.WaitAsyncReload();
  // An exception cannot leave the loading thread, so its message is kept here for the caller.
  EXPECT_EQ(s.AsyncError(), u"Table ORDERS already exists");
}

TEST(DMSchema, Stats) {
  TDMSQLStats st;
  st.AddEvent(u"select 1", 30);
  // A failed run counts like any other: two runs, 30 + 10 = 40 in all, least 10, most 30, and one
  // error.
  st.AddEvent(u"select 1", 10, u"boom");
  TDMSQLStatRec r;
  ASSERT_TRUE(st.Find(u"select 1", r));
  EXPECT_EQ(r.ExecCount, 2);
  EXPECT_EQ(r.ExecTimeSum, 40u);
  EXPECT_EQ(r.ExecTimeMin, 10u);
  EXPECT_EQ(r.ExecTimeMax, 30u);
  EXPECT_EQ(r.ErrorCount, 1);
  EXPECT_EQ(r.Error, u"boom");
  // Statements are told apart by their exact text, case included.
  EXPECT_FALSE(st.Find(u"SELECT 1", r));
}

TEST(DMQuery, ReadsExecWXAndEnumeration) {
  TFakeProvider p(u"", TDMProviderType::SQLite);
  auto q = p.CreateQuery(false, true);
  auto& fq = static_cast<TFakeQuery&>(*q);
  auto node = THtXMLNode::Create(u"<p id=\"7\" other=\"x\"/>");
  // Values are bound in the order the parameters appear, repeats included: name has no attribute
  // and becomes null, id gives 7 twice, and other is not used.
  q->ExecWX(node.get(), u"update t set name = :name where id = :id or id = :id");
  ASSERT_EQ(fq.bound.size(), 3u);
  EXPECT_TRUE(fq.bound[0].IsNull());
  EXPECT_EQ(fq.bound[1].AsString(), u"7");
  EXPECT_EQ(fq.bound[2].AsString(), u"7");
  // A colon inside a string literal or a comment starts no parameter. The line break ends the
  // comment, so :1 counts again.
  EXPECT_EQ(ExtractSQLParamNames(u"select ':no' from t where a = :a -- :c\n and b = :1"),
            (std::vector<String>{u"a", u"1"}));

  fq.data.names = {u"id", u"ok", u"guid"};
  fq.data.types = {ftInteger, ftBoolean, ftGuid};
  fq.data.rows = {{Variant(int32_t(1)), Variant(true), Variant(String(u"{AB-CD}"))},
                  {Variant(int32_t(2)), Variant(false), Variant::Null()}};
  // The rows are filled in and the position is 0, yet the query reports the end because nothing
  // has been opened.
  EXPECT_TRUE(q->Eof());
  q->Select(u"select");
  // A boolean reads as 1 or 0, and a GUID as text loses its braces.
  EXPECT_EQ(q->AsInteger(1), 1);
  EXPECT_EQ(q->AsString(2), u"AB-CD");
  std::vector<int32_t> ids;
  for (TDMQuery& row : *q) ids.push_back(row.AsInteger(0));
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));  // the current row is read first
  EXPECT_TRUE(q->Eof());
  q->Select(u"select");
  // Next returns whether the end was reached, not whether there is a row: false on moving to the
  // second row, true on leaving it.
  EXPECT_FALSE(q->Next());
  EXPECT_TRUE(q->IsNull(2));
  EXPECT_EQ(q->AsInteger(1), 0);
  EXPECT_TRUE(q->Next());  // past the last row
  // There are only three columns, so index 7 throws.
  EXPECT_THROW(q->AsInteger(7), EDMException);
  EXPECT_EQ(TDMProvider::StringtoProviderType(u"postgres"), TDMProviderType::Postgres);
  EXPECT_THROW(TDMProvider::StringtoProviderType(u"db2"), EDMException);
}

struct PoolFixture {
  Log log;
  // Counted in days, so a minute is 1.0 / 24 / 60. Time moves only when a test changes it.
  TDateTime now = 45000.0;
  std::atomic<int> made{0};
  bool withLog = false;
  std::unique_ptr<TDMProviderPool> pool;
  PoolFixture() {
    // The pool's schema is given no adapter by the factory below, so it takes the one registered
    // for its provider type.
    RegisterDMAdapterClass(TDMProviderType::SQLite, [this] {
      return std::unique_ptr<TDMAdapter>(std::make_unique<TFakeAdapter>(&log));
    });
    pool = std::make_unique<TDMProviderPool>(
        [this](const String& c, TDMProviderType t, const String&, TDMTransactionMode) {
          // Counts each provider made, the schema's own included, which the pool's Created leaves
          // out.
          ++made;
          return std::unique_ptr<TDMProvider>(
              std::make_unique<TFakeProvider>(c, t, withLog ? &log : nullptr));
        },
        u"pooldb", TDMProviderType::SQLite);
    pool->Clock = [this] { return now; };
  }
  ~PoolFixture() {
    // The pool goes first, while the log, clock and counter its callbacks use are still alive.
    // Then the registration is cleared, since its lambda points into this fixture.
    pool.reset();
    RegisterDMAdapterClass(TDMProviderType::SQLite, nullptr);
  }
};

TEST(DMProviderPool, LendsAndTakesBack) {
  PoolFixture f;
  {
    IDMProviderPtr p = f.pool->GetIProvider();
    // Count is the number of idle providers; one that is lent out is not in it.
    EXPECT_EQ(f.pool->Count(), 0);
    EXPECT_EQ(f.made, 2);  // the schema's own provider and the lent one
    EXPECT_EQ(f.pool->Schema().Tables().Count(), 2);
    p->GetUpdateQuery();
  }
  // Leaving the block destroyed the smart pointer, and that returned the provider to the pool.
  EXPECT_EQ(f.pool->Count(), 1);
  IDMProviderPtr again = f.pool->GetIProvider();
  EXPECT_EQ(f.made, 2);  // reused
  EXPECT_EQ(f.pool->Created, 1);
}

TEST(DMProviderPool, ReleaseRollsBackAnOpenWriteTransaction) {
  PoolFixture f;
  f.withLog = true;
  auto p = f.pool->GetProvider();
  // Only a read query is made here, so the release has nothing to roll back.
  p->Q();
  f.pool->ReleaseProvider(std::move(p));
  EXPECT_EQ(std::count(f.log.calls.begin(), f.log.calls.end(), "rollback"), 0);
  p = f.pool->GetProvider();
  p->QUpdate();
  f.pool->ReleaseProvider(std::move(p));
  // The log still holds the first release, so a count of one belongs wholly to the second.
  EXPECT_EQ(std::count(f.log.calls.begin(), f.log.calls.end(), "rollback"), 1);
  EXPECT_EQ(std::count(f.log.calls.begin(), f.log.calls.end(), "free update query"), 1);
}

TEST(DMProviderPool, ExpiryKeepsTheFreshAndTheMinimum) {
  PoolFixture f;
  std::vector<std::unique_ptr<TDMProvider>> lent;
  for (int i = 0; i < 4; ++i) lent.push_back(f.pool->GetProvider());
  // Kept to recognise providers after ownership has moved on. They are compared, never followed,
  // as two of them will be gone.
  std::vector<TDMProvider*> raw;
  for (auto& p : lent) raw.push_back(p.get());
  // A, B, C released eleven minutes ago (the last check was before that).
  f.now = 45000.0;
  // Sets the time of the last check, from which the next expiry run is reckoned.
  f.pool->ClearExpired();
  f.now += 1.0 / 24 / 60;  // one minute later: no expiry run yet
  for (int i = 0; i < 3; ++i) f.pool->ReleaseProvider(std::move(lent[size_t(i)]));
  EXPECT_EQ(f.pool->Count(), 3);
  f.now += 11.0 / 24 / 60;
  // Twelve minutes after the last check the release starts an expiry run. A, B and C have been
  // idle for eleven; B and C go, while A stays as the minimum and D is fresh.
  f.pool->ReleaseProvider(std::move(lent[3]));  // D, now: C and B go
  EXPECT_EQ(f.pool->Count(), 2);
  // The provider returned last is lent first, so D comes before A.
  auto d = f.pool->GetProvider();
  EXPECT_EQ(d.get(), raw[3]);
  auto a = f.pool->GetProvider();
  EXPECT_EQ(a.get(), raw[0]);
}

TEST(DMProviderPool, DisconnectedProvidersAreNeverLent) {
  PoolFixture f;
  auto p = f.pool->GetProvider();
  TDMProvider* dead = p.get();
  static_cast<TFakeProvider*>(p.get())->connected = false;
  f.pool->ReleaseProvider(std::move(p));
  (void)dead;
  const int before = f.made;
  auto q = f.pool->GetProvider();
  EXPECT_TRUE(static_cast<TFakeProvider*>(q.get())->connected);
  // The lost connection is replaced by exactly one new provider, and it is not left behind among
  // the idle ones.
  EXPECT_EQ(f.made, before + 1);
  EXPECT_EQ(f.pool->Count(), 0);
}

TEST(DMProviderPool, ErrorsNameGetProvider) {
  // The factory throws, but building the pool does not call it; the error appears at the first
  // GetProvider, which puts its own name in front.
  TDMProviderPool pool(
      [](const String&, TDMProviderType, const String&, TDMTransactionMode)
          -> std::unique_ptr<TDMProvider> { throw EDMException(u"bad connection string"); },
      u"x", TDMProviderType::SQLite);
  try {
    pool.GetProvider();
    ADD_FAILURE();
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"GetProvider: bad connection string");
  }
}

TEST(DMProviderPool, ThreadsBorrowAndRelease) {
  PoolFixture f;
  // Built before the threads start, so that they compete for providers only.
  f.pool->Schema();
  std::vector<std::thread> threads;
  std::atomic<int> errors{0};
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        try {
          IDMProviderPtr p = f.pool->GetIProvider();
          if (p->ProviderType() != TDMProviderType::SQLite) ++errors;
          p->GetQuery();
        } catch (...) {
          // An exception leaving a thread function would end the whole process, so it is counted
          // instead.
          ++errors;
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(errors, 0);
  // All threads have finished, so each provider ever lent must be idle again. The clock stands
  // still, so none has grown old.
  EXPECT_EQ(f.pool->Count(), f.pool->Created.load());
  // Each of the 16 threads holds one provider at a time, so more than 16 are never needed.
  EXPECT_LE(f.pool->Created, 16);
}

}  // namespace

namespace {

// Texts the tests can recognise; "fail" in a name makes the provider refuse it.
class TTextAdapter : public TFakeAdapter {
 public:
  using TFakeAdapter::TFakeAdapter;
  String IndexSQL(TDMTable* T, TDMIndex* DI) override {
    return u"CREATE INDEX " + DI->Name() + u" ON " + T->Name();
  }
  String ForeignKeySQL(TDMTable* T, TDMForeignKey* FK) override {
    return u"ALTER TABLE " + T->Name() + u" ADD " + FK->Name();
  }
  String TableSQL(TDMTable* T, TDMTableObjects, bool) override { return u"CREATE " + T->Name(); }
};

class TPickyProvider : public TFakeProvider {
 public:
  using TFakeProvider::TFakeProvider;
  void ExecuteScript(const String& s) override {
    // Records the script before refusing it, so a refused text is in scripts too.
    TFakeProvider::ExecuteScript(s);
    if (s.find(u"fail") != String::npos) {
      // The list is filled before the throw, because CreateTable joins these lines to the
      // exception's message.
      ScriptErrors() = {u"line 1: refused"};
      throw EDMException(u"script failed");
    }
  }
};

TEST(DMTableDDL, IndexesKeysAndTables) {
  Log log;
  TDMSchema s(u"", std::make_unique<TPickyProvider>(u"", TDMProviderType::SQLite),
              std::make_unique<TTextAdapter>(&log));
  auto& p = static_cast<TPickyProvider&>(s.Provider());
  TDMTable* orders = s.TablebyName(u"Orders");
  TDMTable* items = s.TablebyName(u"order_items");
  TDMField* id = orders->FieldbyName(u"id");
  // The blanks around the field name are ignored, and the index name is made from table and field.
  TDMIndex* ix = orders->AddIndex(u" id ");
  EXPECT_EQ(ix->Name(), u"Orders_id");
  // The closing semicolon is added by AddIndex, as IndexSQL returns the statement without it.
  EXPECT_EQ(p.scripts.back(), u"CREATE INDEX Orders_id ON Orders;");
  EXPECT_TRUE(orders->HasIndexOn(id));
  EXPECT_TRUE(id->IsIndexed());
  EXPECT_THROW(orders->AddIndex(u"id, nope"), EDMException);
  EXPECT_THROW(orders->AddIndex(u"id", u"fail_ix"), EDMException);
  // Neither the unknown field nor the refused script may leave an index behind in the model.
  EXPECT_EQ(orders->Indexes().size(), 1u);

  auto pk = std::make_unique<TDMIndex>(orders, u"PK_Orders");
  pk->Fields().Add(id);
  // The foreign key below names only the table orders, so its target column has to come from this
  // primary key.
  orders->SetPrimaryKey(std::move(pk));
  TDMField* const ref[] = {items->FieldbyName(u"id")};
  TDMForeignKey* fk = items->AddForeignKey(ref, orders);
  EXPECT_EQ(fk->Name(), u"order_items_Orders_id");
  EXPECT_EQ(fk->FKFields().Count(), 1);
  EXPECT_EQ(p.scripts.back(), u"ALTER TABLE order_items ADD order_items_Orders_id;");
  EXPECT_THROW(items->AddForeignKey(ref, orders, u"fail_fk"), EDMException);
  // The refused key is not in the model either.
  EXPECT_EQ(items->ForeignKeys().size(), 1u);
  EXPECT_EQ(orders->RelatedTables(), (std::vector<TDMTable*>{items}));
  EXPECT_EQ(items->RelatedTables(), (std::vector<TDMTable*>{orders}));
  // For orders this gives items, the table whose key points at orders, so the direction is from
  // the target back to those that use it.
  EXPECT_EQ(orders->ReferencedTables(), (std::vector<TDMTable*>{items}));
  EXPECT_TRUE(items->HasRelationWith(orders));

  TDMTable* bad = TDMTable::Create(u"fail_table", u"", &s);
  try {
    s.CreateTable(bad);
    ADD_FAILURE();
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"script failed\r\nline 1: refused");
  }
  EXPECT_EQ(s.QuoteReserved(u"select"), u"select");  // no dialect reserves extra words
  EXPECT_EQ(TSQLDialect::DialectFromProviderType(TDMProviderType::VirtualDB), TSQLDialect::Base());
  EXPECT_EQ(TSQLDialect::DialectFromProviderType(TDMProviderType::Oracle),
            TSQLDialectOracle12::Class());

  // This schema has no provider, so the two refusals below involve no server.
  TDMSchema view;
  TDMTable* v = TDMTable::Create(u"v", u"", &view, tkView);
  EXPECT_THROW(v->AddIndex(u"x"), EDMException);
  EXPECT_THROW(v->AddField(u"x", u"int", false, u""), EDMException);
}

}  // namespace
