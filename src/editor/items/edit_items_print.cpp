#include "editor/items/edit_items_print.h"

#include "controls/preview/preview_service.h"
#include "core/html/html_encode.h"
#include "editor/state/html_editor.h"

namespace ht {

bool THtEditContextPrint::IsApplicable(const THtEditorRef&, bool) {
  return PreviewService() != nullptr;
}

String THtEditContextPrint::Render() {
  Id = u"print";
  return u"<div id=\"print\" class=\"ecbutton fade\" title=\"" +
         HTMLEncodeAttr(Translate(u"printbtn_hint", u"Print") + u" (p)") +
         u"\" style=\"width:16px;height:18px\"><svg xmlns=\"http://www.w3.org/2000/svg\" "
         u"width=\"16\" height=\"16\" viewBox=\"0 0 16 16\"><path stroke=\"windowtext\" "
         u"d=\"M4.5 6V1.5h7V6M4.5 12.5h-3v-6h13v6h-3M4.5 9.5h7v5h-7z\"/></svg></div>";
}

void THtEditContextPrint::OnClick(TElement*, THtMouseButton, uint32_t) {
  // The service stays held while its modal window runs.
  const std::shared_ptr<IHtPreview> p = PreviewService();
  THtmlEditor* ed = Editor();
  if (p && ed && ed->Doc()) p->Show(ed->Doc(), u"", u"Preview", 1200, 800);
}

String THtEditContextCopy::Render() {
  Id = u"copy";
  return u"<div id=\"copy\" class=\"ecbutton fade\" style=\"width: 17px\"><svg "
         u"xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\" "
         u"fill=\"none\" stroke=\"windowtext\"><path d=\"M5.5 3.5v-2h9v10h-2\"/><path "
         u"d=\"M1.5 4.5h10v10h-10z\"/></svg></div>";
}

void THtEditContextCopy::OnClick(TElement*, THtMouseButton, uint32_t) {
  const THtEditorRef e = Editor();
  if (e.Is<THtmlEditor>()) e.As<THtmlEditor>()->CopySelectiontoClipboard();
}

}  // namespace ht
