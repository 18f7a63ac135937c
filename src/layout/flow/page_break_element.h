// A section of a printed document ("doc-section"): reached on a page, it starts a
// section with its own header and footer (chosen among the running elements by
// its "header" and "footer" children), page size and orientation ("size") and
// page margins ("margins") for the pages after it. It draws nothing.
#pragma once

#include <functional>

#include "layout/document/element.h"

namespace ht {

class TPageBreakElement : public TElement {
  HT_NODE_CLASS(TPageBreakElement);

 public:
  // Switches the document's section to this one.
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  // The running element used as header / footer on the document's current
  // page, or null.
  TElement* Header();
  TElement* Footer();
  // The first running element of the document whose id is Ref.
  TElement* FindRunningElement(StringView Ref) const;

  // The section in force when this one was first reached; null for the first.
  TPageBreakElement* PreviousPageBreak = nullptr;
  // The first page of the section (the page after the one it was reached on).
  int32_t FirstPage = 0;

 private:
  // The running element named by the first child of the tag that applies to
  // the page; Decided tells whether such a child exists.
  TElement* Pick(StringView ChildTag, bool& Decided);
};

// The header and footer of a page without sections: the document's running
// elements from the last to the first whose page rule allows the page; the
// first "footer" and the first other one (the heading) are taken.
void SelectPageRunningElements(const THtDocument& Doc,
                               const std::function<void(TElement* E, bool IsFooter)>& Take);

}  // namespace ht
