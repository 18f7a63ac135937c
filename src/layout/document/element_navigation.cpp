// Walking the element tree in document order: visible elements, the elements
// that carry line content, and the document-wide text position of an element.
#include "css/element_style.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

using D = TDisplayStyle;

// Whether a walk for line content stops at E (Forward: an empty inline table
// stops it too).
bool IsLineStop(const TElement* E, bool Forward) {
  if (!E->Visible() || E->Flags.contains(TElementFlag::efDestroying) || !E->FirstRun())
    return false;
  if (E->IsText()) return !static_cast<const TTextElement*>(E)->Empty;
  if (const TBaseElementStyle* s = E->BaseStyle()) {
    const TElementPosition p = s->Position();
    if (p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
        p == TElementPosition::epRunning || s->Float() != TFloat::fNone)
      return false;
  }
  const D d = DisplayOf(E);
  // Block-level boxes are passed over, inline ones stand for their text.
  const bool atom =
      d == D::dsInlineBlock || d == D::dsInlineFlex || (Forward && d == D::dsInlineTable);
  return atom && E->Count() == 0;
}

}  // namespace

TElement* TElement::NextVisibleElement() const {
  TElement* e = NextElement();
  while (e && !e->Visible()) e = e->NextElement();
  return e;
}

TElement* TElement::NextLineElement() const {
  TElement* e = NextElement();
  while (e && !IsLineStop(e, true)) e = e->NextElement();
  return e;
}

TElement* TElement::PreviousLineElement() const {
  TElement* e = PreviousElement();
  while (e && !IsLineStop(e, false)) e = e->PreviousElement();
  return e;
}

int32_t TElement::AbsoluteLinePosition() const {
  const THtNode* root = Root();
  int32_t pos = 0;
  for (const THtNode* n = root; n && n != this; n = n->NextNode())
    if (auto* e = dynamic_cast<const TElement*>(n)) pos += e->AbsolutePositionDelta();
  return pos;
}

}  // namespace ht
