// SQL constructs that are not plain calls: CASE, CAST, DATEADD, DATEDIFF,
// EXTRACT and SUBSTRING. Each parses its own syntax, evaluates itself and writes
// itself back.
//
// The date part of DATEADD, DATEDIFF and EXTRACT is the word written there: it
// is kept as written and never evaluated (in the default dialect YEAR is also a
// function name). DATEADD takes singular units (year .. second), DATEDIFF plural
// ones (days, weeks, months, years, hours, minutes).
#pragma once

#include <memory>
#include <vector>

#include "sql/language/sql_dialect.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_object.h"

namespace ht {

struct TSQLCaseItem {
  std::unique_ptr<TSQLExpression> Value;       // THEN
  std::unique_ptr<TSQLExpression> Expression;  // WHEN
};

class TSQLCaseStatament : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  bool HasTableAlias(const String& TableAlias) override;
  TFieldType DataType() override;
  void Calc(Variant& Res) override;

  std::unique_ptr<TSQLExpression> Selector;
  std::vector<TSQLCaseItem> Cases;
  std::unique_ptr<TSQLExpression> ElseItem;
};

class TSQLCastStatament : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  bool HasTableAlias(const String& TableAlias) override;
  TFieldType DataType() override { return ResultDataType.DataType; }
  void Calc(Variant& Res) override;
  bool IsCast() const override { return true; }

  std::unique_ptr<TSQLExpression> Expression;
  TSQLDataType ResultDataType;
};

class TSQLDateAddStatement : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  TFieldType DataType() override { return ftDateTime; }
  void Calc(Variant& Res) override;

  std::unique_ptr<TSQLExpression> DatePart, Number, AddTo;
};

class TSQLDateDiffStatement : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  TFieldType DataType() override { return ftFloat; }
  void Calc(Variant& Res) override;

  std::unique_ptr<TSQLExpression> DatePart, Date1, Date2;
};

class TSQLExtractStatement : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  TFieldType DataType() override { return ftInteger; }
  void Calc(Variant& Res) override;

  std::unique_ptr<TSQLExpression> DatePart, Date1;
};

class TSQLSubstringStatement : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override;
  TFieldType DataType() override { return ftString; }
  void Calc(Variant& Res) override;

  bool IsSimilar = false;
  std::unique_ptr<TSQLExpression> Str, From, Count;
};

// Calendar arithmetic of the engine: months keep the day of month where it
// exists, else the month's last day; the time of day stays.
TDateTime SQLIncMonth(TDateTime D, int64_t Months);

}  // namespace ht
