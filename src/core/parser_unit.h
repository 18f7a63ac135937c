// Shared services of the HTML/XML/JSON parser unit: the name holder of the parsers'
// name dictionaries, the system-colour provider behind CSS system-colour names, and
// the one-time start-up that builds the unit's shared tables.
#pragma once

#include <cstdint>

#include "core/string.h"

namespace ht {

// One string, kept in the parsers' tag and attribute dictionaries so that equal
// names of a parse share one string.
class THtStringRec {
 public:
  explicit THtStringRec(String AValue) : Value(std::move(AValue)) {}
  String Value;
};

// Windows system-colour indexes (the index GetSysColor takes) as 32-bit ARGB.
using THtThemeColorProc = uint32_t (*)(int32_t Index);

// The default system colour `Index` (Windows 10 defaults: COLOR_WINDOW 5 is white,
// COLOR_HIGHLIGHT 13 is 0078D7, ...) as opaque ARGB: alpha FF, red and blue taken
// from the Windows value 00BBGGRR. An unknown index gives opaque black, as the
// Windows call gives 0 for it. The platform layer may install a provider that
// answers from the desktop theme instead (THtmlNode::SetThemeColorPrc).
uint32_t SysThemeColor(int32_t Index) noexcept;

// Windows colour value 00BBGGRR -> ARGB FFRRGGBB.
constexpr uint32_t ColorRefToArgb(uint32_t ColorRef) noexcept {
  return 0xFF000000u | ((ColorRef & 0xFFu) << 16) | (ColorRef & 0xFF00u) |
         ((ColorRef >> 16) & 0xFFu);
}

// Builds the parser unit's shared tables and installs SysThemeColor as the
// theme-colour provider. Runs once per process; later calls return at once, and
// calls from several threads wait for the first to finish. Parsers call it before
// their first use.
void InitParserUnit();

}  // namespace ht
