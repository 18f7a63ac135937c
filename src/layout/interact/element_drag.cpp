// Presses and releases on an element, dragging (with drops on other elements,
// reordering inside "sortable" containers and table grouping chips) and the
// mouse wheel over scroll boxes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/base/string.h"
#include "css/css_values.h"
#include "css/element_style.h"
#include "css/keyframes.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"

namespace ht {

namespace {

using EF = TElementFlag;
using P = TElementPosition;
using R = TElementResize;

bool ResizesH(R V) {
  return V == R::erBoth || V == R::erHorizontal;
}
bool ResizesV(R V) {
  return V == R::erBoth || V == R::erVertical;
}

String Px(float V) {
  return IntToStr(int32_t(std::lround(V)));
}

// An image: its user sizing keeps the picture's ratio.
bool IsImage(const TElement* E) {
  return E->IsImageElement() || E->Tag() == u"img";
}

bool IsInside(const TElement* E, const TElement* Ancestor) {
  for (; E; E = E->Parent())
    if (E == Ancestor) return true;
  return false;
}

// The element of the topmost run under the point that matches the tag and
// class filters ("*": any element with a tag), or null.
TElement* ElementAt(THtDocument& Doc, float X, float Y, StringView Tag, StringView Class) {
  THtLineBlock* lb = nullptr;
  Doc.GetLineBlockAt(X, Y, Tag, Class, lb, THtDrawInfo{});
  return lb ? lb->E : nullptr;
}

// The document place of an element's margin box.
TPointF DocumentPlace(const TElement& E) {
  return TPointF{E.GetRealLeft() + E.OuterRect.Left, E.GetRealTop() + E.OuterRect.Top};
}

// How far the element's own left/top (or right/bottom) offsets move it now
// (a running transition's value included, as the last layout used it).
TPointF OwnOffset(const TElement& E) {
  const TBaseElementStyle* s = E.BaseStyle();
  if (!s || s->Position() == P::epStatic) return TPointF{0, 0};
  const bool relative = s->Position() == P::epRelative;
  const auto offset = [relative](const TMeasure& Near, const TMeasure& Far) {
    if (!Near.GetAuto()) return Near.ToPixels();
    return relative && !Far.GetAuto() ? -Far.ToPixels() : 0.0f;
  };
  return TPointF{offset(s->Left(), s->Right()), offset(s->Top(), s->Bottom())};
}

// A child of a sortable container and where it stood before a drop.
struct TPlace {
  TElement* E;
  TPointF At;
};

// The children of C with D's tag: each gets a left and a top of its own (0
// when it has none: a move needs a value to start from) and its place is
// remembered; D's is where the drag has brought it.
void RememberPlaces(TElement& C, const TElement& D, const THtDocument& Doc,
                    std::vector<TPlace>& Out) {
  for (int32_t i = 0; i < C.Count(); ++i) {
    auto* c = dynamic_cast<TElement*>(C.GetNode(i));
    const TBaseElementStyle* s = c ? c->BaseStyle() : nullptr;
    if (!s || c->IsText() || c->Tag() != D.Tag() || s->Display() == TDisplayStyle::dsNone) continue;
    String css;
    if (!s->Declares(TCSSProperty::cspLeft)) css += u"left:0px;";
    if (!s->Declares(TCSSProperty::cspTop)) css += u"top:0px;";
    if (!css.empty()) {
      c->AddCSS(css, true, 0);
      c->RecalcStyle();
    }
    TPointF at = DocumentPlace(*c);
    if (c == &D) {
      at.X += Doc.DragX;
      at.Y += Doc.DragY;
    }
    Out.push_back(TPlace{c, at});
  }
}

// Ends a transition of Prop still running on S where it is, so that the next
// one starts from the value given to it rather than from the running one's.
void StopMove(THtDocument& Doc, TBaseElementStyle& S, TCSSProperty Prop) {
  TCSSTransitionList* list = S.Transitions();
  if (!list) return;
  std::lock_guard<std::recursive_mutex> g(Doc.Animations().Lock());
  for (auto& [name, t] : *list)
    if (t->Prop && t->Prop->Prop == Prop) {
      if (t->Running && t->Animator) Doc.RemoveAnimation(t->Animator);
      return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Press and release

void TElement::DoMouseDown(float X, float Y, bool Down, bool& Ignore, uint32_t Shift) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  if (!Down) {
    if (s->CurrentPC.contains(TCSSPseudoClass::pcActive)) {
      // :active goes off also when the handlers throw.
      struct TActiveOff {
        TElement* E;
        THtDocument* D;
        ~TActiveOff() {
          if (TBaseElementStyle* st = E->BaseStyle();
              st && st->ApplyPseudoClass(TCSSPseudoClass::pcActive, false))
            D->Changed = true;
        }
      } off{this, d};
      if (!Flags.contains(EF::efDragMoved) && !Ignore) {
        RunEvent(u"mouseup", Shift);
        d->DoOnClick(this, Shift);
      }
    }
    if (Flags.contains(EF::efDrag)) EndDrag(X, Y);
    Flags.exclude(EF::efDragMoved);
    return;
  }
  if (s->ApplyPseudoClass(TCSSPseudoClass::pcActive, true)) {
    d->Changed = true;
    RunEvent(u"mousedown", Shift);
  }
  if (d->SizingElement == this) {
    d->FreeResize = IsImage(this) && (Shift & ssShift);
    const R resize = s->Resize();
    const float left = GetRealLeft(), top = GetRealTop();
    if (ResizesH(resize) && std::fabs(left + OuterRect.Right - X) < 5 && Y - top >= OuterRect.Top &&
        Y - top <= OuterRect.Bottom)
      BeginSizing(true, false, X, Y);
    if (ResizesV(resize) && std::fabs(top + OuterRect.Bottom - Y) < 5 &&
        X - left >= OuterRect.Left && X - left <= OuterRect.Right)
      BeginSizing(Flags.contains(EF::efHSizeTracking), true, X, Y);
    if (Flags.contains(EF::efDesignerSelected) && !IsTableCellElement() && d->EnableResize)
      if (const int32_t h = SizeHandleAt(OffsetRectF(OuterRect, left, top), X, Y)) {
        d->ActiveResizeHandle = h;
        if ((h == 1 || h == 3 || h == 4 || h == 5 || h == 6 || h == 8) && ResizesH(resize))
          Flags.include(EF::efHSizeTracking);
        if ((h == 1 || h == 2 || h == 3 || h == 6 || h == 7 || h == 8) && ResizesV(resize))
          Flags.include(EF::efVSizeTracking);
      }
    // Shift on a picture: the end of this resize crops it (until the release).
    if (d->FreeResize &&
        (Flags.contains(EF::efHSizeTracking) || Flags.contains(EF::efVSizeTracking)))
      d->CropMode = true;
  }
  if (!d->SizingElement && !d->DragElement &&
      (s->Draggable() == TCSSDraggable::dgTrue || GetAttribute(u"draggable") == u"true"))
    BeginDrag(float(d->Event.PageX), float(d->Event.PageY));
}

// ---------------------------------------------------------------------------------
// Dragging

void TElement::BeginDrag(float X, float Y) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  Flags.include(EF::efDrag);
  Flags.exclude(EF::efDragMoved);
  d->DragPoint = TPointF{X, Y};
  d->DragX = d->DragY = 0;
  d->DragElement = this;
  d->DragOldPosition = s->Position();
  // The style pass makes the dragged element relative and puts it on top.
  d->RecalcStyles();
}

void TElement::DragMove(float X, float Y, uint32_t Shift) {
  THtDocument* d = Document();
  if (!d || !Flags.contains(EF::efDrag) || X <= 0) return;
  if (!Flags.contains(EF::efDragMoved)) {
    if (std::fabs(X - d->DragPoint.X) <= 10 && std::fabs(Y - d->DragPoint.Y) <= 10) return;
    RunEvent(u"dragstart", Shift);
    Flags.include(EF::efDragMoved);
  }
  d->DragX = X - d->DragPoint.X;
  d->DragY = Y - d->DragPoint.Y;
  d->NeedRepaint = true;
}

void TElement::EndDrag(float X, float Y) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  // Whether the drag moved is read before the flag goes off.
  const bool moved = Flags.contains(EF::efDragMoved);
  Flags.exclude(EF::efDrag);
  Flags.exclude(EF::efDragMoved);
  TElement* c0 = Parent();
  if (moved && c0 && c0->HasClass(u"sortable") && s->Position() != P::epAbsolute) {
    DropSortable(X, Y);
  } else if (moved) {
    if (d->DragOldPosition != P::epStatic && s->Position() != P::epStatic) {
      const float left = s->Left().GetAuto() ? 0.0f : std::round(s->Left().ToPixels());
      const float top = s->Top().GetAuto() ? 0.0f : std::round(s->Top().ToPixels());
      AddCSS(u"left: " + Px(left + d->DragX) + u"px !important;top: " + Px(top + d->DragY) +
                 u"px !important;",
             true, 0);
    } else if (s->HasTransform()) {
      TTransform t;
      s->GetTransform(t, false);
      const TMeasure* tx = t.GetTranslateX(false);
      const TMeasure* ty = t.GetTranslateY(false);
      const float x = tx ? std::round(tx->ToPixels()) : 0.0f;
      const float y = ty ? std::round(ty->ToPixels()) : 0.0f;
      AddCSS(u"transform: translate(" + Px(x + d->DragX) + u"px, " + Px(y + d->DragY) + u"px);",
             true, 0);
    }
  }
  d->NeedRepaint = true;
  if (moved) {
    TElement* target = ElementAt(*d, X, Y, u"*", u"");
    d->Event.Target = target;
    for (TElement* e = target; e; e = e->Parent()) e->RunEvent(u"drop");
    RunEvent(u"dragend");
  }
  s->SetPosition(d->DragOldPosition);
  if (moved && d->OnElementDragEnd) d->OnElementDragEnd(this, X, Y);
  d->DragX = d->DragY = 0;
  if (GetAttribute(u"class") == u"group-tag") {
    TElement* cell = ElementAt(*d, X, Y, u"th", u"");
    if (cell && Parent() && cell->UngroupByChip(GetAttribute(u"field"))) {
      StyleChanged(true);
      d->NeedRecalc = true;
      // The chip leaves the tree now; the document frees it once the mouse
      // step that is still using it has returned.
      d->ReleasedElements.push_back(Parent()->Extract(this));
    }
  }
}

void TElement::DropSortable(float X, float Y) {
  THtDocument* d = Document();
  TElement* c0 = Parent();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !c0 || !s) return;
  std::vector<TPlace> places;
  RememberPlaces(*c0, *this, *d, places);
  Flags.exclude(EF::efDrag);
  TElement* target = ElementAt(*d, X, Y, u"*", u"sortable");
  if (target && IsInside(target, this)) return;
  if (!target) target = c0;
  if (target != c0) RememberPlaces(*target, *this, *d, places);
  const auto left = [](const TElement* E) {
    const TBaseElementStyle* st = E->BaseStyle();
    return st && !st->Left().GetAuto() ? std::round(st->Left().ToPixels()) : 0.0f;
  };
  const auto top = [](const TElement* E) {
    const TBaseElementStyle* st = E->BaseStyle();
    return st && !st->Top().GetAuto() ? std::round(st->Top().ToPixels()) : 0.0f;
  };
  const float originX = target->GetRealLeft() + target->OuterRect.Left;
  const float originY = target->GetRealTop() + target->OuterRect.Top;
  float x = GetRealLeft() + OuterRect.Left + left(this) + d->DragX - originX;
  float y = GetRealTop() + OuterRect.Top + top(this) + d->DragY - originY;
  if (target->Overflow) {
    x += float(target->ScrollLeft());
    y += float(target->ScrollTop());
  }
  TElement* ref = nullptr;
  if (TFlow* flow = target->SelfFlow.get()) {
    int32_t line = -1;
    float best = 0;
    for (int32_t i = 0; i < flow->LineCount(); ++i) {
      const THtLineInfo& l = flow->Lines[size_t(i)];
      if (l.Height == 0) continue;
      const float dist = std::fabs(l.Y - y);
      if (line < 0 || dist < best) {
        line = i;
        best = dist;
      }
    }
    if (line >= 0) ref = flow->GetLineElement(line, x);
  }
  if (ref && ref != this && ref->Parent() == target) {
    if (target == c0) x += CalcWidth() / 2;
    const float refRight = ref->GetRealLeft() + ref->OuterRect.Left + ref->CalcWidth() - originX;
    if (target != c0 || x < refRight)
      target->InsertBefore(ref, this);
    else
      target->InsertAfter(ref, this);
  } else if (Parent() != target) {
    target->Add(this);
  }
  // Laid out at their new places, the remembered children move there from
  // where they stood: each starts its left/top transition at the offset that
  // puts it back at its old place and runs to 0.
  d->RecalcStyles();
  d->Recalc();
  for (const TPlace& p : places) {
    TElement* c = p.E;
    TBaseElementStyle* cs = c->BaseStyle();
    if (!cs || (c->Parent() != c0 && c->Parent() != target)) continue;
    // Where the child stands without its own offset, which goes to 0 now.
    const TPointF at = DocumentPlace(*c), own = OwnOffset(*c);
    const float fromX = p.At.X - (at.X - own.X), fromY = p.At.Y - (at.Y - own.Y);
    StopMove(*d, *cs, TCSSProperty::cspLeft);
    StopMove(*d, *cs, TCSSProperty::cspTop);
    c->AddCSS(u"left: 0;top: 0", true, 0);
    // (AddCSS has kept the values before it; the move starts from these.)
    cs->SetLastPropValue(u"left", fromX);
    cs->SetLastPropValue(u"top", fromY);
  }
  d->RecalcStyles();
  d->Recalc();
  d->Changed = true;
  d->NeedRecalc = true;
  d->NeedRepaint = true;
}

// ---------------------------------------------------------------------------------
// The wheel

void TElement::MouseWheel(uint32_t Shift, int32_t WheelDelta, TPointF MousePos) {
  if (!Flags.contains(EF::efHasOverflow)) return;
  if (!HitTest(MousePos.X, MousePos.Y, false, false)) return;
  const TBaseElementStyle* s = BaseStyle();
  if (Overflow && s && HitTest(MousePos.X, MousePos.Y, true, false) &&
      (s->OverflowY() == TElementOverflow::eoScroll || s->OverflowY() == TElementOverflow::eoAuto))
  {
    // Truncated toward zero; in 64 bits, so that a huge delta cannot wrap.
    const int64_t v = int64_t(Overflow->VOffset()) - WheelDelta / 10;
    Overflow->SetVOffset(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
  }
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TElement*>(GetNode(i));
        c && c->BaseStyle() && c->BaseStyle()->Display() != TDisplayStyle::dsNone)
      c->MouseWheel(Shift, WheelDelta, MousePos);
}

}  // namespace ht
