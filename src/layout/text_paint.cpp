// Drawing merged text runs: consecutive text runs of one line drawn by their
// container with as few canvas text calls as possible.
#include "layout/element.h"
#include "layout/flow.h"

namespace ht {

THtLineBlock* TElement::DrawTextRun(THtLineBlock* S, const THtDrawInfo& /*DI*/,
                                    THtTextRunFlags& /*MergeMask*/) {
  // Text is not drawn yet: the walk goes on after S.
  return S;
}

}  // namespace ht
