// The formula editor over a "math" element: the band's place (kept 80 from the
// view's top and 160 from its bottom, in content pixels so that it scrolls
// with the document), a double click opening it with the element's outer
// HTML, the edited formula written back on a click in the document as one
// undo step, a second formula finishing the first, the element freed under
// it, and the equation button's empty sample.
#include <QScrollBar>
#include <QTest>

#include "core/base/math.h"
#include "editor/formula/math_editor.h"
#include "editor/items/equation_items.h"
#include "editor_fixture.h"
#include "math/math_html_element.h"

namespace httest {
namespace {

using namespace ht;

struct MathHost : EditorFixture {
  void SetUp() override {
    // Before the fixture's configuration starts, so that it registers "math".
    InitMathElements();
    EditorFixture::SetUp();
    Ed->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Ed.get(), 3000));
  }
  // Paragraphs before a formula of id "m", and some after it.
  void LoadWithFormulaAfter(int Before, int After) {
    std::string html;
    for (int i = 0; i < Before; ++i) html += "<p>line " + std::to_string(i) + "</p>";
    html += "<p>f <math id=\"m\"><mi>x</mi></math> g</p>";
    for (int i = 0; i < After; ++i) html += "<p>tail " + std::to_string(i) + "</p>";
    Load(html);
    (void)Ed->viewport()->grab();
    QApplication::processEvents();
  }
  // The formula's bottom in the view.
  int BottomInView(TElement* M) {
    const float s = Ed->Doc()->Surface().ScaleFactor();
    const double bottom = RoundHalfEven(double(M->PageY()) + M->CalcHeight());
    return int(RoundHalfEven(bottom * s - Ed->OffsetY));
  }
  QPoint Inside(TElement* E) {
    const float s = Ed->Doc()->Surface().ScaleFactor();
    return QPoint(int((E->PageX() + E->CalcWidth() / 2) * s - Ed->OffsetX),
                  int((E->PageY() + E->CalcHeight() / 2) * s - Ed->OffsetY));
  }
};

TEST_F(MathHost, TheBandIsKeptInsideTheView) {
  struct Case {
    const char* Name;
    int Before, After;
    float Scroll;
  } cases[] = {{"near the top", 0, 0, 0},
               {"in the middle", 8, 0, 0},
               {"far below", 60, 0, 0},
               {"scrolled to", 60, 40, 700}};
  for (const Case& c : cases) {
    LoadWithFormulaAfter(c.Before, c.After);
    if (c.Scroll > 0) Ed->ScrollY(c.Scroll);
    TElement* m = ById("m");
    const int h = Ed->viewport()->height();
    const int want = std::max(80, std::min(BottomInView(m), h - 160)) - 80;
    Ed->ShowMathEditor(m);
    ASSERT_TRUE(Ed->MathEditor) << c.Name;
    EXPECT_EQ(Ed->MathElement, m);
    EXPECT_EQ(Ed->MathEditor->parentWidget(), Ed->viewport());
    EXPECT_EQ(Ed->MathEditor->geometry(), QRect(0, want, Ed->viewport()->width(), 160)) << c.Name;
    // In content pixels the band's top carries the scroll offset.
    EXPECT_EQ(Ed->MathEditorTop, want + Ed->verticalScrollBar()->value()) << c.Name;
    EXPECT_TRUE(Ed->MathEditor->isVisible());
    EXPECT_EQ(StringToUtf8(Ed->MathEditor->MathML()), StringToUtf8(m->GetOuterHTML()));
    if (std::string(c.Name) == "near the top") {
      EXPECT_EQ(Ed->MathEditor->y(), 0);
    }
    if (std::string(c.Name) == "far below") {
      EXPECT_EQ(Ed->MathEditor->y(), h - 240);
    }
    if (std::string(c.Name) == "in the middle") {
      EXPECT_GT(want, 0);
      EXPECT_LT(want, h - 240);
    }
    if (c.Scroll > 0) {
      // It scrolls with the document.
      const int y0 = Ed->MathEditor->y();
      const int v0 = Ed->verticalScrollBar()->value();
      Ed->ScrollY(30);
      EXPECT_EQ(Ed->MathEditor->y(), y0 - (Ed->verticalScrollBar()->value() - v0));
      EXPECT_NE(Ed->verticalScrollBar()->value(), v0);
    }
    Ed->FinalizeEditing();
    EXPECT_FALSE(Ed->MathEditor);
    EXPECT_FALSE(Ed->MathElement);
  }
}

TEST_F(MathHost, ADoubleClickOpensTheFormulaAndAClickWritesItBack) {
  LoadWithFormulaAfter(0, 0);
  const std::string before = BodyHtml();
  TElement* m = ById("m");
  QTest::mouseDClick(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, Inside(m));
  ASSERT_TRUE(Ed->MathEditor);
  EXPECT_EQ(Ed->MathElement, m);
  EXPECT_EQ(StringToUtf8(Ed->MathEditor->MathML()), "<math id=\"m\"><mi>x</mi></math>");
  const int32_t undo = Ed->History->Count();
  QTest::keyClicks(Ed->MathEditor.get(), "y");
  // A click in the text finishes the formula.
  TElement* g = TextOf(" g");
  QTest::mouseClick(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, Inside(g));
  EXPECT_FALSE(Ed->MathEditor);
  EXPECT_FALSE(Ed->MathElement);
  const std::string after = BodyHtml();
  EXPECT_NE(after.find("<math id=\"m\">"), std::string::npos) << after;
  EXPECT_NE(after.find("<mi>yx</mi>"), std::string::npos) << after;
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  EXPECT_TRUE(Ed->Modified());
  // One Undo brings the old formula back.
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(MathHost, OpeningASecondFormulaFinishesTheFirst) {
  Load("<p>a <math id=\"m1\"><mi>p</mi></math> b <math id=\"m2\"><mi>q</mi></math></p>");
  TElement* m1 = ById("m1");
  TElement* m2 = ById("m2");
  Ed->ShowMathEditor(m1);
  ASSERT_TRUE(Ed->MathEditor);
  QTest::keyClicks(Ed->MathEditor.get(), "z");
  const int32_t undo = Ed->History->Count();
  Ed->ShowMathEditor(m2);
  ASSERT_TRUE(Ed->MathEditor);
  EXPECT_EQ(Ed->MathElement, m2);
  EXPECT_EQ(StringToUtf8(Ed->MathEditor->MathML()), "<math id=\"m2\"><mi>q</mi></math>");
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  EXPECT_NE(StringToUtf8(m1->GetInnerHTML()).find("z"), std::string::npos)
      << StringToUtf8(m1->GetInnerHTML());
  // Finishing without a change still records the formula once.
  Ed->FinalizeEditing();
  EXPECT_EQ(StringToUtf8(m2->GetInnerHTML()), "<mi>q</mi>");
}

TEST_F(MathHost, TheFormulaFreedUnderTheEditorClosesIt) {
  LoadWithFormulaAfter(0, 0);
  Ed->ShowMathEditor(ById("m"));
  ASSERT_TRUE(Ed->MathEditor);
  QTest::keyClicks(Ed->MathEditor.get(), "y");
  Ed->DocChanged(Body(), THtEditorOperation::eopOther, true);
  Body()->SetInnerHTML(u"<p>plain</p>");
  EXPECT_FALSE(Ed->MathElement);
  EXPECT_FALSE(Ed->MathEditor);
  Ed->Refresh(false);
  Ed->FinalizeEditing();
  EXPECT_EQ(BodyHtml(), "<p>plain</p>");
  // New HTML drops an open formula editor too.
  Load("<p><math id=\"m\"><mi>x</mi></math></p>");
  Ed->ShowMathEditor(ById("m"));
  Ed->SetHTML(u"<p>new</p>");
  EXPECT_FALSE(Ed->MathEditor);
  EXPECT_FALSE(Ed->MathElement);
}

TEST_F(MathHost, AReadOnlyEditorKeepsItsFormula) {
  LoadWithFormulaAfter(0, 0);
  Ed->ShowMathEditor(ById("m"));
  ASSERT_TRUE(Ed->MathEditor);
  QTest::keyClicks(Ed->MathEditor.get(), "y");
  Ed->SetReadOnly(true);
  const int32_t undo = Ed->History->Count();
  Ed->FinalizeEditing();
  EXPECT_FALSE(Ed->MathEditor);
  EXPECT_EQ(Ed->History->Count(), undo);
  EXPECT_EQ(BodyHtml().find("<mi>y</mi>"), std::string::npos);
}

TEST_F(MathHost, TheEquationButtonsEmptySampleOpensTheBandOnTheNewFormula) {
  Load("<p>ab|</p>");
  THtEditContextPanel panel(QtEditorRef(Ed.get()), nullptr, Config.get());
  panel.Add(THtEditContextEquation::Class());
  panel.Show(100, 100, nullptr);
  THtEditContextItem& eq = *panel.GetItem(0);
  panel.OnElementClick(eq.SelfElement(), THtMouseButton::mbLeft, 0);
  ASSERT_TRUE(eq.SubmenuShown());
  TElement* empty = nullptr;
  for (TElement* e = eq.Submenu()->Document(); e && !empty; e = e->NextElement())
    if (e->GetAttribute(u"id") == u"math") empty = e;
  ASSERT_TRUE(empty);
  eq.Submenu()->OnElementClick(empty, THtMouseButton::mbLeft, 0);
  ASSERT_TRUE(Ed->MathEditor);
  ASSERT_TRUE(Ed->MathElement);
  EXPECT_EQ(StringToUtf8(Ed->MathElement->Tag()), "math");
  EXPECT_EQ(Ed->MathEditor->geometry(), QRect(0, 0, Ed->viewport()->width(), 160));
  EXPECT_NE(StringToUtf8(Ed->MathEditor->MathML()).find("<mrow"), std::string::npos)
      << StringToUtf8(Ed->MathEditor->MathML());
}

}  // namespace
}  // namespace httest
