// FROM tables and joins.
//
// TSQLTable is one table reference of a FROM list (or the target of an UPDATE or
// INSERT): a named table, a table function, a sub-select or a WITH-list name,
// with its alias, table hint, join kind and ON condition. At run time it is the
// cursor the row loop reads the table through: directly from its row source, or,
// for a join whose condition has equalities on this table's fields, through a
// hash join index from key bytes to row numbers (built once over this table's
// rows when the statement is planned, probed with the key of the outer rows).
//
// Join keys: per join field, in order and without separators, text as a 32-bit
// little-endian length in UTF-16 units and the units; 32-bit integer kinds and
// Booleans as a 32-bit little-endian integer; floating, currency and date kinds
// as a 64-bit IEEE double (-0 written as 0); 64-bit integers as a 64-bit
// little-endian integer. A Null or Empty value writes the zero form of its field
// and the key ends with a bitmap of the null fields, so Null meets Null on both
// sides (as the engine's "=" says) and never -1, 0 or ''.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sql/execution/sql_join_hash.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_object.h"
#include "sql/schema/row_source.h"

namespace ht {

enum TSQLTableKind : uint8_t { stkTable, stkProc, stkSubquery, stkCTE };
enum TSQLJoinKind : uint8_t { sjNone, sjInner, sjLeft, sjRight, sjFull, sjCross };

// How the join index keys a field type (see above): values of one kind meet by
// their bytes; None for types the index does not key.
enum class TJoinKeyKind { Text, Int32, Float, Int64, None };
TJoinKeyKind JoinKeyKindOf(TFieldType t);

// A dialect-specific hint kept verbatim: the tokens from the current one through
// the matching closing bracket.
class TSQLTokenList : public TSQLObject {
 public:
  using TSQLObject::TSQLObject;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  String fValue;
};

struct TSQLJoinField {
  const TSQLExpressionNode* Exp = nullptr;  // supplies the value to look up
  int32_t FieldIndex = -1;                  // this table's field in Datasource
  TFieldType DataType = ftUnknown;
};

class TSQLTable : public TSQLObject {
 public:
  explicit TSQLTable(TSQLObject* AParent);
  ~TSQLTable() override;

  void GetWarnings() override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) override;
  bool HasFunction(StringView FunctionName, bool Recursive) const override;

  void ParseAlias();
  void ParseProc();
  // Parses Text (this query's own syntax) as the join condition.
  void ParseJoin(const String& Text);
  // Reads "USING (a, b)"; the tokenizer stands on USING.
  void ParseUsing();
  // Renames field references in the sub-select, the call and the join condition.
  void ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                    const String& DestTableName, const String& DestFieldName);
  // The name field references use for this table: its alias, else its name.
  String Qualifier() const { return Alias.empty() ? Name : Alias; }

  String FullName() const;
  void SetFullName(const String& Value);
  String FullRawName() const;
  void SetFullRawName(const String& Value);
  // The schema table of this name (nullptr without a loaded schema).
  TDMTable* DMTable() const;
  // The WITH-list query this name refers to; raises when there is none.
  TSQLStatement* CTE() const;

  // --- run time --------------------------------------------------------------
  // Fills JoinFields from the condition below Node (the root of Join).
  void CollectJoinFields(const TSQLExpressionNode* Node);
  void BuildJoinIndex();
  void BuildJoinKey(TBytes& Key);
  // Positions the cursor on the rows that match the current outer rows.
  void ApplyJoin();
  void First();
  bool Next();
  bool Eof();
  bool IsOuterJoinRecord() const { return FIsOuterJoinRecord; }
  bool HasOuterJoinInChain() const;
  bool JoinedUsingPK() const;
  // The key bytes one value of a join field adds (Null and Empty excepted).
  static void AppendKeyValue(TBytes& Key, TFieldType DataType, const Variant& V);

  TSQLTableKind Kind = stkTable;
  std::unique_ptr<TSQLStatement> Statement;
  std::unique_ptr<TSQLExpression> Expression;
  String Database, Schema, Name, Alias;
  TSQLQuoteType DatabaseQuote = sqtNone, SchemaQuote = sqtNone, NameQuote = sqtNone,
                AliasQuote = sqtNone;
  TSQLJoinKind JoinKind = sjNone;
  std::unique_ptr<TSQLExpression> Join;
  // The column list of a join written with USING (a, b), as written; the join
  // condition is made from it when the statement is planned (the new table's a
  // equals the a of the first earlier table that has one).
  std::vector<String> UsingColumns;
  std::vector<TSQLQuoteType> UsingQuotes;
  std::unique_ptr<TSQLTokenList> OptimizerHint;
  IDMDatasourcePtr Datasource;

  // A name followed by a bracket is a table function (false for the target of an
  // INSERT, where the bracket opens the column list).
  bool AllowProc = true;
  int32_t FNamePos = 0;
  std::vector<TSQLJoinField> FJoinFields;
  std::unique_ptr<TSQLJoinHash> FJoinIndex;
  TBytes FLastJoinKey, FNewJoinKey;
  // The rows of the key looked up last (inside FJoinIndex).
  std::span<const int32_t> FJoinRows;
  int32_t FJoinRow = 0;
  bool FJoinIndexHasAllConditions = false;
  bool FIsOuterJoinRecord = false;
  // A key has been looked up: the cursor walks the index's rows.
  bool FLookedUp = false;

 private:
  void BuildKey(TBytes& Key, bool Probe);
  Variant FTemp;
  std::vector<uint8_t> FNullFields;  // BuildKey's bitmap of the Null fields
};

// The tables of one statement, owned, in FROM order.
class TSQLTables {
 public:
  int32_t Count() const { return int32_t(FItems.size()); }
  TSQLTable& operator[](int32_t i) const { return *FItems.at(size_t(i)); }
  TSQLTable& Add(std::unique_ptr<TSQLTable> T);
  // Removes (and frees) every table.
  void Clear() { FItems.clear(); }
  void Swap(int32_t i, int32_t j) { std::swap(FItems.at(size_t(i)), FItems.at(size_t(j))); }
  // A table of this Name (any case; aliases are not compared).
  bool HasTable(const String& TableName) const;
  // The table of this alias, or of this name when it has no alias.
  TSQLTable* ByAlias(const String& TableAlias) const;
  void GetWarnings();
  void AddAllExpressions(TSQLExpressionArray& List);
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  int32_t StartPos = 0;
  int32_t EndPos = 0;

 private:
  std::vector<std::unique_ptr<TSQLTable>> FItems;
};

// Binds names to FROM tables: a qualified name to the table of that alias; an
// unqualified one to the first table whose row source has it, else whose
// sub-query has such a column or whose schema table has such a field. Names no
// table knows go to the enclosing resolver (correlated sub-queries).
class TSQLTableResolver : public ISQLSourceResolver {
 public:
  explicit TSQLTableResolver(const TSQLTables* ATables = nullptr,
                             ISQLSourceResolver* AOuter = nullptr)
      : Tables(ATables), Outer(AOuter) {}
  TSQLSourceBinding Resolve(const TSQLExpressionNode& Node) override;
  TSQLTable* FindTable(const TSQLExpressionNode& Node) const;
  TSQLTable* QueryTable(const TSQLExpressionNode& Node) override { return FindTable(Node); }

  const TSQLTables* Tables;
  ISQLSourceResolver* Outer;
};

}  // namespace ht

HT_ENUM_NAMES(ht::TSQLTableKind, u"stkTable", u"stkProc", u"stkSubquery", u"stkCTE");
HT_ENUM_NAMES(ht::TSQLJoinKind, u"sjNone", u"sjInner", u"sjLeft", u"sjRight", u"sjFull",
              u"sjCross");
