// RTF paragraphs and lists to HTML: list levels opening and closing, list ids,
// legacy bullets, bordered blocks and plain paragraphs.
#include <gtest/gtest.h>

#include "rtf_test_util.h"

using namespace ht;
using rtftest::Count;
using rtftest::RenderMain;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new rtftest::ControlWords);

// A list table with list 1 (bullets at level 0, decimal at level 1) and list 2
// (lower-roman), and overrides 1 and 2.
const std::string kLists =
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}"
    "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}}\\listid1}"
    "{\\list\\listtemplateid2{\\listlevel\\levelnfc2}\\listid2}"
    "{\\list\\listid3}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}"
    "{\\listoverride\\listid3\\ls3}}";

TEST(RTFParagraphs, PlainParagraphs) {
  // \pard resets the centring, so the second paragraph has an empty style attribute.
  EXPECT_EQ(RenderMain("{\\rtf1 \\qc a\\par\\pard b\\par}"),
            "<p class=\"MsoNormal\" style=\"text-align:center;\"><span >a</span></p>"
            "<p class=\"MsoNormal\" style=\"\"><span >b</span></p>");
  // Empty paragraphs keep their non-breaking space.
  EXPECT_EQ(RenderMain("{\\rtf1 \\par}"), "<p class=\"MsoNormal\" style=\"\">&nbsp;</p>");
}

TEST(RTFParagraphs, FirstBulletOpensListWithFoldedIndent) {
  // The first-line indent is folded into the margin: 720 - 360 = 360 twips, or 24px. With a margin
  // that is not zero, the list gets no padding-left.
  const std::string html =
      RenderMain("{\\rtf1 " + kLists + "\\pard\\ls1\\ilvl0\\li720\\fi-360 one\\par}");
  EXPECT_EQ(html,
            "<ul class=\"MsoNormal\" style=\"list-style-type:disc;\">"
            "<li class=\"MsoNormal\" style=\"margin-left:24px;\"><span >one</span></li></ul>");
}

TEST(RTFParagraphs, ZeroMarginListHasNoPadding) {
  // Without \ilvl the item is at level 0, where number format 2 of the second list gives
  // lower-roman.
  const std::string html = RenderMain("{\\rtf1 " + kLists + "\\pard\\ls2 one\\par}");
  EXPECT_EQ(html,
            "<ul class=\"MsoNormal\" style=\"list-style-type:lower-roman;padding-left:0;\">"
            "<li class=\"MsoNormal\" style=\"margin-left:0px;\"><span >one</span></li></ul>");
}

TEST(RTFParagraphs, NestedItemsCloseInnerListItemThenOuterList) {
  // The inner list opens inside the item of "a", which therefore stays open until the inner list
  // has closed. The plain paragraph then ends both levels, innermost first.
  const std::string html = RenderMain("{\\rtf1 " + kLists +
                                      "\\pard\\ls1\\ilvl0 a\\par\\pard\\ls1\\ilvl1 b\\par"
                                      "\\pard after\\par}");
  EXPECT_EQ(html,
            "<ul class=\"MsoNormal\" style=\"list-style-type:disc;padding-left:0;\">"
            "<li class=\"MsoNormal\" style=\"margin-left:0px;\"><span >a</span>"
            "<ul class=\"MsoNormal\" style=\"list-style-type:decimal;padding-left:0;\">"
            "<li class=\"MsoNormal\" style=\"margin-left:0px;\"><span >b</span></li>"
            "</ul></li></ul>"
            "<p class=\"MsoNormal\" style=\"\"><span >after</span></p>");
}

TEST(RTFParagraphs, ListsAndTheirEnds) {
  struct Case {
    const char* Name;
    std::string Body;
    // Opening and closing tags are counted apart because they need not match: the last two cases
    // expect more </ul> than <ul.
    int Uls, Lis, EndUls;
  };
  // A new list id closes the current list and opens another, while a plain paragraph in between
  // does not end a list that resumes with the same id. Going back to level 0 closes just the inner
  // list, so "c" joins the first one: two lists, three items.
  const Case cases[] = {
      {"two ids, two lists", "\\pard\\ls1 a\\par\\pard\\ls2 b\\par", 2, 2, 2},
      {"same list across a plain paragraph", "\\pard\\ls1 a\\par\\pard x\\par\\pard\\ls1 b\\par", 1,
       2, 1},
      {"back to level 0", "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls1 c\\par", 2, 3, 2},
      {"unknown override", "\\pard\\ls9 a\\par", 0, 0, 0},
      {"list without levels", "\\pard\\ls3 a\\par", 0, 1, 1},
      // A level past the ninth counts as the ninth: nine closes, not two billion.
      {"wild level", "\\pard\\ls1\\ilvl2000000000 a\\par", 1, 1, 9},
  };
  for (const Case& c : cases) {
    const std::string html = RenderMain("{\\rtf1 " + kLists + c.Body + "}");
    // The blank in the pattern matches tags that carry attributes, as the list tags in the exact
    // comparisons above do.
    EXPECT_EQ(Count(html, "<ul "), c.Uls) << c.Name << ": " << html;
    EXPECT_EQ(Count(html, "<li "), c.Lis) << c.Name << ": " << html;
    EXPECT_EQ(Count(html, "</ul>"), c.EndUls) << c.Name << ": " << html;
  }
}

TEST(RTFParagraphs, LegacyBulletIsItemWithoutList) {
  // The bullet comes from the paragraph's own \pntxtb text, not from a list table, so the disc
  // style sits on the item and no ul is written. The indent folds to 24px as for table lists.
  const std::string html =
      RenderMain("{\\rtf1 \\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\li720\\fi-360 dot\\par}");
  EXPECT_EQ(html,
            "<li class=\"MsoNormal\" style=\"list-style-type:disc;margin-left:24px;\">"
            "<span >dot</span></li>");
}

TEST(RTFParagraphs, BorderBlockRunsToNextPard) {
  // 30 twips make 2px, and black is used when no colour is given. Paragraph "b" follows without
  // \pard and so shares the block; the \pard before "c" closes it.
  const std::string html =
      RenderMain("{\\rtf1 \\pard\\brdrt\\brdrs\\brdrw30 a\\par b\\par\\pard c\\par}");
  EXPECT_EQ(html,
            "<div style=\"border-top:solid #000000 2px;\">"
            "<p class=\"MsoNormal\" style=\"\"><span >a</span></p>"
            "<p class=\"MsoNormal\" style=\"\"><span >b</span></p></div>"
            "<p class=\"MsoNormal\" style=\"\"><span >c</span></p>");
  // A coloured side and all four sides.
  const std::string four = RenderMain(
      "{\\rtf1 {\\colortbl;\\red255\\green0\\blue0;}\\pard\\brdrt\\brdrs\\brdrl\\brdrth\\brdrcf1"
      "\\brdrb\\brdrs\\brdrr\\brdrdb a\\par}");
  // Sides come out in alphabetical order, not source order. \brdrcf1 colours the side named last
  // before it, the left one, with colour 1, since the empty first entry of the table is colour 0.
  // Thick and double lines both become solid 2px, a single line without a width 1px.
  EXPECT_NE(four.find("<div style=\"border-bottom:solid #000000 1px;border-left:solid #ff0000 "
                      "2px;border-right:solid #000000 2px;border-top:solid #000000 1px;\">"),
            std::string::npos)
      << four;
}

TEST(RTFParagraphs, MaxItemsBoundsParagraphs) {
  rtftest::TPlainDocument doc;
  doc.MaxItems = 2;
  const std::string html = RenderMain("{\\rtf1 a\\par b\\par c\\par d\\par}", &doc);
  // Four paragraphs go in and two come out: the limit cuts the output short without failing the
  // run.
  EXPECT_EQ(Count(html, "<p "), 2) << html;
}

}  // namespace
