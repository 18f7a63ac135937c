// Object lists of the library.
//
// THtObjectList<T, Owns>: a list of T pointers. Ownership is fixed by the type, as
// in the dictionaries: with Owns = true the list takes its items as std::unique_ptr,
// frees an item when it is deleted (Delete, Remove, Put over it, SetCount below it,
// Clear) and hands it back as std::unique_ptr on Extract; T must be deletable through
// T* (a virtual destructor where T is a base class). With Owns = false items are
// plain observed pointers. Descendants watch changes through the virtual Notify.
//
// TFastStringList<T>: a list of strings with attached object pointers, optionally
// sorted; OwnsObjects makes the list free its objects when it is destroyed
// (FreeListObjects); Delete, Clear and Put leave the objects to the caller.
//
// Index errors raise EListError ("List index out of bounds (N)"); the string list's
// errors are EStringListError with the framework's messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/containers/id_list.h"
#include "core/containers/object_ptr.h"

namespace ht {

enum class TListNotification : uint8_t { lnAdded, lnExtracted, lnDeleted };

// Throws EListError "List index out of bounds (index)".
[[noreturn]] void RaiseListIndexError(int64_t index);
// Throws EListError "List capacity out of bounds (value)".
[[noreturn]] void RaiseListCapacityError(int64_t value);
// Throws EListError "List count out of bounds (value)".
[[noreturn]] void RaiseListCountError(int64_t value);

template <class T, bool Owns = false>
class THtObjectList {
 public:
  // std::unique_ptr<T> for an owning list, T* otherwise.
  using ObjectPtr = THtObjectPtr<T, Owns>;

  THtObjectList() = default;
  // Clear, then the list is freed.
  virtual ~THtObjectList() { THtObjectList::Clear(); }
  THtObjectList(const THtObjectList&) = delete;
  THtObjectList& operator=(const THtObjectList&) = delete;

  static constexpr bool OwnsObjects() noexcept { return Owns; }

  int32_t Count() const noexcept { return int32_t(items_.size()); }
  int32_t Capacity() const noexcept { return int32_t(items_.capacity()); }
  // The item array (Count() pointers).
  T* const* List() const noexcept { return items_.data(); }
  T* const* begin() const noexcept { return items_.data(); }
  T* const* end() const noexcept { return items_.data() + items_.size(); }

  T* Get(int32_t index) const {
    CheckIndex(index);
    return items_[size_t(index)];
  }
  // Replaces item index; an owning list frees the replaced item (when it differs).
  void Put(int32_t index, ObjectPtr obj) {
    CheckIndex(index);
    T* item = Take(obj);
    T* old = items_[size_t(index)];
    if (old == item) return;
    items_[size_t(index)] = item;
    if (old) Notify(old, TListNotification::lnDeleted);
    if (item) Notify(item, TListNotification::lnAdded);
  }
  T* First() const { return Get(0); }
  T* Last() const { return Get(Count() - 1); }

  int32_t Add(ObjectPtr obj) {
    T* item = Take(obj);
    items_.push_back(item);
    if (item) Notify(item, TListNotification::lnAdded);
    return Count() - 1;
  }
  void Insert(int32_t index, ObjectPtr obj) {
    if (index < 0 || index > Count()) RaiseListIndexError(index);
    T* item = Take(obj);
    items_.insert(items_.begin() + index, item);
    if (item) Notify(item, TListNotification::lnAdded);
  }
  // Removes item index; an owning list frees it.
  void Delete(int32_t index) {
    CheckIndex(index);
    T* item = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    if (item) Notify(item, TListNotification::lnDeleted);
  }
  // Deletes the first occurrence of item; its former index, or -1.
  int32_t Remove(T* item) {
    const int32_t index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
  }
  // Takes the first occurrence of item out of the list without freeing it; returns it
  // (to own, from an owning list), or nullptr when it is not in the list.
  ObjectPtr Extract(T* item) {
    const int32_t index = IndexOf(item);
    if (index < 0) return ObjectPtr();
    T* found = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    if (found) Notify(found, TListNotification::lnExtracted);
    return ObjectPtr(found);
  }
  int32_t IndexOf(const T* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == item) return int32_t(i);
    return -1;
  }
  bool Contains(const T* item) const { return IndexOf(item) >= 0; }

  void Exchange(int32_t index1, int32_t index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(items_[size_t(index1)], items_[size_t(index2)]);
  }
  // Moves the item at curIndex to newIndex.
  void Move(int32_t curIndex, int32_t newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    T* item = items_[size_t(curIndex)];
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, item);
  }

  // Grows with null items or deletes items from the end.
  void SetCount(int32_t value) {
    if (value < 0) RaiseListCountError(value);
    if (value >= Count()) {
      items_.resize(size_t(value), nullptr);
      return;
    }
    for (int32_t i = Count() - 1; i >= value; --i) Delete(i);
  }
  // Reserves room for value items; below Count() raises EListError.
  void SetCapacity(int32_t value) {
    if (value < Count()) RaiseListCapacityError(value);
    if (value > Capacity()) {
      items_.reserve(size_t(value));
    } else if (value < Capacity()) {
      std::vector<T*> shrunk;
      shrunk.reserve(size_t(value));
      shrunk.assign(items_.begin(), items_.end());
      items_.swap(shrunk);
    }
  }
  // Removes the null items.
  void Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

  // Sorts by compare(a, b) < 0 (negative, zero or positive like a three-way comparison);
  // equal items keep their order.
  template <class Compare>
  void Sort(Compare compare) {
    std::stable_sort(items_.begin(), items_.end(),
                     [&compare](T* a, T* b) { return compare(a, b) < 0; });
  }

  // An owning list frees every item (its slot set to null first); then count and
  // capacity become 0.
  virtual void Clear() {
    if constexpr (Owns) {
      for (size_t i = 0; i < items_.size(); ++i) {
        T* item = items_[i];
        items_[i] = nullptr;
        delete item;
      }
    }
    SetCount(0);
    std::vector<T*>().swap(items_);
  }

 protected:
  // Called after an item entered or left the list. The owning list frees deleted items
  // here; an override does its own work first and then calls this one.
  virtual void Notify(T* item, TListNotification action) {
    if constexpr (Owns) {
      if (action == TListNotification::lnDeleted) delete item;
    }
  }

  void CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
  }

 private:
  // The pointer of obj, which the list now holds.
  static T* Take(ObjectPtr& obj) noexcept {
    if constexpr (Owns)
      return obj.release();
    else
      return obj;
  }

  std::vector<T*> items_;
};

// ---------------------------------------------------------------------------

template <class T = void>
class TFastStringList {
 public:
  struct TStringItem {
    String FString;
    T* FObject;
  };

  TFastStringList() = default;
  // Frees the objects first when OwnsObjects.
  virtual ~TFastStringList() {
    if constexpr (!std::is_void_v<T>) {
      if (OwnsObjects) FreeListObjects();
    }
  }
  TFastStringList(const TFastStringList&) = delete;
  TFastStringList& operator=(const TFastStringList&) = delete;

  // Whether the list frees its objects when destroyed.
  bool OwnsObjects = false;

  int32_t Count() const noexcept { return int32_t(items_.size()); }
  int32_t Capacity() const noexcept { return int32_t(items_.capacity()); }
  void SetCapacity(int32_t value) {
    if (value < Count()) RaiseListCapacityError(value);
    items_.reserve(size_t(value));
  }
  // The internal item array (Count() items).
  TStringItem* List() noexcept { return items_.data(); }
  const TStringItem* List() const noexcept { return items_.data(); }

  bool Sorted() const noexcept { return sorted_; }
  void SetSorted(bool value) {
    if (value == sorted_) return;
    if (value) Sort();
    sorted_ = value;
  }
  // Case-insensitive lists fold A-Z only and compare ordinally otherwise.
  bool CaseSensitive() const noexcept { return caseSensitive_; }
  void SetCaseSensitive(bool value) {
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    if (sorted_) {
      sorted_ = false;
      Sort();
      sorted_ = true;
    }
  }
  TDuplicates Duplicates() const noexcept { return duplicates_; }
  void SetDuplicates(TDuplicates value) noexcept { duplicates_ = value; }

  const String& Get(int32_t index) const {
    CheckIndex(index);
    return items_[size_t(index)].FString;
  }
  void Put(int32_t index, String s) {
    if (sorted_) RaiseSortedError();
    CheckIndex(index);
    items_[size_t(index)].FString = std::move(s);
  }
  T* GetObject(int32_t index) const {
    CheckIndex(index);
    return items_[size_t(index)].FObject;
  }
  void PutObject(int32_t index, T* obj) {
    CheckIndex(index);
    items_[size_t(index)].FObject = obj;
  }

  // Appends s, or puts it at its place in a sorted list. A sorted list that holds s
  // already returns its index (dupIgnore), raises (dupError) or inserts it before the
  // equal items (dupAccept).
  int32_t Add(String s) { return AddObject(std::move(s), nullptr); }
  int32_t AddObject(String s, T* obj) {
    int32_t index = Count();
    if (sorted_ && Find(s, index)) {
      if (duplicates_ == TDuplicates::dupIgnore) return index;
      if (duplicates_ == TDuplicates::dupError) RaiseDuplicateError();
    }
    items_.insert(items_.begin() + index, TStringItem{std::move(s), obj});
    return index;
  }
  void Insert(int32_t index, String s) { InsertObject(index, std::move(s), nullptr); }
  void InsertObject(int32_t index, String s, T* obj) {
    if (sorted_) RaiseSortedError();
    if (index < 0 || index > Count()) RaiseIndexError(index);
    items_.insert(items_.begin() + index, TStringItem{std::move(s), obj});
  }
  // Removes item index; its object is not freed.
  void Delete(int32_t index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
  }
  // Removes every item; the objects are not freed.
  void Clear() { std::vector<TStringItem>().swap(items_); }
  void Exchange(int32_t index1, int32_t index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(items_[size_t(index1)], items_[size_t(index2)]);
  }

  // Bisection in a sorted list: true when s is present; index is the first equal item
  // or the insertion position.
  bool Find(StringView s, int32_t& index) const {
    int32_t lo = 0;
    int32_t hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      const int c = CompareStrings(items_[size_t(mid)].FString, s);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) found = true;
      }
    }
    index = lo;
    return found;
  }
  int32_t IndexOf(StringView s) const {
    if (sorted_) {
      int32_t index;
      return Find(s, index) ? index : -1;
    }
    for (int32_t i = 0; i < Count(); ++i)
      if (CompareStrings(items_[size_t(i)].FString, s) == 0) return i;
    return -1;
  }
  int32_t IndexOfObject(const T* obj) const {
    for (int32_t i = 0; i < Count(); ++i)
      if (items_[size_t(i)].FObject == obj) return i;
    return -1;
  }

  // Bisection for the len characters at p, compared ordinally and case-sensitively
  // whatever CaseSensitive says; the list must be sorted in that order. No string is
  // built.
  bool FindPChar(const Char* p, int32_t len, int32_t& index) const {
    const StringView key(p, size_t(len));
    int32_t lo = 0;
    int32_t hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      const int c = StringView(items_[size_t(mid)].FString).compare(key);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) found = true;
      }
    }
    index = lo;
    return found;
  }

  // Sorts an unsorted list; equal strings keep their order.
  void Sort() {
    if (sorted_ || items_.size() <= 1) return;
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const TStringItem& a, const TStringItem& b) {
                       return CompareStrings(a.FString, b.FString) < 0;
                     });
  }

  // Frees the object of every item, sets it to null, then clears the list.
  template <class U = T>
  requires(!std::is_void_v<U>) void FreeListObjects() {
    for (TStringItem& item : items_) {
      T* obj = item.FObject;
      item.FObject = nullptr;
      delete obj;
    }
    Clear();
  }

  // <0, 0, >0 under the list's case rule.
  int CompareStrings(StringView a, StringView b) const {
    return caseSensitive_ ? a.compare(b) : CompareTextAscii(a, b);
  }

 private:
  void CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count()) RaiseIndexError(index);
  }
  [[noreturn]] static void RaiseIndexError(int32_t index);
  [[noreturn]] static void RaiseSortedError() {
    RaiseListError("Operation not allowed on sorted list");
  }
  [[noreturn]] static void RaiseDuplicateError() {
    RaiseListError("String list does not allow duplicates");
  }

  std::vector<TStringItem> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
};

// Throws EStringListError "List index out of bounds (index)".
[[noreturn]] void RaiseStringListIndexError(int64_t index);

template <class T>
void TFastStringList<T>::RaiseIndexError(int32_t index) {
  RaiseStringListIndexError(index);
}

}  // namespace ht
