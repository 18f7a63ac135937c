/*
 * Builds a root query that supplies the dialect and a statement under it that hands out the host's
 * Context; each parsed expression hangs below that statement, and Calc evaluates the latest.
 */
#include "sql/execution/sql_expression_host.h"

#include "sql/execution/sql_eval.h"
#include "sql/execution/sql_select.h"

namespace ht {

class TSQLExpressionHost::THostStatement : public TSQLSelectStatement {
 public:
  THostStatement(TSQLObject* AParent, TSQLExecuteContext* AContext)
      : TSQLSelectStatement(AParent), FContext(AContext) {}
  TSQLExecuteContext* ExecuteContext() const override { return FContext; }

 private:
  TSQLExecuteContext* FContext;
};

TSQLExpressionHost::TSQLExpressionHost(TSQLDialectClass ADialect)
    : FQuery(std::make_unique<TSQLSelectQuery>(nullptr)) {
  FQuery->SetDialectClass(ADialect);
  FStatement = std::make_unique<THostStatement>(FQuery.get(), &Context);
  Context.FStatement = FStatement.get();
}

TSQLExpressionHost::~TSQLExpressionHost() {
  // By default the members would go in reverse order, tokenizer first; these resets remove the
  // expression ahead of its tokenizer and statement.
  FExpression.reset();
  FStatement.reset();
}

TSQLExpression& TSQLExpressionHost::Parse(TSQLTokenizer& ATokenizer) {
  FExpression.reset();
  FExpression = std::make_unique<TSQLExpression>(FStatement.get());
  FExpression->ParseWith(ATokenizer);
  return *FExpression;
}

TSQLExpression& TSQLExpressionHost::Parse(const String& Text) {
  // Dropped here already, so that the old expression is gone before its tokenizer is replaced.
  FExpression.reset();
  FTokenizer = std::make_unique<TSQLTokenizer>(Text, FQuery->Dialect());
  FTokenizer->NextNonSpace();
  return Parse(*FTokenizer);
}

Variant TSQLExpressionHost::Calc() {
  Variant v = Variant::Null();
  if (FExpression) FExpression->Calc(v);
  return v;
}

}  // namespace ht
