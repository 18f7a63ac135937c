// Flex layout through the document's size calculation: wrapping into flex
// lines, justify-content, growing and shrinking, the reverse directions,
// alignment across a row and inside a column, stretching the lines of a
// container of definite height, and paged documents laying out as flex the
// containers that fit on a page, those higher than a page as ordinary flows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "test_util.h"

namespace ht {
namespace {

struct FlexLayoutTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;

  void SetUp() override { Config.Start(); }
  void Layout(StringView Html, int32_t Width = 300, bool Paged = false) {
    String page = u"<html><body style=\"margin:0;font-size:20px;font-family:Arial\">";
    page += Html;
    page += u"</body></html>";
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(page);
    if (Paged)
      LayoutPages(*Doc, Width, 200, 1);  // one page 200 pixels high
    else
      Doc->CalcSize(Width, 200);
  }
  TElement* ById(StringView Id) {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
    ADD_FAILURE() << "no element " << httest::U8(Id);
    return nullptr;
  }
  TRectF Box(StringView Id) { return DocumentBorderBox(ById(Id)); }
};
HT_ENGINE_ROLES(FlexLayoutTest);

struct BoxCase {
  const char* What;
  const char16_t* Html;
  const char16_t* Id;
  float Left, Top, Width, Height;
};

TEST_P(FlexLayoutTest, ItemBoxes) {
  const BoxCase cases[] = {
      // Wrapping: a line takes an item that passes the main size by 0.1 px or
      // less, the next item beyond that starts a new line.
      {"within B + 0.1 stays",
       u"<div style=\"display:flex;flex-wrap:wrap;width:100px\"><div style=\"width:50px;"
       u"height:10px\"></div><div id=b style=\"width:50.05px;height:10px\"></div></div>",
       u"b", 50, 0, 50.05f, 10},
      {"past B + 0.1 wraps",
       u"<div style=\"display:flex;flex-wrap:wrap;width:100px\"><div style=\"width:50px;"
       u"height:10px\"></div><div id=b style=\"width:50.2px;height:10px;flex-shrink:0\"></div>"
       u"</div>",
       u"b", 0, 10, 50.2f, 10},
      // wrap-reverse wraps like wrap; the lines keep their order.
      {"wrap-reverse wraps like wrap",
       u"<div style=\"display:flex;flex-wrap:wrap-reverse;width:100px\"><div style=\"width:50px;"
       u"height:10px\"></div><div id=b style=\"width:50.2px;height:10px;flex-shrink:0\"></div>"
       u"</div>",
       u"b", 0, 10, 50.2f, 10},
      // A line never stays empty: an item wider than the container takes the
      // first line, and the next one a line of its own.
      {"wide first item keeps the first line",
       u"<div style=\"display:flex;flex-wrap:wrap;width:100px\"><div id=a style=\"width:150px;"
       u"height:10px;flex-shrink:0\"></div><div id=b style=\"width:150px;height:10px;"
       u"flex-shrink:0\"></div></div>",
       u"a", 0, 0, 150, 10},
      {"wide second item on the second line",
       u"<div style=\"display:flex;flex-wrap:wrap;width:100px\"><div id=a style=\"width:150px;"
       u"height:10px;flex-shrink:0\"></div><div id=b style=\"width:150px;height:10px;"
       u"flex-shrink:0\"></div></div>",
       u"b", 0, 10, 150, 10},
      // justify-content.
      {"space-between with one item starts",
       u"<div style=\"display:flex;justify-content:space-between;width:100px\"><div id=a "
       u"style=\"width:20px;height:10px\"></div></div>",
       u"a", 0, 0, 20, 10},
      {"space-between spreads",
       u"<div style=\"display:flex;justify-content:space-between;width:100px\"><div "
       u"style=\"width:20px;height:10px\"></div><div style=\"width:20px;height:10px\"></div>"
       u"<div id=c style=\"width:20px;height:10px\"></div></div>",
       u"c", 80, 0, 20, 10},
      {"space-around leaves equal room before, between and after",
       u"<div style=\"display:flex;justify-content:space-around;width:100px\"><div id=a "
       u"style=\"width:20px;height:10px\"></div><div id=b style=\"width:20px;height:10px\">"
       u"</div></div>",
       u"b", 60, 0, 20, 10},
      {"center",
       u"<div style=\"display:flex;justify-content:center;width:100px\"><div id=a "
       u"style=\"width:20px;height:10px\"></div></div>",
       u"a", 40, 0, 20, 10},
      {"flex-end",
       u"<div style=\"display:flex;justify-content:flex-end;width:100px\"><div id=a "
       u"style=\"width:20px;height:10px\"></div></div>",
       u"a", 80, 0, 20, 10},
      // Any flex-grow on the line makes justify-content ineffective.
      {"grow disables justify-content (grown item)",
       u"<div style=\"display:flex;justify-content:center\"><div id=a style=\"width:20px;"
       u"height:10px;flex-grow:1\"></div><div id=b style=\"width:20px;height:10px\"></div></div>",
       u"a", 0, 0, 280, 10},
      {"grow disables justify-content (other item)",
       u"<div style=\"display:flex;justify-content:flex-end\"><div style=\"width:20px;"
       u"height:10px;flex-grow:1\"></div><div id=b style=\"width:20px;height:10px\"></div></div>",
       u"b", 280, 0, 20, 10},
      {"grow shares by factor",
       u"<div style=\"display:flex\"><div style=\"width:0;height:10px;flex-grow:1\"></div>"
       u"<div id=b style=\"width:0;height:10px;flex-grow:2\"></div></div>",
       u"b", 100, 0, 200, 10},
      // Shrinking (in a container of auto width, 100 px wide): by the shrink
      // factors weighted by the items' bases, not below the minimum width.
      {"one nowrap item shrinks into the container",
       u"<div style=\"width:100px\"><div style=\"display:flex\"><div id=a style=\"width:150px;"
       u"height:10px\"></div></div></div>",
       u"a", 0, 0, 100, 10},
      {"shrink stops at the minimum width",
       u"<div style=\"width:100px\"><div style=\"display:flex\"><div id=a style=\"width:150px;"
       u"min-width:120px;height:10px\"></div></div></div>",
       u"a", 0, 0, 120, 10},
      {"shrink is weighted by the bases",
       u"<div style=\"width:100px\"><div style=\"display:flex\"><div style=\"width:100px;"
       u"height:10px\"></div><div id=b style=\"width:40px;height:10px;flex-shrink:3\"></div>"
       u"</div></div>",
       u"b", 81.818f, 0, 18.182f, 10},
      {"a clamped item leaves the rest to the others",
       u"<div style=\"width:100px\"><div style=\"display:flex\"><div id=a style=\"width:100px;"
       u"height:10px\"></div><div style=\"width:40px;min-width:30px;height:10px;flex-shrink:3\">"
       u"</div></div></div>",
       u"a", 0, 0, 70, 10},
      {"a declared width below the content's is the minimum",
       u"<div style=\"width:100px\"><div style=\"display:flex\"><div id=a style=\"width:20px;"
       u"height:10px\">aaaaaaaa</div><div id=b style=\"width:100px;height:10px\"></div></div>"
       u"</div>",
       u"b", 20, 0, 80, 10},
      // A declared width in a container of fixed width is its basis: it flexes.
      {"declared width in a fixed container grows",
       u"<div style=\"display:flex;width:100px\"><div id=a style=\"width:20px;height:10px;"
       u"flex-grow:1\"></div></div>",
       u"a", 0, 0, 100, 10},
      // A flex-basis is the content box, as a width is; with box-sizing
      // border-box it is the border box.
      {"a basis adds the paddings and the borders",
       u"<div style=\"display:flex;width:300px\"><div id=a style=\"flex:0 0 100px;"
       u"padding:0 10px;border:2px solid;height:10px\"></div></div>",
       u"a", 0, 0, 124, 14},
      {"a border-box basis is the border box",
       u"<div style=\"display:flex;width:300px\"><div id=a style=\"flex:0 0 100px;"
       u"padding:0 10px;border:2px solid;margin-left:5px;box-sizing:border-box;"
       u"height:10px\"></div></div>",
       u"a", 5, 0, 100, 10},
      {"a column's border-box basis is the border box",
       u"<div style=\"display:flex;flex-direction:column;height:200px\"><div id=a "
       u"style=\"flex:0 0 50px;padding:5px;border:3px solid;box-sizing:border-box\"></div>"
       u"</div>",
       u"a", 0, 0, 300, 50},
      {"a percentage basis is resolved against the main size",
       u"<div style=\"display:flex;width:200px\"><div id=a style=\"flex-basis:25%;height:10px\">"
       u"</div></div>",
       u"a", 0, 0, 50, 10},
      // The reverse directions pack at the end.
      {"row-reverse packs at the end (first item)",
       u"<div style=\"display:flex;flex-direction:row-reverse;width:100px\"><div id=a "
       u"style=\"width:20px;height:10px\"></div><div id=b style=\"width:30px;height:10px\">"
       u"</div></div>",
       u"a", 80, 0, 20, 10},
      {"row-reverse packs at the end (second item)",
       u"<div style=\"display:flex;flex-direction:row-reverse;width:100px\"><div id=a "
       u"style=\"width:20px;height:10px\"></div><div id=b style=\"width:30px;height:10px\">"
       u"</div></div>",
       u"b", 50, 0, 30, 10},
      {"row-reverse with flex-end packs at the start",
       u"<div style=\"display:flex;flex-direction:row-reverse;justify-content:flex-end;"
       u"width:100px\"><div id=a style=\"width:20px;height:10px\"></div><div id=b "
       u"style=\"width:30px;height:10px\"></div></div>",
       u"a", 30, 0, 20, 10},
      // Across a row.
      {"stretch to the tallest item",
       u"<div style=\"display:flex\"><div id=a style=\"width:20px\"></div><div "
       u"style=\"width:20px;height:30px\"></div></div>",
       u"a", 0, 0, 20, 30},
      {"center across",
       u"<div style=\"display:flex;align-items:center\"><div id=a style=\"width:20px;"
       u"height:10px\"></div><div style=\"width:20px;height:30px\"></div></div>",
       u"a", 0, 10, 20, 10},
      {"align-self flex-end",
       u"<div style=\"display:flex;align-items:center\"><div id=a style=\"width:20px;"
       u"height:10px;align-self:flex-end\"></div><div style=\"width:20px;height:30px\"></div>"
       u"</div>",
       u"a", 0, 20, 20, 10},
      {"lines of a definite height share the room",
       u"<div style=\"display:flex;flex-wrap:wrap;width:100px;height:100px\"><div "
       u"style=\"width:60px;height:10px\"></div><div id=b style=\"width:60px\"></div></div>",
       u"b", 0, 55, 60, 45},
      // Columns: down the main axis; the one line of a column container that
      // does not wrap is as wide as the container, items align across it.
      {"column stacks",
       u"<div style=\"display:flex;flex-direction:column\"><div style=\"height:10px\"></div>"
       u"<div id=b style=\"height:20px\"></div></div>",
       u"b", 0, 10, 300, 20},
      {"column centres in its cross size",
       u"<div style=\"display:flex;flex-direction:column;align-items:center\"><div "
       u"style=\"width:100px;height:10px\"></div><div id=b style=\"width:40px;height:20px\">"
       u"</div></div>",
       u"b", 130, 10, 40, 20},
      {"column grows in a definite height",
       u"<div style=\"display:flex;flex-direction:column;height:100px\"><div "
       u"style=\"height:10px\"></div><div id=b style=\"height:20px;flex-grow:1\"></div></div>",
       u"b", 0, 10, 300, 90},
      {"column-reverse packs at the end",
       u"<div style=\"display:flex;flex-direction:column-reverse;height:100px\"><div id=a "
       u"style=\"height:10px\"></div><div style=\"height:20px\"></div></div>",
       u"a", 0, 90, 300, 10},
      {"column wraps into a second column",
       u"<div style=\"display:flex;flex-direction:column;flex-wrap:wrap;height:25px;width:70px;"
       u"align-items:flex-start\"><div style=\"width:40px;height:20px\"></div><div id=b "
       u"style=\"width:30px;height:20px\"></div></div>",
       u"b", 40, 0, 30, 20},
      // The columns share the room right of them: (300 - 70) / 2 each.
      {"columns share the container's width",
       u"<div style=\"display:flex;flex-direction:column;flex-wrap:wrap;height:25px;"
       u"align-items:flex-start\"><div style=\"width:40px;height:20px\"></div><div id=b "
       u"style=\"width:30px;height:20px\"></div></div>",
       u"b", 155, 0, 30, 20},
      // Out-of-flow children take no room.
      {"absolute child takes no room",
       u"<div style=\"display:flex\"><div style=\"position:absolute;width:50px;height:5px\">"
       u"</div><div id=b style=\"width:20px;height:10px\"></div></div>",
       u"b", 0, 0, 20, 10},
      // An item's content stops its shrinking only while its min-width is auto
      // and it shows its overflow: min-width: 0 (the ellipsis pattern) or a
      // clipping box shrinks below a line that does not wrap.
      {"min-width 0 shrinks below the content",
       u"<div style=\"display:flex;width:100px\"><div style=\"width:30px;flex:none;height:5px\">"
       u"</div><div id=b style=\"min-width:0;white-space:nowrap\">aaaa bbbb cccc</div></div>",
       u"b", 30, 0, 70, 20},
      {"a clipping item shrinks below the content",
       u"<div style=\"display:flex;width:100px\"><div id=b style=\"overflow:hidden;white-space:"
       u"nowrap\">aaaa bbbb cccc</div></div>",
       u"b", 0, 0, 100, 20},
      {"min-width above 0 still bounds it",
       u"<div style=\"display:flex;width:100px\"><div id=b style=\"min-width:80px;flex:0 1 100px;"
       u"height:5px\"></div><div id=c style=\"flex:0 1 100px;height:5px\"></div></div>",
       u"b", 0, 0, 80, 5},
      // flex: none neither grows nor shrinks; flex: auto does both.
      {"flex none keeps its size",
       u"<div style=\"display:flex;width:100px\"><div id=b style=\"flex:none;flex-basis:80px;"
       u"height:5px\"></div><div style=\"flex:0 1 80px;height:5px\"></div></div>",
       u"b", 0, 0, 80, 5},
      {"flex auto grows",
       u"<div style=\"display:flex;width:100px\"><div id=b style=\"flex:auto;flex-basis:20px;"
       u"height:5px\"></div><div style=\"flex:0 1 20px;height:5px\"></div></div>",
       u"b", 0, 0, 80, 5},
      // Inline children become items too; margins are part of the outer size.
      {"inline child is an item",
       u"<div style=\"display:flex\"><div style=\"width:20px;height:10px;margin-right:5px\">"
       u"</div><span id=s style=\"width:30px;height:10px\"></span></div>",
       u"s", 25, 0, 30, 10},
  };
  for (const BoxCase& c : cases) {
    Layout(c.Html);
    const TRectF r = Box(c.Id);
    EXPECT_NEAR(r.Left, c.Left, 0.01) << c.What;
    EXPECT_NEAR(r.Top, c.Top, 0.01) << c.What;
    EXPECT_NEAR(r.Right - r.Left, c.Width, 0.01) << c.What;
    EXPECT_NEAR(r.Bottom - r.Top, c.Height, 0.01) << c.What;
  }
}

TEST_P(FlexLayoutTest, GapsBetweenItemsAndLines) {
  const BoxCase cases[] = {
      {"column-gap between items",
       u"<div style=\"display:flex;gap:10px\"><div style=\"width:20px;height:10px\"></div>"
       u"<div id=b style=\"width:20px;height:10px\"></div></div>",
       u"b", 30, 0, 20, 10},
      {"the gaps come off the room items grow into",
       u"<div style=\"display:flex;column-gap:20px;width:220px\"><div style=\"flex:1;height:10px\">"
       u"</div><div id=b style=\"flex:1;height:10px\"></div></div>",
       u"b", 120, 0, 100, 10},
      {"a gap that does not fit wraps the item",
       u"<div style=\"display:flex;flex-wrap:wrap;gap:8px 10px;width:100px\"><div "
       u"style=\"width:50px;"
       u"height:10px\"></div><div id=b style=\"width:45px;height:10px\"></div></div>",
       u"b", 0, 18, 45, 10},
      {"row-gap alone keeps the items together",
       u"<div style=\"display:flex;row-gap:8px\"><div style=\"width:50px;height:10px\"></div>"
       u"<div id=b style=\"width:45px;height:10px\"></div></div>",
       u"b", 50, 0, 45, 10},
      {"a column's items take the row gap",
       u"<div style=\"display:flex;flex-direction:column;gap:6px 40px\"><div style=\"height:10px\">"
       u"</div><div id=b style=\"height:10px\"></div></div>",
       u"b", 0, 16, 300, 10},
      {"space-between shares what the gaps leave",
       u"<div style=\"display:flex;gap:10px;justify-content:space-between;width:100px\"><div "
       u"style=\"width:20px;height:10px\"></div><div style=\"width:20px;height:10px\"></div><div "
       u"id=b style=\"width:20px;height:10px\"></div></div>",
       u"b", 80, 0, 20, 10},
      {"a percentage of the width",
       u"<div style=\"display:flex;gap:10%;width:200px\"><div style=\"width:20px;height:10px\">"
       u"</div><div id=b style=\"width:20px;height:10px\"></div></div>",
       u"b", 40, 0, 20, 10},
      {"an auto margin takes the room left",
       u"<div style=\"display:flex;width:200px\"><div style=\"width:20px;height:10px\"></div>"
       u"<div id=b style=\"width:20px;height:10px;margin-left:auto\"></div><div "
       u"style=\"width:30px;height:10px\"></div></div>",
       u"b", 150, 0, 20, 10},
      {"two auto margins share it and justify-content gives way",
       u"<div style=\"display:flex;justify-content:flex-end;width:200px\"><div id=b "
       u"style=\"width:20px;height:10px;margin:0 auto\"></div></div>",
       u"b", 90, 0, 20, 10},
      {"auto margins across centre the item",
       u"<div style=\"display:flex;height:100px;width:200px\"><div id=b "
       u"style=\"width:50px;height:30px;margin:auto\"></div></div>",
       u"b", 75, 35, 50, 30},
      {"an auto top margin puts the item at the bottom of a column's room",
       u"<div style=\"display:flex;flex-direction:column;height:100px\"><div "
       u"style=\"height:20px\"></div><div id=b style=\"height:10px;margin-top:auto\"></div></div>",
       u"b", 0, 90, 300, 10},
      {"normal is no gap",
       u"<div style=\"display:flex;gap:normal\"><div style=\"width:20px;height:10px\"></div>"
       u"<div id=b style=\"width:20px;height:10px\"></div></div>",
       u"b", 20, 0, 20, 10},
  };
  for (const BoxCase& c : cases) {
    Layout(c.Html);
    const TRectF r = Box(c.Id);
    EXPECT_NEAR(r.Left, c.Left, 0.01) << c.What;
    EXPECT_NEAR(r.Top, c.Top, 0.01) << c.What;
    EXPECT_NEAR(r.Right - r.Left, c.Width, 0.01) << c.What;
    EXPECT_NEAR(r.Bottom - r.Top, c.Height, 0.01) << c.What;
  }
  // The rows of a wrapping container of definite height keep their gap when
  // they share the room below them.
  Layout(
      u"<div style=\"display:flex;flex-wrap:wrap;row-gap:10px;width:100px;height:100px\"><div "
      u"style=\"width:60px\"></div><div id=b style=\"width:60px\"></div></div>");
  EXPECT_NEAR(Box(u"b").Top, 55, 0.01);
  EXPECT_NEAR(Box(u"b").Bottom - Box(u"b").Top, 45, 0.01);
}

TEST_P(FlexLayoutTest, OneLineRecordPerFlexLine) {
  Layout(
      u"<div id=f style=\"display:flex;flex-wrap:wrap;width:100px\"><div id=a style=\"width:60px;"
      u"height:10px\"></div><div id=b style=\"width:60px;height:20px\"></div><div id=c "
      u"style=\"width:30px;height:5px\"></div></div>");
  TFlow& f = *ById(u"f")->SelfFlow;
  ASSERT_EQ(f.LineCount(), 2);
  EXPECT_EQ(f.Line, 1);
  EXPECT_EQ(f.GetLine(0)->FirstBox, ById(u"a")->FirstRun());
  EXPECT_EQ(f.GetLine(1)->FirstBox, ById(u"b")->FirstRun());
  EXPECT_FLOAT_EQ(f.GetLine(1)->Y, 10);
  EXPECT_FLOAT_EQ(f.GetLine(1)->Height, 20);
  EXPECT_EQ(ById(u"c")->FirstRun()->Line, 1);
  EXPECT_FLOAT_EQ(ById(u"c")->FirstRun()->Left, 60);
  EXPECT_FLOAT_EQ(ById(u"f")->InnerHeight, 30);
  EXPECT_EQ(f.ContentWidth, 100);
}

TEST_P(FlexLayoutTest, ContainerWithoutItemsKeepsOneLine) {
  Layout(u"<div id=f style=\"display:flex\"><div style=\"position:absolute\"></div></div>");
  TFlow& f = *ById(u"f")->SelfFlow;
  EXPECT_EQ(f.LineCount(), 1);
  EXPECT_EQ(f.Line, 0);
  EXPECT_FLOAT_EQ(ById(u"f")->InnerHeight, 0);
}

TEST_P(FlexLayoutTest, ColumnReportsItsWidestExtent) {
  Layout(
      u"<div id=f style=\"display:inline-flex;flex-direction:column;align-items:flex-start\">"
      u"<div style=\"width:70px;height:10px\"></div><div style=\"width:40px;height:10px\"></div>"
      u"</div>");
  EXPECT_EQ(ById(u"f")->SelfFlow->ContentWidth, 70);
  EXPECT_FLOAT_EQ(ById(u"f")->InnerHeight, 20);
}

TEST_P(FlexLayoutTest, RowContentWidthsSumItsItems) {
  // An inline-flex row shrinks to the sum of its items' widths; a column to the widest.
  Layout(
      u"<div id=f style=\"display:inline-flex\"><div style=\"width:70px;height:10px\"></div>"
      u"<div style=\"width:40px;height:10px\"></div></div>"
      u"<div id=g style=\"display:inline-flex;flex-direction:column\"><div style=\"width:70px;"
      u"height:10px\"></div><div style=\"width:40px;height:10px\"></div></div>");
  EXPECT_FLOAT_EQ(ById(u"f")->InnerWidth, 110);
  EXPECT_FLOAT_EQ(ById(u"g")->InnerWidth, 70);
}

struct PagedFlexCase {
  const char* What;
  const char16_t* Html;
  std::vector<const char16_t*> Ids;
};

// A flex container that fits on a page is laid out in pages exactly as on
// screen (it was laid out as an ordinary flow, so a printed label's row put
// its items together on the left).
TEST_P(FlexLayoutTest, PagedFlexThatFitsAPageIsLaidOutAsOnScreen) {
  const PagedFlexCase cases[] = {
      {"space-between row",
       u"<div id=f style=\"display:flex;justify-content:space-between\"><span id=a>LEFT</span>"
       u"<span id=b>RIGHT</span></div>",
       {u"f", u"a", u"b"}},
      {"growing item",
       u"<div id=f style=\"display:flex\"><span id=a style=\"flex:1\">grow</span>"
       u"<span id=b>end</span></div>",
       {u"f", u"a", u"b"}},
      {"align-items center",
       u"<div id=f style=\"display:flex;align-items:center\"><div id=a style=\"height:60px;"
       u"width:30px\"></div><div id=b>mid</div></div>",
       {u"f", u"a", u"b"}},
      {"column",
       u"<div id=f style=\"display:flex;flex-direction:column;align-items:flex-end\">"
       u"<div id=a>one</div><div id=b>two</div></div>",
       {u"f", u"a", u"b"}},
      {"nested row in a row item, after a paragraph",
       u"<p id=p style=\"margin:0\">text</p><div id=f style=\"display:flex\"><div id=a "
       u"style=\"flex:1;display:flex;justify-content:flex-end\"><span id=b>in</span></div>"
       u"<div id=c style=\"width:50px\"><div id=d>x y</div></div></div>",
       {u"p", u"f", u"a", u"b", u"c", u"d"}},
  };
  for (const PagedFlexCase& c : cases) {
    SCOPED_TRACE(c.What);
    Layout(c.Html);
    std::vector<TRectF> screen;
    for (const char16_t* id : c.Ids) screen.push_back(Box(id));
    Layout(c.Html, 300, true);
    EXPECT_TRUE(FlexLaidOut(ById(u"f")));
    for (size_t i = 0; i < c.Ids.size(); ++i) {
      SCOPED_TRACE(httest::U8(c.Ids[i]));
      const TRectF r = Box(c.Ids[i]);
      EXPECT_NEAR(r.Left, screen[i].Left, 0.01);
      EXPECT_NEAR(r.Top, screen[i].Top, 0.01);
      EXPECT_NEAR(r.Right, screen[i].Right, 0.01);
      EXPECT_NEAR(r.Bottom, screen[i].Bottom, 0.01);
    }
  }
  // The row's items really stand apart.
  Layout(cases[0].Html, 300, true);
  EXPECT_NEAR(Box(u"b").Right, 300, 0.01);
  EXPECT_GT(Box(u"b").Left, Box(u"a").Right);
}

// A flex container higher than a page is laid out as an ordinary flow, which
// the pages cut, so that none of it is lost; its items are no flex items then.
TEST_P(FlexLayoutTest, PagedFlexHigherThanAPageIsLaidOutAsAFlow) {
  const char16_t* html =
      u"<div id=f style=\"display:flex\"><div id=a style=\"width:20px;height:250px\"></div>"
      u"<div id=b style=\"width:20px;height:250px\"></div></div>";
  Layout(html);
  EXPECT_TRUE(FlexLaidOut(ById(u"f")));
  EXPECT_FLOAT_EQ(Box(u"b").Top, 0);
  EXPECT_FLOAT_EQ(Box(u"b").Left, 20);
  Layout(html, 300, true);
  EXPECT_FALSE(FlexLaidOut(ById(u"f")));
  EXPECT_FALSE(IsLaidOutFlexItem(ById(u"a")));
  // The first item is a block line that the page cuts: it goes on on the next
  // page, the second item after it.
  TFlow& f = *ById(u"f")->SelfFlow;
  ASSERT_EQ(f.LineCount(), 1);
  EXPECT_TRUE(f.GetLine(0)->IsBlock);
  EXPECT_EQ(f.FirstNonPrintedBlock, ById(u"a")->FirstRun());
  EXPECT_FALSE(ById(u"f")->Flags.contains(TElementFlag::efCompletelyDrawn));
}

TEST_P(FlexLayoutTest, NestedFlexAndTextItems) {
  // A row inside a column item, text inside items: the item's height follows
  // its lines at the width it was given.
  Layout(
      u"<div style=\"display:flex;flex-direction:column;width:200px\"><div id=r "
      u"style=\"display:flex\"><div id=a style=\"flex-grow:1\">aa bb</div><div id=b "
      u"style=\"width:50px\">cc</div></div></div>");
  EXPECT_NEAR(Box(u"a").Right - Box(u"a").Left, 150, 0.01);
  EXPECT_NEAR(Box(u"b").Left, 150, 0.01);
  EXPECT_GT(Box(u"r").Bottom - Box(u"r").Top, 0);
  EXPECT_NEAR(Box(u"a").Bottom - Box(u"a").Top, Box(u"r").Bottom - Box(u"r").Top, 0.01);
}

TEST_P(FlexLayoutTest, LayingOutAgainGivesTheSameBoxes) {
  Layout(
      u"<div style=\"display:flex;flex-wrap:wrap\"><div id=a style=\"flex-grow:1\">aa bb cc</div>"
      u"<div id=b style=\"width:120px\">dd</div></div>");
  const TRectF a = Box(u"a"), b = Box(u"b");
  Doc->CalcSize(150, 200);
  Doc->CalcSize(300, 200);
  EXPECT_EQ(Box(u"a"), a);
  EXPECT_EQ(Box(u"b"), b);
}

// Sixty rows nested in each other, each with a 5px item before the next level
// (every third in an item that grows, `flex: 1`), and columns between every
// second pair of the first sixteen: the innermost item ends up beside all the
// items before it, as high as its line, and its containers stretch to it, on
// the screen and in pages. (Laying each level's items out again for every way
// the level was measured made such a page take longer than anyone waits.)
TEST_P(FlexLayoutTest, DeeplyNestedContainers) {
  Layout(u"<div id=inner>aa</div>", 600);
  const float lineHeight = Box(u"inner").Bottom - Box(u"inner").Top;
  String html;
  for (int i = 0; i < 60; ++i) {
    html += i % 2 && i < 16 ? u"<div style=\"display:flex;flex-direction:column\"><div "
                              u"style=\"display:flex\">"
                            : u"<div style=\"display:flex\">";
    html += u"<div style=\"width:5px\"></div>";
    if (i % 3 == 0) html += u"<div style=\"flex:1\">";
  }
  html += u"<div id=inner>aa</div>";
  for (int i = 59; i >= 0; --i) {
    if (i % 3 == 0) html += u"</div>";
    html += i % 2 && i < 16 ? u"</div></div>" : u"</div>";
  }
  for (const bool paged : {false, true}) {
    SCOPED_TRACE(paged ? "in pages" : "on the screen");
    Layout(html, 600, paged);
    const TRectF inner = Box(u"inner");
    EXPECT_NEAR(inner.Left, 300, 0.01);
    EXPECT_NEAR(inner.Top, 0, 0.01);
    EXPECT_NEAR(inner.Bottom - inner.Top, lineHeight, 0.01);
    EXPECT_GT(inner.Right - inner.Left, 10);
  }
}

}  // namespace
}  // namespace ht
