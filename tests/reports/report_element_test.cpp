// The barcode and qrcode elements inside a parsed report template.
#include <gtest/gtest.h>

#include "core/encoding/codepage.h"
#include "core/html/html_node.h"
#include "reports/barcodes/barcode.h"
#include "reports/barcodes/barcode_element.h"
#include "reports/qrcodes/qrcode.h"
#include "reports/qrcodes/qrcode_element.h"
#include "reports/document/report_elements.h"

using namespace ht;

namespace {

// Sends small HTML pieces through ReportElementsToHtml and checks the SVG that replaces barcode
// and qrcode tags. No report document or context takes part, so an element whose code still holds
// {{...}} comes back as its own tag. Expected texts are exact pieces of output, where attribute
// order, letter case and double spaces count. Bad codes and sizes have to surface as exceptions
// from Render, not as a broken symbol.
String Render(StringView html) {
  return ReportElementsToHtml(html);
}

std::string Utf8(const String& s) {
  return StringToUtf8(s);
}

}  // namespace

// The declarations that open a page stay in front of it (its mode depends on
// them; the comments before them follow), a fragment gets none.
TEST(ReportElements, PageKeepsItsDeclarations) {
  // In the second case the doctype moves ahead of the comment, and the line breaks that stood on
  // either side of it now follow each other. A doctype after content is dropped, and one without
  // its closing bracket gives empty output.
  struct Case {
    const char16_t* In;
    const char* Out;
  } cases[] = {
      {u"<!DOCTYPE html><p>a</p>", "<!DOCTYPE html><p>a</p>"},
      {u" <!-- x -->\n<!DOCTYPE html>\n<html><body>b</body></html>",
       "<!DOCTYPE html><!-- x -->\n\n<html><body>b</body></html>"},
      {u"<p>c</p><!DOCTYPE html>", "<p>c</p>"},
      {u"<!DOCTYPE html", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(Render(c.In)), c.Out) << Utf8(c.In);
}

TEST(ReportElements, RegisteredClasses) {
  EXPECT_EQ(ReportElementClasses().GetElementClass(u"BarCode"), &TBarcodeElement::StaticClass());
  EXPECT_EQ(ReportElementClasses().GetElementClass(u"qrcode"), &TQRCodeElement::StaticClass());
  EXPECT_EQ(ReportElementClasses().GetElementClass(u"div"), &THtmlNode::StaticClass());
}

TEST(ReportElements, BarcodeAutoEan13) {
  // The 13 digits select EAN-13, which is 95 modules wide; the height defaults to 20. The path
  // opens with the guard pattern: bars at 0 and 2 with a gap at 1.
  const std::string svg = Utf8(Render(u"<barcode code=\"4600000000008\" type=\"auto\"/>"));
  EXPECT_TRUE(svg.starts_with(
      "<svg preserveaspectratio=\"none\" viewbox=\"0 0 95 20\" width=\"95\" height=\"20\" "
      "shape-rendering=\"crispEdges\"><path fill=\"black\" stroke=\"none\" d=\"M0 0 h1 v20 h-1 "
      "zM2 0 h1 v20 h-1 z"))
      << svg;
  EXPECT_TRUE(svg.ends_with("z\"/></svg>")) << svg;
  EXPECT_EQ(svg.find("<barcode"), std::string::npos);
}

TEST(ReportElements, BarcodeAttributes) {
  // width is passed on as text, so 100% survives, while height is read as an integer and sets the
  // bar length as well.
  struct Case {
    const char16_t* html;
    const char* part;
  } cases[] = {
      {u"<barcode code=\"1\"/>", "viewbox=\"0 0 46 20\" width=\"46\" height=\"20\""},
      {u"<barcode code=\"1\"/>", "d=\"M0 0 h2 v20 h-2 zM3 0 h1 v20 h-1 z"},
      {u"<barcode code=\"1\" height=\"0\"/>", "viewbox=\"0 0 "},
      {u"<barcode code=\"1\" height=\"30\" width=\"100%\"/>", "width=\"100%\" height=\"30\""},
      {u"<barcode code=\"12345\" type=\"CodePostNet\"/>", "M3 12 h1 v20 h-1 z"},
      {u"<p><barcode code=\"{{barcode}}\" type=\"auto\"></barcode></p>",
       "<p><barcode code=\"{{barcode}}\" type=\"auto\"></barcode></p>"},
  };
  for (const Case& c : cases) {
    const std::string out = Utf8(Render(c.html));
    EXPECT_NE(out.find(c.part), std::string::npos) << Utf8(String(c.html)) << "\n" << out;
  }
}

// For 4600000000006 the weighted sum of the first twelve digits is 4*1 + 6*3 = 22, so only 8 would
// be a valid last digit.
TEST(ReportElements, BarcodeFailures) {
  // A non-digit, no code at all, a wrong check digit: no symbol, the error ends Render.
  for (const auto& [html, message] : {
           std::pair{u"<barcode code=\"12A\" type=\"CodeEAN13\"/>", u"Invalid barcode: 12A"},
           std::pair{u"<barcode/>", u"Invalid barcode: "},
           std::pair{u"<barcode code=\"\" type=\"auto\"/>", u"Invalid barcode: "},
           std::pair{u"<barcode code=\"4600000000006\" type=\"auto\"/>",
                     u"Invalid barcode: 4600000000006"},
       }) {
    try {
      Render(html);
      // ADD_FAILURE records the miss and lets the loop go on to the remaining cases, where FAIL
      // would leave the test.
      ADD_FAILURE() << StringToUtf8(html);
    } catch (const EBarcodeException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  try {
    Render(u"<barcode code=\"1\" height=\"20px\"/>");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'20px' is not a valid integer value");
  }
}

TEST(ReportElements, QrCodeHelloWorld) {
  // This text fits the smallest QR symbol, 21 modules a side. A border of one module all round
  // makes 23, which is why the first dark module is drawn at 1 1.
  const String out = Render(u"<qrcode code=\"HELLO WORLD\"/>");
  EXPECT_TRUE(out.starts_with(
      u"<svg stroke=\"none\" shape-rendering=\"crispEdges\" viewbox=\"0 0 23 23\" width=\"100\" "
      u"height=\"100\">\r\n<rect x=\"0\" y=\"0\" width=\"23\" height=\"23\" fill=\"#ffffff\"/>"
      u"<path  fill=\"#000000\"  d=\"M1 1h1 v1 h-1 zM2 1h1 v1 h-1 z"))
      << Utf8(out);
  EXPECT_TRUE(out.ends_with(u"\"/></svg>"));
}

TEST(ReportElements, QrCodeAttributes) {
  // The level shows in the symbol: the same code at H has more dark modules in
  // other places than at M, so compare whole outputs.
  const String high = Render(u"<qrcode code=\"A1\" ecc=\"high\"/>");
  // Letter case and hyphens in ecc make no difference to the level.
  EXPECT_EQ(Render(u"<qrcode code=\"A1\" ecc=\"High\"/>"), high);
  EXPECT_EQ(Render(u"<qrcode code=\"A1\" ecc=\"HIGH\"/>"), high);
  EXPECT_EQ(Render(u"<qrcode code=\"A1\" ecc=\"h-i-g-h\"/>"), high);
  // A short code is boosted to H anyway; a longer one shows the requested level.
  const char16_t* longCode = u"<qrcode code=\"THE QUICK BROWN FOX 123\" ecc=\"%\"/>";
  // Puts the wanted level in place of the % in longCode, so the outputs differ only through ecc.
  auto with = [&](StringView ecc) {
    String h(longCode);
    h.replace(h.find(u'%'), 1, ecc);
    return Render(h);
  };
  // Only the whole word names a level: H alone falls back to Medium, as an empty ecc does.
  EXPECT_NE(with(u"H"), with(u"High"));
  EXPECT_EQ(with(u"H"), with(u"Medium"));
  EXPECT_EQ(with(u""), with(u"Medium"));

  // Colours come out in lower case and keep an alpha part, and a width alone sets both sides. A
  // qrcode without a code still draws a symbol, whereas a barcode without one throws.
  struct Case {
    const char16_t* html;
    const char16_t* part;
  } cases[] = {
      {u"<qrcode code=\"X\" color=\"#FF0000\"/>", u"<path  fill=\"#ff0000\"  d="},
      {u"<qrcode code=\"X\" color=\"#FF000080\"/>", u"<path  fill=\"#ff000080\"  d="},
      {u"<qrcode code=\"X\" style=\"width:20mm\"/>",
       u"crispEdges\" style=\"width:20mm\" viewbox=\"0 0 23 23\""},
      {u"<qrcode code=\"X\" width=\"50\"/>", u"width=\"50\" height=\"50\">"},
      {u"<qrcode/>", u"viewbox=\"0 0 23 23\""},
      {u"<qrcode code=\"{{x}}\"></qrcode>", u"<qrcode code=\"{{x}}\"></qrcode>"},
  };
  for (const Case& c : cases) {
    const String out = Render(c.html);
    EXPECT_NE(out.find(c.part), String::npos) << Utf8(c.html) << "\n" << Utf8(out);
  }
}

TEST(ReportElements, QrCodeFailures) {
  EXPECT_THROW(Render(u"<qrcode code=\"X\" width=\"100px\"/>"), EConvertError);
  // Lower-case letters need byte mode, and even the largest symbol at the low level holds only
  // 2953 bytes, so 3000 cannot fit.
  String big(3000, u'a');
  EXPECT_THROW(Render(u"<qrcode code=\"" + big + u"\" ecc=\"low\"/>"),
               EArgumentOutOfRangeQRCodeGenLibException);
}

TEST(ReportElements, QrCodeCyrillicUsesAnsiBytes) {
  // The element encodes the text as bytes of the ANSI code page, so the page has to be set before
  // rendering. In 1251 the six letters are the six bytes below; UTF-8 would make twelve and
  // another symbol.
  SetAnsiCodePage(1251);
  const String out = Render(u"<qrcode code=\"Привет\"/>");
  IQrCode q = TQrCode::EncodeBinary({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}, TQRCodeEcc::eccMedium);
  // Border 1, size 100 and opaque black are what the element uses when its tag sets none of them.
  EXPECT_EQ(out, q->ToSvgString(1, 100, u"", u"", 0xFF000000));
}
