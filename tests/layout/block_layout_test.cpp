// Block layout through the document's size calculation: widths from the
// container, heights from the style or the content, collapsing vertical
// margins, and the document's size following its content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/base/fast_string.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

struct BlockLayoutTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;

  void SetUp() override { Config.Start(); }
  // Lays out a page whose body has BodyStyle (after margin:0) around Html in a
  // view Width pixels wide.
  void Layout(StringView Html, int32_t Width = 300, StringView BodyStyle = u"") {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(LayoutTestPage(Html, BodyStyle));
    Doc->CalcSize(Width, 200);
  }
  TElement* ById(StringView Id) { return ElementById(*Doc, Id); }
  TRectF Box(StringView Id) { return DocumentBorderBox(ById(Id)); }
};
HT_ENGINE_ROLES(BlockLayoutTest);

// --- vertical margins

struct MarginCase {
  const char16_t* Html;
  const char16_t* BodyStyle;
  const char16_t* Id;
  float Top;  // border-box top of Id in the page
};

TEST_P(BlockLayoutTest, MarginsCollapse) {
  const MarginCase cases[] = {
      // Siblings: the larger of a bottom and a top margin separates them.
      {u"<div style=\"height:10px;margin-bottom:20px\"></div>"
       u"<div id=b style=\"height:10px;margin-top:30px\"></div>",
       u"", u"b", 40},
      {u"<div style=\"height:10px;margin-bottom:30px\"></div>"
       u"<div id=b style=\"height:10px;margin-top:20px\"></div>",
       u"", u"b", 40},
      {u"<div style=\"height:10px;margin-bottom:30px\"></div>"
       u"<div id=b style=\"height:10px;margin-top:30px\"></div>",
       u"", u"b", 40},
      // A first child's margin leaves its container when nothing separates them.
      {u"<div id=p style=\"margin-top:10px\"><div id=c style=\"margin-top:30px;height:10px\">"
       u"</div></div>",
       u"padding-top:1px", u"c", 31},
      {u"<div id=p style=\"margin-top:10px\"><div id=c style=\"margin-top:30px;height:10px\">"
       u"</div></div>",
       u"padding-top:1px", u"p", 31},
      // ... but not through a border or a padding.
      {u"<div id=p style=\"margin-top:10px;padding-top:2px\"><div id=c style=\"margin-top:30px;"
       u"height:10px\"></div></div>",
       u"padding-top:1px", u"c", 43},
      // A body without a border collapses with its first child too.
      {u"<div id=c style=\"margin-top:25px;height:10px\"></div>", u"margin-top:8px", u"c", 25},
      // Through two levels, after a sibling: 20 below, 10 and 30 above: 30.
      {u"<div style=\"height:10px;margin-bottom:20px\"></div>"
       u"<div id=p style=\"margin-top:10px\"><div id=c style=\"margin-top:30px;height:10px\">"
       u"</div></div>",
       u"padding-top:1px", u"c", 41},
      // A last child's bottom margin leaves its container: 40 below its box.
      {u"<div id=p style=\"margin-bottom:10px\"><div style=\"height:10px;margin-bottom:40px\">"
       u"</div></div><div id=n style=\"height:5px\"></div>",
       u"padding-top:1px", u"n", 51},
      // The whole bottom margin leaves, also when the container's is larger.
      {u"<div id=p style=\"margin-bottom:50px\"><div style=\"height:10px;margin-bottom:40px\">"
       u"</div></div><div id=n style=\"height:5px\"></div>",
       u"padding-top:1px", u"n", 61},
      {u"<div id=p style=\"margin-bottom:10px;padding-bottom:3px\"><div style=\"height:10px;"
       u"margin-bottom:40px\"></div></div><div id=n style=\"height:5px\"></div>",
       u"padding-top:1px", u"n", 1 + 10 + 40 + 3 + 10},
      // A block after a line of text does not collapse with it.
      {u"x<div id=b style=\"margin-top:7px;height:5px\"></div>", u"padding-top:1px", u"b",
       1 + 20 + 7},
  };
  for (const MarginCase& c : cases) {
    Layout(c.Html, 300, c.BodyStyle);
    EXPECT_FLOAT_EQ(Box(c.Id).Top, c.Top) << httest::U8(c.Html);
  }
}

TEST_P(BlockLayoutTest, ContainerTakesTheLargerMargin) {
  Layout(
      u"<div id=p style=\"margin-top:10px;margin-bottom:10px\"><div id=c style=\"height:10px;"
      u"margin-top:30px;margin-bottom:40px\"></div></div>",
      300, u"padding:1px");
  TElement* p = ById(u"p");
  TElement* c = ById(u"c");
  EXPECT_FLOAT_EQ(p->MarginTop, 30);
  EXPECT_FLOAT_EQ(p->MarginBottom, 40);
  EXPECT_FLOAT_EQ(Box(u"p").Bottom - Box(u"p").Top, 10);
  // The container's own bottom margin 10 against the child's 40: it grows by 30.
  p->MarginBottom = 10;
  EXPECT_EQ(c->CollapseBottomMargin(p->SelfFlow.get()), 30);
  EXPECT_FLOAT_EQ(p->MarginBottom, 40);
  // A second pass starts again from the style's margins.
  Doc->CalcSize(300, 200);
  EXPECT_FLOAT_EQ(p->MarginTop, 30);
  EXPECT_FLOAT_EQ(Box(u"c").Top, 31);
}

// --- sizes

struct SizeCase {
  const char16_t* Html;
  const char16_t* Id;
  float Left, Top, Width, Height;  // border box in the page
};

// Each case laid out alone: the border box of its element.
template <size_t N>
void ExpectSizes(BlockLayoutTest& T, const SizeCase (&Cases)[N]) {
  for (const SizeCase& c : Cases) {
    T.Layout(c.Html);
    const TRectF r = T.Box(c.Id);
    const std::string what = httest::U8(c.Html);
    EXPECT_FLOAT_EQ(r.Left, c.Left) << what;
    EXPECT_FLOAT_EQ(r.Top, c.Top) << what;
    EXPECT_FLOAT_EQ(r.Right - r.Left, c.Width) << what;
    EXPECT_FLOAT_EQ(r.Bottom - r.Top, c.Height) << what;
  }
}

TEST_P(BlockLayoutTest, Sizes) {
  const SizeCase cases[] = {
      // Auto width fills the container less margins, borders and paddings.
      {u"<div id=a style=\"margin:0 10px;padding:5px;border:2px solid;height:4px\"></div>", u"a",
       10, 0, 280, 18},
      // Percentages of the container's width.
      {u"<div style=\"width:200px\"><div id=a style=\"width:50%;height:1px\"></div></div>", u"a", 0,
       0, 100, 1},
      // margin: 0 auto centres; a left auto margin alone pushes right.
      {u"<div id=a style=\"width:100px;margin:0 auto;height:10px\"></div>", u"a", 100, 0, 100, 10},
      {u"<div id=a style=\"width:100px;margin-left:auto;height:10px\"></div>", u"a", 200, 0, 100,
       10},
      // border-box: the declared sizes include borders and paddings.
      {u"<div id=a style=\"box-sizing:border-box;width:100px;height:100px;border:5px solid;"
       u"padding:10px\"></div>",
       u"a", 0, 0, 100, 100},
      // A percentage height in a container of no definite height: the content's
      // (a positioned container: the page is in quirks mode, where a percentage
      // looks past a static container of auto height up to the body, which fills
      // the view).
      {u"<div style=\"position:absolute;width:300px\"><div id=a style=\"height:50%\"><div "
       u"style=\"height:20px\"></div></div></div>",
       u"a", 0, 0, 300, 20},
      // ... there the body's: half of the view's 200 px.
      {u"<div><div id=a style=\"height:50%\"><div style=\"height:20px\"></div></div></div>", u"a",
       0, 0, 300, 100},
      // Auto height: the lines of text (20 px per line at 20 px Arial).
      {u"<div id=a style=\"width:60px\">aaaa bbbb</div>", u"a", 0, 0, 60, 40},
      // Stacked: the second block starts where the first ends.
      {u"<div style=\"height:15px\"></div><div id=a style=\"height:5px\"></div>", u"a", 0, 15, 300,
       5},
      // Nested paddings and borders offset the content box.
      {u"<div style=\"padding:3px;border:4px solid\"><div id=a style=\"height:5px\"></div></div>",
       u"a", 7, 7, 286, 5},
      // min-width wins over max-width.
      {u"<div id=a style=\"width:10px;min-width:50px;max-width:20px;height:1px\"></div>", u"a", 0,
       0, 50, 1},
  };
  ExpectSizes(*this, cases);
}

// Root-relative and computed lengths as pages use them: html { font-size:
// 62.5% } makes a rem 10 px (for a font size in rems too), a rem on the root
// counts from the default 16 px, a calc() of lengths alone is a fixed height,
// and inherited line heights keep what they were worked out to.
TEST_P(BlockLayoutTest, RemsComputedHeightsAndInheritedLineHeights) {
  const SizeCase cases[] = {
      {u"<style>html{font-size:62.5%}</style><div id=a style=\"width:10rem;height:1rem\"></div>",
       u"a", 0, 0, 100, 10},
      {u"<style>html{font-size:62.5%}</style><div style=\"font-size:1.6rem\"><div id=a "
       u"style=\"width:10em;height:1px\"></div></div>",
       u"a", 0, 0, 160, 1},
      {u"<style>html{font-size:2rem}</style><div id=a style=\"width:1rem;height:1px\"></div>", u"a",
       0, 0, 32, 1},
      {u"<div id=a style=\"font-size:10px;height:calc(1.4em * 2)\"></div>", u"a", 0, 0, 300, 28},
      {u"<div id=a style=\"height:calc(10px + 5px);width:calc(2 * 20px)\"></div>", u"a", 0, 0, 40,
       15},
      // ch: the advance of "0" (the test canvas's is half an em, 10 px here).
      {u"<div id=a style=\"width:12ch;height:1px\"></div>", u"a", 0, 0, 120, 1},
      {u"<p id=a style=\"margin:0;max-width:6ch;height:1px\"></p>", u"a", 0, 0, 60, 1},
      // A percentage or em line height is inherited as the length it makes
      // where declared (150% of 12 px: 18 px lines for 24 px text), a number
      // as a factor of each element's font size.
      {u"<div style=\"font-size:12px;line-height:150%\"><div id=a style=\"font-size:24px\">x"
       u"</div></div>",
       u"a", 0, 0, 300, 18},
      {u"<div style=\"font-size:10px;line-height:2em\"><div id=a style=\"font-size:24px\">x"
       u"</div></div>",
       u"a", 0, 0, 300, 20},
      {u"<div style=\"font-size:12px;line-height:1.5\"><div id=a style=\"font-size:24px\">x"
       u"</div></div>",
       u"a", 0, 0, 300, 36},
      // A percentage in it needs a container of definite height: here the
      // content's (none).
      {u"<div style=\"position:absolute;width:300px\"><div id=a style=\"height:calc(50% + "
       u"5px)\"></div></div>",
       u"a", 0, 0, 300, 0},
  };
  ExpectSizes(*this, cases);
}

// Floats cut from the room by calc() fill their row: three columns of
// calc((100% - 32px) / 3) with 16 px between them sum a hair over 520 px in
// single precision and still stand side by side; a float truly wider than the
// room left goes below.
TEST_P(BlockLayoutTest, FloatsCutFromTheRoomFillTheirRow) {
  const String cards =
      u"<style>.f{float:left;height:10px;width:calc((100% - 2 * 16px) / 3);margin-right:16px}"
      u".f:nth-child(3n){margin-right:0}</style><div style=\"width:520px\"><div class=f id=a>"
      u"</div><div class=f id=b></div><div class=f id=c></div><div class=f id=d></div></div>";
  Layout(cards, 600);
  EXPECT_FLOAT_EQ(Box(u"c").Top, 0);
  EXPECT_NEAR(Box(u"c").Right, 520, 0.01);
  EXPECT_FLOAT_EQ(Box(u"d").Top, 10);
  EXPECT_FLOAT_EQ(Box(u"d").Left, 0);
  Layout(
      u"<div style=\"width:100px\"><div style=\"float:left;width:50px;height:10px\"></div>"
      u"<div id=b style=\"float:left;width:50.1px;height:10px\"></div></div>");
  EXPECT_FLOAT_EQ(Box(u"b").Top, 10);
}

TEST_P(BlockLayoutTest, BorderBoxInnerSizes) {
  Layout(
      u"<div id=a style=\"box-sizing:border-box;width:100px;height:100px;border:5px solid;"
      u"padding:10px\"></div>");
  EXPECT_FLOAT_EQ(ById(u"a")->InnerHeight, 70);
  EXPECT_FLOAT_EQ(ById(u"a")->InnerWidth, 70);
}

TEST_P(BlockLayoutTest, DocumentSizeFollowsTheContent) {
  Layout(u"<div style=\"height:500px\"></div>", 300);
  EXPECT_EQ(Doc->DocumentHeight, 500);
  EXPECT_EQ(Doc->DocumentWidth, 300);
  Layout(u"<div style=\"width:450px;height:20px\"></div>", 300);
  EXPECT_EQ(Doc->DocumentHeight, 20);
  EXPECT_EQ(Doc->DocumentWidth, 450);
  // A narrower view breaks the text into more lines.
  Layout(u"aaaa bbbb cccc", 300);
  EXPECT_EQ(Doc->DocumentHeight, 20);
  Doc->CalcSize(60, 200);
  EXPECT_EQ(Doc->DocumentHeight, 60);
}

// A box that clips keeps what overflows it out of the document's extent, as
// soon as a class change makes it clip, and again once it stops.
TEST_P(BlockLayoutTest, DocumentSizeFollowsAClassThatClips) {
  Layout(u"<style>.clip{overflow:hidden}.wide{width:600px}</style>"
         u"<div id=box style=\"height:20px;width:100px\"><div id=in style=\"height:500px\">"
         u"</div></div>",
         300);
  EXPECT_EQ(Doc->DocumentHeight, 500);
  TElement* box = ById(u"box");
  box->SetAttribute(u"class", u"clip");
  Doc->CalcStyle();
  Doc->CalcSize(300, 200);
  EXPECT_EQ(Doc->DocumentHeight, 20);
  // Clipped, a wider child does not widen the document either.
  ById(u"in")->SetAttribute(u"class", u"wide");
  Doc->CalcStyle();
  Doc->CalcSize(300, 200);
  EXPECT_EQ(Doc->DocumentWidth, 300);
  box->SetAttribute(u"class", u"");
  Doc->CalcStyle();
  Doc->CalcSize(300, 200);
  EXPECT_EQ(Doc->DocumentHeight, 500);
  EXPECT_EQ(Doc->DocumentWidth, 600);
}

// The root box's height: a percentage of the view (the initial containing
// block), a length, or its content's. Heights as headless Chromium gives them
// for the same pages in a view 300 x 200.
TEST_P(BlockLayoutTest, TheRootBoxTakesItsPercentageOfTheView) {
  struct Case {
    const char16_t* Page;
    float Root, Body, Div;
  } cases[] = {
      {u"<!DOCTYPE html><html style=\"height:100%\"><body id=b style=\"margin:0;height:100%\">"
       u"<div id=d style=\"height:50%\"></div></body></html>",
       200, 200, 100},
      // A root of a percentage height, a body of auto height: the content's.
      {u"<!DOCTYPE html><html style=\"height:100%\"><body id=b style=\"margin:0\">"
       u"<div id=d style=\"height:50px\"></div></body></html>",
       200, 50, 50},
      // A root of a length is the base of the body's percentage.
      {u"<!DOCTYPE html><html style=\"height:300px\"><body id=b style=\"margin:0;height:50%\">"
       u"<div id=d style=\"height:50px\"></div></body></html>",
       300, 150, 50},
      // An auto root gives the body's percentage no base.
      {u"<!DOCTYPE html><html><body id=b style=\"margin:0;height:50%\">"
       u"<div id=d style=\"height:50px\"></div></body></html>",
       50, 50, 50},
      // A border box root: its borders come off the view's height.
      {u"<!DOCTYPE html><html style=\"height:100%;box-sizing:border-box;border:10px solid\">"
       u"<body id=b style=\"margin:0;height:100%\"><div id=d></div></body></html>",
       200, 180, 0},
  };
  for (const Case& c : cases) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(String(c.Page));
    Doc->CalcSize(300, 200);
    const std::string what = httest::U8(c.Page);
    const TRectF root = Doc->BorderRect();
    EXPECT_FLOAT_EQ(root.Bottom - root.Top, c.Root) << what;
    EXPECT_FLOAT_EQ(Box(u"b").Bottom - Box(u"b").Top, c.Body) << what;
    EXPECT_FLOAT_EQ(Box(u"d").Bottom - Box(u"d").Top, c.Div) << what;
  }
}

// The root's paddings and borders come off the view's width (headless Chromium
// in a view 300 wide: the root 300 wide, the body inside its padding).
TEST_P(BlockLayoutTest, TheRootsEdgesComeOffTheViewWidth) {
  Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  Doc->Parse(String(
      u"<!DOCTYPE html><html style=\"padding:10px;border:5px solid\"><body id=b style=\"margin:0\">"
      u"<div id=d style=\"height:50px\"></div></body></html>"));
  Doc->CalcSize(300, 200);
  const TRectF root = Doc->BorderRect();
  EXPECT_FLOAT_EQ(root.Right - root.Left, 300);
  EXPECT_FLOAT_EQ(Box(u"b").Left, 15);
  EXPECT_FLOAT_EQ(Box(u"b").Right - Box(u"b").Left, 270);
  EXPECT_EQ(Doc->DocumentWidth, 300);  // nothing to scroll sideways
}

// --- floats where this layout departs from Chromium's on purpose

struct FloatCase {
  const char16_t* Html;
  const char16_t* Id;
  float Left, Top, Width;  // border box in the page
};

TEST_P(BlockLayoutTest, ClearedAndFloatAvoidingBlocksKeepTheirMarginBoxesOffTheFloats) {
  const FloatCase cases[] = {
      // A cleared block's border box starts at the floats' bottom: clearance takes
      // its top margin in, as in Chromium.
      {u"<div style=\"float:left;width:100px;height:50px\"></div>"
       u"<h2 id=h style=\"clear:both;margin:10px 0\">Heading</h2>",
       u"h", 0, 50, 300},
      // Nor does its margin collapse with the body's: the float stays at the top.
      {u"<div id=f style=\"float:left;width:100px;height:50px\"></div>"
       u"<h2 style=\"clear:both;margin:10px 0\">Heading</h2>",
       u"f", 0, 0, 100},
      // Floats that end above the block leave it where it is, margins collapsing.
      {u"<div style=\"float:left;width:100px;height:20px\"></div>"
       u"<p style=\"margin:0 0 5px;height:30px\"></p>"
       u"<div id=c style=\"clear:left;margin-top:10px\">Text</div>",
       u"c", 0, 40, 300},
      // A block beside floats starts its margin box at their edge (Chromium lets
      // the margin reach under the float: border box left 100).
      {u"<div style=\"float:left;width:100px;height:50px\"></div>"
       u"<div id=o style=\"overflow:hidden;margin-left:20px\">Box</div>",
       u"o", 120, 0, 180},
      // A percentage inside a float of auto width is as if auto (Chromium: 50 %
      // of the float's width).
      {u"<div style=\"float:left\"><div id=a style=\"width:50%\">Half of it</div>"
       u"<div>A longer line</div></div>",
       u"a", 0, 0, 120},
  };
  for (const FloatCase& c : cases) {
    Layout(c.Html, 300);
    const std::string what = httest::U8(c.Html);
    const TRectF b = Box(c.Id);
    EXPECT_FLOAT_EQ(b.Left, c.Left) << what;
    EXPECT_FLOAT_EQ(b.Top, c.Top) << what;
    EXPECT_FLOAT_EQ(b.Right - b.Left, c.Width) << what;
  }
}

// Percentage widths, margins and paddings follow the container's width from
// one layout to the next (they are read again once it is laid out).
TEST_P(BlockLayoutTest, PercentagesFollowTheContainerFromLayoutToLayout) {
  Layout(u"<div id=a style=\"float:left;width:30%;margin-left:5%;padding:0 5%\">x</div>"
         u"<div id=b style=\"display:inline-block;width:25%;padding-left:4%\">y</div>"
         u"<div id=c style=\"clear:both;margin:0 10%;padding:0 5%\">z</div>",
         400);
  struct Boxes {
    float A, B, C, CW;
  };
  auto boxes = [&] {
    return Boxes{Box(u"a").Left, Box(u"b").Right - Box(u"b").Left, Box(u"c").Left,
                 Box(u"c").Right - Box(u"c").Left};
  };
  const Boxes first = boxes();
  EXPECT_FLOAT_EQ(first.A, 20);
  EXPECT_FLOAT_EQ(first.B, 116);
  EXPECT_FLOAT_EQ(first.C, 40);
  EXPECT_FLOAT_EQ(first.CW, 320);
  Doc->CalcSize(200, 200);
  EXPECT_FLOAT_EQ(boxes().A, 10);
  EXPECT_FLOAT_EQ(boxes().CW, 160);
  Doc->CalcSize(400, 200);
  const Boxes again = boxes();
  EXPECT_FLOAT_EQ(again.A, first.A);
  EXPECT_FLOAT_EQ(again.B, first.B);
  EXPECT_FLOAT_EQ(again.C, first.C);
  EXPECT_FLOAT_EQ(again.CW, first.CW);
}

TEST(BlockLayoutCli, DocBoxesPrintsBorderBoxesOfIds) {
  std::string dir = httest::TempDir() + "doc_boxes_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string page = dir + "/page.html";
  std::ofstream(page)
      << "<body id=b style=\"margin:8px\"><div id=a style=\"margin-top:20px;"
         "height:10px;width:50%\"></div><div style=\"height:5px\"></div>"
         "<p id=\"x y\" style=\"margin:0 auto;width:20px;height:2.5px\"></p></body>";
  int status = 0;
  // The page has no DOCTYPE: the body fills the view (600 high) less its margins,
  // the top one collapsed with the div's.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-boxes " + page + " 100"), &status),
            "b 8 20 84 572\na 8 20 42 10\nx\\x20y 40 35 20 2.5\n");
  EXPECT_EQ(status, 0);
  for (const char* width : {"0", "-5", "abc", "1e9"}) {
    httest::RunCommand(httest::Htcli("doc-boxes " + page + " " + width) + " 2>/dev/null", &status);
    EXPECT_NE(status, 0) << width;
  }
  std::filesystem::remove_all(dir);
}

// An inline element's box is the union of its boxes on its lines, as
// getBoundingClientRect answers ("cd" ends line 1 at 25..45, "ef gh" fills line 2).
TEST(BlockLayoutCli, DocBoxesOfAnInlineElementSpanItsLines) {
  const std::string page =
      httest::TempFile("doc_boxes_inline.html",
                       "<body style=\"margin:0;font:20px x\"><div id=d style=\"width:60px\">ab "
                       "<span id=s>cd ef gh</span></div></body>");
  int status = 0;
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-boxes " + page + " 300"), &status),
            "d 0 0 60 40\ns 0 0 45 40\n");
  EXPECT_EQ(status, 0);
}

// With --client the boxes are those the surface shows: a quarter turn about the
// centre stands the box on its end; without it the layout's box is printed.
TEST(BlockLayoutCli, DocBoxesClientShowsTransformedBoxes) {
  const std::string page =
      httest::TempFile("doc_boxes_client.html",
                       "<body style=\"margin:0\"><div id=r style=\"width:100px;height:50px;"
                       "transform:rotate(90deg)\"></div><div id=t style=\"width:10px;height:10px;"
                       "transform:translate(5px,6px)\"></div></body>");
  int status = 0;
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-boxes --client " + page + " 300"), &status),
            "r 25 -25 50 100\nt 5 56 10 10\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-boxes " + page + " 300"), &status),
            "r 0 0 100 50\nt 0 50 10 10\n");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace ht
