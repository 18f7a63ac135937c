// A formula being edited without a window: keys, undo and redo.
#include "math/math_edit_session.h"

#include <utility>

namespace ht {

// Runs keyboard, click and undo commands on a formula held as one document. An edit first puts the
// MathML text and caret index on the undo stack, then changes the formula; undo and redo build a
// new document from such a snapshot. Element pointers into the old tree therefore end with each
// rebuild.
TMathEditSession::TMathEditSession(const THtCanvasClass* CanvasClass, String MathML)
    : FCanvasClass(CanvasClass) {
  Rebuild(std::move(MathML));
  FDoc->CaretStart();
}

std::unique_ptr<TMathDocument> TMathEditSession::Build(String MathML) const {
  auto d = std::make_unique<TMathDocument>(std::move(MathML));
  // Every document of an edit shows its empty slots, the restored ones too.
  d->EditorMode = true;
  d->Color = 0xFF000000;
  d->Calc(FCanvasClass);
  return d;
}

void TMathEditSession::Rebuild(String MathML) {
  FDoc = Build(std::move(MathML));
}

// The caret is kept as an index, since the element it points to is freed when Restore swaps in a
// new tree.
TMathEditSession::TSnapshot TMathEditSession::Snapshot() const {
  return TSnapshot{FDoc->MathML(), FDoc->AbsoluteCaretPosition()};
}

void TMathEditSession::Restore(const TSnapshot& S) {
  Rebuild(S.MathML);
  FDoc->SetAbsoluteCaretPosition(S.Caret);
}

void TMathEditSession::PushState() {
  FUndo.push_back(Snapshot());
  FRedo.clear();
}

void TMathEditSession::SetMathML(String MathML) {
  // Built before PushState, so an exception out of Build leaves the document and both stacks as
  // they were.
  std::unique_ptr<TMathDocument> d = Build(std::move(MathML));
  PushState();
  FDoc = std::move(d);
  FDoc->CaretStart();
}

void TMathEditSession::Reset(String MathML) {
  Rebuild(std::move(MathML));
  FDoc->CaretStart();
}

void TMathEditSession::Type(StringView S) {
  // Tested before PushState: typing nothing, or without a caret, adds no undo step and keeps the
  // redo stack.
  if (!FDoc->Current() || S.empty()) return;
  PushState();
  FDoc->AddString(S);
}

void TMathEditSession::Insert(StringView S) {
  TMathElement* e = FDoc->Current();
  if (!e || S.empty()) return;
  PushState();
  e->InsertMath(S, FDoc->Caret.CharPos);
}

bool TMathEditSession::Key(StringView Name) {
  if (Name == u"Left") {
    FDoc->CaretPrevious();
  } else if (Name == u"Right") {
    FDoc->CaretNext();
  } else if (Name == u"Home") {
    FDoc->CaretStart();
  } else if (Name == u"End") {
    FDoc->CaretEnd();
  } else if (Name == u"Up" || Name == u"Down") {
    CaretVertical(Name == u"Down");
  } else if (Name == u"Delete" || Name == u"Backspace") {
    if (!FDoc->Current()) return true;
    PushState();
    if (Name == u"Delete")
      FDoc->DeleteCurrentChar();
    else
      FDoc->DeletePreviousChar();
  } else {
    return false;
  }
  return true;
}

void TMathEditSession::CaretVertical(bool Down) {
  TMathElement* p = FDoc->Current();
  TMathElement* q = p ? p->Parent() : nullptr;
  // A caret in a token climbs to its row first: from an mi in a numerator's mrow, p becomes that
  // mrow, index 0 under the mfrac, so Down gives 1 and Up gives -1, which moves nothing.
  if (q && q->Tag() == u"mrow") {
    p = q;
    q = p->Parent();
  }
  if (!q) return;
  const int32_t at = p->NodeIndex();
  int32_t to = -1;
  if (q->Tag() == u"mfrac")
    to = Down ? (at == 0 ? 1 : -1) : (at == 1 ? 0 : -1);
  else if (q->Tag() == u"msubsup")
    to = Down ? (at == 2 ? 1 : -1) : (at == 1 ? 2 : -1);
  if (TMathElement* target = to >= 0 ? q->GetElement(to) : nullptr) FDoc->CarettoStartOf(target);
}

void TMathEditSession::Click(float X, float Y) {
  FDoc->Click(X, Y);
}

void TMathEditSession::Undo() {
  if (FUndo.empty()) return;
  // Not PushState, which would empty the redo stack.
  FRedo.push_back(Snapshot());
  // Moved out because pop_back destroys the entry before Restore reads it.
  const TSnapshot s = std::move(FUndo.back());
  FUndo.pop_back();
  Restore(s);
}

void TMathEditSession::Redo() {
  if (FRedo.empty()) return;
  FUndo.push_back(Snapshot());
  const TSnapshot s = std::move(FRedo.back());
  FRedo.pop_back();
  Restore(s);
}

}  // namespace ht
