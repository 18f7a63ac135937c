// The HTML tree builder (THtmlTreeBuilder) and the editing operations that parse
// HTML into an existing tree.
#include <algorithm>
#include <vector>

#include "core/containers/object_list.h"
#include "core/html/html_node.h"
#include "core/html/html_parser.h"
#include "core/html/html_tags.h"
#include "core/html/html_tree_builder.h"

namespace ht {

namespace {

using TT = THTMLTokenType;
using htmltags::Info;
using htmltags::TTagId;
using htmltags::TTagInfo;

inline TTagId IdOf(const THtNode* N) {
  return htmltags::Id(N->TagName());
}

inline bool IsTableSection(TTagId Id) {
  return Id == TTagId::Table || Id == TTagId::Thead || Id == TTagId::Tbody || Id == TTagId::Tfoot;
}

// Walks from S up through its parents; the walk ends at nil or at Stop, which is
// never examined.

// The node directly below the nearest node matching Pred; nil when S itself matches
// or nothing on the walk does.
template <class Pred>
THtmlNode* CloseUpTo(THtmlNode* S, Pred Match, const THtmlNode* Stop) {
  THtmlNode* below = nullptr;
  for (THtmlNode* n = S; n && n != Stop; n = n->Parent()) {
    if (Match(IdOf(n))) return below;
    below = n;
  }
  return nullptr;
}

// The nearest node (S included) matching Pred; unless CrossTables, a table barrier
// ends the walk with nil before its own tag is compared.
template <class Pred>
THtmlNode* FindOpen(THtmlNode* S, Pred Match, const THtmlNode* Stop, bool CrossTables) {
  for (THtmlNode* n = S; n && n != Stop; n = n->Parent()) {
    const TTagInfo info = Info(n->TagName());
    if (!CrossTables && (info.Flags & htmltags::tfTableBarrier)) return nullptr;
    if (Match(info.Id)) return n;
  }
  return nullptr;
}

auto Is(TTagId Id) {
  return [Id](TTagId t) { return t == Id; };
}

// At the start tag of a list item (li; dt or dd) inside its list (ul or ol; dl):
// the open item of that list it closes, if any. The walk passes other elements
// (the div that groups a term with its value, a span) and closes nothing of
// them unless an item holds them; it ends at the list and at a table part, whose
// cells hold a list of their own. Outside a list nothing is closed (the items
// nest).
template <class Item, class List>
THtmlNode* OpenListItem(THtmlNode* S, Item IsItem, List IsList, const THtmlNode* Stop) {
  for (THtmlNode* n = S; n && n != Stop; n = n->Parent()) {
    const TTagInfo info = Info(n->TagName());
    if (IsList(info.Id) || (info.Flags & htmltags::tfTableBarrier)) return nullptr;
    if (IsItem(info.Id)) return FindOpen(n->Parent(), IsList, Stop, false) ? n : nullptr;
  }
  return nullptr;
}

THtmlNode* NewElement(THtmlNode* Parent, THtNodeClass Cls, const THtName& Tag) {
  auto* c = static_cast<THtmlNode*>(Parent->CreateChild(Cls));
  c->SetTag(Tag);
  return c;
}

// The tree's root as an HTML node (nil in a tree of other nodes).
THtmlNode* HtmlRoot(THtNode* N) {
  return dynamic_cast<THtmlNode*>(N->Root());
}

void RemoveStackEntriesInside(THtObjectList<THtmlNode>& Stack, const THtmlNode* S) {
  for (int32_t i = Stack.Count() - 1; i >= 0; --i)
    if (Stack.Get(i)->HasAsParent(S)) Stack.Delete(i);
}

// An element closed by its own end tag directly inside a table (other than a table
// part), or inside a row (other than a cell), moves after its table. The stop node
// of the parse, and anything that would leave its subtree, stays where it is.
void TableRepair(THtmlNode* S, const THtmlParser& Parser) {
  if (S == Parser.Root) return;
  THtmlNode* parent = S->Parent();
  if (!parent) return;
  const TTagId sId = IdOf(S);
  const TTagId pId = IdOf(parent);
  if (pId == TTagId::Table && parent->Parent()) {
    if (parent == Parser.Root) return;
    if (sId == TTagId::Tbody || sId == TTagId::Thead || sId == TTagId::Tfoot || sId == TTagId::Tr ||
        sId == TTagId::Td || sId == TTagId::Th || sId == TTagId::Caption || sId == TTagId::Colgroup)
      return;
    parent->Parent()->AddNode(S);
    return;
  }
  if (pId == TTagId::Tr && sId != TTagId::Td && sId != TTagId::Th) {
    for (THtmlNode* n = parent; n && n != Parser.Root; n = n->Parent())
      if (IdOf(n) == TTagId::Table) {
        if (n->Parent()) n->Parent()->AddNode(S);
        return;
      }
  }
}

}  // namespace

// =================================================================================
// The builder

THtmlTreeBuilder::THtmlTreeBuilder(THtmlParser& Parser) : FParser(Parser) {
  if (!FParser.TreeBuilder) {
    FParser.TreeBuilder = this;
    FAttached = true;
  }
}

THtmlTreeBuilder::~THtmlTreeBuilder() {
  if (FAttached) FParser.TreeBuilder = nullptr;
}

THtmlNode* THtmlNode::InternalParse(THtmlParser& Parser) {
  if (THtmlTreeBuilder* builder = Parser.TreeBuilder) return builder->BuildElement(this);
  // The parser's attribute lists become the nodes' lists: both in the tree's arena.
  THtNodeArena::TScope scope(EnsureArena());
  THtmlTreeBuilder builder(Parser);
  return builder.BuildElement(this);
}

THtmlNode* THtmlTreeBuilder::BuildElement(THtmlNode* Node) {
  ++FStackLevel;
  if (!FParser.RepeatCurrent) {
    // The current item is the node's own start tag.
    if (!FParser.Tag.IsEmpty() && Node->TagName().IsEmpty()) Node->SetTag(FParser.Tag);
    Node->TagType = FParser.TagType;
    Node->ParseAttributes(FParser);
    if (FParser.TagClosed) return nullptr;
  }
  return BuildContent(Node);
}

THtmlNode* THtmlTreeBuilder::BuildContent(THtmlNode* Node) {
  while (FParser.NextItem()) {
    const TStep step = Place(Node);
    if (step.End) return step.Result;
  }
  Node->AfterParse();
  return nullptr;
}

THtmlTreeBuilder::TStep THtmlTreeBuilder::Place(THtmlNode* Node) {
  const TT type = FParser.TagType;
  if (type == TT::htIdent && FParser.IsCloseTag) return EndTag(Node);
  if (FIncorrectStack.Count() > 0) return ReopenFormatting(Node);
  switch (type) {
    case TT::htScript:
    case TT::htStyle:
      AddRawBody(Node);
      return Next();
    case TT::htComment:
    case TT::htDirective:
    case TT::htCData:
      AddMarkup(Node);
      return Next();
    case TT::htCustom:
      return Next();  // declarations are dropped
    case TT::htIdent:
      return StartTag(Node);
    default:
      AddText(Node);
      return Next();
  }
}

THtmlTreeBuilder::TStep THtmlTreeBuilder::AfterChild(THtmlNode* Node, THtmlNode* X) {
  --FStackLevel;
  if (X && X->Parent() != Node) {
    Node->AfterParse();
    return EndWith(X);
  }
  return Next();
}

THtNodeClass THtmlTreeBuilder::ElementClass(THtmlNode* Node, StringView Tag) const {
  THtNodeClass cls = Node->GetElementClass(Tag, FParser.GlobalRoot);
  if (cls && !cls->InheritsFrom(&THtmlNode::StaticClass())) return nullptr;
  return cls;
}

// --- end tags

THtmlTreeBuilder::TStep THtmlTreeBuilder::EndTag(THtmlNode* Node) {
  // The end of an element dropped past the depth limit.
  for (auto& d : FDropped)
    if (d.second > 0 && d.first == FParser.Tag) {
      --d.second;
      return Next();
    }
  if (FParser.Tag == Node->TagName()) {
    RemoveStackEntriesInside(FIncorrectStack, Node);
    TableRepair(Node, FParser);
    Node->AfterParse();
    return EndWith(nullptr);
  }
  const THtName& x = FParser.Tag;
  for (int32_t i = FIncorrectStack.Count() - 1; i >= 0; --i)
    if (FIncorrectStack.Get(i)->TagName() == x) FIncorrectStack.Delete(i);
  const int32_t noted = FIncorrectStack.Count();
  if (THtmlNode* found = FindClosedByEndTag(Node, x)) {
    Node->AfterParse();
    return EndWith(found);
  }
  // A stray end tag changes nothing.
  while (FIncorrectStack.Count() > noted) FIncorrectStack.Delete(FIncorrectStack.Count() - 1);
  return Next();
}

THtmlNode* THtmlTreeBuilder::FindClosedByEndTag(THtmlNode* Node, const THtName& Tag) {
  const TTagId xId = htmltags::Id(Tag);
  const bool xCellOrP =
      xId == TTagId::Tr || xId == TTagId::Td || xId == TTagId::Th || xId == TTagId::P;
  const bool xTablePart =
      xId == TTagId::Table || xId == TTagId::Tr || xId == TTagId::Td || xId == TTagId::Th;
  for (THtmlNode* n = Node; n;) {
    // A fragment's end tags never close the node it is parsed into.
    if (n == FParser.Root) return nullptr;
    TTagId nId = IdOf(n);
    if (xCellOrP && nId == TTagId::Table) return nullptr;
    if (!xTablePart &&
        (nId == TTagId::Table || nId == TTagId::Tr || nId == TTagId::Td || nId == TTagId::Th))
      return nullptr;
    if (xId == TTagId::Span && nId == TTagId::Div) return nullptr;
    if (nId == TTagId::Body || nId == TTagId::Html) return nullptr;
    if (xId == TTagId::Table) {
      if (nId == TTagId::Tr && n->Parent()) {
        n = n->Parent();
        nId = IdOf(n);
      }
      if (nId == TTagId::Tbody && n->Parent()) n = n->Parent();
      if (n == FParser.Root) return nullptr;
    }
    if (n->TagName() == Tag) return n;
    if (Info(n->TagName()).Flags & htmltags::tfFormatting) FIncorrectStack.Add(n);
    n = n->Parent();
  }
  return nullptr;
}

// --- items that open no element

THtmlTreeBuilder::TStep THtmlTreeBuilder::ReopenFormatting(THtmlNode* Node) {
  FParser.RepeatCurrent = true;
  THtmlNode* e = FIncorrectStack.Last();
  FIncorrectStack.Delete(FIncorrectStack.Count() - 1);
  THtNodeClass cls = ElementClass(Node, e->Tag());
  if (!cls) return Next();
  THtmlNode* c = NewElement(Node, cls, e->TagName());
  c->CopyAttributesFrom(e);
  return AfterChild(Node, c->InternalParse(FParser));
}

void THtmlTreeBuilder::AddRawBody(THtmlNode* Node) {
  THtNodeClass cls = Node->GetElementClass(FParser.Tag.Text(), FParser.GlobalRoot);
  if (!cls) return;
  THtNode* c = Node->CreateChild(cls);
  c->SetTag(FParser.Tag);
  c->TagType = FParser.TagType;
  c->SetContent(FParser.Value);
  if (auto* h = dynamic_cast<THtmlNode*>(c)) h->ParseAttributes(FParser);
}

// Comments, processing instructions and CDATA sections.
void THtmlTreeBuilder::AddMarkup(THtmlNode* Node) {
  const TT type = FParser.TagType;
  THtNodeClass cls = Node->GetElementClass(u"!", FParser.GlobalRoot);
  if (!cls) return;
  THtNode* c = Node->CreateChild(cls);
  c->TagType = type;
  c->SetContent(FParser.Value);
  if (type != TT::htCData) {
    c->SetTag(htmltags::Name(type == TT::htComment ? TTagId::Comment : TTagId::Directive));
    if (auto* h = dynamic_cast<THtmlNode*>(c)) h->ParseAttributes(FParser);
  }
}

void THtmlTreeBuilder::AddText(THtmlNode* Node) {
  THtNodeClass cls = Node->GetElementClass(StringView(), FParser.GlobalRoot);
  if (cls) Node->CreateChild(cls)->SetContent(FParser.Value);
}

// --- start tags

THtmlTreeBuilder::TStep THtmlTreeBuilder::StartTag(THtmlNode* Node) {
  const THtName& tag = FParser.Tag;
  const TTagInfo t = Info(tag);
  if (t.Flags & htmltags::tfVoid) {
    FParser.TagClosed = true;
  } else if (TStep step; RepairBeforeStartTag(Node, t, step)) {
    return step;
  }
  if (FParser.TagClosed && t.Id != TTagId::Tr && IdOf(Node) == TTagId::Tbody && Node->Parent() &&
      Node->Parent()->Parent())
    return AddBeforeTable(Node, tag);
  return AddElement(Node, tag);
}

bool THtmlTreeBuilder::RepairBeforeStartTag(THtmlNode* Node, const TTagInfo& Tag, TStep& Step) {
  const TTagId sId = IdOf(Node);
  THtmlNode* r = nullptr;
  if (IsTableSection(sId) && (Tag.Id == TTagId::Td || Tag.Id == TTagId::Th)) {
    if (WrapCellInRow(Node, Step)) return true;
  } else if (IsTableSection(sId) && Tag.Id == TTagId::P) {
    if (WrapParagraphInCell(Node, Step)) return true;
  } else if (Tag.Id == TTagId::Td) {
    r = CloseUpTo(Node, Is(TTagId::Tr), FParser.Root);
  } else if (Tag.Id == TTagId::Tr && sId == TTagId::Tr) {
    r = FindOpen(Node, Is(TTagId::Tr), FParser.Root, true);
  } else if (sId == TTagId::Tr && (Tag.Id == TTagId::P || Tag.Id == TTagId::Span ||
                                   Tag.Id == TTagId::Ul || Tag.Id == TTagId::Div)) {
    if (PlaceInLastCell(Node, Step)) return true;
  } else {
    r = Node->FindImpliedClose(FParser.Tag, FParser.Root);
  }
  if (!r && FStackLevel > MaxStackLevel && FParser.Attributes && FParser.Attributes->Count() > 0)
    r = Node->Parent();
  if (!r && FStackLevel > MaxStackLevel) {
    // Too deep, and a bare tag: the element is not made; what it holds goes into
    // Node. (One with attributes closes Node's parent and is made beside it.)
    auto it = std::find_if(FDropped.begin(), FDropped.end(),
                           [&](const auto& d) { return d.first == FParser.Tag; });
    if (it == FDropped.end())
      FDropped.emplace_back(FParser.Tag, 1);
    else
      ++it->second;
    Step = Next();
    return true;
  }
  if (!r) return false;
  // The node closes without its AfterParse; the item is placed again further up.
  FParser.RepeatCurrent = true;
  Step = EndWith(r);
  return true;
}

bool THtmlTreeBuilder::WrapCellInRow(THtmlNode* Node, TStep& Step) {
  THtNodeClass cls = ElementClass(Node, u"tr");
  if (!cls) return false;
  THtmlNode* tr = NewElement(Node, cls, htmltags::Name(TTagId::Tr));
  FParser.RepeatCurrent = true;
  Step = AfterChild(Node, tr->InternalParse(FParser));
  return true;
}

bool THtmlTreeBuilder::WrapParagraphInCell(THtmlNode* Node, TStep& Step) {
  THtNodeClass trCls = ElementClass(Node, u"tr");
  THtNodeClass tdCls = ElementClass(Node, u"td");
  if (!trCls || !tdCls) return false;
  THtmlNode* tr = NewElement(Node, trCls, htmltags::Name(TTagId::Tr));
  THtmlNode* td = NewElement(tr, tdCls, htmltags::Name(TTagId::Td));
  FParser.RepeatCurrent = true;
  THtmlNode* x = td->InternalParse(FParser);
  if (x == td) {
    // The cell was closed by a later item: the row stays open for it.
    x = BuildContent(tr);
  }
  Step = AfterChild(Node, x);
  return true;
}

bool THtmlTreeBuilder::PlaceInLastCell(THtmlNode* Node, TStep& Step) {
  THtmlNode* cell = nullptr;
  if (const THtNodeList* kids = Node->ChildNodeList())
    for (int32_t i = kids->Count() - 1; i >= 0 && !cell; --i) {
      THtNode* c = kids->Items()[size_t(i)];
      const TTagId cId = IdOf(c);
      if (cId == TTagId::Td || cId == TTagId::Th) cell = dynamic_cast<THtmlNode*>(c);
    }
  if (!cell) return false;
  FParser.RepeatCurrent = true;
  Step = AfterChild(Node, cell->InternalParse(FParser));
  return true;
}

THtmlTreeBuilder::TStep THtmlTreeBuilder::AddBeforeTable(THtmlNode* Node, const THtName& Tag) {
  THtmlNode* g = Node->Parent()->Parent();
  THtNodeClass cls = ElementClass(Node, Tag.Text());
  if (!cls) return Next();
  THtmlNode* c = NewElement(g, cls, Tag);
  THtNodeList& list = g->Nodes();
  if (list.Count() >= 2) list.Exchange(list.Count() - 1, list.Count() - 2);
  return AfterChild(Node, c->InternalParse(FParser));
}

THtmlTreeBuilder::TStep THtmlTreeBuilder::AddElement(THtmlNode* Node, const THtName& Tag) {
  THtNodeClass cls = ElementClass(Node, Tag.Text());
  if (!cls) return Next();
  THtmlNode* c = NewElement(Node, cls, Tag);
  return AfterChild(Node, c->InternalParse(FParser));
}

// =================================================================================
// Implied closes

THtmlNode* THtmlNode::FindImpliedClose(const THtName& Tag, THtmlNode* StopNode) {
  const TTagInfo t = Info(Tag);
  const TTagId sId = IdOf(this);
  if (sId == TTagId::Tr && !(t.Flags & htmltags::tfInTr))
    return FindOpen(this, Is(TTagId::Table), StopNode, true);  // the whole table closes
  const String& text = Tag.Text();
  if (!text.empty() && text[0] == u't') {
    switch (t.Id) {
      case TTagId::Thead:
      case TTagId::Tbody:
      case TTagId::Tfoot:  // (a footer opened in a cell closes it, as a body does)
        return CloseUpTo(this, Is(TTagId::Table), StopNode);
      case TTagId::Tr: {
        auto section = [](TTagId i) {
          return i == TTagId::Thead || i == TTagId::Tbody || i == TTagId::Tfoot ||
                 i == TTagId::Table;
        };
        if (THtmlNode* r = CloseUpTo(this, section, StopNode)) return r;
        if (section(sId)) return nullptr;
        return FindOpen(this, Is(TTagId::Tr), StopNode, true);
      }
      case TTagId::Td:
      case TTagId::Th:
        return CloseUpTo(this, Is(TTagId::Tr), StopNode);
      case TTagId::Table:
        return sId == TTagId::Table ? FindOpen(this, Is(TTagId::Table), StopNode, true) : nullptr;
      default:
        return nullptr;
    }
  }
  switch (t.Id) {
    case TTagId::Li:
      return OpenListItem(
          this, Is(TTagId::Li), [](TTagId i) { return i == TTagId::Ul || i == TTagId::Ol; },
          StopNode);
    case TTagId::Dt:
    case TTagId::Dd: {
      const auto term = [](TTagId i) { return i == TTagId::Dt || i == TTagId::Dd; };
      if (FindOpen(this, Is(TTagId::Dl), StopNode, false))
        return OpenListItem(this, term, Is(TTagId::Dl), StopNode);
      return t.Id == TTagId::Dd ? FindOpen(this, Is(TTagId::Dd), StopNode, false) : nullptr;
    }
    case TTagId::Body:
      return FindOpen(this, Is(TTagId::Head), StopNode, false);
    case TTagId::A:
      return FindOpen(this, Is(TTagId::A), StopNode, false);  // anchors do not nest
    default:
      break;
  }
  if (sId == TTagId::Head && !(t.Flags & htmltags::tfInHead))
    return FindOpen(this, Is(TTagId::Head), StopNode, false);
  if (t.Flags & htmltags::tfClosesP) return FindOpen(this, Is(TTagId::P), StopNode, false);
  return nullptr;
}

// =================================================================================
// Parsing into a tree

void THtmlNode::ParseAttributes(THtmlParser& Parser) {
  if (Parser.Attributes) FAttributes = std::move(Parser.Attributes);
}

void THtmlNode::ParseAttributes(StringView Text) {
  String text;
  text.reserve(Text.size() + 5);
  text.append(u"<x ").append(Text).append(u"/>");
  THtNodeArena::TScope scope(EnsureArena());
  THtmlParser parser(std::move(text), false);
  if (parser.NextItem()) ParseAttributes(parser);
}

void THtmlNode::Parse(String Text) {
  ParseDocument(std::move(Text), THtmlEncoding::heDefault, 0);
}

void THtmlNode::ParseBytes(std::string_view Bytes) {
  THtmlEncoding encoding;
  uint32_t codepage;
  String text = DecodeHtmlBytes(Bytes, encoding, codepage);
  ParseDocument(std::move(text), encoding, codepage);
}

void THtmlNode::ParseDocument(String Text, THtmlEncoding Encoding, uint32_t Codepage) {
  DeleteAllChildren();
  THtmlParser parser{std::move(Text), false};
  parser.Encoding = Encoding;
  parser.Codepage = Codepage;
  parser.GlobalRoot = HtmlRoot(this);
  // The text stays inside this node: implied closes and end tags stop here (a
  // fragment cannot close the node's ancestors), and an encoding change decodes
  // the nodes built before it again.
  parser.Root = this;
  InternalParse(parser);
  if (!Parent() && Countof(u"body") == 0 && Countof(u"html") == 0)
    SetTag(htmltags::Name(TTagId::Body));
}

namespace {

// A helper child of the class the node answers for "div".
THtmlNode* AddHelperDiv(THtmlNode* Node) {
  THtNodeClass cls = Node->GetElementClass(u"div", nullptr);
  if (!cls || !cls->InheritsFrom(&THtmlNode::StaticClass())) cls = &THtmlNode::StaticClass();
  return static_cast<THtmlNode*>(Node->AddChild(cls));
}

// Removes (frees) the child D, which is at the end of the list or near it.
void DeleteHelper(THtNode* Node, THtNode* D) {
  THtNodeList* list = Node->ChildNodeList();
  if (!list) return;
  for (int32_t i = list->Count() - 1; i >= 0; --i)
    if (list->Items()[size_t(i)] == D) {
      list->Delete(i);
      return;
    }
}

}  // namespace

void THtmlNode::SetInnerHTML(String Value) {
  DeleteAllChildren();
  THtmlNode* d = AddHelperDiv(this);
  Value.reserve(Value.size() + 11);
  Value.insert(0, u"<div>").append(u"</div>");
  THtmlParser parser(std::move(Value), false);
  THtmlNode* root = HtmlRoot(this);
  parser.Root = d;
  parser.GlobalRoot = root;
  parser.SetCaseSensitive(root ? !root->QuirksMode() : false);
  if (parser.NextItem()) d->InternalParse(parser);
  d->MoveChildrentoParent(true);
  DeleteHelper(this, d);
}

void THtmlNode::SetOuterHTML(String Value) {
  ClearChildren();
  FAttributes.reset();
  THtmlParser parser{std::move(Value), false};
  parser.Root = this;
  parser.GlobalRoot = HtmlRoot(this);
  if (!parser.NextItem()) return;
  while (parser.TagType == TT::htCustom) {
    if (!parser.NextItem()) return;
    if (parser.TagType == TT::htString) {
      bool blank = true;
      for (Char c : parser.Value)
        if (c > 32) blank = false;
      if (blank && !parser.NextItem()) return;
    }
  }
  SetTag(THtName());
  InternalParse(parser);
}

THtmlNode* THtmlNode::AddHTML(String Text) {
  THtmlNode* d = AddHelperDiv(this);
  d->Parse(std::move(Text));
  THtmlNode* first = d->Count() > 0 ? dynamic_cast<THtmlNode*>(d->THtNode::GetNode(0)) : nullptr;
  d->MoveChildrentoParent(true);
  DeleteHelper(this, d);
  return first;
}

void THtmlNode::SetInnerText(StringView Value) {
  THtNode* first = Count() > 0 ? THtNode::GetNode(0) : nullptr;
  if (first && first->Tag().empty() && first->TagType == TT::htUnknown) {
    while (ListOrNull()->Count() > 1) ListOrNull()->Delete(ListOrNull()->Count() - 1);
    first->SetContent(String(Value));
    return;
  }
  DeleteAllChildren();
  AddChild(GetElementClass(StringView(), nullptr))->SetContent(String(Value));
}

// =================================================================================
// Moving children

void THtmlNode::MoveChildrentoParent(bool ABefore) {
  THtNode* parent = THtNode::Parent();
  if (!parent || !ListOrNull() || ListOrNull()->Count() == 0) return;
  int32_t index = NodeIndex();
  if (!ABefore) ++index;
  std::vector<THtNode*> kids(ListOrNull()->Items().begin(), ListOrNull()->Items().end());
  for (size_t i = kids.size(); i-- > 0;) ListOrNull()->RemoveItem(kids[i]);
  THtNodeList& target = parent->Nodes();
  for (THtNode* k : kids) {
    k->SetParent(parent);
    target.Insert(index++, k);
  }
}

void THtmlNode::MoveChildrento(THtmlNode* Target, int32_t Index) {
  if (!Target || !ListOrNull() || ListOrNull()->Count() == 0) return;
  if (Target == this || (Target->HasAsParent(this) && Target->Parent() != this))
    throw EInvalidOperation(u"Nodes cannot be moved into themselves");
  THtNodeList& target = Target->Nodes();
  if (Index == -1) Index = target.Count();
  if (Index < 0 || Index > target.Count()) RaiseListIndexError(Index);
  std::vector<THtNode*> kids;
  kids.reserve(size_t(ListOrNull()->Count()));
  for (THtNode* k : *ListOrNull())
    if (k != Target) kids.push_back(k);
  for (size_t i = kids.size(); i-- > 0;) ListOrNull()->RemoveItem(kids[i]);
  for (THtNode* k : kids) {
    k->SetParent(Target);
    target.Insert(Index++, k);
  }
}

void THtmlNode::MoveNode(THtmlNode* OldNode, THtmlNode* NewNode) {
  const int32_t i = ListOrNull() && OldNode ? ListOrNull()->IndexOf(OldNode) : -1;
  const int32_t j = ListOrNull() && NewNode ? ListOrNull()->IndexOf(NewNode) : -1;
  if (i < 0 || j < 0) throw EListError(u"Child node not found");
  if (i == j) return;
  ListOrNull()->RemoveItem(OldNode);
  ListOrNull()->Insert(j, OldNode);
}

}  // namespace ht
