// Painting of tables, recorded: what a table without rows paints, row
// backgrounds under the cells only without cell spacing, and the table border
// over the cells on screen and under them on paper.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/engine_roles.h"
#include "layout/paint/paint_recorder.h"
#include "layout/tables/table_element.h"
#include "layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

struct TablePaintTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  TTableElement* Table = nullptr;
  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  // Lays out and paints a page; Before runs between the two.
  std::vector<std::string> Paint(const std::u16string& Html, bool Paged = false,
                                 const std::function<void()>& Before = nullptr) {
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Parse(u"<html><body style=\"margin:0\">" + Html + u"</body></html>");
    Doc->CalcSize(400, 300);
    Doc->Paged = Paged;
    Doc->DesignerSelectionColor = 0xFF123456u;
    if (Before) {
      for (THtNode* n = Doc.get(); n; n = n->NextNode())
        if (auto* t = dynamic_cast<TTableElement*>(n)) Table = t;
      Before();
    }
    THtPaintRecorder rec;
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, 400, 300}, nullptr);
    rec.BeginScene(sc);
    Doc->RawPaint(rec, sc);
    rec.EndScene();
    return rec.Lines();
  }
  static int Find(const std::vector<std::string>& L, const std::string& Part) {
    for (size_t i = 0; i < L.size(); ++i)
      if (L[i].find(Part) != std::string::npos) return int(i);
    return -1;
  }
  static std::string Joined(const std::vector<std::string>& L) {
    std::string s;
    for (const std::string& l : L) s += l + "\n";
    return s;
  }
};
HT_ENGINE_ROLES(TablePaintTest);

TEST_P(TablePaintTest, NoRowsPaintsNothing) {
  const auto l = Paint(u"<table style=\"background:#ff0000;width:100px;height:50px\"></table>");
  EXPECT_EQ(Find(l, "#ffff0000"), -1) << Joined(l);
  const auto m = Paint(
      u"<table style=\"background:#ff0000;width:100px;height:50px\"><tr><td>a"
      u"</table>");
  EXPECT_GE(Find(m, "fill #ffff0000"), 0) << Joined(m);
}

TEST_P(TablePaintTest, RowBackgroundOnlyWithoutSpacing) {
  // The row is 100 wide; its cells less than that with spacing.
  const auto a = Paint(
      u"<table style=\"width:100px;border-spacing:0\"><tr style=\"background:"
      u"#00ff00\"><td style=\"height:10px\"></td></tr></table>");
  EXPECT_GE(Find(a, "Rect 0,0 100x"), 0) << Joined(a);
  const auto b = Paint(
      u"<table style=\"width:100px\"><tr style=\"background:#00ff00\"><td "
      u"style=\"height:10px\"></td></tr></table>");
  // Only the cell, inside the spacing, shows the row's colour. (The page has no
  // document type: the cell's height is its border box's, as in Chromium.)
  EXPECT_GE(Find(b, "Rect 2,2 96x10 fill #ff00ff00"), 0) << Joined(b);
  EXPECT_EQ(Find(b, "Rect 0,0 100x"), -1) << Joined(b);
}

TEST_P(TablePaintTest, TableBorderOverCellsOnScreenUnderThemOnPaper) {
  const std::u16string html =
      u"<table style=\"border:3px solid #0000ff\"><tr><td style=\"background:#ff0000\">a</td>"
      u"</tr></table>";
  const auto screen = Paint(html);
  const int cell = Find(screen, "fill #ffff0000"), border = Find(screen, "#ff0000ff");
  ASSERT_GE(cell, 0) << Joined(screen);
  ASSERT_GE(border, 0) << Joined(screen);
  EXPECT_GT(border, cell) << Joined(screen);
  const auto paper = Paint(html, true);
  const int pcell = Find(paper, "fill #ffff0000"), pborder = Find(paper, "#ff0000ff");
  ASSERT_GE(pcell, 0) << Joined(paper);
  ASSERT_GE(pborder, 0) << Joined(paper);
  EXPECT_LT(pborder, pcell) << Joined(paper);
}

// The text of a cell is painted where its vertical alignment puts it: the
// cell of a 60-pixel row centres its 20-pixel line 20 pixels down, a bottom
// cell 40 down, a top cell at its top.
TEST_P(TablePaintTest, CellTextFollowsTheVerticalAlignment) {
  const auto l = Paint(
      u"<table style=\"border-spacing:0;font-size:20px;line-height:20px\"><tr>"
      u"<td style=\"padding:0\"><div style=\"height:60px;width:10px\"></div>"
      u"<td style=\"padding:0\">mid<td style=\"padding:0;vertical-align:bottom\">bot"
      u"<td style=\"padding:0;vertical-align:top\">top</table>");
  for (const auto& [text, top] :
       std::vector<std::pair<std::string, int>>{{"mid", 20}, {"bot", 40}, {"top", 0}}) {
    const int at = Find(l, "Text \"" + text + "\"");
    ASSERT_GE(at, 0) << Joined(l);
    const std::string& line = l[size_t(at)];
    const size_t open = line.find('(');
    ASSERT_NE(open, std::string::npos) << line;
    const float y = std::stof(line.substr(line.find(',', open) + 1));
    EXPECT_NEAR(y, float(top), 0.5) << line;
  }
}

// The add-row mark after the last row sits at its bottom; none is drawn while
// an add-column mark shows.
TEST_P(TablePaintTest, AddRowMarkAtTheLastRowsBottom) {
  const std::u16string html =
      u"<table style=\"border-spacing:0\"><tr><td style=\"height:20px;width:30px;padding:0\">"
      u"</td></tr><tr><td style=\"height:20px;padding:0\"></td></tr></table>";
  const auto l = Paint(html, false, [this] { Table->AddRowMark = Table->RowCount(); });
  EXPECT_GE(Find(l, "FillEllipse -8,32 16x16 brush #ff123456"), 0) << Joined(l);
  const auto m = Paint(html, false, [this] {
    Table->AddRowMark = Table->RowCount();
    Table->AddColMark = 1;
  });
  EXPECT_EQ(Find(m, "FillEllipse -8,32"), -1) << Joined(m);
}

// Column descriptors take no box and paint nothing, whatever their style asks
// for; only their span and width attribute shape the columns. The same table
// without them is as tall, and its cells stand where they did.
TEST_P(TablePaintTest, ColumnsTakeNoBox) {
  const std::u16string cells =
      u"<tr><td id=a style=\"padding:0\">a<td id=b style=\"padding:0\">b</table>";
  const std::u16string look =
      u"border:3px solid #0000ff;padding:10px;height:30px;background:#00ff00";
  const auto l = Paint(u"<table style=\"border-spacing:0\"><colgroup id=g style=\"display:block;" +
                       look + u"\"><col id=c span=2 width=40 style=\"display:block;" + look +
                       u"\"></colgroup>" + cells);
  EXPECT_EQ(Find(l, "#ff00ff00"), -1) << Joined(l);
  EXPECT_EQ(Find(l, "#ff0000ff"), -1) << Joined(l);
  auto box = [&](StringView Id) {
    TElement* e = ElementById(*Doc, Id);
    EXPECT_NE(e, nullptr) << httest::U8(Id);
    return e ? DocumentBorderBox(e) : TRectF{};
  };
  for (StringView id : {StringView(u"g"), StringView(u"c")}) {
    const TRectF r = box(id);
    EXPECT_EQ(r.Width(), 0) << httest::U8(id);
    EXPECT_EQ(r.Height(), 0) << httest::U8(id);
  }
  const TRectF a = box(u"a"), b = box(u"b");
  EXPECT_EQ(a.Width(), 40);
  EXPECT_EQ(b.Left, 40);
  EXPECT_EQ(a.Top, 0);
  const float height = a.Height();
  Paint(u"<table style=\"border-spacing:0\"><col span=2 width=40>" + cells);
  EXPECT_EQ(box(u"a").Height(), height);
  EXPECT_EQ(box(u"a").Top, 0);
}

}  // namespace
}  // namespace ht
