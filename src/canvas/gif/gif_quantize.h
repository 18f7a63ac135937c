// Colour reduction of true-colour surfaces for GIF frames: octree quantisation, a
// cached nearest-colour lookup, plain and Floyd-Steinberg dithering, and the
// reduction that combines them.
//
// Inside this file a colour passed as a 32-bit value (RGB) has red in bits 16-23,
// green in bits 8-15 and blue in bits 0-7: a 24-bit pixel's bytes (blue, green, red)
// read as a little-endian number.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/gif/gif_bitmap.h"

namespace ht {

struct TOctreeNode {
  bool IsLeaf = false;
  int32_t PixelCount = 0;
  int64_t RedSum = 0, GreenSum = 0, BlueSum = 0;
  TOctreeNode* Next = nullptr;  // next reducible node of the same level
  std::array<std::unique_ptr<TOctreeNode>, 8> Child;
};

class TColorQuantizer {
 public:
  TColorQuantizer(int32_t MaxColors, int32_t ColorBits);
  virtual ~TColorQuantizer();
  void AddColor(uint8_t Red, uint8_t Green, uint8_t Blue);
  int32_t ColorCount() const { return FLeafCount; }
  // The leaves, depth first, children in index order: blue, green, red, 0 per entry.
  void GetColorTable(std::vector<std::array<uint8_t, 4>>& RGBQuadArray) const;

 protected:
  std::unique_ptr<TOctreeNode> NewNode(int32_t Level);
  void MergeDeepest();

  std::unique_ptr<TOctreeNode> FTree;
  int32_t FLeafCount = 0;
  TOctreeNode* FReducibleNodes[8] = {};
  int32_t FMaxColors;
  int32_t FColorBits;
};

class TDIBQuantizer : public TColorQuantizer {
 public:
  using TColorQuantizer::TColorQuantizer;
  // Adds every pixel of a 24-bit surface, rows from the top.
  bool ProcessImage(const TGifBitmap& Bitmap);
};

class TFastColorLookup {
 public:
  explicit TFastColorLookup(const TGIFPalette& Palette);
  int32_t Colors() const { return FColors; }
  // The palette index for the colour; Res receives the chosen colour as blue, green, red.
  uint8_t Lookup(uint32_t RGB, uint8_t Res[3]);

 private:
  int32_t FColors = 0;
  std::vector<TGIFColor> FPaletteEntries;
  // The entries' channels side by side, for the exhaustive search.
  // Floats hold these small integers exactly and make a four-wide search.
  alignas(16) float FRed[256], FGreen[256], FBlue[256], FDistance[256];
  std::vector<int16_t> FInverseLookup;
};

// Nearest colour, rows walked in serpentine order.
class TDitherEngine {
 public:
  TDitherEngine(int32_t AWidth, TFastColorLookup& Lookup);
  virtual ~TDitherEngine() = default;
  virtual void Reset();
  virtual uint8_t Dither(uint32_t RGB, uint8_t Res[3]);
  virtual void NextLine();
  int32_t Direction() const { return FDirection; }
  int32_t Column() const { return FColumn; }
  int32_t ErrorLimitAt(int32_t I) const { return ErrorLimit[size_t(I + 255)]; }

 protected:
  int32_t FDirection = 1;
  int32_t FColumn = 0;
  TFastColorLookup& FLookup;
  int32_t FWidth;
  std::array<int32_t, 511> ErrorLimit;  // indexed -255..255
};

class TFloydSteinbergDitherer final : public TDitherEngine {
 public:
  TFloydSteinbergDitherer(int32_t AWidth, TFastColorLookup& Lookup);
  void Reset() override;
  uint8_t Dither(uint32_t RGB, uint8_t Res[3]) override;
  void NextLine() override;

 private:
  std::vector<int32_t> FErrors[3];  // red, green, blue rows of FWidth + 2 entries
  int32_t FCursor = 0;
  int32_t CurrentError[3] = {}, BelowError[3] = {}, BelowPrevError[3] = {};
};

// A palette of MaxColors entries: the octree's colours of the surface, then black.
TGIFPalette QuantizePalette(const TGifBitmap& Bitmap, int32_t MaxColors, int32_t ColorBits);

// A new 8-bit surface of the source's colours reduced as asked (a 24-bit copy for
// rmNone). The source's pixels are replaced by the colours chosen for them.
std::unique_ptr<TGifBitmap> ReduceColors(TGifBitmap& Source, TColorReduction ColorReduction,
                                         TDitherMode DitherMode, int32_t ReductionBits,
                                         const TGIFPalette& Palette);

}  // namespace ht
