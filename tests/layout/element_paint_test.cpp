/*
 * Lays out small HTML pages, paints them into a recorder instead of a screen, and checks the
 * recorded text lines for order, coordinates, colours and opacity. The fixture runs its tests once
 * per engine role: Load parses and lays out, Paint replays the document into a recorder and
 * returns its lines, and Find, CountOf and Joined query them. Flags such as Paged are set between
 * Load and Paint, so they act on a finished layout. Geometry tests compare matrices, rectangles
 * and points from the elements directly. The last tests run the command-line program and read its
 * printed output and exit status.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "css/css_properties.h"
#include "css/css_value.h"
#include "css/css_values.h"
#include "css/element_style.h"
#include "css/keyframes.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/style_objects.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_recorder.h"
#include "test_util.h"

namespace ht {
namespace {

// Plain substring match, so a short pattern also hits longer records: "Rect 0,0" is found inside
// "RoundRect 0,0" too. Patterns that must be exact need more of the record around them.
bool Has(const std::string& S, const std::string& Part) {
  return S.find(Part) != std::string::npos;
}

// Documents laid out with the test descriptor (through the recording canvas)
// and painted into a paint recorder.
struct ElementPaintTest : TRoleTest {
  // Declared before Doc because the document is given its address: members are destroyed in
  // reverse order, so the document goes before its configuration.
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  // Holds the recorder of the last Paint that was not given one, so a test can look at the
  // recorded objects after it has the lines.
  std::unique_ptr<THtPaintRecorder> Rec;
  void SetUp() override {
    // The test canvas class is selected before the engine starts; the expected text positions in
    // this file depend on its fixed character widths.
    UseTestCanvasClass();
    Config.Start();
  }
  THtDocument& Load(const std::u16string& Html, int W = 400, int H = 300) {
    // Replaces the previous document, so element pointers taken before a second Load dangle and
    // must be fetched again with ById.
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Parse(Html);
    Doc->CalcSize(W, H);
    return *Doc;
  }
  // Paints the loaded document; the recorder's lines.
  std::vector<std::string> Paint(int W = 400, int H = 300, THtPaintRecorder* Into = nullptr) {
    // A fresh recorder per call keeps the records of two paints apart: counts after a second Paint
    // cover that paint alone. It also destroys the former recorder, and with it any brush or
    // record pointer taken from it.
    if (!Into) {
      Rec = std::make_unique<THtPaintRecorder>();
      Into = Rec.get();
    }
    THtCanvasScene sc;
    // The scene's rectangle is the visible area, and its size should match the one given to Load.
    // Both default to 400x300, and PaintHtml passes the same W and H to the two.
    sc.Init(TRect{0, 0, W, H}, nullptr);
    Into->BeginScene(sc);
    Doc->RawPaint(*Into, sc);
    Into->EndScene();
    return Into->Lines();
  }
  std::vector<std::string> PaintHtml(const std::u16string& Html, int W = 400, int H = 300) {
    Load(Html, W, H);
    return Paint(W, H);
  }
  TElement* ById(StringView Id) {
    // Starts at the document itself, so the body's own id can be found as well. The cast skips
    // nodes that are not elements; an unknown id gives null, which the callers dereference without
    // a check, so ids here must match the page.
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
    return nullptr;
  }
  // Index of the first line at or after From that contains Part, or -1. To get the next match,
  // callers pass the last index plus one; after a miss that is 0, which starts again at the top.
  static int Find(const std::vector<std::string>& L, const std::string& Part, int From = 0) {
    for (int i = From; i < int(L.size()); ++i)
      if (Has(L[size_t(i)], Part)) return i;
    return -1;
  }
  // Counts lines, not occurrences: a record that names the same colour twice still counts once.
  static int CountOf(const std::vector<std::string>& L, const std::string& Part) {
    return int(
        std::count_if(L.begin(), L.end(), [&](const std::string& s) { return Has(s, Part); }));
  }
  // Used as the failure message, so a failed check prints the whole recording.
  static std::string Joined(const std::vector<std::string>& L) {
    std::string s;
    for (const std::string& l : L) s += l + "\n";
    return s;
  }
};
HT_ENGINE_ROLES(ElementPaintTest);

// Removes the default body margin, so a page's first box starts at 0,0 and the expected
// coordinates can be worked out from the styles alone.
const char16_t* kBody = u"<style>body{margin:0}</style>";
// Leaves the default margins in place; the tests that use it look for marker text and not for
// positions.
const char16_t* kFont = u"<style>body{font:16px Arial}</style>";

// ---------------------------------------------------------------------------
// Order, layers, clipping, opacity

TEST_P(ElementPaintTest, BoxPartsPaintInOrder) {
  // Each part has its own colour, so one search per colour finds its record. CSS #rrggbb shows up
  // in the records as #aarrggbb, so #ff0000 is looked up as #ffff0000.
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='width:100px;height:50px;box-shadow:4px 4px 0 #00ff00;"
                     u"background:#ff0000;border:2px solid #0000ff;outline-style:solid;"
                     u"outline-width:1px;outline-color:#123456'><div "
                     u"style='height:10px;background:#00ffff'></div></div>"
                     u"<div style='width:100px;height:50px;background:#ff0000;"
                     u"box-shadow:inset 1px 1px 3px #00ff00'></div>");
  const std::string all = Joined(l);
  const int shadow = Find(l, "Shadow");
  const int bg = Find(l, "#ffff0000");
  const int border = Find(l, "#ff0000ff");
  const int outline = Find(l, "#ff123456");
  const int content = Find(l, "#ff00ffff");
  // Only the first index needs this check. The strict chain below then proves the others were
  // found too, since a missing one would be -1 and could not be greater than its predecessor.
  ASSERT_GE(shadow, 0) << all;
  EXPECT_LT(shadow, bg) << all;
  EXPECT_LT(bg, border) << all;
  EXPECT_LT(border, outline) << all;
  EXPECT_LT(outline, content) << all;
  // The inset shadow of the second box comes after its background.
  const int bg2 = Find(l, "#ffff0000", bg + 1);
  // Starting after the outer shadow's line skips it and finds the inset shadow of the second box.
  const int inset = Find(l, "Shadow", shadow + 1);
  ASSERT_GE(bg2, 0) << all;
  EXPECT_GT(inset, bg2) << all;
}

// The overlay uses the document's selection colour at half alpha: 0xFF0000FF is recorded as
// #800000ff. It must come after the child's background, or the content would cover it.
TEST_P(ElementPaintTest, DesignerOverlayComesAfterTheContent) {
  Load(std::u16string(kBody) +
       u"<div id='d' style='width:100px;height:50px'><div "
       u"style='height:10px;background:#00ffff'></div></div>");
  Doc->DesignerSelectionColor = 0xFF0000FFu;
  Doc->HighlightCurrentBlock = true;
  ById(u"d")->Flags.include(TElementFlag::efDesignerSelected);
  auto l = Paint();
  const int content = Find(l, "#ff00ffff");
  const int frame = Find(l, "#800000ff");
  ASSERT_GE(content, 0) << Joined(l);
  EXPECT_GT(frame, content) << Joined(l);
}

// An opacity of 0 skips the drawing but still has to mark the box and its child as completely
// drawn, so code that reads the flag does not take them for unpainted.
TEST_P(ElementPaintTest, ZeroOpacityRecordsNothingButCountsAsDrawn) {
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div id='o' style='opacity:0;height:20px;"
                     u"background:#ff0000'><div id='c' "
                     u"style='height:10px;background:#00ff00'></div>"
                     u"</div>");
  EXPECT_EQ(Find(l, "#ffff0000"), -1) << Joined(l);
  EXPECT_EQ(Find(l, "#ff00ff00"), -1) << Joined(l);
  EXPECT_TRUE(ById(u"o")->Flags.contains(TElementFlag::efCompletelyDrawn));
  EXPECT_TRUE(ById(u"c")->Flags.contains(TElementFlag::efCompletelyDrawn));
}

TEST_P(ElementPaintTest, HiddenVisibilityHidesTheSubtree) {
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='visibility:hidden;height:20px;background:#ff0000'><div "
                     u"style='height:10px;background:#00ff00'></div></div>"
                     u"<div style='height:10px;background:#0000ff'></div>");
  EXPECT_EQ(Find(l, "#ffff0000"), -1) << Joined(l);
  EXPECT_EQ(Find(l, "#ff00ff00"), -1) << Joined(l);
  // The visible box after the hidden one shows that painting goes on, so the two misses above are
  // not just the result of an empty recording.
  EXPECT_GE(Find(l, "#ff0000ff"), 0) << Joined(l);
}

TEST_P(ElementPaintTest, HiddenOverflowAtZeroHeightPaintsOnlyWhenPaged) {
  const std::u16string html = std::u16string(kBody) +
                              u"<div style='overflow:hidden;height:0;background:#ff0000'><div "
                              u"style='height:20px;background:#00ff00'></div></div>";
  auto screen = PaintHtml(html);
  EXPECT_EQ(Find(screen, "#ff00ff00"), -1) << Joined(screen);
  Load(html);
  // Set after the layout, so both runs paint the same boxes and only the painting differs. On
  // screen the zero-height box clips its child away; when paged the child is painted all the same.
  Doc->Paged = true;
  auto paged = Paint();
  EXPECT_GE(Find(paged, "#ff00ff00"), 0) << Joined(paged);
}

// The children stand in the source as 5, unpositioned, -1 and must paint as -1, unpositioned, 5,
// so source order alone would fail.
TEST_P(ElementPaintTest, StackingContextPaintsItsLayersInAscendingOrder) {
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='position:relative;z-index:0'>"
                     u"<div style='position:relative;z-index:5;height:10px;background:#000005'>"
                     u"</div><div style='height:10px;background:#000000'></div>"
                     u"<div style='position:relative;z-index:-1;height:10px;"
                     u"background:#0000ff'></div></div>");
  const int m1 = Find(l, "#ff0000ff"), z0 = Find(l, "#ff000000"), z5 = Find(l, "#ff000005");
  ASSERT_GE(m1, 0) << Joined(l);
  EXPECT_LT(m1, z0) << Joined(l);
  EXPECT_LT(z0, z5) << Joined(l);
  // A positioned child belongs to a layer and must not be painted a second time with the normal
  // content.
  EXPECT_EQ(CountOf(l, "#ff000005"), 1);
}

// A recorder that fails on its Nth fill.
struct TThrowingRecorder : THtPaintRecorder {
  // Counts down over both kinds of fill together. With 1 the first fill throws, with 3 the third;
  // with 0 the counter goes straight to -1 and no fill throws.
  int Left = 0;
  void FillPath(THtBrush* Brush, THtPath* Path) override {
    // Thrown before the base class is called, so the failing fill leaves no record while the ones
    // before it do.
    if (--Left == 0) throw std::runtime_error("canvas failure");
    THtPaintRecorder::FillPath(Brush, Path);
  }
  // Overriding one signature hides the base's other overloads of the name; the using declaration
  // below keeps them callable on this type.
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override {
    if (--Left == 0) throw std::runtime_error("canvas failure");
    THtPaintRecorder::FillRectangle(Brush, X, Y, w, h);
  }
  using THtPaintRecorder::FillRectangle;
};

// Clipping, a rotation, rounded corners and a border of two colours make the paint save state and
// switch smoothing, so an exception has something to unwind.
TEST_P(ElementPaintTest, ACanvasThrowingMidDrawLeavesItsStateIntact) {
  Load(std::u16string(kBody) +
       u"<div style='overflow:hidden;height:40px;transform:rotate(10deg);border-radius:4px'>"
       u"<div style='height:20px;background:#00ff00;border:5px solid #ff0000;"
       u"border-left-color:#0000ff'></div></div>");
  // Moves the failure one fill further each round, so it strikes at different depths of the
  // drawing. The same document is painted four times, which also needs it to stay paintable after
  // a failed draw. The page must make at least four fills, or the last round would not throw.
  for (int n = 1; n <= 4; ++n) {
    TThrowingRecorder rec;
    rec.Left = n;
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, 400, 300}, nullptr);
    rec.BeginScene(sc);
    // Taken after BeginScene, so it is the depth RawPaint starts from and has to return to, even
    // when it leaves by an exception.
    const int32_t depth = rec.StateStackIndex();
    EXPECT_THROW(Doc->RawPaint(rec, sc), std::runtime_error) << n;
    EXPECT_EQ(rec.StateStackIndex(), depth) << n;
    const auto lines = rec.Lines();
    // Saved states and smoothing changes are all undone.
    EXPECT_EQ(CountOf(lines, "SaveState"), CountOf(lines, "RestoreState")) << Joined(lines);
    // Smoothing counts as on at the start, so a recording without any smoothing change passes.
    // Otherwise the last change must have switched it back on.
    std::string lastSmoothing = "Smoothing on";
    for (const std::string& x : lines)
      if (Has(x, "Smoothing")) lastSmoothing = x;
    EXPECT_EQ(lastSmoothing, "Smoothing on") << Joined(lines);
  }
}

// ---------------------------------------------------------------------------
// Borders

TEST_P(ElementPaintTest, OnePixelSquareBorderIsFourLinesWithoutSmoothing) {
  // The border colours are given as top, right, bottom, left, so #000001 is the top and #000004
  // the left side. With a border box of 102x42, the centres of one-pixel lines run from 0.5 to
  // 101.5 and from 0.5 to 41.5.
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='width:100px;height:40px;border:1px solid;border-color:"
                     u"#000001 #000002 #000003 #000004'></div>");
  EXPECT_EQ(CountOf(l, "Line "), 4) << Joined(l);
  // Top through the middle of the top side, left through the middle of the left.
  EXPECT_GE(Find(l, "Line 0.5,0.5 101.5,0.5 pen #ff000001 1"), 0) << Joined(l);
  EXPECT_GE(Find(l, "Line 0.5,0.5 0.5,41.5 pen #ff000004 1"), 0) << Joined(l);
  const int first = Find(l, "Line ");
  // The record just before the first line must turn smoothing off, so the one-pixel lines are
  // drawn without it.
  EXPECT_EQ(l[size_t(first - 1)], "Smoothing off") << Joined(l);
}

TEST_P(ElementPaintTest, OneStyleSquareBorderIsOneRectangle) {
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='width:100px;height:40px;border:1px solid #000001'></div>");
  // When the four sides agree in width, style and colour they become one stroke. The size is the
  // border box: 100+1+1 by 40+1+1.
  EXPECT_GE(Find(l, "Rect 0,0 102x42 stroke #ff000001 1"), 0) << Joined(l);
  EXPECT_EQ(CountOf(l, "Line "), 0) << Joined(l);
}

TEST_P(ElementPaintTest, FivePixelSidesOfFourColoursAreFourTrapezoids) {
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='width:100px;height:40px;border:5px solid;border-color:"
                     u"#000001 #000002 #000003 #000004'></div>");
  // Each side is filled in one record of its own colour; four colours and no "Line " record mean
  // four filled shapes.
  for (const char* c : {"#ff000001", "#ff000002", "#ff000003", "#ff000004"})
    EXPECT_EQ(CountOf(l, std::string(c)), 1) << c << Joined(l);
  EXPECT_EQ(CountOf(l, "Line "), 0);
  // The top trapezoid: its inner edge runs from the left to the right width in.
  const int top = Find(l, "#ff000001");
  // Traced for the top side of the 110x50 border box: from (0,-0.5) right by 110, then 5 in and
  // 5.5 down to (105,5), then 100 back to (5,5). The slanted ends leave the corners to be shared
  // with the left and right sides.
  EXPECT_TRUE(Has(l[size_t(top)], "M0 -.5h110 l-5 5.5 h-100")) << l[size_t(top)];
}

// The first box is 96+2+2 by 36+2+2, so 100x40, and keeps straight edges between its 8px corners.
// The second is 12+2+2 = 16 square, so a radius of 8 is half its side and the shape is an ellipse.
TEST_P(ElementPaintTest, RoundedOneStyleBorderIsARoundRectOrAnEllipse) {
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='width:96px;height:36px;border:2px "
                     u"solid #000001;border-radius:8px'></div>");
  EXPECT_GE(Find(l, "RoundRect 0,0 100x40 r8,8 stroke #ff000001 2"), 0) << Joined(l);
  l = PaintHtml(std::u16string(kBody) +
                u"<div style='width:12px;height:12px;border:2px solid "
                u"#000001;border-radius:8px'></div>");
  EXPECT_GE(Find(l, "DrawEllipse 0,0 16x16"), 0) << Joined(l);
}

TEST_P(ElementPaintTest, InlineBorderOverThreeLinesHasItsSidesOnTheEndLines) {
  Load(std::u16string(kBody) +
       u"<div style='width:80px;font:16px Arial'>a <span id='s' style='border:1px solid;"
       u"border-color:#000001 #000002 #000003 #000004'>bbbbbb cccccc dddddd</span></div>");
  TElement* s = ById(u"s");
  // The counts below hold only if the span breaks over exactly three lines, so the wrapping is
  // checked first.
  ASSERT_EQ(s->EndLine() - s->StartLine(), 2);
  auto l = Paint();
  // Left (#000004) and right (#000002) appear once for the whole span, top (#000001) and bottom
  // (#000003) once for each of the three lines.
  EXPECT_EQ(CountOf(l, "#ff000004"), 1) << Joined(l);
  EXPECT_EQ(CountOf(l, "#ff000002"), 1) << Joined(l);
  EXPECT_EQ(CountOf(l, "#ff000001"), 3) << Joined(l);
  EXPECT_EQ(CountOf(l, "#ff000003"), 3) << Joined(l);
  // The left side stands on the first line, the right one on the last.
  EXPECT_LT(Find(l, "#ff000004"), Find(l, "#ff000002"));
}

TEST_P(ElementPaintTest, ColumnRulesStandInTheMiddleOfTheGaps) {
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='width:320px;height:20px;column-count:3;column-gap:10px;"
                     u"column-rule:1px solid #000009'></div>");
  // Each column is (320 - 2*10) / 3 = 100 wide. The first gap spans 100 to 110, so its middle is
  // 105, and the half-pixel shift gives 104.5. The second spans 210 to 220, which gives 214.5.
  EXPECT_GE(Find(l, "Line 104.5,0 104.5,20 pen #ff000009"), 0) << Joined(l);
  EXPECT_GE(Find(l, "Line 214.5,0 214.5,20 pen #ff000009"), 0) << Joined(l);
}

// Boxes of both roles: the record each page must paint.
TEST_P(ElementPaintTest, BoxCases) {
  // Record needs to be only a part of a recorded line; Name labels the failure. In the outline
  // rows the border box stands at 10,10 and is 50x20, so an offset of 5 moves the corner to 5,5
  // and gives 60x30.
  struct Case {
    const char* Name;
    const char16_t* Page;
    const char* Record;
  } cases[] = {
      // One rectangle stroked inside the border box.
      {"one-pixel black border",
       u"<div style='width:100px;height:40px;border:1px solid #000'>"
       u"</div>",
       "Rect 0,0 102x42 stroke #ff000000 1 inset"},
      // W = round(260 / 3) = 87: the rules stand at W + 10 - 0.5 and 2W + 30 - 0.5.
      {"three columns, first rule",
       u"<div style='width:300px;height:20px;column-count:3;"
       u"column-gap:20px;column-rule:1px solid #000009'></div>",
       "Line 96.5,0 96.5,20 pen #ff000009"},
      {"three columns, second rule",
       u"<div style='width:300px;height:20px;column-count:3;"
       u"column-gap:20px;column-rule:1px solid #000009'></div>",
       "Line 203.5,0 203.5,20 pen #ff000009"},
      // The offset widens the outline by twice its length.
      {"outline offset",
       u"<div style='margin:10px;width:50px;height:20px;outline:1px solid red;"
       u"outline-offset:5px'></div>",
       "Rect 5,5 60x30 stroke"},
      {"no outline offset",
       u"<div style='margin:10px;width:50px;height:20px;outline:1px solid "
       u"red'></div>",
       "Rect 10,10 50x20 stroke"},
  };
  for (const Case& c : cases) {
    const auto l = PaintHtml(std::u16string(kBody) + c.Page);
    EXPECT_GE(Find(l, c.Record), 0) << c.Name << "\n" << Joined(l);
  }
}

// Double, groove, ridge, inset and outset borders have no pen style of their
// own: they keep the pen's, solid on a border of one style, dashed (dotted)
// after a dashed (dotted) side.
TEST_P(ElementPaintTest, BorderStylesWithoutAPenStyleKeepThePens) {
  // Each style is tried twice: alone, where all sides match and one rectangle is stroked, and as
  // the second of two border styles, where the sides are drawn one by one.
  for (const char16_t* style : {u"double", u"groove", u"ridge", u"inset", u"outset"}) {
    const std::string name = StringToUtf8(style);
    auto l = PaintHtml(std::u16string(kBody) + u"<div style='width:100px;height:40px;border:1px " +
                       style + u" #000'></div>");
    EXPECT_EQ(CountOf(l, "Rect 0,0 102x42 stroke #ff000000 1 inset"), 1) << name << Joined(l);
    // The recorder adds " style" and a number for a pen that is not solid, so no such text means
    // that the pen stayed solid.
    EXPECT_EQ(CountOf(l, " style"), 0) << name << Joined(l);
    for (const auto& [first, pen] :
         {std::pair{u"dashed", "style1"}, std::pair{u"dotted", "style2"}}) {
      // Of two border-style values the first goes to top and bottom, the second to right and left.
      // The top is therefore dashed or dotted, and the right side, whose style sets no pen style,
      // inherits that pen.
      l = PaintHtml(std::u16string(kBody) +
                    u"<div style='width:100px;height:40px;border:1px solid #000;border-style:" +
                    first + u" " + style + u"'></div>");
      // All four sides, the right and left ones of the style without a pen style too.
      EXPECT_EQ(CountOf(l, std::string("pen #ff000000 1 ") + pen), 4) << name << Joined(l);
      // The right side by its place: the border box is 102 wide, so its line stands at 101.5. It
      // has the tested style and still shows the first side's pen.
      EXPECT_GE(Find(l, std::string("Line 101.5,0.5 101.5,41.5 pen #ff000000 1 ") + pen), 0)
          << name << Joined(l);
    }
  }
}

TEST_P(ElementPaintTest, FourPixelTopAndLeftMeetOnTheCornersDiagonal) {
  // Only top and left have a width, so they share just the one corner and each other end is
  // square.
  const auto l = PaintHtml(std::u16string(kBody) +
                           u"<div style='margin:10px;width:50px;height:20px;border:0 solid;"
                           u"border-top:4px solid #ff0000;border-left:4px solid #0000ff'></div>");
  const int top = Find(l, "#ffff0000"), left = Find(l, "#ff0000ff");
  ASSERT_GE(top, 0) << Joined(l);
  ASSERT_GE(left, 0) << Joined(l);
  // Both trapezoids run along the corner's diagonal (10,10)-(14,14).
  EXPECT_TRUE(Has(l[size_t(top)], "l4 4") || Has(l[size_t(top)], "l-4 -4")) << l[size_t(top)];
  // A path may run along the diagonal from either end, so a step of 4,4 and one of -4,-4 are both
  // accepted.
  EXPECT_TRUE(Has(l[size_t(left)], "l4 4") || Has(l[size_t(left)], "l-4 -4")) << l[size_t(left)];
}

// ---------------------------------------------------------------------------
// Backgrounds

TEST_P(ElementPaintTest, OpaqueBodyClearsTranslucentBodyFillsTheViewPort) {
  // An opaque body colour can replace the whole surface with one Clear.
  auto l = PaintHtml(u"<style>body{background:#fff}</style><p>x</p>");
  EXPECT_GE(Find(l, "Clear #ffffffff"), 0) << Joined(l);
  l = PaintHtml(u"<style>body{background:#ffffff80}</style><p>x</p>");
  EXPECT_EQ(Find(l, "Clear #80ffffff"), -1) << Joined(l);
  // The alpha moves from the end of the CSS colour to the front of the record: #ffffff80 becomes
  // #80ffffff. The fill covers the full 400x300 view, although the body holds just one paragraph.
  EXPECT_GE(Find(l, "Rect 0,0 400x300 fill #80ffffff"), 0) << Joined(l);
}

TEST_P(ElementPaintTest, GradientToBottomEndsBlueAtTheBottomEdge) {
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='width:100px;height:30px;background-image:"
                     u"linear-gradient(to bottom, red, blue 100%)'></div>");
  const int g = Find(l, "gradient");
  ASSERT_GE(g, 0) << Joined(l);
  // A gradient stop is recorded as colour@position. Blue at 100% gives @1; red has no position in
  // the style and, as the first stop, gets 0.
  EXPECT_TRUE(Has(l[size_t(g)], "#ff0000ff@1")) << l[size_t(g)];
  EXPECT_TRUE(Has(l[size_t(g)], "#ffff0000@0")) << l[size_t(g)];
}

TEST_P(ElementPaintTest, RadialGradientReachesTheFarthestCorner) {
  Load(std::u16string(kBody) +
       u"<div style='width:100px;height:100px;background-image:"
       u"radial-gradient(circle at 25% 25%, red, blue)'></div>");
  Paint();
  // The text lines are not precise enough here, so the test reads the brush from the recorded
  // path. The pointer belongs to the recorder in Rec and is valid until the next Paint replaces
  // it.
  const THtMetaList* list = Rec->Meta();
  const THtBrush* radial = nullptr;
  for (int32_t i = 0; i < list->Count(); ++i)
    if (auto* p = dynamic_cast<THtMetaPathRec*>(list->GetRec(i)))
      if (p->Brush && p->Brush->Kind == THtBrushKind::hbRadial) radial = p->Brush.get();
  ASSERT_NE(radial, nullptr) << list->Dump();
  // The centre is at 25,25 in a 100x100 box, so the farthest corner is 100,100, which is 75 away
  // on both axes. The radius is the square root of 75*75 + 75*75, about 106.07.
  EXPECT_NEAR(radial->Radius, std::sqrt(75.0f * 75 + 75.0f * 75), 0.01);
  EXPECT_FLOAT_EQ(radial->CX, 25);
  EXPECT_FLOAT_EQ(radial->CY, 25);
}

// A running background-image transition of S at Value, from the image S shows
// now to itself.
void FadeBackgroundImage(TBaseElementStyle* S, float Value) {
  // Image2 is the image that fades out. Making it the same as Image lets one picture play both
  // parts, so the test tells them apart by order and opacity.
  S->Background().Image2 = S->Background().Image;
  auto tr = std::make_unique<TCSSTransition>();
  tr->Prop = CSSPropById(TCSSProperty::cspBackgroundImage);
  tr->Running = true;
  // Progress from 0 to 1: the new image is drawn with this share and the old one with the rest, so
  // 0.25 gives 0.25 and 0.75.
  tr->Value = Value;
  // EnsureTransitions has to come first: the next line dereferences Transitions(), and this call
  // makes sure that the map is there. Clearing it leaves the new entry as the only transition. The
  // map takes ownership of it.
  S->EnsureTransitions().clear();
  (*S->Transitions())[u"background-image"] = std::move(tr);
}

TEST_P(ElementPaintTest, BackgroundImageTransitionDrawsBothImages) {
  const std::u16string png =
      u"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      u"M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  Load(std::u16string(kBody) +
       u"<div id='b' style='width:40px;height:20px;background:#00ff00 "
       u"url(" +
       png + u")'></div>");
  auto l = Paint();
  // Without a transition there is one image record, so a second one in the next paint comes from
  // the fade.
  ASSERT_EQ(CountOf(l, "FillImage"), 1) << Joined(l);
  // Mid-transition: the previous image fades out under the new one fading in.
  TBaseElementStyle* s = ById(u"b")->BaseStyle();
  FadeBackgroundImage(s, 0.25f);
  l = Paint();
  // The first match is the image fading out, since it is painted underneath; the search after it
  // finds the one fading in. Checking the second index is enough to know that both exist.
  const int old = Find(l, "FillImage"), now = Find(l, "FillImage", old + 1);
  ASSERT_GE(now, 0) << Joined(l);
  EXPECT_TRUE(Has(l[size_t(old)], "opacity 0.75")) << l[size_t(old)];
  EXPECT_TRUE(Has(l[size_t(now)], "opacity 0.25")) << l[size_t(now)];
  // The colour goes under both images, once.
  EXPECT_EQ(CountOf(l, "fill #ff00ff00"), 2) << Joined(l);
  // There are two matches for the colour, and if the second stands before the old image, so does
  // the first. No colour fill then falls between the images or covers them.
  EXPECT_LT(Find(l, "fill #ff00ff00", Find(l, "fill #ff00ff00") + 1), old) << Joined(l);
  s->EnsureTransitions().clear();
}

TEST_P(ElementPaintTest, BackgroundImagePaintsAtTheElementsOpacityOnce) {
  const std::u16string png =
      u"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      u"M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  Load(std::u16string(kBody) +
       u"<div id='b' style='opacity:0.5;width:40px;height:20px;"
       u"background:url(" +
       png + u")'></div>");
  auto l = Paint();
  ASSERT_EQ(CountOf(l, "FillImage"), 1) << Joined(l);
  // The space after 0.5 ends the number, so a longer value such as 0.55 does not match. Applying
  // the element's opacity twice would give 0.25 and fail.
  EXPECT_TRUE(Has(l[size_t(Find(l, "FillImage"))], "opacity 0.5 ")) << Joined(l);
  // Mid-transition each image takes its share of the element's opacity.
  TBaseElementStyle* s = ById(u"b")->BaseStyle();
  FadeBackgroundImage(s, 0.25f);
  l = Paint();
  const int old = Find(l, "FillImage"), now = Find(l, "FillImage", old + 1);
  ASSERT_GE(now, 0) << Joined(l);
  // The element's 0.5 times the fading image's 0.75 is 0.375; for the new image 0.5 times 0.25 is
  // 0.125.
  EXPECT_TRUE(Has(l[size_t(old)], "opacity 0.375")) << l[size_t(old)];
  EXPECT_TRUE(Has(l[size_t(now)], "opacity 0.125")) << l[size_t(now)];
  s->EnsureTransitions().clear();
}

TEST_P(ElementPaintTest, FullySelectedCellsTakeTheHighlight) {
  Load(std::u16string(kBody) + u"<table><tr><td id='a'>ab</td><td id='b'>cd</td></tr></table>");
  auto& b = static_cast<THtHeadlessBinding&>(Config.Binding());
  // Answers for the highlight colour only and reports no style colour for others. The value keeps
  // red in its low byte: 0x00FF8000 is red 00, green 80, blue FF, and so becomes 0080ff in the
  // record.
  b.StyleColors = [](TColor C) { return C == kClHighlight ? 0x00FF8000u : kNoStyleColor; };
  auto* first = static_cast<TElement*>(ById(u"a")->GetNode(0));
  auto* last = static_cast<TElement*>(ById(u"b")->GetNode(0));
  // The selection runs from the text of the first cell to the text of the second. Positions 1 to 3
  // take in both letters of a two-letter text.
  Doc->Selection.SetStartElement(first);
  Doc->Selection.StartPos = 1;
  Doc->Selection.SetEndElement(last);
  Doc->Selection.EndPos = 3;
  // Checked before painting, so that a wrong selection is not mistaken for a missing highlight.
  ASSERT_TRUE(Doc->Selection.FullSelected(ById(u"a")));
  const auto l = Paint();
  // The cell is filled with the highlight colour at alpha 30, so its text stays readable.
  EXPECT_GE(Find(l, "fill #300080ff"), 0) << Joined(l);
}

// ---------------------------------------------------------------------------
// Decorations

TEST_P(ElementPaintTest, DashedOutlineStandsOutsideTheBorderBox) {
  auto l = PaintHtml(
      std::u16string(kBody) +
      u"<div style='margin:10px;width:50px;height:20px;outline-style:dashed;outline-color:red;"
      u"outline-width:2px;outline-offset:3px'></div>");
  // The border box is 50x20 at 10,10. An offset of 3 moves the corner to 7,7 and adds 6 to each
  // side, which gives 56x26. The 2px width appears as the pen's width and does not change the
  // rectangle.
  EXPECT_GE(Find(l, "Rect 7,7 56x26 stroke pen #ffff0000 2 style1"), 0) << Joined(l);
  l = PaintHtml(
      std::u16string(kBody) +
      u"<div style='margin:10px;width:50px;height:20px;outline-style:dashed;outline-color:red;"
      u"outline-width:2px;border-radius:6px'></div>");
  // Without an offset the outline keeps the border box's rectangle, and it follows the box's 6px
  // corners.
  EXPECT_GE(Find(l, "RoundRect 10,10 50x20 r6,6 stroke pen #ffff0000 2 style1"), 0) << Joined(l);
}

TEST_P(ElementPaintTest, OrderedListStartsAtItsStartAttribute) {
  // Each marker is looked for on its own, so a row can name several items. The rows cover a start
  // in roman numerals (4 and 5 are iv and v), a start that is not a number and falls back to 1,
  // and right-to-left set by style or by attribute.
  struct Case {
    const char16_t* List;
    std::vector<const char*> Markers;
  } cases[] = {
      {u"<ol start='4' style='list-style-type:lower-roman'><li>a</li><li>b</li></ol>",
       {"Text \"iv.\"", "Text \"v.\""}},
      {u"<ol start='x'><li>a</li></ol>", {"Text \"1.\""}},
      {u"<ol start='3'><li>a</li></ol>", {"Text \"3.\""}},
      // A right-to-left list puts the point before the number.
      {u"<ol start='3' style='direction:rtl'><li>a</li></ol>", {"Text \".3\""}},
      {u"<ol start='3' dir='rtl'><li>a</li><li>b</li></ol>", {"Text \".3\"", "Text \".4\""}},
  };
  for (const Case& c : cases) {
    const auto l = PaintHtml(std::u16string(kFont) + c.List);
    for (const char* m : c.Markers) EXPECT_GE(Find(l, m), 0) << m << "\n" << Joined(l);
  }
}

// A marker inside the content box takes the first 20 pixels of the item's
// first line: the shape and the number are drawn there, inside the box, and
// the text follows them.
TEST_P(ElementPaintTest, InsideMarkersStandInTheContentBox) {
  auto l = PaintHtml(
      u"<style>body{margin:0;font:16px Arial}ul,ol{margin:0;padding:0;"
      u"list-style-position:inside}</style><ul style='list-style-type:square'>"
      u"<li>ab</li></ul><ol><li>ab</li></ol>");
  EXPECT_GE(Find(l, "Rect 12,5.9 5x5 fill #ff000000"), 0) << Joined(l);
  // At 16px each letter of the test canvas is 8 wide, so "ab" takes 16 and runs from 20 to 36,
  // right after the space kept for the marker.
  EXPECT_GE(Find(l, "Text \"ab\" (20,0,36,16)"), 0) << Joined(l);
  // The number is also 16 wide and ends at 20, where the text starts. The second list begins at y
  // 16 because margins and paddings are zero and the first list is one 16px line high.
  EXPECT_GE(Find(l, "Text \"1.\" (4,16,20,32)"), 0) << Joined(l);
  EXPECT_GE(Find(l, "Text \"ab\" (20,16,36,32)"), 0) << Joined(l);
}

TEST_P(ElementPaintTest, ListMarkerNumberSaturatesInsteadOfOverflowing) {
  auto l = PaintHtml(std::u16string(kFont) + u"<ol start='2147483647'><li>a</li><li>b</li></ol>");
  // The start is the largest 32-bit signed integer. The second item cannot count further, so it
  // repeats the number and the same marker appears twice.
  EXPECT_EQ(CountOf(l, "Text \"2147483647.\""), 2) << Joined(l);
  EXPECT_EQ(Find(l, "-2147483648"), -1) << Joined(l);
}

TEST_P(ElementPaintTest, NoShadowUnderTwoPixels) {
  // The two boxes differ only in size, 1x1 and 2x2, so the single shadow expected below pins the
  // limit at two pixels.
  auto l = PaintHtml(std::u16string(kBody) +
                     u"<div style='width:1px;height:1px;box-shadow:2px 2px 2px red'></div>"
                     u"<div style='width:2px;height:2px;box-shadow:2px 2px 2px red'></div>");
  EXPECT_EQ(CountOf(l, "Shadow"), 1) << Joined(l);
}

TEST_P(ElementPaintTest, PagedLinkOverTwoLinesIsOneLinkWithTwoAreas) {
  Load(std::u16string(kBody) +
       u"<div style='width:60px;font:16px Arial'><a id='a' href='u'>aaaa bbbb</a></div>");
  Doc->Paged = true;
  // Four letters take 32 pixels and the whole text 72, so it breaks once in the 60px box. The link
  // then covers two lines.
  ASSERT_EQ(ById(u"a")->EndLine() - ById(u"a")->StartLine(), 1);
  auto l = Paint();
  EXPECT_EQ(CountOf(l, "BeginLink \"u\""), 1) << Joined(l);
  // One link area a line: the records that start with "Link ".
  int areas = 0;
  // Tests for the start of the record, because "BeginLink " contains "Link " as well and would be
  // counted by a substring search.
  for (const std::string& r : l) areas += r.rfind("Link ", 0) == 0;
  EXPECT_EQ(areas, 2) << Joined(l);
  EXPECT_EQ(CountOf(l, "EndLink"), 1) << Joined(l);
}

// ---------------------------------------------------------------------------
// Geometry

TEST_P(ElementPaintTest, RotationAboutTheCentreOfTheBox) {
  Load(std::u16string(kBody) +
       u"<div id='r' style='width:100px;height:50px;transform:rotate(90deg)'></div>");
  TElement* e = ById(u"r");
  // False would mean that there is no usable matrix, and the comparison below would read a
  // meaningless one.
  ASSERT_TRUE(e->CalcTransformMatrix(0, 0));
  THtMatrixData want;
  // The expected matrix is built step by step in the order the steps apply: move the centre
  // (50,25) of the 100x50 box to the origin, turn, move it back. Any other order turns the box
  // about another point.
  want.Translate(-50, -25);
  want.Rotate(90);
  want.Translate(50, 25);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(e->M().Data[i], want.Data[i], 1e-4) << i;
  auto l = Paint();
  EXPECT_GE(Find(l, "Matrix"), 0) << Joined(l);
}

TEST_P(ElementPaintTest, OriginAtTheLeftEdgeShiftsOnlyVertically) {
  Load(std::u16string(kBody) +
       u"<div id='r' style='width:100px;height:50px;"
       u"transform:rotate(90deg);transform-origin:0 50%'></div>");
  TElement* e = ById(u"r");
  ASSERT_TRUE(e->CalcTransformMatrix(0, 0));
  // An origin of 0 50% is the point (0,25) of the 100x50 box, so only the vertical moves remain.
  THtMatrixData want;
  want.Translate(0, -25);
  want.Rotate(90);
  want.Translate(0, 25);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(e->M().Data[i], want.Data[i], 1e-4) << i;
}

// A centre given in full turns the box about that point (inside the origin's
// frame); a centre without its y is no centre: the box turns about its origin.
TEST_P(ElementPaintTest, RotationCentreNeedsBothCoordinates) {
  struct Case {
    const char16_t* Rotate;
    float CX, CY;  // the expected centre relative to the origin
  };
  // The first three rows expect the plain turn about the box's centre, whether the lone number
  // follows a comma or a space.
  const Case cases[] = {
      {u"rotate(90deg)", 0, 0},
      {u"rotate(90deg, 10)", 0, 0},
      {u"rotate(90deg 10)", 0, 0},
      {u"rotate(90deg, 10, 20)", 10, 20},
  };
  for (const Case& c : cases) {
    Load(std::u16string(kBody) + u"<div id='r' style='width:100px;height:50px;transform:" +
         c.Rotate + u"'></div>");
    TElement* e = ById(u"r");
    ASSERT_TRUE(e->CalcTransformMatrix(0, 0));
    THtMatrixData want;
    // The two moves add up: for the centre 10,20 the box turns about 50+10, 25+20, which is the
    // point (60,45) of the box. For 0,0 the inner pair has no effect.
    want.Translate(-50, -25);
    want.Translate(-c.CX, -c.CY);
    want.Rotate(90);
    want.Translate(c.CX, c.CY);
    want.Translate(50, 25);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(e->M().Data[i], want.Data[i], 1e-4) << StringToUtf8(c.Rotate) << " " << i;
  }
}

TEST_P(ElementPaintTest, PageBreakMarkerShowsOnScreenOnly) {
  const std::u16string html = std::u16string(kBody) +
                              u"<div style='height:30px'></div><div "
                              u"style='page-break-before:always;height:10px'></div>";
  Load(html);
  Doc->ShowPageBreaks = true;
  auto l = Paint();
  // The first box is 30 high, so the break falls at y 30. The dashed marker ends there and runs
  // far past the 400px view on the right.
  EXPECT_GE(Find(l, "Line 0.5,29 10000,30 pen #ff909090 1 style1"), 0) << Joined(l);
  Load(html);
  // Load made a new document, so the option has to be set again. Paged is then the only difference
  // from the first run.
  Doc->ShowPageBreaks = true;
  Doc->Paged = true;
  l = Paint();
  EXPECT_EQ(Find(l, "#ff909090"), -1) << Joined(l);
}

TEST_P(ElementPaintTest, ResizableBoxShowsEightHandlesAndItsFrame) {
  Load(std::u16string(kBody) +
       u"<div id='d' style='margin:10px;width:100px;height:50px;"
       u"resize:both;overflow:hidden'></div>");
  // Deliberately unlike the highlight set below: the frame is expected in the highlight's colour,
  // so painting it in this one would fail.
  Doc->DesignerSelectionColor = 0xFF0000FFu;
  ById(u"d")->Flags.include(TElementFlag::efDesignerSelected);
  // The handles follow the highlight of the active style.
  auto& b = static_cast<THtHeadlessBinding&>(Config.Binding());
  b.StyleColors = [](TColor) { return 0x00FF8000u; };
  auto l = Paint();
  const uint32_t hc = Config.Binding().HighlightColor();
  // The style colour has red in its low byte, so 0x00FF8000 turns into red 00, green 80, blue FF
  // with full alpha.
  EXPECT_EQ(hc, 0xFF0080FFu);
  char frame[64], handle[64];
  // 10+100+10 by 10+50+10 gives 120x70.
  snprintf(frame, sizeof frame, "Rect 0,0 120x70 stroke #%08x 1", hc);  // the margin box
  // The mask keeps the colour and cuts the alpha from FF to 50, so the handles are filled with
  // #500080ff.
  snprintf(handle, sizeof handle, "fill #%08x", hc & 0x50FFFFFFu);
  EXPECT_GE(Find(l, frame), 0) << Joined(l);
  EXPECT_EQ(CountOf(l, handle), 8) << Joined(l);
}

TEST_P(ElementPaintTest, ZeroScaleIsNotPaintedAndSkewLeavesNoState) {
  Load(std::u16string(kBody) +
       u"<div id='z' style='width:100px;height:50px;transform:scale(0);"
       u"background:#ff0000'></div><div id='k' style='width:100px;height:50px;"
       u"transform:skew(10deg)'></div>");
  // A scale of 0 leaves no area to draw, so no matrix is produced, and the paint below skips the
  // box along with its background.
  EXPECT_FALSE(ById(u"z")->CalcTransformMatrix(0, 0));
  EXPECT_TRUE(ById(u"k")->CalcTransformMatrix(0, 0));
  EXPECT_EQ(ById(u"k")->M().Flags, THtMatrixFlag::mfRotation);
  // A skew by 10 degrees shifts x by tan(10 degrees), about 0.176, for each unit of y. The matrix
  // is marked as a rotation, since it is more than a move or a scale.
  EXPECT_NEAR(ById(u"k")->M().m21(), std::tan(10 * M_PI / 180), 1e-5);
  auto l = Paint();
  EXPECT_EQ(Find(l, "#ffff0000"), -1) << Joined(l);
}

// Counts the arc records of a path; a path without a custom path counts as 0.
int ArcCount(const THtPath& P) {
  int n = 0;
  const THtCustomPath* c = P.CustomPath();
  for (int32_t i = 0; c && i < c->Count(); ++i)
    if (c->GetRec(i)->Kind == THtPathRecKind::prArc) ++n;
  return n;
}

TEST_P(ElementPaintTest, BorderPathHasOneArcPerRoundedCorner) {
  Load(std::u16string(kBody) +
       u"<div id='c' style='width:100px;height:50px;border-top-left-radius:10px'></div>");
  TElement* e = ById(u"c");
  auto p = e->BorderPath(TRectF{0, 0, 100, 50});
  // Square corners add no arc, so the one rounded corner gives exactly one.
  EXPECT_EQ(ArcCount(*p), 1) << StringToUtf8(p->AsString());
  // A rectangle without width still gives a path object, but one with no records, so callers need
  // not test for null.
  auto empty = e->BorderPath(TRectF{0, 0, 0, 50});
  EXPECT_EQ(empty->CustomPath()->Count(), 0);
}

// The box as the surface shows it: where it was drawn, through the transforms
// of the element and its ancestors (rotation and scale about the centre).
TEST_P(ElementPaintTest, BoundingClientRectFollowsTheTransforms) {
  struct Case {
    const char16_t* Html;
    TRectF Want;
  };
  // A quarter turn about the centre (50,25) makes the 100x50 box 50 wide and 100 high: 25 to 75
  // and -25 to 75. In the last row the inner box starts at 5,7, its centre is 10,12, and three
  // times its size reaches 15 to each side: -5 to 25 and -3 to 27.
  const Case cases[] = {
      {u"<div id='e' style='margin:10px;width:100px;height:50px'></div>", {10, 10, 110, 60}},
      {u"<div id='e' style='margin:10px;width:100px;height:50px;border:2px solid;"
       u"padding:3px'></div>",
       {10, 10, 120, 70}},
      {u"<div id='e' style='width:100px;height:50px;transform:translate(30px,40px)'></div>",
       {30, 40, 130, 90}},
      {u"<div id='e' style='width:100px;height:50px;transform:rotate(90deg)'></div>",
       {25, -25, 75, 75}},
      {u"<div id='e' style='width:100px;height:50px;transform:scale(2)'></div>",
       {-50, -25, 150, 75}},
      {u"<div id='e' style='width:100px;height:50px;transform:translateX(50%)'></div>",
       {50, 0, 150, 50}},
      {u"<div style='transform:translate(5px,7px)'><div style='height:20px'></div>"
       u"<div id='e' style='width:10px;height:10px'></div></div>",
       {5, 27, 15, 37}},
      {u"<div style='transform:translate(5px,7px)'><div id='e' style='width:10px;height:10px;"
       u"transform:scale(3)'></div></div>",
       {-5, -3, 25, 27}},
  };
  for (const Case& c : cases) {
    Load(std::u16string(kBody) + c.Html);
    // Painted first, because the rectangle is taken from where the element was drawn.
    Paint();
    const TRectF r = ById(u"e")->GetBoundingClientRect();
    const std::string what = StringToUtf8(c.Html);
    EXPECT_NEAR(r.Left, c.Want.Left, 1e-3) << what;
    EXPECT_NEAR(r.Top, c.Want.Top, 1e-3) << what;
    EXPECT_NEAR(r.Right, c.Want.Right, 1e-3) << what;
    EXPECT_NEAR(r.Bottom, c.Want.Bottom, 1e-3) << what;
  }
}

// Before the first draw the box stands where the layout put it; the surface's
// root matrix (its scroll and scale) applies last.
TEST_P(ElementPaintTest, BoundingClientRectBeforeDrawingAndUnderTheRootMatrix) {
  Load(std::u16string(kBody) +
       u"<div style='padding:4px'><div id='e' style='margin-left:6px;width:20px;"
       u"height:10px'></div></div>");
  TElement* e = ById(u"e");
  TRectF r = e->GetBoundingClientRect();
  // Left is the padding of 4 plus the margin of 6, top is the padding alone. The box's 20x10 gives
  // the other two edges.
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 4);
  EXPECT_EQ(r.Right, 30);
  EXPECT_EQ(r.Bottom, 14);
  // The move applies before the scale: top is (4 - 100) * 2 = -192 and bottom (14 - 100) * 2 =
  // -172. Scaling first would put the top at -92.
  Doc->Surface().RootMatrix.Translate(0, -100);
  Doc->Surface().RootMatrix.Scale(2, 2);
  r = e->GetBoundingClientRect();
  EXPECT_EQ(r.Left, 20);
  EXPECT_EQ(r.Top, -192);
  EXPECT_EQ(r.Right, 60);
  EXPECT_EQ(r.Bottom, -172);
  Doc->Surface().RootMatrix.Reset();
}

// Frame points in the document: the margin box's corner is (0, 0); a
// transformed container carries its children's points along.
TEST_P(ElementPaintTest, ClientPointsInTheDocumentAndOnTheDevice) {
  Load(std::u16string(kBody) +
       u"<div style='padding:7px'><div id='e' style='margin:3px;height:5px'></div></div>"
       u"<div id='t' style='transform:translate(30px,40px)'><div id='c' "
       u"style='height:5px'></div></div>");
  Paint();
  struct Case {
    const char16_t* Id;
    TPointF P, Want;
  };
  // The origin of "e" is its margin corner at 7,7 and not its border corner at 10,10. The first
  // block is 7+3+5+3+7 = 25 high, so the translated container starts at y 25 and its child shows
  // at 30, 25+40 = 65.
  const Case cases[] = {
      {u"e", {0, 0}, {7, 7}},
      {u"e", {3, 4}, {10, 11}},
      {u"c", {0, 0}, {30, 65}},
      {u"c", {2, 1}, {32, 66}},
  };
  for (const Case& c : cases) {
    const TPointF p = ById(c.Id)->ClienttoDocument(c.P);
    EXPECT_NEAR(p.X, c.Want.X, 1e-3) << StringToUtf8(c.Id) << " " << c.P.X;
    EXPECT_NEAR(p.Y, c.Want.Y, 1e-3) << StringToUtf8(c.Id) << " " << c.P.Y;
  }
  // Device pixels: the frame's place and the document offset, scaled.
  TElement* e = ById(u"e");
  EXPECT_EQ(e->ClientToDestCanvas(TPoint{3, 4}), (TPoint{10, 11}));
  Doc->FDocOffsetX = -5;
  Doc->FDocOffsetY = -1;
  Doc->Surface().SetScaleFactor(2);
  // The document offset is added before scaling: (10 - 5) * 2 = 10 and (11 - 1) * 2 = 20.
  EXPECT_EQ(e->ClientToDestCanvas(TPoint{3, 4}), (TPoint{10, 20}));
  Doc->Surface().SetScaleFactor(1);
  Doc->FDocOffsetX = Doc->FDocOffsetY = 0;
}

// The caret beside an inline-level element stands before it for indices 0 and
// 1, one pixel past it from 2 on, on top of its line; a block answers its
// content box's corner.
TEST_P(ElementPaintTest, CaretPointOfAnElement) {
  Load(std::u16string(kBody) +
       u"<div style='padding:5px;font:10px Arial'><span id='s' style='display:inline-block;"
       u"width:20px;height:10px'></span></div>"
       u"<div id='b' style='margin:3px;border:2px solid;padding:4px'>x</div>");
  TElement* s = ById(u"s");
  TElement* b = ById(u"b");
  // The top of b's margin box is read from the layout, because it depends on the height of the
  // line above.
  const float bt = ById(u"b")->GetRealTop() + b->OuterRect.Top;
  struct Case {
    TElement* E;
    int32_t Index;
    TPointF Want;
  };
  // The inline box starts at the padding corner 5,5 and is 20 wide, so the caret after it stands
  // at 5+20+1 = 26; an index far past the end gives the same point. For the block, margin 3,
  // border 2 and padding 4 add up to 9 on both axes, whatever the index.
  const Case cases[] = {
      {s, 0, {5, 5}},   {s, 1, {5, 5}},      {s, 2, {26, 5}},
      {s, 40, {26, 5}}, {b, 0, {9, bt + 9}}, {b, 5, {9, bt + 9}},
  };
  for (const Case& c : cases) {
    const TPointF p = c.E->CharPoint(c.Index, false);
    EXPECT_NEAR(p.X, c.Want.X, 1e-3) << c.Index;
    EXPECT_NEAR(p.Y, c.Want.Y, 1e-3) << c.Index;
  }
}

// An element is in view where it was last drawn.
TEST_P(ElementPaintTest, InViewWhereLastDrawn) {
  Load(std::u16string(kBody) +
       u"<div id='a' style='height:50px'></div><div style='height:1000px'></div>"
       u"<div id='z' style='height:50px'></div>");
  Paint();
  // The document's own surface, showing the same view as the paint.
  Doc->Surface().SetClipRect(TRect{0, 0, 400, 300});
  // The first box was drawn at 0 to 50, inside the view of 300. The last one starts at 1050, well
  // below it.
  EXPECT_TRUE(ById(u"a")->InView());
  EXPECT_FALSE(ById(u"z")->InView());
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// Runs the program as a user would. Only a width is given, and the reported height is then 600.
TEST(PaintCli, DocPaintPrintsWhatTheTreePaints) {
  const std::string page = httest::TempFile(
      "doc_paint_page.html",
      "<body style=\"margin:0\"><div style=\"width:100px;height:20px;background:red\"></div>");
  int status = 0;
  const std::string out =
      httest::RunCommand(httest::Htcli("doc-paint '" + page + "' 200"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Has(out, "client: 200x600\n")) << out;
  // The newlines on both sides make this a match of the whole line, so extra text in the record
  // would fail.
  EXPECT_TRUE(Has(out, "\nRect 0,0 100x20 fill #ffff0000\n")) << out;
  // A negative width must be refused with a non-zero status; the error text is discarded to keep
  // the test's output clean.
  httest::RunCommand(httest::Htcli("doc-paint '" + page + "' -3") + " 2>/dev/null", &status);
  EXPECT_NE(status, 0);
}

// Formulas paint as formulas (the program registers "math" at start): a
// fraction draws its two parts apart and its bar, not the plain text "ab".
TEST(PaintCli, DocPaintDrawsFormulas) {
  const std::string page = httest::TempFile(
      "doc_paint_math.html", "<p><math><mfrac><mi>a</mi><mi>b</mi></mfrac></math></p>");
  int status = 0;
  const std::string out =
      httest::RunCommand(httest::Htcli("doc-paint '" + page + "' 400"), &status);
  ASSERT_EQ(status, 0) << out;
  // A fraction painted as ordinary text would join its parts to "ab"; as a formula each part is a
  // text record of its own.
  EXPECT_FALSE(Has(out, "Text \"ab\"")) << out;
  EXPECT_TRUE(Has(out, "Text \"a\"")) << out;
  EXPECT_TRUE(Has(out, "Text \"b\"")) << out;
}

// --select paints the blended selection: in the wx role in the highlight's
// colours, in the main role in its fixed blue; everything else is the same.
TEST(PaintCli, DocPaintSelectShowsTheBlendedSelectionInTheRolesColours) {
  const std::string page = httest::TempFile(
      "doc_paint_select.html",
      "<body style=\"margin:0;width:200px\"><p id=a>three lines of text that wrap and then "
      "come to</p><p id=b>an end</p><p>after</p></body>");
  int status = 0;
  // Run without an engine option, this is the main role. Page, width and selected ids are the same
  // in both runs, so a difference can come only from the role.
  const std::string main =
      httest::RunCommand(httest::Htcli("doc-paint '" + page + "' 300 --select a b"), &status);
  ASSERT_EQ(status, 0) << main;
  const std::string wx = httest::RunCommand(
      httest::Htcli("doc-paint '" + page + "' 300 --engine wx --select a b"), &status);
  ASSERT_EQ(status, 0) << wx;
  const auto lines = [](const std::string& S) {
    std::vector<std::string> l;
    for (size_t at = 0; at < S.size();) {
      // When no newline is left, find returns npos, the largest size_t, and the minimum picks the
      // end of the string. A final newline adds no empty line, and empty output gives an empty
      // list.
      const size_t nl = std::min(S.find('\n', at), S.size());
      l.push_back(S.substr(at, nl - at));
      at = nl + 1;
    }
    return l;
  };
  const std::vector<std::string> m = lines(main), w = lines(wx);
  // Makes the index into w valid in the loop and shows that neither role paints more records than
  // the other.
  ASSERT_EQ(m.size(), w.size()) << main << wx;
  int differing = 0;
  for (size_t i = 0; i < m.size(); ++i) {
    if (m[i] == w[i]) continue;
    ++differing;
    // Only the selection's fill and outline differ, each only in its colour.
    const bool fill =
        Has(m[i], "FillPath") && Has(m[i], "brush #40536da5") && Has(w[i], "brush #403399ff");
    // Fill and outline have the same colour in each role, 536da5 or 3399ff. The fill uses alpha
    // 40, the outline full alpha.
    const bool line =
        Has(m[i], "DrawPath") && Has(m[i], "pen #ff536da5") && Has(w[i], "pen #ff3399ff");
    EXPECT_TRUE(fill || line) << m[i] << "\n" << w[i];
  }
  // An exact count, so the test also fails when both roles paint the same selection or none at
  // all.
  EXPECT_EQ(differing, 2) << main << wx;
  // An id that is not on the page cannot end a selection, so the program has to report failure and
  // not paint without one.
  httest::RunCommand(httest::Htcli("doc-paint '" + page + "' --select a nowhere") + " 2>/dev/null",
                     &status);
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace ht
