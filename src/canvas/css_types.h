// CSS vocabulary the canvas takes from the CSS engine (enumerations, the background
// layer and its lengths), and the page orientation, which the engine does not
// define.
#pragma once

#include <cstdint>

#include "css/css_enums.h"
#include "css/css_values.h"
#include "css/measure.h"

namespace ht {

enum class TCSSOrientation : uint8_t { coPortrait, coLandscape, coDefault };

}  // namespace ht
