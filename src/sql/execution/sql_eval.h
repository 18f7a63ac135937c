// Evaluation of expression trees row by row.
//
// TSQLEvaluator prepares a parsed expression once (field and function nodes
// bound to the row source that delivers them, constants and constant
// subexpressions folded) and then computes its value for the current rows of
// those sources. Field values are read by index, never by name, after binding.
//
// Value rules:
// - + - * / and unary minus read both sides as doubles (Null and Empty count as
//   0) and give a double; "/" by zero raises the core's floating-point division
//   error. div and mod give 64-bit integers; by zero they raise "Division by zero".
// - || joins the texts (Null is the empty text).
// - AND, OR and NOT are three-valued: Null is unknown, an undecided result is Null.
// - "=" of two values of one kind compares exactly (text case-sensitively, Null
//   equals Null); other comparisons and IN follow the core variant comparison.
// - LIKE is case-insensitive with "%" and "_" as the only wildcards; it takes at
//   most text length x pattern length steps.
// - IS [NOT] DISTINCT FROM is the null-safe comparison.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/values/variant.h"
#include "sql/execution/sql_compiled_expr.h"
#include "sql/language/field_type.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_values.h"
#include "sql/schema/row_source.h"

namespace ht {

class TSQLTable;

// Set once the execution layer has installed itself in the language layer
// (sql_install.cpp); what refers to it links that installation.
extern const bool& kSQLExecutionInstalled;

// The FROM tables of a query as (alias, source) pairs: a qualified name takes
// the table of that alias; an unqualified one the first table, in order, whose
// source has the field.
class TSQLTableSources : public ISQLSourceResolver {
 public:
  void Add(const String& Alias, IDMDatasource* Source) { FTables.push_back({Alias, Source}); }
  TSQLSourceBinding Resolve(const TSQLExpressionNode& Node) override;

 private:
  struct Entry {
    String Alias;
    IDMDatasource* Source;
  };
  std::vector<Entry> FTables;
};

// Case-insensitive SQL LIKE ("%" any run, "_" one character, no escape).
bool SQLLike(StringView Text, StringView Pattern);

class TSQLEvaluator final : public ISQLExpressionEvaluator, private ISQLCompileHost {
 public:
  // The expression and the resolver must outlive the evaluator. A resolver given
  // here is also set on the expression, so the expressions of statements below
  // it (function arguments, CASE branches) bind through it too; without one the
  // expression's own resolver (SourceResolver) is used.
  TSQLEvaluator(TSQLExpression& Expression, ISQLSourceResolver* Resolver = nullptr);
  ~TSQLEvaluator() override;

  // While one lives on a thread, evaluators of that thread walk the tree node by
  // node instead of running their compiled form: the reference the compiled form
  // is checked against.
  class TTreeWalkScope {
   public:
    TTreeWalkScope();
    ~TTreeWalkScope();
    TTreeWalkScope(const TTreeWalkScope&) = delete;
    TTreeWalkScope& operator=(const TTreeWalkScope&) = delete;
  };

  // Prepares on first use; an empty expression gives Null.
  void Calc(Variant& Res) override;
  Variant Value() {
    Variant v;
    Calc(v);
    return v;
  }
  TFieldType DataType() override;
  int32_t Size() override;
  // The value of one node of the expression (used for join keys).
  void CalcNode(const TSQLExpressionNode& Node, Variant& Res) override;
  // The binding of a field or function node after preparation.
  TSQLSourceBinding Binding(const TSQLExpressionNode& Node);

 private:
  struct State {
    bool Prepared = false;
    bool IsConst = false;
    bool HasRows = false;  // Rows holds the first column of an uncorrelated sub-query
    Variant ConstValue;
    Variant Rows;
    IDMDatasource* Source = nullptr;
    TSQLTable* Table = nullptr;
    int32_t FieldIndex = -1;
  };
  // The first column of every row of the SELECT query of node i, as an array.
  void SubQueryColumn(int32_t i, Variant& Res);
  void Prepare();
  void PrepareNode(int32_t i);
  void CalcNode(int32_t i, Variant& Res);
  void CalcOperation(int32_t i, const TSQLExpressionNode& n, Variant& Res);
  TFieldType NodeType(int32_t i);
  int32_t NodeSize(int32_t i);
  int32_t Idx(const TSQLExpressionNode* n) const { return FExpr.NodeIndex(n); }

  NodeState StateOf(int32_t i) override;
  void WalkNode(int32_t i, Variant& Res) override { CalcNode(i, Res); }
  // The compiled form of node i, built on its first use.
  TSQLCompiledExpr& Compiled(int32_t i);

  TSQLExpression& FExpr;
  ISQLSourceResolver* FResolver;
  std::vector<State> FState;
  bool FPrepared = false;
  int32_t FRunning = 0;  // compiled runs under way (a nested one walks the tree)
  std::vector<std::unique_ptr<TSQLCompiledExpr>> FCompiled;  // by node index
  // Calc's root as last seen, its index and its compiled form (nullptr: the
  // tree walk does as well).
  const TSQLExpressionNode* FRootNode = nullptr;
  int32_t FRootIndex = 0;
  TSQLCompiledExpr* FRoot = nullptr;
  // A root that reads one field of a source whose rows are in place (a select
  // list's plain column): its rowset and current row, else nullptr.
  const THtSQLData* FRootRows = nullptr;
  const int32_t* FRootRow = nullptr;

};

}  // namespace ht
