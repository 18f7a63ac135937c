// Query exports and XML statements against real databases: InsertXML and
// UpdateXML through SQLite and PostgreSQL leave rows equal to the nodes' values,
// Python's json reads AsJSON with a limit, xmllint accepts the data packets.
#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "pg_server.h"
#include "sql/schema/dm_query_export.h"
#include "sql/schema/dm_schema.h"
#include "sqlite_provider.h"
#include "test_util.h"

namespace {

using namespace ht;

// Standard error is folded into the returned text, so the assertions that print this text on
// failure show the tool's own message.
std::string Sh(const std::string& cmd, int* st) {
  return httest::RunCommand(cmd + " 2>&1", st);
}

// The rows of a select as "name=value ..." lines (attributes in name order).
std::string Rows(TDMQuery& q, const String& sql) {
  q.Select(sql);
  // Limit 0 takes the whole result. A null column gets no attribute, so it is simply absent from
  // its line.
  auto rows = AsRowData(q, 0, true);
  std::string out;
  for (THtNode* r = rows->FirstChildTag(); r; r = r->NextSibling()) {
    const THtAttributes* a = r->Attributes();
    // The test of a guards against a row without an attribute list. Such a row still adds an empty
    // line, so the number of lines stays the number of rows.
    for (int32_t i = 0; a && i < a->Count(); ++i)
      out +=
          (i ? " " : "") + StringToUtf8(a->GetName(i)) + "=" + StringToUtf8(a->GetValue(i).View());
    out += "\n";
  }
  return out;
}

// Inserts two rows, updates the second and reads the table back through the provider's other
// query. The caller must have created the table with an integer key id and the columns name,
// price, made and at.
void InsertAndUpdate(TDMSchema& s, const String& table, std::string& log) {
  TDMQuery& q = s.Provider().QUpdate();
  for (const char16_t* n :
       {u"<r id=\"1\" name=\"Box 'A' &quot;q&quot;\" price=\"2.5\" made=\"2023-03-15\" "
        u"at=\"2023-03-15 06:00:00\"/>",
        u"<r id=\"2\" name=\"Bag\" ignored=\"x\"/>"}) {
    // The second node's attribute "ignored" matches no column. The insert must pass over it
    // instead of naming it in the statement.
    auto node = THtXMLNode::Create(n);
    InsertXML(q, table, *node, s, false);
  }
  // The name looks like SQL, but it has to arrive as a plain value. If it ran as a statement, the
  // select below would find no table.
  auto upd = THtXMLNode::Create(u"<r id=\"2\" name=\"Bag; drop table goods\" price=\"3.25\"/>");
  UpdateXML(q, table, *upd, s);
  log = Rows(s.Provider().Q(), u"select id, name, price, made, at from " + table + u" order by id");
}

// Attributes sort by name, hence at, id, made, name, price. Row 2 has neither at nor made because
// no node gave it those values, and its price 3.25 comes from the update.
const char* kWant =
    "at=2023-03-15 06:00:00 id=1 made=2023-03-15 name=Box 'A' \"q\" price=2.5\n"
    "id=2 name=Bag; drop table goods price=3.25\n";

TEST(DMQueryExportOracle, SQLiteInsertAndUpdate) {
  auto p = std::make_unique<httest::TSQLiteProvider>();
  // The script runs while p still holds the provider. After the move below, the provider is
  // reached through s.Provider().
  p->ExecuteScript(
      u"create table goods (id integer primary key, name text, price double, made date, at "
      u"datetime)");
  TDMSchema s(u"", std::move(p), nullptr);
  std::string rows;
  InsertAndUpdate(s, u"goods", rows);
  EXPECT_EQ(rows, kWant);
}

TEST(DMQueryExportOracle, PostgreSQLInsertUpdateAndReturning) {
  httest::PgServer pg("pgqexport", 5497);
  if (!pg.up) GTEST_SKIP() << "PostgreSQL could not be started";
  int st = 0;
  pg.Psql(
      "-c 'create table goods (id integer primary key, name text, price double precision, made "
      "date, at timestamp); create table auto (id serial primary key, name text)'",
      &st);
  // Nothing below has a meaning without both tables, so a failed script ends the test here.
  ASSERT_EQ(st, 0);
  TDMSchema s(u"", std::make_unique<httest::TPsqlProvider>(&pg), nullptr);
  std::string rows;
  InsertAndUpdate(s, u"public.goods", rows);
  EXPECT_EQ(rows, kWant);
  // The new key comes back through the query's data set.
  auto n = THtXMLNode::Create(u"<r name=\"new\"/>");
  // The node has no id, so the serial column supplies it. The table is new, which makes the first
  // key 1.
  TDMQuery& q = InsertXML(s.Provider().QUpdate(), u"public.auto", *n, s, true);
  EXPECT_EQ(q.AsString(0), u"1");
}

TEST(DMQueryExportOracle, PythonReadsTheJSONAndXmllintThePackets) {
  auto p = std::make_unique<httest::TSQLiteProvider>();
  p->ExecuteScript(
      u"create table t (id integer, \"unit price\" double, \"a:b<c\" text, n text);"
      u"insert into t values (1, 2.5, 'x \"y\" \\ \n z', null);"
      u"insert into t values (2, null, '', 'Коробка');"
      u"insert into t values (3, 0.1, 'tab\t', '');");
  TDMSchema s(u"", std::move(p), nullptr);
  TDMQuery& q = s.Provider().Q();
  q.Select(u"select * from t order by id");
  const std::string dir = httest::TempDir();
  // Limits 1 and 2 cut the three rows short, and 5 asks for more than there are. The select above
  // runs once, so an array that begins at row 1 in each pass shows that a positive limit goes back
  // to the first row.
  for (int32_t limit : {1, 2, 5}) {
    const std::string f = dir + "q" + std::to_string(limit) + ".json";
    SaveBytesAtomically(Utf8ToString(f), StringToUtf8(AsJSON(q, limit)));
    int st = 0;
    const std::string out =
        Sh(std::string(httest::Python()) +
               " -c \"import json,sys; print(json.dumps(json.load(open(sys.argv[1])), "
               "sort_keys=True))\" " +
               f,
           &st);
    ASSERT_EQ(st, 0) << out;
    const std::string rows[] = {
        R"({"a:b<c": "x \"y\" \\ \n z", "id": 1, "n": null, "unit price": 2.5})",
        R"({"id": 2, "n": "\u041a\u043e\u0440\u043e\u0431\u043a\u0430", "unit price": null})",
        R"({"a:b<c": "tab\t", "id": 3, "unit price": 0.1})"};
    std::string want = "[";
    // For limit 5 the bound is min(5, 3) = 3, which also keeps the index inside rows.
    for (int32_t i = 0; i < std::min(limit, 3); ++i) want += (i ? ", " : "") + rows[i];
    EXPECT_EQ(out, want + "]\n") << limit;
  }
  for (const bool packet : {true, false}) {
    auto x = packet ? AsXML(q, 0) : AsRowData(q, 0, true);
    const std::string f = dir + (packet ? "packet.xml" : "rows.xml");
    x->SaveToFileUTF8(Utf8ToString(f));
    int st = 0;
    const std::string out = Sh("xmllint --noout " + f, &st);
    EXPECT_EQ(st, 0) << out;
  }
  auto x = AsXML(q, 0);
  // Column names become upper case, and a character that a name in XML cannot hold becomes an
  // underscore: "unit price" gives UNIT_PRICE and "a:b<c" gives A_B_C. The path leads to the first
  // R, the row with id 1.
  EXPECT_EQ(x->NodebyName(u"ROWDATA/R")->GetAttribute(u"UNIT_PRICE"), u"2.5");
  EXPECT_EQ(x->NodebyName(u"ROWDATA/R")->GetAttribute(u"A_B_C"), u"x \"y\" \\ \n z");
}

}  // namespace
