// Flex layout of a flow whose owner is displayed flex or inline-flex: the
// items' hypothetical main sizes, flex lines (wrapping when allowed), growing
// and shrinking, placement along the main axis by justify-content, alignment
// across by align-items / align-self, and the stretching of a row container's
// lines over its definite height. Each flex line is one line record of the
// flow; each item stands in it by its first run.
#include <algorithm>
#include <cmath>
#include <vector>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/flow.h"
#include "layout/document/layout_util.h"

namespace ht {

using SF = TCSSSizeFlag;
using D = TDisplayStyle;
using AI = TCSSAlignItems;
using JC = TCSSJustifyContent;
using FD = TCSSFlexDirection;

bool IsFlexContainer(const TElement* E) {
  return E && !E->IsText() && OneOf(DisplayOf(E), {D::dsFlex, D::dsInlineFlex});
}

bool FlexLaidOut(const TElement* E) {
  if (!IsFlexContainer(E)) return false;
  const THtDocument* d = E->Document();
  return !d || !d->Paged;
}

namespace {

bool OutOfFlowPosition(const TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == TElementPosition::epAbsolute || p == TElementPosition::epFixed;
}

// A child that takes part in the flex lines (absolutely positioned and fixed
// children, text and undisplayed children do not).
bool TakesPart(const TElement* E) {
  if (!E || E->IsText() || !E->FirstRun()) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  return s && s->Display() != D::dsNone && !OutOfFlowPosition(s);
}

}  // namespace

bool IsFlexItem(const TElement* E) {
  return TakesPart(E) && FlexLaidOut(FlowContainer(E));
}

namespace {

// The content widths of an item: its own flow's, a replaced element's size,
// nothing for an empty box (whose InnerWidth is only what the last layout gave it).
float ItemMinContent(const TElement* E) {
  if (E->SelfFlow) return E->SelfFlow->MinWidth;
  return E->IsReplacedElement() ? E->InnerWidth : 0;
}
float ItemMaxContent(const TElement* E) {
  if (E->SelfFlow) return E->SelfFlow->MaxContentWidth;
  return E->IsReplacedElement() ? E->InnerWidth : 0;
}

// The content-box width (Vertical: height) the item's style declares (a
// percentage only against a container of definite size), clamped to its
// limits; false for auto.
bool DeclaredSize(const TElement* E, const TElement* C, bool Vertical, float& Px) {
  const TBaseElementStyle* s = E->BaseStyle();
  const TMeasure m = Vertical ? s->Height() : s->Width();
  if (m.GetAuto()) return false;
  if (m.MUnit() == TMeasureUnit::muPercent) {
    if (!C->SizeFlags.contains(Vertical ? SF::sfDefiniteHeight : SF::sfDefiniteWidth)) return false;
    Px = m.Value() * (Vertical ? C->InnerHeight : C->InnerWidth) / 100;
  } else {
    Px = m.ToPixels();
  }
  const float inner = Vertical ? E->InnerDeltaY() : E->InnerDeltaX();
  if (s->BoxSizing() == TBoxSizing::bsBorderbox)
    Px -= inner + (Vertical ? E->BorderTop + E->BorderBottom : E->BorderLeft + E->BorderRight);
  else if (s->BoxSizing() == TBoxSizing::bsPaddingbox)
    Px -= inner;
  float lo, hi;
  if (Vertical)
    ContentHeightLimits(E, lo, hi);
  else
    ContentWidthLimits(E, lo, hi);
  Px = std::max(0.0f, std::clamp(Px, lo, hi));
  return true;
}

bool DeclaredWidth(const TElement* E, const TElement* C, float& Px) {
  return DeclaredSize(E, C, false, Px);
}
bool DeclaredHeight(const TElement* E, const TElement* C, float& Px) {
  return DeclaredSize(E, C, true, Px);
}

float SaneSize(float V) {
  if (!(V == V)) return 0;
  return std::clamp(V, -1.0e9f, 1.0e9f);
}

// The outer main size a flex-basis of Basis pixels gives an item: the basis
// is the box within the item's borders (its paddings included), or with
// box-sizing border-box its border box; the margins and borders are added, and
// the content is never narrower (Vertical: lower) than its own minimum.
float BasisSize(const TElement* E, bool Vertical, float Basis) {
  const float borders =
      Vertical ? E->BorderTop + E->BorderBottom : E->BorderLeft + E->BorderRight;
  const float paddings = Vertical ? E->InnerDeltaY() : E->InnerDeltaX();
  const float margins = (Vertical ? E->OuterDeltaY() : E->OuterDeltaX()) - borders;
  float box = Basis;  // within the borders
  if (E->BaseStyle()->BoxSizing() == TBoxSizing::bsBorderbox) box -= borders;
  const float content = std::max(Vertical ? E->ContentHeight : ItemMinContent(E), box - paddings);
  return content + paddings + borders + margins;
}

// Lays the item out with a content box InnerW wide at the top left of its
// OuterRect; InnerH < 0: the declared height, else the content's. Its own size
// flags come back afterwards.
void LayItemOut(TElement* E, const TElement* C, float InnerW, float InnerH) {
  const TCSSSizeFlags saved = E->SizeFlags;
  E->InnerWidth = std::max(0.0f, SaneSize(InnerW));
  E->SizeFlags.include(SF::sfFixedWidth);
  E->SizeFlags.include(SF::sfDefiniteWidth);
  float h = InnerH;
  if (h < 0 && !DeclaredHeight(E, C, h)) h = -1;
  if (h >= 0) {
    E->InnerHeight = SaneSize(h);
    E->SizeFlags.include(SF::sfFixedHeight);
    E->SizeFlags.include(SF::sfDefiniteHeight);
  } else {
    E->SizeFlags.exclude(SF::sfFixedHeight);
    E->SizeFlags.exclude(SF::sfDefiniteHeight);
    if (!E->SelfFlow && !E->IsReplacedElement()) E->InnerHeight = 0;
  }
  E->CalcLayout();
  E->SizeFlags = saved;
  if (THtLineBlock* run = E->FirstRun()) {
    run->LogicalWidth = E->CalcWidth();
    run->LogicalHeight = E->CalcHeight();
  }
}

void MoveItem(TElement* E, float Left, float Top) {
  const float dx = Left - E->OuterRect.Left, dy = Top - E->OuterRect.Top;
  if (dx != 0 || dy != 0) E->OffsetRects(dx, dy);
  if (THtLineBlock* run = E->FirstRun()) {
    run->Left = E->OuterRect.Left;
    run->Top = E->OuterRect.Top;
    run->LogicalWidth = E->CalcWidth();
    run->LogicalHeight = E->CalcHeight();
  }
}

AI AlignOf(const TElement* E, AI ContainerAlign) {
  const AI self = E->BaseStyle()->AlignSelf();
  return self == AI::aiInherit ? ContainerAlign : self;
}

// Aligns a row item across its line, whose top is Y: flex-end and center move
// it, normal and stretch lay an item of auto height out again at the line's
// height (and mark the line), baseline leaves it at the top.
void AlignInRow(TElement* E, const TElement* C, AI Align, float Y, THtLineInfo& Line) {
  const float h = E->CalcHeight();
  float top = Y;
  switch (Align) {
    case AI::aiFlexEnd: top = Y + Line.Height - h; break;
    case AI::aiCenter: top = Y + (Line.Height - h) / 2; break;
    case AI::aiNormal:
    case AI::aiStretch:
      if (float px = 0; !DeclaredHeight(E, C, px)) {
        E->OuterRect.Top = Y;
        LayItemOut(E, C, E->InnerWidth, Line.Height - E->OuterDeltaY() - E->InnerDeltaY());
        Line.Align = THAlign::thCenter;
      }
      break;
    default: break;
  }
  MoveItem(E, E->OuterRect.Left, top);
}

// The height E's min-height gives its content box (box-sizing applied); 0
// without one.
float MinInnerHeight(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s || !s->Declares(TCSSProperty::cspMinHeight)) return 0;
  float lo, hi;
  ContentHeightLimits(E, lo, hi);
  return lo;
}

struct TFlexItem {
  TElement* E = nullptr;
  float Size = 0;     // outer main size
  float MinSize = 0;  // the smallest outer main size shrinking may give
  float MaxSize = 0;  // the largest outer main size growing may give (its max-width)
  float Grow = 0, Shrink = 0;
  bool Frozen = false;
  bool Clamped = false;
};

}  // namespace

bool TFlow::AddFlexItemWidths(TElement* E, float Delta) {
  if (!FlexLaidOut(Owner) || !E || E == Owner || E->IsText() || !E->BaseStyle()) return false;
  RunMinWidth = std::max(RunMinWidth, ItemMinContent(E) + Delta);
  MinWidth = std::max(MinWidth, RunMinWidth);
  float w = ItemMaxContent(E);
  if (float px = 0; DeclaredWidth(E, Owner, px)) w = px;
  const FD dir = Owner->BaseStyle()->FlexDirection();
  if (dir == FD::fdRow || dir == FD::fdRowReverse)
    LineMaxWidth += w + Delta;
  else
    LineMaxWidth = std::max(LineMaxWidth, w + Delta);
  return true;
}

bool TFlow::CalcFlexLines() {
  LayoutChanged();
  const TBaseElementStyle* cs = Owner->BaseStyle();
  const FD dir = cs->FlexDirection();
  const bool column = dir == FD::fdColumn || dir == FD::fdColumnReverse;
  const bool reverse = dir == FD::fdRowReverse || dir == FD::fdColumnReverse;
  const bool wraps = cs->FlexWrap() != TCSSFlexWrap::fwNowrap;
  const JC justify = cs->JustifyContent();
  const AI alignItems = cs->AlignItems();
  const bool definiteHeight = Owner->SizeFlags.contains(SF::sfDefiniteHeight) ||
                              Owner->SizeFlags.contains(SF::sfFixedHeight);

  Lines.assign(1, THtLineInfo{});
  Line = 0;
  PenX = 0;
  PenY = float(StartY);
  Lines[0].Y = PenY;

  // The main size.
  float mainSize;
  if (!column) {
    mainSize = Owner->InnerWidth;
    if (IsFlexItem(Owner)) mainSize = std::max(mainSize, Owner->MinContentWidth());
  } else {
    mainSize = definiteHeight ? Owner->InnerHeight : Owner->MaxHeight();
  }
  mainSize = SaneSize(mainSize);

  std::vector<TElement*> kids;
  if (TElement* b = Owner->BeforeElement()) kids.push_back(b);
  for (int32_t i = 0; i < Owner->Count(); ++i) kids.push_back(Owner->Element(i));
  if (TElement* a = Owner->AfterElement()) kids.push_back(a);

  std::vector<std::vector<TElement*>> lineItems;
  size_t next = 0;
  float columnX = 0, widest = 0, mainEnd = 0;
  int32_t stretchable = 0;
  for (;;) {
    Lines[size_t(Line)].Align = THAlign::thLeft;
    // Collecting the items of the line.
    std::vector<TFlexItem> items;
    float total = 0, growSum = 0, shrinkSum = 0;
    for (; next < kids.size(); ++next) {
      TElement* e = kids[next];
      if (!TakesPart(e)) {
        const TBaseElementStyle* s = e && !e->IsText() ? e->BaseStyle() : nullptr;
        if (s && s->Display() != D::dsNone && OutOfFlowPosition(s)) {
          if (THtLineBlock* run = e->FirstRun(); run && !run->Flags.contains(THtTextRunFlag::trfProcessed)) {
            run->Top = PenY;
            run->Left = 0;
            run->Line = Line;
            run->Flags.include(THtTextRunFlag::trfProcessed);
            e->CalcLayout();
          }
        }
        continue;
      }
      const TBaseElementStyle* s = e->BaseStyle();
      const float inX = e->InnerDeltaX(), outX = e->OuterDeltaX();
      const float inY = e->InnerDeltaY(), outY = e->OuterDeltaY();
      float w = 0;
      const bool declared = DeclaredWidth(e, Owner, w);
      if (!declared) {
        float minW, maxW;
        ContentWidthLimits(e, minW, maxW);
        w = column ? Owner->InnerWidth - inX - outX : ItemMaxContent(e);
        w = std::clamp(w, minW, maxW);
      }
      LayItemOut(e, Owner, w, -1);
      TFlexItem it;
      it.E = e;
      // A flex-basis other than 0 and auto sets the size; the content may not
      // shrink below it (its minimum content size).
      const TMeasure basis = s->FlexBasis();
      float basisPx = 0;
      if (!basis.GetAuto()) {
        basisPx = basis.MUnit() == TMeasureUnit::muPercent
                      ? (column && !definiteHeight ? 0 : basis.Value() * mainSize / 100)
                      : basis.ToPixels();
        basisPx = SaneSize(basisPx);
      }
      if (basisPx != 0)
        it.Size = BasisSize(e, column, basisPx);
      else
        it.Size = column ? e->CalcHeight() : e->CalcWidth();
      it.MinSize = column ? std::max(e->MinHeight(), e->ContentHeight) + outY + inY
                          : std::max(e->MinWidth(), ItemMinContent(e)) + outX + inX;
      // A declared size below the content's is the item's minimum (shrinking
      // never makes an item larger).
      it.MinSize = std::min(it.MinSize, it.Size);
      {
        float lo, hi;
        if (column)
          ContentHeightLimits(e, lo, hi);
        else
          ContentWidthLimits(e, lo, hi);
        // (Growing never makes an item smaller either.)
        it.MaxSize = std::max(it.Size, SaneSize(hi) + (column ? inY + outY : inX + outX));
      }
      // A declared width inside a container of fixed width keeps its width.
      it.Frozen = !column && declared && Owner->SizeFlags.contains(SF::sfFixedWidth);
      it.Grow = std::max(0.0f, SaneSize(s->FlexGrow()));
      it.Shrink = std::max(0.0f, SaneSize(s->FlexShrink()));
      if (total + it.Size > mainSize + 0.1f && wraps && !items.empty()) break;
      total += it.Size;
      growSum += it.Grow;
      shrinkSum += it.Shrink;
      items.push_back(it);
    }
    if (items.empty()) break;

    const float lineMain = column && !definiteHeight ? total : mainSize;
    const float free = lineMain - total;
    const size_t n = items.size();
    float start = 0, gap = 0;
    // The start offset and the gap between the items that justify-content
    // gives the room Free left on the line.
    const auto justifyRoom = [&](float Free) {
      start = gap = 0;
      switch (justify) {
        case JC::jcFlexEnd:
          // In the reverse directions the end of the main axis is its start.
          start = reverse ? 0 : Free;
          break;
        case JC::jcCenter:
          start = std::max(0.0f, Free / 2);
          break;
        case JC::jcSpaceBetween:
          gap = n > 1 ? Free / float(n - 1) : Free;
          if (gap < 0) gap = 0;
          break;
        case JC::jcSpaceAround:
          start = gap = Free / float(n + 1);
          if (start < 0) start = gap = 0;
          break;
        default:
          break;
      }
    };
    justifyRoom(free);
    float shrinkFactor = 0;
    if (growSum > 0 && total < lineMain) {
      // Growing: the free room is shared by the grow factors; an item that
      // would pass its max-width stops there, and the others share what it
      // leaves, until no item passes its limit. Room that no item can take
      // is justified.
      float room = free;
      for (size_t round = 0; round <= n && room > 0.01f; ++round) {
        float sum = 0;
        for (const TFlexItem& it : items)
          if (!it.Frozen && !it.Clamped && it.Grow > 0) sum += it.Grow;
        if (sum <= 0) break;
        const float factor = room / sum;
        bool passed = false;
        for (TFlexItem& it : items)
          if (!it.Frozen && !it.Clamped && it.Grow > 0 &&
              it.Size + it.Grow * factor > it.MaxSize + 0.01f) {
            room -= it.MaxSize - it.Size;
            it.Size = it.MaxSize;
            it.Clamped = true;
            passed = true;
          }
        if (passed) continue;
        for (TFlexItem& it : items)
          if (!it.Frozen && !it.Clamped && it.Grow > 0) it.Size = SaneSize(it.Size + it.Grow * factor);
        room = 0;
      }
      for (TFlexItem& it : items) it.Clamped = false;
      justifyRoom(std::max(0.0f, room));
    }
    if (shrinkSum > 0 && total > lineMain) {
      shrinkFactor = (total - lineMain) / shrinkSum;
      start = gap = 0;
    }
    float overflow = total - lineMain;
    // Resolving the flexible lengths: shrinking again, without the items that
    // reached their minimum, while that still takes overflow away.
    for (size_t round = 0; shrinkFactor > 0 && round <= n; ++round) {
      const float before = overflow;
      for (size_t k = 0; k < n; ++k) {
        TFlexItem& it = items[reverse ? n - 1 - k : k];
        if (it.Frozen) continue;
        const float was = it.Size;
        if (shrinkFactor > 0 && it.Shrink > 0 && !it.Clamped) {
          it.Size -= shrinkFactor * it.Shrink;
          if (it.Size < it.MinSize) {
            it.Size = it.MinSize;
            it.Clamped = true;
            shrinkSum -= it.Shrink;
          }
        }
        it.Size = SaneSize(it.Size);
        overflow += it.Size - was;
      }
      if (!(overflow > 0.01f && overflow < before - 0.01f) || shrinkSum <= 0) break;
      shrinkFactor = std::max(0.0f, overflow / shrinkSum);
    }

    // Placing along the main axis.
    THtLineInfo& line = Lines[size_t(Line)];
    float sum = 0;
    for (const TFlexItem& it : items) sum += it.Size;
    float p = start;
    if (reverse && justify == JC::jcFlexStart) p = lineMain - sum;
    float cross = 0;  // a column's cross size
    std::vector<TElement*>& placed = lineItems.emplace_back();
    line.FirstBox = nullptr;
    for (size_t k = 0; k < n; ++k) {
      TFlexItem& it = items[reverse ? n - 1 - k : k];
      TElement* e = it.E;
      THtLineBlock* run = e->FirstRun();
      if (!line.FirstBox) line.FirstBox = run;
      run->Line = Line;
      run->Flags.include(THtTextRunFlag::trfProcessed);
      if (!column) {
        e->OuterRect.Left = p;
        e->OuterRect.Top = PenY;
        LayItemOut(e, Owner, it.Size - e->OuterDeltaX() - e->InnerDeltaX(), -1);
        MoveItem(e, p, PenY);
      } else {
        e->OuterRect.Left = columnX;
        e->OuterRect.Top = p;
        LayItemOut(e, Owner, e->InnerWidth, it.Size - e->OuterDeltaY() - e->InnerDeltaY());
        MoveItem(e, columnX, p);
        cross = std::max(cross, e->CalcWidth());
      }
      p += it.Size + gap;
      line.Height = std::max(line.Height, e->CalcHeight());
      placed.push_back(e);
    }

    // Aligning across.
    if (!column) {
      for (TElement* e : placed) AlignInRow(e, Owner, AlignOf(e, alignItems), PenY, line);
      ++stretchable;
    } else {
      // Items are aligned inside the column's cross size (its widest item).
      for (TElement* e : placed) {
        float left = columnX;
        float px = 0;
        switch (AlignOf(e, alignItems)) {
          case AI::aiFlexEnd: left = columnX + cross - e->CalcWidth(); break;
          case AI::aiCenter: left = columnX + (cross - e->CalcWidth()) / 2; break;
          case AI::aiNormal:
          case AI::aiStretch:
            if (!DeclaredWidth(e, Owner, px) && e->CalcWidth() != cross) {
              const float top = e->OuterRect.Top;
              LayItemOut(e, Owner, cross - e->OuterDeltaX() - e->InnerDeltaX(),
                         e->InnerHeight);
              MoveItem(e, columnX, top);
              line.Align = THAlign::thCenter;
            }
            break;
          default: break;
        }
        MoveItem(e, left, e->OuterRect.Top);
      }
      if (line.Align == THAlign::thCenter) ++stretchable;
      line.LeftOffset = int32_t(std::lround(std::clamp(columnX, -1.0e9f, 1.0e9f)));
      line.Width = int32_t(std::ceil(std::clamp(cross, 0.0f, 1.0e9f)));
      widest = std::max(widest, columnX + cross);
      mainEnd = std::max(mainEnd, p - gap);
    }
    for (TElement* e : placed) UpdateContentRect(e->OuterRect);
    NextLine();
    if (column) {
      columnX += cross;
      PenY = float(StartY);
      Lines[size_t(Line)].Y = PenY;
    }
  }

  // The last line record is empty (one stays when there were no items).
  if (Line > 0) {
    Lines.pop_back();
    --Line;
  }

  if (!column) {
    // A container of definite height, or one that its min-height makes higher
    // than its lines, shares the room below its lines among them.
    const float crossSize = definiteHeight ? Owner->InnerHeight : MinInnerHeight(Owner);
    if (stretchable > 0 && !lineItems.empty() && crossSize > PenY - float(StartY) + 0.01f) {
      const float share = (crossSize - (PenY - float(StartY))) / float(lineItems.size());
      float y = float(StartY);
      for (size_t i = 0; i < lineItems.size(); ++i) {
        THtLineInfo& l = Lines[i];
        l.Y = y;
        l.Height += share;
        for (TElement* e : lineItems[i]) {
          AlignInRow(e, Owner, AlignOf(e, alignItems), y, l);
          e->CalcRects();
          UpdateContentRect(e->OuterRect);
        }
        y += l.Height + l.BottomMargin;
      }
      PenY = y;
    }
    ContentWidth = int32_t(std::lround(std::clamp(mainSize, 0.0f, 1.0e9f)));
    ContentBottom = PenY;
  } else {
    ContentBottom = float(StartY) + mainEnd;
    ContentWidth = int32_t(std::lround(std::clamp(widest, 0.0f, 1.0e9f)));
  }
  LastBlocktoPrint = nullptr;
  return true;
}

}  // namespace ht
