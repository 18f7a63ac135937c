/*
 * Runs CSS selector queries over the descendants of a styled node. The query text is parsed into a
 * rule section, the tree is walked in document order, and matching elements are either collected
 * in a list or passed one by one to a callback. The starting node itself is not tested.
 */
#include "css/jquery.h"

#include <vector>

#include "core/nodes/node_list.h"
#include "css/css_parser.h"
#include "css/css_selector.h"
#include "css/styled_node.h"

namespace ht {

TJQueryProcessor::TJQueryProcessor(StringView Query) {
  // The parser reads whole rules, so an empty body is added: "a.b" becomes "a.b{}". Section stays
  // null when parsing fails or yields no selectors, and both JQuery overloads test for that.
  TCSSParser parser(String(Query) + u"{}", true);
  if (parser.ParseRule() && parser.Section && !parser.Section->Selectors.empty())
    Section = std::move(parser.Section);
}

namespace {

bool MatchesAny(const TCSSSection& S, const TStyledHTMLNode* E) {
  for (const auto& sel : S.Selectors)
    if (TestElement(E, sel.get(), {})) return true;
  return false;
}

// Returns null for an empty list as well as a missing one, so callers need a single check.
const THtNodeArray* ChildrenOf(const THtNode* N) {
  const THtNodeList* l = N->ChildNodeList();
  return l && !l->Items().empty() ? &l->Items() : nullptr;
}

// Visits the descendants of Root in document order until Visit returns false;
// false when it stopped. An explicit stack keeps deep trees off the call stack.
template <typename F>
bool Walk(const THtNode* Root, F&& Visit) {
  struct TLevel {
    const THtNodeArray* Items;
    size_t Next;
  };
  std::vector<TLevel> stack;
  if (const auto* c = ChildrenOf(Root)) stack.push_back({c, 0});
  while (!stack.empty()) {
    TLevel& top = stack.back();
    if (top.Next >= top.Items->size()) {
      stack.pop_back();
      continue;
    }
    // Next is advanced before the push below, which may reallocate the stack and invalidate top.
    // The node is used again after Visit to reach its children, so Visit must leave it alive.
    THtNode* n = (*top.Items)[top.Next++];
    if (!Visit(n)) return false;
    if (const auto* c = ChildrenOf(n)) stack.push_back({c, 0});
  }
  return true;
}

void FindAll(const TCSSSection& S, const THtNode* Root, THtNodeList& List) {
  TSiblingPositionScope positions;
  Walk(Root, [&](THtNode* n) {
    auto* e = dynamic_cast<TStyledHTMLNode*>(n);
    if (e && e->BaseStyle() && MatchesAny(S, e)) List.Add(e);
    return true;
  });
}

}  // namespace

void TStyledHTMLNode::FindBySelectors(const TCSSSection& Selectors, THtNodeList& List,
                                      bool FirstOnly) const {
  // With FirstOnly, a matching child is added alone and ends the search. Otherwise its whole
  // subtree is searched, which may add several matches, and the count check stops before the next
  // child's subtree. That check presumes List came in empty.
  if (!FirstOnly) return FindAll(Selectors, this, List);
  const auto* children = ChildrenOf(this);
  if (!children) return;
  for (THtNode* c : *children) {
    auto* e = dynamic_cast<TStyledHTMLNode*>(c);
    if (e && e->BaseStyle() && MatchesAny(Selectors, e)) {
      List.Add(e);
      return;
    }
    if (List.Count() > 0) return;
    FindAll(Selectors, c, List);
  }
}

bool TStyledHTMLNode::ForEachBySelectors(const TCSSSection& Selectors,
                                         const THtNodeProcRef& Proc) const {
  return Walk(this, [&](THtNode* n) {
    auto* e = dynamic_cast<TStyledHTMLNode*>(n);
    if (!e || !MatchesAny(Selectors, e)) return true;
    // When Proc clears go, the false passes through Walk and becomes this method's result; a
    // completed walk gives true.
    bool go = true;
    Proc(e, go);
    return go;
  });
}

std::shared_ptr<IHtNodeList> TStyledHTMLNode::GetJQueryList(StringView Query, bool FirstOnly) {
  return JQuery(Query, FirstOnly);
}

std::shared_ptr<IHtNodeList> TStyledHTMLNode::JQuery(StringView Query, bool FirstOnly) const {
  auto list = std::make_shared<THtNodeList>(false);
  TJQueryProcessor q(Query);
  // A query that cannot be parsed gives an empty list, not a null pointer.
  if (q.Section) FindBySelectors(*q.Section, *list, FirstOnly);
  return list;
}

void TStyledHTMLNode::JQuery(StringView Query, const THtNodeProcRef& Proc) const {
  TJQueryProcessor q(Query);
  if (q.Section) ForEachBySelectors(*q.Section, Proc);
}

}  // namespace ht
