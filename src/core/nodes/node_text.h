// Node text (THtText): the content of a node and the value of an attribute, kept in
// the arena of its tree instead of one heap string each.
//
// A THtText is one pointer to a block {size, capacity, characters} placed in an
// arena (or on the general heap when there is none); an empty text may have no block
// at all. A small block in an arena finds its arena from its address; a block on the
// heap or beyond the arena's small sizes is marked so and has its arena (or none) in
// the 8 bytes before it. The block holds a reference on its arena (see
// THtNodeArena), so a text stays valid in a node moved to another tree, and it goes
// back to the arena's free lists when the text is freed or outgrows it.
//
// Readers see the text as a StringView (implicitly) and through the read-only
// members below; a String copy is made explicitly (String(Text) or ToString()).
// Writers name the arena a new block comes from: a node stores its content in its
// own arena, an attribute list its values in the list's arena. A writer that decodes
// text can do so straight into the stored value: Resize gives a writable buffer of
// the final (or largest possible) size, Truncate trims what was not used, and
// ShrinkToFit gives the unused end of the block back.
//
// Views and pointers into a text stay valid until the text is changed or freed.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

#include "core/base/string.h"
#include "core/nodes/node_arena.h"

namespace ht {

class THtText {
 public:
  THtText() noexcept = default;
  // A copy of V in Arena (nullptr: the general heap).
  THtText(StringView V, THtNodeArena* Arena) { Assign(V, Arena); }
  THtText(THtText&& Other) noexcept : FBlock(Other.FBlock) { Other.FBlock = nullptr; }
  THtText& operator=(THtText&& Other) noexcept {
    if (this != &Other) {
      FreeBlock(FBlock);
      FBlock = Other.FBlock;
      Other.FBlock = nullptr;
    }
    return *this;
  }
  // A copy needs to know its arena: Assign.
  THtText(const THtText&) = delete;
  THtText& operator=(const THtText&) = delete;
  ~THtText() { FreeBlock(FBlock); }

  // --- reading
  size_t size() const noexcept { return FBlock ? FBlock->Size : 0; }
  size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  // The characters (not terminated); never nullptr.
  const Char* data() const noexcept { return FBlock ? FBlock->Data() : EmptyData(); }
  const Char* begin() const noexcept { return data(); }
  const Char* end() const noexcept { return data() + size(); }
  Char operator[](size_t Index) const noexcept { return data()[Index]; }
  Char front() const noexcept { return data()[0]; }
  Char back() const noexcept { return data()[size() - 1]; }
  StringView View() const noexcept { return StringView(data(), size()); }
  // The searches of StringView, on the text.
  static constexpr size_t npos = StringView::npos;
  size_t find(StringView S, size_t Pos = 0) const noexcept { return View().find(S, Pos); }
  size_t find(Char C, size_t Pos = 0) const noexcept { return View().find(C, Pos); }
  StringView substr(size_t Pos, size_t N = npos) const { return View().substr(Pos, N); }
  bool starts_with(StringView S) const noexcept { return View().starts_with(S); }
  bool ends_with(StringView S) const noexcept { return View().ends_with(S); }
  operator StringView() const noexcept { return View(); }
  String ToString() const { return String(data(), size()); }
  // Characters the block holds without growing (0 without a block).
  size_t Capacity() const noexcept { return FBlock ? FBlock->Capacity() : 0; }
  // The arena of the block (nullptr without a block or for a heap block).
  THtNodeArena* Arena() const noexcept { return FBlock ? FBlock->Arena() : nullptr; }

  // --- writing (a new block comes from Arena; a block the text fits stays in use)
  void Assign(StringView V, THtNodeArena* Arena);
  void Append(StringView V, THtNodeArena* Arena);
  // Size becomes N; the first min(N, size()) characters stay, the others are
  // undefined until written. Returns the characters, writable up to N (nullptr
  // when N is 0 and there is no block).
  Char* Resize(size_t N, THtNodeArena* Arena) {
    if (FBlock && N <= FBlock->Capacity()) {
      FBlock->Size = uint32_t(N);
      return FBlock->Data();
    }
    // A text's first block in an arena, the builders' case, is placed inline.
    if (!FBlock && Arena && N > 0 && N <= kMaxSmallChars) {
      FBlock = NewSmallBlock(N, Arena);
      return FBlock->Data();
    }
    return ResizeSlow(N, Arena);
  }
  // The writable characters of a text resized before (nullptr when it has no block).
  Char* MutableData() noexcept { return FBlock ? FBlock->Data() : nullptr; }
  // Size becomes N <= size() (no effect for a larger N); the block stays.
  void Truncate(size_t N) noexcept {
    if (FBlock && N < FBlock->Size) FBlock->Size = uint32_t(N);
  }
  // Gives back what the block holds beyond the size (after Resize to an upper
  // bound and Truncate): the end of a small block returns to its arena in place, a
  // large block that is mostly unused is copied into one that fits.
  void ShrinkToFit() {
    if (FBlock && RoundedBytes(FBlock->Size) < kHeaderBytes + FBlock->Capacity() * sizeof(Char))
      ShrinkSlow();
  }
  // Frees the block.
  void Clear() noexcept {
    FreeBlock(FBlock);
    FBlock = nullptr;
  }

  friend bool operator==(const THtText& A, StringView B) noexcept { return A.View() == B; }
  friend bool operator==(const THtText& A, const THtText& B) noexcept {
    return A.View() == B.View();
  }
  friend std::strong_ordering operator<=>(const THtText& A, StringView B) noexcept {
    return A.View() <=> B;
  }
  friend std::strong_ordering operator<=>(const THtText& A, const THtText& B) noexcept {
    return A.View() <=> B.View();
  }

  // The bytes of a block holding N characters (for tests and measurements).
  static size_t BlockBytes(size_t N) noexcept;

 private:
  struct TBlock {
    // Set in FCapacity for a block outside the arena's pages: on the heap or large.
    static constexpr uint32_t kOffPage = 0x80000000u;
    uint32_t Size;
    uint32_t FCapacity;
    size_t Capacity() const noexcept { return FCapacity & ~kOffPage; }
    bool OffPage() const noexcept { return FCapacity & kOffPage; }
    // The arena pointer in front of a block outside the pages.
    THtNodeArena*& OffPageArena() const noexcept {
      return *reinterpret_cast<THtNodeArena**>(
          reinterpret_cast<char*>(const_cast<TBlock*>(this)) - sizeof(THtNodeArena*));
    }
    THtNodeArena* Arena() const noexcept {
      return OffPage() ? OffPageArena() : THtNodeArena::Owner(this);
    }
    Char* Data() noexcept { return reinterpret_cast<Char*>(this + 1); }
    const Char* Data() const noexcept { return reinterpret_cast<const Char*>(this + 1); }
  };
  static_assert(sizeof(TBlock) == 8);

  static const Char* EmptyData() noexcept { return u""; }
  // Block sizes are rounded as the arena rounds them, so the capacity is what the
  // block really holds.
  static constexpr size_t kHeaderBytes = sizeof(TBlock);
  static constexpr size_t RoundedBytes(size_t N) noexcept {
    return (kHeaderBytes + N * sizeof(Char) + 7) & ~size_t(7);
  }
  // The most characters of a block in the arena's pages.
  static constexpr size_t kMaxSmallChars = (THtNodeArena::kMaxSmall - kHeaderBytes) / sizeof(Char);
  // A block for at least N characters (N > 0), with its size set to N.
  static TBlock* NewBlock(size_t N, THtNodeArena* Arena);
  // The same for a block of the arena's pages (N <= kMaxSmallChars).
  static TBlock* NewSmallBlock(size_t N, THtNodeArena* Arena) {
    const size_t bytes = RoundedBytes(N);
    auto* b = static_cast<TBlock*>(Arena->Allocate(bytes));
    b->Size = uint32_t(N);
    b->FCapacity = uint32_t((bytes - kHeaderBytes) / sizeof(Char));
    return b;
  }
  Char* ResizeSlow(size_t N, THtNodeArena* Arena);
  void ShrinkSlow();
  static void FreeBlock(TBlock* Block) noexcept {
    if (Block) FreeBlockSlow(Block);
  }
  static void FreeBlockSlow(TBlock* Block) noexcept;

  TBlock* FBlock = nullptr;
};

// Concatenation with texts gives a String.
inline String operator+(const String& A, const THtText& B) {
  String r;
  r.reserve(A.size() + B.size());
  r.append(A).append(B.View());
  return r;
}
inline String operator+(String&& A, const THtText& B) {
  A.append(B.View());
  return std::move(A);
}
inline String operator+(const Char* A, const THtText& B) {
  return String(A) + B;
}
inline String operator+(const THtText& A, const String& B) {
  String r;
  r.reserve(A.size() + B.size());
  r.append(A.View()).append(B);
  return r;
}
inline String operator+(const THtText& A, const Char* B) {
  return A + String(B);
}

}  // namespace ht
