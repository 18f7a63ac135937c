// The one resolution of font family names both screen canvases draw with, over
// fontconfig, so that they take the same font files for the same name.
//
// Family names resolve in this order: the canvas's private fonts (the fonts of
// its collection, added under a name); the installed families and the names
// fontconfig binds to an installed metric-compatible family; the name with its
// last word cut off and applied as a weight, stretch or style ("X Bold Italic" is
// X, italic, weight 700), as long as words remain; then "Helvetica" as "Arial",
// "serif" as "Times New Roman", "monospace" as "Courier New", anything else as
// fontconfig's substitute. Metric-compatible families stand in for the Windows
// ones through fontconfig (Liberation for Arial, Times New Roman and Courier New).
#pragma once

#include <functional>
#include <string_view>

#include "canvas/drawing_objects.h"
#include "core/base/string.h"

namespace ht {

// A family name resolved to the family a canvas asks its font system for.
struct TFontResolution {
  String Family;
  int32_t Weight = 400;
  bool Italic = false;
  int32_t Stretch = 100;  // percent
  bool Found = false;     // the name (or a shortening) is installed or private
};

// The family of a private font added under a name (found ignoring case); false
// when the canvas has none of that name.
using TPrivateFontLookup = std::function<bool(StringView AName, String& AFamily)>;

// Resolves a family name as the header says; PrivateFonts may be empty.
TFontResolution ResolveFontFamily(StringView AName, const TPrivateFontLookup& PrivateFonts = {});

// The weight a font's style asks for (bold 700, black 900, ultra-light 200, light
// 300), else the resolved weight.
int32_t StyledWeight(const TFontResolution& R, THtFontStyles Style);

// A face's vertical metrics from the bytes of its head, hhea and OS/2 tables (an
// absent table empty); false for a face without head or hhea (a bitmap font).
bool ReadFaceVerticalMetrics(std::string_view Head, std::string_view Hhea, std::string_view OS2,
                             THtFaceVerticalMetrics& M);

}  // namespace ht
