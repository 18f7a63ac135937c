// The element of tag "math" in HTML documents: a replaced inline element whose
// intrinsic size is the size of its formula, measured in the element's CSS font
// size and drawn in its CSS text colour. The formula (a TMathDocument) is built
// from the element's outer HTML when it finishes parsing and again whenever its
// inner HTML is set; its HTML children are never laid out.
//
// InitMathElements (the unit's start-up) fills the formula class registry and
// installs the registrar of "math" with the layout engine: configurations whose
// binding has math tags register it at their start, and the main configuration
// at once when it runs already. FinalizeMathElements frees the registry again.
#pragma once

#include <memory>

#include "layout/document/element.h"
#include "math/math_element.h"

namespace ht {

class THtMathElement : public TElement {
  HT_NODE_CLASS(THtMathElement);

 public:
  ~THtMathElement() override;

  // The inherited step, then a new formula from the outer HTML (the old one freed).
  void AfterParse() override;
  // The inherited step, then a new formula from the new outer HTML.
  void SetInnerHTML(String Value) override;
  // The formula measured in the computed font size, then one replaced run.
  void CalcBoxes(TFlow* Flow) override;
  // The formula's rounded outer width and height (no ratio).
  bool HasIntrinsicSize(float& W, float& H, bool& HasRatio) override;
  bool IsReplacedElement() const override { return true; }
  int32_t LastChar() const override { return 1; }
  int32_t AbsolutePositionDelta() const override { return 1; }
  // The formula centred in the content box, in the text colour.
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;

  // The formula; null before the element finished parsing.
  std::unique_ptr<TMathDocument> MathDocument;

 private:
  void BuildFormula();
};

// The unit's start-up and finalisation (counted: only the first start and the
// last finalisation act).
void InitMathElements();
void FinalizeMathElements();

}  // namespace ht
