// The formula editor over a "math" element of the document: opened by a double
// click or the equation button as a band across the view, written back into
// the element when editing ends.
#include <QScrollBar>
#include <algorithm>

#include "core/base/math.h"
#include "editor/formula/math_editor.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "math/math_element.h"

namespace ht {

namespace {
constexpr int32_t kBandHeight = 160;
// The band starts this far above the formula's bottom.
constexpr int32_t kBandAbove = 80;
}  // namespace

void THtmlEditor::ShowMathEditor(TElement* Math) {
  if (!Math || !Doc()) return;
  // The open formula goes back first (and every floating toolbar hides).
  FinalizeEditing();
  THtDocument* d = Doc();
  if (!d || Math->Document() != d) return;
  // The formula's bottom in the view, kept where the whole band shows.
  const float s = d->Surface().ScaleFactor() > 0 ? d->Surface().ScaleFactor() : 1.0f;
  const double bottom = RoundHalfEven(double(Math->PageY()) + Math->CalcHeight());
  int32_t y = int32_t(RoundHalfEven(bottom * s - OffsetY));
  y = std::max(kBandAbove, std::min(y, viewport()->height() - kBandHeight));
  // In content pixels: the band scrolls with the document.
  MathEditorTop = y + verticalScrollBar()->value() - kBandAbove;
  MathElement = Math;
  MathEditor = std::make_unique<THtMathEditor>(nullptr, &Config());
  MathEditor->hide();
  MathEditor->CanvasClass = CanvasClass;
  MathEditor->SetMathML(Math->GetOuterHTML());
  MathEditor->setParent(viewport());
  PlaceMathEditor();
  MathEditor->show();
  MathEditor->setFocus(Qt::OtherFocusReason);
  MathEditor->CaretLineStart();
}

void THtmlEditor::PlaceMathEditor() {
  if (!MathEditor) return;
  MathEditor->setGeometry(0, MathEditorTop - verticalScrollBar()->value(), viewport()->width(),
                          kBandHeight);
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
