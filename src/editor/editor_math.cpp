// The formula editor over a "math" element of the document: opened by a double
// click or the equation button, written back when editing ends.
#include <algorithm>

#include "core/base/math.h"
#include "editor/html_editor.h"
#include "editor/math_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "math/math_element.h"

namespace ht {

void THtmlEditor::ShowMathEditor(TElement* Math) {
  if (!Math || !Doc()) return;
  FinalizeEditing();
  // Under the formula's line, kept inside the view.
  const float s = Doc()->Surface().ScaleFactor() > 0 ? Doc()->Surface().ScaleFactor() : 1.0f;
  const double bottom = RoundHalfEven(double(Math->PageY()) + Math->CalcHeight());
  int32_t y = int32_t(RoundHalfEven(bottom * s - OffsetY));
  y = std::max(80, std::min(y, viewport()->height() - 160));
  MathElement = Math;
  MathEditor = std::make_unique<THtMathEditor>(nullptr, &Config());
  MathEditor->hide();
  MathEditor->CanvasClass = CanvasClass;
  MathEditor->SetMathML(Math->GetOuterHTML());
  MathEditor->setParent(viewport());
  MathEditor->setGeometry(0, y - 80, viewport()->width(), 160);
  MathEditor->show();
  MathEditor->setFocus(Qt::OtherFocusReason);
  MathEditor->CaretLineStart();
}

void THtmlEditor::FinishMathEditing() {
  if (!MathEditor) return;
  std::unique_ptr<THtMathEditor> ed = std::move(MathEditor);
  TElement* math = MathElement;
  MathElement = nullptr;
  if (!math || !ed->Doc() || !CanEdit()) return;
  DocChanged(math, THtEditorOperation::eopOther, true);
  // The formula's children: the element keeps its own tag and attributes.
  math->SetInnerHTML(ed->Doc()->InnerCode());
  Refresh(true);
  SetModified(true);
}

}  // namespace ht
