#include "css/element_style.h"

namespace ht {

TMeasure TBaseElementStyle::FontSize() const {
  TMeasure m;
  m.Init(const_cast<TBaseElementStyle*>(this));
  m.SetPx(IntFontSize);
  return m;
}

}  // namespace ht
