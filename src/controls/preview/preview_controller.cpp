/*
 * Shows the pages recorded in one owned print document in a main panel and a thumbnail panel, and
 * sends them to a printer or a file. SetPrintDoc takes the document over; GeneratePreview then
 * fills both panels with HTML whose pictures come back through GetPageImage. Mouse input arrives
 * by handlers set in the constructor and leads to page changes, page selection, text moves or page
 * drags. The selection is held both in the elements' class names and in FSelectionBlend.
 * SetSelectedPages turns it and the preview's page order into print settings, so it has to run
 * before output.
 */
#include "controls/preview/preview_controller.h"

#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/drawing_objects.h"
#include "canvas/meta_canvas.h"
#include "core/base/math.h"
#include "core/base/string.h"
#include "core/io/files.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/element_events.h"
#include "layout/document/engine_config.h"
#include "layout/tables/table_element.h"

namespace ht {

namespace {

int32_t Round(double X) {
  // Unlike a bare cast this takes any double: infinity and NaN give 0, and larger values stop at a
  // thousand million, which still fits int32_t.
  if (!std::isfinite(X)) return 0;
  return int32_t(RoundHalfEven(std::clamp(X, -1.0e9, 1.0e9)));
}

// The N-th "div" child of E (0-based), or null.
TElement* DivChild(TElement* E, int32_t N) {
  if (!E || N < 0) return nullptr;
  int32_t k = 0;
  for (int32_t i = 0; i < E->Count(); ++i) {
    auto* c = static_cast<TElement*>(E->GetNode(i));
    // k counts only the div children, since the increment is reached after the tag matched. For
    // children span, div, div an N of 1 gives the last.
    if (c && c->Tag() == u"div" && k++ == N) return c;
  }
  return nullptr;
}

// Every element of the tree in document order.
template <typename F>
void ForEachElement(THtDocument* D, F&& Fn) {
  if (!D) return;
  // The next element is looked up from e after Fn returns, so Fn must leave e in the tree.
  for (TElement* e = D->NextElement(); e; e = e->NextElement()) Fn(e);
}

// The number the attribute holds, or Default.
int32_t IntAttr(TElement* E, StringView Name, int32_t Default) {
  int32_t v = 0;
  return E && TryStrToInt(E->GetAttribute(Name), v) ? v : Default;
}

int32_t Sign(int32_t V) {
  return V > 0 ? 1 : (V < 0 ? -1 : 0);
}

}  // namespace

THtPreviewController::THtPreviewController(THtDocumentPanel* APreviewPanel, THtDocumentPanel* AThumbPanel,
                                           THtDocumentPanel* ASearchPanel)
    : PreviewPanel(APreviewPanel),
      ThumbPanel(AThumbPanel),
      SearchPanel(ASearchPanel),
      FPreviewAlive(APreviewPanel),
      FThumbAlive(AThumbPanel),
      FSearchAlive(ASearchPanel) {
  auto images = [this](THtDocument*, StringView Url, TElement*) { return GetPageImage(Url); };
  if (PreviewPanel) {
    PreviewPanel->OnGetImageObject = images;
    PreviewPanel->OnElementClickEx = [this](TElement* S, THtMouseButton B, uint32_t Shift) {
      PreviewElementClick(S, B, Shift);
    };
    PreviewPanel->OnViewportMouseDown = [this](THtMouseButton B, uint32_t Shift, float X, float Y) {
      PreviewMouseDown(B, Shift, X, Y);
    };
    PreviewPanel->OnViewportMouseMove = [this](uint32_t Shift, float X, float Y) {
      PreviewMouseMove(Shift, X, Y);
    };
    PreviewPanel->OnMouseWheel = [this](uint32_t Shift, int32_t Delta, bool& Handled) {
      PreviewMouseWheel(Shift, Delta, Handled);
    };
  }
  if (ThumbPanel) {
    ThumbPanel->OnGetImageObject = images;
    ThumbPanel->OnElementClickEx = [this](TElement* S, THtMouseButton B, uint32_t Shift) {
      ThumbnailClick(S, B, Shift);
    };
  }
  if (SearchPanel) SearchPanel->OnUrlClick = [this](TElement* E) { NavigateSearch(E); };
}

// Reaches the panels through the handles and not the plain pointers, since a panel may be gone by
// now. The print document is a member and is freed after this body, so the pictures are dropped in
// time.
THtPreviewController::~THtPreviewController() {
  // The pictures the panels show play pages freed with the print document.
  if (FPrintDoc) DropPagePictures();
  // The panels may outlive the controller: their handlers must not reach it.
  for (THtDocumentPanel* p : {FPreviewAlive.Get(), FThumbAlive.Get()}) {
    if (!p) continue;
    p->OnGetImageObject = nullptr;
    p->OnElementClickEx = nullptr;
  }
  if (THtDocumentPanel* p = FPreviewAlive.Get()) {
    p->OnViewportMouseDown = nullptr;
    p->OnViewportMouseMove = nullptr;
    p->OnMouseWheel = nullptr;
  }
  if (THtDocumentPanel* p = FSearchAlive.Get()) p->OnUrlClick = nullptr;
}

// ---------------------------------------------------------------------------
// The print document and the preview HTML

void THtPreviewController::DropPagePictures() {
  for (THtDocumentPanel* p : {FPreviewAlive.Get(), FThumbAlive.Get()})
    if (p && p->Doc()) p->SetHTML(u"");
}

void THtPreviewController::SetPrintDoc(std::unique_ptr<THtDocument> Value) {
  // The panels' pictures play the old document's pages: they go first.
  std::unique_ptr<THtDocument> old = std::move(FPrintDoc);
  // FPrintDoc is already empty here, so a picture asked for while the panels are cleared comes
  // back null, and the old pages stay alive in old until the panels have let go of them.
  if (old) DropPagePictures();
  FPrintDoc = std::move(Value);
  old.reset();
  FMovingText = nullptr;
  FDragPage = nullptr;
  const int32_t n = FPrintDoc ? FPrintDoc->Surface().PageCount() : 0;
  for (int32_t i = 0; i < n; ++i) {
    auto* page = dynamic_cast<THtPageMeta*>(FPrintDoc->Surface().GetPage(i));
    if (!page || !page->Meta) continue;
    // The hook compares the list's page with the navigated hit's page index.
    page->Meta->Page = i;
    page->Meta->OnDrawRecord = [this](THtMetaCanvasRec* R, THtCanvas& C, float O, int32_t P) {
      DrawSearchHighlight(R, C, O, P);
    };
  }
  FSearchPagesBlend.resize(size_t(n), false);
  FSelectionBlend.resize(size_t(n), false);
}

void THtPreviewController::GeneratePreview() {
  // SetHTML replaces the preview's elements, so a pointer to one of them must not be kept.
  FDragPage = nullptr;
  if (PreviewPanel)
    PreviewPanel->SetHTML(THtDocument::GeneratePrintPreviewTemplate(FPrintDoc.get(), 100, HPages,
                                                                    VPages, FColumnMode));
  if (ThumbPanel)
    ThumbPanel->SetHTML(
        THtDocument::GeneratePrintPreviewTemplate(FPrintDoc.get(), 12, HPages, VPages, false));
}

std::unique_ptr<THtImage> THtPreviewController::GetPageImage(StringView Url) const {
  int32_t index = 0;
  // Url is the page number as plain text, counted from 0: 3 asks for the fourth page. Other text,
  // and numbers outside the document, give null.
  if (!FPrintDoc || !TryStrToInt(Url, index)) return nullptr;
  if (index < 0 || index >= FPrintDoc->Surface().PageCount()) return nullptr;
  THtPage* page = FPrintDoc->Surface().GetPage(index);
  return page ? page->AsImage(0, 0) : nullptr;
}

TElement* THtPreviewController::PreviewById(StringView Id) const {
  THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr;
  return d ? d->GetElementbyId(Id) : nullptr;
}

TElement* THtPreviewController::ThumbById(StringView Id) const {
  THtDocument* d = ThumbPanel ? ThumbPanel->Doc() : nullptr;
  return d ? d->GetElementbyId(Id) : nullptr;
}

float THtPreviewController::PreviewScale() const {
  THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr;
  const float s = d ? d->Surface().ScaleFactor() : 1.0f;
  return s > 0 ? s : 1.0f;
}

int32_t THtPreviewController::CurrentDPI() const {
  return PreviewPanel ? PreviewPanel->DPI() : 96;
}

// ---------------------------------------------------------------------------
// Pages, zoom, columns, merging

void THtPreviewController::SetPage(int32_t Value) {
  ChangePage(Value, false);
}

void THtPreviewController::ChangePage(int32_t Value, bool ChangeRow) {
  const int32_t count = FPrintDoc ? FPrintDoc->Surface().PageCount() : 0;
  Value = std::clamp(Value, 0, std::max(count - 1, 0));
  // A request for the current page does nothing; callers that need the scroll repeated change
  // FPage first.
  if (Value == FPage) return;
  TElement* container = PreviewById(u"container");
  if (!container) return;
  TElement* target = DivChild(container, Value);
  if (!target) return;
  const float scale = PreviewScale();
  if (FColumnMode) {
    int32_t x = Round(double(target->PageX()) * scale);
    if (x < 30) x = 0;
    PreviewPanel->SetTargetPosition(float(x), 0);
    FPage = Value;
    return;
  }
  TElement* current = DivChild(container, FPage);
  const int32_t delta = Value - FPage;
  if (ChangeRow && delta != 0) {
    // Pages with the same PageY share a row. With two pages to a row, going from page 0 to 1 finds
    // the same row, steps on by the delta of 1 and ends at page 2.
    while (current && target && target->PageY() == current->PageY()) {
      Value += delta;
      if (Value < 0 || Value > count - 1) {
        Value = std::clamp(Value, 0, count - 1);
        break;
      }
      TElement* next = DivChild(container, Value);
      if (!next) break;
      target = next;
    }
  }
  // Leaves 16 document pixels above the page: a PageY of 500 at scale 2 scrolls to 968. Targets
  // under 32 go to the top of the document.
  int32_t y = Round((double(target->PageY()) - 16) * scale);
  if (y < 32) y = 0;
  PreviewPanel->SetTargetPosition(0, float(y));
  FPage = Value;
}

TSize THtPreviewController::PreviewArea() const {
  if (!PreviewPanel) return {};
  const TSize v = PreviewPanel->ViewportSize();
  return {Round(double(v.cx) - double(PreviewScale()) * 30), v.cy};
}

void THtPreviewController::SetZoom(int32_t Value) {
  FZoom = Value;
  if (!FPrintDoc || !PreviewPanel) return;
  const TSize area = PreviewArea();
  const double widthFit = double(area.cx) / (double(FPrintDoc->PageWidthPixels) + 30);
  const double heightFit = double(area.cy) / (double(FPrintDoc->PageHeightPixels) + 24);
  double s;
  // A negative Value is a number of pages to fit side by side: -2 with a width fit of 1.2 and a
  // height fit of 0.8 gives min(0.6, 0.8) = 0.6. In column mode Value is a percentage of 95% of
  // the height fit, otherwise a plain percentage.
  if (Value < 0)
    s = std::min(widthFit / -double(Value), heightFit);
  else if (FColumnMode)
    s = heightFit * 0.95 * Value / 100;
  else
    s = double(Value) / 100;
  const int32_t dpi = std::max(CurrentDPI(), 1);
  // Brings the scale to the panel's resolution and cuts it to two decimals: s 1 at 144 DPI gives
  // 66.67, then 66, then 0.66. Cutting instead of rounding keeps a fitted page from growing past
  // the view.
  const float scale = float(std::trunc(s * 9600 / dpi) / 100);
  if (PreviewPanel->ContentScale() == scale) return;
  PreviewPanel->SetContentScale(scale);
  const int32_t old = FPage;
  // No page has the number -1, so SetPage does not take the early return and scrolls to the same
  // page at its new place.
  FPage = -1;
  SetPage(old);
}

void THtPreviewController::SetColumnMode(bool Value) {
  if (Value == FColumnMode) return;
  FColumnMode = Value;
  if (THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr) {
    if (TElement* body = d->Body()) {
      body->RemoveClass(Value ? u"row" : u"column");
      body->AddClass(Value ? u"column" : u"row");
    }
  }
  if (!FPrintDoc) return;
  if (THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr) d->Refresh();
  if (FColumnMode) SetZoom(100);
  const int32_t old = FPage;
  FPage = 0;
  SetPage(old);
}

void THtPreviewController::SetMerge(int32_t Value) {
  FMerge = Value;
  const bool landscape = FPrintDoc && FPrintDoc->Orientation() == TCSSOrientation::coLandscape;
  // Value is the number of pages on a sheet. For 2, a portrait document gets two across on a
  // landscape sheet, and a landscape one gets two down on a portrait sheet.
  switch (Value) {
    case 1:
      HPages = 1;
      VPages = 1;
      MultipageOrientation = TCSSOrientation::coDefault;
      break;
    case 2:
      HPages = landscape ? 1 : 2;
      VPages = landscape ? 2 : 1;
      MultipageOrientation = landscape ? TCSSOrientation::coPortrait : TCSSOrientation::coLandscape;
      break;
    case 4:
      HPages = 2;
      VPages = 2;
      MultipageOrientation = landscape ? TCSSOrientation::coLandscape : TCSSOrientation::coPortrait;
      break;
    case 6:
      HPages = landscape ? 2 : 3;
      VPages = landscape ? 3 : 2;
      MultipageOrientation = landscape ? TCSSOrientation::coPortrait : TCSSOrientation::coLandscape;
      break;
    default:
      break;
  }
  if (PageSize.empty()) PageSize = u"A4";
  GeneratePreview();
}

// ---------------------------------------------------------------------------
// Selection and page order

void THtPreviewController::TogglePageSelection(TElement* ThumbElement, TElement* PreviewElement) {
  // Either argument may be null; the partner is found in the other panel by the same id. Without a
  // thumbnail nothing happens, but a missing preview element is allowed.
  if (ThumbElement)
    PreviewElement = PreviewById(ThumbElement->GetAttribute(u"id"));
  else if (PreviewElement)
    ThumbElement = ThumbById(PreviewElement->GetAttribute(u"id"));
  if (!ThumbElement) return;
  THtDocument* preview = PreviewPanel ? PreviewPanel->Doc() : nullptr;
  // The first selected page blends all pages, and its own blend is then toggled off below; a true
  // flag thus means left out of the selection.
  if (SelectedCount == 0) {
    ForEachElement(preview, [](TElement* e) {
      if (e->HasClass(u"page")) e->AddClass(u"blended");
    });
    std::fill(FSelectionBlend.begin(), FSelectionBlend.end(), true);
  }
  const String id = ThumbElement->GetAttribute(u"id");
  int32_t n = 0;
  const bool selected = ThumbElement->HasClass(u"selected");
  // The id is a four-letter word and a number from 1, so page3 gives n 3 and index 2. The old
  // state is stored: a page that was selected becomes a blended one.
  if (id.size() > 4 && TryStrToInt(StringView(id).substr(4), n) && n >= 1 &&
      size_t(n) <= FSelectionBlend.size())
    FSelectionBlend[size_t(n - 1)] = selected;
  SelectedCount += selected ? -1 : 1;
  ThumbElement->ToggleClass(u"selected");
  ThumbElement->RecalcStyle();
  if (SelectedCount == 0) {
    ClearSelection();
  } else if (PreviewElement) {
    PreviewElement->ToggleClass(u"blended");
    PreviewElement->RecalcStyle();
  }
  if (TElement* title = ThumbById(u"title"))
    title->SetInnerHTML(SelectedCount == 0 ? String() : IntToStr(SelectedCount));
  if (THtDocument* d = ThumbPanel ? ThumbPanel->Doc() : nullptr) d->Refresh();
  if (preview) preview->Refresh();
}

void THtPreviewController::ClearSelection() {
  THtDocument* thumbs = ThumbPanel ? ThumbPanel->Doc() : nullptr;
  THtDocument* preview = PreviewPanel ? PreviewPanel->Doc() : nullptr;
  ForEachElement(thumbs, [](TElement* e) {
    if (e->HasClass(u"selected")) e->RemoveClass(u"selected");
  });
  ForEachElement(preview, [](TElement* e) {
    if (e->HasClass(u"blended")) e->RemoveClass(u"blended");
  });
  std::fill(FSelectionBlend.begin(), FSelectionBlend.end(), false);
  if (TElement* title = ThumbById(u"title")) title->SetInnerHTML(String());
  if (thumbs) thumbs->Refresh();
  if (preview) preview->Refresh();
  SelectedCount = 0;
}

void THtPreviewController::BlendPages(const std::vector<bool>& Blend) {
  for (size_t i = 0; i < Blend.size(); ++i) {
    // Flags count from 0 and ids from 1, so Blend[0] belongs to page1. An id the preview does not
    // have is passed over.
    TElement* e = PreviewById(u"page" + IntToStr(int64_t(i) + 1));
    if (!e) continue;
    if (Blend[i])
      e->AddClass(u"blended");
    else
      e->RemoveClass(u"blended");
  }
  if (THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr) d->Refresh();
}

void THtPreviewController::BlendPagesforSelection() {
  BlendPages(FSelectionBlend);
}

void THtPreviewController::SetSelectedPages() {
  if (!FPrintDoc) return;
  auto* canvas = dynamic_cast<THtMetaCanvas*>(&FPrintDoc->Surface());
  if (!canvas) return;
  const int32_t count = canvas->PageCount();
  std::vector<int32_t> order;
  // The order is read from the preview's tree, so pages moved there are printed in their new
  // order.
  ForEachElement(PreviewPanel ? PreviewPanel->Doc() : nullptr, [&](TElement* e) {
    if (e->HasClass(u"page")) order.push_back(IntAttr(e, u"page", 0));
  });
  // One entry per page, each page once: entries that name no page, or a page
  // named before, are dropped, and pages the preview does not list (merged
  // sheets list one element per sheet) follow in recorded order.
  std::vector<bool> seen(size_t(count), false);
  std::vector<int32_t> valid;
  // With count 4, a listing of 2, 0, 2, 9 gives 2, 0 here, and the loop after it adds 1 and 3.
  for (int32_t k : order)
    if (k >= 0 && k < count && !seen[size_t(k)]) {
      seen[size_t(k)] = true;
      valid.push_back(k);
    }
  for (int32_t k = 0; k < count; ++k)
    if (!seen[size_t(k)]) valid.push_back(k);
  order = std::move(valid);
  canvas->PrintOrder = std::move(order);
  // Disabled goes by the recorded page number j, not by the place in PrintOrder.
  for (int32_t j = 0; j < count; ++j)
    if (THtPage* p = canvas->GetPage(j))
      p->Disabled = size_t(j) < FSelectionBlend.size() && FSelectionBlend[size_t(j)];
}

TElement* THtPreviewController::GetPageAt(TPoint P) const {
  THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr;
  if (!d) return nullptr;
  std::shared_ptr<IHtNodeList> list = d->ElementsFromPoint(float(P.X), float(P.Y));
  if (!list) return nullptr;
  for (THtNode* n : *list) {
    auto* e = dynamic_cast<TElement*>(n);
    if (e && e->HasClass(u"page")) return e;
  }
  return nullptr;
}

TElement* THtPreviewController::GetPageImageAt(TPoint P) const {
  THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr;
  if (!d) return nullptr;
  std::shared_ptr<IHtNodeList> list = d->ElementsFromPoint(float(P.X), float(P.Y));
  if (!list) return nullptr;
  for (THtNode* n : *list) {
    auto* e = dynamic_cast<TElement*>(n);
    if (e && e->Tag() == u"img") return e;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Clicks and the mouse on the preview

void THtPreviewController::ThumbnailClick(TElement* Sender, THtMouseButton, uint32_t Shift) {
  if (!Sender || !Sender->HasClass(u"page")) return;
  if (Shift & ssCtrl) {
    TogglePageSelection(Sender, nullptr);
    return;
  }
  if (SelectedCount > 0) ClearSelection();
  SetPage(IntAttr(Sender, u"page", 0));
}

void THtPreviewController::PreviewElementClick(TElement* Sender, THtMouseButton, uint32_t Shift) {
  if (!Sender) return;
  // A double click in a view below half size fits two pages side by side and goes to the page
  // clicked; the id counts from 1, SetPage from 0. The selection rules further down still apply to
  // this click.
  if ((Shift & ssDouble) && Sender->HasClass(u"page") && PreviewPanel &&
      PreviewPanel->ContentScale() < 0.5f) {
    SetZoom(-2);
    const String id = Sender->GetAttribute(u"id");
    int32_t n = 0;
    if (id.size() > 4 && TryStrToInt(StringView(id).substr(4), n)) SetPage(n - 1);
  }
  // A click that ends a page drag must not change the selection; PreviewMouseDown clears the mark
  // for the next press.
  if (PageMoved || !Sender->HasClass(u"page")) return;
  if (Shift & ssCtrl)
    TogglePageSelection(nullptr, Sender);
  else if (SelectedCount > 0)
    ClearSelection();
}

void THtPreviewController::PreviewMouseDown(THtMouseButton, uint32_t Shift, float X, float Y) {
  PageMoved = false;
  const TPoint at{Round(X), Round(Y)};
  if (Shift & ssShift) {
    TElement* img = GetPageImageAt(at);
    THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr;
    if (!img || !d || !FPrintDoc) return;
    const int32_t page = IntAttr(img, u"page", -1);
    THtImage* picture = d->GetImage(img->GetAttribute(u"src"), img);
    if (!picture || img->ContentWidth <= 0) return;
    const TPointF p = d->ViewporttoDocument(TPointF{X, Y});
    // Turns a document point into a picture point: a picture 800 wide shown at 400 gives 2, so 50
    // pixels from the image's left edge are 100 in the picture.
    const double factor = double(picture->Width) / img->ContentWidth;
    const int32_t x = Round((double(p.X) - img->PageX()) * factor);
    const int32_t y = Round((double(p.Y) - img->PageY()) * factor);
    FMovingText = FPrintDoc->GetMetaTextRecAt(page, float(x), float(y));
    if (FMovingText) {
      FMovingTextScreenPos = at;
      // The text stays put until the pointer has gone more than 8 pixels; its starting corner is
      // kept so that moves are reckoned from there.
      TextMovingEnabled = false;
      FMovingTextPos = {FMovingText->R.Left, FMovingText->R.Top};
    }
  } else if (Shift & ssCtrl) {
    FDragPageStart = at;
    FDragPage = GetPageAt(FDragPageStart);
  }
}

void THtPreviewController::PreviewMouseMove(uint32_t Shift, float X, float Y) {
  if ((Shift & ssLeft) && (Shift & ssShift) && FMovingText) {
    if (std::fabs(X - float(FMovingTextScreenPos.X)) > 8 ||
        std::fabs(Y - float(FMovingTextScreenPos.Y)) > 8)
      TextMovingEnabled = true;
    if (TextMovingEnabled) {
      const float s = PreviewScale();
      TRectF& r = FMovingText->R;
      const float w = r.Width(), h = r.Height();
      // The whole distance since the press is applied to the starting corner, so errors do not add
      // up over many moves. 30 pixels at scale 1.5 move the text by 20. The record itself is
      // changed, not a copy of it.
      r.Left = FMovingTextPos.X + (X - float(FMovingTextScreenPos.X)) / s;
      r.Top = FMovingTextPos.Y + (Y - float(FMovingTextScreenPos.Y)) / s;
      r.Right = r.Left + w;
      r.Bottom = r.Top + h;
      if (THtDocument* d = PreviewPanel->Doc()) d->ResetCache();
      PreviewPanel->Invalidate();
    }
  } else if ((Shift & ssLeft) && (Shift & ssCtrl) && FDragPage) {
    if (std::fabs(X - float(FDragPageStart.X)) > 16 ||
        std::fabs(Y - float(FDragPageStart.Y)) > 16) {
      THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr;
      if (d) {
        const TPointF p =
            d->ViewporttoDocument(TPointF{float(FDragPageStart.X), float(FDragPageStart.Y)});
        // The drag begins at the pressed point and not at the present one, which is already over
        // 16 pixels away.
        FDragPage->BeginDrag(p.X, p.Y);
      }
      PageMoved = true;
      FDragPage = nullptr;
    }
  }
}

void THtPreviewController::PreviewMouseWheel(uint32_t Shift, int32_t WheelDelta, bool& Handled) {
  if (!FColumnMode || !FPrintDoc || FPrintDoc->Surface().PageCount() < 2 || (Shift & ssCtrl))
    return;
  Handled = true;
  // Sign makes a turn of any size one page: a delta of 240 goes to the previous page, -120 to the
  // next.
  SetPage(FPage - Sign(WheelDelta));
}

// ---------------------------------------------------------------------------
// Output

void THtPreviewController::Print() {
  // Only stores order and disabled pages on the canvas; PrintPages does the printing and does not
  // call this itself.
  SetSelectedPages();
}

bool THtPreviewController::PrintPages(void* PrintDialog) {
  if (!FPrintDoc) return false;
  TOutputGuard plain(*this);
  return FPrintDoc->Surface().Print(PrintDialog, FPrintDoc->Title);
}

void THtPreviewController::ExportToFile(StringView AFormat, StringView AFileName,
                                        StringView AHTML) {
  SetSelectedPages();
  String format(AFormat), file(AFileName);
  const size_t slash = file.find_last_of(u"/\\");
  const size_t dot = file.rfind(u'.');
  // An extension in the file name overrides AFormat: a.csv is written as CSV even when PDF was
  // asked for. The dot must come after the last slash, so out.v1/report with PDF becomes
  // out.v1/report.pdf.
  if (dot != String::npos && (slash == String::npos || dot > slash) && dot + 1 < file.size())
    format = file.substr(dot + 1);
  else
    file += u"." + UnicodeLower(format);
  const String upper = AsciiUpper(format);
  if (upper == u"PDF") {
    if (!FPrintDoc) return;
    THtCanvas& c = FPrintDoc->Surface();
    c.HPages = HPages;
    c.VPages = VPages;
    c.MultipageOrientation = MultipageOrientation;
    TOutputGuard plain(*this);
    c.SavetoPDF(file);
    return;
  }
  String content;
  if (upper == u"CSV") {
    if (!FPrintDoc) return;
    std::shared_ptr<IHtNodeList> tables = FPrintDoc->XPath(u"//table", true);
    // Only the first table of the document is written; without one no file is made.
    auto* table = tables && tables->GetCount() > 0
                      ? dynamic_cast<TTableElement*>(tables->GetNode(0))
                      : nullptr;
    if (!table) return;
    content = table->AsCSV();
  } else if (upper == u"TXT") {
    if (!FPrintDoc) return;
    content = FPrintDoc->GetInnerText();
  } else {
    content = String(AHTML);
  }
  // The text goes out as UTF-16 with the low byte first, announced by the mark FF FE; the letter A
  // becomes 41 00.
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + content.size() * 2);
  for (Char c : content) {
    bytes += char(uint16_t(c) & 0xFF);
    bytes += char(uint16_t(c) >> 8);
  }
  SaveBytesAtomically(file, bytes);
}

void THtPreviewController::Close() {
  if (PreviewPanel) PreviewPanel->CloseWindow();
}

std::unique_ptr<THtBitmap> THtPreviewController::PageThumbnail(int32_t Index, int32_t LongSide) {
  std::unique_ptr<THtImage> img = GetPageImage(IntToStr(Index));
  // A picture proves that FPrintDoc is set, which the lines below rely on; the longer of its sides
  // is a divisor there.
  if (!img || img->Width <= 0 || img->Height <= 0 || LongSide <= 0) return nullptr;
  const THtCanvasClass* cls = FPrintDoc->Config().DefaultCanvasClass();
  if (!cls) cls = DefaultCanvasClass;
  if (!cls) return nullptr;
  // The longer side gets LongSide: 800 by 1200 with 120 gives a scale of 0.1 and 80 by 120. A very
  // thin page still keeps one pixel.
  const double s = double(LongSide) / std::max(img->Width, img->Height);
  const int32_t w = std::max(1, Round(img->Width * s)), h = std::max(1, Round(img->Height * s));
  std::unique_ptr<THtBitmap> out = cls->CreateBitmap(w, h, false);
  if (!out || out->Width() != w || out->Height() != h) return nullptr;
  THtCanvasScene scene;
  scene.Init(TRect{0, 0, w, h}, out->Canvas());
  scene.Bitmap = out.get();
  scene.Scale = float(s);
  std::unique_ptr<THtCanvas> canvas = cls->CreateCanvas();
  canvas->BeginScene(scene);
  canvas->Clear(0xFFFFFFFF);
  canvas->DrawImage(img.get(), TRectF{0, 0, float(img->Width), float(img->Height)}, 1);
  canvas->EndScene();
  return out;
}

}  // namespace ht
