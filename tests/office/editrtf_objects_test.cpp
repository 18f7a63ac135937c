// The editor's RTF import: lists, tables, pictures, shapes and the background.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../test_util.h"
#include "canvas/document_converter.h"
#include "office/rtf/editrtf_parser.h"
#include "office/rtf/rtf_tables.h"

using namespace ht;
using namespace ht::editrtf;

namespace {

// The body without the div around it and with empty paragraph styles left out.
std::string Inner(const TRTFParser& p) {
  // Body() is expected to start with the docbody div. A mismatch is only recorded and the function
  // goes on, so the comparison in the caller is reported as well.
  std::string b = httest::U8(p.Body());
  const std::string open = "<div class=\"part docbody\">";
  EXPECT_EQ(b.substr(0, open.size()), open);
  // The 6 is the length of the closing "</div>", which is cut off unchecked.
  b = b.substr(open.size(), b.size() - open.size() - 6);
  // 30 is the length of the searched tag. The replacement does not contain that tag, so the loop
  // ends. A paragraph whose style is not empty keeps its full tag and so shows up in a comparison.
  for (size_t at; (at = b.find("<p class=\"MsoNormal\" style=\"\">")) != std::string::npos;)
    b.replace(at, 30, "<p>");
  return b;
}

// Takes a complete RTF text. Text built on Lists() needs its closing brace added first.
std::string Body(const std::string& rtf) {
  TRTFParser p(TBytes(rtf.begin(), rtf.end()));
  p.Parse();
  return Inner(p);
}

int Count(const std::string& s, const std::string& needle) {
  int n = 0;
  // The search restarts one character after each hit, so overlapping hits would count separately.
  // The tags searched for here cannot overlap themselves.
  for (size_t at = s.find(needle); at != std::string::npos; at = s.find(needle, at + 1)) ++n;
  return n;
}

// A list table with list 1 (the formats of its levels given) behind override 1, and
// list 2 (bullets) behind override 2.
std::string Lists(const std::string& formats) {
  // The result leaves the outer {\rtf1 group open, so callers append paragraphs and the final "}".
  // List 1 is defined twice, the second time with format 4, and override 3 names list 99, which
  // has no definition. Tests below rely on both.
  std::string levels;
  // One character makes one level: 'b' gives number format 23 (bullets) and anything else gives 0
  // (decimal). "0b0" therefore defines three levels with formats 0, 23 and 0.
  for (char f : formats)
    levels += std::string("{\\listlevel\\levelnfc") + (f == 'b' ? "23" : "0") +
              "{\\leveltext\\'01.;}{\\levelnumbers;}}";
  return "{\\rtf1{\\*\\listtable{\\list\\listtemplateid5" + levels +
         "\\listid1}{\\list{\\listlevel\\levelnfc23}\\listid2}{\\list{\\listlevel\\levelnfc4}"
         "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
         "{\\listoverride\\listid2\\ls2}{\\listoverride\\listid99\\ls3}}";
}

// The opening tag for number format 0 when the paragraph sets no indent. An indent that works out
// at zero adds padding-left:0, so those cases spell their tag out.
const std::string kUl = "<ul class=\"MsoNormal\" style=\"list-style-type: decimal;\">";
const std::string kLi = "<li class=\"MsoNormal\" style=\"margin-left:0px;\">";

TEST(EditRTFLists, Nesting) {
  // A deeper level opens its ul inside the li that is still open, so a list ending at level 2
  // closes three pairs. The indent is \li plus \fi in twips at 15 to the pixel: 720 - 360 = 360
  // gives 24px. An ordinary paragraph between two items of one list closes the li but not the ul,
  // while an item of another list ends the ul.
  const struct {
    const char* Name;
    std::string Rtf;
    std::string Want;
  } cases[] = {
      {"levels 0 1 0", "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls1 c\\par}",
       kUl + kLi + "a" + kUl + kLi + "b</li></ul>" + kLi + "c</li></ul>"},
      {"bullets", "\\pard\\ls2 a\\par}",
       "<ul class=\"MsoNormal\" style=\"list-style-type: disc;\">" + kLi + "a</li></ul>"},
      {"ends at level 2",
       "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls1\\ilvl2 c\\par\\pard d\\par}",
       kUl + kLi + "a" + kUl + kLi + "b" + kUl + kLi + "c</li></ul></li></ul></li></ul><p>d</p>"},
      {"paragraph inside", "\\pard\\ls1 a\\par\\pard x\\par\\pard\\ls1 b\\par}",
       kUl + kLi + "a</li><p>x</p>" + kLi + "b</li></ul>"},
      {"another list ends it", "\\pard\\ls1 a\\par\\pard\\ls2 b\\par}",
       kUl + kLi + "a</li></ul><ul class=\"MsoNormal\" style=\"list-style-type: disc;\">" + kLi +
           "b</li></ul>"},
      // An override naming no list has no number format.
      {"override without list", "\\pard\\ls3 a\\par}",
       "<ul class=\"MsoNormal\" style=\"list-style-type: none;\">" + kLi + "a</li></ul>"},
      {"unknown override", "\\pard\\ls4 a\\par}", "<p>a</p>"},
      {"indent", "\\pard\\ls1\\li720\\fi-360 a\\par}",
       kUl + "<li class=\"MsoNormal\" style=\"margin-left:24px;\">a</li></ul>"},
      {"li0 opens with padding", "\\pard\\ls1\\li0 a\\par}",
       "<ul class=\"MsoNormal\" style=\"list-style-type: decimal;padding-left:0;\">" + kLi +
           "a</li></ul>"},
      {"li360 fi-360 opens with padding", "\\pard\\ls1\\li360\\fi-360 a\\par}",
       "<ul class=\"MsoNormal\" style=\"list-style-type: decimal;padding-left:0;\">" + kLi +
           "a</li></ul>"},
      // A jump of five levels opens one ul and closes it again.
      {"levels 0 5 0", "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl5 b\\par\\pard\\ls1 c\\par}",
       kUl + kLi + "a" + kUl + kLi + "b</li></ul>" + kLi + "c</li></ul>"},
      {"wild level", "\\pard\\ls1\\ilvl2000000000 a\\par}", kUl + kLi + "a</li></ul>"},
  };
  // Only levels 0 and 1 are defined here, so the cases at level 2 and beyond also rely on falling
  // back to the last defined format.
  for (const auto& c : cases) EXPECT_EQ(Body(Lists("00") + c.Rtf), c.Want) << c.Name;
}

TEST(EditRTFLists, TablesAndLevels) {
  // The first definition of a list id is used (decimal, not the second's lower-alpha).
  const std::string rtf = Lists("0b0") + "\\pard\\ls1\\ilvl7 a\\par}";
  TRTFParser q(TBytes(rtf.begin(), rtf.end()));
  q.Parse();
  // Two entries from three definitions: the repeated list 1 adds none. The tables are looked up by
  // list id and by override number, not by position.
  ASSERT_EQ(q.ListTable().size(), 2u);
  const editrtf::TRTFListStyle& l = *q.ListTable().at(1);
  // Only the first definition of list 1 carries a template id, so the 5 shows which of the two was
  // kept.
  EXPECT_EQ(l.ListTemplateID, 5);
  ASSERT_EQ(l.Levels.size(), 3u);
  EXPECT_EQ(l.Levels[1].ListStyleType, 23);
  // A level past the last defined one takes the last one's format.
  EXPECT_EQ(l.Level(7)->ListStyleType, 0);
  // An override whose list is undefined stays in the table with a null Style, so code that reads
  // it must check for null.
  EXPECT_EQ(q.ListOverrideTable().at(3)->Style, nullptr);
  // Starting straight at level 7 opens one ul, not eight.
  EXPECT_EQ(Count(Inner(q), "<ul "), 1);
  // A list definition without levels: "none".
  EXPECT_NE(Body("{\\rtf1{\\*\\listtable{\\list\\listid4}}{\\*\\listoverridetable{\\listoverride"
                 "\\listid4\\ls1}}\\pard\\ls1 a\\par}")
                .find("list-style-type: none;"),
            std::string::npos);
}

TEST(EditRTFLists, OpenAndCloseBalanced) {
  // Any walk through the levels closes every ul it opened, also when the output
  // limit cuts the writing short.
  const int walk[] = {0, 3, 8, 1, 0, 6, 2, 7, 7, 0, 4, 2000000000, 1};
  // Nine levels, 0 to 8, are defined. The walk mixes single steps, jumps, repeats and one absurd
  // level.
  std::string rtf = Lists("000000000");
  for (int level : walk) rtf += "\\pard\\ls1\\ilvl" + std::to_string(level) + " x\\par ";
  rtf += "}";
  const std::string body = Body(rtf);
  // Only ul tags are balanced here. Returning from a nested list starts the next li without an end
  // tag for the outer one, which HTML permits, so li tags are counted against the 13 steps of the
  // walk instead.
  EXPECT_EQ(Count(body, "<ul "), Count(body, "</ul>")) << body;
  EXPECT_EQ(Count(body, "<li "), 13);
  std::string many = Lists("000000000");
  // The level climbs from 0 to 8 and drops back to 0, so wherever the limit strikes, several lists
  // are likely to be open.
  for (int i = 0; i < 5000; ++i) many += "\\pard\\ls1\\ilvl" + std::to_string(i % 9) + " x\\par ";
  TRTFParser cut(TBytes(many.begin(), many.end()));
  // The limit has to be set before Parse.
  cut.SetOutputLimit(20000);
  cut.Parse();
  const std::string b = Inner(cut);
  // The margin above 20000 leaves room for what is written after the limit is reached, such as the
  // closing tags. The limit is therefore not an exact length.
  EXPECT_LT(b.size(), 25000u);
  EXPECT_EQ(Count(b, "<ul "), Count(b, "</ul>"));
}

// The blank before ">" is part of the expected text. The centred case cuts off the ">" and adds
// its align attribute after that blank, which gives two blanks.
const std::string kTable = "<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" >";

TEST(EditRTFTables, Rows) {
  // \cellx gives the right edge of a cell in twips, 15 to the pixel, so edges 1500 and 3000 make
  // two cells of 100. A single cell reaching 3000 crosses the edge at 1500 set by the other row,
  // hence colspan 2 and width 200. A \clvmrg cell writes no td and raises the rowspan of the
  // \clvmgf cell above it. Width unit 2 is fiftieths of a percent, so 2500 gives 50%, and unit 3
  // is twips.
  const struct {
    const char* Name;
    const char* Rtf;
    std::string Want;
  } cases[] = {
      {"two cells", "\\trowd\\cellx1500\\cellx3000\\pard\\intbl a\\cell b\\cell\\row",
       kTable +
           "<tr><td width=\"100\"><p>a</p></td><td width=\"100\"><p>b</p></td></tr></table>"},
      {"colspan",
       "\\trowd\\cellx1500\\cellx3000\\pard\\intbl a\\cell b\\cell\\row"
       "\\trowd\\cellx3000\\pard\\intbl c\\cell\\row",
       kTable +
           "<tr><td width=\"100\"><p>a</p></td><td width=\"100\"><p>b</p></td></tr>"
           "<tr><td colspan=\"2\" width=\"200\"><p>c</p></td></tr></table>"},
      {"rowspan",
       "\\trowd\\clvmgf\\cellx1500\\cellx3000\\pard\\intbl a\\cell b\\cell\\row"
       "\\trowd\\clvmrg\\cellx1500\\cellx3000\\pard\\intbl\\cell d\\cell\\row",
       kTable +
           "<tr><td rowspan=\"2\" width=\"100\"><p>a</p></td><td width=\"100\"><p>b</p></td></tr>"
           "<tr><td width=\"100\"><p>d</p></td></tr></table>"},
      {"widths",
       "\\trowd\\clftsWidth2\\clwWidth2500\\cellx1500\\clftsWidth3\\clwWidth1500\\cellx3000"
       "\\pard\\intbl a\\cell b\\cell\\row",
       kTable + "<tr><td width=\"50%\"><p>a</p></td><td width=\"100\"><p>b</p></td></tr></table>"},
      {"centred", "\\trowd\\trqc\\cellx1500\\pard\\intbl a\\cell\\row",
       kTable.substr(0, kTable.size() - 1) + " align=\"center\"><tr><td width=\"100\"><p>a</p></td></tr></table>"},
      {"right", "\\trowd\\trqr\\cellx1500\\pard\\intbl a\\cell\\row",
       "<div align=\"right\">" + kTable +
           "<tr><td width=\"100\"><p>a</p></td></tr></table></div>"},
      {"cell style and borders",
       "\\trowd\\clbrdrt\\brdrs\\qc\\cellx1500\\pard\\intbl a\\cell\\row",
       kTable +
           "<tr><td style=\"border-top:solid #000000 1px;;text-align:center;\" width=\"100\">"
           "<p>a</p></td></tr></table>"},
      {"text after the table", "\\trowd\\cellx1500\\pard\\intbl a\\cell\\row\\pard b\\par",
       kTable + "<tr><td width=\"100\"><p>a</p></td></tr></table><p>b</p>"},
  };
  // The outer group is added here, so the table cases carry no braces of their own.
  for (const auto& c : cases)
    EXPECT_EQ(Body(std::string("{\\rtf1") + c.Rtf + "}"), c.Want) << c.Name;
}

TEST(EditRTFTables, ListTextComesFirstAndRowsAreBounded) {
  const std::string rtf =
      "{\\rtf1\\trowd\\cellx1500\\pard\\intbl{\\listtext 1.\\tab}a\\cell\\row}";
  const std::string body = Body(rtf);
  // The list text stays inside the cell's paragraph, before its own text, and the tab becomes a
  // span of blanks in Arial.
  EXPECT_NE(body.find("<p><span style=\"\">1.<span style=\"font-family: Arial\">&nbsp; &nbsp; "
                      "</span></span>a</p>"),
            std::string::npos)
      << body;
  // A row of 3,000 cell definitions keeps 1,000.
  std::string wide = "{\\rtf1\\trowd";
  // Each cell is 150 twips, or 10 pixels, wide. That is far enough apart for the edges not to
  // merge into shared columns.
  for (int i = 1; i <= 3000; ++i) wide += "\\cellx" + std::to_string(i * 150);
  wide += "\\pard\\intbl a\\cell\\row}";
  TRTFParser p(TBytes(wide.begin(), wide.end()));
  p.Parse();
  ASSERT_FALSE(p.Paragraphs().empty());
  // The paragraph carries the cell definitions of its row, so the bound can be checked before any
  // HTML is written.
  EXPECT_EQ(p.Paragraphs()[0]->Row.size(), 1000u);
  // Only one \cell was given, yet each kept definition yields a td.
  EXPECT_EQ(Count(Inner(p), "<td"), 1000);
}

TEST(EditRTFTables, ColumnBoundariesMerge) {
  // 100 and 101.5 pixels share a column, 100 and 103 do not.
  TOfficeTable near;
  // Positions are added from left to right. A gap of 1.5 merges and a gap of 3 does not, so the
  // tolerance lies between them. Without it, rows whose edges differ slightly through rounding
  // would gain extra columns and colspans.
  near.AddColPos(0);
  near.AddColPos(100);
  near.AddColPos(101.5);
  EXPECT_EQ(near.Cols.size(), 2u);
  TOfficeTable far;
  far.AddColPos(0);
  far.AddColPos(100);
  far.AddColPos(103);
  EXPECT_EQ(far.Cols.size(), 3u);
}

TEST(EditRTFPictures, Markup) {
  // The size is the goal in twips divided by 15 and scaled: 3000 gives 200, halved by \picscalex50
  // to 100, while the unscaled height of 1500 also gives 100. Without a goal no size is written,
  // and without bytes no img. A picture behind the text moves after the last paragraph and leaves
  // a blank in its own.
  const struct {
    const char* Name;
    const char* Rtf;
    const char* Want;
  } cases[] = {
      {"png", "{\\pict\\pngblip\\picw10\\pich10\\picwgoal150\\pichgoal150 89504e47}",
       "<p><img src=\"data:image/bitmap;base64,iVBORw==\"  width=\"10\" height=\"10\"/></p>"},
      {"scaled", "{\\pict\\jpegblip\\picscalex50\\picwgoal3000\\pichgoal1500 ffd8}",
       "<p><img src=\"data:image/bitmap;base64,/9g=\"  width=\"100\" height=\"100\"/></p>"},
      {"no bytes", "{\\pict\\pngblip\\picwgoal150\\pichgoal150}x", "<p>x</p>"},
      {"shape position",
       "{\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright2880\\shpbottom1440{\\sp{\\sn "
       "pib}{\\sv {\\pict\\pngblip\\picwgoal1440\\pichgoal720 89}}}}}",
       "<p><img src=\"data:image/bitmap;base64,iQ==\"  width=\"96\" height=\"48\" "
       "style=\"position: absolute; left: 48px; top: 24px;\"/></p>"},
      {"behind the text",
       "{\\shp{\\*\\shpinst{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn pib}{\\sv "
       "{\\pict\\pngblip 89}}}}}\\par text\\par",
       "<p>&nbsp;</p><p>text</p><img src=\"data:image/bitmap;base64,iQ==\" />"},
      {"shppict beside nonshppict",
       "{\\*\\shppict{\\pict\\pngblip 89}}{\\nonshppict{\\pict\\wmetafile8 0102}}",
       "<p><img src=\"data:image/bitmap;base64,iQ==\" /></p>"},
            // The count runs past the end: the rest of the text is taken.
      {"bin past the end", "{\\pict\\pngblip\\bin10 AB",
       "<p><img src=\"data:image/bitmap;base64,QUJ9\" /></p>"},
      {"bin replaces hex", "{\\pict\\pngblip 0102\\bin2 AB}",
       "<p><img src=\"data:image/bitmap;base64,QUI=\" /></p>"},
  };
  // The brace added here matters for "bin past the end": that case leaves its group open, so the
  // "}" is taken as picture data and the bytes are "AB}", in base64 QUJ9.
  for (const auto& c : cases)
    EXPECT_EQ(Body(std::string("{\\rtf1") + c.Rtf + "}"), c.Want) << c.Name;
}

TEST(EditRTFPictures, Options) {
  const std::string rtf = "{\\rtf1{\\pict\\pngblip 89504e47}{\\pict\\emfblip 0100}}";
  TRTFParser off(TBytes(rtf.begin(), rtf.end()));
  // With loading off, the pictures leave not even an empty paragraph.
  off.LoadImages = false;
  off.Parse();
  EXPECT_EQ(Inner(off), "");
  TRTFParser linked(TBytes(rtf.begin(), rtf.end()));
  // Pictures that are not embedded are collected in Pictures, and each src is ImageURL followed by
  // the index in that list, counted from 0. Both options are set before Parse.
  linked.EmbedImages = false;
  linked.ImageURL = u"img";
  linked.Parse();
  EXPECT_EQ(Inner(linked), "<p><img src=\"img0\"/><img src=\"img1\"/></p>");
  ASSERT_EQ(linked.Pictures.size(), 2u);
  EXPECT_EQ(linked.Pictures[0], (TBytes{0x89, 'P', 'N', 'G'}));
  // The handler sees each picture with its extension and may replace its bytes.
  std::string seen;
  const String html = RTFtoHTML(std::string_view(rtf), [&](TRTFParser&, TBytes& data, String& ext,
                                                           int32_t, int32_t, int32_t mode) {
    seen += httest::U8(ext) + std::to_string(mode) + " ";
    // The data comes by reference, so these three bytes are what gets embedded: "xyz" is eHl6 in
    // base64, expected once for each picture.
    data = TBytes{'x', 'y', 'z'};
  });
  EXPECT_EQ(seen, ".png1 .emf1 ");
  EXPECT_EQ(Count(httest::U8(html), "base64,eHl6\""), 2);
}

TEST(EditRTFPictures, MetafilesLeftToTheImageConverterAndBoundedBytes) {
  const std::string rtf = "{\\rtf1{\\pict\\emfblip 0100}{\\pict\\wmetafile8 0100}{\\pict\\pngblip 89}}";
  TRTFParser p(TBytes(rtf.begin(), rtf.end()));
  // With this converter set, the two metafiles leave no img and the PNG is embedded as it is.
  // Without one, as in the Options test, the emf picture does get an img.
  p.ImageConverter = std::make_shared<IHtImageConverter>();
  p.Parse();
  EXPECT_EQ(Inner(p), "<p><img src=\"data:image/bitmap;base64,iQ==\" /></p>");
  // A picture stops at 64 MiB; the text after it is read on.
  std::string big = "{\\rtf1{\\pict\\pngblip\\bin70000000 ";
  // 70,000,000 bytes exceed 64 MiB (67,108,864). The surplus must still be skipped as picture
  // data, or its x's would show up as text before "after".
  big.resize(big.size() + 70000000, 'x');
  big += "}after}";
  TRTFParser q(TBytes(big.begin(), big.end()));
  // Keeps the bytes in Pictures, where their size can be checked. No ImageURL is set, so the src
  // is the bare index.
  q.EmbedImages = false;
  q.Parse();
  ASSERT_EQ(q.Pictures.size(), 1u);
  EXPECT_EQ(q.Pictures[0].size(), size_t(64) << 20);
  EXPECT_EQ(Inner(q), "<p><img src=\"0\"/>after</p>");
}

TEST(EditRTFPictures, DeviceIndependentBitmapGetsAFileHeader) {
  // A 2 x 1 bitmap of 8 bits with a two-colour table: 40 + 8 + 4 bytes.
  std::string dib = "28000000" "02000000" "01000000" "0100" "0800" "00000000" "04000000"
                    "00000000" "00000000" "02000000" "00000000" "0000ff00" "00ff0000" "00010000";
  // The line break falls after 30 bytes, inside the 40-byte header, so the data reaches the parser
  // in two pieces.
  const std::string rtf = "{\\rtf1{\\pict\\dibitmap0\\picw2\\pich1 " + dib.substr(0, 60) + "\n" +
                          dib.substr(60) + "}}";
  TRTFParser p(TBytes(rtf.begin(), rtf.end()));
  p.EmbedImages = false;
  p.Parse();
  ASSERT_EQ(p.Pictures.size(), 1u);
  const TBytes& b = p.Pictures[0];
  // 14 bytes of file header go in front of the 52 given.
  ASSERT_EQ(b.size(), 14u + 52u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // The file size, low byte first. Two bytes are enough for 66.
  EXPECT_EQ(b[2] | b[3] << 8, 66);
  // Where the pixels start: after the file header, the 40-byte info header and the colour table of
  // two entries of 4 bytes.
  EXPECT_EQ(b[10] | b[11] << 8, 14 + 40 + 8);
  // One header only, although the data came as two texts.
  EXPECT_EQ(b[14], 0x28);
}

TEST(EditRTFPictures, Background) {
  // The colour is a decimal number with red in the lowest byte: 255 is red, and 16711680, which is
  // 0xFF0000, is blue. Text, an empty value and a number too large for 32 bits set no background.
  const struct {
    const char* Value;
    const char* Want;
  } cases[] = {{"255", ";background: #ff0000}"}, {"16711680", ";background: #0000ff}"},
               {"red", "}"}, {"", "}"}, {"99999999999", "}"}};
  for (const auto& c : cases) {
    const std::string rtf = std::string("{\\rtf1{\\*\\background {\\shp{\\*\\shpinst{\\sp{\\sn "
                                        "fillColor}{\\sv ") +
                            c.Value + "}}}}}x}";
    TRTFParser p(TBytes(rtf.begin(), rtf.end()));
    p.Parse();
    const std::string css = httest::U8(p.Style());
    // Want follows the opening brace directly, so "}" stands for a rule with nothing in it.
    EXPECT_NE(css.find(std::string(".docbody {") + c.Want), std::string::npos) << c.Value << css;
    // The shape inside the background group must add neither a paragraph nor a picture to the
    // body.
    EXPECT_EQ(Inner(p), "<p>x</p>") << c.Value;
  }
}

TEST(EditRTFPictures, HtcliImageUrl) {
  // The directory serves both as part of the image URL and as the place where the picture files
  // are looked for, so the test can predict both.
  const std::string dir = httest::TempDir() + "editrtf_url/";
  std::filesystem::create_directories(dir);
  const std::string path = httest::TempFile(
      "editrtf_url/in.rtf", "{\\rtf1{\\pict\\pngblip 89504e47}{\\pict\\jpegblip ffd8ffe0}}");
  const std::string out = httest::RunCommand(
      httest::Htcli("rtf-import " + path + " --image-url " + dir + "pic --output " + dir + "o.html"));
  const std::string html = httest::ReadFile(dir + "o.html");
  // The URL prefix is used as given, with only the index added and no file extension.
  EXPECT_NE(html.find("<img src=\"" + dir + "pic0\"/><img src=\"" + dir + "pic1\"/>"),
            std::string::npos)
      << html << out;
  // The files must hold the decoded bytes, not the hex digits of the RTF.
  EXPECT_EQ(httest::ReadFile(dir + "pic0"), "\x89PNG");
  EXPECT_EQ(httest::ReadFile(dir + "pic1"), "\xff\xd8\xff\xe0");
  // No --output is given here, so the check is made on what the command prints.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("rtf-import " + path + " --no-images")).find("<img"),
            std::string::npos);
}

}  // namespace
