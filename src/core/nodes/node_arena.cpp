#include "core/nodes/node_arena.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

// Under AddressSanitizer memory on the free lists is poisoned, so a node used after
// it was freed is still reported although its memory stays in the arena.
#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace ht {

namespace {

// Blocks are whole pages: they grow from one page (a small tree stays small) to
// this size, doubling.
constexpr size_t kFirstBlockSize = THtNodeArena::kPage;
constexpr size_t kMaxBlockSize = size_t(256) << 10;
constexpr size_t kBlockSizes = 7;  // kFirstBlockSize << 0 .. 6
static_assert(kFirstBlockSize << (kBlockSizes - 1) == kMaxBlockSize);

size_t SizeClass(size_t Bytes) noexcept {
  size_t c = 0;
  while ((kFirstBlockSize << c) < Bytes) ++c;
  return c;
}

// Block memory is aligned to the pages, so that a block shares no page with other
// memory. It comes from the heap with a page more than it needs, the heap's own
// address kept in front of the aligned start: the rest of that page is never
// touched, so it costs address space, not memory. (Aligned allocations of the heap
// would hand the rest back as small free pieces between the blocks, which cost more.)
// Under AddressSanitizer the heap aligns it, so that the leak check sees the blocks.
void* NewBlockMemory(size_t Bytes) noexcept {
#if HT_ARENA_ASAN
  void* p = nullptr;
  return posix_memalign(&p, THtNodeArena::kPage, Bytes) == 0 ? p : nullptr;
#else
  char* raw = static_cast<char*>(std::malloc(Bytes + THtNodeArena::kPage + sizeof(void*)));
  if (!raw) return nullptr;
  const uintptr_t start =
      (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + THtNodeArena::kPage - 1) &
      ~uintptr_t(THtNodeArena::kPage - 1);
  char* b = raw + (start - reinterpret_cast<uintptr_t>(raw));
  reinterpret_cast<char**>(b)[-1] = raw;
  return b;
#endif
}

void FreeBlockMemory(void* B) noexcept {
#if HT_ARENA_ASAN
  std::free(B);
#else
  std::free(static_cast<char**>(B)[-1]);
#endif
}

// Freed blocks are kept for the next trees, of the largest size up to 64 MB and of
// each smaller size up to 4 MB: a program that loads document after document then
// reuses its memory instead of handing it back to the system and faulting it in
// again each time, and a small tree costs no call to the heap. Under
// AddressSanitizer every block goes back, so its quarantine still sees a tree used
// after it was freed (and its leak check sees no kept block).
constexpr size_t kMaxCachedBytes(size_t Class) {
  return HT_ARENA_ASAN ? 0 : Class == kBlockSizes - 1 ? size_t(64) << 20 : size_t(4) << 20;
}

struct TBlockCache {
  std::mutex Lock;
  void* Head[kBlockSizes] = {};  // each cached block starts with the next one
  size_t Bytes[kBlockSizes] = {};
};

// Never destroyed: trees may be freed while the process exits.
TBlockCache& Cache() {
  static TBlockCache* cache = new TBlockCache;
  return *cache;
}

// A block of Bytes (a block size), cached or new; nullptr when there is no memory.
void* TakeBlock(size_t Bytes) noexcept {
  const size_t cls = SizeClass(Bytes);
  if (kMaxCachedBytes(cls)) {
    TBlockCache& c = Cache();
    std::lock_guard g(c.Lock);
    if (void* b = c.Head[cls]) {
      ASAN_UNPOISON_MEMORY_REGION(b, Bytes);
      c.Head[cls] = *static_cast<void**>(b);
      c.Bytes[cls] -= Bytes;
      return b;
    }
  }
  return NewBlockMemory(Bytes);
}

// Keeps a block for reuse, or frees it when the cache of its size is full.
void ReleaseBlock(void* B, size_t Bytes) noexcept {
  const size_t cls = SizeClass(Bytes);
  if (kMaxCachedBytes(cls)) {
    TBlockCache& c = Cache();
    std::lock_guard g(c.Lock);
    if (c.Bytes[cls] + Bytes <= kMaxCachedBytes(cls)) {
      *static_cast<void**>(B) = c.Head[cls];
      c.Head[cls] = B;
      c.Bytes[cls] += Bytes;
      ASAN_POISON_MEMORY_REGION(B, Bytes);
      return;
    }
  }
  FreeBlockMemory(B);
}

// The arena of the objects made outside every scope, shared by all threads.
struct THeapArena {
  std::mutex Lock;
  THtNodeArena* Arena = THtNodeArena::Create();  // never released
};

// Never destroyed: objects may be freed while the process exits.
THeapArena& HeapArena() {
  static THeapArena* heap = new THeapArena;
  return *heap;
}

}  // namespace

THtNodeArena* THtNodeArena::Create() {
  return new THtNodeArena();
}

// The held names: entries in a table of a power-of-two size, at most half full.
struct THtNodeArena::THeldNames {
  detail::THtNameEntry** Slots = nullptr;
  size_t Mask = 0;
  size_t Count = 0;
  ~THeldNames() {
    for (size_t i = 0; Slots && i <= Mask; ++i)
      if (detail::THtNameEntry* e = Slots[i]) {
        THtName n;  // takes the arena's reference and drops it
        n.entry_ = e;
      }
    delete[] Slots;
  }
  static size_t SlotOf(const detail::THtNameEntry* E, size_t Mask) noexcept {
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(E)) * 0x9E3779B97F4A7C15ull) >> 32) & Mask;
  }
  // True when E was not held yet; it is then in the table.
  bool Insert(detail::THtNameEntry* E) {
    if (2 * (Count + 1) > Mask + 1) Grow();
    for (size_t i = SlotOf(E, Mask);; i = (i + 1) & Mask) {
      if (Slots[i] == E) return false;
      if (!Slots[i]) {
        Slots[i] = E;
        ++Count;
        return true;
      }
    }
  }
  void Grow() {
    const size_t size = Mask ? 2 * (Mask + 1) : 64;
    auto* slots = new detail::THtNameEntry*[size]();
    for (size_t i = 0; Slots && i <= Mask; ++i)
      if (detail::THtNameEntry* e = Slots[i]) {
        size_t j = SlotOf(e, size - 1);
        while (slots[j]) j = (j + 1) & (size - 1);
        slots[j] = e;
      }
    delete[] Slots;
    Slots = slots;
    Mask = size - 1;
  }
};

THtName THtNodeArena::HoldName(const THtName& Name) {
  detail::THtNameEntry* e = Name.Entry();
  THtName held;
  if (!e) return held;
  if (!FHeld) FHeld = new THeldNames;
  // The arena's own reference, taken once per entry.
  if (FHeld->Insert(e)) e->Refs.fetch_add(1, std::memory_order_relaxed);
  held.entry_ =
      reinterpret_cast<detail::THtNameEntry*>(reinterpret_cast<uintptr_t>(e) | THtName::kHeld);
  return held;
}

size_t THtNodeArena::HeldNameCount() const noexcept {
  return FHeld ? FHeld->Count : 0;
}

void THtNodeArena::ExpectBytes(size_t Bytes) noexcept {
  if (!FBlocks) FNextBlockSize = kFirstBlockSize << SizeClass(std::min(Bytes, kMaxBlockSize));
}

THtNodeArena::~THtNodeArena() {
  // The names go after everything placed here (nothing is left that borrows them).
  delete FHeld;
  // Large allocations left are those of an abandoned whole tree.
  for (TLarge* l = FLarge; l;) {
    TLarge* next = l->Next;
    ::operator delete(l);
    l = next;
  }
  for (TBlock* b = FBlocks; b;) {
    TBlock* next = b->Next;
    const size_t size = b->Size;
    ASAN_UNPOISON_MEMORY_REGION(b, size);
    ReleaseBlock(b, size);
    b = next;
  }
}

void THtNodeArena::Destroy() noexcept {
  delete this;
}

void* THtNodeArena::AllocateSlow(size_t Size) {
  const size_t size = Size;  // rounded by Allocate
  if (size > kMaxSmall) {
    auto* l = static_cast<TLarge*>(::operator new(sizeof(TLarge) + size));
    l->Prev = nullptr;
    l->Next = FLarge;
    if (FLarge) FLarge->Prev = l;
    FLarge = l;
    ++FRefs;
    return l + 1;
  }
  if (TFreeItem*& head = FFree[size / kGranule - 1]) {
    ASAN_UNPOISON_MEMORY_REGION(head, size);
    void* p = head;
    head = head->Next;
    ++FRefs;
    return p;
  }
  if (size_t(FEnd - FPos) >= size) {
    void* p = FPos;
    FPos += size;
    ++FRefs;
    return p;
  }
  // The rest of the current page goes to the free lists, so nothing is lost.
  while (size_t(FEnd - FPos) >= kGranule) {
    const size_t rest = std::min(size_t(FEnd - FPos) & ~(kGranule - 1), kMaxSmall);
    auto* item = reinterpret_cast<TFreeItem*>(FPos);
    item->Next = FFree[rest / kGranule - 1];
    FFree[rest / kGranule - 1] = item;
    ASAN_POISON_MEMORY_REGION(item, rest);
    FPos += rest;
  }
  if (FEnd < FBlockEnd) {
    // The next page of the block.
    *reinterpret_cast<THtNodeArena**>(FEnd) = this;
    FPos = FEnd + sizeof(THtNodeArena*);
    FEnd += kPage;
  } else {
    static_assert(sizeof(TBlock) % kGranule == 0 && kMaxSmall + sizeof(TBlock) <= kPage);
    static_assert(kMaxBlockSize % kPage == 0);
    const size_t bytes = FNextBlockSize;
    auto* b = static_cast<TBlock*>(TakeBlock(bytes));
    if (!b) throw std::bad_alloc();
    b->Arena = this;
    b->Next = FBlocks;
    b->Size = bytes;
    FBlocks = b;
    FReserved += bytes;
    FNextBlockSize = std::min(FNextBlockSize * 2, kMaxBlockSize);
    FPos = reinterpret_cast<char*>(b) + sizeof(TBlock);
    FBlockEnd = reinterpret_cast<char*>(b) + bytes;
    FEnd = std::min(FBlockEnd, reinterpret_cast<char*>(b) + kPage);
  }
  void* p = FPos;
  FPos += size;
  ++FRefs;
  return p;
}

void THtNodeArena::Free(void* P, size_t Size) noexcept {
  if (!P) return;
  const size_t size = std::max(kGranule, (Size + kGranule - 1) & ~(kGranule - 1));
  if (size > kMaxSmall) {
    auto* l = static_cast<TLarge*>(P) - 1;
    (l->Prev ? l->Prev->Next : FLarge) = l->Next;
    if (l->Next) l->Next->Prev = l->Prev;
    ::operator delete(l);
  } else {
    auto* item = static_cast<TFreeItem*>(P);
    item->Next = FFree[size / kGranule - 1];
    FFree[size / kGranule - 1] = item;
    ASAN_POISON_MEMORY_REGION(item, size);
  }
  Release();
}

size_t THtNodeArena::Shrink(void* P, size_t Size, size_t NewSize) noexcept {
  const size_t size = std::max(kGranule, (Size + kGranule - 1) & ~(kGranule - 1));
  const size_t keep = std::max(kGranule, (NewSize + kGranule - 1) & ~(kGranule - 1));
  if (size > kMaxSmall || keep >= size) return size;
  // The end goes to the free list of its size (no reference: P still holds one).
  const size_t rest = size - keep;
  auto* item = reinterpret_cast<TFreeItem*>(static_cast<char*>(P) + keep);
  item->Next = FFree[rest / kGranule - 1];
  FFree[rest / kGranule - 1] = item;
  ASAN_POISON_MEMORY_REGION(item, rest);
  return keep;
}

void THtNodeArena::ReleaseKeptBlocks() noexcept {
  void* kept[kBlockSizes];
  {
    TBlockCache& c = Cache();
    std::lock_guard g(c.Lock);
    for (size_t i = 0; i < kBlockSizes; ++i) {
      kept[i] = c.Head[i];
      c.Head[i] = nullptr;
      c.Bytes[i] = 0;
    }
  }
  for (size_t i = 0; i < kBlockSizes; ++i)
    for (void* b = kept[i]; b;) {
      ASAN_UNPOISON_MEMORY_REGION(b, kFirstBlockSize << i);
      void* next = *static_cast<void**>(b);
      FreeBlockMemory(b);
      b = next;
    }
}

size_t THtNodeArena::KeptBytes() noexcept {
  TBlockCache& c = Cache();
  std::lock_guard g(c.Lock);
  size_t n = 0;
  for (const size_t b : c.Bytes) n += b;
  return n;
}

THtNodeArena::TScope::TScope(THtNodeArena* Arena) noexcept : FArena(Arena), FPrevious(tCurrent) {
  if (FArena) {
    FArena->AddRef();
    // Whatever is made here now is no part of a whole tree read before.
    if (FArena->FTreeKind == tkWhole) FArena->FTreeKind = tkMixed;
  }
  tCurrent = FArena;
}

THtNodeArena::TScope::~TScope() {
  tCurrent = FPrevious;
  if (FArena) FArena->Release();
}

// =================================================================================
// Objects in arenas

void* THtArenaObject::NewOutsideScope(size_t Size) {
  if (Size > THtNodeArena::kMaxSmall) return ::operator new(Size);
  THeapArena& heap = HeapArena();
  std::lock_guard g(heap.Lock);
  return heap.Arena->Allocate(Size);
}

void THtArenaObject::operator delete(void* P, size_t Size) noexcept {
  if (!P) return;
  if (Size > THtNodeArena::kMaxSmall) return ::operator delete(P);
  THtNodeArena* arena = THtNodeArena::Owner(P);
  THeapArena& heap = HeapArena();
  if (arena != heap.Arena) return arena->Free(P, Size);
  std::lock_guard g(heap.Lock);
  arena->Free(P, Size);
}

}  // namespace ht
