/*
 * Implements toolbar buttons that pass each click to the editor or its TextStyle. Render stores
 * the element id in Id and returns the button's markup; where UpdateState is overridden, it runs
 * the base update first and then lights the button from the document around the caret or from
 * TextStyle. The three cell alignment buttons share one applicability test and one markup helper,
 * so they appear and disappear together.
 */
#include "editor/items/edit_items_insert.h"

#include "core/html/html_encode.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

// The walk starts at E itself, so an element that has the tag counts as its own ancestor; a null E
// gives false.
bool HasAncestorTag(TElement* E, StringView Tag) {
  for (TElement* p = E; p; p = p->Parent())
    if (p->Tag() == Tag) return true;
  return false;
}

// An editor of another kind, or one without a document, counts as having no cell selection, which
// hides the alignment buttons.
bool CellSelection(const THtEditorRef& E) {
  if (!E.Is<THtmlEditor>()) return false;
  THtDocument* d = E.As<THtmlEditor>()->Doc();
  return d && d->Selection.CellMode;
}

// Sets the item's Id along with the markup, so the two cannot differ. Mark goes in unescaped
// because the callers pass character entities such as &#9620;.
String CellButton(THtEditContextItem& Item, StringView Id, StringView Mark) {
  Item.Id = String(Id);
  return u"<div id=\"" + Item.Id + u"\" class=\"ecbutton fade\" style=\"color: #668\">" +
         String(Mark) + u"</div>";
}

}  // namespace

// --- superscript and subscript, which exclude each other

String THtEditContexSup::Render() {
  Id = u"sup";
  return u"<div id=\"sup\" class=\"ecbutton fade\">x<sup><b>2</b></sup></div>";
}
void THtEditContexSup::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtEditorTextStyle& ts = Editor()->TextStyle;
  // The opposite style is cleared before this one is toggled. With subscript on and superscript
  // off, a click leaves superscript alone on.
  ts.SetSubscript(false);
  ts.SetSuperscript(!ts.Superscript());
}
void THtEditContexSup::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  // Lit by a sup element around the caret, not by the TextStyle flag that OnClick toggles, so
  // raised text made with CSS alone does not light it.
  SetActive(HasAncestorTag(Editor()->Current(), u"sup"));
}

String THtEditContexSub::Render() {
  Id = u"sub";
  return u"<div id=\"sub\" class=\"ecbutton fade\">x<sub><b>2</b></sub></div>";
}
void THtEditContexSub::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtEditorTextStyle& ts = Editor()->TextStyle;
  ts.SetSuperscript(false);
  ts.SetSubscript(!ts.Subscript());
}
void THtEditContexSub::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(HasAncestorTag(Editor()->Current(), u"sub"));
}

// --- format painter

String THtEditContexFormatPainter::Render() {
  Id = u"formatpainter";
  return u"<div id=\"formatpainter\" class=\"ecbutton fade\" style=\"min-width:18px\" title=\"" +
         HTMLEncodeAttr(Translate(u"Format painter", u"")) +
         u"\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 "
         u"20 20\"><path stroke=\"windowtext\" d=\"M3 2.5h11v4h-11z M14 4.5h2v5h-6v2\"/><path "
         u"fill=\"windowtext\" d=\"M9 11h2v7h-2z\"/></svg></div>";
}
void THtEditContexFormatPainter::OnClick(TElement*, THtMouseButton, uint32_t) {
  Editor()->GetFormatFromSelection();
}

// --- vertical alignment of cells

bool THtEditContexAlignTop::IsApplicable(const THtEditorRef& E, bool) {
  return CellSelection(E);
}
String THtEditContexAlignTop::Render() {
  return CellButton(*this, u"aligntop", u"&#9620;");
}
void THtEditContexAlignTop::OnClick(TElement*, THtMouseButton, uint32_t) {
  Editor()->TextStyle.SetVAlign(TVAlign::vaTop);
}
void THtEditContexAlignTop::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  // The three buttons each compare the same value with a different constant, so at most one of
  // them is lit.
  SetActive(Editor()->TextStyle.VAlign() == TVAlign::vaTop);
}

bool THtEditContexAlignMiddle::IsApplicable(const THtEditorRef& E, bool) {
  return CellSelection(E);
}
String THtEditContexAlignMiddle::Render() {
  return CellButton(*this, u"alignmiddle", u"&#10134;");
}
void THtEditContexAlignMiddle::OnClick(TElement*, THtMouseButton, uint32_t) {
  Editor()->TextStyle.SetVAlign(TVAlign::vaMiddle);
}
void THtEditContexAlignMiddle::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.VAlign() == TVAlign::vaMiddle);
}

bool THtEditContexAlignBottom::IsApplicable(const THtEditorRef& E, bool) {
  return CellSelection(E);
}
String THtEditContexAlignBottom::Render() {
  return CellButton(*this, u"alignbottom", u"&#9601;");
}
void THtEditContexAlignBottom::OnClick(TElement*, THtMouseButton, uint32_t) {
  Editor()->TextStyle.SetVAlign(TVAlign::vaBottom);
}
void THtEditContexAlignBottom::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.VAlign() == TVAlign::vaBottom);
}

// --- spelling and printing

String THtEditContextSpellNext::Render() {
  Id = u"spellnext";
  return u"<div id=\"spellnext\" class=\"ecbutton fade\"><svg xmlns=\"http://www.w3.org/2000/svg\" "
         u"width=\"16\" height=\"16\" viewBox=\"0 0 16 16\"><path stroke=\"windowtext\" "
         u"d=\"M1 11L4.5 2L8 11M2.5 8h4M8 12l3 3l4-6\"/></svg></div>";
}
void THtEditContextSpellNext::OnClick(TElement*, THtMouseButton, uint32_t) {
  Editor()->ShowNextMisspelledWord();
}

}  // namespace ht
