// The root of a parsed SQL text (TSQLQuery) and the statements the engine parses,
// checks and writes back but never runs: UPDATE and INSERT. Also the PIVOT clause
// that ends a SELECT statement.
//
// A root query owns the tokenizer of its text, its warnings and parameters, and
// knows the schema its checks use. In tolerant mode a parse error becomes an
// swtError warning (and clears Valid) and parsing goes on.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "sql/execution/sql_table.h"
#include "sql/language/sql_clauses.h"

namespace ht {

using TSQLQueryErrorEvent = std::function<void(TSQLTokenizer* Sender, const String& Error,
                                               int32_t SourcePos, int32_t SourceLine)>;

// The dialect class a schema's provider type implies (nullptr for none), the parse
// dialect of a query without one. It differs on purpose from
// TSQLDialect::DialectFromProviderType (sql/language/sql_dialect.h), the schema
// layer's map for quoting: here Oracle and Firebird give their base dialects, not
// the Oracle 12 and Firebird 3 ones, and the in-memory database gives none.
TSQLDialectClass SchemaDialectClass(const TDMSchema* Schema);

class TSQLQuery : public TSQLStatement {
 public:
  explicit TSQLQuery(TSQLObject* AParent);
  ~TSQLQuery() override;

  TSQLDialectClass Dialect() const override;
  TDMSchema* DMSchema() const override;
  void SetDMSchema(TDMSchema* Value);
  TSQLDialectClass DialectClass() const { return FDialectClass; }
  void SetDialectClass(TSQLDialectClass Value) { FDialectClass = Value; }
  Variant GetParamValue(const String& ParamName) override;
  void AddWarning(const String& AMessage, int32_t ASourceLine, int32_t ASourcePos, int32_t AEndPos,
                  TSQLWarningType AType) override;

  // Parses SQL (in ADialect, else the schema's, else the default dialect), then
  // runs the static checks when the parse was valid and collects the parameters.
  void ParseSQL(const String& SQL, TSQLDialectClass ADialect = nullptr, bool ATolerantMode = false);
  int32_t ParamCount();
  // The text written back through a default formatter.
  String SQLText();

  bool Valid() const { return FValid; }
  bool TolerantMode() const { return FTolerantMode; }
  TSQLWarnings& Warnings() { return Root<TSQLQuery>()->FWarnings; }
  TSQLParams& Params() { return Root<TSQLQuery>()->FParams; }
  TSQLQueryErrorEvent OnError;

 protected:
  template <class T>
  T* Root() {
    T* r = dynamic_cast<T*>(TSQLObject::Root());
    return r ? r : static_cast<T*>(this);
  }
  std::unique_ptr<TSQLTokenizer> FOwnedTokenizer;
  TSQLDialectClass FDialectClass = nullptr;
  TDMSchema* FDMSchema = nullptr;
  bool FValid = true;
  bool FTolerantMode = false;
  TSQLWarnings FWarnings;
  TSQLParams FParams;
};

// One column of an UPDATE SET list (name = value) or of an INSERT column list.
class TSQLUpdateColumn : public TSQLObject {
 public:
  using TSQLObject::TSQLObject;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) override;
  // The schema field of this column in the statement's table.
  TDMField* DMField();
  String Name;
  std::unique_ptr<TSQLExpression> Value;
};

class TSQLUpdateColumns : public TSQLOwningList<TSQLUpdateColumn> {};

// The part UPDATE and INSERT share: the target table and the columns.
class TSQLModifyQuery : public TSQLQuery {
 public:
  using TSQLQuery::TSQLQuery;
  void GetWarnings() override;
  void GetAllParams(TSQLParams& L) override;
  TSQLTable* TableByAlias(const String& TableAlias) override;
  TSQLTable* TableByName(const String& TableName) override;

  std::unique_ptr<TSQLTokenList> FQueryHint;
  std::unique_ptr<TSQLTable> Table;
  TSQLUpdateColumns Columns;

 protected:
  void ParseQueryHint();
  void SetEnd();
  TSQLObject* ColumnsObjectAt(int32_t SourcePos, TSQLSection& Section);
};

class TSQLUpdateQuery : public TSQLModifyQuery {
 public:
  using TSQLModifyQuery::TSQLModifyQuery;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  void GetWarnings() override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) override;
  void GetAllParams(TSQLParams& L) override;
  // Appends the parameter names of an UPDATE text, in order of appearance.
  static void ExtractSQLParams(const String& SQL, std::vector<String>& L,
                               TSQLDialectClass ADialect = nullptr);
  std::unique_ptr<TSQLExpression> Where;
};

class TSQLInsertQuery : public TSQLModifyQuery {
 public:
  using TSQLModifyQuery::TSQLModifyQuery;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) override;
  void GetAllParams(TSQLParams& L) override;

  std::unique_ptr<TSQLStatement> Query;  // INSERT ... SELECT
  std::unique_ptr<TSQLExpressions> Returning, ReturningParam;
  std::unique_ptr<TSQLStatement> SelectInto;  // SELECT ... INTO
};

// PIVOT (aggregates FOR column IN (values | sub-query)).
class TSQLPivot : public TSQLStatement {
 public:
  using TSQLStatement::TSQLStatement;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLExpressionArray GetAllExpressions() override { return {}; }
  void AddAllExpressions(TSQLExpressionArray& List) override;

  TSQLColumns Aggregate;
  std::unique_ptr<TSQLExpression> PivotColumn;
  std::unique_ptr<TSQLColumns> Columns;
  std::unique_ptr<TSQLStatement> Subquery;
};

}  // namespace ht
