#include "core/nodes/node_text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace ht {

namespace {

// Block sizes are rounded as the arena rounds them, so the capacity is what the
// block really holds.
constexpr size_t kGranule = 8;
constexpr size_t kHeader = 16;

inline size_t RoundedBytes(size_t N) noexcept {
  return (kHeader + N * sizeof(Char) + kGranule - 1) & ~(kGranule - 1);
}

}  // namespace

size_t THtText::BlockBytes(size_t N) noexcept {
  return RoundedBytes(N);
}

THtText::TBlock* THtText::NewBlock(size_t N, THtNodeArena* Arena) {
  if (N > std::numeric_limits<uint32_t>::max() - kGranule) throw std::length_error("text too long");
  const size_t bytes = RoundedBytes(N);
  void* p = Arena ? Arena->Allocate(bytes) : ::operator new(bytes);
  auto* b = static_cast<TBlock*>(p);
  b->Arena = Arena;
  b->Size = uint32_t(N);
  b->Capacity = uint32_t((bytes - kHeader) / sizeof(Char));
  return b;
}

void THtText::FreeBlockSlow(TBlock* Block) noexcept {
  if (THtNodeArena* a = Block->Arena)
    a->Free(Block, kHeader + size_t(Block->Capacity) * sizeof(Char));
  else
    ::operator delete(Block);
}

void THtText::Assign(StringView V, THtNodeArena* Arena) {
  const size_t n = V.size();
  if (n == 0) {
    Clear();
    return;
  }
  // A block that fits is kept, unless it would waste most of a large block.
  if (FBlock && n <= FBlock->Capacity && (FBlock->Capacity <= 64 || n >= FBlock->Capacity / 4)) {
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
  if (FBlock && n <= FBlock->Capacity) {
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

void THtText::ShrinkToFit() {
  if (!FBlock) return;
  if (FBlock->Size == 0) {
    Clear();
    return;
  }
  const size_t have = kHeader + size_t(FBlock->Capacity) * sizeof(Char);
  const size_t need = RoundedBytes(FBlock->Size);
  if (need >= have) return;
  if (THtNodeArena* a = FBlock->Arena) {
    const size_t held = a->Shrink(FBlock, have, need);
    FBlock->Capacity = uint32_t((held - kHeader) / sizeof(Char));
    if (held == need) return;
  }
  // Copied when more than a quarter of the block would stay unused.
  if (need * 4 >= have * 3) return;
  TBlock* b = NewBlock(FBlock->Size, FBlock->Arena);
  std::memcpy(b->Data(), FBlock->Data(), size_t(FBlock->Size) * sizeof(Char));
  FreeBlock(FBlock);
  FBlock = b;
}

Char* THtText::Resize(size_t N, THtNodeArena* Arena) {
  if (FBlock && N <= FBlock->Capacity) {
    FBlock->Size = uint32_t(N);
    return FBlock->Data();
  }
  if (N == 0) return nullptr;
  TBlock* b = NewBlock(N, Arena);
  if (const size_t keep = size()) std::memcpy(b->Data(), FBlock->Data(), keep * sizeof(Char));
  FreeBlock(FBlock);
  FBlock = b;
  return b->Data();
}

}  // namespace ht
