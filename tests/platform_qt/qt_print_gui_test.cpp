// Printing a recording into PDF files, judged with poppler's pdfinfo, pdftotext
// and pdftoppm.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <regex>

#include "platform/qt/qt_print.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace {

using namespace ht;
namespace fs = std::filesystem;

// A recording of pages with the given orientations, each recorded as the
// document records it: at the size it was laid out at, a landscape page wider
// than high; page n says "Page n".
struct Recording {
  std::unique_ptr<THtFontCollection> fonts;
  THtMetaCanvasFMX canvas;
  Recording(float wMM, float hMM, std::vector<TCSSOrientation> pages) {
    httest::TestApp();
    fonts = CanvasFMXClass().CreateFontCollection();
    canvas.FontCollection = fonts.get();
    THtTextStyle ts;
    ts.Color = 0xFF000000;
    for (size_t i = 0; i < pages.size(); ++i) {
      const bool turned = pages[i] == TCSSOrientation::coLandscape && wMM < hMM;
      const float w = turned ? hMM : wMM, h = turned ? wMM : hMM;
      if (i == 0) {
        canvas.BeginPaging(w, h, 96, pages[0]);
      } else {
        canvas.SetPageWidthMM(w);
        canvas.SetPageHeightMM(h);
        canvas.NewPage(pages[i]);
      }
      canvas.FillRectangle(canvas.GetBrush(0xFF000000), 10, 60, 80, 30);
      const String text = u"Page " + Utf8ToString(std::to_string(i + 1));
      canvas.DrawString(text, {10, 10, 200, 40}, fonts->GetFont(u"Arial", 20, {}), ts, 1, -1);
    }
    canvas.EndPaging();
  }
};

fs::path OutDir(const char* name) {
  const fs::path d = fs::path(httest::TempDir()) / "qtcanvas_print" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::string Info(const fs::path& pdf) {
  return httest::RunCommand("pdfinfo '" + pdf.string() + "' 2>&1");
}
std::string Text(const fs::path& pdf) {
  return httest::RunCommand("pdftotext -layout '" + pdf.string() + "' - 2>&1");
}
std::string Field(const std::string& info, const std::string& key) {
  std::smatch m;
  if (std::regex_search(info, m, std::regex(key + ":\\s*([^\\n]*)"))) return m[1];
  return "";
}
TEST(QtPrint, LabelPagePrintsAsOnePdfPageOfItsSize) {
  Recording r(58, 40, {TCSSOrientation::coPortrait});
  const fs::path pdf = OutDir("label") / "label.pdf";
  Printer().SetOutputFile(pdf.u16string());
  Printer().SetPageSizeMM(58, 40);
  ASSERT_TRUE(r.canvas.Print(nullptr, u""));
  const std::string info = Info(pdf);
  EXPECT_EQ(Field(info, "Pages"), "1") << info;
  EXPECT_EQ(Field(info, "Title"), "Unnamed") << info;
  const auto [w, h] = httest::PdfInfoPageSize(info);
  EXPECT_NEAR(w, 58 * 72 / 25.4, 0.5) << info;
  EXPECT_NEAR(h, 40 * 72 / 25.4, 0.5) << info;
  EXPECT_NE(Text(pdf).find("Page 1"), std::string::npos);
}

// A change of orientation turns the paper from that page on, in the same
// document: one file, no blank page, each page its own way round.
// As drawing and as page pictures (which this file's own writer stores): each page at
// its own size, its picture filling it the way round it is.
TEST(QtPrint, ChangesOfOrientationStayInOneDocument) {
  for (const bool bitmap : {false, true}) {
    SCOPED_TRACE(bitmap ? "pictures" : "drawing");
    Recording r(105, 148,
                {TCSSOrientation::coPortrait, TCSSOrientation::coLandscape,
                 TCSSOrientation::coLandscape, TCSSOrientation::coPortrait});
    const fs::path dir = OutDir(bitmap ? "orientation-pictures" : "orientation");
    Printer().SetOutputFile((dir / "job.pdf").u16string());
    Printer().SetPageSizeMM(105, 148);
    r.canvas.FPrintAsBitmap = bitmap;
    ASSERT_TRUE(r.canvas.Print(nullptr, u"Labels"));
    EXPECT_EQ(Printer().Documents, 1);
    const std::string info =
        httest::RunCommand("pdfinfo -f 1 -l 4 '" + (dir / "job.pdf").string() + "' 2>&1");
    EXPECT_EQ(Field(info, "Pages"), "4") << info;
    EXPECT_EQ(Field(info, "Title"), "Labels") << info;
    const std::string images =
        httest::RunCommand("pdfimages -list '" + (dir / "job.pdf").string() + "' 2>&1");
    const bool landscape[] = {false, true, true, false};
    for (int k = 0; k < 4; ++k) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(
          info, m,
          std::regex("Page +" + std::to_string(k + 1) + " size:\\s*([0-9.]+) x ([0-9.]+)")))
          << info;
      // pdfinfo gives each page's size in whole points.
      const double w = std::stod(m[1]), h = std::stod(m[2]);
      EXPECT_NEAR(landscape[k] ? h : w, 105 * 72 / 25.4, 1) << k << "\n" << info;
      EXPECT_NEAR(landscape[k] ? w : h, 148 * 72 / 25.4, 1) << k << "\n" << info;
      if (!bitmap) continue;
      // The page's picture: 300 dpi, as wide as the page is.
      ASSERT_TRUE(std::regex_search(images, m,
                                    std::regex("\\n\\s*" + std::to_string(k + 1) +
                                               "\\s+[0-9]+\\s+image\\s+([0-9]+)\\s+([0-9]+)")))
          << images;
      const int pw = std::stoi(m[1]), ph = std::stoi(m[2]);
      EXPECT_NEAR(landscape[k] ? ph : pw, 105 * 300 / 25.4, 1) << k << "\n" << images;
      EXPECT_NEAR(landscape[k] ? pw : ph, 148 * 300 / 25.4, 1) << k << "\n" << images;
    }
    if (!bitmap) {
      const std::string text = Text(dir / "job.pdf");
      EXPECT_LT(text.find("Page 1"), text.find("Page 2"));
      EXPECT_LT(text.find("Page 2"), text.find("Page 3"));
      EXPECT_LT(text.find("Page 3"), text.find("Page 4"));
    }
    EXPECT_FALSE(fs::exists(dir / "job-2.pdf"));
  }
}

TEST(QtPrint, DialogRangeIsCutToThePages) {
  Recording r(58, 40, std::vector<TCSSOrientation>(5, TCSSOrientation::coPortrait));
  const fs::path pdf = OutDir("range") / "range.pdf";
  Printer().SetOutputFile(pdf.u16string());
  Printer().SetPageSizeMM(58, 40);
  TPrintDialogFMX dlg;
  int shownMax = 0;
  dlg.OnExecute = [&](TPrintDialogFMX& d) {
    shownMax = d.MaxPage;
    d.PrintRange = TPrintRange::prPageNums;
    d.FromPage = 3;
    d.ToPage = 99;
    return true;
  };
  ASSERT_TRUE(r.canvas.Print(&dlg, u"Range"));
  EXPECT_EQ(shownMax, 5);
  EXPECT_EQ(Field(Info(pdf), "Pages"), "3");
  const std::string text = Text(pdf);
  for (const char* p : {"Page 3", "Page 4", "Page 5"})
    EXPECT_NE(text.find(p), std::string::npos) << p;
  EXPECT_EQ(text.find("Page 2"), std::string::npos);

  // A cancelled dialog prints nothing.
  const fs::path none = OutDir("cancel") / "none.pdf";
  Printer().SetOutputFile(none.u16string());
  dlg.OnExecute = [](TPrintDialogFMX&) { return false; };
  EXPECT_FALSE(r.canvas.Print(&dlg, u"Cancelled"));
  EXPECT_FALSE(fs::exists(none));
}

TEST(QtPrint, BitmapModePrintsThePagePicture) {
  Recording r(58, 40, {TCSSOrientation::coPortrait});
  const fs::path dir = OutDir("bitmap");
  Printer().SetOutputFile((dir / "bitmap.pdf").u16string());
  Printer().SetPageSizeMM(58, 40);
  r.canvas.FPrintAsBitmap = true;
  ASSERT_TRUE(r.canvas.Print(nullptr, u"Bitmap"));
  // No text objects, only the picture; the black box sits at CSS (10, 60, 90, 90).
  EXPECT_EQ(Text(dir / "bitmap.pdf").find("Page 1"), std::string::npos);
  httest::RunCommand("pdftoppm -r 96 -png -singlefile '" + (dir / "bitmap.pdf").string() + "' '" +
                     (dir / "page").string() + "'");
  QImage page(QString::fromStdString((dir / "page.png").string()));
  ASSERT_FALSE(page.isNull());
  EXPECT_LT(qGray(page.pixel(50, 75)), 40);
  EXPECT_GT(qGray(page.pixel(150, 75)), 215);
  EXPECT_GT(qGray(page.pixel(50, 100)), 215);
}

TEST(QtPrint, ALabelPrinterPrintsAtItsOwnResolution) {
  Recording r(58, 40, {TCSSOrientation::coPortrait});
  const fs::path dir = OutDir("resolution");
  Printer().SetOutputFile((dir / "label.pdf").u16string());
  Printer().SetPageSizeMM(58, 40);
  Printer().SetResolution(203);
  // A label printer's 8 dots a millimetre: 58 x 40 mm is 463.5 x 319.7 dots.
  EXPECT_EQ(Printer().DPI(), 203);
  EXPECT_EQ(Printer().PageWidth(), 464);
  EXPECT_EQ(Printer().PageHeight(), 320);
  r.canvas.FPrintAsBitmap = true;
  ASSERT_TRUE(r.canvas.Print(nullptr, u"Label"));
  Printer().SetResolution(300);
  // pdfimages: the page picture is 464 x 320 pixels at 203 ppi, stored without
  // loss (a JPEG blurs the bars of a barcode).
  const std::string list =
      httest::RunCommand("pdfimages -list '" + (dir / "label.pdf").string() + "'");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      list, m,
      std::regex(
          "\\n\\s*1\\s+0\\s+image\\s+([0-9]+)\\s+([0-9]+)(?:\\s+\\S+){3}\\s+(\\S+)(?:\\s+\\S+){3}"
          "\\s+([0-9]+)\\s+([0-9]+)")))
      << list;
  EXPECT_EQ(m[1], "464") << list;
  EXPECT_EQ(m[2], "320") << list;
  EXPECT_NE(m[3], "jpeg") << list;
  EXPECT_EQ(m[4], "203") << list;
  EXPECT_EQ(m[5], "203") << list;
}

// The page picture is stored in the least the drawing needs, every dot as drawn: one
// bit a dot for a black and white page, one grey byte for a page of greys (smoothed
// text), colour otherwise; always on the paper's white, without a soft mask.
TEST(QtPrint, BitmapModeStoresThePictureInItsFewestColours) {
  struct Case {
    const char* Name;
    uint32_t Box;       // the box's colour
    bool Text;          // smoothed text beside it
    const char* Color;  // pdfimages' colour and bits a component
    const char* Bits;
    int Gray;           // the box's grey at 96 dpi, within 40
  };
  const Case cases[] = {{"black-white", 0xFF000000, false, "gray", "1", 0},
                        {"grey", 0xFF808080, true, "gray", "8", 128},
                        {"colour", 0xFFC00000, true, "rgb", "8", 57},
                        {"half-clear", 0x80000000, false, "gray", "8", 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    httest::TestApp();
    std::unique_ptr<THtFontCollection> fonts = CanvasFMXClass().CreateFontCollection();
    THtMetaCanvasFMX canvas;
    canvas.FontCollection = fonts.get();
    canvas.BeginPaging(58, 40, 96, TCSSOrientation::coPortrait);
    canvas.FillRectangle(canvas.GetBrush(c.Box), 10, 60, 80, 30);
    if (c.Text) {
      THtTextStyle ts;
      ts.Color = 0xFF000000;
      canvas.DrawString(u"Page", {10, 10, 200, 40}, fonts->GetFont(u"Arial", 20, {}), ts, 1, -1);
    }
    canvas.EndPaging();
    const fs::path dir = OutDir(c.Name);
    Printer().SetOutputFile((dir / "p.pdf").u16string());
    Printer().SetPageSizeMM(58, 40);
    // At 96 dpi the box's edges fall on whole dots: no smoothed edge.
    Printer().SetResolution(96);
    canvas.FPrintAsBitmap = true;
    const bool printed = canvas.Print(nullptr, u"Bitmap");
    Printer().SetResolution(300);
    ASSERT_TRUE(printed);
    const std::string list =
        httest::RunCommand("pdfimages -list '" + (dir / "p.pdf").string() + "'");
    EXPECT_EQ(list.find("smask"), std::string::npos) << list;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        list, m, std::regex("\\n\\s*1\\s+0\\s+image\\s+[0-9]+\\s+[0-9]+\\s+(\\S+)\\s+\\S+\\s+(\\S+)")))
        << list;
    EXPECT_EQ(m[1], c.Color) << list;
    EXPECT_EQ(m[2], c.Bits) << list;
    httest::RunCommand("pdftoppm -r 96 -png -singlefile '" + (dir / "p.pdf").string() + "' '" +
                       (dir / "page").string() + "'");
    QImage page(QString::fromStdString((dir / "page.png").string()));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(qGray(page.pixel(50, 75)), c.Gray, 40);
    EXPECT_GT(qGray(page.pixel(150, 75)), 215);
    EXPECT_GT(qGray(page.pixel(50, 100)), 215);
  }
}

TEST(QtPrint, AResolutionOutsideReasonIsRefused) {
  httest::TestApp();
  Printer().SetResolution(300);
  for (int32_t dpi : {0, -203, 4801}) {
    EXPECT_THROW(Printer().SetResolution(dpi), Exception) << dpi;
    EXPECT_EQ(Printer().DPI(), 300);
  }
}

TEST(QtPrint, UnknownPrinterNameIsAnError) {
  httest::TestApp();
  EXPECT_THROW(Printer().SetPrinterName(u"no-such-queue-qtcanvas"), Exception);
}

}  // namespace
