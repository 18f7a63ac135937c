// SQL dialects: what a variant of SQL reads and writes.
//
// A dialect "class" is one shared, immutable descriptor object per dialect
// (TSQLDialectClass is a pointer to it): its class-level answers about syntax
// (quoting, reserved words, operators, data types, row limits) are virtual
// functions that need no other state, and its registry of built-in functions is
// built once, on first use, and only read afterwards. So one descriptor serves
// every query of its dialect on every thread; "the instance" a query holds is
// the same pointer.
//
// Syntax-tree classes the dialects name (statement classes of functions, row
// limits, PIVOT, WITH lists) are referred to through TSQLClassInfo records; a
// record whose factory is still null stands for a construct not built yet, and
// using it raises a clear ESQLException.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/language/field_type.h"
#include "sql/language/sql_types.h"

namespace ht {

class TSQLDialect;
using TSQLDialectClass = const TSQLDialect*;
class TSQLTokenizer;
struct TSQLToken;
class TSQLObject;
class TSQLStatement;
class TSQLExpression;
class TSQLExecuteContext;

// A class of the syntax tree, as dialects and parsers refer to it.
struct TSQLClassInfo {
  const Char* ClassName;
  const TSQLClassInfo* Parent;
  // Creates an object of the class under AParent; null while the class is not
  // built, or until the layer above that builds it fills it in at start-up
  // (SetSQLClassFactory).
  mutable std::unique_ptr<TSQLObject> (*Create)(TSQLObject* AParent);

  bool InheritsFrom(const TSQLClassInfo* c) const {
    for (const TSQLClassInfo* p = this; p; p = p->Parent)
      if (p == c) return true;
    return false;
  }
};
// The factory of syntax-tree class T, for its TSQLClassInfo record.
template <class T>
std::unique_ptr<TSQLObject> CreateSQLClass(TSQLObject* AParent) {
  return std::make_unique<T>(AParent);
}
// Fills in the factory of a class the language names but a layer above builds
// (the SELECT query, PIVOT, WITH lists), at start-up.
void SetSQLClassFactory(const TSQLClassInfo& Class,
                        std::unique_ptr<TSQLObject> (*Create)(TSQLObject* AParent));
using CSQLStatement = const TSQLClassInfo*;
using CSQLRowLimit = const TSQLClassInfo*;
using CSQLCTEStatements = const TSQLClassInfo*;

// The syntax-tree classes the dialect tables name.
namespace sqlclass {
extern const TSQLClassInfo TSQLCastStatament;
extern const TSQLClassInfo TSQLSumFunction;
extern const TSQLClassInfo TSQLMaxFunction;
extern const TSQLClassInfo TSQLMinFunction;
extern const TSQLClassInfo TSQLAvgFunction;
extern const TSQLClassInfo TSQLCountFunction;
extern const TSQLClassInfo TSQLListAggStatement;
extern const TSQLClassInfo TSQLDateAddStatement;
extern const TSQLClassInfo TSQLDateDiffStatement;
extern const TSQLClassInfo TSQLExtractStatement;
extern const TSQLClassInfo TSQLSubstringStatement;
extern const TSQLClassInfo TFirebirdListFunction;
extern const TSQLClassInfo TSQLPivot;
extern const TSQLClassInfo TSQLTopRowLimit;
extern const TSQLClassInfo TSQLBottomRowLimit;
extern const TSQLClassInfo TSQLCTEStatements;
extern const TSQLClassInfo TSQLCTEStatementsOracle;
}  // namespace sqlclass

// The arguments of a function call as its implementation reads them: an
// argument that was not written raises ESQLException "Function %s expects at
// least %d arguments"; arguments beyond those read are ignored.
class TSQLFuncArgs {
 public:
  TSQLFuncArgs(const String& AName, std::span<TSQLExpression* const> AArgs,
               TSQLExecuteContext* AContext)
      : Name(AName), Args(AArgs), Context(AContext) {}
  int32_t Count() const { return int32_t(Args.size()); }
  // Argument i (0-based).
  TSQLExpression& Expr(int32_t i) const;
  // The value of argument i.
  Variant Value(int32_t i) const;

  const String& Name;
  std::span<TSQLExpression* const> Args;
  TSQLExecuteContext* Context;
};

// The implementation of a plain function call: evaluates the arguments it needs
// and stores the result in Res.
using TSQLFunc = void (*)(TSQLFuncArgs& Args, Variant& Res);

// The implementation registered under a name (shared implementations go by the
// name of the function that owns them); nullptr while it is not built.
TSQLFunc FindSQLBuiltinFunc(StringView ImplName);

// One registered function.
struct TSQLFunction {
  String Name;
  String Template;
  String Declaration;
  String Description;
  CSQLStatement StatementClass = nullptr;
  TSQLFunc Func = nullptr;
  // The implementation the entry uses (empty for completion-only entries).
  String ImplName;
  TFieldType ResultType = ftUnknown;
  bool IsAggregate = false;

  // A plain implementation is named but not built yet.
  bool Pending() const { return !StatementClass && !Func && !ImplName.empty(); }
};

// One row of a data-type table.
struct TSQLDataTypeDef {
  StringView Name;  // upper case, words separated by single blanks
  StringView SQL92;
  bool HasSize;
  bool HasPrecision;
  bool HasScale;
  bool HasSubtype;
  TFieldType DataType;
};
using TSQLDataTypes = std::span<const TSQLDataTypeDef>;

// A data type as parsed from SQL text.
struct TSQLDataType {
  String Name;
  String FullName;
  String FullSQL92Name;
  bool HasSize = false;
  bool HasPrecision = false;
  bool HasScale = false;
  bool HasSubtype = false;
  bool IsMainVarchar = false;
  String SQL92;
  int32_t Size = 0;
  int32_t Scale = 0;
  int32_t Precision = 0;
  TFieldType DataType = ftUnknown;
};

// s between the quotes of QuoteType; inner quote characters are not doubled.
String QuoteSQLName(StringView s, TSQLQuoteType QuoteType);
// s as an SQL string literal: in single quotes with every inner one doubled (the
// standard form; MySQL's adapter also doubles backslashes, see its SQLString).
String SQLStringLiteral(StringView s);

class TSQLDialect {
 public:
  virtual ~TSQLDialect() = default;
  TSQLDialect(const TSQLDialect&) = delete;
  TSQLDialect& operator=(const TSQLDialect&) = delete;

  // The base dialect's descriptor.
  static TSQLDialectClass Base();

  // --- class information ---------------------------------------------------
  // The class name used in messages ("TSQLDialectAll").
  const Char* ClassName() const { return FClassName; }
  TSQLDialectClass ClassParent() const { return FParent; }
  bool InheritsFrom(TSQLDialectClass c) const;

  // --- class-level answers ---------------------------------------------------
  virtual bool IsDataType(const String& s) const;
  // Reads a type name (and its parameters) from the current token on.
  virtual TSQLDataType ParseDataType(TSQLTokenizer& ATokenizer) const;
  virtual TSQLDataTypes GetDatatypes() const;
  virtual bool SupportsReserved(TSQLReservedType R) const;
  virtual TSQLExOperations SupportedOperations() const;
  virtual bool CaseSensitive() const { return false; }
  virtual bool FromRequired() const { return true; }
  virtual TSQLQuoteTypes SupportedQuotes() const { return {sqtDouble}; }
  virtual String Quote(const String& s, TSQLQuoteType QuoteType) const;
  virtual bool SupportsCurrency() const { return false; }
  virtual String MainVarcharType() const { return u"VARCHAR"; }
  virtual bool IsOptimizerTableHint(TSQLReservedType) const { return false; }
  virtual bool IsOptimizerQueryHint(TSQLReservedType) const { return false; }
  virtual bool IsReserved(TSQLReservedType RT) const { return RT != srNone; }
  virtual bool IsReservedWord(const String&) const { return false; }
  virtual CSQLStatement GetStatementClass(const TSQLToken&) const { return nullptr; }
  virtual CSQLRowLimit GetRowLimitClass(const TSQLToken&) const { return nullptr; }
  virtual CSQLRowLimit TopRowLimitClass() const { return nullptr; }
  virtual CSQLRowLimit BottomRowLimitClass() const { return nullptr; }
  virtual CSQLCTEStatements CTEStatementsClass() const { return &sqlclass::TSQLCTEStatements; }

  // Parses the call of a registered function at the owner's current token into
  // ST; false when the name is not a function of the dialect (or is listed for
  // code completion only).
  bool ParseFunction(TSQLObject* AOwner, std::unique_ptr<TSQLStatement>& ST) const;

  // The dialect of a database provider type (Oracle 12, MySQL, PostgreSQL, SQL
  // Server, Firebird 3, SQLite; the base dialect for the in-memory database).
  // The schema layer quotes and collects parameters with this map. A query parsed
  // for a schema chooses its dialect with SchemaDialectClass (sql/execution/
  // sql_query.h) instead, which on purpose gives the base Oracle and Firebird
  // dialects, and none for the in-memory database; keep the two apart.
  static TSQLDialectClass DialectFromProviderType(TDMProviderType ProviderType);

  // Quote(s, sqtDouble) when IsReservedWord(s), else s.
  String QuoteReserved(const String& s) const;

  // --- the function registry -----------------------------------------------
  // Every registered function, in registration order of first appearance.
  void GetFunctions(std::vector<const TSQLFunction*>& L) const;
  // True when a function of that name (any case) is registered.
  bool HasFunction(StringView FunctionName) const;
  // The entry registered under the name (any case), nullptr when none.
  const TSQLFunction* FindFunction(StringView FunctionName) const;
  int32_t FunctionCount() const { return int32_t(Registry().list.size()); }

 protected:
  TSQLDialect(const Char* AClassName, TSQLDialectClass AParent)
      : FClassName(AClassName), FParent(AParent) {}

  struct FunctionRegistry {
    std::vector<std::unique_ptr<TSQLFunction>> list;
    std::unordered_map<String, size_t> byKey;  // lower-case name -> position in list
    void Register(TSQLFunction f);
  };
  // The constructor part of the registry: the base registers its functions; a
  // subclass calls its parent's and then registers its own.
  virtual void RegisterFunctions(FunctionRegistry& R) const;

 private:
  const FunctionRegistry& Registry() const;

  const Char* FClassName;
  TSQLDialectClass FParent;
  mutable std::once_flag FRegistryOnce;
  mutable std::unique_ptr<FunctionRegistry> FRegistry;
};

// The dialect classes. Each has one descriptor, reached through Class().

class TSQLDialectMSSQLServer : public TSQLDialect {
 public:
  static TSQLDialectClass Class();
  bool SupportsReserved(TSQLReservedType R) const override;
  bool FromRequired() const override { return false; }
  TSQLQuoteTypes SupportedQuotes() const override { return {sqtDouble, sqtBrackets}; }
  bool SupportsCurrency() const override { return true; }
  bool IsOptimizerTableHint(TSQLReservedType R) const override { return R == srWith; }
  bool IsOptimizerQueryHint(TSQLReservedType R) const override { return R == srOption; }
  CSQLStatement GetStatementClass(const TSQLToken& T) const override;
  CSQLRowLimit GetRowLimitClass(const TSQLToken& T) const override;
  // TOP n inside the SELECT; a skip, or a limit over set operators, as
  // "OFFSET m ROWS FETCH NEXT n ROWS ONLY" after the query's ORDER BY (the
  // server reads that form only after an ORDER BY and with an OFFSET).
  CSQLRowLimit TopRowLimitClass() const override { return &sqlclass::TSQLTopRowLimit; }
  CSQLRowLimit BottomRowLimitClass() const override { return &sqlclass::TSQLBottomRowLimit; }

 protected:
  using TSQLDialect::TSQLDialect;
  void RegisterFunctions(FunctionRegistry& R) const override;
};

class TSQLDialectMySQL : public TSQLDialect {
 public:
  static TSQLDialectClass Class();
  bool SupportsReserved(TSQLReservedType R) const override;
  bool FromRequired() const override { return false; }
  CSQLRowLimit GetRowLimitClass(const TSQLToken& T) const override;
  // MySQL writes its LIMIT after the query (the form it reads).
  CSQLRowLimit BottomRowLimitClass() const override { return &sqlclass::TSQLBottomRowLimit; }

 protected:
  using TSQLDialect::TSQLDialect;
  void RegisterFunctions(FunctionRegistry& R) const override;
};

class TSQLDialectOracle : public TSQLDialect {
 public:
  static TSQLDialectClass Class();
  TSQLDataTypes GetDatatypes() const override;
  bool SupportsReserved(TSQLReservedType R) const override;
  String MainVarcharType() const override { return u"VARCHAR2"; }
  CSQLStatement GetStatementClass(const TSQLToken& T) const override;
  CSQLCTEStatements CTEStatementsClass() const override {
    return &sqlclass::TSQLCTEStatementsOracle;
  }

 protected:
  using TSQLDialect::TSQLDialect;
  void RegisterFunctions(FunctionRegistry& R) const override;
};

class TSQLDialectOracle12 : public TSQLDialectOracle {
 public:
  static TSQLDialectClass Class();
  bool SupportsReserved(TSQLReservedType R) const override;
  CSQLRowLimit GetRowLimitClass(const TSQLToken& T) const override;
  CSQLRowLimit BottomRowLimitClass() const override { return &sqlclass::TSQLBottomRowLimit; }

 protected:
  using TSQLDialectOracle::TSQLDialectOracle;
};

class TSQLDialectFireBird : public TSQLDialect {
 public:
  static TSQLDialectClass Class();
  bool SupportsReserved(TSQLReservedType R) const override;
  TSQLExOperations SupportedOperations() const override;
  bool IsReserved(TSQLReservedType RT) const override { return RT != srNone && RT != srComment; }
  CSQLRowLimit GetRowLimitClass(const TSQLToken& T) const override;
  CSQLRowLimit TopRowLimitClass() const override { return &sqlclass::TSQLTopRowLimit; }
  CSQLRowLimit BottomRowLimitClass() const override { return &sqlclass::TSQLBottomRowLimit; }

 protected:
  using TSQLDialect::TSQLDialect;
  void RegisterFunctions(FunctionRegistry& R) const override;
};

class TSQLDialectFireBird3 : public TSQLDialectFireBird {
 public:
  static TSQLDialectClass Class();
  bool SupportsReserved(TSQLReservedType R) const override;

 protected:
  using TSQLDialectFireBird::TSQLDialectFireBird;
};

class TSQLDialectPostgres : public TSQLDialect {
 public:
  static TSQLDialectClass Class();
  bool SupportsReserved(TSQLReservedType R) const override;
  TSQLExOperations SupportedOperations() const override;
  bool CaseSensitive() const override { return true; }
  bool FromRequired() const override { return false; }
  CSQLRowLimit GetRowLimitClass(const TSQLToken& T) const override;
  CSQLRowLimit BottomRowLimitClass() const override { return &sqlclass::TSQLBottomRowLimit; }

 protected:
  using TSQLDialect::TSQLDialect;
  void RegisterFunctions(FunctionRegistry& R) const override;
};

class TSQLDialectSQLite : public TSQLDialect {
 public:
  static TSQLDialectClass Class();
  bool SupportsReserved(TSQLReservedType R) const override;
  bool FromRequired() const override { return false; }
  CSQLRowLimit GetRowLimitClass(const TSQLToken& T) const override;
  CSQLRowLimit BottomRowLimitClass() const override { return &sqlclass::TSQLBottomRowLimit; }

 protected:
  using TSQLDialect::TSQLDialect;
};

class TSQLDialectAll : public TSQLDialectOracle12 {
 public:
  static TSQLDialectClass Class();
  bool SupportsReserved(TSQLReservedType R) const override;
  TSQLExOperations SupportedOperations() const override;
  CSQLRowLimit GetRowLimitClass(const TSQLToken& T) const override;
  CSQLRowLimit TopRowLimitClass() const override { return &sqlclass::TSQLTopRowLimit; }

 protected:
  using TSQLDialectOracle12::TSQLDialectOracle12;
  void RegisterFunctions(FunctionRegistry& R) const override;
};

// Every dialect class, base first, in the order above.
std::span<const TSQLDialectClass> SQLDialectClasses();
// The dialect class of that class name or short name ("TSQLDialectPostgres",
// "postgres", "mssql", "all", ...; any case); nullptr when none.
TSQLDialectClass FindSQLDialectClass(StringView Name);

}  // namespace ht
