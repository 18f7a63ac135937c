#include "core/base/colors.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/base/math.h"

namespace ht {

namespace {

inline uint32_t Channel(uint32_t c, int shift) {
  return (c >> shift) & 0xFF;
}

// A standard Windows 10 desktop, classic 0x00BBGGRR values by COLOR_* index.
constexpr uint32_t kDefaultSysColors[] = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 background
    0xD1B499,  // 2 active caption
    0xDBCDBF,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0xD77800,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xE1FFFF,  // 24 tooltip background
    0x000000,  // 25 (unused)
    0xCC6600,  // 26 hot-tracked item
    0xEAD1B9,  // 27 active caption gradient
    0xF2E4D7,  // 28 inactive caption gradient
    0xFF9933,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

std::atomic<TSysColorProvider> gProvider{nullptr};

inline uint32_t ClampByte(int64_t v) {
  return uint32_t(std::clamp<int64_t>(v, 0, 255));
}

}  // namespace

TAlphaColor MakeColorRGB(int32_t R, int32_t G, int32_t B) {
  return (uint32_t(R & 0xFF) << 16) | (uint32_t(G & 0xFF) << 8) | uint32_t(B & 0xFF);
}

TAlphaColor LightenColor(TAlphaColor Color, uint8_t Percent) {
  uint32_t out = Color & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const int32_t c = int32_t(Channel(Color, shift));
    out |= ClampByte(c + MulDiv(255 - c, Percent, 100)) << shift;
  }
  return out;
}

TAlphaColor DarkenColor(TAlphaColor Color, uint8_t Percent) {
  uint32_t out = Color & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const int32_t c = int32_t(Channel(Color, shift));
    out |= ClampByte(c - MulDiv(c, Percent, 100)) << shift;
  }
  return out;
}

TAlphaColor ApplyOpacity(TAlphaColor Color, float Opacity) {
  if (std::fabs(Opacity - 1.0f) <= 0.0001f) return Color;
  if (!(Opacity > 0.0f)) return Color & 0x00FFFFFFu;  // 0, negative or NaN: transparent
  const float a = float(Channel(Color, 24)) * Opacity;
  return (ClampByte(RoundHalfEven(std::min(a, 255.0f))) << 24) | (Color & 0x00FFFFFFu);
}

void SetSysColorProvider(TSysColorProvider Provider) {
  gProvider.store(Provider);
}

uint32_t DefaultSysColor(int32_t Index) {
  if (Index < 0 || Index >= int32_t(std::size(kDefaultSysColors))) return 0;
  return kDefaultSysColors[Index];
}

uint32_t GetSysColor(int32_t Index) {
  if (const TSysColorProvider p = gProvider.load()) return p(Index);
  return DefaultSysColor(Index);
}

uint32_t SysColorToRGB(TColor Color) {
  if (Color < 0) return GetSysColor(Color & 0xFF);
  return uint32_t(Color);
}

uint32_t SwapRedBlue(uint32_t Color) {
  return ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

TAlphaColor ColorToAlphaColor(TColor Color) {
  return SwapRedBlue(SysColorToRGB(Color)) | 0xFF000000u;
}

THSBRecord RGBColortoHSB(TAlphaColor Color) {
  const double r = Channel(Color, 16), g = Channel(Color, 8), b = Channel(Color, 0);
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double delta = mx - mn;
  const double s = mx != 0 ? delta * 255 / mx : 0;
  double h;
  if (s == 0) {
    h = -1;
  } else if (r == mx) {
    h = (g - b) / delta;
  } else if (g == mx) {
    h = (b - r) / delta + 2;
  } else {
    h = (r - g) / delta + 4;
  }
  THSBRecord out;
  out.Hue = h * 60;
  if (out.Hue < 0) out.Hue += 360;
  out.Saturation = s * 100 / 255;
  out.Brightness = mx * 100 / 255;
  return out;
}

TAlphaColor HSBRecordtoRGBColor(const THSBRecord& R) {
  const uint32_t v = ClampByte(RoundHalfEven(R.Brightness * 255 / 100));
  if (R.Saturation == 0) return (v << 16) | (v << 8) | v;
  // A hue outside 0 ... 360 wraps around the circle.
  const int64_t h6 = ((RoundHalfEven(R.Hue * 6) % 2160) + 2160) % 2160;
  const int64_t sector = h6 / 360;
  const int64_t t = h6 % 360;
  const double base = R.Brightness * 2.55;
  const uint32_t p = ClampByte(RoundHalfEven(base * (100 - R.Saturation) / 100));
  const uint32_t q = ClampByte(RoundHalfEven(base * (100 - R.Saturation * double(t) / 360) / 100));
  const uint32_t tt =
      ClampByte(RoundHalfEven(base * (100 - R.Saturation * double(360 - t) / 360) / 100));
  uint32_t red, green, blue;
  switch (sector) {
    case 0:
      red = v, green = tt, blue = p;
      break;
    case 1:
      red = q, green = v, blue = p;
      break;
    case 2:
      red = p, green = v, blue = tt;
      break;
    case 3:
      red = p, green = q, blue = v;
      break;
    case 4:
      red = tt, green = p, blue = v;
      break;
    default:
      red = v, green = p, blue = q;
      break;
  }
  return (red << 16) | (green << 8) | blue;
}

uint32_t HSBtoRGBColor(double Hue, double Saturation, double Brightness) {
  return HSBRecordtoRGBColor(THSBRecord{Hue, Saturation, Brightness});
}

}  // namespace ht
