// Undo snapshots and restored bodies against html5lib: every snapshot's HTML and
// every body `htcli edit` prints, re-parsed by html5lib, is the tree our parser
// builds of the same text. (The pages keep no text made of no-break spaces
// alone, which the tree script drops as blank, and no table part outside its
// table: a row is recorded as its table.)
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;

TEST(EditOracle, SnapshotsAndBodiesReparseToOurTree) {
  const std::string page = httest::TempFile(
      "edit_page.html",
      "<p id=a>one <b id=b>two</b> &amp; three</p><ul id=l><li id=i>x<br>y</li></ul>"
      "<table id=t><tr id=r><td id=c>cell &lt;1&gt;</td></tr></table><p id=e>&nbsp;e</p>");
  const std::vector<std::string> ops = {
      "caret:3",         "inner:a:new <i>text</i>", "record:r",  "inner:r:<td id=c><p>in cell</p></td>",
      "inner:i:a<br>b",  "undo",                    "undo",      "redo",
      "record:",         "undo",                    "reload",    "undo",
      "caret:5",         "redo"};
  std::string cmd = httest::Htcli("edit '" + page + "' --tree");
  for (const std::string& op : ops) cmd += " '" + op + "'";
  int status = 0;
  const std::string out = RunCommand(cmd, &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  int checked = 0, n = 0;
  for (std::string line; std::getline(in, line);) {
    std::string html;
    if (line.rfind("body: ", 0) == 0)
      html = httest::UnescapeHtcli(line.substr(6));
    else if (line.rfind("snapshot: ", 0) == 0)
      html = httest::UnescapeHtcli(line.substr(10));
    else
      continue;
    SCOPED_TRACE(line);
    const std::string file =
        httest::TempFile("edit_step_" + std::to_string(n++) + ".html", "<html><head></head><body>" + html);
    const std::string ours = RunCommand(httest::Htcli("doc-parse --tree '" + file + "'"), &status);
    ASSERT_EQ(status, 0);
    const std::string theirs =
        RunCommand(std::string(httest::Python()) + " '" + HT_SOURCE_DIR +
                       "/tests/layout/data/html5lib_tree.py' '" + file + "'",
                   &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ours, theirs);
    ++checked;
  }
  EXPECT_GE(checked, 20);
}

}  // namespace
