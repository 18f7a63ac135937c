/*
 * Builds, shares and frees the counted pointer blocks behind the declaration lists. Assign is
 * where contents enter: it keeps the block held if that is equal, else takes a match Find sees
 * among the thread's recent blocks, else has Make build one. Prepend and EraseIf put a new
 * sequence together and pass it to Assign, so a block other styles hold is not edited. Reference
 * counts are atomic because lists may cross threads; the recent table is per thread and takes no
 * lock.
 */
#include "css/declaration_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace ht {

namespace {

size_t HashOf(std::span<const TCSSValue* const> Items) noexcept {
  uint64_t h = 0xcbf29ce484222325ull ^ Items.size();
  for (const TCSSValue* v : Items) {
    h ^= reinterpret_cast<uintptr_t>(v);
    h *= 0x100000001b3ull;
    h ^= h >> 29;
  }
  return size_t(h);
}

}  // namespace

// The lists made last on this thread, each held by a reference of its own. A
// table's columns cycle through a handful of lists (body cells, a subtotal
// row's, the header's), so a few dozen find nearly every repeat.
struct TCSSRecentLists {
  using TBlock = TCSSDeclarationList::TBlock;
  static constexpr size_t kSize = 32;
  TBlock* Blocks[kSize] = {};
  size_t Next = 0;
  ~TCSSRecentLists() {
    for (TBlock*& b : Blocks)
      if (b) TCSSDeclarationList::Unref(std::exchange(b, nullptr));
  }
};

namespace {
thread_local TCSSRecentLists tRecent;
}  // namespace

TCSSDeclarationList::TCSSDeclarationList(const TCSSDeclarationList& Other) noexcept
    : FBlock(Other.FBlock) {
  if (FBlock) FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
}

TCSSDeclarationList& TCSSDeclarationList::operator=(const TCSSDeclarationList& Other) noexcept {
  // Counting the new reference before Release keeps a self-assignment from freeing the block when
  // this list is its last holder.
  if (Other.FBlock) Other.FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
  Release();
  FBlock = Other.FBlock;
  return *this;
}

TCSSDeclarationList& TCSSDeclarationList::operator=(TCSSDeclarationList&& Other) noexcept {
  if (this != &Other) {
    Release();
    FBlock = Other.FBlock;
    Other.FBlock = nullptr;
  }
  return *this;
}

void TCSSDeclarationList::Unref(TBlock* Block) noexcept {
  // Whoever drops the last reference sees the other threads' earlier uses of the block completed
  // before it is destroyed.
  if (Block->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Block->~TBlock();
    ::operator delete(static_cast<void*>(Block));
  }
}

TCSSDeclarationList::TBlock* TCSSDeclarationList::Find(std::span<const TCSSValue* const> Items,
                                                       size_t Hash) noexcept {
  for (TBlock* b : tRecent.Blocks) {
    // The hash is only a quick filter; the count and the pointers themselves decide.
    if (b && b->Hash == Hash && b->Count == Items.size() &&
        std::equal(Items.begin(), Items.end(), b->Items())) {
      b->Refs.fetch_add(1, std::memory_order_relaxed);
      return b;
    }
  }
  return nullptr;
}

TCSSDeclarationList::TBlock* TCSSDeclarationList::Make(std::span<const TCSSValue* const> Items,
                                                       size_t Hash) {
  // One allocation holds the header and, right behind it, the pointers that Items() reaches
  // through this + 1.
  void* mem = ::operator new(sizeof(TBlock) + Items.size() * sizeof(const TCSSValue*));
  auto* b = new (mem) TBlock;
  b->Count = uint32_t(Items.size());
  b->Hash = Hash;
  std::copy(Items.begin(), Items.end(), b->Items());
  // The recent list keeps a reference of its own; the one it held goes.
  TBlock*& slot = tRecent.Blocks[tRecent.Next];
  tRecent.Next = (tRecent.Next + 1) % TCSSRecentLists::kSize;
  if (slot) Unref(slot);
  // The count is now 2: the initial one goes to the caller, this one to the table.
  b->Refs.fetch_add(1, std::memory_order_relaxed);
  slot = b;
  return b;
}

void TCSSDeclarationList::Assign(std::span<const TCSSValue* const> Items) {
  if (Items.empty()) {
    Release();
    return;
  }
  const size_t hash = HashOf(Items);
  if (FBlock && FBlock->Hash == hash && FBlock->Count == Items.size() &&
      std::equal(Items.begin(), Items.end(), FBlock->Items()))
    return;
  TBlock* b = Find(Items, hash);
  if (!b) b = Make(Items, hash);
  // Release waits until b is held, since Items may point into the block being let go.
  Release();
  FBlock = b;
}

void TCSSDeclarationList::Prepend(std::span<const TCSSValue* const> Items) {
  if (Items.empty()) return;
  std::vector<const TCSSValue*> all(Items.begin(), Items.end());
  all.insert(all.end(), begin(), end());
  Assign(all);
}

void TCSSDeclarationList::EraseIf(const std::function<bool(const TCSSValue*)>& Pred) {
  if (std::none_of(begin(), end(), Pred)) return;
  std::vector<const TCSSValue*> kept;
  kept.reserve(size());
  for (const TCSSValue* v : *this)
    if (!Pred(v)) kept.push_back(v);
  Assign(kept);
}

}  // namespace ht
