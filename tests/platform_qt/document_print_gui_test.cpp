// Labels printed as the application prints them: a document on the Qt canvas with
// the label's @page rule, paged for print, then printed through the Qt printer
// into a PDF file, judged with poppler's pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace {

using namespace ht;
namespace fs = std::filesystem;

// Config is a member, so it is constructed before SetUp calls TestApp. It begins with the headless
// binding and is switched to the Qt one once the application is there.
struct DocumentPrint : ::testing::Test {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  fs::path Dir;
  void SetUp() override {
    httest::TestApp();
    InstallQtLayoutBinding(Config);
    Config.Start();
    std::string d = httest::TempDir() + "document_print_XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer; d then
    // holds the real directory name.
    ASSERT_TRUE(mkdtemp(d.data()));
    Dir = d;
  }
  void TearDown() override { fs::remove_all(Dir); }

  // The label of the application: name and price on a page of the given size.
  std::unique_ptr<THtDocument> Label(StringView Size, StringView Body = u"") {
    auto d = std::make_unique<THtDocument>(CanvasFMXClass().PrintCanvasClass(), false, &Config);
    // Margins run top, right, bottom, left. A 58 x 40 mm label keeps 58 - 5 - 3 = 50 mm by 40 - 2
    // - 2 = 36 mm for content.
    String html = u"<html><head><style>@page {size: " + String(Size) +
                  u"; margin: 2mm 3mm 2mm 5mm} body {margin: 0; font-family: Arial}</style>"
                  u"</head><body>";
    html += Body.empty() ? u"<div style=\"font-size:12px\">Футболка хлопковая</div>"
                           u"<div style=\"font-size:18px\"><b>1299 руб.</b></div>"
                         : String(Body);
    html += u"</body></html>";
    d->Parse(html);
    // Fills the surface with the pages that PrintTo and the tests read, and settles PageOverflow.
    d->GeneratePagesForPrint(0, 0, false, 0);
    return d;
  }
  // Prints the document into NAME.pdf at 203 dpi; pdfinfo's answer.
  std::string PrintTo(THtDocument& D, const std::string& Name, bool Bitmap) {
    const fs::path pdf = Dir / (Name + ".pdf");
    TPrinterFMX& p = Printer();
    p.SetOutputFile(pdf.u16string());
    p.Device().setResolution(203);
    // The paper follows the document's first page, so the document must have been paged and have
    // at least one.
    const THtPage* first = D.Surface().GetPage(0);
    p.SetPageSizeMM(first->WidthMM, first->HeightMM);
    EXPECT_TRUE(D.Print(nullptr, Bitmap));
    return httest::RunCommand("pdfinfo '" + pdf.string() + "' 2>&1");
  }
  std::string Text(const std::string& Name) {
    // The dash sends the text to standard output. Error output is merged in, so a failed run shows
    // up in the test's message.
    return httest::RunCommand("pdftotext '" + (Dir / (Name + ".pdf")).string() + "' - 2>&1");
  }
};

TEST_F(DocumentPrint, LabelPrintsAsOneVectorPageOfItsSize) {
  auto d = Label(u"58mm 40mm");
  ASSERT_EQ(d->Surface().PageCount(), 1);
  EXPECT_FALSE(d->PageOverflow);
  const std::string info = PrintTo(*d, "label", false);
  EXPECT_EQ(httest::PdfInfoPages(info), 1) << info;
  const auto [w, h] = httest::PdfInfoPageSize(info);
  // Points: 58 / 25.4 * 72 = 164.4 and 40 / 25.4 * 72 = 113.4.
  EXPECT_NEAR(w, 164.4, 0.5) << info;
  EXPECT_NEAR(h, 113.4, 0.5) << info;
  const std::string text = Text("label");
  EXPECT_NE(text.find("Футболка хлопковая"), std::string::npos) << text;
  EXPECT_NE(text.find("1299 руб."), std::string::npos) << text;
}

TEST_F(DocumentPrint, LandscapeLabelKeepsItsSizeAnyWayUp) {
  auto d = Label(u"50mm 40mm landscape");
  ASSERT_EQ(d->Surface().PageCount(), 1);
  const std::string info = PrintTo(*d, "landscape", false);
  EXPECT_EQ(httest::PdfInfoPages(info), 1) << info;
  auto [w, h] = httest::PdfInfoPageSize(info);
  // Either orientation of the sheet is accepted, so the sides are sorted first; the longer is 50
  // mm, or 141.7 pt.
  if (w > h) std::swap(w, h);
  EXPECT_NEAR(w, 113.4, 0.5) << info;
  EXPECT_NEAR(h, 141.7, 0.5) << info;
}

TEST_F(DocumentPrint, PictureModePrintsTheSamePage) {
  auto d = Label(u"58mm 40mm");
  const std::string info = PrintTo(*d, "bitmap", true);
  EXPECT_EQ(httest::PdfInfoPages(info), 1) << info;
  const auto [w, h] = httest::PdfInfoPageSize(info);
  EXPECT_NEAR(w, 164.4, 0.5) << info;
  EXPECT_NEAR(h, 113.4, 0.5) << info;
  // A picture carries no text.
  EXPECT_EQ(Text("bitmap").find("руб"), std::string::npos);
}

TEST_F(DocumentPrint, WideContentOnALabelIsFlagged) {
  // 300 px is 79.4 mm, wider than the 50 mm available, while 60 px is 15.9 mm and fits the height.
  // The page count stays at 1, and only the flag reports the excess.
  auto d = Label(u"58mm 40mm", u"<div style=\"width:300px;height:60px;background:#000\"></div>");
  EXPECT_EQ(d->Surface().PageCount(), 1);
  EXPECT_TRUE(d->PageOverflow);
}

}  // namespace
