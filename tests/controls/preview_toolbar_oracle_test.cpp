// The preview toolbar judged by outside tools: every toolbar and drop-down
// document parses without an error in html5lib; every icon is well-formed XML
// (xmllint) and draws something (rsvg-convert, with the system colour
// "windowtext" as black); and "p" prints a three-page report through a real
// CUPS-PDF queue of a private scheduler: three A4 pages (pdfinfo), page 2 at
// 72 dpi (pdftoppm) like the preview's own picture of it (ImageMagick compare).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <filesystem>
#include <regex>
#include <string>

#include "controls/panel/panel.h"
#include "controls/preview/preview_frame.h"
#include "controls/preview/preview_items.h"
#include "controls/printers/printer_paper.h"
#include "controls/toolbars/edit_context.h"
#include "cups_pdf_queue.h"
#include "layout/document/element.h"
#include "panel_test_app.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_print.h"
#include "preview_test_util.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::RunCommand;

// The echo runs when "command -v" succeeds, so the captured output is exactly "yes" and a line
// feed for a tool on the PATH, and empty otherwise.
bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

// Two tests walk this list: the first adds the items to a toolbar in this order, the second draws
// their icons. The icon count of 7 at the end of the second test depends on what stands here.
const CHtEditContextItem kToolbar[] = {
    THtPreviewThumb::Class(),        THtPreviewFind::Class(),    THtPreviewPrint::Class(),
    THtPreviewPageSize::Class(),     THtPreviewMerge::Class(),   THtPreviewPageFirst::Class(),
    THtPreviewItemPrevious::Class(), THtPreviewPageNum::Class(), THtPreviewItemNext::Class(),
    THtPreviewPageLast::Class(),     THtPreviewBrowser::Class(), THtPreviewSave::Class(),
    THtPreviewColumnMode::Class(),   THtPreviewZoom::Class()};

TEST(PreviewToolbarOracle, EveryDocumentParsesCleanlyInHtml5lib) {
  // A successful import prints nothing, and a failed one brings its traceback in through 2>&1, so
  // any output at all means that the module cannot be used.
  if (RunCommand(std::string(httest::Python()) + " -c 'import html5lib' 2>&1") != "")
    GTEST_SKIP() << "python3-html5lib is not installed";
  httest::PanelApp();
  // The panels are rendered with a null controller, so the markup checked here is that of a
  // toolbar with no preview behind it.
  THtPreviewController* none = nullptr;
  std::vector<std::pair<std::string, String>> docs;
  THtEditContextPanel toolbar(THtEditorRef(none), nullptr);
  for (CHtEditContextItem c : kToolbar) toolbar.Add(c);
  docs.emplace_back("toolbar", toolbar.Render(u""));
  for (CHtEditContextItem list : {THtPreviewSaveList::Class(), THtPreviewZoomList::Class(),
                                  THtPreviewMergeList::Class()}) {
    // Each drop-down gets a panel of its own, made with an item of the toolbar where the toolbar
    // itself passes nullptr. GetItem(0) needs the toolbar to be filled first.
    THtEditContextPanel sub(THtEditorRef(none), toolbar.GetItem(0));
    sub.Add(list);
    docs.emplace_back(list->Name, sub.Render(u""));
  }
  // With strict=False html5lib collects the errors in p.errors instead of raising at the first
  // one. The script ends with status 0 even when a document has errors, so the status shows merely
  // that it ran; the "ok" line of each file is the verdict.
  const std::string script = httest::TempFile(
      "html5lib_check.py",
      "import sys, html5lib\n"
      "for name in sys.argv[1:]:\n"
      "    p = html5lib.HTMLParser(strict=False)\n"
      "    p.parseFragment(open(name, encoding='utf-8').read())\n"
      "    for pos, code, data in p.errors:\n"
      "        print(name, pos, code, data)\n"
      "    print(name, 'ok' if not p.errors else 'errors')\n");
  std::string files;
  for (const auto& [name, html] : docs)
    files += " '" + httest::TempFile("doc_" + name + ".html", StringToUtf8(html)) + "'";
  int status = -1;
  const std::string out =
      RunCommand(std::string(httest::Python()) + " '" + script + "'" + files + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  // The script prints the file name just before its verdict, so for the toolbar the text looked
  // for is "doc_toolbar.html ok".
  for (const auto& d : docs)
    EXPECT_NE(out.find("doc_" + d.first + ".html ok"), std::string::npos) << out;
}

TEST(PreviewToolbarOracle, EveryIconIsWellFormedAndDrawsSomething) {
  if (!Has("xmllint") || !Has("rsvg-convert")) GTEST_SKIP() << "xmllint or rsvg-convert missing";
  httest::PanelApp();
  int icons = 0;
  for (CHtEditContextItem c : kToolbar) {
    const std::string icon = StringToUtf8(PreviewItemIcon(c));
    // Not every item has an icon: an empty string is passed over here, and the count after the
    // loop sees to it that no icon goes missing this way.
    if (icon.empty()) continue;
    SCOPED_TRACE(c->Name);
    ++icons;
    // The next step cuts off exactly these five characters, so an icon that starts otherwise must
    // stop the test here.
    ASSERT_EQ(icon.rfind("<svg ", 0), 0u);
    // A standalone SVG file needs the namespace that inline markup in HTML can do without. An icon
    // with an xmlns of its own would now carry the attribute twice, which xmllint rejects.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + icon.substr(5);
    svg = std::regex_replace(svg, std::regex("windowtext"), "black");
    const std::string file = httest::TempFile(std::string("icon_") + c->Name + ".svg", svg);
    int status = -1;
    const std::string lint = RunCommand("xmllint --noout '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    const std::string png = file + ".png";
    const std::string conv =
        RunCommand("rsvg-convert -w 72 -h 72 -o '" + png + "' '" + file + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << conv;
    QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    // The background stays transparent, so alpha alone tells ink from paper. A pixel counts above
    // 64 of 255, about a quarter opaque, which leaves out the faintest edges; more than 20 such
    // pixels of a 72 x 72 picture (5184) must be there.
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, y)) > 64) ++inked;
    EXPECT_GT(inked, 20) << svg;
  }
  EXPECT_EQ(icons, 7);
}

// The daemon, the backend and the PPD are looked up by path, since they are no commands to be
// found on the PATH; the three tools are looked up as commands.
bool CupsPdfInstalled() {
  for (const char* f : {"/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf",
                        "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"})
    if (!std::filesystem::exists(f)) return false;
  return Has("pdfinfo") && Has("pdftoppm") && Has("compare");
}

TEST(PreviewToolbarOracle, PrintsThroughACupsPdfQueueAsThePreviewShowsIt) {
  if (!CupsPdfInstalled()) GTEST_SKIP() << "cups, printer-driver-cups-pdf or poppler missing";
  httest::CupsPdfQueue queue;
  ASSERT_TRUE(queue.Ready()) << queue.Log();
  httest::TPanelConfig C;
  InstallQtCanvas();
  SetPrinterQueue(nullptr);
  Printer().SetPrinterName(Utf8ToString(queue.Queue()));
  Printer().SetPageSizeMM(210, 297);
  std::string html =
      "<html><head><style>@page {size: A4; margin: 15mm} body {font-family: Arial; "
      "font-size: 28px}</style></head><body>";
  // Pages 2 and 3 start with a forced break, which gives three pages. The bar is 100, 200 and 300
  // px wide, so that the pages differ visibly; the last comparison of the test relies on that.
  for (int i = 1; i <= 3; ++i)
    html += std::string(i == 1 ? "<div>" : "<div style=\"page-break-before: always\">") +
            "<h1>Page " + std::to_string(i) + "</h1><div style=\"width:" +
            std::to_string(100 * i) + "px;height:300px;background:#204080\"></div>"
            "<p>Box inventory sheet</p></div>";
  html += "</body></html>";
  THackForm form(nullptr, 1200, 800, u"Print Preview", &C.Config);
  int asked = 0;
  // This handler takes the place of the user at the print dialog: it checks the page range offered
  // and returns true to go on with printing. The counter proves below that one key press asked
  // once.
  form.PF->PrintDialog1.OnExecute = [&](TPrintDialogFMX& D) {
    ++asked;
    EXPECT_EQ(D.MaxPage, 3);
    return true;
  };
  form.PF->Prepare(Utf8ToString(html), nullptr, u"");
  form.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(form.PF->Controller->PrintDoc()->Surface().PageCount(), 3);
  EXPECT_TRUE(form.PF->FormKeyDown(Qt::Key_P, "p", Qt::NoModifier));
  EXPECT_EQ(asked, 1);
  // The scheduler handles the job in its own processes, so the file has to be waited for.
  const std::vector<std::string> pdfs = queue.WaitForPdfs();
  ASSERT_EQ(pdfs.size(), 1u) << queue.Log();
  const std::string info = RunCommand("pdfinfo '" + pdfs[0] + "' 2>&1");
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+3\\n"))) << info;
  // pdfinfo gives points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89. Half a
  // point is left for rounding.
  const auto [pw, ph] = httest::PdfInfoPageSize(info);
  EXPECT_NEAR(pw, 595.28, 0.5) << info;
  EXPECT_NEAR(ph, 841.89, 0.5) << info;
  // Page 2: the printed page at 72 dpi beside the preview's picture of it.
  QImage mine = PageThumbnailImage(*form.PF->Controller, 1, 842);
  ASSERT_FALSE(mine.isNull());
  const std::string dir = httest::TempDir();
  const std::string ours = dir + "preview_page2.png";
  ASSERT_TRUE(mine.save(QString::fromStdString(ours)));
  // The page is forced to the pixel size of the preview's picture, because the comparison goes
  // pixel by pixel. With -singlefile the output name gets no page number, so it is exactly
  // printed_page2.png.
  RunCommand("pdftoppm -r 72 -f 2 -l 2 -scale-to-x " + std::to_string(mine.width()) +
             " -scale-to-y " + std::to_string(mine.height()) + " -png -singlefile '" + pdfs[0] +
             "' '" + dir + "printed_page2'");
  const std::string theirs = dir + "printed_page2.png";
  ASSERT_TRUE(std::filesystem::exists(theirs));
  int status = -1;
  // AE is the number of differing pixels, and compare writes it to stderr, hence 2>&1. The 15%
  // fuzz forgives small colour differences such as those at smoothed edges. The exit status is not
  // checked, since it is 1 merely because the pictures differ.
  const std::string ae = RunCommand("compare -metric AE -fuzz 15% '" + theirs + "' '" + ours +
                                        "' null: 2>&1",
                                    &status);
  const double differing = std::atof(ae.c_str());
  const double total = double(mine.width()) * mine.height();
  // In a picture of 595 x 842 pixels, 500990 in all, about 15000 may differ.
  EXPECT_LE(differing / total, 0.03) << ae << " of " << total;
  // And page 1 is a different picture (the comparison can tell pages apart).
  RunCommand("pdftoppm -r 72 -f 1 -l 1 -scale-to-x " + std::to_string(mine.width()) +
             " -scale-to-y " + std::to_string(mine.height()) + " -png -singlefile '" + pdfs[0] +
             "' '" + dir + "printed_page1'");
  const std::string other = RunCommand("compare -metric AE -fuzz 15% '" + dir +
                                           "printed_page1.png' '" + ours + "' null: 2>&1",
                                       &status);
  // The bar of page 2 is 100 px wider than that of page 1. At 72 dpi this is 75 x 225 = 16875
  // pixels, some 3.4% of a 595 x 842 picture and well above the half per cent asked for.
  EXPECT_GT(std::atof(other.c_str()) / total, 0.005) << other;
}

}  // namespace
