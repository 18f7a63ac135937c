// Text painting on the recording canvas, measured with the test descriptor
// (20-px Arial: 10-px characters, 5-px spaces, line height 20): merged text runs
// of a container, the text element's own run drawing, selection, search
// matches and spelling marks.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "test_util.h"

namespace ht {
namespace {

using F = THtTextRunFlag;

struct TextPaintTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  TElement* Body = nullptr;

  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  // Lays out a body of 20-px Arial around Html in a view Width pixels wide.
  void Load(StringView Html, int32_t Width = 600, StringView BodyStyle = u"") {
    String page = u"<html><body style=\"margin:0;font-size:20px;font-family:Arial;";
    page += BodyStyle;
    page += u"\">";
    page += Html;
    page += u"</body></html>";
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Parse(page);
    Doc->CalcStyle();
    Body = Doc->Body();
    Doc->CalcSize(Width, 600);
    Doc->Surface().SetClipRect(TRect{0, 0, 2000, 2000});
  }
  THtMetaList& Meta() { return *static_cast<THtMetaCanvas&>(Doc->Surface()).Meta(); }
  // The container's run walk as box painting does it: every visible text run
  // starts a merged text run, the walk goes on after the run it answers.
  void Walk(TElement* C) {
    TFlow* f = C->SelfFlow.get();
    ASSERT_NE(f, nullptr);
    f->PenX = C->OuterRect.Left + C->LeftDelta();
    f->PenY = C->OuterRect.Top + C->TopDelta();
    THtTextRunFlags mask;
    mask.include(F::trfText);
    if (C->BaseStyle()->TextAlign() == THAlign::thJustify) {
      mask.include(F::trfSpace);
      mask.include(F::trfBlank);
    }
    if (!C->Flags.contains(TElementFlag::efSpellChecked)) C->ProcessSpellcheck();
    THtDrawInfo di;
    for (THtLineBlock* b = f->FirstBlock; b; b = b->NextBlock()) {
      if (b->IsHidden() || !b->IsText()) continue;
      b = C->DrawTextRun(b, di, mask);
    }
  }
  void Walk() { Walk(Body); }
  // The recorded lines that start with Prefix.
  std::vector<std::string> Records(const std::string& Prefix) {
    std::vector<std::string> out;
    std::istringstream in(Meta().Dump());
    for (std::string line; std::getline(in, line);)
      if (line.rfind(Prefix, 0) == 0) out.push_back(line);
    return out;
  }
  // The texts of the recorded text calls.
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const std::string& r : Records("Text \"")) {
      const size_t e = r.find('"', 6);
      out.push_back(r.substr(6, e - 6));
    }
    return out;
  }
  // Selects from character StartPos of Start to before EndPos of End.
  void Select(TElement* Start, int32_t StartPos, TElement* End, int32_t EndPos) {
    Doc->Selection.SetStartElement(Start);
    Doc->Selection.StartPos = StartPos;
    Doc->Selection.SetEndElement(End);
    Doc->Selection.EndPos = EndPos;
  }
  TTextElement* TextOf(StringView Text) {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* t = dynamic_cast<TTextElement*>(n); t && t->Content() == Text) return t;
    return nullptr;
  }
};
HT_ENGINE_ROLES(TextPaintTest);

using Strs = std::vector<std::string>;

TEST_P(TextPaintTest, MergedRunsAreSplitOnlyWhereTheTextCannotBeOneCall) {
  struct Case {
    const char16_t* Html;
    Strs Drawn;
  };
  const Case cases[] = {
      {u"ab cd ef", {"ab cd ef"}},
      {u"<span>ab</span><span>cd</span>", {"abcd"}},
      {u"ab <span>cd</span> ef", {"ab cd ef"}},
      {u"ab<span style=\"font-size:30px\">cd</span>", {"ab", "cd"}},
      {u"ab<span style=\"font-family:Courier New\">cd</span>", {"ab", "cd"}},
      // The shadow is a text call of its own beneath the text.
      {u"ab<span style=\"text-shadow:2px 2px 0px red\">cd</span>", {"ab", "cd", "cd"}},
      {u"ab \u05D0\u05D1", {"ab ", "\u05D0\u05D1"}},
      {u"ab<span style=\"z-index:5\">cd</span>", {"ab", "cd"}},
      // One call carries one colour, one style and one opacity.
      {u"ab<b>cd</b>", {"ab", "cd"}},
      {u"ab<span style=\"color:red\">cd</span>", {"ab", "cd"}},
      {u"ab<span style=\"text-decoration:underline\">cd</span>", {"ab", "cd"}},
      // An inline box that paints itself is left to the walk.
      {u"ab<span style=\"background:yellow\">cd</span>", {"ab", "cd"}},
      // Hidden text is not drawn, also when the walk reaches its runs.
      {u"ab<span style=\"visibility:hidden\">cd</span>ef", {"ab", "ef"}},
  };
  for (const Case& c : cases) {
    Load(c.Html);
    Walk();
    EXPECT_EQ(Texts(), c.Drawn) << StringToUtf8(c.Html) << "\n" << Meta().Dump();
  }
}

TEST_P(TextPaintTest, LinesAndTabsSplitTheText) {
  Load(u"aaaa bbbb", 60);
  Walk();
  EXPECT_EQ(Texts(), (Strs{"aaaa", "bbbb"})) << Meta().Dump();
  const auto recs = Records("Text ");
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_NE(recs[1].find(" (0,20,40,40) "), std::string::npos) << recs[1];

  Load(u"<pre style=\"margin:0\">ab\tcd</pre>");
  Walk(Body->Element(0));
  EXPECT_EQ(Texts(), (Strs{"ab", "cd"})) << Meta().Dump();
}

TEST_P(TextPaintTest, JustifiedTextIsOneCallAWord) {
  Load(u"<p style=\"margin:0;text-align:justify\">aaa bb cc dddd eeee</p>", 130);
  Walk(Body->Element(0));
  EXPECT_EQ(Texts(), (Strs{"aaa", "bb", "cc", "dddd", "eeee"})) << Meta().Dump();
}

TEST_P(TextPaintTest, WordSpacingWidensTheMaskForTheRestOfTheContainer) {
  Load(u"ab cd <span style=\"word-spacing:4px\">ef gh</span> ij");
  Walk();
  EXPECT_EQ(Texts(), (Strs{"ab cd ", "ef", "gh", "ij"})) << Meta().Dump();
}

TEST_P(TextPaintTest, AHyphenationPointAddsAHyphen) {
  Load(u"\u041A\u041E\u0428\u041A\u0410", 40, u"word-break:hyphens\" lang=\"ru");
  Walk();
  EXPECT_EQ(Texts(), (Strs{"\u041A\u041E-", "\u0428\u041A\u0410"})) << Meta().Dump();
}

TEST_P(TextPaintTest, TheMergedRectangleSpansTheRunsAtThePen) {
  Load(u"<div style=\"margin-left:7px;padding-top:3px\">ab <i>x</i> cd ef</div>");
  Walk(Body->Element(0));
  const auto recs = Records("Text ");
  ASSERT_EQ(recs.size(), 3u) << Meta().Dump();
  // "ab " from x 7, then the italic x, then " cd ef" after it.
  EXPECT_NE(recs[0].find("\"ab \" (7,3,32,23) font \"Arial\" 20 color #ff000000"),
            std::string::npos)
      << recs[0];
  EXPECT_NE(recs[2].find("\" cd ef\" (42,3,92,23)"), std::string::npos) << recs[2];
}

TEST_P(TextPaintTest, SelectionIsTheHighlightColourAtAlpha40UnderTheText) {
  Load(u"abcd efgh");
  TTextElement* t = TextOf(u"abcd efgh");
  ASSERT_NE(t, nullptr);
  Select(t, 2, t, 4);
  Walk();
  const std::string dump = Meta().Dump();
  // Characters 2 and 3: 10 .. 30, the line's height; before the text.
  const size_t sel = dump.find("Rect 10,0 20x20 fill #403399ff");
  const size_t text = dump.find("Text \"abcd efgh\"");
  ASSERT_NE(sel, std::string::npos) << dump;
  ASSERT_NE(text, std::string::npos) << dump;
  EXPECT_LT(sel, text);
  EXPECT_EQ(t->SelectedText(), u"bc");

  // Hidden selection: the text alone.
  Load(u"abcd efgh");
  t = TextOf(u"abcd efgh");
  Select(t, 2, t, 4);
  Doc->HideSelection = true;
  Walk();
  EXPECT_TRUE(Records("Rect").empty()) << Meta().Dump();
}

TEST_P(TextPaintTest, SelectionAcrossRunsCoversEachRunsSelectedPart) {
  Load(u"ab cd <b>ef gh</b>");
  TTextElement* a = TextOf(u"ab cd ");
  TTextElement* b = TextOf(u"ef gh");
  ASSERT_TRUE(a && b);
  Select(a, 5, b, 2);
  Walk();
  const auto rects = Records("Rect");
  // "d" (35 .. 45) and the space after it in the first element, then "e".
  EXPECT_EQ(rects, (std::vector<std::string>{"Rect 35,0 10x20 fill #403399ff",
                                             "Rect 45,0 5x20 fill #403399ff",
                                             "Rect 50,0 10x20 fill #403399ff"}))
      << Meta().Dump();
  EXPECT_EQ(a->SelectedText(), u"d ");
  EXPECT_EQ(b->SelectedText(), u"e");
}

TEST_P(TextPaintTest, BlendedSelectionIsLeftToTheDocumentsOutline) {
  Load(u"abcd efgh");
  TTextElement* t = TextOf(u"abcd efgh");
  Doc->BlendedSelection = true;
  Select(t, 1, t, 3);
  Walk();
  EXPECT_TRUE(Records("Rect").empty()) << Meta().Dump();
  ASSERT_EQ(Doc->SelectionRects().size(), 1u);
  EXPECT_EQ(Doc->SelectionRects()[0], (TRectF{0, 0, 20, 20}));
}

TEST_P(TextPaintTest, InvertedSelectionSelectsBetweenEndAndStart) {
  Load(u"abcdef");
  TTextElement* t = TextOf(u"abcdef");
  Select(t, 5, t, 2);
  EXPECT_EQ(t->SelectedText(), u"bcd");
  Doc->EnableSelection = false;
  EXPECT_EQ(t->SelectedText(), u"");
}

TEST_P(TextPaintTest, SearchMatchesAreHighlightedOverTheLine) {
  Load(u"Abc xabc");
  Doc->HighlightText = u"abc";
  Walk();
  // Compared in lower case: both matches, each one pixel wider than the text.
  EXPECT_EQ(Records("Rect"), (std::vector<std::string>{"Rect 0,0 31x20 fill #ffffef80",
                                                       "Rect 45,0 31x20 fill #ffffef80"}))
      << Meta().Dump();
}

TEST_P(TextPaintTest, MisspeltWordsGetARedWavyLineButNotWordsStartingWithADigit) {
  Load(u"abc 1abc de");
  std::vector<std::string> asked;
  Doc->SpellChecking = true;
  Doc->OnSpellCheck = [&](TElement*, StringView W) {
    asked.push_back(StringToUtf8(W));
    return false;
  };
  Walk();
  EXPECT_EQ(asked, (std::vector<std::string>{"abc", "de"}));
  const auto paths = Records("DrawPath");
  ASSERT_EQ(paths.size(), 2u) << Meta().Dump();
  // At Round(bottom) - 0.5 = 19.5: the zig-zag between 20.5 and 18.5, pen 0.5.
  EXPECT_EQ(paths[0].rfind("DrawPath \"M0 20.5l3 -2 3 2 3 -2 3 2 3 -2 3 2 3 -2 3 2 3 -2 \" ", 0),
            0u)
      << paths[0];
  EXPECT_NE(paths[0].find("pen #ffff0000 0.5"), std::string::npos) << paths[0];
  // "de" starts after "abc 1abc " (30 + 5 + 40 + 5) and ends at 100.
  EXPECT_EQ(paths[1].rfind("DrawPath \"M80 20.5l3 -2 3 2 3 -2 3 2 3 -2 3 2 2 -2 \"", 0), 0u)
      << paths[1];

  // Without spell checking no word is asked and nothing is marked.
  Load(u"abc");
  asked.clear();
  Doc->OnSpellCheck = [&](TElement*, StringView W) {
    asked.push_back(StringToUtf8(W));
    return false;
  };
  Walk();
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(Records("DrawPath").empty());
}

TEST_P(TextPaintTest, AWordSplitByInlineMarkupIsOneWord) {
  Load(u"ab<b>cd</b>ef gh");
  std::vector<std::string> asked;
  Doc->SpellChecking = true;
  Doc->OnSpellCheck = [&](TElement*, StringView W) {
    asked.push_back(StringToUtf8(W));
    return W != u"gh";
  };
  Body->ProcessSpellcheck();
  EXPECT_EQ(asked, (std::vector<std::string>{"abcdef", "gh"}));
}

// The checker reads words as written: under text-transform the runs show "STRASSE"
// and "FIX", the content (which the editor's suggestions replace) holds "straße"
// and "ﬁx"; each word's runs still take the mark.
TEST_P(TextPaintTest, SpellCheckReadsWordsAsWrittenUnderTextTransform) {
  Load(u"<span style=\"text-transform: uppercase\">stra\u00DFe \uFB01x</span> "
       u"<span style=\"text-transform: capitalize\">word</span>");
  std::vector<std::string> asked;
  Doc->SpellChecking = true;
  Doc->OnSpellCheck = [&](TElement*, StringView W) {
    asked.push_back(StringToUtf8(W));
    return W != u"\uFB01x";
  };
  Body->ProcessSpellcheck();
  EXPECT_EQ(asked, (std::vector<std::string>{"stra\xC3\x9F" "e", "\xEF\xAC\x81x", "word"}));
  TTextElement* t = TextOf(u"stra\u00DFe \uFB01x");
  ASSERT_NE(t, nullptr);
  std::vector<std::pair<std::string, bool>> marks;
  for (THtLineBlock* b = t->FirstRun(); b && b->E == t; b = b->NextBlock())
    if (!b->WrittenText().empty() && b->IsLetters())
      marks.emplace_back(StringToUtf8(b->Text()), b->Flags.contains(THtTextRunFlag::trfSpellIncorrect));
  EXPECT_EQ(marks, (std::vector<std::pair<std::string, bool>>{{"STRASSE", false}, {"FIX", true}}));
}

TEST_P(TextPaintTest, TheTextElementDrawsItsOwnRuns) {
  Load(u"ab cd<br>ef");
  TTextElement* t = TextOf(u"ab cd");
  ASSERT_NE(t, nullptr);
  THtDrawInfo di;
  di.CX = 100;
  di.CY = 50;
  t->Draw(Body->SelfFlow.get(), di);
  // Run by run, blank runs not drawn, moved by the draw info.
  const auto recs = Records("Text ");
  ASSERT_EQ(recs.size(), 2u) << Meta().Dump();
  EXPECT_EQ(recs[0].rfind("Text \"ab\" (100,50,120,70)", 0), 0u) << recs[0];
  EXPECT_EQ(recs[1].rfind("Text \"cd\" (125,50,145,70)", 0), 0u) << recs[1];
  EXPECT_TRUE(t->Flags.contains(TElementFlag::efDrawn));

  // Another layer, or out of view: nothing.
  const std::string before = Meta().Dump();
  di.ZIndex = 3;
  t->Draw(Body->SelfFlow.get(), di);
  di.ZIndex = 0;
  di.CY = 5000;
  t->Draw(Body->SelfFlow.get(), di);
  EXPECT_EQ(Meta().Dump(), before);
}

TEST_P(TextPaintTest, TransparentTextDrawsNothing) {
  Load(u"<span style=\"opacity:0\">ab</span>cd");
  // Neither its selection nor its search matches.
  Select(TextOf(u"ab"), 1, TextOf(u"ab"), 3);
  Doc->HighlightText = u"ab";
  Walk();
  EXPECT_EQ(Texts(), (Strs{"cd"})) << Meta().Dump();
  EXPECT_TRUE(Records("Rect").empty()) << Meta().Dump();
  TTextElement* t = TextOf(u"ab");
  const std::string before = Meta().Dump();
  t->Draw(Body->SelfFlow.get(), THtDrawInfo{});
  t->DrawRun(Body->SelfFlow.get(), t->FirstRun(), THtDrawInfo{});
  EXPECT_EQ(Meta().Dump(), before);
}

TEST_P(TextPaintTest, TextShadowDrawsTheShadowThenTheTextOnce) {
  Load(u"<span style=\"text-shadow:2px 3px 0px #ff0000\">ab</span>");
  Walk();
  const auto recs = Records("Text ");
  ASSERT_EQ(recs.size(), 2u) << Meta().Dump();
  EXPECT_EQ(recs[0].rfind("Text \"ab\" (2,3,22,23)", 0), 0u) << recs[0];
  EXPECT_NE(recs[0].find("color #ffff0000"), std::string::npos) << recs[0];
  EXPECT_EQ(recs[1].rfind("Text \"ab\" (0,0,20,20)", 0), 0u) << recs[1];
}

TEST_P(TextPaintTest, EllipsisCutsTheTextAtTheInnerWidthAndTheView) {
  const char16_t* html =
      u"<div style=\"width:50px;white-space:nowrap;overflow:hidden;"
      u"text-overflow:ellipsis\">abcdefghij</div>";
  Load(html);
  Walk(Body->Element(0));
  EXPECT_EQ(Records("Text "),
            (std::vector<std::string>{
                "Text \"abcdefghij\" (0,0,50,20) font \"Arial\" 20 color #ff000000"}))
      << Meta().Dump();
  // A view narrower than the box cuts again.
  Load(html, 30);
  Walk(Body->Element(0));
  EXPECT_EQ(Records("Text "),
            (std::vector<std::string>{
                "Text \"abcdefghij\" (0,0,30,20) font \"Arial\" 20 color #ff000000"}))
      << Meta().Dump();
  // Without ellipsis the run keeps its width.
  Load(u"<div style=\"width:50px;white-space:nowrap;overflow:hidden\">abcdefghij</div>");
  Walk(Body->Element(0));
  EXPECT_EQ(Records("Text "),
            (std::vector<std::string>{
                "Text \"abcdefghij\" (0,0,100,20) font \"Arial\" 20 color #ff000000"}))
      << Meta().Dump();
}

TEST_P(TextPaintTest, TouchMarkerIsAHandleBelowTheCaretAndALineUpToIt) {
  Load(u"abcd efgh");
  TTextElement* t = TextOf(u"abcd efgh");
  t->DrawSelectionMarker(TRectF{20, 0, 30, 20}, true, false);
  // A square of twice the handle size (its colour's alpha masked with $50,
  // which leaves nothing of $A0: only the frame shows), the line above it.
  EXPECT_EQ(Records(""), (std::vector<std::string>{"Rect 12,20 16x16 fill #009090fe",
                                                   "Rect 12,20 16x16 stroke #a09090fe 1",
                                                   "Line 20,0 20,28 pen #a09090fe 2"}))
      << Meta().Dump();
  EXPECT_EQ(Doc->Selection.LeftPoint, (TPointF{20, 28}));
  // The end marker in the iOS style: two discs; its place is the right point.
  Doc->SelectHandleStyle = THtSelectHandleStyle::shiOS;
  t->DrawSelectionMarker(TRectF{40, 0, 50, 20}, false, false);
  EXPECT_EQ(Records("FillEllipse").size(), 2u) << Meta().Dump();
  EXPECT_EQ(Doc->Selection.RightPoint, (TPointF{40, 28}));
}

TEST_P(TextPaintTest, TheDraggedMarkerShowsTheCaretsLineMagnifiedInABubble) {
  Load(u"<div style=\"margin-top:100px\">ab cd</div>");
  TTextElement* t = TextOf(u"ab cd");
  Select(t, 2, t, 3);
  Doc->TouchMarkerTracking = THtTouchMarkerTracking::tmLeft;
  TElement* div = Body->Element(0);
  div->SelfFlow->PenX = 0;
  div->SelfFlow->PenY = 100;
  const int32_t depth = Doc->Surface().StateStackIndex();
  t->DrawSelectionMarker(TRectF{10, 100, 20, 120}, true, true);
  EXPECT_EQ(Doc->Surface().StateStackIndex(), depth);
  const std::string dump = Meta().Dump();
  // The bubble (widened by 3) above the marker: shadow, white fill, grey frame;
  // then the line again under the magnifying transform, then the handle.
  const size_t bubble = dump.find("RoundRect 2,47 26x46 r5,5 fill #ffffffff");
  const size_t text = dump.find("Text \"ab\" (0,100,20,120)");
  const size_t handle = dump.find("Rect 2,120 16x16");
  ASSERT_NE(bubble, std::string::npos) << dump;
  ASSERT_NE(text, std::string::npos) << dump;
  ASSERT_NE(handle, std::string::npos) << dump;
  EXPECT_LT(bubble, text);
  EXPECT_LT(text, handle);
  EXPECT_NE(dump.find("Shadow"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Text \"cd\""), std::string::npos) << dump;
}

// A recording canvas whose text calls raise.
class TThrowingCanvas : public THtMetaCanvas {
 public:
  using THtMetaCanvas::THtMetaCanvas;
  void DrawString(StringView, const TRectF&, THtFont*, const THtTextStyle&, int32_t,
                  int32_t) override {
    throw std::runtime_error("text failed");
  }
};
class TThrowingCanvasClass : public THtMetaCanvasClass {
 public:
  std::unique_ptr<THtCanvas> CreateCanvas() const override {
    return std::make_unique<TThrowingCanvas>(this);
  }
};

TEST_P(TextPaintTest, AMagnifierWhoseTextRaisesLeavesTheCanvasStateAsItWas) {
  static const TThrowingCanvasClass throwing;
  Doc = std::make_unique<THtDocument>(&throwing, false, &Config);
  Doc->Parse(
      u"<body style=\"margin:0;font-size:20px\"><div style=\"margin-top:100px\">ab "
      u"cd</div></body>");
  Doc->CalcStyle();
  Doc->CalcSize(600, 600);
  Doc->Surface().SetClipRect(TRect{0, 0, 2000, 2000});
  TTextElement* t = TextOf(u"ab cd");
  ASSERT_NE(t, nullptr);
  TFlow* flow = Doc->Body()->Element(0)->SelfFlow.get();
  flow->PenX = 0;
  flow->PenY = 100;
  Select(t, 1, t, 2);
  Doc->TouchMarkerTracking = THtTouchMarkerTracking::tmLeft;
  THtCanvas& s = Doc->Surface();
  const int32_t depth = s.StateStackIndex();
  const THtMatrixData before = *s.CurrentMatrix();
  EXPECT_THROW(t->DrawSelectionMarker(TRectF{10, 100, 20, 120}, true, true), std::runtime_error);
  EXPECT_EQ(s.StateStackIndex(), depth);
  EXPECT_EQ(s.CurrentMatrix()->dx(), before.dx());
  EXPECT_EQ(s.CurrentMatrix()->XScale(), before.XScale());
}

}  // namespace
}  // namespace ht
