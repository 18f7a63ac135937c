// The "input" element: text inputs with their hosted edits, check boxes, radio
// buttons and buttons drawn by the canvas.
#include <algorithm>
#include <cmath>
#include <deque>

#include "core/values/date_format.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/flow/flow.h"
#include "layout/forms/form_elements.h"
#include "layout/forms/form_util.h"
#include "layout/paint/paint_util.h"

namespace ht {

HT_NODE_CLASS_IMPL(TInputElement, TBaseInputElement)

namespace {

using PC = TCSSPseudoClass;

bool IsTextKind(StringView Kind) {
  return Kind == u"edit" || Kind == u"number";
}

// A whole number attribute; Default when absent or not an integer.
int32_t IntAttr(const TElement* E, StringView Name, int32_t Default) {
  int32_t v = 0;
  return TryStrToInt(Trim(E->GetAttribute(Name)), v) ? v : Default;
}

}  // namespace

TInputElement::~TInputElement() = default;

// ---------------------------------------------------------------------------------
// Attributes and style

void TInputElement::ParseAttribute(StringView Param, StringView Value) {
  TElement::ParseAttribute(Param, Value);
  const String type = AsciiLower(GetAttribute(u"type"));
  if (type == u"check" || type == u"checkbox") {
    InputType = TInputType::itCheck;
  } else if (type == u"radio") {
    InputType = TInputType::itRadio;
  } else if (type == u"button" || type == u"submit" || type == u"reset" || type == u"color") {
    InputType = TInputType::itButton;
    FCaption = GetAttribute(u"value");
    if (FCaption.empty() && type == u"submit") FCaption = u"Submit";
    if (FCaption.empty() && type == u"reset") FCaption = u"Reset";
  } else {
    InputType = TInputType::itText;
  }
  if (SameTextAscii(Param, u"checked")) {
    if (InputType != TInputType::itRadio) InputType = TInputType::itCheck;
    Flags.include(TElementFlag::efChecked);
    if (TBaseElementStyle* s = BaseStyle()) s->ApplyPseudoClass(PC::pcChecked, true);
  } else if (SameTextAscii(Param, u"disabled")) {
    FDisabled = true;
  } else if (SameTextAscii(Param, u"size")) {
    // A number of characters; anything else would be CSS text of its own.
    int32_t n = 0;
    if (TryStrToInt(Trim(Value), n) && n >= 0) AddVirtualCSS2(u"width", IntToStr(n) + u"em");
  } else if (SameTextAscii(Param, u"value")) {
    SetValue(Value);
  }
}

void TInputElement::CreateStyle() {
  TElement::CreateStyle();
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  if (Checked()) s->CurrentPC.include(PC::pcChecked);
  if (InputType == TInputType::itText) UpdateValidity(*s);
}

bool TInputElement::UpdateValidity(TBaseElementStyle& S) {
  // Inside the style pass: the states change without asking for another pass.
  const bool valid = !HasAttribute(u"required") || !Value().empty();
  if (S.CurrentPC.contains(PC::pcValid) == valid && S.CurrentPC.contains(PC::pcInvalid) != valid)
    return false;
  if (valid) {
    S.CurrentPC.include(PC::pcValid);
    S.CurrentPC.exclude(PC::pcInvalid);
  } else {
    S.CurrentPC.include(PC::pcInvalid);
    S.CurrentPC.exclude(PC::pcValid);
  }
  return true;
}

bool TBaseInputElement::CalcStyle(TCSSStyleSheet& Styles) {
  const bool changed = TElement::CalcStyle(Styles);
  if (TBaseElementStyle* s = BaseStyle(); s && s->Display() == TDisplayStyle::dsInline)
    s->SetDisplay(TDisplayStyle::dsInlineBlock);
  return changed;
}

void TBaseInputElement::CalcBoxes(TFlow* Flow) {
  if (Flags.contains(TElementFlag::efDestroying)) return;
  if (!Parent() || DisplayOf(this) == TDisplayStyle::dsNone) {
    TElement::CalcBoxes(Flow);
    return;
  }
  CalcEdges();
  CalcSizeFlags(true);
  ContentWidth = ContentHeight = 0;
  CalcInlineBoxes(Flow);
}

bool TBaseInputElement::CalcLayout() {
  const bool result = TElement::CalcLayout();
  // While the boxes were built the container had the width of the last layout
  // (none in the first): a percentage of it is sized again now. A block-level
  // control took its width from the container's block layout already.
  const TBaseElementStyle* s = BaseStyle();
  THtLineBlock* run = FirstRun();
  if (!s || !run || !Parent() || InFlowBlockBox(this)) return result;
  const auto percent = [](const TMeasure& M) {
    return !M.GetAuto() && M.MUnit() == TMeasureUnit::muPercent;
  };
  if (!percent(s->Width()) && !percent(s->MinWidth()) && !percent(s->MaxWidth())) return result;
  // The run keeps its place and state in the line being built.
  const THtTextRunFlags flags = run->Flags;
  CalcInlineBoxes(nullptr);
  run->Flags = flags;
  return result;
}

bool TInputElement::CalcStyle(TCSSStyleSheet& Styles) {
  TBaseElementStyle* s = BaseStyle();
  if (s && InputType == TInputType::itText && UpdateValidity(*s)) SetStyleCalculated(false);
  bool changed = TBaseInputElement::CalcStyle(Styles);
  if (FControl) {
    SyncControlFont();
    UpdateControlStyle();
  }
  THtDocument* d = Document();
  s = BaseStyle();
  if (d && d->Paged && s && InputType == TInputType::itText && GetAttribute(u"border") != u"0" &&
      !s->BorderPresent()) {
    AddCSS(u"border: solid gray 1px", false, 0);
    TBaseInputElement::CalcStyle(Styles);
    changed = true;
  }
  return changed;
}

void TInputElement::StyleChanged(bool ForceRecalc) {
  TElement::StyleChanged(ForceRecalc);
  if (InputType == TInputType::itText) return;
  if (THtDocument* d = Document()) d->NeedRepaint = true;
}

// ---------------------------------------------------------------------------------
// The hosted edit

String TInputElement::ControlKind() const {
  const String type = GetAttribute(u"type");
  if (type == u"date") return u"date";
  if (type == u"time") return u"time";
  if (type == u"number") return u"number";
  return u"edit";
}

void TInputElement::SyncControlFont() {
  if (FControl) SyncWidgetFont(this, *FControl);
}

void TInputElement::CreateInputControl() {
  if (InputType != TInputType::itText || FControl) return;
  THtDocument* d = Document();
  void* host = FormWidgetHost(d);
  if (!host) return;
  const String kind = ControlKind();
  std::unique_ptr<IHtHostedControl> c = d->Config().Binding().CreateControl(host, kind);
  if (!c) return;
  IHtHostedControl& w = *c;
  w.SetVisible(false);
  SyncWidgetFont(this, w);
  w.SetScale(d->Surface().ScaleFactor());
  const float fs = FormFontSize(this);
  w.SetBounds(WidgetBoundsOver(this, float(d->Surface().Scale(fs + 4))));
  if (kind == u"number") {
    const bool isFloat = SameTextAscii(GetAttribute(u"valuetype"), u"float");
    const int32_t digits = std::clamp(IntAttr(this, u"decimaldigits", 2), 0, 15);
    const int32_t maxValue = IntAttr(this, u"maxvalue", 1000);
    const int32_t minValue = IntAttr(this, u"minvalue", 0);
    w.SetRange(double(minValue), double(maxValue), 1, isFloat ? digits : 0);
    w.SetNumberSettings(isFloat, digits, double(minValue), double(maxValue));
  } else if (kind == u"date" || kind == u"time") {
    w.SetDateKind(kind == u"time" ? THtDateKind::dkTime : THtDateKind::dkDate);
  }
  if (IsTextKind(kind)) {
    const bool password = SameTextAscii(GetAttribute(u"type"), u"password");
    w.SetPassword(password);
    if (password) w.SetPasswordChar(u'*');
    if (const TBaseElementStyle* s = BaseStyle()) {
      const THAlign a = s->TextAlign();
      w.SetAlignment(
          a == THAlign::thCenter || a == THAlign::thXCenter ? THtControlAlignment::caCenter
          : a == THAlign::thRight || a == THAlign::thXRight ? THtControlAlignment::caRight
                                                            : THtControlAlignment::caLeft);
      w.SetFontColor(s->TextColor());
    }
    w.SetPlaceholder(GetAttribute(u"placeholder"));
    // A length that is not a whole number is left out.
    if (const int32_t n = IntAttr(this, u"maxlength", -1); n >= 0) w.SetMaxLength(n);
    w.SetValue(GetAttribute(u"value"));
    w.OnKeyDown = [this](uint16_t& Key, uint32_t Shift) {
      THtDocument* doc = Document();
      if (doc && FControl && doc->OnControlKeyDown)
        doc->OnControlKeyDown(FControl.get(), Key, Shift);
    };
    if (kind == u"edit")
      w.OnMouseMove = [this](float X, float Y) {
        THtDocument* doc = Document();
        if (!doc || !FControl) return;
        if (doc->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsViewportDevice) {
          // The widget's own pixels from the element's page position.
          doc->OnMouseMove(RoundPx(double(X) + PageX()), RoundPx(double(Y) + PageY()), 0);
          return;
        }
        const TRectF b = FControl->Bounds();
        float x = b.Left + X, y = b.Top + Y;
        if (doc->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsContent) {
          const float scale = doc->Surface().ScaleFactor();
          x += doc->FDocOffsetX * scale;
          y += doc->FDocOffsetY * scale;
        }
        doc->OnMouseMove(RoundPx(x), RoundPx(y), 0);
      };
  } else if (const String v = GetAttribute(u"value"); !v.empty()) {
    TDateTime t = 0;
    if (kind == u"time" ? TryStrToTime(v, t) : TryStrToDate(v, t)) w.SetDateTime(t);
  }
  w.OnChange = [this] { ControlChanged(); };
  w.OnEnter = [this] { ControlEnter(); };
  w.OnExit = [this] { ControlExit(); };
  if (HasAttribute(u"disabled")) w.SetReadOnly(true);
  FKind = kind;
  FControl = std::move(c);
  UpdateControlStyle();
  // border="0": no frame of its own, until the next style pass looks at the
  // CSS border again.
  if (IsTextKind(kind) && GetAttribute(u"border") == u"0") FControl->SetBorder(false);
  if (d->AfterControlCreated) d->AfterControlCreated(this, FControl.get());
}

void TInputElement::UpdateControlStyle() {
  if (!FControl || !IsTextKind(FKind)) return;
  const TBaseElementStyle* s = BaseStyle();
  const THtDocument* d = Document();
  if (!s || !d) return;
  // A framework that sizes fonts in points of the device.
  SyncWidgetPoints(this, *FControl);
  // The background shows in the widget's own colour.
  if (s->BackgroundPresent()) {
    const uint32_t bg = s->BackgroundColor() | 0xFF000000u;
    if (FControl->Color() != bg) FControl->SetColor(bg);
  }
  if (s->BorderPresent()) {
    // The element's border frames the widget: none of its own, and as high
    // as its font + 4.
    if (FControl->Border()) FControl->SetBorder(false);
    TRectF b = FControl->Bounds();
    const float h = float(RoundPx(double(d->Surface().Scale(FormFontSize(this))))) + 4;
    if (b.Height() != h) {
      b.Bottom = b.Top + h;
      FControl->SetBounds(b);
    }
  } else if (!FControl->Border()) {
    FControl->SetBorder(true);
  }
}

void TInputElement::ControlChanged() {
  THtDocument* d = Document();
  if (!d) return;
  TElementWatch watch(*d, this);
  RunImmediateEvent(u"change");
  if (!watch.E) return;
  StyleChanged(true);
  if (InputType == TInputType::itText)
    SetAttr(u"value", Value());
  else
    d->NeedRepaint = true;
}

void TInputElement::ControlEnter() {
  THtDocument* d = Document();
  if (!d) return;
  TElementWatch watch(*d, this);
  SetFocusChain(this, true);
  RunEvent(u"mouseup");
  d->DoOnClick(this, 0);
  if (d->OnControlMouseUp) d->OnControlMouseUp(d);
  if (!watch.E) return;
  d->NeedRepaint = true;
  RunImmediateEvent(u"focus");
  // The widget took the press: the document's mouse step that would send the
  // queued events does not run.
  if (d->MouseStepDepth == 0 && !d->DispatchingEvents) {
    d->ProcessElementEvents();
    d->FreeReleasedElements();
  }
}

void TInputElement::ControlExit() {
  THtDocument* d = Document();
  if (!d) return;
  SetFocusChain(this, false);
  d->NeedRepaint = true;
  RunImmediateEvent(u"blur");
}

void TInputElement::UpdateControlVisibility() {
  if (!FControl) return;
  const bool v = Visible();
  if (v != FControl->Visible()) FControl->SetVisible(v);
}

void TInputElement::UpdateControlPositions(bool Shown) {
  if (!FControl) return;
  THtDocument* d = Document();
  if (!Shown || !d || d->Paged) {
    UpdateHostedControls();
    return;
  }
  if (LineBlocks.Count() == 0) return;
  const float scale = d->Surface().ScaleFactor();
  FControl->SetScale(scale);
  if (d->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsViewportDevice) {
    // In viewport device pixels: the content box's top left through the
    // element's frame, the widget's height; the box's outer bottom then
    // follows that height.
    const TRectF inner = InnerRect();
    const TPoint p = ClientToDestCanvas(TPoint{RoundPx(inner.Left), RoundPx(inner.Top)});
    const float h = WidgetHeightOver(this, *FControl);
    const float w = float(RoundPx(double(InnerWidth) * scale));
    if (PlaceWidget(*FControl, TRectF{float(p.X), float(p.Y), float(p.X) + std::max(0.0f, w),
                                      float(p.Y) + std::max(0.0f, h)}) &&
        FKind == u"edit" &&
        (Flags.contains(TElementFlag::efHasBorder) ||
         Flags.contains(TElementFlag::efHasBackground)))
      FControl->SetTransparent(true);
    if (scale > 0)
      OuterRect.Bottom = inner.Top + FControl->Bounds().Height() / scale + PaddingBottom +
                         MarginBottom + BorderBottom;
    UpdateControlVisibility();
    return;
  }
  const TRectF r = WidgetBoundsOver(this, WidgetHeightOver(this, *FControl));
  if (PlaceWidget(*FControl, r) && FKind == u"edit" &&
      (Flags.contains(TElementFlag::efHasBorder) || Flags.contains(TElementFlag::efHasBackground)))
    FControl->SetTransparent(true);
  UpdateControlVisibility();
}

void TInputElement::UpdateHostedControls() {
  if (FControl && FControl->Visible()) FControl->SetVisible(false);
  TElement::UpdateHostedControls();
}

void TInputElement::Focus() {
  if (FControl && FControl->Visible()) FControl->SetFocus();
  if (InputType == TInputType::itCheck)
    if (TBaseElementStyle* s = BaseStyle(); s && s->ApplyPseudoClass(PC::pcFocus, true))
      StyleChanged(true);
}

bool TInputElement::Focused() const {
  return FControl && FControl->Focused();
}

// ---------------------------------------------------------------------------------
// Value and state

String TInputElement::Value() const {
  if (FControl) {
    try {
      if (FKind == u"date") {
        const TDateTime t = FControl->DateTime();
        return t == 0 ? String() : DateToStr(t);
      }
      if (FKind == u"time") return TimeToStr(FControl->DateTime());
    } catch (const EConvertError&) {
      return String();
    }
    return FControl->GetValue();
  }
  if (InputType == TInputType::itCheck || InputType == TInputType::itRadio)
    return Checked() ? u"true" : u"false";
  return GetAttribute(u"value");
}

void TInputElement::SetValue(StringView AValue) {
  if (FControl) {
    if (FKind == u"date" || FKind == u"time") {
      TDateTime t = 0;
      if (FKind == u"time" ? TryStrToTime(AValue, t) : TryStrToDate(AValue, t))
        FControl->SetDateTime(t);
    } else {
      FControl->SetValue(AValue);
    }
  }
  SetAttr(u"value", AValue);
  if (InputType == TInputType::itButton) {
    const String type = AsciiLower(GetAttribute(u"type"));
    FCaption = String(AValue);
    if (FCaption.empty() && type == u"submit") FCaption = u"Submit";
    if (FCaption.empty() && type == u"reset") FCaption = u"Reset";
  }
}

bool TInputElement::Disabled() const {
  // A disabled attribute only makes the widget read-only: it is disabled all
  // the same.
  if (FControl && InputType == TInputType::itText) return FDisabled || !FControl->Enabled();
  return FDisabled;
}

void TInputElement::SetDisabled(bool AValue) {
  FDisabled = AValue;
  if (FControl && InputType == TInputType::itText) FControl->SetEnabled(!AValue);
  if (THtDocument* d = Document()) d->NeedRepaint = true;
}

void TInputElement::SetChecked(bool Value) {
  Value ? Flags.include(TElementFlag::efChecked) : Flags.exclude(TElementFlag::efChecked);
  if (Value)
    SetAttr(u"checked", u"true");
  else if (THtAttributes* a = Attributes())
    a->ClearAttr(u"checked");
  if (TBaseElementStyle* s = BaseStyle()) s->ApplyPseudoClass(PC::pcChecked, Value);
  THtDocument* d = Document();
  if (Value && InputType == TInputType::itRadio && d) {
    // The other checked inputs of the group: the same name, compared as text.
    const String name = GetAttribute(u"name");
    if (!name.empty()) {
      std::deque<TElementWatch> peers;
      for (THtNode* n = d; n; n = n->NextNode())
        if (auto* e = dynamic_cast<TInputElement*>(n);
            e && e != this && e->Checked() && e->GetAttribute(u"name") == name)
          peers.emplace_back(*d, e);
      TElementWatch self(*d, this);
      for (TElementWatch& w : peers)
        if (w.E) static_cast<TInputElement*>(w.E)->SetChecked(false);
      if (!self.E) return;
    }
  }
  ControlChanged();
}

// ---------------------------------------------------------------------------------
// Layout

bool TInputElement::HasIntrinsicSize(float& W, float& H, bool& HasRatio) {
  HasRatio = false;
  if (InputType == TInputType::itCheck || InputType == TInputType::itRadio) {
    // The layout applies the zoom.
    W = H = 14;
    HasRatio = true;
    return true;
  }
  THtDocument* d = Document();
  auto* s = dynamic_cast<TElementStyle*>(BaseStyle());
  THtFont* font = s ? s->GetFont() : nullptr;
  // A button drawn by the canvas (no border or background of the page's) keeps
  // the room of a browser's button around its caption, 8 px on either side and
  // 3 px above and below, of which its paddings are part; the page's frame
  // leaves the caption alone in the content box.
  const bool face = InputType == TInputType::itButton && s &&
                    !Flags.contains(TElementFlag::efHasBorder) &&
                    !Flags.contains(TElementFlag::efHasBackground);
  if (InputType == TInputType::itButton) {
    const float w = font && d && !FCaption.empty()
                        ? d->CanvasClass()->MeasureString(FCaption, font, THtTextStyle{}, 1, 1, -1)
                        : 0;
    const float room = face ? std::max(0.0f, 16 - s->PaddingLeftPx() - s->PaddingRightPx()) : 0;
    W = float(RoundPx(double(w) + room));
  } else {
    W = 150;
  }
  if (FControl) {
    // (The box's borders count beside its content, as an inline-block's.)
    H = float(RoundPx(WidgetHeightInDocument(this, *FControl)));
  } else {
    // Printed and without a host: one line of its font, as browsers give a
    // field and a button their content height.
    H = font && font->LineHeight > 0 ? font->LineHeight : FormFontSize(this) + 4;
    if (face) H += std::max(0.0f, 6 - s->PaddingTopPx() - s->PaddingBottomPx());
  }
  return true;
}

void TInputElement::CalcBoxes(TFlow* Flow) {
  if (Flags.contains(TElementFlag::efDestroying)) return;
  // The widget first: the box takes its height.
  CreateInputControl();
  TBaseInputElement::CalcBoxes(Flow);
  if (FControl) MarkHasWidget(this);
  PlaceBaseline();
}

bool TInputElement::CalcLayout() {
  const bool r = TBaseInputElement::CalcLayout();
  PlaceBaseline();
  return r;
}

void TInputElement::PlaceBaseline() {
  THtLineBlock* run = FirstRun();
  if (!run) return;
  auto* s = dynamic_cast<TElementStyle*>(BaseStyle());
  THtFont* font = s ? s->GetFont() : nullptr;
  // The run spans the margin box: the ascent runs from the top margin edge.
  const float box = run->LogicalHeight - MarginTop - MarginBottom;
  if (InputType == TInputType::itText && font) {
    // A widget shows its text centred in its height: the line's baseline is
    // that text's. Printed, the value stands a little below the top.
    if (FControl) {
      const THtDocument* d = Document();
      const float scale = d && d->Surface().ScaleFactor() > 0 ? d->Surface().ScaleFactor() : 1.0f;
      const float widget = WidgetHeightOver(this, *FControl) / scale;
      run->Ascent =
          MarginTop + BorderTop + PaddingTop + (widget - font->LineHeight) / 2 + font->Ascent;
    } else {
      run->Ascent = MarginTop + BorderTop + PaddingTop + font->Ascent;
    }
  } else if (InputType == TInputType::itCheck) {
    run->Ascent = MarginTop + 0.9f * box;
  } else if (InputType == TInputType::itRadio) {
    run->Ascent = MarginTop + box;  // the bottom border edge
  } else if (InputType == TInputType::itButton && font) {
    // The baseline of the caption, centred in the box.
    run->Ascent = MarginTop + float(RoundPx((box - font->LineHeight) / 2)) + font->Ascent;
  }
}

// ---------------------------------------------------------------------------------
// Mouse

void TInputElement::DoMouseDown(float X, float Y, bool Down, bool& Ignore, uint32_t Shift) {
  TElement::DoMouseDown(X, Y, Down, Ignore, Shift);
  if (HasAttribute(u"readonly") || Down) return;
  THtDocument* d = Document();
  if (!d) return;
  const bool toggles = InputType == TInputType::itCheck || InputType == TInputType::itRadio;
  if (toggles && !Disabled()) {
    TElementWatch watch(*d, this);
    SetChecked(InputType == TInputType::itCheck ? !Checked() : true);
    if (!watch.E) return;
    d->Changed = true;
    d->NeedRepaint = true;
  } else if (FControl) {
    Focus();
  }
}

// ---------------------------------------------------------------------------------
// Painting

void TInputElement::FillBackground(const THtDrawInfo& DI) {
  const TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  if (InputType == TInputType::itButton ||
      (InputType == TInputType::itRadio && s->Appearance() != TCSSAppearance::caRadio) ||
      (InputType == TInputType::itText && s->BackgroundPresent()))
    TElement::FillBackground(DI);
}

void TInputElement::DrawCheck(const TRectF& R) {
  THtDocument* d = Document();
  const TCSSPseudo pc = CurrentPC();
  d->Surface().DrawCheck(R, d->DPI(), Checked(), pc.contains(PC::pcActive),
                         pc.contains(PC::pcHover), Disabled());
}

void TInputElement::DrawRadio(const TRectF& R) {
  THtDocument* d = Document();
  const TCSSPseudo pc = CurrentPC();
  d->Surface().DrawRadio(R, d->DPI(), Checked(), pc.contains(PC::pcActive),
                         pc.contains(PC::pcHover), Disabled());
}

void TInputElement::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  auto* s = dynamic_cast<TElementStyle*>(BaseStyle());
  if (!d || !s) return;
  if (InputType == TInputType::itRadio && s->Appearance() != TCSSAppearance::caRadio) {
    TElement::DrawInnerElements(Flow, DI);
    return;
  }
  if (DI.ZIndex != s->ZIndex || s->Opacity() == 0) return;
  const TRectF R = OffsetRectF(Rects(0), DI.CX, DI.CY + 1);
  THtCanvas& c = d->Surface();
  switch (InputType) {
    case TInputType::itCheck:
      DrawCheck(R);
      break;
    case TInputType::itRadio:
      DrawRadio(R);
      break;
    case TInputType::itButton: {
      const TCSSPseudo pc = CurrentPC();
      if (!Flags.contains(TElementFlag::efHasBorder) &&
          !Flags.contains(TElementFlag::efHasBackground))
        c.DrawButton(R, d->DPI(), Checked(), pc.contains(PC::pcActive), pc.contains(PC::pcHover),
                     Disabled());
      THtFont* font = s->GetFont();
      if (!font || FCaption.empty()) break;
      THtTextStyle ts;
      ts.Color = TElementStyle::ApplyOpacity(s->TextColor(), s->CalculatedOpacity);
      ts.RTL = RTL();
      const float w = d->CanvasClass()->MeasureString(FCaption, font, ts, 1, 1, -1);
      const float x = R.Left + (R.Width() - w) / 2;
      const float y = R.Top + float(RoundPx((double(R.Height()) - font->LineHeight) / 2));
      c.DrawString(FCaption, TRectF{x, y, std::max(R.Right, x + w), R.Bottom}, font, ts, 1,
                   int32_t(FCaption.size()));
      break;
    }
    case TInputType::itText: {
      if (FControl && !d->Paged) {
        UpdateControlVisibility();
        break;
      }
      THtFont* font = s->GetFont();
      const String v = Value();
      if (!font || v.empty()) break;
      THtTextStyle ts;
      ts.Color = TElementStyle::ApplyOpacity(s->TextColor(), s->CalculatedOpacity);
      ts.RTL = RTL();
      TRectF r = R;
      if (d->Paged) {
        // Printed: a little below the top of the box.
        r.Top += FormFontSize(this) * 3 / 16;
      } else {
        // Without a widget the value shows where a widget shows it: in the
        // content box, centred in its height.
        r = OffsetRectF(InnerRect(), DI.CX, DI.CY);
        r.Top += float(RoundPx((double(r.Height()) - font->LineHeight) / 2));
      }
      c.DrawString(v, r, font, ts, 1, int32_t(v.size()));
      break;
    }
  }
}

}  // namespace ht
