#include "core/nodes/node_text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace ht {

namespace {

constexpr size_t kGranule = 8;
constexpr size_t kHeader = 8;
// The arena pointer in front of a block outside the arena's pages.
constexpr size_t kOffPageHead = sizeof(THtNodeArena*);

}  // namespace

size_t THtText::BlockBytes(size_t N) noexcept {
  return RoundedBytes(N);
}

THtText::TBlock* THtText::NewBlock(size_t N, THtNodeArena* Arena) {
  if (N > (TBlock::kOffPage - 1) / sizeof(Char) - kGranule) throw std::length_error("text too long");
  const size_t bytes = RoundedBytes(N);
  const uint32_t capacity = uint32_t((bytes - kHeader) / sizeof(Char));
  if (Arena && bytes <= THtNodeArena::kMaxSmall) return NewSmallBlock(N, Arena);
  void* p = Arena ? Arena->Allocate(kOffPageHead + bytes) : ::operator new(kOffPageHead + bytes);
  auto* b = reinterpret_cast<TBlock*>(static_cast<char*>(p) + kOffPageHead);
  b->OffPageArena() = Arena;
  b->Size = uint32_t(N);
  b->FCapacity = capacity | TBlock::kOffPage;
  return b;
}

void THtText::FreeBlockSlow(TBlock* Block) noexcept {
  const size_t bytes = kHeader + Block->Capacity() * sizeof(Char);
  if (!Block->OffPage()) return THtNodeArena::Owner(Block)->Free(Block, bytes);
  void* p = reinterpret_cast<char*>(Block) - kOffPageHead;
  if (THtNodeArena* a = Block->OffPageArena())
    a->Free(p, kOffPageHead + bytes);
  else
    ::operator delete(p);
}

void THtText::Assign(StringView V, THtNodeArena* Arena) {
  const size_t n = V.size();
  if (n == 0) {
    Clear();
    return;
  }
  // A block that fits is kept, unless it would waste most of a large block.
  const size_t capacity = Capacity();
  if (FBlock && n <= capacity && (capacity <= 64 || n >= capacity / 4)) {
    std::memmove(FBlock->Data(), V.data(), n * sizeof(Char));  // V may lie in the block
    FBlock->Size = uint32_t(n);
    return;
  }
  TBlock* b = NewBlock(n, Arena);
  std::memcpy(b->Data(), V.data(), n * sizeof(Char));
  FreeBlock(FBlock);
  FBlock = b;
}

void THtText::Append(StringView V, THtNodeArena* Arena) {
  if (V.empty()) return;
  const size_t old = size();
  const size_t n = old + V.size();
  if (FBlock && n <= FBlock->Capacity()) {
    std::memmove(FBlock->Data() + old, V.data(), V.size() * sizeof(Char));
    FBlock->Size = uint32_t(n);
    return;
  }
  // Grows by half at least, so appending piece by piece stays linear.
  TBlock* b = NewBlock(std::max(n, old + old / 2), Arena);
  b->Size = uint32_t(n);
  if (old) std::memcpy(b->Data(), FBlock->Data(), old * sizeof(Char));
  std::memcpy(b->Data() + old, V.data(), V.size() * sizeof(Char));  // V may lie in the old block
  FreeBlock(FBlock);
  FBlock = b;
}

void THtText::ShrinkSlow() {
  if (FBlock->Size == 0) {
    Clear();
    return;
  }
  const size_t have = kHeader + FBlock->Capacity() * sizeof(Char);
  const size_t need = RoundedBytes(FBlock->Size);
  if (need >= have) return;
  if (!FBlock->OffPage()) {
    // A small block: its end goes back to the arena in place.
    const size_t held = THtNodeArena::Owner(FBlock)->Shrink(FBlock, have, need);
    FBlock->FCapacity = uint32_t((held - kHeader) / sizeof(Char));
    return;
  }
  // Copied when more than a quarter of the block would stay unused.
  if (need * 4 >= have * 3) return;
  TBlock* b = NewBlock(FBlock->Size, FBlock->Arena());
  std::memcpy(b->Data(), FBlock->Data(), size_t(FBlock->Size) * sizeof(Char));
  FreeBlock(FBlock);
  FBlock = b;
}

Char* THtText::ResizeSlow(size_t N, THtNodeArena* Arena) {
  if (N == 0) return nullptr;
  TBlock* b = NewBlock(N, Arena);
  if (const size_t keep = size()) std::memcpy(b->Data(), FBlock->Data(), keep * sizeof(Char));
  FreeBlock(FBlock);
  FBlock = b;
  return b->Data();
}

}  // namespace ht
