// TIDList: a list of 32-bit IDs, each with an object pointer and a free tag, kept in
// ascending order (by default) and searched by bisection.
//
// The list never owns its objects (FreeObjects frees them on request). Derived lists
// (the CSS weight and keyframe lists) override the virtual operations; Add uses the
// virtual Find, so a descendant's search decides where new IDs go.
//
// Order: Add, Find and Sort order IDs as signed 32-bit numbers, so switching Sorted on
// always leaves a list that Find can search. FindCardinal searches a list that a
// descendant keeps in unsigned order itself.
//
// Errors are EStringListError with the literal messages "SListIndexError",
// "SSortedListError" and "SDuplicateString"; the list is unchanged after each of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "core/base/exception.h"

namespace ht {

// Errors of the string and ID lists.
HT_DECLARE_EXCEPTION(EStringListError, EListError);

// What a sorted list does with an item equal to one it holds.
enum class TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

// Throws EStringListError with the message text.
[[noreturn]] void RaiseListError(const char* message);

// Capacity after one growth step of an ID list: +4 up to 8 items, +16 from 9 to 64,
// +capacity/4 above 64 (0, 4, 8, 12, 28, 44, 60, 76, 95, 118, ...).
int32_t IDListGrowCapacity(int32_t capacity) noexcept;

template <class T>
struct TIDItem {
  int32_t FID;
  T* FObject;
  uint32_t FTag;  // free for the user; 0 in a newly inserted item
};

template <class T = void>
class TIDList {
 public:
  using Item = TIDItem<T>;

  // A sorted, empty list; a non-zero capacity is allocated at once.
  explicit TIDList(int32_t capacity = 0) {
    if (capacity > 0) SetCapacity(capacity);
  }
  virtual ~TIDList() = default;
  TIDList(const TIDList&) = delete;
  TIDList& operator=(const TIDList&) = delete;

  int32_t Count() const noexcept { return count_; }
  int32_t Capacity() const noexcept { return capacity_; }
  bool Sorted() const noexcept { return sorted_; }
  TDuplicates Duplicates() const noexcept { return duplicates_; }
  void SetDuplicates(TDuplicates value) noexcept { duplicates_ = value; }
  // The item array (Count() items).
  Item* List() noexcept { return items_.get(); }
  const Item* List() const noexcept { return items_.get(); }

  // Free for the user.
  int32_t Tag = 0;

  // ID of item index.
  int32_t Get(int32_t index) const {
    CheckIndex(index);
    return items_[size_t(index)].FID;
  }
  virtual T* GetObject(int32_t index) const {
    CheckIndex(index);
    return items_[size_t(index)].FObject;
  }
  // Sets the ID of item index; not allowed on a sorted list.
  virtual void Put(int32_t index, int32_t id) {
    if (sorted_) RaiseListError("SSortedListError");
    CheckIndex(index);
    items_[size_t(index)].FID = id;
  }
  virtual void PutObject(int32_t index, T* obj) {
    CheckIndex(index);
    items_[size_t(index)].FObject = obj;
  }

  // Reallocates the item array to `value` items (never fewer than Count()).
  virtual void SetCapacity(int32_t value) {
    if (value < count_) value = count_;
    if (value == capacity_) return;
    std::unique_ptr<Item[]> items;
    if (value > 0) {
      items.reset(new Item[size_t(value)]);
      if (count_ > 0) std::memcpy(items.get(), items_.get(), sizeof(Item) * size_t(count_));
    }
    items_ = std::move(items);
    capacity_ = value;
  }

  // Adds id: at the end of an empty or unsorted list, otherwise at its place in the
  // order, after the items with an equal ID. With dupError an ID already present
  // raises "SDuplicateString"; dupIgnore and dupAccept both insert. Returns the index.
  virtual int32_t Add(int32_t id) {
    int32_t index;
    if (count_ == 0 || !sorted_) {
      index = count_;
    } else if (id < items_[0].FID) {
      index = 0;
    } else if (id > items_[size_t(count_ - 1)].FID) {
      index = count_;
    } else {
      if (Find(id, index) && duplicates_ == TDuplicates::dupError)
        RaiseListError("SDuplicateString");
      while (index < count_ && items_[size_t(index)].FID == id) ++index;
    }
    InsertItem(index, id, nullptr);
    return index;
  }
  int32_t AddObject(int32_t id, T* obj) {
    const int32_t index = Add(id);
    items_[size_t(index)].FObject = obj;
    return index;
  }

  // Count becomes 0; the capacity stays.
  virtual void Clear() { count_ = 0; }

  virtual void Delete(int32_t index) {
    CheckIndex(index);
    --count_;
    if (index < count_)
      std::memmove(&items_[size_t(index)], &items_[size_t(index) + 1],
                   sizeof(Item) * size_t(count_ - index));
  }

  // Swaps the IDs and objects (not the tags) of two items through Get/Put, so a
  // sorted list raises "SSortedListError".
  virtual void Exchange(int32_t index1, int32_t index2) {
    const int32_t id1 = Get(index1);
    T* obj1 = GetObject(index1);
    const int32_t id2 = Get(index2);
    T* obj2 = GetObject(index2);
    Put(index1, id2);
    PutObject(index1, obj2);
    Put(index2, id1);
    PutObject(index2, obj1);
  }

  // Bisection with signed comparisons: true when id is present; index is the first item
  // with that ID, or the position where it would be inserted.
  virtual bool Find(int32_t id, int32_t& index) const {
    int32_t lo = 0;
    int32_t hi = count_ - 1;
    bool found = false;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      const int32_t v = items_[size_t(mid)].FID;
      if (v < id) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (v == id) found = true;
      }
    }
    index = lo;
    return found;
  }
  // Find with the IDs compared as unsigned 32-bit numbers.
  virtual bool FindCardinal(uint32_t id, int32_t& index) const {
    int32_t lo = 0;
    int32_t hi = count_ - 1;
    bool found = false;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      const uint32_t v = uint32_t(items_[size_t(mid)].FID);
      if (v < id) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (v == id) found = true;
      }
    }
    index = lo;
    return found;
  }

  // Index of the first item with id, else -1 (bisection on a sorted list, a linear
  // search on an unsorted one).
  virtual int32_t IndexOf(int32_t id) const {
    if (!sorted_) {
      for (int32_t i = 0; i < count_; ++i)
        if (items_[size_t(i)].FID == id) return i;
      return -1;
    }
    int32_t index;
    return Find(id, index) ? index : -1;
  }
  int32_t IndexOfObject(const T* obj) const {
    for (int32_t i = 0; i < count_; ++i)
      if (items_[size_t(i)].FObject == obj) return i;
    return -1;
  }

  // Inserts id at index (0 ... Count()); not allowed on a sorted list.
  virtual void Insert(int32_t index, int32_t id) {
    if (sorted_) RaiseListError("SSortedListError");
    if (index < 0 || index > count_) RaiseListError("SListIndexError");
    InsertItem(index, id, nullptr);
  }
  void InsertObject(int32_t index, int32_t id, T* obj) {
    Insert(index, id);
    items_[size_t(index)].FObject = obj;
  }

  // Switching on sorts the list first; switching off only clears the flag.
  void SetSorted(bool value) {
    if (value == sorted_) return;
    if (value) Sort();
    sorted_ = value;
  }

  // Sorts an unsorted list of more than one item by ID; equal IDs keep their order.
  // IDs and objects move, the tags stay with their slots.
  virtual void Sort() {
    if (sorted_ || count_ <= 1) return;
    struct Entry {
      int32_t id;
      T* obj;
    };
    std::vector<Entry> entries(static_cast<size_t>(count_));
    for (int32_t i = 0; i < count_; ++i)
      entries[size_t(i)] = {items_[size_t(i)].FID, items_[size_t(i)].FObject};
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.id < b.id; });
    for (int32_t i = 0; i < count_; ++i) {
      items_[size_t(i)].FID = entries[size_t(i)].id;
      items_[size_t(i)].FObject = entries[size_t(i)].obj;
    }
  }

  // Frees the object of every item; the items keep their (now dangling) pointers, so
  // the caller clears or refills them next.
  template <class U = T>
  requires(!std::is_void_v<U>) void FreeObjects() {
    for (int32_t i = 0; i < count_; ++i) delete GetObject(i);
  }

 protected:
  // Inserts an item at index (0 ... Count()) without looking at the order, growing
  // the array when it is full. For descendants that keep an order of their own.
  void InsertItem(int32_t index, int32_t id, T* obj) {
    if (index < 0 || index > count_) RaiseListError("SListIndexError");
    if (count_ == capacity_) {
      SetCapacity(IDListGrowCapacity(capacity_));
      if (count_ == capacity_) throw std::bad_alloc();
    }
    if (index < count_)
      std::memmove(&items_[size_t(index) + 1], &items_[size_t(index)],
                   sizeof(Item) * size_t(count_ - index));
    items_[size_t(index)] = Item{id, obj, 0};
    ++count_;
  }

  void CheckIndex(int32_t index) const {
    if (index < 0 || index >= count_) RaiseListError("SListIndexError");
  }

 private:
  std::unique_ptr<Item[]> items_;
  int32_t capacity_ = 0;
  bool sorted_ = true;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
  int32_t count_ = 0;
};

}  // namespace ht
