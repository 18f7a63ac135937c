/*
 * Checks how an element's style and its container turn into box geometry: edges, rectangles, size
 * flags, size limits, column counts and margin tests. Two routes lead into the checks. Edge and
 * rectangle tests mostly style one free-standing element whose scroll bars, position and inner
 * sizes are assigned by hand, while container-dependent tests parse a small document and look
 * elements up by id. In both, styles come first, then edges, then size flags, because each stage
 * reads what the one before it stored. No layout runs here, so a test that needs an outer
 * rectangle or an inner width has to assign it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "css/cascade.h"
#include "css/element_style.h"
#include "css/styled_node.h"
#include "css_test_util.h"

using namespace ht;

namespace {

using F = TCSSSizeFlag;
using TTree = csstest::TStyledTree;

// Stands in for the layout engine's element: scroll bars, user width and the
// element's position in the document are set by the test.
class TBoxElement : public TStyledHTMLNode {
 public:
  // Zero stands for no scroll bar and no user width. The overrides read these fields on each call,
  // so a test may change them after styling and see the next result follow: InnerDeltaX goes from
  // 10 to 25 once ScrollW is 15.
  int32_t ScrollW = 0, ScrollH = 0, UserW = 0;
  float RealLeft = 0, RealTop = 0;
  int32_t VScrollBarWidth() const override { return ScrollW; }
  int32_t HScrollBarHeight() const override { return ScrollH; }
  int32_t GetUserWidth() const override { return UserW; }
  float GetRealLeft() const override { return RealLeft; }
  float GetRealTop() const override { return RealTop; }
};

// One element styled by inline declarations alone, edges taken.
void StyleAlone(TStyledHTMLNode& E, StringView Css) {
  // The style sheet argument is null, so no author rules take part. Flags that change how edges
  // are read, such as efVertical, must be set before this call, since CalcEdges at its end already
  // fills the edge fields.
  E.SetTag(u"div");
  E.CSS(Css);
  TCSSWeightList wl;
  CalcElementStyle(&E, nullptr, wl);
  E.CalcEdges();
}

// The flags of every element in document order, over a root whose width and
// height are fixed (the document's viewport).
void FlagTree(TTree& T) {
  // The root's flags are given before the walk because the elements below derive theirs from their
  // container. Document order keeps that true further down: a parent is finished before its
  // children ask for its flags.
  T.Root.SizeFlags = {F::sfFixedWidth, F::sfDefiniteWidth, F::sfDefiniteHeight};
  for (THtNode* n = T.Root.NextNode(); n; n = n->NextNode()) {
    auto* e = static_cast<TStyledHTMLNode*>(n);
    // Nodes that carry no style have no edges or flags to compute.
    if (!e->BaseStyle()) continue;
    e->CalcEdges();
    e->CalcSizeFlags(true);
  }
}

// Names come out in enum order without their "sf" prefix, each followed by a space, so expected
// strings end in a space too. A flag declared after sfGrowToContainer would not be printed.
std::string FlagNames(TCSSSizeFlags S) {
  std::string r;
  for (int i = 0; i <= int(F::sfGrowToContainer); ++i)
    if (S.contains(F(i))) r += StringToUtf8(EnumName(F(i)).substr(2)) + " ";
  return r;
}

// In the table below a fixed width is always definite as well, while a definite one need not be
// fixed.
const TCSSSizeFlags kWidthFlags{F::sfFixedWidth, F::sfDefiniteWidth};

// Masks out the other flags, so a case does not depend on heights, deltas or min and max widths.
TCSSSizeFlags WidthFlags(const TStyledHTMLNode* E) {
  TCSSSizeFlags r;
  for (F f : {F::sfFixedWidth, F::sfDefiniteWidth})
    if (E->SizeFlags.contains(f)) r.include(f);
  return r;
}

}  // namespace

// Fixed and definite part ways at percentages: 50% of a box stretched between left:0 and right:0
// is definite only, 50% inside a float is neither. Equal limits act as a width, so min and max of
// 300px fix a float, whereas 300px and 301px leave it open.
TEST(BoxMetrics, WidthFlagsFollowStyleAndContainer) {
  struct Case {
    const char16_t* body;  // the element under test has id x
    TCSSSizeFlags expected;
  };
  const Case cases[] = {
      {u"<div id=x style='width:200px'></div>", kWidthFlags},
      {u"<div style='position:absolute;left:0;right:0'><div id=x style='width:50%'></div></div>",
       {F::sfDefiniteWidth}},
      // Everything below a fixed width is fixed, percentages included.
      {u"<div style='width:300px'><div id=x style='width:50%'></div></div>", kWidthFlags},
      {u"<div style='float:left'><div id=x style='width:50%'></div></div>", {}},
      {u"<div style='width:300px'><div id=x></div></div>", kWidthFlags},
      {u"<div style='width:300px'><div id=x style='float:left'></div></div>", {}},
      {u"<div style='display:flex;width:300px'><div id=x></div></div>", {}},
      {u"<div id=x style='min-width:300px;max-width:300px;float:left'></div>", kWidthFlags},
      {u"<div id=x style='min-width:300px;max-width:301px;float:left'></div>", {}},
      {u"<div style='width:300px'><div id=x style='min-width:50%;max-width:50%;float:left'>"
       u"</div></div>",
       {F::sfDefiniteWidth}},
      {u"<div id=x style='position:absolute;left:0;right:10px'></div>", {F::sfDefiniteWidth}},
      {u"<div id=x style='position:absolute;left:0'></div>", {}},
      {u"<table style='width:300px'><tr><td id=x style='width:200px'>a</td></tr></table>",
       {F::sfDefiniteWidth}},
      {u"<table><tr><td id=x style='width:200px'>a</td></tr></table>", {}},
      {u"<span id=x>a</span>", kWidthFlags},
  };
  for (const Case& c : cases) {
    TTree t(String(u"<html><body>") + c.body + u"</body></html>");
    FlagTree(t);
    // Compared as names so that a failure prints readable flags next to the markup.
    EXPECT_EQ(FlagNames(WidthFlags(t.E(u"x"))), FlagNames(c.expected)) << StringToUtf8(c.body);
  }
}

TEST(BoxMetrics, RunningElementKeepsOnlyTheFixedWidth) {
  TTree t(u"<html><body><div id=x style='width:50%;min-width:10px'></div></body></html>");
  // The position has to be changed before FlagTree, which derives the flags from the style.
  t.S(u"x").SetPosition(TElementPosition::epRunning);
  FlagTree(t);
  TCSSSizeFlags horizontal;
  // Flags declared after sfDefiniteMaxWidth stay out of the comparison.
  for (int i = 0; i <= int(F::sfDefiniteMaxWidth); ++i)
    if (t.E(u"x")->SizeFlags.contains(F(i))) horizontal.include(F(i));
  // The running rule replaces the earlier flags; min-width and the outer delta
  // are added after it.
  EXPECT_EQ(FlagNames(horizontal),
            "FixedWidth DefiniteWidth FixedOuterDelta DefiniteOuterDelta "
            "FixedMinWidth DefiniteMinWidth ");
}

// A percentage margin is definite but not fixed, a pixel margin is both. For heights, 50% of a
// 100px parent is definite only, and under a parent of automatic height it is not even that. The
// inline span has a fixed height, yet its percentage padding keeps the vertical outer delta from
// being fixed.
TEST(BoxMetrics, OuterDeltaAndHeightFlags) {
  TTree t(
      u"<html><body><div id=p style='margin-left:10%'></div><div id=q "
      u"style='margin-left:10px'></div><div id=h style='height:100px;min-height:5px'></div>"
      u"<div style='height:100px'><div id=hp style='height:50%'></div></div>"
      u"<div><div id=ha style='height:50%'></div></div><span id=s "
      u"style='padding-top:10%'>a</span></body></html>");
  FlagTree(t);
  EXPECT_FALSE(t.E(u"p")->SizeFlags.contains(F::sfFixedOuterDelta));
  EXPECT_TRUE(t.E(u"p")->SizeFlags.contains(F::sfDefiniteOuterDelta));
  EXPECT_TRUE(t.E(u"q")->SizeFlags.contains(F::sfFixedOuterDelta));
  // The product is a set intersection. sfDefiniteMaxHeight is in the mask but not in the expected
  // names, which also checks that it is absent.
  EXPECT_EQ(
      FlagNames(t.E(u"h")->SizeFlags * TCSSSizeFlags{F::sfFixedHeight, F::sfDefiniteHeight,
                                                     F::sfFixedMinHeight, F::sfDefiniteMaxHeight}),
      "FixedHeight DefiniteHeight FixedMinHeight ");
  EXPECT_TRUE(t.E(u"hp")->SizeFlags.contains(F::sfDefiniteHeight));
  EXPECT_FALSE(t.E(u"hp")->SizeFlags.contains(F::sfFixedHeight));
  EXPECT_FALSE(t.E(u"ha")->SizeFlags.contains(F::sfDefiniteHeight));
  EXPECT_TRUE(t.E(u"s")->SizeFlags.contains(F::sfFixedHeight));
  EXPECT_FALSE(t.E(u"s")->SizeFlags.contains(F::sfFixedOuterVDelta));
}

TEST(BoxMetrics, UserWidthFixesTheWidth) {
  TBoxElement e;
  e.UserW = 640;
  StyleAlone(e, u"float:left");
  // The element serves as its own container, giving CalcSizeFlags one to consult. The float alone
  // would leave the width open, so the fixed flag comes from the user width.
  e.Container = &e;
  e.CalcSizeFlags(false);
  EXPECT_TRUE(e.SizeFlags.contains(F::sfFixedWidth));
}

// The value 1073741824 (2 to the power 30) is what an unlimited maximum returns, and an unset
// minimum returns 0. Pixel limits are rounded to whole numbers: 20.6 gives 21 and 70.4 gives 70.
TEST(BoxMetrics, SizeLimits) {
  TTree t(
      u"<html><body><div id=a></div><div id=b style='min-width:20.6px;max-width:70.4px;"
      u"min-height:auto;max-height:30px'></div><table id=t style='width:200px;min-width:"
      u"150px'><tr><td>a</td></tr></table><div id=c style='max-width:50%'></div>"
      u"<div style='float:left'><div id=d style='max-width:50%'></div></div></body></html>");
  FlagTree(t);
  EXPECT_EQ(t.E(u"a")->MaxWidth(), 1073741824.0f);
  EXPECT_EQ(t.E(u"a")->MaxHeight(), 1073741824.0f);
  EXPECT_EQ(t.E(u"a")->MinWidth(), 0);
  EXPECT_EQ(t.E(u"a")->MinHeight(), 0);
  EXPECT_EQ(t.E(u"b")->MinWidth(), 21);
  EXPECT_EQ(t.E(u"b")->MaxWidth(), 70);
  EXPECT_EQ(t.E(u"b")->MinHeight(), 0);
  EXPECT_EQ(t.E(u"b")->MaxHeight(), 30);
  EXPECT_EQ(t.E(u"t")->MinWidth(), 200);            // a table with a fixed width
  EXPECT_NE(t.E(u"c")->MaxWidth(), 1073741824.0f);  // % of a definite container
  EXPECT_EQ(t.E(u"d")->MaxWidth(), 1073741824.0f);  // % of a shrink-to-fit float
}

TEST(BoxMetrics, EdgesDeltasAndRectangles) {
  TBoxElement e;
  StyleAlone(e, u"margin:1px 2px 3px 4px;padding:5px;border:2px solid red");
  EXPECT_EQ(e.MarginLeft, 4);
  EXPECT_EQ(e.MarginRight, 2);
  EXPECT_EQ(e.MarginTop, 0);       // vertical margins are left to the layout engine
  EXPECT_EQ(e.InnerDeltaX(), 10);  // paddings only, no borders
  // Margins 4 + 2 and borders 2 + 2; the paddings belong to the inner delta.
  EXPECT_EQ(e.OuterDeltaX(), 10);
  // Assigned by hand because CalcEdges left them at 0; the rectangles and BottomDelta below count
  // on them.
  e.MarginTop = 1;
  e.MarginBottom = 3;
  e.OuterRect = {10, 20, 110, 120};
  e.ScrollW = 15;
  e.ScrollH = 7;
  // Each rectangle is the previous one shrunk by one layer. On the left 10 + 4 margin = 14, + 2
  // border = 16, + 5 padding = 21. On the right 110 - 2 = 108, - 2 = 106, then - 5 padding and -
  // 15 scroll bar = 86. Scroll bars take room only at the right and bottom.
  EXPECT_EQ(e.BorderRect(), (TRectF{14, 21, 108, 117}));
  EXPECT_EQ(e.PaddingRect(), (TRectF{16, 23, 106, 115}));
  EXPECT_EQ(e.InnerRect(), (TRectF{21, 28, 86, 103}));
  EXPECT_EQ(e.Rects(3), e.BorderRect());
  EXPECT_EQ(e.RightDelta(), 5 + 2 + 2 + 15);
  EXPECT_EQ(e.BottomDelta(), 5 + 3 + 2 + 7);
  EXPECT_EQ(e.InnerDeltaX(), 25);
  e.CalcRects();
  // The result is 65, the same as the width of InnerRect, 86 - 21; the height is 75, or 103 - 28.
  EXPECT_EQ(e.InnerWidth, 100 - 15 - 6 - 10 - 4);
  EXPECT_EQ(e.InnerHeight, 100 - 7 - 4 - 10 - 4);
  e.RealLeft = 1000;
  e.RealTop = 2000;
  // The document position is added to the corner of InnerRect: 1000 + 21 and 2000 + 28.
  EXPECT_EQ(e.PageX(), 1021);
  EXPECT_EQ(e.PageY(), 2028);
  e.OffsetRects(5, -5);
  EXPECT_EQ(e.OuterRect, (TRectF{15, 15, 115, 115}));
  // Text has no edges of its own: both deltas drop to 0 although paddings, borders and ScrollW are
  // still set.
  e.Flags.include(TElementFlag::efText);
  EXPECT_EQ(e.InnerDeltaX(), 0);
  EXPECT_EQ(e.OuterDeltaX(), 0);
}

TEST(BoxMetrics, TableCellsKeepTheirMarginsInside) {
  TBoxElement e;
  StyleAlone(e, u"display:table-cell;margin:4px;padding:1px");
  EXPECT_EQ(e.MarginLeft, 0);
  e.OuterRect = {0, 0, 50, 50};
  e.CalcRects();
  // Only the two 1px paddings are taken off 50. Counting the 4px margins as well would give 40.
  EXPECT_EQ(e.InnerWidth, 48);
}

TEST(BoxMetrics, RightToLeftSwapsPaddingsAndIncrements) {
  TBoxElement e;
  StyleAlone(e, u"direction:rtl;padding-left:3px;padding-right:9px");
  // The fields keep the declared sides; the swap happens in the accessors. RTLInc likewise moves
  // against x in right-to-left text, 10 - 4 = 6, and along it otherwise.
  EXPECT_EQ(e.FPaddingLeft, 3);
  EXPECT_EQ(e.PaddingLeft(), 9);
  EXPECT_EQ(e.PaddingRight(), 3);
  float x = 10;
  e.RTLInc(x, 4);
  EXPECT_EQ(x, 6);
  TBoxElement l;
  StyleAlone(l, u"padding-left:3px");
  x = 10;
  l.RTLInc(x, 4);
  EXPECT_EQ(x, 14);
}

// The edges turn by a quarter: left becomes top, top becomes left, right becomes bottom and bottom
// becomes right. Thus the paddings 1, 2, 3, 4 land on left, bottom, right and top.
TEST(BoxMetrics, VerticalWritingTurnsTheEdges) {
  TBoxElement e;
  e.Flags.include(TElementFlag::efVertical);
  StyleAlone(e, u"margin-left:7px;padding:1px 2px 3px 4px;border-left:5px solid;");
  EXPECT_EQ(e.MarginTop, 7);
  EXPECT_EQ(e.MarginLeft, 0);
  EXPECT_EQ(e.PaddingTop, 4);
  EXPECT_EQ(e.FPaddingLeft, 1);
  EXPECT_EQ(e.PaddingBottom, 2);
  EXPECT_EQ(e.FPaddingRight, 3);
  EXPECT_EQ(e.BorderTop, 5);
  EXPECT_EQ(e.BorderLeft, 0);
}

TEST(BoxMetrics, TinyBorderWidthIsZero) {
  TBoxElement e;
  StyleAlone(e, u"border:0.00001px solid red");
  EXPECT_EQ(e.BorderTop, 0.0f);
  TBoxElement f;
  StyleAlone(f, u"border-top:solid");
  EXPECT_EQ(f.BorderTop, 3);  // medium
  // Only the top has a border style, so the medium width does not apply to the left side.
  EXPECT_EQ(f.BorderLeft, 0);
}

TEST(BoxMetrics, RelativeEdgesAreReadOnceTheContainerIsKnown) {
  TTree t(
      u"<html><body><div style='width:200px'><div id=x style='padding-left:10%'></div></div>"
      u"</body></html>");
  TStyledHTMLNode* x = t.E(u"x");
  x->CalcEdges();
  EXPECT_EQ(x->FPaddingLeft, 0);  // relative: left for CalcRelativeEdges
  // CalcRelativeEdges takes its base from the container, so the inner width must be in place
  // first: 10% of 200 is 20.
  x->Container->InnerWidth = 200;
  x->CalcRelativeEdges();
  EXPECT_EQ(x->FPaddingLeft, 20);
}

TEST(BoxMetrics, OuterDeltaYOfInlineIsZero) {
  TBoxElement e;
  StyleAlone(e, u"display:inline;border:2px solid");
  e.MarginTop = 4;
  EXPECT_EQ(e.OuterDeltaY(), 0);
  TBoxElement b;
  StyleAlone(b, u"display:block;border:2px solid;margin-top:4px");
  b.MarginTop = 4;
  // Margin 4 plus borders 2 + 2. The inline element above has the same numbers and still reports
  // 0.
  EXPECT_EQ(b.OuterDeltaY(), 8);
}

// Three 100px columns with two 10px gaps need 320 of the 330, a fourth would need 430. An explicit
// count is taken as it stands, even where the width alone would give fewer, and a column wider
// than the box still yields one.
TEST(BoxMetrics, ColumnCount) {
  struct Case {
    const char16_t* css;
    float inner;
    int32_t expected;
  };
  const Case cases[] = {
      {u"column-width:100px;column-gap:10px", 330, 3},
      {u"column-count:4;column-width:100px", 330, 4},
      {u"", 330, 1},
      {u"column-width:0;column-gap:0", 330, 1},  // no pitch: one column, no division by zero
      {u"column-width:500px;column-gap:10px", 330, 1},
      // The shorthand, its words in either order.
      {u"columns:3", 330, 3},
      {u"columns:100px;column-gap:10px", 330, 3},
      {u"columns:4 100px", 330, 4},
      {u"columns:100px 4", 330, 4},
      {u"columns:auto 2", 330, 2},
  };
  for (const Case& c : cases) {
    TBoxElement e;
    StyleAlone(e, c.css);
    e.InnerWidth = c.inner;
    EXPECT_EQ(e.ColumnCount(), c.expected) << StringToUtf8(c.css);
  }
}

// Relative here means that the size depends on the content. A percentage height passes the
// question to the container, a calc() with a pixel part does not count as relative, and an
// inline-block shrinks to its content even inside a fixed width.
TEST(BoxMetrics, RelativeSizes) {
  TTree t(
      u"<html><body><div id=a style='height:100px'></div><div style='height:100px'><div "
      u"id=b style='height:50%'></div></div><div id=c></div><div id=d "
      u"style='height:calc(10px + 5%)'></div><div style='width:100px'><div id=e></div>"
      u"<div id=f style='width:50%'></div><span id=g style='display:inline-block'>x</span>"
      u"</div></body></html>");
  EXPECT_FALSE(t.E(u"a")->RelativeHeight());
  EXPECT_EQ(t.E(u"b")->RelativeHeight(), t.E(u"b")->Container->RelativeHeight());
  EXPECT_FALSE(t.E(u"b")->RelativeHeight());
  EXPECT_TRUE(t.E(u"c")->RelativeHeight());
  EXPECT_FALSE(t.E(u"d")->RelativeHeight());
  EXPECT_FALSE(t.E(u"e")->RelativeWidth());
  EXPECT_FALSE(t.E(u"f")->RelativeWidth());
  EXPECT_TRUE(t.E(u"g")->RelativeWidth());
}

TEST(BoxMetrics, GrowToContainerStopsAtAFixedWidth) {
  TTree t(
      u"<html><body><div id=a style='width:300px'><div id=b><div id=c></div></div></div>"
      u"</body></html>");
  FlagTree(t);
  // FlagTree marks both as fixed because they fill a 300px parent. With the flag left on, the
  // upward walk from c would have no open ancestors to pass through.
  t.E(u"b")->SizeFlags.exclude(F::sfFixedWidth);
  t.E(u"c")->SizeFlags.exclude(F::sfFixedWidth);
  t.E(u"c")->GrowtoContainer();
  EXPECT_TRUE(t.E(u"c")->SizeFlags.contains(F::sfGrowToContainer));
  EXPECT_TRUE(t.E(u"b")->SizeFlags.contains(F::sfGrowToContainer));
  // The fixed element still receives the flag; the walk ends after it, not before.
  EXPECT_TRUE(t.E(u"a")->SizeFlags.contains(F::sfGrowToContainer));
  EXPECT_FALSE(t.E(u"a")->Container->SizeFlags.contains(F::sfGrowToContainer));
}

// Side 0 is the top: padding, a border or an automatic margin there prevents collapsing, while
// side 2 of b is untouched by its top padding. Floats and flex containers refuse as well.
// BlockMarginSet turns down the automatic margin, the table and the float.
TEST(BoxMetrics, MarginCollapsingTests) {
  TTree t(
      u"<html><body><div id=a style='margin-top:5px'></div><div id=b style='padding-top:1px'>"
      u"</div><div id=c style='border-top:1px solid'></div><div id=d style='margin-top:auto'>"
      u"</div><div id=e style='float:left'></div><div id=f style='display:flex'></div>"
      u"<table id=t><tr><td>x</td></tr></table></body></html>");
  FlagTree(t);
  EXPECT_TRUE(t.E(u"a")->CanCollapseMargin(0));
  EXPECT_FALSE(t.E(u"b")->CanCollapseMargin(0));
  EXPECT_TRUE(t.E(u"b")->CanCollapseMargin(2));
  EXPECT_FALSE(t.E(u"c")->CanCollapseMargin(0));
  EXPECT_FALSE(t.E(u"d")->CanCollapseMargin(0));
  EXPECT_FALSE(t.E(u"e")->CanCollapseMargin(0));
  EXPECT_FALSE(t.E(u"f")->CanCollapseMargin(0));
  EXPECT_TRUE(t.E(u"a")->CanCollapseMargin(1));
  EXPECT_TRUE(t.E(u"a")->BlockMarginSet(0));
  EXPECT_FALSE(t.E(u"d")->BlockMarginSet(0));
  EXPECT_TRUE(t.E(u"f")->BlockMarginSet(3));
  EXPECT_FALSE(t.E(u"t")->BlockMarginSet(0));
  EXPECT_FALSE(t.E(u"e")->BlockMarginSet(0));
}
