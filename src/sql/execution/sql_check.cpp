// Static checks of expressions: after a query has been parsed against a schema,
// every expression of a SELECT statement looks for faults parsing cannot see and
// adds them to the root query as warnings (never raising): names that match no
// table or field, ambiguous names, comparisons of fields whose types or
// relations do not fit, arithmetic on text or dates, LIKE on non-text fields,
// null tests on NOT NULL fields, row constructors of unequal size, and AND mixed
// with OR without brackets.
#include "sql/execution/sql_check.h"

#include "core/values/format.h"
#include "sql/execution/sql_select.h"
#include "sql/execution/sql_table.h"
#include "sql/language/sql_builtins.h"
#include "sql/language/sql_clauses.h"
#include "sql/language/sql_column.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_functions.h"
#include "sql/language/sql_special.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

bool IsIntegerType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint;
}

bool IsComparison(TSQLExOperation op) {
  switch (op) {
    case eoEq:
    case eoNotEQ:
    case eoAbove:
    case eoAboveEq:
    case eoLess:
    case eoLessEq:
    case eoIsDistinct:
    case eoIsNotDistinct:
      return true;
    default:
      return false;
  }
}

// A row constructor: a bracket around a list of values, (a, b).
bool IsRowConstructor(const TSQLExpressionNode& n) {
  return (n.Kind == nkBracket || n.Kind == nkArray) && n.ChildCount() > 1;
}

// A date-part word (DATEPART(week, d), DATEADD(day, ...), EXTRACT(year FROM d)):
// kept as written, never a field.
bool IsDatePartWord(const TSQLExpression& E) {
  TSQLObject* p = E.Parent();
  if (auto* call = dynamic_cast<TSQLFuncStatement*>(p))
    return (call->Func == FindSQLBuiltinFunc(u"DATEPART") ||
            call->Func == FindSQLBuiltinFunc(u"DATENAME")) &&
           !call->Expressions.empty() && call->Expressions[0].get() == &E;
  if (auto* s = dynamic_cast<TSQLDateAddStatement*>(p)) return s->DatePart.get() == &E;
  if (auto* s = dynamic_cast<TSQLDateDiffStatement*>(p)) return s->DatePart.get() == &E;
  if (auto* s = dynamic_cast<TSQLExtractStatement*>(p)) return s->DatePart.get() == &E;
  return false;
}

// The column of a WITH-list query or a sub-query; true also when its select
// list holds an asterisk, whose columns are not known before it runs.
bool QueryHasColumn(const TSQLStatement* S, const String& Name) {
  auto* q = dynamic_cast<const TSQLSelectQuery*>(S);
  if (!q) return false;
  if (auto* cte = dynamic_cast<const TSQLCTE*>(q)) {
    for (const String& a : cte->ColumnAliases)
      if (SameSQLName(a, Name)) return true;
    // The Oracle form: one column list for the whole WITH list.
    if (auto* owner = dynamic_cast<const TSQLSelectQuery*>(cte->Parent()))
      if (auto* list = dynamic_cast<const TSQLCTEStatementsOracle*>(owner->CTE.get());
          list && list->Columns)
        for (const auto& c : *list->Columns)
          if (SameSQLName(c->SimpleValue(), Name)) return true;
  }
  if (q->Statements.empty()) return false;
  return q->FindColumn(Name) || q->Statements[0]->Columns.HasAsteriskColumn();
}

class TSQLExpressionChecker {
 public:
  TSQLExpressionChecker(TSQLExpression& E, TSQLSelectStatement& S, TDMSchema& Schema)
      : FExpr(E), FSelect(S), FSchema(Schema) {}

  void Run() {
    const bool datePart = IsDatePartWord(FExpr);
    for (TSQLExpressionNode& n : FExpr.Items) {
      switch (n.Kind) {
        case nkStatement:
          if (n.Statement) n.Statement->GetWarnings();
          break;
        case nkOperation:
          CheckOperation(n);
          break;
        case nkField:
          if (!datePart) CheckField(n);
          break;
        default:
          break;
      }
    }
  }

 private:
  void Warn(const String& Message, const TSQLExpressionNode& At, TSQLWarningType Type) {
    FExpr.AddWarning(Message, FExpr.Line, At.ScriptPos.X, At.ScriptPos.Y, Type);
  }

  // The schema field of a field node (nullptr for any other node).
  TDMField* FieldOf(const TSQLExpressionNode* n) {
    return n && n->Kind == nkField ? FExpr.DMField(*n) : nullptr;
  }

  // The expression is the join condition of a FROM table.
  bool InFrom() const {
    if (FExpr.SQLSection() == ssFrom) return true;
    if (auto* t = dynamic_cast<const TSQLTable*>(FExpr.Parent()); t && t->Join.get() == &FExpr)
      return true;
    for (const auto& t : FSelect.Tables)
      if (t->Join.get() == &FExpr) return true;
    return false;
  }

  void CheckOperation(const TSQLExpressionNode& n) {
    const TSQLExpressionNode* left = n.ChildCount() > 0 ? n.Child(0) : nullptr;
    const TSQLExpressionNode* right = n.ChildCount() > 1 ? n.Child(1) : nullptr;
    if (IsComparison(n.Operation)) {
      CheckComparison(n, left, right);
      return;
    }
    switch (n.Operation) {
      case eoMinus:
      case eoMul:
      case eoDiv:
      case eoDivInt:
      case eoMod:
        if (right) CheckArithmetic(left, right);
        break;
      case eoIsNull:
      case eoIsNotNull:
        if (TDMField* f = FieldOf(left)) {
          const TSQLTable* t = FExpr.QueryTable(*left);
          if (f->IsNotNull() && t && !t->HasOuterJoinInChain())
            Warn(Format(u"Comparing not null field %s with null", {f->FullName()}), *left, swtHint);
        }
        break;
      case eoLike:
      case eoNotLike:
      case eoContaining:
      case eoStarting:
        if (TDMField* f = FieldOf(left); f && !f->IsText())
          Warn(Format(u"LIKE is used on non-text field %s", {f->FullName()}), *left, swtHint);
        break;
      case eoOr:
        if (right && ((left->Kind == nkOperation && left->Operation == eoAnd) ||
                      (right->Kind == nkOperation && right->Operation == eoAnd)))
          Warn(u"And/Or are used at one expression level. Missed parenthesis?", n, swtHint);
        break;
      default:
        break;
    }
  }

  void CheckComparison(const TSQLExpressionNode& n, const TSQLExpressionNode* left,
                       const TSQLExpressionNode* right) {
    if (!left || !right) return;
    const bool lRow = IsRowConstructor(*left), rRow = IsRowConstructor(*right);
    if (lRow && rRow && left->ChildCount() != right->ChildCount())
      Warn(u"Row constructors values count mismatch", *left, swtError);
    else if (lRow != rRow)
      Warn(u"Row constructor can be compared with row constructor only", *left, swtError);
    TDMField* f1 = FieldOf(left);
    TDMField* f2 = FieldOf(right);
    if (!f1 || !f2) return;
    if (!SameTextAscii(f1->NativeSQLType(), f2->NativeSQLType()) &&
        !(IsIntegerType(f1->DataType()) && IsIntegerType(f2->DataType())))
      Warn(Format(u"Field types not match: %s, %s", {f1->FullName(), f2->FullName()}), n, swtHint);
    if (!InFrom()) return;
    if (n.Operation == eoEq && !f1->HasRelationWith(f2))
      Warn(Format(u"No relation found between fields %s and %s", {f1->FullName(), f2->FullName()}),
           n, swtHint);
    for (TDMField* f : {f1, f2})
      if (f->Scale() > 0 || f->DataType() == ftFloat)
        Warn(Format(u"Float field %s is used in JOIN expression", {f->FullName()}), *left, swtHint);
  }

  void CheckArithmetic(const TSQLExpressionNode* left, const TSQLExpressionNode* right) {
    if (left->Kind != nkField && right->Kind != nkField) return;
    if (TDMField* f = FieldOf(left)) {
      if (f->IsText())
        Warn(Format(u"Text field %s is used in arithmetical operation", {f->FullName()}), *left,
             swtWarning);
      else if (f->IsDateTime())
        Warn(Format(u"Date field %s is used in arithmetical operation", {f->FullName()}), *left,
             swtHint);
    }
    if (TDMField* f = FieldOf(right)) {
      if (f->IsText())
        Warn(Format(u"Text field %s is used in arithmetical operation", {f->FullName()}), *right,
             swtHint);
      else if (f->IsDateTime())
        Warn(Format(u"Date field %s is used in arithmetical operation", {f->FullName()}), *right,
             swtHint);
    }
  }

  void CheckField(const TSQLExpressionNode& n) {
    if (!n.Table.empty())
      CheckQualifiedField(n);
    else
      CheckUnqualifiedField(n);
  }

  void CheckQualifiedField(const TSQLExpressionNode& n) {
    TSQLStatement* st = FExpr.Statement();
    TSQLTable* t = st ? st->TableByAlias(n.Table) : nullptr;
    if (!t) {
      Warn(Format(u"Table alias %s not found", {n.Table}), n, swtWarning);
      return;
    }
    if (n.Name == u"*") return;
    if (t->Kind == stkCTE) {
      TSQLStatement* cte = nullptr;
      try {
        cte = t->CTE();
      } catch (const ESQLException&) {
      }
      if (cte && !QueryHasColumn(cte, n.Name))
        Warn(Format(u"Column %s not found in CTE %s", {n.Name, t->Name}), n, swtWarning);
      return;
    }
    if (t->Kind != stkTable && t->Kind != stkProc) return;
    TDMTable* dm = FSchema.Loaded() ? FSchema.FindTable(t->Name, t->Schema) : nullptr;
    if (!dm || dm->HasField(n.Name)) return;
    // From the character after "qualifier." to the end of the name.
    TSQLExpressionNode at;
    at.ScriptPos.Y = n.ScriptPos.Y;
    at.ScriptPos.X = n.ScriptPos.Y - int32_t(n.Name.size()) - (n.NameQuote != sqtNone ? 2 : 0) + 1;
    Warn(Format(u"Field %s not found in table %s", {n.Name, dm->Name()}), at, swtWarning);
  }

  void CheckUnqualifiedField(const TSQLExpressionNode& n) {
    if (n.Name == u"*") return;
    // Two FROM tables of the statement whose schema tables have the field.
    const TSQLTable* first = nullptr;
    for (const auto& t : FSelect.Tables) {
      TDMTable* dm = t->DMTable();
      if (!dm || !dm->HasField(n.Name)) continue;
      if (!first) {
        first = t.get();
        continue;
      }
      Warn(Format(u"Field %s ambiguously defined (%s : %s)", {n.Name, first->Name, t->Name}), n,
           swtWarning);
      return;
    }
    if (first) return;
    for (TSQLSelectStatement* s = &FSelect; s; s = s->ParentSelect()) {
      if (s->Tables.Count() == 0) return;
      // An alias of the select list (used in GROUP BY or HAVING).
      for (const auto& c : s->Columns)
        if (!c->Alias.empty() && SameSQLName(c->Alias, n.Name)) return;
      for (const auto& t : s->Tables) {
        switch (t->Kind) {
          case stkSubquery:
            if (QueryHasColumn(t->Statement.get(), n.Name)) return;
            break;
          case stkCTE: {
            try {
              if (QueryHasColumn(t->CTE(), n.Name)) return;
            } catch (const ESQLException&) {
              return;
            }
            break;
          }
          default: {
            // A table the schema does not know may have any field.
            TDMTable* dm = t->DMTable();
            if (!dm || dm->HasField(n.Name)) return;
          }
        }
      }
    }
    Warn(Format(u"Field %s not found in query tables", {n.Name}), n, swtWarning);
  }

  TSQLExpression& FExpr;
  TSQLSelectStatement& FSelect;
  TDMSchema& FSchema;
};

}  // namespace

void CheckSQLExpression(TSQLExpression& E) {
  TSQLSelectStatement* st = E.SelectStatement();
  TDMSchema* schema = E.DMSchema();
  if (!st || !schema) return;
  TSQLExpressionChecker(E, *st, *schema).Run();
}

}  // namespace ht
