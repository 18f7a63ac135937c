// Undo and redo under short random edit sequences: a fixed generator draws a
// few thousand lists of caret placements, clicks, typed keys, deletions,
// Enter, tagging and formatting commands on small documents; after each list,
// undoing everything gives back the HTML the list started from and redoing
// everything the HTML it ended with. A failing list is printed with its seed
// so it can be replayed alone.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <random>
#include <sstream>

#include "editor_fixture.h"

namespace httest {
namespace {

using namespace ht;

const char* const kPages[] = {
    "<p id=a>one <b>two</b> three</p><p>four<br>five</p>",
    "<ul><li>a</li><li>b <i>c</i></li></ul><p>tail</p>",
    "<table><tbody><tr><td>x</td><td>y</td></tr><tr><td>z</td><td>w</td></tr></tbody></table>"
    "<p>after</p>",
    "<p>a\xF0\x9F\x98\x80" "b c</p><div><p>in div</p><span>s</span></div>",
    "<p>&nbsp;</p><h1>Head</h1><p>x<img width=10 height=10>y</p>",
    "<blockquote><p>q1</p><p>q2</p></blockquote><p>x <u>y</u></p>",
};

struct RandomOps : EditorFixture {
  std::mt19937 Rng;
  std::ostringstream Log;

  int Draw(int N) { return int(Rng() % uint32_t(N)); }

  void Key(int K, Qt::KeyboardModifiers Mods, const char* Text) {
    QKeyEvent e(QEvent::KeyPress, K, Mods, QString::fromLatin1(Text));
    QApplication::sendEvent(Ed.get(), &e);
    QKeyEvent r(QEvent::KeyRelease, K, Qt::NoModifier, QString::fromLatin1(Text));
    QApplication::sendEvent(Ed.get(), &r);
  }

  void SelectForward(int Length) {
    const int32_t from = std::max(0, Ed->AbsoluteCaretPosition());
    Doc().Selection.SetAbsoluteStart(from);
    Doc().Selection.SetAbsoluteEnd(from + 1 + Length);
  }

  void Click(int Arg) {
    const int w = Ed->viewport()->width(), h = Ed->viewport()->height();
    const QPointF p(double((Arg & 15) * w / 16), double((Arg >> 4) * h / 64));
    QMouseEvent down(QEvent::MouseButtonPress, p, Ed->viewport()->mapToGlobal(p), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Ed->viewport(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, p, Ed->viewport()->mapToGlobal(p), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Ed->viewport(), &up);
  }

  // One operation; every change it makes is recorded.
  void Step() {
    const int op = Draw(12), arg = Draw(256);
    Log << op << ':' << arg << ' ';
    switch (op) {
      case 0:
        Ed->SetAbsoluteCaretPosition(arg % 40);
        Ed->UpdateCaret();
        break;
      case 1:
        Click(arg);
        break;
      case 2: {
        static const char16_t kKeys[] = u"ab x.-1";
        Ed->AddChar(kKeys[arg % 7]);
        break;
      }
      case 3:
        Key(Qt::Key_Delete, Qt::NoModifier, "");
        break;
      case 4:
        Key(Qt::Key_Backspace, (arg & 1) ? Qt::ControlModifier : Qt::NoModifier,
            (arg & 1) ? "" : "\b");
        break;
      case 5:
        Key(Qt::Key_Return, (arg & 1) ? Qt::ShiftModifier : Qt::NoModifier, "\r");
        break;
      case 6:
        SelectForward(arg & 15);
        Ed->DeleteSelection(true, true, true);
        Doc().Selection.Clear();
        break;
      case 7: {
        SelectForward(arg & 7);
        static const char16_t* const kTags[] = {u"b", u"i", u"u", u"strong"};
        // Tagging records nothing of its own: its callers record the selection.
        Ed->DocChanged(Doc().Selection.Empty() ? Ed->Current() : Doc().Selection.TopElement(),
                       THtEditorOperation::eopOther, true);
        if (arg & 0x80)
          Ed->UntagSelection(kTags[(arg >> 4) & 3], u"");
        else
          Ed->TagSelection(kTags[(arg >> 4) & 3], u"");
        Doc().Selection.Clear();
        break;
      }
      case 8:
        if (arg & 1) SelectForward((arg >> 1) & 7);
        switch ((arg >> 4) % 6) {
          case 0: Ed->TextStyle.SetBold(!Ed->TextStyle.Bold()); break;
          case 1: Ed->SetAlignment(u"right"); break;
          case 2: Ed->SetHeaderLevel(arg & 3); break;
          case 3: Ed->SetListStyle(u"ul", u""); break;
          case 4: Ed->IncreaseIdent(); break;
          case 5: Ed->DecreaseIdent(); break;
        }
        Doc().Selection.Clear();
        break;
      case 9:
        Ed->CaretNext();
        break;
      case 10:
        Ed->CaretPreviousWord();
        break;
      case 11:
        Key(Qt::Key_Down, Qt::NoModifier, "");
        break;
    }
  }
};

TEST_F(RandomOps, UndoAllAndRedoAllGiveBackBothEnds) {
  const int kLists = 2500;
  int failures = 0;
  for (int seed = 1; seed <= kLists && failures < 5; ++seed) {
    Rng.seed(uint32_t(seed));
    Log.str("");
    Load(kPages[Draw(int(std::size(kPages)))]);
    Ed->CaretStart();
    Ed->History->Clear();
    Ed->RedoHistory->Clear();
    const std::string start = BodyHtml();
    // At most 30 snapshots are kept: a short list never reaches that.
    const int steps = 1 + Draw(8);
    for (int i = 0; i < steps; ++i) Step();
    const std::string end = BodyHtml();
    while (Ed->CanUndo()) Ed->Undo();
    const std::string undone = BodyHtml();
    while (Ed->CanRedo()) Ed->Redo();
    const std::string redone = BodyHtml();
    if (undone != start || redone != end) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " ops " << Log.str() << "\nstart  " << start
                    << "\nend    " << end << "\nundone " << undone << "\nredone " << redone;
    }
  }
}

}  // namespace
}  // namespace httest
