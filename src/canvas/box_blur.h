// BoxBlur: an approximate Gaussian blur of a rectangle of a 32-bit pixel buffer,
// in place: two cycles of a horizontal and a vertical box average of 2r + 1
// pixels. Each byte of a pixel is filtered as its own channel, so any 4-byte
// layout works (premultiplied alpha included). Positions before a line's start
// count as its first pixel, positions after its end as its last; pixels outside
// the rectangle neither contribute nor change.
#pragma once

#include <cstdint>

#include "core/base/geometry.h"

namespace ht {

// Blurs the part of R inside the buffer (Height rows of Width pixels, rows Pitch
// bytes apart). The radius is limited to min(w div 2 - 1, h div 2 - 1); a radius
// that ends up 0 or less changes nothing.
void BoxBlur(uint8_t* Bits, int32_t Width, int32_t Height, int32_t Pitch, const TRect& R,
             int32_t Radius);

}  // namespace ht
