// The metafile player: header detection, bounds, framing errors, state and vector
// records.
#include <gtest/gtest.h>

#include "emf_test_util.h"
#include "office/images/emf_image.h"

using namespace ht;
using namespace emftest;

namespace {

// The body of a create-pen record. The width is a point whose y part stays 0, and the colour holds
// red in its lowest byte, so 0x000080 comes out as #800000.
std::string Pen(uint32_t index, uint32_t style, int32_t width, uint32_t color) {
  return I32s({int32_t(index), int32_t(style), width, 0, int32_t(color)});
}

// The hatch number is the last field and matters for style 2, the hatched brush; the tests with
// solid brushes use style 0 and pass 0 for it.
std::string Brush(uint32_t index, uint32_t style, uint32_t color, int32_t hatch) {
  return I32s({int32_t(index), int32_t(style), int32_t(color), hatch});
}

// The layout shared by the 32-bit polygon and polyline records: a bounds rectangle, the number of
// points, then the coordinates. The list must hold x and y in pairs, because the count is half its
// length.
std::string Points32(std::initializer_list<int32_t> xy) {
  std::string s = I32s({0, 0, 100, 100});
  Put32(s, uint32_t(xy.size() / 2));
  for (int32_t v : xy) Put32(s, uint32_t(v));
  return s;
}

// The face name is a fixed field of 32 UTF-16 units, so it is padded with zeros, or cut, to 64
// bytes.
std::string Font(uint32_t index, int32_t height, int32_t orientation, const char16_t* face,
                 int32_t weight = 400) {
  // The two zeros after the height are the width and the escapement.
  std::string s = I32s({int32_t(index), height, 0, 0, orientation, weight});
  // The length is given because a string built from the literal alone would end at its first zero
  // byte and be empty.
  s += std::string("\0\0\0\0\0\0\0\0", 8);
  std::string f = U16Text(face);
  f.resize(64, '\0');
  return s + f;
}

// Unicode text out at (x, y).
std::string TextW(int32_t x, int32_t y, const char16_t* text) {
  std::string t = U16Text(text);
  // The bounds rectangle and the graphics mode, followed by the two scale factors as floats.
  std::string s = I32s({0, 0, 0, 0, 1});
  s += Fs({1, 1});
  // The text offset 76 counts from the start of the record: 8 bytes of type and size, 20 for the
  // five integers, 8 for the two floats and 40 for these ten. Adding a field here means changing
  // it. The length is in UTF-16 units, hence the byte size halved.
  s += I32s({x, y, int32_t(t.size() / 2), 76, 0, 0, 0, 0, 0, 0});
  return s + t;
}

TEST(EMFImagePlayer, PlaceableWMFBoundsAt1440UnitsPerInch) {
  Wmf w;
  const std::string svg = Utf8(Svg(w.Build(true, 1440, 1440)));
  // One inch, 1440 units at 1440 per inch, becomes 96 pixels.
  EXPECT_NE(svg.find("width=\"96\" height=\"96\""), std::string::npos) << svg;
}

TEST(EMFImagePlayer, MemoryWMFIsPlayedAsWMFAndDiskTypeAsEMF) {
  Wmf w;
  w.Rec(0x02FC, I16s({0}) + I32s({0x0000FF}) + I16s({0}));  // red brush
  w.Rec(0x012D, I16s({0}));
  // WMF stores the rectangle's parameters in reverse, as bottom, right, top, left, so this is the
  // box from (0, 0) to (20, 20).
  w.Rec(0x041B, I16s({20, 20, 0, 0}));
  const std::string svg = Utf8(Svg(w.Build()));
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill=\"#ff0000\""), std::string::npos) << svg;
  // The records stay the same and just the type field changes. Read as an EMF they no longer give
  // a rectangle.
  w.type = 2;
  EXPECT_EQ(Utf8(Svg(w.Build())).find("<rect"), std::string::npos);
}

TEST(EMFImagePlayer, StyleWithWidthDropsTheSizeAndViewBoxIsCamelCase) {
  Emf e;
  const std::string plain = Utf8(Svg(e.Build()));
  EXPECT_NE(plain.find(" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\""), std::string::npos)
      << plain;
  const std::string styled = Utf8(Svg(e.Build(), u"width:100%"));
  // The leading space keeps the search from matching the width inside the style attribute itself.
  EXPECT_EQ(styled.find(" width=\""), std::string::npos) << styled;
  EXPECT_NE(styled.find("viewBox=\"0 0 100 100\" style=\"width:100%\""), std::string::npos);
  // SVG attribute names are case-sensitive, so a lower-case spelling would have no effect in a
  // viewer.
  EXPECT_EQ(styled.find("viewbox"), std::string::npos);
}

TEST(EMFImagePlayer, RectArgumentGivesTheOutputSize) {
  Emf e;
  // The viewBox keeps the picture's own 100 by 100 units, so the smaller output size scales the
  // drawing instead of cropping it.
  const std::string svg = Utf8(Svg(e.Build(), u"", false, nullptr, TRect{0, 0, 50, 25}));
  EXPECT_NE(svg.find("width=\"50\" height=\"25\" viewBox=\"0 0 100 100\""), std::string::npos)
      << svg;
}

TEST(EMFImagePlayer, FramingErrorsGiveEmptyResultWithMessage) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  Emf shortRec;
  // Each of the three records declares a size smaller than its own header: 4 bytes where EMF needs
  // 8, 2 words where WMF needs 3, and 4 bytes where EMF+ needs 12. A reader stepping by such a
  // size would land inside the header it had just read. The message says "zero length" for these
  // sizes too.
  shortRec.RawRec(27, 4, "");
  Wmf shortWmf;
  Put32(shortWmf.recs, 2);
  Put16(shortWmf.recs, 0x0213);
  Emf shortPlus;
  std::string bad;
  Put16(bad, 0x400A);
  Put16(bad, 0);
  Put32(bad, 4);
  shortPlus.Plus(bad);
  const Case cases[] = {
      {shortRec.Build(), "Incorrect EMF: zero length record"},
      {shortWmf.Build(), "Incorrect WMF: zero length record"},
      {shortPlus.Build(), "Incorrect EMFPlus: zero length record"},
  };
  for (const Case& c : cases) {
    String error;
    EXPECT_EQ(Svg(c.bytes, u"", false, &error), u"");
    EXPECT_EQ(Utf8(error), c.message);
  }
}

TEST(EMFImagePlayer, StreamShorterThanHeaderTotalGivesEmpty) {
  Emf e;
  e.Rec(24, I32s({0xFF}));
  EXPECT_NE(Svg(e.Build()), u"");
  // The header now announces 4 bytes more than the stream holds. The same records gave a picture
  // just above, so the total alone causes the empty result.
  EXPECT_EQ(Svg(e.Build(+4)), u"");
  EXPECT_EQ(Svg(""), u"");
  // A single byte is too short for any header, so format detection has to check the length before
  // it compares signatures.
  EXPECT_EQ(Svg("\xD7"), u"");
}

TEST(EMFImagePlayer, RestoreWithoutSaveKeepsTheStateAndSaveRestores) {
  Emf e;
  e.Rec(24, I32s({0x0000FF}));  // red text
  // Nothing has been saved yet, so this restore must leave the red text colour in place.
  e.Rec(34, I32s({-1}));
  e.Rec(84, TextW(10, 10, u"a"));
  e.Rec(33, "");
  e.Rec(24, I32s({0xFF0000}));  // blue text
  // This restore has a saved state to return to: it undoes the blue set after the save, which
  // makes both texts red.
  e.Rec(34, I32s({-1}));
  e.Rec(84, TextW(10, 10, u"b"));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_EQ(Count(svg, "fill:#ff0000;"), 2) << svg;
}

TEST(EMFImagePlayer, TextColour1FFFFFFFIsBlack) {
  Emf e;
  // Keeping just the low 24 bits of this value would give white; black is expected instead.
  e.Rec(24, I32s({0x1FFFFFFF}));
  e.Rec(84, TextW(10, 10, u"x"));
  EXPECT_NE(Utf8(Svg(e.Build())).find("fill:#000000;"), std::string::npos);
}

TEST(EMFImageRecords, PolygonIsFilledBeforeTheNextSelectionAndPolylineIsNot) {
  Emf e;
  e.Rec(39, Brush(1, 0, 0x00FF00, 0));
  e.Rec(37, I32s({1}));
  e.Rec(3, Points32({0, 0, 10, 0, 10, 10}));
  // A red brush becomes current between the two shapes. No red in the output shows that the
  // polygon kept the brush selected when it was played, and that the open polyline took no fill at
  // all.
  e.Rec(39, Brush(2, 0, 0x0000FF, 0));
  e.Rec(37, I32s({2}));
  e.Rec(4, Points32({0, 0, 10, 0, 10, 10}));
  const std::string svg = Utf8(Svg(e.Build()));
  const size_t polygon = svg.find("fill=\"#00ff00\"");
  ASSERT_NE(polygon, std::string::npos) << svg;
  EXPECT_NE(svg.find("d=\"M0 0 10 0 10 10z\""), std::string::npos) << svg;
  // The search starts at the polygon's fill, so it also checks that the shapes keep their record
  // order.
  const size_t polyline = svg.find("fill=\"none\"", polygon);
  ASSERT_NE(polyline, std::string::npos) << svg;
  EXPECT_EQ(svg.find("#ff0000"), std::string::npos) << svg;
}

TEST(EMFImageRecords, CrispEdgesOnlyForAxisParallelSegments) {
  struct Case {
    std::string points;
    bool crisp;
  };
  const Case cases[] = {
      {Points32({0, 0, 10, 0, 10, 10, 0, 10}), true},
      {Points32({0, 0, 10, 0, 20, 10}), false},
  };
  for (const Case& c : cases) {
    Emf e;
    e.Rec(4, c.points);
    const std::string svg = Utf8(Svg(e.Build()));
    EXPECT_EQ(svg.find("crispEdges") != std::string::npos, c.crisp) << svg;
  }
}

TEST(EMFImageRecords, PolyBezierGroupsOfThreeAfterTheFirstPoint) {
  struct Case {
    int points;
    int curves;
  };
  // One start point, then three points for each curve: 7 points give (7 - 1) / 3 = 2 curves, 6
  // give one with two points left over, and 3 give none.
  for (const Case c : {Case{7, 2}, Case{6, 1}, Case{4, 1}, Case{3, 0}}) {
    std::string s = I32s({0, 0, 0, 0});
    Put32(s, uint32_t(c.points));
    for (int i = 0; i < c.points; ++i) s += I32s({i * 10, i * 5});
    Emf e;
    e.Rec(2, s);
    const std::string svg = Utf8(Svg(e.Build()));
    // Counting the letter works while no other capital C appears in the output; the case with no
    // curves would show one.
    EXPECT_EQ(Count(svg, "C"), c.curves) << c.points << svg;
  }
}

TEST(EMFImageRecords, RectangleInsidePathBracketIsWrittenAtOnce) {
  Emf e;
  e.Rec(59, "");
  // The corners (1, 2) and (11, 22) give the size 10 by 20. The rectangle is expected before the
  // path element although the bracket is still open, while the two polylines wait for the stroke
  // record.
  e.Rec(43, I32s({1, 2, 11, 22}));
  e.Rec(4, Points32({0, 0, 5, 0}));
  e.Rec(4, Points32({5, 0, 5, 5}));
  e.Rec(60, "");
  e.Rec(38, Pen(1, 0, 1, 0));
  e.Rec(37, I32s({1}));
  e.Rec(64, I32s({0, 0, 0, 0}));
  const std::string svg = Utf8(Svg(e.Build()));
  const size_t rect = svg.find("<rect x=\"1\" y=\"2\" width=\"10\" height=\"20\"");
  const size_t path = svg.find("d=\"M0 0 5 0M5 0 5 5\"");
  ASSERT_NE(rect, std::string::npos) << svg;
  ASSERT_NE(path, std::string::npos) << svg;
  EXPECT_LT(rect, path);
  // Both polylines share a single path element, each starting with its own M.
  EXPECT_EQ(Count(svg, "<path"), 1) << svg;
}

TEST(EMFImageRecords, PenStylesGiveDashArrays) {
  const char* dashes[] = {nullptr, "stroke-dasharray=\"8\"", "stroke-dasharray=\"1\"",
                          "stroke-dasharray=\"8,1,1,1\"", "stroke-dasharray=\"8,1,1,1,1,1\""};
  for (uint32_t style = 0; style <= 5; ++style) {
    Emf e;
    e.Rec(38, Pen(1, style, 2, 0x000080));
    e.Rec(37, I32s({1}));
    e.Rec(4, Points32({0, 0, 10, 0}));
    const std::string svg = Utf8(Svg(e.Build()));
    // Style 5 is the pen that draws nothing. The loop must leave here, because the dash table ends
    // at style 4.
    if (style == 5) {
      EXPECT_NE(svg.find("stroke=\"none\""), std::string::npos) << svg;
      continue;
    }
    EXPECT_NE(svg.find("stroke=\"#800000\"  stroke-width=\"2\""), std::string::npos) << svg;
    // Style 0 is the solid pen, whose empty table entry means that no dash array may be written.
    if (dashes[style])
      EXPECT_NE(svg.find(dashes[style]), std::string::npos) << style << svg;
    else
      EXPECT_EQ(svg.find("dasharray"), std::string::npos) << svg;
  }
}

TEST(EMFImageRecords, HatchedBrushColours) {
  // Hatches 8 and 9 take the text colour and 10 and 11 the background colour, while 6 keeps the
  // brush colour. Hatch 9 on an opaque background mixes green and blue in halves, giving #008080;
  // on a transparent one it is green at half alpha, #00ff0080.
  struct Case {
    int32_t hatch;
    int32_t bkMode;
    const char* fill;
  };
  // Brush red, background blue, text green.
  const Case cases[] = {
      {0, 1, "#ff000080"},  // transparent background: the brush at half alpha
      {3, 2, "#800080"},    // opaque: half brush, half background
      {8, 2, "#00ff00"},    // the text colour
      {9, 1, "#00ff0080"},  {9, 2, "#008080"},  {10, 1, "#0000ff"},
      {11, 1, "#0000ff80"}, {11, 2, "#0000ff"}, {6, 2, "#ff0000"},
  };
  for (const Case& c : cases) {
    Emf e;
    e.Rec(18, I32s({c.bkMode}));
    e.Rec(25, I32s({0xFF0000}));
    e.Rec(24, I32s({0x00FF00}));
    e.Rec(39, Brush(1, 2, 0x0000FF, c.hatch));
    e.Rec(37, I32s({1}));
    e.Rec(3, Points32({0, 0, 10, 0, 10, 10}));
    const std::string svg = Utf8(Svg(e.Build()));
    EXPECT_NE(svg.find(std::string("fill=\"") + c.fill + "\""), std::string::npos)
        << c.hatch << " " << c.bkMode << svg;
  }
}

TEST(EMFImageRecords, WindowAndViewportMapping) {
  Emf e;
  e.Rec(9, I32s({1000, 1000}));  // window extent
  e.Rec(10, I32s({100, 100}));   // window origin
  e.Rec(11, I32s({100, 100}));   // viewport extent
  // With the origin at 100 and a scale of 100 / 1000, x = 1100 maps to (1100 - 100) * 0.1 = 100,
  // and the point (100, 100) maps to (0, 0).
  e.Rec(4, Points32({100, 100, 1100, 100}));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("d=\"M0 0 100 0\""), std::string::npos) << svg;
}

TEST(EMFImageRecords, ObjectIndexesBeyondTheHandleCountAreIgnored) {
  Emf e;
  // Two handles allow the indexes 0 and 1, so creating an object at 70000 must store nothing.
  e.handles = 2;
  e.Rec(39, Brush(1, 0, 0x00FF00, 0));
  e.Rec(39, Brush(70000, 0, 0x0000FF, 0));
  e.Rec(37, I32s({70000}));
  e.Rec(37, I32s({1}));
  // Selecting an unknown index after the valid one must leave the green brush selected.
  e.Rec(37, I32s({0x7FFFFFFF}));
  e.Rec(3, Points32({0, 0, 10, 0, 10, 10}));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("fill=\"#00ff00\""), std::string::npos) << svg;
}

TEST(EMFImageRecords, GradientRectangleChannelsUseTheHighByte) {
  // Two vertices, one rectangle and mode 0, the horizontal gradient, which is why x2 is 1 and y2
  // is 0.
  std::string g = I32s({0, 0, 0, 0, 2, 1, 0});
  // A vertex is its position followed by red, green, blue and alpha of 16 bits each. The high
  // bytes of 0xFF00, 0x8000 and 0x00FF are ff, 80 and 00, so the stop is #ff8000.
  g += I32s({0, 0}) + I16s({0xFF00, 0x8000, 0x00FF, 0});
  g += I32s({10, 20}) + I16s({0, 0, 0xFFFF, 0});
  g += I32s({0, 1});
  Emf e;
  e.Rec(118, g);
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("<defs><linearGradient id=\"grad1\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("stop-color=\"#ff8000\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("stop-color=\"#0000ff\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("width=\"10\" height=\"20\" fill=\"url(#grad1)\""), std::string::npos);
}

TEST(EMFImageRecords, HostileCountsNeverReadPastTheRecord) {
  // A polygon announcing far more points than it holds, a poly-polygon with a huge
  // polygon count, a gradient with a huge vertex count.
  Emf e;
  // The record holds the two points (1, 2) and (3, 4), and these are still drawn. At 8 bytes a
  // point the announced count overflows 32 bits, so a length check must not multiply it in that
  // width.
  std::string p = I32s({0, 0, 0, 0, 0x7FFFFFFF, 1, 2, 3, 4});
  e.Rec(3, p);
  e.Rec(8, I32s({0, 0, 0, 0, 0x7FFFFFFF, 5, 3, 3}));
  // Read as unsigned, -1 is the largest 32-bit count, here for both the vertices and the
  // rectangles.
  e.Rec(118, I32s({0, 0, 0, 0, -1, -1, 0}));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_NE(svg.find("d=\"M1 2 3 4z\""), std::string::npos) << svg;
}

TEST(EMFImageRecords, ACountIsReadBeforeWhatRemainsIsMeasured) {
  // A record declaring one item more than it holds draws the items it holds: the
  // space left was measured before the count was read, so with 16-bit points one
  // point (0, 0) more was drawn.
  struct Case {
    uint32_t Type;  // 16-bit point records: polygon, polyline, polyline-to
    const char* Path;
  };
  for (const Case& c : {Case{86, "d=\"M1 2 3 4z\""}, Case{87, "d=\"M1 2 3 4\""},
                        Case{89, "d=\"M1 2 3 4\""}}) {
    SCOPED_TRACE(c.Type);
    // The data holds two points whatever is declared. The count takes 4 bytes, as much as one
    // 16-bit point, so measuring the space before reading it would allow a third.
    auto svg = [&](int32_t Declared) {
      std::string p = I32s({0, 0, 100, 100, Declared});
      p += I16s({1, 2, 3, 4});
      Emf e;
      e.Rec(c.Type, p);
      return Utf8(Svg(e.Build()));
    };
    const std::string declared3 = svg(3);
    EXPECT_NE(declared3.find(c.Path), std::string::npos) << declared3;
    // Comparing the whole output also catches differences outside the path.
    EXPECT_EQ(declared3, svg(2));
  }
  // The same in the EMF+ fill-polygon record of 16-bit points.
  auto plus = [](int32_t Declared) {
    // Flag 0x8000 makes the first field a colour, here opaque green, instead of a brush index, and
    // 0x4000 marks the points as 16-bit.
    std::string d = I32s({int32_t(0xFF00FF00), Declared});
    d += I16s({1, 2, 3, 4, 5, 6});
    Emf e;
    e.Plus(PlusRec(0x400C, 0xC000, d));
    return Utf8(Svg(e.Build()));
  };
  const std::string plus4 = plus(4);
  EXPECT_NE(plus4.find("d=\"M1 2 3 4 5 6z\""), std::string::npos) << plus4;
  EXPECT_EQ(plus4, plus(3));
}

TEST(EMFImageRecords, PieStartsAtTheCentreOfItsBox) {
  Emf e;
  // The box is followed by the two radial points, (100, 50) to the right and (50, 0) at the top.
  // The arc between them runs anticlockwise, hence the sweep flag 0, and a line back to (50, 50)
  // closes the slice.
  e.Rec(47, I32s({0, 0, 100, 100, 100, 50, 50, 0}));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("d=\"M50 50 100 50A50 50 0 0 0 50 0 L50 50z\""), std::string::npos) << svg;
}

}  // namespace

namespace {

// Bounds and heights at the ends of the 32-bit range (found by the fuzzer): sizes
// are computed without overflow.
TEST(EMFImagePlayer, ExtremeBoundsAndFontHeights) {
  Emf e;
  e.left = -1677721344;
  e.right = 536870921;
  e.top = -2147483647 - 1;
  e.bottom = 2147483647;
  // The lowest 32-bit value has no positive counterpart, so a height taken as its absolute value
  // needs a wider type.
  e.Rec(82, Font(1, -2147483647 - 1, 0, u"A"));
  e.Rec(37, I32s({1}));
  e.Rec(22, I32s({8}));
  e.Rec(84, TextW(0, 0, u"x"));
  const std::string svg = Utf8(Svg(e.Build()));
  // 536870921 + 1677721344 = 2214592265, which is above the largest signed 32-bit value and would
  // turn negative in that type.
  EXPECT_NE(svg.find("width=\"2214592265\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text"), std::string::npos);
}

}  // namespace
