// The editor's floating toolbars: the selection toolbar over a text selection
// and beside a picture (its items, its place on the screen at scales 1 and 2,
// a host's own toolbar), a mouse selection showing it only with
// eoSelectionToolbar, a click in a misspelt word offering its corrections, the
// fading as the pointer leaves, and Escape, a press, deleting the selection and
// the end of editing hiding every floating toolbar without freeing it.
#include <QTest>

#include "controls/windows/float_window.h"
#include "editor/items/edit_items.h"
#include "editor/items/edit_items_para.h"
#include "editor/items/edit_items_print.h"
#include "editor/items/equation_items.h"
#include "editor_fixture.h"
#include "spell_test_util.h"

namespace httest {
namespace {

using namespace ht;

// The picture toolbar's items, in their order.
const std::vector<std::string> kPictureItems = {"THtEditContextImageAlignLeft",
                                                "THtEditContextImageAlignInline",
                                                "THtEditContextImageAlignRight",
                                                "THtEditContextImageAlignClear",
                                                "THtEditContextBorder",
                                                "THtEditContextCopy",
                                                "THtEditContextLink",
                                                "THtEditContextAddImage"};

// The selection toolbar's items over text, in their order.
const std::vector<std::string> kTextItems = {"THtEditContexBold",
                                             "THtEditContextItalic",
                                             "THtEditContextUnderline",
                                             "THtEditContexStrike",
                                             "THtEditContextTextColor",
                                             "THtEditContextBGColor",
                                             "THtEditContextBorder",
                                             "THtEditContextTextCase",
                                             "THtEditContextClearFormat",
                                             "THtEditContexFormatPainter",
                                             "THtEditContextFontSize",
                                             "THtEditContextFont",
                                             "THtEditContextLineBreak",
                                             "THtEditContexAlignLeft",
                                             "THtEditContexAlignCenter",
                                             "THtEditContexAlignRight",
                                             "THtEditContexAlignFull",
                                             "THtEditContextSpace",
                                             "THtEditContexAlignTop",
                                             "THtEditContexAlignMiddle",
                                             "THtEditContexAlignBottom",
                                             "THtEditContextSpace",
                                             "THtEditContextListStyle",
                                             "THtEditContextDecreaseIndent",
                                             "THtEditContextIncreaseIndent",
                                             "THtEditContextSpace",
                                             "THtEditContextTextStyle",
                                             "THtEditContextLineHeight",
                                             "THtEditContextMergeCells",
                                             "THtEditContextColumns",
                                             "THtEditContextAddTable",
                                             "THtEditContextSmiles",
                                             "THtEditContextFootnote",
                                             "THtEditContextEquation",
                                             "THtEditContextLink",
                                             "THtEditContextImageAlignLeft",
                                             "THtEditContextImageAlignInline",
                                             "THtEditContextImageAlignRight",
                                             "THtEditContextImageAlignClear"};

// Tests of the floating toolbars. The window is shown and exposed first, because the expected
// places are screen positions mapped from the view. The selection toolbar option is not set here:
// tests that depend on it call SetToolbarOption, and the others call ShowSelectionToolbar
// directly.
struct Toolbars : EditorFixture {
  void SetUp() override {
    EditorFixture::SetUp();
    Ed->show();
    // A fatal failure in SetUp keeps the test body from running, so no test works with a window
    // that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Ed.get(), 3000));
  }
  // Changes this one option and leaves the rest of the set as it was.
  void SetToolbarOption(bool On) {
    THtEditorOptions o = Ed->Options();
    if (On)
      o.include(THtEditorOption::eoSelectionToolbar);
    else
      o.exclude(THtEditorOption::eoSelectionToolbar);
    Ed->SetOptions(o);
  }
  // Toolbar windows are placed in screen coordinates, so expected positions given in the view pass
  // through here.
  QPoint Screen(int X, int Y) { return Ed->viewport()->mapToGlobal(QPoint(X, Y)); }
  // The point of the view where the caret stands at character Index of E.
  QPoint PointAt(TElement* E, int32_t Index) {
    // Measuring moves the real caret, and it stays there. A test that needs it elsewhere has to
    // place it again after the last call.
    Ed->CarettoElement(E, Index, true, false);
    // Caret coordinates are in document units and are multiplied by the surface's scale. The small
    // additions put the point inside the line and not on its edge: at scale 2, a caret at (10, 20)
    // gives (22, 48).
    const float s = Ed->Doc()->Surface().ScaleFactor();
    return QPoint(int((Ed->Caret.X + 1) * s), int((Ed->Caret.Y + 4) * s));
  }
  // A mouse event straight to the view (no double click made of two presses).
  void Send(QEvent::Type Type, QPoint P, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
    // sendEvent returns only after the view has handled the event, so callers can check the result
    // on the next line.
    QMouseEvent e(Type, QPointF(P), Ed->viewport()->mapToGlobal(QPointF(P)), Button, Buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(Ed->viewport(), &e);
  }
  // A drag with the left button from A to B.
  void Drag(QPoint A, QPoint B) {
    // The held buttons follow a real drag: left is down at the press and during the move, and no
    // longer at the release, while the move names no button as its cause.
    Send(QEvent::MouseButtonPress, A, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, B, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, B, Qt::LeftButton, Qt::NoButton);
  }
  // Names are listed in panel order with repeats kept, so the three THtEditContextSpace entries
  // among the text items are compared as well.
  std::vector<std::string> ItemNames(THtEditContextPanel& P) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < P.Count(); ++i) names.push_back(P.GetItem(i)->ClassType()->Name);
    return names;
  }
  // Draws the document once, so that it follows the pointer.
  void Drawn() {
    (void)Ed->viewport()->grab();
    QApplication::processEvents();
  }
};

TEST_F(Toolbars, ASelectionShowsTheFormattingItemsAboveAndRightOfThePoint) {
  struct Case {
    float Scale;
    // The offset from the given point grows with the scale: 30 right and 80 up at scale 1, 60 and
    // 160 at scale 2. For the point (120, 300) that means (150, 220) and (180, 140) in the view.
    int DX, DY;
  } cases[] = {{1.0f, 30, -80}, {2.0f, 60, -160}};
  for (const Case& c : cases) {
    Load("<p>[hello] wor|ld</p>");
    Ed->ShowSelectionToolbar(120, 300, c.Scale);
    // Has to be fatal, since the reference below is taken from this pointer.
    ASSERT_TRUE(Ed->SelectionToolbar) << c.Scale;
    THtEditContextPanel& tb = *Ed->SelectionToolbar;
    EXPECT_TRUE(tb.Showing());
    EXPECT_FLOAT_EQ(tb.Scale, c.Scale);
    // It fades with the pointer's distance.
    EXPECT_TRUE(tb.AutoHide);
    ASSERT_TRUE(tb.Window());
    const QPoint at = Screen(120, 300);
    EXPECT_EQ(tb.Window()->UserX, at.x() + c.DX) << c.Scale;
    EXPECT_EQ(tb.Window()->UserY, at.y() + c.DY) << c.Scale;
    EXPECT_EQ(ItemNames(tb), kTextItems) << c.Scale;
    // The toolbar's window belongs to the editor.
    EXPECT_EQ(tb.Window()->parent(), Ed.get());
  }
}

TEST_F(Toolbars, APictureAtTheCaretGetsItsToolbarExactlyAtThePointOpaque) {
  Load("<p>a|b<img id=\"pic\" src=\"x.png\" width=\"40\" height=\"30\">c</p>");
  TElement* img = ById("pic");
  // The caret on the picture decides which items appear. The selection is cleared as well, so that
  // no selected text can call for the text items.
  Ed->CarettoElement(img, 1, true, false);
  Doc().Selection.Clear();
  Ed->ShowSelectionToolbar(200, 150, 1.0f);
  ASSERT_TRUE(Ed->SelectionToolbar);
  THtEditContextPanel& tb = *Ed->SelectionToolbar;
  EXPECT_EQ(ItemNames(tb), kPictureItems);
  ASSERT_TRUE(tb.Window());
  const QPoint at = Screen(200, 150);
  // No offset here, unlike over text: the toolbar's corner is the given point itself.
  EXPECT_EQ(tb.Window()->UserX, at.x());
  EXPECT_EQ(tb.Window()->UserY, at.y());
  ASSERT_TRUE(tb.Window()->Form());
  // UserX and UserY are the requested position; the form's geometry shows that the real window
  // went there.
  EXPECT_EQ(tb.Window()->Form()->geometry().topLeft(), at);
  EXPECT_FALSE(tb.AutoHide);
  EXPECT_EQ(tb.Window()->AlphaBlend(), 255);
  // The pointer far away fades nothing.
  tb.UpdateState(at.x() + 500, at.y() + 400, 1.0f);
  EXPECT_TRUE(tb.Showing());
  EXPECT_EQ(tb.Window()->AlphaBlend(), 255);
}

TEST_F(Toolbars, AHostMakesItsOwnSelectionToolbar) {
  Load("<p>[hello]| world</p>");
  int calls = 0;
  // The handler has to store the panel in the editor itself. The editor then shows it, which is
  // why Show is not called here.
  Ed->OnCreateSelectionToolbar = [&](ReflectObject Sender) {
    ++calls;
    EXPECT_EQ(Sender.As<THtmlEditor>(), Ed.get());
    Ed->SelectionToolbar =
        std::make_unique<THtEditContextPanel>(QtEditorRef(Ed.get()), nullptr, Config.get());
    Ed->SelectionToolbar->Add(THtEditContextItalic::Class());
  };
  Ed->ShowSelectionToolbar(100, 200, 1.0f);
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(Ed->SelectionToolbar);
  EXPECT_EQ(ItemNames(*Ed->SelectionToolbar), std::vector<std::string>{"THtEditContextItalic"});
  EXPECT_TRUE(Ed->SelectionToolbar->Showing());
  // A host that makes none: nothing shows.
  Ed->SelectionToolbar.reset();
  Ed->OnCreateSelectionToolbar = [&](ReflectObject) { ++calls; };
  Ed->ShowSelectionToolbar(100, 200, 1.0f);
  // The handler was asked and made nothing, and the editor does not fall back on its default
  // items.
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(Ed->SelectionToolbar);
}

TEST_F(Toolbars, AMouseSelectionShowsTheToolbarOnlyWithTheOption) {
  for (bool on : {true, false}) {
    SetToolbarOption(on);
    Load("<p>hello world</p>");
    // The text has just been loaded and must be drawn before mouse events can find it.
    Drawn();
    // The off-screen platform activates a shown toolbar's window; a press
    // in an editor without the focus only takes the focus.
    Ed->SelectionToolbar.reset();
    Ed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Ed.get(), 3000));
    Ed->setFocus();
    TElement* t = TextOf("hello world");
    const QPoint a = PointAt(t, 1), b = PointAt(t, 6);
    // Measuring b left the caret at 6, so it goes back to the start before the drag.
    Ed->CarettoElement(t, 1, true, false);
    Drag(a, b);
    // Indexes count from 1, so dragging from 1 to 6 covers the five letters of "hello". If the
    // drag selected something else, the toolbar checks below would mean nothing.
    ASSERT_EQ(Marked(), "<p>[hello]| world</p>") << on;
    if (!on) {
      EXPECT_FALSE(Ed->SelectionToolbar);
      continue;
    }
    ASSERT_TRUE(Ed->SelectionToolbar);
    EXPECT_TRUE(Ed->SelectionToolbar->Showing());
    // The anchor is the point where the button was released, with the same 30 and 80 as at scale
    // 1.
    const QPoint at = Screen(b.x(), b.y());
    EXPECT_EQ(Ed->SelectionToolbar->Window()->UserX, at.x() + 30);
    EXPECT_EQ(Ed->SelectionToolbar->Window()->UserY, at.y() - 80);
    // A press elsewhere hides it (it is kept); the next selection makes a new one.
    THtEditContextPanel* first = Ed->SelectionToolbar.get();
    Send(QEvent::MouseButtonPress, PointAt(t, 8), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Ed->SelectionToolbar.get(), first);
    EXPECT_FALSE(first->Showing());
    Send(QEvent::MouseButtonRelease, PointAt(t, 8), Qt::LeftButton, Qt::NoButton);
    // Covers "world", characters 7 to 12, and must show a toolbar again after the hidden one.
    Drag(PointAt(t, 7), PointAt(t, 12));
    ASSERT_TRUE(Ed->SelectionToolbar);
    EXPECT_TRUE(Ed->SelectionToolbar->Showing());
  }
}

// A spelling service rejecting "wrod" and spell checking on.
struct ToolbarsSpelling : Toolbars {
  // Shared between the fixture and the slot, so a test can change the answers and read the
  // recorded requests while the service is in use.
  std::shared_ptr<TFakeSpeller> Speller = std::make_shared<TFakeSpeller>();
  std::unique_ptr<TSpellerSlot> Slot;
  void SetUp() override {
    Toolbars::SetUp();
    // The slot is made after the base has set up and dropped before the base tears down. Spell
    // checking is turned on last, once the speller has its answers.
    Slot = std::make_unique<TSpellerSlot>(Speller);
    Speller->Wrong = {u"wrod"};
    Speller->Suggestions = {u"word", u"wood"};
    Ed->SetSpellChecking(true);
  }
  void TearDown() override {
    Slot.reset();
    Toolbars::TearDown();
  }
  // Call this after Load: the spelling check runs over the text present at that moment, and a
  // click can offer corrections only for a word already found wrong. The focus is taken because a
  // press without it would do nothing more than take it.
  void Focused() {
    Drawn();
    CheckAllSpelling(Doc());
    Ed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Ed.get(), 3000));
    Ed->setFocus();
  }
};

TEST_F(ToolbarsSpelling, AClickInAMisspeltWordOffersItsCorrections) {
  struct Case {
    const char* Name;
    // Counted from 1: 4 is the "r" of "wrod" and 9 the first "e" of "here".
    int32_t At;  // the character of "a wrod here" clicked
    bool Double;
    bool Shown;
  } cases[] = {{"in the misspelt word", 4, false, true},
               {"in a correct word", 9, false, false},
               // A double click selects the word: the selection toolbar, not
               // the corrections.
               {"a double click in the misspelt word", 4, true, false}};
  for (const Case& c : cases) {
    SetToolbarOption(true);
    Load("<p>a wrod here</p>");
    Focused();
    // Both toolbars and the recorded requests are cleared for each case, so nothing left by the
    // one before can satisfy a check.
    Ed->SpellToolbar.reset();
    Ed->SelectionToolbar.reset();
    Speller->SuggestedFor.clear();
    TElement* t = TextOf("a wrod here");
    const QPoint p = PointAt(t, c.At);
    // The caret is moved off the measured point, so it is the click that has to bring it into the
    // word.
    Ed->CarettoElement(t, 0, true, false);
    if (c.Double) {
      // The double click is sent as its own event type, with no plain press before it that might
      // offer the corrections first.
      Send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    } else {
      Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    }
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    // The toolbar may not exist at all, which counts as not shown.
    EXPECT_EQ(Ed->SpellToolbar && Ed->SpellToolbar->Showing(), c.Shown) << c.Name;
    if (c.Shown) {
      EXPECT_TRUE(Doc().Selection.Empty()) << c.Name;
      // One request for exactly this word: the service is asked once per click and not for the
      // other words.
      EXPECT_EQ(Speller->SuggestedFor, std::vector<String>{u"wrod"}) << c.Name;
      // The suggestions, each with its line break, then the add entry.
      EXPECT_EQ(Ed->SpellToolbar->Count(), 5) << c.Name;
    } else {
      // Where no corrections are due, the service is not even asked.
      EXPECT_TRUE(Speller->SuggestedFor.empty()) << c.Name;
    }
    if (c.Double) {
      EXPECT_EQ(StringToUtf8(Doc().Selection.Text()), "wrod") << c.Name;
      EXPECT_TRUE(Ed->SelectionToolbar && Ed->SelectionToolbar->Showing()) << c.Name;
    }
  }
}

TEST_F(ToolbarsSpelling, AClickOnAPictureWithoutTheOptionOffersNothing) {
  SetToolbarOption(false);
  // The misspelt word stands right beside the picture, so corrections would appear if the click
  // were taken as one in the text.
  Load("<p>wrod<img id=\"pic\" src=\"x.png\" width=\"40\" height=\"30\">c</p>");
  Focused();
  TElement* img = ById("pic");
  const float s = Ed->Doc()->Surface().ScaleFactor();
  // The middle of the 40 by 30 picture, scaled from document units to view pixels.
  const QPoint in(int((img->PageX() + 20) * s), int((img->PageY() + 15) * s));
  Send(QEvent::MouseButtonPress, in, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, in, Qt::LeftButton, Qt::NoButton);
  // Makes sure the click hit the picture; otherwise the absent toolbars would prove nothing.
  ASSERT_EQ(Ed->Current(), img);
  EXPECT_FALSE(Ed->SelectionToolbar);
  EXPECT_FALSE(Ed->SpellToolbar && Ed->SpellToolbar->Showing());
  EXPECT_TRUE(Speller->SuggestedFor.empty());
}

TEST_F(Toolbars, TheToolbarFadesAsThePointerGoesAway) {
  SetToolbarOption(true);
  Load("<p>hello world</p>");
  Drawn();
  TElement* t = TextOf("hello world");
  const QPoint a = PointAt(t, 1), b = PointAt(t, 6);
  Drag(a, b);
  ASSERT_TRUE(Ed->SelectionToolbar && Ed->SelectionToolbar->Showing());
  // Far below the toolbar: the pointer's moves fade it out until it hides.
  const QPoint far(b.x(), std::min(Ed->viewport()->height() - 2, b.y() + 400));
  // No button is held, so this is plain pointer movement and does not extend the selection.
  QMouseEvent move(QEvent::MouseMove, QPointF(far), Ed->viewport()->mapToGlobal(QPointF(far)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Ed->viewport(), &move);
  EXPECT_FALSE(Ed->SelectionToolbar->Showing());
  // Fading ends in hiding; the panel itself is still owned by the editor.
  EXPECT_TRUE(Ed->SelectionToolbar);
}

TEST_F(Toolbars, AClickOnAPictureShowsItsToolbarAtItsRight) {
  SetToolbarOption(true);
  Load("<p>ab<img id=\"pic\" src=\"x.png\" width=\"40\" height=\"30\">c</p>");
  Drawn();
  TElement* img = ById("pic");
  const float s = Ed->Doc()->Surface().ScaleFactor();
  const QPoint in(int((img->PageX() + 20) * s), int((img->PageY() + 15) * s));
  QTest::mouseClick(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, in);
  ASSERT_EQ(Ed->Current(), img);
  ASSERT_TRUE(Ed->SelectionToolbar);
  EXPECT_EQ(ItemNames(*Ed->SelectionToolbar), kPictureItems);
  // The toolbar starts 5 pixels past the picture's right edge, level with its top. The gap is
  // added after scaling: a picture at x 30 and 40 wide gives 75 at scale 1 and 145 at scale 2.
  const QPoint at = Screen(int(std::lround((img->PageX() + img->CalcWidth()) * s + 5)),
                           int(std::lround(img->PageY() * s)));
  EXPECT_EQ(Ed->SelectionToolbar->Window()->UserX, at.x());
  EXPECT_EQ(Ed->SelectionToolbar->Window()->UserY, at.y());
  // Without the option a click on it shows none.
  SetToolbarOption(false);
  // Turning the option off is not relied on to remove the toolbar already there, so it is dropped
  // before the second click.
  Ed->SelectionToolbar.reset();
  QTest::mouseClick(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, in);
  EXPECT_FALSE(Ed->SelectionToolbar);
}

TEST_F(Toolbars, EscapeDeletionAndTheEndOfEditingHideEveryFloatingToolbar) {
  // Four ways to the same result: 0 is Escape, 1 the end of editing, 2 the direct call and 3
  // Delete. The text is loaded anew each time, because Delete changes it.
  for (int how = 0; how < 4; ++how) {
    Load("<p>[hello]| world</p>");
    Ed->ShowSelectionToolbar(100, 200, 1.0f);
    // The fixture has no speller, so a panel with a single item is put in the place of the
    // corrections.
    Ed->SpellToolbar =
        std::make_unique<THtEditContextPanel>(QtEditorRef(Ed.get()), nullptr, Config.get());
    Ed->SpellToolbar->Add(THtEditContextCopy::Class());
    Ed->SpellToolbar->Show(Screen(50, 50).x(), Screen(50, 50).y(), Ed.get());
    // The addresses are noted to show afterwards that the same two panels are still there, hidden
    // and not replaced.
    THtEditContextPanel* sel = Ed->SelectionToolbar.get();
    THtEditContextPanel* spell = Ed->SpellToolbar.get();
    ASSERT_TRUE(sel && sel->Showing() && spell->Showing());
    if (how == 0)
      QTest::keyClick(Ed.get(), Qt::Key_Escape);
    else if (how == 1)
      Ed->FinalizeEditing();
    else if (how == 2)
      Ed->HideAllToolbars();
    else
      QTest::keyClick(Ed.get(), Qt::Key_Delete);
    EXPECT_FALSE(sel->Showing()) << how;
    EXPECT_FALSE(spell->Showing()) << how;
    // Hidden, not freed.
    EXPECT_EQ(Ed->SelectionToolbar.get(), sel);
    EXPECT_EQ(Ed->SpellToolbar.get(), spell);
    // Nothing else changes, but Delete takes the selection away.
    EXPECT_EQ(Marked(), how == 3 ? "<p>|&nbsp;world</p>" : "<p>[hello]| world</p>") << how;
  }
  // With no toolbar at all, nothing happens.
  Ed->SelectionToolbar.reset();
  // With both pointers null, the direct call and Escape must still go through without touching a
  // panel.
  Ed->SpellToolbar.reset();
  Ed->HideAllToolbars();
  QTest::keyClick(Ed.get(), Qt::Key_Escape);
}

TEST_F(Toolbars, TheEditorFreesItsToolbarsWithItself) {
  Load("<p>[hello]| world</p>");
  Ed->ShowSelectionToolbar(100, 200, 1.0f);
  // A QPointer turns null when its object is destroyed, so it can be asked after the editor is
  // gone, where a plain pointer would dangle.
  QPointer<THtFloatWindow> w = Ed->SelectionToolbar->Window();
  ASSERT_TRUE(w);
  // The editor is destroyed while the toolbar is still showing; nothing hides it beforehand.
  Ed.reset();
  EXPECT_FALSE(w);
}

}  // namespace
}  // namespace httest
