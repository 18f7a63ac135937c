// Image XObjects and inline images of the PDF reader: placement, pass-through
// JPEGs, decoding, masks, resource names and inline-image data.
#include <gtest/gtest.h>

#include "pdf/content/pdf_images.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf_images_test_util.h"

using namespace ht;
using namespace pdftest;

namespace {

// Checks how the reader turns images into SVG pictures, each test on a small document built in
// memory. Load makes a one-page file from a content stream and image objects, Svg draws it,
// Pictures pulls the data URIs out of the SVG text and DecodePicture turns their bytes back into
// pixels. Some tests also look into the stream object afterwards; they must draw first, because
// drawing is what gives it its Image. An image that gives no data still leaves a picture with
// empty bytes, which is different from no picture at all.
struct ImagesTest : CodecFixture {};

// Two lower-case digits a byte, for ASCIIHex data. The loop variable is unsigned so that a byte
// such as 0xff shifts down to 15 and not to a negative index.
std::string Hex(const std::string& S) {
  static const char d[] = "0123456789abcdef";
  std::string r;
  for (unsigned char c : S) r += {d[c >> 4], d[c & 15]};
  return r;
}

// Red grows with x and green with y, so a swapped axis would show. Alpha is left at zero because
// MakeJPEG sets it. The factor 40 fits a byte up to position 6.
uint32_t RGBPixel(int x, int y) {
  return uint32_t(x * 40) << 16 | uint32_t(y * 40) << 8 | 0x80;
}

}  // namespace

TEST_F(ImagesTest, UprightJPEGPassesThroughWithItsBoxOnLetter) {
  const std::string jpeg = MakeJPEG(6, 3, RGBPixel);
  Load("q 200 0 0 100 72 600 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>",
       {{10, Stream("/Type /XObject /Subtype /Image /Width 6 /Height 3 /ColorSpace /DeviceRGB "
                    "/BitsPerComponent 8 /Filter /DCTDecode",
                    jpeg)}});
  const std::string svg = Svg();
  // Points become pixels at 96 / 72, and y is measured from the top of the page: x is 72 * 4 / 3 =
  // 96, y is (792 - 600 - 100) * 4 / 3 = 122.67, and the size 200 x 100 becomes 266.67 x 133.33.
  EXPECT_NE(svg.find("<image x=\"96\" y=\"122.67\" style=\"width:266.67px;height:133.33px\" "
                     "xlink:href=\"data:image/jpeg;base64,"),
            std::string::npos)
      << svg;
  const auto pics = Pictures(svg);
  ASSERT_EQ(pics.size(), 1u);
  EXPECT_EQ(pics[0].Bytes, jpeg);
}

TEST_F(ImagesTest, RotatedAndMirroredImagesGetATransform) {
  // A quarter turn, then a mirror image with negative width. Neither can be written as a plain box
  // with x, y, width and height.
  for (const char* cm : {"0 100 -100 0 300 300 cm", "-100 0 0 100 300 300 cm"}) {
    Load(std::string("q ") + cm + " /Im1 Do Q", "/XObject <</Im1 10 0 R>>",
         {{10, Stream("/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8",
                      "\x10\xf0")}});
    const std::string svg = Svg();
    EXPECT_NE(svg.find("<image preserveAspectRatio=\"none\" transform=\"matrix("),
              std::string::npos)
        << cm << svg;
  }
}

TEST_F(ImagesTest, ImageInsideARectangularClipNeedsNoGroup) {
  const std::map<int, std::string> img{
      {10, Stream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                  "/BitsPerComponent 8",
                  "\x80")}};
  // Inside the clip (within a pixel), then wider than it.
  Load("q 100 100 200 200 re W n 200 0 0 200 100 100 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>", img);
  std::string svg = Svg();
  // The image covers 100 to 300 both ways, exactly the clip rectangle, so clipping would cut
  // nothing off.
  EXPECT_EQ(svg.find("clip-path"), std::string::npos) << svg;
  Load("q 100 100 200 200 re W n 300 0 0 300 50 50 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>", img);
  svg = Svg();
  // This one covers 50 to 350 and sticks out on all sides, so the clip has to be written.
  EXPECT_NE(svg.find("clip-path"), std::string::npos) << svg;
}

TEST_F(ImagesTest, AsciiHexAloneGivesAnEmptyPicture) {
  Load("q 10 0 0 10 0 0 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>",
       {{10, Stream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                    "80>")}});
  const std::string svg = Svg();
  // The quote right after the comma means that the image element is there but carries no data.
  EXPECT_NE(svg.find("base64,\""), std::string::npos) << svg;
}

TEST_F(ImagesTest, FlateImagesDecodeToTheirColours) {
  struct Case {
    const char* Name;
    std::string Dict;
    std::string Data;
    std::vector<uint32_t> Expected;  // RRGGBB of the 2 x 1 pixels
  };
  // Data with zero bytes is given with its length, since a plain literal would end at the first
  // zero. The packed cases read from the high bit down: 0x40 is 01000000, so the two 1-bit pixels
  // are 0 and 1; 0x0f gives the 4-bit levels 0 and 15. Decode [1 0] swaps black and white. In the
  // CMYK case full black ink alone is expected as 231f20, not as pure black.
  const std::vector<Case> cases = {
      {"gray", "/ColorSpace /DeviceGray /BitsPerComponent 8", std::string("\x00\xff", 2),
       {0x000000, 0xffffff}},
      {"rgb", "/ColorSpace /DeviceRGB /BitsPerComponent 8", std::string("\xff\x00\x00\x00\x00\xff", 6),
       {0xff0000, 0x0000ff}},
      {"indexed", "/ColorSpace [/Indexed /DeviceRGB 1 <00ff00ff00ff>] /BitsPerComponent 8",
       std::string("\x00\x01", 2), {0x00ff00, 0xff00ff}},
      {"1-bit", "/ColorSpace /DeviceGray /BitsPerComponent 1", "\x40", {0x000000, 0xffffff}},
      {"1-bit Decode [1 0]", "/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]", "\x40",
       {0xffffff, 0x000000}},
      {"4-bit", "/ColorSpace /DeviceGray /BitsPerComponent 4", "\x0f", {0x000000, 0xffffff}},
      {"cmyk", "/ColorSpace /DeviceCMYK /BitsPerComponent 8",
       std::string("\x00\x00\x00\x00\x00\x00\x00\xff", 8), {0xffffff, 0x231f20}},
  };
  for (const Case& c : cases) {
    Load("q 2 0 0 1 0 0 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>",
         {{10, Stream("/Subtype /Image /Width 2 /Height 1 " + c.Dict, c.Data)}});
    // The SVG text is not needed; the call is made so that the stream object gets its Image, which
    // is asserted below.
    Svg();
    auto* s = dynamic_cast<TPDFStreamObject*>(
        dynamic_cast<TPDFIndirectObject*>(doc->GetObject(10))->Value.get());
    ASSERT_TRUE(s && s->Image) << c.Name;
    TPDFImage image(s, nullptr);
    // Drawing empties the stream's data once the picture exists, as AnImageUsedTwiceDecodesOnce
    // checks, so the samples are put back before a second image object decodes them.
    s->Data = std::string(c.Data);
    s->Decoded = true;
    image.Decode();
    ASSERT_TRUE(image.Decoded) << c.Name;
    THtBitmapData& b = image.Bitmap();
    ASSERT_EQ(b.Width(), 2) << c.Name;
    b.Convertto32(nullptr);
    for (int x = 0; x < 2; ++x) {
      // Without the alpha bits, the shift by 16 below leaves red alone.
      const uint32_t p = Pixel(b, x, 0) & 0xFFFFFF;
      // CMYK goes through the ink model; allow it a little.
      EXPECT_NEAR(int(p >> 16), int(c.Expected[size_t(x)] >> 16), 2) << c.Name << " x " << x;
      EXPECT_NEAR(int(p >> 8 & 255), int(c.Expected[size_t(x)] >> 8 & 255), 2) << c.Name;
      EXPECT_NEAR(int(p & 255), int(c.Expected[size_t(x)] & 255), 2) << c.Name;
    }
  }
}

TEST_F(ImagesTest, MasksMakeTransparentPNGs) {
  struct Case {
    const char* Name;
    std::string Dict;
    std::string Data;
    // Colour operator put before the image; only the stencil needs one, as the other cases bring
    // their own colours.
    std::string Fill;
    std::vector<uint32_t> Expected;  // ARGB of the 2 x 1 pixels
  };
  const std::string smask =
      Stream("/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
             std::string("\x00\xff", 2));
  // A stencil paints where the bit is 0, so 0x40 gives a red pixel and then a clear one. A Mask
  // array holds a lowest and highest value for each component, and pixels inside all the ranges
  // vanish: black in the RGB case, 255 in the gray one. An SMask is read as alpha: object 11 has 0
  // then 255, and object 12 has the bits 1 then 0, so the clear pixel changes sides.
  const std::vector<Case> cases = {
      {"red ImageMask", "/ImageMask true", "\x40", "1 0 0 rg", {0xffff0000, 0x00000000}},
      {"Mask [0 0 0 0 0 0]", "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 0 0 0 0 0]",
       std::string("\x00\x00\x00\x10\x20\x30", 6), "", {0x00000000, 0xff102030}},
      {"Mask [255 255] on gray", "/ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [255 255]",
       std::string("\xff\x40", 2), "", {0x00000000, 0xff404040}},
      {"SMask", "/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 11 0 R",
       std::string("\x40\x40", 2), "", {0x00404040, 0xff404040}},
      {"1-bit SMask", "/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 12 0 R",
       std::string("\x40\x40", 2), "", {0xff404040, 0x00404040}},
  };
  for (const Case& c : cases) {
    // Both soft masks are in every file; a case uses one only if its dictionary refers to it.
    Load("q " + c.Fill + " 2 0 0 1 0 0 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>",
         {{10, Stream("/Subtype /Image /Width 2 /Height 1 " + c.Dict, c.Data)},
          {11, smask},
          {12, Stream("/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 1",
                      "\x80")}});
    const auto pics = Pictures(Svg());
    ASSERT_EQ(pics.size(), 1u) << c.Name;
    EXPECT_EQ(pics[0].Media, "image/png") << c.Name;
    auto b = DecodePicture(pics[0].Bytes);
    ASSERT_TRUE(b) << c.Name;
    ASSERT_EQ(b->Width(), 2) << c.Name;
    for (int x = 0; x < 2; ++x) {
      const uint32_t p = Pixel(*b, x, 0);
      // The colour under a fully clear pixel cannot be seen, so only its alpha is compared; other
      // pixels must match in all four channels.
      if ((c.Expected[size_t(x)] >> 24) == 0)
        EXPECT_EQ(p >> 24, 0u) << c.Name << " x " << x;
      else
        EXPECT_EQ(p, c.Expected[size_t(x)]) << c.Name << " x " << x;
    }
  }
}

TEST_F(ImagesTest, ALargerSMaskScalesTheImageUp) {
  Load("q 2 0 0 1 0 0 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>",
       {{10, Stream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8 /SMask 11 0 R",
                    "\x40")},
        {11, Stream("/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8",
                    std::string("\x00\xff\x00\xff\x00\xff\x00\xff", 8))}});
  const auto pics = Pictures(Svg());
  ASSERT_EQ(pics.size(), 1u);
  auto b = DecodePicture(pics[0].Bytes);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Width(), 4);
  // The image is 1 x 1 and the mask 4 x 2, yet the result is 4 x 4: the larger factor, 4 from the
  // width, applies to both directions, so the picture keeps its proportions.
  EXPECT_EQ(b->Height(), 4);
  // The mask's first row starts with 0 and 255: the first pixel is clear, the second shows the
  // image's gray 0x40 in full.
  EXPECT_EQ(Pixel(*b, 0, 0) >> 24, 0u);
  EXPECT_EQ(Pixel(*b, 1, 0), 0xff404040u);
}

TEST_F(ImagesTest, StencilResourceNamesCarryEachFillColour) {
  Load("q 1 0 0 rg 2 0 0 1 0 0 cm /Im1 Do Q q 0 0 1 rg 2 0 0 1 0 10 cm /Im1 Do Q",
       "/XObject <</Im1 12 0 R>>",
       {{12, Stream("/Subtype /Image /Width 2 /Height 1 /ImageMask true", "\x40")}});
  // Load makes a new document, so these settings have to come after it and before Svg. With
  // embedding off, the SVG holds links, each the prefix followed by the picture's name.
  doc->EmbedImages = false;
  doc->ImagePrefix = u"img/";
  const std::string svg = Svg();
  // The name is the object number and the fill colour in hex. With the number alone, both uses of
  // the stencil would share one picture and one colour.
  EXPECT_NE(svg.find("xlink:href=\"img/12.ff0000\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("xlink:href=\"img/12.0000ff\""), std::string::npos) << svg;
  // The picture is asked for by its name without the prefix, after drawing has made the names
  // known.
  const std::string red = doc->GetEmbeddedData(u"12.ff0000");
  const std::string blue = doc->GetEmbeddedData(u"12.0000ff");
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(blue.empty());
  EXPECT_NE(red, blue);
  auto r = DecodePicture(red);
  auto b = DecodePicture(blue);
  ASSERT_TRUE(r && b);
  EXPECT_EQ(Pixel(*r, 0, 0), 0xffff0000u);
  EXPECT_EQ(Pixel(*b, 0, 0), 0xff0000ffu);
  // The second bit is 1, which a stencil leaves unpainted.
  EXPECT_EQ(Pixel(*r, 1, 0) >> 24, 0u);
  // Embedded, the second use shows in its own colour as well.
  Load("q 1 0 0 rg 2 0 0 1 0 0 cm /Im1 Do Q q 0 0 1 rg 2 0 0 1 0 10 cm /Im1 Do Q",
       "/XObject <</Im1 12 0 R>>",
       {{12, Stream("/Subtype /Image /Width 2 /Height 1 /ImageMask true", "\x40")}});
  const auto pics = Pictures(Svg());
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(Pixel(*DecodePicture(pics[1].Bytes), 0, 0), 0xff0000ffu);
}

TEST_F(ImagesTest, AJPEGWithASoftMaskBecomesAPNG) {
  const std::string jpeg = MakeJPEG(2, 2, [](int, int) { return 0xFFFFFFu; });
  Load("q 10 0 0 10 0 0 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>",
       {{10, Stream("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                    "/BitsPerComponent 8 /Filter /DCTDecode /SMask 11 0 R",
                    jpeg)},
        {11, Stream("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8",
                    std::string("\xff\xff\xff\x00", 4))}});
  const auto pics = Pictures(Svg());
  ASSERT_EQ(pics.size(), 1u);
  // A JPEG with a soft mask is decoded and written as PNG with the mask as alpha.
  EXPECT_EQ(pics[0].Media, "image/png");
  auto b = DecodePicture(pics[0].Bytes);
  ASSERT_TRUE(b);
  EXPECT_EQ(Pixel(*b, 1, 1) >> 24, 0u);
  EXPECT_EQ(Pixel(*b, 0, 0) >> 24, 255u);
}

TEST_F(ImagesTest, AnImageUsedTwiceDecodesOnce) {
  Load("q 10 0 0 10 0 0 cm /Im1 Do Q q 10 0 0 10 50 50 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>",
       {{10, Stream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8",
                    "\x80")}});
  const std::string svg = Svg();
  const auto pics = Pictures(svg);
  ASSERT_EQ(pics.size(), 2u);
  // Both uses go through the one stream object and the Image kept on it.
  EXPECT_EQ(pics[0].Bytes, pics[1].Bytes);
  auto* s = dynamic_cast<TPDFStreamObject*>(
      dynamic_cast<TPDFIndirectObject*>(doc->GetObject(10))->Value.get());
  ASSERT_TRUE(s && s->Image);
  // Prepared stays set on the shared Image after drawing, while the stream's samples are let go.
  EXPECT_TRUE(s->Image->Prepared);
  // The decoded data went once the picture existed.
  EXPECT_TRUE(s->Data.empty());
}

TEST_F(ImagesTest, InlineImages) {
  struct Case {
    const char* Name;
    std::string Content;
    int Width;
    std::vector<int> Gray;  // expected gray levels of the first row, -1: no picture bytes
  };
  std::string sixteen;
  // Sixteen gray levels, 0 to 240 in steps of 16, make a 4 x 4 picture whose first row is 0, 16,
  // 32, 48.
  for (int i = 0; i < 16; ++i) sixteen += char(i * 16);
  std::string withEI = sixteen;
  // Puts the end marker and a space at the start of the second row. A reader that stopped there
  // would lose most of the samples; the first row stays as it was.
  withEI[4] = 'E';
  withEI[5] = 'I';
  withEI[6] = ' ';
  // One sample short, so in the CR LF case the CR, value 13, is taken as the sixteenth sample and
  // lands at 3, 3.
  std::string fifteen = sixteen.substr(0, 15);
  const std::vector<Case> cases = {
      {"W 4 H 4 CS G BPC 8", "BI /W 4 /H 4 /CS /G /BPC 8 ID\n" + sixteen + "\nEI Q", 4,
       {0, 16, 32, 48}},
      {"CR LF keeps the CR", "BI /W 4 /H 4 /CS /G /BPC 8 ID " + fifteen + "\r\nEI Q", 4,
       {0, 16, 32, 48}},
      {"EI inside data", "BI /W 4 /H 4 /CS /G /BPC 8 ID\n" + withEI + "\nEI Q", 4,
       {0, 16, 32, 48}},
      {"F /AHx", "BI /W 4 /H 1 /CS /G /BPC 8 /F /AHx ID\n00102030>\nEI Q", 4, {-1}},
      {"no ID", "BI /W 4 /H 1 /CS /G /BPC 8 Q", 4, {}},
  };
  for (const Case& c : cases) {
    Load("q 40 0 0 40 0 0 cm " + c.Content, "");
    const std::string svg = Svg();
    const auto pics = Pictures(svg);
    // An empty list expects no picture at all, as in the case without ID; a first level of -1
    // expects a picture without bytes.
    if (c.Gray.empty()) {
      EXPECT_TRUE(pics.empty()) << c.Name;
      continue;
    }
    ASSERT_EQ(pics.size(), 1u) << c.Name << svg;
    if (c.Gray[0] < 0) {
      EXPECT_TRUE(pics[0].Bytes.empty()) << c.Name;
      continue;
    }
    EXPECT_EQ(pics[0].Media, "image/png") << c.Name;
    auto b = DecodePicture(pics[0].Bytes);
    ASSERT_TRUE(b) << c.Name;
    ASSERT_EQ(b->Width(), c.Width) << c.Name;
    // The pixels are gray, so comparing the lowest channel, blue, is enough.
    for (size_t x = 0; x < c.Gray.size(); ++x)
      EXPECT_EQ(Pixel(*b, int(x), 0) & 255, uint32_t(c.Gray[x])) << c.Name << " x " << x;
    if (std::string(c.Name) == "CR LF keeps the CR") {
      EXPECT_EQ(Pixel(*b, 3, 3) & 255, 13u) << c.Name;
    }
    if (std::string(c.Name) == "EI inside data") {
      EXPECT_EQ(Pixel(*b, 1, 1) & 255, uint32_t('I')) << c.Name;
    }
  }
}

TEST_F(ImagesTest, InlineFilterAbbreviationsInAnArrayStayAsWritten) {
  // [/AHx /DCT]: the last filter stays "DCT", which decodes to nothing.
  const std::string jpeg = MakeJPEG(2, 2, RGBPixel);
  // The JPEG is written as hex digits, and the > before EI ends them for the ASCIIHex filter.
  Load("q 40 0 0 40 0 0 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F [/AHx /DCT] ID\n" + Hex(jpeg) +
           ">\nEI Q",
       "");
  const auto pics = Pictures(Svg());
  ASSERT_EQ(pics.size(), 1u);
  EXPECT_TRUE(pics[0].Bytes.empty());
  // The full names pass the JPEG through.
  Load("q 40 0 0 40 0 0 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F [/AHx /DCTDecode] ID\n" + Hex(jpeg) +
           ">\nEI Q",
       "");
  const auto full = Pictures(Svg());
  ASSERT_EQ(full.size(), 1u);
  // Equal bytes show that /AHx was undone inside the array as well; between the two documents only
  // the name of the last filter differs.
  EXPECT_EQ(full[0].Bytes, jpeg);
}

TEST_F(ImagesTest, OversizedImagesStayUndecoded) {
  // The size claims 10^12 samples, more than 32 bits can count, while the stream holds one byte.
  Load("q 10 0 0 10 0 0 cm /Im1 Do Q", "/XObject <</Im1 10 0 R>>",
       {{10, Stream("/Subtype /Image /Width 1000000 /Height 1000000 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8",
                    "\x80")}});
  const auto pics = Pictures(Svg());
  ASSERT_EQ(pics.size(), 1u);
  // The image is still placed on the page, only without any data.
  EXPECT_TRUE(pics[0].Bytes.empty());
}

// The type is told from the first bytes alone. JPEG and JPEG 2000 data both start with 0xff here,
// so the second byte has to decide; empty data gets the fallback image/bitmap.
TEST(PDFImageMediaType, BySignature) {
  EXPECT_EQ(U8(PDFImageMediaType("\xff\xd8\xff")), "image/jpeg");
  EXPECT_EQ(U8(PDFImageMediaType("\x89PNG\r\n")), "image/png");
  EXPECT_EQ(U8(PDFImageMediaType("\xff\x4f\xff\x51")), "image/jp2");
  EXPECT_EQ(U8(PDFImageMediaType("")), "image/bitmap");
}
