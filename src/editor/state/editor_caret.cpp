// The caret: the current element and character, its point on the view, the
// absolute caret position, the block highlight and the caret-moved notification.
#include <QGuiApplication>
#include <algorithm>

#include "canvas/matrix.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/base/text_direction.h"
#include "css/element_style.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

namespace {

bool IsLineBreakElement(const TElement* E) {
  if (!E || !E->IsText()) return false;
  return static_cast<const TTextElement*>(E)->IsForcedBreak();
}

// Out-of-flow or floated: the caret does not start inside such a box.
bool OutOfFlowOrFloated(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  const TElementPosition p = s->Position();
  return p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
         p == TElementPosition::epRunning || s->Float() != TFloat::fNone;
}

int32_t Brightness(uint32_t C) {
  const uint32_t r = (C >> 16) & 0xFF, g = (C >> 8) & 0xFF, b = C & 0xFF;
  return int32_t(std::max({r, g, b}) * 100 / 255);
}

}  // namespace

bool THtmlEditor::ShiftDown() const {
  return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool THtmlEditor::CurrentIsText() const {
  return fCurrent && fCurrent->IsText();
}

TTextElement* THtmlEditor::CurrentText() const {
  auto* t = dynamic_cast<TTextElement*>(fCurrent);
  if (!t) throw EInvalidOperation(u"Invalid class typecast");
  return t;
}

THtLineBlock* THtmlEditor::CurrentRun(bool UseLineEndFlag) const {
  if (!fCurrent) return nullptr;
  auto* t = dynamic_cast<TTextElement*>(fCurrent);
  if (!t || t->Content().empty() || t->LineBlocks.Count() == 0) return fCurrent->FirstRun();
  int32_t i = t->CharBlockIndex(Caret.CurrentChar);
  THtLineBlock* b = t->LineBlocks.GetBlock(i);
  if (UseLineEndFlag && LineEndFlag && i > 0 && Caret.CurrentChar == b->Start)
    b = t->LineBlocks.GetBlock(i - 1);
  return b;
}

Char THtmlEditor::CharAtCursor() const {
  if (!fCurrent || !fCurrent->IsText()) return 0;
  auto* t = static_cast<TTextElement*>(fCurrent);
  if (t->IsForcedBreak()) return 10;
  if (Caret.CurrentChar > t->LastChar()) {
    THtLineBlock* b = CurrentRun(false);
    THtLineBlock* n = b ? b->NextVisible() : nullptr;
    if (n && n->IsText()) {
      // Its first character as written (a run shows it after text-transform).
      if (n->E && n->E->IsText() && n->Count > 0) {
        auto* next = static_cast<const TTextElement*>(n->E);
        const StringView c = next->ShownText();
        const int32_t at = next->ContentPos(n->Start);
        if (at >= 1 && size_t(at) <= c.size()) return c[size_t(at) - 1];
      }
      const String s = n->Text();
      return s.empty() ? Char(u' ') : s[0];
    }
  }
  // The caret counts in the laid-out text, which text-transform may make
  // longer than the content ("ß" upper-cased is "SS").
  const StringView c = t->ShownText();
  const int32_t at = t->ContentPos(Caret.CurrentChar);
  if (at >= 1 && size_t(at) <= c.size()) return c[size_t(at) - 1];
  return Caret.CurrentChar > 0 ? Char(u' ') : Char(0);
}

void THtmlEditor::CaretToLaidOutText() {
  if (fCurrent && fCurrent->IsText())
    Caret.CurrentChar = static_cast<TTextElement*>(fCurrent)->TextPos(Caret.CurrentChar);
}

void THtmlEditor::SetCurrent(TElement* Value) {
  THtDocument* d = Doc();
  if (Value && d && d->Changed) d->RecalcStyles();
  if (!Value) {
    fCurrent = nullptr;
    return;
  }
  // Only a laid-out element can hold the caret; the current element stays
  // as it was otherwise.
  const TStyledHTMLNode* container = Value->Container ? Value->Container : FlowContainer(Value);
  if (!container || !RunStyle(Value) || Value->Document() != d)
    throw EAssertionFailed(u"Assertion failure");
  fCurrent = Value;
  UpdateCaretHeight();
  TElement* b = nullptr;
  if (fCurrent->IsLineElement() && !fCurrent->IsReplacedElement())
    b = static_cast<TElement*>(fCurrent->NearestBlockParent());
  else
    b = fCurrent;
  if (!b) return;
  if (b != DesignerElement && (b->Tag() == u"li" || b->Tag() == u"dt" || b->Tag() == u"dd") &&
      b->Parent())
    b = b->Parent();
  if (b == DesignerElement) return;
  if (d) {
    // The highlight is on the last block the caret was in or on a selected
    // picture (the editor forgets either when it is freed): no walk of the
    // document for it on every move to another block.
    for (TElement* e : {DesignerElement, fSelectedImage})
      if (e) e->Flags.exclude(TElementFlag::efDesignerSelected);
    if (b != d && b != d->Body()) {
      if (HasOption(THtEditorOption::eoCaretVisible))
        b->Flags.include(TElementFlag::efDesignerSelected);
      DesignerElement = b;
      if (b != fCurrent) d->DesignerSelectionColor = fBlockHighlightColor;
    }
  }
  viewport()->update();
}

void THtmlEditor::UpdateCaretHeight() {
  if (!fCurrent) return;
  int32_t h = 16;
  const TBaseElementStyle* st = RunStyle(fCurrent);
  const float fontPx = st ? st->FontSize().ToPixels() : 16.0f;
  if (fCurrent->IsText()) {
    auto* t = static_cast<TTextElement*>(fCurrent);
    h = t->Font ? int32_t(RoundHalfEven(double(t->Font->LineHeight)))
                : int32_t(RoundHalfEven(double(fontPx)));
  } else {
    const auto* c = static_cast<const TElement*>(fCurrent->Container);
    const TFlow* flow = c ? c->SelfFlow.get() : nullptr;
    const int32_t line = fCurrent->StartLine();
    if (flow && line >= 0 && line < flow->LineCount())
      h = std::max(int32_t(RoundHalfEven(double(fCurrent->CalcHeight()))),
                   int32_t(RoundHalfEven(double(flow->Lines[size_t(line)].Height))));
    else
      h = std::max(10, int32_t(RoundHalfEven(double(fontPx))));
  }
  Caret.Height = std::max(1, h);
  if (fCaretVisible) ActivateCaret();
}

bool THtmlEditor::CarettoElement(TElement* E, int32_t CharPos, bool UpdateUserX,
                                 bool AfterPrevious) {
  if (!E) return false;
  try {
    const bool shift = ShiftDown();
    TDocSelection* sel = Selection();
    if (!shift)
      ShiftElement = nullptr;
    else if (!ShiftElement && sel && sel->Empty()) {
      ShiftElement = fCurrent;
      ShiftPos = Caret.CurrentChar;
    }
    if (HasOption(THtEditorOption::eoCaretVisible)) fCaretVisible = true;
    auto* t = dynamic_cast<TTextElement*>(E);
    if (IsLineBreakElement(E)) {
      CharPos = 1;
    } else if (t) {
      // Never before the first laid-out character (dropped white space lies there).
      CharPos = std::max(CharPos, std::max(1, t->FirstChar()));
      // Nor after the place behind the last laid-out character.
      CharPos = std::min(CharPos, std::max(std::max(1, t->FirstChar()), t->LastChar() + 1));
      // Never between the halves of a pair, between a letter and its Arabic
      // mark (the mark goes with the letter before it), nor inside what one
      // letter became under text-transform.
      const int32_t step = Caret.CurrentChar < CharPos ? 1 : -1;
      while (CharPos >= 2 && CharPos <= t->LastChar() && !t->IsCaretStop(CharPos)) CharPos += step;
    } else {
      CharPos = std::clamp(CharPos, 1, 2);
    }
    Caret.CurrentChar = CharPos;
    const TPointF p = E->CharPoint(CharPos, AfterPrevious);
    if (E != fCurrent) SetCurrent(E);
    const bool answer = p.X > -1;
    const float s =
        Doc() && Doc()->Surface().ScaleFactor() > 0 ? Doc()->Surface().ScaleFactor() : 1.0f;
    if (answer) {
      if (Focused() && !fCaretDisabled)
        ScrollRectIntoView(TRect{int32_t(RoundHalfEven(p.X)), int32_t(RoundHalfEven(p.Y)),
                                 int32_t(RoundHalfEven(p.X + 20)),
                                 int32_t(RoundHalfEven(p.Y + float(Caret.Height) + 5))});
      SetCaret(p.X - float(RoundHalfEven(double(OffsetX) / s)),
               p.Y - float(RoundHalfEven(double(OffsetY) / s)));
      if (!fCaretDisabled && !shift && sel && !sel->Empty() &&
          !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) && !FTouchEnabled &&
          !sel->CellMode) {
        sel->Clear();
        viewport()->update();
      }
      if (!fCaretDisabled) {
        TextStyle.Assign(fCurrent);
        LastStyle.Assign(fCurrent);
      }
      // Black on light ground, white on dark.
      uint32_t bg = 0;
      for (TElement* x = fCurrent; x; x = x->Parent())
        if (const TBaseElementStyle* st = x->BaseStyle(); st && st->BackgroundPresent()) {
          bg = st->BackgroundColor();
          break;
        }
      if (!bg && Doc()) bg = Doc()->DefaultBackgroundColor;
      fCaretColor = bg != 0 && Brightness(bg) < 50 ? 0xFFFFFFFFu : 0xFF000000u;
      if (!fCaretDisabled) DoCaretMoved();
    }
    if (UpdateUserX) Caret.UserX = Caret.X + float(RoundHalfEven(double(OffsetX) / s));
    UpdateCaretHeight();
    LineEndFlag = AfterPrevious;
    if (Doc() && Doc()->NeedRepaint) viewport()->update();
    return answer;
  } catch (Exception& e) {
    throw Exception(u"CarettoElement: " + e.Message());
  } catch (std::exception& e) {
    throw Exception(u"CarettoElement: " + Utf8ToString(e.what()));
  }
}

bool THtmlEditor::CarettoElement(TElement* E, THtLineBlock* LB, float X, float Y,
                                 bool UpdateUserX) {
  if (fSelectedImage) {
    if (THtDocument* d = Doc())
      for (TElement* e = d; e; e = e->NextElement())
        e->Flags.exclude(TElementFlag::efDesignerSelected);
    fSelectedImage = nullptr;
  }
  if (!E) return false;
  int32_t pos = 1;
  bool after = false;
  if (auto* t = dynamic_cast<TTextElement*>(E)) {
    // The point is a document point; the run measures from its own rectangle.
    float x = X, y = Y;
    if (LB) {
      const TRectF real = LB->RealRect(), own = LB->R();
      x = X - real.Left + own.Left;
      y = Y - real.Top + own.Top;
    }
    pos = t->NearestSpace(x, y, LB);
    after = LB && pos >= LB->Start + LB->Count;
    // The placeholder of an empty block holds the caret at its start.
    if (t->Content() == u"\u00A0" || t->Content() == u" ") pos = t->FirstChar();
  } else {
    pos = X >= E->GetRealLeft() + E->OuterRect.Right ? 2 : 1;
  }
  return CarettoElement(E, pos, UpdateUserX, after);
}

void THtmlEditor::SetCaret(float X, float Y) {
  Caret.X = X;
  Caret.Y = Y;
  MovePlatformCaret();
  if (ShiftDown() && ShiftElement && fCurrent)
    if (TDocSelection* sel = Selection()) {
      // The selection counts 0 and 1 where the caret counts 1 and 2.
      auto selPos = [](TElement* E, int32_t P) { return E->IsText() ? P : P - 1; };
      if (sel->Empty()) {
        sel->SetStartElement(ShiftElement);
        sel->StartPos = selPos(ShiftElement, ShiftPos);
      }
      sel->SetEndElement(fCurrent);
      sel->EndPos = selPos(fCurrent, Caret.CurrentChar);
      viewport()->update();
    }
}

void THtmlEditor::UpdateCaret() {
  if (!fCurrent) return;
  const bool was = fCaretDisabled;
  DisableCaret();
  try {
    CarettoElement(fCurrent, Caret.CurrentChar, false, false);
  } catch (...) {
    fCaretDisabled = was;
    if (!was) DoCaretMoved();
    throw;
  }
  fCaretDisabled = was;
  if (!was) DoCaretMoved();
}

void THtmlEditor::EnableCaret() {
  fCaretDisabled = false;
  DoCaretMoved();
}

void THtmlEditor::RecalcCaretPoint() {
  if (!fCurrent || !Doc()) return;
  const TPointF p = fCurrent->CharPoint(Caret.CurrentChar, LineEndFlag);
  if (p.X >= 0) {
    const float s = Doc()->Surface().ScaleFactor() > 0 ? Doc()->Surface().ScaleFactor() : 1.0f;
    SetCaret(float(RoundHalfEven(p.X)) - float(RoundHalfEven(double(OffsetX) / s)),
             float(RoundHalfEven(p.Y)) - float(RoundHalfEven(double(OffsetY) / s)));
  }
  UpdateCaretHeight();
}

void THtmlEditor::DoCaretMoved() {
  // A prediction belongs to the caret place it was made for.
  FPredictedWord.clear();
  FPredictedTail.clear();
  if (HasOption(THtEditorOption::eoContextToolbar)) CreateContextToolbar();
  UpdateContextToolbar();
  Notify(OnCaretMoved);
}

// ---------------------------------------------------------------------------------
// The absolute position

int32_t THtmlEditor::GetAbsoluteCaretPosition() const {
  if (!fCurrent) return -1;
  if (fCurrent->IsText() && !IsLineBreakElement(fCurrent))
    return fCurrent->AbsoluteLinePosition() + Caret.CurrentChar - fCurrent->FirstChar();
  return fCurrent->AbsoluteLinePosition() + Caret.CurrentChar - 1;
}

TElement* THtmlEditor::GetElementbyAbsolutePosition(int32_t Value, bool SelectRight) const {
  THtDocument* d = Doc();
  if (!d || Value < 0) return nullptr;
  TElement* e = d->GetElementbyAbsolutePosition(Value, SelectRight);
  if (!e) return nullptr;
  const int32_t start = e->AbsoluteLinePosition();
  // Past the end of the document there is no element.
  if (Value > start + e->AbsolutePositionDelta()) return nullptr;
  // The far side of a line break is the start of the next line.
  if (IsLineBreakElement(e) && Value >= start + 2)
    if (TElement* n = e->NextLineElement()) return n;
  return e;
}

void THtmlEditor::SetAbsoluteCaretPosition(int32_t Value) {
  if (Value == -1) return;
  TElement* e = GetElementbyAbsolutePosition(Value, Caret.SelectRight);
  if (!e) {
    CaretStart();
    return;
  }
  SetCurrent(e);
  if (e->IsText() && !IsLineBreakElement(e)) {
    // The index stays within the run: a run whose first visible character is
    // not known (not laid out yet, or emptied) would otherwise take index 0.
    const int32_t len = static_cast<TTextElement*>(e)->ShownLength();
    const int32_t first = std::clamp(e->FirstChar(), 1, len + 1);
    Caret.CurrentChar =
        std::clamp(Value + e->FirstChar() - e->AbsoluteLinePosition(), first, len + 1);
  } else
    Caret.CurrentChar = 1;
  Caret.SelectRight = false;
}

void THtmlEditor::SaveCaret() {
  if (!fCurrent) {
    fCaretSavedPos = -1;
    return;
  }
  fCaretSavedPos = GetAbsoluteCaretPosition();
  const TDocSelection* sel = Selection();
  Caret.SelectRight =
      sel && !sel->Empty() && sel->RealStartElement() == fCurrent &&
      sel->RealStartPos() == (fCurrent->IsText() ? Caret.CurrentChar : Caret.CurrentChar - 1);
}

void THtmlEditor::RestoreCaret() {
  if (fCaretSavedPos < 0) return;
  SetAbsoluteCaretPosition(fCaretSavedPos);
  Caret.SelectRight = false;
}

void THtmlEditor::CaretStart() {
  THtDocument* d = Doc();
  if (!d) return;
  if (OffsetX != 0 || OffsetY != 0) Scroll(-OffsetX, -OffsetY);
  TElement* body = d->Body() ? d->Body() : d;
  TElement* e = body->NextElement();
  while (e) {
    if (!e->Tag().empty() && OutOfFlowOrFloated(e)) {
      e = static_cast<TElement*>(e->Last())->NextElement();
      continue;
    }
    if (e->IsLineElement() && !e->Flags.contains(TElementFlag::efDestroying) &&
        (!e->IsText() || e->FirstRun()))
      break;
    e = e->NextElement();
  }
  if (!e) return;
  CarettoElement(e, e->IsText() ? std::max(1, e->FirstChar()) : 1, true, false);
}

}  // namespace ht
