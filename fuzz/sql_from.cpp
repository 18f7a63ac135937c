// Outside SQL text read as FROM-list table references and as select-list
// columns, written back and read again; the column is also evaluated over a
// small row source. Only the engine's own exceptions may come out.
#include <cstdint>
#include <memory>
#include <vector>

#include "sql/execution/sql_table.h"
#include "sql/language/sql_column.h"
#include "sql/language/sql_dialect.h"

namespace {

using namespace ht;

// One row: a = 2, b = 'x'.
class OneRow : public IDMDatasource {
 public:
  // Names match exactly and case-sensitively, so "A" gives -1 like an unknown name.
  int32_t FindField(const String& n) override { return n == u"a" ? 0 : n == u"b" ? 1 : -1; }
  bool Eof() override { return row != 0; }
  void First() override { row = 0; }
  // Leaves row 0 for row 1 and returns false, as there is no second row; only from -1 does it land
  // on the row and return true.
  bool Next() override { return ++row == 0; }
  int32_t FieldCount() override { return 2; }
  String FieldName(int32_t i) override { return i == 0 ? u"a" : u"b"; }
  TFieldType FieldType(int32_t i) override { return i == 0 ? ftInteger : ftString; }
  int32_t FieldSize(int32_t) override { return 0; }
  void GetFieldValue(int32_t i, Variant& Res) override {
    if (row != 0)
      Res = Variant::Null();
    else if (i == 0)
      Res = 2;
    else
      Res = u"x";
  }
  // The arguments are ignored: a call reads the field at index i, with the same Null outside the
  // row.
  void GetFunctionValue(int32_t i, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(i, Res);
  }
  int32_t RecordCount() override { return 1; }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant>, bool) override { return nullptr; }
  int32_t Row() override { return row; }
  void SetRow(int32_t r) override { row = r; }
  void AddAllFields() override {}
  // Zero is the single row and the starting position; other values count as the end, and both
  // fields then read Null.
  int32_t row = 0;
};

void Quiet(TSQLTokenizer& t) {
  t.SetOnError([](TSQLTokenizer*, const String&, int32_t, int32_t) {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const String s = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  for (TSQLDialectClass d : {TSQLDialectAll::Class(), TSQLDialectMSSQLServer::Class()}) {
    try {
      TSQLTokenizer t(s, d);
      t.NextNonSpace();
      // Each pass reads one table reference and its comma, so "a, b" takes two passes; the limit
      // of 64 bounds the work on long lists.
      for (int i = 0; i < 64 && !t.Empty; ++i) {
        TSQLTable table(nullptr);
        table.ParseWith(t);
        TSQLFormatter f;
        table.AsString(f);
        TSQLTable again(nullptr);
        TSQLTokenizer t2(f.AsString(), d);
        Quiet(t2);
        t2.NextNonSpace();
        if (!t2.Empty) again.ParseWith(t2);
        if (t.Empty || t.Token.TokenType != stComma) break;
        t.NextNonSpace();
      }
    } catch (const Exception&) {
    }
  }
  // A separate try block, so an exception from the table references above does not keep the column
  // from being tried.
  try {
    TSQLTokenizer t(s, TSQLDialectAll::Class());
    t.NextNonSpace();
    auto src = std::make_shared<OneRow>();
    TSQLTables tables;
    // The row source is attached directly, with no table text parsed. The tables are declared
    // before the resolver that points at them, so they outlive it.
    tables.Add(std::make_unique<TSQLTable>(nullptr)).Datasource = src;
    TSQLTableResolver resolver(&tables);
    TSQLColumn c(nullptr);
    if (!t.Empty) c.ParseWith(t);
    TSQLFormatter f;
    c.AsString(f);
    (void)c.ColumnName();
    if (c.Expression) {
      // Has to come before Calc, so that names in the expression can be looked up in the row
      // source.
      c.Expression->SetSourceResolver(&resolver);
      Variant v;
      c.Calc(v);
      (void)c.DataType();
    }
  } catch (const Exception&) {
  }
  return 0;
}
