// PDF images against outside readers: pdfimages (poppler-utils) for the image
// list and the stored JPEG, python3-pikepdf for decoded pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "core/io/zip.h"
#include "pdf/content/pdf_images.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf_images_test_util.h"
#include "test_util.h"

using namespace ht;
using namespace pdftest;

namespace {

// Builds one page with six 7 x 5 images and compares what the reader makes of them with what
// pdfimages and pikepdf say. The fixture puts the same objects into two places: the loaded
// document, which the reader's classes work on, and a file on disk, which the outside programs
// open. Images are matched by object number where the tool prints one and by their order on the
// page otherwise. A last test stands apart and makes its CMYK JPEG with ImageMagick. Tests whose
// tools are not installed are skipped.
bool Have(const char* Tool) {
  return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Deflate(const std::string& S) {
  TBytes out;
  THtZIP::ZCompress(TBytes(S.begin(), S.end()), out);
  return std::string(out.begin(), out.end());
}

// One image of the fixture page. Empty Data tells SetUp to make the stream itself; JPEG allows the
// pixel comparison a small difference.
struct TFixtureImage {
  int Number;
  const char* Name;
  std::string Dict;
  std::string Data;  // the stored stream data
  bool JPEG = false;
};

std::vector<TFixtureImage> FixtureImages() {
  const int w = 7, h = 5;
  std::string gray, rgb, index, bits;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The largest sample is 6 * 36 + 4 * 7 = 244, so no value wraps round in a byte and each
      // pixel has a level of its own.
      gray += char(x * 36 + y * 7);
      rgb += {char(x * 36), char(y * 50), char(255 - x * 30)};
      // Stays within 0 to 2, the three entries of the palette below (red, green, blue); the pixel
      // at 3, 1 gets 4 % 3 = 1, green.
      index += char((x + y) % 3);
    }
    bits += {char(0xA5 ^ y), char(0x3C << (y % 2))};
  }
  const std::string head = "/Type /XObject /Subtype /Image /Width 7 /Height 5 ";
  // The order counts: SetUp draws the images in this order, and StoredJPEGIsWhatPdfimagesExtracts
  // takes the RGB JPEG by its index 4. The numbers 10 to 15 keep clear of the catalog, page tree,
  // page and content objects.
  return {
      {10, "gray", head + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
       Deflate(gray)},
      {11, "rgb", head + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
       Deflate(rgb)},
      {12, "indexed",
       head + "/ColorSpace [/Indexed /DeviceRGB 2 <ff000000ff000000ff>] /BitsPerComponent 8 "
              "/Filter /FlateDecode",
       Deflate(index)},
      {13, "1-bit", head + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
       Deflate(bits)},
      {14, "rgb jpeg", head + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
       MakeJPEG(7, 5, [](int x, int y) { return uint32_t(x * 36) << 16 | uint32_t(y * 50) << 8; }),
       true},
      {15, "gray jpeg", head + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
       std::string(), true},
  };
}

struct ImagesOracle : CodecFixture {
  void SetUp() override {
    // The base class registers the image converter. It comes before the skip, since GoogleTest
    // calls TearDown, which unregisters it, for a skipped test too.
    CodecFixture::SetUp();
    if (!Have("pdfimages")) GTEST_SKIP() << "pdfimages (poppler-utils) is not installed";
    images = FixtureImages();
    // A gray JPEG: the codec writes RGB; one made by Ghostscript-free means is
    // taken from pikepdf's Pillow when it is there.
    std::string content, names;
    std::map<int, std::string> extra;
    for (size_t i = 0; i < images.size(); ++i) {
      TFixtureImage& im = images[i];
      // True for the gray JPEG alone. The script computes the same levels as the gray samples of
      // FixtureImages and writes the file's raw bytes to standard output.
      if (im.Data.empty()) {
        const std::string py = httest::TempFile(
            "gray.py",
            "import io,sys\nfrom PIL import Image\nim=Image.new('L',(7,5))\n"
            "im.putdata([x*36+y*7 for y in range(5) for x in range(7)])\n"
            "b=io.BytesIO()\nim.save(b,'JPEG',quality=95)\nsys.stdout.buffer.write(b.getvalue())\n");
        im.Data = httest::RunCommand(std::string(httest::Python()) + " " + py);
      }
      extra[im.Number] = Stream(im.Dict, im.Data);
      names += "/Im" + std::to_string(im.Number) + " " + std::to_string(im.Number) + " 0 R ";
      // Each image is 70 wide and starts 80 after the one before, so none overlap: the last, i =
      // 5, runs from 420 to 490 on a page 612 wide.
      content += "q 70 0 0 50 " + std::to_string(20 + 80 * int(i)) + " 600 cm /Im" +
                 std::to_string(im.Number) + " Do Q ";
    }
    Load(content, "/XObject <<" + names + ">>", extra);
    // Load takes its map by value and adds the content as object 9 to its own copy, so this map
    // needs the content stream again for the file on disk.
    extra[9] = Stream("", content);
    bytes = PagesFile({"/MediaBox [0 0 612 792] /Contents 9 0 R /Resources <</XObject <<" +
                       names + ">>>>"},
                      extra);
    path = httest::TempFile("images.pdf", bytes);
  }
  // Gives the stream object of that number, or null when the object is missing or is not a stream.
  // The document goes on owning it, so the pointer must not outlive doc.
  TPDFStreamObject* StreamOf(int Number) {
    auto* ind = dynamic_cast<TPDFIndirectObject*>(doc->GetObject(Number));
    return ind ? dynamic_cast<TPDFStreamObject*>(ind->Value.get()) : nullptr;
  }
  std::vector<TFixtureImage> images;
  // The file as text and the place it was written to; the outside programs get the path.
  std::string bytes, path;
};

}  // namespace

TEST_F(ImagesOracle, ListMatchesPdfimages) {
  const std::string list = httest::RunCommand("pdfimages -list " + path);
  std::istringstream in(list);
  std::string line;
  // The first two lines of the list are the column heads and a rule of dashes.
  std::getline(in, line);
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
    f >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object;
    ASSERT_LT(size_t(rows), images.size()) << list;
    // The object column leads back to the reader's own stream, so the values compared belong to
    // the same image whatever the order of the rows.
    TPDFStreamObject* s = StreamOf(std::stoi(object));
    ASSERT_TRUE(s) << line;
    // The four values are read straight after construction, with no call of Decode.
    TPDFImage image(s, nullptr);
    EXPECT_EQ(std::to_string(image.Width), width) << line;
    EXPECT_EQ(std::to_string(image.Height), height) << line;
    EXPECT_EQ(std::to_string(image.Components), comp) << line;
    EXPECT_EQ(std::to_string(image.BitsPerComponent), bpc) << line;
    ++rows;
  }
  // Catches missing rows, and also an empty list, for which the loop above checks nothing.
  EXPECT_EQ(size_t(rows), images.size()) << list;
}

TEST_F(ImagesOracle, StoredJPEGIsWhatPdfimagesExtracts) {
  const std::string dir = httest::TempDir() + "jpg";
  // With -j pdfimages writes a DCT stream as a .jpg file instead of converting it.
  httest::RunCommand("mkdir -p " + dir + " && pdfimages -j " + path + " " + dir + "/im");
  const auto pics = Pictures(Svg());
  ASSERT_EQ(pics.size(), images.size());
  // The fifth image is the RGB JPEG: pdfimages writes it as im-004.jpg.
  const std::string jpg = httest::ReadFile(dir + "/im-004.jpg");
  ASSERT_FALSE(jpg.empty());
  EXPECT_EQ(pics[4].Media, "image/jpeg");
  // Equal bytes show that the JPEG was copied into the SVG; encoding it again would change them.
  EXPECT_EQ(pics[4].Bytes, jpg);
}

TEST_F(ImagesOracle, DecodedPixelsMatchPikepdf) {
  if (std::system((std::string(httest::Python()) + " -c 'import pikepdf' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-pikepdf is not installed";
  // Prints a line for each object number given: the number, then the pixels as RGB in hex, six
  // digits a pixel, rows from the top.
  const std::string py = httest::TempFile(
      "pixels.py",
      "import sys, pikepdf\nfrom pikepdf import PdfImage\npdf = pikepdf.open(sys.argv[1])\n"
      "for n in sys.argv[2:]:\n"
      "    im = PdfImage(pdf.get_object((int(n), 0))).as_pil_image().convert('RGB')\n"
      "    print(n, im.tobytes().hex())\n");
  std::string args;
  for (const TFixtureImage& im : images) args += " " + std::to_string(im.Number);
  const std::string out =
      httest::RunCommand(std::string(httest::Python()) + " " + py + " " + path + args);
  std::istringstream in(out);
  std::string n, hex;
  int checked = 0;
  while (in >> n >> hex) {
    const int number = std::stoi(n);
    const TFixtureImage* fixture = nullptr;
    for (const TFixtureImage& im : images)
      if (im.Number == number) fixture = &im;
    ASSERT_TRUE(fixture);
    TPDFStreamObject* s = StreamOf(number);
    ASSERT_TRUE(s);
    TPDFImage image(s, nullptr);
    image.Decode();
    ASSERT_TRUE(image.Decoded) << fixture->Name;
    THtBitmapData& b = image.Bitmap();
    ASSERT_EQ(b.Width(), 7) << fixture->Name;
    b.Convertto32(nullptr);
    // Two JPEG decoders may round differently by one level; the Flate images lose nothing and must
    // match exactly.
    const int tolerance = fixture->JPEG ? 1 : 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const uint32_t p = Pixel(b, x, y);
        // Start of the pixel's six digits: x = 2, y = 1 gives (7 + 2) * 6 = 54. The last pixel
        // starts at 204 and ends at 210, the full length.
        const size_t at = size_t((y * 7 + x) * 6);
        ASSERT_LE(at + 6, hex.size());
        const int r = std::stoi(hex.substr(at, 2), nullptr, 16);
        const int g = std::stoi(hex.substr(at + 2, 2), nullptr, 16);
        const int bl = std::stoi(hex.substr(at + 4, 2), nullptr, 16);
        EXPECT_NEAR(int(p >> 16 & 255), r, tolerance) << fixture->Name << " " << x << "," << y;
        EXPECT_NEAR(int(p >> 8 & 255), g, tolerance) << fixture->Name << " " << x << "," << y;
        EXPECT_NEAR(int(p & 255), bl, tolerance) << fixture->Name << " " << x << "," << y;
      }
    ++checked;
  }
  // If the script stops early, the loop just sees fewer pairs, so the count has to be checked.
  EXPECT_EQ(size_t(checked), images.size()) << out;
}

// A CMYK JPEG with the Adobe marker and inverted samples, as ImageMagick and
// Photoshop write it: not passed through (browsers take no CMYK) but decoded,
// inverted, converted and re-encoded as JPEG. Its colours are those of a Flate
// image of the same CMYK samples as Pillow decodes them (Pillow undoes the
// inversion by the marker), within what two JPEG passes change; a Decode array
// [1 0 1 0 1 0 1 0] beside it changes nothing.
TEST(ImagesCMYKOracle, AdobeInvertedCMYKJPEGIsReencodedAsJPEG) {
  if (!Have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  if (std::system((std::string(httest::Python()) + " -c 'import PIL' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-pil is not installed";
  // This test has no fixture, so it registers the converter by hand and removes it at the end.
  THtDocumentConverter::RegisterImageConverter(std::make_shared<TCodecConverter>());
  const std::string jpgPath = httest::TempDir() + "cmyk-adobe.jpg";
  int rc = 0;
  // The gradient runs from cyan at the top to yellow at the bottom; turned clockwise, yellow is on
  // the left. The turn makes the picture 8 x 16, and the exclamation mark forces it back to 16 x 8
  // regardless of its proportions.
  httest::RunCommand("convert -size 16x8 gradient:cyan-yellow -rotate 90 -resize 16x8! "
                     "-colorspace CMYK -quality 98 '" + jpgPath + "' 2>&1",
                     &rc);
  ASSERT_EQ(rc, 0);
  const std::string jpeg = httest::ReadFile(jpgPath);
  ASSERT_NE(jpeg.find("Adobe"), std::string::npos) << "no Adobe marker";
  const std::string py = httest::TempFile(
      "cmyk.py",
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nassert im.mode == 'CMYK'\n"
      "sys.stdout.write(im.tobytes().hex())\n");
  const std::string hex =
      httest::RunCommand(std::string(httest::Python()) + " " + py + " '" + jpgPath + "'", &rc);
  ASSERT_EQ(rc, 0) << hex;
  // 16 x 8 pixels of four inks, two hex digits each: 1024 digits, which become 512 sample bytes.
  ASSERT_EQ(hex.size(), size_t(16 * 8 * 4 * 2));
  std::string samples;
  for (size_t i = 0; i < hex.size(); i += 2) samples += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  for (const char* decode : {"", "/Decode [1 0 1 0 1 0 1 0] "}) {
    SCOPED_TRACE(*decode ? "with Decode" : "without Decode");
    const std::string head = "/Type /XObject /Subtype /Image /Width 16 /Height 8 "
                             "/BitsPerComponent 8 /ColorSpace /DeviceCMYK ";
    TPDFDocument doc;
    // Im1 is the JPEG, with or without the Decode array. Im2 holds the samples unfiltered and
    // never gets the array, so the reference is the same in both rounds.
    doc.LoadFromBytes(PagesFile(
        {"/MediaBox [0 0 612 792] /Contents 9 0 R /Resources <</XObject <</Im1 10 0 R /Im2 11 "
         "0 R>>>>"},
        {{9, Stream("", "q 160 0 0 80 0 0 cm /Im1 Do Q q 160 0 0 80 200 0 cm /Im2 Do Q")},
         {10, Stream(head + decode + "/Filter /DCTDecode", jpeg)},
         {11, Stream(head, samples)}}));
    TFastString b;
    doc.GetPage(0)->WriteSVG(b);
    const auto pics = Pictures(U8(b.AsString()));
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_EQ(pics[0].Media, "image/jpeg");
    EXPECT_NE(pics[0].Bytes, jpeg);
    auto ours = DecodePicture(pics[0].Bytes);
    auto flate = DecodePicture(pics[1].Bytes);
    ASSERT_TRUE(ours && flate);
    ASSERT_EQ(ours->Width(), 16);
    ASSERT_EQ(ours->Height(), 8);
    // The largest difference of any blue, green or red value over all pixels; alpha is left out.
    int worst = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint32_t p = Pixel(*ours, x, y), q = Pixel(*flate, x, y);
        for (int s : {0, 8, 16}) worst = std::max(worst, std::abs(int(p >> s & 255) - int(q >> s & 255)));
      }
    EXPECT_LE(worst, 12);
    // Yellow on the left, cyan on the right.
    const uint32_t left = Pixel(*ours, 0, 4), right = Pixel(*ours, 15, 4);
    // Yellow has much red and little blue, cyan the reverse. This would also catch both pictures
    // being inverted alike, which the comparison above cannot see.
    EXPECT_GT(int(left >> 16 & 255), 200);
    EXPECT_LT(int(left & 255), 80);
    EXPECT_LT(int(right >> 16 & 255), 80);
    EXPECT_GT(int(right & 255), 180);
  }
  THtDocumentConverter::UnRegisterImageConverter();
}
