// The same DDL texts in PostgreSQL: a private server (data and Unix socket in a
// temporary folder, run as the postgres user since it refuses root) takes the
// scripts; its catalog must show exactly the intended column and default.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pg_server.h"
#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"
#include "test_util.h"

namespace {

using namespace ht;

struct PgServer : httest::PgServer {
  // Lists one table, name, type and default per line, or nothing when it does not exist. Both
  // files are made readable to everyone because the postgres user, not the one running the test,
  // has to open them.
  std::string Catalog(const String& table) const {
    const std::string f = dir + "/t.txt";
    // The unnamed stream closes at the end of this statement, so the name is on disk before psql
    // reads it.
    std::ofstream(f) << StringToUtf8(table);
    httest::RunCommand("chmod a+r " + f);
    int st = 0;
    const std::string sql = dir + "/q.sql";
    // Overwriting is needed because the query file is copied anew on each call.
    std::filesystem::copy_file(httest::DataPath("pg_columns.sql"), sql,
                               std::filesystem::copy_options::overwrite_existing);
    httest::RunCommand("chmod a+r " + sql);
    // The table name goes in through a psql variable read from the file.
    return Psql("-At -c '\\set t `cat " + f + "`' -f " + sql, &st);
  }
};

class TPsqlProvider : public TDMProvider {
 public:
  // Keeps a bare pointer, so the server must outlive the schema that owns this provider. The test
  // declares pg before the schema for that.
  explicit TPsqlProvider(const PgServer* s) : TDMProvider(u"", TDMProviderType::Postgres), FS(s) {}
  void Connect() override {}
  std::unique_ptr<TDMQuery> CreateQuery(bool, bool) override { throw EDMException(u"no queries"); }
  // Unlike the catalog query, a script that gives a nonzero status throws, with psql's output as
  // the message.
  void ExecuteScript(const String& AScript) override {
    const std::string f = FS->dir + "/script.sql";
    std::ofstream(f) << StringToUtf8(AScript);
    httest::RunCommand("chmod a+r " + f);
    int st = 0;
    const std::string out = FS->Psql("-f " + f, &st);
    if (st != 0) throw EDMException(Utf8ToString(out));
  }
  void CreateDatabase(const String&) override {}

 private:
  const PgServer* FS;
};

class TPgAdapter : public TDMAdapter {
 public:
  explicit TPgAdapter(const PgServer* s) : FS(s) {}
  void GetTableList() override {}
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override {
    std::istringstream in(FS->Catalog(T->Name()));
    std::string line;
    while (std::getline(in, line))
      if (!line.empty())
        FL.Add(new TDMField(T, Utf8ToString(line.substr(0, line.find('\t'))), ftString));
  }
  void GetAllForeignKeys() override {}
  void GetAllPrimaryKeys() override {}
  void GetAllIndexes() override {}
  void GetAllSequences() override {}

 private:
  const PgServer* FS;
};

TEST(DMDDLOracle, AddFieldAndDropTableInPostgres) {
  PgServer pg;
  if (!pg.up) GTEST_SKIP() << "PostgreSQL could not be started";
  struct Case {
    const char16_t* table;
    const char16_t* column;
    const char16_t* deflt;
    // PostgreSQL shows a text default with its cast, so 5 given for a text column comes back as
    // '5'::text.
    const char* catalogDefault;
  } cases[] = {
      {u"plain", u"qty", u"5", "'5'::text"},
      {u"order", u"select", u"it's", "'it''s'::text"},
      {u"my \"t\"", u"a \"b\" c", u"x'; DROP TABLE other; --", "'x''; DROP TABLE other; --'::text"},
      {u"semi;colon", u"c--d", u"'ok'", "'ok'::text"},
  };
  for (const auto& c : cases) {
    TDMSchema s(u"", std::make_unique<TPsqlProvider>(&pg), std::make_unique<TPgAdapter>(&pg));
    // One server serves all the cases, so "other" stays from the first case on and needs IF NOT
    // EXISTS. The case's own table is dropped at the end of its round.
    s.Provider().ExecuteScript(u"CREATE TABLE IF NOT EXISTS other (x integer); CREATE TABLE " +
                               s.Quote(c.table) + u" (id integer);");
    TDMTable* t = TDMTable::Create(c.table, u"", &s);
    t->LoadFields();
    t->AddField(c.column, u"text", false, c.deflt);
    const std::string cat = pg.Catalog(c.table);
    // The whole listing is compared, so a stray column or a changed id column fails too.
    EXPECT_EQ(cat,
              "id\tinteger\t-\n" + StringToUtf8(c.column) + "\ttext\t" + c.catalogDefault + "\n");
    EXPECT_EQ(pg.Catalog(u"other"), "x\tinteger\t-\n");
    t->DeleteField(c.column);
    EXPECT_EQ(pg.Catalog(c.table), "id\tinteger\t-\n");
    s.DropTable(t);
    // With -At psql prints rows alone, so a dropped table leaves an empty text.
    EXPECT_EQ(pg.Catalog(c.table), "");
    EXPECT_EQ(pg.Catalog(u"other"), "x\tinteger\t-\n");
  }
}

}  // namespace
