// Colour arithmetic on 32-bit colours.
//
// `TAlphaColor` is 0xAARRGGBB. `TColor` is the classic colour type 0x00BBGGRR, in
// which a negative value names a system colour whose index is the low byte.
#pragma once

#include <cstdint>

namespace ht {

using TAlphaColor = uint32_t;
using TColor = int32_t;

struct THSBRecord {
  double Hue = 0;         // degrees, 0 <= Hue < 360
  double Saturation = 0;  // 0 ... 100
  double Brightness = 0;  // 0 ... 100
};

// (R and 0xFF) shl 16 or (G and 0xFF) shl 8 or (B and 0xFF); alpha 0.
TAlphaColor MakeColorRGB(int32_t R, int32_t G, int32_t B);
// A shl 24 or R shl 16 or G shl 8 or B.
constexpr TAlphaColor MakeAlphaColor(uint8_t A, uint8_t R, uint8_t G, uint8_t B) {
  return (uint32_t(A) << 24) | (uint32_t(R) << 16) | (uint32_t(G) << 8) | uint32_t(B);
}
// A classic RGB colour (red in the low byte, green in the second, blue in the
// third; the top byte ignored) as an opaque TAlphaColor. System colours are not
// resolved (ColorToAlphaColor does that).
constexpr TAlphaColor ColorRefToAlphaColor(uint32_t C) {
  return MakeAlphaColor(0xFF, uint8_t(C), uint8_t(C >> 8), uint8_t(C >> 16));
}
// Each of R, G, B moves Percent per cent of the way to 255 (MulDiv rounding, at
// most 255); alpha kept.
TAlphaColor LightenColor(TAlphaColor Color, uint8_t Percent);
// Each of R, G, B loses Percent per cent of its value (at least 0); alpha kept.
TAlphaColor DarkenColor(TAlphaColor Color, uint8_t Percent);
// The alpha byte times Opacity (single precision, halves to even, kept within
// 0 ... 255); the colour itself when Opacity lies within 0.0001 of 1.
TAlphaColor ApplyOpacity(TAlphaColor Color, float Opacity);

// A negative classic colour replaced by the system colour of index (Color and
// 0xFF), as a classic colour; other values unchanged.
uint32_t SysColorToRGB(TColor Color);
// Exchanges bits 0-7 and 16-23, keeps bits 8-15, clears the top byte.
uint32_t SwapRedBlue(uint32_t Color);
// A classic colour (system colours resolved) as an opaque TAlphaColor.
TAlphaColor ColorToAlphaColor(TColor Color);

// The system colour of an index (COLOR_WINDOW = 5, COLOR_BTNFACE = 15, ...) as a
// classic colour. The platform layer installs a provider that reads the desktop's
// colours; until then the defaults of a standard Windows desktop are given, and 0
// for an unknown index.
using TSysColorProvider = uint32_t (*)(int32_t Index);
void SetSysColorProvider(TSysColorProvider Provider);
uint32_t GetSysColor(int32_t Index);
uint32_t DefaultSysColor(int32_t Index);

THSBRecord RGBColortoHSB(TAlphaColor Color);
// Alpha byte 0 in the result.
TAlphaColor HSBRecordtoRGBColor(const THSBRecord& R);
uint32_t HSBtoRGBColor(double Hue, double Saturation, double Brightness);

}  // namespace ht
