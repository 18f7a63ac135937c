// The XML document node: construction, path access, the text model, copying and
// the small tree edits. Reading XML lives in xml_reader.cpp, the writers in
// xml_writer.cpp, the JSON reader in json_tree.cpp.
#include "core/xml_json/xml_node.h"

#include <utility>

#include "core/nodes/node_list.h"

namespace ht {

HT_NODE_CLASS_IMPL(THtXMLNode, THtNode)

namespace {

// Never returns, so Delete and GetNode go straight on to use the list pointer after their check. A
// node without any child list ends here as well as one whose list is too short.
[[noreturn]] void IndexError(int32_t Index) {
  throw EHtXML(u"Node index " + IntToStr(Index) + u" out of range");
}

// Copies what a node holds by itself (not its children) from s to d.
void CopyOwnFields(const THtNode& s, THtNode& d) {
  d.SetTag(s.TagName());
  d.TagType = s.TagType;
  // Empty content and empty attribute lists are skipped, not copied as empty, so d must be a fresh
  // node: old content or attributes in d would survive.
  if (!s.Content().empty()) d.SetContent(s.Content());
  if (const THtAttributes* a = s.Attributes(); a && a->Count() > 0) {
    // The virtual CreateAttributes lets d choose its own kind of list; for an XML node that is the
    // case-sensitive one.
    if (!d.Attributes()) d.CreateAttributes();
    d.Attributes()->CopyFrom(*a);
  }
}

}  // namespace

THtXMLNode::THtXMLNode(String XML) {
  // During construction the virtual call reaches this class's own LoadFromString, not an override
  // in a subclass.
  LoadFromString(std::move(XML));
}

THtXMLNode::~THtXMLNode() = default;

// --- construction

std::unique_ptr<THtXMLNode> THtXMLNode::Create(String XML) {
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromString(std::move(XML));
  return n;
}

std::unique_ptr<THtXMLNode> THtXMLNode::CreateWithTag(String XML, void* ATagObject) {
  auto n = std::make_unique<THtXMLNode>();
  n->TagObject = ATagObject;
  n->LoadFromString(std::move(XML));
  return n;
}

std::unique_ptr<THtXMLNode> THtXMLNode::CreateFromName(StringView AName, StringView AValue,
                                                       THtXMLNode* AParent) {
  auto n = std::make_unique<THtXMLNode>();
  n->SetTag(AName);
  n->SetContent(String(AValue));
  n->FParent = AParent;
  return n;
}

std::unique_ptr<THtXMLNode> THtXMLNode::CreatefromJSON(String JSON) {
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromJSON(std::move(JSON));
  return n;
}

// The old children and attributes go before the new text is read, so a text that fails to parse
// does not bring them back. Clearing the prolog first matters because AddPrologItem only appends.
void THtXMLNode::SetXML(String Value) {
  ClearChildren();
  FAttributes.reset();
  ClearProlog();
  LoadFromString(std::move(Value));
}

// --- virtual operations

THtNodeClass THtXMLNode::GetElementClass(StringView, THtNode*) {
  // NewNodeFor compares the answer with this address to recognise the usual case, in which it
  // makes the node without a factory.
  return &StaticClass();
}

void THtXMLNode::CreateAttributes() {
  THtNodeArena::TScope scope(EnsureArena());
  // Replaces any list already held, together with its attributes, which is why callers first check
  // that there is none.
  FAttributes = std::make_unique<THtAttributes>(true);
}

// --- names and links

String THtXMLNode::LocalName() const {
  const String& t = Tag();
  const size_t p = t.find(u':');
  // Only the first colon counts: "a:b:c" has the local name "b:c" and the prefix "a".
  return p == String::npos ? t : t.substr(p + 1);
}

String THtXMLNode::Prefix() const {
  const String& t = Tag();
  const size_t p = t.find(u':');
  return p == String::npos ? String() : t.substr(0, p);
}

THtXMLNode* THtXMLNode::Parent() const noexcept {
  return Cast(FParent);
}

// --- the text model

String THtXMLNode::Value() const {
  // Looks one level down only. Own content "a" followed by an element holding "x", a comment "c"
  // and a text "d" gives "acd": the comment counts because it has no tag, the element does not.
  String r = FContent.ToString();
  for (const THtNode* c : Children())
    if (c->Tag().empty()) r += c->Content();
  return r;
}

void THtXMLNode::SetContent(StringView AValue) {
  // The count describes the end of the old text; if it stayed, that many characters of the new
  // text would pass for blanks after the last child.
  FTrailingBlanks = 0;
  THtNode::SetContent(AValue);
}

void THtXMLNode::SetValue(StringView AValue) {
  // For an element whose text stands after a child, own content is empty and the text child is
  // overwritten in its place. Further children without tag keep their text and still count in
  // Value.
  if (!Tag().empty() && FContent.empty()) {
    for (THtNode* c : Children())
      if (c->Tag().empty()) {
        c->SetContent(AValue);
        return;
      }
  }
  SetContent(AValue);
}

// --- building and changing the tree

namespace {

// A new node of the class an XML node answers for Tag.
std::unique_ptr<THtXMLNode> NewNodeFor(THtXMLNode& Parent, StringView Tag) {
  const THtNodeClass cls = Parent.GetElementClass(Tag, nullptr);
  std::unique_ptr<THtXMLNode> n;
  if (cls == &THtXMLNode::StaticClass()) {
    n = std::make_unique<THtXMLNode>();  // the usual class, made without its factory
  } else {
    // This check is what makes the static_cast below valid, since the factory hands back only a
    // THtNode.
    if (!cls || !cls->InheritsFrom(&THtXMLNode::StaticClass()))
      throw EInvalidOperation(u"The children of an XML node must be XML nodes");
    // A node of another class may hold more than its arena's memory.
    if (THtNodeArena* a = Parent.FindArena()) a->NotWhole();
    std::unique_ptr<THtNode> made = cls->Create();
    n.reset(static_cast<THtXMLNode*>(made.release()));
  }
  n->TagType = THTMLTokenType::htIdent;
  return n;
}

}  // namespace

std::unique_ptr<THtXMLNode> THtXMLNode::MakeElement(StringView AName) {
  std::unique_ptr<THtXMLNode> n = NewNodeFor(*this, AName);
  n->SetTag(AName);
  return n;
}

std::unique_ptr<THtXMLNode> THtXMLNode::MakeElement(const THtName& AName) {
  std::unique_ptr<THtXMLNode> n = NewNodeFor(*this, AName.Text());
  // A name the readers hold in the tree's arena, where the node is placed.
  n->SetTag(THtName::Borrow(AName));
  return n;
}

THtXMLNode* THtXMLNode::AttachChild(std::unique_ptr<THtXMLNode> Child) {
  // The raw pointer is taken first because Child is empty once it has been moved into the list.
  THtXMLNode* n = Child.get();
  n->FParent = this;
  GetNodes().Add(std::move(Child));
  return n;
}

// "a/b/c" adds a new "a" here, a new "b" below it and returns the new "c", even when elements of
// those names exist; GetCreateNode is the call that reuses them. Empty parts are not skipped.
THtXMLNode* THtXMLNode::Add(StringView AName) {
  THtXMLNode* n = this;
  for (;;) {
    const size_t p = AName.find(u'/');
    if (p == StringView::npos) return n->AddElement(AName);
    n = n->AddElement(AName.substr(0, p));
    AName.remove_prefix(p + 1);
  }
}

THtXMLNode* THtXMLNode::AddNode(THtXMLNode* Node) {
  THtNode::AddNode(Node);
  return Node;
}

THtXMLNode* THtXMLNode::AddNode(std::unique_ptr<THtXMLNode> Node) {
  // Checked while the unique_ptr still owns the node, so a refusal frees it; release comes only
  // afterwards.
  CheckNewChild(Node.get());
  return AddNode(Node.release());
}

THtXMLNode* THtXMLNode::InsertNode(int32_t Index, std::unique_ptr<THtXMLNode> Node) {
  // Both checks run before release for the sake of ownership. The raw overload repeats them on the
  // same unchanged state.
  CheckNewChild(Node.get());
  CheckInsertIndex(Index, Node.get());
  return InsertNode(Index, Node.release());
}

void THtXMLNode::CheckInsertIndex(int32_t Index, const THtXMLNode* Node) {
  const THtNodeList& list = GetNodes();
  // The parent link alone proves nothing, as CreateFromName and SetParentLink set it without
  // adding the node to a list. A real child is taken out before it is put back, so the list is
  // then one shorter: of three children, one may move to 0..2, while a new node may go to 0..3.
  const bool ours = Node->FParent == this && list.IndexOf(Node) >= 0;
  if (Index < 0 || Index > list.Count() - (ours ? 1 : 0))
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

THtXMLNode* THtXMLNode::InsertNode(int32_t Index, THtXMLNode* Node) {
  CheckNewChild(Node);
  CheckInsertIndex(Index, Node);
  THtNodeList& list = GetNodes();
  THtNode* old = Node->FParent;
  // Removal comes before insertion, so Index counts positions in the list without Node: with
  // children A, B, C, moving A to 2 gives B, C, A.
  if (old && old->ChildNodeList()) old->ChildNodeList()->RemoveItem(Node);
  Node->FParent = this;
  list.Insert(Index, Node);
  return Node;
}

void THtXMLNode::Delete(int32_t index) {
  THtNodeList* l = ListOrNull();
  if (!l || index < 0 || index >= l->Count()) IndexError(index);
  l->Delete(index);
}

std::unique_ptr<THtXMLNode> THtXMLNode::Extract(THtXMLNode* Node) {
  THtNodeList* l = Node ? ListOrNull() : nullptr;
  // The list decides who is a child, not the parent link. A null Node, a node without list and a
  // stranger all raise the same error.
  if (!l || l->RemoveItem(Node) < 0) throw EHtXML(u"Child node not found");
  Node->FParent = nullptr;
  return std::unique_ptr<THtXMLNode>(Node);
}

// Used by Assign to move a finished copy in. The document parts (FDoc) and TagObject are not
// touched, so both nodes keep their own.
void THtXMLNode::TakeOver(THtXMLNode& Source) {
  // The children change nodes, and may come from another arena: only a reader
  // building its whole tree moves them inside it.
  for (THtNodeArena* a : {FindArena(), Source.FindArena()})
    if (a && a->TreeKind() == THtNodeArena::tkWhole) a->NotWhole();
  // A name held by the arena both nodes are placed in moves as it is.
  if (FindArena() == Source.FindArena())
    SetTag(std::move(Source.FTag));
  else
    SetTag(Source.TagName());
  TagType = Source.TagType;
  FContent = std::move(Source.FContent);  // the text keeps its block (and arena)
  FAttributes = std::move(Source.FAttributes);
  // Must precede the assignment of FNodes, which would otherwise overwrite the only hold on the
  // old children.
  FreeChildren();
  FNodes = Source.FNodes;
  // Both nodes refer to the same children until Source forgets them; without this they would have
  // two owners.
  Source.FNodes.Forget();
  // The children still point at Source, which in Assign is a local variable about to disappear.
  for (THtNode* c : Children()) c->SetParent(this);
  FIsArray = Source.FIsArray;
  FPreserveSpace = Source.FPreserveSpace;
  FTrailingBlanks = Source.FTrailingBlanks;
  Source.SetTag(THtName());
  Source.TagType = THTMLTokenType::htUnknown;
  Source.FIsArray = Source.FPreserveSpace = false;
  Source.FTrailingBlanks = 0;
}

namespace {

// Copies the subtree below s into d (which has no children yet), without recursion.
// Each copy is made with the class MakeClass answers for its original.
template <typename ClassOf>
void CopyChildren(const THtNode& s, THtNode& d, ClassOf MakeClass) {
  struct Pair {
    const THtNode* From;
    THtNode* To;
  };
  std::vector<Pair> todo{{&s, &d}};
  while (!todo.empty()) {
    // Works off a stack of pairs whose To node exists but has no children yet. All children of one
    // node are created in order before any of their subtrees, so sibling order holds although the
    // last subtree is filled first.
    const Pair p = todo.back();
    todo.pop_back();
    if (!p.From->HasChildren()) {
      if (p.From->ChildNodeList()) p.To->GetNodes();  // an existing but empty list is kept as such
      continue;
    }
    for (const THtNode* c : p.From->Children()) {
      THtNode* copy = p.To->CreateChild(MakeClass(*c));
      CopyOwnFields(*c, *copy);
      const THtXMLNode* xs = dynamic_cast<const THtXMLNode*>(c);
      if (THtXMLNode* xd = THtXMLNode::Cast(copy); xs && xd) {
        xd->SetIsArray(xs->IsArray());
        xd->SetPreserveSpace(xs->PreserveSpace());
        // Has to follow CopyOwnFields, whose SetContent sets the count to 0; Assign and Clone keep
        // the same order for the top node.
        xd->SetTrailingBlanks(xs->TrailingBlanks());
      }
      // A child with an existing but empty list is queued too, so that its copy gets an empty
      // list.
      if (c->HasChildren() || c->ChildNodeList()) todo.push_back({c, copy});
    }
  }
}

}  // namespace

void THtXMLNode::Assign(const THtXMLNode* Source) {
  if (!Source || Source == this) return;
  // The copy is made apart first: Source may lie inside this node's subtree.
  THtXMLNode copy;
  CopyOwnFields(*Source, copy);
  copy.FIsArray = Source->FIsArray;
  copy.FPreserveSpace = Source->FPreserveSpace;
  copy.FTrailingBlanks = Source->FTrailingBlanks;
  // Each descendant keeps the class of its original, whereas Clone makes plain THtXMLNode
  // throughout. This node itself keeps its own class.
  CopyChildren(*Source, copy, [](const THtNode& n) { return &n.ClassType(); });
  // Nothing of this node changes until the copy is complete, so a failure while copying leaves it
  // as it was. Source may be freed here and must not be used from this point on.
  ClearChildren();
  FAttributes.reset();
  FContent.Clear();
  TakeOver(copy);
}

std::unique_ptr<THtXMLNode> THtXMLNode::Clone() const {
  auto r = std::make_unique<THtXMLNode>();
  CopyOwnFields(*this, *r);
  r->FIsArray = FIsArray;
  r->FPreserveSpace = FPreserveSpace;
  r->FTrailingBlanks = FTrailingBlanks;
  CopyChildren(*this, *r, [](const THtNode&) { return &StaticClass(); });
  return r;
}

void THtXMLNode::CopyAttributesFrom(const THtNode* XN) {
  const THtAttributes* a = XN ? XN->Attributes() : nullptr;
  if (!a || a->Count() == 0) return;
  // Copying a node's attributes onto itself must stop here, since the Clear below would empty the
  // source.
  if (a == FAttributes.get()) return;
  if (FAttributes)
    FAttributes->Clear();
  else
    CreateAttributes();
  for (const THtAttribute& e : a->List()) FAttributes->SetAttribute(e.Name.Text(), e.Value);
}

void THtXMLNode::LowerAttributes() {
  if (!FAttributes || FAttributes->Count() == 0) return;
  // Names and values are copied out because Clear drops them, and the list is rebuilt because
  // lower-casing can change the sort order. With "ID"="1" listed before "id"="2", the result is
  // "id"="1".
  std::vector<std::pair<String, String>> old;
  old.reserve(size_t(FAttributes->Count()));
  for (const THtAttribute& e : FAttributes->List())
    old.emplace_back(UnicodeLower(e.Name.Text()), e.Value.ToString());
  FAttributes->Clear();
  for (const auto& [name, value] : old) {
    int32_t i;
    if (!FAttributes->Find(name, i)) FAttributes->Add(name, value);
  }
}

void THtXMLNode::RemoveNamespaces() {
  // The walk starts behind this node, whose own tag keeps its prefix. Nodes without tag contain no
  // colon and pass unchanged.
  for (THtNode* n = NextInSubtree(this); n; n = n->NextInSubtree(this)) {
    const String& t = n->Tag();
    const size_t p = t.find(u':');
    if (p != String::npos) n->SetTag(StringView(t).substr(p + 1));
  }
}

void THtXMLNode::SetorRemoveAttribute(StringView AttrName, StringView AttrValue) {
  if (!AttrValue.empty())
    SetAttr(AttrName, String(AttrValue));
  else if (FAttributes)
    FAttributes->ClearAttr(AttrName);
}

void THtXMLNode::AddProcessingInstruction(StringView PI) {
  EnsureDoc().PIs.emplace_back(PI);
}

void THtXMLNode::AddPrologItem(THTMLTokenType Kind, StringView Text, bool AfterRoot) {
  TDocumentParts& d = EnsureDoc();
  // The count fixes the item's place among the processing instructions: added when two are held,
  // it gets 2 and stands after the second. One added later does not shift it. Behind the root the
  // count has no use and is 0.
  d.Prolog.push_back({Kind, String(Text), AfterRoot, AfterRoot ? 0 : int32_t(d.PIs.size())});
}

void THtXMLNode::SortbyAttr(StringView AttrName, bool Asc) {
  // The test keeps GetNodes from creating an empty list on a leaf.
  if (HasChildren()) GetNodes().SortbyAttr(AttrName, THtSortCompareType::scCaseSensitive, Asc);
}

void THtXMLNode::StoreAttribute(StringView Name, StringView AValue) {
  if (!FAttributes) CreateAttributes();
  FAttributes->SetAttribute(Name, AValue);
}

// --- reading the tree

THtXMLNode* THtXMLNode::GetNode(int32_t Index) const {
  const THtNodeList* l = ListOrNull();
  if (!l || Index < 0 || Index >= l->Count()) IndexError(Index);
  return Cast(l->Items()[size_t(Index)]);
}

THtXMLNode* THtXMLNode::NodebyName(StringView NodeName) const {
  return Cast(THtNode::NodebyName(NodeName));
}

THtXMLNode* THtXMLNode::NodebyNameNS(StringView NodeName) const {
  for (THtNode* c : Children()) {
    const String& t = c->Tag();
    // Both forms are tried on each child in turn, so the earliest child wins even if a later one
    // matches the whole tag. NodeName is not split at "/".
    if (t == NodeName) return Cast(c);
    const size_t p = t.find(u':');
    if (p != String::npos && StringView(t).substr(p + 1) == NodeName) return Cast(c);
  }
  return nullptr;
}

THtXMLNode* THtXMLNode::NodebyAttr(StringView AttrName, StringView AttrValue) const {
  return Cast(THtNode::NodebyAttr(AttrName, AttrValue));
}

// For "settings/printer" with only "settings" present, the first round steps into the existing
// element and the second adds "printer" below it. Among several children with the same tag the
// first is taken.
THtXMLNode* THtXMLNode::GetCreateNode(StringView NodeName) {
  THtXMLNode* n = this;
  for (;;) {
    const size_t p = NodeName.find(u'/');
    const StringView part = NodeName.substr(0, p);
    THtXMLNode* found = nullptr;
    for (THtNode* c : n->Children())
      if (c->Tag() == part) {
        found = Cast(c);
        break;
      }
    n = found ? found : n->AddElement(part);
    if (p == StringView::npos) return n;
    NodeName.remove_prefix(p + 1);
  }
}

String THtXMLNode::SafeNodeValue(StringView NodeName) const {
  const THtXMLNode* n = NodebyName(NodeName);
  // A missing node and one with an empty value give the same answer; use NodebyName to tell them
  // apart.
  return n ? n->Value() : String();
}

}  // namespace ht
