// Formula caret and editing: the order of caret positions, clicks, the caret
// index that undo keeps, typing into slots, deletion and snippet insertion.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "math/math_edit_session.h"
#include "math/math_element.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

// The element at a path of child indexes ("" the document, "0/1" ...).
TMathElement* At(TMathDocument& D, const std::string& Path) {
  TMathElement* e = &D;
  size_t p = 0;
  while (e && p < Path.size()) {
    const size_t slash = Path.find('/', p);
    const std::string part = Path.substr(p, slash == std::string::npos ? slash : slash - p);
    e = e->GetElement(std::stoi(part));
    p = slash == std::string::npos ? Path.size() : slash + 1;
  }
  return e;
}

std::string PathOf(const TMathElement* E) {
  if (!E) return "none";
  std::string r;
  for (const TMathElement* c = E; c->Parent(); c = c->Parent())
    r = std::to_string(c->NodeIndex()) + (r.empty() ? "" : "/" + r);
  return r;
}

std::string CaretOf(const TMathDocument& D) {
  return PathOf(D.Current()) + " " + std::to_string(D.Caret.CharPos);
}

class MathCaret : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestCanvasClass();
    RegisterMathElements();
  }
  std::unique_ptr<TMathDocument> Make(const char16_t* Xml) {
    auto d = std::make_unique<TMathDocument>(Xml);
    d->EditorMode = true;
    d->Calc(&TestCanvasClass());
    return d;
  }
  static void Put(TMathDocument& D, const std::string& Path, int32_t CharPos) {
    D.SetCurrent(At(D, Path));
    D.Caret.CharPos = CharPos;
  }
};

TEST_F(MathCaret, MovesStepOverTheSharedPlaceBetweenTokens) {
  const struct {
    const char16_t* Xml;
    const char* From;
    int32_t Pos;
    bool Right;
    const char* To;
  } cases[] = {
      // After "b" right lands after "c"; before "c" left lands before "b".
      {u"<math><mrow><mi>ab</mi><mi>cd</mi></mrow></math>", "0/0", 3, true, "0/1 2"},
      {u"<math><mrow><mi>ab</mi><mi>cd</mi></mrow></math>", "0/1", 1, false, "0/0 2"},
      {u"<math><mrow><mi>ab</mi><mi>cd</mi></mrow></math>", "0/0", 1, true, "0/0 2"},
      // Into a fraction: its start stop, then the numerator's start.
      {u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", "", 1, true, "0 1"},
      {u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", "0", 1, true, "0/0 1"},
      {u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", "0/0", 2, true, "0/1 1"},
      {u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", "0/1", 1, false, "0/0 2"},
      // An empty slot after a token has only position 1.
      {u"<math><mrow><mi>a</mi><mrow/></mrow></math>", "0/0", 2, true, "0/1 1"},
      {u"<math><mrow><mrow/><mi>a</mi></mrow></math>", "0/1", 1, false, "0/0 1"},
  };
  for (const auto& c : cases) {
    auto d = Make(c.Xml);
    Put(*d, c.From, c.Pos);
    EXPECT_TRUE(c.Right ? d->CaretNext() : d->CaretPrevious()) << U8(c.Xml);
    EXPECT_EQ(CaretOf(*d), c.To) << U8(c.Xml) << " from " << c.From << " " << c.Pos;
    EXPECT_TRUE(d->CaretSound());
  }
}

TEST_F(MathCaret, ClicksOutsideInsideAndOnElementsWithoutStops) {
  auto d = Make(u"<math><mi>a</mi><msubsup><mi>x</mi><mi>i</mi><mi>j</mi></msubsup></math>");
  ASSERT_GT(d->OuterWidth(), 0);
  EXPECT_TRUE(d->Click(-5, 2));
  EXPECT_EQ(CaretOf(*d), " 1");
  EXPECT_TRUE(d->Click(d->OuterRect.Right + 5, 2));
  EXPECT_EQ(CaretOf(*d), " 2");
  // The left edge of the msubsup, beside its base: the caret goes to the
  // next element that takes one, the base.
  const TRectF r = At(*d, "1")->FormulaRect();
  const TRectF base = At(*d, "1/0")->FormulaRect();
  EXPECT_TRUE(d->Click(r.Left, (base.Top + base.Bottom) / 2));
  EXPECT_EQ(CaretOf(*d), "1/0 1");
  // On a token: the character boundary nearest the point.
  const TRectF a = At(*d, "0")->FormulaRect();
  EXPECT_TRUE(d->Click(a.Right - 0.5f, (a.Top + a.Bottom) / 2));
  EXPECT_EQ(CaretOf(*d), "0 2");
}

TEST_F(MathCaret, ClickRightOfATokenPutsTheCaretAfterItsLastCharacter) {
  auto d = Make(u"<math><mfrac><mi>ab</mi><mi>wwwwwwww</mi></mfrac></math>");
  const TRectF frac = At(*d, "0")->FormulaRect();
  const TRectF num = At(*d, "0/0")->FormulaRect();
  ASSERT_LT(num.Right + 2, frac.Right);
  EXPECT_TRUE(d->Click(num.Right + 1, (num.Top + num.Bottom) / 2));
  EXPECT_EQ(CaretOf(*d), "0/0 3");
}

TEST_F(MathCaret, AbsolutePositionComesBackInTheRebuiltFormula) {
  const char16_t* formulas[] = {
      u"<math><mi>ab</mi></math>",
      u"<math><mrow><mi>ab</mi><mi>cd</mi></mrow></math>",
      u"<math><mfrac><mrow/><mrow><mi>y</mi></mrow></mfrac><mi>z</mi></math>",
      u"<math><msqrt><mi>x</mi><mo>+</mo></msqrt><msup><mi>e</mi><mn>2</mn></msup></math>",
      u"<math><mi>a</mi><mrow><mfrac><mi>p</mi><mi>q</mi></mfrac></mrow><mrow/></math>",
  };
  for (const char16_t* xml : formulas) {
    auto d = Make(xml);
    d->CaretStart();
    int32_t steps = 0;
    do {
      const std::string before = CaretOf(*d);
      const int32_t n = d->AbsoluteCaretPosition();
      auto again = Make(d->MathML().c_str());
      again->SetAbsoluteCaretPosition(n);
      EXPECT_EQ(CaretOf(*again), before) << U8(xml) << " index " << n;
    } while (d->CaretNext() && ++steps < 100);
  }
}

TEST_F(MathCaret, StartAndEndOfTheFormula) {
  const struct {
    const char16_t* Xml;
    const char* Start;
    const char* End;
  } cases[] = {
      {u"<math><mi>ab</mi></math>", "0 1", "0 3"},
      {u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", " 1", " 2"},
      {u"<math><mi>a</mi><msqrt><mi>b</mi></msqrt></math>", "0 1", " 2"},
      {u"<math><msqrt><mi>b</mi></msqrt><mi>c</mi></math>", " 1", "1 2"},
      {u"<math></math>", " 1", " 1"},
  };
  for (const auto& c : cases) {
    auto d = Make(c.Xml);
    d->CaretStart();
    EXPECT_EQ(CaretOf(*d), c.Start) << U8(c.Xml);
    d->CaretEnd();
    EXPECT_EQ(CaretOf(*d), c.End) << U8(c.Xml);
  }
}

TEST_F(MathCaret, CarettoStartOfPassesARowThatStartsWithText) {
  auto d = Make(
      u"<math><mrow><mi>a</mi><mfrac><mi>p</mi><mi>q</mi></mfrac></mrow><mi>z</mi></math>");
  Put(*d, "1", 2);
  d->CarettoStartOf(At(*d, "0"));
  EXPECT_EQ(CaretOf(*d), "1 2");
  // A token takes the caret at its start.
  d->CarettoStartOf(At(*d, "0/0"));
  EXPECT_EQ(CaretOf(*d), "0/0 1");
}

TEST_F(MathCaret, FocusClimbsToAnElementThatShowsIt) {
  auto d = Make(u"<math><msubsup><mi>x</mi><mi>i</mi><mi>j</mi></msubsup><mi>y</mi></math>");
  // A script is a slot of its own.
  Put(*d, "0/1", 1);
  EXPECT_EQ(d->FocusedElement, At(*d, "0/1"));
  // The base hands the focus to the msubsup, which has no stop either: on to
  // the document, which never shows one.
  Put(*d, "0/0", 1);
  EXPECT_EQ(d->FocusedElement, nullptr);
  auto f = Make(u"<math><mfrac><mrow><mi>a</mi><mi>b</mi></mrow><mi>c</mi></mfrac></math>");
  Put(*f, "0/0/1", 1);
  EXPECT_EQ(f->FocusedElement, At(*f, "0/0"));
  Put(*f, "0", 1);
  EXPECT_EQ(f->FocusedElement, At(*f, "0"));
}

// --- editing ----------------------------------------------------------------------

struct TEditCase {
  const char16_t* Xml;
  const char* At;
  int32_t Pos;
  const char* Op;  // "type", "delete", "backspace", "insert"
  const char16_t* Arg;
  const char16_t* Result;
  const char* Caret;
};

void RunEdit(TMathDocument& D, const TEditCase& C) {
  const std::string op = C.Op;
  if (op == "type")
    D.AddString(C.Arg);
  else if (op == "delete")
    D.DeleteCurrentChar();
  else if (op == "backspace")
    D.DeletePreviousChar();
  else if (op == "insert")
    D.Current()->InsertMath(C.Arg, D.Caret.CharPos);
}

TEST_F(MathCaret, EditsChangeTheTreeAndPlaceTheCaret) {
  const TEditCase cases[] = {
      // Typing into an empty slot.
      {u"<math><mfrac><mrow/><mrow/></mfrac></math>", "0/0", 1, "type", u"x",
       u"<math><mfrac><mrow><mi>x</mi></mrow><mrow/></mfrac></math>", "0/0/0 2"},
      // Typing inside a token and before a fraction.
      {u"<math><mi>ac</mi></math>", "0", 2, "type", u"b", u"<math><mi>abc</mi></math>", "0 3"},
      {u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", "0", 1, "type", u"y",
       u"<math><mi>y</mi><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", "0 2"},
      // The only character of a numerator: an empty slot holding the caret.
      {u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", "0/0", 2, "backspace", u"",
       u"<math><mfrac><mrow/><mi>b</mi></mfrac></math>", "0/0 1"},
      {u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", "0/0", 1, "delete", u"",
       u"<math><mfrac><mrow/><mi>b</mi></mfrac></math>", "0/0 1"},
      // The only character of a token in a row: the token goes, the caret
      // ends the token before it.
      {u"<math><mrow><mi>ab</mi><mi>c</mi></mrow></math>", "0/1", 2, "backspace", u"",
       u"<math><mrow><mi>ab</mi></mrow></math>", "0/0 3"},
      // Delete at a token's end takes the next token's first character.
      {u"<math><mrow><mi>ab</mi><mi>cd</mi></mrow></math>", "0/0", 3, "delete", u"",
       u"<math><mrow><mi>ab</mi><mi>d</mi></mrow></math>", "0/0 3"},
      // Backspace at a token's start takes the character before the caret:
      // the previous token's last one.
      {u"<math><mrow><mi>ab</mi><mi>cd</mi></mrow></math>", "0/1", 1, "backspace", u"",
       u"<math><mrow><mi>a</mi><mi>cd</mi></mrow></math>", "0/1 1"},
      // A fraction of empty slots: the caret into the numerator.
      {u"<math><mi>a</mi></math>", "0", 2, "insert",
       u"<math><mfrac><mrow/><mrow/></mfrac></math>",
       u"<math><mi>a</mi><mfrac><mrow/><mrow/></mfrac></math>", "1/0 1"},
      // Into an empty slot: the fraction becomes its child.
      {u"<math><msqrt><mrow/></msqrt></math>", "0/0", 1, "insert",
       u"<math><mfrac><mrow/><mrow/></mfrac></math>",
       u"<math><msqrt><mrow><mfrac><mrow/><mrow/></mfrac></mrow></msqrt></math>", "0/0/0/0 1"},
      // Two elements in the wrapper: one mrow holding both.
      {u"<math><mi>a</mi></math>", "0", 1, "insert", u"<math><mi>p</mi><mo>+</mo></math>",
       u"<math><mrow><mi>p</mi><mo>+</mo></mrow><mi>a</mi></math>", "1 1"},
      // Both rows: the slot takes the snippet's children.
      {u"<math><mfrac><mrow/><mi>b</mi></mfrac></math>", "0/0", 1, "insert",
       u"<math><mi>p</mi><mi>q</mi></math>",
       u"<math><mfrac><mrow><mi>p</mi><mi>q</mi></mrow><mi>b</mi></mfrac></math>", "0/0/1 2"},
      // Text without markup is typed.
      {u"<math><mrow/></math>", "0", 1, "insert", u"k", u"<math><mrow><mi>k</mi></mrow></math>",
       "0/0 2"},
      // An empty wrapper: an empty slot that takes the caret.
      {u"<math><mi>a</mi></math>", "0", 1, "insert", u"<math></math>",
       u"<math><mrow/><mi>a</mi></math>", "0 1"},
  };
  for (const auto& c : cases) {
    auto d = Make(c.Xml);
    Put(*d, c.At, c.Pos);
    RunEdit(*d, c);
    EXPECT_EQ(U8(d->MathML()), U8(c.Result)) << U8(c.Xml) << " " << c.Op << " " << U8(c.Arg);
    EXPECT_EQ(CaretOf(*d), c.Caret) << U8(c.Xml) << " " << c.Op << " " << U8(c.Arg);
    EXPECT_TRUE(d->CaretSound()) << U8(c.Xml);
  }
}

TEST_F(MathCaret, TableSnippetLeavesTheCaretOutsideItsCells) {
  auto d = Make(u"<math><mi>a</mi><mi>b</mi></math>");
  Put(*d, "0", 2);
  d->Current()->InsertMath(u"<math><mtable><mtr><mtd></mtd><mtd></mtd></mtr></mtable></math>",
                           2);
  auto* table = dynamic_cast<TMathTableElement*>(At(*d, "1"));
  ASSERT_NE(table, nullptr) << U8(d->MathML());
  EXPECT_FALSE(d->Current() == table || d->Current()->HasAsParent(table)) << CaretOf(*d);
  EXPECT_EQ(CaretOf(*d), "2 1");
  // Made from its text: no cell spacing until the formula is rebuilt.
  EXPECT_EQ(table->CellSpacing, 0);
  auto again = Make(d->MathML().c_str());
  EXPECT_EQ(dynamic_cast<TMathTableElement*>(At(*again, "1"))->CellSpacing, 2);
}

TEST_F(MathCaret, TypingTrailingBlanksKeepsTheCaretInRange) {
  auto d = Make(u"<math><mi>a</mi></math>");
  Put(*d, "0", 2);
  d->AddString(u" ");
  EXPECT_TRUE(d->CaretSound()) << CaretOf(*d);
  Put(*d, "", 1);
  d->AddString(u"  ");
  EXPECT_TRUE(d->CaretSound()) << CaretOf(*d);
}

TEST_F(MathCaret, SessionUndoRestoresTextAndCaret) {
  TMathEditSession s(&TestCanvasClass(), u"<math><mfrac><mrow/><mrow/></mfrac></math>");
  const String start = s.Doc().MathML();
  ASSERT_TRUE(s.Key(u"Right"));
  ASSERT_TRUE(s.Key(u"Right"));
  const std::string caret = CaretOf(s.Doc());
  s.Type(u"x");
  EXPECT_EQ(U8(s.Doc().MathML()), "<math><mfrac><mrow><mi>x</mi></mrow><mrow/></mfrac></math>");
  s.Undo();
  EXPECT_EQ(s.Doc().MathML(), start);
  EXPECT_EQ(CaretOf(s.Doc()), caret);
  EXPECT_TRUE(s.Doc().EditorMode);
  s.Undo();  // an empty stack: nothing
  EXPECT_EQ(s.Doc().MathML(), start);
  s.Redo();
  EXPECT_EQ(U8(s.Doc().MathML()), "<math><mfrac><mrow><mi>x</mi></mrow><mrow/></mfrac></math>");
  s.Undo();
  s.Type(u"y");  // an edit after Undo empties Redo
  EXPECT_EQ(s.RedoCount(), 0u);
  EXPECT_FALSE(s.Key(u"Tab"));
}

}  // namespace
}  // namespace ht
