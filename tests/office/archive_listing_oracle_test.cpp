// Archive listings against the outside tools: unzip for ZIP.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/document_converter.h"
#include "core/io/zip_reader.h"
#include "office/archive_writers.h"
#include "office/archives/rar_archive.h"
#include "office/archives/zip_listing.h"
#include "test_util.h"

using namespace ht;

namespace {

// Writes small archives, lists them with outside tools and with our readers, and compares the
// names in order. Lines cuts a tool's output into one name per element, and the names on our side
// are cut out of the listing's HTML. The RAR tests go through CompareRar with the entries of
// RarSample, once per format version. A last test reads file contents back, so it covers the
// stored data as well as the names.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> out;
  std::istringstream in(Text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The entry names of a listing, from its links' texts.
std::vector<std::string> ListedNames(const std::string& Html) {
  std::vector<std::string> out;
  // The name stands between the end of the icon's tag and the end of the link: "/> a.txt</a>"
  // gives "a.txt". The three characters of the marker are skipped before the search for the end.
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
  // -Z1 prints bare names, one per line. A folder keeps its slash there, so our listing has to
  // show "sub/" too.
  const auto expected = Lines(httest::RunCommand("unzip -Z1 '" + path + "'", &status));
  ASSERT_EQ(status, 0);
  // The converter is registered for the load and taken out again right after it, so other tests
  // don't meet it.
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  THtZipDocument doc;
  doc.EmbedImages = false;
  doc.LoadfromFile(Utf8ToString(path));
  THtDocumentConverter::UnRegisterImageConverter();
  EXPECT_EQ(ListedNames(httest::U8(doc.AsHTML())), expected);
  // Two empty lists would also be equal; the count rules that out.
  EXPECT_EQ(expected.size(), 5u);
}

// The entry names bsdtar (libarchive-tools) and lsar (unar) list for an archive, and
// those of our listing.
void CompareRar(const std::string& Name, const std::string& Bytes) {
  // A folder of its own for each archive keeps the files of the two formats apart.
  const std::string dir = httest::TempDir() + Name + ".d/";
  std::filesystem::create_directories(dir);
  const std::string path = dir + Name;
  // The stream is a temporary: it is closed at the end of this statement, so the data is on disk
  // before the tools open the file.
  std::ofstream(path, std::ios::binary) << Bytes;
  int status = 0;
  const auto bsdtar = Lines(httest::RunCommand("bsdtar -tf '" + path + "'", &status));
  ASSERT_EQ(status, 0);
  auto lsar = Lines(httest::RunCommand("lsar '" + path + "'", &status));
  ASSERT_EQ(status, 0);
  ASSERT_FALSE(lsar.empty());
  // The first line names the archive and is no entry; the assertion above makes sure there is one
  // to erase.
  lsar.erase(lsar.begin());  // "NAME: RAR"
  for (std::string& l : lsar)
    if (!l.empty() && l.back() == '/') l.pop_back();  // lsar marks folders
  // The two tools must agree with each other before their list serves as the measure for ours.
  EXPECT_EQ(bsdtar, lsar);
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  THtRarDocument doc;
  doc.LoadfromFile(Utf8ToString(path));
  THtDocumentConverter::UnRegisterImageConverter();
  std::vector<std::string> ours;
  const std::string html = httest::U8(doc.AsHTML());
  // In this listing the name follows the icon's tag without a space. The marker has 7 characters,
  // hence the step below.
  for (size_t p = 0; (p = html.find(".svg\"/>", p)) != std::string::npos;) {
    p += 7;
    ours.push_back(html.substr(p, html.find("</a>", p) - p));
  }
  EXPECT_EQ(ours, bsdtar);
  EXPECT_EQ(ours.size(), 5u);
}

std::vector<archtest::Entry> RarSample() {
  std::vector<archtest::Entry> e = {{"a.txt", "alpha"},
                                    {"sub", ""},
                                    {"sub/b.csv", "1,2"},
                                    {"noext", "x"},
                                    {"many.dots.tar.gz", std::string(3000, 'y')}};
  // The name "sub" has no slash, so the flag is what makes the entry a folder.
  e[1].Directory = true;
  return e;
}

TEST(RarListingOracle, Rar4EntriesEqualBsdtarAndLsar) {
  CompareRar("four.rar", archtest::Rar4(RarSample()));
}
TEST(RarListingOracle, Rar5EntriesEqualBsdtarAndLsar) {
  CompareRar("five.rar", archtest::Rar5(RarSample()));
}

// The writer's data reads back through both tools.
TEST(RarListingOracle, StoredDataExtractsWithUnar) {
  // Both format versions hold the same entries, so the expectations are shared.
  for (int v : {4, 5}) {
    const std::string dir = httest::TempDir() + "x" + std::to_string(v) + "/";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "data.rar";
    std::ofstream(path, std::ios::binary)
        << (v == 4 ? archtest::Rar4(RarSample()) : archtest::Rar5(RarSample()));
    int status = 0;
    const std::string tested = httest::RunCommand("lsar -t '" + path + "'", &status);
    EXPECT_EQ(status, 0) << tested;
    // lsar -t reads the data of the entries and tests it; the folder counts as one of the five.
    EXPECT_NE(tested.find("5 passed, 0 failed"), std::string::npos) << tested;
    // -O sends the contents to standard output, so nothing is unpacked into the folder.
    EXPECT_EQ(httest::RunCommand("bsdtar -xOf '" + path + "' sub/b.csv", &status), "1,2");
    THtRar rar;
    rar.Open(Utf8ToString(path));
    // FindFile selects the entry that ReadFile then reads, so the order matters.
    ASSERT_TRUE(rar.FindFile(u"many.dots.tar.gz"));
    std::string data;
    rar.ReadFile(data);
    // The 3000 characters of this entry are compared with what bsdtar extracts, which checks our
    // reader on more than a few bytes.
    EXPECT_EQ(data, httest::RunCommand("bsdtar -xOf '" + path + "' many.dots.tar.gz", &status));
  }
}

}  // namespace
