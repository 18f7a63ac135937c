// The page loop of printed documents: the document is laid out again for each
// page at the page's content width, line building places what earlier pages
// left and stops at the page bottom, and the page is drawn into a new page of
// the surface (a recording surface keeps the pages for printing and export).
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "core/base/math.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout/flow/page_break_element.h"

namespace ht {

namespace {

using EF = TElementFlag;

int32_t Round(double X) {
  if (!std::isfinite(X)) return 0;
  return int32_t(RoundHalfEven(std::clamp(X, -1.0e9, 1.0e9)));
}

// A fit-in-one-page print lays its page out larger by the inverse of its zoom: the margins
// too, in whole pixels.
void ZoomPageMargins(THtDocument& Doc) {
  if (Doc.FitScale == 1.0f) return;
  TRect& m = Doc.PageMargins;
  for (int32_t* v : {&m.Top, &m.Right, &m.Bottom, &m.Left}) *v = Round(double(*v) / Doc.FitScale);
}

TPageBreakElement* FirstSection(THtDocument& Doc) {
  for (THtNode* n = Doc.NextNode(); n; n = n->NextNode())
    if (auto* s = dynamic_cast<TPageBreakElement*>(n)) return s;
  return nullptr;
}

// The right edge of the widest box the page holds, in document pixels (boxes
// that scroll or clip their content stand for it; positioned ones are left out
// as the check before paging leaves their frames).
float PageContentRight(TFlow& Flow) {
  float right = 0;
  const auto visit = [&](const auto& Self, TFlow& F) -> void {
    const auto take = [&](THtLineBlock* B) {
      TElement* e = B->E;
      if (!e || B->IsText() || B->IsInlineMarker() || B->IsHidden() || e == F.Owner) return;
      const TBaseElementStyle* s = e->BaseStyle();
      if (!s || s->Display() == TDisplayStyle::dsNone || s->Display() == TDisplayStyle::dsInline ||
          s->Position() == TElementPosition::epFixed ||
          s->Position() == TElementPosition::epRunning ||
          s->Position() == TElementPosition::epAbsolute)
        return;
      right = std::max(right, DocumentBorderBox(e).Right);
      if (e->SelfFlow && s->OverflowX() == TElementOverflow::eoVisible) Self(Self, *e->SelfFlow);
    };
    THtLineBlock* const stop = F.LastBlocktoPrint;
    for (THtLineBlock* b = F.FirstBlocktoPrint; b && b != stop; b = b->NextBlock()) {
      take(b);
      if (b == F.LastBlock) break;
    }
    if (stop && F.LastBlockContinues) take(stop);
  };
  visit(visit, Flow);
  return right;
}

}  // namespace

void THtDocument::GeneratePagesForPrint(float APageWidthMM, float APageHeightMM, bool AFitInOnePage,
                                        int32_t ATopOffset) {
  BeginPaging(APageWidthMM, APageHeightMM, AFitInOnePage, ATopOffset);
  while (NextPage(0)) {
  }
  EndPaging();
}

void THtDocument::BeginPaging(float APageWidthMM, float APageHeightMM, bool AFitInOnePage,
                              int32_t /*ATopOffset*/) {
  THtCanvas& surface = Surface();
  EnableAnimations = false;
  Media = TCSSMedia::cmPrint;
  FitInOnePage = AFitInOnePage;
  Page = -1;
  ForcedPage = 0;
  ForcedBreakCount = 0;
  PageOverflow = false;
  PageResetWhole = true;
  FBreakTurnedPage = false;
  PageWidthMM = APageWidthMM;
  PageHeightMM = APageHeightMM;
  SetPaper(APageWidthMM, APageHeightMM);
  ParseStyles(u".footnote:before {display: inline}");
  Styles().TestMediaSets(Media, ClientWidth, DeviceWidth);
  CurrentPageBreak = FirstSection(*this);
  GetPageBounds(TCSSOrientation::coDefault,
                CurrentPageBreak ? CurrentPageBreak->GetAttribute(u"size") : String(), 4);
  if (APageWidthMM != 0) {
    // An explicit size wins over the page rule; its orientation still applies.
    const bool landscape = FOrientation == TCSSOrientation::coLandscape;
    PageWidthMM = landscape ? APageHeightMM : APageWidthMM;
    PageHeightMM = landscape ? APageWidthMM : APageHeightMM;
  }
  if (PageWidthMM == 0 || PageHeightMM == 0) {
    const bool landscape = FOrientation == TCSSOrientation::coLandscape;
    PageWidthMM = landscape ? 297.0f : 210.0f;
    PageHeightMM = landscape ? 210.0f : 297.0f;
  }
  const double dpi = surface.DPI > 0 ? surface.DPI : 96;
  const double scale = surface.ScaleFactor() > 0 ? surface.ScaleFactor() : 1;
  const auto toPx = [&](float MM) { return Round(double(MM) * dpi / (scale * 25.4)); };
  PageWidthPixels = toPx(PageWidthMM);
  PageHeightPixels = toPx(PageHeightMM);
  Paged = true;
  CalcPageMargins();
  ClientWidth = Round(double(PageWidthPixels) - PageMargins.Right - PageMargins.Left);
  ClientHeight = Round(double(PageHeightPixels) - PageMargins.Top - PageMargins.Bottom);
  RecalcStyles();
  const int32_t ownDpi = DPI() > 0 ? DPI() : 96;
  const TRect clientView{0, 0, Round(double(ClientWidth) * ownDpi / 96),
                         Round(double(ClientHeight) * ownDpi / 96)};
  // The whole document laid out in one piece (a paged layout stops at the page
  // bottom); the page's geometry stays.
  const auto layOutWhole = [this](const TRect& View) {
    const int32_t pw = PageWidthPixels, ph = PageHeightPixels;
    struct TRestore {
      THtDocument& D;
      int32_t W, H;
      ~TRestore() {
        D.Paged = true;
        D.PageWidthPixels = W;
        D.PageHeightPixels = H;
      }
    } restore{*this, pw, ph};
    Paged = false;
    CalcSize(View);
  };
  // Content wider than the page's content cannot be printed whole (a little wider
  // is the rounding of the page's width and side margins).
  layOutWhole(clientView);
  if (float(DocumentWidth) > float(std::max(ClientWidth, 0)) + kPageRoundingPx)
    PageOverflow = true;
  PageCheckedWidth = ClientWidth;
  CalcSize(clientView);
  surface.BeginPaging(PageWidthMM, PageHeightMM, int32_t(dpi), FOrientation);
  PageWidthPixels = Round(surface.PageWidthPixels() / scale);
  PageHeightPixels = Round(surface.PageHeightPixels() / scale);

  FitScale = 1.0f;
  if (FitInOnePage) {
    // The whole document, pictures and all, on the page's content area: laid out on an area
    // larger by the inverse of the zoom, which shrinks in steps of 5 % until the document
    // fits it (down to the first step at or below a half); the page is drawn at the zoom.
    const double cw = std::max(1, ClientWidth), ch = std::max(1, ClientHeight);
    const auto area = [&] {
      return TRect{0, 0, Round(cw / FitScale * ownDpi / 96), Round(ch / FitScale * ownDpi / 96)};
    };
    const auto fits = [&] {
      return double(DocumentWidth) <= cw / FitScale + kPageRoundingPx &&
             double(DocumentHeight) <= ch / FitScale + kPageRoundingPx;
    };
    layOutWhole(area());
    while (FitScale > 0.5f && !fits()) {
      FitScale *= 0.95f;
      layOutWhole(area());
    }
    if (FitScale != 1.0f) {
      PageOverflow = double(DocumentWidth) > cw / FitScale + kPageRoundingPx;
      PageWidthPixels = Round(double(PageWidthPixels) / FitScale);
      PageHeightPixels = Round(double(PageHeightPixels) / FitScale);
      ZoomPageMargins(*this);
      ClientWidth = Round(cw / FitScale);
      ClientHeight = Round(ch / FitScale);
      PageCheckedWidth = ClientWidth;
      CalcSize(area());
    }
  }

  NextPageOrientation = TCSSOrientation::coDefault;
  const TBaseElementStyle* s = BaseStyle();
  ViewRect.Top = s ? s->MarginTopPx() : 0;
  ViewRect.Bottom = ViewRect.Top + float(ClientHeight);
  std::lock_guard<std::recursive_mutex> g(LayoutLock);
  CalcStyle(Styles());
  InnerWidth = float(PageWidthPixels) - OuterDeltaX() - InnerDeltaX() - float(PageMargins.Right) -
               float(PageMargins.Left);
  InnerHeight = float(PageHeightPixels) - OuterDeltaY() - InnerDeltaY() - float(PageMargins.Top) -
                float(PageMargins.Bottom);
  // The boxes are those the layout above built: every flow starts again.
  BeforeCalcLayout();
  // Notes met while the whole document was measured belong to no page yet.
  FootNotes.clear();
}

bool THtDocument::NextPage(int32_t TopOffset) {
  THtCanvas& surface = Surface();
  const double scale = surface.ScaleFactor() > 0 ? surface.ScaleFactor() : 1;
  // Device pixels a pixel of the page's layout takes.
  const double zoomed = scale * FitScale;
  ForcedBreakCount = ForcedPage;
  ++Page;
  if (Page > 0) {
    // A forced break's orientation turns the page after it (the page is laid
    // out and printed by its shape); the page after that is the document's again.
    // A section's turn is in the document's page size already.
    if (FBreakTurnedPage) std::swap(PageWidthMM, PageHeightMM);
    FBreakTurnedPage = false;
    if (NextPageOrientation != TCSSOrientation::coDefault && PageWidthMM != PageHeightMM &&
        (PageWidthMM > PageHeightMM) != (NextPageOrientation == TCSSOrientation::coLandscape)) {
      std::swap(PageWidthMM, PageHeightMM);
      FBreakTurnedPage = true;
    }
    surface.SetPageWidthMM(PageWidthMM);
    surface.SetPageHeightMM(PageHeightMM);
    PageWidthPixels = Round(surface.PageWidthPixels() / zoomed);
    PageHeightPixels = Round(surface.PageHeightPixels() / zoomed);
    PageWidthMM = surface.PageWidthMM();
    PageHeightMM = surface.PageHeightMM();
    ClientWidth = Round(double(PageWidthPixels) - PageMargins.Right - PageMargins.Left);
    ClientHeight = PageHeightPixels;
  }
  if (OnNewPage && !OnNewPage(this, Page)) return false;
  if (Page > 0) {
    surface.NewPage(NextPageOrientation);
    NextPageOrientation = TCSSOrientation::coDefault;
  }
  std::lock_guard<std::recursive_mutex> g(LayoutLock);
  bool rootOnly = false;
  const int32_t forcedBefore = ForcedBreakCount;
  const auto layOut = [&] {
    PageBreaksMet.clear();
    CalcPageMargins();
    ZoomPageMargins(*this);
    PageMargins.Bottom = PageReserve(double(PageMargins.Bottom) + TopOffset);
    FootNotes.clear();
    BeginPageFlags(*this);
    PageHasContent = false;
    EmptyPageOrientation = TCSSOrientation::coDefault;
    const float right = float(PageMargins.Right), left = float(PageMargins.Left);
    const float top = float(PageMargins.Top), bottom = float(PageMargins.Bottom);
    InnerWidth = float(PageWidthPixels) - OuterDeltaX() - InnerDeltaX() - right - left;
    InnerHeight = float(PageHeightPixels) - OuterDeltaY() - InnerDeltaY() - top - bottom;
    RootHeightBase = std::max(0.0f, float(PageHeightPixels) - top - bottom);
    OuterRect =
        TRectF{0, 0, float(PageWidthPixels) - right - left, float(PageHeightPixels) - top - bottom};
    CalcRects();
    Container = this;
    BeginPagedRoot(*this, RootHeightBase);
    rootOnly = RootOnlyPage;
    if (rootOnly)
      LayOutRootOnlyPage(*this);
    else
      CalcLayout();
  };
  layOut();
  // A forced break at the top of the page asked for the other shape: the page
  // is turned (the page after it is the document's again) and laid out anew.
  const TCSSOrientation turn = EmptyPageOrientation;
  if (turn != TCSSOrientation::coDefault && PageWidthMM != PageHeightMM &&
      (PageWidthMM > PageHeightMM) != (turn == TCSSOrientation::coLandscape)) {
    std::swap(PageWidthMM, PageHeightMM);
    FBreakTurnedPage = !FBreakTurnedPage;
    surface.SetPageWidthMM(PageWidthMM);
    surface.SetPageHeightMM(PageHeightMM);
    if (THtPage* page = surface.GetPage(surface.PageCount() - 1)) {
      std::swap(page->WidthMM, page->HeightMM);
      std::swap(page->WidthPx, page->HeightPx);
      page->Orientation = turn;
    }
    PageWidthPixels = Round(surface.PageWidthPixels() / zoomed);
    PageHeightPixels = Round(surface.PageHeightPixels() / zoomed);
    ClientWidth = Round(double(PageWidthPixels) - PageMargins.Right - PageMargins.Left);
    ClientHeight = PageHeightPixels;
    // The breaks met count again on the turned page.
    for (TElement* e : PageBreaksMet) {
      e->Flags.exclude(EF::efPBBeforeProcessed);
      e->Flags.exclude(EF::efPBAfterProcessed);
    }
    ForcedBreakCount = forcedBefore;
    layOut();
  }
  EmptyPageOrientation = TCSSOrientation::coDefault;
  PageBreaksMet.clear();
  const bool rootGoesOn = EndPagedRoot(*this, RootHeightBase);
  if (!rootOnly) PagedOutOfFlowPass(this);
  Changed = false;
  NeedRecalc = false;
  // Something placed below the page bottom did not fit even an empty page (boxes the
  // page cuts go on on the next one); a little of it is the rounding of the page's
  // size and margins.
  if (PageHasContent && SelfFlow &&
      PlacedContentBottom(*SelfFlow) > PageBottom() + kPageRoundingPx)
    PageOverflow = true;
  // A section made the page narrower than the width checked before paging.
  if (Page > 0 && ClientWidth < PageCheckedWidth && SelfFlow &&
      PageContentRight(*SelfFlow) > float(std::max(ClientWidth, 0)) + 0.5f)
    PageOverflow = true;
  // (The page's own pixels: a fit-in-one-page print draws its layout at its zoom.)
  const double z = FitScale;
  const auto px = [z](double V) { return Round(V * z); };
  const TRect viewPort{px(PageMargins.Left), px(PageMargins.Top),
                       px(PageWidthPixels) - px(PageMargins.Right),
                       px(PageHeightPixels) - px(PageMargins.Bottom)};
  const TRect clip{0, 0, Round(PageWidthPixels * zoomed), Round(PageHeightPixels * zoomed)};
  Draw(nullptr, viewPort, clip, 0, 0, 0);
  // Every flow goes on where this page ended it, drawn or not.
  int32_t printed = 0;
  if (SelfFlow) EndPrintedPage(*SelfFlow, [&printed](THtLineBlock*) { ++printed; });
  const bool contentDone = Flags.contains(EF::efCompletelyDrawn) || !PageHasContent;
  RootOnlyPage = rootGoesOn && contentDone;
  if (contentDone && !rootGoesOn) return false;
  // A page that printed no run moved nothing on: the next would be the same,
  // without end.
  if (printed == 0 && !rootGoesOn) return false;
  if (Round(PageHeightPixels) - PageMargins.Bottom < 0) return false;
  ForcedPage = ForcedBreakCount;
  return true;
}

void THtDocument::EndPaging() {
  Surface().EndPaging();
}

float THtDocument::LastPageHeight() const {
  const TElement* body = BodyElement;
  if (body && body->SelfFlow && body->SelfFlow->Line >= 0 && !body->SelfFlow->Lines.empty() &&
      body->SelfFlow->FirstBlock) {
    const THtLineInfo& l = body->SelfFlow->Lines.back();
    return l.Y + l.Height + float(PageMargins.Top);
  }
  return float(PageMargins.Top);
}

}  // namespace ht
