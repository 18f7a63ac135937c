#include "script/script_containers.h"

#include <algorithm>

#include "script/script_host.h"
#include "script/script_objects.h"
#include "script/script_parser.h"

HT_REFLECT_DEFINE(ht::TScriptBits) {
  c.Property(u"Size", &ht::TScriptBits::Size, &ht::TScriptBits::SetSize);
  c.IndexedProperty(u"Bits", &ht::TScriptBits::Get, &ht::TScriptBits::Put).Default();
  c.Method(u"OpenBit", &ht::TScriptBits::OpenBit);
}

HT_REFLECT_DEFINE(ht::TScriptList) {
  c.Method(u"Add", &ht::TScriptList::Add, {u"Item"});
  c.Method(u"Insert", &ht::TScriptList::Insert, {u"Index", u"Item"});
  c.Method(u"Delete", &ht::TScriptList::Delete, {u"Index"});
  c.Method(u"Remove", &ht::TScriptList::Remove, {u"Item"});
  c.Method(u"IndexOf", &ht::TScriptList::IndexOf, {u"Item"});
  c.Method(u"Exchange", &ht::TScriptList::Exchange, {u"Index1", u"Index2"});
  c.Method(u"Move", &ht::TScriptList::Move, {u"CurIndex", u"NewIndex"});
  c.Method(u"Clear", &ht::TScriptList::Clear);
  c.Method(u"First", &ht::TScriptList::First);
  c.Method(u"Last", &ht::TScriptList::Last);
  c.Property(u"Count", &ht::TScriptList::Count, &ht::TScriptList::SetCount);
  c.IndexedProperty(u"Items", &ht::TScriptList::Get, &ht::TScriptList::Put).Default();
}

HT_REFLECT_DEFINE(ht::TScriptObjectList) {
  c.Field(u"OwnsObjects", &ht::TScriptObjectList::OwnsObjects);
}

HT_REFLECT_DEFINE(ht::TScriptOrderedList) {
  c.Method(u"Push", &ht::TScriptOrderedList::Push, {u"AObject"});
  c.Method(u"Pop", &ht::TScriptOrderedList::Pop);
  c.Method(u"Peek", &ht::TScriptOrderedList::Peek);
  c.Method(u"AtLeast", &ht::TScriptOrderedList::AtLeast, {u"ACount"});
  c.Property(u"Count", &ht::TScriptOrderedList::Count);
  c.Field(u"OwnsObjects", &ht::TScriptOrderedList::OwnsObjects);
}
HT_REFLECT_DEFINE(ht::TScriptObjectStack) {}
HT_REFLECT_DEFINE(ht::TScriptObjectQueue) {}

HT_REFLECT_DEFINE(ht::TScriptCollectionItem) {
  c.Field(u"ID", &ht::TScriptCollectionItem::ID);
  c.Field(u"DisplayName", &ht::TScriptCollectionItem::DisplayName);
  c.Field(u"Value", &ht::TScriptCollectionItem::Value);
  c.Property(u"Index", &ht::TScriptCollectionItem::Index, &ht::TScriptCollectionItem::SetIndex);
  c.Property(u"Collection", &ht::TScriptCollectionItem::Collection);
}

HT_REFLECT_DEFINE(ht::TScriptCollection) {
  c.Method(u"Add", &ht::TScriptCollection::Add);
  c.Method(u"Insert", &ht::TScriptCollection::Insert, {u"Index"});
  c.Method(u"Delete", &ht::TScriptCollection::Delete, {u"Index"});
  c.Method(u"Clear", &ht::TScriptCollection::Clear);
  c.Method(u"FindItemID", &ht::TScriptCollection::FindItemID, {u"ID"});
  c.Property(u"Count", &ht::TScriptCollection::Count);
  c.IndexedProperty(u"Items", &ht::TScriptCollection::Get).Default();
}

HT_REFLECT_DEFINE(ht::TScriptComponent) {
  c.Field(u"Name", &ht::TScriptComponent::Name);
  c.Field(u"Tag", &ht::TScriptComponent::Tag);
  c.Property(u"Owner", &ht::TScriptComponent::Owner);
  c.Property(u"ComponentCount", &ht::TScriptComponent::ComponentCount);
  c.IndexedProperty(u"Components", &ht::TScriptComponent::Component);
  c.Method(u"FindComponent", &ht::TScriptComponent::FindComponent, {u"AName"});
}

namespace ht {

namespace {

[[noreturn]] void IndexError(int32_t index) {
  throw EHtScriptException(u"List index out of bounds (" + IntToStr(index) + u")");
}

bool SameItem(const Variant& a, const Variant& b) {
  if (a.VarType() != b.VarType()) return false;
  if (a.IsEmptyOrNull()) return true;
  if (a.IsArray()) return Variant::Identical(a, b);
  return VarEquals(a, b);
}

}  // namespace

// --- TBits ------------------------------------------------------------------

void TScriptBits::SetSize(int32_t n) {
  if (n < 0 || n > kMaxBits) throw EHtScriptException(u"Bits index out of range");
  bits_.resize(size_t(n));
}

bool TScriptBits::Get(int32_t index) const {
  if (index < 0 || index >= kMaxBits) throw EHtScriptException(u"Bits index out of range");
  return index < Size() && bits_[size_t(index)];
}

void TScriptBits::Put(int32_t index, bool value) {
  if (index < 0 || index >= kMaxBits) throw EHtScriptException(u"Bits index out of range");
  if (index >= Size()) SetSize(index + 1);
  bits_[size_t(index)] = value;
}

int32_t TScriptBits::OpenBit() const {
  for (size_t i = 0; i < bits_.size(); ++i)
    if (!bits_[i]) return int32_t(i);
  return Size();
}

// --- TList ------------------------------------------------------------------

void TScriptList::Check(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

int32_t TScriptList::Add(const Variant& item) {
  items_.push_back(item);
  return Count() - 1;
}

void TScriptList::Insert(int32_t index, const Variant& item) {
  if (index != Count()) Check(index);
  items_.insert(items_.begin() + index, item);
}

void TScriptList::Delete(int32_t index) {
  Check(index);
  items_.erase(items_.begin() + index);
}

int32_t TScriptList::Remove(const Variant& item) {
  const int32_t at = IndexOf(item);
  if (at >= 0) Delete(at);
  return at;
}

int32_t TScriptList::IndexOf(const Variant& item) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameItem(items_[size_t(i)], item)) return i;
  return -1;
}

void TScriptList::Exchange(int32_t i, int32_t j) {
  Check(i);
  Check(j);
  std::swap(items_[size_t(i)], items_[size_t(j)]);
}

void TScriptList::Move(int32_t from, int32_t to) {
  if (from == to) return;
  Check(from);
  Check(to);
  Variant v = std::move(items_[size_t(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(v));
}

void TScriptList::SetCount(int32_t n) {
  if (n < 0 || n > (1 << 24))
    throw EHtScriptException(u"List count out of bounds (" + IntToStr(n) + u")");
  items_.resize(size_t(n));
}

Variant TScriptList::Get(int32_t index) const {
  Check(index);
  return items_[size_t(index)];
}

void TScriptList::Put(int32_t index, const Variant& item) {
  Check(index);
  items_[size_t(index)] = item;
}

// --- stacks and queues --------------------------------------------------------

void TScriptOrderedList::Empty() const {
  throw EHtScriptException(queue_ ? u"Queue is empty" : u"Stack is empty");
}

Variant TScriptOrderedList::Push(const Variant& item) {
  items_.push_back(item);
  return item;
}

Variant TScriptOrderedList::Pop() {
  if (items_.empty()) Empty();
  Variant v;
  if (queue_) {
    v = std::move(items_.front());
    items_.pop_front();
  } else {
    v = std::move(items_.back());
    items_.pop_back();
  }
  return v;
}

Variant TScriptOrderedList::Peek() const {
  if (items_.empty()) Empty();
  return queue_ ? items_.front() : items_.back();
}

// --- TCollection ----------------------------------------------------------------

TScriptCollectionItem::~TScriptCollectionItem() {
  ScriptObjects::Forget(this);
}

int32_t TScriptCollectionItem::Index() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == this) return int32_t(i);
  return -1;
}

void TScriptCollectionItem::SetIndex(int32_t index) {
  const int32_t cur = Index();
  if (cur < 0 || cur == index) return;
  auto& items = collection_->items_;
  collection_->Check(index);
  auto self = std::move(items[size_t(cur)]);
  items.erase(items.begin() + cur);
  items.insert(items.begin() + index, std::move(self));
}

TScriptCollection::~TScriptCollection() {
  Clear();
}

void TScriptCollection::Check(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

TScriptCollectionItem* TScriptCollection::Insert(int32_t index) {
  if (index != Count()) Check(index);
  auto item = std::make_unique<TScriptCollectionItem>();
  item->collection_ = this;
  item->ID = nextId_++;
  TScriptCollectionItem* raw = item.get();
  items_.insert(items_.begin() + index, std::move(item));
  return raw;
}

void TScriptCollection::Delete(int32_t index) {
  Check(index);
  items_.erase(items_.begin() + index);
}

void TScriptCollection::Clear() {
  while (!items_.empty()) items_.pop_back();
}

TScriptCollectionItem* TScriptCollection::FindItemID(int32_t id) const {
  for (const auto& item : items_)
    if (item->ID == id) return item.get();
  return nullptr;
}

TScriptCollectionItem* TScriptCollection::Get(int32_t index) const {
  Check(index);
  return items_[size_t(index)].get();
}

// --- TComponent -----------------------------------------------------------------

TScriptComponent::TScriptComponent(TScriptComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TScriptComponent::~TScriptComponent() {
  if (owner_) std::erase(owner_->components_, this);
  for (TScriptComponent* child : components_) child->owner_ = nullptr;
}

TScriptComponent* TScriptComponent::Component(int32_t index) const {
  if (index < 0 || index >= ComponentCount()) IndexError(index);
  return components_[size_t(index)];
}

TScriptComponent* TScriptComponent::FindComponent(const String& name) const {
  for (TScriptComponent* c : components_)
    if (SameTextAscii(c->Name, name)) return c;
  return nullptr;
}

// --- registration ------------------------------------------------------------------

namespace {

template <class L>
std::unique_ptr<THtScriptEnumerator> ListEnumerator(const ReflectObject& obj) {
  struct Enumerator : THtScriptEnumerator {
    L* list = nullptr;
    int32_t index = -1;
    bool Next() override { return ++index < list->Count(); }
    void GetCurrent(Variant& v) override {
      if constexpr (std::is_same_v<L, TScriptCollection>)
        v = ObjecttoVariant(list->Get(index));
      else
        v = list->Get(index);
    }
  };
  auto e = std::make_unique<Enumerator>();
  e->list = obj.As<L>();
  if (!e->list) throw EHtScriptException(u"Invalid class typecast");
  return e;
}

}  // namespace

void RegisterContainerClasses(THtScriptGlobal* g) {
  g->RegisterHostClass(Reflect::ClassOf<TScriptBits>(), u"TBits");
  RegisterClass<TScriptBits>(*g, u"Create()", [] { return new TScriptBits(); });

  g->RegisterHostClass(Reflect::ClassOf<TScriptList>(), u"TList")->EnumeratorClass =
      ListEnumerator<TScriptList>;
  RegisterClass<TScriptList>(*g, u"Create()", [] { return new TScriptList(); });
  g->RegisterHostClass(Reflect::ClassOf<TScriptObjectList>(), u"TObjectList");
  RegisterClass<TScriptObjectList>(*g, u"Create(AOwnsObjects: boolean = true)", [](bool owns) {
    auto* l = new TScriptObjectList();
    l->OwnsObjects = owns;
    return l;
  });

  g->RegisterHostClass(Reflect::ClassOf<TScriptOrderedList>(), u"TOrderedList");
  g->RegisterHostClass(Reflect::ClassOf<TScriptObjectStack>(), u"TObjectStack");
  RegisterClass<TScriptObjectStack>(*g, u"Create()", [] { return new TScriptObjectStack(); });
  g->RegisterHostClass(Reflect::ClassOf<TScriptObjectQueue>(), u"TObjectQueue");
  RegisterClass<TScriptObjectQueue>(*g, u"Create()", [] { return new TScriptObjectQueue(); });

  g->RegisterHostClass(Reflect::ClassOf<TScriptCollectionItem>(), u"TCollectionItem");
  g->RegisterHostClass(Reflect::ClassOf<TScriptCollection>(), u"TCollection")->EnumeratorClass =
      ListEnumerator<TScriptCollection>;
  RegisterClass<TScriptCollection>(*g, u"Create(ItemClass: TObject = nil)",
                                   [](Variant) { return new TScriptCollection(); });

  g->RegisterHostClass(Reflect::ClassOf<TScriptComponent>(), u"TComponent");
  RegisterClass<TScriptComponent>(*g, u"Create(AOwner: TObject)", [](TScriptComponent* owner) {
    return new TScriptComponent(owner);
  });
}

}  // namespace ht
