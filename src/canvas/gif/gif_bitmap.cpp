/*
 * Holds the pixel surface used for GIF pictures, converts between surfaces and a frame's palette
 * indices, and composes frames into the picture shown. Pixels flow from a frame's index bytes to
 * an 8-bit surface that the frame caches, and from there onto a 32-bit screen surface, which
 * GifPixelsToArgb32 can turn into ARGB rows. The other way, AssignBitmap turns a surface into
 * indices and a colour table. THtGifImage::SetFrameIndex draws frames in order and keeps its
 * position and a saved picture between calls. Pixel buffers are shared pointers, so assigned
 * surfaces can share one buffer.
 */
#include "canvas/gif/gif_bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "canvas/gif/gif_extensions.h"
#include "canvas/gif/gif_quantize.h"
#include "canvas/pixel_buffer.h"

namespace ht {

// ---- the surface ----

int32_t TGifBitmap::PixelSizeOf(THtGIFPixelFormat Format) {
  // A format without a case of its own counts as four bytes a pixel, which is what the 32-bit
  // screen surface uses.
  switch (Format) {
    case THtGIFPixelFormat::gpf8bit:
      return 1;
    case THtGIFPixelFormat::gpf16bit:
      return 2;
    case THtGIFPixelFormat::gpf24bit:
      return 3;
    default:
      return 4;
  }
}

// Creates an empty buffer on first use, so the returned pointer is not null even before a size is
// set.
std::vector<uint8_t>* TGifBitmap::EnsureData() {
  if (!FData) FData = std::make_shared<std::vector<uint8_t>>();
  return FData.get();
}

// Makes the buffer fit width, height and format. Rows are packed without padding and old bytes are
// not moved to their new places, so changing the width of a filled surface scrambles its picture;
// set the shape first, then write pixels.
void TGifBitmap::Resize() {
  if (!ImageSizeAllowed(FWidth, FHeight)) GIFError("Invalid image size");
  const size_t size = size_t(FWidth) * size_t(FHeight) * size_t(PixelSize());
  if (FData && FData->size() == size) return;
  // A buffer shared through Assign is copied before its size changes, so the other surface keeps
  // its pixels. When the size already fits, the return above leaves the buffer shared.
  if (FData && FData.use_count() > 1) FData = std::make_shared<std::vector<uint8_t>>(*FData);
  EnsureData()->resize(size, 0);
}

void TGifBitmap::SetHeight(int32_t Value) {
  FHeight = std::abs(Value);
  Resize();
}

void TGifBitmap::SetWidth(int32_t Value) {
  FWidth = std::abs(Value);
  Resize();
}

void TGifBitmap::SetPixelFormat(THtGIFPixelFormat Value) {
  if (Value == FPixelFormat) return;
  FPixelFormat = Value;
  Resize();
}

// Row is not checked: it must be from 0 to height - 1. The pointer stays good only until the
// buffer is resized or replaced.
uint8_t* TGifBitmap::GetScanLine(int32_t Row) {
  return EnsureData()->data() + size_t(Row) * size_t(FWidth) * size_t(PixelSize());
}

// The palette entry wins over the stored colour, as long as the surface is transparent and the
// index lies inside the palette.
uint32_t TGifBitmap::TransparentColor() const {
  if (Transparent() && FTransparentIndex >= 0 && FPalette &&
      size_t(FTransparentIndex) < FPalette->size())
    return GIFColorToValue((*FPalette)[size_t(FTransparentIndex)]);
  return FTransparentColor;
}

// Gives the raw value, low byte first: a palette index at 8 bits, the packed bytes at 16 and 24.
// Outside the surface, and for the remaining formats, the result is 0, which can't be told from a
// real 0.
uint32_t TGifBitmap::GetPixel(int32_t Col, int32_t Row) const {
  if (Col < 0 || Row < 0 || Col >= Width() || Row >= Height()) return 0;
  const uint8_t* p = GetScanLine(Row) + size_t(Col) * size_t(PixelSize());
  switch (FPixelFormat) {
    case THtGIFPixelFormat::gpf8bit:
      return p[0];
    case THtGIFPixelFormat::gpf16bit:
      return uint32_t(p[0] | p[1] << 8);
    case THtGIFPixelFormat::gpf24bit:
      return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
    default:
      return 0;
  }
}

void TGifBitmap::FillRect(const TRect& R, uint32_t AColor) {
  if (FPixelFormat != THtGIFPixelFormat::gpf24bit && FPixelFormat != THtGIFPixelFormat::gpf32bit)
    return;
  // Clipping to the surface keeps the writes inside the buffer; Right and Bottom are exclusive. A
  // rectangle wholly outside leaves empty loops.
  const int32_t l = std::max(R.Left, 0), t = std::max(R.Top, 0);
  const int32_t r = std::min(R.Right, Width()), b = std::min(R.Bottom, Height());
  for (int32_t y = t; y < b; ++y) {
    uint8_t* row = GetScanLine(y);
    for (int32_t x = l; x < r; ++x) {
      if (FPixelFormat == THtGIFPixelFormat::gpf24bit) {
        row[3 * x] = uint8_t(AColor);
        row[3 * x + 1] = uint8_t(AColor >> 8);
        row[3 * x + 2] = uint8_t(AColor >> 16);
      } else {
        uint8_t* p = row + 4 * x;
        p[0] = uint8_t(AColor);
        p[1] = uint8_t(AColor >> 8);
        p[2] = uint8_t(AColor >> 16);
        p[3] = uint8_t(AColor >> 24);
      }
    }
  }
}

void TGifBitmap::Fill(uint32_t AColor) {
  FillRect({0, 0, Width(), Height()}, AColor);
}

// Shares the source's pixel buffer and palette instead of copying them, so a later write to the
// pixels of one shows in the other until a change of size separates them. The transparency
// settings are not taken over; callers that need them set them afterwards.
void TGifBitmap::Assign(const TGifBitmap& Source) {
  if (&Source == this) return;
  FData = Source.FData;
  FPalette = Source.FPalette;
  FWidth = Source.Width();
  FHeight = Source.Height();
  FPixelFormat = Source.FPixelFormat;
  Resize();
}

// Unpacks rows padded to four bytes into the packed rows of the surface, whose width and height
// must already be set. Flip stores the first source row as the last one. Depths of 1 and 4 switch
// the surface to 8 bits, 16 and 32 to 24 bits; for 8 and 24 the caller must have chosen the
// matching format.
void TGifBitmap::SetBits(const uint8_t* AData, size_t ASize, int32_t ABitsPerPixel, bool Flip) {
  const int32_t w = Width(), h = Height();
  if (w <= 0 || h <= 0 || ABitsPerPixel <= 0) return;
  const size_t stride = ((size_t(w) * size_t(ABitsPerPixel) + 31) & ~size_t(31)) / 8;
  if (ABitsPerPixel == 16 || ABitsPerPixel == 32) SetPixelFormat(THtGIFPixelFormat::gpf24bit);
  if (ABitsPerPixel == 1 || ABitsPerPixel == 4) SetPixelFormat(THtGIFPixelFormat::gpf8bit);
  if (ABitsPerPixel < 8 && ABitsPerPixel != 1 && ABitsPerPixel != 4) return;
  const size_t rowBytes = size_t(w) * size_t(PixelSize());
  for (int32_t i = 0; i < h; ++i) {
    // Rows the data does not hold stay 0.
    const size_t start = size_t(i) * stride;
    if (start >= ASize) break;
    const uint8_t* src = AData + start;
    // The last row may be cut short; the reader below gives 0 for its absent bytes instead of
    // running past the data.
    const size_t avail = std::min(stride, ASize - start);
    uint8_t* dst = GetScanLine(Flip ? h - 1 - i : i);
    auto at = [&](size_t k) -> uint8_t { return k < avail ? src[k] : 0; };
    switch (ABitsPerPixel) {
      case 16:
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t v = uint32_t(at(2 * size_t(x)) | at(2 * size_t(x) + 1) << 8);
          const uint32_t b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
          // Stretches 5 bits to 8 so that both ends are reached: 31 becomes 248 + 7 = 255, 16
          // becomes 128 + 4 = 132, and 0 stays 0.
          dst[3 * x] = uint8_t(b * 8 + b / 4);
          dst[3 * x + 1] = uint8_t(g * 8 + g / 4);
          dst[3 * x + 2] = uint8_t(r * 8 + r / 4);
        }
        break;
      case 32:
        for (int32_t x = 0; x < w; ++x)
          for (int c = 0; c < 3; ++c) dst[3 * x + c] = at(4 * size_t(x) + size_t(c));
        break;
      case 1:
        // The leftmost pixel is the highest bit: the byte 0xA0 starts with the indices 1, 0, 1.
        for (int32_t x = 0; x < w; ++x) dst[x] = (at(size_t(x) / 8) >> (7 - x % 8)) & 1;
        break;
      case 4:
        for (int32_t x = 0; x < w; ++x)
          dst[x] = x % 2 == 0 ? at(size_t(x) / 2) >> 4 : at(size_t(x) / 2) & 15;
        break;
      default:
        for (size_t k = 0; k < rowBytes; ++k) dst[k] = at(k);
        break;
    }
  }
}

TDIBWriter::TDIBWriter(TGifBitmap& ABitmap, THtGIFPixelFormat APixelFormat, int32_t AWidth,
                       int32_t AHeight, TGIFPalette APalette)
    : FBitmap(ABitmap) {
  // Only these two formats are accepted, and a zero dimension is refused before the surface is
  // touched. Negative dimensions pass, because the setters take their absolute value.
  if (APixelFormat != THtGIFPixelFormat::gpf8bit && APixelFormat != THtGIFPixelFormat::gpf24bit)
    GIFError("Unsupported PixelFormat");
  if (AWidth == 0 || AHeight == 0) GIFError("Invalid image dimensions");
  // The format first, so that the pixels are allocated once at their own size.
  FBitmap.SetPixelFormat(APixelFormat);
  FBitmap.SetHeight(AHeight);
  FBitmap.SetWidth(AWidth);
  FBitmap.SetPalette(std::move(APalette));
}

// ---- a frame's surface ----

TGifBitmap* THtGIFFrame::Bitmap() {
  // The surface is built once from the frame's indices and then reused until something resets it.
  // An empty frame has none, so callers must expect null.
  if (FBitmap || Empty()) return FBitmap.get();
  auto bmp = std::make_unique<TGifBitmap>();
  TGIFPalette palette = Palette();
  TDIBWriter(*bmp, THtGIFPixelFormat::gpf8bit, Width(), Height(), palette);
  bmp->SetTransparent(Transparent());
  if (Transparent()) bmp->SetTransparentIndex(FGCE->TransparentColorIndex());
  std::vector<uint8_t>& dst = bmp->Data();
  std::memcpy(dst.data(), FData.data(), std::min(dst.size(), FData.size()));
  // Indices past the palette are pulled down to its last entry: with 4 colours, 200 becomes 3. A
  // palette of 256 needs no clamp, since a byte can't exceed it, and without a palette the indices
  // stay as they are.
  if (const size_t n = PaletteSize(palette); n > 0 && n < 256) {
    const uint8_t last = uint8_t(n - 1);
    for (uint8_t& p : dst) p = std::min(p, last);
  }
  FBitmap = std::move(bmp);
  return FBitmap.get();
}

// Null only drops the cached surface; the frame's indices stay, and Bitmap builds a new surface
// from them.
void THtGIFFrame::SetBitmap(const TGifBitmap* Value) {
  FBitmap.reset();
  if (Value) {
    // Assign leaves transparency behind, so the three settings are carried over by hand;
    // AssignBitmap reads them to find the transparent index.
    TGifBitmap copy;
    copy.Assign(*Value);
    copy.SetTransparent(Value->Transparent());
    copy.SetTransparentIndex(Value->TransparentIndex());
    copy.SetTransparentColor(Value->TransparentColor());
    AssignBitmap(copy);
  }
}

// Replaces the frame's picture with the source's. Indexed sources keep their indices and palette,
// others first go through ReduceColors with the image's settings. The frame is cleared before the
// source is looked at, so an empty source leaves an empty frame.
void THtGIFFrame::AssignBitmap(TGifBitmap& Source) {
  Clear();
  if (Source.Empty()) return;
  SetWidth(std::abs(Source.Width()));
  SetHeight(Source.Height());
  const THtGIFPixelFormat sf = Source.PixelFormat();
  const bool indexed = sf == THtGIFPixelFormat::gpf1bit || sf == THtGIFPixelFormat::gpf4bit ||
                       sf == THtGIFPixelFormat::gpf8bit;
  // The new surface cache is installed at the end: the colour table changes below
  // would drop a cache that is already in place.
  std::unique_ptr<TGifBitmap> made;
  if (indexed) {
    made = std::make_unique<TGifBitmap>();
    made->Assign(Source);
  } else {
    made = ReduceColors(
        Source, FImage->ColorReduction(), FImage->DitherMode(), FImage->ReductionBits(),
        FImage->ColorReduction() == TColorReduction::rmPalette ? Source.Palette() : TGIFPalette());
  }
  THtGIFPixelFormat format = made->PixelFormat();
  if (format != THtGIFPixelFormat::gpf1bit && format != THtGIFPixelFormat::gpf4bit &&
      format != THtGIFPixelFormat::gpf8bit && format != THtGIFPixelFormat::gpf24bit)
    format = THtGIFPixelFormat::gpf24bit;
  TDIBReader reader(*made, format);
  TGifBitmap& cache = *made;
  // The surface that is read can differ in size from the frame, so the loops stay inside both.
  const int32_t w = Width(), h = std::min(Height(), cache.Height());
  const int32_t cw = std::min(w, cache.Width());

  if (format == THtGIFPixelFormat::gpf1bit) {
    FColorTable->ImportPalette(cache.Palette());
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = cache.GetScanLine(y);
      uint8_t* dst = FData.data() + size_t(y) * size_t(w);
      for (int32_t x = 0; x < cw; ++x) dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
    }
  } else if (format == THtGIFPixelFormat::gpf8bit) {
    FColorTable->ImportPalette(cache.Palette());
    const int32_t count = FColorTable->Count();
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = cache.GetScanLine(y);
      uint8_t* dst = FData.data() + size_t(y) * size_t(w);
      // An index without an entry in the colour table becomes 0. With 256 entries each byte value
      // is covered and the test is skipped.
      for (int32_t x = 0; x < cw; ++x) dst[x] = count < 256 && src[x] >= count ? 0 : src[x];
    }
  } else {
    // The eight most recently used colours, searched from the latest backwards.
    uint32_t ringColor[8];
    uint8_t ringIndex[8];
    int ringUsed = 0, ringLast = -1;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = cache.GetScanLine(y);
      uint8_t* dst = FData.data() + size_t(y) * size_t(w);
      for (int32_t x = 0; x < cw; ++x) {
        // Surface bytes run blue, green, red, while the colour value has red in its low byte: the
        // bytes 1, 2, 3 give 0x010203.
        const uint32_t color =
            uint32_t(src[3 * x + 2]) | uint32_t(src[3 * x + 1]) << 8 | uint32_t(src[3 * x]) << 16;
        int found = -1;
        // Adding 7 modulo 8 steps one slot back, from 0 round to 7. Until the ring is full,
        // ringUsed stops the search before it reaches a slot that was never written.
        for (int k = 0, slot = ringLast; k < ringUsed; ++k, slot = (slot + 7) % 8)
          if (ringColor[slot] == color) {
            found = slot;
            break;
          }
        if (found >= 0) {
          dst[x] = ringIndex[found];
          continue;
        }
        const int32_t index = FColorTable->AddUnique(color);
        // The new colour overwrites the oldest slot once all eight are in use. Runs of equal
        // colours thus skip the colour table lookup.
        ringLast = (ringLast + 1) % 8;
        ringColor[ringLast] = color;
        ringIndex[ringLast] = uint8_t(index);
        ringUsed = std::min(ringUsed + 1, 8);
        dst[x] = uint8_t(index);
      }
    }
  }
  if (Source.Transparent() && indexed) {
    // The transparent entry is looked up by colour in the frame's own table; if the colour is not
    // there, no index is made transparent.
    const int32_t i = FColorTable->IndexOf(Source.TransparentColor());
    if (i >= 0) MakeTransparent(i);
  }
  // Only an 8-bit surface shows the frame's indices; others are rebuilt on demand.
  if (made->PixelFormat() == THtGIFPixelFormat::gpf8bit) FBitmap = std::move(made);
}

// ---- composition ----

namespace {
// Puts back the rectangle as it was before the frame was drawn; without a saved
// picture the rectangle becomes transparent.
void RestoreRect(TGifBitmap& Surface, const TRect& R, const std::vector<uint8_t>& Saved) {
  // Saved must be a full copy of this surface. After a restart it is empty, so the sizes differ
  // and the rectangle is cleared instead.
  if (Saved.size() != Surface.Data().size()) {
    Surface.FillRect(R, 0);
    return;
  }
  const int32_t l = std::max(R.Left, 0), t = std::max(R.Top, 0);
  const int32_t r = std::min(R.Right, Surface.Width()), b = std::min(R.Bottom, Surface.Height());
  // A rectangle outside the surface would make r - l negative, and as a size_t that would be an
  // enormous copy length.
  if (l >= r) return;
  for (int32_t y = t; y < b; ++y) {
    // Four bytes a pixel, so this needs the 32-bit surface: at width 10, row 3 and column 2 start
    // at byte (30 + 2) * 4 = 128.
    const size_t at = (size_t(y) * size_t(Surface.Width()) + size_t(l)) * 4;
    std::memcpy(Surface.Data().data() + at, Saved.data() + at, size_t(r - l) * 4);
  }
}
}  // namespace

// Brings the image's surface to the given frame, clamped to the frames there are. Each frame is
// drawn over the result of those before it, so moving forward draws only the frames in between,
// and asking for the current frame again draws nothing.
void THtGifImage::SetFrameIndex(int32_t Value) {
  if (FFrames.empty()) return;
  Value = std::clamp(Value, 0, FrameCount() - 1);
  // Drawing can't be undone, so going back starts again from frame 0: from frame 5 to 3 redraws 0,
  // 1, 2 and 3.
  if (Value < FFrameIndex) FFrameIndex = -1;
  // A single frame's surface is shown as it is: no screen-sized surface is made for it.
  TGifBitmap* single = FFrames.size() == 1 ? FFrames[0]->Bitmap() : nullptr;
  if (single) {
    if (!FBitmap) FBitmap = std::make_unique<TGifBitmap>();
    // This shares the frame's pixel buffer, so writing to the image's surface here would change
    // the frame's cached surface too.
    FBitmap->Assign(*single);
    // The surface is the frame's: it keeps the frame's transparency.
    FBitmap->SetTransparent(single->Transparent());
    FBitmap->SetTransparentIndex(single->TransparentIndex());
    FFrameIndex = 0;
    return;
  }
  if (!FBitmap || FBitmap->PixelFormat() != THtGIFPixelFormat::gpf32bit) {
    // A new screen-sized surface (also in place of one taken over from a single frame).
    CheckScreenBudget();
    auto b = std::make_unique<TGifBitmap>();
    b->SetPixelFormat(THtGIFPixelFormat::gpf32bit);
    b->SetWidth(Width());
    b->SetHeight(Height());
    FBitmap = std::move(b);
    // The new surface is blank, so the frames have to be drawn from the start.
    FFrameIndex = -1;
  }
  // Reached only when the single frame has no surface of its own; the blank screen is then the
  // picture.
  if (FFrames.size() == 1) {
    FFrameIndex = 0;
    return;
  }
  TGifBitmap& surface = *FBitmap;
  // Pixels saved in an earlier run belong to another state of the surface and must not be restored
  // into this one.
  if (FFrameIndex < 0) {
    std::fill(surface.Data().begin(), surface.Data().end(), 0);
    FRestorePixels.clear();
  }
  while (FFrameIndex < Value) {
    ++FFrameIndex;
    THtGIFFrame& frame = *FFrames[size_t(FFrameIndex)];
    TGifBitmap* fb = frame.Bitmap();
    if (!fb) continue;
    // The previous frame is disposed of only when the next one is drawn, so that after the loop
    // the surface still shows the requested frame in full.
    if (FFrameIndex > 0) {
      const THtGIFFrame& prev = *FFrames[size_t(FFrameIndex) - 1];
      const TGIFGraphicControlExtension* gce = prev.GraphicControlExtension();
      const uint8_t disposal = gce ? gce->DisposalBits() : 0;
      if (disposal == uint8_t(TFrameDisposalMethod::fdmBackground))
        surface.FillRect(prev.BoundsRect(), frame.Transparent() ? 0 : EffectiveBackgroundColor());
      else if (disposal == uint8_t(TFrameDisposalMethod::fdmPreviousFrame))
        RestoreRect(surface, prev.BoundsRect(), FRestorePixels);
    }
    // The copy is taken after the previous frame's disposal and before this frame is drawn; the
    // next pass uses it to take this frame away again.
    if (const auto* g = frame.GraphicControlExtension();
        g && g->DisposalBits() == uint8_t(TFrameDisposalMethod::fdmPreviousFrame))
      FRestorePixels = surface.Data();
    const TGIFPalette& palette = fb->Palette();
    const size_t paletteSize = PaletteSize(palette);
    const bool transparent = fb->Transparent();
    const int32_t ti = fb->TransparentIndex();
    // Clips the frame to the screen while source positions stay relative to the frame. With Left
    // 5, width 20 and a screen 16 wide, x runs from 5 to 15 and reads source columns 0 to 10.
    const int32_t x0 = std::max(frame.Left(), 0), y0 = std::max(frame.Top(), 0);
    const int32_t x1 = std::min(frame.Left() + fb->Width(), surface.Width());
    const int32_t y1 = std::min(frame.Top() + fb->Height(), surface.Height());
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* src = fb->GetScanLine(y - frame.Top());
      uint8_t* dst = surface.GetScanLine(y);
      for (int32_t x = x0; x < x1; ++x) {
        const uint8_t index = src[x - frame.Left()];
        // A transparent pixel leaves what earlier frames drew there.
        if (transparent && index == ti) continue;
        const TGIFColor c = index < paletteSize ? (*palette)[index] : TGIFColor{};
        uint8_t* p = dst + 4 * size_t(x);
        // The screen surface stores red first, unlike the 24-bit rows, and a drawn pixel is fully
        // opaque.
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = 0xFF;
      }
    }
  }
}

TGifBitmap* THtGifImage::Bitmap() {
  if (FFrames.empty()) return nullptr;
  // The first call draws frame 0; later calls return the surface at whatever frame it has reached.
  if (!FBitmap) SetFrameIndex(0);
  return FBitmap.get();
}

// Rows must have room for the source's height times Stride bytes, with Stride at least four times
// its width. Only 8-bit and 32-bit surfaces are converted; for others the result is false and Rows
// is left untouched.
bool GifPixelsToArgb32(const TGifBitmap& Source, uint8_t* Rows, size_t Stride) {
  const int32_t w = Source.Width(), h = Source.Height();
  const THtGIFPixelFormat pf = Source.PixelFormat();
  if (pf == THtGIFPixelFormat::gpf8bit) {
    uint32_t map[256];
    const TGIFPalette& pal = Source.Palette();
    for (size_t i = 0; i < 256; ++i) {
      const TGIFColor c = pal && i < pal->size() ? (*pal)[i] : TGIFColor{};
      // All 256 entries are filled, so no index byte can read past the map. Red 10, green 20, blue
      // 30 gives 0xFF0A141E.
      map[i] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
    }
    if (Source.Transparent() && Source.TransparentIndex() >= 0 && Source.TransparentIndex() < 256)
      map[Source.TransparentIndex()] = 0;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = Source.GetScanLine(y);
      uint8_t* dst = Rows + size_t(y) * Stride;
      // Copying through memcpy puts no demand on the alignment of Rows or Stride.
      for (int32_t x = 0; x < w; ++x) std::memcpy(dst + 4 * size_t(x), &map[src[x]], 4);
    }
    return true;
  }
  if (pf != THtGIFPixelFormat::gpf32bit) return false;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = Source.GetScanLine(y);
    uint8_t* dst = Rows + size_t(y) * Stride;
    for (int32_t x = 0; x < w; ++x) {
      // Red moves from the low byte to the third, blue the other way.
      dst[4 * x] = src[4 * x + 2];
      dst[4 * x + 1] = src[4 * x + 1];
      dst[4 * x + 2] = src[4 * x];
      dst[4 * x + 3] = src[4 * x + 3];
    }
  }
  return true;
}

}  // namespace ht
