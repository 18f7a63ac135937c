// Inline layout of one container driven by hand: box building, text runs, line
// breaking and finishing, run lookup and run navigation. The test canvas at
// font-size 20px gives 10-px characters, 5-px spaces, ascent 15 and descent 5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "core/base/fast_string.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

using F = THtTextRunFlag;

// An element with an intrinsic size of 100 x 50 whose ratio holds.
class TIntrinsicElement : public TElement {
 public:
  bool HasIntrinsicSize(float& W, float& H, bool& HasRatio) override {
    W = 100;
    H = 50;
    HasRatio = true;
    return true;
  }
};

struct InlineLayoutTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  TElement* Body = nullptr;

  void SetUp() override {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  }
  // Parses a body with BodyStyle around Html, styles it and lays the page out
  // in a view Width pixels wide.
  TFlow& Layout(StringView Html, float Width, StringView BodyStyle = u"") {
    Load(Html, Width, BodyStyle);
    return *Body->SelfFlow;
  }
  // The same without the body's line builder (a body with no inline content has none).
  void Load(StringView Html, float Width, StringView BodyStyle = u"") {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(LayoutTestPage(Html, BodyStyle));
    Doc->CalcStyle();
    Body = Doc->Body();
    Doc->CalcSize(int32_t(Width), 600);
  }
  // The same page in standards mode (a doctype before it): every line starts
  // with the body's strut.
  TFlow& LayoutStandard(StringView Html, float Width, StringView BodyStyle = u"") {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(String(u"<!DOCTYPE html>") + LayoutTestPage(Html, BodyStyle));
    Doc->CalcStyle();
    Body = Doc->Body();
    Doc->CalcSize(int32_t(Width), 600);
    return *Body->SelfFlow;
  }
  TFlow& Relayout(float Width) {
    Doc->CalcSize(int32_t(Width), 600);
    return *Body->SelfFlow;
  }
  // The first text element below E whose content is Text.
  static TTextElement* TextOf(TElement* E, StringView Text) {
    for (THtNode* n = E; n; n = n->NextNode())
      if (auto* t = dynamic_cast<TTextElement*>(n); t && t->Content() == Text) return t;
    return nullptr;
  }
  // The run of the chain holding the word W (a whole text run).
  THtLineBlock* Run(StringView W) {
    for (THtLineBlock* b = Body->SelfFlow->FirstBlock; b; b = b->NextBlock())
      if (b->IsText() && b->Text() == W) return b;
    for (THtNode* n = Body; n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->SelfFlow && e != Body)
        for (THtLineBlock* b = e->SelfFlow->FirstBlock; b; b = b->NextBlock())
          if (b->IsText() && b->Text() == W) return b;
    return nullptr;
  }
  // The visible texts of each line of the body's flow, runs joined by "|".
  std::vector<std::string> LineTexts() {
    std::vector<std::string> out;
    TFlow& f = *Body->SelfFlow;
    for (THtLineBlock* b = f.FirstBlock; b; b = b->NextBlock()) {
      if (!b->IsText() || b->IsHidden() || b->LogicalWidth < 0) continue;
      if (size_t(b->Line) >= out.size()) out.resize(size_t(b->Line) + 1);
      if (!out[size_t(b->Line)].empty()) out[size_t(b->Line)] += "|";
      out[size_t(b->Line)] += StringToUtf8(b->Text());
    }
    return out;
  }
  TElement* ById(StringView Id) {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
    return nullptr;
  }
};
HT_ENGINE_ROLES(InlineLayoutTest);

// --- boxes

TEST_P(InlineLayoutTest, EmptyInlineTakesItsEdgesAndItsFontsHeight) {
  Layout(
      u"x<span id=s style=\"margin-right:3px;border-right:2px solid;padding-right:4px;"
      u"padding-left:6px\"></span>y",
      200);
  TElement* s = ById(u"s");
  ASSERT_EQ(s->LineBlocks.Count(), 2);
  const THtLineBlock* open = s->LineBlocks.GetBlock(0);
  const THtLineBlock* close = s->LineBlocks.GetBlock(1);
  EXPECT_TRUE(open->Flags.contains(F::trfInlineStart));
  // The opening edge (the left padding) and the font's box, as a box with text has.
  EXPECT_EQ(open->LogicalWidth, 6);
  EXPECT_EQ(open->LogicalHeight, 20);
  EXPECT_EQ(open->Ascent, 15);
  EXPECT_TRUE(close->Flags.contains(F::trfInlineEnd));
  EXPECT_EQ(close->LogicalWidth, 9);
  // "y" follows both edges.
  EXPECT_EQ(Run(u"y")->Left, 25);
}

TEST_P(InlineLayoutTest, RightToLeftInlineSwapsItsPaddings) {
  Layout(u"<span id=s style=\"direction:rtl;padding-left:6px;padding-right:4px\">x</span>", 200);
  TElement* s = ById(u"s");
  EXPECT_EQ(s->LineBlocks.GetBlock(0)->LogicalWidth, 4);
  EXPECT_EQ(s->LineBlocks.GetBlock(1)->LogicalWidth, 6);
}

TEST_P(InlineLayoutTest, IntrinsicSizeFollowsOneGivenSide) {
  struct Case {
    const char16_t* Style;
    float W, H;
  } cases[] = {
      {u"width:50px", 50, 25},
      {u"height:40px", 80, 40},
      {u"", 100, 50},
      {u"width:30px;height:30px", 30, 30},
  };
  for (const Case& c : cases) {
    Layout(u"x", 300);
    auto e = std::make_unique<TIntrinsicElement>();
    TElement* img = e.get();
    img->SetTag(u"x-intrinsic");
    Body->Add(e.release());
    img->SetAttribute(u"style", c.Style);
    Doc->CalcStyle();
    Relayout(300);
    EXPECT_EQ(img->InnerWidth, c.W) << StringToUtf8(c.Style);
    EXPECT_EQ(img->InnerHeight, c.H) << StringToUtf8(c.Style);
    ASSERT_EQ(img->LineBlocks.Count(), 1);
    EXPECT_EQ(img->LineBlocks.GetBlock(0)->LogicalWidth, c.W);
    EXPECT_EQ(img->LineBlocks.GetBlock(0)->Ascent, c.H);
  }
}

TEST_P(InlineLayoutTest, InlineBlockTakesItsMaxContentWidth) {
  Layout(u"a <span id=b style=\"display:inline-block\">aaa bb</span> c", 300);
  TElement* b = ById(u"b");
  EXPECT_EQ(b->InnerWidth, 55);
  EXPECT_EQ(b->LineBlocks.GetBlock(0)->LogicalWidth, 55);
  // On the line after "a ", its text inside at its own origin.
  EXPECT_EQ(b->LineBlocks.GetBlock(0)->Left, 15);
  EXPECT_EQ(Run(u"bb")->Left, 35);
  EXPECT_EQ(Run(u"c")->Left, 75);
}

// An inline-block that clips or scrolls stands on its bottom margin edge, not
// on its last line: that line may be cut off or scrolled away.
TEST_P(InlineLayoutTest, ClippingInlineBlockStandsOnItsBottomMarginEdge) {
  struct Case {
    const char16_t* Style;
    bool OnMarginEdge;
  } cases[] = {{u"", false},
               {u"overflow:hidden", true},
               {u"overflow:auto", true},
               {u"overflow-y:scroll", true},
               {u"overflow-x:hidden", true}};
  for (const Case& c : cases) {
    Layout(String(u"a <span id=b style=\"display:inline-block;width:50px;margin-bottom:4px;") +
               c.Style + u"\">x<br>y</span> c",
           300);
    const THtLineBlock* r = ById(u"b")->LineBlocks.GetBlock(0);
    if (c.OnMarginEdge)
      EXPECT_EQ(r->Ascent, r->LogicalHeight) << StringToUtf8(c.Style);
    else
      EXPECT_LT(r->Ascent, r->LogicalHeight - 4) << StringToUtf8(c.Style);
  }
}

TEST_P(InlineLayoutTest, InlineBlockOfOnlyPositionedContentStandsOnItsBottomMarginEdge) {
  // A line of nothing but positioned boxes is no line box: the inline block has
  // no baseline of its own content.
  for (const char16_t* inner :
       {u"<span style=\"position:absolute\">y</span>",
        u"<div style=\"position:absolute;top:-2px\"><span "
        u"style=\"position:absolute\">y</span></div>",
        u"<span style=\"position:absolute\">y</span> <span style=\"position:absolute\">z</span>"}) {
    Layout(String(u"a <span id=b style=\"display:inline-block;width:50px;height:20px\">") + inner +
               u"</span> c",
           300);
    const THtLineBlock* r = ById(u"b")->LineBlocks.GetBlock(0);
    EXPECT_EQ(r->Ascent, r->LogicalHeight) << StringToUtf8(inner);
  }
  // Text beside a positioned box still gives the baseline.
  Layout(
      u"a <span id=b style=\"display:inline-block;width:50px;height:40px\"><span "
      u"style=\"position:absolute\">y</span>x</span> c",
      300);
  const THtLineBlock* r = ById(u"b")->LineBlocks.GetBlock(0);
  EXPECT_LT(r->Ascent, r->LogicalHeight - 4);
}

TEST_P(InlineLayoutTest, InlineBlockStandsOnTheLastLineBoxOfItsBlocks) {
  // The last line box of a block inside counts, however deep; one inside a
  // block that clips does not, nor does a block of nothing but positioned boxes.
  struct Case {
    const char16_t* Content;
    int32_t Lines;  // the line whose baseline it is, 0 for the bottom margin edge
  } cases[] = {{u"x", 1},
               {u"<div>x</div><div>y</div>", 2},
               {u"<ul style=\"margin:0\"><li>x</li><li>y</li><li>z</li></ul>", 3},
               {u"<div><div>x<br>y</div></div>", 2},
               {u"x<div style=\"overflow:hidden\">y</div>", 1},
               {u"x<div><span style=\"position:absolute\">y</span></div>", 1},
               {u"<div style=\"overflow:hidden\">y</div>", 0}};
  auto ascent = [&](const char16_t* Content) {
    Layout(
        String(u"a <span id=b style=\"display:inline-block;width:50px\">") + Content + u"</span> c",
        300);
    const THtLineBlock* r = ById(u"b")->LineBlocks.GetBlock(0);
    return std::pair<float, float>{r->Ascent, r->LogicalHeight};
  };
  const float first = ascent(u"x").first, line = ascent(u"x<br>y").first - first;
  ASSERT_GT(line, 0);
  for (const Case& c : cases) {
    const auto [a, h] = ascent(c.Content);
    if (c.Lines == 0)
      EXPECT_EQ(a, h) << StringToUtf8(c.Content);
    else
      EXPECT_FLOAT_EQ(a, first + float(c.Lines - 1) * line) << StringToUtf8(c.Content);
  }
}

TEST_P(InlineLayoutTest, InlineBlockWithNowrapOffersNoBreaks) {
  Layout(u"a<span id=b style=\"display:inline-block;white-space:nowrap\">b</span>", 300);
  const THtLineBlock* r = ById(u"b")->LineBlocks.GetBlock(0);
  EXPECT_FALSE(r->Flags.contains(F::trfBreakBefore));
  EXPECT_FALSE(r->Flags.contains(F::trfBreakAfter));
}

// --- content widths and breaking

TEST_P(InlineLayoutTest, ContentWidthsAndTwoLines) {
  TFlow& f = Layout(u"aaaa bbbb cccc", 100);
  EXPECT_EQ(f.MinWidth, 40);
  EXPECT_EQ(f.MaxContentWidth, 130);
  ASSERT_EQ(f.LineCount(), 2);
  EXPECT_EQ(f.GetLine(0)->Width, 85);
  EXPECT_EQ(f.GetLine(1)->Width, 40);
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"aaaa| |bbbb", "cccc"}));
  EXPECT_EQ(Run(u"cccc")->Top, 20);
}

TEST_P(InlineLayoutTest, OverflowUnderHalfPixelStays) {
  struct Case {
    const char16_t* Spacing;
    int Lines;
  } cases[] = {{u"word-spacing:0.2px", 1}, {u"word-spacing:0.3px", 2}, {u"", 1}};
  for (const Case& c : cases) {
    TFlow& f = Layout(u"aaaa bbbb cccc", 130, c.Spacing);
    EXPECT_EQ(f.LineCount(), c.Lines) << StringToUtf8(c.Spacing);
  }
}

TEST_P(InlineLayoutTest, WideWordsByWordBreak) {
  struct Case {
    const char16_t* Style;
    std::vector<std::string> Lines;
  } cases[] = {
      {u"", {"aaaaaaaaaaaa", "bb"}},
      {u"word-break:break-all", {"aaaaaaaaaa", "aa| |bb"}},
      {u"word-break:break-word", {"aaaaaaaaaa", "aa| |bb"}},
  };
  for (const Case& c : cases) {
    Layout(u"aaaaaaaaaaaa bb", 100, c.Style);
    EXPECT_EQ(LineTexts(), c.Lines) << StringToUtf8(c.Style);
  }
}

TEST_P(InlineLayoutTest, HyphensCutRussianWordsAtAPosition) {
  Layout(u"КОШКА", 40, u"word-break:hyphens\" lang=\"ru");
  ASSERT_EQ(LineTexts(), (std::vector<std::string>{"КО", "ШКА"}));
  EXPECT_TRUE(Run(u"КО")->Flags.contains(F::trfHyphen));
  EXPECT_FALSE(Run(u"ШКА")->Flags.contains(F::trfHyphen));
  // A word of three letters is never cut.
  Layout(u"КОТ", 20, u"word-break:hyphens\" lang=\"ru");
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"КОТ"}));
}

TEST_P(InlineLayoutTest, SplitBlockRefusesShortAndNarrowRuns) {
  Layout(u"aaaaaaaa b", 300, u"font-size:20px");
  auto* t = TextOf(Body, u"aaaaaaaa b");
  THtLineBlock* word = t->LineBlocks.GetBlock(0);
  THtLineBlock* one = t->LineBlocks.GetBlock(2);  // "b"
  EXPECT_EQ(t->SplitBlock(one, 5), one);
  // Narrower than 8 pixels: a 2-character run at a tiny font.
  Layout(u"ab", 300, u"font-size:6px");
  auto* t2 = TextOf(Body, u"ab");
  THtLineBlock* narrow = t2->LineBlocks.GetBlock(0);
  EXPECT_EQ(narrow->LogicalWidth, 6);
  EXPECT_EQ(t2->SplitBlock(narrow, 3), narrow);
  EXPECT_EQ(narrow->Count, 2);
  (void)word;
}

TEST_P(InlineLayoutTest, SplitBlockAtCharAtTheEndLeavesTheRunWhole) {
  Layout(u"abcd", 300);
  auto* t = TextOf(Body, u"abcd");
  THtLineBlock* r = t->LineBlocks.GetBlock(0);
  for (int32_t pos : {4, 5, 0, -1}) {
    EXPECT_EQ(t->SplitBlockAtChar(r, pos), r) << pos;
    EXPECT_EQ(r->Count, 4) << pos;
    EXPECT_EQ(t->LineBlocks.Count(), 1) << pos;
  }
  THtLineBlock* second = t->SplitBlockAtChar(r, 3);
  ASSERT_NE(second, r);
  EXPECT_EQ(r->Count, 3);
  EXPECT_EQ(second->Start, 4);
  EXPECT_EQ(second->Count, 1);
  EXPECT_EQ(second->LogicalWidth, 10);
  EXPECT_EQ(r->NextBlock(), second);
  EXPECT_EQ(t->LineBlocks.GetBlock(1), second);
}

TEST_P(InlineLayoutTest, TooWideFloatGoesBelowTheLine) {
  Layout(u"aaaa <span id=f style=\"float:left;width:80px\">x</span>bbbb", 100);
  TElement* f = ById(u"f");
  EXPECT_EQ(f->LineBlocks.GetBlock(0)->Top, 20);
  EXPECT_EQ(f->OuterRect.Top, 20);
  // A float that fits stays on the line; the text flows beside it.
  Layout(u"<span id=f style=\"float:left;width:40px\">x</span>aaaa bbbb", 150);
  f = ById(u"f");
  EXPECT_EQ(f->OuterRect.Top, 0);
  EXPECT_EQ(f->OuterRect.Left, 0);
  EXPECT_EQ(Run(u"aaaa")->Left, 40);
  EXPECT_EQ(Run(u"bbbb")->Left, 85);
  // A float that fits beside the text before it stays on the line, and the
  // line breaks before the word that no longer fits beside it (as Chromium).
  Layout(u"aaaa <span id=f style=\"float:left;width:40px\">x</span>bbbb", 100);
  EXPECT_EQ(ById(u"f")->OuterRect.Top, 0);
  EXPECT_EQ(Run(u"aaaa")->Top, 0);
  EXPECT_EQ(Run(u"aaaa")->Left, 40);
  EXPECT_EQ(Run(u"bbbb")->Top, 20);
  EXPECT_EQ(Run(u"bbbb")->Left, 0);
  // A first word too wide for the room beside a float moves the line down
  // below it.
  Layout(u"<span id=f style=\"float:left;width:40px\">x</span>aaaaaaaa bb", 100);
  EXPECT_EQ(ById(u"f")->OuterRect.Top, 0);
  EXPECT_EQ(Run(u"aaaaaaaa")->Top, 20);
  EXPECT_EQ(Run(u"aaaaaaaa")->Left, 0);
}

TEST_P(InlineLayoutTest, TabStops) {
  struct Case {
    const char16_t* Html;
    const char16_t* Stops;
    const char16_t* Word;
    float Left;
  } cases[] = {
      {u"a\tbb", u"100px", u"bb", 100},
      {u"a\tbb", u"right 100px", u"bb", 80},
      {u"a\tbb", u"center 100px", u"bb", 90},
      {u"a\t12.5", u"decimal 100px", u"12.5", 80},
      {u"a\t<span>\tbb</span>", u"100px", u"bb", 102},
  };
  for (const Case& c : cases) {
    String style = u"white-space:pre;tab-stops:";
    style += c.Stops;
    Layout(c.Html, 300, style);
    THtLineBlock* w = Run(c.Word);
    ASSERT_NE(w, nullptr) << StringToUtf8(c.Stops);
    EXPECT_EQ(w->Left, c.Left) << StringToUtf8(c.Stops);
  }
  // Before the stops apply, a tab is 24 pixels wide.
  Layout(u"a\tb", 300, u"white-space:pre;tab-stops:100px");
  Body->CalcBoxes(nullptr);
  auto* t = TextOf(Body, u"a\tb");
  EXPECT_EQ(t->LineBlocks.GetBlock(1)->LogicalWidth, 24);
}

// A box as wide as its content takes its tab stops into its width from the
// first layout on, as every layout after it does.
TEST_P(InlineLayoutTest, TabStopsWidenTheContentFromTheFirstLayout) {
  struct Case {
    const char16_t* Text;
    const char16_t* Stops;
    float Width;
  } cases[] = {{u"a\tbb", u"100px", 120}, {u"a\tbb\tc", u"50px 100px", 110}};
  for (const Case& c : cases) {
    String style = u"display:inline-block;white-space:pre;tab-stops:";
    style += c.Stops;
    Layout(u"<span id=b style=\"" + style + u"\">" + String(c.Text) + u"</span>", 300);
    EXPECT_EQ(ById(u"b")->InnerWidth, c.Width) << StringToUtf8(c.Stops);
    Relayout(300);
    EXPECT_EQ(ById(u"b")->InnerWidth, c.Width) << StringToUtf8(c.Stops);
  }
}

// --- text runs

TEST_P(InlineLayoutTest, SpacesUnderWhiteSpaceModes) {
  struct Case {
    const char16_t* Style;
    float Width;
    int32_t Count;
  } cases[] = {{u"", 5, 1},
               {u"white-space:pre", 10, 2},
               {u"white-space:pre-wrap", 10, 2},
               {u"white-space:nowrap", 5, 1}};
  for (const Case& c : cases) {
    Layout(u"a  b", 300, c.Style);
    auto* t = TextOf(Body, u"a  b");
    ASSERT_EQ(t->LineBlocks.Count(), 3) << StringToUtf8(c.Style);
    EXPECT_EQ(t->LineBlocks.GetBlock(1)->LogicalWidth, c.Width) << StringToUtf8(c.Style);
    EXPECT_EQ(t->LineBlocks.GetBlock(1)->Count, c.Count) << StringToUtf8(c.Style);
    EXPECT_EQ(Run(u"b")->Left, 10 + c.Width) << StringToUtf8(c.Style);
  }
}

TEST_P(InlineLayoutTest, WhiteSpaceBetweenBlocksMakesNoRuns) {
  Layout(u"<div>x</div>  <div>y</div>", 300);
  TTextElement* between = nullptr;
  for (int32_t i = 0; i < Body->Count(); ++i)
    if (auto* t = dynamic_cast<TTextElement*>(Body->Element(i))) between = t;
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(between->LineBlocks.Count(), 0);
  EXPECT_TRUE(between->Empty);
}

TEST_P(InlineLayoutTest, LineBreakElement) {
  Layout(u"ab<br>cd", 300);
  TTextElement* br = nullptr;
  for (THtNode* n = Body; n && !br; n = n->NextNode())
    if (auto* t = dynamic_cast<TTextElement*>(n); t && t->IsForcedBreak()) br = t;
  ASSERT_NE(br, nullptr);
  ASSERT_EQ(br->LineBlocks.Count(), 1);
  EXPECT_TRUE(br->LineBlocks.GetBlock(0)->IsLineBreak());
  EXPECT_EQ(br->GetInnerText(), u"\r\n");
  EXPECT_EQ(br->AbsolutePositionDelta(), 2);
  TFastString fs;
  br->FastInnerHTML(fs);
  EXPECT_EQ(fs.AsString(), u"<br/>");
  // A break with attributes keeps them.
  TFlow& g = Layout(u"ab<br class=c>cd", 300);
  EXPECT_NE(Body->GetInnerHTML().find(u"class=\"c\""), String::npos);
  EXPECT_EQ(g.LineCount(), 2);
  EXPECT_EQ(Run(u"cd")->Line, 1);
  EXPECT_EQ(Run(u"cd")->Left, 0);
}

TEST_P(InlineLayoutTest, SetAndPrepareContentKeepsSpaces) {
  Layout(u"x", 300);
  auto* t = TextOf(Body, u"x");
  t->SetAndPrepareContent(u"a  b");
  EXPECT_EQ(t->Content(), String(u"a\u00A0 b"));
  t->SetAndPrepareContent(u" a");
  EXPECT_EQ(t->Content(), String(u"\u00A0a"));
}

TEST_P(InlineLayoutTest, LaidOutTextAfterTransformAndWhiteSpace) {
  struct Case {
    const char16_t* Html;
    const char16_t* Content;
    const char16_t* Laid;
    const char16_t* Runs;
  } cases[] = {
      {u"Ab  c", u"Ab  c", u"Ab  c", u"Ab c"},
      {u"<span style='text-transform:uppercase'>Ab  c</span>", u"Ab  c", u"AB  C", u"AB C"},
      {u"<span style='text-transform:uppercase'>AB</span>", u"AB", u"AB", u"AB"},
      {u"<span style='text-transform:lowercase'>Ab</span>", u"Ab", u"ab", u"ab"},
      {u"<span style='text-transform:capitalize'>ab  cD</span>", u"ab  cD", u"Ab  CD", u"Ab CD"},
      {u"<span style='white-space:pre'>a \n b</span>", u"a \n b", u"a \n b", u"a \n b"},
  };
  for (const Case& c : cases) {
    Layout(c.Html, 300);
    auto* t = TextOf(Body, c.Content);
    ASSERT_NE(t, nullptr) << StringToUtf8(c.Html);
    EXPECT_EQ(t->Text(), StringView(c.Laid)) << StringToUtf8(c.Html);
    // Each run's characters are measured and drawn from the laid-out text.
    String runs;
    for (int32_t i = 0; i < t->LineBlocks.Count(); ++i) runs += t->LineBlocks.GetBlock(i)->Text();
    EXPECT_EQ(runs, c.Runs) << StringToUtf8(c.Html);
  }
}

// Capitalized words go on across inline elements and start again after a block
// or a line break; the text before changing changes the next layout.
TEST_P(InlineLayoutTest, CapitalizedWordsFollowTheTextBefore) {
  struct Case {
    const char16_t* Html;
    const char16_t* Content;
    const char16_t* Laid;
  } cases[] = {
      {u"<p style='text-transform:capitalize'>hello o'neil e-mail</p>", u"hello o'neil e-mail",
       u"Hello O'neil E-Mail"},
      {u"<p style='text-transform:capitalize'>hel<b>lo</b></p>", u"lo", u"lo"},
      {u"<p style='text-transform:capitalize'>hel <b>lo</b></p>", u"lo", u"Lo"},
      {u"<p style='text-transform:capitalize'>a<br>bc</p>", u"bc", u"Bc"},
      {u"<div style='text-transform:capitalize'><p>a</p>bc</div>", u"bc", u"Bc"},
      {u"<p>hel<b style='text-transform:capitalize'>lo</b></p>", u"lo", u"lo"},
      {u"<p style='text-transform:capitalize'>mcDONALD</p>", u"mcDONALD", u"McDONALD"},
  };
  for (const Case& c : cases) {
    Layout(c.Html, 300);
    auto* t = TextOf(Body, c.Content);
    ASSERT_NE(t, nullptr) << StringToUtf8(c.Html);
    EXPECT_EQ(t->Text(), StringView(c.Laid)) << StringToUtf8(c.Html);
    EXPECT_EQ(t->Content(), StringView(c.Content)) << StringToUtf8(c.Html);
  }
  Layout(u"<p style='text-transform:capitalize'>hel<b>lo</b></p>", 300);
  auto* lo = TextOf(Body, u"lo");
  TextOf(Body, u"hel")->SetContent(u"hel ");
  Relayout(300);
  EXPECT_EQ(lo->Text(), u"Lo");
}

TEST_P(InlineLayoutTest, LaidOutTextFollowsNewContentAtTheNextLayout) {
  struct Case {
    const char16_t* Style;
    const char16_t* Old;
    const char16_t* New;
    const char16_t* Laid;
  } cases[] = {{u"", u"OLD", u"newer text", u"newer text"},
               {u"text-transform:uppercase", u"OLD", u"newer", u"NEWER"},
               {u"text-transform:uppercase", u"old", u"NEW", u"NEW"}};
  for (const Case& c : cases) {
    Layout(u"<span style='" + String(c.Style) + u"'>" + String(c.Old) + u"</span>", 300);
    auto* t = TextOf(Body, c.Old);
    ASSERT_NE(t, nullptr) << StringToUtf8(c.Style);
    const String before(t->Text());
    // The runs cut from the old text keep reading it until the next layout.
    t->SetContent(c.New);
    EXPECT_EQ(t->Content(), StringView(c.New));
    EXPECT_EQ(t->Text(), before) << StringToUtf8(c.Style);
    Relayout(300);
    EXPECT_EQ(t->Text(), StringView(c.Laid)) << StringToUtf8(c.Style);
    EXPECT_EQ(t->LastChar(), int32_t(StringView(c.New).size())) << StringToUtf8(c.Style);
    // Content typed by an editor is the laid-out text at once.
    t->SetAndPrepareContent(u"ab");
    EXPECT_EQ(t->Text(), u"ab") << StringToUtf8(c.Style);
    Relayout(300);
    EXPECT_EQ(t->Text(), StringView(c.Style[0] ? u"AB" : u"ab")) << StringToUtf8(c.Style);
  }
}

TEST_P(InlineLayoutTest, NearestSpaceKeepsPairsAndMarksWhole) {
  struct Case {
    const char16_t* Text;
    float X;
    int32_t Want;
  } cases[] = {
      {u"a\U0001F600b", 20, 4},  // between the halves -> after the pair
      {u"a\U0001F600b", 9, 2},  {u"\u0628\u064E\u062A", 10, 3},  // before the mark -> after it
      {u"abcd", 14, 2},         {u"abcd", 16, 3},
      {u"abcd", 1, 1},          {u"abcd", 39, 5},
  };
  for (const Case& c : cases) {
    Layout(u"x", 300);
    auto* t = TextOf(Body, u"x");
    t->SetContent(c.Text);
    Relayout(300);
    ASSERT_EQ(t->Text(), StringView(c.Text));
    THtLineBlock* lb = t->LineBlocks.GetBlock(0);
    lb->Start = 1;
    lb->Count = int32_t(t->Text().size());
    lb->Left = 0;
    lb->LogicalWidth = 10 * float(lb->Count);
    lb->Bidi = THtTextRunBidi::bdLTR;
    EXPECT_EQ(t->NearestSpace(c.X, 5, lb), c.Want) << c.X;
  }
}

TEST_P(InlineLayoutTest, CharacterAndLineUnderAPoint) {
  // Lines "abc", "defg" and "hi" of 10-px characters, 20 px high.
  Layout(u"abc defg hi", 60);
  auto* t = TextOf(Body, u"abc defg hi");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->EndLine() - t->StartLine(), 2);
  struct Case {
    float X, Y;
    int32_t Char, Line;
  } cases[] = {
      {4, 5, 1, 0},   {15, 5, 2, 0},   {29, 19, 3, 0},
      {25, 25, 7, 1},  // the second line is measured from its own first run
      {1, 45, 10, 2}, {15, 45, 11, 2}, {35, 5, 0, -1},  // right of the first line
      {5, 70, 0, -1},                                   // below the last
      {-1, 5, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t->CharAtPoint(c.X, c.Y), c.Char) << c.X << "," << c.Y;
    EXPECT_EQ(t->LineAt(c.X, c.Y), c.Line) << c.X << "," << c.Y;
  }
}

TEST_P(InlineLayoutTest, AbsoluteCharPositionSkipsCollapsedSpaces) {
  Layout(u"<b id=x>xy</b>aa  bb", 300);
  auto* t = TextOf(Body, u"aa  bb");
  ASSERT_NE(t, nullptr);
  const int32_t base = t->AbsoluteLinePosition();
  EXPECT_EQ(base, TextOf(Body, u"xy")->AbsoluteLinePosition() + 2);
  // Runs "aa", " ", a collapsed " " and "bb": the hidden one adds nothing.
  struct Case {
    int32_t Char, Offset;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}};
  for (const Case& c : cases) EXPECT_EQ(t->AbsoluteCharPosition(c.Char), base + c.Offset) << c.Char;
  // The running text of the document holds that character there.
  TElement* e = Doc->GetElementbyAbsolutePosition(base + 4, false);
  EXPECT_EQ(e, t);
}

TEST_P(InlineLayoutTest, VisiblePositionsCountOverRuns) {
  Layout(u"aa  bb", 300);
  auto* t = TextOf(Body, u"aa  bb");
  EXPECT_EQ(t->VisibleText(), u"aa bb");
  EXPECT_EQ(t->VisibleLength(), 5);
  EXPECT_EQ(t->FirstChar(), 1);
  EXPECT_EQ(t->LastChar(), 6);
  struct Case {
    int32_t Visible, Char;
  } cases[] = {{1, 1}, {3, 3}, {4, 5}, {5, 6}, {6, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(t->CharIndex(c.Visible), c.Char) << c.Visible;
    if (c.Char <= 6) {
      EXPECT_EQ(t->VisibleCharIndex(c.Char), c.Visible) << c.Char;
    }
  }
  EXPECT_EQ(t->CharIndexOfVisible(4), 5);
  EXPECT_EQ(t->CharIndexOfVisible(9), 7);
  EXPECT_EQ(t->CharBlockIndex(5), 2);
  EXPECT_EQ(t->CharBlock(4)->Start, 3);
  // The rectangle of the element on each of its lines.
  TFlow& f = Relayout(40);
  ASSERT_EQ(f.LineCount(), 2);
  EXPECT_EQ(t->Rects(0), (TRectF{0, 0, 20, 20}));  // the trailing space takes no room
  EXPECT_EQ(t->Rects(1), (TRectF{0, 20, 20, 40}));
  EXPECT_EQ(t->Rects(2), (TRectF{}));
  EXPECT_EQ(f.GetLineElement(1, 30), t);
}

// --- finishing

TEST_P(InlineLayoutTest, JustifyStretchesSpacesButNotTheLastLine) {
  Layout(u"aaaa bbbb cccc dddd", 100, u"text-align:justify");
  EXPECT_EQ(Run(u"bbbb")->Left, 60);  // factor (100 - 85 + 5) / 5 = 4
  EXPECT_EQ(Run(u"dddd")->Left, 45);  // the last line is left aligned
  Layout(u"aaaa bbbb cccc dddd", 100, u"text-align:justify;direction:rtl");
  EXPECT_EQ(Run(u"dddd")->Left + 40, 100);  // ... right aligned in RTL
  // A line ended by a forced break is a last line too.
  Layout(u"aaaa bbbb<br>cccc dddd eeee", 100, u"text-align:justify");
  EXPECT_EQ(Run(u"bbbb")->Left, 45);
  EXPECT_EQ(Run(u"dddd")->Left, 60);
  // A line without spaces keeps its widths (factor 1).
  Layout(u"aaaaaaaaaa bb", 100, u"text-align:justify");
  EXPECT_EQ(Run(u"aaaaaaaaaa")->LogicalWidth, 100);
}

TEST_P(InlineLayoutTest, AlignmentOffsetsAreWholePixels) {
  struct Case {
    const char16_t* Align;
    float Left;
  } cases[] = {{u"left", 0}, {u"right", 71}, {u"center", 36}};
  for (const Case& c : cases) {
    String style = u"text-align:";
    style += c.Align;
    Layout(u"aaa", 101, style);
    EXPECT_EQ(Run(u"aaa")->Left, c.Left) << StringToUtf8(c.Align);
    EXPECT_EQ(Run(u"aaa")->Left, std::round(Run(u"aaa")->Left));
  }
}

// sub moves a run's baseline down by a fifth of its parent's font size and a
// pixel, super up by a third and a pixel (the 20 px of the body here).
TEST_P(InlineLayoutTest, VerticalAlignShiftsRuns) {
  struct Case {
    const char16_t* VAlign;
    float Shift;  // against the baseline run
  } cases[] = {{u"baseline", 0}, {u"sub", 20.0f / 5 + 1}, {u"super", -(20.0f / 3 + 1)}};
  for (const Case& c : cases) {
    String html = u"x<span style=\"vertical-align:";
    html += c.VAlign;
    html += u"\">y</span>";
    Layout(html, 300);
    EXPECT_FLOAT_EQ(Run(u"y")->Top - Run(u"x")->Top, c.Shift) << StringToUtf8(c.VAlign);
  }
}

TEST_P(InlineLayoutTest, MiddleNeverReachesBelowTheLine) {
  for (const char16_t* size : {u"8px", u"20px", u"40px"}) {
    String html = u"x<span style=\"vertical-align:middle;font-size:";
    html += size;
    html += u"\">y</span>";
    TFlow& f = Layout(html, 300, u"line-height:10px");
    const THtLineInfo& l = *f.GetLine(0);
    THtLineBlock* y = Run(u"y");
    EXPECT_LE(y->Top + y->LogicalHeight, l.Y + l.Height + 0.001f) << StringToUtf8(size);
  }
}

// A box aligned to the middle has its middle half its parent's x-height above
// the baseline (the test font's x-height is 0.7 of its size, rounded), and the
// line holds it: at 20 px the middle is 7 above, so text of the body's font
// reaches 17 above the baseline and the line is 22 high.
TEST_P(InlineLayoutTest, MiddleStandsOnHalfTheXHeightAndRaisesTheLine) {
  TFlow& f = Layout(u"x<span style=\"vertical-align:middle\">y</span>", 300);
  const THtLineInfo& l = *f.GetLine(0);
  EXPECT_EQ(l.Ascent, 17);
  EXPECT_EQ(l.Height, 22);
  EXPECT_FLOAT_EQ(Run(u"y")->Top, l.Y);
  EXPECT_FLOAT_EQ(Run(u"x")->Top, l.Y + 2);
  // An atomic box: its margin box's middle there (30 high: 15 + 7 above, 8
  // below).
  TFlow& g = Layout(
      u"x<span id=b style=\"display:inline-block;width:10px;height:30px;"
      u"vertical-align:middle\"></span>",
      300);
  EXPECT_EQ(g.GetLine(0)->Ascent, 22);
  EXPECT_EQ(g.GetLine(0)->Height, 22 + 8);
  EXPECT_FLOAT_EQ(ById(u"b")->OuterRect.Top, g.GetLine(0)->Y);
  // A middle box counts on every line it spans, also on one it holds only a
  // forced break on.
  TFlow& h = LayoutStandard(u"<span style=\"vertical-align:middle\"><br><br>z</span>", 300);
  ASSERT_EQ(h.LineCount(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(h.GetLine(i)->Height, 22) << i;
}

// A box aligned to the line's top that is taller than what stands on the
// baseline makes the line reach lower: the baseline keeps its place at the top;
// one aligned to the bottom makes it reach higher.
TEST_P(InlineLayoutTest, TallBoxAtTheTopOrBottomLeavesTheBaselineAtTheOtherEdge) {
  TFlow& f = Layout(
      u"<span style=\"display:inline-block;width:10px;height:60px;vertical-align:top\">"
      u"</span>x",
      300);
  EXPECT_EQ(f.GetLine(0)->Height, 60);
  EXPECT_EQ(f.GetLine(0)->Ascent, 15);
  EXPECT_FLOAT_EQ(Run(u"x")->Top, f.GetLine(0)->Y);
  TFlow& g = Layout(
      u"<span style=\"display:inline-block;width:10px;height:60px;vertical-align:bottom\">"
      u"</span>x",
      300);
  EXPECT_EQ(g.GetLine(0)->Height, 60);
  EXPECT_EQ(g.GetLine(0)->Ascent, 55);
  EXPECT_FLOAT_EQ(Run(u"x")->Top, g.GetLine(0)->Y + 40);
}

// An inline box counts with its font and line height on every line it spans:
// a line that holds only its smaller child is as high as its own font makes it.
TEST_P(InlineLayoutTest, InlineBoxRaisesEveryLineItSpans) {
  TFlow& f = LayoutStandard(
      u"<span style=\"font-size:40px\"><b style=\"font-size:10px\">a<br>b<br>c</b></span>",
      300);
  ASSERT_EQ(f.LineCount(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(f.GetLine(i)->Height, 40) << i;
  // An empty one aligned to the bottom of the container's font box, with a
  // line height of 30: its box's bottom on that edge, 25 above the baseline.
  TFlow& g =
      LayoutStandard(u"<i style=\"vertical-align:text-bottom\"></i>x", 300, u"line-height:30px");
  EXPECT_EQ(g.GetLine(0)->Height, 35);
  EXPECT_EQ(g.GetLine(0)->Ascent, 25);
}

// A line-height given as a length keeps its fraction of a pixel.
TEST_P(InlineLayoutTest, LengthLineHeightKeepsItsFraction) {
  TFlow& f = Layout(u"x<br>y", 300, u"line-height:1.1em;font-size:21px");
  EXPECT_NEAR(f.GetLine(1)->Y - f.GetLine(0)->Y, 23.1f, 1.0f / 64);
}

TEST_P(InlineLayoutTest, HalfLeading) {
  TFlow& f = Layout(u"x", 300, u"line-height:40px");
  EXPECT_EQ(f.GetLine(0)->Height, 40);
  EXPECT_EQ(f.GetLine(0)->Ascent, 25);
  EXPECT_EQ(Run(u"x")->Top, 10);
  TFlow& g = Layout(u"x<br>y", 300, u"line-height:2");
  EXPECT_EQ(g.GetLine(1)->Y, 40);
}

TEST_P(InlineLayoutTest, ATextsLineHeightIsTheFontsAtLeast) {
  Layout(u"x", 300);
  const float font = TextOf(Body, u"x")->LineHeight();
  EXPECT_GT(font, 10);
  for (const char16_t* lh : {u"line-height:0.5", u"line-height:5px", u"line-height:0"}) {
    Layout(u"x", 300, lh);
    EXPECT_EQ(TextOf(Body, u"x")->LineHeight(), font) << httest::U8(lh);
  }
  Layout(u"x", 300, u"line-height:2");
  EXPECT_EQ(TextOf(Body, u"x")->LineHeight(), 2 * font);
}

TEST_P(InlineLayoutTest, RightToLeftRunsInLeftToRightText) {
  Layout(u"ab \u05D0\u05D1 \u05D2\u05D3 cd", 300);
  // "ab " takes 0..25, the Hebrew words 25..70 laid out from the right.
  EXPECT_EQ(Run(u"ab")->Left, 0);
  EXPECT_EQ(Run(u"\u05D0\u05D1")->Left, 50);
  EXPECT_EQ(Run(u"\u05D2\u05D3")->Left, 25);
  EXPECT_EQ(Run(u"cd")->Left, 75);
}

// --- lookup and navigation

TEST_P(InlineLayoutTest, LookupPrefersHigherZIndexThenTheLater) {
  struct Case {
    int ZA, ZB;
    const char16_t* Want;
  } cases[] = {{2, 1, u"aaaa"}, {1, 2, u"bbbb"}, {1, 1, u"bbbb"}};
  for (const Case& c : cases) {
    String html = u"<span style=\"display:inline-block;position:relative;z-index:" +
                  IntToStr(c.ZA) +
                  u"\">aaaa</span><span style=\"display:inline-block;"
                  u"position:relative;margin-left:-20px;z-index:" +
                  IntToStr(c.ZB) + u"\">bbbb</span>";
    Layout(html, 300);
    THtLineBlock* res = nullptr;
    Body->GetLineBlockAt(25, 5, u"", u"", res, THtDrawInfo{});
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->Text(), c.Want) << c.ZA << " " << c.ZB;
  }
}

TEST_P(InlineLayoutTest, LookupByTagNeverAnswersText) {
  Layout(u"x <b id=b>yy</b> z", 300);
  THtLineBlock* res = nullptr;
  Body->GetLineBlockAt(22, 5, u"*", u"", res, THtDrawInfo{});
  ASSERT_NE(res, nullptr);
  EXPECT_FALSE(res->IsText());
  EXPECT_EQ(res->E, ById(u"b"));
  res = nullptr;
  Body->GetLineBlockAt(22, 5, u"", u"", res, THtDrawInfo{});
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->Text(), u"yy");
}

TEST_P(InlineLayoutTest, GetLineOutOfRangeRaises) {
  TFlow& f = Layout(u"aaaa bbbb", 40);
  ASSERT_EQ(f.LineCount(), 2);
  for (int32_t i : {-1, 2}) {
    try {
      f.GetLine(i);
      ADD_FAILURE() << i;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"flow line index out of range");
    }
  }
  EXPECT_NO_THROW(f.GetLine(1));
}

TEST_P(InlineLayoutTest, EmptyChainBuildsNoLines) {
  TFlow f(nullptr);
  EXPECT_TRUE(f.IsLineStart());
  Load(u"", 100);
  TFlow g(Body);
  g.Reset();
  g.BeforeCalcLayout();
  EXPECT_FALSE(g.CalcLines());
  EXPECT_EQ(g.LastBlocktoPrint, nullptr);
}

TEST_P(InlineLayoutTest, NavigationAcrossNestedChains) {
  Layout(u"x <span id=ib style=\"display:inline-block\">y</span> z<br>w", 300);
  THtLineBlock* y = Run(u"y");
  THtLineBlock* ib = ById(u"ib")->FirstRun();
  // Leaving the inline-block's chain: the run after the inline-block.
  EXPECT_EQ(y->Next(), ib->NextBlock());
  EXPECT_EQ(ib->Next(), y);  // entering it
  EXPECT_EQ(ib->Last(), y);
  EXPECT_EQ(Run(u"z")->NextVisible()->IsLineBreak(), true);
  EXPECT_EQ(Run(u"x")->SameLine(Run(u"z")), true);
  EXPECT_EQ(Run(u"x")->SameLine(y), true);
  EXPECT_EQ(Run(u"x")->SameLine(Run(u"w")), false);
  EXPECT_EQ(Run(u"z")->LineStart(), Run(u"x"));
  EXPECT_EQ(Run(u"w")->LineStart(), Run(u"w"));
  EXPECT_EQ(ById(u"ib")->StartLine(), 0);
}

TEST_P(InlineLayoutTest, ChainLinksAgreeBothWays) {
  TFlow& f = Layout(
      u"aa <b>bb <i>cc</i></b> dd<br>ee <span style=\"display:inline-block\">f g</span>", 60);
  int n = 0;
  for (THtLineBlock* b = f.FirstBlock; b; b = b->NextBlock(), ++n) {
    if (b->NextBlock()) {
      EXPECT_EQ(b->NextBlock()->PreviousBlock(), b);
    }
    EXPECT_GE(b->Count, 0);
    if (b->IsText()) {
      EXPECT_GT(b->Count, 0);
    }
    if (!b->NextBlock()) {
      EXPECT_EQ(b, f.LastBlock);
    }
  }
  EXPECT_GT(n, 10);
  EXPECT_GE(f.LineCount(), 3);
}

TEST_P(InlineLayoutTest, RunsLeftOutOfAPassKeepNoLinks) {
  Layout(u"aa <span id=s>bb</span> <span id=h> </span>cc", 300);
  TElement* s = ById(u"s");
  s->SetAttribute(u"style", u"display:none");
  Doc->CalcStyle();
  TFlow& f = Relayout(300);
  THtLineBlock* bb = TextOf(s, u"bb")->LineBlocks.GetBlock(0);
  EXPECT_EQ(bb->NextBlock(), nullptr);
  EXPECT_EQ(bb->PreviousBlock(), nullptr);
  for (THtLineBlock* b = f.FirstBlock; b; b = b->NextBlock()) EXPECT_NE(b->E, s);
  // A dropped run (collapsed white space) is hidden and linked to nothing.
  THtLineBlock* dropped = TextOf(ById(u"h"), u" ")->LineBlocks.GetBlock(0);
  EXPECT_TRUE(dropped->IsHidden());
  EXPECT_EQ(dropped->NextBlock(), nullptr);
  EXPECT_EQ(dropped->PreviousBlock(), nullptr);
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"aa| |cc"}));
}

TEST(InlineLayoutCli, DocLinesPrintsWordsPerLine) {
  std::string dir = httest::TempDir() + "doc_lines_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string page = dir + "/page.html";
  std::ofstream(page) << "<body style=\"margin:0;font-size:20px\">aaaa bbbb <b>cc</b>cc, dd</body>";
  int status = 0;
  EXPECT_EQ(httest::RunCommand(httest::Htcli("doc-lines " + page + " 100"), &status),
            "0 0 aaaa\n0 45 bbbb\n1 0 cc\n1 20 cc,\n1 55 dd\nlines 2\n");
  EXPECT_EQ(status, 0);
  for (const char* width : {"0", "-5", "abc", "1e9"}) {
    httest::RunCommand(httest::Htcli("doc-lines " + page + " " + width) + " 2>/dev/null", &status);
    EXPECT_NE(status, 0) << width;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ht
