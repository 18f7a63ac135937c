// CSS vocabulary the canvas needs before the CSS engine provides it.
//
// The canvas records and text objects carry a few CSS enumerations, and the
// background-image fill takes a CSS background layer. Until the CSS library
// defines them, they are declared here with their CSS names and ordinals; when it
// does, this header includes the CSS header instead and the declarations below go.
#pragma once

#include <cstdint>

namespace ht {

enum class TCSSOrientation : uint8_t { coPortrait, coLandscape, coDefault };
enum class TCSSTextOverflow : uint8_t { toClip, toEllipsis };
enum class TCSSTextDecorationStyle : uint8_t { tsSolid, tsDouble, tsDotted, tsDashed, tsWavy };
enum class TCSSWritingMode : uint8_t {
  wmHorizontalTB,
  wmVerticalRL,
  wmVerticalLR,
  wmSidewaysRL,
  wmSidewaysLR
};
enum class THAlign : uint8_t {
  thInherit,
  thStart,
  thEnd,
  thLeft,
  thRight,
  thCenter,
  thJustify,
  thXCenter
};

enum class TBackgroundRepeat : uint8_t { brRepeat, brRepeatX, brRepeatY, brNoRepeat };
enum class TBackgroundSize : uint8_t { bsAuto, bsSize, bsCover, bsContain };

// One CSS background layer (image, repeat, size and position); the fill of a
// background image reads it. Defined by the CSS engine.
class TElementBackground;

}  // namespace ht
