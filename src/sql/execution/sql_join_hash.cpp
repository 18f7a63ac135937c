#include "sql/execution/sql_join_hash.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/base/hash.h"

namespace ht {

namespace {

// The slot a hash starts at among 2^Bits slots: its upper bits after a
// multiplication by the golden ratio, so that keys that differ only in their
// upper bytes still spread.
inline size_t HomeSlot(uint32_t Hash, size_t Mask) {
  return size_t((uint64_t(Hash) * 0x9E3779B97F4A7C15ull) >> 32) & Mask;
}

}  // namespace

namespace {

uint64_t KeyHead(std::span<const uint8_t> Key) {
  uint64_t h = 0;
  const size_t n = std::min<size_t>(Key.size(), 8);
  for (size_t i = 0; i < n; ++i) h |= uint64_t(Key[i]) << (8 * i);
  return h;
}

}  // namespace

int64_t TSQLJoinHash::Lookup(std::span<const uint8_t> Key, uint32_t Hash, size_t& Slot) const {
  const size_t mask = FSlots.size() - 1;
  const uint64_t head = KeyHead(Key);
  for (size_t s = HomeSlot(Hash, mask);; s = (s + 1) & mask) {
    const TSlot& slot = FSlots[s];
    if (slot.Entry == 0) {
      Slot = s;
      return -1;
    }
    if (slot.Hash != Hash) continue;
    const TEntry& x = FEntries[slot.Entry - 1];
    if (x.Head == head && x.Length == Key.size() &&
        (Key.size() <= 8 ||
         std::memcmp(FKeyBytes.data() + x.Offset + 8, Key.data() + 8, Key.size() - 8) == 0)) {
      Slot = s;
      return int64_t(slot.Entry - 1);
    }
  }
}

void TSQLJoinHash::Rehash(size_t Slots) {
  std::vector<TSlot> old = std::move(FSlots);
  FSlots.assign(Slots, TSlot{});
  const size_t mask = Slots - 1;
  for (const TSlot& o : old) {
    if (o.Entry == 0) continue;
    size_t s = HomeSlot(o.Hash, mask);
    while (FSlots[s].Entry != 0) s = (s + 1) & mask;
    FSlots[s] = o;
  }
}

void TSQLJoinHash::Add(std::span<const uint8_t> Key, int32_t Row) {
  if (FSealed) throw std::logic_error("join index already sealed");
  // At most half the slots in use, so that a miss ends after a few probes.
  if (FSlots.empty() || (FEntries.size() + 1) * 2 > FSlots.size())
    Rehash(FSlots.empty() ? 64 : FSlots.size() * 2);
  const uint32_t h = CalcBytesHash(Key.data(), Key.size());
  size_t slot;
  int64_t e = Lookup(Key, h, slot);
  if (e < 0) {
    if (FEntries.size() >= UINT32_MAX - 1 || Key.size() > UINT32_MAX)
      throw std::length_error("join index too large");
    e = int64_t(FEntries.size());
    FEntries.push_back({KeyHead(Key), FKeyBytes.size(), uint32_t(Key.size())});
    FKeyBytes.insert(FKeyBytes.end(), Key.begin(), Key.end());
    FSlots[slot] = {h, uint32_t(e + 1)};
  }
  ++FEntries[size_t(e)].Count;
  FRowEntry.push_back(uint32_t(e));
  FAdded.push_back(Row);
}

void TSQLJoinHash::Seal() {
  if (FSealed) return;
  FSealed = true;
  if (FSlots.empty()) Rehash(64);
  // Each key's rows side by side, in the order they were added.
  uint32_t at = 0;
  for (TEntry& x : FEntries) {
    x.First = at;
    at += x.Count;
    x.Count = 0;
  }
  FRows.resize(FAdded.size());
  for (size_t r = 0; r < FAdded.size(); ++r) {
    TEntry& x = FEntries[FRowEntry[r]];
    FRows[x.First + x.Count++] = FAdded[r];
  }
  FAdded = {};
  FRowEntry = {};
}

std::span<const int32_t> TSQLJoinHash::Find(std::span<const uint8_t> Key) const {
  if (!FSealed) return {};
  size_t slot;
  const int64_t e = Lookup(Key, CalcBytesHash(Key.data(), Key.size()), slot);
  if (e < 0) return {};
  const TEntry& x = FEntries[size_t(e)];
  return {FRows.data() + x.First, x.Count};
}

}  // namespace ht
