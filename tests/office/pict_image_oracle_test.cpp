// PICT pictures against outside readers: pixel maps written by ImageMagick and by
// netpbm's ppmtopict decode pixel-equal to ImageMagick's own reading of them; a
// vector picture of our test writer, our SVG rasterised by
// rsvg-convert, matches LibreOffice's rendering of the same file. TIFF pages match
// what tiffsplit cuts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "core/base/string.h"
#include "core/encoding/base64.h"
#include "office/images/pict_image.h"
#include "office/images/tiff_document.h"
#include "pict_writer.h"
#include "test_util.h"

using namespace ht;

namespace {

bool Have(const char* tool) {
  return httest::RunCommand(std::string("command -v ") + tool + " >/dev/null && echo y") == "y\n";
}

class TCodecs : public IHtImageConverter {
 public:
  bool EncodePNG(THtBitmapData& ABitmap, TBytes& Res) override {
    return EncodePNGBytes(ABitmap, Res);
  }
  bool DecodeTiff(std::string_view Data, TBytesArray& Res, String* Error = nullptr) override {
    return DecodeTiffBytes(Data, Res, Error);
  }
};

void WriteFile(const std::string& Path, const TBytes& Bytes) {
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// The PNG bytes of every image element of an SVG.
std::vector<TBytes> Images(const std::string& Svg) {
  std::vector<TBytes> r;
  for (size_t p = Svg.find("base64,"); p != std::string::npos; p = Svg.find("base64,", p + 1)) {
    const size_t e = Svg.find('"', p);
    std::string b64 = Svg.substr(p + 7, e - p - 7);
    b64 = std::regex_replace(b64, std::regex("&#13;|&#10;|\r|\n"), "");
    r.push_back(Base64DecodetoBytes(Utf8ToString(b64)));
  }
  return r;
}

class PictOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"convert", "compare"})
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    dir_ = httest::TempDir() + "pict_" + std::to_string(counter_++) + "/";
    std::filesystem::create_directories(dir_);
    THtDocumentConverter::RegisterImageConverter(std::make_shared<TCodecs>());
  }
  void TearDown() override { THtDocumentConverter::UnRegisterImageConverter(); }

  std::string Ours(const std::string& Pict) {
    TPictImage doc;
    doc.LoadfromFile(Utf8ToString(Pict));
    return httest::U8(doc.FullHTML());
  }
  // Pixels that differ between two pictures ("compare -metric AE").
  double Differ(const std::string& A, const std::string& B, const char* Fuzz = "0") {
    const std::string out = httest::RunCommand("compare -metric AE -fuzz " + std::string(Fuzz) +
                                               " " + A + " " + B + " null: 2>&1");
    return std::atof(out.c_str());
  }
  std::string dir_;
  static inline int counter_ = 0;
};

TEST_F(PictOracle, ImageMagickPixelMapsDecodeAsImageMagickReadsThem) {
  struct Case {
    const char* Name;
    const char* Make;
  } cases[] = {
      {"photo", "-size 37x23 gradient:red-blue -seed 3 -attenuate 40 +noise Uniform"},
      {"palette", "-size 300x9 xc:white -fill red -draw 'rectangle 2,2 150,6' -colors 3"},
      {"wide", "-size 301x5 plasma:fractal -seed 5"},
      {"flat", "-size 8x8 xc:'#336699'"},
      // Four planes, alpha first: the colour planes are read, the alpha plane skipped.
      {"alpha", "-size 9x6 gradient:green-orange -alpha set -channel A -evaluate set 50% +channel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string src = dir_ + c.Name + ".png", pict = dir_ + c.Name + ".pict";
    httest::RunCommand(std::string("convert ") + c.Make + " " + src);
    httest::RunCommand("convert " + src + " PICT:" + pict);
    ASSERT_TRUE(std::filesystem::exists(pict));
    const std::string im = dir_ + c.Name + "_im.png";
    httest::RunCommand("convert PICT:" + pict + " -alpha off " + im);
    const std::string svg = Ours(pict);
    const std::vector<TBytes> images = Images(svg);
    ASSERT_EQ(images.size(), 1u) << svg.substr(0, 400);
    const std::string ours = dir_ + c.Name + "_ours.png";
    WriteFile(ours, images[0]);
    EXPECT_EQ(httest::RunCommand("identify -format '%wx%h' " + ours),
              httest::RunCommand("identify -format '%wx%h' " + im));
    EXPECT_EQ(Differ(ours, im), 0);
  }
}

TEST_F(PictOracle, PpmtopictPicturesDecodeAsImageMagickReadsThem) {
  if (!Have("ppmtopict")) GTEST_SKIP() << "ppmtopict is not installed";
  const std::string src = dir_ + "src.png", pict = dir_ + "n.pict";
  httest::RunCommand("convert -size 270x7 gradient:yellow-navy -colors 200 " + src);
  httest::RunCommand("convert " + src + " ppm:- | ppmtopict > " + pict + " 2>/dev/null");
  const std::vector<TBytes> images = Images(Ours(pict));
  ASSERT_EQ(images.size(), 1u);
  const std::string ours = dir_ + "n_ours.png";
  WriteFile(ours, images[0]);
  const std::string im = dir_ + "n_im.png";
  httest::RunCommand("convert PICT:" + pict + " " + im);
  // ppmtopict's table holds channels that are not multiples of 257: ImageMagick
  // scales them by 257, the reader takes their high byte, one level apart at most.
  EXPECT_EQ(Differ(ours, im, "0.5%"), 0);
}

TEST_F(PictOracle, VectorPictureMatchesLibreOffice) {
  for (const char* tool : {"soffice", "rsvg-convert", "xmllint"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  picttest::TPictWriter w(0, 0, 200, 300);
  // Filled shapes and a one-pixel line: QuickDraw's pen hangs below and to the right
  // of its path, which LibreOffice follows and an SVG stroke does not, so frames and
  // wide pens are left out; LibreOffice also fills with the fill pattern where the
  // reader takes the background colour.
  w.RGB(0x1A, 200, 30, 30);
  w.Shape(0x31, 20, 20, 80, 140);  // a red block
  w.RGB(0x1A, 30, 30, 200);
  w.Shape(0x51, 100, 40, 180, 160);  // a blue oval
  w.RGB(0x1A, 20, 140, 20);
  w.Line(30, 180, 170, 280);  // a green line
  w.LineFrom(170, 180);
  w.RGB(0x1A, 240, 160, 0);
  w.Polygon(0x71, {{20, 200}, {20, 280}, {90, 240}});
  w.RGB(0x1A, 120, 0, 160);
  w.Shape(0x31, 120, 190, 180, 280);
  w.End();
  const std::string pict = dir_ + "v.pict";
  std::ofstream(pict, std::ios::binary) << std::string(512, '\0') << w.Bytes;
  const std::string svgPath = dir_ + "v.svg";
  std::ofstream(svgPath, std::ios::binary) << Ours(pict);
  int rc = 0;
  httest::RunCommand("xmllint --noout " + svgPath + " 2>&1", &rc);
  EXPECT_EQ(rc, 0);
  httest::RunCommand("cd " + dir_ + " && HOME=" + dir_ +
                     " soffice --headless --norestore -env:UserInstallation=file://" + dir_ +
                     "profile --convert-to png v.pict >/dev/null 2>&1");
  ASSERT_TRUE(std::filesystem::exists(dir_ + "v.png"));
  // LibreOffice centres the picture on a page at 96 pixels per inch (the picture's
  // points at 72 a inch): both drawings are trimmed to their ink and ours is scaled to
  // the size of LibreOffice's.
  const std::string lo = dir_ + "lo.png", ours = dir_ + "ours.png";
  httest::RunCommand("convert " + dir_ + "v.png -background white -flatten -trim +repage " + lo);
  const std::string size = httest::RunCommand("identify -format '%wx%h' " + lo);
  int lw = 0, lh = 0;
  ASSERT_EQ(std::sscanf(size.c_str(), "%dx%d", &lw, &lh), 2) << size;
  EXPECT_GT(lw, 300);
  httest::RunCommand("rsvg-convert -w 400 -h 267 " + svgPath +
                     " | convert - -background white -flatten -trim +repage -resize " + size +
                     "! " + ours);
  const double differing = Differ(ours, lo, "10%");
  EXPECT_LE(differing / (double(lw) * lh), 0.03) << differing;
}

TEST_F(PictOracle, TiffPagesMatchTiffsplit) {
  if (!Have("tiffsplit")) GTEST_SKIP() << "tiffsplit is not installed";
  httest::RunCommand("convert -size 40x30 gradient:red-blue -depth 8 " + dir_ + "a.png");
  httest::RunCommand("convert -size 25x35 -seed 2 plasma:fractal -depth 8 " + dir_ + "b.png");
  httest::RunCommand("convert -size 16x16 xc:teal " + dir_ + "c.png");
  const std::string tif = dir_ + "x.tif";
  httest::RunCommand("convert " + dir_ + "a.png " + dir_ + "b.png " + dir_ + "c.png -depth 8 " +
                     tif);
  httest::RunCommand("cd " + dir_ + " && tiffsplit x.tif part_");
  THtTiffImage doc;
  doc.EmbedImages = false;
  doc.ImagePrefix.assign(1, u'P');
  doc.LoadfromFile(Utf8ToString(tif));
  EXPECT_EQ(httest::U8(doc.AsHTML()),
            "<img class=\"tiffimage\" src=\"P0\"/>\r\n<img class=\"tiffimage\" "
            "src=\"P1\"/>\r\n<img class=\"tiffimage\" src=\"P2\"/>\r\n");
  const char* parts[] = {"part_aaa.tif", "part_aab.tif", "part_aac.tif"};
  for (int i = 0; i < 3; ++i) {
    const std::string ours = dir_ + "page" + std::to_string(i) + ".png";
    WriteFile(ours, doc.GetImageData(String(1, char16_t(u'0' + i))));
    EXPECT_EQ(Differ(ours, dir_ + parts[i]), 0) << i;
  }
  EXPECT_TRUE(doc.GetImageData(u"3").empty());
}

}  // namespace
