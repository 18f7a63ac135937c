/*
 * Keeps a node's attributes as a sorted array of name and value pairs and looks them up by
 * bisection. Find yields either the first match or the place to insert, and the lookups and
 * changes by name build on that result, so the order given by the two comparison functions must
 * hold whenever it runs. The entries live either in the list's own block or in a separate array;
 * Reserve moves them from the first to the second, and BlockBytes and the destructor must agree
 * with it on which memory is whose.
 */
#include "core/nodes/attributes.h"

#include <algorithm>
#include <cstring>

#include "core/base/exception.h"
#include "core/base/str_utils.h"

namespace ht {

namespace {

// Plain code-unit order, in one pass: <0, 0, >0.
inline int CompareExact(StringView A, StringView B) noexcept {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i)
    if (A[i] != B[i]) return A[i] < B[i] ? -1 : 1;
  return A.size() < B.size() ? -1 : (A.size() == B.size() ? 0 : 1);
}

// The name order of a case-insensitive list (see the class comment).
inline int CompareFolded(StringView A, StringView B) noexcept {
  if (A.empty() || B.empty()) return A.empty() ? (B.empty() ? 0 : -1) : 1;
  const Char fa = AsciiLowerChar(A[0]), fb = AsciiLowerChar(B[0]);
  if (fa != fb) return fa < fb ? -1 : 1;
  const size_t n = std::min(A.size(), B.size());
  // The first characters already match when folded, so the scan starts at 1. Folding to capitals
  // matters for the characters between "Z" and "a": in "a_b" against "ab" the code 95 of "_" meets
  // 66 for "B", so "a_b" comes after; folded to small letters it would meet 98 and come before.
  for (size_t i = 1; i < n; ++i) {
    if (A[i] == B[i]) continue;  // equal characters need no folding
    const Char ca = AsciiUpperChar(A[i]), cb = AsciiUpperChar(B[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return A.size() < B.size() ? -1 : (A.size() == B.size() ? 0 : 1);
}

// Bisection for the first entry not before Name in the order Compare gives.
template <typename TCompare>
bool Bisect(THtAttributeArray List, StringView Name, int32_t& Index, TCompare Compare) noexcept {
  int32_t lo = 0, hi = int32_t(List.size()) - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) >> 1;
    const int c = Compare(List[size_t(mid)].Name.Text(), Name);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // A match does not end the search: hi moves below it, so lo ends on the first of equal
      // names. With a, b, b, c and Name b, mid 1 matches and hi becomes 0, then mid 0 is before
      // Name and lo becomes 1, which is the Index returned.
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

}  // namespace

int THtAttributes::CompareNames(StringView A, StringView B, bool ACaseSensitive) noexcept {
  return ACaseSensitive ? CompareExact(A, B) : CompareFolded(A, B);
}

// =================================================================================
// Storage

std::unique_ptr<THtAttributes> THtAttributes::CreateOutsideArena(bool ACaseSensitive,
                                                                 size_t Capacity) {
  if (Capacity == 0) return std::make_unique<THtAttributes>(ACaseSensitive);
  if (Capacity > kMaxCapacity) throw std::bad_alloc();
  const size_t bytes = kHeadBytes + Capacity * sizeof(THtAttribute);
  THtNodeArena* arena = THtNodeArena::Current();
  void* p = arena ? arena->Allocate(bytes) : ::operator new(bytes);
  return std::unique_ptr<THtAttributes>(InRoom(p, ACaseSensitive, Capacity));
}

void* THtAttributes::operator new(size_t Size) {
  THtNodeArena* arena = THtNodeArena::Current();
  return arena ? arena->Allocate(Size) : ::operator new(Size);
}

void THtAttributes::operator delete(THtAttributes* P, std::destroying_delete_t) noexcept {
  // A list is placed in the arena it keeps (both are the current one when it is made).
  THtNodeArena* arena = P->Arena();
  // Must be read before the destructor ends the object: it depends on the flags and on a note kept
  // behind FSpill.
  const size_t bytes = P->BlockBytes();
  P->~THtAttributes();
  if (arena)
    arena->Free(P, bytes);
  else
    ::operator delete(P);
}

size_t THtAttributes::BlockBytes() const noexcept {
  if (FInRoom) return kHeadBytes + size_t(FCapacity) * sizeof(THtAttribute);
  if (FSpilledRoom) {
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const char*>(this) + sizeof(THtAttributes), sizeof bytes);
    return bytes;
  }
  return sizeof(THtAttributes);
}

THtAttributes::~THtAttributes() {
  DestroyItems();
  // Entries in the room go with the list's block, so only an array of its own is freed here. Its
  // size is taken from FCapacity, which must therefore match what Reserve allocated.
  if (!FInRoom && FSpill) {
    if (THtNodeArena* a = Arena())
      a->Free(FSpill, size_t(FCapacity) * sizeof(THtAttribute));
    else
      ::operator delete(FSpill);
  }
}

void THtAttributes::DestroyItems() noexcept {
  THtAttribute* items = Items();
  for (uint32_t i = 0; i < FCount; ++i) items[i].~THtAttribute();
  FCount = 0;
}

void THtAttributes::Clear() noexcept {
  DestroyItems();
}

void THtAttributes::Reserve(size_t N) {
  if (N <= FCapacity) return;
  if (N > kMaxCapacity) throw std::bad_alloc();
  THtNodeArena* arena = Arena();
  const size_t bytes = N * sizeof(THtAttribute);
  auto* items = static_cast<THtAttribute*>(arena ? arena->Allocate(bytes) : ::operator new(bytes));
  THtAttribute* old = Items();
  for (uint32_t i = 0; i < FCount; ++i) {
    ::new (items + i) THtAttribute(std::move(old[i]));
    old[i].~THtAttribute();
  }
  if (FInRoom) {
    // The room is left behind: its end goes back to the arena where it can, and
    // what the block then holds is noted after FSpill for freeing it.
    size_t block = BlockBytes();
    if (arena) block = arena->Shrink(this, block, sizeof(THtAttributes));
    FInRoom = 0;
    if (block > sizeof(THtAttributes)) {
      const uint32_t b = uint32_t(block);
      std::memcpy(reinterpret_cast<char*>(this) + sizeof(THtAttributes), &b, sizeof b);
      FSpilledRoom = 1;
    }
  } else if (old) {
    if (arena)
      arena->Free(old, size_t(FCapacity) * sizeof(THtAttribute));
    else
      ::operator delete(old);
  }
  // Must follow the move of the entries: in a list with room FSpill occupies the same bytes as the
  // start of the first entry, so setting it earlier would overwrite that entry.
  FSpill = items;
  FCapacity = uint32_t(N) & kMaxCapacity;
}

void THtAttributes::InsertAt(size_t Index, THtAttribute&& Entry) {
  NoteCountedName(Entry.Name);
  // Doubling makes the capacities run 1, 2, 4, 8 from an empty list; past kMaxCapacity Reserve
  // throws before an entry is moved.
  if (FCount == FCapacity) Reserve(std::max<size_t>(size_t(FCapacity) * 2, 1));
  THtAttribute* items = Items();
  if (Index == FCount) {
    ::new (items + Index) THtAttribute(std::move(Entry));
  } else {
    ::new (items + FCount) THtAttribute(std::move(items[FCount - 1]));
    // The slot past the end is raw memory, so the last entry was constructed there and only the
    // others are move-assigned. Inserting at 1 among 4 entries: entry 3 goes to slot 4, then 2 and
    // 1 go to slots 3 and 2, and slot 1 takes Entry.
    std::move_backward(items + Index, items + FCount - 1, items + FCount);
    items[Index] = std::move(Entry);
  }
  ++FCount;
}

void THtAttributes::EraseAt(size_t Index) noexcept {
  THtAttribute* items = Items();
  // Closes the gap by moving the later entries down one, which keeps the order; the moved-from
  // last slot is then destroyed.
  std::move(items + Index + 1, items + FCount, items + Index);
  items[--FCount].~THtAttribute();
}

// =================================================================================
// Lookups

bool THtAttributes::Find(StringView AttrName, int32_t& Index) const noexcept {
  Index = 0;
  if (AttrName.empty() || FCount == 0) return false;
  return CaseSensitive ? Bisect(List(), AttrName, Index, CompareExact)
                       : Bisect(List(), AttrName, Index, CompareFolded);
}

int32_t THtAttributes::Indexof(StringView AttrName) const noexcept {
  int32_t i;
  return Find(AttrName, i) ? i : -1;
}

// The pointer leads into the entry array, so it may be used only until the list is next changed.
const THtText* THtAttributes::FindValue(StringView Name) const noexcept {
  int32_t i;
  return Find(Name, i) ? &Items()[i].Value : nullptr;
}

String THtAttributes::GetAttribute(StringView Name) const {
  const THtText* v = FindValue(Name);
  return v ? v->ToString() : String();
}

const THtAttribute& THtAttributes::At(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return Items()[Index];
}

PHtAttribute THtAttributes::GetItem(int32_t Index) {
  return &At(Index);
}
const String& THtAttributes::GetName(int32_t Index) const {
  return At(Index).Name.Text();
}
const THtText& THtAttributes::GetValue(int32_t Index) const {
  return At(Index).Value;
}
void THtAttributes::SetValue(int32_t Index, StringView Value) {
  At(Index).Value.Assign(Value, Arena());
}
Char* THtAttributes::ResizeValue(int32_t Index, size_t Size) {
  return At(Index).Value.Resize(Size, Arena());
}
void THtAttributes::TruncateValue(int32_t Index, size_t Size) {
  THtText& v = At(Index).Value;
  v.Truncate(Size);
  v.ShrinkToFit();
}

THtName THtAttributes::StoredName(StringView AttrName, bool KeepCase) const {
  if (KeepCase || CaseSensitive) return THtName(AttrName);
  // Names are short: folded on the stack.
  Char buf[64];
  if (AttrName.size() <= std::size(buf)) {
    for (size_t i = 0; i < AttrName.size(); ++i) buf[i] = AsciiLowerChar(AttrName[i]);
    return THtName(StringView(buf, AttrName.size()));
  }
  return THtName(AsciiLower(AttrName));
}

void THtAttributes::Add(StringView AttrName, StringView AttrValue, bool KeepCase) {
  int32_t i;
  Find(AttrName, i);
  InsertAt(size_t(i), THtAttribute{StoredName(AttrName, KeepCase), THtText(AttrValue, Arena())});
}

bool THtAttributes::SetAttribute(StringView Name, StringView Value, bool KeepCase) {
  int32_t i;
  if (Find(Name, i)) {
    THtText& v = Items()[i].Value;
    if (v == Value) return false;
    v.Assign(Value, Arena());
    return true;
  }
  InsertAt(size_t(i), THtAttribute{StoredName(Name, KeepCase), THtText(Value, Arena())});
  return true;
}

void THtAttributes::CopyFrom(const THtAttributes& Source) {
  if (&Source == this) return;
  CaseSensitive = Source.CaseSensitive;
  // The old entries go before Reserve, which then has nothing to move. The source's order holds
  // here too because CaseSensitive was copied, so the entries are appended without a search.
  DestroyItems();
  Reserve(Source.FCount);
  THtNodeArena* arena = Arena();
  THtAttribute* items = Items();
  for (const THtAttribute& a : Source.List()) {
    ::new (items + FCount) THtAttribute{a.Name, THtText(a.Value, arena)};
    NoteCountedName(items[FCount].Name);
    // Counted only once constructed, so if copying a value throws, the destructor meets no
    // half-made entry.
    ++FCount;
  }
}

void THtAttributes::ClearAttr(StringView Name) {
  int32_t i;
  if (Find(Name, i)) EraseAt(size_t(i));
}

}  // namespace ht
