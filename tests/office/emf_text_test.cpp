// Metafile text and pictures.
#include <gtest/gtest.h>

#include <memory>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "canvas/pixel_buffer.h"
#include "core/encoding/base64.h"
#include "emf_test_util.h"
#include "office/images/emf_image.h"

using namespace ht;
using namespace emftest;

namespace {

// An image service that can encode PNG, as the Qt one does.
class TPNGConverter : public IHtImageConverter {
 public:
  bool EncodePNG(THtBitmapData& ABitmap, TBytes& Res) override {
    return EncodePNGBytes(ABitmap, Res);
  }
};

// The converter is registered outside the fixture object and would outlive the test, so TearDown
// removes it, also after a failed assertion. The GIF test depends on finding none.
class EMFPictures : public ::testing::Test {
 protected:
  void TearDown() override { THtDocumentConverter::UnRegisterImageConverter(); }
  // Tests opt in by calling this, so that the fixture also serves tests that must run without a
  // converter.
  void WithConverter() {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<TPNGConverter>());
  }
};

// Builds the create-font payload; the caller picks the index that a later select record (37)
// names. After the weight come 8 single-byte settings, all 0, and then the face in a fixed field
// of 32 UTF-16 units. The resize to 64 bytes pads a short name with zeros and cuts a long one.
std::string Font(uint32_t index, int32_t height, int32_t orientation, const char16_t* face,
                 int32_t weight = 400) {
  std::string s = I32s({int32_t(index), height, 0, 0, orientation, weight});
  s += std::string("\0\0\0\0\0\0\0\0", 8);
  std::string f = U16Text(face);
  f.resize(64, '\0');
  return s + f;
}

std::string TextW(int32_t x, int32_t y, const char16_t* text) {
  std::string t = U16Text(text);
  std::string s = I32s({0, 0, 0, 0, 1});
  s += Fs({1, 1});
  // 76 is the offset of the text from the start of the record: 8 bytes of type and size that Rec
  // adds, 20 of bounds and mode, 8 of scales and 40 in this list. Adding a field means changing
  // it. The final 0 says that there is no array of advances.
  s += I32s({x, y, int32_t(t.size() / 2), 76, 0, 0, 0, 0, 0, 0});
  return s + t;
}

// A 2 x 2 24-bit DIB: header and bits.
std::string DibHeader(int32_t w, int32_t h, uint16_t bits = 24, uint32_t compression = 0,
                      uint32_t imageSize = 0) {
  // The first word is the size of the header itself: 12 bytes here, 4 for planes and depth, and 24
  // in the last list make 40.
  std::string s = I32s({40, w, h});
  Put16(s, 1);
  Put16(s, bits);
  s += I32s({int32_t(compression), int32_t(imageSize), 0, 0, 0, 0});
  return s;
}

std::string DibBits24() {
  std::string s;
  for (int row = 0; row < 2; ++row) {
    // Rows of a DIB are padded to a multiple of 4 bytes, so two pixels of 3 bytes take 8. The
    // explicit lengths keep the embedded zeros.
    s += std::string("\x00\x00\xFF\x00\xFF\x00", 6);  // red, green (BGR)
    s += std::string("\x00\x00", 2);                  // row padding
  }
  return s;
}

// A stretch-DIB record payload at (x, y) of size w x h with the raster operation.
std::string StretchDib(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop,
                       const std::string& info, const std::string& bits) {
  // Offsets count from the start of the record: 8 bytes of type and size, then the 18 words below.
  // With a 40-byte header, the info is at 80 and the bits at 120.
  const int32_t offBmi = 8 + 72;
  const int32_t offBits = offBmi + int32_t(info.size());
  std::string s = I32s({0, 0, 0, 0, x, y, 0, 0, 2, 2, offBmi, int32_t(info.size()), offBits,
                        int32_t(bits.size()), 0, int32_t(rop), w, h});
  return s + info + bits;
}

// The pair is the classic way to draw a masked picture: one record carries the picture and the
// next the mask. The player must therefore hold the first back until it sees the second, or two
// images would come out.
TEST_F(EMFPictures, SourcePaintThenSourceAndOfOneWidthGiveOneTransparentImage) {
  WithConverter();
  Emf e;
  e.Rec(81, StretchDib(0, 0, 20, 20, 0x00EE0086, DibHeader(2, 2), DibBits24()));
  e.Rec(81, StretchDib(0, 0, 20, 20, 0x008800C6, DibHeader(2, 2), DibBits24()));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_EQ(Count(svg, "<image"), 1) << svg;
  EXPECT_NE(svg.find("<image x=\"0\" y=\"0\" width=\"20\" height=\"20\""), std::string::npos);
  EXPECT_NE(svg.find("data:image/PNG;base64,"), std::string::npos);
}

// The second record has another place, size and raster operation, so it does not complete a pair.
// The image held back must then be written, not lost.
TEST_F(EMFPictures, SourcePaintAloneIsDrawnWhenAnotherRecordFollows) {
  WithConverter();
  Emf e;
  e.Rec(81, StretchDib(0, 0, 20, 20, 0x00EE0086, DibHeader(2, 2), DibBits24()));
  e.Rec(81, StretchDib(30, 0, 10, 10, 0x00CC0020, DibHeader(2, 2), DibBits24()));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_EQ(Count(svg, "<image"), 2) << svg;
}

TEST_F(EMFPictures, PNGAndJPEGBitsAreEmbeddedAsTheyAre) {
  struct Case {
    uint32_t compression;
    const char* kind;
  };
  for (const Case c : {Case{4, "JPEG"}, Case{5, "PNG"}}) {
    // The same bytes serve both cases although they start like a PNG, so the expected kind follows
    // from the compression field, 4 or 5, and not from the content. They are no valid image
    // either, so any attempt to decode them would show. No converter is registered because none is
    // needed.
    const std::string payload = "\x89PNG-or-JPEG-bytes";
    Emf e;
    e.Rec(81, StretchDib(0, 0, 5, 5, 0x00CC0020, DibHeader(2, 2, 0, c.compression), payload));
    const std::string svg = Utf8(Svg(e.Build()));
    const std::string expect = std::string("data:image/") + c.kind + ";base64," +
                               Utf8(BytesToBase64NoWrap(std::string_view(payload)));
    EXPECT_NE(svg.find(expect), std::string::npos) << svg;
  }
}

TEST_F(EMFPictures, WithoutImageConverterDIBsBecomeGIF) {
  Emf e;
  e.Rec(81, StretchDib(0, 0, 20, 20, 0x00CC0020, DibHeader(2, 2), DibBits24()));
  const std::string svg = Utf8(Svg(e.Build()));
  // "R0lG" is the Base64 of "GIF", so the check covers the start of the data as well as the
  // declared type.
  EXPECT_NE(svg.find("data:image/GIF;base64,R0lG"), std::string::npos) << svg;
}

TEST_F(EMFPictures, HostileBitmapSizesAreLeftOut) {
  WithConverter();
  Emf e;
  // The first size overflows even signed 64-bit arithmetic once multiplied by 3 bytes per pixel.
  // In the second, 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would then seem to fit
  // the 16 bytes given.
  e.Rec(81, StretchDib(0, 0, 20, 20, 0x00CC0020, DibHeader(0x7FFFFFFF, 0x7FFFFFFF), ""));
  e.Rec(81, StretchDib(0, 0, 20, 20, 0x00CC0020, DibHeader(65536, 65536), DibBits24()));
  std::string bad = StretchDib(0, 0, 20, 20, 0x00CC0020, DibHeader(2, 2), DibBits24());
  Put32(bad, 0);  // offsets now point past the record end
  // Byte 40 is the eleventh word of the payload, the offset of the bitmap info.
  bad.replace(40, 4, I32s({0x7FFFFFF0}));
  e.Rec(81, bad);
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_EQ(svg.find("<image"), std::string::npos) << svg;
}

TEST_F(EMFPictures, BitBltWithoutBitmapFillsByRasterOperation) {
  struct Case {
    uint32_t rop;
    const char* fill;
  };
  // The first two operations give black and white whatever brush is selected, and the third paints
  // with the brush. The last depends on what is already on the surface, which a plain fill cannot
  // express, so no rectangle is expected.
  for (const Case c : {Case{0x00000042, "#000000"}, Case{0x00FF0062, "#ffffff"},
                       Case{0x00F00021, "#0000ff"}, Case{0x00550009, nullptr}}) {
    Emf e;
    // Creates brush 1 as a solid one. Metafile colours hold red in the lowest byte, so 0xFF0000 is
    // blue, the #0000ff of the third case.
    e.Rec(39, I32s({1, 0, 0xFF0000, 0}));
    e.Rec(37, I32s({1}));
    std::string b = I32s({0, 0, 0, 0, 5, 6, 7, 8, int32_t(c.rop), 0, 0});
    b += Fs({1, 0, 0, 1, 0, 0});
    // Zero offsets and sizes for the info and the bits are what tells the player that the record
    // has no bitmap.
    b += I32s({0, 0, 0, 0, 0, 0});
    e.Rec(76, b);
    const std::string svg = Utf8(Svg(e.Build()));
    if (c.fill)
      EXPECT_NE(svg.find(std::string("<rect x=\"5\" y=\"6\" width=\"7\" height=\"8\"  fill=\"") +
                         c.fill + "\"/>"),
                std::string::npos)
          << svg;
    else
      EXPECT_EQ(svg.find("<rect"), std::string::npos) << svg;
  }
}

TEST(EMFText, ZeroCharacterCountWritesNothing) {
  Emf e;
  e.Rec(84, TextW(10, 10, u""));
  // This is the short text record: position (1, 2), a count of 0, options and mode, then the two
  // scales. Both text records must leave out the element and not write an empty one.
  std::string small = I32s({1, 2, 0, 0x100, 1});
  small += Fs({1, 1});
  e.Rec(108, small);
  EXPECT_EQ(Utf8(Svg(e.Build())).find("<text"), std::string::npos);
}

TEST(EMFText, RotatedCentredTextWritesRotationAndAnchor) {
  Emf e;
  // A negative height gives the character height, hence 20px. The angle is in tenths of a degree
  // counterclockwise, while SVG turns clockwise, so 900 becomes rotate(-90) about the text
  // position. Weight 700 gives the bold style.
  e.Rec(82, Font(1, -20, 900, u"Arial", 700));
  e.Rec(37, I32s({1}));
  e.Rec(22, I32s({6 | 24}));  // centre, baseline
  e.Rec(84, TextW(30, 40, u"Hi & <b>"));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("<text x=\"30\" y=\"40\" transform=\"rotate(-90, 30, 40)\" "
                     "text-anchor=\"middle\" style=\"font-weight:bold;fill:#000000;"
                     "font-size: 20px;font-family:'Arial'\">Hi &amp; &lt;b&gt;</text>"),
            std::string::npos)
      << svg;
}

TEST(EMFText, TopAndBottomAlignmentShiftTheBaseline) {
  struct Case {
    uint32_t align;
    const char* dy;
  };
  // SVG places text by its baseline. With a height of 20, top alignment (0) moves it down by 16,
  // four fifths of the height, and bottom alignment (8) up by 4, one fifth. Baseline alignment
  // (24) needs no shift, so the attribute must be absent.
  for (const Case c : {Case{0, " dy=\"16\""}, Case{8, " dy=\"-4\""}, Case{24, nullptr}}) {
    Emf e;
    e.Rec(82, Font(1, 20, 0, u"Arial"));
    e.Rec(37, I32s({1}));
    e.Rec(22, I32s({int32_t(c.align)}));
    e.Rec(84, TextW(0, 0, u"x"));
    const std::string svg = Utf8(Svg(e.Build()));
    if (c.dy)
      EXPECT_NE(svg.find(c.dy), std::string::npos) << svg;
    else
      EXPECT_EQ(svg.find("dy="), std::string::npos) << svg;
  }
}

TEST(EMFText, FaceNamesAreEscapedInsideTheStyle) {
  Emf e;
  // The name needs two levels of escaping: a backslash before the apostrophe for the CSS string,
  // and entities for the quotation mark, angle brackets and ampersand for the attribute around it.
  e.Rec(82, Font(1, 20, 0, u"Evil'\"<Face>&"));
  e.Rec(37, I32s({1}));
  e.Rec(84, TextW(0, 0, u"x\x01"));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("font-family:'Evil\\'&quot;&lt;Face&gt;&amp;'\""), std::string::npos) << svg;
}

TEST(EMFText, TextOnlySkipsDrawingButKeepsText) {
  Emf e;
  // A rectangle that would be drawn in the normal mode, so its absence shows the effect of the
  // flag.
  e.Rec(43, I32s({0, 0, 10, 10}));
  e.Rec(84, TextW(0, 0, u"x"));
  const std::string svg = Utf8(Svg(e.Build(), u"", true));
  EXPECT_EQ(svg.find("<rect"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text"), std::string::npos) << svg;
}

// WMF font record with a face name and character set.
std::string WmfFont(int16_t height, uint8_t charset, const char* face) {
  // Unlike the EMF font, the numbers are 16-bit and the face is a field of 32 single bytes. The
  // character set follows three one-byte style flags.
  std::string s = I16s({height, 0, 0, 0, 400});
  s += '\0';
  s += '\0';
  s += '\0';
  s += char(charset);
  s += std::string(4, '\0');
  std::string f = face;
  f.resize(32, '\0');
  return s + f;
}

TEST(WMFText, SymbolFontGivesUnicodeInTimesNewRoman) {
  Wmf w;
  w.Rec(0x02FB, WmfFont(-12, 2, "Symbol"));
  // WMF create records carry no index: an object takes a free slot, so the first one made is
  // number 0.
  w.Rec(0x012D, I16s({0}));
  // The coordinates follow the text with y before x. "ab" has an even length, so no padding byte
  // is needed between them.
  std::string t = I16s({2}) + "ab" + I16s({5, 7});  // length, text, y, x
  w.Rec(0x0521, t);
  const std::string svg = Utf8(Svg(w.Build()));
  EXPECT_NE(svg.find("font-family: 'Times New Roman'"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">\xCE\xB1\xCE\xB2</text>"), std::string::npos) << svg;  // alpha beta
  EXPECT_NE(svg.find("<text x=\"7\" y=\"5\""), std::string::npos) << svg;
}

TEST(WMFText, AdvancesGiveOneElementPerCharacterAndOpaqueRectIsSkipped) {
  Wmf w;
  w.Rec(0x02FB, WmfFont(10, 0, "Arial"));
  w.Rec(0x012D, I16s({0}));
  // Option 0x02 announces the rectangle that follows. If the player did not skip its 8 bytes, it
  // would read them as the text.
  std::string t = I16s({5, 7, 3, 0x02});  // y, x, length, opaque option
  t += I16s({0, 0, 100, 100});            // the rectangle
  // The odd length needs a padding byte so that the advances start on a word boundary.
  t += std::string("abc", 3) + '\0';
  // Each advance moves the next character: 7, then 7 + 10 = 17, then 17 + 20 = 37. The last one,
  // 30, has no character after it.
  t += I16s({10, 20, 30});
  w.Rec(0x0A32, t);
  const std::string svg = Utf8(Svg(w.Build()));
  EXPECT_EQ(Count(svg, "<text"), 3) << svg;
  EXPECT_NE(svg.find("<text x=\"7\" y=\"5\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text x=\"17\" y=\"5\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text x=\"37\" y=\"5\""), std::string::npos) << svg;
  EXPECT_NE(svg.find(">c</text>"), std::string::npos) << svg;
}

TEST(WMFText, TextAlignmentSetsTheHorizontalAnchor) {
  Wmf w;
  // The alignment stays in force until the next such record. 6 | 24 is centred on the baseline,
  // while 2 is right-aligned at the top, so the second text has both the end anchor and a dy
  // shift.
  w.Rec(0x012E, I16s({6 | 24}));
  w.Rec(0x0521, I16s({1}) + "a" + '\0' + I16s({5, 7}));
  w.Rec(0x012E, I16s({2}));
  w.Rec(0x0521, I16s({1}) + "b" + '\0' + I16s({5, 7}));
  const std::string svg = Utf8(Svg(w.Build()));
  EXPECT_NE(svg.find("text-anchor=\"middle\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("text-anchor=\"end\" dy="), std::string::npos) << svg;
}

}  // namespace
