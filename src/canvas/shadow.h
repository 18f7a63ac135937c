// Box-shadow parameters passed from element painting to the canvas, and the
// canvas's cache of the last blurred shadow bitmap.
#pragma once

#include <cstdint>

namespace ht {

struct THtShadowProps {
  float HOffset = 0, VOffset = 0, Blur = 0, Spread = 0;
  uint32_t Color = 0;
  bool Inset = false;
};

class THtShadowCache {
 public:
  virtual ~THtShadowCache() = default;
};

}  // namespace ht
