// The RTF document: the style sheet, running headers and footers, first-page section
// blocks, document properties, text-only output, the picture list and the
// converter registration.
#include <gtest/gtest.h>

#include <sstream>

#include "canvas/document_converter.h"
#include "office/office_converters.h"
#include "office/rtf/rtf_document.h"
#include "rtf_test_util.h"

using namespace ht;
using rtftest::Count;

namespace {

// Initialising a namespace-scope constant makes the registration run before main, so the
// environment is in place before the first test here. gtest takes ownership of the pointer, so
// nothing may delete it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new rtftest::ControlWords);

// Overrides nothing, so whatever the interface does by default is what a load sees.
class TNoImages : public IHtImageConverter {};

// A document over RTF text; an image service without capabilities is registered for
// the load.
struct Loaded {
  // The converter registration is global, so it is withdrawn again before the constructor ends:
  // Html() and Css() run later with no converter registered. Both options are set ahead of the
  // load.
  explicit Loaded(const std::string& Rtf, bool TextOnly = false, bool Embed = true) {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<TNoImages>());
    Doc.SetTextOnly(TextOnly);
    Doc.EmbedImages = Embed;
    Doc.LoadfromBytes(TBytes(Rtf.begin(), Rtf.end()));
    THtDocumentConverter::UnRegisterImageConverter();
  }
  std::string Html() { return httest::U8(Doc.AsHTML()); }
  std::string Css() { return httest::U8(Doc.CSS()); }
  TRTFDocument Doc;
};

// The fixed tail of the sheet, compared byte for byte, tabs and double spacing included. The
// adjacent literals join without a separator, so ".textbox" follows the brace before it directly.
const std::string kRules =
    ".pagenum:before {content:counter(page)} .pagecount:before {content:counter(pagecount)}"
    ".textbox {padding: 5px 9px 5px 9px;box-sizing:border-box;}"
    "p.MsoNormal, li.MsoNormal, ul.MsoNormal, div.MsoNormal{\tmargin-top:0px;\tmargin-right:0px;"
    "\tmargin-bottom: 1.0pt; margin-left:0cm;line-height:1.07;\tfont-size:11.0pt; white-space: "
    "pre-wrap; tab-interval:48px}";

TEST(RTFDocument, StyleSheet) {
  EXPECT_EQ(Loaded("{\\rtf1 x}").Css(),
            "@page {margin: 48px 48px 48px 48px;}"
            ".pageheader, .pagefooter {padding-left:48px;padding-right:48px;box-sizing:border-box}"
            ".docbody {}" +
                kRules);
  // Margins arrive in twips, 15 to a pixel: 1440 gives 96px, 1080 gives 72px, 720 gives 48px and
  // 1800 gives 120px. The @page rule lists them as top, right, bottom, left, which is not the
  // order of the control words.
  const std::string margins =
      Loaded("{\\rtf1 \\margl1440\\margr1080\\margt720\\margb1800 x}").Css();
  // Position 0 pins the rule to the very start of the sheet, and the left and right margins return
  // as the padding of headers and footers.
  EXPECT_EQ(margins.find("@page {margin: 48px 72px 120px 96px;}.pageheader, .pagefooter "
                         "{padding-left:96px;padding-right:72px;box-sizing:border-box}"),
            0u)
      << margins;
  // \deff0 selects entry 0 of the font table. The \fswiss family word adds no generic fallback to
  // the rule.
  const std::string font =
      Loaded("{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Calibri;}{\\f1 Arial;}}x}").Css();
  EXPECT_NE(font.find(".docbody {font-family: 'Calibri'}"), std::string::npos) << font;
  // A default font the table does not hold.
  EXPECT_NE(Loaded("{\\rtf1\\deff5{\\fonttbl{\\f0 Calibri;}}x}").Css().find(".docbody {}"),
            std::string::npos);
  // 16777215 is 0xFFFFFF, hence #ffffff. The background joins the font in the same .docbody rule,
  // with a semicolon between the two and none at the end.
  const std::string bg = Loaded(
                             "{\\rtf1\\deff0{\\fonttbl{\\f0 Calibri;}}{\\*\\background {\\shp "
                             "{\\*\\shpinst {\\sp {\\sn "
                             "fillColor}{\\sv 16777215}}}}}x}")
                             .Css();
  EXPECT_NE(bg.find(".docbody {font-family: 'Calibri';background: #ffffff}"), std::string::npos)
      << bg;
}

TEST(RTFDocument, HeadersAndFootersBeforeBody) {
  Loaded d("{\\rtf1 {\\header head\\par}{\\footer foot\\par}body\\par}");
  const std::string html = d.Html();
  // The footer block is written ahead of the header block although the source has them the other
  // way round, and both precede the body.
  EXPECT_EQ(html,
            "<div class=\"pagefooter\" style=\"page:0;position:running(footer);left: 0%; width: "
            "100%;\"><p class=\"MsoNormal\" style=\"\"><span >foot</span></p></div>"
            "<div class=\"pageheader\" style=\"page:0;position:running(heading);left: 0%; width: "
            "100%;\"><p class=\"MsoNormal\" style=\"\"><span >head</span></p></div>"
            "<p class=\"MsoNormal\" style=\"\"><span >body</span></p>");
}

TEST(RTFDocument, FirstPageSections) {
  Loaded d("{\\rtf1 {\\headerf first head\\par}{\\footerf first foot\\par}body\\par}");
  const std::string html = d.Html();
  EXPECT_EQ(Count(html, "<doc-section>"), 1) << html;
  // One counter numbers headers and footers together, so the footer after header0 is footer1.
  // These blocks are found by id and carry no "page:0" in their style.
  EXPECT_NE(html.find("<doc-section><header ref=\"header0\"/><footer "
                      "ref=\"footer1\"/></doc-section>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<div id=\"header0\" class=\"pageheader\" style=\"position:running(heading);"
                      "left: 0%; width: 100%;\">"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<div id=\"footer1\" class=\"pagefooter\" style=\"position:running(footer);"
                      "left: 0%; width: 100%;\">"),
            std::string::npos)
      << html;
  // The blocks a marker refers to stand before it in the output.
  EXPECT_LT(html.find("id=\"footer1\""), html.find("<doc-section>"));
  // The next first-page header opens the next marker.
  Loaded two("{\\rtf1 {\\headerf a\\par}x\\par\\sect{\\headerf b\\par}y\\par}");
  EXPECT_EQ(Count(two.Html(), "<doc-section>"), 2) << two.Html();
}

TEST(RTFDocument, InfoProperties) {
  Loaded d(
      "{\\rtf1 {\\info{\\title Report}{\\author Editor}{\\keywords k1 k2}"
      "{\\creatim\\yr2020}{\\company Firm}}text}");
  EXPECT_EQ(httest::U8(d.Doc.Title), "Report");
  EXPECT_EQ(httest::U8(d.Doc.Author), "Editor");
  EXPECT_EQ(httest::U8(d.Doc.Keywords), "k1 k2");
  // The exact match shows that nothing from \info reaches the body, including \creatim and
  // \company, which have no check of their own above.
  EXPECT_EQ(d.Html(), "<p class=\"MsoNormal\" style=\"\"><span >text</span></p>");
}

TEST(RTFDocument, TextOnlyLines) {
  Loaded d("{\\rtf1 {\\b one}\\par two & <three>\\par\\par four}", true);
  const String text = d.Doc.AsText({});
  // Each paragraph ends in CRLF, even the last one, which has no \par. The empty paragraph becomes
  // a blank line, and & and < stay unescaped because this is not markup.
  EXPECT_EQ(httest::U8(text), "one\r\ntwo & <three>\r\n\r\nfour\r\n");
  EXPECT_EQ(text, d.Doc.AsHTML());
}

TEST(RTFDocument, ImageDataByIndex) {
  // Embed is false here, so the pictures go to the list in order of appearance: index 0 holds 01,
  // index 1 holds 02 and index 2 holds 03 03.
  Loaded d("{\\rtf1 {\\pict\\pngblip 01}{\\pict\\pngblip 02}{\\pict\\jpegblip 0303}}", false,
           false);
  EXPECT_EQ(d.Doc.Pictures().size(), 3u);
  EXPECT_EQ(d.Doc.GetImageData(u"2"), (TBytes{3, 3}));
  EXPECT_EQ(d.Doc.GetImageData(u"0"), (TBytes{1}));
  // The whole string must be a decimal index below the list's size of 3. Trailing letters, a sign,
  // an empty name and a number too big for 32 bits all give empty data.
  for (const char16_t* bad : {u"x", u"-1", u"3", u"", u"1x", u"99999999999"})
    EXPECT_TRUE(d.Doc.GetImageData(bad).empty()) << httest::U8(bad);
  // The src written to the HTML is the same index that GetImageData accepts.
  EXPECT_NE(d.Html().find("<img src=\"2\"/>"), std::string::npos) << d.Html();
}

TEST(RTFDocument, RegisteredForRtfFiles) {
  InitOfficeConverters();
  // Unlike in Loaded, the registration has to last through both conversions, since the loading
  // happens inside them.
  THtDocumentConverter::RegisterImageConverter(std::make_shared<TNoImages>());
  const std::string rtf = "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0 Hello\\par}";
  auto conv = THtDocumentConverter::GetConverter(u"RTF");
  ASSERT_TRUE(conv);
  EXPECT_EQ(conv->DocumentClass(), "TRTFDocument");
  std::istringstream in(rtf);
  const std::string html = httest::U8(conv->ConvertStream(in, {}));
  EXPECT_EQ(html.find("<style>@page {margin: 48px"), 0u) << html;
  EXPECT_NE(html.find("Hello</span></p>"), std::string::npos) << html;
  // The first conversion has consumed its stream, so the text conversion gets a fresh one over the
  // same bytes.
  std::istringstream again(rtf);
  EXPECT_EQ(httest::U8(conv->ConvertStreamtoText(again, {}, {})), "Hello\r\n");
  THtDocumentConverter::UnRegisterImageConverter();
  FinalizeOfficeConverters();
}

}  // namespace
