// The document's side of element events: hover enter and exit.
#include "css/element_style.h"
#include "layout/element.h"

namespace ht {

void THtDocument::DoElementEnter(TElement* Sender) {
  if (OnElementEnter) OnElementEnter(Sender);
  Sender->RunEvent(u"mouseover");
}

void THtDocument::DoElementExit(TElement* Sender) {
  if (OnElementExit) OnElementExit(Sender);
  Sender->RunEvent(u"mouseout");
}

void THtDocument::UpdateHover(TElement* Target, uint32_t State) {
  // Restyles the outermost element whose :hover changed in a walk and its next
  // sibling that is not a text run (sibling selectors such as a:hover + b).
  const auto restyle = [this](TElement* Last) {
    if (!Last || !Changed) return;
    if (Last->IsText() && Last->Parent()) Last = Last->Parent();
    TElement* next = Last->Next();
    while (next && next->IsText()) next = next->Next();
    Last->RecalcStyle();
    if (next) next->RecalcStyle();
    Changed = false;
  };
  const auto contains = [](const TElement* A, const TElement* E) {
    for (; E; E = E->Parent())
      if (E == A) return true;
    return false;
  };
  // Leave: from the old hover element up to the first that is (or holds) the target.
  TElement* last = nullptr;
  if (HoverElement && HoverElement != Target)
    for (TElement* e = HoverElement; e && !contains(e, Target); e = e->Parent()) {
      const bool hovered = e->CurrentPC().contains(TCSSPseudoClass::pcHover);
      e->MouseLeave();
      if (hovered) last = e;
    }
  restyle(last);
  // Enter: the target and its ancestors up to the document.
  last = nullptr;
  for (TElement* e = Target; e; e = e->Parent()) {
    e->RunEvent(u"mousemove", State);
    if (!e->CurrentPC().contains(TCSSPseudoClass::pcHover)) {
      e->MouseEnter();
      if (e->CurrentPC().contains(TCSSPseudoClass::pcHover)) last = e;
    }
  }
  restyle(last);
  HoverElement = Target;
}

}  // namespace ht
