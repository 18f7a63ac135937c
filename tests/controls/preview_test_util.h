// The preview tests' fixtures: a preview, a thumbnail and a search panel (Qt
// panels shown off screen, or document panels without widgets), a controller
// whose framework operations only count their calls, and print documents of
// numbered pages.
#pragma once

#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "controls/preview/preview_controller.h"
#include "document_panel_fake.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "panel_test_app.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_print.h"
#include "test_util.h"

namespace ht {

// The framework operations are left to the frame; here they are counted.
class TRecordingPreviewController : public THtPreviewController {
 public:
  using THtPreviewController::THtPreviewController;
  void PageSetup() override { Calls.push_back("PageSetup"); }
  void SaveAs(StringView AFormat) override { Calls.push_back("SaveAs " + StringToUtf8(AFormat)); }
  void OpenBrowser() override { Calls.push_back("OpenBrowser"); }
  void ShowSearch() override { Calls.push_back("ShowSearch"); }
  void ShowThumbnails() override { Calls.push_back("ShowThumbnails"); }
  std::vector<std::string> Calls;
};

// The frame's style sheet lays pages out side by side and dims blended ones.
constexpr char16_t kPreviewPanelStyles[] =
    u".row .page {display: inline-block; vertical-align: top} "
    u".blended {opacity: 0.3}";

// Recorded page Index as the controller's thumbnail of it (a null image when
// there is none).
inline QImage PageThumbnailImage(THtPreviewController& C, int32_t Index, int32_t LongSide) {
  const std::unique_ptr<THtBitmap> b = C.PageThumbnail(Index, LongSide);
  return b ? static_cast<THtBitmapFMX&>(*b).Bitmap : QImage();
}

// TPanel: THtPanel, or httest::TFakeDocumentPanel.
template <class TPanel>
struct TPreviewFixture : testing::Test {
  httest::TPanelConfig C;
  std::unique_ptr<TPanel> Preview, Thumbs, Search;
  std::unique_ptr<TRecordingPreviewController> Ctl;

  void SetUp() override { InstallQtCanvas(); }
  void TearDown() override {
    Ctl.reset();
    Preview.reset();
    Thumbs.reset();
    Search.reset();
  }

  static bool Has(const std::string& Tool) {
    return httest::RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
  }

  std::string Dir() const {
    const std::string d = httest::TempDir() + "preview_" +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::create_directories(d);
    return d;
  }

  // N pages of W x H pixels (0: the named Size), page i saying "Page i here";
  // Extra goes onto the first page.
  static String PagesHtml(int N, int W, int H, StringView Size = u"", StringView Extra = u"") {
    const String size = W > 0 ? IntToStr(W) + u"px " + IntToStr(H) + u"px"
                              : (Size.empty() ? String(u"A4") : String(Size));
    String s = u"<html><head><style>@page {size: " + size +
               u"; margin: 0} body {margin: 0; font-family: Arial; font-size: 16px}"
               u"</style></head><body>";
    for (int i = 1; i <= N; ++i) {
      s += i == 1 ? String(u"<div>") : String(u"<div style=\"page-break-before: always\">");
      s += u"Page " + IntToStr(i) + u" here</div>";
      if (i == 1) s += Extra;
    }
    return s + u"</body></html>";
  }

  // A paged print document of Html.
  std::unique_ptr<THtDocument> PrintDocOf(StringView Html) {
    auto d = std::make_unique<THtDocument>(&MetaCanvasFMXClass(), false, &C.Config);
    d->Parse(String(Html));
    d->GeneratePagesForPrint(0, 0, false, 0);
    return d;
  }

  static std::unique_ptr<TPanel> NewPanel(THtEngineConfig& Config, int W, int H) {
    if constexpr (std::is_same_v<TPanel, THtPanel>) {
      auto p = std::make_unique<THtPanel>(nullptr, &Config);
      p->setFrameShape(QFrame::NoFrame);
      p->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      p->SetStyles(kPreviewPanelStyles);
      p->resize(W, H);
      p->show();
      return p;
    } else {
      return std::make_unique<TPanel>(Config, W, H, kPreviewPanelStyles);
    }
  }

  // New panels and a new controller showing a print document of Html.
  void Show(StringView Html, int W = 600, int H = 500) {
    Ctl.reset();
    Preview = NewPanel(C.Config, W, H);
    Thumbs = NewPanel(C.Config, 200, 500);
    Search = NewPanel(C.Config, 200, 500);
    Ctl = std::make_unique<TRecordingPreviewController>(Preview.get(), Thumbs.get(), Search.get());
    Ctl->SetPrintDoc(PrintDocOf(Html));
    Ctl->GeneratePreview();
  }

  // The ids of the page elements of a preview document, in order.
  static std::vector<std::string> PageIds(THtDocument& D) {
    std::vector<std::string> ids;
    for (TElement* e = D.NextElement(); e; e = e->NextElement())
      if (e->HasClass(u"page")) ids.push_back(StringToUtf8(e->GetAttribute(u"id")));
    return ids;
  }

  // "1" for each dimmed page element of the preview, "0" for the others.
  std::string Blended() const {
    std::string s;
    THtDocument* d = Preview->Doc();
    for (int i = 1;; ++i) {
      TElement* e = d->GetElementbyId(u"page" + IntToStr(i));
      if (!e) break;
      s += e->HasClass(u"blended") ? '1' : '0';
    }
    return s;
  }

  // Frees the search and preview panels, then the controller: it unhooks and
  // empties the thumbnail panel and leaves the freed ones alone.
  void FreeTheOtherPanelsFirst() {
    Search.reset();
    Preview.reset();
    Ctl.reset();
    EXPECT_FALSE(Thumbs->OnGetImageObject);
    EXPECT_FALSE(Thumbs->OnElementClickEx);
    EXPECT_FALSE(Thumbs->Doc()->GetElementbyId(u"page1"));
  }

  std::string Title() const {
    TElement* t = Thumbs->Doc()->GetElementbyId(u"title");
    return t ? StringToUtf8(t->GetInnerText()) : "?";
  }
};

// On shown Qt panels.
using PreviewTest = TPreviewFixture<THtPanel>;
// On document panels without widgets.
using PreviewCoreTest = TPreviewFixture<httest::TFakeDocumentPanel>;

}  // namespace ht
