// THtMathEditor: the control a formula is edited in. It owns its formula (a
// TMathEditSession: the document in editor mode, the caret, the undo and redo
// stacks of MathML snapshots with the caret index of each), paints it centred
// above the equation toolbar docked at its bottom edge, paints its own caret,
// takes keys through the editors' key table, the platform input method's text
// and clicks on the formula, and
// pastes "MathML" from the clipboard in place of the whole formula. The
// control has no selection: copy and cut leave clipboard and formula alone.
// GUI thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <cstdint>
#include <memory>

#include "core/base/string.h"

class QInputMethodEvent;
class QTimer;

namespace ht {

class THtCanvasClass;
class THtEditContextPanel;
class THtEngineConfig;
class TMathDocument;
class TMathEditSession;
class TMathElement;

class THtMathEditor : public QAbstractScrollArea {
 public:
  // Config: the engine configuration of the toolbar's views (null: the main one).
  explicit THtMathEditor(QWidget* Parent = nullptr, THtEngineConfig* Config = nullptr);
  ~THtMathEditor() override;

  // The formula's text; setting it builds a new formula (the caret at its
  // start, the stacks kept).
  String MathML() const;
  void SetMathML(StringView Value);

  // The formula being edited; null until MathML is set.
  TMathDocument* Doc() const;
  // The toolbar, made on the first paint with a parent; null before.
  THtEditContextPanel* ToolBar() const { return FToolBar.get(); }
  // Measures the formula; null: DefaultCanvasClass. Set it before MathML.
  const THtCanvasClass* CanvasClass = nullptr;
  // The editing keys act only while it is true.
  bool CanEdit = true;

  // --- caret
  TMathElement* Current() const;
  int32_t CurrentChar() const;
  void CarettoElement(TMathElement* M, int32_t CaretPos);
  void UpdateCaret();
  void CaretNext();
  void CaretPrevious();
  void CaretLineStart();
  void CaretLineEnd();
  void CarettoStartOf(TMathElement* M);
  void CaretUp();
  void CaretDown();
  // The caret in control pixels (empty without a caret).
  QRect CaretRect() const { return FCaretRect; }
  // The text an input method is composing, shown underlined at the caret until
  // it is committed (typed into the formula) or dropped.
  String PreeditText() const { return FPreedit; }
  // What the input method asks: enabled while the formula can be edited, the
  // caret's rectangle (its window goes there), no surrounding text.
  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

  // --- editing: each change is one undo step
  void TypeChar(StringView C);
  void DoDelete();
  void DoBackspace();
  // A MathML snippet (a "math" element with the template inside) at the caret.
  void InsertMath(StringView MathML);
  // The formula becomes the clipboard's "MathML" (nothing without it).
  void PastefromClipboard();
  // Without a selection these do nothing.
  void CopySelectiontoClipboard() {}
  void CutSelectiontoClipboard() {}
  void DeleteSelection() {}
  void SelectAll() {}
  void ResetSelection() {}
  // The formula as it is now on the undo stack; empties the redo stack.
  void PushState();
  void Undo();
  void Redo();
  size_t UndoCount() const;
  size_t RedoCount() const;

  // A key as a virtual key code with its character (0: none) and the
  // shift-state bits; Key is 0 afterwards.
  void KeyDown(int32_t& Key, String KeyChar, uint32_t Shift);
  void KeyPress(StringView KeyChar);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  // The platform input method: committed text is typed character by character
  // (each an undo step, as keys are), composed text is shown at the caret.
  void inputMethodEvent(QInputMethodEvent* Event) override;

 private:
  void CreateToolBar();
  void DockToolBar();
  int32_t ToolBarHeight() const;
  void UpdateCaretRect();
  // A caret key of the formula session ("Left", "Home", "Up", ...).
  void MoveCaret(StringView Key);
  void Changed();

  THtEngineConfig* FConfig;
  std::unique_ptr<TMathEditSession> FSession;
  std::unique_ptr<THtEditContextPanel> FToolBar;
  QRect FCaretRect;
  String FPreedit;
  QTimer* FBlinkTimer;
  bool FCaretBlinkOn = true;
};

}  // namespace ht
