// htcli's commands for the SQL adapters and lists: sql-adapter runs one query the
// way a template names the adapter, sql-lines queries a file's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;
namespace fs = std::filesystem;

TEST(SqlAdapterHtcli, QueriesThroughAdapterTypes) {
  const std::string base = httest::TempDir() + "htcli_sql/";
  // Clearing the folder first matters on a second run: create_symlink throws if link.csv is
  // already there.
  fs::remove_all(base);
  fs::create_directories(base + "sub");
  std::ofstream(base + "sub/goods.csv") << "pen,2\nink,5\npen,1\n";
  std::ofstream(base + "items.xml") << "<items><i n=\"3\"/><i n=\"4\"/></items>";
  fs::create_symlink("sub/goods.csv", base + "link.csv");
  // In the CSV rows the columns go by A and B, so 5 for the parameter b picks ink. The path with
  // ../htcli_sql names a file that lies inside the base after all, yet it is refused, as is a link
  // whose target is inside.
  struct Case {
    std::string Args;
    std::string Out;  // the packet's rows, or the error
    int Status;
  } cases[] = {
      {"'file(sub/goods.csv)' 'select A, count(*) as n from data group by A order by A'",
       "<ROWDATA><R A=\"ink\" n=\"1\"/><R A=\"pen\" n=\"2\"/></ROWDATA>", 0},
      {"'folder(sub)' 'select A from GOODS where B = :b' --param 5",
       "<ROWDATA><R A=\"ink\"/></ROWDATA>", 0},
      {"object 'select sum(n) as s from items' --var items=" + base + "items.xml",
       "<ROWDATA><R s=\"7\"/></ROWDATA>", 0},
      {"'file(../htcli_sql/sub/goods.csv)' 'select * from data'",
       "Path outside the base folder: ../htcli_sql/sub/goods.csv", 1},
      {"'file(link.csv)' 'select * from data'", "Path leads through a link: link.csv", 1},
      {"'form(Main)' 'select * from goods'", "Set HtApplication global variable to Application", 1},
      {"nosuch 'select 1'", "No SQL adapter found for type nosuch", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args);
    int status = 0;
    const std::string out =
        RunCommand(Htcli("sql-adapter " + c.Args + " --base '" + base + "' 2>&1"), &status);
    // Standard error is merged into the output by 2>&1, so one search serves both rows and error
    // texts, whatever else is printed around them.
    EXPECT_NE(out.find(c.Out), std::string::npos) << out;
    // Just zero against nonzero is compared, not the exact exit code.
    EXPECT_EQ(status != 0, c.Status != 0) << out;
  }
}

// The last argument, c, fills :x and drops that line. Of b, a, c, a there remain a twice and b
// once, sorted by the first column and printed with tabs.
TEST(SqlAdapterHtcli, LinesAsAList) {
  const std::string file = httest::TempFile("lines.txt", "b\na\nc\na\n");
  EXPECT_EQ(RunCommand(Htcli("sql-lines " + file +
                             " 'select Value, count(*) from data where Value <> :x group by "
                             "Value order by 1' c")),
            "a\t2\nb\t1\n");
}

}  // namespace
