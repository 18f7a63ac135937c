// Outside SQL text parsed as a SELECT query against a fixed schema, strictly and
// in tolerant mode, in two dialects, so that the static checks of every
// expression run over whatever tree the text gives. Only the engine's own
// exceptions may come out, never a crash or a hang.
#include <cstdint>

#include "sql/execution/sql_select.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_schema.h"

namespace {

using namespace ht;

// orders(id, customer_id -> customers.id, qty, price, note, created) and
// customers(id, name).
TDMSchema& Schema() {
  static TDMSchema* s = [] {
    auto* schema = new TDMSchema();
    schema->Reload();
    auto field = [](TDMTable* t, const char16_t* name, TFieldType type, const char16_t* native,
                    int32_t scale = 0, bool notNull = false) {
      TDMField* f = t->AddFieldObject(name, type, 0, scale ? 10 : 0, scale, notNull);
      f->SetNativeSQLType(native);
      return f;
    };
    TDMTable* o = TDMTable::Create(u"orders", u"", schema);
    field(o, u"id", ftInteger, u"INTEGER", 0, true);
    TDMField* customer = field(o, u"customer_id", ftInteger, u"INTEGER");
    field(o, u"qty", ftSmallint, u"SMALLINT");
    field(o, u"price", ftBCD, u"NUMERIC(10,2)", 2);
    field(o, u"note", ftString, u"VARCHAR(40)");
    field(o, u"created", ftDate, u"DATE");
    TDMTable* c = TDMTable::Create(u"customers", u"", schema);
    TDMField* id = field(c, u"id", ftInteger, u"INTEGER", 0, true);
    field(c, u"name", ftString, u"VARCHAR(40)");
    TDMForeignKey* fk = TDMForeignKey::Create(o, u"fk_customer");
    fk->Fields().Add(customer);
    fk->SetFKTable(c);
    fk->FKFields().Add(id);
    return schema;
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const String s = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  for (TSQLDialectClass d : {TSQLDialectAll::Class(), TSQLDialectPostgres::Class()}) {
    for (bool tolerant : {false, true}) {
      try {
        TSQLSelectQuery q(nullptr);
        q.SetDMSchema(&Schema());
        q.ParseSQL(s, d, tolerant);
        for (const TSQLWarning& w : q.Warnings()) (void)w.Message.size();
      } catch (const Exception&) {
      }
    }
  }
  return 0;
}
