// The formula editor control driven through QTest on the offscreen platform:
// typing and its undo and redo, the vertical moves in fractions, the dash and
// ellipsis shortcuts, paste of "application/mathml+xml", copy and cut without
// a selection, clicks, and the toolbar made on the first paint with a parent;
// the equation toolbar's buttons and drop-downs; the HTML editor's equation
// button and the formula editor over a "math" element.
#include <QInputMethodEvent>
#include <QTest>

#include "clipboard_fixture.h"
#include "controls/toolbars/edit_context.h"
#include "core/system/clipboard.h"
#include "editor/formula/math_editor.h"
#include "editor/formula/math_items.h"
#include "editor/items/equation_items.h"
#include "math/math_element.h"
#include "math/math_html_element.h"

namespace httest {
namespace {

using namespace ht;

// The fixture of the formula editor tests. Host is the Qt parent of Math, so it owns the control
// and Math stays a plain pointer that is never deleted by hand. The helpers go through the public
// control: Key and Type send real key events, while Text and Caret read back the state that a test
// compares.
struct MathEditorTest : MemoryClipboardFixture {
  std::unique_ptr<QWidget> Host;
  THtMathEditor* Math = nullptr;

  // The base comes first because the control is built with its Config, and the paste tests read
  // its clipboard.
  void SetUp() override {
    MemoryClipboardFixture::SetUp();
    Host = std::make_unique<QWidget>();
    Host->resize(600, 300);
    Math = new THtMathEditor(Host.get(), Config.get());
    // The canvas class is set before anything is painted, so the first paint already draws with
    // the test canvas.
    Math->CanvasClass = &TestCanvasClass();
    Math->resize(600, 300);
  }
  void TearDown() override {
    // Destroying Host deletes Math with it. This happens before the base is torn down, because the
    // control was given a plain pointer to Config.
    Host.reset();
    MemoryClipboardFixture::TearDown();
  }
  void Set(const char* MathML) { Math->SetMathML(Utf8ToString(MathML)); }
  std::string Text() { return StringToUtf8(Math->MathML()); }
  int32_t Caret() { return Math->Doc()->AbsoluteCaretPosition(); }
  void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QTest::keyClick(Math, Qt::Key(K), M);
  }
  void Type(const char* S) { QTest::keyClicks(Math, S); }
  // The toolbar made by a first paint.
  THtEditContextPanel& Toolbar() {
    // grab() renders the widget into a pixmap, which runs a paint without a window being shown.
    Math->grab();
    EXPECT_TRUE(Math->ToolBar());
    return *Math->ToolBar();
  }
  // A drop-down of the toolbar button of that id, opened.
  THtEditContextItem& Open(StringView Id) {
    THtEditContextPanel& tb = Toolbar();
    for (int32_t i = 0; i < tb.Count(); ++i)
      if (tb.GetItem(i)->Id == Id) {
        THtEditContextItem& item = *tb.GetItem(i);
        // The click goes only to a closed drop-down, so Open may be called for one that is already
        // showing.
        if (!item.SubmenuShown()) tb.OnElementClick(item.SelfElement(), THtMouseButton::mbLeft, 0);
        EXPECT_TRUE(item.SubmenuShown());
        return item;
      }
    // ADD_FAILURE records the failure but does not leave the function, and a reference has to be
    // returned, so the first button stands in.
    ADD_FAILURE() << "no button " << StringToUtf8(Id);
    return *tb.GetItem(0);
  }
  static std::vector<TElement*> Entries(THtEditContextPanel& Submenu) {
    std::vector<TElement*> r;
    // The entries all share the id "math", so the walk goes through the whole submenu document in
    // order and collects each match instead of stopping at the first.
    for (TElement* e = Submenu.Document(); e; e = e->NextElement())
      if (e->GetAttribute(u"id") == u"math") r.push_back(e);
    return r;
  }
};

TEST_F(MathEditorTest, TypingThenCtrlZRestoresTheTextAndTheCaret) {
  Set("<math><mfrac><mrow/><mrow/></mfrac></math>");
  // Two steps take the caret from the start of the formula into the empty numerator, which the
  // text after typing "x" confirms.
  Math->CaretNext();
  Math->CaretNext();
  const std::string before = Text();
  const int32_t caret = Caret();
  Type("x");
  EXPECT_EQ(Text(), "<math><mfrac><mrow><mi>x</mi></mrow><mrow/></mfrac></math>");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), before);
  // Caret() is a plain number, so it can be compared across an undo even if the elements around
  // the caret are replaced.
  EXPECT_EQ(Caret(), caret);
  // Every restored formula still shows its empty slots.
  EXPECT_TRUE(Math->Doc()->EditorMode);
  // A word is one undo step a character.
  Type("ab");
  // The undone "x" no longer counts: the stack was empty again before "ab", so two characters give
  // exactly 2.
  EXPECT_EQ(Math->UndoCount(), 2u);
}

// The platform input method composes into the formula: the control takes
// input-method events, composed text shows at the caret until it is committed,
// and the committed characters (Russian, a composed accent, one outside the
// basic plane) are typed, one undo step each.
TEST_F(MathEditorTest, TheInputMethodComposesIntoTheFormula) {
  Set("<math><mi>a</mi></math>");
  Math->CaretLineEnd();
  EXPECT_TRUE(Math->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(Math->inputMethodQuery(Qt::ImEnabled).toBool());
  // The rectangle is kept from before any composing, to be compared with the caret's place after
  // the commit.
  const QRectF caret = Math->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
  EXPECT_GT(caret.height(), 0);
  const auto send = [this](const QString& Preedit, const QString& Commit) {
    QInputMethodEvent e(Preedit, {});
    e.setCommitString(Commit);
    QCoreApplication::sendEvent(Math, &e);
  };
  // Composed text without a commit string must stay out of the MathML; it is seen only through
  // PreeditText().
  send(QStringLiteral("\u0436"), QString());
  EXPECT_EQ(Text(), "<math><mi>a</mi></math>");
  EXPECT_EQ(StringToUtf8(Math->PreeditText()), "\u0436");
  send(QString(), QStringLiteral("\u0436\u0443\u00E9\U0001D465"));
  EXPECT_EQ(StringToUtf8(Math->PreeditText()), "");
  EXPECT_EQ(Text(), "<math><mi>a\u0436\u0443\u00E9&#x01D465;</mi></math>");
  // The commit string holds five UTF-16 units, because U+1D465 is a surrogate pair, but four
  // characters. A count of 4 shows that the pair was typed as one character and not split in two.
  EXPECT_EQ(Math->UndoCount(), 4u);
  // The caret moved on: the input method's window follows it.
  EXPECT_GT(Math->inputMethodQuery(Qt::ImCursorRectangle).toRectF().left(), caret.left());
}

TEST_F(MathEditorTest, UndoOnAnEmptyStackAndRedoAfterANewEdit) {
  Set("<math><mi>a</mi></math>");
  // Undo with nothing to take back must not put an entry on the redo stack either.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "<math><mi>a</mi></math>");
  EXPECT_EQ(Math->RedoCount(), 0u);
  Key(Qt::Key_End);
  Type("b");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Math->RedoCount(), 1u);
  // A new edit drops what could be redone: the undone "b" is lost as soon as "c" is typed.
  Type("c");
  EXPECT_EQ(Math->RedoCount(), 0u);
  const std::string now = Text();
  // Redo() is called directly, and on an empty redo stack it must leave the formula alone.
  Math->Redo();
  EXPECT_EQ(Text(), now);
  // No key runs Redo: Ctrl+Y and Ctrl+Shift+Z change nothing.
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_Y, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Math->RedoCount(), 1u);
}

TEST_F(MathEditorTest, DownGoesFromTheNumeratorToTheDenominatorOnly) {
  Set("<math><mfrac><mrow><mi>ab</mi></mrow><mrow><mi>cd</mi></mrow></mfrac></math>");
  // Three steps lead from the start of the formula into the numerator's text; the assertion below
  // makes sure of that before the vertical moves are tried.
  Math->CaretNext();
  Math->CaretNext();
  Math->CaretNext();
  ASSERT_EQ(StringToUtf8(Math->Current()->Text()), "ab");
  Key(Qt::Key_Down);
  ASSERT_TRUE(Math->Current());
  EXPECT_EQ(StringToUtf8(Math->Current()->Text()), "cd");
  // CurrentChar counts from 1, so 1 is the place before "c".
  EXPECT_EQ(Math->CurrentChar(), 1);
  const int32_t there = Caret();
  Key(Qt::Key_Down);
  // There is nothing below the denominator, so a second Down keeps the caret where it is and does
  // not leave the fraction.
  EXPECT_EQ(Caret(), there);
  Key(Qt::Key_Up);
  EXPECT_EQ(StringToUtf8(Math->Current()->Text()), "ab");
  EXPECT_EQ(Math->CurrentChar(), 1);
}

TEST_F(MathEditorTest, UpAndDownInASubSuperscript) {
  Set("<math><msubsup><mi>x</mi><mi>b</mi><mi>t</mi></msubsup></math>");
  // Children count from 0: in the msubsup, 0 is the base "x", 1 the subscript "b" and 2 the
  // superscript "t". The caret therefore starts in the superscript.
  Math->CarettoStartOf(static_cast<TMathElement*>(Math->Doc()->GetElement(0)->GetElement(2)));
  Key(Qt::Key_Down);
  EXPECT_EQ(StringToUtf8(Math->Current()->Text()), "b");
  Key(Qt::Key_Up);
  EXPECT_EQ(StringToUtf8(Math->Current()->Text()), "t");
}

TEST_F(MathEditorTest, ShortcutsTypeDashesEllipsisAndNoBreakSpace) {
  const struct {
    int Key;
    Qt::KeyboardModifiers Mods;
    // The expected text as the MathML output writes it, which is why the no-break space is given
    // as a character reference. An empty string means that the keys type nothing.
    const char* Typed;
  } cases[] = {
      {Qt::Key_Minus, Qt::ControlModifier, "\u2013"},
      {Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier, "\u2014"},
      {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "\u2013"},
      {Qt::Key_Period, Qt::ControlModifier | Qt::AltModifier, "\u2026"},
      {Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier, "&#160;"},
      {Qt::Key_Period, Qt::ControlModifier, ""},
  };
  for (const auto& c : cases) {
    // Each case starts from a new empty row, so a character left by one case cannot hide a failure
    // in the next.
    Set("<math><mrow/></math>");
    Key(c.Key, c.Mods);
    // The first character decides: for an empty Typed it is the terminating null, and the row must
    // then still be empty, without an mi.
    const std::string want = *c.Typed
                                 ? std::string("<math><mrow><mi>") + c.Typed + "</mi></mrow></math>"
                                 : std::string("<math><mrow/></math>");
    EXPECT_EQ(Text(), want) << c.Typed;
  }
}

TEST_F(MathEditorTest, PasteReplacesTheFormulaAndOneUndoRestoresIt) {
  Set("<math><mi>a</mi></math>");
  Clip->Items["application/mathml+xml"] =
      "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:mfrac><m:mi>p</m:mi>"
      "<m:mi>q</m:mi></m:mfrac></m:math>";
  Key(Qt::Key_V, Qt::ControlModifier);
  // The root keeps its prefix and namespace declaration, while the elements inside lose theirs:
  // m:mfrac comes back as mfrac.
  EXPECT_EQ(Text(),
            "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mi>p</mi><mi>q</mi>"
            "</mfrac></m:math>");
  EXPECT_TRUE(Math->Doc()->EditorMode);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "<math><mi>a</mi></math>");
  // Shift+Insert pastes too; without MathML nothing happens.
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  // The undo above brought the count to 0, so 1 here is the step of the Shift+Insert paste. The
  // paste from the emptied clipboard below must leave it at 1.
  EXPECT_EQ(Math->UndoCount(), 1u);
  Clip->Items.clear();
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Math->UndoCount(), 1u);
}

TEST_F(MathEditorTest, PastedMathMLKeepsTheFormulaLimits) {
  Set("<math><mi>a</mi></math>");
  std::string deep;
  // 5000 nested rows are refused as a whole, so neither the formula nor the undo stack may change.
  for (int i = 0; i < 5000; ++i) deep += "<mrow>";
  deep += "<mi>z</mi>";
  for (int i = 0; i < 5000; ++i) deep += "</mrow>";
  Clip->Items["application/mathml+xml"] = "<math>" + deep + "</math>";
  // Too deep for the reader: the formula stays as it was.
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Text(), "<math><mi>a</mi></math>");
  EXPECT_EQ(Math->UndoCount(), 0u);
  // Deeper than the formula draws: one placeholder square, caret sound.
  deep.clear();
  for (int i = 0; i < 300; ++i) deep += "<msqrt>";
  deep += "<mi>z</mi>";
  for (int i = 0; i < 300; ++i) deep += "</msqrt>";
  Clip->Items["application/mathml+xml"] = "<math>" + deep + "</math>";
  Key(Qt::Key_V, Qt::ControlModifier);
  // 300 nested roots do get past the reader, so this paste is a real edit with an undo step of its
  // own, unlike the 5000 rows before.
  EXPECT_EQ(Math->UndoCount(), 1u);
  EXPECT_TRUE(Math->Doc()->CaretSound());
  // Painting and moving the caret to the end exercise layout and caret on the overly deep formula
  // before it is undone.
  Math->grab();
  Key(Qt::Key_End);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "<math><mi>a</mi></math>");
}

TEST_F(MathEditorTest, CopyAndCutLeaveClipboardAndFormula) {
  Set("<math><mi>ab</mi></math>");
  // A value that must survive: with no selection, copy and cut have nothing to offer and may not
  // empty the clipboard.
  Clip->Items["text/plain"] = "kept";
  Key(Qt::Key_End);
  for (auto mods : {Qt::ControlModifier}) {
    Key(Qt::Key_C, mods);
    Key(Qt::Key_X, mods);
    Key(Qt::Key_Insert, mods);
  }
  EXPECT_EQ(Text(), "<math><mi>ab</mi></math>");
  // Writes goes up with each SetFormats call, so this also catches a write that would leave the
  // items looking the same.
  EXPECT_EQ(Clip->Writes, 0);
  EXPECT_EQ(Clip->Items.size(), 1u);
  EXPECT_EQ(Math->UndoCount(), 0u);
}

TEST_F(MathEditorTest, BackspaceAndDeleteAreOneStepEach) {
  Set("<math><mi>abc</mi></math>");
  Math->CarettoStartOf(Math->Doc()->GetElement(0));
  Math->CaretNext();
  // Position 2 lies between "a" and "b". Backspace takes the "a" before it and Delete then takes
  // the "b" after it, leaving "c".
  ASSERT_EQ(Math->CurrentChar(), 2);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Text(), "<math><mi>bc</mi></math>");
  Key(Qt::Key_Delete);
  EXPECT_EQ(Text(), "<math><mi>c</mi></math>");
  EXPECT_EQ(Math->UndoCount(), 2u);
  // Read-only: the editing keys do nothing, the caret still moves.
  Math->CanEdit = false;
  Key(Qt::Key_Delete);
  Type("q");
  EXPECT_EQ(Text(), "<math><mi>c</mi></math>");
}

TEST_F(MathEditorTest, ClicksBesideTheFormulaGoToItsEnds) {
  Set("<math><mi>a</mi><msubsup><mi>x</mi><mi>i</mi><mi>j</mi></msubsup></math>");
  // The first paint centres the formula; clicks count from where it went.
  Math->grab();
  const TMathDocument& d = *Math->Doc();
  // The first click lands 5 pixels left of the formula, so the margin must be wide enough for that
  // point to be inside the viewport.
  ASSERT_GT(d.FLeftOffset, 10);
  const int y = d.FTopOffset + 2;
  QTest::mouseClick(Math->viewport(), Qt::LeftButton, {}, QPoint(d.FLeftOffset - 5, y));
  // At the ends the caret belongs to the document itself and not to a child: CurrentChar is 1 at
  // the left end and 2 at the right.
  EXPECT_EQ(Math->Current(), Math->Doc());
  EXPECT_EQ(Math->CurrentChar(), 1);
  QTest::mouseClick(Math->viewport(), Qt::LeftButton, {},
                    QPoint(d.FLeftOffset + int(d.OuterRect.Right) + 5, y));
  EXPECT_EQ(Math->Current(), Math->Doc());
  EXPECT_EQ(Math->CurrentChar(), 2);
  // The caret is drawn where the formula put it.
  EXPECT_GT(Math->CaretRect().x(), d.FLeftOffset);
}

TEST_F(MathEditorTest, TheToolbarComesWithTheFirstPaintWithAParent) {
  THtMathEditor alone(nullptr, Config.get());
  alone.CanvasClass = &TestCanvasClass();
  alone.resize(300, 200);
  alone.grab();
  // Two conditions are needed. This control was painted but has no parent; Math has a parent but
  // was not painted yet. Neither has a toolbar.
  EXPECT_FALSE(alone.ToolBar());
  EXPECT_FALSE(Math->ToolBar());
  Math->grab();
  ASSERT_TRUE(Math->ToolBar());
  ASSERT_TRUE(Math->ToolBar()->Panel());
  // Docked at the bottom edge.
  THtPanel* band = Math->ToolBar()->Panel();
  EXPECT_EQ(band->y() + band->height(), Math->height());
  EXPECT_GT(band->height(), 0);
}

TEST_F(MathEditorTest, TheElevenButtonsInOrder) {
  THtEditContextPanel& tb = Toolbar();
  const struct {
    const char* Id;
    int32_t Width;
  } want[] = {{"char", 500},      {"mfrac", 300}, {"mindex", 300},  {"mroot", 300},
              {"mintegral", 300}, {"msum", 400},  {"mfenced", 400}, {"mfunc", 300},
              {"diacritic", 400}, {"lim", 400},   {"matrix", 500}};
  // This has to stop the test on a mismatch, since the loop indexes both the table and the panel
  // up to 10.
  ASSERT_EQ(tb.Count(), 11);
  for (int32_t i = 0; i < 11; ++i) {
    EXPECT_EQ(StringToUtf8(tb.GetItem(i)->Id), want[i].Id);
    EXPECT_EQ(tb.GetItem(i)->FDefaultSubmenuWidth, want[i].Width) << want[i].Id;
    TElement* b = tb.GetItem(i)->SelfElement();
    EXPECT_TRUE(b->HasClass(u"ecbutton") && b->HasClass(u"down")) << want[i].Id;
  }
}

TEST_F(MathEditorTest, EveryDropDownHoldsItsEntries) {
  Set("<math><mrow/></math>");
  const struct {
    const char* Id;
    size_t Count;
  } want[] = {{"char", 68},      {"mfrac", 6}, {"mindex", 8},   {"mroot", 6},
              {"mintegral", 21}, {"msum", 39}, {"mfenced", 12}, {"mfunc", 21},
              {"diacritic", 32}, {"lim", 8},   {"matrix", 22}};
  for (const auto& w : want) {
    THtEditContextItem& item = Open(Utf8ToString(w.Id));
    const std::vector<TElement*> entries = Entries(*item.Submenu());
    // The same counts stand in the table of math_templates_oracle_test.cpp, so adding or removing
    // an entry means changing both.
    EXPECT_EQ(entries.size(), w.Count) << w.Id;
    // Each template entry draws a formula (the symbols are plain characters).
    for (TElement* e : entries) {
      bool math = false;
      // NextElement runs on through the whole document, so the walk ends at the first element that
      // is no longer inside the entry.
      for (TElement* c = e->NextElement(); c && c->HasAsParent(e); c = c->NextElement())
        math = math || c->Tag() == u"math";
      EXPECT_EQ(math, std::string(w.Id) != "char") << w.Id;
    }
    item.HideSubmenu();
  }
}

TEST_F(MathEditorTest, AFractionTemplateIsOneUndoAndClosesTheDropDown) {
  Set("<math><mi>a</mi></math>");
  Math->CaretLineEnd();
  THtEditContextItem& frac = Open(u"mfrac");
  const std::vector<TElement*> entries = Entries(*frac.Submenu());
  ASSERT_FALSE(entries.empty());
  // The click lands on the drawing inside the entry.
  TElement* inner = entries[0]->NextElement();
  frac.Submenu()->OnElementClick(inner, THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Text(), "<math><mi>a</mi><mfrac><mrow/><mrow/></mfrac></math>");
  EXPECT_FALSE(frac.SubmenuShown());
  EXPECT_EQ(Math->UndoCount(), 1u);
  // The caret waits in the numerator.
  Type("x");
  EXPECT_EQ(Text(), "<math><mi>a</mi><mfrac><mrow><mi>x</mi></mrow><mrow/></mfrac></math>");
  Key(Qt::Key_Z, Qt::ControlModifier);
  // The first Ctrl+Z takes back the "x", the second the whole fraction.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "<math><mi>a</mi></math>");
}

TEST_F(MathEditorTest, SymbolsGoInOneAfterAnotherAndTheListStaysOpen) {
  Set("<math><mrow/></math>");
  THtEditContextItem& chars = Open(u"char");
  const std::vector<TElement*> entries = Entries(*chars.Submenu());
  ASSERT_EQ(entries.size(), 68u);
  chars.Submenu()->OnElementClick(entries[1], THtMouseButton::mbLeft, 0);  // infinity
  chars.Submenu()->OnElementClick(entries[2], THtMouseButton::mbLeft, 0);  // =
  EXPECT_TRUE(chars.SubmenuShown());
  // Both symbols end up in one mi, yet each click is an undo step of its own.
  EXPECT_EQ(Text(), "<math><mrow><mi>\u221E=</mi></mrow></math>");
  EXPECT_EQ(Math->UndoCount(), 2u);
}

TEST_F(MathEditorTest, AClickBetweenTheEntriesInsertsNothing) {
  Set("<math><mrow/></math>");
  // One drop-down of templates and the one of plain symbols, as they treat a click on an entry
  // differently: the first closes, the second stays open.
  for (const char* id : {"mfrac", "char"}) {
    THtEditContextItem& item = Open(Utf8ToString(id));
    item.Submenu()->OnElementClick(item.Submenu()->Document()->Body(), THtMouseButton::mbLeft, 0);
    EXPECT_EQ(Text(), "<math><mrow/></math>") << id;
    EXPECT_EQ(Math->UndoCount(), 0u);
    item.HideSubmenu();
  }
}

// ---------------------------------------------------------------------------------
// The HTML editor's equation button

struct Equation : EditorFixture {
  std::unique_ptr<THtEditContextPanel> Panel;
  // "math" is a formula element in the configurations started from now on.
  void SetUp() override {
    InitMathElements();
    EditorFixture::SetUp();
  }
  void TearDown() override {
    // The panel was built on the editor and the configuration of the base fixture, so it has to go
    // before them.
    Panel.reset();
    EditorFixture::TearDown();
  }
  // Each call builds a new panel and destroys the previous one, so an item returned earlier must
  // not be used after another call.
  THtEditContextItem& Button() {
    Panel = std::make_unique<THtEditContextPanel>(QtEditorRef(Ed.get()), nullptr, Config.get());
    Panel->Add(THtEditContextEquation::Class());
    Panel->Show(100, 100, nullptr);
    return *Panel->GetItem(0);
  }
};

TEST_F(Equation, TheSamplesAndTheEmptyFormulaOpenTheFormulaEditor) {
  Ed->show();
  Load("<p>ab|</p>");
  THtEditContextItem& eq = Button();
  Panel->OnElementClick(eq.SelfElement(), THtMouseButton::mbLeft, 0);
  ASSERT_TRUE(eq.SubmenuShown());
  std::vector<TElement*> samples;
  for (TElement* e = eq.Submenu()->Document(); e; e = e->NextElement())
    if (e->GetAttribute(u"id") == u"math") samples.push_back(e);
  ASSERT_EQ(samples.size(), 5u);
  eq.Submenu()->OnElementClick(samples[0], THtMouseButton::mbLeft, 0);
  EXPECT_FALSE(eq.SubmenuShown());
  // Choosing a sample does two things: it puts a math element into the document and opens a
  // formula editor over it, and both pointers are set while editing lasts.
  ASSERT_TRUE(Ed->MathEditor);
  ASSERT_TRUE(Ed->MathElement);
  EXPECT_EQ(StringToUtf8(Ed->MathElement->Tag()), "math");
  EXPECT_NE(BodyHtml().find("<math"), std::string::npos) << BodyHtml();
  // What is typed in the formula editor goes into the element when editing ends.
  QTest::keyClicks(Ed->MathEditor.get(), "y");
  Ed->FinalizeEditing();
  EXPECT_FALSE(Ed->MathEditor);
  EXPECT_NE(BodyHtml().find("<mi>y</mi>"), std::string::npos) << BodyHtml();
  // One Undo takes the formula's edit back, the next the formula.
  Ed->Undo();
  EXPECT_EQ(BodyHtml().find("<mi>y</mi>"), std::string::npos) << BodyHtml();
  EXPECT_NE(BodyHtml().find("<math"), std::string::npos) << BodyHtml();
  Ed->Undo();
  EXPECT_EQ(BodyHtml().find("<math"), std::string::npos) << BodyHtml();
}

TEST_F(Equation, HiddenWhileAnImageOrAFormulaIsCurrent) {
  Load("<p>a|b<img src=\"x.png\" width=\"10\" height=\"10\"><math><mi>q</mi></math></p>");
  // With the caret in plain text the button applies, so the refusals below come from the current
  // element.
  EXPECT_TRUE(THtEditContextEquation::IsApplicable(QtEditorRef(Ed.get()), false));
  for (const char* tag : {"img", "math"}) {
    TElement* e = nullptr;
    for (TElement* c = Ed->Doc(); c; c = c->NextElement())
      if (c->Tag() == Utf8ToString(tag)) e = c;
    ASSERT_TRUE(e) << tag;
    Ed->CarettoElement(e, 1, true, false);
    // This proves that the element really became current; without it, a failed selection could not
    // be told from the rule being tested.
    ASSERT_EQ(Ed->Current(), e) << tag;
    EXPECT_FALSE(THtEditContextEquation::IsApplicable(QtEditorRef(Ed.get()), false)) << tag;
  }
}

}  // namespace
}  // namespace httest
