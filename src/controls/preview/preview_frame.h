// The print preview window: the frame THtPreviewFrameFMX (a tab control with
// the thumbnails and the search list beside the preview panel), the controller
// subclass THtFMXPreviewController that supplies the window's operations
// (print and page-setup dialogs, the save dialog, a browser, the tabs), the
// window THackForm (a QDialog run by exec) and the entry points that open a
// modal preview of report HTML or of a live document.
//
// The floating toolbar (preview_items.h) is created when the window is first
// shown; it refuses to close and follows every move and resize of the window,
// centred near its bottom edge.
//
// The dialogs sit behind seams (OnExecute of PrintDialog1, OnPageSetup,
// OnSaveDialog, OnOpenUrl) that tests answer; unset, they are Qt's dialogs and
// QDesktopServices. "Open in browser" writes the document as UTF-16 HTML into
// a new file (mode 0600) of a private temporary folder (mode 0700) and opens
// its file URL; no shell is involved.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "controls/preview/preview_controller.h"
#include "core/base/string.h"
#include "platform/qt/qt_print.h"

class QLineEdit;
class QSplitter;
class QTabWidget;
class QTimer;
class QFrame;
class QKeyEvent;

namespace ht {

class THtPanel;
class THtDocument;
class THtEngineConfig;
class THtEditContextPanel;
class THtPreviewFrameFMX;
class THackForm;

class THtFMXPreviewController : public THtPreviewController {
 public:
  explicit THtFMXPreviewController(THtPreviewFrameFMX* AOwner);
  void ChangePage(int32_t Value, bool ChangeRow) override;
  void Print() override;
  void PageSetup() override;
  void SaveAs(StringView AFormat) override;
  void OpenBrowser() override;
  void ShowSearch() override;
  void ShowThumbnails() override;
  void SetPageLabel(StringView PageLabel);
  // The page index set without scrolling (the scroll timer's page).
  void StorePage(int32_t Value) { SetPageIndex(Value); }

  THtPreviewFrameFMX* FOwner;
};

class THtPreviewFrameFMX : public QWidget {
 public:
  explicit THtPreviewFrameFMX(QWidget* AOwner, THtEngineConfig* Config = nullptr);
  ~THtPreviewFrameFMX() override;

  // Builds the print document of the reports (the pages of the later ones
  // appended to the first one's) and the preview.
  void Prepare(StringView AReport, THtDocument* ASourceDoc, StringView AAdditionalStyle);
  void Prepare(const std::vector<String>& AReports, THtDocument* ASourceDoc,
               StringView AAdditionalStyle);
  // The preview's keys (Key: a Qt key, Text: its character). True when the key
  // was taken (the event is then consumed).
  bool FormKeyDown(int Key, const QString& Text, Qt::KeyboardModifiers Shift);
  void PageSetupBtnClick();
  void SearchEditChange();
  void SearchTimerTimer();
  void TabControl1Change();
  void ScrollTimerTimer();
  void PreviewPanelViewportPositionChange();
  // The toolbar: made on the window's first show, placed on every move.
  void CreateToolbar();
  void PositionToolbar();
  THtEngineConfig& Config() const { return *FConfig; }

  // --- controls
  QTabWidget* TabControl1;
  QWidget* ThumbnailsPage;
  THtPanel* ThumbPanel;
  QWidget* SearchPage;
  THtPanel* SearchPanel;
  QFrame* SearchRect;
  QFrame* RoundRect1;
  QLineEdit* SearchEdit;
  QSplitter* Splitter1;
  THtPanel* PreviewPanel;
  QTimer* ScrollTimer;
  QTimer* SearchTimer;
  TPrintDialogFMX PrintDialog1;
  // The page-setup dialog: the paper in hundredths of a millimetre, in and
  // out; false when cancelled. Unset: Qt's page-setup dialog.
  std::function<bool(int32_t& PageWidth, int32_t& PageHeight)> OnPageSetup;
  int32_t PageSetupWidth = 21000, PageSetupHeight = 29700;
  // The save dialog with the filter index (1 *.*, 2 HTML, 3 PDF, 4 CSV, 5 TXT;
  // 0 the first); the chosen file, empty when cancelled. Unset: Qt's.
  std::function<String(int32_t FilterIndex)> OnSaveDialog;
  // Opens a URL (unset: QDesktopServices::openUrl).
  std::function<bool(const QUrl& Url)> OnOpenUrl;

  std::vector<String> Reports;
  String AdditionalStyle;
  std::unique_ptr<THtEditContextPanel> Toolbar;
  std::unique_ptr<THtFMXPreviewController> Controller;
  int64_t FPositionSetTime = -1000000;
  QElapsedTimer FStopWatch;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  THtEngineConfig* FConfig;
};

// The preview window around a new frame (shown modally by the entry points).
class THackForm : public QDialog {
 public:
  THackForm(QWidget* AOwner, int32_t AWidth, int32_t AHeight, StringView ACaption,
            THtEngineConfig* Config = nullptr);
  THtPreviewFrameFMX* PF;

 protected:
  void showEvent(QShowEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
};

// Modal preview windows of report HTML / of a live document (its outer HTML;
// its encoding is restored). The window is freed when it closes, also after
// an error.
void ShowPrintPreview(StringView AReport, StringView AAdditionalStyle, StringView ACaption,
                      int32_t AWidth, int32_t AHeight);
void ShowDocumentPreview(THtDocument* ADocument, StringView AAdditionalStyle,
                         StringView ACaption, int32_t AWidth, int32_t AHeight);
// Runs a prepared window (unset: exec). Tests show it without a modal loop.
extern std::function<void(THackForm& Form)> PreviewWindowRunner;

// Stores the preview service (preview_service.h) in its slot, once.
void InstallPreviewService();

}  // namespace ht
