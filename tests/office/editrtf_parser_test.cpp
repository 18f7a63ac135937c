// The editor's RTF import: the reading loop, groups, destinations, runs, fields and
// paragraphs, the style block, the formatting words and the header tables.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../test_util.h"
#include "core/encoding/codepage.h"
#include "office/rtf/editrtf_parser.h"

using namespace ht;
using namespace ht::editrtf;

namespace {

std::string Body(const std::string& rtf) {
  TRTFParser p(TBytes(rtf.begin(), rtf.end()));
  p.Parse();
  return httest::U8(p.Body());
}

// The body without the div around it and with the paragraphs' empty style attributes
// left out: "<p>a</p><p>b</p>".
std::string Paras(const std::string& rtf) {
  std::string b = Body(rtf);
  const std::string open = "<div class=\"part docbody\">";
  EXPECT_EQ(b.substr(0, open.size()), open);
  b = b.substr(open.size(), b.size() - open.size() - 6);
  for (size_t at; (at = b.find("<p class=\"MsoNormal\" style=\"\">")) != std::string::npos;)
    b.replace(at, 30, "<p>");
  return b;
}

TEST(EditRTFImport, TheWholeResult) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Calibri;}}\\pard Hello\\par}";
  EXPECT_EQ(httest::U8(RTFtoHTML(std::string_view(rtf))),
            "<style>\r\n@page {margin: 96px 120px 96px 120px;}.docbody {font-family: 'Calibri'}"
            "p.MsoNormal, li.MsoNormal, ul.MsoNormal, div.MsoNormal{\tmargin-top:0px;\t"
            "margin-right:0px;\tmargin-bottom: 1.0pt; margin-left:0cm;line-height:1.07;\t"
            "font-size:11.0pt; white-space: pre-wrap}\r\n</style>"
            "<div class=\"part docbody\"><p class=\"MsoNormal\" style=\"font-family:Calibri;\">"
            "Hello</p></div>");
  // The same text as a string of byte units.
  std::u16string units(rtf.begin(), rtf.end());
  EXPECT_EQ(RTFtoHTML(StringView(units)), RTFtoHTML(std::string_view(rtf)));
}

TEST(EditRTFImport, ConvertStreamReadsTheRestOfTheStream) {
  const std::string rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\pard "
                          "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par}";
  std::istringstream whole(rtf);
  EXPECT_EQ(TRTFParser::ConvertStream(whole), RTFtoHTML(std::string_view(rtf)));
  EXPECT_NE(httest::U8(RTFtoHTML(std::string_view(rtf))).find("\xd0\x9f\xd1\x80\xd0\xb8"),
            std::string::npos);
  // From where the stream stands; an empty rest converts like an empty text.
  std::istringstream after("xx" + rtf);
  after.ignore(2);
  EXPECT_EQ(TRTFParser::ConvertStream(after), RTFtoHTML(std::string_view(rtf)));
  std::istringstream empty;
  EXPECT_EQ(TRTFParser::ConvertStream(empty), RTFtoHTML(std::string_view("")));
}

TEST(EditRTFImport, Conversion) {
  const struct {
    const char* Rtf;
    const char* Want;
  } cases[] = {
      {"{\\b bold} plain", "<p><span style=\"font-weight:bold;\">bold</span> plain</p>"},
      {"{\\field{\\*\\fldinst HYPERLINK \"page.htm\"}{\\fldrslt link}}",
       "<p><a href=\"page.htm\">link</a></p>"},
      {"{\\field{\\*\\fldinst {HYPERLINK \"a.htm\" \\\\o \"tip\"}}{\\fldrslt x}}",
       "<p><a href=\"a.htm\">x</a></p>"},
      {"{\\field{\\*\\fldinst HYPERLINK \"page.htm\" \\\\l \"sec\"}{\\fldrslt x}}",
       "<p><a href=\"page.htm#sec\">x</a></p>"},
      {"{\\field{\\*\\fldinst {HYPERLINK \"page.htm\" \\\\l \"sec\"}}{\\fldrslt x}}",
       "<p><a href=\"page.htm#sec\">x</a></p>"},
      {"{\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}{\\fldrslt x}}",
       "<p><a href=\"#top\">x</a></p>"},
      {"a{\\*\\xyz x}b", "<p>ab</p>"},
      {"a{\\info{\\title T}}b", "<p>ab</p>"},
      {"a{\\header H}b", "<p>aHb</p>"},
      {"{\\b x{}y}", "<p><span style=\"font-weight:bold;\">xy</span></p>"},
      {"a\\par\\par b", "<p>a</p><p>&nbsp;</p><p>b</p>"},
      {"a   b", "<p>a&nbsp;&nbsp; b</p>"},
      {"a\tb", "<p>a&nbsp; &nbsp; b</p>"},
      {"\\super 2\\b x", "<p><sup>2</sup><span style=\"font-weight:bold;\">x</span></p>"},
      {"{\\deleted gone \\'e4}x", "<p>x</p>"},
      {"{\\deleted \\u1078?}", "<p>&#1078;</p>"},
      {"a\\tab b", "<p>a<span style=\"font-family: Arial\">&nbsp; &nbsp; </span>b</p>"},
      {"a\\\r\nb", "<p>a<br/>b</p>"},
      {"{\\b a", "<p><span style=\"font-weight:bold;\">a</span></p>"},
      {"a}b", "<p>ab</p>"},
      {"\\u1078\\'e6x", "<p>&#1078;x</p>"},
      {"\\uc0\\u1078 x", "<p>&#1078;x</p>"},
      {"\\u-3913?", "<p>&#61623;</p>"},
      {"a\\~b\\emdash\\bullet", "<p>a&nbsp;b&#8212;&#8226;</p>"},
      {"<&>", "<p>&lt;&amp;&gt;</p>"},
      {"{\\*\\htmltag <b>}x", "<p><b>x</p>"},
      {"\\htmlrtf {\\b x}\\htmlrtf0 y", "<p>y</p>"},
      {"e\\u769?", "<p>e&#769;</p>"},
      // A run led by the combining accent moves it to the piece before.
      {"\\ansicpg1258 {\\b e}\\'ecx", "<p><span style=\"font-weight:bold;\">e\xCC\x81</span>x</p>"},
      {"\\ansicpg1258 \\'ecx", "<p>\xCC\x81x</p>"},
      {"a     b", "<p>a&nbsp; &nbsp;&nbsp; b</p>"},
      {"a    b", "<p>a&nbsp; &nbsp; b</p>"},
      {"a  b", "<p>a&nbsp; b</p>"},
      {"{\\pict\\pngblip 0011}x", "<p><img src=\"data:image/bitmap;base64,ABE=\" />x</p>"},
      {"{\\*\\listtable{\\list x}}y", "<p>y</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Paras(c.Rtf), c.Want) << c.Rtf;
}

// Word and LibreOffice break their lines between any two tokens; the import reads a
// line end before a token as nothing at all, as the converter's reader does.
TEST(EditRTFImport, LineEndsBetweenTokens) {
  const struct {
    const char* Rtf;
    const char* Want;
  } cases[] = {
      // Word's theme and colour-scheme data, starred and broken after the star.
      {"a{\\*\r\n\\themedata 504b0304}b", "<p>ab</p>"},
      {"a{\\*\r\n\\colorschememapping 3c3f786d6c}b", "<p>ab</p>"},
      // A link whose instruction group starts on the next line.
      {"{\\field{\\*\\fldinst\r\n{HYPERLINK \"a.htm\"}}{\\fldrslt x}}",
       "<p><a href=\"a.htm\">x</a></p>"},
      {"{\\field{\\*\\fldinst\r\n HYPERLINK \"b.htm\" }{\\fldrslt\r\ny}}",
       "<p><a href=\"b.htm\">y</a></p>"},
      // A picture in a shape whose instance starts on the next line.
      {"{\\shp{\\*\r\n\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\r\n0011\r\n}}}}}x",
       "<p><img src=\"data:image/bitmap;base64,ABE=\" />x</p>"},
      // Colour-table entries on several lines keep their numbers.
      {"{\\colortbl;\r\n\\red255\\green0\\blue0;\r\n\\red0\\green0\\blue255;\r\n}{\\cf1 r}{\\cf2 "
       "b}",
       "<p><span style=\"color:#ff0000;\">r</span><span style=\"color:#0000ff;\">b</span></p>"},
      {"{\\colortbl\r\n;\\red255\\green0\\blue0;}{\\cf1 r}",
       "<p><span style=\"color:#ff0000;\">r</span></p>"},
      // A line end before a semicolon is no text of its own.
      {"{\\fonttbl{\\f0\\fswiss Arial\r\n;}}\\pard x",
       "<p class=\"MsoNormal\" style=\"font-family:Arial;\">x</p>"},
      // Text that runs over a line end stays one run; a backslash before one is a
      // line break.
      {"one\r\ntwo\\par", "<p>onetwo</p>"},
      {"a\\\r\nb", "<p>a<br/>b</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Paras(c.Rtf), c.Want) << c.Rtf;
}

// A starred group is dropped whole, also when it begins with text or is empty.
TEST(EditRTFImport, StarredGroupsAreDroppedWhole) {
  const struct {
    const char* Rtf;
    const char* Want;
  } cases[] = {
      {"a{\\* hidden}b", "<p>ab</p>"},
      {"a{\\*{\\b x}y}b", "<p>ab</p>"},
      {"{\\b a{\\*}b}", "<p><span style=\"font-weight:bold;\">ab</span></p>"},
      {"a{\\*\\bkmkstart x}b", "<p>ab</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Paras(c.Rtf), c.Want) << c.Rtf;
}

// The fields whose instruction could carry markup: a SYMBOL field takes only a decimal
// or "0x" number, a link target is attribute-encoded.
TEST(EditRTFImport, FieldsCarryNoMarkup) {
  const struct {
    const char* Rtf;
    const char* Want;
  } cases[] = {
      {"{\\field{\\*\\fldinst SYMBOL 61 \\\\f \"Symbol\"}{\\fldrslt x}}",
       "<p><span style=\"font-family: Symbol\">&#61;</span>x</p>"},
      {"{\\field{\\*\\fldinst SYMBOL 0x41 \\\\f \"Symbol\"}}",
       "<p><span style=\"font-family: Symbol\">&#65;</span></p>"},
      {"{\\field{\\*\\fldinst SYMBOL 61<img> \\\\f \"Symbol\"}}x", "<p>x</p>"},
      {"{\\field{\\*\\fldinst SYMBOL 9999999999 }}x", "<p>x</p>"},
      {"{\\field{\\*\\fldinst HYPERLINK \"a.htm?x=<b>&y\"}{\\fldrslt x}}",
       "<p><a href=\"a.htm?x=&lt;b&gt;&amp;y\">x</a></p>"},
      {"{\\field{\\*\\fldinst HYPERLINK a\"><b>}{\\fldrslt x}}",
       "<p><a href=\"a&quot;&gt;&lt;b&gt;\">x</a></p>"},
      {"{\\field{\\*\\fldinst HYPERLINK bare&x.htm}{\\fldrslt x}}",
       "<p><a href=\"bare&amp;x.htm\">x</a></p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Paras(c.Rtf), c.Want) << c.Rtf;
}

std::string ParaCss(const std::string& rtf) {
  TRTFParser p(TBytes(rtf.begin(), rtf.end()));
  p.Parse();
  if (p.Paragraphs().empty()) return "-";
  return httest::U8(p.Paragraphs()[0]->Style->Para.AsString());
}

TEST(EditRTFImport, Formatting) {
  const std::string colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
  const struct {
    std::string Rtf;
    const char* Want;
  } cases[] = {
      {colors + "{\\cf1 a}", "<p><span style=\"color:#ff0000;\">a</span></p>"},
      {colors + "{\\cf2 a}", "<p><span style=\"color:#0000ff;\">a</span></p>"},
      {colors + "{\\cf1\\cf0 a}", "<p>a</p>"},
      {colors + "{\\cf3 a}", "<p>a</p>"},
      {"{\\colortbl\\red255\\green0\\blue0;}{\\cf1 a}", "<p>a</p>"},
      {"{\\colortbl;\\red10;\\green20;}{\\cf2 a}",
       "<p><span style=\"color:#0a1400;\">a</span></p>"},
      {"{\\fs21 a}", "<p><span style=\"font-size:10pt;\">a</span></p>"},
      {"{\\fs a}", "<p><span style=\"font-size:0pt;\">a</span></p>"},
      {"{\\dn3 a}", "<p><span style=\"position:relative;top:1.5pt;;\">a</span></p>"},
      {"{\\up6 a}", "<p><span style=\"position:relative;top:-3pt;;\">a</span></p>"},
      {"{\\b1 a}{\\b\\b0 b}{\\caps c}{\\ul\\ul0 d}",
       "<p><span style=\"font-weight:bold;\">a</span>b<span "
       "style=\"text-transform:uppercase;\">c</span>d</p>"},
      {"{\\sub 2}x", "<p><sub>2</sub>x</p>"},
      {"{\\fs20\\super 2\\nosupersub x}",
       "<p><sup>2</sup><span style=\"font-size:10pt;\">x</span></p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Paras(c.Rtf), c.Want) << c.Rtf;

  const struct {
    const char* Rtf;
    const char* Want;
  } paras[] = {
      {"\\fi-360 a", "text-indent:-18pt;"}, {"\\li720 a", "margin-left:48px;"},
      {"\\sb100 a", "margin-top:7px;"},     {"\\sa1 a", "margin-bottom:1px;"},
      {"\\sl360 a", "line-height:150%;"},   {"\\sl276 a", "line-height:115%;"},
      {"\\sl200 a", "line-height:100%;"},   {"\\sl-240 a", "line-height:100%;"},
      {"\\sl-480 a", "line-height:200%;"},  {"\\sl1000 a", "line-height:normal;"},
      {"\\qc a", "text-align:center;"},     {"\\qj\\pard a", ""},
  };
  for (const auto& c : paras) EXPECT_EQ(ParaCss(c.Rtf), c.Want) << c.Rtf;
}

TEST(EditRTFImport, BordersAndShading) {
  const std::string colors =
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red0\\green0\\blue255;}";
  EXPECT_EQ(Paras(colors + "\\pard\\brdrb\\brdrs\\brdrw30\\brdrcf1 a\\par"),
            "<div style=\"border-bottom:solid #ff0000 2px;;\"><p>a</p></div>");
  EXPECT_EQ(Paras("{\\pard\\brdrs a\\par}"),
            "<div style=\"border-top:solid #000000 1px;;\"><p>a</p></div>");
  // One border div holds the paragraphs up to the next "pard".
  EXPECT_EQ(Paras("\\pard\\brdrs a\\par b\\par\\pard c\\par"),
            "<div style=\"border-top:solid #000000 1px;;\"><p>a</p><p>b</p></div><p>c</p>");

  TRTFParser p(TBytes(colors.begin(), colors.end()));
  p.Parse();
  for (const char* order : {"bc", "cb"}) {
    TCSSStyleSet cell;
    TRTFBorder border;
    for (const char* w = order; *w; ++w)
      EXPECT_TRUE(p.ParaProp(*w == 'b' ? u"clcbpat" : u"clcfpat", *w == 'b' ? 2 : 3, cell, border));
    EXPECT_EQ(httest::U8(cell.AsString()), "background-color:#0000ff;") << order;
  }
  TCSSStyleSet none;
  TRTFBorder border;
  EXPECT_FALSE(p.ParaProp(u"xyz", 1, none, border));
  EXPECT_FALSE(p.CharProp(u"uld", 1, none));
}

TEST(EditRTFImport, FontsStylesAndCodePages) {
  const std::string fonts =
      "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}";
  {
    const std::string rtf = fonts + "x";
    TRTFParser p(TBytes(rtf.begin(), rtf.end()));
    p.Parse();
    ASSERT_EQ(p.FontTable().size(), 2u);
    EXPECT_EQ(p.FontTable()[0]->Key, u"0");
    EXPECT_EQ(p.FontTable()[0]->Font.CodePage, 1251);
    EXPECT_EQ(p.FontTable()[0]->Font.Name, u"Arial");
    EXPECT_EQ(p.FontTable()[1]->Font.CodePage, 2);
  }
  EXPECT_EQ(Paras(fonts + "{\\f1 \\'41}"),
            "<p><span style=\"font-family:'Symbol';\">\xCE\x91</span></p>");
  EXPECT_EQ(Paras(fonts + "{\\f0 \\'e0}"),
            "<p><span style=\"font-family:'Arial';\">\xD0\xB0</span></p>");
  // "fhiminor" is the default paragraph font of "pard", not a font of "f".
  const std::string minor = "{\\fonttbl{\\f0 Times;}{\\fhiminor\\f1 Minor;}}";
  EXPECT_EQ(ParaCss(minor + "\\pard a"), "font-family:Minor;");
  EXPECT_EQ(Paras(minor + "{\\f1 a}"), "<p>a</p>");
  // A style centres the paragraph; its character formatting is not applied.
  EXPECT_EQ(ParaCss("{\\stylesheet{\\s2\\qc\\b Heading;}}\\s2 a"), "text-align:center;");
  EXPECT_EQ(Paras("{\\stylesheet{\\s2\\qc\\b Heading;}}\\s2 a"),
            "<p class=\"MsoNormal\" style=\"text-align:center;\">a</p>");
  // Code pages: "ansicpg" and "lang" decode plain text; a page the platform lacks, or
  // a language id with no real page, leaves the page as it was.
  const struct {
    const char* Rtf;
    int32_t Want;
  } pages[] = {
      {"\\ansicpg1251 x", 1251},
      {"\\ansicpg1251\\lang1032 x", 1253},
      {"\\ansicpg1251\\lang1234 x", 1251},
      {"\\ansicpg1251\\lang1093 x", 1251},
      {"\\ansicpg1251\\ansicpg99999 x", 1251},
      {"\\ansicpg1251{\\lang1032 x}y", 1251},
  };
  for (const auto& c : pages) {
    const std::string rtf = c.Rtf;
    TRTFParser p(TBytes(rtf.begin(), rtf.end()));
    p.Parse();
    EXPECT_EQ(p.CodePage(), c.Want) << c.Rtf;
  }
  EXPECT_EQ(Paras("\\ansicpg1251 \xe0\\par\\ansicpg1253 \xe1"), "<p>\xD0\xB0</p><p>\xCE\xB1</p>");
}

TEST(EditRTFImport, Limits) {
  // Groups nested past the limit are skipped; the text around them stays.
  std::string deep = "a" + std::string(20000, '{') + "x" + std::string(20000, '}') + "b";
  EXPECT_EQ(Paras(deep), "<p>ab</p>");
  // A long run of spaces converts whole.
  const std::string spaces = "a" + std::string(100000, ' ') + "b";
  const std::string body = Paras(spaces);
  EXPECT_EQ(body.size(), 3 + 50000 * 7 + 6u);
  // Output stops at the limit (64 times the input plus 1 MB unless set): what was
  // written stays, a paragraph at most beyond it.
  std::string many = "{\\rtf1{\\stylesheet{\\s1\\qj\\li1440\\sb240 Body;}}\\pard\\s1 ";
  for (int i = 0; i < 20000; ++i) many += "x\\par ";
  TRTFParser whole(TBytes(many.begin(), many.end()));
  whole.Parse();
  EXPECT_EQ(whole.Paragraphs().size(), 20000u);
  TRTFParser cut(TBytes(many.begin(), many.end()));
  cut.SetOutputLimit(100000);
  cut.Parse();
  EXPECT_GT(cut.Paragraphs().size(), 100u);
  EXPECT_LT(cut.Paragraphs().size(), 2000u);
  EXPECT_LE(cut.Body().size(), 100000u + 200u);
  EXPECT_TRUE(cut.Body().ends_with(u"</p></div>"));
}

TEST(EditRTFImport, HtcliRtfImport) {
  const std::string path =
      httest::TempFile("import.rtf", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard {\\b a}\\par}");
  const std::string want =
      "<style>\r\n@page {margin: 96px 120px 96px 120px;}.docbody {font-family: 'Arial'}"
      "p.MsoNormal, li.MsoNormal, ul.MsoNormal, div.MsoNormal{\tmargin-top:0px;\t"
      "margin-right:0px;\tmargin-bottom: 1.0pt; margin-left:0cm;line-height:1.07;\t"
      "font-size:11.0pt; white-space: pre-wrap}\r\n</style><div class=\"part docbody\">"
      "<p class=\"MsoNormal\" style=\"font-family:Arial;\"><span style=\"font-weight:bold;\">a"
      "</span></p></div>";
  EXPECT_EQ(httest::RunCommand(httest::Htcli("rtf-import " + path)), want);
  EXPECT_EQ(httest::RunCommand(httest::Htcli("rtf-import " + path + " --no-images")), want);
  int status = 0;
  httest::RunCommand(httest::Htcli("rtf-import " + path + " --bad") + " 2>/dev/null", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
