// The "math" element of HTML documents on the test canvas: its formula is
// measured in the element's font size and drawn in its colour, its intrinsic
// size follows the formula, a new inner HTML builds a new formula, and a
// configuration without math tags keeps a plain element.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "math/math_html_element.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

// Loads a short HTML page, lays it out at 400 by 300 and then looks at the first math element, at
// the formula document it owns, or at the calls the test canvas logged. The fixture sets up in a
// fixed order: math elements, then a started configuration, then a document per Load call. Layout
// results can be read right after Load, while drawing results need Paint, mostly with the log
// emptied just before it. The expected sizes rest on the canvas's half-height character width, so
// they are exact numbers.
struct MathHtmlElement : ::testing::Test {
  std::unique_ptr<THtEngineConfig> Config;
  std::unique_ptr<THtDocument> Doc;

  void SetUp() override {
    InitMathElements();
    Config = std::make_unique<THtEngineConfig>(std::make_unique<THtHeadlessBinding>());
    Config->Start();
  }
  void TearDown() override {
    // The document was built with a bare pointer to the configuration, so it goes first; the other
    // order would leave it pointing at a destroyed object.
    Doc.reset();
    Config.reset();
    FinalizeMathElements();
  }
  void Load(StringView Html) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, Config.get());
    Doc->Parse(u"<html><body style=\"margin:0\">" + String(Html) + u"</body></html>");
    Doc->CalcSize(400, 300);
  }
  // Walks the tree in NextNode order and stops at the first node with the tag. A node of another
  // class gives null from the cast, so ASSERT_TRUE on the result also proves that the tag became a
  // THtMathElement.
  template <class T = THtMathElement>
  T* First(StringView Tag = u"math") {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (n->Tag() == Tag) return dynamic_cast<T*>(n);
    return nullptr;
  }
  void Paint() {
    int native = 0;
    Doc->Draw(&native, TRect{0, 0, 400, 300});
  }
  // The reference cast throws std::bad_cast if the document's surface is another canvas, so a
  // wrong canvas cannot pass as an empty log.
  std::vector<std::string>& Log() { return dynamic_cast<THtTestCanvas&>(Doc->Surface()).Log; }
};

TEST_F(MathHtmlElement, MeasuresInTheFontSizeAndDrawsInTheColour) {
  Load(u"<p style=\"font-size:13px;color:red\"><math><mi>a</mi><mo>+</mo><mi>b</mi></math></p>");
  THtMathElement* m = First();
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->MathDocument);
  EXPECT_EQ(m->MathDocument->InitialFontSize, 13);
  EXPECT_FLOAT_EQ(m->MathDocument->GetElement(0)->Font->Height(), 13);
  Log().clear();
  Paint();
  EXPECT_EQ(m->MathDocument->Color, 0xFFFF0000u);
  int strings = 0;
  // rfind from position 0 matches at the start of the entry only, which makes this a prefix test.
  for (const auto& l : Log()) strings += l.rfind("DrawString '", 0) == 0;
  // One string per token: a, + and b.
  EXPECT_EQ(strings, 3);
}

TEST_F(MathHtmlElement, IntrinsicSizeIsTheRoundedFormula) {
  Load(u"<math><mfrac><mi>a</mi><mi>bcd</mi></mfrac></math>");
  THtMathElement* m = First();
  ASSERT_TRUE(m && m->MathDocument);
  float w = 0, h = 0;
  bool ratio = true;
  ASSERT_TRUE(m->HasIntrinsicSize(w, h, ratio));
  EXPECT_FALSE(ratio);
  // 16 px: "bcd" 24 + 2 margins, the fraction's own 2; 16 + 16 + 3.2.
  EXPECT_FLOAT_EQ(w, 28);
  // The sum is 35.2, which rounds to 35; the width is whole already.
  EXPECT_FLOAT_EQ(h, 35);
  EXPECT_FLOAT_EQ(m->InnerWidth, 28);
  EXPECT_FLOAT_EQ(m->InnerHeight, 35);
}

TEST_F(MathHtmlElement, BoxHoldsItsBordersAndPaddingsOnAllSides) {
  // As a picture's: the formula is an atomic box, also inline.
  Load(u"<p><math style=\"border:5px solid;padding:2px\"><mi>a</mi></math></p>");
  THtMathElement* m = First();
  ASSERT_TRUE(m);
  // Border 5 and padding 2 on both sides: 2 x 7 = 14.
  EXPECT_FLOAT_EQ(m->CalcWidth(), m->InnerWidth + 14);
  EXPECT_FLOAT_EQ(m->CalcHeight(), m->InnerHeight + 14);
  EXPECT_GT(m->InnerHeight, 0);
}

TEST_F(MathHtmlElement, NewInnerHtmlChangesTheSizeAtTheNextLayout) {
  Load(u"<math><mi>a</mi></math>");
  THtMathElement* m = First();
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->InnerWidth, 10);
  // The element itself stays and m is used again below; just its contents are replaced.
  m->SetInnerHTML(u"<mi>abcd</mi>");
  Doc->CalcSize(400, 300);
  // Four characters of 8 px and the token's 2 px of margins; the single "a" before gave 8 + 2 =
  // 10.
  EXPECT_FLOAT_EQ(m->InnerWidth, 34);
}

TEST_F(MathHtmlElement, EmptyFormulaIsOneSquareOfTheFontSize) {
  Load(u"<span style=\"font-size:20px\"><math></math></span>");
  THtMathElement* m = First();
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->InnerWidth, 20);
  EXPECT_FLOAT_EQ(m->InnerHeight, 20);
  Log().clear();
  Paint();
  // The dotted box has no path of the test canvas's log; nothing else is drawn.
  for (const auto& l : Log()) EXPECT_EQ(l.rfind("DrawString", 0), std::string::npos) << l;
}

TEST_F(MathHtmlElement, MathMLChildrenAreNotLaidOutAsHtml) {
  Load(u"<p>x <math><mi>long identifier</mi></math> y</p>");
  Log().clear();
  Paint();
  int formula = 0;
  for (const auto& l : Log()) formula += l.find("'long identifier'") != std::string::npos;
  // A second hit would mean that the mi child was drawn as ordinary inline text beside the
  // formula.
  EXPECT_EQ(formula, 1);
}

TEST_F(MathHtmlElement, ParsedAgainTheFormulaIsBuiltAgain) {
  Load(u"<math><mi>a</mi></math>");
  THtMathElement* m = First();
  ASSERT_TRUE(m && m->MathDocument);
  // Called by hand on an element that has a formula already. The count of 1 below shows that the
  // new formula replaces the old one and is not added to it.
  m->AfterParse();
  ASSERT_TRUE(m->MathDocument);
  EXPECT_EQ(m->MathDocument->Count(), 1);
  Doc->CalcSize(400, 300);
  EXPECT_FLOAT_EQ(m->InnerWidth, 10);
}

TEST_F(MathHtmlElement, ConfigurationWithoutMathTagsKeepsAPlainElement) {
  // Both configurations exist after the same InitMathElements call, so the differing classes come
  // from the binding traits.
  THtEngineConfig wx(std::make_unique<THtHeadlessBinding>(WxBindingTraits()));
  wx.Start();
  EXPECT_EQ(wx.GetElementClass(u"math"), &TElement::StaticClass());
  EXPECT_EQ(Config->GetElementClass(u"math"), &THtMathElement::StaticClass());
}

}  // namespace
}  // namespace ht
