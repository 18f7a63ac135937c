// The editor's side of template variables: the function menu, wrapping an expression in a
// function, and the display text the layout asks the editor for. Apart from the store so
// that the store needs nothing of the editor.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <vector>

#include "core/html/html_encode.h"
#include "core/templates/template.h"
#include "editor/model/template_storage.h"
#include "editor/state/html_editor.h"
#include "layout/document/element.h"
#include "platform/qt/qt_strings.h"

namespace ht {

void THtTemplateStorage::CreateFunctionMenu(QMenu* AMenu) const {
  if (!AMenu) return;
  std::vector<String> names = TemplateFunctionNames();
  std::sort(names.begin(), names.end());
  for (const String& name : names) {
    auto* a = new QAction(ToQString(name), AMenu);
    // The connection ends with the editor: a menu kept longer does nothing.
    QObject::connect(a, &QAction::triggered, fEditor,
                     [ed = fEditor, name] { ed->Templates->WrapInFunction(name); });
    AMenu->addAction(a);
  }
}

void THtTemplateStorage::WrapInFunction(StringView Name) const {
  TElement* cur = fEditor->Current();
  TElement* x = cur ? static_cast<TElement*>(cur->UpTo(u"xtemplate")) : nullptr;
  if (!x || !fEditor->CanEdit()) return;
  fEditor->DocChanged(x, THtEditorOperation::eopOther, true);
  const String name = HTMLEncode(Name);
  x->SetInnerHTML(u"{{#" + name + u"}}" + x->GetInnerHTML() + u"{{/" + name + u"}}");
  fEditor->Refresh(true);
}

String THtmlEditor::DoGetParam(TElement* Element, StringView Param) {
  String s = THtPanel::DoGetParam(Element, Param);
  if (!s.empty() || !Templates) return s;
  return Templates->DisplayText(Param, fTemplateMode);
}

}  // namespace ht
