// The box metrics of a styled element: its used edges, the rectangles and edge
// sums derived from them, the min/max sizes, the tests whether a size depends on
// the container, and the size flags that tell the layout engine which widths and
// heights are fixed by the element's own style or known once its container's are.
#include <algorithm>
#include <cmath>
#include <utility>

#include "css/element_style.h"
#include "css/float_map.h"
#include "css/measure.h"
#include "css/styled_node.h"

namespace ht {

namespace {

using G = TCSSGeneralProperty;
using D = TDisplayStyle;
using F = TCSSSizeFlag;
using P = TCSSProperty;

bool IsPercent(const TMeasure& M) {
  return M.MUnit() == TMeasureUnit::muPercent;
}

// Equal within 0.0001 times the smaller magnitude (at least 0.0001).
bool SameSize(float A, float B) {
  // The tolerance grows with the values but never drops below 0.0001: 200 and 200.01 are equal
  // because 200 * 0.0001 gives 0.02, while 0 and 0.01 differ because the floor of 0.0001 applies.
  const float tol = std::max(std::min(std::fabs(A), std::fabs(B)) * 0.0001f, 0.0001f);
  return std::fabs(A - B) <= tol;
}

// The units must match before the values are compared, so 100 percent and 100 pixels are never the
// same, whatever the container measures.
bool SameMeasure(const TMeasure& A, const TMeasure& B) {
  return A.MUnit() == B.MUnit() && SameSize(A.Value(), B.Value());
}

// Widths within 0.0001 of zero, on either side, become exactly 0, so that conversion residue does
// not enter the edge sums.
float NoTinyWidth(float W) {
  return std::fabs(W) <= 0.0001f ? 0.0f : W;
}

// Fixed and definite when the unit is not a percentage; definite only when it is
// and the container's size is definite.
void AddSizeFlags(TCSSSizeFlags& Flags, const TMeasure& M, bool ContainerDefinite, F Fixed,
                  F Definite) {
  // Flags are only added here, never removed. The unit alone is looked at, so callers rule out
  // auto first. A width of 50% in a container that is not definite adds nothing.
  if (!IsPercent(M)) {
    Flags.include(Fixed);
    Flags.include(Definite);
  } else if (ContainerDefinite) {
    Flags.include(Definite);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Edges

void TStyledHTMLNode::CalcEdges() {
  const TBaseElementStyle* s = FStyle.get();
  // Without a style the edges keep whatever they held before.
  if (!s) return;
  const D d = s->Display();
  // Only the left and right margins are read here. When the condition fails they keep their former
  // values, unlike padding and border below, which are reset to zero.
  if (s->GeneralProps.contains(G::cgMargin) && !s->RelativeProps.contains(G::cgMargin) &&
      d != D::dsTableRow && d != D::dsTableRowGroup && d != D::dsTableCell) {
    MarginRight = s->MarginRightPx();
    MarginLeft = s->MarginLeftPx();
  }
  // Relative padding counts as zero until CalcRelativeEdges fills it in, which CalcSizeFlags
  // triggers; edge sums taken before that leave it out. Relative borders are handled the same way.
  if (!s->GeneralProps.contains(G::cgPadding) || s->RelativeProps.contains(G::cgPadding)) {
    PaddingTop = FPaddingRight = PaddingBottom = FPaddingLeft = 0;
  } else {
    PaddingTop = s->PaddingTopPx();
    FPaddingRight = s->PaddingRightPx();
    PaddingBottom = s->PaddingBottomPx();
    FPaddingLeft = s->PaddingLeftPx();
  }
  if (!s->GeneralProps.contains(G::cgBorder) || s->RelativeProps.contains(G::cgBorder)) {
    BorderTop = BorderRight = BorderBottom = BorderLeft = 0;
  } else {
    BorderTop = NoTinyWidth(s->BorderTopWidthPx());
    BorderRight = NoTinyWidth(s->BorderRightWidthPx());
    BorderBottom = NoTinyWidth(s->BorderBottomWidthPx());
    BorderLeft = NoTinyWidth(s->BorderLeftWidthPx());
  }
  // For a vertical element the edges are transposed, top with left and bottom with right: a
  // padding of 5 at the top and 8 at the left becomes 8 at the top and 5 at the left. This has to
  // come after the assignments above, which write the untransposed values.
  if (Flags.contains(TElementFlag::efVertical)) {
    std::swap(MarginTop, MarginLeft);
    std::swap(MarginBottom, MarginRight);
    std::swap(PaddingTop, FPaddingLeft);
    std::swap(PaddingBottom, FPaddingRight);
    std::swap(BorderTop, BorderLeft);
    std::swap(BorderBottom, BorderRight);
  }
}

// Fills in the groups that CalcEdges left at zero. Each group is read afresh from the style and
// transposed inside its own branch, so repeated calls give the same result and a group already
// transposed by CalcEdges is not turned back.
void TStyledHTMLNode::CalcRelativeEdges() {
  const TBaseElementStyle* s = FStyle.get();
  if (!s) return;
  const bool vertical = Flags.contains(TElementFlag::efVertical);
  if (s->RelativeProps.contains(G::cgPadding)) {
    PaddingTop = s->PaddingTopPx();
    FPaddingRight = s->PaddingRightPx();
    PaddingBottom = s->PaddingBottomPx();
    FPaddingLeft = s->PaddingLeftPx();
    if (vertical) {
      std::swap(PaddingTop, FPaddingLeft);
      std::swap(PaddingBottom, FPaddingRight);
    }
  }
  if (s->RelativeProps.contains(G::cgBorder)) {
    BorderTop = s->BorderTopWidthPx();
    BorderRight = s->BorderRightWidthPx();
    BorderBottom = s->BorderBottomWidthPx();
    BorderLeft = s->BorderLeftWidthPx();
    if (vertical) {
      std::swap(BorderTop, BorderLeft);
      std::swap(BorderBottom, BorderRight);
    }
  }
}

// ---------------------------------------------------------------------------
// Rectangles and edge sums

TRectF TStyledHTMLNode::BorderRect() const {
  // OuterRect includes the margins, so taking them off on each side leaves the border box.
  return {OuterRect.Left + MarginLeft, OuterRect.Top + MarginTop, OuterRect.Right - MarginRight,
          OuterRect.Bottom - MarginBottom};
}

TRectF TStyledHTMLNode::PaddingRect() const {
  const TRectF b = BorderRect();
  return {b.Left + BorderLeft, b.Top + BorderTop, b.Right - BorderRight, b.Bottom - BorderBottom};
}

TRectF TStyledHTMLNode::InnerRect() const {
  // Scroll bars take their space from the right and bottom only. With an outer box from 0 to 200,
  // margins of 10, borders of 1, paddings of 5 and a scroll bar of 15, the content runs from 16 to
  // 169.
  return {
      OuterRect.Left + MarginLeft + BorderLeft + PaddingLeft(),
      OuterRect.Top + MarginTop + BorderTop + PaddingTop,
      OuterRect.Right - float(VScrollBarWidth()) - MarginRight - PaddingRight() - BorderRight,
      OuterRect.Bottom - float(HScrollBarHeight()) - MarginBottom - BorderBottom - PaddingBottom};
}

// The line number is ignored: whichever line is asked for, the answer is the whole border box.
TRectF TStyledHTMLNode::Rects(int32_t /*Line*/) const {
  return BorderRect();
}

void TStyledHTMLNode::OffsetRects(float dx, float dy) {
  // Both opposite sides move by the same amount, so the size is kept. The border, padding and
  // inner rectangles follow by themselves, since they are computed from OuterRect on each call.
  OuterRect.Left += dx;
  OuterRect.Right += dx;
  OuterRect.Top += dy;
  OuterRect.Bottom += dy;
}

void TStyledHTMLNode::CalcRects() {
  // CalcWidth and CalcHeight give the starting sizes, from which the edges are then taken off. A
  // width of 300 with margins of 10, paddings of 5 and borders of 1 on both sides, and no scroll
  // bar, leaves 268. A node without a style keeps the full sizes.
  InnerWidth = CalcWidth();
  InnerHeight = CalcHeight();
  const TBaseElementStyle* s = FStyle.get();
  if (!s) return;
  if (s->Display() != D::dsTableCell && s->GeneralProps.contains(G::cgMargin)) {
    InnerWidth = InnerWidth - float(VScrollBarWidth()) - MarginLeft - MarginRight;
    InnerHeight = InnerHeight - float(HScrollBarHeight()) - MarginTop - MarginBottom;
  }
  if (s->GeneralProps.contains(G::cgPadding)) {
    InnerWidth = InnerWidth - PaddingLeft() - PaddingRight();
    InnerHeight = InnerHeight - PaddingTop - PaddingBottom;
  }
  if (s->GeneralProps.contains(G::cgBorder)) {
    InnerWidth = InnerWidth - BorderLeft - BorderRight;
    InnerHeight = InnerHeight - BorderTop - BorderBottom;
  }
}

float TStyledHTMLNode::PageX() const {
  // InnerRect already contains margin, border and padding, so this is the left end of the content,
  // not of the border box.
  return GetRealLeft() + InnerRect().Left;
}

float TStyledHTMLNode::PageY() const {
  return GetRealTop() + InnerRect().Top;
}

float TStyledHTMLNode::LeftDelta() const {
  return PaddingLeft() + MarginLeft + BorderLeft;
}

float TStyledHTMLNode::TopDelta() const {
  return PaddingTop + MarginTop + BorderTop;
}

float TStyledHTMLNode::RightDelta() const {
  // Includes the scroll bar, which LeftDelta has no counterpart for; the right side of OuterRect
  // less this sum is the right side of InnerRect.
  return PaddingRight() + MarginRight + BorderRight + float(VScrollBarWidth());
}

float TStyledHTMLNode::BottomDelta() const {
  return PaddingBottom + MarginBottom + BorderBottom + float(HScrollBarHeight());
}

// Covers what lies between the content and the border: padding and scroll bar. OuterDeltaX covers
// border and margin, so the two can be added without counting an edge twice. Text nodes have
// neither.
float TStyledHTMLNode::InnerDeltaX() const {
  if (Flags.contains(TElementFlag::efText)) return 0;
  float r = float(VScrollBarWidth());
  if (FStyle && FStyle->GeneralProps.contains(G::cgPadding)) r += PaddingLeft() + PaddingRight();
  return r;
}

float TStyledHTMLNode::InnerDeltaY() const {
  if (Flags.contains(TElementFlag::efText)) return 0;
  float r = float(HScrollBarHeight());
  if (FStyle && FStyle->GeneralProps.contains(G::cgPadding)) r += PaddingTop + PaddingBottom;
  return r;
}

float TStyledHTMLNode::OuterDeltaX() const {
  if (Flags.contains(TElementFlag::efText) || !FStyle) return 0;
  float r = 0;
  if (FStyle->GeneralProps.contains(G::cgMargin)) r += MarginLeft + MarginRight;
  if (FStyle->GeneralProps.contains(G::cgBorder)) r += BorderLeft + BorderRight;
  return r;
}

float TStyledHTMLNode::OuterDeltaY() const {
  // Inline elements report no vertical margin or border, although OuterDeltaX does count their
  // horizontal ones.
  if (Flags.contains(TElementFlag::efText) || !FStyle || FStyle->Display() == D::dsInline) return 0;
  float r = 0;
  if (FStyle->GeneralProps.contains(G::cgMargin)) r += MarginTop + MarginBottom;
  if (FStyle->GeneralProps.contains(G::cgBorder)) r += BorderTop + BorderBottom;
  return r;
}

// ---------------------------------------------------------------------------
// Size limits

float TStyledHTMLNode::MinWidth() const {
  if (!FStyle) return 0;
  float r = 0;
  if (FStyle->Declares(P::cspMinWidth)) r = float(FStyle->MinWidth().ToPixelsRounded());
  // For a table of fixed width the declared width acts as a lower limit: a minimum of 100 with a
  // width of 300 gives 300. The test reads SizeFlags, so CalcSizeFlags must have run before.
  if (FStyle->Display() == D::dsTable && SizeFlags.contains(F::sfFixedWidth))
    r = std::max(r, float(FStyle->Width().ToPixelsRounded()));
  return r;
}

float TStyledHTMLNode::MaxWidth() const {
  if (FStyle && FStyle->Declares(P::cspMaxWidth)) {
    const TMeasure m = FStyle->MaxWidth();
    // A relative limit counts only when the container's width is definite. Otherwise it is treated
    // like auto or an undeclared limit, and the result is kMaxCSSSize.
    if (!m.GetAuto() &&
        (!m.Relative() || (Container && Container->SizeFlags.contains(F::sfDefiniteWidth))))
      return float(m.ToPixelsRounded());
  }
  return kMaxCSSSize;
}

namespace {

// A container that a percentage height looks past in quirks mode: one of auto
// height that is not definite, nor a table cell, positioned or a flex container.
bool SkippedForPercentHeight(const TStyledHTMLNode* C) {
  const TBaseElementStyle* s = C->BaseStyle();
  // A node that is its own container must never be skipped, or the climb in
  // PercentOfContainerHeight would stay on it forever.
  if (!s || C->Container == C || C->SizeFlags.contains(F::sfDefiniteHeight)) return false;
  // Any declared height other than auto ends the climb, even a percentage that could not be made
  // definite.
  if (s->Declares(P::cspHeight) && !s->Height().GetAuto()) return false;
  const TElementPosition p = s->Position();
  return s->Display() != D::dsTableCell && s->Display() != D::dsFlex &&
         s->Display() != D::dsInlineFlex && p != TElementPosition::epAbsolute &&
         p != TElementPosition::epFixed;
}

// A percentage of a height limit counts in a container of definite height: of
// its inner height; in any other the limit is as if not declared. In quirks mode
// the container is the nearest one above of definite height, past those of auto
// height (as a percentage height's is).
bool PercentOfContainerHeight(const TStyledHTMLNode& N, const TMeasure& M, float& Px) {
  // False means that the limit is not a plain percentage and the caller converts it itself. True
  // means that Px is decided, with -1 standing for a percentage that does not count.
  if (M.Calc || M.MUnit() != TMeasureUnit::muPercent) return false;
  const TStyledHTMLNode* c = N.Container == &N ? nullptr : N.Container;
  // The root is consulted only if the nearest container would be skipped. Outside quirks mode that
  // container stays the reference, and the percentage then does not count, since a skipped
  // container is not definite.
  if (c && SkippedForPercentHeight(c))
    if (TStyledHTMLNode* root = N.HtmlRoot(); root && root->QuirksMode())
      while (c && SkippedForPercentHeight(c)) c = c->Container;
  // The root's limits: of the view's (or the page's) height.
  if (!N.Parent())
    if (const float* base = N.PageHeightRef()) {
      // A limit of 50 percent with a base of 800 gives 400. Without a base height the root falls
      // through to the container rule below.
      Px = M.Value() * *base / 100;
      return true;
    }
  // InnerHeight must be up to date here: 25 percent of an inner height of 400 gives 100.
  Px = c && c->SizeFlags.contains(F::sfDefiniteHeight) ? M.Value() * c->InnerHeight / 100 : -1;
  return true;
}

}  // namespace

float TStyledHTMLNode::MinHeight() const {
  if (!FStyle || !FStyle->Declares(P::cspMinHeight)) return 0;
  const TMeasure m = FStyle->MinHeight();
  if (m.GetAuto()) return 0;
  // Clamping turns the -1 of a percentage that does not count into 0, which is no minimum at all.
  if (float px; PercentOfContainerHeight(*this, m, px)) return std::max(0.0f, px);
  return float(m.ToPixelsRounded());
}

float TStyledHTMLNode::MaxHeight() const {
  if (FStyle && FStyle->Declares(P::cspMaxHeight)) {
    const TMeasure m = FStyle->MaxHeight();
    if (!m.GetAuto()) {
      // Only a negative result lifts the limit. A maximum of 0 percent in a definite container
      // stays a real limit of 0.
      if (float px; PercentOfContainerHeight(*this, m, px)) return px < 0 ? kMaxCSSSize : px;
      return float(m.ToPixelsRounded());
    }
  }
  return kMaxCSSSize;
}

// ---------------------------------------------------------------------------
// Dependence on the container

namespace {

// These boxes take their width from their content when it is auto, instead of filling the
// container.
bool ShrinksToFit(const TStyledHTMLNode* N, D Display) {
  return N->OutofFlow() || Display == D::dsInlineBlock || Display == D::dsInlineFlex ||
         Display == D::dsInlineTable;
}

// The container, or nullptr for a node that is its own container.
const TStyledHTMLNode* OuterContainer(const TStyledHTMLNode* N) {
  return N->Container == N ? nullptr : N->Container;
}

}  // namespace

bool TStyledHTMLNode::RelativeWidth() const {
  // The answer is passed up through the containers until one decides. A 50% wide child of an
  // auto-width inline-block is relative, since the inline-block shrinks to its content; the same
  // child in a 400 pixel block is not, since the fixed length ends the search.
  if (!Parent() || !FStyle) return false;
  const TStyledHTMLNode* c = OuterContainer(this);
  const D d = FStyle->Display();
  if (FStyle->Declares(P::cspWidth)) {
    const TMeasure w = FStyle->Width();
    if (w.GetAuto()) {
      if (ShrinksToFit(this, d)) return true;
      return c && c->RelativeWidth();
    }
    if (w.Relative()) return c && c->RelativeWidth();
    return false;
  }
  if (ShrinksToFit(this, d)) return true;
  // An undeclared width behaves like auto: a box that fills its container is as relative as the
  // container itself.
  return c && c->RelativeWidth();
}

bool TStyledHTMLNode::RelativeHeight() const {
  if (!Parent()) return false;
  // Unlike a width, an auto or undeclared height is relative at once, whatever the container,
  // because it follows the content. A node without a style also counts as relative here, but not
  // in RelativeWidth.
  if (!FStyle || !FStyle->Declares(P::cspHeight)) return true;
  const TMeasure h = FStyle->Height();
  if (h.GetAuto()) return true;
  if (IsPercent(h)) {
    const TStyledHTMLNode* c = OuterContainer(this);
    return c && c->RelativeHeight();
  }
  return false;
}

void TStyledHTMLNode::GrowtoContainer() {
  for (TStyledHTMLNode* n = this; n;) {
    // The first ancestor of fixed width still receives the flag, and the walk ends there. It also
    // ends at a node that has no container or is its own, which keeps the loop finite.
    const bool wasFixed = n->SizeFlags.contains(F::sfFixedWidth);
    n->SizeFlags.include(F::sfGrowToContainer);
    if (wasFixed || !n->Container || n->Container == n) return;
    n = n->Container;
  }
}

// ---------------------------------------------------------------------------
// Columns and margins

int32_t TStyledHTMLNode::ColumnCount() const {
  if (!FStyle) return 1;
  const int32_t count = FStyle->ColumnCount();
  // An explicit count above 1 wins over the column width; a count of 1 or less leaves the decision
  // to the width.
  if (count > 1) return count;
  const TMeasure width = FStyle->ColumnWidth();
  if (width.GetAuto()) return 1;
  const double gap = FStyle->ColumnGap().ToPixels();
  const double w = width.ToPixels();
  // Without a positive column pitch, or room for a whole column, one column.
  if (!(gap + w > 0)) return 1;
  // N columns have only N - 1 gaps, so one gap is added to the available width before dividing. An
  // inner width of 500 with a gap of 20 and columns of 100 gives 520 / 120, so 4 columns.
  // InnerWidth must have been calculated before.
  const double n = std::trunc((double(InnerWidth) + gap) / (gap + w));
  // Written as a negation so that a NaN also ends up as one column.
  if (!(n >= 1)) return 1;
  // The cap is applied before the cast, because converting a double beyond the range of int32_t is
  // undefined.
  return n >= 1e6 ? 1000000 : int32_t(n);
}

bool TStyledHTMLNode::CanCollapseMargin(int32_t Side) const {
  if (IsText() || !FStyle) return false;
  const D d = FStyle->Display();
  if (d != D::dsBlock && d != D::dsTableRow && d != D::dsTableRowGroup && d != D::dsListItem)
    return false;
  if (OutofFlow()) return false;
  // A box that clips its overflow holds its content's margins: it is a
  // formatting context of its own (as beside floats).
  using O = TElementOverflow;
  if (FStyle->OverflowX() != O::eoVisible || FStyle->OverflowY() != O::eoVisible) return false;
  // So does a flex item.
  if (IsStyledFlexItem()) return false;
  // Side 0 is the top and side 2 the bottom. The border is judged by its style, so a solid border
  // of zero width still prevents collapsing. The padding is the used value, so relative padding
  // must already have been filled in.
  if (Side == 0) {
    if (FStyle->BorderTopStyle() != TLineStyle::lsNone) return false;
    return !FStyle->MarginTop().GetAuto() && PaddingTop == 0;
  }
  if (Side == 2) {
    if (FStyle->BorderBottomStyle() != TLineStyle::lsNone) return false;
    return !FStyle->MarginBottom().GetAuto() && PaddingBottom == 0;
  }
  // For the other sides only the tests of the box itself apply; margin, border and padding are not
  // looked at.
  return true;
}

bool TStyledHTMLNode::IsStyledFlexItem() const {
  if (IsText() || !FStyle || OutofFlow()) return false;
  // The direct parent decides, not the container. Text nodes and out-of-flow children of a flex
  // box were already ruled out above.
  const TStyledHTMLNode* p = Parent();
  const TBaseElementStyle* ps = p ? p->BaseStyle() : nullptr;
  return ps && (ps->Display() == D::dsFlex || ps->Display() == D::dsInlineFlex);
}

bool TStyledHTMLNode::BlockMarginSet(int32_t Side) const {
  if (IsText() || !FStyle || OutofFlow()) return false;
  const D d = FStyle->Display();
  // Here a flex container is accepted too, and border, padding and overflow do not matter: the
  // question is only whether the margin on that side is something other than auto.
  if (d != D::dsBlock && d != D::dsTableRow && d != D::dsTableRowGroup && d != D::dsListItem &&
      d != D::dsFlex)
    return false;
  switch (Side) {
    case 0:
      return !FStyle->MarginTop().GetAuto();
    case 1:
      return !FStyle->MarginRight().GetAuto();
    case 2:
      return !FStyle->MarginBottom().GetAuto();
    case 3:
      return !FStyle->MarginLeft().GetAuto();
    // Any other side number asks only whether the element is an in-flow box of one of the kinds
    // above.
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------
// Size flags

void TStyledHTMLNode::CalcSizeFlags(bool Reset) {
  TBaseElementStyle* s = FStyle.get();
  if (!s || s->Display() == D::dsNone) return;
  // Relative paddings and borders get their values now, since CalcEdges left them at zero.
  CalcRelativeEdges();
  const bool ownContainer = !Container || Container == this;
  // Apart from rows and running elements, the steps below only add flags, so without a reset those
  // of an earlier run remain. A node without an outer container starts with a fixed and definite
  // width, as nothing above it could supply one.
  if (Reset) {
    SizeFlags = ownContainer ? TCSSSizeFlags{F::sfFixedWidth, F::sfDefiniteWidth} : TCSSSizeFlags{};
  }
  // A width set by the user counts as fixed and definite, whatever the style declares.
  if (GetUserWidth() != 0) {
    SizeFlags.include(F::sfFixedWidth);
    SizeFlags.include(F::sfDefiniteWidth);
  }
  // The container's flags are read as they stand, so containers must be processed before their
  // contents.
  const TCSSSizeFlags cflags = ownContainer ? TCSSSizeFlags{} : Container->SizeFlags;
  const bool cdw = cflags.contains(F::sfDefiniteWidth);
  // Without an outer container the height above counts as definite, so a percentage height there
  // is definite too. The width has no such rule, because the reset already sets the node's own
  // width flags.
  const bool cdh = ownContainer || cflags.contains(F::sfDefiniteHeight);
  D d = s->Display();
  // Inline replaced elements obey width and height, so they take the path of the boxes below.
  if (d == D::dsInline && IsReplacedElement()) d = D::dsInlineBlock;
  const bool margins = s->GeneralProps.contains(G::cgMargin);
  const bool paddings = s->GeneralProps.contains(G::cgPadding);
  const bool relPaddings = paddings && s->RelativeProps.contains(G::cgPadding);
  const bool relEdges =
      s->RelativeProps.contains(G::cgMargin) || s->RelativeProps.contains(G::cgPadding);
  const bool boxLike = d == D::dsBlock || d == D::dsInlineBlock || d == D::dsTable ||
                       d == D::dsTableCell || d == D::dsListItem || d == D::dsFlex ||
                       d == D::dsInlineFlex || d == D::dsInlineTable;
  auto notAutoOrPercent = [](const TMeasure& m) { return !m.GetAuto() && !IsPercent(m); };

  // Horizontal flags.
  if (d == D::dsInline) {
    // Width does not apply to an inline element, so nothing about it waits for the container. Only
    // percentage margins or paddings can make its outer sum depend on the container.
    SizeFlags.include(F::sfFixedWidth);
    SizeFlags.include(F::sfDefiniteWidth);
    bool relative = margins && (IsPercent(s->MarginRight()) || IsPercent(s->MarginLeft()));
    if (!relative)
      relative = relPaddings && (IsPercent(s->PaddingRight()) || IsPercent(s->PaddingLeft()));
    if (!relative) {
      SizeFlags.include(F::sfFixedOuterDelta);
      SizeFlags.include(F::sfDefiniteOuterDelta);
    } else if (cdw) {
      SizeFlags.include(F::sfDefiniteOuterDelta);
    }
  } else if (d == D::dsTableRow || d == D::dsTableRowGroup) {
    // Rows and row groups take over all the flags of their container, the vertical ones included,
    // and lose what was set above. The vertical part below does not handle them again.
    SizeFlags = cflags;
  } else if (boxLike) {
    const TMeasure minW = s->MinWidth();
    const TMeasure maxW = s->MaxWidth();
    const bool minSet = s->Declares(P::cspMinWidth) && !minW.GetAuto();
    const bool maxSet = s->Declares(P::cspMaxWidth) && !maxW.GetAuto();
    const TMeasure w = s->Width();
    if (s->Declares(P::cspWidth) && !w.GetAuto()) {
      // A declared length does not fix a cell's width: a cell of 200 pixels is only definite, and
      // that only when its container is.
      if (!w.Relative() && d != D::dsTableCell) {
        SizeFlags.include(F::sfFixedWidth);
        SizeFlags.include(F::sfDefiniteWidth);
      } else if (cdw) {
        SizeFlags.include(F::sfDefiniteWidth);
      }
    } else if (minSet && maxSet && SameMeasure(minW, maxW)) {
      // Equal limits leave a single possible width, so a minimum and a maximum of 300 pixels act
      // like a declared width of 300 pixels.
      AddSizeFlags(SizeFlags, minW, cdw, F::sfFixedWidth, F::sfDefiniteWidth);
    }
    const TElementPosition pos = s->Position();
    const bool inFlowBlock = d == D::dsBlock || d == D::dsListItem || d == D::dsFlex;
    const bool staticish = pos == TElementPosition::epStatic || pos == TElementPosition::epRelative;
    const TBaseElementStyle* cs = ownContainer ? nullptr : Container->BaseStyle();
    const bool containerFlex = cs && cs->Display() == D::dsFlex;
    // An in-flow block fills its container, so its width is known once the container's is. Floats,
    // positioned boxes and children of a flex container are left out, as they need not fill it.
    if (cdw && inFlowBlock && s->Float() == TFloat::fNone && staticish && !containerFlex) {
      SizeFlags.include(F::sfDefiniteWidth);
      // Fixedness is handed down separately: a block in a container of 50% width may be definite
      // without being fixed.
      if (cflags.contains(F::sfFixedWidth)) SizeFlags.include(F::sfFixedWidth);
    } else if (cdw && (pos == TElementPosition::epAbsolute || pos == TElementPosition::epFixed) &&
               !s->Left().GetAuto() && !s->Right().GetAuto()) {
      // With both left and right given, the width is what remains of the container, so it is
      // definite but never fixed by this rule.
      SizeFlags.include(F::sfDefiniteWidth);
    } else if (pos == TElementPosition::epRunning) {
      // This assignment replaces the flags gathered so far; limits and outer sums are still added
      // afterwards.
      SizeFlags = {F::sfFixedWidth, F::sfDefiniteWidth};
    }
    if (minSet) AddSizeFlags(SizeFlags, minW, cdw, F::sfFixedMinWidth, F::sfDefiniteMinWidth);
    if (maxSet) AddSizeFlags(SizeFlags, maxW, cdw, F::sfFixedMaxWidth, F::sfDefiniteMaxWidth);
    const bool noneDeclared = !s->Declares(P::cspMarginLeft) && !s->Declares(P::cspMarginRight) &&
                              !s->Declares(P::cspPaddingLeft) && !s->Declares(P::cspPaddingRight);
    const bool plain = notAutoOrPercent(s->MarginLeft()) && notAutoOrPercent(s->MarginRight()) &&
                       !IsPercent(s->PaddingLeft()) && !IsPercent(s->PaddingRight());
    // RelativeProps speaks for all four sides of a group at once. If only the top margin is a
    // percentage, relEdges is true although the horizontal sum does not depend on the container,
    // so the left and right sides are checked on their own.
    if (!relEdges || noneDeclared || plain) {
      SizeFlags.include(F::sfFixedOuterDelta);
      SizeFlags.include(F::sfDefiniteOuterDelta);
    } else if (cdw) {
      SizeFlags.include(F::sfDefiniteOuterDelta);
    }
  }

  // Vertical flags.
  if (d == D::dsInline) {
    // Height and its limits do not apply to an inline element either, so all six flags are set
    // without asking the container.
    for (F f : {F::sfFixedHeight, F::sfDefiniteHeight, F::sfFixedMinHeight, F::sfDefiniteMinHeight,
                F::sfFixedMaxHeight, F::sfDefiniteMaxHeight})
      SizeFlags.include(f);
    bool relative = margins && (IsPercent(s->MarginTop()) || IsPercent(s->MarginBottom()));
    if (!relative)
      relative = paddings && (IsPercent(s->PaddingTop()) || IsPercent(s->PaddingBottom()));
    if (!relative) {
      SizeFlags.include(F::sfFixedOuterVDelta);
      SizeFlags.include(F::sfDefiniteOuterVDelta);
    } else if (cdh) {
      SizeFlags.include(F::sfDefiniteOuterVDelta);
    }
  } else if (boxLike) {
    const TMeasure h = s->Height();
    // A height of 400 pixels is fixed and definite. A child of 100% in it is definite only, and
    // the same child in a container of auto height gets neither flag unless a rule below adds one.
    if (!h.GetAuto()) AddSizeFlags(SizeFlags, h, cdh, F::sfFixedHeight, F::sfDefiniteHeight);
    const TMeasure minH = s->MinHeight();
    const TMeasure maxH = s->MaxHeight();
    if (!minH.GetAuto() && !maxH.GetAuto() && SameMeasure(minH, maxH))
      AddSizeFlags(SizeFlags, minH, cdh, F::sfFixedHeight, F::sfDefiniteHeight);
    const TElementPosition pos = s->Position();
    // With both top and bottom given, the height follows from the container's, just as the width
    // does from left and right.
    if (cdh && (pos == TElementPosition::epAbsolute || pos == TElementPosition::epFixed) &&
        !s->Top().GetAuto() && !s->Bottom().GetAuto())
      SizeFlags.include(F::sfDefiniteHeight);
    if (!minH.GetAuto())
      AddSizeFlags(SizeFlags, minH, cdh, F::sfFixedMinHeight, F::sfDefiniteMinHeight);
    if (!maxH.GetAuto())
      AddSizeFlags(SizeFlags, maxH, cdh, F::sfFixedMaxHeight, F::sfDefiniteMaxHeight);
    const bool noneDeclared = !s->Declares(P::cspMarginTop) && !s->Declares(P::cspMarginBottom) &&
                              !s->Declares(P::cspPaddingTop) && !s->Declares(P::cspPaddingBottom);
    const bool plain = notAutoOrPercent(s->MarginTop()) && notAutoOrPercent(s->MarginBottom()) &&
                       !IsPercent(s->PaddingTop()) && !IsPercent(s->PaddingBottom());
    // The same per-side check as for the horizontal sum, here with the top and bottom edges.
    if (!relEdges || noneDeclared || plain) {
      SizeFlags.include(F::sfFixedOuterVDelta);
      SizeFlags.include(F::sfDefiniteOuterVDelta);
    } else if (cdh) {
      SizeFlags.include(F::sfDefiniteOuterVDelta);
    }
  }
}

// ---------------------------------------------------------------------------
// Floats

TBlockFloats& TStyledHTMLNode::GetFloatMap() {
  // The map is created on the first request and owned by the node's rare data. The const getters
  // below only read it and never create one.
  std::unique_ptr<TBlockFloats>& map = StyledRare().FloatMap;
  if (!map) map = std::make_unique<TBlockFloats>(this);
  return *map;
}

float TStyledHTMLNode::GetLeft(float y1, float y2) const {
  const TBlockFloats* map = FloatMap();
  // A node without a float map has no floats to make room for, so the width taken is 0.
  return map ? map->Left.WidthAt(y1, y2) : 0;
}

float TStyledHTMLNode::GetRight(float y1, float y2) const {
  const TBlockFloats* map = FloatMap();
  return map ? map->Right.WidthAt(y1, y2) : 0;
}

// The element passed in is ignored: the result comes from the whole left side of the map, or is 0
// without a map.
float TStyledHTMLNode::GetLeftClearTop(const TStyledHTMLNode* /*LastElement*/) const {
  const TBlockFloats* map = FloatMap();
  return map ? map->Left.ClearTop() : 0;
}

float TStyledHTMLNode::GetRightClearTop(const TStyledHTMLNode* /*LastElement*/) const {
  const TBlockFloats* map = FloatMap();
  return map ? map->Right.ClearTop() : 0;
}

}  // namespace ht
