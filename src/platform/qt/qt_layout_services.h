// Drawing services the layout engine needs from the platform: installed font
// names, Windows colours (and system colours) as ARGB, the cache of a blurred
// shadow picture, and the screen scale.
#pragma once

#include <QBrush>
#include <QImage>
#include <cstdint>
#include <vector>

#include "core/base/colors.h"
#include "core/base/string.h"

namespace ht {

// Adds the installed font family names (never vertical "@" variants).
void GetFontNames(std::vector<String>& List);
// A Windows colour, or a system-colour code (negative: the low byte is the
// index), as opaque ARGB. System colours come from the application palette.
uint32_t SysColorToAlphaColor(uint32_t C);
// The colour of a Windows system-colour index from the application palette, as
// a Windows colour value; installed at start-up as the core's system-colour
// provider (GetSysColor).
uint32_t QtSysColor(int32_t Index);

// The cached picture of a blurred shadow and the parameters it was made for.
class TBlurCache {
 public:
  TBlurCache();
  // True when the picture fits these parameters; otherwise they are stored and
  // the answer is False (the picture must be made again).
  bool Same(int32_t AMaxBorderRadius, float ARadius, uint32_t AColor, bool ASmall, float AW,
            float AH);

  QBrush BR, BL, BT, BB;
  QImage BA;
  bool HasPicture = true;  // BA exists
  int32_t MaxBorderRadius = 0;
  float Radius = 0;
  uint32_t Color = 0;
  bool Small = false;
  float W = 0, H = 0;
};

// The screen's device pixel ratio, asked once.
float GetScreenScale();

}  // namespace ht
