// TIFF files as lists of their pages.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "core/base/string.h"
#include "office/tiff_document.h"
#include "test_util.h"

using namespace ht;

namespace {

// The image service's TIFF decoder, as the Qt one forwards to it.
class TTiffConverter : public IHtImageConverter {
 public:
  bool DecodeTiff(std::string_view Data, TBytesArray& Res) override {
    return DecodeTiffBytes(Data, Res);
  }
};

class TiffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<TTiffConverter>());
  }
  void TearDown() override { THtDocumentConverter::UnRegisterImageConverter(); }
  static std::string Fixture() { return httest::ReadFile(httest::DataPath("three_pages.tif")); }
  static std::unique_ptr<THtTiffImage> Load(const std::string& Bytes, bool Embed,
                                            bool Images = true) {
    auto doc = std::make_unique<THtTiffImage>();
    doc->EmbedImages = Embed;
    doc->LoadImages = Images;
    doc->ImagePrefix = u"img?";
    std::istringstream in(Bytes);
    doc->LoadfromStream(in);
    return doc;
  }
};

TEST_F(TiffTest, ThreePagesAreThreePictures) {
  auto doc = Load(Fixture(), false);
  EXPECT_EQ(httest::U8(doc->AsHTML()),
            "<img class=\"tiffimage\" src=\"img?0\"/>\r\n<img class=\"tiffimage\" "
            "src=\"img?1\"/>\r\n<img class=\"tiffimage\" src=\"img?2\"/>\r\n");
  EXPECT_EQ(httest::U8(doc->CSS()),
            "body {text-align: center;} .tiffimage {max-width: 95%; max-height: 95%; display: "
            "inline-block} ");
  // Page 1 is 5 x 3 green with one yellow point, page 2 4 x 4, page 3 6 x 4.
  const TBytes page = doc->GetImageData(u"0");
  std::unique_ptr<THtBitmapData> bmp;
  ASSERT_TRUE(DecodePNGBytes(
      std::string_view(reinterpret_cast<const char*>(page.data()), page.size()), bmp));
  EXPECT_EQ(bmp->Width(), 5);
  EXPECT_EQ(bmp->Height(), 3);
  EXPECT_EQ(bmp->GetPixel(1, 1) & 0xFFFFFF, 0xFFFF00u);
  for (const char16_t* url : {u"3", u"x", u"", u"-1", u"01x"})
    EXPECT_TRUE(doc->GetImageData(url).empty()) << httest::U8(url);
  EXPECT_EQ(doc->GetImageData(u"1"), doc->Pages()[1]);
  ASSERT_TRUE(DecodePNGBytes(std::string_view(reinterpret_cast<const char*>(doc->Pages()[2].data()),
                                              doc->Pages()[2].size()),
                             bmp));
  EXPECT_EQ(bmp->Width(), 6);
}

TEST_F(TiffTest, EmbeddedPagesAreDataAddresses) {
  auto doc = Load(Fixture(), true);
  const std::string html = httest::U8(doc->AsHTML());
  EXPECT_EQ(html.rfind("<img class=\"tiffimage\" src=\"data:image/png;base64,iVBOR", 0), 0u);
  int n = 0;
  for (size_t p = html.find("\"/>\r\n"); p != std::string::npos; p = html.find("\"/>\r\n", p + 1))
    ++n;
  EXPECT_EQ(n, 3);
}

TEST_F(TiffTest, NothingWithoutImagesAConverterOrAReadableFile) {
  EXPECT_EQ(Load(Fixture(), false, false)->AsHTML(), u"");
  EXPECT_EQ(Load(Fixture(), false, false)->AsText({}), u"");
  std::string damaged = Fixture();
  damaged.resize(40);
  EXPECT_EQ(Load(damaged, false)->AsHTML(), u"");
  EXPECT_EQ(Load("not a tiff", false)->AsHTML(), u"");
  // Text conversion through the class entry turns pictures off.
  std::istringstream in(Fixture());
  EXPECT_EQ(THtOfficeDocument::ConvertStreamtoText(THtTiffImage::Class(), in, {}, {}), u"");
  THtDocumentConverter::UnRegisterImageConverter();
  THtTiffImage doc;
  doc.SetTextOnly(true);
  std::istringstream in2(Fixture());
  doc.LoadfromStream(in2);
  EXPECT_EQ(doc.AsHTML(), u"");
}

TEST_F(TiffTest, PartsAreNotSupported) {
  auto doc = Load(Fixture(), false);
  TBytes png;
  try {
    doc->AsPNG(png, 100, 100);
    FAIL() << "no error";
  } catch (const EHtOfficeException& e) {
    EXPECT_EQ(httest::U8(e.Message()), "THtTiffImage do not support parts");
  }
}

TEST_F(TiffTest, APageOverThePixelCapEndsTheList) {
  const int64_t cap = THtBitmapData::MaxPixels;
  struct Restore {
    int64_t Cap;
    ~Restore() { THtBitmapData::MaxPixels = Cap; }
  } restore{cap};
  // Pages of 15, 16 and 24 pixels.
  const struct {
    int64_t Cap;
    size_t Pages;
  } cases[] = {{14, 0}, {15, 1}, {23, 2}, {24, 3}};
  for (const auto& c : cases) {
    THtBitmapData::MaxPixels = c.Cap;
    auto doc = Load(Fixture(), false);
    EXPECT_EQ(doc->Pages().size(), c.Pages) << c.Cap;
    EXPECT_EQ(httest::U8(doc->AsHTML()).find("src=\"img?" + std::to_string(c.Pages) + "\""),
              std::string::npos);
  }
}

}  // namespace
