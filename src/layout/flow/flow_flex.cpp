// Flex layout of a flow whose owner is displayed flex or inline-flex: the
// items' hypothetical main sizes, flex lines (wrapping when allowed), growing
// and shrinking, placement along the main axis by justify-content, alignment
// across by align-items / align-self, and the stretching of a row container's
// lines over its definite height. Each flex line is one line record of the
// flow; each item stands in it by its first run.
#include <algorithm>
#include <cmath>
#include <vector>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"

namespace ht {

using SF = TCSSSizeFlag;
using P = TCSSProperty;
using D = TDisplayStyle;
using AI = TCSSAlignItems;
using JC = TCSSJustifyContent;
using FD = TCSSFlexDirection;

bool IsFlexContainer(const TElement* E) {
  return E && !E->IsText() && OneOf(DisplayOf(E), {D::dsFlex, D::dsInlineFlex});
}

using FP = TElement::TFlexPaging;

bool FlexLaidOut(const TElement* E) {
  if (!IsFlexContainer(E)) return false;
  const THtDocument* d = E->Document();
  return !d || !d->Paged || E->FlexPaging != FP::fpFlow;
}

bool FlexPagingUndecided(const TElement* E) {
  if (!E || E->FlexPaging != FP::fpUndecided || !IsFlexContainer(E)) return false;
  const THtDocument* d = E->Document();
  return d && d->Paged;
}

namespace {

// The flex containers inside E decide again (their first layout was in a
// container that was then laid out otherwise).
void ForgetFlexPaging(TElement* E) {
  const auto forget = [](THtNode* N) {
    auto* e = dynamic_cast<TElement*>(N);
    if (!e || e->IsText()) return;
    e->FlexPaging = FP::fpUndecided;
    ForgetFlexPaging(e);
  };
  forget(E->PseudoBefore());
  for (int32_t i = 0; i < E->Count(); ++i) forget(E->Element(i));
  forget(E->PseudoAfter());
}

}  // namespace

bool LayOutPagedFlex(TElement* E) {
  THtDocument* d = E->Document();
  // A box that is never broken (inline-flex, floated, positioned, or inside
  // such a box or another flex container laid out as flex) is never cut.
  const bool whole = Unbreakable(E);
  E->FlexPaging = FP::fpFlex;
  if (whole) return E->CalcLayout();
  // (The items' lines tell the page it holds something; that is undone when
  // the container is laid out again.)
  const bool hadContent = d->PageHasContent;
  const bool result = E->CalcLayout();
  const float height = E->CalcHeight() - E->OuterDeltaY();
  // A page that holds something yet sends the container to the next page,
  // whose content box it may fill; on a page that holds nothing it stays where
  // it is, below its ancestors' top edges, and has the room down from there.
  float room = d->PageBottom() - d->TopDelta();
  if (!hadContent)
    room = std::min(room, d->PageBottom() - (ContentTopOnPage(E) - E->TopDelta() + E->MarginTop));
  // (A little past the room is the rounding of the page's size and margins.)
  if (!(height > room + kPageRoundingPx)) return result;
  E->FlexPaging = FP::fpFlow;
  ForgetFlexPaging(E);
  d->PageHasContent = hadContent;
  const bool again = E->CalcLayout();
  return result || again;
}

namespace {

bool OutOfFlowPosition(const TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == TElementPosition::epAbsolute || p == TElementPosition::epFixed;
}

// A child that takes part in the flex lines (absolutely positioned and fixed
// children, text and undisplayed children do not).
bool TakesPart(const TElement* E) {
  if (!E || E->IsText() || !E->FirstRun()) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  return s && s->Display() != D::dsNone && !OutOfFlowPosition(s);
}

}  // namespace

bool IsLaidOutFlexItem(const TElement* E) {
  // The container first: its style is at hand, the item's runs seldom are.
  return E && FlexLaidOut(FlowContainer(E)) && TakesPart(E);
}

bool IsLaidOutFlexRowItem(const TElement* E) {
  // (Asked also while the boxes are built, before the item has its run.)
  const TElement* c = E ? FlowContainer(E) : nullptr;
  if (!c || !FlexLaidOut(c) || E->IsText()) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || s->Display() == D::dsNone || OutOfFlowPosition(s)) return false;
  const FD dir = c->BaseStyle()->FlexDirection();
  return dir == FD::fdRow || dir == FD::fdRowReverse;
}

namespace {

// The content widths of an item: its own flow's, a replaced element's size,
// nothing for an empty box (whose InnerWidth is only what the last layout gave it).
float ItemMinContent(const TElement* E) {
  if (E->SelfFlow) return E->SelfFlow->MinWidth;
  return E->IsReplacedElement() ? E->InnerWidth : 0;
}
float ItemMaxContent(const TElement* E) {
  if (E->SelfFlow) return E->SelfFlow->MaxContentWidth;
  return E->IsReplacedElement() ? E->InnerWidth : 0;
}

// The limits of an item's content-box width. Percentages of its min-width
// and max-width are of the container's width as its lines are laid out, also
// when the container's width is automatic (it has taken it from its content).
void ItemWidthLimits(const TElement* E, const TElement* C, float& Lo, float& Hi) {
  ContentWidthLimits(E, Lo, Hi);
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || C->SizeFlags.contains(SF::sfDefiniteWidth)) return;
  float edges = 0;
  if (s->BoxSizing() == TBoxSizing::bsBorderbox)
    edges = E->InnerDeltaX() + E->BorderLeft + E->BorderRight;
  else if (s->BoxSizing() == TBoxSizing::bsPaddingbox)
    edges = E->InnerDeltaX();
  const auto of = [&](P Prop, const TMeasure& M, float& Limit) {
    if (!s->Declares(Prop) || !M.TakesPercentage()) return;
    const float v = M.PixelsOf(C->InnerWidth);
    if (std::isfinite(v)) Limit = std::max(0.0f, v - edges);
  };
  of(P::cspMinWidth, s->MinWidth(), Lo);
  of(P::cspMaxWidth, s->MaxWidth(), Hi);
  Hi = std::max(Lo, Hi);
}

// The content-box width (Vertical: height) the item's style declares (a
// percentage only against a container of definite size), clamped to its
// limits unless Clamp is false; false for auto.
bool DeclaredSize(const TElement* E, const TElement* C, bool Vertical, float& Px,
                  bool Measuring = false, bool Clamp = true) {
  const TBaseElementStyle* s = E->BaseStyle();
  const TMeasure m = Vertical ? s->Height() : s->Width();
  if (m.GetAuto()) return false;
  if (m.TakesPercentage()) {
    // The container's width is known once its lines are laid out (a container
    // of automatic width has taken it from its content); while its content is
    // measured a percentage of it is as auto (the content's widths never
    // depend on the width the container has).
    const bool known = Vertical ? C->SizeFlags.contains(SF::sfDefiniteHeight) : !Measuring;
    if (!known) return false;
    Px = m.PixelsOf(Vertical ? C->InnerHeight : C->InnerWidth);
  } else {
    Px = m.ToPixels();
  }
  const float inner = Vertical ? E->InnerDeltaY() : E->InnerDeltaX();
  if (s->BoxSizing() == TBoxSizing::bsBorderbox)
    Px -= inner + (Vertical ? E->BorderTop + E->BorderBottom : E->BorderLeft + E->BorderRight);
  else if (s->BoxSizing() == TBoxSizing::bsPaddingbox)
    Px -= inner;
  if (!Clamp) {
    Px = std::max(0.0f, Px);
    return true;
  }
  float lo, hi;
  if (Vertical)
    ContentHeightLimits(E, lo, hi);
  else if (Measuring)
    ContentWidthLimits(E, lo, hi);
  else
    ItemWidthLimits(E, C, lo, hi);
  Px = std::max(0.0f, std::clamp(Px, lo, hi));
  return true;
}

bool DeclaredWidth(const TElement* E, const TElement* C, float& Px) {
  return DeclaredSize(E, C, false, Px);
}
bool DeclaredHeight(const TElement* E, const TElement* C, float& Px) {
  return DeclaredSize(E, C, true, Px);
}

float SaneSize(float V) {
  if (!(V == V)) return 0;
  return std::clamp(V, -1.0e9f, 1.0e9f);
}

// The outer main size a flex-basis of Basis pixels gives an item: the basis
// is its content box, or with box-sizing border-box its border box (padding-box:
// within the borders), as a width is; the paddings, borders and margins are
// added (the content's minimum bounds it later, as the item's min size).
float BasisSize(const TElement* E, bool Vertical, float Basis) {
  const float borders = Vertical ? E->BorderTop + E->BorderBottom : E->BorderLeft + E->BorderRight;
  const float paddings = Vertical ? E->InnerDeltaY() : E->InnerDeltaX();
  const float margins = (Vertical ? E->OuterDeltaY() : E->OuterDeltaX()) - borders;
  float content = Basis;
  const TBoxSizing sizing = E->BaseStyle()->BoxSizing();
  if (sizing == TBoxSizing::bsBorderbox)
    content -= borders + paddings;
  else if (sizing == TBoxSizing::bsPaddingbox)
    content -= paddings;
  return std::max(0.0f, content) + paddings + borders + margins;
}

bool IsColumn(FD Dir) {
  return Dir == FD::fdColumn || Dir == FD::fdColumnReverse;
}
bool IsReverse(FD Dir) {
  return Dir == FD::fdRowReverse || Dir == FD::fdColumnReverse;
}

// Whether a definite height given to E can lay its content out otherwise than
// the same height found from the content does: when E is a column container
// (whose items grow into, or are justified in, the height once it is
// definite), or a percentage below it resolves against the height (a height,
// an offset, a column's flex basis). Containers further down are given the
// same heights either way.
bool HeightShapesContent(const TElement* E) {
  const auto shapes = [E](const TElement* e) {
    const TBaseElementStyle* s = e && !e->IsText() ? e->BaseStyle() : nullptr;
    if (!s) return false;
    if (e == E) return IsFlexContainer(e) && IsColumn(s->FlexDirection());
    for (const TMeasure& m : {s->Height(), s->MinHeight(), s->MaxHeight(), s->Top(), s->Bottom()})
      if (m.TakesPercentage()) return true;
    // (A row's flex basis is of its width.)
    const TElement* p = e->Parent();
    return p && IsFlexContainer(p) && IsColumn(p->BaseStyle()->FlexDirection()) &&
           s->FlexBasis().TakesPercentage();
  };
  const THtNode* last = E->Last();
  for (const THtNode* n = E; n; n = n == last ? nullptr : n->NextNode())
    if (const auto* e = dynamic_cast<const TElement*>(n))
      if (shapes(e) || shapes(e->BeforeElement()) || shapes(e->AfterElement())) return true;
  return false;
}

// Whether a row's item measures alike inside any width of its container:
// none of its own widths, horizontal paddings and margins, or heights is a
// percentage (what is inside it takes its percentages of it).
bool MeasureStandsAlone(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  for (const TMeasure& m : {s->Width(), s->MinWidth(), s->MaxWidth(), s->Height(), s->MinHeight(),
                            s->MaxHeight(), s->PaddingLeft(), s->PaddingRight(), s->MarginLeft(),
                            s->MarginRight()})
    if (m.TakesPercentage()) return false;
  return true;
}

// Lays the item out with a content box InnerW wide at the top left of its
// OuterRect; InnerH < 0: the declared height, else the content's. A height given
// is definite (percentages inside it hold) unless DefiniteH is false: the
// main size of a column of no definite height. Its own size flags come back
// afterwards.
void LayItemOut(TElement* E, const TElement* C, float InnerW, float InnerH, bool DefiniteH = true) {
  const TCSSSizeFlags saved = E->SizeFlags;
  E->InnerWidth = std::max(0.0f, SaneSize(InnerW));
  E->SizeFlags.include(SF::sfFixedWidth);
  E->SizeFlags.include(SF::sfDefiniteWidth);
  float h = InnerH;
  if (h < 0 && !DeclaredHeight(E, C, h)) h = -1;
  if (h >= 0) {
    E->InnerHeight = SaneSize(h);
    E->SizeFlags.include(SF::sfFixedHeight);
    if (DefiniteH || InnerH < 0)
      E->SizeFlags.include(SF::sfDefiniteHeight);
    else
      E->SizeFlags.exclude(SF::sfDefiniteHeight);
  } else {
    E->SizeFlags.exclude(SF::sfFixedHeight);
    E->SizeFlags.exclude(SF::sfDefiniteHeight);
    if (!E->SelfFlow && !E->IsReplacedElement()) E->InnerHeight = 0;
  }
  E->CalcLayout();
  E->SizeFlags = saved;
  if (THtLineBlock* run = E->FirstRun()) {
    run->LogicalWidth = E->CalcWidth();
    run->LogicalHeight = E->CalcHeight();
  }
}

void MoveItem(TElement* E, float Left, float Top) {
  const float dx = Left - E->OuterRect.Left, dy = Top - E->OuterRect.Top;
  if (dx != 0 || dy != 0) E->OffsetRects(dx, dy);
  if (THtLineBlock* run = E->FirstRun()) {
    run->Left = E->OuterRect.Left;
    run->Top = E->OuterRect.Top;
    run->LogicalWidth = E->CalcWidth();
    run->LogicalHeight = E->CalcHeight();
  }
}

AI AlignOf(const TElement* E, AI ContainerAlign) {
  const AI self = E->BaseStyle()->AlignSelf();
  return self == AI::aiInherit ? ContainerAlign : self;
}

// An item of a column container that normal or stretch alignment makes as
// wide as its column (auto margins across keep it at its own width).
bool StretchedAcrossColumn(const TElement* E, AI ContainerAlign) {
  const AI align = AlignOf(E, ContainerAlign);
  const TBaseElementStyle* s = E->BaseStyle();
  return (align == AI::aiNormal || align == AI::aiStretch) && !s->MarginLeft().GetAuto() &&
         !s->MarginRight().GetAuto();
}

// Auto margins across take precedence over the item's alignment.
bool BaselineAligned(const TElement* E, AI ContainerAlign) {
  const TBaseElementStyle* s = E->BaseStyle();
  return AlignOf(E, ContainerAlign) == AI::aiBaseLine && !s->MarginTop().GetAuto() &&
         !s->MarginBottom().GetAuto();
}

// The baseline of a row item from the top of its margin box: its first line
// box's, else its bottom border edge.
float ItemBaseline(const TElement* E) {
  float b = 0;
  if (E->IsReplacedElement() || !FirstLineBaseline(E, b))
    b = E->BorderTop + E->PaddingTop + E->InnerHeight + E->PaddingBottom + E->BorderBottom;
  return E->MarginTop + b;
}

bool BaselineAligned(const TElement* E, AI ContainerAlign);

}  // namespace

// The baseline of a flex container: that of the items of its first row that
// are aligned by their baselines, else its first item's first baseline (its
// bottom border edge when it has no line box).
bool FlexBaseline(const TElement* E, float& Baseline) {
  const TFlow* f = E->SelfFlow.get();
  if (!f || f->LineCount() == 0 || !f->Lines[0].FirstBox || !f->Lines[0].FirstBox->E) return false;
  const TElement* item = f->Lines[0].FirstBox->E;
  const TBaseElementStyle* cs = E->BaseStyle();
  const FD dir = cs ? cs->FlexDirection() : FD::fdRow;
  if (cs && (dir == FD::fdRow || dir == FD::fdRowReverse)) {
    const auto firstRowBaseline = [&](const TElement* K) {
      const THtLineBlock* run = K && !K->IsText() ? K->FirstRun() : nullptr;
      return run && run->Line == 0 && TakesPart(K) && BaselineAligned(K, cs->AlignItems());
    };
    const TElement* aligned = nullptr;
    if (firstRowBaseline(E->BeforeElement())) aligned = E->BeforeElement();
    for (int32_t i = 0; !aligned && i < E->Count(); ++i)
      if (firstRowBaseline(E->Element(i))) aligned = E->Element(i);
    if (!aligned && firstRowBaseline(E->AfterElement())) aligned = E->AfterElement();
    if (aligned) {
      Baseline = E->BorderTop + E->PaddingTop + aligned->OuterRect.Top + ItemBaseline(aligned);
      return true;
    }
  }
  const float top = E->BorderTop + E->PaddingTop + item->OuterRect.Top + item->MarginTop;
  float inner = 0;
  if (item->IsReplacedElement() || !FirstLineBaseline(item, inner))
    inner = item->BorderTop + item->PaddingTop + item->InnerHeight + item->PaddingBottom +
            item->BorderBottom;
  Baseline = top + inner;
  return true;
}

namespace {

// The baseline the baseline-aligned items of a row line share, from the line's
// top (the largest of their baselines), and the height they need with their
// baselines on it; a negative baseline when no item of the line is aligned so.
struct TRowBaseline {
  float Baseline = -1;
  float Height = 0;
};
TRowBaseline RowBaseline(const std::vector<TElement*>& Items, AI ContainerAlign) {
  TRowBaseline r;
  for (const TElement* e : Items)
    if (BaselineAligned(e, ContainerAlign)) r.Baseline = std::max(r.Baseline, ItemBaseline(e));
  if (r.Baseline < 0) return r;
  for (const TElement* e : Items)
    if (BaselineAligned(e, ContainerAlign))
      r.Height = std::max(r.Height, r.Baseline - ItemBaseline(e) + e->CalcHeight());
  return r;
}

// Aligns a row item across its line, whose top is Y: flex-end and center move
// it, normal and stretch lay an item of auto height out again at the line's
// height (and mark the line), baseline puts its first baseline on the line's
// (LineBaseline from the line's top).
void AlignInRow(TElement* E, const TElement* C, AI Align, float Y, THtLineInfo& Line,
                float LineBaseline) {
  const float h = E->CalcHeight();
  float top = Y;
  // Auto margins across take the room first: both centre the item, one puts
  // it at the other side.
  const TBaseElementStyle* s = E->BaseStyle();
  const bool autoTop = s->MarginTop().GetAuto(), autoBottom = s->MarginBottom().GetAuto();
  if (autoTop || autoBottom) {
    const float room = std::max(0.0f, Line.Height - h);
    MoveItem(E, E->OuterRect.Left, Y + (autoTop && autoBottom ? room / 2 : autoTop ? room : 0));
    return;
  }
  switch (Align) {
    case AI::aiFlexEnd:
      top = Y + Line.Height - h;
      break;
    case AI::aiCenter:
      top = Y + (Line.Height - h) / 2;
      break;
    case AI::aiNormal:
    case AI::aiStretch:
      if (float px = 0; !DeclaredHeight(E, C, px)) {
        // The line's height less the item's margins, borders and paddings,
        // within its min and max heights: nothing when they take it all.
        float lo, hi;
        ContentHeightLimits(E, lo, hi);
        const float inner = std::max(0.0f, std::clamp(Line.Height - E->OuterDeltaY() - E->InnerDeltaY(),
                                                      lo, std::max(lo, hi)));
        // (An item already as high keeps its layout, unless the height being
        // definite changes what is inside.)
        if (inner != E->InnerHeight || HeightShapesContent(E)) {
          E->OuterRect.Top = Y;
          LayItemOut(E, C, E->InnerWidth, inner);
        }
        Line.Align = THAlign::thCenter;
      }
      break;
    case AI::aiBaseLine:
      if (LineBaseline >= 0) top = Y + LineBaseline - ItemBaseline(E);
      break;
    default:
      break;
  }
  MoveItem(E, E->OuterRect.Left, top);
}

// The height E's min-height gives its content box (box-sizing applied); 0
// without one.
float MinInnerHeight(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || !s->Declares(TCSSProperty::cspMinHeight)) return 0;
  float lo, hi;
  ContentHeightLimits(E, lo, hi);
  return lo;
}

// A row item whose automatic minimum width is its content's: its width, min
// and max widths are auto and it shows what overflows it.
bool KeepsContentMinimum(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s->Width().GetAuto()) return false;
  if (s->Declares(P::cspMinWidth) && !s->MinWidth().GetAuto()) return false;
  if (s->Declares(P::cspMaxWidth) && !s->MaxWidth().GetAuto()) return false;
  return s->OverflowX() == TElementOverflow::eoVisible;
}

struct TFlexItem {
  TElement* E = nullptr;
  float Base = 0;     // outer flex base size: the basis (or the content) with paddings, borders, margins
  float Frame = 0;    // the paddings, borders and margins in Base
  float Size = 0;     // outer main size: hypothetical, then resolved
  float MinSize = 0;  // the smallest outer main size shrinking may give
  float MaxSize = 0;  // the largest outer main size growing may give (its max-width)
  float Grow = 0, Shrink = 0;
  // The content-box width the item was measured at (its layout then), or -1
  // when that layout cannot stand for the one at its resolved size.
  float MeasuredWidth = -1;
};

}  // namespace

bool TFlow::AddFlexItemWidths(TElement* E, float Delta) {
  if (!FlexLaidOut(Owner) || !E || E == Owner || E->IsText() || !E->BaseStyle()) return false;
  float declared = 0;
  const bool fixed = DeclaredSize(E, Owner, false, declared, true);
  // The item's contributions: its declared width, else its content's widths,
  // within its min and max widths (a percentage of them has no base yet).
  const float minW = WithinWidthLimits(E, ItemMinContent(E));
  const float maxW = WithinWidthLimits(E, ItemMaxContent(E));
  const TBaseElementStyle* os = Owner->BaseStyle();
  const FD dir = os->FlexDirection();
  const bool row = dir == FD::fdRow || dir == FD::fdRowReverse;
  const float gap = LineMaxWidth > 0 ? os->FlexGap(false) : 0;
  float least = fixed ? declared : minW, w = fixed ? declared : maxW;
  const TBaseElementStyle* s = E->BaseStyle();
  if (const TMeasure basis = s->FlexBasis(); row && !basis.GetAuto() && !basis.TakesPercentage()) {
    // A basis of its own: an item that does not grow counts no wider than it,
    // one that does not shrink no narrower, and none narrower than its content
    // lets it be.
    const float b = BasisSize(E, false, SaneSize(basis.ToPixels())) - Delta;
    const float floor = fixed ? std::min(minW, declared) : minW;
    const auto bounded = [&](float V) {
      if (!(s->FlexGrow() > 0)) V = std::min(V, b);
      if (!(s->FlexShrink() > 0)) V = std::max(V, b);
      return WithinWidthLimits(E, std::max(V, floor));
    };
    least = bounded(least);
    w = bounded(w);
  }
  // A row that does not wrap is at least as wide as its items' minimums side
  // by side; a wrapping row or a column as its widest item's.
  if (row && os->FlexWrap() == TCSSFlexWrap::fwNowrap)
    RunMinWidth += least + Delta + gap;
  else
    RunMinWidth = std::max(RunMinWidth, least + Delta);
  MinWidth = std::max(MinWidth, RunMinWidth);
  if (row)
    LineMaxWidth += w + Delta + gap;
  else
    LineMaxWidth = std::max(LineMaxWidth, w + Delta);
  return true;
}

namespace {

// The items of one flex line and the room they share.
struct TFlexLine {
  std::vector<TFlexItem> Items;
  float Total = 0;  // the items' outer main sizes and the gaps between them
  float Main = 0;  // the line's main size
  // The offset of the first item and the gap between items (justify-content).
  float Start = 0, Gap = 0;
  float End = 0;    // the main position after the last item and its gap
  float Cross = 0;  // a column's cross size: its widest item
};

// One flex layout pass of a flow: the container's settings, its children in
// order, and what the lines built so far gave. The steps run in the order of
// Run: a line's items collected and measured, their flexible lengths resolved,
// placed along the main axis, aligned across it; after the last line the room
// below the rows is shared among them and the content size set.
class TFlexPass {
 public:
  explicit TFlexPass(TFlow& AFlow);
  void Run();

 private:
  // Rewinds the flow to one line at StartY and finds the main size and the children.
  void BeginPass();
  // The items of the next line from the child Next on, each laid out at its
  // hypothetical size (positioned children placed on the way); false when no
  // item is left.
  bool CollectLine(TFlexLine& L);
  // An absolutely positioned or fixed child stands at the pen of the line it
  // comes on, laid out once a pass.
  void PlaceOutOfFlow(TElement* E);
  // The item E laid out at its declared or content width, with its flex
  // basis, limits and factors.
  TFlexItem MeasureItem(TElement* E);
  // The start offset and the gap between the items that justify-content
  // gives the room Free left on the line.
  void JustifyRoom(TFlexLine& L, float Free) const;
  // The items' flexible lengths: the free room (or the overflow) is shared
  // from their flex base sizes by the grow factors (or the shrink factors
  // scaled by the bases); an item that passes its min or max size is frozen
  // there and the others share again, until none passes. Room that no item
  // takes is justified.
  void ResolveLengths(TFlexLine& L) const;
  // The items laid out at their resolved sizes along the main axis; the line
  // record takes their first run and height. Returns the items in main order.
  std::vector<TElement*>& PlaceAlong(TFlexLine& L);
  void AlignRow(const std::vector<TElement*>& Placed);
  // A column's items are aligned inside its cross size, the column starting
  // at X (the container's width when it has one line, else its widest item).
  void AlignColumn(const std::vector<TElement*>& Placed, THtLineInfo& Line, float X, float Cross);
  // The columns of a wrapping container of definite width share the room
  // right of them: each grows by an equal part and its items align again.
  void StretchColumns();
  // The flow moves on: the next row below, the next column to the right.
  void EndLine(const std::vector<TElement*>& Placed, const TFlexLine& L);
  // A row container of definite height, or one that its min-height makes
  // higher than its lines, shares the room below its lines among them.
  void StretchRows();
  // The empty last line record dropped and the content size set.
  void FinishPass();

  THtLineInfo& CurrentLine() { return *F.CurrentLine(); }

  TFlow& F;
  TElement* const C;  // the flex container
  const bool Column, Reverse, Wraps, DefiniteHeight;
  const JC Justify;
  const AI AlignItems;
  // The gaps between the items of a line and between the lines (row-gap and
  // column-gap, by the direction).
  const float ItemGap, LineGap;
  float MainSize = 0;
  std::vector<TElement*> Kids;  // ::before, the children, ::after
  size_t Next = 0;
  std::vector<std::vector<TElement*>> LineItems;
  float ColumnX = 0, Widest = 0;
  // The longest column as its items' hypothetical sizes make it: the height of
  // the content, whatever the room the container gives its columns.
  float ItemsEnd = 0;
  // The rows' heights as their items make them (before they are made as high
  // as the container), with the gaps between them.
  float RowsHeight = 0;
  std::vector<std::pair<float, float>> ColumnSpans;  // each column's left and cross size
  int32_t Stretchable = 0;
};

TFlexPass::TFlexPass(TFlow& AFlow)
    : F(AFlow),
      C(AFlow.Owner),
      Column(IsColumn(C->BaseStyle()->FlexDirection())),
      Reverse(IsReverse(C->BaseStyle()->FlexDirection())),
      Wraps(C->BaseStyle()->FlexWrap() != TCSSFlexWrap::fwNowrap),
      DefiniteHeight(C->SizeFlags.contains(SF::sfDefiniteHeight) ||
                     C->SizeFlags.contains(SF::sfFixedHeight)),
      Justify(C->BaseStyle()->JustifyContent()),
      AlignItems(C->BaseStyle()->AlignItems()),
      ItemGap(C->BaseStyle()->FlexGap(Column)),
      LineGap(C->BaseStyle()->FlexGap(!Column)) {}

void TFlexPass::Run() {
  BeginPass();
  for (TFlexLine L; CollectLine(L); L = TFlexLine{}) {
    ResolveLengths(L);
    const std::vector<TElement*>& placed = PlaceAlong(L);
    if (Column) {
      AlignColumn(placed, CurrentLine(), ColumnX, L.Cross);
      ColumnSpans.emplace_back(ColumnX, L.Cross);
      ItemsEnd = std::max(ItemsEnd, L.Total);
    } else
      AlignRow(placed);
    EndLine(placed, L);
  }
  FinishPass();
}

void TFlexPass::BeginPass() {
  F.Lines.assign(1, THtLineInfo{});
  F.Line = 0;
  F.PenX = 0;
  F.PenY = float(F.StartY);
  F.Lines[0].Y = F.PenY;

  if (!Column) {
    MainSize = C->InnerWidth;
    // A container that is itself an item of a flex row is no narrower than
    // its content when that row keeps it so: without a width, min or max
    // width or clipping of its own (else the row has given it the width it
    // has; a column gives its items their widths across).
    if (IsLaidOutFlexRowItem(C) && KeepsContentMinimum(C))
      MainSize = std::max(MainSize, C->MinContentWidth());
  } else {
    MainSize = DefiniteHeight ? C->InnerHeight : C->MaxHeight();
  }
  MainSize = SaneSize(MainSize);

  if (TElement* b = C->BeforeElement()) Kids.push_back(b);
  for (int32_t i = 0; i < C->Count(); ++i) Kids.push_back(C->Element(i));
  if (TElement* a = C->AfterElement()) Kids.push_back(a);
  // Items are laid out in the order their order property gives, siblings of
  // one order in document order.
  const auto orderOf = [](const TElement* E) {
    const TBaseElementStyle* st = E && !E->IsText() ? E->BaseStyle() : nullptr;
    return st ? st->FlexOrder() : 0;
  };
  if (std::any_of(Kids.begin(), Kids.end(), [&](const TElement* E) { return orderOf(E) != 0; }))
    std::stable_sort(Kids.begin(), Kids.end(),
                     [&](const TElement* A, const TElement* B) { return orderOf(A) < orderOf(B); });
}

bool TFlexPass::CollectLine(TFlexLine& L) {
  CurrentLine().Align = THAlign::thLeft;
  for (; Next < Kids.size(); ++Next) {
    TElement* e = Kids[Next];
    if (!TakesPart(e)) {
      PlaceOutOfFlow(e);
      continue;
    }
    const TFlexItem it = MeasureItem(e);
    const float gap = L.Items.empty() ? 0 : ItemGap;
    if (L.Total + gap + it.Size > MainSize + 0.1f && Wraps && !L.Items.empty()) break;
    L.Total += gap + it.Size;
    L.Items.push_back(it);
  }
  if (L.Items.empty()) return false;
  if (!LineItems.empty() && LineGap > 0) {
    // The gap before every line but the first.
    if (Column) {
      ColumnX += LineGap;
    } else {
      F.PenY += LineGap;
      CurrentLine().Y = F.PenY;
    }
  }
  L.Main = MainSize;
  if (Column && !DefiniteHeight) {
    // A column of no definite height is as long as its items, within the
    // container's min and max heights (those of a container that wraps, once
    // its items have taken more than one column).
    float lo, hi;
    ContentHeightLimits(C, lo, hi);
    const bool wrapped = Wraps && (!LineItems.empty() || Next < Kids.size());
    L.Main = wrapped ? std::max(lo, hi) : std::clamp(L.Total, lo, std::max(lo, hi));
  }
  JustifyRoom(L, L.Main - L.Total);
  return true;
}

void TFlexPass::PlaceOutOfFlow(TElement* E) {
  const TBaseElementStyle* s = E && !E->IsText() ? E->BaseStyle() : nullptr;
  if (!s || s->Display() == D::dsNone || !OutOfFlowPosition(s)) return;
  THtLineBlock* run = E->FirstRun();
  if (!run || run->Flags.contains(THtTextRunFlag::trfProcessed)) return;
  run->Top = F.PenY;
  run->Left = 0;
  run->Line = F.Line;
  run->Flags.include(THtTextRunFlag::trfProcessed);
  E->CalcLayout();
}

TFlexItem TFlexPass::MeasureItem(TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  // Percentage paddings and margins of the container's width hold now.
  E->UpdateRelativeEdges();
  const float inX = E->InnerDeltaX(), outX = E->OuterDeltaX();
  float w = 0;
  const bool declared = DeclaredWidth(E, C, w);
  const auto contentWidth = [&] {
    float minW, maxW;
    ItemWidthLimits(E, C, minW, maxW);
    float v;
    if (Column) {
      v = C->InnerWidth - inX - outX;
      // An item that is not stretched across the column (nor across a line of
      // a wrapping container, whose width its items give) fits its content:
      // no wider than the column unless its content cannot be narrower.
      if (Wraps || !StretchedAcrossColumn(E, AlignItems))
        v = std::max(ItemMinContent(E), std::min(v, ItemMaxContent(E)));
    } else {
      v = ItemMaxContent(E);
    }
    return std::clamp(v, minW, maxW);
  };
  if (!declared) w = contentWidth();
  TFlexItem it;
  it.E = E;
  // A row's item measured at this width before in this CalcSize is not laid
  // out for it again.
  const float laid = std::max(0.0f, SaneSize(w));
  THtDocument* doc = E->Document();
  const bool keeps = !Column && doc && doc->Calculating && MeasureStandsAlone(E);
  const THtDocument::TFlexMeasure* kept = nullptr;
  if (keeps)
    if (const auto f = doc->FlexMeasures.find(E); f != doc->FlexMeasures.end() && f->second.Width == laid)
      kept = &f->second;
  if (!kept) {
    LayItemOut(E, C, w, -1);
    // The content widths of a flex container whose columns wrap are known only
    // once its columns are laid out: an item that is one widens to them.
    if (!declared && IsFlexContainer(E) && E->SelfFlow) {
      const float again = contentWidth();
      if (again > w + 0.01f) {
        w = again;
        LayItemOut(E, C, w, -1);
      }
    }
    // (On pages too: the items of a container laid out as flex are never cut.)
    if (const float now = std::max(0.0f, SaneSize(w)); E->InnerWidth == now) it.MeasuredWidth = now;
    if (keeps) doc->FlexMeasures[E] = {laid, E->CalcWidth(), ItemMinContent(E)};
  }
  // The flex base size: the basis, or the content (its declared size) for
  // auto and for a percentage of a column of automatic height.
  const TMeasure basis = s->FlexBasis();
  const bool contentBasis = basis.GetAuto() || (basis.TakesPercentage() && Column && !DefiniteHeight);
  // (Percentage paddings and margins hold only once the item is laid out.)
  it.Frame = Column ? E->InnerDeltaY() + E->OuterDeltaY() : E->InnerDeltaX() + E->OuterDeltaX();
  const float laidOut = kept ? kept->Laid : Column ? E->CalcHeight() : E->CalcWidth();
  const float minContent = kept ? kept->MinContent : ItemMinContent(E);
  if (contentBasis) {
    // A declared size is the base as it stands: the min and max sizes bound
    // the hypothetical size, not the base the free room is shared from.
    float px = 0;
    it.Base = DeclaredSize(E, C, Column, px, false, false) ? px + it.Frame : laidOut;
  } else {
    const float px = SaneSize(basis.TakesPercentage() ? basis.PixelsOf(MainSize) : basis.ToPixels());
    it.Base = BasisSize(E, Column, px);
  }
  // The content's minimum bounds the item only while its min-width (min-height)
  // is auto and it shows what overflows it: a declared minimum (min-width: 0
  // beside a line that does not wrap) or a box that clips lets it shrink below.
  const bool autoMin = !s->Declares(Column ? P::cspMinHeight : P::cspMinWidth) ||
                       (Column ? s->MinHeight() : s->MinWidth()).GetAuto();
  const bool clips = (Column ? s->OverflowY() : s->OverflowX()) != TElementOverflow::eoVisible;
  const bool contentMin = autoMin && !clips;
  // (The limits of the content box, with box-sizing taken into account.)
  float lo, hi;
  if (Column)
    ContentHeightLimits(E, lo, hi);
  else
    ItemWidthLimits(E, C, lo, hi);
  // (A max-width or max-height bounds that minimum too.)
  const float contentFloor =
      contentMin ? std::min(Column ? E->ContentHeight : minContent, hi) : 0.0f;
  // A declared size below the content's bounds it instead (shrinking never
  // makes an item larger than it declares).
  const float declaredInner = laidOut - it.Frame;
  const float least = contentMin && (declared || Column) ? std::min(contentFloor, declaredInner)
                                                         : contentFloor;
  it.MinSize = std::max(lo, least) + it.Frame;
  it.MaxSize = std::max(it.MinSize, SaneSize(hi) + it.Frame);
  // The hypothetical size: the base within the limits.
  it.Size = std::max(it.MinSize, std::min(it.Base, it.MaxSize));
  it.Grow = std::max(0.0f, SaneSize(s->FlexGrow()));
  it.Shrink = std::max(0.0f, SaneSize(s->FlexShrink()));
  return it;
}

void TFlexPass::JustifyRoom(TFlexLine& L, float Free) const {
  const size_t n = L.Items.size();
  L.Start = L.Gap = 0;
  switch (Justify) {
    case JC::jcFlexEnd:
      // In the reverse directions the end of the main axis is its start.
      L.Start = Reverse ? 0 : Free;
      break;
    case JC::jcCenter:
      L.Start = std::max(0.0f, Free / 2);
      break;
    case JC::jcSpaceBetween:
      L.Gap = n > 1 ? Free / float(n - 1) : Free;
      if (L.Gap < 0) L.Gap = 0;
      break;
    case JC::jcSpaceAround:
      L.Start = L.Gap = Free / float(n + 1);
      if (L.Start < 0) L.Start = L.Gap = 0;
      break;
    default:
      break;
  }
}

void TFlexPass::ResolveLengths(TFlexLine& L) const {
  std::vector<TFlexItem>& items = L.Items;
  const size_t n = items.size();
  const float gaps = ItemGap * float(n > 0 ? n - 1 : 0);
  const bool growing = L.Total < L.Main;
  // A line within a tenth of a pixel of its room fits it, as when the items
  // are collected: nothing shrinks.
  if (!growing && L.Total <= L.Main + 0.1f) {
    JustifyRoom(L, L.Main - L.Total);
    return;
  }
  std::vector<float> target(n);
  std::vector<char> frozen(n, 0);
  // Items without a factor for this direction, and those whose base already
  // lies beyond their hypothetical size, keep the hypothetical size.
  for (size_t i = 0; i < n; ++i) {
    const TFlexItem& it = items[i];
    target[i] = it.Size;
    const float factor = growing ? it.Grow : it.Shrink;
    frozen[i] = factor <= 0 || (growing ? it.Base > it.Size : it.Base < it.Size);
  }
  const auto freeRoom = [&] {
    float used = gaps;
    for (size_t i = 0; i < n; ++i) used += frozen[i] ? target[i] : items[i].Base;
    return L.Main - used;
  };
  const float initialFree = freeRoom();
  for (size_t round = 0; round <= n; ++round) {
    float factors = 0, scaled = 0;
    for (size_t i = 0; i < n; ++i) {
      if (frozen[i]) continue;
      factors += growing ? items[i].Grow : items[i].Shrink;
      scaled += items[i].Shrink * std::max(0.0f, items[i].Base - items[i].Frame);
    }
    if (factors <= 0) break;
    float room = freeRoom();
    // Factors that sum to less than one take only that share of the room.
    if (factors < 1 && std::fabs(initialFree * factors) < std::fabs(room)) room = initialFree * factors;
    float violation = 0;
    std::vector<float> over(n, 0);
    for (size_t i = 0; i < n; ++i) {
      if (frozen[i]) continue;
      const TFlexItem& it = items[i];
      float t = it.Base;
      if (growing)
        t += room * it.Grow / factors;
      else if (scaled > 0)
        t += room * it.Shrink * std::max(0.0f, it.Base - it.Frame) / scaled;
      t = SaneSize(t);
      const float clamped = std::max(it.MinSize, std::min(t, it.MaxSize));
      over[i] = clamped - t;
      violation += over[i];
      target[i] = clamped;
    }
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      if (frozen[i]) continue;
      if (std::fabs(violation) < 0.01f || (violation > 0 && over[i] > 0) || (violation < 0 && over[i] < 0)) {
        frozen[i] = 1;
        any = true;
      }
    }
    if (!any || std::fabs(violation) < 0.01f) break;
  }
  float used = gaps;
  for (size_t i = 0; i < n; ++i) {
    items[i].Size = target[i];
    used += target[i];
  }
  JustifyRoom(L, L.Main - used);
}

std::vector<TElement*>& TFlexPass::PlaceAlong(TFlexLine& L) {
  THtLineInfo& line = CurrentLine();
  const size_t n = L.Items.size();
  float sum = ItemGap * float(n > 0 ? n - 1 : 0);
  for (const TFlexItem& it : L.Items) sum += it.Size;
  // Auto margins along the main axis share the room left before
  // justify-content does.
  std::vector<std::pair<bool, bool>> autos(n);
  int32_t autoCount = 0;
  for (size_t k = 0; k < n; ++k) {
    const TBaseElementStyle* s = L.Items[k].E->BaseStyle();
    autos[k] = Column ? std::pair{s->MarginTop().GetAuto(), s->MarginBottom().GetAuto()}
                      : std::pair{s->MarginLeft().GetAuto(), s->MarginRight().GetAuto()};
    autoCount += int32_t(autos[k].first) + int32_t(autos[k].second);
  }
  float autoShare = 0;
  if (autoCount > 0 && L.Main - sum > 0) {
    autoShare = (L.Main - sum) / float(autoCount);
    L.Start = L.Gap = 0;
  }
  float p = L.Start;
  // Reverse lines pack at the end: with flex-start, and with space-between
  // where it falls back to flex-start (one item, or items that overflow the
  // line; an overflowing space-around line starts at the left or top edge).
  const bool packsAtStart = Justify == JC::jcFlexStart ||
                            (Justify == JC::jcSpaceBetween && (n == 1 || L.Main - sum < 0));
  if (Reverse && packsAtStart && autoShare == 0) p = L.Main - sum;
  std::vector<TElement*>& placed = LineItems.emplace_back();
  line.FirstBox = nullptr;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = Reverse ? n - 1 - k : k;
    const TFlexItem& it = L.Items[i];
    TElement* e = it.E;
    // (In the reverse directions the item's end margin comes first.)
    p += autoShare * float(Reverse ? autos[i].second : autos[i].first);
    THtLineBlock* run = e->FirstRun();
    if (!line.FirstBox) line.FirstBox = run;
    run->Line = F.Line;
    run->Flags.include(THtTextRunFlag::trfProcessed);
    if (!Column) {
      // An item that keeps the width it was measured at keeps that layout: it
      // only moves. (Laid out again, every level of nested containers would
      // lay out its items twice more, a page of them deep taking minutes.)
      const float w = it.Size - e->OuterDeltaX() - e->InnerDeltaX();
      if (it.MeasuredWidth < 0 || std::max(0.0f, SaneSize(w)) != it.MeasuredWidth) {
        e->OuterRect.Left = p;
        e->OuterRect.Top = F.PenY;
        LayItemOut(e, C, w, -1);
      }
      MoveItem(e, p, F.PenY);
    } else {
      const float h = std::max(0.0f, SaneSize(it.Size - e->OuterDeltaY() - e->InnerDeltaY()));
      if (it.MeasuredWidth < 0 || h != e->InnerHeight || HeightShapesContent(e)) {
        e->OuterRect.Left = ColumnX;
        e->OuterRect.Top = p;
        LayItemOut(e, C, e->InnerWidth, h, DefiniteHeight);
      }
      MoveItem(e, ColumnX, p);
      L.Cross = std::max(L.Cross, e->CalcWidth());
    }
    p += it.Size + L.Gap + (k + 1 < n ? ItemGap : 0) +
         autoShare * float(Reverse ? autos[i].first : autos[i].second);
    line.Height = std::max(line.Height, e->CalcHeight());
    placed.push_back(e);
  }
  // The single line of a column container that does not wrap is as wide as
  // the container: its items align across all of it.
  if (Column && !Wraps) L.Cross = C->InnerWidth;
  L.End = p;
  return placed;
}

void TFlexPass::AlignRow(const std::vector<TElement*>& Placed) {
  THtLineInfo& line = CurrentLine();
  const TRowBaseline b = RowBaseline(Placed, AlignItems);
  line.Height = std::max(line.Height, b.Height);
  RowsHeight += (LineItems.size() > 1 ? LineGap : 0) + line.Height;
  if (!Wraps) {
    // The one line of a row that does not wrap is as high as the container:
    // its definite height, else its items' within its min and max heights.
    float lo, hi;
    ContentHeightLimits(C, lo, hi);
    line.Height = std::clamp(DefiniteHeight ? C->InnerHeight : line.Height, lo, hi);
  }
  for (TElement* e : Placed) AlignInRow(e, C, AlignOf(e, AlignItems), F.PenY, line, b.Baseline);
  ++Stretchable;
}

void TFlexPass::AlignColumn(const std::vector<TElement*>& Placed, THtLineInfo& line, float X,
                            float cross) {
  // Baseline-aligned items of a column have no baseline across it: they share
  // their left border edges, as far in as the widest left margin among them.
  float baselineEdge = 0;
  for (const TElement* e : Placed)
    if (AlignOf(e, AlignItems) == AI::aiBaseLine) baselineEdge = std::max(baselineEdge, e->MarginLeft);
  for (TElement* e : Placed) {
    float left = X;
    float px = 0;
    const TBaseElementStyle* s = e->BaseStyle();
    const bool autoLeft = s->MarginLeft().GetAuto(), autoRight = s->MarginRight().GetAuto();
    if (autoLeft || autoRight) {
      // Auto margins across take the room first: both centre the item, one
      // puts it at the other side.
      const float room = std::max(0.0f, cross - e->CalcWidth());
      MoveItem(e, X + (autoLeft && autoRight ? room / 2 : autoLeft ? room : 0), e->OuterRect.Top);
      continue;
    }
    switch (AlignOf(e, AlignItems)) {
      case AI::aiFlexEnd:
        left = X + cross - e->CalcWidth();
        break;
      case AI::aiCenter:
        left = X + (cross - e->CalcWidth()) / 2;
        break;
      case AI::aiBaseLine:
        left = X + baselineEdge - e->MarginLeft;
        break;
      case AI::aiNormal:
      case AI::aiStretch:
        if (!DeclaredWidth(e, C, px)) {
          // As wide as the column, within the item's min and max widths.
          float lo, hi;
          ItemWidthLimits(e, C, lo, hi);
          const float w = std::clamp(cross - e->OuterDeltaX() - e->InnerDeltaX(), lo, hi);
          if (std::fabs(w - e->InnerWidth) > 0.001f) {
            const float top = e->OuterRect.Top;
            LayItemOut(e, C, w, e->InnerHeight, DefiniteHeight);
            MoveItem(e, X, top);
          }
          line.Align = THAlign::thCenter;
        }
        break;
      default:
        break;
    }
    MoveItem(e, left, e->OuterRect.Top);
  }
  if (line.Align == THAlign::thCenter) ++Stretchable;
  line.LeftOffset = int32_t(std::lround(std::clamp(X, -1.0e9f, 1.0e9f)));
  line.Width = int32_t(std::ceil(std::clamp(cross, 0.0f, 1.0e9f)));
  Widest = std::max(Widest, X + cross);
}

void TFlexPass::EndLine(const std::vector<TElement*>& Placed, const TFlexLine& L) {
  for (TElement* e : Placed) F.UpdateContentRect(e->OuterRect);
  F.NextLine();
  if (Column) {
    ColumnX += L.Cross;
    F.PenY = float(F.StartY);
    CurrentLine().Y = F.PenY;
  }
}

void TFlexPass::StretchRows() {
  float lo, hi;
  ContentHeightLimits(C, lo, hi);
  const float crossSize = std::clamp(DefiniteHeight ? C->InnerHeight : MinInnerHeight(C), lo, hi);
  const float used = F.PenY - float(F.StartY);
  if (Stretchable <= 0 || LineItems.empty() || !(crossSize > used + 0.01f)) return;
  const float share = (crossSize - used) / float(LineItems.size());
  float y = float(F.StartY);
  for (size_t i = 0; i < LineItems.size(); ++i) {
    THtLineInfo& l = F.Lines[i];
    l.Y = y;
    l.Height += share;
    const float baseline = RowBaseline(LineItems[i], AlignItems).Baseline;
    for (TElement* e : LineItems[i]) {
      AlignInRow(e, C, AlignOf(e, AlignItems), y, l, baseline);
      e->CalcRects();
      F.UpdateContentRect(e->OuterRect);
    }
    y += l.Height + l.BottomMargin + (i + 1 < LineItems.size() ? LineGap : 0);
  }
  F.PenY = y;
}

void TFlexPass::StretchColumns() {
  if (!Wraps || ColumnSpans.empty() || !C->SizeFlags.contains(SF::sfDefiniteWidth)) return;
  const float used = ColumnX;  // the columns and the gaps between them
  if (!(C->InnerWidth > used + 0.01f)) return;
  const float share = (C->InnerWidth - used) / float(ColumnSpans.size());
  for (size_t i = 0; i < ColumnSpans.size() && i < LineItems.size(); ++i) {
    const auto [x, cross] = ColumnSpans[i];
    AlignColumn(LineItems[i], F.Lines[i], x + share * float(i), cross + share);
    for (TElement* e : LineItems[i]) F.UpdateContentRect(e->OuterRect);
  }
}

void TFlexPass::FinishPass() {
  // The last line record is empty (one stays when there were no items).
  if (F.Line > 0) {
    F.Lines.pop_back();
    --F.Line;
  }
  if (!Column) {
    StretchRows();
    F.ContentWidth = int32_t(std::lround(std::clamp(MainSize, 0.0f, 1.0e9f)));
    F.ContentBottom = F.PenY;
    // In a container of fixed height the content is as high as its rows make
    // it, not as the rows stretched to that height (what a flex item of a
    // column needs at least).
    if (C->SizeFlags.contains(SF::sfFixedHeight))
      F.ContentBottom = std::min(F.PenY, float(F.StartY) + RowsHeight);
  } else {
    if (Wraps && !LineItems.empty()) {
      // The content is at widest as wide as its columns side by side (with
      // the gaps between them), however it may be laid out (at narrowest as
      // its widest item); a container that takes its width from its content
      // takes theirs, as far as the room it has lets it.
      const float columns = ColumnX;
      F.MaxContentWidth = std::max(F.MaxContentWidth, columns);
      const TBaseElementStyle* s = C->BaseStyle();
      const TElement* up = FlowContainer(C);
      const bool shrinks = up && s->Width().GetAuto() && !IsLaidOutFlexItem(C) &&
                           !C->SizeFlags.contains(SF::sfDefiniteWidth) &&
                           (DisplayOf(C) == D::dsInlineFlex || s->Float() != TFloat::fNone) &&
                           !OutOfFlowPosition(s);
      if (shrinks && columns > C->InnerWidth) {
        const float room = ColumnInnerWidth(up) - C->InnerDeltaX() - C->OuterDeltaX();
        float lo, hi;
        ContentWidthLimits(C, lo, hi);
        const float w = std::min(columns, std::max(room, C->MinContentWidth()));
        C->InnerWidth = std::max(C->InnerWidth, std::clamp(w, lo, hi));
      }
    }
    StretchColumns();
    F.ContentBottom = float(F.StartY) + ItemsEnd;
    F.ContentWidth = int32_t(std::lround(std::clamp(Widest, 0.0f, 1.0e9f)));
  }
}

}  // namespace

bool TFlow::CalcFlexLines() {
  LayoutChanged();
  TFlexPass(*this).Run();
  LastBlocktoPrint = nullptr;
  return true;
}

}  // namespace ht
