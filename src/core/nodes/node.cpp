/*
 * Holds a document tree together: ownership of children, placement in memory, navigation, search
 * and typed access to attributes. A node's children hang in one of two forms, a chain through
 * FNextSibling or a THtNodeList; walks work on either, while operations by index turn the chain
 * into a list first. Memory comes from the node's own arena or that of the nearest ancestor that
 * has one, and a tree marked whole is dropped with its arena at once. The deep searches and
 * TextContent share one pre-order walk, and the typed getters and setters convert to and from
 * attribute text.
 */
#include "core/nodes/node.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/base/date_parse.h"
#include "core/base/hash.h"
#include "core/base/str_utils.h"
#include "core/containers/dictionary.h"
#include "core/nodes/node_list.h"
#include "core/values/format.h"

namespace ht {

// =================================================================================
// Node classes

bool THtNodeClassInfo::InheritsFrom(const THtNodeClassInfo* Other) const noexcept {
  // The walk starts at this class itself, so a class inherits from itself; a null Other gives
  // false. Classes are told apart by address, so each must have a single info object.
  for (const THtNodeClassInfo* c = this; c; c = c->Parent)
    if (c == Other) return true;
  return false;
}

// =================================================================================
// Number and date texts of the typed attributes

namespace {

void AppendPadded(String& s, int32_t v, int width) {
  // Widened to 64 bits before the sign is dropped, because the lowest 32-bit value has no positive
  // counterpart in 32 bits. The sign does not count towards the width: 5 at width 2 gives "05" and
  // -5 gives "-05".
  String digits = IntToStr(v < 0 ? -int64_t(v) : v);
  if (v < 0) s.push_back(u'-');
  for (int i = int(digits.size()); i < width; ++i) s.push_back(u'0');
  s += digits;
}

String DateText(TDateTime Value) {
  int32_t y, m, d;
  DecodeDate(Value, y, m, d);
  String s;
  AppendPadded(s, y, 4);
  s.push_back(u'-');
  AppendPadded(s, m, 2);
  s.push_back(u'-');
  AppendPadded(s, d, 2);
  return s;
}

String TimeText(TDateTime Value) {
  int32_t h, n, sec, ms;
  DecodeTime(Value, h, n, sec, ms);
  String s;
  AppendPadded(s, h, 2);
  s.push_back(u':');
  AppendPadded(s, n, 2);
  s.push_back(u':');
  AppendPadded(s, sec, 2);
  return s;
}

}  // namespace

// =================================================================================
// Node

const THtNodeClassInfo& THtNode::StaticClass() noexcept {
  static const THtNodeClassInfo info{u"THtNode", nullptr, []() -> std::unique_ptr<THtNode> {
                                       return std::make_unique<THtNode>();
                                     }};
  return info;
}
const THtNodeClassInfo& THtNode::ClassType() const noexcept {
  return StaticClass();
}

THtNode::~THtNode() {
  THtNodeArena* a = FArena.Get();
  if (!FNodes.IsNone() && !FParent && a && a->TreeKind() == THtNodeArena::tkWhole) {
    // The root of a whole tree: everything in the arena is this node's subtree,
    // which holds no memory elsewhere, so the arena goes with it at once instead of
    // node by node. What the node holds itself goes first (it may lie elsewhere).
    FNodes.Forget();
    FAttributes.reset();
    FContent.Clear();
    a->AbandonObjects();
    // Dropped last, because this reference may be what keeps the arena alive through
    // AbandonObjects.
    FArena.Reset(nullptr);
    return;
  }
  // Children first, then the attributes.
  FreeChildren();
  FAttributes.reset();
}

void THtNode::FreeChildren() noexcept {
  if (THtNodeList* l = FNodes.List()) {
    FNodes.Forget();
    delete l;
    return;
  }
  // The chain leaves the node before any of its nodes is freed, as a list's
  // entries leave it.
  THtNode* c = FNodes.Chain();
  FNodes.Forget();
  while (c) {
    THtNode* next = c->FNextSibling;
    c->FNextSibling = nullptr;
    THtNodeList::FreeNode(c);
    c = next;
  }
}

THtWholeTreeBuild::THtWholeTreeBuild(THtNode& Root) {
  if (Root.FParent || Root.HasChildren() || !Root.FContent.empty() ||
      (Root.FAttributes && Root.FAttributes->Count() > 0))
    return;
  // An empty list or text may lie in another arena, and a reader may hand what the
  // root holds to a node of the tree.
  Root.FreeChildren();
  Root.FAttributes.reset();
  Root.FContent.Clear();
  THtNodeArena* a = Root.FArena.Get();
  // An arena that others also refer to may hold objects of theirs, and freeing a whole tree
  // abandons everything in its arena, so the root then gets a new one.
  if (!a || !a->HasOneReference()) {
    a = THtNodeArena::Create();
    Root.FArena.Reset(a);
    a->Release();
  }
  a->SetTreeKind(THtNodeArena::tkBuilding);
  FArena = a;
}

THtWholeTreeBuild::~THtWholeTreeBuild() {
  // Only a build still marked tkBuilding gets a verdict; a kind set meanwhile stays. Without
  // FDone, as when the build was cut short, the arena becomes tkMixed and the tree is freed node
  // by node.
  if (FArena && FArena->TreeKind() == THtNodeArena::tkBuilding)
    FArena->SetTreeKind(FDone ? THtNodeArena::tkWhole : THtNodeArena::tkMixed);
}

int32_t THtNode::Count() const noexcept {
  if (THtNodeList* l = FNodes.List()) return l->Count();
  int32_t n = 0;
  for (const THtNode* c = FNodes.Chain(); c; c = c->FNextSibling) ++n;
  return n;
}

THtNode* THtNode::FirstOfList() const noexcept {
  return FNodes.List()->FirstNode();
}

THtNodeList* THtNode::ListFromChain() const {
  THtNode* first = FNodes.Chain();
  if (!first) return nullptr;
  // Made as GetNodes makes a list, then filled with the chain in one step; the
  // links stay as they are.
  auto* self = const_cast<THtNode*>(this);
  // The chain must leave FNodes first, or GetNodes would see it and call this method again.
  self->FNodes.Forget();
  THtNodeList* l;
  try {
    l = &self->GetNodes();
    size_t n = 0;
    for (const THtNode* c = first; c; c = c->FNextSibling) ++n;
    // With the space reserved here, the push_back calls after the try block need no memory and
    // cannot throw; up to this point a failure can still put the chain back as it was.
    l->FItems.reserve(n);
  } catch (...) {
    if (THtNodeList* made = self->FNodes.List()) delete made;
    self->FNodes.SetChain(first);
    throw;
  }
  for (THtNode* c = first; c; c = c->FNextSibling) l->FItems.push_back(c);
  return l;
}

void THtNode::AppendSlow(THtNode* Child) {
  if (THtNodeList* l = FNodes.List()) {
    l->Add(Child);
    return;
  }
  THtNode* last = FNodes.Chain();
  while (last->FNextSibling) last = last->FNextSibling;
  last->FNextSibling = Child;
}

THtNodeArena* THtNode::FindArena() const noexcept {
  for (const THtNode* n = this; n; n = n->FParent)
    if (THtNodeArena* a = n->FArena.Get()) return a;
  return nullptr;
}

// Gives the node's own arena, else shares that of the nearest ancestor that has one, else makes a
// new one. The result is kept in FArena, so later calls return at once.
THtNodeArena* THtNode::EnsureArena() {
  if (THtNodeArena* a = FArena.Get()) return a;
  for (const THtNode* p = FParent; p; p = p->FParent)
    if (THtNodeArena* a = p->FArena.Get()) {
      // This node lies elsewhere and may never join the tree.
      a->NotWhole();
      FArena.Reset(a);
      return a;
    }
  THtNodeArena* a = THtNodeArena::Create();
  FArena.Reset(a);
  a->Release();
  return a;
}

THtNodeList& THtNode::GetNodes() {
  if (THtNodeList* l = FNodes.List()) return *l;
  if (FNodes.Chain()) return *ListFromChain();
  // A node placed in the current arena (a builder's scope) has its list there.
  if (THtNodeArena* arena = FArena.Get(); arena && arena == THtNodeArena::Current()) {
    FNodes.SetList(new THtNodeList(true, arena));
    return *FNodes.List();
  }
  // A node placed in a whole tree's arena is of that tree: its list is too.
  const bool placed = FArena.Get() != nullptr;
  THtNodeArena* arena = EnsureArena();
  const THtNodeArena::TTreeKind kind = arena->TreeKind();
  {
    THtNodeArena::TScope scope(arena);
    FNodes.SetList(new THtNodeList(true, arena));
  }
  // Making the list may alter the arena's kind. For a node that was already placed there the kind
  // found before is put back, so a whole tree can still be freed at once.
  if (placed) arena->SetTreeKind(kind);
  return *FNodes.List();
}

void THtNode::SetParent(THtNode* Value) {
  FParent = Value;
}

void THtNode::SetContent(StringView Value) {
  FContent.Assign(Value, FArena.Get());
}

void THtNode::CallScript(const THtNodeScriptProc&) {}

int32_t THtNode::CallScriptWith(const THtNodeScriptFunc&, THtNode*) {
  return 0;
}

THtNodeClass THtNode::GetElementClass(StringView Tag, THtNode* ARoot) {
  // The question is passed on with a null ARoot, so it climbs to a node without a parent, which by
  // default answers with its own class.
  if (ARoot) return ARoot->GetElementClass(Tag, nullptr);
  if (!FParent) return &ClassType();
  return Root()->GetElementClass(Tag, nullptr);
}

THtNode* THtNode::CreateChild(THtNodeClass NodeClass) {
  if (!NodeClass) throw EArgumentException(u"Node class not assigned");
  THtNodeArena::TScope scope(EnsureArena());
  std::unique_ptr<THtNode> child = NodeClass->Create();
  child->FParent = this;
  THtNode* p = child.release();
  GetNodes().Add(p);
  return p;
}

void THtNode::CreateAttributes() {
  THtNodeArena::TScope scope(EnsureArena());
  FAttributes = std::make_unique<THtAttributes>(false);
}

THtNode* THtNode::AddChild(THtNodeClass NodeClass) {
  if (!NodeClass) throw EArgumentException(u"Node class not assigned");
  THtNodeArena::TScope scope(EnsureArena());
  std::unique_ptr<THtNode> child = NodeClass->Create();
  child->SetParent(this);
  THtNode* p = child.release();
  GetNodes().Add(p);
  return p;
}

void THtNode::DeleteChild(THtNode* Node) {
  THtNodeList* l = Node ? ListOrNull() : nullptr;
  const int32_t i = l ? l->IndexOf(Node) : -1;
  if (i < 0) throw Exception(u"Child node not found");
  l->Delete(i);
}

void THtNode::DeleteAllChildren() {
  ClearChildren();
}

void THtNode::ClearList(THtNodeList* List) noexcept {
  List->Clear();
}

std::shared_ptr<IHtNodeList> THtNode::GetJQueryList(StringView, bool) {
  return nullptr;
}

namespace {

// Pre-order walk over the descendants of Root (not Root itself). Visit returns
// true to descend into the node's children, false to skip them; Stop ends the walk.
// An explicit stack keeps deep trees off the call stack.
// Along the links, so deep trees stay off the call stack.
template <typename Visit>
void WalkDescendants(const THtNode* Root, Visit&& visit) {
  THtNode* n = Root->FirstChild();
  while (n) {
    bool stop = false;
    const bool descend = visit(n, stop);
    if (stop) return;
    // The step uses the links of n after the visit, so a visitor must not free or move the node it
    // is given. NextAfterSubtree passes over the descendants of n.
    n = descend ? n->NextInSubtree(Root) : n->NextAfterSubtree(Root);
  }
}

}  // namespace

String THtNode::TextContent() const {
  String r = FContent.ToString();
  WalkDescendants(this, [&](THtNode* n, bool&) {
    r += n->Content();
    // Untagged nodes add their own text but are not entered, so their descendants stay out of the
    // result.
    return !n->Tag().empty();
  });
  return r;
}

bool THtNode::SetAttribute(StringView Name, StringView Value) {
  return SetAttr(Name, Value);
}

// --- tree building

void THtNode::DetachFromParentList() {
  THtNode* p = FParent;
  if (!p || p->FNodes.IsNone()) return;
  // FParent can be set without the node being among the parent's children, as SetParent does it.
  // Such a node has no next sibling and is not the last child, so there is nothing to remove.
  if (!FNextSibling && p->LastChild() != this) return;
  // A chain becomes the list first, which stays when this was its last node.
  p->ListOrNull()->RemoveItem(this);
}

void THtNode::CheckNewChild(const THtNode* Node) const {
  if (!Node) throw EArgumentException(u"Node not assigned");
  // Only a node with children can be an ancestor, so the climb to the root is skipped for a
  // childless one. Without this check a cycle could arise, and walks up the parents would never
  // end.
  if (Node == this || (Node->HasChildren() && HasAsParent(Node)))
    throw EInvalidOperation(u"A node cannot be added to itself or to its descendant");
}

THtNode* THtNode::AddNode(std::unique_ptr<THtNode> Node) {
  // Checked while the unique_ptr still owns the node, so that a refusal frees it; with the raw
  // pointer overload a refused node stays with the caller.
  CheckNewChild(Node.get());
  return AddNode(Node.release());
}

THtNode* THtNode::AddNode(THtNode* Node) {
  CheckNewChild(Node);
  // Obtained before the node leaves its old place, so a failure to make the list changes nothing
  // there. A node that is already a child here is removed and added again, which moves it to the
  // end.
  THtNodeList& list = GetNodes();
  Node->DetachFromParentList();
  Node->FParent = this;
  list.Add(Node);
  return Node;
}

void THtNode::Exchange(THtNode* Node1, THtNode* Node2) {
  THtNodeList* l = ListOrNull();
  const int32_t i = l ? l->IndexOf(Node1) : -1;
  const int32_t j = l ? l->IndexOf(Node2) : -1;
  if (i < 0 || j < 0) throw EListError(u"Child node not found");
  l->Exchange(i, j);
}

// --- child access

THtNode* THtNode::GetNode(int32_t Index) const {
  THtNodeList* l = ListOrNull();
  return l ? l->GetNode(Index) : nullptr;
}

THtNode* THtNode::LastChild() const noexcept {
  if (THtNodeList* l = FNodes.List()) return l->Count() ? l->Items().back() : nullptr;
  THtNode* c = FNodes.Chain();
  if (c)
    while (c->FNextSibling) c = c->FNextSibling;
  return c;
}

THtNode* THtNode::LastChildTag() const noexcept {
  if (THtNodeList* l = FNodes.List()) {
    const auto& items = l->Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (!(*it)->Tag().empty()) return *it;
    return nullptr;
  }
  THtNode* r = nullptr;
  for (THtNode* c = FNodes.Chain(); c; c = c->FNextSibling)
    if (!c->Tag().empty()) r = c;
  return r;
}

THtNode* THtNode::FirstChildTag() const noexcept {
  // Passes over nodes tagged "!" as well as untagged ones, while LastChildTag skips only the
  // untagged.
  for (THtNode* n : Children())
    if (!n->Tag().empty() && n->Tag() != u"!") return n;
  return nullptr;
}

// --- position

int32_t THtNode::ChildIndex() const noexcept {
  // ChildIndex, NodeIndex and TagIndex count differently. Among the children (untagged), b, i, b
  // the last one has ChildIndex 2, as untagged siblings are not counted, NodeIndex 3 for its plain
  // position, and TagIndex 1 for the one earlier b. Without a parent they give 0, -1 and 0.
  if (!FParent) return 0;
  int32_t r = 0;
  for (THtNode* n : FParent->Children()) {
    if (n == this) break;
    if (!n->Tag().empty()) ++r;
  }
  return r;
}

int32_t THtNode::NodeIndex() const noexcept {
  if (!FParent) return -1;
  if (THtNodeList* l = FParent->FNodes.List()) return l->IndexOf(this);
  int32_t i = 0;
  for (THtNode* n : FParent->Children()) {
    if (n == this) return i;
    ++i;
  }
  return -1;
}

int32_t THtNode::TagIndex() const noexcept {
  if (!FParent) return 0;
  int32_t r = 0;
  for (THtNode* n : FParent->Children()) {
    if (n == this) break;
    if (n->FTag == FTag) ++r;
  }
  return r;
}

int32_t THtNode::Countof(StringView ATag) const noexcept {
  int32_t r = 0;
  for (THtNode* n : Children())
    if (n->Tag() == ATag) ++r;
  return r;
}

// --- navigation

THtNode* THtNode::PreviousSibling() const noexcept {
  if (!FParent) return nullptr;
  if (THtNodeList* l = FParent->FNodes.List()) {
    const int32_t i = l->IndexOf(this);
    return i > 0 ? l->Items()[size_t(i - 1)] : nullptr;
  }
  for (THtNode* n = FParent->FNodes.Chain(); n; n = n->FNextSibling)
    if (n->FNextSibling == this) return n;
  return nullptr;
}

THtNode* THtNode::NextNode() const noexcept {
  if (THtNode* c = FirstChild()) return c;
  const THtNode* n = this;
  // Climbs until a node on the way up has a next sibling. A parent without children ends the walk,
  // which covers a node whose FParent was set without adding it.
  while (n->FParent && !n->FParent->FNodes.IsNone()) {
    if (n->FNextSibling) return n->FNextSibling;
    n = n->FParent;
  }
  return nullptr;
}

THtNode* THtNode::PreviousNode() const noexcept {
  // The reverse of NextNode: in a(b(c), d) the node before d is c, the deepest last descendant of
  // its sibling b; before c, which has no earlier sibling, comes its parent b.
  if (THtNode* p = PreviousSibling()) return p->Last();
  return FParent;
}

THtNode* THtNode::Last() const noexcept {
  const THtNode* n = this;
  while (THtNode* c = n->LastChild()) n = c;
  return const_cast<THtNode*>(n);
}

THtNode* THtNode::Root() const noexcept {
  const THtNode* n = this;
  while (n->FParent) n = n->FParent;
  return const_cast<THtNode*>(n);
}

String THtNode::Path() const {
  std::vector<const THtNode*> chain;
  for (const THtNode* n = this; n; n = n->FParent) chain.push_back(n);
  String r;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // The separator goes before each tag but the root's, so a root with an empty tag gives a
    // leading slash, as in "/html/body".
    if (it != chain.rbegin()) r.push_back(u'/');
    r += (*it)->Tag();
  }
  return r;
}

// --- ancestry

bool THtNode::HasAsParent(const THtNode* Node) const noexcept {
  for (const THtNode* p = FParent; p; p = p->FParent)
    if (p == Node) return true;
  // Reached when the climb found no match; a null Node then counts as an ancestor of any node.
  return Node == nullptr;
}

bool THtNode::HasParentTag(StringView ATag) const noexcept {
  return UpTo(ATag) != nullptr;
}

THtNode* THtNode::UpTo(StringView ATag) const noexcept {
  for (THtNode* p = FParent; p; p = p->FParent)
    if (p->Tag() == ATag) return p;
  return nullptr;
}

THtNode* THtNode::UpTo(std::initializer_list<StringView> ATags) const noexcept {
  for (THtNode* p = FParent; p; p = p->FParent)
    for (StringView t : ATags)
      if (p->Tag() == t) return p;
  return nullptr;
}

// --- search

THtNode* THtNode::NodebyName(StringView NodeName) const {
  const THtNode* n = this;
  for (;;) {
    if (n->FNodes.IsNone()) return nullptr;
    const size_t slash = NodeName.find(u'/');
    const StringView head = NodeName.substr(0, slash);
    THtNode* found = nullptr;
    for (THtNode* c : n->Children())
      if (c->Tag() == head) {
        found = c;
        break;
      }
    // Only the first match on a level is entered, with no way back: for "a/b" and two children "a"
    // of which just the second holds a "b", the result is nullptr.
    if (!found || slash == StringView::npos) return found;
    NodeName = NodeName.substr(slash + 1);
    n = found;
  }
}

THtNode* THtNode::NodebyNameIndex(StringView AName, int32_t Index) const noexcept {
  if (Index < 0) return nullptr;
  // Index is lowered only on a matching tag: with Index 1 the first match sees 1 and is passed
  // over, the second sees 0 and is returned.
  for (THtNode* c : Children())
    if (c->Tag() == AName && Index-- == 0) return c;
  return nullptr;
}

THtNode* THtNode::FindNode(StringView NodeName) const noexcept {
  THtNode* r = nullptr;
  WalkDescendants(this, [&](THtNode* n, bool& stop) {
    if (n->Tag() == NodeName) {
      r = n;
      stop = true;
    }
    return true;
  });
  return r;
}

namespace {
bool AttrEquals(const THtNode* n, StringView AttrName, StringView AttrValue) noexcept {
  const THtAttributes* a = n->Attributes();
  const THtText* v = a ? a->FindValue(AttrName) : nullptr;
  // An absent attribute never matches here, not even an empty AttrValue; FindNodebyAttr and
  // HasAttributeValue treat it as empty instead.
  return v && *v == AttrValue;
}
}  // namespace

THtNode* THtNode::NodebyAttr(StringView AttrName, StringView AttrValue) const noexcept {
  for (THtNode* c : Children())
    if (AttrEquals(c, AttrName, AttrValue)) return c;
  return nullptr;
}

THtNode* THtNode::NodebyNameAttr(StringView NodeName, StringView AttrName,
                                 StringView AttrValue) const noexcept {
  for (THtNode* c : Children())
    if (c->Tag() == NodeName && AttrEquals(c, AttrName, AttrValue)) return c;
  return nullptr;
}

THtNode* THtNode::FindNodebyAttr(StringView NodeName, StringView AttrName,
                                 StringView AttrValue) const noexcept {
  THtNode* r = nullptr;
  WalkDescendants(this, [&](THtNode* n, bool& stop) {
    if (NodeName.empty() || n->Tag() == NodeName) {
      const THtAttributes* a = n->Attributes();
      const THtText* v = a ? a->FindValue(AttrName) : nullptr;
      if (v ? *v == AttrValue : AttrValue.empty()) {
        r = n;
        stop = true;
        return false;
      }
    }
    return true;
  });
  return r;
}

// --- attributes

String THtNode::GetAttribute(StringView Name) const {
  return FAttributes ? FAttributes->GetAttribute(Name) : String();
}

bool THtNode::HasAttribute(StringView AttrName) const noexcept {
  return FAttributes && FAttributes->Indexof(AttrName) >= 0;
}

bool THtNode::HasAttributeValue(StringView AttrName, StringView AttrValue) const noexcept {
  const THtText* v = FAttributes ? FAttributes->FindValue(AttrName) : nullptr;
  return v ? *v == AttrValue : AttrValue.empty();
}

bool THtNode::SetAttr(StringView AttrName, StringView Value) {
  if (!FAttributes) {
    // While there is no list, setting an empty value creates nothing and reports no change. Once a
    // list exists, an empty value is stored as an entry like any other.
    if (Value.empty()) return false;
    CreateAttributes();
    if (!FAttributes) FAttributes = std::make_unique<THtAttributes>(false);
    FAttributes->Add(AttrName, Value);
    return true;
  }
  return FAttributes->SetAttribute(AttrName, Value);
}

void THtNode::CopyAttributesFrom(const THtNode* Source) {
  // Merges rather than replaces: attributes that Source lacks stay as they are, and equal names
  // take its value.
  if (!Source || !Source->FAttributes) return;
  const THtAttributeArray& list = Source->FAttributes->List();
  if (Source == this) {
    // A copy of the entries first: setting them changes the list.
    std::vector<std::pair<THtName, String>> items;
    items.reserve(list.size());
    for (const THtAttribute& a : list) items.emplace_back(a.Name, a.Value.ToString());
    for (const auto& [name, value] : items) SetAttr(name.Text(), value);
    return;
  }
  for (const THtAttribute& a : list) SetAttr(a.Name.Text(), a.Value);
}

void THtNode::SetAttrI(StringView Name, int32_t Value) {
  SetAttr(Name, IntToStr(Value));
}

int32_t THtNode::GetAttrI(StringView Name) const {
  const String s = GetAttribute(Name);
  int32_t v;
  // Text that TryStrToInt rejects raises instead of giving a default; an absent attribute reaches
  // it as empty text.
  if (!TryStrToInt(s, v)) throw EConvertError(u"'" + s + u"' is not a valid integer value");
  return v;
}

void THtNode::SetAttrF(StringView Name, double Value) {
  // At most two decimals are kept, so 3.14159 becomes "3.14" and 2 becomes "2"; SetFloat does not
  // use this mask. The invariant settings keep the text independent of the user's locale.
  SetAttr(Name, FormatFloat(u"0.##", Value, FormatSettings::Invariant()));
}

void THtNode::SetFloat(StringView Name, double Value) {
  SetAttr(Name, FloatToStr(Value, FormatSettings::Invariant()));
}

double THtNode::GetAttrF(StringView Name) const {
  const THtText* v = FAttributes ? FAttributes->FindValue(Name) : nullptr;
  return iStrToFloat(v ? v->View() : StringView());
}

void THtNode::SetAttrB(StringView Name, bool Value) {
  SetAttr(Name, Value ? u"1" : u"0");
}

bool THtNode::GetAttrB(StringView Name) const {
  const THtText* v = FAttributes ? FAttributes->FindValue(Name) : nullptr;
  return v && (*v == u"1" || *v == u"true" || *v == u"on");
}

void THtNode::SetDate(StringView Name, TDateTime Value) {
  SetAttr(Name, DateText(Value));
}

void THtNode::SetDateTime(StringView Name, TDateTime Value) {
  SetAttr(Name, DateText(Value) + u"T" + TimeText(Value));
}

void THtNode::SetTime(StringView Name, TDateTime Value) {
  SetAttr(Name, TimeText(Value));
}

TDateTime THtNode::GetDate(StringView Name) const {
  return StrToDateTimeMask(GetAttribute(Name), u"yyyy-mm-dd");
}

TDateTime THtNode::GetDateTime(StringView Name) const {
  return StrToDateTimeMask(GetAttribute(Name), u"yyyy-mm-dd hh:nn:ss");
}

TDateTime THtNode::GetTime(StringView Name) const {
  // In these masks nn is the minute, as mm is taken by the month.
  return StrToDateTimeMask(GetAttribute(Name), u"hh:nn:ss");
}

}  // namespace ht
