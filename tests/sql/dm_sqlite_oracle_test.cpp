// The SQLite adapter against a real SQLite database: the catalog it reads back,
// and the DDL and data-difference scripts it writes, run by SQLite itself.
#include <gtest/gtest.h>

#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/dm_server_adapters.h"
#include "sqlite_provider.h"

namespace {

using namespace ht;
using httest::TSQLiteProvider;

// The script must run before the move, which leaves p empty. From then on the schema owns the
// provider, and the catalog is read from the database the script has just filled.
std::unique_ptr<TDMSchema> OverScript(const String& script) {
  auto p = std::make_unique<TSQLiteProvider>();
  p->ExecuteScript(script);
  return std::make_unique<TDMSchema>(u"", std::move(p), nullptr);
}

TEST(DMSQLiteOracle, CatalogReadBack) {
  auto s = OverScript(
      u"CREATE TABLE customers (id INTEGER PRIMARY KEY, name varchar(30) NOT NULL DEFAULT 'x', "
      u"email TEXT UNIQUE);"
      u"CREATE TABLE pairs (x INTEGER, y INTEGER, PRIMARY KEY (x, y));"
      u"CREATE TABLE orders (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id INTEGER "
      u"REFERENCES customers(id) ON DELETE CASCADE, total NUMERIC(10,2), made DATE, "
      u"\"it's \"\"odd\"\"\" BOOLEAN);"
      u"CREATE TABLE lines (order_id INTEGER, line INTEGER, a INTEGER, b INTEGER, "
      u"PRIMARY KEY (line, order_id), FOREIGN KEY (a, b) REFERENCES pairs(x, y) ON UPDATE SET "
      u"NULL);"
      u"CREATE INDEX i_orders_made ON orders(made, total);"
      u"CREATE VIEW v_orders AS SELECT id FROM orders;"
      u"INSERT INTO orders (customer_id) VALUES (NULL);");
  TDMTableList& tl = s->Tables();
  EXPECT_TRUE(dynamic_cast<TDMSQLiteAdapter*>(s->Adapter()));
  // Four tables, the view, and sqlite_sequence, which SQLite itself creates because orders uses
  // AUTOINCREMENT.
  ASSERT_EQ(tl.Count(), 6);
  EXPECT_EQ(s->TablebyName(u"v_orders")->Kind(), tkView);
  EXPECT_EQ(s->TablebyName(u"sqlite_sequence")->Kind(), tkTable);

  TDMTable* c = s->TablebyName(u"customers");
  ASSERT_EQ(c->Fields().Count(), 3);
  EXPECT_EQ(c->Fields()[0]->DataType(), ftInteger);
  const TDMField* name = c->Fields()[1];
  EXPECT_EQ(name->DataType(), ftString);
  // The length of varchar(30) is not taken apart into Size. It survives in the native type text,
  // and FieldTypetoStr gives that text back, so no length is lost when the column is written
  // again.
  EXPECT_EQ(name->Size(), 0);
  EXPECT_EQ(name->NativeSQLType(), u"varchar(30)");
  EXPECT_TRUE(name->IsNotNull());
  // The default is the SQL literal with its quotes, in the same form the generated DDL needs.
  EXPECT_EQ(name->DefaultValue(), u"'x'");
  EXPECT_EQ(s->Adapter()->FieldTypetoStr(name), u"varchar(30)");
  EXPECT_EQ(c->Fields()[2]->DataType(), ftWideMemo);
  ASSERT_TRUE(c->PrimaryKey());
  EXPECT_EQ(c->PrimaryKey()->Fields().AsString(u","), u"id");
  ASSERT_EQ(c->Indexes().size(), 1u);  // UNIQUE email; INTEGER PRIMARY KEY has no index
  EXPECT_TRUE(c->Indexes()[0]->Flags() == TDMIndex::TFlags({TDMIndex::Unique}));

  TDMTable* o = s->TablebyName(u"orders");
  EXPECT_EQ(o->FieldbyName(u"total")->DataType(), ftFloat);
  EXPECT_EQ(o->FieldbyName(u"made")->DataType(), ftDate);
  // The script doubles the inner quotes, as a quoted SQL name requires; the catalog holds the
  // plain name.
  EXPECT_EQ(o->FieldbyName(u"it's \"odd\"")->DataType(), ftBoolean);
  ASSERT_EQ(o->ForeignKeys().size(), 1u);
  EXPECT_EQ(o->ForeignKeys()[0]->FKTable(), c);
  EXPECT_EQ(o->ForeignKeys()[0]->OnDelete(), TDMForeignKey::faCascade);
  EXPECT_EQ(o->ForeignKeys()[0]->OnUpdate(), TDMForeignKey::faNoAction);
  TDMIndex* made = o->FindIndex(u"i_orders_made");
  ASSERT_TRUE(made);
  // The order of the columns is part of an index, so the list is compared as one text.
  EXPECT_EQ(made->Fields().AsString(u","), u"made,total");

  // Composite keys keep every column, in key order.
  TDMTable* l = s->TablebyName(u"lines");
  // The table declares order_id first, but its key says (line, order_id). Taking the order of the
  // columns instead of the key would give order_id,line.
  EXPECT_EQ(l->PrimaryKey()->Fields().AsString(u","), u"line,order_id");
  ASSERT_EQ(l->ForeignKeys().size(), 1u);
  // The two lists pair up by position: a refers to x and b to y.
  EXPECT_EQ(l->ForeignKeys()[0]->Fields().AsString(u","), u"a,b");
  EXPECT_EQ(l->ForeignKeys()[0]->FKFields().AsString(u","), u"x,y");
  EXPECT_EQ(l->ForeignKeys()[0]->OnUpdate(), TDMForeignKey::faSetNull);
  ASSERT_EQ(l->Indexes().size(), 1u);
  // SQLite builds an index of its own for a composite primary key, and it is listed with the
  // Primary flag. The single INTEGER PRIMARY KEY of customers is the row id and has no such index.
  EXPECT_TRUE(l->Indexes()[0]->Flags() == TDMIndex::TFlags({TDMIndex::Primary}));

  // SQLite adds a row to sqlite_sequence at the first insert into an AUTOINCREMENT table, which is
  // why the script ends with an insert. The sequence bears the name of the table, and its
  // description holds the last number given out, here 1.
  ASSERT_EQ(s->Sequences().size(), 1u);
  EXPECT_EQ(s->Sequences()[0]->Name, u"orders");
  EXPECT_EQ(s->Sequences()[0]->Description, u"1");
}

// The table and index texts, with awkward names and defaults, run in SQLite;
// reading the catalog back gives exactly the model.
TEST(DMSQLiteOracle, GeneratedDDLRuns) {
  TDMSchema want;
  want.Tables();
  TDMTable* t = TDMTable::Create(u"order \"items\"", u"", &want);
  // The names cover a reserved word, a space and a double quote. A default is an SQL literal, and
  // empty text means the column has none. The checks below index this array by column position, so
  // its order matters.
  struct Col {
    const char16_t* name;
    TFieldType type;
    int32_t size;
    bool notNull;
    const char16_t* deflt;
  } cols[] = {
      {u"id", ftInteger, 0, true, u""},    {u"select", ftString, 40, false, u"'it''s'"},
      {u"a b", ftFloat, 0, false, u"1.5"}, {u"x\"y", ftLargeint, 0, true, u"0"},
      {u"made", ftDate, 0, false, u""},
  };
  for (const auto& c : cols)
    t->Fields().Add(new TDMField(t, c.name, c.type, c.size, 0, 0, c.notNull, u"", c.deflt));
  t->Indexes().push_back(std::make_unique<TDMIndex>(t, u"ix \"sel\""));
  t->Indexes().back()->Fields().Add(t->FieldbyName(u"select"));
  t->Indexes().back()->Fields().Add(t->FieldbyName(u"a b"));

  auto s = OverScript(u"");
  ASSERT_EQ(s->Tables().Count(), 0);
  // The adapter belongs to the schema to be changed and the argument is the wanted model: the
  // script leads from the former to the latter.
  const String script = s->Adapter()->CreateUpdateScript(&want);
  s->Provider().ExecuteScript(script);
  // Running the script changes only the database; the tables in memory follow with the reload.
  s->Reload();
  TDMTable* got = s->TablebyName(u"order \"items\"");
  ASSERT_EQ(got->Fields().Count(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    const TDMField* f = got->Fields()[i];
    EXPECT_EQ(f->Name(), cols[i].name);
    // Compared without regard to case, so only a different type or length counts as a difference.
    EXPECT_EQ(UnicodeLower(f->NativeSQLType()),
              UnicodeLower(s->Adapter()->FieldTypetoStr(t->Fields()[i])));
    EXPECT_EQ(f->IsNotNull(), cols[i].notNull);
    EXPECT_EQ(f->DefaultValue(), cols[i].deflt);
  }
  TDMIndex* ix = got->FindIndex(u"ix \"sel\"");
  ASSERT_TRUE(ix);
  EXPECT_EQ(ix->Fields().AsString(u"|"), u"select|a b");
  // Empty text means that nothing differs. Were a column or an index judged different here, each
  // later update would try to change it again.
  EXPECT_EQ(s->Adapter()->TableDiffSQL(t, {TDMAdapter::Fields, TDMAdapter::Indexes}), u"");

  // A column added to the model is added to the table.
  t->Fields().Add(new TDMField(t, u"note;--", ftString, 5, 0, 0, false, u"", u"'a;--'"));
  // Both the name and the default contain a semicolon and a comment start, so the statement works
  // only if these stay inside their quotes.
  s->Provider().ExecuteScript(s->Adapter()->CreateUpdateScript(&want));
  s->Reload();
  // Looked up afresh, because got was taken from the list as it stood before the reload.
  const TDMField* note = s->TablebyName(u"order \"items\"")->FieldbyName(u"note;--");
  EXPECT_EQ(note->DefaultValue(), u"'a;--'");
  EXPECT_EQ(s->Tables().Count(), 1);
}

// A table named with comment markers and a statement: the generated script,
// run by SQLite, creates that table with its index and drops nothing (SQLite
// cannot add key constraints to a table, so the index heading carries the name).
TEST(DMSQLiteOracle, TableNameCannotEndItsComment) {
  for (const String& name : {String(u"t */ drop table u; /*"), String(u"t*/*/drop table u;--")}) {
    SCOPED_TRACE(StringToUtf8(name));
    auto s = OverScript(u"CREATE TABLE u (id INTEGER);");
    TDMSchema want;
    want.Tables();
    TDMTable* t = TDMTable::Create(name, u"", &want);
    t->Fields().Add(new TDMField(t, u"id", ftInteger, 0, 0, 0, true));
    t->Fields().Add(new TDMField(t, u"v", ftInteger));
    t->Indexes().push_back(std::make_unique<TDMIndex>(t, u"ix"));
    t->Indexes().back()->Fields().Add(t->FieldbyName(u"v"));
    // The wanted model includes u as well, so the update has no reason of its own to drop it. If u
    // is missing afterwards, the text in the name was run.
    TDMTable* u = TDMTable::Create(u"u", u"", &want);
    u->Fields().Add(new TDMField(u, u"id", ftInteger));
    s->Provider().ExecuteScript(s->Adapter()->CreateUpdateScript(&want));
    s->Reload();
    ASSERT_TRUE(s->Tables().Find(u"u"));
    ASSERT_TRUE(s->Tables().Find(name));
    EXPECT_TRUE(s->TablebyName(name)->FindIndex(u"ix"));
  }
}

// Turns a table into text, one line per row. Sorting by the first two columns, which are the
// primary key of src and dst, fixes the row order, so equal content gives equal text.
std::string Dump(TDMSchema& s, const String& table) {
  std::unique_ptr<TDMQuery> q = s.Provider().CreateQuery(false, true);
  q->Select(u"select * from " + s.Quote(table) + u" order by 1, 2");
  std::string out;
  for (TDMQuery& r : *q) {
    for (int32_t i = 0; i < r.FieldCount(); ++i)
      out += (r.IsNull(i) ? "NULL" : StringToUtf8(r.AsString(i))) + "|";
    out += "\n";
  }
  return out;
}

TEST(DMSQLiteOracle, DataDifferenceScriptMakesTablesEqual) {
  // Row (1, 'a') is equal in both tables. Rows (1, 'b') and (2, 'a') are only in src, (1, 'c') and
  // (3, 'a') only in dst, so the script has two rows to insert and two to delete.
  auto s = OverScript(
      u"CREATE TABLE src (k1 INTEGER, k2 varchar(10), name varchar(20), price DOUBLE, "
      u"PRIMARY KEY (k1, k2));"
      u"CREATE TABLE dst (k1 INTEGER, k2 varchar(10), name varchar(20), price DOUBLE, "
      u"PRIMARY KEY (k1, k2));"
      u"INSERT INTO src VALUES (1, 'a', 'same', 1.5), (1, 'b', 'it''s new', NULL), "
      u"(2, 'a', 'x''); drop table src; --', 2.25);"
      u"INSERT INTO dst VALUES (1, 'a', 'same', 1.5), (1, 'c', 'gone', 0), (3, 'a', NULL, 7);");
  TDMTable* src = s->TablebyName(u"src");
  TDMTable* dst = s->TablebyName(u"dst");
  EXPECT_EQ(s->Adapter()->TableDataDiffSQL(src, src), u"");
  const String script = s->Adapter()->TableDataDiffSQL(src, dst);
  // Six line ends cover the two deletions and two insertions; the row that is equal in both tables
  // adds nothing.
  EXPECT_EQ(std::count(script.begin(), script.end(), u'\n'), 2 + 2 * 2);
  // The second argument is the table that gets changed, and the script begins with the deletions.
  EXPECT_EQ(script.find(u"DELETE"), 0u);
  s->Provider().ExecuteScript(script);
  EXPECT_EQ(Dump(*s, u"dst"), Dump(*s, u"src"));
  EXPECT_EQ(Dump(*s, u"dst"),
            "1|a|same|1.5|\n1|b|it's new|NULL|\n2|a|x'); drop table src; --|2.25|\n");
  // No reload is needed in between: the script changed rows and not the catalog, so both table
  // objects still describe the database.
  EXPECT_EQ(s->Adapter()->TableDataDiffSQL(src, dst), u"");
}

}  // namespace
