/*
 * Checks how SVG embedded in an HTML document is sized, styled, painted, hit-tested and counted.
 * The tests parse markup into a document, lay it out against a headless engine configuration, and
 * where drawing matters paint it into a recorder instead of a screen. Assertions then read either
 * the recorded text lines and records or the element fields that layout and painting filled in,
 * such as fill brushes and text pieces. The fixture keeps the current document and recording, so a
 * document has to be loaded before it is painted, and element pointers last only until the next
 * load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_recorder.h"
#include "layout/svg/svg_element.h"
#include "test_util.h"

namespace ht {
namespace {

// An empty Part is found in any string, so callers with optional expectations have to skip empty
// ones themselves.
bool Has(const std::string& S, const std::string& Part) {
  return S.find(Part) != std::string::npos;
}

// A recording canvas that also notes arcs (a recording keeps them as paths).
class TArcRecorder : public THtPaintRecorder {
 public:
  using THtPaintRecorder::THtPaintRecorder;
  // Notes the angles and then forwards to the base class, so the recording stays the same as
  // without this subclass.
  void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle,
               float EndAngle) override {
    // The casts drop fractions, so an end angle of 359.9 would also be noted as 359.
    Arcs.push_back(std::to_string(int(StartAngle)) + ".." + std::to_string(int(EndAngle)));
    THtPaintRecorder::DrawArc(Pen, X, Y, w, h, StartAngle, EndAngle);
  }
  std::vector<std::string> Arcs;
};

// Documents laid out with the test descriptor, painted into a recording.
struct SvgTest : ::testing::Test {
  // Declared before Doc so that it is destroyed after it: the document is given a pointer to this
  // configuration.
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  std::unique_ptr<THtDocument> Doc;
  // Kept after a paint so that tests can look at its arcs and its record list, not just at the
  // returned lines.
  std::unique_ptr<TArcRecorder> Rec;
  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  // Replaces the current document, so pointers to nodes of an earlier load dangle afterwards. W
  // and H are the layout size; the view that is painted is chosen separately in Paint.
  THtDocument& Load(const std::u16string& Html, int W = 400, int H = 300) {
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    // The zero body margin makes document coordinates start at 0, so expected positions can be
    // written without an offset.
    Doc->Parse(u"<style>body{margin:0}</style>" + Html);
    Doc->CalcSize(W, H);
    return *Doc;
  }
  // Needs a loaded document. The scene has to be begun before the document draws and ended before
  // the lines are read. W and H set the visible area, which may be smaller than the content: an
  // svg below it is not drawn unless the document is paged.
  std::vector<std::string> Paint(int W = 400, int H = 300) {
    Rec = std::make_unique<TArcRecorder>();
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, W, H}, nullptr);
    Rec->BeginScene(sc);
    Doc->RawPaint(*Rec, sc);
    Rec->EndScene();
    return Rec->Lines();
  }
  // The lines of an svg holding Content, painted.
  std::vector<std::string> PaintSvg(const std::u16string& Content) {
    Load(u"<svg width='200' height='100'>" + Content + u"</svg>");
    return Paint();
  }
  // Walks the nodes in document order and returns the first that has both the id and the type E.
  // An element with the right id but another type gives null, the same as a missing id.
  template <class E = TElement>
  E* ById(StringView Id) {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<E*>(n); e && e->GetAttribute(u"id") == Id) return e;
    return nullptr;
  }
  // The first svg in document order, or null when the document has none.
  TSVGElement* Root() {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TSVGElement*>(n)) return e;
    return nullptr;
  }
  // Ends each line with a newline, so a searched part without a newline in it cannot match across
  // two lines. Also used as the message when a check fails.
  static std::string Joined(const std::vector<std::string>& L) {
    std::string s;
    for (const std::string& l : L) s += l + "\n";
    return s;
  }
  // Counts lines and not occurrences: a line that holds Part twice counts once.
  static int CountOf(const std::vector<std::string>& L, const std::string& Part) {
    return int(
        std::count_if(L.begin(), L.end(), [&](const std::string& s) { return Has(s, Part); }));
  }
};

// ---------------------------------------------------------------------------
// Root sizing

struct TSizeCase {
  // Pasted as they stand into the svg tag; empty for a bare svg.
  const char16_t* Attrs;
  // Expected inner size in pixels, inside a document laid out 400 wide.
  float W, H;
  // Expected pixels per user unit on each axis; they differ only where the aspect ratio is not
  // preserved.
  double RX, RY;
  float OffX, OffY;  // centring offsets of the user space (ratio applied)
};

// A missing size follows from the view box: 200 x 100 with width 100 gives height 50 and a ratio
// of 0.5. With both sizes given, the smaller ratio wins: a 100 x 100 box in 300 x 100 takes min(3,
// 1) = 1 and is centred by (300 - 100) / 2 = 100. With slice the larger one, 3, is taken, and with
// none each axis has its own, 190 / 95 = 2 and 40 / 40 = 1. A view box of zero width must not
// cause a division by zero: the ratios stay 1.
TEST_F(SvgTest, RootSizing) {
  const TSizeCase cases[] = {
      {u"", 300, 150, 1, 1, 0, 0},
      {u"viewbox='0 0 200 100' width='100'", 100, 50, 0.5, 0.5, 0, 0},
      {u"viewBox='0 0 200 100' height='100'", 200, 100, 1, 1, 0, 0},
      {u"viewbox='0 0 100 100' width='300' height='100'", 300, 100, 1, 1, 100, 0},
      {u"viewbox='0 0 100 100' width='300' height='100' preserveAspectRatio='xMidYMid slice'", 300,
       100, 3, 3, 0, 0},
      {u"viewbox='0 0 95 40' width='190' height='40' preserveaspectratio='none'", 190, 40, 2, 1, 0,
       0},
      {u"viewbox='0 0 29 29' width='100' height='100'", 100, 100, 100.0 / 29, 100.0 / 29, 0, 0},
      {u"viewbox='0 0 0 50'", 400, 0, 1, 1, 200, 0},
  };
  for (const TSizeCase& c : cases) {
    // Copies each UTF-16 unit into a char, which is enough here because the attributes are plain
    // ASCII.
    SCOPED_TRACE(std::string(c.Attrs, c.Attrs + std::char_traits<char16_t>::length(c.Attrs)));
    Load(u"<div><svg " + std::u16string(c.Attrs) + u"></svg></div>");
    TSVGElement* svg = Root();
    ASSERT_TRUE(svg);
    EXPECT_FLOAT_EQ(svg->InnerWidth, c.W);
    EXPECT_FLOAT_EQ(svg->InnerHeight, c.H);
    EXPECT_NEAR(svg->VXRatio, c.RX, 1e-6);
    EXPECT_NEAR(svg->VYRatio, c.RY, 1e-6);
    // With the svg placed at 0,0 the mapped corner of the view box is the centring offset alone.
    const THtMatrixData m = svg->UserMatrix(0, 0, svg->InnerWidth, svg->InnerHeight);
    const TPointF o = m.TransformPoint(TPointF{svg->ViewBox.Left, svg->ViewBox.Top});
    EXPECT_NEAR(o.X, c.OffX, 1e-4);
    EXPECT_NEAR(o.Y, c.OffY, 1e-4);
  }
}

// A document declared as XHTML is parsed keeping the case of attribute names,
// an HTML one lower-cases them and gives SVG's mixed-case names their capitals
// back (as browsers do): they are read, and written back, with them either way.
TEST_F(SvgTest, AttributeNamesMatchIgnoringCase) {
  struct TCase {
    const char16_t* Declaration;
    const char16_t* ViewBoxName;  // as the parse keeps it
  };
  // Both declarations must end with the same spelling: one because case was kept, the other
  // because the capitals were restored.
  const TCase cases[] = {{u"<!DOCTYPE xhtml>", u"viewBox"}, {u"", u"viewBox"}};
  for (const TCase& c : cases) {
    const std::u16string name(c.ViewBoxName);
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    // Built by hand and not through Load, which would put its style element ahead of the doctype.
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Parse(
        std::u16string(c.Declaration) +
        u"<html><body style='margin:0'>"
        u"<svg viewBox='0 0 95 40' width='190' height='40' preserveAspectRatio='none'>"
        u"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='10' y1='0' x2='110' y2='0'>"
        u"<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
        u"</linearGradient>"
        u"<rect id='r' x='0' y='0' width='50' height='10' fill='url(#g)'/></svg></body></html>");
    Doc->CalcSize(400, 300);
    TSVGElement* svg = Root();
    ASSERT_TRUE(svg);
    bool named = false;
    // Compares the stored names exactly, since a lookup by name could ignore case and hide a wrong
    // spelling.
    if (const THtAttributes* a = svg->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i) named |= a->GetName(i) == name;
    EXPECT_TRUE(named);
    const std::string html = httest::U8(svg->OuterHTML());
    for (const char* written : {"viewBox=", "preserveAspectRatio=", "gradientUnits="})
      EXPECT_NE(html.find(written), std::string::npos) << written << "\n" << html;
    EXPECT_TRUE(svg->HasViewBox);
    EXPECT_FLOAT_EQ(svg->InnerWidth, 190);
    EXPECT_NEAR(svg->VXRatio, 2, 1e-6);
    EXPECT_NEAR(svg->VYRatio, 1, 1e-6);
    Paint();
    // User units as written, not fractions of the rect's box.
    auto* r = ById<TSVGBaseElement>(u"r");
    ASSERT_TRUE(r && r->FillBrush);
    // Read as fractions of the 50 wide rect, the same numbers would give 500 and 5500.
    EXPECT_FLOAT_EQ(r->FillBrush->GradientRect.Left, 10);
    EXPECT_FLOAT_EQ(r->FillBrush->GradientRect.Right, 110);
  }
}

// Content put into an SVG element later is SVG content too: its names get their
// capitals; an HTML element's stay folded.
TEST_F(SvgTest, InnerHtmlOfAnSvgElementAdjustsItsNames) {
  Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  Doc->Parse(u"<html><body><svg id=s width='10' height='10'></svg><p id=p></p></body></html>");
  // The attribute is written in lower case on purpose; the capital can only come from the fragment
  // being treated as SVG content.
  ById<TElement>(u"s")->SetInnerHTML(u"<pattern id=t patternunits='userSpaceOnUse'></pattern>");
  ById<TElement>(u"p")->SetInnerHTML(u"<span id=q viewbox='1'></span>");
  // Joins the names of the attributes other than id. Both elements have just one such attribute,
  // so the result is that name; an element without attributes gives an empty string. The id has to
  // exist, as the element is not checked for null.
  const auto nameOf = [this](const char16_t* Id) {
    const THtAttributes* a = ById<TElement>(Id)->Attributes();
    std::string r;
    for (int32_t i = 0; a && i < a->Count(); ++i)
      if (a->GetName(i) != u"id") r += httest::U8(a->GetName(i));
    return r;
  };
  EXPECT_EQ(nameOf(u"t"), "patternUnits");
  EXPECT_EQ(nameOf(u"q"), "viewbox");
}

// Maps user points to document pixels with UserMatrix and expects LocalPoint to bring them back.
// The numbers make each part of the mapping count: the padding moves the svg by 7, the view box
// does not start at 0, the ratio is min(300 / 100, 200 / 50) = 3, and the spare height of 200 -
// 150 leaves an offset of 25. The three points are the two opposite corners of the view box and
// its centre.
TEST_F(SvgTest, LocalPointInvertsTheMapping) {
  Load(
      u"<div style='padding:7px'><svg viewbox='10 20 100 50' width='300' "
      u"height='200'></svg></div>");
  TSVGElement* svg = Root();
  ASSERT_TRUE(svg);
  const TRectF inner = svg->InnerRect();
  // The origin passed in is the corner of the content area in document coordinates, the space that
  // LocalPoint starts from.
  const THtMatrixData m =
      svg->UserMatrix(svg->GetRealLeft() + inner.Left, svg->GetRealTop() + inner.Top, inner.Width(),
                      inner.Height());
  for (const TPointF user : {TPointF{10, 20}, TPointF{60, 45}, TPointF{110, 70}}) {
    TPointF p = m.TransformPoint(user);
    svg->LocalPoint(p);
    EXPECT_NEAR(p.X, user.X, 1e-3);
    EXPECT_NEAR(p.Y, user.Y, 1e-3);
  }
}

// Styling of SVG children is put off until the svg is drawn. The svg starts at y = 2000, so a view
// 300 high does not reach it and the rect has no style; a view of 2100 takes it in. Code that
// reads a child's style has to allow for null before that first draw.
TEST_F(SvgTest, ChildrenAreStyledOnlyWhenDrawnInView) {
  Load(
      u"<div style='height:2000px'></div><svg width='10' height='10'><rect id='r' "
      u"width='5' height='5' fill='red'/></svg>");
  Paint(400, 300);
  TSVGElement* svg = Root();
  ASSERT_TRUE(svg);
  EXPECT_FALSE(svg->ChildrenPrepared);
  EXPECT_EQ(ById(u"r")->BaseStyle(), nullptr);
  // In a view high enough it is drawn, and styled then.
  Load(
      u"<div style='height:2000px'></div><svg width='10' height='10'><rect id='r' "
      u"width='5' height='5' fill='red'/></svg>",
      400, 2100);
  // Still false after the second load: layout alone does not prepare the children, even when the
  // svg lies inside the layout height.
  EXPECT_FALSE(Root()->ChildrenPrepared);
  Paint(400, 2100);
  svg = Root();
  EXPECT_TRUE(svg->ChildrenPrepared);
  EXPECT_NE(ById(u"r")->BaseStyle(), nullptr);
}

// Printing draws every svg, in view or not: its children are styled and drawn.
TEST_F(SvgTest, PagedDocumentStylesAndDrawsChildrenOutsideTheView) {
  Load(
      u"<div style='height:2000px'></div><svg width='10' height='10'><rect id='r' "
      u"width='5' height='5' fill='red'/></svg>");
  // Set after layout, so it is the paint that has to honour it. The view stays 300 high, the size
  // at which an unpaged document leaves this svg out.
  Doc->Paged = true;
  const auto l = Paint(400, 300);
  TSVGElement* svg = Root();
  ASSERT_TRUE(svg);
  EXPECT_TRUE(svg->ChildrenPrepared);
  EXPECT_NE(ById(u"r")->BaseStyle(), nullptr);
  EXPECT_EQ(CountOf(l, "Rect 0,0 5x5 fill #ffff0000"), 1) << Joined(l);
}

// ---------------------------------------------------------------------------
// Paint rules

struct TPaintCase {
  // Placed inside an svg of 200 x 100.
  const char16_t* Content;
  const char* Expect;  // a line that must be there ("" for none)
  const char* Absent;  // a part no line may hold ("" for none)
};

// The recorded lines give the outcome. A centred stroke reaches half its width beyond the shape,
// so a 10 x 10 rect with a stroke of 1 is recorded as 11 x 11 from -0.5,-0.5. A fill opacity of 2
// is held to full alpha, a circle becomes the square around it (50 - 10 = 40, 20 wide), and a g
// hands its fill on to its children. Shapes in defs are not drawn by themselves, while those in a
// symbol are.
TEST_F(SvgTest, PaintRules) {
  const TPaintCase cases[] = {
      // No fill: nothing at all.
      {u"<rect width='10' height='10'/>", "", "10x10"},
      {u"<rect width='10' height='10' fill='black'/>", "Rect 0,0 10x10 fill #ff000000", ""},
      // A red stroke without a width is 1 pixel wide.
      {u"<rect width='10' height='10' stroke='red'/>", "Rect -0.5,-0.5 11x11 stroke #ffff0000 1",
       "11x11 fill"},
      {u"<rect width='10' height='10' fill='#0000ff' fill-opacity='2'/>", "10x10 fill #ff0000ff",
       ""},
      // rx alone: radii 5 and 0.
      {u"<rect width='10' height='10' rx='5' fill='black'/>", "RoundRect 0,0 10x10 r5,0", ""},
      // Fill and stroke of one colour: no outline.
      {u"<rect width='10' height='10' fill='red' stroke='red'/>", "10x10 fill", "11x11"},
      // An unknown clip path: drawn unclipped.
      {u"<rect width='10' height='10' fill='black' clip-path='url(#c)'/>", "10x10", "ClipPath"},
      // Stroke width 0 and stroke opacity 0 draw no stroke.
      {u"<rect width='10' height='10' stroke='red' stroke-width='0'/>", "", "x10"},
      {u"<rect width='10' height='10' stroke='red' stroke-opacity='0'/>", "", "x10"},
      {u"<line x1='1' y1='2' x2='30' y2='40' stroke='blue' stroke-width='3'/>", "Line 1,2 30,40",
       ""},
      {u"<line x1='1' y1='2' x2='30' y2='40'/>", "", "Line"},
      {u"<circle cx='50' cy='50' r='10' fill='red'/>", "FillEllipse 40,40 20x20", ""},
      {u"<g fill='green'><rect width='4' height='4'/></g>", "Rect 0,0 4x4 fill #ff008000", ""},
      {u"<defs><rect width='4' height='4' fill='red'/></defs>", "", "4x4"},
      {u"<symbol><rect width='4' height='4' fill='red'/></symbol>", "Rect 0,0 4x4", ""},
  };
  for (const TPaintCase& c : cases) {
    const std::u16string content(c.Content);
    SCOPED_TRACE(std::string(content.begin(), content.end()));
    const auto l = PaintSvg(content);
    const std::string all = Joined(l);
    if (*c.Expect) {
      EXPECT_TRUE(Has(all, c.Expect)) << all;
    }
    // The guard is needed because an empty part is found in any text and would fail the check.
    if (*c.Absent) {
      EXPECT_FALSE(Has(all, c.Absent)) << all;
    }
  }
}

// The recorded path of a polygon ends its figure with a close; a polyline's is
// left open, filled or stroked.
TEST_F(SvgTest, PolygonPathIsClosedPolylinePathOpen) {
  struct TCase {
    const char16_t* Shape;
    const char* Line;  // the recorded path as it describes itself
    bool Closed;
  };
  // The lines use relative steps: from 0,0 by 10 to 10,0, then by -5,8 to 5,8. The final z is the
  // only difference between polygon and polyline.
  const TCase cases[] = {
      {u"<polygon points='0,0 10,0 5,8' fill='black'/>", "FillPath \"M0 0h10 l-5 8 z\"", true},
      {u"<polygon points='0,0 10,0 5,8' stroke='black'/>", "DrawPath \"M0 0h10 l-5 8 z\"", true},
      {u"<polyline points='0,0 10,0 5,8' fill='black'/>", "FillPath \"M0 0h10 l-5 8 \"", false},
      {u"<polyline points='0,0 10,0 5,8' stroke='black'/>", "DrawPath \"M0 0h10 l-5 8 \"", false},
  };
  for (const TCase& c : cases) {
    const std::u16string shape(c.Shape);
    SCOPED_TRACE(std::string(shape.begin(), shape.end()));
    const auto l = PaintSvg(shape);
    EXPECT_EQ(CountOf(l, c.Line), 1) << Joined(l);
    // The text line could be right while the path records are not, so the records are checked as
    // well.
    const THtMetaList* ml = Rec->Meta();
    ASSERT_TRUE(ml);
    int paths = 0;
    // The list also holds records that are not paths; the cast gives null for them and they are
    // passed over.
    for (int32_t i = 0; i < ml->Count(); ++i) {
      auto* r = dynamic_cast<const THtMetaPathRec*>(ml->GetRec(i));
      if (!r) continue;
      ++paths;
      const THtCustomPath* cp = r->Path->CustomPath();
      ASSERT_TRUE(cp);
      int closes = 0;
      for (int32_t k = 0; k < cp->Count(); ++k)
        closes += cp->GetRec(k)->Kind == THtPathRecKind::prCloseFigure;
      EXPECT_EQ(closes, c.Closed ? 1 : 0);
      ASSERT_GT(cp->Count(), 0);
      // The count alone would accept a close in the middle of the path; this ties it to the last
      // record.
      EXPECT_EQ(cp->GetRec(cp->Count() - 1)->Kind == THtPathRecKind::prCloseFigure, c.Closed);
    }
    // Without this the checks in the loop would pass unnoticed if no path had been recorded.
    EXPECT_EQ(paths, 1);
  }
}

// The keyword is matched with its case, so crispedges leaves smoothing on. The first path has two
// separate figures yet is filled in one call, and stroke none gives no outline.
TEST_F(SvgTest, CrispEdgesTurnSmoothingOffOnlyForTheExactKeyword) {
  auto l = PaintSvg(
      u"<path d='M0 0h4v4h-4z M6 0h4v4h-4z' fill='black' stroke='none' "
      u"shape-rendering='crispEdges'/>");
  std::string all = Joined(l);
  EXPECT_TRUE(Has(all, "Smoothing off")) << all;
  EXPECT_EQ(CountOf(l, "FillPath"), 1) << all;
  EXPECT_FALSE(Has(all, "DrawPath")) << all;
  l = PaintSvg(u"<path d='M0 0h4v4h-4z' fill='black' shape-rendering='crispedges'/>");
  all = Joined(l);
  EXPECT_FALSE(Has(all, "Smoothing off")) << all;
}

// The dashed outline goes through DrawArc, which the recorder notes. The end is 359 and not 360,
// so the sweep stops a degree short of a full turn.
TEST_F(SvgTest, DashedEllipseIsAnArcFrom0To359) {
  PaintSvg(
      u"<ellipse cx='20' cy='20' rx='10' ry='5' stroke='black' "
      u"stroke-dasharray='5, 3'/>");
  ASSERT_EQ(Rec->Arcs.size(), 1u);
  EXPECT_EQ(Rec->Arcs[0], "0..359");
}

// The counterpart of the unknown clip path in the paint rules: here the id resolves, so a clip is
// recorded. The circle has no fill and needs none to serve as a clip.
TEST_F(SvgTest, ClipPathClipsToItsChildren) {
  const auto l = PaintSvg(
      u"<clipPath id='c'><circle cx='50' cy='50' r='10'/></clipPath>"
      u"<rect width='100' height='100' fill='black' clip-path='url(#c)'/>");
  const std::string all = Joined(l);
  EXPECT_TRUE(Has(all, "ClipPath")) << all;
}

// The state stack ends where it began, also with transforms, clips and uses.
TEST_F(SvgTest, StateStackBalanced) {
  // The clip path stands after the shape that refers to it, and the use draws that shape again
  // outside the group with the transform, so saves are nested as well as repeated.
  const auto l = PaintSvg(
      u"<g transform='translate(5 5)'><rect id='a' width='3' height='3' fill='red' "
      u"clip-path='url(#c)'/></g><clipPath id='c'><rect width='2' height='2'/></clipPath>"
      u"<use xlink:href='#a' x='10'/>");
  EXPECT_EQ(CountOf(l, "Save"), CountOf(l, "Restore")) << Joined(l);
}

// ---------------------------------------------------------------------------
// use

TEST_F(SvgTest, UseDrawsItsTargetShiftedAndRecolouredForThatDrawOnly) {
  // The shift is not part of the shape's own coordinates, so the three draws are all recorded at
  // 0,0. The fill of the first use must not stay on the target: blue appears twice, for the rect
  // itself and for the second use.
  const auto l = PaintSvg(
      u"<rect id='a' width='4' height='4' fill='blue'/>"
      u"<use xlink:href='#a' x='5' fill='red'/>"
      u"<use xlink:href='#a' y='7'/>");
  const std::string all = Joined(l);
  EXPECT_EQ(CountOf(l, "Rect 0,0 4x4"), 3) << all;
  EXPECT_EQ(CountOf(l, "#ffff0000"), 1) << all;
  EXPECT_EQ(CountOf(l, "#ff0000ff"), 2) << all;
}

TEST_F(SvgTest, MutualUseDrawsNothingFurther) {
  const auto l = PaintSvg(
      u"<g id='a'><use xlink:href='#b'/><rect width='1' height='1' "
      u"fill='red'/></g><g id='b'><use xlink:href='#a'/></g>");
  const std::string all = Joined(l);
  // a draws its rect; b's use of a inside a's own draw draws nothing; b on its
  // own draws a once more.
  EXPECT_EQ(CountOf(l, "Rect 0,0 1x1"), 2) << all;
  // Cutting the recursion short must not skip the restore that belongs to a save already made.
  EXPECT_EQ(CountOf(l, "Save"), CountOf(l, "Restore")) << all;
}

// Each level uses the one below twice: without a bound 2^24 rectangles (minutes of
// drawing from a few hundred bytes). The root's budget of instances stops the
// doubling; what came before it is drawn.
TEST_F(SvgTest, UsesThatDoubleAtEveryLevelStopAtTheBudget) {
  // The base rect sits in defs, so it is drawn only through a use. Level 1 draws it twice, level 2
  // four times, and so on up to level 24.
  std::u16string svg = u"<defs><rect id='l0' width='1' height='1' fill='red'/>";
  for (int i = 1; i <= 24; ++i) {
    const std::u16string me = u"l" + Utf8ToString(std::to_string(i));
    const std::u16string below = u"#l" + Utf8ToString(std::to_string(i - 1));
    svg += u"<g id='" + me + u"'><use xlink:href='" + below + u"'/><use xlink:href='" + below +
           u"' x='1'/></g>";
  }
  svg += u"</defs><use xlink:href='#l24'/>";
  const auto l = PaintSvg(svg);
  const int rects = CountOf(l, "Rect 0,0 1x1");
  // The lower bound shows that drawing went on until the budget ran out and was not refused from
  // the start. The upper bound holds because each drawn rect takes at least one use instance.
  EXPECT_GT(rects, 1000);
  EXPECT_LE(rects, int(TSVGElement::kUseInstanceBudget));
}

// The rect is drawn once by its group. The use inside refers to the group being drawn and is
// dropped, as following it would never end.
TEST_F(SvgTest, UseOfAnAncestorDrawsNothing) {
  const auto l = PaintSvg(
      u"<g id='a'><rect width='1' height='1' fill='red'/>"
      u"<use xlink:href='#a' x='3'/></g>");
  EXPECT_EQ(CountOf(l, "Rect 0,0 1x1"), 1) << Joined(l);
}

// ---------------------------------------------------------------------------
// Transforms and gradients

TEST_F(SvgTest, TransformListMapsFirstItemLast) {
  // The scale is applied to the point first: 1,1 becomes 2,2 and then 12,2. The other order would
  // give 22,2.
  const THtMatrixData m = ParseTransformList(u"translate(10,0) scale(2)");
  const TPointF p = m.TransformPoint(TPointF{1, 1});
  EXPECT_FLOAT_EQ(p.X, 12);
  EXPECT_FLOAT_EQ(p.Y, 2);
  // A rotation about 10,10: the point lies 10 to the right of the centre and ends 10 below it,
  // since y grows downwards.
  const THtMatrixData r = ParseTransformList(u"rotate(90 10 10)");
  const TPointF q = r.TransformPoint(TPointF{20, 10});
  EXPECT_NEAR(q.X, 10, 1e-4);
  EXPECT_NEAR(q.Y, 20, 1e-4);
  const TPointF s = ParseTransformList(u"scale(1, -1)").TransformPoint(TPointF{3, 4});
  EXPECT_FLOAT_EQ(s.Y, -4);
}

// The list arrives as one matrix. The shift stays 10 and is not doubled, because translate stands
// before scale.
TEST_F(SvgTest, TransformAttributeIsPushedAroundTheShape) {
  const auto l = PaintSvg(
      u"<rect width='2' height='2' fill='red' "
      u"transform='translate(10 0) scale(2)'/>");
  EXPECT_TRUE(Has(Joined(l), "Matrix 2 0 0 2 10 0")) << Joined(l);
}

// Null for a missing element as well as for one without a fill brush. The element owns the brush,
// so the pointer must not outlive the document.
THtBrush* FillOf(TSVGBaseElement* E) {
  return E ? E->FillBrush.get() : nullptr;
}

// GradientRect runs from the start point to the end point of the gradient and is not the filled
// area. Fractions of the bar's box give 10 + 0 * 30 = 10 for both x and 20 + 0 to 20 + 100 for y,
// hence a rect of no width. An angle of 180 points down. The quotes inside url() are accepted too.
TEST_F(SvgTest, BarGradientRunsDownTheBar) {
  PaintSvg(
      u"<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>"
      u"<stop offset='0' stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/>"
      u"</linearGradient></defs>"
      u"<rect id='bar' x='10' y='20' width='30' height='100' fill=\"url('#g')\"/>");
  THtBrush* b = FillOf(ById<TSVGBaseElement>(u"bar"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Kind, THtBrushKind::hbGradient);
  EXPECT_FLOAT_EQ(b->Angle, 180);
  EXPECT_FLOAT_EQ(b->GradientRect.Left, 10);
  EXPECT_FLOAT_EQ(b->GradientRect.Top, 20);
  EXPECT_FLOAT_EQ(b->GradientRect.Right, 10);
  EXPECT_FLOAT_EQ(b->GradientRect.Bottom, 120);
  ASSERT_EQ(b->GradientColors.size(), 2u);
  EXPECT_EQ(b->GradientColors[0], 0xFFFF0000u);
  EXPECT_EQ(b->GradientColors[1], 0xFF0000FFu);
}

// Angles turn clockwise from up: 90 runs left to right and 270 right to left.
TEST_F(SvgTest, HorizontalGradientAngles) {
  PaintSvg(
      u"<linearGradient id='r' x1='0' y1='0' x2='1' y2='0'><stop offset='0'/></linearGradient>"
      u"<linearGradient id='l' x1='1' y1='0' x2='0' y2='0'><stop offset='0'/></linearGradient>"
      u"<linearGradient id='d'><stop offset='0'/></linearGradient>"
      u"<rect id='a' width='5' height='5' fill='url(#r)'/>"
      u"<rect id='b' width='5' height='5' fill='url(#l)'/>"
      u"<rect id='c' x='10' width='5' height='5' fill='url(#d)'/>");
  ASSERT_TRUE(FillOf(ById<TSVGBaseElement>(u"a")));
  EXPECT_FLOAT_EQ(FillOf(ById<TSVGBaseElement>(u"a"))->Angle, 90);
  EXPECT_FLOAT_EQ(FillOf(ById<TSVGBaseElement>(u"b"))->Angle, 270);
  // Absent coordinates take SVG's defaults: left to right across the box.
  THtBrush* d = FillOf(ById<TSVGBaseElement>(u"c"));
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->Angle, 90);
  EXPECT_FLOAT_EQ(d->GradientRect.Left, 10);
  EXPECT_FLOAT_EQ(d->GradientRect.Right, 15);
}

// The percentages are taken of the circle's box, 0 to 40 on both axes: the centre is 50% = 20, the
// focus 20% = 8 and the radius 80% = 32. OffsetX and OffsetY hold the focus as a position and not
// as a distance from the centre.
TEST_F(SvgTest, BubbleGradient) {
  PaintSvg(
      u"<radialGradient id='b' cx='50%' cy='50%' r='80%' fx='20%' fy='20%'>"
      u"<stop offset='0'/><stop offset='0.5'/><stop offset='1'/></radialGradient>"
      u"<circle id='c' cx='20' cy='20' r='20' fill='url(#b)'/>");
  THtBrush* b = FillOf(ById<TSVGBaseElement>(u"c"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Kind, THtBrushKind::hbRadial);
  EXPECT_FLOAT_EQ(b->CX, 20);
  EXPECT_FLOAT_EQ(b->CY, 20);
  EXPECT_FLOAT_EQ(b->OffsetX, 8);
  EXPECT_FLOAT_EQ(b->OffsetY, 8);
  EXPECT_FLOAT_EQ(b->Radius, 32);
}

TEST_F(SvgTest, StopOffsetsAndHref) {
  PaintSvg(
      u"<linearGradient id='p'><stop offset='0%' stop-color='red'/><stop offset='50%' "
      u"stop-color='lime'/><stop offset='100%' stop-color='blue'/></linearGradient>"
      u"<linearGradient id='n' x1='0' x2='0' y1='0' y2='1'><stop offset='0' stop-color='red'/>"
      u"<stop offset='0.5' stop-color='lime'/><stop offset='1' stop-color='blue'/>"
      u"<stop stop-color='red'/></linearGradient>"
      u"<linearGradient id='h' xlink:href='#p' x1='0' x2='0' y1='0' y2='1'/>"
      u"<rect id='a' width='5' height='5' fill='url(#p)'/>"
      u"<rect id='b' width='5' height='5' fill='url(#n)'/>"
      u"<rect id='c' width='5' height='5' fill='url(#h)'/>");
  THtBrush* a = FillOf(ById<TSVGBaseElement>(u"a"));
  THtBrush* b = FillOf(ById<TSVGBaseElement>(u"b"));
  THtBrush* c = FillOf(ById<TSVGBaseElement>(u"c"));
  ASSERT_TRUE(a && b && c);
  // Percentages and plain fractions must give the same positions, 0, 0.5 and 1, with the same
  // colours.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(a->GradientPositions[i], i * 0.5f);
    EXPECT_FLOAT_EQ(b->GradientPositions[i], i * 0.5f);
    EXPECT_EQ(a->GradientColors[i], b->GradientColors[i]);
  }
  // The stop without an offset keeps a transparent colour at 0.
  EXPECT_EQ(b->GradientColors[3], 0u);
  // The href takes the other's stops and keeps its own geometry.
  EXPECT_EQ(c->GradientColors, a->GradientColors);
  EXPECT_FLOAT_EQ(c->Angle, 180);
}

// ---------------------------------------------------------------------------
// Text

TEST_F(SvgTest, TextAnchorMiddleCentresOnXWithTheBaselineAtY) {
  Load(
      u"<svg width='200' height='100'><text id='t' x='50' y='20' text-anchor='middle' "
      u"font-size='10'>Hello</text></svg>");
  Paint();
  auto* t = ById<TSVGTextElement>(u"t");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->Pieces.size(), 1u);
  const TRectF r = t->Pieces[0].R;
  // The anchor moves the text left by half its width, so the middle of the piece and not its left
  // edge is at x.
  EXPECT_NEAR((r.Left + r.Right) / 2, 50, 1e-3);
  auto* es = dynamic_cast<TElementStyle*>(t->BaseStyle());
  THtFont* f = es->GetFont();
  ASSERT_TRUE(f);
  EXPECT_GT(r.Right - r.Left, 0);
  // The piece's rect starts at the top of the line; adding the font's ascent gives the baseline,
  // which is what y means for SVG text.
  EXPECT_NEAR(r.Top + f->Ascent, 20, 1e-3);
}

TEST_F(SvgTest, TspanWithXAndTheTextAfterIt) {
  Load(
      u"<svg width='200' height='100'><text id='t' x='50' y='20' font-size='10' fill='black'>ab"
      u"<tspan x='10'>cd</tspan>ef</text></svg>");
  const auto l = Paint();
  auto* t = ById<TSVGTextElement>(u"t");
  ASSERT_TRUE(t);
  // One piece per run of text: before, inside and after the tspan. The tspan's x restarts the
  // position at 10, and the text after it goes on from where the tspan ended, not from the first
  // run.
  ASSERT_EQ(t->Pieces.size(), 3u) << Joined(l);
  EXPECT_FLOAT_EQ(t->Pieces[0].R.Left, 50);
  EXPECT_FLOAT_EQ(t->Pieces[1].R.Left, 10);
  EXPECT_FLOAT_EQ(t->Pieces[2].R.Left, t->Pieces[1].R.Right);
  EXPECT_EQ(CountOf(l, "TextEx"), 3) << Joined(l);
}

TEST_F(SvgTest, TspanWithoutFillPaintsWithItsTextsGradient) {
  Load(
      u"<svg width='200' height='100'><linearGradient id='g'><stop offset='0' "
      u"stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
      u"<text id='t' x='5' y='20' font-size='10' fill='url(#g)'>ab<tspan>cd</tspan>"
      u"<tspan fill='green'>ef</tspan></text></svg>");
  const auto l = Paint();
  // The gradient is used for the text's own run and for the tspan without a fill; the tspan with
  // its own fill is the one solid run.
  EXPECT_EQ(CountOf(l, "fill gradient"), 2) << Joined(l);
  EXPECT_EQ(CountOf(l, "fill #ff008000"), 1) << Joined(l);
  auto* t = ById<TSVGTextElement>(u"t");
  ASSERT_TRUE(t && t->FillBrush);
  // Laid out on the text element's box.
  EXPECT_FLOAT_EQ(t->FillBrush->FillRect.Left, t->GeometryBox.Left);
  EXPECT_FLOAT_EQ(t->FillBrush->FillRect.Right, t->GeometryBox.Right);
}

// The first dx moves the start of the text, 5 + 3 = 8 for the second one. A list is also handed to
// the canvas as spacing, one value per character.
TEST_F(SvgTest, DxListIsPerCharacterSpacing) {
  Load(
      u"<svg width='200' height='100'><text id='t' x='5' y='20' dx='0 2 2 2' "
      u"fill='black'>abcd</text><text id='u' x='5' y='40' dx='3'>abcd</text></svg>");
  Paint();
  auto* t = ById<TSVGTextElement>(u"t");
  auto* u = ById<TSVGTextElement>(u"u");
  ASSERT_TRUE(t && u);
  EXPECT_EQ(t->DXList, (std::vector<float>{0, 2, 2, 2}));
  EXPECT_FLOAT_EQ(t->Pieces[0].R.Left, 5);
  EXPECT_FLOAT_EQ(u->Pieces[0].R.Left, 8);
  const THtMetaList* ml = Rec->Meta();
  bool found = false;
  // The second text has the same characters, so the search stops at the first match in drawing
  // order, which is the element with the list.
  for (int32_t i = 0; ml && i < ml->Count(); ++i)
    if (auto* r = dynamic_cast<const THtMetaTextExRec*>(ml->GetRec(i)); r && r->Text() == u"abcd") {
      EXPECT_EQ(r->Spacing, (TSingleArray{0, 2, 2, 2}));
      found = true;
      break;
    }
  EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------
// Images

TEST_F(SvgTest, ImageWithOnlyAWidthKeepsThePictureRatio) {
  Load(u"<svg width='300' height='200'><image id='i' x='5' y='6' width='100'/></svg>");
  Paint();
  auto* i = ById<TSVGImageElement>(u"i");
  ASSERT_TRUE(i);
  // A decoded 200 x 100 picture.
  THtImage picture;
  picture.Width = 200;
  picture.Height = 100;
  picture.Loaded = true;
  i->HI = &picture;
  i->UpdateContentSize();
  EXPECT_FLOAT_EQ(i->ContentWidth, 100);
  EXPECT_FLOAT_EQ(i->ContentHeight, 50);
  // The picture is a local and the document outlives this function, so the pointer has to be
  // cleared before the picture is destroyed.
  i->HI = nullptr;
}

// ---------------------------------------------------------------------------
// Hit tests and statistics

TEST_F(SvgTest, ContainsPoint) {
  // Painted before the hit tests are asked, as in the other tests that read shape state.
  Load(
      u"<svg width='200' height='100'>"
      u"<rect id='r' x='10' y='10' width='20' height='20' fill='red'/>"
      u"<rect id='o' x='10' y='10' width='20' height='20' stroke='red' stroke-width='4'/>"
      u"<line id='l' x1='0' y1='0' x2='100' y2='100'/>"
      u"<circle id='c' cx='50' cy='50' r='10' fill='red'/></svg>");
  Paint();
  auto* r = ById<TSVGBaseElement>(u"r");
  auto* o = ById<TSVGBaseElement>(u"o");
  auto* l = ById<TSVGBaseElement>(u"l");
  auto* c = ById<TSVGBaseElement>(u"c");
  ASSERT_TRUE(r && o && l && c);
  EXPECT_TRUE(r->ContainsPoint(20, 20));
  EXPECT_FALSE(r->ContainsPoint(5, 20));
  // A shape without a fill is hit only on its stroke. The stroke is 4 wide and reaches 2 to each
  // side of the edge at x = 10, so 9 is inside it and the centre is not.
  EXPECT_FALSE(o->ContainsPoint(20, 20));
  EXPECT_TRUE(o->ContainsPoint(9, 20));
  // A line without a stroke is found within 4 pixels of its segment.
  EXPECT_TRUE(l->ContainsPoint(52, 50));
  EXPECT_FALSE(l->ContainsPoint(60, 50));
  EXPECT_TRUE(c->ContainsPoint(50, 58));
  // Inside the circle's box of 40 to 60 but about 11.3 from the centre, which is more than the
  // radius of 10: the test uses the shape and not its box.
  EXPECT_FALSE(c->ContainsPoint(58, 58));
}

TEST_F(SvgTest, Stats) {
  Load(
      u"<svg width='200' height='100'><path d='M0 0h4v4h-4z'/><polygon points='0,0 1,1 2,0'/>"
      u"<text>a</text><g><rect width='1' height='1'/></g></svg>");
  TSVGStats st;
  Root()->GetStats(st);
  EXPECT_EQ(st.Paths, 1);
  EXPECT_EQ(st.Polygons, 1);
  EXPECT_EQ(st.Texts, 1);
  // Equals the number of elements below the root, with the g and the rect inside it both included.
  EXPECT_EQ(st.Primitives, 5);
  EXPECT_GT(st.Points, 0);
}

// HTML inside SVG is an absolutely placed block at (x, y) of the user space: laid
// out to its own width there and drawn under the root's mapping.
// The element keeps the name `foreignObject` in a document declared as XHTML
// (names matched with their case there) and is lower-cased in an HTML one.
TEST_F(SvgTest, ForeignObjectLaysOutItsHtmlAtXY) {
  // Built without Load for the same reason as in the attribute name test: the declaration has to
  // come first.
  for (const char16_t* declaration : {u"", u"<!DOCTYPE xhtml>"}) {
    const std::u16string d(declaration);
    SCOPED_TRACE(std::string(d.begin(), d.end()));
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Parse(d +
               u"<html><body style='margin:0'>"
               u"<svg width='300' height='200' viewBox='0 0 150 100'>"
               u"<foreignObject id='fo' x='10' y='20' width='100' height='60'>"
               u"<div id='d' style='background:#ff0;font-size:10px'>aaa bbb ccc ddd eee fff ggg "
               u"hhh</div></foreignObject></svg></body></html>");
    Doc->CalcSize(400, 300);
    const std::string all = Joined(Paint());
    auto* fo = ById(u"fo");
    auto* div = ById(u"d");
    ASSERT_TRUE(fo && div);
    // The box is kept in user units. The root maps them at 300 / 150 = 2, but that factor belongs
    // to the drawing matrix and must not show up here.
    EXPECT_EQ(fo->OuterRect, (TRectF{10, 20, 110, 80}));
    // The div wraps within the 100 user units and is drawn at the object's place.
    EXPECT_GT(div->OuterRect.Height(), 15) << all;
    EXPECT_LE(div->OuterRect.Width(), 100) << all;
    EXPECT_TRUE(Has(all, "Rect 10,20 100x")) << all;
    EXPECT_TRUE(Has(all, "aaa")) << all;
  }
}

// The percentages refer to the svg's own size: 50% of 200 is 100 and 10% of 100 is 10. The missing
// width and height must not keep the object from being placed.
TEST_F(SvgTest, ForeignObjectPercentOffsetsAndNoSize) {
  Load(
      u"<svg width='200' height='100'><foreignObject id='fo' x='50%' y='10%'>"
      u"<p style='margin:0'>x</p></foreignObject></svg>");
  Paint();
  auto* fo = ById(u"fo");
  ASSERT_TRUE(fo);
  EXPECT_EQ(fo->OuterRect.Left, 100);
  EXPECT_EQ(fo->OuterRect.Top, 10);
}

// Compares the addresses of the class objects. A configuration whose binding has no SVG tags falls
// back to the plain element class, so svg is then an ordinary unknown tag there.
TEST_F(SvgTest, OnlyBindingsWithSvgTagsRegisterThem) {
  EXPECT_EQ(Config.GetElementClass(u"svg"), &TSVGElement::StaticClass());
  EXPECT_EQ(Config.GetElementClass(u"lineargradient"), &TSVGDefsElement::StaticClass());
  THtEngineConfig wx{std::make_unique<THtHeadlessBinding>(WxBindingTraits())};
  wx.Start();
  EXPECT_EQ(wx.GetElementClass(u"svg"), &TElement::StaticClass());
}

}  // namespace
}  // namespace ht
