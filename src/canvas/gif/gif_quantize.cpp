/*
 * Turns true-colour pixels into palette indices. An octree gathers the pixel colours and folds its
 * deepest nodes together until few enough leaves remain, and the average colour of each leaf
 * becomes a palette entry. A lookup built on the palette finds the nearest entry and caches it per
 * coarse colour cell. A dither engine feeds that lookup pixel by pixel and decides which column
 * comes next. ReduceColors drives these steps in order: rows to 24 bits, palette, lookup, then
 * Reset, Dither per pixel and NextLine per row. The engine keeps a reference to the lookup, so the
 * lookup must outlive it.
 */
#include "canvas/gif/gif_quantize.h"

#include <algorithm>
#include <cstdlib>

namespace ht {

// ---- octree ----

TColorQuantizer::TColorQuantizer(int32_t MaxColors, int32_t ColorBits)
    : FMaxColors(std::max(MaxColors, 1)), FColorBits(std::clamp(ColorBits, 1, 8)) {}

TColorQuantizer::~TColorQuantizer() = default;

// Nodes at depth FColorBits are leaves and count towards the limit. Shallower ones go to the head
// of their level's reducible list, so Level stays below 8 there. The list holds plain pointers;
// the parent's Child slot, or FTree for the root, owns the node.
std::unique_ptr<TOctreeNode> TColorQuantizer::NewNode(int32_t Level) {
  auto n = std::make_unique<TOctreeNode>();
  if (Level == FColorBits) {
    n->IsLeaf = true;
    ++FLeafCount;
  } else {
    n->Next = FReducibleNodes[Level];
    FReducibleNodes[Level] = n.get();
  }
  return n;
}

// Walks down from the root, creating missing nodes, until it meets a leaf. That leaf may lie above
// FColorBits if a merge has already folded the branch.
void TColorQuantizer::AddColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
  if (!FTree) FTree = NewNode(0);
  TOctreeNode* node = FTree.get();
  int32_t level = 0;
  while (!node->IsLeaf) {
    const int shift = 7 - level;
    // One bit of each channel, highest first, picks the child. For red 200, green 100, blue 50 the
    // top bits are 1, 0, 0, giving child 4; the next bits are 1, 1, 0, giving child 6.
    const int index =
        ((Red >> shift) & 1) << 2 | ((Green >> shift) & 1) << 1 | ((Blue >> shift) & 1);
    ++level;
    if (!node->Child[size_t(index)]) node->Child[size_t(index)] = NewNode(level);
    node = node->Child[size_t(index)].get();
  }
  ++node->PixelCount;
  node->RedSum += Red;
  node->GreenSum += Green;
  node->BlueSum += Blue;
  while (FLeafCount > FMaxColors) MergeDeepest();
}

// Folds one node of the deepest level that still has reducible nodes. Interior nodes below it
// would be on a deeper list, so its children are all leaves and their sums are complete.
void TColorQuantizer::MergeDeepest() {
  int32_t level = FColorBits - 1;
  while (level > 0 && !FReducibleNodes[level]) --level;
  TOctreeNode* node = FReducibleNodes[level];
  if (!node) {
    // Lowering the count to the limit lets the loop in AddColor end.
    FLeafCount = std::min(FLeafCount, FMaxColors);  // nothing left to merge
    return;
  }
  FReducibleNodes[level] = node->Next;
  int32_t children = 0;
  for (auto& c : node->Child) {
    if (!c) continue;
    node->PixelCount += c->PixelCount;
    node->RedSum += c->RedSum;
    node->GreenSum += c->GreenSum;
    node->BlueSum += c->BlueSum;
    // Freeing the child leaves no dangling list pointer, because leaves are not on a reducible
    // list.
    c.reset();
    ++children;
  }
  node->IsLeaf = true;
  // The children vanish and their parent becomes a leaf: four children lower the count by 3. A
  // single child lowers it by 0, which is why AddColor calls this in a loop.
  FLeafCount -= children - 1;
}

namespace {
void Collect(const TOctreeNode* Node, std::vector<std::array<uint8_t, 4>>& Out) {
  if (!Node) return;
  if (Node->IsLeaf) {
    if (Node->PixelCount == 0) {
      Out.push_back({0, 0, 0, 0});
    } else {
      Out.push_back({uint8_t(Node->BlueSum / Node->PixelCount),
                     uint8_t(Node->GreenSum / Node->PixelCount),
                     uint8_t(Node->RedSum / Node->PixelCount), 0});
    }
    return;
  }
  for (const auto& c : Node->Child) Collect(c.get(), Out);
}
}  // namespace

void TColorQuantizer::GetColorTable(std::vector<std::array<uint8_t, 4>>& RGBQuadArray) const {
  RGBQuadArray.clear();
  Collect(FTree.get(), RGBQuadArray);
}

bool TDIBQuantizer::ProcessImage(const TGifBitmap& Bitmap) {
  // A surface without pixels still gets a root; having no children and not being a leaf, it yields
  // an empty colour table.
  if (!FTree) FTree = NewNode(0);
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    const uint8_t* p = Bitmap.GetScanLine(y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x, p += 3) AddColor(p[2], p[1], p[0]);
  }
  return true;
}

TGIFPalette QuantizePalette(const TGifBitmap& Bitmap, int32_t MaxColors, int32_t ColorBits) {
  TDIBQuantizer q(MaxColors, ColorBits);
  q.ProcessImage(Bitmap);
  std::vector<std::array<uint8_t, 4>> quads;
  q.GetColorTable(quads);
  // Entries the leaves do not fill are black.
  auto palette = std::make_shared<std::vector<TGIFColor>>(size_t(std::max(MaxColors, 0)));
  for (size_t i = 0; i < quads.size() && i < palette->size(); ++i)
    (*palette)[i] = {quads[i][2], quads[i][1], quads[i][0]};
  return palette;
}

// ---- nearest colour ----

namespace {
// Packs the top 5 bits of red, 6 of green and 5 of blue into 0..65535. For 200, 100, 50 that is 25
// + 25 * 32 + 6 * 2048 = 13113. Colours sharing a key share one cached answer.
inline int32_t CacheKey(uint8_t R, uint8_t G, uint8_t B) {
  return (R >> 3) + (G >> 2) * 32 + (B >> 3) * 2048;
}
}  // namespace

TFastColorLookup::TFastColorLookup(const TGIFPalette& Palette) : FInverseLookup(65536, -1) {
  // An index must fit the uint8_t that Lookup returns, so entries after the first 256 are ignored.
  const size_t n = std::min<size_t>(PaletteSize(Palette), 256);
  FPaletteEntries.assign(Palette ? Palette->begin() : FPaletteEntries.end(),
                         Palette ? Palette->begin() + ptrdiff_t(n) : FPaletteEntries.end());
  FColors = int32_t(n);
  // 256 slots always, so that the search loops have a fixed length; slots past the
  // palette lie far outside the colour cube and never win.
  std::fill(std::begin(FRed), std::end(FRed), 4096.0f);
  std::fill(std::begin(FGreen), std::end(FGreen), 4096.0f);
  std::fill(std::begin(FBlue), std::end(FBlue), 4096.0f);
  for (size_t i = 0; i < n; ++i) {
    FRed[i] = float(FPaletteEntries[i].Red);
    FGreen[i] = float(FPaletteEntries[i].Green);
    FBlue[i] = float(FPaletteEntries[i].Blue);
  }
  for (int32_t i = 0; i < FColors; ++i) {
    const TGIFColor c = FPaletteEntries[size_t(i)];
    int16_t& e = FInverseLookup[size_t(CacheKey(c.Red, c.Green, c.Blue))];
    // The first entry in a cell keeps it, so duplicate colours resolve to the lowest index.
    if (e == -1) e = int16_t(i);
  }
}

uint8_t TFastColorLookup::Lookup(uint32_t RGB, uint8_t Res[3]) {
  const uint8_t r = uint8_t(RGB >> 16), g = uint8_t(RGB >> 8), b = uint8_t(RGB);
  // A reference, so the search result assigned below is stored for later calls. The first colour
  // looked up in an unseeded cell decides the answer for the whole cell.
  int16_t& e = FInverseLookup[size_t(CacheKey(r, g, b))];
  if (e == -1) {
    // All distances first, four at a time, then the first entry of the smallest one.
    typedef float v4sf __attribute__((vector_size(16)));
    const v4sf vr = {float(r), float(r), float(r), float(r)};
    const v4sf vg = {float(g), float(g), float(g), float(g)};
    const v4sf vb = {float(b), float(b), float(b), float(b)};
    // Just above the largest distance inside the cube, 3 * 255 * 255 = 195075, and far below that
    // of the filler slots.
    v4sf vmin = {196608.0f, 196608.0f, 196608.0f, 196608.0f};
    for (int32_t i = 0; i < 256; i += 4) {
      v4sf dr, dg, db;
      __builtin_memcpy(&dr, FRed + i, 16);
      __builtin_memcpy(&dg, FGreen + i, 16);
      __builtin_memcpy(&db, FBlue + i, 16);
      dr -= vr;
      dg -= vg;
      db -= vb;
      const v4sf d = dr * dr + dg * dg + db * db;
      __builtin_memcpy(FDistance + i, &d, 16);
      vmin = d < vmin ? d : vmin;
    }
    // Distances between real colours are whole numbers that a float holds exactly, so the scan
    // below can compare with != and still find the minimum.
    const float bound = std::min(std::min(vmin[0], vmin[1]), std::min(vmin[2], vmin[3]));
    int32_t best = 0;
    while (best < FColors && FDistance[best] != bound) ++best;
    if (best == FColors) best = 0;
    e = int16_t(best);
  }
  const uint8_t index = uint8_t(e);
  const TGIFColor c = index < FColors ? FPaletteEntries[index] : TGIFColor{};
  Res[0] = c.Blue;
  Res[1] = c.Green;
  Res[2] = c.Red;
  return index;
}

// ---- dithering ----

TDitherEngine::TDitherEngine(int32_t AWidth, TFastColorLookup& Lookup)
    : FLookup(Lookup), FWidth(AWidth) {
  for (int32_t i = -255; i <= 255; ++i) ErrorLimit[size_t(i + 255)] = i;
}

void TDitherEngine::Reset() {
  FDirection = 1;
  FColumn = 0;
}

uint8_t TDitherEngine::Dither(uint32_t RGB, uint8_t Res[3]) {
  const uint8_t index = FLookup.Lookup(RGB, Res);
  FColumn += FDirection;
  return index;
}

// Turns round at the row's end. With width 10, a forward row leaves the column at 10 and the next
// row starts at 9, running down to 0.
void TDitherEngine::NextLine() {
  FDirection = -FDirection;
  FColumn = FDirection == 1 ? 0 : FWidth - 1;
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int32_t AWidth, TFastColorLookup& Lookup)
    : TDitherEngine(AWidth, Lookup) {
  for (int32_t i = 0; i <= 255; ++i) {
    // Errors up to 15 pass whole, those from 16 to 47 grow at half rate, and larger ones stop at
    // 32: 10 stays 10, 30 becomes 23, 100 becomes 32. Negative errors mirror this.
    const int32_t v = i <= 15 ? i : i <= 47 ? 16 + (i - 16) / 2 : 32;
    ErrorLimit[size_t(255 + i)] = v;
    ErrorLimit[size_t(255 - i)] = -v;
  }
  for (auto& row : FErrors) row.assign(size_t(std::max(AWidth, 0)) + 2, 0);
}

void TFloydSteinbergDitherer::Reset() {
  TDitherEngine::Reset();
  for (auto& row : FErrors) std::fill(row.begin(), row.end(), 0);
  FCursor = 0;
  for (int c = 0; c < 3; ++c) CurrentError[c] = BelowError[c] = BelowPrevError[c] = 0;
}

// CurrentError changes meaning during the call: on entry the error carried from the previous pixel
// in sixteenths, then the corrected channel in 0..255, and at the end the error for the next
// pixel.
uint8_t TFloydSteinbergDitherer::Dither(uint32_t RGB, uint8_t Res[3]) {
  const int32_t channel[3] = {int32_t((RGB >> 16) & 255), int32_t((RGB >> 8) & 255),
                              int32_t(RGB & 255)};
  const size_t cursor = size_t(std::clamp(FCursor, 0, FWidth + 1));
  for (int c = 0; c < 3; ++c) {
    // An error of 10 carries 7 * 10 = 70, so with nothing stored in the cell the next pixel gets
    // (70 + 0 + 8) / 16 = 4. The clamp keeps the index inside the 511-entry limit table.
    const int32_t v = std::clamp((CurrentError[c] + FErrors[c][cursor] + 8) / 16, -255, 255);
    CurrentError[c] = std::clamp(channel[c] + ErrorLimit[size_t(v + 255)], 0, 255);
  }
  const uint8_t index = FLookup.Lookup(
      uint32_t(CurrentError[0]) << 16 | uint32_t(CurrentError[1]) << 8 | uint32_t(CurrentError[2]),
      Res);
  FColumn += FDirection;
  // Res is blue, green, red, while the error arrays run red, green, blue.
  const int32_t chosen[3] = {Res[2], Res[1], Res[0]};
  for (int c = 0; c < 3; ++c) {
    const int32_t e = CurrentError[c] - chosen[c];
    if (e != 0) {
      // The weights 7, 3, 5 and 1 add up to 16, matching the division by 16 when the errors are
      // used.
      FErrors[c][cursor] = BelowPrevError[c] + 3 * e;
      BelowPrevError[c] = BelowError[c] + 5 * e;
      BelowError[c] = e;
      CurrentError[c] = 7 * e;
    } else {
      CurrentError[c] = 0;
    }
  }
  FCursor += FDirection;
  return index;
}

void TFloydSteinbergDitherer::NextLine() {
  const size_t cursor = size_t(std::clamp(FCursor, 0, FWidth + 1));
  for (int c = 0; c < 3; ++c) {
    // No further Dither call will store the sum still pending at the row's end, so it is written
    // here, before the cursor moves to the next row's start.
    FErrors[c][cursor] = BelowPrevError[c];
    CurrentError[c] = BelowError[c] = BelowPrevError[c] = 0;
  }
  TDitherEngine::NextLine();
  // Depends on the direction just flipped by the base class. With width 10, forward rows start at
  // cell 0 and backward rows at cell 11.
  FCursor = FDirection == 1 ? 0 : FWidth + 1;
}

// ---- reduction ----

namespace {
// Direct-colour surfaces of 16 and 32 bits become 24-bit rows (blue, green, red)
// before they are reduced.
void MakeRows24(TGifBitmap& Source) {
  const THtGIFPixelFormat f = Source.PixelFormat();
  if (f != THtGIFPixelFormat::gpf32bit && f != THtGIFPixelFormat::gpf16bit &&
      f != THtGIFPixelFormat::gpf15bit)
    return;
  const int32_t w = Source.Width(), h = Source.Height();
  std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = Source.GetScanLine(y);
    uint8_t* d = rows.data() + size_t(y) * size_t(w) * 3;
    for (int32_t x = 0; x < w; ++x, d += 3) {
      if (f == THtGIFPixelFormat::gpf32bit) {
        d[0] = s[4 * x + 2];
        d[1] = s[4 * x + 1];
        d[2] = s[4 * x];
      } else {
        const uint32_t v = uint32_t(s[2 * x] | s[2 * x + 1] << 8);
        const uint32_t b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
        // Stretches 0..31 over 0..255: 31 gives 248 + 7 = 255, and 16 gives 128 + 4 = 132.
        d[0] = uint8_t(b * 8 + b / 4);
        d[1] = uint8_t(g * 8 + g / 4);
        d[2] = uint8_t(r * 8 + r / 4);
      }
    }
  }
  Source.SetPixelFormat(THtGIFPixelFormat::gpf24bit);
  Source.Data() = std::move(rows);
}
}  // namespace

std::unique_ptr<TGifBitmap> ReduceColors(TGifBitmap& Source, TColorReduction ColorReduction,
                                         TDitherMode DitherMode, int32_t ReductionBits,
                                         const TGIFPalette& Palette) {
  auto result = std::make_unique<TGifBitmap>();
  if (ColorReduction == TColorReduction::rmNone) {
    MakeRows24(Source);
    result->Assign(Source);
    result->SetPixelFormat(THtGIFPixelFormat::gpf24bit);
    return result;
  }
  MakeRows24(Source);
  TDIBReader reader(Source, THtGIFPixelFormat::gpf24bit);
  // The palette must be built before the pixel loop, which overwrites the source colours.
  // ReductionBits of 4 asks for 16 colours; values outside 1..8 are clamped.
  const TGIFPalette palette = ColorReduction == TColorReduction::rmQuantize
                                  ? QuantizePalette(Source, 1 << std::clamp(ReductionBits, 1, 8), 6)
                                  : Palette;
  TFastColorLookup lookup(palette);
  // With no palette entries there is nothing to map to, so the new bitmap is returned without
  // pixels written to it.
  if (lookup.Colors() == 0) return result;
  const int32_t w = std::abs(Source.Width()), h = std::abs(Source.Height());
  std::unique_ptr<TDitherEngine> engine;
  if (DitherMode == TDitherMode::dmFloydSteinberg)
    engine = std::make_unique<TFloydSteinbergDitherer>(w, lookup);
  else
    engine = std::make_unique<TDitherEngine>(w, lookup);
  TDIBWriter writer(*result, THtGIFPixelFormat::gpf8bit, w, h, palette);
  engine->Reset();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* src = Source.GetScanLine(y);
    uint8_t* dst = result->GetScanLine(y);
    // The engine moves its own column, so the loop asks for it again after each Dither and ends
    // when it leaves the row on either side.
    for (int32_t col = engine->Column(); col >= 0 && col < w; col = engine->Column()) {
      uint8_t* p = src + 3 * size_t(col);
      uint8_t res[3];
      dst[col] = engine->Dither(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0], res);
      p[0] = res[0];
      p[1] = res[1];
      p[2] = res[2];
    }
    engine->NextLine();
  }
  return result;
}

}  // namespace ht
