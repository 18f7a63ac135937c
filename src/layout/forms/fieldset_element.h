// The fieldset element: its border, drawn with a gap under its legend.
//
// The legend is the first child with tag "legend", found on the first box pass
// and kept while it stays a child: once it is taken out of the fieldset (or
// freed), the next box pass looks for the first legend child again.
#pragma once

#include "layout/document/element.h"

namespace ht {

class TFieldSetElement : public TElement {
  HT_NODE_CLASS(TFieldSetElement);

 public:
  // The remembered legend while it is still a child with tag "legend"; null
  // otherwise (the memory is dropped then).
  TElement* Legend();
  // Finds the legend when none is remembered, then builds the boxes as any element.
  void CalcBoxes(TFlow* Flow) override;
  // Without a legend the whole border. With one the border is clipped by a
  // path that leaves out a gap as wide as the legend (plus 6 pixels when the
  // legend is placed from the right), from 100 pixels above the border box
  // down to the legend's height below its top.
  void DrawBorder(const THtDrawInfo& DI) override;
  // On screen the legend first, then the other children as any element; in
  // pages the children in their order (the legend may belong to another page).
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;

 private:
  TElement* FLegend = nullptr;
};

}  // namespace ht
