// SELECT over JSON against sqlite3: generated goods pages queried through
// `htcli sql-json` (column paths under WHERE, GROUP BY, HAVING, ORDER BY and
// LIMIT) and through json_each and json_extract on the same text give the same
// rows, numbers compared by value; the result's JSON lines parse as one object
// each with Python's json. A box total through `htcli sql-xml` agrees with
// Python's ElementTree.
#include <gtest/gtest.h>

#include <sstream>

#include "test_util.h"

namespace {

std::string Py(const std::string& script) {
  return std::string(httest::Python()) + " " + httest::DataPath(script);
}

TEST(SQLJSONOracle, QueriesAgreeWithSqlite) {
  for (int seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    const std::string page = httest::TempFile("sql_goods_" + std::to_string(seed) + ".json", "");
    int st = 0;
    httest::RunCommand(Py("goods_json.py") + " make " + page + " " + std::to_string(150 * seed) +
                           " " + std::to_string(seed),
                       &st);
    ASSERT_EQ(st, 0);
    const std::string r =
        httest::RunCommand(Py("goods_sql.py") + " check " + page + " " + HT_HTCLI, &st);
    EXPECT_NE(r.find(" bad 0"), std::string::npos) << r;
    EXPECT_EQ(r.find(" rows 0 "), std::string::npos) << r;

    const std::string lines = httest::TempFile(
        "sql_goods_" + std::to_string(seed) + ".jsonl",
        httest::RunCommand(
            httest::Htcli("sql-json " + page +
                          " //cards/object 'select \"nmID\", \"vendorCode\", \"price\", "
                          "\"isActive\", \"sizes/object/skus/value\" from data' --json"),
            &st));
    ASSERT_EQ(st, 0);
    const std::string l = httest::RunCommand(Py("goods_json.py") + " lines " + lines, &st);
    EXPECT_NE(l.find("lines " + std::to_string(150 * seed) + " bad 0"), std::string::npos) << l;
  }
}

TEST(SQLXMLOracle, BoxTotalsAgreeWithElementTree) {
  const std::string box = httest::TempFile("sql_box.xml", "");
  int st = 0;
  httest::RunCommand(Py("box_xml.py") + " make " + box + " 60 5", &st);
  ASSERT_EQ(st, 0);
  const std::string ours = httest::RunCommand(
      httest::Htcli("sql-xml " + box + " '' 'select count(*), sum(count), sum(weight) from data'"),
      &st);
  ASSERT_EQ(st, 0);
  const std::string theirs = httest::RunCommand(
      std::string(httest::Python()) +
          " -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
          "print(len(r), sum(float(i.get(\"count\")) for i in r), "
          "sum(float(i.get(\"weight\")) for i in r))' " +
          box,
      &st);
  ASSERT_EQ(st, 0);
  // Ours: a header, then "60<TAB>count<TAB>weight"; compared by value.
  std::istringstream row(ours.substr(ours.find('\n') + 1)), want(theirs);
  double a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(row >> a[i]) << ours;
    ASSERT_TRUE(want >> b[i]) << theirs;
    EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, b[i])) << i;
  }
}

}  // namespace
