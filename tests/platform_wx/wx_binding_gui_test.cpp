// The wxWidgets binding in real widgets: hosted controls of a form page, the
// scroll bars of a scroll box, cursors, colours and posts, driven with xdotool
// on the tests' own display.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/vlbox.h>

#include <cairo.h>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/values/format_settings.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/forms/form_elements.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/wx/wx_document_view.h"
#include "platform/wx/wx_hosted_controls.h"
#include "platform/wx/wx_layout_binding.h"
#include "wx_test_util.h"

namespace ht {
namespace {

using wxtest::RunFor;
using wxtest::RunUntil;
using wxtest::Xdo;

// Records the element events a document's markup names ("on" + event attributes).
class TRecordingAdapter : public THtScriptAdapter {
 public:
  struct TEvent {
    std::string Name;
    std::string Id;
    std::string Value;
  };
  std::vector<TEvent> Events;
  void Run(TElement* Element, StringView Event, StringView) override {
    TEvent e{StringToUtf8(Event), Element ? StringToUtf8(Element->GetAttribute(u"id")) : "", ""};
    if (auto* in = dynamic_cast<TBaseInputElement*>(Element)) e.Value = StringToUtf8(in->Value());
    Events.push_back(e);
  }
  int Count(const std::string& Name, const std::string& Id) const {
    int n = 0;
    for (const TEvent& e : Events) n += e.Name == Name && e.Id == Id;
    return n;
  }
};

const char16_t* kFormPage =
    u"<html><body style='margin:8px;font-family:Arial;font-size:13px'>"
    u"<p><input id=i1 value='abc' onchange='x' onblur='x' style='width:150px;height:34px'></p>"
    u"<p><input id=i2 type=password placeholder='pin'></p>"
    u"<p><input id=i3 type=number maxvalue='9' value='3'></p>"
    u"<p><input id=i4 type=date value='01.02.2026'></p>"
    u"<p><select id=s1><option>a</option><option selected>b</option></select></p>"
    u"<p><select id=s2 size=3 multiple><option>x</option><option selected>y</option>"
    u"<option>z</option></select></p>"
    u"<p><textarea id=t1 cols=40 style='font-size:16px'>memo</textarea></p>"
    u"<p><control name='Edit1'></control></p>"
    u"<div id=box style='width:200px;height:100px;overflow:auto' onscroll='x'>"
    u"<div style='height:400px;background:#8c8'>tall</div></div>"
    u"</body></html>";

// A frame with the document's host panel and, in another panel, an edit "edit1".
class WxBindingGui : public testing::Test {
 protected:
  void SetUp() override {
    Saved = DefaultFormatSettings();
    FormatSettings fs = FormatSettings::Invariant();
    fs.ShortDateFormat = u"dd.mm.yyyy";
    fs.DateSeparator = u'.';
    fs.LongTimeFormat = u"hh:nn:ss";
    SetDefaultFormatSettings(fs);
    Frame = new wxFrame(nullptr, wxID_ANY, "binding", wxPoint(0, 0), wxSize(900, 900));
    Host = new wxPanel(Frame, wxID_ANY, wxPoint(0, 0), wxSize(700, 900));
    Other = new wxPanel(Frame, wxID_ANY, wxPoint(700, 0), wxSize(200, 900));
    Found = new wxTextCtrl(Other, wxID_ANY, "found", wxPoint(5, 5), wxSize(120, 28), 0,
                           wxDefaultValidator, "edit1");
    Frame->Show();
    RunFor(300);
    wxtest::FocusWindow("binding");
  }
  void TearDown() override {
    Doc.reset();
    if (Frame) Frame->Destroy();
    RunFor(50);
    SetDefaultFormatSettings(Saved);
  }
  // The page on the Cairo canvas, hosted by Host, laid out and painted once.
  void Load(const char16_t* Html) {
    WxEngineConfig().Start();
    Doc = std::make_unique<THtDocument>(&CairoCanvasClass(), false, &WxEngineConfig());
    Doc->Control = Host;
    // Repaints are the host's: it repaints the panel.
    Doc->OnRepaint = [this](THtDocument*) { Host->Refresh(); };
    Doc->SetScriptAdapter(&Adapter);
    Doc->Parse(Html);
    Paint();
  }
  void Paint() {
    const wxSize c = Host->GetClientSize();
    Doc->CalcSize(c.x, c.y);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.x, c.y);
    cairo_t* cr = cairo_create(s);
    Doc->Draw(cr, TRect{0, 0, c.x, c.y}, TRect{0, 0, c.x, c.y}, 0, 0, 0);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    RunFor(50);
  }
  template <class T>
  T* Widget(const char16_t* Id) {
    TElement* e = Doc->GetElementbyId(Id);
    IHtHostedControl* c = nullptr;
    if (auto* in = dynamic_cast<TInputElement*>(e)) c = in->Control();
    if (auto* s = dynamic_cast<TSelectElement*>(e)) c = s->Control();
    if (auto* t = dynamic_cast<TTextAreaElement*>(e)) c = t->Control();
    return dynamic_cast<T*>(WxControlWidget(c));
  }
  wxScrollBar* VerticalBar() {
    for (wxWindow* w : Host->GetChildren())
      if (auto* b = dynamic_cast<wxScrollBar*>(w); b && b->IsVertical() && b->IsShown()) return b;
    return nullptr;
  }

  FormatSettings Saved;
  wxFrame* Frame = nullptr;
  wxPanel* Host = nullptr;
  wxPanel* Other = nullptr;
  wxTextCtrl* Found = nullptr;
  TRecordingAdapter Adapter;
  std::unique_ptr<THtDocument> Doc;
};

TEST_F(WxBindingGui, FormPageHostsWidgetsWithTheirState) {
  Load(kFormPage);
  auto* edit = Widget<wxTextCtrl>(u"i1");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetValue(), "abc");
  EXPECT_EQ(edit->GetParent(), Host);
  EXPECT_TRUE(edit->IsShown());
  auto* pin = Widget<wxTextCtrl>(u"i2");
  ASSERT_NE(pin, nullptr);
  EXPECT_TRUE(pin->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(pin->GetHint(), "pin");
  auto* number = Widget<wxSpinCtrlDouble>(u"i3");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->GetMax(), 9);
  EXPECT_EQ(number->GetValue(), 3);
  auto* date = Widget<wxDatePickerCtrl>(u"i4");
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->GetValue().FormatISODate(), "2026-02-01");
  auto* choice = Widget<wxChoice>(u"s1");
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->GetSelection(), 1);
  EXPECT_EQ(choice->GetStringSelection(), "b");
  auto* list = Widget<wxVListBox>(u"s2");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->HasMultipleSelection());
  EXPECT_TRUE(list->IsSelected(1));
  EXPECT_FALSE(list->IsSelected(0));
  auto* memo = Widget<wxTextCtrl>(u"t1");
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->IsMultiLine());
  EXPECT_EQ(memo->GetValue(), "memo");
  EXPECT_NEAR(memo->GetSize().x, 320, 1);
  // The edit of the other panel moved into the host, not owned.
  EXPECT_EQ(Found->GetParent(), Host);
  EXPECT_TRUE(Found->IsShown());
  // The scroll box's bar.
  wxScrollBar* bar = VerticalBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetRange(), 400);
  EXPECT_EQ(bar->GetThumbSize(), 100);
  EXPECT_EQ(bar->GetSize().x, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, Host) > 0
                                  ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, Host)
                                  : bar->GetSize().x);
}

TEST_F(WxBindingGui, WidgetBoundsEqualTheHeadlessRecords) {
  Load(kFormPage);
  // The same page in a configuration of the role's traits on the headless binding.
  THtEngineConfig headless{std::make_unique<THtHeadlessBinding>(WxBindingTraits())};
  headless.Start();
  int hostMark = 0;
  THtDocument other(&CairoCanvasClass(), false, &headless);
  other.Control = &hostMark;
  other.Parse(kFormPage);
  const wxSize c = Host->GetClientSize();
  other.CalcSize(c.x, c.y);
  // The inputs; the drop-down, the list and the memo below them take the
  // widget's own size, item and line heights, which the headless binding has not.
  // Each widget fills its field's content box: the default sheet's frame of a
  // field (its border and paddings) is drawn by the page around it. A field of
  // automatic height is as high as its widget, and a GTK entry without its own
  // frame is lower than the headless binding's, so below the first field
  // (whose height is declared) the rows stand where the page's own boxes put
  // them.
  for (const char16_t* id : {u"i1", u"i2", u"i3", u"i4"}) {
    SCOPED_TRACE(StringToUtf8(id));
    wxWindow* w = Widget<wxWindow>(id);
    ASSERT_NE(w, nullptr);
    TElement* e = other.GetElementbyId(id);
    TElement* own = Doc->GetElementbyId(id);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(own, nullptr);
    const TRectF b = e->InnerRect();
    const TRectF ob = own->InnerRect();
    const float left = b.Left + e->GetRealLeft(), top = b.Top + e->GetRealTop();
    const wxRect r = w->GetRect();
    EXPECT_NEAR(r.x, left, 1);
    EXPECT_NEAR(r.width, b.Width(), 1);
    EXPECT_NEAR(r.y, ob.Top + own->GetRealTop(), 1);
    if (id == std::u16string_view(u"i1")) EXPECT_NEAR(r.y, top, 1);
  }
  other.Control = nullptr;
}

// A drop-down of short choices is as large as GTK needs to show its choice
// (its arrow and frame take more than the engine's 24 pixels), and the box it
// sits in is as large as the widget.
TEST_F(WxBindingGui, ADropDownIsAsLargeAsItsContentNeeds) {
  Load(kFormPage);
  auto* choice = Widget<wxChoice>(u"s1");
  ASSERT_NE(choice, nullptr);
  const wxSize best = choice->GetBestSize();
  const wxRect r = choice->GetRect();
  EXPECT_GE(r.width, best.x);
  EXPECT_GE(r.height, best.y);
  EXPECT_GT(r.width, 13 + 24 + 2) << "wider than the choice's text and the engine's room";
  TElement* s1 = Doc->GetElementbyId(u"s1");
  ASSERT_NE(s1, nullptr);
  EXPECT_NEAR(s1->InnerWidth, r.width, 1);
  EXPECT_NEAR(s1->InnerHeight, r.height + 2, 1);
}

TEST_F(WxBindingGui, TypingGivesChangeEventsAndTabBlurs) {
  Load(kFormPage);
  auto* edit = Widget<wxTextCtrl>(u"i1");
  ASSERT_NE(edit, nullptr);
  const wxRect r = edit->GetRect();
  // The pointer over the input's end; the keyboard focus given by code (a click
  // on a GTK entry does not move the focus on a display without a window manager).
  wxtest::MoveTo(Host, r.GetRight() - 5, r.y + r.height / 2);
  edit->SetFocus();
  RunFor(100);
  edit->SetInsertionPointEnd();
  Xdo("type --delay 30 xyz");
  ASSERT_TRUE(RunUntil([&] { return Adapter.Count("change", "i1") >= 3; }, 3000));
  EXPECT_EQ(Adapter.Count("change", "i1"), 3);
  std::string last;
  for (const auto& e : Adapter.Events)
    if (e.Name == "change" && e.Id == "i1") last = e.Value;
  EXPECT_EQ(last, "abcxyz");
  Xdo("key Tab");
  EXPECT_TRUE(RunUntil([&] { return Adapter.Count("blur", "i1") >= 1; }, 3000));
}

TEST_F(WxBindingGui, MovingTheBarScrollsAndCodeSendsNoEvent) {
  Load(kFormPage);
  wxScrollBar* bar = VerticalBar();
  ASSERT_NE(bar, nullptr);
  TElement* box = Doc->GetElementbyId(u"box");
  ASSERT_NE(box, nullptr);
  const wxRect r = bar->GetRect();
  // A click in the trough below the thumb pages down.
  wxtest::MoveTo(Host, r.x + r.width / 2, r.GetBottom() - r.height / 4);
  Xdo("click 1");
  RunFor(300);
  EXPECT_GT(box->ScrollTop(), 0);
  const int scrolls = Adapter.Count("scroll", "box");
  EXPECT_GE(scrolls, 1);
  EXPECT_EQ(bar->GetThumbPosition(), box->ScrollTop());
  box->SetScrollTop(0);
  RunFor(100);
  EXPECT_EQ(bar->GetThumbPosition(), 0);
  EXPECT_EQ(Adapter.Count("scroll", "box"), scrolls);
}

TEST_F(WxBindingGui, ClosingTheDocumentFreesTheFoundEditOnceByItsOwner) {
  Load(kFormPage);
  wxWeakRef<wxTextCtrl> found = Found;
  Doc.reset();
  RunFor(50);
  // The document let it go; the frame owns it and frees it with itself.
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetParent(), Host);
  Frame->Destroy();
  Frame = nullptr;
  RunFor(100);
  EXPECT_FALSE(found);
}

TEST_F(WxBindingGui, ClosingTheFrameUnderALiveDocumentLeavesItSafe) {
  // The frame goes first, with the widgets, the found edit and the bars in it;
  // the document lets go of what is gone, paints, scrolls and closes safely.
  Load(kFormPage);
  ASSERT_NE(VerticalBar(), nullptr);
  wxWeakRef<wxTextCtrl> found = Found;
  Frame->Close(true);
  Frame = nullptr;
  Host = nullptr;
  RunFor(150);
  EXPECT_FALSE(found);
  // The host is gone: its document paints nowhere now (and never into the
  // context of the last paint, which its host freed).
  Doc->Control = nullptr;
  Doc->OnRepaint = [](THtDocument*) {};
  TElement* box = Doc->GetElementbyId(u"box");
  ASSERT_NE(box, nullptr);
  box->SetScrollTop(50);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 300);
  cairo_t* cr = cairo_create(s);
  Doc->Draw(cr, TRect{0, 0, 300, 300}, TRect{0, 0, 300, 300}, 0, 0, 0);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  Doc.reset();
  RunFor(50);
}

TEST_F(WxBindingGui, ARepaintAfterTheHostsPaintAsksTheHostToPaintAgain) {
  // The host paints the document itself from its paint handler, into the Cairo
  // context of that paint, and sets no OnRepaint: a repaint afterwards must not
  // draw into that context (GTK frees it when the paint ends; AddressSanitizer
  // sees any use).
  WxEngineConfig().Start();
  Doc = std::make_unique<THtDocument>(&CairoCanvasClass(), false, &WxEngineConfig());
  Doc->Control = Host;
  Doc->SetScriptAdapter(&Adapter);
  Doc->Parse(kFormPage);
  int paints = 0;
  Host->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
    wxPaintDC dc(Host);
    auto* cr = static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext());
    if (!cr || !Doc) return;
    const wxSize c = Host->GetClientSize();
    Doc->CalcSize(c.x, c.y);
    Doc->Draw(cr, TRect{0, 0, c.x, c.y}, TRect{0, 0, c.x, c.y}, 0, 0, 0);
    ++paints;
  });
  Host->Refresh();
  ASSERT_TRUE(RunUntil([&] { return paints >= 1; }, 3000));
  RunFor(50);
  EXPECT_EQ(Doc->Scene.Canvas, nullptr);
  // Asked directly, and through a scroll from code (which repaints the box).
  const int before = paints;
  Doc->Repaint();
  EXPECT_TRUE(Doc->NeedRepaint);
  EXPECT_EQ(paints, before);
  ASSERT_TRUE(RunUntil([&] { return paints > before; }, 3000));
  EXPECT_FALSE(Doc->NeedRepaint);
  TElement* box = Doc->GetElementbyId(u"box");
  ASSERT_NE(box, nullptr);
  const int scrolled = paints;
  box->SetScrollTop(50);
  ASSERT_TRUE(RunUntil([&] { return paints > scrolled; }, 3000));
  EXPECT_EQ(box->ScrollTop(), 50);
  // A repaint asked from another thread reaches the host on the GUI thread.
  const int posted = paints;
  std::thread([&] { WxEngineConfig().Binding().InvalidateHost(Host); }).join();
  ASSERT_TRUE(RunUntil([&] { return paints > posted; }, 3000));
  // Without its host the document paints nowhere: the last paint's context is
  // not kept.
  Doc->Control = nullptr;
  Doc->Repaint();
  EXPECT_FALSE(Doc->NeedRepaint);
  Doc.reset();
  // The handler counts into this test's frame: the frame goes first.
  Frame->Destroy();
  Frame = nullptr;
  RunFor(50);
}

// --- cursors, colours, posts

TEST(WxBinding, HighlightIsTheSystemHighlight) {
  THtWxBinding b;
  const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  EXPECT_EQ(b.HighlightColor(),
            0xFF000000u | uint32_t(c.Red()) << 16 | uint32_t(c.Green()) << 8 | uint32_t(c.Blue()));
  bool found = false;
  EXPECT_EQ(b.SystemColor(u"Highlight", found), b.HighlightColor());
  EXPECT_TRUE(found);
  b.SystemColor(u"nosuchcolour", found);
  EXPECT_FALSE(found);
  const wxColour t = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  EXPECT_EQ(b.SysColor(14),
            uint32_t(t.Red()) | uint32_t(t.Green()) << 8 | uint32_t(t.Blue()) << 16);
  EXPECT_EQ(b.StyleColor(kClHighlight), kNoStyleColor);
}

TEST(WxBinding, ThousandPostsFromAWorkerRunInOrderOnTheGuiThread) {
  THtWxBinding b;
  std::vector<int> seen;
  std::atomic<int> offThread{0};
  const std::thread::id gui = std::this_thread::get_id();
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i)
      b.PostToMainThread([&, i] {
        if (std::this_thread::get_id() != gui) ++offThread;
        seen.push_back(i);
      });
  });
  worker.join();
  ASSERT_TRUE(RunUntil([&] { return seen.size() == 1000; }, 5000));
  EXPECT_EQ(offThread.load(), 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[size_t(i)], i);
}

TEST(WxBinding, APostForADestroyedHostDoesNothing) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "post");
  auto* view = new THtWxDocumentView(frame);
  view->LoadHTML(u"<p>x</p>");
  frame->Show();
  RunFor(100);
  int ran = 0;
  std::weak_ptr<THtDocument*> alive = view->Document()->AliveToken();
  WxEngineConfig().Binding().PostToMainThread([alive, &ran] {
    if (auto d = alive.lock()) {
      (*d)->Repaint();
      ++ran;
    }
  });
  // The view (the document's host) goes at once, its frame later.
  view->Destroy();
  frame->Destroy();
  RunFor(200);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(alive.expired());
}

TEST(WxBinding, HostClosingFollowsDeletion) {
  THtWxBinding b;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "closing");
  auto* panel = new wxPanel(frame);
  EXPECT_FALSE(b.HostClosing(panel));
  EXPECT_FALSE(b.HostInDesignMode(panel));
  bool closing = false;
  panel->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& E) {
    if (E.GetWindow() == panel) closing = b.HostClosing(panel);
    E.Skip();
  });
  delete frame;
  EXPECT_TRUE(closing);
}

TEST(WxBinding, BitmapFilesGoThroughTheCairoClass) {
  THtWxBinding b;
  const std::string dir = wxtest::TempDir();
  std::unique_ptr<THtBitmap> bmp = CairoCanvasClass().CreateBitmap(7, 5, false);
  bmp->FillRect(TRect{0, 0, 7, 5}, 0xFF112233u);
  const String file = Utf8ToString(dir + "/b.png");
  ASSERT_TRUE(b.SaveBitmapFile(*bmp, file));
  std::unique_ptr<THtBitmap> back = b.LoadBitmapFile(CairoCanvasClass(), file);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width(), 7);
  EXPECT_EQ(back->Height(), 5);
  EXPECT_EQ(b.LoadBitmapFile(CairoCanvasClass(), Utf8ToString(dir + "/missing.png")), nullptr);
}

}  // namespace
}  // namespace ht
