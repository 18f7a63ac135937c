// sql/execution is the layer of SQL above the schema (ht_sql_execution):
// evaluation, FROM tables and joins with their index, SELECT, the other queries
// and PIVOT, results and their rows, run contexts, static checks and the
// expression host. It sees the language and the schema, and installs itself in
// the language at start-up (sql_install.cpp); the sources above use it.
//
// SELECT as a syntax tree: one SELECT block (TSQLSelectStatement), a whole query
// of blocks joined by set operators with its WITH list, ORDER BY and row limit
// (TSQLSelectQuery), the named queries of a WITH list (TSQLCTE) and the list
// itself (TSQLCTEStatements, and the Oracle form with a shared column list).
//
// This file parses, checks and writes SELECT text and answers the name lookups
// of expressions. Running a statement (planning and the row loop) is in
// sql_select_exec.cpp, the result a query hands back in sql_result.h.
//
// Execution in short: a query runs its statements into a rowset (THtSQLData)
// and merges them under their set operators, then sorts and cuts the rows. A
// statement binds each FROM table to a clone of its row source, walks the
// tables as nested loops (an inner table through its join index when its ON
// condition has equalities on its fields) and turns each combination that
// passes the ON conditions and WHERE into a row, a DISTINCT row or a group's
// contribution. RIGHT and FULL joins are refused when planning.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "sql/execution/sql_data.h"
#include "sql/execution/sql_execute.h"
#include "sql/execution/sql_query.h"
#include "sql/execution/sql_table.h"
#include "sql/language/sql_clauses.h"
#include "sql/language/sql_functions.h"

namespace ht {

class TSQLSelectQuery;
class TDMForeignKey;
class TDMTable;
class TDMField;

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
  TSQLExecuteContext* ExecuteContext() const override { return Context.get(); }

  // --- execution --------------------------------------------------------------
  using TSQLStatement::Execute;
  // Runs the statement completely, appending its rows to Res.
  void Execute(THtSQLData& Res);
  // Creates the context, plans and produces the first row (true when there was
  // one); Next produces the others; Close applies HAVING and ends the run.
  bool Open(THtSQLData& Res);
  bool Next();
  void Close();
  // Ends a run without applying HAVING (after an error: the rowset may be gone).
  void Abandon();
  void Prepare(TSQLRunContext& Ctx);
  // Replaces "*" (the fields of every table, in FROM order) and "alias.*" by one
  // column per field.
  void ExpandAsterisk();
  // Moves "a = b" conjuncts of WHERE into the join conditions of the tables they
  // join, so that they can use join indexes.
  void ConvertWheretoJoins();
  // The first column of the first row, Null when there is none.
  void Calc(Variant& Res) override;
  bool Unidirectional() const { return FUnidirectional; }

  // --- building from code -------------------------------------------------------
  // Appends a schema table as a plain FROM table with a unique alias (its
  // generated alias in lower case; ord taken gives ord1, then ord2).
  TSQLTable* AddTable(TDMTable* T);
  // Appends FK's referenced table joined to Q through FK (left-joined when Q is,
  // or when a key field is nullable).
  TSQLTable* AddJoinedTable(TSQLTable* Q, TDMForeignKey* FK);
  // Appends the schema table TableName joined to the first FROM table it has a
  // foreign key with; nullptr when no FROM table has one.
  TSQLTable* AddJoinedTable(const String& TableName);
  // "table alias on condition" that would join FK's other table to Table.
  String GetJoinExpression(const TDMForeignKey* FK, const TSQLTable* Table);
  TSQLColumn* AddColumn(TSQLTable* QT, const String& FieldName, const String& RefField);
  // A column for a field of the table TableName, joining the table first when
  // it is not in the FROM list.
  TSQLColumn* AddColumn(const String& TableName, const String& FieldName);
  TSQLColumn* AddExpressionColumn(const String& AExpression);
  // Parses join clauses from text and appends them; with FloatUp each lands
  // right after the last table its condition refers to. The last one parsed.
  TSQLTable* AddJoin(const String& AJoin, bool FloatUp);
  void ReplaceFrom(const String& ATables);
  void RemoveColumn(const String& TableName, const String& FieldName);
  void ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                    const String& DestTableName, const String& DestFieldName) override;
  bool HasJoinforFK(const TSQLTable* ST, const TDMForeignKey* FK);
  // The first column for TableName.FieldName (an alias qualifier counts as its
  // table's name); SimpleOnly skips columns that are not a single field.
  TSQLColumn* FindColumn(const String& TableName, const String& FieldName, bool SimpleOnly);
  TFieldType ColumnType(const String& AColumnName);
  // Alias, or Alias with the smallest number appended that no table has.
  String UniqueAlias(const String& Alias);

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
  std::unique_ptr<TSQLRunContext> Context;
  bool FUnidirectional = false;
  Variant FTemp;

 private:
  friend class TSQLSelectQuery;
  // Planning and the row loop (sql_select_exec.cpp).
  void BindTables();
  void AnalyseJoins();
  // One column per field of T (without its USING columns when SkipUsing), each
  // qualified by Qualifier; false when T's fields are unknown.
  bool TableColumns(TSQLTable& T, const String& Qualifier, bool SkipUsing,
                    std::vector<std::unique_ptr<TSQLColumn>>& Out);
  void DeclareFields(THtSQLData& Res);
  void PreparePivot(TSQLRunContext& Ctx, THtSQLData& Res);
  void PrepareGroups(TSQLRunContext& Ctx);
  // The next combination of table rows, walking the tables as nested loops from
  // table I (entering it afresh, or moving it to its next row): false when none is left.
  bool WalkCombination(int32_t I, bool Enter);
  bool EnterTable(int32_t i);
  bool NextInTable(int32_t i);
  bool SeekPassing(int32_t i);
  void PlainRow();
  // Fills the select list of Row (its ORDER BY columns already, with KeysDone).
  void FillRow(int32_t Row, bool KeysDone);
  // A row while the rowset holds the LIMIT's rows: its ORDER BY columns first,
  // the rest only when it sorts before the last row kept. False: dropped.
  bool TopNCandidate();
  void AggregateOverNoRows();
  bool DistinctRow();
  bool GroupRow();
  String BuildGroupKey();
  void FindOrCreateGroup(TSQLAggObjects& H, const String& K);
  void ProcessRollup();
  void AddSubtotal();
  void TopN();
  void ApplyHaving();
  void StoreCell(int32_t Row, int32_t Col, TSQLExpression* E, Variant& Cell);
  // ORDER BY keys that are not in the select list: evaluated over the source
  // rows (a group's, for an aggregate) and kept in each row after the select
  // list and its relevance slot, at Columns.Count() + 1 + k, until the query
  // has sorted its rows and cut them back.
  struct THiddenOrderKey {
    std::unique_ptr<TSQLExpression> Expr;
    bool Aggregate = false;
  };
  enum class THiddenKeys : uint8_t { All, Plain, Aggregates };
  void StoreHiddenKeys(int32_t Row, THiddenKeys Which);
  std::vector<THiddenOrderKey> FHiddenKeys;
  std::vector<uint8_t> FMatched;  // per table: a row passed its ON for the current outer rows
  // Per select-list column: an ORDER BY key, for TopNCandidate (empty: the
  // query does not take that road).
  std::vector<uint8_t> FTopKeyColumns;
  bool FSortedAfter = false;  // the query sorts the rows once the statement has run
  bool FHasCombination = false;

  // Tokenizers over texts given to AddJoin and ReplaceFrom: the tables parsed
  // from them refer to them.
  std::vector<std::unique_ptr<TSQLTokenizer>> FEditTokenizers;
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

// A column name without the double quotes it was written with.
String UnquotedColumnName(const String& S);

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
  int32_t SelectColumnCount(int32_t Statement) override {
    return Statements.at(size_t(Statement))->Columns.Count();
  }
  void AddWhereCondition(const String& Condition, bool AndOperation) override;
  TFieldType DataType() override;
  // Runs the query into Rows, every row materialised (IsExists: only whether a
  // row exists matters, so the run may stop after the first).
  void Execute(THtSQLData& Rows, bool IsExists) override;
  // Runs the query into Rows; a plain single statement (no ORDER BY, grouping,
  // aggregates, PIVOT or row limit) streams: Rows holds the current row in row
  // 0 and Next fetches the next one into it.
  void Open(THtSQLData& Rows);
  // The next row of a streaming query; false at the end (the statement closes).
  bool Next();
  // Turns an open stream into a materialised rowset (rows appended after row 0).
  void FetchAll();
  // The first column of the first row of the whole query, Null without a row.
  void Calc(Variant& Res) override;
  bool Unidirectional() const { return FUnidirectional; }

  // --- rewriting and editing -----------------------------------------------------
  // The SQL text with its row limit set to skip Skip rows and fetch Fetch, written
  // in Dialect; "SQL dialect %s does not support %s" when it cannot say so.
  static String ChangeRowLimit(const String& SQL, int32_t Skip, int32_t Fetch,
                               TSQLDialectClass Dialect);
  // The SQL text with its ORDER BY list replaced (what follows the list stays).
  static String ChangeOrderBy(const String& SQL, const String& NewOrderBy,
                              TSQLDialectClass Dialect);
  // Adds the name of every parameter L does not hold yet, in order of
  // appearance; tolerant, so a text with errors still gives what it has.
  static void ExtractSQLParams(const String& ASQL, std::vector<String>& L,
                               TSQLDialectClass ADialect);
  static void ExtractSQLParams(const String& ASQL, TSQLParams& L, TSQLDialectClass ADialect);
  // The query written through a new default formatter.
  String AsSQLString() { return SQLText(); }

  // Editing; all work on the first statement unless said otherwise.
  void AddColumn(const String& TableName, const String& FieldName);
  void RemoveColumn(const String& TableName, const String& FieldName);
  TSQLTable* AddJoin(const String& AJoin, bool FloatUp);
  void ReplaceFrom(const String& ATables);
  // Every statement's fields and the ORDER BY items.
  void ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                    const String& DestTableName, const String& DestFieldName) override;
  void OrderByColumn(const String& TableName, const String& FieldName, bool Desc);
  void ExpandAsterisk();
  void ConvertWheretoJoins();
  TFieldType ColumnType(const String& AColumnName);
  // Joins a referenced table itself when it returns true.
  using TSQLAddFKTableEvent = std::function<bool(TSQLSelectStatement& Statement, TDMForeignKey* FK,
                                                 int32_t Depth, const std::vector<String>& Skip)>;
  // A browsing query over Main: its fields (keys hidden), lookup names of the
  // tables its foreign keys refer to (JoinDepth levels), the link to Master as
  // a parameter, the default order, and FieldDefs' values as parameters
  // (alias.field = :name): no value enters the text.
  void CreateQueryforTable(TDMTable* Main, TDMTable* Master, int32_t JoinDepth,
                           const String& SkipFields, const String& DefaultOrderFields,
                           const std::vector<std::pair<String, Variant>>& FieldDefs,
                           const TSQLAddFKTableEvent& AddFK, bool HideMemo);

  // Positions and the editor's caret.
  TSQLSelectStatement* GetSelectStatementAt(int32_t SourcePos);
  // The stored object's start plus the offset into it (1 when none): the caret
  // follows its object when the text is written again.
  int32_t CaretPosition() const;
  void SetCaretPosition(int32_t Value);
  void ObjectDestroyed(TSQLObject* Obj) override;

  // The WITH-list query of that name (any case), nullptr when none.
  TSQLSelectQuery* FindCTE(const String& CTEName) const override;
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
  // Where the ORDER keyword stands in the parsed text (0 without ORDER BY).
  int32_t FOrderKeywordPos = 0;
  TSQLObject* FCaretObject = nullptr;
  int32_t FCaretOffset = 0;
  bool FDestroying = false;
  int32_t FCurrentStatement = 0;
  bool FUnionAllOnly = false;
  bool FUnionOnly = false;
  bool FUnidirectional = false;

 private:
  friend class TSQLSelectStatement;
  void Run(THtSQLData& Res, bool IsExists, bool AllowStreaming);
  // The sort keys of ORDER BY over the select list of St; with AllowHidden an
  // item the select list does not hold becomes a hidden key of St (a query of
  // one SELECT block without DISTINCT or PIVOT).
  void BuildSortColumns(TSQLSelectStatement& St, THtSQLData& Res, bool AllowHidden);
  // Drops the hidden ORDER BY keys from the sorted rows.
  void CutHiddenKeys(TSQLSelectStatement& St, THtSQLData& Res);
};

// A named query of a WITH list.
class TSQLCTE : public TSQLSelectQuery {
 public:
  using TSQLSelectQuery::TSQLSelectQuery;
  String Alias;
  TSQLQuoteType AliasQuote = sqtNone;
  std::vector<String> ColumnAliases;
  // The rows of this entry for the current run of the query that declares it,
  // computed on first use and shared by every reference; "Recursive CTE is not
  // supported" when the entry is asked for while it runs.
  IDMDatasourcePtr Rows();
  void ResetRows() { FRows.reset(); }
  // The entry's column N before it runs: the column of its query's select list
  // that the column list names N (by position), or, without a column list, the
  // column of that name; nullptr when none.
  TSQLColumn* EntryColumn(const String& N) const;
  // The names of the entry's columns before it runs (its column list, or the
  // names of its query's select list); false when a select-list asterisk leaves
  // them unknown.
  bool ColumnNames(std::vector<String>& Names) const;

 private:
  IDMDatasourcePtr FRows;
  bool FRunning = false;
  // Set while EntryColumn or ColumnNames looks into the entry: an entry that
  // reads itself answers nothing instead of asking itself for ever.
  mutable bool FResolving = false;
};

// The WITH list of a query; its items have the query as parent.
class TSQLCTEStatements : public TSQLObject {
 public:
  using TSQLObject::TSQLObject;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  std::vector<std::unique_ptr<TSQLCTE>> Items;
  // The list was written WITH RECURSIVE (kept when it is written back).
  bool Recursive = false;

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
