// The icon fonts the library carries (Font Awesome Free 6.4.0) and their style
// sheet, built into the library as three named resources:
//   "HTFONTAWESOME"       the regular TrueType font, family "Font Awesome 6 Free"
//   "HTFONTAWESOMESOLID"  the solid TrueType font, installed as the family
//                         "Font Awesome 6 Free Solid"
//   "HTFONTAWESOMECSS"    the style sheet tying the fa classes to those families
//                         (ASCII, CR LF line ends, no @font-face rules)
//
// The program's start-up installs them once, after the CSS engine and the canvas
// have started: InstallIconFonts hands the two fonts to the shared font
// collection of the screen canvas through AddFont (the canvas lies above this
// library), and parses the style sheet into the shared user-agent sheet, so that
// every document knows the icon classes. Run inside a library, the caller passes
// no AddFont: the classes exist but the families are not installed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/base/string.h"

namespace ht {

inline constexpr StringView kIconFontFamily = u"Font Awesome 6 Free";
inline constexpr StringView kIconFontSolidFamily = u"Font Awesome 6 Free Solid";

// The bytes of a built-in resource; empty for an unknown name.
std::string_view IconFontResource(StringView Name);

// Adds font data under a family name (the shared font collection's AddFontStream).
using TIconFontAdder = std::function<void(StringView Family, const std::string& Data)>;

// The start-up step: the fonts through AddFont when given (a font the collection
// refuses with an exception is left out), then the style sheet into the shared
// user-agent sheet (created when it does not exist yet), after its built-in rules.
void InstallIconFonts(const TIconFontAdder& AddFont);

}  // namespace ht
