// The system colours behind the CSS system-colour names: the Windows defaults,
// which the platform layer may replace with the desktop theme's.
#pragma once

#include <cstdint>

namespace ht {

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

}  // namespace ht
