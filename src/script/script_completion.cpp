// The script editor's questions to a parsed program: which expression and item
// stand at a character position, which function body holds it, which names could
// complete the word being typed, and which declaration to show while arguments
// are typed. Member lists rely on the type check (Compile in tolerant mode), which
// records on the items the class they work on.
#include <algorithm>

#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_registry.h"
#include "script/script_statements.h"
#include "script/script_type_check.h"

namespace ht {

using enum TExOperation;

namespace {

// The direct expressions and child statements of a statement, in source order.
struct TStatementParts {
  std::vector<const TScriptExpression*> Expressions;
  std::vector<const TScriptStatement*> Statements;
  // In walking order: an expression (index into Expressions) or a statement.
  std::vector<std::pair<bool, size_t>> Order;
  // Absent parts, such as a missing else, are skipped, so Expressions and Statements hold no null
  // pointers.
  void Add(const TScriptExpression* e) {
    if (!e) return;
    Order.push_back({true, Expressions.size()});
    Expressions.push_back(e);
  }
  void Add(const TScriptStatement* s) {
    if (!s) return;
    Order.push_back({false, Statements.size()});
    Statements.push_back(s);
  }
};

// Flattens each statement kind into its parts so that FindIn needs no knowledge of the kinds. The
// pointers are borrowed from the statement tree. A kind not tested here yields no parts, so
// nothing inside it can be found; a new statement class with parts needs a branch.
TStatementParts PartsOf(const TScriptStatement* s) {
  TStatementParts parts;
  if (auto* seq = dynamic_cast<const TScriptStatementSequence*>(s)) {
    for (const auto& c : seq->List) parts.Add(c.get());
  } else if (auto* a = dynamic_cast<const TAssignStatement*>(s)) {
    parts.Add(a->Left.get());
    parts.Add(a->Right.get());
  } else if (auto* i = dynamic_cast<const TIfStatement*>(s)) {
    parts.Add(i->Condition.get());
    parts.Add(i->StThen.get());
    parts.Add(i->StElse.get());
  } else if (auto* t = dynamic_cast<const TTernaryStatement*>(s)) {
    parts.Add(t->Condition.get());
    parts.Add(t->StThen.get());
    parts.Add(t->StElse.get());
  } else if (auto* w = dynamic_cast<const TWhileStatement*>(s)) {
    parts.Add(w->Condition.get());
    parts.Add(w->Loop.get());
  } else if (auto* r = dynamic_cast<const TRepeatStatement*>(s)) {
    parts.Add(r->Loop.get());
    parts.Add(r->Condition.get());
  } else if (auto* f = dynamic_cast<const TForStatement*>(s)) {
    parts.Add(f->FromValue.get());
    parts.Add(f->ToValue.get());
    parts.Add(f->Loop.get());
  } else if (auto* c = dynamic_cast<const TCaseStatement*>(s)) {
    parts.Add(c->Selector.get());
    for (const auto& e : c->Cases) {
      for (const auto& l : e.Labels) parts.Add(l.get());
      parts.Add(e.Statement.get());
    }
    parts.Add(c->ElseItem.get());
  } else if (auto* x = dynamic_cast<const TExCaseStatement*>(s)) {
    parts.Add(x->Selector.get());
    for (const auto& p : x->Cases) {
      parts.Add(p.Label.get());
      parts.Add(p.Value.get());
    }
    parts.Add(x->ElseItem.get());
  } else if (auto* fl = dynamic_cast<const TFlowControlStatement*>(s)) {
    parts.Add(fl->ExitExp.get());
  } else if (auto* rs = dynamic_cast<const TRaiseStatement*>(s)) {
    parts.Add(rs->Ex.get());
  } else if (auto* tr = dynamic_cast<const TTryExceptStatement*>(s)) {
    parts.Add(tr->StTry.get());
    parts.Add(tr->StExcept.get());
  }
  return parts;
}

// The first item of ex whose position range holds pos; -1 when none.
int32_t ItemAt(const TScriptExpression& ex, int32_t pos) {
  for (int32_t i = 0; i < ex.ItemsCount(); ++i) {
    const TExItem& it = ex.Items(i);
    // Both ends are inclusive: with ranges 3 to 5 and 5 to 8, position 5 gives the first item.
    if (it.ScriptPosX <= pos && pos <= it.ScriptPosY) return i;
  }
  return -1;
}

// Declared ahead because expressions hold statements and statements hold expressions, so the two
// searches call each other.
void FindIn(const TScriptStatement* s, int32_t pos, TScriptExpression*& ex, int32_t& itemIndex,
            bool& found, int32_t depth);

void FindInExpression(const TScriptExpression* e, int32_t pos, TScriptExpression*& ex,
                      int32_t& itemIndex, bool& found, int32_t depth) {
  const int32_t at = ItemAt(*e, pos);
  // A hit does not end the search: a later or nested match overwrites it, so an item inside an
  // inline if wins over the outer item that spans it.
  if (at >= 0) {
    ex = const_cast<TScriptExpression*>(e);
    itemIndex = at;
    found = true;
  }
  // Inline if and case statements inside the expression come after it.
  for (int32_t i = 0; i < e->ItemsCount(); ++i)
    if (const TExItem& it = e->Items(i); it.ItemType == xtStatement && it.Statement)
      FindIn(it.Statement.get(), pos, ex, itemIndex, found, depth + 1);
}

// Walks all parts without stopping at a hit, so the last match in walking order is the result. The
// outputs change only on a hit. Anything nested deeper than the limit is left unsearched, which
// bounds the recursion.
void FindIn(const TScriptStatement* s, int32_t pos, TScriptExpression*& ex, int32_t& itemIndex,
            bool& found, int32_t depth) {
  if (!s || depth > kMaxScriptNesting * 2) return;
  const TStatementParts parts = PartsOf(s);
  for (const auto& [isExpression, index] : parts.Order) {
    if (isExpression)
      FindInExpression(parts.Expressions[index], pos, ex, itemIndex, found, depth);
    else
      FindIn(parts.Statements[index], pos, ex, itemIndex, found, depth + 1);
  }
}

// How many entries an item takes from the run stack and how many it leaves.
void StackEffect(const TExItem& it, int32_t& takes, int32_t& gives) {
  takes = 0;
  gives = 1;
  switch (it.ItemType) {
    case xtOperation: {
      const TExOperation op = it.Operation;
      const bool unary = op == eoNot || op == eoRef || op == eoAddress || op == eoUnarMinus;
      takes = unary ? 1 : 2;
      break;
    }
    case xtFunction:
      // A member call also takes its object, unless the item has a ScriptClass: with two
      // parameters it takes three entries, a plain function two.
      takes = it.ParamCount + (it.FuncType != ftFunction && !it.ScriptClass ? 1 : 0);
      break;
    case xtNone:
    case xtBracket:
    case xtIncompleteBool:
      gives = 0;
      break;
    default:
      break;
  }
}

// The first call after itemIndex whose arguments (its operand span) hold the item at
// itemIndex and that has a declaration to show.
String HintAfter(const TScriptExpression& ex, int32_t itemIndex) {
  // starts[k]: the first item of the value the k-th stack entry stands for.
  std::vector<int32_t> starts;
  bool consistent = true;
  // Replays the items as the run would, tracking only where each value began. For F(a, b + c) the
  // items are a, b, c, +, F; the + merges b and c into a span starting at 1, and F's span starts
  // at 0. A cursor on c, index 2, therefore gets F's declaration.
  for (int32_t i = 0; i < ex.ItemsCount(); ++i) {
    const TExItem& it = ex.Items(i);
    int32_t takes = 0, gives = 0;
    StackEffect(it, takes, gives);
    int32_t first = i;
    // Half-typed code can lack operands. Spans can't be relied on after that, so the start test is
    // dropped and the next call with a declaration is accepted.
    if (takes > int32_t(starts.size())) {
      consistent = false;
      takes = int32_t(starts.size());
    }
    if (takes > 0) first = starts[starts.size() - size_t(takes)];
    starts.resize(starts.size() - size_t(takes));
    // In F(a) + G(b), a cursor on F has index 1 and G's span starts at 2, so G gives no hint.
    if (i > itemIndex && it.ItemType == xtFunction && it.Func && !it.Func->Declaration.empty() &&
        (!consistent || first <= itemIndex))
      return it.Func->Declaration;
    if (gives) starts.push_back(first);
  }
  return {};
}

// lowerFilter must already be in lower case, as only the name is lowered here; an empty filter
// lets every name through.
bool Passes(const String& lowerFilter, StringView name) {
  return lowerFilter.empty() || ScriptLower(name).starts_with(lowerFilter);
}

void AddVariables(const TExVariables& vars, const String& lowerFilter, std::vector<String>& list) {
  for (int32_t i = 0; i < vars.Count(); ++i) {
    const TExVariable* v = vars.Variables(i);
    if (Passes(lowerFilter, v->Name)) list.push_back(u"var " + v->Name + u": " + v->DataTypeAsString());
  }
}

void AddFunctions(const THtProcList& procs, const String& lowerFilter,
                  std::vector<String>& list) {
  std::vector<TScriptFunc*> all;
  procs.GetAll(all);
  // Functions without a declaration have no text to offer and are left out.
  for (const TScriptFunc* f : all)
    if (!f->Declaration.empty() && Passes(lowerFilter, f->Name())) list.push_back(f->Declaration);
}

void AddClasses(const THtClassList& classes, const String& lowerFilter,
                std::vector<String>& list) {
  std::vector<TScriptClass*> all;
  classes.GetAll(all);
  for (const TScriptClass* c : all)
    if (Passes(lowerFilter, c->Name()) && c->Name().find(u'>') == String::npos)
      list.push_back(u"class " + c->Declaration());
}

// The variable an item reads its value from: the variable itself, or the one just
// before a member read without arguments.
const TExVariable* VariableOf(const TScriptExpression& ex, int32_t index) {
  const TExItem& it = ex.Items(index);
  if (it.ItemType == xtVar) return it.Variable;
  if (it.ItemType == xtFunction && it.FuncType != ftFunction && it.ParamCount == 0 && index > 0 &&
      ex.Items(index - 1).ItemType == xtVar)
    return ex.Items(index - 1).Variable;
  return nullptr;
}

}  // namespace

bool TScriptStatement::FindExpression(int32_t scriptPos, TScriptExpression*& ex,
                                      int32_t& itemIndex) const {
  bool found = false;
  FindIn(this, scriptPos, ex, itemIndex, found, 0);
  return found;
}

bool TScriptFunc::FindExpression(int32_t scriptPos, TScriptExpression*& ex,
                                 int32_t& itemIndex) const {
  if (IsExternal || !fBody) return false;
  if (auto* seq = dynamic_cast<const TScriptStatementSequence*>(fBody.get());
      seq && seq->List.empty())
    return false;
  return fBody->FindExpression(scriptPos, ex, itemIndex);
}

bool THtScriptParser::GetExpressionAt(THtScriptUnit* unit, int32_t scriptPos,
                                      TScriptExpression*& ex, int32_t& itemIndex) {
  // Cleared first because the searches below write ex only on a hit; itemIndex is not reset, so
  // callers start it themselves.
  ex = nullptr;
  std::vector<TScriptFunc*> funcs;
  ProcList.GetAll(funcs);
  // Function bodies are tried before the main block, and the first function with a hit wins. The
  // unit is compared because the same position can exist in several units.
  for (const TScriptFunc* f : funcs)
    if (!f->IsExternal && f->ScriptUnit == unit && f->FindExpression(scriptPos, ex, itemIndex))
      return true;
  if (Tree && unit == MainUnit.get()) return Tree->FindExpression(scriptPos, ex, itemIndex);
  return ex != nullptr;
}

bool THtScriptParser::GetFunctionAt(THtScriptUnit* unit, int32_t scriptPos, TScriptFunc*& res) {
  std::vector<TScriptFunc*> funcs;
  ProcList.GetAll(funcs);
  for (TScriptFunc* f : funcs) {
    if (f->IsExternal || f->ScriptUnit != unit || !f->Body()) continue;
    // Both ends belong to the body; the first match in the order GetAll gives is taken.
    if (f->Body()->StartPos <= scriptPos && scriptPos <= f->Body()->EndPos) {
      res = f;
      return true;
    }
  }
  res = nullptr;
  return false;
}

// Answers from the narrowest source outwards: the variable's own meta object, then the class
// recorded on the item, and only then the general names. The first source that knows the item ends
// the search, so general names are not mixed into a member list.
void THtScriptParser::GetCompletionAt(THtScriptUnit* unit, int32_t scriptPos,
                                      std::vector<String>& list, StringView filter) {
  TScriptExpression* ex = nullptr;
  int32_t index = 0;
  if (GetExpressionAt(unit, scriptPos, ex, index) && ex) {
    const TExItem* it = &ex->Items(index);
    // A member still without its name ("obj.") that learnt nothing: the value before it.
    const bool blank = it->ItemType == xtFunction && it->FuncType != ftFunction &&
                       (!it->MethodName || it->MethodName->empty());
    // Stepping back moves index as well, so VariableOf below looks at the value before the dot.
    if (index > 0 && blank && !it->ContextClass) it = &ex->Items(--index);
    // A false result from GetCompletionList falls through to the class recorded by the type check.
    if (const TExVariable* v = VariableOf(*ex, index); v && v->MetaObject())
      if (v->MetaObject()->GetCompletionList(this, list, filter)) return;
    if (it->ContextClass) {
      it->ContextClass->GetDeclarations(list, false, filter);
      return;
    }
    if (it->ScriptClass) {
      it->ScriptClass->GetDeclarations(list, true, filter);
      return;
    }
  }
  // Passes expects a lowered filter, so it is lowered once here.
  const String f = ScriptLower(filter);
  TScriptFunc* func = nullptr;
  // Locals come first, then the program's names and the global library's. Entries are appended
  // without a duplicate check, so a local that hides a program variable appears beside it.
  if (GetFunctionAt(unit, scriptPos, func) && func->LocalVars) AddVariables(*func->LocalVars, f, list);
  AddVariables(Vars, f, list);
  THtScriptGlobal* global = fScriptGlobal ? fScriptGlobal : GetScriptGlobal();
  AddFunctions(ProcList, f, list);
  // When this parser is itself the global one, its functions have already been added above.
  if (global != this) AddFunctions(global->ProcList, f, list);
  AddClasses(FClassList, f, list);
  if (global != this) AddClasses(global->FClassList, f, list);
}

void THtScriptParser::GetVariableCompletionAt(THtScriptUnit* unit, int32_t scriptPos,
                                              std::vector<String>& list, StringView filter) {
  TScriptExpression* ex = nullptr;
  int32_t index = 0;
  if (!GetExpressionAt(unit, scriptPos, ex, index) || !ex) return;
  // Without a ContextClass the list is left as it was; there is no fallback to general names as in
  // GetCompletionAt.
  if (TScriptClass* c = ex->Items(index).ContextClass) c->GetDeclarations(list, true, filter);
}

String THtScriptParser::GetFunctionHintAt(THtScriptUnit* unit, int32_t scriptPos) {
  TScriptExpression* ex = nullptr;
  int32_t index = 0;
  if (!GetExpressionAt(unit, scriptPos, ex, index) || !ex) return {};
  return HintAfter(*ex, index);
}

TScriptToken THtScriptParser::GetTokenAt(THtScriptUnit*, int32_t) {
  return {};
}

}  // namespace ht
