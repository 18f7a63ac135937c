#include "core/nodes/node_name.h"

#include <mutex>

#include "core/base/hash.h"
#include "core/base/str_utils.h"
#include "core/containers/dictionary.h"

namespace ht {

namespace {

using detail::THtNameEntry;

uint32_t LowerRSHash(StringView Text) {
  // The tag hash is taken over the text with A-Z folded to a-z; tags are short, so a
  // small buffer on the stack avoids a string.
  Char buf[64];
  if (Text.size() <= std::size(buf)) {
    for (size_t i = 0; i < Text.size(); ++i) buf[i] = AsciiLowerChar(Text[i]);
    return CalcRSHash(buf, Text.size());
  }
  return CalcRSHash(AsciiLower(Text));
}

// The process-wide table of interned names. Entries are found by text; an entry
// is removed by the release that takes its count to zero, under the table lock, so
// that a lookup never hands out an entry that is being freed.
class TNameTable {
 public:
  THtNameEntry* Intern(StringView Text) {
    const uint32_t hash = TNameKey::Hash(Text);
    std::lock_guard lock(mutex_);
    THtNameEntry* e = nullptr;
    const int32_t slot = dict_.FindSlot(hash, Text);
    if (slot >= 0) {
      e = dict_.Slots().Items()[slot].Value;
      e->Refs.fetch_add(1, std::memory_order_relaxed);
      return e;
    }
    auto fresh = std::make_unique<THtNameEntry>();
    fresh->Refs.store(1, std::memory_order_relaxed);
    fresh->Text.assign(Text);
    fresh->Hash = LowerRSHash(Text);
    fresh->Utf8 = StringToUtf8(Text);
    dict_.AddHashed(hash, fresh->Text, fresh.get());
    return fresh.release();
  }

  void Release(THtNameEntry* e) noexcept {
    // Counts above one fall without the lock; the last reference is dropped under
    // it, where Intern cannot revive the entry half-way.
    uint32_t c = e->Refs.load(std::memory_order_relaxed);
    while (c > 1) {
      if (e->Refs.compare_exchange_weak(c, c - 1, std::memory_order_acq_rel,
                                        std::memory_order_relaxed))
        return;
    }
    std::lock_guard lock(mutex_);
    if (e->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    dict_.ExtractHashed(TNameKey::Hash(e->Text), e->Text);
    delete e;
  }

  size_t Count() {
    std::lock_guard lock(mutex_);
    return size_t(dict_.Count());
  }

 private:
  using TNameKey = THtMemberKey<THtNameEntry, &THtNameEntry::Text>;
  std::mutex mutex_;
  // Entries are freed by Release, not by the table.
  THtObjectDictionary<THtNameEntry, TNameKey, false> dict_{256};
};

TNameTable& NameTable() {
  // Never destroyed: names may be released by static objects at exit.
  static TNameTable* table = new TNameTable();
  return *table;
}

}  // namespace

THtName::THtName(StringView Text) {
  if (!Text.empty()) entry_ = NameTable().Intern(Text);
}

THtName& THtName::operator=(const THtName& Other) noexcept {
  detail::THtNameEntry* e = Other.Entry();
  if (entry_ != e) {
    if (e) e->Refs.fetch_add(1, std::memory_order_relaxed);
    if (entry_ && !IsHeld()) Release(entry_);
    entry_ = e;
  }
  return *this;
}

THtName& THtName::operator=(THtName&& Other) noexcept {
  if (this != &Other) {
    if (entry_ && !IsHeld()) Release(entry_);
    entry_ = Other.entry_;
    Other.entry_ = nullptr;
  }
  return *this;
}

const String& THtName::EmptyText() noexcept {
  static const String empty;
  return empty;
}

void THtName::Release(detail::THtNameEntry* Entry) noexcept {
  NameTable().Release(Entry);
}

size_t THtName::InternedCount() {
  return NameTable().Count();
}

}  // namespace ht
