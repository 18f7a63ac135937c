// Function calls and aggregates in expressions: the node of a plain call
// (TSQLFuncStatement), the aggregates COUNT, MAX, MIN, SUM and AVG with their
// per-group accumulators, the list aggregates (LISTAGG, STRING_AGG,
// GROUP_CONCAT, Firebird's LIST), and the clauses that follow an aggregate or
// analytic call (KEEP, OVER, WITHIN GROUP).
//
// Aggregates accumulate over the rows of a group in a slot of the aggregate
// context the running SELECT statement exposes (AggContext up the tree). A node
// takes its slot on its first evaluation and keeps it; a context that is shorter
// than a slot index grows with zeroed slots. COUNT(DISTINCT x) skips Null and
// Empty as COUNT(x) does, and counts values by their text (1 and '1' are one).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "sql/language/sql_clauses.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_object.h"

namespace ht {

struct TSQLAggValue {
  Variant Value;
  double FloatValue = 0;
  int32_t Count = 0;
  std::unique_ptr<std::unordered_set<String>> Obj;  // COUNT DISTINCT: the texts seen
};

class TSQLAggContext {
 public:
  // Appends a zeroed slot; its index.
  int32_t GetIndex();
  // The slot, growing the context when it is shorter.
  TSQLAggValue& Slot(int32_t Index);
  std::vector<TSQLAggValue> Values;
};

// A plain call of a registered function.
class TSQLFuncStatement : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  bool IsAggregate() const override { return FIsAggregate; }
  TFieldType DataType() override { return ResultType; }
  void Calc(Variant& Res) override;

  bool FIsAggregate = false;
  String Name;
  TSQLFunc Func = nullptr;
  TFieldType ResultType = ftUnknown;
  std::vector<std::unique_ptr<TSQLExpression>> Expressions;

 private:
  // The argument list handed to Func.
  std::vector<TSQLExpression*> FArgs;
};

// The base of COUNT, MAX, MIN, SUM and AVG.
class TSQLAggFunction : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) override;
  TSQLExpressionArray GetAllExpressions() override;
  bool IsAggregate() const override { return true; }
  TFieldType DataType() override;

  int32_t AggIndex = -1;
  String Name;
  Variant v;
  std::unique_ptr<TSQLExpression> Value;

 protected:
  // The slot of this node in the current group's context.
  TSQLAggValue& Slot();
  void EvalValue(Variant& Res);
  // The statement makes the row of an aggregate over no rows.
  bool OverNoRows() const;
};

class TSQLMaxFunction : public TSQLAggFunction {
 public:
  using TSQLAggFunction::TSQLAggFunction;
  void AsString(TSQLFormatter& Formatter) override;
  void Calc(Variant& Res) override;

 protected:
  virtual bool Better(const Variant& A, const Variant& B) const { return VarGreater(A, B); }
};

class TSQLMinFunction : public TSQLMaxFunction {
 public:
  using TSQLMaxFunction::TSQLMaxFunction;
  void AsString(TSQLFormatter& Formatter) override;

 protected:
  bool Better(const Variant& A, const Variant& B) const override { return VarLess(A, B); }
};

class TSQLSumFunction : public TSQLAggFunction {
 public:
  using TSQLAggFunction::TSQLAggFunction;
  void AsString(TSQLFormatter& Formatter) override;
  TFieldType DataType() override;
  void Calc(Variant& Res) override;
};

class TSQLAvgFunction : public TSQLAggFunction {
 public:
  using TSQLAggFunction::TSQLAggFunction;
  void AsString(TSQLFormatter& Formatter) override;
  TFieldType DataType() override { return ftFloat; }
  void Calc(Variant& Res) override;
};

class TSQLCountFunction : public TSQLAggFunction {
 public:
  using TSQLAggFunction::TSQLAggFunction;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TFieldType DataType() override { return ftInteger; }
  void Calc(Variant& Res) override;
  bool IsDistinct = false;
  bool IsAsterisk = false;
};

// The base of the list aggregates.
class TSQLListStatement : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  bool IsAggregate() const override { return true; }
  TFieldType DataType() override { return ftString; }
  void Calc(Variant& Res) override;

  int32_t AggIndex = -1;
  std::vector<std::unordered_set<String>> Lists;
  bool IsDistinct = false;
  std::unique_ptr<TSQLExpression> Value;
  std::unique_ptr<TSQLExpression> Delimiter;
  std::unique_ptr<TSQLOrderByList> Order;
};

// LISTAGG / STRING_AGG / GROUP_CONCAT, written in the form of the target dialect.
class TSQLListAggStatement : public TSQLListStatement {
 public:
  using TSQLListStatement::TSQLListStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
};

// Firebird's LIST([DISTINCT | ALL] value [, delimiter]).
class TFirebirdListFunction : public TSQLListStatement {
 public:
  using TSQLListStatement::TSQLListStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  String Distinct;
};

// KEEP (DENSE_RANK FIRST|LAST ORDER BY ...).
class TSQLKeepStatement : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  bool First = false;
  std::unique_ptr<TSQLOrderByList> Order;
};

// OVER (PARTITION BY ... ORDER BY ...).
class TSQLOverStatement : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  std::unique_ptr<TSQLExpressions> Partition;
  std::unique_ptr<TSQLOrderByList> Order;
};

// WITHIN GROUP (ORDER BY ...).
class TSQLWithinGroupStatement : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  std::unique_ptr<TSQLOrderByList> Order;
};

}  // namespace ht
