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
class THtName {
 public:
  THtName() noexcept = default;
  explicit THtName(StringView Text);
  THtName(const THtName& Other) noexcept : entry_(Other.entry_) {
    if (entry_) entry_->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  THtName(THtName&& Other) noexcept : entry_(Other.entry_) { Other.entry_ = nullptr; }
  THtName& operator=(const THtName& Other) noexcept;
  THtName& operator=(THtName&& Other) noexcept;
  ~THtName() {
    if (entry_) Release(entry_);
  }

  const String& Text() const noexcept { return entry_ ? entry_->Text : EmptyText(); }
  // The text as UTF-8 (an unpaired surrogate as U+FFFD), made once per entry.
  std::string_view Utf8() const noexcept {
    return entry_ ? std::string_view(entry_->Utf8) : std::string_view();
  }
  // CalcRSHash of the text with A-Z folded to a-z; 0 for the empty name.
  uint32_t Hash() const noexcept { return entry_ ? entry_->Hash : 0; }
  bool IsEmpty() const noexcept { return entry_ == nullptr; }

  friend bool operator==(const THtName& A, const THtName& B) noexcept {
    return A.entry_ == B.entry_;
  }
  bool operator==(StringView S) const noexcept { return Text() == S; }

  // Number of distinct names alive in the process-wide table.
  static size_t InternedCount();

 private:
  static const String& EmptyText() noexcept;
  static void Release(detail::THtNameEntry* Entry) noexcept;
  detail::THtNameEntry* entry_ = nullptr;
};

}  // namespace ht
