/*
 * Wraps wxWidgets controls behind IHtHostedControl, so that the engine can place, style, fill and
 * read them. The creating functions at the end differ in where the widget comes from: built by
 * kind, built by a registered factory, or found by name among existing windows, in which case it
 * is not owned. Adopt ties the widget's events to the control's callbacks, and a token shared with
 * those handlers silences them once the widget is let go. Options fixed at creation go through
 * Remake, which replaces the widget and carries its value and state across.
 */
#include "platform/wx/wx_hosted_controls.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/toplevel.h>
#include <wx/vlbox.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/base/datetime.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/wx/wx_keys.h"
#include "platform/wx/wx_strings.h"

namespace ht {

// Lower-cases the name and drops hyphens, so that "Date-Picker" and "datepicker" both give
// "datepicker". Property names and enumeration keys are compared in this form.
String WxClassKey(StringView Name) {
  String k;
  for (char16_t c : AsciiLower(Name))
    if (c != u'-') k += c;
  return k;
}

namespace {

// Class and Found stand for widgets that come from outside, so Make builds nothing for them, and
// their value is that of a text control if they are one.
enum class TKind : uint8_t { Edit, Number, Date, Time, Combo, List, Memo, Class, Found };

// A list box of item texts. Owner-drawn (Control set, its OwnerDraw on), the
// engine measures each item and draws it with a Cairo canvas on the DC's own
// Cairo context, background and selection included; otherwise the binding
// draws the text in the widget's font, selected items in the system's
// highlight colours.
class TWxListBox : public wxVListBox {
 public:
  TWxListBox(wxWindow* Parent, long Style)
      : wxVListBox(Parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, Style) {}
  std::vector<wxString> Items;
  // The control whose callbacks measure and draw; cleared when it lets go.
  IHtHostedControl* Control = nullptr;
  bool OwnerDrawn = false;
  // The height of an item the engine does not measure (0: one line of the font).
  int32_t ItemHeight = 0;

  // Measures every item again (after the items, the width or the font changed).
  void Remeasure() {
    // Setting the count makes the list forget its row heights and ask for them again, even when
    // the number of items is unchanged.
    SetItemCount(Items.size());
    Refresh();
  }

 protected:
  // Both callbacks are needed. Once Release has cleared Control, a list that still exists draws
  // and measures by itself.
  bool EngineDraws() const {
    return OwnerDrawn && Control && Control->OnMeasureItem && Control->OnDrawItem;
  }
  void OnDrawBackground(wxDC& DC, const wxRect& R, size_t N) const override {
    // The engine paints the item's background with the item.
    if (!EngineDraws()) wxVListBox::OnDrawBackground(DC, R, N);
  }
  void OnDrawItem(wxDC& DC, const wxRect& R, size_t N) const override {
    // The list's row count is separate from Items, so a row without a text is skipped.
    if (N >= Items.size()) return;
    if (EngineDraws()) {
      DrawByEngine(DC, R, N);
      // The keyboard's current item, as the list marks it itself.
      if (IsCurrent(N) && HasFocus())
        wxRendererNative::Get().DrawFocusRect(const_cast<TWxListBox*>(this), DC, R, 0);
      return;
    }
    // The text sits 2 pixels in and 1 down, which fits the default row of one text line plus 2
    // pixels.
    DC.SetFont(GetFont());
    DC.SetTextForeground(IsSelected(N) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : GetForegroundColour());
    DC.DrawText(Items[N], R.x + 2, R.y + 1);
  }
  // The engine's height is used if it is positive, with a cap of 100000. A zero, a negative height
  // or an exception falls back to ItemHeight, and without that to the font: a character height of
  // 17 gives rows of 19.
  wxCoord OnMeasureItem(size_t N) const override {
    if (EngineDraws() && N < Items.size()) {
      // A copy: the callback may replace the control's own.
      const std::function<int32_t(int32_t)> measure = Control->OnMeasureItem;
      try {
        const int32_t h = measure(int32_t(N));
        if (h > 0) return wxCoord(std::min(h, 100000));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "list item: %s\n", e.what());
      }
    }
    return ItemHeight > 0 ? ItemHeight : GetCharHeight() + 2;
  }

 private:
  void DrawByEngine(wxDC& DC, const wxRect& R, size_t N) const {
    auto* cr = DC.GetImpl() ? static_cast<cairo_t*>(DC.GetImpl()->GetCairoContext()) : nullptr;
    // Without a native Cairo context the engine has nothing to draw on, and the row stays as it
    // is.
    if (!cr) return;
    if (R.width <= 0 || R.height <= 0) return;
    const std::function<void(int32_t, THtCanvas&, const TRectF&, bool)> draw = Control->OnDrawItem;
    // One scene over the client area, the item drawn at its place in it: the
    // item document clears its own view port only, and the list clips every
    // item to its row.
    cairo_save(cr);
    try {
      if (!FCanvas) FCanvas = std::make_unique<THtCanvasCairo>();
      const wxSize client = GetClientSize();
      THtCanvasScene scene;
      // GetRight and GetBottom name the last pixel inside the row, hence the + 1: a row at 0 of
      // width 200 has its right at 199 and needs a scene 200 wide. A row reaching beyond the
      // client area enlarges the scene.
      scene.Init(
          TRect{0, 0, std::max(client.x, R.GetRight() + 1), std::max(client.y, R.GetBottom() + 1)},
          cr);
      FCanvas->BeginScene(scene);
      try {
        draw(int32_t(N), *FCanvas,
             TRectF{float(R.x), float(R.y), float(R.x + R.width), float(R.y + R.height)},
             IsSelected(N));
      } catch (...) {
        // The scene has to be closed before the canvas is used for another row. The exception then
        // goes on to the outer handler, which prints it, and the Cairo state is restored after
        // that.
        FCanvas->EndScene();
        throw;
      }
      FCanvas->EndScene();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "list item: %s\n", e.what());
    }
    cairo_restore(cr);
  }
  // One canvas for every item: it keeps the text it shaped.
  mutable std::unique_ptr<THtCanvasCairo> FCanvas;
};

// Listens to key downs of W and of every window inside it (a picker's own
// text field).
template <class F>
void BindKeyDown(wxWindow* W, const F& Fn) {
  // Key events do not travel from a child window to its parent, so each window gets its own copy
  // of the handler. Children added after this call are not covered.
  W->Bind(wxEVT_KEY_DOWN, Fn);
  for (wxWindow* c : W->GetChildren()) BindKeyDown(c, Fn);
}

// Alpha is dropped: 0xFF336699 gives red 0x33, green 0x66 and blue 0x99.
wxColour WxColourOf(uint32_t Argb) {
  return wxColour((Argb >> 16) & 0xFF, (Argb >> 8) & 0xFF, Argb & 0xFF);
}

// What the callbacks of one widget share with the control: cleared when the
// widget is let go, counting the events being handled.
struct TWidgetToken {
  bool Alive = true;
  // Above zero while a callback is on the stack; Release then postpones the destruction of the
  // widget.
  int32_t Depth = 0;
};

// Accepts the whole text or nothing: "12" and "+12" give 12, while "", "12px" and numbers beyond
// 64 bits fail. from_chars does not take a plus sign, so it is stepped over first.
bool ParseInt64(const std::string& S, int64_t& V) {
  const char* b = S.data();
  const char* e = b + S.size();
  if (b != e && *b == '+') ++b;
  auto r = std::from_chars(b, e, V);
  return b != e && r.ec == std::errc() && r.ptr == e;
}

// from_chars reads a decimal point whatever the locale is. It also accepts "inf" and "nan", which
// the last test turns away; trailing characters fail as well.
bool ParseDotFloat(const std::string& S, double& V) {
  const char* b = S.data();
  const char* e = b + S.size();
  auto r = std::from_chars(b, e, V);
  return b != e && r.ec == std::errc() && r.ptr == e && std::isfinite(V);
}

// Holds one widget at a time through a weak reference, which turns null when wxWidgets destroys
// the window with its host. That is why the methods test the widget and otherwise do nothing or
// answer a neutral value. The requested options are kept in fields, since a widget made later
// needs them again.
class TWxHostedControl : public IHtHostedControl {
 public:
  TWxHostedControl(wxWindow* Host, TKind Kind, bool Owned)
      : FHost(Host), FKind(Kind), FOwned(Owned) {}
  ~TWxHostedControl() override { Release(); }

  // Makes the widget of the kind with the current options, hidden.
  void Make(bool Transparent = false) {
    FTransparent = Transparent;
    wxWindow* host = FHost.get();
    if (!host) return;
    wxWindow* w = nullptr;
    const long border = FTransparent || !FBorder ? wxBORDER_NONE : 0;
    const long align = FAlignment == THtControlAlignment::caCenter  ? wxTE_CENTRE
                       : FAlignment == THtControlAlignment::caRight ? wxTE_RIGHT
                                                                    : wxTE_LEFT;
    switch (FKind) {
      case TKind::Edit:
        w = new wxTextCtrl(host, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           border | align | (FPassword ? wxTE_PASSWORD : 0), wxDefaultValidator,
                           wxString());
        break;
      case TKind::Memo:
        w = new wxTextCtrl(host, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           border | align | wxTE_MULTILINE | (FScrollBars ? 0 : wxTE_NO_VSCROLL),
                           wxDefaultValidator, wxString());
        break;
      case TKind::Number: {
        // Until SetRange is called, the box takes values from -1e9 to 1e9 in steps of 1.
        auto* s = new wxSpinCtrlDouble(host, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, -1e9, 1e9, 0, 1, wxString());
        w = s;
        break;
      }
      case TKind::Date:
        w = new wxDatePickerCtrl(host, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                 wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
        break;
      case TKind::Time:
        w = new wxTimePickerCtrl(host, wxID_ANY, wxDefaultDateTime);
        break;
      case TKind::Combo:
        w = new wxChoice(host, wxID_ANY);
        break;
      case TKind::List: {
        auto* l = new TWxListBox(host, FMulti ? wxLB_MULTIPLE : 0);
        // A new list knows nothing of the options set before, so they are copied in here. Its
        // items are not among them; SetMultiSelect carries those over.
        l->Control = this;
        l->OwnerDrawn = FOwnerDraw;
        l->ItemHeight = FItemHeight;
        w = l;
        break;
      }
      case TKind::Class:
      case TKind::Found:
        return;
    }
    // A new widget stays hidden until SetVisible, or Remake restoring the earlier state, shows it.
    w->Hide();
    Adopt(w);
  }
  // Takes W as the widget and listens to it.
  void Adopt(wxWindow* W) {
    FWidget = W;
    // Each adopted widget gets a token of its own. Handlers of an earlier widget keep the old one,
    // so they stay silent even though this control now has a new widget.
    FToken = std::make_shared<TWidgetToken>();
    const std::shared_ptr<TWidgetToken> tok = FToken;
    auto change = [this, tok](wxEvent& E) {
      // Skip lets the widget's own handling of the event go on; without it this handler would
      // swallow the event.
      E.Skip();
      if (tok->Alive) Fire(OnChange, tok);
    };
    // Text events are bound for text controls alone. The other change events can be bound to any
    // widget, since one that does not send them simply never calls the handler.
    if (FKind == TKind::Edit || FKind == TKind::Memo || dynamic_cast<wxTextCtrl*>(W))
      W->Bind(wxEVT_TEXT, change);
    W->Bind(wxEVT_SPINCTRLDOUBLE, change);
    W->Bind(wxEVT_DATE_CHANGED, change);
    W->Bind(wxEVT_TIME_CHANGED, change);
    W->Bind(wxEVT_CHOICE, change);
    W->Bind(wxEVT_LISTBOX, change);
    W->Bind(wxEVT_SET_FOCUS, [this, tok](wxFocusEvent& E) {
      E.Skip();
      if (tok->Alive) Fire(OnEnter, tok);
    });
    W->Bind(wxEVT_KILL_FOCUS, [this, tok](wxFocusEvent& E) {
      E.Skip();
      if (tok->Alive) Fire(OnExit, tok);
    });
    W->Bind(wxEVT_MOTION, [this, tok](wxMouseEvent& E) {
      E.Skip();
      if (!tok->Alive) return;
      // A copy is called, so the handler may replace OnMouseMove while it runs.
      std::function<void(float, float)> fn = OnMouseMove;
      if (!fn) return;
      ++tok->Depth;
      try {
        fn(float(E.GetX()), float(E.GetY()));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "hosted control: %s\n", e.what());
      }
      --tok->Depth;
    });
    W->Bind(wxEVT_LEFT_UP, [this, tok](wxMouseEvent& E) {
      E.Skip();
      if (tok->Alive) Fire(OnMouseUp, tok);
    });
    // Looks at a key before the widget does. The key goes to OnKeyDown by reference, so the
    // handler can set it to 0 to keep it from the widget. Keys without a virtual key code, and
    // keys pressed when no handler is set, go straight on.
    BindKeyDown(W, [this, tok](wxKeyEvent& E) {
      if (!tok->Alive) {
        E.Skip();
        return;
      }
      const int32_t vk = WxKeyToVirtualKey(E.GetKeyCode());
      const std::function<void(uint16_t&, uint32_t)> fn = OnKeyDown;
      if (vk <= 0 || !fn) {
        E.Skip();
        return;
      }
      uint16_t key = uint16_t(vk);
      const std::shared_ptr<TWidgetToken> keep = tok;
      ++keep->Depth;
      try {
        fn(key, WxModifierState(E));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "hosted control: %s\n", e.what());
      }
      --keep->Depth;
      // A handler that cleared the key took it: the widget does not see it.
      if (key != 0) E.Skip();
    });
  }
  // Lets the widget go: an owned one is destroyed (once its events returned).
  void Release() {
    // Silenced first, because hiding or destroying the widget can raise events such as a loss of
    // focus, which must not reach callbacks of a control that is going away.
    if (FToken) FToken->Alive = false;
    wxWindow* w = FWidget.get();
    FWidget = nullptr;
    // The list may outlive this control until its destruction is carried out, and must not keep a
    // pointer to it.
    if (auto* l = dynamic_cast<TWxListBox*>(w)) l->Control = nullptr;
    // A widget that is not owned stays where it is, neither hidden nor destroyed; its bound
    // handlers remain but do nothing.
    if (!w || !FOwned) return;
    w->Hide();
    // One of the widget's handlers is still running, and destroying the widget now would pull it
    // from under that handler. The posted call holds a weak reference, because the host may
    // destroy the widget sooner.
    if (FToken && FToken->Depth > 0) {
      wxWeakRef<wxWindow> later = w;
      if (wxTheApp)
        wxTheApp->CallAfter([later] {
          if (later) later->Destroy();
        });
    } else {
      w->Destroy();
    }
  }
  // Makes the widget again (after an option fixed at creation changed),
  // keeping its value and state.
  void Remake() {
    wxWindow* old = FWidget.get();
    if (!old || !FOwned) return;
    // Everything to be carried over is read before Release, after which the old widget can no
    // longer be asked.
    const String value = GetValue();
    const double dateTime = DateTime();
    const wxRect r = old->GetRect();
    const bool shown = old->IsShown(), enabled = old->IsEnabled();
    const wxFont font = old->GetFont();
    Release();
    Make(FTransparent);
    wxWindow* w = FWidget.get();
    if (!w) return;
    w->SetSize(r);
    w->SetFont(font);
    w->Enable(enabled);
    ApplyTextOptions();
    ApplyColors();
    // Dates and times go across as numbers, which avoids a detour through formatted text. The
    // widget is shown last, once its look and value are in place.
    if (FKind == TKind::Date || FKind == TKind::Time)
      SetDateTime(dateTime);
    else
      SetValue(value);
    w->Show(shown);
  }
  // Applies the options that a new text widget does not get from its creation flags. A maximum
  // length of 0 means no limit to wxWidgets. Length and hint are meant for the single-line edit.
  void ApplyTextOptions() {
    if (auto* t = Text()) {
      t->SetEditable(!FReadOnly);
      if (FKind == TKind::Edit) {
        t->SetMaxLength(FMaxLength > 0 ? FMaxLength : 0);
        if (!FHint.empty()) t->SetHint(ToWx(FHint));
      }
    }
  }

  void ApplyColors() {
    wxWindow* w = Widget();
    if (!w) return;
    // A null colour gives the widget back its native one.
    w->SetBackgroundColour(FColor == kNoControlColor ? wxNullColour : WxColourOf(FColor));
    w->SetForegroundColour(FFontColor == kNoControlColor ? wxNullColour : WxColourOf(FFontColor));
    w->Refresh();
  }

  wxWindow* Widget() const { return FWidget.get(); }
  wxTextCtrl* Text() const { return dynamic_cast<wxTextCtrl*>(FWidget.get()); }

  // --- placement
  void SetBounds(const TRectF& R) override {
    // The edges are rounded and the width is taken between them, so that neighbouring boxes still
    // meet. From 10.4 to 20.6 the edges are 10 and 21 and the width is 11, where rounding the
    // width of 10.2 would give 10.
    if (wxWindow* w = Widget()) {
      const int l = int(std::lround(R.Left)), t = int(std::lround(R.Top));
      const int width = std::max(0, int(std::lround(R.Right)) - l);
      // Compared before SetSize, which would hide the difference.
      const bool widthChanged = w->GetSize().x != width;
      w->SetSize(l, t, width, std::max(0, int(std::lround(R.Bottom)) - t));
      // Owner-drawn items are laid out to the list's width.
      if (auto* lb = dynamic_cast<TWxListBox*>(w); lb && widthChanged && lb->OwnerDrawn)
        lb->Remeasure();
    }
  }
  TRectF Bounds() const override {
    wxWindow* w = Widget();
    if (!w) return TRectF{};
    const wxRect r = w->GetRect();
    return TRectF{float(r.x), float(r.y), float(r.x + r.width), float(r.y + r.height)};
  }
  void SetScale(float Value) override {
    // Written as a negated test so that NaN is refused along with zero and negative scales.
    if (!(Value > 0) || Value == FScale) return;
    FScale = Value;
    // Without a font from SetFont the widget keeps its native font, whatever the scale.
    if (FHasFont) ApplyFont();
  }
  void SetVisible(bool Value) override {
    if (wxWindow* w = Widget(); w && w->IsShown() != Value) w->Show(Value);
  }
  TPointF NaturalSize() const override {
    wxWindow* w = Widget();
    if (!w) return TPointF{0, 0};
    const wxSize s = w->GetBestSize();
    return TPointF{float(std::max(0, s.x)), float(std::max(0, s.y))};
  }
  bool Visible() const override { return Widget() && Widget()->IsShown(); }

  // --- state
  void SetEnabled(bool Value) override {
    if (wxWindow* w = Widget()) w->Enable(Value);
  }
  bool Enabled() const override { return Widget() && Widget()->IsEnabled(); }
  void SetReadOnly(bool Value) override {
    FReadOnly = Value;
    if (auto* t = Text()) t->SetEditable(!Value);
  }
  void SetFocus() override {
    if (wxWindow* w = Widget()) w->SetFocus();
  }
  bool Focused() const override {
    wxWindow* w = Widget();
    if (!w) return false;
    // Climbs from the focused window, because a compound widget such as a picker may give the
    // focus to a window inside it.
    for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
      if (f == w) return true;
    return false;
  }
  String Name() const override {
    wxWindow* w = Widget();
    return w ? FromWx(w->GetName()) : String();
  }

  // --- font
  void SetFont(StringView Family, float SizePx, bool Bold, bool Italic) override {
    FFamily = String(Family);
    FSizePx = SizePx;
    FBold = Bold;
    FItalic = Italic;
    FHasFont = true;
    ApplyFont();
  }
  // Whole points only: a fractional size (from pixels) answers 0, so that the
  // engine's whole points go in.
  int32_t FontPoints() const override {
    wxWindow* w = Widget();
    if (!w) return 0;
    // A font of 12.0 points answers 12, one of 10.5 answers 0.
    const double pt = w->GetFont().GetFractionalPointSize();
    return pt > 0 && pt < 1e5 && pt == std::floor(pt) ? int32_t(pt) : 0;
  }
  void SetFontPoints(int32_t Value) override {
    if (Value <= 0) return;
    // Kept because ApplyFont prefers these points to the pixel size from now on.
    FPoints = Value;
    wxWindow* w = Widget();
    if (!w) return;
    wxFont f = w->GetFont();
    f.SetPointSize(Value);
    w->SetFont(f);
    if (auto* l = dynamic_cast<TWxListBox*>(w); l && l->OwnerDrawn) l->Remeasure();
  }

  // --- text
  String GetValue() const override {
    wxWindow* w = Widget();
    if (!w) return String();
    switch (FKind) {
      case TKind::Number:
        return FloatToStr(Number());
      case TKind::Date:
        return DateToStr(DateTime());
      case TKind::Time:
        return TimeToStr(DateTime());
      case TKind::Combo:
        if (auto* c = dynamic_cast<wxChoice*>(w)) return FromWx(c->GetStringSelection());
        return String();
      case TKind::List: {
        auto* l = dynamic_cast<TWxListBox*>(w);
        const int32_t i = ItemIndex();
        return l && i >= 0 && size_t(i) < l->Items.size() ? FromWx(l->Items[size_t(i)]) : String();
      }
      default:
        if (auto* t = Text()) return FromWx(t->GetValue());
        return String();
    }
  }
  void SetValue(StringView Value) override {
    wxWindow* w = Widget();
    if (!w) return;
    switch (FKind) {
      case TKind::Number: {
        double v = 0;
        // The general conversion is tried first, then plain notation with a point. Text that
        // neither can read leaves the number as it was.
        if (TryStrToFloat(Value, v) || ParseDotFloat(StringToUtf8(Value), v)) SetNumber(v);
        break;
      }
      case TKind::Date:
      case TKind::Time: {
        TDateTime v = 0;
        // Text that is no date or time leaves the picker unchanged.
        if (FKind == TKind::Date ? TryStrToDate(Value, v) : TryStrToTime(Value, v)) SetDateTime(v);
        break;
      }
      case TKind::Combo:
        // The search is case-sensitive, and a text that is not found clears the selection.
        if (auto* c = dynamic_cast<wxChoice*>(w)) c->SetSelection(c->FindString(ToWx(Value), true));
        break;
      case TKind::List:
        if (auto* l = dynamic_cast<TWxListBox*>(w)) {
          int32_t found = -1;
          for (size_t i = 0; i < l->Items.size(); ++i)
            if (FromWx(l->Items[i]) == Value) {
              found = int32_t(i);
              break;
            }
          // Among equal texts the first is selected; with no match, -1 clears the selection.
          SetItemIndex(found);
        }
        break;
      default:
        // ChangeValue sends no text event, unlike SetValue of the widget, so a value set by the
        // engine does not come back as OnChange.
        if (auto* t = Text()) t->ChangeValue(ToWx(Value));
        break;
    }
  }
  void SetMaxLength(int32_t Value) override {
    FMaxLength = std::max(0, Value);
    if (auto* t = Text(); t && FKind == TKind::Edit) t->SetMaxLength(FMaxLength);
  }
  void SetPlaceholder(StringView Value) override {
    FHint = String(Value);
    if (auto* t = Text()) t->SetHint(ToWx(Value));
  }
  // Masking is a creation flag, so a change builds a new widget. The test for an equal value
  // spares that work and the loss of caret and focus it brings.
  void SetPassword(bool Value) override {
    if (FKind != TKind::Edit || Value == FPassword) return;
    FPassword = Value;
    Remake();
  }
  void SetTransparent(bool Value) override {
    if (FKind != TKind::Edit || Value == FTransparent) return;
    FTransparent = Value;
    Remake();
  }
  void SetScrollBars(bool Value) override {
    if (FKind != TKind::Memo || Value == FScrollBars) return;
    FScrollBars = Value;
    Remake();
  }

  // --- number box
  void SetRange(double Min, double Max, double Step, int32_t Digits) override {
    // A maximum below the minimum is raised to it, so 5 and 3 give the range 5 to 5. A step of 0
    // or less leaves the present step in place.
    if (auto* s = dynamic_cast<wxSpinCtrlDouble*>(Widget())) {
      s->SetDigits(unsigned(std::clamp(Digits, 0, 20)));
      s->SetRange(Min, std::max(Min, Max));
      if (Step > 0) s->SetIncrement(Step);
    }
  }
  double Number() const override {
    auto* s = dynamic_cast<wxSpinCtrlDouble*>(Widget());
    return s ? s->GetValue() : 0;
  }
  void SetNumber(double Value) override {
    if (auto* s = dynamic_cast<wxSpinCtrlDouble*>(Widget())) s->SetValue(Value);
  }

  // --- date and time
  double DateTime() const override {
    wxWindow* w = Widget();
    if (auto* d = dynamic_cast<wxDatePickerCtrl*>(w)) {
      const wxDateTime v = d->GetValue();
      if (!v.IsValid()) return 0;
      TDateTime r = 0;
      // wxDateTime counts months from 0 and TryEncodeDate from 1: January is 0 there and 1 here.
      // An invalid date answers 0.
      return TryEncodeDate(v.GetYear(), int32_t(v.GetMonth()) + 1, v.GetDay(), r) ? r : 0;
    }
    if (auto* t = dynamic_cast<wxTimePickerCtrl*>(w)) {
      int h = 0, m = 0, s = 0;
      if (!t->GetTime(&h, &m, &s)) return 0;
      return EncodeTime(h, m, s, 0);
    }
    return 0;
  }
  // A date picker takes the date part of the value and a time picker the time part; other widgets
  // ignore the call, as does a value that is not finite. The month goes back to counting from 0.
  void SetDateTime(double Value) override {
    if (!std::isfinite(Value)) return;
    wxWindow* w = Widget();
    if (auto* d = dynamic_cast<wxDatePickerCtrl*>(w)) {
      int32_t y = 0, m = 0, day = 0;
      DecodeDate(Value, y, m, day);
      if (y > 0)
        d->SetValue(wxDateTime(wxDateTime::wxDateTime_t(day), wxDateTime::Month(m - 1), y));
    } else if (auto* t = dynamic_cast<wxTimePickerCtrl*>(w)) {
      int32_t h = 0, mi = 0, s = 0, ms = 0;
      DecodeTime(Value, h, mi, s, ms);
      t->SetTime(h, mi, s);
    }
  }

  // --- items
  void SetItems(const std::vector<String>& Items) override {
    wxWindow* w = Widget();
    if (auto* c = dynamic_cast<wxChoice*>(w)) {
      wxArrayString a;
      for (const String& s : Items) a.Add(ToWx(s));
      c->Set(a);
    } else if (auto* l = dynamic_cast<TWxListBox*>(w)) {
      l->Items.clear();
      for (const String& s : Items) l->Items.push_back(ToWx(s));
      l->Remeasure();
    }
  }
  int32_t ItemIndex() const override {
    wxWindow* w = Widget();
    if (auto* c = dynamic_cast<wxChoice*>(w))
      return c->GetSelection() == wxNOT_FOUND ? -1 : c->GetSelection();
    if (auto* l = dynamic_cast<TWxListBox*>(w)) {
      // GetSelection may not be asked of a multiple-selection list, so there the first selected
      // row answers.
      if (!l->HasMultipleSelection())
        return l->GetSelection() == wxNOT_FOUND ? -1 : l->GetSelection();
      unsigned long cookie = 0;
      const int first = l->GetFirstSelected(cookie);
      return first == wxNOT_FOUND ? -1 : first;
    }
    return -1;
  }
  // An index outside the items clears the selection. In a multiple-selection list the item
  // replaces whatever was selected before.
  void SetItemIndex(int32_t Value) override {
    wxWindow* w = Widget();
    if (auto* c = dynamic_cast<wxChoice*>(w)) {
      c->SetSelection(Value >= 0 && unsigned(Value) < c->GetCount() ? Value : wxNOT_FOUND);
    } else if (auto* l = dynamic_cast<TWxListBox*>(w)) {
      const bool in = Value >= 0 && size_t(Value) < l->Items.size();
      if (l->HasMultipleSelection()) {
        l->DeselectAll();
        if (in) l->Select(size_t(Value), true);
      } else {
        l->SetSelection(in ? Value : wxNOT_FOUND);
      }
    }
  }
  void SetMultiSelect(bool Value) override {
    if (FKind != TKind::List || Value == FMulti) return;
    FMulti = Value;
    std::vector<wxString> items;
    // The items are saved here because Remake restores a value but not the rows of a list. They
    // are set before Remeasure, which gives the new list its count.
    if (auto* l = dynamic_cast<TWxListBox*>(Widget())) items = l->Items;
    Remake();
    if (auto* l = dynamic_cast<TWxListBox*>(Widget())) {
      l->Items = std::move(items);
      l->Remeasure();
    }
  }
  bool ItemSelected(int32_t Index) const override {
    if (auto* l = dynamic_cast<TWxListBox*>(Widget()))
      return Index >= 0 && size_t(Index) < l->Items.size() && l->IsSelected(size_t(Index));
    // A drop-down has one selection at most, so comparing indexes is enough.
    return Index >= 0 && Index == ItemIndex();
  }
  void SetItemSelected(int32_t Index, bool Value) override {
    auto* l = dynamic_cast<TWxListBox*>(Widget());
    // This branch serves drop-downs and indexes out of range. Selecting goes through SetItemIndex,
    // which clears the selection for a bad index; deselecting does nothing.
    if (!l || Index < 0 || size_t(Index) >= l->Items.size()) {
      if (Value) SetItemIndex(Index);
      return;
    }
    // In a single-selection list, deselecting a row that is not the selected one must leave the
    // selection alone.
    if (l->HasMultipleSelection())
      l->Select(size_t(Index), Value);
    else if (Value)
      l->SetSelection(Index);
    else if (l->GetSelection() == Index)
      l->SetSelection(wxNOT_FOUND);
  }

  // --- the framework's own edit settings
  void SetBorder(bool Value) override {
    // The setting is kept for every kind, but only the text widgets are built again for it.
    if (Value == FBorder) return;
    FBorder = Value;
    if (FKind == TKind::Edit || FKind == TKind::Memo) Remake();
  }
  bool Border() const override { return FBorder; }
  void SetPasswordChar(Char Value) override {
    // GTK masks with its own character: any character turns masking on.
    SetPassword(Value != 0);
  }
  void SetAlignment(THtControlAlignment Value) override {
    if (Value == FAlignment) return;
    FAlignment = Value;
    if (FKind == TKind::Edit || FKind == TKind::Memo) Remake();
  }
  void SetColor(uint32_t Value) override {
    // Forces full opacity, so 0x00FF0000 is kept as 0xFFFF0000. The marker for no colour passes
    // unchanged, or ApplyColors could not recognise it.
    FColor = Value == kNoControlColor ? kNoControlColor : Value | 0xFF000000u;
    ApplyColors();
  }
  uint32_t Color() const override { return FColor; }
  void SetFontColor(uint32_t Value) override {
    FFontColor = Value == kNoControlColor ? kNoControlColor : Value | 0xFF000000u;
    ApplyColors();
  }
  // A step of 0 makes SetRange keep the present one. Integer mode shows no decimals, and a bound
  // that is not finite drops the whole call.
  void SetNumberSettings(bool FloatMode, int32_t Decimals, double Min, double Max) override {
    if (!std::isfinite(Min) || !std::isfinite(Max)) return;
    SetRange(Min, Max, 0, FloatMode ? Decimals : 0);
  }
  void SetDateKind(THtDateKind Value) override {
    const TKind kind = Value == THtDateKind::dkTime ? TKind::Time : TKind::Date;
    if ((FKind != TKind::Date && FKind != TKind::Time) || kind == FKind) return;
    // Read while the old widget and kind are still in force. The steps of Remake are repeated here
    // because Remake would read the value with the kind already changed.
    const double v = DateTime();
    FKind = kind;
    wxWindow* old = FWidget.get();
    if (!old || !FOwned) return;
    const wxRect r = old->GetRect();
    const bool shown = old->IsShown(), enabled = old->IsEnabled();
    const wxFont font = old->GetFont();
    Release();
    Make(FTransparent);
    if (wxWindow* w = FWidget.get()) {
      w->SetSize(r);
      w->SetFont(font);
      w->Enable(enabled);
      ApplyColors();
      SetDateTime(v);
      w->Show(shown);
    }
  }
  void SetOwnerDraw(bool Value) override {
    // Kept in the field too, so that a list made later starts with it.
    FOwnerDraw = Value;
    if (auto* l = dynamic_cast<TWxListBox*>(Widget()); l && l->OwnerDrawn != Value) {
      l->OwnerDrawn = Value;
      l->Remeasure();
    }
  }
  bool OwnerDraw() const override { return FKind == TKind::List && FOwnerDraw; }
  void SetItemHeight(int32_t Value) override {
    if (FKind != TKind::List || Value <= 0 || Value == FItemHeight) return;
    FItemHeight = Value;
    if (auto* l = dynamic_cast<TWxListBox*>(Widget())) {
      l->ItemHeight = Value;
      if (l->OwnerDrawn) l->Remeasure();
    }
  }
  int32_t ItemHeight() const override { return FItemHeight; }

  // --- properties of a registered class
  std::vector<String> PropertyNames() const override {
    std::vector<String> r;
    for (const THtWxProperty& p : FProperties) r.push_back(p.Name);
    return r;
  }
  // Checks the text against the property's type and hands the setter a uniform form. For
  // ptInteger, " +7 " arrives as "7" and "3000000000" is refused, while ptInt64 takes it. False
  // means an unknown property, a missing setter or widget, or text that does not fit; the widget
  // is then unchanged.
  bool SetProperty(StringView Name, StringView Value) override {
    const THtWxProperty* p = FindProperty(Name);
    wxWindow* w = Widget();
    if (!p || !w || !p->Set) return false;
    const std::string v = StringToUtf8(Trim(Value));
    // Text properties get the value as given, spaces included; the trimmed copy serves the numeric
    // types.
    String text(Value);
    switch (p->Type) {
      case THtWxPropertyType::ptInteger: {
        int64_t i = 0;
        if (!ParseInt64(v, i) || i < INT32_MIN || i > INT32_MAX) return false;
        text = Utf8ToString(std::to_string(i));
        break;
      }
      case THtWxPropertyType::ptInt64: {
        int64_t i = 0;
        if (!ParseInt64(v, i)) return false;
        text = Utf8ToString(std::to_string(i));
        break;
      }
      case THtWxPropertyType::ptFloat: {
        double d = 0;
        if (!ParseDotFloat(v, d)) return false;
        text = Utf8ToString(v);
        break;
      }
      case THtWxPropertyType::ptEnumeration: {
        const String key = WxClassKey(Trim(Value));
        auto it = std::find_if(p->Keys.begin(), p->Keys.end(),
                               [&](const String& k) { return WxClassKey(k) == key; });
        if (it == p->Keys.end()) return false;
        // The setter receives the key as it was registered, whatever case or hyphens the caller
        // used.
        text = *it;
        break;
      }
      case THtWxPropertyType::ptText:
        break;
    }
    p->Set(w, text);
    return true;
  }
  // An empty string also stands for an unknown property, a missing getter or a widget that is
  // gone.
  String Property(StringView Name) const override {
    const THtWxProperty* p = FindProperty(Name);
    wxWindow* w = Widget();
    return p && w && p->Get ? p->Get(w) : String();
  }

  std::vector<THtWxProperty> FProperties;

 private:
  const THtWxProperty* FindProperty(StringView Name) const {
    const String key = WxClassKey(Name);
    // If two properties have the same key, the first one registered is found.
    for (const THtWxProperty& p : FProperties)
      if (WxClassKey(p.Name) == key) return &p;
    return nullptr;
  }
  // Without points from the engine, pixels are converted at 96 pixels to 72 points: 16 px at scale
  // 1 gives 16 * 0.75 = 12 points, and at scale 2 it gives 24.
  void ApplyFont() {
    wxWindow* w = Widget();
    if (!w || !(FSizePx > 0)) return;
    // The engine's whole points once it gave them (it gives them again when
    // the scale changes); until then the pixels in device points.
    wxFontInfo info(FPoints > 0 ? double(FPoints) : double(FSizePx) * 0.75 * double(FScale));
    if (!FFamily.empty()) info.FaceName(ToWx(FFamily));
    info.Bold(FBold).Italic(FItalic);
    w->SetFont(wxFont(info));
    if (auto* l = dynamic_cast<TWxListBox*>(w); l && l->OwnerDrawn) l->Remeasure();
  }
  // The callback arrives by value, so it goes on existing even if the handler replaces it or frees
  // the control. Being static, this function reads no member once the handler has returned.
  static void Fire(std::function<void()> Fn, const std::shared_ptr<TWidgetToken>& Tok) {
    if (!Fn) return;
    // The handler may free this control: the token outlives it.
    const std::shared_ptr<TWidgetToken> keep = Tok;
    ++keep->Depth;
    // Nothing may unwind through the toolkit's C frames.
    try {
      Fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "hosted control: %s\n", e.what());
    }
    --keep->Depth;
  }

  wxWeakRef<wxWindow> FHost;
  wxWeakRef<wxWindow> FWidget;
  std::shared_ptr<TWidgetToken> FToken;
  TKind FKind;
  bool FOwned;
  bool FPassword = false, FTransparent = false, FScrollBars = true, FMulti = false;
  bool FReadOnly = false, FBorder = true, FOwnerDraw = false;
  THtControlAlignment FAlignment = THtControlAlignment::caLeft;
  uint32_t FColor = kNoControlColor, FFontColor = kNoControlColor;
  int32_t FMaxLength = 0;
  String FHint;
  String FFamily;
  float FSizePx = 0, FScale = 1;
  bool FBold = false, FItalic = false, FHasFont = false;
  int32_t FPoints = 0, FItemHeight = 0;
};

// Searches depth first, testing a child before the windows inside it and ignoring case. The start
// window itself is not tested. Skip cannot be the answer, but its children are still searched.
wxWindow* FindByName(wxWindow* W, const wxString& Name, wxWindow* Skip) {
  for (wxWindow* c : W->GetChildren()) {
    if (c != Skip && c->GetName().CmpNoCase(Name) == 0) return c;
    if (wxWindow* f = FindByName(c, Name, Skip)) return f;
  }
  return nullptr;
}

}  // namespace

// Answers null for an unknown kind and for a missing host. The kind is compared in lower case, and
// a transparent edit is an ordinary edit made without a border.
std::unique_ptr<IHtHostedControl> CreateWxFormControl(wxWindow* Host, StringView Kind) {
  const String k = AsciiLower(Kind);
  TKind kind;
  bool transparent = false;
  if (k == u"edit") {
    kind = TKind::Edit;
  } else if (k == u"transparentedit") {
    kind = TKind::Edit;
    transparent = true;
  } else if (k == u"number") {
    kind = TKind::Number;
  } else if (k == u"date") {
    kind = TKind::Date;
  } else if (k == u"time") {
    kind = TKind::Time;
  } else if (k == u"combobox") {
    kind = TKind::Combo;
  } else if (k == u"listbox") {
    kind = TKind::List;
  } else if (k == u"memo") {
    kind = TKind::Memo;
  } else {
    return nullptr;
  }
  auto c = std::make_unique<TWxHostedControl>(Host, kind, true);
  c->Make(transparent);
  if (!c->Widget()) return nullptr;
  return c;
}

// Wraps a widget that a registered factory builds; the control owns it from then on. Null comes
// back if there is no factory or it makes nothing.
std::unique_ptr<IHtHostedControl> CreateWxClassControl(wxWindow* Host,
                                                       const THtWxControlClass& Class) {
  if (!Class.Factory) return nullptr;
  wxWindow* w = Class.Factory(Host);
  if (!w) return nullptr;
  // A factory may have chosen another parent, but bounds are relative to the host, so the widget
  // is moved into it.
  if (w->GetParent() != Host) w->Reparent(Host);
  w->Hide();
  auto c = std::make_unique<TWxHostedControl>(Host, TKind::Class, true);
  c->FProperties = Class.Properties;
  c->Adopt(w);
  return c;
}

std::unique_ptr<IHtHostedControl> FindWxControl(wxWindow* Host, StringView Name) {
  if (!Host || Trim(Name).empty()) return nullptr;
  // The search covers the host's whole top-level window, so the widget may come from any part of
  // it.
  wxWindow* top = wxGetTopLevelParent(Host);
  if (!top) top = Host;
  wxWindow* w = FindByName(top, ToWx(Name), Host);
  if (!w) return nullptr;
  // The host itself or a window around it cannot move into the host.
  for (wxWindow* p = Host; p; p = p->GetParent())
    if (p == w) return nullptr;
  if (w->GetParent() != Host) w->Reparent(Host);
  // Not owned: when this control is freed, the widget stays alive inside the host.
  auto c = std::make_unique<TWxHostedControl>(Host, TKind::Found, false);
  c->Adopt(w);
  return c;
}

// Null also for a null control and for one of another implementation.
wxWindow* WxControlWidget(IHtHostedControl* Control) {
  auto* c = dynamic_cast<TWxHostedControl*>(Control);
  return c ? c->Widget() : nullptr;
}

}  // namespace ht
