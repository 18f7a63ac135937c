#include <gtest/gtest.h>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/line_blocks.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

struct LineBlocksTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  THtLineBlocks Blocks;

  void SetUp() override {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  }
  // A text block over all of E's content.
  THtLineBlock* TextBlock(TElement* E, int32_t Line = 0) {
    THtLineBlock* b = Blocks.CreateBlock(E);
    b->Start = 1;
    b->Count = int32_t(E->Content().size());
    b->Line = Line;
    b->Flags.include(THtTextRunFlag::trfText);
    if (E->Content() == u" ") b->Flags.include(THtTextRunFlag::trfSpace);
    return b;
  }
  THtLineBlock* Marker(TElement* E, THtTextRunFlag F) {
    THtLineBlock* b = Blocks.CreateBlock(E);
    b->Flags.include(F);
    return b;
  }
  static void Chain(std::initializer_list<THtLineBlock*> L) {
    THtLineBlock* prev = nullptr;
    for (THtLineBlock* b : L) {
      if (prev) prev->SetNextBlock(b);
      prev = b;
    }
  }
};
HT_ENGINE_ROLES(LineBlocksTest);

TEST_P(LineBlocksTest, LinkingKeepsBothDirections) {
  Doc->Parse(u"<p>a b c</p>");
  TElement* t = Doc->Body()->Element(0)->Element(0);
  THtLineBlock* a = TextBlock(t);
  THtLineBlock* b = TextBlock(t);
  THtLineBlock* c = TextBlock(t);
  Chain({a, b, c});
  EXPECT_EQ(b->PreviousBlock(), a);
  EXPECT_EQ(c->PreviousBlock(), b);
  a->SetNextBlock(c);  // b is left out
  EXPECT_EQ(b->PreviousBlock(), nullptr);
  EXPECT_EQ(c->PreviousBlock(), a);
  a->SetNextBlock(b);
  b->SetNextBlock(c);
  b->RemoveFromFlow();
  EXPECT_EQ(a->NextBlock(), c);
  EXPECT_EQ(c->PreviousBlock(), a);
  EXPECT_EQ(b->NextBlock(), nullptr);
  try {
    a->SetNextBlock(a);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(U8(e.Message()), "Assertion failure");
  }
}

TEST_P(LineBlocksTest, FreedBlocksLeaveTheirChain) {
  Doc->Parse(u"<p>x</p>");
  TElement* t = Doc->Body()->Element(0)->Element(0);
  THtLineBlock* a = TextBlock(t);
  auto middle = std::make_unique<THtLineBlock>(t);
  THtLineBlock* c = TextBlock(t);
  Chain({a, middle.get(), c});
  middle.reset();
  EXPECT_EQ(a->NextBlock(), c);
  EXPECT_EQ(c->PreviousBlock(), a);
}

TEST_P(LineBlocksTest, WordAcrossAnInlineElement) {
  Doc->Parse(u"<p>wo<b>rd</b> next</p>");
  TElement* p = Doc->Body()->Element(0);
  TElement* wo = p->Element(0);
  TElement* b = p->Element(1);
  TElement* rd = b->Element(0);
  TElement* next = p->Element(2);
  ASSERT_EQ(U8(next->Content()), " next");
  THtLineBlock* w1 = TextBlock(wo);
  THtLineBlock* bs = Marker(b, THtTextRunFlag::trfInlineStart);
  THtLineBlock* w2 = TextBlock(rd);
  THtLineBlock* be = Marker(b, THtTextRunFlag::trfInlineEnd);
  THtLineBlock* sp = TextBlock(next);
  sp->Count = 1;
  sp->Flags.include(THtTextRunFlag::trfSpace);
  THtLineBlock* nx = TextBlock(next);
  nx->Start = 2;
  nx->Count = 4;
  Chain({w1, bs, w2, be, sp, nx});

  THtWord w;
  ASSERT_TRUE(w1->GetWord(w));
  EXPECT_EQ(w.StartBlock, w1);
  EXPECT_EQ(w.EndBlock, be);
  EXPECT_EQ(U8(w.Text()), "word");
  ASSERT_TRUE(w2->GetWord(w));
  EXPECT_EQ(w.StartBlock, w1);
  EXPECT_EQ(U8(w.Text()), "word");
  EXPECT_FALSE(sp->GetWord(w));  // a space is no word
  ASSERT_TRUE(nx->GetWord(w));
  EXPECT_EQ(U8(w.Text()), "next");
}

TEST_P(LineBlocksTest, KindsAndGeometry) {
  Doc->Parse(u"<p>Ёж 42</p><div style='position:absolute'>a</div>");
  TElement* t = Doc->Body()->Element(0)->Element(0);
  THtLineBlock* b = TextBlock(t);
  b->Count = 2;
  EXPECT_TRUE(b->IsLetters());
  EXPECT_FALSE(b->IsNumbers());
  EXPECT_EQ(U8(b->Text()), "Ёж");
  EXPECT_EQ(b->LastChar(), 2);
  THtLineBlock* n = TextBlock(t);
  n->Start = 4;
  n->Count = 2;
  EXPECT_TRUE(n->IsNumbers());
  EXPECT_FALSE(n->IsLetters());
  n->Flags.include(THtTextRunFlag::trfHidden);
  EXPECT_EQ(n->VisibleLength(), 0);

  THtLineBlock* box = Blocks.CreateBlock(Doc->Body()->Element(1));
  EXPECT_TRUE(box->Flags.contains(THtTextRunFlag::trfBlock));
  EXPECT_TRUE(box->Flags.contains(THtTextRunFlag::trfOutofFlow));
  EXPECT_FALSE(box->InFlow());

  b->Left = 10;
  b->Top = 20;
  b->LogicalWidth = 30;
  b->LogicalHeight = 5;
  EXPECT_EQ(b->R(), (TRectF{10, 20, 40, 25}));
  t->Flags.include(TElementFlag::efVertical);
  EXPECT_EQ(b->X(), 20);
  EXPECT_EQ(b->XSize(), 5);
  // Across the line (x) from Top, along it (y) from Left.
  EXPECT_EQ(b->R(), (TRectF{20, 10, 25, 40}));
  t->Flags.exclude(TElementFlag::efVertical);
}

// A laid-out paragraph of two soft-wrapped lines, a forced break and a third
// line: the runs' laid-out text, the text of a whole line, the start of the
// line and of the paragraph, and the run nearest to a document x.
TEST_P(LineBlocksTest, LineQueriesOfALaidOutParagraph) {
  // 16 px letters 8 wide, spaces 4: "aaaa bbbb " is 72, with "cccc" 104 > 100.
  Doc->Parse(
      u"<body style='margin:8px'><p style='width:100px;margin:0;text-transform:uppercase'>"
      u"aaaa bbbb cccc dddd<br>eeee</p></body>");
  Doc->CalcSize(800, 600);
  TElement* p = Doc->Body()->Element(0);
  auto* t = p->Element(0);
  auto block = [&](TElement* E, StringView Word) -> THtLineBlock* {
    for (int32_t i = 0; i < E->LineBlocks.Count(); ++i)
      if (E->LineBlocks.GetBlock(i)->DisplayText() == Word) return E->LineBlocks.GetBlock(i);
    return nullptr;
  };
  THtLineBlock* a = block(t, u"AAAA");
  THtLineBlock* b = block(t, u"BBBB");
  THtLineBlock* d = block(t, u"DDDD");
  ASSERT_TRUE(a && b && d);
  // The laid-out (transformed) text; Text reads the same run.
  EXPECT_EQ(U8(d->DisplayText()), "DDDD");
  ASSERT_EQ(d->Line, 1);
  EXPECT_EQ(d->LineStart()->DisplayText(), u"CCCC");
  EXPECT_EQ(U8(d->FullLineText()), "CCCC DDDD");
  // Back over the soft wrap to the paragraph's first run.
  EXPECT_EQ(d->WrappedLineStart(), a);
  THtLineBlock* br = p->Element(1)->FirstRun();
  ASSERT_TRUE(br && br->IsLineBreak());
  EXPECT_EQ(U8(br->DisplayText()), "");
  THtLineBlock* e = block(p->Element(2), u"EEEE");
  ASSERT_NE(e, nullptr);
  // Not back past the line break.
  EXPECT_EQ(e->WrappedLineStart(), e);
  EXPECT_EQ(U8(e->FullLineText()), "EEEE");
  // Document x: the paragraph's content starts at 8. Left of the first run, on a
  // run (bbbb spans 36 to 68 in the paragraph), beyond every run of the element.
  EXPECT_EQ(d->Nearestto(0), a);
  EXPECT_EQ(d->Nearestto(8 + 40), b);
  EXPECT_EQ(a->Nearestto(8 + 500), d);
}

// The widths a flow measures for a replaced owner of a given width are capped
// at that width: the maximum always, the minimum unless the width depends on
// the container (an owner of another kind, or of no width, keeps them).
TEST_P(LineBlocksTest, AReplacedOwnersWidthCapsItsContentWidths) {
  Doc->Parse(
      u"<p>aaaaaaaaaaaaaaaaaaaa</p><input id=a style='width:50px'><input id=b style='width:10%'>"
      u"<input id=c style='width:auto'><span id=d style='width:50px'>x</span>");
  Doc->CalcSize(800, 600);
  TElement* text = Doc->Body()->Element(0)->Element(0);
  struct Case {
    const char16_t* Id;
    float Max, Min;
  } cases[] = {{u"a", 50, 50}, {u"b", 80, 200}, {u"c", 200, 200}, {u"d", 200, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Id));
    TElement* owner = Doc->GetElementbyId(c.Id);
    ASSERT_NE(owner, nullptr);
    TFlow flow(owner);
    flow.Reset();
    THtLineBlock* b = TextBlock(text);
    b->LogicalWidth = 200;
    flow.AddBlock(b);
    flow.UpdateMinMax();
    EXPECT_EQ(flow.MaxContentWidth, c.Max);
    EXPECT_EQ(flow.MinWidth, c.Min);
    b->RemoveFromFlow();
  }
}

TEST_P(LineBlocksTest, LineLookup) {
  Doc->Parse(u"<p>one two three</p>");
  TElement* t = Doc->Body()->Element(0)->Element(0);
  THtLineBlock* l0 = TextBlock(t, 0);
  THtLineBlock* l1 = TextBlock(t, 1);
  TextBlock(t, 2);
  Chain({l0, l1});
  EXPECT_EQ(Blocks.GetLineBlock(1), l1);
  EXPECT_EQ(Blocks.GetLineBlock(3), nullptr);
  EXPECT_EQ(Blocks.Count(), 3);
  Blocks.Clear();
  EXPECT_EQ(Blocks.Count(), 0);
}

// The list against a plain vector of the same operations: one block (held
// directly), growth into an array, moves both ways, deletes, truncation and
// insertion in the middle; the chain through the blocks stays whole.
TEST_P(LineBlocksTest, ListKeepsItsOrderThroughEveryOperation) {
  Doc->Parse(u"<p>one two three</p>");
  TElement* t = Doc->Body()->Element(0)->Element(0);
  std::vector<THtLineBlock*> want;
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(Blocks.Count(), int32_t(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(Blocks.GetBlock(int32_t(i)), want[i]);
      EXPECT_EQ(Blocks.IndexOf(want[i]), int32_t(i));
    }
  };
  want.push_back(TextBlock(t, 0));
  check("one");
  Blocks.Delete(0);
  want.clear();
  check("none");
  for (int32_t i = 0; i < 9; ++i) want.push_back(TextBlock(t, i));
  check("nine");
  for (size_t i = 1; i < want.size(); ++i) want[i - 1]->SetNextBlock(want[i]);
  const struct {
    const char* Step;
    int32_t From, To;
  } moves[] = {{"forward", 1, 6}, {"back", 7, 0}, {"to the end", 0, 8}, {"in place", 4, 4}};
  for (const auto& m : moves) {
    Blocks.Move(m.From, m.To);
    THtLineBlock* b = want[size_t(m.From)];
    want.erase(want.begin() + m.From);
    want.insert(want.begin() + m.To, b);
    check(m.Step);
  }
  THtLineBlock* before = want[5]->PreviousBlock();
  THtLineBlock* after = want[5]->NextBlock();
  ASSERT_TRUE(before && after);
  Blocks.Delete(5);
  want.erase(want.begin() + 5);
  check("delete");
  // The freed block left the chain: its neighbours in the chain are joined.
  EXPECT_EQ(before->NextBlock(), after);
  want.insert(want.begin() + 2, Blocks.InsertBlock(2, t));
  check("insert");
  Blocks.Truncate(3);
  want.resize(3);
  check("truncate");
  want.push_back(TextBlock(t, 7));
  check("append after truncate");
  Blocks.Truncate(0);
  want.clear();
  check("empty");
  want.push_back(TextBlock(t, 1));
  check("again");
}

}  // namespace
}  // namespace ht
