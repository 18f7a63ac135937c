#include "css/float_map.h"

#include <algorithm>
#include <cmath>

#include "css/element_style.h"
#include "css/measure.h"
#include "css/styled_node.h"

namespace ht {

// ---------------------------------------------------------------------------
// TBlockSide

void TBlockSide::AddArea(float Top, float Bottom, float Width, TStyledHTMLNode* Element) {
  const float T = std::max(0.0f, Top);
  // Nothing below the top (an empty or inverted band would break the order by
  // Top the queries rely on).
  if (!(Width >= 0) || !(Bottom > T)) return;
  MaxTop = std::max(MaxTop, T);
  if (Width == 0) {
    // A float that takes no room across still counts for clearing: its band
    // goes on below the others where it reaches further down than they do.
    const float from = Areas.empty() ? T : std::max(T, Areas.back().Bottom);
    if (Bottom > from) Areas.push_back({from, Bottom, 0, Element});
    return;
  }
  const TBlockSideRec band{T, Bottom, Width, Element};
  auto& a = Areas;
  if (!a.empty() && a.front().Top >= Bottom) {
    a.insert(a.begin(), band);
    return;
  }
  size_t i = 0;
  while (i < a.size() && a[i].Bottom <= T) ++i;
  if (i == a.size()) {
    a.push_back(band);
    return;
  }
  if (a[i].Top == T && a[i].Bottom == Bottom) {
    a[i].Width = std::max(a[i].Width, Width);
    return;
  }
  if (a[i].Top >= Bottom) {
    a.insert(a.begin() + std::ptrdiff_t(i), band);
    return;
  }
  if (T > a[i].Top) {
    // The new band starts inside band i: keep its upper part apart.
    TBlockSideRec lower = a[i];
    a[i].Bottom = T;
    a.insert(a.begin() + std::ptrdiff_t(i) + 1, lower);
    ++i;
  }
  a[i].Top = T;
  if (a[i].Bottom >= Bottom) {
    if (a[i].Bottom > Bottom) {
      TBlockSideRec rest = a[i];
      rest.Top = Bottom;
      a.insert(a.begin() + std::ptrdiff_t(i) + 1, rest);
    }
    a[i].Bottom = Bottom;
    a[i].Width = Width;
    return;
  }
  a[i].Bottom = Bottom;
  a[i].Width = Width;
  size_t j = i + 1;
  while (j < a.size() && a[j].Bottom <= Bottom) ++j;
  if (j == i + 1) {
    if (j < a.size() && a[j].Top < Bottom) a[j].Top = Bottom;
  } else {
    a.erase(a.begin() + std::ptrdiff_t(i) + 1, a.begin() + std::ptrdiff_t(j));
  }
}

void TBlockSide::InheritFrom(const TBlockSide& Source, float DX, float DY) {
  Clear();
  for (const TBlockSideRec& r : Source.Areas) {
    // A float that does not reach into the box still counts for clearing: it
    // stays, with no width.
    const float w = std::max(0.0f, r.Width - DX);
    const float b = r.Bottom - DY;
    if (b > 0) Areas.push_back({std::max(0.0f, r.Top - DY), b, w, r.Element});
  }
}

void TBlockSide::Clear() {
  Areas.clear();
  MaxTop = 0;
}

float TBlockSide::ClearTop(const TStyledHTMLNode* Except) const {
  // Bands do not overlap and are sorted by Top: the last one is the lowest.
  for (auto r = Areas.rbegin(); r != Areas.rend(); ++r)
    if (!Except || r->Element != Except) return r->Bottom;
  return 0;
}

float TBlockSide::WidthAt(float Y1, float Y2) const {
  float w = 0;
  // Bands are sorted by Top: past the range, none can overlap it.
  const float last = std::max(Y2 - 1, Y1);
  for (const TBlockSideRec& r : Areas) {
    if (r.Top > last) break;
    // Overlaps of less than one pixel do not count; one whole pixel does (a box
    // one pixel into a float is not clear of it).
    const bool overlaps = (r.Top >= Y1 && r.Top <= Y2 - 1) || (Y1 >= r.Top && Y1 <= r.Bottom - 1);
    if (overlaps) w = std::max(w, r.Width);
  }
  return w;
}

void TBlockSide::WidestArea(float& Width, float& Bottom) const {
  Width = 0;
  Bottom = 0;
  for (const TBlockSideRec& r : Areas)
    if (r.Width >= Width) {
      Width = r.Width;
      Bottom = r.Bottom;
    }
}

float TBlockSide::FindSpace(float W, float Y, float H, float Avail, const TStyledHTMLNode* Element,
                            float& SideWidth) const {
  SideWidth = 0;
  if (Areas.empty() || Y >= ClearTop()) return Y;
  if (W >= Avail) return std::max(Y, ClearTop());
  size_t i = 0;
  for (; i < Areas.size() && Areas[i].Bottom <= Y; ++i)
    if (Element && Areas[i].Element == Element) return Y;
  float cur = Y;
  for (; i < Areas.size(); ++i) {
    const TBlockSideRec& r = Areas[i];
    if (Element && r.Element == Element) return cur;
    if (r.Top > cur + H || (r.Top == cur + H && H > 0)) {
      SideWidth = 0;
      return cur;
    }
    if (cur + H >= r.Bottom && Avail - W + kFloatFitSlack >= r.Width) {
      SideWidth = r.Width;
      return cur;
    }
    SideWidth = WidthAt(cur, cur + H);
    if (Avail - W + kFloatFitSlack >= SideWidth) return cur;
    cur = r.Bottom;
  }
  SideWidth = 0;
  return cur;
}

// ---------------------------------------------------------------------------
// TBlockFloats

namespace {

// A node whose floats stay inside it: a formatting-context root, the root of its
// tree or a node without a container of its own.
bool KeepsFloats(const TStyledHTMLNode* N) {
  return !N->Parent() || N->IsBlockContainer() || !N->Container || N->Container == N;
}

float OffsetPx(TMeasure M, bool& Auto) {
  Auto = M.GetAuto();
  const float base = M.Parent ? *M.Parent : 0;
  M.Parent = &base;
  const float v = M.ToPixels();
  return std::isfinite(v) ? v : 0;
}

// How far position: relative moved N's box from where the flow put it (a float
// keeps its own offset: it is placed with it). Floats inside such a box are
// drawn with it, but the room they take in the formatting context around it is
// where the box stands unmoved.
TPointF RelativeShift(const TStyledHTMLNode* N) {
  const TBaseElementStyle* s = N->BaseStyle();
  if (!s || s->Position() != TElementPosition::epRelative || s->Float() != TFloat::fNone)
    return {0, 0};
  bool leftAuto, rightAuto, topAuto, bottomAuto;
  const float left = OffsetPx(s->Left(), leftAuto), right = OffsetPx(s->Right(), rightAuto);
  const float top = OffsetPx(s->Top(), topAuto), bottom = OffsetPx(s->Bottom(), bottomAuto);
  return {!leftAuto ? left : (!rightAuto ? -right : 0.0f),
          !topAuto ? top : (!bottomAuto ? -bottom : 0.0f)};
}

// N's content box in its container's content coordinates, as the flow placed
// it (before a relative offset).
TRectF FlowInnerRect(const TStyledHTMLNode* N) {
  TRectF r = N->InnerRect();
  const TPointF d = RelativeShift(N);
  return {r.Left - d.X, r.Top - d.Y, r.Right - d.X, r.Bottom - d.Y};
}

}  // namespace

void TBlockFloats::Clear() {
  Left.Clear();
  Right.Clear();
  Width = float(RoundHalfEvenInt32(Owner->InnerWidth));
}

void TBlockFloats::AddAreas(float Top, float Bottom, float Width, bool RightSide,
                            TStyledHTMLNode* E) {
  // Each block between the float and its formatting-context root gets the band,
  // moved into that block's content coordinates (a loop: trees may be deep).
  for (TBlockFloats* map = this;;) {
    (RightSide ? map->Right : map->Left).AddArea(Top, Bottom, Width, E);
    TStyledHTMLNode* owner = map->Owner;
    if (KeepsFloats(owner)) return;
    TStyledHTMLNode* c = owner->Container;
    const TRectF ir = FlowInnerRect(owner);
    Top += ir.Top;
    Bottom += ir.Top;
    // (A band of no width stays one: its float reaches no further in.)
    if (Width > 0) Width = std::max(0.0f, Width + (RightSide ? c->InnerWidth - ir.Right : ir.Left));
    map = &c->GetFloatMap();
  }
}

void TBlockFloats::AddFloat(TStyledHTMLNode* E, bool WithOffset) {
  TRectF r = E->OuterRect;
  if (r.Bottom - r.Top <= 0) return;
  TBaseElementStyle* st = E->BaseStyle();
  if (!st) return;
  if (WithOffset && st->Position() == TElementPosition::epRelative) {
    const TStyledHTMLNode* c = E->Container ? E->Container : Owner;
    TMeasure m;
    st->GetMeasureProp(TCSSProperty::cspLeft, m, &c->InnerWidth, false, true);
    const float dx = m.ToPixels();
    st->GetMeasureProp(TCSSProperty::cspTop, m, &c->InnerHeight, false, true);
    const float dy = m.ToPixels();
    r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
  }
  switch (st->Float()) {
    // (A float of no width, or one its negative margins take out of the box,
    // still has a band of no width, for the boxes that clear it.)
    case TFloat::fLeft:
      AddAreas(r.Top, r.Bottom, std::max(0.0f, r.Right), false, E);
      break;
    case TFloat::fRight:
      AddAreas(r.Top, r.Bottom, std::max(0.0f, Owner->InnerWidth - r.Left), true, E);
      break;
    default:
      break;
  }
}

void TBlockFloats::InheritFloats() {
  if (KeepsFloats(Owner)) return;
  const TStyledHTMLNode* c = Owner->Container;
  const TBlockFloats* from = c->FloatMap();
  if (!from) return;
  const TRectF ir = FlowInnerRect(Owner);
  Left.InheritFrom(from->Left, ir.Left, ir.Top);
  // The right edge of the content box from its width (the box's own right edge
  // may still be the one of an earlier layout).
  Right.InheritFrom(from->Right, c->InnerWidth - (ir.Left + Owner->InnerWidth), ir.Top);
}

float TBlockFloats::AvailableWidth(float Y, float H, float& LeftWidth, float& RightWidth) {
  LeftWidth = 0;
  RightWidth = 0;
  Width = Owner->InnerWidth;
  if ((Left.Areas.empty() && Right.Areas.empty()) ||
      (Y >= Left.ClearTop() && Y >= Right.ClearTop()))
    return Width;
  LeftWidth = Left.WidthAt(Y, Y + H);
  RightWidth = Right.WidthAt(Y, Y + H);
  return std::max(0.0f, Width - LeftWidth - RightWidth);
}

float TBlockFloats::FindSpace(float W, float Y, float H, const TStyledHTMLNode* Element,
                              float& LeftWidth, float& RightWidth, bool ClearLeft,
                              bool ClearRight) {
  LeftWidth = 0;
  RightWidth = 0;
  Width = Owner->InnerWidth;
  float cur = Y;
  if (Left.Areas.empty() && Right.Areas.empty()) return cur;
  // A cleared side: below all its floats, also those that start lower down.
  if (ClearLeft) cur = std::max(cur, Left.ClearTop(Element));
  if (ClearRight) cur = std::max(cur, Right.ClearTop(Element));
  const bool wider = W > Width;
  auto clearLeftSide = [&] {
    if (wider && Left.WidthAt(cur, cur + H) > 0) cur = std::max(cur, Left.ClearTop());
  };
  clearLeftSide();
  if (wider && Right.WidthAt(cur, cur + H) > 0) {
    cur = std::max(cur, Right.ClearTop());
    clearLeftSide();
  }
  if (wider || (ClearLeft && ClearRight)) return cur;
  if (cur >= Left.ClearTop() && cur >= Right.ClearTop()) return cur;
  if (ClearLeft || Left.Areas.empty() || cur >= Left.ClearTop())
    return Right.FindSpace(W, cur, H, Width, Element, RightWidth);
  if (ClearRight || Right.Areas.empty() || cur >= Right.ClearTop())
    return Left.FindSpace(W, cur, H, Width, Element, LeftWidth);
  // Floats on both sides: go down a pixel at a time, at most 3000 pixels (counted,
  // so that a height too large for a pixel step to change still ends).
  for (int32_t step = 0;; ++step) {
    LeftWidth = Left.WidthAt(cur, cur + H);
    RightWidth = Right.WidthAt(cur, cur + H);
    if (Width + kFloatFitSlack >= LeftWidth + RightWidth + W || step > 3000) return cur;
    cur += 1;
  }
}

}  // namespace ht
