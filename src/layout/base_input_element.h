// The base of the form input elements: a value, a disabled state and the text
// shown for the value. The base keeps none of them; the input classes do.
#pragma once

#include "layout/element.h"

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
};

}  // namespace ht
