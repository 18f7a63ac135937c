/*
 * Checks the schema model in memory, with no provider behind it. Tables and fields are created
 * directly in a TDMSchema, and the tests read back what the schema derives from them: aliases, key
 * and index names, quoting, relations between fields and rendered table lists. The Schema helper
 * shortens this setup for the naming and object tests. Many results depend on what was added
 * before, so the order of calls within a test matters, above all for aliases and for the name
 * lookup.
 */
#include <gtest/gtest.h>

#include "sql/schema/dm_schema.h"
#include "sql/schema/row_source.h"

namespace {

using namespace ht;

// The letters act as digits 1 to 26 with no zero, and the index is one less than their number. ZZ
// is 26 * 26 + 26 - 1 = 701, and AAA is 676 + 26 + 1 - 1 = 702.
TEST(ColumnLetters, BothWays) {
  struct Case {
    int32_t index;
    const char16_t* letters;
  } cases[] = {{0, u"A"}, {25, u"Z"}, {26, u"AA"}, {27, u"AB"}, {701, u"ZZ"}, {702, u"AAA"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnIndexToLetters(c.index), c.letters);
    EXPECT_EQ(LettersToColumnIndex(c.letters), c.index);
  }
  EXPECT_EQ(ColumnIndexToLetters(-1), u"");
  // The value -1 marks input that is not a column: empty text, lower case, digits, spaces, a
  // letter outside A to Z, and eight letters, whose number is far beyond int32_t.
  for (const char16_t* bad : {u"", u"a", u"1A", u"A1", u"A B", u"ZZZZZZZZ", u"\u00C4"})
    EXPECT_EQ(LettersToColumnIndex(bad), -1) << StringToUtf8(bad);
  // The one-based number behind this index is 2147483648, one more than int32_t holds, so the
  // conversion needs wider arithmetic in both directions.
  EXPECT_EQ(LettersToColumnIndex(ColumnIndexToLetters(INT32_MAX)), INT32_MAX);
}

// A schema of tables named in order, with the given aliases already taken.
struct Schema {
  TDMSchema s;
  // Without an alias argument the table gets an empty alias, which leaves it open for the schema
  // to choose one.
  TDMTable* add(const String& name, const String& alias = {}) {
    TDMTable* t = TDMTable::Create(name, u"", &s);
    t->SetAlias(alias);
    return t;
  }
};

TEST(DMSchemaNaming, TableAliases) {
  // A plain word gives its first three letters and a name with an underscore gives initials, in
  // lower case. A prefix before a dot does not count, so dbo.customers gives the same alias as
  // customers.
  struct Case {
    const char16_t* name;
    const char16_t* alias;
  } cases[] = {
      {u"customers", u"cus"},
      {u"order_items", u"oi"},
      {u"DATA", u"dat"},
      {u"2019_sales", u"ts"},
      {u"x", u"x1"},
      {u"_tmp", u"tt"},
      {u"dbo.customers", u"cus"},
      {u"user_data", u"ud"},
      {u"orders", u"ord"},
      {u"ab", u"ab"},
  };
  for (const auto& c : cases) {
    // A new schema for each case, so that an alias from an earlier case cannot push a later one to
    // a longer form.
    Schema sc;
    EXPECT_EQ(sc.s.CreateTableAlias(sc.add(c.name)), c.alias) << StringToUtf8(c.name);
  }
  Schema taken;
  taken.add(u"a1", u"cus");
  taken.add(u"a2", u"cl");
  // The initials "cl" are taken, so the last word lends one more letter: "cli".
  EXPECT_EQ(taken.s.CreateTableAlias(taken.add(u"customer_list")), u"cli");

  // key_values: kv, k_val, key, key_, key_v ... all taken or reserved.
  Schema all;
  int n = 0;
  for (const char16_t* a :
       {u"kv", u"kva", u"kval", u"kvalu", u"kvalue", u"kvalues", u"k_val", u"key_", u"key_v",
        u"key_va", u"key_val", u"key_valu", u"key_value", u"key_values"})
    all.add(u"t" + IntToStr(++n), a);
  // When the forms built from the letters run out, a number is added to the first word.
  EXPECT_EQ(all.s.CreateTableAlias(all.add(u"key_values")), u"key1");

  Schema load;
  load.add(u"orders");
  load.add(u"order_items");
  load.add(u"ORDER_LOG");
  // Gives aliases to the tables loaded so far. They have to differ from one another, and
  // FindTablebyAlias below finds them without regard to case.
  load.s.AssignAliases();
  EXPECT_EQ(load.s.Tables()[0]->Alias(), u"ord");
  EXPECT_EQ(load.s.Tables()[1]->Alias(), u"oi");
  EXPECT_EQ(load.s.Tables()[2]->Alias(), u"ol");
  EXPECT_EQ(load.s.FindTablebyAlias(u"OI"), load.s.Tables()[1]);
}

TEST(DMSchemaNaming, GeneratedNames) {
  Schema sc;
  TDMTable* items = sc.add(u"order_items");
  TDMField* pid = items->AddFieldObject(u"product_id", ftInteger);
  TDMField* qty = items->AddFieldObject(u"qty", ftInteger);
  TDMField* const one[] = {pid};
  // The long form would be order_items_products_product_id with 31 characters. The short one cuts
  // both table names to 8 characters and the field to 5.
  EXPECT_EQ(sc.s.CreateFKName(u"order_items", u"products", one), u"order_it_products_produ");
  // With no fields the name ends in the bare separator, and no error is raised.
  EXPECT_EQ(sc.s.CreateFKName(u"a", u"b", {}), u"a_b_");
  // 25 characters keep the long form, 26 switch to the short one.
  TDMField* f10 = items->AddFieldObject(u"abcdefghij", ftInteger);
  TDMField* const ten[] = {f10};
  EXPECT_EQ(sc.s.CreateFKName(u"ttttt", u"ffffffff", ten), u"ttttt_ffffffff_abcdefghij");
  EXPECT_EQ(sc.s.CreateFKName(u"tttttt", u"ffffffff", ten), u"tttttt_ffffffff_abcde");
  TDMFieldList idx(false, &sc.s);
  idx.Add(pid);
  idx.Add(qty);
  EXPECT_EQ(sc.s.CreateIndexName(idx, {}), u"order_items_product_id_qty");
  EXPECT_EQ(sc.s.CreateIndexName(idx, {TDMIndex::Primary}), u"PK_order_items_product_id_qty");
  EXPECT_EQ(sc.s.CreateIndexName(idx, {TDMIndex::Foreign}), u"FK_order_items_product_id_qty");
  TDMFieldList empty(false, &sc.s);
  // The table name is taken from the fields, so an empty list gives nothing to build on and raises
  // an error.
  EXPECT_THROW(sc.s.CreateIndexName(empty, {}), EListError);
  EXPECT_EQ(sc.s.CreatePKName(items), u"PK_order_items");
  EXPECT_EQ(sc.s.CreateSequenceName(pid), u"GEN_order_items_product_id");
  EXPECT_EQ(sc.s.CreateTriggerName(sc.add(u"orders"), tpBeforeInsert), u"orders_BI");
}

TEST(DMSchemaNaming, Quoting) {
  // A reserved word needs quotes in any case, and so do a leading digit, a space and letters
  // outside the Latin alphabet. "Order2" is neither reserved nor irregular, and an empty name is
  // left alone.
  EXPECT_TRUE(TDMSchema::NeedQuote(u"order"));
  EXPECT_FALSE(TDMSchema::NeedQuote(u"Order2"));
  EXPECT_TRUE(TDMSchema::NeedQuote(u"2order"));
  EXPECT_FALSE(TDMSchema::NeedQuote(u"first_name"));
  EXPECT_TRUE(TDMSchema::NeedQuote(u"a b"));
  EXPECT_FALSE(TDMSchema::NeedQuote(u""));
  EXPECT_TRUE(TDMSchema::NeedQuote(u"цена"));
  for (const char16_t* w : {u"select", u"Select", u"SELECT", u"X509 XOR", u"END-EXEC"})
    EXPECT_TRUE(TDMSchema::IsSQLReservedWord(w)) << StringToUtf8(w);
  // The whole word must match: "selects" and "ORD" merely share letters with reserved words.
  for (const char16_t* w : {u"selects", u"", u" ", u"ORD"})
    EXPECT_FALSE(TDMSchema::IsSQLReservedWord(w)) << StringToUtf8(w);
  EXPECT_EQ(TDMSchema::SafeFieldName(u"a\"b"), u"\"a\"\"b\"");
  EXPECT_EQ(TDMSchema::SafeFieldName(u"\"done\""), u"\"done\"");
  EXPECT_EQ(TDMSchema::SafeFieldName(u"\"a\"\"b\""), u"\"a\"\"b\"");
  // Only a well-formed quoted name stays: a stray quote is quoted and doubled.
  EXPECT_EQ(TDMSchema::SafeFieldName(u"\"x"), u"\"\"\"x\"");
  // The inner quote is single, so the text does not count as already quoted. Its three quotes are
  // doubled and an outer pair is added, which turns 5 characters into 10.
  EXPECT_EQ(TDMSchema::SafeFieldName(u"\"a\"b\""), u"\"\"\"a\"\"b\"\"\"");
  EXPECT_EQ(TDMSchema::SafeFieldName(u"qty"), u"qty");
  TDMSchema s;
  EXPECT_EQ(s.Quote(u"a\"b"), u"\"a\"\"b\"");
}

TEST(DMSchemaObjects, TablesAndFields) {
  Schema sc;
  TDMTable* orders = sc.add(u"Orders");
  // The inner catch checks the message and throws again, so that the outer macro still sees the
  // exception and checks its type. The clash itself shows that table names are compared without
  // regard to case.
  EXPECT_THROW(
      {
        try {
          TDMTable::Create(u"ORDERS", u"", &sc.s);
        } catch (const EDMException& e) {
          EXPECT_EQ(e.Message(), u"Table ORDERS already exists");
          throw;
        }
      },
      EDMException);
  EXPECT_EQ(sc.s.Tables().Find(u"orders"), orders);
  // The name map keeps the key the table was added under.
  orders->SetName(u"renamed");
  EXPECT_EQ(sc.s.Tables().Find(u"orders"), orders);
  EXPECT_EQ(sc.s.Tables().Find(u"renamed"), nullptr);
  // The old name is put back because the messages and full names checked below contain it.
  orders->SetName(u"Orders");

  TDMField* price = orders->AddFieldObject(u"price", ftBCD, 0, 10, 2);
  TDMField* name = orders->AddFieldObject(u"name", ftString, 40);
  TDMField* day = orders->AddFieldObject(u"day", ftDate);
  TDMField* at = orders->AddFieldObject(u"at", ftTime);
  EXPECT_EQ(name->SQLType(), u"varchar(40)");
  // The last two arguments above are precision and scale. The visual length of 12 is two more than
  // the 10 digits, while a date takes 10 characters and a time 8.
  EXPECT_EQ(price->SQLType(), u"number(10,2)");
  EXPECT_EQ(price->VisualLength(), 12);
  EXPECT_EQ(day->VisualLength(), 10);
  EXPECT_EQ(at->VisualLength(), 8);
  EXPECT_TRUE(price->IsFloat());
  EXPECT_TRUE(price->IsNumeric());
  EXPECT_TRUE(name->IsText());
  EXPECT_EQ(price->FullName(), u"Orders.price");
  EXPECT_EQ(day->SafeName(), u"\"day\"");
  EXPECT_EQ(orders->FieldbyName(u"PRICE"), price);
  try {
    orders->FieldbyName(u"zz");
    ADD_FAILURE();
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"Field zz not found in table Orders");
  }
  EXPECT_EQ(orders->Fields().AsString(u", "), u"price, name, day, at");
  // AsQuotedString quotes every name in the list, also those such as price that SafeName would not
  // need to quote.
  EXPECT_EQ(orders->Fields().AsQuotedString(u","), u"\"price\",\"name\",\"day\",\"at\"");

  // Keys: a two-column primary key and a two-column foreign key mark no field alone.
  auto pk = std::make_unique<TDMIndex>(orders, u"PK_Orders");
  pk->Fields().Add(price);
  pk->Fields().Add(name);
  orders->SetPrimaryKey(std::move(pk));
  // IsPrimaryKey asks whether the field is the key by itself, IsInPrimaryKey whether it is part of
  // one.
  EXPECT_FALSE(price->IsPrimaryKey());
  EXPECT_TRUE(price->IsInPrimaryKey());
  EXPECT_FALSE(day->IsInPrimaryKey());
  TDMTable* items = sc.add(u"items");
  TDMField* oid = items->AddFieldObject(u"order_id", ftInteger);
  TDMField* other = items->AddFieldObject(u"x", ftInteger);
  TDMForeignKey* two = TDMForeignKey::Create(items, u"fk2");
  two->Fields().Add(oid);
  two->Fields().Add(other);
  EXPECT_FALSE(oid->IsForeignKey());
  // A second key over order_id alone makes the field a foreign key, and ForeignKey() returns this
  // one although fk2 was created first.
  TDMForeignKey* one = TDMForeignKey::Create(items, u"fk1", TDMForeignKey::faCascade);
  one->Fields().Add(oid);
  // The target table and its field have to be set before the relation checks below can find orders
  // and price.
  one->SetFKTable(orders);
  one->FKFields().Add(price);
  EXPECT_EQ(oid->ForeignKey(), one);
  EXPECT_TRUE(oid->HasRelationWith(price));
  EXPECT_TRUE(items->HasForeignKeyto(orders));
  EXPECT_EQ(items->FindFK(u"FK1"), one);
  EXPECT_EQ(TDMForeignKey::StringtoAction(u"SET NULL"), TDMForeignKey::faSetNull);
  // Action names are matched with regard to case, unlike the key name in FindFK above.
  EXPECT_THROW(TDMForeignKey::StringtoAction(u"set null"), EDMException);

  TDMTable* dotted = sc.add(u"main.orders");
  EXPECT_EQ(dotted->QuotedName(), u"main.\"orders\"");
  EXPECT_EQ(orders->QuotedName(), u"\"Orders\"");
  EXPECT_EQ(orders->FullName(), u"\"Orders\"");
  sc.s.Name = u"shop";
  // The schema name appears only once Name is set, and is then quoted along with the table. The
  // sequence name below gets the same prefix without quotes.
  EXPECT_EQ(orders->FullName(), u"\"shop\".\"Orders\"");
  EXPECT_EQ(TDMSequence::Create(&sc.s, u"seq")->FullName(), u"shop.seq");
}

}  // namespace

namespace {

// Tables listed in the fifth argument are rendered with the last template and the others with the
// first. The name is the id, a space and the description, so items, which has no description,
// keeps the space at its end. A failed KeybyValue clears the variable it was given, which is why
// key starts as "x".
TEST(DMSchemaTablesDictionary, RendersTablesWithTheSelectedTemplate) {
  TDMSchema s;
  TDMTable::Create(u"orders", u"Orders of buyers", &s);
  TDMTable::Create(u"items", u"", &s);
  TDMTable::Create(u"stock", u"", &s);
  auto& d = s.TablesDictionary();
  EXPECT_EQ(d.GetList({}, u"", 0, u"[{{id}}]", u"orders,items", u"<{{name}}|{{icon}}>"),
            u"<orders Orders of buyers|table><items |table>[stock]");
  EXPECT_EQ(d.GetList({}, u"", 0, u"{{id}};", u"", u""), u"orders;items;stock;");
  String key = u"x";
  EXPECT_FALSE(d.KeybyValue(u"orders", key));
  EXPECT_EQ(key, u"");
  EXPECT_EQ(d.ValuebyKey(u"orders", u""), u"");
}

}  // namespace
