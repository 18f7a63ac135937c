// GIF pixel surfaces, frame composition, colour reduction, optimisation and DIB to GIF.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "canvas/gif/gif_bitmap.h"
#include "canvas/gif/gif_extensions.h"
#include "canvas/gif/gif_image.h"
#include "canvas/gif/gif_quantize.h"
#include "test_util.h"

namespace ht {
namespace {

// A frame of w x h filled with one index, at (l, t), with its own 4-colour table.
THtGIFFrame* AddFrame(THtGifImage& img, int l, int t, int w, int h, uint8_t index,
                      std::vector<uint32_t> colors = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF}) {
  // Colours are written with red in the low byte, so the default table reads red, green, blue,
  // white for indices 0 to 3. The bounds must be set before the fill, because the fill covers
  // whatever pixel buffer the frame has at that moment.
  THtGIFFrame* f = img.AddFrame();
  for (uint32_t c : colors) f->ColorTable().Add(c);
  f->SetBounds(l, t, w, h);
  std::fill(f->Data().begin(), f->Data().end(), index);
  return f;
}

// Reads four bytes per pixel, so it only makes sense on the composed 32-bit surface, not on an
// 8-bit frame surface. Byte 0 is red and byte 3 is alpha: bytes FF 00 00 FF come back as
// 0xFF0000FF, opaque red. A pixel nobody has drawn is 0.
uint32_t At(TGifBitmap& b, int x, int y) {
  const uint8_t* p = b.GetScanLine(y) + 4 * x;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Index 0 is a valid transparent index, so -1 stands for "no transparency" and leaves the flag
// unset. The extension is returned so that a caller can chain SetDelay onto it.
TGIFGraphicControlExtension* Gce(THtGIFFrame* f, TFrameDisposalMethod d, int transparent = -1) {
  auto* g = f->Extensions().Add<TGIFGraphicControlExtension>();
  g->SetDisposal(d);
  if (transparent >= 0) {
    g->SetTransparentColorIndex(transparent);
    g->SetTransparent(true);
  }
  return g;
}

// ---- composition ----

TEST(GifCompose, ForwardDrawsOnlyNewFramesBackwardRecomposes) {
  THtGifImage img;
  // Frame i is a single pixel at x = i, so the pixel at x tells whether frame x has been drawn.
  // Frame 4 wraps round to index 0.
  for (int i = 0; i < 5; ++i) AddFrame(img, i, 0, 1, 1, uint8_t(i % 4));
  img.SetFrameIndex(1);
  // The pointer is fetched once and read again after each SetFrameIndex below, so the image has to
  // redraw this same surface in place.
  TGifBitmap* s = img.Bitmap();
  EXPECT_EQ(At(*s, 0, 0), 0xFF0000FFu);  // red (byte 0) of entry 0
  EXPECT_EQ(At(*s, 1, 0), 0xFF00FF00u);
  // Frame 2 lies beyond the current index 1, so its pixel is still clear, alpha included.
  EXPECT_EQ(At(*s, 2, 0), 0u);
  // Frame 0 changes; stepping forward does not draw it again.
  img.Frame(0).SetPixel(0, 0, 3);
  img.SetFrameIndex(3);
  // Still the old red, although frame 0 now holds index 3 (white): frames 2 and 3 were added on
  // top of what was there.
  EXPECT_EQ(At(*s, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(At(*s, 3, 0), 0xFFFFFFFFu);
  // Stepping back starts again from a cleared surface.
  img.SetFrameIndex(1);
  // White now, because the recomposition draws frame 0 from its changed pixels; x = 3 is empty
  // again since frame 3 is past the index.
  EXPECT_EQ(At(*s, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(At(*s, 3, 0), 0u);
  // Out-of-range indices are clamped rather than refused: 100 becomes the last frame, 4, and -5
  // becomes 0.
  img.SetFrameIndex(100);
  EXPECT_EQ(img.FrameIndex(), 4);
  img.SetFrameIndex(-5);
  EXPECT_EQ(img.FrameIndex(), 0);
}

// With one frame there is nothing to compose, so Bitmap() gives the 8-bit indexed surface.
// GetPixel then returns palette indices (1 and 2 here), not colours.
TEST(GifCompose, SingleFrameBitmapIsTheFrameSurface) {
  THtGifImage img;
  AddFrame(img, 0, 0, 4, 3, 2);
  img.Frame(0).SetPixel(3, 2, 1);
  TGifBitmap* b = img.Bitmap();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->PixelFormat(), THtGIFPixelFormat::gpf8bit);
  EXPECT_EQ(PaletteSize(b->Palette()), 4u);
  EXPECT_EQ(b->GetPixel(3, 2), 1u);
  EXPECT_EQ(b->GetPixel(0, 0), 2u);
}

TEST(GifCompose, DisposalMethods) {
  // Frame 0 covers the screen; frame 1 (2x1 at 0,0) is disposed before frame 2.
  struct Case {
    TFrameDisposalMethod disposal;
    bool nextTransparent;
    uint32_t expected;  // pixel (0,0) after frame 2
  };
  // Background disposal gives opaque white when the next frame is opaque but a clear pixel when it
  // is transparent. Previous-frame disposal brings back frame 0's red, and the last two methods
  // leave frame 1's green in place.
  for (Case c : {Case{TFrameDisposalMethod::fdmBackground, false, 0xFFFFFFFFu},
                 {TFrameDisposalMethod::fdmBackground, true, 0u},
                 {TFrameDisposalMethod::fdmPreviousFrame, false, 0xFF0000FFu},
                 {TFrameDisposalMethod::fdmNoDisposal, false, 0xFF00FF00u},
                 {TFrameDisposalMethod::fdmUnspecified, false, 0xFF00FF00u}}) {
    THtGifImage img;
    AddFrame(img, 0, 0, 4, 1, 0);                    // red
    THtGIFFrame* f1 = AddFrame(img, 0, 0, 2, 1, 1);  // green
    // Frame 2 stays away from pixel (0,0), so the value read there comes from the disposal of
    // frame 1 alone.
    THtGIFFrame* f2 = AddFrame(img, 3, 0, 1, 1, 2);  // blue at the far end
    Gce(f1, c.disposal);
    // Frame 2 is filled with index 2, so no pixel of it is transparent. Only the flag on the frame
    // changes how the background is cleared.
    if (c.nextTransparent) Gce(f2, TFrameDisposalMethod::fdmUnspecified, 3);
    img.SetFrameIndex(2);
    EXPECT_EQ(At(*img.Bitmap(), 0, 0), c.expected) << int(c.disposal) << " " << c.nextTransparent;
  }
}

TEST(GifCompose, TransparentPixelsLeaveTheSurface) {
  THtGifImage img;
  AddFrame(img, 0, 0, 2, 1, 0);
  // Index 3 is white in the table. If transparency were ignored, pixel 0 would turn white instead
  // of keeping frame 0's red.
  THtGIFFrame* f = AddFrame(img, 0, 0, 2, 1, 3);
  f->SetPixel(1, 0, 1);
  Gce(f, TFrameDisposalMethod::fdmUnspecified, 3);
  img.SetFrameIndex(1);
  EXPECT_EQ(At(*img.Bitmap(), 0, 0), 0xFF0000FFu);
  EXPECT_EQ(At(*img.Bitmap(), 1, 0), 0xFF00FF00u);
}

// ---- frames from surfaces ----

TEST(GifSurface, TrueColourWithoutReductionListsColoursInFirstAppearance) {
  THtGifImage img;
  // Without reduction, Add has to take the surface's colours exactly, which is what limits it to
  // 256 distinct ones.
  img.SetColorReduction(TColorReduction::rmNone);
  TGifBitmap s;
  s.SetWidth(4);
  s.SetHeight(1);
  const uint8_t px[12] = {3, 2, 1, 9, 9, 9, 3, 2, 1, 0, 0, 200};  // blue, green, red
  std::copy(px, px + 12, s.Data().begin());
  THtGIFFrame* f = img.Add(s);
  ASSERT_EQ(f->ColorTable().Count(), 3);
  // The surface stores blue, green, red while the table keeps red in the low byte: bytes 3, 2, 1
  // become 0x030201.
  EXPECT_EQ(f->ColorTable().GetColor(0), 0x030201u);  // red 1 in byte 0
  EXPECT_EQ(f->ColorTable().GetColor(2), 0x000000C8u);
  EXPECT_EQ(f->Data(), (std::vector<uint8_t>{0, 1, 0, 2}));
  // 257 colours fail.
  TGifBitmap many;
  many.SetWidth(257);
  many.SetHeight(1);
  // Blue takes the low byte of i and green the high byte, so i = 256 gives (blue 0, green 1) and
  // differs from i = 0. That makes 257 distinct colours, one more than a table can hold.
  for (int i = 0; i < 257; ++i) {
    many.Data()[3 * size_t(i)] = uint8_t(i);
    many.Data()[3 * size_t(i) + 1] = uint8_t(i >> 8);
  }
  try {
    img.Add(many);
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "Too many colors");
  }
  // The failed Add leaves no half-built frame behind.
  EXPECT_EQ(img.FrameCount(), 1);
}

TEST(GifSurface, IndexedSurfaceIndicesBeyondItsPaletteBecomeZero) {
  THtGifImage img;
  TGifBitmap s;
  // Constructing the writer is enough to give the surface its format, size and palette; the
  // temporary itself is not needed afterwards.
  TDIBWriter(s, THtGIFPixelFormat::gpf8bit, 3, 2, std::make_shared<std::vector<TGIFColor>>(16));
  // The palette has 16 entries, so 20 is out of range and becomes 0, while 15 is the last valid
  // index and is kept.
  s.Data()[1] = 20;
  s.Data()[2] = 15;
  s.SetTransparent(true);
  s.SetTransparentIndex(15);
  THtGIFFrame* f = img.Add(s);
  EXPECT_EQ(f->Pixel(1, 0), 0);
  EXPECT_EQ(f->Pixel(2, 0), 15);
  EXPECT_TRUE(f->Transparent());  // black (entry 15) is found first at index 0
  EXPECT_EQ(s.GetPixel(2, 0), 15u);
}

TEST(GifSurface, WriterChecksAndAssign) {
  TGifBitmap s;
  try {
    // The checks run in the constructor. Composition uses 32-bit surfaces, but this writer does
    // not accept the format.
    TDIBWriter(s, THtGIFPixelFormat::gpf32bit, 1, 1, nullptr);
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "Unsupported PixelFormat");
  }
  try {
    TDIBWriter(s, THtGIFPixelFormat::gpf8bit, 0, 1, nullptr);
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "Invalid image dimensions");
  }
  THtGifImage img;
  THtGIFFrame* f = AddFrame(img, 0, 0, 5, 3, 1);
  f->SetPixel(3, 2, 2);
  Gce(f, TFrameDisposalMethod::fdmUnspecified, 0);
  TGifBitmap copy;
  copy.Assign(*f->Bitmap());
  EXPECT_EQ(copy.GetPixel(3, 2), 2u);
  // The palettes compare as pointers, so Assign shares the palette object instead of copying its
  // colours.
  EXPECT_EQ(copy.Palette(), f->Bitmap()->Palette());
  EXPECT_TRUE(f->Bitmap()->Transparent());
  // Assign does not carry the transparency flag over; a caller that needs it has to set it on the
  // copy.
  EXPECT_FALSE(copy.Transparent());
}

// ---- quantisation and dithering ----

TEST(GifQuantize, TenColoursInTenCellsComeOutInOctreeOrder) {
  const std::vector<TGIFColor> colors = {
      {250, 10, 10}, {10, 250, 10}, {10, 10, 250}, {128, 128, 128}, {64, 0, 192},
      {200, 200, 0}, {0, 100, 100}, {32, 32, 32},  {240, 240, 240}, {100, 50, 0}};
  TGifBitmap s;
  s.SetWidth(int32_t(colors.size()));
  s.SetHeight(3);
  for (int y = 0; y < 3; ++y)
    for (size_t i = 0; i < colors.size(); ++i) {
      // Rows are reached through GetScanLine because 30 bytes of pixels need not be the distance
      // from one row to the next.
      uint8_t* p = s.GetScanLine(y) + 3 * i;
      p[0] = colors[i].Blue;
      p[1] = colors[i].Green;
      p[2] = colors[i].Red;
    }
  TGIFPalette p = QuantizePalette(s, 256, 6);
  ASSERT_EQ(p->size(), 256u);
  // Octree order: children by (red bit, green bit, blue bit) from the top bit down.
  auto key = [](const TGIFColor& c) {
    // Six levels of three bits, matching the 6 passed to QuantizePalette. (10,10,250) gives the
    // octal digits 111170 and (64,0,192) gives 150000, so the first sorts ahead of the second.
    uint32_t k = 0;
    for (int b = 7; b >= 2; --b)
      k = k << 3 | ((c.Red >> b) & 1) << 2 | ((c.Green >> b) & 1) << 1 | ((c.Blue >> b) & 1);
    return k;
  };
  std::vector<TGIFColor> want = colors;
  std::sort(want.begin(), want.end(),
            [&](const TGIFColor& a, const TGIFColor& b) { return key(a) < key(b); });
  // All ten colours differ within their top six bits, so each has a leaf of its own and comes out
  // exact, not averaged with a neighbour.
  EXPECT_EQ(std::vector<TGIFColor>(p->begin(), p->begin() + 10), want);
  for (size_t i = 10; i < 256; ++i) EXPECT_EQ((*p)[i], TGIFColor{});  // unused entries are black
  // Reduced to 8 colours the tree keeps at most 8 leaves.
  EXPECT_EQ(QuantizePalette(s, 8, 6)->size(), 8u);
}

TEST(GifQuantize, ErrorLimitsAndSerpentineRows) {
  auto palette =
      std::make_shared<std::vector<TGIFColor>>(std::vector<TGIFColor>{{0, 0, 0}, {255, 255, 255}});
  TFastColorLookup lookup(palette);
  TFloydSteinbergDitherer fs(4, lookup);
  // The values fit 16 + (e - 16) / 2 with integer division: 20 gives 18, 47 gives 31 and 48 gives
  // 32. Beyond that the error is held at 32, with the same limit on the negative side.
  EXPECT_EQ(fs.ErrorLimitAt(20), 18);
  EXPECT_EQ(fs.ErrorLimitAt(47), 31);
  EXPECT_EQ(fs.ErrorLimitAt(48), 32);
  EXPECT_EQ(fs.ErrorLimitAt(-100), -32);
  // The plain engine passes errors through unlimited.
  TDitherEngine plain(4, lookup);
  EXPECT_EQ(plain.ErrorLimitAt(-100), -100);
  plain.Reset();
  EXPECT_EQ(plain.Column(), 0);
  uint8_t res[3];
  plain.Dither(0, res);
  EXPECT_EQ(plain.Column(), 1);
  plain.NextLine();
  // NextLine reverses the direction and starts at the far end, column 3 of a width of 4, even
  // though only one pixel of the row was dithered.
  EXPECT_EQ(plain.Direction(), -1);
  EXPECT_EQ(plain.Column(), 3);
}

TEST(GifQuantize, NearestColourTiesAndCells) {
  TFastColorLookup tie(
      std::make_shared<std::vector<TGIFColor>>(std::vector<TGIFColor>{{0, 0, 0}, {16, 0, 0}}));
  uint8_t res[3];
  // The value 8 is 8 away from both 0 and 16. Its 5-bit cell is 8 >> 3 = 1, between the entries'
  // cells 0 and 2, so the nearest-colour search has to settle it.
  EXPECT_EQ(tie.Lookup(8u << 16, res), 0);  // equally near 0 and 1: the lower index
  // Entry 1 shares entry 0's 5-6-5 cell: the cell answers 0 even for entry 1's colour.
  TFastColorLookup cell(
      std::make_shared<std::vector<TGIFColor>>(std::vector<TGIFColor>{{0, 0, 0}, {4, 0, 0}}));
  // 4 >> 3 is 0, the same cell as entry 0. The colour handed back in res is entry 0's as well, not
  // the one asked for.
  EXPECT_EQ(cell.Lookup(4u << 16, res), 0);
  EXPECT_EQ(res[2], 0);
  auto empty = std::make_shared<std::vector<TGIFColor>>();
  TGifBitmap s;
  s.SetWidth(2);
  s.SetHeight(2);
  // An empty palette yields a bitmap of width 0, not a null pointer or an exception, so callers
  // must test the width.
  auto r = ReduceColors(s, TColorReduction::rmPalette, TDitherMode::dmNearest, 8, empty);
  EXPECT_EQ(r->Width(), 0);
}

TEST(GifQuantize, FlatAreaNearestVersusFloydSteinberg) {
  auto palette =
      std::make_shared<std::vector<TGIFColor>>(std::vector<TGIFColor>{{0, 0, 0}, {200, 200, 200}});
  for (TDitherMode mode : {TDitherMode::dmNearest, TDitherMode::dmFloydSteinberg}) {
    TGifBitmap s;
    s.SetWidth(16);
    s.SetHeight(8);
    std::fill(s.Data().begin(), s.Data().end(), 90);
    // 90 is 90 away from black and 110 from the light entry, so nearest matching picks black
    // everywhere. Floyd-Steinberg carries the error on until some pixels tip over to 200, and both
    // indices appear.
    auto r = ReduceColors(s, TColorReduction::rmPalette, mode, 8, palette);
    // The set takes in the whole buffer, so the width of 16 matters: rows are already a multiple
    // of four bytes and no padding byte can pose as an index.
    std::set<uint8_t> used(r->Data().begin(), r->Data().end());
    EXPECT_EQ(used.size(), mode == TDitherMode::dmNearest ? 1u : 2u);
    // The source now holds the chosen colours.
    EXPECT_TRUE(s.Data()[0] == 0 || s.Data()[0] == 200);
  }
}

// ---- optimisation ----

TEST(GifOptimize, SortByUseDropsUnusedEntries) {
  THtGifImage img;
  THtGIFFrame* f = AddFrame(img, 0, 0, 4, 1, 2, {0x10, 0x20, 0x30, 0x40, 0x50});
  f->Data() = {2, 2, 0, 2};
  Gce(f, TFrameDisposalMethod::fdmUnspecified, 2);
  // Entry 2 has three uses and entry 0 has one, so they move to places 0 and 1 and the three
  // unused entries go. Pixels and the transparent index must be renumbered in the same step, or
  // they would point at the wrong colours.
  EXPECT_TRUE(f->ColorTable().Optimize());
  EXPECT_TRUE(f->ColorTable().Optimized());
  EXPECT_EQ(f->ColorTable().Count(), 2);
  EXPECT_EQ(f->ColorTable().GetColor(0), 0x30u);
  EXPECT_EQ(f->Data(), (std::vector<uint8_t>{0, 0, 1, 0}));
  EXPECT_EQ(f->GraphicControlExtension()->TransparentColorIndex(), 0);
  // Already in order: sorted, nothing removed.
  THtGIFFrame* g = AddFrame(img, 0, 0, 3, 1, 0, {0x10, 0x20, 0x30});
  g->Data() = {0, 0, 1};
  // Entry 2 has no pixel here, yet it stays because the use counts 2, 1, 0 already descend.
  EXPECT_TRUE(g->ColorTable().Optimize());
  EXPECT_EQ(g->ColorTable().Count(), 3);
  img.GlobalColorTable().Add(0x1u);
  EXPECT_FALSE(img.GlobalColorTable().Optimize());
}

TEST(GifOptimize, MergedGlobalTableCountsSharedColoursOnce) {
  THtGifImage img;
  AddFrame(img, 0, 0, 3, 1, 0, {0x0000FF, 0x00FF00});                   // red x3
  THtGIFFrame* b = AddFrame(img, 0, 0, 3, 1, 1, {0x00FF00, 0x0000FF});  // red x3 too
  b->SetPixel(0, 0, 0);                                                 // one green
  img.OptimizeColorTable();
  EXPECT_EQ(img.GlobalColorTable().Count(), 256);
  EXPECT_TRUE(img.GlobalColorTable().Optimized());
  EXPECT_EQ(img.GlobalColorTable().GetColor(0), 0x0000FFu);  // red, 5 uses
  EXPECT_EQ(img.GlobalColorTable().GetColor(1), 0x00FF00u);
  EXPECT_EQ(img.Frame(0).ColorTable().Count(), 0);
  // The frame held 0, 1, 1 in its own table, where green came first. In the merged table red is 0
  // and green is 1, so the indices swap.
  EXPECT_EQ(img.Frame(1).Data(), (std::vector<uint8_t>{1, 0, 0}));
  const std::string out = img.SaveToBytes();
  // Byte 10 follows the six-byte signature and two 16-bit sizes. Its bits are 0x80 for a global
  // table, 0x70 for colour resolution, 0x08 for sorted and 0x07 for 2^(7+1) entries.
  EXPECT_EQ(uint8_t(out[10]), 0xFF);  // global table of 256, sorted
}

TEST(GifOptimize, ThreeHundredColoursKeepAPlaceForTransparency) {
  THtGifImage img;
  // Three frames of 100 colours each; colour i is used i+1 times by its frame.
  for (int f = 0; f < 3; ++f) {
    THtGIFFrame* fr = img.AddFrame();
    std::vector<uint8_t> px;
    for (int i = 0; i < 100; ++i) {
      fr->ColorTable().Add(uint32_t(f * 100 + i + 1) * 0x010203u);
      // Gives (i + 100f) / 50 + 1 pixels: one for the first 50 colours of frame 0, six for the
      // last 50 of frame 2. The counts must differ so that the merge can rank the colours.
      for (int k = 0; k <= i + f * 100; k += 50) px.push_back(uint8_t(i));
    }
    // Each frame ends with one pixel of this shared colour, but only in frame 2 is its index
    // transparent.
    fr->ColorTable().Add(0xABCDEFu);
    px.push_back(100);
    fr->SetBounds(0, 0, int(px.size()), 1);
    fr->Data() = px;
    if (f == 2) Gce(fr, TFrameDisposalMethod::fdmUnspecified, 100);
  }
  img.OptimizeColorTable();
  const THtGIFFrame& last = img.Frame(2);
  ASSERT_TRUE(last.Transparent());
  const uint8_t ti = last.GraphicControlExtension()->TransparentColorIndex();
  // The last slot is kept for transparency, which leaves 255 for real colours, and the loop below
  // checks that no other pixel lands on it.
  EXPECT_EQ(ti, 255);
  EXPECT_EQ(img.GlobalColorTable().GetColor(255), 0u);
  EXPECT_EQ(last.Data().back(), 255);
  for (const auto& f : img.Frames())
    for (size_t i = 0; i + 1 < f->Data().size(); ++i) EXPECT_LT(f->Data()[i], 255);
}

TEST(GifOptimize, MergeAndCrop) {
  THtGifImage img;
  AddFrame(img, 0, 0, 3, 2, 1);
  THtGIFFrame* b = AddFrame(img, 0, 0, 3, 2, 1);
  b->Merge(&img.Frame(0));
  ASSERT_TRUE(b->Transparent());
  EXPECT_EQ(b->ColorTable().Count(), 5);  // black appended for the replacement
  // All six pixels repeat frame 0, so they all turn transparent. The four-colour table had no
  // transparent index, hence the new entry 4.
  EXPECT_EQ(b->Data(), std::vector<uint8_t>(6, 4));
  // A full table of an opaque frame blocks merging.
  std::vector<uint32_t> full(256);
  for (int i = 0; i < 256; ++i) full[size_t(i)] = uint32_t(i);
  THtGIFFrame* c = AddFrame(img, 0, 0, 3, 2, 1, full);
  c->Merge(&img.Frame(0));
  EXPECT_FALSE(c->Transparent());

  THtGifImage crop;
  AddFrame(crop, 0, 0, 10, 10, 0);
  THtGIFFrame* t = AddFrame(crop, 5, 5, 10, 10, 3);
  Gce(t, TFrameDisposalMethod::fdmUnspecified, 3);
  for (int y = 3; y <= 7; ++y)
    for (int x = 2; x <= 4; ++x) t->SetPixel(x, y, 1);
  t->Crop();
  // The opaque block spans x 2 to 4 and y 3 to 7. Added to the origin (5,5) that gives left 7 and
  // top 8, with exclusive edges 10 and 13, so 3 x 5 = 15 pixels remain.
  EXPECT_EQ(t->BoundsRect(), (TRect{7, 8, 10, 13}));
  EXPECT_EQ(t->Data(), std::vector<uint8_t>(15, 1));
}

TEST(GifOptimize, FullyTransparentFramesAreRemovedOrShrunk) {
  for (uint16_t delay : {uint16_t(0), uint16_t(50)}) {
    THtGifImage img;
    THtGIFFrame* a = AddFrame(img, 0, 0, 4, 4, 1);
    Gce(a, TFrameDisposalMethod::fdmUnspecified, 3)->SetDelay(20);
    THtGIFFrame* mid = AddFrame(img, 0, 0, 4, 4, 3);
    Gce(mid, TFrameDisposalMethod::fdmUnspecified, 3)->SetDelay(delay);
    AddFrame(img, 0, 0, 4, 4, 2);
    // The middle frame shows nothing. Without a delay it can go; with 50 it still holds time in
    // the animation, so it shrinks to one pixel instead.
    img.Optimize({TGIFOptimizeOption::ooCrop});
    if (delay == 0) {
      EXPECT_EQ(img.FrameCount(), 2);
    } else {
      ASSERT_EQ(img.FrameCount(), 3);
      EXPECT_EQ(img.Frame(1).BoundsRect(), (TRect{0, 0, 1, 1}));
    }
    img.Optimize({});
  }
  // A removed frame's delay goes to the transparent frame before it.
  THtGifImage img;
  THtGIFFrame* a = AddFrame(img, 0, 0, 4, 4, 1);
  a->SetPixel(0, 0, 3);
  Gce(a, TFrameDisposalMethod::fdmUnspecified, 3)->SetDelay(20);
  THtGIFFrame* gone = AddFrame(img, 0, 0, 4, 4, 3);
  Gce(gone, TFrameDisposalMethod::fdmUnspecified, 3)->SetDelay(0);
  gone->Extensions().Add<TGIFCommentExtension>();
  img.Optimize({TGIFOptimizeOption::ooCrop, TGIFOptimizeOption::ooCleanup});
  ASSERT_EQ(img.FrameCount(), 1);
  // The only frame keeps its transparency.
  EXPECT_TRUE(img.Frame(0).Transparent());
}

TEST(GifOptimize, CleanupPasses) {
  THtGifImage img;
  THtGIFFrame* a = AddFrame(img, 0, 0, 4, 4, 1);
  a->Extensions().Add<TGIFAppExtNSLoop>();
  a->Extensions().Add<TGIFCommentExtension>();
  Gce(a, TFrameDisposalMethod::fdmBackground);
  THtGIFFrame* b = AddFrame(img, 1, 1, 2, 2, 2);
  // Frame 1 is filled with index 2, so its transparency has no effect and its whole control
  // extension can be dropped.
  Gce(b, TFrameDisposalMethod::fdmUnspecified, 0);  // transparent index used by no pixel
  img.Optimize({TGIFOptimizeOption::ooCleanup});
  // The opaque frame inside frame 0 makes its background disposal pointless.
  EXPECT_EQ(img.Frame(0).Extensions().Count(), 1);  // the loop stays; comment and GCE go
  EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(&img.Frame(0).Extensions().Extension(0)), nullptr);
  EXPECT_EQ(img.Frame(1).GraphicControlExtension(), nullptr);
}

// ---- DIB to GIF ----

std::string Le32(uint32_t v) {
  return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string Le16(uint16_t v) {
  return std::string{char(v), char(v >> 8)};
}
// Forty bytes in all, starting at the info header with no file header before it. The cast keeps a
// negative height's bit pattern.
std::string Header(int32_t w, int32_t h, int bits, uint32_t imageSize, uint32_t used = 0) {
  return Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(uint16_t(bits)) +
         Le32(0) + Le32(imageSize) + Le32(0) + Le32(0) + Le32(used) + Le32(0);
}

// The data vector works both ways: it carries separately stored pixel bits in, or is empty when
// they follow in dib, and comes back holding the GIF bytes.
THtGifImage& Convert(THtGifImage& out, const std::string& dib, std::vector<uint8_t> data = {},
                     bool flip = false, bool transparent = false) {
  TGIFInput in(dib);
  THtGifImage::ConvertDIB(in, data, flip, transparent);
  out.LoadFromBytes(std::string(data.begin(), data.end()));
  return out;
}

TEST(GifDib, BottomUpTwentyFourBitsWithFlip) {
  // Three 3-byte pixels make 9 bytes, padded to 12. The explicit lengths are needed because the
  // literals contain zero bytes.
  std::string rows = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0", 12) +
                     std::string("\x11\x12\x13\x14\x15\x16\x17\x18\x19\0\0\0", 12);
  THtGifImage img;
  Convert(img, Header(3, 2, 24, 24) + rows, {}, true);
  ASSERT_EQ(img.FrameCount(), 1);
  img.SetColorReduction(TColorReduction::rmNone);
  THtGIFFrame& f = img.Frame(0);
  // The top row is the bitmap's last row (blue 0x11, green 0x12, red 0x13).
  const TGIFColorTable& t = f.ActiveColorTable();
  EXPECT_EQ(t.GetColor(f.Pixel(0, 0)), 0x111213u);
  EXPECT_EQ(t.GetColor(f.Pixel(2, 1)), 0x070809u);
}

TEST(GifDib, IndexedDepths) {
  THtGifImage one;
  // The highest bit is the leftmost pixel, so 0x80 decodes to 1 followed by seven zeros.
  Convert(one, Header(8, 1, 1, 4) + Le32(0) + Le32(0x00FFFFFF) + std::string("\x80\0\0\0", 4));
  EXPECT_EQ(one.Frame(0).Data(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(one.Frame(0).ActiveColorTable().GetColor(1), 0xFFFFFFu);

  std::string pal16;
  for (int i = 0; i < 16; ++i) pal16 += Le32(uint32_t(i));
  THtGifImage four;
  // The high nibble comes first: 0x12 is pixel 1, then pixel 2.
  Convert(four, Header(2, 1, 4, 4) + pal16 + std::string("\x12\0\0\0", 4));
  EXPECT_EQ(four.Frame(0).Data(), (std::vector<uint8_t>{1, 2}));

  std::string pal5;
  for (int i = 0; i < 5; ++i) pal5 += Le32(uint32_t(i * 0x101010));
  std::vector<uint8_t> bits = {4, 3, 0, 0};  // image size 0: the bits come separately
  // The colour count of 5 has to be given in the header, since an 8-bit bitmap with a count of 0
  // means a full 256 entries.
  const std::string dib = Header(2, 1, 8, 0, 5) + pal5;
  TGIFInput in(dib);
  THtGifImage::ConvertDIB(in, bits, false, false);
  const std::string gif(bits.begin(), bits.end());
  THtGifImage eight;
  eight.LoadFromBytes(gif);
  EXPECT_EQ(eight.Frame(0).ColorTable().Count(), 8);  // 5 colours written as a table of 8
  EXPECT_EQ(eight.Frame(0).Data(), (std::vector<uint8_t>{4, 3}));
}

TEST(GifDib, SixteenBitsAndTransparency) {
  THtGifImage img;
  img.SetColorReduction(TColorReduction::rmNone);
  // The words are 0x7FFF and 0x001F, with five bits per channel and blue lowest. A full 31 must
  // scale to 255, not 248, for these expectations to hold.
  Convert(img, Header(2, 1, 16, 4) + std::string("\xFF\x7F\x1F\x00", 4));
  const TGIFColorTable& t = img.Frame(0).ActiveColorTable();
  EXPECT_EQ(t.GetColor(img.Frame(0).Pixel(0, 0)), 0xFFFFFFu);
  EXPECT_EQ(t.GetColor(img.Frame(0).Pixel(1, 0)), 0xFF0000u);  // pure blue: byte 2

  std::vector<uint8_t> data;
  std::string dib = Header(2, 1, 24, 8) + std::string("\x10\x20\x30\x40\x50\x60\0\0", 8);
  TGIFInput in(dib);
  THtGifImage::ConvertDIB(in, data, false, true);
  const std::string gif(data.begin(), data.end());
  // Graphic control extensions belong to GIF89a, so asking for transparency also settles the
  // signature.
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  THtGifImage back;
  back.LoadFromBytes(gif);
  ASSERT_EQ(back.Frame(0).Extensions().Count(), 1);
  EXPECT_TRUE(back.Frame(0).Transparent());
  EXPECT_EQ(back.Frame(0).FillIndex(), back.Frame(0).Pixel(0, 0));

  // A transparent indexed bitmap gets one extension, for the top-left pixel.
  THtGifImage idx;
  Convert(idx,
          Header(2, 1, 8, 4, 2) + Le32(0x000000) + Le32(0x0000FF) + std::string("\x01\x00\0\0", 4),
          {}, false, true);
  ASSERT_EQ(idx.Frame(0).Extensions().Count(), 1);
  EXPECT_EQ(idx.Frame(0).FillIndex(), 1);
}

}  // namespace
}  // namespace ht
