// Caret motion and the editor's selection commands, on the test canvas (16 px
// text: a character 8 px wide, a space 4 px).
#include "editor_fixture.h"
#include "layout/document/layout_util.h"
#include "layout/document/line_blocks.h"

namespace httest {
namespace {

using namespace ht;

// Step runs on the editor after Html is loaded, and Marked() must then equal Expected. In both
// strings | stands for the caret. Expected is in serialised form, so it can be spelled differently
// from the input: a br comes back self-closed and the emoji bytes as &#x01F600;.
struct MotionCase {
  const char* Name;
  const char* Html;
  std::function<void(THtmlEditor&)> Step;
  const char* Expected;
};

TEST_F(EditorFixture, MotionTable) {
  // These two also require the move to report success. The rows with their own lambda discard the
  // result, so they pin down the position alone.
  const auto next = [](THtmlEditor& e) { EXPECT_TRUE(e.CaretNext()); };
  const auto prev = [](THtmlEditor& e) { EXPECT_TRUE(e.CaretPrevious()); };
  // One step crosses a whole visible character: the emoji is two UTF-16 units and the Arabic
  // letter with its mark two code points, yet a single call passes either. Some literals are split
  // before b or c because these are hex digits and would be read as part of the \x escape in front
  // of them.
  const std::vector<MotionCase> cases = {
      {"word right stops before the next word", "<p>fo|o, bar</p>",
       [](THtmlEditor& e) { e.CaretNextWord(); }, "<p>foo, |bar</p>"},
      {"word left stops before the word", "<p>foo, ba|r</p>",
       [](THtmlEditor& e) { e.CaretPreviousWord(); }, "<p>foo, |bar</p>"},
      {"word left from the word start goes to the previous word", "<p>foo, |bar</p>",
       [](THtmlEditor& e) { e.CaretPreviousWord(); }, "<p>|foo, bar</p>"},
      {"right passes the next element's first character on the line", "<p>ab|<b>cd</b></p>", next,
       "<p>ab<b>c|d</b></p>"},
      {"right stops before the next element on the next line", "<p>ab|<br>cd</p>", next,
       "<p>ab<br/>|cd</p>"},
      {"right into the next paragraph", "<p>ab|</p><p>cd</p>", next, "<p>ab</p><p>|cd</p>"},
      {"right over a surrogate pair",
       "<p>a|\xF0\x9F\x98\x80"
       "b</p>",
       next, "<p>a&#x01F600;|b</p>"},
      {"left over a surrogate pair", "<p>a\xF0\x9F\x98\x80|b</p>", prev, "<p>a|&#x01F600;b</p>"},
      {"right over a letter with its Arabic mark",
       "<p>a|\xD8\xA8\xD9\x8E"
       "c</p>",
       next, "<p>a\xD8\xA8\xD9\x8E|c</p>"},
      {"left over a letter with its Arabic mark", "<p>a\xD8\xA8\xD9\x8E|c</p>", prev,
       "<p>a|\xD8\xA8\xD9\x8E"
       "c</p>"},
      {"left from a paragraph start ends the previous one", "<p>ab</p><p>|cd</p>", prev,
       "<p>ab|</p><p>cd</p>"},
      {"line end", "<p>a|b cd</p>", [](THtmlEditor& e) { e.CaretLineEnd(); }, "<p>ab cd|</p>"},
      {"line start", "<p>ab c|d</p>", [](THtmlEditor& e) { e.CaretLineStart(); }, "<p>|ab cd</p>"},
      {"paragraph end", "<p>a|b <i>cd</i></p><p>x</p>", [](THtmlEditor& e) { e.CaretParaEnd(); },
       "<p>ab <i>cd|</i></p><p>x</p>"},
      {"paragraph start, then the previous paragraph", "<p>ab</p><p>|cd</p>",
       [](THtmlEditor& e) { e.CaretParaStart(); }, "<p>|ab</p><p>cd</p>"},
      {"document end", "<p>|ab</p><p>cd</p>", [](THtmlEditor& e) { e.CaretEnd(); },
       "<p>ab</p><p>cd|</p>"},
      {"placeholder holds the caret in front", "<p>ab|</p><p>&nbsp;</p>", next,
       "<p>ab</p><p>|&nbsp;</p>"},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    c.Step(*Ed);
    EXPECT_EQ(Marked(), c.Expected);
  }
}

TEST_F(EditorFixture, DownThenUpKeepsTheColumn) {
  Load("<p>abcdef|gh</p><p>ab</p><p>abcdefgh</p>");
  // UserX is the column that vertical moves aim for. The caret starts after six characters, 48 px
  // in; "ab" ends at 16 px, so the first step down stops at its end. UserX must not shrink to
  // that, or the second step would land after two characters instead of six.
  const float userX = Ed->Caret.UserX;
  ASSERT_TRUE(Ed->CaretDown());
  EXPECT_EQ(Marked(), "<p>abcdefgh</p><p>ab|</p><p>abcdefgh</p>");
  ASSERT_TRUE(Ed->CaretDown());
  EXPECT_EQ(Marked(), "<p>abcdefgh</p><p>ab</p><p>abcdef|gh</p>");
  EXPECT_EQ(Ed->Caret.UserX, userX);
  ASSERT_TRUE(Ed->CaretUp());
  ASSERT_TRUE(Ed->CaretUp());
  EXPECT_EQ(Marked(), "<p>abcdef|gh</p><p>ab</p><p>abcdefgh</p>");
  EXPECT_EQ(Ed->Caret.UserX, userX);
  // Nothing above the first line.
  EXPECT_FALSE(Ed->CaretUp());
}

// The cell below is the target, not the next one in document order: down from a1 has to reach a2
// and skip b1.
TEST_F(EditorFixture, DownFromACellEntersTheCellBelow) {
  Load("<table><tr><td>a|1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table><p>x</p>");
  ASSERT_TRUE(Ed->CaretDown());
  EXPECT_EQ(Ed->Current(), TextOf("a2"));
  ASSERT_TRUE(Ed->CaretUp());
  EXPECT_EQ(Ed->Current(), TextOf("a1"));
}

// Both ways out of the last cell return false although the document gains a placeholder after the
// table and the caret moves in front of it. A caller can't read false as "nothing happened".
TEST_F(EditorFixture, LeavingAFinalTableAddsALine) {
  const std::string table = "<table><tbody><tr><td>a</td><td>b|</td></tr></tbody></table>";
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "down" : "right");
    Load(table);
    const int32_t undo = Ed->History->Count();
    EXPECT_FALSE(way == 0 ? Ed->CaretDown() : Ed->CaretNext());
    EXPECT_EQ(Marked(), "<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>|&nbsp;");
    // Not recorded, not a change.
    EXPECT_EQ(Ed->History->Count(), undo);
  }
  // Right inside the last cell but not at its end moves on.
  Load("<table><tbody><tr><td>a</td><td>|b</td></tr></tbody></table>");
  // The caret stands before b, so there is still a character to pass inside the cell and the move
  // succeeds.
  EXPECT_TRUE(Ed->CaretNext());
}

TEST_F(EditorFixture, ReadOnlyWithoutCaretScrolls) {
  std::string html;
  // A hundred paragraphs make the document taller than the view; without that there would be
  // nothing to scroll and the offset could not change.
  for (int i = 0; i < 100; ++i) html += "<p>line " + std::to_string(i) + "</p>";
  Load(html);
  Ed->SetReadOnly(true);
  Ed->SetOptions(Ed->Options() - THtEditorOption::eoCaretVisible);
  const float y = Ed->OffsetY;
  EXPECT_TRUE(Ed->CaretDown());
  EXPECT_EQ(Ed->OffsetY, y + 12);
  EXPECT_TRUE(Ed->CaretUp());
  EXPECT_EQ(Ed->OffsetY, y);
}

TEST_F(EditorFixture, ClickPlacesTheCaret) {
  Load("<p id=p>|abcd</p>");
  const TRectF r = DocumentBorderBox(ById("p"));
  // The box is in document coordinates while SetCarettoPoint takes a point of the view, hence the
  // conversion. The point lies 17 px into the text, one past the boundary between b and c at 16,
  // so the caret goes after two characters.
  const TPointF v = Doc().DocumenttoViewport(TPointF{r.Left + 8 * 2 + 1, r.Top + 4});
  Ed->SetCarettoPoint(v.X, v.Y);
  EXPECT_EQ(Marked(), "<p id=\"p\">ab|cd</p>");
}

// An empty cell has no text that could hold a caret. After the click it contains a single no-break
// space, which is the current element, with the caret at position 1.
TEST_F(EditorFixture, ClickIntoAnEmptyCell) {
  Load("<table border=1><tr><td id=c width=100 height=40></td><td>x|</td></tr></table><p>y</p>");
  const TRectF r = DocumentBorderBox(ById("c"));
  const TPointF v =
      Doc().DocumenttoViewport(TPointF{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  Ed->SetCarettoPoint(v.X, v.Y);
  ASSERT_NE(Ed->Current(), nullptr);
  EXPECT_EQ(Ed->Current()->Parent(), ById("c"));
  EXPECT_EQ(Ed->Current()->Content(), u"\u00A0");
  EXPECT_EQ(Ed->Caret.CurrentChar, 1);
}

// Here the new line is a real paragraph around the placeholder, unlike the bare no-break space
// that appears when the caret leaves the table by key.
TEST_F(EditorFixture, ClickBelowAFinalTableAppendsAParagraph) {
  Load("<table id=t><tr><td>x|</td></tr></table>");
  const TRectF r = DocumentBorderBox(ById("t"));
  const TPointF v = Doc().DocumenttoViewport(TPointF{r.Left + 4, r.Bottom + 40});
  Ed->SetCarettoPoint(v.X, v.Y);
  EXPECT_EQ(Marked(), "<table id=\"t\"><tbody><tr><td>x</td></tr></tbody></table><p>|&nbsp;</p>");
}

// Selecting an image replaces the text caret: the image itself becomes the current element and the
// caret is hidden, even though the caret option is untouched.
TEST_F(EditorFixture, ClickOnAResizableImageSelectsIt) {
  Load("<p>a|b<img id=i width=40 height=30>c</p>");
  const TRectF r = DocumentBorderBox(ById("i"));
  const TPointF v = Doc().DocumenttoViewport(TPointF{r.Left + 10, r.Top + 10});
  Ed->SetCarettoPoint(v.X, v.Y);
  EXPECT_EQ(Ed->Current(), ById("i"));
  EXPECT_EQ(Ed->SelectedImage(), ById("i"));
  EXPECT_FALSE(Ed->CaretVisible());
  EXPECT_EQ(Ed->Caret.CurrentChar, 1);
}

TEST_F(EditorFixture, CellSteps) {
  Load("<table><tr><td>a|1</td><td>b1</td><td>c1</td></tr><tr><td>a2</td></tr></table>");
  Ed->CaretNextCell();
  EXPECT_EQ(Ed->Current(), TextOf("b1"));
  // Last and first refer to the row: from b1 the caret goes to c1 although the table goes on with
  // a2.
  Ed->CaretLastCell();
  EXPECT_EQ(Ed->Current(), TextOf("c1"));
  Ed->CaretFirstCell();
  EXPECT_EQ(Ed->Current(), TextOf("a1"));
  Ed->CaretNextCell();
  Ed->CaretPreviousCell();
  EXPECT_EQ(Marked(),
            "<table><tbody><tr><td>a|1</td><td>b1</td><td>c1</td></tr><tr><td>a2</td></tr>"
            "</tbody></table>");
}

TEST_F(EditorFixture, SelectTextbyStyle) {
  Load("<p>|plain<b>one</b><b>two</b>tail</p>");
  // The two bold runs touch, so they are selected as one range across both elements. The caret
  // mark stays before "plain": the search moves the selection, not the caret.
  Ed->SelectTextbyStyle(u"font-weight: bold", nullptr);
  EXPECT_EQ(Marked(), "<p>|plain<b>[one</b><b>two]</b>tail</p>");
  // A plain run between ends the run of matches.
  Load("<p>|plain<b>one</b>mid<b>two</b></p>");
  Ed->SelectTextbyStyle(u"font-weight: bold", nullptr);
  EXPECT_EQ(Marked(), "<p>|plain<b>[one]</b>mid<b>two</b></p>");
  // No match keeps the selection.
  Load("<p>[pl|ain]<b>one</b></p>");
  Ed->SelectTextbyStyle(u"font-style: italic", nullptr);
  EXPECT_EQ(Marked(), "<p>[pl|ain]<b>one</b></p>");
}

TEST_F(EditorFixture, WordsAndSelectionRect) {
  Load("<p>one tw|o three</p>");
  EXPECT_EQ(Ed->WordAtCursor(), u"two");
  Ed->SelectWordAtCursor();
  EXPECT_EQ(Marked(), "<p>one [tw|o] three</p>");
  EXPECT_TRUE(Ed->Selected());
  const TRectF r = Ed->GetSelectionRect();
  // Three letters of 8 px make 24; the spaces around the word are outside the selection.
  EXPECT_NEAR(r.Right - r.Left, 24, 0.5);
  Ed->ResetSelection();
  EXPECT_FALSE(Ed->Selected());
  // A line break has no word.
  Load("<p>a<br>|b</p>");
  // The element before the text b is the line break, so this puts the caret on an element without
  // any text.
  Ed->CarettoElement(Ed->Current()->PreviousLineElement(), 1, true, false);
  Ed->SelectWordAtCursor();
  EXPECT_FALSE(Ed->Selected());
  // With the caret hidden and nothing selected: an empty rectangle.
  Ed->SetOptions(Ed->Options() - THtEditorOption::eoCaretVisible);
  Load("<p>a|b</p>");
  const TRectF e = Ed->GetSelectionRect();
  EXPECT_EQ(e.Right - e.Left, 0);
  Ed->SelectAll();
  EXPECT_TRUE(Ed->Selected());
}

}  // namespace
}  // namespace httest
