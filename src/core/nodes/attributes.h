// The attribute list of a node (THtAttributes): name and value pairs kept sorted by
// name and searched by bisection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "core/base/string.h"
#include "core/nodes/node_arena.h"
#include "core/nodes/node_name.h"
#include "core/nodes/node_text.h"

namespace ht {

class TFastString;
class TFastRawString;

struct THtAttribute {
  // Interned: the names of a document are shared by its attributes.
  THtName Name;
  // In the arena of the list (or of the parser that gathers entries for one).
  THtText Value;
};
using PHtAttribute = THtAttribute*;
// The entries of an attribute list, in list order.
using THtAttributeArray = std::span<const THtAttribute>;

// The sorted attribute list of a node, searched by bisection.
//
// Entries are sorted by name. In a case-sensitive list (XML) the order is the plain
// code-unit order. In a case-insensitive list (HTML) names are compared first by
// their first character with A-Z folded to a-z, then, when those are equal, as whole
// names with a-z folded to A-Z; so "_id" sorts before "id" while "a_b" sorts after
// "ab". Every name added to a case-insensitive list is stored with A-Z folded to
// a-z. Duplicate names arise only through Add; lookups find the first of them. An
// empty name sorts first and is never found.
//
// A list and its entries are placed in the arena current when it is made (see
// THtNodeArena; the general heap when there is none), and so are its values. A list
// made by Create keeps its first entries in the same block as itself, right after
// it, so a tree builder that knows a tag's attributes places them with the list in
// one allocation; only a list that outgrows that room gets an array of its own.
class THtAttributes {
 public:
  explicit THtAttributes(bool ACaseSensitive = false) noexcept
      : FArena(THtNodeArena::Current()), CaseSensitive(ACaseSensitive) {}
  // A new list with room for Capacity entries in its own block (placed in the
  // current arena inline, the builders' case).
  static std::unique_ptr<THtAttributes> Create(bool ACaseSensitive, size_t Capacity) {
    THtNodeArena* arena = THtNodeArena::Current();
    if (!arena || Capacity == 0 || Capacity > kMaxCapacity)
      return CreateOutsideArena(ACaseSensitive, Capacity);
    return std::unique_ptr<THtAttributes>(InRoom(
        arena->Allocate(kHeadBytes + Capacity * sizeof(THtAttribute)), ACaseSensitive, Capacity));
  }
  ~THtAttributes();
  // A list is copied into an arena: CopyFrom.
  THtAttributes(const THtAttributes&) = delete;
  THtAttributes& operator=(const THtAttributes&) = delete;

  // Lists made with new are placed in the current arena; delete frees a list made
  // either way.
  static void* operator new(size_t Size);
  static void operator delete(THtAttributes* P, std::destroying_delete_t) noexcept;

  // Makes this list a copy of Source (its kind and entries), the values placed in
  // this list's arena.
  void CopyFrom(const THtAttributes& Source);

  int32_t Count() const noexcept { return int32_t(FCount); }

  // Bisection search: true and the index of the first entry named AttrName, or false
  // and the insertion index. An empty name or an empty list gives false and 0.
  bool Find(StringView AttrName, int32_t& Index) const noexcept;
  // Index of AttrName, or -1.
  int32_t Indexof(StringView AttrName) const noexcept;
  // Value of AttrName (a copy); empty when absent.
  String GetAttribute(StringView Name) const;
  // Reference to the value of AttrName, or nullptr when absent.
  const THtText* FindValue(StringView Name) const noexcept;
  // The same for an interned name; a short case-sensitive list is searched by
  // comparing interned names, one pointer comparison per entry.
  const THtText* FindValue(const THtName& Name) const noexcept {
    // Beyond this many entries the bisection over the texts is quicker.
    constexpr size_t kScanned = 16;
    if (!CaseSensitive || FCount > kScanned) return FindValue(Name.Text());
    if (Name.IsEmpty()) return nullptr;  // an empty name is never found
    for (const THtAttribute& a : List())
      if (a.Name == Name) return &a.Value;  // the first of equal names, as Find gives
    return nullptr;
  }

  // The arena the values of this list are placed in (nullptr: the general heap).
  THtNodeArena* Arena() const noexcept { return FArena.Get(); }

  // Direct access; an index outside 0 .. Count-1 raises EListError. Values are
  // written through the list, which knows their arena.
  PHtAttribute GetItem(int32_t Index);
  const String& GetName(int32_t Index) const;
  const THtText& GetValue(int32_t Index) const;
  void SetValue(int32_t Index, StringView Value);
  // Resizes the value of entry Index to Size characters and returns them for
  // writing (see THtText::Resize); TruncateValue trims what was not written (and
  // gives the block's unused end back).
  Char* ResizeValue(int32_t Index, size_t Size);
  void TruncateValue(int32_t Index, size_t Size);

  // Inserts a new entry at the Find position, also when the name exists (the new
  // entry then comes first and hides the older one). KeepCase stores the name as
  // given also in a case-insensitive list (the HTML parser keeps the capitals of
  // template names such as "{{Field}}").
  void Add(StringView AttrName, StringView AttrValue, bool KeepCase = false);
  // Replaces the entries by Entries[Order[0]], Entries[Order[1]], ... (moved out;
  // Entries is left empty). Order must be this list's order and the names stored as
  // this list stores them: the parser gathers a tag's attributes that way, to avoid
  // shifting the sorted entries on every insert. The values keep their blocks, so a
  // parser places them in this list's arena (THtNodeArena::Current() of its scope).
  void TakeSorted(std::vector<THtAttribute>& Entries, const std::vector<int32_t>& Order) {
    if (FCount) DestroyItems();
    if (Order.size() > FCapacity) Reserve(Order.size());
    THtAttribute* items = Items();
    for (const int32_t i : Order) {
      THtAttribute& e = Entries[size_t(i)];
      NoteCountedName(e.Name);
      ::new (items + FCount++) THtAttribute(std::move(e));
    }
    Entries.clear();
  }
  // Replaces the value of an existing entry when it differs, else inserts a new entry
  // (also with an empty value). True when the list changed.
  bool SetAttribute(StringView Name, StringView Value, bool KeepCase = false);
  // Removes the first entry of the name when present.
  void ClearAttr(StringView Name);
  // Removes every entry; the capacity stays.
  void Clear() noexcept;

  // Name order of the list's kind: <0, 0, >0.
  static int CompareNames(StringView A, StringView B, bool ACaseSensitive) noexcept;

  // Entries 0 .. Count-1 in list order (the order attributes are written in).
  THtAttributeArray List() const noexcept { return THtAttributeArray(Items(), FCount); }

  // --- attribute text of a start tag (entries with an empty name are left out)
  // name="value" pairs joined by one space, values escaped with HTMLEncodeAttr; no
  // leading or trailing space.
  String AsString() const;
  // Every entry preceded by one space. In a case-insensitive list an entry whose
  // value equals its name is written bare (checked), others as name="value" escaped
  // with HTMLEncodeAttr; in a case-sensitive list every entry is name="value"
  // escaped with HTMLEncodeXml.
  void FastAsString(TFastString& FS) const;
  // As FastAsString without the bare form, in UTF-8, values escaped with
  // HTMLEncodeAttr.
  void FastAsUTF8String(TFastRawString& FS) const;

 private:
  // The bytes in front of the room of a list made by Create.
  static constexpr size_t kHeadBytes = 16;
  // Entries a list holds at most (134 million: its block's size, noted in 32 bits
  // when its entries outgrow its room, stays below 2 GB).
  static constexpr uint32_t kMaxCapacity = (uint32_t(1) << 27) - 1;

  THtArenaRef FArena;
  uint32_t FCount = 0;
  uint32_t FCapacity : 29 = 0;
  // The entries are in the room after the head (else in FSpill's array).
  uint32_t FInRoom : 1 = 0;
  // The list has room that its entries outgrew: the room's size in bytes is stored
  // after FSpill.
  uint32_t FSpilledRoom : 1 = 0;

 public:
  // Decides name folding and ordering; set before the first entry is added.
  bool CaseSensitive : 1;

 private:
  // The entries' own array; the first bytes of the room in a list made by Create.
  THtAttribute* FSpill = nullptr;

  THtAttribute* Items() noexcept {
    return FInRoom ? std::launder(reinterpret_cast<THtAttribute*>(reinterpret_cast<char*>(this) +
                                                                  kHeadBytes))
                   : FSpill;
  }
  const THtAttribute* Items() const noexcept { return const_cast<THtAttributes*>(this)->Items(); }
  // The bytes of this list's own block.
  size_t BlockBytes() const noexcept;
  // Capacity becomes at least N (exactly N when it grows).
  void Reserve(size_t N);
  // Inserts Entry at Index (0 .. Count).
  void InsertAt(size_t Index, THtAttribute&& Entry);
  void EraseAt(size_t Index) noexcept;
  void DestroyItems() noexcept;

  THtName StoredName(StringView AttrName, bool KeepCase) const;
  // A counted name is released entry by entry: the list's tree is no whole tree any
  // more (see THtNodeArena::TTreeKind).
  void NoteCountedName(const THtName& Name) noexcept {
    if (!Name.IsHeld() && !Name.IsEmpty())
      if (THtNodeArena* a = Arena()) a->NotWhole();
  }
  // Create's other cases: no room, or no current arena.
  static std::unique_ptr<THtAttributes> CreateOutsideArena(bool ACaseSensitive, size_t Capacity);
  // A list made at P, a block of kHeadBytes and room for Capacity entries.
  static THtAttributes* InRoom(void* P, bool ACaseSensitive, size_t Capacity) noexcept {
    auto* list = ::new (P) THtAttributes(ACaseSensitive);
    list->FCapacity = uint32_t(Capacity) & kMaxCapacity;
    list->FInRoom = 1;
    return list;
  }
  const THtAttribute& At(int32_t Index) const;
  THtAttribute& At(int32_t Index) {
    return const_cast<THtAttribute&>(std::as_const(*this).At(Index));
  }
};

// The room of a list made by Create starts where FSpill is, right after the head.
static_assert(sizeof(THtAttributes) == 24 && alignof(THtAttributes) == 8);

}  // namespace ht
