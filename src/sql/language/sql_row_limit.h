// Row limits of a query: a fetch count and an offset, each an expression.
//
// Two forms: the count form (FIRST/TOP n SKIP m, LIMIT n OFFSET m) where
// FetchOrLast is a row count and StartOrSkip the rows to skip, and the START form
// (START s .. LAST l) where both are 1-based row numbers. Skip and Fetch read and
// write either form as an offset and a count; -1 means "not a plain number".
#pragma once

#include <memory>

#include "sql/language/sql_expression.h"
#include "sql/language/sql_object.h"

namespace ht {

class TSQLRowLimit : public TSQLObject {
 public:
  using TSQLObject::TSQLObject;

  void AddAllExpressions(TSQLExpressionArray& List) override;
  void GetWarnings() override;
  virtual void Assign(const TSQLRowLimit& Source) = 0;
  // The limit as a condition on Oracle's row number ("rownum <= n").
  virtual String AsRowNum();
  virtual bool HasFetchLimit() const { return FetchOrLast != nullptr; }

  int32_t Skip() const;
  void SetSkip(int32_t Value);
  int32_t Fetch() const;
  void SetFetch(int32_t Value);

  std::unique_ptr<TSQLExpression> StartOrSkip;
  std::unique_ptr<TSQLExpression> FetchOrLast;
  bool IsStart = false;
  bool IsFetch = true;

 protected:
  // Reads one limit value: a bracketed expression or a single token.
  std::unique_ptr<TSQLExpression> ParseValue();
  void WriteValue(TSQLFormatter& F, TSQLExpression& E);
};

// FIRST/TOP n SKIP m, written before the select list.
class TSQLTopRowLimit : public TSQLRowLimit {
 public:
  using TSQLRowLimit::TSQLRowLimit;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  void Assign(const TSQLRowLimit& Source) override;
};

}  // namespace ht
