// sql/language is the bottom layer of SQL (ht_sql_language): tokenizer, reserved
// words, dialects, the syntax tree and its expressions, clauses, columns and row
// limits, the formatter, the function registry and the built-ins. It sees the
// core and no other SQL folder. Evaluating an expression, the schema facts of a
// FROM table, static checks and TEMPLATE variables reach the layers above
// through the hooks the execution layer installs (sql_hooks.h), and the SELECT,
// PIVOT and WITH classes through the factories it fills in (SetSQLClassFactory).
//
// The base of every node of a parsed SQL text (TSQLObject) and of the nodes that
// have expressions of their own and can be evaluated (TSQLStatement).
//
// A node knows its parent, the tokenizer that parses it (borrowed from the parent
// or from the caller of ParseWith), the span of source text it covers and the
// comments written before it. A node owns the nodes it creates while parsing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/language/field_type.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_formatter.h"
#include "sql/language/sql_tokenizer.h"

namespace ht {

class TSQLExpression;
class TSQLStatement;
class TSQLTable;
class TSQLSelectStatement;
class ISQLSourceResolver;
class THtSQLData;
class TDMSchema;
class TSQLColumns;
class TSQLAggContext;
class TSQLExecuteContext;

// The deepest nesting the parsers accept (expression trees, brackets, nested
// constructs); deeper text is refused with a clear error instead of exhausting
// the stack of the tree walkers.
inline constexpr int32_t SQLMaxNestingDepth = 1000;
// What a construct nested in an expression (CASE, a call, a sub-query) counts
// towards that depth while it is parsed, so the parsers' own recursion stays
// shallow too.
inline constexpr int32_t SQLNestedConstructDepth = 5;

enum TSQLSection : uint8_t { ssSelect, ssFrom, ssWhere, ssGroupBy, ssHaving, ssOrderBy, ssUpdate };
enum TSQLQueryKind : uint8_t { sqkUnknown, sqkSelect, sqkUpdate, sqkInsert, sqkDelete, sqkMerge };
enum TSQLWarningType : uint8_t { swtError, swtWarning, swtHint };

using TSQLExpressionArray = std::vector<TSQLExpression*>;

// The parameters of a query, by name (first appearance first).
class TSQLParams {
 public:
  TSQLParam& Add(const String& Name);
  TSQLParam* Find(StringView Name) const;
  int32_t Count() const { return int32_t(FItems.size()); }
  TSQLParam& operator[](int32_t i) const { return *FItems.at(size_t(i)); }

 private:
  std::vector<std::unique_ptr<TSQLParam>> FItems;
};

class TSQLObject {
 public:
  explicit TSQLObject(TSQLObject* AParent);
  virtual ~TSQLObject();
  TSQLObject(const TSQLObject&) = delete;
  TSQLObject& operator=(const TSQLObject&) = delete;

  TSQLObject* Parent() const { return FParent; }
  // Moves a node parsed under a temporary owner to its new parent (whose
  // tokenizer it then uses).
  void Reattach(TSQLObject* AParent) {
    FParent = AParent;
    FTokenizer = AParent ? AParent->FTokenizer : nullptr;
  }
  TSQLTokenizer* Tokenizer() const { return FTokenizer; }

  // The dialect of the tree: the root's answer. A root that is not a query
  // answers with the dialect it was last parsed in (the base dialect before).
  virtual TSQLDialectClass Dialect() const;
  virtual TSQLSection SQLSection() const;
  virtual TSQLSelectStatement* SelectStatement() const;
  virtual void AddWarning(const String& AMessage, int32_t ASourceLine, int32_t ASourcePos,
                          int32_t AEndPos, TSQLWarningType AType);
  virtual void ObjectDestroyed(TSQLObject* Obj);
  virtual void GetWarnings() {}
  virtual void AddAllExpressions(TSQLExpressionArray& List) { (void)List; }
  // What binds field and function names of expressions below this node to the
  // row sources that deliver them: the nearest answer up the tree (a SELECT
  // statement answers with its FROM tables); nullptr when none.
  virtual ISQLSourceResolver* SourceResolver() const;
  // The schema the tree was parsed against: the root's answer (nullptr when none).
  virtual TDMSchema* DMSchema() const;
  // The select list of the nearest SELECT statement above (nullptr when none).
  virtual TSQLColumns* SelectColumns() const;
  // The WITH-list query of that name this node declares (a SELECT query
  // answers; nullptr for any other node).
  virtual TSQLStatement* FindCTE(const String& CTEName) const { return (void)CTEName, nullptr; }
  // The aggregate accumulators of the group whose row is being computed, and the
  // state of the running SELECT statement: the nearest answers up the tree
  // (nullptr outside a running statement).
  virtual TSQLAggContext* AggContext() const;
  virtual TSQLExecuteContext* ExecuteContext() const;

  // Reads the object's syntax from the tokenizer, which stands on its first token.
  virtual void Parse() = 0;
  // Parses a separate text with a tokenizer of the tree's dialect.
  void ParseString(const String& Value);
  // Parses from the current token of a caller's tokenizer (read the first token
  // before); the object uses it for the parse only.
  void ParseWith(TSQLTokenizer& ATokenizer);
  // Writes the object back through the formatter.
  virtual void AsString(TSQLFormatter& Formatter) = 0;
  virtual TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section);
  virtual bool HasFunction(StringView FunctionName, bool Recursive) const;

  // The characters StartPos..EndPos of the tokenizer's text.
  String Source() const;
  TSQLObject* Root();
  const TSQLObject* Root() const;
  // The nearest node, starting with this one, that is a statement.
  TSQLStatement* Statement();
  // The nearest ancestor (not this one) that is a statement.
  TSQLStatement* ParentStatement() const;
  void CommentAsString(TSQLFormatter& Formatter) const;
  // Takes over the comments the tokenizer collected.
  void AttachComments();
  const TSQLComment* Comment() const { return FComment.get(); }

  int32_t StartPos = 0;
  int32_t EndPos = 0;
  int32_t Line = 0;

 protected:
  TSQLObject* FParent;
  TSQLTokenizer* FTokenizer = nullptr;
  std::unique_ptr<TSQLComment> FComment;
  TSQLDialectClass FRootDialect = nullptr;
};

class TSQLStatement : public TSQLObject {
 public:
  using TSQLObject::TSQLObject;

  virtual TSQLExpressionArray GetAllExpressions() { return {}; }
  virtual bool HasAggregates();
  virtual bool IsModify() const { return false; }
  virtual bool IsAggregate() const { return false; }
  virtual void GetAllUsedTables(std::vector<String>& L);
  virtual void GetAllUsedFields(std::vector<String>& L);
  virtual void GetAllParams(TSQLParams& L);
  virtual void ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                            const String& DestTableName, const String& DestFieldName);
  virtual bool HasTableAlias(const String& TableAlias);
  virtual bool IsParentCorrelated();
  virtual TSQLTable* TableByAlias(const String& TableAlias);
  virtual TSQLTable* TableByName(const String& TableName);
  virtual Variant GetParamValue(const String& ParamName);
  virtual TFieldType DataType() { return ftUnknown; }
  virtual void Calc(Variant& Res) { Res = Variant::Null(); }
  // A whole SELECT query used as a value (scalar sub-query, EXISTS, IN, ANY/ALL).
  virtual bool IsSelectQuery() const { return false; }
  // A CAST(x AS type) call (its type decides a column's type).
  virtual bool IsCast() const { return false; }
  // Runs a SELECT query into Rows (with IsExists only whether a row exists
  // matters). Statements that are no query raise ESQLException.
  virtual void Execute(THtSQLData& Rows, bool IsExists);
  // The number of SELECT statements of a query (0 for anything else).
  virtual int32_t SelectStatementCount() { return 0; }
  // The number of columns of SELECT statement i of a query (0 for anything else).
  virtual int32_t SelectColumnCount(int32_t Statement) { return (void)Statement, 0; }
  // Adds a condition to the WHERE clause of a query's only SELECT statement.
  virtual void AddWhereCondition(const String& Condition, bool AAnd);
  void GetWarnings() override;

  // The kind of statement a text holds, read from its first word without parsing.
  static TSQLQueryKind GetQueryKind(const String& SQL);
};

// Appends Obj's expressions when Obj is assigned.
void AddAllExpressionsOf(TSQLExpressionArray& List, TSQLObject* Obj);

// Creates an object of a syntax-tree class under AParent; a class not built yet
// raises ESQLException "<What> is not implemented yet".
std::unique_ptr<TSQLObject> CreateSQLObject(const TSQLClassInfo& Class, TSQLObject* AParent,
                                            const String& What);

// CreateSQLObject for a class that must derive from T; another class raises
// ESQLException "<What> has a wrong class".
template <class T>
std::unique_ptr<T> CreateSQLObjectAs(const TSQLClassInfo& Class, TSQLObject* AParent,
                                     const String& What) {
  std::unique_ptr<TSQLObject> o = CreateSQLObject(Class, AParent, What);
  T* t = dynamic_cast<T*>(o.get());
  if (!t) throw ESQLException(What + u" has a wrong class");
  o.release();
  return std::unique_ptr<T>(t);
}

// Syntax-tree classes the expression parser names.
namespace sqlclass {
extern const TSQLClassInfo TSQLSelectQuery;
extern const TSQLClassInfo TSQLSelectStatement;
extern const TSQLClassInfo TSQLCaseStatament;
extern const TSQLClassInfo TSQLOverStatement;
extern const TSQLClassInfo TSQLKeepStatement;
extern const TSQLClassInfo TSQLWithinGroupStatement;
extern const TSQLClassInfo TSQLFuncStatement;
}  // namespace sqlclass

}  // namespace ht

HT_ENUM_NAMES(ht::TSQLQueryKind, u"sqkUnknown", u"sqkSelect", u"sqkUpdate", u"sqkInsert",
              u"sqkDelete", u"sqkMerge");
