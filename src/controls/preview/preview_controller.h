// THtPreviewController: the framework-independent logic of the print preview.
//
// It owns the print document (laid out and paged on a recording canvas) and
// shows its recorded pages as pictures in two document panels, the preview and
// the thumbnails, whose HTML is the document's print-preview template: page
// elements (div.page, id "page" + number, attribute "page" = index) holding
// img.pageimage elements whose source is the recorded page's index. On this
// page model it navigates, zooms, switches to a column view, merges N pages on
// a sheet, selects and reorders pages, moves recorded text, prints and exports.
// A third panel lists the hits of a search over the recorded text
// (preview_search.cpp).
//
// The framework's dialogs (print, page setup, save, a browser, the search and
// thumbnail tabs) are left to a subclass of the preview frame.
//
// Search marks are drawn under the hits while pages are drawn as pictures; while
// a TOutputGuard lives (printing, export) they are left out, so that a search
// never reaches paper or a file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/css_types.h"
#include "controls/panel/document_panel.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class THtDocument;
class TElement;
class THtImage;
class THtCanvas;
class THtMetaCanvasRec;
class THtMetaTextRec;
class THtBitmap;

// One search hit: the whole text of the record holding the search text, the
// record's rectangle in page coordinates and the 0-based recorded page.
struct TMetaSearchRec {
  String Meta;
  TRectF R;
  int32_t Page = 0;
};

// The hits of one search pass, in the order found.
class TMetaSearch {
 public:
  void Add(StringView AText, const TRectF& AR, int32_t APage) {
    L.push_back(std::make_unique<TMetaSearchRec>(TMetaSearchRec{String(AText), AR, APage}));
  }
  std::vector<std::unique_ptr<TMetaSearchRec>> L;
};

class THtPreviewController {
 public:
  THtPreviewController(THtDocumentPanel* APreviewPanel, THtDocumentPanel* AThumbPanel, THtDocumentPanel* ASearchPanel);
  virtual ~THtPreviewController();
  THtPreviewController(const THtPreviewController&) = delete;
  THtPreviewController& operator=(const THtPreviewController&) = delete;

  // --- the print document (owned)
  THtDocument* PrintDoc() const { return FPrintDoc.get(); }
  // Takes the paged document over (a previous one is freed, the panels emptied
  // first): hooks the search marks into its pages.
  void SetPrintDoc(std::unique_ptr<THtDocument> Value);
  // Rebuilds the HTML of the preview and thumbnail panels.
  virtual void GeneratePreview();

  // --- pages and view
  int32_t Page() const { return FPage; }
  virtual void SetPage(int32_t Value);
  // Makes page element Value current and scrolls it into view (ChangeRow: step
  // to the next row in row mode).
  virtual void ChangePage(int32_t Value, bool ChangeRow);
  int32_t Zoom() const { return FZoom; }
  // A percentage, or -N: N pages across.
  void SetZoom(int32_t Value);
  TSize PreviewArea() const;
  bool ColumnMode() const { return FColumnMode; }
  void SetColumnMode(bool Value);
  int32_t Merge() const { return FMerge; }
  // 1, 2, 4 or 6 pages on a sheet; regenerates the preview.
  void SetMerge(int32_t Value);
  // The preview panel's screen resolution.
  virtual int32_t CurrentDPI() const;

  // --- selection and order
  void TogglePageSelection(TElement* ThumbElement, TElement* PreviewElement);
  void ClearSelection();
  // Page order and selection onto the recording canvas (PrintOrder, Disabled).
  void SetSelectedPages();
  void BlendPagesforSelection();
  TElement* GetPageAt(TPoint P) const;
  TElement* GetPageImageAt(TPoint P) const;

  // --- output
  virtual void Print();
  // The print document's canvas prints its pages (the dialog's range, in
  // recorded order), the search marks left out; false when nothing was sent.
  // The frame's Print calls it after Print of this class.
  bool PrintPages(void* PrintDialog);
  // Writes the pages (PDF) or their content (CSV, TXT, else AHTML) to a file;
  // an extension of AFileName names the format.
  void ExportToFile(StringView AFormat, StringView AFileName, StringView AHTML);
  // Closes the window holding the preview panel.
  void Close();
  virtual void PageSetup() = 0;
  virtual void SaveAs(StringView AFormat) = 0;
  virtual void OpenBrowser() = 0;
  virtual void ShowSearch() = 0;
  virtual void ShowThumbnails() = 0;

  // While one lives, drawing a page leaves the search marks out.
  class TOutputGuard {
   public:
    explicit TOutputGuard(THtPreviewController& C) : FC(C) { ++FC.FOutputDepth; }
    ~TOutputGuard() { --FC.FOutputDepth; }
    TOutputGuard(const TOutputGuard&) = delete;
    TOutputGuard& operator=(const TOutputGuard&) = delete;

   private:
    THtPreviewController& FC;
  };

  // --- search (preview_search.cpp)
  const String& SearchText() const { return FSearchText; }
  void SetSearchText(StringView Value);
  void RunSearch();
  void NavigateSearch(TElement* E);
  void BlendPagesforSearch();
  // The draw hook of every recorded page: the mark under a hit.
  void DrawSearchHighlight(THtMetaCanvasRec* Sender, THtCanvas& Canvas, float AOpacity,
                           int32_t APage);

  // --- event handlers the constructor installs
  std::unique_ptr<THtImage> GetPageImage(StringView Url) const;
  void ThumbnailClick(TElement* Sender, THtMouseButton Button, uint32_t Shift);
  void PreviewElementClick(TElement* Sender, THtMouseButton Button, uint32_t Shift);
  void PreviewMouseDown(THtMouseButton Button, uint32_t Shift, float X, float Y);
  void PreviewMouseMove(uint32_t Shift, float X, float Y);
  void PreviewMouseWheel(uint32_t Shift, int32_t WheelDelta, bool& Handled);

  // Recorded page Index drawn on white into a bitmap of the default canvas
  // class whose longer side is LongSide pixels (search marks included unless a
  // TOutputGuard lives); null without such a page or bitmaps.
  std::unique_ptr<THtBitmap> PageThumbnail(int32_t Index, int32_t LongSide);

  THtDocumentPanel* PreviewPanel;
  THtDocumentPanel* ThumbPanel;
  THtDocumentPanel* SearchPanel;
  TCSSOrientation Orientation = TCSSOrientation::coDefault;
  TCSSOrientation MultipageOrientation = TCSSOrientation::coDefault;
  String PageSize;
  int32_t HPages = 1, VPages = 1;
  int32_t SelectedCount = 0;
  int32_t HighlightPage = 0;
  TRectF HighlightRect;
  bool ScaletoFit = false;
  bool PageMoved = false;
  bool TextMovingEnabled = false;

  const std::vector<bool>& SearchPagesBlend() const { return FSearchPagesBlend; }
  const std::vector<bool>& SelectionBlend() const { return FSelectionBlend; }
  THtMetaTextRec* MovingText() const { return FMovingText; }

 protected:
  // Makes Value the current page without scrolling to it.
  void SetPageIndex(int32_t Value) { FPage = Value; }

 private:
  // The preview document's element with the id (none without a document).
  TElement* PreviewById(StringView Id) const;
  TElement* ThumbById(StringView Id) const;
  float PreviewScale() const;
  // Empties the preview and thumbnail panels, whose pictures play the pages.
  void DropPagePictures();
  // Dims the preview's page elements by Blend (entry i: "page" + (i+1)).
  void BlendPages(const std::vector<bool>& Blend);

  int32_t FMerge = 0;
  int32_t FZoom = 100;
  int32_t FPage = 0;
  bool FColumnMode = false;
  std::unique_ptr<THtDocument> FPrintDoc;
  std::vector<bool> FSearchPagesBlend;
  std::vector<bool> FSelectionBlend;
  String FSearchText;
  THtMetaTextRec* FMovingText = nullptr;
  TPoint FMovingTextScreenPos;
  TPointF FMovingTextPos;
  TElement* FDragPage = nullptr;
  TPoint FDragPageStart;
  int32_t FOutputDepth = 0;
  // The panels as the destructor finds them (a panel freed first is null).
  THtDocumentPanelRef FPreviewAlive, FThumbAlive, FSearchAlive;
};

}  // namespace ht
