// RTF pictures, shapes, the background and fields: data URIs and picture-list links,
// scaling, metafiles through the image converter or as img elements, text boxes,
// hyperlinks, page-number placeholders and symbol characters.
#include <gtest/gtest.h>

#include "canvas/document_converter.h"
#include "office/rtf/rtf_pictures.h"
#include "rtf_test_util.h"

using namespace ht;
using rtftest::Count;
using rtftest::RenderMain;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new rtftest::ControlWords);

// Answers every metafile with an SVG naming its size, style and first byte.
class TFakeConverter : public IHtImageConverter {
 public:
  String EMFtoSVG(void*, TBytes& Data, int32_t Width, int32_t Height, StringView Style,
                  bool TextOnly) override {
    return u"<svg w=\"" + IntToStr(Width) + u"\" h=\"" + IntToStr(Height) + u"\" s=\"" +
           String(Style) + u"\" b=\"" + IntToStr(Data.empty() ? -1 : Data[0]) + u"\" t=\"" +
           IntToStr(TextOnly) + u"\"/>";
  }
};

struct ConverterScope {
  ConverterScope() {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<TFakeConverter>());
  }
  ~ConverterScope() { THtDocumentConverter::UnRegisterImageConverter(); }
};

const char* kPng = "{\\rtf1 {\\pict\\pngblip\\picwgoal1440\\pichgoal720 89504e47}\\par}";

TEST(RTFPictures, EmbeddedPictureIsDataUri) {
  EXPECT_EQ(RenderMain(kPng),
            "<p class=\"MsoNormal\" style=\"\"><img src=\"data:image/bitmap;base64,iVBORw==\"  "
            "width=\"96\" height=\"48\"/></p>");
}

TEST(RTFPictures, LinkedPictureGoesToPictureList) {
  rtftest::TPlainDocument doc;
  doc.EmbedImages = false;
  doc.ImagePrefix = u"img/";
  auto p = rtftest::Process(std::string(kPng) + "{\\pict\\jpegblip ffd8}", &doc);
  ASSERT_EQ(p->Pictures.size(), 2u);
  EXPECT_EQ(p->Pictures[0], (TBytes{0x89, 0x50, 0x4e, 0x47}));
  EXPECT_EQ(p->Pictures[1], (TBytes{0xff, 0xd8}));
  const std::string text = rtftest::Texts(*p->MainDestination);
  EXPECT_NE(text.find("<img src=\"img/0\" width=\"96\" height=\"48\"/>"), std::string::npos)
      << text;
  EXPECT_NE(text.find("<img src=\"img/1\"/>"), std::string::npos) << text;
}

TEST(RTFPictures, SizesScalesAndData) {
  struct Case {
    const char* Pict;
    const char* Want;  // within the paragraph text
  };
  const Case cases[] = {
      {"\\picscalex50\\picwgoal1440\\pichgoal720 ff", "width=\"48\" height=\"48\""},
      {"\\picscaley50\\picscalex200\\picwgoal1440\\pichgoal720 ff", "width=\"192\" height=\"24\""},
      // Lines of hexadecimal data with blanks, an odd digit carried to the next line.
      {"\\picwgoal15\\pichgoal15 89 5\r\n04e4\t7", "base64,iVBORw==\"  width=\"1\" height=\"1\""},
      // \bin takes raw bytes, at most those left.
      {"\\bin3 abc", "base64,YWJj\" "},
      // A nested group (the picture's id) is passed over.
      {"{\\*\\blipuid 0123}ab", "base64,qw==\" "},
      // Goal sizes beyond 32,767 pixels are held there.
      {"\\picwgoal2000000000\\pichgoal15 ff", "width=\"32767\" height=\"1\""},
  };
  for (const Case& c : cases) {
    const std::string html = RenderMain(std::string("{\\rtf1 {\\pict") + c.Pict + "}}");
    EXPECT_NE(html.find(c.Want), std::string::npos) << c.Pict << ": " << html;
  }
  // A picture without data writes nothing.
  EXPECT_EQ(RenderMain("{\\rtf1 a{\\pict\\pngblip\\picwgoal1440}b}"),
            "<p class=\"MsoNormal\" style=\"\"><span >ab</span></p>");
  // \bin beyond the end takes the bytes that remain ("}}").
  EXPECT_EQ(RenderMain("{\\rtf1 {\\pict\\bin99999 }}"),
            "<p class=\"MsoNormal\" style=\"\"><img src=\"data:image/bitmap;base64,fX0=\" /></p>");
}

TEST(RTFPictures, MetafilesThroughTheImageConverter) {
  const std::string emf = "{\\rtf1 {\\pict\\emfblip\\picw3000\\pich1500 0102}}";
  const std::string wmf = "{\\rtf1 {\\pict\\wmetafile8\\picwgoal1500\\pichgoal750 0a}}";
  {
    ConverterScope scope;
    EXPECT_NE(RenderMain(emf).find("<svg w=\"200\" h=\"100\" s=\"\" b=\"1\" t=\"0\"/>"),
              std::string::npos)
        << RenderMain(emf);
    EXPECT_NE(RenderMain(wmf).find("<svg w=\"100\" h=\"50\" s=\"\" b=\"10\" t=\"0\"/>"),
              std::string::npos)
        << RenderMain(wmf);
    // A goal size wins over \picw and \pich, which are no twips for a metafile
    // (LibreOffice writes pixels: this picture was 13 x 6 pixels).
    const std::string lo =
        "{\\rtf1 {\\*\\shppict{\\pict\\picscalex105\\picscaley112\\picw189\\pich89\\picwgoal2831"
        "\\pichgoal1331\\emfblip 0102}}{\\nonshppict{\\pict\\wmetafile8\\picwgoal2831\\pichgoal1331 0a}}}";
    EXPECT_EQ(RenderMain(lo),
              "<p class=\"MsoNormal\" style=\"\"><svg w=\"198\" h=\"99\" s=\"\" b=\"1\" t=\"0\"/></p>")
        << "the picture once, at its goal size; the \\nonshppict copy is for other readers";
    // Bitmaps stay img elements with a converter too.
    EXPECT_NE(RenderMain(kPng).find("<img "), std::string::npos);
  }
  // Without a converter a metafile is an img like a bitmap.
  const std::string html = RenderMain(emf);
  EXPECT_NE(html.find("<img src=\"data:image/bitmap;base64,AQI=\" "), std::string::npos) << html;
  EXPECT_EQ(html.find("<svg"), std::string::npos) << html;
}

TEST(RTFPictures, ShapePicturesAndPosition) {
  const std::string shape =
      "{\\rtf1 {\\*\\shppict{\\*\\shpinst\\shpleft1500\\shptop3000\\shpright4500\\shpbottom4500"
      "{\\sp{\\sn fFlipH}{\\sv 0}}}{\\pict\\pngblip ab}}x}";
  const std::string html = RenderMain(shape);
  // Goal sizes from the shape: 3000 x 1500 twips, placed around its left top.
  EXPECT_NE(html.find("width=\"200\" height=\"100\" style=\"position: absolute; left: 0px; top: "
                      "150px;\"/>"),
            std::string::npos)
      << html;
  const std::string behind =
      "{\\rtf1 {\\*\\shppict{\\*\\shpinst{\\sp{\\sn fBehindDocument}{\\sv 1}}}{\\pict\\pngblip "
      "ab}}x}";
  EXPECT_EQ(RenderMain(behind), "<p class=\"MsoNormal\" style=\"\"><span >x</span></p>");
}

TEST(RTFPictures, LoadImagesOffSkipsPictureGroups) {
  rtftest::TPlainDocument doc;
  doc.LoadImages = false;
  const std::string html = RenderMain("{\\rtf1 {\\b a{\\pict\\pngblip{\\i x}\\bin2 }}ff}}b}", &doc);
  EXPECT_EQ(html,
            "<p class=\"MsoNormal\" style=\"\"><span  style=\"font-weight:bold;\">a</span>"
            "<span >b</span></p>");
}

TEST(RTFPictures, Background) {
  rtftest::TPlainDocument doc;
  auto p = rtftest::Process(
      "{\\rtf1 {\\*\\background {\\shp {\\*\\shpinst {\\sp {\\sn fillColor}{\\sv 16777215}}}}}"
      "text}",
      &doc);
  EXPECT_EQ(httest::U8(p->BackgroundColor), "#ffffff");
  EXPECT_EQ(rtftest::Texts(*p->MainDestination), "<span >text</span>");
  // Blue in the shape's colour order (0x00BBGGRR).
  auto q = rtftest::Process(
      "{\\rtf1 {\\*\\background {\\shp {\\*\\shpinst {\\sp {\\sn fillColor}"
      "{\\sv 16711680}}}}}}");
  EXPECT_EQ(httest::U8(q->BackgroundColor), "#0000ff");
  for (const char* odd : {"{\\rtf1 {\\*\\background}x}", "{\\rtf1 {\\*\\background x}y}",
                          "{\\rtf1 {\\*\\background {\\other 1}}z}"}) {
    auto r = rtftest::Process(odd);
    EXPECT_TRUE(r->BackgroundColor.empty()) << odd;
    EXPECT_EQ(r->GroupWordCount, 0) << odd;
  }
}

TEST(RTFPictures, TextBox) {
  const std::string html = RenderMain(
      "{\\rtf1 before\\par{\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright4320\\shpbottom2160"
      "{\\sp{\\sn fLine}{\\sv 1}}{\\shptxt inside\\par}}}after\\par}");
  EXPECT_NE(html.find("<p class=\"MsoNormal\" style=\"\"><div class=\"textbox\" "
                      "style=\"position:absolute; border:solid black 1px;height:96px;left:96px;"
                      "top:48px;width:192px;\"><p class=\"MsoNormal\" style=\"\"><span "
                      ">inside</span></p></div></p>"),
            std::string::npos)
      << html;
  EXPECT_LT(html.find("before"), html.find("textbox"));
  EXPECT_LT(html.find("textbox"), html.find("after"));
  EXPECT_EQ(Count(html, "inside"), 1);
}

TEST(RTFPictures, ShapeSizeFromWildRawProperty) {
  // A picture's raw shape property "left" that is no usable length counts as 0.
  auto p = rtftest::Process(
      "{\\rtf1 {\\*\\shppict{\\*\\shpinst{\\sp{\\sn left}{\\sv 9e99px}}}{\\pict\\pngblip ab}}"
      "\\shpright150 x}");
  EXPECT_EQ(httest::U8(p->ShapeStyle.GetValue(u"width")), "10px");
}

TEST(RTFPictures, RowBegunInTextBoxEndsWithIt) {
  // Found by the fuzzer: the row of a box's table was used after the box was freed.
  auto p = rtftest::Process(
      "{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt \\trowd\\cellx100 a}}}"
      "\\cellx200\\clvmrg\\trqc b}");
  EXPECT_EQ(p->RowPara, nullptr);
  const std::string html = RenderMain(
      "{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt \\trowd\\cellx1440"
      "\\pard\\intbl in\\cell\\row}}}\\cellx200 b}");
  EXPECT_NE(html.find("<div class=\"textbox\" style=\"position:absolute; \"><table "),
            std::string::npos)
      << html;
}

TEST(RTFPictures, ShapeInsideAFieldOfAShapeKeepsTheFieldsParagraph) {
  // Found by the fuzzer: the inner shape's end freed the paragraph the field of the
  // outer shape writes into (heap use after free).
  const std::string html = RenderMain("{\\rtf1\\ansi {\\*\\shpinst x\\fldinst{\\shpinst}}}");
  EXPECT_EQ(html,
            "<p class=\"MsoNormal\" style=\"\"><div class=\"textbox\" style=\"position:absolute; "
            "\"></div></p><p class=\"MsoNormal\" style=\"\"><div class=\"textbox\" "
            "style=\"position:absolute; \"><p class=\"MsoNormal\" style=\"\"><span >x</span></p>"
            "</div></p>");
  // The same with text on both sides of the field.
  const std::string more =
      RenderMain("{\\rtf1 {\\*\\shpinst a{\\field{\\*\\fldinst{\\shpinst{\\shptxt c}}}}b}z}");
  EXPECT_NE(more.find("<span >a</span><span >b</span>"), std::string::npos) << more;
  EXPECT_NE(more.find("z"), std::string::npos) << more;
}

TEST(RTFPictures, NestedTextBoxesKeepTheirOwnTextAndPlace) {
  const std::string html = RenderMain(
      "{\\rtf1 {\\shp{\\*\\shpinst\\shpleft1440{\\shptxt one\\par"
      "{\\shp{\\*\\shpinst\\shpleft2880{\\shptxt inner\\par}}}two\\par}}}after\\par}");
  const size_t inner = html.find("left:192px;\"><p class=\"MsoNormal\" style=\"\"><span "
                                 ">inner</span></p></div>");
  const size_t outer = html.find("left:96px;\"><p class=\"MsoNormal\" style=\"\"><span "
                                 ">one</span></p><p class=\"MsoNormal\" style=\"\"><span "
                                 ">two</span></p></div>");
  EXPECT_NE(inner, std::string::npos) << html;
  EXPECT_NE(outer, std::string::npos) << html;
  EXPECT_EQ(Count(html, "one"), 1);
}

TEST(RTFPictures, EmbeddedObjectPlaceholder) {
  EXPECT_EQ(RenderMain("{\\rtf1 a\\objattph b}"),
            "<p class=\"MsoNormal\" style=\"\"><span >a</span><img src=\"_embedded\"/><span "
            ">b</span></p>");
}

TEST(RTFFields, Hyperlinks) {
  struct Case {
    const char* Instruction;
    const char* Href;
  };
  const Case cases[] = {
      {"HYPERLINK \"page.htm\"", "page.htm"},
      {"HYPERLINK \"doc.htm\" \\\\l \"part2\"", "doc.htm#part2"},
      {"HYPERLINK \\\\l \"part3\"", "#part3"},
      // The target cannot close the attribute.
      {"HYPERLINK \"x.htm?a=1&b=2 onclick=x\"", "x.htm?a=1&amp;b=2 onclick=x"},
      {"HYPERLINK \"a\\'22\\'3c\"", "a&lt;"},
  };
  for (const Case& c : cases) {
    const std::string html = RenderMain(std::string("{\\rtf1 {\\field{\\*\\fldinst{") +
                                        c.Instruction + "}}{\\fldrslt{\\b site}}} after}");
    EXPECT_EQ(html, std::string("<p class=\"MsoNormal\" style=\"\"><a href=\"") + c.Href +
                        "\"><span  style=\"font-weight:bold;\">site</span></a><span > "
                        "after</span></p>")
        << c.Instruction;
  }
}

TEST(RTFFields, PagePlaceholdersSymbolsAndOthers) {
  struct Case {
    const char* Field;
    const char* Want;  // the paragraph's text
  };
  const Case cases[] = {
      {"{\\*\\fldinst PAGE \\\\* MERGEFORMAT}{\\fldrslt 3}",
       "<span class=\"pagenum\"></span><span >.</span>"},
      {"{\\*\\fldinst PAGEREF x}{\\fldrslt 7}", "<span class=\"pagenum\"></span><span >.</span>"},
      {"{\\*\\fldinst NUMPAGES}{\\fldrslt 9}", "<span class=\"pagecount\"></span><span >.</span>"},
      {"{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt x}",
       "<span style=\"font-family: Symbol\">&#183;</span><span >x.</span>"},
      {"{\\*\\fldinst SYMBOL 0xB7 \\\\f \"Symbol\"}{\\fldrslt }",
       "<span style=\"font-family: Symbol\">&#183;</span><span >.</span>"},
      {"{\\*\\fldinst SYMBOL 183}{\\fldrslt }",
       "<span style=\"font-family: Symbol\">&#183;</span><span >.</span>"},
      {"{\\*\\fldinst SYMBOL 99999999 \\\\f x}{\\fldrslt }", "<span >.</span>"},
      {"{\\*\\fldinst SYMBOL 1;x \\\\f x}{\\fldrslt }", "<span >.</span>"},
      {"{\\*\\fldinst DATE}{\\fldrslt today}", "<span >today.</span>"},
  };
  for (const Case& c : cases) {
    const std::string text = rtftest::MainTexts(std::string("{\\rtf1 {\\field") + c.Field + "}.}");
    EXPECT_EQ(text, c.Want) << c.Field;
  }
}

TEST(RTFFields, TextOnlyFieldsAddNoMarkup) {
  rtftest::TPlainDocument doc;
  doc.SetTextOnly(true);
  EXPECT_EQ(rtftest::MainTexts("{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}"
                               "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"
                               "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt }}b}",
                               &doc),
            "alink\u2022b");
}

TEST(RTFFields, InstructionWithRowDefinitionLeavesNothingBehind) {
  // A row begun inside an instruction dies with it; later cell words find no row.
  auto p = rtftest::Process("{\\rtf1 {\\field{\\*\\fldinst \\trowd X}{\\fldrslt r}}\\cellx100 t}");
  EXPECT_EQ(p->RowPara, nullptr);
  EXPECT_EQ(rtftest::Texts(*p->MainDestination), "<span >rt</span>");
}

}  // namespace
