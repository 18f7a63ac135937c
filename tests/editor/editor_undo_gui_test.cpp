// Undo snapshots that hold the edited part only: the keys of a long document
// (typing, Backspace, Delete, Enter, block joins) record the paragraphs they
// change, not the body, and undo and redo give back the body and the caret
// exactly.
#include <QTest>

#include "editor_fixture.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"

namespace httest {
namespace {

using namespace ht;

std::string LongDocument(int Paragraphs, int MarkAt) {
  std::string html;
  for (int i = 0; i < Paragraphs; ++i) {
    html += "<p>Paragraph " + std::to_string(i) + " with <b>some</b> text and a<br>line break";
    html += i == MarkAt ? ".|</p>" : ".</p>";
  }
  return html;
}

struct KeyCase {
  const char* Name;
  std::function<void(THtmlEditor&)> Before;  // the caret placed first
  Qt::Key Key;
};

TEST_F(EditorFixture, UndoOfDeletionKeysInALongDocumentRestoresBodyAndCaret) {
  const int paragraphs = 2000, middle = paragraphs / 2;
  const auto back = [](int N) {
    return [N](THtmlEditor& E) {
      E.CarettoElement(E.Current(), E.Caret.CurrentChar - N, true, false);
    };
  };
  // The caret at the start of the paragraph after the middle one.
  const auto nextStart = [](THtmlEditor& E) {
    TElement* n = E.Current()->NextLineElement();
    E.CarettoElement(n, n->FirstChar(), true, false);
  };
  const std::vector<KeyCase> cases = {
      {"typing", nullptr, Qt::Key_X},
      {"Backspace in a run", nullptr, Qt::Key_Backspace},
      {"Delete in a run", back(3), Qt::Key_Delete},
      {"Enter at a paragraph's end", nullptr, Qt::Key_Return},
      {"Enter in the middle of a paragraph", back(4), Qt::Key_Return},
      {"Delete at a paragraph's end joins", nullptr, Qt::Key_Delete},
      {"Backspace at a paragraph's start joins", nextStart, Qt::Key_Backspace},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    Load(LongDocument(paragraphs, middle));
    if (c.Before) c.Before(*Ed);
    const std::string before = Marked();
    const int32_t states = Ed->History->Count();
    QTest::keyClick(Ed.get(), c.Key, Qt::NoModifier);
    const std::string after = Marked();
    ASSERT_NE(after, before);
    ASSERT_EQ(Ed->History->Count(), states + 1);
    // The snapshot holds a paragraph or two, not the body.
    const THtEditorState& st = Ed->History->Get(Ed->History->Count() - 1);
    EXPECT_LT(st.ElementCode.size(), 400u) << StringToUtf8(st.ElementCode.substr(0, 200));
    EXPECT_NE(st.TagIndex, -1);
    Ed->Undo();
    EXPECT_EQ(Marked(), before);
    Ed->Redo();
    EXPECT_EQ(Marked(), after);
    Ed->Undo();
    EXPECT_EQ(Marked(), before);
  }
}

struct EnterCase {
  const char* Name;
  const char* Html;
  const char* Expected;
};

TEST_F(EditorFixture, EnterUndoesAndRedoesThroughTheBlocksItChanged) {
  const std::vector<EnterCase> cases = {
      {"a split", "<p>x</p><p>a|b</p><p>y</p>", "<p>x</p><p>a</p><p>|b</p><p>y</p>"},
      {"a new paragraph", "<p>x</p><p>ab|</p><p>y</p>", "<p>x</p><p>ab</p><p>|&nbsp;</p><p>y</p>"},
      {"a heading's split", "<p>x</p><h1>a|b</h1>", "<p>x</p><h1>a</h1><h1>|b</h1>"},
      {"a new item", "<ul><li>a|</li></ul><p>y</p>", "<ul><li>a</li><li>|&nbsp;</li></ul><p>y</p>"},
      {"an empty last item leaves the list", "<p>x</p><ul><li>a</li><li>|&nbsp;</li></ul><p>y</p>",
       "<p>x</p><ul><li>a</li></ul><p>|&nbsp;</p><p>y</p>"},
      {"the only empty item takes the list", "<p>x</p><ul><li>|&nbsp;</li></ul><p>y</p>",
       "<p>x</p><p>|&nbsp;</p><p>y</p>"},
      {"inside a b", "<p>x</p><p><b>a|b</b></p>", "<p>x</p><p><b>a</b></p><p><b>|b</b></p>"},
      {"among text runs of a div", "<div>t<p>x</p>u<p>a|b</p>v<p>y</p>w</div>",
       "<div>t<p>x</p>u<p>a</p><p>|b</p>v<p>y</p>w</div>"},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    Load(c.Html);
    const std::string before = Marked();
    QTest::keyClick(Ed.get(), Qt::Key_Return);
    const std::string after = Marked();
    EXPECT_EQ(after, c.Expected);
    // Twice over: the redo step's own snapshot is of the blocks as well.
    for (int round = 0; round < 2; ++round) {
      Ed->Undo();
      EXPECT_EQ(Marked(), before);
      Ed->Redo();
      EXPECT_EQ(Marked(), after);
    }
  }
}

TEST_F(EditorFixture, SnapshotsOfSeveralStepsUndoInTurn) {
  // Enter, typing and a join, one after the other, then each undone and redone.
  Load("<p>x</p><p>ab|cd</p><p>y</p>");
  std::vector<std::string> states{Marked()};
  QTest::keyClick(Ed.get(), Qt::Key_Return);
  states.push_back(Marked());
  QTest::keyClicks(Ed.get(), "zz");
  QTest::keyClick(Ed.get(), Qt::Key_Home);
  // (The caret that undo and redo give back is the one each step found.)
  states.push_back(Marked());
  ASSERT_EQ(states.back(), "<p>x</p><p>ab</p><p>|zzcd</p><p>y</p>");
  QTest::keyClick(Ed.get(), Qt::Key_Backspace);
  states.push_back(Marked());
  ASSERT_EQ(states.back(), "<p>x</p><p>ab|zzcd</p><p>y</p>");
  for (size_t i = states.size() - 1; i > 0; --i) {
    Ed->Undo();
    EXPECT_EQ(Marked(), states[i - 1]);
  }
  EXPECT_FALSE(Ed->CanUndo());
  for (size_t i = 1; i < states.size(); ++i) {
    Ed->Redo();
    EXPECT_EQ(Marked(), states[i]);
  }
}

}  // namespace
}  // namespace httest
