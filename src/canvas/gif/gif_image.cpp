/*
 * Reads, edits and writes a GIF held in memory as a header, a global colour table and a list of
 * frames. Loading runs from the image to its header and then frame by frame, and each frame reads
 * its extensions, descriptor, local table and pixel indices; saving walks the same parts in the
 * same order. Surfaces and shared palettes are caches derived from tables and indices, so a change
 * to those has to drop the caches, mostly through Changed, PaletteChanged and Pack. A frame
 * without local colours falls back on the image's global table, and the logical screen is kept
 * large enough to cover the frames. Errors are raised through GIFError, and the limits on size are
 * checked before pixel buffers are allocated.
 */
#include "canvas/gif/gif_image.h"

#include <algorithm>
#include <cstring>

#include "canvas/gif/gif_bitmap.h"
#include "canvas/gif/gif_extensions.h"
#include "canvas/gif/gif_lzw.h"
#include "canvas/pixel_buffer.h"
#include "core/io/files.h"

namespace ht {

// Must not return: callers go straight on to use the value they have just checked. In
// ReadByteStrict, for instance, an end-of-data result of -1 would otherwise be cast to the byte
// 255.
void GIFError(const char* AMessage) {
  throw EHtGIFException(AMessage);
}

void ReadStrict(TGIFInput& In, void* Buffer, size_t Count) {
  if (In.Read(Buffer, Count) < Count) GIFError("Premature end of data");
}

uint8_t ReadByteStrict(TGIFInput& In) {
  const int b = In.ReadByte();
  if (b < 0) GIFError("Premature end of data");
  return uint8_t(b);
}

// ---- colour tables ----

void TGIFColorTable::Detach() {
  // A palette held by this table alone is edited in place. One that is also held elsewhere, such
  // as by a holder that took it from Data(), is copied first, so the other holder keeps its old
  // colours.
  if (FPalette && FPalette.use_count() > 1)
    FPalette = std::make_shared<std::vector<TGIFColor>>(*FPalette);
}

// Does not call Changed(), so a caller that empties a table for good has to do that itself, as
// TGIFHeader::Clear does. Only this table's reference is released; other holders keep the palette.
void TGIFColorTable::Clear() {
  FPalette.reset();
  FCount = 0;
  FOptimized = false;
}

int32_t TGIFColorTable::Add(uint32_t Color) {
  if (FCount >= 256) GIFError("Too many colors");
  // The vector may be longer than FCount, because it grows in steps. Only the first FCount entries
  // belong to the table, and the rest is spare room.
  const size_t capacity = PaletteSize(FPalette);
  if (size_t(FCount) + 1 > capacity) {
    const size_t needed = size_t(FCount) + 1;
    // The first allocation holds 16 entries. The 17th colour gives 17 + 31 = 48, the 49th gives
    // 80, and so on; the 241st would give 272 and is capped at 256.
    const size_t grown = needed <= 16 ? 16 : std::min<size_t>(needed + 31, 256);
    auto p = std::make_shared<std::vector<TGIFColor>>(grown);
    if (FPalette) std::copy_n(FPalette->begin(), FCount, p->begin());
    FPalette = std::move(p);
  } else {
    // Growing builds a fresh vector that nobody shares, so only a write into the existing one
    // needs the detach.
    Detach();
  }
  (*FPalette)[size_t(FCount)] = ValueToGIFColor(Color);
  ++FCount;
  // The order by use that the flag stands for is no longer certain once an entry is added.
  FOptimized = false;
  Changed();
  return FCount - 1;
}

// Only the low three bytes are compared, so a value with anything in its top byte still matches:
// 0xFF0000FF finds the entry for 0x000000FF.
int32_t TGIFColorTable::IndexOf(uint32_t Color) const {
  const TGIFColor c = ValueToGIFColor(Color);
  for (int32_t i = 0; i < FCount; ++i)
    if ((*FPalette)[size_t(i)] == c) return i;
  return -1;
}

// Can still raise "Too many colors", but only when the table is full and the colour is not in it
// yet.
int32_t TGIFColorTable::AddUnique(uint32_t Color) {
  const int32_t i = IndexOf(Color);
  return i >= 0 ? i : Add(Color);
}

// Later entries move down by one, and the pixel indices are not rewritten here. Deleting entry 2
// makes the old entry 3 answer to index 2, so pixels that use later entries need remapping by the
// caller.
void TGIFColorTable::Delete(int32_t Index) {
  if (Index < 0 || Index >= FCount) GIFError("Bad color index");
  Detach();
  FPalette->erase(FPalette->begin() + Index);
  --FCount;
  FOptimized = false;
  Changed();
}

uint32_t TGIFColorTable::GetColor(int32_t Index) const {
  if (Index < 0 || Index >= FCount) {
    if (FCount == 0) GIFError("Color table is empty");
    Index = 0;
  }
  return GIFColorToValue((*FPalette)[size_t(Index)]);
}

void TGIFColorTable::SetColor(int32_t Index, uint32_t Value) {
  if (Index < 0 || Index >= FCount) GIFError("Bad color index");
  Detach();
  (*FPalette)[size_t(Index)] = ValueToGIFColor(Value);
  Changed();
}

// The vector may hold more than 256 colours, but only the first 256 count. Since it is shared,
// later edits pass through Detach and do not reach the other holders.
void TGIFColorTable::ImportPalette(TGIFPalette Palette) {
  Clear();
  FPalette = std::move(Palette);
  FCount = int32_t(std::min<size_t>(PaletteSize(FPalette), 256));
  Changed();
}

void TGIFColorTable::Assign(const TGIFColorTable& Source) {
  if (&Source == this) return;
  TGIFPalette p;
  // Only the used entries are copied, so spare room in the source vector does not turn into real
  // colours when ImportPalette takes its count from the vector's size.
  if (Source.FCount > 0)
    p = std::make_shared<std::vector<TGIFColor>>(Source.FPalette->begin(),
                                                 Source.FPalette->begin() + Source.FCount);
  ImportPalette(std::move(p));
  // Has to follow ImportPalette, whose Clear resets the flag.
  FOptimized = Source.FOptimized;
  Changed();
}

// Five colours need 3 bits, since 2^2 = 4 is too few and 2^3 = 8 is enough. A single colour still
// takes 1 bit.
int32_t TGIFColorTable::BitsPerPixel() const {
  if (FCount == 0) return 0;
  int32_t b = 1;
  while ((1 << b) < FCount) ++b;
  return b;
}

void TGIFColorTable::SaveToStream(std::string& Out) const {
  if (FCount == 0) return;
  for (int32_t i = 0; i < FCount; ++i) {
    const TGIFColor c = (*FPalette)[size_t(i)];
    WriteByte(Out, c.Red);
    WriteByte(Out, c.Green);
    WriteByte(Out, c.Blue);
  }
  // The stored size can only be a power of two. With 5 colours, 8 - 5 = 3 black entries are added,
  // which is 9 zero bytes.
  Out.append(size_t((1 << BitsPerPixel()) - FCount) * 3, '\0');
}

void TGIFColorTable::LoadFromStream(TGIFInput& In, int32_t ACount) {
  Clear();
  // Room for 256 entries of 3 bytes. Callers pass 2 << n with n from 0 to 7, so ACount lies
  // between 2 and 256; a larger count would overrun the buffer.
  uint8_t buf[768];
  ReadStrict(In, buf, size_t(ACount) * 3);
  auto p = std::make_shared<std::vector<TGIFColor>>(size_t(ACount));
  for (int32_t i = 0; i < ACount; ++i)
    (*p)[size_t(i)] = {buf[3 * i], buf[3 * i + 1], buf[3 * i + 2]};
  FPalette = std::move(p);
  FCount = ACount;
  Changed();
}

void TGIFGlobalColorTable::Changed() {
  if (FImage) FImage->GlobalPaletteChanged();
}

void TGIFLocalColorTable::Changed() {
  if (FFrame) FFrame->PaletteChanged();
}

// ---- header ----

void TGIFHeader::Clear() {
  FColorTable.Clear();
  FColorTable.Changed();
  FScreenDescriptor = {};
}

// Run just before saving, because edits to the table do not update the packed byte. Five colours
// that are not sorted give bpp 3 and b 2, so the byte is 0x80 | 0x20 | 0x02 = 0xA2.
void TGIFHeader::Prepare() {
  const int32_t bpp = FColorTable.BitsPerPixel();
  uint8_t p = 0;
  if (FColorTable.Count() > 0) {
    p |= 0x80;
    if (FColorTable.Optimized()) p |= 0x08;
  }
  // For an empty table bpp is 0, and -1 & 7 gives 7. Bit 0x80 is then clear, so no table is
  // announced.
  const uint8_t b = uint8_t((bpp - 1) & 7);
  p |= uint8_t(b << 4) | b;
  FScreenDescriptor.PackedFields = p;
}

void TGIFHeader::Assign(const TGIFHeader& Source) {
  if (&Source == this) return;
  FColorTable.Assign(Source.FColorTable);
  FScreenDescriptor = Source.FScreenDescriptor;
}

THtGIFVersion TGIFHeader::Version() const {
  return FColorTable.Optimized() || FScreenDescriptor.AspectRatio != 0 ? THtGIFVersion::gv89a
                                                                       : THtGIFVersion::gv87a;
}

// An index beyond a filled table falls back to 0. With an empty table there is nothing to check
// against, and the index is kept as given.
void TGIFHeader::SetBackgroundColorIndex(uint8_t Value) {
  if (Value >= FColorTable.Count() && FColorTable.Count() > 0) Value = 0;
  FScreenDescriptor.BackgroundColorIndex = Value;
}

uint32_t TGIFHeader::BackgroundColor() const {
  return FColorTable.GetColor(BackgroundColorIndex());
}

// Adds the colour to the global table if it is not there yet, so this can grow the table or fail
// when it is full.
void TGIFHeader::SetBackgroundColor(uint32_t Value) {
  SetBackgroundColorIndex(uint8_t(FColorTable.AddUnique(Value)));
}

void TGIFHeader::SaveToStream(std::string& Out) {
  // Must come first, since the packed byte written below decides whether the table follows it.
  Prepare();
  const auto& d = FScreenDescriptor;
  WriteWord(Out, d.ScreenWidth);
  WriteWord(Out, d.ScreenHeight);
  WriteByte(Out, d.PackedFields);
  WriteByte(Out, d.BackgroundColorIndex);
  WriteByte(Out, d.AspectRatio);
  if (d.PackedFields & 0x80) FColorTable.SaveToStream(Out);
}

namespace {
// Setting bit 0x20 folds upper case to lower case, so "GIF" and "gif" both pass. The three version
// characters after it are read but not checked.
bool IsGIFSignature(const uint8_t* b) {
  return (b[0] | 0x20) == 'g' && (b[1] | 0x20) == 'i' && (b[2] | 0x20) == 'f';
}
}  // namespace

void TGIFHeader::LoadFromStream(TGIFInput& In) {
  const size_t pos = In.Position();
  uint8_t sig[6];
  ReadStrict(In, sig, 6);
  if (!IsGIFSignature(sig)) {
    // A 4-byte length prefix may stand before the signature.
    In.Seek(pos + 4);
    ReadStrict(In, sig, 6);
    if (!IsGIFSignature(sig)) GIFError("Bad GIF signature");
  }
  uint8_t d[7];
  ReadStrict(In, d, 7);
  FScreenDescriptor.ScreenWidth = GetWord(d);
  FScreenDescriptor.ScreenHeight = GetWord(d + 2);
  FScreenDescriptor.PackedFields = d[4];
  FScreenDescriptor.BackgroundColorIndex = d[5];
  FScreenDescriptor.AspectRatio = d[6];
  // Checked before the colour table is read, so an oversized screen stops the load at once.
  if (!ImageSizeAllowed(FScreenDescriptor.ScreenWidth, FScreenDescriptor.ScreenHeight,
                        THtGifImage::MaxPixels))
    GIFError("Invalid image size");
  if (d[4] & 0x80)
    FColorTable.LoadFromStream(In, 2 << (d[4] & 7));
  else
    FColorTable.Clear();
  // Clear and LoadFromStream replace the entries, so the image's cached global palette has to go
  // in either case.
  FColorTable.Changed();
}

// ---- frames ----

THtGIFFrame::THtGIFFrame(THtGifImage* AImage)
    : FImage(AImage),
      FColorTable(std::make_unique<TGIFLocalColorTable>(this)),
      FExtensions(std::make_unique<TGIFExtensionList>(this)) {}

THtGIFFrame::~THtGIFFrame() {
  // The extensions refer back to the frame; they go first.
  FExtensions->Clear();
  FGCE = nullptr;
}

void THtGIFFrame::Clear() {
  FExtensions->Clear();
  FColorTable->Clear();
  FData.clear();
  FData.shrink_to_fit();
  FImageDescriptor.Left = FImageDescriptor.Top = FImageDescriptor.Width = FImageDescriptor.Height =
      0;
  // The pointer refers to an extension owned by the list that was just cleared and would dangle if
  // it were kept.
  FGCE = nullptr;
  FBitmap.reset();
  FLocalPalette.reset();
}

bool THtGIFFrame::Empty() const {
  return FData.empty() || Width() == 0 || Height() == 0;
}

void THtGIFFrame::AllocateData() {
  // The fill depends on the graphic control extension present at this moment. Setting transparency
  // later does not repaint pixels that are already allocated.
  FData.assign(size_t(Width()) * size_t(Height()), FillIndex());
}

void THtGIFFrame::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // The sums are made in 64 bits so that large arguments cannot overflow before the range check
  // sees them.
  const int64_t right = int64_t(ALeft) + AWidth, bottom = int64_t(ATop) + AHeight;
  if (ALeft < 0 || ATop < 0 || AWidth < 0 || AHeight < 0 || right > 65535 || bottom > 65535 ||
      !ImageSizeAllowed(AWidth, AHeight, THtGifImage::MaxPixels))
    GIFError("Invalid image size");
  const bool resized = AWidth != Width() || AHeight != Height();
  FImageDescriptor.Left = uint16_t(ALeft);
  FImageDescriptor.Top = uint16_t(ATop);
  FImageDescriptor.Width = uint16_t(AWidth);
  FImageDescriptor.Height = uint16_t(AHeight);
  // Moving a frame keeps its pixels, while any change of size throws them away and refills the
  // buffer. Old content is neither scaled nor cropped.
  if (resized) {
    FBitmap.reset();
    AllocateData();
  }
  if (FImage) FImage->GrowScreen(int32_t(right), int32_t(bottom));
}

// Changes the flag only; the indices in FData stay as they are.
void THtGIFFrame::SetInterlaced(bool Value) {
  FImageDescriptor.PackedFields =
      uint8_t((FImageDescriptor.PackedFields & ~0x40) | (Value ? 0x40 : 0));
}

// Pixel indices have a meaning only against the table returned here. Filling an empty local table
// therefore switches the frame away from the global colours.
TGIFColorTable& THtGIFFrame::ActiveColorTable() {
  if (FColorTable->Count() == 0 && FImage && FImage->GlobalColorTable().Count() > 0)
    return FImage->GlobalColorTable();
  return *FColorTable;
}

THtGIFVersion THtGIFFrame::Version() const {
  return FColorTable->Optimized() || FExtensions->Count() > 0 ? THtGIFVersion::gv89a
                                                              : THtGIFVersion::gv87a;
}

bool THtGIFFrame::Transparent() const {
  return FGCE && FGCE->Transparent();
}

uint8_t THtGIFFrame::FillIndex() const {
  return Transparent() ? FGCE->TransparentColorIndex() : 0;
}

void THtGIFFrame::MakeTransparent(int32_t ColorIndex) {
  auto* gce = FExtensions->Add<TGIFGraphicControlExtension>();
  gce->SetTransparentColorIndex(ColorIndex);
  gce->SetTransparent(true);
}

uint16_t THtGIFFrame::Delay() const {
  return FGCE && FGCE->Delay() != 0 ? FGCE->Delay() : 10;
}

void THtGIFFrame::SetDelay(uint16_t Value) {
  if (!FGCE) FExtensions->Add<TGIFGraphicControlExtension>();
  // Relies on Add having registered the new extension in FGCE.
  FGCE->SetDelay(Value);
}

// Allocates the pixels on first use, which is why even reading through Pixel is not const. The
// pointer covers Width() bytes and is invalid once the buffer is reallocated, for example by a
// resize.
uint8_t* THtGIFFrame::Scanline(int32_t Row) {
  if (Row < 0 || Row >= Height()) GIFError("Invalid pixel coordinates");
  if (FData.empty()) AllocateData();
  if (FData.empty()) GIFError("Image is empty");
  return FData.data() + size_t(Row) * size_t(Width());
}

uint8_t THtGIFFrame::Pixel(int32_t X, int32_t Y) {
  if (X < 0 || X >= Width()) GIFError("Invalid pixel coordinates");
  return Scanline(Y)[X];
}

void THtGIFFrame::SetPixel(int32_t X, int32_t Y, uint8_t Value) {
  if (X < 0 || X >= Width()) GIFError("Invalid pixel coordinates");
  uint8_t* row = Scanline(Y);
  // Comes before the range check and the cache reset, so writing the value already present costs
  // nothing and cannot fail.
  if (row[X] == Value) return;
  if (Value >= ActiveColorTable().Count()) GIFError("Color not in color table");
  FBitmap.reset();
  row[X] = Value;
}

// Looks in order at the surface's palette, the cached local palette, one built from the local
// table and finally the image's palette. The built palette is a copy, so later edits of the table
// do not alter it.
TGIFPalette THtGIFFrame::Palette() {
  if (FBitmap && FBitmap->Palette()) return FBitmap->Palette();
  if (!FLocalPalette && FColorTable->Count() > 0)
    FLocalPalette = std::make_shared<std::vector<TGIFColor>>(
        FColorTable->Data()->begin(), FColorTable->Data()->begin() + FColorTable->Count());
  if (FLocalPalette) return FLocalPalette;
  return FImage ? FImage->Palette() : TGIFPalette();
}

void THtGIFFrame::SetPalette(TGIFPalette Value) {
  if (Value == FLocalPalette) return;
  if (FBitmap && FBitmap->Palette() != Value) FBitmap.reset();
  FLocalPalette = std::move(Value);
}

void THtGIFFrame::PaletteChanged() {
  // The comparison has to come before the reset below; against a null FLocalPalette, a surface
  // with any palette would look foreign and be dropped.
  if (FBitmap && FBitmap->Palette() != FLocalPalette) FBitmap.reset();
  FLocalPalette.reset();
}

void THtGIFFrame::FreeBitmap() {
  FBitmap.reset();
}

void THtGIFFrame::SetHasBitmap(bool Value) {
  if (Value)
    Bitmap();
  else
    FBitmap.reset();
}

void THtGIFFrame::Assign(const THtGIFFrame& Source) {
  if (&Source == this) return;
  Clear();
  if (Source.Empty()) return;
  FImageDescriptor = Source.FImageDescriptor;
  FData = Source.FData;
  // The copied indices refer to the source's active table, which may be its image's global one.
  // Storing that table as the local one keeps the colours right in an image with another global
  // table.
  FColorTable->Assign(const_cast<THtGIFFrame&>(Source).ActiveColorTable());
  FExtensions->Assign(*Source.FExtensions);
  if (Source.FBitmap) {
    FBitmap = std::make_unique<TGifBitmap>();
    FBitmap->Assign(*Source.FBitmap);
  }
  if (FImage) FImage->GrowScreen(Left() + Width(), Top() + Height());
}

void THtGIFFrame::LoadFromStream(TGIFInput& In) {
  Clear();
  FExtensions->LoadFromStream(In);
  const int next = In.ReadByte();
  if (next < 0) return;
  // Steps back after peeking, so that the descriptor read below, or LoadFrames, sees this byte
  // again.
  In.Seek(In.Position() - 1);
  // Extensions followed by the trailer or a zero byte form a frame without pixels, which
  // LoadFrames keeps as long as it has extensions.
  if (next == 0x3B || next == 0) return;

  uint8_t d[10];
  ReadStrict(In, d, 10);
  if (d[0] != 0x2C) GIFError("Invalid GIF data");
  TGIFImageDescriptor& id = FImageDescriptor;
  id.Left = GetWord(d + 1);
  id.Top = GetWord(d + 3);
  id.Width = GetWord(d + 5);
  id.Height = GetWord(d + 7);
  id.PackedFields = d[9];
  // A zero width or height makes the frame take both dimensions from the logical screen, even if
  // only one of them was zero.
  if (id.Width == 0 || id.Height == 0) {
    id.Width = uint16_t(FImage->Width());
    id.Height = uint16_t(FImage->Height());
  }
  // Frames that reach beyond 65535 or beyond the pixel limits are refused before
  // anything is allocated.
  if (int64_t(id.Left) + id.Width > 65535 || int64_t(id.Top) + id.Height > 65535 ||
      !ImageSizeAllowed(id.Width, id.Height, THtGifImage::MaxPixels))
    GIFError("Invalid image size");
  // Counted for the whole image across its frames. Each frame may stay within MaxPixels and the
  // load still fails once the sum passes MaxTotalPixels.
  const int64_t pixels = int64_t(id.Width) * id.Height;
  if (FImage) {
    if (FImage->FLoadedPixels + pixels > THtGifImage::MaxTotalPixels)
      GIFError("Invalid image size");
    FImage->FLoadedPixels += pixels;
  }
  // The low three bits give the table size: 0 means 2 entries, 7 means 256.
  if (id.PackedFields & 0x80) FColorTable->LoadFromStream(In, 2 << (id.PackedFields & 7));
  // Pixels the data cannot reach keep the fill value; a tiny file must not fill
  // gigabytes that way, so the image's budget of such pixels is charged first.
  if (FImage) FImage->SpendUnbackedPixels(pixels - LZWMaxPixels(In));
  DecodeData(*this, In);
  // Validates the bounds and grows the logical screen to cover the frame.
  if (!Empty()) SetBounds(Left(), Top(), Width(), Height());
}

void THtGIFFrame::SaveToStream(std::string& Out, int32_t ImageBitsPerPixel) {
  FExtensions->SaveToStream(Out);
  // Extensions are written even for a frame without pixels. A buffer whose size does not match the
  // bounds is not written.
  if (Empty() || FData.size() != size_t(Width()) * size_t(Height())) return;
  // Keeps the interlace bit 0x40 and bit 0x10 and rebuilds the rest from the local table. An
  // interlaced frame with 4 unsorted colours gives 0x40 | 0x80 | 1 = 0xC1, and loading turns the 1
  // back into 2 << 1 = 4 entries.
  uint8_t p = FImageDescriptor.PackedFields & 0x50;
  if (FColorTable->Count() > 0) {
    p |= 0x80;
    if (FColorTable->Optimized()) p |= 0x20;
    p |= uint8_t((FColorTable->BitsPerPixel() - 1) & 7);
  }
  FImageDescriptor.PackedFields = p;
  WriteByte(Out, 0x2C);
  WriteWord(Out, FImageDescriptor.Left);
  WriteWord(Out, FImageDescriptor.Top);
  WriteWord(Out, FImageDescriptor.Width);
  WriteWord(Out, FImageDescriptor.Height);
  WriteByte(Out, p);
  // Writes nothing for an empty table, which agrees with bit 0x80 being clear.
  FColorTable->SaveToStream(Out);
  EncodeData(*this, Out, ImageBitsPerPixel);
}

// ---- the image ----

THtGifImage::THtGifImage() : FHeader(this) {
  Clear();
}

THtGifImage::~THtGifImage() {
  FBitmap.reset();
  // Members are destroyed in reverse order of declaration, so FHeader would go before FFrames.
  // Clearing here lets the frames go while the header they can reach through the image still
  // exists.
  FFrames.clear();
}

void THtGifImage::Clear() {
  FBitmap.reset();
  FFrames.clear();
  FHeader.ColorTable().Clear();
  FHeader.ScreenDescriptor().ScreenWidth = 0;
  FHeader.ScreenDescriptor().ScreenHeight = 0;
  FHeader.Prepare();
  FGlobalPalette.reset();
  FFrameIndex = -1;
  FLoadedPixels = 0;
  FUnbackedPixels = 0;
}

void THtGifImage::SpendUnbackedPixels(int64_t Pixels) {
  // LoadFromStream passes the pixel count minus what the data could yield. Zero or less means the
  // data may cover the whole frame, so nothing is charged.
  if (Pixels <= 0) return;
  if (FUnbackedPixels + Pixels > MaxUnbackedPixels) GIFError("Invalid image size");
  FUnbackedPixels += Pixels;
}

// Frames without pixels do not count. One frame of 100 x 100 allows a screen of 40000 pixels on
// top of MaxUnbackedPixels.
void THtGifImage::CheckScreenBudget() const {
  int64_t framePixels = 0;
  for (const auto& f : FFrames)
    if (!f->Empty()) framePixels += int64_t(f->Width()) * f->Height();
  // A screen may be larger than its frames (four times their pixels, or the budget of
  // made-up pixels); beyond that its surface holds mostly nothing.
  if (int64_t(Width()) * Height() > MaxUnbackedPixels + 4 * framePixels)
    GIFError("Invalid image size");
}

THtGIFFrame* THtGifImage::AddFrame() {
  FFrames.push_back(std::make_unique<THtGIFFrame>(this));
  return FFrames.back().get();
}

// An index out of range is ignored. RemoveFrame depends on this, because IndexOfFrame returns -1
// for a frame that is not in the image.
void THtGifImage::DeleteFrame(int32_t Index) {
  if (Index < 0 || Index >= FrameCount()) return;
  FFrames.erase(FFrames.begin() + Index);
}

void THtGifImage::RemoveFrame(THtGIFFrame* AFrame) {
  DeleteFrame(IndexOfFrame(AFrame));
}

int32_t THtGifImage::IndexOfFrame(const THtGIFFrame* AFrame) const {
  for (size_t i = 0; i < FFrames.size(); ++i)
    if (FFrames[i].get() == AFrame) return int32_t(i);
  return -1;
}

// Only ever enlarges the screen; removing or shrinking frames leaves its size alone.
void THtGifImage::GrowScreen(int32_t ARight, int32_t ABottom) {
  if (ARight > Width()) SetWidth(ARight);
  if (ABottom > Height()) SetHeight(ABottom);
}

void THtGifImage::SetWidth(int32_t Value) {
  // A value out of range becomes 0 and is then raised to the right edge of the widest-reaching
  // frame. With a frame at Left 10 and Width 20, SetWidth(5) gives 30.
  if (Value < 0 || Value > 65535) Value = 0;
  for (const auto& f : FFrames) Value = std::max(Value, f->Left() + f->Width());
  if (Value != Width()) {
    if (!ImageSizeAllowed(Value, Height(), MaxPixels)) GIFError("Invalid image size");
    FHeader.ScreenDescriptor().ScreenWidth = uint16_t(Value);
    FBitmap.reset();
  }
}

void THtGifImage::SetHeight(int32_t Value) {
  if (Value < 0 || Value > 65535) Value = 0;
  for (const auto& f : FFrames) Value = std::max(Value, f->Top() + f->Height());
  if (Value != Height()) {
    if (!ImageSizeAllowed(Width(), Value, MaxPixels)) GIFError("Invalid image size");
    FHeader.ScreenDescriptor().ScreenHeight = uint16_t(Value);
    FBitmap.reset();
  }
}

void THtGifImage::SetBackgroundColorIndex(uint8_t Value) {
  if (Value == BackgroundColorIndex()) return;
  FHeader.SetBackgroundColorIndex(Value);
  Pack();
}

void THtGifImage::SetBackgroundColor(uint32_t Value) {
  // The count is tested first because BackgroundColor() raises an error on an empty table.
  if (GlobalColorTable().Count() > 0 && Value == BackgroundColor()) return;
  FHeader.SetBackgroundColor(Value);
  Pack();
}

void THtGifImage::SetAspectRatio(uint8_t Value) {
  if (Value == AspectRatio()) return;
  FHeader.ScreenDescriptor().AspectRatio = Value;
  Pack();
}

void THtGifImage::SetReductionBits(int32_t Value) {
  if (Value < 3 || Value > 8) GIFError("Invalid Bits Per Pixel value");
  FReductionBits = Value;
}

// Relies on the enum's order, in which gv89a is the largest value. Each frame yields at least
// gv87a, so gvUnknown means there are no frames.
THtGIFVersion THtGifImage::Version() const {
  THtGIFVersion v = THtGIFVersion::gvUnknown;
  for (const auto& f : FFrames) {
    v = std::max(v, f->Version());
    if (v == THtGIFVersion::gv89a) break;
  }
  return v;
}

int32_t THtGifImage::ColorResolution() const {
  int32_t r = FHeader.BitsPerPixel() - 1;
  for (const auto& f : FFrames) r = std::max(r, f->ColorResolution());
  return r;
}

int32_t THtGifImage::BitsPerPixel() const {
  int32_t r = FHeader.BitsPerPixel();
  for (const auto& f : FFrames) r = std::max(r, f->BitsPerPixel());
  return r;
}

bool THtGifImage::IsTransparent() const {
  for (const auto& f : FFrames)
    if (f->Transparent()) return true;
  return false;
}

int32_t THtGifImage::LoopCount() const {
  for (const auto& f : FFrames)
    for (int32_t i = 0; i < f->Extensions().Count(); ++i)
      if (auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(&f->Extensions().Extension(i)))
        return loop->Loops() == 0 ? 0 : loop->Loops() + 1;
  return 1;
}

TGIFPalette THtGifImage::Palette() {
  // Without global colours the image asks frame 0, and a frame without local colours asks the
  // image again. The flag turns that endless recursion into an error.
  if (IsInsideGetPalette) GIFError("No global or local color table defined");
  if (FBitmap && FBitmap->Palette()) return FBitmap->Palette();
  const TGIFGlobalColorTable& g = GlobalColorTable();
  if (!FGlobalPalette && g.Count() > 0)
    FGlobalPalette =
        std::make_shared<std::vector<TGIFColor>>(g.Data()->begin(), g.Data()->begin() + g.Count());
  if (FGlobalPalette) return FGlobalPalette;
  if (FFrames.empty()) return TGIFPalette();
  IsInsideGetPalette = true;
  try {
    TGIFPalette p = FFrames[0]->Palette();
    IsInsideGetPalette = false;
    return p;
  } catch (...) {
    // Reset on failure as well; otherwise each later call would raise the same error.
    IsInsideGetPalette = false;
    throw;
  }
}

// A draw colour other than the initial value of FDrawBackgroundColor takes precedence. After that
// come white, when there is no global table, and the header's background entry.
uint32_t THtGifImage::EffectiveBackgroundColor() const {
  if (FDrawBackgroundColor != 0x1FFFFFFF) return FDrawBackgroundColor;
  if (GlobalColorTable().Count() == 0) return 0xFFFFFFFF;
  return BackgroundColor();
}

void THtGifImage::FreeBitmap() {
  FBitmap.reset();
}

void THtGifImage::Pack() {
  FBitmap.reset();
  FGlobalPalette.reset();
  for (const auto& f : FFrames) {
    f->FBitmap.reset();
    f->FLocalPalette.reset();
  }
  // With no global table and a single frame, the frame's table becomes the global one. The entries
  // keep their order, so the pixel indices stay valid without remapping.
  if (GlobalColorTable().Count() == 0 && FFrames.size() == 1) {
    THtGIFFrame& f = *FFrames[0];
    GlobalColorTable().Assign(f.ColorTable());
    f.ColorTable().Clear();
    f.ColorTable().Changed();
  }
}

THtGIFFrame* THtGifImage::Add(const THtGifImage& Source) {
  THtGIFFrame* last = nullptr;
  // The count is fixed before the loop; when an image is added to itself, the list grows with each
  // pass and the loop would otherwise not end.
  const size_t n = Source.FFrames.size();  // Source may be this image
  for (size_t i = 0; i < n; ++i) last = Add(*Source.FFrames[i]);
  FBitmap.reset();
  return last;
}

// Source may be a frame of this image: growing the list moves only the owning pointers, so the
// reference stays valid. A failed copy is removed again, leaving no half-filled frame behind.
THtGIFFrame* THtGifImage::Add(const THtGIFFrame& Source) {
  THtGIFFrame* f = AddFrame();
  try {
    f->Assign(Source);
  } catch (...) {
    RemoveFrame(f);
    throw;
  }
  FBitmap.reset();
  return f;
}

THtGIFFrame* THtGifImage::Add(TGifBitmap& Source) {
  THtGIFFrame* f = AddFrame();
  try {
    f->AssignBitmap(Source);
  } catch (...) {
    RemoveFrame(f);
    throw;
  }
  FBitmap.reset();
  return f;
}

void THtGifImage::Assign(const THtGifImage& Source) {
  if (&Source == this) return;
  Clear();
  // Copied before the frames, so the source's screen size is in place and copying frames inside it
  // does not need to grow the screen.
  FHeader.Assign(Source.FHeader);
  FDrawBackgroundColor = Source.FDrawBackgroundColor;
  FColorReduction = Source.FColorReduction;
  FDitherMode = Source.FDitherMode;
  FTransparent = Source.IsTransparent();
  Add(Source);
}

void THtGifImage::LoadFrames(TGIFInput& In) {
  // Skips zero bytes between blocks and returns the next other byte, or a negative value at the
  // end of the data.
  auto skipZeros = [&]() -> int {
    int b;
    do b = In.ReadByte();
    while (b == 0);
    return b;
  };
  int b = skipZeros();
  while (b >= 0 && b != 0x3B) {
    In.Seek(In.Position() - 1);
    // An unknown byte ends the load without an error, and the frames read so far stay in the
    // image.
    if (b != 0x21 && b != 0x2C) return;
    THtGIFFrame* f = AddFrame();
    try {
      f->LoadFromStream(In);
    } catch (...) {
      RemoveFrame(f);
      // The frame that failed is gone, but the header and earlier frames remain, so a caller that
      // catches the error holds a partly loaded image.
      throw;
    }
    if (f->Empty() && f->Extensions().Count() == 0) RemoveFrame(f);
    b = skipZeros();
  }
  // Steps back onto the trailer, which LoadFromStream then consumes.
  if (b == 0x3B) In.Seek(In.Position() - 1);
}

void THtGifImage::LoadFromStream(TGIFInput& In) {
  Clear();
  FHeader.LoadFromStream(In);
  LoadFrames(In);
  In.ReadByte();
}

void THtGifImage::LoadFromBytes(std::string_view Bytes) {
  TGIFInput in(Bytes);
  LoadFromStream(in);
}

void THtGifImage::LoadfromFile(StringView FileName) {
  LoadFromBytes(LoadFileToRaw(FileName));
}

void THtGifImage::SaveToStream(std::string& Out) {
  const THtGIFVersion v = Version();
  // Tested before anything is appended, so Out is untouched when there are no frames.
  if (v == THtGIFVersion::gvUnknown) GIFError("Cannot save empty GIF");
  Out += v == THtGIFVersion::gv89a ? "GIF89a" : "GIF87a";
  FHeader.SaveToStream(Out);
  // Frames without a local table are coded at the image's depth, which depends on
  // every frame: found once, so that saving stays linear in the frame count.
  const int32_t bits = BitsPerPixel();
  for (const auto& f : FFrames) f->SaveToStream(Out, bits);
  WriteByte(Out, 0x3B);
  Modified = false;
}

std::string THtGifImage::SaveToBytes() {
  std::string out;
  SaveToStream(out);
  return out;
}

void THtGifImage::SaveToFile(StringView FileName) {
  // The whole file is built in memory first, so an encoding error is raised before the file is
  // touched.
  SaveBytesAtomically(FileName, SaveToBytes());
}

}  // namespace ht
