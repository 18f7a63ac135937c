// The table items: the grid picker's live table (inserted on hover, resized,
// kept by a click as one undo step, taken out when the drop-down closes), the
// property controls on a selected table, the merge button and the vertical
// alignment of selected cells.
#include <sstream>

#include "css/element_style.h"
#include "editor/items/edit_items_borders.h"
#include "editor/items/edit_items_insert.h"
#include "editor/items/edit_items_tables.h"
#include "layout/tables/table_element.h"
#include "panel_items_fixture.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

// Page, Grid and Hover go through Button, which is null until Open has run, so a test calls Open
// before any of them. SelectCells and Tables_ work on the edited document and need no open
// drop-down.
struct Tables : PanelItems {
  THtEditContextAddTable* Button = nullptr;

  // Shows the item in the panel and clicks it. An ASSERT in a helper ends the helper and not the
  // test, so a test goes on after a drop-down that failed to open.
  void Open() {
    Button = &Shown<THtEditContextAddTable>();
    Click(*Button);
    ASSERT_TRUE(Button->SubmenuShown());
  }
  THtDocument* Page() { return Button->Submenu()->Document(); }
  // The grid cell at column C, row R (from 0).
  TElement* Grid(int32_t C, int32_t R) {
    // The page is searched again on each call, so no cell pointer is kept between hovers.
    // TableGridCell turns away table cells outside the grid and fills c and r for those inside.
    for (TElement* e : All(Page(), [](TElement* e) { return e->Tag() == u"td"; })) {
      int32_t c = 0, r = 0;
      if (TableGridCell(e, c, r) && c == C && r == R) return e;
    }
    // The failure is recorded without stopping the test, since ASSERT cannot be used in a function
    // that returns a value.
    ADD_FAILURE() << "no grid cell " << C << "," << R;
    return nullptr;
  }
  void Hover(int32_t C, int32_t R) { Button->Submenu()->OnElementEnter(Grid(C, R)); }
  std::vector<TElement*> Tables_() {
    return All(Ed->Doc(), [](TElement* e) { return e->Tag() == u"table"; });
  }
  // Corners are given as column, then row, and both belong to the selection: 0, 0, 1, 1 takes two
  // by two cells. CellMode is not set here; it has to follow from the two ends lying in different
  // cells.
  void SelectCells(TTableElement* T, int32_t C0, int32_t R0, int32_t C1, int32_t R1) {
    Doc().Selection.SetStartElement(T->GetCells(C0, R0));
    Doc().Selection.SetEndElement(T->GetCells(C1, R1));
    ASSERT_TRUE(Doc().Selection.CellMode);
  }
};

TEST_F(Tables, GridHasTenColumnsOfEightRows) {
  Load("<p>he|llo</p>");
  Open();
  EXPECT_EQ(All(Page(),
                [](TElement* e) {
                  int32_t c = 0, r = 0;
                  return TableGridCell(e, c, r);
                })
                .size(),
            80u);
  EXPECT_NE(Grid(9, 7), nullptr);
  TElement* title = InDoc(Page(), u"title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(StringToUtf8(Trim(title->GetInnerText())), "1 x 1");
  EXPECT_EQ(Button->Id, u"addtable");
  EXPECT_EQ(StringToUtf8(InDoc(Panel->Document(), u"addtable")->GetAttribute(u"title")),
            "Insert table");
}

TEST_F(Tables, HoverInsertsALiveTableAndResizesIt) {
  Load("<p id=p>he|llo</p><p>next</p>");
  Open();
  Hover(0, 0);
  EXPECT_EQ(StringToUtf8(Trim(InDoc(Page(), u"title")->GetInnerText())), "1 x 1");
  auto tables = Tables_();
  ASSERT_EQ(tables.size(), 1u);
  auto* t = static_cast<TTableElement*>(tables[0]);
  EXPECT_EQ(t->RowCount(), 1);
  EXPECT_EQ(t->ColCount(), 1);
  // The style attribute keeps the table's own declarations (the live style
  // has its layout automatic while it is previewed).
  std::string style = StringToUtf8(t->GetAttribute(u"style"));
  std::erase(style, ' ');
  EXPECT_NE(style.find("width:100%"), std::string::npos) << style;
  EXPECT_NE(style.find("table-layout:fixed"), std::string::npos) << style;
  // The caret's paragraph went into the first cell and was unwrapped there.
  EXPECT_NE(BodyHtml().find("<td>hello"), std::string::npos) << BodyHtml();
  // The id belonged to the paragraph, so its absence shows that the text moved without its old
  // element.
  EXPECT_EQ(BodyHtml().find("id=\"p\""), std::string::npos) << BodyHtml();
  EXPECT_TRUE(Button->NeedRestore);

  Hover(3, 2);
  EXPECT_EQ(StringToUtf8(Trim(InDoc(Page(), u"title")->GetInnerText())), "4 x 3");
  // The list is read again after each hover, so the test does not rely on the same element living
  // through a resize. A size of 1 shows that the hover changed the live table and did not add
  // another.
  tables = Tables_();
  ASSERT_EQ(tables.size(), 1u);
  t = static_cast<TTableElement*>(tables[0]);
  EXPECT_EQ(t->ColCount(), 4);
  EXPECT_EQ(t->RowCount(), 3);
  Hover(5, 6);
  tables = Tables_();
  ASSERT_EQ(tables.size(), 1u);
  t = static_cast<TTableElement*>(tables[0]);
  EXPECT_EQ(t->ColCount(), 6);
  EXPECT_EQ(t->RowCount(), 7);
  EXPECT_EQ(StringToUtf8(Trim(InDoc(Page(), u"title")->GetInnerText())), "6 x 7");
  // The cells up to the pointer are checked, the others not.
  EXPECT_TRUE(IsChecked(Grid(5, 6)));
  EXPECT_TRUE(IsChecked(Grid(0, 0)));
  // One column too far, then one row too far, so each bound is tested by itself.
  EXPECT_FALSE(IsChecked(Grid(6, 6)));
  EXPECT_FALSE(IsChecked(Grid(5, 7)));
}

TEST_F(Tables, ClosingTakesTheLiveTableOut) {
  Load("<p id=p>he|llo</p><p>next</p>");
  // Body and undo count are taken before the drop-down opens, so that opening, both hovers and
  // closing have to cancel out together.
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  Open();
  Hover(2, 1);
  Hover(4, 4);
  ASSERT_EQ(Tables_().size(), 1u);
  Click(*Button);
  EXPECT_FALSE(Button->SubmenuShown());
  EXPECT_EQ(BodyHtml(), before);
  EXPECT_EQ(Ed->History->Count(), undo);
  EXPECT_FALSE(Ed->DisableHistory());
  EXPECT_FALSE(Doc().HideSelection);
}

TEST_F(Tables, AGridClickKeepsTheTableAsOneUndoStep) {
  Load("<p id=p>he|llo</p><p>next</p>");
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  Open();
  Hover(1, 1);
  // The hover has already put the table into the document, and the click keeps it as it stands.
  // The click also closes the drop-down, with no second click on the button.
  Button->Submenu()->OnElementClick(Grid(1, 1), THtMouseButton::mbLeft, 0);
  EXPECT_FALSE(Button->SubmenuShown());
  auto tables = Tables_();
  ASSERT_EQ(tables.size(), 1u);
  auto* t = static_cast<TTableElement*>(tables[0]);
  EXPECT_EQ(t->ColCount(), 2);
  EXPECT_EQ(t->RowCount(), 2);
  EXPECT_EQ(StringToUtf8(t->GetAttribute(u"width")), "100%");
  EXPECT_EQ(StringToUtf8(t->GetAttribute(u"cellpadding")), "2");
  // The insertion on hover and the click count as one step together, so a single Undo brings back
  // the paragraph with its id.
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(Tables, NoTableInARowOrRowGroup) {
  Load("<table id=t><tbody id=g><tr id=r><td>a|b</td></tr></tbody></table><p>z</p>");
  const std::string before = BodyHtml();
  Open();
  // The current element is moved to the row after the drop-down opened, so it is the hover that
  // meets it. The assertion guards the premise: with the caret in the cell, a hover would insert a
  // nested table, as the next test shows.
  Ed->SetCurrent(ById("r"));
  ASSERT_EQ(Ed->Current(), ById("r"));
  Hover(1, 1);
  EXPECT_EQ(Tables_().size(), 1u);
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(Tables, ACaretInACellNestsTheTableInTheCell) {
  Load("<table id=t><tr><td id=c>a|b</td><td>x</td></tr></table><p>z</p>");
  Open();
  // This asks for two columns and one row, the same shape as the outer table, so it is the parent
  // check below that tells the two apart.
  Hover(1, 0);
  auto tables = Tables_();
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[1]->Parent(), ById("c"));
  // The outer table kept its shape.
  EXPECT_EQ(static_cast<TTableElement*>(ById("t"))->ColCount(), 2);
  Click(*Button);
  EXPECT_EQ(Tables_().size(), 1u);
}

TEST_F(Tables, ACellSelectionEditsThatTableWithoutGrid) {
  Load(
      "<table id=t width=\"300\"><tr><td>|a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>"
      "</table><p>z</p>");
  auto* T = static_cast<TTableElement*>(ById("t"));
  SelectCells(T, 0, 0, 1, 1);
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  Open();
  EXPECT_EQ(InDoc(Page(), u"main"), nullptr);
  EXPECT_NE(InDoc(Page(), u"tableborder"), nullptr);
  EXPECT_EQ(Button->EditorElement, ById("t"));
  EXPECT_EQ(StringToUtf8(InDoc(Panel->Document(), u"addtable")->GetAttribute(u"title")),
            "Table properties");
  // A pixel width is another unit: no width button is checked.
  EXPECT_EQ(Button->CurrentWidth, -1);
  for (const char16_t* id : {u"w50", u"w75", u"w100", u"wauto"})
    EXPECT_FALSE(IsChecked(InDoc(Page(), id)));
  ClickIn(*Button, u"lw3");
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"border")), "3");
  // T still points to the same element: property clicks edit the table in place, and its border
  // width follows the attribute.
  EXPECT_EQ(T->CellBorderWidth, 3);
  EXPECT_TRUE(IsChecked(InDoc(Page(), u"lw3")));
  // The pixel width stays until a width button is clicked.
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"width")), "300");
  ClickIn(*Button, u"w50");
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"width")), "50%");
  EXPECT_TRUE(IsChecked(InDoc(Page(), u"w50")));
  ClickIn(*Button, u"wauto");
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"width")), "");
  ClickIn(*Button, u"sp4");
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"cellspacing")), "4");
  // Steps on from the value before it: 4 was just clicked, so the result is 6. The order of these
  // clicks matters.
  ClickIn(*Button, u"mp");
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"cellspacing")), "6");
  ClickIn(*Button, u"pp");
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"cellpadding")),
            std::to_string(Button->CurrentPadding));
  ClickIn(*Button, u"lw0");
  // Width 0 is stored by dropping the attribute, hence the test for its presence.
  EXPECT_FALSE(ById("t")->HasAttribute(u"border"));
  EXPECT_EQ(T->CellBorderWidth, 0);
  // A checked control changes no value but writes the settings again.
  ClickIn(*Button, u"sp4");
  ClickIn(*Button, u"sp4");
  EXPECT_EQ(Button->CurrentSpacing, 4);
  // The attribute is changed behind the back of the button, which still holds 4. A click on the
  // checked control has to write 4 over the 9; if it were skipped as no change, the 9 would
  // remain.
  ById("t")->SetAttribute(u"cellspacing", u"9");
  ClickIn(*Button, u"sp4");
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"cellspacing")), "4");
  // Closing keeps the changes as one undo step.
  Click(*Button);
  EXPECT_FALSE(Button->SubmenuShown());
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(Tables, PaletteColoursTheBorder) {
  Load("<table id=t border=1><tr><td>|a</td><td>b</td></tr></table><p>z</p>");
  SelectCells(static_cast<TTableElement*>(ById("t")), 0, 0, 1, 0);
  Open();
  std::vector<TElement*> swatches =
      All(Page(), [](TElement* e) { return e->GetAttribute(u"id") == u"c"; });
  ASSERT_EQ(swatches.size(), 70u);
  // The 70 swatches share one id, so this one is picked by position. Index 61 is #ff0000 and
  // depends on the palette's order.
  Button->Submenu()->OnElementClick(swatches[61], THtMouseButton::mbLeft, 0);
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"bordercolor")), "#ff0000");
  EXPECT_NE(StyleOf("t").find("border-color: #ff0000"), std::string::npos) << StyleOf("t");
  // A cancelled dialog still writes the settings and keeps the colour.
  ClickIn(*Button, u"other");
  // No answer was queued, so the dialog counts as cancelled; Asked shows that it did open.
  EXPECT_EQ(Dialogs->Asked, 1);
  EXPECT_EQ(Button->CurrentColor, 0xFFFF0000u);
  ClickIn(*Button, u"auto");
  EXPECT_EQ(StringToUtf8(ById("t")->GetAttribute(u"bordercolor")), "#000000");
}

TEST_F(Tables, MergeButtonShowsForACellSelectionAndMerges) {
  Load("<table id=t><tr><td>|a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table><p>z</p>");
  const THtEditorRef ref = QtEditorRef(Ed.get());
  EXPECT_FALSE(THtEditContextMergeCells::IsApplicable(ref, false));
  auto* T = static_cast<TTableElement*>(ById("t"));
  SelectCells(T, 0, 0, 1, 1);
  EXPECT_TRUE(THtEditContextMergeCells::IsApplicable(ref, false));
  auto& merge = Shown<THtEditContextMergeCells>();
  EXPECT_EQ(merge.Id, u"mergecells");
  EXPECT_EQ(StringToUtf8(InDoc(Panel->Document(), u"mergecells")->GetAttribute(u"title")),
            "Merge Cells");
  Click(merge);
  // The table is looked up again by id, so the check does not depend on the pointer from before
  // the merge.
  T = static_cast<TTableElement*>(ById("t"));
  EXPECT_EQ(T->GetCells(0, 0)->ColSpan, 2);
}

TEST_F(Tables, TheActiveVerticalAlignmentClickedAgainDoesNothing) {
  Load("<table id=t><tr><td id=a>|a</td><td id=b>b</td></tr></table><p>z</p>");
  SelectCells(static_cast<TTableElement*>(ById("t")), 0, 0, 1, 0);
  auto& middle = Shown<THtEditContexAlignMiddle>();
  Click(middle);
  for (const char* id : {"a", "b"})
    EXPECT_EQ(ById(id)->BaseStyle()->VerticalAlign(), TVAlign::vaMiddle) << id;
  EXPECT_TRUE(InDoc(Panel->Document(), u"alignmiddle")->HasClass(u"active"));
  // Both snapshots are taken after the first click and hold the aligned state. The second click
  // must neither switch it off nor add an undo step that changes nothing.
  const std::string html = BodyHtml();
  const int32_t undo = Ed->History->Count();
  Click(middle);
  EXPECT_EQ(BodyHtml(), html);
  EXPECT_EQ(Ed->History->Count(), undo);
}

// "htcli edit" reaches both panels through item:ID[:ENTRY] and hover:ID:ENTRY,
// its dialogs answered by --answer.
TEST(TablesCli, EditOperationsReachThePanels) {
  // The three runs below read this same file, and the last expects the original text, so no run
  // may write its edits back.
  const std::string file = TempFile("panels_cli.html", "<p id=\"p\">hello</p><p>next</p>");
  int status = -1;
  std::string out = RunCommand(
      Htcli("edit '" + file + "' --tree hover:addtable:2@1 item:addtable:2@1 undo"), &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  std::vector<std::string> bodies;
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("body: ", 0) == 0) bodies.push_back(l);
  // One body line is printed for each operation, in order: the hover, the click and the undo.
  ASSERT_EQ(bodies.size(), 3u) << out;
  EXPECT_NE(bodies[0].find("<table"), std::string::npos) << out;
  EXPECT_NE(bodies[1].find("<table"), std::string::npos) << out;
  // The comparison with false means that the row break has to be found, so the table has two rows
  // or more.
  EXPECT_EQ(bodies[1].find("</tr><tr>") == std::string::npos, false) << out;
  EXPECT_EQ(bodies[2].find("<table"), std::string::npos) << out;

  out = RunCommand(
      Htcli("edit '" + file + "' --answer '#123456' item:border:all item:border:other"), &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("border-top:"), std::string::npos) << out;
  EXPECT_NE(out.find("#123456"), std::string::npos) << out;
  EXPECT_EQ(out.find("error:"), std::string::npos) << out;
  // No answer left: the colour dialog is cancelled and nothing changes.
  out = RunCommand(Htcli("edit '" + file + "' item:border:other"), &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("body: <p id=\"p\">hello</p><p>next</p>\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace httest
