// The HTML tree builder: parser items to a THtmlNode tree, with the repairs this
// system expects of malformed HTML (implied closes, table structure, stray table
// content, reopened formatting elements, void elements, bounded depth), and the
// editing operations that parse HTML into an existing tree.
//
// The builder recurses once per open element; the depth limit keeps the recursion
// at about 260 levels whatever the input.
#include <vector>

#include "core/containers/object_list.h"
#include "core/html/html_node.h"
#include "core/html/html_parser.h"
#include "core/html/html_tags.h"

namespace ht {

namespace {

using TT = THTMLTokenType;
using htmltags::Info;
using htmltags::TTagId;
using htmltags::TTagInfo;

// Deeper start tags close the current element's parent.
constexpr int32_t kMaxStackLevel = 256;

inline TTagId IdOf(const THtNode* N) {
  return htmltags::Id(N->TagName());
}

inline bool IsTableSection(TTagId Id) {
  return Id == TTagId::Table || Id == TTagId::Thead || Id == TTagId::Tbody;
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

// The class S answers for a child element; nil when there is none or it is no HTML
// node class (such a child cannot parse).
THtNodeClass ElementClass(THtmlNode* S, StringView Tag, THtmlParser& Parser) {
  THtNodeClass cls = S->GetElementClass(Tag, Parser.GlobalRoot);
  if (cls && !cls->InheritsFrom(&THtmlNode::StaticClass())) return nullptr;
  return cls;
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
        sId == TTagId::Td || sId == TTagId::Th || sId == TTagId::Caption ||
        sId == TTagId::Colgroup)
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
// InternalParse

THtmlNode* THtmlNode::InternalParse(THtmlParser& Parser) {
  ++Parser.FStackLevel;
  if (!Parser.RepeatCurrent) {
    // The current item is this node's own start tag.
    if (!Parser.Tag.IsEmpty() && FTag.IsEmpty()) SetTag(Parser.Tag);
    TagType = Parser.TagType;
    ParseAttributes(Parser);
    if (Parser.TagClosed) return nullptr;
  }
  return ParseContent(Parser);
}

THtmlNode* THtmlNode::ParseContent(THtmlParser& Parser) {
  THtObjectList<THtmlNode>& stack = Parser.IncorrectStack;

  // After a nested parse returned X: this node ends too when X is not one of its
  // children.
#define HT_RETURN_RULE(X)             \
  do {                                \
    THtmlNode* x_ = (X);              \
    --Parser.FStackLevel;             \
    if (x_ && x_->Parent() != this) { \
      AfterParse();                   \
      return x_;                      \
    }                                 \
  } while (0)

  while (Parser.NextItem()) {
    const TT type = Parser.TagType;

    // --- end tags
    if (type == TT::htIdent && Parser.IsCloseTag) {
      if (Parser.Tag == FTag) {
        RemoveStackEntriesInside(stack, this);
        TableRepair(this, Parser);
        AfterParse();
        return nullptr;
      }
      const THtName& x = Parser.Tag;
      const TTagId xId = htmltags::Id(x);
      for (int32_t i = stack.Count() - 1; i >= 0; --i)
        if (stack.Get(i)->TagName() == x) stack.Delete(i);
      const int32_t noted = stack.Count();
      const bool xCellOrP =
          xId == TTagId::Tr || xId == TTagId::Td || xId == TTagId::Th || xId == TTagId::P;
      const bool xTablePart =
          xId == TTagId::Table || xId == TTagId::Tr || xId == TTagId::Td || xId == TTagId::Th;
      THtmlNode* found = nullptr;
      for (THtmlNode* n = this; n;) {
        // A fragment's end tags never close the node it is parsed into.
        if (n == Parser.Root) break;
        TTagId nId = IdOf(n);
        if (xCellOrP && nId == TTagId::Table) break;
        if (!xTablePart &&
            (nId == TTagId::Table || nId == TTagId::Tr || nId == TTagId::Td || nId == TTagId::Th))
          break;
        if (xId == TTagId::Span && nId == TTagId::Div) break;
        if (nId == TTagId::Body || nId == TTagId::Html) break;
        if (xId == TTagId::Table) {
          if (nId == TTagId::Tr && n->Parent()) {
            n = n->Parent();
            nId = IdOf(n);
          }
          if (nId == TTagId::Tbody && n->Parent()) n = n->Parent();
          if (n == Parser.Root) break;
        }
        if (n->TagName() == x) {
          found = n;
          break;
        }
        if (Info(n->TagName()).Flags & htmltags::tfFormatting) stack.Add(n);
        n = n->Parent();
      }
      if (found) {
        AfterParse();
        return found;
      }
      while (stack.Count() > noted) stack.Delete(stack.Count() - 1);
      continue;  // a stray end tag changes nothing
    }

    // --- reopen formatting elements closed too early
    if (stack.Count() > 0) {
      Parser.RepeatCurrent = true;
      THtmlNode* e = stack.Last();
      stack.Delete(stack.Count() - 1);
      THtNodeClass cls = ElementClass(this, e->Tag(), Parser);
      if (!cls) continue;
      THtmlNode* c = NewElement(this, cls, e->TagName());
      c->CopyAttributesFrom(e);
      HT_RETURN_RULE(c->InternalParse(Parser));
      continue;
    }

    // --- raw bodies, comments, processing instructions, CDATA
    if (type == TT::htScript || type == TT::htStyle) {
      THtNodeClass cls = GetElementClass(Parser.Tag.Text(), Parser.GlobalRoot);
      if (!cls) continue;
      THtNode* c = CreateChild(cls);
      c->SetTag(Parser.Tag);
      c->TagType = type;
      c->SetContent(std::move(Parser.Value));
      if (auto* h = dynamic_cast<THtmlNode*>(c)) h->ParseAttributes(Parser);
      continue;
    }
    if (type == TT::htComment || type == TT::htDirective || type == TT::htCData) {
      THtNodeClass cls = GetElementClass(u"!", Parser.GlobalRoot);
      if (!cls) continue;
      THtNode* c = CreateChild(cls);
      c->TagType = type;
      c->SetContent(std::move(Parser.Value));
      if (type != TT::htCData) {
        c->SetTag(htmltags::Name(type == TT::htComment ? TTagId::Comment : TTagId::Directive));
        if (auto* h = dynamic_cast<THtmlNode*>(c)) h->ParseAttributes(Parser);
      }
      continue;
    }
    if (type == TT::htCustom) continue;  // declarations are dropped

    // --- start tags and text
    const bool isText = type != TT::htIdent;
    const THtName& tag = Parser.Tag;
    const TTagInfo t = isText ? TTagInfo{} : Info(tag);
    if (!isText && (t.Flags & htmltags::tfVoid)) Parser.TagClosed = true;
    if (!isText && !(t.Flags & htmltags::tfVoid)) {
      const TTagId sId = IdOf(this);
      THtmlNode* r = nullptr;
      if (IsTableSection(sId) && (t.Id == TTagId::Td || t.Id == TTagId::Th)) {
        // A cell directly in a table gets a row around it.
        THtNodeClass cls = ElementClass(this, u"tr", Parser);
        if (cls) {
          THtmlNode* tr = NewElement(this, cls, htmltags::Name(TTagId::Tr));
          Parser.RepeatCurrent = true;
          HT_RETURN_RULE(tr->InternalParse(Parser));
          continue;
        }
      } else if (IsTableSection(sId) && t.Id == TTagId::P) {
        // A paragraph directly in a table gets a row and a cell around it.
        THtNodeClass trCls = ElementClass(this, u"tr", Parser);
        THtNodeClass tdCls = ElementClass(this, u"td", Parser);
        if (trCls && tdCls) {
          THtmlNode* tr = NewElement(this, trCls, htmltags::Name(TTagId::Tr));
          THtmlNode* td = NewElement(tr, tdCls, htmltags::Name(TTagId::Td));
          Parser.RepeatCurrent = true;
          THtmlNode* x = td->InternalParse(Parser);
          --Parser.FStackLevel;
          if (x == td) {
            // The cell was closed by a later item: the row stays open for it.
            ++Parser.FStackLevel;
            x = tr->ParseContent(Parser);
            --Parser.FStackLevel;
          }
          if (x && x->Parent() != this) {
            AfterParse();
            return x;
          }
          continue;
        }
      } else if (t.Id == TTagId::Td) {
        r = CloseUpTo(this, Is(TTagId::Tr), Parser.Root);
      } else if (t.Id == TTagId::Tr && sId == TTagId::Tr) {
        r = FindOpen(this, Is(TTagId::Tr), Parser.Root, true);
      } else if (sId == TTagId::Tr && (t.Id == TTagId::P || t.Id == TTagId::Span ||
                                       t.Id == TTagId::Ul || t.Id == TTagId::Div)) {
        // Block content in a row goes into the row's last cell.
        THtmlNode* cell = nullptr;
        if (FNodes)
          for (int32_t i = FNodes->Count() - 1; i >= 0 && !cell; --i) {
            THtNode* c = FNodes->Items()[size_t(i)];
            const TTagId cId = IdOf(c);
            if (cId == TTagId::Td || cId == TTagId::Th) cell = dynamic_cast<THtmlNode*>(c);
          }
        if (cell) {
          Parser.RepeatCurrent = true;
          HT_RETURN_RULE(cell->InternalParse(Parser));
          continue;
        }
      } else {
        r = FindImpliedClose(tag, Parser.Root);
      }
      if (!r && Parser.FStackLevel > kMaxStackLevel) r = Parent();
      if (r) {
        Parser.RepeatCurrent = true;
        return r;
      }
    }

    // --- create the child
    if (!isText && Parser.TagClosed && t.Id != TTagId::Tr && IdOf(this) == TTagId::Tbody &&
        Parent() && Parent()->Parent()) {
      // A void element directly in a tbody goes just before the (open) table.
      THtmlNode* g = Parent()->Parent();
      THtNodeClass cls = ElementClass(this, tag.Text(), Parser);
      if (!cls) continue;
      THtmlNode* c = NewElement(g, cls, tag);
      THtNodeList& list = g->Nodes();
      if (list.Count() >= 2) list.Exchange(list.Count() - 1, list.Count() - 2);
      HT_RETURN_RULE(c->InternalParse(Parser));
      continue;
    }
    if (isText) {
      THtNodeClass cls = GetElementClass(StringView(), Parser.GlobalRoot);
      if (!cls) continue;
      CreateChild(cls)->SetContent(std::move(Parser.Value));
      continue;
    }
    THtNodeClass cls = ElementClass(this, tag.Text(), Parser);
    if (!cls) continue;
    THtmlNode* c = NewElement(this, cls, tag);
    HT_RETURN_RULE(c->InternalParse(Parser));
  }
#undef HT_RETURN_RULE

  AfterParse();
  return nullptr;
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
      return CloseUpTo(
          this, [](TTagId i) { return i == TTagId::Ul || i == TTagId::Ol; }, StopNode);
    case TTagId::Dt:
      return CloseUpTo(this, Is(TTagId::Dl), StopNode);
    case TTagId::Dd:
      if (THtmlNode* r = CloseUpTo(this, Is(TTagId::Dl), StopNode)) return r;
      return FindOpen(this, Is(TTagId::Dd), StopNode, false);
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
  THtmlParser parser(std::move(text), false);
  if (parser.NextItem()) ParseAttributes(parser);
}

void THtmlNode::Parse(StringView Text) {
  ParseDocument(String(Text), THtmlEncoding::heDefault, 0);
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

void THtmlNode::SetInnerHTML(StringView Value) {
  DeleteAllChildren();
  THtmlNode* d = AddHelperDiv(this);
  String text;
  text.reserve(Value.size() + 11);
  text.append(u"<div>").append(Value).append(u"</div>");
  THtmlParser parser(std::move(text), false);
  THtmlNode* root = HtmlRoot(this);
  parser.Root = d;
  parser.GlobalRoot = root;
  parser.SetCaseSensitive(root ? !root->QuirksMode() : false);
  if (parser.NextItem()) d->InternalParse(parser);
  d->MoveChildrentoParent(true);
  DeleteHelper(this, d);
}

void THtmlNode::SetOuterHTML(StringView Value) {
  if (FNodes) FNodes->Clear();
  FAttributes.reset();
  THtmlParser parser{String(Value), false};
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

THtmlNode* THtmlNode::AddHTML(StringView Text) {
  THtmlNode* d = AddHelperDiv(this);
  d->Parse(Text);
  THtmlNode* first = d->Count() > 0 ? dynamic_cast<THtmlNode*>(d->THtNode::GetNode(0)) : nullptr;
  d->MoveChildrentoParent(true);
  DeleteHelper(this, d);
  return first;
}

void THtmlNode::SetInnerText(StringView Value) {
  THtNode* first = Count() > 0 ? THtNode::GetNode(0) : nullptr;
  if (first && first->Tag().empty() && first->TagType == TT::htUnknown) {
    while (FNodes->Count() > 1) FNodes->Delete(FNodes->Count() - 1);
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
  if (!parent || !FNodes || FNodes->Count() == 0) return;
  int32_t index = NodeIndex();
  if (!ABefore) ++index;
  std::vector<THtNode*> kids(FNodes->Items());
  for (size_t i = kids.size(); i-- > 0;) FNodes->RemoveItem(kids[i]);
  THtNodeList& target = parent->Nodes();
  for (THtNode* k : kids) {
    k->SetParent(parent);
    target.Insert(index++, k);
  }
}

void THtmlNode::MoveChildrento(THtmlNode* Target, int32_t Index) {
  if (!Target || !FNodes || FNodes->Count() == 0) return;
  if (Target == this || (Target->HasAsParent(this) && Target->Parent() != this))
    throw EInvalidOperation(u"Nodes cannot be moved into themselves");
  THtNodeList& target = Target->Nodes();
  if (Index == -1) Index = target.Count();
  if (Index < 0 || Index > target.Count()) RaiseListIndexError(Index);
  std::vector<THtNode*> kids;
  kids.reserve(size_t(FNodes->Count()));
  for (THtNode* k : *FNodes)
    if (k != Target) kids.push_back(k);
  for (size_t i = kids.size(); i-- > 0;) FNodes->RemoveItem(kids[i]);
  for (THtNode* k : kids) {
    k->SetParent(Target);
    target.Insert(Index++, k);
  }
}

void THtmlNode::MoveNode(THtmlNode* OldNode, THtmlNode* NewNode) {
  const int32_t i = FNodes && OldNode ? FNodes->IndexOf(OldNode) : -1;
  const int32_t j = FNodes && NewNode ? FNodes->IndexOf(NewNode) : -1;
  if (i < 0 || j < 0) throw EListError(u"Child node not found");
  if (i == j) return;
  FNodes->RemoveItem(OldNode);
  FNodes->Insert(j, OldNode);
}

}  // namespace ht
