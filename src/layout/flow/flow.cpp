// The line builder (TFlow, flow.h) of a block container: the chain of runs its
// content appends (AddBlock, with the container's minimum and maximum content widths
// on the way), the walk of that chain across the flows of nested containers
// (THtLineBlock Next, Previous, Last), and the lines. CalcLines breaks the chain into
// lines in named steps (BeginLinePass, BeginLine and RestartLine, ScanLine with its run
// steps, BreakOverflowingLine, KeepLineEnd); CalcCurrentLine finishes each line
// (LineDirection, PlaceRunsAlong or PlaceBlockLine, LineAlignOffset, PlaceRunsAcross)
// with the line's metrics, strut, justification, tab stops, bidirectional order,
// floats and hyphenation below them. Flex lines are flow_flex.cpp's, pages and
// columns flow_pages.cpp's, the paint and hit indexes those of the paint and interact
// layers.
#include "layout/flow/flow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "canvas/hyphenation.h"
#include "core/base/exception.h"
#include "css/css_value.h"
#include "css/element_style.h"
#include "css/float_map.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/document/text_element.h"

namespace ht {

using F = THtTextRunFlag;
using D = TDisplayStyle;

namespace {

bool Has(const THtLineBlock* B, F Flag) {
  return B->Flags.contains(Flag);
}

bool Wraps(TWhiteSpace W) {
  return W == TWhiteSpace::wsNormal || W == TWhiteSpace::wsPreLine || W == TWhiteSpace::wsPreWrap;
}

// How lines break inside the element's words: word-break, or, where it is
// normal, overflow-wrap (word-wrap) break-word and anywhere, which cut a word
// that does not fit its line alone.
TCSSWordBreak WordBreakOf(const TElement* E) {
  const TBaseElementStyle* s = RunStyle(E);
  if (!s) return TCSSWordBreak::wbNormal;
  const TCSSWordBreak wb = s->WordBreak();
  if (wb == TCSSWordBreak::wbNormal && s->WordWrap() != TCSSWordWrap::wwNormal)
    return TCSSWordBreak::wbBreakWord;
  return wb;
}

bool SplitsWords(TCSSWordBreak W) {
  return W == TCSSWordBreak::wbBreakWord || W == TCSSWordBreak::wbBreakAll ||
         W == TCSSWordBreak::wbHyphens;
}

// (The edge of an inline box is as wide as its margin, border and padding
// there, less than nothing with a negative margin; any other run stored
// negated is trailing white space, as wide as it was.)
float Width(const THtLineBlock* B) {
  return B->IsInlineMarker() ? B->LogicalWidth : std::fabs(B->LogicalWidth);
}

// Collapsible white space never pushes its line over: at the end of a line it
// takes no room, so it stays there (and the inline boxes it ends with it), and
// the line breaks after it.
// (Nor does a run that takes no room, such as the end of an inline box
// without a right edge.)
bool HangsAtLineEnd(const THtLineBlock* B) {
  if (B->IsInlineMarker() && Width(B) <= 0) return true;
  // (So does preserved white space that may wrap: it stays on the line it
  // ends, as wide as it is, and the line breaks after it.)
  return B->IsText() && Has(B, F::trfBlank) && !B->IsLineBreak() &&
         (CollapsesWhiteSpace(B->WhiteSpace()) || B->WhiteSpace() == TWhiteSpace::wsPreWrap);
}

// Whether nothing but the edges of inline boxes (and white space that hangs)
// follows run B up to the end of its paragraph or a forced break: such edges
// at the paragraph's end overflow their line, they do not wrap it.
bool OnlyEdgesAfter(const THtLineBlock* B) {
  for (const THtLineBlock* b = B->NextBlock(); b; b = b->NextBlock()) {
    if (b->IsHidden() || !b->InFlow()) continue;
    if (Has(b, F::trfBlock) || b->IsLineBreak()) return true;
    if (!b->IsInlineMarker() && !HangsAtLineEnd(b)) return false;
  }
  return true;
}

// Whether a run is content of its line box: an in-flow run other than a block,
// that is text other than collapsible blanks, an atomic box, a break, or an
// inline box with margins, borders or paddings across.
bool IsLineContent(const THtLineBlock* b) {
  if (!b->InFlow() || b->IsHidden() || Has(b, F::trfBlock)) return false;
  if (b->IsLineBreak()) return true;
  if (b->IsInlineMarker()) return Width(b) > 0;
  return !b->IsText() || !Has(b, F::trfBlank) || !CollapsesWhiteSpace(b->WhiteSpace());
}

// The offsets of the relatively positioned inline elements that run B lies
// in, up to the flow's Owner: the text and the markers of such an element (and
// the boxes inside it) are shown moved by them. An atomic box moves by its own
// offsets itself when it is placed, so only the elements around it count.
TPointF InlineRelativeOffset(const THtLineBlock* B, const TElement* Owner) {
  TPointF d{0, 0};
  const TElement* e = B->E;
  if (e && !B->IsText() && !B->IsInlineMarker()) e = e->Parent();
  for (; e && e != Owner; e = e->Parent()) {
    if (e->IsText() || DisplayOf(e) != D::dsInline) continue;
    const TBaseElementStyle* s = e->BaseStyle();
    if (!s || s->Position() != TElementPosition::epRelative) continue;
    const auto px = [](const TMeasure& M) {
      const float v = M.PixelsOf(M.Parent ? *M.Parent : 0);
      return std::isfinite(v) ? v : 0.0f;
    };
    const TMeasure l = s->Left(), r = s->Right(), t = s->Top(), b = s->Bottom();
    d.X += !l.GetAuto() ? px(l) : (!r.GetAuto() ? -px(r) : 0);
    d.Y += !t.GetAuto() ? px(t) : (!b.GetAuto() ? -px(b) : 0);
  }
  return d;
}

// Whole pixels of a float, within a range any layout can hold (absurd lengths
// from style text, such as a tab stop of 1e19px, must not overflow).
int32_t ClampI(float V) {
  if (!(V == V)) return 0;
  return int32_t(std::clamp(V, -1.0e9f, 1.0e9f));
}

// A length within the same range, fractions kept.
float FiniteLength(float V) {
  return V == V ? std::clamp(V, -1.0e9f, 1.0e9f) : 0.0f;
}

int32_t RoundI(float V) {
  return ClampI(std::nearbyint(V));
}

// The sides E clears (bit 1 left, bit 2 right).
uint8_t ClearSides(const TElement* E) {
  const TBaseElementStyle* s = E && (!E->IsText() || E->IsLineBreak()) ? E->BaseStyle() : nullptr;
  return s ? s->Clear : 0;
}

// The narrowest a block that keeps clear of the floats can be, margins
// included: its declared width (of ContainerWidth when a percentage), its
// min-width, a table's narrowest columns. A block of auto width fits any room.
float NarrowestWidth(const TElement* E, float ContainerWidth) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return 0;
  const float edges = E->InnerDeltaX() + E->BorderLeft + E->BorderRight;
  float w = 0;
  const TMeasure m = s->Width();
  if (!m.GetAuto()) {
    TMeasure px = m;
    px.Parent = &ContainerWidth;
    w = FiniteLength(px.ToPixels());
    if (s->BoxSizing() == TBoxSizing::bsContentbox)
      w += edges;
    else if (s->BoxSizing() == TBoxSizing::bsPaddingbox)
      w += E->BorderLeft + E->BorderRight;
  }
  w = std::max(w, E->MinWidth() + edges);
  if (OneOf(DisplayOf(E), {D::dsTable, D::dsInlineTable}))
    w = std::max(w, E->MinContentWidth() + edges);
  return w + std::max(0.0f, E->MarginLeft) + std::max(0.0f, E->MarginRight);
}

// A box that nothing makes high: no content, no height, paddings or borders
// across (known before it is laid out).
bool EmptyOfNoHeight(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || E->Count() > 0 || E->PseudoBefore() || E->PseudoAfter()) return false;
  if (E->PaddingTop + E->PaddingBottom + E->BorderTop + E->BorderBottom != 0) return false;
  if (E->MinHeight() > 0) return false;
  return !s->Declares(TCSSProperty::cspHeight) || s->Height().GetAuto();
}

// The owner's text-align with start and end resolved.
THAlign OwnerAlign(const TElement* Owner, bool RTL) {
  const TBaseElementStyle* s = RunStyle(Owner);
  THAlign a = s ? s->TextAlign() : THAlign::thStart;
  if (a == THAlign::thStart || a == THAlign::thInherit)
    a = RTL ? THAlign::thRight : THAlign::thLeft;
  if (a == THAlign::thEnd) a = RTL ? THAlign::thLeft : THAlign::thRight;
  if (a == THAlign::thXRight) a = THAlign::thRight;
  return a;
}

// An inline box's ascent and descent with its half of the leading: the
// leading (LineHeight less the font's ascent and descent) is shared out with
// the whole pixels of its upper half above (the rest below), as the browsers
// share it.
void LeadedBox(float Ascent, float Descent, float LineHeight, float& A, float& D) {
  // (A hair's breadth below a whole pixel, from a sum of fractions, counts as
  // the pixel.)
  A = Ascent + std::floor((LineHeight - Ascent - Descent) / 2 + 0.001f);
  D = LineHeight - A;
}

// How far vertical-align sub (down) or super (up) moves a run's baseline: a
// fifth or a third of the font size of the parent of the box that is aligned,
// and a pixel.
float BaselineShift(const THtLineBlock* B) {
  const TElement* box = B->E && B->E->IsText() ? B->E->Parent() : B->E;
  const TElement* parent = box && box->Parent() ? box->Parent() : box;
  const float size = parent ? OwnerFontSize(parent) : 16.0f;
  return B->VAlign == TVAlign::vaSub ? size / 5 + 1 : size / 3 + 1;
}

// Half the x-height of the font of the box that the run's box stands in: a box
// aligned to the middle has its middle that far above the baseline. (A face
// that does not tell its x-height is taken to have one of 0.57 of its size.)
float HalfXHeight(const TElement* Box) {
  const TElement* parent = Box && Box->Parent() ? Box->Parent() : Box;
  if (!parent) return 16.0f / 3.5f;
  if (const THtFont* f = StyleFont(RunStyle(parent)); f && f->XHeight > 0) return f->XHeight / 2;
  return OwnerFontSize(parent) / 3.5f;
}

// A run aligned to the middle: how far its box (text and inline boxes with
// their half-leadings, an atomic box by its margin box) reaches above (Above)
// and below (Below) the line's baseline, and how far below the box's top the
// run's own top is (Inset: the text inside its half-leading).
void MiddleBox(const THtLineBlock* B, float& Above, float& Below, float& Inset) {
  const float x = HalfXHeight(B->E && B->E->IsText() ? B->E->Parent() : B->E);
  Inset = 0;
  if (!(B->IsText() || B->IsInlineMarker()) || !B->E) {
    Above = x + B->LogicalHeight / 2;
    Below = B->LogicalHeight / 2 - x;
    return;
  }
  const auto* text = B->IsText() ? dynamic_cast<const TTextElement*>(B->E) : nullptr;
  const float a = B->Ascent;
  // (The font's descent, and as much more as a fallback font's line reaches
  // lower, which the run's height holds beside the font's.)
  const float d =
      text && text->Font
          ? text->Font->Descent +
                std::max(0.0f, B->Descent() - (text->Font->LineHeight - text->Font->Ascent))
          : B->Descent();
  float lh = B->LogicalHeight, up = 0, down = 0;
  SpecifiedLineHeight(B->E, lh);
  LeadedBox(a, d, lh, up, down);
  Above = x + (up + down) / 2;
  Below = (up + down) / 2 - x;
  Inset = up - a;
}

// A text run or an inline box aligned to its line's top (Top) or bottom: the
// inline box, with its half-leading, stands there, the text that far inside it.
float TextLeading(const THtLineBlock* B, bool Top) {
  if (!(B->IsText() || B->IsInlineMarker()) || !B->E) return 0;
  const float a = B->Ascent, d = B->LogicalHeight - B->Ascent;
  float lh = B->LogicalHeight;
  if (!SpecifiedLineHeight(B->E, lh)) return 0;
  float up = 0, down = 0;
  LeadedBox(a, d, lh, up, down);
  return Top ? up - a : down - d;
}

// Whether E is an inline box on the lines of Owner's flow (not Owner itself).
bool IsInlineBoxOf(const TElement* E, const TElement* Owner) {
  return E && E != Owner && !E->IsText() && DisplayOf(E) == D::dsInline;
}

// The ascent and descent of E's font, without leading.
void FontBoxOf(const TElement* E, float& Ascent, float& Descent) {
  Ascent = Descent = 0;
  if (const THtFont* f = StyleFont(RunStyle(E))) {
    Ascent = f->Ascent;
    Descent = f->Descent;
  }
}

// How far inline box E's baseline stands above the baseline of the inline box
// around it (or of the container's line), by E's own alignment: raised or
// lowered (sub, super), its middle at the x-height's middle, its top or bottom
// (with its half-leadings) at the top or bottom of the outer box's font.
float OwnBaselineShift(const TElement* E);

// How far inline box E reaches above (Up) and below (Down) its own baseline
// with what it holds: its font with its half-leadings, and the text and the
// atomic boxes inside it that stand on baselines (its own or of boxes inside
// it), as their boxes move them.
void SubtreeExtent(const TElement* E, float Up0, float Down0, float& Up, float& Down) {
  Up = Up0;
  Down = Down0;
  if (E->LineBlocks.Count() < 2) return;
  const THtLineBlock* close = E->LineBlocks.GetBlock(1);
  for (const THtLineBlock* b = E->LineBlocks.GetBlock(0)->NextBlock(); b && b != close;
       b = b->NextBlock()) {
    if (!b->InFlow() || b->IsHidden() || b->IsInlineMarker() || !b->E || IsFloatRun(b)) continue;
    if (b->VAlign != TVAlign::vaBaseLine && b->VAlign != TVAlign::vaSub &&
        b->VAlign != TVAlign::vaSuper)
      continue;
    float a = b->Ascent, d = b->Descent();
    const TElement* outer = b->E->Parent();
    if (b->IsText()) {
      if (Has(b, F::trfBlank) && CollapsesWhiteSpace(b->WhiteSpace())) continue;
      float lh = b->LogicalHeight, up = 0, down = 0;
      if (SpecifiedLineHeight(b->E, lh)) {
        LeadedBox(a, d, lh, up, down);
        a = up;
        d = down;
      }
    }
    float off = b->VAlign == TVAlign::vaSuper ? BaselineShift(b)
                : b->VAlign == TVAlign::vaSub ? -BaselineShift(b)
                                              : 0;
    for (; outer && outer != E; outer = outer->Parent()) off += OwnBaselineShift(outer);
    if (!outer) continue;
    Up = std::max(Up, a + off);
    Down = std::max(Down, d - off);
  }
}

float OwnBaselineShift(const TElement* E) {
  const TElement* outer = E->Parent() ? E->Parent() : E;
  const TVAlign v = DeclaredVerticalAlign(E);
  switch (v) {
    case TVAlign::vaSub:
      return -(OwnerFontSize(outer) / 5 + 1);
    case TVAlign::vaSuper:
      return OwnerFontSize(outer) / 3 + 1;
    case TVAlign::vaMiddle:
    case TVAlign::vaTextTop:
    case TVAlign::vaTextBottom: {
      const THtFont* f = StyleFont(E->BaseStyle());
      if (!f || f->Size() == 0) return 0;
      float lh = f->LineHeight, up = 0, down = 0;
      SpecifiedLineHeight(E, lh);
      LeadedBox(f->Ascent, f->Descent, lh, up, down);
      if (v == TVAlign::vaMiddle) {
        // (Its middle with what it holds.)
        SubtreeExtent(E, up, down, up, down);
        return HalfXHeight(E) - (up - down) / 2;
      }
      float a = 0, d = 0;
      FontBoxOf(outer, a, d);
      return v == TVAlign::vaTextTop ? a - up : down - d;
    }
    default:
      return 0;
  }
}

// The inline box that run B's own box stands in (null: the container's line),
// whose baseline and font its alignment is taken against. Text is aligned as
// the inline box it is in.
const TElement* OuterBoxOf(const THtLineBlock* B, const TElement* Owner) {
  const TElement* e = B->E;
  if (e && e->IsText()) e = e->Parent();
  if (!e || e == Owner) return nullptr;
  const TElement* p = e->Parent();
  return IsInlineBoxOf(p, Owner) ? p : nullptr;
}

}  // namespace

float InlineBoxBaseline(const TElement* E, const TElement* Owner) {
  float o = 0;
  for (; IsInlineBoxOf(E, Owner); E = E->Parent()) o += OwnBaselineShift(E);
  return o;
}

bool IsFloatRun(const THtLineBlock* B) {
  const TBaseElementStyle* s = B->E ? B->E->BaseStyle() : nullptr;
  return Has(B, F::trfOutofFlow) && s && s->Float() != TFloat::fNone &&
         s->Float() != TFloat::fFootNote;
}

TFlow::TFlow(TElement* AContainer) : Lines(1), Owner(AContainer) {}

void TFlowDelete::operator()(TFlow* Flow) const noexcept {
  delete Flow;
}

THtLineBlock* TElement::SelfFlowFirstBlock() const {
  return SelfFlow ? SelfFlow->FirstBlock : nullptr;
}

void TElement::ResetSelfFlow() {
  if (SelfFlow) SelfFlow->Reset();
}

// The chain across flows: a block container's run leads into its own flow's chain,
// and the end of a flow's chain goes on after its container's run.
THtLineBlock* THtLineBlock::Next() const {
  if (E && E->SelfFlow && E->SelfFlow->FirstBlock && E->FirstRun() == this)
    return E->SelfFlow->FirstBlock;
  if (FNextBlock) return FNextBlock;
  for (TElement* c = E ? FlowContainer(E) : nullptr; c; c = FlowContainer(c)) {
    if (c->LineBlocks.Count() == 0) continue;
    if (THtLineBlock* n = c->LineBlocks.GetBlock(c->LineBlocks.Count() - 1)->NextBlock()) return n;
  }
  return nullptr;
}

THtLineBlock* THtLineBlock::Last() const {
  const THtLineBlock* b = this;
  for (int guard = 0; guard < 100000; ++guard) {
    const TElement* e = b->E;
    if (!e || !e->SelfFlow || !e->SelfFlow->LastBlock || e->FirstRun() != b) break;
    b = e->SelfFlow->LastBlock;
    while (b->NextBlock()) b = b->NextBlock();
  }
  return const_cast<THtLineBlock*>(b);
}

THtLineBlock* THtLineBlock::Previous() const {
  if (FPreviousBlock) return FPreviousBlock->Last();
  for (TElement* c = E ? FlowContainer(E) : nullptr; c; c = FlowContainer(c)) {
    THtLineBlock* first = c->FirstRun();
    if (first && first->PreviousBlock()) return first->PreviousBlock()->Last();
  }
  return nullptr;
}

TFlow::TLinePass::TLinePass(const TElement* Owner) {
  const TBaseElementStyle* os = RunStyle(Owner);
  TabStops = os ? os->TabStops() : nullptr;
}

int32_t TFlow::OwnersTextIndent() const {
  const TBaseElementStyle* s = RunStyle(Owner);
  if (!s) return 0;
  TMeasure m = s->TextIndent();
  m.Parent = &Owner->InnerWidth;
  int32_t indent = RoundI(m.ToPixels());
  // A marker inside the content box takes the first 20 pixels of the first line.
  if (s->Display() == D::dsListItem &&
      s->ListStylePosition() == TCSSListStylePosition::lspInside &&
      s->ListStyleType() != TListStyleType::lstNone)
    indent += 20;
  return indent;
}

void TFlow::Reset() {
  LayoutChanged();
  TextIndent = OwnersTextIndent();
  MaxContentWidth = MinWidth = RunMinWidth = LineMaxWidth = float(TextIndent);
  LineFloatWidth = 0;
  FirstBlock = LastBlock = nullptr;
  FLastInFlowKnown = false;
  FProcessedAhead = -1;
  ContentWidth = TextIndent;
  ContentRect = TRectF{};
}

THtLineBlock* TFlow::LastInFlowFrom(THtLineBlock* Run) {
  while (Run && (Run->IsInlineMarker() || Has(Run, F::trfOutofFlow))) Run = Run->PreviousBlock();
  return Run;
}

namespace {

// The horizontal paddings and margins of E that its style gives in
// percentages, in pixels as they were last resolved.
float PercentEdgesX(const TElement* E) {
  const TBaseElementStyle* s = E && !E->IsText() ? E->BaseStyle() : nullptr;
  if (!s) return 0;
  using G = TCSSGeneralProperty;
  float v = 0;
  if (s->RelativeProps.contains(G::cgPadding)) {
    if (s->PaddingLeft().TakesPercentage()) v += E->FPaddingLeft;
    if (s->PaddingRight().TakesPercentage()) v += E->FPaddingRight;
  }
  if (s->RelativeProps.contains(G::cgMargin)) {
    if (s->MarginLeft().TakesPercentage()) v += E->MarginLeft;
    if (s->MarginRight().TakesPercentage()) v += E->MarginRight;
  }
  return std::isfinite(v) ? v : 0;
}

}  // namespace

bool TFlow::AddBlock(THtLineBlock* ABlock) {
  // A run from an earlier pass leaves the chain it was in (also when it is
  // dropped now), so no run keeps links to runs that may go away.
  if (ABlock == FLastInFlow || ABlock == LastBlock) FLastInFlowKnown = false;
  ABlock->RemoveFromFlow();
  FProcessedAhead = -1;
  THtLineBlock* last = FLastInFlowKnown ? FLastInFlow : LastInFlowFrom(LastBlock);
  FLastInFlow = last;
  FLastInFlowKnown = true;
  if (Has(ABlock, F::trfCollapsible) &&
      (!last || Has(last, F::trfCollapsible) || Has(last, F::trfBlock) || last->IsLineBreak())) {
    ABlock->LogicalWidth = 0;
    const bool breaks = Has(ABlock, F::trfBreakBefore) || Has(ABlock, F::trfBreakAfter);
    if (!breaks || !last || Has(last, F::trfBreakAfter) || Has(last, F::trfBlock) ||
        last->IsLineBreak() || Has(last, F::trfCollapsible)) {
      ABlock->Flags.include(F::trfHidden);
      return false;
    }
  }
  if (last && ABlock->IsText() && last->IsText()) {
    // Text of one font goes on across the boxes of inline elements without
    // edges: the earlier run takes the kerning between the two, as browsers
    // shape such text in one piece (only the inline boxes' markers between).
    bool joined = true;
    for (const THtLineBlock* m = LastBlock; joined && m != last; m = m->PreviousBlock())
      joined = m && m->IsInlineMarker() && m->LogicalWidth == 0 &&
               m->VAlign == TVAlign::vaBaseLine && m->E && !m->E->HasAttribute(u"dir") &&
               m->E->Tag() != u"bdi";
    auto* a = joined ? dynamic_cast<TTextElement*>(last->E) : nullptr;
    auto* b = a ? dynamic_cast<TTextElement*>(ABlock->E) : nullptr;
    if (const float k = b ? a->KerningAcross(*last, *b, *ABlock) : 0; k != 0) {
      last->LogicalWidth += k;
      LineMaxWidth += k;
      RunMinWidth += k;
    }
  }
  if (Has(ABlock, F::trfBlock) && !Has(ABlock, F::trfOutofFlow)) {
    // Collapsible white space before a block goes.
    while (LastBlock && Has(LastBlock, F::trfCollapsible)) {
      THtLineBlock* b = LastBlock;
      RunMinWidth -= Width(b);
      LineMaxWidth -= Width(b);
      b->Flags.include(F::trfHidden);
      LastBlock = b->PreviousBlock();
      if (FirstBlock == b) FirstBlock = nullptr;
      b->RemoveFromFlow();
      FLastInFlowKnown = false;
    }
  }
  if (LastBlock)
    LastBlock->SetNextBlock(ABlock);
  else
    FirstBlock = ABlock;
  LastBlock = ABlock;
  if (!ABlock->IsInlineMarker() && !Has(ABlock, F::trfOutofFlow)) {
    FLastInFlow = ABlock;
    FLastInFlowKnown = true;
  }

  if (ABlock->IsLineBreak()) {
    MinWidth = std::max(MinWidth, RunMinWidth);
    MaxContentWidth = std::max(MaxContentWidth, LineMaxWidth);
    RunMinWidth = LineMaxWidth = LineFloatWidth = 0;
  }
  TElement* e = ABlock->E;
  const float d = e ? e->InnerDeltaX() + e->OuterDeltaX() : 0;
  const bool isFloat = IsFloatRun(ABlock);
  if (!ABlock->IsText() && !ABlock->IsInlineMarker() &&
      (!Has(ABlock, F::trfOutofFlow) || isFloat) && AddFlexItemWidths(e, d))
    return true;
  if (Has(ABlock, F::trfBlock) && !isFloat) {
    if (Has(ABlock, F::trfOutofFlow)) return true;
    // (Within the block's min and max widths; its percentage paddings and
    // margins are of the width being found, and count for nothing in its
    // narrowest.)
    RunMinWidth =
        std::max(RunMinWidth, WithinWidthLimits(e, e->MinContentWidth()) + d - PercentEdgesX(e));
    MinWidth = std::max(MinWidth, RunMinWidth);
    RunMinWidth = 0;
    // A block's run is as wide as the last layout made it unless its width is
    // fixed: only its content widths count then.
    const float run = e->SizeFlags.contains(TCSSSizeFlag::sfFixedWidth) ? ABlock->XSize() : 0;
    MaxContentWidth = std::max({MaxContentWidth, run, WithinWidthLimits(e, e->MaxContentWidth()) + d,
                                LineMaxWidth, LineFloatWidth});
    LineMaxWidth = LineFloatWidth = 0;
    return true;
  }
  if (Has(ABlock, F::trfOutofFlow) && !isFloat) return true;
  // A tab ends at its stop: its own width is added below.
  if (Has(ABlock, F::trfTab))
    LineMaxWidth =
        std::max(RunMinWidth, CustomTabStop(ABlock, ABlock, LineMaxWidth)) - Width(ABlock);
  float a, b;
  const D disp = DisplayOf(e);
  if (ABlock->IsText() || !IsAtomicDisplay(disp)) {
    const TBaseElementStyle* s = RunStyle(e);
    const TCSSWordBreak wb = s ? s->WordBreak() : TCSSWordBreak::wbNormal;
    const bool wraps = Wraps(ABlock->WhiteSpace());
    // (overflow-wrap: break-word leaves the minimum alone; anywhere does not.)
    const bool anywhere = s && s->WordWrap() == TCSSWordWrap::wwAnywhere;
    a = ((wb == TCSSWordBreak::wbBreakWord || wb == TCSSWordBreak::wbBreakAll || anywhere) && wraps)
            ? 0
            : Width(ABlock);
    b = Width(ABlock);
    if (isFloat) LineFloatWidth += std::max(Width(ABlock), e->MaxContentWidth() + d);
  } else {
    a = e->MinContentWidth() + d;
    b = std::max(a, e->MaxContentWidth() + d);
  }
  LineMaxWidth += b;
  if (isFloat) return true;
  const TBaseElementStyle* os = RunStyle(Owner);
  const TWhiteSpace ows = os ? os->WhiteSpace : TWhiteSpace::wsNormal;
  const bool noBreakBefore =
      !Has(ABlock, F::trfBreakBefore) || (last && Has(last, F::trfProhibitRightBreak));
  const bool noBreakAfter =
      Has(ABlock, F::trfProhibitLeftBreak) || !last || !Has(last, F::trfBreakAfter);
  if (ows == TWhiteSpace::wsNowrap || ows == TWhiteSpace::wsPre ||
      (noBreakBefore && noBreakAfter)) {
    RunMinWidth += a;
  } else {
    MinWidth = std::max(MinWidth, RunMinWidth);
    RunMinWidth = a;
  }
  return true;
}

void TFlow::UpdateMinMax() {
  for (THtLineBlock* b = LastBlock; b && b != FirstBlock; b = b->PreviousBlock()) {
    if (Has(b, F::trfOutofFlow)) continue;
    if (Has(b, F::trfCollapsible)) {
      RunMinWidth -= Width(b);
      LineMaxWidth -= Width(b);
      b->LogicalWidth = 0;
      b->Flags.include(F::trfHidden);
      continue;
    }
    if (!b->IsInlineMarker()) break;
  }
  MinWidth = std::max(MinWidth, RunMinWidth);
  LineMaxWidth = std::max(LineMaxWidth, LineFloatWidth);
  MaxContentWidth = std::max(MaxContentWidth, LineMaxWidth);
  const TBaseElementStyle* s = Owner->BaseStyle();
  if (s && s->Float() != TFloat::fNone) {
    const TMeasure w = s->Width();
    if (!w.GetAuto() && !w.Relative()) MaxContentWidth = std::min(MaxContentWidth, w.ToPixels());
  }
  // A replaced box of a given width measures as that width, whatever it holds
  // (its minimum too, unless the width depends on the container; a percentage
  // without its base yet caps nothing).
  if (s && Owner->IsReplacedElement()) {
    const TMeasure w = s->Width();
    const float px = w.GetAuto() ? 0 : w.ToPixels();
    if (!w.GetAuto() && (!w.Relative() || px > 0)) {
      MaxContentWidth = std::min(MaxContentWidth, px);
      if (!w.Relative()) MinWidth = std::min(MinWidth, px);
    }
  }
}

void TFlow::BeforeCalcLayout() {
  LayoutChanged();
  FLastInFlowKnown = false;
  while (LastBlock && LastBlock->IsHidden() && LastBlock != FirstBlock)
    LastBlock = LastBlock->PreviousBlock();
  // White space that ended a line of the last layout may stand inside one now
  // (a flex item is laid out at several widths): the lines mark it again.
  for (THtLineBlock* b = FirstBlock; b; b = b == LastBlock ? nullptr : b->NextBlock())
    if (b->LogicalWidth < 0 && !b->IsInlineMarker()) b->LogicalWidth = -b->LogicalWidth;
  FirstNonPrintedBlock = FirstBlock;
  FProcessedAhead = -1;
  Line = 0;
  Lines.assign(1, THtLineInfo{});
  PenX = float(TextIndent);
  StartY = 0;
  ContentBottom = 0;
}

PHtLineInfo TFlow::GetLine(int32_t Index) {
  if (Index < 0 || Index >= LineCount()) throw EListError(u"flow line index out of range");
  return &Lines[size_t(Index)];
}

void TFlow::NextLine() {
  THtLineInfo& cur = Lines[size_t(Line)];
  PenY += cur.Height + cur.BottomMargin;
  ContentBottom = std::max(ContentBottom, PenY);
  const THAlign align = cur.Align;
  ++Line;
  if (size_t(Line) >= Lines.size()) Lines.resize(size_t(Line) + 1);
  THtLineInfo& n = Lines[size_t(Line)];
  n = THtLineInfo{};
  n.Y = PenY;
  n.Align = align;
  PenX = 0;
}

void TFlow::UpdateContentRect(const TRectF& R) {
  ContentRect.Left = std::min(ContentRect.Left, std::trunc(R.Left));
  ContentRect.Top = std::min(ContentRect.Top, std::trunc(R.Top));
  ContentRect.Right = std::max(ContentRect.Right, std::ceil(R.Right));
  ContentRect.Bottom = std::max(ContentRect.Bottom, R.Bottom);
}

void TFlow::ShiftLine(int32_t Index, float dx, float dy) {
  if (Index < 0 || Index >= LineCount()) return;
  LayoutChanged();
  for (THtLineBlock* b = Lines[size_t(Index)].FirstBox; b && b->Line == Index; b = b->NextBlock()) {
    b->Left += dx;
    b->Top += dy;
    if (!b->IsText() && !b->IsInlineMarker() && b->E) b->E->OffsetRects(dx, dy);
  }
}

TElement* TFlow::GetLineElement(int32_t ALine, float x) const {
  TElement* best = nullptr;
  float bestD = 10000;
  for (int32_t i = 0; i < Owner->Count(); ++i) {
    TElement* c = Owner->Element(i);
    const TBaseElementStyle* s = c->BaseStyle();
    if (s && (s->Position() == TElementPosition::epAbsolute ||
              s->Position() == TElementPosition::epFixed ||
              s->Position() == TElementPosition::epRunning))
      continue;
    if (!c->Visible() || !c->FirstRun()) continue;
    if (ALine < c->StartLine() || ALine > c->EndLine()) continue;
    const TRectF r = c->Rects(ALine - c->StartLine());
    const float d = x < r.Left ? r.Left - x : (x > r.Right ? x - r.Right : 0);
    if (d <= bestD && (!best || d < bestD)) {
      best = c;
      bestD = d;
    }
    if (d == 0) break;
  }
  return best;
}

float TFlow::LineWidthAt(bool WithFloats, float Height) const {
  float w0 = BaseLineWidth();
  if (WithFloats && Owner->FloatMap()) {
    float l = 0, r = 0;
    const float avail = Owner->FloatMap()->AvailableWidth(PenY, Height, l, r);
    w0 -= float(RoundI(Owner->InnerWidth - avail));
  }
  return std::max(0.0f, w0);
}

float TFlow::CustomTabStop(THtLineBlock* LB, THtLineBlock* LastBox, float X) {
  const TBaseElementStyle* s = RunStyle(Owner);
  float interval = 0;
  if (s && s->Declares(TCSSProperty::cspTabInterval))
    interval = FiniteLength(s->TabInterval().ToPixels());
  enum { kLeft, kRight, kCenter, kDecimal } kind = kLeft;
  float stop = -1;
  // (Outside a pass, while box building measures the chain, from the style.)
  if (const TCSSValue* stops = FPass ? FPass->TabStops : s ? s->TabStops() : nullptr) {
    int k = kLeft;
    for (const TCSSToken& t : stops->Tokens) {
      if (t.Name == u"right")
        k = kRight;
      else if (t.Name == u"center")
        k = kCenter;
      else if (t.Name == u"decimal")
        k = kDecimal;
      else if (t.Name == u"left")
        k = kLeft;
      else {
        TMeasure m;
        m.Parse(t.Name);
        // Stops beyond any layout (1e60px) stay within it.
        const float p = FiniteLength(m.ToPixels());
        if (p > X) {
          stop = p;
          kind = decltype(kind)(k);
          break;
        }
      }
    }
  }
  if (stop < 0) {
    kind = kLeft;
    if (interval > 1)
      stop = (std::trunc((X - 1) / interval) + 1) * interval;
    else
      return X;
  }
  if (kind == kDecimal && FPass) FPass->DecimalTabPending = true;
  if (kind == kRight || kind == kCenter) {
    float w = 0;
    for (THtLineBlock* b = LB->NextBlock(); b; b = b->NextBlock()) {
      if (Has(b, F::trfTab)) break;
      if (b->InFlow()) w += Width(b);
      if (b == LastBox) break;
    }
    return kind == kRight ? std::max(X, stop - w) : std::max(X, stop - w / 2);
  }
  return std::max(X, stop);
}

float TFlow::DecimalAlignOffset(THtLineBlock* LB) const {
  auto* t = dynamic_cast<TTextElement*>(LB->E);
  if (!t) return 0;
  const String s = LB->Text();
  int32_t cut = -1;
  const size_t dot = s.find(u'.'), comma = s.find(u',');
  if (dot != String::npos) cut = int32_t(dot);
  if (comma != String::npos) cut = std::max(cut, int32_t(comma));
  if (cut < 0) return 0;
  return t->TextWidth(t->Text(), LB->Start, cut);
}

bool TFlow::AddToLineSize(THtLineInfo& ALine, THtLineBlock* Block, THtLineSize& LS) {
  TElement* e = Block->E;
  const TWhiteSpace ws = Block->WhiteSpace();
  const bool blank = Has(Block, F::trfBlank);
  if ((blank || Block->IsInlineMarker()) && !Block->IsLineBreak() &&
      !(blank && Block->IsText() &&
        (ws == TWhiteSpace::wsNowrap || ws == TWhiteSpace::wsPre || ws == TWhiteSpace::wsPreWrap)))
    return false;
  const TVAlign align = Block->VAlign;
  // (The baseline of the inline box the run's box stands in, above the line's.)
  const TElement* outer = OuterBoxOf(Block, Owner);
  const float o = outer ? InlineBoxBaseline(outer, Owner) : 0;
  const auto* text = Block->IsText() ? dynamic_cast<const TTextElement*>(e) : nullptr;
  if (text && !Block->IsLineBreak() &&
      (align == TVAlign::vaTextTop || align == TVAlign::vaTextBottom)) {
    // Text aligned to the font box of the box around its own: its inline box,
    // with its half-leadings, starts at the top of that box (text-top) or ends
    // at its bottom (text-bottom), and reaches as far as its line height the
    // other way.
    StandAtFontBoxEdge(LS, align == TVAlign::vaTextTop,
                       Block->LogicalHeight + TextLeading(Block, true) + TextLeading(Block, false),
                       outer);
    ALine.Height = LS.InnerHeight();
    return true;
  }
  if (text && (align == TVAlign::vaBaseLine || align == TVAlign::vaSub ||
               align == TVAlign::vaSuper || (align == TVAlign::vaMiddle && !Block->IsLineBreak()))) {
    // Text on the baseline (or moved off it by sub and super, or standing on
    // the baseline of its box aligned to the middle) is an inline box of its
    // own line height with its own half-leadings.
    const float a = Block->Ascent;
    // (The font's descent, and as much more as a fallback font's line reaches
    // lower, which the run's height holds beside the font's.)
    const float d =
        text->Font
            ? text->Font->Descent +
                  std::max(0.0f, Block->Descent() - (text->Font->LineHeight - text->Font->Ascent))
            : Block->Descent();
    float lh = Block->LogicalHeight;
    // (A forced break stands in its line as the text of its inline box does,
    // with that box's line height.)
    if (!SpecifiedLineHeight(e, lh) && Block->IsLineBreak() && e->Parent())
      SpecifiedLineHeight(e->Parent(), lh);
    float up = 0, down = 0;
    LeadedBox(a, d, lh, up, down);
    const float shift = align == TVAlign::vaMiddle ? InlineBoxBaseline(e->Parent(), Owner)
                        : o + (align == TVAlign::vaBaseLine ? 0
                               : align == TVAlign::vaSuper  ? BaselineShift(Block)
                                                            : -BaselineShift(Block));
    LS.Ascent = std::max(LS.Ascent, up + shift);
    LS.Descent = std::max(LS.Descent, down - shift);
    ALine.Height = LS.InnerHeight();
    return true;
  }
  float lh = Block->LogicalHeight;
  if (text) SpecifiedLineHeight(e, lh);
  LS.Inner = std::max(LS.Inner, lh);
  if (e && !Block->IsText()) LS.Outer = std::max(LS.Outer, e->CalcHeight());
  const bool atomic = !Block->IsText() && e &&
                      OneOf(DisplayOf(e), {D::dsInlineBlock, D::dsInlineFlex, D::dsInlineTable});
  switch (align) {
    case TVAlign::vaBaseLine:
      LS.Ascent = std::max(LS.Ascent, Block->Ascent + o);
      LS.Descent = std::max(LS.Descent, Block->Descent() - o);
      // An atomic box's run spans its margin box already (its ascent runs from the top
      // margin edge to the baseline): its margins are not added again.
      if (atomic) {
        LS.MarginAscent = std::max(LS.MarginAscent, Block->Ascent + o);
        LS.MarginDescent = std::max(LS.MarginDescent, Block->Descent() - o);
      }
      break;
    case TVAlign::vaSub:
      LS.Ascent = std::max(LS.Ascent, Block->Ascent + o - BaselineShift(Block));
      LS.Descent = std::max(LS.Descent, Block->Descent() - o + BaselineShift(Block));
      break;
    case TVAlign::vaSuper:
      LS.Ascent = std::max(LS.Ascent, Block->Ascent + o + BaselineShift(Block));
      LS.Descent = std::max(LS.Descent, Block->Descent() - o - BaselineShift(Block));
      break;
    case TVAlign::vaTextTop:
    case TVAlign::vaTextBottom:
      // The box's top (bottom) margin edge on the top (bottom) of the font box
      // of the box around it: the rest of it reaches below (above) the baseline.
      if (!Block->IsText())
        StandAtFontBoxEdge(LS, align == TVAlign::vaTextTop, Block->LogicalHeight, outer);
      if (align == TVAlign::vaTextBottom && atomic)
        LS.BelowBottom = std::max(LS.BelowBottom, e->MarginBottom);
      if (align == TVAlign::vaTextTop && atomic)
        LS.AboveTop = std::max(LS.AboveTop, e->MarginTop);
      break;
    case TVAlign::vaTop:
      LS.TopHeight = std::max(LS.TopHeight, lh);
      break;
    case TVAlign::vaBottom:
      LS.BottomHeight = std::max(LS.BottomHeight, lh);
      if (atomic) LS.BelowBottom = std::max(LS.BelowBottom, e->MarginBottom);
      break;
    case TVAlign::vaMiddle:
      if (!Block->IsLineBreak()) {
        float above = 0, below = 0, inset = 0;
        MiddleBox(Block, above, below, inset);
        LS.Ascent = std::max(LS.Ascent, above + o);
        LS.Descent = std::max(LS.Descent, below - o);
      }
      break;
    default:
      break;
  }
  ALine.Height = LS.InnerHeight();
  if (!Block->IsText() && AvoidsFloats(Owner))
    ContentBottom = std::max(ContentBottom, LS.MarginHeight());
  return true;
}

bool TFlow::NeedsStrut(THtLineBlock* FirstBox, THtLineBlock* LastBox) const {
  // In quirks mode a line is as high as what it holds.
  if (!Owner || Owner->IsText() || Owner->IsQuirksMode()) return false;
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    if (IsLineContent(b)) return true;
    if (b == LastBox) break;
  }
  return false;
}

bool TFlow::LineHoldsContent(int32_t Index) const {
  if (Index < 0 || Index >= LineCount()) return false;
  const THtLineInfo& l = Lines[size_t(Index)];
  if (l.IsBlock) return true;
  for (const THtLineBlock* b = l.FirstBox; b && b->Line == Index; b = b->NextBlock())
    if (IsLineContent(b)) return true;
  return false;
}

int32_t TFlow::LineBefore(int32_t Index) const {
  int32_t i = std::min(Index, LineCount()) - 1;
  for (; i >= 0; --i) {
    const THtLineInfo& l = Lines[size_t(i)];
    if (l.IsBlock || l.Height + l.BottomMargin > 0 || LineHoldsContent(i)) break;
  }
  return i;
}

void TFlow::AddStrut(THtLineSize& LS) {
  // Every line box starts with the container's own font and line height, an
  // inline box of no width: a line of smaller text (or of a picture) is
  // still as high as a line of the container's text. (Worked out once a pass.)
  float a, d;  // (worked out with the strut)
  OwnerFontBox(a, d);
  LS.Ascent = std::max(LS.Ascent, FPass->StrutAscent);
  LS.Descent = std::max(LS.Descent, FPass->StrutDescent);
}

void TFlow::StandAtFontBoxEdge(THtLineSize& LS, bool Top, float Height, const TElement* Outer) {
  float a, d, o = 0;
  OwnerFontBox(a, d);
  if (Outer) {
    FontBoxOf(Outer, a, d);
    o = InlineBoxBaseline(Outer, Owner);
  }
  if (Top) {
    LS.Ascent = std::max(LS.Ascent, a + o);
    LS.Descent = std::max(LS.Descent, Height - a - o);
  } else {
    LS.Ascent = std::max(LS.Ascent, Height - d + o);
    LS.Descent = std::max(LS.Descent, d - o);
  }
}

void TFlow::OwnerFontBox(float& Ascent, float& Descent) {
  TLinePass& p = *FPass;
  if (!p.StrutReady) {
    p.StrutReady = true;
    p.StrutAscent = p.StrutDescent = p.FontAscent = p.FontDescent = 0;
    if (const THtFont* f = StyleFont(RunStyle(Owner))) {
      float lh = f->LineHeight;
      SpecifiedLineHeight(Owner, lh);
      LeadedBox(f->Ascent, f->Descent, lh, p.StrutAscent, p.StrutDescent);
      p.FontAscent = f->Ascent;
      p.FontDescent = f->Descent;
    }
  }
  Ascent = p.FontAscent;
  Descent = p.FontDescent;
}

void TFlow::AddInlineStruts(THtLineBlock* FirstBox, THtLineBlock* LastBox, THtLineSize& LS) {
  // Each inline box on the line counts with its own font and line height, a
  // strut of its own, on every line it spans and whatever it holds there: on
  // its baseline (raised or lowered by sub and super: a sup whose mark is a
  // smaller link raises the line as a plain sup does), its middle where its
  // text's would be, or its edge at the container's font box (text-top,
  // text-bottom); also where it holds nothing but what stands inside a box of
  // its own (a smaller inline box, a forced break).
  const TElement* counted[8] = {};
  size_t n = 0;
  const auto count = [&](const TElement* e) {
    for (size_t i = 0; i < n; ++i)
      if (counted[i] == e) return;
    if (n < std::size(counted)) counted[n++] = e;
    const THtLineBlock* open = e->FirstRun();
    const THtFont* f = StyleFont(e->BaseStyle());
    if (!open || !f || f->Size() == 0) return;
    float lh = f->LineHeight, up = 0, down = 0;
    SpecifiedLineHeight(e, lh);
    LeadedBox(f->Ascent, f->Descent, lh, up, down);
    switch (open->VAlign) {
      case TVAlign::vaBaseLine:
      case TVAlign::vaSub:
      case TVAlign::vaSuper:
      case TVAlign::vaMiddle:
      case TVAlign::vaTextTop:
      case TVAlign::vaTextBottom: {
        // (On its own baseline, which the boxes around it moved.)
        const float shift = InlineBoxBaseline(e, Owner);
        LS.Ascent = std::max(LS.Ascent, up + shift);
        LS.Descent = std::max(LS.Descent, down - shift);
        break;
      }
      default:
        break;
    }
  };
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    if (const TElement* e = b->E; e && b->InFlow() && !IsFloatRun(b)) {
      // (The inline boxes around the run, up to the container.)
      for (const TElement* p = b->IsInlineMarker() && !e->IsText() ? e : e->Parent();
           p && p != Owner && !p->IsText() && DisplayOf(p) == D::dsInline &&
           p->LineBlocks.Count() >= 2;
           p = p->Parent())
        count(p);
    }
    if (b == LastBox) break;
  }
}

void TFlow::CalcLineMetrics(THtLineBlock* FirstBox, THtLineBlock* LastBox, THtLineSize& LS) {
  if (NeedsStrut(FirstBox, LastBox)) {
    AddStrut(LS);
    AddInlineStruts(FirstBox, LastBox, LS);
  }
  // A box aligned to the line's top that is taller than what stands on the
  // baseline makes the line reach lower, the baseline's boxes staying at its
  // top; one aligned to its bottom makes it reach higher.
  if (LS.TopHeight > LS.Ascent + LS.Descent) LS.Descent = LS.TopHeight - LS.Ascent;
  if (LS.BottomHeight > LS.Ascent + LS.Descent) LS.Ascent = LS.BottomHeight - LS.Descent;
  // What else is taller makes the line taller on both sides.
  LS.Inner = std::max(LS.Inner, LS.Ascent + LS.Descent);
  const float dd = LS.Inner - (LS.Ascent + LS.Descent);
  if (dd != 0) {
    LS.Ascent += dd / 2;
    LS.Descent += dd / 2;
  }
  if (LS.Descent < 0) {
    LS.Ascent += LS.Descent;
    LS.Descent = 0;
  }
  if (LS.Ascent < 0) {
    LS.Descent += LS.Ascent;
    LS.Ascent = 0;
  }
  LS.AboveTop = std::max(LS.AboveTop, LS.MarginAscent - LS.Ascent);
  LS.BelowBottom = std::max(LS.BelowBottom, LS.MarginDescent - LS.Descent);
  const float e = LS.Outer - (LS.Ascent + LS.Descent + LS.AboveTop + LS.BelowBottom);
  if (e > 0) {
    LS.AboveTop += e / 2;
    LS.BelowBottom += e / 2;
  }
  THtLineInfo& l = Lines[size_t(Line)];
  l.Height = LS.Ascent + LS.Descent;
  l.Ascent = LS.Ascent;
  l.TopMargin = LS.AboveTop;
  l.BottomMargin = LS.BelowBottom;
}

void TFlow::JustifyLine(THtLineBlock* FirstBox, THtLineBlock* LastBox, float LineSpace,
                        int32_t StartX) {
  THtLineInfo& l = Lines[size_t(Line)];
  l.LeftOffset = RoundI(Owner->GetLeft(PenY, PenY + l.Height));
  l.RightOffset = RoundI(Owner->GetRight(PenY, PenY + l.Height));
  // The last run that takes part: trailing spaces and end markers do not.
  THtLineBlock* last = LastBox;
  while (last != FirstBox && (Has(last, F::trfSpace) || Has(last, F::trfInlineEnd)))
    last = last->PreviousBlock();
  // Each space of the line takes the same share of the free room, over the
  // width it was measured with (its kerning with the next letter kept).
  const auto spaces = [](const THtLineBlock* b) {
    return Has(b, F::trfBlank) && CollapsesWhiteSpace(b->WhiteSpace()) ? 1.0f : float(std::max(1, b->Count));
  };
  float n = 0, t = float(StartX);
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    if (b->InFlow() && !Has(b, F::trfBlock)) {
      t += Width(b);
      if (Has(b, F::trfSpace)) n += spaces(b);
    }
    if (b == last) break;
  }
  if (n <= 0) return;
  const float indent = Line == 0 ? float(TextIndent) : 0;
  const float share = (LineSpace - float(l.LeftOffset) - float(l.RightOffset) - indent - t) / n;
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    if (b->InFlow() && Has(b, F::trfSpace)) {
      const float w = std::max(0.0f, Width(b) + share * spaces(b));
      b->LogicalWidth = b->LogicalWidth < 0 ? -w : w;
    }
    if (b == last) break;
  }
}

namespace {

// The width the text measured its space run at Start with (the kerning with
// the character after it included), or -1 where it has no such run.
float MeasuredSpaceWidth(const TTextElement* T, int32_t Start) {
  const THtTextRuns& runs = T->TextRuns;
  int32_t lo = 0, hi = runs.Count() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const THtTextRun* r = runs.GetRun(mid);
    if (r->Start == Start)
      return r->Flags.contains(F::trfSpace) && !r->Flags.contains(F::trfHidden) ? r->LogicalWidth
                                                                                : -1.0f;
    if (r->Start < Start)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1.0f;
}

}  // namespace

void TFlow::RestoreSpaceWidths(THtLineBlock* Start) {
  for (THtLineBlock* b = Start; b; b = b->NextBlock()) {
    if (!Has(b, F::trfSpace) || b->IsHidden()) continue;
    auto* t = dynamic_cast<TTextElement*>(b->E);
    if (!t || !t->Font) continue;
    const float sign = b->LogicalWidth < 0 ? -1.0f : 1.0f;
    float w;
    const float measured = Has(b, F::trfTab) ? -1.0f : MeasuredSpaceWidth(t, b->Start);
    if (measured >= 0) {
      b->LogicalWidth = sign * measured;
      continue;
    }
    if (Has(b, F::trfTab))
      w = float(b->Count) * 24;
    else if (Has(b, F::trfBlank) && CollapsesWhiteSpace(b->WhiteSpace()))
      w = t->Font->SpaceWidth + t->TextStyle.LetterSpacing * float(b->Count);
    else
      w = (t->Font->SpaceWidth + t->TextStyle.LetterSpacing) * float(b->Count);
    if (Has(b, F::trfBlank) && CollapsesWhiteSpace(b->WhiteSpace())) w += t->TextStyle.WordSpacing;
    b->LogicalWidth = sign * w;
  }
}

void TFlow::ResolveBidi(THtLineBlock* FirstBox, THtLineBlock* LastBox) {
  using B = THtTextRunBidi;
  const TBaseElementStyle* os = RunStyle(Owner);
  const B p = os && os->CalculatedDirection == TCSSDirection::cdRTL ? B::bdRTL : B::bdLTR;
  std::vector<THtLineBlock*> runs;
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    runs.push_back(b);
    if (b == LastBox) break;
  }
  auto weak = [](B x) { return x == B::bdNeutral || x == B::bdWeakLRT; };
  // Neutral and weak runs between two runs of one direction take it.
  B prevStrong = p;
  for (size_t i = 0; i < runs.size(); ++i) {
    THtLineBlock* r = runs[i];
    if (!weak(r->Bidi)) {
      prevStrong = r->Bidi;
      continue;
    }
    B nextStrong = p;
    for (size_t j = i + 1; j < runs.size(); ++j)
      if (!weak(runs[j]->Bidi)) {
        nextStrong = runs[j]->Bidi;
        break;
      }
    if (r->Bidi == B::bdWeakLRT && prevStrong != B::bdRTL) continue;
    r->Bidi = nextStrong == prevStrong ? prevStrong : p;
  }
  // Numbers left weak read left to right.
  for (THtLineBlock* r : runs)
    if (r->Bidi == B::bdWeakLRT) r->Bidi = B::bdLTR;
}

void TFlow::PlaceFloat(THtLineBlock* R, float LineWidth, const THtLineSize& LS) {
  TElement* e = R->E;
  // After empty blocks that margins collapse through, the float stands where
  // the line it is met on goes: below their margins collapsed into one (into
  // the container's top margin, at the flow's start), not below each of them.
  float pen = PenY;
  if (const int32_t up = Owner->CollapseThroughEmpty(this, 0, true); up > 0) pen -= float(up);
  R->Top = std::max(pen, FPass->FloatTop);
  R->Left = 0;
  MarkProcessed(R);
  // The box moves to its run first: its width (right less left) is then taken
  // where it stands in this layout, not where the last one put it, and a float
  // that fills its line exactly fits or does not fit the same way every time.
  e->OffsetRects(R->Left - e->OuterRect.Left, R->Top - e->OuterRect.Top);
  e->CalcLayout();
  R->LogicalWidth = e->CalcWidth();
  R->LogicalHeight = e->CalcHeight();
  if (R->LogicalWidth > LineWidth - PenX + kFloatFitSlack)
    R->Top = std::max(R->Top, pen + LS.MarginHeight());
  // Beside the floats already there.
  TBlockFloats& map = Owner->GetFloatMap();
  map.Width = float(RoundI(Owner->InnerWidth));
  float l = 0, r = 0;
  const bool right = e->BaseStyle()->Float() == TFloat::fRight;
  const uint8_t clear = ClearSides(e);
  const float top = map.FindSpace(R->LogicalWidth, R->Top, R->LogicalHeight, e, l, r,
                                  (clear & 1) != 0, (clear & 2) != 0);
  R->Top = top;
  R->Left = right ? Owner->InnerWidth - r - R->LogicalWidth : l;
  e->PositionElement(R);
  map.AddFloat(e, false);
  FPass->FloatTop = std::max(FPass->FloatTop, R->Top);
  Owner->ContentWidth = std::max(Owner->ContentWidth, e->OuterRect.Right);
  Owner->ContentHeight = std::max(Owner->ContentHeight, e->OuterRect.Bottom);
  MinWidth =
      std::max(MinWidth, std::ceil(e->MinContentWidth() + e->InnerDeltaX() + e->OuterDeltaX()));
}

float TFlow::ClearedY(float Y, uint8_t Sides) const {
  TBlockFloats* map = Owner->FloatMap();
  if (!map || !Sides) return Y;
  // Below the floats of the cleared sides only: those of the other side, however
  // wide, are for the block's lines to go beside or below.
  float y = Y;
  if (Sides & 1) y = std::max(y, map->Left.ClearTop());
  if (Sides & 2) y = std::max(y, map->Right.ClearTop());
  return y;
}

void TFlow::PlaceBesideFloats(const TElement* B, float LineSpace, float Height, float& Left,
                              float& Right) {
  const float h = std::max(1.0f, Height);
  Left = Owner->GetLeft(PenY, PenY + h);
  Right = Owner->GetRight(PenY, PenY + h);
  if (Left + Right <= 0) return;
  // Too narrow a room beside the floats: down to where the block fits. (A box
  // of no height and no width of its own fits in no room at all.)
  const float narrowest = NarrowestWidth(B, Owner->InnerWidth);
  if (EmptyOfNoHeight(B) && std::max(0.0f, LineSpace - Left - Right) >= narrowest) return;
  const float need = std::max(1.0f, narrowest);
  if (LineSpace - Left - Right >= need) return;
  float l = 0, r = 0;
  PenY = Owner->GetFloatMap().FindSpace(need, PenY, h, nullptr, l, r, false, false);
  Left = Owner->GetLeft(PenY, PenY + h);
  Right = Owner->GetRight(PenY, PenY + h);
}

void TFlow::CollapseTrailingSpace(THtLineBlock*& R) {
  const TWhiteSpace ws = R->WhiteSpace();
  if (CollapsesWhiteSpace(ws)) {
    if (Has(R, F::trfBlank) && !R->IsLineBreak()) {
      R->LogicalWidth = -Width(R);
      while (R != LastBlock && R->NextBlock() && Has(R->NextBlock(), F::trfBlank) &&
             !R->NextBlock()->IsLineBreak()) {
        R = R->NextBlock();
        R->LogicalWidth = -Width(R);
        R->Line = Line;
      }
    }
  } else if (R->IsLineBreak()) {
    R->LogicalWidth = -Width(R);
  }
}

bool TFlow::HyphenateBlock(THtLineBlock*& R, THtLineBlock*& BreakAfter, float LineWidth) {
  auto* t = dynamic_cast<TTextElement*>(R->E);
  const TCardinalArray pos = FPass->Language->GetHyphenationPositions(R->Text());
  if (pos.empty()) return false;
  const float room = LineWidth - (t->Font ? t->Font->SpaceWidth : 0);
  for (size_t i = pos.size(); i-- > 0;) {
    const int32_t p = int32_t(pos[i]);
    if (p < 2 || p > R->Count) continue;
    if (PenX + t->TextWidth(t->Text(), R->Start, p - 1) <= room) {
      THtLineBlock* second = t->SplitBlockAtChar(R, p - 1);
      if (second == R) continue;
      if (R == LastBlock) {
        LastBlock = second;
        FLastInFlowKnown = false;
      }
      R->Flags.include(F::trfHyphen);
      BreakAfter = second;
      return true;
    }
  }
  BreakAfter = R->PreviousBlock();
  R = R->PreviousBlock();
  return true;
}

bool TFlow::CalcLines() {
  TLinePass pass(Owner);
  const TLinePassScope scope(*this, pass);
  THtLineBlock* start = BeginLinePass();
  if (!start) {
    LastBlocktoPrint = nullptr;
    return false;
  }
  if (FlexLaidOut(Owner)) return CalcFlexLines();
  const TBaseElementStyle* os = RunStyle(Owner);
  if (os && os->WordBreak() == TCSSWordBreak::wbHyphens) {
    const String lang = Owner->Lang();
    if (!lang.empty()) pass.Language = &THtLanguage::GetLanguage(lang);
  }
  if (os && os->TextAlign() == THAlign::thJustify) RestoreSpaceWidths(start);

  TLineScan S;
  S.WS = os ? os->WhiteSpace : TWhiteSpace::wsNormal;
  BeginLine(S);
  for (;;) {
    S.Start = start;
    if (!ScanLine(S)) return S.Result;
    if (S.Restart) {
      S.Restart = false;
      continue;
    }
    if (S.Overflow && !S.Forced && BreakOverflowingLine(S)) continue;
    THtLineBlock* r = S.R;
    KeepLineEnd(r);
    const bool lastLine = S.LastLine || r == LastBlock;
    const float bottomBefore = ContentBottom;
    if (CalcCurrentLine(start, r, S.LS, LineWidthAt(false, 0), 0, lastLine, S.HasRTL))
      S.Result = true;
    // What follows a <br clear> starts below the floats, and the owner holds them.
    const uint8_t clearAfter = S.LineBreak ? ClearSides(S.LineBreak->E) : 0;
    if (clearAfter)
      ContentBottom =
          ClearedY(std::max(ContentBottom, PenY + Lines[size_t(Line)].Height), clearAfter);
    LastBlocktoPrint = r->NextBlock();
    if (FPage.Paged && FinishPagedLine(start, r, bottomBefore)) {
      FinishPass();
      return S.Result;
    }
    if (r == LastBlock || !r->NextBlock()) {
      FinishPass();
      break;
    }
    start = r->NextBlock();
    PenX = 0;
    pass.TabEnd = -1;
    NextLine();
    if (clearAfter) {
      PenY = ClearedY(PenY, clearAfter);
      Lines[size_t(Line)].Y = PenY;
    }
    BeginLine(S);
    S.Lowered = 0;
    S.OverflowBesideFloats = false;
  }
  return S.Result;
}

THtLineBlock* TFlow::BeginLinePass() {
  LayoutChanged();
  // A percentage of the owner's width: the width is known by now, not always at
  // the reset that measured the content.
  TextIndent = OwnersTextIndent();
  PenX = float(TextIndent);
  PenY = float(StartY);
  THtLineBlock* start = FirstNonPrintedBlock;
  while (start && start->IsHidden() && start != LastBlock) start = start->NextBlock();
  if (start && start->IsHidden()) start = nullptr;
  FirstBlocktoPrint = start;
  ContentBottom = 0;
  ContentRect = TRectF{400000, 400000, -400000, -400000};
  ContentRect.Left = std::min(ContentRect.Left, PenX);
  BeginPagePass(start);
  return start;
}

void TFlow::BeginLine(TLineScan& S) {
  const float y = Lines[size_t(Line)].Y;
  Lines[size_t(Line)] = THtLineInfo{};
  Lines[size_t(Line)].Y = y;
  FPass->HasContent = false;
  S.LS = THtLineSize{};
  S.LineWidth = LineWidthAt(true, S.LS.MarginHeight());
  FPass->LastMeasured = nullptr;
  S.HasRTL = false;
  S.MinHeight = 0;
}

void TFlow::RestartLine(TLineScan& S) {
  PenX = Line == 0 ? float(TextIndent) : 0;
  S.LS = THtLineSize{};
  FPass->HasContent = false;
  FPass->LastMeasured = nullptr;
  S.LineWidth = LineWidthAt(true, std::max(S.LS.MarginHeight(), S.MinHeight));
}

namespace {
// How often a line moves down beside floats (bounded: a float of absurd height
// must not keep it searching).
constexpr int kMaxLowerings = 64;
}  // namespace

bool TFlow::ScanLine(TLineScan& S) {
  THtLineBlock* const start = S.Start;
  THtLineBlock*& r = S.R;
  S.OwnerStyle = RunStyle(Owner);
  S.Prev = S.BreakAfter = S.BreakAnywhere = nullptr;
  r = start;
  S.Forced = S.Overflow = S.LastLine = false;
  S.LineBreak = nullptr;
  S.WB = TCSSWordBreak::wbNormal;
  // (The runs of one element follow each other: its word-break is read once.)
  const TElement* wbOf = nullptr;
  for (;;) {
    if (r->E != wbOf) {
      wbOf = r->E;
      S.WB = WordBreakOf(wbOf);
    }
    if (r->IsHidden()) {
      if (r == LastBlock || !r->NextBlock()) {
        S.Forced = S.LastLine = true;
        break;
      }
      r = r->NextBlock();
      continue;
    }
    if (FPage.Paged && PageBreakBefore(r)) {
      // The page ends before r.
      if (r == start) {
        LastBlocktoPrint = r;
        DropLine(ContentBottom);
        FinishPass();
        return false;
      }
      r = r->PreviousBlock();
      S.Forced = true;
      break;
    }
    if (Has(r, F::trfBlock) || Has(r, F::trfOutofFlow)) {
      if (ScanOutOfLineRun(S)) break;
    } else if (ScanInlineRun(S)) {
      break;
    }
    if (r == LastBlock || !r->NextBlock()) {
      S.Forced = S.LastLine = true;
      break;
    }
    if (EndsLineAfter(r)) {
      S.Forced = true;
      break;
    }
    r = r->NextBlock();
  }
  return true;
}

namespace {

// The line may break between Prev, the last run on it, and the positioned box's
// run R: after Prev, before the next run in the flow after R (up to Last, the
// flow's last run), or at the end of the flow or a forced break.
bool MayBreakBeforePositioned(const THtLineBlock* Prev, const THtLineBlock* R,
                              const THtLineBlock* Last) {
  const THtLineBlock* n = R == Last ? nullptr : R->NextBlock();
  while (n && (n->IsInlineMarker() || Has(n, F::trfOutofFlow)))
    n = n == Last ? nullptr : n->NextBlock();
  if (!n || n->IsLineBreak() || Has(n, F::trfBlock)) return true;
  if (Has(Prev, F::trfProhibitRightBreak) || Has(n, F::trfProhibitLeftBreak)) return false;
  return (Has(Prev, F::trfBreakAfter) && Prev->WhiteSpace() != TWhiteSpace::wsNowrap) ||
         (Has(n, F::trfBreakBefore) && n->WhiteSpace() != TWhiteSpace::wsNowrap);
}

}  // namespace

bool TFlow::ScanOutOfLineRun(TLineScan& S) {
  THtLineBlock*& r = S.R;
  if (!Has(r, F::trfOutofFlow)) {
    // A block child is a line of its own: the line ends before it, or holds it.
    // (An inline box with room across, margins, borders or paddings, makes a
    // line before it even with nothing in it.)
    bool before = FPass->HasContent;
    for (THtLineBlock* b = S.Start; !before && b && b != r; b = b->NextBlock())
      before = IsLineContent(b);
    if (before && r != S.Start) {
      r = r->PreviousBlock();
    } else {
      Lines[size_t(Line)].FirstBox = r;
      Lines[size_t(Line)].IsBlock = true;
    }
    S.Forced = true;
    return true;
  }
  if (IsFloatRun(r)) {
    if (!Has(r, F::trfProcessed)) {
      PlaceFloat(r, S.LineWidth, S.LS);
      S.Result = true;
      S.LineWidth = LineWidthAt(true, S.LS.MarginHeight());
      if (PenX > S.LineWidth && Wraps(S.WS) && (S.BreakAfter || S.BreakAnywhere)) {
        r = S.BreakAfter ? S.BreakAfter : r;
        S.Forced = true;
        return true;
      }
    }
  } else {
    // A positioned box after content that already overflows the line, where
    // the line may break before it, stands at the start of the next line.
    if (FPass->HasContent && r != S.Start && S.Prev && PenX - 0.5f > S.LineWidth && Wraps(S.WS) &&
        MayBreakBeforePositioned(S.Prev, r, LastBlock)) {
      r = r->PreviousBlock();
      S.Forced = true;
      return true;
    }
    r->Top = PenY + Lines[size_t(Line)].Height;
    r->Left = PenX;
    // A footnote met on a page takes its height from the page's bottom.
    if (FPage.Paged && r->E && r->E->BaseStyle() && r->E->BaseStyle()->Float() == TFloat::fFootNote)
      if (THtDocument* d = Owner->Document()) d->AddFootNote(r->E);
  }
  return false;
}

bool TFlow::ScanInlineRun(TLineScan& S) {
  TLinePass& pass = *FPass;
  THtLineBlock*& r = S.R;
  THtLineBlock*& breakAfter = S.BreakAfter;
  const TCSSWordBreak wb = S.WB;
  THtLineSize& ls = S.LS;
  float& lineWidth = S.LineWidth;
  if (r->IsLineBreak()) {
    if (!pass.HasContent) AddToLineSize(Lines[size_t(Line)], r, ls);
    S.LineBreak = r;
    S.Forced = S.LastLine = true;
    return true;
  }
  // The break opportunities before r.
  THtLineBlock* const prev = S.Prev;
  if (prev &&
      ((Has(prev, F::trfBreakAfter) && prev->WhiteSpace() != TWhiteSpace::wsNowrap) ||
       (Has(r, F::trfBreakBefore) && r->WhiteSpace() != TWhiteSpace::wsNowrap)) &&
      !Has(prev, F::trfProhibitRightBreak) && !Has(r, F::trfProhibitLeftBreak))
    breakAfter = prev;
  if (r->IsText() &&
      (wb == TCSSWordBreak::wbBreakAll || (wb == TCSSWordBreak::wbHyphens && r->Count > 3))) {
    S.BreakAnywhere = r;
    breakAfter = nullptr;
  }
  // An atomic box is laid out where it stands.
  const D disp = DisplayOf(r->E);
  if (!r->IsText() && IsAtomicDisplay(disp) && !Has(r, F::trfProcessed)) {
    r->Left = PenX;
    r->Top = PenY;
    MarkProcessed(r);
    if (r->E->CalcLayout()) S.Result = true;
    r->LogicalWidth = r->E->CalcWidth();
    r->LogicalHeight = r->E->CalcHeight();
    r->E->PositionElement(r);
  }
  // A tab moves the pen to its stop; any other run that does not fit overflows.
  const bool tab =
      Has(r, F::trfTab) &&
      (pass.TabStops || (S.OwnerStyle && S.OwnerStyle->Declares(TCSSProperty::cspTabInterval)));
  if (tab) {
    if (PenX == pass.TabEnd) PenX += 2;
    const float indent = Line == 0 ? float(TextIndent) : 0;
    PenX = CustomTabStop(r, LastBlock, PenX - indent) + indent - Width(r);
    pass.TabEnd = PenX + Width(r);
  } else if (PenX + Width(r) - 0.5f > lineWidth && Wraps(S.WS) && !HangsAtLineEnd(r) &&
             !(r->IsInlineMarker() && OnlyEdgesAfter(r)) &&
             (breakAfter || S.BreakAnywhere || wb == TCSSWordBreak::wbBreakWord ||
              (!S.OverflowBesideFloats && lineWidth < BaseLineWidth()))) {
    // (Without a break before it, a piece too wide for the room a float
    // leaves moves the line down.)
    S.Overflow = true;
    return true;
  }
  PenX += Width(r);
  if (!r->IsInlineMarker()) pass.HasContent = true;
  // The run's height enters the line's: a taller line may have less room beside
  // the floats, and the run then goes to the next line.
  const THtLineSize saved = ls;
  // The runs of one element stand alike in its line: the first is
  // measured, and a later one only when it is as high as a fallback font
  // makes it (not as the one before).
  const THtLineBlock* before = r->PreviousBlock();
  const bool alike = r->E == pass.LastMeasured && before && before->E == r->E &&
                     before->Ascent == r->Ascent && before->LogicalHeight == r->LogicalHeight;
  if (!alike && AddToLineSize(Lines[size_t(Line)], r, ls)) pass.LastMeasured = r->E;
  if (std::fabs(ls.MarginHeight() - saved.MarginHeight()) > 1 && Owner->FloatMap()) {
    const float height = std::max(ls.MarginHeight(), S.MinHeight);
    lineWidth = LineWidthAt(true, height);
    if (lineWidth < 1 && BaseLineWidth() >= 1 && Wraps(S.WS) && S.Lowered < kMaxLowerings) {
      // The floats leave a line this high no room here: it goes down to where
      // it fits beside them, and is filled again there.
      float l = 0, rr = 0;
      const float y = Owner->GetFloatMap().FindSpace(std::max(1.0f, PenX), PenY, height, nullptr,
                                                     l, rr, false, false);
      if (y > PenY) {
        ++S.Lowered;
        PenY = y;
        Lines[size_t(Line)].Y = y;
        S.MinHeight = height;
        RestartLine(S);
        S.Restart = true;
        return true;
      }
    }
    if (PenX - 0.5f > lineWidth && Wraps(S.WS) && breakAfter) {
      PenX -= Width(r);
      r = r->PreviousBlock();
      ls = saved;
      lineWidth = LineWidthAt(true, ls.MarginHeight());
      S.Forced = true;
      return true;
    }
  }
  S.Prev = r;
  S.HasRTL = S.HasRTL || r->Bidi == THtTextRunBidi::bdRTL;
  return false;
}

bool TFlow::BreakOverflowingLine(TLineScan& S) {
  THtLineBlock* const start = S.Start;
  THtLineBlock*& breakAfter = S.BreakAfter;
  THtLineBlock*& breakAnywhere = S.BreakAnywhere;
  THtLineBlock*& r = S.R;
  const TCSSWordBreak wb = S.WB;
  const THtLineSize& ls = S.LS;
  // The run r overflows the line (or r stepped back before an atomic box).
  THtLineBlock* over = r;
  float y = PenY;
  if (Owner->FloatMap() && (Owner->GetLeft(PenY, PenY + ls.MarginHeight()) > 0 ||
                            Owner->GetRight(PenY, PenY + ls.MarginHeight()) > 0)) {
    float l = 0, rr = 0;
    y = Owner->GetFloatMap().FindSpace(PenX + Width(over), PenY,
                                       std::max({1.0f, ls.MarginHeight(), S.MinHeight}), nullptr,
                                       l, rr, false, false);
  }
  // A line with a break before the run ends there, beside the floats; only a
  // line whose first unbreakable piece does not fit beside them moves down.
  if (y > PenY && !breakAfter && !breakAnywhere && ++S.Lowered <= kMaxLowerings) {
    // The same line, lower down where it fits beside the floats.
    PenY = y;
    Lines[size_t(Line)].Y = y;
    RestartLine(S);
    return true;
  }
  if (!breakAfter && !breakAnywhere && wb != TCSSWordBreak::wbBreakWord &&
      !S.OverflowBesideFloats) {
    // No lower place: the line is built again here, overflowing.
    S.OverflowBesideFloats = true;
    RestartLine(S);
    return true;
  }
  if (!SplitsWords(wb) || breakAfter) {
    if (breakAfter)
      r = breakAfter;
    else
      r = over == start ? over : over->PreviousBlock();
  } else {
    if (!breakAnywhere && over->IsText() && !(wb == TCSSWordBreak::wbHyphens && over->Count <= 3))
      breakAnywhere = over;
    r = breakAnywhere ? breakAnywhere : over;
    // The pen before r.
    PenX = Line == 0 ? float(TextIndent) : 0;
    for (THtLineBlock* b = start; b && b != r; b = b->NextBlock())
      if (!b->IsHidden() && b->InFlow()) PenX += Width(b);
    auto* t = dynamic_cast<TTextElement*>(r->E);
    if (!breakAnywhere || r->Count < 2 || !t) {
      if (r != start) r = r->PreviousBlock();
    } else if (wb == TCSSWordBreak::wbHyphens && FPass->Language) {
      if (!HyphenateBlock(r, breakAfter, S.LineWidth) && r != start) r = r->PreviousBlock();
      if (!r) r = start;
    } else {
      THtLineBlock* second = t->SplitBlock(r, S.LineWidth - PenX);
      if (second == r) {
        if (r != start) r = r->PreviousBlock();
      } else if (r == LastBlock) {
        LastBlock = second;
        FLastInFlowKnown = false;
      }
    }
  }
  if (!r || r == start->PreviousBlock()) r = start;
  // A run too wide for the line that stays on it (nothing before it to break
  // at, nothing in it to cut) makes the line as high as it is.
  if (r == over && !over->IsText() && FPass->LastMeasured != over->E &&
      AddToLineSize(Lines[size_t(Line)], over, S.LS))
    FPass->LastMeasured = over->E;
  return false;
}

void TFlow::KeepLineEnd(THtLineBlock*& R) {
  // Inline end markers and collapsible white space stay on the line they end.
  CollapseTrailingSpace(R);
  while (R != LastBlock && R->NextBlock() && Has(R->NextBlock(), F::trfInlineEnd)) {
    R = R->NextBlock();
    R->Line = Line;
  }
  CollapseTrailingSpace(R);
  while (R != LastBlock && R->NextBlock() && Has(R->NextBlock(), F::trfCollapsible) &&
         !R->NextBlock()->IsLineBreak() && CollapsesWhiteSpace(R->NextBlock()->WhiteSpace()) &&
         !Lines[size_t(Line)].IsBlock) {
    R = R->NextBlock();
    R->LogicalWidth = -Width(R);
    R->Line = Line;
  }
}

namespace {

// Whether E's min-height or max-height makes its content box other than
// Height high.
bool HeightLimited(const TElement* E, float Height) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || (!s->Declares(TCSSProperty::cspMinHeight) && !s->Declares(TCSSProperty::cspMaxHeight)))
    return false;
  float lo = 0, hi = 0;
  ContentHeightLimits(E, lo, hi);
  return lo > Height + 0.5f || hi < Height - 0.5f;
}

}  // namespace

void TFlow::CollapseLastMargin() {
  // (Lines of nothing but positioned boxes or empty inline elements after the
  // last block leave its margin free.)
  const int32_t lastLine = LineBefore(Line + 1);
  if (lastLine < 0) return;
  THtLineInfo& last = Lines[size_t(lastLine)];
  TElement* e = last.IsBlock && last.FirstBox ? last.FirstBox->E : nullptr;
  // (A body stretched in quirks mode has an auto height: the margin leaves it.)
  bool leaves =
      !Owner->SizeFlags.contains(TCSSSizeFlag::sfFixedHeight) &&
      !(Owner->SizeFlags.contains(TCSSSizeFlag::sfDefiniteHeight) && Owner->QuirksStretch < 0) &&
      Owner->CanCollapseMargin(2);
  if (!e || !e->CollapsesMargins()) return;
  // Where the last block's border box ends (an empty one's: its top).
  const float borderEnd = last.FirstBox->Top + e->CalcHeight() - e->MarginBottom;
  // (A min-height or max-height that makes the container higher or lower than
  // that holds the margin.)
  if (leaves && HeightLimited(Owner, borderEnd - float(StartY))) leaves = false;
  if (Owner->CollapseTrailingEmpty(this, leaves, lastLine)) return;
  // (The margins of an empty block with clearance collapse with each other
  // only: they stay in the container.)
  if (e->HasClearance && e->MarginsAdjoin()) return;
  if (!leaves) return;
  const float mb = float(RoundI(e->MarginBottom)), c = Owner->MarginBottom;
  if (mb < 0 || c < 0) {
    // With a negative margin the two add up (one that is not negative and one that
    // is), or the more negative one is kept (both negative): the child's whole
    // margin leaves the container, whose content ends at the child's border box.
    const float v = mb >= 0 ? mb + c : c >= 0 ? c + mb : std::min(c, mb);
    if (mb < 0) {
      // (The margin box may end above its top: a negative top margin.)
      last.Height = std::max(0.0f, borderEnd - last.Y);
      ContentBottom = std::max(ContentBottom, borderEnd);
    } else {
      last.Height -= mb;
      ContentBottom = std::min(ContentBottom, last.Y + last.Height);
    }
    Owner->OuterRect.Bottom += v - c;
    Owner->MarginBottom = v;
    Owner->MarkMarginsUsed();
    return;
  }
  e->CollapseBottomMargin(this);
  // The child's whole bottom margin leaves the container, which now carries the
  // larger of the two margins.
  const float m = std::min(float(RoundI(e->MarginBottom)), Owner->MarginBottom);
  if (m <= 0) return;
  last.Height -= m;
  ContentBottom = std::min(ContentBottom, last.Y + last.Height);
}

bool TFlow::CalcCurrentLine(THtLineBlock* FirstBox, THtLineBlock* LastBox, THtLineSize& LS,
                            float LineSpace, int32_t StartX, bool IsLastLine, bool HasRTL) {
  FPass->DecimalTabPending = false;
  THtLineBlock* lastVisible = LastBox;
  while (lastVisible != FirstBox && lastVisible->IsHidden())
    lastVisible = lastVisible->PreviousBlock();
  const bool rtl = LineDirection(FirstBox, lastVisible, HasRTL);
  THtLineInfo& l = Lines[size_t(Line)];
  const bool blockLine = l.IsBlock;
  l.FirstBox = FirstBox;
  l.IsBlock = false;
  l.Y = PenY;
  l.Align = OwnerAlign(Owner, rtl);
  if (IsLastLine && l.Align == THAlign::thJustify)
    l.Align = rtl ? THAlign::thRight : THAlign::thLeft;
  PenX = float(StartX);
  if (l.Align == THAlign::thJustify) JustifyLine(FirstBox, lastVisible, LineSpace, StartX);

  THtLineBlock* blockRun = nullptr;
  const bool hasContent = PlaceRunsAlong(FirstBox, lastVisible, rtl, blockRun);
  if (!rtl) HangSpaceBeforeBreak(FirstBox, lastVisible);
  // Trailing white space takes no room.
  for (THtLineBlock* b = lastVisible; b && b != FirstBox; b = b->PreviousBlock()) {
    if (!(Has(b, F::trfSpace) && Has(b, F::trfBlank))) break;
    if (rtl)
      PenX += Width(b);
    else
      PenX -= Width(b);
  }
  PenX = std::fabs(PenX);
  l.Width = ClampI(std::ceil(PenX - 0.001f));
  CalcLineMetrics(FirstBox, lastVisible, LS);

  if (blockLine || blockRun) {
    PlaceBlockLine(blockRun ? blockRun : FirstBox, LineSpace);
    return true;
  }
  // After empty blocks that margins collapse through, the line stands below
  // their margins collapsed into one (into the container's top margin, at the
  // flow's start), not below each of them.
  if (const int32_t up = Owner->CollapseThroughEmpty(this, 0, true); up != 0) {
    PenY -= float(up);
    l.Y = PenY;
  } else if (hasContent && LineBefore(Line) < 0) {
    Owner->CollapseHeldMargin(this);
  }
  const float o = LineAlignOffset(LineSpace, rtl);
  PlaceRunsAcross(FirstBox, LastBox, LS, rtl, o);
  l.LeftOffset = RoundI(o);
  if (hasContent) ContentBottom = std::max(ContentBottom, l.Y + l.Height + l.BottomMargin);
  PenY = l.Y;
  return true;
}

void TFlow::HangSpaceBeforeBreak(THtLineBlock* FirstBox, THtLineBlock* LastVisible) {
  // Collapsible white space before a forced break ends the line as it would
  // at a wrap: it takes no room, and the inline boxes it ends leave it out.
  // (The break may be followed by the ends of the inline boxes it is in, and
  // stand after the starts of others.)
  THtLineBlock* brk = LastVisible;
  while (brk != FirstBox && Has(brk, F::trfInlineEnd)) brk = brk->PreviousBlock();
  if (!brk->IsLineBreak() || brk == FirstBox) return;
  // (The blank runs right before a break that ends the line leave its width
  // as its trailing white space anyway; those before an inline box's end do not.)
  bool trailing = brk == LastVisible && Has(brk, F::trfSpace) && Has(brk, F::trfBlank);
  float hung = 0, taken = 0;
  for (THtLineBlock* b = brk->PreviousBlock(); b; b = b->PreviousBlock()) {
    if (Has(b, F::trfSpace) && Has(b, F::trfBlank) && CollapsesWhiteSpace(b->WhiteSpace()) && b->InFlow()) {
      hung += Width(b);
      if (trailing) taken += Width(b);
      b->LogicalWidth = -Width(b);
    } else if (!Has(b, F::trfInlineEnd) && !Has(b, F::trfInlineStart)) {
      break;
    }
    if (!(Has(b, F::trfSpace) && Has(b, F::trfBlank))) trailing = false;
    if (b == FirstBox) break;
  }
  if (hung <= 0) return;
  bool after = false;
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    if (after) b->Left -= hung;
    if (b->LogicalWidth < 0 && Has(b, F::trfSpace)) after = true;
    if (b == LastVisible) break;
  }
  PenX -= hung - taken;
}

bool TFlow::LineDirection(THtLineBlock* FirstBox, THtLineBlock* LastVisible, bool HasRTL) {
  using B = THtTextRunBidi;
  const TBaseElementStyle* os = RunStyle(Owner);
  const bool ownerRTL = os && os->CalculatedDirection == TCSSDirection::cdRTL;
  int visible = 0;
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    if (!b->IsHidden()) ++visible;
    if (b == LastVisible) break;
  }
  if (visible > 1 && (HasRTL || ownerRTL)) ResolveBidi(FirstBox, LastVisible);
  if (ownerRTL) return true;
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    if (b->IsText() && (b->Bidi == B::bdLTR || b->Bidi == B::bdRTL)) return b->Bidi == B::bdRTL;
    if (b == LastVisible) break;
  }
  return false;
}

bool TFlow::PlaceRunsAlong(THtLineBlock* FirstBox, THtLineBlock* LastVisible, bool RTL,
                           THtLineBlock*& BlockRun) {
  using B = THtTextRunBidi;
  const TBaseElementStyle* os = RunStyle(Owner);
  bool hasContent = false;
  float tabEnd = -1;
  const B reversed = RTL ? B::bdLTR : B::bdRTL;
  // A run of the other direction opens a sequence laid out backwards inside
  // the room it takes once the paragraph's direction returns.
  THtLineBlock* seqStart = nullptr;
  auto closeSequence = [&](THtLineBlock* Stop) {
    if (!seqStart) return;
    float x = PenX;
    for (THtLineBlock* b = seqStart; b && b != Stop; b = b->NextBlock()) {
      if (!b->InFlow()) continue;
      if (RTL) {
        x += Width(b);
        b->Left = x;
      } else {
        x -= Width(b);
        b->Left = x;
      }
    }
    seqStart = nullptr;
  };
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    b->Left = PenX;
    b->Line = Line;
    if (Has(b, F::trfInlineStart) && b->E->LineBlocks.Count() > 1)
      b->E->LineBlocks.GetBlock(1)->Line = Line;
    if (b->InFlow() && !Has(b, F::trfBlock)) {
      if ((!Has(b, F::trfBlank) && !Has(b, F::trfInlineEnd)) || b->IsLineBreak()) hasContent = true;
      if (b->IsText() && !b->IsHidden()) {
        if (b->Bidi == reversed) {
          if (!seqStart) seqStart = b;
        } else if (b->Bidi != B::bdNeutral && b->Bidi != B::bdWeakLRT) {
          closeSequence(b);
        }
      }
    } else if (Has(b, F::trfBlock) && b->InFlow()) {
      BlockRun = b;
      hasContent = true;
    }
    if (b->InFlow() && !b->IsHidden()) {
      if (RTL)
        PenX -= Width(b);
      else
        PenX += Width(b);
    }
    const bool tab = Has(b, F::trfTab) &&
                     (FPass->TabStops || (os && os->Declares(TCSSProperty::cspTabInterval)));
    if (tab && !RTL) {
      float x = PenX - Width(b);
      if (x == tabEnd) x += 2;
      b->Left = x;
      PenX = CustomTabStop(b, LastVisible, x);
      b->LogicalWidth = PenX - b->Left;
      tabEnd = PenX;
    } else if (FPass->DecimalTabPending && b->IsText() && !Has(b, F::trfSpace)) {
      const float off = DecimalAlignOffset(b);
      b->Left -= off;
      PenX -= off;
      FPass->DecimalTabPending = false;
    }
    if (Has(b, F::trfOutofFlow) && !Has(b, F::trfProcessed)) {
      MarkProcessed(b);
      // Positioned boxes are laid out by the out-of-flow pass; here their run
      // only takes its static position.
      if (IsFloatRun(b)) b->E->CalcLayout();
    }
    if (b == LastVisible) break;
  }
  closeSequence(LastVisible->NextBlock());
  return hasContent;
}

void TFlow::PlaceBlockLine(THtLineBlock* Run, float LineSpace) {
  THtLineInfo& l = Lines[size_t(Line)];
  TElement* e = Run->E;
  l.IsBlock = true;
  l.FirstBox = Run;
  BlockPenY = PenY;
  e->UpdateRelativeEdges();
  // A box that began on an earlier page goes on at the line's top (the part
  // of it above is not on this page), as does a margin a page's top cuts off.
  const float above = PartAbovePage(e);
  // A block that clears floats goes below them: where its border box would
  // stand above a float's bottom, clearance puts the border box there, the
  // top margin taken into it (the margin then collapses with nothing); a
  // block already below the floats stays where its margins put it.
  const uint8_t clear = Owner->FloatMap() ? ClearSides(e) : 0;
  // (The bottom of the floats it clears, wherever the pen is.)
  const float floatsEnd = ClearedY(std::numeric_limits<float>::lowest(), clear);
  const float marginTop = above == 0 ? e->MarginTop : 0;
  // Where the margins above the block start: the bottom border edge of the
  // block before it (whose bottom margin collapses with the block's top one),
  // else the pen. Floats it clears that reach below there give it clearance,
  // even when its margins alone take it below them: its margins then collapse
  // neither with that block's nor through it (a clearfix's empty div keeps the
  // bottom margin of the block before it in the container).
  float marginsStart = PenY;
  // (For an empty block after others, the margin between them, collapsed.)
  int32_t marginAbove = 0;
  const int32_t before = clear ? LineBefore(Line) : -1;
  bool afterContent = false;
  if (before >= 0) {
    const THtLineInfo& prev = Lines[size_t(before)];
    int32_t below = 0;
    if (const TElement* n = prev.IsBlock && prev.FirstBox ? prev.FirstBox->E : nullptr;
        n && n->CollapsesMargins()) {
      if (n->MarginBottom > 0)
        marginsStart =
            std::min(PenY, prev.FirstBox->Top + n->CalcHeight() - n->MarginBottom);
      below = RoundI(n->MarginBottom);
    }
    afterContent = !prev.IsBlock || (prev.FirstBox && !prev.FirstBox->E->MarginsAdjoin());
    const int32_t own = RoundI(e->MarginTop);
    marginAbove = std::max({0, below, own}) + std::min({0, below, own});
  }
  // (The floats it clears reach below there.)
  bool clears = ClearedY(marginsStart, clear) > marginsStart;
  // An empty block after content has clearance, as the browsers give it, when
  // the floats it clears reach lower below the container's top border edge
  // than the margin above it, however far down it stands: its margins then
  // stay in the container (a clearfix's empty div keeps the bottom margin of
  // the paragraph before it, beside a float that ends above it).
  if (afterContent && EmptyOfNoHeight(e) && above == 0)
    clears = floatsEnd - float(StartY) + Owner->BorderTop + Owner->PaddingTop >
             float(marginAbove);
  e->HasClearance = false;
  if (clears && floatsEnd > PenY + marginTop) {
    PenY = floatsEnd - marginTop;
    e->HasClearance = true;
  } else {
    // A top margin collapses with the block above, and one that is not negative
    // with the container too (a zero one also with the margins of empty blocks
    // above it).
    float y = PenY;
    if (above == 0)
      y -= float(e->CollapseTopMargin(this, RoundI(e->MarginTop), true));
    e->HasClearance = clears;
    PenY = clears && y + marginTop < floatsEnd ? floatsEnd - marginTop : y;
  }
  float left = 0, right = 0;
  if (Owner->FloatMap() && AvoidsFloats(e))
    PlaceBesideFloats(e, LineSpace, std::max(l.Height, e->CalcHeight() - above), left, right);
  l.Y = PenY;
  Run->Top = PenY - above;
  Run->Left = left;
  e->PositionElement(Run);
  e->CalcLayout();
  if (Owner->FloatMap() && AvoidsFloats(e) && above == 0) {
    // Laid out beside the floats, the box may have grown down beside others
    // that leave it less room: it goes beside all the floats its new height
    // meets (narrower, or lower down), and is laid out again. (A few rounds
    // settle it.)
    for (int round = 0; round < 4; ++round) {
      float l2 = 0, r2 = 0;
      PlaceBesideFloats(e, LineSpace, std::max(l.Height, e->CalcHeight()), l2, r2);
      if (l2 == left && r2 == right && PenY == l.Y) break;
      left = l2;
      right = r2;
      l.Y = PenY;
      Run->Top = PenY;
      Run->Left = left;
      e->PositionElement(Run);
      e->CalcLayout();
    }
  }
  Run->LogicalWidth = e->CalcWidth();
  Run->LogicalHeight = e->CalcHeight();
  // (Negative margins may leave the margin box less than nothing high: what
  // follows then starts above the line's top. An empty block with clearance
  // stands at its top margin's edge, its two margins collapsed into one below
  // it.)
  const float box = e->HasClearance && above == 0 && e->MarginsAdjoin()
                        ? e->OwnMarginsCollapsed()
                        : e->CalcHeight() - above;
  l.Height = std::max(l.Height, std::max(0.0f, box));
  l.Width = ClampI(std::ceil(Run->LogicalWidth));
  l.BottomMargin = std::min(0.0f, box - l.Height);
  l.LeftOffset = RoundI(left);
  l.RightOffset = RoundI(right);
  ContentWidth = std::max(ContentWidth, l.Width + l.LeftOffset + l.RightOffset);
  // (Where its margin box ends above the line's top, the content ends there.)
  ContentBottom = std::max(ContentBottom, l.Y + l.Height + l.BottomMargin);
  UpdateContentRect(Run->R());
  PenY = l.Y;
}

float TFlow::LineAlignOffset(float LineSpace, bool RTL) {
  THtLineInfo& l = Lines[size_t(Line)];
  l.LeftOffset = RoundI(Owner->GetLeft(PenY, PenY + l.Height - 0.1f));
  // (A line that takes no room, a lone break, fits beside floats that leave
  // none.)
  if (l.LeftOffset > 0 && l.Width > 0 && LineSpace < float(l.LeftOffset) + float(l.Width) &&
      Owner->FloatMap()) {
    float lw = 0, rw = 0;
    PenY = Owner->GetFloatMap().FindSpace(float(l.Width), PenY, l.Height, nullptr, lw, rw, false,
                                          false);
    l.LeftOffset = RoundI(Owner->GetLeft(PenY, PenY + l.Height - 0.1f));
    l.Y = std::max(l.Y, PenY);
  }
  if (Line == 0) l.LeftOffset += TextIndent;
  l.RightOffset = RoundI(Owner->GetRight(PenY, PenY + l.Height));
  ContentWidth = std::max(ContentWidth, l.Width + l.LeftOffset + l.RightOffset);

  float o;
  if (l.Align == THAlign::thRight)
    // A line too long for its room starts at its start edge.
    o = RTL ? LineSpace - float(l.RightOffset) - float(l.Width)
            : std::max(float(l.LeftOffset), LineSpace - float(l.RightOffset) - float(l.Width));
  else if (l.Align == THAlign::thCenter || l.Align == THAlign::thXCenter)
    o = float(l.LeftOffset) +
        std::max(0.0f,
                 (LineSpace - float(l.LeftOffset) - float(l.RightOffset) - float(l.Width)) / 2);
  else
    o = float(l.LeftOffset);
  if (SurfaceScaleOf(Owner) == 1) o = std::nearbyint(o);
  return o;
}

void TFlow::PlaceRunsAcross(THtLineBlock* FirstBox, THtLineBlock* LastBox, const THtLineSize&,
                            bool RTL, float Offset) {
  THtLineInfo& l = Lines[size_t(Line)];
  l.Y += l.TopMargin;
  // (The container's font box, for boxes aligned to its top or bottom.)
  float ownerAscent = 0, ownerDescent = 0;
  if (FPass) OwnerFontBox(ownerAscent, ownerDescent);
  bool contentBefore = false;
  for (THtLineBlock* b = FirstBox; b; b = b->NextBlock()) {
    const float Y = l.Y, H = l.Height, TM = l.TopMargin, BM = l.BottomMargin;
    const float a = b->Ascent, h = b->LogicalHeight;
    if (b->InFlow()) {
      // (The baseline of the inline box the run's box stands in, and its font
      // box, which the run is aligned against.)
      const TElement* outer = OuterBoxOf(b, Owner);
      const float A = l.Ascent - (outer ? InlineBoxBaseline(outer, Owner) : 0);
      float fontAscent = ownerAscent, fontDescent = ownerDescent;
      if (outer) FontBoxOf(outer, fontAscent, fontDescent);
      switch (b->VAlign) {
        case TVAlign::vaTop:
          b->Top = Y - TM + TextLeading(b, true);
          break;
        case TVAlign::vaBottom:
          b->Top = Y + std::max(-TM, H + BM - h) - TextLeading(b, false);
          break;
        case TVAlign::vaMiddle: {
          if ((b->IsText() || b->IsInlineMarker()) && b->E) {
            // (On the baseline of its box, which stands with its middle, and
            // the middle of what it holds, at the middle of the x-height.)
            const TElement* box = b->IsText() ? b->E->Parent() : b->E;
            b->Top = Y + l.Ascent - InlineBoxBaseline(box, Owner) - a;
          } else {
            float above = 0, below = 0, inset = 0;
            MiddleBox(b, above, below, inset);
            b->Top = Y + A - above + inset;
          }
          // (Text taller than its line height stays above the line's bottom.)
          if (b->Top + h > Y + H) b->Top = Y + H - h;
          break;
        }
        case TVAlign::vaSub:
          b->Top = Y + A - a + BaselineShift(b);
          break;
        case TVAlign::vaSuper:
          b->Top = Y + A - a - BaselineShift(b);
          break;
        case TVAlign::vaTextTop:
          // (Text, and the edges of an inline box, stand inside their
          // half-leadings.)
          b->Top = Y + A - fontAscent + TextLeading(b, true);
          break;
        case TVAlign::vaTextBottom:
          b->Top = Y + A + fontDescent - TextLeading(b, false) - h;
          break;
        default:
          b->Top = Y + A - a;  // the top margin edge: the run's ascent includes the margin
      }
      if (!b->IsHidden()) UpdateContentRect(b->R());
    } else if (!IsFloatRun(b)) {
      b->Top = Y;
    }
    const bool floated = IsFloatRun(b);
    if (b->IsText() || (!floated && !Has(b, F::trfBlock) && b->InFlow())) {
      if (RTL) {
        b->Left = b->Left + PenX - Width(b) + Offset;
        // A collapsed space at the line's end (its width negative) lies inside
        // the line's start edge, as it does at the right end of a line left to
        // right, not beyond it.
        if (b->LogicalWidth < 0) b->Left += 2 * Width(b);
      } else
        b->Left += Offset;
      if (const TPointF rel = InlineRelativeOffset(b, Owner); rel.X != 0 || rel.Y != 0) {
        b->Left += rel.X;
        b->Top += rel.Y;
      }
      if (!b->IsText() && !b->IsInlineMarker() && b->E) b->E->PositionElement(b);
    } else if (!floated && !b->InFlow()) {
      if (Has(b, F::trfBlock) && !RTL &&
          !(b->E && b->E->Flags.contains(TElementFlag::efBlockified))) {
        // A positioned box that would be a block in the flow stands where that
        // block would: at the line's start edge, below the line if content
        // comes before it on the line.
        b->Left = float(l.LeftOffset);
        if (contentBefore) b->Top = Y + H;
      } else {
        // An inline-level one follows the line's alignment.
        b->Left += Offset;
      }
    }
    contentBefore = contentBefore || IsLineContent(b);
    if (b == LastBox) break;
  }
}

}  // namespace ht
