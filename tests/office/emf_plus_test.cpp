// EMF+ records inside EMF comments.
#include <gtest/gtest.h>

#include "emf_test_util.h"
#include "office/images/emf_image.h"

using namespace ht;
using namespace emftest;

namespace {

// The words are the leading word, the brush kind (0 here, 1 in HatchBrush) and the colour as
// 0xAARRGGBB.
std::string SolidBrush(uint32_t argb) {
  return I32s({int32_t(0xDBC01002), 0, int32_t(argb)});
}

// The fore colour precedes the back colour. Swapping them goes unnoticed with an even mix but
// changes the 0.4 case below.
std::string HatchBrush(uint32_t style, uint32_t fore, uint32_t back) {
  return I32s({int32_t(0xDBC01002), 1, int32_t(style), int32_t(fore), int32_t(back)});
}

// The name length counts UTF-16 units, so the byte size is halved. The name follows without a
// terminator, and the length word alone says where it ends.
std::string FontObject(float em, uint32_t unit, uint32_t style, const char16_t* family) {
  std::string s;
  Put32(s, 0xDBC01002);
  PutF(s, em);
  s += I32s({int32_t(unit), int32_t(style), 0});
  const std::string f = U16Text(family);
  Put32(s, uint32_t(f.size() / 2));
  return s + f;
}

// An object record: id and type in the flags.
std::string Object(uint32_t id, uint32_t type, const std::string& bytes) {
  // The id fills the low byte and the type the next one: id 3 with type 1 gives flags 0x0103. An
  // id above 255 would spill into the type.
  return PlusRec(0x4008, uint16_t(id | (type << 8)), bytes);
}

// With 0x8000 in the flags, brush is a colour held in the record itself; without it, brush is the
// id of an object stored earlier. The 1 is the number of rectangles, and the rectangle is x 1, y
// 2, width 3, height 4, which the expected strings below rely on.
std::string FillRect(uint16_t flags, uint32_t brush) {
  std::string d = I32s({int32_t(brush), 1});
  d += Fs({1, 2, 3, 4});
  return PlusRec(0x400A, flags, d);
}

TEST(EMFPlus, FillRectsWithInlineColour) {
  Emf e;
  e.Plus(FillRect(0x8000, 0xFF00FF00));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"  fill=\"#00ff00\"/>"),
            std::string::npos)
      << svg;
}

TEST(EMFPlus, BrushObjectColours) {
  struct Case {
    std::string brush;
    const char* fill;
  };
  // SVG puts alpha last, so 0x800000FF becomes #0000ff80, while an opaque colour is written
  // without alpha. A hatch is expected as one mixed colour: half of 255 is 127.5, written 80, and
  // 0.4 of 255 is 102, written 66.
  const Case cases[] = {
      {SolidBrush(0x800000FF), "#0000ff80"},
      {HatchBrush(5, 0xFFFF0000, 0xFF0000FF), "#800080"},  // half and half
      {HatchBrush(0, 0xFFFFFFFF, 0xFF000000), "#666666"},  // 0.4 of the fore colour
  };
  for (const Case& c : cases) {
    Emf e;
    // The object record has to come before the fill, which finds its brush by id 3 in the table.
    e.Plus(Object(3, 1, c.brush) + FillRect(3, 3));
    const std::string svg = Utf8(Svg(e.Build()));
    EXPECT_NE(svg.find(std::string("fill=\"") + c.fill + "\""), std::string::npos) << svg;
  }
}

TEST(EMFPlus, DrawStringTakesFontSizeAndBrushObjectColour) {
  // These words are the brush id 5, no string format, and a length of 2 characters. The layout
  // rectangle follows, and its corner (10, 20) becomes the position of the text.
  std::string d = I32s({5, 0, 2});
  d += Fs({10, 20, 100, 30});
  d += U16Text(u"Hi");
  Emf e;
  // The flags of the string record name font 1, while its payload names brush 5. The size 12 is in
  // points (unit 3), so 12 * 96 / 72 gives the expected 16px. Style 1 is bold, and the apostrophe
  // in the family name must be escaped or it would end the quoted CSS string.
  e.Plus(Object(1, 6, FontObject(12, 3, 1, u"Ar'ial")) + Object(5, 1, SolidBrush(0xFFFF0000)) +
         PlusRec(0x401C, 1, d));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("<text x=\"10\" y=\"20\" "), std::string::npos) << svg;
  EXPECT_NE(svg.find("style=\"font-weight:bold;fill:#ff0000;font-size: 16px;"
                     "font-family:'Ar\\'ial'\">Hi</text>"),
            std::string::npos)
      << svg;
}

TEST(EMFPlus, WorldTransformAppliesToFills) {
  Emf e;
  std::string t;
  // The matrix doubles and then shifts by 10: x is 2 * 1 + 10 = 12, y is 2 * 2 + 10 = 14, and the
  // size 3 x 4 becomes 6 x 8.
  t += PlusRec(0x402A, 0, Fs({2, 0, 0, 2, 10, 10}));
  t += FillRect(0x8000, 0xFF000000);
  // This record resets the transform, so the second fill has to come out at its own coordinates
  // again.
  t += PlusRec(0x402B, 0, "");
  t += FillRect(0x8000, 0xFFFFFFFF);
  e.Plus(t);
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("<rect x=\"12\" y=\"14\" width=\"6\" height=\"8\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\""), std::string::npos) << svg;
}

TEST(EMFPlus, PathSubpathEndsCloseTheFigure) {
  std::string path;
  Put32(path, 0xDBC01002);
  Put32(path, 4);
  Put32(path, 0);
  path += Fs({0, 0, 10, 0, 10, 10, 20, 20});
  // There is one type byte per point: 0 starts a figure, 1 is a line, and 0x80 added to it closes
  // the figure. The explicit length is needed because the bytes begin with a zero, which would end
  // a plain C string.
  path += std::string("\x00\x01\x81\x00", 4);
  Emf e;
  // The path id 2 is in the low byte of the flags, and 0x8000 again makes the payload word a
  // colour.
  e.Plus(Object(2, 3, path) + PlusRec(0x4014, 0x8002, I32s({int32_t(0xFF000000)})));
  const std::string svg = Utf8(Svg(e.Build()));
  // The first z comes from the 0x81 of the third point. The lone fourth point starts a new figure,
  // which the fill closes although its type byte has no close bit.
  EXPECT_NE(svg.find("d=\"M0 0 10 0 10 10zM20 20z\""), std::string::npos) << svg;
  EXPECT_EQ(Count(svg, "z\""), 1);
}

TEST(EMFPlus, EmbeddedEMFDrawnByPointsIsInlinedAsGroup) {
  Emf inner;
  // The payload is the bounds, a count of 2 and the points (0, 0) and (5, 5): a single line, so
  // that the inner metafile has something to draw.
  inner.Rec(4, I32s({0, 0, 0, 0, 2, 0, 0, 5, 5}));
  const std::string innerBytes = inner.Build();
  std::string img;
  Put32(img, 0xDBC01002);
  Put32(img, 2);  // metafile
  Put32(img, 3);  // EMF
  Put32(img, uint32_t(innerBytes.size()));
  img += innerBytes;
  std::string draw = I32s({0, 2});
  draw += Fs({0, 0, 100, 100});
  Put32(draw, 3);
  // The three points are where the top left, top right and bottom left corners of the source
  // rectangle go. The first gives the translation (10, 20); the scales are (60 - 10) / 100 and (70
  // - 20) / 100, both .5.
  draw += Fs({10, 20, 60, 20, 10, 70});
  Emf e;
  e.Plus(Object(4, 5, img) + PlusRec(0x401B, 4, draw));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("<g "), std::string::npos) << svg;
  EXPECT_NE(svg.find("transform=\"translate(10, 20) scale(.5, .5)\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  // A single svg element shows that the inner picture went in as a group and not as a nested
  // document.
  EXPECT_EQ(Count(svg, "<svg"), 1) << svg;
}

TEST(EMFPlus, NestedMetafilesStopAtTheDepthLimit) {
  // Each level embeds the one below it and draws it.
  std::string bytes;
  {
    Emf leaf;
    leaf.Plus(FillRect(0x8000, 0xFF00FF00));
    bytes = leaf.Build();
  }
  // Each pass wraps the bytes of the previous one and then replaces them, so the green leaf ends
  // up six levels below the outermost metafile.
  for (int level = 0; level < 6; ++level) {
    std::string img;
    Put32(img, 0xDBC01002);
    Put32(img, 2);
    Put32(img, 3);
    Put32(img, uint32_t(bytes.size()));
    img += bytes;
    std::string draw = I32s({0, 2});
    draw += Fs({0, 0, 100, 100});
    Put32(draw, 3);
    draw += Fs({0, 0, 100, 0, 0, 100});
    Emf e;
    e.Plus(Object(0, 5, img) + PlusRec(0x401B, 0, draw));
    bytes = e.Build();
  }
  const std::string svg = Utf8(Svg(bytes));
  // Reaching the limit must not spoil the outer picture: the document is still closed properly.
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_EQ(svg.find("#00ff00"), std::string::npos);  // six levels down: not played
  EXPECT_LE(Count(svg, "<g "), THtEMFImage::kMaxDepth);
}

TEST(EMFPlus, ObjectIdsOutsideTheTableDrawNothing) {
  Emf e;
  // The ids 200, 0xFE and 0xFF name a brush, a path and an image that were never stored. The
  // rectangle is still written, with a fill whose alpha is 0, whereas the path and the image leave
  // no element at all.
  e.Plus(FillRect(0, 200) + PlusRec(0x4014, 0x80FE, I32s({0})) +
         PlusRec(0x401A, 0x00FF, std::string(44, '\0')));
  const std::string svg = Utf8(Svg(e.Build()));
  EXPECT_NE(svg.find("fill=\"#00000000\""), std::string::npos) << svg;  // colour 0
  EXPECT_EQ(svg.find("<path"), std::string::npos);
  EXPECT_EQ(svg.find("<image"), std::string::npos);
}

}  // namespace

namespace {

// The header gives 2 x 2 pixels and 8 bytes per row. The bitmap type then tells whether the bytes
// are raw pixels (0) or a compressed file (1).
std::string BitmapImage(uint32_t bitmapType, const std::string& bytes) {
  std::string img;
  Put32(img, 0xDBC01002);
  Put32(img, 1);  // bitmap
  img += I32s({2, 2, 8, 0x26200A, int32_t(bitmapType)});
  return img + bytes;
}

TEST(EMFPlus, DrawImageEmbedsCompressedBitmapsAtTheTransformedRectangle) {
  struct Case {
    uint32_t bitmapType;
    std::string bytes;
    const char* kind;
  };
  // The payloads are just the first bytes of a PNG or JPEG file, so the kind has to be recognised
  // from the signature without decoding. A null kind means that no image is expected.
  const Case cases[] = {
      {1, "\x89PNG\r\n", "PNG"},
      {1, "\xFF\xD8\xFF\xE0", "JPEG"},
      {0, "rawpixels", nullptr},
  };
  for (const Case& c : cases) {
    std::string draw = I32s({0, 2});
    draw += Fs({0, 0, 2, 2});
    draw += Fs({5, 5, 10, 20});
    Emf e;
    // The transform must precede the draw record to affect it. It doubles the target rectangle 5,
    // 5, 10, 20 into 10, 10, 20, 40.
    e.Plus(Object(7, 5, BitmapImage(c.bitmapType, c.bytes)) +
           PlusRec(0x402A, 0, Fs({2, 0, 0, 2, 0, 0})) + PlusRec(0x401A, 7, draw));
    const std::string svg = Utf8(Svg(e.Build()));
    if (!c.kind) {
      EXPECT_EQ(svg.find("<image"), std::string::npos) << svg;
      continue;
    }
    EXPECT_NE(svg.find("<image x=\"10\" y=\"10\" width=\"20\" height=\"40\""), std::string::npos)
        << svg;
    EXPECT_NE(svg.find(std::string("data:image/") + c.kind + ";base64,"), std::string::npos) << svg;
  }
}

}  // namespace
