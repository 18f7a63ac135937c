#include <gtest/gtest.h>

#include <string>

#include "css/element_style.h"
#include "css/float_map.h"
#include "css/styled_node.h"
#include "css_test_util.h"

using namespace ht;

namespace {

using TTree = csstest::TStyledTree;

std::string Bands(const TBlockSide& S) {
  std::string r;
  for (const TBlockSideRec& b : S.Areas)
    r += "(" + std::to_string(int(b.Top)) + "," + std::to_string(int(b.Bottom)) + "," +
         std::to_string(int(b.Width)) + ")";
  return r;
}

// A block with a map, InnerWidth W and no container of its own.
struct TBlock {
  TStyledHTMLNode Node;
  TBlockFloats& Map;
  explicit TBlock(float W) : Map(Node.GetFloatMap()) {
    Node.InnerWidth = W;
    Map.Clear();
  }
};

}  // namespace

TEST(FloatMap, BandExamples) {
  TBlock b(400);
  TStyledHTMLNode& n = b.Node;
  EXPECT_EQ(n.GetLeft(0, 20), 0);  // no floats yet
  b.Map.Left.AddArea(0, 50, 100, nullptr);
  EXPECT_EQ(n.GetLeft(0, 20), 100);
  EXPECT_EQ(n.GetLeft(50, 70), 0);
  EXPECT_EQ(n.GetLeft(49.5f, 60), 0);  // less than one pixel of overlap
  EXPECT_EQ(n.GetLeft(49, 60), 100);   // one whole pixel
  EXPECT_EQ(n.GetLeft(-20, -0.5f), 0);
  EXPECT_EQ(n.GetLeft(-20, 1), 100);
  EXPECT_EQ(n.GetLeftClearTop(nullptr), 50);
  EXPECT_EQ(n.GetRight(0, 20), 0);
  // A second float beside the first in the same rows widens the band.
  b.Map.Left.AddArea(0, 50, 180, nullptr);
  EXPECT_EQ(Bands(b.Map.Left), "(0,50,180)");
}

TEST(FloatMap, AddAreaMerges) {
  struct Case {
    std::vector<std::array<float, 3>> adds;
    const char* bands;
  };
  const Case cases[] = {
      {{{0, 50, 100}, {20, 40, 150}}, "(0,20,100)(20,40,150)(40,50,100)"},
      {{{0, 50, 100}, {20, 50, 150}}, "(0,20,100)(20,50,150)"},
      {{{0, 50, 100}, {50, 80, 30}}, "(0,50,100)(50,80,30)"},
      {{{50, 80, 30}, {0, 50, 100}}, "(0,50,100)(50,80,30)"},                         // in front
      {{{0, 10, 10}, {60, 80, 30}, {20, 40, 5}}, "(0,10,10)(20,40,5)(60,80,30)"},     // between
      {{{0, 10, 10}, {10, 20, 20}, {20, 30, 30}, {5, 40, 50}}, "(0,5,10)(5,40,50)"},  // covers all
      {{{0, 10, 10}, {10, 20, 20}, {20, 30, 30}, {5, 25, 50}}, "(0,5,10)(5,25,50)(20,30,30)"},
      {{{0, 10, 10}, {10, 30, 20}, {5, 20, 50}}, "(0,5,10)(5,20,50)(20,30,20)"},
      {{{-10, 10, 10}}, "(0,10,10)"},                // tops below 0 are cut
      {{{0, 10, 0}, {0, 10, -5}}, "(0,10,0)"},       // no width: a band to clear; below 0: none
      {{{0, 20, 30}, {5, 40, 0}}, "(0,20,30)(20,40,0)"},  // no width: only below the others
      {{{20, 10, 5}, {-10, -1, 5}, {3, 3, 5}}, ""},  // no height, no band
  };
  for (const Case& c : cases) {
    TBlockSide s;
    for (const auto& a : c.adds) s.AddArea(a[0], a[1], a[2], nullptr);
    EXPECT_EQ(Bands(s), c.bands);
  }
  TBlockSide s;
  s.AddArea(30, 40, 5, nullptr);
  s.AddArea(10, 20, 5, nullptr);
  EXPECT_EQ(s.MaxTop, 30);
  float w, bottom;
  s.AddArea(50, 60, 5, nullptr);
  s.WidestArea(w, bottom);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(bottom, 60);  // the later of equally wide bands
  s.Clear();
  EXPECT_EQ(s.MaxTop, 0);
  EXPECT_EQ(s.ClearTop(), 0);
}

TEST(FloatMap, AvailableWidth) {
  TBlock b(400);
  b.Map.Left.AddArea(0, 50, 100, nullptr);
  b.Map.Right.AddArea(20, 70, 60, nullptr);
  float l, r;
  EXPECT_EQ(b.Map.AvailableWidth(30, 10, l, r), 240);
  EXPECT_EQ(l, 100);
  EXPECT_EQ(r, 60);
  EXPECT_EQ(b.Map.AvailableWidth(0, 10, l, r), 300);
  EXPECT_EQ(b.Map.AvailableWidth(70, 10, l, r), 400);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 0);
}

TEST(FloatMap, FindSpace) {
  TBlock b(400);
  b.Map.Left.AddArea(0, 50, 100, nullptr);
  b.Map.Right.AddArea(0, 80, 100, nullptr);
  float l, r;
  // Fits between the floats at once.
  EXPECT_EQ(b.Map.FindSpace(150, 0, 20, nullptr, l, r, false, false), 0);
  EXPECT_EQ(l, 100);
  EXPECT_EQ(r, 100);
  // Too wide beside both: beside the right float once the left one ends (one
  // pixel into the left float is not clear of it).
  EXPECT_EQ(b.Map.FindSpace(250, 0, 20, nullptr, l, r, false, false), 50);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 100);
  // Wider than the container: below the floats of both sides.
  EXPECT_EQ(b.Map.FindSpace(500, 0, 20, nullptr, l, r, false, false), 80);
  // Cleared sides.
  EXPECT_EQ(b.Map.FindSpace(10, 0, 20, nullptr, l, r, true, false), 50);
  EXPECT_EQ(b.Map.FindSpace(10, 0, 20, nullptr, l, r, true, true), 80);
  // Below every float.
  EXPECT_EQ(b.Map.FindSpace(10, 90, 20, nullptr, l, r, false, false), 90);
}

TEST(FloatMap, ClearedSidesGoBelowAllTheirFloats) {
  TBlock b(400);
  TStyledHTMLNode self;
  b.Map.Left.AddArea(30, 60, 100, nullptr);  // starts below the box
  b.Map.Right.AddArea(0, 20, 50, nullptr);
  b.Map.Right.AddArea(40, 90, 50, &self);
  float l, r;
  EXPECT_EQ(b.Map.FindSpace(10, 0, 10, nullptr, l, r, false, false), 0);
  EXPECT_EQ(b.Map.FindSpace(10, 0, 10, nullptr, l, r, true, false), 60);
  EXPECT_EQ(b.Map.FindSpace(10, 0, 10, nullptr, l, r, false, true), 90);
  // A float placed again does not clear its own band.
  EXPECT_EQ(b.Map.FindSpace(10, 0, 10, &self, l, r, false, true), 20);
  EXPECT_EQ(b.Map.Right.ClearTop(&self), 20);
  EXPECT_EQ(b.Map.Right.ClearTop(), 90);
}

TEST(FloatMap, FindSpaceGivesUp3000PixelsBelow) {
  TBlock b(400);
  b.Map.Left.AddArea(0, 10000, 250, nullptr);
  b.Map.Right.AddArea(0, 10000, 100, nullptr);
  float l, r;
  EXPECT_EQ(b.Map.FindSpace(100, 7, 20, nullptr, l, r, false, false), 3008);
  // Far from the origin a pixel step no longer moves a float: the search still ends.
  TBlock far(400);
  far.Map.Left.AddArea(0, 1e30f, 250, nullptr);
  far.Map.Right.AddArea(0, 1e30f, 100, nullptr);
  EXPECT_EQ(far.Map.FindSpace(100, 1e20f, 20, nullptr, l, r, false, false), 1e20f);
}

TEST(FloatMap, SideFindSpace) {
  TBlockSide s;
  TStyledHTMLNode e;
  s.AddArea(0, 40, 300, nullptr);
  s.AddArea(40, 60, 100, &e);
  float w;
  EXPECT_EQ(s.FindSpace(150, 0, 10, 400, nullptr, w), 40);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(s.FindSpace(150, 0, 10, 400, &e, w), 40);       // stops at the box's own band
  EXPECT_EQ(s.FindSpace(400, 0, 10, 400, nullptr, w), 60);  // as wide as the container
  EXPECT_EQ(s.FindSpace(50, 0, 10, 400, nullptr, w), 0);
  EXPECT_EQ(w, 300);
}

TEST(FloatMap, InheritFrom) {
  TBlockSide src;
  src.AddArea(0, 20, 100, nullptr);
  src.AddArea(20, 60, 30, nullptr);
  src.AddArea(60, 90, 200, nullptr);
  TBlockSide dst;
  dst.InheritFrom(src, 40, 25);
  // The first band lies wholly above the nested block; the second has no width left
  // but stays, for the blocks inside that clear it.
  EXPECT_EQ(Bands(dst), "(0,35,0)(35,65,160)");
  EXPECT_EQ(dst.MaxTop, 0);
}

TEST(FloatMap, FloatsReachTheirFormattingContextRoot) {
  TTree t(
      u"<html><body><div id=o><div id=in style='margin-left:10px;padding-top:5px'>"
      u"<div id=f style='float:left'></div><div id=g style='float:right'></div></div></div>"
      u"<div id=h style='overflow:hidden'><div id=k style='float:left'></div></div>"
      u"</body></html>");
  TStyledHTMLNode* o = t.E(u"o");
  TStyledHTMLNode* in = t.E(u"in");
  for (TStyledHTMLNode* e : {o, in, t.E(u"h")}) e->CalcEdges();
  o->InnerWidth = 500;
  in->OuterRect = {0, 0, 500, 200};
  in->CalcRects();
  ASSERT_EQ(in->InnerWidth, 490);
  TStyledHTMLNode* f = t.E(u"f");
  f->OuterRect = {0, 0, 100, 50};
  in->GetFloatMap().Clear();
  in->GetFloatMap().AddFloat(f, false);
  EXPECT_EQ(in->GetLeft(0, 10), 100);
  EXPECT_EQ(o->GetLeft(5, 15), 110);  // moved by the nested block's content edge
  EXPECT_EQ(o->GetLeftClearTop(nullptr), 55);
  TStyledHTMLNode* g = t.E(u"g");
  g->OuterRect = {430, 0, 490, 30};
  in->GetFloatMap().AddFloat(g, false);
  EXPECT_EQ(in->GetRight(0, 10), 60);
  EXPECT_EQ(o->GetRight(5, 15), 60);
  // body starts a formatting context: nothing reaches html.
  EXPECT_EQ(t.E(u"o")->Container->Container->FloatMap(), nullptr);

  // A float inside an element with overflow hidden stays there.
  TStyledHTMLNode* h = t.E(u"h");
  h->OuterRect = {0, 200, 500, 300};
  h->CalcRects();
  TStyledHTMLNode* k = t.E(u"k");
  k->OuterRect = {0, 0, 80, 40};
  h->GetFloatMap().AddFloat(k, false);
  EXPECT_EQ(h->GetLeft(0, 10), 80);
  EXPECT_EQ(h->Container->GetLeft(200, 210), 0);

  // A block after the float sees the container's bands in its own coordinates.
  TStyledHTMLNode* nested = t.E(u"in");
  nested->GetFloatMap().Clear();
  nested->GetFloatMap().InheritFloats();
  EXPECT_EQ(Bands(nested->GetFloatMap().Left), "(0,50,100)");
}

TEST(FloatMap, ZeroSizedAndRelativeFloats) {
  TTree t(
      u"<html><body><div id=o><div id=f style='float:left;position:relative;left:10px;"
      u"top:5px'></div><div id=z style='float:left'></div><div id=n></div></div></body></html>");
  TStyledHTMLNode* o = t.E(u"o");
  o->InnerWidth = 300;
  TBlockFloats& m = o->GetFloatMap();
  m.Clear();
  t.E(u"z")->OuterRect = {0, 0, 0, 50};
  m.AddFloat(t.E(u"z"), false);
  t.E(u"n")->OuterRect = {0, 0, 10, 50};
  m.AddFloat(t.E(u"n"), false);  // not floated
  // A float of no width takes no room but is cleared: a band of no width.
  EXPECT_EQ(Bands(m.Left), "(0,50,0)");
  EXPECT_EQ(m.Left.ClearTop(), 50);
  t.E(u"f")->OuterRect = {0, 0, 40, 20};
  m.AddFloat(t.E(u"f"), true);
  EXPECT_EQ(Bands(m.Left), "(0,5,0)(5,25,50)(25,50,0)");
  EXPECT_EQ(m.Left.WidthAt(0, 5), 0);
  EXPECT_EQ(m.Left.ClearTop(), 50);
}
