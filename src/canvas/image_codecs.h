// Decoders and encoders of the image converter: JPEG (libjpeg-turbo), PNG
// (libpng) and TIFF (libtiff) to and from pixel buffers (THtBitmapData).
//
// Depths and byte orders: a JPEG decodes to 24 bits (blue, green, red; a grey JPEG
// is widened to the same) or, for CMYK, to 32 bits holding the four ink bytes as
// the file gives them; a PNG decodes to 32 bits (blue, green, red, alpha, alpha
// not premultiplied). A TIFF gives every page as PNG bytes. Encoding takes 32-bit
// buffers (smaller depths are converted in place first; larger ones fail) and
// writes PNG with alpha or JPEG without it.
//
// Bad or unsupported data answers false, never raises and never exits: library
// errors are caught at the library's own frames. A picture over
// THtBitmapData::MaxPixels is refused before anything is allocated for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "canvas/document_converter.h"
#include "canvas/pixel_buffer.h"
#include "core/base/string.h"

namespace ht {

// Res is reset first; on success it holds the new buffer.
bool DecodeJPEGBytes(std::string_view Data, std::unique_ptr<THtBitmapData>& Res);
bool DecodePNGBytes(std::string_view Data, std::unique_ptr<THtBitmapData>& Res);
// Every page of a TIFF as PNG bytes, in page order; Res is left as it was on failure.
// A page over the pixel cap (or the 4,096th) ends the list: the pages before it stay.
bool DecodeTiffBytes(std::string_view Data, TBytesArray& Res);
// ABitmap is converted to 32 bits in place when it has fewer; Res is cleared first.
bool EncodePNGBytes(THtBitmapData& ABitmap, TBytes& Res);
bool EncodeJPEGBytes(THtBitmapData& ABitmap, TBytes& Res, int32_t Quality = 75);

}  // namespace ht
