// The GIF group is a layer above the canvas core: its units use the pixel buffer
// and the byte streams of canvas/, and nothing in canvas/ outside this folder uses them.
//
// A GIF file in memory as an object tree: the header with the logical screen and
// the global colour table, and the frames, each with the extension blocks that
// precede it, an optional local colour table and one colour index per pixel.
//
// GIF data comes from outside: every read is bounded by the data, every strict read
// that ends early raises "Premature end of data", and a frame or screen of more than
// THtGifImage::MaxPixels pixels (2^28 by default) raises "Invalid image size" before
// anything is allocated. All frames of one image together hold at most
// MaxTotalPixels pixels. Pixels a frame's LZW data cannot reach and a composition
// screen far larger than its frames draw on the budget MaxUnbackedPixels, so that a
// tiny file cannot make buffers of gigabytes. Failures raise EHtGIFException with
// fixed English messages.
//
// Ownership: the image owns its header and its frames; a frame owns its extensions,
// its local colour table, its pixels and its surface cache. Frames are created and
// deleted through the image (AddFrame, DeleteFrame), extensions through their frame's
// list (TGIFExtensionList).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas/gif_stream.h"
#include "canvas/pixel_buffer.h"
#include "core/base/enum_set.h"
#include "core/base/exception.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

HT_DECLARE_EXCEPTION(EHtGIFException, Exception);

enum class THtGIFVersion : uint8_t { gvUnknown, gv87a, gv89a };
enum class THtGIFPixelFormat : uint8_t {
  gpfDevice,
  gpf1bit,
  gpf4bit,
  gpf8bit,
  gpf15bit,
  gpf16bit,
  gpf24bit,
  gpf32bit,
  gpfCustom
};
enum class TFrameDisposalMethod : uint8_t {
  fdmUnspecified,
  fdmNoDisposal,
  fdmBackground,
  fdmPreviousFrame
};
enum class TColorReduction : uint8_t { rmNone, rmQuantize, rmPalette };
enum class TDitherMode : uint8_t { dmNearest, dmFloydSteinberg };
enum class TGIFOptimizeOption : uint8_t { ooCrop, ooMerge, ooCleanup, ooColorTable };
using TGIFOptimizeOptions = EnumSet<TGIFOptimizeOption>;

// One colour of a table; equality compares the three bytes.
struct TGIFColor {
  uint8_t Red = 0, Green = 0, Blue = 0;
  friend bool operator==(const TGIFColor&, const TGIFColor&) = default;
};

// A palette several holders share (a colour table, a cached frame palette, a surface).
// A null palette is an empty one.
using TGIFPalette = std::shared_ptr<std::vector<TGIFColor>>;

inline size_t PaletteSize(const TGIFPalette& P) {
  return P ? P->size() : 0;
}

// Colours passed as 32-bit values in this group: byte 0 red, byte 1 green, byte 2 blue.
inline uint32_t GIFColorToValue(TGIFColor C) {
  return uint32_t(C.Red) | uint32_t(C.Green) << 8 | uint32_t(C.Blue) << 16;
}
inline TGIFColor ValueToGIFColor(uint32_t V) {
  return TGIFColor{uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16)};
}

class THtGifImage;
class THtGIFFrame;
class TGIFExtensionList;
class TGIFGraphicControlExtension;
class TGifBitmap;

// Raises EHtGIFException with one of the group's messages.
[[noreturn]] void GIFError(const char* AMessage);

// Strict reads: fewer bytes than asked raise "Premature end of data".
void ReadStrict(TGIFInput& In, void* Buffer, size_t Count);
uint8_t ReadByteStrict(TGIFInput& In);
// A byte read past the end counts as 0.
inline uint8_t ReadByteOrZero(TGIFInput& In) {
  const int b = In.ReadByte();
  return b < 0 ? 0 : uint8_t(b);
}
inline void WriteByte(std::string& Out, uint8_t B) {
  Out.push_back(char(B));
}
inline void WriteWord(std::string& Out, uint16_t W) {
  Out.push_back(char(W & 0xFF));
  Out.push_back(char(W >> 8));
}
inline uint16_t GetWord(const uint8_t* P) {
  return uint16_t(P[0] | P[1] << 8);
}

// A colour table of at most 256 entries.
class TGIFColorTable {
 public:
  virtual ~TGIFColorTable() = default;

  void Clear();
  // Appends a colour; "Too many colors" when 256 entries are in use.
  int32_t Add(uint32_t Color);
  int32_t Add(TGIFColor Color) { return Add(GIFColorToValue(Color)); }
  // The first entry of that colour, or -1.
  int32_t IndexOf(uint32_t Color) const;
  int32_t AddUnique(uint32_t Color);
  void Delete(int32_t Index);
  // Outside the table: entry 0, or "Color table is empty" for an empty table.
  uint32_t GetColor(int32_t Index) const;
  void SetColor(int32_t Index, uint32_t Value);
  TGIFColor Entry(int32_t Index) const { return (*FPalette)[Index]; }
  // Holds the palette itself (shared, not copied).
  void ImportPalette(TGIFPalette Palette);
  void Assign(const TGIFColorTable& Source);

  int32_t Count() const { return FCount; }
  const TGIFPalette& Data() const { return FPalette; }
  bool Optimized() const { return FOptimized; }
  void SetOptimized(bool Value) { FOptimized = Value; }
  // 0 for an empty table, else the smallest b >= 1 with 2^b >= Count.
  int32_t BitsPerPixel() const;

  // The entries, padded with black to 2^BitsPerPixel; nothing when empty.
  void SaveToStream(std::string& Out) const;
  void LoadFromStream(TGIFInput& In, int32_t ACount);

  // For every entry i the pair (pixels that use entry i, i).
  virtual void CountColorUse(std::vector<std::pair<int64_t, int32_t>>& Pairs) = 0;
  // Rewrites every pixel index p of the pixels using this table to Map[p], and the
  // transparent indices of their graphic control extensions likewise.
  virtual void RemapPixels(const std::vector<uint8_t>& Map) = 0;
  // Sorts the entries by falling use (see SortByUse); false when nothing was done.
  virtual bool Optimize() = 0;
  // Called after every change of the entries.
  virtual void Changed() = 0;

 protected:
  // Sorts by falling use, rewriting the pixels; drops unused entries at the end.
  bool SortByUse();
  // Makes the palette this table's own before it is changed in place.
  void Detach();

  TGIFPalette FPalette;
  int32_t FCount = 0;
  bool FOptimized = false;
};

class TGIFGlobalColorTable final : public TGIFColorTable {
 public:
  explicit TGIFGlobalColorTable(THtGifImage* AImage) : FImage(AImage) {}
  void CountColorUse(std::vector<std::pair<int64_t, int32_t>>& Pairs) override;
  void RemapPixels(const std::vector<uint8_t>& Map) override;
  bool Optimize() override;
  void Changed() override;

 private:
  THtGifImage* FImage;
};

class TGIFLocalColorTable final : public TGIFColorTable {
 public:
  explicit TGIFLocalColorTable(THtGIFFrame* AFrame) : FFrame(AFrame) {}
  void CountColorUse(std::vector<std::pair<int64_t, int32_t>>& Pairs) override;
  void RemapPixels(const std::vector<uint8_t>& Map) override;
  bool Optimize() override;
  void Changed() override;

 private:
  THtGIFFrame* FFrame;
};

// The logical screen descriptor, as stored (7 bytes).
struct TGIFScreenDescriptor {
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  uint8_t PackedFields = 0;
  uint8_t BackgroundColorIndex = 0;
  uint8_t AspectRatio = 0;
};

// The image descriptor, as stored (10 bytes).
struct TGIFImageDescriptor {
  uint8_t Separator = 0x2C;
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
  uint8_t PackedFields = 0;
};

class TGIFHeader {
 public:
  explicit TGIFHeader(THtGifImage* AImage) : FImage(AImage), FColorTable(AImage) {}

  void Clear();
  // Recomputes the packed fields from the global table.
  void Prepare();
  void Assign(const TGIFHeader& Source);
  void SaveToStream(std::string& Out);
  // Signature, screen descriptor and global table.
  void LoadFromStream(TGIFInput& In);

  THtGIFVersion Version() const;
  TGIFGlobalColorTable& ColorTable() { return FColorTable; }
  const TGIFGlobalColorTable& ColorTable() const { return FColorTable; }
  TGIFScreenDescriptor& ScreenDescriptor() { return FScreenDescriptor; }
  const TGIFScreenDescriptor& ScreenDescriptor() const { return FScreenDescriptor; }
  uint8_t BackgroundColorIndex() const { return FScreenDescriptor.BackgroundColorIndex; }
  void SetBackgroundColorIndex(uint8_t Value);
  uint32_t BackgroundColor() const;
  void SetBackgroundColor(uint32_t Value);
  int32_t BitsPerPixel() const { return FColorTable.BitsPerPixel(); }

 private:
  THtGifImage* FImage;
  TGIFScreenDescriptor FScreenDescriptor;
  TGIFGlobalColorTable FColorTable;
};

// One image of the file with the extension blocks that precede it.
class THtGIFFrame {
 public:
  // Frames are made by THtGifImage::AddFrame.
  explicit THtGIFFrame(THtGifImage* AImage);
  ~THtGIFFrame();
  THtGIFFrame(const THtGIFFrame&) = delete;
  THtGIFFrame& operator=(const THtGIFFrame&) = delete;

  THtGifImage* Image() const { return FImage; }
  void Clear();
  // No pixels, or a width or height of 0.
  bool Empty() const;

  int32_t Left() const { return FImageDescriptor.Left; }
  int32_t Top() const { return FImageDescriptor.Top; }
  int32_t Width() const { return FImageDescriptor.Width; }
  int32_t Height() const { return FImageDescriptor.Height; }
  void SetLeft(int32_t Value) { SetBounds(Value, Top(), Width(), Height()); }
  void SetTop(int32_t Value) { SetBounds(Left(), Value, Width(), Height()); }
  void SetWidth(int32_t Value) { SetBounds(Left(), Top(), Value, Height()); }
  void SetHeight(int32_t Value) { SetBounds(Left(), Top(), Width(), Value); }
  // "Invalid image size" when an edge lies outside 0..65535 or the frame is larger
  // than the pixel limit; a changed size reallocates the pixels filled with the
  // transparent index; the image's screen grows to cover the frame.
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  TRect BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  TRect ClientRect() const { return {0, 0, Width(), Height()}; }
  bool Interlaced() const { return FImageDescriptor.PackedFields & 0x40; }
  void SetInterlaced(bool Value);
  uint8_t PackedFields() const { return FImageDescriptor.PackedFields; }

  // The image's global table when the local one is empty and the global one is not.
  TGIFColorTable& ActiveColorTable();
  TGIFLocalColorTable& ColorTable() { return *FColorTable; }
  const TGIFLocalColorTable& ColorTable() const { return *FColorTable; }
  THtGIFVersion Version() const;
  int32_t ColorResolution() const { return FColorTable->BitsPerPixel() - 1; }
  int32_t BitsPerPixel() const { return FColorTable->BitsPerPixel(); }

  bool Transparent() const;
  // The transparent index when transparent, else 0: the fill value of new pixels.
  uint8_t FillIndex() const;
  // A new graphic control extension with the transparency flag and this index.
  void MakeTransparent(int32_t ColorIndex);
  // The delay in hundredths of a second; 10 without a graphic control extension or
  // with a delay of 0.
  uint16_t Delay() const;
  void SetDelay(uint16_t Value);

  TGIFExtensionList& Extensions() { return *FExtensions; }
  const TGIFExtensionList& Extensions() const { return *FExtensions; }
  // The first graphic control extension, or nullptr.
  TGIFGraphicControlExtension* GraphicControlExtension() const { return FGCE; }

  // Pixel indices, Width x Height bytes, rows top first.
  std::vector<uint8_t>& Data() { return FData; }
  const std::vector<uint8_t>& Data() const { return FData; }
  int32_t DataSize() const { return int32_t(FData.size()); }
  uint8_t* Scanline(int32_t Row);
  uint8_t Pixel(int32_t X, int32_t Y);
  void SetPixel(int32_t X, int32_t Y, uint8_t Value);

  TGIFPalette Palette();
  void SetPalette(TGIFPalette Value);
  // Drops the cached palette (and a surface cache built on another palette).
  void PaletteChanged();

  // The frame as an 8-bit indexed surface, built on demand; nullptr when empty.
  TGifBitmap* Bitmap();
  void SetBitmap(const TGifBitmap* Value);
  bool HasBitmap() const { return FBitmap != nullptr; }
  void SetHasBitmap(bool Value);
  void FreeBitmap();

  // Copies another frame (pixels, descriptor, its active table as local table and
  // its extensions through the file format); an empty source only clears.
  void Assign(const THtGIFFrame& Source);
  // Takes the pixels of a surface, reducing true colour as the image says.
  void AssignBitmap(TGifBitmap& Source);
  // Merges with the previous frame and crops to the visible pixels.
  void Merge(THtGIFFrame* Previous);
  void Crop();

  void LoadFromStream(TGIFInput& In);
  // ImageBitsPerPixel: the image's BitsPerPixel when the caller knows it (-1: asked
  // of the image, which looks at every frame).
  void SaveToStream(std::string& Out, int32_t ImageBitsPerPixel = -1);

 private:
  friend class TGIFExtensionList;
  friend class TGIFGraphicControlExtension;
  friend class THtGifImage;

  void AllocateData();

  THtGifImage* FImage;
  std::unique_ptr<TGifBitmap> FBitmap;
  TGIFPalette FLocalPalette;
  std::vector<uint8_t> FData;
  std::unique_ptr<TGIFLocalColorTable> FColorTable;
  TGIFImageDescriptor FImageDescriptor;
  std::unique_ptr<TGIFExtensionList> FExtensions;
  TGIFGraphicControlExtension* FGCE = nullptr;
};

class THtGifImage {
 public:
  THtGifImage();
  ~THtGifImage();
  THtGifImage(const THtGifImage&) = delete;
  THtGifImage& operator=(const THtGifImage&) = delete;

  // Pixel limits of one frame or screen, and of all frames of one image together.
  static inline int64_t MaxPixels = int64_t(1) << 28;
  static inline int64_t MaxTotalPixels = int64_t(1) << 30;
  // Pixels one image may make up beyond its data (kMaxUnbackedPixels; tests lower it).
  static inline int64_t MaxUnbackedPixels = kMaxUnbackedPixels;

  void Clear();
  void LoadFromStream(TGIFInput& In);
  void LoadFromBytes(std::string_view Bytes);
  void LoadfromFile(StringView FileName);
  void SaveToStream(std::string& Out);
  std::string SaveToBytes();
  void SaveToFile(StringView FileName);

  // Frames.
  int32_t FrameCount() const { return int32_t(FFrames.size()); }
  THtGIFFrame& Frame(int32_t Index) const { return *FFrames[Index]; }
  const std::vector<std::unique_ptr<THtGIFFrame>>& Frames() const { return FFrames; }
  THtGIFFrame* AddFrame();
  void DeleteFrame(int32_t Index);
  void RemoveFrame(THtGIFFrame* AFrame);
  int32_t IndexOfFrame(const THtGIFFrame* AFrame) const;
  // Appends copies of another image's frames; returns the last frame made.
  THtGIFFrame* Add(const THtGifImage& Source);
  THtGIFFrame* Add(const THtGIFFrame& Source);
  THtGIFFrame* Add(TGifBitmap& Source);
  // Copies another image (header, frames, drawing settings).
  void Assign(const THtGifImage& Source);
  void Pack();

  // Header.
  TGIFHeader& Header() { return FHeader; }
  TGIFGlobalColorTable& GlobalColorTable() { return FHeader.ColorTable(); }
  const TGIFGlobalColorTable& GlobalColorTable() const { return FHeader.ColorTable(); }
  int32_t Width() const { return FHeader.ScreenDescriptor().ScreenWidth; }
  int32_t Height() const { return FHeader.ScreenDescriptor().ScreenHeight; }
  void SetWidth(int32_t Value);
  void SetHeight(int32_t Value);
  uint8_t BackgroundColorIndex() const { return FHeader.BackgroundColorIndex(); }
  void SetBackgroundColorIndex(uint8_t Value);
  uint32_t BackgroundColor() const { return FHeader.BackgroundColor(); }
  void SetBackgroundColor(uint32_t Value);
  uint8_t AspectRatio() const { return FHeader.ScreenDescriptor().AspectRatio; }
  void SetAspectRatio(uint8_t Value);

  THtGIFVersion Version() const;
  int32_t ColorResolution() const;
  int32_t BitsPerPixel() const;
  bool IsTransparent() const;
  bool Transparent() const { return IsTransparent(); }
  void SetTransparent(bool Value) { FTransparent = Value; }
  bool Empty() const { return FFrames.empty(); }
  // 1 without a looping extension, 0 for endless looping, else the number of plays.
  int32_t LoopCount() const;
  TGIFPalette Palette();
  void SetPalette(TGIFPalette Value) { FGlobalPalette = std::move(Value); }
  void GlobalPaletteChanged() { FGlobalPalette.reset(); }
  uint32_t EffectiveBackgroundColor() const;

  // Drawing and reduction settings.
  TColorReduction ColorReduction() const { return FColorReduction; }
  void SetColorReduction(TColorReduction Value) { FColorReduction = Value; }
  int32_t ReductionBits() const { return FReductionBits; }
  // "Invalid Bits Per Pixel value" outside 3..8.
  void SetReductionBits(int32_t Value);
  TDitherMode DitherMode() const { return FDitherMode; }
  void SetDitherMode(TDitherMode Value) { FDitherMode = Value; }
  uint32_t DrawBackgroundColor() const { return FDrawBackgroundColor; }
  void SetDrawBackgroundColor(uint32_t Value) { FDrawBackgroundColor = Value; }

  // Composition of animation frames.
  int32_t FrameIndex() const { return FFrameIndex; }
  void SetFrameIndex(int32_t Value);
  // The composition surface of FrameIndex (frame 0 first); nullptr without frames.
  TGifBitmap* Bitmap();
  void FreeBitmap();

  // Optimisations.
  void OptimizeColorTable();
  void Optimize(TGIFOptimizeOptions Options);

  // A device-independent bitmap (header at the stream's position) to GIF bytes.
  static void ConvertDIB(TGIFInput& ST, std::vector<uint8_t>& Data, bool Flip, bool Transparent);

  bool Modified = false;

 private:
  friend class THtGIFFrame;
  void LoadFrames(TGIFInput& In);
  void GrowScreen(int32_t ARight, int32_t ABottom);
  // Charges pixels made up beyond the file's data to the image's budget
  // (MaxUnbackedPixels); "Invalid image size" when it is spent.
  void SpendUnbackedPixels(int64_t Pixels);
  // "Invalid image size" when the screen is far larger than the frames it shows:
  // the composition surface must not be gigabytes for a few pixels of frames.
  void CheckScreenBudget() const;

  bool IsInsideGetPalette = false;
  std::vector<std::unique_ptr<THtGIFFrame>> FFrames;
  TGIFHeader FHeader;
  TGIFPalette FGlobalPalette;
  TColorReduction FColorReduction = TColorReduction::rmQuantize;
  int32_t FReductionBits = 8;
  std::unique_ptr<TGifBitmap> FBitmap;
  uint32_t FDrawBackgroundColor = 0x1FFFFFFF;
  TDitherMode FDitherMode = TDitherMode::dmFloydSteinberg;
  bool FTransparent = true;
  int32_t FFrameIndex = -1;
  // The composition surface as it was before the last frame that asked to be
  // disposed back to the previous picture was drawn.
  std::vector<uint8_t> FRestorePixels;
  int64_t FLoadedPixels = 0;
  int64_t FUnbackedPixels = 0;
};

}  // namespace ht
