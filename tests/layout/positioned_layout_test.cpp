// Positioned boxes, scroll boxes and element positions through the document's
// size calculation: containing blocks, the shrinking of a percentage width of
// an unsized container, fixed boxes in a scrolled view, running boxes in the
// page margins, scroll-bar ranges, scroll offsets, user sizes, and huge or deep
// input laid out without overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "test_util.h"

namespace ht {
namespace {

// The role's headless binding, whose bars are 15 pixels thick (as Chromium's).
std::unique_ptr<IHtBinding> ChromiumBarsBinding(TEngineRole Role) {
  auto b = std::make_unique<THtHeadlessBinding>(RoleTraits(Role));
  b->ScrollBarThickness = 15;
  return b;
}

struct PositionedLayoutTest : TRoleTest {
  THtEngineConfig Config{ChromiumBarsBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  int HostStandIn = 0;

  void SetUp() override { Config.Start(); }
  // Parses a page whose body has BodyStyle (after margin:0) around Html; Host:
  // shown in a host control (scroll boxes get their overflow data).
  void Load(StringView Html, StringView BodyStyle = u"", bool Host = false) {
    String page = u"<html><body style=\"margin:0;font-size:20px;font-family:Arial;";
    page += BodyStyle;
    page += u"\">";
    page += Html;
    page += u"</body></html>";
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    if (Host) Doc->Control = &HostStandIn;
    Doc->Parse(page);
  }
  void Layout(StringView Html, StringView BodyStyle = u"", bool Host = false, int32_t Width = 300,
              int32_t Height = 200) {
    Load(Html, BodyStyle, Host);
    Doc->CalcSize(Width, Height);
  }
  TElement* ById(StringView Id) {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
    ADD_FAILURE() << "no element " << httest::U8(Id);
    return nullptr;
  }
  TRectF Box(StringView Id) { return DocumentBorderBox(ById(Id)); }
};
HT_ENGINE_ROLES(PositionedLayoutTest);

void ExpectBox(const TRectF& R, float L, float T, float W, float H, const std::string& What) {
  EXPECT_FLOAT_EQ(R.Left, L) << What;
  EXPECT_FLOAT_EQ(R.Top, T) << What;
  EXPECT_FLOAT_EQ(R.Right - R.Left, W) << What;
  EXPECT_FLOAT_EQ(R.Bottom - R.Top, H) << What;
}

// --- containing blocks and sizes

struct BoxCase {
  const char16_t* Html;
  const char16_t* Id;
  float Left, Top, Width, Height;  // border box in the page
};

TEST_P(PositionedLayoutTest, AbsoluteBoxes) {
  const BoxCase cases[] = {
      // Through a static block to the relative block's padding box.
      {u"<div style=\"position:relative;margin:10px;padding:5px;border:3px solid;height:50px\">"
       u"<div style=\"margin:7px;padding:4px\"><div id=a style=\"position:absolute;left:10px;"
       u"top:20px;width:50px;height:30px\"></div></div></div>",
       u"a", 10 + 3 + 10, 10 + 3 + 20, 50, 30},
      // All ancestors static: the view (300 x 200).
      {u"<div style=\"margin:12px\"><div id=a style=\"position:absolute;right:10px;bottom:20px;"
       u"width:40px;height:10px\"></div></div>",
       u"a", 300 - 10 - 40, 200 - 20 - 10, 40, 10},
      // Auto width shrinks to the content, both offsets stretch.
      {u"<div style=\"position:relative;width:200px;height:100px\"><div id=a "
       u"style=\"position:absolute;left:0;top:0\">aaaa bbbb</div></div>",
       u"a", 0, 0, 85, 20},
      {u"<div style=\"position:relative;width:200px;height:120px;padding:10px\"><div id=a "
       u"style=\"position:absolute;left:10px;right:20px;top:5px;bottom:15px;border:2px solid\">"
       u"</div></div>",
       u"a", 10, 5, 190, 120},
      // Percentages of the padding box.
      {u"<div style=\"position:relative;width:200px;height:100px;padding:10px\"><div id=a "
       u"style=\"position:absolute;left:10%;top:10%;width:50%;height:25%\"></div></div>",
       u"a", 22, 12, 110, 30},
      // Left and top auto: the static position, inside the container's padding.
      {u"<div style=\"position:relative;padding:4px\"><div style=\"height:10px\"></div>"
       u"<div id=a style=\"position:absolute;width:5px;height:5px\"></div></div>",
       u"a", 4, 14, 5, 5},
      // An absolute box in an absolute box.
      {u"<div style=\"position:relative;width:200px;height:150px\"><div style=\"position:absolute;"
       u"left:20px;top:30px;width:100px;height:80px;padding:5px\"><div id=a "
       u"style=\"position:absolute;right:5px;bottom:5px;width:10px;height:10px\"></div></div></"
       u"div>",
       u"a", 20 + 110 - 5 - 10, 30 + 90 - 5 - 10, 10, 10},
      // Relative offsets: left before right, top before bottom; right and
      // bottom move the other way.
      {u"<div id=a style=\"position:relative;left:10px;right:50px;top:5px;height:10px\"></div>",
       u"a", 10, 5, 300, 10},
      {u"<div id=a style=\"position:relative;right:10px;bottom:5px;height:10px\"></div>", u"a", -10,
       -5, 300, 10},
      // An absolute picture leaves its line: the block holding only it (and
      // white space) is empty, the text after it starts at the top.
      {u"<div style=\"position:relative;padding-left:45px\"><div id=a><img width=30 height=40 "
       u"style=\"position:absolute;left:5px;top:5px\">\n </div><span id=b>x</span></div>",
       u"a", 45, 0, 255, 0},
      {u"<div style=\"position:relative;padding-left:45px\"><div><img width=30 height=40 "
       u"style=\"position:absolute;left:5px;top:5px\"></div><div id=b>x</div></div>",
       u"b", 45, 0, 255, 20},
      // Viewport units measure the view (300 x 200), inside any container.
      {u"<div style=\"width:100px\"><div id=a style=\"width:50vw;height:10vh\"></div></div>", u"a",
       0, 0, 150, 20},
  };
  for (const BoxCase& c : cases) {
    Layout(c.Html);
    ExpectBox(Box(c.Id), c.Left, c.Top, c.Width, c.Height, httest::U8(c.Html));
  }
}

TEST_P(PositionedLayoutTest, StaticPositionOfABlockIsWhereTheBlockWouldStand) {
  // A box placed absolutely without offsets stands where it would in the flow: a
  // block at the start of the line, below the line when content comes first on
  // it; an inline box at its place in the aligned line.
  struct Case {
    const char16_t* Content;
    bool AtStart, BelowLine;
  } cases[] = {{u"<div id=a style=\"position:absolute\">X</div>", true, false},
               {u"abc<div id=a style=\"position:absolute\">X</div>", true, true},
               {u"<div id=a style=\"position:absolute\">X</div>abc", true, false},
               {u"<span id=a style=\"position:absolute;display:block\">X</span>abc", true, false},
               {u"abc<span id=a style=\"position:absolute\">X</span>def", false, false}};
  for (const Case& c : cases) {
    const std::string what = httest::U8(c.Content);
    Layout(String(u"<div id=c style=\"position:relative;width:200px;text-align:center;"
                  u"border:1px solid\">") +
           c.Content + u"</div>");
    const TRectF a = Box(u"a"), box = Box(u"c");
    if (c.AtStart)
      EXPECT_FLOAT_EQ(a.Left, box.Left + 1) << what;
    else
      EXPECT_GT(a.Left, box.Left + 50) << what;
    if (c.BelowLine)
      EXPECT_FLOAT_EQ(a.Top, box.Bottom - 1) << what;
    else
      EXPECT_FLOAT_EQ(a.Top, box.Top + 1) << what;
  }
}

TEST_P(PositionedLayoutTest, PercentageWidthOfAnUnsizedContainerShrinksToTheContent) {
  // The float's width is not known when its children are sized: 50% of it
  // is not taken; the box shrinks to its widest line instead (85 px, where
  // a browser gives half the float's 130).
  Layout(
      u"<div style=\"float:left;position:relative\"><div id=a style=\"position:absolute;"
      u"width:50%;top:0\">aaaa bbbb</div>cccc cccc cccc</div>");
  EXPECT_FLOAT_EQ(ById(u"a")->InnerWidth, 85);
  // Never wider than the room the containing block leaves.
  Layout(
      u"<div style=\"float:left;position:relative\"><div id=a style=\"position:absolute;"
      u"width:50%;top:0\">aaaa bbbb aaaa bbbb</div>cccc cccc cccc</div>");
  EXPECT_FLOAT_EQ(ById(u"a")->InnerWidth, 130);
}

TEST_P(PositionedLayoutTest, FixedBoxesStayInTheView) {
  Load(
      u"<div style=\"height:2000px\"><div id=f style=\"position:fixed;bottom:0;left:0;"
      u"width:30px;height:20px\"></div><div id=g style=\"position:fixed;top:7px;right:0;"
      u"width:30px;height:20px\"></div></div>");
  for (const float scroll : {0.0f, 300.0f, 1000.0f}) {
    Doc->FDocOffsetY = -scroll;
    Doc->CalcSize(300, 200);
    ExpectBox(Box(u"f"), 0, scroll + 200 - 20, 30, 20,
              "bottom:0, scrolled by " + std::to_string(scroll));
    ExpectBox(Box(u"g"), 270, scroll + 7, 30, 20, "top:7px");
    // Drawn at the view's origin, whatever the scroll position.
    EXPECT_FLOAT_EQ(ById(u"f")->GetSurfaceTop() + Doc->FDocOffsetY, 0);
  }
  // Fixed boxes do not make the document larger.
  Layout(u"<div id=f style=\"position:fixed;top:900px;width:30px;height:20px\"></div>");
  EXPECT_EQ(Doc->DocumentHeight, 0);
  // Absolute ones do.
  Layout(u"<div style=\"position:absolute;top:900px;left:400px;width:30px;height:20px\"></div>");
  EXPECT_EQ(Doc->DocumentHeight, 920);
  EXPECT_EQ(Doc->DocumentWidth, 430);
}

TEST_P(PositionedLayoutTest, RunningBoxesSitInThePageMargins) {
  Load(
      u"<div id=h style=\"position:running(heading);height:12px\">head</div>"
      u"<div id=f style=\"position:running(footer);height:16px\">foot</div>"
      u"<div id=b style=\"height:700px\">body</div>");
  Doc->Paged = true;
  Doc->PageWidthPixels = 400;
  Doc->PageHeightPixels = 300;
  Doc->PageMargins = TRect{20, 30, 25, 40};  // left, top, right, bottom
  Doc->RecalcStyles();                       // running boxes show only in paged output
  Doc->CalcSize(400, 300);
  ASSERT_EQ(ById(u"h")->BaseStyle()->Position(), TElementPosition::epRunning);
  // A page loop of the test's own: page p shows the document from
  // p * content height on, the content area starting below the top margin.
  const float content = float(300 - 30 - 40);
  const int32_t pages = int32_t(std::ceil(float(Doc->DocumentHeight) / content));
  ASSERT_GE(pages, 3);
  for (int32_t p = 0; p < pages; ++p) {
    Doc->Page = p;
    // Running boxes are drawn on every page at their place in the page.
    const TRectF h = Box(u"h"), f = Box(u"f");
    const float hTop = h.Top + 30, fTop = f.Top + 30;  // from the page's top edge
    EXPECT_GE(hTop, 0) << p;
    EXPECT_LE(hTop + (h.Bottom - h.Top), 30) << p;
    EXPECT_GE(fTop, 300 - 40) << p;
    EXPECT_LE(fTop + (f.Bottom - f.Top), 300) << p;
    // Both span the page from its left edge, less their margins.
    EXPECT_FLOAT_EQ(h.Left, -20) << p;
    EXPECT_FLOAT_EQ(h.Right - h.Left, 400) << p;
  }
  // They take no room in the flow (whose box, cut at the page's bottom, goes on
  // on the next page).
  EXPECT_FLOAT_EQ(Box(u"h").Top + 30, 0);
  EXPECT_FLOAT_EQ(Box(u"b").Top, 0);
  EXPECT_FLOAT_EQ(Box(u"b").Bottom, 700);
}

// --- scroll boxes

TEST_P(PositionedLayoutTest, ScrollBoxRangesAndLinesBrokenAgain) {
  // 500 px of content in a 200-px scroll box; the text fits beside no bar
  // (95 of 100 px) but not beside one.
  const char16_t* html =
      u"<div id=s style=\"overflow:auto;height:200px;width:100px\"><div id=c "
      u"style=\"height:480px\"></div><div id=t>aaaa bbbbb</div></div>";
  Layout(html, u"", true);
  TElement* s = ById(u"s");
  ASSERT_NE(s->Overflow, nullptr);
  EXPECT_TRUE(s->Flags.contains(TElementFlag::efHasOverflow));
  EXPECT_TRUE(Doc->Body()->Flags.contains(TElementFlag::efHasOverflow));
  EXPECT_TRUE(s->Overflow->VVisible);
  EXPECT_FALSE(s->Overflow->HVisible);
  EXPECT_EQ(s->Overflow->VBar.ViewportSize, 200);
  EXPECT_EQ(s->Overflow->VBar.Max, 520);
  EXPECT_EQ(s->VScrollBarWidth(), 15);
  // The lines were broken again in the room the bar leaves.
  ExpectBox(Box(u"t"), 0, 480, 85, 40, "text beside the bar");
  ExpectBox(Box(u"s"), 0, 0, 100, 200, "the box keeps its size");
  // Without a host the box lays out as visible overflow.
  Layout(html);
  EXPECT_EQ(ById(u"s")->Overflow, nullptr);
  ExpectBox(Box(u"t"), 0, 480, 100, 20, "no bar");

  // The exact case: 500 in 200.
  Layout(
      u"<div id=s style=\"overflow:auto;height:200px;width:100px\"><div style=\"height:500px\">"
      u"</div></div>",
      u"", true);
  s = ById(u"s");
  EXPECT_EQ(s->Overflow->VBar.ViewportSize, 200);
  EXPECT_EQ(s->Overflow->VBar.Max, 500);
  // The document does not grow by what the scroll box clips.
  EXPECT_EQ(Doc->DocumentHeight, 200);

  // Offsets are clamped to the range and move the content.
  s->SetScrollTop(1000);
  EXPECT_EQ(s->ScrollTop(), 300);
  s->SetScrollTop(-5);
  EXPECT_EQ(s->ScrollTop(), 0);
  s->SetScrollTop(120);
  EXPECT_FLOAT_EQ(s->Element(0)->GetRealTop(), -120);
  s->SetScrollLeft(50);  // nothing to scroll across
  EXPECT_EQ(s->ScrollLeft(), 0);
  // A box that stops scrolling drops its scroll state.
  s->SetAttribute(u"style", u"height:200px;width:100px");
  Doc->CalcStyle();
  Doc->CalcSize(300, 200);
  EXPECT_EQ(s->Overflow, nullptr);
  EXPECT_FLOAT_EQ(s->Element(0)->GetRealTop(), 0);
  EXPECT_FLOAT_EQ(Box(u"s").Right - Box(u"s").Left, 100);
  EXPECT_FLOAT_EQ(s->Element(0)->InnerWidth, 100);
}

TEST_P(PositionedLayoutTest, ScrollBarStates) {
  struct Case {
    const char16_t* Style;
    const char16_t* Content;
    bool V, H;
    int32_t ChildWidth;
  };
  const Case cases[] = {
      {u"overflow:auto", u"height:50px", false, false, 100},
      {u"overflow-y:scroll", u"height:50px", true, false, 85},
      {u"overflow:auto", u"height:300px", true, false, 85},
      {u"overflow:auto", u"height:50px;width:300px", false, true, 300},
      {u"overflow:hidden", u"height:300px", false, false, 100},
  };
  for (const Case& c : cases) {
    String html = u"<div id=s style=\"height:100px;width:100px;";
    html += c.Style;
    html += u"\"><div id=c style=\"";
    html += c.Content;
    html += u"\"></div></div>";
    Layout(html, u"", true);
    TElement* s = ById(u"s");
    const std::string what = httest::U8(html);
    const bool v = s->Overflow && s->Overflow->VVisible, h = s->Overflow && s->Overflow->HVisible;
    EXPECT_EQ(v, c.V) << what;
    EXPECT_EQ(h, c.H) << what;
    EXPECT_FLOAT_EQ(Box(u"c").Right - Box(u"c").Left, float(c.ChildWidth)) << what;
    if (h) {
      // The view of the horizontal bar is the room the content is shown in.
      EXPECT_EQ(s->Overflow->HBar.Max, 300) << what;
      EXPECT_EQ(s->Overflow->HBar.ViewportSize, 100) << what;
    }
    // The bars take their room from the content, not from the page: the box
    // keeps its declared size, also when laid out again with its bars shown.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_FLOAT_EQ(Box(u"s").Bottom - Box(u"s").Top, 100) << what << pass;
      EXPECT_FLOAT_EQ(Box(u"s").Right - Box(u"s").Left, 100) << what << pass;
      EXPECT_FLOAT_EQ(Box(u"c").Right - Box(u"c").Left, float(c.ChildWidth)) << what << pass;
      Doc->CalcSize(300, 200);
    }
  }
}

TEST_P(PositionedLayoutTest, ScrollIntoView) {
  Layout(
      u"<div id=s style=\"overflow:auto;height:100px;width:100px\"><div style=\"height:250px\">"
      u"</div><div id=e style=\"height:30px\"></div><div style=\"height:300px\"></div></div>",
      u"", true);
  TElement* s = ById(u"s");
  TElement* e = ById(u"e");
  // Below the view: its bottom comes to the view's bottom.
  s->ScrollIntoView(e);
  EXPECT_EQ(s->ScrollTop(), 250 + 30 - 100);
  // Above the view: its top comes to the view's top.
  s->SetScrollTop(400);
  s->ScrollIntoView(e);
  EXPECT_EQ(s->ScrollTop(), 250);
  // An element outside the box changes nothing.
  s->ScrollIntoView(Doc->Body());
  EXPECT_EQ(s->ScrollTop(), 250);
}

// --- element positions

TEST_P(PositionedLayoutTest, LineRectsOfAnInlineElement) {
  Layout(
      u"<div style=\"width:100px;margin-left:10px\">aa <span id=s style=\"padding:2px\">"
      u"bbbb cccc dddd</span></div>");
  TElement* s = ById(u"s");
  ASSERT_EQ(s->EndLine() - s->StartLine(), 1);
  // The first line from its opening run, without the space that ends it; the
  // second from the line's start to its closing run; paddings above and below.
  const TRectF r0 = s->Rects(0), r1 = s->Rects(1);
  EXPECT_FLOAT_EQ(r0.Left, 25);
  EXPECT_FLOAT_EQ(r0.Right, 67);
  EXPECT_FLOAT_EQ(r0.Top, -2);
  EXPECT_FLOAT_EQ(r0.Bottom, 22);
  EXPECT_FLOAT_EQ(r1.Left, 0);
  EXPECT_FLOAT_EQ(r1.Right, 87);
  EXPECT_FLOAT_EQ(r1.Top, 18);
  EXPECT_FLOAT_EQ(r1.Bottom, 42);
  // In the container's content box, which starts 10 px in.
  EXPECT_FLOAT_EQ(s->GetRealLeft(), 10);
  // Device pixels of the first line, scrolled and scaled.
  const TPoint p = s->AbsolutePosition();
  EXPECT_EQ(p.X, 35);
  EXPECT_EQ(p.Y, -2);
  Doc->FDocOffsetY = -100;
  Doc->Surface().SetScaleFactor(2);
  EXPECT_EQ(s->AbsolutePosition().X, 70);
  EXPECT_EQ(s->AbsolutePosition().Y, -204);
  // A block answers its border box for every line.
  TElement* div = s->Parent();
  EXPECT_FLOAT_EQ(div->Rects(3).Left, div->BorderRect().Left);
}

// --- user sizes

TEST_P(PositionedLayoutTest, UserSizeWhileResizing) {
  Load(u"<div id=a style=\"width:50px;height:10px;padding:2px\"></div><div id=b>x</div>");
  Doc->CalcSize(300, 200);
  ExpectBox(Box(u"a"), 0, 0, 54, 14, "declared size");
  Doc->SizingElement = ById(u"a");
  Doc->SizingUserWidth = 120;
  Doc->SizingUserHeight = 40;
  EXPECT_EQ(ById(u"b")->GetUserWidth(), 0);
  Doc->CalcSize(300, 200);
  ExpectBox(Box(u"a"), 0, 0, 124, 44, "user size");
  EXPECT_FLOAT_EQ(Box(u"b").Top, 44);
  Doc->SizingElement = nullptr;
  Doc->CalcSize(300, 200);
  ExpectBox(Box(u"a"), 0, 0, 54, 14, "declared size again");
}

// --- outside input

TEST_P(PositionedLayoutTest, HugeLengthsSaturate) {
  const char16_t* cases[] = {
      u"<div style=\"margin-left:1e30px\">x</div>",
      u"<div style=\"margin-left:-1e30px;width:1e30px\">x</div>",
      u"<div style=\"position:absolute;left:1e30px;top:-1e30px;width:1e30px\">x</div>",
      u"<div style=\"position:relative;left:1e30px;top:1e30px\">x</div>",
      u"<div style=\"position:fixed;right:1e30px;bottom:1e30px;padding:1e30px\">x</div>",
      u"<div style=\"overflow:auto;height:1e30px;width:1e30px\"><div style=\"height:3e38px\">"
      u"</div></div>",
      u"<div style=\"overflow:scroll;height:10px\"><div style=\"margin-top:1e30px;height:1e30px\">"
      u"</div></div>",
  };
  for (const char16_t* html : cases) {
    Layout(html, u"", true);
    EXPECT_GE(Doc->DocumentWidth, 0) << httest::U8(html);
    EXPECT_GE(Doc->DocumentHeight, 0) << httest::U8(html);
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->Overflow) {
        EXPECT_GE(e->Overflow->VBar.Max, 0);
        e->SetScrollTop(2147483647);
        EXPECT_GE(e->ScrollTop(), 0);
      }
  }
}

TEST_P(PositionedLayoutTest, DeepestTreeLaysOut) {
  // The parser nests at most a few hundred levels; positioned and scrolling
  // boxes at every level.
  String html;
  const char16_t* styles[] = {u"position:relative", u"position:absolute;left:1px;top:1px",
                              u"overflow:auto;height:50px", u"padding:1px"};
  for (int i = 0; i < 3000; ++i) {
    html += u"<div style=\"";
    html += styles[i % 4];
    html += u"\">";
  }
  html += u"<span id=x>x</span>";
  Layout(html, u"", true);
  TElement* x = ById(u"x");
  ASSERT_NE(x, nullptr);
  int depth = 0;
  for (THtNode* n = x; n; n = n->Parent()) ++depth;
  EXPECT_GT(depth, 200);
  EXPECT_TRUE(std::isfinite(x->GetRealLeft()));
  EXPECT_TRUE(std::isfinite(x->Parent()->GetRealTop()));
}

TEST(PositionedLayoutCli, DocBoxesHostGivesScrollBoxesTheirBars) {
  std::string dir = httest::TempDir() + "doc_boxes_host_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string page = dir + "/page.html";
  std::ofstream(page) << "<body style=\"margin:0\"><div style=\"overflow:auto;width:100px;"
                         "height:50px\"><div id=c style=\"height:80px\"></div></div></body>";
  int status = 0;
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-boxes --host " + page + " 300"), &status),
            "c 0 0 85 80\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-boxes " + page + " 300"), &status),
            "c 0 0 100 80\n");
  httest::RunCommand(httest::Htcli("doc-boxes --host " + page) + " 2>/dev/null", &status);
  EXPECT_NE(status, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ht
