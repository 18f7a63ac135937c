// The driver's commands that lay out on the test canvas unless given --qt load the module
// holding Qt only for --qt: without it they map none of Qt's libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

// Whether a run of the driver with Args opened its Qt module (the dynamic loader's own log
// of the files it opens, on standard error).
bool LoadsQtModule(const std::string& Args) {
  int status = 0;
  const std::string log =
      httest::RunCommand("QT_QPA_PLATFORM=offscreen LD_DEBUG=files " + httest::Htcli(Args) +
                             " 2>&1 >/dev/null",
                         &status);
  EXPECT_EQ(status, 0) << Args << "\n" << log;
  return log.find("htcli_gui.so") != std::string::npos;
}

TEST(QtOnDemand, CommandsLoadQtOnlyForQt) {
  if (!std::filesystem::exists(std::filesystem::path(HT_HTCLI).parent_path() / "htcli_gui.so"))
    GTEST_SKIP() << "the driver is one program here (the sanitized tree)";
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
    EXPECT_FALSE(LoadsQtModule(std::string(c.Command) + " " + c.Rest)) << c.Command;
    EXPECT_TRUE(LoadsQtModule(std::string(c.Command) + " --qt " + c.Rest)) << c.Command;
  }
}

}  // namespace
