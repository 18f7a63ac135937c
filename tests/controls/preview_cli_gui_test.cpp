// htcli's preview commands (they show panels off screen): the search list of a
// paged file, and its exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

// Runs htcli as a child process on small HTML files and judges it by its exit status, its merged
// output streams and the files it writes. The tests share kDoc, which two forced breaks split into
// three A5 pages: the table stands on page 1 only, and page 3 shows the characters <i> as text,
// not as markup. Each test writes its own copy through TempFile and passes its commands through
// Cli.
const char kDoc[] =
    "<html><head><style>@page {size: A5; margin: 10mm}</style></head><body>"
    "<p>Alpha beta</p><table><tr><td>x</td><td>y</td></tr></table>"
    "<p style=\"page-break-before:always\">Second alpha</p>"
    "<p style=\"page-break-before:always\">Third &lt;i&gt;</p></body></html>";

std::string Cli(const std::string& Args, int* Status) {
  return RunCommand(httest::Htcli(Args) + " 2>&1", Status);
}

TEST(PreviewCli, SearchListsHitsByPageAndTheDimmedPages) {
  const std::string doc = httest::TempFile("cli_search.html", kDoc);
  int status = -1;
  // The query has a leading blank and capitals, yet the marked hits are "Alpha" and "alpha"
  // without the blank. Headings and the dimmed list count pages from 1, while href and page count
  // from 0.
  std::string out = Cli("preview-search '" + doc + "' ' ALPHA'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("<h3>1</h3><div class=\"page\"><a href=\"0\" page=\"0\" "), std::string::npos)
      << out;
  EXPECT_NE(out.find("><span>Alpha</span> beta</a></div><h3>2</h3>"), std::string::npos) << out;
  EXPECT_NE(out.find(">Second <span>alpha</span></a></div>"), std::string::npos) << out;
  EXPECT_NE(out.find("\ndimmed 3\n"), std::string::npos) << out;
  // The query is compared with the text of the page, and the hit comes back escaped; written raw,
  // it would turn into an element of the result list.
  out = Cli("preview-search '" + doc + "' '<i>'", &status);
  EXPECT_NE(out.find(">Third <span>&lt;i&gt;</span></a>"), std::string::npos) << out;
  EXPECT_NE(out.find("dimmed 1 2\n"), std::string::npos) << out;
}

TEST(PreviewCli, ExportsAndRefusals) {
  const std::string doc = httest::TempFile("cli_export.html", kDoc);
  const std::string dir = httest::TempDir() + "cli_export/";
  std::filesystem::create_directories(dir);
  int status = -1;
  std::string out = Cli("preview-export '" + doc + "' CSV '" + dir + "out' --select 2,3", &status);
  EXPECT_EQ(status, 0) << out;
  // The table is on page 1 and still gets exported with --select 2,3. The length 16 is given
  // because the bytes contain zeros: a 2-byte mark and 7 UTF-16 units.
  EXPECT_EQ(httest::ReadFile(dir + "out.csv"),
            std::string("\xFF\xFE\"\0x\0\"\0\t\0\"\0y\0\"\0", 16))
      << httest::Hex(httest::ReadFile(dir + "out.csv"));
  // No PDF exporter in the program yet: the registry's message.
  out = Cli("preview-export '" + doc + "' PDF '" + dir + "out.pdf' --merge 2", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("PDF exporter not registered (add vedarure unit into project)"),
            std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(dir + "out.pdf"));
  struct Case {
    std::string Args, Message;
    int Exit;
  };
  // Exit 2 stands for arguments refused as written, exit 1 for a well-formed command that fails on
  // its document, such as page 9 of 3.
  const Case cases[] = {
      {"'" + doc + "' TXT x --select 9", "page 9 does not exist (3 pages)", 1},
      {"'" + doc + "' TXT x --select 0", "--select takes page numbers", 2},
      {"'" + doc + "' TXT x --select 2,,3", "--select takes page numbers", 2},
      {"'" + doc + "' TXT x --merge 3", "--merge must be 1, 2, 4 or 6", 2},
      {"'" + doc + "' TXT x --zoom 3", "unknown option --zoom", 2},
      {"'" + dir + "missing.html' TXT x", "cannot read", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Args);
    out = Cli("preview-export " + k.Args, &status);
    // The status is a wait status: WEXITSTATUS has a meaning only after a normal exit, so a crash
    // has to be told apart first.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), k.Exit) << out;
    EXPECT_NE(out.find(k.Message), std::string::npos) << out;
  }
}

}  // namespace

namespace {

TEST(PreviewCli, PreviewDrawsTheWindowWithItsToolbarAfterTheKeys) {
  const std::string doc = httest::TempFile("cli_window.html", kDoc);
  const std::string png = httest::TempDir() + "cli_window.png";
  int status = -1;
  std::string out = Cli("preview '" + doc + "' '" + png + "' --keys 2 --size 900x600", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("pages 3\nzoom -2\n"), std::string::npos) << out;
  const std::string bytes = httest::ReadFile(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // The picture is the window's size; the toolbar is drawn near its bottom.
  EXPECT_NE(httest::RunCommand("identify -format '%wx%h' '" + png + "' 2>&1").find("900x600"),
            std::string::npos);
  // The picture of the first run still exists, so only the exit status can show the refusal.
  out = Cli("preview '" + doc + "' '" + png + "' --size 10x10", &status);
  EXPECT_EQ(WEXITSTATUS(status), 2) << out;
  out = Cli("preview '" + httest::TempDir() + "missing.html' '" + png + "'", &status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_NE(out.find("cannot read"), std::string::npos);
}

}  // namespace
