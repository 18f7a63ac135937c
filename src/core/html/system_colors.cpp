#include "core/html/system_colors.h"

#include <iterator>

namespace ht {

namespace {

// Windows 10 default values of GetSysColor, as the Windows call returns them
// (00BBGGRR), for the indexes 0 (COLOR_SCROLLBAR) to 30 (COLOR_MENUBAR).
constexpr uint32_t kDefaultSysColors[] = {
    0x00C8C8C8,  // 0  COLOR_SCROLLBAR
    0x00000000,  // 1  COLOR_BACKGROUND
    0x00D1B499,  // 2  COLOR_ACTIVECAPTION
    0x00DBCDBF,  // 3  COLOR_INACTIVECAPTION
    0x00F0F0F0,  // 4  COLOR_MENU
    0x00FFFFFF,  // 5  COLOR_WINDOW
    0x00646464,  // 6  COLOR_WINDOWFRAME
    0x00000000,  // 7  COLOR_MENUTEXT
    0x00000000,  // 8  COLOR_WINDOWTEXT
    0x00000000,  // 9  COLOR_CAPTIONTEXT
    0x00B4B4B4,  // 10 COLOR_ACTIVEBORDER
    0x00FCF7F4,  // 11 COLOR_INACTIVEBORDER
    0x00ABABAB,  // 12 COLOR_APPWORKSPACE
    0x00D77800,  // 13 COLOR_HIGHLIGHT
    0x00FFFFFF,  // 14 COLOR_HIGHLIGHTTEXT
    0x00F0F0F0,  // 15 COLOR_BTNFACE
    0x00A0A0A0,  // 16 COLOR_BTNSHADOW
    0x006D6D6D,  // 17 COLOR_GRAYTEXT
    0x00000000,  // 18 COLOR_BTNTEXT
    0x00000000,  // 19 COLOR_INACTIVECAPTIONTEXT
    0x00FFFFFF,  // 20 COLOR_BTNHIGHLIGHT
    0x00696969,  // 21 COLOR_3DDKSHADOW
    0x00E3E3E3,  // 22 COLOR_3DLIGHT
    0x00000000,  // 23 COLOR_INFOTEXT
    0x00E1FFFF,  // 24 COLOR_INFOBK
    0x00000000,  // 25 (unused)
    0x00CC6600,  // 26 COLOR_HOTLIGHT
    0x00EAD1B9,  // 27 COLOR_GRADIENTACTIVECAPTION
    0x00F2E4D7,  // 28 COLOR_GRADIENTINACTIVECAPTION
    0x00D77800,  // 29 COLOR_MENUHILIGHT
    0x00F0F0F0,  // 30 COLOR_MENUBAR
};

}  // namespace

uint32_t SysThemeColor(int32_t Index) noexcept {
  uint32_t value = 0;
  if (Index >= 0 && Index < int32_t(std::size(kDefaultSysColors))) value = kDefaultSysColors[Index];
  return ColorRefToArgb(value);
}

}  // namespace ht
