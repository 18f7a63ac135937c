// Laying out one block again after an edit inside it, and moving what follows.
//
// A block in normal flow whose width stays is laid out again on its own. When
// its height changed, each flow up the tree moves the lines after the block's
// line by the difference and the container grows by it, up to the root; the
// lines, runs and boxes come out as a whole layout places them. The whole
// layout is left to the caller wherever something may follow the height in
// another way:
//   - paged documents (a page break moves with the height);
//   - floats in a container on the way (the lines after the block wrap around
//     them) or inside the block;
//   - positioned boxes in the document (static positions, bottom offsets and
//     containing blocks follow the height);
//   - percentage heights in the document (one may follow a container's height);
//   - a container that is not a plain block: a table part or cell (the row's
//     height), a flex container or item (the line's sizes), an inline block, a
//     float, a positioned or scrolling box;
//   - a container with a declared height, min-height or max-height;
//   - a block whose width, top or content width changed, or which was or is
//     empty (its margins may collapse through it).
#include <algorithm>
#include <cmath>

#include "css/element_style.h"
#include "css/float_map.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/flow.h"
#include "layout/document/layout_util.h"

namespace ht {
namespace {

using D = TDisplayStyle;
using EF = TElementFlag;
using SF = TCSSSizeFlag;

bool PlainStyle(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  return s && s->Position() == TElementPosition::epStatic && s->Float() == TFloat::fNone &&
         s->OverflowX() == TElementOverflow::eoVisible &&
         s->OverflowY() == TElementOverflow::eoVisible && !E->Overflow;
}

bool HasFloats(const TElement* E) {
  if (E->Flags.contains(EF::efHasFloatElements)) return true;
  const TBlockFloats* m = E->FloatMap();
  return m && (!m->Left.Areas.empty() || !m->Right.Areas.empty());
}

// A container whose height is its content's and whose lines only move when a
// block in it grows: the root, or a plain in-flow block.
bool GrowsWithContent(const TElement* E) {
  if (!E->SelfFlow || HasFloats(E) || E->SizeFlags.contains(SF::sfFixedHeight)) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || s->Declares(TCSSProperty::cspMinHeight) || s->Declares(TCSSProperty::cspMaxHeight))
    return false;
  if (!E->Parent()) return true;
  return OneOf(DisplayOf(E), {D::dsBlock, D::dsListItem}) && PlainStyle(E) && !IsFlexItem(E) &&
         E->ColumnCount() <= 1;
}

// The line of Flow that holds the block run Run, or -1.
int32_t BlockLine(const TFlow& Flow, const THtLineBlock* Run) {
  if (!Run || Run->Line < 0 || Run->Line >= Flow.LineCount()) return -1;
  const THtLineInfo& l = Flow.Lines[size_t(Run->Line)];
  return l.IsBlock && l.FirstBox == Run ? Run->Line : -1;
}

// Line Index of Flow grows by Dy and the lines after it move down by Dy (up
// when negative), with their runs and the boxes of their atomic and block
// runs; the flow's content bottom and rectangle follow. False when the content
// bottom is not that of the moved lines (a line before them reaches lower).
bool ShiftLinesAfter(TFlow& Flow, int32_t Index, float Dy) {
  THtLineInfo& line = Flow.Lines[size_t(Index)];
  if (Flow.ContentBottom < line.Y + line.Height - 0.01f) return false;
  line.Height += Dy;
  Flow.ContentBottom += Dy;
  const size_t n = Flow.Lines.size();
  if (size_t(Index) + 1 < n) {
    for (size_t j = size_t(Index) + 1; j < n; ++j) Flow.Lines[j].Y += Dy;
    Flow.PenY += Dy;
    for (THtLineBlock* b = Flow.Lines[size_t(Index) + 1].FirstBox; b; b = b->NextBlock()) {
      b->Top += Dy;
      if (!b->IsText() && !b->IsInlineMarker() && b->E && b->E->FirstRun() == b)
        b->E->OffsetRects(0, Dy);
      if (b == Flow.LastBlock) break;
    }
  }
  // The rectangle again from the runs, as the line pass gathers it.
  float top = 400000, bottom = -400000;
  const auto add = [&](const THtLineBlock* B) {
    const TRectF r = B->R();
    top = std::min(top, std::trunc(r.Top));
    bottom = std::max(bottom, r.Bottom);
  };
  for (size_t j = 0; j < n; ++j) {
    const THtLineInfo& l = Flow.Lines[j];
    if (j < size_t(Index) && l.Y + l.Height + l.BottomMargin > Flow.ContentBottom + 0.01f)
      return false;
    if (l.IsBlock) {
      if (l.FirstBox) add(l.FirstBox);
      continue;
    }
    for (const THtLineBlock* b = l.FirstBox; b && b->Line == int32_t(j); b = b->NextBlock()) {
      if (b->InFlow() && !b->IsHidden()) add(b);
      if (b == Flow.LastBlock) break;
    }
  }
  Flow.ContentRect.Top = top;
  Flow.ContentRect.Bottom = bottom;
  return true;
}

// How far down the root's content and the boxes holding E reach in the
// document, as the measure of the extent counts them.
float ChainReach(const TElement* E) {
  const THtDocument* d = E->Document();
  float reach = d ? d->ContentHeight : 0;
  for (const TElement* a = E->Parent(); a && a->Parent(); a = a->Parent())
    reach = std::max(reach, DocumentBorderBox(a).Bottom - QuirksStretchExcess(a));
  return reach;
}

// The Index of the box holding E (the document for its content) that reaches
// down to Reach, the last of them in document order.
int64_t ChainReachBox(const TElement* E, float Reach) {
  const THtDocument* d = E->Document();
  for (const TElement* a = E->Parent(); a && a->Parent(); a = a->Parent())
    if (DocumentBorderBox(a).Bottom - QuirksStretchExcess(a) >= Reach) return a->Index;
  return d ? d->Index : -1;
}

}  // namespace

bool THtDocument::RelayoutBlock(TElement* Block) {
  if (!Block || Block == this || !Block->Parent() || Paged || Calculating || PercentHeights ||
      Flags.contains(EF::efHasOutOfFlowElements) || !Block->SelfFlow)
    return false;
  if (!OneOf(DisplayOf(Block), {D::dsBlock, D::dsListItem}) || !PlainStyle(Block) ||
      IsFlexItem(Block) || HasFloats(Block) ||
      Block->Flags.contains(EF::efHasOutOfFlowElements))
    return false;
  // Every container up to the root moves its lines and grows.
  for (TElement* e = Block; e->Parent(); e = e->Parent()) {
    TElement* up = e->Parent();
    if (FlowContainer(e) != up || !GrowsWithContent(up) || BlockLine(*up->SelfFlow, e->FirstRun()) < 0)
      return false;
  }
  const TRectF was = Block->OuterRect;
  const float wasInner = Block->InnerHeight;
  const float innerW = Block->InnerWidth;
  if (was.Bottom - was.Top <= 0 || wasInner <= 0) return false;
  std::lock_guard<std::recursive_mutex> g(LayoutLock);
  Block->CalcBoxes(nullptr);
  Block->InnerWidth = innerW;
  Block->BeforeCalcLayout();
  Block->CalcLayout();
  const TRectF now = Block->OuterRect;
  if (now.Left != was.Left || now.Top != was.Top || now.Right != was.Right ||
      Block->MinContentWidth() > Block->InnerWidth || Block->InnerHeight <= 0 || PercentHeights ||
      HasFloats(Block) || Block->Flags.contains(EF::efHasOutOfFlowElements))
    return false;
  LayoutChanged();
  NeedRepaint = true;
  float dy = now.Bottom - was.Bottom;
  const float grown = dy;
  bool uniform = true;  // every box on the way grew by the block's growth
  // (Up to the root also where a box's height stays: the root's content height
  // leaves out how far a quirks-mode body stretches past its content.)
  for (TElement* e = Block; e->Parent(); e = e->Parent()) {
    TElement* up = e->Parent();
    TFlow& flow = *up->SelfFlow;
    if (dy == 0 && up->Parent()) continue;
    if (dy != 0 && !ShiftLinesAfter(flow, e->FirstRun()->Line, dy)) return false;
    const float oldBottom = up->OuterRect.Bottom;
    float content = flow.ContentBottom;
    if (!up->Parent() && Body() != up)
      content = std::max(0.0f, content - QuirksStretchExcess(Body()));
    up->ContentHeight = content;
    up->InnerHeight = content;
    // (A quirks-mode body's stretch stays: it follows the root's stretch and the
    // body's margins, not their content.)
    up->InnerHeight = std::max(up->InnerHeight, up->QuirksStretch);
    up->OuterRect.Bottom =
        up->OuterRect.Top + up->InnerHeight + up->InnerDeltaY() + up->OuterDeltaY();
    if (THtLineBlock* run = up->FirstRun(); run && !run->IsText() && !run->IsInlineMarker()) {
      run->LogicalHeight = up->CalcHeight();
      run->Ascent = run->LogicalHeight;
    }
    const float next = up->OuterRect.Bottom - oldBottom;
    if (up->Parent() && next != dy) uniform = false;
    dy = next;
  }
  // The document's extent, as the whole layout measures it. Where the box
  // that attained it is one holding the block or one after the block (which
  // moved down with everything after the block), no box before the block
  // reaches further now, nor one after: the extent is theirs or a box's in
  // the block (the measure walks every box).
  const int32_t oldWidth = DocumentWidth, oldHeight = DocumentHeight;
  const float rootWidth = OuterRect.Right - OuterRect.Left;
  float right = rootWidth, bottom = ChainReach(Block);
  const TElement* last = Block;
  while (last->Count() > 0)
    if (const auto* l = dynamic_cast<const TElement*>(last->Last()))
      last = l;
    else
      break;
  bool holder = false;
  for (const TElement* a = Block->Parent(); a; a = a->Parent()) holder = holder || a->Index == ExtentBox;
  const bool after = ExtentBox > last->Index;
  bool inside = grown >= 0 && uniform && !IndexesStale && ExtentRight == rootWidth &&
                ExtentBox >= 0 && (holder || after);
  if (inside && after) bottom = std::max(bottom, ExtentBottom + grown);
  int64_t box = ExtentBox;
  for (THtNode* n = Block; inside && n; n = n->NextNode()) {
    if (n != Block && !n->HasAsParent(Block)) break;
    const auto* e = dynamic_cast<const TElement*>(n);
    if (!e || e->IsText() || !Displayed(e)) continue;
    const TRectF b = DocumentBorderBox(e);
    inside = b.Right <= rootWidth;
    if (b.Bottom > bottom) {
      bottom = b.Bottom;
      box = e->Index;
    }
  }
  if (inside && holder && box == ExtentBox) box = ChainReachBox(Block, bottom);
  if (!inside) {
    bottom = ContentHeight;
    MeasureDocumentExtent(*this, right, bottom, &box);
  }
  SetExtent(right, bottom);
  ExtentBox = box;
  SizeSettled(oldWidth, oldHeight);
  return true;
}

}  // namespace ht
