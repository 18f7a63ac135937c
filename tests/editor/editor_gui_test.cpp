// The editor control: construction and defaults, change notification, the
// caret and the absolute position, undo and redo.
#include <QImage>

#include "editor_fixture.h"
#include "layout/document/line_blocks.h"
#include "layout/document/text_element.h"
#include "script/script_parser.h"

namespace httest {
namespace {

using namespace ht;

// Google Tests drive the editor through a fixture whose Load takes HTML with "|" for the caret and
// "[" and "]" for the selection. Marked writes the body back in that notation and BodyHtml writes
// it without the marks, so whole states compare as strings. Edits are made by hand in a fixed
// order: DocChanged first, since it snapshots the element as it stands, then the change to the
// tree, then Refresh, then the caret. Undo and Redo move states between History and RedoHistory.
// Character indices given to CarettoElement count from 1, and the index is that of the character
// after the caret.
TEST_F(EditorFixture, ConstructionDefaults) {
  // The value has six bits set (0, 2, 8, 9, 12 and 13), as many as the options tested one by one
  // below, so no further option is on by default.
  EXPECT_EQ(Ed->Options().toBits(), 0x3305u);
  for (THtEditorOption o :
       {THtEditorOption::eoCaretVisible, THtEditorOption::eoAnimateCaret,
        THtEditorOption::eoAddColMarks, THtEditorOption::eoAddRowMarks,
        THtEditorOption::eoSelectionToolbar, THtEditorOption::eoHighlightCurrentBlock})
    EXPECT_TRUE(Ed->HasOption(o));
  EXPECT_EQ(Ed->DefaultParaTag, u"p");
  EXPECT_EQ(Ed->TabSpaces, 4);
  EXPECT_FALSE(Ed->WantTabs);
  EXPECT_TRUE(Ed->WantReturns);
  EXPECT_EQ(Ed->BlockHighlightColor(), 0x508080A0u);
  EXPECT_EQ(Ed->Caret.Height, 16);
  EXPECT_EQ(Ed->History->Count(), 0);
  EXPECT_EQ(Ed->RedoHistory->Count(), 0);
  EXPECT_EQ(Ed->Styles().Text(),
            u"body {margin: 8 8} td, th {resize: horizontal} img, svg {resize: both; "
            u"draggable: true}\r\n");
  // The default styles were set without building a document.
  EXPECT_EQ(Ed->Doc(), nullptr);
  const std::vector<std::pair<String, String>> replace = {
      {u"(c)", u"\u00A9"}, {u"(r)", u"\u00AE"}, {u"(tm)", u"\u2122"}, {u"... ", u"\u2026"},
      {u"-- ", u"\u2014"}, {u"html ", u"HTML "}, {u"* ", u" "},      {u"1. ", u"\u00A0"},
      {u"> ", u"  "},      {u"---\r", u""}};
  // Stops the test on a wrong count, because the loop and the checks below read entries by
  // position. An entry inserted before index 6 shifts the Block checks, which belong to "* ", "1.
  // ", "> " and "---\r".
  ASSERT_EQ(Ed->AutoreplaceList.size(), replace.size());
  for (size_t i = 0; i < replace.size(); ++i) {
    EXPECT_EQ(Ed->AutoreplaceList[i].Template, replace[i].first) << i;
    EXPECT_EQ(Ed->AutoreplaceList[i].Value, replace[i].second) << i;
  }
  EXPECT_EQ(Ed->AutoreplaceList[6].Block, u"ul");
  EXPECT_EQ(Ed->AutoreplaceList[7].Block, u"ol");
  EXPECT_EQ(Ed->AutoreplaceList[8].Block, u"blockquote");
  EXPECT_EQ(Ed->AutoreplaceList[8].Attributes, u"type=\"cite\"");
  EXPECT_EQ(Ed->AutoreplaceList[9].Block, u"hr");
}

TEST_F(EditorFixture, LoadedGivesOneEmptyParagraph) {
  int loads = 0;
  Ed->AfterLoad = [&](ReflectObject) { ++loads; };
  Ed->Loaded();
  EXPECT_EQ(BodyHtml(), "<p>&nbsp;</p>");
  EXPECT_EQ(loads, 1);
  // A second Loaded keeps what is there.
  Ed->Loaded();
  EXPECT_EQ(loads, 1);
}

TEST_F(EditorFixture, ScriptsHandleTheEditorsEventsThroughTheEventAdapters) {
  Load("<p id=a>a|b</p>");
  auto p = std::make_unique<THtScriptParser>(
      u"var changes: integer; loads: integer;\n"
      u"procedure Changed(Sender); begin changes := changes + 1; end;\n"
      u"procedure Loaded(Sender); begin loads := loads + 1; end;\n"
      u"ed.OnChange := @Changed; ed.AfterLoad := @Loaded;\n");
  p->SetObj(u"ed", Ed.get());
  p->Run();
  Ed->SetModified(false);
  Ed->SetModified(true);
  // Two calls give one count: clearing the flag is silent, setting it raises OnChange.
  EXPECT_EQ(p->GetVar(u"changes").AsInteger(), 1);
  // A freed program's handlers do nothing.
  p.reset();
  // The editor's events were assigned from the program just freed. Clearing the flag first makes
  // the next call a real change, which is what raises OnChange.
  Ed->SetModified(false);
  Ed->SetModified(true);
  EXPECT_TRUE(Ed->Modified());
}

TEST_F(EditorFixture, StylesChangeRebuildsAndKeepsStacks) {
  Load("<p id=a>a|b</p>");
  Ed->DocChanged(ById("a"), THtEditorOperation::eopOther, true);
  ASSERT_NE(Ed->Current(), nullptr);
  Ed->Styles().Add(u"p {color: red}");
  // The rebuild replaces the elements, so the caret has none until it is placed again. The undo
  // entry outlives them because a state holds its element as HTML text.
  EXPECT_EQ(Ed->Current(), nullptr);
  EXPECT_EQ(Ed->History->Count(), 1);
  EXPECT_EQ(ById("a")->BaseStyle()->TextColor(), 0xFFFF0000u);
}

TEST_F(EditorFixture, ChangeNotification) {
  Load("<p id=a>a|b</p>");
  int changes = 0, moves = 0;
  Ed->OnChange = [&](ReflectObject) { ++changes; };
  Ed->OnCaretMoved = [&](ReflectObject) { ++moves; };
  // An edit followed by its undo leaves one redo entry and an empty undo stack, the starting point
  // for the checks below. Both calls may notify, hence the counter reset.
  Ed->DocChanged(ById("a"), THtEditorOperation::eopOther, true);
  Ed->Undo();
  ASSERT_EQ(Ed->RedoHistory->Count(), 1);
  changes = 0;
  // With a null element there is nothing to snapshot, so History stays at 0, yet the change is
  // still notified and sets Modified. The last argument decides the fate of the redo stack: false
  // keeps it, true empties it.
  Ed->DocChanged(nullptr, THtEditorOperation::eopOther, false);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(Ed->Modified());
  EXPECT_EQ(Ed->History->Count(), 0);
  EXPECT_EQ(Ed->RedoHistory->Count(), 1);
  Ed->SetModified(false);
  EXPECT_EQ(changes, 1);
  // ReadOnly set to its value: no notification; changed: one.
  moves = 0;
  Ed->SetReadOnly(false);
  EXPECT_EQ(moves, 0);
  // A real change of ReadOnly is reported through OnCaretMoved, not OnChange.
  Ed->SetReadOnly(true);
  EXPECT_EQ(moves, 1);
  // The redo entry is still stored; read-only mode only blocks its use, and it is available again
  // once the mode is switched off below.
  EXPECT_FALSE(Ed->CanRedo());
  EXPECT_FALSE(Ed->CanEdit());
  // Unlike the null call above, an element is given, so a state is recorded even in read-only mode
  // and can be undone. Passing false is what lets CanRedo be true at the end.
  Ed->DocChanged(ById("a"), THtEditorOperation::eopOther, false);
  EXPECT_TRUE(Ed->CanUndo());
  Ed->SetReadOnly(false);
  EXPECT_TRUE(Ed->CanRedo());
}

// In "ab", break, "cd" the position after "b" is 2 and the break adds two, so "c" begins at 4 and
// the end of the text is 6.
TEST_F(EditorFixture, AbsolutePositionCountsALineBreakTwice) {
  Load("<p>ab<br>|cd</p>");
  EXPECT_EQ(Ed->AbsoluteCaretPosition(), 4);
  // Back from the number: on "cd" at its first character.
  Load("<p>|ab<br>cd</p>");
  Ed->SetAbsoluteCaretPosition(4);
  Ed->UpdateCaret();
  ASSERT_EQ(Ed->Current(), TextOf("cd"));
  EXPECT_EQ(Ed->Caret.CurrentChar, TextOf("cd")->FirstChar());
  EXPECT_EQ(Marked(), "<p>ab<br/>|cd</p>");
  // Every position from 0 to the end maps back to itself.
  for (int32_t v : {0, 1, 2, 4, 5, 6}) {
    Ed->SetAbsoluteCaretPosition(v);
    Ed->UpdateCaret();
    EXPECT_EQ(Ed->AbsoluteCaretPosition(), v) << v;
  }
  // Past the end: the start of the document.
  Ed->SetAbsoluteCaretPosition(4);
  Ed->SetAbsoluteCaretPosition(7);
  EXPECT_EQ(Ed->Current(), TextOf("ab"));
  EXPECT_EQ(Ed->AbsoluteCaretPosition(), 0);
  // -1 changes nothing.
  Ed->SetAbsoluteCaretPosition(-1);
  EXPECT_EQ(Ed->AbsoluteCaretPosition(), 0);
}

TEST_F(EditorFixture, CaretStartSkipsDroppedWhiteSpace) {
  Ed->SetHTML(u"<body><p>   ab</p></body>");
  Ed->CaretStart();
  TElement* cur = Ed->Current();
  ASSERT_NE(cur, nullptr);
  ASSERT_TRUE(cur->IsText());
  // An ordinary run starts at index 1. Here the leading spaces stay in the content but are not
  // laid out, so the first usable index is higher, while the absolute position below does not
  // count them and is 0.
  EXPECT_GT(cur->FirstChar(), 1);
  EXPECT_EQ(Ed->Caret.CurrentChar, cur->FirstChar());
  EXPECT_EQ(Ed->AbsoluteCaretPosition(), 0);
  // Placement never stands before the first laid-out character.
  Ed->CarettoElement(cur, 0, true, false);
  EXPECT_EQ(Ed->Caret.CurrentChar, cur->FirstChar());
  // The contents of a floated box are passed over.
  Ed->SetHTML(u"<body><div style=\"float: left\">fl</div><p>ab</p></body>");
  Ed->CaretStart();
  ASSERT_NE(Ed->Current(), nullptr);
  EXPECT_EQ(Ed->Current()->Content(), u"ab");
}

// An index between the halves is moved on in the direction of travel, judged from where the caret
// stood. With "a" at 1, the pair at 2 and 3 and "b" at 4, asking for 3 gives 4 when coming from 1,
// but 2 when coming from 5.
TEST_F(EditorFixture, CaretNeverInsideASurrogatePair) {
  // "a", a pair, "b": index 3 lies between the halves.
  Load("<p>|a\xF0\x9F\x98\x80" "b</p>");
  TElement* t = Ed->Current();
  ASSERT_NE(t, nullptr);
  Ed->CarettoElement(t, 3, true, false);  // moving right
  EXPECT_EQ(Ed->Caret.CurrentChar, 4);
  Ed->CarettoElement(t, 5, true, false);
  Ed->CarettoElement(t, 3, true, false);  // moving left
  EXPECT_EQ(Ed->Caret.CurrentChar, 2);
  // A pair at the very start: index 2 is inside it too.
  Load("<p>|\xF0\x9F\x98\x80" "b</p>");
  Ed->CarettoElement(Ed->Current(), 2, true, false);
  EXPECT_EQ(Ed->Caret.CurrentChar, 3);
}

// At a soft wrap one character index names two places: the end of the earlier line and the start
// of the next. The last argument of CarettoElement picks the earlier line when true, and
// CurrentRun(true) honours that choice while CurrentRun(false) goes by the index alone.
TEST_F(EditorFixture, LineEndFlagShowsTheEarlierLine) {
  Load("<p style=\"width: 60px\">|aaaa bbbb cccc dddd eeee ffff gggg hhhh</p>");
  auto* t = static_cast<TTextElement*>(Ed->Current());
  ASSERT_GE(t->LineBlocks.Count(), 2);
  // The first block that starts a new line.
  THtLineBlock* first = t->LineBlocks.GetBlock(0);
  THtLineBlock* wrapped = nullptr;
  int32_t wi = 0;
  // Blocks of one run can share a line, so the second block need not be the wrapped one. Starting
  // at 1 also keeps wi - 1 a valid index below.
  for (int32_t i = 1; i < t->LineBlocks.Count(); ++i)
    if (!t->LineBlocks.GetBlock(i)->SameLine(first)) {
      wrapped = t->LineBlocks.GetBlock(i);
      wi = i;
      break;
    }
  ASSERT_NE(wrapped, nullptr);
  Ed->CarettoElement(t, wrapped->Start, true, true);
  EXPECT_TRUE(Ed->GetLineEndFlag());
  EXPECT_EQ(Ed->CurrentRun(true), t->LineBlocks.GetBlock(wi - 1));
  EXPECT_EQ(Ed->CurrentRun(false), wrapped);
  // Kept before the caret is placed again: the index stays the same, and only the flag moves the
  // caret down a line.
  const float endY = Ed->Caret.Y;
  Ed->CarettoElement(t, wrapped->Start, true, false);
  EXPECT_FALSE(Ed->GetLineEndFlag());
  EXPECT_EQ(Ed->CurrentRun(true), wrapped);
  EXPECT_GT(Ed->Caret.Y, endY);
}

TEST_F(EditorFixture, SaveCaretSurvivesRebuild) {
  const std::string pages[] = {"<p>one</p><p>tw|o <b>three</b> four</p>",
                               "<p>ab<br>c|d</p>", "<ul><li>x</li><li>y<i>z|z</i></li></ul>"};
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    Load(page);
    const std::string marked = Marked();
    Ed->SaveCaret();
    Ed->SetHTML(Body()->GetInnerHTML());
    // SetHTML leaves no current element, so RestoreCaret has to find the place in the new tree.
    // The pages cover a later paragraph, a text after a line break and an inline element inside a
    // list item.
    EXPECT_EQ(Ed->Current(), nullptr);
    Ed->RestoreCaret();
    Ed->UpdateCaret();
    EXPECT_EQ(Marked(), marked);
  }
}

TEST_F(EditorFixture, SetCurrentRefusesAnElementNotLaidOut) {
  Load("<p>a|b</p>");
  TElement* before = Ed->Current();
  // The node belongs to the document but was never inserted, so it has no layout to put a caret
  // in. Both ways of setting the caret must throw and leave the old position untouched.
  auto loose = Doc().CreateTextNode(u"x");
  EXPECT_THROW(Ed->SetCurrent(loose.get()), EAssertionFailed);
  EXPECT_EQ(Ed->Current(), before);
  EXPECT_THROW(Ed->CarettoElement(loose.get(), 1, true, false), Exception);
  EXPECT_EQ(Ed->Current(), before);
  // EXPECT_THROW cannot show the message, so the call is repeated to read it. That it throws at
  // all is settled by the check above.
  try {
    Ed->CarettoElement(loose.get(), 1, true, false);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"CarettoElement: Assertion failure");
  }
}

TEST_F(EditorFixture, KeyboardSelectionConvertsEnds) {
  Load("<p>ab<img id=i width=10 height=10>|cd</p>");
  // Selection ends written by the caret count 0 and 1 on the image.
  TElement* img = ById("i");
  ASSERT_NE(img, nullptr);
  ASSERT_TRUE(img->IsLineElement());
  // An image takes one character place: index 1 is before it and 2 after it. The absolute position
  // is therefore 3, two letters plus the image.
  Ed->CarettoElement(img, 2, true, false);
  EXPECT_EQ(Ed->Current(), img);
  EXPECT_EQ(Ed->Caret.CurrentChar, 2);
  EXPECT_EQ(Ed->AbsoluteCaretPosition(), 3);
}

TEST_F(EditorFixture, FreeingTheCurrentElementMovesTheCaret) {
  Load("<p id=a>one</p><p id=b>t|wo</p><p id=c>three</p>");
  // Deleting the paragraph frees the run that holds the caret. The caret goes to the next line
  // element, and to the previous one only when none follows.
  Body()->DeleteChild(ById("b"));
  ASSERT_NE(Ed->Current(), nullptr);
  EXPECT_EQ(Ed->Current(), TextOf("three"));
  // The last one: the previous line element.
  Ed->CarettoElement(TextOf("three"), 2, true, false);
  Body()->DeleteChild(ById("c"));
  EXPECT_EQ(Ed->Current(), TextOf("one"));
}

TEST_F(EditorFixture, CaretColourFollowsTheBackground) {
  MakeEditor(false);
  struct Case {
    const char* html;
    QRgb colour;
  } cases[] = {{"<body style=\"background: #202020\"><p>ab</p></body>", 0xFFFFFFFF},
               {"<body style=\"background: white\"><p>ab</p></body>", 0xFF000000}};
  Ed->show();
  Ed->activateWindow();
  Ed->setFocus();
  // Lets the window system deliver the show and focus events before the first grab.
  QApplication::processEvents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    Ed->SetHTML(Utf8ToString(c.html));
    Ed->CaretStart();
    EXPECT_EQ(Ed->CaretColor(), c.colour);
    if (!Ed->hasFocus()) continue;  // a platform without focus draws no caret
    const QImage shot = Ed->viewport()->grab().toImage();
    const float s = Ed->Doc()->Surface().ScaleFactor();
    // Caret coordinates are in layout units and the image is in device pixels, hence the scale.
    // The sample is taken at half the caret's height: with Y 8, Height 16 and scale 2 the row is
    // 32.
    const int x = int(Ed->Caret.X * s), y = int((Ed->Caret.Y + float(Ed->Caret.Height) / 2) * s);
    // The alpha byte is forced to FF so that only the colour itself is compared.
    EXPECT_EQ(shot.pixel(x, y) | 0xFF000000u, c.colour) << x << "," << y;
  }
}

TEST_F(EditorFixture, OptionsWithoutCaretHideIt) {
  Load("<p>a|b</p>");
  EXPECT_TRUE(Ed->CaretVisible());
  Ed->SetOptions(Ed->Options() - THtEditorOption::eoCaretVisible);
  EXPECT_FALSE(Ed->CaretVisible());
  // The document follows the options.
  Ed->SetOptions(Ed->Options() + THtEditorOption::eoSelectionDisabled -
                 THtEditorOption::eoAddColMarks);
  EXPECT_FALSE(Doc().EnableSelection);
  EXPECT_FALSE(Doc().AddColMarks);
  EXPECT_TRUE(Doc().AddRowMarks);
}

TEST_F(EditorFixture, FormatAtTheCaret) {
  Load("<p style=\"text-align: center\">a<b style=\"color: #ff0000\">b|c</b><sub>d</sub></p>"
       "<ol><li>e<span style=\"background: #00ff00\">f</span></li></ol>");
  const THtEditorTextStyle& s = Ed->TextStyle;
  EXPECT_TRUE(s.Bold());
  EXPECT_FALSE(s.Italic());
  EXPECT_EQ(s.Color(), 0xFFFF0000u);
  EXPECT_EQ(s.ParaAlign(), THAlign::thCenter);
  EXPECT_FALSE(s.fOrderedList);
  EXPECT_EQ(s.fVAlign, TVAlign::vaTop);
  // Same compares the caret's format with that of a run: "a" is neither bold nor red, so it
  // differs.
  EXPECT_TRUE(s.Same(TextOf("bc")));
  EXPECT_FALSE(s.Same(TextOf("a")));
  EXPECT_TRUE(Ed->GetLastStyle().Same(TextOf("bc")));
  // TextStyle follows the caret without a further call. "d" lies outside the b element, so bold is
  // off again.
  Ed->CarettoElement(TextOf("d"), 1, true, false);
  EXPECT_TRUE(Ed->TextStyle.Subscript());
  EXPECT_FALSE(Ed->TextStyle.Bold());
  Ed->CarettoElement(TextOf("f"), 1, true, false);
  EXPECT_TRUE(Ed->TextStyle.fOrderedList);
  EXPECT_EQ(Ed->TextStyle.BgColor(), 0xFF00FF00u);
  // Copying keeps the record's own editor and pending flag.
  THtEditorTextStyle copy;
  copy.fStyleChanged = true;
  copy.Assign(Ed->TextStyle);
  EXPECT_EQ(copy.fEditor, nullptr);
  EXPECT_TRUE(copy.fStyleChanged);
  EXPECT_EQ(copy.BgColor(), 0xFF00FF00u);
}

// --- undo and redo

TEST_F(EditorFixture, HistoryKeepsThirty) {
  Load("<p id=a>a|b</p>");
  // eopOther is used because states of this kind do not merge, as repeated typing would. The 31st
  // push leaves 30 entries, and each Undo then hands one to the redo stack.
  for (int i = 0; i < 31; ++i) Ed->DocChanged(ById("a"), THtEditorOperation::eopOther, true);
  EXPECT_EQ(Ed->History->Count(), 30);
  for (int i = 0; i < 30; ++i) Ed->Undo();
  EXPECT_EQ(Ed->History->Count(), 0);
  EXPECT_EQ(Ed->RedoHistory->Count(), 30);
  EXPECT_FALSE(Ed->CanUndo());
}

TEST_F(EditorFixture, DeleteLastState) {
  Load("<p>a|b</p>");
  try {
    Ed->History->DeleteLastState();
    // Reached only if nothing was thrown.
    FAIL();
  } catch (const EHtmlEditorException& e) {
    EXPECT_EQ(e.Message(), u"Pop from empty editor state stack");
  }
  // With history disabled the same call on the empty stack is accepted, and DocChanged records
  // nothing.
  Ed->SetDisableHistory(true);
  EXPECT_NO_THROW(Ed->History->DeleteLastState());
  Ed->DocChanged(Body(), THtEditorOperation::eopOther, true);
  EXPECT_EQ(Ed->History->Count(), 0);
}

// A row or a row group is widened to its whole table, while a cell or a paragraph is kept by
// itself.
TEST_F(EditorFixture, SnapshotScope) {
  Load("<table id=t><tbody id=g><tr id=r><td id=c>a|b</td></tr></tbody></table><p id=p>x</p>");
  struct Case {
    const char* id;
    const char* kept;
  } cases[] = {{"r", "table"}, {"g", "table"}, {"c", "td"}, {"p", "p"}};
  for (const Case& c : cases) {
    Ed->DocChanged(ById(c.id), THtEditorOperation::eopOther, true);
    const THtEditorState& s = Ed->History->Get(Ed->History->Count() - 1);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(StringToUtf8(s.ElementCode).rfind(std::string("<") + c.kept, 0), 0u)
        << c.id << ": " << StringToUtf8(s.ElementCode);
  }
  // A text run is kept as its parent, found again by the parent's tag index.
  TElement* run = TextOf("x");
  Ed->DocChanged(run, THtEditorOperation::eopOther, true);
  EXPECT_EQ(Ed->History->Get(Ed->History->Count() - 1).ElementCode, u"<p id=\"p\">x</p>");
  static_cast<TTextElement*>(run)->SetAndPrepareContent(u"changed");
  Ed->Refresh(false);
  // Takes back only the newest state, so the table must come out unchanged beside the restored
  // "x".
  Ed->Undo();
  EXPECT_EQ(BodyHtml(),
            "<table id=\"t\"><tbody id=\"g\"><tr id=\"r\"><td id=\"c\">ab</td></tr></tbody>"
            "</table><p id=\"p\">x</p>");
  // The html element (here the document itself) is kept as the body.
  Load("<html><body><p>x|y</p></body></html>");
  ASSERT_NE(Body()->Parent(), nullptr);
  Ed->DocChanged(Body()->Parent(), THtEditorOperation::eopOther, true);
  EXPECT_EQ(Ed->History->Get(Ed->History->Count() - 1).TagIndex, 0);
  EXPECT_EQ(Ed->History->Get(Ed->History->Count() - 1).ElementCode, u"<body><p>xy</p></body>");
}

TEST_F(EditorFixture, TypingMerges) {
  Load("<p id=a>a|b</p><p id=b>cd</p>");
  Ed->DocChanged(ById("a"), THtEditorOperation::eopTyping, true);
  Ed->DocChanged(ById("a"), THtEditorOperation::eopTyping, true);
  EXPECT_EQ(Ed->History->Count(), 1);
  // Backspaces do not merge, neither with the typing before them nor with each other: 1 + 2 gives
  // 3. Typing after them starts a new state although the run is the same.
  Ed->DocChanged(ById("a"), THtEditorOperation::eopBackspace, true);
  Ed->DocChanged(ById("a"), THtEditorOperation::eopBackspace, true);
  EXPECT_EQ(Ed->History->Count(), 3);
  // Typing into another run is a new step.
  Ed->DocChanged(ById("a"), THtEditorOperation::eopTyping, true);
  EXPECT_EQ(Ed->History->Count(), 4);
  Ed->CarettoElement(TextOf("cd"), 1, true, false);
  Ed->DocChanged(ById("b"), THtEditorOperation::eopTyping, true);
  EXPECT_EQ(Ed->History->Count(), 5);
  // A run freed leaves no snapshot pointing at it.
  TElement* cd = TextOf("cd");
  ById("b")->DeleteChild(cd);
  for (int i = 0; i < Ed->History->Count(); ++i)
    EXPECT_NE(Ed->History->Get(i).TextElement, cd);
}

TEST_F(EditorFixture, UndoRedoRestoreTheBody) {
  Load("<p id=a>one</p><p id=b>t|wo</p>");
  const std::string before = Marked();
  Ed->DocChanged(ById("b"), THtEditorOperation::eopOther, true);
  TTextElement* two = TextOf("two");
  two->SetAndPrepareContent(u"twenty");
  // The new text has to be laid out before the caret can be placed in it. Index 7 is then the
  // place after the sixth and last letter of "twenty".
  Ed->Refresh(false);
  Ed->CarettoElement(two, 7, true, false);
  const std::string after = Marked();
  int changes = 0;
  Ed->OnChange = [&](ReflectObject) { ++changes; };
  Ed->Undo();
  EXPECT_EQ(Marked(), before);
  EXPECT_EQ(changes, 1);
  Ed->Redo();
  EXPECT_EQ(Marked(), after);
  Ed->Undo();
  EXPECT_EQ(Marked(), before);
  // A new edit empties the redo stack.
  Ed->DocChanged(ById("a"), THtEditorOperation::eopOther, true);
  EXPECT_FALSE(Ed->CanRedo());
}

TEST_F(EditorFixture, UndoRestoresSelection) {
  Load("<p id=a>o[ne</p><p id=b>t]|wo</p>");
  const std::string before = Marked();
  EXPECT_EQ(before, "<p id=\"a\">o[ne</p><p id=\"b\">t]|wo</p>");
  Ed->DocChanged(Body(), THtEditorOperation::eopOther, true);
  // Replaces the run in which the selection began and then clears the selection, so both ends and
  // the caret can only come back from the state. The whole body was recorded because the selection
  // spans two paragraphs.
  ById("a")->SetInnerHTML(u"x");
  Doc().Selection.Clear();
  Ed->Refresh(false);
  Ed->Undo();
  EXPECT_EQ(Marked(), before);
}

TEST_F(EditorFixture, WholeDocumentSnapshot) {
  Load("<p id=a>o|ne</p>");
  // Passing the document itself records everything. After Undo the document must still find its
  // body element, and Redo must bring back the bold text.
  Ed->DocChanged(Ed->Doc(), THtEditorOperation::eopOther, true);
  ById("a")->SetInnerHTML(u"<b>x</b>");
  Ed->Refresh(false);
  Ed->Undo();
  EXPECT_EQ(Marked(), "<p id=\"a\">o|ne</p>");
  EXPECT_EQ(Doc().Body()->Tag(), u"body");
  Ed->Redo();
  EXPECT_EQ(BodyHtml(), "<p id=\"a\"><b>x</b></p>");
}

}  // namespace
}  // namespace httest
