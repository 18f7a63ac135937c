/*
 * Checks colour arithmetic on packed 32-bit values. Two layouts meet here: alpha colours hold
 * alpha, red, green and blue from the top byte down, while classic colours hold blue above green
 * above red, so converting between them swaps red and blue. A classic value with FF in its top
 * byte can name a system colour, which is resolved through a replaceable provider or the defaults.
 */
#include "core/base/colors.h"

#include <gtest/gtest.h>

namespace ht {
namespace {

TEST(Colors, LightenAndDarken) {
  // Half of 255 is 127.5, which becomes 128 (0x80); darkening 128 by 50 takes away 64 and leaves
  // 0x40.
  EXPECT_EQ(LightenColor(0xFF000000, 50), 0xFF808080u);
  EXPECT_EQ(DarkenColor(0xFF808080, 50), 0xFF404040u);
  EXPECT_EQ(LightenColor(0x80102030, 0), 0x80102030u);
  EXPECT_EQ(LightenColor(0x00102030, 100), 0x00FFFFFFu);
  EXPECT_EQ(LightenColor(0x00102030, 255), 0x00FFFFFFu);  // capped at 255
  EXPECT_EQ(DarkenColor(0xFFFFFFFF, 255), 0xFF000000u);   // held at 0, alpha kept
  EXPECT_EQ(DarkenColor(0x12FF8001, 10), 0x12E57301u);    // 255 - 26 (25.5 rounds away from 0)
  // Out-of-range arguments are cut to their low byte rather than clamped: -1 gives FF, where
  // clamping would give 0.
  EXPECT_EQ(MakeColorRGB(0x1FF, -1, 0x12), 0x00FFFF12u);
}

TEST(Colors, ApplyOpacity) {
  EXPECT_EQ(ApplyOpacity(0xFF112233, 0.5f), 0x80112233u);  // 127.5 rounds to even 128
  EXPECT_EQ(ApplyOpacity(0xFF112233, 1.0f), 0xFF112233u);
  // 127 * 0.99995 is about 126.99, so cutting off the fraction would give 0x7E instead of 0x7F.
  EXPECT_EQ(ApplyOpacity(0x7F112233, 0.99995f), 0x7F112233u);
  EXPECT_EQ(ApplyOpacity(0x05112233, 0.5f), 0x02112233u);  // 2.5 rounds to even 2
  EXPECT_EQ(ApplyOpacity(0xFF112233, 0.0f), 0x00112233u);
  EXPECT_EQ(ApplyOpacity(0xFF112233, -3.0f), 0x00112233u);
  EXPECT_EQ(ApplyOpacity(0xFF112233, 7.0f), 0xFF112233u);
}

TEST(Colors, ClassicColoursAndChannelSwaps) {
  EXPECT_EQ(SwapRedBlue(0xAA112233), 0x00332211u);
  EXPECT_EQ(ColorToAlphaColor(0x000000FF), 0xFFFF0000u);  // classic red
  EXPECT_EQ(SysColorToRGB(0x00123456), 0x00123456u);
  EXPECT_EQ(SysColorToRGB(int32_t(0xFF000005)), DefaultSysColor(5));  // COLOR_WINDOW
  EXPECT_EQ(ColorToAlphaColor(int32_t(0xFF00000D)), 0xFF0078D7u);     // COLOR_HIGHLIGHT
  // The provider answers classic red for index 5, which turns into 0xFFFF0000 once red and blue
  // are swapped. It is shared state, so it is cleared before the test ends.
  SetSysColorProvider([](int32_t index) { return uint32_t(index == 5 ? 0x0000FF : 0); });
  EXPECT_EQ(ColorToAlphaColor(int32_t(0xFF000005)), 0xFFFF0000u);
  SetSysColorProvider(nullptr);
  EXPECT_EQ(SysColorToRGB(int32_t(0xFF0000FF)), 0u);  // unknown index
}

TEST(Colors, AlphaColoursFromBytesAndClassicColours) {
  struct Case {
    uint32_t Got, Want;
  } cases[] = {
      {MakeAlphaColor(0x80, 0x01, 0x02, 0x03), 0x80010203u},
      {MakeAlphaColor(0, 0, 0, 0), 0u},
      {MakeAlphaColor(0xFF, 0xFF, 0xFF, 0xFF), 0xFFFFFFFFu},
      {ColorRefToAlphaColor(0x000000FF), 0xFFFF0000u},  // classic red
      {ColorRefToAlphaColor(0x00336699), 0xFF996633u},
      {ColorRefToAlphaColor(0x00FF8000), 0xFF0080FFu},
      // The top byte (a system colour's marker) is not a channel and is not resolved.
      {ColorRefToAlphaColor(0xFF00000D), 0xFF0D0000u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Got, c.Want) << std::hex << c.Want;
}

TEST(Colors, RgbToHsb) {
  // Greys report hue 300, the same as magenta, so saturation 0 is what tells them apart. The last
  // row gives a hue of about 30.12, because green stands at 128 of 255 on the 60 degrees from red
  // to yellow.
  struct Case {
    TAlphaColor c;
    double h, s, b;
  } cases[] = {
      {0xFFFF0000, 0, 100, 100},
      {0x0000FF00, 120, 100, 100},
      {0x000000FF, 240, 100, 100},
      {0x00808080, 300, 0, 128 * 100.0 / 255},
      {0x00000000, 300, 0, 0},
      {0x00FF00FF, 300, 100, 100},
      {0x00FF8000, 128 * 60.0 / 255, 100, 100},
  };
  for (const auto& c : cases) {
    const THSBRecord r = RGBColortoHSB(c.c);
    EXPECT_DOUBLE_EQ(r.Hue, c.h) << std::hex << c.c;
    EXPECT_DOUBLE_EQ(r.Saturation, c.s) << std::hex << c.c;
    EXPECT_DOUBLE_EQ(r.Brightness, c.b) << std::hex << c.c;
  }
}

TEST(Colors, HsbToRgb) {
  EXPECT_EQ(HSBtoRGBColor(120, 100, 100), 0x0000FF00u);
  // 50 percent of 255 is 127.5 and rounds up to 0x80 in each channel.
  EXPECT_EQ(HSBtoRGBColor(0, 0, 50), 0x00808080u);
  EXPECT_EQ(HSBtoRGBColor(0, 100, 100), 0x00FF0000u);
  EXPECT_EQ(HSBtoRGBColor(240, 100, 100), 0x000000FFu);
  EXPECT_EQ(HSBtoRGBColor(300, 100, 100), 0x00FF00FFu);
  EXPECT_EQ(HSBtoRGBColor(360, 100, 100), 0x00FF0000u);   // wraps around
  EXPECT_EQ(HSBtoRGBColor(-120, 100, 100), 0x000000FFu);  // wraps around
  // Every fully saturated, fully bright colour of a sector edge round-trips.
  for (TAlphaColor c : {0xFF0000u, 0xFFFF00u, 0x00FF00u, 0x00FFFFu, 0x0000FFu, 0xFF00FFu})
    EXPECT_EQ(HSBRecordtoRGBColor(RGBColortoHSB(c)), c) << std::hex << c;
}

}  // namespace
}  // namespace ht
