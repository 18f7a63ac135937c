// The computed-style object of a styled element, as far as the CSS engine's
// lower layers need it: the element it belongs to, the font size that em lengths
// and font-relative percentages refer to, the zoom factor and the element's
// current pseudo-class state. The computed style grows on this class.
#pragma once

#include "css/css_pseudo.h"
#include "css/measure.h"

namespace ht {

class TStyledHTMLNode;

class TBaseElementStyle {
 public:
  TBaseElementStyle() = default;
  virtual ~TBaseElementStyle() = default;
  TBaseElementStyle(const TBaseElementStyle&) = delete;
  TBaseElementStyle& operator=(const TBaseElementStyle&) = delete;

  TStyledHTMLNode* Element = nullptr;
  // The element's font size in pixels divided by its zoom: the em base.
  float IntFontSize = 0;
  float Zoom = 1;
  // The pseudo-classes the element is in now (hover, focus, first-child, ...).
  TCSSPseudo CurrentPC;

  // The element's font size as a length; here a pixel length of IntFontSize.
  virtual TMeasure FontSize() const;
};

}  // namespace ht
