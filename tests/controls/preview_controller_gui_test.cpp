// The print preview controller on document panels without widgets: pages and
// rows, zoom, merging, selection and page order, export (a Qt-drawn "PDF"
// exporter registered by the test, pdfinfo and pdftotext judging it) and moving
// recorded text; and on shown Qt panels: the hooks, panels freed first, a page
// dragged with the mouse.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <regex>

#include "canvas/meta_canvas.h"
#include "controls/preview/preview_controller.h"
#include "panel_test_app.h"
#include "pdf/writer/pdf_export.h"
#include "platform/qt/qt_print.h"
#include "preview_test_util.h"
#include "test_util.h"

namespace ht {
namespace {

namespace fs = std::filesystem;
using httest::RunCommand;

// Calls the preview controller as a toolbar or a mouse would, then reads the result from the
// controller, the panels' documents, the recorded pages or an exported file. Show builds the print
// document and the preview first; Ctl, Preview, Thumbs and Search are then ready for use. The
// controller counts pages from 0, while the page elements have ids from page1 on. The exporter
// registry is static, so what a test registers stays until ClearExporters is called.
TEST_F(PreviewCoreTest, PagesClampAndTheCurrentPageScrollsNothing) {
  Show(PagesHtml(3, 200, 300));
  auto& c = *Ctl;
  c.ChangePage(-5, false);
  EXPECT_EQ(c.Page(), 0);
  c.ChangePage(9, false);
  EXPECT_EQ(c.Page(), 2);
  // 123 is a marker: a scroll to the page would replace it, so finding it again proves that
  // choosing the current page leaves the target alone.
  Preview->SetTargetPosition(0, 123);
  c.ChangePage(2, false);
  EXPECT_EQ(Preview->TargetYOffset(), 123);
  // Page pictures: only page indexes have one.
  for (const char16_t* bad : {u"x", u"-1", u"3", u""}) EXPECT_FALSE(c.GetPageImage(bad));
  const auto img = c.GetPageImage(u"2");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width, 200);
  EXPECT_EQ(img->Height, 300);
}

TEST_F(PreviewTest, PanelsFreedBeforeTheControllerAreLeftAlone) {
  Show(PagesHtml(2, 200, 300));
  EXPECT_TRUE(Preview->OnGetImageObject && Thumbs->OnElementClickEx && Search->OnUrlClick);
  // A new print document: the pictures of the old pages leave the panels first.
  Preview->viewport()->grab();
  // Between SetPrintDoc and GeneratePreview the panels hold no page elements. The paint in between
  // would ask for pictures of the replaced document if one had stayed.
  Ctl->SetPrintDoc(PrintDocOf(PagesHtml(1, 200, 300)));
  EXPECT_FALSE(Preview->Doc()->GetElementbyId(u"page1"));
  EXPECT_FALSE(Thumbs->Doc()->GetElementbyId(u"page1"));
  Preview->viewport()->grab();
  Ctl->GeneratePreview();
  EXPECT_TRUE(Preview->Doc()->GetElementbyId(u"page1"));
  EXPECT_FALSE(Preview->Doc()->GetElementbyId(u"page2"));
  FreeTheOtherPanelsFirst();
  // Thumbs is still alive here and has to paint although other panels have gone.
  Thumbs->viewport()->grab();
}

TEST_F(PreviewCoreTest, TheControllerAsksItsPanelsAndLetsGoOfFreedOnes) {
  Show(PagesHtml(2, 200, 300));
  // The zoom counts in the panel's resolution; closing closes the panel's window.
  Preview->Dpi = 192;
  // 100 percent means 96 pixels an inch, so a panel of 192 gets the scale 96 / 192 = 0.5.
  Ctl->SetZoom(100);
  EXPECT_FLOAT_EQ(Preview->ContentScale(), 0.5f);
  Ctl->Close();
  EXPECT_EQ(Preview->Closes, 1);
  EXPECT_TRUE(Preview->OnViewportMouseDown && Preview->OnMouseWheel && Search->OnUrlClick);
  FreeTheOtherPanelsFirst();
}

TEST_F(PreviewCoreTest, ChangeRowStepsOverThePagesOfARow) {
  // A view 800 wide holds three pages of 200 with their gaps but not four, which makes the rows
  // 1-3, 4-6 and 7-8. The asserts below check this layout, as the expected page numbers depend on
  // it.
  Show(PagesHtml(8, 200, 300), 800);
  auto& c = *Ctl;
  // Three pages a row (the frame's style sheet sets them side by side).
  THtDocument* d = Preview->Doc();
  ASSERT_TRUE(d->GetElementbyId(u"page1") && d->GetElementbyId(u"page3"));
  ASSERT_EQ(d->GetElementbyId(u"page1")->PageY(), d->GetElementbyId(u"page3")->PageY());
  ASSERT_NE(d->GetElementbyId(u"page1")->PageY(), d->GetElementbyId(u"page4")->PageY());
  // From page 0, asking for the next page by row skips the rest of the row and lands on index 3,
  // the first page of the second row.
  c.ChangePage(1, true);
  EXPECT_EQ(c.Page(), 3);
  // Index 6 starts the last row. There is no row after it, so the step by row ends on the last
  // page, index 7.
  c.ChangePage(6, false);
  c.ChangePage(7, true);
  EXPECT_EQ(c.Page(), 7);
}

TEST_F(PreviewCoreTest, ZoomFitsPagesAcrossInWholeHundredths) {
  Show(PagesHtml(3, 570, 776), 1230, 800);
  ASSERT_EQ(Preview->ViewportSize().cx, 1230);
  ASSERT_EQ(Preview->ViewportSize().cy, 800);
  ASSERT_EQ(Ctl->PrintDoc()->PageWidthPixels, 570);
  ASSERT_EQ(Ctl->PrintDoc()->PageHeightPixels, 776);
  ASSERT_EQ(Ctl->CurrentDPI(), 96);
  struct Case {
    int32_t Zoom;
    float Scale;
  };
  // A negative zoom is a number of pages across, a positive one a percentage. For -1 the height
  // decides, 800 / (776 + 24) = 1.0, though there is width for more. For -3 the width decides, and
  // the scale is cut to whole hundredths.
  for (const Case& k : {Case{-3, 0.66f}, Case{-1, 1.0f}, Case{150, 1.5f}}) {
    SCOPED_TRACE(k.Zoom);
    Ctl->SetZoom(k.Zoom);
    EXPECT_FLOAT_EQ(Preview->ContentScale(), k.Scale);
  }
  // A zoom giving the scale the panel has already does not scroll.
  Preview->SetTargetPosition(0, 77);
  Ctl->SetZoom(150);
  EXPECT_EQ(Preview->TargetYOffset(), 77);
  // Column mode zooms to 100.
  Ctl->SetColumnMode(true);
  EXPECT_EQ(Ctl->Zoom(), 100);
  EXPECT_TRUE(Preview->Doc()->Body()->HasClass(u"column"));
}

TEST_F(PreviewCoreTest, MergeTable) {
  struct Case {
    bool Landscape;
    int32_t Merge, H, V;
    TCSSOrientation O;
  };
  const auto P = TCSSOrientation::coPortrait, L = TCSSOrientation::coLandscape,
             D = TCSSOrientation::coDefault;
  // Portrait pages merged by two lie side by side on a landscape sheet; landscape pages stack on a
  // portrait one. Six pages turn the sheet in the same way, four keep the orientation of the
  // source. A merge of 3 has no layout and falls back to one page a sheet, though Merge() still
  // returns 3.
  const Case cases[] = {{false, 1, 1, 1, D}, {false, 2, 2, 1, L}, {true, 2, 1, 2, P},
                        {false, 4, 2, 2, P}, {true, 4, 2, 2, L},  {false, 6, 3, 2, L},
                        {true, 6, 2, 3, P},  {false, 3, 1, 1, D}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.Merge) + (k.Landscape ? " landscape" : " portrait"));
    Show(PagesHtml(5, 0, 0, k.Landscape ? u"A5 landscape" : u"A5"));
    Ctl->SetMerge(k.Merge);
    EXPECT_EQ(Ctl->Merge(), k.Merge);
    EXPECT_EQ(Ctl->HPages, k.H);
    EXPECT_EQ(Ctl->VPages, k.V);
    EXPECT_EQ(Ctl->MultipageOrientation, k.O);
    // The sheet is A4 in all these cases, also where a single A5 page goes on it.
    EXPECT_EQ(httest::U8(Ctl->PageSize), "A4");
    // The preview and the thumbnails show the same page elements.
    const auto ids = PageIds(*Preview->Doc());
    EXPECT_EQ(ids, PageIds(*Thumbs->Doc()));
    // Sheets are rounded up: five pages by four give (5 + 3) / 4 = 2. The unsupported 3 leaves
    // five single pages.
    const size_t sheets = k.Merge == 3 ? 5 : (5 + size_t(k.Merge) - 1) / size_t(k.Merge);
    EXPECT_EQ(ids.size(), sheets);
  }
}

TEST_F(PreviewCoreTest, SelectionDimsTheOtherPagesAndPrintsInPreviewOrder) {
  Show(PagesHtml(3, 200, 300), 800);
  auto& c = *Ctl;
  THtDocument* d = Preview->Doc();
  // N counts from 1, as the element ids do. ssLeft is added because the shift state of a click
  // also holds the pressed button.
  auto click = [&](int N, uint32_t Shift) {
    c.PreviewElementClick(d->GetElementbyId(u"page" + IntToStr(N)), THtMouseButton::mbLeft,
                          Shift | ssLeft);
  };
  // A Ctrl-click toggles one page. Blended has a digit for each page, 1 where it is dimmed: with 2
  // and 3 selected it reads "100", and after 3 is clicked again "101". A plain click empties the
  // selection, and then no page is dimmed.
  click(2, ssCtrl);
  click(3, ssCtrl);
  EXPECT_EQ(Blended(), "100");
  EXPECT_EQ(Title(), "2");
  EXPECT_EQ(c.SelectionBlend(), (std::vector<bool>{true, false, false}));
  click(3, ssCtrl);
  EXPECT_EQ(Blended(), "101");
  EXPECT_EQ(Title(), "1");
  click(1, 0);
  EXPECT_EQ(Blended(), "000");
  EXPECT_EQ(Title(), "");
  EXPECT_EQ(c.SelectedCount, 0);

  // Page 3 put before page 1 in the preview: printed first, the unselected
  // pages disabled.
  click(2, ssCtrl);
  TElement* container = d->GetElementbyId(u"container");
  ASSERT_TRUE(container);
  // The reference child comes first, the moved element second: page 3 goes in front of page 1.
  // Only the element tree changes here; SetSelectedPages then carries the order and the selection
  // to the recorded pages.
  container->InsertBefore(d->GetElementbyId(u"page1"), d->GetElementbyId(u"page3"));
  c.SetSelectedPages();
  auto* canvas = dynamic_cast<THtMetaCanvas*>(&c.PrintDoc()->Surface());
  ASSERT_TRUE(canvas);
  // PrintOrder lists page indexes in the order of printing: page 3, page 1, page 2. Disabled goes
  // by page index and not by print position, so GetPage(1) is page 2, the selected one.
  EXPECT_EQ(canvas->PrintOrder, (std::vector<int32_t>{2, 0, 1}));
  for (int32_t j = 0; j < 3; ++j)
    EXPECT_EQ(canvas->GetPage(j)->Disabled, c.SelectionBlend()[size_t(j)]) << j;
  EXPECT_FALSE(canvas->GetPage(1)->Disabled);
  EXPECT_TRUE(canvas->GetPage(0)->Disabled);
}

TEST_F(PreviewTest, ACtrlDragThroughTheQtPanelReordersThePages) {
  Show(PagesHtml(3, 200, 300), 800);
  auto& c = *Ctl;
  THtDocument* d = Preview->Doc();
  // One page is selected beforehand so that the count at the end can tell a drop from a click: a
  // release taken as a Ctrl-click on page 3 would make it 2.
  c.PreviewElementClick(d->GetElementbyId(u"page2"), THtMouseButton::mbLeft, ssCtrl | ssLeft);
  ASSERT_EQ(c.SelectedCount, 1);
  // Ctrl-drag page 3 onto the left half of page 1, through the panel's mouse.
  TElement* p1 = d->GetElementbyId(u"page1");
  TElement* p3 = d->GetElementbyId(u"page3");
  // A page is 200 x 300, so the drag starts at the centre of page 3 and ends 20 pixels inside the
  // left edge of page 1. Page coordinates serve directly as panel points, which holds while the
  // panel is unscrolled at scale 1.
  const QPoint from(int(p3->PageX() + 100), int(p3->PageY() + 150));
  const QPoint to(int(p1->PageX() + 20), int(p1->PageY() + 150));
  QWidget* vp = Preview->viewport();
  vp->grab();  // hit tests find what the last paint drew
  QTest::mousePress(vp, Qt::LeftButton, Qt::ControlModifier, from);
  for (int i = 1; i <= 20; ++i) {
    const QPoint at = from + (to - from) * i / 20;
    // The event is built by hand because QTest::mouseMove takes no modifiers, and Ctrl has to stay
    // down during the whole drag. A move names no button of its own; the held one is in the
    // buttons argument.
    QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::ControlModifier);
    QApplication::sendEvent(vp, &move);
  }
  EXPECT_TRUE(c.PageMoved);
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::ControlModifier, to);
  c.SetSelectedPages();
  auto* canvas = dynamic_cast<THtMetaCanvas*>(&c.PrintDoc()->Surface());
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->PrintOrder, (std::vector<int32_t>{2, 0, 1}));
  // The drop ended the drag: it was no selection click.
  EXPECT_EQ(c.SelectedCount, 1);
}

TEST_F(PreviewCoreTest, ExportTable) {
  RegisterPDFExporter();
  const std::string dir = Dir();
  // A quote inside a cell, a comma and Cyrillic letters: each would come back changed if quoting,
  // delimiter or encoding were wrong.
  const String table =
      u"<table><tr><td>a\"b</td><td>Цена</td></tr><tr><td>1</td><td>2,5</td></tr></table>";
  struct Case {
    const char* Name;
    const char16_t* Format;
    bool Table;
    const char* Written;  // the file written, or "" for none
    const char* Kind;     // "csv", "txt" or "pdf"
  };
  // The extension is added when the name has none. In "x.txt" the name's own extension wins over
  // the PDF format, and "pdf" in small letters finds the exporter. CSV without a table writes no
  // file.
  const Case cases[] = {{"out", u"CSV", true, "out.csv", "csv"},
                        {"none", u"CSV", false, "", ""},
                        {"x.txt", u"PDF", true, "x.txt", "txt"},
                        {"doc", u"pdf", true, "doc.pdf", "pdf"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Show(PagesHtml(2, 300, 200, u"", k.Table ? table : String(u"<p>text</p>")));
    const std::string name = dir + k.Name;
    Ctl->ExportToFile(k.Format, Utf8ToString(name), u"<p>html</p>");
    if (!*k.Written) {
      EXPECT_FALSE(fs::exists(name + ".csv"));
      continue;
    }
    const std::string file = dir + k.Written;
    ASSERT_TRUE(fs::exists(file));
    const std::string bytes = httest::ReadFile(file);
    if (std::string(k.Kind) == "pdf") {
      EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
      continue;
    }
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(bytes.substr(2, 2), "\xFF\xFE");  // one mark
    if (std::string(k.Kind) == "csv") {
      // Python's csv module reads the file as an independent judge. Its utf-16 codec consumes the
      // byte order mark, so the first cell must come out without it.
      const std::string py =
          "import codecs,csv,sys\n"
          "t=codecs.open(sys.argv[1],encoding='utf-16').read()\n"
          "print(repr(list(csv.reader(t.splitlines(),delimiter='\\t'))))\n";
      const std::string script = httest::TempFile("read_csv.py", py);
      EXPECT_EQ(RunCommand(std::string(httest::Python()) + " " + script + " '" + file + "'"),
                "[['a\"b', 'Цена'], ['1', '2,5']]\n");
    } else {
      std::u16string text;
      // Joins the bytes in little-endian pairs after the mark. The casts to uint8_t keep bytes
      // above 127 from being sign-extended into the high half.
      for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
      EXPECT_NE(httest::U8(text).find("Цена"), std::string::npos) << httest::U8(text);
    }
  }
  THtPagedExporter::ClearExporters();
}

TEST_F(PreviewCoreTest, PdfExportKeepsTheSelectionAndMerges) {
  // Skipping comes before the registration, so a skipped run leaves no exporter behind.
  if (!Has("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  RegisterPDFExporter();
  const std::string dir = Dir();
  Show(PagesHtml(3, 0, 0, u"A5"), 800);
  THtDocument* d = Preview->Doc();
  for (int n : {2, 3})
    Ctl->PreviewElementClick(d->GetElementbyId(u"page" + IntToStr(n)), THtMouseButton::mbLeft,
                             ssCtrl | ssLeft);
  Ctl->ExportToFile(u"PDF", Utf8ToString(dir + "sel.pdf"), u"");
  std::string info = RunCommand("pdfinfo '" + dir + "sel.pdf' 2>&1");
  EXPECT_EQ(httest::PdfInfoPages(info), 2) << info;
  const std::string text = RunCommand("pdftotext '" + dir + "sel.pdf' - 2>&1");
  // The blank after the number keeps "Page 1" from matching a number that merely starts with 1.
  EXPECT_EQ(text.find("Page 1 "), std::string::npos) << text;
  EXPECT_NE(text.find("Page 2 "), std::string::npos) << text;

  Ctl->SetMerge(2);
  Ctl->ExportToFile(u"PDF", Utf8ToString(dir + "merged.pdf"), u"");
  info = RunCommand("pdfinfo '" + dir + "merged.pdf' 2>&1");
  // Two sheets are all three pages at two a sheet, (3 + 1) / 2; the two pages selected before the
  // merge would have filled just one.
  EXPECT_EQ(httest::PdfInfoPages(info), 2) << info;
  const auto [w, h] = httest::PdfInfoPageSize(info);
  EXPECT_GT(w, h) << info;  // landscape sheets
  THtPagedExporter::ClearExporters();
}

TEST_F(PreviewCoreTest, AShiftDragMovesRecordedTextPastEightPixels) {
  RegisterPDFExporter();
  Show(PagesHtml(1, 400, 300, u"",
                 u"<div style=\"position:absolute;left:50px;top:60px\">"
                 u"Moveme</div>"),
       800);
  // Half scale makes panel pixels and page pixels differ, so a move that forgot to convert between
  // them would show in the numbers below.
  Ctl->SetZoom(50);
  ASSERT_FLOAT_EQ(Preview->ContentScale(), 0.5f);
  ASSERT_TRUE(Preview->Paint());
  THtDocument* d = Preview->Doc();
  TElement* img = d->GetElementbyId(u"pageimage0");
  ASSERT_TRUE(img);
  // The panel point over the text: page point (60, 70) scaled into the image.
  const float factor = img->ContentWidth / 400.0f;
  // The text's box starts at page point (50, 60), so (60, 70) lies 10 pixels inside it. The factor
  // maps page pixels to the width at which the image is laid out, and the result is rounded to
  // whole pixels like a real mouse position.
  const TPointF doc =
      d->DocumenttoViewport(TPointF{img->PageX() + 60 * factor, img->PageY() + 70 * factor});
  const TPointF at{std::round(doc.X), std::round(doc.Y)};
  Ctl->PreviewMouseDown(THtMouseButton::mbLeft, ssShift | ssLeft, at.X, at.Y);
  ASSERT_TRUE(Ctl->MovingText());
  EXPECT_EQ(httest::U8(Ctl->MovingText()->Text()), "Moveme");
  const TRectF start = Ctl->MovingText()->R;
  // Five panel pixels stay within the threshold of eight, so the text keeps its place and a
  // slightly shaky click moves nothing.
  Ctl->PreviewMouseMove(ssShift | ssLeft, at.X + 5, at.Y);
  EXPECT_FALSE(Ctl->TextMovingEnabled);
  EXPECT_EQ(Ctl->MovingText()->R, start);
  Ctl->PreviewMouseMove(ssShift | ssLeft, at.X + 9, at.Y + 4);
  EXPECT_TRUE(Ctl->TextMovingEnabled);
  const TRectF moved = Ctl->MovingText()->R;
  // The distance counts from the press, not from where the threshold was passed: 9 panel pixels at
  // scale 0.5 are 18 page pixels, and 4 are 8.
  EXPECT_FLOAT_EQ(moved.Left, start.Left + 9 / 0.5f);
  EXPECT_FLOAT_EQ(moved.Top, start.Top + 4 / 0.5f);
  EXPECT_FLOAT_EQ(moved.Width(), start.Width());
  EXPECT_FLOAT_EQ(moved.Height(), start.Height());
  EXPECT_GT(Preview->Repaints, 0);

  // The checks in memory have already run by now; only the part that reads the PDF back is
  // skipped.
  if (!Has("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const std::string pdf = Dir() + "moved.pdf";
  Ctl->ExportToFile(u"PDF", Utf8ToString(pdf), u"");
  const std::string bbox = RunCommand("pdftotext -bbox '" + pdf + "' - 2>&1");
  std::smatch m;
  // The match keeps iterators into bbox, so that string has to outlive m. The pattern skips the
  // remaining attributes of the tag to reach the word.
  ASSERT_TRUE(
      std::regex_search(bbox, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Moveme<")))
      << bbox;
  // Points of the 96-dpi page.
  EXPECT_NEAR(std::stod(m[1]) * 96 / 72, moved.Left, 3) << bbox;
  EXPECT_NEAR(std::stod(m[2]) * 96 / 72, moved.Top, 6) << bbox;
  THtPagedExporter::ClearExporters();
}

}  // namespace
}  // namespace ht
