// Archive listings against the outside tools: unzip for ZIP.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "canvas/document_converter.h"
#include "core/io/zip_reader.h"
#include "office/archive_writers.h"
#include "office/zip_listing.h"
#include "test_util.h"

using namespace ht;

namespace {

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> out;
  std::istringstream in(Text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The entry names of a listing, from its links' texts.
std::vector<std::string> ListedNames(const std::string& Html) {
  std::vector<std::string> out;
  for (size_t p = 0; (p = Html.find("/> ", p)) != std::string::npos;) {
    p += 3;
    const size_t e = Html.find("</a>", p);
    out.push_back(Html.substr(p, e - p));
  }
  return out;
}

TEST(ZipListingOracle, EntriesEqualUnzip) {
  const std::string zip = archtest::Zip({{"a.txt", "alpha"},
                                         {"sub/", ""},
                                         {"sub/b.csv", "1,2"},
                                         {"noext", "x"},
                                         {"many.dots.tar.gz", "y"}});
  const std::string path = httest::TempFile("oracle.zip", zip);
  int status = 0;
  const auto expected = Lines(httest::RunCommand("unzip -Z1 '" + path + "'", &status));
  ASSERT_EQ(status, 0);
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  THtZipDocument doc;
  doc.EmbedImages = false;
  doc.LoadfromFile(Utf8ToString(path));
  THtDocumentConverter::UnRegisterImageConverter();
  EXPECT_EQ(ListedNames(httest::U8(doc.AsHTML())), expected);
  EXPECT_EQ(expected.size(), 5u);
}

}  // namespace
