// Formula layout on the test canvas (every character 0.5 h wide, ascent and
// descent 0.75 h and 0.25 h in whole pixels: the 26 px font's line is 20 + 7):
// sizes and places of fractions, scripts, roots,
// over and under marks, tables and the fall-backs of structures with too few
// parts.
#include <gtest/gtest.h>

#include <memory>

#include "canvas/caches.h"
#include "canvas/drawing_objects.h"
#include "canvas/test_canvas.h"
#include "math/math_element.h"
#include "test_util.h"

namespace ht {
namespace {

// Lays out small formulas with the test canvas and compares the rectangles, fonts and alignments
// of their parts with sizes worked out by hand. Calc in the fixture parses the MathML, sets the
// font size and measures; the tests then reach the parts by child index, which follows the order
// in the markup. Most numbers come from three quantities at 26 px: a character of 13, a line of 27
// and a stroke unit of 2.6. Tokens add a margin of 1 on either side.
constexpr float kLine = 27;  // the line height of the formulas' 26 px font

class MathLayout : public ::testing::Test {
 protected:
  // The registry decides which class a tag gets while the text is parsed, so it has to be filled
  // before a document is constructed.
  void SetUp() override { RegisterMathElements(); }
  std::unique_ptr<TMathDocument> Calc(StringView Xml, int32_t Size = 26) {
    auto d = std::make_unique<TMathDocument>(String(Xml));
    // Must come before Calc, which measures the formula in this size.
    d->InitialFontSize = Size;
    d->Calc(&TestCanvasClass());
    return d;
  }
};

TEST_F(MathLayout, EmptyFormulaIsOneSquare) {
  for (const char16_t* xml : {u"<math></math>", u"<math/>"}) {
    auto d = Calc(xml);
    EXPECT_FLOAT_EQ(d->OuterWidth(), 26);
    EXPECT_FLOAT_EQ(d->InnerHeight, 26);
  }
  // The square follows the font size and is no fixed 26.
  auto d = Calc(u"<math></math>", 13);
  EXPECT_FLOAT_EQ(d->OuterWidth(), 13);
}

TEST_F(MathLayout, StackedFraction) {
  auto d = Calc(u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>");
  TMathElement* f = d->GetElement(0);
  TMathElement* num = f->GetElement(0);
  TMathElement* den = f->GetElement(1);
  EXPECT_FLOAT_EQ(f->StrokeUnit(), 2.6f);
  const float lh = num->Font->LineHeight;
  EXPECT_FLOAT_EQ(lh, kLine);
  EXPECT_FLOAT_EQ(num->OuterRect.Top, 0);
  // The gap between the parts is two stroke units: 27 + 5.2 = 32.2.
  EXPECT_FLOAT_EQ(den->OuterRect.Top, lh + 5.2f);
  // The centre lies in the middle of that gap, at 29.6 of a total height of 59.2.
  EXPECT_FLOAT_EQ(f->Center, lh + 2.6f);
  EXPECT_FLOAT_EQ(f->InnerHeight, 2 * lh + 5.2f);
  EXPECT_EQ(f->VAlign, TVAlign::vaMiddle);
  EXPECT_FLOAT_EQ(f->Ascent, 0);
}

TEST_F(MathLayout, BevelledFraction) {
  auto d = Calc(u"<math><mfrac bevelled=\"true\"><mi>a</mi><mi>bb</mi></mfrac></math>");
  TMathElement* f = d->GetElement(0);
  TMathElement* num = f->GetElement(0);
  TMathElement* den = f->GetElement(1);
  EXPECT_FLOAT_EQ(den->OuterRect.Bottom, f->InnerHeight);
  // Half the font size, 13 px, separates the parts sideways, and the same amount is added to one
  // line in the height: 27 + 13 = 40, with the centre at 20.
  EXPECT_FLOAT_EQ(den->OuterRect.Left, num->OuterRect.Right + 13);
  EXPECT_FLOAT_EQ(f->InnerHeight, kLine + 13);
  EXPECT_FLOAT_EQ(f->Center, f->InnerHeight / 2);
}

TEST_F(MathLayout, ScriptFontsShrinkToEightPixelsAndTokensByScriptScale) {
  auto d = Calc(
      u"<math><msup><mi>a</mi><msup><mi>b</mi><msup><mi>c</mi><msup><mi>d</mi>"
      u"<msup><mi>e</mi><mi>f</mi></msup></msup></msup></msup></msup></math>");
  // Context fonts of the scripts: 18.72, 13.48, 9.7, 8, 8.
  const float expected[] = {26, 18.72f, 13.4784f, 9.704448f, 8, 8};
  // Each level multiplies by 0.72 until the floor of 8 px takes over: 9.704 x 0.72 would be 6.99
  // and becomes 8.
  TMathElement* e = d->GetElement(0);
  for (int level = 0; level < 5; ++level) {
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->Font->Height(), expected[level], 1e-3) << level;
    // Child 1 is the superscript, so each turn goes one script level deeper.
    e = e->GetElement(1);
  }
  // A superscript's token: the rounded script font times 0.72 for the superscript.
  TMathElement* b = d->GetElement(0)->GetElement(1)->GetElement(0);
  // 18.72 is rounded to 19 first, which gives 13.68 and not the 13.48 of the unrounded chain.
  EXPECT_NEAR(b->Font->Height(), 19 * 0.72f, 1e-3);
  // The base of the outer msup is measured with FInMain: scale 1.
  EXPECT_FLOAT_EQ(d->GetElement(0)->GetElement(0)->Font->Height(), 26);
  // msub scales its base as well: 0.72; and stacked with an msub above it 0.72 x 0.72.
  auto s = Calc(u"<math><msub><msub><mi>a</mi><mi>i</mi></msub><mi>j</mi></msub></math>");
  TMathElement* inner = s->GetElement(0)->GetElement(0);
  EXPECT_FLOAT_EQ(inner->GetElement(0)->Font->Height(), float(26 * 0.72f * 0.72f));
}

TEST_F(MathLayout, RootIndexPushesTheBaseByItsExcess) {
  auto narrow = Calc(u"<math><mroot><mi>x</mi><mn>3</mn></mroot></math>");
  TMathElement* r = narrow->GetElement(0);
  const float u = r->StrokeUnit();
  // The index: size Round(0.71 x 19.5) = 14, and 14 x 0.5 + 2 margins = 9 <= 4u = 10.4.
  ASSERT_LE(r->GetElement(1)->OuterWidth(), 4 * u);
  // The index fits into the 4u left of the root sign, so the base starts at the plain 7u = 18.2.
  EXPECT_FLOAT_EQ(r->GetElement(0)->OuterRect.Left, 7 * u);
  auto wide = Calc(u"<math><mroot><mi>x</mi><mn>123</mn></mroot></math>");
  TMathElement* w = wide->GetElement(0);
  // "123" at 14 px is 21 + 2 margins = 23 wide, which is 12.6 more than 10.4; the base then starts
  // at 30.8.
  const float excess = w->GetElement(1)->OuterWidth() - 4 * u;
  ASSERT_GT(excess, 0);
  EXPECT_FLOAT_EQ(w->GetElement(0)->OuterRect.Left, 7 * u + excess);
  EXPECT_FLOAT_EQ(w->InnerWidth, r->InnerWidth + excess);
}

// The spelling of the tag matters here: the capital form gets the class of msubsup, the lower-case
// form a layout of its own.
TEST_F(MathLayout, CapitalMunderoverLaysOutAsSubSup) {
  auto sub = Calc(u"<math><msubsup><mi>x</mi><mi>a</mi><mi>b</mi></msubsup></math>");
  auto caps = Calc(u"<math><MUNDEROVER><mi>x</mi><mi>a</mi><mi>b</mi></MUNDEROVER></math>");
  auto under = Calc(u"<math><munderover><mi>x</mi><mi>a</mi><mi>b</mi></munderover></math>");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(caps->GetElement(0)->GetElement(i)->OuterRect,
              sub->GetElement(0)->GetElement(i)->OuterRect)
        << i;
  }
  // Guards the loop above: if both layouts gave equal places anyway, its equalities would prove
  // nothing.
  EXPECT_FALSE(under->GetElement(0)->GetElement(2)->OuterRect ==
               sub->GetElement(0)->GetElement(2)->OuterRect);
  // munderover: the over script above the base, centred.
  TMathElement* uo = under->GetElement(0);
  EXPECT_FLOAT_EQ(uo->GetElement(2)->OuterRect.Bottom, uo->GetElement(0)->OuterRect.Top);
}

// With the third part missing, the second one is still measured, as its width shows, but it is not
// moved to a script position.
TEST_F(MathLayout, SubSupWithTwoChildrenLeavesTheSecondTopLeft) {
  auto d = Calc(u"<math><msubsup><mi>x</mi><mi>abc</mi></msubsup></math>");
  TMathElement* second = d->GetElement(0)->GetElement(1);
  EXPECT_FLOAT_EQ(second->OuterRect.Left, 0);
  EXPECT_FLOAT_EQ(second->OuterRect.Top, 0);
  EXPECT_GT(second->InnerWidth, 0);
}

TEST_F(MathLayout, OverDashReservesAThirdOfTheScript) {
  auto d = Calc(u"<math><mover><mi>x</mi><mo>-</mo></mover></math>");
  TMathElement* o = d->GetElement(0);
  const float scriptLine = 19;  // the 18.72 px script font's line: 14 + 5
  // 19 / 3 = 6.33, so the whole is 33.33 high and the base starts at 6.33.
  EXPECT_FLOAT_EQ(o->GetElement(1)->InnerHeight, scriptLine / 3);
  EXPECT_FLOAT_EQ(o->InnerHeight, kLine + scriptLine / 3);
  EXPECT_FLOAT_EQ(o->GetElement(0)->OuterRect.Top, scriptLine / 3);
  auto a = Calc(u"<math><mover><mi>x</mi><mi>a</mi></mover></math>");
  // A letter takes the full script line, 27 + 19 = 46, unless accent="true" asks for the third, as
  // below.
  EXPECT_FLOAT_EQ(a->GetElement(0)->InnerHeight, kLine + scriptLine);
  auto accent = Calc(u"<math><mover accent=\"true\"><mi>x</mi><mi>a</mi></mover></math>");
  EXPECT_FLOAT_EQ(accent->GetElement(0)->InnerHeight, kLine + scriptLine / 3);
}

TEST_F(MathLayout, FractionAndRootWithOnePartAreRows) {
  for (const char16_t* xml :
       {u"<math><mfrac><mi>a</mi></mfrac></math>", u"<math><mroot><mi>a</mi></mroot></math>",
        u"<math><mfrac/></math>"}) {
    auto d = Calc(xml);
    auto row = Calc(u"<math><mrow><mi>a</mi></mrow></math>");
    TMathElement* e = d->GetElement(0);
    // The fraction without children has no line to measure, so just its zero width is checked.
    if (e->Count() == 0) {
      EXPECT_FLOAT_EQ(e->InnerWidth, 0) << httest::U8(xml);
      continue;
    }
    EXPECT_FLOAT_EQ(e->InnerWidth, row->GetElement(0)->InnerWidth) << httest::U8(xml);
    EXPECT_FLOAT_EQ(e->InnerHeight, kLine) << httest::U8(xml);
    // A complete fraction is aligned by its middle; the fall-back row sits on the baseline like
    // text.
    EXPECT_EQ(e->VAlign, TVAlign::vaBaseLine);
  }
}

TEST_F(MathLayout, TableColumnsAndRows) {
  auto d = Calc(
      u"<math><mtable><mtr><mtd><mi>a</mi></mtd><mtd><mi>bbb</mi></mtd></mtr>"
      u"<mtr><mtd><mi>cc</mi></mtd></mtr></mtable></math>");
  auto* t = dynamic_cast<TMathTableElement*>(d->GetElement(0));
  ASSERT_TRUE(t);
  ASSERT_EQ(t->ColWidths.size(), 2u);
  EXPECT_FLOAT_EQ(t->ColWidths[0], 28);  // "cc": 26 + 2 margins
  EXPECT_FLOAT_EQ(t->ColWidths[1], 41);  // "bbb": 39 + 2
  // Spacing stands before, between and after the columns: 75 in all.
  EXPECT_FLOAT_EQ(t->InnerWidth, 2 + 28 + 2 + 41 + 2);
  // Rows have spacing after them but none before the first, so the second one starts at 29 and the
  // table is 58 high.
  EXPECT_FLOAT_EQ(t->InnerHeight, kLine + 2 + kLine + 2);
  // The narrow cell is centred in its column.
  TMathElement* a = t->GetElement(0)->GetElement(0);
  // The cell with "a" is 13 + 2 = 15 wide in a column of 28, so 6.5 px of room lie on its left: 2
  // + 6.5 = 8.5.
  EXPECT_FLOAT_EQ(a->OuterRect.Left, 2 + (28 - 15) / 2.0f);
  EXPECT_FLOAT_EQ(t->GetElement(1)->OuterRect.Top, kLine + 2);
}

TEST_F(MathLayout, TableIsCutAtAThousandRows) {
  String xml = u"<math><mtable>";
  for (int i = 0; i < 1005; ++i) xml += u"<mtr><mtd><mn>1</mn></mtd></mtr>";
  xml += u"</mtable></math>";
  auto d = Calc(xml);
  // 1000 rows of 29 give 29000; all 1005 would give 29145.
  EXPECT_FLOAT_EQ(d->GetElement(0)->InnerHeight, 1000 * (kLine + 2));
}

TEST_F(MathLayout, DeepNestingIsCutIntoOnePlaceholder) {
  String xml = u"<math>";
  for (int i = 0; i < 600; ++i) xml += u"<mrow>";
  xml += u"<mi>x</mi>";
  for (int i = 0; i < 600; ++i) xml += u"</mrow>";
  xml += u"</math>";
  auto d = Calc(xml);
  TMathElement* e = d.get();
  int depth = 0;
  // Follows the single chain of first children down to the element marked as cut. A chain that
  // ends without the mark leaves e null and fails the assertion.
  while (e && !e->DepthCut) {
    e = e->GetElement(0);
    ++depth;
  }
  ASSERT_TRUE(e);
  // The document itself is depth 0, so MathMaxDepth levels stay below it and the next one is the
  // cut.
  EXPECT_EQ(depth, MathMaxDepth + 1);
  // The placeholder is one square of the font size, and the rows around it add nothing.
  EXPECT_FLOAT_EQ(d->InnerHeight, 26);
  EXPECT_FLOAT_EQ(d->OuterWidth(), 26);
}

TEST_F(MathLayout, TokenVariantsAndStyle) {
  auto d = Calc(
      u"<math><mi>x</mi><mi mathvariant=\"normal\">x</mi><mn mathvariant=\"bold\">1</mn>"
      u"<mi mathsize=\"small\">s</mi><mi style=\"font-size:40px;font-weight:bold\">b</mi>"
      u"<mi mathvariant=\"monospace\">m</mi></math>");
  // An mi is italic by default; mathvariant="normal" switches that off.
  EXPECT_TRUE(d->GetElement(0)->Font->Style().contains(THtFontStyle::hfsItalic));
  EXPECT_FALSE(d->GetElement(1)->Font->Style().contains(THtFontStyle::hfsItalic));
  EXPECT_TRUE(d->GetElement(2)->Font->Style().contains(THtFontStyle::hfsBold));
  EXPECT_FLOAT_EQ(d->GetElement(3)->Font->Height(), 18);  // Round(26 x 0.7)
  EXPECT_FLOAT_EQ(d->GetElement(4)->Font->Height(), 40);
  EXPECT_TRUE(d->GetElement(4)->Font->Style().contains(THtFontStyle::hfsBold));
  EXPECT_EQ(httest::U8(d->GetElement(5)->Font->Family()), "Courier New");
}

}  // namespace
}  // namespace ht
