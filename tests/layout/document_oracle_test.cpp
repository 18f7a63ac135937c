// The normalised tree of whole pages against html5lib's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

// Runs htcli and a Python html5lib script on each entry of the pages directory and compares their
// printed trees as strings.
TEST(DocumentOracle, WholePagesMatchHtml5lib) {
  const std::filesystem::path dir = std::filesystem::path(HT_TEST_DATA) / "pages";
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string file = entry.path().string();
    SCOPED_TRACE(file);
    int status = 0;
    const std::string ours =
        ht::RunInBothRoles(httest::Htcli("doc-parse --tree '" + file + "'"), &status);
    ASSERT_EQ(status, 0);
    const std::string theirs = httest::RunCommand(
        std::string(httest::Python()) + " '" + HT_TEST_DATA + "/html5lib_tree.py' '" + file + "'",
        &status);
    ASSERT_EQ(status, 0);
    // A differing tree lets the loop go on to the next page; a failed command above ends the test.
    EXPECT_EQ(ours, theirs);
    ++pages;
  }
  // Without this, an empty directory would pass with nothing compared.
  EXPECT_GE(pages, 3);
}

}  // namespace
