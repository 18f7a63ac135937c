/*
 * Connects the layout engine to wxWidgets: it makes hosted widgets and scroll bars under a host
 * window, sets cursors, reads and writes bitmaps through Cairo, and supplies system colours.
 * Widgets belong to their wx parent, so a scroll bar object keeps a weak reference and copes with
 * either side going first. Positions set by the engine are remembered in FLast, which is how
 * OnScroll tells a real move from an echo. Creation is refused without a host, without an
 * application object or off the GUI thread; repaints and posted work may start on other threads
 * and are handed over through CallAfter.
 */
#include "platform/wx/wx_layout_binding.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/thread.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "canvas/canvas.h"
#include "core/base/colors.h"
#include "core/html/html_colors.h"
#include "core/io/files.h"
#include "core/system/main_thread.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/wx/wx_hosted_controls.h"

namespace ht {

// Several engine cursors share one stock cursor, such as a west-east resize and a horizontal
// split. A value without a case of its own falls out of the switch and gets the arrow.
int WxCursorId(THtCursor Cursor) {
  switch (Cursor) {
    case THtCursor::hcPointer:
      return wxCURSOR_HAND;
    case THtCursor::hcText:
      return wxCURSOR_IBEAM;
    case THtCursor::hcCrosshair:
      return wxCURSOR_CROSS;
    case THtCursor::hcHelp:
      return wxCURSOR_QUESTION_ARROW;
    case THtCursor::hcWait:
      return wxCURSOR_WAIT;
    case THtCursor::hcNotAllowed:
      return wxCURSOR_NO_ENTRY;
    case THtCursor::hcMove:
      return wxCURSOR_SIZING;
    case THtCursor::hcSizeWE:
    case THtCursor::hcHSplit:
      return wxCURSOR_SIZEWE;
    case THtCursor::hcSizeNS:
    case THtCursor::hcVSplit:
      return wxCURSOR_SIZENS;
    case THtCursor::hcSizeNWSE:
      return wxCURSOR_SIZENWSE;
    case THtCursor::hcSizeNESW:
      return wxCURSOR_SIZENESW;
    case THtCursor::hcDefault:
      break;
  }
  return wxCURSOR_ARROW;
}

namespace {

// A value of the engine's range as a whole number of pixels a bar can hold.
int BarInt(float V) {
  // NaN is the one value unequal to itself. It must be caught here, because neither the clamp nor
  // the cast to int gives it a defined result.
  if (!(V == V)) return 0;
  // The clamp comes before the cast, since converting a double outside the range of int is
  // undefined: 1e12 becomes 1000000000.
  return int(std::clamp<double>(std::nearbyint(double(V)), -1e9, 1e9));
}

// A wxScrollBar child of the host, hidden when made. Its range is the page-size
// model of wxWidgets: thumb (page) size, range (the extent) and page step.
// Only the user's scroll events reach OnChange: a position set from code sends
// none.
class TWxScrollBar : public IHtScrollBar {
 public:
  TWxScrollBar(wxWindow* Host, bool Vertical) {
    // The host owns the widget as its wx parent and deletes it along with itself. FBar therefore
    // only watches it, and the methods that use the widget test FBar first.
    auto* bar = new wxScrollBar(Host, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                Vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL);
    bar->Hide();
    bar->SetScrollbar(0, 0, 0, 0, false);
    const int t = wxSystemSettings::GetMetric(Vertical ? wxSYS_VSCROLL_X : wxSYS_HSCROLL_Y, Host);
    // GetMetric gives -1 for a metric the platform does not know, so a thickness that is not
    // positive is replaced by 15 pixels.
    FThickness = t > 0 ? t : 15;
    if (Vertical)
      bar->SetSize(FThickness, bar->GetSize().y);
    else
      bar->SetSize(bar->GetSize().x, FThickness);
    for (const auto& type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
          wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
      bar->Bind(type, &TWxScrollBar::OnScroll, this);
    FBar = bar;
  }
  ~TWxScrollBar() override {
    *FSelf = false;
    // Null when the host has already destroyed its children; then nothing is left to unbind or
    // free.
    wxScrollBar* bar = FBar.get();
    if (!bar) return;
    // The list must match the one in the constructor. A widget waiting in DestroyLater can still
    // receive events, and a handler left bound would call into this freed object.
    for (const auto& type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
          wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
      bar->Unbind(type, &TWxScrollBar::OnScroll, this);
    bar->Hide();
    // Freed from inside its own event (a "scroll" handler removed the element):
    // it goes once the event has returned.
    if (FInEvent)
      DestroyLater(bar);
    else
      bar->Destroy();
  }
  void SetRange(float ViewportSize, float Max) override {
    FPage = std::max(0, BarInt(ViewportSize));
    FLarge = FPage;
    // The extent is never below the page, so content shorter than the view leaves no travel: a
    // viewport of 400 with Max 300 gives FMax 400 and a highest position of 0. SetPageRange takes
    // its maximum as given.
    FMax = std::max(FPage, BarInt(Max));
    Apply();
  }
  void SetPageRange(int32_t PageSize, int32_t LargeChange, int32_t Max) override {
    FPage = std::max(0, PageSize);
    FLarge = std::max(0, LargeChange);
    FMax = std::max(0, Max);
    Apply();
  }
  float ViewportSize() const override { return float(FPage); }
  float Max() const override { return float(FMax); }
  float Position() const override { return FBar ? float(FBar->GetThumbPosition()) : 0.0f; }
  void SetPosition(float Value) override {
    if (!FBar) return;
    // The thumb's top edge can go no further than extent minus page: with FMax 1000 and FPage 400,
    // a Value of 900 lands on 600.
    const int top = std::max(0, FMax - FPage);
    FBar->SetThumbPosition(std::clamp(BarInt(Value), 0, top));
    // Read back from the widget, so that an event reporting this same position is ignored by
    // OnScroll.
    FLast = FBar->GetThumbPosition();
  }
  void SetVisible(bool Value) override {
    if (FBar && FBar->IsShown() != Value) FBar->Show(Value);
  }
  bool Visible() const override { return FBar && FBar->IsShown(); }
  void SetBounds(const TRect& R) override {
    if (FBar) FBar->SetSize(R.Left, R.Top, std::max(0, R.Width()), std::max(0, R.Height()));
  }
  TRect Bounds() const override {
    if (!FBar) return TRect{};
    const wxRect r = FBar->GetRect();
    return TRect{r.x, r.y, r.x + r.width, r.y + r.height};
  }
  float Thickness() const override { return float(FThickness); }
  wxScrollBar* Widget() const { return FBar.get(); }

 private:
  // Sends page, extent and step to the widget in one call and keeps the position as far as it
  // still fits. At position 600 with page 400, an extent shrinking from 1000 to 700 moves the
  // thumb to 300. OnChange is not called for such a move.
  void Apply() {
    if (!FBar) return;
    const int top = std::max(0, FMax - FPage);
    const int pos = std::clamp(FBar->GetThumbPosition(), 0, top);
    FBar->SetScrollbar(pos, FPage, FMax, FLarge);
    FLast = FBar->GetThumbPosition();
  }
  void OnScroll(wxScrollEvent& Event) {
    Event.Skip();
    if (!FBar) return;
    const int pos = FBar->GetThumbPosition();
    // One user action can send several events, such as thumb track, release and changed, at the
    // same position. Only the first one that finds a new position calls OnChange.
    if (pos == FLast) return;
    FLast = pos;
    // A copy: the handler may free this bar (and with it this object).
    std::function<void()> fn = OnChange;
    if (!fn) return;
    // A local share of the flag outlives the object. The destructor sets it to false, so after the
    // handler returns it tells whether members may still be touched.
    const std::shared_ptr<bool> self = FSelf;
    // Makes a destructor run by the handler put off the widget's end, because wx is still inside
    // this widget's event.
    FInEvent = true;
    // Nothing may unwind through the toolkit's C frames.
    try {
      fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "scroll bar: %s\n", e.what());
    }
    if (*self) FInEvent = false;
  }
  static void DestroyLater(wxWindow* W) {
    // The host may delete the widget before the posted call runs; the weak reference is then null
    // and nothing is destroyed twice.
    wxWeakRef<wxWindow> w = W;
    if (wxTheApp)
      wxTheApp->CallAfter([w] {
        if (w) w->Destroy();
      });
  }

  wxWeakRef<wxScrollBar> FBar;
  int FThickness = 15;
  int FPage = 0, FLarge = 0, FMax = 0, FLast = 0;
  bool FInEvent = false;
  // False once the object is gone (a handler freed it).
  std::shared_ptr<bool> FSelf = std::make_shared<bool>(true);
};

// The classic colour (0x00BBGGRR) of a wx colour.
uint32_t ClassicColor(const wxColour& C) {
  // Red goes in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF. Alpha is dropped.
  return uint32_t(C.Red()) | uint32_t(C.Green()) << 8 | uint32_t(C.Blue()) << 16;
}

}  // namespace

wxScrollBar* WxScrollBarWidget(IHtScrollBar* Bar) {
  // The cast gives null both for a null Bar and for another implementation of the interface.
  auto* b = dynamic_cast<TWxScrollBar*>(Bar);
  return b ? b->Widget() : nullptr;
}

THtWxBinding::THtWxBinding() : FTraits(WxBindingTraits()) {}

std::unique_ptr<IHtHostedControl> THtWxBinding::CreateControl(void* Host, StringView Kind) {
  auto* host = static_cast<wxWindow*>(Host);
  if (!host || !wxTheApp || !wxIsMainThread()) return nullptr;
  // Form kinds are tried first, so a class registered under the name of a form kind is not
  // reached. Other names are compared by their WxClassKey.
  if (IsFormControlKind(Kind)) return CreateWxFormControl(host, Kind);
  const String key = WxClassKey(Kind);
  for (const THtWxControlClass& c : FClasses)
    if (WxClassKey(c.Name) == key) return CreateWxClassControl(host, c);
  return nullptr;
}

std::unique_ptr<IHtHostedControl> THtWxBinding::FindControl(void* Host, StringView Name) {
  auto* host = static_cast<wxWindow*>(Host);
  if (!host || !wxTheApp || !wxIsMainThread()) return nullptr;
  return FindWxControl(host, Name);
}

void THtWxBinding::RegisterControlClass(THtWxControlClass Class) {
  // Removing an equal name first keeps at most one entry per key. It must come before the move,
  // which empties Class.
  UnregisterControlClass(Class.Name);
  FClasses.push_back(std::move(Class));
}

void THtWxBinding::UnregisterControlClass(StringView Name) {
  const String key = WxClassKey(Name);
  std::erase_if(FClasses, [&](const THtWxControlClass& c) { return WxClassKey(c.Name) == key; });
}

std::unique_ptr<IHtScrollBar> THtWxBinding::CreateScrollBar(void* Host, bool Vertical) {
  if (!Host || !wxTheApp || !wxIsMainThread()) return nullptr;
  return std::make_unique<TWxScrollBar>(static_cast<wxWindow*>(Host), Vertical);
}

void THtWxBinding::SetCursor(void* Host, THtCursor Cursor) {
  if (auto* w = static_cast<wxWindow*>(Host))
    w->SetCursor(wxCursor(wxStockCursor(WxCursorId(Cursor))));
}

std::unique_ptr<THtBitmap> THtWxBinding::LoadBitmapFile(const THtCanvasClass& CanvasClass,
                                                        StringView FileName) {
  // The copy below draws on a Cairo surface, so another canvas class is turned away before the
  // file is read.
  if (!dynamic_cast<const THtCanvasCairoClass*>(&CanvasClass)) return nullptr;
  TBytes bytes;
  try {
    const std::string raw = LoadFileToRaw(FileName);
    bytes.assign(raw.begin(), raw.end());
  } catch (...) {
    return nullptr;
  }
  if (bytes.empty()) return nullptr;
  THtImageCairo image;
  image.SetData(bytes, false);
  cairo_surface_t* s = image.Surface();
  if (!s) return nullptr;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  std::unique_ptr<THtBitmap> b = CanvasClass.CreateBitmap(w, h, false);
  auto* cb = dynamic_cast<THtBitmapCairo*>(b.get());
  if (!cb || !cb->Surface()) return nullptr;
  cairo_t* cr = cairo_create(cb->Surface());
  // SOURCE replaces the target's pixels, alpha included. The default operator would blend the
  // image with what the new bitmap holds.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo may still hold drawing back; flushing completes it before other code reads the pixels
  // directly.
  cairo_surface_flush(cb->Surface());
  return b;
}

bool THtWxBinding::SaveBitmapFile(THtBitmap& Bitmap, StringView FileName) {
  auto* cb = dynamic_cast<THtBitmapCairo*>(&Bitmap);
  if (!cb || !cb->Surface()) return false;
  return cairo_surface_write_to_png(cb->Surface(), StringToUtf8(FileName).c_str()) ==
         CAIRO_STATUS_SUCCESS;
}

uint32_t THtWxBinding::SysColor(int32_t Index) const {
  // The range test comes before the cast to the wx enum. Bad indexes, a missing application object
  // and an invalid wx colour all end in DefaultSysColor.
  if (Index < 0 || Index >= int32_t(wxSYS_COLOUR_MAX) || !wxTheApp) return DefaultSysColor(Index);
  const wxColour c = wxSystemSettings::GetColour(wxSystemColour(Index));
  return c.IsOk() ? ClassicColor(c) : DefaultSysColor(Index);
}

uint32_t THtWxBinding::SystemColor(StringView Name, bool& Found) const {
  // Only the asked name is lowered, so a table name must be lower case to match. Callers have to
  // look at Found, as 0 is also returned for an unknown name.
  const String lower = AsciiLower(Name);
  for (const THtSystemColor& c : kHtSystemColors)
    if (c.Name == lower) {
      Found = true;
      return ColorRefToAlphaColor(SysColor(c.Index));
    }
  Found = false;
  return 0;
}

uint32_t THtWxBinding::HighlightColor() const {
  return StyledColorToAlpha(*this, kClHighlight);
}

uint32_t THtWxBinding::HighlightTextColor() const {
  return StyledColorToAlpha(*this, TColor(0xFF00000Eu));
}

namespace {

// W or a window above it is being deleted.
bool BeingDeleted(const wxWindow* W) {
  for (; W; W = W->GetParent())
    if (W->IsBeingDeleted()) return true;
  return false;
}

// Whether W is a window of the application now: a top-level window or below one.
bool IsLiveWindow(const wxWindow* W, const wxWindowList& Windows) {
  // Compares addresses down the whole window tree and never dereferences W, which may point to a
  // window already freed.
  for (const wxWindow* c : Windows)
    if (c == W || IsLiveWindow(W, c->GetChildren())) return true;
  return false;
}

}  // namespace

bool THtWxBinding::HostClosing(void* Host) const {
  return BeingDeleted(static_cast<wxWindow*>(Host));
}

bool THtWxBinding::InvalidateHost(void* Host) {
  auto* host = static_cast<wxWindow*>(Host);
  if (!host) return false;
  if (wxIsMainThread()) {
    if (!BeingDeleted(host)) host->Refresh(false);
  } else if (wxTheApp) {
    // Another thread may not touch the window, not even to watch it: the GUI
    // thread looks for it among the live windows first.
    wxTheApp->CallAfter([host] {
      // The order matters: BeingDeleted dereferences host, so the search for it among the live
      // windows must succeed first.
      if (IsLiveWindow(host, wxTopLevelWindows) && !BeingDeleted(host)) host->Refresh(false);
    });
  }
  return true;
}

void THtWxBinding::PostToMainThread(std::function<void()> Fn) {
  if (!Fn) return;
  if (!wxTheApp) {
    MainThread::Post(std::move(Fn));
    return;
  }
  wxTheApp->CallAfter([fn = std::move(Fn)] { fn(); });
}

void InstallWxLayoutBinding(THtEngineConfig& Config) {
  Config.SetBinding(std::make_unique<THtWxBinding>());
}

}  // namespace ht
