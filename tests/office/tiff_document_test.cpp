// TIFF files as lists of their pages.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "core/base/string.h"
#include "office/images/tiff_document.h"
#include "test_util.h"

using namespace ht;

namespace {

void Put16(std::string& S, uint32_t V) {
  S += char(V & 0xFF);
  S += char((V >> 8) & 0xFF);
}
// Low half first, so 16000 (0x3E80) is written 80 3E 00 00.
void Put32(std::string& S, uint32_t V) {
  Put16(S, V & 0xFFFF);
  Put16(S, V >> 16);
}

// A little-endian TIFF of one page in one strip: Strip holds the page's data as
// Compression gives it (1 none, 32773 PackBits).
std::string OnePageTiff(uint32_t W, uint32_t H, uint16_t Bits, uint16_t Samples,
                        uint16_t Photometric, uint16_t Compression, const std::string& Strip) {
  std::string t = "II*";
  // Appended by itself, since a literal with a zero in it would end there when made into a string.
  t += '\0';
  std::string strip = Strip;
  // The directory has to begin at an even offset. A strip of 3 bytes is padded to 4 and the
  // directory sits at 12, while the byte count in tag 279 stays 3.
  if (strip.size() % 2) strip += '\0';
  Put32(t, uint32_t(8 + strip.size()));
  t += strip;
  struct Entry {
    uint16_t Tag, Type;
    uint32_t Value;
  };
  // Tags must ascend. The strip lies straight after the eight header bytes, and as many rows per
  // strip as the page is high make it the only one.
  const std::vector<Entry> entries = {{256, 4, W},           {257, 4, H},
                                      {258, 3, Bits},        {259, 3, Compression},
                                      {262, 3, Photometric}, {273, 4, 8},
                                      {277, 3, Samples},     {278, 4, H},
                                      {279, 4, uint32_t(Strip.size())}};
  Put16(t, uint16_t(entries.size()));
  for (const Entry& e : entries) {
    Put16(t, e.Tag);
    Put16(t, e.Type);
    Put32(t, 1);
    if (e.Type == 3) {
      Put16(t, e.Value);
      Put16(t, 0);
    } else {
      Put32(t, e.Value);
    }
  }
  Put32(t, 0);
  return t;
}

// PackBits rows of Bytes bytes each, every byte Value.
std::string PackedRows(size_t Bytes, uint32_t Rows, uint8_t Value) {
  // A run of n equal bytes is the header 257 - n and the byte; a single byte needs a literal,
  // header 0. A row of 620 bytes takes four runs of 128 (header 129) and one of 108 (header 149),
  // 10 bytes in all. Packing each row by itself keeps runs from crossing into the next row.
  std::string row;
  for (size_t left = Bytes; left > 0;) {
    const size_t n = std::min<size_t>(128, left);
    row += n == 1 ? char(0) : char(257 - n);
    row += char(Value);
    left -= n;
  }
  std::string all;
  all.reserve(row.size() * Rows);
  for (uint32_t y = 0; y < Rows; ++y) all += row;
  return all;
}

// The colour type and bit depth of a PNG's header.
std::pair<int, int> PngKind(const TBytes& Png) {
  // Bit depth and colour type sit at offsets 24 and 25, behind the signature, the chunk's length
  // and name, the width and the height. Data too short for them gives -1, which no picture has.
  return Png.size() > 26 ? std::make_pair(int(Png[25]), int(Png[24])) : std::make_pair(-1, -1);
}

// The image service's TIFF decoder, as the Qt one forwards to it.
class TTiffConverter : public IHtImageConverter {
 public:
  bool DecodeTiff(std::string_view Data, TBytesArray& Res, String* Error = nullptr) override {
    return DecodeTiffBytes(Data, Res, Error);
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
    // Pages are decoded while the stream is read, and a file without a usable one throws from
    // here, so the options are set first.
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
  // Addresses are page numbers from 0 in plain digits: 3 is one past the last page, and the letter
  // in 01x spoils the whole address.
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

TEST_F(TiffTest, NothingWithoutImagesOrAConverter) {
  EXPECT_EQ(Load(Fixture(), false, false)->AsHTML(), u"");
  EXPECT_EQ(Load(Fixture(), false, false)->AsText({}), u"");
  // Text conversion through the class entry turns pictures off.
  std::istringstream in(Fixture());
  EXPECT_EQ(THtOfficeDocument::ConvertStreamtoText(THtTiffImage::Class(), in, {}, {}), u"");
  THtDocumentConverter::UnRegisterImageConverter();
  THtTiffImage doc;
  // With no converter registered, a text-only document still loads without an error. TearDown
  // unregisters a second time after this.
  doc.SetTextOnly(true);
  std::istringstream in2(Fixture());
  doc.LoadfromStream(in2);
  EXPECT_EQ(doc.AsHTML(), u"");
}

// A file without a page that can be shown says why (it gave an empty page before).
TEST_F(TiffTest, AFileWithoutADecodablePageIsAnError) {
  std::string damaged = Fixture();
  damaged.resize(40);
  const struct {
    std::string Bytes;
    const char* Message;
  } cases[] = {{damaged, "Not a TIFF file"}, {"not a tiff", "Not a TIFF file"}};
  for (const auto& c : cases) {
    try {
      Load(c.Bytes, false);
      // FAIL leaves the test by a return and not a throw, so the catch below cannot hide it.
      FAIL() << "no error for " << c.Bytes.size() << " bytes";
    } catch (const EHtOfficeException& e) {
      EXPECT_EQ(httest::U8(e.Message()), c.Message);
    }
  }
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
  // The cap is static and outlives the test, so it is put back even when FAIL returns early.
  struct Restore {
    int64_t Cap;
    ~Restore() { THtBitmapData::MaxPixels = Cap; }
  } restore{cap};
  // Pages of 15, 16 and 24 pixels.
  const struct {
    int64_t Cap;
    size_t Pages;
  } cases[] = {{15, 1}, {23, 2}, {24, 3}};
  // One pixel below the first page: with no page to show, the load fails instead of giving an
  // empty list. In the cases, a page exactly at the cap still passes, so 15 keeps one page and 24
  // all three.
  THtBitmapData::MaxPixels = 14;
  try {
    Load(Fixture(), false);
    FAIL() << "no error";
  } catch (const EHtOfficeException& e) {
    EXPECT_EQ(httest::U8(e.Message()), "TIFF page 1 (5 x 3 pixels) is larger than the pixel limit");
  }
  for (const auto& c : cases) {
    THtBitmapData::MaxPixels = c.Cap;
    auto doc = Load(Fixture(), false);
    EXPECT_EQ(doc->Pages().size(), c.Pages) << c.Cap;
    EXPECT_EQ(httest::U8(doc->AsHTML()).find("src=\"img?" + std::to_string(c.Pages) + "\""),
              std::string::npos);
  }
}

TEST_F(TiffTest, PagesShareABudgetOfTheirFilesSize) {
  struct Restore {
    int64_t Free = TTiffBudget::FreeBytes, PerByte = TTiffBudget::BytesPerFileByte;
    ~Restore() {
      TTiffBudget::FreeBytes = Free;
      TTiffBudget::BytesPerFileByte = PerByte;
    }
  } restore;
  // The fixture's pages (palette and 16-bit RGB, read through the raster) cost eight
  // bytes a pixel: 120, 128 and 192.
  TTiffBudget::BytesPerFileByte = 0;
  // With nothing granted for the file's size, the free bytes alone count, and the costs add up to
  // 120, 248 and 440. The values sit on these sums and one byte below: 247 cannot pay for the
  // second page, 248 can.
  for (const auto& [free, pages] : {std::pair<int64_t, size_t>{120, 1}, {247, 1}, {248, 2},
                                    {439, 2}, {440, 3}}) {
    TTiffBudget::FreeBytes = free;
    EXPECT_EQ(Load(Fixture(), false)->Pages().size(), pages) << free;
  }
  // One byte short of the first page, which is an error with a message of its own, unlike the
  // pixel cap's.
  TTiffBudget::FreeBytes = 119;
  try {
    Load(Fixture(), false);
    FAIL() << "no error";
  } catch (const EHtOfficeException& e) {
    EXPECT_EQ(httest::U8(e.Message()),
              "TIFF page 1 (5 x 3 pixels) is larger than the data of its file can hold");
  }
  // The file's bytes add to the budget: 1,086 of them, at least one each.
  TTiffBudget::FreeBytes = 0;
  TTiffBudget::BytesPerFileByte = 1;
  // 1,086 bytes cover the 440 that the three pages cost.
  EXPECT_EQ(Load(Fixture(), false)->Pages().size(), 3u);
}

TEST_F(TiffTest, ASmallFileNeverMakesAHugePage) {
  // 16000 x 16000 grey pixels (256 MB) from 4 MB of PackBits: refused at once (it took
  // 18 s and 1.25 GB).
  const std::string tiff = OnePageTiff(16000, 16000, 8, 1, 1, 32773, PackedRows(16000, 16000, 200));
  // The strip is whole, 250 bytes for each of the 16,000 rows. The message is the budget's and not
  // the pixel cap's, so what refuses the page is its size against the file's. Called directly, the
  // decoder returns false and fills the error; it does not throw.
  TBytesArray pages;
  String error;
  EXPECT_FALSE(DecodeTiffBytes(tiff, pages, &error));
  EXPECT_EQ(httest::U8(error),
            "TIFF page 1 (16000 x 16000 pixels) is larger than the data of its file can hold");
  EXPECT_TRUE(pages.empty());
}

TEST_F(TiffTest, FaxGreyAndRGBPagesAreReadRowByRow) {
  // A 600 dpi A4 fax page (35 million one-bit pixels, 4.4 MB, from 70 KB): within the
  // budget and written as a one-bit PNG.
  const uint32_t w = 4960, h = 7016;
  TBytesArray pages;
  ASSERT_TRUE(DecodeTiffBytes(OnePageTiff(w, h, 1, 1, 0, 32773, PackedRows(w / 8, h, 0)), pages));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(PngKind(pages[0]), std::make_pair(0, 1));
  std::unique_ptr<THtBitmapData> bmp;
  // Every picture is decoded into the same bmp, so each call replaces the one before.
  auto decode = [&](const TBytes& Png) {
    return DecodePNGBytes(std::string_view(reinterpret_cast<const char*>(Png.data()), Png.size()),
                          bmp);
  };
  ASSERT_TRUE(decode(pages[0]));
  EXPECT_EQ(bmp->Width(), int32_t(w));
  EXPECT_EQ(bmp->Height(), int32_t(h));
  // White is zero on this page: every pixel white.
  EXPECT_EQ(bmp->GetPixel(0, 0), 0xFFFFFFFFu);
  // The last pixel shows that the rows were read to the end of the page.
  EXPECT_EQ(bmp->GetPixel(int32_t(w) - 1, int32_t(h) - 1), 0xFFFFFFFFu);
  // Grey, white is zero (inverted), and RGB, uncompressed, 2 x 2.
  const struct {
    // Lengths are passed because the data holds zero bytes. The two grey pages share their bytes
    // and differ in photometric alone: 00 is white under 0 and black under 1.
    uint16_t Samples, Photometric;
    std::string Data;
    int ColorType;
    uint32_t TopLeft, BottomRight;
  } cases[] = {
      {1, 0, std::string("\x00\x40\x80\xFF", 4), 0, 0xFFFFFFFFu, 0xFF000000u},
      {1, 1, std::string("\x00\x40\x80\xFF", 4), 0, 0xFF000000u, 0xFFFFFFFFu},
      {3, 2, std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x10\x20\x30", 12), 2,
       0xFFFF0000u, 0xFF102030u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Photometric);
    // Emptied so that pages[0] cannot be a picture of the case before.
    pages.clear();
    ASSERT_TRUE(DecodeTiffBytes(OnePageTiff(2, 2, 8, c.Samples, c.Photometric, 1, c.Data), pages));
    EXPECT_EQ(PngKind(pages[0]), std::make_pair(c.ColorType, 8));
    ASSERT_TRUE(decode(pages[0]));
    EXPECT_EQ(bmp->GetPixel(0, 0), c.TopLeft);
    EXPECT_EQ(bmp->GetPixel(1, 1), c.BottomRight);
  }
}

}  // namespace
