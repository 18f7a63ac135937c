// The row loop's state of one running SELECT statement (TSQLRunContext, an
// execute context with the loop's own fields) and the record of one group of a
// GROUP BY (TSQLAggObject).
//
// A statement creates its context when it opens and frees it when it closes;
// the aggregate functions, CONTAINS, HIGHLIGHT and TEMPLATE reach the running
// row through it (TSQLObject::ExecuteContext up the tree).
//
// Group and DISTINCT keys: per part, its text (SQLVarToStr, so Null and '' meet)
// preceded by its length, so no text inside a value can make two different
// rows share a key.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/language/sql_context.h"
#include "sql/language/sql_functions.h"

namespace ht {

class THtSQLData;
class TSQLSelectStatement;
class TSQLExpression;

class TSQLAggObject {
 public:
  TSQLAggObject() { AggContexts.push_back(std::make_unique<TSQLAggContext>()); }
  String Key;
  int32_t Row = 0;
  bool HavingResult = false;
  // One context, or one per pivot value with PIVOT.
  std::vector<std::unique_ptr<TSQLAggContext>> AggContexts;
};

using TSQLAggObjects = std::unordered_map<String, std::unique_ptr<TSQLAggObject>>;

// The execution context of a running statement with the row loop's own state:
// the rowset being filled, grouping, ROLLUP/CUBE, DISTINCT and PIVOT.
class TSQLRunContext : public TSQLExecuteContext {
 public:
  using TSQLExecuteContext::TSQLExecuteContext;

  THtSQLData* Res = nullptr;
  int32_t Row = 0;
  int32_t RollupStart = 0;
  std::unique_ptr<TSQLAggObjects> GroupByKeys;
  std::unique_ptr<TSQLAggObjects> RollupKeys;
  std::unique_ptr<std::unordered_set<String>> DistinctKeys;
  bool HasAggregate = false;
  // A combination of rows passed WHERE and went into the result.
  bool Produced = false;
  TSQLAggObject* AggObj = nullptr;
  String LastKey;
  bool HasLastKey = false;
  String LastDistinctKey;
  bool HasLastDistinctKey = false;
  // Per select-list column: its expression when it aggregates, else nullptr.
  std::vector<TSQLExpression*> AggColumns;
  std::vector<int32_t> GroupColIndices;
  std::vector<int32_t> KeyMask;
  std::unique_ptr<std::vector<String>> PivotList;
  int32_t PivotStart = 0;
};

// Appends one key part: its length, then its text.
void AppendKeyPart(String& Key, const String& Part);

// A guard on the work one thread's queries may do: while a budget is set, each
// combination of FROM rows a statement examines counts against it, and
// exhausting it raises ESQLException "Row budget exceeded". 0 means no budget.
void SetSQLRowBudget(int64_t Rows);
int64_t SQLRowBudget();

// The budget of a thread that has none of its own. It counts the joined rows a
// statement produces (each combination of rows of joined tables that passes the
// join conditions and WHERE; the rows of the first FROM table are free), and each
// query run from the top (not a sub-query inside one) starts a new count, so a
// join over outside data cannot grow without bound; ending it raises the same
// "Row budget exceeded". The combinations a join examines are bounded apart, at
// kSQLJoinWorkFactor times the budget ("Join work budget exceeded"), so that a
// join that filters away nearly everything still ends. Shared by all threads; 0
// turns both off. Starts at kSQLDefaultRowBudget.
constexpr int64_t kSQLDefaultRowBudget = 1'000'000;
constexpr int64_t kSQLJoinWorkFactor = 1000;
void SetSQLDefaultRowBudget(int64_t Rows);
int64_t SQLDefaultRowBudget();

}  // namespace ht
