// The RTF control words (character and paragraph formatting, special characters,
// lists) and the header tables: fonts, colours, the style sheet and list definitions.
#include <gtest/gtest.h>

#include "core/encoding/codepage.h"
#include "office/rtf/rtf_pictures.h"
#include "office/rtf/rtf_tables.h"
#include "rtf_test_util.h"

using namespace ht;
using rtftest::MainTexts;
using rtftest::Process;

namespace {

// The variable exists only so that its initialiser runs before main, which registers the
// environment ahead of the first test. The tests below look words up in a table they do not build
// themselves. GoogleTest owns the object passed to it and deletes it, so nothing here may free it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new rtftest::ControlWords);

// The paragraph style of the only (first) paragraph of the main destination.
std::string ParaStyle(const std::string& rtf) {
  // Returns "-" when there is no paragraph or it has no state, so a parse that yields nothing
  // cannot be mistaken for a paragraph with an empty style, which several cases expect as "".
  auto p = Process(rtf);
  if (p->MainDestination->Paras.empty() || !p->MainDestination->Paras[0]->State) return "-";
  return httest::U8(p->MainDestination->Paras[0]->State->ParaStyle.AsString());
}

// The table, picture, shape and field words live with their renderers and add
// themselves to the table; a rebuilt table holds them again.
TEST(RTFControlWords, WordsOfTheRenderersAreInTheTable) {
  const std::pair<const char16_t*, TRTFCommandProc> words[] = {
      {u"trowd", DoTrowd},         {u"cellx", DoCellx},       {u"trqr", DoTrqr},
      {u"pict", ReadPicture},      {u"shppict", ReadPicture}, {u"background", ReadBackground},
      {u"shpinst", DoShpInst},     {u"sp", ReadShapeProperty}, {u"objattph", DoObjAttPh},
      {u"fldinst", ReadFieldInstruction}, {u"fldrslt", DoFldRslt}};
  // The first round checks the table as the environment set it up, the second checks the one
  // rebuilt at the end of the first.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [word, handler] : words)
      EXPECT_EQ(FindRTFControlWord(word), handler) << httest::U8(word);
    // One finalize call need not empty the table, so the loop counts the calls until it is no
    // longer ready and then initialises as often. With the same number of uses restored, later
    // tests still find the table and the uses held elsewhere stay balanced.
    int uses = 0;
    for (; RTFControlWordsReady(); ++uses) FinalizeRTFControlWords();
    for (int i = 0; i < uses; ++i) InitRTFControlWords();
  }
}

// A toggle word without a number and with 1 both switch the property on, so x and y share one
// span. With 0 it goes off and z gets a span without a style. The blank after each word is its
// delimiter and never reaches the text.
TEST(RTFControlWords, Toggles) {
  const std::pair<const char*, const char*> words[] = {
      {"b", "font-weight:bold;"},
      {"caps", "text-transform:uppercase;"},
      {"embo", "text-shadow:-1px -1px white;"},
      {"i", "font-style:italic;"},
      {"strike", "text-decoration:line-through;"},
      {"ul", "text-decoration:underline;"},
  };
  for (auto [word, style] : words) {
    const std::string w = word;
    EXPECT_EQ(MainTexts("{\\rtf1 \\" + w + " x\\" + w + "1 y\\" + w + "0 z}"),
              std::string("<span  style=\"") + style + "\">xy</span><span >z</span>")
        << word;
  }
  // Underline has a second way off, a word of its own instead of the parameter 0.
  EXPECT_EQ(MainTexts("{\\rtf1 \\ul x\\ulnone y}"),
            "<span  style=\"text-decoration:underline;\">x</span><span >y</span>");
}

TEST(RTFControlWords, CharacterFormatting) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\\rtf1 \\fs21 a}", "<span  style=\"font-size:10.5pt;\">a</span>"},
      {"{\\rtf1 \\fs99999999999 a}", "<span  style=\"font-size:1073741823.5pt;\">a</span>"},
      {"{\\rtf1 \\up6 a}", "<span  style=\"position:relative;top:-3pt;;\">a</span>"},
      {"{\\rtf1 \\dn5 a}", "<span  style=\"position:relative;top:2.5pt;;\">a</span>"},
      {"{\\rtf1 \\rtlch a\\ltrch b}", "<span  style=\"direction:rtl;\">a</span><span >b</span>"},
      {"{\\rtf1 \\b\\i a\\plain b}",
       "<span  style=\"font-style:italic;font-weight:bold;\">a</span><span >b</span>"},
      {"{\\rtf1 \\cs2\\deleted a}", "<span >a</span>"},
      // \cf0 and the colour 0,0,0 give no colour; an index past the table neither.
      {"{\\rtf1{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\\cf1 a\\cf0 b\\cf2 "
       "c\\cf9 d}",
       "<span >ab</span><span  style=\"color:#ff0000;\">c</span><span >d</span>"},
      {"{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\highlight1 a\\highlight0 b}",
       "<span  style=\"background-color:#008000;\">a</span><span >b</span>"},
      {"{\\rtf1 \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote}",
       "<span >\xE2\x80\x94\xE2\x80\x93\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D</span>"},
      {"{\\rtf1 a\\tab b}",
       "<span >a</span><span style=\"font-family: Arial\">\t</span><span >b</span>"},
      {"{\\rtf1 a\\bullet b}", "<span >a</span>\xE2\x80\xA2<span >b</span>"},
      {"{\\rtf1 a\\line b}", "<span >a</span><br><span >b</span>"},
  };
  for (auto [rtf, want] : cases) EXPECT_EQ(MainTexts(rtf), want) << rtf;
}

TEST(RTFControlWords, SubAndSuperRememberTheSizeOnce) {
  // The second \sub comes when the current size is already .83em. Saving again would overwrite the
  // 10pt that \nosupersub has to bring back for d, so only the first one saves.
  auto p = Process("{\\rtf1\\fs20 a\\sub b\\sub c\\nosupersub d}");
  EXPECT_EQ(rtftest::Texts(*p->MainDestination),
            "<span  style=\"font-size:10pt;\">a</span>"
            "<span  style=\"font-size:.83em;vertical-align:sub;\">bc</span>"
            "<span  style=\"font-size:10pt;\">d</span>");
  EXPECT_EQ(httest::U8(p->SavedFontSize), "10pt");
  // With no size set before \super there is nothing to restore, and c ends up with no font-size at
  // all.
  EXPECT_EQ(MainTexts("{\\rtf1 a\\super b\\nosupersub c}"),
            "<span >a</span><span  style=\"font-size:.83em;vertical-align:super;\">b</span>"
            "<span >c</span>");
}

TEST(RTFControlWords, ParagraphFormatting) {
  // \sl is measured against 240 with its sign dropped: 360 gives 150% and -480 gives 200%. 120
  // would be 50% but is raised to 100%. Exactly 240 and 0 give "normal", although -240 gives 100%.
  // Tabs, margins and spacing are twips at 15 to the pixel, so 720 is 48px, while the indent is in
  // points at 20 twips each, so -360 is -18pt. A repeated tab stop is kept once. \cbpat0 removes
  // the background, but an index past the colour table leaves the earlier one.
  const std::pair<const char*, const char*> cases[] = {
      {"{\\rtf1 \\sl-240 a\\par}", "line-height:100%;"},
      {"{\\rtf1 \\sl360 a\\par}", "line-height:150%;"},
      {"{\\rtf1 \\sl120 a\\par}", "line-height:100%;"},
      {"{\\rtf1 \\sl-480 a\\par}", "line-height:200%;"},
      {"{\\rtf1 \\sl240 a\\par}", "line-height:normal;"},
      {"{\\rtf1 \\sl0 a\\par}", "line-height:normal;"},
      {"{\\rtf1 \\tx720\\tx1440 a\\par}", "tab-stops: 48px 96px;"},
      {"{\\rtf1 \\tx720\\tx1440\\tx720 a\\par}", "tab-stops: 48px 96px;"},
      {"{\\rtf1 \\fi-360 a\\par}", "text-indent:-18pt;"},
      {"{\\rtf1 \\li720\\sb240\\sa120 a\\par}",
       "margin-bottom:8px;margin-left:48px;margin-top:16px;"},
      {"{\\rtf1 \\qc a\\par}", "text-align:center;"},
      {"{\\rtf1 \\qj\\qr a\\par}", "text-align:right;"},
      {"{\\rtf1 \\ql a\\par}", "text-align:left;"},
      {"{\\rtf1 \\page a\\par}", "page-break-after:always;"},
      {"{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cbpat1 a\\par}", "background-color:#010203;"},
      {"{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cbpat1\\cbpat0 a\\par}", ""},
      {"{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cbpat1\\cbpat7 a\\par}",
       "background-color:#010203;"},
      {"{\\rtf1 \\qc\\li720\\pard a\\par}", ""},
  };
  for (auto [rtf, want] : cases) EXPECT_EQ(ParaStyle(rtf), want) << rtf;
}

// A side word selects the border that the following words change, until the next side word. The
// indices seen here are 0 for top, 2 for bottom and 3 for left.
TEST(RTFControlWords, Borders) {
  auto p = Process(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\brdrt\\brdrs\\brdrw30\\brdrcf1"
      "\\brdrl\\brdrdb\\brdrb\\brdrs\\brdrnone a\\par}");
  ASSERT_EQ(p->MainDestination->Paras.size(), 1u);
  const TRTFBorder& b = p->MainDestination->Paras[0]->State->Borders;
  // 30 twips at 15 to the pixel are 2 pixels.
  EXPECT_EQ(b.Width[0], 2);
  // Border colours carry an opaque alpha byte, unlike the entries of the colour table, which are
  // plain RRGGBB.
  EXPECT_EQ(b.Color[0], 0xFFFF0000u);
  EXPECT_EQ(b.Width[3], 2);
  // \brdrnone takes back the width that \brdrs had given the bottom border.
  EXPECT_EQ(b.Width[2], 0);
  // The last side selected stays current after the paragraph, here the bottom.
  EXPECT_EQ(b.Side, 2);
}

TEST(RTFControlWords, PardAndPlainResetTheCodePage) {
  // This default outlives the test, so each test whose result depends on it sets it first. In the
  // text below byte E0 is Cyrillic U+0430 under 1251, chosen by \lang1049, and U+00E0 under 1252.
  SetAnsiCodePage(1251);
  // \plain and \pard go back to the document's \ansicpg.
  EXPECT_EQ(MainTexts("{\\rtf1\\ansicpg1252 \\lang1049 \\'e0\\plain\\'e0\\lang1049\\pard\\'e0}"),
            "<span >\xD0\xB0</span><span >\xC3\xA0\xC3\xA0</span>");
  auto p = Process("{\\rtf1\\ansicpg-1\\ansicpg-64285 x}");
  EXPECT_EQ(p->AnsiCodePage, 1251);
  // The word without a number stores 0 and replaces the 1253 before it.
  EXPECT_EQ(Process("{\\rtf1\\ansicpg1253\\ansicpg x}")->AnsiCodePage, 0);
  // An unknown language keeps the code page.
  EXPECT_EQ(MainTexts("{\\rtf1\\lang1032 \\lang99 \\'e1}"), "<span >\xCE\xB1</span>");
}

TEST(RTFHeaderTables, Fonts) {
  auto p = Process(
      "{\\rtf1{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
      "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2{\\*\\panose 02020603}\\fcharset161 Greek "
      "{\\*\\falt GreekAlt};}{\\f3 \\'cf\\'f0;}{\\f0\\fcharset0 "
      "Second;}{\\f4\\fdbmonor\\fcharset128 "
      "  Theme ;;}{\\f5\\fcharset77 Mac;}}x}");
  // Seven entries give six fonts, because \f0 is defined twice.
  ASSERT_EQ(p->Fonts.size(), 6u);
  EXPECT_EQ(httest::U8(p->Fonts[0]->Name), "Times New Roman");  // the first definition wins
  EXPECT_EQ(p->Fonts[0]->CodePage, 1251);
  EXPECT_EQ(p->Fonts[1]->CodePage, 2);
  // The nested \panose and \falt groups add nothing to the name around them.
  EXPECT_EQ(httest::U8(p->Fonts[2]->Name), "Greek");
  EXPECT_EQ(p->Fonts[2]->CodePage, 1253);
  EXPECT_EQ(httest::U8(p->Fonts[3]->Name), "");  // written with escapes
  // Blanks before the name and the semicolons after it are trimmed.
  EXPECT_EQ(httest::U8(p->Fonts[4]->Name), "Theme");
  EXPECT_EQ(p->Fonts[4]->CodePage, 932);
  EXPECT_EQ(p->Fonts[5]->CodePage, 10000);
  // No table text leaks into the document, and a font that is defined but never selected adds no
  // style.
  EXPECT_EQ(rtftest::Texts(*p->MainDestination), "<span >x</span>");
  // A table of one entry without braces.
  auto one = Process("{\\rtf1{\\fonttbl\\f0\\fswiss Arial;}\\f0 x}");
  ASSERT_EQ(one->Fonts.size(), 1u);
  EXPECT_EQ(httest::U8(one->Fonts[0]->Name), "Arial");
  EXPECT_EQ(rtftest::Texts(*one->MainDestination),
            "<span  style=\"font-family:'Arial';\">x</span>");
  EXPECT_TRUE(Process("{\\rtf1{\\fonttbl}x}")->Fonts.empty());
}

TEST(RTFHeaderTables, SymbolFontChangesNeitherFamilyNorDecoding) {
  SetAnsiCodePage(1251);
  // The file's group left open: the decoding font is read before a group end gives
  // the enclosing group's back.
  auto p = Process(
      "{\\rtf1{\\fonttbl{\\f0\\fcharset161 Greek;}{\\f1\\fcharset2 Symbol;}}\\f0 \\'e1\\f1 \\'e1");
  // Selecting the font named Symbol leaves both the family and the decoding with \f0, so the
  // second E1 is still read through 1253 as alpha, U+03B1.
  EXPECT_EQ(rtftest::Texts(*p->MainDestination),
            "<span  style=\"font-family:'Greek';\">\xCE\xB1\xCE\xB1</span>");
  EXPECT_EQ(p->Tokenizer->Font, p->Fonts[0].get());
  // Another font of the symbol charset decodes through the Symbol map.
  EXPECT_EQ(MainTexts("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Wingbats;}}\\f1 a\\'61}"),
            "<span  style=\"font-family:'Wingbats';\">\xCE\xB1\xCE\xB1</span>");
}

TEST(RTFHeaderTables, Colors) {
  auto p = Process("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\blue255;}x}");
  // A semicolon stores the entry but does not clear the components: \blue255 alone keeps the red
  // of the entry before it and gives FF00FF. The leading semicolon makes entry 0.
  EXPECT_EQ(p->Colors, (std::vector<uint32_t>{0, 0xFF0000, 0xFF00FF}));
  // Without a leading semicolon the first colour itself becomes entry 0.
  EXPECT_EQ(Process("{\\rtf1{\\colortbl\\red1\\green2\\blue3;}x}")->Colors,
            (std::vector<uint32_t>{0x010203}));
  EXPECT_EQ(rtftest::Texts(*p->MainDestination), "<span >x</span>");
  // Far more entries than the limit: those past kMaxTableEntries are dropped, yet the group is
  // read to its end, so x is still the only text.
  std::string many = "{\\rtf1{\\colortbl;";
  for (int i = 0; i < 40000; ++i) many += "\\red1;";
  many += "}x}";
  auto big = Process(many);
  EXPECT_EQ(big->Colors.size(), size_t(TRTFProcessor::kMaxTableEntries));
  EXPECT_EQ(rtftest::Texts(*big->MainDestination), "<span >x</span>");
}

TEST(RTFHeaderTables, StyleSheet) {
  SetAnsiCodePage(1251);
  auto p = Process(
      "{\\rtf1{\\stylesheet{\\s0\\qc Normal;}{\\s1\\li720\\b\\sbasedon0\\snext0 Heading;}"
      "{\\*\\cs10 \\additive Default;}{\\s1\\qr Again;}{\\s2\\lang1032 Greek;}}"
      "\\s1 a\\par\\s0\\'e1\\par}");
  EXPECT_NE(p->Styles.GetObject(u"s0"), nullptr);
  EXPECT_NE(p->Styles.GetObject(u"cs10"), nullptr);
  ASSERT_NE(p->Styles.GetObject(u"s1"), nullptr);
  // The second \s1 with \qr is ignored, as the first definition wins. Each style splits its
  // formatting, the margin into the paragraph style and bold into the character style.
  EXPECT_EQ(httest::U8(p->Styles.GetObject(u"s1")->ParaStyle.AsString()), "margin-left:48px;");
  EXPECT_EQ(httest::U8(p->Styles.GetObject(u"s1")->CharStyle.AsString()), "font-weight:bold;");
  ASSERT_EQ(p->MainDestination->Paras.size(), 2u);
  // \s takes the paragraph style only; the style's \lang still decodes after the sheet.
  EXPECT_EQ(httest::U8(p->MainDestination->Paras[0]->State->ParaStyle.AsString()),
            "margin-left:48px;");
  // No bold here, although style s1 has it.
  EXPECT_EQ(httest::U8(p->MainDestination->Paras[0]->Text), "<span >a</span>");
  // Byte E1 is Greek alpha under 1253, the page of \lang1032 in the last style. Under the default
  // 1251 it would be a Cyrillic letter.
  EXPECT_EQ(httest::U8(p->MainDestination->Paras[1]->Text), "<span >\xCE\xB1</span>");
  EXPECT_EQ(httest::U8(p->MainDestination->Paras[1]->State->ParaStyle.AsString()),
            "text-align:center;");
}

TEST(RTFHeaderTables, ListsAndOverrides) {
  auto p = Process(
      "{\\rtf1{\\*\\listtable{\\list\\listtemplateid7\\listsimple1{\\listlevel\\levelnfc23"
      "\\levelstartat1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360}{\\listlevel"
      "\\levelnfc4\\leveljc1\\levelfollow2}{\\listname ;}\\listid100}"
      "{\\list{\\listlevel\\levelnfc0}\\listid200}}"
      "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid200\\ls1}{\\listoverride\\listid999\\ls2}}"
      "\\ls1\\ilvl1 item\\par}");
  ASSERT_EQ(p->Lists.size(), 2u);
  const TRTFListStyle& l = *p->Lists[100];
  EXPECT_EQ(l.TemplateId, 7);
  EXPECT_TRUE(l.Simple);
  ASSERT_EQ(l.Levels.size(), 2u);
  EXPECT_EQ(l.Levels[0].NumberFormat, 23);
  EXPECT_EQ(l.Levels[0].StartAt, 1);
  EXPECT_EQ(l.Levels[1].NumberFormat, 4);
  EXPECT_EQ(l.Levels[1].Justification, 1);
  EXPECT_EQ(l.Levels[1].Follow, 2);
  // A level past the last one defined gives the last one, so 5 in a list of two levels returns the
  // second.
  EXPECT_EQ(l.Level(5), &l.Levels[1]);
  ASSERT_EQ(p->ListOverrides.size(), 2u);
  EXPECT_EQ(p->ListOverrides[1]->List, &l);  // the first definition of ls1 wins
  // An override naming an unknown list id is still stored, with a null List, so code that follows
  // an override must check for it.
  EXPECT_EQ(p->ListOverrides[2]->List, nullptr);
  ASSERT_EQ(p->MainDestination->Paras.size(), 1u);
  EXPECT_EQ(p->MainDestination->Paras[0]->State->ListId, 1);
  // \ilvl counts from 0, so 1 is the second level.
  EXPECT_EQ(p->MainDestination->Paras[0]->State->ListLevel, 1);
  EXPECT_EQ(httest::U8(p->MainDestination->Paras[0]->Text), "<span >item</span>");
}

TEST(RTFHeaderTables, AListReplacedAfterItsOverrideStaysValid) {
  auto p = Process(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc2}\\listid5}}"
      "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}"
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc3}\\listid5}}x}");
  // The override is bound to the list found when it was read and does not look the id up again. It
  // keeps format 2 while Lists[5] already holds the new definition with 3, so the replaced list
  // has to stay alive as long as the override refers to it.
  ASSERT_NE(p->ListOverrides[1]->List, nullptr);
  EXPECT_EQ(p->ListOverrides[1]->List->Levels[0].NumberFormat, 2);
  EXPECT_EQ(p->Lists[5]->Levels[0].NumberFormat, 3);
}

TEST(RTFControlWords, LegacyLists) {
  auto p =
      Process("{\\rtf1{\\pntext\\f1 \\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb \\'b7}}a\\par}");
  ASSERT_EQ(p->MainDestination->Paras.size(), 1u);
  // Neither the \pntext group nor the bullet in \pntxtb reaches the paragraph text.
  EXPECT_EQ(httest::U8(p->MainDestination->Paras[0]->Text), "<span >a</span>");
  // \pnlvlblt records 23, the number that \levelnfc23 gives a level of the newer lists.
  EXPECT_EQ(p->MainDestination->Paras[0]->LegacyListType, 23);
  // A \pn group that ends right after \pnlvlblt keeps the text after it.
  EXPECT_EQ(MainTexts("{\\rtf1{\\pn\\pnlvlblt}after}"), "<span >after</span>");
}

TEST(RTFControlWords, Margins) {
  auto p = Process("{\\rtf1\\margl1440\\margr1080\\margt720\\margb0 x}");
  // Page margins are twips turned into pixels at 15 each: 1440 becomes 96 and 1080 becomes 72.
  EXPECT_EQ(p->MarginLeft, 96);
  EXPECT_EQ(p->MarginRight, 72);
  EXPECT_EQ(p->MarginTop, 48);
  EXPECT_EQ(p->MarginBottom, 0);
  // Without \deff the default font number is 0.
  EXPECT_EQ(p->DefaultFont, 0);
  EXPECT_EQ(Process("{\\rtf1\\deff3 x}")->DefaultFont, 3);
}

}  // namespace
