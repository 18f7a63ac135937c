// htcli's report and sql-params commands.
#include <gtest/gtest.h>

#include "test_util.h"

using httest::RunCommand;

// Runs the command-line tool as a separate process on temporary files and compares its printed
// text and exit status with fixed answers. One test renders templates with values given on the
// command line or read from a file, the other lists the parameters of an SQL text.
TEST(ReportHtcli, ReportWithValuesAndVariables) {
  const std::string tpl = httest::TempFile(
      "inventory.html",
      "<!DOCTYPE html><h3>{{box}}</h3><ul>{{#items}}<li>{{name}}</li>{{/items}}</ul>");
  const std::string items =
      httest::TempFile("items.xml", "<items><i name=\"Шапка\"/><i name=\"Носки\"/></items>");
  int status = 0;
  const std::string out =
      RunCommand(httest::Htcli("report " + tpl + " --set box=WB-1 --var items=" + items), &status);
  EXPECT_EQ(status, 0);
  // The line break after the doctype comes from the renderer, since the template has none there.
  EXPECT_EQ(out, "<!DOCTYPE html>\r\n<h3>WB-1</h3><ul><li>Шапка</li><li>Носки</li></ul>");
  // An untrusted template's script cannot read files; --trusted lets it.
  const std::string secret = httest::TempFile("secret.txt", "s3");
  const std::string reader =
      httest::TempFile("reader.html", "<report-objects><object name=\"v\" value=\"LoadFileToStr('" +
                                          secret + "')\"/></report-objects>{{v}}");
  RunCommand(httest::Htcli("report " + reader) + " 2>/dev/null", &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(RunCommand(httest::Htcli("report " + reader + " --trusted")), "s3");
}

TEST(ReportHtcli, SqlParams) {
  // :from stands twice in the query but is listed once, at its first place.
  EXPECT_EQ(
      RunCommand(httest::Htcli("sql-params 'select * from t where a=:from and b<:to or c=:from'")),
      "from\nto\n");
}
