// The HTML editor's equation button: five sample formulas; the one chosen goes
// in at the caret and the formula editor opens on it.
#include "editor/items/equation_items.h"

#include "controls/toolbars/edit_context.h"
#include "editor/formula/math_items.h"
#include "editor/state/html_editor.h"
#include "layout/document/element.h"

namespace ht {

// Only a THtmlEditor is tested; for another kind of editor the item stays applicable. With no
// current element the button shows too, so OnSubmenuClick tests Current() again before it inserts.
bool THtEditContextEquation::IsApplicable(const THtEditorRef& E, bool) {
  if (!E.Is<THtmlEditor>()) return true;
  const TElement* cur = E.As<THtmlEditor>()->Current();
  return !(cur && cur->IsReplacedElement());
}

// Besides giving the markup this sets Id and the submenu width, so both hold only once the item
// has been rendered. Id repeats the id attribute written in the markup: change the two together.
String THtEditContextEquation::Render() {
  Id = u"equation";
  FDefaultSubmenuWidth = 300;
  return u"<div class=\"ecbutton down\" id=\"equation\" style=\"text-align: center; position: "
         u"relative;height:15px;\"><div style=\"position: absolute; top: -1.5px; color: "
         u"steelblue;\"><span style=\"font-size: 20px;position:absolute;\">&pi;</span></div></div>";
}

// The inherited click handling runs first, then the list opens at the same width that Render sets
// as the default, 300.
void THtEditContextEquation::OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) {
  THtEditContextItem::OnClick(Sender, Button, Shift);
  ShowSubmenu(Sender, THtEditContextEquationList::Class(), 300);
}

// The formula comes from the markup of the clicked entry itself, so what the list shows is what
// goes in. Without a formula in the entry, an HTML editor or a current element nothing happens and
// the submenu stays open.
void THtEditContextEquation::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  TElement* n = MathInside(MathEntryOf(Sender));
  const THtEditorRef ref = Editor();
  THtmlEditor* ed = ref.Is<THtmlEditor>() ? ref.As<THtmlEditor>() : nullptr;
  if (!n || !ed || !ed->Current()) return;
  // The insertion records its own undo step: one Undo takes the formula away.
  TElement* inserted = ed->AddHTMLAtCursor(n->GetOuterHTML());
  // The list closes only now, because n is an element of the clicked entry and its markup had to
  // be read first.
  HideSubmenu();
  if (FOwner) FOwner->Hide();
  // The insertion may give null or an element other than the formula; the formula editor then
  // stays closed, but the focus still returns to the document.
  if (inserted && inserted->Tag() == u"math") ed->ShowMathEditor(inserted);
  ed->setFocus();
}

// Each comma ends one formula, while literals without a comma between them join into one: a comma
// lost between two formulas would merge them. The first entry is an empty row, for a formula
// written from nothing.
String THtEditContextEquationList::Render() {
  return MathTemplateRow(
      u"13px",
             {u"<mrow/>",
               u"<msup><mrow><mfenced separators=\"|\"><mrow><mi>x</mi><mo>+</mo><mi>a</mi></mrow>"
               u"</mfenced></mrow><mrow><mi>n</mi></mrow></msup><mo>=</mo><mrow><munderover>"
               u"<mo stretchy=\"true\">&Sum;</mo><mrow><mi>k</mi><mo>=</mo><mn>0</mn></mrow><mrow>"
               u"<mi>n</mi></mrow></munderover><mrow><mfenced><mrow><mfrac linethickness=\"0pt\">"
               u"<mrow><mi>n</mi></mrow><mrow><mi>k</mi></mrow></mfrac></mrow></"
               u"mfenced><msup><mrow>"
               u"<mi>x</mi></mrow><mrow><mi>k</mi></mrow></msup><msup><mrow><mi>a</mi></mrow><mrow>"
               u"<mi>n</mi><mo>-</mo><mi>k</mi></mrow></msup></mrow></mrow>",
               u"<mi>x</mi><mo>=</mo><mfrac><mrow><mo>-</mo><mi>b</mi><mo>\u00B1</mo><msqrt><msup>"
               u"<mrow><mi>b</mi></mrow><mrow><mn>2</mn></mrow></msup><mo>-</mo><mn>4</mn><mi>a</"
               u"mi>"
               u"<mi>c</mi></msqrt></mrow><mrow><mn>2</mn><mi>a</mi></mrow></mfrac>",
               u"<mi>A</mi><mo>=</mo><mi>&#960;</mi><msup><mrow><mi>r</mi></mrow><mrow><mn>2</mn>"
               u"</mrow></msup>",
               u"<msup><mrow><mfenced separators=\"|\"><mrow><mn>1</mn><mo>+</mo><mi>x</mi></mrow>"
               u"</mfenced></mrow><mrow><mi>n</mi></mrow></msup><mo>=</mo><mn>1</mn><mo>+</"
               u"mo><mfrac>"
               u"<mrow><mi>n</mi><mi>x</mi></mrow><mrow><mn>1</mn><mo>!</mo></mrow></mfrac><mo>+</"
               u"mo>"
               u"<mfrac><mrow><mi>n</mi><mfenced "
               u"separators=\"|\"><mrow><mi>n</mi><mo>-</mo><mn>1</mn>"
               u"</mrow></mfenced><msup><mrow><mi>x</mi></mrow><mrow><mn>2</mn></mrow></msup></"
               u"mrow>"
               u"<mrow><mn>2</mn><mo>!</mo></mrow></mfrac><mo>+</mo><mo>\u2026</mo>"},
      250, 50);
}

}  // namespace ht
