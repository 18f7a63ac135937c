// HTMLtoSVG: an HTML text laid out in printed pages on the SVG canvas (Qt fonts)
// and joined into one HTML text, compared exactly. The pages' sizes come from
// the @page rule (A4 without one); text is in Liberation Sans, whose ascent is
// 11 px at 12px and 14 px at 16px (rounded to whole pixels, as Chromium takes it).
#include <gtest/gtest.h>

#include "canvas/document_converter.h"
#include "core/base/string.h"
#include "imaging/image_converter.h"
#include "platform/qt/qt_canvas.h"
#include "qt_test_app.h"

namespace ht {
namespace {

const std::string kRoot =
    "<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" ";

struct Case {
  const char* name;
  const char16_t* html;
  const char16_t* style;
  std::string expected;
};

TEST(HTMLtoSVG, PagedTextExactly) {
  httest::TestApp();
  InstallQtCanvas();
  const auto conv = THtDocumentConverter::ImageConverter();
  ASSERT_NE(conv, nullptr);
  const Case cases[] = {
      {"two pages of a 60 x 40 mm page rule with 5 mm margins: one translation group a page, "
       "classes over both pages",
       u"<style>@page { size: 60mm 40mm; margin: 5mm } body { margin: 0; font: 12px "
       u"\"Liberation Sans\" }</style><p style=\"margin:0\">First &amp; page</p>"
       u"<div style=\"page-break-before: always; width: 50px; height: 20px; background: "
       u"#ff0000\"></div><p style=\"margin:0\"><b>Second</b></p>",
       u"",
       "<style>text {white-space:pre}\r\n"
       ".f0{font-family: Liberation Sans;font-size:12px;fill:#000000;}\r\n"
       ".f1{font-family: Liberation Sans;font-size:12px;fill:#000000;font-weight:bold;}\r\n"
       "</style><body><div class=\"part\">" +
           kRoot +
           "width=\"227\" height=\"151\"><g transform=\"translate(19,19)\">"
           "<text x=\"0\" y=\"11\" class=\"f0\">First &amp; page</text>\r\n"
           "</g></svg></div><div class=\"part\">" +
           kRoot +
           "width=\"227\" height=\"151\"><g transform=\"translate(19,19)\">"
           "<rect x=\"0\" y=\"0\" width=\"50\" height=\"20\" fill=\"#ff0000\"/>"
           "<text x=\"0\" y=\"31\" class=\"f1\">Second</text>\r\n"
           "</g></svg></div></body>"},
      {"A4 without a page rule; the caller's style first; an anchor id with a quote stays "
       "inside its attribute",
       u"<body style=\"margin:0; font: 16px 'Liberation Sans'\"><a id=\"t&quot;1\" "
       u"href=\"#x\">go</a></body>",
       u"p{color:red}",
       "<style>p{color:red}text {white-space:pre}\r\n"
       ".f0{font-family: Liberation Sans;font-size:16px;fill:#0000ff;}\r\n"
       "</style><body><div class=\"part\">" +
           kRoot +
           "width=\"794\" height=\"1123\"><g transform=\"translate(15,15)\">"
           "<a href=\"#x\" title=\"\"><text x=\"0\" y=\"14\" id=\"t&quot;1\" class=\"f0\" "
           "style=\"text-decoration:underline;\">go</text>\r\n"
           "</a></g></svg></div></body>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringToUtf8(conv->HTMLtoSVG(c.html, c.style, 0, 0, true)), c.expected);
    EXPECT_EQ(conv->HTMLtoSVG(c.html, c.style, 0, 0, false), u"");
  }
}

// The HTML arrives decoded: a charset declared in it must not decode its text a
// second time.
TEST(HTMLtoSVG, DeclaredCharsetLeavesTheTextAsGiven) {
  httest::TestApp();
  InstallQtCanvas();
  const auto conv = THtDocumentConverter::ImageConverter();
  ASSERT_NE(conv, nullptr);
  for (const char16_t* meta : {u"<meta charset=\"utf-8\">", u"<meta charset=\"windows-1251\">",
                               u"<meta http-equiv=\"Content-Type\" content=\"text/html; "
                               u"charset=koi8-r\">"}) {
    SCOPED_TRACE(StringToUtf8(meta));
    const String svg = conv->HTMLtoSVG(
        String(meta) + u"<p>\u041A\u043E\u0440\u043E\u0431\u043A\u0430 \u2116 5 \u2014 OK</p>", u"",
        0, 0, true);
    EXPECT_NE(svg.find(u">\u041A\u043E\u0440\u043E\u0431\u043A\u0430 \u2116 5 \u2014 OK</text>"),
              String::npos)
        << StringToUtf8(svg);
  }
}

}  // namespace
}  // namespace ht
