// A row source over rows held in memory, for tests of evaluation and joins.
#pragma once

#include <memory>
#include <vector>

#include "core/base/str_utils.h"
#include "sql/schema/row_source.h"

namespace sqltest {

// Columns and rows sit behind shared pointers, so copies made by Clone see the same table, while
// the position and the read counter belong to one object. Col and Row return the object itself, so
// that a test can build its table in one chained expression.
class MemSource : public ht::IDMDatasource {
 public:
  struct Column {
    ht::String Name;
    ht::TFieldType Type;
  };
  std::shared_ptr<std::vector<Column>> Columns = std::make_shared<std::vector<Column>>();
  std::shared_ptr<std::vector<std::vector<ht::Variant>>> Rows =
      std::make_shared<std::vector<std::vector<ht::Variant>>>();
  // Valid rows run from 0 to the row count less one; Eof takes a position outside that range,
  // negative ones included, as the end.
  int32_t Cur = 0;
  int Reads = 0;

  MemSource& Col(const ht::String& n, ht::TFieldType t) {
    Columns->push_back({n, t});
    return *this;
  }
  MemSource& Row(std::vector<ht::Variant> r) {
    Rows->push_back(std::move(r));
    return *this;
  }

  // The first match wins when two columns differ only in ASCII case.
  int32_t FindField(const ht::String& Name) override {
    for (size_t i = 0; i < Columns->size(); ++i)
      if (ht::AsciiLower((*Columns)[i].Name) == ht::AsciiLower(Name)) return int32_t(i);
    return -1;
  }
  bool Eof() override { return Cur < 0 || Cur >= int32_t(Rows->size()); }
  void First() override { Cur = 0; }
  bool Next() override {
    ++Cur;
    return !Eof();
  }
  int32_t FieldCount() override { return int32_t(Columns->size()); }
  ht::String FieldName(int32_t i) override { return (*Columns)[size_t(i)].Name; }
  ht::TFieldType FieldType(int32_t i) override { return (*Columns)[size_t(i)].Type; }
  int32_t FieldSize(int32_t) override { return 0; }
  // Reads goes up before the checks, so a read that gives Null counts too. A row shorter than the
  // column list reads as Null in its missing cells, and a negative index becomes a huge size_t and
  // gives Null as well.
  void GetFieldValue(int32_t i, ht::Variant& Res) override {
    ++Reads;
    if (Eof() || size_t(i) >= (*Rows)[size_t(Cur)].size())
      Res = ht::Variant::Null();
    else
      Res = (*Rows)[size_t(Cur)][size_t(i)];
  }
  void GetFunctionValue(int32_t i, std::span<const ht::Variant>, ht::Variant& Res) override {
    GetFieldValue(i, Res);
  }
  int32_t RecordCount() override { return int32_t(Rows->size()); }
  ht::IDMDatasourcePtr GetNestedDatasource(const ht::String&) override { return nullptr; }
  bool IsNested() override { return false; }
  // The copy starts at row 0 with no reads counted, whatever the position here, and the arguments
  // are ignored.
  ht::IDMDatasourcePtr Clone(std::span<const ht::Variant>, bool) override {
    auto c = std::make_shared<MemSource>();
    c->Columns = Columns;
    c->Rows = Rows;
    return c;
  }
  int32_t Row() override { return Cur; }
  void SetRow(int32_t r) override { Cur = r; }
  void AddAllFields() override {}
};

}  // namespace sqltest
