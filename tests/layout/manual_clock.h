// The animation clock of the tests, moved by hand: Now counts milliseconds.
#pragma once

#include <cstdint>

#include "css/animation.h"

namespace httest {

struct TManualClock : ht::IAnimationClock {
  int64_t Now = 0;
  int64_t Counter() override { return Now; }
  int64_t Frequency() override { return 1000; }
};

}  // namespace httest
