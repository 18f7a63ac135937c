// Interned tag and attribute names (THtName), shared by every node tree.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/string.h"

namespace ht {

namespace detail {
struct THtNameEntry {
  std::atomic<uint32_t> Refs;
  uint32_t Hash;  // CalcRSHash of Text with A-Z folded to a-z
  String Text;
  std::string Utf8;  // Text as UTF-8, for the writers of UTF-8 output
};
}  // namespace detail

// An interned tag name. Equal texts share one process-wide entry, so two names are
// equal exactly when they refer to the same entry, and comparing them is one pointer
// comparison. Entries are reference-counted: the last name that refers to an entry
// removes it from the table, so names read from outside data do not pile up. The
// empty name has no entry. Names may be created, copied and released on any thread.
//
// A tree's arena can hold names for the nodes placed in it (THtNodeArena::HoldName):
// such a held name counts nothing when it is made, moved or freed, since the arena
// keeps the entry until it goes, and a node never outlives its arena. A copy of a
// held name counts as any name does, so it may go anywhere; Borrow makes the
// uncounted copies, for the builders of a tree that place them in the arena that
// holds the name.
class THtName {
 public:
  THtName() noexcept = default;
  explicit THtName(StringView Text);
  THtName(const THtName& Other) noexcept : entry_(Other.Entry()) {
    if (entry_) entry_->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  THtName(THtName&& Other) noexcept : entry_(Other.entry_) { Other.entry_ = nullptr; }
  THtName& operator=(const THtName& Other) noexcept;
  THtName& operator=(THtName&& Other) noexcept;
  ~THtName() {
    if (entry_ && !IsHeld()) Release(entry_);
  }

  // Other itself when it is held (uncounted, valid while the arena that holds it
  // lives), else a counted copy.
  static THtName Borrow(const THtName& Other) noexcept {
    if (!Other.IsHeld()) return Other;
    THtName r;
    r.entry_ = Other.entry_;
    return r;
  }
  // The name is held by an arena (see above).
  bool IsHeld() const noexcept { return (reinterpret_cast<uintptr_t>(entry_) & kHeld) != 0; }

  const String& Text() const noexcept { return entry_ ? Entry()->Text : EmptyText(); }
  // The text as UTF-8 (an unpaired surrogate as U+FFFD), made once per entry.
  std::string_view Utf8() const noexcept {
    return entry_ ? std::string_view(Entry()->Utf8) : std::string_view();
  }
  // CalcRSHash of the text with A-Z folded to a-z; 0 for the empty name.
  uint32_t Hash() const noexcept { return entry_ ? Entry()->Hash : 0; }
  bool IsEmpty() const noexcept { return entry_ == nullptr; }

  friend bool operator==(const THtName& A, const THtName& B) noexcept {
    return A.Entry() == B.Entry();
  }
  bool operator==(StringView S) const noexcept { return Text() == S; }

  // Number of distinct names alive in the process-wide table.
  static size_t InternedCount();

 private:
  friend class THtNodeArena;
  // The low bit of the entry pointer marks a held name.
  static constexpr uintptr_t kHeld = 1;
  detail::THtNameEntry* Entry() const noexcept {
    return reinterpret_cast<detail::THtNameEntry*>(reinterpret_cast<uintptr_t>(entry_) & ~kHeld);
  }
  static const String& EmptyText() noexcept;
  static void Release(detail::THtNameEntry* Entry) noexcept;
  detail::THtNameEntry* entry_ = nullptr;
};

}  // namespace ht
