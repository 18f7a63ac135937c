// Delete, Backspace and the deletion of selections: each case runs the key on
// marked HTML, compares the body with the caret marked, and then checks that
// one Undo gives the body back byte for byte.
#include <QTest>

#include "editor_fixture.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"

namespace httest {
namespace {

using namespace ht;

// The first four call the editor's deletion methods directly. The two Key values send a real key
// press to the widget, so they also cover the key handling in front of those methods, including
// what a key does when a selection exists.
enum class Op { Delete, Backspace, Backspace2, CtrlBackspace, DeleteKey, BackspaceKey };

struct DeleteCase {
  const char* Name;
  const char* Html;
  Op Action;
  // Compared byte for byte with Marked(), so it uses the editor's own output spelling: a picture
  // loaded as <img src="x"> is expected as <img src="x"/>, and a no-break space as &nbsp;. The
  // marker also pins the text element that holds the caret: "<b>ab|</b>cd" and "<b>ab</b>|cd" are
  // different results.
  const char* Expected;
  std::function<void(THtmlEditor&)> Setup = nullptr;
};

// Acts at the caret as Load left it. Caret.CurrentChar counts from 1 in the laid-out text and
// names the character after the caret: in "a|bc" it is 2, so DeleteChar takes the "b".
void RunOp(THtmlEditor& Ed, Op A) {
  switch (A) {
    case Op::Delete:
      Ed.DeleteChar(Ed.Current(), Ed.Caret.CurrentChar);
      break;
    case Op::Backspace:
      Ed.DeletePreviousChar();
      break;
    case Op::Backspace2:
      // The second call starts from wherever the first one left the caret. From
      // "<p>x</p><p>a|</p>" the first leaves the placeholder paragraph "|&nbsp;", and the second
      // joins that to the paragraph before, giving "<p>x|</p>".
      Ed.DeletePreviousChar();
      Ed.DeletePreviousChar();
      break;
    case Op::CtrlBackspace:
      Ed.DeletePreviousWord();
      break;
    case Op::DeleteKey:
      QTest::keyClick(&Ed, Qt::Key_Delete);
      break;
    case Op::BackspaceKey:
      QTest::keyClick(&Ed, Qt::Key_Backspace);
      break;
  }
}

TEST_F(EditorFixture, DeleteAndBackspaceTable) {
  // Several rows differ just in which side of a tag the caret starts or ends on. Joins are
  // expected to leave the caret at the end of the earlier text, inside its markup, whether Delete
  // was pressed before the boundary or Backspace after it.
  const std::vector<DeleteCase> cases = {
      {"Delete joins the next paragraph, the caret stays", "<p>ab|</p><p>cd</p>", Op::Delete,
       "<p>ab|cd</p>"},
      {"the join lands after the b", "<p><b>ab|</b></p><p>cd</p>", Op::Delete,
       "<p><b>ab|</b>cd</p>"},
      {"the join keeps the next block's markup", "<p>ab|</p><p><i>c</i>d</p>", Op::Delete,
       "<p>ab|<i>c</i>d</p>"},
      {"a cell's end: nothing", "<table><tbody><tr><td>ab|</td><td>cd</td></tr></tbody></table>",
       Op::Delete, "<table><tbody><tr><td>ab|</td><td>cd</td></tr></tbody></table>"},
      {"a table after the paragraph goes whole",
       "<p>ab|</p><table><tbody><tr><td>x</td></tr></tbody></table><p>z</p>", Op::Delete,
       "<p>ab|</p><p>z</p>"},
      // A picture comes up with the text it stands in (the block went whole, with
      // the picture and the text after it, before).
      {"a join brings a picture up", "<p>ab|</p><div><img src=\"x\">c</div><p>z</p>", Op::Delete,
       "<p>ab|<img src=\"x\"/>c</p><p>z</p>"},
      {"a picture after the text comes up too", "<p>ab|</p><p>c<img src=\"x\"></p>", Op::Delete,
       "<p>ab|c<img src=\"x\"/></p>"},
      {"Backspace joins a picture", "<p>ab</p><p>|cd<img src=\"x\"></p>", Op::Backspace,
       "<p>ab|cd<img src=\"x\"/></p>"},
      {"a block the paragraph takes none of stays", "<p>ab|</p><div>c<p>d</p></div>", Op::Delete,
       "<p>ab|c</p><div><p>d</p></div>"},
      {"a line break goes", "<p>ab|<br>cd</p>", Op::Delete, "<p>ab|cd</p>"},
      {"a rule goes", "<p>ab|</p><hr><p>cd</p>", Op::Delete, "<p>ab|</p><p>cd</p>"},
      {"a character inside the run", "<p>a|bc</p>", Op::Delete, "<p>a|c</p>"},
      {"a space after the deleted one stays visible", "<p>|a b</p>", Op::Delete, "<p>|&nbsp;b</p>"},
      {"a surrogate pair goes whole",
       "<p>a|\xF0\x9F\x98\x80"
       "b</p>",
       Op::Delete, "<p>a|b</p>"},
      {"a list with one empty item goes", "<p>ab|</p><ul><li>&nbsp;</li></ul><p>z</p>", Op::Delete,
       "<p>ab|</p><p>z</p>"},
      {"Backspace inside a run", "<p>ab|c</p>", Op::Backspace, "<p>a|c</p>"},
      {"Backspace of a surrogate pair", "<p>a\xF0\x9F\x98\x80|b</p>", Op::Backspace, "<p>a|b</p>"},
      {"Backspace leaves a placeholder", "<p>x</p><p>a|</p>", Op::Backspace,
       "<p>x</p><p>|&nbsp;</p>"},
      {"a second Backspace joins", "<p>x</p><p>a|</p>", Op::Backspace2, "<p>x|</p>"},
      {"Backspace at a paragraph's start joins", "<p>ab</p><p>|cd</p>", Op::Backspace,
       "<p>ab|cd</p>"},
      {"Backspace before a rule deletes it", "<hr><p>|ab</p>", Op::Backspace, "<p>|ab</p>"},
      {"Backspace at a cell's start: nothing",
       "<table><tbody><tr><td>ab</td><td>|cd</td></tr></tbody></table>", Op::Backspace,
       "<table><tbody><tr><td>ab</td><td>|cd</td></tr></tbody></table>"},
      {"Backspace at the first of two items leaves the list", "<ul><li>|ab</li><li>cd</li></ul>",
       Op::Backspace, "|ab<ul><li>cd</li></ul>"},
      {"Ctrl+Backspace deletes the word", "<p>one two|</p>", Op::CtrlBackspace,
       "<p>one&nbsp;|</p>"},
      {"the Delete key", "<p>a|bc</p>", Op::DeleteKey, "<p>a|c</p>"},
      {"the Backspace key", "<p>ab|c</p>", Op::BackspaceKey, "<p>a|c</p>"},
      {"Delete at a paragraph's start", "<p>|ab</p><p>cd</p>", Op::Delete, "<p>|b</p><p>cd</p>"},
      {"Backspace at a paragraph's end", "<p>ab|</p><p>cd</p>", Op::Backspace,
       "<p>a|</p><p>cd</p>"},
      {"Delete into a b", "<p>a|<b>bc</b>d</p>", Op::Delete, "<p>a|<b>c</b>d</p>"},
      {"Backspace out of a b", "<p><b>ab</b>|cd</p>", Op::Backspace, "<p><b>a|</b>cd</p>"},
      {"Backspace at a b's start", "<p>ab<b>|cd</b></p>", Op::Backspace, "<p>a|<b>cd</b></p>"},
      {"Delete joins out of an i", "<p><i>ab|</i></p><p>cd</p>", Op::Delete, "<p><i>ab|</i>cd</p>"},
      {"Backspace joins into a b", "<p><b>ab</b></p><p>|cd</p>", Op::Backspace,
       "<p><b>ab|</b>cd</p>"},
      {"Delete of a line break's far side", "<p>ab<br>|cd</p>", Op::Backspace, "<p>ab|cd</p>"},
      {"Delete of the last paragraph's placeholder", "<p>ab</p><p>|&nbsp;</p>", Op::Backspace,
       "<p>ab|</p>"},
      {"the Backspace key over a selection", "<p>a[bc]|d</p>", Op::BackspaceKey, "<p>a|d</p>"},
      {"the Delete key over a selection across blocks", "<p>a[b</p><p>c]|d</p>", Op::DeleteKey,
       "<p>a|</p><p>d</p>"},
      {"the Delete key over a selection across a b", "<p>a[b<b>c]|d</b></p>", Op::DeleteKey,
       "<p>a|<b>d</b></p>"},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new editor for each row, so neither the undo history nor the caret of the row before can
    // affect this one.
    MakeEditor(true);
    if (c.Setup) c.Setup(*Ed);
    Load(c.Html);
    const std::string before = BodyHtml(), marked = Marked();
    // Counted after Load, so that whatever loading does to the history stays out of the number of
    // steps undone below.
    const int32_t states = Ed->History->Count();
    RunOp(*Ed, c.Action);
    const std::string after = Marked();
    EXPECT_EQ(after, c.Expected);
    // The deletion undoes exactly, the caret and the selection back where the
    // key found them; redo gives the deletion back with its caret.
    const int32_t pushed = Ed->History->Count() - states;
    // Undoes as many steps as the action pushed instead of assuming one, because Backspace2
    // deletes twice. When a row pushes nothing, as a key at a cell's edge may, neither loop runs
    // and the comparisons show that the body was left alone.
    for (int32_t i = 0; i < pushed; ++i) Ed->Undo();
    EXPECT_EQ(BodyHtml(), before);
    // Stricter than the body check above: the markers must match too. For "a[bc]|d" undo has to
    // bring back the selected range and the caret, not just the letters.
    EXPECT_EQ(Marked(), marked) << "after undo";
    for (int32_t i = 0; i < pushed; ++i) Ed->Redo();
    EXPECT_EQ(Marked(), after) << "after redo";
  }
}

// Removing a whole table must be a single step. One Undo brings the table back, and CanUndo()
// being false afterwards shows that no second step was recorded and that loading left none behind.
TEST_F(EditorFixture, DeleteBeforeATableIsOneUndoStep) {
  Load("<p>ab|</p><table><tbody><tr><td>x</td></tr></tbody></table>");
  const std::string before = BodyHtml();
  Ed->DeleteChar(Ed->Current(), Ed->Caret.CurrentChar);
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
  EXPECT_FALSE(Ed->CanUndo());
}

TEST_F(EditorFixture, CrLfGoesAsOne) {
  Load("<pre>a|b</pre>");
  TTextElement* t = TextOf("ab");
  // The line end is written straight into the text element, so the test does not depend on how
  // loading HTML treats "\r\n". The Refresh that follows lays the new content out before the caret
  // is placed in it.
  t->SetContent(u"a\r\nb");
  Ed->Refresh(false);
  Ed->CarettoElement(t, 2, true, false);
  // Position 2 is the "\r", as positions count from 1. Taking one character would leave "a\nb";
  // the pair has to go together to leave "ab".
  Ed->DeleteChar(t, 2);
  EXPECT_EQ(StringToUtf8(String(t->Content())), "ab");
}

struct SelectionCase {
  const char* Name;
  const char* Html;
  // Makes a selection that the bracket markers cannot express, such as a range of cells. When it
  // is null, the selection comes from "[" and "]" in Html.
  std::function<void(EditorFixture&)> Select;
  const char* Expected;
};

TEST_F(EditorFixture, DeleteSelectionTable) {
  // Builds a selector for a range of cells, numbered from 0 in document order. In the two by two
  // table below, cells(0, 1) is the first row and cells(0, 3) the whole table. The inner lambda
  // copies both numbers because it runs after this call has returned.
  const auto cells = [](int From, int To) {
    return [From, To](EditorFixture& f) {
      std::vector<TElement*> tds;
      for (TElement* e = f.Body(); e; e = e->NextElement())
        if (e->Tag() == u"td") tds.push_back(e);
      // The ends are the cells themselves, not text inside them, which is why the bracket markers
      // cannot be used here: Load puts those into text elements.
      f.Doc().Selection.SetStartElement(tds[size_t(From)]);
      f.Doc().Selection.StartPos = 0;
      f.Doc().Selection.SetEndElement(tds[size_t(To)]);
      f.Doc().Selection.EndPos = 1;
    };
  };
  const char* table =
      "<p>a</p><table><tbody><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></tbody>"
      "</table><p>b</p>";
  const std::vector<SelectionCase> cases = {
      {"select-all leaves one empty paragraph", "<p>ab</p><p>cd</p>",
       [](EditorFixture& f) { f.Ed->SelectAll(); }, "<p>|&nbsp;</p>"},
      {"within a run", "<p>a[bc]d</p>", nullptr, "<p>a|d</p>"},
      {"a run's whole text leaves a placeholder", "<p>[ab]</p>", nullptr, "<p>|&nbsp;</p>"},
      {"mid to mid keeps head and tail apart", "<p>a[b</p><p>c]d</p>", nullptr,
       "<p>a|</p><p>d</p>"},
      {"a paragraph between goes", "<p>a[b</p><p>xy</p><p>c]d</p>", nullptr, "<p>a|</p><p>d</p>"},
      {"a cell rectangle empties", table, cells(0, 1),
       "<p>a</p><table><tbody><tr><td>|&nbsp;</td><td>&nbsp;</td></tr><tr><td>3</td><td>4</td>"
       "</tr></tbody></table><p>b</p>"},
      {"a whole table goes", table, cells(0, 3), "<p>|a</p><p>b</p>"},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    Load(c.Html);
    if (c.Select) c.Select(*this);
    // Without a selection the Delete key would take a single character or nothing, and the
    // comparison below would fail for a misleading reason, so the row stops here.
    ASSERT_FALSE(Doc().Selection.Empty());
    const std::string before = BodyHtml();
    QTest::keyClick(Ed.get(), Qt::Key_Delete);
    EXPECT_EQ(Marked(), c.Expected);
    // Checked apart from the markup because Marked() also leaves the brackets out when an end of
    // the selection is not in a text element. Their absence above does not prove that the
    // selection is gone.
    EXPECT_TRUE(Doc().Selection.Empty());
    // One Undo has to be enough, even where the deletion touched several blocks or cells.
    Ed->Undo();
    EXPECT_EQ(BodyHtml(), before);
  }
}

TEST_F(EditorFixture, TypingOverASelectionReplacesIt) {
  Load("<p>a[bc]d</p>");
  // The first typed letter removes "bc" and takes its place, and the caret ends after the new
  // letter.
  QTest::keyClicks(Ed.get(), "x");
  EXPECT_EQ(Marked(), "<p>ax|d</p>");
}

// The "_deleted" spans of the body.
std::vector<TElement*> Deleted(TElement* Body) {
  // Matches by class alone, whatever the tag, so a caller that needs a span checks the tag itself.
  // The walk skips elements without a tag and runs on in document order from Body; nested matches
  // would be listed separately.
  std::vector<TElement*> r;
  for (TElement* e = Body; e; e = e->NextElement())
    if (!e->Tag().empty() && e->HasClass(u"_deleted")) r.push_back(e);
  return r;
}

TEST_F(EditorFixture, TrackedDeletionKeepsTheText) {
  struct Case {
    const char* Name;
    const char* Html;
    Op Action;
    int Times;
    const char* Gathered;
  } cases[] = {
      {"Delete gathers the characters", "<p>ab|cd</p>", Op::Delete, 2, "cd"},
      {"Backspace gathers them", "<p>ab|cd</p>", Op::Backspace, 2, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    // Set on each new editor, since MakeEditor replaces the one that held the setting.
    Ed->TrackChanges = true;
    Ed->Author = u"Ann";
    Load(c.Html);
    for (int i = 0; i < c.Times; ++i) RunOp(*Ed, c.Action);
    std::vector<TElement*> del = Deleted(Body());
    // Two deletions in a row must share one element. Backspace takes "b" first and "a" second, yet
    // the gathered text has to read "ab", so a character deleted later goes in front of the
    // earlier one.
    ASSERT_EQ(del.size(), 1u) << BodyHtml();
    EXPECT_EQ(StringToUtf8(del[0]->GetInnerText()), c.Gathered);
    EXPECT_EQ(del[0]->Tag(), u"span");
    const std::string title = StringToUtf8(del[0]->GetAttribute(u"title"));
    // rfind with position 0 can match just at the start, so this is a prefix test: the title opens
    // with the author in bold, and what follows is left unchecked.
    EXPECT_EQ(title.rfind("<b>Ann</b> ", 0), 0u) << title;
    // The inner text still reads "abcd" across the new span: a tracked deletion marks the
    // characters and removes none.
    EXPECT_NE(StringToUtf8(Body()->GetInnerText()).find("abcd"), std::string::npos);
  }
}

TEST_F(EditorFixture, TrackedDeletionInsideAnInsertionRemoves) {
  Ed->TrackChanges = true;
  Ed->Author = u"Ann";
  Load("<p><span class=\"_added\">ab|cd</span></p>");
  // Text inside an "_added" span is itself a tracked insertion, so deleting from it takes the
  // character out, with no "_deleted" mark: "ab|cd" becomes "ab|d".
  RunOp(*Ed, Op::Delete);
  EXPECT_EQ(Marked(), "<p><span class=\"_added\">ab|d</span></p>");
}

TEST_F(EditorFixture, TrackedSelectAllWrapsTheBody) {
  Ed->TrackChanges = true;
  Ed->Author = u"Ann";
  Load("<p>ab</p><p>cd</p>");
  Ed->SelectAll();
  Ed->DeleteSelection(true, true, true);
  // The whole body goes into one wrapper, a division here because it has to hold paragraphs, where
  // single characters above were gathered in a span. The assertion guards the Element(0) call that
  // follows.
  ASSERT_EQ(Body()->Count(), 1);
  TElement* div = Body()->Element(0);
  EXPECT_EQ(div->Tag(), u"div");
  EXPECT_TRUE(div->HasClass(u"_deleted"));
  EXPECT_EQ(StringToUtf8(div->GetInnerHTML()), "<p>ab</p><p>cd</p>");
}

TEST_F(EditorFixture, BlankTests) {
  // The four paragraphs separate the notions of blank: a no-break space with a line break counts
  // as blank, as does an empty inline tag, while a letter or a picture does not.
  Load("<p id=a>&nbsp;<br></p><p id=b>x</p><p id=c><b></b></p><p id=d><img></p>");
  EXPECT_TRUE(THtmlEditor::IsBlankBlock(ById("a")));
  EXPECT_FALSE(THtmlEditor::IsBlankBlock(ById("b")));
  EXPECT_TRUE(THtmlEditor::IsBlankBlock(ById("c")));
  EXPECT_FALSE(THtmlEditor::IsBlankBlock(ById("d")));
  EXPECT_TRUE(THtmlEditor::IsEmptyInline(ById("c")->Element(0)));
  EXPECT_TRUE(THtmlEditor::IsBlankNode(ById("a")->Element(0)));
  // The same text element is blank but not empty: it shows nothing, yet it still holds a
  // character.
  EXPECT_FALSE(THtmlEditor::IsEmptyNode(ById("a")->Element(0)));
}

// Under text-transform a letter may be laid out as several ("ß" upper-cased is
// "SS", "ﬁ" is "FI"): Delete and Backspace at the caret after each letter take
// one letter of the content, never half of it; a selection goes by whole
// letters; the caret steps over what one letter became; typing lands at the
// caret.
TEST_F(EditorFixture, LengthChangingTransformEditsWholeLetters) {
  const std::string open = "<p style=\"text-transform: uppercase\">", close = "</p>";
  const auto u16 = [](const std::string& s) { return Utf8ToString(s); };
  const auto u8 = [](const String& s) { return StringToUtf8(s); };
  const auto html = WithLigatureEntity;
  for (const std::string& word : LengthChangingWords()) {
    const String w = u16(word);
    // k is a caret place in the content, both ends included. Each letter of these words is one
    // UTF-16 unit, so substr cuts between letters. "straße" has 6 units and 7 places, although it
    // is laid out as the 7 letters "STRASSE".
    for (size_t k = 0; k <= w.size(); ++k) {
      const std::string head = u8(w.substr(0, k)), tail = u8(w.substr(k));
      SCOPED_TRACE(head + "|" + tail);
      if (k < w.size()) {
        MakeEditor(true);
        Load(open + head + "|" + tail + close);
        // Checks the starting point before the deletion. With the caret after "ß", the content
        // position is 6 but the laid-out one is 7, and Load and Marked must convert there and back
        // without drifting.
        ASSERT_EQ(Marked(), html(open + head + "|" + tail + close));
        RunOp(*Ed, Op::Delete);
        EXPECT_EQ(Marked(), html(open + head + "|" + u8(w.substr(k + 1)) + close)) << "Delete";
        Ed->Undo();
        EXPECT_EQ(Marked(), html(open + head + "|" + tail + close)) << "undo";
      }
      if (k > 0) {
        MakeEditor(true);
        Load(open + head + "|" + tail + close);
        RunOp(*Ed, Op::BackspaceKey);
        EXPECT_EQ(Marked(), html(open + u8(w.substr(0, k - 1)) + "|" + tail + close))
            << "Backspace";
      }
      // Typing at the caret puts the letter there; the caret goes after it.
      MakeEditor(true);
      Load(open + head + "|" + tail + close);
      Ed->AddChar(u'q');
      EXPECT_EQ(Marked(), html(open + head + "q|" + tail + close)) << "typing";
      // A selection from the caret to the end goes with its letters whole.
      if (k < w.size()) {
        MakeEditor(true);
        Load(open + head + "[" + tail + "]|" + close);
        QTest::keyClick(Ed.get(), Qt::Key_Delete);
        // All of it leaves a placeholder.
        EXPECT_EQ(Marked(), html(open + (k == 0 ? "|&nbsp;" : head + "|") + close)) << "selection";
      }
    }
    // The caret visits the place after each letter and no other, both ways.
    MakeEditor(true);
    Load(open + "|" + word + close);
    std::vector<std::string> seen, want;
    for (size_t k = 1; k <= w.size(); ++k) {
      // One step per letter of the content: for "aßb" three steps must cover the four laid-out
      // letters "ASSB", with no stop between the two S.
      Ed->CaretNext();
      seen.push_back(Marked());
      want.push_back(html(open + u8(w.substr(0, k)) + "|" + u8(w.substr(k)) + close));
    }
    EXPECT_EQ(seen, want);
    // Stops at 1 because k is unsigned: the body uses k - 1, and a loop waiting for k to fall
    // below 0 would never end.
    for (size_t k = w.size(); k >= 1; --k) {
      Ed->CaretPrevious(false);
      EXPECT_EQ(Marked(), html(open + u8(w.substr(0, k - 1)) + "|" + u8(w.substr(k - 1)) + close));
    }
  }
}

}  // namespace
}  // namespace httest
