// A data set over rows held in memory, for the data packet writer's tests and
// benchmarks: fields with kinds and display labels, values as variants.
#pragma once

#include <utility>
#include <vector>

#include "sql/schema/dm_provider.h"

namespace httest {

// Keeps a small table in two public vectors and walks it with one index, so a test fills the
// fields and rows itself and passes the object wherever a data set is read. The index runs from 0
// to Rows.size(), the last position meaning past the end. Opening and closing only flip a flag and
// leave the index alone, so a second pass needs First.
class FakeDataSet : public ht::DataSet {
 public:
  struct Field {
    ht::String Name, Label;
    ht::TFieldType Kind = ht::ftString;
  };
  std::vector<Field> Fields;
  std::vector<std::vector<ht::Variant>> Rows;
  bool IsActive = true;

  void AddField(ht::String name, ht::TFieldType kind, ht::String label = {}) {
    Fields.push_back({std::move(name), std::move(label), kind});
  }

  int32_t FieldCount() const override { return int32_t(Fields.size()); }
  ht::String FieldName(int32_t i) const override { return Fields[size_t(i)].Name; }
  ht::String FieldDisplayName(int32_t i) const override { return Fields[size_t(i)].Label; }
  ht::TFieldType FieldType(int32_t i) const override { return Fields[size_t(i)].Kind; }
  bool Active() const override { return IsActive; }
  void Open() override { IsActive = true; }
  void Close() override { IsActive = false; }
  void First() override { cur_ = 0; }
  void Next() override {
    if (cur_ < Rows.size()) ++cur_;
  }
  void Prior() override {
    if (cur_ > 0) --cur_;
  }
  bool Eof() const override { return cur_ >= Rows.size(); }
  bool Bof() const override { return cur_ == 0; }
  // Counts from 1: with three rows, index 0 gives 1 and index 3, past the end, gives 0.
  int32_t RecNo() const override { return Eof() ? 0 : int32_t(cur_ + 1); }
  ht::Variant Value(int32_t i) const override {
    if (Eof()) return ht::Variant::Null();
    const auto& row = Rows[cur_];
    // A row may be shorter than Fields; its missing columns read as Null.
    return size_t(i) < row.size() ? row[size_t(i)] : ht::Variant::Null();
  }
  int32_t RecordCount() const override { return int32_t(Rows.size()); }

 private:
  size_t cur_ = 0;
};

}  // namespace httest
