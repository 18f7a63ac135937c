// The formula model: the classes the registry gives, the text tokens show, the
// placeholder of an empty formula and the MathML written back.
#include <gtest/gtest.h>

#include <memory>

#include "math/math_element.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

// Parses formulas without measuring them and checks the resulting tree: the class of each node,
// its text, its defaults and the MathML it writes. The fixture fills the registry before each test
// because classes are picked during construction of the document. One test empties the registry on
// purpose and fills it again before it ends.
class MathModel : public ::testing::Test {
 protected:
  void SetUp() override { RegisterMathElements(); }
};

// Capital letters don't always give the same class: MROW equals mrow, but MUNDEROVER becomes a
// TMathSubSupElement. Structural tags such as mtr and semantics get the base class.
TEST_F(MathModel, TagsGetTheirClasses) {
  const struct {
    const char16_t* Tag;
    const THtNodeClassInfo* Class;
  } cases[] = {
      {u"mrow", &TMathMrowElement::StaticClass()},
      {u"MROW", &TMathMrowElement::StaticClass()},
      {u"mtd", &TMathMrowElement::StaticClass()},
      {u"menclose", &TMathMEncloseElement::StaticClass()},
      {u"mi", &TMathTextElement::StaticClass()},
      {u"mspace", &TMathTextElement::StaticClass()},
      {u"msup", &TMathSupElement::StaticClass()},
      {u"MUNDEROVER", &TMathSubSupElement::StaticClass()},
      {u"mmultiscripts", &TMathMultiScriptsElement::StaticClass()},
      {u"mroot", &TMathRootElement::StaticClass()},
      {u"mtable", &TMathTableElement::StaticClass()},
      {u"ph", &TMathPlaceholderElement::StaticClass()},
      {u"mtr", &TMathElement::StaticClass()},
      {u"mprescripts", &TMathElement::StaticClass()},
      {u"semantics", &TMathElement::StaticClass()},
  };
  for (const auto& c : cases) {
    const String xml = u"<math><" + String(c.Tag) + u"/></math>";
    TMathDocument d(xml);
    ASSERT_EQ(d.Count(), 1) << U8(xml);
    // Class infos are compared by address, so a derived class would not pass for its base.
    EXPECT_EQ(&d.GetElement(0)->ClassType(), c.Class) << U8(c.Tag);
  }
}

// A break at the end goes together with the space before it, and one inside becomes a single
// space, also when it is "\r\n". A comment splits the text into two nodes, which join without a
// space.
TEST_F(MathModel, TokenTextDropsTrailingBreaksAndJoinsLines) {
  const struct {
    const char16_t* Xml;
    const char* Text;
  } cases[] = {
      {u"<math><mi>a \n</mi></math>", "a"},           {u"<math><mi>a\r\nb</mi></math>", "a b"},
      {u"<math><mi>a\nb</mi></math>", "a b"},         {u"<math><mo>&#x2192;</mo></math>", "\u2192"},
      {u"<math><mi>x<!--note-->y</mi></math>", "xy"},
  };
  for (const auto& c : cases) {
    TMathDocument d(c.Xml);
    ASSERT_GE(d.Count(), 1) << U8(c.Xml);
    EXPECT_EQ(U8(d.GetElement(0)->Text()), c.Text) << U8(c.Xml);
  }
}

TEST_F(MathModel, EmptyFormulaIsTextWithoutCharacters) {
  TMathDocument d(u"<math></math>");
  EXPECT_EQ(U8(d.Tag()), "math");
  // With no children, the root answers as a text token and as a sequence at once, although it has
  // no characters.
  EXPECT_TRUE(d.IsText());
  EXPECT_TRUE(d.IsSequence());
  EXPECT_EQ(d.CharCount(), 0);
  EXPECT_EQ(d.InitialFontSize, 26);
  EXPECT_EQ(d.MarginLeft, 0);
}

TEST_F(MathModel, ClassDefaults) {
  TMathDocument d(u"<math><mi>a</mi><mrow/><mtable/></math>");
  // These two margins are the 2 px that the layout tests add to the width of a token.
  EXPECT_EQ(d.GetElement(0)->MarginLeft, 1);
  EXPECT_EQ(d.GetElement(0)->MarginRight, 1);
  EXPECT_EQ(d.GetElement(1)->MarginLeft, 0);
  auto* t = dynamic_cast<TMathTableElement*>(d.GetElement(2));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->VAlign, TVAlign::vaMiddle);
  EXPECT_EQ(t->CellSpacing, 2);
}

// The strings are compared exactly, so the inputs use the writer's own form: double quotes, no
// white space and <mrow/> for an empty element.
TEST_F(MathModel, WrittenBackGivesTheMathMLRead) {
  const char16_t* cases[] = {
      u"<math display=\"block\"><mfrac bevelled=\"true\"><mi>a</mi><mn>2</mn></mfrac></math>",
      u"<math><msubsup><mi>x</mi><mn>1</mn><mn>2</mn></msubsup><mo>+</mo><mrow/></math>",
      u"<math><mtable><mtr><mtd><mi>a</mi></mtd></mtr></mtable></math>",
  };
  for (const char16_t* c : cases) {
    TMathDocument d(c);
    EXPECT_EQ(U8(d.MathML()), U8(c));
  }
}

TEST_F(MathModel, MalformedTextKeepsWhatWasRead) {
  // The mi is still open when mfrac closes. How the broken part is kept is left open; the first
  // token has to survive.
  TMathDocument d(u"<math><mi>a</mi><mfrac><mi>b</mfrac></math>");
  EXPECT_GE(d.Count(), 1);
  // Text without any tag gives an empty document.
  TMathDocument nothing(u"no formula at all");
  EXPECT_EQ(nothing.Count(), 0);
}

TEST_F(MathModel, ClassesOutsideTheRegistryAreRows) {
  FreeMathElements();
  TMathDocument d(u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>");
  EXPECT_EQ(&d.GetElement(0)->ClassType(), &TMathElement::StaticClass());
  // The registry outlives this test, so it is filled again for whatever runs next.
  RegisterMathElements();
}

}  // namespace
}  // namespace ht
