// The JSON row source against sqlite3's json_each and json_extract: generated
// goods pages read through column paths (attributes, attribute paths, joined
// values, conditions) give the same values, numbers compared by value; the JSON
// lines of the export parse as one object each with Python's json.
#include <gtest/gtest.h>

#include "test_util.h"

namespace {

std::string Script() {
  return std::string(httest::Python()) + " " + httest::DataPath("goods_json.py");
}

TEST(JSONDatasourceOracle, ColumnPathsAgreeWithSqlite) {
  const char* columns =
      " nmID vendorCode price isActive dimensions/@length dimensions/@width photos/object/@tm "
      "sizes/object/skus/value \"characteristics/object[@id='88952']/@value\"";
  for (int seed : {1, 2, 3, 4}) {
    SCOPED_TRACE(seed);
    const std::string page = httest::TempFile("goods_" + std::to_string(seed) + ".json", "");
    int st = 0;
    httest::RunCommand(
        Script() + " make " + page + " " + std::to_string(50 * seed) + " " + std::to_string(seed),
        &st);
    ASSERT_EQ(st, 0);
    const std::string tsv = httest::TempFile(
        "goods_" + std::to_string(seed) + ".tsv",
        httest::RunCommand(httest::Htcli("sql-json-rows " + page + " //cards/object" + columns),
                           &st));
    ASSERT_EQ(st, 0);
    const std::string r = httest::RunCommand(Script() + " check " + page + " " + tsv, &st);
    EXPECT_NE(r.find("rows " + std::to_string(50 * seed) + " bad 0"), std::string::npos) << r;

    const std::string lines = httest::TempFile(
        "goods_" + std::to_string(seed) + ".jsonl",
        httest::RunCommand(
            httest::Htcli("sql-json-rows " + page + " //cards/object --json" + columns), &st));
    ASSERT_EQ(st, 0);
    const std::string l = httest::RunCommand(Script() + " lines " + lines, &st);
    EXPECT_NE(l.find("lines " + std::to_string(50 * seed) + " bad 0"), std::string::npos) << l;
  }
}

// Items of a box read from XML through attributes and an attribute path agree
// with Python's ElementTree.
TEST(XMLDatasourceOracle, BoxItemsAgreeWithElementTree) {
  const std::string script = std::string(httest::Python()) + " " + httest::DataPath("box_xml.py");
  for (int seed : {1, 2}) {
    SCOPED_TRACE(seed);
    const std::string box = httest::TempFile("box_" + std::to_string(seed) + ".xml", "");
    int st = 0;
    httest::RunCommand(script + " make " + box + " 80 " + std::to_string(seed), &st);
    ASSERT_EQ(st, 0);
    const std::string tsv = httest::TempFile(
        "box_" + std::to_string(seed) + ".tsv",
        httest::RunCommand(httest::Htcli("sql-xml-rows " + box + " '' weight count name tag/@code"),
                           &st));
    ASSERT_EQ(st, 0);
    const std::string r = httest::RunCommand(script + " check " + box + " " + tsv, &st);
    EXPECT_NE(r.find("rows 80 bad 0"), std::string::npos) << r;
  }
}

}  // namespace
