// A driver command maps the libraries it uses: the commands that lay out on the test canvas
// unless given --qt load the module holding Qt only for --qt, a query that sorts ASCII text
// loads no ICU collation, and only a font lookup loads fontconfig.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

// The dynamic loader's own log of the files a run of the driver with Args opened.
std::string OpenedFiles(const std::string& Args) {
  int status = 0;
  const std::string log =
      httest::RunCommand("QT_QPA_PLATFORM=offscreen LD_DEBUG=files " + httest::Htcli(Args) +
                             " 2>&1 >/dev/null",
                         &status);
  EXPECT_EQ(status, 0) << Args << "\n" << log;
  return log;
}

bool Opens(const std::string& Args, const std::string& Library) {
  return OpenedFiles(Args).find(Library) != std::string::npos;
}

// The sanitized tree builds the driver as one program with its Qt side linked in, and Qt maps
// ICU's collation and fontconfig itself: there is nothing on demand to check.
bool OneProgram() {
  return !std::filesystem::exists(std::filesystem::path(HT_HTCLI).parent_path() / "htcli_gui.so");
}

TEST(OnDemandLibraries, CommandsLoadQtOnlyForQt) {
  if (OneProgram()) GTEST_SKIP() << "the driver is one program here (the sanitized tree)";
  const std::string page = httest::TempFile("page.html", "<p id=a>Hello world</p>");
  const std::string formula = httest::TempFile("formula.html", "<math><mi>x</mi></math>");
  struct Case {
    const char* Command;
    std::string Rest;
  };
  const Case cases[] = {{"doc-boxes", page + " 300"}, {"doc-restyle", page + " 300"},
                        {"paginate", page},           {"math-boxes", formula},
                        {"chart", page}};
  for (const Case& c : cases) {
    EXPECT_FALSE(Opens(std::string(c.Command) + " " + c.Rest, "htcli_gui.so")) << c.Command;
    EXPECT_TRUE(Opens(std::string(c.Command) + " --qt " + c.Rest, "htcli_gui.so")) << c.Command;
  }
}

// The Cairo canvas's commands load its own module, which links no Qt.
TEST(OnDemandLibraries, CairoCommandsLoadNoQt) {
  if (OneProgram()) GTEST_SKIP() << "the driver is one program here (the sanitized tree)";
  const std::string page = httest::TempFile(
      "label.html", "<style>@page {size: 58mm 40mm}</style><p id=a>Hello world</p>");
  const std::string dir = httest::TempDir();
  for (const std::string& args :
       {"doc-boxes --canvas cairo " + page + " 300", "print-png " + page + " " + dir + " --canvas cairo",
        "print-pdf " + page + " " + dir + "out.pdf --canvas cairo"}) {
    const std::string log = OpenedFiles(args);
    EXPECT_NE(log.find("htcli_cairo.so"), std::string::npos) << args;
    EXPECT_EQ(log.find("htcli_gui.so"), std::string::npos) << args;
    EXPECT_EQ(log.find("libQt6"), std::string::npos) << args;
  }
}

TEST(OnDemandLibraries, AsciiSortNeedsNoCollationLibrary) {
  if (OneProgram()) GTEST_SKIP() << "the driver is one program here (the sanitized tree)";
  const std::string cards = httest::TempFile(
      "cards.json", R"([{"name":"b","price":2},{"name":"A","price":1},{"name":"a","price":3}])");
  int status = 0;
  EXPECT_EQ(httest::RunCommand(httest::Htcli("sql-json " + cards +
                                             " '' 'select name from data order by name'"),
                               &status),
            "name\na\nA\nb\n");
  EXPECT_FALSE(Opens("sql-json " + cards + " '' 'select name from data order by name'",
                     "libicui18n"));
  // Text beyond ASCII takes ICU's collator, opened then.
  EXPECT_TRUE(Opens("sql-json " + cards + " '' \"select name || 'é' from data order by 1\"",
                    "libicui18n"));
}

TEST(OnDemandLibraries, OnlyFontLookupsLoadFontconfig) {
  if (OneProgram()) GTEST_SKIP() << "the driver is one program here (the sanitized tree)";
  const std::string cards = httest::TempFile("one.json", R"([{"name":"b"}])");
  EXPECT_FALSE(Opens("sql-json " + cards + " '' 'select name from data'", "libfontconfig"));
  EXPECT_FALSE(Opens("help", "libfontconfig"));
  const std::string log = OpenedFiles("font-file Arial");
  EXPECT_NE(log.find("libfontconfig"), std::string::npos);
  int status = 0;
  EXPECT_NE(httest::RunCommand(httest::Htcli("font-file Arial"), &status), "");
}

}  // namespace
