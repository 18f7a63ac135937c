// One image of a PDF file (an image XObject or an inline image) turned into the
// bytes of a picture a browser shows, and the SVG image element that places it.
//
// JPEG images in gray or RGB without masks pass through as stored; everything
// else is decoded to pixels (the general filters through the stream, CCITT fax
// and JBIG2 through their decoders, JPEG through the registered image
// converter), converted to 32-bit colour through the image's colour space,
// masked (stencil, colour-key and soft masks) and encoded again, as PNG when
// transparency is involved and as JPEG otherwise.
//
// Outside data: image and mask sizes are computed in 64 bits and an image of
// more than THtBitmapData::MaxPixels pixels stays undecoded; sampled data
// shorter than the size needs reads as 0 beyond its end; decoding failures give
// an empty picture, never an error. A stencil mask keeps one prepared picture per
// fill colour, so every use shows in its own colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "canvas/pixel_buffer.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class TPDFColorSpace;
class TPDFDictionary;
class TPDFOutput;
class TPDFProcessor;
class TPDFStreamObject;

class TPDFImage {
 public:
  // How the data was decoded.
  enum : int32_t { ikOther = 0, ikJPEG = 1, ikCCITT = 3, ikJBIG2 = 4, ikJPEG2000 = 5 };

  TPDFImage(TPDFStreamObject* AStream, TPDFDictionary* AResources);
  ~TPDFImage();
  TPDFImage(const TPDFImage&) = delete;
  TPDFImage& operator=(const TPDFImage&) = delete;

  // Decodes the stream's data into the bitmap and converts its colours.
  void Decode();
  // The pixels, made from Data on first use.
  THtBitmapData& Bitmap();
  void FreeBitmap() { FBitmap.reset(); }
  // Applies Mask or SMask; true when one was applied (the image needs alpha).
  bool ApplyMasks(TPDFDictionary* AResources);
  bool HasMask() const;
  bool IsStencil() const { return Stencil; }
  // Fills Data with the bytes to write; Color paints a stencil mask.
  void PrepareData(uint32_t Color);
  // The prepared bytes for a fill colour (a stencil mask is prepared once per colour).
  const std::string& DataFor(uint32_t Color);
  // Adds the image element to the output, placed by the processor's matrix.
  void WriteSVG(TPDFOutput& Output, TPDFProcessor& Processor, TPointF Origin);

  TPDFStreamObject* Stream;
  TPDFDictionary* Resources;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerComponent = 8;
  int32_t Components = 0;
  std::unique_ptr<TPDFColorSpace> ColorSpace;
  std::string FilterName;
  int32_t Kind = ikOther;
  bool Decoded = false;
  // First the decoded pixels, finally the bytes that are written out.
  std::string Data;
  bool Prepared = false;
  // Set by the inline-image operator, whose decoded images are always PNG.
  bool ForcePNG = false;

 private:
  // The image dictionary's size fits the pixel limit.
  bool SizeAllowed() const;
  // The colour space is an Indexed one (its values are palette indexes).
  bool IndexedSpace = false;
  bool Stencil = false;
  std::unique_ptr<THtBitmapData> FBitmap;
  // A stencil mask's pictures by fill colour.
  std::unordered_map<uint32_t, std::string> StencilData;
};

// The media type of picture bytes: image/jpeg, image/png or image/jp2 by their
// signature, image/bitmap for anything else (an empty picture included).
String PDFImageMediaType(const std::string& Bytes);

}  // namespace ht
