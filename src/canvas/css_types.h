// CSS vocabulary the canvas takes from the CSS engine, and the few CSS types the
// engine does not define yet (page orientation, background size mode and the
// background layer), declared here with their CSS names and ordinals.
#pragma once

#include <cstdint>

#include "css/css_enums.h"

namespace ht {

enum class TCSSOrientation : uint8_t { coPortrait, coLandscape, coDefault };
enum class TBackgroundSize : uint8_t { bsAuto, bsSize, bsCover, bsContain };

// One CSS background layer (image, repeat, size and position); the fill of a
// background image reads it. Defined by the CSS engine.
class TElementBackground;

}  // namespace ht
