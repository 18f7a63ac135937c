#include <gtest/gtest.h>

#include <functional>

#include "canvas/test_canvas.h"
#include "css/css_extension.h"
#include "css/element_style.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/replaced/image_element.h"
#include "layout/engine_roles.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

struct StylePassTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void SetUp() override { Config.Start(); }
  void Parse(const char* Html) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(Html));
  }
  TElement* ById(const char* Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    ADD_FAILURE() << "no element " << Id;
    return Doc.get();
  }
};
HT_ENGINE_ROLES(StylePassTest);

struct DisplayCase {
  const char* html;  // the element of id "e" is looked at
  TDisplayStyle display;
  bool tableCell;
};

TEST_P(StylePassTest, DisplayFixUps) {
  const DisplayCase cases[] = {
      {"<div><span id=e style=\"float: left\">x</span></div>", TDisplayStyle::dsBlock, false},
      {"<div><span id=e style=\"position: absolute\">x</span></div>", TDisplayStyle::dsBlock,
       false},
      {"<div><span id=e style=\"position: relative\">x</span></div>", TDisplayStyle::dsInline,
       false},
      {"<div style=\"display: flex\"><span id=e>x</span></div>", TDisplayStyle::dsInlineBlock,
       false},
      {"<div><div id=e style=\"display: table-cell\">x</div></div>", TDisplayStyle::dsInlineBlock,
       true},
      {"<div><span id=e style=\"float: left; display: inline-block\">x</span></div>",
       TDisplayStyle::dsInlineBlock, false},
      {"<div><script id=e>var a;</script></div>", TDisplayStyle::dsNone, false},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.html);
    Parse(c.html);
    TElement* e = ById("e");
    ASSERT_NE(e->BaseStyle(), nullptr);
    EXPECT_EQ(e->BaseStyle()->Display(), c.display);
    EXPECT_EQ(e->Flags.contains(TElementFlag::efTableCell), c.tableCell);
  }
}

TEST_P(StylePassTest, FootnoteFloatIsRunning) {
  Parse("<p>a<span id=e style=\"float: footnote\">note</span></p>");
  TElement* e = ById("e");
  EXPECT_EQ(e->BaseStyle()->Position(), TElementPosition::epRunning);
  EXPECT_TRUE(e->HasClass(u"footnote"));
}

struct ZCase {
  const char* html;
  int32_t z;
};

TEST_P(StylePassTest, ZIndexLayers) {
  const ZCase cases[] = {
      {"<div><div id=e style=\"position: relative; z-index: -2\">x</div></div>", -6},
      {"<div><div id=e style=\"position: relative; z-index: 200000000\">x</div></div>", 300000000},
      {"<div><div id=e style=\"position: relative\">x</div></div>", 1},
      // The positioned div (layer 1, no stacking context) lifts the b to 2.
      {"<div style=\"position: relative\"><span><b id=e style=\"position: relative\">x</b></span>"
       "</div>",
       2},
      {"<div><div id=e>x</div></div>", 0},
  };
  for (const ZCase& c : cases) {
    SCOPED_TRACE(c.html);
    Parse(c.html);
    EXPECT_EQ(ById("e")->BaseStyle()->ZIndex, c.z);
  }
  EXPECT_EQ(Doc->BaseStyle()->ZIndex, 0);
}

TEST_P(StylePassTest, PositionedInNonStackingContainerAddsItsZIndex) {
  Parse(
      "<div style=\"position: relative; z-index: 2\"><p id=c style=\"float: left\">"
      "<span id=e style=\"position: relative\">x</span></p></div>");
  // The floated p (z 1, not a stacking context) is the span's container.
  TElement* c = ById("c");
  EXPECT_FALSE(c->IsStackingContext());
  EXPECT_EQ(c->BaseStyle()->ZIndex, 1);
  EXPECT_EQ(ById("e")->BaseStyle()->ZIndex, 2);
}

TEST_P(StylePassTest, LayersGoToTheNearestStackingContext) {
  Parse(
      "<div id=s style=\"position: relative; z-index: 1\"><div id=e style=\"position: relative; "
      "z-index: 5\">x</div><div style=\"position: absolute; z-index: -1\">y</div></div>");
  TElement* s = ById("s");
  EXPECT_TRUE(s->IsStackingContext());
  EXPECT_EQ(s->ZIndexes(), (std::vector<int32_t>{-3, 0, 15}));
}

// The layers of a stacking context, script listeners and the record of changed
// children live in a side record that only elements using them carry: made by
// the first write, read back, cleared by the style pass, kept when the element
// moves to another parent.
TEST_P(StylePassTest, RarelyUsedFieldsLiveInASideRecord) {
  Parse(
      "<div id=a><p id=p>x</p><div id=s style=\"position: relative; z-index: 1\"><div "
      "style=\"position: relative; z-index: 5\">x</div></div></div><div id=b><p>y</p></div>");
  TElement* p = ById("p");
  TElement* s = ById("s");
  EXPECT_FALSE(p->HasRareFields());
  EXPECT_TRUE(p->ZIndexes().empty());
  EXPECT_EQ(p->EventListeners(), nullptr);
  ASSERT_TRUE(s->HasRareFields());
  EXPECT_EQ(s->ZIndexes(), (std::vector<int32_t>{0, 15}));
  static const char kHandler[] = "h";
  s->AddEventListener(u"click", kHandler);
  ASSERT_NE(s->EventListeners(), nullptr);
  EXPECT_EQ(s->EventListeners()->size(), 1u);
  // Moved: the record goes with it, and the pass renews the layers in place.
  ById("b")->Add(s);
  Doc->CalcStyle();
  EXPECT_EQ(s->ZIndexes(), (std::vector<int32_t>{0, 15}));
  ASSERT_NE(s->EventListeners(), nullptr);
  EXPECT_EQ((*s->EventListeners())[0].Handler, kHandler);
  // No stacking context any more: no layers.
  s->SetAttribute(u"style", u"color: red");
  s->StyleChanged(false);
  Doc->CalcStyle();
  EXPECT_FALSE(s->IsStackingContext());
  EXPECT_TRUE(s->ZIndexes().empty());
  EXPECT_NE(s->EventListeners(), nullptr);
  // A child moved in after a pass is recorded in its new parent's record and styled.
  TElement* a = ById("a");
  TElement* y = ById("b")->Element(0);
  a->Add(y);
  EXPECT_FALSE(y->Flags.contains(TElementFlag::efPseudoCalculated));
  Doc->CalcStyle();
  EXPECT_TRUE(y->Flags.contains(TElementFlag::efStyleCalculated));
  EXPECT_TRUE(y->CurrentPC().contains(TCSSPseudoClass::pcLastChild));
  EXPECT_TRUE(a->HasRareFields());
  EXPECT_FALSE(p->CurrentPC().contains(TCSSPseudoClass::pcLastChild));
  EXPECT_FALSE(p->HasRareFields());
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

std::string PseudoText(const TElement* E) {
  std::string r;
  using PC = TCSSPseudoClass;
  for (PC c : {PC::pcLink, PC::pcFirstChild, PC::pcLastChild, PC::pcOnlyChild, PC::pcFirstOfType,
               PC::pcLastOfType, PC::pcOnlyOfType})
    if (E->CurrentPC().contains(c)) r += U8(EnumName(c).substr(2)) + " ";
  return r;
}

// The cells of a column take the same declarations and share one list of
// them; a cell whose style changes (:hover, its own style, a move to a row of
// other rules) gets a list of its own and the others keep theirs.
TEST_P(StylePassTest, EqualDeclarationListsAreSharedUntilOneChanges) {
  Parse(
      "<style>td{padding:2px} td.n{text-align:right} td.n:hover{color:red}"
      "tr.sub td{font-weight:bold}</style><table>"
      "<tr><td id=a1>1</td><td id=b1 class=n>2</td></tr>"
      "<tr><td id=a2>3</td><td id=b2 class=n>4</td></tr>"
      "<tr><td id=a3>5</td><td id=b3 class=n>6</td></tr>"
      "<tr class=sub id=sub><td id=s1>7</td></tr></table>");
  const auto list = [&](const char* Id) -> const TCSSDeclarationList& {
    return ById(Id)->BaseStyle()->FProps;
  };
  EXPECT_TRUE(list("a1").SharesWith(list("a2")));
  EXPECT_TRUE(list("a1").SharesWith(list("a3")));
  EXPECT_TRUE(list("b1").SharesWith(list("b3")));
  EXPECT_FALSE(list("a1").SharesWith(list("b1")));
  EXPECT_FALSE(list("a1").SharesWith(list("s1")));
  const uint32_t black = ById("b3")->BaseStyle()->TextColor();

  // :hover on one cell of the column.
  TElement* b2 = ById("b2");
  b2->SetPseudoClass(TCSSPseudoClass::pcHover, true, false);
  Doc->CalcStyle();
  EXPECT_EQ(b2->BaseStyle()->TextColor(), 0xFFFF0000u);
  EXPECT_FALSE(list("b2").SharesWith(list("b1")));
  EXPECT_EQ(ById("b1")->BaseStyle()->TextColor(), black);
  EXPECT_EQ(ById("b3")->BaseStyle()->TextColor(), black);
  EXPECT_TRUE(list("b1").SharesWith(list("b3")));
  b2->SetPseudoClass(TCSSPseudoClass::pcHover, false, false);
  Doc->CalcStyle();
  EXPECT_EQ(b2->BaseStyle()->TextColor(), black);
  EXPECT_EQ(b2->BaseStyle()->TextAlign(), THAlign::thRight);

  // A style of its own, as a script or the editor writes it.
  TElement* a2 = ById("a2");
  a2->SetSelfStyle(u"padding: 9px");
  Doc->CalcStyle();
  EXPECT_FALSE(list("a2").SharesWith(list("a1")));
  EXPECT_EQ(a2->BaseStyle()->PaddingLeftPx(), 9);
  EXPECT_EQ(ById("a1")->BaseStyle()->PaddingLeftPx(), 2);
  EXPECT_EQ(ById("a3")->BaseStyle()->PaddingLeftPx(), 2);
  EXPECT_TRUE(list("a1").SharesWith(list("a3")));

  // Moved to the subtotal row: the rules of that row.
  TElement* a3 = ById("a3");
  ById("sub")->Add(a3);
  Doc->CalcStyle();
  EXPECT_TRUE(a3->BaseStyle()->FontStyle().contains(THtFontStyle::hfsBold));
  EXPECT_TRUE(list("a3").SharesWith(list("s1")));
  EXPECT_FALSE(ById("a1")->BaseStyle()->FontStyle().contains(THtFontStyle::hfsBold));
  EXPECT_EQ(ById("a1")->BaseStyle()->PaddingLeftPx(), 2);
}

TEST_P(StylePassTest, StructuralPseudoClasses) {
  Parse(
      "<div><p id=only>x</p></div><div><span id=s1>a</span> <b id=b1>b</b><span "
      "id=s2>c</span><!-- c --></div><p><a id=l href=\"#x\">l</a><a id=n>n</a></p>");
  EXPECT_EQ(PseudoText(ById("only")),
            "FirstChild LastChild OnlyChild FirstOfType LastOfType OnlyOfType ");
  EXPECT_EQ(PseudoText(ById("s1")), "FirstChild FirstOfType ");
  EXPECT_EQ(PseudoText(ById("b1")), "FirstOfType LastOfType OnlyOfType ");
  EXPECT_EQ(PseudoText(ById("s2")), "LastChild LastOfType ");
  EXPECT_EQ(PseudoText(ById("l")), "Link FirstChild FirstOfType ");
  EXPECT_EQ(PseudoText(ById("n")), "LastChild LastOfType ");
  // A second pass keeps the link a link.
  Doc->RecalcStyles();
  EXPECT_TRUE(ById("l")->CurrentPC().contains(TCSSPseudoClass::pcLink));
}

TEST_P(StylePassTest, PseudoClassesReachTheCascade) {
  Parse(
      "<style>p:first-child { float: left } a:link { position: absolute }</style>"
      "<div><p id=a>x</p><p id=b>y</p><a id=l href=\"/\">l</a></div>");
  EXPECT_EQ(ById("a")->BaseStyle()->Display(), TDisplayStyle::dsBlock);
  EXPECT_EQ(ById("a")->BaseStyle()->Float(), TFloat::fLeft);
  EXPECT_EQ(ById("b")->BaseStyle()->Float(), TFloat::fNone);
  EXPECT_EQ(ById("l")->BaseStyle()->Position(), TElementPosition::epAbsolute);
}

}  // namespace
}  // namespace ht

#include "css/keyframes.h"
#include "css/style_sheet.h"
#include "layout/document/style_objects.h"

namespace ht {
namespace {

TEST_P(StylePassTest, DraggedPagedAndRootLayers) {
  Parse("<div><div id=e style=\"position: relative; z-index: 5\">x</div></div>");
  Doc->DragElement = ById("e");
  Doc->RecalcStyles();
  EXPECT_EQ(ById("e")->BaseStyle()->ZIndex, 1000);
  Doc->DragElement = nullptr;
  // Printed pages keep the screen's layers.
  Doc->Paged = true;
  Doc->RecalcStyles();
  EXPECT_EQ(ById("e")->BaseStyle()->ZIndex, 15);
  EXPECT_EQ(Doc->BaseStyle()->ZIndex, 0);
}

TEST_P(StylePassTest, DraggedStaticElementBecomesRelative) {
  Parse("<div><p id=e>x</p></div>");
  ById("e")->Flags.include(TElementFlag::efDrag);
  Doc->RecalcStyles();
  EXPECT_EQ(ById("e")->BaseStyle()->Position(), TElementPosition::epRelative);
}

TEST_P(StylePassTest, OpacityMultipliesDownTheTree) {
  Parse("<div style=\"opacity: 0.5\"><p id=e style=\"opacity: 0.5\"><b id=b>x</b></p></div>");
  EXPECT_FLOAT_EQ(ById("e")->BaseStyle()->CalculatedOpacity, 0.25f);
  EXPECT_FLOAT_EQ(ById("b")->BaseStyle()->CalculatedOpacity, 0.25f);
  EXPECT_FLOAT_EQ(Doc->BaseStyle()->CalculatedOpacity, 1.0f);
}

TEST_P(StylePassTest, CleanElementIsSkippedButItsChildrenAreVisited) {
  Parse("<div id=p style=\"color: red\"><span id=c>x</span></div>");
  TElement* p = ById("p");
  TElement* c = ById("c");
  // A marker the pass clears on an element that is no stacking context.
  p->EnsureZIndexes() = {42};
  c->StyleChanged(false);
  c->EnsureZIndexes() = {42};
  Doc->CalcStyle();
  EXPECT_EQ(p->ZIndexes(), std::vector<int32_t>{42});
  EXPECT_TRUE(c->ZIndexes().empty());
  EXPECT_TRUE(c->Flags.contains(TElementFlag::efStyleCalculated));
}

TEST_P(StylePassTest, HoverRestylesTheElementAndItsSubtree) {
  Parse(
      "<style>p:hover b { position: absolute }</style><div><p id=e>a<b id=b>x</b></p>"
      "<p id=o><b id=ob>y</b></p><p id=q></p></div>");
  TElement* e = ById("e");
  e->BaseStyle()->CurrentPC.include(TCSSPseudoClass::pcHover);
  e->StyleChanged(false);
  // The next sibling is styled again (sibling selectors), the one after it not.
  ById("q")->EnsureZIndexes() = {42};
  Doc->CalcStyle();
  EXPECT_EQ(ById("b")->BaseStyle()->Position(), TElementPosition::epAbsolute);
  EXPECT_EQ(ById("ob")->BaseStyle()->Position(), TElementPosition::epStatic);
  EXPECT_EQ(ById("q")->ZIndexes(), std::vector<int32_t>{42});
}

TEST_P(StylePassTest, ReparentedElementGetsItsPseudoClassesAgain) {
  Parse("<div id=a><p id=e>x</p></div><div id=b><p>y</p></div>");
  TElement* e = ById("e");
  EXPECT_TRUE(e->CurrentPC().contains(TCSSPseudoClass::pcOnlyChild));
  ById("b")->Add(e);
  EXPECT_FALSE(e->Flags.contains(TElementFlag::efPseudoCalculated));
  Doc->CalcStyle();
  EXPECT_FALSE(e->CurrentPC().contains(TCSSPseudoClass::pcOnlyChild));
  EXPECT_TRUE(e->CurrentPC().contains(TCSSPseudoClass::pcLastChild));
  EXPECT_FALSE(ById("b")->Element(0)->CurrentPC().contains(TCSSPseudoClass::pcLastChild));
}

// Children put in, taken out and moved: the structural pseudo-classes and the
// rules that read them (also by place, :nth-child and :nth-of-type, and on a
// descendant) come out as in a fresh document of the changed page.
TEST_P(StylePassTest, TreeChangesRestyleAsAFreshDocument) {
  const std::string kStyle =
      "<style>p:first-child{color:red} p:last-child{color:blue} p:only-child{color:lime}"
      "i:first-of-type{margin-left:5px} i:last-of-type{margin-right:6px}"
      "li:nth-child(odd){color:teal} li:nth-of-type(2){margin-left:7px}"
      "p:first-child b{color:olive}</style>";
  const std::string kBody =
      "<div id=d><p>1 <b>b</b></p><p>2</p><i>x</i><p>3</p><i>y</i></div>"
      "<ul id=u><li>a</li><li>b</li><li>c</li></ul>";
  struct Edit {
    const char* what;
    std::function<void(StylePassTest&)> op;
  };
  const auto add = [](StylePassTest& t, const char* Parent, int At, const char16_t* Tag) {
    std::unique_ptr<TElement> e = t.Doc->CreateElement(Tag);
    e->SetTag(Tag);
    TElement* raw = e.release();
    t.ById(Parent)->InsertAt(At, raw);
    raw->SetInnerHTML(u"n <b>n</b>");
  };
  const Edit edits[] = {
      {"a paragraph in front", [&](StylePassTest& t) { add(t, "d", 0, u"p"); }},
      {"a paragraph in the middle", [&](StylePassTest& t) { add(t, "d", 2, u"p"); }},
      {"a paragraph at the end", [&](StylePassTest& t) { add(t, "d", 5, u"p"); }},
      {"an item in front", [&](StylePassTest& t) { add(t, "u", 0, u"li"); }},
      {"an item in the middle", [&](StylePassTest& t) { add(t, "u", 2, u"li"); }},
      {"the first paragraph taken out",
       [](StylePassTest& t) { t.ById("d")->Extract(t.ById("d")->Element(0)); }},
      {"the last paragraph freed",
       [](StylePassTest& t) { t.ById("d")->DeleteChild(t.ById("d")->Element(3)); }},
      {"the first i freed",
       [](StylePassTest& t) { t.ById("d")->DeleteChild(t.ById("d")->Element(2)); }},
      {"the first item freed",
       [](StylePassTest& t) { t.ById("u")->DeleteChild(t.ById("u")->Element(0)); }},
      {"the first paragraph moved to the end",
       [](StylePassTest& t) { t.ById("d")->Add(t.ById("d")->Element(0)); }},
      {"the last i moved in front",
       [](StylePassTest& t) { t.ById("d")->InsertAt(0, t.ById("d")->Element(4)); }},
      {"the paragraphs after the first taken out", [](StylePassTest& t) {
         TElement* d = t.ById("d");
         for (int i : {3, 1}) std::unique_ptr<TElement> gone = d->Extract(d->Element(i));
       }}};
  // What the rules gave each element, in document order.
  const auto styles = [](THtDocument& D) {
    std::string r;
    for (THtNode* n = D.NextNode(); n; n = n->NextNode()) {
      auto* e = static_cast<TElement*>(n);
      if (e->Tag().empty() || !e->BaseStyle()) continue;
      uint32_t c = 0;
      e->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, true, false);
      r += U8(e->Tag()) + " " + PseudoText(e) + std::to_string(c) + " " +
           std::to_string(e->BaseStyle()->MarginLeftPx()) + " " +
           std::to_string(e->BaseStyle()->MarginRightPx()) + "\n";
    }
    return r;
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    Parse((kStyle + kBody).c_str());
    Doc->CalcStyle();
    e.op(*this);
    Doc->CalcStyle();
    const std::string mine = styles(*Doc);
    const std::string page = kStyle + U8(ById("d")->OuterHTML() + ById("u")->OuterHTML());
    Parse(page.c_str());
    Doc->CalcStyle();
    EXPECT_EQ(mine, styles(*Doc));
  }
}

// --- generated content

String BeforeText(const TElement* E) {
  const TElement* p = E->BeforeElement();
  if (!p || p->Count() == 0) return u"<none>";
  return p->Element(0)->Content().ToString();
}

String AfterText(const TElement* E) {
  const TElement* p = E->AfterElement();
  if (!p || p->Count() == 0) return u"<none>";
  return p->Element(0)->Content().ToString();
}

TEST_P(StylePassTest, CountersInGeneratedContent) {
  Parse(
      "<style>ol { counter-reset: item } li { counter-increment: item }"
      " li::before { content: counter(item) \". \" }"
      " li li::after { content: counters(item, \".\") }"
      " #r::before { content: counter(item, upper-roman) }</style>"
      "<ol><li>a</li><li>b</li><li id=t>c<ol><li>d</li><li id=n>e</li></ol></li>"
      "<li id=r>f</li></ol>");
  EXPECT_EQ(BeforeText(ById("t")), u"3. ");
  EXPECT_EQ(BeforeText(ById("n")), u"2. ");
  EXPECT_EQ(AfterText(ById("n")), u"3.2");
  EXPECT_EQ(BeforeText(ById("r")), u"IV");
  // A second pass counts from the start again.
  Doc->RecalcStyles();
  EXPECT_EQ(BeforeText(ById("t")), u"3. ");
  EXPECT_EQ(AfterText(ById("n")), u"3.2");
}

struct CounterCase {
  const char* css;   // rules added to the page below
  const char* want;  // ::before of the items #a, #b, #c joined by "|"
};

// The counter steps and starting values of counter-reset and counter-increment
// over <ol id=o><li id=a><li id=b><li id=c>, whose ::before shows counter(n).
TEST_P(StylePassTest, CounterResetAndIncrementValues) {
  const CounterCase cases[] = {
      {"ol { counter-reset: n } li { counter-increment: n }", "1|2|3"},
      {"ol { counter-reset: n 10 } li { counter-increment: n 5 }", "15|20|25"},
      {"ol { counter-reset: n } li { counter-increment: n -2 }", "-2|-4|-6"},
      {"ol { counter-reset: n 3 } li { counter-increment: n 0 }", "3|3|3"},
      {"ol { counter-reset: n 2.6 } li { counter-increment: n }", "4|5|6"},
      // Several counters in one declaration, each with its own step.
      {"ol { counter-reset: m 100 n 7 } li { counter-increment: m n 2 }", "9|11|13"},
      {"ol { counter-reset: n m } li { counter-increment: m 3 n }", "1|2|3"},
      // "none" names no counter; without a counter in scope nothing is shown.
      {"ol { counter-reset: none } li { counter-increment: n }", "||"},
      {"ol { counter-reset: n } li { counter-increment: none }", "0|0|0"},
      // The ends of the range saturate.
      {"ol { counter-reset: n 2147483646 } li { counter-increment: n 1 }",
       "2147483647|2147483647|2147483647"},
      {"ol { counter-reset: n -2147483647 } li { counter-increment: n -1 }",
       "-2147483648|-2147483648|-2147483648"},
      // Only the second item steps: its later sibling sees the new value.
      {"ol { counter-reset: n 1 } #b { counter-increment: n 4 }", "1|5|5"},
  };
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(c.css);
    Parse(("<style>" + std::string(c.css) +
           " li::before { content: counter(n) }</style>"
           "<ol id=o><li id=a>x</li><li id=b>y</li><li id=c>z</li></ol>")
              .c_str());
    const auto text = [](TElement* e) {
      const String t = BeforeText(e);
      return t == u"<none>" ? String() : t;
    };
    EXPECT_EQ(U8(text(ById("a")) + u"|" + text(ById("b")) + u"|" + text(ById("c"))), c.want);
    // A second pass gives the same values.
    Doc->StyleChanged(true);
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      static_cast<TElement*>(n)->StyleChanged(true);
    Doc->RecalcStyles();
    EXPECT_EQ(U8(text(ById("a")) + u"|" + text(ById("b")) + u"|" + text(ById("c"))), c.want);
  }
}

// A style reset starts from the text style of the body's calculated style; the
// body and its ancestors start empty (the body inherits from them: a bold body
// would otherwise stay bold once its rule is gone).
TEST_P(StylePassTest, ResetStyleTakesTheBodysTextStyle) {
  Parse(
      "<style>.b { font-weight: bold; text-decoration: line-through }</style>"
      "<body class=b><p id=e style=\"font-weight: normal; text-decoration: none\">x</p>"
      "<p id=f>y</p></body>");
  using S = THtFontStyle;
  TElement* body = Doc->Body();
  const THtFontStyles bodyStyle = body->BaseStyle()->CalculatedTextStyle;
  EXPECT_TRUE(bodyStyle.contains(S::hfsBold));
  EXPECT_TRUE(bodyStyle.contains(S::hfsStrikeOut));
  TElement* e = ById("e");
  EXPECT_FALSE(e->BaseStyle()->CalculatedTextStyle.contains(S::hfsBold));
  e->ResetStyle();
  EXPECT_EQ(e->BaseStyle()->CalculatedTextStyle, bodyStyle);
  EXPECT_TRUE(e->BaseStyle()->PropertySet.empty());
  for (TElement* a : {body, body->Parent(), static_cast<TElement*>(Doc.get())}) {
    a->ResetStyle();
    EXPECT_TRUE(a->BaseStyle()->CalculatedTextStyle.empty()) << U8(a->Tag());
  }
  // Restyled without the class, the body and its children are plain again.
  body->RemoveClass(u"b");
  for (THtNode* n = Doc.get(); n; n = n->NextNode()) static_cast<TElement*>(n)->StyleChanged(true);
  Doc->RecalcStyles();
  Doc->RecalcStyles();
  EXPECT_TRUE(body->BaseStyle()->CalculatedTextStyle.empty());
  EXPECT_TRUE(ById("f")->BaseStyle()->CalculatedTextStyle.empty());
}

TEST_P(StylePassTest, AttrPageAndListItemContent) {
  Parse(
      "<style>#a::before { content: \"[\" attr(title) \"]\" }"
      " #p::after { content: \"Page \" counter(page) \" of \" counter(pagecount) }"
      " li::before { content: counter(list-item) \")\" }</style>"
      "<p id=a title=\"T\">x</p><p id=p>y</p><ol start=5><li>a</li><li id=l>b</li></ol>");
  EXPECT_EQ(BeforeText(ById("a")), u"[T]");
  EXPECT_EQ(AfterText(ById("p")), u"Page 1 of $$|$#");
  EXPECT_EQ(BeforeText(ById("l")), u"6)");
}

// Generated content in the two roles, one page each: what ::after of #t holds
// ("<none>": no text child).
TEST_P(StylePassTest, GeneratedContentCases) {
  struct Case {
    const char* Name;
    const char* Page;
    const char16_t* Want;
  } cases[] = {
      {"counters", "<style>ol{counter-reset:item} li{counter-increment:item}"
                   " #t::after{content:counters(item, \".\")}</style>"
                   "<ol><li>a<ol><li>b</li><li id=t>c</li></ol></li></ol>",
       u"1.2"},
      {"start", "<style>li::after{content:counter(list-item)}</style>"
                "<ol start=\"5\"><li>a</li><li>b</li><li id=t>c</li></ol>",
       u"7"},
      {"page of pages", "<style>#t::after{content:counter(page) \" / \" counter(pagecount)}</style>"
                        "<p id=t>x</p>",
       u"1 / $$|$#"},
      {"missing attribute", "<style>#t::after{content:attr(title)}</style><p id=t>x</p>",
       u"<none>"},
  };
  for (const Case& c : cases) {
    Parse(c.Page);
    EXPECT_EQ(AfterText(ById("t")), c.Want) << c.Name;
  }
}

// Generated content that is an image's data URL (a string or url()) becomes one
// picture child of the pseudo-element; the picture loads through the document.
TEST_P(StylePassTest, DataImageContentMakesOnePictureChild) {
  const std::string png =
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJg"
      "gg==";
  Parse(("<style>.u::before { content: url(" + png + ") } .s::before { content: \"" + png +
         "\" } .t::before { content: \"text\" } .n::before { content: url(a.png) \"z\" }"
         "</style><p id=e class=u>x</p><p id=f class=s>y</p><p id=g class=n>z</p>")
            .c_str());
  const auto picture = [this](const char* Id) -> TImageElement* {
    TElement* p = ById(Id)->BeforeElement();
    if (!p || p->Count() != 1) return nullptr;
    return dynamic_cast<TImageElement*>(p->Element(0));
  };
  for (const char* id : {"e", "f"}) {
    SCOPED_TRACE(id);
    TImageElement* im = picture(id);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(U8(im->Url()), png);
    EXPECT_EQ(im->Tag(), u"img");
    EXPECT_TRUE(im->IsReplacedElement());
    EXPECT_TRUE(im->Embedded());
    EXPECT_EQ(im->BaseStyle()->Display(), TDisplayStyle::dsInlineBlock);
    EXPECT_EQ(im->Container, ById(id)->BeforeElement()->Container);
  }
  // Another URL generates no picture.
  EXPECT_EQ(BeforeText(ById("g")), u"z");
  TImageElement* im = picture("e");
  im->LoadSource();
  ASSERT_NE(im->HI, nullptr);
  EXPECT_TRUE(im->Loaded());
  EXPECT_EQ(U8(im->InlinePrefix), "data:image/png;base64,");
  EXPECT_FALSE(im->HasAttribute(u"src"));
  // The same picture on the next pass stays the same child.
  TElement* e = ById("e");
  e->StyleChanged(true);
  Doc->CalcStyle();
  EXPECT_EQ(picture("e"), im);
  EXPECT_NE(im->HI, nullptr);
  // Text content replaces the picture, and a picture the text.
  e->SetAttribute(u"class", u"t");
  Doc->CalcStyle();
  EXPECT_EQ(BeforeText(e), u"text");
  EXPECT_EQ(e->BeforeElement()->Count(), 1);
  e->SetAttribute(u"class", u"u");
  Doc->CalcStyle();
  ASSERT_NE(picture("e"), nullptr);
  EXPECT_EQ(picture("e")->HI, nullptr);
}

// A positioned ::before whose content rule stops matching (its list's class
// goes) loses its text while it stays an element; laid out again, and again
// once the class is back, its flow holds no run of the text that went (the
// sanitizers saw the old run read after it was freed).
TEST_P(StylePassTest, GeneratedTextThatGoesLeavesNoRunBehind) {
  Parse(
      "<style>li::before { margin: 0 } ul.points li::before { content: \"x\"; position: "
      "absolute; left: 0; top: 0 }</style><ul class=points id=u><li id=a>Every bowl</li>"
      "<li id=b>Free</li></ul>");
  Doc->CalcSize(400, 300);
  TElement* u = ById("u");
  ASSERT_EQ(BeforeText(ById("a")), u"x");
  u->SetAttribute(u"class", u"other");
  Doc->CalcSize(400, 300);
  EXPECT_EQ(ById("a")->BeforeElement()->Count(), 0);
  u->SetAttribute(u"class", u"points");
  Doc->CalcSize(400, 300);
  EXPECT_EQ(BeforeText(ById("a")), u"x");
  EXPECT_EQ(BeforeText(ById("b")), u"x");
}

// Pictures have no ::before or ::after, so a rule that gives every element a
// generated picture ends at the first one (fuzz finding: endless nesting).
TEST_P(StylePassTest, PicturesHaveNoPseudoElements) {
  Parse(
      "<style>*::before, img::after { content: url(data:image/gif;base64,R0lGODlhAQABAAAAACw=) }"
      "</style><p id=e>x</p>");
  TElement* p = ById("e")->BeforeElement();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Count(), 1);
  auto* im = dynamic_cast<TImageElement*>(p->Element(0));
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->BeforeElement(), nullptr);
  EXPECT_EQ(im->AfterElement(), nullptr);
}

TEST_P(StylePassTest, ContentNoneKeepsAChildlessPseudoElement) {
  Parse("<style>#e::before { content: none; color: red }</style><p id=e>x</p>");
  const TElement* p = ById("e")->BeforeElement();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Count(), 0);
  EXPECT_EQ(p->Parent(), ById("e"));
}

TEST_P(StylePassTest, PseudoElementWhoseRuleStopsMatchingIsFreed) {
  Parse("<style>.m::after { content: \"*\" }</style><p id=e class=m>x</p>");
  TElement* e = ById("e");
  ASSERT_NE(e->AfterElement(), nullptr);
  EXPECT_EQ(AfterText(e), u"*");
  e->RemoveClass(u"m");
  e->StyleChanged(false);
  Doc->NeedRecalc = false;
  Doc->CalcStyle();
  EXPECT_EQ(e->AfterElement(), nullptr);
  EXPECT_TRUE(Doc->NeedRecalc);
}

TEST_P(StylePassTest, OutOfFlowPseudoElementFlagsItsAncestors) {
  Parse("<style>#e::before { content: \"x\"; float: left }</style><div id=d><p id=e>x</p></div>");
  EXPECT_TRUE(ById("e")->Flags.contains(TElementFlag::efHasOutOfFlowElements));
  EXPECT_TRUE(ById("d")->Flags.contains(TElementFlag::efHasOutOfFlowElements));
  EXPECT_EQ(ById("e")->BeforeElement()->BaseStyle()->Display(), TDisplayStyle::dsBlock);
}

TEST_P(StylePassTest, GeneratedContentOptionOff) {
  Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  Doc->GeneratedContent = false;
  Doc->Parse(u"<style>#e::before { content: \"x\" }</style><p id=e>y</p>");
  ASSERT_NE(ById("e")->BeforeElement(), nullptr);
  EXPECT_EQ(ById("e")->BeforeElement()->Count(), 0);
}

TEST_P(StylePassTest, ResolveContentStringForm) {
  Parse("<ol id=o start=3><li id=l title=\"tt\">x</li></ol>");
  TElement* l = ById("l");
  ById("o")->SetCounter(u"c", 2);
  l->SetCounter(u"c", 4);
  EXPECT_EQ(l->ResolveContent(u"none"), u"none");
  EXPECT_EQ(l->ResolveContent(u"counter(c, upper-roman) tail"), u"IV tail");
  EXPECT_EQ(l->ResolveContent(u"counters(c,.)!"), u"2.4.!");
  EXPECT_EQ(l->ResolveContent(u"p counter(page)/counter(pagecount)"), u"p 1/$$|$#");
  EXPECT_EQ(l->ResolveContent(u"attr(start)"), u"3");
}

TEST_P(StylePassTest, MarkerRulesGiveTheMarkerText) {
  Parse("<style>li::marker { content: \"-> \" }</style><ul><li id=l>x</li></ul>");
  EXPECT_EQ(ById("l")->Content(), u"-> ");
}

TEST_P(StylePassTest, ExtensionSheetsJoinForTheirClasses) {
  TCSSExtension::RegisterExtension({u"ext-probe-a", u"ext-probe-b"},
                                   u".ext-probe-a { color: #010203 }");
  Parse("<p id=a class=\"x ext-probe-a\">x</p><p id=b>y</p>");
  uint32_t c = 0;
  EXPECT_TRUE(ById("a")->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, false, false));
  EXPECT_EQ(c, 0xFF010203u);
  // A page without the key classes does not get the sheet.
  Parse("<p id=a class=ext-probe-c>x</p>");
  EXPECT_FALSE(ById("a")->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, false, false));
}

// --- shared inline styles

TEST_P(StylePassTest, SameStyleTextSharesOneSheet) {
  Parse("<p id=a style=\"color: red\">x</p><p id=b style=\"color: red\">y</p>");
  TElement* a = ById("a");
  TElement* b = ById("b");
  ASSERT_NE(a->SelfStyleSheet(), nullptr);
  EXPECT_EQ(a->SelfStyleSheet(), b->SelfStyleSheet());
  EXPECT_EQ(a->SelfStyleSheet()->RefCounter.load(), 2);
  uint32_t c = 0;
  EXPECT_TRUE(b->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, false, false));
  EXPECT_EQ(c, 0xFFFF0000u);
  // Style elements and style attributes with the same text keep their own
  // parsed sheets, whichever came first.
  Parse("<style>color: blue</style><p id=a style=\"color: blue\">x</p>");
  EXPECT_TRUE(ById("a")->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, false, false));
  EXPECT_EQ(c, 0xFF0000FFu);
  Parse("<style>color: red</style><p id=a style=\"color: green\">x</p><p id=b>y</p>");
  EXPECT_TRUE(ById("a")->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, false, false));
  EXPECT_EQ(c, 0xFF008000u);
  EXPECT_FALSE(ById("b")->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, false, false));
  // Without SharedStyles each element parses its own.
  Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  Doc->SharedStyles = false;
  Doc->Parse(u"<p id=a style=\"color: blue\">x</p><p id=b style=\"color: blue\">y</p>");
  EXPECT_NE(ById("a")->SelfStyleSheet(), ById("b")->SelfStyleSheet());
}

// --- transitions

struct TransitionTest : StylePassTest {
  // The tests step the animations by hand: the configuration's clock never runs.
  void SetUp() override {
    StylePassTest::SetUp();
    Config.SetAnimationThread(std::make_unique<TAnimationThread>(TAnimationThreadOptions{}, false));
  }
  TCSSTransition* Transition(TElement* E, const char16_t* Name) {
    auto& l = *E->BaseStyle()->Transitions();
    auto it = l.find(Name);
    return it == l.end() ? nullptr : it->second.get();
  }
  void Restyle(TElement* E, const char* Style) {
    E->SetAttribute(u"style", Utf8ToString(Style));
    E->StyleChanged(false);
    Doc->CalcStyle();
  }
};
HT_ENGINE_ROLES(TransitionTest);

TEST_P(TransitionTest, ALengthChangeInFlightStartsFromTheCurrentValue) {
  Parse("<div id=e style=\"width: 100px; transition: width 1s linear\">x</div>");
  TElement* e = ById("e");
  Restyle(e, "width: 150px; transition: width 1s linear");
  TCSSTransition* t = Transition(e, u"width");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->Running);
  EXPECT_FLOAT_EQ(t->Value, 100.0f);
  bool recalc = false;
  EXPECT_TRUE(Doc->Animations().Step(500, recalc));
  EXPECT_TRUE(recalc);
  EXPECT_FLOAT_EQ(t->Value, 125.0f);
  Restyle(e, "width: 200px; transition: width 1s linear");
  EXPECT_EQ(Doc->Animations().Count(), 1u);
  auto* a = dynamic_cast<TAnimatedFloat*>(t->Animator);
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->StartValue, 125.0f);
  EXPECT_FLOAT_EQ(a->EndValue, 200.0f);
  // Past its end the animator leaves and the declared value shows again.
  Doc->Animations().Step(1000, recalc);
  EXPECT_EQ(Doc->Animations().Count(), 0u);
  EXPECT_FALSE(t->Running);
}

TEST_P(TransitionTest, ColoursFadeFromAndToTransparentWhite) {
  Parse("<div id=e style=\"transition: color 1s\">x</div>");
  TElement* e = ById("e");
  Restyle(e, "color: red; transition: color 1s");
  TCSSTransition* t = Transition(e, u"color");
  ASSERT_NE(t, nullptr);
  auto* a = dynamic_cast<TAnimatedColor*>(t->Animator);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->StartValue, 0x00FFFFFFu);
  EXPECT_EQ(a->EndValue, 0xFFFF0000u);
}

TEST_P(TransitionTest, ABackgroundImageChangeCrossFadesFromThePreviousImage) {
  const char* kA = "background-image: url(a.png); transition: background-image 1s linear";
  const char* kB = "background-image: url(b.png); transition: background-image 1s linear";
  Parse((std::string("<div id=e style=\"") + kA + "\">x</div>").c_str());
  TElement* e = ById("e");
  int loaded = 0;  // stands for the image the painter loaded
  e->BaseStyle()->Background().Image = &loaded;
  // The same image again: no fade.
  e->StyleChanged(true);
  Restyle(e, kA);
  TCSSTransition* t = Transition(e, u"background-image");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->Running);
  EXPECT_EQ(e->BaseStyle()->Background().Image2, nullptr);
  Restyle(e, kB);
  ASSERT_TRUE(t->Running);
  auto* a = dynamic_cast<TAnimatedFloat*>(t->Animator);
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->StartValue, 0.0f);
  EXPECT_FLOAT_EQ(a->EndValue, 1.0f);
  EXPECT_EQ(e->BaseStyle()->Background().Image2, &loaded);
  bool recalc = false;
  Doc->Animations().Step(250, recalc);
  EXPECT_FLOAT_EQ(t->Value, 0.25f);
  // Going back while it runs fades on from where it is.
  Restyle(e, kA);
  a = dynamic_cast<TAnimatedFloat*>(t->Animator);
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->StartValue, 0.25f);
  EXPECT_EQ(Doc->Animations().Count(), 1u);
}

TEST_P(TransitionTest, AllAlsoAnimatesPropertiesNoLongerDeclared) {
  Parse("<div id=e style=\"width: 80px; opacity: 0.5; transition: all 1s\">x</div>");
  TElement* e = ById("e");
  Restyle(e, "transition: all 1s");
  ASSERT_NE(Transition(e, u"width"), nullptr);
  ASSERT_NE(Transition(e, u"opacity"), nullptr);
  EXPECT_TRUE(Transition(e, u"opacity")->Running);
  auto* a = dynamic_cast<TAnimatedFloat*>(Transition(e, u"opacity")->Animator);
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->StartValue, 0.5f);
  EXPECT_FLOAT_EQ(a->EndValue, 1.0f);
}

TEST_P(TransitionTest, NoneWhenPagedOrAnimationsOff) {
  for (int i = 0; i < 2; ++i) {
    Parse("<div id=e style=\"width: 100px; transition: width 1s\">x</div>");
    if (i == 0)
      Doc->Paged = true;
    else
      Doc->EnableAnimations = false;
    TElement* e = ById("e");
    Restyle(e, "width: 200px; transition: width 1s");
    EXPECT_EQ(Doc->Animations().Count(), 0u);
  }
}

TEST_P(TransitionTest, FreedElementTakesItsAnimatorsAlong) {
  Parse("<div><p id=e style=\"width: 100px; transition: width 1s\">x</p></div>");
  TElement* e = ById("e");
  Restyle(e, "width: 200px; transition: width 1s");
  ASSERT_EQ(Doc->Animations().Count(), 1u);
  e->Parent()->DeleteChild(e);
  EXPECT_EQ(Doc->Animations().Count(), 0u);
}

TEST_P(TransitionTest, KeyframeAnimationIsHandedToTheDocument) {
  Parse(
      "<style>@keyframes k { from { width: 10px } to { width: 20px } }</style>"
      "<div id=e style=\"animation: k 1s infinite\">x</div>");
  EXPECT_EQ(Doc->Animations().Count(), 1u);
  ASSERT_NE(ById("e")->BaseStyle()->Animation(), nullptr);
  EXPECT_EQ(ById("e")->BaseStyle()->Animation()->Steps.size(), 2u);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST_P(TransitionTest, TransformComponentsTransitionOneByOne) {
  Parse(
      "<div id=e style=\"transform: translateX(10px) rotate(10deg); transition: transform 1s "
      "linear\">x</div>");
  TElement* e = ById("e");
  Restyle(e, "transform: translateX(30px) rotate(10deg) scale(2); transition: transform 1s linear");
  TCSSTransition* x = Transition(e, u"transform.x");
  TCSSTransition* sx = Transition(e, u"transform.sx");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(sx, nullptr);
  EXPECT_EQ(Transition(e, u"transform.r"), nullptr);
  bool recalc = false;
  Doc->Animations().Step(500, recalc);
  EXPECT_FLOAT_EQ(x->Value, 20.0f);
  EXPECT_FLOAT_EQ(sx->Value, 1.5f);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// The values a style keeps from one ask to the next (the border sides read from
// the declarations, word-break, text-align and vertical-align) follow every road a
// style changes by: a class, :hover, an inline style, and an ancestor's display.
TEST_P(StylePassTest, KeptStyleValuesFollowStyleChanges) {
  Parse(
      "<style>.a td { border: 2px solid red; word-break: break-all; text-align: right;"
      " vertical-align: top } .a td:hover { border-left-width: 7px; text-align: center }"
      "</style><table id=t><tr><td id=c><span id=s>x</span></td></tr></table>");
  TElement* t = ById("t");
  TElement* c = ById("c");
  TElement* s = ById("s");
  struct TKept {
    float Left, Top;
    TLineStyle LeftStyle;
    TCSSWordBreak WordBreak;
    THAlign Align;
    TVAlign VAlign;
  };
  auto kept = [&] {
    Doc->CalcSize(400, 300);
    const TBaseElementStyle* cs = c->BaseStyle();
    return TKept{cs->BorderLeftWidthPx(),     cs->BorderTopWidthPx(),      cs->BorderLeftStyle(),
                 s->BaseStyle()->WordBreak(), s->BaseStyle()->TextAlign(), cs->VerticalAlign()};
  };
  auto expect = [](const TKept& K, const TKept& E) {
    EXPECT_EQ(K.Left, E.Left);
    EXPECT_EQ(K.Top, E.Top);
    EXPECT_EQ(K.LeftStyle, E.LeftStyle);
    EXPECT_EQ(K.WordBreak, E.WordBreak);
    EXPECT_EQ(K.Align, E.Align);
    EXPECT_EQ(K.VAlign, E.VAlign);
  };
  const TKept plain = kept();
  EXPECT_EQ(plain.Left, 0);
  EXPECT_EQ(plain.WordBreak, TCSSWordBreak::wbNormal);
  EXPECT_EQ(plain.Align, THAlign::thLeft);
  const struct {
    const char* Step;
    std::function<void()> Change;
    TKept Expected;
  } steps[] = {
      {"class",
       [&] { t->SetAttribute(u"class", u"a"); },
       {2, 2, TLineStyle::lsSolid, TCSSWordBreak::wbBreakAll, THAlign::thRight, TVAlign::vaTop}},
      {"hover",
       [&] { c->BaseStyle()->ApplyPseudoClass(TCSSPseudoClass::pcHover, true); },
       {7, 2, TLineStyle::lsSolid, TCSSWordBreak::wbBreakAll, THAlign::thCenter, TVAlign::vaTop}},
      {"inline style",
       [&] {
         c->SetAttribute(u"style",
                         u"border-left-style: none; word-break: keep-all; text-align: left;"
                         u" vertical-align: bottom");
       },
       {0, 2, TLineStyle::lsNone, TCSSWordBreak::wbKeepAll, THAlign::thLeft, TVAlign::vaBottom}},
      {"back",
       [&] {
         c->SetAttribute(u"style", u"");
         c->BaseStyle()->ApplyPseudoClass(TCSSPseudoClass::pcHover, false);
         t->SetAttribute(u"class", u"");
       },
       plain},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Step);
    step.Change();
    t->StyleChanged(false);
    Doc->CalcStyle();
    expect(kept(), step.Expected);
  }
}

TEST_P(StylePassTest, KeptVerticalAlignFollowsAnAncestorsDisplay) {
  Parse("<p><span id=o style=\"vertical-align: super\"><b id=b>x</b></span></p>");
  const TBaseElementStyle* b = ById("b")->BaseStyle();
  EXPECT_EQ(b->VerticalAlign(), TVAlign::vaSuper);
  // A box made a block outside the style pass (as the table fix-ups do) ends
  // the inline chain the value came down.
  ById("o")->BaseStyle()->SetDisplay(TDisplayStyle::dsBlock);
  EXPECT_EQ(b->VerticalAlign(), TVAlign::vaBaseLine);
  ById("o")->BaseStyle()->SetDisplay(TDisplayStyle::dsInline);
  EXPECT_EQ(b->VerticalAlign(), TVAlign::vaSuper);
}

TEST_P(StylePassTest, TextRunsGetNoStyleObjectOfTheirOwn) {
  Parse("<p id=e>text <b>bold</b></p>");
  TElement* e = ById("e");
  ASSERT_TRUE(e->Element(0)->IsText());
  EXPECT_EQ(e->Element(0)->BaseStyle(), nullptr);
  EXPECT_TRUE(e->Element(0)->Flags.contains(TElementFlag::efVisible));
  EXPECT_EQ(U8(e->GetOuterHTML()), "<p id=\"e\">text <b>bold</b></p>");
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST_P(StylePassTest, ClassAddedLaterGetsItsPseudoElement) {
  Parse("<style>.m::before { content: \"*\" }</style><p id=e>x</p>");
  TElement* e = ById("e");
  EXPECT_EQ(e->BeforeElement(), nullptr);
  e->AddClass(u"m");
  e->StyleChanged(false);
  Doc->CalcStyle();
  EXPECT_EQ(BeforeText(e), u"*");
}

TEST_P(StylePassTest, GeneratedTextFollowsItsSource) {
  Parse(
      "<style>p::after { content: attr(title) } p.n::after { content: none }</style>"
      "<p id=e title=\"a\">x</p>");
  TElement* e = ById("e");
  EXPECT_EQ(AfterText(e), u"a");
  e->SetAttribute(u"title", u"b");
  e->StyleChanged(false);
  Doc->CalcStyle();
  EXPECT_EQ(AfterText(e), u"b");
  e->SetAttribute(u"title", u"");
  e->StyleChanged(false);
  Doc->CalcStyle();
  ASSERT_NE(e->AfterElement(), nullptr);
  EXPECT_EQ(e->AfterElement()->Count(), 0);
  e->SetAttribute(u"title", u"c");
  e->AddClass(u"n");
  e->StyleChanged(false);
  Doc->CalcStyle();
  ASSERT_NE(e->AfterElement(), nullptr);
  EXPECT_EQ(e->AfterElement()->Count(), 0);
}

// Without a declared font size the root takes the document's default, and
// ems count from it (the root's size was 0, and text measured nothing).
TEST_P(StylePassTest, RootFontSizeIsTheDocumentDefault) {
  Parse("<html><body><p id=p>x</p><h2 id=h>y</h2><div id=d style=\"font-size:2em\">z</div>"
        "</body></html>");
  EXPECT_FLOAT_EQ(ById("p")->BaseStyle()->FontSize().ToPixels(), 16);
  EXPECT_FLOAT_EQ(ById("h")->BaseStyle()->FontSize().ToPixels(), 24);
  EXPECT_FLOAT_EQ(ById("d")->BaseStyle()->FontSize().ToPixels(), 32);
  Doc->DefaultFontSize = 10;
  Doc->RecalcStyles();
  EXPECT_FLOAT_EQ(ById("p")->BaseStyle()->FontSize().ToPixels(), 10);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// A pass over a clean parent styles the children on the way to what was marked
// and leaves the others: a child made stale without a mark waits for a pass
// over every child (SetStyleCalculated(false) asks for one).
TEST_P(StylePassTest, OnlyTheMarkedChildrenAreVisited) {
  Parse("<div id=p><p id=a>a</p><p id=b>b</p><p id=c>c</p><p id=d>d<b id=e>e</b></p></div>");
  Doc->CalcStyle();
  TElement* b = ById("b");
  b->Flags.exclude(TElementFlag::efStyleCalculated);
  ById("e")->StyleChanged(false);
  ById("e")->EnsureZIndexes() = {42};
  Doc->CalcStyle();
  EXPECT_TRUE(ById("e")->ZIndexes().empty());
  EXPECT_FALSE(b->Flags.contains(TElementFlag::efStyleCalculated));
  b->SetStyleCalculated(false);
  ById("e")->StyleChanged(false);
  Doc->CalcStyle();
  EXPECT_TRUE(b->Flags.contains(TElementFlag::efStyleCalculated));
}

// Marks the record cannot follow: a marked child taken out, more children
// marked than the record holds, two marked out of order. Every marked child
// that stays is styled, and nothing else is touched.
TEST_P(StylePassTest, MarkedChildrenAreStyledWhateverHappensToTheList) {
  struct Case {
    const char* Name;
    std::vector<const char*> Marked;
    const char* Removed;
  };
  const Case cases[] = {
      {"one", {"c"}, nullptr},
      {"two out of order", {"d", "a"}, nullptr},
      {"three", {"a", "c", "d"}, nullptr},
      {"a marked child taken out", {"b", "d"}, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Parse("<div><p id=a>a</p><p id=b>b</p><p id=c>c</p><p id=d>d</p><p id=f>f</p></div>");
    Doc->CalcStyle();
    for (const char* id : c.Marked) {
      ById(id)->StyleChanged(false);
      ById(id)->EnsureZIndexes() = {42};
    }
    if (c.Removed) {
      TElement* r = ById(c.Removed);
      r->Parent()->DeleteChild(r);
    }
    Doc->CalcStyle();
    for (const char* id : c.Marked)
      if (!c.Removed || std::string(id) != c.Removed) {
        EXPECT_TRUE(ById(id)->ZIndexes().empty()) << id;
      }
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n)) {
        EXPECT_TRUE(e->Flags.contains(TElementFlag::efStyleCalculated)) << U8(e->Tag());
      }
  }
}

}  // namespace
}  // namespace ht
