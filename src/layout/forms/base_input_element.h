// The base of the form input elements: a value, a disabled state and the text
// shown for the value. The base keeps none of them; the input classes do.
#pragma once

#include "layout/document/element.h"

namespace ht {

class TBaseInputElement : public TElement {
  HT_NODE_CLASS(TBaseInputElement);

 public:
  TBaseInputElement() noexcept = default;
  // "" here; writes are ignored.
  virtual String Value() const { return String(); }
  virtual void SetValue(StringView AValue) { (void)AValue; }
  // False here; writes are ignored.
  virtual bool Disabled() const { return false; }
  virtual void SetDisabled(bool AValue) { (void)AValue; }
  // The text shown for the value: the value itself here.
  virtual String DisplayValue() const { return Value(); }
  bool IsReplacedElement() const override { return true; }
  // As for any element, then an inline control is laid out as an inline-block
  // (as pictures are): its margins and borders count in its line.
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
  // One replaced run of the control's size (floated or block-level as the style
  // says), as a picture's; the children get no runs.
  void CalcBoxes(TFlow* Flow) override;
  // As for any element; a width, min-width or max-width given in percent is
  // then taken again of the container's width, which it has only now.
  bool CalcLayout() override;
};

}  // namespace ht
