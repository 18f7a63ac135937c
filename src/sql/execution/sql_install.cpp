// The execution layer installing itself in the language layer below it: the
// evaluator of expressions, what the syntax tree learns about FROM tables and
// schema fields, the TEMPLATE variables of a running statement, and the
// factories of the syntax-tree classes built here (SELECT queries, PIVOT, WITH
// lists). The evaluator and the SELECT query refer to kSQLExecutionInstalled,
// so every program that links either links this file and its start-up code.
#include "core/base/str_utils.h"
#include "sql/execution/sql_check.h"
#include "sql/execution/sql_eval.h"
#include "sql/execution/sql_query.h"
#include "sql/execution/sql_select.h"
#include "sql/execution/sql_table.h"
#include "sql/language/sql_context.h"
#include "sql/language/sql_hooks.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

// The TEMPLATE variables of a running statement: the fields of its FROM tables.
bool TemplateVariable(TSQLExecuteContext& C, StringView AVarName, String& Res) {
  if (!C.FStatement) return false;
  TSQLTables& tables = C.FStatement->Tables;
  if (!C.FTemplateFieldMap)
    C.FTemplateFieldMap = std::make_unique<std::unordered_map<String, int32_t>>();
  const String key = UnicodeLower(AVarName);
  int32_t table = -1, field = -1;
  if (auto it = C.FTemplateFieldMap->find(key); it != C.FTemplateFieldMap->end()) {
    table = it->second & 0xFF;
    field = it->second >> 8;
  } else {
    const size_t dot = AVarName.find(u'.');
    if (dot != StringView::npos) {
      TSQLTable* t = tables.ByAlias(String(AVarName.substr(0, dot)));
      if (!t || !t->Datasource) return false;
      for (int32_t i = 0; i < tables.Count() && table < 0; ++i)
        if (&tables[i] == t) table = i;
      field = t->Datasource->FindField(String(AVarName.substr(dot + 1)));
    } else {
      const String name(AVarName);
      for (int32_t i = 0; i < tables.Count(); ++i) {
        if (!tables[i].Datasource) continue;
        field = tables[i].Datasource->FindField(name);
        if (field >= 0) {
          table = i;
          break;
        }
      }
    }
    // The cache packs the table position into 8 bits and the field into the rest;
    // names beyond that are looked up each time.
    if (table < 0 || field < 0) return false;
    if (table < 256 && field < (1 << 23)) C.FTemplateFieldMap->emplace(key, (field << 8) | table);
  }
  if (table >= tables.Count() || !tables[table].Datasource) return false;
  Variant v;
  tables[table].Datasource->GetFieldValue(field, v);
  Res = SQLVarToStr(v);
  return true;
}

const bool kInstalled = [] {
  SetSQLExecutionHooks({
      [](TSQLExpression& E) -> std::unique_ptr<ISQLExpressionEvaluator> {
        return std::make_unique<TSQLEvaluator>(E);
      },
      [](TSQLTable& T) { return T.DMTable(); },
      [](TSQLTable& T) { return T.ParentStatement(); },
      [](TSQLTable& T) { return T.Join && T.JoinedUsingPK() ? T.Join.get() : nullptr; },
      [](TDMTable& T, const String& Name) { return T.FindField(Name); },
      [](TDMField& F) { return F.DataType(); },
      [](TDMField& F) { return F.VisualLength(); },
      [](TDMField& F) { return F.Description(); },
      &CheckSQLExpression,
      &TemplateVariable,
  });
  SetSQLClassFactory(sqlclass::TSQLSelectQuery, &CreateSQLClass<TSQLSelectQuery>);
  SetSQLClassFactory(sqlclass::TSQLSelectStatement, &CreateSQLClass<TSQLSelectStatement>);
  SetSQLClassFactory(sqlclass::TSQLPivot, &CreateSQLClass<TSQLPivot>);
  SetSQLClassFactory(sqlclass::TSQLCTEStatements, &CreateSQLClass<TSQLCTEStatements>);
  SetSQLClassFactory(sqlclass::TSQLCTEStatementsOracle, &CreateSQLClass<TSQLCTEStatementsOracle>);
  return true;
}();

}  // namespace

const bool& kSQLExecutionInstalled = kInstalled;

}  // namespace ht
