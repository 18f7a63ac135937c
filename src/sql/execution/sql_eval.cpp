/*
 * Computes the value, type and size of parsed SQL expressions for the rows their sources currently
 * stand on. Preparation runs once: it binds fields and functions to a source and index and folds
 * constants into a state array that runs parallel to the expression's items. After that a value
 * comes from the compiled form of a node, from a direct read of a field, or from the recursive
 * tree walk, which also serves as the fallback and as the route for nested calculations. Sub-query
 * results that do not depend on the outer row are kept in the same state array. LIKE matching and
 * the lookup of names among FROM tables live here too, and apart from them nearly everything
 * relies on preparation having finished first.
 */
#include "sql/execution/sql_eval.h"

#include <unicode/uchar.h>

#include "core/base/math_errors.h"
#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/execution/sql_data.h"
#include "sql/execution/sql_eval_ops.h"
#include "sql/execution/sql_table.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/schema/dm_schema.h"

namespace ht {

using namespace sqleval;

namespace {

// Evaluators walk the tree while above 0 (TTreeWalkScope).
thread_local int tTreeWalk = 0;

// Links the installation of this layer into every program that uses this file.
[[gnu::used]] const bool* const kInstall = &kSQLExecutionInstalled;

// The SELECT query operand of EXISTS, ANY and ALL (directly or in brackets).
const TSQLExpressionNode* SubQueryOperand(const TSQLExpressionNode& n) {
  if (n.ChildCount() == 0) return nullptr;
  const TSQLExpressionNode* q = n.Child(0);
  // Only one level of brackets is opened. Callers get nullptr for anything that is not a SELECT
  // and turn it into their own error.
  if (q->Kind == nkBracket && q->ChildCount() > 0) q = q->Child(0);
  if (q->Kind != nkStatement || !q->Statement || !q->Statement->IsSelectQuery()) return nullptr;
  return q;
}

// Maps one UTF-16 unit to one unit, so folding never changes a length or shifts a position; both
// LIKE matchers count on that. Surrogate halves stay as they are, and so does a character whose
// lower case would not fit in one unit.
Char FoldCase(Char c) {
  if (c < 128) return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 l = u_tolower(UChar32(c));
  return l <= 0xFFFF ? Char(l) : c;
}

}  // namespace

// Two rows suffice because row i depends only on row i - 1. Text "ab" with pattern "a%" starts as
// 1,0,0; after "a" the row is 0,1,1 and after "b" it is 0,0,1, whose last cell says the whole
// pattern matched.
bool SQLLike(StringView Text, StringView Pattern) {
  // One row of the match table: cur[j] = the first i text characters match
  // the first j pattern characters. Short patterns use buffers on the stack.
  const size_t n = Text.size(), m = Pattern.size();
  char stackRows[2][128];
  std::vector<char> heap;
  char* prev = stackRows[0];
  char* cur = stackRows[1];
  // The row needs one cell more than the pattern has characters, so patterns of up to 127
  // characters stay on the stack.
  if (m + 1 > sizeof stackRows[0]) {
    heap.assign(2 * (m + 1), 0);
    prev = heap.data();
    cur = heap.data() + m + 1;
  }
  prev[0] = 1;
  // Row 0 is the empty text: it matches a pattern prefix only while that prefix consists of "%"
  // alone.
  for (size_t j = 1; j <= m; ++j) prev[j] = prev[j - 1] && Pattern[j - 1] == u'%';
  for (size_t i = 1; i <= n; ++i) {
    const Char t = FoldCase(Text[i - 1]);
    cur[0] = 0;
    bool any = false;
    for (size_t j = 1; j <= m; ++j) {
      const Char p = Pattern[j - 1];
      // "%" either stands for nothing (cur[j - 1]) or takes in one more text character (prev[j]).
      if (p == u'%')
        cur[j] = cur[j - 1] || prev[j];
      else if (p == u'_')
        cur[j] = prev[j - 1];
      else
        cur[j] = prev[j - 1] && FoldCase(p) == t;
      any |= cur[j] != 0;
    }
    // After the swap prev is the row just filled, which is why the result is read from prev, also
    // when the text is empty and the loop never ran.
    std::swap(prev, cur);
    if (!any) return false;  // no prefix of the pattern matches any more
  }
  return prev[m] != 0;
}

// Without a "%" the head is the whole pattern and the length must fit exactly. "ab%%" gives head
// "ab", open end and head only; "a%b" has text after the "%", so Match hands it to SQLLike. The
// head is folded here once, leaving just the text to fold per row.
TSQLLikePattern::TSQLLikePattern(StringView Pattern) : FPattern(Pattern) {
  const size_t pct = Pattern.find(u'%');
  const StringView head = Pattern.substr(0, pct);
  FOpenEnd = pct != StringView::npos;
  FHeadOnly = !FOpenEnd || Pattern.find_first_not_of(u'%', pct) == StringView::npos;
  FHead.reserve(head.size());
  for (Char c : head) FHead.push_back(c == u'_' ? c : FoldCase(c));
}

bool TSQLLikePattern::Match(StringView Text) const {
  if (!FHeadOnly) return SQLLike(Text, FPattern);
  const size_t m = FHead.size();
  // The length test comes first because the loop indexes Text up to the head's length. For "ab%"
  // the text "a" fails here, while "ab" and "abc" go on to the loop.
  if (FOpenEnd ? Text.size() < m : Text.size() != m) return false;
  for (size_t i = 0; i < m; ++i) {
    const Char p = FHead[i];
    if (p != u'_' && FoldCase(Text[i]) != p) return false;
  }
  return true;
}

// A qualified name whose alias is unknown gets an empty binding and is not tried as an unqualified
// one. The source found for an alias is returned even if it lacks the field; PrepareNode deals
// with that case. If an alias or field occurs twice, the first table added wins.
TSQLSourceBinding TSQLTableSources::Resolve(const TSQLExpressionNode& Node) {
  if (!Node.Table.empty()) {
    for (auto& t : FTables)
      if (SameSQLName(t.Alias, Node.Table)) return {t.Source, nullptr};
    return {};
  }
  for (auto& t : FTables)
    if (t.Source->FindField(Node.Name) >= 0) return {t.Source, nullptr};
  return {};
}

TSQLEvaluator::TSQLEvaluator(TSQLExpression& Expression, ISQLSourceResolver* Resolver)
    : FExpr(Expression), FResolver(Resolver) {
  if (Resolver) Expression.SetSourceResolver(Resolver);
}

TSQLEvaluator::~TSQLEvaluator() = default;

TSQLEvaluator::TTreeWalkScope::TTreeWalkScope() {
  // A counter rather than a flag, so that scopes can nest and the inner one's end does not switch
  // the outer one off.
  ++tTreeWalk;
}
TSQLEvaluator::TTreeWalkScope::~TTreeWalkScope() {
  --tTreeWalk;
}

// The vector holds pointers, so a reference given out, and FRoot in Calc, stays valid while other
// nodes are compiled later. Needs a finished Prepare, since compiling asks StateOf about the
// nodes.
TSQLCompiledExpr& TSQLEvaluator::Compiled(int32_t i) {
  if (FCompiled.size() <= size_t(i)) FCompiled.resize(FExpr.Items.size());
  std::unique_ptr<TSQLCompiledExpr>& c = FCompiled[size_t(i)];
  if (!c) {
    // The host interface is a private base, so the conversion must happen in a member; make_unique
    // could not do it.
    ISQLCompileHost& host = *this;
    c = std::make_unique<TSQLCompiledExpr>(host, FExpr, i);
  }
  return *c;
}

// A snapshot of what is known now. Constant points into FState, which must therefore not be
// resized after preparation; a sub-query folded later by CalcNode shows up only in a later call.
ISQLCompileHost::NodeState TSQLEvaluator::StateOf(int32_t i) {
  const State& s = FState[size_t(i)];
  NodeState r;
  if (s.IsConst) r.Constant = &s.ConstValue;
  r.Source = s.Source;
  r.Table = s.Table;
  r.FieldIndex = s.FieldIndex;
  return r;
}

namespace {

// Counts a compiled run, so that one started inside it walks the tree.
class RunningScope {
 public:
  // The destructor lowers the count even when a run ends with an exception; otherwise the
  // evaluator would walk the tree from then on.
  explicit RunningScope(int32_t& Count) : FCount(Count) { ++FCount; }
  ~RunningScope() { --FCount; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  int32_t& FCount;
};

}  // namespace

// FPrepared is set last: if a node throws, for instance for an unknown field, the next call starts
// again with fresh states. Once it is set, nothing here prepares a second time.
void TSQLEvaluator::Prepare() {
  if (FPrepared) return;
  if (!FResolver) FResolver = FExpr.SourceResolver();
  FState.assign(FExpr.Items.size(), State());
  // Items are in postfix order: operands come before their operation.
  for (int32_t i = 0; i < int32_t(FExpr.Items.size()); ++i) PrepareNode(i);
  FPrepared = true;
}

void TSQLEvaluator::PrepareNode(int32_t i) {
  TSQLExpressionNode& n = FExpr.Items[size_t(i)];
  State& s = FState[size_t(i)];
  s.Prepared = true;
  auto constant = [&](Variant v) {
    s.IsConst = true;
    s.ConstValue = std::move(v);
  };
  switch (n.Kind) {
    case nkNone:
      constant(Variant::Null());
      break;
    case nkField: {
      // "*" has no single value, so it is Null and needs no source.
      if (n.Name == u"*") {
        constant(Variant::Null());
        break;
      }
      if (FResolver) {
        TSQLSourceBinding b = FResolver->Resolve(n);
        s.Source = b.Source;
        s.Table = b.Table;
      }
      if (!s.Source) {
        String full = n.Table.empty() ? n.Name : n.Table + u"." + n.Name;
        throw ESQLException(Format(u"Field %s not found in query tables", {full}));
      }
      s.FieldIndex = s.Source->FindField(n.Name);
      // The source is known but has no such field: the node becomes a constant Null instead of an
      // error. An error is raised only when no source was found at all.
      if (s.FieldIndex < 0) constant(Variant::Null());
      break;
    }
    case nkParam: {
      TSQLStatement* st = FExpr.Statement();
      // The parameter is read once, here, so it must have its value before the evaluator's first
      // use; a later change is not seen.
      constant(st ? st->GetParamValue(n.Name) : Variant::Null());
      break;
    }
    case nkNumber: {
      int64_t v;
      // "12" becomes a 64-bit integer and "1.5" a double. NodeType uses the same test, so the
      // reported type agrees with the constant.
      if (TryStrToInt64(n.Name, v))
        constant(Variant(v));
      else
        constant(Variant(StrToFloatSep(n.Name, u'.', u' ')));
      break;
    }
    case nkString:
      constant(Variant(n.Name));
      break;
    case nkBoolean:
      constant(Variant(AsciiLower(n.Name) == u"true"));
      break;
    case nkFunction:
      // A function that no source delivers is not an error yet: CalcNode raises it when the walk
      // reaches the node, and NodeType can still derive a type from the name.
      if (FResolver) {
        TSQLSourceBinding b = FResolver->Resolve(n);
        s.Source = b.Source;
        s.Table = b.Table;
      }
      if (s.Source) s.FieldIndex = s.Source->FindField(n.Name);
      // NULL is read as a function without brackets.
      if (s.FieldIndex < 0 && !n.Bracketed && AsciiLower(n.Name) == u"null")
        constant(Variant::Null());
      break;
    case nkOperation:
    case nkBracket: {
      bool allConst = n.ChildCount() > 0;
      for (int32_t c = 0; c < n.ChildCount() && allConst; ++c) {
        const TSQLExpressionNode* ch = n.Child(c);
        // An array node has no constant state of its own, so its elements are checked instead.
        // This lets x IN (1, 2) fold when x is constant too.
        if (ch->Kind == nkArray) {
          for (int32_t k = 0; k < ch->ChildCount() && allConst; ++k)
            allConst = FState[size_t(Idx(ch->Child(k)))].IsConst;
        } else {
          allConst = FState[size_t(Idx(ch))].IsConst;
        }
      }
      // These work on the rows of a sub-query, not on operand values, so they are left for
      // evaluation.
      if (n.Kind == nkOperation && (n.Operation == eoExists || n.Operation == eoSome ||
                                    n.Operation == eoAny || n.Operation == eoAll))
        allConst = false;
      if (allConst) {
        Variant v;
        // CalcNode must run before IsConst is set, or it would return the still empty ConstValue.
        // For 2 * 3 it gives the double 6 once, for all rows. An error in a constant part, such as
        // 1 div 0, is therefore raised during preparation, even if no row would reach it.
        CalcNode(i, v);
        constant(std::move(v));
      }
      break;
    }
    default:
      break;
  }
}

// What can be settled for the root is settled once and kept until the expression's root node
// changes. The fast paths are set up only outside tree walks and nested runs, which return before
// touching the root cache.
void TSQLEvaluator::Calc(Variant& Res) {
  if (!FExpr.Node) {
    Res = Variant::Null();
    return;
  }
  if (!FPrepared) Prepare();
  if (tTreeWalk > 0 || FRunning > 0) {
    CalcNode(Idx(FExpr.Node), Res);
    return;
  }
  if (FExpr.Node != FRootNode) {
    FRootNode = FExpr.Node;
    FRootIndex = Idx(FRootNode);
    TSQLCompiledExpr& c = Compiled(FRootIndex);
    FRoot = c.WalksWholeTree() ? nullptr : &c;
    FRootRows = nullptr;
    FRootRow = nullptr;
    const State& s = FState[size_t(FRootIndex)];
    if (FRootNode->Kind == nkField && !s.IsConst && s.Source && s.FieldIndex >= 0) {
      const IDMDatasource::TRowsetInPlace rows = s.Source->RowsetInPlace();
      FRootRows = rows.Rows;
      // The row is kept as a pointer, so each call sees the source's current row without asking
      // again.
      FRootRow = rows.Row;
    }
  }
  if (FRootRows) {
    // One field read in place: what the tree walk's read of it gives.
    const State& s = FState[size_t(FRootIndex)];
    if (s.Table && s.Table->IsOuterJoinRecord())
      Res = Variant::Null();
    else
      Res = *FRootRows->FieldRef(*FRootRow, s.FieldIndex);
    return;
  }
  if (!FRoot) {
    CalcNode(FRootIndex, Res);
    return;
  }
  RunningScope running(FRunning);
  FRoot->Run(Res);
}

// Walks one node by index. It does not call Prepare, since PrepareNode itself uses it for folding;
// entry points from outside must prepare first.
void TSQLEvaluator::CalcNode(int32_t i, Variant& Res) {
  const State& s = FState[size_t(i)];
  if (s.IsConst) {
    Res = s.ConstValue;
    return;
  }
  const TSQLExpressionNode& n = FExpr.Items[size_t(i)];
  switch (n.Kind) {
    case nkField:
      // No check of the source is needed: preparation threw for a field without one and made a
      // field without an index constant. The outer-join test has to be repeated per row.
      if (s.Table && s.Table->IsOuterJoinRecord())
        Res = Variant::Null();
      else
        s.Source->GetFieldValue(s.FieldIndex, Res);
      return;
    case nkFunction: {
      if (!s.Source || s.FieldIndex < 0)
        throw ESQLException(Format(u"Unknown function %s", {n.Name}));
      // Returns before the arguments are evaluated, so they can neither raise errors nor run
      // sub-queries for such a row.
      if (s.Table && s.Table->IsOuterJoinRecord()) {
        Res = Variant::Null();
        return;
      }
      std::vector<Variant> args(size_t(n.ChildCount()));
      for (int32_t c = 0; c < n.ChildCount(); ++c) CalcNode(Idx(n.Child(c)), args[size_t(c)]);
      s.Source->GetFunctionValue(s.FieldIndex, args, Res);
      return;
    }
    case nkBracket:
      if (n.ChildCount() == 0) {
        Res = Variant::Null();
        return;
      }
      CalcNode(Idx(n.Child(0)), Res);
      return;
    case nkOperation:
      CalcOperation(i, n, Res);
      return;
    case nkStatement: {
      TSQLStatement* st = n.Statement.get();
      if (!st) {
        Res = Variant::Null();
        return;
      }
      st->Calc(Res);
      // An uncorrelated scalar sub-query runs once.
      if (st->IsSelectQuery() && !st->IsParentCorrelated()) {
        State& w = FState[size_t(i)];
        w.IsConst = true;
        w.ConstValue = Res;
      }
      return;
    }
    default:
      throw ESQLException(Format(u"Cannot evaluate %s", {n.Name}));
  }
}

// The cached array is kept apart from ConstValue because the same node read as a scalar has a
// single value, not an array. A query without rows gives an empty array, for which ANY is false
// and ALL is true. The node must hold a statement; both callers check that beforehand.
void TSQLEvaluator::SubQueryColumn(int32_t i, Variant& Res) {
  State& s = FState[size_t(i)];
  if (s.HasRows) {
    Res = s.Rows;
    return;
  }
  TSQLStatement* st = FExpr.Items[size_t(i)].Statement.get();
  THtSQLData rows;
  st->Execute(rows, false);
  std::vector<Variant> column;
  column.reserve(size_t(rows.RowCount()));
  for (int32_t r = 0; r < rows.RowCount(); ++r) column.push_back(rows.GetValue(r, 0));
  Res = Variant::Array(std::move(column));
  if (!st->IsParentCorrelated()) {
    s.HasRows = true;
    s.Rows = Res;
  }
}

// The node must belong to this expression, because its state and compiled form are found by its
// index in the item list.
void TSQLEvaluator::CalcNode(const TSQLExpressionNode& Node, Variant& Res) {
  Prepare();
  const int32_t i = Idx(&Node);
  if (tTreeWalk > 0 || FRunning > 0) {
    CalcNode(i, Res);
    return;
  }
  TSQLCompiledExpr& c = Compiled(i);
  if (c.WalksWholeTree()) {
    CalcNode(i, Res);
    return;
  }
  RunningScope running(FRunning);
  c.Run(Res);
}

TSQLSourceBinding TSQLEvaluator::Binding(const TSQLExpressionNode& Node) {
  Prepare();
  const State& s = FState[size_t(Idx(&Node))];
  return {s.Source, s.Table};
}

void TSQLEvaluator::CalcOperation(int32_t i, const TSQLExpressionNode& n, Variant& Res) {
  (void)i;
  const int32_t count = n.ChildCount();
  // A missing operand counts as Null instead of reading past the children.
  auto operand = [&](int32_t c, Variant& v) {
    if (c < count)
      CalcNode(Idx(n.Child(c)), v);
    else
      v = Variant::Null();
  };
  Variant l, r;
  TSQLExOperation op = n.Operation;
  // A comparison with ANY / SOME / ALL on an operand takes the quantified form.
  if (op == eoEq || op == eoNotEQ || op == eoAbove || op == eoAboveEq || op == eoLess ||
      op == eoLessEq) {
    for (int32_t c = 0; c < count; ++c) {
      const TSQLExpressionNode* ch = n.Child(c);
      if (ch->Kind != nkOperation) continue;
      // The enumeration lists each comparison as plain, ANY, ALL. For x > ANY (SELECT ...) eoAbove
      // moves on by one; CompareQuantified later splits that into base eoAbove and form 1 and
      // returns true at the first row that fits.
      if (ch->Operation == eoSome || ch->Operation == eoAny) op = TSQLExOperation(op + 1);
      if (ch->Operation == eoAll) op = TSQLExOperation(op + 2);
    }
  }
  if (IsComparison(op)) {
    operand(0, l);
    // If the operand is an ANY or ALL node, its value is the array of sub-query rows produced by
    // the eoSome, eoAny and eoAll cases below.
    operand(1, r);
    Res = CompareQuantified(op, l, r);
    return;
  }
  switch (op) {
    case eoPlus:
    case eoMinus:
    case eoMul:
    case eoDiv: {
      operand(0, l);
      operand(1, r);
      double a = SQLVarToFloat(l), b = SQLVarToFloat(r);
      if (op == eoPlus)
        Res = a + b;
      else if (op == eoMinus)
        Res = a - b;
      else if (op == eoMul)
        Res = a * b;
      else if (b == 0)
        Res = VarDiv(Variant(a), Variant(b));  // raises the floating-point division error
      else
        Res = a / b;
      return;
    }
    case eoDivInt:
    case eoMod: {
      operand(0, l);
      operand(1, r);
      auto whole = [](const Variant& v) -> int64_t { return v.IsEmptyOrNull() ? 0 : v.AsInt64(); };
      int64_t a = whole(l), b = whole(r);
      // Null has become 0 by now, so x div Null raises this error as well.
      if (b == 0) throw EDivByZero(u"Division by zero");
      // Dividing the smallest 64-bit integer by -1 overflows, which is undefined in C++. Negating
      // through unsigned arithmetic wraps instead; 7 div -1 still gives -7, and the remainder is 0
      // for any left side. Other divisors truncate toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
      if (b == -1)
        Res = op == eoDivInt ? int64_t(0 - uint64_t(a)) : int64_t(0);
      else
        Res = op == eoDivInt ? a / b : a % b;
      return;
    }
    case eoConcat:
      operand(0, l);
      operand(1, r);
      Res = SQLVarToStr(l) + SQLVarToStr(r);
      return;
    case eoAnd:
    case eoOr: {
      operand(0, l);
      int a = Truth(l);
      // Once the left side decides the result, the right side is not evaluated, so its errors and
      // sub-queries do not occur. Null on the left decides nothing: Null AND false still becomes
      // false below.
      if (op == eoAnd && a == 0) {
        Res = false;
        return;
      }
      if (op == eoOr && a == 1) {
        Res = true;
        return;
      }
      operand(1, r);
      int b = Truth(r);
      if (op == eoAnd)
        Res = b == 0 ? Variant(false) : FromTruth(a < 0 || b < 0 ? -1 : 1);
      else
        Res = b == 1 ? Variant(true) : FromTruth(a < 0 || b < 0 ? -1 : 0);
      return;
    }
    case eoNot: {
      operand(0, l);
      int a = Truth(l);
      Res = FromTruth(a < 0 ? -1 : 1 - a);
      return;
    }
    case eoUnarMinus:
      operand(0, l);
      Res = -SQLVarToFloat(l);
      return;
    case eoIn:
    case eoNotIn: {
      operand(0, l);
      bool found = false;
      if (count > 1) {
        const TSQLExpressionNode* list = n.Child(1);
        // x IN (SELECT ...): the list is a bracket around the sub-query.
        if (list->Kind == nkBracket && list->ChildCount() == 1 &&
            list->Child(0)->Kind == nkStatement)
          list = list->Child(0);
        // The result is a plain Boolean even when Null is involved, unlike AND and OR. Testing
        // stops at the first match, so later list elements are not evaluated.
        auto test = [&](const TSQLExpressionNode* e) {
          if (e->Kind == nkStatement && e->Statement && e->Statement->IsSelectQuery()) {
            // x IN (SELECT ...) looks at every row of the sub-query.
            SubQueryColumn(Idx(e), r);
            for (const Variant& v : r.ArrayItems())
              if (VarEquals(l, v)) return true;
            return false;
          }
          CalcNode(Idx(e), r);
          return VarEquals(l, r);
        };
        if (list->Kind == nkArray) {
          for (int32_t k = 0; k < list->ChildCount() && !found; ++k) found = test(list->Child(k));
        } else {
          found = test(list);
        }
      }
      Res = op == eoIn ? found : !found;
      return;
    }
    case eoLike:
    case eoNotLike: {
      operand(0, l);
      operand(1, r);
      // Two strings are compared in place without making copies. Other values are turned into text
      // first, which makes Null the empty text, so Null LIKE '%' is true.
      bool m = (l.IsString() && r.IsString()) ? SQLLike(l.StringRef(), r.StringRef())
                                              : SQLLike(SQLVarToStr(l), SQLVarToStr(r));
      Res = op == eoLike ? m : !m;
      return;
    }
    case eoContaining:
    case eoStarting: {
      operand(0, l);
      operand(1, r);
      String a = UnicodeLower(SQLVarToStr(l)), b = UnicodeLower(SQLVarToStr(r));
      if (op == eoContaining)
        Res = a.find(b) != String::npos;
      else
        Res = !b.empty() && a.compare(0, b.size(), b) == 0;
      return;
    }
    case eoBetween:
    case eoNotBetween: {
      operand(0, l);
      operand(1, r);
      bool in = false;
      // The upper bound is evaluated only if the lower one holds: for 5 BETWEEN 8 AND y, y is
      // never read. r can be reused because the lower bound is done with.
      if (VarGreaterEqual(l, r)) {
        operand(2, r);
        in = VarLessEqual(l, r);
      }
      Res = op == eoBetween ? in : !in;
      return;
    }
    case eoIsNull:
    case eoIsNotNull:
      operand(0, l);
      Res = op == eoIsNull ? l.IsEmptyOrNull() : !l.IsEmptyOrNull();
      return;
    case eoIsDistinct:
    case eoIsNotDistinct: {
      operand(0, l);
      operand(1, r);
      // If either side is Null or Empty, the two are the same only if both are; a value comparison
      // happens only between two real values.
      bool same = (l.IsEmptyOrNull() || r.IsEmptyOrNull()) ? l.IsEmptyOrNull() == r.IsEmptyOrNull()
                                                           : SameKindEquals(l, r);
      Res = op == eoIsDistinct ? !same : same;
      return;
    }
    // This walk keeps no result for EXISTS, so the sub-query runs at every evaluation.
    case eoExists: {
      const TSQLExpressionNode* q = SubQueryOperand(n);
      if (!q) throw ESQLException(u"Statement expected for EXISTS");
      THtSQLData rows;
      q->Statement->Execute(rows, true);
      Res = rows.RowCount() > 0;
      return;
    }
    case eoSome:
    case eoAny:
    case eoAll: {
      const TSQLExpressionNode* q = SubQueryOperand(n);
      if (!q) throw ESQLException(u"Statement expected for ANY/ALL");
      SubQueryColumn(Idx(q), Res);
      return;
    }
    case eoRange:
      throw ESQLException(u"A range cannot be evaluated as a value");
    default:
      Res = Variant::Null();
      return;
  }
}

TFieldType TSQLEvaluator::DataType() {
  if (!FExpr.Node) return ftUnknown;
  Prepare();
  return NodeType(Idx(FExpr.Node));
}

// Works from the tree and the bindings without computing a row. Brackets, comparisons and logical
// operations are reported as ftUnknown.
TFieldType TSQLEvaluator::NodeType(int32_t i) {
  const TSQLExpressionNode& n = FExpr.Items[size_t(i)];
  const State& s = FState[size_t(i)];
  switch (n.Kind) {
    case nkField:
    case nkFunction:
      if (n.Kind == nkField)
        if (TDMField* f = FExpr.DMField(n)) return f->DataType();
      if (s.Source && s.FieldIndex >= 0) return s.Source->FieldType(s.FieldIndex);
      if (n.Kind == nkFunction) {
        String name = AsciiLower(n.Name);
        if (name == u"count") return ftInteger;
        if (name == u"sum" || name == u"avg") return ftFloat;
        if ((name == u"max" || name == u"min") && n.ChildCount() > 0)
          return NodeType(Idx(n.Child(0)));
        // The third argument is the first result value of DECODE and stands for all of them; it is
        // used only if it is a number or a field.
        if (name == u"decode" && n.ChildCount() >= 3) {
          const TSQLExpressionNode* third = n.Child(2);
          if (third->Kind == nkNumber) return NodeType(Idx(third));
          if (third->Kind == nkField) {
            TDMField* f = FExpr.DMField(*third);
            return f ? f->DataType() : ftUnknown;
          }
        }
      }
      return ftUnknown;
    case nkNumber: {
      int64_t v;
      return TryStrToInt64(n.Name, v) ? ftInteger : ftFloat;
    }
    case nkString:
      return ftString;
    case nkBoolean:
      return ftBoolean;
    case nkStatement:
      return n.Statement ? n.Statement->DataType() : ftUnknown;
    case nkOperation:
      switch (n.Operation) {
        case eoPlus:
        case eoMinus:
        case eoMul:
        case eoDiv:
        case eoUnarMinus:
          return ftFloat;
        case eoConcat:
          return ftString;
        case eoDivInt:
        case eoMod:
          return ftInteger;
        default:
          return ftUnknown;
      }
    default:
      return ftUnknown;
  }
}

int32_t TSQLEvaluator::Size() {
  if (!FExpr.Node) return 0;
  Prepare();
  return NodeSize(Idx(FExpr.Node));
}

int32_t TSQLEvaluator::NodeSize(int32_t i) {
  const TSQLExpressionNode& n = FExpr.Items[size_t(i)];
  const State& s = FState[size_t(i)];
  switch (n.Kind) {
    case nkField:
      return s.Source && s.FieldIndex >= 0 ? s.Source->FieldSize(s.FieldIndex) : 0;
    case nkNumber:
      return 12;
    case nkString:
      return int32_t(n.Name.size());
    case nkBoolean:
      return 1;
    default: {
      // The size of any other node is that of its widest operand: operands of sizes 3, 2 and 5
      // give 5. A node without children gives 0.
      int32_t m = 0;
      for (int32_t c = 0; c < n.ChildCount(); ++c) m = std::max(m, NodeSize(Idx(n.Child(c))));
      return m;
    }
  }
}

}  // namespace ht
