// The node tree under every document of the library: HTML pages, templates, XML and
// JSON documents, converted office documents and laid-out elements.
//
// A node is an element (non-empty tag) or a text node (empty tag, text in Content).
// A node owns its children (through its child list, THtNodeList) and its attribute
// list; parent and next-sibling links are plain pointers kept current by the child
// list. Child and attribute lists are created on first need, since most text nodes
// have neither.
//
// Node classes are created through class references (THtNodeClass): every class
// declares HT_NODE_CLASS in its body and HT_NODE_CLASS_IMPL in its .cpp, which gives
// it a static class-info record with its name, its parent class and a factory.
//
// Operations that walk a tree (destruction, TextContent, searches, navigation) are
// iterative, so trees of any depth are safe.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/base/datetime.h"
#include "core/base/enum_names.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node_arena.h"
#include "core/nodes/node_name.h"
#include "core/nodes/node_text.h"

namespace ht {

class THtNode;
class THtNodeList;
class IHtNodeList;
class TFastString;
class TFastRawString;

// Kind of a token of the HTML tokenizer, of an item of the pull parser, and of the
// item a node was built from (TagType).
enum class THTMLTokenType : uint8_t {
  htUnknown,
  htIdent,
  htSpace,
  htString,
  htTagStart,
  htTagEnd,
  htTagClose,
  htEq,
  htScript,
  htStyle,
  htComment,
  htDirective,
  htCData,
  htCustom
};

// ---------------------------------------------------------------------------------
// Node classes

struct THtNodeClassInfo {
  StringView Name;                 // the class name, e.g. "THtmlNode"
  const THtNodeClassInfo* Parent;  // nullptr for THtNode
  std::unique_ptr<THtNode> (*Factory)();

  std::unique_ptr<THtNode> Create() const { return Factory(); }
  // True when this class is Other or derives from it.
  bool InheritsFrom(const THtNodeClassInfo* Other) const noexcept;
};

// A class reference: creates nodes of the class it names. nullptr means "no class".
using THtNodeClass = const THtNodeClassInfo*;

#define HT_NODE_CLASS(Cls)                                     \
 public:                                                       \
  static const ::ht::THtNodeClassInfo& StaticClass() noexcept; \
  const ::ht::THtNodeClassInfo& ClassType() const noexcept override

#define HT_NODE_CLASS_IMPL(Cls, Base)                                                \
  const ::ht::THtNodeClassInfo& Cls::StaticClass() noexcept {                        \
    static const ::ht::THtNodeClassInfo info{                                        \
        u"" #Cls, &Base::StaticClass(),                                              \
        []() -> std::unique_ptr<::ht::THtNode> { return std::make_unique<Cls>(); }}; \
    return info;                                                                     \
  }                                                                                  \
  const ::ht::THtNodeClassInfo& Cls::ClassType() const noexcept {                    \
    return StaticClass();                                                            \
  }

// ---------------------------------------------------------------------------------
// Script hooks

// A script handler run for one node (THtNodeList::Each).
using THtNodeScriptProc = std::function<void(THtNode* Node)>;
// A script comparison of two nodes (THtNodeList::SortElements): <0, 0, >0.
using THtNodeScriptFunc = std::function<int32_t(THtNode* Node, THtNode* Other)>;
// Called for each match of an XPath query; clearing ContinueFlag (true on entry)
// ends the query.
using THtNodeProcRef = std::function<void(THtNode* Node, bool& ContinueFlag)>;
namespace detail {
// A callable that XPath takes for a THtNodeProcRef.
template <typename F>
concept THtNodeProcLike =
    std::invocable<F&, THtNode*, bool&> && !std::same_as<std::decay_t<F>, THtNodeProcRef>;
}  // namespace detail

// ---------------------------------------------------------------------------------
// Node

// The children of a node: none, a chain of nodes linked by their NextSibling (what
// the readers build), or the node's child list. A chain becomes the list at the
// first use that needs one: an index, an insertion, a removal, the list itself.
class THtChildren {
 public:
  THtNodeList* List() const noexcept {
    return FBits & 1 ? reinterpret_cast<THtNodeList*>(FBits - 1) : nullptr;
  }
  // The first node of the chain; nullptr with a list or without children.
  THtNode* Chain() const noexcept {
    return FBits & 1 ? nullptr : reinterpret_cast<THtNode*>(FBits);
  }
  bool IsList() const noexcept { return FBits & 1; }
  // Neither a chain nor a list.
  bool IsNone() const noexcept { return FBits == 0; }
  void SetList(THtNodeList* List) noexcept { FBits = reinterpret_cast<uintptr_t>(List) | 1; }
  void SetChain(THtNode* First) noexcept { FBits = reinterpret_cast<uintptr_t>(First); }
  // Leaves the children to whoever frees them.
  void Forget() noexcept { FBits = 0; }

 private:
  uintptr_t FBits = 0;
};

// The children of a node in order, along their sibling links.
class THtChildRange {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = THtNode*;
    using difference_type = std::ptrdiff_t;
    explicit Iterator(THtNode* Node) noexcept : node_(Node) {}
    THtNode* operator*() const noexcept { return node_; }
    inline Iterator& operator++() noexcept;
    bool operator==(const Iterator& O) const noexcept { return node_ == O.node_; }

   private:
    THtNode* node_;
  };
  explicit THtChildRange(THtNode* First) noexcept : first_(First) {}
  Iterator begin() const noexcept { return Iterator(first_); }
  Iterator end() const noexcept { return Iterator(nullptr); }

 private:
  THtNode* first_;
};

class THtNode : public THtArenaObject {
 public:
  // Placed in the current arena (see THtNodeArena::TScope); inline, as readers make
  // nodes by the thousand.
  THtNode() noexcept : FArena(THtNodeArena::Current()) {}
  virtual ~THtNode();
  THtNode(const THtNode&) = delete;
  THtNode& operator=(const THtNode&) = delete;

  static const THtNodeClassInfo& StaticClass() noexcept;
  // The class of this node (a class reference that creates nodes like it).
  virtual const THtNodeClassInfo& ClassType() const noexcept;

  // --- fields and properties
  // A free reference for the owner's use; never freed by the node.
  void* TagObject = nullptr;

  THtAttributes* Attributes() const noexcept { return FAttributes.get(); }
  // The child list, nullptr until the first child. Children read as a chain become
  // the list here.
  THtNodeList* ChildNodeList() const { return ListOrNull(); }
  // The first child, nullptr without children; the others follow as NextSibling.
  THtNode* FirstChild() const noexcept {
    if (THtNode* c = FNodes.Chain()) return c;
    return FNodes.IsList() ? FirstOfList() : nullptr;
  }
  bool HasChildren() const noexcept { return FirstChild() != nullptr; }
  // True with children or an empty child list (which the XML writer tells apart).
  bool HasChildList() const noexcept { return !FNodes.IsNone(); }
  // The children in order, along their sibling links (range-for).
  THtChildRange Children() const noexcept { return THtChildRange(FirstChild()); }
  // The arena this node's children, child list and attributes are placed in: the
  // arena current when the node was made, else its nearest ancestor's, else a new
  // one.
  THtNodeArena* EnsureArena();
  // That arena when the node or an ancestor has one; nullptr otherwise (none is made).
  THtNodeArena* FindArena() const noexcept;
  // The child list, created on first use (GetNodes).
  THtNodeList& Nodes() { return GetNodes(); }
  THtNode* Parent() const noexcept { return FParent; }
  THtNode* NextSibling() const noexcept { return FNextSibling; }
  // The number of children (a chain is counted along its links).
  int32_t Count() const noexcept;
  // The text of a text node, comment, directive or CDATA section; see THtText.
  const THtText& Content() const noexcept { return FContent; }
  const String& Tag() const noexcept { return FTag.Text(); }
  const THtName& TagName() const noexcept { return FTag; }
  // CalcRSHash of the tag with A-Z folded to a-z; 0 for an empty tag.
  uint32_t TagHash() const noexcept { return FTag.Hash(); }
  // Stores the tag as given (not folded) and its hash.
  void SetTag(StringView ATag) {
    FTag = ATag.empty() ? THtName() : THtName(ATag);
    NoteCountedTag();
  }
  void SetTag(const THtName& ATag) noexcept {
    FTag = ATag;
    NoteCountedTag();
  }
  // Takes the name as it is: a held one (THtName::Borrow) only in a node placed in
  // the arena that holds it.
  void SetTag(THtName&& ATag) noexcept {
    if (FTag.IsEmpty()) {
      ::new (&FTag) THtName(std::move(ATag));  // the empty name releases nothing
    } else if (!(ATag.IsHeld() && FTag.IsHeld() && FTag == ATag)) {
      FTag = std::move(ATag);
    }
    NoteCountedTag();
  }

  // --- virtual operations
  // The child list, created (owning) when there is none yet.
  virtual THtNodeList& GetNodes();
  // Stores the parent link; elements of the layout engine react to it.
  virtual void SetParent(THtNode* Value);
  virtual void SetContent(StringView Value);
  // Writing the content in place (in the node's arena, SetContent not called), for
  // builders that decode text straight into it: ContentBuffer resizes the content to
  // Size characters (the first ones kept) and returns them for writing;
  // TruncateContent trims what was not written (and gives the block's unused end
  // back); AppendContent appends.
  Char* ContentBuffer(size_t Size) { return FContent.Resize(Size, FArena.Get()); }
  void TruncateContent(size_t Size) {
    FContent.Truncate(Size);
    FContent.ShrinkToFit();
  }
  void AppendContent(StringView Value) { FContent.Append(Value, FArena.Get()); }
  // Script hooks: nothing here; laid-out elements run the handler with themselves.
  virtual void CallScript(const THtNodeScriptProc& Handler);
  virtual int32_t CallScriptWith(const THtNodeScriptFunc& Handler, THtNode* Obj);
  // The node class to create for a child with this tag: ARoot's answer when given,
  // else the root's answer; a root answers its own class.
  virtual THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot);
  // Creates a node of NodeClass, sets its parent link directly (no SetParent call),
  // appends it and returns it. A null class raises EArgumentException.
  virtual THtNode* CreateChild(THtNodeClass NodeClass);
  // Creates the (case-insensitive) attribute list.
  virtual void CreateAttributes();
  // As CreateChild, but the child's SetParent(this) runs.
  virtual THtNode* AddChild(THtNodeClass NodeClass);
  // Deletes (frees) the child Node; "Child node not found" when it is not a child.
  virtual void DeleteChild(THtNode* Node);
  // Frees every child; the child list stays.
  virtual void DeleteAllChildren();
  // Selector query; nullptr here (styled elements answer it).
  virtual std::shared_ptr<IHtNodeList> GetJQueryList(StringView Query, bool FirstOnly);
  // Content, then for each child in order its TextContent when it has a tag or its
  // Content when it has none.
  virtual String TextContent() const;
  // As SetAttr; elements of the CSS engine react to "class" and "style".
  virtual bool SetAttribute(StringView Name, StringView Value);

  // --- tree building
  // Appends an existing node and sets its parent link directly. A node that is still
  // in another node's child list is taken out of it first; a node cannot be added to
  // itself or to one of its descendants (EInvalidOperation).
  THtNode* AddNode(THtNode* Node);
  // Appends a node the caller owns (the same checks); on failure the node is freed.
  THtNode* AddNode(std::unique_ptr<THtNode> Node);
  // Swaps the positions of two children; EListError when one is not a child.
  void Exchange(THtNode* Node1, THtNode* Node2);

  // --- child access
  // nullptr without child list; an index outside the list raises EListError.
  THtNode* GetNode(int32_t Index) const;
  THtNode* LastChild() const noexcept;
  // Last child with a non-empty tag; nullptr if none.
  THtNode* LastChildTag() const noexcept;
  // First child with a non-empty tag other than "!"; nullptr if none.
  THtNode* FirstChildTag() const noexcept;

  // --- position
  // Earlier siblings with a non-empty tag; 0 without parent.
  int32_t ChildIndex() const noexcept;
  // Index in the parent's list; -1 without parent.
  int32_t NodeIndex() const noexcept;
  // Earlier siblings with this node's tag; 0 without parent.
  int32_t TagIndex() const noexcept;
  // Children whose tag equals ATag.
  int32_t Countof(StringView ATag) const noexcept;

  // --- navigation
  THtNode* PreviousSibling() const noexcept;
  // Document order: the first child, else the next sibling of the node or of the
  // nearest ancestor that has one; nullptr at the end of the whole tree.
  THtNode* NextNode() const noexcept;
  // Document order within Top's subtree (this node in it): the first child, else
  // NextAfterSubtree.
  THtNode* NextInSubtree(const THtNode* Top) const noexcept {
    if (THtNode* c = FirstChild()) return c;
    return NextAfterSubtree(Top);
  }
  // The node after this one's subtree within Top's: the next sibling of this node
  // or of its nearest ancestor below Top that has one; nullptr at Top's end.
  THtNode* NextAfterSubtree(const THtNode* Top) const noexcept {
    for (const THtNode* n = this; n && n != Top; n = n->FParent)
      if (n->FNextSibling) return n->FNextSibling;
    return nullptr;
  }
  // The last descendant of the previous sibling, else the parent.
  THtNode* PreviousNode() const noexcept;
  // The deepest last descendant, or the node itself.
  THtNode* Last() const noexcept;
  THtNode* Root() const noexcept;
  // Tags from the root down joined with "/" (a root with an empty tag gives a
  // leading "/").
  String Path() const;

  // --- ancestry
  // True when Node is on the parent chain; nullptr answers true.
  bool HasAsParent(const THtNode* Node) const noexcept;
  bool HasParentTag(StringView ATag) const noexcept;
  // Nearest ancestor (not the node itself) with the tag, or one of the tags.
  THtNode* UpTo(StringView ATag) const noexcept;
  THtNode* UpTo(std::initializer_list<StringView> ATags) const noexcept;

  // --- search (tags and values compared exactly)
  // Direct children only, path split at "/": a/b is the first b child of the first
  // a child.
  THtNode* NodebyName(StringView NodeName) const;
  // The Index-th (from 0) direct child with tag AName.
  THtNode* NodebyNameIndex(StringView AName, int32_t Index) const noexcept;
  // First descendant (pre-order, not the node itself) with the tag.
  THtNode* FindNode(StringView NodeName) const noexcept;
  // First direct child whose attribute AttrName equals AttrValue.
  THtNode* NodebyAttr(StringView AttrName, StringView AttrValue) const noexcept;
  THtNode* NodebyNameAttr(StringView NodeName, StringView AttrName,
                          StringView AttrValue) const noexcept;
  // First descendant (pre-order) whose tag is NodeName (any tag when empty) and
  // whose GetAttribute(AttrName) equals AttrValue (so an empty value matches a node
  // without the attribute).
  THtNode* FindNodebyAttr(StringView NodeName, StringView AttrName,
                          StringView AttrValue) const noexcept;

  // --- XPath queries (the library's subset, compiled by TXPathProcessor in
  // core/nodes/xpath.h). A path beginning with "/" starts at the root, any other at this
  // node; Current (nullptr: this node) is the node the step "current" denotes and
  // the start of relative paths inside conditions. An empty path matches nothing.
  // A node matched along several routes is reported once.
  //
  // The matches as a new query list (not owning), at most one with FirstOnly.
  std::shared_ptr<IHtNodeList> XPath(StringView Path, bool FirstOnly = false,
                                     THtNode* Current = nullptr) const;
  // Proc for each match. With a "//" step the matches below a node come before the
  // node itself. Proc may delete the node it is given (with its subtree), but no
  // other node of the tree.
  void XPath(StringView Path, const THtNodeProcRef& Proc) const;
  template <detail::THtNodeProcLike F>
  void XPath(StringView Path, F&& Proc) const {
    XPath(Path, THtNodeProcRef(std::forward<F>(Proc)));
  }
  // The TextContent of the first match, or the value of a final "@name" step; empty
  // when nothing matches.
  String XPathValue(StringView Path, THtNode* Current = nullptr) const;

  // --- attributes
  String GetAttribute(StringView Name) const;
  bool HasAttribute(StringView AttrName) const noexcept;
  // Present: the value equals AttrValue; absent: AttrValue is empty.
  bool HasAttributeValue(StringView AttrName, StringView AttrValue) const noexcept;
  // Without attribute list an empty value changes nothing (false); otherwise the list
  // is created and the entry stored. With a list: a new entry or a changed value
  // gives true.
  bool SetAttr(StringView AttrName, StringView Value);
  // SetAttr for each entry of Source in list order.
  void CopyAttributesFrom(const THtNode* Source);

  // Typed attributes. Numbers are written with "." as decimal separator.
  void SetAttrI(StringView Name, int32_t Value);
  // Strict integer (decimal, "$" or "0x" hexadecimal); EConvertError otherwise,
  // also for an absent or empty attribute.
  int32_t GetAttrI(StringView Name) const;
  // At most two decimals, no trailing zeros ("0.##").
  void SetAttrF(StringView Name, double Value);
  // General format, up to 15 significant digits.
  void SetFloat(StringView Name, double Value);
  // Lenient invariant number; 0 for an absent or malformed value.
  double GetAttrF(StringView Name) const;
  double GetFloat(StringView Name) const { return GetAttrF(Name); }
  // "1" or "0".
  void SetAttrB(StringView Name, bool Value);
  // True for exactly "1", "true" or "on".
  bool GetAttrB(StringView Name) const;
  // "yyyy-mm-dd"; read back with that mask (0 for an absent or empty value).
  void SetDate(StringView Name, TDateTime Value);
  TDateTime GetDate(StringView Name) const;
  // "yyyy-mm-ddThh:nn:ss"; read with the mask "yyyy-mm-dd hh:nn:ss".
  void SetDateTime(StringView Name, TDateTime Value);
  TDateTime GetDateTime(StringView Name) const;
  // "hh:nn:ss".
  void SetTime(StringView Name, TDateTime Value);
  TDateTime GetTime(StringView Name) const;

 protected:
  // Raises what AddNode raises for a node that cannot become a child of this one:
  // nullptr (EArgumentException), this node or one of its ancestors
  // (EInvalidOperation).
  void CheckNewChild(const THtNode* Node) const;
  // The child list, made from the chain when the children are one; nullptr without
  // children and list.
  THtNodeList* ListOrNull() const { return FNodes.IsList() ? FNodes.List() : ListFromChain(); }
  // Appends Child, which this node's builder made, as the last child: Last is the
  // child it appended before (nullptr for the first), and becomes Child. A node with
  // a child list adds Child to it.
  void LinkChild(THtNode* Child, THtNode*& Last) {
    Child->FParent = this;
    if (FNodes.IsNone()) {
      FNodes.SetChain(Child);
    } else if (FNodes.IsList() || !Last) {
      AppendSlow(Child);
    } else {
      Last->FNextSibling = Child;
    }
    Last = Child;
    NoteJoiningChain(Child);
  }
  // Frees the children and leaves none (a list is freed with them).
  void FreeChildren() noexcept;
  // Frees the children; the child list stays, empty, and a chain becomes one.
  void ClearChildren() {
    if (THtNodeList* l = FNodes.List()) {
      ClearList(l);
    } else if (FNodes.Chain()) {
      FreeChildren();
      GetNodes();
    }
  }

  // Declared first, so it is released after everything else of the node. The
  // content is placed in it (the general heap when it is nullptr).
  THtArenaRef FArena;
  THtName FTag;
  // Freed by the node's destructor (FreeChildren).
  mutable THtChildren FNodes;
  std::unique_ptr<THtAttributes> FAttributes;
  THtText FContent;
  THtNode* FNextSibling = nullptr;
  THtNode* FParent = nullptr;

 public:
  // Last, so that small fields of derived classes fill the rest of its word.
  THTMLTokenType TagType = THTMLTokenType::htUnknown;

 private:
  friend class THtNodeList;
  friend class THtWholeTreeBuild;
  // Takes this node out of its parent's child list (without freeing it) when it is
  // in it.
  void DetachFromParentList();
  THtNode* FirstOfList() const noexcept;
  static void ClearList(THtNodeList* List) noexcept;
  THtNodeList* ListFromChain() const;
  // LinkChild without the builder's last child: the child list, or the chain's end.
  void AppendSlow(THtNode* Child);
  // A child placed in another arena than this node's makes its tree no whole tree.
  void NoteJoiningChain(const THtNode* Child) noexcept {
    THtNodeArena* a = FArena.Get();
    if (a && Child->FArena.Get() != a && a->TreeKind() != THtNodeArena::tkMixed) a->NotWhole();
  }
  // A counted tag is released by the node's destructor: its tree is no whole tree
  // any more (see THtNodeArena::TTreeKind).
  void NoteCountedTag() noexcept {
    if (!FTag.IsHeld() && !FTag.IsEmpty())
      if (THtNodeArena* a = FArena.Get()) a->NotWhole();
  }
};

// A reader's building of a whole tree (THtNodeArena::tkWhole) into Root, an empty
// node without parent: made before the reader opens its scope on Root's arena, it
// gives Root an arena of its own when something else refers to the one it has, and
// marks it as building. The reader places in it only nodes of its plain class
// (THtXMLNode) with held names, and calls Done when the tree is complete; freeing
// Root then releases the tree without visiting its nodes, until anything marks the
// arena mixed. Without Done (an error) the arena is mixed.
class THtWholeTreeBuild {
 public:
  explicit THtWholeTreeBuild(THtNode& Root);
  ~THtWholeTreeBuild();
  THtWholeTreeBuild(const THtWholeTreeBuild&) = delete;
  THtWholeTreeBuild& operator=(const THtWholeTreeBuild&) = delete;
  void Done() noexcept { FDone = true; }

 private:
  THtNodeArena* FArena = nullptr;
  bool FDone = false;
};

inline THtChildRange::Iterator& THtChildRange::Iterator::operator++() noexcept {
  node_ = node_->NextSibling();
  return *this;
}

// Arena objects are aligned to 8 (see THtArenaObject).
static_assert(alignof(THtNode) <= 8 && alignof(THtAttributes) <= 8);

}  // namespace ht

HT_ENUM_NAMES(ht::THTMLTokenType, u"htUnknown", u"htIdent", u"htSpace", u"htString", u"htTagStart",
              u"htTagEnd", u"htTagClose", u"htEq", u"htScript", u"htStyle", u"htComment",
              u"htDirective", u"htCData", u"htCustom");
