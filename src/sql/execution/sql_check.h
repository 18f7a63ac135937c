// Static checks of expressions (see sql_check.cpp): what TSQLExpression::GetWarnings
// runs once the execution layer is installed.
#pragma once

namespace ht {

class TSQLExpression;

// Adds the warnings of an expression of a SELECT statement parsed against a
// schema to the root query; does nothing for any other expression.
void CheckSQLExpression(TSQLExpression& E);

}  // namespace ht
