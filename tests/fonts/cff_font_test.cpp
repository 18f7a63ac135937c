// CFF programs (INDEX, DICT operands, charsets), the charstring interpreter in both
// modes with its limits, Type 1 fonts, and the conversion to TrueType outlines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "canvas/path.h"
#include "cff_test_util.h"
#include "font_test_util.h"
#include "fonts/cff_convert.h"
#include "fonts/cff_font.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_tables.h"

namespace {

using namespace cfftest;
using fonttest::Message;
using ht::TCFFFont;
using ht::THtCustomPath;
using ht::THtPathRecKind;
using ht::TOTFGlyph;

// The call is qualified so that it reaches the shared helper; a bare U8 here would find this
// function again and recurse.
std::string U8(const ht::String& s) {
  return httest::U8(s);
}

// An empty INDEX is a count of zero and nothing else, so the reader must stop after two bytes and
// leave the next INDEX readable from there. The loop then stores the same elements with offsets of
// one to four bytes; the empty middle element has two equal offsets and must still come back as an
// element.
TEST(CFFIndex, EmptyIndexIsTwoBytesAndOffsetSizesAgree) {
  TBytes data = Cat({Index({}), Index({{1, 2}, {3}})});
  ht::TOTFReader r(data);
  EXPECT_TRUE(ht::ReadIndex(r).empty());
  EXPECT_EQ(r.Position(), 2u);
  const ht::TCFFIndex next = ht::ReadIndex(r);
  EXPECT_EQ(next, (ht::TCFFIndex{{1, 2}, {3}}));
  EXPECT_EQ(r.Position(), data.size());
  for (int off : {1, 2, 3, 4}) {
    const TBytes b = Index({{9, 8, 7}, {}, {6}}, off);
    ht::TOTFReader s(b);
    EXPECT_EQ(ht::ReadIndex(s), (ht::TCFFIndex{{9, 8, 7}, {}, {6}})) << off;
  }
}

TEST(CFFIndex, OffsetsOutsideTheDataAreRefused) {
  const TBytes cases[] = {
      {0, 1, 5, 1, 2},           // offSize 5
      {0, 2, 1, 1, 3, 2, 0},     // offsets going back
      {0, 1, 1, 1, 9, 0},        // past the data
      {0, 1, 1, 0, 1},           // first offset 0
      {0xFF, 0xFF, 4, 0, 0, 0},  // offsets past the data
  };
  // The last case claims 65,535 elements with four-byte offsets, an offset array of 65,536 * 4 =
  // 262,144 bytes in six bytes of data, so the count has to be held against the data before it is
  // relied on.
  for (const TBytes& c : cases) {
    ht::TOTFReader r(c);
    EXPECT_EQ(Message([&] { ht::ReadIndex(r); }), "Incorrect CFF data");
  }
}

// The operands cover the number forms of a DICT. 28 takes a signed 16-bit value: 0xF830 is 63,536
// - 65,536 = -2000. 30 takes decimal nibbles: 1, C (E-), 3, F (end) is 1E-3, and E (minus), 2, A
// (point), 2, 5, F is -2.25. A lone 139 is 0, 247 0 is 108 and 251 0 is -108. A two-byte operator
// is numbered 12 * 256 + second byte, so 12 7 is 3079. Reals have float precision, hence
// double(0.001f).
TEST(CFFDict, OperandsAndOperators) {
  struct Case {
    TBytes bytes;
    int32_t op;
    double value;
  } cases[] = {
      {{28, 0xF8, 0x30, 0}, 0, -2000},
      {{30, 0x1C, 0x3F, 1}, 1, double(0.001f)},
      {{30, 0xE2, 0xA2, 0x5F, 2}, 2, -2.25},
      {{139, 12, 7}, 3079, 0},
      {{247, 0, 3}, 3, 108},
      {{251, 0, 4}, 4, -108},
      {{29, 0, 1, 0, 0, 5}, 5, 65536},
  };
  for (const Case& c : cases) {
    const ht::TCFFDict d = ht::ParseDict(c.bytes);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Operator, c.op);
    ASSERT_EQ(d[0].Operands.size(), 1u);
    EXPECT_EQ(d[0].Operands[0], c.value);
  }
  // The last occurrence wins; an absent entry gives the default.
  const ht::TCFFDict d = ht::ParseDict({140, 15, 141, 15});
  EXPECT_EQ(ht::DictInt(d, 15, 7), 2);
  EXPECT_EQ(ht::DictInt(d, 16, 7), 7);
}

// The charset lists nine SIDs for ten glyphs because glyph 0 is .notdef without an entry. SIDs up
// to 390 are the standard strings and 391 onwards index the font's own: 391 is f_i, 392 uni0410
// and 393 xyz.
TEST(CFFFont, CharsetFormat0NamesTenGlyphs) {
  TCFFBuild b;
  for (int i = 0; i < 10; ++i) b.CharStrings.push_back(CS({}, {14}));
  b.SIDs = {34, 35, 36, 391, 392, 66, 17, 1, 393};
  b.Strings = {{'f', '_', 'i'}, {'u', 'n', 'i', '0', '4', '1', '0'}, {'x', 'y', 'z'}};
  // In the Private DICT operator 20 is defaultWidthX and 21 nominalWidthX, each written after its
  // operand.
  b.PrivateExtra = Cat({Int(500), {20}, Int(20), {21}});
  TCFFFont f;
  f.LoadFromBytes(BuildCFF(b));
  ASSERT_EQ(f.Glyphs.size(), 10u);
  EXPECT_EQ(U8(f.Glyphs[0].Name), ".notdef");
  EXPECT_EQ(U8(f.Glyphs[1].Name), "A");
  EXPECT_EQ(f.Glyphs[1].Unicode, 'A');
  // Code holds the SID from the charset here, 36 for the glyph C, and not its character code 67.
  EXPECT_EQ(f.Glyphs[3].Code, 36);
  EXPECT_EQ(U8(f.Glyphs[4].Name), "f_i");
  // An underscore name stands for several characters, so the glyph gets no single Unicode value
  // and its letters go to Ligature; uni0410 below is read as hexadecimal instead.
  EXPECT_EQ(f.Glyphs[4].Unicode, 0);
  EXPECT_EQ(U8(f.Glyphs[4].Ligature), "fi");
  EXPECT_EQ(f.Glyphs[5].Unicode, 0x410);
  EXPECT_EQ(U8(f.Glyphs[6].Name), "a");
  EXPECT_EQ(U8(f.Glyphs[8].Name), "space");
  EXPECT_EQ(f.FindGlyphByName(u"xyz"), 9);
  // The search does not report glyph 0 although its name is .notdef, so a caller gets -1 for it
  // just as for an unknown name.
  EXPECT_EQ(f.FindGlyphByName(u".notdef"), -1);
  EXPECT_EQ(f.FindGlyphByName(u"nothing"), -1);
  EXPECT_EQ(U8(f.FontName), "Test");
  EXPECT_EQ(f.defaultWidthX, 500);
  EXPECT_EQ(f.nominalWidthX, 20);
  EXPECT_FALSE(f.IsCID);
  EXPECT_EQ(U8(f.StringOfSID(391)), "f_i");
  EXPECT_EQ(U8(f.StringOfSID(390)), "Semibold");
  // The font has strings for SIDs up to 393; one beyond them gives an empty string and no error.
  EXPECT_EQ(U8(f.StringOfSID(500)), "");
  EXPECT_EQ(f.UnderlinePosition, -100);
  EXPECT_EQ(f.UnderlineThickness, 50);
}

TEST(CFFFont, CutProgramsRaise) {
  TCFFBuild b;
  for (int i = 0; i < 3; ++i) b.CharStrings.push_back(CS({}, {14}));
  b.SIDs = {1, 2};
  const TBytes good = BuildCFF(b);
  // The first cut falls inside the four-byte header, the others further on. Each length gets a new
  // font, so nothing loaded by one attempt can help the next.
  for (size_t cut : {size_t(3), size_t(20), good.size() - 30}) {
    TCFFFont f;
    const TBytes part(good.begin(), good.begin() + ptrdiff_t(cut));
    EXPECT_EQ(Message([&] { f.LoadFromBytes(part); }), "Incorrect CFF data") << cut;
  }
}

// Runs a Type 2 program; the path and glyph come back.
struct GlyphRun {
  // The glyph receives the advance width and side bearing, the path the outline, and left what
  // remains on the operand stack, bottom first.
  TOTFGlyph glyph;
  THtCustomPath path;
  std::vector<int32_t> left;
  GlyphRun(const TBytes& cs, const ht::TPSSubroutines& local = {},
           const ht::TPSSubroutines& global = {}, bool type2 = true) {
    // The interpreter takes the global subroutines before the local ones, the reverse of this
    // constructor. Both have the same type, so swapping them would still compile and would only
    // show as wrong outlines.
    left = ht::InterpretCharstring(glyph, cs, global, local, type2, path);
  }
  // Writes the path as text that a test can compare whole: M, L and C with absolute coordinates
  // and Z for a closed figure. Coordinates are cut to integers, so a test that needs fractions
  // must read the path itself.
  std::string Points() const {
    std::string s;
    for (int32_t i = 0; i < path.Count(); ++i) {
      const ht::THtPathRec& r = *path.GetRec(i);
      switch (r.Kind) {
        case THtPathRecKind::prMoveTo:
          s += "M" + std::to_string(int(r.Point.X)) + "," + std::to_string(int(r.Point.Y)) + " ";
          break;
        case THtPathRecKind::prLineTo:
          s += "L" + std::to_string(int(r.Point.X)) + "," + std::to_string(int(r.Point.Y)) + " ";
          break;
        case THtPathRecKind::prCurveTo:
          s += "C";
          for (const auto& p : r.Points)
            s += std::to_string(int(p.X)) + "," + std::to_string(int(p.Y)) + " ";
          break;
        case THtPathRecKind::prCloseFigure:
          s += "Z ";
          break;
        default:
          s += "? ";
      }
    }
    return s;
  }
};

TEST(Charstring, WidthHintsAndMaskBytes) {
  // Width 300, two hstem pairs, hintmask with one mask byte (0x0E would be endchar).
  GlyphRun one(
      Cat({CS({300, 10, 20, 40, 20}, {1, 19}), {0x0E}, CS({5, 6}, {21}), CS({10}, {6, 14})}));
  // hstem takes pairs, so the odd fifth value, the 300 at the bottom, is the width. It comes back
  // as written, without nominalWidthX, which the interpreter is not given. Two stems need one mask
  // byte; were it not skipped, 0x0E would run as operator 14 and end the glyph before its outline.
  EXPECT_EQ(one.glyph.AdvanceWidth, 300);
  EXPECT_EQ(one.Points(), "M5,6 L15,6 Z ");
  // Nine stem pairs in all: two mask bytes.
  GlyphRun two(Cat({CS({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1}),
                    CS({0, 1, 2, 3, 4, 5, 6, 7}, {3, 19}),
                    {0xFF, 0x0E},
                    CS({7, 8}, {21, 14})}));
  // An even number of stem values leaves no width, and the largest 32-bit integer marks that. The
  // five hstem pairs and four vstem pairs make nine mask bits, hence two bytes, the second of
  // which is again 0x0E.
  EXPECT_EQ(two.glyph.AdvanceWidth, 2147483647);
  EXPECT_EQ(two.Points(), "M7,8 Z ");
  // Width on moves: rmoveto with three values, hmoveto with two.
  GlyphRun m(CS({50, 1, 2}, {21, 14}));
  // The extra value is taken from the bottom of the stack: 50 is the width and 1, 2 the move.
  EXPECT_EQ(m.glyph.AdvanceWidth, 50);
  GlyphRun h(CS({60, 3}, {22, 14}));
  EXPECT_EQ(h.glyph.AdvanceWidth, 60);
  EXPECT_EQ(h.Points(), "M3,0 Z ");
}

TEST(Charstring, CurvesOfEveryOperator) {
  // Operands are relative and the expected points absolute. Operator 31 alternates its tangents:
  // 10 10 20 30 leaves horizontally through 10,0 and 20,20 to 20,50, then 40 10 20 30 leaves
  // vertically through 20,90 and 30,110 to 60,110. Operator 26 uses 10 10 20 30 and drops the
  // trailing 1 and 2, too few for a curve. Values of 1200 and up are the escaped operators: in
  // 1237 the first five moves sum to 50,0, mostly horizontal, so the last 5 is an x step and y
  // returns to its start.
  struct Case {
    TBytes cs;
    const char* points;
  } cases[] = {
      {Cat({CS({0, 0}, {21}), CS({10, 0, 10, 10, 0, 10}, {8, 14})}), "M0,0 C10,0 20,10 20,20 Z "},
      {Cat({CS({0, 0}, {21}), CS({10, 10, 20, 30, 1, 2}, {26, 14})}), "M0,0 C0,10 10,30 10,60 Z "},
      {Cat({CS({0, 0}, {21}), CS({10, 10, 20, 30}, {27, 14})}), "M0,0 C10,0 20,20 50,20 Z "},
      {Cat({CS({0, 0}, {21}), CS({10, 10, 20, 30, 40, 10, 20, 30}, {31, 14})}),
       "M0,0 C10,0 20,20 20,50 C20,90 30,110 60,110 Z "},
      {Cat({CS({0, 0}, {21}), CS({1, 1, 2, 2, 3, 3, 7, 8}, {24, 14})}),
       "M0,0 C1,1 3,3 6,6 L13,14 Z "},
      {Cat({CS({0, 0}, {21}), CS({5, 0, 1, 1, 2, 2, 3, 3}, {25, 14})}),
       "M0,0 L5,0 C6,1 8,3 11,6 Z "},
      {Cat({CS({0, 0}, {21}), CS({10, 10, 20, 10, 10, 10, 50}, {1234, 14})}),
       "M0,0 C10,0 20,20 30,20 C40,20 50,0 100,0 Z "},
      {Cat({CS({0, 0}, {21}), CS({10, 10, 10, 0, 10, 0, 10, 0, 10, -10, 5}, {1237, 14})}),
       "M0,0 C10,10 20,10 30,10 C40,10 50,0 55,0 Z "},
      {Cat({CS({0, 0}, {21}), CS({5, 5}, {6, 7, 14})}), "M0,0 L5,0 L5,5 Z "},
  };
  // The last case gives both lengths to operator 6, which alternates horizontal and vertical
  // lines; operator 7 then finds an empty stack and draws nothing.
  for (const Case& c : cases) EXPECT_EQ(GlyphRun(c.cs).Points(), c.points);
}

// A Type 2 call adds a bias that depends on the number of subroutines: 107 below 1,240 and 1,131
// below 33,900. With 1,500 of them the operand 5 - 1131 = -1126 reaches entry 5.
TEST(Charstring, SubroutineBiasAndLimits) {
  ht::TPSSubroutines local(1500);
  local[5] = CS({4, 4}, {21});
  GlyphRun biased(CS({5 - 1131}, {10, 14}), local);
  EXPECT_EQ(biased.Points(), "M4,4 Z ");
  // Few subroutines: bias 107; an index past the end clears the stack and goes on.
  ht::TPSSubroutines few(3);
  // The subroutine has no return operator; running off its end goes back to the caller, whose
  // endchar closes the figure.
  few[2] = CS({1, 1}, {21});
  EXPECT_EQ(GlyphRun(CS({2 - 107}, {10, 14}), few).Points(), "M1,1 Z ");
  EXPECT_EQ(GlyphRun(CS({9, 9, 50}, {10, 14}), few).left, std::vector<int32_t>{});
  // With bias 107 the operand -200 gives index -93. A negative index raises, whereas 50 + 107 =
  // 157, past the three entries, was passed over above.
  EXPECT_EQ(Message([&] { GlyphRun(CS({-200}, {10, 14}), few); }), "Assertion failure");
  // Type 1: no bias; a subroutine that calls itself stops at the nesting limit.
  ht::TPSSubroutines self{CS({0}, {10})};
  EXPECT_EQ(Message([&] { GlyphRun(CS({0}, {10}), self, {}, false); }),
            "Charstring subroutines nested too deep");
  // Byte 139 pushes a zero. 1,026 of them exceed the stack, while the 1,024 operands per line
  // operator used further down still fit.
  TBytes pushes;
  for (int i = 0; i < 1026; ++i) pushes.push_back(139);
  // The braces matter: GlyphRun(pushes); as a statement would declare a variable named pushes
  // instead of running the program.
  EXPECT_EQ(Message([&] { GlyphRun{pushes}; }), "Charstring stack overflow");
  TBytes drops;
  // Each round pushes one zero and drops it, so the stack stays at one value at most and only the
  // count of operators can end the run.
  for (int i = 0; i < 1000001; ++i) drops.insert(drops.end(), {139, 12, 18});
  EXPECT_EQ(Message([&] { GlyphRun{drops}; }), "Charstring operator limit exceeded");
  TBytes lines = CS({0, 0}, {21});
  // Each round draws 512 lines from 1,024 operands. 130 rounds ask for 66,560 points, more than
  // the 65,536 a glyph's 16-bit point numbers can tell apart, without reaching the stack or
  // operator limit.
  for (int k = 0; k < 130; ++k) {
    for (int i = 0; i < 1024; ++i) lines.push_back(140);
    lines.push_back(5);
  }
  EXPECT_EQ(Message([&] { GlyphRun{lines}; }), "Too many points in glyph");
  EXPECT_EQ(Message([&] { GlyphRun(CS({1}, {2})); }), "unknown charpath command");
  EXPECT_EQ(Message([&] { GlyphRun(CS({1}, {1255})); }), "unknown charpath command");
}

TEST(Charstring, ArithmeticAndType1Operators) {
  // These programs have no endchar and draw nothing, so the result is read from the stack. Values
  // are integers: 7 divided by 2 leaves 3, and a division by zero leaves 0 instead of raising.
  EXPECT_EQ(GlyphRun(CS({7, 3}, {1211})).left, std::vector<int32_t>{4});
  EXPECT_EQ(GlyphRun(CS({7, 2}, {1212})).left, std::vector<int32_t>{3});
  EXPECT_EQ(GlyphRun(CS({7, 0}, {1212})).left, std::vector<int32_t>{0});
  EXPECT_EQ(GlyphRun(CS({1, 2, 3, 4}, {1222})).left, std::vector<int32_t>{3});
  EXPECT_EQ(GlyphRun(CS({3, 2, 5, 6}, {1222})).left, std::vector<int32_t>{6});
  EXPECT_EQ(GlyphRun(CS({2, 9}, {1228})).left, (std::vector<int32_t>{9, 2}));
  EXPECT_EQ(GlyphRun(CS({16}, {1226})).left, std::vector<int32_t>{4});
  EXPECT_EQ(GlyphRun(CS({0}, {1205})).left, std::vector<int32_t>{1});
  // Type 1: hsbw gives side bearing and width and starts the outline at the side bearing.
  GlyphRun t1(Cat({CS({40, 500}, {13}), CS({10, 0}, {21, 9, 14})}), {}, {}, false);
  EXPECT_EQ(t1.glyph.LeftSideBearing, 40);
  EXPECT_EQ(t1.glyph.AdvanceWidth, 500);
  // The side bearing 40 is the starting x, so the move by 10 lands on 50. Operator 9 has already
  // closed the figure, and endchar adds no second Z.
  EXPECT_EQ(t1.Points(), "M50,0 Z ");
  // Type 1 flex through othersubrs 1, 2 and 0 becomes two curves.
  ht::TPSSubroutines subrs{CS({3, 0}, {1216, 1217, 1217, 1233, 11}), CS({0, 1}, {1216, 11}),
                           CS({0, 2}, {1216, 11})};
  TBytes flex = Cat({CS({0, 500}, {13}), CS({0, 0}, {21})});
  flex = Cat({flex, CS({1}, {10})});
  // The first move only sets the flex reference point, 10,0. The other six, summed from there, are
  // the curve points: 5,0 10,5 20,5 and 25,5 30,0 35,0. Subroutine 2 after each move records the
  // point, which keeps the moves from starting new figures.
  const int32_t moves[7][2] = {{10, 0}, {-5, 0}, {5, 5}, {10, 0}, {5, 0}, {5, -5}, {5, 0}};
  for (const auto& m : moves) flex = Cat({flex, CS({m[0], m[1]}, {21}), CS({2}, {10})});
  // Of 50 30 0 0 the last value is the subroutine number and the rest are the arguments of
  // othersubr 0. The outline ends at 35,0, the sum of the moves, and not at the 30,0 passed here.
  flex = Cat({flex, CS({50, 30, 0, 0}, {10, 9, 14})});
  GlyphRun f(flex, subrs, {}, false);
  EXPECT_EQ(f.Points(), "M0,0 C5,0 10,5 20,5 C25,5 30,0 35,0 Z ");
}

TEST(Conversion, CubicBecomesTwoQuadratics) {
  const std::vector<ht::TPointF> q = ht::CubicToQuadratic({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  // The cubic is split at its middle, (0 + 0 + 300 + 100) / 8 = 50 and (0 + 300 + 300 + 0) / 8 =
  // 75, giving start, control, middle, control, end. The first half is 0,0 0,50 25,75 50,75, and
  // its control point is (3 * (P1 + P2) - P0 - P3) / 4: x is (75 - 50) / 4 = 6.25 and y is (375 -
  // 75) / 4 = 75.
  ASSERT_EQ(q.size(), 5u);
  EXPECT_FLOAT_EQ(q[1].X, 6.25f);
  EXPECT_FLOAT_EQ(q[1].Y, 75);
  EXPECT_FLOAT_EQ(q[2].X, 50);
  EXPECT_FLOAT_EQ(q[2].Y, 75);
  EXPECT_FLOAT_EQ(q[3].X, 93.75f);
  THtCustomPath path;
  path.MoveTo(0, 0);
  path.AddBeziers({{0, 100}, {100, 100}, {100, 0}});
  path.CloseFigure();
  TOTFGlyph g;
  ht::PathToGlyph(g, path);
  g.Unpack();
  ASSERT_EQ(g.points.size(), 5u);
  // Columns are x, y and on-curve. Glyph coordinates are whole, so 6.25 becomes 6 and 93.75
  // becomes 94. The points store steps, which is why the loop adds them up.
  const int expect[5][3] = {{0, 0, 1}, {6, 75, 0}, {50, 75, 1}, {94, 75, 0}, {100, 0, 1}};
  int x = 0, y = 0;
  for (size_t i = 0; i < 5; ++i) {
    x += g.points[i].dx;
    y += g.points[i].dy;
    EXPECT_EQ(x, expect[i][0]) << i;
    EXPECT_EQ(y, expect[i][1]) << i;
    EXPECT_EQ(g.points[i].onCurve, expect[i][2] == 1) << i;
  }
  EXPECT_EQ(g.numberOfContours, 1);
  EXPECT_EQ(g.xMax, 100);
  EXPECT_EQ(g.yMax, 75);
}

TEST(Conversion, EqualFlagsAfterTheFirstAreRepeated) {
  THtCustomPath path;
  path.MoveTo(0, 0);
  for (int i = 1; i <= 4; ++i) path.LineTo(float(i * 10), float(i * 10));
  TOTFGlyph g;
  ht::PathToGlyph(g, path);
  // endPts (2 bytes), instruction length (2), then the flags.
  ASSERT_GE(g.data.size(), 7u);
  EXPECT_EQ(g.data[4], 0x31);         // on, x same, y same: the first point at the origin
  EXPECT_EQ(g.data[5], 0x37 | 0x08);  // on, both short and positive
  // Four points share the flag 0x3F: one written and three repeats.
  EXPECT_EQ(g.data[6], 3);
  EXPECT_EQ(g.flags, (TBytes{0x31, 0x3F, 3}));
}

// A CFF font of .notdef, space (width only), A, acute and Aacute (accented endchar).
TBytes AccentFont(const TBytes& TopExtra = {}) {
  TCFFBuild b;
  b.CharStrings = {CS({}, {14}), CS({250}, {14}), CS({400, 0, 0}, {21, 0}),
                   CS({100, 500, 0}, {21, 0}), CS({65, 194, 65, 194}, {14})};
  // Three values before the move make 400 the width; the triangle then rises to 600. The acute
  // below has only two, so it has no width of its own and starts at 100,500.
  b.CharStrings[2] = Cat({CS({400, 0, 0}, {21}), CS({300, 600, 300, -600}, {5, 14})});
  b.CharStrings[3] = Cat({CS({100, 500}, {21}), CS({50, 100, 50, -100}, {5, 14})});
  b.SIDs = {1, 34, 125, 171};
  // 600 is the default width, used when a program states none, and 100 is added to a width that is
  // stated: 250 gives 350 for the space and 400 gives 500 for A.
  b.PrivateExtra = Cat({Int(600), {20}, Int(100), {21}});
  b.TopExtra = TopExtra;
  return BuildCFF(b);
}

TEST(Conversion, WidthsAccentsAndUnitsPerEm) {
  TCFFFont cff;
  cff.LoadFromBytes(AccentFont());
  ht::THtCMap map = ht::UnicodeCMap(cff);
  // The font keeps a pointer to the map, so map has to live until the conversion is done.
  cff.CMap = &map;
  cff.Ascent = 800;
  cff.Descent = -200;
  ht::TOTFFont ttf;
  ttf.ConvertFromCFF(cff, false);
  ASSERT_NE(ttf.glyf, nullptr);
  ASSERT_EQ(ttf.glyf->GlyphCount(), 5);
  EXPECT_EQ(ttf.head->unitsPerEm, 1000);
  // The space: an empty glyph whose width is its program's plus nominalWidthX.
  EXPECT_TRUE(ttf.glyf->Glyphs[1].Empty);
  EXPECT_EQ(ttf.hmtx->hMetrics[1].advanceWidth, 350);
  EXPECT_EQ(ttf.hmtx->hMetrics[2].advanceWidth, 500);
  // .notdef has no width in its program: defaultWidthX.
  EXPECT_EQ(ttf.hmtx->hMetrics[0].advanceWidth, 600);
  const TOTFGlyph& aacute = ttf.glyf->Glyphs[4];
  EXPECT_EQ(aacute.numberOfContours, -1);
  EXPECT_EQ(aacute.ComponentGlyphs(), (std::vector<uint16_t>{2, 3}));
  // Each component takes eight bytes: flags, glyph index and two 16-bit offsets. 0x23 means word
  // arguments, x and y offsets, and more components to follow; 0x03 lacks the last bit. Words are
  // needed because 194 does not fit a signed byte.
  ASSERT_EQ(aacute.data.size(), 16u);
  EXPECT_EQ(aacute.data[1], 0x23);
  EXPECT_EQ(aacute.data[9], 0x03);
  EXPECT_EQ(aacute.data[13], 65);
  EXPECT_EQ(aacute.data[15], 194);
  // The acute reaches 500 + 100 = 600, and 600 + 194 = 794.
  EXPECT_EQ(aacute.yMax, 794);  // the accent's top, raised by ady
  EXPECT_EQ(ttf.cmap->GlyphIndex('A'), 2u);
  EXPECT_EQ(ttf.OS2->sCapHeight, 0);  // no H to measure
  EXPECT_EQ(ttf.hhea->descender, -200);
  EXPECT_EQ(ttf.maxp->version, 0x00010000u);
  EXPECT_TRUE(ttf.IsTrueType());
  // A font matrix of 1/2048.
  TCFFFont em;
  em.LoadFromBytes(AccentFont(Cat({{30, 0x0A, 0x00, 0x04, 0x88, 0x28, 0x1F},
                                   {139, 139},
                                   {30, 0x0A, 0x00, 0x04, 0x88, 0x28, 0x1F},
                                   {139, 139, 12, 7}})));
  // The nibbles spell 0.000488281, a rounded 1/2048, so its reciprocal is slightly off and must be
  // rounded to give 2048 units.
  EXPECT_FLOAT_EQ(em.FontMatrix[0], 0.000488281f);
  ht::TOTFFont ttf2;
  ttf2.ConvertFromCFF(em, false);
  EXPECT_EQ(ttf2.head->unitsPerEm, 2048);
}

TEST(Conversion, CompositeWithoutBaseIsEmptyAndFontLoadsBack) {
  TCFFBuild b;
  b.CharStrings = {CS({}, {14}), CS({}, {14}), CS({0, 0, 65, 194}, {14}),
                   Cat({CS({0, 0}, {21}), CS({10, 10}, {5, 14})})};
  b.SIDs = {34, 171, 125};
  TCFFFont cff;
  cff.LoadFromBytes(BuildCFF(b));
  ht::TOTFFont ttf;
  ttf.ConvertFromCFF(cff, false);
  // The base letter A has a program but no outline. The composite then becomes an empty glyph,
  // although its accent does have one.
  EXPECT_TRUE(ttf.glyf->Glyphs[2].Empty);
  EXPECT_EQ(ttf.glyf->Glyphs[2].numberOfContours, 0);
  ttf.Clock = [] { return 45000.0; };
  const TBytes out = ttf.SaveToBytes();
  ht::TOTFFont back;
  back.LoadFromBytes(out);
  ASSERT_NE(back.glyf, nullptr);
  EXPECT_EQ(back.glyf->GlyphCount(), 4);
  EXPECT_EQ(back.maxp->numGlyphs, 4);
  EXPECT_EQ(back.hmtx->hMetrics.size(), 4u);
  // The saved font carries its outlines in glyf alone, so loading it back finds no CFF table.
  EXPECT_EQ(back.CFF, nullptr);
}

TEST(Type1, EncodingReachesSomeGlyphs) {
  std::vector<std::pair<std::string, TBytes>> glyphs;
  for (int i = 0; i < 200; ++i)
    glyphs.emplace_back("g" + std::to_string(i), Cat({CS({10, 300 + i}, {13}), CS({10, 10}, {21}),
                                                      CS({20, 0}, {5, 9, 14})}));
  std::string enc = "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\n";
  for (int c = 0; c < 95; ++c)
    enc += "dup " + std::to_string(c + 32) + " /g" + std::to_string(c * 2) + " put\n";
  enc += "dup 200 /g0 put readonly def";
  TCFFFont f;
  f.LoadType1(Type1Font(enc, glyphs));
  EXPECT_FALSE(f.IsCFF);
  // Codes 32 to 126 name g0, g2 and so on to g188, which makes 95 glyphs of the 200 programs. Code
  // 200 names g0 again and adds none.
  ASSERT_EQ(f.GlyphCount(), 95);
  EXPECT_EQ(U8(f.Glyphs[0].Name), "g0");
  EXPECT_EQ(f.Glyphs[0].Code, 32);
  EXPECT_EQ(f.FindGlyphByName(u"g188"), 94);
  EXPECT_EQ(f.ItalicAngle, -12);
  EXPECT_EQ(U8(f.FontName), "Test");
  ht::TOTFFont ttf;
  ttf.ConvertFromCFF(f, false);
  // Glyph 1 is g2, so its width is 300 + 2. Its side bearing is the 10 stated by hsbw, while the
  // outline starts at 10 + 10 = 20.
  EXPECT_EQ(ttf.hmtx->hMetrics[1].advanceWidth, 302);
  EXPECT_EQ(ttf.hmtx->hMetrics[1].lsb, 10);
  EXPECT_EQ(ttf.glyf->Glyphs[1].xMin, 20);
  // A named encoding loads every glyph program, StandardEncoding's codes first.
  TCFFFont named;
  named.LoadType1(Type1Font(
      "/Encoding StandardEncoding def",
      {{"B", CS({0, 1}, {13, 14})}, {"zz", CS({0, 2}, {13, 14})}, {"A", CS({0, 3}, {13, 14})}}));
  ASSERT_EQ(named.GlyphCount(), 3);
  EXPECT_EQ(U8(named.Glyphs[0].Name), "A");
  EXPECT_EQ(named.Glyphs[0].Code, 65);
  EXPECT_EQ(U8(named.Glyphs[2].Name), "zz");
  // The interpreter gives StandardEncoding the PDF name of the text encoding.
  EXPECT_EQ(U8(named.EncodingName), "WinAnsiEncoding");
}

}  // namespace

namespace {

// A font of 5,000 glyphs is converted on several threads: every glyph as one thread
// would convert it, and the error of the lowest failing glyph.
TEST(Conversion, LargeFontsConvertOnThreads) {
  TCFFBuild b;
  b.CharStrings.push_back(CS({}, {14}));
  for (int i = 1; i < 5000; ++i) {
    b.CharStrings.push_back(Cat({CS({i % 1000, 0}, {21}), CS({10, i % 700}, {5, 14})}));
    // SIDs from 391 on would need strings of the font's own, so the remaining glyphs use SID 0.
    b.SIDs.push_back(uint16_t(i < 391 ? i : 0));
  }
  TCFFFont cff;
  cff.LoadFromBytes(BuildCFF(b));
  ht::TOTFFont ttf;
  ttf.ConvertFromCFF(cff, false);
  ASSERT_EQ(ttf.glyf->GlyphCount(), 5000);
  for (int i : {1, 2499, 2500, 4999}) {
    EXPECT_EQ(ttf.glyf->Glyphs[size_t(i)].xMin, i % 1000) << i;
    EXPECT_EQ(ttf.glyf->Glyphs[size_t(i)].yMax, i % 700) << i;
  }
  // Glyph 4900 fails with an unknown operator and glyph 3000 with a full stack. The message must
  // be that of 3000 whichever thread fails first, and the failed conversion must leave no glyf
  // table.
  b.CharStrings[4900] = CS({1}, {2});
  b.CharStrings[3000] = TBytes(1026, 139);  // stack overflow
  TCFFFont bad;
  bad.LoadFromBytes(BuildCFF(b));
  ht::TOTFFont none;
  EXPECT_EQ(Message([&] { none.ConvertFromCFF(bad, false); }), "Charstring stack overflow");
  EXPECT_EQ(none.glyf, nullptr);
}

}  // namespace

namespace {

// The glyph programs read as one block: copied or left in the data, the same programs
// as the INDEX's elements; a view that grows becomes a copy first.
TEST(CFFIndex, ProgramBlocksMatchTheElements) {
  const std::vector<TBytes> elements = {{9, 8, 7}, {}, {6}, {5, 4}};
  for (int off : {1, 2, 3, 4}) {
    // The byte after the INDEX shows that reading stops at its end, hence the position of size -
    // 1. In view mode the programs point into data, which has to outlive cs.
    const TBytes data = Cat({Index(elements, off), {0xAA}});
    for (bool view : {false, true}) {
      ht::TOTFReader r(data);
      ht::TCFFCharStrings cs;
      ht::ReadIndex(r, cs, view);
      EXPECT_EQ(r.Position(), data.size() - 1) << off << view;
      ASSERT_EQ(cs.size(), elements.size());
      for (size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(TBytes(cs[i].begin(), cs[i].end()), elements[i]) << off << view << i;
      const bool inData = cs[0].data() >= data.data() && cs[0].data() < data.data() + data.size();
      EXPECT_EQ(inData, view);
      cs.push_back(TBytes{1, 2, 3});
      ASSERT_EQ(cs.size(), elements.size() + 1);
      EXPECT_EQ(TBytes(cs[0].begin(), cs[0].end()), elements[0]);
      EXPECT_EQ(TBytes(cs[4].begin(), cs[4].end()), (TBytes{1, 2, 3}));
      EXPECT_FALSE(cs[4].data() >= data.data() && cs[4].data() < data.data() + data.size());
    }
  }
  const TBytes empty = Index({});
  ht::TOTFReader r(empty);
  ht::TCFFCharStrings cs;
  // The old element proves that reading an empty INDEX replaces the contents instead of keeping
  // them.
  cs.push_back(TBytes{1});
  ht::ReadIndex(r, cs, true);
  EXPECT_TRUE(cs.empty());
  EXPECT_EQ(r.Position(), 2u);
}

// A font whose glyph programs stay in its data converts to the same glyphs and advances
// as one whose programs are copied: a synthetic font and, when installed, Nimbus Sans.
TEST(Conversion, ViewedProgramsConvertAsCopiedOnes) {
  TCFFBuild b;
  b.CharStrings.push_back(CS({}, {14}));
  for (int i = 1; i < 3000; ++i) {
    b.CharStrings.push_back(
        Cat({CS({i % 900, 0}, {21}), CS({10, i % 700, 20, -5, 7, 30}, {8, 14})}));
    b.SIDs.push_back(uint16_t(i < 391 ? i : 0));
  }
  std::vector<TBytes> programs = {BuildCFF(b)};
  // The "CFF " table of an installed OpenType font.
  const std::string path = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  if (std::ifstream in(path, std::ios::binary); in) {
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const TBytes otf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ht::TOTFReader r(otf);
    r.Seek(4);
    const uint16_t n = r.ReadUInt16();
    for (uint16_t i = 0; i < n; ++i) {
      // The table records start after the 12-byte header and take 16 bytes each: tag, checksum,
      // offset and length. The checksum is read only to move past it.
      r.Seek(12 + 16 * size_t(i));
      const uint32_t tag = r.ReadUInt32();
      r.ReadUInt32();
      const uint32_t at = r.ReadUInt32(), length = r.ReadUInt32();
      // The sum is made in 64 bits because offset and length could wrap in 32 and pass the size
      // test.
      if (tag == ht::OTFTag("CFF ") && uint64_t(at) + length <= otf.size())
        programs.emplace_back(otf.begin() + at, otf.begin() + at + length);
    }
  }
  for (const TBytes& data : programs) {
    ht::TOTFFont out[2];
    for (bool view : {false, true}) {
      TCFFFont cff;
      cff.ViewCharStrings = view;
      cff.LoadFromBytes(data);
      // The result is filed by mode, 0 for copied and 1 for viewed. The CFF font goes away after
      // each round, so the comparison below also relies on the converted glyphs not needing it.
      out[view].ConvertFromCFF(cff, false);
    }
    ASSERT_NE(out[0].glyf, nullptr);
    ASSERT_NE(out[1].glyf, nullptr);
    ASSERT_EQ(out[0].glyf->Glyphs.size(), out[1].glyf->Glyphs.size());
    EXPECT_GT(out[0].glyf->Glyphs.size(), 100u);
    for (size_t g = 0; g < out[0].glyf->Glyphs.size(); ++g) {
      const ht::TOTFGlyph &a = out[0].glyf->Glyphs[g], &c = out[1].glyf->Glyphs[g];
      ASSERT_EQ(a.data, c.data) << g;
      ASSERT_EQ(a.endPtsOfContours, c.endPtsOfContours) << g;
      ASSERT_EQ(a.xMin, c.xMin) << g;
      ASSERT_EQ(a.yMax, c.yMax) << g;
    }
    ASSERT_EQ(out[0].hmtx->hMetrics.size(), out[1].hmtx->hMetrics.size());
    for (size_t g = 0; g < out[0].hmtx->hMetrics.size(); ++g) {
      EXPECT_EQ(out[0].hmtx->hMetrics[g].advanceWidth, out[1].hmtx->hMetrics[g].advanceWidth);
      EXPECT_EQ(out[0].hmtx->hMetrics[g].lsb, out[1].hmtx->hMetrics[g].lsb);
    }
  }
  EXPECT_FALSE(programs.empty());
}

}  // namespace
