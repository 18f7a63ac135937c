/*
 * Checks path building and parsing by turning the resulting records into short text and comparing
 * it with the expected line. Parsed runs path data through Parse and Dump; the building tests call
 * the drawing methods directly and use the same Dump. The rest covers number limits, error
 * messages, arc geometry, bounds, flattening, transforming and coordinates close to the largest
 * float.
 */
#include "canvas/path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ht {
namespace {

using K = THtPathRecKind;

// The records of a path as text, one per record ("M 10 10", "L 20 10", "C ...",
// "A x y w h start sweep", "Z").
std::string Dump(const THtCustomPath& p) {
  std::string out;
  // Rounds to three decimals so that float noise does not show. Adding 0.0 turns a negative zero
  // into plain zero: -0.0001 rounds to -0, which would print as "-0".
  auto num = [](float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", std::round(double(v) * 1000) / 1000 + 0.0);
    return std::string(b);
  };
  for (int i = 0; i < p.Count(); ++i) {
    const THtPathRec* r = p.GetRec(i);
    if (i) out += "; ";
    // Indexed by the numeric value of the kind, so the letters must follow the order of
    // THtPathRecKind, with one entry per kind.
    static const char* names[] = {"M", "L", "C", "A", "S", "Z", "E", "Q", "P"};
    out += names[int(r->Kind)];
    if (r->Kind == K::prMoveTo || r->Kind == K::prLineTo)
      out += " " + num(r->Point.X) + " " + num(r->Point.Y);
    // An arc keeps its six numbers here as three pairs: corner, size, then start and sweep angle.
    for (const TPointF& q : r->Points) out += " " + num(q.X) + " " + num(q.Y);
  }
  return out;
}

std::string Parsed(StringView d) {
  THtCustomPath p;
  p.Parse(d);
  return Dump(p);
}

TEST(PathParse, Table) {
  // S and T mirror the previous control point about the current point: (10, 10) about (10, 0)
  // gives (10, -10). Quadratic curves are stored as cubic ones, with control points two thirds of
  // the way towards the quadratic one, so (5, 10) from (0, 0) gives (3.333, 6.667). A repeated Z
  // is dropped, and a line after Z starts a new figure as a move.
  const struct {
    String data;
    std::string records;
  } cases[] = {
      {u"M10 10 L20 10 20 20 Z", "M 10 10; L 20 10; L 20 20; Z"},
      {u"m10 10 20 0", "M 10 10; L 30 10"},
      {u"M0,0L10,0", "M 0 0; L 10 0"},
      {u"M0 0L10-5", "M 0 0; L 10 -5"},
      {u"M1.5.5 L3 3", "M 1.5 0.5; L 3 3"},
      {u"M0 0 H10 V10 h-5 v-5", "M 0 0; L 10 0; L 10 10; L 5 10; L 5 5"},
      {u"M0 0 C 0 10 10 10 10 0 S 20 -10 20 0", "M 0 0; C 0 10 10 10 10 0; C 10 -10 20 -10 20 0"},
      {u"M0 0 Q 5 10 10 0 T 20 0",
       "M 0 0; C 3.333 6.667 6.667 6.667 10 0; C 13.333 -6.667 16.667 -6.667 20 0"},
      {u"M0 0 A 10 10 0 0 1 20 0", "M 0 0; A 0 -10 20 20 180 180"},
      {u"M0 0 L10 0 Z Z L5 5", "M 0 0; L 10 0; Z; M 5 5"},
      {u"M1e1 1E1", "M 10 10"},
      {u"M 1 1 +2 2", "M 1 1; L 2 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.data), c.records) << StringToUtf8(c.data);
}

// Every exponent is applied: a coordinate is read as written or, when no float holds
// it, refused; it never reads as another number.
TEST(PathParse, LargeExponentsAreReadOrRefused) {
  const struct {
    const char16_t* data;
    float x, y;  // the point moved to; NaN: refused
  } cases[] = {
      {u"M1e38 5", 1e38f, 5},
      {u"M1E+38,5", 1e38f, 5},
      {u"M-2.5e38 1e37", -2.5e38f, 1e37f},
      {u"M3.4e38 0", 3.4e38f, 0},
      {u"M0e99 1e-40", 0, 1e-40f},
      {u"M1 1.5e-45", 1, 1.5e-45f},
      {u"M1e39 0", NAN, 0},
      {u"M0 -4e38", NAN, 0},
      {u"M1e400 0", NAN, 0},
      {u"M100000000000000000000000000000000000000000 0", NAN, 0},
  };
  for (const auto& c : cases) {
    THtCustomPath p;
    const std::string what = StringToUtf8(c.data);
    // NaN compares unequal even to itself, so isnan is needed to spot a refused case. Only x
    // carries the mark; y is then ignored.
    if (std::isnan(c.x)) {
      EXPECT_THROW(p.Parse(c.data), EHtPathError) << what;
      continue;
    }
    p.Parse(c.data);
    ASSERT_EQ(p.Count(), 1) << what;
    EXPECT_EQ(p.GetRec(0)->Point.X, c.x) << what;
    EXPECT_EQ(p.GetRec(0)->Point.Y, c.y) << what;
  }
  THtCustomPath p;
  try {
    p.Parse(u"M0 0 L 1e39 0");
    FAIL();
  } catch (const EHtPathError& e) {
    // The message quotes the number as it was written in the data, not a converted value.
    EXPECT_EQ(e.Message(), u"Number out of range in path data: 1e39");
  }
}

TEST(PathParse, UnknownCommand) {
  THtCustomPath p;
  try {
    p.Parse(u"M0 0 X 1 2");
    FAIL();
  } catch (const EHtPathError& e) {
    EXPECT_EQ(e.Message(), u"Unknown path command X");
  }
  EXPECT_EQ(Dump(p), "M 0 0");  // what came before stays
  THtCustomPath q;
  // Numbers ahead of the first command letter are refused, whereas a sign or dot without digits
  // after a command passes quietly.
  EXPECT_THROW(q.Parse(u"10 10"), EHtPathError);
  THtCustomPath r;
  EXPECT_NO_THROW(r.Parse(u"M-"));
  EXPECT_NO_THROW(r.Parse(u"M.-.-."));
  EXPECT_THROW(r.Parse(u"M1 1e"), EHtPathError);  // a lone "e" is a letter
}

TEST(PathParse, ArcCentre) {
  float cx, cy, a, s;
  // The end points are 20 apart, exactly the diameter, so the centre is their midpoint and the
  // sweep a half turn.
  THtPath::CalcArc(0, 0, 20, 0, 10, 10, 0, false, true, cx, cy, a, s);
  EXPECT_NEAR(cx, 10, 1e-4);
  EXPECT_NEAR(cy, 0, 1e-4);
  EXPECT_NEAR(s, 180, 1e-3);
  // Equal end points give no arc: the sweep is exactly 0 and the centre falls on the point. As cx
  // held 10 before, reading 5 shows that the outputs are written in this case too.
  THtPath::CalcArc(5, 5, 5, 5, 10, 10, 0, false, true, cx, cy, a, s);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(cx, 5);
}

TEST(CustomPath, Building) {
  THtCustomPath p;
  p.MoveTo(1, 1);
  p.MoveTo(0, 0);
  p.LineTo(10, 0);
  p.LineTo(20, 0);
  p.LineTo(20, 0);
  // The second move replaces the first, the line to 20 extends the one to 10 in the same
  // direction, and the repeated end point adds nothing.
  EXPECT_EQ(Dump(p), "M 0 0; L 20 0");
  p.CloseFigure();
  p.LineTo(5, 5);
  EXPECT_EQ(Dump(p), "M 0 0; L 20 0; Z; M 5 5");
}

TEST(CustomPath, RectangleAndQueries) {
  THtCustomPath p;
  p.AddRectangle(0, 0, 10, 5);
  EXPECT_EQ(p.Count(), 5);
  EXPECT_TRUE(p.IsRect());
  EXPECT_EQ(p.AsString(), u"M0 0h10 v5 h-10 z");
  EXPECT_TRUE(p.ContainsPoint(5, 2));
  EXPECT_FALSE(p.ContainsPoint(15, 2));
  THtCustomPath one;
  one.MoveTo(1, 1);
  // A lone move encloses no area, so not even its own point counts as inside.
  EXPECT_FALSE(one.ContainsPoint(1, 1));
  THtCustomPath e;
  e.AddEllipse(10, 20, 30, 40);
  TRectF r;
  e.GetBounds(r, nullptr);
  EXPECT_EQ(r, (TRectF{10, 20, 40, 60}));
  // Doubles and then shifts by 1, so x runs from 2 * 10 + 1 = 21 to 2 * 40 + 1 = 81.
  THtMatrixData m = THtMatrixData::Make(2, 0, 0, 2, 1, 1);
  e.GetBounds(r, &m);
  EXPECT_EQ(r, (TRectF{21, 41, 81, 121}));
  THtCustomPath empty;
  // r still holds the previous bounds, so an empty path has to reset it and not just leave it
  // alone.
  empty.GetBounds(r, nullptr);
  EXPECT_EQ(r, TRectF());
}

TEST(CustomPath, ArcAsStringAndLastPoint) {
  THtCustomPath p;
  p.AddArc(0, 0, 100, 100, 0, 90, 1);
  EXPECT_EQ(p.AsString(), u"A50 50 0 0 1 50 100 ");
  const TPointF lp = p.LastPoint();
  EXPECT_NEAR(lp.X, 50, 1e-3);
  EXPECT_NEAR(lp.Y, 100, 1e-3);
}

TEST(CustomPath, RoundRectLimitsCorners) {
  THtCustomPath p;
  p.AddRoundRect(0, 0, 10, 10, 8, 8);
  // A corner's box would be twice the radius, 16, but is limited to the rectangle's 10. The
  // comparison stops just before the first corner's sweep.
  EXPECT_EQ(Dump(p).substr(0, 30), "M 8 0; L 2 0; A 0 0 10 10 270 ");
}

TEST(CustomPath, ArctoBezierSegments) {
  TPointFArray pts;
  ArctoBezier(0, 0, 10, 10, 0, 2 * M_PI, pts);
  // One curve covers at most a quarter turn and takes three points, plus one shared start: 4 * 3 +
  // 1 = 13. Slightly over a quarter needs two curves, 7 points, which replace the earlier 13. A
  // zero sweep leaves the array as it was.
  EXPECT_EQ(pts.size(), 13u);
  ArctoBezier(0, 0, 10, 10, 0, M_PI / 2 + 0.001, pts);
  EXPECT_EQ(pts.size(), 7u);
  TPointFArray untouched{{1, 1}};
  ArctoBezier(0, 0, 10, 10, 0, 0, untouched);
  EXPECT_EQ(untouched.size(), 1u);
  EXPECT_NEAR(pts.back().X, std::cos(M_PI / 2 + 0.001) * 10, 1e-4);
}

TEST(CustomPath, QBeziersIgnoreOddPoint) {
  THtCustomPath p;
  p.MoveTo(0, 0);
  // Points are taken in pairs, control then end, so the third one has no partner and is ignored.
  p.AddQBeziers({{5, 10}, {10, 0}, {99, 99}});
  EXPECT_EQ(Dump(p), "M 0 0; C 3.333 6.667 6.667 6.667 10 0");
}

TEST(CustomPath, FlattenQuarterArc) {
  THtCustomPath p, res;
  p.AddArc(0, 0, 100, 100, 0, 90, 1);
  p.Flatten(1, res);
  ASSERT_EQ(res.Count(), 26);  // move + 25 lines, 3.6 degrees apart
  const TPointF end = res.GetRec(res.Count() - 1)->Point;
  EXPECT_NEAR(end.X, 50, 1e-3);
  EXPECT_NEAR(end.Y, 100, 1e-3);
}

TEST(CustomPath, TransformTurnsArcIntoCurve) {
  THtCustomPath p;
  // This is where the arc starts, at angle 0 of its box, so no joining line is added and the count
  // stays at 2.
  p.MoveTo(100, 50);
  p.AddArc(0, 0, 100, 100, 0, 90, 1);
  p.Transform(THtMatrixData::Make(1, 0, 0, 1, 10, 0));
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p.GetRec(1)->Kind, K::prCurveTo);
  EXPECT_EQ(p.GetRec(1)->Points.size(), 3u);
  EXPECT_NEAR(p.GetRec(1)->Points[2].X, 60, 1e-3);
  EXPECT_NEAR(p.GetRec(1)->Points[2].Y, 100, 1e-3);
  EXPECT_FALSE(p.IsRect());
  EXPECT_TRUE(p.HasCurves());
}

TEST(CustomPath, AddPathNeedsPointList) {
  THtCustomPath a, b;
  b.AddRectangle(0, 0, 1, 1);
  a.AddPath(b);
  // Adding a path to itself must copy just the five records present at the start, not those it is
  // appending: 5 + 5 = 10.
  a.AddPath(a);
  EXPECT_EQ(a.Count(), 10);
  auto c = a.Clone();
  EXPECT_EQ(c->AsString(), a.AsString());
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST(CustomPath, HugeCoordinatesStayDefined) {
  THtCustomPath p, flat;
  // The coordinates fit a float, but their differences need not: 3e38 - (-3e38) exceeds the
  // maximum of about 3.4e38. The bounds are computed without checking their value. Parsing the
  // written text again must not raise, so AsString has to write numbers that Parse accepts.
  p.Parse(u"M0 0 C3e38 3e38 -3e38 3e38 3e38 -3e38 A 1e38 1e38 0 1 1 -3e38 0");
  p.Flatten(1, flat);
  EXPECT_GT(flat.Count(), 0);
  TRectF r;
  p.GetBounds(r, nullptr);
  THtCustomPath again;
  again.Parse(p.AsString());
  EXPECT_GT(again.Count(), 0);
}

}  // namespace
}  // namespace ht
