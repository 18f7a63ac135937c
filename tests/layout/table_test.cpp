// Tables: the grid of cells with spans, table attributes, column widths, row
// heights, painting order, editing before and after HTML, and the text export.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/values/format_settings.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout/tables/table_element.h"
#include "layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

struct TableTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;

  void SetUp() override { Config.Start(); }
  void Layout(StringView Html, int32_t Width = 400) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(LayoutTestPage(Html));
    Doc->CalcSize(Width, 300);
  }
  TTableElement* Table() {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* t = dynamic_cast<TTableElement*>(n)) return t;
    ADD_FAILURE() << "no table";
    return nullptr;
  }
  TElement* ById(StringView Id) { return ElementById(*Doc, Id); }
  TTableCell* Cell(StringView Id) { return dynamic_cast<TTableCell*>(ById(Id)); }
  // The table's inner HTML with the white space between tags dropped.
  String Html() {
    String s = Table()->InnerHTML();
    String r;
    for (size_t i = 0; i < s.size(); ++i) {
      if ((s[i] == u'\n' || s[i] == u'\r')) continue;
      r += s[i];
    }
    return r;
  }
};
HT_ENGINE_ROLES(TableTest);

// --- grid

TEST_P(TableTest, ColspanGrid) {
  Layout(u"<table><tr><td id=a colspan=2>a<td id=b>b<tr><td id=c colspan=2>c<td id=d>d</table>");
  TTableElement* t = Table();
  EXPECT_EQ(t->ColCount(), 3);
  EXPECT_EQ(t->RowCount(), 2);
  EXPECT_EQ(Cell(u"a")->Col, 0);
  EXPECT_EQ(Cell(u"a")->ColSpan, 2);
  EXPECT_EQ(Cell(u"c")->Col, 0);
  EXPECT_EQ(Cell(u"b")->Col, 2);
  EXPECT_EQ(Cell(u"d")->Col, 2);
}

TEST_P(TableTest, SpanPastLastColumnKeepsItsSpan) {
  Layout(u"<table><tr><td>a<td id=b colspan=3>b</table>");
  EXPECT_EQ(Table()->ColCount(), 2);
  EXPECT_EQ(Cell(u"b")->Col, 1);
  EXPECT_EQ(Cell(u"b")->ColSpan, 3);
}

TEST_P(TableTest, TooManyColumns) {
  String row;
  for (int i = 0; i < 2048; ++i) row += u"<td>";
  Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  try {
    Doc->Parse(LayoutTestPage(u"<table><tr>" + row + u"</table>"));
    Doc->CalcSize(400, 300);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(httest::U8(e.Message()), "Too many table columns");
  }
}

// Tables nested past 64 levels end the layout with a message that says so (the
// parser flattens what is deeper still into rows of thousands of cells, whose
// column limit told of columns); 60 levels lay out.
TEST_P(TableTest, TablesNestedTooDeeply) {
  const auto nested = [](int n) {
    String s;
    for (int i = 0; i < n; ++i) s += u"<table><tr><td>";
    s += u"x";
    for (int i = 0; i < n; ++i) s += u"</td></tr></table>";
    return s;
  };
  for (const int n : {70, 10000}) {
    SCOPED_TRACE(n);
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    try {
      Doc->Parse(LayoutTestPage(nested(n)));
      Doc->CalcSize(400, 300);
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(httest::U8(e.Message()), "Tables nested too deeply (more than 64 levels)");
    }
  }
  Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  Doc->Parse(LayoutTestPage(nested(60)));
  EXPECT_NO_THROW(Doc->CalcSize(400, 300));
}

TEST_P(TableTest, RowIndexOutOfRange) {
  Layout(u"<table><tr><td>a</table>");
  TTableElement* t = Table();
  EXPECT_NE(t->GetCells(0, 0), nullptr);
  try {
    t->GetCells(0, t->RowCount());
    FAIL() << "no error";
  } catch (const ERangeError& e) {
    EXPECT_EQ(httest::U8(e.Message()), "Table row index out of range");
  }
}

TEST_P(TableTest, SpanAttributes) {
  Layout(
      u"<table><tr><td id=z colspan=0>a<td id=big colspan=5000>b<td id=r rowspan=3>c"
      u"<tr><td>d<td id=bad rowspan=x>e</table>");
  EXPECT_EQ(Cell(u"z")->ColSpan, 1);
  EXPECT_EQ(Cell(u"big")->ColSpan, 1024);
  EXPECT_EQ(Cell(u"r")->RowSpan(), 2);
  EXPECT_EQ(Cell(u"bad")->RowSpan(), 1);
}

TEST_P(TableTest, BorderAttribute) {
  const struct {
    const char16_t* Attr;
    int32_t Width;
  } cases[] = {{u"border", 1}, {u"border=\"0\"", 0}, {u"border=\"x\"", 0}, {u"border=3", 3}};
  for (const auto& c : cases) {
    Layout(String(u"<table ") + c.Attr + u"><tr><td>a</table>");
    EXPECT_EQ(Table()->CellBorderWidth, c.Width) << httest::U8(c.Attr);
  }
}

// The table's cell padding and its border attribute fill only the sides no
// rule of the cell sets: a style sheet's padding and border win, side by side.
TEST_P(TableTest, CellDefaultsGoToTheSidesRulesLeaveUnset) {
  Layout(
      u"<style>td{padding:4px 6px} td.x{border:3px solid red} td.t{padding-top:9px}"
      u" td.b{border-bottom:2px solid} td.w{border-width:5px}</style>"
      u"<table border=1 cellpadding=7><tr><td id=a>a<td id=x class=x>x<th id=h>h</table>"
      u"<table cellpadding=7><tr><td id=t class=t>t<td id=p style='padding:0'>p</table>"
      u"<table border=2><tr><td id=b class=b>b<td id=w class=w>w</table>");
  struct Edges {
    float T, R, B, L;
  };
  auto padding = [&](StringView Id) {
    TElement* e = ById(Id);
    return Edges{e->PaddingTop, e->PaddingRight(), e->PaddingBottom, e->PaddingLeft()};
  };
  auto border = [&](StringView Id) {
    TElement* e = ById(Id);
    return Edges{e->BorderTop, e->BorderRight, e->BorderBottom, e->BorderLeft};
  };
  const struct {
    const char16_t* Id;
    Edges Padding, Border;
  } cases[] = {
      {u"a", {4, 6, 4, 6}, {1, 1, 1, 1}},  // the sheet's padding, the attribute's border
      {u"x", {4, 6, 4, 6}, {3, 3, 3, 3}},  // the class's border
      {u"h", {7, 7, 7, 7}, {1, 1, 1, 1}},  // a th: no rule, the table's both
      {u"t", {9, 6, 4, 6}, {0, 0, 0, 0}},
      {u"p", {0, 0, 0, 0}, {0, 0, 0, 0}},  // padding 0 is set
      {u"b", {4, 6, 4, 6}, {2, 2, 2, 2}},  // the rule's bottom, the table's others
      {u"w", {4, 6, 4, 6}, {5, 5, 5, 5}},  // a width alone: the table's style, the rule's width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(httest::U8(c.Id));
    const Edges p = padding(c.Id), b = border(c.Id);
    EXPECT_EQ(std::vector<float>({p.T, p.R, p.B, p.L}),
              std::vector<float>({c.Padding.T, c.Padding.R, c.Padding.B, c.Padding.L}));
    EXPECT_EQ(std::vector<float>({b.T, b.R, b.B, b.L}),
              std::vector<float>({c.Border.T, c.Border.R, c.Border.B, c.Border.L}));
  }
  EXPECT_EQ(ById(u"x")->BaseStyle()->BorderTopColor(), 0xFFFF0000u);
  // The defaults follow a change of the attributes.
  Table()->SetAttribute(u"cellpadding", u"3");
  Doc->CalcSize(400, 300);
  EXPECT_FLOAT_EQ(ById(u"h")->PaddingTop, 3);
  EXPECT_FLOAT_EQ(ById(u"a")->PaddingTop, 4);
}

TEST_P(TableTest, HeadOnlyAndImplicitBody) {
  Layout(u"<table><thead><tr><td>a<tr><td>b</thead></table>");
  EXPECT_TRUE(Table()->Header.empty());
  EXPECT_EQ(Table()->Body.size(), 2u);
  Layout(u"<table><tr id=r1><td>a<tr id=r2><td>b</table>");
  TTableElement* t = Table();
  ASSERT_EQ(t->TBodies.size(), 1u);
  EXPECT_EQ(ById(u"r1")->Parent(), t->TBodies[0]);
  EXPECT_EQ(ById(u"r2")->Parent(), t->TBodies[0]);
}

TEST_P(TableTest, ColumnDescriptorsSetColCount) {
  Layout(u"<table><col><col span=2><tr><td>a</table>");
  EXPECT_EQ(Table()->ColCount(), 3);
  EXPECT_EQ(Table()->ColDescCount, 3);
}

// Every cell's grid column, and the table's column count, for markup of spans
// and column descriptors.
TEST_P(TableTest, GridColumns) {
  const struct {
    const char* Name;
    const char16_t* Html;
    int32_t ColCount;
    std::vector<std::pair<const char16_t*, int32_t>> Cols;
  } cases[] = {
      {"a span alone adds no column", u"<table><tr><td id=a colspan=3>a</table>", 1, {{u"a", 0}}},
      {"descriptors declare the span's columns",
       u"<table><col><col><col><tr><td id=a colspan=3>a</table>", 3, {{u"a", 0}}},
      {"a span ends after its last row",
       u"<table><tr><td>a<td>b<td rowspan=2>c<tr><td id=d>d<td id=e>e<tr><td id=f>f</table>", 3,
       {{u"d", 0}, {u"e", 1}, {u"f", 0}}},
      // The rows beside a span end before it: the span still ends after its
      // third row, and the last row's third cell takes the free third column.
      {"short rows beside a span",
       u"<table><tr><td>a<td>b<td id=c rowspan=3>c<tr><td id=d>d<tr><td id=e>e<td id=f>f"
       u"<tr><td id=g>g<td id=h>h<td id=i>i</table>",
       3, {{u"c", 2}, {u"d", 0}, {u"e", 0}, {u"f", 1}, {u"g", 0}, {u"h", 1}, {u"i", 2}}},
      {"a short row beside two spans",
       u"<table><tr><td rowspan=2>a<td>b<td rowspan=3>c<tr><td id=d>d<tr><td id=e>e<td id=f>f"
       u"<td id=g>g</table>",
       4, {{u"d", 1}, {u"e", 0}, {u"f", 1}, {u"g", 3}}},
      {"a short row below a span in the last column",
       u"<table><tr><td>a<td>b<td rowspan=2>c<tr><td id=d>d<tr><td id=e>e<td id=f>f<td id=g>g"
       u"</table>",
       3, {{u"d", 0}, {u"e", 0}, {u"f", 1}, {u"g", 2}}},
      {"an empty row beside a span",
       u"<table><tr><td>a<td rowspan=2>b<tr><tr><td id=c>c<td id=d>d</table>", 2,
       {{u"c", 0}, {u"d", 1}}},
      {"a column span that spans rows past the last column",
       u"<table><tr><td id=a colspan=3 rowspan=2>a<tr><td id=b>b<tr><td id=c>c<td id=d>d</table>",
       2, {{u"a", 0}, {u"b", 1}, {u"c", 0}, {u"d", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Layout(c.Html);
    EXPECT_EQ(Table()->ColCount(), c.ColCount);
    for (const auto& [id, col] : c.Cols) EXPECT_EQ(Cell(id)->Col, col) << httest::U8(id);
  }
}

TEST_P(TableTest, RowSpanStopsAtTheLastRow) {
  Layout(u"<table><tr><td>a<tr><td id=s rowspan=9>b<tr><td>c</table>");
  EXPECT_EQ(Cell(u"s")->RowSpan(), 2);
}

// A span ends with its row group: a body's cell does not reach into the footer,
// whose cells keep their columns.
TEST_P(TableTest, RowSpanStopsAtTheEndOfItsGroup) {
  Layout(
      u"<table><tbody><tr><td id=s rowspan=3>a<td>b<tr><td>c</tbody>"
      u"<tfoot><tr><td id=f>d</tfoot></table>");
  EXPECT_EQ(Cell(u"s")->RowSpan(), 2);
  EXPECT_EQ(Cell(u"f")->Col, 0);
}

TEST_P(TableTest, ColumnDescriptorSpans) {
  const struct {
    const char16_t* Span;
    int32_t Descriptors;
  } cases[] = {{u"0", 0}, {u"-2", 0}, {u"x", 1}, {u"1", 1}, {u"3", 3}};
  for (const auto& c : cases) {
    Layout(String(u"<table><col span=\"") + c.Span + u"\"><tr><td>a</table>");
    EXPECT_EQ(Table()->ColDescCount, c.Descriptors) << httest::U8(c.Span);
  }
}

// The border attribute's width and style on every cell side.
TEST_P(TableTest, BorderAttributeBordersTheCells) {
  const struct {
    const char16_t* Attr;
    float Width;
  } cases[] = {{u"border=\"\"", 1}, {u"border=\"0\"", 0}, {u"border=2", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(httest::U8(c.Attr));
    Layout(String(u"<table ") + c.Attr + u"><tr><td id=a>a</table>");
    TElement* a = ById(u"a");
    EXPECT_EQ(std::vector<float>({a->BorderTop, a->BorderRight, a->BorderBottom, a->BorderLeft}),
              std::vector<float>(4, c.Width));
    if (c.Width > 0) {
      EXPECT_EQ(a->BaseStyle()->BorderTopStyle(), TLineStyle::lsSolid);
      EXPECT_EQ(a->BaseStyle()->BorderSideStyle(3), TLineStyle::lsSolid);
    }
  }
}

// --- widths and heights

TEST_P(TableTest, TwoRowsInsideSpacing) {
  Layout(
      u"<table style=\"border-spacing:2px\"><tr><td style=\"height:20px;padding:0\"></td></tr>"
      u"<tr><td style=\"height:20px;padding:0\"></td></tr></table>");
  EXPECT_FLOAT_EQ(Table()->InnerHeight, 46);
}

TEST_P(TableTest, BorderSpacingTwoValues) {
  Layout(u"<table style=\"border-spacing:4px 8px\"><tr><td>a</table>");
  EXPECT_EQ(Table()->HCellSpacing, 4);
  EXPECT_EQ(Table()->VCellSpacing, 8);
  Layout(u"<table style=\"border-spacing:4px 8px;border-collapse:collapse\"><tr><td>a</table>");
  EXPECT_EQ(Table()->HCellSpacing, 0);
  EXPECT_EQ(Table()->VCellSpacing, 0);
}

// The spacing is whole pixels, halves rounded to even (2.5 gives 2, 3.5 gives 4).
TEST_P(TableTest, BorderSpacingHalvesRoundToEven) {
  struct Case {
    const char16_t* Spacing;
    int32_t H, V;
  } cases[] = {{u"2.5px", 2, 2}, {u"3.5px 0.5px", 4, 0}, {u"1.5px 2.5px", 2, 2}, {u"2.6px", 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(httest::U8(c.Spacing));
    Layout(String(u"<table style=\"border-spacing:") + c.Spacing + u"\"><tr><td>a</table>");
    EXPECT_EQ(Table()->HCellSpacing, c.H);
    EXPECT_EQ(Table()->VCellSpacing, c.V);
  }
}

// Auto side margins are part of the table's box: margin: 0 auto centres a
// 100 px table in 400 px (its border box was -200 px wide).
TEST_P(TableTest, AutoMarginsCentreTheTable) {
  Layout(u"<table id=t style=\"margin:0 auto;width:100px\"><tr><td>a</td></tr></table>");
  const TRectF box = DocumentBorderBox(ById(u"t"));
  EXPECT_FLOAT_EQ(box.Left, 150);
  EXPECT_FLOAT_EQ(box.Right - box.Left, 100);
}

TEST_P(TableTest, FixedWidthCells) {
  Layout(
      u"<table style=\"border-spacing:0\"><tr><td id=a style=\"padding:0\"><div "
      u"style=\"width:50px;height:10px\"></div><td id=b style=\"padding:0\"><div "
      u"style=\"width:70px;height:10px\"></div></table>");
  TTableElement* t = Table();
  ASSERT_NE(t->Columns, nullptr);
  EXPECT_FLOAT_EQ(t->Columns->Pixels(0), 50);
  EXPECT_FLOAT_EQ(t->Columns->Pixels(1), 70);
  EXPECT_FLOAT_EQ(Cell(u"b")->OuterRect.Left, 50);
}

TEST_P(TableTest, TooNarrowGoesToMinimums) {
  Layout(
      u"<table style=\"border-spacing:0\"><tr><td style=\"padding:0\"><div "
      u"style=\"width:150px\"></div><td style=\"padding:0\"><div style=\"width:200px\"></div>"
      u"</table>",
      200);
  TTableElement* t = Table();
  EXPECT_FLOAT_EQ(t->Columns->Pixels(0), 150);
  EXPECT_FLOAT_EQ(t->Columns->Pixels(1), 200);
  EXPECT_FLOAT_EQ(t->InnerWidth, 350);
}

TEST_P(TableTest, PercentColumnWithTwoAutos) {
  Layout(
      u"<table style=\"width:400px;border-spacing:0;box-sizing:content-box\"><tr>"
      u"<td style=\"width:30%;padding:0\"></td>"
      u"<td style=\"padding:0\"><div style=\"width:20px\"></div></td>"
      u"<td style=\"padding:0\"><div style=\"width:60px\"></div></td></table>",
      500);
  TTableElement* t = Table();
  EXPECT_NEAR(t->Columns->Pixels(0), 120, 0.5);
  EXPECT_NEAR(t->Columns->Pixels(1) + t->Columns->Pixels(2), 280, 0.5);
  EXPECT_NEAR(t->Columns->Pixels(2) / t->Columns->Pixels(1), 3, 0.05);
}

TEST_P(TableTest, PercentagesOverHundredScaled) {
  Layout(
      u"<table style=\"width:300px;border-spacing:0;box-sizing:content-box\"><tr>"
      u"<td style=\"width:100%;padding:0\"></td><td style=\"width:100%;padding:0\"></td>"
      u"</table>");
  TTableElement* t = Table();
  EXPECT_NEAR(t->Columns->Pixels(0), 150, 0.5);
  EXPECT_NEAR(t->Columns->Pixels(1), 150, 0.5);
}

TEST_P(TableTest, ColspanWidensAutoColumns) {
  Layout(
      u"<table style=\"border-spacing:0\"><tr><td style=\"width:40px;padding:0\"></td>"
      u"<td style=\"padding:0\"><div style=\"width:10px\"></div></td>"
      u"<tr><td colspan=2 style=\"padding:0\"><div style=\"width:150px\"></div></td></table>");
  TTableElement* t = Table();
  EXPECT_FLOAT_EQ(t->Columns->Pixels(0), 40);
  EXPECT_FLOAT_EQ(t->Columns->Pixels(1), 110);
}

TEST_P(TableTest, FixedLayoutReadsHeaderOnly) {
  Layout(
      u"<table style=\"table-layout:fixed;width:200px;border-spacing:0;box-sizing:content-box\">"
      u"<thead><tr><td style=\"width:50px;padding:0\">h<td style=\"padding:0\">h</td></tr></thead>"
      u"<tr><td style=\"padding:0\"><div style=\"width:180px\"></div><td>x</table>");
  TTableElement* t = Table();
  EXPECT_FLOAT_EQ(t->Columns->Pixels(0), 50);
  EXPECT_FLOAT_EQ(t->Columns->Pixels(1), 150);
}

// The automatic columns of a fixed table share what the set columns leave
// equally, also when their header text is wider than the room.
TEST_P(TableTest, FixedLayoutSharesRoomEquallyBesidePercentColumn) {
  Layout(
      u"<table style=\"table-layout:fixed;width:600px;border-spacing:0;border-collapse:collapse\">"
      u"<col style=\"width:40%\"><col><col><col>"
      u"<thead><tr><th style=\"padding:0\"><th style=\"padding:0\">Xprinter XP-365B"
      u"<th style=\"padding:0\">G500<th style=\"padding:0\">Zebra ZD220, thermal transfer printer"
      u"</thead><tr><td>a<td>b<td>c<td>d</table>");
  TTableElement* t = Table();
  EXPECT_NEAR(t->Columns->Pixels(0), 240, 0.01);
  for (int32_t i = 1; i < 4; ++i) EXPECT_NEAR(t->Columns->Pixels(i), 120, 0.01) << i;
}

TEST_P(TableTest, RowspanExtraSplitEvenly) {
  Layout(
      u"<table style=\"border-spacing:0\"><tr id=r1><td rowspan=2 style=\"padding:0\"><div "
      u"style=\"height:100px;width:5px\"></div><td style=\"padding:0\"><div "
      u"style=\"height:20px\"></div><tr id=r2><td style=\"padding:0\"><div "
      u"style=\"height:20px\"></div></table>");
  EXPECT_FLOAT_EQ(ById(u"r1")->CalcHeight(), 50);
  EXPECT_FLOAT_EQ(ById(u"r2")->CalcHeight(), 50);
}

TEST_P(TableTest, VerticalAlignOffsets) {
  const struct {
    const char16_t* Align;
    float Offset;
  } cases[] = {{u"middle", 20}, {u"top", 0}, {u"bottom", 40}, {u"baseline", 20}};
  for (const auto& c : cases) {
    Layout(String(u"<table style=\"border-spacing:0\"><tr><td style=\"padding:0\"><div "
                  u"style=\"height:60px\"></div><td id=c style=\"padding:0;vertical-align:") +
           c.Align + u"\"><div style=\"height:20px\"></div></table>");
    EXPECT_FLOAT_EQ(Cell(u"c")->VDelta, c.Offset) << httest::U8(c.Align);
    // A cell made as tall by its own height aligns its content alike.
    Layout(String(u"<table style=\"border-spacing:0\"><tr><td id=c style=\"padding:0;height:60px;"
                  u"vertical-align:") +
           c.Align + u"\"><div style=\"height:20px\"></div></table>");
    EXPECT_FLOAT_EQ(Cell(u"c")->VDelta, c.Offset) << httest::U8(c.Align) << " own height";
  }
}

// A cell's own height is a least height: taller content makes the cell and its
// row taller, and the content is not moved down by the alignment.
TEST_P(TableTest, ContentTallerThanCellHeightGrowsTheRow) {
  for (const char16_t* align : {u"middle", u"top", u"bottom"}) {
    Layout(String(u"<table style=\"border-spacing:0\"><tr id=r><td id=c style=\"padding:0;"
                  u"height:20px;vertical-align:") +
           align +
           u"\"><div style=\"height:50px\"></div></td><td style=\"padding:0\">x</td></tr>"
           u"<tr id=n><td style=\"padding:0\">y</td></tr></table>");
    EXPECT_FLOAT_EQ(ById(u"r")->CalcHeight(), 50) << httest::U8(align);
    EXPECT_FLOAT_EQ(Cell(u"c")->CalcHeight(), 50) << httest::U8(align);
    EXPECT_FLOAT_EQ(Cell(u"c")->VDelta, 0) << httest::U8(align);
    EXPECT_FLOAT_EQ(ById(u"n")->OuterRect.Top, 50) << httest::U8(align);
  }
}

TEST_P(TableTest, CollapsedBordersHaveNoSpacing) {
  Layout(
      u"<table style=\"border-collapse:collapse\"><tr><td id=a style=\"border:2px solid;"
      u"padding:0;height:10px\"></td><td id=b style=\"border:2px solid;padding:0;height:10px\">"
      u"</td></table>");
  TTableElement* t = Table();
  EXPECT_TRUE(t->BorderCollapsed);
  // The cells meet on their shared grid line, each holding half of the border there.
  EXPECT_FLOAT_EQ(Cell(u"b")->OuterRect.Left, Cell(u"a")->OuterRect.Right);
  EXPECT_FLOAT_EQ(Cell(u"a")->BorderRight, 1);
  EXPECT_FLOAT_EQ(Cell(u"b")->BorderLeft, 1);
}

TEST_P(TableTest, CollapsedCellsTakeHalfOfTheWidestBorderOnTheirGridLines) {
  // The widest border on a grid line wins; the boxes on either side take half
  // of it, the table half of the widest along each of its edges (with or
  // without a frame of its own), and the cells start on the grid lines.
  struct Case {
    const char16_t* Table;
    float TableTop, A, B, C;
  } cases[] = {
      {u"border:4px solid", 3, 2, 3, 1},
      {u"border:0", 3, 1, 3, 1},
  };
  for (const Case& c : cases) {
    Layout(String(u"<table style=\"border-collapse:collapse;") + c.Table +
           u"\"><tr><td id=a style=\"border-top:2px solid\">a</td><td id=b "
           u"style=\"border-top:6px solid\">b</td></tr><tr><td id=c style=\"border-top:2px "
           u"solid\">c</td><td>d</td></tr></table>");
    EXPECT_FLOAT_EQ(Table()->BorderTop, c.TableTop) << httest::U8(c.Table);
    EXPECT_FLOAT_EQ(Cell(u"a")->BorderTop, c.A) << httest::U8(c.Table);
    EXPECT_FLOAT_EQ(Cell(u"b")->BorderTop, c.B) << httest::U8(c.Table);
    EXPECT_FLOAT_EQ(Cell(u"c")->BorderTop, c.C) << httest::U8(c.Table);
    for (const char16_t* id : {u"a", u"b", u"c"})
      EXPECT_FLOAT_EQ(Cell(id)->OuterRect.Top, 0) << httest::U8(c.Table) << httest::U8(id);
  }
}

TEST_P(TableTest, TableHeightSharedByRows) {
  Layout(
      u"<table style=\"height:300px;border-spacing:0;box-sizing:content-box\">"
      u"<tr id=a><td style=\"padding:0\"><div style=\"height:50px\"></div>"
      u"<tr id=b><td style=\"padding:0\"><div style=\"height:50px\"></div></table>");
  EXPECT_FLOAT_EQ(ById(u"a")->CalcHeight(), 150);
  EXPECT_FLOAT_EQ(ById(u"b")->CalcHeight(), 150);
}

// Blocks of 16 px apart by spaces: a min-content width of 16 px.
String Blocks(int N) {
  String s;
  for (int i = 0; i < N; ++i) s += u"<span style=\"display:inline-block;width:16px\"></span> ";
  return s;
}

// A column is as wide as the widest width its cells declare, as in browsers
// (not the first one met), paddings and borders included.
TEST_P(TableTest, TheWidestDeclaredCellWidthSetsTheColumn) {
  Layout(
      u"<table style=\"border-spacing:0\"><tr><td id=a style=\"width:50px;padding:0\">a</td>"
      u"<td style=\"padding:0\">b</td></tr><tr><td style=\"width:50px;padding:0;border:4px "
      u"solid\">c</td><td style=\"width:30px;padding:0\">d</td></tr></table>");
  TTableColumns& c = *Table()->Columns;
  EXPECT_FLOAT_EQ(c.Pixels(0), 58);
  EXPECT_FLOAT_EQ(Cell(u"a")->CalcWidth(), 58);
}

// Columns whose max-content widths together exceed the room: each moves the
// same fraction of the way from its minimum to its maximum, as in browsers.
TEST_P(TableTest, TooWideColumnsMoveTheSameFractionFromMinimumToMaximum) {
  Layout(u"<table style=\"border-spacing:0\"><tr><td style=\"padding:0\">" + Blocks(6) +
             u"<td style=\"padding:0\">" + Blocks(18) + u"</table>",
         200);
  TTableColumns& c = *Table()->Columns;
  ASSERT_GT(c.Cols[0].MaxContentWidth, 90);
  ASSERT_GT(c.Cols[1].MaxContentWidth, 280);
  EXPECT_FLOAT_EQ(c.Cols[0].MinWidth, 16);
  EXPECT_FLOAT_EQ(c.Cols[1].MinWidth, 16);
  const float f0 = (c.Pixels(0) - 16) / (c.Cols[0].MaxContentWidth - 16);
  const float f1 = (c.Pixels(1) - 16) / (c.Cols[1].MaxContentWidth - 16);
  EXPECT_NEAR(f0, f1, 1e-4);
  EXPECT_GT(c.Pixels(0), 16);
  EXPECT_NEAR(c.Pixels(0) + c.Pixels(1), 200, 1e-3);
  EXPECT_FLOAT_EQ(Table()->InnerWidth, 200);
}

// Sharing a table's width: every column its minimum first, then percentage
// columns towards their share, then columns of a declared width towards it,
// then automatic ones towards their widest, each group by what its columns
// still want; beyond every widest the automatic columns take the rest by their
// widest widths, else the fixed ones, else the percentage ones.
TEST(ColumnShares, EachKindGrowsInItsTurn) {
  const auto P = [](float Min, float Max, float Percent) {
    return TColumnShare{Min, Max, Percent, false, 0};
  };
  const auto F = [](float Min, float Width) { return TColumnShare{Min, Width, 0, true, 0}; };
  const auto A = [](float Min, float Max) { return TColumnShare{Min, Max, 0, false, 0}; };
  const struct {
    const char* What;
    std::vector<TColumnShare> Cols;
    float Target;
    std::vector<float> Widths;
  } cases[] = {
      {"below the minimums", {P(10, 20, 50), F(30, 90), A(20, 80)}, 40, {10, 30, 20}},
      {"percentages grow first", {P(10, 20, 50), F(30, 90), A(20, 80)}, 90, {40, 30, 20}},
      {"percentages by what they want", {P(0, 0, 50), P(20, 20, 20), A(30, 30)}, 90, {40, 20, 30}},
      {"then declared widths", {P(10, 20, 50), F(30, 90), A(20, 80)}, 150, {75, 55, 20}},
      {"then automatic columns", {P(10, 20, 25), F(30, 90), A(20, 80)}, 200, {50, 90, 60}},
      {"beyond the widest: automatic columns",
       {P(10, 20, 10), F(30, 90), A(20, 80), A(0, 20)},
       300,
       {30, 90, 144, 36}},
      {"beyond the widest: fixed columns", {F(10, 30), F(10, 90)}, 240, {60, 180}},
      {"beyond the widest: percentages", {P(0, 10, 20), P(0, 10, 60)}, 200, {50, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<TColumnShare> cols = c.Cols;
    ShareColumnWidths(cols.data(), cols.data() + cols.size(), c.Target);
    for (size_t i = 0; i < cols.size(); ++i) EXPECT_NEAR(cols[i].Width, c.Widths[i], 0.01) << i;
  }
}

// The width columns want: percentages claim their part of it.
TEST(ColumnShares, PercentagesClaimTheirPartOfThePreferredWidth) {
  bool unbounded = true;
  EXPECT_FLOAT_EQ(ColumnsPreferredWidth({{0, 2, 46, false, 0}, {42, 42, 0, false, 0}}, unbounded),
                  42 * 100 / 54.f);
  EXPECT_FALSE(unbounded);
  EXPECT_FLOAT_EQ(ColumnsPreferredWidth({{0, 50, 25, false, 0}, {10, 10, 0, false, 0}}, unbounded),
                  200);
  EXPECT_FALSE(unbounded);
  ColumnsPreferredWidth({{0, 50, 100, false, 0}, {10, 10, 0, false, 0}}, unbounded);
  EXPECT_TRUE(unbounded);
  EXPECT_FLOAT_EQ(ColumnsPreferredWidth({{0, 0, 95, false, 0}}, unbounded), 0);
  EXPECT_FALSE(unbounded);
}

// Percentages over 100 alone are scaled to 100; beside an automatic column
// they stay as written.
TEST_P(TableTest, PercentagesScaledOnlyWithoutAutoColumns) {
  const struct {
    const char16_t* Cells;
    std::vector<float> Percent;  // of the table's 440 px
  } cases[] = {
      {u"<td style=\"width:50%\"><td style=\"width:60%\">", {45.4545f, 54.5454f}},
      {u"<td style=\"width:30%\"><td style=\"width:40%\"><td>", {30, 40, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(httest::U8(c.Cells));
    Layout(String(u"<style>td{padding:0}</style><table style=\"width:440px;border-spacing:0;"
                  u"box-sizing:content-box\"><tr>") +
               c.Cells + u"</table>",
           500);
    TTableColumns& cols = *Table()->Columns;
    ASSERT_EQ(cols.Count(), int32_t(c.Percent.size()));
    for (int32_t i = 0; i < cols.Count(); ++i)
      EXPECT_NEAR(cols.Pixels(i), c.Percent[size_t(i)] * 4.4f, 0.5f) << i;
  }
}

// A fixed layout without a table width takes the declared widths whatever the room.
TEST_P(TableTest, FixedLayoutWithoutWidthSumsTheColumns) {
  Layout(
      u"<table style=\"table-layout:fixed;border-spacing:0\"><col style=\"width:120px\">"
      u"<col style=\"width:80px\"><tr><td style=\"padding:0\">a<td style=\"padding:0\">b</table>",
      400);
  EXPECT_FLOAT_EQ(Table()->InnerWidth, 200);
  EXPECT_FLOAT_EQ(Table()->Columns->Pixels(0), 120);
  EXPECT_FLOAT_EQ(Table()->Columns->Pixels(1), 80);
}

// Column widths of small tables, without spacing or paddings unless a case has
// them: spanning percentages, merged columns, empty tables and fixed layout.
TEST_P(TableTest, ColumnWidthsOfSpansAndFixedTables) {
  struct Case {
    const char* Name;
    const char16_t* Html;
    float TableWidth;  // the table's InnerWidth
    std::vector<float> Cols;
  };
  const std::vector<Case> cases = {
      {"a span's percentage shared by the columns' widest widths",
       u"<table style=\"width:400px;border-spacing:0\"><tr><td style=\"padding:0\">"
       u"<div style=\"width:30px\"></div><td style=\"padding:0\"><div style=\"width:10px\"></div>"
       u"<td style=\"padding:0\">x<tr><td colspan=2 style=\"width:40%;padding:0\"></table>",
       400, {120, 40, 240}},
      {"a column no cell starts in is merged",
       u"<table style=\"width:204px;border-spacing:2px\"><tr><td colspan=3 style=\"padding:0\">"
       u"<td style=\"padding:0\"></table>",
       204, {99, 0, 0, 99}},
      {"an empty table keeps its width", u"<table style=\"width:120px\"></table>", 120, {}},
      {"fixed layout: the first row alone decides",
       u"<table style=\"table-layout:fixed;width:300px;border-spacing:0\"><tr>"
       u"<td style=\"padding:0\"><td style=\"padding:0\"><tr><td style=\"width:50px;padding:0\">"
       u"<td style=\"padding:0\"></table>",
       300, {150, 150}},
      {"fixed layout: a spanning width divided over its columns",
       u"<table style=\"table-layout:fixed;width:300px;border-spacing:0\"><tr>"
       u"<td colspan=2 style=\"width:100px;padding:0\"><td style=\"padding:0\">"
       u"<tr><td style=\"padding:0\"><td style=\"padding:0\"><td style=\"padding:0\"></table>",
       300, {50, 50, 200}},
      {"fixed layout: as wide as given, the room to the sized columns",
       u"<table style=\"table-layout:fixed;width:300px;border-spacing:0\"><tr>"
       u"<td style=\"width:50px;padding:0\"><td style=\"width:100px;padding:0\"></table>",
       300, {100, 200}},
      {"fixed layout: as wide as its columns need",
       u"<table style=\"table-layout:fixed;width:100px;border-spacing:0\"><tr>"
       u"<td style=\"width:50px;padding:0\"><td style=\"width:80px;padding:0\"></table>",
       130, {50, 80}},
  };
  for (const Case& c : cases) {
    Layout(c.Html, 600);
    TTableElement* t = Table();
    ASSERT_TRUE(t) << c.Name;
    EXPECT_NEAR(t->InnerWidth, c.TableWidth, 0.01) << c.Name;
    ASSERT_TRUE(t->Columns) << c.Name;
    ASSERT_EQ(t->Columns->Count(), int32_t(c.Cols.size())) << c.Name;
    for (size_t i = 0; i < c.Cols.size(); ++i)
      EXPECT_NEAR(t->Columns->Pixels(int32_t(i)), c.Cols[i], 0.01) << c.Name << " column " << i;
  }
}

// A spanning cell's minimum widens its columns; the table's minimum follows.
TEST_P(TableTest, SpanMinimumWidensItsColumns) {
  Layout(
      u"<table style=\"border-spacing:0\"><tr><td style=\"padding:0\">" + Blocks(1) +
          u"<td style=\"padding:0\">" + Blocks(1) +
          u"<tr><td colspan=2 style=\"padding:0\"><div style=\"width:100px\"></div></table>",
      60);
  TTableColumns& c = *Table()->Columns;
  EXPECT_FLOAT_EQ(c.TotalMinWidth(), 100);
  EXPECT_FLOAT_EQ(c.Pixels(0) + c.Pixels(1), 100);
  EXPECT_FLOAT_EQ(Table()->InnerWidth, 100);
}

// A resized column written as a percentage writes its share back with one
// decimal at most.
TEST_P(TableTest, ResizedPercentColumnsWriteTheirShare) {
  const struct {
    float Width;
    const char16_t* First;
    const char16_t* Second;
  } cases[] = {{100, u"33.3%", u"66.7%"}, {149.88f, u"50%", u"50%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    Layout(
        u"<table style=\"width:300px;border-spacing:0;box-sizing:content-box\">"
        u"<col id=c0 width=\"30%\"><col id=c1 width=\"70%\"><tr><td "
        u"style=\"padding:0\">a<td style=\"padding:0\">b</table>");
    Table()->Columns->SetColumnWidth(0, c.Width);
    EXPECT_EQ(httest::U8(ById(u"c0")->GetAttribute(u"width")), httest::U8(c.First));
    EXPECT_EQ(httest::U8(ById(u"c1")->GetAttribute(u"width")), httest::U8(c.Second));
  }
}

// A cell spanning two rows that is taller than both makes them as tall as it.
TEST_P(TableTest, RowSpanTallerThanItsRowsGrowsThem) {
  Layout(
      u"<table style=\"border-spacing:0\"><tr id=r1><td rowspan=2 id=s style=\"padding:0\">"
      u"<div style=\"height:90px\"></div><td style=\"padding:0\"><div style=\"height:20px\"></div>"
      u"<tr id=r2><td style=\"padding:0\"><div style=\"height:30px\"></div></table>");
  const TRectF r2 = DocumentBorderBox(ById(u"r2"));
  const TRectF s = DocumentBorderBox(ById(u"s"));
  EXPECT_FLOAT_EQ(r2.Bottom, s.Bottom);
  EXPECT_FLOAT_EQ(s.Bottom - s.Top, 90);
  EXPECT_FLOAT_EQ(ById(u"r1")->CalcHeight() + ById(u"r2")->CalcHeight(), 90);
}

// A table height over rows of 20 px: every row takes the same share.
TEST_P(TableTest, TableHeightSharedEquallyByShortRows) {
  Layout(
      u"<style>td{padding:0}</style><table style=\"height:300px;border-spacing:0;"
      u"box-sizing:content-box\"><tr id=a><td><div style=\"height:20px\"></div>"
      u"<tr id=b><td><div style=\"height:20px\"></div><tr id=c><td><div style=\"height:20px\">"
      u"</div></table>");
  for (const char16_t* id : {u"a", u"b", u"c"})
    EXPECT_FLOAT_EQ(ById(id)->CalcHeight(), 100) << httest::U8(id);
}

// In a collapsed table the first cell starts on the table's first grid line:
// the table holds half of the widest border on its left edge, the cell the
// other half.
TEST_P(TableTest, CollapsedFirstCellStartsOnTheGridLine) {
  Layout(
      u"<table style=\"border-collapse:collapse;border:6px solid\"><tr><td id=a "
      u"style=\"border-left:4px solid;padding:0\">a<td id=b style=\"padding:0\">b</table>");
  EXPECT_FLOAT_EQ(Cell(u"a")->OuterRect.Left, 0);
  EXPECT_FLOAT_EQ(Cell(u"a")->BorderLeft, 3);
  EXPECT_FLOAT_EQ(Table()->BorderLeft, 3);
}

// White space between cells and rows takes no room.
TEST_P(TableTest, WhiteSpaceBetweenCellsAddsNothing) {
  const char16_t* cells[] = {
      u"<tr><td style=\"padding:0\"><div style=\"width:30px;height:10px\"></div></td><td "
      u"style=\"padding:0\"><div style=\"width:30px;height:10px\"></div></td></tr>",
      u"\n  <tr>\n    <td style=\"padding:0\"><div style=\"width:30px;height:10px\"></div></td>"
      u"   \n    <td style=\"padding:0\"><div style=\"width:30px;height:10px\"></div></td>\n  "
      u"</tr>\n  "};
  std::vector<float> size;
  for (const char16_t* c : cells) {
    Layout(String(u"<table style=\"border-spacing:0\">") + c + c + u"</table>");
    size.push_back(Table()->InnerWidth);
    size.push_back(Table()->InnerHeight);
  }
  EXPECT_EQ(size, std::vector<float>({60, 20, 60, 20}));
}

// --- editing

TEST_P(TableTest, InsertRowInsideRowspan) {
  Layout(u"<table><tr><td id=s rowspan=2>a<td>b<tr><td>c</table>");
  Table()->InsertRow(1, u"x");
  EXPECT_EQ(Cell(u"s")->GetAttribute(u"rowspan"), u"3");
  EXPECT_EQ(Table()->RowCount(), 3);
  EXPECT_EQ(Table()->Row(1)->Count(), 1);
}

TEST_P(TableTest, InsertRowAfterSpanAddsCell) {
  Layout(u"<table><tr><td id=s rowspan=2>a<td>b<tr><td>c</table>");
  Table()->InsertRow(2, u"x");
  EXPECT_EQ(Cell(u"s")->GetAttribute(u"rowspan"), u"2");
  EXPECT_EQ(Table()->Row(2)->Count(), 2);
}

TEST_P(TableTest, InsertColumnAtZeroCopiesHeaderCells) {
  Layout(u"<table><tr><th style=\"color:red\">a<td>b</table>");
  Table()->InsertCol(0, u"n", u"");
  TTableCell* c = Table()->GetCells(0, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Tag(), u"th");
  EXPECT_EQ(c->GetAttribute(u"style"), u"color:red");
  EXPECT_EQ(Table()->ColCount(), 3);
}

TEST_P(TableTest, InsertColumnInsideAndAfterColspan) {
  Layout(u"<table><tr><td id=w colspan=3>a<tr><td>1<td>2<td>3</table>");
  Table()->InsertCol(1, u"n", u"");
  EXPECT_EQ(Cell(u"w")->ColSpan, 4);
  EXPECT_EQ(Table()->ColCount(), 4);
  Layout(u"<table><tr><td id=w colspan=3>a<tr><td>1<td>2<td>3</table>");
  Table()->InsertCol(3, u"n", u"");
  EXPECT_EQ(Cell(u"w")->ColSpan, 3);
  EXPECT_EQ(Table()->Row(0)->Count(), 2);
}

TEST_P(TableTest, InsertColumnChecksLimitFirst) {
  String row;
  for (int i = 0; i < 2047; ++i) row += u"<td>";
  Layout(u"<table><tr>" + row + u"</table>");
  TTableElement* t = Table();
  const int32_t cells = t->Row(0)->Count();
  EXPECT_THROW(t->InsertCol(1, u"x", u""), Exception);
  EXPECT_EQ(t->Row(0)->Count(), cells);
}

TEST_P(TableTest, DeleteColumnUnderColSpans) {
  Layout(u"<table><col id=c2 span=2><tr><td>a<td>b</table>");
  Table()->DeleteCol(0);
  EXPECT_FALSE(ById(u"c2")->HasAttribute(u"span"));
  Layout(u"<table><col id=c3 span=3><tr><td>a<td>b<td>c</table>");
  Table()->DeleteCol(0);
  EXPECT_EQ(ById(u"c3")->GetAttribute(u"span"), u"2");
  Layout(u"<table><col span=x><col><tr><td>a<td>b</table>");
  Table()->DeleteCol(0);
  EXPECT_EQ(Table()->ColCount(), 1);
}

TEST_P(TableTest, DeleteOnlyRowDeletesTable) {
  Layout(u"<div id=box><table><tr><td>a</table></div>");
  TElement* box = ById(u"box");
  Table()->DeleteRow(0);
  for (int32_t i = 0; i < box->Count(); ++i)
    EXPECT_EQ(dynamic_cast<TTableElement*>(box->Element(i)), nullptr);
  // The box that held it lays out again without it.
  Doc->CalcSize(400, 300);
  EXPECT_EQ(box->CalcHeight(), 0);
}

TEST_P(TableTest, RowCountSetterStopsWhenTableIsGone) {
  Layout(u"<div id=box><table><tr><td>a<tr><td>b</table></div>");
  Table()->SetRowCount(0);
  Doc->CalcSize(400, 300);
  TElement* box = ById(u"box");
  for (int32_t i = 0; i < box->Count(); ++i)
    EXPECT_EQ(dynamic_cast<TTableElement*>(box->Element(i)), nullptr);
}

TEST_P(TableTest, SortTwiceSwapsLinkClasses) {
  Layout(
      u"<table><thead><tr><th><a id=h>N</a></th></tr></thead>"
      u"<tr><td>b<tr><td>a<tr><td>c</table>");
  TTableElement* t = Table();
  t->Sort(0);
  EXPECT_TRUE(ById(u"h")->HasClass(u"sort-up"));
  EXPECT_EQ(t->AsCSV(), u"\"N\"\r\n\"a\"\r\n\"b\"\r\n\"c\"");
  t->Sort(0);
  EXPECT_TRUE(ById(u"h")->HasClass(u"sort-down"));
  EXPECT_FALSE(ById(u"h")->HasClass(u"sort-up"));
  EXPECT_EQ(t->AsCSV(), u"\"N\"\r\n\"c\"\r\n\"b\"\r\n\"a\"");
}

TEST_P(TableTest, SortNumbersKeepsGroupsAndTotals) {
  Layout(
      u"<table><tr><td class=float>10<tr><td class=float>9<tr class=total><td>T"
      u"<tr class=group><td>G<tr><td class=float>1 000<tr><td class=float>2</table>");
  Table()->Sort(0);
  EXPECT_EQ(Table()->AsCSV(), u"\"9\"\r\n\"10\"\r\n\"T\"\r\n\"G\"\r\n\"2\"\r\n\"1 000\"");
}

// The first column of the body rows, one text a row.
std::vector<String> FirstColumn(TTableElement* T) {
  std::vector<String> v;
  for (TTableRow* r : T->Body) v.push_back(r->Cells(0) ? r->Cells(0)->RawInnerText() : u"");
  return v;
}

// Each row's key alone decides its place: cells that convert come first in
// ascending order (by value), the others after them (by text), and descending
// is the exact reverse. A pairwise "numbers when both convert" rule would go
// round in a circle over 10, 9 and 5x (9 < 10, "10" < "5x" < "9").
TEST_P(TableTest, SortMixedConvertingAndTextCells) {
  const FormatSettings saved = DefaultFormatSettings();
  SetDefaultFormatSettings(FormatSettings::Invariant());
  const struct {
    const char16_t* Cls;
    std::vector<String> Texts, Asc;
  } cases[] = {
      {u"float", {u"10", u"9", u"5x"}, {u"9", u"10", u"5x"}},
      {u"float",
       {u"5x", u"1 000", u"abc", u"2.5", u"10"},
       {u"2.5", u"10", u"1 000", u"5x", u"abc"}},
      {u"date",
       {u"01/05/2024", u"n/a", u"11/15/2022", u"02/01/2023"},
       {u"11/15/2022", u"02/01/2023", u"01/05/2024", u"n/a"}},
  };
  for (const auto& c : cases) {
    String html = u"<table>";
    for (const String& t : c.Texts) html += u"<tr><td class=" + String(c.Cls) + u">" + t;
    Layout(html + u"</table>");
    TTableElement* t = Table();
    t->Sort(0);
    EXPECT_EQ(FirstColumn(t), c.Asc) << httest::U8(html);
    t->Sort(0);
    EXPECT_EQ(FirstColumn(t), std::vector<String>(c.Asc.rbegin(), c.Asc.rend()))
        << httest::U8(html);
  }
  SetDefaultFormatSettings(saved);
}

// Restores an environment variable when it goes.
struct TEnvVar {
  std::string Name;
  std::optional<std::string> Old;
  TEnvVar(const char* N, const char* Value) : Name(N) {
    if (const char* v = std::getenv(N)) Old = v;
    setenv(N, Value, 1);
  }
  ~TEnvVar() {
    if (Old)
      setenv(Name.c_str(), Old->c_str(), 1);
    else
      unsetenv(Name.c_str());
  }
};

// Texts follow the collation of the locale in force when the sort runs, also
// after an earlier sort under another locale. Russian puts Cyrillic before
// Latin, "ё" after "е" (at the accent level, before "ежа"), and lower case
// before upper case of the same letters.
TEST_P(TableTest, SortFollowsTheLocale) {
  const String html =
      u"<table><tr><td>apple<tr><td>Яблоко<tr><td>ёж<tr><td>яблоко<tr><td>ежа"
      u"<tr><td>Еж<tr><td>еж<tr><td>Apple</table>";
  {
    TEnvVar all("LC_ALL", "C");
    Layout(html);
    Table()->Sort(0);
    // C orders Latin before Cyrillic and upper case first.
    EXPECT_EQ(FirstColumn(Table()), (std::vector<String>{u"Apple", u"apple", u"еж", u"Еж", u"ёж",
                                                         u"ежа", u"яблоко", u"Яблоко"}));
  }
  TEnvVar all("LC_ALL", "ru_RU.UTF-8");
  Layout(html);
  Table()->Sort(0);
  EXPECT_EQ(FirstColumn(Table()), (std::vector<String>{u"еж", u"Еж", u"ёж", u"ежа", u"яблоко",
                                                       u"Яблоко", u"apple", u"Apple"}));
}

TEST_P(TableTest, GroupRows) {
  Layout(u"<table><tr><td>A<td>1<tr><td>B<td>2<tr><td>A<td>3<tr><td> <td>4</table>");
  TTableElement* t = Table();
  t->Group(0);
  std::vector<String> groups;
  for (TTableRow* r : t->Body)
    if (r->GetAttribute(u"class") == u"group") groups.push_back(r->Cells(0)->RawInnerText());
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0], u"-");
  EXPECT_EQ(groups[1], u"A");
  EXPECT_EQ(groups[2], u"B");
  EXPECT_EQ(t->Body.size(), 7u);
  // A new layout keeps the groups in order; the grouped column is hidden.
  Doc->CalcSize(400, 300);
  EXPECT_EQ(t->AsCSV(), u"\"-\"\r\n\"4\"\r\n\"A\"\r\n\"1\"\r\n\"3\"\r\n\"B\"\r\n\"2\"");
}

// Grouping a grouped table: the grouped column has left the grid, so the
// next grouping by column 0 takes the next column and nests its groups under
// each heading of the first; an old heading is never taken for a value, and
// with every column grouped nothing is left to group by (a table grouped
// twenty times once grew a million rows).
TEST_P(TableTest, GroupingAGroupedTable) {
  Layout(u"<table><tr><td>A<td>x<tr><td>B<td>y<tr><td>A<td>x<tr><td>A<td>y</table>");
  TTableElement* t = Table();
  auto headings = [t] {
    std::vector<String> out;
    for (TTableRow* r : t->Body)
      out.push_back(r->GetAttribute(u"class") == u"group" ? u"#" + r->Element(0)->RawInnerText()
                                                          : String(u"row"));
    return out;
  };
  t->Group(0);
  Doc->CalcSize(400, 300);
  EXPECT_EQ(headings(), (std::vector<String>{u"#A", u"row", u"row", u"row", u"#B", u"row"}));
  t->Group(0);
  Doc->CalcSize(400, 300);
  const std::vector<String> nested{u"#A", u"#x", u"row", u"row", u"#y", u"row", u"#B", u"#y", u"row"};
  EXPECT_EQ(headings(), nested);
  for (int i = 0; i < 20; ++i) {
    t->Group(i % 2);
    Doc->CalcSize(400, 300);
  }
  EXPECT_EQ(headings(), nested);
}

TEST_P(TableTest, GroupValueIsText) {
  Layout(u"<table><tr><td>&lt;b&gt;x<td>1</table>");
  Table()->Group(0);
  const String html = Table()->InnerHTML();
  EXPECT_NE(html.find(u"&lt;b&gt;x"), String::npos) << httest::U8(html);
  EXPECT_EQ(html.find(u"<b>"), String::npos);
}

TEST_P(TableTest, SpanSetters) {
  Layout(u"<table><tr><td id=a>a<td id=b>b<td>c<tr><td>d<td>e<td>f</table>");
  Cell(u"a")->SetColSpan(2);
  EXPECT_EQ(Cell(u"a")->GetAttribute(u"colspan"), u"2");
  EXPECT_EQ(Table()->Row(0)->Count(), 2);
  EXPECT_NE(Cell(u"a")->InnerHTML().find(u"b"), String::npos);
  Cell(u"a")->SetColSpan(1);
  EXPECT_FALSE(Cell(u"a")->HasAttribute(u"colspan"));
  EXPECT_EQ(Table()->Row(0)->Count(), 3);
  Cell(u"a")->SetRowSpan(2);
  EXPECT_EQ(Cell(u"a")->GetAttribute(u"rowspan"), u"2");
  EXPECT_EQ(Table()->Row(1)->Count(), 2);
}

TEST_P(TableTest, MoveColumnCarriesSortColumn) {
  Layout(u"<table><thead><tr><th>A<th>B<th>C</th></tr></thead><tr><td>1<td>2<td>3</table>");
  TTableElement* t = Table();
  t->Sort(1);
  std::vector<std::string> moved;
  Doc->AfterTableColumnMoved = [&](TElement* Table, int32_t OldIndex, int32_t NewIndex) {
    moved.push_back(std::string(Table == t ? "t " : "? ") + std::to_string(OldIndex) + " " +
                    std::to_string(NewIndex));
  };
  t->MoveColumn(1, 0);
  EXPECT_EQ(t->SortColumn, 0);
  EXPECT_EQ(t->AsCSV(), u"\"B\"\t\"A\"\t\"C\"\r\n\"2\"\t\"1\"\t\"3\"");
  // The document hears of the move; a move in place is none.
  EXPECT_EQ(moved, std::vector<std::string>{"t 1 0"});
  t->MoveColumn(2, 2);
  EXPECT_EQ(moved.size(), 1u);
}

// A row group moved out of its table, then freed with its new parent: the table
// no longer holds it (its next style pass read the freed group).
TEST_P(TableTest, RowGroupMovedOutAndFreedLeavesTheTable) {
  Layout(u"<div id=d></div><table><tbody id=g><tr><td>1</td></tr></tbody></table>");
  TTableElement* t = Table();
  TElement* group = ById(u"g");
  ASSERT_EQ(t->TBodies.size(), 1u);
  TElement* d = ById(u"d");
  d->Add(group);
  EXPECT_TRUE(t->TBodies.empty());
  d->Parent()->DeleteChild(d);
  Doc->CalcStyle();
  for (TElement* g : t->TBodies) EXPECT_EQ(g->Parent(), t);
  EXPECT_EQ(t->RowCount(), 0);
}

// A colspan that merges cells moves their content into the cell and frees them:
// the moved paragraphs' containing blocks were the freed cells until the next
// layout, and the style pass read them first (found under the sanitizers).
TEST_P(TableTest, ContentOfMergedCellsIsStyledAfterTheirCellsAreFreed) {
  Layout(u"<table><tr><td>19<td><td>g<p id=p>at</p><td><td>h<p>", 300);
  TTableElement* t = Table();
  ASSERT_EQ(t->ColCount(), 5);
  t->GetCells(0, 0)->SetColSpan(4);
  EXPECT_EQ(ById(u"p")->Container, nullptr);
  Doc->CalcSize(300, 600);
  EXPECT_EQ(ById(u"p")->Container, t->GetCells(0, 0));
  EXPECT_EQ(t->ColCount(), 5);
}

TEST_P(TableTest, UserWidthBecomesColWidthInTablesOfOneId) {
  Layout(
      u"<table id=t style=\"border-spacing:0\"><tr><td id=x style=\"padding:0\">a<td>b</table>"
      u"<table id=t style=\"border-spacing:0\"><tr><td style=\"padding:0\">c<td>d</table>");
  Cell(u"x")->SetUserWidth(120);
  int32_t tables = 0;
  for (THtNode* n = Doc.get(); n; n = n->NextNode())
    if (auto* t = dynamic_cast<TTableElement*>(n)) {
      ++tables;
      ASSERT_FALSE(t->ColDesc.empty());
      EXPECT_EQ(t->ColDesc[0]->GetAttribute(u"width"), u"120");
    }
  EXPECT_EQ(tables, 2);
}

// Whole tables before and after an edit.
TEST_P(TableTest, EditsBeforeAndAfter) {
  const struct {
    const char16_t* Before;
    std::function<void(TTableElement&)> Edit;
    const char16_t* After;
  } cases[] = {
      {u"<table><tr><td rowspan=2>a<td>b<tr><td>c</table>",
       [](TTableElement& t) { t.InsertRow(1, u"x"); },
       u"<table><tbody><tr><td rowspan=\"3\">a</td><td>b</td></tr><tr><td>x</td></tr><tr><td>c"
       u"</td></tr></tbody></table>"},
      {u"<table><tr><td colspan=2 rowspan=2>a<td>b<tr><td>c</table>",
       [](TTableElement& t) { t.InsertRow(1, u"x"); },
       u"<table><tbody><tr><td colspan=\"2\" rowspan=\"3\">a</td><td>b</td></tr><tr><td>x</td>"
       u"</tr><tr><td>c</td></tr></tbody></table>"},
      {u"<table><col span=2><col><tr><td>a<td>b<td>c</table>",
       [](TTableElement& t) { t.DeleteCol(0); },
       u"<table><col/><col/><tbody><tr><td>b</td><td>c</td></tr></tbody></table>"},
      {u"<table><col span=3><tr><td>a<td>b<td>c</table>", [](TTableElement& t) { t.DeleteCol(1); },
       u"<table><col span=\"2\"/><tbody><tr><td>a</td><td>c</td></tr></tbody></table>"},
      {u"<table><tr><td>b<td>1<tr><td>a<td>2</table>", [](TTableElement& t) { t.Sort(0); },
       u"<table><tbody><tr><td>a</td><td>2</td></tr><tr><td>b</td><td>1</td></tr></tbody></table>"},
      {u"<table><tr><td>A<td>1<tr><td>B<td>2<tr><td>A<td>3</table>",
       [](TTableElement& t) { t.Group(0); },
       u"<table><tbody><tr class=\"group\"><td colspan=\"2\">A</td></tr><tr><desc>A</desc><td>1"
       u"</td></tr><tr><desc>A</desc><td>3</td></tr><tr class=\"group\"><td colspan=\"2\">B</td>"
       u"</tr><tr><desc>B</desc><td>2</td></tr></tbody></table>"},
      {u"<table><tr><td id=m>a<td>b<tr><td>c<td>d</table>",
       [](TTableElement& t) { t.GetCells(0, 0)->SetRowSpan(2); },
       u"<table><tbody><tr><td id=\"m\" rowspan=\"2\">a<br/>c</td><td>b</td></tr><tr><td>d</td>"
       u"</tr></tbody></table>"},
  };
  for (const auto& c : cases) {
    Layout(c.Before);
    c.Edit(*Table());
    Doc->CalcSize(400, 300);
    EXPECT_EQ(httest::U8(Table()->OuterHTML()), httest::U8(c.After)) << httest::U8(c.Before);
  }
}

// The designer's marks: left of the table at the bottom edge of row 2 (the
// third row) asks for a row after it; above a column edge, for a column there.
TEST_P(TableTest, AddMarksFollowThePointer) {
  Layout(
      u"<table style=\"margin-left:40px;border-spacing:0\"><tr><td style=\"height:20px;"
      u"width:30px;padding:0\"><td style=\"width:30px;padding:0\"><tr><td style=\"height:20px;"
      u"padding:0\"><td><tr><td style=\"height:20px;padding:0\"><td></table>");
  Doc->DesignerGrid = true;
  Doc->AddRowMarks = Doc->AddColMarks = true;
  TTableElement* t = Table();
  const TRectF b = DocumentBorderBox(t);
  THtDrawInfo di{};
  di.CX = b.Left - t->OuterRect.Left - t->MarginLeft;
  di.CY = b.Top - t->OuterRect.Top - t->MarginTop;
  EXPECT_TRUE(t->MouseMove(b.Left - 5, b.Top + 60, 0, false, di));
  EXPECT_EQ(t->AddRowMark, 3);
  EXPECT_EQ(t->AddColMark, -1);
  t->MouseMove(b.Left + 31, b.Top - 4, 0, false, di);
  EXPECT_EQ(t->AddRowMark, -1);
  EXPECT_EQ(t->AddColMark, 1);
  // A pressed button leaves the marks alone.
  t->MouseMove(b.Left - 5, b.Top + 20, ssLeft, false, di);
  EXPECT_EQ(t->AddColMark, 1);
}

// --- tables of elements displayed as table parts

// Cells of a row, with or without a table around it, or standing alone in a
// box, sit side by side in one row: each in its column, as high as the row,
// its content aligned in that height.
TEST_P(TableTest, DisplayedTablePartsMakeATable) {
  const char16_t* cell = u"<style>.c{display:table-cell;padding:0}</style>";
  const struct {
    const char* Name;
    String Html;
  } cases[] = {
      {"table", String(cell) + u"<div style='display:table;width:300px'><div id=r "
                               u"style='display:table-row'><div class=c id=a style='width:100px'>"
                               u"a</div><div class=c id=b style='vertical-align:middle'><div "
                               u"style='height:60px'></div></div><div class=c id=c "
                               u"style='vertical-align:bottom'><span>c</span></div></div></div>"},
      {"row", String(cell) + u"<div id=r style='display:table-row'><div class=c id=a "
                             u"style='width:100px'>a</div> <div class=c id=b><div "
                             u"style='height:60px'></div></div> <div class=c id=c "
                             u"style='vertical-align:bottom'>c</div></div>"},
      {"cells", String(cell) + u"<div id=r><div class=c id=a style='width:100px'>a</div>\n"
                               u"<div class=c id=b><div style='height:60px'></div></div>\n"
                               u"<div class=c id=c style='vertical-align:bottom'>c</div></div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Layout(c.Html);
    TElement *a = ById(u"a"), *b = ById(u"b"), *cc = ById(u"c");
    const TRectF ra = DocumentBorderBox(a), rb = DocumentBorderBox(b), rc = DocumentBorderBox(cc);
    EXPECT_FLOAT_EQ(ra.Top, rb.Top);
    EXPECT_FLOAT_EQ(ra.Top, rc.Top);
    EXPECT_FLOAT_EQ(ra.Right, rb.Left);
    EXPECT_FLOAT_EQ(rb.Right, rc.Left);
    EXPECT_FLOAT_EQ(ra.Width(), 100);
    for (const TRectF& r : {ra, rb, rc}) EXPECT_FLOAT_EQ(r.Height(), 60);
    // "a" at the top (baseline stands as middle, and the line is 20 high: it
    // goes 20 down), "c" at the bottom.
    EXPECT_FLOAT_EQ(a->VDelta, 20);
    EXPECT_FLOAT_EQ(cc->VDelta, 40);
    EXPECT_FLOAT_EQ(ById(u"r")->CalcHeight(), 60);
  }
  // A table of a given width gives its automatic column the rest.
  Layout(String(cell) + u"<div style='display:table;width:300px'><div class=c id=a "
                        u"style='width:100px'>a</div><div class=c id=b>b</div></div>");
  EXPECT_FLOAT_EQ(ById(u"b")->CalcWidth(), 200);
}

// A cell's declared width is its content box's, or its whole box's with
// box-sizing: border-box (a reset sheet's *, *::before, *::after rule).
TEST_P(TableTest, CellWidthFollowsBoxSizing) {
  Layout(
      u"<table style='border-spacing:0'><tr><td id=a style='box-sizing:border-box;width:56px;"
      u"padding:0 8px'>x</td><td id=b style='width:56px;padding:0 8px'>y</td><td>z</td></tr>"
      u"</table>");
  EXPECT_FLOAT_EQ(DocumentBorderBox(ById(u"a")).Width(), 56);
  EXPECT_FLOAT_EQ(DocumentBorderBox(ById(u"b")).Width(), 72);
  // Never narrower than its paddings.
  Layout(
      u"<table style='border-spacing:0'><tr><td id=a style='box-sizing:border-box;width:4px;"
      u"padding:0 8px'></td><td>z</td></tr></table>");
  EXPECT_FLOAT_EQ(DocumentBorderBox(ById(u"a")).Width(), 16);
}

// A displayed table higher than its rows gives them the room (the cell of an
// empty-cart box centred in a table of 200 px stands in its middle, a shorter
// row gets the smaller share); one of fixed layout takes its columns from its
// first row, the columns without a width sharing the rest equally whatever
// their content.
TEST_P(TableTest, DisplayedTableSharesItsHeightAndFixedWidths) {
  const char16_t* cell = u"<style>.c{display:table-cell;padding:0}</style>";
  Layout(String(cell) +
         u"<div style='display:table;width:300px;height:200px'><div class=c id=a "
         u"style='vertical-align:middle'><div id=in style='height:40px'></div>"
         u"</div></div>");
  EXPECT_FLOAT_EQ(DocumentBorderBox(ById(u"a")).Height(), 200);
  EXPECT_FLOAT_EQ(DocumentBorderBox(ById(u"in")).Top, 80);
  Layout(String(cell) +
         u"<div id=t style='display:table;width:300px;min-height:120px'>"
         u"<div id=r1 style='display:table-row'><div class=c id=a style='height:20px'>"
         u"</div></div><div id=r2 style='display:table-row'><div class=c id=b "
         u"style='height:40px'></div></div></div>");
  EXPECT_FLOAT_EQ(ById(u"r1")->CalcHeight(), 40);
  EXPECT_FLOAT_EQ(ById(u"r2")->CalcHeight(), 80);
  EXPECT_FLOAT_EQ(DocumentBorderBox(ById(u"b")).Top, 40);
  EXPECT_FLOAT_EQ(ById(u"t")->CalcHeight(), 120);

  const String fixed = String(cell) +
                       u"<div style='display:table;width:300px;table-layout:fixed'><div class=c "
                       u"id=a>a long text of many words here</div><div class=c id=b>b</div>"
                       u"<div class=c id=c>c</div></div>";
  Layout(fixed);
  for (const char16_t* id : {u"a", u"b", u"c"}) EXPECT_FLOAT_EQ(ById(id)->CalcWidth(), 100);
  Layout(String(cell) +
         u"<div style='display:table;width:300px;table-layout:fixed'><div class=c "
         u"id=a style='width:60px'>a</div><div class=c id=b>b</div><div class=c "
         u"id=c style='width:10%'>c</div></div>");
  EXPECT_FLOAT_EQ(ById(u"a")->CalcWidth(), 60);
  EXPECT_FLOAT_EQ(ById(u"b")->CalcWidth(), 210);
  EXPECT_FLOAT_EQ(ById(u"c")->CalcWidth(), 30);
  // Of automatic layout the long text takes the larger column.
  Layout(String(cell) +
         u"<div style='display:table;width:300px'><div class=c id=a>a long text "
         u"of many words here</div><div class=c id=b>b</div></div>");
  EXPECT_GT(ById(u"a")->CalcWidth(), 150);
}

// In pages a table of displayed parts is not broken: when it does not fit
// below what the page holds it starts the next page.
TEST_P(TableTest, DisplayedTableMovesToTheNextPageWhole) {
  Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  Doc->Parse(LayoutTestPage(
      u"<div id=top style='height:90px'></div><div id=t style='display:table'><div "
      u"style='display:table-row'><div id=x style='display:table-cell;height:60px'>x</div>"
      u"</div></div><div id=after>after</div>"));
  const std::vector<std::vector<String>> pages = LayoutPages(*Doc, 300, 120);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (std::vector<String>{u"top"}));
  EXPECT_EQ(pages[1], (std::vector<String>{u"x", u"after"}));
}

// --- text export

TEST_P(TableTest, AsCSV) {
  Layout(u"<table><tr><td>a<td>b \"q\"  <tr><td>c<td>d</table>");
  EXPECT_EQ(Table()->AsCSV(), u"\"a\"\t\"b \"\"q\"\"\"\r\n\"c\"\t\"d\"");
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// Rows, row groups and col elements freed or taken out by edits of the tree (not
// of the table) leave no reference in the table: it prepares again on the next
// style pass. Before, the next style pass walked the freed rows (ASan).
// A row span set, changed or taken away after the first layout moves the cells
// of the rows below and the spanning cell's height; so does a row inserted
// inside the span.
TEST_P(TableTest, RowSpanChangesAfterLayoutReachTheGrid) {
  Layout(u"<table style=\"border-spacing:0\"><tr><td id=a style=\"padding:0\">a<td>b"
         u"<tr><td id=c>c<td id=d>d<tr><td id=e>e</table>");
  TTableCell* a = Cell(u"a");
  ASSERT_NE(a, nullptr);
  const float one = a->BorderRect().Height();
  EXPECT_EQ(Cell(u"c")->Col, 0);
  a->SetAttribute(u"rowspan", u"2");
  Doc->CalcStyle();
  Doc->CalcSize(400, 300);
  EXPECT_EQ(a->RowSpan(), 2);
  EXPECT_EQ(Cell(u"c")->Col, 1);
  EXPECT_EQ(Cell(u"d")->Col, 2);
  EXPECT_GT(a->BorderRect().Height(), one * 1.5f);
  a->SetAttribute(u"rowspan", u"9");  // at most to the last row
  Doc->CalcStyle();
  Doc->CalcSize(400, 300);
  EXPECT_EQ(a->RowSpan(), 3);
  EXPECT_EQ(Cell(u"e")->Col, 1);
  Table()->InsertRow(1, u"x");
  Doc->CalcSize(400, 300);
  EXPECT_EQ(Table()->RowCount(), 4);
  EXPECT_EQ(a->RowSpan(), 4);
  a->SetAttribute(u"rowspan", u"1");
  Doc->CalcStyle();
  Doc->CalcSize(400, 300);
  EXPECT_EQ(a->RowSpan(), 1);
  EXPECT_EQ(Cell(u"c")->Col, 0);
  EXPECT_NEAR(a->BorderRect().Height(), one, 0.01f);
}

TEST_P(TableTest, TreeEditsInsideTheTableRebuildItsRows) {
  Layout(
      u"<table><col width=50><tbody id=g><tr id=r1><td>a<td>b<tr id=r2><td>c<td>d</tbody></table>");
  ASSERT_EQ(Table()->RowCount(), 2);
  ById(u"g")->SetInnerHTML(u"<tr><td>x</td></tr>");
  Doc->CalcSize(400, 300);
  EXPECT_EQ(Table()->RowCount(), 1);
  EXPECT_EQ(Table()->ColCount(), 1);
  std::unique_ptr<TElement> row = ById(u"g")->Extract(ById(u"g")->Element(0));
  Doc->CalcSize(400, 300);
  EXPECT_EQ(Table()->RowCount(), 0);
  Table()->Element(0)->SetOuterHTML(u"");  // the col
  ById(u"g")->AddHTML(u"<tr><td>y<td>z<td>w</tr>");
  Doc->CalcSize(400, 300);
  EXPECT_EQ(Table()->RowCount(), 1);
  EXPECT_EQ(Table()->ColCount(), 3);
}

}  // namespace
}  // namespace ht
