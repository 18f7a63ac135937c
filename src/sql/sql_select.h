// SELECT as a syntax tree: one SELECT block (TSQLSelectStatement), a whole query
// of blocks joined by set operators with its WITH list, ORDER BY and row limit
// (TSQLSelectQuery), the named queries of a WITH list (TSQLCTE) and the list
// itself (TSQLCTEStatements, and the Oracle form with a shared column list).
//
// This file parses, checks and writes SELECT text and answers the name lookups
// of expressions; running a query is not built yet and raises a clear error.
#pragma once

#include <memory>
#include <vector>

#include "sql/sql_clauses.h"
#include "sql/sql_data.h"
#include "sql/sql_functions.h"
#include "sql/sql_query.h"
#include "sql/sql_table.h"

namespace ht {

class TSQLSelectQuery;

class TSQLSelectStatement : public TSQLStatement {
 public:
  explicit TSQLSelectStatement(TSQLObject* AParent);
  ~TSQLSelectStatement() override;

  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) override;
  void GetWarnings() override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  bool HasFunction(StringView FunctionName, bool Recursive) const override;
  bool HasAggregates() override { return false; }
  void GetAllUsedTables(std::vector<String>& L) override;
  void GetAllUsedFields(std::vector<String>& L) override;
  void GetAllParams(TSQLParams& L) override;
  TSQLTable* TableByAlias(const String& TableAlias) override;
  TSQLTable* TableByName(const String& TableName) override;
  void AddWhereCondition(const String& Condition, bool AndOperation) override;

  TSQLSelectStatement* SelectStatement() const override;
  TSQLColumns* SelectColumns() const override;
  TSQLAggContext* AggContext() const override { return FAggContext; }
  ISQLSourceResolver* SourceResolver() const override;

  bool HasJoins() const;
  bool HasFetchLimit();
  int32_t FetchLimit();
  // The nearest SELECT query and SELECT statement above this one.
  TSQLSelectQuery* Query() const;
  TSQLSelectStatement* ParentSelect() const;
  String TableAliasByName(const String& Name) const;
  TDMTable* DMTableByAlias(const String& TableAlias);
  TSQLColumn* ColumnbyName(const String& AColumnName);

  std::unique_ptr<TSQLRowLimit> TopRowLimit;
  bool Distinct = false;
  TSQLColumns Columns;
  TSQLTables Tables;
  std::unique_ptr<TSQLExpression> Where;
  std::unique_ptr<TSQLExpressions> Group;
  std::unique_ptr<TSQLStatement> Pivot;
  std::vector<bool> RollupMask;
  bool HasRollup = false;
  bool HasCube = false;
  std::unique_ptr<TSQLExpression> Having;
  TSQLUnion Union = suUnion;
  std::unique_ptr<TSQLTable> Into;
  TSQLAggContext MainAggContext;
  TSQLAggContext* FAggContext = &MainAggContext;

 private:
  void ParseFromList();
  void ParseJoinedTable();
  TSQLTable* ParseTableReference();
  TSQLTable* ParseSubSelectTable();
  TSQLTable* ParseProcedureTable();
  void ParseGroupBy();
  void WriteGroupBy(TSQLFormatter& F);
  mutable std::unique_ptr<TSQLTableResolver> FResolver;
};

class TSQLCTEStatements;

class TSQLSelectQuery : public TSQLQuery {
 public:
  explicit TSQLSelectQuery(TSQLObject* AParent);
  ~TSQLSelectQuery() override;

  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  void GetWarnings() override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) override;
  bool HasFunction(StringView FunctionName, bool Recursive) const override;
  void GetAllUsedTables(std::vector<String>& L) override;
  void GetAllUsedFields(std::vector<String>& L) override;
  void GetAllParams(TSQLParams& L) override;
  bool IsSelectQuery() const override { return true; }
  bool IsAggregate() const override { return false; }
  // A sub-query's aggregates are its own, never its outer statement's.
  bool HasAggregates() override { return false; }
  bool IsParentCorrelated() override { return FParentCorrelated; }
  int32_t SelectStatementCount() override { return int32_t(Statements.size()); }
  void AddWhereCondition(const String& Condition, bool AndOperation) override;
  TFieldType DataType() override;
  void Execute(THtSQLData& Rows, bool IsExists) override;
  void Calc(Variant& Res) override;

  // The WITH-list query of that name (any case), nullptr when none.
  TSQLSelectQuery* FindCTE(const String& CTEName) const;
  bool IsSingleStatementQuery() const { return !CTE && Statements.size() == 1; }
  int32_t ColumnCount() const;
  TSQLColumn* FindColumn(const String& AColumnName) const;
  bool HasFetchLimit();
  int32_t FetchLimit();

  std::vector<std::unique_ptr<TSQLSelectStatement>> Statements;
  std::unique_ptr<TSQLTokenList> FQueryHint;
  bool FParentCorrelated = false;
  std::unique_ptr<TSQLOrderByList> FOrder;
  std::unique_ptr<TSQLCTEStatements> CTE;
  std::unique_ptr<TSQLRowLimit> BottomRowLimit;
};

// A named query of a WITH list.
class TSQLCTE : public TSQLSelectQuery {
 public:
  using TSQLSelectQuery::TSQLSelectQuery;
  String Alias;
  TSQLQuoteType AliasQuote = sqtNone;
  std::vector<String> ColumnAliases;
};

// The WITH list of a query; its items have the query as parent.
class TSQLCTEStatements : public TSQLObject {
 public:
  using TSQLObject::TSQLObject;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  std::vector<std::unique_ptr<TSQLCTE>> Items;

 protected:
  // Reads "name [(columns)] AS (query)" of one entry.
  virtual bool ParseColumns(TSQLCTE& C);
  bool ParseEntry();
};

// Oracle: the column list is required and shared by all entries.
class TSQLCTEStatementsOracle : public TSQLCTEStatements {
 public:
  using TSQLCTEStatements::TSQLCTEStatements;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  std::unique_ptr<TSQLOrderByList> Columns;

 protected:
  bool ParseColumns(TSQLCTE& C) override;
};

}  // namespace ht
