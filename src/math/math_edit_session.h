// A formula being edited without a window: the document (in editor mode,
// measured with one canvas class), its caret, the named caret and editing
// keys, and the undo and redo stacks of MathML snapshots with the caret index
// of each. The formula editor control and the command-line driver build on it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "math/math_element.h"

namespace ht {

class THtCanvasClass;

class TMathEditSession {
 public:
  // The formula of MathML, measured with CanvasClass, the caret at its start.
  TMathEditSession(const THtCanvasClass* CanvasClass, String MathML);

  TMathDocument& Doc() noexcept { return *FDoc; }
  const TMathDocument& Doc() const noexcept { return *FDoc; }

  // The formula becomes MathML (one undo step), the caret at its start. Text
  // the XML reader refuses raises its error and changes nothing.
  void SetMathML(String MathML);
  // The formula becomes MathML, the caret at its start; the stacks stay.
  void Reset(String MathML);
  // Typing at the caret (one undo step).
  void Type(StringView S);
  // A MathML snippet (or plain text) at the caret (one undo step).
  void Insert(StringView S);
  // "Left", "Right", "Home", "End", "Up", "Down", "Delete", "Backspace"; false
  // for another name. Up and Down move between a fraction's numerator and
  // denominator and between the super- and subscript of an msubsup.
  bool Key(StringView Name);
  // A click in the formula's coordinates.
  void Click(float X, float Y);
  // Back to the snapshot before the last edit; nothing on an empty stack.
  void Undo();
  void Redo();
  // The stacks hold a snapshot per edit, without a limit.
  size_t UndoCount() const noexcept { return FUndo.size(); }
  size_t RedoCount() const noexcept { return FRedo.size(); }
  // The current state as a snapshot, before an edit; empties the redo stack.
  void PushState();

 private:
  struct TSnapshot {
    String MathML;
    int32_t Caret = 0;
  };
  TSnapshot Snapshot() const;
  // A new document from the snapshot's text, in editor mode and measured, the
  // caret at the snapshot's index.
  void Restore(const TSnapshot& S);
  std::unique_ptr<TMathDocument> Build(String MathML) const;
  void Rebuild(String MathML);
  void CaretVertical(bool Down);

  const THtCanvasClass* FCanvasClass;
  std::unique_ptr<TMathDocument> FDoc;
  std::vector<TSnapshot> FUndo, FRedo;
};

}  // namespace ht
