// The hash join index: from the key bytes of a table's rows (sql_table.h) to
// the numbers of the rows that have them.
//
// It is filled once, row by row, then sealed; after that a lookup hashes the
// probe's key and hands back the rows of that key as a span into one array, in
// the order they were added (no row is copied, no list is allocated a key).
// Keys meet by their bytes exactly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ht {

class TSQLJoinHash {
 public:
  // Records Row under Key (before Seal).
  void Add(std::span<const uint8_t> Key, int32_t Row);
  // Groups the rows by key; Find answers from then on.
  void Seal();
  // The rows added under Key, oldest first; empty when none.
  std::span<const int32_t> Find(std::span<const uint8_t> Key) const;
  // Distinct keys and rows added.
  size_t KeyCount() const { return FEntries.size(); }
  size_t RowCount() const { return FSealed ? FRows.size() : FAdded.size(); }

 private:
  struct TEntry {
    uint64_t Head;       // the first 8 key bytes (zeros past the key), little-endian
    size_t Offset;       // into FKeyBytes
    uint32_t Length;
    uint32_t First = 0;  // into FRows, after Seal
    uint32_t Count = 0;
  };
  // Where a key's search starts, and the slots: the hash beside the entry, so
  // that a slot of another key is passed over without reading its entry.
  struct TSlot {
    uint32_t Hash = 0;
    uint32_t Entry = 0;  // entry + 1; 0 is a free slot
  };
  // The entry of Key, or -1; Slot receives the slot it is in or would go to.
  int64_t Lookup(std::span<const uint8_t> Key, uint32_t Hash, size_t& Slot) const;
  void Rehash(size_t Slots);

  std::vector<uint8_t> FKeyBytes;  // every distinct key, one after another
  std::vector<TEntry> FEntries;
  std::vector<TSlot> FSlots;
  std::vector<uint32_t> FRowEntry;  // per added row: its entry
  std::vector<int32_t> FAdded;      // per added row: its number
  std::vector<int32_t> FRows;       // after Seal: the rows grouped by entry
  bool FSealed = false;
};

}  // namespace ht
