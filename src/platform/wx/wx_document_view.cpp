/*
 * Loads a page into a document, lays it out to the client area and paints it through Cairo, while
 * wxWidgets events become the document's mouse calls. A load runs NewDocument, Parse,
 * LayoutDocument and Refresh in that order, so layout and painting meet a document whose callbacks
 * are already wired. The laid-out size, the bar flags and the scroll offsets are shared by layout,
 * painting and scrolling. Work that must wait for the current event to end is posted, and the
 * posted calls test the shared FAlive flag before they touch the view.
 */
#include "platform/wx/wx_document_view.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/encoding/url.h"
#include "core/html/html_parser.h"
#include "core/io/files.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/wx/wx_keys.h"
#include "platform/wx/wx_layout_binding.h"

namespace ht {

namespace {

// The pixels one wheel notch scrolls the view when no scroll box takes it.
constexpr int kWheelViewStep = 48;
// The largest file the view reads as a page or a picture.
constexpr size_t kMaxFileBytes = size_t(256) << 20;

// The local file a resource URL names, resolved against Folder; empty for a
// URL of another scheme (the view reads nothing from the network).
std::filesystem::path LocalPath(StringView Url, const std::filesystem::path& Folder) {
  String u = URLDecode(Url);
  const String lower = AsciiLower(u);
  if (lower.starts_with(u"file://")) {
    u = u.substr(7);
  } else {
    const size_t colon = u.find(u':');
    const size_t slash = u.find(u'/');
    if (colon != String::npos && (slash == String::npos || colon < slash)) return {};
    // Two leading slashes start a host name in a URL; without this test the text would pass for an
    // absolute path.
    if (u.starts_with(u"//")) return {};
  }
  // Query and fragment are no part of the file name: "a.html?x=1#top" becomes "a.html", and a bare
  // "#top" becomes empty and names no file.
  if (const size_t q = u.find_first_of(u"?#"); q != String::npos) u.resize(q);
  if (u.empty()) return {};
  std::filesystem::path p = FileNameToPath(u);
  if (p.is_relative()) p = Folder / p;
  return p;
}

}  // namespace

// A timer that turns a NeedRepaint the animation clock set on its thread into a
// Refresh on the GUI thread. Only a document on the clock (or showing animated
// pictures) is looked at: the loader's deliveries post a repaint of their own,
// and answering their flag as well would paint each picture twice.
class TWxRepaintTimer : public wxTimer {
 public:
  explicit TWxRepaintTimer(THtWxDocumentView& View) : FView(View) {}
  void Notify() override {
    THtDocument* d = FView.Document();
    if (d && d->NeedRepaint && (d->SubscribedtoAnimation || d->HasAnimatedImages))
      FView.Refresh(false);
  }

 private:
  THtWxDocumentView& FView;
};

// No document exists until a load, so the handlers bound here have to cope with a null FDoc. The
// bars are child windows, which wxWidgets destroys with their parent; that is why the destructor
// does not delete them.
THtWxDocumentView::THtWxDocumentView(wxWindow* Parent, wxWindowID Id,
                                     const THtCanvasClass* CanvasClass)
    : wxWindow(Parent, Id, wxDefaultPosition, wxDefaultSize,
               wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      FCanvasClass(CanvasClass ? CanvasClass : &CairoCanvasClass()) {
  if (WxEngineConfig().Binding().Name() != u"wx") InstallWxLayoutBinding(WxEngineConfig());
  // Tells wxWidgets that the paint handler covers the whole background, so nothing is erased
  // beforehand and repaints do not flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  FVBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  FHBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
  FVBar->Hide();
  FHBar->Hide();
  // The metric is negative where the platform does not know it; 15 pixels then stand in.
  const int t = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  FBarSize = t > 0 ? t : 15;
  for (wxScrollBar* bar : {FVBar, FHBar})
    for (const auto& type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
          wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
      bar->Bind(type, &THtWxDocumentView::OnBarScroll, this);
  Bind(wxEVT_PAINT, &THtWxDocumentView::OnPaint, this);
  Bind(wxEVT_SIZE, &THtWxDocumentView::OnSizeEvent, this);
  for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
                           wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                           wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
    Bind(type, &THtWxDocumentView::OnMouse, this);
  // wxWidgets requires a window that captures the mouse to handle the loss of that capture.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &THtWxDocumentView::OnCaptureLost, this);
  FTimer = std::make_unique<TWxRepaintTimer>(*this);
  // A tick every 16 ms allows about 60 repaints a second.
  FTimer->Start(16);
}

// The flag is cleared first, so calls still queued find it false and do nothing. The timer stops
// before the document goes, because its Notify reads the document.
THtWxDocumentView::~THtWxDocumentView() {
  *FAlive = false;
  if (FTimer) FTimer->Stop();
  if (HasCapture()) ReleaseMouse();
  // The document goes first, while this window (the host of its widgets) lives.
  FDoc.reset();
  if (FPicture) cairo_surface_destroy(FPicture);
}

// Puts an empty document with its callbacks wired in place of the old one; the caller still has to
// parse and lay out. A held press and the scroll position belong to the old page and are dropped
// with it.
void THtWxDocumentView::NewDocument(const std::string& BaseFile) {
  FDoc.reset();
  FPending = {};
  FScrollX = FScrollY = 0;
  // No client size equals (-1, -1), so if the window has no area yet, a later size or paint event
  // still lays the page out.
  FLaidOutSize = wxSize(-1, -1);
  THtEngineConfig& config = WxEngineConfig();
  config.Start();
  FDoc = std::make_unique<THtDocument>(FCanvasClass, false, &config);
  THtDocument& d = *FDoc;
  std::error_code ec;
  std::filesystem::path base;
  if (!BaseFile.empty()) {
    base = std::filesystem::absolute(std::filesystem::u8path(BaseFile), ec);
    if (ec) base = std::filesystem::u8path(BaseFile);
    d.CurrentFile = Utf8ToString(base.string());
  }
  // For "/a/b/page.html" resources resolve against "/a/b"; without a base file they resolve
  // against the current directory.
  const std::filesystem::path folder =
      base.empty() ? std::filesystem::current_path(ec) : base.parent_path();
  d.Control = this;
  d.DefaultBackgroundColor = 0xFFFFFFFFu;
  d.BackgroundImageLoading = true;
  // Runs on the loader thread: holds copies only, never the view.
  d.OnGetImage = [folder, reader = ReadResource](THtDocument*, StringView Url,
                                                 TElement*) -> TBytes {
    const std::filesystem::path p = LocalPath(Url, folder);
    std::error_code e;
    if (p.empty() || !std::filesystem::is_regular_file(p, e)) return {};
    try {
      if (reader) return reader(p.string());
      // The limit passed is one byte above the maximum, so the size test can tell a file of
      // exactly 268435456 bytes, which is accepted, from a longer one.
      const std::string raw = LoadFileToRaw(Utf8ToString(p.string()), kMaxFileBytes + 1);
      if (raw.size() > kMaxFileBytes) return {};
      return TBytes(raw.begin(), raw.end());
    } catch (const std::exception&) {
      return {};
    }
  };
  // The callbacks hold their own share of the flag, so it can still be read after the view is
  // gone.
  const std::shared_ptr<bool> alive = FAlive;
  d.OnRepaint = [this, alive](THtDocument*) {
    if (wxIsMainThread()) {
      if (FInWheel) FRepaintedInWheel = true;
      if (*alive) Refresh(false);
    } else if (wxTheApp) {
      // Windows may be touched on the GUI thread only. The call is queued on the application,
      // which outlives the view, and the flag is read on the same thread that clears it in the
      // destructor.
      wxTheApp->CallAfter([this, alive] {
        if (*alive) Refresh(false);
      });
    }
  };
  d.OnSizeChanged = [this, alive](THtDocument*) {
    // Posted so that the bars change after the call that reported the new size has returned.
    if (*alive && wxIsMainThread())
      CallAfter([this, alive] {
        if (*alive) UpdateBars();
      });
  };
  // FindLink runs while the lambda's captures are filled, so the posted call carries the URL's
  // text and no pointer to an element that may be gone by then.
  d.OnClick = [this, alive](TElement* Sender) {
    if (!*alive || !Sender) return;
    // Not from inside the document's own event dispatch: the old document goes.
    CallAfter([this, alive, url = FindLink(Sender)] {
      if (*alive && !url.empty()) Navigate(url);
    });
  };
}

// Climbs from the clicked element towards the root, so a click on a picture inside a link finds
// the link. An anchor without href is passed over, and a null element gives an empty string.
String THtWxDocumentView::FindLink(TElement* E) {
  for (; E; E = E->Parent())
    if (AsciiLower(E->Tag()) == u"a" && E->HasAttribute(u"href")) return E->GetAttribute(u"href");
  return String();
}

// Links that do not lead to an existing .html or .htm file are ignored without a message.
// LocalPath cuts the fragment, so "b.html#end" opens b.html at its top and "#end" alone does
// nothing. OnNavigate is asked last, with a path already known to be a file.
void THtWxDocumentView::Navigate(const String& Url) {
  if (!FDoc) return;
  const std::filesystem::path base = FileNameToPath(FDoc->CurrentFile);
  std::filesystem::path p = LocalPath(Url, base.parent_path());
  if (p.empty()) return;
  const String ext = AsciiLower(Utf8ToString(p.extension().string()));
  if (ext != u".html" && ext != u".htm") return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return;
  const std::string path = p.string();
  if (OnNavigate && !OnNavigate(*this, path)) return;
  LoadFile(path);
}

// The file is read and decoded before NewDocument, so a failed read leaves the current page
// untouched. True can come back with Error set: the page is shown although its parsing threw.
bool THtWxDocumentView::LoadFile(const std::string& Path, std::string* Error) {
  std::string bytes;
  try {
    bytes = LoadFileToRaw(Utf8ToString(Path), kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) throw Exception(u"The file is too large");
  } catch (const std::exception& e) {
    if (Error) *Error = e.what();
    return false;
  }
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  String text = DecodeHtmlBytes(bytes, encoding, codepage);
  NewDocument(Path);
  try {
    FDoc->Parse(std::move(text), encoding, codepage);
  } catch (const std::exception& e) {
    // The tree is built; a script that failed is reported and the page shown.
    if (Error) *Error = e.what();
    ReportError(e);
  }
  LayoutDocument();
  Refresh(false);
  if (OnDocumentLoaded) OnDocumentLoaded(*this);
  return true;
}

// Follows LoadFile from NewDocument on. With no result to return, a failed parse is told through
// ReportError alone, and what was built is still laid out and shown.
void THtWxDocumentView::LoadHTML(StringView HTML, const std::string& BaseFile) {
  NewDocument(BaseFile);
  try {
    FDoc->Parse(String(HTML));
  } catch (const std::exception& e) {
    ReportError(e);
  }
  LayoutDocument();
  Refresh(false);
  if (OnDocumentLoaded) OnDocumentLoaded(*this);
}

wxSize THtWxDocumentView::ViewSize() const {
  const wxSize c = GetClientSize();
  return wxSize(std::max(0, c.x - (FVShown ? FBarSize : 0)),
                std::max(0, c.y - (FHShown ? FBarSize : 0)));
}

// Repeats the layout until the bars it needs are the bars it was made for. Take a client of 800 by
// 600 and 15 px bars: a page reporting 800 by 900 needs the vertical bar, and since 800 > 785 the
// horizontal one too. If the second pass reports 785 by 910, the horizontal bar goes again, and
// the third pass confirms the result.
void THtWxDocumentView::LayoutDocument() {
  if (!FDoc) return;
  const wxSize c = GetClientSize();
  // The recorded size stays as it was for a window without area, so the first event with a real
  // size lays out.
  if (c.x <= 0 || c.y <= 0) return;
  // The client size is recorded, not the view port, so showing or hiding a bar does not count as a
  // resize.
  FLaidOutSize = c;
  // A bar that comes or goes changes the view's size: at most one more layout.
  for (int pass = 0; pass < 3; ++pass) {
    const wxSize v = ViewSize();
    if (v.x <= 0 || v.y <= 0) break;
    ++LayoutCount;
    try {
      FDoc->CalcSize(v.x, v.y);
    } catch (const std::exception& e) {
      ReportError(e);
    }
    const bool needV = FDoc->DocumentHeight > v.y + (FHShown ? 0 : 0);
    const bool needH = FDoc->DocumentWidth > c.x - (needV ? FBarSize : 0);
    if (needV == FVShown && needH == FHShown) break;
    // The last pass leaves the flags alone, so they still describe the view port that CalcSize was
    // given.
    if (pass == 2) break;
    FVShown = needV;
    FHShown = needH;
  }
  UpdateBars();
}

// A page 1000 high in a view of 600 scrolls from 0 to 400. A page shorter than the view would give
// a negative limit, which max turns into 0; clamp needs its bounds in order.
void THtWxDocumentView::ClampScroll() {
  const wxSize v = ViewSize();
  const int w = FDoc ? FDoc->DocumentWidth : 0, h = FDoc ? FDoc->DocumentHeight : 0;
  FScrollX = std::clamp(FScrollX, 0, std::max(0, w - v.x));
  FScrollY = std::clamp(FScrollY, 0, std::max(0, h - v.y));
}

// Clamping comes first so that the thumbs are set from valid offsets. The range is at least the
// view's own size, and the page step at least 1 even for an empty view.
void THtWxDocumentView::UpdateBars() {
  if (!FDoc) return;
  ClampScroll();
  const wxSize c = GetClientSize(), v = ViewSize();
  FVBar->SetSize(c.x - FBarSize, 0, FBarSize, v.y);
  FHBar->SetSize(0, c.y - FBarSize, v.x, FBarSize);
  FVBar->SetScrollbar(FScrollY, v.y, std::max(v.y, FDoc->DocumentHeight), std::max(1, v.y));
  FHBar->SetScrollbar(FScrollX, v.x, std::max(v.x, FDoc->DocumentWidth), std::max(1, v.x));
  FVBar->Show(FVShown);
  FHBar->Show(FHShown);
}

void THtWxDocumentView::ScrollTo(int X, int Y) {
  FScrollX = X;
  FScrollY = Y;
  ClampScroll();
  FVBar->SetThumbPosition(FScrollY);
  FHBar->SetThumbPosition(FScrollX);
  Refresh(false);
}

// Scrolling down moves the page up, hence the negated offsets. Exceptions end here, so the callers
// still reach their cairo_restore or cairo_destroy.
void THtWxDocumentView::PaintDocument(cairo_t* Cr, const wxSize& View) {
  const TRect view{0, 0, View.x, View.y};
  try {
    FDoc->Draw(Cr, view, view, float(-FScrollX), float(-FScrollY), 0);
  } catch (const std::exception& e) {
    ReportError(e);
  }
}

// The paint DC has to be created even if nothing gets drawn, or the system considers the window
// still unpainted. A size change that no size event has handled yet is laid out before the view
// port is read.
void THtWxDocumentView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  ++PaintEvents;
  if (GetClientSize() != FLaidOutSize) LayoutDocument();
  const wxSize c = ViewSize();
  auto* cr = static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext());
  if (!cr || !FDoc || c.x <= 0 || c.y <= 0) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    return;
  }
  if (KeepPicture) {
    // The picture is kept between paints and replaced only when the view port changes size.
    if (!FPicture || cairo_image_surface_get_width(FPicture) != c.x ||
        cairo_image_surface_get_height(FPicture) != c.y) {
      if (FPicture) cairo_surface_destroy(FPicture);
      FPicture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.x, c.y);
    }
    cairo_t* pcr = cairo_create(FPicture);
    // The surface still holds the previous paint, so it is filled with opaque white first.
    cairo_set_source_rgb(pcr, 1, 1, 1);
    cairo_paint(pcr);
    PaintDocument(pcr, c);
    cairo_destroy(pcr);
    // Completes pending drawing, so that code reading the pixels through Picture() sees this
    // paint.
    cairo_surface_flush(FPicture);
    cairo_save(cr);
    cairo_set_source_surface(cr, FPicture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  } else {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, c.x, c.y);
    cairo_clip(cr);
    PaintDocument(cr, c);
    cairo_restore(cr);
  }
  // A paint that left work (a picture sized on first use asks for a layout or
  // another paint) is followed by one more.
  const bool left = FDoc->NeedRecalc || FDoc->NeedRepaint;
  const bool complete = !left && FDoc->AllImagesLoaded();
  if (left) {
    const std::shared_ptr<bool> alive = FAlive;
    CallAfter([this, alive] {
      // The flags are read again, since another paint may have settled the work in the meantime.
      if (*alive && FDoc && (FDoc->NeedRecalc || FDoc->NeedRepaint)) Refresh(false);
    });
  }
  if (OnPainted) {
    const std::shared_ptr<bool> alive = FAlive;
    // The handler runs after the paint event, with the completeness found during it. OnPainted is
    // tested again because it may have been cleared while the call waited.
    CallAfter([this, alive, complete] {
      if (*alive && OnPainted) OnPainted(*this, complete);
    });
  }
}

// Unlike the paint event, this neither counts a paint nor posts a follow-up, and it fills the view
// port with white itself.
bool THtWxDocumentView::DrawTo(wxDC& DC) {
  if (GetClientSize() != FLaidOutSize) LayoutDocument();
  auto* cr = DC.GetImpl() ? static_cast<cairo_t*>(DC.GetImpl()->GetCairoContext()) : nullptr;
  const wxSize c = ViewSize();
  if (!cr || !FDoc || c.x <= 0 || c.y <= 0) return false;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, c.x, c.y);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  PaintDocument(cr, c);
  cairo_restore(cr);
  return true;
}

bool THtWxDocumentView::SavePicture(const std::string& File) const {
  return FPicture && cairo_surface_write_to_png(FPicture, File.c_str()) == CAIRO_STATUS_SUCCESS;
}

void THtWxDocumentView::OnSizeEvent(wxSizeEvent& Event) {
  Event.Skip();
  if (GetClientSize() != FLaidOutSize) {
    LayoutDocument();
    Refresh(false);
  }
}

void THtWxDocumentView::OnBarScroll(wxScrollEvent& Event) {
  if (Event.GetEventObject() == FVBar)
    FScrollY = FVBar->GetThumbPosition();
  else
    FScrollX = FHBar->GetThumbPosition();
  ScrollTo(FScrollX, FScrollY);
}

void THtWxDocumentView::Press(int X, int Y, uint32_t Shift) {
  FPressDouble = (Shift & ssDouble) != 0;
  if (OnMouseButton) OnMouseButton(true, X, Y, Shift);
  if (FDoc) FDoc->OnMouseDown(X, Y, true, Shift);
}

void THtWxDocumentView::Release(int X, int Y, uint32_t Shift) {
  // The release of a double click's press ends the double click (its click
  // brings "dblclick").
  if (FPressDouble) Shift |= ssDouble;
  FPressDouble = false;
  if (OnMouseButton) OnMouseButton(false, X, Y, Shift);
  if (FDoc) FDoc->OnMouseDown(X, Y, false, Shift);
}

// The pending press is copied and cleared before delivery, since a handler called by Press may
// lead back here and would deliver it twice. Later mouse events call this first, which keeps the
// document's order of events.
void THtWxDocumentView::FlushPress() {
  if (!FPending.Set) return;
  const TPendingPress p = FPending;
  FPending = {};
  Press(p.X, p.Y, p.Shift);
}

void THtWxDocumentView::ReportError(const std::exception& E) {
  if (OnError)
    OnError(*this, E.what());
  else
    std::fprintf(stderr, "%s\n", E.what());
}

void THtWxDocumentView::OnMouse(wxMouseEvent& Event) {
  try {
    MouseEvent(Event);
  } catch (const std::exception& e) {
    ReportError(e);
  }
}

void THtWxDocumentView::MouseEvent(wxMouseEvent& Event) {
  const wxEventType t = Event.GetEventType();
  const int x = Event.GetX(), y = Event.GetY();
  uint32_t button = 0;
  if (Event.LeftDown() || Event.LeftUp() || Event.LeftDClick())
    button = ssLeft;
  else if (Event.RightDown() || Event.RightUp() || Event.RightDClick())
    button = ssRight;
  else if (Event.MiddleDown() || Event.MiddleUp() || Event.MiddleDClick())
    button = ssMiddle;
  // The button that changed is added by hand: on a release the event's own state no longer shows
  // it as down.
  const uint32_t shift = WxMouseShiftState(Event) | button;
  if (t == wxEVT_MOUSEWHEEL) {
    FlushPress();
    if (!FDoc || Event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    const int rotation = Event.GetWheelRotation();
    const int scrolledBefore = FScrollY;
    FRepaintedInWheel = false;
    FInWheel = true;
    // The flag is saved and cleared, so that finding it set after the call means this notch caused
    // it. A repaint on the GUI thread counts as well. An earlier request is put back afterwards.
    const bool repaintBefore = FDoc->NeedRepaint;
    FDoc->NeedRepaint = false;
    FDoc->OnMouseWheel(WxModifierState(Event), rotation, TPoint{x, y});
    FInWheel = false;
    const bool taken = FRepaintedInWheel || FDoc->NeedRepaint;
    if (repaintBefore) FDoc->NeedRepaint = true;
    if (!taken && rotation != 0) {
      // Multiplied before dividing, since 48 / 120 alone would be 0. From offset 100, a rotation
      // of 120 gives 52 and one of -240 gives 196.
      ScrollTo(FScrollX, FScrollY - rotation * kWheelViewStep / 120);
      // The page moved under a resting pointer, so the document is told the position again to find
      // the element now below it.
      if (FScrollY != scrolledBefore) FDoc->OnMouseMove(x, y, WxMouseShiftState(Event));
    }
    Refresh(false);
    return;
  }
  if (Event.ButtonDown()) {
    FlushPress();
    SetFocus();
    // With the mouse captured, the release arrives even if the pointer has left the window.
    if (!HasCapture()) CaptureMouse();
    FPressButton = button;
    // Held until the events queued now are handled: a double click may follow.
    FPending = TPendingPress{true, x, y, shift};
    const std::shared_ptr<bool> alive = FAlive;
    CallAfter([this, alive] {
      if (*alive) FlushPress();
    });
    return;
  }
  if (Event.ButtonDClick()) {
    // The held press is the first half of this double click, so it is marked and delivered once.
    // At another position, or with nothing held, the double click is delivered as a press of its
    // own.
    if (FPending.Set && FPending.X == x && FPending.Y == y) {
      FPending.Shift |= ssDouble;
      FlushPress();
    } else {
      FlushPress();
      if (!HasCapture()) CaptureMouse();
      FPressButton = button;
      Press(x, y, shift | ssDouble);
    }
    return;
  }
  if (Event.ButtonUp()) {
    FlushPress();
    if (HasCapture()) ReleaseMouse();
    // Cleared so that a capture lost later is not taken for a second release.
    FPressButton = 0;
    Release(x, y, shift);
    return;
  }
  FlushPress();
  if (!FDoc) return;
  if (t == wxEVT_LEAVE_WINDOW) {
    // During a drag the pointer may leave the window; the document keeps the last position instead
    // of losing its hover.
    if (HasCapture()) return;
    FDoc->OnMouseMove(-1, -1, WxMouseShiftState(Event));
    return;
  }
  FDoc->OnMouseMove(x, y, WxMouseShiftState(Event));
}

// With no button down there is nothing to release. Otherwise the release goes to the pointer's
// present position, converted to client coordinates, and carries the button without keyboard
// modifiers.
void THtWxDocumentView::OnCaptureLost(wxMouseCaptureLostEvent&) {
  FlushPress();
  if (!FPressButton) return;
  const wxPoint p = ScreenToClient(wxGetMousePosition());
  const uint32_t button = FPressButton;
  FPressButton = 0;
  Release(p.x, p.y, button);
}

}  // namespace ht
