// Painting of the element tree: the draw entry of one element, its position
// offset, block and inline boxes, clipping for overflow, opacity, the z-index
// passes of stacking contexts and the walk over the runs of a flow.
#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/canvas.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout/paint/paint_util.h"

namespace ht {

namespace {

using D = TDisplayStyle;
using EF = TElementFlag;
using F = THtTextRunFlag;
using P = TElementPosition;

// The pointer is over the table that holds Cell: then every cell of it shows
// where it lies, not only the one under the pointer.
bool TableHovered(const TElement* Cell) {
  for (const TElement* e = Cell->Parent(); e; e = e->Parent())
    if (DisplayOf(e) == D::dsTable || DisplayOf(e) == D::dsInlineTable)
      return e->CurrentPC().contains(TCSSPseudoClass::pcHover);
  return false;
}

bool IsPositioned(const TBaseElementStyle* S) {
  return S && S->Position() != P::epStatic;
}

bool IsFloated(const TBaseElementStyle* S) {
  return S && S->Float() != TFloat::fNone;
}

void MarkCompletelyDrawn(TElement* E) {
  E->Flags.include(EF::efCompletelyDrawn);
  for (int32_t i = 0; i < E->Count(); ++i)
    if (auto* c = dynamic_cast<TElement*>(E->GetNode(i))) MarkCompletelyDrawn(c);
}

// The z-index layer a text run belongs to inside the container C.
int32_t TextLayer(const TElement* C, const THtLineBlock* B) {
  const TElement* owner = B->E ? B->E->Parent() : nullptr;
  if (!owner || (owner == C && C->IsStackingContext())) return 0;
  const TBaseElementStyle* s = owner->BaseStyle();
  return s ? s->ZIndex : 0;
}

// The vertical span of the surface's clip in drawing coordinates, with room for
// the rounding of the view tests; false when the drawing is rotated or skewed.
bool ViewSpan(THtCanvas& Surface, float& Top, float& Bottom) {
  const THtMatrixData* m = Surface.CurrentMatrix();
  const TRect& clip = Surface.ClipRect();
  if (!m || m->m12() != 0 || m->m21() != 0 || !(std::fabs(m->m22()) > 1e-6f) ||
      clip.Bottom <= clip.Top)
    return false;
  const float a = (float(clip.Top) - m->dy()) / m->m22();
  const float b = (float(clip.Bottom) - m->dy()) / m->m22();
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  const float room = 2.0f / std::fabs(m->m22()) + 16.0f;
  Top = std::min(a, b) - room;
  Bottom = std::max(a, b) + room;
  return true;
}

// One layer's pass over the runs a page prints of C's flow, From up to End (DI.ZIndex the
// layer): the layer's runs are drawn, and the flow's FirstNonPrintedBlock moves on.
void DrawPagedLayer(TElement* C, THtLineBlock* From, THtLineBlock* End, const THtDrawInfo& DI,
                    THtTextRunFlags& Mask, bool Merges) {
  TFlow* flow = C->SelfFlow.get();
  THtLineBlock* const to = flow->LastBlocktoPrint;
  const int32_t z = DI.ZIndex;
  // Where the next page starts: after the runs whose elements this page finished, up to the
  // first element that goes on (the same in every layer's pass).
  bool unfinished = false;
  for (THtLineBlock* b = From; b && b != End; b = b->NextBlock()) {
    TElement* owner = b->E;
    if (!owner) continue;
    const TBaseElementStyle* os = owner->BaseStyle();
    if (!b->IsHidden() && (b->IsText() || !os || os->Position() != P::epRunning)) {
      if (HoldForLaterPage(*flow, b)) {
        // Printed on a later page.
      } else if (b->IsText()) {
        if (TextLayer(C, b) == z) {
          if (Merges) {
            THtLineBlock* last = C->DrawTextRun(b, DI, Mask);
            if (last && last != b) {
              // The merged runs are drawn; bookkeeping covers them as one.
              for (THtLineBlock* m = b; m && m != last && m != to; m = m->NextBlock())
                if (!unfinished && m->E && m->E->Flags.contains(EF::efCompletelyDrawn))
                  flow->FirstNonPrintedBlock = m->NextBlock();
              b = last;
            }
          } else {
            owner->DrawRun(flow, b, DI);
          }
        }
      } else {
        owner->DrawRun(flow, b, DI);
      }
    }
    if (!unfinished) {
      if (!b->Flags.contains(F::trfInlineEnd) && owner->Flags.contains(EF::efCompletelyDrawn)) {
        flow->FirstNonPrintedBlock = b->NextBlock();
      } else if (!owner->Flags.contains(EF::efCompletelyDrawn) && owner->SelfFlow && os &&
                 os->Position() != P::epAbsolute && os->Position() != P::epRunning &&
                 os->Opacity() > 0) {
        unfinished = true;
      }
    }
  }
  if (!unfinished) flow->FirstNonPrintedBlock = to;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Offsets and view tests

// A scroll box's content moves up and left by its scroll offsets, for drawing as
// for hit testing.
void TElement::ClientToParent(float& X, float& Y) const {
  // A table's rows are placed in its content box, not in their row group's.
  if (const TElement* p = Parent();
      p && p->IsTableElement() && DisplayOf(this) == D::dsTableRowGroup)
    return;
  X += OuterRect.Left + LeftDelta() - float(OverflowOffsetX());
  Y += OuterRect.Top + TopDelta() + VDelta - float(OverflowOffsetY());
}

void TElement::PositionOffset(THtDrawInfo& DI) {
  const TBaseElementStyle* s = BaseStyle();
  THtDocument* d = Document();
  if (!s || IsText() || !d) return;
  switch (s->Position()) {
    case P::epAbsolute: {
      TElement* cb = static_cast<TElement*>(Container);
      if (auto* p = Parent(); p && p->BaseStyle() && p->BaseStyle()->Position() == P::epRelative)
        cb = p;
      if (cb && cb != this && DisplayOf(cb) == D::dsInline) cb->PositionOffset(DI);
      if (!s->Top().GetAuto() || !s->Bottom().GetAuto()) DI.CY = DI.ACY;
      if (!s->Left().GetAuto() || !s->Right().GetAuto()) DI.CX = DI.ACX;
      break;
    }
    case P::epFixed:
      DI.CX = -d->FDocOffsetX;
      DI.CY = d->Paged ? 0.0f : -d->FDocOffsetY;
      break;
    case P::epRunning: {
      // The page is drawn from its content's corner: the header's frame is the
      // top reserve, footnotes open the bottom reserve and the footer follows them.
      const String block = s->RunningBlock();
      const TRect& m = d->PageMargins;
      const float bottomReserve = float(d->PageHeightPixels - m.Bottom - m.Top);
      DI.CX = -float(m.Left);
      if (block == u"heading")
        DI.CY = -float(m.Top);
      else if (block == u"footer")
        DI.CY = bottomReserve + d->FootNoteHeight;
      else if (d->Paged)
        DI.CY = bottomReserve;
      DI.CX -= d->FDocOffsetX;
      DI.CY -= d->FDocOffsetY;
      break;
    }
    default:
      break;
  }
  if (this == d || IsPositioned(s) || IsFloated(s) || s->HasTransform()) {
    DI.ACX = DI.CX + OuterRect.Left + MarginLeft + BorderLeft;
    DI.ACY = DI.CY + OuterRect.Top + MarginTop + BorderTop;
  }
}

bool TElement::RectInView(const TRectF& R) const {
  const THtDocument* d = Document();
  return d && d->Surface().DocumentRectInView(R);
}

bool TElement::IntersectsView(float CX, float CY) {
  THtDocument* d = Document();
  if (!d) return false;
  const TBaseElementStyle* s = BaseStyle();
  if (this == d->Body() || this == d || (s && s->Position() == P::epRunning)) return true;
  if (DisplayOf(this) != D::dsInline && !IsText()) {
    TRectF r = BorderRect();
    if (s && s->Declares(TCSSProperty::cspBoxShadow) && !s->NoShadow()) {
      const TElementShadow sh = s->BoxShadow();
      const float grow = std::max(std::fabs(sh.X.ToPixels()), std::fabs(sh.Y.ToPixels())) +
                         std::fabs(sh.Blur.ToPixels());
      r = InflateRectF(r, grow, grow);
    }
    return RectInView(OffsetRectF(r, CX, CY));
  }
  const int32_t lines = EndLine() - StartLine() + 1;
  if (IsReplacedElement() || LineBlocks.Count() < 2 || lines <= 1) {
    for (int32_t i = 0; i < std::max(1, lines); ++i)
      if (RectInView(OffsetRectF(LineRect(i), CX, CY))) return true;
    return false;
  }
  // Over several lines: the first two lines, as wide as the container.
  TRectF r = LineRect(0);
  const TRectF r2 = LineRect(1);
  r.Top = std::min(r.Top, r2.Top);
  r.Bottom = std::max(r.Bottom, r2.Bottom);
  r.Left = -1e6f;
  r.Right = 1e6f;
  if (const TStyledHTMLNode* c = Container) {
    r.Left = 0;
    r.Right = std::max(c->InnerWidth, 1.0f);
  }
  return RectInView(OffsetRectF(r, CX, CY));
}

bool TElement::StartsOnCurrentPage() const {
  const THtDocument* d = Document();
  return !(d && d->Paged && StartPage >= 0 && StartPage < d->Page);
}

TRectF TElement::LineRect(int32_t Line) const {
  if (IsText() || DisplayOf(this) != D::dsInline || IsReplacedElement() || LineBlocks.Count() == 0)
    return Rects(Line);
  const THtLineBlock* open = LineBlocks.GetBlock(0);
  const THtLineBlock* close = LineBlocks.Count() > 1 ? LineBlocks.GetBlock(1) : open;
  const int32_t target = open->Line + Line;
  bool horizontal = false, vertical = false;
  TRectF r{};
  float top = 0, bottom = 0;
  for (const THtLineBlock* b = open; b; b = b->NextBlock()) {
    if (b->Line == target && !b->IsHidden()) {
      TRectF br = b->R();
      // White space ending the line (its width stored negated) takes no room:
      // the box's background ends with the last word of the line.
      br.Right = std::max(br.Right, br.Left);
      br.Bottom = std::max(br.Bottom, br.Top);
      if (b == open) br.Left += MarginLeft;
      if (b == close) br.Right -= MarginRight;
      if (!horizontal) {
        r = br;
        horizontal = true;
      } else {
        r.Left = std::min(r.Left, br.Left);
        r.Right = std::max(r.Right, br.Right);
      }
      if (b->IsText() && b->YSize() > 0) {
        // Across the line the box spans the text's ascent and descent (not
        // the font's line gap below them).
        if (auto* t = dynamic_cast<const TTextElement*>(b->E);
            t && t->Font && !t->Flags.contains(TElementFlag::efVertical))
          br.Bottom = std::min(br.Bottom, br.Top + b->Ascent + t->Font->Descent);
        top = vertical ? std::min(top, br.Top) : br.Top;
        bottom = vertical ? std::max(bottom, br.Bottom) : br.Bottom;
        vertical = true;
      }
    }
    if (b == close) break;
  }
  if (!horizontal) return TRectF{};
  if (vertical) {
    r.Top = top - PaddingTop - BorderTop;
    r.Bottom = bottom + PaddingBottom + BorderBottom;
  } else {
    r.Top = open->Top;
    r.Bottom = open->Top + open->YSize() + PaddingTop + PaddingBottom + BorderBottom;
  }
  return r;
}

void TElement::UpdateHostedControls() {
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TElement*>(GetNode(i))) c->UpdateHostedControls();
}

void TElement::DrawAnchors(const THtDrawInfo& DI) {
  const String id = GetAttribute(u"id");
  THtDocument* d = Document();
  if (id.empty() || !d) return;
  for (int32_t l = StartLine(); l <= EndLine(); ++l)
    d->Surface().DrawLink(OffsetRectF(LineRect(l - StartLine()), DI.CX, DI.CY), id, true);
}

// ---------------------------------------------------------------------------------
// Drawing one element

void TElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  if (d->BeforeElementDraw) d->BeforeElementDraw(this);
  THtDrawInfo di = DI;
  PositionOffset(di);
  SurfaceLeft = di.CX;
  SurfaceTop = di.CY;
  if (d->Paged && !Flags.contains(EF::efDrawn)) DrawAnchors(di);
  Flags.include(EF::efDrawn);
  if (s->Visibility == TCSSVisibility::cvHidden || (s->Position() == P::epRunning && !d->Paged)) {
    if (SelfFlow) SelfFlow->FirstNonPrintedBlock = SelfFlow->LastBlocktoPrint;
    UpdateHostedControls();
    return;
  }
  if (s->OverflowX() == TElementOverflow::eoHidden &&
      s->OverflowY() == TElementOverflow::eoHidden && !(d->Paged && BorderRect().Height() == 0) &&
      !IntersectsView(DI.CX, DI.CY))
    return;
  const D display = s->Display();
  const bool transformable = display != D::dsInline || IsReplacedElement() || s->HasTransform();
  struct TTransformGuard {
    TElement* E = nullptr;
    ~TTransformGuard() {
      if (E) E->RestoreTransform();
    }
  } transform;
  if (transformable) {
    const bool ok = ApplyTransform(di.CX, di.CY);
    if (M().Flags != THtMatrixFlag::mfIdentity && ok) transform.E = this;
    if (!ok) return;
  }
  if (d->Paged && StartPage == -1) StartPage = d->Page;
  const TElement* parent = Parent();
  if (this == d || !parent || !parent->BaseStyle())
    s->CalculatedOpacity = d->Opacity;
  else
    s->CalculatedOpacity = s->Opacity() * parent->BaseStyle()->CalculatedOpacity;
  if (display == D::dsInline) {
    if (di.ZIndex == s->ZIndex) DrawInline(Flow, di);
  } else if (display == D::dsTable || display == D::dsInlineTable) {
    DrawTable(Flow, di);
  } else {
    DrawBlock(Flow, di);
  }
}

void TElement::DrawBlock(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  if (IsStackingContext() && s->ZIndex != DI.ZIndex) return;
  if (s->CalculatedOpacity <= 0) {
    // Nothing of it shows, so nothing inside it waits for a later page; but a box
    // the page cuts goes on there (marked finished, its rest would start again
    // from its top on every page, without end).
    const bool cut = d->Paged && !Flags.contains(EF::efCompletelyDrawn);
    MarkCompletelyDrawn(this);
    if (cut) Flags.exclude(EF::efCompletelyDrawn);
    return;
  }
  THtCanvas& surface = d->Surface();
  const D display = s->Display();
  const bool paintBox =
      s->ZIndex == DI.ZIndex && (Flags.contains(EF::efDesignerSelected) ||
                                 display == D::dsTableRow || IntersectsView(DI.CX, DI.CY));
  const TElementOverflow ox = s->OverflowX(), oy = s->OverflowY();
  const bool clips = ox != TElementOverflow::eoVisible || oy != TElementOverflow::eoVisible;
  const TRectF border = BorderRect();
  const bool collapsed = !d->Paged && clips && border.Height() == 0;
  const bool opaque = s->Opacity() > 0;
  if (paintBox && !collapsed && opaque) {
    // A box the page cuts shows the part on this page: the page's edges cut
    // its decorations.
    TSurfaceStateGuard cut;
    if (d->Paged) {
      const TRectF part = PagePart(*d, this);
      if (part.Top > -1e6f || part.Bottom < 1e6f) {
        cut.Save(surface);
        surface.IntersectClip(part);
      }
    }
    if (s->Declares(TCSSProperty::cspFilter)) DrawFilterBlur(DI);
    const bool shadow = s->Declares(TCSSProperty::cspBoxShadow) && display != D::dsTableRow &&
                        display != D::dsTableCell && !s->NoShadow();
    if (shadow) DrawBoxShadow(DI, false);
    if (Flags.contains(EF::efHasBackground) && display != D::dsTableRow &&
        display != D::dsTableCell)
      FillBackground(DI);
    if (shadow) DrawBoxShadow(DI, true);
    DrawBorder(DI);
    if (s->Declares(TCSSProperty::cspOutline) || s->Declares(TCSSProperty::cspOutlineStyle))
      DrawOutline(DI);
  }
  TSurfaceStateGuard clip;
  // Paged, a box of no height clips nothing: its content prints.
  if (clips && !(d->Paged && border.Height() == 0)) {
    TRectF r = OffsetRectF(PaddingRect(), DI.CX, DI.CY);
    if (ox == TElementOverflow::eoVisible) {
      r.Left = -1000000;
      r.Right = 1000000;
    }
    if (oy == TElementOverflow::eoVisible) {
      r.Top = -1000000;
      r.Bottom = 1000000;
    }
    if (!RectInView(r)) return;
    if (!collapsed && (IsPositioned(s) || s->ZIndex >= DI.ZIndex)) {
      clip.Save(surface);
      if (!StartsOnCurrentPage()) r.Top = 0;
      const bool hiddenBoth =
          (ox == TElementOverflow::eoHidden || ox == TElementOverflow::eoAuto) &&
          (oy == TElementOverflow::eoHidden || oy == TElementOverflow::eoAuto);
      TMeasure rx, ry;
      s->BorderTopLeftRadius(rx, ry);
      if (hiddenBoth && s->Declares(TCSSProperty::cspBorderTopLeftradius) && rx.ToPixels() > 0) {
        std::unique_ptr<THtPath> p = PaddingPath(r);
        surface.IntersectClip(p.get());
      } else {
        surface.IntersectClip(r);
      }
    }
  }
  if (!collapsed) DrawInnerElements(Flow, DI);
  clip.Restore();
  if (paintBox && opaque) {
    if (Flags.contains(EF::efDesignerSelected)) {
      DrawDesignerSelection(DI);
    } else if (d->DesignerGrid && IsTableCellElement() && TableHovered(this)) {
      bool open = false;
      for (int side = 0; side < 4; ++side)
        open = open || s->BorderSideStyle(side) == TLineStyle::lsNone;
      if (open) DrawGridFrame(DI);
    }
  }
}

void TElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  if (Flags.contains(EF::efHasBackground)) FillBackground(DI);
  if (Flags.contains(EF::efHasBorder)) DrawBorder(DI);
  if (s->Declares(TCSSProperty::cspOutline) || s->Declares(TCSSProperty::cspOutlineStyle))
    DrawOutline(DI);
  if (IsReplacedElement()) DrawInnerElements(Flow, DI);
  if (Flags.contains(EF::efDesignerSelected)) DrawDesignerSelection(DI);
  if (CurrentPC().contains(TCSSPseudoClass::pcLink)) DrawLinkAreas(DI);
}

void TElement::DrawRun(TFlow* Flow, THtLineBlock* Run, const THtDrawInfo& DI) {
  if (DisplayOf(this) != D::dsInline || IsText() || Run == FirstRun()) {
    Draw(Flow, DI);
    return;
  }
  THtDocument* d = Document();
  if (d && d->Paged && CurrentPC().contains(TCSSPseudoClass::pcLink) && LineBlocks.Count() > 1 &&
      Run == LineBlocks.GetBlock(1))
    d->Surface().EndLink();
}

// ---------------------------------------------------------------------------------
// The runs of the own flow

void TElement::DrawInnerElements(TFlow* /*Flow*/, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  TFlow* flow = SelfFlow.get();
  if (!d || !s || !flow || !flow->FirstBlock) return;
  // (A list item that began on an earlier page has its marker there.)
  if (s->Display() == D::dsListItem && DI.ZIndex == s->ZIndex && PagedContentTop < 0)
    DrawListMarker(DI);
  const TRectF inner = InnerRect();
  const bool paged = d->Paged;
  if (!Flags.contains(EF::efHasOutOfFlowElements) && s->Display() != D::dsTableRow &&
      s->Display() != D::dsTableRowGroup) {
    // (Where the runs are drawn: a cell's content sits VDelta down its box.)
    const TRectF cr = OffsetRectF(flow->ContentRect, DI.CX + inner.Left - float(OverflowOffsetX()),
                                  DI.CY + inner.Top + VDelta - float(OverflowOffsetY()));
    if (cr.Right > cr.Left && cr.Bottom > cr.Top && !RectInView(cr)) {
      if (paged) flow->FirstNonPrintedBlock = flow->LastBlocktoPrint;
      return;
    }
  }
  // The words of a flow that shows are checked once, before its marks are drawn.
  if (d->SpellChecking && !Flags.contains(EF::efSpellChecked)) ProcessSpellcheck();
  flow->PenX = DI.CX + inner.Left - float(OverflowOffsetX());
  flow->PenY = DI.CY + inner.Top + VDelta - float(OverflowOffsetY());
  const THtCanvasFlags cf = d->CanvasClass()->GetFlags();
  const bool merges = cf.contains(THtCanvasFlag::hcfSupportsTextLayouts) ||
                      cf.contains(THtCanvasFlag::hcfSupportsSimpleLayouts);
  THtDrawInfo di = DI;
  ClientToParent(di.CX, di.CY);
  THtTextRunFlags mask{F::trfText};
  const THtLineBlock* first = flow->FirstBlock;
  const TBaseElementStyle* firstStyle = first && first->E ? RunStyle(first->E) : nullptr;
  if (s->TextAlign() == THAlign::thJustify ||
      (firstStyle && firstStyle->Declares(TCSSProperty::cspWordSpacing))) {
    mask.include(F::trfSpace);
    mask.include(F::trfBlank);
  }

  if (paged) {
    THtLineBlock* from = flow->FirstBlocktoPrint ? flow->FirstBlocktoPrint : flow->FirstBlock;
    // A box whose content earlier pages printed shows none of it here.
    if (!flow->FirstBlocktoPrint && PagedContentTop >= 0) from = nullptr;
    THtLineBlock* to = flow->LastBlocktoPrint;
    // A block child that goes on on the next page shows its share here too.
    THtLineBlock* const end = to && flow->LastBlockContinues ? to->NextBlock() : to;
    // Positioned boxes that earlier pages held for this one.
    const std::vector<THtLineBlock*> held = TakeHeldRuns(*flow);
    // The page stacks its boxes as the screen does: a stacking context draws a pass for
    // each of its layers, in ascending order (the page's range of runs each time).
    std::vector<int32_t> layers;
    if (IsStackingContext() && !ZIndexes().empty())
      layers = ZIndexes();
    else
      layers.push_back(DI.ZIndex);
    const bool link = CurrentPC().contains(TCSSPseudoClass::pcLink) && DI.ZIndex == s->ZIndex;
    for (size_t k = 0; k < layers.size(); ++k) {
      di.ZIndex = layers[k];
      for (THtLineBlock* b : held) b->E->DrawRun(flow, b, di);
      if (from == end) continue;
      if (link && k == 0) DrawLinkAreas(DI);
      DrawPagedLayer(this, from, end, di, mask, merges);
    }
    if (link && from != end) d->Surface().EndLink();
    return;
  }

  // The stretches of the chain to walk: with the flow's paint index only the
  // lines that can show in the clip (and those that may paint anywhere).
  std::vector<TFlow::TPaintRange> ranges;
  float viewTop = 0, viewBottom = 0;
  if (d->DragElement || d->SizingElement) {
    // A drag moves boxes outside of layout: the index is made again after it.
    d->LayoutChanged();
  } else if (!d->BeforeElementDraw && flow->LineCount() >= TFlow::kPaintIndexMinLines &&
             ViewSpan(d->Surface(), viewTop, viewBottom) &&
             flow->PaintRanges(di.CX, di.CY, viewTop - di.CY, viewBottom - di.CY, ranges)) {
    if (ranges.empty()) {
      flow->PaintedRuns = 0;
      return;
    }
  }
  if (ranges.empty()) ranges.push_back({flow->FirstBlock, nullptr});

  std::vector<int32_t> layers;
  if (IsStackingContext() && !ZIndexes().empty())
    layers = ZIndexes();
  else
    layers.push_back(DI.ZIndex);
  const bool shadowed = s->Declares(TCSSProperty::cspTextShadow) && !s->NoTextShadow();
  flow->PaintedRuns = 0;
  for (const int32_t z : layers) {
    di.ZIndex = z;
    bool done = false;
    for (const TFlow::TPaintRange& range : ranges) {
      for (THtLineBlock* b = range.From; b && b != range.To; b = b->NextBlock()) {
        ++flow->PaintedRuns;
        if (b->IsHidden() || b->Flags.contains(F::trfInlineEnd) || !b->E) continue;
        if (b->IsText()) {
          if (TextLayer(this, b) != z) continue;
          if (merges && !shadowed) {
            if (b->Flags.contains(F::trfSpace) && b->NextBlock() && b->NextBlock()->Line != b->Line)
              continue;
            THtLineBlock* last = DrawTextRun(b, di, mask);
            if (last) b = last;
          } else {
            b->E->DrawRun(flow, b, di);
          }
        } else if (b->E->Flags.contains(EF::efVisible)) {
          b->E->DrawRun(flow, b, di);
        }
        if (b == flow->LastBlock) {
          done = true;
          break;
        }
      }
      if (done) break;
    }
  }
}

}  // namespace ht
