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
//   - elements restyled for their places among their siblings (:first-child,
//     :nth-child and kin after a sibling came or went);
//   - a container that is not a plain block: a table part or cell (the row's
//     height), a flex container or item (the line's sizes), an inline block, a
//     float, a positioned or scrolling box;
//   - a container with a declared height, min-height or max-height;
//   - a block whose width, top or content width changed, or which was or is
//     empty (its margins may collapse through it).
//
// Blocks put in or taken out between two sibling blocks of such a flow (Enter,
// a join) go the same way: the blocks between are laid out and placed below
// the block above, the block below is placed again under them (its margins
// collapse with theirs now), and the lines after it move by the difference.
// Besides the cases above, the whole layout stays the caller's at a flow's
// first or last line (the container's own margins may take the child's), and
// where text or inline boxes stand beside the blocks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "css/element_style.h"
#include "css/float_map.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"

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
  return OneOf(DisplayOf(E), {D::dsBlock, D::dsListItem}) && PlainStyle(E) &&
         !IsLaidOutFlexItem(E) && E->ColumnCount() <= 1;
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

// The ancestors of a block laid out again on its own saw its subtree at the
// last whole layout: what they knew of it (InlineSubtree) may no longer hold.
void ForgetInlineAncestors(TElement* E) {
  for (TElement* a = E->Parent(); a; a = a->Parent()) a->ForgetInlineSubtree();
}

// Whether the boxes of the subtrees from First to Last (siblings, in order)
// stay within the boxes they are laid out in, as MeasureDocumentExtent's
// Contained asks, and within the root's width.
bool RegionContained(const TElement* First, const TElement* Last, float RootWidth) {
  const THtDocument* d = First->Document();
  for (const THtNode* n = First; n; n = n->NextNode()) {
    const auto* e = dynamic_cast<const TElement*>(n);
    if (e && !e->IsText() && Displayed(e) && DisplayOf(e) != D::dsInline) {
      const TBaseElementStyle* s = e->BaseStyle();
      const TElement* up = FlowContainer(e);
      if (!s || !up || s->Position() != TElementPosition::epStatic || e->MarginTop < 0 ||
          e->MarginBottom < 0)
        return false;
      const TRectF b = DocumentBorderBox(e);
      const float frame = up == d ? std::max(d->ContentHeight, RootContentBottom(*d))
                                  : DocumentBorderBox(up).Bottom - QuirksStretchExcess(up);
      if (b.Right > RootWidth || b.Bottom - QuirksStretchExcess(e) > frame + 0.01f) return false;
    }
    if (n == Last) break;
  }
  return true;
}

// The extent of a document whose boxes all stay within the boxes they are laid
// out in (see RegionContained): the root's content, or the block of the root
// flow's last line where its border box reaches further (with margins of no
// sign below zero, every box before it stands above it, and what it holds
// stays within it), and Box the last box in document order that attains it, as
// the measure finds them. False where the root flow does not end with a block.
bool ContainedExtent(const THtDocument& Doc, float& Bottom, int64_t& Box) {
  Bottom = Doc.ContentHeight;
  Box = Doc.Index;
  const TElement* up = &Doc;
  for (bool root = true;; root = false) {
    const TFlow* flow = up->SelfFlow.get();
    const THtLineInfo* l = flow && flow->LineCount() > 0 ? &flow->Lines.back() : nullptr;
    const TElement* e = l && l->IsBlock && l->FirstBox ? l->FirstBox->E : nullptr;
    if (!e || e->IsText() || !Displayed(e) || FlowContainer(e) != up) return !root;
    const float reach = DocumentBorderBox(e).Bottom - QuirksStretchExcess(e);
    if (reach < Bottom) return true;
    Bottom = reach;
    Box = e->Index;
    // (A box that clips or scrolls its content keeps it out of the measure.)
    const TBaseElementStyle* s = e->BaseStyle();
    if (!s || s->OverflowX() != TElementOverflow::eoVisible ||
        s->OverflowY() != TElementOverflow::eoVisible)
      return true;
    up = e;
  }
}

// What follows the layout of the blocks First to Last (siblings, in order)
// when the lines after them move by Dy: each flow up the tree from the one
// holding From moves the lines after its box by the growth and grows (the
// first has its lines placed already when Placed), then the document's extent
// is measured again.
bool SettleAfter(THtDocument& Doc, TElement* First, TElement* Last, TElement* From, float Dy,
                 bool Placed) {
  Doc.GeometryChanged();
  Doc.NeedRepaint = true;
  float dy = Dy;
  const float grown = dy;
  bool uniform = true;  // every box on the way grew by the block's growth
  // (Up to the root also where a box's height stays: the root's content height
  // leaves out how far a quirks-mode body stretches past its content.)
  for (TElement* e = From; e->Parent(); e = e->Parent()) {
    TElement* up = e->Parent();
    TFlow& flow = *up->SelfFlow;
    const bool placed = Placed && e == From;
    if (dy == 0 && up->Parent() && !placed) continue;
    if (dy != 0 && !placed && !ShiftLinesAfter(flow, e->FirstRun()->Line, dy)) return false;
    const float oldBottom = up->OuterRect.Bottom;
    float content = flow.ContentBottom;
    if (!up->Parent() && Doc.Body() != up)
      content = std::max(0.0f, content - QuirksStretchExcess(Doc.Body()));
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
  const int32_t oldWidth = Doc.DocumentWidth, oldHeight = Doc.DocumentHeight;
  const float rootWidth = Doc.OuterRect.Right - Doc.OuterRect.Left;
  float right = rootWidth, bottom = ChainReach(First);
  const TElement* last = Last;
  while (last->Count() > 0)
    if (const auto* l = dynamic_cast<const TElement*>(last->Last()))
      last = l;
    else
      break;
  // Every box of the last measure within the box it is laid out in, and the
  // boxes laid out now too: the extent is the root's content or its last
  // block's (the boxes before the block stand where they stood, those after it
  // moved with their containers' content).
  float reach;
  int64_t box;
  if (Doc.ExtentContained && Doc.ExtentRight == rootWidth && !Doc.IndexesStale &&
      RegionContained(First, last, rootWidth) && ContainedExtent(Doc, reach, box)) {
    Doc.SetExtent(right, reach);
    Doc.ExtentBox = box;
    Doc.SizeSettled(oldWidth, oldHeight);
    return true;
  }
  bool holder = false;
  for (const TElement* a = First->Parent(); a; a = a->Parent())
    holder = holder || a->Index == Doc.ExtentBox;
  const bool after = Doc.ExtentBox > last->Index;
  bool inside = grown >= 0 && uniform && !Doc.IndexesStale && Doc.ExtentRight == rootWidth &&
                Doc.ExtentBox >= 0 && (holder || after);
  if (inside && after) bottom = std::max(bottom, Doc.ExtentBottom + grown);
  box = Doc.ExtentBox;
  bool done = false;
  for (THtNode* n = First; inside && n && !done; n = n->NextNode()) {
    done = n == last;
    const auto* e = dynamic_cast<const TElement*>(n);
    if (!e || e->IsText() || !Displayed(e)) continue;
    const TRectF b = DocumentBorderBox(e);
    inside = b.Right <= rootWidth;
    if (b.Bottom > bottom) {
      bottom = b.Bottom;
      box = e->Index;
    }
  }
  if (inside && holder && box == Doc.ExtentBox) box = ChainReachBox(First, bottom);
  if (!inside) {
    bottom = Doc.ContentHeight;
    MeasureDocumentExtent(Doc, right, bottom, &box, &Doc.ExtentContained);
  } else {
    Doc.ExtentContained = false;  // (not known for the boxes laid out now)
  }
  Doc.SetExtent(right, bottom);
  Doc.ExtentBox = box;
  Doc.SizeSettled(oldWidth, oldHeight);
  return true;
}

}  // namespace

bool THtDocument::RelayoutBlock(TElement* Block) {
  if (!Block || Block == this || !Block->Parent() || Paged || Calculating || PercentHeights ||
      RestyledByPlace || Flags.contains(EF::efHasOutOfFlowElements) || !Block->SelfFlow)
    return false;
  if (!OneOf(DisplayOf(Block), {D::dsBlock, D::dsListItem}) || !PlainStyle(Block) ||
      IsLaidOutFlexItem(Block) || HasFloats(Block) ||
      Block->Flags.contains(EF::efHasOutOfFlowElements))
    return false;
  // Every container up to the root moves its lines and grows.
  for (TElement* e = Block; e->Parent(); e = e->Parent()) {
    TElement* up = e->Parent();
    if (FlowContainer(e) != up || !GrowsWithContent(up) ||
        BlockLine(*up->SelfFlow, e->FirstRun()) < 0)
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
  ForgetInlineAncestors(Block);
  Block->CalcLayout();
  const TRectF now = Block->OuterRect;
  if (now.Left != was.Left || now.Top != was.Top || now.Right != was.Right ||
      Block->MinContentWidth() > Block->InnerWidth || Block->InnerHeight <= 0 || PercentHeights ||
      HasFloats(Block) || Block->Flags.contains(EF::efHasOutOfFlowElements))
    return false;
  return SettleAfter(*this, Block, Block, Block, now.Bottom - was.Bottom, false);
}

namespace {

// A block a local layout may place in its container's flow.
bool PlainBlock(const TElement* E) {
  return E && !E->IsText() && OneOf(DisplayOf(E), {D::dsBlock, D::dsListItem}) && PlainStyle(E) &&
         !IsLaidOutFlexItem(E) && !HasFloats(E) && !E->Flags.contains(EF::efHasOutOfFlowElements);
}

// What a block line adds to its flow's content rectangle, as the line pass
// gathers it (its left and top edges rounded down, its right one up).
TRectF BlockLineRect(const THtLineInfo& L) {
  const TRectF b = L.FirstBox->R();
  return TRectF{std::trunc(b.Left), std::trunc(b.Top), std::ceil(b.Right), b.Bottom};
}

void AddRect(TRectF& R, const TRectF& B) {
  R.Left = std::min(R.Left, B.Left);
  R.Top = std::min(R.Top, B.Top);
  R.Right = std::max(R.Right, B.Right);
  R.Bottom = std::max(R.Bottom, B.Bottom);
}

// The content rectangle of Flow again from its runs, as the line pass gathers it.
void GatherContentRect(TFlow& Flow) {
  TRectF r{std::min(400000.0f, float(Flow.TextIndent)), 400000, -400000, -400000};
  for (size_t j = 0; j < Flow.Lines.size(); ++j) {
    const THtLineInfo& l = Flow.Lines[j];
    if (l.IsBlock) {
      if (l.FirstBox) AddRect(r, BlockLineRect(l));
      continue;
    }
    for (const THtLineBlock* b = l.FirstBox; b && b->Line == int32_t(j); b = b->NextBlock()) {
      if (b->InFlow() && !b->IsHidden()) {
        const TRectF x = b->R();
        AddRect(r, TRectF{std::trunc(x.Left), std::trunc(x.Top), std::ceil(x.Right), x.Bottom});
      }
      if (b == Flow.LastBlock) break;
    }
  }
  Flow.ContentRect = r;
}

// The edges of a flow's content rectangle that lines kept through an edit
// attain: the first line (kept in place) and the last one (moved down by the
// edit), both block lines, and the text indent the rectangle starts from. The
// rectangle after the edit is then the old one, its bottom moved with the
// last line, grown by the new lines (see SettleContentRect): no walk of the
// lines in between.
struct TKeptEdges {
  TRectF Rect;  // the rectangle before the edit (placing lines grows the flow's)
  bool Left = false, Top = false, Right = false, Bottom = false;
};

TKeptEdges KeptEdges(const TFlow& Flow) {
  TKeptEdges k;
  const TRectF& r = Flow.ContentRect;
  k.Rect = r;
  k.Left = r.Left == std::min(400000.0f, float(Flow.TextIndent));
  const THtLineInfo& first = Flow.Lines[0];
  const THtLineInfo& last = Flow.Lines.back();
  if (first.IsBlock && first.FirstBox) {
    const TRectF f = BlockLineRect(first);
    k.Left = k.Left || f.Left == r.Left;
    k.Top = f.Top == r.Top;
    k.Right = f.Right == r.Right;
  }
  if (last.IsBlock && last.FirstBox) {
    const TRectF l = BlockLineRect(last);
    k.Left = k.Left || l.Left == r.Left;
    k.Right = k.Right || l.Right == r.Right;
    k.Bottom = l.Bottom == r.Bottom;
  }
  return k;
}

// Flow's content rectangle after the lines From to To (block lines) were laid
// out anew and the lines after them moved down by Dy (up when negative), where
// Kept is what the lines kept attained before; the lines gathered again where
// the kept ones may not give it.
void SettleContentRect(TFlow& Flow, const TKeptEdges& Kept, int32_t From, int32_t To, float Dy) {
  TRectF r = Kept.Rect;
  // (Moving up, a later line may rise above the first or no longer reach the
  // bottom; moving down it keeps neither from the kept lines.)
  if (!(Kept.Left && Kept.Top && Kept.Right && Kept.Bottom && Dy >= 0)) {
    GatherContentRect(Flow);
    return;
  }
  r.Bottom += Dy;
  for (int32_t j = From; j <= To; ++j) AddRect(r, BlockLineRect(Flow.Lines[size_t(j)]));
  Flow.ContentRect = r;
}

// The blocks after Above up to Below, its next sibling block (both laid out,
// in one block flow), are laid out and placed below Above whatever lines the
// flow held between the two; Below is placed again under them and the lines
// after it move by the difference.
bool RelayoutBetween(THtDocument& Doc, TElement* Above, TElement* Below) {
  if (!Above || !Below || Doc.Paged || Doc.Calculating || Doc.PercentHeights ||
      Doc.RestyledByPlace || Doc.Flags.contains(EF::efHasOutOfFlowElements))
    return false;
  TElement* up = Above->Parent();
  if (!up || Below->Parent() != up || !PlainBlock(Above) || !PlainBlock(Below) ||
      FlowContainer(Below) != up)
    return false;
  std::vector<TElement*> blocks;
  for (TElement* e = Above->Next(); e != Below; e = e->Next())
    if (!e || !PlainBlock(e) || FlowContainer(e) != up)
      return false;
    else
      blocks.push_back(e);
  for (TElement* e = Above; e->Parent(); e = e->Parent()) {
    TElement* c = e->Parent();
    if (FlowContainer(e) != c || !GrowsWithContent(c) || BlockLine(*c->SelfFlow, e->FirstRun()) < 0)
      return false;
  }
  TFlow& flow = *up->SelfFlow;
  THtLineBlock* aboveRun = Above->FirstRun();
  THtLineBlock* belowRun = Below->FirstRun();
  const int32_t ia = BlockLine(flow, aboveRun);
  const int32_t ib = BlockLine(flow, belowRun);
  // (Below is not the last line: the last block's margin may leave the
  // container, which the pass settles at its end.)
  if (ia < 0 || ib <= ia || ib + 1 >= flow.LineCount() || Above->InnerHeight <= 0 ||
      Below->InnerHeight <= 0)
    return false;
  // The lines between held blocks (of blocks taken out, or laid out again).
  bool widest = false;
  for (int32_t j = ia + 1; j < ib; ++j) {
    const THtLineInfo& l = flow.Lines[size_t(j)];
    if (!l.IsBlock) return false;
    widest = widest || l.Width + l.LeftOffset + l.RightOffset >= flow.ContentWidth;
  }
  const float oldBottom = flow.ContentBottom;
  const TKeptEdges kept = KeptEdges(flow);
  const float belowWas = flow.Lines[size_t(ib)].Y + flow.Lines[size_t(ib)].Height;
  if (oldBottom < belowWas - 0.01f) return false;
  std::lock_guard<std::recursive_mutex> g(Doc.LayoutLock);
  for (TElement* b : blocks) {
    const bool placed = b->FirstRun() != nullptr;
    const float innerW = b->InnerWidth;
    b->CalcBoxes(nullptr);
    if (placed) b->InnerWidth = innerW;
    b->BeforeCalcLayout();
    if (!b->FirstRun()) return false;
  }
  Below->BeforeCalcLayout();
  ForgetInlineAncestors(Below);
  // The chain: Above's run, the blocks' runs, Below's run.
  THtLineBlock* prev = aboveRun;
  for (TElement* b : blocks) {
    THtLineBlock* run = b->FirstRun();
    run->RemoveFromFlow();
    prev->SetNextBlock(run);
    prev = run;
  }
  prev->SetNextBlock(belowRun);
  // Their lines, then Below's.
  const int32_t k = int32_t(blocks.size());
  const int32_t shift = ia + 1 + k - ib;  // how far the later lines' numbers move
  flow.Lines.erase(flow.Lines.begin() + ia + 1, flow.Lines.begin() + ib);
  flow.Lines.insert(flow.Lines.begin() + ia + 1, size_t(k), THtLineInfo{});
  for (int32_t j = 0; j < k; ++j) flow.PlaceBlockAgain(ia + 1 + j, blocks[size_t(j)]->FirstRun());
  const int32_t nb = ia + 1 + k;
  flow.PlaceBlockAgain(nb, belowRun);
  for (TElement* b : blocks)
    if (b->InnerHeight <= 0 || b->MinContentWidth() > b->InnerWidth || !PlainBlock(b) ||
        b->OuterRect.Left != Above->OuterRect.Left || b->OuterRect.Right != Above->OuterRect.Right)
      return false;
  if (Doc.PercentHeights || !PlainBlock(Below) || Below->InnerHeight <= 0) return false;
  const float dy = flow.Lines[size_t(nb)].Y + flow.Lines[size_t(nb)].Height - belowWas;
  // The lines and runs after Below.
  for (size_t j = size_t(nb) + 1; j < flow.Lines.size(); ++j) flow.Lines[j].Y += dy;
  for (THtLineBlock* b = belowRun->NextBlock(); b; b = b->NextBlock()) {
    b->Line += shift;
    if (dy != 0) {
      b->Top += dy;
      if (!b->IsText() && !b->IsInlineMarker() && b->E && b->E->FirstRun() == b)
        b->E->OffsetRects(0, dy);
    }
    if (b == flow.LastBlock) break;
  }
  flow.Line += shift;
  flow.PenY += dy;
  flow.ContentBottom = oldBottom + dy;
  for (int32_t j = 0; j <= nb; ++j) {
    const THtLineInfo& l = flow.Lines[size_t(j)];
    if (l.Y + l.Height + l.BottomMargin > flow.ContentBottom + 0.01f) return false;
  }
  if (widest) {
    // A removed line was the widest: another must be as wide.
    bool kept = false;
    for (const THtLineInfo& l : flow.Lines)
      kept = kept || l.Width + l.LeftOffset + l.RightOffset >= flow.ContentWidth;
    if (!kept) return false;
  }
  SettleContentRect(flow, kept, ia + 1, nb, dy);
  return SettleAfter(Doc, blocks.empty() ? Below : blocks.front(), Below, Below, dy, true);
}

}  // namespace

void TFlow::PlaceBlockAgain(int32_t Index, THtLineBlock* Run) {
  const int32_t line = Line;
  const float penX = PenX, penY = PenY;
  Line = Index;
  const THtLineInfo& above = Lines[size_t(Index) - 1];
  // Where the pass's next line starts after the one above.
  PenY = above.Y + above.Height + above.BottomMargin;
  PenX = 0;
  THtLineInfo& l = Lines[size_t(Index)];
  l = THtLineInfo{};
  l.Y = PenY;
  l.Align = above.Align;
  l.FirstBox = Run;
  l.IsBlock = true;
  THtLineSize size;
  TLinePass pass(Owner);
  const TLinePassScope scope(*this, pass);
  CalcCurrentLine(Run, Run, size, LineWidthAt(false, 0), 0, false, false);
  Line = line;
  PenX = penX;
  PenY = penY;
}

bool THtDocument::RelayoutInsertedBlock(TElement* Block, bool PreviousChanged) {
  if (!Block || Block->IsText() || !Block->Parent()) return false;
  TElement* above = Block->Previous();
  if (PreviousChanged && above) above = above->Previous();
  return RelayoutBetween(*this, above, Block->Next());
}

bool THtDocument::RelayoutRemovedBlocks(TElement* Previous, bool PreviousChanged) {
  if (!Previous || Previous->IsText() || !Previous->Parent()) return false;
  return RelayoutBetween(*this, PreviousChanged ? Previous->Previous() : Previous,
                         Previous->Next());
}

}  // namespace ht
