// The state of one execution of a SELECT statement (TSQLExecuteContext): what
// the built-in functions keep between the rows of the statement (the scratch
// value, the parsed CONTAINS query and the row's relevance, the parsed TEMPLATE
// texts), the grouping flag that GROUPING reads, and the resolver through which
// TEMPLATE variables reach the current row's fields. The row loop keeps its own
// state here as well.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/values/variant.h"

namespace ht {

class THtTemplate;
class TSQLSelectStatement;

// One term of a CONTAINS query: required (IsAnd) or optional, in upper case.
struct TSQLContainsTerm {
  bool IsAnd = false;
  String s;
};

class TSQLExecuteContext {
 public:
  explicit TSQLExecuteContext(TSQLSelectStatement* AStatement = nullptr);
  ~TSQLExecuteContext();
  TSQLExecuteContext(const TSQLExecuteContext&) = delete;
  TSQLExecuteContext& operator=(const TSQLExecuteContext&) = delete;

  // A TEMPLATE variable: the current row's value of the field it names
  // ("alias.field", or "field" in the first FROM table whose row source has it),
  // as text; false when no table of the statement has it.
  bool GetTemplateVariable(StringView AVarName, String& Res);
  // The parsed template of a TEMPLATE text, created on first use; its variables
  // resolve through GetTemplateVariable.
  THtTemplate& TemplateFor(const String& Text);

  // The statement being executed (not owned).
  TSQLSelectStatement* FStatement;
  // Lower-case variable name -> (field index shl 8) or table position.
  std::unique_ptr<std::unordered_map<String, int32_t>> FTemplateFieldMap;
  std::unique_ptr<std::unordered_map<String, std::unique_ptr<THtTemplate>>> FTemplateMap;
  // True while the row loop updates the subtotal rows of ROLLUP or CUBE.
  bool IsGrouping = false;
  // True while an aggregate statement without GROUP BY that no row qualified
  // for makes its one row: each aggregate gives its value over no rows (COUNT 0,
  // the others Null) without reading its argument.
  bool NoRows = false;
  // Scratch value of the functions.
  Variant temp;
  // The CONTAINS query of the last parse, its upper case and its terms.
  String ContainsStr;
  String ContainsUpper;
  std::vector<TSQLContainsTerm> ContainsQuery;
  // Relevance score of the current row (CONTAINS writes it).
  float Relevance = 0;
};

}  // namespace ht
