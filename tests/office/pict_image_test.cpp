// PICT pictures to SVG: the header and view box, the opcode table's drawing, and the
// bit and pixel maps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "canvas/pixel_buffer.h"
#include "cdf_writer.h"
#include "core/base/string.h"
#include "core/encoding/base64.h"
#include "office/office_converters.h"
#include "office/images/pict_image.h"
#include "pict_writer.h"
#include "test_util.h"

using namespace ht;
using picttest::TPictWriter;

namespace {

// Gives the reader a PNG encoder, which it gets through the registered converter; the pixel map
// tests decode what this one produced.
class TPNGConverter : public IHtImageConverter {
 public:
  bool EncodePNG(THtBitmapData& ABitmap, TBytes& Res) override {
    return EncodePNGBytes(ABitmap, Res);
  }
};

// Copies the writer's string byte for byte, zero bytes included, into the array type that the
// reader takes.
TBytes B(const std::string& S) {
  return TBytes(S.begin(), S.end());
}

// Converts the writer's bytes directly, with no 512-byte file header in front. Exceptions of the
// reader pass through, which the error tests rely on. The default rectangle is empty and leaves
// the size attributes out; TextOnly keeps images out of the result.
std::string Svg(const TPictWriter& W, bool TextOnly = false, const TRectF& R = {},
                const char16_t* Style = u"") {
  return httest::U8(TPictImage::PICTtoSVG(B(W.Bytes), R, Style, TextOnly));
}

// Counts occurrences by searching again one character after each hit.
int Count(const std::string& S, const std::string& Needle) {
  int n = 0;
  for (size_t p = S.find(Needle); p != std::string::npos; p = S.find(Needle, p + 1)) ++n;
  return n;
}

// Registers the PNG encoder before each test and removes it afterwards, so the global registration
// does not outlast the test.
class PictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<TPNGConverter>());
  }
  void TearDown() override { THtDocumentConverter::UnRegisterImageConverter(); }

  // The pixels of the n-th image element, its attributes checked on the way.
  std::unique_ptr<THtBitmapData> Image(const std::string& S, int N, std::string* Attrs = nullptr) {
    size_t p = 0;
    // N counts from zero. The first search starts at the beginning and later ones one character
    // past the last hit; with fewer than N + 1 images the result is null.
    for (int i = 0; i <= N; ++i) {
      p = S.find("<image ", p + (i ? 1 : 0));
      if (p == std::string::npos) return nullptr;
    }
    const size_t h = S.find("base64,", p) + 7;
    const size_t e = S.find('"', h);
    // Takes the tag from its start up to the link attribute, which is just the position and size,
    // so that a test can compare them without the long data.
    if (Attrs) *Attrs = S.substr(p, S.find(" xlink:href", p) - p);
    std::string b64 = S.substr(h, e - h);
    // The base64 text may be broken into lines, with the breaks written raw or as character
    // references; both are removed before decoding.
    b64 = std::regex_replace(b64, std::regex("&#13;|&#10;|\r|\n"), "");
    const TBytes png = Base64DecodetoBytes(Utf8ToString(b64));
    std::unique_ptr<THtBitmapData> bmp;
    if (!DecodePNGBytes(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                        bmp))
      return nullptr;
    return bmp;
  }
};

// The writer takes top, left, bottom, right, while a view box is left, top, width, height. So 10,
// 20, 110, 220 becomes 20 10 200 100: the origin is kept and not moved to zero.
TEST_F(PictTest, ViewBoxComesFromTheHeaderSourceRectangle) {
  struct Case {
    int T, L, B, R;
    const char* Box;
  } cases[] = {{0, 0, 100, 200, "viewBox=\"0 0 200 100\""},
               {10, 20, 110, 220, "viewBox=\"20 10 200 100\""}};
  for (const Case& c : cases) {
    TPictWriter w(c.T, c.L, c.B, c.R);
    w.End();
    const std::string s = Svg(w);
    EXPECT_NE(s.find(c.Box), std::string::npos) << s;
    // With no target rectangle there must be no width attribute at all; this picture has no shapes
    // that could bring one in.
    EXPECT_EQ(s.find("width="), std::string::npos);
  }
  // Without a version 2 header the picture frame stands for it.
  TPictWriter w(5, 6, 50, 70, true, false);
  w.End();
  // The frame 5, 6, 50, 70 gives left 6, top 5, width 70 - 6 = 64 and height 50 - 5 = 45.
  EXPECT_NE(Svg(w).find("viewBox=\"6 5 64 45\""), std::string::npos);
}

TEST_F(PictTest, TargetRectangleAndStyleAreAdded) {
  TPictWriter w;
  w.End();
  const std::string s = Svg(w, false, TRectF{0, 0, 300, 200}, u"display:block");
  // rfind from position 0 can match only at the very start, so nothing may precede the svg
  // element.
  EXPECT_EQ(s.rfind("<svg ", 0), 0u) << s;
  EXPECT_NE(s.find(" width=\"300\" height=\"200\" style=\"display:block\">"), std::string::npos)
      << s;
  EXPECT_EQ(s.substr(s.size() - 6), "</svg>");
}

// Opcodes the reader does not know stop the conversion with an exception whose message gives the
// opcode in decimal.
TEST_F(PictTest, UnknownOpcodesRaiseWithTheirNumber) {
  TPictWriter v1(0, 0, 10, 10, false);
  v1.Bytes += std::string("\xA0\x00\x00\xFF", 4);
  try {
    Svg(v1);
    FAIL() << "no error";
  } catch (const Exception& e) {
    // 4353 is 0x1101: the version 1 mark, bytes 11 and 01, read as one 16-bit opcode. The picture
    // is refused there, before the bytes appended above are reached.
    EXPECT_EQ(httest::U8(e.Message()), "Opcode 4353");
  }
  TPictWriter w;
  w.Op(0x8000);
  w.End();
  try {
    Svg(w);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(httest::U8(e.Message()), "Opcode 32768");
  }
}

// A picture cut off without its end opcode still gives a complete SVG with what was drawn so far.
// A single byte is left over, too little for a 16-bit opcode, and it must end the loop without an
// error.
TEST_F(PictTest, DataEndingWithoutEndOpcodeFinishes) {
  TPictWriter w;
  // Top 1, left 2, bottom 3, right 4, so the rectangle has x 2, y 1 and both sides 2.
  w.Shape(0x31, 1, 2, 3, 4);
  w.U8(0x00);  // half an opcode
  const std::string s = Svg(w);
  EXPECT_NE(s.find("<rect x=\"2\" y=\"1\" width=\"2\" height=\"2\" fill=\"#000000\"/>"),
            std::string::npos)
      << s;
  EXPECT_EQ(s.substr(s.size() - 6), "</svg>");
}

TEST_F(PictTest, FilesSkipTheirHeaderStreamsAndBytesDoNot) {
  TPictWriter w(0, 0, 40, 30);
  w.Shape(0x30, 1, 1, 9, 9);
  w.End();
  // The 512 bytes in front are filled with x instead of zeros, so a reader that parsed them as
  // picture data would not get the right view box.
  const std::string path = httest::TempFile("header.pict", std::string(512, 'x') + w.Bytes);
  TPictImage file;
  file.LoadfromFile(Utf8ToString(path));
  EXPECT_NE(httest::U8(file.FullHTML()).find("viewBox=\"0 0 30 40\""), std::string::npos);
  TPictImage bytes;
  bytes.LoadfromBytes(B(w.Bytes));
  // The same picture without the 512 bytes must give the same page, which shows that only loading
  // from a file skips them.
  EXPECT_EQ(file.FullHTML(), bytes.FullHTML());
  // Through the registry, with the file type's converter.
  InitOfficeConverters();
  // The lookup by type name works only between the calls that initialise and finalise the office
  // converters.
  auto conv = THtDocumentConverter::GetConverter(u"PICT");
  ASSERT_TRUE(conv);
  EXPECT_EQ(conv->ConvertFile(Utf8ToString(path), {}), file.FullHTML());
  FinalizeOfficeConverters();
}

// Coordinates are vertical first: the line to (10, 30) ends at x 30, y 10. Consecutive lines are
// gathered into one path, but a path has a single stroke colour, so the colour change has to write
// out the pending one before the next line starts another.
TEST_F(PictTest, LinesInARowMakeOnePathAndAColourEndsIt) {
  TPictWriter w;
  w.Line(10, 10, 20, 20);
  w.LineFrom(10, 30);
  w.RGB(0x1A, 255, 0, 0);
  w.Line(1, 2, 3, 4);
  w.End();
  const std::string s = Svg(w);
  EXPECT_EQ(Count(s, "<path"), 2) << s;
  EXPECT_NE(s.find("<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M10 10 20 20 30 "
                   "10\"/>"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("stroke=\"#ff0000\" stroke-width=\"1\" d=\"M2 1 4 3\"/>"), std::string::npos)
      << s;
}

// A black painted polygon is taken as a clip region for what follows, not as a shape. Its points
// are vertical first as well, so {40, 50} appears as 50 40 in the path.
TEST_F(PictTest, OpaqueBlackPaintPolygonOpensAClipGroup) {
  TPictWriter w;
  w.Polygon(0x71, {{0, 0}, {0, 50}, {40, 50}});
  w.RGB(0x1A, 0, 0, 255);
  w.Shape(0x31, 5, 5, 10, 10);
  w.End();
  const std::string s = Svg(w);
  EXPECT_NE(s.find("<g clip-path=\"url(#cl1)\">"), std::string::npos) << s;
  EXPECT_NE(
      s.find("<defs><clipPath id=\"cl1\"><path d=\"M0 0 L50 0 L50 40 z\"/></clipPath></defs>"),
      std::string::npos)
      << s;
  // The rectangle has to lie between the opening and the closing of the group, or the clip would
  // not apply to it.
  EXPECT_LT(s.find("<g clip"), s.find("<rect"));
  EXPECT_LT(s.find("<rect"), s.find("</g>"));
  // No black fill anywhere: the polygon itself is not drawn in addition to clipping.
  EXPECT_EQ(s.find("fill=\"#000000\""), std::string::npos);
  // In another colour the polygon is drawn.
  TPictWriter red;
  red.RGB(0x1A, 255, 0, 0);
  red.Polygon(0x71, {{0, 0}, {0, 50}, {40, 50}});
  red.End();
  const std::string r = Svg(red);
  EXPECT_EQ(r.find("<g clip"), std::string::npos);
  EXPECT_NE(r.find("fill=\"#ff0000\""), std::string::npos);
  EXPECT_NE(r.find(" d=\"M0 0 50 0 50 40z\"/>"), std::string::npos) << r;
}

// A name given in the picture wins over the built-in table: id 22 alone is Segoe UI, but with the
// name Courier it is Courier. The name is written both before and after the opcode that selects
// the font. In the last case each special character becomes a CSS hex escape, and the space after
// it is needed: without it \27 B would read as the single escape \27B.
TEST_F(PictTest, FontsByIdAndByName) {
  struct Case {
    int Id;
    const char* Name;
    const char* Family;
  } cases[] = {{22, nullptr, "Segoe UI"},
               {99, nullptr, "Arial"},
               {3, nullptr, "Tahoma"},
               {14, nullptr, "Times New Roman"},
               {22, "Courier", "Courier"},
               // Quotes and markup in a name stay inside the style attribute.
               {22, "A'B\"<x>", "A\\27 B\\22 \\3c x\\3e "}};
  for (const Case& c : cases) {
    TPictWriter w;
    if (c.Name) w.FontName(c.Id, c.Name);
    w.Op(0x03);
    w.U16(c.Id);
    if (c.Name) w.FontName(c.Id, c.Name);
    w.Op(0x0D);
    w.U16(18);
    w.LongText(20, 10, "Hi");
    w.End();
    const std::string s = Svg(w);
    EXPECT_NE(s.find(std::string("style=\"font-family: '") + c.Family +
                     "';font-size:18px;fill:#000000;\""),
              std::string::npos)
        << s;
  }
}

TEST_F(PictTest, FgColorKeepsItsValueAndTextPositionAccumulates) {
  TPictWriter w;
  w.Op(0x0E);
  w.U32(33);
  w.Shape(0x31, 0, 0, 5, 5);
  w.LongText(20, 10, "A");
  w.Text(0x29, "");
  // The last byte so far is the zero count of the empty text, so inserting before it puts the
  // horizontal offset where this opcode expects it.
  w.Bytes.insert(w.Bytes.size() - 1, 1, char(5));  // dh 5 before the count
  w.Op(0x2A);
  w.U8(7);
  w.U8(1);
  w.U8('C');
  w.Op(0x2B);
  w.U8(1);
  w.U8(2);
  w.U8(1);
  w.U8('D');
  w.End();
  const std::string s = Svg(w);
  EXPECT_NE(s.find("fill=\"#00002100\""), std::string::npos) << s;
  // Each offset adds to the previous text position and not to the end of the drawn text: x 10 + 5
  // = 15, then y 20 + 7 = 27, then x 15 + 1 = 16 and y 27 + 2 = 29. The empty text also moves the
  // position.
  EXPECT_NE(s.find("<text x=\"10 \" y=\"20 \""), std::string::npos) << s;
  EXPECT_NE(s.find("<text x=\"15 \" y=\"20 \""), std::string::npos) << s;
  EXPECT_NE(s.find("<text x=\"15 \" y=\"27 \""), std::string::npos) << s;
  EXPECT_NE(s.find("<text x=\"16 \" y=\"29 \""), std::string::npos) << s;
}

// The low three bits of a shape opcode pick the verb: frame strokes with the pen width, paint uses
// the foreground colour and fill the background colour. Opcodes for the same shape carry no
// coordinates and reuse the last ones.
TEST_F(PictTest, ShapesByVerb) {
  TPictWriter w;
  w.Op(0x07);
  w.Point(3, 3);
  w.Op(0x0B);
  w.Point(4, 6);
  w.Shape(0x30, 0, 0, 10, 20);  // frame
  w.Op(0x3C);                   // fill the same rectangle in the background colour
  // Although it draws nothing, it has to be read in full and remembered, because the next opcode
  // paints this same round rectangle.
  w.Shape(0x43, 0, 0, 10, 20);  // invert draws nothing
  w.Op(0x49);                   // paint the same round rectangle
  w.Shape(0x51, 0, 0, 10, 20);  // oval
  w.End();
  const std::string s = Svg(w);
  EXPECT_NE(s.find("<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" stroke=\"#000000\" "
                   "stroke-width=\"3\"/>"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" fill=\"#ffffff\"/>"),
            std::string::npos);
  // The oval size is (height 4, width 6): radii 3 and 2.
  EXPECT_NE(s.find("rx=\"3\" ry=\"2\" fill=\"#000000\"/>"), std::string::npos) << s;
  // The oval fills its box of 20 by 10, so the radii are half of that, 10 and 5, and the centre is
  // at 10, 5.
  EXPECT_NE(s.find("<ellipse rx=\"10\" ry=\"5\" cx=\"10\" cy=\"5\" fill=\"#000000\"/>"),
            std::string::npos);
  // Three rectangles, the frame, the fill and the painted round one; a fourth would mean that the
  // inverted one was drawn too.
  EXPECT_EQ(Count(s, "<rect"), 3);
}

TEST_F(PictTest, DirectBitsPlanesBecomeAPNGAtTheDestination) {
  const std::vector<uint32_t> px = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456,
                                    0xFFFFFF, 0x000000, 0x808080, 0xABCDEF};
  // Runs the same pixels with three and with four planes; both have to give the same colours,
  // fully opaque.
  for (int planes : {3, 4}) {
    TPictWriter w;
    w.DirectBitsRect(4, 2, px, 7, 9, planes);
    w.End();
    const std::string s = Svg(w);
    std::string attrs;
    auto bmp = Image(s, 0, &attrs);
    ASSERT_TRUE(bmp) << s;
    // The destination is passed as top 7, left 9, so y is 7 and x is 9.
    EXPECT_EQ(attrs, "<image x=\"9\" y=\"7\" width=\"4\" height=\"2\"");
    ASSERT_EQ(bmp->Width(), 4);
    ASSERT_EQ(bmp->Height(), 2);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(bmp->GetPixel(i % 4, i / 4), 0xFF000000u | px[size_t(i)]) << planes << " " << i;
  }
}

TEST_F(PictTest, IndexedPixelsMapThroughTheTable) {
  TPictWriter w;
  // The lengths are given because the rows contain zero bytes, at which a plain literal would end.
  // The table has two colours, so index 5 lies outside it.
  w.PackBitsRect(3, {std::string("\x00\x01\x05", 3), std::string("\x01\x01\x00", 3)},
                 {0x102030, 0xF0E0D0}, 0, 0);
  w.End();
  auto bmp = Image(Svg(w), 0);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->GetPixel(0, 0), 0xFF102030u);
  EXPECT_EQ(bmp->GetPixel(1, 0), 0xFFF0E0D0u);
  EXPECT_EQ(bmp->GetPixel(2, 0), 0u);  // past the table: transparent black
  EXPECT_EQ(bmp->GetPixel(0, 1), 0xFFF0E0D0u);
  EXPECT_EQ(bmp->GetPixel(2, 1), 0xFF102030u);
}

// A flag below 128 copies flag + 1 units, one above 128 repeats the next unit 257 - flag times,
// and 128 itself does nothing. So FE 41 writes three A, 80 is passed over and 00 42 adds one B. F0
// asks for 17 copies and is cut at the row's 5 bytes. With units of two bytes the cut may fall
// inside a unit, as in the fifth case.
TEST(PictPackBits, RowsNeverOverrunAndFlag128AddsNothing) {
  struct Case {
    std::string Src;
    size_t Unit, RowSize;
    std::string Want;
  } cases[] = {
      {std::string("\x80\x01\x41\x42", 4), 1, 4, std::string("AB\0\0", 4)},
      {std::string("\xFE\x41\x80\x00\x42", 5), 1, 4, "AAAB"},
      {std::string("\xF0\x41", 2), 1, 5, "AAAAA"},                       // a run past the row
      {std::string("\x05\x41\x42", 3), 1, 4, std::string("AB\0\0", 4)},  // short literal
      {std::string("\xFF\x01\x02", 3), 2, 3, std::string("\x01\x02\x01", 3)},
      {std::string("\x00\x01\x02\xFE\x03\x04", 6), 2, 8,
       std::string("\x01\x02\x03\x04\x03\x04\x03\x04", 8)},
  };
  for (const Case& c : cases) {
    // Four guard bytes follow the row. The whole buffer starts as 7F, so the zeros expected after
    // short data show that the function clears the rest of the row itself.
    std::string row(c.RowSize + 4, '\x7F');
    UnpackBitsRow(reinterpret_cast<const uint8_t*>(c.Src.data()), c.Src.size(),
                  reinterpret_cast<uint8_t*>(row.data()), c.RowSize, c.Unit);
    EXPECT_EQ(row.substr(0, c.RowSize), c.Want);
    // The guard bytes must be untouched even when a run or literal asks for more than the row
    // holds.
    EXPECT_EQ(row.substr(c.RowSize), std::string(4, '\x7F'));
  }
}

TEST_F(PictTest, OddPixelDataRealignsAndLoadImagesOffWritesNoImage) {
  // One row of 8 indexes packed as a run: count 2, so the data ends on an odd byte.
  TPictWriter w;
  w.PackBitsRect(8, {std::string(8, '\x01')}, {0, 0xFF0000}, 0, 0);
  // Checks the premise of the test: the opcode that follows must start on an even offset, so the
  // reader has to step over a padding byte. Without that the rectangle below would be misread.
  ASSERT_EQ(w.Bytes.size() % 2, 1u);
  w.Shape(0x31, 1, 2, 3, 4);
  w.End();
  const std::string on = Svg(w);
  ASSERT_TRUE(Image(on, 0));
  EXPECT_NE(on.find("<rect x=\"2\" y=\"1\""), std::string::npos) << on;
  // With images off the pixel data still has to be consumed, since the rectangle after it is found
  // only if the reader stands at the right offset.
  const std::string off = Svg(w, true);
  EXPECT_EQ(off.find("<image"), std::string::npos);
  EXPECT_NE(off.find("<rect x=\"2\" y=\"1\""), std::string::npos) << off;
}

TEST_F(PictTest, PlainBitmapsAreWhiteAndBlack) {
  // A BitsRect of a 10 x 2 bitmap, rows of 2 bytes stored as they are.
  TPictWriter w;
  w.Op(0x90);
  w.U16(2);
  w.Rect(0, 0, 2, 10);
  w.Rect(0, 0, 2, 10);
  w.Rect(0, 0, 2, 10);
  w.U16(0);
  // The highest bit is the leftmost pixel and a set bit is black. A0C0 begins 1010 0000 11, which
  // gives #.#.....##; the last six bits of each row are padding.
  w.U16(0xA0C0);
  w.U16(0x0040);
  w.End();
  auto bmp = Image(Svg(w), 0);
  ASSERT_TRUE(bmp);
  const char* want[2] = {"#.#.....##", ".........#"};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(bmp->GetPixel(x, y), want[y][x] == '#' ? 0xFF000000u : 0xFFFFFFFFu) << x << y;
}

TEST_F(PictTest, OversizedPixelMapsRaise) {
  TPictWriter w;
  w.Op(0x9A);
  w.U32(0);
  // The high bit marks a pixel map instead of a plain bitmap, and the bits below it hold the bytes
  // per row.
  w.U16(0x8000 | 0x3FFF);
  // At four bytes a pixel these bounds would need 4,096,000,000 bytes. No pixel data follows the
  // header, so the bitmap error has to come from the claimed size; the destination of 1 x 1 does
  // not help.
  w.Rect(0, 0, 32000, 32000);
  w.PixMapHeader(4, 32, 3, 8);
  w.Rect(0, 0, 1, 1);
  w.Rect(0, 0, 1, 1);
  w.U16(0);
  w.End();
  EXPECT_THROW(Svg(w), EHtBitmapError);
}

TEST_F(PictTest, DitheredPatternSetsTheForegroundColour) {
  TPictWriter w;
  w.Op(0x14);
  // Pattern type 2 has eight bytes of plain pattern and then a colour in three 16-bit channels.
  // The high byte of each is used, so 1100, 2200 and 3300 become #112233.
  w.U16(2);
  w.U32(0);
  w.U32(0);
  w.U16(0x1100);
  w.U16(0x2200);
  w.U16(0x3300);
  w.Shape(0x31, 0, 0, 1, 1);
  w.End();
  EXPECT_NE(Svg(w).find("fill=\"#112233\""), std::string::npos);
}

// Angles run clockwise from the top of the ellipse, whose centre here is 20, 10 with radii 20 and
// 10. Start 0 and extent 90 therefore go from 20, 0 to 40, 10.
TEST_F(PictTest, ArcsStartAtTwelveOClock) {
  TPictWriter w;
  w.Op(0x60);
  w.Rect(0, 0, 20, 40);
  w.U16(0);
  w.U16(90);
  w.Op(0x61);
  w.Rect(0, 0, 20, 40);
  w.U16(180);
  // Stored as a 16-bit value that has to be read back as signed. Going back 90 degrees from 180
  // covers 90 to 180, and the path is written clockwise from 40, 10 to 20, 20.
  w.U16(-90);
  w.End();
  const std::string s = Svg(w);
  // From the top of the ellipse clockwise to its right end; the wedge from the centre.
  EXPECT_NE(s.find("d=\"M20 0A20 10 0 0 1 40 10 \"/>"), std::string::npos) << s;
  EXPECT_NE(s.find("d=\"M20 10 40 10A20 10 0 0 1 20 20 z\"/>"), std::string::npos) << s;
}

// An embedded object whose presentation is a PICT picture converts through the
// PICT reader with the object's size; pictures stay out when images are off.
TEST_F(PictTest, OLEPresentationOfAPICTPicture) {
  TPictWriter w(0, 0, 10, 20);
  w.Shape(0x31, 1, 2, 3, 4);
  w.DirectBitsRect(1, 1, {0xFF0000}, 0, 0);
  w.End();
  // Builds a presentation stream: a header of 36 bytes with the format tag at offset 0 and the
  // length of the picture at offset 32, then the picture with no 512-byte file header.
  auto pres = [&w](uint32_t format) {
    std::string s(36, '\0');
    httest::Put32(s, 0, format);
    httest::Put32(s, 4, 4);
    httest::Put32(s, 32, uint32_t(w.Bytes.size()));
    return s + w.Bytes;
  };
  // The smallest document that can be created: Parse has nothing to do, because only the
  // presentation method of the base class is called.
  class TDoc : public THtOfficeDocument {
   public:
    const TOfficeDocumentClass& ClassInfo() const override { return TPictImage::Class(); }
    void Parse() override {}
  } d;
  // The tag as the four characters read little-endian, and in reading order.
  for (uint32_t tag : {0x50494354u, 0x54434950u}) {
    std::istringstream in(httest::WriteCdf({{u"\002OlePres000", 0, false, pres(tag)}}).Bytes);
    const std::string svg = httest::U8(d.OLEPresentationtoSVG(in, 300, 200, u"a:b"));
    // The view box comes from the picture's own frame, while width, height and style are the
    // arguments of the call.
    EXPECT_NE(svg.find("viewBox=\"0 0 20 10\" width=\"300\" height=\"200\" style=\"a:b\">"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<rect x=\"2\" y=\"1\""), std::string::npos);
    EXPECT_NE(svg.find("<image "), std::string::npos);
  }
  d.LoadImages = false;
  std::istringstream in(httest::WriteCdf({{u"\002OlePres000", 0, false, pres(0x50494354u)}}).Bytes);
  const std::string svg = httest::U8(d.OLEPresentationtoSVG(in, 300, 200, u""));
  // Only the pixel image is dropped when images are off; the vector part of the same picture
  // stays.
  EXPECT_NE(svg.find("<rect"), std::string::npos);
  EXPECT_EQ(svg.find("<image "), std::string::npos);
}

}  // namespace
