// Box building of elements (their runs and their own line builders), the
// layout of an element's own flow, and the lookup of the run under a point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/str_utils.h"
#include "core/nodes/node_arena.h"
#include "css/element_style.h"
#include "css/float_map.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

using F = THtTextRunFlag;
using D = TDisplayStyle;

const TBaseElementStyle* RunStyle(const TElement* E) {
  if (!E) return nullptr;
  if (const TBaseElementStyle* s = E->BaseStyle()) return s;
  const TElement* p = E->Parent();
  return p ? p->BaseStyle() : nullptr;
}

THtFont* StyleFont(const TBaseElementStyle* S) {
  auto* es = dynamic_cast<TElementStyle*>(const_cast<TBaseElementStyle*>(S));
  return es ? es->GetFont() : nullptr;
}

bool AvoidsFloats(const TElement* E) {
  if (!E || E->IsText()) return false;
  if (!E->Parent()) return true;
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  const D d = s->Display();
  if (OneOf(d, {D::dsInlineBlock, D::dsTable, D::dsTableRow, D::dsTableCell, D::dsFlex,
                D::dsInlineFlex, D::dsInlineTable}))
    return true;
  const TElementPosition p = s->Position();
  if (p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
      p == TElementPosition::epRunning || s->Float() != TFloat::fNone)
    return true;
  using O = TElementOverflow;
  if (s->OverflowX() != O::eoVisible || s->OverflowY() != O::eoVisible) return true;
  // A flex item is a formatting context of its own: it holds its floats.
  if (IsLaidOutFlexItem(E)) return true;
  // A block-level picture (an image, a frame, an inline SVG) stands beside the
  // floats, as a table does, never under them.
  if (E->IsImageElement() || E->IsSVGRootElement()) return true;
  return E->Tag() == u"body";
}

float OwnerFontSize(const TElement* E) {
  const TBaseElementStyle* s = RunStyle(E);
  return s ? s->FontSize().ToPixels() : 16.0f;
}

TVAlign DeclaredVerticalAlign(const TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->Declares(TCSSProperty::cspVerticalAlign) ? s->VerticalAlign()
                                                         : TVAlign::vaBaseLine;
}

bool SpecifiedLineHeight(const TElement* E, float& Px) {
  const TBaseElementStyle* s = RunStyle(E);
  if (!s || E->IsLineBreak()) return false;
  const TMeasure m = s->LineHeight();
  if (m.Flags.contains(TMeasureFlag::mfInitial) || m.GetAuto()) return false;
  // (A length in the 64ths of a pixel a browser's layout counts in.)
  Px = m.FMUnit == TMeasureUnit::muNone ? m.FValue * s->FontSize().ToPixels()
                                        : std::floor(m.ToPixels() * 64 + 0.5f) / 64;
  return true;
}

float SurfaceScaleOf(const TElement* E) {
  const THtDocument* d = E ? E->Document() : nullptr;
  return d ? d->Surface().ScaleFactor() : 1.0f;
}

namespace {

// The baseline of the last line box in E's flow, from the top of E's border
// box: a block child's own last line box counts, one inside a block that clips
// or scrolls does not; lines of nothing but positioned boxes are no line boxes.
// False without a line box.
bool LastLineBaseline(const TElement* E, float& Baseline);

}  // namespace

bool FirstLineBaseline(const TElement* E, float& Baseline) {
  if (IsFlexContainer(E) && FlexLaidOut(E)) return FlexBaseline(E, Baseline);
  const TFlow* f = E->SelfFlow.get();
  if (!f || !f->FirstBlock) return false;
  const float content = E->BorderTop + E->PaddingTop;
  for (int32_t j = 0; j < f->LineCount(); ++j) {
    if (!f->LineHoldsContent(j)) continue;
    const THtLineInfo& l = f->Lines[size_t(j)];
    const TElement* c = l.IsBlock && l.FirstBox ? l.FirstBox->E : nullptr;
    // A block-level picture is no line box.
    if (c && c->IsReplacedElement()) continue;
    if (c && !c->IsText() && !c->IsReplacedElement() &&
        OneOf(DisplayOf(c),
              {TDisplayStyle::dsBlock, TDisplayStyle::dsListItem, TDisplayStyle::dsFlex})) {
      float inner;
      if (!FirstLineBaseline(c, inner)) continue;
      Baseline = content + c->OuterRect.Top + c->MarginTop + inner;
      return true;
    }
    Baseline = content + l.Y + l.Ascent;
    return true;
  }
  return false;
}

namespace {

bool LastLineBaseline(const TElement* E, float& Baseline) {
  const TFlow* f = E->SelfFlow.get();
  if (!f || !f->FirstBlock) return false;
  const float content = E->BorderTop + E->PaddingTop;
  for (int32_t j = f->LineCount() - 1; j >= 0; --j) {
    if (!f->LineHoldsContent(j)) continue;
    const THtLineInfo& l = f->Lines[size_t(j)];
    const TElement* c = l.IsBlock && l.FirstBox ? l.FirstBox->E : nullptr;
    // A block-level picture is no line box.
    if (c && c->IsReplacedElement()) continue;
    if (c && !c->IsText() && !c->IsReplacedElement() &&
        OneOf(DisplayOf(c), {TDisplayStyle::dsBlock, TDisplayStyle::dsListItem})) {
      const TBaseElementStyle* st = c->BaseStyle();
      const bool clips = st && (st->OverflowX() != TElementOverflow::eoVisible ||
                                st->OverflowY() != TElementOverflow::eoVisible);
      float inner;
      if (clips || !LastLineBaseline(c, inner)) continue;
      Baseline = content + c->OuterRect.Top + c->MarginTop + inner;
      return true;
    }
    Baseline = content + l.Y + l.Ascent;
    return true;
  }
  return false;
}

bool Has(const THtLineBlock* B, THtTextRunFlag Flag) {
  return B->Flags.contains(Flag);
}

bool Definite(const TElement* E, TCSSSizeFlag Flag) {
  return E->SizeFlags.contains(Flag);
}

// A block-level box's height within its min-height and max-height (min wins), in
// the content box; table parts and positioned boxes keep theirs, as do inline
// boxes, which have no height of their own.
void LimitBlockHeight(TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || E->IsText() || E->IsReplacedElement()) return;
  if (!s->Declares(TCSSProperty::cspMinHeight) && !s->Declares(TCSSProperty::cspMaxHeight)) return;
  if (!OneOf(DisplayOf(E),
             {D::dsBlock, D::dsListItem, D::dsFlex, D::dsInlineBlock, D::dsInlineFlex}))
    return;
  const TElementPosition p = s->Position();
  if (p == TElementPosition::epAbsolute || p == TElementPosition::epFixed) return;
  float lo = E->MinHeight(), hi = E->MaxHeight();
  // Border-box limits hold the paddings and borders.
  float edges = 0;
  if (s->BoxSizing() == TBoxSizing::bsBorderbox)
    edges = E->InnerDeltaY() + E->BorderTop + E->BorderBottom;
  else if (s->BoxSizing() == TBoxSizing::bsPaddingbox)
    edges = E->InnerDeltaY();
  lo = std::max(0.0f, lo - edges);
  if (hi < TStyledHTMLNode::kMaxCSSSize) hi = std::max(0.0f, hi - edges);
  E->InnerHeight = std::clamp(E->InnerHeight, lo, std::max(lo, hi));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Box building

TFlow& TElement::EnsureSelfFlow() {
  if (!SelfFlow) {
    // Beside the line blocks, in the tree's arena.
    THtNodeArena::TScope scope(FindArena());
    SelfFlow.reset(new TFlow(this));
  }
  return *SelfFlow;
}

namespace {

// A box that stands as a block in its container's flow.
bool InFlowBlock(const TElement* E) {
  if (!E || E->IsText()) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || !IsBlockLikeDisplay(s->Display())) return false;
  const TElementPosition p = s->Position();
  return s->Float() == TFloat::fNone && p != TElementPosition::epAbsolute &&
         p != TElementPosition::epFixed && p != TElementPosition::epRunning;
}

// A cell displayed outside a table, standing in the flow.
bool LooseCell(const TElement* E) {
  if (!E || E->IsText() || !E->Flags.contains(TElementFlag::efTableCell)) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  return s && s->Display() == D::dsInlineBlock && s->Float() == TFloat::fNone &&
         !OutOfFlowPositioned(E);
}

// The sibling element next to child I of E in direction Step, past blank text
// (nullptr at the end).
const TElement* SiblingPastBlanks(const TElement* E, int32_t I, int32_t Step) {
  for (int32_t k = I + Step; k >= 0 && k < E->Count(); k += Step) {
    const TElement* c = E->Element(k);
    if (!c) continue;
    if (c->IsText() && BlankString(c->Content().View())) continue;
    return c;
  }
  return nullptr;
}

}  // namespace

void TElement::CalcChildBoxes(TFlow* Flow) {
  const bool blockParent = !IsInlineLevelDisplay(DisplayOf(this)) || !Parent();
  // A cell among the blocks of a block, with no cell beside it, is wrapped in
  // a table of its own: a block-level box as wide as its content. (A box of
  // cells, alone or beside inline content, is their table, which stands
  // between the lines of that content.)
  if (Parent() &&
      OneOf(DisplayOf(this), {D::dsBlock, D::dsListItem, D::dsInlineBlock, D::dsTableCell}) &&
      !IsCSSTableBox(this)) {
    std::vector<TElement*> alone;
    for (int32_t i = 0; i < Count(); ++i) {
      TElement* c = Element(i);
      if (LooseCell(c) && !LooseCell(SiblingPastBlanks(this, i, -1)) &&
          !LooseCell(SiblingPastBlanks(this, i, 1)))
        alone.push_back(c);
    }
    for (TElement* c : alone) {
      c->BaseStyle()->SetDisplay(D::dsTable);
      c->Flags.exclude(TElementFlag::efTableCell);
    }
  }
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = Element(i);
    if (c->IsText()) {
      auto* t = static_cast<TTextElement*>(c);
      // White space next to a block box makes no runs.
      t->LeftIsBlock = i > 0 ? InFlowBlock(Element(i - 1)) : blockParent;
      t->RightIsBlock = i + 1 < Count() ? InFlowBlock(Element(i + 1)) : blockParent;
      t->NearBlock = (i > 0 && InFlowBlock(Element(i - 1))) ||
                     (i + 1 < Count() && InFlowBlock(Element(i + 1)));
    } else if (DisplayOf(c) == D::dsNone) {
      c->DropSubtreeRuns();
      continue;
    }
    c->CalcBoxes(Flow);
  }
}

void TElement::CalcBoxes(TFlow* Flow) {
  if (Flags.contains(TElementFlag::efDestroying)) return;
  CalcEdges();
  AddCSSTableInset(this);
  CalcSizeFlags(true);
  ContentWidth = ContentHeight = 0;
  const D d = DisplayOf(this);
  if (d == D::dsInline && Parent())
    CalcInlineBoxes(Flow);
  else if (d != D::dsNone)
    CalcBlockBoxes(Flow);
  Flags.exclude(TElementFlag::efSpellChecked);
}

void TElement::CalcBlockBoxes(TFlow* Flow) {
  if (TBlockFloats* map = FloatMap()) map->Clear();
  const bool own = Count() > 0 || PseudoBefore() || PseudoAfter();
  // (A flow whose last child was taken out keeps none of its runs.)
  if (own || SelfFlow) EnsureSelfFlow().Reset();
  const float deltaX = InnerDeltaX() + OuterDeltaX();
  const float deltaY = InnerDeltaY() + OuterDeltaY();
  float loW, hiW;  // the limits of the content box
  ContentWidthLimits(this, loW, hiW);
  const TBaseElementStyle* s = BaseStyle();
  const D d = DisplayOf(this);
  // A declared width that does not depend on the container.
  if (s) {
    const TMeasure w = s->Width();
    float insetX, insetY;  // a table's width and height include its cell spacing
    CSSTableInset(this, insetX, insetY);
    if (!w.GetAuto() && !w.Relative()) {
      float px = w.ToPixels();
      if (s->BoxSizing() == TBoxSizing::bsBorderbox)
        px -= InnerDeltaX() + BorderLeft + BorderRight;
      else
        px -= 2 * insetX;
      InnerWidth = std::clamp(std::max(0.0f, px), loW, hiW);
      SizeFlags.include(TCSSSizeFlag::sfFixedWidth);
      SizeFlags.include(TCSSSizeFlag::sfDefiniteWidth);
    }
    const TMeasure h = s->Height();
    if (!h.GetAuto() && !h.Relative()) {
      float px = h.ToPixels();
      // (A horizontal scroll bar takes its room from a content box.) A page
      // without a document type gives a table cell's height to its border box,
      // as browsers lay such pages out.
      const bool cell = d == D::dsTableCell || Flags.contains(TElementFlag::efTableCell);
      if (s->BoxSizing() == TBoxSizing::bsBorderbox || (cell && IsQuirksMode()))
        px -= InnerDeltaY() + BorderTop + BorderBottom;
      else
        px -= float(HScrollBarHeight()) + 2 * insetY;
      InnerHeight = std::max(0.0f, px);
      SizeFlags.include(TCSSSizeFlag::sfFixedHeight);
      SizeFlags.include(TCSSSizeFlag::sfDefiniteHeight);
    }
  }
  if (own) {
    if (auto* b = dynamic_cast<TElement*>(PseudoBefore())) b->CalcBoxes(SelfFlow.get());
    CalcChildBoxes(SelfFlow.get());
    if (auto* a = dynamic_cast<TElement*>(PseudoAfter())) a->CalcBoxes(SelfFlow.get());
  }
  UpdateMinMaxWidths(loW, hiW);
  const bool shrinks =
      OneOf(d, {D::dsInlineBlock, D::dsInlineFlex}) || (s && s->Float() != TFloat::fNone);
  if (shrinks && !Definite(this, TCSSSizeFlag::sfDefiniteWidth))
    InnerWidth = std::clamp(MaxContentWidth(), loW, hiW);
  OuterRect.Right = OuterRect.Left + InnerWidth + deltaX;

  if (!Parent()) return;  // the root has no run
  THtLineBlock* run = LineBlocks.Count() ? LineBlocks.GetBlock(0) : LineBlocks.CreateBlock(this);
  run->UpdateFlags();
  run->Flags.exclude(F::trfProcessed);
  // (Not right less left: the box still stands where the last layout put it,
  // and that difference is off the sum by a rounding that depends on the place.)
  run->LogicalWidth = InnerWidth + deltaX;
  run->VAlign = DeclaredVerticalAlign(this);
  run->Bidi = THtTextRunBidi::bdNeutral;
  if (s && s->Float() != TFloat::fNone)
    run->LogicalWidth = std::max(run->LogicalWidth, MinContentWidth());
  if (Definite(this, TCSSSizeFlag::sfFixedHeight)) {
    if (OneOf(d, {D::dsInlineBlock, D::dsInlineFlex, D::dsInlineTable}))
      run->LogicalHeight = InnerHeight + InnerDeltaY() + BorderTop + BorderBottom;
    else
      run->LogicalHeight = InnerHeight + deltaY;
  }
  if (OneOf(d, {D::dsInlineBlock, D::dsInlineFlex, D::dsInlineTable})) {
    run->Start = run->Count = 1;
    const TWhiteSpace ws = RunStyle(this) ? RunStyle(this)->WhiteSpace : TWhiteSpace::wsNormal;
    if (ws == TWhiteSpace::wsNormal || ws == TWhiteSpace::wsPreLine ||
        ws == TWhiteSpace::wsPreWrap) {
      run->Flags.include(F::trfBreakBefore);
      run->Flags.include(F::trfBreakAfter);
    }
  }
  if (Flow) Flow->AddBlock(run);
}

bool TElement::StartReplacedBoxes(TFlow* Flow) {
  CalcEdges();
  CalcSizeFlags(true);
  ContentWidth = ContentHeight = 0;
  if (DisplayOf(this) == D::dsNone) return false;
  if (!Parent()) {
    TElement::CalcBoxes(Flow);
    return false;
  }
  CalcInlineBoxes(Flow);
  return true;
}

void TElement::CalcInlineBoxes(TFlow* Flow) {
  const TBaseElementStyle* s = BaseStyle();
  const float deltaX = InnerDeltaX() + OuterDeltaX();
  // A replaced box is atomic, as high as its margin box, whatever its display
  // (an inline box of text counts no vertical margins and borders).
  const bool atomic = IsReplacedElement() && s && s->Display() == TDisplayStyle::dsInline;
  float atomicY = 0;
  if (atomic && s->GeneralProps.contains(TCSSGeneralProperty::cgMargin))
    atomicY += MarginTop + MarginBottom;
  if (atomic && s->GeneralProps.contains(TCSSGeneralProperty::cgBorder))
    atomicY += BorderTop + BorderBottom;
  const float deltaY = InnerDeltaY() + OuterDeltaY() + atomicY;
  float w = 0, h = 0;
  bool ratioHolds = false;
  if (IsReplacedElement() || HasIntrinsicSize(w, h, ratioHolds)) {
    const float minW = MinWidth(), maxW = MaxWidth();
    const bool intrinsic = HasIntrinsicSize(w, h, ratioHolds);
    float ratio = 1;
    if (!intrinsic) {
      InnerWidth = InnerHeight = 0;
    } else {
      const float zoom = s ? s->Zoom : 1;
      InnerWidth = w * zoom;
      InnerHeight = h * zoom;
      ratio = h <= 0.01f ? 1 : w / h;
      InnerWidth = std::clamp(InnerWidth, minW, std::max(minW, maxW));
      InnerHeight = std::clamp(InnerHeight, MinHeight(), std::max(MinHeight(), MaxHeight()));
    }
    if (s) {
      const TMeasure mw = s->Width(), mh = s->Height();
      const bool hasW = !mw.GetAuto(), hasH = !mh.GetAuto();
      const bool border = s->BoxSizing() == TBoxSizing::bsBorderbox;
      const float minH = MinHeight(), maxH = std::max(MinHeight(), MaxHeight());
      // A border box holds the paddings and the borders the box counts (an
      // inline box counts no vertical ones).
      const bool borders = s->GeneralProps.contains(TCSSGeneralProperty::cgBorder);
      const bool vertical = borders && (atomic || s->Display() != TDisplayStyle::dsInline);
      const float bx = border ? InnerDeltaX() + (borders ? BorderLeft + BorderRight : 0) : 0;
      const float by = border ? InnerDeltaY() + (vertical ? BorderTop + BorderBottom : 0) : 0;
      if (hasW && hasH) {
        InnerWidth = std::clamp(mw.ToPixels() - bx, minW, std::max(minW, maxW));
        InnerHeight = std::clamp(mh.ToPixels() - by, minH, maxH);
      } else if (hasH) {
        InnerHeight = std::clamp(std::round(mh.ToPixels()) - by, minH, maxH);
        if (ratioHolds) InnerWidth = InnerHeight * ratio;
      } else if (hasW) {
        InnerWidth = std::clamp(std::round(mw.ToPixels()) - bx, minW, std::max(minW, maxW));
        if (ratioHolds && ratio != 0) InnerHeight = std::clamp(InnerWidth / ratio, minH, maxH);
      }
    }
    ContentWidth = InnerWidth;
    ContentHeight = InnerHeight;
    THtLineBlock* run = LineBlocks.Count() ? LineBlocks.GetBlock(0) : LineBlocks.CreateBlock(this);
    run->Flags.clear();
    run->Start = run->Count = 1;
    run->LogicalWidth = InnerWidth + deltaX;
    run->LogicalHeight = InnerHeight + deltaY;
    run->Ascent = run->LogicalHeight;
    run->VAlign = DeclaredVerticalAlign(this);
    run->Bidi = THtTextRunBidi::bdNeutral;
    run->Flags.include(F::trfBreakBefore);
    run->Flags.include(F::trfBreakAfter);
    // A floated, absolutely positioned or block-level replaced box is a run of
    // that kind, not an inline atom (a floated inline-block still floats; an
    // absolute picture adds nothing to its line, whatever its display).
    const TElementPosition pos = s ? s->Position() : TElementPosition::epStatic;
    if ((s && s->Float() != TFloat::fNone) || !IsInlineLevelDisplay(DisplayOf(this)) ||
        pos == TElementPosition::epAbsolute || pos == TElementPosition::epFixed ||
        pos == TElementPosition::epRunning)
      run->UpdateFlags();
    OuterRect.Right = OuterRect.Left + run->LogicalWidth;
    OuterRect.Bottom = OuterRect.Top + run->LogicalHeight;
    if (Flow) Flow->AddBlock(run);
    return;
  }
  const bool rtl = RTL();
  THtLineBlock* open = LineBlocks.Count() ? LineBlocks.GetBlock(0) : LineBlocks.CreateBlock(this);
  open->Flags.clear();
  open->Bidi = THtTextRunBidi::bdNeutral;
  open->VAlign = DeclaredVerticalAlign(this);
  open->Start = open->Count = 0;
  {
    // (An empty element is an inline box as well: its edges take their room
    // on the line and its box is as high as its font's, on the baseline.)
    THtFont* font = nullptr;
    if (auto* t = Count() > 0 ? dynamic_cast<TTextElement*>(Element(0)) : nullptr) {
      t->ApplyFont();
      font = t->Font;
    }
    if (!font) font = StyleFont(BaseStyle());
    // (An empty one leaves its content height alone: it has no content, and a
    // box it becomes again when restyled reads that height.)
    const float height = font ? font->LineHeight : 0;
    if (Count() > 0) InnerHeight = height;
    open->LogicalWidth = MarginLeft + BorderLeft + (rtl ? FPaddingRight : FPaddingLeft);
    open->LogicalHeight = height;
    open->Ascent = (font ? font->Ascent : 0) + BorderTop;
  }
  open->Flags.include(F::trfInlineStart);
  open->Flags.include(F::trfProhibitRightBreak);
  if (Flow) Flow->AddBlock(open);
  if (auto* b = dynamic_cast<TElement*>(PseudoBefore())) b->CalcBoxes(Flow);
  CalcChildBoxes(Flow);
  THtLineBlock* close =
      LineBlocks.Count() > 1 ? LineBlocks.GetBlock(1) : LineBlocks.CreateBlock(this);
  open = LineBlocks.GetBlock(0);
  close->Flags.clear();
  close->Start = close->Count = 0;
  close->LogicalWidth = MarginRight + BorderRight + (rtl ? FPaddingLeft : FPaddingRight);
  close->LogicalHeight = open->LogicalHeight;
  close->Ascent = open->Ascent;
  close->VAlign = open->VAlign;
  close->Bidi = THtTextRunBidi::bdNeutral;
  close->Flags.include(F::trfInlineEnd);
  if (Flow) Flow->AddBlock(close);
  if (auto* a = dynamic_cast<TElement*>(PseudoAfter())) a->CalcBoxes(Flow);
}

void TElement::UpdateMinMaxWidths(float AMinWidth, float AMaxWidth) {
  const D d = DisplayOf(this);
  // (A box displayed as a table that holds no table parts is laid out as its
  // own flow, and measured as one.)
  if (OneOf(d, {D::dsTable, D::dsTableRow, D::dsInlineTable}) &&
      (IsTableElement() || IsTableRowElement() || IsCSSTableBox(this)))
    return;
  if (SelfFlow) SelfFlow->UpdateMinMax();
  const TBaseElementStyle* s = BaseStyle();
  // (A cell's declared width is its column's; its content keeps its own minimum.)
  const bool cell = IsTableCellElement() || Flags.contains(TElementFlag::efTableCell);
  if (Definite(this, TCSSSizeFlag::sfFixedWidth) && !cell) {
    if (s && s->Width().Relative()) return;
    if (SelfFlow) {
      SelfFlow->MaxContentWidth = std::max(SelfFlow->MaxContentWidth, SelfFlow->MinWidth);
      // An item of a flex row keeps its content's minimum: it may shrink from
      // its width down to that (its container counts the declared width).
      if (!IsLaidOutFlexRowItem(this)) SelfFlow->MinWidth = std::max(SelfFlow->MinWidth, InnerWidth);
      SelfFlow->MaxContentWidth = std::max(SelfFlow->MaxContentWidth, InnerWidth);
    } else if (s) {
      ContentWidth = std::round(s->Width().ToPixels());
    }
  } else if (SelfFlow) {
    SelfFlow->MinWidth = std::max(SelfFlow->MinWidth, AMinWidth);
  }
  if (SelfFlow && s && !s->MaxWidth().Relative() && !s->MaxWidth().GetAuto())
    SelfFlow->MaxContentWidth = std::min(SelfFlow->MaxContentWidth, AMaxWidth);
}

namespace {

// The content width of a box without content: a replaced box's size, a
// box's declared width; none else (its laid-out width is not its content's:
// an empty table cell would widen its column at every layout). A table cell's
// declared width is its column's, apart from its content: an empty cell of a
// declared width may be narrower when the table has no room for it.
float EmptyContentWidth(const TElement* E) {
  if (E->IsReplacedElement()) return E->InnerWidth;
  if (E->IsTableCellElement() || E->Flags.contains(TElementFlag::efTableCell)) return 0;
  return DisplayOf(E) != D::dsInline && Definite(E, TCSSSizeFlag::sfFixedWidth) ? E->InnerWidth : 0;
}

}  // namespace

float TElement::MinContentWidth() const {
  if (SelfFlow) return SelfFlow->MinWidth;
  return EmptyContentWidth(this);
}

float TElement::MaxContentWidth() const {
  if (SelfFlow) return SelfFlow->MaxContentWidth;
  return EmptyContentWidth(this);
}

// ---------------------------------------------------------------------------------
// Layout of the own flow

namespace {

// The inline boxes of a flow whose paddings or margins take a percentage (of
// their container's width, now known) take the room of those edges on their
// lines: the opening and closing runs are sized again.
void SizeInlineEdges(TFlow& Flow) {
  using G = TCSSGeneralProperty;
  for (THtLineBlock* b = Flow.FirstBlock; b; b = b->NextBlock()) {
    const bool start = b->Flags.contains(F::trfInlineStart);
    const bool end = b->Flags.contains(F::trfInlineEnd);
    TElement* e = b->E;
    const TBaseElementStyle* s = (start || end) && e && !e->IsText() ? e->BaseStyle() : nullptr;
    if (s && s->Display() == D::dsInline && !e->Flags.contains(TElementFlag::efVertical)) {
      const bool paddings = s->RelativeProps.contains(G::cgPadding);
      const bool margins =
          s->RelativeProps.contains(G::cgMargin) && s->GeneralProps.contains(G::cgMargin);
      if (start && (paddings || margins)) {
        if (paddings) e->CalcRelativeEdges();
        if (margins) {
          e->MarginLeft = s->MarginLeftPx();
          e->MarginRight = s->MarginRightPx();
        }
      }
      if (paddings || margins) {
        const bool rtl = e->RTL();
        b->LogicalWidth =
            start ? e->MarginLeft + e->BorderLeft + (rtl ? e->FPaddingRight : e->FPaddingLeft)
                  : e->MarginRight + e->BorderRight + (rtl ? e->FPaddingLeft : e->FPaddingRight);
      }
    }
    if (b == Flow.LastBlock) break;
  }
}

}  // namespace

bool TElement::CalcLayout() {
  // Elements displayed as table parts make a table of their own.
  if (IsCSSTableBox(this)) return LayoutCSSTable(this);
  if (FlexPagingUndecided(this)) return LayOutPagedFlex(this);
  // The container's width is known now: percentages of it hold.
  UpdateRelativeEdges();
  if (BaseStyle() && BaseStyle()->RelativeProps.contains(TCSSGeneralProperty::cgPadding))
    AddCSSTableInset(this);
  if (InFlowBlockBox(this)) {
    ResolveBlockSize(this);
  } else {
    ResolveShrinkWidth(this);
    // (A flex item's height is given by its container, percentages included.)
    if (!IsReplacedElement() && !IsText() && Parent() && BaseStyle() && !IsLaidOutFlexItem(this) &&
        (OneOf(DisplayOf(this), {D::dsInlineBlock, D::dsInlineFlex}) ||
         (BaseStyle()->Float() != TFloat::fNone &&
          OneOf(DisplayOf(this), {D::dsBlock, D::dsListItem, D::dsFlex}))))
      ResolvePercentHeight(this);
  }
  // The root's stretch is set by the document before its layout.
  if (Parent()) QuirksStretch = QuirksStretchHeight(this);
  if (QuirksStretch >= 0) {
    InnerHeight = QuirksStretch;
    SizeFlags.include(TCSSSizeFlag::sfDefiniteHeight);
  }
  // A height the box is given holds within its min and max heights before its
  // content is laid out: the content is laid out in the height the box has.
  if (Definite(this, TCSSSizeFlag::sfFixedHeight)) LimitBlockHeight(this);
  bool result = true;
  for (int pass = 0;; ++pass) {
    if (SelfFlow) {
      if (TBlockFloats* map = FloatMap()) map->Clear();
      // A block in its container's formatting context shortens its lines beside
      // the floats placed before it there.
      if (Container && Container != this && Container->FloatMap() && !AvoidsFloats(this)) {
        const TBlockFloats* from = Container->FloatMap();
        if (!from->Left.Areas.empty() || !from->Right.Areas.empty()) {
          TBlockFloats& map = GetFloatMap();
          map.InheritFloats();
          // Its own floats of an earlier pass, passed on to the container, are
          // placed again by this pass.
          auto own = [this](const TBlockSideRec& R) {
            for (const THtNode* n = R.Element; n; n = n->Parent())
              if (n == this) return true;
            return false;
          };
          std::erase_if(map.Left.Areas, own);
          std::erase_if(map.Right.Areas, own);
        }
      }
      // A page goes on where the last one ended; a box that began on an earlier
      // page, at the height its content box reached there.
      THtLineBlock* const resume = SelfFlow->FirstNonPrintedBlock;
      SelfFlow->BeforeCalcLayout();
      const THtDocument* doc = Document();
      const bool paged = doc && doc->Paged;
      if (paged) {
        SelfFlow->FirstNonPrintedBlock = resume;
        if (PagedContentTop > 0)
          SelfFlow->StartY = int32_t(std::nearbyint(std::min(PagedContentTop, 1.0e9f)));
      }
      SizeInlineEdges(*SelfFlow);
      result = SelfFlow->CalcLines();
      ContentWidth = std::max(ContentWidth, float(SelfFlow->ContentWidth));
      float bottom = SelfFlow->ContentBottom;
      // A block box that goes on on the next page fills this one to its bottom.
      if (paged && InFlowBlockBox(this)) {
        float end = 0;
        bottom = std::max(bottom, PagedContentTop);
        if (!Flags.contains(TElementFlag::efCompletelyDrawn) && SelfFlow->PageEnd(end))
          bottom = std::max(bottom, end);
      }
      if (const TBlockFloats* map = FloatMap(); map && AvoidsFloats(this))
        bottom = std::max({bottom, map->Left.ClearTop(), map->Right.ClearTop()});
      // The root's content is as high as without the body's stretch: a document
      // sized by its content (a label, a picture of HTML) keeps its size.
      if (const THtDocument* d = Parent() ? nullptr : Document(); d && d->Body() != this)
        bottom = std::max(0.0f, bottom - QuirksStretchExcess(d->Body()));
      ContentHeight = bottom;
      if (!Definite(this, TCSSSizeFlag::sfFixedHeight)) InnerHeight = bottom;
    }
    LimitBlockHeight(this);
    // The body's margins may have grown by collapsing with its children's.
    if (QuirksStretch >= 0 && Parent()) QuirksStretch = QuirksStretchHeight(this);
    InnerHeight = std::max(InnerHeight, QuirksStretch);
    // A scroll bar that came or went changes the room of the lines: they are
    // broken again, floats and atomic boxes placed again.
    const bool barChanged = UpdateScrollBars();
    // The children may have grown the margins (collapsing).
    OuterRect.Right = OuterRect.Left + InnerWidth + InnerDeltaX() + OuterDeltaX();
    OuterRect.Bottom = OuterRect.Top + InnerHeight + InnerDeltaY() + OuterDeltaY();
    if (pass > 0 || !barChanged) break;
    if (InFlowBlockBox(this)) ResolveBlockSize(this);
    if (SelfFlow) {
      ContentWidth = ContentHeight = 0;
      SelfFlow->ContentWidth = SelfFlow->TextIndent;
      for (THtLineBlock* b = SelfFlow->FirstBlock; b; b = b->NextBlock()) {
        b->Flags.exclude(F::trfProcessed);
        if (b == SelfFlow->LastBlock) break;
      }
    }
  }
  if (THtLineBlock* run = FirstRun(); run && !run->IsText() && !run->IsInlineMarker()) {
    run->LogicalWidth = CalcWidth();
    run->LogicalHeight = CalcHeight();
    const D d = DisplayOf(this);
    if (OneOf(d, {D::dsInlineBlock, D::dsInlineFlex, D::dsInlineTable})) {
      // The baseline: the last line's of the content, else the bottom margin edge.
      // A box that clips or scrolls its content sits on its bottom margin edge
      // too: its last line may be scrolled away or cut off.
      float a = run->LogicalHeight;
      const TBaseElementStyle* st = BaseStyle();
      const bool clips = st && (st->OverflowX() != TElementOverflow::eoVisible ||
                                st->OverflowY() != TElementOverflow::eoVisible);
      float baseline;
      if (d == D::dsInlineFlex && !clips) {
        if (FlexBaseline(this, baseline)) a = MarginTop + baseline;
      } else if (!IsReplacedElement() && d != D::dsInlineTable && !clips &&
                 LastLineBaseline(this, baseline))
        a = MarginTop + baseline;
      // (A flex container's first item may begin above its top: the baseline
      // is then above it too, and the box stands below the line's baseline.)
      run->Ascent = d == D::dsInlineFlex ? a : std::max(0.0f, a);
      if (run->VAlign == TVAlign::vaMiddle) run->Ascent /= 2;
    } else {
      run->Ascent = run->LogicalHeight;
    }
  }
  return result;
}

void TElement::PositionElement(THtLineBlock* LB) {
  const float w = CalcWidth(), h = CalcHeight();
  OuterRect.Left = LB->Left;
  OuterRect.Top = LB->Top;
  OuterRect.Right = OuterRect.Left + w;
  OuterRect.Bottom = OuterRect.Top + h;
  if (const TBaseElementStyle* s = BaseStyle();
      s && s->Position() == TElementPosition::epRelative && s->Float() == TFloat::fNone)
    ApplyRelativeOffset();
}

// ---------------------------------------------------------------------------------
// Runs and lines

THtLineBlock* TElement::FirstRun() const {
  return LineBlocks.Count() ? LineBlocks.GetBlock(0) : nullptr;
}

THtLineBlock* TElement::LastRun() const {
  for (const THtNode* n = Last(); n && n != this; n = n->PreviousNode())
    if (auto* t = dynamic_cast<const TTextElement*>(n)) return t->LastRun();
  return FirstRun();
}

THtLineBlock* TElement::LastVisibleRun() const {
  for (const THtNode* n = Last(); n && n != this; n = n->PreviousNode())
    if (auto* t = dynamic_cast<const TTextElement*>(n)) return t->LastVisibleRun();
  return FirstRun();
}

int32_t TElement::StartLine() const {
  const THtLineBlock* b = FirstRun();
  return b ? b->Line : 0;
}

int32_t TElement::EndLine() const {
  const int32_t n = LineBlocks.Count();
  if (n == 0) return StartLine();
  for (int32_t i = n - 1; i > 0; --i)
    if (!LineBlocks.GetBlock(i)->IsHidden()) return LineBlocks.GetBlock(i)->Line;
  return LineBlocks.GetBlock(0)->Line;
}

// ---------------------------------------------------------------------------------
// The run under a point

namespace {

bool Matches(const THtLineBlock* B, const TElement* E, StringView ATag, StringView AStyleClass) {
  if (!ATag.empty()) {
    if (B && B->IsText()) return false;
    if (ATag == u"*") {
      if (E->Tag().empty()) return false;
    } else if (E->Tag() != ATag) {
      return false;
    }
  }
  if (!AStyleClass.empty()) {
    if ((B && B->IsText()) || E->IsText()) return false;
    if (!const_cast<TElement*>(E)->HasClass(AStyleClass)) return false;
  }
  return true;
}

int32_t ZOf(const TElement* E) {
  const TBaseElementStyle* s = RunStyle(E);
  return s ? s->ZIndex : 0;
}

// The origin of the content box of E's flow in the coordinates E's box is in.
float ContentLeft(const TElement* E) {
  return E->OuterRect.Left + E->LeftDelta();
}
float ContentTop(const TElement* E) {
  return E->OuterRect.Top + E->TopDelta();
}

}  // namespace

void TElement::GetLineBlockAt(float X, float Y, StringView ATag, StringView AStyleClass,
                              THtLineBlock*& Res, const THtDrawInfo& DI, bool Outside) {
  const TBaseElementStyle* s = BaseStyle();
  const float rx = X - DI.CX - OuterRect.Left, ry = Y - DI.CY - OuterRect.Top;
  bool inside = true;
  if (s && ((rx < 0 || rx > CalcWidth()) && s->OverflowX() != TElementOverflow::eoVisible))
    inside = false;
  if (s && ((ry < 0 || ry > CalcHeight()) && s->OverflowY() != TElementOverflow::eoVisible))
    inside = false;
  if (SelfFlow) {
    // Runs of the flow are in the content box of this element.
    THtDrawInfo o = DI;
    o.CX = DI.CX + ContentLeft(this);
    o.CY = DI.CY + ContentTop(this);
    for (THtLineBlock* b = SelfFlow->FirstBlock; b; b = b->NextBlock()) {
      if (b->IsText() || b->E->IsLineElement() || b->IsInlineMarker() ||
          (!b->IsText() && !Has(b, F::trfBlock) && !Has(b, F::trfOutofFlow) &&
           DisplayOf(b->E) == D::dsInline)) {
        if (!b->IsText() && !b->E->Visible()) continue;
        if (b->IsHidden()) continue;
        const TRectF r = b->R();
        if (o.CX + r.Left <= X && X < o.CX + r.Right && o.CY + r.Top <= Y && Y < o.CY + r.Bottom &&
            !Outside && inside) {
          THtLineBlock* hit = b;
          TElement* e = b->E;
          while (e && !Matches(hit, e, ATag, AStyleClass)) {
            e = e->Parent();
            hit = e && e->Parent() ? e->FirstRun() : nullptr;
            if (!hit) {
              e = nullptr;
              break;
            }
          }
          if (e && hit && !e->Flags.contains(TElementFlag::efDragMoved) &&
              (!Res || ZOf(e) >= ZOf(Res->E)))
            Res = hit;
          if (e && hit) break;
        }
      } else if (b->E != this && !b->IsInlineMarker()) {
        const TBaseElementStyle* bs = b->E->BaseStyle();
        if (bs && bs->Position() == TElementPosition::epRunning) continue;
        b->E->GetLineBlockAt(X, Y, ATag, AStyleClass, Res, o, Outside || !inside);
      }
      if (b == SelfFlow->LastBlock) break;
    }
  }
  if (Res && Res->E && ZOf(Res->E) >= ZOf(this)) return;
  const float l = DI.CX + OuterRect.Left, t = DI.CY + OuterRect.Top;
  if (X >= l && X < l + CalcWidth() && Y >= t && Y < t + CalcHeight() && !Outside &&
      Matches(nullptr, this, ATag, AStyleClass) && !Flags.contains(TElementFlag::efDragMoved) &&
      FirstRun())
    Res = FirstRun();
}

}  // namespace ht

namespace ht {

TElement* FlowContainer(const TElement* E) {
  TElement* p = E ? E->Parent() : nullptr;
  while (p && p->Parent()) {
    const TBaseElementStyle* s = p->BaseStyle();
    if (!s || s->Display() != D::dsInline || s->Float() != TFloat::fNone) break;
    p = p->Parent();
  }
  return p;
}

void TElement::DropSubtreeRuns() {
  const THtNode* last = Last();
  for (THtNode* n = this; n; n = n == last ? nullptr : n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n)) {
      for (int32_t k = 0; k < e->LineBlocks.Count(); ++k)
        e->LineBlocks.GetBlock(k)->RemoveFromFlow();
      if (e->SelfFlow) {
        e->SelfFlow->Reset();
        e->SelfFlow->Lines.assign(1, THtLineInfo{});
      }
    }
}

float TElement::ZeroAdvancePerEm() const {
  THtFont* font = StyleFont(BaseStyle());
  const THtDocument* d = Document();
  const THtCanvasClass* cc = d ? d->CanvasClass() : DefaultCanvasClass;
  if (!font || !cc || !(font->Height() > 0)) return TStyledHTMLNode::ZeroAdvancePerEm();
  // (Measured as the text runs measure it; the font's height in pixels is its em.)
  const float scale = !d ? 1 : d->Paged ? float(d->PrintDPI) / 96.0f : d->Surface().ScaleFactor();
  const float w = font->Fixed && font->FixedCharWidth > 0
                      ? font->FixedCharWidth
                      : cc->MeasureString(u"0", font, THtTextStyle{}, scale, 1, 1);
  return w > 0 ? w / font->Height() : TStyledHTMLNode::ZeroAdvancePerEm();
}

}  // namespace ht
