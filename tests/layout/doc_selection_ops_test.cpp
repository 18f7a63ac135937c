// The selection over table cells, its handles, absolute positions, saving,
// narrowing and replacing; the plain-text read-out and the resize hint.
#include <gtest/gtest.h>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/replaced/image_element.h"
#include "layout/tables/table_element.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

struct DocFixture : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  TDocSelection& Sel() { return Doc->Selection; }
  void Load(const std::string& Html) {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(Html));
    Doc->CalcSize(800, 600);
  }
  TElement* Id(const std::string& Id) {
    TElement* e = Doc->GetElementbyId(Utf8ToString(Id));
    if (!e) ADD_FAILURE() << "no element " << Id;
    return e;
  }
  TTextElement* TextOf(const std::string& Id, int32_t Child = 0) {
    return static_cast<TTextElement*>(this->Id(Id)->Element(Child));
  }
  void Select(TElement* S, int32_t SP, TElement* E, int32_t EP) {
    Sel().SetStartElement(S);
    Sel().StartPos = SP;
    Sel().SetEndElement(E);
    Sel().EndPos = EP;
  }
};

using CellSelectionTest = DocFixture;
HT_ENGINE_ROLES(CellSelectionTest);

constexpr char kGrid[] =
    "<table id=t><tr><td>a</td><td>b</td><td id=c02>c</td></tr>"
    "<tr><td id=c10>d</td><td>e</td><td id=c12>f</td></tr>"
    "<tr><td>g</td><td id=c21>h</td><td id=c22>i</td></tr></table>";

TEST_P(CellSelectionTest, EmptyTextAndSingleCell) {
  Load(kGrid);
  Select(TextOf("c02"), 1, TextOf("c02"), 1);
  EXPECT_TRUE(Sel().Empty());
  EXPECT_FALSE(Sel().CellMode);
  // Two cells turn cell mode on; the end brought back to the start cell keeps it.
  Select(Id("c02"), 0, Id("c12"), 1);
  ASSERT_TRUE(Sel().CellMode);
  Sel().SetEndElement(Id("c02"));
  EXPECT_TRUE(Sel().CellMode);
  EXPECT_TRUE(Sel().SingleTable);
  EXPECT_FALSE(Sel().Empty());
  EXPECT_EQ(Sel().SelectedRows(), 1);
  EXPECT_EQ(Sel().SelectedCols(), 1);
}

TEST_P(CellSelectionTest, RectangleOfCells) {
  Load(kGrid);
  // From the text of the third cell of row 1 to the second cell of row 3.
  Select(TextOf("c02"), 1, TextOf("c21"), 1);
  ASSERT_TRUE(Sel().CellMode);
  EXPECT_TRUE(Sel().SingleTable);
  EXPECT_EQ(Sel().StartElement(), Id("c02"));
  EXPECT_EQ(Sel().EndElement(), Id("c21"));
  EXPECT_EQ(Sel().SelectedRows(), 3);
  EXPECT_EQ(Sel().SelectedCols(), 2);
  EXPECT_EQ(Sel().SelectedTable(), Id("t"));
  EXPECT_TRUE(Sel().InSelection(Id("c12")));
  EXPECT_TRUE(Sel().InSelection(Id("c12")->Element(0)));
  EXPECT_FALSE(Sel().InSelection(Id("c10")));
  EXPECT_FALSE(Sel().InSelection(Id("c22")));
  EXPECT_TRUE(Sel().PartiallyInSelection(Id("t")));
  EXPECT_EQ(Sel().FirstCell(), Id("c02"));
  EXPECT_EQ(Sel().LastCell(), Id("c21"));
  EXPECT_EQ(Sel().TopCell(), nullptr);
}

// Copying a rectangle of cells keeps the table, the rows from the start row to
// the end row and the column descriptors; the cells outside the rectangle's rows
// are left out with their rows.
TEST_P(CellSelectionTest, CopiedRectangleKeepsTableRowsAndColumns) {
  Load("<table id=t><col width=10><col span=2><tr id=r0><td>a</td><td>b</td></tr>"
       "<tr id=r1><td id=s>c</td><td>d</td></tr><tr id=r2><td>e</td><td id=e>f</td></tr>"
       "<tr id=r3><td>g</td><td>h</td></tr></table>");
  Select(TextOf("s"), 1, TextOf("e"), 1);
  ASSERT_TRUE(Sel().CellMode);
  const std::string html = U8(Doc->GetSelectedHTML());
  EXPECT_EQ(html.rfind("<table id=\"t\">", 0), 0u) << html;
  EXPECT_NE(html.find("<col width=\"10\"/><col span=\"2\"/>"), std::string::npos) << html;
  EXPECT_NE(html.find("<tr id=\"r1\">"), std::string::npos) << html;
  EXPECT_NE(html.find("<tr id=\"r2\">"), std::string::npos) << html;
  EXPECT_EQ(html.find("r0"), std::string::npos) << html;
  EXPECT_EQ(html.find("r3"), std::string::npos) << html;
}

// Part of one paragraph: the selected characters inside the inline wrappers
// span, b, i, u and s that hold them, and nothing of the paragraph or of an
// emphasis wrapper.
TEST_P(CellSelectionTest, CopiedPartOfAParagraphKeepsOnlyTheInlineWrappers) {
  Load("<p id=p>x <em><span class=k><b><i><u><s id=w>abcdef</s></u></i></b></span></em> y</p>");
  Select(TextOf("w"), 2, TextOf("w"), 5);
  EXPECT_EQ(U8(Doc->GetSelectedHTML()),
            "<span class=\"k\"><b><i><u><s id=\"w\">bcd</s></u></i></b></span>");
}

TEST_P(CellSelectionTest, InnerCellLiftedToOuterCell) {
  Load("<table id=o><tr><td id=o1><table id=i><tr><td id=i1>x</td></tr></table></td>"
       "<td id=o2>y</td></tr></table>");
  Select(TextOf("i1"), 1, TextOf("o2"), 1);
  EXPECT_TRUE(Sel().CellMode);
  EXPECT_TRUE(Sel().SingleTable);
  EXPECT_EQ(Sel().StartElement(), Id("o1"));
  EXPECT_EQ(Sel().EndElement(), Id("o2"));
}

TEST_P(CellSelectionTest, HandlesAtScaleFactorFour) {
  Load("<p id=p>hello</p>");
  Select(TextOf("p"), 1, TextOf("p"), 3);
  Doc->Surface().SetScaleFactor(4);
  Sel().LeftPoint = TPointF{100, 100};
  Sel().RightPoint = TPointF{200, 150};
  // As a paint that drew both handles leaves them.
  Sel().LeftShown = Sel().RightShown = true;
  struct Case {
    int32_t x, y;
    bool hit, left;
  } cases[] = {
      {215, 150, true, false}, {216, 150, false, false}, {200, 135, true, false},
      {85, 115, true, true},   {85, 116, false, false},
  };
  for (const Case& c : cases) {
    bool left = !c.left;
    EXPECT_EQ(Sel().AtPoint(c.x, c.y, left), c.hit) << c.x << "," << c.y;
    if (c.hit) {
      EXPECT_EQ(left, c.left) << c.x << "," << c.y;
    }
  }
  // Both handles on one line: between them, the nearer side.
  Sel().RightPoint = TPointF{200, 100};
  bool left = false;
  EXPECT_TRUE(Sel().AtPoint(120, 115, left));
  EXPECT_TRUE(left);
  EXPECT_TRUE(Sel().AtPoint(190, 85, left));
  EXPECT_FALSE(left);
  EXPECT_FALSE(Sel().AtPoint(120, 116, left));
}

TEST_P(CellSelectionTest, WritingText) {
  Load("<p id=a>Hello</p><p id=b>World</p>");
  // Across two texts nothing changes.
  Select(TextOf("a"), 2, TextOf("b"), 3);
  Sel().SetText(u"X");
  EXPECT_EQ(U8(TextOf("a")->Text()), "Hello");
  EXPECT_EQ(U8(TextOf("b")->Text()), "World");
  // Inside one, inverted: the characters go, the layout follows.
  Select(TextOf("a"), 4, TextOf("a"), 2);
  Sel().SetText(u"XYZ");
  EXPECT_EQ(U8(TextOf("a")->Text()), "HXYZlo");
  EXPECT_EQ(TextOf("a")->LastChar(), 6);
}

TEST_P(CellSelectionTest, ShrinkBodyToBody) {
  Load("<p>one</p><p id=l>two</p>");
  Select(Doc->Body(), 0, Doc->Body(), 1);
  Sel().ShrinktoText();
  EXPECT_EQ(Sel().EndElement(), Doc->Body()->Last());
  EXPECT_EQ(Sel().EndElement(), TextOf("l"));
  EXPECT_EQ(Sel().EndPos, 4);
  EXPECT_TRUE(Sel().StartElement()->IsText());
  EXPECT_EQ(U8(Sel().Text()), "one\r\ntwo");
}

using PositionTest = DocFixture;
HT_ENGINE_ROLES(PositionTest);

TEST_P(PositionTest, AbsoluteEndsReadBackAsWritten) {
  Config.RegisterElementClass(u"img", &TImageElement::StaticClass());
  Load("<p>ab<b>cd</b><img id=i src=\"none\" width=10 height=10>ef</p>");
  TElement* img = Id("i");
  ASSERT_TRUE(img->Visible());
  ASSERT_TRUE(img->IsReplacedElement());
  ASSERT_TRUE(img->IsLineElement());
  ASSERT_EQ(img->AbsolutePositionDelta(), 1);
  for (int32_t v = 1; v <= 7; ++v) {
    Sel().Clear();
    Sel().SetAbsoluteStart(v);
    Sel().SetAbsoluteEnd(8);
    EXPECT_EQ(Sel().AbsoluteStart(), v) << "start " << v;
    Sel().SetAbsoluteStart(0);
    Sel().SetAbsoluteEnd(v);
    EXPECT_EQ(Sel().AbsoluteEnd(), v) << "end " << v;
  }
  // An end right after the picture stays after it (a position of 6 is the
  // start of "ef").
  Sel().SetAbsoluteEnd(6);
  EXPECT_EQ(Sel().EndElement()->IsText(), true);
  EXPECT_EQ(Sel().EndPos, 1);
}

TEST_P(PositionTest, SaveAndRestore) {
  Load("<p id=a>Hello</p><p id=b>World</p>");
  Sel().Clear();
  Sel().SaveSelection();
  Select(TextOf("a"), 2, TextOf("b"), 3);
  Sel().RestoreSelection();
  EXPECT_TRUE(Sel().Empty());
  EXPECT_EQ(Sel().StartElement(), nullptr);

  Select(TextOf("a"), 2, TextOf("b"), 3);
  Sel().SaveSelection();
  Sel().Clear();
  Sel().RestoreSelection();
  EXPECT_EQ(Sel().StartElement(), TextOf("a"));
  EXPECT_EQ(Sel().StartPos, 2);
  EXPECT_EQ(Sel().EndElement(), TextOf("b"));
  EXPECT_EQ(Sel().EndPos, 3);
}

// Saving a cell selection and restoring it unchanged gives the same selection
// back: the same end cells, their positions and the cell flags.
TEST_P(PositionTest, SavedCellSelectionRestoresAsItWas) {
  const struct {
    const char* Html;
    const char* From;
    const char* To;
  } cases[] = {
      {kGrid, "c02", "c21"},
      {kGrid, "c21", "c02"},
      {kGrid, "c10", "c12"},
      {"<p>x</p><table><tr><td id=a></td><td id=b>y</td></tr></table>", "a", "b"},
      {"<p>x</p><table><tr><td id=a></td><td id=b><img width=5 height=5></td></tr></table>", "a",
       "b"},
      {"<table><tr><td id=a><b>x</b>y</td><td id=b>&nbsp;</td></tr></table>", "a", "b"},
      {"<table><tr><td id=a><table><tr><td>in</td></tr></table></td><td id=b>y</td></tr>"
       "</table>",
       "a", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Html) + " " + c.From + ".." + c.To);
    Load(c.Html);
    Select(Id(c.From), 0, Id(c.To), 1);
    ASSERT_TRUE(Sel().CellMode);
    // One cell: the end brought back to the start cell keeps cell mode.
    if (std::string(c.To) == "c12") Sel().SetEndElement(Id(c.From));
    TElement* s = Sel().StartElement();
    TElement* e = Sel().EndElement();
    const int32_t sp = Sel().StartPos, ep = Sel().EndPos;
    const bool single = Sel().SingleTable;
    Sel().SaveSelection();
    Sel().RestoreSelection();
    EXPECT_EQ(Sel().StartElement(), s);
    EXPECT_EQ(Sel().EndElement(), e);
    EXPECT_EQ(Sel().StartPos, sp);
    EXPECT_EQ(Sel().EndPos, ep);
    EXPECT_TRUE(Sel().CellMode);
    EXPECT_EQ(Sel().SingleTable, single);
  }
}

TEST_P(PositionTest, RestoredCellRangeWithOneEndOutsideTheTable) {
  Load("<p id=p>ab</p><table><tr><td id=x>x</td><td>y</td><td>z</td><td id=w>w</td></tr></table>");
  Select(Id("x"), 0, Id("w"), 1);
  ASSERT_TRUE(Sel().CellMode);
  Sel().SaveSelection();
  // The paragraph grows: the saved start now lies in it, the end in a cell.
  TextOf("p")->SetAndPrepareContent(u"abc");
  Doc->Refresh();
  Sel().RestoreSelection();
  EXPECT_EQ(Sel().StartElement(), TextOf("p"));
  // The end is not lifted to its cell with the text position it had.
  ASSERT_NE(Sel().EndElement(), nullptr);
  if (!Sel().EndElement()->IsText()) {
    EXPECT_LE(Sel().EndPos, 1);
  }
  EXPECT_NE(Sel().EndElement(), Id("x"));
}

TEST_P(PositionTest, SelectedText) {
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"<p>a</p><p>b</p>", "a\r\nb"},
      {"<table><tr><td>a</td><td>b</td></tr></table>", "a b"},
      {"<p>x<br>y</p>", "x\r\ny"},
      {"<ul><li>one</li><li>two</li></ul>", "one\r\ntwo"},
      // The rest of a block after a nested block starts a line of its own.
      {"<div>a<div>b</div>c</div>", "a\r\nb\r\nc"},
      {"<p>a <b>b</b> c</p>", "a b c"},
  };
  for (const Case& c : cases) {
    Load(c.html);
    Sel().SelectAll();
    EXPECT_EQ(U8(Doc->GetSelectedText()), c.text) << c.html;
    EXPECT_TRUE(Sel().AllSelected()) << c.html;
  }
}

TEST_P(PositionTest, ResizeHint) {
  Load("<table id=t style=\"width:400px;border-spacing:0\"><tr>"
       "<td id=c style=\"width:37.5%;padding:0\">a</td><td id=d style=\"padding:0\">b</td>"
       "</tr></table><div id=v style=\"width:120px;height:30px\"></div>");
  ASSERT_FLOAT_EQ(Id("c")->BorderRect().Width(), 150);
  Doc->SizingElement = Id("c");
  EXPECT_EQ(U8(Doc->ResizeHintText()), "37.5%");
  Doc->SizingElement = Id("d");
  EXPECT_EQ(U8(Doc->ResizeHintText()), "250 px");
  Doc->SizingElement = Id("v");
  Id("v")->Flags.include(TElementFlag::efHSizeTracking);
  EXPECT_EQ(U8(Doc->ResizeHintText()), "120 px");
  Id("v")->Flags.exclude(TElementFlag::efHSizeTracking);
  EXPECT_EQ(U8(Doc->ResizeHintText()), "30 px");
  TElement* shown = nullptr;
  Doc->OnShowResizeHint = [&](TElement* E) { shown = E; };
  Doc->DrawResizeHint();
  EXPECT_EQ(shown, Id("v"));
  Doc->SizingElement = nullptr;
}

}  // namespace
}  // namespace ht
