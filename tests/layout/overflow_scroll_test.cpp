// Scroll bars of scroll boxes in a hosted document, through a binding whose
// bars record what the engine asks of them: which bars show, their bounds,
// clamped offsets set without calling back, repaints, the user's moves and
// their "scroll" event; no bars in paged documents; the document's own
// scroll position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/engine_roles.h"
#include "layout/paint/paint_recorder.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

// The headless binding's recording bar, kept in a list of the bars alive.
struct FakeBar : THtRecordingScrollBar {
  // The bars alive, kept by the binding (null: not kept).
  std::vector<FakeBar*>* Live = nullptr;
  using THtRecordingScrollBar::THtRecordingScrollBar;
  ~FakeBar() override {
    if (Live) Live->erase(std::find(Live->begin(), Live->end(), this));
  }
};

struct BarBinding : THtHeadlessBinding {
  using THtHeadlessBinding::THtHeadlessBinding;
  std::vector<FakeBar*> Bars;
  std::vector<void*> Hosts;
  std::vector<FakeBar*> Live;
  std::unique_ptr<IHtScrollBar> CreateScrollBar(void* Host, bool Vertical) override {
    auto b = std::make_unique<FakeBar>(Host, Vertical, ScrollBarThickness);
    Bars.push_back(b.get());
    Hosts.push_back(Host);
    b->Live = &Live;
    Live.push_back(b.get());
    return b;
  }
  ~BarBinding() override {
    for (FakeBar* b : Live) b->Live = nullptr;
  }
  // The live bars that are children of Host.
  int32_t BarsIn(void* Host) const {
    return int32_t(
        std::count_if(Live.begin(), Live.end(), [Host](FakeBar* b) { return b->Host == Host; }));
  }
};

struct RecordingAdapter : THtScriptAdapter {
  std::vector<std::string> Calls;
  void Run(TElement* E, StringView Event, StringView Code) override {
    Calls.push_back(U8(E->GetAttribute(u"id")) + " " + U8(Event) + " " + U8(Code));
  }
  void RunFunction(TElement*, THtScriptObject) override {}
  void AddScript(StringView, StringView) override {}
};

struct OverflowScrollTest : TRoleTest {
  BarBinding* Binding = new BarBinding(RoleTraits(GetParam()));
  THtEngineConfig Config{std::unique_ptr<IHtBinding>(Binding)};
  std::unique_ptr<THtDocument> Doc;
  int HostStandIn = 0;
  int Repaints = 0;

  void SetUp() override { Config.Start(); }
  void Load(StringView Html, bool Host = true) {
    String page = u"<html><body style=\"margin:0\">";
    page += Html;
    page += u"</body></html>";
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    if (Host) Doc->Control = &HostStandIn;
    Doc->OnRepaint = [this](THtDocument*) { ++Repaints; };
    Doc->Parse(page);
    Doc->CalcSize(400, 300);
    Doc->PaintScene();
  }
  TElement* ById(StringView Id) {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
    ADD_FAILURE() << "no element " << U8(Id);
    return nullptr;
  }
  FakeBar* Bar(const TElement* E, bool Vertical) {
    if (!E->Overflow) return nullptr;
    return static_cast<FakeBar*>((Vertical ? E->Overflow->VBar : E->Overflow->HBar).Bar.get());
  }
};
HT_ENGINE_ROLES(OverflowScrollTest);

TEST_P(OverflowScrollTest, WhichBarsShow) {
  struct Case {
    const char16_t* Style;
    const char16_t* Content;
    bool V, H;
  };
  const Case cases[] = {
      {u"overflow:auto", u"height:50px", false, false},
      {u"overflow:scroll", u"height:50px", true, true},
      {u"overflow-y:scroll", u"height:50px", true, false},
      {u"overflow:auto", u"height:300px", true, false},
      {u"overflow:auto", u"height:50px;width:300px", false, true},
  };
  for (const Case& c : cases) {
    String html = u"<div id=s style=\"width:100px;height:100px;";
    html += c.Style;
    html += u"\"><div style=\"";
    html += c.Content;
    html += u"\"></div></div>";
    Binding->Bars.clear();
    Load(html);
    const std::string what = U8(html);
    TElement* s = ById(u"s");
    ASSERT_NE(s->Overflow, nullptr) << what;
    // Both bars are made at once for the host, hidden, calling back.
    ASSERT_EQ(Binding->Bars.size(), 2u) << what;
    EXPECT_EQ(Binding->Hosts[0], &HostStandIn);
    EXPECT_EQ(Bar(s, true)->Visible(), c.V) << what;
    EXPECT_EQ(Bar(s, false)->Visible(), c.H) << what;
    EXPECT_EQ(s->Overflow->VBar.Visible, c.V) << what;
    EXPECT_EQ(s->Overflow->HBar.Visible, c.H) << what;
    // The layout takes the framework bar's thickness.
    EXPECT_EQ(s->Overflow->BarSize, 17) << what;
  }
}

TEST_P(OverflowScrollTest, BoundsOverTheBox) {
  // Both bars: the vertical one at the right edge of the border box, as high
  // as the padding box less the horizontal bar's room; the horizontal one at
  // the bottom edge, shorter by the vertical one's width.
  Load(
      u"<div style=\"height:30px\"></div><div id=s style=\"margin-left:20px;overflow:scroll;"
      u"width:100px;height:80px;padding:5px;border:2px solid\"><div style=\"height:50px\">"
      u"</div></div>");
  TElement* s = ById(u"s");
  // Border box: x 20 .. 134, y 30 .. 124.
  EXPECT_EQ(Bar(s, true)->Bounds(), (TRect{134 - 17, 30, 134, 30 + 80 - 17 + 10}));
  EXPECT_EQ(Bar(s, false)->Bounds(), (TRect{20, 124 - 17, 20 + 114 - 17, 124}));
  EXPECT_EQ(s->Overflow->VBar.Bounds, Bar(s, true)->Bounds());

  // A scrolled view: bars live in the content, so they stay where the box is;
  // in the view port they move with the view (known difference: widget space).
  Doc->FDocOffsetY = -10;
  Doc->PaintScene();
  EXPECT_EQ(Bar(s, true)->Bounds().Top,
            RoleDiffers(GetParam(), TRoleDifference::rdWidgetSpace) ? 20 : 30);
  // Unchanged bounds ask for nothing; new bounds of the vertical bar repaint.
  Doc->NeedRepaint = false;
  s->Overflow->Updatepos();
  EXPECT_FALSE(Doc->NeedRepaint);
  s->Overflow->VBar.Bounds = TRect{};
  s->Overflow->Updatepos();
  EXPECT_TRUE(Doc->NeedRepaint);
}

TEST_P(OverflowScrollTest, PlacementInDevicePixels) {
  // Border box x 20 .. 134, y 30 .. 144; padding box 110 high. At scale 2 with
  // the document scrolled by 50 the vertical bar stands at the box's right
  // edge in device pixels: in the viewport (wx) the view's offset counts, in
  // the content (main) it does not.
  Load(
      u"<div style=\"height:30px\"></div><div id=s style=\"margin-left:20px;overflow:auto;"
      u"width:100px;height:100px;padding:5px;border:2px solid\"><div style=\"height:300px\">"
      u"</div></div>");
  TElement* s = ById(u"s");
  FakeBar* v = Bar(s, true);
  ASSERT_TRUE(v);
  const bool viewport = RoleDiffers(GetParam(), TRoleDifference::rdWidgetSpace);
  Doc->Surface().SetScaleFactor(2);
  Doc->FDocOffsetY = -50;
  Doc->PaintScene();
  const int32_t top = viewport ? (30 - 50) * 2 : 30 * 2;
  EXPECT_EQ(v->Bounds(), (TRect{134 * 2 - 17, top, 134 * 2, top + 110 * 2}));
  EXPECT_EQ(v->Thickness(), 17);

  // One pixel more of document scroll moves the bar by two device pixels in
  // the viewport, and asks for a repaint; in the content it stays.
  const size_t logged = v->Log.size();
  Doc->NeedRepaint = false;
  Doc->FDocOffsetY = -51;
  Doc->PaintScene();
  EXPECT_EQ(v->Bounds().Top, viewport ? top - 2 : top);
  EXPECT_EQ(v->Log.size(), logged + (viewport ? 1 : 0));
  EXPECT_EQ(Doc->NeedRepaint, viewport);

  // Changes that round to the same whole pixels move nothing.
  const std::vector<std::string> before = v->Log;
  Doc->NeedRepaint = false;
  Doc->FDocOffsetY = -51.2f;
  s->OuterRect.Top += 0.2f;
  s->OuterRect.Bottom += 0.2f;
  s->InnerHeight += 0.2f;
  Doc->PaintScene();
  EXPECT_EQ(v->Log, before);
  EXPECT_FALSE(Doc->NeedRepaint);
}

TEST_P(OverflowScrollTest, OffsetsClampAndRepaintOnce) {
  Load(
      u"<div id=s onscroll=\"moved\" style=\"overflow:auto;width:100px;height:100px\">"
      u"<div style=\"height:250px\"></div></div>");
  TElement* s = ById(u"s");
  FakeBar* v = Bar(s, true);
  ASSERT_TRUE(v);
  EXPECT_EQ(s->Overflow->VBar.ViewportSize, 100);
  EXPECT_EQ(s->Overflow->VBar.Max, 250);
  EXPECT_EQ(v->ViewportSize(), 100);
  EXPECT_EQ(v->Max(), 250);
  RecordingAdapter adapter;
  Doc->SetScriptAdapter(&adapter);

  struct Step {
    int32_t Set, Expected, Repaints;
  };
  const Step steps[] = {
      {1000, 150, 1},  // past the end: Max - ViewportSize
      {150, 150, 0},   // the same again: nothing
      {1000, 150, 0},  // clamped to the same: nothing
      {-20, 0, 1},     // below 0: 0
      {40, 40, 1},
  };
  for (const Step& st : steps) {
    Repaints = 0;
    s->SetScrollTop(st.Set);
    EXPECT_EQ(s->ScrollTop(), st.Expected) << st.Set;
    EXPECT_EQ(v->Position(), float(st.Expected)) << st.Set;
    EXPECT_EQ(Repaints, st.Repaints) << st.Set;
  }
  // Set from code, the bar never called back: no "scroll" ran.
  EXPECT_TRUE(adapter.Calls.empty());

  // The user moves the bar: the offset follows, a repaint, "scroll" once.
  Repaints = 0;
  Doc->NeedRepaint = false;
  v->UserMove(90);
  EXPECT_EQ(s->ScrollTop(), 90);
  EXPECT_EQ(Repaints, 1);
  EXPECT_TRUE(Doc->NeedRepaint);
  EXPECT_EQ(adapter.Calls, (std::vector<std::string>{"s scroll moved"}));
  Doc->SetScriptAdapter(nullptr);

  // The element's offset moves its content.
  EXPECT_FLOAT_EQ(s->Element(0)->GetRealTop(), -90);
  // A shorter content clamps the offset again.
  s->Element(0)->SetAttribute(u"style", u"height:150px");
  Doc->CalcStyle();
  Doc->CalcSize(400, 300);
  EXPECT_EQ(s->ScrollTop(), 50);
  EXPECT_EQ(v->Position(), 50);
}

// The bars' table: a 100-pixel box over 300 pixels of content, fitting
// content, forced bars, both bars, print and a document without host.
TEST_P(OverflowScrollTest, BarTable) {
  const char16_t* const kTall =
      u"<div id=s onscroll=\"moved\" style=\"overflow:auto;width:100px;height:100px\">"
      u"<div style=\"height:300px\"></div></div>";
  RecordingAdapter adapter;
  struct Row {
    const char* Name;
    std::function<void()> Check;
  };
  const Row rows[] = {
      {"offsets clamp; the same value asks nothing of the bar",
       [&] {
         Load(kTall);
         TElement* s = ById(u"s");
         FakeBar* v = Bar(s, true);
         ASSERT_TRUE(v);
         Doc->SetScriptAdapter(&adapter);
         s->SetScrollTop(-5);
         EXPECT_EQ(s->ScrollTop(), 0);
         s->SetScrollTop(10000);
         EXPECT_EQ(s->ScrollTop(), 200);
         EXPECT_EQ(v->Position(), 200);
         const size_t logged = v->Log.size();
         Repaints = 0;
         s->SetScrollTop(200);
         s->SetScrollTop(10000);
         EXPECT_EQ(v->Log.size(), logged);
         EXPECT_EQ(Repaints, 0);
         EXPECT_TRUE(adapter.Calls.empty());
         // The user's drag: "scroll" once and a repaint.
         Doc->NeedRepaint = false;
         v->UserMove(40);
         EXPECT_EQ(s->ScrollTop(), 40);
         EXPECT_EQ(adapter.Calls, (std::vector<std::string>{"s scroll moved"}));
         EXPECT_EQ(Repaints, 1);
         EXPECT_TRUE(Doc->NeedRepaint);
         // Dragged to where it is: nothing.
         v->UserMove(40);
         EXPECT_EQ(adapter.Calls.size(), 1u);
         Doc->SetScriptAdapter(nullptr);
       }},
      {"auto over fitting content: no bar",
       [&] {
         Load(u"<div id=s style=\"overflow:auto;width:100px;height:100px\">x</div>");
         TElement* s = ById(u"s");
         EXPECT_FALSE(Bar(s, true)->Visible());
         EXPECT_FALSE(Bar(s, false)->Visible());
         EXPECT_EQ(s->HScrollBarHeight(), 0);
         EXPECT_EQ(s->VScrollBarWidth(), 0);
       }},
      {"scroll over fitting content: the bars show anyway",
       [&] {
         Load(u"<div id=s style=\"overflow:scroll;width:100px;height:100px\">x</div>");
         TElement* s = ById(u"s");
         EXPECT_TRUE(Bar(s, true)->Visible());
         EXPECT_EQ(s->VScrollBarWidth(), 17);
         EXPECT_EQ(s->HScrollBarHeight(), 17);
       }},
      {"both bars: the horizontal one is 17 shorter",
       [&] {
         Load(
             u"<div id=s style=\"overflow:auto;width:100px;height:100px\">"
             u"<div style=\"height:300px;width:300px\"></div></div>");
         TElement* s = ById(u"s");
         ASSERT_TRUE(Bar(s, true)->Visible() && Bar(s, false)->Visible());
         EXPECT_EQ(Bar(s, false)->Bounds().Width(), 100 - 17);
         EXPECT_EQ(Bar(s, true)->Bounds().Width(), 17);
       }},
      {"paged: both hidden",
       [&] {
         Load(
             u"<div id=s style=\"overflow:scroll;width:100px;height:100px\">"
             u"<div style=\"height:300px;width:300px\"></div></div>");
         TElement* s = ById(u"s");
         Doc->Paged = true;
         Doc->PaintScene();
         EXPECT_FALSE(Bar(s, true)->Visible());
         EXPECT_FALSE(Bar(s, false)->Visible());
         Doc->Paged = false;
       }},
      {"no host: no overflow data, writes ignored",
       [&] {
         Load(kTall, false);
         TElement* s = ById(u"s");
         EXPECT_EQ(s->Overflow, nullptr);
         s->SetScrollLeft(30);
         s->SetScrollTop(30);
         EXPECT_EQ(s->ScrollLeft(), 0);
         EXPECT_EQ(s->ScrollTop(), 0);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    adapter.Calls.clear();
    r.Check();
  }
}

// Removes the element whose listener runs.
struct RemovingAdapter : THtScriptAdapter {
  int Runs = 0;
  void Run(TElement*, StringView, StringView) override {}
  void RunFunction(TElement* E, THtScriptObject) override {
    ++Runs;
    E->Parent()->DeleteChild(E);
  }
  void AddScript(StringView, StringView) override {}
};

TEST_P(OverflowScrollTest, ScrolledContentPaintsAndHitsUpByTheOffset) {
  // Rows of 30 px in a 100 px box: scrolled by 40, the second row starts 10 px
  // above the box and is the one under its top.
  Load(
      u"<div id=s style=\"width:100px;height:100px;overflow:auto\">"
      u"<div id=r0 style=\"height:30px;background:#ff0000\"></div>"
      u"<div id=r1 style=\"height:30px;background:#00ff00\"></div>"
      u"<div id=r2 style=\"height:300px;background:#0000ff\"></div></div>");
  TElement* s = ById(u"s");
  auto& canvas = static_cast<THtTestCanvas&>(Doc->Surface());
  // The top and bottom of the first fill of that colour in the last paint.
  const auto rowTop = [&](const std::string& Colour, float& Top, float& Bottom) {
    const std::string head = "FillPath " + Colour + " ";
    for (const std::string& l : canvas.Log)
      if (l.rfind(head, 0) == 0) {
        float left = 0, right = 0;
        std::sscanf(l.c_str() + head.size(), "%f %f %f %f", &left, &Top, &right, &Bottom);
        return true;
      }
    return false;
  };
  const struct {
    int32_t ScrollTop;
    const char* Fill;
    float Top, Bottom;
    const char* UnderTop;
  } cases[] = {{0, "#ff00ff00", 30, 60, "r0"},
               {40, "#ff00ff00", -10, 20, "r1"},
               {70, "#ff0000ff", -10, 290, "r2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ScrollTop);
    s->SetScrollTop(c.ScrollTop);
    ASSERT_EQ(s->ScrollTop(), c.ScrollTop);
    canvas.Log.clear();
    Doc->Draw(&HostStandIn, TRect{0, 0, 400, 300});
    float top = 0, bottom = 0;
    ASSERT_TRUE(rowTop(c.Fill, top, bottom));
    EXPECT_FLOAT_EQ(top, c.Top);
    EXPECT_FLOAT_EQ(bottom, c.Bottom);
    Doc->OnMouseMove(10, 5, 0);
    ASSERT_NE(Doc->HoverElement, nullptr);
    EXPECT_EQ(U8(Doc->HoverElement->GetAttribute(u"id")), c.UnderTop);
  }
}

TEST_P(OverflowScrollTest, AScrollHandlerMayRemoveItsBox) {
  Load(
      u"<div id=s style=\"overflow:auto;width:100px;height:100px\">"
      u"<div style=\"height:250px\"></div></div>");
  FakeBar* v = Bar(ById(u"s"), true);
  static const char kListener[] = "listener";
  ById(u"s")->AddEventListener(u"scroll", kListener);
  RemovingAdapter adapter;
  Doc->SetScriptAdapter(&adapter);
  v->UserMove(30);  // the bar is freed with its box inside the call
  EXPECT_EQ(adapter.Runs, 1);
  Doc->SetScriptAdapter(nullptr);
  for (THtNode* n = Doc.get(); n; n = n->NextNode()) EXPECT_NE(n->GetAttribute(u"id"), u"s");
  Doc->CalcSize(400, 300);
  Doc->PaintScene();
}

TEST_P(OverflowScrollTest, HeadlessHostsKeepTheState) {
  // A binding without bars: ranges, visibility and offsets work all the same.
  struct TNoBars : THtHeadlessBinding {
    std::unique_ptr<IHtScrollBar> CreateScrollBar(void*, bool) override { return nullptr; }
  };
  THtEngineConfig config{std::make_unique<TNoBars>()};
  config.Start();
  THtDocument d(&TestCanvasClass(), false, &config);
  d.Control = &HostStandIn;
  d.Parse(
      u"<body style=\"margin:0\"><div id=s style=\"overflow:auto;width:100px;height:100px\">"
      u"<div style=\"height:250px;width:300px\"></div></div></body>");
  d.CalcSize(400, 300);
  d.PaintScene();
  TElement* s = nullptr;
  for (THtNode* n = &d; n; n = n->NextNode())
    if (n->GetAttribute(u"id") == u"s") s = static_cast<TElement*>(n);
  ASSERT_TRUE(s && s->Overflow);
  EXPECT_FALSE(s->Overflow->VBar.Bar);
  EXPECT_TRUE(s->Overflow->VBar.Visible);
  EXPECT_TRUE(s->Overflow->HBar.Visible);
  EXPECT_EQ(s->Overflow->HBar.Bounds.Width(), 100 - 15);
  s->SetScrollTop(500);
  EXPECT_EQ(s->ScrollTop(), s->Overflow->VBar.Max - s->Overflow->VBar.ViewportSize);
  s->SetScrollLeft(30);
  EXPECT_EQ(s->ScrollLeft(), 30);
  // Without a host: no overflow data at all.
  THtDocument off(&TestCanvasClass(), false, &config);
  off.Parse(u"<div style=\"overflow:scroll;height:10px\">x</div>");
  off.CalcSize(400, 300);
  for (THtNode* n = &off; n; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n)) {
      EXPECT_EQ(e->Overflow, nullptr);
    }
}

TEST_P(OverflowScrollTest, BarsFollowTheDocumentToANewHost) {
  Load(
      u"<div id=s style=\"overflow:auto;width:100px;height:100px\">"
      u"<div style=\"height:250px\"></div></div>");
  TElement* s = ById(u"s");
  s->SetScrollTop(40);
  ASSERT_EQ(Binding->BarsIn(&HostStandIn), 2);
  const TRect bounds = Bar(s, true)->Bounds();
  int other = 0;
  Doc->Control = &other;
  Doc->PaintScene();
  // The old host keeps none; the new one shows the same bar at the same place.
  EXPECT_EQ(Binding->BarsIn(&HostStandIn), 0);
  EXPECT_EQ(Binding->BarsIn(&other), 2);
  FakeBar* v = Bar(s, true);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Host, &other);
  EXPECT_TRUE(v->Visible());
  EXPECT_FALSE(Bar(s, false)->Visible());
  EXPECT_EQ(v->Bounds(), bounds);
  EXPECT_EQ(v->Position(), 40);
  EXPECT_EQ(v->Max(), 250);
  // The new bar scrolls the box.
  v->UserMove(70);
  EXPECT_EQ(s->ScrollTop(), 70);
  // A layout sees the change too; without a host no bars are left anywhere.
  Doc->Control = nullptr;
  Doc->CalcSize(400, 300);
  EXPECT_TRUE(Binding->Live.empty());
  EXPECT_EQ(s->ScrollTop(), 70);
  EXPECT_TRUE(s->Overflow->VBar.Visible);
}

TEST_P(OverflowScrollTest, PagedAndHiddenBoxesShowNoBars) {
  Load(
      u"<div id=s style=\"overflow:scroll;width:100px;height:100px\">x</div>"
      u"<div style=\"display:none\"><div id=h style=\"overflow:scroll;height:50px\">x</div>"
      u"</div>");
  TElement* s = ById(u"s");
  ASSERT_TRUE(Bar(s, true)->Visible());
  // A paged document hides them (printing).
  Doc->Paged = true;
  s->Overflow->Updatepos();
  EXPECT_FALSE(Bar(s, true)->Visible());
  EXPECT_FALSE(Bar(s, false)->Visible());
  Doc->Paged = false;
  s->Overflow->Updatepos();
  EXPECT_TRUE(Bar(s, true)->Visible());
  // The element stops being shown: its bars go with it at the next paint.
  s->SetAttribute(u"style", u"overflow:scroll;width:100px;height:100px;visibility:hidden");
  Doc->CalcStyle();
  Doc->CalcSize(400, 300);
  Doc->PaintScene();
  EXPECT_FALSE(Bar(s, true)->Visible());
  // A box under an element without display shows none.
  if (TElement* h = ById(u"h"); h->Overflow) {
    EXPECT_FALSE(Bar(h, true)->Visible());
  }
}

TEST_P(OverflowScrollTest, DocumentScrollPosition) {
  Load(u"<div style=\"height:1000px\"></div>");
  Repaints = 0;
  Doc->SetScrollTop(100);
  EXPECT_FLOAT_EQ(Doc->FDocOffsetY, -100);
  EXPECT_EQ(Doc->ScrollTop(), 100);
  EXPECT_EQ(Repaints, 1);
  Doc->SetScrollLeft(7);
  EXPECT_FLOAT_EQ(Doc->FDocOffsetX, -7);
  EXPECT_EQ(Repaints, 2);
  Doc->FDocOffsetY = -12.6f;
  EXPECT_EQ(Doc->ScrollTop(), 13);
  EXPECT_EQ(Doc->DocOffsetY(), -13);
  EXPECT_EQ(Doc->DocOffsetX(), -7);
  // Reached as an element too.
  TElement* e = Doc.get();
  EXPECT_EQ(e->ScrollLeft(), 7);
  // The view offset does not move the content in the document's frame.
  EXPECT_FLOAT_EQ(Doc->Body()->Element(0)->GetRealTop(), 0);
}

// A scrolled box's content is drawn and hit where the scroll offset moved it:
// its children's boxes on the surface move up by the offset, and the point that
// showed the first child shows the second one.
TEST_P(OverflowScrollTest, ScrolledContentIsDrawnAndHitWhereItMoved) {
  Load(
      u"<div id=b style=\"width:200px;height:100px;overflow:auto\"><div id=c1 "
      u"style=\"height:50px\"></div><div id=c2 style=\"height:250px\"></div></div>");
  const auto paint = [this] {
    THtPaintRecorder rec;
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, 400, 300}, nullptr);
    rec.BeginScene(sc);
    Doc->RawPaint(rec, sc);
    rec.EndScene();
  };
  paint();
  EXPECT_FLOAT_EQ(ById(u"c2")->GetBoundingClientRect().Top, 50);
  EXPECT_EQ(Doc->HitTestPoint(10, 15, 0), ById(u"c1"));
  ById(u"b")->SetScrollTop(40);
  paint();
  EXPECT_FLOAT_EQ(ById(u"c1")->GetBoundingClientRect().Top, -40);
  EXPECT_FLOAT_EQ(ById(u"c2")->GetBoundingClientRect().Top, 10);
  EXPECT_EQ(Doc->HitTestPoint(10, 15, 0), ById(u"c2"));
  // The frames the layout gives the children agree with the surface.
  EXPECT_FLOAT_EQ(ById(u"c2")->GetRealTop() + ById(u"c2")->OuterRect.Top, 10);
}

}  // namespace
}  // namespace ht
