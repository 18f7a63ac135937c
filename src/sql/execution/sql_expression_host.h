// One expression evaluated outside a query (the command-line driver, tests, the
// fuzz target): it is parsed under a SELECT statement of its own, without FROM
// tables, so function calls parse, and their calls see a private execute
// context (CONTAINS state, TEMPLATE cache) for as long as the host lives.
#pragma once

#include <memory>

#include "sql/language/sql_context.h"
#include "sql/language/sql_expression.h"

namespace ht {

class TSQLSelectQuery;
class TSQLSelectStatement;

class TSQLExpressionHost {
 public:
  explicit TSQLExpressionHost(TSQLDialectClass ADialect);
  ~TSQLExpressionHost();
  TSQLExpressionHost(const TSQLExpressionHost&) = delete;
  TSQLExpressionHost& operator=(const TSQLExpressionHost&) = delete;

  // Parses a new expression from the tokenizer's current token (replacing the
  // previous one); errors go through the tokenizer.
  TSQLExpression& Parse(TSQLTokenizer& ATokenizer);
  // Parses Text in the host's dialect (the host keeps the tokenizer).
  TSQLExpression& Parse(const String& Text);
  // The value of the expression parsed last (Null before any).
  Variant Calc();
  TSQLExpression* Expression() const { return FExpression.get(); }

  TSQLExecuteContext Context;

 private:
  class THostStatement;
  std::unique_ptr<TSQLSelectQuery> FQuery;
  std::unique_ptr<THostStatement> FStatement;
  std::unique_ptr<TSQLExpression> FExpression;
  std::unique_ptr<TSQLTokenizer> FTokenizer;
};

}  // namespace ht
