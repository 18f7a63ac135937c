// The paint index of a flow: which lines of its run chain a paint must walk.
//
// A paint of a long flow (a list of thousands of items) would otherwise enter
// every run of the chain to find the few that meet the clip. Each line keeps the
// span its runs can paint over, as the draw calls of the runs test it: a text
// run its rectangle, a block child its border box (grown by its shadow) and the
// content of its own flow, an inline box with a background or border the lines
// it covers. A line holding a run that may paint anywhere (a positioned,
// transformed or special element, the body) is walked by every paint.
#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <unordered_map>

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

constexpr float kInf = std::numeric_limits<float>::infinity();

// A vertical span; empty while Top > Bottom.
struct TSpan {
  float Top = kInf, Bottom = -kInf;
  bool Anywhere = false;

  void Add(float T, float B) {
    Top = std::min(Top, T);
    Bottom = std::max(Bottom, B);
  }
  void Add(const TRectF& R) { Add(std::min(R.Top, R.Bottom), std::max(R.Top, R.Bottom)); }
  void Add(const TSpan& S) {
    Anywhere = Anywhere || S.Anywhere;
    if (S.Top <= S.Bottom) Add(S.Top, S.Bottom);
  }
};

// The draw calls of a plain element are the ones the index knows; elements of
// other classes (tables, pictures, form controls, SVG ...) draw themselves.
bool Plain(const TElement* E) {
  return typeid(*E) == typeid(TElement);
}

bool KnownBox(D Display) {
  return Display == D::dsBlock || Display == D::dsListItem || Display == D::dsInlineBlock ||
         Display == D::dsFlex || Display == D::dsInlineFlex;
}

// The box of an inline element paints something of its own.
bool InlineBoxPaints(const TElement* E, const TBaseElementStyle* S) {
  return E->Flags.contains(EF::efHasBackground) || E->Flags.contains(EF::efHasBorder) ||
         S->Declares(TCSSProperty::cspOutline) || S->Declares(TCSSProperty::cspOutlineStyle) ||
         S->Declares(TCSSProperty::cspBoxShadow) || S->Declares(TCSSProperty::cspFilter);
}

// Elements whose draw does not follow their boxes: anywhere.
bool PaintsAnywhere(const TElement* E, const TBaseElementStyle* S, const THtDocument* Doc) {
  return !Plain(E) || E == Doc->Body() || E->Parent() == Doc ||
         S->Position() != TElementPosition::epStatic || S->HasTransform() ||
         S->Visibility != TCSSVisibility::cvVisible || S->Declares(TCSSProperty::cspFilter) ||
         E->Flags.contains(EF::efDesignerSelected) || E->IsReplacedElement();
}

// Where the box of the block-level or atomic element E can paint.
TSpan BoxSpan(const TElement* E, const TBaseElementStyle* S, const THtDocument* Doc) {
  TSpan span;
  if (PaintsAnywhere(E, S, Doc) || !KnownBox(S->Display()) ||
      E->Flags.contains(EF::efHasOutOfFlowElements)) {
    span.Anywhere = true;
    return span;
  }
  TRectF r = E->BorderRect();
  if (S->Declares(TCSSProperty::cspBoxShadow) && !S->NoShadow()) {
    const TElementShadow sh = S->BoxShadow();
    const float grow = std::max(std::fabs(sh.X.ToPixels()), std::fabs(sh.Y.ToPixels())) +
                       std::fabs(sh.Blur.ToPixels());
    if (!std::isfinite(grow)) {
      span.Anywhere = true;
      return span;
    }
    r = InflateRectF(r, grow, grow);
  }
  span.Add(r);
  // The content of its own flow (its list marker lies inside its box).
  if (const TFlow* f = E->SelfFlow.get(); f && f->FirstBlock) {
    const TRectF cr = f->ContentRect;
    if (!(cr.Right > cr.Left && cr.Bottom > cr.Top)) {
      span.Anywhere = true;
      return span;
    }
    const TRectF inner = E->InnerRect();
    span.Add(cr.Top + inner.Top, cr.Bottom + inner.Top);
  }
  if (!std::isfinite(span.Top) || !std::isfinite(span.Bottom)) span.Anywhere = true;
  return span;
}

}  // namespace

void TFlow::LayoutChanged() {
  if (THtDocument* d = Owner ? Owner->Document() : nullptr) d->GeometryChanged();
}

void TFlow::StartIndex(TPaintIndex& X, uint32_t Epoch) const {
  X.Lines.clear();
  X.Reach.clear();
  X.Floor.clear();
  X.Always.clear();
  X.Built = true;
  X.Usable = false;
  X.Epoch = Epoch;
  X.FirstBlock = FirstBlock;
  X.LastBlock = LastBlock;
}

TFlow::TIndexes& TFlow::EnsureIndexes() {
  if (!FIndexes) FIndexes = std::make_unique<TIndexes>();
  return *FIndexes;
}

void TFlow::BuildPaintIndex(float CX, float CY) {
  TPaintIndex& x = EnsureIndexes().Paint;
  THtDocument* doc = Owner ? Owner->Document() : nullptr;
  StartIndex(x, doc ? doc->ReadLayoutEpoch() : 0);
  x.CX = CX;
  x.CY = CY;
  if (!doc || !FirstBlock || LineCount() < kPaintIndexMinLines) return;

  std::vector<TSpan> spans;
  // Inline boxes that paint: the lines of their first and last runs.
  struct TInlineLines {
    int32_t First = -1, Last = -1;
  };
  std::unordered_map<const TElement*, TInlineLines> inlines;
  std::vector<const TElement*> inlineOrder;
  int32_t line = std::numeric_limits<int32_t>::min();
  for (THtLineBlock* b = FirstBlock; b; b = b->NextBlock()) {
    if (b->Line != line) {
      // Merged text never crosses a line; lines out of chain order leave the
      // flow unindexed.
      if (b->Line < line) return;
      line = b->Line;
      x.Lines.push_back(TPaintLine{b, 0, 0});
      spans.emplace_back();
    }
    TSpan& span = spans.back();
    const int32_t at = int32_t(x.Lines.size()) - 1;
    TElement* e = b->E;
    if (e && !b->IsHidden() && !b->Flags.contains(F::trfInlineEnd)) {
      if (b->IsText()) {
        span.Add(b->R());
        if (const TBaseElementStyle* ts = RunStyle(e);
            ts && ts->Visibility == TCSSVisibility::cvVisible)
          e->Flags.include(EF::efDrawn);
      } else if (e->Flags.contains(EF::efVisible)) {
        const TBaseElementStyle* s = e->BaseStyle();
        if (!s) {
          span.Anywhere = true;
        } else if (DisplayOf(e) == D::dsInline && !e->IsReplacedElement()) {
          if (PaintsAnywhere(e, s, doc)) {
            span.Anywhere = true;
          } else if (InlineBoxPaints(e, s)) {
            span.Add(b->R());
            auto [it, added] = inlines.try_emplace(e);
            if (added) {
              it->second.First = at;
              inlineOrder.push_back(e);
            }
          }
          if (b == e->FirstRun()) {
            e->Flags.include(EF::efDrawn);
            e->SurfaceLeft = CX;
            e->SurfaceTop = CY;
          }
        } else {
          const TSpan box = BoxSpan(e, s, doc);
          span.Add(box);
          if (!box.Anywhere) {
            // What the element's draw call sets before it looks at the view.
            e->Flags.include(EF::efDrawn);
            e->SurfaceLeft = CX;
            e->SurfaceTop = CY;
          }
        }
      }
    }
    // Every run of an inline box that paints, to its last line.
    if (e && !b->IsText()) {
      if (auto it = inlines.find(e); it != inlines.end()) it->second.Last = at;
    }
    if (b == LastBlock) break;
  }

  // An inline box paints over every line from its first run to its last, with
  // its padding and border beyond the runs; it is drawn with its first run.
  for (const TElement* e : inlineOrder) {
    const TInlineLines& l = inlines[e];
    TSpan all;
    for (int32_t i = l.First; i <= std::max(l.First, l.Last); ++i) {
      TSpan s = spans[size_t(i)];
      s.Anywhere = false;
      all.Add(s);
    }
    if (all.Top > all.Bottom) continue;
    const float grow = e->PaddingTop + e->PaddingBottom + e->BorderTop + e->BorderBottom + 2;
    all.Add(all.Top - grow, all.Bottom + grow);
    spans[size_t(l.First)].Add(all);
  }

  std::vector<bool> anywhere(spans.size());
  for (size_t i = 0; i < spans.size(); ++i) {
    x.Lines[i].Top = spans[i].Top;
    x.Lines[i].Bottom = spans[i].Bottom;
    anywhere[i] = spans[i].Anywhere;
  }
  FinishIndex(x, anywhere);
}

void TFlow::FinishIndex(TPaintIndex& X, const std::vector<bool>& Anywhere) {
  const size_t n = X.Lines.size();
  X.Reach.resize(n);
  X.Floor.resize(n);
  X.Always.clear();
  const auto bounded = [&](size_t I) {
    return !Anywhere[I] && X.Lines[I].Top <= X.Lines[I].Bottom;
  };
  float reach = -kInf;
  for (size_t i = 0; i < n; ++i) {
    if (Anywhere[i])
      X.Always.push_back(int32_t(i));
    else if (bounded(i))
      reach = std::max(reach, X.Lines[i].Bottom);
    X.Reach[i] = reach;
  }
  float floor = kInf;
  for (size_t i = n; i-- > 0;) {
    if (bounded(i)) floor = std::min(floor, X.Lines[i].Top);
    X.Floor[i] = floor;
  }
  X.Usable = true;
}

bool TFlow::PaintRanges(float CX, float CY, float Top, float Bottom,
                        std::vector<TPaintRange>& Ranges) {
  Ranges.clear();
  if (LineCount() < kPaintIndexMinLines) return false;
  const THtDocument* doc = Owner ? Owner->Document() : nullptr;
  if (!doc) return false;
  const TPaintIndex* kept = FIndexes ? &FIndexes->Paint : nullptr;
  if (!kept || !kept->Built || kept->Epoch != doc->LayoutEpoch.load(std::memory_order_relaxed) ||
      kept->CX != CX || kept->CY != CY || kept->FirstBlock != FirstBlock ||
      kept->LastBlock != LastBlock)
    BuildPaintIndex(CX, CY);
  TPaintIndex& x = FIndexes->Paint;
  if (!x.Usable) return false;
  IndexRanges(x, Top, Bottom, Ranges);
  return true;
}

void TFlow::IndexRanges(const TPaintIndex& X, float Top, float Bottom,
                        std::vector<TPaintRange>& Ranges) {
  Ranges.clear();
  const int32_t n = int32_t(X.Lines.size());
  // The first line whose span (or an earlier one's) reaches down to Top, and the
  // first line from which every span lies below Bottom.
  const int32_t from =
      int32_t(std::lower_bound(X.Reach.begin(), X.Reach.end(), Top) - X.Reach.begin());
  const int32_t to =
      int32_t(std::upper_bound(X.Floor.begin(), X.Floor.end(), Bottom) - X.Floor.begin());
  int32_t open = -1, last = -1;  // the range being collected: lines open .. last
  const auto take = [&](int32_t i) {
    if (open >= 0 && i == last + 1) {
      last = i;
      return;
    }
    if (open >= 0)
      Ranges.push_back(
          {X.Lines[size_t(open)].First, last + 1 < n ? X.Lines[size_t(last + 1)].First : nullptr});
    open = last = i;
  };
  size_t a = 0;
  for (int32_t i = from; i < to; ++i) {
    while (a < X.Always.size() && X.Always[a] < i) take(X.Always[a++]);
    if (a < X.Always.size() && X.Always[a] == i) ++a;
    take(i);
  }
  while (a < X.Always.size()) take(X.Always[a++]);
  if (open >= 0)
    Ranges.push_back(
        {X.Lines[size_t(open)].First, last + 1 < n ? X.Lines[size_t(last + 1)].First : nullptr});
}

}  // namespace ht
