// Outside pages made inert: nothing that runs or fetches by itself is left.
#include <gtest/gtest.h>

#include <string>

#include "core/html/html_node.h"
#include "office/base/html_inert.h"
#include "test_util.h"

using namespace ht;

namespace {

// Each case parses a fragment into a tree, lets MakeInertHTML change that tree in place, and
// compares its serialised InnerHTML with an exact string. The expected strings therefore also
// carry the serialiser's habits: an img closes with "/>", an empty rect gets an end tag, and a tab
// in a value becomes "&#9;". Own is the prefix of the document's own picture addresses. Style
// sheet text and the address test are also checked directly, through MakeInertCSS and
// IsForeignAddress.
std::string Inert(const std::string& Html, const char16_t* Own = u"") {
  THtmlNode root;
  root.Parse(Utf8ToString(Html));
  MakeInertHTML(root, Own);
  return httest::U8(root.InnerHTML());
}

// A script or iframe goes with its content, but an object loses only its tags: its children move
// up, so the fallback text stays between "a" and "b". A meta is judged by its attributes: the
// refresh goes, the charset stays.
TEST(HtmlInert, ElementsThatRunOrFetchAreRemoved) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"<p>a<script>alert(1)</script>b</p>", "<p>ab</p>"},
      {"<p>a<iframe src=\"file:///etc/passwd\"></iframe>b</p>", "<p>ab</p>"},
      {"<p>a<object data=\"x.swf\">fallback <b>text</b></object>b</p>", "<p>afallback <b>text</b>b</p>"},
      {"<object data=\"x.swf\"></object><embed src=\"y\"><p>c</p>", "<p>c</p>"},
      {"<frameset><frame src=\"http://x/\"></frameset>", ""},
      {"<link rel=\"stylesheet\" href=\"http://x/s.css\"><base href=\"http://x/\"><p>d</p>",
       "<p>d</p>"},
      {"<meta http-equiv=\"refresh\" content=\"0;url=http://x/\"><meta charset=\"utf-8\"><p>e</p>",
       "<meta charset=\"utf-8\"/><p>e</p>"},
      {"<svg><script>alert(1)</script><rect/></svg>", "<svg><rect></rect></svg>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Inert(c.In), c.Out) << c.In;
}

TEST(HtmlInert, HandlersGoAndForeignAddressesMoveWhereNothingReadsThem) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"<p onclick=\"x()\" ONMOUSEOVER=\"y()\" title=\"t\">a</p>", "<p title=\"t\">a</p>"},
      {"<img src=\"http://h/p.png\" alt=\"p\">", "<img alt=\"p\" data-src=\"http://h/p.png\"/>"},
      {"<img src=\"//h/p.png\">", "<img data-src=\"//h/p.png\"/>"},
      {"<img src=\" \tHTTPS://h/p.png\">", "<img data-src=\" &#9;HTTPS://h/p.png\"/>"},
      {"<img src=\"file:///c:/x.png\">", "<img data-src=\"file:///c:/x.png\"/>"},
      // Relative addresses, data: and the document's own pictures stay.
      {"<img src=\"pics/a.png\">", "<img src=\"pics/a.png\"/>"},
      {"<img src=\"data:image/png;base64,AA==\">", "<img src=\"data:image/png;base64,AA==\"/>"},
      {"<img srcset=\"a.png 1x, http://h/b.png 2x\">",
       "<img data-srcset=\"a.png 1x, http://h/b.png 2x\"/>"},
      {"<img srcset=\"a.png 1x, b.png 2x\">", "<img srcset=\"a.png 1x, b.png 2x\"/>"},
      {"<table background=\"http://h/t.gif\"></table>",
       "<table data-background=\"http://h/t.gif\"></table>"},
      {"<video poster=\"http://h/v.jpg\"><source src=\"http://h/v.mp4\"></video>",
       "<video data-poster=\"http://h/v.jpg\"><source data-src=\"http://h/v.mp4\"></source></video>"},
      {"<svg><image href=\"http://h/i.png\"/></svg>",
       "<svg><image data-href=\"http://h/i.png\"></image></svg>"},
      // Links stay links unless they run code or open a local file.
      {"<a href=\"https://h/\" ping=\"http://t/\">w</a>", "<a href=\"https://h/\">w</a>"},
      {"<a href=\"java\tscript:alert(1)\">j</a>", "<a>j</a>"},
      {"<a href=\"data:text/html,<script>x</script>\">d</a><area href=\"file:///etc\">",
       "<a>d</a><area></area>"},
      {"<a href=\"doc?name=/m/x.eml/a.pdf\">f</a>", "<a href=\"doc?name=/m/x.eml/a.pdf\">f</a>"},
      {"<p style=\"background: url('http://h/b.png') red\">s</p>",
       "<p style=\"background: url() red\">s</p>"},
  };
  // These cases run with an empty Own, which must not count as a prefix of every address, or no
  // src would move.
  for (const auto& c : cases) EXPECT_EQ(Inert(c.In), c.Out) << c.In;
  // The document's own picture addresses stay, whatever their prefix looks like.
  EXPECT_EQ(Inert("<img src=\"img:0\"><img src=\"imgx:1\">", u"img:"),
            "<img src=\"img:0\"/><img data-src=\"imgx:1\"/>");
}

// A foreign url() is emptied with its quotes, leaving the declaration parseable. Every @import is
// renamed, even for the relative 'x.css', to a rule CSS parsers ignore. A quoted address is
// emptied inside image-set, which fetches it, but kept in content, where it is only text.
TEST(HtmlInert, StyleSheetsFetchNothing) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"p {background: url(http://h/a.png) no-repeat}", "p {background: url() no-repeat}"},
      {"p {background: url( \"//h/a.png\" )}", "p {background: url()}"},
      {"p {background: url(a.png)}", "p {background: url(a.png)}"},
      {"p {background: url(data:image/png;base64,AA==)}",
       "p {background: url(data:image/png;base64,AA==)}"},
      {"@import url(http://h/s.css); @IMPORT 'x.css'; p {}",
       "@x-import url(); @x-import 'x.css'; p {}"},
      {"@font-face {src: url(\"https://h/f.woff\") format('woff')}",
       "@font-face {src: url() format('woff')}"},
      {"p {background: image-set(\"http://h/a.png\" 1x)}", "p {background: image-set(\"\" 1x)}"},
      {"p {content: 'see http://h/'}", "p {content: 'see http://h/'}"},
  };
  for (const auto& c : cases) EXPECT_EQ(httest::U8(MakeInertCSS(Utf8ToString(c.In))), c.Out) << c.In;
  // The same rewriting must reach a style element inside a parsed page.
  EXPECT_EQ(Inert("<style>p {background: url(http://h/b.png)}</style><p>x</p>"),
            "<style>p {background: url()}</style><p>x</p>");
}

TEST(HtmlInert, ForeignAddresses) {
  // Letter case, a leading space and backslashes in place of slashes make no difference, and a
  // drive letter counts as a scheme.
  for (const char16_t* a : {u"http://h/", u"HTTPS://h/", u"//h/x", u"\\\\h\\x", u"file:///x",
                            u"ftp://h/", u"c:\\x.png", u" javascript:x", u"jar:file:x!/y"})
    EXPECT_TRUE(IsForeignAddress(a)) << httest::U8(a);
  // A colon after a slash or question mark starts no scheme, so "a/b:c" is relative; data: is the
  // one scheme here that passes.
  for (const char16_t* a : {u"", u"a.png", u"/a.png", u"../a.png", u"data:image/png,x", u"#x",
                            u"doc?name=/a/b:c", u"img?0", u"a/b:c"})
    EXPECT_FALSE(IsForeignAddress(a)) << httest::U8(a);
}

}  // namespace
