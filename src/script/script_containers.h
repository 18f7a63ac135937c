// Container classes of the built-in library, as scripts see them.
//
// TBits (C++ TScriptBits): Create(); Size (read/write, at most 16M bits), the
//   default Bits[Index] (reading past Size gives False, writing grows Size),
//   OpenBit: the first False bit (Size when there is none).
// TList (TScriptList): Create(); any values (mostly objects): Add(Item): Integer,
//   Insert(Index, Item), Delete(Index), Remove(Item): Integer, IndexOf(Item),
//   Exchange(I, J), Move(From, To), Clear, First, Last, Count (read/write) and the
//   default Items[Index]. "for x in List" walks the items.
// TObjectList (TScriptObjectList): a TList with OwnsObjects. Objects a script
//   creates belong to its program and die with it, so the flag is kept for
//   scripts that set it but never frees an object twice.
// TObjectStack / TObjectQueue: Push(Item), Pop, Peek, Count, AtLeast(N); Pop and
//   Peek of an empty one raise "Stack is empty" / "Queue is empty".
// TCollection (TScriptCollection): Create(ItemClass) (ItemClass is accepted and
//   not used: every item is a TCollectionItem); Add: TCollectionItem, Insert(Index),
//   Delete(Index), Clear, FindItemID(ID), Count and the default Items[Index]. The
//   collection owns its items. TCollectionItem: ID, Index (read/write: moves the
//   item), DisplayName, Value (a free value slot) and Collection.
// TComponent (TScriptComponent): Create(AOwner); Name, Tag, Owner, ComponentCount,
//   Components[Index], FindComponent(Name). The owner lists its components; it
//   does not free them (their program does).
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/values/reflect.h"
#include "core/values/variant.h"

namespace ht {

class TScriptBits {
 public:
  static constexpr int32_t kMaxBits = 1 << 24;
  int32_t Size() const { return int32_t(bits_.size()); }
  void SetSize(int32_t n);
  bool Get(int32_t index) const;
  void Put(int32_t index, bool value);
  int32_t OpenBit() const;

 private:
  std::vector<bool> bits_;
};

class TScriptList {
 public:
  virtual ~TScriptList() = default;
  int32_t Add(const Variant& item);
  void Insert(int32_t index, const Variant& item);
  void Delete(int32_t index);
  int32_t Remove(const Variant& item);
  int32_t IndexOf(const Variant& item) const;
  void Exchange(int32_t i, int32_t j);
  void Move(int32_t from, int32_t to);
  void Clear() { items_.clear(); }
  Variant First() const { return Get(0); }
  Variant Last() const { return Get(Count() - 1); }
  int32_t Count() const { return int32_t(items_.size()); }
  void SetCount(int32_t n);
  Variant Get(int32_t index) const;
  void Put(int32_t index, const Variant& item);

 private:
  void Check(int32_t index) const;
  std::vector<Variant> items_;
};

class TScriptObjectList : public TScriptList {
 public:
  bool OwnsObjects = true;
};

// A stack (Queue false) or a queue of values.
class TScriptOrderedList {
 public:
  explicit TScriptOrderedList(bool queue) : queue_(queue) {}
  virtual ~TScriptOrderedList() = default;
  Variant Push(const Variant& item);
  Variant Pop();
  Variant Peek() const;
  int32_t Count() const { return int32_t(items_.size()); }
  bool AtLeast(int32_t n) const { return Count() >= n; }
  bool OwnsObjects = false;

 private:
  [[noreturn]] void Empty() const;
  bool queue_;
  std::deque<Variant> items_;
};

class TScriptObjectStack : public TScriptOrderedList {
 public:
  TScriptObjectStack() : TScriptOrderedList(false) {}
};

class TScriptObjectQueue : public TScriptOrderedList {
 public:
  TScriptObjectQueue() : TScriptOrderedList(true) {}
};

class TScriptCollection;

class TScriptCollectionItem {
 public:
  virtual ~TScriptCollectionItem();
  int32_t ID = 0;
  String DisplayName;
  Variant Value;
  TScriptCollection* Collection() const { return collection_; }
  int32_t Index() const;
  void SetIndex(int32_t index);

 private:
  friend class TScriptCollection;
  TScriptCollection* collection_ = nullptr;
};

class TScriptCollection {
 public:
  TScriptCollection() = default;
  TScriptCollection(const TScriptCollection&) = delete;
  TScriptCollection& operator=(const TScriptCollection&) = delete;
  virtual ~TScriptCollection();
  TScriptCollectionItem* Add() { return Insert(Count()); }
  TScriptCollectionItem* Insert(int32_t index);
  void Delete(int32_t index);
  void Clear();
  TScriptCollectionItem* FindItemID(int32_t id) const;
  int32_t Count() const { return int32_t(items_.size()); }
  TScriptCollectionItem* Get(int32_t index) const;

 private:
  friend class TScriptCollectionItem;
  void Check(int32_t index) const;
  std::vector<std::unique_ptr<TScriptCollectionItem>> items_;
  int32_t nextId_ = 0;
};

class TScriptComponent {
 public:
  explicit TScriptComponent(TScriptComponent* owner = nullptr);
  TScriptComponent(const TScriptComponent&) = delete;
  TScriptComponent& operator=(const TScriptComponent&) = delete;
  virtual ~TScriptComponent();
  String Name;
  int64_t Tag = 0;
  TScriptComponent* Owner() const { return owner_; }
  int32_t ComponentCount() const { return int32_t(components_.size()); }
  TScriptComponent* Component(int32_t index) const;
  TScriptComponent* FindComponent(const String& name) const;

 private:
  TScriptComponent* owner_ = nullptr;
  std::vector<TScriptComponent*> components_;
};

class THtScriptGlobal;
// Registers the classes above (with their enumerators) in the library.
void RegisterContainerClasses(THtScriptGlobal* global);

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::TScriptBits, void);
HT_REFLECT_CLASS_DECL(ht::TScriptList, void);
HT_REFLECT_CLASS_DECL(ht::TScriptObjectList, ht::TScriptList);
HT_REFLECT_CLASS_DECL(ht::TScriptOrderedList, void);
HT_REFLECT_CLASS_DECL(ht::TScriptObjectStack, ht::TScriptOrderedList);
HT_REFLECT_CLASS_DECL(ht::TScriptObjectQueue, ht::TScriptOrderedList);
HT_REFLECT_CLASS_DECL(ht::TScriptCollectionItem, void);
HT_REFLECT_CLASS_DECL(ht::TScriptCollection, void);
HT_REFLECT_CLASS_DECL(ht::TScriptComponent, void);
