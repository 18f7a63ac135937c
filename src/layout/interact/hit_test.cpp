// Hit testing and mouse movement: the point tests of an element, the walk that
// finds the topmost element under the pointer (with resize edges and designer
// handles), the collection of every element under a point, the run nearest to
// a point, and the cursors of handles and CSS cursor values.
#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"

namespace ht {

namespace {

using D = TDisplayStyle;
using EF = TElementFlag;
using F = THtTextRunFlag;
using O = TElementOverflow;
using R = TElementResize;

bool Contains(const TRectF& Rc, float X, float Y) {
  return X >= Rc.Left && X < Rc.Right && Y >= Rc.Top && Y < Rc.Bottom;
}

bool ResizesH(R V) {
  return V == R::erBoth || V == R::erHorizontal;
}
bool ResizesV(R V) {
  return V == R::erBoth || V == R::erVertical;
}

// The runs of Owner's flow whose elements the mouse-move walk visits.
bool WalkVisits(const THtLineBlock* B, const TElement* Owner) {
  const TElement* e = B->E;
  return e && e != Owner && !B->IsText() && !B->Flags.contains(F::trfInlineEnd) && !B->IsHidden() &&
         !e->IsText();
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// A vertical span of a hit index; empty while Top > Bottom.
struct THitSpan {
  float Top = kInf, Bottom = -kInf;
  bool Anywhere = false;
  // A span the layout left without a finite measure bounds nothing.
  void Add(float T, float B) {
    if (!std::isfinite(T) || !std::isfinite(B)) {
      Anywhere = true;
      return;
    }
    Top = std::min(Top, std::min(T, B));
    Bottom = std::max(Bottom, std::max(T, B));
  }
};

// What the frame of a walk knows: the top of the current frame and, once an
// element of the walk set it, the top of the frame of absolutely positioned
// descendants (relative to the frame the span is measured in).
struct THitFrame {
  float CY = 0;
  float ACY = 0;
  bool HasACY = false;
};

// Beyond a box: resize edges and designer handles reach 4 pixels out; one more
// for the rounding of the point.
constexpr float kHitReach = 5;

// Adds to Span where, across, the mouse-move walk of E in the frame Frame can take
// the pointer: E's own boxes with their resize edges and designer handles, and
// what the walk of its flow reaches (not clipped, so that a designer handle
// outside a clipping parent counts). Anywhere when the layout does not bound
// it: a class that tests itself, a transform, a frame of its own (fixed,
// running, absolute in a frame from outside E's walk), scrolled content.
void AddHitSpan(const TElement* E, THitFrame Frame, THitSpan& Span) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || E->IsText() || Span.Anywhere) return;
  const TElementPosition pos = s->Position();
  if (typeid(*E) != typeid(TElement) || E->IsReplacedElement() || E->IsSVGRootElement() ||
      E->Tag() == u"g" || s->HasTransform() || E->M().Flags != THtMatrixFlag::mfIdentity ||
      pos == TElementPosition::epFixed || pos == TElementPosition::epRunning || E->Overflow) {
    Span.Anywhere = true;
    return;
  }
  // The frame as PositionOffset moves it.
  if (pos == TElementPosition::epAbsolute) {
    const TElement* cb = static_cast<const TElement*>(E->Container);
    if (const TElement* p = E->Parent();
        p && p->BaseStyle() && p->BaseStyle()->Position() == TElementPosition::epRelative)
      cb = p;
    if (cb && cb != E && DisplayOf(cb) == D::dsInline) {
      Span.Anywhere = true;
      return;
    }
    if (!s->Top().GetAuto() || !s->Bottom().GetAuto()) {
      if (!Frame.HasACY) {
        Span.Anywhere = true;
        return;
      }
      Frame.CY = Frame.ACY;
    }
  }
  if (pos != TElementPosition::epStatic || s->Float() != TFloat::fNone) {
    Frame.ACY = Frame.CY + E->OuterRect.Top + E->MarginTop + E->BorderTop;
    Frame.HasACY = true;
  }
  // Its own boxes.
  Span.Add(Frame.CY + E->OuterRect.Top - kHitReach, Frame.CY + E->OuterRect.Bottom + kHitReach);
  const TRectF border = E->Rects(0);
  Span.Add(Frame.CY + border.Top - kHitReach, Frame.CY + border.Bottom + kHitReach);
  if (DisplayOf(E) == D::dsInline && E->Container) {
    const int32_t lines = std::max(1, E->EndLine() - E->StartLine() + 1);
    for (int32_t i = 0; i < lines; ++i) {
      const TRectF r = E->LineRect(i);
      Span.Add(Frame.CY + r.Top - kHitReach, Frame.CY + r.Bottom + kHitReach);
    }
  }
  // What the walk of its flow reaches, in the frame of its children.
  const TFlow* flow = E->SelfFlow.get();
  if (!flow || !flow->FirstBlock) return;
  THitFrame c = Frame;
  c.CY += E->OuterRect.Top + E->TopDelta() + E->VDelta;
  for (const THtLineBlock* b = flow->FirstBlock; b && !Span.Anywhere; b = b->NextBlock()) {
    if (WalkVisits(b, E)) AddHitSpan(b->E, c, Span);
    if (b == flow->LastBlock) break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// The hit index of a flow

void TFlow::BuildHitIndex() {
  TPaintIndex& x = EnsureIndexes().Hit;
  THtDocument* doc = Owner ? Owner->Document() : nullptr;
  StartIndex(x, doc ? doc->ReadGeometryEpoch() : 0);
  if (!doc || !FirstBlock || LineCount() < kPaintIndexMinLines) return;
  std::vector<bool> anywhere;
  THitSpan span;
  const auto close = [&] {
    if (x.Lines.empty()) return;
    x.Lines.back().Top = span.Top;
    x.Lines.back().Bottom = span.Bottom;
    anywhere.push_back(span.Anywhere);
  };
  int32_t line = std::numeric_limits<int32_t>::min();
  for (THtLineBlock* b = FirstBlock; b; b = b->NextBlock()) {
    if (b->Line != line) {
      // Lines out of chain order leave the flow unindexed.
      if (b->Line < line) return;
      close();
      line = b->Line;
      x.Lines.push_back(TPaintLine{b, 0, 0});
      span = THitSpan{};
    }
    if (WalkVisits(b, Owner)) AddHitSpan(b->E, THitFrame{}, span);
    if (b == LastBlock) break;
  }
  close();
  FinishIndex(x, anywhere);
}

bool TFlow::HitRanges(float Y, std::vector<TPaintRange>& Ranges) {
  Ranges.clear();
  if (LineCount() < kPaintIndexMinLines) return false;
  const THtDocument* doc = Owner ? Owner->Document() : nullptr;
  if (!doc) return false;
  const TPaintIndex* kept = FIndexes ? &FIndexes->Hit : nullptr;
  if (!kept || !kept->Built || kept->Epoch != doc->GeometryEpoch.load(std::memory_order_relaxed) ||
      kept->FirstBlock != FirstBlock || kept->LastBlock != LastBlock)
    BuildHitIndex();
  TPaintIndex& x = FIndexes->Hit;
  if (!x.Usable) return false;
  IndexRanges(x, Y, Y, Ranges);
  return true;
}

// ---------------------------------------------------------------------------------
// Point tests

bool TElement::HitTestable() const {
  const TBaseElementStyle* s = BaseStyle();
  return s && s->Display() != D::dsNone && Flags.contains(EF::efVisible) &&
         Flags.contains(EF::efDrawn) && !Flags.contains(EF::efDragMoved);
}

bool TElement::HitTest(float X, float Y, bool SelfOnly, bool Outside) {
  if (!HitTestable() && !Flags.contains(EF::efHSizeTracking) &&
      !Flags.contains(EF::efVSizeTracking))
    return false;
  return ContainsPoint(X, Y, GetRealLeft(), GetRealTop(), SelfOnly, Outside);
}

bool TElement::ContainsPoint(float X, float Y, float Left, float Top, bool SelfOnly, bool Outside) {
  if (Flags.contains(EF::efHSizeTracking) || Flags.contains(EF::efVSizeTracking)) return true;
  if (!HitTestable()) return false;
  const TBaseElementStyle* s = BaseStyle();
  const float x = X - Left, y = Y - Top;
  if (!Outside) {
    bool hit = false;
    if (DisplayOf(this) == D::dsInline && !IsReplacedElement() && Container) {
      // An inline box is hit in the share of its runs on each of its lines;
      // never right of where a line's share ends.
      const int32_t lines = std::max(1, EndLine() - StartLine() + 1);
      for (int32_t i = 0; i < lines && !hit; ++i) hit = Contains(LineRect(i), x, y);
    } else {
      TRectF r = Rects(0);
      if (s->BorderCollapse() == TBorderCollapse::bcCollapse) {
        r.Right -= BorderRight;
        r.Bottom -= BorderBottom;
      }
      hit = Contains(r, x, y);
    }
    if (hit) return true;
  }
  if (SelfOnly) return false;
  const bool inside = ((x >= 0 && x <= CalcWidth()) || s->OverflowX() == O::eoVisible) &&
                      ((y >= 0 && y <= CalcHeight()) || s->OverflowY() == O::eoVisible);
  TPointF p{X, Y};
  UntransformPoint(p);
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TElement*>(GetNode(i));
        c && c->HitTest(p.X, p.Y, false, Outside || !inside))
      return true;
  return false;
}

THitTestArea TElement::HitTestEx(float X, float Y) {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == D::dsNone || !Flags.contains(EF::efDrawn))
    return THitTestArea::htOutside;
  if (Flags.contains(EF::efHSizeTracking) || Flags.contains(EF::efVSizeTracking))
    return THitTestArea::htInside;
  const float x = X - GetRealLeft(), y = Y - GetRealTop();
  if (DisplayOf(this) == D::dsInline && !IsReplacedElement()) {
    const int32_t lines = std::max(1, EndLine() - StartLine() + 1);
    for (int32_t i = 0; i < lines; ++i)
      if (Contains(LineRect(i), x, y)) return THitTestArea::htInside;
    return THitTestArea::htOutside;
  }
  const TRectF inner = InnerRect();
  if (Contains(inner, x, y)) return THitTestArea::htInside;
  if (!Contains(OuterRect, x, y)) return THitTestArea::htOutside;
  if (y < inner.Top) return THitTestArea::htBefore;
  if (y >= inner.Bottom) return THitTestArea::htAfter;
  return x < inner.Left ? THitTestArea::htBefore : THitTestArea::htAfter;
}

// ---------------------------------------------------------------------------------
// The mouse-move walk

bool TElement::MouseMove(float X, float Y, uint32_t State, bool Outside, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !s || IsText()) return false;
  if (IsStackingContext() && s->ZIndex != DI.ZIndex) return false;
  if (!Flags.contains(EF::efVisible)) return false;
  const D display = s->Display();
  const O ox = s->OverflowX(), oy = s->OverflowY();
  THtDrawInfo di = DI;
  PositionOffset(di);
  TPointF p{X, Y};
  UntransformPoint(p);

  const bool descend = SelfFlow || IsReplacedElement() || (Tag() == u"g" && Count() > 0);
  if (IsSVGRootElement()) {
    // An inline picture: its shapes by their geometry.
    if (s->ZIndex == DI.ZIndex && !Outside && !d->Event.Target && HitTestable())
      if (TElement* shape = ShapeAt(p.X, p.Y)) d->Event.Target = shape;
  } else if (descend) {
    bool search = true;
    if (SelfFlow && !Flags.contains(EF::efHasOutOfFlowElements) && display != D::dsTableRow &&
        display != D::dsTableRowGroup) {
      const TRectF cr = SelfFlow->ContentRect;
      const float ry = p.Y - di.CY - InnerRect().Top;
      if (cr.Bottom > cr.Top && (ry < cr.Top || ry > cr.Bottom)) search = false;
    }
    if (search) {
      bool inside = true;
      const float rx = p.X - di.CX - OuterRect.Left, ry = p.Y - di.CY - OuterRect.Top;
      if (ox != O::eoVisible && display != D::dsTableRowGroup)
        inside = rx >= MarginLeft && rx <= CalcWidth() - MarginRight;
      if (oy != O::eoVisible)
        inside = inside && ry >= MarginTop && ry <= CalcHeight() - MarginBottom;
      const float cx = std::round(p.X), cy = std::round(p.Y);
      THtDrawInfo cd = di;
      ClientToParent(cd.CX, cd.CY);
      std::vector<int32_t> layers;
      if (IsStackingContext() && !ZIndexes().empty()) {
        layers.assign(ZIndexes().rbegin(), ZIndexes().rend());
      } else {
        layers.push_back(di.ZIndex);
        if (ox == O::eoVisible && oy == O::eoVisible && s->ZIndex < DI.ZIndex) inside = true;
      }
      const bool allChildren = display == D::dsTable || display == D::dsTableRow;
      const auto stop = [&] { return d->Event.Target && !allChildren; };
      // The flow's hit index, unless an element is being sized (it takes the
      // pointer anywhere), dragged or the document is paged.
      std::vector<TFlow::TPaintRange> ranges;
      const bool indexed = SelfFlow && !IsReplacedElement() && Tag() != u"g" && !d->SizingElement &&
                           !d->DragElement && !d->Paged && SelfFlow->HitRanges(cy - cd.CY, ranges);
      for (const int32_t z : layers) {
        if (stop()) break;
        cd.ZIndex = z;
        if (!SelfFlow || IsReplacedElement() || Tag() == u"g") {
          for (int32_t i = Count() - 1; i >= 0 && !stop(); --i) {
            auto* c = dynamic_cast<TElement*>(GetNode(i));
            if (c && !c->IsText()) c->MouseMove(cx, cy, State, Outside || !inside, cd);
          }
        } else {
          // Backwards over the stretches of the chain whose elements can take
          // the point (all of it without an index), each from its end.
          TElement* last = nullptr;
          const auto walk = [&](THtLineBlock* From, THtLineBlock* To) {
            for (THtLineBlock* b = To; b && !stop(); b = b == From ? nullptr : b->PreviousBlock()) {
              if (!WalkVisits(b, this)) continue;
              if (b->E != last) b->E->MouseMove(cx, cy, State, Outside || !inside, cd);
              last = b->E;
            }
          };
          if (indexed) {
            for (auto r = ranges.rbegin(); r != ranges.rend() && !stop(); ++r)
              walk(r->From, r->To ? r->To->PreviousBlock() : SelfFlow->LastBlock);
          } else {
            walk(SelfFlow->FirstBlock, SelfFlow->LastBlock);
          }
        }
      }
    }
  }

  if (s->ZIndex != DI.ZIndex) return false;
  if (!d->Event.Target && s->PointerEvents() != TCSSPointerEvents::peNone &&
      display != D::dsTable && display != D::dsTableRowGroup &&
      ContainsPoint(p.X, p.Y, di.CX, di.CY, true, Outside))
    d->Event.Target = this;
  if (!Outside && d->EnableResize && !(State & ssLeft)) {
    const R resize = s->Resize();
    const float top = di.CY + OuterRect.Top + MarginTop;
    const float bottom = di.CY + OuterRect.Bottom - MarginBottom;
    const float left = di.CX + OuterRect.Left + MarginLeft;
    const float right = di.CX + OuterRect.Right - MarginRight;
    if (ResizesH(resize) && std::fabs(di.CX + OuterRect.Right - X) < 4 && Y >= top && Y <= bottom) {
      d->Cursor = THtCursor::hcHSplit;
      d->SizingElement = this;
    }
    if (ResizesV(resize) && std::fabs(di.CY + OuterRect.Bottom - Y) < 4 && X >= left &&
        X <= right) {
      d->Cursor = THtCursor::hcVSplit;
      d->SizingElement = this;
    }
  }
  if (Flags.contains(EF::efDesignerSelected) && !IsTableCellElement() && s->Resize() != R::erNone)
    if (const int32_t h = SizeHandleAt(OffsetRectF(OuterRect, di.CX, di.CY), X, Y)) {
      d->Cursor = SizeHandleCursor(h);
      d->SizingElement = this;
    }
  return false;
}

TElement* THtDocument::HitTestPoint(float X, float Y, uint32_t State) {
  Event.Target = nullptr;
  std::vector<int32_t> layers = ZIndexes();
  if (layers.empty()) layers.push_back(0);
  for (auto it = layers.rbegin(); it != layers.rend() && !Event.Target; ++it) {
    THtDrawInfo di;
    di.ZIndex = *it;
    MouseMove(X, Y, State, false, di);
  }
  return Event.Target;
}

// ---------------------------------------------------------------------------------
// Handles and cursors

int32_t TElement::SizeHandleAt(const TRectF& Rc, float X, float Y) {
  const auto within = [](float V, float Lo, float Hi) { return V >= Lo && V <= Hi; };
  const bool top = within(Y, Rc.Top - 4, Rc.Top + 8);
  const bool bottom = within(Y, Rc.Bottom - 8, Rc.Bottom + 4);
  const bool left = within(X, Rc.Left - 4, Rc.Left + 8);
  const bool right = within(X, Rc.Right - 8, Rc.Right + 4);
  const bool vmid = std::fabs(Y - (Rc.Top + Rc.Bottom) / 2) <= 4;
  const bool hmid = std::fabs(X - (Rc.Left + Rc.Right) / 2) <= 4;
  if (top && left) return 1;
  if (bottom && left) return 6;
  if (top && right) return 3;
  if (bottom && right) return 8;
  if (vmid && left) return 4;
  if (top && hmid) return 2;
  if (vmid && right) return 5;
  if (bottom && hmid) return 7;
  return 0;
}

THtCursor TElement::SizeHandleCursor(int32_t Handle) {
  switch (Handle) {
    case 1:
    case 8:
      return THtCursor::hcSizeNWSE;
    case 2:
    case 7:
      return THtCursor::hcSizeNS;
    case 3:
    case 6:
      return THtCursor::hcSizeNESW;
    case 4:
    case 5:
      return THtCursor::hcSizeWE;
    default:
      return THtCursor::hcDefault;
  }
}

THtCursor TElement::CSSCursorToCursor(TCSSCursor Cursor) {
  switch (Cursor) {
    case TCSSCursor::ecCrossHair:
      return THtCursor::hcCrosshair;
    case TCSSCursor::ecPointer:
      return THtCursor::hcPointer;
    case TCSSCursor::ecText:
      return THtCursor::hcText;
    case TCSSCursor::ecHelp:
      return THtCursor::hcHelp;
    case TCSSCursor::ecWResize:
    case TCSSCursor::ecEResize:
      return THtCursor::hcSizeWE;
    case TCSSCursor::ecNResize:
    case TCSSCursor::ecSResize:
      return THtCursor::hcSizeNS;
    default:
      return THtCursor::hcDefault;
  }
}

// ---------------------------------------------------------------------------------
// Every element under a point

void TElement::CollectElementsAt(float X, float Y, int32_t MinZ, bool Outside,
                                 std::vector<TElement*>& List, const THtDrawInfo& DI) {
  const TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  const TElementPosition pos = s->Position();
  if (pos == TElementPosition::epAbsolute || pos == TElementPosition::epFixed ||
      pos == TElementPosition::epRunning) {
    const TBaseElementStyle* cs = Container ? Container->BaseStyle() : nullptr;
    if (!cs || (cs->OverflowX() == O::eoVisible && cs->OverflowY() == O::eoVisible))
      Outside = false;
  }
  THtDrawInfo di = DI;
  PositionOffset(di);
  // A clipping box clips at its border box (its margins are outside).
  const float rx = X - di.CX - OuterRect.Left, ry = Y - di.CY - OuterRect.Top;
  const bool inside =
      (s->OverflowX() == O::eoVisible || (rx >= MarginLeft && rx <= CalcWidth() - MarginRight)) &&
      (s->OverflowY() == O::eoVisible || (ry >= MarginTop && ry <= CalcHeight() - MarginBottom));
  TPointF p{X, Y};
  UntransformPoint(p);
  THtDrawInfo cd = di;
  ClientToParent(cd.CX, cd.CY);
  for (int32_t i = Count() - 1; i >= 0; --i) {
    auto* c = dynamic_cast<TElement*>(GetNode(i));
    if (c && c->Flags.contains(EF::efVisible) && c->Flags.contains(EF::efDrawn))
      c->CollectElementsAt(p.X, p.Y, MinZ, Outside || !inside, List, cd);
  }
  // (A table's row groups are not listed: their rows and cells are, as browsers
  // answer.)
  const bool rowGroup =
      s->Display() == TDisplayStyle::dsTableRowGroup && Parent() && Parent()->IsTableElement();
  if (s->ZIndex >= MinZ && !rowGroup && ContainsPoint(p.X, p.Y, di.CX, di.CY, true, Outside))
    List.push_back(this);
}

// ---------------------------------------------------------------------------------
// The run nearest to a point

THtLineBlock* TElement::GetNearestLineBlockAt(float X, float Y) {
  TFlow* flow = SelfFlow.get();
  if (!flow || !flow->FirstBlock || flow->Lines.empty()) return FirstRun();
  const float x = X - GetRealLeft() - OuterRect.Left - LeftDelta();
  const float y = Y - GetRealTop() - OuterRect.Top - TopDelta();
  const bool columns = ColumnCount() >= 2;
  int32_t line = 0;
  for (int32_t i = flow->LineCount() - 1; i >= 0; --i) {
    const THtLineInfo& l = flow->Lines[size_t(i)];
    if (columns ? (y >= l.Y && y <= l.Y + l.Height && x >= l.LeftOffset) : y >= l.Y) {
      line = i;
      break;
    }
  }
  const THtLineInfo& L = flow->Lines[size_t(line)];
  THtLineBlock* best = nullptr;
  const auto visible = [](const THtLineBlock* B) { return B && !B->IsHidden(); };
  if (y > L.Y + L.Height) {
    // Below the line: the last visible run, moved back along its line while x
    // lies left of it.
    THtLineBlock* b = flow->LastBlock;
    while (b && !visible(b)) b = b == flow->FirstBlock ? nullptr : b->PreviousBlock();
    if (!b) return FirstRun();
    while (b != flow->FirstBlock && x < b->X()) {
      THtLineBlock* prev = b->PreviousBlock();
      while (prev && !visible(prev) && prev != flow->FirstBlock) prev = prev->PreviousBlock();
      if (!visible(prev) || prev->Line != b->Line) break;
      b = prev;
    }
    best = b;
  } else {
    THtLineBlock* b = flow->FirstBlock;
    while (b && b->Line < line) b = b == flow->LastBlock ? nullptr : b->NextBlock();
    if (!b) return FirstRun();
    const auto distance = [x](const THtLineBlock* B) {
      const float l = B->X(), r = B->X() + std::fabs(B->XSize());
      if (x >= l && x <= r) return 0.0f;
      return x < l ? l - x : x - r;
    };
    best = b;
    float bestD = distance(b);
    for (THtLineBlock* n = b; bestD != 0 && n != flow->LastBlock;) {
      n = n->NextBlock();
      if (!n || n->Line != b->Line) break;
      if (!visible(n)) continue;
      const float dn = distance(n);
      if (dn < bestD) {
        best = n;
        bestD = dn;
      }
    }
  }
  if (best->IsText() || !best->E || best->E->IsLineElement()) return best;
  if (best->E && best->E != this && best->E->SelfFlow) return best->E->GetNearestLineBlockAt(X, Y);
  return best;
}

}  // namespace ht
