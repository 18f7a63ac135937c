// Evaluation of compiled XPath steps over a node tree. The walk keeps its own stack
// of open steps, so neither the depth of the tree nor the number of steps reaches
// the call stack; only relative paths inside conditions evaluate nested, and their
// nesting is bounded.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/nodes/node.h"
#include "core/nodes/node_list.h"
#include "core/nodes/xpath.h"

namespace ht {

namespace {

// Deeper nesting of relative paths inside conditions resolves to nothing.
constexpr int kMaxNesting = 64;

enum class TForm : uint8_t { List, Proc, Value };

// What the nested evaluations of one query share: the compiled relative paths of
// condition operands, keyed by the operand text (which lives in a processor that
// outlives the query), and what each gave from each node. The tree does not change
// while a query runs, except in a procedure's callback, after which the results are
// forgotten. Without them, conditions nested in conditions evaluate their paths
// again for every candidate of every enclosing step: a short path could take minutes.
struct TOperandCache {
  struct TKey {
    const String* Path;
    const THtNode* Node;
    TForm Form;
    bool operator==(const TKey&) const = default;
  };
  struct TKeyHash {
    size_t operator()(const TKey& k) const {
      return (std::hash<const void*>()(k.Path) * 31 + std::hash<const void*>()(k.Node)) * 3 +
             size_t(k.Form);
    }
  };
  struct TResult {
    bool Found = false;
    String Value;
  };
  std::unordered_map<const String*, std::unique_ptr<TXPathProcessor>> Paths;
  std::unordered_map<TKey, TResult, TKeyHash> Results;
};

// An unquoted operand written as a number ("10", "-3", "2.5") is a literal.
bool IsNumberText(StringView s) {
  size_t i = (!s.empty() && (s[0] == u'-' || s[0] == u'+')) ? 1 : 0;
  return i < s.size() && s[i] >= u'0' && s[i] <= u'9';
}

bool ToInteger(StringView s, int64_t& v) {
  return TryStrToInt64(Trim(s), v);
}

class TXPathEvaluator {
 public:
  TXPathEvaluator(TForm Form, bool FirstOnly, THtNode* Current, TOperandCache& Cache, int Nesting)
      : form_(Form), firstOnly_(FirstOnly), current_(Current), cache_(Cache), nesting_(Nesting) {}

  THtNodeList* List = nullptr;
  const THtNodeProcRef* Proc = nullptr;
  String Value;

  void Run(const TXPathProcessor& P, THtNode* Self) {
    if (P.Nodes.empty()) return;
    dedupe_ = MayRevisit(P) || form_ == TForm::Proc;
    THtNode* start = P.Root ? Self->Root() : Self;
    Start(&P.Nodes.front(), start);
    Loop();
  }

 private:
  struct Frame {
    const TXPathNode* Step;
    THtNode* Node;  // the node whose children the step visits
    THtNode* Child = nullptr;
    int32_t Index = 0;     // position of Child in Node's list
    int32_t TagIndex = 0;  // earlier siblings of Child that have a tag
    uint8_t Phase = 0;
  };

  // Whether one node can be reached along two routes: only through a second "//"
  // step or a step back up ("..", "."). With at most one "//" and the rest child
  // and attribute steps, the nodes before the "//" are siblings and every walk
  // below visits each node once, so the common row paths ("//cards/object") need
  // no bookkeeping. A procedure may move the nodes it gets, so it always has it.
  static bool MayRevisit(const TXPathProcessor& P) {
    int deep = 0;
    for (const TXPathNode* s = &P.Nodes.front(); s; s = s->Next) {
      if (s->Kind == TXPathNodeKind::xkParent || s->Kind == TXPathNodeKind::xkCurrent) return true;
      if (s->All && ++deep > 1) return true;
    }
    return false;
  }

  bool Done() const {
    return stopped_ || (form_ == TForm::List && firstOnly_ && List->Count() > 0) ||
           (form_ == TForm::Value && !Value.empty());
  }

  void Yield(THtNode* n) {
    if (dedupe_ && !seen_.insert(n).second) return;
    if (form_ == TForm::List) {
      List->AddNode(n);
    } else if (form_ == TForm::Proc) {
      bool go = true;
      (*Proc)(n, go);
      cache_.Results.clear();  // the callback may have changed the tree
      if (!go) stopped_ = true;
    }
  }

  // Evaluates Step at n: steps without a child loop are done at once, a child step
  // opens a frame.
  void Start(const TXPathNode* Step, THtNode* n) {
    while (Step && n) {
      switch (Step->Kind) {
        case TXPathNodeKind::xkAttr:
          if (form_ == TForm::Value)
            Value = n->GetAttribute(Step->Tag);
          else if (n->HasAttribute(Step->Tag))
            Yield(n);
          return;
        case TXPathNodeKind::xkParent:
        case TXPathNodeKind::xkCurrent: {
          THtNode* target = Step->Kind == TXPathNodeKind::xkParent ? n->Parent() : current_;
          if (!target) return;
          if (Step->Next) {
            n = target;
            Step = Step->Next;
            continue;
          }
          if (form_ == TForm::Value)
            Value = target->TextContent();
          else
            Yield(target);
          return;
        }
        case TXPathNodeKind::xkTag:
        case TXPathNodeKind::xkAsterisk:
          Open(Step, n);
          return;
      }
    }
  }

  // Visits n's children with Step, once per step and node: paths such as
  // "//a//a//a" reach one node along many ancestor chains, and visiting it again
  // would only find what the first visit found (the results are a set), at a cost
  // that grows exponentially with the number of steps.
  void Open(const TXPathNode* Step, THtNode* n) {
    if (n->HasChildren() && (!dedupe_ || opened_.insert({Step, n}).second))
      stack_.push_back({Step, n});
  }

  void Loop() {
    while (!stack_.empty() && !Done()) {
      Frame& f = stack_.back();
      const THtNodeList* kids = f.Node->ChildNodeList();
      if (f.Phase == 0) {
        if (!kids || f.Index >= kids->Count()) {
          stack_.pop_back();
          continue;
        }
        f.Child = kids->Items()[size_t(f.Index)];
      }
      THtNode* c = f.Child;
      const TXPathNode* step = f.Step;
      if (form_ != TForm::Proc) {
        // A child is handled before its descendants.
        switch (f.Phase) {
          case 0:
            f.Phase = 1;
            if (!Passes(*step, c, f.TagIndex)) continue;
            if (step->Next) {
              Start(step->Next, c);
            } else if (form_ == TForm::List) {
              Yield(c);
            } else {
              Value = c->TextContent();
              if (step->All) DeeperValue(*step, c);
              stack_.pop_back();  // this step is done
            }
            continue;
          case 1:
            f.Phase = 2;
            if (step->All) Open(step, c);
            continue;
          default:
            Advance(f);
            continue;
        }
      }
      // Procedure form: the descendants of a child come before the child.
      switch (f.Phase) {
        case 0:
          f.Phase = 1;
          if (step->All) Open(step, c);
          continue;
        case 1:
          f.Phase = 2;
          if (!Passes(*step, c, f.TagIndex)) continue;
          if (step->Next)
            Start(step->Next, c);
          else
            Yield(c);
          continue;
        default:
          Advance(f);
          continue;
      }
    }
  }

  // Moves the frame to the next child. When the procedure took the child out of
  // the list, the next child has moved into its place.
  void Advance(Frame& f) {
    const THtNodeList* kids = f.Node->ChildNodeList();
    f.Phase = 0;
    if (kids && f.Index < kids->Count() && kids->Items()[size_t(f.Index)] == f.Child) {
      if (!f.Child->Tag().empty()) ++f.TagIndex;
      ++f.Index;
      return;
    }
    const int32_t at = kids ? kids->IndexOf(f.Child) : -1;
    if (at >= 0) f.Index = at + 1;
    f.TagIndex = 0;
    for (int32_t i = 0; kids && i < f.Index && i < kids->Count(); ++i)
      if (!kids->Items()[size_t(i)]->Tag().empty()) ++f.TagIndex;
  }

  // The value form of a final "//" step: a match inside the matched node replaces
  // the value, as long as there are deeper matches.
  void DeeperValue(const TXPathNode& Step, THtNode* c) {
    for (THtNode* top = c;;) {
      THtNode* found = nullptr;
      for (THtNode* d = top->FirstChild(); d; d = d->NextInSubtree(top)) {
        if (Passes(Step, d, d->ChildIndex())) {
          found = d;
          break;
        }
      }
      if (!found) return;
      Value = found->TextContent();
      top = found;
    }
  }

  // A candidate of a child step (the name, or "*") that passes the conditions.
  bool Passes(const TXPathNode& Step, THtNode* c, int32_t TagIndex) {
    if (Step.Kind == TXPathNodeKind::xkTag && c->Tag() != Step.Tag) return false;
    bool r = true;
    for (const TXCondition& cond : Step.Conditions) {
      switch (cond.Op) {
        case TXBoolOp::boAnd:
          if (r) r = Condition(cond, c, TagIndex);
          break;
        case TXBoolOp::boOr:
          if (!r) r = Condition(cond, c, TagIndex);
          break;
        case TXBoolOp::boNot:
          if (r) r = !Condition(cond, c, TagIndex);
          break;
      }
    }
    return r;
  }

  bool Condition(const TXCondition& k, THtNode* c, int32_t TagIndex) {
    if (k.ctype == TXConditionType::ctIndex) {
      if (k.index == -1) return c->Parent() && c->Parent()->LastChildTag() == c;
      return TagIndex == k.index;
    }
    const bool leftLiteral = k.leftstr || (!k.leftattr && IsNumberText(k.left));
    const bool hasRight = !k.right.empty() || k.rightstr || k.rightattr;
    if (leftLiteral || hasRight) {
      String leftScratch, rightScratch;
      const StringView left = Operand(k.left, leftLiteral, k.leftattr, c, leftScratch);
      if (!hasRight) return !left.empty();
      const bool rightLiteral = k.rightstr || (!k.rightattr && IsNumberText(k.right));
      const StringView right = Operand(k.right, rightLiteral, k.rightattr, c, rightScratch);
      switch (k.ctype) {
        case TXConditionType::ctEQ:
          return left == right;
        case TXConditionType::ctNotEQ:
          return left != right;
        default:
          break;
      }
      int64_t a, b;
      if (!ToInteger(left, a) || !ToInteger(right, b)) return false;
      switch (k.ctype) {
        case TXConditionType::ctLess:
          return a < b;
        case TXConditionType::ctAbove:
          return a > b;
        case TXConditionType::ctLessEQ:
          return a <= b;
        case TXConditionType::ctAboveEQ:
          return a >= b;
        default:
          return false;
      }
    }
    if (k.leftattr) return c->HasAttribute(k.left);
    if (k.left == u"text()") return !c->TextContent().empty();
    return Nested(k.left, TForm::List, c, nullptr);
  }

  // The text of an operand: the literal, the attribute's value (a view into the
  // node, which conditions do not change) or a value made in Scratch.
  StringView Operand(const String& Text, bool Literal, bool Attr, THtNode* c, String& Scratch) {
    if (Literal) return Text;
    if (Attr) {
      const THtAttributes* a = c->Attributes();
      const THtText* v = a ? a->FindValue(Text) : nullptr;
      return v ? v->View() : StringView();
    }
    if (Text == u"text()") return Scratch = c->TextContent();
    Nested(Text, TForm::Value, c, &Scratch);
    return Scratch;
  }

  // A relative path evaluated from c with the same Current: true when it finds a
  // node (list form, first only), or its value in *Out (value form).
  bool Nested(const String& Path, TForm Form, THtNode* c, String* Out) {
    if (Path.empty() || nesting_ >= kMaxNesting) return false;
    const TOperandCache::TKey key{&Path, c, Form};
    if (auto known = cache_.Results.find(key); known != cache_.Results.end()) {
      if (Out) *Out = known->second.Value;
      return known->second.Found;
    }
    std::unique_ptr<TXPathProcessor>& p = cache_.Paths[&Path];
    if (!p) p = std::make_unique<TXPathProcessor>(Path);
    TXPathEvaluator e(Form, true, current_, cache_, nesting_ + 1);
    std::shared_ptr<THtNodeList> list;
    if (Form == TForm::List) {
      list = THtNodeList::NewQueryList();
      e.List = list.get();
    }
    e.Run(*p, c);
    TOperandCache::TResult& r = cache_.Results[key];
    r.Found = list && list->Count() > 0;
    r.Value = std::move(e.Value);
    if (Out) *Out = r.Value;
    return r.Found;
  }

  TForm form_;
  bool firstOnly_;
  THtNode* current_;
  TOperandCache& cache_;
  int nesting_;
  bool stopped_ = false;
  bool dedupe_ = true;  // keep the sets below (see MayRevisit)
  std::vector<Frame> stack_;
  std::unordered_set<THtNode*> seen_;
  struct PairHash {
    size_t operator()(const std::pair<const TXPathNode*, THtNode*>& p) const {
      return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
    }
  };
  std::unordered_set<std::pair<const TXPathNode*, THtNode*>, PairHash> opened_;
};

}  // namespace

std::shared_ptr<IHtNodeList> THtNode::XPath(StringView Path, bool FirstOnly,
                                            THtNode* Current) const {
  auto list = THtNodeList::NewQueryList();
  if (Path.empty()) return list;
  THtNode* self = const_cast<THtNode*>(this);
  TXPathProcessor p(Path);
  p.Current = Current ? Current : self;
  TOperandCache cache;
  TXPathEvaluator e(TForm::List, FirstOnly, p.Current, cache, 0);
  e.List = list.get();
  e.Run(p, self);
  return list;
}

void THtNode::XPath(StringView Path, const THtNodeProcRef& Proc) const {
  if (Path.empty() || !Proc) return;
  THtNode* self = const_cast<THtNode*>(this);
  TXPathProcessor p(Path);
  p.Current = self;
  TOperandCache cache;
  TXPathEvaluator e(TForm::Proc, false, self, cache, 0);
  e.Proc = &Proc;
  e.Run(p, self);
}

String THtNode::XPathValue(StringView Path, THtNode* Current) const {
  if (Path.empty()) return String();
  THtNode* self = const_cast<THtNode*>(this);
  TXPathProcessor p(Path);
  p.Current = Current ? Current : self;
  TOperandCache cache;
  TXPathEvaluator e(TForm::Value, true, p.Current, cache, 0);
  e.Run(p, self);
  p.Value = std::move(e.Value);
  return p.Value;
}

}  // namespace ht
