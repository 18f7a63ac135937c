// The print and copy buttons of the editor's toolbars: the print button opens
// the process-wide print preview (PreviewService) on the editor's document and
// shows only while a preview service is installed; the copy button copies the
// selection of its own panel's editor.
#pragma once

#include "editor/items/edit_items.h"

namespace ht {

class THtEditContextPrint : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextPrint, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  // The preview of the editor's document, no extra styles, "Preview", 1200 x 800.
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// Always shown (also beside a picture).
class THtEditContextCopy : public THtEditContextItem {
  HT_CONTEXT_ITEM(THtEditContextCopy)
 public:
  using THtEditContextItem::THtEditContextItem;
  String Render() override;
  // The panel's editor copies, whatever element of the button was clicked.
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

}  // namespace ht
