#include <gtest/gtest.h>

#include "canvas/test_canvas.h"
#include "css/element_style.h"
#include "layout/element.h"
#include "layout/engine_config.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

struct StylePassTest : ::testing::Test {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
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

struct DisplayCase {
  const char* html;  // the element of id "e" is looked at
  TDisplayStyle display;
  bool tableCell;
};

TEST_F(StylePassTest, DisplayFixUps) {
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

TEST_F(StylePassTest, FootnoteFloatIsRunning) {
  Parse("<p>a<span id=e style=\"float: footnote\">note</span></p>");
  TElement* e = ById("e");
  EXPECT_EQ(e->BaseStyle()->Position(), TElementPosition::epRunning);
  EXPECT_TRUE(e->HasClass(u"footnote"));
}

struct ZCase {
  const char* html;
  int32_t z;
};

TEST_F(StylePassTest, ZIndexLayers) {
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

TEST_F(StylePassTest, PositionedInNonStackingContainerAddsItsZIndex) {
  Parse(
      "<div style=\"position: relative; z-index: 2\"><p id=c style=\"float: left\">"
      "<span id=e style=\"position: relative\">x</span></p></div>");
  // The floated p (z 1, not a stacking context) is the span's container.
  TElement* c = ById("c");
  EXPECT_FALSE(c->IsStackingContext());
  EXPECT_EQ(c->BaseStyle()->ZIndex, 1);
  EXPECT_EQ(ById("e")->BaseStyle()->ZIndex, 2);
}

TEST_F(StylePassTest, LayersGoToTheNearestStackingContext) {
  Parse(
      "<div id=s style=\"position: relative; z-index: 1\"><div id=e style=\"position: relative; "
      "z-index: 5\">x</div><div style=\"position: absolute; z-index: -1\">y</div></div>");
  TElement* s = ById("s");
  EXPECT_TRUE(s->IsStackingContext());
  EXPECT_EQ(s->ZIndexes, (std::vector<int32_t>{-3, 0, 15}));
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

TEST_F(StylePassTest, StructuralPseudoClasses) {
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

TEST_F(StylePassTest, PseudoClassesReachTheCascade) {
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
