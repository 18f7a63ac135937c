// Raw, uncompressed pixel buffers (THtBitmapData) and the pixel limits every reader
// of outside images obeys.
//
// Rows are top first, each Stride bytes (rounded up to 4). 32-bit pixels are
// little-endian ARGB (byte 0 blue, byte 3 alpha); 24-bit pixels are three bytes in the
// producer's order; 16-bit pixels are 5-5-5 (bits 0-4 blue); 8 bits are grey levels,
// palette indices or mask values; 1, 2 and 4 bits are packed.
//
// The byte array may be shared with the caller after SetData: in-place operations
// write through, operations that build a new array detach. Sizes from outside are
// checked before anything is allocated: more than kMaxImagePixels pixels raise
// "Invalid image size" (EHtBitmapError). A failing operation leaves the buffer as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "canvas/gif_stream.h"
#include "core/base/exception.h"
#include "core/base/geometry.h"

namespace ht {

// The largest image, in pixels, that any reader of outside data allocates: an
// image (a GIF frame or screen, a bitmap) of more pixels raises "Invalid image size"
// before anything is allocated.
constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

// The pixels a reader of outside data may make up beyond what its data holds (rows a
// short bitmap lacks, frame pixels a GIF's LZW data cannot reach, a GIF screen larger
// than its frames), for one image. Within the pixel limit a tiny file could otherwise
// declare buffers of gigabytes; beyond this budget an image must be backed by data,
// else it raises "Invalid image size" (GIF) or "Invalid bitmap data" (bitmaps).
constexpr int64_t kMaxUnbackedPixels = int64_t(1) << 24;

// Width x height lies within 0..ALimit (negative sizes are never allowed).
inline bool ImageSizeAllowed(int64_t AWidth, int64_t AHeight, int64_t ALimit = kMaxImagePixels) {
  return AWidth >= 0 && AHeight >= 0 && (AWidth == 0 || AHeight <= ALimit / AWidth);
}

// Failures of pixel buffers: "Invalid image size", "Mask bits N" and the internal
// consistency checks (depths, sizes) that the original reported as assertions.
HT_DECLARE_EXCEPTION(EHtBitmapError, Exception);

// The identity colour space; the PDF reader derives the real ones.
class THtColorSpace {
 public:
  virtual ~THtColorSpace() = default;
  // A packed input colour (first component in byte 0) to 32-bit ARGB.
  virtual uint32_t ConvertColor(uint32_t c) const { return c; }
  virtual uint32_t ConvertFloat(double a, double b, double c, double d) const;
  virtual int32_t InComponentCount() const { return 3; }
  virtual int32_t OutComponentCount() const { return 3; }
  virtual bool IsIdentity() const { return true; }
  // Converts a whole 8-bit image at once; false when the space has no such path.
  virtual bool Convert8to32(const uint8_t* SourceData, uint32_t* DestData, int32_t SourceWidth,
                            int32_t SourceHeight, int32_t SourceStride) const {
    (void)SourceData, (void)DestData, (void)SourceWidth, (void)SourceHeight, (void)SourceStride;
    return false;
  }
};

// CMYK (cyan in byte 0, black in byte 3) to opaque ARGB by multilinear interpolation
// over the corners of the CMYK hypercube.
uint32_t CMYKtoRGBColor(uint32_t Value);

enum class THtPixelOperation : uint8_t { poOr, poAnd, poXor, poNXor, poCopy };

using THtPixelArray = std::shared_ptr<std::vector<uint8_t>>;

class THtBitmapData {
 public:
  // The largest buffer, in pixels, made from outside data (kMaxImagePixels; the fuzz
  // targets lower it to keep runs short).
  static inline int64_t MaxPixels = kMaxImagePixels;

  THtBitmapData() : THtBitmapData(0, 0, 24) {}
  THtBitmapData(int32_t AWidth, int32_t AHeight, int32_t ABits);

  // Ceil(AWidth x ABits / 8) rounded up to a multiple of 4; ABits must be 1..48.
  static int32_t CalcStride(int32_t AWidth, int32_t ABits);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t PixelBits() const { return FBits; }
  int32_t PixelBytes() const { return FBits / 8; }
  int32_t Stride() const { return FStride; }
  const THtPixelArray& Data() const { return FData; }
  std::vector<uint8_t>& Bytes() { return *FData; }
  const std::vector<uint8_t>& Bytes() const { return *FData; }
  bool IsClear = false;

  void SetWidth(int32_t Value);
  void SetHeight(int32_t Value);
  // Adopts foreign rows; the array is shared when its rows already have the stride.
  void SetData(THtPixelArray AData, int32_t AWidth, int32_t AHeight, int32_t ABits);
  void SetData(std::vector<uint8_t> AData, int32_t AWidth, int32_t AHeight, int32_t ABits) {
    SetData(std::make_shared<std::vector<uint8_t>>(std::move(AData)), AWidth, AHeight, ABits);
  }
  // Reads a bitmap information header (and palette and pixels) at the stream's
  // position. AData holds the pixels when the header gives no image size. Paletted
  // bitmaps become ABits (24 or 8) bits through their palette.
  void LoadfromDIB(TGIFInput& ST, const std::vector<uint8_t>& AData, int32_t ABits, bool AFlip);

  uint8_t* GetScanLine(int32_t Index) { return FData->data() + size_t(Index) * size_t(FStride); }
  const uint8_t* GetScanLine(int32_t Index) const {
    return FData->data() + size_t(Index) * size_t(FStride);
  }
  uint32_t GetPixel(int32_t X, int32_t Y) const;
  void SetPixel(int32_t X, int32_t Y, uint32_t Value);

  // Conversions.
  void Convertto32(const THtColorSpace* AColorSpace);
  void CMYKtoRGBA();
  void BGRtoRGB();
  void InvertComponents();
  void FlipVertical();
  void Clear(uint32_t AColor);

  // Masks, combination and resampling.
  void ApplyMask(THtBitmapData& AMask);
  void Convertto32Mask(THtBitmapData& AMask);
  void ApplyColorMask(uint32_t AColor);
  void ApplyColorRangeMask(uint8_t R1, uint8_t R2, uint8_t G1, uint8_t G2, uint8_t B1, uint8_t B2);
  void ConverttoMask();
  void Crop(const TRect& CropRect);
  void Resize(int32_t NewWidth, int32_t NewHeight);
  void Combine(const THtBitmapData& ASource, int32_t X, int32_t Y, THtPixelOperation AOperation);

 private:
  // Takes a new array (and its layout) built by an operation.
  void Take(std::vector<uint8_t> AData, int32_t ABits, int32_t AStride);
  void UnpackMask();

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  THtPixelArray FData;
  int32_t FBits = 24;
  int32_t FStride = 0;
};

}  // namespace ht
