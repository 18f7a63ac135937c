#include "editor/items/edit_items_spell.h"

#include "core/html/html_encode.h"
#include "editor/state/html_editor.h"
#include "layout/document/doc_selection.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"

namespace ht {

THtEditContextSpellItem::THtEditContextSpellItem(THtEditContextPanel* AOwner, StringView AWord)
    : THtEditContextHTMLItem(AOwner), Word(AWord) {
  Id = Word;
}

String THtEditContextSpellItem::Entry(StringView Style, StringView Content) const {
  return u"<div id=\"" + HTMLEncodeAttr(Word) + u"\" class=\"ecbutton\" style=\"" + String(Style) +
         u"\">" + String(Content) + u"</div>";
}

String THtEditContextSpellItem::Render() {
  Id = Word;
  return Entry(u"width: 150px; text-align:left", HTMLEncode(Word));
}

void THtEditContextSpellItem::OnAnyClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) {
  for (TElement* e = Sender ? Sender->Parent() : nullptr; e; e = e->Parent()) {
    const String id = e->GetAttribute(u"id");
    if (id.empty()) continue;
    if (id == Id) OnClick(Sender, Button, Shift);
    return;
  }
}

void THtEditContextSpellItem::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtmlEditor* ed = Editor();
  THtDocument* d = ed ? ed->Doc() : nullptr;
  if (!d) return;
  ed->SelectWordAtCursor();
  TDocSelection& sel = d->Selection;
  // The selection's text is replaced only inside one text run (a word that is
  // partly bold stays as it is).
  if (ed->CanEdit() && !sel.Empty() && !sel.CellMode &&
      sel.RealStartElement() == sel.RealEndElement() && sel.RealStartElement()->IsText() &&
      THtmlEditor::IsEditable(sel.RealStartElement())) {
    ed->DocChanged(sel.RealStartElement()->Parent(), THtEditorOperation::eopOther, true);
    sel.SetText(Word);
  }
  ed->CaretNextWord();
  if (THtEditContextPanel* o = Owner()) o->Hide();
}

String THtEditContextSpellAddItem::Render() {
  Id = Word;
  return Entry(u"width: 150px; text-align:left;",
               u"<span style=\"text-decoration: underline; text-decoration-color: green; "
               u"text-decoration-style: wavy\">" +
                   HTMLEncode(Word) + u"</span>");
}

void THtEditContextSpellAddItem::OnClick(TElement*, THtMouseButton, uint32_t) {
  if (SpellCheckerService) SpellCheckerService->AddWord(Word);
  if (THtEditContextPanel* o = Owner()) o->Hide();
  if (THtmlEditor* ed = Editor()) ed->Refresh(true);
}

}  // namespace ht
