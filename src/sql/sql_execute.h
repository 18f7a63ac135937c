// The state of one running SELECT statement (TSQLExecuteContext): what the
// built-in functions keep between the rows of the statement (the scratch value,
// the parsed CONTAINS query and the row's relevance, the parsed TEMPLATE texts
// and the variable cache), and the grouping flag that GROUPING reads. The row
// loop keeps its own state here as well.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/base/string.h"
#include "core/templates/template.h"
#include "core/values/variant.h"

namespace ht {

class TSQLSelectStatement;

// One term of a CONTAINS query: required (IsAnd) or optional, in upper case.
struct TSQLContainsTerm {
  bool IsAnd = false;
  String s;
};

class TSQLExecuteContext {
 public:
  explicit TSQLExecuteContext(TSQLSelectStatement* AStatement) : FStatement(AStatement) {}

  // The statement being executed (not owned).
  TSQLSelectStatement* FStatement;
  // TEMPLATE variables: lower-case name to (field index shl 8) or table index.
  std::unique_ptr<std::unordered_map<String, int32_t>> FTemplateFieldMap;
  // Parsed TEMPLATE texts by text.
  std::unordered_map<String, std::unique_ptr<THtTemplate>> FTemplateMap;
  // True while the row loop updates the subtotal rows of ROLLUP or CUBE.
  bool IsGrouping = false;
  Variant temp;
  // The CONTAINS query of the last parse, its upper case and its terms.
  String ContainsStr, ContainsUpper;
  std::vector<TSQLContainsTerm> ContainsQuery;
  // Relevance score of the current row; 0 before each candidate row.
  float Relevance = 0;
};

}  // namespace ht
