// The document's extent: the measure that skips the subtrees of boxes holding
// only inline content (and hidden subtrees) finds the same right and bottom, the
// same box attaining the bottom and the same containment as the walk over every
// node, after a whole layout, after a block laid out again on its own and after
// a script changed the page; on the layout tests' corpora and pages and on a
// table of pages with floats, positioned and transformed boxes, clipping,
// tables, margins collapsing and negative, and right-to-left text.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/script_adapter.h"
#include "layout/engine_roles.h"
#include "layout/layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

struct DocumentExtentTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  void SetUp() override { Config.Start(); }
  std::unique_ptr<THtDocument> Make(const String& Html) {
    auto d = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    d->Parse(Html);
    return d;
  }
};
HT_ENGINE_ROLES(DocumentExtentTest);

struct TExtent {
  float Right, Bottom;
  int64_t Box;
  bool Contained;
};

TExtent Measure(THtDocument& Doc, bool EveryNode) {
  TExtent x{Doc.OuterRect.Right - Doc.OuterRect.Left, Doc.ContentHeight, -1, false};
  MeasureDocumentExtent(Doc, x.Right, x.Bottom, &x.Box, &x.Contained, EveryNode);
  return x;
}

// Both measures agree bit for bit, and the layout kept what they find. Returns
// the extent.
TExtent ExpectSameExtent(THtDocument& Doc, bool Whole = true) {
  const TExtent kept = Measure(Doc, false), walked = Measure(Doc, true);
  EXPECT_EQ(kept.Right, walked.Right);
  EXPECT_EQ(kept.Bottom, walked.Bottom);
  EXPECT_EQ(kept.Box, walked.Box);
  EXPECT_EQ(kept.Contained, walked.Contained);
  if (Whole) {
    // (After a whole layout the document took the measure's extent.)
    EXPECT_EQ(Doc.ExtentRight, walked.Right);
    EXPECT_EQ(Doc.ExtentBottom, walked.Bottom);
  }
  return walked;
}

const char16_t* const kPages[] = {
    u"<p>one <b>bold <i>and</i></b> <span>more</span></p><p>two</p>",
    u"<div style=\"float:left;width:50px;height:900px\"></div><p>beside the float</p>",
    u"<p>a <span style=\"float:right;width:40px;height:700px\">float</span> in a line</p>",
    u"<div style=\"position:relative\"><div style=\"position:absolute;left:500px;top:800px;"
    u"width:90px;height:40px\"></div></div><p>x</p>",
    u"<p>a <span style=\"position:absolute;left:600px;top:900px\">absolute inline</span></p>",
    u"<div style=\"position:fixed;left:0;top:2000px;width:3000px;height:10px\"></div><p>x</p>",
    u"<div style=\"position:relative;top:300px;left:700px;height:20px\">moved</div>",
    u"<p>text <span style=\"position:relative;top:400px\">moved inline</span></p>",
    u"<div style=\"transform:translate(400px,500px);width:30px;height:30px\"><div "
    u"style=\"height:90px\"></div></div>",
    u"<div style=\"overflow:hidden;height:50px\"><div style=\"height:900px;width:2000px\">"
    u"</div></div>",
    u"<div style=\"overflow:scroll;height:50px\"><p>a <span style=\"display:inline-block;"
    u"height:600px\">b</span></p></div>",
    u"<div style=\"overflow-x:hidden\"><div style=\"width:3000px;height:300px\"></div></div>",
    u"<table><tr><td>a <b>b</b></td><td style=\"height:300px\">c</td></tr><tr><td "
    u"colspan=2>wide <i>row</i></td></tr></table>",
    u"<div style=\"display:table\"><div style=\"display:table-row\"><div "
    u"style=\"display:table-cell;padding:20px\">cell <b>text</b></div></div></div>",
    u"<div style=\"margin-bottom:40px\"><div style=\"margin-bottom:60px\"></div></div><p>after</p>",
    u"<div style=\"margin-top:-30px;height:10px\"></div><div style=\"margin-bottom:-50px\">"
    u"<p>pulled</p></div><p>up</p>",
    u"<div dir=rtl style=\"direction:rtl\"><p>\u05D0\u05D1\u05D2 <b>abc</b> \u05D3</p><div "
    u"style=\"width:50px;height:20px\"></div></div>",
    u"<p>before <span><div style=\"height:300px\">a block in an inline</div></span> after</p>",
    u"<p>an <span style=\"display:inline-block;width:900px;height:40px\">inline block</span></p>",
    u"<div style=\"position:relative\"><div style=\"display:none\"><div style=\"position:"
    u"absolute;top:5000px;height:10px\"></div></div></div><p>x</p>",
    u"<ul><li>one <b>b</b></li><li>two</li></ul><ol><li style=\"height:400px\">x</li></ol>",
    u"<div style=\"display:flex\"><div>a <b>b</b></div><div style=\"height:250px\">c</div></div>",
    u"<img width=900 height=700> <span>after an image</span>",
};

TEST_P(DocumentExtentTest, KeptExtentIsTheWalksOnEveryPage) {
  for (const bool quirks : {false, true})
    for (const char16_t* p : kPages) {
      SCOPED_TRACE(U8(p) + (quirks ? " (quirks)" : ""));
      const String page = (quirks ? String() : String(u"<!DOCTYPE html>")) + LayoutTestPage(p);
      std::unique_ptr<THtDocument> d = Make(page);
      d->CalcSize(400, 300);
      ExpectSameExtent(*d);
    }
}

// Every case of the layout tests' corpora ("=== name width body-style" and the
// case's markup), laid out at its width.
TEST_P(DocumentExtentTest, KeptExtentIsTheWalksOnTheCorpora) {
  int cases = 0;
  for (const char* name : {"block_corpus.txt",      "float_corpus.txt",    "flex_corpus.txt",
                           "inline_corpus.txt",     "line_box_corpus.txt", "positioned_corpus.txt",
                           "quirks_corpus.txt",     "root_corpus.txt",     "table_corpus.txt",
                           "transform_corpus.txt",  "flow_corpus.txt",     "paint_corpus.txt",
                           "hit_corpus.txt",        "restyle_corpus.txt",  "scroll_bar_corpus.txt",
                           "text_paint_corpus.txt", "picture_corpus.txt",  "qt_boxes_corpus.txt",
                           "print_root_corpus.txt", "pages_corpus.txt",    "paged_corpus.txt"}) {
    std::istringstream in(httest::ReadFile(httest::DataPath(name)));
    std::vector<std::pair<std::string, std::string>> parts;  // header, markup
    for (std::string line; std::getline(in, line);)
      if (line.rfind("=== ", 0) == 0)
        parts.push_back({line, ""});
      else if (!parts.empty())
        parts.back().second += line + "\n";
    for (const auto& [header, html] : parts) {
      SCOPED_TRACE(std::string(name) + ": " + header);
      std::istringstream h(header.substr(4));
      std::string id, width, style;
      h >> id >> width;
      std::getline(h, style);
      const int32_t w = std::atoi(width.c_str());
      std::unique_ptr<THtDocument> d =
          Make(Utf8ToString("<html><body style=\"" + style + "\">" + html + "</body></html>"));
      d->CalcSize(w > 0 ? w : 300, 300);
      ExpectSameExtent(*d);
      ++cases;
    }
  }
  EXPECT_GT(cases, 250);
}

// The pages of the oracle tests, laid out in a view of 800 x 600.
TEST_P(DocumentExtentTest, KeptExtentIsTheWalksOnTheOraclePages) {
  int pages = 0;
  for (const char* folder : {"ordinary_pages", "real_pages", "pages", "."})
    for (const auto& f : std::filesystem::directory_iterator(httest::DataPath(folder))) {
      if (f.path().extension() != ".html") continue;
      SCOPED_TRACE(f.path().string());
      std::unique_ptr<THtDocument> d = Make(Utf8ToString(httest::ReadFile(f.path().string())));
      d->CalcSize(800, 600);
      ExpectSameExtent(*d);
      ++pages;
    }
  EXPECT_GT(pages, 60);
}

// A paragraph laid out again on its own after its text grew (the editor's road
// for a key), and after it turned from inline content to holding a block.
TEST_P(DocumentExtentTest, KeptExtentHoldsAfterABlockIsLaidOutAgain) {
  std::unique_ptr<THtDocument> d =
      Make(LayoutTestPage(u"<p>before</p><p id=t>a <b id=b>few</b> words</p><p>after</p>"));
  d->CalcSize(300, 200);
  ExpectSameExtent(*d);
  TElement* t = ElementById(*d, u"t");
  ASSERT_TRUE(t);
  TElement* text = t->Element(0);
  ASSERT_TRUE(text && text->IsText());
  text->SetContent(u"many more words than one line of the block holds, so that it grows");
  d->ResetCache();
  ASSERT_TRUE(d->RelayoutBlock(t));
  const TExtent grown = ExpectSameExtent(*d, false);
  EXPECT_EQ(d->ExtentBottom, grown.Bottom);
  // The bold text becomes a tall block inside the paragraph.
  TElement* b = ElementById(*d, u"b");
  ASSERT_TRUE(b);
  b->SetAttribute(u"style", u"display:block;height:500px");
  d->CalcStyle();
  d->ResetCache();
  if (d->RelayoutBlock(t)) {
    const TExtent tall = ExpectSameExtent(*d, false);
    EXPECT_EQ(d->ExtentBottom, tall.Bottom);
  }
  d->CalcSize(300, 200);
  const TExtent whole = ExpectSameExtent(*d);
  EXPECT_GT(whole.Bottom, 500);
}

// A script turns an inline element into a tall block and hides the box holding
// an absolute popup: the next layout's extent follows both.
TEST_P(DocumentExtentTest, KeptExtentFollowsAScriptsChange) {
  THtLanguageScriptAdapter adapter;
  std::unique_ptr<THtDocument> d =
      std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  d->SetScriptAdapter(&adapter);
  d->Parse(LayoutTestPage(
      u"<p>a <span id=s onclick=\"Sender.SetAttr('style', 'display:block;height:800px')\">"
      u"span</span> b</p><div style=\"position:relative\"><div id=m onclick=\"Sender.SetAttr("
      u"'style', 'display:none')\"><div style=\"position:absolute;top:1500px;height:10px\">menu"
      u"</div></div></div>"));
  d->CalcSize(300, 200);
  const float menu = ExpectSameExtent(*d).Bottom;
  EXPECT_GT(menu, 1510);
  ElementById(*d, u"s")->RunImmediateEvent(u"click");
  d->CalcSize(300, 200);
  const float below = ExpectSameExtent(*d).Bottom;
  EXPECT_GT(below, menu + 700);
  // The hidden popup no longer counts (its box is from the layout that showed it).
  ElementById(*d, u"m")->RunImmediateEvent(u"click");
  d->CalcSize(300, 200);
  const TExtent hidden = ExpectSameExtent(*d);
  EXPECT_GT(hidden.Bottom, 800);
  EXPECT_LT(hidden.Bottom, 1000);
}

}  // namespace
}  // namespace ht
