// Sections of printed documents.
#include "layout/document/document.h"
#include "layout/flow/page_break_element.h"

#include "css/element_style.h"

namespace ht {

HT_NODE_CLASS_IMPL(TPageBreakElement, TElement)

void TPageBreakElement::Draw(TFlow* /*Flow*/, const THtDrawInfo& /*DI*/) {
  Flags.include(TElementFlag::efDrawn);
  THtDocument* d = Document();
  if (!d) return;
  // The link is set the first time the section is reached and kept on later draws, so drawing a
  // page again cannot hang the section behind one that came after it.
  if (!PreviousPageBreak && d->CurrentPageBreak != this) PreviousPageBreak = d->CurrentPageBreak;
  // A section never follows itself (the chain of earlier sections ends).
  if (PreviousPageBreak == this) PreviousPageBreak = nullptr;
  d->CurrentPageBreak = this;
  // A section reached while Page is 3 has FirstPage 4, and VisibleOnPage counts its odd and even
  // pages from there.
  FirstPage = d->Page + 1;
  const String size = GetAttribute(u"size");
  if (!size.empty()) {
    d->ApplyPageSize(size);
    d->NextPageOrientation = d->Orientation();
  }
}

TElement* TPageBreakElement::FindRunningElement(StringView Ref) const {
  const THtDocument* d = Document();
  if (!d) return nullptr;
  for (TElement* e : d->RunningElements)
    if (e->GetAttribute(u"id") == Ref) return e;
  return nullptr;
}

// On the section's first page a child with page rule 1 goes before the others; otherwise the first
// child allowed by VisibleOnPage wins. Decided is also true when the child's ref names no running
// element, so the caller stops there and shows nothing instead of asking an earlier section.
TElement* TPageBreakElement::Pick(StringView ChildTag, bool& Decided) {
  Decided = false;
  const THtDocument* d = Document();
  if (!d) return nullptr;
  const auto child = [&](auto&& Decides) -> TElement* {
    for (int32_t i = 0; i < Count(); ++i) {
      TElement* c = Element(i);
      if (!c || !SameTextAscii(c->Tag(), ChildTag)) continue;
      if (Decides(c)) return c;
    }
    return nullptr;
  };
  TElement* c = nullptr;
  if (d->Page == FirstPage)
    c = child([](TElement* C) { return C->BaseStyle() && C->BaseStyle()->Page() == 1; });
  if (!c) c = child([this](TElement* C) { return C->VisibleOnPage(FirstPage); });
  if (!c) return nullptr;
  Decided = true;
  return FindRunningElement(c->GetAttribute(u"ref"));
}

TElement* TPageBreakElement::Header() {
  // Sections reached again can point at each other: the walk back is bounded.
  TPageBreakElement* s = this;
  for (int32_t depth = 0; s && depth < 1000; ++depth) {
    bool decided = false;
    TElement* e = s->Pick(u"header", decided);
    if (decided) return e;
    // The earlier section answers for this one's pages, so it must count from this one's first
    // page.
    if (s->PreviousPageBreak) s->PreviousPageBreak->FirstPage = s->FirstPage;
    s = s->PreviousPageBreak;
  }
  return nullptr;
}

// This walk copies no FirstPage: earlier sections count from what a walk in Header left there, and
// the page code asks for Header first.
TElement* TPageBreakElement::Footer() {
  TPageBreakElement* s = this;
  for (int32_t depth = 0; s && depth < 1000; ++depth) {
    bool decided = false;
    TElement* e = s->Pick(u"footer", decided);
    if (decided) return e;
    s = s->PreviousPageBreak;
  }
  return nullptr;
}

}  // namespace ht
