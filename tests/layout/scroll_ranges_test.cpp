// Scroll-bar ranges of hosted scroll boxes in both roles, through the headless
// binding's recording bars (17 pixels thick): the page size, large change and
// maximum of the page-size model against the viewport size and maximum of the
// other, one range call per change, lines broken again for the bar's room, no
// bars without a host or in print; and the device positions hosts place
// widgets at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "canvas/matrix.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/overflow_data.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout/layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

struct ScrollRangesTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  int HostStandIn = 0;

  void SetUp() override { Config.Start(); }
  void Layout(StringView Html, bool Host = true, int32_t Width = 400) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    if (Host) Doc->Control = &HostStandIn;
    String page = u"<html><body style=\"margin:0;font-size:20px\">";
    page += Html;
    page += u"</body></html>";
    Doc->Parse(page);
    Doc->CalcSize(Width, 300);
    Doc->UpdateScrollBarPositions();
  }
  TElement* ById(StringView Id) { return ElementById(*Doc, Id); }
  bool PageModel() const { return RoleDiffers(GetParam(), TRoleDifference::rdScrollBarModel); }
  static THtRecordingScrollBar* Recording(const TOverflowBar& B) {
    return dynamic_cast<THtRecordingScrollBar*>(B.Bar.get());
  }
};
HT_ENGINE_ROLES(ScrollRangesTest);

// Box A: 200 x 100, scrolling 300 pixels of content.
constexpr const char16_t* kBoxA = u"overflow:auto;width:200px;height:100px";

TEST_P(ScrollRangesTest, RangesOfEachRole) {
  struct Range {
    bool Visible;
    int32_t Viewport, LargeChange, Max;  // LargeChange: the page-size model's
  };
  struct Case {
    const char* What;
    String Html;
    Range V, H;         // the page-size model
    int32_t MainVp[2];  // the other model's viewport sizes (v, h); maxima alike
  };
  const String a = kBoxA;
  const Case cases[] = {
      {"tall content",
       u"<div id=s style=\"" + a + u"\"><div style=\"height:300px\"></div></div>",
       {true, 100, 100, 300},
       {false, 0, 0, 0},
       {100, 0}},
      {"tall and wide content",
       u"<div id=s style=\"" + a + u"\"><div style=\"height:300px;width:500px\"></div></div>",
       {true, 83, 83, 300},
       {true, 200, 500, 500},
       {83, 183}},
      {"fitting content, overflow-y scroll, 1-px border",
       u"<div id=s style=\"overflow-y:scroll;height:100px;border:1px solid\">x</div>",
       {true, 102, 100, 102},
       {false, 0, 0, 0},
       {102, 0}},
      // Measured in this layout, not from the box of the one before.
      {"fitting content, overflow auto",
       u"<div id=s style=\"overflow:auto;width:200px;height:120px;margin-bottom:4px\"><div "
       u"style=\"height:50px\"></div></div>",
       {false, 124, 120, 124},
       {false, 0, 0, 0},
       {124, 0}},
      {"height 100.5px",
       u"<div id=s style=\"overflow:auto;width:200px;height:100.5px\"><div "
       u"style=\"height:300px\"></div></div>",
       {true, 100, 100, 300},
       {false, 0, 0, 0},
       {100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Layout(c.Html);
    TElement* s = ById(u"s");
    ASSERT_TRUE(s && s->Overflow);
    const TOverflowData& o = *s->Overflow;
    EXPECT_EQ(o.VBar.Visible, c.V.Visible);
    EXPECT_EQ(o.HBar.Visible, c.H.Visible);
    EXPECT_EQ(o.VBar.Max, c.V.Max);
    if (c.H.Visible) {
      EXPECT_EQ(o.HBar.Max, c.H.Max);
    }
    if (PageModel()) {
      EXPECT_EQ(o.VBar.ViewportSize, c.V.Viewport);
      EXPECT_EQ(o.VBar.LargeChange, c.V.LargeChange);
      if (c.H.Visible) {
        EXPECT_EQ(o.HBar.ViewportSize, c.H.Viewport);
        EXPECT_EQ(o.HBar.LargeChange, c.H.LargeChange);
      }
    } else {
      EXPECT_EQ(o.VBar.ViewportSize, c.MainVp[0]);
      if (c.H.Visible) {
        EXPECT_EQ(o.HBar.ViewportSize, c.MainVp[1]);
      }
      EXPECT_EQ(o.VBar.LargeChange, 0);
    }
    // The framework bar shows the same: visible, and the range it was given.
    THtRecordingScrollBar* v = Recording(o.VBar);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Visible(), c.V.Visible);
    EXPECT_EQ(v->Max(), float(o.VBar.Max));
    EXPECT_EQ(v->ViewportSize(), float(o.VBar.ViewportSize));
    EXPECT_EQ(v->LargeChange(), o.VBar.LargeChange);
    EXPECT_EQ(v->Thickness(), 17);
    // Laid out again (the box's rectangle now known from before): the same.
    const int32_t viewport = o.VBar.ViewportSize, max = o.VBar.Max;
    Doc->CalcSize(400, 300);
    Doc->UpdateScrollBarPositions();
    EXPECT_EQ(o.VBar.Visible, c.V.Visible);
    EXPECT_EQ(o.VBar.ViewportSize, viewport);
    EXPECT_EQ(o.VBar.Max, max);
  }
}

TEST_P(ScrollRangesTest, OneRangeCallPerChange) {
  Layout(u"<div id=s style=\"" + String(kBoxA) + u"\"><div id=c style=\"height:300px\"></div></div>");
  TElement* s = ById(u"s");
  ASSERT_TRUE(s && s->Overflow);
  THtRecordingScrollBar* v = Recording(s->Overflow->VBar);
  ASSERT_TRUE(v);
  const auto ranges = [v] {
    std::vector<std::string> r;
    for (const std::string& l : v->Log)
      if (l.rfind("range ", 0) == 0 || l.rfind("page ", 0) == 0) r.push_back(l);
    return r;
  };
  // The model's own calls, in whole pixels, each a new range: the last one
  // holds.
  const std::vector<std::string> first = ranges();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), PageModel() ? "page 100 100 300" : "range 100 300");
  for (size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i], first[i - 1]);
  // The same layout again asks nothing new; a taller content one call more.
  Doc->CalcSize(400, 300);
  EXPECT_EQ(ranges().size(), first.size());
  ById(u"c")->SetAttribute(u"style", u"height:400px");
  Doc->CalcStyle();
  Doc->CalcSize(400, 300);
  EXPECT_EQ(ranges().back(), PageModel() ? "page 100 100 400" : "range 100 400");
  EXPECT_EQ(ranges().size(), first.size() + 1);
}

TEST_P(ScrollRangesTest, TheBarsRoomBreaksTheLinesAgain) {
  // The two words are 185 pixels wide in the test font: the 17-pixel bar
  // leaves 183 pixels, and they break.
  Layout(u"<div id=s style=\"" + String(kBoxA) +
         u"\"><div id=t style=\"height:300px\">aaaaaaaaa aaaaaaaaa</div></div>");
  TElement* s = ById(u"s");
  TElement* t = ById(u"t");
  ASSERT_TRUE(s && t && t->SelfFlow);
  EXPECT_EQ(s->VScrollBarWidth(), 17);
  EXPECT_FLOAT_EQ(t->InnerWidth, 183);
  EXPECT_EQ(t->SelfFlow->LineCount(), 2);
  // Without the bar the words stay on one line.
  Layout(u"<div style=\"width:200px\"><div id=t>aaaaaaaaa aaaaaaaaa</div></div>");
  EXPECT_EQ(ById(u"t")->SelfFlow->LineCount(), 1);
}

TEST_P(ScrollRangesTest, BarWidthOnlyWhileVisible) {
  Layout(u"<div id=s style=\"" + String(kBoxA) + u"\"><div id=c style=\"height:300px\"></div></div>");
  TElement* s = ById(u"s");
  EXPECT_EQ(s->VScrollBarWidth(), 17);
  EXPECT_EQ(s->HScrollBarHeight(), 0);
  ById(u"c")->SetAttribute(u"style", u"height:50px");
  Doc->CalcStyle();
  Doc->CalcSize(400, 300);
  EXPECT_EQ(s->VScrollBarWidth(), 0);
}

TEST_P(ScrollRangesTest, NoBarsWithoutHostOrInPrint) {
  const String html =
      u"<div id=s style=\"" + String(kBoxA) + u"\"><div style=\"height:300px\"></div></div>";
  Layout(html, false);
  EXPECT_FALSE(ById(u"s")->Overflow);
  EXPECT_EQ(ById(u"s")->VScrollBarWidth(), 0);
  Layout(html);
  TElement* s = ById(u"s");
  ASSERT_TRUE(s->Overflow);
  ASSERT_TRUE(Recording(s->Overflow->VBar)->Visible());
  Doc->Paged = true;
  Doc->UpdateScrollBarPositions();
  EXPECT_FALSE(Recording(s->Overflow->VBar)->Visible());
  EXPECT_FALSE(Recording(s->Overflow->HBar)->Visible());
  Doc->Paged = false;
}

TEST_P(ScrollRangesTest, RangesStayOrdered) {
  // Whatever the content, 0 <= page <= maximum and a large change of 1 at least.
  const char16_t* const boxes[] = {
      u"overflow:scroll;width:0;height:0",
      u"overflow:auto;width:10px;height:0.4px;padding:3px",
      u"overflow:scroll;width:1e30px;height:1e30px",
      u"overflow:auto;height:-5px;border:4px solid",
  };
  for (const char16_t* b : boxes) {
    SCOPED_TRACE(httest::U8(b));
    Layout(u"<div id=s style=\"" + String(b) + u"\"><div style=\"width:300px;height:300px\">a</div></div>");
    TElement* s = ById(u"s");
    ASSERT_TRUE(s->Overflow);
    for (const TOverflowBar* bar : {&s->Overflow->VBar, &s->Overflow->HBar}) {
      // (The other model's horizontal view is the room beside the content,
      // which may be wider than the content.)
      if (!PageModel()) continue;
      EXPECT_GE(bar->ViewportSize, 0);
      EXPECT_LE(bar->ViewportSize, bar->Max);
      if (bar == &s->Overflow->VBar) {
        EXPECT_GE(bar->LargeChange, 1);
      }
    }
  }
}

// --- device positions

TEST_P(ScrollRangesTest, DeviceTopOfABlock) {
  Layout(u"<div style=\"height:100px\"></div><div><div id=e style=\"padding-top:5px\">x</div></div>");
  TElement* e = ById(u"e");
  EXPECT_FLOAT_EQ(e->GetRealTop() + e->InnerRect().Top, 105);
  THtCanvas& c = Doc->Surface();
  c.Scene.ViewPort = TRect{3, 10, 403, 310};
  c.SetScaleFactor(2);
  Doc->FDocOffsetY = -50;
  EXPECT_EQ(e->DeviceTop(), 120);  // 10 + (-50 + 100 + 5) x 2
  EXPECT_EQ(e->DeviceLeft(), 3);
}

TEST_P(ScrollRangesTest, DeviceLeftOfInlineLevelBoxes) {
  Layout(
      u"<div style=\"padding-left:7px\">aa <span id=ib style=\"display:inline-block;border:2px "
      u"solid;padding:3px\">x</span> <span id=in style=\"border-left:1px solid;"
      u"padding-left:4px\">y</span></div>");
  THtCanvas& c = Doc->Surface();
  c.Scene.ViewPort = TRect{20, 0, 420, 300};
  c.SetScaleFactor(2);
  Doc->FDocOffsetX = -4;
  for (const auto& [id, inset] : {std::pair{u"ib", 5.0}, std::pair{u"in", 5.0}}) {
    // ib: 2 px of border and 3 of padding; in: 1 and 4.
    TElement* e = ById(id);
    SCOPED_TRACE(httest::U8(id));
    // The content box's left: the first rectangle's left, inside border and padding.
    const double run = double(e->GetRealLeft()) + e->Rects(0).Left;
    EXPECT_EQ(e->DeviceLeft(), RoundToInt(20 + (-4 + run + inset) * 2));
    // Not the block-level term: the first rectangle lies right of the line's start.
    EXPECT_GT(run, 7 + 20);
  }
}

TEST_P(ScrollRangesTest, DevicePositionsSaturate) {
  Layout(u"<div id=e style=\"margin-left:1e30px;margin-top:1e30px\">x</div>");
  TElement* e = ById(u"e");
  Doc->Surface().SetScaleFactor(1e30f);
  EXPECT_EQ(e->DeviceLeft(), INT32_MAX);
  EXPECT_EQ(e->DeviceTop(), INT32_MAX);
  Doc->FDocOffsetX = -3e38f;
  EXPECT_EQ(e->DeviceLeft(), INT32_MIN);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST(ScrollRangesCli, DocScrollPrintsEachRolesRanges) {
  const std::string page = httest::TempFile(
      "scroll.html",
      "<html><body style=\"margin:0\"><div id=a style=\"overflow:auto;width:200px;height:100px\">"
      "<div style=\"height:300px;width:500px\"></div></div><div id=b style=\"overflow-y:scroll;"
      "height:100px;border:1px solid\">x</div><div style=\"overflow:hidden\"></div></body></html>");
  int status = 0;
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-scroll '" + page + "' 400"), &status),
            "div#a v 1 83 300\ndiv#a h 1 183 500\ndiv#b v 1 102 102\ndiv#b h 0 0 0\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-scroll --engine wx '" + page + "' 400"), &status),
            "div#a v 1 83 83 300\ndiv#a h 1 200 500 500\ndiv#b v 1 102 100 102\n"
            "div#b h 0 0 0 0\n");
  EXPECT_EQ(status, 0);
  httest::RunCommand(httest::Htcli("doc-scroll '" + page + "'") + " 2>/dev/null", &status);
  EXPECT_NE(status, 0);
}

TEST(ScrollRangesCli, DocBoxesDevicePositions) {
  const std::string page = httest::TempFile(
      "device.html",
      "<html><body style=\"margin:0\"><div style=\"height:100px\"></div><div id=e "
      "style=\"padding:5px 0 0 3px\">x <span id=ib style=\"display:inline-block;border:2px solid;"
      "padding:3px\">y</span></div></body></html>");
  int status = 0;
  const std::string out = ht::RunInBothRoles(
      httest::Htcli("doc-boxes --device 10,10,2,0,-50 '" + page + "' 400"), &status);
  EXPECT_EQ(status, 0);
  std::istringstream in(out);
  struct Row {
    std::string Id;
    double Left = 0, Top = 0, W = 0, H = 0;
    int32_t DL = 0, DT = 0;
  } e, ib;
  in >> e.Id >> e.Left >> e.Top >> e.W >> e.H >> e.DL >> e.DT;
  in >> ib.Id >> ib.Left >> ib.Top >> ib.W >> ib.H >> ib.DL >> ib.DT;
  ASSERT_EQ(e.Id, "e") << out;
  ASSERT_EQ(ib.Id, "ib") << out;
  // e: 10 + (0 + 0 + 3) x 2 = 16 and 10 + (-50 + 100 + 5) x 2 = 120.
  EXPECT_EQ(e.Top, 100);
  EXPECT_EQ(e.DL, 16);
  EXPECT_EQ(e.DT, 120);
  // The inline-block's content box: 5 pixels inside its box.
  EXPECT_EQ(ib.DL, int32_t(std::lround(10 + (ib.Left + 5) * 2))) << out;
  EXPECT_EQ(ib.DT, int32_t(std::lround(10 + (-50 + ib.Top + 5) * 2))) << out;
  httest::RunCommand(httest::Htcli("doc-boxes --device 1,2,0,0,0 '" + page + "' 400") + " 2>/dev/null",
                     &status);
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace ht
