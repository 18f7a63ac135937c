// Page geometry of a printed document: the paper size and orientation from the
// caller, a section's size text or the @page rule; the page reserves (margins
// raised by the running header and footer); the bottom of the page's content;
// and the recorded text run under a point of a recorded page.
#include <algorithm>
#include <cmath>
#include <functional>

#include "canvas/meta_canvas.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "css/element_style.h"
#include "css/measure.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/paper_sizes.h"
#include "layout/flow/flow.h"
#include "layout/flow/page_break_element.h"

namespace ht {

namespace {

struct TPaperSize {
  const char16_t* Name;
  float Width, Height;
};

// Named paper sizes in whole millimetres; names compare case included.
constexpr TPaperSize kPaperSizes[] = {
    {u"A5", 148, 210},       {u"A4", 210, 297},   {u"A3", 297, 420},     {u"A2", 420, 594},
    {u"B5", 176, 250},       {u"B4", 250, 353},   {u"letter", 216, 279}, {u"legal", 216, 356},
    {u"ledger", 279, 432},   {u"9x11", 229, 279}, {u"10x11", 254, 279},  {u"folio", 216, 330},
    {u"executive", 184, 267}};

const TPaperSize* FindPaper(StringView Name) {
  for (const TPaperSize& p : kPaperSizes)
    if (Name == p.Name) return &p;
  return nullptr;
}

// Ten metres in CSS pixels: longer page lengths are not read.
constexpr double kMaxPageLengthPx = 10000.0 * 96.0 / 25.4;

// The token as a page length in whole pixels; false when it is no length, or
// one no paper has (not finite, not positive, over ten metres).
bool ReadPageLength(StringView Token, TBaseElementStyle* Style, int32_t& Px) {
  if (Token.empty()) return false;
  TMeasure m;
  m.Init(Style);
  m.SetAuto(true);
  m.Parse(Token);
  if (m.GetAuto() || m.MUnit() == TMeasureUnit::muPercent) return false;
  const double v = m.ToPixels();
  if (!std::isfinite(v) || !(v > 0) || v > kMaxPageLengthPx) return false;
  Px = m.ToPixelsRounded();
  return Px > 0;
}

}  // namespace

int32_t PageReserve(double Px) {
  // A reserve no page has (negative, absurd or not a number) is none, or ten metres.
  if (!(Px > 0)) return 0;
  return int32_t(RoundHalfEven(std::min(Px, kMaxPageLengthPx)));
}

namespace {

String NextToken(String& Rest) {
  return ExtractToken(Rest, u" ", true);
}

// The paper part of a size text: a paper name, or a width and an optional
// height read as lengths (ToMM converts their whole pixels); W and H keep what
// the text does not give. The answer is the token after it, the orientation word;
// Rest takes what follows that word.
String ReadPaper(StringView Text, TBaseElementStyle* Style,
                 const std::function<float(int32_t)>& ToMM, float& W, float& H, String& Rest) {
  String rest{Text};
  String token = NextToken(rest);
  int32_t px = 0;
  bool used = true;
  if (const TPaperSize* p = FindPaper(token)) {
    W = p->Width;
    H = p->Height;
  } else if (ReadPageLength(token, Style, px)) {
    W = ToMM(px);
    if (!Trim(rest).empty()) {
      String copy = rest;
      if (ReadPageLength(NextToken(copy), Style, px)) {
        H = ToMM(px);
        rest = copy;
      }
    }
  } else {
    used = false;
  }
  String orientation = used ? NextToken(rest) : token;
  Rest = std::move(rest);
  return orientation;
}

}  // namespace

// ---------------------------------------------------------------------------------
// The @page rule

std::unique_ptr<TElement> THtDocument::PageRuleElement() {
  auto e = std::make_unique<TElement>();
  e->SetTag(u"@page");
  e->TagType = THTMLTokenType::htIdent;
  TElement* raw = e.get();
  Add(raw);
  e.release();
  // Taken out again on every path, also when styling raises.
  struct TTakeOut {
    THtDocument& D;
    TElement* E;
    bool Done = false;
    ~TTakeOut() {
      if (!Done) D.Extract(E);
    }
  } out{*this, raw};
  raw->CalcStyle(Styles());
  std::unique_ptr<TElement> owned = Extract(raw);
  out.Done = true;
  // The style pass may have listed it as a running element: it is freed soon.
  std::erase(RunningElements, raw);
  return owned;
}

TCSSOrientation THtDocument::Orientation() {
  if (!FOrientationRead) {
    FOrientationRead = true;
    // The page rule's size text gives the paper and the orientation.
    std::unique_ptr<TElement> page = PageRuleElement();
    const TBaseElementStyle* ps = page->BaseStyle();
    const String size = ps && ps->Declares(TCSSProperty::cspSize) ? Trim(ps->PageSize()) : String();
    page.reset();
    if (!size.empty()) ApplyPageSize(size);
  }
  return FOrientation;
}

void THtDocument::SetPaper(float AWidthMM, float AHeightMM) {
  FPaperWidthMM = AWidthMM;
  FPaperHeightMM = AHeightMM;
}

// ---------------------------------------------------------------------------------
// Page bounds

void THtDocument::GetPageBounds(TCSSOrientation CustomOrientation, StringView CustomPageSize,
                                float /*DefaultMarginMM*/) {
  if (Media != TCSSMedia::cmPrint) {
    Media = TCSSMedia::cmPrint;
    Paged = true;
    RecalcStyles();
  }
  std::unique_ptr<TElement> page = PageRuleElement();
  // The orientation is resolved here: a later read keeps what this call and the
  // caller's size and orientation decided.
  FOrientationRead = true;
  TBaseElementStyle* ps = page->BaseStyle();
  const bool hasSize = ps && ps->Declares(TCSSProperty::cspSize);
  const THtCanvas& surface = Surface();
  const double dpi = surface.DPI > 0 ? surface.DPI : 96;
  const double scale = surface.ScaleFactor() > 0 ? surface.ScaleFactor() : 1;
  const auto toMM = [&](int32_t Px) { return float(Px * 25.4 * scale / dpi); };
  if (hasSize || !CustomPageSize.empty()) {
    String text = !CustomPageSize.empty() ? String(CustomPageSize) : Trim(ps->PageSize());
    if (Trim(text) == u"fit") {
      FitInOnePage = true;
    } else {
      float w = FPaperWidthMM, h = FPaperHeightMM;
      String rest;
      const String token = ReadPaper(text, BaseStyle(), toMM, w, h, rest);
      SetPaper(w, h);
      FOrientation =
          token == u"landscape" ? TCSSOrientation::coLandscape : TCSSOrientation::coPortrait;
      // "A5 portrait fit": fit after the size and the orientation word. ("A5 fit"
      // does not: its second word is the orientation word.)
      if (Trim(rest) == u"fit") FitInOnePage = true;
    }
    if (!CustomPageSize.empty() && CustomOrientation == TCSSOrientation::coDefault && ps &&
        ps->RunningBlock().find(u"landscape") != String::npos)
      FOrientation = TCSSOrientation::coLandscape;
  }
  if (CustomOrientation != TCSSOrientation::coDefault) FOrientation = CustomOrientation;
  // The page is the paper turned for landscape, derived anew on every call.
  if (FOrientation == TCSSOrientation::coLandscape) {
    PageWidthMM = FPaperHeightMM;
    PageHeightMM = FPaperWidthMM;
  } else {
    PageWidthMM = FPaperWidthMM;
    PageHeightMM = FPaperHeightMM;
  }
  page.reset();
  if (!RunningElements.empty()) MeasureRunningElements(false);
}

String NamedPaperSize(int32_t AWidthMM, int32_t AHeightMM) {
  for (const TPaperSize& p : kPaperSizes)
    if (int32_t(p.Width) == AWidthMM && int32_t(p.Height) == AHeightMM) return p.Name;
  return {};
}

void THtDocument::ApplyPageSize(StringView ASize) {
  // Whole millimetres at the surface's resolution (the scale is not applied).
  const double dpi = Surface().DPI > 0 ? Surface().DPI : 96;
  // A size text of an orientation alone keeps the paper: without one yet, the
  // current page unturned, else A4.
  float w = FPaperWidthMM, h = FPaperHeightMM;
  if (!(w > 0 && h > 0)) {
    const bool turned = FOrientation == TCSSOrientation::coLandscape;
    w = turned ? PageHeightMM : PageWidthMM;
    h = turned ? PageWidthMM : PageHeightMM;
    if (!(w > 0 && h > 0)) w = 210, h = 297;
  }
  String rest;
  const String token = ReadPaper(
      ASize, BaseStyle(), [dpi](int32_t Px) { return float(RoundHalfEven(Px * 25.4 / dpi)); }, w,
      h, rest);
  FOrientation = token == u"landscape" ? TCSSOrientation::coLandscape : TCSSOrientation::coPortrait;
  // As for the page rule: the paper as named, the page it turned for landscape
  // (the section's pages are laid out and printed that way round).
  SetPaper(w, h);
  const bool landscape = FOrientation == TCSSOrientation::coLandscape;
  PageWidthMM = landscape ? h : w;
  PageHeightMM = landscape ? w : h;
  // The section's page size is the document's from here on (a first read of
  // the orientation keeps it).
  FBreakTurnedPage = false;
  FOrientationRead = true;
}

// ---------------------------------------------------------------------------------
// Page reserves

void THtDocument::MeasureRunningElements(bool Relayout) {
  const float widthMM = PageWidthMM != 0 ? PageWidthMM : 210.0f;
  const double dpi = Surface().DPI > 0 ? Surface().DPI : 96;
  const double scale = Surface().ScaleFactor() > 0 ? Surface().ScaleFactor() : 1;
  PageWidthPixels = int32_t(RoundHalfEven(widthMM * dpi / (scale * 25.4)));
  float heading = 0, footer = 0;
  const auto measure = [&](TElement* E, bool IsHeading) {
    if (!E->SelfFlow) E->CalcBoxes(nullptr);
    E->BeforeCalcLayout();
    E->PlaceAbsolute();
    const float h = std::max(E->ContentHeight + E->OuterDeltaY(), E->CalcHeight());
    float& into = IsHeading ? heading : footer;
    into = std::max(into, h);
  };
  if (Relayout && CurrentPageBreak) {
    if (TElement* e = CurrentPageBreak->Header()) measure(e, true);
    if (TElement* e = CurrentPageBreak->Footer()) measure(e, false);
  } else {
    SelectPageRunningElements(*this, [&](TElement* E, bool IsFooter) { measure(E, !IsFooter); });
  }
  PageMargins.Top = std::max(PageMargins.Top, int32_t(RoundHalfEven(heading)));
  PageMargins.Bottom = std::max(PageMargins.Bottom, int32_t(RoundHalfEven(footer)));
}

void THtDocument::CalcPageMargins() {
  PageMargins = TRect{15, 15, 15, 15};
  {
    std::unique_ptr<TElement> page = PageRuleElement();
    if (const TBaseElementStyle* s = page->BaseStyle()) {
      const auto take = [](const TMeasure& M, int32_t& Into) {
        if (!M.Flags.contains(TMeasureFlag::mfInitial) && !M.GetAuto())
          Into = PageReserve(M.ToPixels());
      };
      take(s->MarginTop(), PageMargins.Top);
      take(s->MarginRight(), PageMargins.Right);
      take(s->MarginBottom(), PageMargins.Bottom);
      take(s->MarginLeft(), PageMargins.Left);
    }
  }
  if (CurrentPageBreak) {
    String rest = Trim(CurrentPageBreak->GetAttribute(u"margins"));
    if (!rest.empty()) {
      // Top, right and bottom, then the rest of the text for the left; a missing
      // or invalid length repeats the one before it, so "10px 20px" is 10 on top
      // and 20 on the other three sides.
      int32_t last = 0;
      const auto read = [&last](StringView Text) {
        const String t = Trim(Text);
        if (t.empty()) return last;
        TMeasure m;
        m.Init(nullptr);
        m.SetAuto(true);
        m.Parse(t);
        if (m.GetAuto() || !std::isfinite(m.ToPixels())) return last;
        return last = PageReserve(m.ToPixels());
      };
      PageMargins.Top = read(NextToken(rest));
      PageMargins.Right = read(NextToken(rest));
      PageMargins.Bottom = read(NextToken(rest));
      PageMargins.Left = read(rest);
    }
  }
  if (!RunningElements.empty()) MeasureRunningElements(true);
}

// ---------------------------------------------------------------------------------
// Recorded text under a point

THtMetaTextRec* THtDocument::GetMetaTextRecAt(int32_t Page, float X, float Y) const {
  const auto* meta = dynamic_cast<const THtMetaCanvas*>(&Surface());
  if (!meta || Page < 0 || Page >= meta->PageCount()) return nullptr;
  const THtPageMeta* page = meta->PageMeta(Page);
  if (!page || !page->Meta) return nullptr;
  std::vector<THtMatrixData> stack(1);
  const THtMetaList& list = *page->Meta;
  for (int32_t i = 0; i < list.Count(); ++i) {
    THtMetaCanvasRec* rec = list.GetRec(i);
    if (auto* m = dynamic_cast<THtMetaMatrixRec*>(rec)) {
      stack.back().Multiply(m->M);
    } else if (auto* st = dynamic_cast<THtMetaStateRec*>(rec)) {
      if (st->Save)
        stack.push_back(stack.back());
      else if (stack.size() > 1)
        stack.pop_back();
    } else if (auto* t = dynamic_cast<THtMetaTextRec*>(rec)) {
      const TRectF r = stack.back().TransformRect(t->R);
      if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return t;
    }
  }
  return nullptr;
}

}  // namespace ht
