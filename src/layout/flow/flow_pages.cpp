// Pages, columns and vertical writing in flows: where the lines that CalcLines
// breaks go when the document is laid out in pages, when the owner has
// columns, and when it writes vertically.
#include "layout/flow/flow_pages.h"

#include <algorithm>
#include <cmath>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"

namespace ht {

using F = THtTextRunFlag;
using EF = TElementFlag;
using D = TDisplayStyle;
using SF = TCSSSizeFlag;

namespace {

// Whole pixels within a range any layout holds (lengths from outside
// documents may be absurd).
float WholePx(double V) {
  if (!(V == V)) return 0;
  return float(std::nearbyint(std::clamp(V, -1.0e9, 1.0e9)));
}

// The owner's columns: their count (at least 1) and the gap between them.
int32_t ColumnsOf(const TElement* E, float& Gap) {
  Gap = 0;
  const TBaseElementStyle* s = E && !E->IsText() ? E->BaseStyle() : nullptr;
  if (!s) return 1;
  const int32_t n = E->ColumnCount();
  if (n <= 1) return 1;
  Gap = std::max(0.0f, WholePx(s->ColumnGap().ToPixels()));
  return n;
}

// One column's width out of W: (W - (N - 1) x gap) div N, never below 0.
float ColumnWidth(float W, int32_t N, float Gap) {
  if (N <= 1) return W;
  const double room = double(W) - double(N - 1) * double(Gap);
  if (!(room > 0)) return 0;
  return float(std::floor(room / double(N)));
}

bool Vertical(const TElement* E) {
  return E && !E->IsText() && E->Flags.contains(EF::efVertical);
}

void MakeIncomplete(TElement* E, bool Descendants) {
  MarkUnfinished(E, Descendants);
}

// The pages a box goes on over, at most, once its content is placed (a box of
// absurd height must not make pages without end).
constexpr int32_t kMaxBoxPages = 1000;

// A block box whose box and content the page's bottom may cut: laid out in
// one column of horizontal lines, in the flow of its container (a flex
// container laid out as flex goes to a page whole).
bool Sliceable(const TElement* E) {
  return InFlowBlockBox(E) && !E->IsReplacedElement() && E->ColumnCount() <= 1 && !Vertical(E) &&
         !FlexLaidOut(E);
}

// A forced break's "orientation" attribute sets the next page's, or, when the
// break does not end the page (ThisPage: nothing is on it yet), this page's.
void TakeOrientation(TElement* E, THtDocument* Doc, bool ThisPage = false) {
  const String o = E->GetAttribute(u"orientation");
  TCSSOrientation& target = ThisPage ? Doc->EmptyPageOrientation : Doc->NextPageOrientation;
  if (o == u"portrait")
    target = TCSSOrientation::coPortrait;
  else if (o == u"landscape")
    target = TCSSOrientation::coLandscape;
}

}  // namespace

float ContentTopOnPage(const TElement* E) {
  float y = E->OuterRect.Top + E->TopDelta();
  for (const TElement* c = FlowContainer(E); c; c = FlowContainer(c))
    y += c->OuterRect.Top + c->TopDelta();
  return y;
}

void MarkUnfinished(TElement* E, bool Descendants) {
  E->SetFlag(EF::efCompletelyDrawn, false, true, Descendants, nullptr);
  THtDocument* d = E->Document();
  if (!d || d->PageResetWhole) return;
  // A long list is no cheaper than the walk over the tree.
  if (d->PageUnfinished.size() >= 4096) {
    d->PageUnfinished.clear();
    d->PageResetWhole = true;
    return;
  }
  d->PageUnfinished.push_back({E, Descendants});
}

bool HoldForLaterPage(const TFlow& Flow, THtLineBlock* Run) {
  TElement* e = Run->E;
  THtDocument* d = Flow.Owner->Document();
  if (!d || !d->Paged || !e || Run->IsText() || Run->IsInlineMarker() || !Run->E->BaseStyle() ||
      Run->E->BaseStyle()->Position() != TElementPosition::epAbsolute ||
      Flow.Owner->Flags.contains(EF::efCompletelyDrawn) || !Sliceable(Flow.Owner) ||
      DocumentBorderBox(e).Top < d->PageBottom())
    return false;
  for (const THtDocument::THeldRun& h : d->PageHeldRuns)
    if (h.Run == Run) return true;
  d->PageHeldRuns.push_back({&Flow, Run, -1});
  return true;
}

std::vector<THtLineBlock*> TakeHeldRuns(const TFlow& Flow) {
  std::vector<THtLineBlock*> runs;
  THtDocument* d = Flow.Owner->Document();
  if (!d) return runs;
  for (THtDocument::THeldRun& h : d->PageHeldRuns) {
    if (h.Flow != &Flow) continue;
    // (Taken by an earlier layer's pass of this page.)
    if (h.Page == d->Page) {
      runs.push_back(h.Run);
      continue;
    }
    if (h.Page >= 0) continue;
    // Still below this page while the owner goes on: held on.
    if (!Flow.Owner->Flags.contains(EF::efCompletelyDrawn) &&
        DocumentBorderBox(h.Run->E).Top >= d->PageBottom())
      continue;
    h.Page = d->Page;
    runs.push_back(h.Run);
  }
  return runs;
}

TRectF PagePart(const THtDocument& Doc, const TElement* E) {
  constexpr float kFar = 1e7f;
  TRectF r{-kFar, -kFar, kFar, kFar};
  // (The body's background fills every page.)
  if (!Doc.Paged || !Sliceable(E) || E == Doc.Body()) return r;
  if (E->PagedContentTop >= 0) r.Top = Doc.TopDelta();
  if (!E->Flags.contains(EF::efCompletelyDrawn)) r.Bottom = Doc.PageBottom();
  return r;
}

float PlacedContentBottom(const TFlow& Flow) {
  float bottom = -1e9f;
  const float top = ContentTopOnPage(Flow.Owner);
  const int32_t n = std::min(Flow.Line + 1, Flow.LineCount());
  for (int32_t i = 0; i < n; ++i) {
    const THtLineInfo& l = Flow.Lines[size_t(i)];
    const TElement* c = l.IsBlock && l.FirstBox ? l.FirstBox->E : nullptr;
    if (!c) {
      if (l.Height > 0) bottom = std::max(bottom, top + l.Y + l.Height);
      continue;
    }
    // The box itself, unless the page cuts it (it goes on on the next page).
    if (!Sliceable(c) || c->Flags.contains(EF::efCompletelyDrawn))
      bottom = std::max(bottom, top + c->OuterRect.Bottom - c->MarginBottom);
    const TBaseElementStyle* s = c->BaseStyle();
    if (c->SelfFlow && s && s->OverflowY() == TElementOverflow::eoVisible && Sliceable(c))
      bottom = std::max(bottom, PlacedContentBottom(*c->SelfFlow));
  }
  return bottom;
}

float TFlow::PartAbovePage(const TElement* E) const {
  if (!FPage.Paged) return 0;
  if (E->PagedContentTop >= 0) return E->PagedContentTop + E->TopDelta();
  // A box at the top of a page its container goes on to: a break that was not
  // forced leaves its top margin out.
  if (Owner->PagedContentTop < 0 || PenY > float(StartY) || !(E->MarginTop > 0)) return 0;
  const TBaseElementStyle* s = E->BaseStyle();
  if (s && s->PageBreakBefore() == TCSSPageBreak::pbAlways) return 0;
  // (The block before it in the chain ends the page by force.)
  for (const THtLineBlock* b = E->FirstRun(); b && b != FirstBlock;) {
    b = b->PreviousBlock();
    if (!b || b->IsHidden() || !b->InFlow() || !b->E || b->IsText()) continue;
    const TBaseElementStyle* ps = b->E->BaseStyle();
    if (ps && ps->PageBreakAfter() == TCSSPageBreak::pbAlways) return 0;
    break;
  }
  return E->MarginTop;
}

void TElement::PageDone() {
  const THtDocument* d = Document();
  float end = 0;
  if (!d || !d->Paged || Flags.contains(EF::efCompletelyDrawn) || !Sliceable(this)) {
    PagedContentTop = -1;
  } else if (SelfFlow && SelfFlow->PageEnd(end)) {
    PagedContentTop = end;
  } else if (const TElement* c = FlowContainer(this); c && c->SelfFlow && c->SelfFlow->PageEnd(end)) {
    // (A box without lines of its own: the page's bottom in its container.)
    PagedContentTop = std::max(0.0f, end - OuterRect.Top - TopDelta());
  } else {
    PagedContentTop = -1;
  }
}

bool TFlow::PageEnd(float& Y) const {
  if (!FPage.Paged || FPage.Columns > 1 || Vertical(Owner)) return false;
  Y = FPage.Room;
  return true;
}

void BeginPageFlags(THtDocument& Doc) {
  if (Doc.PageResetWhole) {
    // (::before and ::after boxes included.)
    Doc.SetFlag(EF::efCompletelyDrawn, true, false, true, nullptr);
  } else {
    // Subtrees first: marking one stops at an element already finished, and
    // the walks up below finish ancestors (a subtree's element among them).
    for (const THtDocument::TUnfinishedElement& u : Doc.PageUnfinished)
      if (u.Subtree) u.E->SetFlag(EF::efCompletelyDrawn, true, false, true, nullptr);
    for (const THtDocument::TUnfinishedElement& u : Doc.PageUnfinished) {
      u.E->Flags.include(EF::efCompletelyDrawn);
      // Ancestors already finished had theirs finished before.
      for (TElement* p = u.E->Parent(); p && !p->Flags.contains(EF::efCompletelyDrawn);
           p = p->Parent())
        p->Flags.include(EF::efCompletelyDrawn);
    }
  }
  if (Doc.PageResetWhole) {
    Doc.PageOutOfFlowChildren.clear();
    Doc.PageHeldRuns.clear();
  }
  // Runs held before and printed on an earlier page are done.
  std::erase_if(Doc.PageHeldRuns,
                [&](const THtDocument::THeldRun& H) { return H.Page >= 0 && H.Page < Doc.Page; });
  Doc.PageUnfinished.clear();
  Doc.PageResetWhole = false;
}

void BeginPagedRoot(THtDocument& Doc, float PageArea) {
  if (Doc.Page <= 0) {
    Doc.RootHeightPrinted = 0;
    Doc.RootOnlyPage = false;
  }
  ResolveRootHeight(Doc, PageArea);
}

void LayOutRootOnlyPage(THtDocument& Doc) {
  Doc.InnerHeight = Doc.RootHeightWhole;
  Doc.ContentHeight = 0;
  if (TFlow* f = Doc.SelfFlow.get()) {
    // An empty stretch of the chain: the page draws no run.
    f->FirstBlocktoPrint = f->LastBlocktoPrint = f->FirstBlock;
    f->LastBlockContinues = false;
    f->ContentBottom = 0;
  }
}

bool EndPagedRoot(THtDocument& Doc, float PageArea) {
  const TBaseElementStyle* s = Doc.BaseStyle();
  if (!s) return false;
  const bool fixed = !s->Height().GetAuto() && Doc.SizeFlags.contains(SF::sfFixedHeight);
  if (!fixed && !s->Declares(TCSSProperty::cspMinHeight)) return false;
  Doc.RootHeightWhole = Doc.InnerHeight;
  float part = Doc.InnerHeight - Doc.RootHeightPrinted;
  if (!fixed) part = std::max(part, Doc.ContentHeight);
  Doc.InnerHeight = std::max(0.0f, part);
  Doc.OuterRect.Bottom = Doc.OuterRect.Top + Doc.InnerHeight + Doc.InnerDeltaY() + Doc.OuterDeltaY();
  // Each page starts the root's content box below its top margin, border and padding.
  const float top = Doc.MarginTop + Doc.BorderTop + Doc.PaddingTop;
  const float held = PageArea - top;
  if (held < 1) return false;
  Doc.RootHeightPrinted += held;
  // (A little over is the rounding of the page's size and margins.)
  return Doc.OuterRect.Bottom > PageArea + kPageRoundingPx && Doc.Page < kMaxBoxPages;
}

void PagedOutOfFlowPass(TElement* E) {
  // Containers with this many children or more list theirs that the pass goes
  // into once per paging, so that a page does not look at all of them.
  constexpr int32_t kListedFrom = 32;
  const auto goesInto = [](TElement* C) {
    return C && !C->IsText() && DisplayOf(C) != D::dsNone &&
           (C->Flags.contains(EF::efHasOutOfFlowElements) || C->OutofFlow());
  };
  std::vector<TElement*> children;
  if (E->Flags.contains(EF::efHasOutOfFlowElements)) {
    const int32_t count = E->Count();
    THtDocument* d = E->Document();
    if (count < kListedFrom || !d) {
      for (int32_t i = 0; i < count; ++i)
        if (goesInto(E->Element(i))) children.push_back(E->Element(i));
    } else {
      auto& lists = d->PageOutOfFlowChildren;
      auto it = std::find_if(lists.begin(), lists.end(), [&](const auto& L) {
        return L.Container == E && L.Count == count;
      });
      if (it == lists.end()) {
        std::erase_if(lists, [&](const auto& L) { return L.Container == E; });
        lists.push_back({E, count, {}});
        it = std::prev(lists.end());
        for (int32_t i = 0; i < count; ++i)
          if (goesInto(E->Element(i))) it->Children.push_back(E->Element(i));
      }
      children = it->Children;
    }
  }
  const TBaseElementStyle* s = E->IsText() ? nullptr : E->BaseStyle();
  const TElementPosition p = s ? s->Position() : TElementPosition::epStatic;
  if ((p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
       p == TElementPosition::epRunning) &&
      E->Parent() && E->FirstRun())
    E->PlaceAbsolute();
  if (auto* b = dynamic_cast<TElement*>(E->PseudoBefore())) b->LayoutOutOfFlowElements();
  for (TElement* c : children) PagedOutOfFlowPass(c);
  if (auto* a = dynamic_cast<TElement*>(E->PseudoAfter())) a->LayoutOutOfFlowElements();
}

bool Unbreakable(const TElement* E) {
  for (const TElement* p = E; p; p = p->Parent()) {
    const TBaseElementStyle* s = p->IsText() ? nullptr : p->BaseStyle();
    if (!s) continue;
    if (p->IsReplacedElement() || s->Float() != TFloat::fNone ||
        s->Position() == TElementPosition::epAbsolute ||
        s->Position() == TElementPosition::epFixed || s->Position() == TElementPosition::epRunning)
      return true;
    if (p != E && (IsAtomicDisplay(s->Display()) || FlexLaidOut(p))) return true;
  }
  return E->IsReplacedElement() || (E->BaseStyle() && IsAtomicDisplay(DisplayOf(E)));
}

bool RunShowsSomething(const THtLineBlock* B) {
  if (!B || B->IsHidden() || B->IsInlineMarker() || !B->E) return false;
  if (B->IsText())
    return B->Count > 0 && !B->Flags.contains(F::trfBlank) && !B->Flags.contains(F::trfSpace);
  return true;
}

float ColumnInnerWidth(const TElement* Container) {
  float gap = 0;
  const int32_t n = ColumnsOf(Container, gap);
  if (n <= 1) return Container->InnerWidth;
  return ColumnWidth(WholePx(Container->InnerWidth), n, gap);
}

float THtDocument::PageBottom() const {
  if (Paged)
    return float(PageHeightPixels) - FDocOffsetY - float(PageMargins.Bottom) -
           float(PageMargins.Top) - BottomDelta();
  return OuterRect.Bottom - BottomDelta() - FDocOffsetY;
}

// ---------------------------------------------------------------------------------
// Line widths

float TFlow::BaseLineWidth() const {
  float w = Owner->InnerWidth;
  if (Vertical(Owner)) {
    // The inline size of a vertical flow is its height; one that is not set
    // takes the view's, as an orthogonal flow does.
    w = Owner->InnerHeight;
    const THtDocument* d = Owner->Document();
    if (!Owner->SizeFlags.contains(TCSSSizeFlag::sfFixedHeight) &&
        !Owner->SizeFlags.contains(TCSSSizeFlag::sfDefiniteHeight) && d && d->ClientHeight > 0)
      w = float(d->ClientHeight);
  }
  // The columns as the pass found them.
  return std::max(0.0f, ColumnWidth(WholePx(w), FPage.Columns, FPage.Gap));
}

// ---------------------------------------------------------------------------------
// Paged passes

void TFlow::BeginPagePass(THtLineBlock* Start) {
  FPage = TPagePass{};
  LastBlockContinues = false;
  FPage.Columns = ColumnsOf(Owner, FPage.Gap);
  // The boxes of a vertical flow are turned again after this pass.
  if (Vertical(Owner))
    for (THtLineBlock* b = Start; b; b = b->NextBlock()) {
      if (b->E && !b->IsText()) b->E->Flags.exclude(EF::efVMProcessed);
      if (b == LastBlock) break;
    }
  THtDocument* d = Owner->Document();
  if (!d || !d->Paged) {
    // The floats are placed again: the owner's float map was emptied for this
    // layout (a box laid out more than once, as a flex item is, at each width).
    for (THtLineBlock* b = Start; b; b = b == LastBlock ? nullptr : b->NextBlock())
      if (IsFloatRun(b)) b->Flags.exclude(F::trfProcessed);
    FProcessedAhead = -1;
    return;
  }
  FPage.Paged = true;
  FPage.HadContent = d->PageHasContent;
  FPage.Unbreakable = Unbreakable(Owner);
  const TBaseElementStyle* s = RunStyle(Owner);
  FPage.Avoid = s && s->PageBreakInside() == TCSSPageBreak::pbAvoid && !Owner->InFixedContext();
  FPage.Room = WholePx(double(d->PageBottom()) - double(ContentTopOnPage(Owner)));
  if (FPage.Columns > 1) {
    FPage.ColumnHeight = std::max(0.0f, FPage.Room);
    FPage.Room = float(std::min(1.0e9, double(FPage.ColumnHeight) * FPage.Columns));
  }
  // Atomic children and floats are laid out again on this page: only marks
  // from the cursor on are cleared, and once the counted ones are, the walk
  // stops (flex lines mark their items without counting).
  if (FlexLaidOut(Owner)) FProcessedAhead = -1;
  for (THtLineBlock* b = Start; b && FProcessedAhead != 0; b = b->NextBlock()) {
    if (b->Flags.contains(F::trfProcessed)) {
      b->Flags.exclude(F::trfProcessed);
      if (FProcessedAhead > 0) --FProcessedAhead;
    }
    if (b == LastBlock) break;
  }
  FProcessedAhead = 0;
}

void TFlow::MarkProcessed(THtLineBlock* R) {
  if (R->Flags.contains(F::trfProcessed)) return;
  R->Flags.include(F::trfProcessed);
  if (FProcessedAhead >= 0) ++FProcessedAhead;
}

bool TFlow::PageBreakBefore(THtLineBlock* R) {
  TElement* e = R->E;
  if (R->IsText() || !e || FPage.Unbreakable) return false;
  const TBaseElementStyle* s = e->BaseStyle();
  if (!s) return false;
  THtDocument* d = Owner->Document();
  // An atomic box or a float that avoids breaks inside, lower than half a page,
  // goes to the next page whole when it would cross this one's bottom (an
  // atomic box's height as last laid out).
  if ((IsAtomicDisplay(s->Display()) || s->Float() != TFloat::fNone) && !R->IsInlineMarker() &&
      !R->Flags.contains(F::trfProcessed) && s->PageBreakInside() == TCSSPageBreak::pbAvoid &&
      d->PageHasContent && !Owner->InFixedContext()) {
    // A float is laid out here to be measured (it is never broken).
    if (s->Float() != TFloat::fNone) e->CalcLayout();
    const float h = std::max(e->CalcHeight(), R->LogicalHeight);
    if (h < float(d->PageHeightPixels) / 2 && PenY + h > FPage.Room) {
      MakeIncomplete(Owner, false);
      return true;
    }
  }
  if (e->Flags.contains(EF::efPBBeforeProcessed) || s->PageBreakBefore() != TCSSPageBreak::pbAlways)
    return false;
  // Counted once; a page that holds nothing yet is not ended, so no page is empty.
  e->Flags.include(EF::efPBBeforeProcessed);
  d->PageBreaksMet.push_back(e);
  ++d->ForcedBreakCount;
  TakeOrientation(e, d, !d->PageHasContent);
  if (!d->PageHasContent) return false;
  MakeIncomplete(Owner, false);
  return true;
}

bool TFlow::EndsLineAfter(const THtLineBlock* R) const {
  const TElement* e = R->E;
  if (R->IsText() || !e || R->IsHidden() || !R->InFlow() || R->Flags.contains(F::trfBlock))
    return false;
  const TBaseElementStyle* s = e->BaseStyle();
  if (!s) return false;
  if (FPage.Columns > 1 && s->BreakAfter() == TCSSBreakAfter::cbaColumn) return true;
  return FPage.Paged && !FPage.Unbreakable && !e->Flags.contains(EF::efPBAfterProcessed) &&
         s->PageBreakAfter() == TCSSPageBreak::pbAlways;
}

void TFlow::DropLine(float BottomBefore) {
  ContentBottom = BottomBefore;
  if (Line > 0) {
    Lines.resize(size_t(Line));
    --Line;
  } else {
    const float y = float(StartY);
    Lines.assign(1, THtLineInfo{});
    Lines[0].Y = y;
  }
}

bool TFlow::FinishPagedLine(THtLineBlock* Start, THtLineBlock* R, float BottomBefore) {
  THtDocument* d = Owner->Document();
  THtLineInfo& l = Lines[size_t(Line)];
  // With columns on a page, a line that would cross a column's bottom starts
  // the next column.
  if (FPage.Columns > 1 && FPage.ColumnHeight >= 1 && !FPage.Unbreakable) {
    const double h = FPage.ColumnHeight;
    const double k = std::floor(double(l.Y) / h);
    const double top = (k + 1) * h;
    if (double(l.Y) > k * h && double(l.Y + l.Height) > top && k + 1 < FPage.Columns &&
        double(l.Height) <= h) {
      const float dy = float(top - double(l.Y));
      ShiftLine(Line, 0, dy);
      l.Y += dy;
      PenY += dy;
      FPage.Pushed += dy;
      ContentBottom = std::max(ContentBottom, l.Y + l.Height);
    }
  }
  TElement* child = l.IsBlock && l.FirstBox ? l.FirstBox->E : nullptr;
  // (A flex container laid out as flex never breaks its lines: it stays whole.)
  const bool childLines =
      child && child->SelfFlow && child->SelfFlow->FirstBlock && !FlexLaidOut(child);
  // A block box the page's bottom may cut: its part below goes on on the next page.
  TElement* const box = child && FPage.Columns <= 1 && Sliceable(child) ? child : nullptr;
  // The page held nothing when the pass began and the flow kept no line yet:
  // such a page always takes the line, so that paging goes on.
  const bool emptyPage = !FPage.HadContent && FPage.Kept == 0;
  // An owner that avoids breaks inside and is still lower than half a page
  // keeps nothing on a page that held something before it: it starts on the
  // next page whole.
  auto moveWhole = [&](float Bottom) {
    if (!FPage.Avoid || !FPage.HadContent || !(Bottom < float(d->PageHeightPixels) / 2))
      return false;
    MakeIncomplete(Owner, true);
    LastBlocktoPrint = FirstBlocktoPrint;
    LastBlockContinues = false;
    FPage.Kept = 0;
    Line = 0;
    Lines.assign(1, THtLineInfo{});
    Lines[0].Y = float(StartY);
    ContentBottom = 0;
    return true;
  };
  auto stopBefore = [&] {
    MakeIncomplete(Owner, false);
    // (Floats before a block box stay on this page if they fit.)
    LastBlocktoPrint = Start;
    if (l.IsBlock && l.FirstBox) KeepFloatsBefore(Start, l.FirstBox, emptyPage, LastBlocktoPrint);
    DropLine(BottomBefore);
    return true;
  };
  // The box child goes on on the next page, cut at this one's bottom.
  bool boxCut = false;
  if (l.Y + l.Height > FPage.Room && !FPage.Unbreakable) {
    // (A little past the room is the rounding of the page's size and margins.)
    const float room = FPage.Room + kPageRoundingPx;
    const float boxTop = box ? box->OuterRect.Top + box->MarginTop : 0;
    const float boxBottom = box ? box->OuterRect.Bottom - box->MarginBottom : 0;
    // At least a pixel of the box is on the page, and the box has not gone on
    // over too many pages with its content placed.
    const bool partFits = box && FPage.Room - std::max(l.Y, boxTop) >= 1 &&
                          !(box->PagedContentTop >= 0 && box->StartPage >= 0 &&
                            d->Page - box->StartPage >= kMaxBoxPages &&
                            box->Flags.contains(EF::efCompletelyDrawn));
    // A box that avoids breaks inside, lower than half a page, starts on the next page whole.
    if (box && !emptyPage && box->PagedContentTop < 0 && boxBottom > room &&
        boxBottom - boxTop < float(d->PageHeightPixels) / 2 && RunStyle(box) &&
        RunStyle(box)->PageBreakInside() == TCSSPageBreak::pbAvoid && !box->InFixedContext())
      return stopBefore();
    // A box whose own lines wait for the next page (none fitted) goes there whole.
    const bool linesWait = box && box->SelfFlow && box->SelfFlow->FirstBlocktoPrint &&
                           !box->SelfFlow->PlacedOnPage();
    // Only the box's bottom margin crosses, or a part of the box fits (into an
    // owner that avoids breaks inside only on a page that held nothing).
    const bool cuts = box && !linesWait &&
                      (boxBottom <= room || ((!FPage.Avoid || emptyPage) && partFits));
    // Other block children with lines of their own break them themselves.
    const bool ownLines = childLines && !FPage.Avoid && (!box || linesWait);
    if (!cuts && !ownLines) {
      if (moveWhole(l.Y + l.Height)) return true;
      if (!emptyPage) return stopBefore();
    }
    if (cuts) {
      if (boxBottom > room) {
        MakeIncomplete(box, false);
        boxCut = true;
      }
      // The page ends the line: the margins at the break are left out.
      l.Height = std::max(0.0f, FPage.Room - l.Y);
      ContentBottom = std::max(BottomBefore, l.Y + l.Height);
    }
  }
  // The line stays on this page.
  ++FPage.Kept;
  // A block child's lines tell for themselves whether they hold something; a
  // box's part without lines of its own here holds itself.
  const bool linesTell = childLines && !(box && (boxCut || box->PagedContentTop >= 0) &&
                                         !box->SelfFlow->PlacedOnPage());
  if (l.Height > 0 && !linesTell) d->PageHasContent = true;
  // page-break-after: always ends the page after its run.
  if (R && !R->IsText() && R->E && !FPage.Unbreakable && R->E->BaseStyle() &&
      R->E->BaseStyle()->PageBreakAfter() == TCSSPageBreak::pbAlways &&
      !R->E->Flags.contains(EF::efPBAfterProcessed) &&
      Owner->Flags.contains(EF::efCompletelyDrawn)) {
    R->E->Flags.include(EF::efPBAfterProcessed);
    d->PageBreaksMet.push_back(R->E);
    ++d->ForcedBreakCount;
    TakeOrientation(R->E, d);
    if (d->PageHasContent) {
      LastBlocktoPrint = R->NextBlock();
      MakeIncomplete(Owner, false);
    }
  }
  if (Owner->Flags.contains(EF::efCompletelyDrawn)) return false;
  // The owner goes on on the next page: the pass ends after this line. A block
  // child that goes on is met again there; one that placed nothing here does
  // not stay on this page at all.
  if (child && !child->Flags.contains(EF::efCompletelyDrawn)) {
    const bool placed = boxCut || (child->SelfFlow && child->SelfFlow->PlacedOnPage());
    if (moveWhole(placed ? l.Y + l.Height : l.Y)) return true;
    LastBlocktoPrint = l.FirstBox;
    LastBlockContinues = placed;
    if (!LastBlockContinues) {
      --FPage.Kept;
      // The floats before it that fit stay here, and the flow with them.
      THtLineBlock* kept = nullptr;
      LastBlocktoPrint = KeepFloatsBefore(Start, l.FirstBox, emptyPage, kept);
      DropLine(BottomBefore);
    }
  }
  return true;
}

THtLineBlock* TFlow::KeepFloatsBefore(THtLineBlock* Start, THtLineBlock* Box, bool EmptyPage,
                                      THtLineBlock*& AfterKept) {
  AfterKept = Start;
  THtDocument* d = Owner->Document();
  if (!d || !Box) return Box;
  // The room as it is now: a child's top margin that collapsed through the
  // owner's top has moved the owner down since the pass began.
  float room = FPage.Room;
  if (FPage.Columns <= 1 && !Vertical(Owner))
    room = std::min(room, WholePx(double(d->PageBottom()) - double(ContentTopOnPage(Owner))));
  THtLineBlock* goesOn = Box;
  bool shows = false;
  for (THtLineBlock* b = Start; b && b != Box; b = b->NextBlock()) {
    if (b->InFlow() && RunShowsSomething(b)) break;
    if (IsFloatRun(b)) {
      // A float stays when it was placed in this pass with its top on the page
      // and its box fits above the bottom (up to the page's rounding), or, first
      // on a page that held nothing, when no page would hold it whole. A later
      // float never stands above an earlier one: the first that goes on ends
      // the walk.
      const float bottom = b->Top + b->LogicalHeight;
      if (!b->Flags.contains(F::trfProcessed) || !(b->Top < room) ||
          !(bottom <= room + kPageRoundingPx || (EmptyPage && AfterKept == Start))) {
        goesOn = b;
        break;
      }
      AfterKept = b->NextBlock();
      shows = shows || b->LogicalHeight > 0;
    }
    if (b == LastBlock) break;
  }
  if (AfterKept != Start) {
    // The page holds a part of the flow: its container keeps it here.
    ++FPage.Kept;
    if (shows) d->PageHasContent = true;
  }
  return goesOn;
}

void TFlow::FinishPass() {
  CollapseLastMargin();
  if (FPage.Columns > 1) DistributeColumns();
  if (Vertical(Owner)) {
    const TBaseElementStyle* s = RunStyle(Owner);
    TransposeVertical(s ? s->WritingMode() : TCSSWritingMode::wmVerticalRL);
  }
}

// ---------------------------------------------------------------------------------
// Columns

void TFlow::DistributeColumns() {
  float gap = 0;
  const int32_t n = ColumnsOf(Owner, gap);
  if (n <= 1 || Line <= 0) return;
  const float w = ColumnWidth(WholePx(Owner->InnerWidth), n, gap);
  // The height each column is to take: the content's share, without the room
  // lines left when they moved to the next column of a page.
  double target = (double(ContentBottom) - double(FPage.Pushed) - double(StartY)) / double(n);
  if (FPage.ColumnHeight >= 1) target = std::min(target, double(FPage.ColumnHeight));
  auto breaksAfter = [this](int32_t Index) {
    for (THtLineBlock* b = Lines[size_t(Index)].FirstBox; b && b->Line == Index;
         b = b->NextBlock()) {
      const TBaseElementStyle* s = b->IsText() || !b->E ? nullptr : b->E->BaseStyle();
      if (s && !b->IsHidden() && s->BreakAfter() == TCSSBreakAfter::cbaColumn) return true;
      if (b == LastBlock) break;
    }
    return false;
  };
  int32_t column = 0;
  double shift = 0, top = double(StartY), bottom = 0, tallest = 0;
  for (int32_t i = 0; i <= Line; ++i) {
    THtLineInfo& l = Lines[size_t(i)];
    if (i > 0 && column < n - 1 && (double(l.Y) - top >= target || breaksAfter(i - 1))) {
      tallest = std::max(tallest, bottom - top);
      ++column;
      shift += double(w) + double(gap);
      top = std::nearbyint(double(l.Y));
    }
    bottom = std::max(bottom, double(l.Y + l.Height + l.BottomMargin));
    if (column == 0) continue;
    const float dx = float(std::min(shift, 1.0e9)), dy = float(-(top - double(StartY)));
    ShiftLine(i, dx, dy);
    l.Y += dy;
    l.LeftOffset = int32_t(std::min(double(l.LeftOffset) + double(dx), 1.0e9));
  }
  tallest = std::max(tallest, bottom - top);
  ContentBottom = float(std::min(double(StartY) + tallest, 1.0e9));
}

// ---------------------------------------------------------------------------------
// Vertical writing

void TFlow::TransposeVertical(TCSSWritingMode WritingMode) {
  const bool rl =
      WritingMode == TCSSWritingMode::wmVerticalRL || WritingMode == TCSSWritingMode::wmSidewaysRL;
  // The block size the lines take is the owner's width, unless it has one.
  const float contentHeight = ContentBottom;
  const float lineLength = float(ContentWidth);
  float width = contentHeight;
  if (Owner->SizeFlags.contains(TCSSSizeFlag::sfFixedWidth)) width = Owner->InnerWidth;
  for (THtLineBlock* b = FirstBlocktoPrint; b; b = b->NextBlock()) {
    if (b == LastBlocktoPrint) break;
    // Across the lines: from the right edge (vertical-rl) or the left one.
    const float across = rl ? width - b->Top - b->LogicalHeight : b->Top;
    const float along = b->Left;
    if (b->Vertical()) {
      b->Top = across;
      b->Left = along;
    } else {
      b->Left = across;
      b->Top = along;
    }
    if (!b->IsText() && !b->IsInlineMarker() && b->E && b->E != Owner &&
        !b->E->Flags.contains(EF::efVMProcessed)) {
      TElement* e = b->E;
      e->Flags.include(EF::efVMProcessed);
      const float x = rl ? width - e->OuterRect.Top - e->CalcHeight() : e->OuterRect.Top;
      const float y = e->OuterRect.Left;
      e->OffsetRects(x - e->OuterRect.Left, y - e->OuterRect.Top);
    }
    if (b == LastBlock) break;
  }
  if (!Owner->SizeFlags.contains(TCSSSizeFlag::sfFixedWidth)) Owner->InnerWidth = width;
  if (!Owner->SizeFlags.contains(TCSSSizeFlag::sfFixedHeight)) Owner->InnerHeight = lineLength;
  ContentBottom =
      Owner->SizeFlags.contains(TCSSSizeFlag::sfFixedHeight) ? Owner->InnerHeight : lineLength;
  ContentWidth = int32_t(std::min(std::ceil(double(width)), 1.0e9));
  MaxContentWidth = MinWidth = float(ContentWidth);
}

// ---------------------------------------------------------------------------------
// The page loop

void EndPrintedPage(TFlow& Flow, const std::function<void(THtLineBlock*)>& Visit) {
  auto enter = [&](THtLineBlock* b) {
    if (Visit) Visit(b);
    TElement* e = b->E;
    if (e && !b->IsText() && !b->IsInlineMarker() && e != Flow.Owner) {
      if (e->SelfFlow) EndPrintedPage(*e->SelfFlow, Visit);
      e->PageDone();
    }
  };
  // Runs held on earlier pages that this one printed, then the page's own
  // but those held for a later page.
  const THtDocument* d = Flow.Owner->Document();
  const bool holds = d && !d->PageHeldRuns.empty();
  const auto waits = [&](const THtLineBlock* B) {
    for (const THtDocument::THeldRun& h : d->PageHeldRuns)
      if (h.Flow == &Flow && h.Run == B && h.Page < 0) return true;
    return false;
  };
  if (holds)
    for (const THtDocument::THeldRun& h : d->PageHeldRuns)
      if (h.Flow == &Flow && h.Page == d->Page) enter(h.Run);
  THtLineBlock* const stop = Flow.LastBlocktoPrint;
  for (THtLineBlock* b = Flow.FirstBlocktoPrint; b && b != stop; b = b->NextBlock()) {
    if (!holds || !waits(b)) enter(b);
    // Marks behind the cursor are no longer ahead of it.
    if (b->Flags.contains(F::trfProcessed) && Flow.FProcessedAhead > 0) --Flow.FProcessedAhead;
    if (b == Flow.LastBlock) break;
  }
  if (stop && Flow.LastBlockContinues) enter(stop);
  Flow.FirstNonPrintedBlock = stop;
  Flow.LastBlockContinues = false;
}

String RunOwnerId(const THtLineBlock* Run) {
  for (const TElement* e = Run ? Run->E : nullptr; e; e = e->Parent()) {
    if (e->IsText()) continue;
    String id = e->GetAttribute(u"id");
    if (!id.empty()) return id;
  }
  return String();
}

std::vector<std::vector<String>> LayoutPages(
    THtDocument& Doc, int32_t PageWidth, int32_t PageHeight, int32_t MaxPages,
    const std::function<void(int32_t Page, THtLineBlock* Run)>& OnRun,
    const std::function<void(int32_t Page)>& OnPage) {
  std::vector<std::vector<String>> pages;
  Doc.Paged = true;
  Doc.PageWidthPixels = PageWidth;
  Doc.PageHeightPixels = PageHeight;
  Doc.PageMargins = TRect{};
  Doc.ForcedBreakCount = 0;
  Doc.CalcSize(PageWidth, PageHeight);
  std::lock_guard<std::recursive_mutex> g(Doc.LayoutLock);
  Doc.ForcedBreakCount = 0;
  Doc.NextPageOrientation = TCSSOrientation::coDefault;
  // Every flow from its start.
  Doc.BeforeCalcLayout();
  // The page is printed for the root box that went on below the last page.
  bool rootPage = false;
  for (int32_t page = 0; page < MaxPages; ++page) {
    Doc.Page = page;
    if (page == 0) Doc.PageResetWhole = true;
    BeginPageFlags(Doc);
    Doc.PageHasContent = false;
    Doc.OuterRect = TRectF{0, 0, float(PageWidth), 0};
    // The root's margins, borders and paddings come off the page, as the print's pages do.
    Doc.InnerWidth = std::max(0.0f, float(PageWidth) - Doc.OuterDeltaX() - Doc.InnerDeltaX());
    Doc.InnerHeight = float(PageHeight);
    BeginPagedRoot(Doc, float(PageHeight));
    const bool rootOnly = Doc.RootOnlyPage;
    if (rootOnly)
      LayOutRootOnlyPage(Doc);
    else
      Doc.CalcLayout();
    const bool rootGoesOn = EndPagedRoot(Doc, float(PageHeight));
    // Positioned boxes where the page's layout puts their containing blocks.
    if (!rootOnly) PagedOutOfFlowPass(&Doc);
    // Drawn as the printed page is: drawing tells which boxes the page finished.
    const TRect view{0, 0, PageWidth, PageHeight};
    Doc.Draw(nullptr, view, view, 0, 0, 0);
    if (OnPage && (Doc.PageHasContent || rootPage)) OnPage(page);
    std::vector<String> ids;
    int32_t printed = 0;
    if (Doc.SelfFlow)
      EndPrintedPage(*Doc.SelfFlow, [&](THtLineBlock* b) {
        ++printed;
        if (OnRun && Doc.PageHasContent) OnRun(page, b);
        if (!RunShowsSomething(b)) return;
        if (!b->IsText() && b->E->SelfFlow && b->E->SelfFlow->FirstBlock) return;
        String id = RunOwnerId(b);
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
          ids.push_back(std::move(id));
      });
    if (!Doc.PageHasContent && !rootPage) break;
    pages.push_back(std::move(ids));
    rootPage = rootGoesOn;
    Doc.RootOnlyPage =
        rootGoesOn && (Doc.Flags.contains(EF::efCompletelyDrawn) || !Doc.PageHasContent);
    if (Doc.Flags.contains(EF::efCompletelyDrawn) && !rootGoesOn) break;
    // A page that printed no run moved nothing on (as the print's pages stop).
    if (printed == 0 && !rootGoesOn) break;
  }
  return pages;
}

}  // namespace ht
