// Inserted elements, table editing, touch, gestures, table drawing, insertion
// marks and drops of the HTML editor.
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "controls/toolbars/dialog_service.h"
#include "core/base/exception.h"
#include "css/element_style.h"
#include "editor_fixture.h"
#include "layout/replaced/image_element.h"
#include "layout/tables/table_element.h"
#include "test_util.h"

using namespace ht;
using httest::EditorFixture;

namespace {

// The smallest PNG: one transparent pixel.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F,
    0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00,
    0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Builds a new buffer on each call, so a test that hands one to the editor shares no bytes with
// the next insertion.
TBytes PngBytes() { return TBytes(std::begin(kPng), std::end(kPng)); }

// Collects in document order and tests Root itself too. The loop ends when NextElement gives null,
// so it is NextElement that decides how far the walk goes. The pointers lead into the live tree,
// which is why the tests collect again after an edit or an Undo.
std::vector<TElement*> ByTag(TElement* Root, StringView Tag) {
  std::vector<TElement*> r;
  for (TElement* e = Root; e; e = e->NextElement())
    if (e->Tag() == Tag) r.push_back(e);
  return r;
}

// A dialog service answering InputQuery from a script.
struct ScriptedDialogs : THtDialogService {
  // The text InputQuery hands back when Ok is true.
  String Answer;
  // False plays a user who cancels: InputQuery then leaves Value as it came and returns false.
  bool Ok = true;
  // What the last InputQuery call was given. Shown is the text the input field would have started
  // with.
  String AskedCaption, AskedPrompt, Shown;
  bool ChooseColor(uint32_t&) override { return false; }
  bool InputQuery(StringView Caption, StringView Prompt, String& Value) override {
    AskedCaption = String(Caption);
    AskedPrompt = String(Prompt);
    // Taken before Value is overwritten, or the test would see its own answer instead of the text
    // the editor offered.
    Shown = Value;
    if (Ok) Value = Answer;
    return Ok;
  }
  bool OpenFile(StringView, StringView, String&) override { return false; }
};

// A folder of its own under the run's temporary folder.
std::string Folder(const std::string& Name) {
  // The two parts are joined without a separator, so TempDir has to end in a slash for Name to
  // become a folder inside it. The result of mkdir is not looked at, so a folder that already
  // exists is used again.
  const std::string d = httest::TempDir() + Name;
  ::mkdir(d.c_str(), 0700);
  return d;
}

// Writes in binary mode so that no byte is translated. The stream is closed when f goes out of
// scope, so the file is complete once the caller has the path.
std::string WriteFile(const std::string& Dir, const std::string& Name, const TBytes& Bytes) {
  const std::string path = Dir + "/" + Name;
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  return path;
}

}  // namespace

// --- inserted elements

TEST_F(EditorFixture, PictureFromBytesIsADataUrlAndOneUndo) {
  // Format is what the caller passes for the bytes. It becomes the subtype of the data URL, and an
  // empty one gives "bitmap", although the bytes are the same PNG in both cases.
  struct Case {
    const char16_t* Format;
    const char* Prefix;
  } cases[] = {{u"png", "data:image/png;base64,"}, {u"", "data:image/bitmap;base64,"}};
  for (const Case& c : cases) {
    Load("<p>ab|cd</p>");
    const std::string before = BodyHtml();
    // The editor is used for both cases, so the step is counted from here and not from zero.
    const int32_t undo = Ed->History->Count();
    TImageElement* img = Ed->AddImageAtCursor(PngBytes(), u"", c.Format, u"");
    ASSERT_NE(img, nullptr);
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // "starts with". The same idiom serves the other prefix checks below.
    EXPECT_EQ(StringToUtf8(img->Url()).rfind(c.Prefix, 0), 0u) << StringToUtf8(img->Url());
    EXPECT_EQ(img->Parent()->Tag(), u"p");
    // Between the halves of the run, the caret after the picture.
    EXPECT_EQ(img->Previous()->Content(), u"ab");
    EXPECT_EQ(img->Next()->Content(), u"cd");
    EXPECT_EQ(Ed->Current(), img);
    // Caret positions count from 1: on a picture, 1 is before it and 2 is behind it.
    EXPECT_EQ(Ed->Caret.CurrentChar, 2);
    EXPECT_TRUE(Ed->Modified());
    EXPECT_EQ(Ed->History->Count(), undo + 1);
    Ed->Undo();
    EXPECT_EQ(BodyHtml(), before);
  }
}

// Runs both overloads, by address and by bytes, against a schema that refuses the img tag, then
// the first one again without the schema.
TEST_F(EditorFixture, PictureByUrlIsRefusedByTheSchema) {
  Load("<p>ab|cd</p>");
  const std::string before = BodyHtml();
  // The callback is asked with the tag about to be added; false refuses it. Every tag but img is
  // still allowed, so a null result comes from the picture itself.
  Ed->SchemaCanAddTag = [](THtNode*, StringView Tag) { return Tag != u"img"; };
  EXPECT_EQ(Ed->AddImageAtCursor(u"x.png", 10, 20, u""), nullptr);
  EXPECT_EQ(Ed->AddImageAtCursor(PngBytes(), u"", u"png", u""), nullptr);
  EXPECT_EQ(BodyHtml(), before);
  // A refused insertion has to leave no undo step, or the user's next Undo would appear to do
  // nothing.
  EXPECT_EQ(Ed->History->Count(), 0);
  // With no callback set, the picture goes in at the caret, which the refused calls left between
  // "ab" and "cd".
  Ed->SchemaCanAddTag = nullptr;
  TImageElement* img = Ed->AddImageAtCursor(u"x.png", 10, 20, u"");
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->GetAttribute(u"width"), u"10");
  EXPECT_EQ(img->GetAttribute(u"height"), u"20");
  EXPECT_EQ(img->Previous()->Content(), u"ab");
}

// A picture or a footnote goes in where the caret stands when text-transform
// lays a letter out as several ("ß" upper-cased is "SS").
TEST_F(EditorFixture, InsertionsUnderLengthChangingTransform) {
  // Each entry makes one kind of insertion and returns the new element, so the same checks on its
  // neighbours serve all three.
  const std::function<TElement*(THtmlEditor&)> inserts[] = {
      [](THtmlEditor& E) { return E.AddImageAtCursor(u"x.png", 10, 20, u""); },
      [](THtmlEditor& E) { return E.AddImageAtCursor(PngBytes(), u"", u"png", u""); },
      [](THtmlEditor& E) { return E.InsertFootnote(u"note"); },
  };
  // The second paragraph has no transform and is the control. The bar behind the last byte of the
  // letter also ends the hex escape; an "e" directly there would be read as one more hex digit.
  for (const char* html :
       {"<p style=\"text-transform: uppercase\">stra\xC3\x9F|e</p>", "<p>stra\xC3\x9F|e</p>"}) {
    for (size_t i = 0; i < std::size(inserts); ++i) {
      SCOPED_TRACE(std::string(html) + " #" + std::to_string(i));
      // A new editor for each pass, so that neither the history nor the tree of the last insertion
      // reaches this one.
      MakeEditor(true);
      Load(html);
      TElement* made = inserts[i](*Ed);
      ASSERT_NE(made, nullptr);
      ASSERT_NE(made->Previous(), nullptr);
      // "straße" has 6 characters and is laid out as the 7 of "STRASSE". The caret stands after 5
      // characters of the source but after 6 laid out. Cutting the source at 6 would leave nothing
      // behind the insertion, and this check would fail.
      ASSERT_NE(made->Next(), nullptr);
      // Content gives the source text, not the upper-cased letters, so the expected halves are the
      // same with and without the transform.
      EXPECT_EQ(StringToUtf8(made->Previous()->Content()), "stra\xC3\x9F");
      EXPECT_EQ(StringToUtf8(made->Next()->Content()), "e");
    }
  }
}

// Uses a note text full of markup characters to show that it is stored as text, then refuses the
// tag and checks that body and history stay as they were.
TEST_F(EditorFixture, FootnoteKeepsItsTextAndARefusedOneRecordsNothing) {
  Load("<p>ab|cd</p>");
  TElement* note = Ed->InsertFootnote(u"a<b&c");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->GetAttribute(u"style"), u"float:footnote");
  EXPECT_EQ(note->GetInnerText(), u"a<b&c");
  // The serialised form has to be escaped. Had the text been parsed as HTML, "<b" would have
  // opened a tag and the note would read differently.
  EXPECT_NE(BodyHtml().find("a&lt;b&amp;c"), std::string::npos) << BodyHtml();
  EXPECT_EQ(Ed->History->Count(), 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>abcd</p>");

  Load("<p>ab|cd</p>");
  // The insertion above used the history of this same editor, so it is emptied before the refused
  // one is counted.
  Ed->History->Clear();
  // A footnote is a span with a float style, so refusing span refuses the footnote.
  Ed->SchemaCanAddTag = [](THtNode*, StringView Tag) { return Tag != u"span"; };
  EXPECT_EQ(Ed->InsertFootnote(u"n"), nullptr);
  EXPECT_EQ(BodyHtml(), "<p>abcd</p>");
  EXPECT_EQ(Ed->History->Count(), 0);
}

// Replaces the dialog service for the length of the test, so EditFootnote gets its answer from the
// script and no window opens.
TEST_F(EditorFixture, FootnoteEditSetsTextAsOneUndoStep) {
  auto dialogs = std::make_unique<ScriptedDialogs>();
  // The service is handed over on the next line, so this plain pointer is the way left to set the
  // answer and read what was asked.
  ScriptedDialogs* d = dialogs.get();
  auto old = SetDialogService(std::move(dialogs));
  Load("<p>ab<span style=\"float:footnote\">old</span>|cd</p>");
  TElement* note = ByTag(Body(), u"span").at(0);
  // Cleared so that the Modified check below can be met by the edit alone.
  Ed->SetModified(false);
  d->Answer = u"x<y";
  EXPECT_TRUE(Ed->EditFootnote(note));
  EXPECT_EQ(d->AskedCaption, u"Edit footnote");
  EXPECT_EQ(d->AskedPrompt, u"Footnote text:");
  EXPECT_EQ(d->Shown, u"old");
  // Looked up again, because the edit and the Undo may put another element in the place of the old
  // one.
  note = ByTag(Body(), u"span").at(0);
  EXPECT_EQ(note->GetInnerText(), u"x<y");
  EXPECT_TRUE(Ed->Modified());
  EXPECT_EQ(Ed->History->Count(), 1);
  Ed->Undo();
  EXPECT_EQ(ByTag(Body(), u"span").at(0)->GetInnerText(), u"old");
  // Cancelled: nothing changes.
  d->Ok = false;
  EXPECT_FALSE(Ed->EditFootnote(ByTag(Body(), u"span").at(0)));
  EXPECT_EQ(ByTag(Body(), u"span").at(0)->GetInnerText(), u"old");
  // Puts the earlier service back for the tests that follow. The pointer d is not used after this,
  // since its object is no longer the registered one.
  SetDialogService(std::move(old));
}

// --- tables

TEST_F(EditorFixture, TableMarkupIsExact) {
  // The text is compared character by character, line breaks and indents included. The one heading
  // row comes on top of the two body rows, and "</thead>" is followed by the next row's indent
  // with no line break between them.
  EXPECT_EQ(StringToUtf8(THtmlEditor::TableMarkup(2, 2, u"border=1", u"&nbsp;", 1)),
            "<table border=1>\r\n"
            "  <thead>\r\n"
            "    <tr>\r\n"
            "      <th>&nbsp;</th>\r\n"
            "      <th>&nbsp;</th>\r\n"
            "    </tr>\r\n"
            "</thead>"
            "  <tr>\r\n"
            "    <td>&nbsp;</td>\r\n"
            "    <td>&nbsp;</td>\r\n"
            "  </tr>\r\n"
            "  <tr>\r\n"
            "    <td>&nbsp;</td>\r\n"
            "    <td>&nbsp;</td>\r\n"
            "  </tr>\r\n"
            "</table>");
}

// The paragraph is not split at the caret: "abcd" stays whole and the table becomes its next
// sibling in the body.
TEST_F(EditorFixture, TableMidParagraphFollowsTheLine) {
  Load("<p>ab|cd</p><p>z</p>");
  TElement* t = Ed->AddTable(2, 2, u"border=1", u"&nbsp;", 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Tag(), u"table");
  EXPECT_EQ(t->Parent(), Body());
  EXPECT_EQ(t->GetAttribute(u"border"), u"1");
  EXPECT_EQ(BodyHtml().rfind("<p>abcd</p><table", 0), 0u) << BodyHtml();
  EXPECT_EQ(ByTag(t, u"thead").size(), 1u);
  EXPECT_EQ(ByTag(t, u"th").size(), 2u);
  EXPECT_EQ(ByTag(t, u"td").size(), 4u);
  // One heading row plus two body rows. The heading row counts as a row of the table.
  EXPECT_EQ(static_cast<TTableElement*>(t)->RowCount(), 3);
  for (TElement* c : ByTag(t, u"td")) {
    ASSERT_EQ(c->Count(), 1);
    // The entity in the cell text was parsed, so the cell holds one no-break space and not the six
    // characters "&nbsp;".
    EXPECT_EQ(c->Element(0)->Content(), u"\u00A0");
  }
  // A schema without tables: no table.
  Load("<p>ab|cd</p>");
  // Refusing table alone is enough for AddTable to return null and leave no part of a table
  // behind.
  Ed->SchemaCanAddTag = [](THtNode*, StringView Tag) { return Tag != u"table"; };
  EXPECT_EQ(Ed->AddTable(2, 2, u"", u"&nbsp;", 0), nullptr);
  EXPECT_TRUE(ByTag(Body(), u"table").empty());
}

namespace {

// GetCells takes the column first and the row second: (1, 0) is "b", (0, 1) is "d" and (2, 1) is
// "f". The paragraph behind the table gives the document text outside it.
const char* const k3x3 =
    "<table id=t><tr><td>a</td><td>b</td><td>c</td></tr>"
    "<tr><td>d</td><td>e</td><td>f</td></tr>"
    "<tr><td>g</td><td>h</td><td>i</td></tr></table><p>z</p>";

}  // namespace

// Merges a, b, d and e, splits the merged cell again, then takes both steps back. The table is
// looked up by its id after an edit, since the old pointer may no longer be in the tree.
TEST_F(EditorFixture, MergeAndUnmergeATwoByTwoBlock) {
  Load(std::string(k3x3));
  auto* T = static_cast<TTableElement*>(ById("t"));
  // Setting the two ends to cells switches the selection to CellMode, in which it covers the
  // rectangle between them: columns 0 to 1 and rows 0 to 1.
  Doc().Selection.SetStartElement(T->GetCells(0, 0));
  Doc().Selection.SetEndElement(T->GetCells(1, 1));
  ASSERT_TRUE(Doc().Selection.CellMode);
  Ed->History->Clear();
  Ed->MergeSelectedCells();
  EXPECT_EQ(Ed->History->Count(), 1);
  T = static_cast<TTableElement*>(ById("t"));
  TTableCell* m = T->GetCells(0, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ColSpan, 2);
  EXPECT_EQ(m->RowSpan(), 2);
  // Row 1 keeps only the cell outside the block.
  EXPECT_EQ(T->Row(1)->Count(), 1);
  // The content of the merged cells stays, in the merged cell.
  for (const char16_t* s : {u"a", u"b", u"d", u"e"})
    EXPECT_NE(m->GetInnerText().find(s), String::npos) << StringToUtf8(m->GetInnerText());
  // The grid keeps its three columns. "f" is now the single child of its row yet is still found at
  // column 2, because GetCells goes by grid position and not by child index.
  EXPECT_EQ(T->ColCount(), 3);
  EXPECT_EQ(T->GetCells(2, 1)->GetInnerText(), u"f");

  // Unmerging the cell at the caret gives single cells again.
  Doc().Selection.Clear();
  // With the selection cleared, the caret alone tells UnMergeSelectedCell which cell is meant, so
  // it is first put on the content of the merged cell.
  Ed->CarettoElement(m->NextLineElement(), 1, true, false);
  Ed->UnMergeSelectedCell();
  EXPECT_EQ(Ed->History->Count(), 2);
  T = static_cast<TTableElement*>(ById("t"));
  // The merge left 6 cells, the block and five others. Splitting the 2 by 2 block adds 3, which
  // makes 9.
  EXPECT_EQ(ByTag(T, u"td").size(), 9u);
  for (TElement* c : ByTag(T, u"td")) {
    EXPECT_EQ(static_cast<TTableCell*>(c)->ColSpan, 1);
    EXPECT_EQ(static_cast<TTableCell*>(c)->RowSpan(), 1);
  }
  Ed->Undo();
  Ed->Undo();
  EXPECT_EQ(ByTag(ById("t"), u"td").size(), 9u);
  // A search for "span" finds a leftover colspan as well as a leftover rowspan. The markup of this
  // test holds that word nowhere else.
  EXPECT_EQ(BodyHtml().find("span"), std::string::npos) << BodyHtml();
}

TEST_F(EditorFixture, MergeCuttingAMergedCellIsRefused) {
  // "d" spans columns 0 and 1: a rectangle of columns 1 and 2 would cut it.
  Load("<table id=t><tr><td>a</td><td>b</td><td>c</td></tr>"
       "<tr><td colspan=2>d</td><td>f</td></tr></table>");
  auto* T = static_cast<TTableElement*>(ById("t"));
  const std::string before = BodyHtml();
  // From "b" to "f", which is columns 1 to 2 in rows 0 to 1. The merge has to be refused before a
  // snapshot is taken, hence the count of 0.
  Doc().Selection.SetStartElement(T->GetCells(1, 0));
  Doc().Selection.SetEndElement(T->GetCells(2, 1));
  Ed->History->Clear();
  Ed->MergeSelectedCells();
  EXPECT_EQ(Ed->History->Count(), 0);
  EXPECT_EQ(BodyHtml(), before);
}

// Two outcomes of the same call. Without change tracking the only row goes and the table with it;
// with tracking the row stays in the tree and is marked.
TEST_F(EditorFixture, DeletingTheOnlyRowRecordsTheParentOrMarksItDeleted) {
  Load("<div id=box><table id=t><tr><td>a|b</td></tr></table><p>z</p></div>");
  Ed->History->Clear();
  Ed->DeleteTableRow(static_cast<TTableElement*>(ById("t")), 0);
  ASSERT_EQ(Ed->History->Count(), 1);
  // The step holds the code of the surrounding div. A table that is gone leaves no element of its
  // own to restore, so the snapshot has to be of its parent.
  EXPECT_EQ(StringToUtf8(Ed->History->Get(0).ElementCode).rfind("<div", 0), 0u)
      << StringToUtf8(Ed->History->Get(0).ElementCode);
  EXPECT_TRUE(ByTag(Body(), u"table").empty());
  // The caret stood in the removed cell and has to land on text that still exists.
  EXPECT_EQ(Ed->Current()->Content(), u"z");
  Ed->Undo();
  EXPECT_EQ(ByTag(Body(), u"td").size(), 1u);

  Load("<table id=t><tr><td>a|b</td></tr><tr><td>c</td></tr></table><p>z</p>");
  // Set after Load, so the table itself is not part of any tracked change.
  Ed->TrackChanges = true;
  Ed->Author = u"Ann";
  Ed->DeleteTableRow(static_cast<TTableElement*>(ById("t")), 0);
  std::vector<TElement*> rows = ByTag(Body(), u"tr");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->GetAttribute(u"class"), u"_deleted");
  // Checks just the start of the title, the author in bold and a space; what follows is left open.
  EXPECT_EQ(StringToUtf8(rows[0]->GetAttribute(u"title")).rfind("<b>Ann</b> ", 0), 0u);
  // The caret left the row for the next one.
  EXPECT_EQ(Ed->Current()->Content(), u"c");
}

// --- pointer

namespace {

// Puts the caret at Index to read its position, then turns document units into view pixels with
// the scale factor. The small offsets move the point off the caret's corner and into the line. The
// caret stays at Index, so a test that wants to see it move has to set it elsewhere first.
QPoint PointOf(THtmlEditor& Ed, TElement* E, int32_t Index) {
  Ed.CarettoElement(E, Index, true, false);
  const float s = Ed.Doc()->Surface().ScaleFactor();
  return QPoint(int((Ed.Caret.X + 1) * s), int((Ed.Caret.Y + 4) * s));
}

// ASSERT_TRUE can be used here because the function returns void; a failure leaves Show and not
// the test that called it. Grabbing the viewport draws the document, which pointer handling needs.
void Show(THtmlEditor& Ed) {
  Ed.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Ed, 3000));
  (void)Ed.viewport()->grab();
  QApplication::processEvents();
}

// Buttons are those held during the move: none for hovering, the left one for dragging. The event
// itself names no button, as Qt expects of a move. sendEvent delivers it before returning, so a
// local event object will do.
void MoveTo(QWidget* W, QPoint P, Qt::MouseButtons Buttons) {
  QMouseEvent move(QEvent::MouseMove, QPointF(P), W->mapToGlobal(QPointF(P)), Qt::NoButton,
                   Buttons, Qt::NoModifier);
  QApplication::sendEvent(W, &move);
}

}  // namespace

TEST_F(EditorFixture, TouchTapPlacesTheCaretOnRelease) {
  Load("<p>abcdef ghi</p>");
  Show(*Ed);
  TElement* t = TextOf("abcdef ghi");
  const QPoint at = PointOf(*Ed, t, 4);
  Ed->FTouchEnabled = true;
  Ed->TouchScroll = false;
  // PointOf left the caret at 4, the very place the tap aims at. Moving it to 1 makes the checks
  // after press and release tell something.
  Ed->CarettoElement(t, 1, true, false);
  QTest::mousePress(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // With touch on and TouchScroll off, the press alone leaves the caret where it was; the release
  // places it.
  EXPECT_EQ(Ed->Caret.CurrentChar, 1);
  QTest::mouseRelease(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(Ed->Current(), t);
  EXPECT_EQ(Ed->Caret.CurrentChar, 4);
}

TEST_F(EditorFixture, LongTapSelectsTheWordWithTheCaretAtItsStart) {
  Load("<p>abc defgh ijk</p>");
  Show(*Ed);
  TElement* t = TextOf("abc defgh ijk");
  // Position 7 is before the "f", inside "defgh", so the caret has to travel back to the start of
  // the word.
  const QPoint at = PointOf(*Ed, t, 7);
  Ed->FTouchEnabled = true;
  Ed->TouchScroll = false;
  Ed->CarettoElement(t, 1, true, false);
  Ed->GestureInput(264, Qt::GestureStarted, QPointF(at));
  // The word is already selected when the gesture starts, before the finger is lifted.
  EXPECT_EQ(Marked(), "<p>abc [|defgh] ijk</p>");
  Ed->GestureInput(264, Qt::GestureFinished, QPointF(at));
  QTest::mouseRelease(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // Position 5 is before the "d". The release at position 7 must not be taken as a tap that moves
  // the caret there.
  EXPECT_EQ(Ed->Caret.CurrentChar, 5);
}

// Finds the mark by hovering instead of by computed coordinates, so the test does not depend on
// where exactly a mark is drawn.
TEST_F(EditorFixture, ReleaseOnARowMarkInsertsARowWithOneSnapshot) {
  Ed->SetOptions(Ed->Options() + THtEditorOption::eoAddRowMarks);
  Load("<table id=t border=1><tr><td>a</td></tr><tr><td>b</td></tr></table><p>z</p>");
  Show(*Ed);
  auto* T = static_cast<TTableElement*>(ById("t"));
  const float s = Doc().Surface().ScaleFactor();
  // The pointer walks down the table's left edge until it is on a mark below a row.
  QPoint mark(-1, -1);
  // 3 units inside the table's left edge, scaled to pixels; the loop below then goes down one
  // pixel at a time.
  const int x = int((T->GetRealLeft() + 3) * s);
  for (int y = int(T->GetRealTop() * s); y < int((T->GetRealTop() + T->CalcHeight()) * s); ++y) {
    MoveTo(Ed->viewport(), QPoint(x, y), Qt::NoButton);
    // A value of 1 or more is a mark below a row. Mark 0 is passed over.
    if (T->AddRowMark >= 1) {
      mark = QPoint(x, y);
      break;
    }
  }
  ASSERT_GE(mark.x(), 0) << "no row mark found";
  // Kept before the click, because the table is looked up anew afterwards. The number is also the
  // index of the new row: mark 1 gives row 1, between "a" and "b".
  const int32_t at = T->AddRowMark;
  Ed->History->Clear();
  QTest::mousePress(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, mark);
  QTest::mouseRelease(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, mark);
  T = static_cast<TTableElement*>(ById("t"));
  EXPECT_EQ(T->RowCount(), 3);
  EXPECT_EQ(T->GetCells(0, at)->GetInnerText(), u"\u00A0");
  ASSERT_EQ(Ed->History->Count(), 1);
  EXPECT_EQ(StringToUtf8(Ed->History->Get(0).ElementCode).rfind("<table", 0), 0u);
}

// The press creates the table, the move sizes it and the release ends the mode. Columns, rows and
// attributes are set beforehand and read at the press.
TEST_F(EditorFixture, TableDrawingModeDrawsTheTableByTheDrag) {
  Load("<p>ab|</p>");
  Show(*Ed);
  TElement* t = TextOf("ab");
  const QPoint from = PointOf(*Ed, t, 3);
  Ed->CarettoElement(t, 3, true, false);
  Ed->NewTableCols = 3;
  Ed->NewTableRows = 2;
  Ed->AddTableAttributes = u"border=1";
  Ed->SetTableDrawMode(true);
  QTest::mousePress(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, from);
  TElement* T = Ed->TableDrawElement();
  ASSERT_NE(T, nullptr);
  // The attributes serve for one table and are emptied once used.
  EXPECT_TRUE(Ed->AddTableAttributes.empty());
  const float s = Doc().Surface().ScaleFactor();
  // The target lies 300 by 150 units from the top left corner of the table's outer box, which is
  // the size expected at the end.
  const QPoint to(int((T->GetRealLeft() + T->OuterRect.Left + 300) * s),
                  int((T->GetRealTop() + T->OuterRect.Top + 150) * s));
  MoveTo(Ed->viewport(), to, Qt::LeftButton);
  QTest::mouseRelease(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_FALSE(Ed->TableDrawMode());
  std::vector<TElement*> tables = ByTag(Body(), u"table");
  ASSERT_EQ(tables.size(), 1u);
  auto* table = static_cast<TTableElement*>(tables[0]);
  EXPECT_EQ(table->ColCount(), 3);
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->GetAttribute(u"border"), u"1");
  // The pointer moves in whole pixels, so the size is allowed to be off by up to 3 units.
  EXPECT_NEAR(table->CalcWidth(), 300, 3) << StringToUtf8(table->GetAttribute(u"style"));
  EXPECT_NEAR(table->CalcHeight(), 150, 3) << StringToUtf8(table->GetAttribute(u"style"));
}

// Gives the focus to another widget first, so that the press in the editor is the one that brings
// the focus back.
TEST_F(EditorFixture, AClickThatOnlyTakesTheFocusKeepsThePendingFormat) {
  QWidget other;
  other.setFocusPolicy(Qt::StrongFocus);
  other.show();
  Load("<p>abc|def</p>");
  Show(*Ed);
  other.activateWindow();
  other.setFocus();
  QApplication::processEvents();
  if (Ed->hasFocus()) GTEST_SKIP() << "the platform gave no other widget the focus";
  TElement* t = TextOf("abcdef");
  const QPoint at = PointOf(*Ed, t, 6);
  Ed->CarettoElement(t, 4, true, false);
  // Stands for a format chosen with nothing selected and waiting for the next typed text. Moving
  // the caret to position 6 would be a reason to drop it.
  Ed->TextStyle.fStyleChanged = true;
  QTest::mousePress(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(Ed->Caret.CurrentChar, 4);
  EXPECT_TRUE(Ed->TextStyle.fStyleChanged);
  QTest::mouseRelease(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// --- drops

TEST_F(EditorFixture, DroppedFilesAreLinkedPicturesAsOneUndo) {
  const std::string dir = Folder("drop1");
  std::vector<String> files;
  // All four files hold the same PNG bytes, so leaving out d.txt is decided by the file name and
  // not by the content.
  for (const char* n : {"a.png", "b.jpg", "c.gif", "d.txt"})
    files.push_back(Utf8ToString(WriteFile(dir, n, PngBytes())));
  Load("<p>ab|cd</p>");
  const std::string before = BodyHtml();
  Ed->History->Clear();
  TElement* t = TextOf("abcd");
  const QPoint at = PointOf(*Ed, t, 3);
  // The left alignment expected below belongs to a drop near the left edge. This checks that the
  // test's own point is there, so a wider layout fails here with a clear cause.
  ASSERT_LT(at.x(), Ed->width() / 5);
  Ed->DropFiles(files, TPoint{at.x(), at.y()});
  std::vector<TElement*> imgs = ByTag(Body(), u"img");
  ASSERT_EQ(imgs.size(), 3u);
  const char* names[] = {"a.png", "b.jpg", "c.gif"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(imgs[i]->GetAttribute(u"align"), u"left");
    // The pictures stand in the order in which the files were given, and each links to its file
    // instead of carrying its bytes.
    EXPECT_EQ(StringToUtf8(imgs[i]->GetAttribute(u"src")), "file://" + dir + "/" + names[i]);
  }
  EXPECT_EQ(Ed->History->Count(), 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(EditorFixture, DroppedFileAddressesAreEncoded) {
  const std::string dir = Folder("drop2");
  const String path = Utf8ToString(WriteFile(dir, "a b#.png", PngBytes()));
  Load("<p>ab|cd</p>");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdU16String(path))});
  // A drop away from the edge, so the picture is expected without an align attribute.
  Ed->DragDrop(data, QPointF(400, 5));
  std::vector<TElement*> imgs = ByTag(Body(), u"img");
  ASSERT_EQ(imgs.size(), 1u);
  // The space becomes %20 and the hash sign %23. Left as it is, the hash would start a fragment
  // and cut the address off after "a b".
  EXPECT_EQ(StringToUtf8(imgs[0]->GetAttribute(u"src")), "file://" + dir + "/a%20b%23.png");
  EXPECT_FALSE(imgs[0]->HasAttribute(u"align"));
}

TEST_F(EditorFixture, EmbeddedDropStopsWhereTheHandlerTakesIt) {
  const std::string dir = Folder("drop3");
  std::vector<String> files = {Utf8ToString(WriteFile(dir, "a.png", PngBytes())),
                               Utf8ToString(WriteFile(dir, "b.png", PngBytes()))};
  Ed->SetOptions(Ed->Options() + THtEditorOption::eoEmbedDroppedImages);
  Load("<p>ab|cd</p>");
  int calls = 0;
  // Setting Handled says that the handler has dealt with the picture itself.
  Ed->OnPrepareClipboardImageEx = [&](THtmlEditor*, TBytes&, bool& Handled) {
    ++calls;
    Handled = true;
  };
  Ed->History->Clear();
  Ed->DropFiles(files, TPoint{400, 5});
  // Two files were dropped and the handler ran once: after the first file is taken, the second is
  // not offered.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ByTag(Body(), u"img").empty());
  EXPECT_EQ(Ed->History->Count(), 0);
  // Without the handler both are embedded, as one undo step.
  Ed->OnPrepareClipboardImageEx = nullptr;
  Ed->DropFiles(files, TPoint{400, 5});
  std::vector<TElement*> imgs = ByTag(Body(), u"img");
  ASSERT_EQ(imgs.size(), 2u);
  // The files end in .png, yet the address says "bitmap", as with an empty format in
  // AddImageAtCursor.
  EXPECT_EQ(StringToUtf8(static_cast<TImageElement*>(imgs[0])->Url()).rfind("data:image/bitmap;base64,", 0),
            0u);
  EXPECT_EQ(Ed->History->Count(), 1);
  // A file that cannot be read ends the drop with its error.
  Load("<p>ab|cd</p>");
  EXPECT_THROW(Ed->DropFiles({Utf8ToString(dir + "/missing.png")}, TPoint{400, 5}),
               Exception);
  EXPECT_TRUE(ByTag(Body(), u"img").empty());
}

TEST_F(EditorFixture, DroppedTextAndHtmlAreNeverParsedRaw) {
  Load("<p>ab|cd</p>");
  TElement* t = TextOf("abcd");
  const QPoint at = PointOf(*Ed, t, 3);
  QMimeData text;
  text.setText(QStringLiteral("a<b"));
  Ed->History->Clear();
  Ed->DragDrop(text, QPointF(at));
  // The text lands between "ab" and "cd" as the literal characters "a<b", so the "<" is escaped in
  // the output.
  EXPECT_EQ(BodyHtml(), "<p>aba&lt;bcd</p>");
  EXPECT_EQ(Ed->History->Count(), 1);
  QMimeData html;
  // Markup with an event attribute and a script element. The picture has to arrive without the
  // attribute, and the script not at all.
  html.setHtml(QStringLiteral("<img src=x onerror=\"alert(1)\"><script>alert(2)</script>"));
  Ed->DragDrop(html, QPointF(at));
  EXPECT_EQ(BodyHtml().find("onerror"), std::string::npos) << BodyHtml();
  EXPECT_EQ(BodyHtml().find("script"), std::string::npos) << BodyHtml();
  EXPECT_EQ(ByTag(Body(), u"img").size(), 1u);
  EXPECT_EQ(Ed->History->Count(), 2);
}

// The cases build on each other. The picture starts floating left, the first drop turns it right,
// and the second has to bring it back, so neither result is there beforehand.
TEST_F(EditorFixture, DraggedPictureFloatsByTheEdgeItIsDroppedAt) {
  Load("<p>ab|cd <img id=i src=x.png width=20 height=20 style=\"float:left\"> tail text</p>");
  const float W = Doc().CalcWidth();
  struct Case {
    float X;
    const char* Float;
  } cases[] = {{0.75f * W, "right"}, {10, "left"}};
  for (const Case& c : cases) {
    TElement* img = ById("i");
    Ed->ElementDragEnded(img, TPointF{c.X, 5});
    img = ById("i");
    // The style attribute is checked first and the computed style after it, so a change that
    // reached just one of them is noticed.
    EXPECT_NE(AsciiLower(img->GetAttribute(u"style")).find(Utf8ToString(c.Float)), String::npos)
        << StringToUtf8(img->GetAttribute(u"style"));
    EXPECT_EQ(img->BaseStyle()->Float(), c.Float[0] == 'r' ? TFloat::fRight : TFloat::fLeft);
  }
}

// The style sets a width and no height. The width attribute is therefore replaced and goes, while
// the height attribute is still the sole source of the height and stays.
TEST_F(EditorFixture, ResizedPictureDropsTheAttributesItsCSSReplaces) {
  Load("<p>a<img id=i src=x.png width=20 height=20 style=\"width:40px\">b</p>");
  Ed->ElementResizeEnded(ById("i"));
  EXPECT_FALSE(ById("i")->HasAttribute(u"width"));
  EXPECT_TRUE(ById("i")->HasAttribute(u"height"));
}
