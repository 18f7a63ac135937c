// The tab-separated text of tables read back by Python's csv module: every
// cell text comes back whole, quotes, tabs and line breaks inside cells too;
// spanning cells repeat, positions covered from above are empty fields.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

struct CsvCase {
  const char* Name;
  const char* Html;
  const char* Rows;  // Python's rows as JSON, one per line
};

TEST(TableCsvOracle, PythonReadsTheTextBack) {
  const CsvCase cases[] = {
      {"plain", "<table><tr><td>a<td>b<tr><td>c<td>d</table>",
       "[\"a\", \"b\"]\n[\"c\", \"d\"]\n"},
      {"quotes", "<table><tr><td>say \"hi\"<td>\"\"<tr><td>x  <td>y</table>",
       "[\"say \\\"hi\\\"\", \"\\\"\\\"\"]\n[\"x\", \"y\"]\n"},
      {"tabs", "<table><tr><td style=\"white-space:pre\">a\tb<td>c</table>", "[\"a\\tb\", \"c\"]\n"},
      {"lines", "<table><tr><td>one<br>two<td>c</table>", "[\"one\\r\\ntwo\", \"c\"]\n"},
      {"spans",
       "<table><tr><td colspan=2>w<td rowspan=2>r<tr><td>a<td>b</table>",
       "[\"w\", \"w\", \"r\"]\n[\"a\", \"b\", \"\"]\n"},
      {"unicode", "<table><tr><td>\xd0\x9c\xd1\x8b\xd0\xbb\xd0\xbe<td>&lt;&amp;&gt;</table>",
       "[\"\\u041c\\u044b\\u043b\\u043e\", \"<&>\"]\n"},
  };
  for (const CsvCase& c : cases) {
    const std::string page = httest::TempFile(std::string(c.Name) + ".html",
                                              std::string("<html><body>") + c.Html + "</body></html>");
    int status = 0;
    const std::string text = ht::RunInBothRoles(httest::Htcli("table-edit '" + page + "' csv"), &status);
    ASSERT_EQ(status, 0) << c.Name;
    const std::string file = httest::TempFile(std::string(c.Name) + ".txt", text);
    const std::string rows = httest::RunCommand(
        std::string(httest::Python()) + " '" + httest::DataPath("table_csv_read.py") + "' '" + file + "'",
        &status);
    ASSERT_EQ(status, 0) << c.Name << "\n" << rows;
    EXPECT_EQ(rows, c.Rows) << c.Name << "\n" << text;
  }
}

}  // namespace

namespace {

// `htcli table-layout` gives the grid, the columns and the cell boxes that the
// Chromium oracle checks for the corpus; here its spelling and its errors.
TEST(TableCli, LayoutPrintsGridColumnsAndCells) {
  const std::string page = httest::TempFile(
      "grid.html",
      "<html><body style=\"margin:0\"><table style=\"border-spacing:0\"><tr><td colspan=2 "
      "style=\"padding:0\"><div style=\"width:60px;height:10px\"></div><td style=\"padding:0\">"
      "<div style=\"width:20px;height:10px\"></div></table></body></html>");
  int status = 0;
  const std::string out = ht::RunInBothRoles(httest::Htcli("table-layout '" + page + "' 300"), &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(out.find("table 0 cols 3 rows 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cell 0 0 2 1 0 0 60 10\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cell 0 2 1 1 60 0 20 10\n"), std::string::npos) << out;
  ht::RunInBothRoles(httest::Htcli("table-layout '" + page + "' wide"), &status);
  EXPECT_NE(status, 0);
  const std::string err =
      ht::RunInBothRoles(httest::Htcli("table-edit '" + page + "' delete-row:5 2>&1"), &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(err.find("Table row index out of range"), std::string::npos) << err;
}

}  // namespace
