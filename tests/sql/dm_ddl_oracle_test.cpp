// DDL texts of the schema layer run in SQLite: names holding double quotes, blanks
// and reserved words, and defaults holding quotes, ";" and "--", must give exactly
// the intended column and default in SQLite's own catalog, and nothing else.
#include <gtest/gtest.h>

#include <sstream>

#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"
#include "test_util.h"

namespace {

using namespace ht;

// Returns the catalog listing of one table as text, a line per column holding name, type, not-null
// flag and default parted by tabs, or "no table". The table name travels through a file, so its
// quotes and blanks never meet the shell. The database path is pasted between single quotes and
// must hold none.
std::string Catalog(const std::string& db, const String& table) {
  const std::string arg = httest::TempFile("ddl_table_name.txt", StringToUtf8(table));
  return httest::RunCommand(std::string(httest::Python()) + " -c \"import sys; sys.argv = ['x', '" +
                            db + "', open('" + arg + "', encoding='utf-8').read()]; exec(open('" +
                            httest::DataPath("sqlite_columns.py") + "').read())\"");
}

// A provider that runs scripts with the sqlite3 shell.
class TSQLiteShellProvider : public TDMProvider {
 public:
  explicit TSQLiteShellProvider(std::string db)
      : TDMProvider(u"", TDMProviderType::SQLite), FDb(std::move(db)) {}
  void Connect() override {}
  std::unique_ptr<TDMQuery> CreateQuery(bool, bool) override { throw EDMException(u"no queries"); }
  // The script goes in through a file as well, so the shell does not interpret its text. With
  // -bail the sqlite3 shell stops at the first error with a nonzero status, and 2>&1 puts the
  // error text into the exception.
  void ExecuteScript(const String& AScript) override {
    const std::string file = httest::TempFile("ddl_script.sql", StringToUtf8(AScript));
    int status = 0;
    const std::string out =
        httest::RunCommand("sqlite3 -bail " + FDb + " < " + file + " 2>&1", &status);
    if (status != 0) throw EDMException(Utf8ToString(out));
  }
  void CreateDatabase(const String&) override {}

 private:
  std::string FDb;
};

// Fields as the catalog lists them (names only; enough for the operations).
class TShellAdapter : public TDMAdapter {
 public:
  explicit TShellAdapter(std::string db) : FDb(std::move(db)) {}
  void GetTableList() override {}
  // The name ends at the first tab, so a column name must not hold one. A missing table gives no
  // fields.
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override {
    std::istringstream in(Catalog(FDb, T->Name()));
    std::string line;
    while (std::getline(in, line))
      if (line != "no table")
        FL.Add(new TDMField(T, Utf8ToString(line.substr(0, line.find('\t'))), ftString));
  }
  void GetAllForeignKeys() override {}
  void GetAllPrimaryKeys() override {}
  void GetAllIndexes() override {}
  void GetAllSequences() override {}

 private:
  std::string FDb;
};

TEST(DMDDLOracle, AddFieldAndDropTableInSqlite) {
  struct Case {
    const char16_t* table;
    const char16_t* column;
    const char16_t* deflt;
    // The default as SQL text: it's becomes 'it''s', while 'ok' is already one literal and stays.
    // 'bad' || 'x' starts and ends with a quote but is no single literal, so all of it is quoted
    // as text.
    const char* catalogDefault;
  } cases[] = {
      {u"plain", u"qty", u"5", "'5'"},
      {u"order", u"select", u"it's", "'it''s'"},
      {u"my \"t\"", u"a \"b\" c", u"x'; DROP TABLE other; --", "'x''; DROP TABLE other; --'"},
      {u"semi;colon", u"c--d", u"'ok'", "'ok'"},
      {u"q", u"e", u"'bad' || 'x'", "'''bad'' || ''x'''"},
      {u"r", u"f", u"", "-"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string db = httest::TempDir() + "ddl_" + std::to_string(++n) + ".sqlite";
    // A file left by an earlier run would make CREATE TABLE fail.
    std::remove(db.c_str());
    TDMSchema s(u"", std::make_unique<TSQLiteShellProvider>(db),
                std::make_unique<TShellAdapter>(db));
    s.Provider().ExecuteScript(u"CREATE TABLE other (x); CREATE TABLE " + s.Quote(c.table) +
                               u" (id INTEGER);");
    TDMTable* t = TDMTable::Create(c.table, u"", &s);
    t->LoadFields();
    TDMField* f = t->AddField(c.column, u"TEXT", false, c.deflt);
    EXPECT_EQ(f->Name(), c.column);
    const std::string cat = Catalog(db, c.table);
    // The closing line break makes the default match to its end, so extra text after it fails.
    EXPECT_NE(cat.find(StringToUtf8(c.column) + "\tTEXT\t0\t" + c.catalogDefault + "\n"),
              std::string::npos)
        << cat;
    EXPECT_EQ(Catalog(db, u"other"), "x\t\t0\t-\n");  // untouched
    t->DeleteField(c.column);
    EXPECT_EQ(Catalog(db, c.table), "id\tINTEGER\t0\t-\n");
    EXPECT_THROW(t->DeleteField(u"missing"), EDMException);
    s.DropTable(t);
    EXPECT_EQ(Catalog(db, c.table), "no table\n");
    EXPECT_EQ(Catalog(db, u"other"), "x\t\t0\t-\n");
  }
}

}  // namespace
