#include "core/nodes/node_list.h"

#include <array>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "core/base/date_parse.h"
#include "core/base/str_utils.h"

namespace ht {

namespace {
// Set once during static initialisation of the HTML node library, read afterwards.
const THtmlNodeListOps* gHtmlOps = nullptr;
}  // namespace

void SetHtmlNodeListOps(const THtmlNodeListOps* Ops) noexcept {
  gHtmlOps = Ops;
}

// =================================================================================
// Freeing nodes

namespace {

// Nodes are freed recursively (each node's destructor frees its children, so every
// destructor still sees its subtree) down to this depth; below it a subtree is
// freed leaves first without recursion, so trees of any depth are safe.
constexpr int kRecursiveFreeDepth = 256;
thread_local int tFreeDepth = 0;

// Entries a child list has room for when its first node comes.
constexpr size_t kFirstCapacity = 4;

}  // namespace

void THtNodeList::FreeNode(THtNode* Node) noexcept {
  if (!Node) return;
  if (tFreeDepth < kRecursiveFreeDepth) {
    ++tFreeDepth;
    delete Node;
    --tFreeDepth;
    return;
  }
  // Deep subtree: descend along last children, taking each out of its list and
  // pointing its parent link at the node it came from, and free nodes once they
  // have no children left.
  THtNode* cur = Node;
  for (;;) {
    THtNodeList* l = cur->FNodes.List();
    if (l && !l->FItems.empty()) {
      THtNode* k = l->FItems.back();
      l->FItems.pop_back();
      if (k) {
        k->FParent = cur;
        cur = k;
      }
      continue;
    }
    if (THtNode* k = cur->FNodes.Chain()) {
      cur->FNodes.SetChain(k->FNextSibling);
      k->FNextSibling = nullptr;
      k->FParent = cur;
      cur = k;
      continue;
    }
    THtNode* up = cur == Node ? nullptr : cur->FParent;
    delete cur;
    if (!up) return;
    cur = up;
  }
}

THtNodeList::~THtNodeList() {
  Clear();
}

// =================================================================================
// Whole trees (see THtNodeArena::TTreeKind)

void THtNodeList::NoteLeaving() noexcept {
  if (THtNodeArena* a = FItems.get_allocator().Arena()) a->NotWhole();
}

// =================================================================================
// List maintenance

void THtNodeList::CheckIndex(int32_t Index, int32_t Limit) const {
  if (Index < 0 || Index >= Limit)
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

void THtNodeList::Relink(int32_t Index) noexcept {
  const int32_t n = Count();
  if (Index < 0 || Index >= n) return;
  FItems[size_t(Index)]->FNextSibling = Index + 1 < n ? FItems[size_t(Index + 1)] : nullptr;
}

void THtNodeList::RelinkAll() noexcept {
  for (int32_t i = 0, n = Count(); i < n; ++i) Relink(i);
}

void THtNodeList::CheckNotNull(const THtNode* Node) const {
  if (FOwnsObjects && !Node) throw EArgumentException(u"A child list cannot hold an empty entry");
}

int32_t THtNodeList::AddSlow(THtNode* Node) {
  if (!FOwnsObjects) {
    FItems.push_back(Node);
    return Count() - 1;
  }
  CheckNotNull(Node);
  try {
    // A child list starts with room for a few children, so that the lists of the
    // usual elements grow once or not at all.
    if (FItems.capacity() == 0) FItems.reserve(kFirstCapacity);
    FItems.push_back(Node);
  } catch (...) {
    FreeNode(Node);
    throw;
  }
  NoteJoining(Node);
  const size_t n = FItems.size();
  Node->FNextSibling = nullptr;
  if (n > 1) FItems[n - 2]->FNextSibling = Node;
  return int32_t(n - 1);
}

void THtNodeList::RequireOwning() const {
  if (!FOwnsObjects) throw EInvalidOperation(u"A query list does not own its nodes");
}

int32_t THtNodeList::Add(std::unique_ptr<THtNode> Node) {
  RequireOwning();
  return Add(Node.release());
}

void THtNodeList::Insert(int32_t Index, std::unique_ptr<THtNode> Item) {
  RequireOwning();
  Insert(Index, Item.release());
}

THtNode* THtNodeList::AddNode(THtNode* Node) {
  Add(Node);
  return Node;
}

void THtNodeList::Insert(int32_t Index, THtNode* Item) {
  CheckNotNull(Item);
  try {
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, Item);
  } catch (...) {
    if (FOwnsObjects) FreeNode(Item);
    throw;
  }
  if (FOwnsObjects) {
    NoteJoining(Item);
    Relink(Index);
    Relink(Index - 1);
  }
}

void THtNodeList::Delete(int32_t Index) {
  CheckIndex(Index, Count());
  THtNode* n = FItems[size_t(Index)];
  FItems.erase(FItems.begin() + Index);
  if (FOwnsObjects) {
    Relink(Index - 1);
    FreeNode(n);
  }
}

int32_t THtNodeList::RemoveItem(THtNode* Item) {
  // A child list holds each node once; searching it from the end finds the nodes
  // that editing moves (usually the last ones) at once.
  int32_t i = -1;
  if (FOwnsObjects) {
    for (int32_t k = Count() - 1; k >= 0; --k)
      if (FItems[size_t(k)] == Item) {
        i = k;
        break;
      }
  } else {
    i = IndexOf(Item);
  }
  if (i < 0) return -1;
  FItems.erase(FItems.begin() + i);
  if (FOwnsObjects) {
    // The node lives on outside the tree, still placed in its arena.
    NoteLeaving();
    Relink(i - 1);
    if (Item) Item->FNextSibling = nullptr;
  }
  return i;
}

void THtNodeList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1, Count());
  CheckIndex(Index2, Count());
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
  if (FOwnsObjects) {
    Relink(Index1 - 1);
    Relink(Index1);
    Relink(Index2 - 1);
    Relink(Index2);
  }
}

void THtNodeList::Clear() noexcept {
  // The entries leave the list before any node is freed, so a destructor that looks
  // at its former siblings finds an empty list.
  THtNodeArray items;
  items.swap(FItems);
  if (FOwnsObjects)
    for (THtNode* n : items) FreeNode(n);
}

int32_t THtNodeList::IndexOf(const THtNode* Node) const noexcept {
  const size_t n = FItems.size();
  // A short list is searched.
  if (n < 32) {
    for (size_t i = 0; i < n; ++i)
      if (FItems[i] == Node) return int32_t(i);
    return -1;
  }
  // In a long one, callers ask again for the node found last, or for one
  // beside it (edits at one place of a long child list): the place found last
  // in this list on this thread is tried first. (A few lists are remembered,
  // by their addresses only: a hint checked against the items.)
  struct TFound {
    const THtNodeList* List;
    size_t At;
  };
  thread_local std::array<TFound, 8> found{};
  TFound& f = found[(reinterpret_cast<uintptr_t>(this) >> 6) % found.size()];
  if (f.List == this)
    for (const size_t i : {f.At, f.At + 1, f.At - 1})
      if (i < n && FItems[i] == Node) {
        f.At = i;
        return int32_t(i);
      }
  for (size_t i = 0; i < n; ++i)
    if (FItems[i] == Node) {
      f = {this, i};
      return int32_t(i);
    }
  return -1;
}

THtNode* THtNodeList::GetNode(int32_t Index) const {
  CheckIndex(Index, Count());
  return FItems[size_t(Index)];
}

// =================================================================================
// Chainable operations

void THtNodeList::RequireQueryList(const char* Operation) const {
  if (FOwnsObjects)
    throw EInvalidOperation(Utf8ToString(Operation) +
                            u" replaces the entries and is not allowed on a child list");
}

void THtNodeList::ReplaceItems(THtNodeArray NewItems) noexcept {
  FItems = std::move(NewItems);
}

THtNodeList& THtNodeList::First() {
  while (Count() > 1) Delete(Count() - 1);
  return *this;
}

THtNodeList& THtNodeList::Last() {
  while (Count() > 1) Delete(0);
  return *this;
}

THtNodeList& THtNodeList::Parent() {
  RequireQueryList("Parent");
  THtNodeArray r;
  r.reserve(FItems.size());
  for (THtNode* n : FItems)
    if (n && n->Parent()) r.push_back(n->Parent());
  ReplaceItems(std::move(r));
  return *this;
}

THtNodeList& THtNodeList::Children() {
  RequireQueryList("Children");
  THtNodeArray r;
  for (THtNode* n : FItems)
    if (n)
      for (THtNode* c : n->Children()) r.push_back(c);
  ReplaceItems(std::move(r));
  return *this;
}

THtNodeList& THtNodeList::Append(StringView Tag) {
  RequireQueryList("Append");
  THtNodeArray r;
  r.reserve(FItems.size());
  for (THtNode* n : FItems) {
    if (!n) continue;
    THtNodeClass cls = n->GetElementClass(Tag, nullptr);
    if (!cls) continue;
    THtNode* c = n->AddChild(cls);
    c->SetTag(Tag);
    r.push_back(c);
  }
  ReplaceItems(std::move(r));
  return *this;
}

THtNodeList& THtNodeList::Attribute(StringView Name, StringView Value) {
  for (THtNode* n : FItems)
    if (n) n->SetAttr(Name, Value);
  return *this;
}

THtNodeList& THtNodeList::Style(StringView StyleName, StringView StyleValue) {
  SetCSS(StyleName, StyleValue);
  return *this;
}

THtNodeList& THtNodeList::AddClass(StringView ClassName) {
  for (THtNode* n : FItems)
    if (gHtmlOps) gHtmlOps->AddClass(n, ClassName);
  return *this;
}

THtNodeList& THtNodeList::RemoveClass(StringView ClassName) {
  for (THtNode* n : FItems)
    if (gHtmlOps) gHtmlOps->RemoveClass(n, ClassName);
  return *this;
}

THtNodeList& THtNodeList::ToggleClass(StringView ClassName) {
  for (THtNode* n : FItems)
    if (gHtmlOps) gHtmlOps->ToggleClass(n, ClassName);
  return *this;
}

THtNodeList& THtNodeList::on(StringView EventName, StringView Func) {
  const String name = u"on" + String(EventName);
  for (THtNode* n : FItems)
    if (n) n->SetAttribute(name, String(Func));
  return *this;
}

THtNodeList& THtNodeList::Each(const THtNodeScriptProc& Func) {
  // A handler may change the list; walk a copy.
  const THtNodeArray items = FItems;
  for (THtNode* n : items)
    if (n) n->CallScript(Func);
  return *this;
}

// =================================================================================
// Sorting

namespace {

// Quicksort with a Hoare partition around the middle element: the smaller part is
// sorted by recursion and the larger one by iteration, so the depth stays
// logarithmic. The scans are bounded, so a comparison that is not consistent (a
// script's) cannot run past the range.
template <typename Array, typename Compare, typename Swap>
void QuickSort(Array& a, int32_t L, int32_t R, const Compare& cmp, const Swap& swap) {
  using T = typename Array::value_type;
  while (L < R) {
    int32_t I = L, J = R;
    const T P = a[size_t((L + R) >> 1)];
    do {
      while (I < R && cmp(a[size_t(I)], P) < 0) ++I;
      while (J > L && cmp(a[size_t(J)], P) > 0) --J;
      if (I <= J) {
        if (I != J) swap(I, J);
        ++I;
        --J;
      }
    } while (I <= J);
    // Now [L, J] and [I, R] remain.
    if (J - L < R - I) {
      if (L < J) QuickSort(a, L, J, cmp, swap);
      L = I;
    } else {
      if (I < R) QuickSort(a, I, R, cmp, swap);
      R = J;
    }
  }
}

struct TSortKey {
  String Name;
  bool Descending;
};

struct TSortItem {
  THtNode* Node;
  size_t Row;  // first value of this node in the value table
};

}  // namespace

THtNodeList& THtNodeList::SortElements(const THtNodeScriptFunc& Compare, bool /*Asc*/) {
  if (Count() < 2) return *this;
  auto cmp = [&](THtNode* a, THtNode* b) -> int32_t {
    return a && b ? a->CallScriptWith(Compare, b) : 0;
  };
  auto swap = [&](int32_t i, int32_t j) {
    THtNode* a = FItems[size_t(i)];
    THtNode* b = FItems[size_t(j)];
    std::swap(FItems[size_t(i)], FItems[size_t(j)]);
    // Siblings follow in their parent's child list, unless that list is this one.
    THtNode* p = a ? a->Parent() : nullptr;
    if (p && b && b->Parent() == p && p->ChildNodeList() && p->ChildNodeList() != this) {
      THtNodeList* pl = p->ChildNodeList();
      const int32_t ia = pl->IndexOf(a), ib = pl->IndexOf(b);
      if (ia >= 0 && ib >= 0) pl->Exchange(ia, ib);
    }
  };
  QuickSort(FItems, 0, Count() - 1, cmp, swap);
  if (FOwnsObjects) RelinkAll();
  return *this;
}

void THtNodeList::SortbyAttr(StringView AttrName, THtSortCompareType Compare, bool Asc) {
  if (Count() < 2) return;
  std::vector<TSortKey> keys;
  for (size_t start = 0;;) {
    const size_t comma = AttrName.find(u',', start);
    StringView k =
        AttrName.substr(start, comma == StringView::npos ? StringView::npos : comma - start);
    bool desc = !Asc;
    if (!k.empty() && k[0] == u'^') {
      k.remove_prefix(1);
      desc = Asc;
    }
    keys.push_back({String(k), desc});
    if (comma == StringView::npos) break;
    start = comma + 1;
  }
  const size_t nk = keys.size();

  // Read every value once, before anything moves: a value that cannot be read raises
  // with the list unchanged.
  const bool numeric =
      Compare == THtSortCompareType::scFloat || Compare == THtSortCompareType::scDate;
  std::vector<String> texts;
  std::vector<double> numbers;
  std::vector<TSortItem> items;
  items.reserve(FItems.size());
  for (THtNode* n : FItems) {
    items.push_back({n, items.size() * nk});
    for (const TSortKey& k : keys) {
      String v = n ? n->GetAttribute(k.Name) : String();
      if (!numeric)
        texts.push_back(std::move(v));
      else if (Compare == THtSortCompareType::scFloat)
        numbers.push_back(iStrToFloat(v));
      else
        numbers.push_back(v.empty() ? 0.0 : StrToDateTimeMask(v, u""));
    }
  }

  auto cmp = [&](const TSortItem& a, const TSortItem& b) -> int32_t {
    for (size_t k = 0; k < nk; ++k) {
      int32_t r;
      if (numeric) {
        const double x = numbers[a.Row + k], y = numbers[b.Row + k];
        r = x == y ? 0 : (x > y ? 1 : -1);
      } else if (Compare == THtSortCompareType::scCaseSensitive) {
        const int c = texts[a.Row + k].compare(texts[b.Row + k]);
        r = c < 0 ? -1 : (c > 0 ? 1 : 0);
      } else {
        r = CompareTextAscii(texts[a.Row + k], texts[b.Row + k]);
      }
      if (keys[k].Descending) r = -r;
      if (r != 0) return r;
    }
    return 0;
  };
  auto swap = [&](int32_t i, int32_t j) { std::swap(items[size_t(i)], items[size_t(j)]); };
  QuickSort(items, 0, int32_t(items.size()) - 1, cmp, swap);
  for (size_t i = 0; i < items.size(); ++i) FItems[i] = items[i].Node;
  if (FOwnsObjects) RelinkAll();
}

// =================================================================================
// Whole-list getters and setters

String THtNodeList::GetAttr(StringView Name) const {
  String r;
  bool started = false;
  for (THtNode* n : FItems) {
    const String v = n ? n->GetAttribute(Name) : String();
    if (!started) {
      if (v.empty()) continue;
      started = true;
    } else {
      r.push_back(u',');
    }
    r += v;
  }
  return r;
}

void THtNodeList::SetAttr(StringView Name, StringView Value) {
  for (THtNode* n : FItems)
    if (n) n->SetAttribute(Name, Value);
}

String THtNodeList::GetCSS(StringView) const {
  return String();
}

void THtNodeList::SetCSS(StringView Name, StringView Value) {
  const String decl = String(Name) + u": " + String(Value);
  for (THtNode* n : FItems)
    if (gHtmlOps) gHtmlOps->CSS(n, decl);
}

String THtNodeList::GetHTML() const {
  String html;
  if (gHtmlOps) gHtmlOps->GetInnerHTML(FirstNode(), html);
  return html;
}

void THtNodeList::SetHTML(StringView Value) {
  for (THtNode* n : FItems)
    if (gHtmlOps) gHtmlOps->SetInnerHTML(n, Value);
}

String THtNodeList::GetText() const {
  String r;
  for (THtNode* n : FItems)
    if (String text; gHtmlOps && gHtmlOps->GetInnerText(n, text)) r += text;
  return r;
}

void THtNodeList::SetText(StringView Value) {
  RequireQueryList("SetText");
  THtNodeArray r;
  r.reserve(FItems.size());
  for (THtNode* n : FItems) {
    if (!n) continue;
    THtNodeClass cls = n->GetElementClass(u"", nullptr);
    if (!cls) continue;
    THtNode* c = n->AddChild(cls);
    c->SetContent(Value);
    r.push_back(c);
  }
  ReplaceItems(std::move(r));
}

void THtNodeList::Remove() {
  if (FOwnsObjects) {
    // A child list owns its nodes: delete them (last first).
    while (Count() > 0) Delete(Count() - 1);
    return;
  }
  THtNodeArray items;
  items.swap(FItems);
  // A node listed twice, or below another listed node, goes with the first deletion
  // that frees it; it must not be touched afterwards.
  const std::unordered_set<THtNode*> listed(items.begin(), items.end());
  THtNodeArray targets;
  std::unordered_set<THtNode*> seen;
  for (THtNode* n : items) {
    if (!n || !seen.insert(n).second) continue;
    bool underListed = false;
    for (THtNode* p = n->Parent(); p && !underListed; p = p->Parent())
      underListed = listed.count(p) > 0;
    if (!underListed) targets.push_back(n);
  }
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    THtNode* n = *it;
    THtNode* p = n->Parent();
    if (p && p->ChildNodeList() && p->ChildNodeList()->IndexOf(n) >= 0) p->DeleteChild(n);
  }
}

}  // namespace ht
