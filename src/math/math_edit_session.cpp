// A formula being edited without a window: keys, undo and redo.
#include "math/math_edit_session.h"

#include <utility>

namespace ht {

TMathEditSession::TMathEditSession(const THtCanvasClass* CanvasClass, String MathML)
    : FCanvasClass(CanvasClass) {
  Rebuild(std::move(MathML));
  FDoc->CaretStart();
}

void TMathEditSession::Rebuild(String MathML) {
  FDoc = std::make_unique<TMathDocument>(std::move(MathML));
  // Every document of an edit shows its empty slots, the restored ones too.
  FDoc->EditorMode = true;
  FDoc->Color = 0xFF000000;
  FDoc->Calc(FCanvasClass);
}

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
  PushState();
  Rebuild(std::move(MathML));
  FDoc->CaretStart();
}

void TMathEditSession::Type(StringView S) {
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

void TMathEditSession::Click(float X, float Y) {
  FDoc->Click(X, Y);
}

void TMathEditSession::Undo() {
  if (FUndo.empty()) return;
  FRedo.push_back(Snapshot());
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
