// One entry of a SELECT list: "*", a field, an expression or a scalar sub-query,
// with its alias; and what the result column is called, shows and holds.
#pragma once

#include <memory>

#include "sql/language/sql_expression.h"
#include "sql/language/sql_object.h"

namespace ht {

enum TSQLColumnKind : uint8_t { ckAsterisk, ckSimple, ckExpression, ckSubquery };

class TSQLColumn : public TSQLObject {
 public:
  using TSQLObject::TSQLObject;

  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  TSQLObject* GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) override;
  void GetWarnings() override;
  void AddAllExpressions(TSQLExpressionArray& List) override;
  bool HasFunction(StringView FunctionName, bool Recursive) const override;

  // The value for the current rows (Null without expression).
  void Calc(Variant& Res);
  TFieldType DataType();
  TDMField* DMField();
  TDMTable* DMTable();
  TSQLTable* QueryTable();
  void GetAllParams(TSQLParams& L);
  void GetAllUsedFields(std::vector<String>& L);
  void GetAllUsedTables(std::vector<String>& L);
  bool HasField(const String& TableName, const String& FieldName);
  bool IsAggregate() const;
  bool IsAsterisk() const;
  // Whether the column depends on the current row of its own statement.
  bool IsCorrelated();

  String TableAlias() const;
  String FieldName() const;
  String FullFieldName() const;
  String ColumnName();
  String Description();
  int32_t VisualLength();
  int32_t Size();

  bool Hidden() const { return FHidden; }
  void SetHidden(bool Value) { FHidden = Value; }

  TSQLColumnKind Kind = ckExpression;
  std::unique_ptr<TSQLExpression> Expression;
  String Alias;
  TSQLQuoteType AliasQuote = sqtNone;

 private:
  const TSQLExpressionNode* FirstField() const;
  bool FHidden = false;
};

}  // namespace ht

HT_ENUM_NAMES(ht::TSQLColumnKind, u"ckAsterisk", u"ckSimple", u"ckExpression", u"ckSubquery");
