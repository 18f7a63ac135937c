// Text style commands, block formatting, lists and indentation, selection CSS
// and letter case, and the running page header and footer.
#include <QTest>

#include "core/base/str_utils.h"
#include "editor_fixture.h"

namespace httest {
namespace {

using namespace ht;

// --- text style

TEST_F(EditorFixture, BoldTheWordAtTheCaretIsOneUndoStep) {
  // The caret stands inside "world" with nothing selected, so the command takes the whole word
  // around it.
  Load("<p>hello wo|rld</p>");
  const int32_t before = Ed->History->Count();
  Ed->TextStyle.SetBold(true);
  EXPECT_EQ(BodyHtml(), "<p>hello <b>world</b></p>");
  // The word must not be left selected, or the next typed letter would replace it.
  EXPECT_TRUE(Doc().Selection.Empty());
  EXPECT_TRUE(Ed->TextStyle.Bold());
  EXPECT_EQ(Ed->History->Count(), before + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>hello world</p>");
  // And off again.
  Load("<p>hello <b>wo|rld</b></p>");
  // Reads the style at the caret into TextStyle, and the assertion confirms that it is bold, so
  // that SetBold(false) is a real change.
  Ed->TextStyle.Assign(Ed->Current());
  ASSERT_TRUE(Ed->TextStyle.Bold());
  Ed->TextStyle.SetBold(false);
  EXPECT_EQ(BodyHtml(), "<p>hello world</p>");
  EXPECT_FALSE(Ed->TextStyle.Bold());
}

TEST_F(EditorFixture, ItalicBetweenSpacesStaysPending) {
  // Between two no-break spaces there is no word to format, so the style has to wait for the next
  // typed character.
  Load("<p>a&nbsp;|&nbsp;b</p>");
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  Ed->TextStyle.SetItalic(true);
  EXPECT_EQ(BodyHtml(), before);
  EXPECT_TRUE(Ed->TextStyle.Italic());
  // The waiting style lives in TextStyle alone: the flag is set while the body and the history
  // stay as they were. AddChar then writes the letter inside the new tag.
  EXPECT_TRUE(Ed->TextStyle.fStyleChanged);
  EXPECT_EQ(Ed->History->Count(), undo);
  Ed->AddChar(u'x');
  EXPECT_NE(BodyHtml().find("<i>x</i>"), std::string::npos) << BodyHtml();
}

TEST_F(EditorFixture, FlagsOnAFloatedImageGoToItsOwnStyle) {
  Load(
      "<p>|a<img id=\"m\" width=\"10\" height=\"10\" style=\"float: left; "
      "text-decoration: underline; font-weight: bold\">b</p>");
  TElement* img = ById("m");
  // The case depends on this: the float takes the picture out of the line, and the flags are then
  // expected to change the picture's own style.
  ASSERT_FALSE(img->IsLineElement());
  Ed->SetCurrent(img);
  Ed->TextStyle.Assign(img);
  // Sets the field directly, so the setter below sees a change from true to false whatever Assign
  // read from the picture.
  Ed->TextStyle.fUnderline = true;
  Ed->TextStyle.SetUnderline(false);
  // The declaration is gone from the sheet, the attribute keeps its text.
  EXPECT_NE(StringToUtf8(img->GetAttribute(u"style")).find("underline"), std::string::npos);
  Ed->TextStyle.fBold = true;
  Ed->TextStyle.SetBold(false);
  // Unlike the underline above, the weight has to disappear from the attribute text as well.
  EXPECT_EQ(StringToUtf8(img->GetAttribute(u"style")).find("font-weight"), std::string::npos)
      << StringToUtf8(img->GetAttribute(u"style"));
}

TEST_F(EditorFixture, FontSizeOfUniformTextRecordsNothing) {
  Load("<p style=\"font-size: 12pt\">ab|c</p>");
  const int32_t undo = Ed->History->Count();
  // The size equals the one the text already has, so nothing is wrapped and no undo step appears.
  // The style attribute also keeps its spelling, with the space after the colon.
  Ed->TextStyle.SetFontSizeValue(12, TMeasureUnit::muPt);
  EXPECT_EQ(Ed->History->Count(), undo);
  EXPECT_EQ(BodyHtml(), "<p style=\"font-size: 12pt\">abc</p>");
  // Another size wraps the word.
  Ed->TextStyle.SetFontSizeValue(20, TMeasureUnit::muPX);
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  EXPECT_NE(BodyHtml().find("font-size:20px"), std::string::npos) << BodyHtml();
}

TEST_F(EditorFixture, FontSizeValueInUnits) {
  Load("<p style=\"font-size: 96px\">a|b</p>");
  // CSS counts 96 pixels and 72 points to the inch, so a size of 96px reads as 1in, 72pt and 96px.
  EXPECT_FLOAT_EQ(Ed->TextStyle.GetFontSizeValue(TMeasureUnit::muIN), 1.0f);
  EXPECT_FLOAT_EQ(Ed->TextStyle.GetFontSizeValue(TMeasureUnit::muPt), 72.0f);
  EXPECT_FLOAT_EQ(Ed->TextStyle.GetFontSizeValue(TMeasureUnit::muPX), 96.0f);
  Load("<div style=\"font-size: 10px\"><p style=\"font-size: 20px\">a|b</p></div>");
  // Relative units are measured against the parent: 20px inside 10px is 2em, or 200%.
  EXPECT_FLOAT_EQ(Ed->TextStyle.GetFontSizeValue(TMeasureUnit::muEM), 2.0f);
  EXPECT_FLOAT_EQ(Ed->TextStyle.GetFontSizeValue(TMeasureUnit::muPercent), 200.0f);
  // An inherited size has no percentage base.
  Load("<div style=\"font-size: 10px\"><p>a|b</p></div>");
  EXPECT_FLOAT_EQ(Ed->TextStyle.GetFontSizeValue(TMeasureUnit::muPercent), 0.0f);
  // With no current element there is no size to read, and the call must throw and not return a
  // number. FAIL is reached just when it returned normally; an exception of another type is not
  // caught here and fails the test as well.
  Ed->SetCurrent(nullptr);
  try {
    Ed->TextStyle.GetFontSizeValue(TMeasureUnit::muIN);
    FAIL() << "no exception";
  } catch (const EHtmlEditorException& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Editor selection is empty");
  }
}

TEST_F(EditorFixture, TwoFontsReadNoFontName) {
  Load(
      "<p><span style=\"font-family: Arial\">[ab</span><span style=\"font-family: "
      "Courier\">cd|]</span></p>");
  // The selection covers Arial and Courier, so there is no single name to report, even though the
  // current element has one font.
  Ed->TextStyle.Assign(Ed->Current());
  EXPECT_EQ(Ed->TextStyle.FontName(), u"");
}

TEST_F(EditorFixture, FormatFromSelectionOfABoldSpan) {
  Load("<p><span style=\"font-weight: bold\">[ab|]</span></p>");
  Ed->GetFormatFromSelection();
  const std::string f = StringToUtf8(Ed->FormatPainter());
  // In name order, with the computed colour, family and size.
  const char* const parts[] = {"background:none;",      "color:",
                               "font-family:'",         "font-size:",
                               "font-style:normal;",    "font-weight:bold;",
                               "text-decoration:none;", "vertical-align:inherit;"};
  size_t at = 0;
  for (const char* p : parts) {
    // Each search starts after the previous match, so finding every part also proves their order.
    // The values of the colour, family and size are left open because they are computed.
    const size_t i = f.find(p, at);
    ASSERT_NE(i, std::string::npos) << p << " in " << f;
    at = i + 1;
  }
  EXPECT_NE(f.find("px;"), std::string::npos) << f;
  // An empty selection leaves the capture as it was.
  Load("<p>a|b</p>");
  // Runs on the same editor as before, since the captured format belongs to it. With just a caret
  // there is nothing to capture, and the earlier string must survive both the Load and this call.
  Ed->GetFormatFromSelection();
  EXPECT_EQ(StringToUtf8(Ed->FormatPainter()), f);
}

TEST_F(EditorFixture, SubscriptAndItsUndo) {
  Load("<p>H2|O</p>");
  // "H2O" counts as one word, digit included, so all three characters go into the tag although the
  // caret stands before the "O".
  Ed->TextStyle.SetSubscript(true);
  EXPECT_EQ(BodyHtml(), "<p><sub>H2O</sub></p>");
  Ed->TextStyle.Assign(Ed->Current());
  Ed->TextStyle.SetSubscript(false);
  EXPECT_EQ(BodyHtml(), "<p>H2O</p>");
}

// --- blocks

TEST_F(EditorFixture, AlignmentTable) {
  // The rows settle which blocks receive the alignment: a block touched by part of the selection
  // does, and so do blocks nested in a partly selected one. When a division is selected whole, it
  // alone takes the style and the paragraph inside stays plain.
  struct Case {
    const char* Name;
    const char* Html;
    const char16_t* Align;
    const char* Expected;
  } cases[] = {
      {"the align attribute goes", "<p align=\"center\">a|b</p>", u"right",
       "<p style=\"text-align:right;\">ab</p>"},
      {"partly selected blocks count", "<p>a[a</p><p>bb</p><p>c|]c</p>", u"center",
       "<p style=\"text-align:center;\">aa</p><p style=\"text-align:center;\">bb</p>"
       "<p style=\"text-align:center;\">cc</p>"},
      {"the block selected whole", "<div>[a<p>x</p>b|]</div>", u"left",
       "<div style=\"text-align:left;\">a<p>x</p>b</div>"},
      {"nested blocks follow", "<div>a[a<p>x</p>b|]b</div>", u"left",
       "<div style=\"text-align:left;\">aa<p style=\"text-align:left;\">x</p>bb</div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    const std::string before = BodyHtml();
    Ed->SetAlignment(c.Align);
    EXPECT_EQ(BodyHtml(), c.Expected);
    // A single Undo must restore every block at once, including the row that aligns three
    // paragraphs, and bring back the align attribute that the command removed.
    Ed->Undo();
    EXPECT_EQ(BodyHtml(), before);
  }
}

TEST_F(EditorFixture, AlignmentStopsAtASelectionEndingAtPositionZero) {
  Load("<p>|ab</p><p>cd</p>");
  // Set by hand because a marker cannot express this end: Load gives a marker at the start of a
  // text the content position 1. Position 0 lies before the first character, so nothing of "cd" is
  // selected and its paragraph must stay unaligned.
  Doc().Selection.SetStartElement(TextOf("ab"));
  Doc().Selection.StartPos = 1;
  Doc().Selection.SetEndElement(TextOf("cd"));
  Doc().Selection.EndPos = 0;
  Ed->SetAlignment(u"right");
  EXPECT_EQ(BodyHtml(), "<p style=\"text-align:right;\">ab</p><p>cd</p>");
}

TEST_F(EditorFixture, HeaderLevelTable) {
  // Level 0 turns a heading back into a paragraph, and 3 makes an h3. The values 7 and -1 fall
  // outside the heading levels of HTML and change nothing; a table cell also keeps its tag, since
  // the table needs it.
  struct Case {
    const char* Html;
    int32_t Level;
    const char* Expected;
  } cases[] = {
      {"<h2>a|b</h2>", 0, "<p>ab</p>"},
      {"<p>a|b</p>", 3, "<h3>ab</h3>"},
      {"<table><tbody><tr><td>a|b</td></tr></tbody></table>", 2,
       "<table><tbody><tr><td>ab</td></tr></tbody></table>"},
      {"<p>a|b</p>", 7, "<p>ab</p>"},
      {"<p>a|b</p>", -1, "<p>ab</p>"},
      // A division of paragraphs is no heading: it would hold paragraphs.
      {"<div><p>x</p><span>s|</span></div>", 1, "<div><p>x</p><span>s</span></div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    const int32_t undo = Ed->History->Count();
    Ed->SetHeaderLevel(c.Level);
    EXPECT_EQ(BodyHtml(), c.Expected);
    if (BodyHtml() == c.Html) {
      EXPECT_EQ(Ed->History->Count(), undo);
    }
  }
}

TEST_F(EditorFixture, LineHeightOnlyOnWholeBlocks) {
  // Selecting part of a paragraph is not enough, because line height belongs to the block. Below,
  // a caret without a selection stands for the whole paragraph.
  Load("<p>a[b|]c</p>");
  Ed->SetLineHeight(u"150%");
  EXPECT_EQ(BodyHtml(), "<p>abc</p>");
  Load("<p>a|bc</p>");
  Ed->SetLineHeight(u"200%");
  EXPECT_EQ(BodyHtml(), "<p style=\"line-height:200%;\">abc</p>");
}

// --- lists

TEST_F(EditorFixture, ListStyleRetypesAList) {
  Load("<ul><li>a|b</li></ul>");
  // The list tag is exchanged and the items are kept. One Undo must bring back both the old tag
  // and the absence of a style.
  Ed->SetListStyle(u"ol", u"upper-roman");
  EXPECT_EQ(BodyHtml(), "<ol style=\"list-style-type:upper-roman;\"><li>ab</li></ol>");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<ul><li>ab</li></ul>");
  // Without a list the paragraph becomes an item of a new list; no type.
  Load("<p>a|b</p>");
  Ed->SetListStyle(u"ol", u"upper-roman");
  EXPECT_EQ(BodyHtml(), "<ol><li>ab</li></ol>");
}

TEST_F(EditorFixture, AParagraphJoinsTheListsAroundIt) {
  Load("<ol><li>a</li></ol><p>b|</p><ol><li>c</li></ol>");
  const std::string before = BodyHtml();
  // The paragraph and the lists on both sides become one list, so the second ol disappears and its
  // item moves into the first. The single Undo below has to split them apart again.
  Ed->SetListStyle(u"ol", u"");
  EXPECT_EQ(BodyHtml(), "<ol><li>a</li><li>b</li><li>c</li></ol>");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
  Load("<ol><li>a</li></ol><p>b|</p>");
  Ed->SetListStyle(u"ol", u"");
  EXPECT_EQ(BodyHtml(), "<ol><li>a</li><li>b</li></ol>");
}

TEST_F(EditorFixture, ListInATableCell) {
  Load("<table><tbody><tr><td>a|b</td></tr></tbody></table>");
  // A cell cannot turn into a list without breaking the table, so the list is built inside it and
  // takes over its content.
  Ed->SetListStyle(u"ul", u"");
  EXPECT_EQ(BodyHtml(), "<table><tbody><tr><td><ul><li>ab</li></ul></td></tr></tbody></table>");
}

TEST_F(EditorFixture, UnListTable) {
  // An item taken from the middle cuts its list in two, with the new paragraph between the halves;
  // one at the edge leaves a single list. An item that holds paragraphs becomes a division, since
  // a paragraph cannot contain others.
  struct Case {
    const char* Name;
    const char* Html;
    const char* Expected;
  } cases[] = {
      {"the middle item", "<ul><li>a</li><li>b|</li><li>c</li></ul>",
       "<ul><li>a</li></ul><p>b</p><ul><li>c</li></ul>"},
      {"all items", "<ul><li>[a</li><li>b</li><li>c|]</li></ul>", "<p>a</p><p>b</p><p>c</p>"},
      {"the first item", "<ul><li>a|</li><li>b</li></ul>", "<p>a</p><ul><li>b</li></ul>"},
      {"a lone item", "<p>x</p><ul><li>a|</li></ul>", "<p>x</p><p>a</p>"},
      {"an item holding paragraphs", "<ul><li><p>a|</p><p>b</p></li></ul>",
       "<div><p>a</p><p>b</p></div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    const std::string before = BodyHtml();
    const int32_t undo = Ed->History->Count();
    Ed->UnListSelection();
    EXPECT_EQ(BodyHtml(), c.Expected);
    // Splitting a list touches several elements, but the whole command must count as one step.
    // Redo is checked too, so that step has to replay to the same markup.
    EXPECT_EQ(Ed->History->Count(), undo + 1);
    Ed->Undo();
    EXPECT_EQ(BodyHtml(), before);
    Ed->Redo();
    EXPECT_EQ(BodyHtml(), c.Expected);
  }
}

TEST_F(EditorFixture, IncreaseIdentNestsItems) {
  Load("<ul><li>a</li><li>b|</li><li>c</li></ul>");
  const std::string start = BodyHtml();
  Ed->IncreaseIdent();
  EXPECT_EQ(BodyHtml(), "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>");
  // Position 2 is the end of the one-letter text "c". By now "b" is nested under "a", so the item
  // before "c" is "a", which already has an inner list: "c" must join that list after "b" and not
  // open a second one.
  Ed->CarettoElement(TextOf("c"), 2, true, false);
  Ed->IncreaseIdent();
  EXPECT_EQ(BodyHtml(), "<ul><li>a<ul><li>b</li><li>c</li></ul></li></ul>");
  Ed->Undo();
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), start);
  // The first item has nothing to nest under.
  Load("<ul><li>a|</li><li>b</li></ul>");
  const int32_t undo = Ed->History->Count();
  Ed->IncreaseIdent();
  EXPECT_EQ(BodyHtml(), "<ul><li>a</li><li>b</li></ul>");
  // A command that changes nothing must not leave an empty undo step.
  EXPECT_EQ(Ed->History->Count(), undo);
}

TEST_F(EditorFixture, IndentOutsideListsUsesBlockquotes) {
  Load("<p>a|b</p>");
  // A paragraph is wrapped in the quote, whereas the division further down is itself turned into
  // one.
  Ed->IncreaseIdent();
  EXPECT_EQ(BodyHtml(), "<blockquote style=\"margin-right:0px\"><p>ab</p></blockquote>");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
  // Outdented again, the quoted paragraph leaves the quote (a paragraph holds
  // no paragraphs).
  Ed->IncreaseIdent();
  Ed->DecreaseIdent();
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
  Load("<div>a|b</div>");
  Ed->IncreaseIdent();
  EXPECT_EQ(BodyHtml(), "<blockquote style=\"margin-right:0px;\">ab</blockquote>");
  // Outdenting does not restore the division: the quote becomes a paragraph, and the margin set by
  // the indent stays on it.
  Ed->DecreaseIdent();
  EXPECT_EQ(BodyHtml(), "<p style=\"margin-right:0px;\">ab</p>");
}

TEST_F(EditorFixture, DecreaseIdentTable) {
  // An item that moves out keeps the reading order. When "c" leaves the inner list of b, c, d, the
  // later "d" becomes a list inside "c", so the text still reads a, b, c, d, e. An inner list left
  // without items disappears, and a top-level item becomes a paragraph.
  struct Case {
    const char* Name;
    const char* Html;
    const char* Expected;
  } cases[] = {
      {"a body blockquote", "<blockquote>a|b</blockquote>", "<p>ab</p>"},
      {"a nested middle item",
       "<ul><li>a<ul><li>b</li><li>c|</li><li>d</li></ul></li><li>e</li></ul>",
       "<ul><li>a<ul><li>b</li></ul></li><li>c<ul><li>d</li></ul></li><li>e</li></ul>"},
      {"a nested last item", "<ul><li>a<ul><li>b</li><li>c|</li></ul></li></ul>",
       "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>"},
      {"a nested lone item", "<ul><li>a<ul><li>b|</li></ul></li></ul>",
       "<ul><li>a</li><li>b</li></ul>"},
      {"a top middle item", "<ol><li>a</li><li>b|</li><li>c</li></ol>",
       "<ol><li>a</li></ol><p>b</p><ol><li>c</li></ol>"},
      {"a top last item", "<ol><li>a</li><li>b|</li></ol>", "<ol><li>a</li></ol><p>b</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    const std::string before = BodyHtml();
    Ed->DecreaseIdent();
    EXPECT_EQ(BodyHtml(), c.Expected);
    Ed->Undo();
    EXPECT_EQ(BodyHtml(), before);
  }
}

// --- selection CSS, case, clearing

TEST_F(EditorFixture, SelectionCssTable) {
  struct Case {
    const char* Name;
    const char* Html;
    const char16_t* Css;
    const char* Expected;
  } cases[] = {
      {"a fully selected sup becomes a span", "<p>x[<sup>2</sup>|]y</p>", u"color: red;",
       "<p>x<span style=\"color:red;\">2</span>y</p>"},
      {"an italic losing font-style", "<p>x<i>[ab|]</i></p>", u"font-style: normal;",
       "<p>x<span style=\"font-style:normal;\">ab</span></p>"},
      {"a b and part of the next run", "<p><b>[ab</b>cd|]ef</p>", u"color: red;",
       "<p><b style=\"color:red;\">ab</b><span style=\"color: red;\">cd</span>ef</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    Ed->SetSelectionCSS(c.Css);
    // The spelling of the style matters in this comparison. An element that already existed comes
    // out with "color:red;", while a span newly put around part of a run carries the text as it
    // was passed, "color: red;".
    EXPECT_EQ(BodyHtml(), c.Expected);
  }
}

TEST_F(EditorFixture, SelectionCaseTable) {
  // FirstUpper also lowers the rest of a word, so "hELLO" becomes "Hello". A word counts as
  // complete when a space follows the selection, as "wORLD" shows; in "[abc de|]f" the last word
  // runs past the end and is left alone.
  struct Case {
    const char* Name;
    const char* Html;
    TTextCaseAction Action;
    const char* Expected;
  } cases[] = {
      {"upper, three letters in the middle", "<p>a[bcd|]e</p>", TTextCaseAction::tcaUpper,
       "<p>aBCDe</p>"},
      {"lower across runs", "<p>A[BC<b>DE</b>F|]G</p>", TTextCaseAction::tcaLower,
       "<p>Abc<b>de</b>fG</p>"},
      {"first upper, ending before a space", "<p>[hELLO wORLD| ]x</p>",
       TTextCaseAction::tcaFirstUpper, "<p>Hello World x</p>"},
      {"sentence, after a full stop", "<p>[oNE. tWO |]x</p>", TTextCaseAction::tcaSentense,
       "<p>One. Two x</p>"},
      {"swap", "<p>[aBc dEf|]</p>", TTextCaseAction::tcaChangeCase, "<p>AbC DeF</p>"},
      {"a last word cut by the end keeps its case", "<p>[abc de|]f</p>",
       TTextCaseAction::tcaFirstUpper, "<p>Abc def</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    Ed->SetSelectionCase(c.Action);
    EXPECT_EQ(BodyHtml(), c.Expected);
  }
}

TEST_F(EditorFixture, CaseKeepsTheLengthOfEveryRun) {
  // "ß" upper-cases to "SS" in full mapping; code point by code point it stays.
  Load(
      "<p>[stra\xC3\x9F"
      "e|]</p>");
  // The run must keep its 6 characters. Full upper-casing would give the 7 of "STRASSE", so the
  // "ß" stays while the letters around it change.
  Ed->SetSelectionCase(TTextCaseAction::tcaUpper);
  EXPECT_EQ(BodyHtml(),
            "<p>STRA\xC3\x9F"
            "E</p>");
}

TEST_F(EditorFixture, ClearSelectionFormatting) {
  Load("<p><i><b>[x|]</b></i></p>");
  const int32_t undo = Ed->History->Count();
  // Both nested tags go in one step, and one Undo puts them back in the same nesting.
  Ed->ClearSelectionFormatting();
  EXPECT_EQ(BodyHtml(), "<p>x</p>");
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p><i><b>x</b></i></p>");
  Load("<p>a[b|]c</p>");
  const int32_t plain = Ed->History->Count();
  Ed->ClearSelectionFormatting();
  EXPECT_EQ(BodyHtml(), "<p>abc</p>");
  // Plain text has nothing to clear, so no undo step may be recorded.
  EXPECT_EQ(Ed->History->Count(), plain);
  // A fully selected paragraph loses its inline style.
  Load("<p style=\"color: red\">[ab|]</p>");
  Ed->ClearSelectionFormatting();
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
  // The tag that holds the whole selection leaves its parent, and comes back there.
  Load("<p><sup>[ab|]</sup> <b>c</b></p>");
  Ed->ClearSelectionFormatting();
  EXPECT_EQ(BodyHtml(), "<p>ab <b>c</b></p>");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p><sup>ab</sup> <b>c</b></p>");
  Ed->Redo();
  EXPECT_EQ(BodyHtml(), "<p>ab <b>c</b></p>");
}

// --- header and footer

TEST_F(EditorFixture, PageFooterIsCreatedOnceAndUndoes) {
  Load("<p>a|b</p>");
  EXPECT_EQ(Ed->GetPageFooter(), u"");
  // The first call creates the division, and puts it at the start of the body even though it is a
  // footer.
  Ed->SetPageFooter(u"<b>page</b>");
  EXPECT_EQ(BodyHtml(),
            "<div class=\"footer\" style=\"position: running(footer)\"><b>page</b></div><p>ab</p>");
  EXPECT_EQ(Ed->GetPageFooter(), u"<b>page</b>");
  // The second call has to find that division and replace its content. A second footer would show
  // up in the markup compared below.
  Ed->SetPageFooter(u"two");
  EXPECT_EQ(BodyHtml(),
            "<div class=\"footer\" style=\"position: running(footer)\">two</div><p>ab</p>");
  // Each of the two calls made its own step: the first Undo takes back the new text, the second
  // the division itself.
  Ed->Undo();
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
  Ed->SetPageFooter(u"");
  EXPECT_EQ(Ed->GetPageFooter(), u"");
  EXPECT_EQ(BodyHtml(),
            "<div class=\"footer\" style=\"position: running(footer)\"></div><p>ab</p>");
}

TEST_F(EditorFixture, PageHeaderFromAStyleSheet) {
  Load(
      "<style>.pageheader { position: running(heading) }</style>"
      "<div class=\"pageheader\">top</div><div style=\"position: running(header)\">no</div>"
      "<p>a|b</p>");
  // Two divisions have a running position. The one read is the first, which gets it from the style
  // sheet rule and not from an attribute, so the lookup has to use the computed style.
  EXPECT_EQ(Ed->GetPageHeader(), u"top");
  const std::string before = BodyHtml();
  Ed->SetPageHeader(u"new");
  EXPECT_EQ(Ed->GetPageHeader(), u"new");
  // The text must have gone into the division found above; a newly created one with the class
  // "header" would mean that the lookup had missed it.
  EXPECT_EQ(BodyHtml().find("class=\"header\""), std::string::npos) << BodyHtml();
}

}  // namespace
}  // namespace httest

namespace httest {
namespace {

using namespace ht;

TEST_F(EditorFixture, FormatKeysAreOneUndoStep) {
  // Digits mean different things by modifier: with Ctrl+Alt they give the heading level, with Ctrl
  // alone the line height, where 5 stands for 150%. The last row removes the only item of a list,
  // and its text is expected in a paragraph.
  struct Case {
    const char* Name;
    const char* Html;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    const char* Expected;
  };
  const auto ctrl = Qt::ControlModifier;
  const auto cs = Qt::ControlModifier | Qt::ShiftModifier;
  const auto ca = Qt::ControlModifier | Qt::AltModifier;
  const Case cases[] = {
      {"Ctrl+B", "<p>ab c|d</p>", Qt::Key_B, ctrl, "<p>ab <b>cd</b></p>"},
      {"Ctrl+I", "<p>ab c|d</p>", Qt::Key_I, ctrl, "<p>ab <i>cd</i></p>"},
      {"Ctrl+U", "<p>ab c|d</p>", Qt::Key_U, ctrl, "<p>ab <u>cd</u></p>"},
      {"Ctrl+B on bold", "<p><b>c|d</b></p>", Qt::Key_B, ctrl, "<p>cd</p>"},
      {"Ctrl+=", "<p>ab c|d</p>", Qt::Key_Equal, ctrl, "<p>ab <sub>cd</sub></p>"},
      {"Ctrl+Shift+=", "<p>ab c|d</p>", Qt::Key_Equal, cs, "<p>ab <sup>cd</sup></p>"},
      {"Ctrl+Alt+1", "<p>a|b</p>", Qt::Key_1, ca, "<h1>ab</h1>"},
      {"Ctrl+Alt+5", "<p>a|b</p>", Qt::Key_5, ca, "<h5>ab</h5>"},
      {"Ctrl+1", "<p>a|b</p>", Qt::Key_1, ctrl, "<p style=\"line-height:100%;\">ab</p>"},
      {"Ctrl+2", "<p>a|b</p>", Qt::Key_2, ctrl, "<p style=\"line-height:200%;\">ab</p>"},
      {"Ctrl+5", "<p>a|b</p>", Qt::Key_5, ctrl, "<p style=\"line-height:150%;\">ab</p>"},
      {"Ctrl+Shift+A", "<p>ab c|d</p>", Qt::Key_A, cs,
       "<p>ab <span style=\"text-transform: upper-case\">cd</span></p>"},
      {"Ctrl+Shift+K", "<p>ab c|d</p>", Qt::Key_K, cs,
       "<p>ab <span style=\"text-transform: lower-case\">cd</span></p>"},
      {"Ctrl+E", "<p>a|b</p>", Qt::Key_E, ctrl, "<p style=\"text-align:center;\">ab</p>"},
      {"Ctrl+L", "<p>a|b</p>", Qt::Key_L, ctrl, "<p style=\"text-align:left;\">ab</p>"},
      {"Ctrl+R", "<p>a|b</p>", Qt::Key_R, ctrl, "<p style=\"text-align:right;\">ab</p>"},
      {"Ctrl+M", "<ul><li>a</li><li>b|</li></ul>", Qt::Key_M, ctrl,
       "<ul><li>a<ul><li>b</li></ul></li></ul>"},
      {"Ctrl+Shift+M", "<ul><li>a<ul><li>b|</li></ul></li></ul>", Qt::Key_M, cs,
       "<ul><li>a</li><li>b</li></ul>"},
      {"Backspace in a lone first item", "<ul><li>|ab</li></ul>", Qt::Key_Backspace, Qt::NoModifier,
       "<p>ab</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    const std::string before = BodyHtml();
    const int32_t undo = Ed->History->Count();
    QTest::keyClick(Ed.get(), c.Key, c.Mods);
    EXPECT_EQ(BodyHtml(), c.Expected);
    // Each of these keys must add exactly one step, whether it wraps a word, restyles a block or
    // restructures a list; the single Undo after it then has to restore the body completely.
    EXPECT_EQ(Ed->History->Count(), undo + 1);
    Ed->Undo();
    EXPECT_EQ(BodyHtml(), before);
  }
}

TEST_F(EditorFixture, EnterKeepsTheAlignment) {
  Load("<p>a|b</p>");
  Ed->SetAlignment(u"right");
  // Places the caret again between "a" and "b", so the split point does not depend on where
  // SetAlignment left it.
  Ed->CarettoElement(TextOf("ab"), 2, true, false);
  QTest::keyClick(Ed.get(), Qt::Key_Return);
  // The paragraph that Enter creates has to carry its own copy of the style, as the alignment is
  // set on the first paragraph and not on a common parent.
  EXPECT_EQ(BodyHtml(), "<p style=\"text-align:right;\">a</p><p style=\"text-align:right;\">b</p>");
}

}  // namespace
}  // namespace httest
