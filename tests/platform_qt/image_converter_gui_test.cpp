/*
 * Exercises the image converter: the decoders, the encoders, and the rendering of recorded pages
 * and HTML to PNG. Each test gets its converter from the fixture, which sets up the Qt application
 * and canvas first. Results come back through out parameters, so several tests put something in
 * them beforehand to see what a failed call leaves there. PNG output is read back with Qt and
 * judged by size and pixels, while the joined SVG text is compared as a whole string. The pixel
 * cap is a static shared by the whole process, so the test that lowers it must also put it back.
 */
#include "imaging/image_converter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "canvas/pixel_buffer.h"
#include "platform/qt/qt_canvas.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

TBytes Fixture(const std::string& name) {
  const std::string s = httest::ReadFile(httest::DataPath(name));
  return TBytes(s.begin(), s.end());
}

// Bytes that are no picture give a null QImage of size 0 x 0, so a size check made before the
// pixel checks catches them.
QImage FromPNG(const TBytes& b) {
  return QImage::fromData(b.data(), int(b.size()), "PNG");
}

class ImageConverterTest : public testing::Test {
 protected:
  void SetUp() override {
    httest::TestApp();
    InstallQtCanvas();
    conv = THtDocumentConverter::ImageConverter();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use conv without
    // checking it again.
    ASSERT_NE(conv, nullptr);
  }
  std::shared_ptr<IHtImageConverter> conv;
};

TEST_F(ImageConverterTest, JPEGGivesA24BitBufferWithPaddedRows) {
  std::unique_ptr<THtBitmapData> b;
  ASSERT_TRUE(conv->DecodeJPEG(Fixture("photo.jpg"), b));
  EXPECT_EQ(b->Width(), 10);
  EXPECT_EQ(b->Height(), 7);
  EXPECT_EQ(b->PixelBits(), 24);
  // Rows are padded to a multiple of 4 bytes: 10 pixels of 3 bytes are 30, rounded up to 32.
  EXPECT_EQ(b->Stride(), 32);
  // A PNG with 16-bit channels and alpha is no JPEG.
  b = std::make_unique<THtBitmapData>(1, 1, 32);
  // b holds a bitmap before this call, so the null check below shows that a failed decode drops
  // the old buffer.
  EXPECT_FALSE(conv->DecodeJPEG(Fixture("deep16.png"), b));
  EXPECT_EQ(b, nullptr);
}

TEST_F(ImageConverterTest, BadDataAnswersFalse) {
  const TBytes cases[] = {{},
                          {0xFF, 0xD8, 0xFF},
                          {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F'},
                          {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0},
                          {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF},
                          {'G', 'I', 'F'}};
  for (const TBytes& c : cases) {
    std::unique_ptr<THtBitmapData> b;
    EXPECT_FALSE(conv->DecodeJPEG(c, b));
    EXPECT_FALSE(conv->DecodePNG(c, b));
    EXPECT_FALSE(conv->DecodeGIF(c, b));
    // One entry is put in first: a failed DecodeTiff leaves the number of pages as it was.
    TBytesArray pages{{1}};
    EXPECT_FALSE(conv->DecodeTiff(
        std::string_view(reinterpret_cast<const char*>(c.data()), c.size()), pages));
    EXPECT_EQ(pages.size(), 1u);
  }
}

TEST_F(ImageConverterTest, PicturesOverThePixelCapAnswerFalse) {
  const int64_t cap = THtBitmapData::MaxPixels;
  // The destructor puts the cap back however the scope is left; otherwise later tests in the same
  // process would decode under a cap of 14.
  struct Restore {
    int64_t Cap;
    ~Restore() { THtBitmapData::MaxPixels = Cap; }
  } restore{cap};
  const TBytes jpg = Fixture("photo.jpg"), png = Fixture("deep16.png"), tif = Fixture("three.tif");
  const std::string_view tifView(reinterpret_cast<const char*>(tif.data()), tif.size());
  // photo.jpg is 10 x 7, deep16.png 5 x 3, three.tif's pages 6 x 4, 6 x 4 and 5 x 3.
  struct Case {
    int64_t cap;
    bool jpeg, png, tiff;
  } cases[] = {{70, true, true, true},   {69, false, true, true},  {24, false, true, true},
               {23, false, true, false}, {15, false, true, false}, {14, false, false, false}};
  // The cap is inclusive: 70 admits the 10 x 7 JPEG and 69 refuses it. At 23 the TIFF fails as a
  // whole, because its 6 x 4 pages have 24 pixels, although the last page with 15 would fit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    THtBitmapData::MaxPixels = c.cap;
    std::unique_ptr<THtBitmapData> b;
    EXPECT_EQ(conv->DecodeJPEG(jpg, b), c.jpeg);
    EXPECT_EQ(conv->DecodePNG(png, b), c.png);
    TBytesArray pages;
    EXPECT_EQ(conv->DecodeTiff(tifView, pages), c.tiff);
  }
}

TEST_F(ImageConverterTest, PNGKeepsStraightAlphaInBufferOrder) {
  std::unique_ptr<THtBitmapData> b;
  ASSERT_TRUE(conv->DecodePNG(Fixture("deep16.png"), b));
  EXPECT_EQ(b->PixelBits(), 32);
  const uint8_t* p = b->GetScanLine(0);
  EXPECT_EQ(p[0], 0);    // blue
  // Full red beside an alpha of 0 shows that the colour is not premultiplied; premultiplied, it
  // would be 0 here.
  EXPECT_EQ(p[2], 255);  // red
  EXPECT_EQ(p[3], 0);    // alpha at the left edge
}

TEST_F(ImageConverterTest, EncodePNGConvertsTheCallersBufferTo32Bits) {
  THtBitmapData one(9, 2, 1);
  one.Bytes()[0] = 0x80;  // first pixel set
  TBytes png;
  ASSERT_TRUE(conv->EncodePNG(one, png));
  // The encoder changes the bitmap it is given, so a caller can't count on the old depth after the
  // call.
  EXPECT_EQ(one.PixelBits(), 32);
  const QImage q = FromPNG(png);
  ASSERT_EQ(q.size(), QSize(9, 2));
  EXPECT_NE(q.pixel(0, 0), q.pixel(1, 0));
  // A depth of 48 bits is refused, and png, still holding the first picture, must come back empty.
  THtBitmapData deep(2, 2, 48);
  EXPECT_FALSE(conv->EncodePNG(deep, png));
  EXPECT_TRUE(png.empty());
  TBytes jpg;
  THtBitmapData red(4, 4, 32);
  red.Clear(0xFFFF0000);
  ASSERT_TRUE(conv->EncodeJPEG(red, jpg));
  std::unique_ptr<THtBitmapData> back;
  ASSERT_TRUE(conv->DecodeJPEG(jpg, back));
  // JPEG is lossy, so red may be anything from 252 up. Byte 2 is red in a 24-bit row too.
  EXPECT_NEAR(back->GetScanLine(1)[2], 254, 2);
}

TEST_F(ImageConverterTest, ThreePageTiffGivesThreePNGsInOrder) {
  const TBytes tif = Fixture("three.tif");
  TBytesArray pages;
  ASSERT_TRUE(conv->DecodeTiff(
      std::string_view(reinterpret_cast<const char*>(tif.data()), tif.size()), pages));
  ASSERT_EQ(pages.size(), 3u);
  // The first two pages have the same size, so only their colours tell whether they come in order.
  const QRgb expected[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  const QSize sizes[] = {{6, 4}, {6, 4}, {5, 3}};
  for (int i = 0; i < 3; ++i) {
    const QImage q = FromPNG(pages[size_t(i)]);
    EXPECT_EQ(q.size(), sizes[i]);
    EXPECT_EQ(q.pixel(1, 1), expected[i]) << i;
  }
}

TEST_F(ImageConverterTest, AnimatedGIFGivesTheFirstFrame) {
  std::unique_ptr<THtBitmapData> b;
  ASSERT_TRUE(conv->DecodeGIF(Fixture("anim3.gif"), b));
  EXPECT_EQ(b->Width(), 4);
  EXPECT_EQ(b->PixelBits(), 32);
  EXPECT_EQ(b->GetPixel(2, 2), 0xFFFF0000u);
}

TEST_F(ImageConverterTest, FitKeepsTheProportions) {
  struct Case {
    // A limit of 0 means none, and the tighter limit decides. For 200 x 100 the height does: 794 *
    // 100 / 1123 = 70.7, giving 71 x 100. A width limit of 200 alone gives 1123 * 200 / 794 =
    // 282.9, so 283.
    int32_t w, h, maxw, maxh, ew, eh;
  } cases[] = {{794, 1123, 200, 0, 200, 283},
               {794, 1123, 0, 0, 794, 1123},
               {794, 1123, 0, 500, 354, 500},
               {794, 1123, 200, 100, 71, 100}};
  for (const Case& c : cases) {
    int32_t w = c.w, h = c.h;
    THtImageConverter::FitSize(w, h, c.maxw, c.maxh);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
  }
}

TEST_F(ImageConverterTest, PageToPNGScalesIntoTheLimitsOneAtATime) {
  THtMetaList page;
  auto rect = std::make_unique<THtMetaRectRec>(CanvasFMXClass().FactoryClass(), 0, 0, 397, 1123,
                                               nullptr, nullptr);
  rect->Fill = true;
  rect->BrushColor = 0xFF000000;
  page.Add(std::move(rect));
  THtImageConverter c;
  // Sized before the threads start and not resized after, so each thread can write its own element
  // through the reference without a lock.
  std::vector<TBytes> out(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back(
        [&, i] { EXPECT_TRUE(c.PagetoPNG(page, 794, 1123, 200, 0, out[size_t(i)])); });
  for (auto& t : threads) t.join();
  for (const TBytes& png : out) {
    const QImage q = FromPNG(png);
    ASSERT_EQ(q.size(), QSize(200, 283));
    // The rectangle ends at 397 of 794, which lands on column 100 of 200: column 10 is inside it
    // and column 190 shows the white page.
    EXPECT_EQ(q.pixel(10, 100), 0xFF000000u);  // the left half, scaled
    EXPECT_EQ(q.pixel(190, 100), 0xFFFFFFFFu);
  }
  TBytes none{1};
  // 2^15 x 2^14 is 2^29 pixels, and with both limits 0 nothing scales the page down.
  EXPECT_FALSE(c.PagetoPNG(page, 1 << 15, 1 << 14, 0, 0, none));
  EXPECT_TRUE(none.empty());
}

TEST_F(ImageConverterTest, SVGPagesJoinedIntoOneHTMLText) {
  THtSVGCanvas svg;
  svg.BeginPaging(10, 10, 96, TCSSOrientation::coPortrait);
  for (int p = 0; p < 2; ++p) {
    // BeginPaging has already opened the first page, so NewPage is called for the second only.
    if (p) svg.NewPage(TCSSOrientation::coPortrait);
    THtCanvasScene s;
    s.Init({0, 0, 38, 38}, nullptr);
    svg.BeginScene(s);
    // The width grows with the page number, which makes the order of the pages visible in the
    // joined text.
    svg.FillRectangle(svg.GetBrush(0xFF000000), 0, 0, float(p + 1), 1);
    svg.EndScene();
  }
  const std::string svgRoot =
      "<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"38\" height=\"38\">";
  // The caller's CSS comes first, with the converter's own text rule directly after it in the same
  // style element.
  EXPECT_EQ(StringToUtf8(THtImageConverter::JoinSVGPages(svg, u"p{margin:0}")),
            "<style>p{margin:0}text {white-space:pre}\r\n</style><body><div class=\"part\">" +
                svgRoot +
                "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#000000\"/></svg></div>"
                "<div class=\"part\">" +
                svgRoot +
                "<rect x=\"0\" y=\"0\" width=\"2\" height=\"1\" fill=\"#000000\"/></svg></div>"
                "</body>");
  EXPECT_EQ(conv->HTMLtoSVG(u"<p>x</p>", u"", 0, 0, false), u"");
  TBytes res{1};
  EXPECT_FALSE(conv->HTMLtoPNG(nullptr, u"<p>x</p>", 0, 0, 0, 0, {}, res, true));
  EXPECT_TRUE(res.empty());
}

// An office document of one page of the given size whose one embedded image is
// "pic.png".
class FakeOfficeDocument : public IHtPagedDocument {
 public:
  FakeOfficeDocument(int32_t Pages, float W, float H) : FPages(Pages), FW(W), FH(H) {}
  int32_t PageCount() const override { return FPages; }
  // The page index is ignored: all pages share one size.
  void PageSize(int32_t, float& Width, float& Height) const override {
    Width = FW;
    Height = FH;
  }
  TBytes GetImage(StringView Name) const override {
    return Name == u"pic.png" ? TBytes{1, 2, 3} : TBytes{};
  }

 private:
  int32_t FPages;
  float FW, FH;
};

// At 96 dpi, 210 x 297 mm comes to 794 x 1123 pixels, so the black block covers the left half of
// page one over its full height.
const char16_t kA4Page[] =
    u"<html><head><style>@page {size: 210mm 297mm; margin: 0} body {margin: 0}</style></head>"
    u"<body><div style=\"width: 397px; height: 1123px; background: #000\"></div>"
    u"<div style=\"page-break-before: always; width: 794px; height: 100px; "
    u"background: #f00\"></div></body></html>";

TEST_F(ImageConverterTest, HTMLtoPNGPaintsTheFirstPageFitted) {
  struct Case {
    // Limits only shrink: 1000 x 2000 is larger than the page and leaves it at 794 x 1123.
    int32_t maxw, maxh, ew, eh;
  } cases[] = {{200, 0, 200, 283}, {0, 0, 794, 1123}, {0, 500, 354, 500}, {1000, 2000, 794, 1123}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxw << "x" << c.maxh);
    TBytes png;
    ASSERT_TRUE(conv->HTMLtoPNG(nullptr, kA4Page, c.maxw, c.maxh, 0, 0, {}, png, false));
    const QImage q = FromPNG(png);
    ASSERT_EQ(q.size(), QSize(c.ew, c.eh));
    // The left half of the first page is black, the rest white; the red block of
    // the second page is not in the picture.
    EXPECT_EQ(q.pixel(c.ew / 4, c.eh / 10), 0xFF000000u);
    EXPECT_EQ(q.pixel(c.ew * 3 / 4, c.eh / 10), 0xFFFFFFFFu);
    EXPECT_EQ(q.pixel(c.ew * 3 / 4, c.eh / 2), 0xFFFFFFFFu);
  }
}

TEST_F(ImageConverterTest, HTMLtoPNGAnswersFalseWithoutAPicture) {
  TBytes res{1};
  // A page over 2^28 pixels is not painted; fitted into limits it is.
  const char16_t huge[] = u"<style>@page {size: 5000mm 5000mm; margin: 0}</style><p>x</p>";
  // 5000 mm is about 18898 pixels a side, some 357 million in all, against 2^28 = 268 million.
  EXPECT_FALSE(conv->HTMLtoPNG(nullptr, huge, 0, 0, 0, 0, {}, res, false));
  EXPECT_TRUE(res.empty());
  EXPECT_TRUE(conv->HTMLtoPNG(nullptr, huge, 300, 0, 0, 0, {}, res, false));
  EXPECT_EQ(FromPNG(res).size(), QSize(300, 300));
  // Paged media need an office document with a page.
  res = {1};
  EXPECT_FALSE(conv->HTMLtoPNG(nullptr, u"<p>x</p>", 0, 0, 0, 0, {}, res, true));
  EXPECT_TRUE(res.empty());
  FakeOfficeDocument empty(0, 100, 100);
  EXPECT_FALSE(conv->HTMLtoPNG(&empty, u"<p>x</p>", 0, 0, 0, 0, {}, res, true));
}

TEST_F(ImageConverterTest, HTMLtoPNGOfAnOfficePageTakesItsSize) {
  FakeOfficeDocument office(2, 400.4f, 300.5f);
  TBytes png;
  ASSERT_TRUE(conv->HTMLtoPNG(
      &office, u"<body style=\"margin:0\"><div style=\"width:200px;height:300px;background:#00f\">",
      200, 0, 0, 0, {}, png, true));
  const QImage q = FromPNG(png);
  // 300.5 * 200 / 400.4 = 150.1, hence 150 rows. At about half scale the blue block covers columns
  // 0 to 99 and nearly the full height, so column 150 is white.
  ASSERT_EQ(q.size(), QSize(200, 150));
  EXPECT_EQ(q.pixel(50, 75), 0xFF0000FFu);
  EXPECT_EQ(q.pixel(50, 148), 0xFF0000FFu);
  EXPECT_EQ(q.pixel(150, 75), 0xFFFFFFFFu);
}

TEST_F(ImageConverterTest, DocumentImagesAreNamedAfterTheSecondEquals) {
  FakeOfficeDocument office(1, 10, 10);
  // The address must contain "docimages", and the name is what follows the second equals sign,
  // whatever the keys are called. A size of 0 stands both for an address that doesn't qualify and
  // for a name the document doesn't know.
  struct Case {
    const char16_t* url;
    size_t size;
  } cases[] = {{u"docimages?doc=1&name=pic.png", 3},
               {u"http://x/docimages/a?k=v=pic.png", 3},
               {u"images?doc=1&name=pic.png", 0},
               {u"docimages?doc=1&name=other.png", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(THtImageConverter::DocumentImage(office, c.url).size(), c.size)
        << StringToUtf8(c.url);
}

}  // namespace
}  // namespace ht
