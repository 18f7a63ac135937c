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
// A page over the pixel cap or the file's budget (or the 4,096th) ends the list: the
// pages before it stay. The budget bounds what a small file can make: all pages of a
// file together make at most TTiffBudget::FreeBytes (64 MB) and BytesPerFileByte (16)
// bytes for each byte of the file. Pages of strips of one-bit or eight-bit grey or
// eight-bit RGB samples (faxes, scans, most photographs) are read row by row and cost
// their samples' bytes (an eighth of a byte a pixel for a fax page, one for grey, three
// for RGB); any other page is read through a raster of 32-bit pixels beside libtiff's
// decoded strips and costs eight bytes a pixel. So a 100 KB file holds a 600 dpi A4 fax
// page (35 million pixels, 4.4 MB), and a 4 MB file up to 128 MB of grey or RGB samples
// or 16 million pixels of other kinds; a 16000 x 16000 page of grey (256 MB) needs a
// file of at least 12 MB (a 256 KB Deflate or a 4 MB PackBits page of that size took
// 18 s and 1.25 GB before the budget).
// Error, when given, receives on failure: "Not a TIFF file", "TIFF page N (W x H
// pixels) is larger than ..." or "TIFF page N cannot be decoded".
bool DecodeTiffBytes(std::string_view Data, TBytesArray& Res, String* Error = nullptr);
// The TIFF budget's two terms (tests lower them).
struct TTiffBudget {
  static inline int64_t FreeBytes = int64_t(1) << 26;
  static inline int64_t BytesPerFileByte = 16;
};
// ABitmap is converted to 32 bits in place when it has fewer; Res is cleared first.
bool EncodePNGBytes(THtBitmapData& ABitmap, TBytes& Res);
bool EncodeJPEGBytes(THtBitmapData& ABitmap, TBytes& Res, int32_t Quality = 75);

}  // namespace ht
