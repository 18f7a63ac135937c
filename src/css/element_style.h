// The computed-style object of a styled element, as far as the CSS engine's lower
// layers need it: the element it belongs to, the font size that em lengths and
// font-relative percentages refer to, the zoom factor, the element's current
// pseudo-class state, and the declared value of each property after the cascade
// (SetProps takes the winners of a weight list; inherited properties continue at
// the parent's style). The full computed style grows on this class.
#pragma once

#include <array>

#include "css/css_enums.h"
#include "css/css_properties.h"
#include "css/css_pseudo.h"
#include "css/measure.h"

namespace ht {

class TStyledHTMLNode;
class TCSSWeightList;
struct TCSSValue;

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
  // The properties the element declares.
  TCSSproperties Props;

  // The element's font size as a length; here a pixel length of IntFontSize.
  virtual TMeasure FontSize() const;

  // Takes, for each property, the declaration that sorts last in the list.
  // With Add the list's declarations go on top of the ones held.
  void SetProps(const TCSSWeightList& List, bool Add = false);
  void ClearProps();
  // The element's own declaration of the property, or nullptr.
  const TCSSValue* Declared(TCSSProperty Prop) const { return FDeclared[size_t(Prop)]; }
  // The declaration that applies: the element's own, or for an inherited property
  // (or an "inherit" value) the parent's; nullptr when none.
  const TCSSValue* Lookup(TCSSProperty Prop) const;

  TDisplayStyle Display() const;
  TElementPosition Position() const;
  TFloat Float() const;
  TListStyleType ListStyleType() const;
  TElementOverflow OverflowX() const;
  TElementOverflow OverflowY() const;
  bool HasTransform() const;
  // A background colour or image is declared.
  bool BackgroundPresent() const;
  uint32_t BackgroundColor() const;
  // The text colour: declared or inherited, else the element's default colour.
  uint32_t Color() const;

 private:
  std::array<const TCSSValue*, kCSSPropertyCount> FDeclared{};
  // The ordinal stored in the declaration of an enumeration property, or Default.
  int32_t EnumOf(TCSSProperty Prop, int32_t Default) const;
};

}  // namespace ht
