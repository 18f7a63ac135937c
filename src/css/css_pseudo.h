// Pseudo-classes and pseudo-elements a selector can name, and the element state
// made of them.
#pragma once

#include <cstdint>

#include "core/base/enum_names.h"
#include "core/base/enum_set.h"

namespace ht {

// A selector names a single member, while the state of an element is a TCSSPseudo set that can
// hold several at once. The members run from 0 to 25 in a set sized for 32, which leaves room for
// six more.
enum class TCSSPseudoClass : uint8_t {
  pcNone,
  pcLink,
  pcHover,
  pcActive,
  pcVisited,
  pcFocus,
  pcBefore,
  pcAfter,
  pcFirstLetter,
  pcFirstChild,
  pcLastChild,
  pcOnlyChild,
  pcNthChild,
  pcNthOfType,
  pcFirstOfType,
  pcLastOfType,
  pcChecked,
  pcEmpty,
  pcTarget,
  pcValid,
  pcInvalid,
  pcSelection,
  pcOnlyOfType,
  pcMarker,
  pcFocusWithin,
  pcUnknown
};
using TCSSPseudo = EnumSet<TCSSPseudoClass, 32>;

}  // namespace ht

// The names follow the order of the enumeration, so a member added, moved or removed above needs
// the same change here.
HT_ENUM_NAMES(ht::TCSSPseudoClass, u"pcNone", u"pcLink", u"pcHover", u"pcActive", u"pcVisited",
              u"pcFocus", u"pcBefore", u"pcAfter", u"pcFirstLetter", u"pcFirstChild",
              u"pcLastChild", u"pcOnlyChild", u"pcNthChild", u"pcNthOfType", u"pcFirstOfType",
              u"pcLastOfType", u"pcChecked", u"pcEmpty", u"pcTarget", u"pcValid", u"pcInvalid",
              u"pcSelection", u"pcOnlyOfType", u"pcMarker", u"pcFocusWithin", u"pcUnknown");
