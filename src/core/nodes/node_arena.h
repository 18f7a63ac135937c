// Memory of node trees (THtNodeArena): nodes, child lists and attribute lists come
// from blocks of their tree's arena and go back there, so building a tree does not
// call the general allocator per node and freeing a whole tree releases a few
// blocks at once.
//
// An arena counts what is allocated from it and what refers to it; it frees its
// blocks when the last of them goes. A node moved to another tree therefore stays
// valid: it keeps its memory in the arena it came from, which lives on until that
// node is freed too. An arena is not locked: the trees that share one (a tree and
// the trees that took nodes out of it) are used by one thread at a time, as a
// single tree always was.
//
// Objects are placed in an arena through THtArenaObject's operator new, which takes
// the arena of the innermost THtNodeArena::TScope of the thread (the general heap
// when there is none); a tree builder opens a scope on its tree's arena.
//
// An arena's blocks are made of pages of kPage bytes, aligned to kPage, each starting
// with the pointer to its arena. Small memory (up to kMaxSmall bytes) never crosses a
// page, so its arena is found from its address (Owner) and the objects and text
// blocks placed in an arena carry no pointer to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "core/nodes/node_name.h"

// HT_ARENA_ASAN: built with AddressSanitizer, which watches the arena's free pieces.
#if defined(__SANITIZE_ADDRESS__)
#define HT_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HT_ARENA_ASAN 1
#endif
#endif
#ifndef HT_ARENA_ASAN
#define HT_ARENA_ASAN 0
#endif

namespace ht {

class THtNodeArena {
 public:
  // A new arena with one reference, held by the caller.
  static THtNodeArena* Create();
  THtNodeArena(const THtNodeArena&) = delete;
  THtNodeArena& operator=(const THtNodeArena&) = delete;

  void AddRef() noexcept { ++FRefs; }
  // Drops one reference; the last one frees the arena and its blocks.
  void Release() noexcept {
    if (--FRefs == 0) Destroy();
  }

  // Allocations up to this size come from the arena's pages; larger ones from the heap.
  static constexpr size_t kMaxSmall = 1024;
  // The size and alignment of the pages.
  static constexpr size_t kPage = 4096;

  // Size bytes (aligned to 8) that hold a reference on the arena until Free. The
  // usual case (a free piece of the size, or room left on the current page) is
  // inlined into the builders; the rest is AllocateSlow's.
  void* Allocate(size_t Size) {
    const size_t size = Size <= kGranule ? kGranule : (Size + kGranule - 1) & ~(kGranule - 1);
    if (size <= kMaxSmall) {
      TFreeItem*& head = FFree[size / kGranule - 1];
      if (TFreeItem* f = head) {
        if constexpr (kFreeListsInline) {
          head = f->Next;
          ++FRefs;
          return f;
        }
      } else if (size_t(FEnd - FPos) >= size) {
        void* p = FPos;
        FPos += size;
        ++FRefs;
        return p;
      }
    }
    return AllocateSlow(size);
  }
  // Returns memory of Allocate(Size) for reuse.
  void Free(void* P, size_t Size) noexcept;
  // Gives the end of memory of Allocate(Size) back for reuse, keeping its first
  // NewSize bytes, and returns the size P now counts as (for Free): NewSize rounded
  // up, or Size unchanged when the memory cannot be split (a large allocation).
  size_t Shrink(void* P, size_t Size, size_t NewSize) noexcept;

  // The held form of Name (the empty name for an empty one): the arena keeps the
  // name's entry until it goes, so that the nodes, attributes and lists placed in
  // it take the name without counting (THtName::Borrow). Holding a name again
  // costs a lookup and holds nothing more.
  THtName HoldName(const THtName& Name);
  // Distinct names held (for tests and measurements).
  size_t HeldNameCount() const noexcept;

  // The arena is about to hold about Bytes (a reader that knows its input's size):
  // when it has no block yet, its first one is made of that size (a page at least,
  // the largest block size at most), so a tree of a small document takes one block
  // instead of a run of growing ones.
  void ExpectBytes(size_t Bytes) noexcept;

  // Bytes in the arena's blocks (for tests and measurements).
  size_t ReservedBytes() const noexcept { return FReserved; }

  // --- whole trees
  // A tree that a reader builds into an empty node of its own (THtWholeTreeBuild)
  // is released without visiting its nodes when that node is freed, as long as the
  // arena holds nothing but that tree and freeing the tree would only give memory
  // back here: its nodes are of the reader's plain class, its names are held here,
  // and nothing was placed in the arena, taken out of the tree or put into it from
  // elsewhere since. Whatever may break that marks the arena tkMixed for good.
  enum TTreeKind : uint8_t {
    tkMixed,     // freed object by object
    tkBuilding,  // a reader is building its whole tree
    tkWhole      // the arena holds one whole tree and nothing else
  };
  TTreeKind TreeKind() const noexcept { return FTreeKind; }
  void SetTreeKind(TTreeKind Kind) noexcept { FTreeKind = Kind; }
  // Something of another kind is placed here or the tree changes hands.
  void NotWhole() noexcept { FTreeKind = tkMixed; }
  // Nothing but the caller refers to the arena.
  bool HasOneReference() const noexcept { return FRefs == 1; }
  // Gives up every object placed in the arena at once (a whole tree being freed):
  // only the caller's reference is left, and releasing it frees the blocks.
  void AbandonObjects() noexcept { FRefs = 1; }

  // The arena of the innermost scope of this thread, nullptr when there is none.
  static THtNodeArena* Current() noexcept { return tCurrent; }

  // Gives the blocks kept for the next trees back to the heap: for a program that
  // is done with its trees for a while and needs the memory for something else.
  static void ReleaseKeptBlocks() noexcept;
  // Bytes of the blocks kept (for tests and measurements).
  static size_t KeptBytes() noexcept;

  // The arena of P, memory of Allocate(Size) with Size <= kMaxSmall (read from the
  // head of P's page).
  static THtNodeArena* Owner(const void* P) noexcept {
    return *reinterpret_cast<THtNodeArena* const*>(reinterpret_cast<uintptr_t>(P) & ~(kPage - 1));
  }

  // Makes an arena the current one of the thread until the scope ends (nullptr: the
  // general heap). The scope holds a reference on it.
  class TScope {
   public:
    explicit TScope(THtNodeArena* Arena) noexcept;
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    THtNodeArena* FArena;
    THtNodeArena* FPrevious;
  };

 private:
  THtNodeArena() noexcept = default;
  ~THtNodeArena();
  void Destroy() noexcept;
  // Allocate for a size rounded to the granule: the free lists, a new page or
  // block, and large allocations.
  void* AllocateSlow(size_t Size);
  friend class THtArenaObject;

  // The arena of the innermost scope of this thread (see TScope).
  static inline thread_local THtNodeArena* tCurrent = nullptr;

  static constexpr size_t kGranule = 8;
  // Under AddressSanitizer the pieces on the free lists are poisoned, and only
  // AllocateSlow takes them.
  static constexpr bool kFreeListsInline = !HT_ARENA_ASAN;
  struct TFreeItem {
    TFreeItem* Next;
  };
  // The head of a block's first page (the other pages start with the arena only).
  struct TBlock {
    THtNodeArena* Arena;
    TBlock* Next;
    size_t Size;
  };
  // The header of a large allocation: the arena keeps them in a list, so that
  // those a whole tree abandons are freed with it.
  struct TLarge {
    TLarge* Prev;
    TLarge* Next;
  };

  size_t FRefs = 1;
  TTreeKind FTreeKind = tkMixed;
  char* FPos = nullptr;
  char* FEnd = nullptr;       // the end of the page FPos is in
  char* FBlockEnd = nullptr;  // the end of the current block
  TBlock* FBlocks = nullptr;
  TLarge* FLarge = nullptr;
  size_t FReserved = 0;
  size_t FNextBlockSize = kPage;
  TFreeItem* FFree[kMaxSmall / kGranule] = {};
  // The names held (an open-addressed set of entries), nullptr before the first.
  struct THeldNames;
  THeldNames* FHeld = nullptr;
};

// A base whose objects are placed in the current arena (see above). An object finds
// its arena from its address, so it can be freed from anywhere. Without a scope the
// objects go to pages of one arena shared by all threads (under a lock); objects
// larger than kMaxSmall go to the general heap. The objects are aligned to 8
// (classes with a stricter alignment must not derive from it).
class THtArenaObject {
 public:
  static void* operator new(size_t Size) {
    if (Size <= THtNodeArena::kMaxSmall)
      if (THtNodeArena* arena = THtNodeArena::tCurrent) return arena->Allocate(Size);
    return NewOutsideScope(Size);
  }
  static void operator delete(void* P, size_t Size) noexcept;

 protected:
  THtArenaObject() noexcept = default;
  ~THtArenaObject() = default;

 private:
  // The heap for large objects, else the shared arena.
  static void* NewOutsideScope(size_t Size);
};

// A counted reference to an arena (nullptr: none).
class THtArenaRef {
 public:
  THtArenaRef() noexcept = default;
  explicit THtArenaRef(THtNodeArena* Arena) noexcept : FArena(Arena) {
    if (FArena) FArena->AddRef();
  }
  THtArenaRef(const THtArenaRef& Other) noexcept : THtArenaRef(Other.FArena) {}
  THtArenaRef& operator=(const THtArenaRef& Other) noexcept {
    Reset(Other.FArena);
    return *this;
  }
  ~THtArenaRef() {
    if (FArena) FArena->Release();
  }
  void Reset(THtNodeArena* Arena) noexcept {
    if (Arena) Arena->AddRef();
    if (FArena) FArena->Release();
    FArena = Arena;
  }
  THtNodeArena* Get() const noexcept { return FArena; }

 private:
  THtNodeArena* FArena = nullptr;
};

// The standard allocator interface over an arena (the heap when it is nullptr), for
// the arrays of child and attribute lists. It holds a reference on its arena.
template <typename T>
class THtArenaAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using propagate_on_container_copy_assignment = std::true_type;

  THtArenaAllocator() noexcept = default;
  explicit THtArenaAllocator(THtNodeArena* Arena) noexcept : FArena(Arena) {}
  template <typename U>
  THtArenaAllocator(const THtArenaAllocator<U>& Other) noexcept : FArena(Other.Arena()) {}

  T* allocate(size_t N) {
    const size_t bytes = N * sizeof(T);
    THtNodeArena* a = FArena.Get();
    return static_cast<T*>(a ? a->Allocate(bytes) : ::operator new(bytes));
  }
  void deallocate(T* P, size_t N) noexcept {
    if (THtNodeArena* a = FArena.Get())
      a->Free(P, N * sizeof(T));
    else
      ::operator delete(P);
  }
  THtNodeArena* Arena() const noexcept { return FArena.Get(); }

  template <typename U>
  bool operator==(const THtArenaAllocator<U>& Other) const noexcept {
    return Arena() == Other.Arena();
  }

 private:
  THtArenaRef FArena;
};

}  // namespace ht
