// The formula editor's toolbar: the equation items, docked along its bottom
// edge. Kept apart from the control, so the items (which insert into the
// control) and the control do not need each other.
#include <memory>

#include "controls/toolbars/edit_context.h"
#include "editor/formula/math_editor.h"
#include "editor/formula/math_items.h"

namespace ht {

void THtMathEditor::CreateToolBar() {
  FToolBar = std::make_unique<THtEditContextPanel>(QtEditorRef(this), nullptr, FConfig);
  FToolBar->Scale = 1.0f;
  for (CHtEditContextItem c : MathToolbarItems()) FToolBar->Add(c);
  FToolBar->ShowOn(this, THtEditContextPanel::TDock::alBottom);
  DockToolBar();
}

}  // namespace ht
