// The "control" element.
#include "layout/forms/control_element.h"

#include <algorithm>
#include <cmath>

#include "core/base/math.h"
#include "core/nodes/attributes.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/forms/form_util.h"

namespace ht {

HT_NODE_CLASS_IMPL(TControlElement, TElement)

namespace {

using D = TDisplayStyle;
using EF = TElementFlag;

// Whole pixels of a length, 0 for one that is not finite or beyond any screen.
int32_t WholePixels(double V) {
  if (!std::isfinite(V) || std::fabs(V) > 1e6) return 0;
  return int32_t(RoundHalfEven(V));
}

// Attribute and property names compare ignoring case and "-".
String NameKey(StringView Name) {
  String k;
  k.reserve(Name.size());
  for (Char c : Name)
    if (c != u'-') k += AsciiLowerChar(c);
  return k;
}

// The property of the control that the attribute Name sets, or "".
String PropertyFor(const std::vector<String>& Properties, StringView Name) {
  const String key = NameKey(Name);
  for (const String& p : Properties)
    if (NameKey(p) == key) return p;
  return String();
}

}  // namespace

TControlElement::TControlElement() noexcept = default;

TControlElement::~TControlElement() {
  Flags.include(EF::efDestroying);
  Control.reset();
}

void TControlElement::ParseAttribute(StringView Param, StringView Value) {
  TElement::ParseAttribute(Param, Value);
  if (SameTextAscii(Param, u"name")) Name = String(Value);
}

bool TControlElement::HasIntrinsicSize(float& W, float& H, bool& HasRatio) {
  HasRatio = false;
  if (!Control) return false;
  const THtDocument* d = Document();
  float scale = d ? d->Surface().ScaleFactor() : 1.0f;
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0f;
  const TRectF b = Control->Bounds();
  W = float(WholePixels((b.Right - b.Left) / scale));
  H = float(WholePixels((b.Bottom - b.Top) / scale));
  return true;
}

bool TControlElement::CalcStyle(TCSSStyleSheet& Styles) {
  const bool changed = TElement::CalcStyle(Styles);
  if (TBaseElementStyle* s = BaseStyle(); s && s->Display() == D::dsInline)
    s->SetDisplay(D::dsInlineBlock);
  return changed;
}

void TControlElement::CalcBoxes(TFlow* Flow) {
  if (Flags.contains(EF::efDestroying)) return;
  const THtDocument* d = Document();
  if (!Control && d && !d->Paged) {
    CreateControl();
    SyncControlFont();
  }
  if (Control) MarkHasWidget(this);
  // One replaced run of the widget's size (floated or block-level as the
  // style says); the children (component text and the like) get no runs.
  StartReplacedBoxes(Flow);
}

void TControlElement::DrawInnerElements(TFlow*, const THtDrawInfo&) {}

void TControlElement::CreateControl() {
  THtDocument* d = Document();
  if (!d || d->Paged || Control) return;
  IHtBinding& b = d->Config().Binding();
  // None in a document laid out for print (its paging measures it unpaged
  // too) or in a host in design mode.
  void* host = FormWidgetHost(d);
  if (d->Control && !host) return;
  if (host && b.HostClosing(host)) return;
  // 1. A child of the host window of that name: it stays the host's.
  if (host && !Name.empty()) {
    Control = b.FindControl(host, Name);
    OwnsControl = false;
  }
  // 2. One the document's handler gives.
  if (!Control && d->OnCreateControl) {
    Control = d->OnCreateControl(*d, *this);
    OwnsControl = Control != nullptr;
  }
  // 3. An instance of a class the host allows by name (never a form widget
  // kind; component text in the content is not read).
  if (!Control && host) {
    const String type = GetAttribute(u"type");
    if (!type.empty() && !IsFormControlKind(type)) {
      Control = b.CreateControl(host, type);
      OwnsControl = Control != nullptr;
    }
  }
  if (!Control) return;
  // 4. The CSS size in whole pixels, the attributes that name properties the
  // widget lets markup set (a value that does not convert is skipped), the font.
  if (const TBaseElementStyle* s = BaseStyle()) {
    const float scale = d->Surface().ScaleFactor();
    TRectF r = Control->Bounds();
    bool sized = false;
    if (const TMeasure w = s->Width(); !w.GetAuto())
      if (const int32_t px = WholePixels(w.ToPixels()); px > 0) {
        r.Right = r.Left + float(px) * scale;
        sized = true;
      }
    if (const TMeasure h = s->Height(); !h.GetAuto())
      if (const int32_t px = WholePixels(h.ToPixels()); px > 0) {
        r.Bottom = r.Top + float(px) * scale;
        sized = true;
      }
    if (sized) Control->SetBounds(r);
  }
  if (THtAttributes* a = Attributes()) {
    const std::vector<String> props = Control->PropertyNames();
    for (int32_t i = 0; i < a->Count() && !props.empty(); ++i) {
      const String p = PropertyFor(props, a->GetName(i));
      if (!p.empty()) Control->SetProperty(p, a->GetValue(i).View());
    }
  }
  SyncControlFont();
  if (d->AfterControlCreated) d->AfterControlCreated(this, Control.get());
}

void TControlElement::SyncControlFont() {
  if (!Control) return;
  const THtDocument* d = Document();
  if (d) Control->SetScale(d->Surface().ScaleFactor());
  const TBaseElementStyle* s = BaseStyle();
  if (!s || !Control->HasFont()) return;
  const double px = s->FontSize().ToPixels();
  if (!std::isfinite(px) || px <= 0 || px > 1e5) return;
  const bool device =
      d && d->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsViewportDevice;
  const double scaled =
      device ? px * 72.0 / 96.0 * double(d->Surface().ScaleFactor()) : px * 72.0 / 96.0;
  if (!std::isfinite(scaled) || scaled > 1e5) return;
  const int32_t points = int32_t(RoundHalfEven(scaled));
  if (points > 0 && (std::abs(Control->FontPoints()) != points || (device && FControlHeight < 0)))
    Control->SetFontPoints(points);
  if (device && FControlHeight < 0) {
    const float h = Control->Bounds().Height();
    const float scale = d->Surface().ScaleFactor() > 0 ? d->Surface().ScaleFactor() : 1.0f;
    if (h >= 0) FControlHeight = WholePixels(h / scale);
  }
}

void TControlElement::UpdateControlPositions(bool Shown) {
  if (!Control) return;
  THtDocument* d = Document();
  if (!Shown || !d || d->Paged || LineBlocks.Count() == 0) {
    UpdateHostedControls();
    return;
  }
  SyncControlFont();
  const float scale = d->Surface().ScaleFactor();
  const auto near = [](float A, int32_t B) { return std::fabs(double(A) - double(B)) <= 1.0; };
  if (d->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsViewportDevice) {
    // In viewport device pixels: from the content origin of the current
    // scene, the CSS height (else the widget's own) scaled.
    if (const TBaseElementStyle* s = BaseStyle(); s && !s->Height().GetAuto())
      FControlHeight = WholePixels(s->Height().ToPixels());
    const int32_t X = DeviceLeft(), Y = DeviceTop();
    const int32_t W = std::max(0, WholePixels(double(InnerWidth) * scale));
    const int32_t H = std::max(0, WholePixels(double(std::max(FControlHeight, 0)) * scale));
    const TRectF b = Control->Bounds();
    if (!near(b.Left, X) || !near(b.Top, Y) || !near(b.Right - b.Left, W) ||
        !near(b.Bottom - b.Top, H))
      Control->SetBounds(TRectF{float(X), float(Y), float(X + W), float(Y + H)});
    if (!Control->Visible()) Control->SetVisible(true);
    return;
  }
  // Widgets in the document's content space move with it; those in the
  // viewport's space take the view's offset.
  const bool content = d->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsContent;
  const double x = double(PageX()) + (content ? 0.0 : double(d->FDocOffsetX));
  const double y = double(PageY()) + (content ? 0.0 : double(d->FDocOffsetY));
  const int32_t X = WholePixels(x * scale), Y = WholePixels(y * scale);
  const int32_t W = std::max(0, WholePixels(double(InnerWidth) * scale));
  const int32_t H = std::max(0, WholePixels(double(InnerHeight) * scale));
  const TRectF b = Control->Bounds();
  if (!near(b.Left, X) || !near(b.Top, Y) || !near(b.Right - b.Left, W) ||
      !near(b.Bottom - b.Top, H))
    Control->SetBounds(TRectF{float(X), float(Y), float(X + W), float(Y + H)});
  if (!Control->Visible()) Control->SetVisible(true);
}

void TControlElement::UpdateHostedControls() {
  if (Control && Control->Visible()) Control->SetVisible(false);
  TElement::UpdateHostedControls();
}

void TControlElement::StoreControlProperties() {
  THtAttributes* a = Attributes();
  if (!Control || !a) return;
  const std::vector<String> props = Control->PropertyNames();
  if (props.empty()) return;
  for (int32_t i = 0; i < a->Count(); ++i) {
    const String p = PropertyFor(props, a->GetName(i));
    if (!p.empty()) a->SetValue(i, Control->Property(p));
  }
}

void TControlElement::FastInnerHTML(TFastString& FS) {
  StoreControlProperties();
  TElement::FastInnerHTML(FS);
}

}  // namespace ht
