// The pixel surface of the GIF group: a frame shows itself as an 8-bit indexed
// surface, a true-colour picture enters a GIF as a 24-bit surface, and animations are
// composed on a 32-bit surface.
//
// Pixel layouts: gpf8bit one palette index; gpf16bit one 16-bit value; gpf24bit three
// bytes blue, green, red; gpf32bit one 32-bit value with red in bits 0-7, green 8-15,
// blue 16-23 and alpha 24-31. Rows are Width x PixelSize bytes, without padding.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/gif/gif_image.h"

namespace ht {

class TGifBitmap {
 public:
  TGifBitmap() = default;
  virtual ~TGifBitmap() = default;
  TGifBitmap(const TGifBitmap&) = delete;
  TGifBitmap& operator=(const TGifBitmap&) = delete;

  virtual uint8_t* GetScanLine(int32_t Row);
  const uint8_t* GetScanLine(int32_t Row) const {
    return const_cast<TGifBitmap*>(this)->GetScanLine(Row);
  }
  virtual int32_t Height() const { return FHeight; }
  virtual int32_t Width() const { return FWidth; }
  // The setters resize the pixel array; existing bytes keep their offsets.
  virtual void SetHeight(int32_t Value);
  virtual void SetWidth(int32_t Value);
  THtGIFPixelFormat PixelFormat() const { return FPixelFormat; }
  // Relabels the pixels (no conversion) and resizes the array.
  virtual void SetPixelFormat(THtGIFPixelFormat Value);
  const TGIFPalette& Palette() const { return FPalette; }
  virtual void SetPalette(TGIFPalette Value) { FPalette = std::move(Value); }
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value) { FTransparent = Value; }
  int32_t TransparentIndex() const { return FTransparentIndex; }
  void SetTransparentIndex(int32_t Value) { FTransparentIndex = Value; }
  // The palette entry of the transparent index (red in byte 0) when the surface is
  // transparent and has a palette, else the stored colour.
  uint32_t TransparentColor() const;
  void SetTransparentColor(uint32_t Value) { FTransparentColor = Value; }
  virtual bool Empty() const { return false; }

  int32_t PixelSize() const { return PixelSizeOf(FPixelFormat); }
  static int32_t PixelSizeOf(THtGIFPixelFormat Format);
  // The index (8 bit), the 16-bit value, the 24-bit little-endian value, else 0.
  uint32_t GetPixel(int32_t Col, int32_t Row) const;
  // 24 bits: the low three bytes of AColor (byte 0 first); 32 bits: AColor.
  void Fill(uint32_t AColor);
  void FillRect(const TRect& R, uint32_t AColor);
  // Takes the source's pixels and palette (shared), size and pixel format; not its
  // transparency.
  virtual void Assign(const TGifBitmap& Source);
  // Fills the surface (size and palette set) from device-independent bitmap rows.
  void SetBits(const uint8_t* AData, size_t ASize, int32_t ABitsPerPixel, bool Flip);

  std::vector<uint8_t>& Data() { return *EnsureData(); }
  const std::shared_ptr<std::vector<uint8_t>>& SharedData() const { return FData; }

 protected:
  std::vector<uint8_t>* EnsureData();
  void Resize();

  TGIFPalette FPalette;
  std::shared_ptr<std::vector<uint8_t>> FData;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  THtGIFPixelFormat FPixelFormat = THtGIFPixelFormat::gpf24bit;
  bool FTransparent = false;
  int32_t FTransparentIndex = 0;
  uint32_t FTransparentColor = 0;
};

// Writes the surface Source as 32-bit pixels 0xAARRGGBB (blue, green, red, alpha in
// memory) into rows Stride bytes apart from Rows: an 8-bit surface maps every index
// to an opaque colour of its palette (indexes past the palette are black; the
// transparent index of a transparent surface becomes 0), a 32-bit surface (red in the
// low byte) has red and blue exchanged. False, nothing written, for other formats.
bool GifPixelsToArgb32(const TGifBitmap& Source, uint8_t* Rows, size_t Stride);

// Prepares a surface for reading rows of a pixel format.
class TDIBReader {
 public:
  TDIBReader(TGifBitmap& ABitmap, THtGIFPixelFormat APixelFormat)
      : FBitmap(ABitmap), FPixelFormat(APixelFormat) {
    ABitmap.SetPixelFormat(APixelFormat);
  }
  TGifBitmap& Bitmap() const { return FBitmap; }
  THtGIFPixelFormat PixelFormat() const { return FPixelFormat; }

 private:
  TGifBitmap& FBitmap;
  THtGIFPixelFormat FPixelFormat;
};

// Prepares a surface for writing: "Unsupported PixelFormat" for formats other than
// 8 and 24 bits, "Invalid image dimensions" for a width or height of 0.
class TDIBWriter {
 public:
  TDIBWriter(TGifBitmap& ABitmap, THtGIFPixelFormat APixelFormat, int32_t AWidth, int32_t AHeight,
             TGIFPalette APalette);

 private:
  TGifBitmap& FBitmap;
};

}  // namespace ht
