// Colour text of HTML, CSS and SVG to 32-bit ARGB colours and back.
//
// A colour is 0xAARRGGBB. The parser never raises; it answers three marker
// values that callers test for:
//   0xFF000000  the empty text (opaque black)
//   0x00FFFFFF  "transparent"
//   0x1FFFFFFF  "none"
//   0x00000001  text that is not a colour
// Besides "#" forms, rgb()/rgba()/hsl()/hsla() and the CSS colour names, the
// parser knows the Windows system-colour names ("ButtonFace", "Window", ...),
// resolved at call time through the theme-colour provider of the node classes
// (THtmlNode::SetThemeColorPrc).
#pragma once

#include <cstdint>

#include "core/base/string.h"

namespace ht {

// Builds the colour-name dictionary. Called once by the parser unit's start-up;
// lookups before it build the dictionary themselves.
void InitHtmlColors();

// ARGB value of a colour text (see the header comment for the markers).
uint32_t HTMLColorToAlphaColor(StringView s);
// The same; IsSystem is true when the value came from the system-colour table
// (such colours are resolved again when the theme changes).
uint32_t HTMLColorToAlphaColorEx(StringView s, bool& IsSystem);
// Opaque ARGB of a CSS colour name (A-Z folded), 0 when it is not one.
uint32_t NamedColorByName(StringView s);
// The theme-colour provider's value for a system-colour name (A-Z folded), 0
// when it is not one.
uint32_t SystemColorByName(StringView s);
// "rrggbb", lower case, without "#"; alpha ignored.
String HTMLColortoHex(uint32_t c);
// "#rrggbb" for an opaque colour, else "#rrggbbaa".
String HTMLColortoStr(uint32_t c);

// The colour tables, for listings and tests.
struct THtNamedColor {
  StringView Name;  // lower case
  uint32_t Value;   // 0xRRGGBB
};
struct THtSystemColor {
  StringView Name;  // lower case, the table in ascending ordinal order
  int32_t Index;    // Windows system-colour index
};
extern const THtNamedColor kHtNamedColors[142];
extern const THtSystemColor kHtSystemColors[42];

}  // namespace ht
