// Box shadows: the parameters element painting passes to THtCanvas::DrawShadow,
// and the canvas's cache of the last large blurred shadow.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/geometry.h"

namespace ht {

class THtBitmap;

struct THtShadowProps {
  TRectF R;                   // the border box, in drawing coordinates
  float MaxBorderRadius = 0;  // the largest corner radius; 0 = square corners
  bool OneBorderRadius = false;
  float HOffset = 0, VOffset = 0;
  float Blur = 0;
  uint32_t Color = 0;
  uint32_t BackgroundColor = 0;
  uint8_t Opacity = 255;
  bool Inset = false;
  bool HasBackground = false;

  // Sets the first nine fields; BackgroundColor and HasBackground stay.
  void Init(const TRectF& AR, float AMaxBorderRadius, bool AOneBorderRadius, float AHOffset,
            float AVOffset, float ABlur, uint32_t AColor, uint8_t AOpacity, bool AInset) {
    R = AR;
    MaxBorderRadius = AMaxBorderRadius;
    OneBorderRadius = AOneBorderRadius;
    HOffset = AHOffset;
    VOffset = AVOffset;
    Blur = ABlur;
    Color = AColor;
    Opacity = AOpacity;
    Inset = AInset;
  }
};

// The cached square shadow bitmap and the properties it was rendered for.
class THtShadowCache {
 public:
  THtShadowCache();
  ~THtShadowCache();
  std::unique_ptr<THtBitmap> B;
  THtShadowProps Props;
  int32_t RenderCount = 0;  // times the bitmap was rendered
};

// The largest side of a shadow or blur bitmap; larger shadows are drawn unblurred.
inline constexpr int32_t kMaxEffectBitmapSide = 8192;
// The most pixels a box shadow is blurred in; a larger one is blurred at a
// reduced scale and stretched back.
inline constexpr double kMaxBlurredPixels = 1 << 20;

}  // namespace ht
