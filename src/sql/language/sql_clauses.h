// The clause lists of a statement (select list, ORDER BY, expression lists,
// warnings) and the row limit written after a statement (OFFSET .. FETCH,
// LIMIT, ROWS .. TO), which also converts one limit syntax into another.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sql/language/sql_column.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_object.h"
#include "sql/language/sql_row_limit.h"

namespace ht {

enum TSQLOrderByNulls : uint8_t { soNullsNone, soNullsFirst, soNullsLast };

// An owning list of syntax-tree items with the span of the clause.
template <class T>
class TSQLOwningList {
 public:
  int32_t Count() const { return int32_t(FItems.size()); }
  T& operator[](int32_t i) const { return *FItems.at(size_t(i)); }
  T& Add(std::unique_ptr<T> Item) {
    FItems.push_back(std::move(Item));
    return *FItems.back();
  }
  void Clear() { FItems.clear(); }
  // Removes (and frees) item i.
  void Delete(int32_t i) { FItems.erase(FItems.begin() + i); }
  // Replaces item i by the given items, in order.
  void Replace(int32_t i, std::vector<std::unique_ptr<T>> Items) {
    FItems.erase(FItems.begin() + i);
    FItems.insert(FItems.begin() + i, std::make_move_iterator(Items.begin()),
                  std::make_move_iterator(Items.end()));
  }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  void AddAllExpressions(TSQLExpressionArray& List) {
    for (auto& i : FItems) i->AddAllExpressions(List);
  }
  void GetWarnings() {
    for (auto& i : FItems) i->GetWarnings();
  }
  int32_t StartPos = 0;
  int32_t EndPos = 0;

 protected:
  std::vector<std::unique_ptr<T>> FItems;
};

// The select list.
class TSQLColumns : public TSQLOwningList<TSQLColumn> {
 public:
  // Parses the columns at Owner's current token; the columns get Owner as parent.
  void Parse(TSQLObject* Owner);
  void AsString(TSQLFormatter& Formatter);
  TSQLColumn* FindColumnbyAlias(const String& Alias) const;
  bool HasAggregateColumns() const;
  bool HasNonAggregateColumns() const;
  bool HasAsteriskColumn() const;
  bool HasField(const String& TableName, const String& FieldName) const;
  void GetAllUsedFields(std::vector<String>& L) const;
  void GetAllParams(TSQLParams& L) const;
};

// One ORDER BY item: the sort expression itself, its direction and NULLS rule.
class TSQLOrderBy : public TSQLExpression {
 public:
  using TSQLExpression::TSQLExpression;
  void AsString(TSQLFormatter& Formatter) override;
  // The select-list column the item refers to (a 1-based number or a field
  // name), -1 when none.
  int32_t GetColumnIndex();
  TSQLColumn* Column();
  String ColumnName();
  bool Desc = false;
  TSQLOrderByNulls Nulls = soNullsNone;
};

class TSQLOrderByList : public TSQLOwningList<TSQLOrderBy> {
 public:
  // Parses the items after ORDER BY; the items get Owner as parent.
  void Parse(TSQLTokenizer& Tokenizer, TSQLObject* Owner);
  TSQLOrderBy& AddExpression(TSQLObject* Owner, const String& Text);
  // "order by" and the items.
  void AsString(TSQLFormatter& Formatter);
  // The items separated by commas, without the keyword.
  void ItemsAsString(TSQLFormatter& Formatter);
};

class TSQLExpressions : public TSQLOwningList<TSQLExpression> {};

struct TSQLWarning {
  String Message;
  int32_t SourceLine = 0;
  int32_t SourcePos = 0;
  int32_t EndPos = 0;
  TSQLWarningType WarningType = swtHint;
};

class TSQLWarnings {
 public:
  void Add(const String& Message, int32_t SourceLine, int32_t SourcePos, int32_t EndPos,
           TSQLWarningType WarningType) {
    FItems.push_back({Message, SourceLine, SourcePos, EndPos, WarningType});
  }
  void Assign(const TSQLWarnings& Other) { FItems = Other.FItems; }
  void Clear() { FItems.clear(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  const TSQLWarning& operator[](int32_t i) const { return FItems.at(size_t(i)); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<TSQLWarning> FItems;
};

// One line per parameter, "Name: ftType", joined by carriage returns.
String SQLParamsText(const TSQLParams& Params);

// OFFSET m ROWS FETCH NEXT n ROWS ONLY, LIMIT n [OFFSET m], LIMIT m, n,
// ROWS first TO last: written after the statement.
class TSQLBottomRowLimit : public TSQLRowLimit {
 public:
  using TSQLRowLimit::TSQLRowLimit;
  void Parse() override;
  void AsString(TSQLFormatter& Formatter) override;
  void Assign(const TSQLRowLimit& Source) override;
  // The limit as a condition on Oracle's ROWNUM ("rownum between 11 and 30").
  String RowNumCondition();
};

// Factories of the syntax-tree classes of this file.
std::unique_ptr<TSQLObject> CreateSQLBottomRowLimit(TSQLObject* AParent);
std::unique_ptr<TSQLObject> CreateSQLTopRowLimit(TSQLObject* AParent);

}  // namespace ht

HT_ENUM_NAMES(ht::TSQLOrderByNulls, u"soNullsNone", u"soNullsFirst", u"soNullsLast");
