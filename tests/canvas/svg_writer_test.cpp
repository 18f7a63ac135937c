/*
 * Checks the text the SVG writer builds, from single numbers over path commands to whole elements
 * and stroke attributes. A writer appends to one buffer and lets calls be chained, and what it
 * writes can depend on the command before, so each check starts with a new writer unless that
 * dependence is what it looks at.
 */
#include "canvas/svg_writer.h"

#include <gtest/gtest.h>

#include "canvas/path.h"

namespace ht {
namespace {

String Text(THtSVGWriter& w) {
  return w.AsString();
}

TEST(SVGWriter, Numbers) {
  const struct {
    float v;
    int digits;
    String want;
  } cases[] = {{0.5f, 3, u".5"},   {-0.25f, 3, u"-.25"},   {2.9996f, 3, u"3"},
               {2.0004f, 3, u"2"}, {2.0006f, 3, u"2.001"}, {12.3456f, 2, u"12.35"},
               {0.05f, 3, u".05"}, {-3, 2, u"-3"},         {120, 4, u"120"},
               {0, 3, u"0"},       {-0.0001f, 3, u"0"},    {1e9f, 2, u"1000000000"},
               {-1.5f, 0, u"-2"},  {2.5f, 0, u"2"}};
  for (const auto& c : cases) {
    THtSVGWriter w;
    // The digits are an upper limit: trailing zeros and the zero before the point are dropped, so
    // 2.9996 with 3 digits rounds to 3.000 and gives "3". Halves go to the even neighbour (-1.5 to
    // -2, 2.5 to 2), and -0.0001 loses its sign together with its digits.
    w.Num(c.v, c.digits);
    EXPECT_EQ(Text(w), c.want) << c.v;
  }
  THtSVGWriter w;
  // FS ends its number with a space, F does not.
  w.F(0.5f).s(u";").FS(12);
  EXPECT_EQ(Text(w), u".5;12 ");
  // SVG has no notation for infinity or NaN, so both become 0 and the attribute stays valid.
  EXPECT_EQ(THtSVGWriter::NumToStr(std::numeric_limits<double>::infinity(), 2), u"0");
  EXPECT_EQ(THtSVGWriter::NumToStr(std::nan(""), 2), u"0");
}

TEST(SVGWriter, PathCommands) {
  THtSVGWriter a;
  // A line right after a move needs no letter, since SVG reads further pairs after M as lines.
  a.Move(0, 0).LineTo(10, 5);
  EXPECT_EQ(Text(a), u"M0 0 10 5");
  THtSVGWriter b;
  // The letter l is written once; the second line continues the same command.
  b.LineRel(10, 5).LineRel(3, 4);
  EXPECT_EQ(Text(b), u"l10 5 3 4 ");
  THtSVGWriter c;
  c.HRel(10).VRel(5).HRel(-10).Z();
  EXPECT_EQ(Text(c), u"h10 v5 h-10 z");
  THtSVGWriter d;
  d.Move(1.25f, 2.5f).s(u"").Move(3, 4.001f);
  EXPECT_EQ(Text(d), u"M1.25 2.5M3 4");
  THtSVGWriter e;
  // A line with one zero component shrinks to h or v. The line of no length is kept as h0.
  e.LineRel(0, 0).LineRel(0, 7).Arc(5, 5, 0, 1, 0, 10, 10);
  EXPECT_EQ(Text(e), u"h0 v7 A5 5 0 1 0 10 10 ");
  THtSVGWriter f;
  f.Move(1, 2).Move(3, 4);  // the second move is an implied line
  // M is repeated here, because a second pair without a letter would be read as a line.
  EXPECT_EQ(Text(f), u"M1 2M3 4");
}

TEST(SVGWriter, Elements) {
  THtSVGWriter r;
  // Colours of 0 leave out the fill and stroke attributes.
  r.Rect(0, 0, 10, 10, 0, 0, 0, u"", 3, 5, u"");
  EXPECT_EQ(Text(r), u"<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" rx=\"3\" ry=\"5\"/>");
  THtSVGWriter p;
  p.BeginPath(0, 0xFF000000, 1.5f, u"", true, u" fill=\"url(#g1)\"").s(u"M0 0").EndPath();
  EXPECT_EQ(Text(p),
            u"<path  stroke=\"#000000\" stroke-width=\"1.5\" shape-rendering=\"crispEdges\"  "
            u"fill=\"url(#g1)\" d=\"M0 0\"/>");
  THtSVGWriter c;
  c.Circle(5, 6, 2, 0, 0xFFFF0000, 0);
  EXPECT_EQ(Text(c), u"<circle r=\"2\" cx=\"5\" cy=\"6\" stroke=\"#ff0000\"/>");
  THtSVGWriter t;
  // The coordinates carry the trailing space of FS into the attribute values.
  t.Text(10, 20, u"", u"a<b", u"", u"", u"");
  EXPECT_EQ(Text(t), u"<text x=\"10 \" y=\"20 \">a&lt;b</text>");
  // Only references XML knows: "№" and "→" stay characters, a no-break space is numeric.
  THtSVGWriter u;
  u.Text(0, 0, u"", u"Артикул № 5 → 7\u00A0шт", u"", u"", u"");
  EXPECT_EQ(Text(u), u"<text x=\"0 \" y=\"0 \">Артикул № 5 → 7&#160;шт</text>");
  THtSVGWriter l;
  l.Line(0, 0.5f, 10, 10, 0x80FF0000, 2);
  EXPECT_EQ(
      Text(l),
      u"<line x1=\"0\" y1=\".5\" x2=\"10\" y2=\"10\" stroke=\"#ff000080\" stroke-width=\"2\"/>");
  THtSVGWriter q;
  // Path data given as text is escaped like any attribute value, so its quote cannot end the d
  // attribute.
  q.Path(u"M0 0 L\"1 1", 0xFF00FF00, 0, 0);
  EXPECT_EQ(Text(q), u"<path  fill=\"#00ff00\"  d=\"M0 0 L&quot;1 1\"/>");
}

TEST(SVGWriter, StrokeStyles) {
  EXPECT_EQ(THtSVGWriter::StrokeStyle(0xFF000000, 1.5f, THtPenStyle::hpsDash, {}),
            u"stroke=\"#000000\" stroke-width=\"1.5\" stroke-dasharray=\"8\"");
  // Custom dashes apply even to a solid pen and are rounded to whole numbers: 4.4 and 2.6 give
  // 4,3.
  EXPECT_EQ(THtSVGWriter::StrokeStyle(0xFF000000, 1, THtPenStyle::hpsSolid, {4.4f, 2.6f}),
            u"stroke=\"#000000\" stroke-width=\"1\" stroke-dasharray=\"4,3\"");
  EXPECT_EQ(THtSVGWriter::StrokeStyleCSS(0xFF000000, 1, THtPenStyle::hpsDashDot, {}),
            u"stroke:#000000; stroke-width:1; stroke-dasharray:8,1,1,1;");
  THtPen pen(0xFF0000FF, 2);
  pen.SetStyle(THtPenStyle::hpsDot);
  THtCustomPath path;
  path.AddRectangle(0, 0, 10, 5);
  THtSVGWriter w;
  w.StrokePath(path, pen);
  EXPECT_EQ(Text(w),
            u"<path fill=\"none\" stroke=\"#0000ff\" stroke-width=\"2\" "
            u"stroke-dasharray=\"1\" d=\"M0 0h10 v5 h-10 z\"/>");
}

}  // namespace
}  // namespace ht
