// The EPUB reader over books ebooklib (python3-ebooklib) writes: the package found
// through the container (or without it), metadata, the embedded picture and fonts
// (the WOFF made from a TrueType font decoded by woff2sfnt of woff-tools), and the
// text of the chapters against pandoc's plain-text writer.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/encoding/base64.h"
#include "css/css_engine.h"
#include "office/ooxml/epub_document.h"
#include "test_util.h"

using namespace ht;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The fixture folder, written once per test run.
const std::string& Fixtures() {
  static std::string dir;
  if (!dir.empty()) return dir;
  const std::string out = httest::TempDir() + "epub/";
  int status = 0;
  httest::RunCommand(std::string(httest::Python()) + " '" + httest::DataPath("epub_fixtures.py") + "' '" + out +
                         "' '" + kFont + "' 2>&1",
                     &status);
  if (status == 0) dir = out;
  return dir;
}

std::unique_ptr<TEPUBDocument> Load(const std::string& Name, bool TextOnly = false) {
  InitCssEngine();
  const std::string bytes = httest::ReadFile(Fixtures() + Name);
  auto d = std::make_unique<TEPUBDocument>();
  d->SetTextOnly(TextOnly);
  d->LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  return d;
}

// The bytes of the first data address after Marker (its Base64 up to the quote or
// parenthesis that ends it).
std::string DataAfter(const std::string& HTML, const std::string& Marker) {
  const size_t p = HTML.find(Marker);
  if (p == std::string::npos) return {};
  const size_t start = p + Marker.size();
  const size_t end = HTML.find_first_of("\"')", start);
  const TBytes b = Base64DecodetoBytes(Utf8ToString(HTML.substr(start, end - start)));
  return std::string(b.begin(), b.end());
}

// Tables of an sfnt font by tag; the head table without its checksum adjustment.
std::map<std::string, std::string> Tables(const std::string& F) {
  std::map<std::string, std::string> t;
  if (F.size() < 12) return t;
  const auto u16 = [&](size_t o) { return (uint8_t(F[o]) << 8) | uint8_t(F[o + 1]); };
  const auto u32 = [&](size_t o) { return (uint32_t(u16(o)) << 16) | uint32_t(u16(o + 2)); };
  const int n = u16(4);
  for (int i = 0; i < n && 12 + 16 * size_t(i + 1) <= F.size(); ++i) {
    const size_t r = 12 + 16 * size_t(i);
    const std::string tag = F.substr(r, 4);
    const uint32_t off = u32(r + 8), len = u32(r + 12);
    if (off + uint64_t(len) > F.size()) continue;
    std::string data = F.substr(off, len);
    if (tag == "head" && data.size() >= 12) data.replace(8, 4, 4, '\0');
    t[tag] = data;
  }
  return t;
}

std::string Normalize(std::string S) {
  S = std::regex_replace(S, std::regex("\\s+"), " ");
  const size_t a = S.find_first_not_of(' '), b = S.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : S.substr(a, b - a + 1);
}

TEST(EPUBOracle, PackageMetadataPicturesAndFonts) {
  ASSERT_FALSE(Fixtures().empty()) << "ebooklib could not write the fixtures";
  auto d = Load("book.epub");
  EXPECT_EQ(httest::U8(d->BaseFolder()), "OEBPS/");
  EXPECT_EQ(httest::U8(d->Title), "Book");
  EXPECT_EQ(httest::U8(d->Author), "A B ");
  const std::string html = httest::U8(d->AsHTML());
  EXPECT_NE(html.find("<h1>Chapter one</h1>"), std::string::npos);
  EXPECT_NE(html.find("<h2>Chapter two</h2>"), std::string::npos);
  // Text/c1.xhtml names ../Images/p.png: the picture is embedded.
  EXPECT_EQ(DataAfter(html, "src=\"data:image/bitmap;base64,"), httest::ReadFile(Fixtures() + "p.png"));
  EXPECT_EQ(DataAfter(html, "xlink:href=\"data:image/png;base64,"), httest::ReadFile(Fixtures() + "p.png"));
  // The missing picture keeps its address.
  EXPECT_NE(html.find("src=\"../Images/missing.png\""), std::string::npos);

  // ../Fonts/y.woff goes in byte for byte; ../Fonts/x.ttf as WOFF that woff2sfnt
  // turns back into the font's tables.
  const std::string marker = "url('data:font/woff;base64,";
  const size_t first = html.find(marker);
  ASSERT_NE(first, std::string::npos) << html.substr(0, 400);
  const size_t second = html.find(marker, first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(DataAfter(html.substr(second), marker), httest::ReadFile(Fixtures() + "y.woff"));
  const std::string woff = DataAfter(html.substr(first), marker);
  ASSERT_EQ(woff.substr(0, 4), "wOFF");
  const std::string woffFile = httest::TempFile("x_from_epub.woff", woff);
  int status = 0;
  const std::string sfnt = httest::RunCommand("woff2sfnt '" + woffFile + "'", &status);
  ASSERT_EQ(status, 0);
  const auto got = Tables(sfnt), want = Tables(httest::ReadFile(kFont));
  ASSERT_FALSE(want.empty());
  // The font engine writes the tables it knows (a font editor's time stamp stays
  // out) and recomputes the header, metrics header, names and PostScript table;
  // the outlines, their index, the character map and the metrics are the font's.
  for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"})
    EXPECT_TRUE(got.count(tag)) << tag;
  for (const char* tag : {"cmap", "glyf", "loca", "hmtx"}) {
    ASSERT_TRUE(got.count(tag) && want.count(tag)) << tag;
    EXPECT_TRUE(got.at(tag) == want.at(tag)) << tag;
  }
  EXPECT_EQ(sfnt.substr(0, 4), std::string("\0\1\0\0", 4));
  EXPECT_NE(html.find("format( 'woff')"), std::string::npos);
}

TEST(EPUBOracle, WithoutContainerThePackageIsAtOebps) {
  ASSERT_FALSE(Fixtures().empty());
  auto d = Load("nocontainer.epub");
  EXPECT_EQ(httest::U8(d->BaseFolder()), "OEBPS/");
  EXPECT_NE(httest::U8(d->AsHTML()).find("Second chapter text."), std::string::npos);
}

TEST(EPUBOracle, ChapterTextEqualsPandoc) {
  ASSERT_FALSE(Fixtures().empty());
  for (const char* name : {"plain.epub", "book.epub"}) {
    auto d = Load(name, true);
    const std::string ours = Normalize(httest::U8(d->AsText(nullptr)));
    int status = 0;
    std::string theirs = httest::RunCommand("pandoc -f epub -t plain '" + Fixtures() + name + "'", &status);
    ASSERT_EQ(status, 0);
    // Pandoc numbers list items, marks bullets and writes pictures as their
    // alternative text in brackets; the reader's text has none of these.
    theirs = std::regex_replace(theirs, std::regex("(^|\n)[ \t]*([0-9]+\\.|-)[ \t]+"), "$1");
    theirs = std::regex_replace(theirs, std::regex("\\[[^\\]\n]*\\]"), "");
    EXPECT_EQ(ours, Normalize(theirs)) << name;
  }
}

TEST(EPUBOracle, TextModeStopsWhenAsked) {
  ASSERT_FALSE(Fixtures().empty());
  auto d = Load("plain.epub", true);
  int chapters = 0;
  EXPECT_EQ(httest::U8(d->AsText([&](void*, StringView) { return ++chapters < 1; })), "");
  EXPECT_EQ(chapters, 1);
}

}  // namespace

namespace {

TEST(EPUBOracle, HtcliConvertServesEPUB) {
  ASSERT_FALSE(Fixtures().empty());
  int status = 0;
  const std::string html = httest::RunCommand(httest::Htcli("convert '" + Fixtures() + "book.epub'"), &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(html.find("<h1>Chapter one</h1>"), std::string::npos);
  EXPECT_NE(html.find("url('data:font/woff;base64,"), std::string::npos);
  EXPECT_NE(html.find("src=\"data:image/bitmap;base64,"), std::string::npos);
  const std::string text = httest::RunCommand(httest::Htcli("convert '" + Fixtures() + "plain.epub' --text"), &status);
  ASSERT_EQ(status, 0);
  std::string theirs = httest::RunCommand("pandoc -f epub -t plain '" + Fixtures() + "plain.epub'");
  theirs = std::regex_replace(theirs, std::regex("(^|\n)[ \t]*([0-9]+\\.|-)[ \t]+"), "$1");
  EXPECT_EQ(Normalize(text), Normalize(theirs));
}

}  // namespace
