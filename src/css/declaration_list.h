// The declarations a style took from the cascade, in lookup order.
//
// A list is read-only once made, and styles whose lists are equal hold the same
// array: the cells of a table's column match the same rules and so take the
// same declarations, and a long table would otherwise keep one copy a cell. A
// change (Assign, Prepend, EraseIf, clear) makes the style a list of its own
// and leaves the others as they were. Lists are found again among the few made
// last on the same thread; the pointers are compared, never read, so a list of
// a sheet re-parsed since is only matched by declarations at the same places.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <vector>

namespace ht {

struct TCSSValue;
struct TCSSRecentLists;

class TCSSDeclarationList {
 public:
  using value_type = const TCSSValue*;
  using const_iterator = const TCSSValue* const*;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  TCSSDeclarationList() noexcept = default;
  TCSSDeclarationList(const TCSSDeclarationList& Other) noexcept;
  TCSSDeclarationList& operator=(const TCSSDeclarationList& Other) noexcept;
  TCSSDeclarationList(TCSSDeclarationList&& Other) noexcept : FBlock(Other.FBlock) {
    Other.FBlock = nullptr;
  }
  TCSSDeclarationList& operator=(TCSSDeclarationList&& Other) noexcept;
  ~TCSSDeclarationList() { Release(); }

  const_iterator begin() const noexcept { return FBlock ? FBlock->Items() : nullptr; }
  const_iterator end() const noexcept { return FBlock ? FBlock->Items() + FBlock->Count : nullptr; }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
  size_t size() const noexcept { return FBlock ? FBlock->Count : 0; }
  bool empty() const noexcept { return size() == 0; }
  const TCSSValue* operator[](size_t Index) const noexcept { return FBlock->Items()[Index]; }

  // The list becomes Items (an equal list made lately on this thread is shared).
  void Assign(std::span<const TCSSValue* const> Items);
  // Items in front of the declarations held.
  void Prepend(std::span<const TCSSValue* const> Items);
  // Drops the declarations Pred answers true for.
  void EraseIf(const std::function<bool(const TCSSValue*)>& Pred);
  void clear() noexcept { Release(); }

  // Whether two lists hold the same array (for tests and measurements).
  bool SharesWith(const TCSSDeclarationList& Other) const noexcept {
    return FBlock && FBlock == Other.FBlock;
  }

 private:
  friend struct TCSSRecentLists;
  struct TBlock {
    std::atomic<uint32_t> Refs{1};
    uint32_t Count = 0;
    size_t Hash = 0;
    const TCSSValue** Items() noexcept { return reinterpret_cast<const TCSSValue**>(this + 1); }
    const TCSSValue* const* Items() const noexcept {
      return reinterpret_cast<const TCSSValue* const*>(this + 1);
    }
  };
  static_assert(sizeof(TBlock) % alignof(const TCSSValue*) == 0);

  TBlock* FBlock = nullptr;

  static TBlock* Find(std::span<const TCSSValue* const> Items, size_t Hash) noexcept;
  static TBlock* Make(std::span<const TCSSValue* const> Items, size_t Hash);
  static void Unref(TBlock* Block) noexcept;
  void Release() noexcept {
    if (FBlock) Unref(FBlock);
    FBlock = nullptr;
  }
};

}  // namespace ht
