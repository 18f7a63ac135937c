/*
 * Out-of-line constructor and destructor of the SELECT execution context.
 */
#include "sql/sql_execute.h"

namespace ht {

TSQLExecuteContext::TSQLExecuteContext(TSQLSelectStatement* AStatement) : FStatement(AStatement) {}

TSQLExecuteContext::~TSQLExecuteContext() = default;

}  // namespace ht
