// The wxWidgets binding's owner-drawn list, the edit settings the engine gives
// its widgets (alignment, colours, frame, number and date kinds) and key downs
// from every widget, on the tests' own display.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/vlbox.h>

#include <cairo.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/forms/form_elements.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/wx/wx_hosted_controls.h"
#include "platform/wx/wx_layout_binding.h"
#include "wx_test_util.h"

namespace ht {
namespace {

using wxtest::RunFor;
using wxtest::RunUntil;
using wxtest::Xdo;

using wxtest::TShot;

// Checks real wx widgets that come from parsed HTML or straight from the form control factory,
// through their own getters, xdotool input and pixels grabbed from the display. The fixture puts a
// panel in a frame; Load parses a page into a document attached to that panel, and Paint lays it
// out at the panel's size. Control and Widget then lead from an element id to the hosted control
// and its wx widget. Paint, Control and Widget use Doc unchecked, so a document must exist first.
// The last test skips the fixture and reads the viewer program's output instead.
class WxListGui : public testing::Test {
 protected:
  // The loop runs before the focus call so that the window is on the display when xdotool searches
  // for it. The search matches the whole title, so the text here and in FocusWindow must stay the
  // same.
  void SetUp() override {
    Frame = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(0, 0), wxSize(700, 600));
    Host = new wxPanel(Frame, wxID_ANY, wxPoint(0, 0), wxSize(700, 600));
    Frame->Show();
    RunFor(300);
    wxtest::FocusWindow("lists");
  }
  // The document goes first, while the panel it refers to through Control and OnRepaint still
  // exists. Destroying a top-level window is deferred by wxWidgets until the loop is idle, which
  // the short run at the end allows for.
  void TearDown() override {
    Doc.reset();
    if (Frame) Frame->Destroy();
    RunFor(50);
  }
  // Control and OnRepaint are set before Parse, so they are in place for whatever parsing calls.
  void Load(const char16_t* Html) {
    WxEngineConfig().Start();
    Doc = std::make_unique<THtDocument>(&CairoCanvasClass(), false, &WxEngineConfig());
    Doc->Control = Host;
    Doc->OnRepaint = [this](THtDocument*) { Host->Refresh(); };
    Doc->Parse(Html);
    Paint();
  }
  // Draws into an image that is thrown away: the call is for the layout and drawing pass, not its
  // pixels. This panel has no paint handler, so screen checks here look at the child widgets and
  // not at the document's own drawing.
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
  // Null for an unknown id as well as for an element that is not an input, select or textarea,
  // since a dynamic_cast of null is null too.
  IHtHostedControl* Control(const char16_t* Id) {
    TElement* e = Doc->GetElementbyId(Id);
    if (auto* in = dynamic_cast<TInputElement*>(e)) return in->Control();
    if (auto* s = dynamic_cast<TSelectElement*>(e)) return s->Control();
    if (auto* t = dynamic_cast<TTextAreaElement*>(e)) return t->Control();
    return nullptr;
  }
  // Null when the widget is of another class than T, so the null checks in the tests also prove
  // which kind of widget was created.
  template <class T>
  T* Widget(const char16_t* Id) {
    return dynamic_cast<T*>(WxControlWidget(Control(Id)));
  }

  wxFrame* Frame = nullptr;
  wxPanel* Host = nullptr;
  std::unique_ptr<THtDocument> Doc;
};

// Leaves the alpha out and packs the rest as TShot::At does, so the two compare directly: pure red
// gives 0xFF0000.
uint32_t Rgb(const wxColour& C) {
  return uint32_t(C.Red()) << 16 | uint32_t(C.Green()) << 8 | uint32_t(C.Blue());
}

TEST_F(WxListGui, OwnerDrawnListDrawsItemMarkupAndTheHighlight) {
  Load(
      u"<body style='margin:8px;font-family:Arial;font-size:16px'>"
      u"<select id=s size=4 style='width:200px'><option selected>chosen</option></select>"
      u"</body>");
  auto* sel = dynamic_cast<TSelectElement*>(Doc->GetElementbyId(u"s"));
  ASSERT_NE(sel, nullptr);
  // The same letter plain and bold, so the ink compared further down differs by weight alone.
  sel->AddString(u"x", u"");
  sel->AddString(u"<b>x</b>", u"");
  // The two items were added after Load had laid the page out, so it is laid out and drawn again.
  Paint();
  IHtHostedControl* c = Control(u"s");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->OwnerDraw());
  auto* list = Widget<wxVListBox>(u"s");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 3u);
  EXPECT_FALSE(list->HasMultipleSelection());
  EXPECT_TRUE(list->IsSelected(0));
  // Each item as high as the engine measured it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->GetItemRect(size_t(i)).height, c->OnMeasureItem(i));
  // Refresh only marks the list as dirty and Update paints it at once; the wait gives the display
  // time to show it before the picture is taken.
  list->Refresh();
  list->Update();
  RunFor(200);

  // The picture is cropped from the whole screen at the list's client origin, so item rectangles
  // serve as picture coordinates without any shift.
  const wxPoint at = list->ClientToScreen(wxPoint(0, 0));
  const wxSize size = list->GetClientSize();
  const std::string file = wxtest::TempDir() + "/list.png";
  TShot shot(file, wxRect(at, size));
  // The temporary folder is removed when the test program ends; HT_KEEP_SHOT names a place for a
  // copy, made before the checks so that a failing run leaves one too.
  if (const char* keep = std::getenv("HT_KEEP_SHOT")) wxtest::Run("cp " + file + " " + keep);
  ASSERT_TRUE(shot.Ok());
  // The selected item in the binding's highlight colour right of its text, the
  // others in the window's colour.
  const wxRect chosen = list->GetItemRect(0), x = list->GetItemRect(1), bold = list->GetItemRect(2);
  // The mask drops the top byte, because TShot::At returns the three colour bytes only.
  const uint32_t highlight = WxEngineConfig().Binding().HighlightColor() & 0xFFFFFFu;
  EXPECT_EQ(shot.At(chosen.width - 30, chosen.y + chosen.height / 2), highlight);
  // One pixel below the item's top edge: the highlight has to fill the row's height, not just a
  // band behind the text.
  EXPECT_EQ(shot.At(chosen.width - 30, chosen.y + 1), highlight);
  EXPECT_EQ(shot.At(x.width - 30, x.y + x.height / 2),
            Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  // Its text in the highlight text colour.
  const uint32_t text = WxEngineConfig().Binding().HighlightTextColor() & 0xFFFFFFu;
  // Counts exact matches only, so the blended pixels at the glyphs' smoothed edges do not add to
  // it.
  EXPECT_GT(shot.Count(wxRect(0, chosen.y, chosen.width / 2, chosen.height), text), 10);
  // "<b>x</b>" renders bold: more ink than the plain "x" above it.
  const int thin = shot.Dark(x), thick = shot.Dark(bold);
  EXPECT_GT(thin, 10);
  // At least a quarter more dark pixels, in whole numbers: with 20 in the plain item the limit is
  // 25 and the bold one needs 26.
  EXPECT_GT(thick, thin * 5 / 4) << thin << " " << thick;
}

// Records the element events a document's markup names.
class TEvents : public THtScriptAdapter {
 public:
  std::vector<std::string> Names;
  // Keeps the event's name and ignores the element and the script text, so the 'x' in the markup
  // only has to be there.
  void Run(TElement*, StringView Event, StringView) override {
    Names.push_back(StringToUtf8(Event));
  }
};

TEST_F(WxListGui, AClickOnAnItemSelectsItAndItIsDrawnSelected) {
  TEvents events;
  WxEngineConfig().Start();
  Doc = std::make_unique<THtDocument>(&CairoCanvasClass(), false, &WxEngineConfig());
  Doc->Control = Host;
  Doc->OnRepaint = [this](THtDocument*) { Host->Refresh(); };
  // Load has no place for an adapter between creating the document and parsing, so its steps are
  // repeated here.
  Doc->SetScriptAdapter(&events);
  Doc->Parse(
      u"<body style='font-family:Arial;font-size:16px'><select id=s size=4 onchange='x' "
      u"style='width:200px'><option selected>one</option><option>two</option></select></body>");
  Paint();
  auto* sel = dynamic_cast<TSelectElement*>(Doc->GetElementbyId(u"s"));
  auto* list = Widget<wxVListBox>(u"s");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->IsSelected(0));
  const wxRect two = list->GetItemRect(1);
  // xdotool moves the pointer in screen coordinates, while the item's rectangle is relative to the
  // list.
  const wxPoint p = list->ClientToScreen(wxPoint(two.x + 20, two.y + two.height / 2));
  Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
  Xdo("click 1");
  ASSERT_TRUE(RunUntil([&] { return list->IsSelected(1); }, 3000));
  // Time for a late second "change" to arrive, which the count of exactly one would then catch.
  RunFor(200);
  EXPECT_EQ(StringToUtf8(sel->Value()), "two");
  EXPECT_EQ(std::count(events.Names.begin(), events.Names.end(), "change"), 1);
  list->Update();
  RunFor(100);
  const wxPoint at = list->ClientToScreen(wxPoint(0, 0));
  TShot shot(wxtest::TempDir() + "/click.png", wxRect(at, list->GetClientSize()));
  ASSERT_TRUE(shot.Ok());
  const uint32_t highlight = WxEngineConfig().Binding().HighlightColor() & 0xFFFFFFu;
  const wxRect one = list->GetItemRect(0);
  EXPECT_EQ(shot.At(two.width - 30, two.y + two.height / 2), highlight);
  EXPECT_NE(shot.At(one.width - 30, one.y + one.height / 2), highlight);
  // The adapter lives on this test's stack and Doc in the fixture, so the document is dropped
  // before the adapter goes.
  Doc.reset();
}

TEST_F(WxListGui, MultipleSelectIsAMultipleSelectionList) {
  Load(
      u"<select id=m size=3 multiple><option selected>a</option><option>b</option>"
      u"<option selected>c</option></select>");
  auto* list = Widget<wxVListBox>(u"m");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->HasMultipleSelection());
  // The first and third are selected with a gap between them, which neither a single selection nor
  // one unbroken range could show.
  EXPECT_TRUE(list->IsSelected(0));
  EXPECT_FALSE(list->IsSelected(1));
  EXPECT_TRUE(list->IsSelected(2));
  EXPECT_TRUE(Control(u"m")->OwnerDraw());
}

TEST_F(WxListGui, InputsTakeAlignmentColoursFrameAndKinds) {
  Load(
      u"<body style='font-size:13px'>"
      u"<p><input id=r style='text-align:right;color:#ff0000;background:#00ff00'></p>"
      u"<p><input id=c style='text-align:center'></p>"
      u"<p><input id=f border=0 value='kept'></p>"
      u"<p><input id=b style='border:1px solid black'></p>"
      u"<p><input id=p type=password value='pw'></p>"
      u"<p><input id=n type=number valuetype=float decimaldigits=3 minvalue=2 maxvalue=7></p>"
      u"<p><input id=t type=time value='10:20:30'></p></body>");
  auto* r = Widget<wxTextCtrl>(u"r");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->HasFlag(wxTE_RIGHT));
  EXPECT_EQ(Rgb(r->GetForegroundColour()), 0xFF0000u);
  EXPECT_EQ(Rgb(r->GetBackgroundColour()), 0x00FF00u);
  // The control reports its background with the alpha byte in front, hence 0xFF00FF00 against
  // 0x00FF00 from the widget.
  EXPECT_EQ(Control(u"r")->Color(), 0xFF00FF00u);
  auto* c = Widget<wxTextCtrl>(u"c");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->HasFlag(wxTE_CENTRE));
  EXPECT_FALSE(c->HasFlag(wxTE_RIGHT));
  // border="0" and a CSS border: no frame of the widget's own; the text stays.
  auto* f = Widget<wxTextCtrl>(u"f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetWindowStyleFlag() & wxBORDER_MASK, long(wxBORDER_NONE));
  EXPECT_EQ(f->GetValue(), "kept");
  EXPECT_FALSE(Control(u"f")->Border());
  auto* b = Widget<wxTextCtrl>(u"b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetWindowStyleFlag() & wxBORDER_MASK, long(wxBORDER_NONE));
  auto* p = Widget<wxTextCtrl>(u"p");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(p->GetValue(), "pw");
  auto* n = Widget<wxSpinCtrlDouble>(u"n");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetDigits(), 3u);
  EXPECT_EQ(n->GetMin(), 2);
  EXPECT_EQ(n->GetMax(), 7);
  auto* t = Widget<wxTimePickerCtrl>(u"t");
  ASSERT_NE(t, nullptr);
  int h = 0, m = 0, s = 0;
  ASSERT_TRUE(t->GetTime(&h, &m, &s));
  // Compared as seconds since midnight, 37230 for 10:20:30, so one check covers all three parts.
  EXPECT_EQ(h * 3600 + m * 60 + s, 10 * 3600 + 20 * 60 + 30);
}

TEST_F(WxListGui, EscapeInAnInputReachesOnControlKeyDown) {
  Load(u"<input id=i value='abc'>");
  std::vector<int> keys;
  IHtHostedControl* sender = nullptr;
  Doc->OnControlKeyDown = [&](IHtHostedControl* S, uint16_t& Key, uint32_t) {
    sender = S;
    keys.push_back(Key);
  };
  auto* edit = Widget<wxTextCtrl>(u"i");
  ASSERT_NE(edit, nullptr);
  edit->SetFocus();
  RunFor(100);
  Xdo("key Escape");
  ASSERT_TRUE(RunUntil([&] { return !keys.empty(); }, 3000));
  EXPECT_EQ(keys.front(), 27);
  EXPECT_EQ(sender, Control(u"i"));
}

// A handler that clears the key keeps it from the widget.
TEST_F(WxListGui, AClearedKeyDoesNotReachTheWidget) {
  // Made by the factory without a document, so the handler is set on the control itself.
  std::unique_ptr<IHtHostedControl> c = CreateWxFormControl(Host, u"edit");
  ASSERT_NE(c, nullptr);
  c->SetBounds(TRectF{10, 10, 210, 40});
  c->SetVisible(true);
  // Key is passed by reference and holds a virtual key, which for a letter is its capital: a typed
  // "a" arrives as 'A'. Of "abab" only the two b's get through.
  c->OnKeyDown = [](uint16_t& Key, uint32_t) {
    if (Key == 'A') Key = 0;
  };
  RunFor(100);
  c->SetFocus();
  RunFor(150);
  Xdo("type --delay 30 abab");
  EXPECT_TRUE(RunUntil([&] { return c->GetValue() == u"bb"; }, 3000));
  // Repeats the awaited condition so that a failure prints the text the widget really held.
  EXPECT_EQ(StringToUtf8(c->GetValue()), "bb");
}

// Every kind of widget reports its key downs through the one key table.
TEST_F(WxListGui, KeyDownsOfEveryKindGoThroughTheKeyTable) {
  struct TCase {
    const char16_t* Kind;
    const char* Key;
    int Expected;
  };
  const TCase cases[] = {
      {u"edit", "Escape", 27},  {u"memo", "Escape", 27}, {u"number", "F2", 113},
      {u"listbox", "Down", 40}, {u"date", "Escape", 27}, {u"time", "Escape", 27},
      {u"combobox", "F2", 113},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(StringToUtf8(k.Kind));
    std::unique_ptr<IHtHostedControl> c = CreateWxFormControl(Host, k.Kind);
    ASSERT_NE(c, nullptr);
    c->SetBounds(TRectF{10, 10, 210, 60});
    c->SetItems({u"a", u"b"});
    c->SetVisible(true);
    std::vector<int> keys;
    // A value the handler is not expected to report, so the later check for 0 also fails if the
    // handler never ran.
    uint32_t shift = 99;
    c->OnKeyDown = [&](uint16_t& Key, uint32_t Shift) {
      keys.push_back(Key);
      shift = Shift;
    };
    RunFor(100);
    c->SetFocus();
    RunFor(150);
    Xdo("key " + std::string(k.Key));
    EXPECT_TRUE(RunUntil([&] { return !keys.empty(); }, 3000));
    // The check above does not end the test, and front() on an empty vector is undefined.
    if (!keys.empty()) {
      EXPECT_EQ(keys.front(), k.Expected);
    }
    EXPECT_EQ(shift, 0u);
    // Destroyed while the keys and shift captured by its handler are still alive, and before the
    // next kind takes the same place on the panel.
    c.reset();
    RunFor(50);
  }
}

// The viewer's widget dump shows the settings the engine gave each widget.
TEST(WxListViewer, DumpWidgetsShowsTheEngineSettings) {
  const std::string dir = wxtest::TempDir();
  const std::string page = dir + "/settings.html";
  {
    FILE* f = std::fopen(page.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "<input style='text-align:right;color:#ff0000;background:#00ff00'>"
        "<input type=password border=0><select size=3 multiple><option>a<option>b</select>",
        f);
    // Closing flushes the page to disk before the viewer, a separate process, opens it.
    std::fclose(f);
  }
  const std::string dump =
      wxtest::Output(std::string(HT_HTVIEW) + " '" + page + "' --size 600x400 --dump-widgets");
  // In the dump, color is the background and fontcolor the text colour, as the style above sets
  // them.
  EXPECT_NE(dump.find("align=right border=0 password=0 color=#00ff00 fontcolor=#ff0000"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("align=left border=0 password=1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("ownerdraw=1 multiple=1 items=2"), std::string::npos) << dump;
}

}  // namespace
}  // namespace ht
