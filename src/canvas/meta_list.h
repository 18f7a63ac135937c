// THtMetaList: the drawing records of one recorded page or vector image, played to
// any canvas.
#pragma once

#include <cstdint>

#include "core/base/geometry.h"

namespace ht {

class THtCanvas;

class THtMetaList {
 public:
  virtual ~THtMetaList() = default;
  // Plays the records onto Canvas at the given opacity.
  virtual void Play(THtCanvas& Canvas, float Opacity) = 0;
};

}  // namespace ht
