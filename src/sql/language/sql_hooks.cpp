#include "sql/language/sql_hooks.h"

#include "sql/language/sql_tokenizer.h"

namespace ht {

namespace {
// Constant-initialized, so that it holds before any start-up code runs.
constinit TSQLExecutionHooks gHooks{
    [](TSQLExpression&) -> std::unique_ptr<ISQLExpressionEvaluator> {
      throw ESQLException(u"Expressions cannot be evaluated without the SQL execution layer");
    },
    [](TSQLTable&) -> TDMTable* { return nullptr; },
    [](TSQLTable&) -> TSQLStatement* { return nullptr; },
    [](TSQLTable&) -> TSQLExpression* { return nullptr; },
    [](TDMTable&, const String&) -> TDMField* { return nullptr; },
    [](TDMField&) { return ftUnknown; },
    [](TDMField&) -> int32_t { return 10; },
    [](TDMField&) { return String(); },
    [](TSQLExpression&) {},
    [](TSQLExecuteContext&, StringView, String&) { return false; },
};
}  // namespace

void SetSQLExecutionHooks(const TSQLExecutionHooks& Hooks) {
  gHooks = Hooks;
}

const TSQLExecutionHooks& SQLExecutionHooks() {
  return gHooks;
}

}  // namespace ht
