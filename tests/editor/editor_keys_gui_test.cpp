// Enter and line breaks, the key table and the left mouse button, driven by
// QTest on the off-screen editor.
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cstring>

#include "core/base/str_utils.h"
#include "editor_fixture.h"
#include "layout/document/element.h"

namespace httest {
namespace {

using namespace ht;

// One row of the table. In Html and Expected the bar is the caret. Setup, where given, runs on the
// new editor before the document is loaded.
struct EnterCase {
  const char* Name;
  const char* Html;
  Qt::KeyboardModifiers Mods;
  const char* Expected;
  std::function<void(THtmlEditor&)> Setup = nullptr;
};

// Runs each case in an editor of its own, compares tree and caret together, then checks that a
// single Undo brings the old body back.
TEST_F(EditorFixture, EnterTable) {
  // Swaps the roles of Enter and Shift+Enter: the plain key breaks the line and the shifted one
  // splits the block.
  const auto soft = [](THtmlEditor& e) {
    e.SetOptions(e.Options() + THtEditorOption::eoEnterSoftBreak);
  };
  // A new empty block is expected with a no-break space, and the caret before it. The same space
  // in the input stands for an empty list item.
  const std::vector<EnterCase> cases = {
      {"a paragraph splits and keeps its class", "<p class=\"x\">ab|cd</p>", Qt::NoModifier,
       "<p class=\"x\">ab</p><p class=\"x\">|cd</p>"},
      {"a bold run splits into both halves", "<p><b>ab|cd</b></p>", Qt::NoModifier,
       "<p><b>ab</b></p><p><b>|cd</b></p>"},
      {"the end of a paragraph opens a new one", "<p>ab|</p>", Qt::NoModifier,
       "<p>ab</p><p>|&nbsp;</p>"},
      {"the end of a heading opens a paragraph", "<h1>ab|</h1>", Qt::NoModifier,
       "<h1>ab</h1><p>|&nbsp;</p>"},
      {"the middle of a heading splits it", "<h2>ab|cd</h2>", Qt::NoModifier,
       "<h2>ab</h2><h2>|cd</h2>"},
      {"a div gets a line break", "<div>ab|cd</div>", Qt::NoModifier, "<div>ab<br/>|cd</div>"},
      {"the end of an item opens an item", "<ul><li>ab|</li></ul>", Qt::NoModifier,
       "<ul><li>ab</li><li>|&nbsp;</li></ul>"},
      {"the middle of an item splits it", "<ul><li>ab|cd</li></ul>", Qt::NoModifier,
       "<ul><li>ab</li><li>|cd</li></ul>"},
      {"an empty last item leaves the list", "<ul><li>a</li><li>|&nbsp;</li></ul>",
       Qt::NoModifier, "<ul><li>a</li></ul><p>|&nbsp;</p>"},
      {"nested, it joins the outer list",
       "<ul><li>a<ul><li>b</li><li>|&nbsp;</li></ul></li></ul>", Qt::NoModifier,
       "<ul><li>a<ul><li>b</li></ul></li><li>|&nbsp;</li></ul>"},
      {"the top-left cell's start opens a paragraph before the table",
       "<table><tbody><tr><td>|ab</td></tr></tbody></table>", Qt::NoModifier,
       "<p>|&nbsp;</p><table><tbody><tr><td>ab</td></tr></tbody></table>"},
      {"Shift+Enter breaks the line", "<p>ab|cd</p>", Qt::ShiftModifier, "<p>ab<br/>|cd</p>"},
      {"with the soft option Enter breaks the line", "<p>ab|cd</p>", Qt::NoModifier,
       "<p>ab<br/>|cd</p>", soft},
      {"and Shift+Enter splits", "<p>ab|cd</p>", Qt::ShiftModifier, "<p>ab</p><p>|cd</p>", soft},
      {"Ctrl+Enter does nothing", "<p>ab|cd</p>", Qt::ControlModifier, "<p>ab|cd</p>"},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    if (c.Setup) c.Setup(*Ed);
    Load(c.Html);
    const std::string before = BodyHtml();
    QTest::keyClick(Ed.get(), Qt::Key_Return, c.Mods);
    EXPECT_EQ(Marked(), c.Expected);
    // Ctrl+Enter changes nothing, so there is no step to take back and Undo is left out. BodyHtml
    // carries no caret, so the comparison is of content alone.
    if (BodyHtml() != before) {
      Ed->Undo();
      EXPECT_EQ(BodyHtml(), before);
    }
  }
}

TEST_F(EditorFixture, EnterInPreRepeatsTheIndent) {
  Load("<pre>  ab|cd</pre>");
  QTest::keyClick(Ed.get(), Qt::Key_Return);
  TElement* pre = Body()->Element(0);
  // The two leading spaces of the line are repeated after the line break, and the text stays a
  // single run instead of becoming two blocks.
  EXPECT_EQ(StringToUtf8(String(pre->Element(0)->Content())), "  ab\r\n  cd");
  // "  ab" is 4 characters, the line break 2 and the indent 2, so 8 stand before the caret.
  // Counted from 1 that is position 9, just before "cd".
  EXPECT_EQ(Ed->Caret.CurrentChar, 9);
}

// Under text-transform a letter may be laid out as several ("ß" upper-cased
// is "SS"): Enter corrects the text before the caret and cuts the block (or
// repeats the indent in pre) where the caret stands, as on a plain run.
TEST_F(EditorFixture, EnterUnderLengthChangingTransform) {
  const std::string up = " style=\"text-transform: uppercase\"";
  struct Case {
    const char* Tag;
    const char* Text;
    const char* First;  // the content of the first text run afterwards
  } cases[] = {
      {"p", "\xC3\x9F (c)|x", "\xC3\x9F \xC2\xA9"},
      {"p", "stra\xC3\x9F|e", "stra\xC3\x9F"},
      {"pre", "  \xC3\x9F\xC3\x9F|x", "  \xC3\x9F\xC3\x9F\r\n  x"},
  };
  for (const Case& c : cases) {
    std::string marked[2];
    // The plain run comes first, because its result is what the transformed one is compared with.
    for (const bool transformed : {false, true}) {
      SCOPED_TRACE(std::string(c.Tag) + " " + c.Text + (transformed ? " uppercase" : ""));
      MakeEditor(true);
      Ed->RegisterAutoreplace(u"(c)\r", u"\u00A9");
      const std::string open = std::string("<") + c.Tag + (transformed ? up : "") + ">";
      Load(open + c.Text + "</" + c.Tag + ">");
      QTest::keyClick(Ed.get(), Qt::Key_Return);
      // The bool serves as the index: 0 is the plain run, 1 the transformed one.
      marked[transformed] = Marked();
      TElement* first = Body()->Element(0);
      while (first && !first->IsText()) first = first->Element(0);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(StringToUtf8(String(first->Content())), c.First);
      // The same tree and caret as on the plain run.
      if (transformed) {
        std::string plain = marked[0];
        // Writes the style into each opening tag of the plain result, right behind the tag name.
        // For "<p>" at 0 that is position 2. A changed tag no longer matches the search, so the
        // loop goes on to the next block and ends. Both halves of a split block are thus expected
        // to keep the style.
        for (size_t at = plain.find(std::string("<") + c.Tag + ">"); at != std::string::npos;
             at = plain.find(std::string("<") + c.Tag + ">", at + 1))
          plain.insert(at + 1 + strlen(c.Tag), up);
        EXPECT_EQ(marked[1], plain);
      }
    }
  }
}

// The caret stands in a div with no p around it, so the requested split has nothing to cut. The
// exception is caught by hand because its message is checked as well.
TEST_F(EditorFixture, SplitBlockWithoutTheTagRaises) {
  Load("<div>a|b</div>");
  TElement *b = nullptr, *n = nullptr;
  try {
    Ed->SplitBlock(u"p", Ed->Current(), b, n, false);
    FAIL() << "no exception";
  } catch (const EHtmlEditorException& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Cannot split block - p element not found");
  }
}

// An editor that notes the commands keys reach.
class TRecordingEditor : public THtmlEditor {
 public:
  using THtmlEditor::THtmlEditor;
  // One entry for each command, in the order of the calls.
  std::vector<std::string> Calls;
  // The overrides note the call and do not pass it on, so the document stays as loaded and a test
  // can tell a command from typed text.
  void SetHeaderLevel(int32_t L) override { Calls.push_back("header " + std::to_string(L)); }
  void SetLineHeight(StringView V) override {
    Calls.push_back("line-height " + StringToUtf8(String(V)));
  }
  void CopySelectiontoClipboard() override { Calls.push_back("copy"); }
  void ShowNextMisspelledWord() override { Calls.push_back("misspelled"); }
};

// Puts a recording editor in the place of the fixture's usual one. Its SetUp overrides the
// inherited one and does not call it.
struct KeysFixture : EditorFixture {
  // Points to the same object as Ed, which owns it, and is set anew by each MakeRecorder.
  TRecordingEditor* Rec = nullptr;
  void SetUp() override { MakeRecorder(); }
  void MakeRecorder() {
    EditorApp();
    // The editor is built with a plain pointer to Config, so the old editor has to go before the
    // old configuration is replaced.
    Ed.reset();
    Config = std::make_unique<THtEngineConfig>(std::make_unique<THtQtBinding>());
    InstallQtLayoutBinding(*Config);
    Config->Start();
    auto r = std::make_unique<TRecordingEditor>(nullptr, Config.get());
    r->CanvasClass = &TestCanvasClass();
    r->resize(800, 600);
    // Taken before the move below, after which r is empty.
    Rec = r.get();
    Ed = std::move(r);
  }
};

TEST_F(KeysFixture, KeysReachTheirCommands) {
  struct Case {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    // The commands expected, in order. An empty list means that the key reaches none of them.
    std::vector<std::string> Calls;
  } cases[] = {
      {"Ctrl+Alt+5", Qt::Key_5, Qt::ControlModifier | Qt::AltModifier, {"header 5"}},
      {"Ctrl+Alt+1", Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, {"header 1"}},
      {"Ctrl+5", Qt::Key_5, Qt::ControlModifier, {"line-height 150%"}},
      {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, {"line-height 200%"}},
      {"Ctrl+3 does nothing", Qt::Key_3, Qt::ControlModifier, {}},
      {"Ctrl+C copies", Qt::Key_C, Qt::ControlModifier, {"copy"}},
      {"Ctrl+Insert copies", Qt::Key_Insert, Qt::ControlModifier, {"copy"}},
      {"Alt+F7", Qt::Key_F7, Qt::AltModifier, {"misspelled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new recorder for each case starts with an empty list of calls.
    MakeRecorder();
    Load("<p>a|b</p>");
    QTest::keyClick(Ed.get(), c.Key, c.Mods);
    EXPECT_EQ(Rec->Calls, c.Calls);
    // The key must not type its character either, and the caret stays where it was.
    EXPECT_EQ(Marked(), "<p>a|b</p>");
  }
}

// Makes one real change first, so that Undo would have something to do if it were let through in
// read-only mode.
TEST_F(KeysFixture, ReadOnlyUndoesNothingButCopies) {
  Load("<p>a|b</p>");
  QTest::keyClicks(Ed.get(), "x");
  ASSERT_EQ(Marked(), "<p>ax|b</p>");
  Ed->SetReadOnly(true);
  QTest::keyClick(Ed.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Marked(), "<p>ax|b</p>");
  QTest::keyClick(Ed.get(), Qt::Key_C, Qt::ControlModifier);
  // The list holds the copy and nothing else, so copying still works while the editor is
  // read-only.
  EXPECT_EQ(Rec->Calls, std::vector<std::string>{"copy"});
  QTest::keyClicks(Ed.get(), "y");
  QTest::keyClick(Ed.get(), Qt::Key_Backspace);
  EXPECT_EQ(Marked(), "<p>ax|b</p>");
  Ed->SetReadOnly(false);
  QTest::keyClick(Ed.get(), Qt::Key_Z, Qt::ControlModifier);
  // The step recorded before read-only mode was switched on is still there and can be taken back
  // now.
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
}

TEST_F(EditorFixture, ShortcutsFollowTheLatinLetterOfTheKey) {
  Load("<p>a|</p>");
  QTest::keyClicks(Ed.get(), "b");
  ASSERT_EQ(Marked(), "<p>ab|</p>");
  // Ctrl and the key of Z on a Russian layout: the letter is "я", key code 52.
  QKeyEvent press(QEvent::KeyPress, 0x42F, Qt::ControlModifier, 52, 0x6d1, 0,
                  QString::fromUtf16(u"\u044F"));
  // The key and its text are Cyrillic here, so the event can be known as Ctrl+Z by its native
  // codes alone. The "b" typed above is what the undo takes away.
  QApplication::sendEvent(Ed.get(), &press);
  EXPECT_EQ(BodyHtml(), "<p>a</p>");
  // Without Ctrl the same key types its letter.
  Ed->CaretEnd();
  // The same native codes without Ctrl: the mapping to a Latin letter must not reach ordinary
  // typing.
  QKeyEvent plain(QEvent::KeyPress, 0x42F, Qt::NoModifier, 52, 0x6d1, 0,
                  QString::fromUtf16(u"\u044F"));
  QApplication::sendEvent(Ed.get(), &plain);
  EXPECT_EQ(BodyHtml(), "<p>a\xD1\x8F</p>");
}

TEST_F(EditorFixture, F7KeepsTheSelection) {
  Load("<p>a[bc]d</p>");
  QTest::keyClick(Ed.get(), Qt::Key_F7);
  EXPECT_EQ(Marked(), "<p>a[bc]d</p>");
  // Shift+Right after F7 may change the selection but must not replace the selected text.
  QTest::keyClick(Ed.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(BodyHtml(), "<p>abcd</p>");
}

// Needs WantTabs, so that Tab is handled in the editor, and real focus, without which the test is
// skipped.
TEST_F(EditorFixture, TabMovesBetweenCells) {
  Ed->WantTabs = true;
  Ed->show();
  Ed->activateWindow();
  Ed->setFocus();
  QApplication::processEvents();
  if (!Ed->hasFocus()) GTEST_SKIP() << "no focus on this platform";
  Load("<table><tbody><tr><td>a|b</td><td>cd</td></tr></tbody></table>");
  QTest::keyClick(Ed.get(), Qt::Key_Tab);
  EXPECT_EQ(Ed->Current(), TextOf("cd"));
  // Qt reports Shift+Tab as a key of its own, Key_Backtab, so that is the one sent.
  QTest::keyClick(Ed.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Ed->Current(), TextOf("ab"));
  // The tree is unchanged: moving between cells inserted no tab and no new row.
  EXPECT_EQ(BodyHtml(), "<table><tbody><tr><td>ab</td><td>cd</td></tr></tbody></table>");
}

// One space stands for a real tab character; 4 inserts that many no-break spaces, which do not
// collapse as ordinary ones would.
TEST_F(EditorFixture, TabSpaces) {
  struct Case {
    int Spaces;
    const char* Expected;
  } cases[] = {{1, "<p>a\t|b</p>"}, {4, "<p>a&nbsp;&nbsp;&nbsp;&nbsp;|b</p>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Spaces);
    MakeEditor(true);
    Ed->WantTabs = true;
    Ed->TabSpaces = c.Spaces;
    Load("<p>a|b</p>");
    Char tab = 9;
    // Hands the character over directly, without a key event, so focus handling plays no part.
    Ed->KeyPressed(tab);
    EXPECT_EQ(Marked(), c.Expected);
  }
}

TEST_F(EditorFixture, ShiftKeypadMinusTypesAnEnDashOnly) {
  Load("<p>a|</p>");
  QTest::keyClick(Ed.get(), Qt::Key_Minus, Qt::ShiftModifier | Qt::KeypadModifier);
  // The dash alone is expected. A plain minus typed by the same event would show up next to it.
  EXPECT_EQ(Marked(), "<p>a\xE2\x80\x93|</p>");
  // The other combination gives the longer em dash, placed right behind the en dash.
  QTest::keyClick(Ed.get(), Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(Marked(), "<p>a\xE2\x80\x93\xE2\x80\x94|</p>");
}

TEST_F(EditorFixture, CtrlShiftSpaceTypesANoBreakSpaceOnlyWhenEditable) {
  Load("<p>a|</p>");
  QTest::keyClick(Ed.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Marked(), "<p>a&nbsp;|</p>");
  Ed->SetReadOnly(true);
  QTest::keyClick(Ed.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Marked(), "<p>a&nbsp;|</p>");
}

TEST_F(EditorFixture, CtrlShiftSetsTheDirection) {
  Load("<p>a|b</p>");
  // Ctrl counts as already held when Shift goes down, and no letter key takes part. The direction
  // is written as a style on the paragraph and is a single undo step.
  QTest::keyClick(Ed.get(), Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(StringToUtf8(Body()->Element(0)->GetAttribute(u"style")), "direction:ltr;");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
}

TEST_F(EditorFixture, CtrlZeroResetsTheScale) {
  Load("<p>a|b</p>");
  // Starts away from the normal scale, so that both the step down and the return to 1 can be seen.
  Ed->SetContentScale(0.15f);
  QTest::keyClick(Ed.get(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_NEAR(Ed->ContentScale(), 0.1f, 0.001f);
  QTest::keyClick(Ed.get(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_NEAR(Ed->ContentScale(), 1.0f, 0.001f);
}

TEST_F(EditorFixture, ArrowsWithShiftSelect) {
  Load("<p>a|bcd</p>");
  QTest::keyClick(Ed.get(), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(Ed.get(), Qt::Key_Right, Qt::ShiftModifier);
  // The bar is behind the selection: the caret moves with the arrow while the start stays where it
  // was. Delete then removes the selected part and leaves the caret in the gap.
  EXPECT_EQ(Marked(), "<p>a[bc]|d</p>");
  QTest::keyClick(Ed.get(), Qt::Key_Delete);
  EXPECT_EQ(Marked(), "<p>a|d</p>");
}

// The point of the view where the caret stands at character Index of E.
QPoint PointAt(THtmlEditor& Ed, TElement* E, int32_t Index) {
  Ed.CarettoElement(E, Index, true, false);
  const float s = Ed.Doc()->Surface().ScaleFactor();
  const QPoint p(int((Ed.Caret.X + 1) * s), int((Ed.Caret.Y + 4) * s));
  // Back to the first position, so that a click on the returned point has to move the caret for a
  // test to pass. At Index 1 it would be there already.
  Ed.CarettoElement(E, 1, true, false);
  return p;
}

TEST_F(EditorFixture, ClickPlacesTheCaretAndDragSelects) {
  Ed->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Ed.get(), 3000));
  Load("<p>abcdef</p>");
  // The document follows the pointer once it has been drawn.
  (void)Ed->viewport()->grab();
  QApplication::processEvents();
  TElement* t = TextOf("abcdef");
  QTest::mouseClick(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(*Ed, t, 3));
  EXPECT_EQ(Ed->Current(), t);
  EXPECT_EQ(Ed->Caret.CurrentChar, 3);
  // Both points are worked out before the press, because PointAt moves the caret and would disturb
  // a drag under way.
  const QPoint p2 = PointAt(*Ed, t, 2), p5 = PointAt(*Ed, t, 5);
  QTest::mousePress(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, p2);
  EXPECT_EQ(Ed->Caret.CurrentChar, 2);
  // Built by hand so that it carries the left button as held, which is what makes the move a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(p5), Ed->viewport()->mapToGlobal(QPointF(p5)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Ed->viewport(), &move);
  QTest::mouseRelease(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, p5);
  // From position 2 to position 5 covers the characters 2 to 4, "bcd", with the caret at the end
  // of the drag.
  EXPECT_EQ(Marked(), "<p>a[bcd]|ef</p>");
}

// Walks one editor inside a form through a whole session: click, type, Enter, correct, undo, clear
// and leave by Tab. OnChange has to report each change on the way.
TEST_F(EditorFixture, LabelEditorRoad) {
  QWidget form;
  auto* lay = new QVBoxLayout(&form);
  Ed->setParent(&form);
  // The form deletes its children, yet Ed belongs to the fixture. This object is declared after
  // the form and so destroyed before it, which detaches the editor in time, even when an assertion
  // leaves the test early.
  struct Unparent {
    THtmlEditor* E;
    ~Unparent() { E->setParent(nullptr); }
  } unparent{Ed.get()};
  lay->addWidget(Ed.get());
  auto* next = new QLineEdit(&form);
  lay->addWidget(next);
  form.show();
  form.activateWindow();
  QApplication::processEvents();
  Ed->SetHTML(u"<p>&nbsp;</p>");
  int changes = 0;
  Ed->OnChange = [&](ReflectObject) { ++changes; };
  TElement* t = Body()->Element(0)->Element(0);
  QTest::mouseClick(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(*Ed, t, 1));
  ASSERT_NE(Ed->Current(), nullptr);
  // The count so far. Each later check asks for a higher one, not for exactly one more, so an edit
  // may report itself several times.
  int seen = changes;
  for (const char16_t* k : {u"К", u"у", u"р", u"т", u"к", u"а"}) {
    // The key code is 0 and just the text is set, so the letters have to be taken from the text of
    // the event.
    QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf16(k));
    QApplication::sendEvent(Ed.get(), &e);
    EXPECT_GT(changes, seen);
    seen = changes;
  }
  QTest::keyClick(Ed.get(), Qt::Key_Return);
  EXPECT_GT(changes, seen);
  seen = changes;
  QTest::keyClicks(Ed.get(), "XL");
  QTest::keyClick(Ed.get(), Qt::Key_Backspace);
  EXPECT_GT(changes, seen);
  seen = changes;
  // The escaped bytes are the six letters typed above. Position 0 shows that they stand at the
  // very start of the body, with nothing left before them.
  EXPECT_EQ(StringToUtf8(Body()->GetInnerText()).find("\xD0\x9A\xD1\x83\xD1\x80\xD1\x82\xD0\xBA\xD0\xB0"), 0u);
  EXPECT_NE(StringToUtf8(Ed->Doc()->GetOuterHTML()).find("X"), std::string::npos);
  QTest::keyClick(Ed.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_GT(changes, seen);
  // Undo takes back the Backspace alone, so "XL" is whole again.
  EXPECT_NE(StringToUtf8(Ed->Doc()->GetOuterHTML()).find("XL"), std::string::npos);
  QTest::keyClick(Ed.get(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Ed.get(), Qt::Key_Delete);
  // After everything is deleted, an empty block may remain. Blanks, no-break spaces and line
  // breaks are therefore allowed, and anything else fails.
  EXPECT_EQ(Trim(Body()->GetInnerText()).find_first_not_of(u" \u00A0\r\n"), String::npos);
  // WantTabs is not set in this test, so Tab is expected to pass to the next field of the form.
  // That can be checked just where the platform gave the editor the focus.
  if (Ed->hasFocus()) {
    QTest::keyClick(Ed.get(), Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
  }
}

}  // namespace
}  // namespace httest
