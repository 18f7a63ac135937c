// Hash dictionaries: one family of open-addressing Robin Hood tables behind every
// keyed lookup of the library (name interning, parser and entity tables, CSS
// indexes, registries, font and glyph tables, row de-duplication, PDF objects).
//
// Every member stores 32-bit keys in one slot array (`THtHashTable<V>`):
//   * the array length is a power of two from 4 to 2^30;
//   * slot p is empty exactly when its key equals p;
//   * key k has its home in slot (k + 1) & mask; the distance of the entry in slot p is
//     (p - key) & mask (1 at home, 0 for an empty slot);
//   * along a run of occupied slots the entries stand in the order of their home slots
//     (Robin Hood order) and a probe stops at the first slot nearer home than itself;
//   * removal shifts the followers back, so there are no tombstones;
//   * a table holds at most three quarters of its slots (seven eighths above 100,000
//     entries, see CalcHashCapacity) and doubles before an insertion would pass that.
//
// Members and what their 32-bit key is:
//   THtIdObjectDictionary<T, Owns>        a caller's ID -> T*
//   THtObjectDictionary<T, KeyOf, Owns>   hash of a key string held in the object -> T*
//   THtStringList<T, Owns>                hash of a name -> THtNameObjectPair (owned)
//   THtIdPointerDictionary<T>             a caller's ID -> T* (never owned)
//   THtPointerDictionary<T, KeyOf>        hash of a key string in the record -> T*
//   THtVirtualDictionary<T, Traits>       caller's hash of a record, caller's equality
//   TShaIntegerBox                        an integer (optionally mixed) -> 32-bit word
//
// Ownership is fixed by the type: with Owns = true the dictionary owns its objects,
// takes them as std::unique_ptr, frees them when they are removed, replaced or
// cleared and with the dictionary, and Extract/ExtractID hand them back as unique_ptr.
// With Owns = false objects are plain observed pointers.
//
// Key extractors (KeyOf) are types with two static functions:
//   static StringView Key(const T& item);      // the key string held by the item
//   static uint32_t Hash(StringView key);      // its hash (CalcStrHash by default)
// THtMemberKey builds one from a data member or a member function.
//
// Iteration: `NextObject(cursor)` from cursor 0 until it returns nullptr visits every
// entry once, in slot order (neither insertion nor key order). The table must not change
// during an iteration. A stored nullptr object cannot be told from the end this way;
// walk `Slots()` instead where null objects are stored.
//
// No table is locked: registries filled at start-up may be read from any thread
// afterwards; every other table belongs to one thread at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/hash.h"
#include "core/base/string.h"
#include "core/containers/object_ptr.h"

namespace ht {

// ---------------------------------------------------------------------------
// The shared slot table.

template <class V>
class THtHashTable {
 public:
  struct Item {
    int32_t Key;
    V Value;
  };

  // A table sized for `capacity` entries (at least 4 slots).
  explicit THtHashTable(int32_t capacity = 0) { SetCapacity(capacity); }

  int32_t Count() const noexcept { return count_; }
  // Number of slots (a power of two).
  int32_t Capacity() const noexcept { return mask_ + 1; }
  int32_t LoadLimit() const noexcept { return limit_; }
  int32_t Mask() const noexcept { return mask_; }
  const Item* Items() const noexcept { return items_.data(); }
  Item* Items() noexcept { return items_.data(); }
  bool IsEmptySlot(int32_t p) const noexcept { return items_[size_t(p)].Key == p; }

  // Resizes for `wanted` entries (see CalcHashCapacity). The table grows, or is
  // re-created when empty; a smaller request leaves a non-empty table as it is.
  // Throws std::bad_alloc above 2^30 entries, leaving the table unchanged.
  void SetCapacity(int32_t wanted) {
    const int32_t n = CalcHashCapacity(wanted, count_);
    const int32_t len = int32_t(items_.size());
    if (n == len) {
      // Same size: the load limit may rise once the table passes 100,000 entries.
      limit_ = std::max(limit_, HashLoadLimit(n, count_));
      return;
    }
    if (n < len && count_ > 0) return;
    Rebuild(n);
  }

  // Empties the table and sizes it for `capacity` entries; an array of the right
  // length is kept and marked empty.
  void Reset(int32_t capacity) {
    const int32_t n = CalcHashCapacity(capacity, 0);
    count_ = 0;
    if (n == int32_t(items_.size())) {
      for (int32_t p = 0; p < n; ++p) items_[size_t(p)] = Item{p, V{}};
      limit_ = HashLoadLimit(n, 0);
    } else {
      Rebuild(n);
    }
  }

  // Probes for `key`: the slot holding it (>= 0) or the complement (~p) of the slot where
  // it would be inserted. `eq(item)` is asked only for slots whose key equals `key`
  // (string and record tables compare their keys there).
  template <class Eq>
  int32_t Probe(int32_t key, Eq&& eq) const {
    const uint32_t mask = uint32_t(mask_);
    const Item* items = items_.data();
    uint32_t p = uint32_t(key);
    uint32_t i = 0;
    for (;;) {
      p = (p + 1) & mask;
      ++i;
      const int32_t b = items[p].Key;
      if (((p - uint32_t(b)) & mask) < i) return ~int32_t(p);
      if (b == key && eq(items[p])) return int32_t(p);
    }
  }
  int32_t IndexOfKey(int32_t key) const {
    return Probe(key, [](const Item&) { return true; });
  }

  // Grows the table (doubling it) when it is full to its load limit; called before
  // the probe of every insertion.
  void PrepareInsert() {
    if (count_ >= limit_) SetCapacity(0);
  }

  // Inserts key and value at slot p, the complement of a failed probe, moving the run
  // from p to the next empty slot one slot forward. Returns p.
  int32_t InsertAt(int32_t p, int32_t key, V value) {
    // Only a table of 2^30 slots can still be full here.
    if (count_ >= limit_) throw std::bad_alloc();
    const uint32_t mask = uint32_t(mask_);
    Item* items = items_.data();
    if (items[p].Key != p) {
      uint32_t e = (uint32_t(p) + 1) & mask;
      while (items[e].Key != int32_t(e)) e = (e + 1) & mask;
      if (e < uint32_t(p)) {
        std::memmove(items + 1, items, sizeof(Item) * e);
        items[0] = items[mask];
        std::memmove(items + p + 1, items + p, sizeof(Item) * (mask - uint32_t(p)));
      } else {
        std::memmove(items + p + 1, items + p, sizeof(Item) * (e - uint32_t(p)));
      }
    }
    items[p] = Item{key, value};
    ++count_;
    return p;
  }

  // Removes the entry of slot p by backward shift and returns its value.
  V RemoveAt(int32_t p) {
    const uint32_t mask = uint32_t(mask_);
    Item* items = items_.data();
    V value = items[p].Value;
    uint32_t d = uint32_t(p);
    for (;;) {
      const uint32_t q = (d + 1) & mask;
      if (((q - uint32_t(items[q].Key)) & mask) <= 1) break;
      items[d] = items[q];
      d = q;
    }
    items[d] = Item{int32_t(d), V{}};
    --count_;
    return value;
  }

  // The first occupied slot at or after cursor, with cursor set past it; -1 and
  // cursor = Capacity() at the end.
  int32_t NextSlot(int32_t& cursor) const noexcept {
    const int32_t len = Capacity();
    if (cursor < 0) cursor = 0;
    while (cursor < len) {
      const int32_t p = cursor++;
      if (items_[size_t(p)].Key != p) return p;
    }
    cursor = len;
    return -1;
  }

  // Checks the slot invariants (empty markers, count, load limit, Robin Hood order);
  // for tests and debugging.
  bool Validate() const {
    const uint32_t mask = uint32_t(mask_);
    const int32_t len = Capacity();
    if (len < 4 || (len & mask_) != 0 || int32_t(items_.size()) != len) return false;
    if (!(count_ <= limit_ && limit_ < len)) return false;
    int32_t n = 0;
    for (uint32_t p = 0; p <= mask; ++p) {
      const int32_t k = items_[p].Key;
      if (k == int32_t(p)) continue;
      ++n;
      const uint32_t dist = (p - uint32_t(k)) & mask;
      if (dist == 0) return false;
      if (dist > 1) {
        const uint32_t prev = (p - 1) & mask;
        const int32_t pk = items_[prev].Key;
        if (pk == int32_t(prev)) return false;  // displaced entry after a hole
        if (((prev - uint32_t(pk)) & mask) + 1 < dist) return false;  // passed a poorer entry
      }
    }
    return n == count_;
  }

 private:
  void Rebuild(int32_t n) {
    std::vector<Item> old(static_cast<size_t>(n));
    old.swap(items_);
    for (int32_t p = 0; p < n; ++p) items_[size_t(p)] = Item{p, V{}};
    const int32_t oldMask = mask_;
    mask_ = n - 1;
    limit_ = HashLoadLimit(n, count_);
    if (count_ == 0 || old.empty()) return;
    // Walk the old slots once, cyclically from the highest-numbered empty one, so that
    // runs wrapping past the end are moved in their order.
    int32_t start = oldMask;
    while (start > 0 && old[size_t(start)].Key != start) --start;
    const uint32_t mask = uint32_t(mask_);
    for (int32_t j = 0; j <= oldMask; ++j) {
      const int32_t q = (start + j) & oldMask;
      const Item& it = old[size_t(q)];
      if (it.Key == q) continue;
      uint32_t p = (uint32_t(it.Key) + 1) & mask;
      while (items_[p].Key != int32_t(p)) p = (p + 1) & mask;
      items_[p] = it;
    }
  }

  std::vector<Item> items_;
  int32_t count_ = 0;
  int32_t limit_ = 0;
  int32_t mask_ = -1;
};

// ---------------------------------------------------------------------------
// Key extractors.

// Key extractor reading a String (or StringView) data member, or calling a member
// function returning one; hashed with Hash (TStrHash, TRSHash or any function object).
//   using ByName = THtMemberKey<TFoo, &TFoo::Name>;
template <class T, auto Member, class HashFn = TStrHash>
struct THtMemberKey {
  static StringView Key(const T& item) noexcept { return StringView(std::invoke(Member, item)); }
  static uint32_t Hash(StringView key) noexcept { return HashFn{}(key); }
};

// ---------------------------------------------------------------------------
// ID -> object.

template <class T, bool Owns = false>
class THtIdObjectDictionary {
 public:
  static constexpr bool OwnsObjects = Owns;
  // unique_ptr<T> for an owning dictionary, T* otherwise.
  using ObjectPtr = THtObjectPtr<T, Owns>;
  using Table = THtHashTable<T*>;

  explicit THtIdObjectDictionary(int32_t capacity = 0) : table_(capacity) {}
  virtual ~THtIdObjectDictionary() {
    if constexpr (Owns) FreeAll(0);
  }
  THtIdObjectDictionary(const THtIdObjectDictionary&) = delete;
  THtIdObjectDictionary& operator=(const THtIdObjectDictionary&) = delete;

  int32_t Count() const noexcept { return table_.Count(); }
  void SetCapacity(int32_t capacity) { table_.SetCapacity(capacity); }
  // Count becomes 0; owned objects are freed (from the last slot to the first); then
  // the table is sized for `capacity`.
  void Clear(int32_t capacity = 0) { FreeAll(capacity); }

  // The slot holding id, or the complement of the slot where it would go.
  int32_t IndexOfID(int32_t id) const { return table_.IndexOfKey(id); }

  // True and the stored object when id is present; false and nullptr otherwise.
  bool TryGetValue(int32_t id, T*& obj) const {
    const int32_t p = IndexOfID(id);
    obj = p >= 0 ? table_.Items()[p].Value : nullptr;
    return p >= 0;
  }

  // Inserts obj under id when id is absent and returns its slot (>= 0). When id is
  // present nothing changes and the complement of its slot is returned (negative); an
  // owning dictionary then leaves obj with the caller.
  int32_t AddID(int32_t id, T* obj) requires(!Owns) {
    table_.PrepareInsert();
    const int32_t p = IndexOfID(id);
    if (p >= 0) return ~p;
    return table_.InsertAt(~p, id, obj);
  }
  int32_t AddID(int32_t id, std::unique_ptr<T>&& obj) requires Owns {
    table_.PrepareInsert();
    const int32_t p = IndexOfID(id);
    if (p >= 0) return ~p;
    const int32_t r = table_.InsertAt(~p, id, obj.get());
    obj.release();
    return r;
  }

  // Inserts, or replaces the stored object; an owning dictionary frees a replaced
  // object unless it is obj itself.
  void AddOrSetID(int32_t id, ObjectPtr obj) {
    table_.PrepareInsert();
    const int32_t p = IndexOfID(id);
    if (p < 0) {
      table_.InsertAt(~p, id, Raw(obj));
      Release(obj);
    } else {
      Replace(p, std::move(obj));
    }
  }

  // Removes the entry of id and hands its object out (not freed); nullptr when absent.
  ObjectPtr ExtractID(int32_t id) {
    const int32_t p = IndexOfID(id);
    if (p < 0) return ObjectPtr();
    return ObjectPtr(table_.RemoveAt(p));
  }

  // Removes the entry of id; an owning dictionary frees its object.
  void RemoveID(int32_t id) { ExtractID(id); }

  // The object of the first occupied slot at or after cursor, with cursor set past it;
  // nullptr and cursor = slot count at the end.
  T* NextObject(int32_t& cursor) const noexcept {
    const int32_t p = table_.NextSlot(cursor);
    return p >= 0 ? table_.Items()[p].Value : nullptr;
  }

  // The slot array, for callers that walk or inspect it.
  const Table& Slots() const noexcept { return table_; }

 protected:
  static T* Raw(const ObjectPtr& obj) noexcept {
    if constexpr (Owns)
      return obj.get();
    else
      return obj;
  }
  static void Release(ObjectPtr& obj) noexcept {
    if constexpr (Owns) obj.release();
  }
  // Stores obj in occupied slot p, freeing the previous object when owned and different.
  void Replace(int32_t p, ObjectPtr obj) {
    T*& slot = table_.Items()[p].Value;
    T* old = slot;
    slot = Raw(obj);
    Release(obj);
    if constexpr (Owns) {
      if (old != slot) delete old;
    }
  }
  // Empties the table, sized for capacity, and frees the owned objects in slot order
  // from the last slot to the first. The table is emptied before the first object is
  // freed, so a destructor that looks at the dictionary finds it consistent.
  void FreeAll(int32_t capacity) {
    if constexpr (Owns) {
      std::vector<T*> objects;
      objects.reserve(size_t(table_.Count()));
      const typename Table::Item* items = table_.Items();
      for (int32_t p = table_.Capacity() - 1; p >= 0; --p)
        if (items[p].Key != p) objects.push_back(items[p].Value);
      table_.Reset(capacity);
      for (T* obj : objects) delete obj;
    } else {
      table_.Reset(capacity);
    }
  }

  Table table_;
};

// ---------------------------------------------------------------------------
// Key string -> object; the key string is held inside the stored object.

template <class T, class KeyOf, bool Owns = false>
class THtObjectDictionary : public THtIdObjectDictionary<T, Owns> {
  using Base = THtIdObjectDictionary<T, Owns>;

 public:
  using Base::TryGetValue;
  using typename Base::ObjectPtr;

  explicit THtObjectDictionary(int32_t capacity = 0) : Base(capacity) {}

  static uint32_t Hash(StringView key) noexcept { return KeyOf::Hash(key); }

  // The slot holding an object whose key string equals key (case-sensitive), or the
  // complement of the insertion slot. Stored null objects match no key.
  int32_t FindSlot(uint32_t hash, StringView key) const {
    return this->table_.Probe(int32_t(hash), [key](const typename Base::Table::Item& it) {
      return it.Value != nullptr && KeyOf::Key(*it.Value) == key;
    });
  }
  // FindSlot with the key given as a character range; no string is built.
  int32_t FindSlotPChar(uint32_t hash, const Char* p, int32_t len) const {
    return FindSlot(hash, StringView(p, size_t(len)));
  }

  // Inserts obj under key, or replaces the object stored under an equal key (an owning
  // dictionary frees the replaced one unless it is obj). Returns the slot (>= 0).
  int32_t AddHashed(uint32_t hash, StringView key, ObjectPtr obj) {
    this->table_.PrepareInsert();
    const int32_t p = FindSlot(hash, key);
    if (p >= 0) {
      this->Replace(p, std::move(obj));
      return p;
    }
    const int32_t r = this->table_.InsertAt(~p, int32_t(hash), Base::Raw(obj));
    Base::Release(obj);
    return r;
  }
  int32_t AddObject(StringView key, ObjectPtr obj) {
    return AddHashed(Hash(key), key, std::move(obj));
  }
  // Files obj under its own key string; returns obj. obj must not be null.
  T* Add(ObjectPtr obj) {
    T* raw = Base::Raw(obj);
    const StringView key = KeyOf::Key(*raw);
    AddHashed(Hash(key), key, std::move(obj));
    return raw;
  }

  bool TryGetValue(StringView key, T*& obj) const {
    const int32_t p = FindSlot(Hash(key), key);
    obj = p >= 0 ? this->table_.Items()[p].Value : nullptr;
    return p >= 0;
  }

  // Removes the entry of key and hands its object out; nullptr when absent.
  ObjectPtr ExtractHashed(uint32_t hash, StringView key) {
    const int32_t p = FindSlot(hash, key);
    if (p < 0) return ObjectPtr();
    return ObjectPtr(this->table_.RemoveAt(p));
  }
  ObjectPtr Extract(StringView key) { return ExtractHashed(Hash(key), key); }
  // Removes the entry of key; an owning dictionary frees its object.
  void Remove(StringView key) { Extract(key); }
};

// ---------------------------------------------------------------------------
// Name -> object, through owned name/object pairs.

template <class T, bool Owns = false>
class THtNameObjectPair {
 public:
  static constexpr bool OwnsObject = Owns;
  using ObjectPtr = THtObjectPtr<T, Owns>;

  THtNameObjectPair(String name, ObjectPtr obj) : Name(std::move(name)), obj_(std::move(obj)) {}
  THtNameObjectPair(const THtNameObjectPair&) = delete;
  THtNameObjectPair& operator=(const THtNameObjectPair&) = delete;

  T* Object() const noexcept {
    if constexpr (Owns)
      return obj_.get();
    else
      return obj_;
  }

  String Name;

 private:
  ObjectPtr obj_;
};

template <class T, bool Owns = false>
using THtNameObjectPairKey =
    THtMemberKey<THtNameObjectPair<T, Owns>, &THtNameObjectPair<T, Owns>::Name>;

// A dictionary of name/object pairs hashed with CalcStrHash. It always owns its pairs;
// Owns tells whether the pairs own their objects.
template <class T, bool Owns = false>
class THtStringList
    : public THtObjectDictionary<THtNameObjectPair<T, Owns>, THtNameObjectPairKey<T, Owns>, true> {
  using Base = THtObjectDictionary<THtNameObjectPair<T, Owns>, THtNameObjectPairKey<T, Owns>, true>;

 public:
  using Pair = THtNameObjectPair<T, Owns>;
  using ObjectPtr = THtObjectPtr<T, Owns>;

  explicit THtStringList(int32_t capacity = 0) : Base(capacity) {}

  // Stores a new pair (name, obj); a pair already stored under name is freed, and with
  // it its object when the pairs own their objects. Returns the slot.
  int32_t AddObject(StringView name, ObjectPtr obj) {
    return Base::AddObject(name, std::make_unique<Pair>(String(name), std::move(obj)));
  }
  // The object stored under name, or nullptr.
  T* GetObject(StringView name) const {
    Pair* pair = nullptr;
    return this->TryGetValue(name, pair) ? pair->Object() : nullptr;
  }
  bool Contains(StringView name) const { return this->FindSlot(Base::Hash(name), name) >= 0; }
};

// ---------------------------------------------------------------------------
// ID -> pointer (never owned).

template <class T>
class THtIdPointerDictionary {
 public:
  using Table = THtHashTable<T*>;

  explicit THtIdPointerDictionary(int32_t capacity = 0) : table_(capacity) {}
  virtual ~THtIdPointerDictionary() = default;

  int32_t Count() const noexcept { return table_.Count(); }
  void SetCapacity(int32_t capacity) { table_.SetCapacity(capacity); }
  void Clear(int32_t capacity = 0) { table_.Reset(capacity); }

  // The slot holding id, or the complement of the slot where it would go. The value of a
  // found slot is Slots().Items()[slot].Value.
  int32_t IndexOfID(int32_t id) const { return table_.IndexOfKey(id); }

  // Inserts, or overwrites the pointer of an existing id; returns the slot (>= 0).
  int32_t AddID(int32_t id, T* ptr) {
    table_.PrepareInsert();
    const int32_t p = IndexOfID(id);
    if (p >= 0) {
      table_.Items()[p].Value = ptr;
      return p;
    }
    return table_.InsertAt(~p, id, ptr);
  }
  void AddOrSetID(int32_t id, T* ptr) { AddID(id, ptr); }

  const Table& Slots() const noexcept { return table_; }

 protected:
  Table table_;
};

// Key string -> pointer; the key string is held inside the pointed-to record.
template <class T, class KeyOf>
class THtPointerDictionary : public THtIdPointerDictionary<T> {
  using Base = THtIdPointerDictionary<T>;

 public:
  explicit THtPointerDictionary(int32_t capacity = 0) : Base(capacity) {}

  static uint32_t Hash(StringView key) noexcept { return KeyOf::Hash(key); }

  int32_t FindSlot(uint32_t hash, StringView key) const {
    return this->table_.Probe(int32_t(hash), [key](const typename Base::Table::Item& it) {
      return it.Value != nullptr && KeyOf::Key(*it.Value) == key;
    });
  }
  int32_t FindSlotPChar(uint32_t hash, const Char* p, int32_t len) const {
    return FindSlot(hash, StringView(p, size_t(len)));
  }

  // Inserts ptr under key, or overwrites the pointer stored under an equal key.
  int32_t AddHashed(uint32_t hash, StringView key, T* ptr) {
    this->table_.PrepareInsert();
    const int32_t p = FindSlot(hash, key);
    if (p >= 0) {
      this->table_.Items()[p].Value = ptr;
      return p;
    }
    return this->table_.InsertAt(~p, int32_t(hash), ptr);
  }

  bool TryGetValue(StringView key, T*& ptr) const {
    const int32_t p = FindSlot(Hash(key), key);
    ptr = p >= 0 ? this->table_.Items()[p].Value : nullptr;
    return p >= 0;
  }
  // TryGetValue with the key given as a character range; no string is built.
  bool TryGetValuePChar(const Char* p, int32_t len, T*& ptr) const {
    return TryGetValue(StringView(p, size_t(len)), ptr);
  }
};

// ---------------------------------------------------------------------------
// Records hashed and compared by the caller (row de-duplication and the like).
// Traits is a (possibly stateful) function object type with
//   uint32_t Hash(const T& rec) const;
//   bool Equals(const T& stored, const T& given) const;

template <class T, class Traits>
class THtVirtualDictionary : public THtIdPointerDictionary<T> {
  using Base = THtIdPointerDictionary<T>;

 public:
  explicit THtVirtualDictionary(Traits traits = Traits()) : Base(0), traits_(std::move(traits)) {}

  const Traits& GetTraits() const noexcept { return traits_; }

  // The slot of a stored record equal to rec, or the complement of the insertion slot.
  int32_t FindSlot(uint32_t hash, const T& rec) const {
    return this->table_.Probe(int32_t(hash), [this, &rec](const typename Base::Table::Item& it) {
      return traits_.Equals(*it.Value, rec);
    });
  }
  // Inserts rec, or overwrites an equal stored record pointer with rec; returns the slot.
  int32_t Add(T* rec) {
    this->table_.PrepareInsert();
    const uint32_t hash = traits_.Hash(*rec);
    const int32_t p = FindSlot(hash, *rec);
    if (p >= 0) {
      this->table_.Items()[p].Value = rec;
      return p;
    }
    return this->table_.InsertAt(~p, int32_t(hash), rec);
  }
  // The stored record equal to rec, or nullptr.
  T* Find(const T& rec) const {
    const int32_t p = FindSlot(traits_.Hash(rec), rec);
    return p >= 0 ? this->table_.Items()[p].Value : nullptr;
  }

 private:
  Traits traits_;
};

// ---------------------------------------------------------------------------
// A set of integers, each with a 32-bit word. With Scramble the integers are mixed
// (ScrambleInteger) before they become keys, which spreads clustered values.

class TShaIntegerBox {
 public:
  using Table = THtHashTable<uint32_t>;

  TShaIntegerBox() = default;
  TShaIntegerBox(int32_t capacity, bool scramble) { Init(capacity, scramble); }

  // Empties the box, sets Scramble and sizes it for `capacity` values.
  void Init(int32_t capacity, bool scramble);
  // Inserts value when it is not present (its word 0); returns the value's slot.
  int32_t Add(int32_t value);
  // True and the value's word when value is present.
  bool Find(int32_t value, uint32_t& data) const;

  int32_t Count() const noexcept { return table_.Count(); }
  bool Scramble() const noexcept { return scramble_; }
  // The stored key of value.
  int32_t KeyOf(int32_t value) const noexcept {
    return scramble_ ? int32_t(ScrambleInteger(uint32_t(value))) : value;
  }
  const Table& Slots() const noexcept { return table_; }
  Table& Slots() noexcept { return table_; }

 private:
  Table table_;
  bool scramble_ = false;
};

}  // namespace ht
