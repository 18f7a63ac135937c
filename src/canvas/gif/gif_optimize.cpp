// Colour-table optimisation (sorting by use, merging all tables into one) and the
// frame optimisations (merge with the frame underneath, crop to visible pixels).
#include <algorithm>
#include <cstring>

#include "canvas/gif/gif_bitmap.h"
#include "canvas/gif/gif_extensions.h"
#include "canvas/gif/gif_image.h"

namespace ht {

namespace {

using TUsePairs = std::vector<std::pair<int64_t, int32_t>>;

// The classic recursive quicksort by falling use count.
void SortPairs(TUsePairs& P, int32_t L, int32_t R) {
  int32_t I;
  do {
    I = L;
    int32_t J = R;
    // The pivot is copied by value because the swaps may move its element. Equal counts are
    // swapped too, so ties do not keep their order: counts 5, 9, 5 end with the old indices 1, 2,
    // 0.
    const int64_t pivot = P[size_t((L + R) / 2)].first;
    do {
      while (P[size_t(I)].first > pivot) ++I;
      while (P[size_t(J)].first < pivot) --J;
      if (I <= J) {
        std::swap(P[size_t(I)], P[size_t(J)]);
        ++I;
        --J;
      }
    } while (I <= J);
    // Only the left part recurses; the outer loop goes on with the right part by moving L up.
    if (L < J) SortPairs(P, L, J);
    L = I;
  } while (I < R);
}

// Pixels beyond the table have no colour to count and are passed over. Pixels of the transparent
// index count like others, so that entry is not taken for unused.
void CountFrame(const THtGIFFrame& F, TUsePairs& Pairs) {
  for (uint8_t p : F.Data())
    if (p < Pairs.size()) ++Pairs[p].first;
}

// Map needs 256 entries, as it is indexed by raw pixel bytes that may lie beyond the table. The
// transparent index goes through the same map as the pixels, or the frame would show the wrong
// pixels as transparent.
void RemapFrame(THtGIFFrame& F, const std::vector<uint8_t>& Map) {
  for (uint8_t& p : F.Data()) p = Map[p];
  for (int32_t i = 0; i < F.Extensions().Count(); ++i)
    if (auto* g = dynamic_cast<TGIFGraphicControlExtension*>(&F.Extensions().Extension(i)))
      g->SetTransparentColorIndexRaw(Map[g->TransparentColorIndex()]);
  F.FreeBitmap();
}

}  // namespace

// Moves the most used colours to the front, renumbers the pixels to match and cuts off the unused
// tail. With counts 2, 7, 0 the order becomes 1, 0, 2, old pixel 0 turns into 1 and 1 into 0, and
// FCount drops to 2. A table already in order is returned untouched.
bool TGIFColorTable::SortByUse() {
  if (FCount <= 1) return false;
  FOptimized = true;
  TUsePairs pairs;
  CountColorUse(pairs);
  SortPairs(pairs, 0, FCount - 1);
  bool inPlace = true;
  for (int32_t i = 0; i < FCount; ++i) inPlace = inPlace && pairs[size_t(i)].second == i;
  if (inPlace) return true;
  std::vector<uint8_t> map(256);
  // Starting from the identity keeps pixel values at or above FCount as they are.
  for (int32_t i = 0; i < 256; ++i) map[size_t(i)] = uint8_t(i);
  for (int32_t i = 0; i < FCount; ++i) map[size_t(pairs[size_t(i)].second)] = uint8_t(i);
  RemapPixels(map);
  // The palette is held by a shared pointer, so a new vector replaces it; another holder of the
  // old one still sees the old order.
  auto p = std::make_shared<std::vector<TGIFColor>>(size_t(FCount));
  for (int32_t i = 0; i < FCount; ++i)
    (*p)[size_t(i)] = (*FPalette)[size_t(pairs[size_t(i)].second)];
  FPalette = std::move(p);
  // Counts fall from left to right, so the first zero marks the start of the unused tail.
  for (int32_t i = 0; i < FCount; ++i)
    if (pairs[size_t(i)].first == 0) {
      FCount = i;
      break;
    }
  Changed();
  return true;
}

// Only frames that draw with this table are counted, since the pixels of a frame with its own
// table index other colours. RemapPixels must use the same test, or frames would be renumbered for
// a table they do not use.
void TGIFGlobalColorTable::CountColorUse(TUsePairs& Pairs) {
  Pairs.assign(size_t(FCount), {0, 0});
  for (int32_t i = 0; i < FCount; ++i) Pairs[size_t(i)].second = i;
  for (const auto& f : FImage->Frames())
    if (&f->ActiveColorTable() == this) CountFrame(*f, Pairs);
}

void TGIFGlobalColorTable::RemapPixels(const std::vector<uint8_t>& Map) {
  for (const auto& f : FImage->Frames())
    if (&f->ActiveColorTable() == this) RemapFrame(*f, Map);
}

bool TGIFGlobalColorTable::Optimize() {
  return FImage->FrameCount() > 0 && SortByUse();
}

void TGIFLocalColorTable::CountColorUse(TUsePairs& Pairs) {
  Pairs.assign(size_t(FCount), {0, 0});
  for (int32_t i = 0; i < FCount; ++i) Pairs[size_t(i)].second = i;
  CountFrame(*FFrame, Pairs);
}

void TGIFLocalColorTable::RemapPixels(const std::vector<uint8_t>& Map) {
  RemapFrame(*FFrame, Map);
}

bool TGIFLocalColorTable::Optimize() {
  return SortByUse();
}

// ---- merging all tables into one ----

namespace {

// One colour of one source table. Count is the number of pixels using it, later the total over
// equal colours; NewIndex stays at 256, outside a table, until OptimizeColorTable assigns it;
// SameAs leads from a duplicate to the entry that stands for its colour.
struct TOptimizeEntry {
  int32_t Count = 0;
  int32_t OldIndex = 0;
  int32_t NewIndex = 256;
  uint32_t Color = 0;
  TOptimizeEntry* SameAs = nullptr;
};

// The use counts of one table and the frames that draw with it. FList holds pointers into
// PHistogram, so that vector must not be resized after the constructor. ProcessFrame must run
// before Prune, which lowers FCount to the number of used colours and so ends its role as the
// limit for old indices.
class THistogram {
 public:
  explicit THistogram(TGIFColorTable& AColorTable) : FColorTable(AColorTable) {
    FCount = AColorTable.Count();
    PHistogram.resize(size_t(FCount));
    for (int32_t i = 0; i < FCount; ++i) {
      PHistogram[size_t(i)].OldIndex = i;
      PHistogram[size_t(i)].Color = AColorTable.GetColor(i);
      FList.push_back(&PHistogram[size_t(i)]);
    }
  }

  // Returns whether the frame really has transparent pixels. These are not counted as colours, so
  // the colour stored under the transparent index earns no slot through them.
  bool ProcessFrame(THtGIFFrame& F) {
    if (F.Empty()) return false;
    FImages.push_back(&F);
    const bool transparent = F.Transparent();
    const uint8_t ti = transparent ? F.GraphicControlExtension()->TransparentColorIndex() : 0;
    bool used = false;
    for (uint8_t& p : F.Data()) {
      if (transparent && p == ti) {
        used = true;
        continue;
      }
      // A pixel beyond the table is rewritten to 0, in the frame itself, so that MapImages later
      // finds a valid entry for it.
      if (p >= FCount) p = 0;
      if (FCount > 0 && PHistogram[p].Count < INT32_MAX) ++PHistogram[p].Count;
    }
    // Transparency that no pixel uses is switched off, so it neither costs a slot in the merged
    // table nor takes the transparent path in MapImages.
    if (transparent && !used) {
      F.GraphicControlExtension()->SetTransparentColorIndexRaw(0);
      F.GraphicControlExtension()->SetTransparent(false);
    }
    return used;
  }

  int32_t Prune() {
    std::stable_sort(
        FList.begin(), FList.end(),
        [](const TOptimizeEntry* a, const TOptimizeEntry* b) { return a->Count > b->Count; });
    size_t i = 0;
    while (i < FList.size() && FList[i]->Count != 0) ++i;
    for (size_t k = i; k < FList.size(); ++k) FList[k]->Count = -1;
    FList.resize(i);
    FCount = int32_t(i);
    return FCount;
  }

  void MapImages(bool UseTransparency, uint8_t NewTransparentColorIndex) {
    std::vector<uint8_t> map(256, 0);
    for (const TOptimizeEntry* e : FList) map[size_t(e->OldIndex)] = uint8_t(e->NewIndex);
    for (THtGIFFrame* f : FImages) {
      // The old transparent index is tested before the map, as the same number may also have a
      // colour entry. Each pixel is translated once, so a new value is never taken for an old one.
      if (UseTransparency && f->Transparent()) {
        const uint8_t old = f->GraphicControlExtension()->TransparentColorIndex();
        f->GraphicControlExtension()->SetTransparentColorIndex(NewTransparentColorIndex);
        for (uint8_t& p : f->Data()) p = p == old ? NewTransparentColorIndex : map[p];
      } else {
        for (uint8_t& p : f->Data()) p = map[p];
      }
    }
  }

  std::vector<TOptimizeEntry> PHistogram;
  int32_t FCount;
  TGIFColorTable& FColorTable;
  std::vector<TOptimizeEntry*> FList;
  std::vector<THtGIFFrame*> FImages;
};

}  // namespace

void THtGifImage::OptimizeColorTable() {
  std::vector<std::unique_ptr<THistogram>> histograms;
  bool useTransparency = false;
  if (GlobalColorTable().Count() > 0) {
    auto h = std::make_unique<THistogram>(GlobalColorTable());
    // A global table that no frame draws with is left out, so its colours do not enter the merged
    // table.
    bool any = false;
    for (const auto& f : FFrames)
      if (!f->Empty() && f->ColorTable().Count() == 0) {
        any = true;
        // The call stands left of the || so that it runs for each frame; on the right it would be
        // skipped once useTransparency is true, and that frame would be neither counted nor
        // remapped.
        useTransparency = h->ProcessFrame(*f) || useTransparency;
      }
    if (any) histograms.push_back(std::move(h));
  }
  for (const auto& f : FFrames)
    if (!f->Empty() && f->ColorTable().Count() > 0) {
      auto h = std::make_unique<THistogram>(f->ColorTable());
      useTransparency = h->ProcessFrame(*f) || useTransparency;
      histograms.push_back(std::move(h));
    }

  std::vector<TOptimizeEntry*> all;
  for (auto& h : histograms) {
    h->Prune();
    all.insert(all.end(), h->FList.begin(), h->FList.end());
  }
  std::stable_sort(all.begin(), all.end(), [](const TOptimizeEntry* a, const TOptimizeEntry* b) {
    return a->Color > b->Color;
  });
  // Equal colours are now adjacent. The first of a run collects the counts and the others drop to
  // 0: a colour used 5 times in one table and 3 times in another gives 8 and 0, the second
  // pointing to the first.
  for (size_t i = 1, head = 0; i < all.size(); ++i) {
    if (all[i]->Color == all[head]->Color) {
      all[head]->Count += all[i]->Count;
      all[i]->Count = 0;
      all[i]->SameAs = all[head];
    } else {
      head = i;
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const TOptimizeEntry* a, const TOptimizeEntry* b) {
    return a->Count > b->Count;
  });
  // One of the 256 slots is held back for the transparent index when some frame needs it.
  const size_t limit = useTransparency ? 255 : 256;
  size_t finalCount = 0;
  while (finalCount < all.size() && finalCount < limit && all[finalCount]->Count != 0) ++finalCount;
  auto table = std::make_shared<std::vector<TGIFColor>>(256);
  for (size_t i = 0; i < finalCount; ++i) {
    all[i]->NewIndex = int32_t(i);
    (*table)[i] = ValueToGIFColor(all[i]->Color);
  }
  for (size_t i = finalCount; i < all.size(); ++i) {
    TOptimizeEntry* e = all[i];
    // A used colour that found no slot takes the nearest one by squared RGB distance. The bound is
    // 3 * 255 * 255, the greatest distance possible.
    if (e->Count != 0) {
      const TGIFColor c = ValueToGIFColor(e->Color);
      int32_t best = 0, bound = 195075;
      for (size_t k = 0; k < finalCount; ++k) {
        const TGIFColor t = (*table)[k];
        const int32_t dr = t.Red - c.Red, dg = t.Green - c.Green, db = t.Blue - c.Blue;
        const int32_t d = dr * dr + dg * dg + db * db;
        if (d < bound) {
          bound = d;
          best = int32_t(k);
        }
      }
      e->NewIndex = best;
    } else {
      // A duplicate takes the index of its head. The head's count is above 0, so it sorts before
      // the zero entries and already has its NewIndex.
      e->NewIndex = e->SameAs ? e->SameAs->NewIndex : 0;
    }
  }
  uint8_t newTransparent = 0;
  // The transparent index follows the last colour; with the limit of 255 it still fits in a byte.
  if (useTransparency) newTransparent = uint8_t(finalCount);

  // With the local tables emptied, the frames fall back on the global table, which receives the
  // merged palette next.
  for (const auto& f : FFrames) {
    f->ColorTable().Clear();
    f->ColorTable().Changed();
  }
  GlobalColorTable().ImportPalette(table);
  GlobalColorTable().SetOptimized(true);
  for (auto& h : histograms) h->MapImages(useTransparency, newTransparent);
  for (const auto& f : FFrames) {
    f->FreeBitmap();
    f->PaletteChanged();
  }
  FBitmap.reset();
}

// ---- frame optimisation ----

void THtGIFFrame::Merge(THtGIFFrame* Previous) {
  if (Empty() || !Previous || Previous->Empty()) return;
  // After these two disposals the previous frame's pixels are no longer on the canvas, so
  // comparing with them would say nothing about what lies underneath.
  if (const auto* g = Previous->GraphicControlExtension()) {
    const auto d = g->Disposal();
    if (d == TFrameDisposalMethod::fdmBackground || d == TFrameDisposalMethod::fdmPreviousFrame)
      return;
  }
  const TRect a = BoundsRect(), b = Previous->BoundsRect();
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;

  const bool transparent = Transparent();
  TGIFColorTable* roomTable = nullptr;
  // An opaque frame needs one more table entry to become transparent, so a full table ends the
  // merge before a pixel is touched.
  if (!transparent) {
    if (FColorTable->Count() > 0)
      roomTable = FColorTable.get();
    else if (FImage && FImage->GlobalColorTable().Count() > 0)
      roomTable = &FImage->GlobalColorTable();
    if (!roomTable || roomTable->Count() >= 256) return;
  }
  // -1 means that no index has been chosen yet. It is obtained at the first matching pixel, so a
  // frame without matches leaves the table alone.
  int32_t replacement = transparent ? FGCE->TransparentColorIndex() : -1;
  const bool prevTransparent = Previous->Transparent();
  const uint8_t prevTI =
      prevTransparent ? Previous->GraphicControlExtension()->TransparentColorIndex() : 0;
  TGIFColorTable& mine = ActiveColorTable();
  TGIFColorTable& theirs = Previous->ActiveColorTable();
  const bool samePalette = &mine == &theirs;
  // A frame on the global table shares the transparent index of another frame there, if one
  // exists, which saves an entry; otherwise an entry is added.
  auto obtain = [&]() -> int32_t {
    if (FColorTable->Count() == 0 && FImage)
      for (const auto& f : FImage->Frames())
        if (f.get() != this && f->Transparent() && f->ColorTable().Count() == 0)
          return f->GraphicControlExtension()->TransparentColorIndex();
    return roomTable->Add(0u);
  };
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    uint8_t* row = FData.data() + size_t(y - Top()) * size_t(Width());
    const uint8_t* prow =
        Previous->FData.data() + size_t(y - Previous->Top()) * size_t(Previous->Width());
    for (int32_t x = r.Left; x < r.Right; ++x) {
      uint8_t& p = row[x - Left()];
      const uint8_t q = prow[x - Previous->Left()];
      if (transparent && p == replacement) continue;
      // Where the previous frame is transparent, the visible pixel comes from further below and
      // cannot be compared here.
      if (prevTransparent && q == prevTI) continue;
      bool same = samePalette && p == q;
      // Indices from different tables mean nothing to each other, so the colours decide. Within
      // one table this also catches two entries of equal colour.
      if (!same && mine.Count() > 0 && theirs.Count() > 0)
        same = mine.GetColor(p) == theirs.GetColor(q);
      if (!same) continue;
      if (replacement < 0) replacement = obtain();
      p = uint8_t(replacement);
    }
  }
  if (!transparent && replacement >= 0) {
    if (!FGCE) FExtensions->Add<TGIFGraphicControlExtension>();
    FGCE->SetTransparentColorIndexRaw(uint8_t(replacement));
    FGCE->SetTransparent(true);
  }
  FBitmap.reset();
}

// Cuts transparent edges off and moves the frame so that the rest stays in place. A frame 10 wide
// at Left 5 with visible pixels in columns 3 to 6 becomes 4 wide at Left 8.
void THtGIFFrame::Crop() {
  if (Empty() || !Transparent()) return;
  const uint8_t t = FGCE->TransparentColorIndex();
  const int32_t w = Width(), h = Height();
  auto at = [&](int32_t x, int32_t y) { return FData[size_t(y) * size_t(w) + size_t(x)]; };
  auto columnClear = [&](int32_t x, int32_t top, int32_t bottom) {
    for (int32_t y = top; y <= bottom; ++y)
      if (at(x, y) != t) return false;
    return true;
  };
  auto rowClear = [&](int32_t y, int32_t l, int32_t r) {
    for (int32_t x = l; x <= r; ++x)
      if (at(x, y) != t) return false;
    return true;
  };
  int32_t L = 0;
  while (L < w && columnClear(L, 0, h - 1)) ++L;
  if (L == w) {
    const int32_t count = FImage ? FImage->FrameCount() : 1;
    // A wholly transparent frame still matters if it holds a delay or is the only frame; it then
    // shrinks to 1 by 1. Otherwise it is cleared.
    if ((count > 1 && FGCE->Delay() != 0) || count == 1) {
      FImageDescriptor.Width = FImageDescriptor.Height = 0;
      SetBounds(0, 0, 1, 1);
    } else {
      Clear();
    }
    FBitmap.reset();
    return;
  }
  // Column L holds a visible pixel, so the scan from the right stops there at the latest, and the
  // row scans below need only look at columns L to R.
  int32_t R = w - 1;
  while (R > L && columnClear(R, 0, h - 1)) --R;
  int32_t T = 0;
  while (T < h - 1 && rowClear(T, L, R)) ++T;
  int32_t B = h - 1;
  while (B > T && rowClear(B, L, R)) --B;
  const int32_t nw = R - L + 1, nh = B - T + 1;
  std::vector<uint8_t> data(size_t(nw) * size_t(nh));
  for (int32_t y = 0; y < nh; ++y)
    std::memcpy(data.data() + size_t(y) * size_t(nw),
                FData.data() + size_t(y + T) * size_t(w) + size_t(L), size_t(nw));
  FData = std::move(data);
  FImageDescriptor.Left = uint16_t(Left() + L);
  FImageDescriptor.Top = uint16_t(Top() + T);
  FImageDescriptor.Width = uint16_t(nw);
  FImageDescriptor.Height = uint16_t(nh);
  FBitmap.reset();
}

void THtGifImage::Optimize(TGIFOptimizeOptions Options) {
  if (FFrames.empty()) return;
  using O = TGIFOptimizeOption;
  if (Options.contains(O::ooColorTable)) {
    if (GlobalColorTable().Count() > 0) GlobalColorTable().Optimize();
    for (const auto& f : FFrames)
      if (f->ColorTable().Count() > 0) f->ColorTable().Optimize();
  }
  if (Options.contains(O::ooCleanup)) {
    for (const auto& f : FFrames)
      if (f->Transparent()) {
        const uint8_t ti = f->GraphicControlExtension()->TransparentColorIndex();
        // This pass finishes for all frames before the next loop, which asks whether the following
        // frame is transparent.
        if (std::find(f->Data().begin(), f->Data().end(), ti) == f->Data().end())
          f->GraphicControlExtension()->SetTransparent(false);
      }
    for (size_t i = 0; i + 1 < FFrames.size(); ++i) {
      TGIFGraphicControlExtension* g = FFrames[i]->GraphicControlExtension();
      if (!g) continue;
      const auto d = g->Disposal();
      if (d != TFrameDisposalMethod::fdmBackground && d != TFrameDisposalMethod::fdmPreviousFrame)
        continue;
      const THtGIFFrame& next = *FFrames[i + 1];
      if (next.Transparent()) continue;
      const TRect a = FFrames[i]->BoundsRect(), b = next.BoundsRect();
      const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                    std::min(a.Bottom, b.Bottom)};
      if (r.Left < r.Right && r.Top < r.Bottom && r == b)
        g->SetDisposal(TFrameDisposalMethod::fdmUnspecified);
    }
  }
  if (Options.contains(O::ooMerge)) {
    // Going from last to first compares each frame with a reference still unmerged. In the other
    // direction the reference would already have lost pixels to transparency, and Merge skips
    // those.
    for (int32_t b = FrameCount() - 1; b >= 1; --b) {
      int32_t ref = b - 1;
      // A frame that restores its predecessor leaves nothing behind, so the search steps over it:
      // if frame 1 does so, frame 2 is compared with frame 0. If the search ends at a frame 0 of
      // that kind, Merge refuses it.
      while (ref > 0) {
        const auto* g = FFrames[size_t(ref)]->GraphicControlExtension();
        if (!g || g->Disposal() != TFrameDisposalMethod::fdmPreviousFrame) break;
        --ref;
      }
      FFrames[size_t(b)]->Merge(FFrames[size_t(ref)].get());
    }
  }
  if (Options.contains(O::ooCleanup)) {
    // Frames and extensions are walked backwards so that a deletion does not shift the ones still
    // to be visited. The loop extension survives only in the first frame of an animation.
    for (int32_t i = FrameCount() - 1; i >= 0; --i) {
      THtGIFFrame& f = *FFrames[size_t(i)];
      TGIFExtensionList& list = f.Extensions();
      for (int32_t k = list.Count() - 1; k >= 0; --k) {
        const TGIFExtensionClass* c = &list.Extension(k).ClassType();
        const bool isLoop = c == &TGIFAppExtNSLoop::ClassInfo;
        if (c == &TGIFCommentExtension::ClassInfo || c == &TGIFTextExtension::ClassInfo ||
            c == &TGIFUnknownAppExtension::ClassInfo || c == &TGIFApplicationExtension::ClassInfo ||
            (isLoop && !(i == 0 && FrameCount() > 1)))
          list.Delete(k);
      }
      if (f.Empty() && list.Count() == 0) DeleteFrame(i);
    }
  }
  if (Options.contains(O::ooCrop)) {
    for (int32_t b = FrameCount() - 1; b >= 0; --b) {
      THtGIFFrame& f = *FFrames[size_t(b)];
      if (f.Empty() || !f.Transparent()) continue;
      const uint16_t delay = f.GraphicControlExtension()->Delay();
      f.Crop();
      if (!f.Empty()) continue;
      if (b > 0 && FFrames[size_t(b) - 1]->Transparent()) {
        TGIFGraphicControlExtension* g = FFrames[size_t(b) - 1]->GraphicControlExtension();
        g->SetDelay(uint16_t(g->Delay() + delay));
      }
      DeleteFrame(b);
    }
  }
  if (Options.contains(O::ooCleanup)) {
    for (int32_t i = FrameCount() - 1; i >= 0; --i) {
      THtGIFFrame& f = *FFrames[size_t(i)];
      TGIFGraphicControlExtension* g = f.GraphicControlExtension();
      // Asked anew for each frame, since DeleteFrame may have lowered the count.
      const bool single = FrameCount() == 1;
      // The only frame keeps a graphic control extension that makes it transparent.
      if (g && ((!g->Transparent() && !g->UserInput() && g->Delay() == 0) ||
                (single && !g->Transparent()))) {
        // The extension goes only if it has no effect: opaque, no delay, no user input and a
        // disposal that leaves the frame standing. For a single opaque frame the delay and
        // disposal do not matter.
        const auto d = g->Disposal();
        if (d == TFrameDisposalMethod::fdmUnspecified || d == TFrameDisposalMethod::fdmNoDisposal ||
            single)
          f.Extensions().Remove(g);
      }
      if (f.Empty() && f.Extensions().Count() == 0) DeleteFrame(i);
    }
  }
  FBitmap.reset();
}

}  // namespace ht
