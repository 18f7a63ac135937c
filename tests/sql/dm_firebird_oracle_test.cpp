// The Firebird adapter against a real Firebird database (the embedded engine on a
// file, driven through isql-fb): the catalog written by Firebird's own DDL reads
// back with the right types, defaults, key rules and procedure outputs; the
// update script written from a model runs there and reads back equal; the
// generator trigger fills a key.
#include <gtest/gtest.h>

#include "firebird_server.h"
#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/dm_server_adapters.h"

namespace {

using namespace ht;
using httest::FbServer;
using httest::TIsqlProvider;

// Appends a field with an empty native type and returns it for further use. The default comes
// before precision and scale here, but after them in the TDMField constructor: BALANCE passes 0,
// false, u"", 15, 2 and becomes size 0, precision 15, scale 2.
TDMField* Add(TDMTable* t, const String& name, TFieldType type, int32_t size = 0,
              bool notNull = false, const String& deflt = {}, int32_t prec = 0, int32_t scale = 0) {
  auto* f = new TDMField(t, name, type, size, prec, scale, notNull, u"", deflt);
  t->Fields().Add(f);
  return f;
}

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the test body running without a database.
#define NEED_FIREBIRD(fb) \
  if (!(fb).up) GTEST_SKIP() << (fb).error

TEST(DMFirebirdOracle, CatalogReadsBack) {
  FbServer fb("fbcatalog");
  NEED_FIREBIRD(fb);
  // With a null adapter the schema picks one itself to suit the provider; the cast below checks
  // that it is the Firebird one.
  TDMSchema db(u"", std::make_unique<TIsqlProvider>(&fb), nullptr);
  ASSERT_TRUE(dynamic_cast<TDMFirebirdAdapter*>(db.Adapter()));
  // The procedure body holds semicolons, so isql is told to end statements at ^ while it is
  // created, and is set back to the semicolon afterwards.
  db.Provider().ExecuteScript(
      u"create table CUST (ID integer not null, NAME varchar(30) default 'abc', "
      u"PRICE numeric(15,2), NOTE blob sub_type 1, PIC blob sub_type 0, "
      u"constraint PK_CUST primary key (ID));\n"
      u"create table ORD (ID integer not null primary key, CUST_ID integer, "
      u"constraint FK_ORD_CUST foreign key (CUST_ID) references CUST (ID) "
      u"on update cascade on delete set null);\n"
      u"create index I_ORD_CUST on ORD (CUST_ID);\n"
      u"create view V_CUST as select ID, NAME from CUST;\n"
      u"create table NUMS (B bigint, N numeric(5,2), D decimal(3,1), S smallint);\n"
      u"create sequence SQ_CUST;\n"
      u"set term ^ ;\n"
      u"create procedure P_TOTAL (A integer) returns (S integer, T varchar(10)) as "
      u"begin S = A * 2; T = 'x'; suspend; end^\n"
      u"set term ; ^\n");
  // The tables were made by plain DDL behind the schema's back, so the catalog has to be read
  // again before looking them up.
  db.Reload();

  TDMTable* c = db.TablebyName(u"CUST");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Kind(), tkTable);
  ASSERT_EQ(c->Fields().Count(), 5);
  struct Expect {
    const char16_t* name;
    TFieldType type;
    int32_t size, scale;
    const char16_t* native;
    bool notNull;
    // The default is expected as its bare value: DEFAULT 'abc' reads back as abc, without quotes.
    // A column with no default gives an empty text.
    const char16_t* deflt;
  } cols[] = {
      {u"ID", ftInteger, 0, 0, u"INTEGER", true, u""},
      {u"NAME", ftString, 30, 0, u"VARCHAR(30)", false, u"abc"},
      {u"PRICE", ftBCD, 0, 2, u"NUMERIC(15,2)", false, u""},
      {u"NOTE", ftMemo, 0, 0, u"BLOB SUB_TYPE 1", false, u""},
      {u"PIC", ftBlob, 0, 0, u"BLOB SUB_TYPE 0", false, u""},
  };
  for (int32_t i = 0; i < 5; ++i) {
    const TDMField* f = c->Fields()[i];
    SCOPED_TRACE(StringToUtf8(cols[i].name));
    EXPECT_EQ(f->Name(), cols[i].name);
    EXPECT_EQ(f->DataType(), cols[i].type);
    // Size is compared for strings alone; the zeros in the other rows are fillers, not
    // expectations.
    if (cols[i].type == ftString) {
      EXPECT_EQ(f->Size(), cols[i].size);
    }
    EXPECT_EQ(f->Scale(), cols[i].scale);
    EXPECT_EQ(f->NativeSQLType(), cols[i].native);
    EXPECT_EQ(f->IsNotNull(), cols[i].notNull);
    EXPECT_EQ(f->DefaultValue(), cols[i].deflt);
  }
  EXPECT_EQ(c->FieldbyName(u"PRICE")->Precision(), 15);
  ASSERT_TRUE(c->PrimaryKey());
  EXPECT_EQ(c->PrimaryKey()->Name(), u"PK_CUST");
  EXPECT_EQ(c->PrimaryKey()->Fields().AsString(u","), u"ID");

  TDMTable* o = db.TablebyName(u"ORD");
  ASSERT_EQ(o->ForeignKeys().size(), 1u);
  const TDMForeignKey& fk = *o->ForeignKeys()[0];
  EXPECT_EQ(fk.Name(), u"FK_ORD_CUST");
  // Compares pointers: the key must refer to the very table object the schema holds, not to a
  // second one of the same name.
  EXPECT_EQ(fk.FKTable(), c);
  EXPECT_EQ(fk.OnUpdate(), TDMForeignKey::faCascade);
  EXPECT_EQ(fk.OnDelete(), TDMForeignKey::faSetNull);
  EXPECT_EQ(fk.Fields().AsString(u","), u"CUST_ID");
  EXPECT_EQ(fk.FKFields().AsString(u","), u"ID");
  TDMIndex* ix = o->FindIndex(u"I_ORD_CUST");
  ASSERT_TRUE(ix);
  EXPECT_EQ(ix->Fields().AsString(u","), u"CUST_ID");
  EXPECT_FALSE(ix->Flags().contains(TDMIndex::Unique));

  // Exact numerics live on the integer types; a bare BIGINT is no NUMERIC.
  TDMTable* n = db.TablebyName(u"NUMS");
  EXPECT_EQ(n->FieldbyName(u"B")->DataType(), ftLargeint);
  EXPECT_EQ(n->FieldbyName(u"B")->NativeSQLType(), u"BIGINT");
  // Firebird keeps numeric(5,2) as an integer scaled by 100, so 1.25 is stored as 125. The reader
  // has to look beyond the storage type to tell N from a plain integer.
  EXPECT_EQ(n->FieldbyName(u"N")->DataType(), ftBCD);
  EXPECT_EQ(n->FieldbyName(u"N")->NativeSQLType(), u"NUMERIC(5,2)");
  EXPECT_EQ(n->FieldbyName(u"D")->DataType(), ftBCD);
  EXPECT_EQ(n->FieldbyName(u"D")->Scale(), 1);
  EXPECT_EQ(n->FieldbyName(u"S")->DataType(), ftSmallint);

  TDMTable* v = db.TablebyName(u"V_CUST");
  EXPECT_EQ(v->Kind(), tkView);
  EXPECT_EQ(v->Fields().Count(), 2);

  TDMTable* p = db.TablebyName(u"P_TOTAL");
  EXPECT_EQ(p->Kind(), tkProc);
  ASSERT_EQ(p->Fields().Count(), 2);  // the outputs only, not the input A
  EXPECT_EQ(p->Fields()[0]->Name(), u"S");
  EXPECT_EQ(p->Fields()[0]->DataType(), ftInteger);
  EXPECT_EQ(p->Fields()[1]->Name(), u"T");
  EXPECT_EQ(p->Fields()[1]->NativeSQLType(), u"VARCHAR(10)");

  // An exact count, so any other generator showing up in the list would fail here.
  ASSERT_EQ(db.Sequences().size(), 1u);
  EXPECT_EQ(db.Sequences()[0]->Name, u"SQ_CUST");

  // The one-table reader agrees with the all-fields reader.
  TDMFieldList fl(true, &db);
  db.Adapter()->GetTableFields(c, fl);
  ASSERT_EQ(fl.Count(), 5);
  EXPECT_EQ(fl[2]->NativeSQLType(), u"NUMERIC(15,2)");
  EXPECT_EQ(fl[1]->DefaultValue(), u"abc");
}

// The desired schema: customers and their orders.
struct Model {
  TDMSchema s;
  // Both point at tables of s, so they are valid only while the model lives.
  TDMTable *customers, *orders;
  Model() {
    s.Tables();
    customers = TDMTable::Create(u"CUSTOMERS", u"", &s);
    Add(customers, u"ID", ftInteger, 0, true);
    // The model holds the default as an SQL literal with its quotes, whereas the catalog reader
    // returns the bare abc. The comparison must treat the two as equal, or the later check for an
    // empty update script would fail.
    Add(customers, u"NAME", ftString, 30, false, u"'abc'");
    Add(customers, u"BALANCE", ftBCD, 0, false, u"", 15, 2);
    Add(customers, u"NOTE", ftMemo);
    Add(customers, u"BORN", ftDate);
    Add(customers, u"SEEN", ftTimeStamp);
    Add(customers, u"BIG", ftLargeint);
    customers->SetPrimaryKey(std::make_unique<TDMIndex>(customers, u"PK_CUSTOMERS"));
    // Keys and indexes refer to the field objects of their table, so the fields have to be added
    // first.
    customers->PrimaryKey()->Fields().Add(customers->FieldbyName(u"ID"));

    orders = TDMTable::Create(u"ORDERS", u"", &s);
    Add(orders, u"ID", ftInteger, 0, true);
    Add(orders, u"CUSTOMER_ID", ftInteger);
    Add(orders, u"TOTAL", ftFloat);
    orders->SetPrimaryKey(std::make_unique<TDMIndex>(orders, u"PK_ORDERS"));
    orders->PrimaryKey()->Fields().Add(orders->FieldbyName(u"ID"));
    TDMForeignKey* fk = TDMForeignKey::Create(orders, u"FK_ORDERS_CUSTOMER",
                                              TDMForeignKey::faSetNull, TDMForeignKey::faCascade);  // delete, update
    fk->SetFKTable(customers);
    // The two lists pair up by position: CUSTOMER_ID here refers to the ID added to FKFields next.
    fk->Fields().Add(orders->FieldbyName(u"CUSTOMER_ID"));
    fk->FKFields().Add(customers->FieldbyName(u"ID"));
    orders->Indexes().push_back(std::make_unique<TDMIndex>(orders, u"I_ORDERS_CUSTOMER"));
    orders->Indexes().back()->Fields().Add(orders->FieldbyName(u"CUSTOMER_ID"));
  }
};

TEST(DMFirebirdOracle, UpdateScriptRunsAndReadsBackEqual) {
  FbServer fb("fbupdate");
  NEED_FIREBIRD(fb);
  Model want;
  TDMSchema db(u"", std::make_unique<TIsqlProvider>(&fb), nullptr);
  // The script is written by the adapter of the database to be changed, with the wanted schema as
  // its argument. The database is still empty, so the script has to create both tables with their
  // keys and the index.
  db.Provider().ExecuteScript(db.Adapter()->CreateUpdateScript(&want.s));
  db.Reload();

  for (TDMTable* wt : want.s.Tables().Items()) {
    TDMTable* t = db.TablebyName(wt->Name());
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Fields().Count(), wt->Fields().Count());
    for (int32_t i = 0; i < wt->Fields().Count(); ++i) {
      // Fields are paired by position, so the script must also keep the model's column order.
      const TDMField *w = wt->Fields()[i], *f = t->Fields()[i];
      SCOPED_TRACE(StringToUtf8(w->Name()));
      EXPECT_EQ(f->Name(), w->Name());
      EXPECT_EQ(f->DataType(), w->DataType());
      EXPECT_EQ(f->Size(), w->Size());
      EXPECT_EQ(f->Scale(), w->Scale());
      // The model gives a precision to BALANCE alone, so there is nothing to compare for the other
      // types.
      if (w->DataType() == ftBCD) {
        EXPECT_EQ(f->Precision(), w->Precision());
      }
      EXPECT_EQ(f->IsNotNull(), w->IsNotNull());
    }
    ASSERT_TRUE(t->PrimaryKey());
    EXPECT_EQ(t->PrimaryKey()->Name(), wt->PrimaryKey()->Name());
  }
  EXPECT_EQ(db.TablebyName(u"CUSTOMERS")->FieldbyName(u"NAME")->DefaultValue(), u"abc");
  TDMTable* o = db.TablebyName(u"ORDERS");
  ASSERT_EQ(o->ForeignKeys().size(), 1u);
  EXPECT_EQ(o->ForeignKeys()[0]->OnUpdate(), TDMForeignKey::faCascade);
  EXPECT_EQ(o->ForeignKeys()[0]->OnDelete(), TDMForeignKey::faSetNull);
  ASSERT_TRUE(o->FindIndex(u"I_ORDERS_CUSTOMER"));

  // Nothing left to write; a new column is added and then nothing again.
  EXPECT_EQ(db.Adapter()->CreateUpdateScript(&want.s), u"");
  // The default holds a semicolon and a comment mark, which must stay inside the literal and not
  // cut the statement short.
  Add(want.customers, u"CITY", ftString, 20, false, u"'a;--'");
  db.Provider().ExecuteScript(db.Adapter()->CreateUpdateScript(&want.s));
  // Without reading the catalog again, db would still lack CITY and the next script would add it a
  // second time.
  db.Reload();
  EXPECT_EQ(db.TablebyName(u"CUSTOMERS")->FieldbyName(u"CITY")->DefaultValue(), u"a;--");
  EXPECT_EQ(db.Adapter()->CreateUpdateScript(&want.s), u"");
}

TEST(DMFirebirdOracle, AutoIncrementTriggerFillsKey) {
  FbServer fb("fbtrigger");
  NEED_FIREBIRD(fb);
  TDMSchema db(u"", std::make_unique<TIsqlProvider>(&fb), nullptr);
  db.Provider().ExecuteScript(
      u"create table ITEMS (ID integer not null, NAME varchar(20), constraint PK_ITEMS primary "
      u"key (ID));\n");
  db.Reload();
  TDMTable* t = db.TablebyName(u"ITEMS");
  // Creates the sequence in the schema model; the statement from SequenceSQL below is what makes
  // it in the database.
  TDMSequence* sq = TDMSequence::Create(&db, u"GEN_ITEMS");
  db.Provider().ExecuteScript(db.Adapter()->SequenceSQL(sq) + u";\n");
  // The trigger body holds semicolons of its own, hence the other terminator. The sequence is
  // created before the trigger that draws from it.
  db.Provider().ExecuteScript(u"set term ^ ;\n" + db.Adapter()->AutoIncrementTriggerSQL(t, sq) +
                              u"^\nset term ; ^\n");
  std::unique_ptr<TDMQuery> q = db.Provider().CreateQuery(false, true);
  const Variant p[] = {u"it's"};
  // ID is left out although it is NOT NULL, so the insert succeeds only if the trigger fills it
  // in. The name goes in as a parameter, so its quote needs no doubling.
  q->ExecWP(p, u"insert into ITEMS (NAME) values (:1)");
  q->ExecWP(p, u"insert into ITEMS (NAME) values (:1)");
  // The order by ID makes the row positions certain: the new sequence gives 1 to the first row and
  // 2 to the second.
  q->SelectWP({}, u"select ID, NAME from ITEMS order by ID");
  DataSet* d = q->Dataset();
  ASSERT_EQ(d->RecordCount(), 2);
  EXPECT_EQ(d->Value(0).AsString(), u"1");
  EXPECT_EQ(d->Value(1).AsString(), u"it's");
  d->Next();
  EXPECT_EQ(d->Value(0).AsString(), u"2");

}

}  // namespace
