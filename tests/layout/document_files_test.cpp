/*
 * Checks how a document is read from and written to files and streams, once for each engine role.
 * The fixture starts a role's configuration and gives each test its own folder; the tests parse
 * markup in memory, run a saver or loader, and compare raw bytes, so marks, wrappers and character
 * references are checked exactly. Failing saves are provoked with a process-wide file size limit.
 * Local copies fetch their sheets and pictures through callbacks on the document, which must be
 * set before the save. The last tests build small BMP files byte by byte and compare the answers
 * of the two roles.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "canvas/test_canvas.h"
#include "core/encoding/codepage.h"
#include "core/io/files.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/replaced/image_element.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::ReadFile;
using httest::TempDir;
using httest::TempFile;
using httest::U8;

// Bytes of a literal, zero bytes included.
template <size_t N>
std::string B(const char (&s)[N]) {
  // The length comes from the array, less the closing zero, since a string built from the bare
  // pointer would stop at the first zero byte. B("<\0h\0") therefore has four bytes, not one.
  return std::string(s, N - 1);
}

// A 1x1 PNG.
const char kPng[] =
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\r"
    "IDATx\x9c\x63\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae\x42`\x82";
const std::string kPngBytes = B(kPng);

// The documents are given the address of Config, so Config has to outlive them. As a fixture
// member it does, because a document made in a test body is destroyed before the fixture.
struct DocumentFilesTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::string Dir;
  void SetUp() override {
    Config.Start();
    // Registers the image class only where the role's configuration maps img to something else.
    // EmbedAllImagesTwiceChangesNothing casts an img element to TImageElement and needs this.
    if (Config.ElementClasses().GetElementClass(u"img") != &TImageElement::StaticClass())
      Config.RegisterElementClass(u"img", &TImageElement::StaticClass());
    // The name of a parameterized test includes its parameter, so the roles do not share a folder.
    // Some tests count the files in Dir and would fail on another test's leftovers. The closing
    // slash lets tests append a file name directly.
    Dir = TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::create_directories(Dir);
  }
  std::unique_ptr<THtDocument> Doc(StringView Html) {
    auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    d->Parse(String(Html));
    return d;
  }
};
HT_ENGINE_ROLES(DocumentFilesTest);

// The two inputs differ in whether the source has an html element of its own. The file savers add
// an html wrapper to the second and must not double it for the first.
const char16_t* kHtmlRoot = u"<html><head><title>t</title></head><body><p>x</p></body></html>";
const char16_t* kBodyOnly = u"<p>x</p>";

TEST_P(DocumentFilesTest, FirstAndLastBytesOfEachSaver) {
  using Saver = std::function<std::string(THtDocument&, const std::string&)>;
  // Turns a saver that takes a path into one that returns bytes, by reading the file back after
  // the save. Its stream counterpart ignores the path, so both kinds fit in one table.
  const auto file = [](std::function<void(THtDocument&, const String&)> f) -> Saver {
    return [f](THtDocument& d, const std::string& path) {
      f(d, Utf8ToString(path));
      return ReadFile(path);
    };
  };
  const auto stream = [](std::function<void(THtDocument&, std::ostream&)> f) -> Saver {
    return [f](THtDocument& d, const std::string&) {
      std::ostringstream os;
      f(d, os);
      return os.str();
    };
  };
  // The six characters of <html> in UTF-16, low byte first, which makes twelve bytes.
  const std::string u16Html = B("<\0h\0t\0m\0l\0>\0");
  struct Case {
    const char* Name;
    Saver Save;
    const char16_t* Html;
    std::string Head, Tail;
  };
  // Head and Tail are compared with the raw bytes, so Head includes the mark where one is
  // expected. UTF-8 and UTF-16 saves have one; the ANSI and numbered forms have none. The stream
  // form of the numbered save also leaves out the html wrapper that its file form writes, and
  // heDefault on a stream gives UTF-8 with its mark.
  const Case cases[] = {
      {"utf8 html root", file([](THtDocument& d, const String& f) { d.SaveToFileUTF8(f); }),
       kHtmlRoot, "\xEF\xBB\xBF<html><head>", "</html>"},
      {"utf8 body", file([](THtDocument& d, const String& f) { d.SaveToFileUTF8(f); }), kBodyOnly,
       "\xEF\xBB\xBF<html><p>x</p>", "</html>"},
      // The wrapper follows the document type declaration.
      {"utf8 doctype body", file([](THtDocument& d, const String& f) { d.SaveToFileUTF8(f); }),
       u"<!DOCTYPE html><p>x</p>", "\xEF\xBB\xBF<!DOCTYPE html>\r\n<html><p>x</p>", "</html>"},
      {"utf16 body", file([](THtDocument& d, const String& f) { d.SavetoFileUnicode(f); }),
       kBodyOnly, "\xFF\xFE" + u16Html, B("<\0/\0h\0t\0m\0l\0>\0")},
      {"ansi body", file([](THtDocument& d, const String& f) { d.SaveToFileANSI(f, 0); }),
       kBodyOnly, "<html><p>x</p>", "</html>"},
      {"ncr body", file([](THtDocument& d, const String& f) { d.SaveToFileANSIEncoded(f); }),
       kBodyOnly, "<html><p>x</p>", "</html>"},
      {"ncr stream body",
       stream([](THtDocument& d, std::ostream& s) { d.SaveToStreamANSIEncoded(s); }), kBodyOnly,
       "<p>x</p>", "</p>"},
      {"stream utf16",
       stream([](THtDocument& d, std::ostream& s) { d.SavetoStream(s, THtmlEncoding::heUTF16); }),
       kBodyOnly, "\xFF\xFE" + u16Html, B("l\0>\0")},
      {"stream default",
       stream([](THtDocument& d, std::ostream& s) { d.SavetoStream(s, THtmlEncoding::heDefault); }),
       kBodyOnly, "\xEF\xBB\xBF<html><p>", "</html>"},
      {"stream ansi",
       stream([](THtDocument& d, std::ostream& s) { d.SavetoStream(s, THtmlEncoding::heANSI); }),
       kHtmlRoot, "<html><head>", "</html>"},
      {"savetofile heUTF16",
       file([](THtDocument& d, const String& f) { d.SavetoFile(f, THtmlEncoding::heUTF16); }),
       kHtmlRoot, B("\xFF\xFE<\0h\0"), B(">\0")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto d = Doc(c.Html);
    const std::string bytes = c.Save(*d, Dir + "out" + std::to_string(n++) + ".html");
    EXPECT_EQ(bytes.substr(0, c.Head.size()), c.Head);
    // Stops the test here on short output, because the subtraction in the next check is unsigned
    // and would wrap around.
    ASSERT_GE(bytes.size(), c.Tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - c.Tail.size()), c.Tail);
    // Exactly one mark.
    EXPECT_NE(bytes.substr(2, 2), "\xFF\xFE");
    // A repeated UTF-8 mark would start at offset 3, right behind the first one. The check before
    // it looks at offset 2 because the UTF-16 mark has two bytes.
    EXPECT_NE(bytes.substr(3, 3), "\xEF\xBB\xBF");
  }
}

// Every character beyond ASCII is numbered, in text as in attribute values:
// the euro sign is "&#8364;" (not its name), a character outside the basic
// plane one reference to its code point (a reference to each of its halves
// would read back as two replacement characters); the markup characters and
// the no-break space keep their names.
TEST_P(DocumentFilesTest, AsciiWithCharacterReferences) {
  auto d =
      Doc(u"<p title=\"a\u00E9\u20AC\U0001F600\">\u00E9 \u0414\u20AC\U0001F600 \u2192 &lt;&amp;"
          u"\u00A0</p>");
  // The numbers are decimal code points: U+00E9 is 233, U+0414 is 1044, U+20AC is 8364, U+2192 is
  // 8594 and U+1F600, two UTF-16 units in the source, is the single number 128512.
  const std::string text = "&#233; &#1044;&#8364;&#128512; &#8594; &lt;&amp;&nbsp;";
  const std::string path = Dir + "ncr.html";
  d->SaveToFileANSIEncoded(Utf8ToString(path));
  EXPECT_EQ(ReadFile(path),
            "<html><p title=\"a&#233;&#8364;&#128512;\">" + text + "</p></html>");
  std::ostringstream os;
  d->SaveToStreamANSIEncoded(os);
  EXPECT_EQ(os.str(), "<p title=\"a&#233;&#8364;&#128512;\">" + text + "</p>");
  // The other savers still name what has a name.
  const std::string utf8 = Dir + "named.html";
  d->SaveToFileUTF8(Utf8ToString(utf8));
  EXPECT_NE(ReadFile(utf8).find("&euro;"), std::string::npos);
}

TEST_P(DocumentFilesTest, CodePageSaveDeclaresItsCharsetAndRestoresTheEncoding) {
  // Both forms of declaration name the page the file is written in (the meta
  // charset element kept "utf-8" before).
  for (const char16_t* meta :
       {u"<meta charset=\"utf-8\">",
        u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"}) {
    SCOPED_TRACE(U8(meta));
    auto d = Doc(String(u"<html><head>") + meta +
                 u"</head><body><p>\u041F\u0440\u0438</p></body></html>");
    // Taken before the save, because saving in code page 1251 must not change what the document
    // itself reports as its encoding afterwards.
    const THtmlEncoding before = d->Encoding;
    const uint32_t cpBefore = d->Codepage;
    const std::string path = Dir + "cp1251.html";
    d->SaveToFileANSI(Utf8ToString(path), 1251);
    const std::string bytes = ReadFile(path);
    // The three letters U+041F, U+0440 and U+0438 are the single bytes CF, F0 and E8 in code page
    // 1251.
    EXPECT_NE(bytes.find("<p>\xCF\xF0\xE8</p>"), std::string::npos) << bytes;
    // The closing quote is part of the search because both forms of declaration end with the
    // charset name followed by a quote.
    EXPECT_NE(bytes.find("windows-1251\""), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("utf-8"), std::string::npos) << bytes;
    EXPECT_EQ(d->Encoding, before);
    EXPECT_EQ(d->Codepage, cpBefore);
    // The UTF-8 save declares UTF-8 again.
    d->SaveToFileUTF8(Utf8ToString(path));
    EXPECT_NE(ReadFile(path).find("utf-8"), std::string::npos);
  }
}

// Writes past Bytes fail (EFBIG instead of the signal) until the guard goes: a
// failing save for every user, root included.
struct TFileSizeLimit {
  // Holds the soft and hard limits found at construction, which the destructor puts back.
  rlimit Saved{};
  void (*OldHandler)(int) = nullptr;
  // The signal is ignored before the limit drops, since the default action of SIGXFSZ ends the
  // process. The limit applies to the whole process, so a guard's scope should hold little more
  // than the save under test.
  explicit TFileSizeLimit(rlim_t Bytes) {
    ::getrlimit(RLIMIT_FSIZE, &Saved);
    OldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit l = Saved;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    l.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  // Undoes the constructor in reverse: the limit is lifted while the signal is still ignored, and
  // then the former handler returns.
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &Saved);
    ::signal(SIGXFSZ, OldHandler);
  }
};

// A save that cannot complete raises, leaves the file that was there as it was and
// gives the document its encoding back: when the new bytes cannot be written (the
// file size limit), and when the folder of the path is a regular file.
TEST_P(DocumentFilesTest, FailedSaveKeepsTheOldFileAndRestoresTheEncoding) {
  const std::string old = Dir + "page.html";
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before anything reads it.
  std::ofstream(old, std::ios::binary) << "old";
  const std::string blocker = Dir + "blocker";
  std::ofstream(blocker, std::ios::binary) << "old";
  ASSERT_EQ(ReadFile(old), "old");
  auto d = Doc(kBodyOnly);
  // heDefault and 866 are not what the savers below are asked to write, so a saver that left its
  // own encoding or code page behind would show up in the checks.
  d->Encoding = THtmlEncoding::heDefault;
  d->Codepage = 866;
  const std::function<void(const std::string&)> saves[] = {
      [&](const std::string& p) { d->SaveToFileUTF8(Utf8ToString(p)); },
      [&](const std::string& p) { d->SavetoFileUnicode(Utf8ToString(p)); },
      [&](const std::string& p) { d->SaveToFileANSI(Utf8ToString(p), 1251); },
      [&](const std::string& p) { d->SaveToFileANSIEncoded(Utf8ToString(p)); },
  };
  for (const auto& save : saves) {
    {
      // Two bytes are less than any of the four outputs: the UTF-16 save has used them up with its
      // mark alone. The inner block ends the guard before the checks that follow.
      TFileSizeLimit limit(2);
      EXPECT_ANY_THROW(save(old));
    }
    EXPECT_EQ(ReadFile(old), "old");
    EXPECT_EQ(d->Encoding, THtmlEncoding::heDefault);
    EXPECT_EQ(d->Codepage, 866u);
    // The folder part of this path is a regular file, so nothing can be created under it. This
    // failure comes from opening the file, where the one above comes from writing it.
    EXPECT_ANY_THROW(save(blocker + "/page.html"));
    EXPECT_EQ(ReadFile(blocker), "old");
    EXPECT_EQ(d->Encoding, THtmlEncoding::heDefault);
    EXPECT_EQ(d->Codepage, 866u);
  }
  // Nothing was left beside the old file.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Dir)) ++files;
  // The two files are page.html and blocker. Four savers fail twice each, and a temporary file
  // left by any of those eight attempts would raise the count.
  EXPECT_EQ(files, 2u);
}

// A code page the system does not know fails before anything is written.
TEST_P(DocumentFilesTest, UnknownCodePageKeepsTheOldFileAndRestoresTheEncoding) {
  const std::string path = Dir + "page.html";
  std::ofstream(path, std::ios::binary) << "old";
  auto d = Doc(kBodyOnly);
  // Set to values other than the requested code page 4711, so that a failed save which had already
  // switched them would be noticed.
  d->Encoding = THtmlEncoding::heUTF8;
  d->Codepage = 0;
  EXPECT_ANY_THROW(d->SaveToFileANSI(Utf8ToString(path), 4711));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(d->Encoding, THtmlEncoding::heUTF8);
  EXPECT_EQ(d->Codepage, 0u);
}

TEST_P(DocumentFilesTest, LoadFromFileDetectsTheMark) {
  struct Case {
    const char* Name;
    std::string Bytes;
    THtmlEncoding Encoding;
    const char16_t* Text;
  };
  // The ANSI bytes CF F0 E8 are not valid UTF-8, because CF must be followed by a continuation
  // byte and F0 is not one. They are read as code page 1251 while Encoding stays heDefault. In the
  // UTF-16 case the bytes 1F 04 are U+041F, low byte first.
  const Case cases[] = {
      {"utf8 mark", "\xEF\xBB\xBF<p>\xD0\x9F</p>", THtmlEncoding::heUTF8, u"\u041F"},
      {"no mark ascii", "<p>abc</p>", THtmlEncoding::heDefault, u"abc"},
      {"no mark ansi", "<p>\xCF\xF0\xE8</p>", THtmlEncoding::heDefault, u"\u041F\u0440\u0438"},
      {"utf16 mark", B("\xFF\xFE<\0p\0>\0\x1F\x04<\0/\0p\0>\0"), THtmlEncoding::heUTF16, u"\u041F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = TempFile(std::string("load_") + c.Name + ".html", c.Bytes);
    THtDocument d(&TestCanvasClass(), false, &Config);
    d.LoadfromFile(Utf8ToString(path));
    EXPECT_EQ(d.Encoding, c.Encoding);
    EXPECT_EQ(U8(d.Body()->InnerText()).find(U8(c.Text)) != std::string::npos, true)
        << U8(d.Body()->InnerText());
    EXPECT_EQ(U8(d.CurrentFile), path);
  }
  THtDocument missing(&TestCanvasClass(), false, &Config);
  // A missing file raises instead of leaving an empty document.
  EXPECT_ANY_THROW(missing.LoadfromFile(Utf8ToString(Dir + "none.html")));
}

TEST_P(DocumentFilesTest, LoadFromStreamHonoursTheMarkOverTheAskedEncoding) {
  struct Case {
    const char* Name;
    std::string Bytes;
    THtmlEncoding Asked;
    const char16_t* Text;
  };
  // A mark in the bytes wins over the encoding asked for: FF FE makes E9 00 the letter U+00E9 even
  // when UTF-8 or ANSI is requested. Without a mark the request decides, so U+041F is read from 1F
  // 04, from CF or from D0 9F.
  const Case cases[] = {
      {"FF FE, utf8 asked", B("\xFF\xFE<\0p\0>\0\xE9\0"), THtmlEncoding::heUTF8, u"\u00E9"},
      {"FF FE, ansi asked", B("\xFF\xFE<\0p\0>\0\xE9\0"), THtmlEncoding::heANSI, u"\u00E9"},
      {"no mark, utf16 asked", B("<\0p\0>\0\x1F\x04"), THtmlEncoding::heUTF16, u"\u041F"},
      {"no mark, ansi asked", "<p>\xCF", THtmlEncoding::heANSI, u"\u041F"},
      {"no mark, utf8 asked", "<p>\xD0\x9F", THtmlEncoding::heUTF8, u"\u041F"},
      {"utf8 mark, utf16 asked", "\xEF\xBB\xBF<p>\xD0\x9F", THtmlEncoding::heUTF16, u"\u041F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::istringstream is(c.Bytes);
    THtDocument d(&TestCanvasClass(), false, &Config);
    // The code page is passed as 0, and the ANSI case still expects CF to come out as U+041F, its
    // letter in code page 1251.
    d.LoadfromStream(is, c.Asked, 0);
    EXPECT_EQ(U8(d.Body()->InnerText()), U8(c.Text));
  }
}

// Text read as UTF-8 is not decoded a second time in the code page its markup
// declares (an e-acute, which code page 1251 lacks, became "?").
TEST_P(DocumentFilesTest, UnicodeTextIsNotDecodedAgainByItsDeclaration) {
  const std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=windows-1251\"></head><body><p>caf\xC3\xA9 \xD0\x9F</p></body></html>";
  std::istringstream is(page);
  THtDocument s(&TestCanvasClass(), false, &Config);
  // No mark and no requested encoding: the text has to be recognized as UTF-8 from its bytes,
  // against the windows-1251 declaration in its markup. The file loader is checked separately
  // below with the same bytes.
  s.LoadfromStream(is, THtmlEncoding::heDefault, 0);
  EXPECT_EQ(U8(s.Body()->InnerText()), "caf\xC3\xA9 \xD0\x9F");
  THtDocument f(&TestCanvasClass(), false, &Config);
  f.LoadfromFile(Utf8ToString(TempFile("declared.html", page)));
  EXPECT_EQ(U8(f.Body()->InnerText()), "caf\xC3\xA9 \xD0\x9F");
}

// Text read from UTF-16 is Unicode already: a UTF-8 declaration in it does not
// decode it once more ("\u0420\u045F", the bytes of "\u041F" in UTF-8 read in code
// page 1251, became "\u041F").
TEST_P(DocumentFilesTest, UnicodeTextFromUtf16IsNotDecodedAgainByAUtf8Declaration) {
  const std::u16string page = u"\uFEFF<meta charset=\"utf-8\"><p>\u0420\u045F</p>";
  std::string bytes;
  // Writes each unit low byte first, so the leading U+FEFF becomes the bytes FF FE, the mark from
  // which the loader recognizes UTF-16.
  for (char16_t c : page) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  std::istringstream is(bytes);
  THtDocument d(&TestCanvasClass(), false, &Config);
  d.LoadfromStream(is, THtmlEncoding::heDefault, 0);
  // D0 A0 D1 9F is the UTF-8 form of U+0420 U+045F, the two letters unchanged.
  EXPECT_NE(U8(d.Body()->InnerText()).find("\xD0\xA0\xD1\x9F"), std::string::npos)
      << U8(d.Body()->InnerText());
}

TEST_P(DocumentFilesTest, SavedFilesLoadBackToTheSameMarkup) {
  auto d =
      Doc(u"<html><head><title>T</title></head><body><p class=a>\u00E9 \u20AC \u041F "
          u"\U0001F600 &amp; &lt;</p></body></html>");
  // Taken before any save, so it also serves to show that an earlier saver in the loop did not
  // alter the document's markup.
  const String html = d->Body()->OuterHTML();
  const std::function<void(THtDocument&, const String&)> saves[] = {
      [](THtDocument& x, const String& f) { x.SaveToFileUTF8(f); },
      [](THtDocument& x, const String& f) { x.SavetoFileUnicode(f); },
      [](THtDocument& x, const String& f) { x.SaveToFileANSIEncoded(f); },
  };
  int n = 0;
  for (const auto& save : saves) {
    const String path = Utf8ToString(Dir + "rt" + std::to_string(n++) + ".html");
    save(*d, path);
    THtDocument back(&TestCanvasClass(), false, &Config);
    back.LoadfromFile(path);
    // Loading sets Encoding from the file, so it is made equal to the source document's before the
    // markup is compared.
    back.Encoding = d->Encoding;
    EXPECT_EQ(U8(back.Body()->OuterHTML()), U8(html));
  }
}

TEST_P(DocumentFilesTest, OuterAndFormattedHTML) {
  auto d =
      Doc(u"<!DOCTYPE html><html lang=ru><head></head><body><div><p>x</p></div></body></html>");
  // The document type is followed by a line break of two characters, CR and LF, and the unquoted
  // lang value comes out in quotes.
  EXPECT_EQ(
      U8(d->OuterHTML()),
      "<!DOCTYPE html>\r\n<html lang=\"ru\"><head></head><body><div><p>x</p></div></body></html>");
  // The argument is the indent for each level: body, one level below html, starts after two
  // spaces.
  const std::string f = U8(d->FormattedHTML(2));
  EXPECT_TRUE(f.starts_with("<!DOCTYPE html>\r\n<html lang=\"ru\">")) << f;
  EXPECT_NE(f.find("\r\n  <body>"), std::string::npos) << f;
  EXPECT_TRUE(f.ends_with("\r\n</html>")) << f;
}

TEST_P(DocumentFilesTest, LocalCopyStoresLinkedSheetsAndPictures) {
  auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  d->Parse(
      u"<html><head><link rel=stylesheet href=\"/css/site.css?v=2\">"
      u"<link rel=\"alternate stylesheet\" href=\"/css/site.css?v=2\">"
      u"<link rel=stylesheet href=\"throw.css\"><link rel=stylesheet href=\"missing.css\">"
      u"<link rel=stylesheet href=\"..\"></head>"
      u"<body><img src=\"img/a.png\"><img src=\"data:image/png;base64,AAAA\"><img "
      u"src=\"gone.png\"></body></html>");
  // The callback covers three outcomes: text to store, an exception, and an empty string for
  // missing.css. Neither of the last two may stop the save; those links keep the reference they
  // had.
  d->OnGetUrl = [](THtDocument*, StringView Url, TElement*) -> String {
    if (Url == u"/css/site.css?v=2") return u"p { color: red }";
    if (Url == u"..") return u"b { color: blue }";
    if (Url == u"throw.css") throw Exception(u"no network");
    return String();
  };
  d->OnGetImage = [](THtDocument*, StringView Url, TElement*) -> TBytes {
    if (Url == u"img/a.png") return TBytes(kPngBytes.begin(), kPngBytes.end());
    return {};
  };
  const std::string page = Dir + "site/page.html";
  std::filesystem::create_directories(Dir + "site");
  d->SavetoLocalFile(Utf8ToString(page), THtmlEncoding::heUTF8);
  const std::string files = page + ".files/";
  // The name comes from "/css/site.css?v=2" by dropping the query and the leading slash and
  // turning the remaining slash into an underscore. A sheet is stored as UTF-8 with a mark,
  // whereas a picture keeps its exact bytes.
  EXPECT_EQ(ReadFile(files + "css_site.css"), "\xEF\xBB\xBFp { color: red }");
  // The reference ".." gives no usable file name, so a number stands in. It is the link's position
  // counted from zero, with the alternate and the failed links counted too.
  EXPECT_EQ(ReadFile(files + "4"),
            "\xEF\xBB\xBF"
            "b { color: blue }");
  EXPECT_EQ(ReadFile(files + "img_a.png"), kPngBytes);
  // Nothing was written beside the copy's folder.
  std::vector<std::string> site;
  for (const auto& e : std::filesystem::directory_iterator(Dir + "site"))
    site.push_back(e.path().filename().string());
  // A directory iterator gives entries in no fixed order, so the names are sorted before the
  // comparison.
  std::sort(site.begin(), site.end());
  EXPECT_EQ(site, (std::vector<std::string>{"page.html", "page.html.files"}));
  const std::string html = ReadFile(page);
  EXPECT_NE(html.find("<link href=\"page.html.files/css_site.css\" rel=\"stylesheet\"/>"),
            std::string::npos)
      << html;
  // An alternate sheet is not redirected to the copy, even though its reference is the same as
  // that of the stored sheet.
  EXPECT_NE(html.find("href=\"/css/site.css?v=2\" rel=\"alternate stylesheet\""),
            std::string::npos);
  EXPECT_NE(html.find("href=\"throw.css\""), std::string::npos);
  EXPECT_NE(html.find("href=\"missing.css\""), std::string::npos);
  EXPECT_NE(html.find("href=\"page.html.files/4\""), std::string::npos);
  EXPECT_NE(html.find("src=\"page.html.files/img_a.png\""), std::string::npos) << html;
  // The image callback returned no bytes, so the reference stays and, as the next check shows, no
  // empty file is made.
  EXPECT_NE(html.find("src=\"gone.png\""), std::string::npos);
  EXPECT_EQ(std::filesystem::exists(files + "gone.png"), false);
}

TEST_P(DocumentFilesTest, StoredNamesStayInsideTheFolder) {
  auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  d->OnGetUrl = [](THtDocument*, StringView, TElement*) -> String { return u"x"; };
  d->Parse(
      u"<link rel=stylesheet href=\"../../evil.css\"><link rel=stylesheet href=\"/\">"
      u"<link rel=stylesheet href=\"...\"><link rel=stylesheet href=\"a\\..\\b.css\">"
      u"<link rel=stylesheet href=\"/etc/x?.css\"><p>x</p>");
  const std::string page = Dir + "p.html";
  d->SavetoLocalFile(Utf8ToString(page), THtmlEncoding::heUTF8);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(page + ".files"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Slashes and backslashes become underscores, so "../../evil.css" turns into one plain name and
  // cannot climb out of the folder. "/" and "..." leave nothing usable and take their link
  // positions 1 and 2. "/etc/x?.css" loses everything from the question mark on and becomes etc_x.
  EXPECT_EQ(names, (std::vector<std::string>{".._.._evil.css", "1", "2", "a_.._b.css", "etc_x"}));
  EXPECT_FALSE(std::filesystem::exists(Dir + "../evil.css"));
}

TEST_P(DocumentFilesTest, CollidingReferencesKeepFilesOfTheirOwn) {
  auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  // Each sheet contains its own reference, and each picture below consists of its reference's
  // bytes, so a stored file shows which reference it was written for.
  d->OnGetUrl = [](THtDocument*, StringView Url, TElement*) -> String {
    return u"/* " + String(Url) + u" */";
  };
  d->OnGetImage = [](THtDocument*, StringView Url, TElement*) -> TBytes {
    const std::string s = U8(Url);
    return TBytes(s.begin(), s.end());
  };
  // Sheets and pictures share one set of names. The second a.css becomes a_2.css, so the link that
  // really is a_2.css must move to a_2_2.css, and the picture a.css, finding both a.css and
  // a_2.css taken, gets a_3.css. Without an extension the number goes at the end, as in x_y_2.
  d->Parse(
      u"<html><head><link rel=stylesheet href=\"a.css?v=1\"><link rel=stylesheet "
      u"href=\"a.css?v=2\"><link rel=stylesheet href=\"x/y\"><link rel=stylesheet href=\"x_y\">"
      u"<link rel=stylesheet href=\"a_2.css\"></head><body><img src=\"a.css\"></body></html>");
  const std::string page = Dir + "p.html";
  d->SavetoLocalFile(Utf8ToString(page), THtmlEncoding::heUTF8);
  const std::string files = page + ".files/";
  const std::string bom = "\xEF\xBB\xBF";
  // Each reference names the file that holds its own contents.
  const struct {
    const char* Ref;
    const char* Stored;
    std::string Bytes;
  } cases[] = {
      {"a.css?v=1", "a.css", bom + "/* a.css?v=1 */"},
      {"a.css?v=2", "a_2.css", bom + "/* a.css?v=2 */"},
      {"x/y", "x_y", bom + "/* x/y */"},
      {"x_y", "x_y_2", bom + "/* x_y */"},
      {"a_2.css", "a_2_2.css", bom + "/* a_2.css */"},
      {"a.css", "a_3.css", "a.css"},
  };
  const std::string html = ReadFile(page);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ref);
    EXPECT_EQ(ReadFile(files + c.Stored), c.Bytes);
    // The equals sign and both quotes make this match a whole attribute value, either href or src.
    EXPECT_NE(html.find("=\"p.html.files/" + std::string(c.Stored) + "\""), std::string::npos)
        << html;
  }
  size_t count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(files)) ++count;
  // One file for each reference: nothing was overwritten and nothing extra was stored.
  EXPECT_EQ(count, std::size(cases));
}

TEST_P(DocumentFilesTest, EmbedAllImagesTwiceChangesNothing) {
  auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  d->OnGetImage = [](THtDocument*, StringView Url, TElement*) -> TBytes {
    if (Url == u"a.png") return TBytes(kPngBytes.begin(), kPngBytes.end());
    return {};
  };
  d->Parse(u"<html><body><img src=\"a.png\"><img src=\"none.png\"></body></html>");
  d->EmbedAllImages();
  const String once = d->OuterHTML();
  const std::string html = U8(once);
  // The text after the comma is the PNG signature in base64. The image without data keeps its
  // plain reference.
  EXPECT_NE(html.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos) << html;
  EXPECT_NE(html.find("src=\"none.png\""), std::string::npos) << html;
  auto* img = dynamic_cast<TImageElement*>(d->Body()->Element(0));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(U8(img->InlinePrefix), "data:image/png;base64,");
  // The first picture's source is a data URL by now, and it must be neither fetched nor wrapped
  // again.
  d->EmbedAllImages();
  EXPECT_EQ(U8(d->OuterHTML()), html);
}

TEST_P(DocumentFilesTest, ImageFileBytesNeverFail) {
  // An empty name, blanks, a missing file and a folder each give an empty result rather than an
  // exception.
  EXPECT_TRUE(THtDocument::ImageFiletoBytes(u"", &Config).empty());
  EXPECT_TRUE(THtDocument::ImageFiletoBytes(u"  ", &Config).empty());
  EXPECT_TRUE(THtDocument::ImageFiletoBytes(Utf8ToString(Dir + "none.png"), &Config).empty());
  EXPECT_TRUE(THtDocument::ImageFiletoBytes(Utf8ToString(Dir), &Config).empty());
  EXPECT_TRUE(THtDocument::ImageFiletoString(u"", &Config).empty());
  EXPECT_TRUE(THtDocument::ImageFiletoString(Utf8ToString(Dir + "none.png"), &Config).empty());
  const std::string path = TempFile("pic.png", kPngBytes);
  const TBytes bytes = THtDocument::ImageFiletoBytes(Utf8ToString(path), &Config);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kPngBytes);
  // Without a configuration the main one answers.
  const TBytes main = THtDocument::ImageFiletoBytes(Utf8ToString(path));
  EXPECT_EQ(std::string(main.begin(), main.end()), kPngBytes);
}

// A 2 x 2 BMP with a palette of BitCount bits (1, 4 or 8) and the pixels
// red, green / blue, white (top row first), rows bottom-up.
std::string PaletteBmp(int BitCount) {
  // Four entries of four bytes in the order blue, green, red, zero: red, green, blue and white.
  const std::string palette = B("\0\0\xFF\0\0\xFF\0\0\xFF\0\0\0\xFF\xFF\xFF\0");
  const size_t entries = size_t(1) << BitCount;
  // One bit allows only two entries, so just red and green are kept. With 8 bits the sixteen bytes
  // are then padded with zeros to 256 entries, 1024 bytes.
  std::string pal = palette.substr(0, std::min<size_t>(16, entries * 4));
  pal.resize(entries * 4, '\0');
  // Indexes: red 0, green 1, blue 2, white 3 (1 bit: 0 and 1 only, white as 1).
  std::string rows;
  // Each row is padded to four bytes, and the bottom row, blue and white, comes first.
  if (BitCount == 8) rows = B("\x02\x03\0\0\x00\x01\0\0");
  // Two pixels share a byte with the left one in the high half, so 23 is blue then white.
  if (BitCount == 4) rows = B("\x23\0\0\0\x01\0\0\0");
  // The highest bit is the leftmost pixel: 40 is binary 01000000, index 0 then 1, so red then
  // green.
  if (BitCount == 1) rows = B("\x40\0\0\0\x40\0\0\0");
  // Writes each value in the given number of bytes, lowest first: {1, 2} gives 01 00.
  const auto le = [](std::initializer_list<std::pair<uint32_t, int>> Fields) {
    std::string out;
    for (auto [v, n] : Fields)
      for (int i = 0; i < n; ++i) out += char((v >> (8 * i)) & 0xFF);
    return out;
  };
  // The pixels start after the 14-byte file header, the 40-byte info header and the palette. For 8
  // bits that is 54 + 1024 = 1078, and the eight bytes of rows make the size 1086.
  const uint32_t off = 14 + 40 + uint32_t(pal.size()), size = off + uint32_t(rows.size());
  const std::string file = "BM" + le({{size, 4}, {0, 4}, {off, 4}});
  const std::string info = le({{40, 4}, {2, 4}, {2, 4}, {1, 2}, {uint32_t(BitCount), 2}, {0, 4},
                               {0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 4}});
  return file + info + pal + rows;
}

// The 24-bit BMP the wx role writes for PaletteBmp: the pixels as blue, green,
// red bytes, rows bottom-up padded to four bytes.
std::string Rewritten(const std::string& Rows) {
  std::string file = "BM";
  // The two headers take 54 bytes and a 24-bit image has no palette, so sixteen bytes of rows make
  // a file of 70.
  const uint32_t size = 54 + uint32_t(Rows.size());
  for (uint32_t v : {size, 0u, 54u, 40u, 2u, 2u})
    for (int i = 0; i < 4; ++i) file += char((v >> (8 * i)) & 0xFF);
  // One plane, 24 bits a pixel, no compression.
  file += B("\x01\0\x18\0\0\0\0\0");
  for (int i = 0; i < 4; ++i) file += char((uint32_t(Rows.size()) >> (8 * i)) & 0xFF);
  // The horizontal and vertical resolution, 2835 pixels a metre each, and two zero color counts.
  // The comparison is byte for byte, so these fields have to match as well.
  file += B("\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0");
  return file + Rows;
}

TEST_P(DocumentFilesTest, BmpFilesAnswerAsTheRoleWritesThem) {
  const bool wx = RoleDiffers(GetParam(), TRoleDifference::rdBitmapFileBytes);
  // A row is two pixels of three bytes plus two of padding. Blue and white, the bottom row, come
  // first, then red and green.
  const std::string rows8 = B("\xFF\0\0\xFF\xFF\xFF\0\0\0\0\xFF\0\xFF\0\0\0");
  // 1 bit: red, green in both rows.
  const std::string rows1 = B("\0\0\xFF\0\xFF\0\0\0\0\0\xFF\0\xFF\0\0\0");
  // The file name's extension, in any letter case, selects the rewriting: the same palette bytes
  // named bitmap.png come back untouched. In the wx role a .bmp that is cut short, compressed or
  // no BMP at all gives nothing, while the main role returns the file's bytes in every case. The
  // compression field that compressed.bmp alters is at offset 30, 14 bytes of file header plus 16
  // of info header.
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Wx;  // the wx role's answer; the main role's is Bytes
  } cases[] = {
      {"X.BMP", PaletteBmp(8), Rewritten(rows8)},
      {"four.bmp", PaletteBmp(4), Rewritten(rows8)},
      {"mono.Bmp", PaletteBmp(1), Rewritten(rows1)},
      {"same24.bmp", Rewritten(rows8), Rewritten(rows8)},
      {"truncated.bmp", PaletteBmp(8).substr(0, PaletteBmp(8).size() - 1), ""},
      {"compressed.bmp", PaletteBmp(8).replace(30, 1, "\x01"), ""},
      {"notabmp.bmp", kPngBytes, ""},
      {"bitmap.png", PaletteBmp(8), PaletteBmp(8)},
      {"empty.bmp", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = TempFile(c.Name, c.Bytes);
    const TBytes got = THtDocument::ImageFiletoBytes(Utf8ToString(path), &Config);
    EXPECT_EQ(std::string(got.begin(), got.end()), wx ? c.Wx : c.Bytes);
  }
}

TEST_P(DocumentFilesTest, ImageFileStringTakesOneOrTwoBytesACharacter) {
  // Three bytes, an odd number, to show what becomes of the last one when two bytes make a
  // character.
  const std::string path = TempFile("ab.bin", "AB\xE9");
  const String s = THtDocument::ImageFiletoString(Utf8ToString(path), &Config);
  // With one byte a character, 41 42 E9 gives three characters. With two, 41 42 is read low byte
  // first as U+4241, and the single E9 left over becomes U+00E9.
  if (RoleDiffers(GetParam(), TRoleDifference::rdBitmapFileBytes))
    EXPECT_EQ(s, String(u"AB\u00E9"));
  else
    EXPECT_EQ(s, String(u"\u4241\u00E9"));
}

}  // namespace
}  // namespace ht
