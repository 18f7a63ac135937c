// Positioned elements and element positions: the out-of-flow pass that sizes
// and places absolute, fixed and running boxes against their containing
// blocks, relative offsets, the document position of every box's frame, user
// sizes, and the document's extent.
//
// Frames: an in-flow box's OuterRect is given in the content box of the block
// whose flow holds it (less that block's scroll offsets); an absolute box's in
// the padding box of its containing block (the view when that is the root); a
// fixed box's in the view; a running box's in the page, from the page's left
// edge and the top of its margin area.
#include <algorithm>
#include <cmath>
#include <vector>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"

namespace ht {

using D = TDisplayStyle;
using P = TElementPosition;
using SF = TCSSSizeFlag;

namespace {

P PositionOf(const TElement* E) {
  const TBaseElementStyle* s = E && !E->IsText() ? E->BaseStyle() : nullptr;
  return s ? s->Position() : P::epStatic;
}

bool IsHeading(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  return s && s->RunningBlock() == u"heading";
}

// A length of the style against Base (percentages), in pixels; Auto tells
// an unspecified one.
float Px(TMeasure M, float Base, bool& Auto) {
  Auto = M.GetAuto();
  M.Parent = &Base;
  const float v = M.ToPixels();
  return std::isfinite(v) ? v : 0;
}

// A declared width or height against Base, as a content size: box-sizing
// takes out the paddings (InnerDelta, scroll bar included) and Borders; in a
// content box a scroll bar takes its room from the content.
float DeclaredSize(const TMeasure& M, float Base, TBoxSizing Sizing, float InnerDelta,
                   float Borders, int32_t Bar) {
  bool unused;
  const float v = Px(M, Base, unused);
  if (Sizing == TBoxSizing::bsBorderbox) return v - InnerDelta - Borders;
  if (Sizing == TBoxSizing::bsPaddingbox) return v - InnerDelta;
  return v - float(Bar);
}

// The origin of E's padding box in the frame E's own OuterRect is given in.
TPointF PaddingOriginInFrame(const TElement* E) {
  if (!E->Parent())
    return TPointF{E->OuterRect.Left + E->MarginLeft + E->BorderLeft,
                   E->OuterRect.Top + E->MarginTop + E->BorderTop};
  if (DisplayOf(E) == D::dsInline) {
    // An inline containing block: where its first run starts on its line.
    const THtLineBlock* run = E->FirstRun();
    const float x = run ? run->Left : 0, y = run ? run->Top : 0;
    return TPointF{x + E->MarginLeft + E->BorderLeft, y + E->BorderTop};
  }
  return TPointF{E->OuterRect.Left + E->MarginLeft + E->BorderLeft,
                 E->OuterRect.Top + E->MarginTop + E->BorderTop};
}

}  // namespace

TElement* AbsoluteContainingBlock(const TElement* E) {
  for (TElement* p = E ? E->Parent() : nullptr; p; p = p->Parent())
    if (!p->IsText() && p->IsAbsoluteContainer()) return p;
  return FlowContainer(E);
}

namespace {

// The containing block of E is the view: its ancestors are all static.
bool ViewIsContainingBlock(const TElement* CB) {
  if (!CB || CB->Parent()) return false;
  const TBaseElementStyle* s = CB->BaseStyle();
  return !s || (s->Position() == P::epStatic && s->Float() == TFloat::fNone && !s->HasTransform());
}

// FrameOrigin from O, the part of the way up already added (walks up without
// recursion: trees may be deep; the document is looked up only for the fixed
// and running boxes that need it).
TPointF AddFrameOrigins(const TElement* E, TPointF O) {
  TPointF& o = O;
  for (const TElement* e = E;;) {
    const P p = PositionOf(e);
    if (p == P::epFixed) {
      if (const THtDocument* doc = E->Document()) {
        o.X -= doc->FDocOffsetX;
        o.Y -= doc->FDocOffsetY;
      }
      return o;
    }
    if (p == P::epRunning) {
      if (const THtDocument* doc = E->Document()) {
        const TRect& m = doc->PageMargins;
        o.X -= float(m.Left);
        o.Y += IsHeading(e) ? -float(m.Top) : float(doc->PageHeightPixels - m.Bottom - m.Top);
        o.Y -= doc->FDocOffsetY;
      }
      return o;
    }
    const TElement* c;
    if (p == P::epAbsolute) {
      c = AbsoluteContainingBlock(e);
      if (!c || ViewIsContainingBlock(c)) return o;
      const TPointF po = PaddingOriginInFrame(c);
      o.X += po.X - float(c->OverflowOffsetX());
      o.Y += po.Y - float(c->OverflowOffsetY());
      // An inline containing block's runs are in its own flow container's frame.
      if (DisplayOf(c) == D::dsInline && c->Parent()) {
        const TElement* fc = FlowContainer(c);
        if (!fc) return o;
        o.X += fc->OuterRect.Left + fc->LeftDelta() - float(fc->OverflowOffsetX());
        o.Y += fc->OuterRect.Top + fc->TopDelta() - float(fc->OverflowOffsetY());
        c = fc;
      }
    } else {
      c = FlowContainer(e);
      if (!c) return o;
      // (A table cell's content sits lower by its vertical alignment; a scroll
      // box's content by its scroll offsets.)
      c->ClientToParent(o.X, o.Y);
    }
    e = c;
  }
}

}  // namespace

TPointF FrameOrigin(const TElement* E) {
  return AddFrameOrigins(E, TPointF{0, 0});
}

namespace {

// The document position of the content box of E's flow.
TPointF ContentOrigin(const TElement* E) {
  const TPointF f = FrameOrigin(E);
  return TPointF{f.X + E->OuterRect.Left + E->LeftDelta() - float(E->OverflowOffsetX()),
                 f.Y + E->OuterRect.Top + E->TopDelta() - float(E->OverflowOffsetY())};
}

// The size of E's containing block (E absolute, fixed or running).
TPointF ContainingBlockSize(const TElement* E, const THtDocument& Doc) {
  const P p = PositionOf(E);
  if (p == P::epFixed) return TPointF{Doc.ViewRect.Width(), Doc.ViewRect.Height()};
  if (p == P::epRunning)
    return TPointF{float(Doc.PageWidthPixels),
                   float(IsHeading(E) ? Doc.PageMargins.Top : Doc.PageMargins.Bottom)};
  const TElement* c = AbsoluteContainingBlock(E);
  if (!c) return TPointF{Doc.ViewRect.Width(), Doc.ViewRect.Height()};
  if (ViewIsContainingBlock(c))
    return TPointF{Doc.ViewRect.Width() - c->MarginLeft, Doc.ViewRect.Height() - c->MarginTop};
  if (DisplayOf(c) == D::dsInline && c->Parent()) {
    // From the first run to the last one on the same line.
    const THtLineBlock* a = c->FirstRun();
    const THtLineBlock* b = c->LineBlocks.Count() > 1 ? c->LineBlocks.GetBlock(1) : a;
    if (!a) return TPointF{0, 0};
    const float w = b->Line == a->Line ? b->Left + b->XSize() - a->Left : a->XSize();
    return TPointF{
        std::max(0.0f, w - c->MarginLeft - c->MarginRight - c->BorderLeft - c->BorderRight),
        std::max(0.0f, a->YSize() - c->BorderTop - c->BorderBottom)};
  }
  const TRectF r = c->PaddingRect();
  return TPointF{std::max(0.0f, r.Right - r.Left - float(c->VScrollBarWidth())),
                 std::max(0.0f, r.Bottom - r.Top - float(c->HScrollBarHeight()))};
}

}  // namespace

bool OutOfFlowPositioned(const TElement* E) {
  const P p = PositionOf(E);
  return p == P::epAbsolute || p == P::epFixed || p == P::epRunning;
}

void ResolveOutOfFlowEdges(TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s || E->IsText() || !E->Parent() || E->Flags.contains(TElementFlag::efVertical)) return;
  const P p = s->Position();
  if (p != P::epAbsolute && p != P::epFixed) return;
  using G = TCSSGeneralProperty;
  const bool paddings =
      s->RelativeProps.contains(G::cgPadding) && s->GeneralProps.contains(G::cgPadding);
  const bool margins =
      s->RelativeProps.contains(G::cgMargin) && s->GeneralProps.contains(G::cgMargin);
  const THtDocument* doc = E->Document();
  if ((!paddings && !margins) || !doc) return;
  const float base = ContainingBlockSize(E, *doc).X;
  const auto of = [base](const TMeasure& M, float& Edge) {
    if (!M.TakesPercentage()) return;
    const float v = M.PixelsOf(base);
    if (std::isfinite(v)) Edge = v;
  };
  if (paddings) {
    of(s->PaddingTop(), E->PaddingTop);
    of(s->PaddingRight(), E->FPaddingRight);
    of(s->PaddingBottom(), E->PaddingBottom);
    of(s->PaddingLeft(), E->FPaddingLeft);
  }
  if (margins) {
    of(s->MarginTop(), E->MarginTop);
    of(s->MarginRight(), E->MarginRight);
    of(s->MarginBottom(), E->MarginBottom);
    of(s->MarginLeft(), E->MarginLeft);
  }
}

// ---------------------------------------------------------------------------------
// The out-of-flow pass

void TElement::LayoutOutOfFlowElements() {
  if (OutOfFlowPositioned(this) && Parent() && FirstRun()) PlaceAbsolute();
  if (auto* b = dynamic_cast<TElement*>(PseudoBefore())) b->LayoutOutOfFlowElements();
  if (Flags.contains(TElementFlag::efHasOutOfFlowElements))
    for (int32_t i = 0; i < Count(); ++i) {
      TElement* c = Element(i);
      if (!c || c->IsText() || DisplayOf(c) == D::dsNone) continue;
      if (c->Flags.contains(TElementFlag::efHasOutOfFlowElements) || c->OutofFlow())
        c->LayoutOutOfFlowElements();
    }
  if (auto* a = dynamic_cast<TElement*>(PseudoAfter())) a->LayoutOutOfFlowElements();
}

void TElement::PlaceAbsolute() {
  THtDocument* doc = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!doc || !s) return;
  const P pos = s->Position();
  const TPointF cb = ContainingBlockSize(this, *doc);
  // Percentages of paddings and margins first: the size from the offsets leaves
  // them out.
  UpdateRelativeEdges();
  bool leftAuto, rightAuto, topAuto, bottomAuto;
  const float left = Px(s->Left(), cb.X, leftAuto), right = Px(s->Right(), cb.X, rightAuto);
  const float top = Px(s->Top(), cb.Y, topAuto), bottom = Px(s->Bottom(), cb.Y, bottomAuto);
  const float outX = OuterDeltaX(), outY = OuterDeltaY();
  const float inX = InnerDeltaX(), inY = InnerDeltaY();
  const float minW = MinWidth(), maxW = std::max(minW, MaxWidth());
  const float minH = MinHeight(), maxH = std::max(minH, MaxHeight());
  const TBoxSizing sizing = s->BoxSizing();
  const float offsetsX = (leftAuto ? 0 : left) + (rightAuto ? 0 : right);

  // The static position: where the box's run stands in its container's flow,
  // in this box's frame.
  TPointF st{0, 0};
  if (pos != P::epRunning && (leftAuto || topAuto))
    if (const THtLineBlock* run = FirstRun(); run && FlowContainer(this)) {
      const TPointF c = ContentOrigin(FlowContainer(this));
      const TPointF f = FrameOrigin(this);
      st = TPointF{c.X + run->Left - f.X, c.Y + run->Top - f.Y};
    }

  // Width.
  float width;
  const TMeasure w = s->Width();
  const int32_t userW = IsReplacedElement() ? 0 : GetUserWidth();
  if (userW != 0) {
    width = float(userW);
  } else if (!w.GetAuto() && w.MUnit() == TMeasureUnit::muPercent &&
             !SizeFlags.contains(SF::sfDefiniteWidth) && (leftAuto || rightAuto)) {
    // A percentage of a container whose width is not known yet: the room
    // shrunk to the content's widest line.
    width = std::min(MaxContentWidth(), cb.X - outX - inX - offsetsX);
  } else if (!w.GetAuto()) {
    width = DeclaredSize(w, cb.X, sizing, inX, BorderLeft + BorderRight, VScrollBarWidth());
  } else if (pos == P::epRunning || (!leftAuto && !rightAuto)) {
    // The room between the two offsets is never less than nothing; the
    // margins, borders and paddings take their part of it (negative margins
    // give the box more).
    width = std::max(0.0f, cb.X - offsetsX) - outX - inX;
  } else {
    // Shrink to fit: the widest line, at most the room, at least the
    // narrowest the content can be. A box at its static position has the
    // room right of it.
    const float from =
        leftAuto && rightAuto && pos != P::epRunning && !RTL() ? std::max(0.0f, st.X) : 0.0f;
    const float room = cb.X - outX - inX - offsetsX - from;
    width = std::min(std::max(MinContentWidth(), room), MaxContentWidth());
  }
  InnerWidth = std::max(0.0f, std::max(minW, std::min(width, maxW)));
  SizeFlags.include(SF::sfFixedWidth);
  SizeFlags.include(SF::sfDefiniteWidth);

  // Height: declared, from the two offsets, or the content's.
  const TMeasure h = s->Height();
  const int32_t userH = IsReplacedElement() ? 0 : GetUserHeight();
  bool fixedHeight = true;
  float height = 0;
  if (userH != 0) {
    height = float(userH);
  } else if (!h.GetAuto()) {
    height = DeclaredSize(h, cb.Y, sizing, inY, BorderTop + BorderBottom, HScrollBarHeight());
  } else if (!topAuto && !bottomAuto) {
    height = std::max(0.0f, cb.Y - top - bottom) - outY - inY;
  } else {
    fixedHeight = false;
  }
  if (fixedHeight) {
    InnerHeight = std::max(0.0f, std::max(minH, std::min(height, maxH)));
    SizeFlags.include(SF::sfFixedHeight);
    SizeFlags.include(SF::sfDefiniteHeight);
  } else {
    InnerHeight = 0;
    SizeFlags.exclude(SF::sfFixedHeight);
    SizeFlags.exclude(SF::sfDefiniteHeight);
  }

  OuterRect.Left = OuterRect.Top = 0;
  OuterRect.Right = InnerWidth + inX + outX;
  OuterRect.Bottom = InnerHeight + inY + outY;
  CalcLayout();
  if (!fixedHeight) InnerHeight = std::max(minH, std::min(InnerHeight, maxH));
  const float ow = InnerWidth + InnerDeltaX() + outX, oh = InnerHeight + InnerDeltaY() + outY;

  float x, y;
  if (!leftAuto) {
    x = left;
  } else if (!rightAuto) {
    x = cb.X - right - ow;
    if (x < 0 && w.GetAuto() && IsReplacedElement()) x = std::min(0.0f, cb.X - right - minW);
  } else {
    x = pos == P::epRunning ? 0 : st.X;
  }
  if (!topAuto)
    y = top;
  else if (!bottomAuto)
    y = cb.Y - std::nearbyint(bottom) - oh;
  else
    y = pos == P::epRunning ? 0 : st.Y;
  OuterRect = TRectF{x, y, x + ow, y + oh};
  CalcRects();
}

void TElement::ApplyRelativeOffset() {
  const TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  bool leftAuto, rightAuto, topAuto, bottomAuto;
  const TMeasure l = s->Left(), r = s->Right(), t = s->Top(), b = s->Bottom();
  const float left = Px(l, l.Parent ? *l.Parent : 0, leftAuto);
  const float right = Px(r, r.Parent ? *r.Parent : 0, rightAuto);
  const float top = Px(t, t.Parent ? *t.Parent : 0, topAuto);
  const float bottom = Px(b, b.Parent ? *b.Parent : 0, bottomAuto);
  const float dx = !leftAuto ? left : (!rightAuto ? -right : 0);
  const float dy = !topAuto ? top : (!bottomAuto ? -bottom : 0);
  if (dx == 0 && dy == 0) return;
  OuterRect.Left += dx;
  OuterRect.Right += dx;
  OuterRect.Top += dy;
  OuterRect.Bottom += dy;
}

// ---------------------------------------------------------------------------------
// Positions

float TElement::GetRealLeft() const {
  return FrameOrigin(this).X;
}

float TElement::GetRealTop() const {
  return FrameOrigin(this).Y;
}

float TElement::GetSurfaceLeft() const {
  const THtDocument* doc = Document();
  if (!doc) return GetRealLeft();
  switch (PositionOf(this)) {
    case P::epFixed:
      return -doc->FDocOffsetX;
    case P::epRunning:
      return -doc->FDocOffsetX - float(doc->PageMargins.Left);
    default:
      return GetRealLeft();
  }
}

float TElement::GetSurfaceTop() const {
  const THtDocument* doc = Document();
  if (!doc) return GetRealTop();
  const TRect& m = doc->PageMargins;
  switch (PositionOf(this)) {
    case P::epFixed:
      return -doc->FDocOffsetY;
    case P::epRunning:
      return IsHeading(this)
                 ? -doc->FDocOffsetY - float(m.Top)
                 : float(doc->PageHeightPixels - m.Bottom) - doc->FDocOffsetY - float(m.Top);
    default:
      return GetRealTop();
  }
}

const TRectF* TElement::ViewportRect() const {
  const THtDocument* doc = Document();
  return doc ? &doc->ViewRect : TStyledHTMLNode::ViewportRect();
}

int32_t TElement::GetUserWidth() const {
  const THtDocument* doc = Document();
  return doc && doc->SizingElement == this ? doc->SizingUserWidth : 0;
}

int32_t TElement::GetUserHeight() const {
  const THtDocument* doc = Document();
  return doc && doc->SizingElement == this ? doc->SizingUserHeight : 0;
}

namespace {

// Collapsed white space before a forced line break (its width negative): it
// takes no room on its line.
bool HungBeforeBreak(const THtLineBlock* B) {
  if (!(B->LogicalWidth < 0) || !B->Flags.contains(THtTextRunFlag::trfSpace)) return false;
  const THtLineBlock* n = B->NextBlock();
  while (n && (n->Flags.contains(THtTextRunFlag::trfInlineEnd) ||
               n->Flags.contains(THtTextRunFlag::trfInlineStart) || n->IsHidden() ||
               (n->LogicalWidth < 0 && n->Flags.contains(THtTextRunFlag::trfSpace))))
    n = n->NextBlock();
  return n && n->IsLineBreak();
}

// Whether the inline box holds anything but empty inline boxes: text other
// than blanks, an atomic box or a break. (Its lines may be those of another
// flow than its container's, as in an anonymous cell, which the line records
// of the container's flow do not show.)
bool HoldsText(const TElement* E) {
  if (E->LineBlocks.Count() < 2) return false;
  const THtLineBlock* close = E->LineBlocks.GetBlock(1);
  for (const THtLineBlock* b = E->FirstRun(); b && b != close; b = b->NextBlock()) {
    if (b->IsHidden() || b->IsInlineMarker()) continue;
    if (b->IsLineBreak() || !b->IsText() || !b->Flags.contains(THtTextRunFlag::trfBlank)) return true;
  }
  return false;
}

}  // namespace

TRectF TElement::Rects(int32_t Line) const {
  if (DisplayOf(this) != D::dsInline || !Parent() || LineBlocks.Count() < 2) return BorderRect();
  const THtLineBlock* first = FirstRun();
  const THtLineBlock* close = LineBlocks.GetBlock(1);
  const TElement* fc = FlowContainer(this);
  const TFlow* flow = fc ? fc->SelfFlow.get() : nullptr;
  const int32_t a = StartLine(), k = a + Line;
  if (!flow || a >= flow->LineCount() || Line < 0 || k >= flow->LineCount()) return first->R();
  const THtLineInfo& la = flow->Lines[size_t(a)];
  const THtLineInfo& lk = flow->Lines[size_t(k)];
  TRectF r = first->R();
  if (Line != 0) {
    // The first run's offset from its line's baseline, applied to line k.
    r.Top = lk.Y + lk.Ascent - (la.Y + std::max(la.Ascent, first->Ascent) - first->Top);
    r.Bottom = r.Top + InnerHeight;
  }
  // Across: the runs of the element on line k (a white space ending a line
  // that is not the element's last does not count, nor one before a forced
  // break).
  const auto reach = [](const THtLineBlock* B) {
    // (A forced break ends the line where it stands: it takes no room, nor do
    // the ends of the inline boxes it closes.)
    const THtLineBlock* p = B;
    float ends = 0;
    while (p->Flags.contains(THtTextRunFlag::trfInlineEnd) && p->PreviousBlock() &&
           p->PreviousBlock()->Line == B->Line) {
      ends += p->XSize();  // (an edge's width: less than nothing with a negative margin)
      p = p->PreviousBlock();
    }
    // (Nor does the white space that ends the line, before them or not.)
    if (p->IsLineBreak() || (p->Flags.contains(THtTextRunFlag::trfSpace) && p->LogicalWidth < 0))
      return p->X() + ends;
    return B->X() + (HungBeforeBreak(B)     ? 0.0f
                     : B->IsInlineMarker() ? B->XSize()
                                           : std::fabs(B->XSize()));
  };
  float lo = 2147483648.0f, hi = 0;
  const THtLineBlock* last = nullptr;
  for (const THtLineBlock* b = first; b; b = b->NextBlock()) {
    if (b->Line == k && !b->Flags.contains(THtTextRunFlag::trfOutofFlow) && !b->IsHidden()) {
      // (The end of the box starts where what it holds ends, left of its
      // start after a negative left margin: only on a line of its own does
      // it tell where the box starts.)
      if (b != close || !last) lo = std::min(lo, b->X());
      hi = std::max(hi, reach(b));
      last = b;
    }
    if (b == close) break;
  }
  // (Preserved white space, hanging at the end of a line, is in the box.)
  if (last && last->Flags.contains(THtTextRunFlag::trfSpace) &&
      CollapsesWhiteSpace(last->WhiteSpace()) && k < EndLine()) {
    hi = 0;
    for (const THtLineBlock* b = first; b && b != last; b = b->NextBlock())
      if (b->Line == k && !b->Flags.contains(THtTextRunFlag::trfOutofFlow) && !b->IsHidden())
        hi = std::max(hi, reach(b));
  }
  if (last) {
    r.Left = lo;
    r.Right = std::max(lo, hi);
  } else {
    r.Left = r.Right = float(lk.LeftOffset);
  }
  if (Line == 0) r.Left += MarginLeft;
  if (k == EndLine()) r.Right -= MarginRight;
  // An empty element alone on a line that holds nothing is no box on it: it
  // stands on its baseline there, moved as the boxes around it move it (and
  // so does an element holding nothing more, on that line alone).
  if (!flow->LineHoldsContent(k) && (Count() == 0 || (StartLine() == EndLine() && !HoldsText(this))))
    r.Top = r.Bottom = lk.Y + lk.Ascent - InlineBoxBaseline(this, flow->Owner);
  r.Top -= PaddingTop;
  r.Bottom += PaddingBottom;
  return r;
}

TPoint TElement::AbsolutePosition() const {
  const THtDocument* doc = Document();
  const TRectF r = Rects(0);
  const float s = doc ? doc->Surface().ScaleFactor() : 1.0f;
  const float ox = doc ? doc->FDocOffsetX : 0, oy = doc ? doc->FDocOffsetY : 0;
  return TPoint{RoundHalfAwayInt32(double(GetSurfaceLeft() + r.Left + ox) * s),
                RoundHalfAwayInt32(double(GetSurfaceTop() + r.Top + oy) * s)};
}

// ---------------------------------------------------------------------------------
// The document's extent

float RootContentBottom(const THtDocument& Doc) {
  return DocumentBorderBox(&Doc).Top + Doc.BorderTop + Doc.PaddingTop + Doc.ContentHeight;
}

void MeasureDocumentExtent(THtDocument& Doc, float& Right, float& Bottom, int64_t* AttainedBy,
                           bool* Contained, bool EveryNode) {
  ++Doc.ExtentMeasures;
  if (AttainedBy) *AttainedBy = Doc.Index;
  if (Contained) *Contained = true;
  // Per box whether its frame lets the document grow across and down. A box's
  // frame is an ancestor's, so the walk keeps the growth of the ancestors of
  // the node it visits (the root first) instead of a map of every box.
  struct TGrowth {
    bool X = true, Y = true;
  };
  struct TAncestor {
    const THtNode* Node;
    const TElement* Box;  // null when the node has no growth of its own
    TGrowth Growth;
    float Bottom;  // how far down the box counts (the root: its content)
    // The growth of the boxes it frames, less what it clips (read once it frames one).
    TGrowth Inner;
    bool InnerKnown;
    // The frame origin of the boxes in its flow (FrameOrigin, the same sums in
    // the same order), once one of them is measured.
    bool OriginKnown = false;
    TPointF Origin{0, 0};
  };
  // (The root's children stand in its content box, below its top margin, border
  // and padding.)
  std::vector<TAncestor> path{{&Doc, &Doc, TGrowth{}, std::max(Bottom, RootContentBottom(Doc)),
                               TGrowth{}, true, false, TPointF{0, 0}}};
  path.reserve(64);
  auto ancestor = [&path](const TElement* Up) -> TAncestor* {
    if (!Up) return nullptr;
    for (size_t i = path.size(); i-- > 0;)
      if (path[i].Box == Up) return &path[i];
    return nullptr;
  };
  // The growth of box E, or null when it lets the document grow nowhere it counts.
  auto visit = [&](THtNode* N, TGrowth& G, float& Reach) -> const TElement* {
    // (Every node below an element is an element.)
    auto* e = static_cast<TElement*>(N);
    if (e->IsText() || !e->BaseStyle()) return nullptr;
    const TBaseElementStyle* s = e->BaseStyle();
    const D d = s->Display();
    if (d == D::dsNone) return nullptr;
    const P p = s->Position();
    TAncestor* frame = nullptr;
    if (p == P::epFixed || p == P::epRunning) {
      G.X = G.Y = false;
    } else {
      const TElement* up = p == P::epAbsolute ? AbsoluteContainingBlock(e) : FlowContainer(e);
      frame = ancestor(up);
      if (!frame) return nullptr;
      if (!frame->InnerKnown) {
        frame->InnerKnown = true;
        const TBaseElementStyle* us = up->BaseStyle();
        frame->Inner = frame->Growth;
        if (us->OverflowX() != TElementOverflow::eoVisible) frame->Inner.X = false;
        if (us->OverflowY() != TElementOverflow::eoVisible) frame->Inner.Y = false;
      }
      G = frame->Inner;
    }
    if (d == D::dsInline || (!G.X && !G.Y)) return e;
    TRectF b;
    if (p == P::epAbsolute) {
      b = DocumentBorderBox(e);
    } else {
      // (In flow the frame origin is the flow container's: its first box asks
      // for it, its siblings reuse it.)
      if (!frame->OriginKnown) {
        TPointF o{0, 0};
        frame->Box->ClientToParent(o.X, o.Y);
        frame->Origin = AddFrameOrigins(frame->Box, o);
        frame->OriginKnown = true;
      }
      b = DocumentBorderBox(e, frame->Origin);
    }
    b.Bottom -= QuirksStretchExcess(e);
    Reach = b.Bottom;
    if (G.X) Right = std::max(Right, b.Right);
    if (G.Y && b.Bottom >= Bottom) {
      Bottom = b.Bottom;
      if (AttainedBy) *AttainedBy = e->Index;
    }
    // A box reaching below its frame, or one that may once reach below it
    // while its frame shrinks (moved off its line: negative margins,
    // relative or absolute offsets).
    if (Contained && G.Y &&
        (b.Bottom > frame->Bottom + 0.01f || p != P::epStatic || e->MarginTop < 0 ||
         e->MarginBottom < 0))
      *Contained = false;
    return e;
  };
  // The node after N's subtree in document order.
  auto after = [&Doc](const THtNode* N) -> THtNode* {
    for (const THtNode* m = N; m && m != &Doc; m = m->Parent())
      if (THtNode* s = m->NextSibling()) return s;
    return nullptr;
  };
  for (THtNode* n = Doc.NextNode(); n;) {
    while (path.size() > 1 && path.back().Node != n->Parent()) path.pop_back();
    TGrowth g;
    float reach = 0;
    const TElement* box = visit(n, g, reach);
    // (A leaf, most often a text run, frames nothing and is no node's parent.)
    if (n->Count() == 0) {
      n = n->NextNode();
      continue;
    }
    // A hidden subtree is not laid out (what its boxes hold is from an
    // earlier layout, if any), and one of only inline content adds nothing.
    const auto* e = static_cast<const TElement*>(n);
    const TBaseElementStyle* s = e->IsText() ? nullptr : e->BaseStyle();
    if ((s && s->Display() == D::dsNone) || (!EveryNode && e->InlineSubtree())) {
      n = after(n);
      continue;
    }
    path.push_back({n, box, g, reach, g, false, false, TPointF{0, 0}});
    n = n->NextNode();
  }
}

}  // namespace ht
