// The details element: shows only its summary while closed, everything while
// open; a click in it toggles it.
//
// The open state is the :checked pseudo-class of its computed style (so style
// sheets can match "details:checked"); an "open" attribute makes it start open.
#pragma once

#include "layout/document/element.h"

namespace ht {

class TDetailsElement : public TElement {
  HT_NODE_CLASS(TDetailsElement);

 public:
  // Open: :checked in the computed pseudo-classes.
  bool Open() const noexcept;
  // Flips :checked (the element and its content are styled again).
  void SetOpen(bool Value);
  // A new style object is :checked when the element has "open".
  void CreateStyle() override;
  // Open: every displayed child. Closed: only the displayed summary children;
  // every other child hides its hosted controls, leaves the flow and, unless it
  // is text, gets no display.
  void CalcChildBoxes(TFlow* Flow) override;
  // The element's press and release; a click on it (a release after a press
  // on it that neither dragged nor was ignored) toggles it, unless the click
  // belongs to a details element inside it. Then a new layout and paint.
  void DoMouseDown(float X, float Y, bool Down, bool& Ignore, uint32_t Shift) override;
};

}  // namespace ht
