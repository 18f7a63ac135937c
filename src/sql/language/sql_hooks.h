// What the syntax tree asks of the layers above it.
//
// The language layer parses, checks and writes SQL on its own. Evaluating an
// expression, knowing the schema table behind a FROM table and what the schema
// says about a field, and reading a TEMPLATE variable from the current row are
// the work of the schema and execution layers, which the language cannot see:
// the execution layer installs these hooks at start-up (SetSQLExecutionHooks),
// as it fills in the factories of the syntax-tree classes it builds
// (SetSQLClassFactory in sql_dialect.h). Until then an expression cannot be
// evaluated (ESQLException), no node has a schema table or field, and no
// TEMPLATE variable is known.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/language/field_type.h"

namespace ht {

class IDMDatasource;
class TSQLExpression;
struct TSQLExpressionNode;
class TSQLExecuteContext;
class TSQLStatement;
class TSQLTable;
class TDMTable;
class TDMField;

// Where a field or function node reads its value: the row source, and the FROM
// table it belongs to when there is one (a table standing on the all-null row of
// an outer join reads Null for every field).
struct TSQLSourceBinding {
  IDMDatasource* Source = nullptr;
  TSQLTable* Table = nullptr;
};

// Finds the row source of a field or function node (no Source when no table of
// the query can deliver it).
class ISQLSourceResolver {
 public:
  virtual ~ISQLSourceResolver() = default;
  virtual TSQLSourceBinding Resolve(const TSQLExpressionNode& Node) = 0;
  // The FROM table of a field or function node, whether or not it can deliver
  // the value yet (nullptr when none).
  virtual TSQLTable* QueryTable(const TSQLExpressionNode& Node) { return Resolve(Node).Table; }
};

// What keeps the prepared state of an expression and computes its value for the
// current rows (the execution layer's TSQLEvaluator).
class ISQLExpressionEvaluator {
 public:
  virtual ~ISQLExpressionEvaluator() = default;
  // Prepares on first use; an empty expression gives Null.
  virtual void Calc(Variant& Res) = 0;
  virtual TFieldType DataType() = 0;
  virtual int32_t Size() = 0;
  // The value of one node of the expression (used for join keys).
  virtual void CalcNode(const TSQLExpressionNode& Node, Variant& Res) = 0;
};

struct TSQLExecutionHooks {
  // The evaluator of an expression (TSQLEvaluator).
  std::unique_ptr<ISQLExpressionEvaluator> (*CreateEvaluator)(TSQLExpression& Expression);
  // The schema table a FROM table reads (nullptr when none).
  TDMTable* (*TableDMTable)(TSQLTable& Table);
  // The statement a FROM table belongs to.
  TSQLStatement* (*TableParentStatement)(TSQLTable& Table);
  // The join condition of a FROM table joined on a primary key (nullptr when the
  // table is not joined so).
  TSQLExpression* (*PrimaryKeyJoin)(TSQLTable& Table);
  // A field of a schema table by name (nullptr when it has none).
  TDMField* (*FindDMField)(TDMTable& Table, const String& Name);
  // What a schema field tells a select-list column.
  TFieldType (*DMFieldType)(TDMField& Field);
  int32_t (*DMFieldVisualLength)(TDMField& Field);
  String (*DMFieldDescription)(TDMField& Field);
  // Adds the warnings static checks find in an expression of a SELECT statement
  // parsed against a schema to the root query (TSQLExpression::GetWarnings).
  void (*CheckExpression)(TSQLExpression& Expression);
  // A TEMPLATE variable of the context's running statement: the current row's
  // value of the field it names, as text; false when no table has it.
  bool (*TemplateVariable)(TSQLExecuteContext& Context, StringView Name, String& Res);
};

// Installs the hooks (at start-up, before any query runs).
void SetSQLExecutionHooks(const TSQLExecutionHooks& Hooks);
// The hooks installed, or the answers of a language without execution.
const TSQLExecutionHooks& SQLExecutionHooks();

}  // namespace ht
