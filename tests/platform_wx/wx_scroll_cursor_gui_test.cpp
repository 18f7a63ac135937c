// A document painted on its host panel, driven with xdotool: dragging a
// scroll box's thumb scrolls the box by what the bar says, and only the bar
// and the box change on screen; the engine's cursors (a link's hand, a
// resizable edge's split) reach the window under the pointer.
#include <gtest/gtest.h>
#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/timer.h>

#include <cairo.h>
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/script_adapter.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/wx/wx_layout_binding.h"
#include "wx_test_util.h"

namespace ht {
namespace {

using wxtest::RunFor;
using wxtest::RunUntil;
using wxtest::TShot;
using wxtest::Xdo;

// The scroll tops the box had at each of its "scroll" events.
class TScrollAdapter : public THtScriptAdapter {
 public:
  std::vector<float> Tops;
  void Run(TElement* Element, StringView Event, StringView) override {
    if (Event == u"scroll" && Element) Tops.push_back(Element->ScrollTop());
  }
  void RunFunction(TElement*, THtScriptObject) override {}
  void AddScript(StringView, StringView) override {}
};

// A 200 x 100 scroll box over 40 rows of 10 px, row I in red I x 6.
std::u16string StripedPage() {
  std::string rows;
  char buf[96];
  for (int i = 0; i < 40; ++i) {
    std::snprintf(buf, sizeof buf, "<div style='height:10px;background:#%02x%02x%02x'></div>",
                  i * 6, 200, 255 - i * 6);
    rows += buf;
  }
  return Utf8ToString(
      "<html><body style='margin:0;background:#fff'>"
      "<div style='height:40px'></div>"
      "<div id=box style='margin-left:30px;width:200px;height:100px;overflow:auto' "
      "onscroll='x'>" +
      rows +
      "</div>"
      "<p style='margin:20px 30px'><a id=go href='#x' "
      "style='cursor:pointer;display:inline-block'>a link</a></p>"
      "<div id=pane style='margin-left:30px;width:150px;height:60px;overflow:auto;"
      "resize:horizontal;background:#ccc'>pane</div>"
      "</body></html>");
}

// The cursor the display shows over the window under the pointer, as a GDK
// cursor type (-1: none set). GDK is wxWidgets' own toolkit, already loaded.
int CursorTypeUnderPointer() {
  using Fn0 = void* (*)();
  using Fn1 = void* (*)(void*);
  using FnAt = void* (*)(void*, int*, int*);
  using FnType = int (*)(void*);
  auto sym = [](const char* Name) { return dlsym(RTLD_DEFAULT, Name); };
  auto display = reinterpret_cast<Fn0>(sym("gdk_display_get_default"));
  auto seat = reinterpret_cast<Fn1>(sym("gdk_display_get_default_seat"));
  auto pointer = reinterpret_cast<Fn1>(sym("gdk_seat_get_pointer"));
  auto at = reinterpret_cast<FnAt>(sym("gdk_device_get_window_at_position"));
  auto cursor = reinterpret_cast<Fn1>(sym("gdk_window_get_cursor"));
  auto parent = reinterpret_cast<Fn1>(sym("gdk_window_get_parent"));
  auto type = reinterpret_cast<FnType>(sym("gdk_cursor_get_cursor_type"));
  if (!display || !seat || !pointer || !at || !cursor || !parent || !type) return -2;
  void* d = display();
  void* p = d ? pointer(seat(d)) : nullptr;
  if (!p) return -2;
  int x = 0, y = 0;
  for (void* w = at(p, &x, &y); w; w = parent(w))
    if (void* c = cursor(w)) return type(c);
  return -1;
}

int CursorType(wxStockCursor Id) {
  using FnType = int (*)(void*);
  auto type = reinterpret_cast<FnType>(dlsym(RTLD_DEFAULT, "gdk_cursor_get_cursor_type"));
  const wxCursor c(Id);
  return type && c.GetCursor() ? type(c.GetCursor()) : -3;
}

class WxScrollCursorGui : public testing::Test {
 protected:
  void SetUp() override {
    Frame = new wxFrame(nullptr, wxID_ANY, "painted", wxPoint(0, 0), wxSize(500, 400));
    Host = new wxPanel(Frame, wxID_ANY, wxPoint(0, 0), wxSize(500, 400));
    // The host paints the document and hands it the pointer's moves, as a
    // document view does.
    Host->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(Host);
      auto* cr = static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext());
      const wxSize c = Host->GetClientSize();
      if (!cr || !Doc || c.x <= 0 || c.y <= 0) return;
      if (Doc->NeedRecalc) Doc->CalcSize(c.x, c.y);
      Doc->Draw(cr, TRect{0, 0, c.x, c.y}, TRect{0, 0, c.x, c.y}, 0, 0, 0);
    });
    for (const auto& type : {wxEVT_MOTION, wxEVT_ENTER_WINDOW})
      Host->Bind(type, [this](wxMouseEvent& E) {
        if (Doc) Doc->OnMouseMove(E.GetX(), E.GetY(), 0);
        E.Skip();
      });
    // A document that needs a repaint gets one (a scroll box scrolled by its bar).
    Timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (Doc && Doc->NeedRepaint) Host->Refresh();
    });
    Timer.Start(16);
    Frame->Show();
    RunFor(300);
    wxtest::FocusWindow("painted");
  }
  void TearDown() override {
    Timer.Stop();
    Doc.reset();
    if (Frame) Frame->Destroy();
    RunFor(50);
  }
  void Load(const std::u16string& Html) {
    WxEngineConfig().Start();
    Doc = std::make_unique<THtDocument>(&CairoCanvasClass(), false, &WxEngineConfig());
    Doc->Control = Host;
    Doc->OnRepaint = [this](THtDocument*) { Host->Refresh(); };
    Doc->SetScriptAdapter(&Adapter);
    Doc->Parse(Html);
    const wxSize c = Host->GetClientSize();
    Doc->CalcSize(c.x, c.y);
    Host->Refresh();
    RunFor(300);
  }
  wxScrollBar* VerticalBar() {
    for (wxWindow* w : Host->GetChildren())
      if (auto* b = dynamic_cast<wxScrollBar*>(w); b && b->IsVertical() && b->IsShown()) return b;
    return nullptr;
  }
  // The element's border box in the host's client area.
  wxRect Box(const char16_t* Id) {
    TElement* e = Doc->GetElementbyId(Id);
    const TRectF b = e->BorderRect();
    return wxRect(int(b.Left + e->GetRealLeft()), int(b.Top + e->GetRealTop()), int(b.Width()),
                  int(b.Height()));
  }
  // The host's client area on screen.
  TShot Shot(const std::string& File) {
    const wxPoint at = Host->ClientToScreen(wxPoint(0, 0));
    return TShot(File, wxRect(at, Host->GetClientSize()));
  }

  wxFrame* Frame = nullptr;
  wxPanel* Host = nullptr;
  wxTimer Timer;
  TScrollAdapter Adapter;
  std::unique_ptr<THtDocument> Doc;
};

// The scroll top the screen shows in the striped box: from where the first
// row change below the box's top lies.
int ShownScrollTop(const TShot& S, const wxRect& Box) {
  const int x = Box.x + 20;
  const int first = int((S.At(x, Box.y) >> 16) & 0xFF) / 6;
  for (int y = Box.y + 1; y < Box.y + 12 && y < S.Height(); ++y)
    if (int((S.At(x, y) >> 16) & 0xFF) / 6 != first) return (first + 1) * 10 - (y - Box.y);
  return -1;
}

TEST_F(WxScrollCursorGui, DraggingTheThumbScrollsTheBoxByWhatTheBarShows) {
  Load(StripedPage());
  wxScrollBar* bar = VerticalBar();
  ASSERT_NE(bar, nullptr);
  TElement* box = Doc->GetElementbyId(u"box");
  const wxRect boxRect = Box(u"box");
  const std::string dir = wxtest::TempDir();
  const TShot before = Shot(dir + "/before.png");
  ASSERT_TRUE(before.Ok());
  EXPECT_EQ(ShownScrollTop(before, boxRect), 0);

  // Press on the thumb (at the trough's top), drag it 40 px down in steps.
  const wxRect r = bar->GetRect();
  const wxPoint p = wxtest::OnScreen(Host, r.x + r.width / 2, r.y + 8);
  std::string drag = "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                     " sleep 0.2 mousedown 1 sleep 0.2";
  for (int dy = 10; dy <= 40; dy += 10)
    drag += " mousemove " + std::to_string(p.x) + " " + std::to_string(p.y + dy) + " sleep 0.15";
  drag += " mouseup 1";
  Xdo(drag);
  RunFor(400);

  const float top = box->ScrollTop();
  // 40 px of thumb: 300 px of range over the trough left beside the thumb
  // (less than the box's 100 px), more than three a pixel.
  EXPECT_GE(top, 120);
  EXPECT_LE(top, 300);
  EXPECT_EQ(bar->GetThumbPosition(), int(top));
  // One "scroll" a change, each at a new place, the last at the end.
  ASSERT_FALSE(Adapter.Tops.empty());
  for (size_t i = 1; i < Adapter.Tops.size(); ++i) EXPECT_NE(Adapter.Tops[i], Adapter.Tops[i - 1]);
  EXPECT_EQ(Adapter.Tops.back(), top);

  const TShot after = Shot(dir + "/after.png");
  ASSERT_TRUE(after.Ok());
  // The rows moved up by the scroll top.
  EXPECT_EQ(ShownScrollTop(after, boxRect), int(top));
  // Nothing else on screen changed: every differing pixel is inside the box
  // (its bar sits in it) or on the bar.
  const wxRect inside = boxRect.Union(r);
  int outside = 0, changed = 0;
  for (int y = 0; y < before.Height() && y < after.Height(); ++y)
    for (int x = 0; x < before.Width() && x < after.Width(); ++x)
      if (before.At(x, y) != after.At(x, y)) {
        ++changed;
        outside += !inside.Contains(x, y);
      }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(outside, 0);

  // From code: the thumb follows, no event.
  const size_t events = Adapter.Tops.size();
  box->SetScrollTop(0);
  RunFor(100);
  EXPECT_EQ(bar->GetThumbPosition(), 0);
  EXPECT_EQ(Adapter.Tops.size(), events);
}

TEST_F(WxScrollCursorGui, TheEnginesCursorsReachTheWindowUnderThePointer) {
  Load(StripedPage());
  const wxRect go = Box(u"go"), pane = Box(u"pane");
  const struct {
    const char* Where;
    wxPoint At;
    THtCursor Engine;
    wxStockCursor Wx;
  } cases[] = {
      {"a cursor:pointer link", wxPoint(go.x + go.width / 2, go.y + go.height / 2),
       THtCursor::hcPointer, wxCURSOR_HAND},
      // 3 px inside the resizable right edge.
      {"the resizable edge", wxPoint(pane.GetRight() - 2, pane.y + pane.height / 2),
       THtCursor::hcHSplit, wxCURSOR_SIZEWE},
      {"plain text", wxPoint(pane.x + 60, pane.y + pane.height / 2), THtCursor::hcDefault,
       wxCURSOR_ARROW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    // Two steps onto the point: the display server sometimes drops a single
    // jump's motion; the pointer's arrival may come as an enter and its
    // motion a moment later.
    wxtest::MoveTo(Host, c.At.x - 1, c.At.y);
    wxtest::MoveTo(Host, c.At.x, c.At.y);
    // GTK hands motion over when a frame is drawn: one is asked for meanwhile.
    RunUntil(
        [&] {
          Host->Refresh();
          return Doc->HostCursor == c.Engine;
        },
        1500);
    EXPECT_EQ(Doc->HostCursor, c.Engine);
    const int want = CursorType(c.Wx);
    ASSERT_GE(want, 0);
    EXPECT_EQ(CursorTypeUnderPointer(), want);
  }
}

}  // namespace
}  // namespace ht
