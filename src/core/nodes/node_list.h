// Lists of nodes: a node's own child list and the results of tree queries.
//
// A node's child list owns its nodes and keeps every node's NextSibling pointing at
// the node after it in the list (nullptr for the last). Query results do not own
// their nodes, never touch the links, and are handed out as
// std::shared_ptr<IHtNodeList>; the nodes they hold belong to their tree.
//
// The chainable operations apply an action to every node in list order and return
// the list itself, jQuery style: list.Attribute("a", "1").AddClass("x").
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "core/base/enum_names.h"
#include "core/nodes/node.h"

namespace ht {

enum class THtSortCompareType : uint8_t { scCaseSensitive, scCaseInsensitive, scFloat, scDate };

// The operations a query result offers through its shared handle.
class IHtNodeList {
 public:
  virtual ~IHtNodeList() = default;

  virtual THtNode* GetNode(int32_t Index) const = 0;
  virtual int32_t GetCount() const noexcept = 0;
  // Adds Node and returns it.
  virtual THtNode* AddNode(THtNode* Node) = 0;
  virtual String GetAttr(StringView Name) const = 0;
  virtual void SetAttr(StringView Name, StringView Value) = 0;
  virtual String GetCSS(StringView Name) const = 0;
  virtual void SetCSS(StringView Name, StringView Value) = 0;
  virtual String GetHTML() const = 0;
  virtual void SetHTML(StringView Value) = 0;
  virtual String GetText() const = 0;
  virtual void SetText(StringView Value) = 0;
  virtual IHtNodeList& AddClass(StringView ClassName) = 0;
  virtual IHtNodeList& RemoveClass(StringView ClassName) = 0;
  virtual IHtNodeList& ToggleClass(StringView ClassName) = 0;
  virtual THtNode* FirstNode() const noexcept = 0;
  virtual void Remove() = 0;

  // Range-for over the nodes.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = THtNode*;
    using difference_type = std::ptrdiff_t;
    using pointer = THtNode* const*;
    using reference = THtNode*;
    Iterator(const IHtNodeList* List, int32_t Index) noexcept : list_(List), index_(Index) {}
    THtNode* operator*() const { return list_->GetNode(index_); }
    Iterator& operator++() noexcept {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& O) const noexcept { return index_ == O.index_; }

   private:
    const IHtNodeList* list_;
    int32_t index_;
  };
  Iterator begin() const noexcept { return Iterator(this, 0); }
  Iterator end() const noexcept { return Iterator(this, GetCount()); }
};

// What a node list does to the HTML nodes among its items. The list itself knows
// only the base node; the HTML node library installs this table at start-up, so
// it is in place before any HTML node exists. Each operation returns false, doing
// nothing, for a node that is not an HTML node.
struct THtmlNodeListOps {
  bool (*AddClass)(THtNode* Node, StringView ClassName);
  bool (*RemoveClass)(THtNode* Node, StringView ClassName);
  bool (*ToggleClass)(THtNode* Node, StringView ClassName);
  bool (*CSS)(THtNode* Node, StringView Declaration);
  bool (*GetInnerHTML)(THtNode* Node, String& Html);
  bool (*SetInnerHTML)(THtNode* Node, StringView Html);
  bool (*GetInnerText)(THtNode* Node, String& Text);
};
void SetHtmlNodeListOps(const THtmlNodeListOps* Ops) noexcept;

// The entries of a node list; a child list keeps them in its node's arena.
using THtNodeArray = std::vector<THtNode*, THtArenaAllocator<THtNode*>>;

class THtNodeList : public IHtNodeList, public THtArenaObject {
 public:
  // AOwnsObjects: the list is a node's child list; it frees its nodes and keeps
  // their sibling links. Its entries are placed in Arena (nullptr: the heap).
  explicit THtNodeList(bool AOwnsObjects, THtNodeArena* Arena = nullptr) noexcept
      : FItems(THtArenaAllocator<THtNode*>(Arena)), FOwnsObjects(AOwnsObjects) {}
  ~THtNodeList() override;
  THtNodeList(const THtNodeList&) = delete;
  THtNodeList& operator=(const THtNodeList&) = delete;

  // A new query result (not owning) behind its shared handle.
  static std::shared_ptr<THtNodeList> NewQueryList() {
    return std::make_shared<THtNodeList>(false);
  }

  bool OwnsObjects() const noexcept { return FOwnsObjects; }
  int32_t Count() const noexcept { return int32_t(FItems.size()); }
  const THtNodeArray& Items() const noexcept { return FItems; }
  THtNodeArray::const_iterator begin() const noexcept { return FItems.begin(); }
  THtNodeArray::const_iterator end() const noexcept { return FItems.end(); }

  // --- list maintenance (an index outside the list raises EListError)
  // Appends. An owning list takes ownership of Node, also when this fails, and
  // refuses nullptr (EArgumentException).
  int32_t Add(THtNode* Node) {
    // A child that fits the room left, the builders' case, is appended inline.
    const size_t n = FItems.size();
    if (!FOwnsObjects || !Node || n == FItems.capacity()) return AddSlow(Node);
    FItems.push_back(Node);
    NoteJoining(Node);
    Node->FNextSibling = nullptr;
    if (n > 0) FItems[n - 1]->FNextSibling = Node;
    return int32_t(n);
  }
  // Inserts at Index (0 .. Count). Ownership as for Add.
  void Insert(int32_t Index, THtNode* Item);
  // Add and Insert of a node the caller owns, for an owning (child) list only
  // (EInvalidOperation on a query list). On failure the node is freed.
  int32_t Add(std::unique_ptr<THtNode> Node);
  void Insert(int32_t Index, std::unique_ptr<THtNode> Item);
  // Removes the entry; an owning list frees its node.
  void Delete(int32_t Index);
  // Removes Item without freeing it (an owning list hands its ownership to the
  // caller and clears the node's NextSibling); the index it had, or -1.
  int32_t RemoveItem(THtNode* Item);
  void Exchange(int32_t Index1, int32_t Index2);
  // Removes every entry; an owning list frees its nodes.
  void Clear() noexcept;
  int32_t IndexOf(const THtNode* Node) const noexcept;

  THtNode* GetNode(int32_t Index) const final;
  int32_t GetCount() const noexcept final { return Count(); }
  THtNode* FirstNode() const noexcept final { return FItems.empty() ? nullptr : FItems.front(); }
  THtNode* AddNode(THtNode* Node) override;

  // --- chainable operations (each returns the list itself)
  // Keeps only the first entry.
  THtNodeList& First();
  // Keeps only the last entry.
  THtNodeList& Last();
  // Replaces every entry by its node's parent; entries whose node has no parent are
  // dropped. Query lists only (EInvalidOperation on a child list).
  THtNodeList& Parent();
  // Replaces the entries by the children of the former entries, in order. Query
  // lists only.
  THtNodeList& Children();
  // Appends to every node a new child with the tag, of the class the node's
  // GetElementClass answers; the list then holds the new children. Query lists only.
  THtNodeList& Append(StringView Tag);
  // SetAttr(Name, Value) on every node.
  THtNodeList& Attribute(StringView Name, StringView Value);
  // SetCSS(StyleName, StyleValue).
  THtNodeList& Style(StringView StyleName, StringView StyleValue);
  THtNodeList& AddClass(StringView ClassName) override;
  THtNodeList& RemoveClass(StringView ClassName) override;
  // RemoveClass where HasClass, else AddClass.
  THtNodeList& ToggleClass(StringView ClassName) override;
  // Sets the attribute "on" + EventName to Func on every node (SetAttribute).
  THtNodeList& on(StringView EventName, StringView Func);
  // Every node's CallScript(Func).
  THtNodeList& Each(const THtNodeScriptProc& Func);
  // Quicksort by the script comparison a.CallScriptWith(Compare, b); Asc has no
  // effect (the comparison decides the direction). Siblings of another list that
  // change places also change places in their parent's child list.
  THtNodeList& SortElements(const THtNodeScriptFunc& Compare, bool Asc);
  // Sorts by the comma-separated attribute keys of AttrName (most significant
  // first; "^" before a key reverses its direction). Values that cannot be read as
  // the type asks raise before anything moves.
  void SortbyAttr(StringView AttrName, THtSortCompareType Compare, bool Asc);

  // --- whole-list getters and setters
  // Values of all nodes joined with ",", empty values before the first non-empty
  // one left out.
  String GetAttr(StringView Name) const override;
  // Every node's SetAttribute(Name, Value).
  void SetAttr(StringView Name, StringView Value) override;
  // Always empty.
  String GetCSS(StringView Name) const override;
  // Every HTML node's CSS(Name + ": " + Value).
  void SetCSS(StringView Name, StringView Value) override;
  // Inner HTML of the first node; empty for an empty list.
  String GetHTML() const override;
  void SetHTML(StringView Value) override;
  // Inner texts of all HTML nodes concatenated.
  String GetText() const override;
  // Appends a text child with the content Value to every node; the list then holds
  // the new text nodes. Query lists only.
  void SetText(StringView Value) override;
  // Takes every node out of the list (last first) and deletes it from its parent;
  // the list ends empty. A child list frees its nodes.
  void Remove() override;

 private:
  friend class THtNode;
  void Relink(int32_t Index) noexcept;
  void RelinkAll() noexcept;
  void CheckIndex(int32_t Index, int32_t Limit) const;
  void CheckNotNull(const THtNode* Node) const;
  void RequireOwning() const;
  void RequireQueryList(const char* Operation) const;
  // Replaces the entries by NewItems (query lists).
  void ReplaceItems(THtNodeArray NewItems) noexcept;
  static void FreeNode(THtNode* Node) noexcept;
  int32_t AddSlow(THtNode* Node);
  // What a node joining or leaving a child list does to a whole tree of its arena:
  // a node placed elsewhere (or on the heap) joins the tree.
  void NoteJoining(const THtNode* Node) noexcept {
    THtNodeArena* a = FItems.get_allocator().Arena();
    if (a && a->TreeKind() != THtNodeArena::tkMixed && Node->FArena.Get() != a) a->NotWhole();
  }
  void NoteLeaving() noexcept;

  THtNodeArray FItems;
  bool FOwnsObjects;
};

static_assert(alignof(THtNodeList) <= 8);  // an arena object (see THtArenaObject)

}  // namespace ht

HT_ENUM_NAMES(ht::THtSortCompareType, u"scCaseSensitive", u"scCaseInsensitive", u"scFloat",
              u"scDate");
