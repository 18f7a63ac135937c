// Setting values through paths of the XPath subset (XPathSet), creating missing
// elements. Steps are compiled by TXPathProcessor; the conditions of a step are
// judged by the node tree's own XPath evaluation, so they mean exactly what they
// mean in queries.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/nodes/node_list.h"
#include "core/nodes/xpath.h"
#include "core/xml_json/xml_node.h"

namespace ht {

namespace {

// The source text of every step of Path, as TXPathProcessor splits it, without the
// "/" of "//" and without the separating "/".
std::vector<String> StepTexts(StringView Path, size_t Count) {
  std::vector<String> texts;
  const Char* p = Path.data();
  const Char* end = p + Path.size();
  if (p < end && *p == u'/') ++p;
  if (end - p >= 2 && p[0] == u'.' && p[1] == u'/') p += 2;
  TXPathProcessor scratch{StringView()};
  while (p < end && texts.size() < Count) {
    if (*p == u'/') ++p;
    const Char* start = p;
    TXPathNode step;
    scratch.ExtractPathPart(p, end, &step);
    const Char* stop = (p > start && p[-1] == u'/') ? p - 1 : p;
    texts.emplace_back(start, stop);
  }
  texts.resize(Count);
  return texts;
}

class TXPathSetter {
 public:
  TXPathSetter(StringView Path, StringView Value) : proc_(Path), value_(Value) {
    texts_ = StepTexts(Path, proc_.Nodes.size());
  }

  void Run(THtXMLNode* Start) {
    if (!proc_.Nodes.empty()) Step(Start, &proc_.Nodes.front(), true);
  }

 private:
  struct TPassing {
    int32_t Count;  // the parent's child count when the set was made
    std::unordered_set<const THtNode*> Nodes;
  };

  size_t IndexOf(const TXPathNode* S) const { return size_t(S - proc_.Nodes.data()); }

  static void SetValue(THtNode* n, StringView v) {
    if (THtXMLNode* x = THtXMLNode::Cast(n))
      x->SetValue(v);
    else
      n->SetContent(String(v));
  }

  // Whether child c of Parent passes step S: its name, then its conditions, judged
  // by a query of the step's own text from Parent (cached per parent and step).
  bool Matches(const TXPathNode* S, THtNode* Parent, const THtNode* c) {
    if (S->Kind == TXPathNodeKind::xkTag && c->Tag() != S->Tag) return false;
    if (S->Conditions.empty()) return true;
    auto& cache = passing_[IndexOf(S)];
    auto it = cache.find(Parent);
    // Counted by its list: a chain would be counted along its links for every child.
    const int32_t count = Parent->ChildNodeList()->Count();
    if (it == cache.end() || it->second.Count != count) {
      TPassing pass{count, {}};
      const std::shared_ptr<IHtNodeList> found = Parent->XPath(texts_[IndexOf(S)]);
      for (THtNode* n : *found) pass.Nodes.insert(n);
      it = cache.insert_or_assign(Parent, std::move(pass)).first;
    }
    return it->second.Nodes.count(c) > 0;
  }

  // The rest of the chain at a matched node: the next step, or the value.
  void Continue(THtNode* n, const TXPathNode* S) {
    if (S->Next)
      Step(n, S->Next, true);
    else
      SetValue(n, value_);
  }

  // Step S at node n. Returns whether anything matched. May create a missing
  // element only when Create is set.
  bool Step(THtNode* n, const TXPathNode* S, bool Create) {
    switch (S->Kind) {
      case TXPathNodeKind::xkAttr:
        // The attribute is set, also to an empty value.
        if (S->Tag.empty()) return false;
        if (!n->Attributes()) n->CreateAttributes();
        n->Attributes()->SetAttribute(S->Tag, String(value_));
        return true;
      case TXPathNodeKind::xkParent:
        if (!n->Parent()) return false;
        Continue(n->Parent(), S);
        return true;
      case TXPathNodeKind::xkCurrent:
        return false;  // XPathSet has no current node
      case TXPathNodeKind::xkTag:
      case TXPathNodeKind::xkAsterisk:
        break;
    }
    bool matched = S->All ? Deep(n, S) : Children(n, S);
    if (!matched && Create && S->Conditions.empty() && S->Kind == TXPathNodeKind::xkTag) {
      THtXMLNode* x = THtXMLNode::Cast(n);
      if (!x) return false;
      THtXMLNode* added = x->Add(S->Tag);
      if (S->Tag.empty()) added->TagType = THTMLTokenType::htUnknown;  // "text()"
      Continue(added, S);
      matched = true;
    }
    return matched;
  }

  // The direct children of n, in order; children added meanwhile are visited too.
  bool Children(THtNode* n, const TXPathNode* S) {
    bool matched = false;
    for (int32_t i = 0; i < n->Count(); ++i) {
      THtNode* c = n->ChildNodeList()->Items()[size_t(i)];
      if (!Matches(S, n, c)) continue;
      matched = true;
      if (S->Next) {
        Step(c, S->Next, true);
      } else {
        SetValue(c, value_);
        break;
      }
    }
    return matched;
  }

  // Every descendant of n, each after its own descendants (post-order), without
  // recursion over the depth of the tree.
  bool Deep(THtNode* n, const TXPathNode* S) {
    auto deepestFirst = [](THtNode* x) {
      while (THtNode* c = x->FirstChild()) x = c;
      return x;
    };
    if (!n->HasChildren()) return false;
    bool matched = false;
    THtNode* x = deepestFirst(n->FirstChild());
    while (x && x != n) {
      THtNode* parent = x->Parent();
      // Where to go next, settled before the step may add children below x.
      THtNode* next = x->NextSibling() ? deepestFirst(x->NextSibling()) : parent;
      if (Matches(S, parent, x)) {
        matched = true;
        Continue(x, S);
      }
      x = next;
    }
    return matched;
  }

  TXPathProcessor proc_;
  String value_;
  std::vector<String> texts_;
  std::unordered_map<size_t, std::unordered_map<const THtNode*, TPassing>> passing_;
};

}  // namespace

void THtXMLNode::XPathSet(StringView APath, StringView AValue) {
  TXPathSetter(APath, AValue).Run(this);
}

String THtXMLNode::GetNode1(StringView Name) const {
  return XPathValue(Name);
}

}  // namespace ht
