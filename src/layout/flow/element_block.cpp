// Block layout of elements: the sizes of a block in its container, the
// preparation of a layout pass and the collapsing of vertical margins.
#include <algorithm>
#include <cmath>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"

namespace ht {

using D = TDisplayStyle;
using G = TCSSGeneralProperty;
using SF = TCSSSizeFlag;

namespace {

int32_t RoundPx(float V) {
  if (!(V > -1e9f)) return -1000000000;
  if (V > 1e9f) return 1000000000;
  return int32_t(std::nearbyint(V));
}

// Horizontal (or vertical) sum of the declared borders and paddings.
float BordersX(const TElement* E) {
  return E->BorderLeft + E->BorderRight;
}
float BordersY(const TElement* E) {
  return E->BorderTop + E->BorderBottom;
}

}  // namespace

bool InFlowBlockBox(const TElement* E) {
  if (!E || E->IsText() || !E->Parent() || IsLaidOutFlexItem(E)) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || !OneOf(s->Display(), {D::dsBlock, D::dsListItem, D::dsFlex})) return false;
  const TElementPosition p = s->Position();
  return s->Float() == TFloat::fNone && p != TElementPosition::epAbsolute &&
         p != TElementPosition::epFixed && p != TElementPosition::epRunning;
}

namespace {

bool AutoHeight(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  return s && (!s->Declares(TCSSProperty::cspHeight) || s->Height().GetAuto()) &&
         (E->IsReplacedElement() || E->GetUserHeight() == 0);
}

}  // namespace

float QuirksStretchHeight(const TElement* E) {
  if (!E || !InFlowBlockBox(E) || !AutoHeight(E)) return -1;
  const THtDocument* d = E->Document();
  if (!d || d->Body() != E || E->Parent() != d || !d->IsQuirksMode()) return -1;
  return std::max(0.0f, d->InnerHeight - E->OuterDeltaY() - E->InnerDeltaY());
}

float QuirksStretchExcess(const TElement* E) {
  if (!E || E->QuirksStretch < 0) return 0;
  return std::max(0.0f, E->InnerHeight - std::max(E->ContentHeight, E->MinHeight()));
}

TElement* PercentHeightBase(const TElement* E) {
  TElement* c = FlowContainer(E);
  if (!c || !E->IsQuirksMode()) return c;
  while (c && c->Parent() && !c->SizeFlags.contains(SF::sfDefiniteHeight) && AutoHeight(c)) {
    const TBaseElementStyle* s = c->BaseStyle();
    const TElementPosition p = s->Position();
    if (s->Display() == D::dsTableCell || IsFlexContainer(c) || p == TElementPosition::epAbsolute ||
        p == TElementPosition::epFixed)
      break;
    c = FlowContainer(c);
  }
  return c;
}

void ResolvePercentHeight(TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return;
  const TBoxSizing sizing = s->BoxSizing();
  const TMeasure h = s->Height();
  // (A percentage, or calc() with one.)
  if (h.TakesPercentage()) {
    if (THtDocument* d = E->Document()) d->PercentHeights = true;
    if (const TElement* base = PercentHeightBase(E);
        base && base->SizeFlags.contains(SF::sfDefiniteHeight)) {
      float px = h.PixelsOf(base->InnerHeight);
      if (sizing == TBoxSizing::bsBorderbox)
        px -= E->InnerDeltaY() + BordersY(E);
      else if (sizing == TBoxSizing::bsPaddingbox)
        px -= E->InnerDeltaY();
      else
        px -= float(E->HScrollBarHeight());
      E->InnerHeight = std::clamp(px, E->MinHeight(), std::max(E->MinHeight(), E->MaxHeight()));
      E->SizeFlags.include(SF::sfFixedHeight);
      E->SizeFlags.include(SF::sfDefiniteHeight);
    } else {
      E->SizeFlags.exclude(SF::sfFixedHeight);
      E->SizeFlags.exclude(SF::sfDefiniteHeight);
    }
  }
}

namespace {

// Limits of a border box (or padding box) less its Borders and Paddings, as
// box-sizing says.
void ContentLimits(const TElement* E, float Paddings, float Borders, float& Min, float& Max) {
  const TBaseElementStyle* s = E->BaseStyle();
  float edges = 0;
  if (s && s->BoxSizing() == TBoxSizing::bsBorderbox)
    edges = Paddings + Borders;
  else if (s && s->BoxSizing() == TBoxSizing::bsPaddingbox)
    edges = Paddings;
  Min = std::max(0.0f, Min - edges);
  if (Max < TStyledHTMLNode::kMaxCSSSize) Max = std::max(0.0f, Max - edges);
  Max = std::max(Min, Max);
}

// Limits of a content box that were given to its border box with box-sizing:
// content-box: Inset less (they are given with border-box already).
void TakeInset(const TElement* E, float Inset, float& Min, float& Max) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (s && s->BoxSizing() != TBoxSizing::bsContentbox) return;
  Min = std::max(0.0f, Min - Inset);
  if (Max < TStyledHTMLNode::kMaxCSSSize) Max = std::max(Min, Max - Inset);
}

}  // namespace

void ContentWidthLimits(const TElement* E, float& Min, float& Max) {
  Min = E->MinWidth();
  Max = E->MaxWidth();
  ContentLimits(E, E->InnerDeltaX(), BordersX(E), Min, Max);
  // (A table's limits include its cell spacing.)
  float x, y;
  CSSTableInset(E, x, y);
  if (x > 0) TakeInset(E, 2 * x, Min, Max);
}

float WithinWidthLimits(const TElement* E, float W) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return W;
  float lo, hi;
  ContentWidthLimits(E, lo, hi);
  if (s->MinWidth().Relative()) lo = 0;
  if (!s->MaxWidth().Relative() && !s->MaxWidth().GetAuto()) W = std::min(W, hi);
  return std::max(W, lo);
}

void ContentHeightLimits(const TElement* E, float& Min, float& Max) {
  Min = E->MinHeight();
  Max = E->MaxHeight();
  ContentLimits(E, E->InnerDeltaY(), BordersY(E), Min, Max);
  float x, y;
  CSSTableInset(E, x, y);
  if (y > 0) TakeInset(E, 2 * y, Min, Max);
}

void ShareAutoMargins(TElement* E, float Rest) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return;
  bool leftAuto = s->MarginLeft().GetAuto(), rightAuto = s->MarginRight().GetAuto();
  // A table's align=center is two auto margins, unless its style sets margins.
  if (E->Tag() == u"table" && !s->Declares(TCSSProperty::cspMarginLeft) &&
      !s->Declares(TCSSProperty::cspMarginRight) &&
      TStyledHTMLNode::HAlignFromText(E->GetAttribute(u"align")) == THAlign::thCenter)
    leftAuto = rightAuto = true;
  if (!leftAuto && !rightAuto) {
    // A container centred by align=center (or a center element) centres the
    // margin box of a box narrower than its line.
    const TElement* c = FlowContainer(E);
    const TBaseElementStyle* cs = c ? c->BaseStyle() : nullptr;
    if (!cs) return;
    const THAlign align = cs->TextAlign();
    if (align == THAlign::thXRight) {
      // A container aligned right by align=right puts the box at its right.
      const float extra = Rest - E->MarginLeft - E->MarginRight;
      if (extra <= 0) return;
      E->MarginLeft += extra;
      E->MarkMarginsUsed();
      return;
    }
    if (align != THAlign::thXCenter && c->Tag() != u"center") {
      // Over-constrained in a right-to-left container: the left margin gives
      // way, so the box stands at the right (and overflows to the left).
      const float extra = Rest - E->MarginLeft - E->MarginRight;
      if (cs->CalculatedDirection != TCSSDirection::cdRTL || extra == 0) return;
      E->MarginLeft += extra;
      E->MarkMarginsUsed();
      return;
    }
    const float shift = std::max(0.0f, (Rest - E->MarginLeft - E->MarginRight) / 2);
    if (shift <= 0) return;
    E->MarginLeft += shift;
    E->MarginRight += shift;
  } else if (leftAuto && rightAuto) {
    E->MarginLeft = E->MarginRight = std::max(0.0f, Rest / 2);
  } else if (leftAuto) {
    E->MarginLeft = std::max(0.0f, Rest - E->MarginRight);
  } else {
    E->MarginRight = std::max(0.0f, Rest - E->MarginLeft);
  }
  E->MarkMarginsUsed();
}

float RoomBesideFloats(const TElement* E, const TElement* Container) {
  const float top = E->OuterRect.Top, bottom = std::max(top + 1, E->OuterRect.Bottom);
  return std::max(0.0f, ColumnInnerWidth(Container) - Container->GetLeft(top, bottom) -
                            Container->GetRight(top, bottom));
}

void ResolveBlockSize(TElement* E) {
  TElement* c = FlowContainer(E);
  const TBaseElementStyle* s = E->BaseStyle();
  if (!c || !s) return;
  const float a = ColumnInnerWidth(c);
  // A box that keeps clear of the floats fills, or centres in, the room beside them.
  const float room = AvoidsFloats(E) && c->FloatMap() ? RoomBesideFloats(E, c) : a;
  const bool containerDefinite = c->SizeFlags.contains(SF::sfDefiniteWidth) || !c->Parent();
  float minW, maxW;
  ContentWidthLimits(E, minW, maxW);
  const float inX = E->InnerDeltaX();
  const TBoxSizing sizing = s->BoxSizing();
  const TMeasure w = s->Width();
  const bool percent = w.MUnit() == TMeasureUnit::muPercent;
  // A calc() width resolves as a percentage does, against the container.
  const bool calc = w.Calc != nullptr;
  // A size the user is giving the box while resizing it is its content size.
  const int32_t userW = E->IsReplacedElement() ? 0 : E->GetUserWidth();
  const bool specified = userW != 0 || (!w.GetAuto() && (!w.Relative() || ((percent || calc) &&
                                                                          containerDefinite)));
  float width;
  if (userW != 0) {
    width = float(userW);
  } else if (specified) {
    if (calc) {
      TMeasure m = w;
      m.Parent = &a;
      width = m.ToPixels();
    } else {
      width = percent ? w.Value() * a / 100 : w.ToPixels();
    }
    if (sizing == TBoxSizing::bsBorderbox)
      width -= inX + BordersX(E);
    else if (sizing == TBoxSizing::bsPaddingbox)
      width -= inX;
    else
      width -= float(E->VScrollBarWidth());
  }
  if (specified) {
    width = std::clamp(width, minW, maxW);
    E->SizeFlags.include(SF::sfFixedWidth);
  } else {
    width = std::clamp(room - inX - E->OuterDeltaX(), minW, maxW);
    E->SizeFlags.exclude(SF::sfFixedWidth);
  }
  // The room a declared width or a max-width narrower than the container (or
  // the room beside its floats) leaves.
  ShareAutoMargins(E, room - width - inX - BordersX(E));
  E->InnerWidth = std::max(0.0f, width);
  if (containerDefinite || specified) E->SizeFlags.include(SF::sfDefiniteWidth);
  ResolvePercentHeight(E);
  if (const int32_t userH = E->IsReplacedElement() ? 0 : E->GetUserHeight(); userH != 0) {
    E->InnerHeight = float(userH);
    E->SizeFlags.include(SF::sfFixedHeight);
    E->SizeFlags.include(SF::sfDefiniteHeight);
  }
  E->OuterRect.Right = E->OuterRect.Left + E->InnerWidth + inX + E->OuterDeltaX();
}

void ResolveShrinkWidth(TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  // (Flex items and the cells of a table of displayed parts are sized by
  // their container, positioned boxes by their containing block.)
  if (!s || E->IsText() || E->IsReplacedElement() || !E->Parent() || IsLaidOutFlexItem(E) ||
      E->Flags.contains(TElementFlag::efTableCell))
    return;
  const TElementPosition p = s->Position();
  if (p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
      p == TElementPosition::epRunning)
    return;
  const D d = s->Display();
  const bool floated = s->Float() != TFloat::fNone;
  // (A box displayed as a table that holds no table parts is one anonymous
  // cell: as wide as its content.)
  if (!OneOf(d, {D::dsInlineBlock, D::dsInlineFlex}) &&
      !(floated && OneOf(d, {D::dsBlock, D::dsListItem, D::dsFlex})) &&
      !(OneOf(d, {D::dsTable, D::dsInlineTable, D::dsTableRow}) && !E->IsTableElement() &&
        !E->IsTableRowElement()))
    return;
  TElement* c = FlowContainer(E);
  if (!c) return;
  const float a = ColumnInnerWidth(c);
  const bool containerDefinite = c->SizeFlags.contains(SF::sfDefiniteWidth) || !c->Parent();
  float minW, maxW;
  ContentWidthLimits(E, minW, maxW);
  const float inX = E->InnerDeltaX();
  const TMeasure w = s->Width();
  const bool percent = w.MUnit() == TMeasureUnit::muPercent;
  const int32_t userW = E->GetUserWidth();
  float width;
  if (userW != 0) {
    width = float(userW);
  } else if (!w.GetAuto() && (!w.Relative() || containerDefinite)) {
    TMeasure m = w;
    m.Parent = &a;
    width = percent ? w.Value() * a / 100 : m.ToPixels();
    float insetX, insetY;  // a table's width includes its cell spacing
    CSSTableInset(E, insetX, insetY);
    if (s->BoxSizing() == TBoxSizing::bsBorderbox)
      width -= inX + BordersX(E);
    else if (s->BoxSizing() == TBoxSizing::bsPaddingbox)
      width -= inX;
    else
      width -= float(E->VScrollBarWidth()) + 2 * insetX;
    E->SizeFlags.include(SF::sfFixedWidth);
    E->SizeFlags.include(SF::sfDefiniteWidth);
  } else {
    // As wide as the content's widest line, at most the container's width,
    // at least the content's narrowest.
    const float avail = a - inX - E->OuterDeltaX();
    width = std::max(E->MinContentWidth(), std::min(E->MaxContentWidth(), avail));
  }
  E->InnerWidth = std::max(0.0f, std::clamp(width, minW, maxW));
  E->OuterRect.Right = E->OuterRect.Left + E->InnerWidth + inX + E->OuterDeltaX();
}

TRectF DocumentBorderBox(const TElement* E) {
  return DocumentBorderBox(E, FrameOrigin(E));
}

TRectF DocumentBorderBox(const TElement* E, TPointF Origin) {
  TRectF r = E->BorderRect();
  const float dx = Origin.X, dy = Origin.Y;
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
  return r;
}

namespace {

// The margins from the style in pixels (none for table rows, row groups and
// cells; an inline box keeps its vertical ones).
void ReadMargins(TElement* E, const TBaseElementStyle* S) {
  const D d = S->Display();
  if (S->GeneralProps.contains(G::cgMargin) && d != D::dsTableRow && d != D::dsTableRowGroup &&
      d != D::dsTableCell) {
    if (d != D::dsInline) {
      E->MarginTop = S->MarginTopPx();
      E->MarginBottom = S->MarginBottomPx();
    }
    E->MarginRight = S->MarginRightPx();
    E->MarginLeft = S->MarginLeftPx();
    if (E->Flags.contains(TElementFlag::efVertical)) {
      std::swap(E->MarginTop, E->MarginLeft);
      std::swap(E->MarginBottom, E->MarginRight);
    }
  } else {
    E->MarginTop = E->MarginRight = E->MarginBottom = E->MarginLeft = 0;
  }
}

}  // namespace

void TElement::UpdateRelativeEdges() {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || IsText() || !Parent()) return;
  if (s->Display() != D::dsInline) {
    if (s->RelativeProps.contains(G::cgPadding) || s->RelativeProps.contains(G::cgBorder))
      CalcRelativeEdges();
    if (s->RelativeProps.contains(G::cgMargin)) ReadMargins(this, s);
  }
  // (An absolutely positioned box's are of its containing block's width.)
  ResolveOutOfFlowEdges(this);
}

void TElement::BeforeCalcLayout() {
  Flags.exclude(TElementFlag::efPBBeforeProcessed);
  Flags.exclude(TElementFlag::efPBAfterProcessed);
  PagedContentTop = -1;
  FlexPaging = TFlexPaging::fpUndecided;
  // (A text has no margins, pseudo-elements or children.)
  const bool text = IsText();
  if (const TBaseElementStyle* s = text ? nullptr : BaseStyle()) ReadMargins(this, s);
  if (SelfFlow) SelfFlow->BeforeCalcLayout();
  if (THtLineBlock* run = FirstRun()) run->Flags.exclude(THtTextRunFlag::trfProcessed);
  if (text) {
    FInlineSubtree = true;
    return;
  }
  if (auto* b = dynamic_cast<TElement*>(PseudoBefore())) b->BeforeCalcLayout();
  bool inlineOnly = true;
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = Element(i);
    const D d = DisplayOf(c);
    if (!c || d == D::dsNone) {
      inlineOnly = false;
      continue;
    }
    c->BeforeCalcLayout();
    inlineOnly = inlineOnly && (c->IsText() || (d == D::dsInline && c->FInlineSubtree));
  }
  FInlineSubtree = inlineOnly;
  if (auto* a = dynamic_cast<TElement*>(PseudoAfter())) a->BeforeCalcLayout();
}

void TElement::MarkMarginsUsed() {
  if (FStyle) FStyle->GeneralProps.include(G::cgMargin);
}

bool TElement::CollapsesMargins() const {
  if (IsText() || !Parent() || Tag() == u"body") return false;
  const TBaseElementStyle* s = BaseStyle();
  if (!s || s->Float() != TFloat::fNone) return false;
  const TElementPosition p = s->Position();
  if (p != TElementPosition::epStatic && p != TElementPosition::epRelative) return false;
  return OneOf(s->Display(), {D::dsBlock, D::dsTable, D::dsTableRow, D::dsTableRowGroup,
                              D::dsListItem, D::dsFlex});
}

namespace {

// Whether E, before its layout, holds content whose margins may collapse with
// its top margin: children or generated content.
bool HoldsContent(const TElement* E) {
  return E->Count() > 0 || E->PseudoBefore() || E->PseudoAfter();
}

// The margin that stands for margins that collapse together: the largest
// positive one less the most negative one's size.
struct TCollapsedMargin {
  int32_t Positive = 0, Negative = 0;
  void Add(int32_t V) {
    Positive = std::max(Positive, V);
    Negative = std::min(Negative, V);
  }
  int32_t Value() const { return Positive + Negative; }
};

// An empty block whose margins collapse through it, its own with them. (A
// block that clears floats stands below them: the clearfix's empty div keeps
// what follows there.)
bool CollapsesThrough(const TElement* E) {
  return E && E->MarginsAdjoin() && !E->HasClearance;
}

// The block on E's last line when E's bottom margin can take that block's in
// (no overflow, padding, border or height of E's holds it); nullptr otherwise.
const TElement* LastBlockLeavingBottom(const TElement* E) {
  if (!E->CanCollapseMargin(2) || !E->SelfFlow || E->SelfFlow->LineCount() == 0 ||
      E->SizeFlags.contains(SF::sfFixedHeight) || E->SizeFlags.contains(SF::sfDefiniteHeight))
    return nullptr;
  const int32_t line = E->SelfFlow->LineBefore(E->SelfFlow->LineCount());
  if (line < 0) return nullptr;
  const THtLineInfo& last = E->SelfFlow->Lines[size_t(line)];
  return last.IsBlock && last.FirstBox ? last.FirstBox->E : nullptr;
}

// The most negative of the bottom margins that collapsed into E's: its own and
// those of the last children that left it (0 when none is negative).
int32_t NegativeBottomPart(const TElement* E, int Depth = 0) {
  const TBaseElementStyle* s = E->BaseStyle();
  int32_t n = std::min(0, s ? RoundPx(s->MarginBottomPx()) : 0);
  if (Depth >= 64) return n;
  if (const TElement* c = LastBlockLeavingBottom(E); c && c->CollapsesMargins())
    n = std::min(n, NegativeBottomPart(c, Depth + 1));
  return n;
}

}  // namespace

namespace {

// The margins of E, an empty block that margins collapse through, as declared,
// with those of the empty blocks in it (they all collapse into one; the margins
// E took from them hold them collapsed already).
void AddThroughMargins(TCollapsedMargin& M, const TElement* E, int Depth = 0) {
  bool inner = false;  // empty blocks in E
  if (const TFlow* f = E->SelfFlow.get(); f && Depth < 64)
    for (int32_t i = 0; i < f->LineCount(); ++i) {
      const THtLineInfo& l = f->Lines[size_t(i)];
      const TElement* c = l.IsBlock && l.FirstBox ? l.FirstBox->E : nullptr;
      if (c && CollapsesThrough(c)) {
        AddThroughMargins(M, c, Depth + 1);
        inner = true;
      }
    }
  const TBaseElementStyle* s = E->BaseStyle();
  // (A percentage one keeps what the layout made of it.)
  if (inner && s && !s->MarginTop().TakesPercentage() && !s->MarginBottom().TakesPercentage() &&
      !E->Flags.contains(TElementFlag::efVertical)) {
    M.Add(RoundPx(s->MarginTopPx()));
    M.Add(RoundPx(s->MarginBottomPx()));
  } else {
    M.Add(RoundPx(E->MarginTop));
    M.Add(RoundPx(E->MarginBottom));
  }
}

}  // namespace

bool TElement::MarginsAdjoin() const {
  if (!CollapsesMargins() || !BlockMarginSet(0) || !BlockMarginSet(2)) return false;
  if (BorderTop != 0 || BorderBottom != 0 || PaddingTop != 0 || PaddingBottom != 0) return false;
  if (InnerHeight != 0) return false;
  // (A box that starts a formatting context of its own, a flex container, a
  // table or one that clips, keeps its margins apart, empty as it is.)
  if (AvoidsFloats(this)) return false;
  return !SelfFlow || SelfFlow->ContentBottom <= 0;
}

float TElement::OwnMarginsCollapsed() const {
  TCollapsedMargin m;
  m.Add(RoundPx(MarginTop));
  m.Add(RoundPx(MarginBottom));
  return float(m.Value());
}

namespace {

// A first child's top margin (Value) collapsing with its container's, and on
// up with the container's own first-child collapsing; how far E moves up.
int32_t CollapseIntoContainer(TElement* E, TFlow* Flow, int32_t Value, int32_t Negative = 0) {
  TElement* c = Flow->Owner;
  // (A container that began on an earlier page has its top there.)
  if (!c || c == E || !c->CanCollapseMargin(0) || c->PagedContentTop >= 0) return 0;
  if (c->HasClearance) return Value < 0 ? 0 : Value;
  // A margin not larger than the container's goes into it; a negative one
  // takes the container's down with it (the two collapse into one: the
  // container's content, and the child with it, move up).
  // (Unless Value holds a negative one, which collapses with what the
  // container's margin took in before: its margin may shrink.)
  if (Value >= 0 && Negative == 0 && c->MarginTop >= float(Value)) return Value;
  // Value holds every margin collapsed into the container's before (those of
  // empty blocks that open its flow) but its own, which it collapses with.
  const TBaseElementStyle* cs = c->BaseStyle();
  TCollapsedMargin m;
  m.Add(cs ? RoundPx(cs->MarginTopPx()) : 0);
  m.Add(Value - Negative);
  m.Add(Negative);
  const int32_t target = m.Value();
  TElement* outer = FlowContainer(c);
  TFlow* f = outer && InFlowBlockBox(c) ? outer->SelfFlow.get() : nullptr;
  const THtLineInfo* own =
      f && f->Line >= 0 && size_t(f->Line) < f->Lines.size() ? &f->Lines[size_t(f->Line)] : nullptr;
  float d;
  bool exact = false;  // d puts the border box where it goes
  if (own && own->IsBlock && own->FirstBox && own->FirstBox->E == c && c->CollapsesMargins()) {
    // The container, being placed in its own container's flow, collapses there
    // as though its top margin were that (with the block above it, the empty
    // blocks before it, or on up as a first child): its border box goes where
    // that puts it, its margin taking what does not go further up.
    const int32_t moved = c->CollapseTopMargin(f, target, false, m.Negative);
    d = f->BlockPenY - float(moved) + float(target) - (own->FirstBox->Top + c->MarginTop);
    // (With a negative margin among them the box may go either way.)
    exact = Value < 0 || Negative < 0;
  } else {
    const int32_t moved = f && Value >= 0 ? c->CollapseTopMargin(f, Value, false, Negative) : 0;
    if (moved >= Value && Value >= 0) return moved;
    // The container stands below the larger of its margin and what stands
    // above it (moved).
    d = moved > 0 ? float(std::max(0, Value - std::max(moved, RoundPx(c->MarginTop))))
                  : float(target) - c->MarginTop;
  }
  if ((Value >= 0 && d > 0) || ((Value < 0 || Negative < 0) && d < 0) || (exact && d != 0)) {
    c->MarginTop += d;
    c->MarkMarginsUsed();
    c->OuterRect.Bottom += d;
  }
  return Value;
}

}  // namespace

// The element's top margin (Value) after one or more empty blocks: their
// margins, the bottom margin of the block before them and Value collapse into
// one, which separates the element's border box from that block's (or, at the
// start of the flow, from the container's top or its collapsed margin). The
// result moves the element up, as CollapseTopMargin's does.
int32_t TElement::CollapseThroughEmpty(TFlow* Flow, int32_t Value, bool ForLine,
                                       int32_t Negative) {
  // (Asked for the block of the line being placed, while a first child's
  // margin goes up through it, the pen is where the block was met.)
  float pen = Flow->PenY;
  if (!ForLine && Flow->Line >= 0 && size_t(Flow->Line) < Flow->Lines.size()) {
    const THtLineInfo& own = Flow->Lines[size_t(Flow->Line)];
    if (own.IsBlock && own.FirstBox && own.FirstBox->E == this) pen = Flow->BlockPenY;
  }
  TCollapsedMargin m;
  m.Add(Value - Negative);
  m.Add(Negative);
  int32_t line = Flow->LineBefore(Flow->Line);
  const THtLineBlock* first = nullptr;  // the first empty block's run
  float end = 0;                        // the lowest of their margin boxes
  for (; line >= 0; line = Flow->LineBefore(line)) {
    const THtLineInfo& l = Flow->Lines[size_t(line)];
    TElement* e = l.IsBlock && l.FirstBox ? l.FirstBox->E : nullptr;
    if (!CollapsesThrough(e)) break;
    AddThroughMargins(m, e);
    end = first ? std::max(end, l.Y + l.Height) : l.Y + l.Height;
    first = l.FirstBox;
  }
  if (!first) return 0;
  // The content ends where it did before them: their margin boxes hold nothing
  // (what follows them ends it again).
  float before = float(Flow->StartY);
  if (line >= 0) {
    const THtLineInfo& l = Flow->Lines[size_t(line)];
    before = l.Y + l.Height + (l.IsBlock ? 0 : l.BottomMargin);
  }
  if (Flow->ContentBottom > before && Flow->ContentBottom <= end + 0.5f)
    Flow->ContentBottom = before;
  float top;  // where the element's border box goes
  if (line >= 0) {
    const THtLineInfo& l = Flow->Lines[size_t(line)];
    TElement* n = l.IsBlock && l.FirstBox ? l.FirstBox->E : nullptr;
    if (!n) {
      // A line of text: the margins stand below it.
      if (!ForLine) return 0;
      top = l.Y + l.Height + l.BottomMargin + float(m.Value());
    } else {
      if (n->BlockMarginSet(2)) m.Add(RoundPx(n->MarginBottom));
      top = l.FirstBox->Top + n->CalcHeight() - n->MarginBottom + float(m.Value());
    }
  } else {
    // The empty blocks open the flow: with a container whose top margin
    // collapses with its content, everything goes into that margin and the
    // element's border box starts the content; else the margins stand
    // below the content's top.
    // (It goes where a first child's margin goes: into the container's, or
    // further up with it.)
    TElement* c = Flow->Owner;
    const float start = first->Top;
    if ((ForLine || c != this) && c->CanCollapseMargin(0) && c->PagedContentTop < 0) {
      CollapseIntoContainer(ForLine ? first->E : this, Flow, m.Value(), m.Negative);
      top = start + first->E->MarginTop;
    } else {
      top = start + float(m.Value());
    }
  }
  return RoundPx(pen + float(Value) - top);
}

void TElement::CollapseHeldMargin(TFlow* Flow) {
  if (!Flow || Flow->Owner != this || !CollapsesMargins() || !CanCollapseMargin(0)) return;
  const TBaseElementStyle* s = BaseStyle();
  if (!s || RoundPx(s->MarginTopPx()) >= 0) return;
  // (Only a first child's is held.)
  const TElement* outer = FlowContainer(this);
  const TFlow* f = outer && InFlowBlockBox(this) ? outer->SelfFlow.get() : nullptr;
  if (!f || f->Line < 0 || size_t(f->Line) >= f->Lines.size() || f->LineBefore(f->Line) >= 0)
    return;
  // (As a first block child of no top margin would.)
  CollapseIntoContainer(nullptr, Flow, 0);
}

int32_t TElement::CollapseTopMargin(TFlow* Flow, int32_t Value, bool Placing, int32_t Negative) {
  if (!Flow || !CollapsesMargins()) return 0;
  TElement* neighbour;
  if (const int32_t before = Flow->LineBefore(Flow->Line); before >= 0) {
    const THtLineInfo& prev = Flow->Lines[size_t(before)];
    if (!prev.IsBlock) return 0;
    neighbour = prev.FirstBox ? prev.FirstBox->E : nullptr;
  } else {
    neighbour = Flow->Owner;
  }
  if (!neighbour) return 0;
  // (A negative margin of a first child with content, as it is placed, stays
  // with the child: the margin of its own first child collapses with it, and
  // the two go up together, as that is laid out.)
  const bool held = Placing && Value < 0 && CanCollapseMargin(0) && HoldsContent(this);
  if (neighbour == Flow->Owner)
    return held ? 0 : CollapseIntoContainer(this, Flow, Value, Negative);
  // The previous sibling block. (The margin that collapses with it is Value: a
  // child's margin passed up through its first-child parent, whose own margin
  // may be 0, as well as the element's own.)
  if (CollapsesThrough(neighbour)) return CollapseThroughEmpty(Flow, Value, false, Negative);
  if (neighbour->HasClearance && neighbour->MarginsAdjoin()) {
    // An empty block with clearance, whose line ends where its own margins,
    // collapsed into one, end: Value collapses with them.
    TCollapsedMargin own, all;
    own.Add(RoundPx(neighbour->MarginTop));
    own.Add(RoundPx(neighbour->MarginBottom));
    all = own;
    all.Add(Value);
    return own.Value() + Value - all.Value();
  }
  if (!neighbour->BlockMarginSet(2)) return 0;
  int32_t below = RoundPx(neighbour->MarginBottom);
  // (A last child's margin that left the sibling counts as the sibling's; one the
  // sibling holds, by its overflow, padding or border, does not.)
  if (below == 0)
    if (const TElement* c = LastBlockLeavingBottom(neighbour); c && c->BlockMarginSet(2))
      below = RoundPx(c->MarginBottom);
  if (Negative < 0) {
    // Value holds a negative margin (passed up from a first child): its parts
    // collapse with the sibling's, the largest positive one and the most
    // negative one of all making the margin between the two border boxes.
    const int32_t n = std::min(std::min(0, below), NegativeBottomPart(neighbour));
    const int32_t positive = std::max(Value - Negative, below - n);
    return below + Value - positive - std::min(Negative, n);
  }
  const int32_t top = Value;
  // With negative margins among those collapsed into the sibling's (whose line
  // ends at its margin box, pulled up by them), the top margin collapses with
  // the largest positive one only: the negative ones add to the two.
  const int32_t n = std::min(std::min(0, below), NegativeBottomPart(neighbour));
  if (top >= 0) {
    if (n < 0) return std::clamp(below - n, 0, top);
  } else {
    // A negative top margin: the most negative of all adds to the largest positive
    // one (the element moves down by the less negative of the two).
    return std::max(n, top);
  }
  if (below >= top) {
    if (top >= 0) return top;
    return std::abs(below) >= std::abs(top) ? std::abs(top) : std::abs(below);
  }
  return below;
}

bool TElement::CollapseTrailingEmpty(TFlow* Flow, bool LeavesBottom, int32_t LastLine) {
  if (!Flow || LastLine < 0 || size_t(LastLine) >= Flow->Lines.size()) return false;
  auto blockOf = [Flow](int32_t I) -> TElement* {
    const THtLineInfo& l = Flow->Lines[size_t(I)];
    return l.IsBlock && l.FirstBox ? l.FirstBox->E : nullptr;
  };
  TCollapsedMargin m;
  int32_t line = LastLine;
  const THtLineBlock* first = nullptr;  // the first empty block's run
  float end = 0;                        // the lowest of their margin boxes
  for (; line >= 0; line = Flow->LineBefore(line)) {
    TElement* e = blockOf(line);
    if (!CollapsesThrough(e)) break;
    AddThroughMargins(m, e);
    const THtLineInfo& l = Flow->Lines[size_t(line)];
    end = first ? std::max(end, l.Y + l.Height) : l.Y + l.Height;
    first = l.FirstBox;
  }
  if (!first) return false;
  // Where the collapsed margin starts: the border box of the block before the
  // empty ones (its bottom margin one of them), the bottom of the line of text
  // before them, or the content's top. A container whose top margin collapses
  // with its content's has taken their margins into it already.
  float base;
  bool taken = false;
  if (line >= 0) {
    const THtLineInfo& l = Flow->Lines[size_t(line)];
    if (TElement* n = blockOf(line)) {
      if (n->BlockMarginSet(2)) m.Add(RoundPx(n->MarginBottom));
      base = l.FirstBox->Top + n->CalcHeight() - n->MarginBottom;
    } else {
      base = l.Y + l.Height;
    }
  } else if (CanCollapseMargin(0) && PagedContentTop < 0) {
    // (Their bottom margins too: a negative one takes the element's top margin
    // down with it.)
    CollapseIntoContainer(first->E, Flow, m.Value(), m.Negative);
    base = std::max(float(Flow->StartY), first->Top + first->E->MarginTop);
    taken = true;
  } else {
    base = first->Top;
  }
  float bottom = base;
  if (LeavesBottom) {
    // (They collapse with the element's own bottom margin, a negative one too.)
    TCollapsedMargin all = m;
    all.Add(RoundPx(MarginBottom));
    const int32_t v = all.Value();
    if (float(v) != MarginBottom) {
      OuterRect.Bottom += float(v) - MarginBottom;
      MarginBottom = float(v);
      MarkMarginsUsed();
    }
  } else if (!taken) {
    // (A negative one pulls the end up.)
    bottom += float(m.Value());
  }
  // (Only the empty blocks' own margins go: content that reaches further down,
  // a float, keeps the bottom where it is.)
  if (Flow->ContentBottom > bottom && Flow->ContentBottom <= end + 0.5f)
    Flow->ContentBottom = bottom;
  return true;
}

int32_t TElement::CollapseBottomMargin(TFlow* Flow) {
  if (!Flow || !CollapsesMargins()) return 0;
  TElement* c = Flow->Owner;
  if (!c || c == this || !c->CanCollapseMargin(2)) return 0;
  const float d = MarginBottom - c->MarginBottom;
  if (d > 0) {
    c->OuterRect.Bottom += d;
    c->MarginBottom = MarginBottom;
    c->MarkMarginsUsed();
  }
  return std::max(0, RoundPx(d));
}

}  // namespace ht
