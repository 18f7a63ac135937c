// The label element: passes presses, releases and hover on to the control it
// labels.
//
// The labelled element is the element whose id is the label's "for" attribute
// when the label has one (none when no element has that id, or when it is
// empty), else the first descendant "input". The label itself and other labels
// are never labelled elements, so a label pointing at itself or at another
// label does nothing more than its own handling.
#pragma once

#include "layout/document/element.h"

namespace ht {

class THtLabelElement : public TElement {
  HT_NODE_CLASS(THtLabelElement);

 public:
  // The labelled element, or null.
  TElement* LabelledElement() const;
  // A press while the labelled element is not :active, or a release while it
  // is, goes to the labelled element first (at the top left of its first line
  // box), so a click on the label presses and releases the control; then the
  // label's own press or release.
  void DoMouseDown(float X, float Y, bool Down, bool& Ignore, uint32_t Shift) override;
  // Hover goes on and off: the labelled element's :hover follows the label's.
  void MouseEnter() override;
  void MouseLeave() override;
  // As any element; the document repaints.
  void StyleChanged(bool ForceRecalc) override;

 private:
  // Sets the labelled element's :hover to the label's.
  void PassHover();
};

}  // namespace ht
