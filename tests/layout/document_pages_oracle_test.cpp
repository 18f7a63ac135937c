// Printed pages against WeasyPrint: a corpus of documents with @page sizes and
// margins, forced breaks, running headers and footers, boxes of declared height
// across the page's end, an avoided break, an article of several pages with
// headings, label sheets whose last table row ends at the bottom margin or past
// it, and a label with an absolutely placed stamp over its table, printed by
// WeasyPrint and paginated by `htcli paginate`, must give the
// same page count, page sizes and words on each page, and no overflow
// (weasyprint_paged.py compares them), in both engine roles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

// In both engine roles: htcli paginates in the role given.
class DocumentPagesOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(DocumentPagesOracle, PagesAgreeWithWeasyPrint) {
  std::string dir = httest::TempDir() + "weasyprint_paged_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir.data()));
  int status = 0;
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " '" + httest::DataPath("weasyprint_paged.py") + "' '" +
          httest::DataPath("paged_corpus.txt") + "' '" + dir + "' '" + HT_HTCLI + "' " +
          GetParam() + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("11 cases, 0 disagreements"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Roles, DocumentPagesOracle, ::testing::Values("main", "wx"),
                         [](const ::testing::TestParamInfo<const char*>& I) {
                           return std::string(I.param) == "wx" ? "Wx" : "Main";
                         });

}  // namespace
