// The print preview window off screen: the toolbar's items (what each renders,
// what its click does, the drop-down lists), the frame's keys, timers, page
// setup, "open in browser", several reports in one preview, and the preview
// service. The dialogs are answered by the tests' seams.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "controls/panel/panel.h"
#include "controls/preview/preview_frame.h"
#include "controls/preview/preview_items.h"
#include "controls/preview/preview_service.h"
#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "panel_test_app.h"
#include "platform/qt/qt_canvas.h"
#include "test_util.h"

namespace {

using namespace ht;

// N A4 pages saying "Page i of Name".
String Report(int N, const std::string& Name = "report", const std::string& Size = "A4") {
  // Size goes into the @page rule as it is, so a paper name such as "A5" and a pair of lengths
  // such as "50mm 70mm" both work.
  std::string s = "<html><head><style>@page {size: " + Size +
                  "; margin: 10mm} body {font-family: Arial; font-size: 20px}</style></head><body>";
  // N pages need N - 1 breaks, so the first div has none.
  for (int i = 1; i <= N; ++i)
    s += std::string(i == 1 ? "<div>" : "<div style=\"page-break-before: always\">") + "Page " +
         std::to_string(i) + " of " + Name + "</div>";
  return Utf8ToString(s + "</body></html>");
}

// Reads the expected markup, one item a line: the class name up to the first blank, then its text.
// Empty lines and lines starting with # are passed over. An unreadable file gives an empty map,
// which the caller notices by the size.
std::map<std::string, std::string> ExpectedRenders() {
  std::map<std::string, std::string> m;
  std::ifstream in(std::string(HT_TEST_DATA) + "/preview_items.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t sp = line.find(' ');
    std::string v;
    for (size_t i = sp + 1; i < line.size(); ++i) {
      // A backslash followed by t becomes a tab; before another character it is dropped and that
      // character stands for itself. A backslash at the end of the line is kept.
      if (line[i] == '\\' && i + 1 < line.size()) {
        v += line[i + 1] == 't' ? '\t' : line[i + 1];
        ++i;
      } else {
        v += line[i];
      }
    }
    m[line.substr(0, sp)] = v;
  }
  return m;
}

// Fixture with one preview window on a configuration of its own. Form owns the window and F is
// borrowed from it, so F is valid only after Open and until Form is reset. C is declared first and
// therefore destroyed last, after the window that uses it.
struct PreviewWindow : testing::Test {
  httest::TPanelConfig C;
  std::unique_ptr<THackForm> Form;
  THtPreviewFrameFMX* F = nullptr;
  int Prints = 0;
  std::vector<int> SaveIndexes;
  void SetUp() override { InstallQtCanvas(); }
  void TearDown() override {
    Form.reset();
    // Widgets released with deleteLater wait for a DeferredDelete event. Sending those events here
    // destroys them while the configuration still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void Open(const std::vector<String>& Reports, int W = 1400, int H = 1000) {
    Form = std::make_unique<THackForm>(nullptr, W, H, u"Print Preview", &C.Config);
    F = Form->PF;
    F->PrintDialog1.OnExecute = [this](TPrintDialogFMX&) {
      ++Prints;
      return false;  // cancelled: nothing is printed
    };
    // Records the filter index the dialog was asked for and answers with an empty name, as a
    // cancelled dialog does, so no file is saved.
    F->OnSaveDialog = [this](int32_t Index) {
      SaveIndexes.push_back(Index);
      return String();
    };
    F->Prepare(Reports, nullptr, u"");
    Form->show();
    QCoreApplication::processEvents();
  }
  THtEditContextPanel& Toolbar() { return *F->Toolbar; }
  TElement* ToolbarElement(StringView Id) {
    THtDocument* d = Toolbar().Document();
    return d ? d->GetElementbyId(Id) : nullptr;
  }
  void ClickToolbar(StringView Id) {
    // The element is looked up at the time of the click, as rendering may have replaced it. A
    // failed assert leaves only this helper; the calling test goes on.
    TElement* e = ToolbarElement(Id);
    ASSERT_TRUE(e) << StringToUtf8(Id);
    Toolbar().OnElementClick(e, THtMouseButton::mbLeft, 0);
  }
  // Clicks the drop-down entry whose Attr is Value.
  void ClickEntry(THtEditContextItem& Item, StringView Attr, StringView Value) {
    THtEditContextPanel* sub = Item.Submenu();
    ASSERT_TRUE(sub && sub->Document());
    // Walks the list in document order and clicks the first match. It returns at once because the
    // click can close the list, after which e must not be used to go on.
    for (TElement* e = sub->Document()->NextElement(); e; e = e->NextElement())
      if (e->GetAttribute(Attr) == Value) {
        sub->OnElementClick(e, THtMouseButton::mbLeft, 0);
        return;
      }
    ADD_FAILURE() << "no entry " << StringToUtf8(Value);
  }
  THtEditContextItem& Item(StringView Id) {
    for (int i = 0; i < Toolbar().Count(); ++i)
      if (Toolbar().GetItem(i)->Id == Id) return *Toolbar().GetItem(i);
    // A reference cannot be null, so a missing item throws, which the test framework reports as a
    // failure.
    throw std::runtime_error("no item");
  }
  int32_t PageCount() { return F->Controller->PrintDoc()->Surface().PageCount(); }
  // Calls the frame's handler directly, so the result does not depend on which widget has the
  // focus.
  void Key(int K, const QString& Text = QString()) { F->FormKeyDown(K, Text, Qt::NoModifier); }
  // The preview's scale for N pages across (the zoom's arithmetic).
  float ScaleFor(int N) {
    const TSize area = F->Controller->PreviewArea();
    THtDocument* d = F->Controller->PrintDoc();
    // The page and its margins have to fit N times across and once down; the smaller ratio wins.
    // Example at 96 dpi: an area of 1000 x 1000, pages of 470 x 676 and N = 3 give min(1000 / 500
    // / 3, 1000 / 700) = 0.666..., cut to 0.66.
    const double s = std::min(double(area.cx) / (d->PageWidthPixels + 30) / N,
                              double(area.cy) / (d->PageHeightPixels + 24));
    return float(std::trunc(s * 9600 / F->Controller->CurrentDPI()) / 100);
  }
  // Page elements of the preview on the first page's row.
  int AcrossOnFirstRow() {
    F->PreviewPanel->viewport()->grab();  // laid out at the new scale
    THtDocument* d = F->PreviewPanel->Doc();
    TElement* first = d->GetElementbyId(u"page1");
    int n = 0;
    // Ids are tried from page1 on until one is missing. Without a first page the loop does not
    // start, so first is never dereferenced.
    for (int i = 1; TElement* e = d->GetElementbyId(u"page" + IntToStr(i)); ++i)
      if (e->PageY() == first->PageY()) ++n;
    return n;
  }
};

TEST_F(PreviewWindow, EveryItemRendersItsMarkup) {
  const auto expected = ExpectedRenders();
  ASSERT_EQ(expected.size(), 17u);
  // The panel gets a null controller on purpose: creating and rendering an item has to work before
  // a preview exists.
  THtPreviewController* ctl = nullptr;
  THtEditContextPanel panel(THtEditorRef(ctl), nullptr, &C.Config);
  // The fourteen items of the toolbar and three drop-down lists, 17 in all, as many as the
  // expected file must hold.
  const CHtEditContextItem classes[] = {
      THtPreviewThumb::Class(),        THtPreviewFind::Class(),     THtPreviewPrint::Class(),
      THtPreviewPageSize::Class(),     THtPreviewMerge::Class(),    THtPreviewPageFirst::Class(),
      THtPreviewItemPrevious::Class(), THtPreviewPageNum::Class(),  THtPreviewItemNext::Class(),
      THtPreviewPageLast::Class(),     THtPreviewBrowser::Class(),  THtPreviewSave::Class(),
      THtPreviewColumnMode::Class(),   THtPreviewZoom::Class(),     THtPreviewSaveList::Class(),
      THtPreviewZoomList::Class(),     THtPreviewMergeList::Class()};
  for (CHtEditContextItem c : classes) {
    SCOPED_TRACE(c->Name);
    std::unique_ptr<THtEditContextItem> item = c->Create(&panel);
    // Asserted before the lookup, because at() would throw on an unknown name instead of reporting
    // it.
    ASSERT_TRUE(expected.count(c->Name));
    EXPECT_EQ(StringToUtf8(item->Render()), expected.at(c->Name));
    EXPECT_EQ(item->ClassType(), c);
  }
  // The print button's tooltip when "printbtn_hint" has no text of its own.
  THtPreviewPrint print(&panel);
  EXPECT_NE(print.Render().find(u"title=\"Print (p)\""), String::npos);
  EXPECT_EQ(print.Id, u"print");
}

TEST_F(PreviewWindow, TheToolbarHoldsTheItemsInOrderAndThePageCount) {
  Open({Report(3)});
  ASSERT_TRUE(F->Toolbar);
  const char* ids[] = {"thumb",    "find",     "print",    "pagesize", "merge",
                       "firstpage", "prevpage", "pagenum",  "nextpage", "lastpage",
                       "browser",  "save",     "column",   "zoom"};
  // The count is asserted first, as the loop below indexes fourteen items.
  ASSERT_EQ(Toolbar().Count(), 14);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(StringToUtf8(Toolbar().GetItem(i)->Id), ids[i]);
  ASSERT_TRUE(ToolbarElement(u"pagecount"));
  EXPECT_EQ(ToolbarElement(u"pagecount")->GetInnerText(), u"3");
  EXPECT_FALSE(Toolbar().Shadow);
  EXPECT_EQ(Toolbar().Opacity, 200);
  // All on one line, without a scroll bar.
  Toolbar().Panel()->viewport()->grab();
  TElement* thumb = ToolbarElement(u"thumb");
  // zoom is the last item; if the line had wrapped, its top would lie at or below the bottom of
  // the first one.
  EXPECT_LT(ToolbarElement(u"zoom")->PageY(), thumb->PageY() + thumb->CalcHeight());
  EXPECT_FALSE(Toolbar().Panel()->verticalScrollBar()->isVisible());
  // The toolbar refuses to close.
  THtFloatForm* tf = Toolbar().Window()->Form();
  // close() returns false when the window's close event is refused, so the toolbar has to be still
  // visible afterwards.
  EXPECT_FALSE(tf->close());
  EXPECT_TRUE(tf->isVisible());
  // It sits centred near the bottom of the frame and follows a resize.
  auto centred = [&] {
    const QPoint c = F->mapToGlobal(QPoint(F->width() / 2, 0));
    // One pixel of tolerance covers the halving of odd widths. The gap below the toolbar is a
    // thirtieth of the frame's height in whole pixels: 30 for a frame 900 high.
    EXPECT_NEAR(tf->geometry().center().x(), c.x(), 1);
    EXPECT_EQ(tf->geometry().top(),
              F->mapToGlobal(QPoint(0, F->height() - tf->height() - F->height() / 30)).y());
  };
  centred();
  Form->resize(1000, 700);
  QCoreApplication::processEvents();
  centred();
}

TEST_F(PreviewWindow, ZoomMergeAndSaveDropDowns) {
  Open({Report(5)});
  // Zoom "2 : 1": two pages across, the button shows the entry.
  ClickToolbar(u"zoom");
  THtEditContextItem& zoom = Item(u"zoom");
  ASSERT_TRUE(zoom.SubmenuShown());
  EXPECT_EQ(zoom.Submenu()->DefaultWidth, 100);
  ClickEntry(zoom, u"zoom", u"-2");
  EXPECT_EQ(F->Controller->Zoom(), -2);
  // The exact scale depends on the window's area, so only its range is checked here.
  EXPECT_GT(F->PreviewPanel->ContentScale(), 0.5f);
  EXPECT_LT(F->PreviewPanel->ContentScale(), 1.0f);
  EXPECT_FALSE(zoom.SubmenuShown());
  EXPECT_EQ(ToolbarElement(u"zoompercent")->GetInnerText(), u"2 : 1");
  // A second click closes an open drop-down.
  ClickToolbar(u"zoom");
  EXPECT_TRUE(zoom.SubmenuShown());
  ClickToolbar(u"zoom");
  EXPECT_FALSE(zoom.SubmenuShown());
  // Opening another item's drop-down closes this one.
  ClickToolbar(u"zoom");
  ClickToolbar(u"merge");
  EXPECT_FALSE(zoom.SubmenuShown());
  // Merge "4->1": four pages a sheet, the preview made again.
  THtEditContextItem& merge = Item(u"merge");
  ASSERT_TRUE(merge.SubmenuShown());
  ClickEntry(merge, u"merge", u"4");
  EXPECT_EQ(F->Controller->Merge(), 4);
  EXPECT_EQ(F->Controller->HPages, 2);
  EXPECT_EQ(F->Controller->VPages, 2);
  EXPECT_EQ(Trim(ToolbarElement(u"merge")->GetInnerText()), u"4\u21921");
  // Five pages at four a sheet make two sheets, so page2 exists and page3 does not.
  EXPECT_FALSE(F->PreviewPanel->Doc()->GetElementbyId(u"page3"));  // two sheets
  EXPECT_TRUE(F->PreviewPanel->Doc()->GetElementbyId(u"page2"));
  // Save: E-Mail does nothing; PDF asks the dialog with the PDF filter.
  ClickToolbar(u"save");
  ClickEntry(Item(u"save"), u"ext", u"E-Mail");
  EXPECT_TRUE(SaveIndexes.empty());
  EXPECT_FALSE(Item(u"save").SubmenuShown());
  ClickToolbar(u"save");
  ClickEntry(Item(u"save"), u"ext", u"PDF");
  ClickToolbar(u"save");
  ClickEntry(Item(u"save"), u"ext", u"TXT");
  // The dialog was asked twice, with index 3 for PDF and 5 for TXT; E-Mail left no entry.
  EXPECT_EQ(SaveIndexes, (std::vector<int>{3, 5}));
}

TEST_F(PreviewWindow, NextJumpsARowInRowModeAndAPageInColumnMode) {
  // Small pages: several on a row.
  Open({Report(12, "small", "50mm 70mm")});
  // The number of pages on a row depends on the window and the zoom, so it is measured and not
  // assumed. The asserts make sure there is more than one row and more than one page on it.
  const int across = AcrossOnFirstRow();
  ASSERT_GT(across, 1);
  ASSERT_LT(across, 12);
  ClickToolbar(u"nextpage");
  // Next goes to the first page of the second row, whose index equals the length of the first. The
  // label counts from 1 and shows one more.
  EXPECT_EQ(F->Controller->Page(), across);
  EXPECT_EQ(ToolbarElement(u"page")->GetInnerText(), IntToStr(across + 1));
  ClickToolbar(u"prevpage");
  // Previous goes back a single page, to the last one of the first row, and not to the start of
  // that row.
  EXPECT_EQ(F->Controller->Page(), across - 1) << across;
  ClickToolbar(u"lastpage");
  EXPECT_EQ(F->Controller->Page(), 11);
  ClickToolbar(u"firstpage");
  EXPECT_EQ(F->Controller->Page(), 0);
  ClickToolbar(u"column");
  EXPECT_TRUE(F->Controller->ColumnMode());
  ClickToolbar(u"nextpage");
  EXPECT_EQ(F->Controller->Page(), 1);
  ClickToolbar(u"column");
  EXPECT_FALSE(F->Controller->ColumnMode());
  // Thumbnails and find open their tabs.
  EXPECT_TRUE(F->TabControl1->isHidden());
  ClickToolbar(u"thumb");
  EXPECT_FALSE(F->TabControl1->isHidden());
  EXPECT_EQ(F->TabControl1->currentWidget(), F->ThumbnailsPage);
  ClickToolbar(u"find");
  EXPECT_EQ(F->TabControl1->currentWidget(), F->SearchPage);
  // Print asks the print dialog.
  ClickToolbar(u"print");
  EXPECT_EQ(Prints, 1);
}

TEST_F(PreviewWindow, SeveralReportsMakeOnePreview) {
  Open({Report(2, "first"), Report(3, "second")});
  // The pages of both reports are numbered through, 2 + 3 = 5, while Reports keeps the two sources
  // apart.
  EXPECT_EQ(PageCount(), 5);
  EXPECT_EQ(ToolbarElement(u"pagecount")->GetInnerText(), u"5");
  EXPECT_TRUE(F->PreviewPanel->Doc()->GetElementbyId(u"page5"));
  EXPECT_EQ(F->Reports.size(), 2u);
}

TEST_F(PreviewWindow, DigitsPlusAndMinusSetPagesAcross) {
  Open({Report(8)});
  // Computed before the key is pressed, from the area that the zoom itself starts with.
  float want = ScaleFor(3);
  Key(Qt::Key_3, "3");
  EXPECT_EQ(F->Controller->Zoom(), -3);
  EXPECT_FLOAT_EQ(F->PreviewPanel->ContentScale(), want);
  // Zoomed out, the pages lie three a row, and the scroll range ends with the rows.
  EXPECT_EQ(AcrossOnFirstRow(), 3);
  {
    THtDocument* d = F->PreviewPanel->Doc();
    const float bottom = d->GetElementbyId(u"page8")->PageY() +
                         d->GetElementbyId(u"page8")->CalcHeight();
    // The scroll bar's maximum plus the view's height is the full content height in panel pixels.
    // It has to reach the scaled bottom of the last page with less than 100 pixels to spare; a
    // range left over from a layout with fewer pages a row would be longer.
    const int range = F->PreviewPanel->verticalScrollBar()->maximum() +
                      F->PreviewPanel->viewport()->height();
    EXPECT_LT(range, int(bottom * want) + 100);
    EXPECT_GE(range, int(bottom * want));
  }
  // Minus adds a page across and plus takes one away: 2 becomes 3, or 1. Plus at one page across
  // changes nothing.
  Key(Qt::Key_2, "2");
  Key(Qt::Key_Minus, "-");  // two across: one more
  EXPECT_EQ(F->Controller->Zoom(), -3);
  Key(Qt::Key_2, "2");
  want = ScaleFor(1);
  Key(Qt::Key_Plus, "+");
  EXPECT_EQ(F->Controller->Zoom(), -1);
  EXPECT_FLOAT_EQ(F->PreviewPanel->ContentScale(), want);
  EXPECT_EQ(AcrossOnFirstRow(), 1);
  Key(Qt::Key_Plus, "+");
  EXPECT_EQ(F->Controller->Zoom(), -1);
  Key(Qt::Key_End);
  EXPECT_EQ(F->Controller->Page(), 7);
  Key(Qt::Key_Up);
  EXPECT_EQ(F->Controller->Page(), 6);
  Key(Qt::Key_Home);
  EXPECT_EQ(F->Controller->Page(), 0);
  Key(Qt::Key_Right);
  EXPECT_EQ(F->Controller->Page(), 1);
  Key(Qt::Key_P, "p");
  EXPECT_EQ(Prints, 1);
  Key(Qt::Key_S, "s");
  // S asks the save dialog with index 3, the same as the PDF entry of the toolbar's list.
  EXPECT_EQ(SaveIndexes, (std::vector<int>{3}));
  Key(Qt::Key_F, "f");
  EXPECT_EQ(F->TabControl1->currentWidget(), F->SearchPage);
}

TEST_F(PreviewWindow, TheSearchEditKeepsItsKeysButEscape) {
  Open({Report(3)});
  // Only a widget in the active window can have the keyboard focus, and the next assert needs it.
  Form->activateWindow();
  F->Controller->ShowSearch();
  QCoreApplication::processEvents();
  ASSERT_TRUE(F->SearchEdit->hasFocus());
  QTest::keyClick(F->SearchEdit, Qt::Key_P, Qt::NoModifier);
  EXPECT_EQ(F->SearchEdit->text(), "p");
  EXPECT_EQ(Prints, 0);
  // One character clears the search at once; a second one searches after 800 ms.
  F->Controller->SetSearchText(u"page");
  QTest::keyClick(F->SearchEdit, Qt::Key_Backspace, Qt::NoModifier);
  QTest::keyClick(F->SearchEdit, Qt::Key_O, Qt::NoModifier);
  EXPECT_EQ(F->Controller->SearchText(), u"");
  EXPECT_FALSE(F->SearchTimer->isActive());
  QTest::keyClick(F->SearchEdit, Qt::Key_F, Qt::NoModifier);
  EXPECT_EQ(F->SearchEdit->text(), "of");
  EXPECT_TRUE(F->SearchTimer->isActive());
  EXPECT_EQ(F->SearchTimer->interval(), 800);
  EXPECT_EQ(F->Controller->SearchText(), u"");
  // The wait allows 3000 ms, well over the timer's 800, so that a slow machine does not fail the
  // test.
  EXPECT_TRUE(QTest::qWaitFor([&] { return F->Controller->SearchText() == u"of"; }, 3000));
  EXPECT_FALSE(F->SearchTimer->isActive());
  // Esc closes the window, also from the search edit.
  EXPECT_TRUE(Form->isVisible());
  QTest::keyClick(F->SearchEdit, Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(PreviewWindow, AHandScrollUpdatesThePageLabelLater) {
  Open({Report(4)}, 800, 600);
  F->Controller->SetZoom(-1);
  EXPECT_EQ(F->ScrollTimer->interval(), 500);
  // Just after a page change made by the preview nothing is armed.
  F->Controller->SetPage(1);
  EXPECT_EQ(ToolbarElement(u"page")->GetInnerText(), u"2");
  F->Controller->SetPage(0);
  // A scroll of one pixel right after SetPage counts as part of that page change, so the timer
  // stays off.
  F->PreviewPanel->verticalScrollBar()->setValue(F->PreviewPanel->verticalScrollBar()->value() + 1);
  EXPECT_FALSE(F->ScrollTimer->isActive());
  // A scroll later on arms the timer; its tick reads the page under (100, 100).
  F->FPositionSetTime = F->FStopWatch.elapsed() - 2000;
  THtDocument* d = F->PreviewPanel->Doc();
  TElement* third = d->GetElementbyId(u"page3");
  ASSERT_TRUE(third);
  // Scroll takes a distance, so the current offset is subtracted from the scaled top of page 3.
  // The extra 20 puts that top 20 pixels above the view, and the point 100 down then lies 120
  // pixels inside the page.
  F->PreviewPanel->Scroll(0, third->PageY() * F->PreviewPanel->ContentScale() -
                                 F->PreviewPanel->OffsetY + 20);
  QCoreApplication::processEvents();
  ASSERT_TRUE(F->ScrollTimer->isActive());
  // The label still shows the old page while the timer runs; only its tick changes it.
  EXPECT_EQ(ToolbarElement(u"page")->GetInnerText(), u"1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !F->ScrollTimer->isActive(); }, 3000));
  EXPECT_EQ(ToolbarElement(u"page")->GetInnerText(), u"3");
  EXPECT_EQ(F->Controller->Page(), 2);
}

TEST_F(PreviewWindow, PageSetupTurnsSizesIntoNamedPapers) {
  Open({Report(2, "r", "A5")});
  struct Case {
    int32_t W, H;
    TCSSOrientation Orientation;
    const char16_t* PageSize;
  };
  // Sizes are in hundredths of a millimetre: 29700 x 21000 is A4 on its side. The order matters,
  // since the second case has no named paper and keeps the A4 set by the first. Letter is found
  // from rounded values, so the comparison has some tolerance.
  const Case cases[] = {
      {29700, 21000, TCSSOrientation::coLandscape, u"A4"},
      {10000, 15000, TCSSOrientation::coPortrait, u"A4"},  // no such paper: kept
      {14800, 21000, TCSSOrientation::coPortrait, u"A5"},
      {27900, 21600, TCSSOrientation::coLandscape, u"letter"},
  };
  for (const Case& k : cases) {
    // The handler refers to k of this round and is replaced in the next one, and again after the
    // loop, before it could be called with a case that is gone.
    F->OnPageSetup = [&](int32_t& W, int32_t& H) {
      W = k.W;
      H = k.H;
      return true;
    };
    F->PageSetupBtnClick();
    EXPECT_EQ(F->Controller->Orientation, k.Orientation) << k.W;
    EXPECT_EQ(F->Controller->PageSize, k.PageSize) << k.W;
    THtDocument* d = F->Controller->PrintDoc();
    ASSERT_TRUE(d);
    if (k.W == 29700) {
      EXPECT_GT(d->PageWidthPixels, d->PageHeightPixels);
      EXPECT_NEAR(d->PageWidthMM, 297, 0.5);
      EXPECT_NEAR(d->PageHeightMM, 210, 0.5);
    }
    if (k.W == 10000) {
      EXPECT_LT(d->PageWidthPixels, d->PageHeightPixels);
    }
  }
  // Cancelled: nothing changes.
  THtDocument* before = F->Controller->PrintDoc();
  F->OnPageSetup = [](int32_t&, int32_t&) { return false; };
  ClickToolbar(u"pagesize");
  // The same document object shows that no new print document was made.
  EXPECT_EQ(F->Controller->PrintDoc(), before);
}

TEST_F(PreviewWindow, OpenInBrowserHandsOverAPrivateUtf16File) {
  Open({Report(2, "browser")});
  std::vector<QUrl> urls;
  // Returning true reports the address as opened, so no real browser starts.
  F->OnOpenUrl = [&](const QUrl& U) {
    urls.push_back(U);
    return true;
  };
  ClickToolbar(u"browser");
  ClickToolbar(u"browser");
  ASSERT_EQ(urls.size(), 2u);
  ASSERT_TRUE(urls[0].isLocalFile());
  EXPECT_NE(urls[0], urls[1]);  // a new file each time
  const std::string file = urls[0].toLocalFile().toStdString();
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits. Only the owner may read the report, and only the owner may
  // enter its directory.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string dir = file.substr(0, file.rfind('/'));
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(file.find("temp.htm"), std::string::npos);
  const std::string bytes = httest::ReadFile(file);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  String text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
  EXPECT_NE(text.find(u"Page 2 of browser"), String::npos);
  EXPECT_NE(text.find(u"<html"), String::npos);
}

TEST_F(PreviewWindow, ThePreviewServiceOpensTheWindow) {
  InstallPreviewService();
  ASSERT_TRUE(PreviewService());
  std::vector<std::string> shown;
  // Stands in for the step that runs the window, so Show returns without waiting for a user. It
  // captures local variables and has to be taken out again before they go.
  PreviewWindowRunner = [&](THackForm& W) {
    shown.push_back(W.windowTitle().toStdString() + " " +
                    std::to_string(W.PF->Controller->PrintDoc()->Surface().PageCount()));
    W.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(W.PF->Toolbar);
    EXPECT_EQ(W.size(), QSize(1200, 800));
  };
  THtDocument doc(&CanvasFMXClass(), false, &C.Config);
  doc.Parse(Report(2, "live"));
  // An encoding other than the UTF-16 the preview works with would be lost if Show did not put it
  // back.
  doc.Encoding = THtmlEncoding::heUTF8;
  PreviewService()->Show(&doc, u"", u"Preview", 1200, 800);
  EXPECT_EQ(doc.Encoding, THtmlEncoding::heUTF8);  // restored
  // This overload takes HTML text instead of a live document; both have to reach the runner with
  // the title and all their pages.
  PreviewService()->Show(StringView(Report(3)), u"", u"Print Preview", 1200, 800);
  PreviewWindowRunner = nullptr;
  EXPECT_EQ(shown, (std::vector<std::string>{"Preview 2", "Print Preview 3"}));
}

}  // namespace
