// CHM archives and pages, over a fixture compiled by chmcmd (data/chm/help.hhp).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "office/archives/chm_container.h"
#include "office/office_converters.h"
#include "test_util.h"

using namespace ht;

namespace {

// The ready-made archive; these tests do not need chmcmd.
std::string Fixture() {
  return httest::DataPath("chm/help.chm");
}
// Reads a source file of the fixture project, the expected content of the member with the same
// name.
std::string Source(const std::string& Name) {
  return httest::ReadFile(httest::DataPath("chm/" + Name));
}

TEST(CHMDocument, DirectoryListsMembersButNotTheRootOrTwoLetterNames) {
  TCHMDocument chm(Utf8ToString(Fixture()));
  chm.LoadDirectory();
  bool sawPage = false;
  for (const TCHMContentObject& e : chm.Entries()) {
    EXPECT_GE(e.Key.size(), 3u) << httest::U8(e.Name);
    EXPECT_NE(e.Name.substr(0, 1), u"/");
    sawPage = sawPage || e.Name == u"sub/one.htm";
  }
  EXPECT_TRUE(sawPage);
  // Lookup ignores case: the directory holds sub/one.htm in lower case.
  ASSERT_NE(chm.FindEntry(u"SUB/ONE.HTM"), nullptr);
  EXPECT_EQ(chm.FindEntry(u"/"), nullptr);
  EXPECT_EQ(chm.FContentsFile, u"toc.hhc");
  // An entry's Section is an index into this list, so Section 1 is the compressed section.
  EXPECT_EQ(chm.FNameList.size(), 2u);
  EXPECT_EQ(chm.FNameList[1], u"MSCompressed");
}

TEST(CHMDocument, MembersReadBackAsCompiled) {
  TCHMDocument chm(Utf8ToString(Fixture()));
  for (const char* name : {"index.htm", "page.html", "style.css", "pic.gif", "sub/one.htm",
                           "sub/two.htm", "sub/three.htm", "toc.hhc"})
    EXPECT_EQ(chm.GetFile(Utf8ToString(name)), Source(name)) << name;
  // A missing member gives an empty string rather than an exception.
  EXPECT_EQ(chm.GetFile(u"absent.htm"), "");
}

// Reads the whole compressed section once, then checks that shorter reads return the same bytes as
// slices of it.
TEST(CHMDocument, RangesInsideOneBlockAndAcrossBlocks) {
  TCHMDocument chm(Utf8ToString(Fixture()));
  chm.LoadDirectory();
  const TCHMContentObject* page = chm.FindEntry(u"page.html");
  ASSERT_NE(page, nullptr);
  // The ranges below read the compressed section, so the page must be stored there.
  ASSERT_EQ(page->Section, 1);
  const std::string all = chm.ReadSection(u"::DataSpace/Storage/MSCompressed/", 0, 200000);
  // More than 131072 bytes guarantees that the fixed ranges exist; the furthest ends at 98314. The
  // range at 98294 crosses the block boundary at 98304, and the one at 65536 is exactly block 2.
  ASSERT_GT(all.size(), 4u * 32768);
  // Inside one block, in an odd block, across blocks, and up to the end.
  for (auto [off, len] : {std::pair<int64_t, int64_t>{100, 50},
                          {32768 + 7, 1000},
                          {32768 * 3 - 10, 20},
                          {65536, 32768},
                          {int64_t(all.size()) - 5, 5}})
    EXPECT_EQ(chm.ReadSection(u"::DataSpace/Storage/MSCompressed/", off, len),
              all.substr(size_t(off), size_t(len)))
        << off;
  // Reading at the end yields nothing, which also shows that the 200000 bytes asked for above
  // covered the whole section.
  EXPECT_EQ(chm.ReadSection(u"::DataSpace/Storage/MSCompressed/", int64_t(all.size()), 5), "");
}

TEST(CHMDocument, TableOfContents) {
  TCHMDocument chm(Utf8ToString(Fixture()));
  chm.LoadDirectory();
  ASSERT_EQ(chm.TOC().size(), 2u);
  // Keys join the levels with dots after a leading dot, so .index.page is the child page of
  // .index. The ASSERT on count keeps at() from throwing on a missing key.
  ASSERT_TRUE(chm.TOC().count(u".index"));
  EXPECT_EQ(chm.TOC().at(u".index").Local, u"index.htm");
  ASSERT_TRUE(chm.TOC().count(u".index.page"));
  EXPECT_EQ(chm.TOC().at(u".index.page").Local, u"page.html");
}

// Both inputs fail in the constructor, before LoadDirectory: one has no valid header at all, the
// other is a good archive with a single header byte changed.
TEST(CHMDocument, NotAnArchiveRaises) {
  auto* in = new std::istringstream(std::string(200, 'x'));
  EXPECT_THROW(TCHMDocument(in, u"x.chm", true), ECHMError);
  std::string bad = httest::ReadFile(Fixture());
  bad[0x48] = '\xFF';  // directory offset past the file
  EXPECT_THROW(TCHMDocument(new std::istringstream(bad), u"x.chm", true), ECHMError);
}

// The converter registration is global, so it is made before each test and undone after it,
// leaving nothing behind for other tests.
class CHMPage : public ::testing::Test {
 protected:
  void SetUp() override {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  }
  void TearDown() override { THtDocumentConverter::UnRegisterImageConverter(); }
};

TEST_F(CHMPage, PageBecomesSelfContained) {
  TCHMDocument chm(Utf8ToString(Fixture()));
  const std::string html = httest::U8(ConvertCHMPage(chm, u"index.htm"));
  const std::string file = Fixture();
  // Keeps the trailing slash: for /a/chm/help.chm the folder is /a/chm/. The link to other.chm is
  // expected to resolve against it.
  const std::string folder = file.substr(0, file.rfind('/') + 1);
  // The style link became a style element; the missing one stays a link.
  EXPECT_NE(html.find("<style>body { color: red } p > b { x: \"q\" }"), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"missing.css\""), std::string::npos);
  // Neither the script element nor its text may survive.
  EXPECT_EQ(html.find("alert"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  // The meta charset names the code page.
  EXPECT_NE(html.find("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"), std::string::npos);
  // Links to members become doc?name= addresses with the archive's path in front, and the
  // extension changes: page.html to page.chml, sub/one.htm to sub/one.chm.
  EXPECT_NE(html.find("href=\"doc?name=" + file + "/page.chml\""), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"doc?name=" + file + "/sub/one.chm\""), std::string::npos);
  EXPECT_NE(html.find("href=\"#top\""), std::string::npos);
  // An absolute web address stays as written even though it ends in .chm.
  EXPECT_NE(html.find("href=\"http://example.com/x.chm\""), std::string::npos);
  EXPECT_NE(html.find("href=\"doc?name=" + folder + "other.chm/dir/p.chm\""), std::string::npos)
      << html;
  EXPECT_NE(html.find("src=\"data:image/bitmap;base64,R0lGODlhAQABAAAAADs=\""), std::string::npos);
  // An image the archive does not contain keeps its original src.
  EXPECT_NE(html.find("src=\"nothere.gif\""), std::string::npos);
}

TEST_F(CHMPage, AMemberThatCannotBeDecodedIsAnError) {
  // The compressed section's data overwritten: its pages cannot be decoded, and the page
  // says so (it was an empty page).
  std::string bad = httest::ReadFile(Fixture());
  int64_t at = 0;
  {
    // An undamaged document supplies the place to overwrite: the content offset plus the Content
    // member's own offset is a position in the file.
    TCHMDocument chm(Utf8ToString(Fixture()));
    chm.LoadDirectory();
    const TCHMContentObject* content = chm.FindEntry(u"::DataSpace/Storage/MSCompressed/Content");
    ASSERT_NE(content, nullptr);
    at = chm.FContentOffset + content->Offset;
  }
  for (size_t i = 0; i < 64; ++i) bad[size_t(at) + i] = '\xFF';
  TCHMDocument chm(new std::istringstream(bad), u"x.chm", true);
  chm.LoadDirectory();
  // The directory still loads and lists the page, so the error below comes from decoding and not
  // from a failed lookup.
  ASSERT_NE(chm.FindEntry(u"index.htm"), nullptr);
  try {
    ConvertCHMPage(chm, u"index.htm");
    FAIL() << "no error";
  } catch (const ECHMError& e) {
    EXPECT_EQ(httest::U8(e.Message()), "Cannot read \"index.htm\": its compressed section is damaged");
  }
}

TEST_F(CHMPage, OnlyWindowsOfAnArchiveConvert) {
  InitOfficeConverters();
  auto conv = THtDocumentConverter::GetConverter(u"CHM");
  ASSERT_NE(conv, nullptr);
  // A whole archive, and below it a stream clone that belongs to no archive, both convert to empty
  // text without raising.
  EXPECT_EQ(httest::U8(conv->ConvertFile(Utf8ToString(Fixture()), {})), "");
  std::istringstream page("<p>x</p>");
  TStreamClone clone(page, 0, 8);  // no owner
  EXPECT_EQ(httest::U8(conv->ConvertStream(clone, {})), "");
  FinalizeOfficeConverters();
}

TEST(StreamClone, ReadsSeeksAndStopsAtItsEnd) {
  std::istringstream src("0123456789");
  TStreamClone w(src, 2, 5);  // "23456"
  EXPECT_EQ(w.GetSize(), 5);
  src.seekg(2);
  char buf[16] = {};
  w.read(buf, 16);
  EXPECT_EQ(std::string(buf, size_t(w.gcount())), "23456");
  // The read of 16 bytes got only 5 and set the fail bit, which would make the next seek fail.
  w.clear();
  EXPECT_EQ(int64_t(w.seekg(1, std::ios::beg).tellg()), 1);
  EXPECT_EQ(w.get(), '3');
  // From the end: the source goes to the window's end plus the offset.
  w.seekg(-2, std::ios::end);
  EXPECT_EQ(int64_t(w.tellg()), 3);
  EXPECT_EQ(w.get(), '5');
  // The get above moved from 3 to 4, so one more step lands on 5, the window's end; the source
  // still has characters there, but the window must not give them.
  w.seekg(1, std::ios::cur);
  EXPECT_EQ(w.get(), std::char_traits<char>::eof());
}

}  // namespace
