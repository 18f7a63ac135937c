// Flows in pages, in columns and in vertical writing: forced and avoided page
// breaks, lines taller than a page, the print cursors that carry a page's end
// to the next page, columns split at half the content or by break-after, and
// vertical-rl lines from the right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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
#include "layout/flow/flow_pages.h"
#include "layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

struct PagedFlowTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  // The words of each page, in the order the page holds them.
  std::vector<std::string> Words;

  void SetUp() override { Config.Start(); }
  void Load(StringView Html, StringView BodyStyle = u"") {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(LayoutTestPage(Html, BodyStyle));
  }
  // The pages of Html in pages Width x Height: per page the ids it holds
  // ("a b|c": two pages).
  std::string Pages(StringView Html, int32_t Width, int32_t Height, StringView BodyStyle = u"",
                    int32_t MaxPages = 50) {
    Load(Html, BodyStyle);
    Words.clear();
    const auto pages =
        LayoutPages(*Doc, Width, Height, MaxPages, [this](int32_t Page, THtLineBlock* B) {
          if (size_t(Page) >= Words.size()) Words.resize(size_t(Page) + 1);
          if (B->IsText() && RunShowsSomething(B))
            Words[size_t(Page)] += httest::U8(B->Text()) + " ";
        });
    std::string r;
    for (size_t i = 0; i < pages.size(); ++i) {
      if (i) r += "|";
      for (size_t k = 0; k < pages[i].size(); ++k) r += (k ? " " : "") + httest::U8(pages[i][k]);
    }
    return r;
  }
  void Layout(StringView Html, int32_t Width = 300, StringView BodyStyle = u"") {
    Load(Html, BodyStyle);
    Doc->CalcSize(Width, 600);
  }
  TElement* ById(StringView Id) { return ElementById(*Doc, Id); }
  TRectF Box(StringView Id) { return DocumentBorderBox(ById(Id)); }
  // The left edges of the words of Id's text, in the document, by word.
  std::map<std::string, float> WordLefts(StringView Id) {
    std::map<std::string, float> r;
    TElement* e = ById(Id);
    const TRectF box = Box(Id);
    for (THtLineBlock* b = e->SelfFlow->FirstBlock; b; b = b->NextBlock()) {
      if (b->IsText() && RunShowsSomething(b))
        r[httest::U8(b->Text())] = box.Left + e->LeftDelta() - e->MarginLeft + b->R().Left;
      if (b == e->SelfFlow->LastBlock) break;
    }
    return r;
  }
};
HT_ENGINE_ROLES(PagedFlowTest);

// Four lines of 20 px of text (the test canvas's font is 20 px high).
constexpr const char16_t* kFourLines = u"l1<br>l2<br>l3<br>l4";

struct PageCase {
  const char16_t* Html;
  int32_t Height;
  const char* Pages;
};

// A table row taller than the page is cut at the page's bottom and its rest drawn on the
// next pages it needs (300 px of content and the cell's padding and spacing: two or three
// pages of 150 px), where paging ends: the page loop draws each page as printing does (it
// did not, so a cell taller than the page went on to page 50).
TEST_P(PagedFlowTest, RowTallerThanThePageGoesOnAndPagingEnds) {
  for (const char16_t* html :
       {u"<table><tr><td id=c style=\"height:300px\">x</td></tr></table>",
        u"<table><tr><td><div id=c style=\"height:300px\">x</div></td></tr></table>",
        u"<table><tr><td><table><tr><td id=c style=\"height:300px\">x</td></tr></table></td></tr>"
        u"</table>"}) {
    SCOPED_TRACE(httest::U8(html));
    const std::string pages = Pages(html, 200, 150);
    EXPECT_GE(std::count(pages.begin(), pages.end(), '|'), 1) << pages;
    EXPECT_LE(std::count(pages.begin(), pages.end(), '|'), 2) << pages;
  }
}

TEST_P(PagedFlowTest, ForcedBreaks) {
  const PageCase cases[] = {
      // A break before the first content of a page makes no empty page ...
      {u"<div id=a style=\"page-break-before:always;height:50px\"></div><div id=b "
       u"style=\"height:50px\"></div>",
       200, "a b"},
      // ... also at the first content of a page that an earlier break began.
      {u"<div id=a style=\"height:50px\"></div><div id=b style=\"page-break-before:always;"
       u"height:50px\"></div><div id=c style=\"page-break-before:always;height:50px\"></div>",
       200, "a|b|c"},
      {u"<div id=a style=\"height:50px\"></div><div id=b style=\"page-break-after:always;"
       u"height:50px\"></div><div id=c style=\"page-break-before:always;height:50px\"></div>",
       200, "a b|c"},
      // Inside a container: the container goes on on the next page.
      {u"<div id=a style=\"height:50px\"></div><div><div id=b style=\"height:10px\"></div>"
       u"<div id=c style=\"page-break-before:always;height:10px\"></div></div>"
       u"<div id=d style=\"height:10px\"></div>",
       200, "a b|c d"},
      // A break as a container's first content ends the page before the container.
      {u"<div id=a style=\"height:50px\"></div><div><div id=b style=\"page-break-before:always;"
       u"height:10px\"></div></div>",
       200, "a|b"},
      // A break after the last content makes no empty page either.
      {u"<div id=a style=\"height:50px;page-break-after:always\"></div>", 200, "a"},
      // An inline-block with a break after it ends its line and the page.
      {u"<div id=p><span id=a style=\"display:inline-block;width:10px;height:10px;"
       u"page-break-after:always\"></span><span id=b style=\"display:inline-block;"
       u"width:10px;height:10px\"></span></div>",
       200, "a|b"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(Pages(c.Html, 300, c.Height), c.Pages) << httest::U8(c.Html);
  // The forced breaks are counted once each.
  Pages(cases[1].Html, 300, 200);
  EXPECT_EQ(Doc->ForcedBreakCount, 2);
}

TEST_P(PagedFlowTest, OrientationOfAForcedBreak) {
  Pages(
      u"<div style=\"height:10px\"></div><div orientation=landscape "
      u"style=\"page-break-before:always;height:10px\"></div>",
      300, 100);
  EXPECT_EQ(Doc->NextPageOrientation, TCSSOrientation::coLandscape);
}

TEST_P(PagedFlowTest, AvoidMovesABoxUnderHalfAPageWhole) {
  const String avoid =
      String(u"<div id=b style=\"page-break-inside:avoid\">") + kFourLines + u"</div>";
  const String plain = String(u"<div id=b>") + kFourLines + u"</div>";
  // 130 px above, 70 left: the 80 px of b do not fit.
  EXPECT_EQ(Pages(u"<div id=a style=\"height:130px\"></div>" + avoid, 300, 200), "a|b");
  EXPECT_EQ(Words[1], "l1 l2 l3 l4 ");
  EXPECT_EQ(Pages(u"<div id=a style=\"height:130px\"></div>" + plain, 300, 200), "a b|b");
  EXPECT_EQ(Words[0], "l1 l2 l3 ");
  EXPECT_EQ(Words[1], "l4 ");
  // Taller than half a page, it breaks where it must.
  String tall = u"<div id=b style=\"page-break-inside:avoid\">";
  for (int i = 1; i <= 10; ++i) tall += u"w" + String(1, char16_t(u'0' + i % 10)) + u"<br>";
  tall += u"</div>";
  EXPECT_EQ(Pages(u"<div id=a style=\"height:20px\"></div>" + tall, 300, 200), "a b|b");
  // ... also when it is a child inside it that would break.
  EXPECT_EQ(Pages(u"<div id=a style=\"height:130px\"></div><div style=\"page-break-inside:"
                  u"avoid\"><div id=b>l1<br>l2</div><div id=c>l3<br>l4</div></div>",
                  300, 200),
            "a|b c");
  // So does a box of declared height whose lines would fit on the page.
  EXPECT_EQ(Pages(u"<div id=a style=\"height:130px\"></div><div id=b style=\"height:80px;"
                  u"page-break-inside:avoid\">l1</div>",
                  300, 200),
            "a|b");
  // So does a float (floats are never broken, and would cross the bottom).
  const String box =
      u"<div id=b style=\"float:left;page-break-inside:avoid\">" + String(kFourLines) + u"</div>";
  EXPECT_EQ(Pages(u"<div id=a style=\"height:130px\"></div>" + box, 300, 200), "a|b");
  // Alone on its page, an avoiding box taller than a page breaks too, and no
  // line passes the page's bottom.
  EXPECT_EQ(Pages(tall, 300, 100), "b|b");
  EXPECT_EQ(Words[0], "w1 w2 w3 w4 w5 ");
}

// A float placed on a page stays there when the block box after it goes on to
// the next page whole; the line holding both went on, and a label whose float
// is about as wide as the page printed a blank first page and nothing after
// it. Pages of 98 x 42 px: a float of 20 px under the paragraph's top margin
// fits, the paragraph's line below the float does not. No float is lost or
// printed twice, and one that does not fit whole goes on with the box.
TEST_P(PagedFlowTest, FloatsStayOnTheirPageWhenTheBoxAfterThemGoesOn) {
  struct Case {
    const char16_t* Html;
    const char* Pages;
    std::vector<std::string> Words;
  } cases[] = {
      {u"<div id=a style=\"float:left\">aaaaaaaac</div><p id=p>f</p>", "a|p", {"aaaaaaaac ", "f "}},
      {u"<div id=a style=\"float:right\">aaaaaaaac</div><p id=p>f</p>",
       "a|p",
       {"aaaaaaaac ", "f "}},
      // A narrower float: the paragraph's line fits beside it.
      {u"<div id=a style=\"float:left\">aaa</div><p id=p>f</p>", "a p", {"aaa f "}},
      // Text after the float that fits below it.
      {u"<div id=a style=\"float:left\">aaaaaaaac</div><p id=p style=\"margin:0\">f</p>",
       "a p",
       {"aaaaaaaac f "}},
      // Two floats side by side stay together.
      {u"<div id=a style=\"float:left\">aaaa</div><div id=b style=\"float:right\">bbbbb</div>"
       u"<p id=p>f</p>",
       "a b|p",
       {"aaaa bbbbb ", "f "}},
      // The second float, below the first, would cross the bottom: it goes on.
      {u"<div id=a style=\"float:left\">aaaaaaaac</div><div id=b style=\"float:left\">"
       u"bbbbbbbbb</div><p id=p>f</p>",
       "a|b p",
       {"aaaaaaaac ", "bbbbbbbbb f "}},
      // A float taller than the page, first on it, stays and is cut by the page.
      {u"<div id=a style=\"float:left;height:100px\">aaaaaaaac</div><p id=p>f</p>",
       "a|p",
       {"aaaaaaaac ", "f "}},
      // A box that avoids breaks inside goes on whole all the same.
      {u"<div id=a style=\"float:left\">aaaaaaaac</div><p id=p style=\"page-break-inside:"
       u"avoid\">f</p>",
       "a|p",
       {"aaaaaaaac ", "f "}},
      // ... also after content, before a box beside floats, under half a page
      // high, that avoids breaks inside.
      {u"<div id=x style=\"height:5px\"></div><div id=a style=\"float:left;width:98px\">"
       u"aaaaaaaac</div><div id=p style=\"height:20px;page-break-inside:avoid;overflow:hidden\">"
       u"f</div>",
       "x a|p",
       {"aaaaaaaac ", "f "}},
      // Content before them on the page (the page cut the second float).
      {u"<div id=x style=\"height:10px\"></div><div id=a style=\"float:left\">aaaaaaaac</div>"
       u"<div id=b style=\"float:left\">bbbbbbbbb</div><p id=p style=\"margin-top:0\">f</p>",
       "x a|b p",
       {"aaaaaaaac ", "bbbbbbbbb f "}},
      // Inside a container, which goes on on the next page with the paragraph.
      {u"<div id=c><div id=a style=\"float:left\">aaaaaaaac</div><p id=p>f</p></div>"
       u"<p id=q>g</p>",
       "a|p|q",
       {"aaaaaaaac ", "f ", "g "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(httest::U8(c.Html));
    EXPECT_EQ(Pages(c.Html, 98, 42), c.Pages);
    EXPECT_EQ(Words, c.Words);
  }
}

TEST_P(PagedFlowTest, LinesTallerThanAPageStillPaginate) {
  const PageCase cases[] = {
      {u"<div id=a style=\"height:50px\"></div><div id=b style=\"line-height:150px\">x</div>"
       u"<div id=c style=\"height:30px\"></div>",
       100, "a|b|c"},
      // A box taller than a page goes on on the pages after it, as high as it is.
      {u"<div id=a style=\"height:250px\"></div><div id=b style=\"height:30px\"></div>", 100,
       "a|a|a b"},
      // Columns on a page: a line taller than a column still goes on a page.
      {u"<div style=\"column-count:2;line-height:150px\"><span id=a>x</span><br>"
       u"<span id=b>y</span></div>",
       100, "a|b"},
      // A line whose bottom passes the rounded room left below the content's top
      // (89 px under a top of 10.6 px) but not the page's bottom (99.8 px).
      {u"<div id=a style=\"height:89.2px\"></div><div id=b style=\"height:10px\"></div>", 100,
       "a|b"},
      {u"<div style=\"column-count:2\"><div id=a style=\"height:89.2px\"></div></div>"
       u"<div id=b style=\"height:10px\"></div>",
       100, "a|b"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(Pages(c.Html, 300, c.Height, u"padding-top:10.6px"), c.Pages) << httest::U8(c.Html);
}

TEST_P(PagedFlowTest, EveryLineOnExactlyOnePage) {
  // Nested containers broken over pages, with an avoiding box and a forced
  // break between: each word is printed once, in order.
  String html = u"<div><div id=p>";
  std::string all;
  for (int i = 0; i < 30; ++i) {
    const std::string w = "w" + std::to_string(i);
    html += Utf8ToString(w) + u" ";
    all += w + " ";
  }
  html +=
      u"</div><div id=q style=\"page-break-inside:avoid\">q1<br>q2</div></div>"
      u"<div id=r style=\"page-break-before:always\">r1</div>";
  all += "q1 q2 r1 ";
  const std::string pages = Pages(html, 100, 90);
  std::string seen;
  for (const std::string& w : Words) seen += w;
  EXPECT_EQ(seen, all) << pages;
  EXPECT_EQ(pages.substr(pages.size() - 1), "r");
}

// A box of declared height that crosses the page's end goes on on the next
// page with the height that is left, also when its lines ended above the end
// (they did: its content was drawn whole and the rest of its box lost), and a
// positioned box in its part below the end prints there: a stack of 100-px
// boxes on pages of 250 px, a signature line at the bottom of the third box.
TEST_P(PagedFlowTest, BoxOfDeclaredHeightGoesOnWithTheHeightLeft) {
  Load(u"<div id=a style=\"height:100px\">a</div><div id=b style=\"height:100px\">b</div>"
       u"<div id=c style=\"height:100px;position:relative\">c<div id=s "
       u"style=\"position:absolute;left:0;bottom:0;width:50px;height:20px\">sig</div></div>"
       u"<div id=d style=\"height:100px\">d</div>");
  // Per page, each box met as the page holds it (cut at its top and bottom) and the words.
  std::vector<std::map<std::string, TRectF>> boxes;
  std::vector<std::string> words;
  const auto pages = LayoutPages(*Doc, 300, 250, 50, [&](int32_t Page, THtLineBlock* B) {
    if (size_t(Page) >= boxes.size()) boxes.resize(size_t(Page) + 1), words.resize(boxes.size());
    if (B->IsText() && RunShowsSomething(B)) words[size_t(Page)] += httest::U8(B->Text()) + " ";
    for (TElement* e = B->E; e; e = e->Parent()) {
      const String id = e->GetAttribute(u"id");
      if (id.empty() || e->IsText()) continue;
      TRectF r = DocumentBorderBox(e);
      r.Top = std::max(r.Top, 0.0f);
      r.Bottom = std::min(r.Bottom, 250.0f);
      boxes[size_t(Page)].emplace(httest::U8(id), r);
    }
  });
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(words[0], "a b c ");
  EXPECT_EQ(words[1], "sig d ");
  EXPECT_EQ(boxes[0].at("c"), (TRectF{0, 200, 300, 250}));
  EXPECT_EQ(boxes[1].at("c"), (TRectF{0, 0, 300, 50}));
  EXPECT_EQ(boxes[1].at("s"), (TRectF{0, 30, 50, 50}));
  EXPECT_EQ(boxes[1].at("d"), (TRectF{0, 50, 300, 150}));
  EXPECT_EQ(boxes[0].count("s"), 0u);
  // An empty box too, and one taller than a page over as many pages as it takes.
  EXPECT_EQ(Pages(u"<div id=a style=\"height:200px\"></div><div id=b style=\"height:100px\">"
                  u"</div><div id=c style=\"height:10px\"></div>",
                  300, 250),
            "a b|b c");
  EXPECT_EQ(Pages(u"<div id=a style=\"height:600px\"></div><div id=b style=\"height:10px\">"
                  u"</div>",
                  300, 250),
            "a|a|a b");
}

TEST_P(PagedFlowTest, ColumnsSplitAtHalfTheContent) {
  // Four blocks of 40 in two columns of (300 - 20) / 2: two in each.
  Layout(
      u"<div id=m style=\"column-count:2;column-gap:20px\"><div id=a style=\"height:40px\">"
      u"</div><div id=b style=\"height:40px\"></div><div id=c style=\"height:40px\"></div>"
      u"<div id=d style=\"height:40px\"></div></div><div id=n style=\"height:5px\"></div>");
  EXPECT_EQ(Box(u"a"), (TRectF{0, 0, 140, 40}));
  EXPECT_EQ(Box(u"b"), (TRectF{0, 40, 140, 80}));
  EXPECT_EQ(Box(u"c"), (TRectF{160, 0, 300, 40}));
  EXPECT_EQ(Box(u"d"), (TRectF{160, 40, 300, 80}));
  EXPECT_FLOAT_EQ(Box(u"m").Bottom, 80);
  EXPECT_FLOAT_EQ(Box(u"n").Top, 80);
  // Five lines of text: three and two.
  Layout(u"<div id=m style=\"column-count:2;column-gap:20px;width:80px\">aa bb cc dd ee</div>");
  const auto x = WordLefts(u"m");
  EXPECT_FLOAT_EQ(x.at("aa"), 0);
  EXPECT_FLOAT_EQ(x.at("cc"), 0);
  EXPECT_FLOAT_EQ(x.at("dd"), 50);
  EXPECT_FLOAT_EQ(x.at("ee"), 50);
  EXPECT_FLOAT_EQ(Box(u"m").Bottom, 60);
}

TEST_P(PagedFlowTest, BreakAfterColumnStartsAColumn) {
  Layout(
      u"<div id=m style=\"column-count:2;column-gap:20px\"><div id=a style=\"height:10px;"
      u"break-after:column\"></div><div id=b style=\"height:40px\"></div>"
      u"<div id=c style=\"height:40px\"></div></div>");
  EXPECT_EQ(Box(u"a"), (TRectF{0, 0, 140, 10}));
  EXPECT_EQ(Box(u"b"), (TRectF{160, 0, 300, 40}));
  EXPECT_EQ(Box(u"c"), (TRectF{160, 40, 300, 80}));
  EXPECT_FLOAT_EQ(Box(u"m").Bottom, 80);
}

TEST_P(PagedFlowTest, AbsurdColumnCountsLayOutClean) {
  for (const char16_t* style : {u"column-count:1000000", u"column-count:1000000;column-gap:1e30px",
                                u"column-count:2147483647", u"column-count:-5",
                                u"column-count:1e30", u"column-width:1px;column-gap:0"}) {
    const String html = String(u"<div id=m style=\"") + style +
                        u"\">aa bb cc<div id=b style=\"height:10px\"></div>dd</div>";
    Layout(html);
    EXPECT_TRUE(std::isfinite(Box(u"b").Left)) << httest::U8(style);
    Pages(html, 300, 50);
    std::string seen;
    for (const std::string& w : Words) seen += w;
    EXPECT_EQ(seen, "aa bb cc dd ") << httest::U8(style);
  }
}

TEST_P(PagedFlowTest, VerticalRlPutsTheFirstLineRightmost) {
  // 100 px of line length: "aaaa bbbb" (85 px) and "cccc dddd" on two lines
  // of 20 px, the first on the right.
  Layout(
      u"<div id=v style=\"writing-mode:vertical-rl;height:100px\">aaaa bbbb cccc dddd</div>"
      u"<div id=n style=\"height:5px\"></div>");
  EXPECT_EQ(Box(u"v"), (TRectF{0, 0, 40, 100}));
  EXPECT_FLOAT_EQ(Box(u"n").Top, 100);
  auto x = WordLefts(u"v");
  EXPECT_FLOAT_EQ(x.at("aaaa"), 20);
  EXPECT_FLOAT_EQ(x.at("bbbb"), 20);
  EXPECT_FLOAT_EQ(x.at("cccc"), 0);
  // A box on the second line sits left of the first line, laid out again or not.
  Layout(
      u"<div id=v style=\"writing-mode:vertical-rl;height:100px\">aaaa bbbb cccc "
      u"<span id=s style=\"display:inline-block;width:10px;height:10px\"></span></div>");
  const TRectF first = Box(u"s");
  EXPECT_LT(first.Left, 20);
  Doc->CalcSize(300, 600);
  EXPECT_EQ(Box(u"s"), first);
  // vertical-lr: from the left.
  Layout(u"<div id=v style=\"writing-mode:vertical-lr;height:100px\">aaaa bbbb cccc dddd</div>");
  x = WordLefts(u"v");
  EXPECT_FLOAT_EQ(x.at("aaaa"), 0);
  EXPECT_FLOAT_EQ(x.at("cccc"), 20);
}

// A page without a DOCTYPE (a label template) in quirks mode: the body fills the
// page's content box, so percentage heights inside it take the page's height,
// as Chromium prints such a page; with a DOCTYPE they have no base.
TEST_P(PagedFlowTest, QuirksBodyFillsThePage) {
  const StringView html = u"<div id=a style=\"height:100%\"><div id=b style=\"height:40%\"></div>"
                          u"x</div>";
  EXPECT_EQ(Pages(html, 200, 150), "b a");  // (b's box is met first)
  EXPECT_FLOAT_EQ(Box(u"a").Bottom - Box(u"a").Top, 150);
  EXPECT_FLOAT_EQ(Box(u"b").Bottom - Box(u"b").Top, 60);
  Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  Doc->Parse(u"<!DOCTYPE html>" + LayoutTestPage(html));
  LayoutPages(*Doc, 200, 150);
  EXPECT_FLOAT_EQ(Box(u"a").Bottom - Box(u"a").Top, 20);
  EXPECT_FLOAT_EQ(Box(u"b").Bottom - Box(u"b").Top, 0);
  // Content taller than a page still goes on to the next.
  EXPECT_EQ(Pages(u"<div id=a style=\"height:100%\"></div><div id=c style=\"height:40px\"></div>",
                  200, 150),
            "a|c");
}

// A flex container that fits on a page is laid out as flex and goes to the
// next page whole when what is left of this one is too low; one higher than a
// page is laid out as an ordinary flow that the pages cut. Every word is
// printed once, in order.
TEST_P(PagedFlowTest, FlexContainersGoToAPageWholeUnlessHigherThanAPage) {
  String tall = u"<div id=f style=\"display:flex\"><div id=x>";
  for (int i = 1; i <= 15; ++i) tall += u"t" + Utf8ToString(std::to_string(i)) + u"<br>";
  tall += u"</div><div id=y>end</div></div>";
  const String row =
      u"<div id=f style=\"display:flex;justify-content:space-between\"><div id=x>l1<br>l2</div>"
      u"<div id=y>r1</div></div>";
  const String rows = row + row + row + row + row + row;
  const std::string rowWords = "l1 l2 r1 ";
  struct Case {
    const char* What;
    String Html;
    int32_t Height;
    const char* Pages;
    std::vector<std::string> Words;  // per page
  } cases[] = {
      {"fits below the box",
       u"<div id=a style=\"height:150px\"></div>" + row,
       200,
       "a x y",
       {rowWords}},
      {"does not fit the rest of the page",
       u"<div id=a style=\"height:170px\"></div>" + row,
       200,
       "a|x y",
       {"", rowWords}},
      {"does not fit, inside a block",
       u"<div id=a style=\"height:170px\"></div><div>" + row +
           u"</div><p id=p style=\"margin:0\">after</p>",
       200,
       "a|x y p",
       {"", rowWords + "after "}},
      {"lines above on the same page",
       u"<div id=p>p1<br>p2<br>p3<br>p4<br>p5<br>p6<br>p7<br>p8<br>p9</div>" + row,
       200,
       "p|x y",
       {"p1 p2 p3 p4 p5 p6 p7 p8 p9 ", rowWords}},
      {"rows one after another",
       rows,
       190,
       "x y|x y",
       {rowWords + rowWords + rowWords + rowWords, rowWords + rowWords}},
      {"below its container's padding on a page that holds nothing: fits",
       u"<div style=\"padding-top:150px\">" + row + u"</div>",
       200,
       "x y",
       {rowWords}},
      {"below its container's padding on a page that holds nothing: cut as a flow",
       u"<div style=\"padding-top:170px\">" + row + u"</div>",
       200,
       "x|x y",
       {"l1 ", "l2 r1 "}},
      {"higher than a page: cut as a flow",
       u"<div id=a style=\"height:50px\"></div>" + tall,
       200,
       "a x|x y",
       {"t1 t2 t3 t4 t5 t6 t7 ", "t8 t9 t10 t11 t12 t13 t14 t15 end "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Pages(c.Html, 300, c.Height), c.Pages);
    EXPECT_EQ(Words, c.Words);
  }
  EXPECT_FALSE(FlexLaidOut(ById(u"f")));
  // The row on page 2 is laid out as flex: its items stand apart.
  Pages(cases[1].Html, 300, 200);
  EXPECT_TRUE(FlexLaidOut(ById(u"f")));
  EXPECT_NEAR(Box(u"y").Right, 300, 0.01);
  EXPECT_NEAR(Box(u"y").Top, Box(u"x").Top, 0.01);
}

// The 43 x 25 mm label corpus page: its foot row (article left, price right)
// and its barcode bars stand on the printed page where the screen puts them.
TEST_P(PagedFlowTest, LabelRowsOnThePageAsOnScreen) {
  const String html =
      Utf8ToString(httest::ReadFile(httest::DataPath("ordinary_pages/label_43x25.html")));
  ASSERT_FALSE(html.empty());
  const int32_t w = 163, h = 94;  // 43 x 25 mm at 96 dpi
  const std::vector<const char16_t*> ids = {u"name", u"bc", u"num", u"foot", u"art", u"pr"};
  Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  Doc->Parse(html);
  Doc->CalcSize(w, h);
  std::vector<TRectF> screen;
  for (const char16_t* id : ids) screen.push_back(Box(id));
  Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  Doc->Parse(html);
  EXPECT_EQ(LayoutPages(*Doc, w, h).size(), 1u);
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(httest::U8(ids[i]));
    const TRectF r = Box(ids[i]);
    EXPECT_NEAR(r.Left, screen[i].Left, 0.01);
    EXPECT_NEAR(r.Top, screen[i].Top, 0.01);
    EXPECT_NEAR(r.Right, screen[i].Right, 0.01);
    EXPECT_NEAR(r.Bottom, screen[i].Bottom, 0.01);
  }
  // The price ends at the foot's right edge, apart from the article.
  EXPECT_NEAR(Box(u"pr").Right, Box(u"foot").Right, 0.01);
  EXPECT_GT(Box(u"pr").Left, Box(u"art").Right);
}

// On a page the root's percentage height limits are of the page's content
// height, as on screen of the view's (a declared root height is not used when
// paged: each page's root box is the page's content box).
TEST_P(PagedFlowTest, RootHeightLimitsTakeThePage) {
  struct Case {
    const char16_t* Style;
    float Root, Body;
  } cases[] = {
      {u"html{min-height:100%}", 150, 20},
      {u"html{min-height:50%;padding:5px;border:5px solid;box-sizing:border-box}", 75, 20},
      {u"html{max-height:10%}", 15, 20},
      {u"html{min-height:100%} body{min-height:50%}", 150, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(httest::U8(c.Style));
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(u"<!DOCTYPE html><style>" + String(c.Style) + u"</style>" +
               LayoutTestPage(u"<div id=a>x</div>"));
    LayoutPages(*Doc, 200, 150);
    const TRectF root = Doc->BorderRect();
    EXPECT_FLOAT_EQ(root.Bottom - root.Top, c.Root);
    const TRectF body = DocumentBorderBox(Doc->Body());
    EXPECT_FLOAT_EQ(body.Bottom - body.Top, c.Body);
  }
}

TEST(PagedFlowCli, DocPagesPrintsTheFirstIdOfEachPage) {
  std::string dir = httest::TempDir() + "doc_pages_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string page = dir + "/page.html";
  std::ofstream(page) << "<body style=\"margin:0;font-size:20px\"><div style=\"height:30px\">"
                         "</div><div id=a style=\"height:60px\"></div><div id=b>b<br>b</div>"
                         "<div id=\"c d\" style=\"page-break-before:always\">c</div></body>";
  int status = 0;
  // The first page begins with a box without an id.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-pages " + page + " 300 100"), &status),
            "a\nb\nc\\x20d\n");
  EXPECT_EQ(status, 0);
  for (const char* size : {"0 100", "100 -5", "abc 100", "100 1e9", "100"}) {
    httest::RunCommand(httest::Htcli("doc-pages " + page + " " + size) + " 2>/dev/null", &status);
    EXPECT_NE(status, 0) << size;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ht
