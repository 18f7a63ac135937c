// The schema's XML form: what a write and read back keeps and loses, the exact
// element and attribute layout, the table list and statistics documents, and the
// reader's errors.
#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/dm_server_adapters.h"

namespace {

using namespace ht;

// Returns the new field, so the caller can put the same object into a key or an index afterwards.
TDMField* Add(TDMTable* t, const String& name, TFieldType type, int32_t size = 0,
              int32_t prec = 0, int32_t scale = 0, bool notNull = false) {
  auto* f = new TDMField(t, name, type, size, prec, scale, notNull);
  t->Fields().Add(f);
  return f;
}

// Customers, orders referring to them (listed first, so the key names a table that
// comes later), a view, and a sequence.
struct Shop {
  // The three pointers refer to tables created inside s, so they are usable only while this
  // fixture lives and its table list is not reloaded.
  TDMSchema s;
  TDMTable *orders, *customers, *view;
  Shop() {
    s.Tables();  // loaded, empty
    s.Database = u"shop.db";
    orders = TDMTable::Create(u"orders", u"Orders of customers", &s);
    customers = TDMTable::Create(u"customers", u"People & firms", &s);
    view = TDMTable::Create(u"v_big", u"", &s, tkView);
    orders->SetAlias(u"ord");
    customers->SetAlias(u"cus");

    // Kept in a variable because two places refer to this one object: the primary key of customers
    // and the referenced side of the key in orders.
    TDMField* id = Add(customers, u"id", ftInteger, 0, 0, 0, true);
    // Built directly, since Add takes no description, default, expression or character set. The
    // default is an SQL literal with its own quotes: 'n''x' stands for the text n'x. The double
    // quotes in the description make the writer escape an attribute value.
    auto* name = new TDMField(customers, u"name", ftWideString, 40, 0, 0, true, u"Shown \"name\"",
                              u"'n''x'", u"", u"UTF8");
    customers->Fields().Add(name);
    name->SetNativeSQLType(u"nvarchar(40)");
    // From here on the values describe the data in the column. They are set to something other
    // than empty or zero so that their loss on reading back can be seen; the native type above is
    // kept.
    name->SetContentType(u"html");
    name->SetUniqueValuesCount(4);
    // Stored as a float, yet the document must show the short form 0.4 and not the digits of the
    // nearest binary value.
    name->SetUniqueValuesPercent(0.4f);
    name->SetMaxDataLength(12);
    // The expression a+b makes this a calculated field, which the layout test then finds marked
    // ISREADONLY="TRUE" although nothing here sets that.
    auto* total2 = new TDMField(customers, u"total2", ftBCD, 0, 15, 2, false, u"", u"", u"a+b");
    customers->Fields().Add(total2);
    customers->SetPrimaryKey(std::make_unique<TDMIndex>(customers, u"pk_customers"));
    customers->PrimaryKey()->Fields().Add(id);
    // Carries an expression as well as a column, and two flags at once, so the round trip has to
    // keep both parts and the whole flag set.
    auto idx = std::make_unique<TDMIndex>(customers, u"i_name", u"lower(name)");
    idx->Fields().Add(name);
    idx->SetFlags({TDMIndex::Unique, TDMIndex::Descending});
    customers->Indexes().push_back(std::move(idx));

    TDMField* oid = Add(orders, u"id", ftLargeint, 0, 0, 0, true);
    TDMField* cust = Add(orders, u"customer_id", ftInteger);
    Add(orders, u"made", ftDateTime);
    orders->SetPrimaryKey(std::make_unique<TDMIndex>(orders, u"pk_orders"));
    orders->PrimaryKey()->Fields().Add(oid);
    // The delete and update actions differ on purpose of the checks: if writer or reader swapped
    // them, equal actions would not show it.
    TDMForeignKey* fk = TDMForeignKey::Create(orders, u"fk_orders_customers",
                                              TDMForeignKey::faCascade, TDMForeignKey::faSetNull);
    fk->SetFKTable(customers);
    // Fields and FKFields are matched by position: customer_id in orders refers to id in
    // customers.
    fk->Fields().Add(cust);
    fk->FKFields().Add(id);
    auto fki = std::make_unique<TDMIndex>(orders, u"i_fk");
    fki->Fields().Add(cust);
    fki->SetFlags({TDMIndex::Foreign});
    orders->Indexes().push_back(std::move(fki));

    // The view gets a column but neither keys nor indexes, which gives the layout test a table
    // with those parts empty.
    Add(view, u"id", ftInteger);
    TDMSequence::Create(&s, u"gen_orders", u"Order numbers");
  }
};

// Reads into a new schema, so nothing found in the result can be left over from the one that wrote
// the text. If the read throws, the half-filled schema is freed and the exception goes on to the
// test.
std::unique_ptr<TDMSchema> ReadBack(const String& xml) {
  auto s = std::make_unique<TDMSchema>();
  s->SetAsXML(xml);
  return s;
}

TEST(DMSchemaXML, WriteAndReadBackKeepsTheModel) {
  Shop shop;
  const String xml = shop.s.AsXML();
  std::unique_ptr<TDMSchema> r = ReadBack(xml);
  EXPECT_EQ(r->Database, u"shop.db");
  // Fatal, unlike most checks here, because the next lines index into the list.
  ASSERT_EQ(r->Tables().Count(), 3);
  EXPECT_EQ(r->Tables()[0]->Name(), u"orders");  // list order kept

  TDMTable* c = r->TablebyName(u"customers");
  EXPECT_EQ(c->Description(), u"People & firms");
  EXPECT_EQ(c->Alias(), u"cus");
  EXPECT_EQ(c->Kind(), tkTable);
  EXPECT_EQ(r->TablebyName(u"v_big")->Kind(), tkView);
  ASSERT_EQ(c->Fields().Count(), 3);
  const TDMField* name = c->FieldbyName(u"name");
  EXPECT_EQ(name->DataType(), ftWideString);
  EXPECT_EQ(name->Size(), 40);
  EXPECT_TRUE(name->IsNotNull());
  EXPECT_EQ(name->Description(), u"Shown \"name\"");
  EXPECT_EQ(name->DefaultValue(), u"'n''x'");
  EXPECT_EQ(name->Charset(), u"UTF8");
  EXPECT_EQ(name->NativeSQLType(), u"nvarchar(40)");
  // Profiling values are not read back.
  EXPECT_EQ(name->ContentType(), u"");
  EXPECT_EQ(name->UniqueValuesCount(), 0);
  EXPECT_EQ(name->MaxDataLength(), 0);
  const TDMField* total2 = c->FieldbyName(u"total2");
  EXPECT_EQ(total2->DataType(), ftBCD);
  EXPECT_EQ(total2->Precision(), 15);
  EXPECT_EQ(total2->Scale(), 2);
  EXPECT_EQ(total2->Calculated(), u"a+b");
  EXPECT_FALSE(total2->IsNotNull());

  ASSERT_TRUE(c->PrimaryKey());
  EXPECT_EQ(c->PrimaryKey()->Name(), u"pk_customers");
  EXPECT_EQ(c->PrimaryKey()->Fields().AsString(u","), u"id");
  ASSERT_EQ(c->Indexes().size(), 1u);
  const TDMIndex* i = c->Indexes()[0].get();
  EXPECT_EQ(i->Name(), u"i_name");
  EXPECT_EQ(i->Expression(), u"lower(name)");
  // Compares the whole set, so an extra flag fails as well as a missing one.
  EXPECT_TRUE(i->Flags() == TDMIndex::TFlags({TDMIndex::Unique, TDMIndex::Descending}));
  EXPECT_FALSE(i->Active());  // the ACTIVE state is lost
  EXPECT_EQ(i->Fields().AsString(u","), u"name");

  // The key of the table listed first names the table that comes after it.
  TDMTable* o = r->TablebyName(u"orders");
  ASSERT_EQ(o->ForeignKeys().size(), 1u);
  const TDMForeignKey* fk = o->ForeignKeys()[0].get();
  EXPECT_EQ(fk->Name(), u"fk_orders_customers");
  // A comparison of pointers: the key must be tied to the customers object of the schema just
  // read, not merely carry its name.
  EXPECT_EQ(fk->FKTable(), c);
  EXPECT_EQ(fk->OnDelete(), TDMForeignKey::faCascade);
  EXPECT_EQ(fk->OnUpdate(), TDMForeignKey::faSetNull);
  EXPECT_EQ(fk->Fields().AsString(u","), u"customer_id");
  EXPECT_EQ(fk->FKFields().AsString(u","), u"id");
  EXPECT_TRUE(o->FieldbyName(u"customer_id")->IsForeignKey());
  EXPECT_TRUE(o->Indexes()[0]->Flags() == TDMIndex::TFlags({TDMIndex::Foreign}));

  ASSERT_EQ(r->Sequences().size(), 1u);
  EXPECT_EQ(r->Sequences()[0]->Name, u"gen_orders");
  EXPECT_EQ(r->Sequences()[0]->Description, u"Order numbers");

  // Written again, the document is the same but for the lost ACTIVE states and
  // profiling values.
  String again = r->AsXML();
  // Turns the first text into the expected second one by applying just the known losses. Any other
  // difference, be it a changed order, a dropped attribute or different escaping, still fails the
  // comparison.
  String want = xml;
  // After this loop every ACTIVE in the expected text is false, for primary keys and for other
  // indexes alike.
  for (const char16_t* s : {u"ACTIVE=\"true\"", u"ACTIVE=\"false\""})
    want = ReplaceStr(want, s, u"ACTIVE=\"false\"");
  // Only the name column of the fixture has these values. The other columns already carry the
  // empty text or zero that a read leaves, so one replacement for each attribute is enough.
  for (const auto& [was, is] : {std::pair{u"CONTENTTYPE=\"html\"", u"CONTENTTYPE=\"\""},
                                {u"MAXDATALENGTH=\"12\"", u"MAXDATALENGTH=\"0\""},
                                {u"UNIQUEVALUESCOUNT=\"4\"", u"UNIQUEVALUESCOUNT=\"0\""},
                                {u"UNIQUEVALUESPERCENT=\"0.4\"", u"UNIQUEVALUESPERCENT=\"0\""}})
    want = ReplaceStr(want, was, is);
  EXPECT_EQ(StringToUtf8(again), StringToUtf8(want));
}

TEST(DMSchemaXML, TableElementLayout) {
  Shop shop;
  // A single table is written without line breaks or indentation, while the schema document has
  // both. That is why the pieces below are single unbroken strings.
  const String xml = shop.orders->AsXML();
  // Every published property once, named in upper case (attributes are written in
  // name order, as every element of the tree is); field Booleans upper case, index
  // flags lower case and written only when set; the referenced table beside a key
  // column.
  const String want =
      u"<TABLE ALIAS=\"ord\" DESCRIPTION=\"Orders of customers\" FULLNAME=\"&quot;orders&quot;\" "
      u"KIND=\"TKTABLE\" NAME=\"orders\" RECORDCOUNT=\"0\" TABLETYPE=\"\"><FIELDS>"
      u"<FIELD CALCULATED=\"\" CHARSET=\"\" CONTENTTYPE=\"\" DATATYPE=\"FTLARGEINT\" "
      u"DEFAULTVALUE=\"\" DESCRIPTION=\"\" FULLNAME=\"orders.id\" ISFOREIGNKEY=\"FALSE\" "
      u"ISINDEXED=\"FALSE\" ISINPRIMARYKEY=\"TRUE\" ISNOTNULL=\"TRUE\" ISPRIMARYKEY=\"TRUE\" "
      u"ISREADONLY=\"FALSE\" MAXDATALENGTH=\"0\" NAME=\"id\" NATIVESQLTYPE=\"\" PRECISION=\"0\" "
      u"SAFENAME=\"id\" SCALE=\"0\" SIZE=\"0\" TABLENAME=\"orders\" UNIQUEVALUES=\"\" "
      u"UNIQUEVALUESCOUNT=\"0\" UNIQUEVALUESPERCENT=\"0\" VISUALLENGTH=\"9\"/>";
  // Compares the start of the text, up to the end of the first column. A result shorter than that
  // gives a shorter substring and a failed check, not an exception.
  EXPECT_EQ(StringToUtf8(xml.substr(0, want.size())), StringToUtf8(want));
  // The two FKTABLE attributes appear only on a column that belongs to a foreign key; the id
  // column above has none. ISINDEXED is TRUE here through i_fk, whereas id, which is only in the
  // primary key, shows FALSE.
  EXPECT_NE(xml.find(u"DESCRIPTION=\"\" FKTABLE_DESC=\"People &amp; firms\" "
                     u"FKTABLE_NAME=\"customers\" FULLNAME=\"orders.customer_id\" "
                     u"ISFOREIGNKEY=\"TRUE\" ISINDEXED=\"TRUE\""),
            String::npos)
      << StringToUtf8(xml);
  // Inside keys and indexes a column is reduced to its name; its type and size stand once, in the
  // FIELDS list of the table.
  EXPECT_NE(xml.find(u"<PRIMARY_KEY ACTIVE=\"true\" EXPRESSION=\"\" NAME=\"pk_orders\">"
                     u"<FIELDS><FIELD NAME=\"id\"/></FIELDS></PRIMARY_KEY>"),
            String::npos);
  // The actions keep their mixed case, faCascade, unlike KIND and DATATYPE, which are written in
  // upper case.
  EXPECT_NE(xml.find(u"<FOREIGN_KEYS><FK FKTABLE=\"customers\" NAME=\"fk_orders_customers\" "
                     u"ONDELETE=\"faCascade\" ONUPDATE=\"faSetNull\" TABLE=\"orders\">"
                     u"<FIELDS><FIELD NAME=\"customer_id\"/></FIELDS><FKFIELDS><FIELD NAME=\"id\"/>"
                     u"</FKFIELDS></FK></FOREIGN_KEYS>"),
            String::npos);
  // The closing TABLE tag is part of the text searched for, so this also fixes INDEXES as the last
  // child of the table.
  EXPECT_NE(xml.find(u"<INDEXES><INDEX ACTIVE=\"true\" EXPRESSION=\"\" FOREIGN=\"true\" "
                     u"NAME=\"i_fk\"><FIELDS><FIELD NAME=\"customer_id\"/></FIELDS></INDEX>"
                     u"</INDEXES></TABLE>"),
            String::npos);
  const String c = shop.customers->AsXML();
  // DESCENDING and UNIQUE fall into name order among the other attributes, and there is no FOREIGN
  // because that flag is not set.
  EXPECT_NE(c.find(u"<INDEX ACTIVE=\"true\" DESCENDING=\"true\" EXPRESSION=\"lower(name)\" "
                   u"NAME=\"i_name\" UNIQUE=\"true\">"),
            String::npos);
  EXPECT_NE(c.find(u"DATATYPE=\"FTWIDESTRING\""), String::npos);
  EXPECT_NE(c.find(u"ISREADONLY=\"TRUE\""), String::npos);  // the calculated field
  EXPECT_NE(c.find(u"UNIQUEVALUESPERCENT=\"0.4\""), String::npos);
  EXPECT_NE(c.find(u"SAFENAME=\"&quot;name&quot;\""), String::npos);  // a reserved word
  // A table without a primary key has no PRIMARY_KEY element, but empty key and
  // index lists.
  const String v = shop.view->AsXML();
  EXPECT_EQ(v.find(u"PRIMARY_KEY"), String::npos);
  EXPECT_NE(v.find(u"KIND=\"TKVIEW\""), String::npos);
  EXPECT_NE(v.find(u"<FOREIGN_KEYS/><INDEXES/>"), String::npos) << StringToUtf8(v);
}

TEST(DMSchemaXML, SchemaDocumentShape) {
  Shop shop;
  const String xml = shop.s.AsXML();
  // Calling rfind with position 0 tests for a prefix: it can match only at the very start. The
  // type is VirtualDB because the schema was made without a provider, and the attributes of SCHEMA
  // are in lower case, unlike those below it.
  EXPECT_EQ(xml.rfind(u"<SCHEMA database=\"shop.db\" type=\"VirtualDB\">\r\n  <TABLES>", 0), 0u)
      << StringToUtf8(xml);
  EXPECT_NE(xml.find(u"<SEQUENCES>\r\n    <SEQUENCE DESCRIPTION=\"Order numbers\" NAME=\"gen_orders\"/>"),
            String::npos);
  // Relies on the check above. A missing SEQUENCES would give npos, the largest possible value,
  // and this comparison would hold anyway.
  EXPECT_LT(xml.find(u"<TABLES>"), xml.find(u"<SEQUENCES>"));

  // Without sequences there is no SEQUENCES element; reading such a text leaves
  // the list empty but there.
  TDMSchema plain;
  plain.Tables();
  TDMTable::Create(u"t", u"", &plain);
  const String p = plain.AsXML();
  EXPECT_EQ(p.find(u"SEQUENCES"), String::npos);
  std::unique_ptr<TDMSchema> r = ReadBack(p);
  EXPECT_TRUE(r->Sequences().empty());
  EXPECT_EQ(r->Tables().Count(), 1);

  // An unloaded schema writes an empty table list and is not loaded by it.
  TDMSchema unloaded;
  // Writing must not trigger a load as a side effect; the Loaded check after it guards that.
  const String u = unloaded.AsXML();
  EXPECT_NE(u.find(u"<TABLES/>"), String::npos) << StringToUtf8(u);
  EXPECT_FALSE(unloaded.Loaded());
}

TEST(DMSchemaXML, ProviderTypeAndAdapterFromTheDocument) {
  // Written by hand to differ from what the writer produces: the type in lower case, the
  // attributes in another order, member names in mixed case and many attributes left out.
  std::unique_ptr<TDMSchema> r = ReadBack(
      u"<SCHEMA type=\"sqlite\" database=\"x\"><TABLES><TABLE NAME=\"t\" KIND=\"tkTable\">"
      u"<FIELDS><FIELD NAME=\"a\" DATATYPE=\"ftString\" SIZE=\"5\" PRECISION=\"0\" "
      u"SCALE=\"0\"/></FIELDS></TABLE></TABLES></SCHEMA>");
  EXPECT_EQ(r->ProviderType(), TDMProviderType::SQLite);
  EXPECT_TRUE(dynamic_cast<TDMSQLiteAdapter*>(r->Adapter()));
  // Names of members read in any case; absent attributes read as empty text.
  EXPECT_EQ(r->TablebyName(u"t")->FieldbyName(u"a")->DataType(), ftString);
  EXPECT_EQ(r->TablebyName(u"t")->Description(), u"");
  // The type comes back as SQLite although the input said sqlite, so the writer uses the provider
  // type and not the text it read.
  EXPECT_NE(r->AsXML().find(u"type=\"SQLite\""), String::npos);

  // A virtual schema keeps no adapter.
  std::unique_ptr<TDMSchema> v = ReadBack(u"<SCHEMA type=\"VirtualDB\"><TABLES/></SCHEMA>");
  EXPECT_EQ(v->Adapter(), nullptr);
}

TEST(DMSchemaXML, TableListDocument) {
  Shop shop;
  // The caller names the root element. This form names the referenced table with FK_TABLE and
  // FK_TABLE_DESC, where the schema form has FKTABLE_NAME and FKTABLE_DESC.
  const String xml = shop.s.Tables().AsXML(u"LIST");
  EXPECT_EQ(xml.rfind(u"<LIST><TABLE ALIAS=\"ord\"", 0), 0u) << StringToUtf8(xml);
  EXPECT_NE(xml.find(u"FK_TABLE=\"customers\" FK_TABLE_DESC=\"People &amp; firms\""),
            String::npos);
  // Keys, indexes and sequences belong to the schema form only, so none of these names may turn up
  // in the list.
  for (const char16_t* absent : {u"FKTABLE_NAME", u"PRIMARY_KEY", u"FOREIGN_KEYS", u"INDEXES",
                                 u"SEQUENCE"})
    EXPECT_EQ(xml.find(absent), String::npos) << StringToUtf8(absent);
}

TEST(DMSchemaXML, StatisticsRoundHalvesToEven) {
  TDMSQLStats st;
  // Events with the same SQL text are gathered in one row: 1 and 2 give count 2, sum 3, minimum 1
  // and maximum 2.
  st.AddEvent(u"select 1", 1);
  st.AddEvent(u"select 1", 2);  // mean 1.5 -> 2
  st.AddEvent(u"select 2", 2);
  st.AddEvent(u"select 2", 3);  // mean 2.5 -> 2
  st.AddEvent(u"select <3>", 7);
  const String xml = st.AsXML();
  EXPECT_NE(xml.find(u"<R EXECCOUNT=\"2\" SQL=\"select 1\" TIMEAVG=\"2\" TIMEMAX=\"2\" "
                     u"TIMEMIN=\"1\" TIMESUM=\"3\"/>"),
            String::npos)
      << StringToUtf8(xml);
  EXPECT_NE(xml.find(u"SQL=\"select 2\" TIMEAVG=\"2\" TIMEMAX=\"3\" TIMEMIN=\"2\" TIMESUM=\"5\""),
            String::npos);
  EXPECT_NE(xml.find(u"SQL=\"select &lt;3&gt;\""), String::npos);
  EXPECT_EQ(xml.rfind(u"<ROWDATA>", 0), 0u);
}

// A complete, valid column. Cases that aim at a key or an index use it so that reading gets past
// the columns and fails at the intended place.
const char16_t* kField =
    u"<FIELD NAME=\"id\" DATATYPE=\"FTINTEGER\" SIZE=\"0\" PRECISION=\"0\" SCALE=\"0\"/>";

String Doc(const String& tables) {
  return u"<SCHEMA type=\"VirtualDB\"><TABLES>" + tables + u"</TABLES></SCHEMA>";
}

// The first case shows that table names clash regardless of case, with the message quoting the
// second spelling. A missing SIZE reads as empty text and so fails as a number, and an action must
// be given by its full member name: CASCADE without the prefix fa is refused.
TEST(DMSchemaXML, ReaderErrors) {
  struct Case {
    String xml;
    const char* message;
  } cases[] = {
      {Doc(u"<TABLE NAME=\"t\" KIND=\"TKTABLE\"/><TABLE NAME=\"T\" KIND=\"TKTABLE\"/>"),
       "Table T already exists"},
      {Doc(u"<TABLE NAME=\"t\" KIND=\"TKTABLE\"><FIELDS>" + String(kField) +
           u"</FIELDS><FOREIGN_KEYS><FK NAME=\"f\" FKTABLE=\"nowhere\" ONDELETE=\"FANOACTION\" "
           u"ONUPDATE=\"FANOACTION\"/></FOREIGN_KEYS></TABLE>"),
       "Table nowhere not found in schema"},
      {Doc(u"<TABLE NAME=\"t\" KIND=\"TKTABLE\"><FIELDS>" + String(kField) +
           u"</FIELDS><PRIMARY_KEY NAME=\"pk\"><FIELDS><FIELD NAME=\"nope\"/></FIELDS>"
           u"</PRIMARY_KEY></TABLE>"),
       "Field nope not found in table t"},
      {Doc(u"<TABLE NAME=\"t\" KIND=\"TKTABLE\"><FIELDS>" + String(kField) +
           u"</FIELDS><INDEXES><INDEX NAME=\"i\"><FIELDS><FIELD NAME=\"x\"/></FIELDS></INDEX>"
           u"</INDEXES></TABLE>"),
       "Field x not found in table t"},
      {Doc(u"<TABLE NAME=\"t\" KIND=\"TKTABLE\"><FIELDS><FIELD NAME=\"id\" DATATYPE=\"FTINTEGER\" "
           u"PRECISION=\"0\" SCALE=\"0\"/></FIELDS></TABLE>"),
       "'' is not a valid integer value"},
      {Doc(u"<TABLE NAME=\"t\" KIND=\"TKTABLE\"><FIELDS><FIELD NAME=\"id\" DATATYPE=\"FTINTEGER\" "
           u"SIZE=\"1x\" PRECISION=\"0\" SCALE=\"0\"/></FIELDS></TABLE>"),
       "'1x' is not a valid integer value"},
      {Doc(u"<TABLE NAME=\"t\" KIND=\"TKCUBE\"/>"), "Incorrect KIND \"TKCUBE\" in schema XML"},
      {Doc(u"<TABLE NAME=\"t\"/>"), "Incorrect KIND \"\" in schema XML"},
      {Doc(u"<TABLE NAME=\"t\" KIND=\"TKTABLE\"><FIELDS><FIELD NAME=\"id\" DATATYPE=\"FTNUMBER\" "
           u"SIZE=\"0\" PRECISION=\"0\" SCALE=\"0\"/></FIELDS></TABLE>"),
       "Incorrect DATATYPE \"FTNUMBER\" in schema XML"},
      {Doc(u"<TABLE NAME=\"t\" KIND=\"TKTABLE\"><FOREIGN_KEYS><FK NAME=\"f\" FKTABLE=\"t\" "
           u"ONDELETE=\"CASCADE\" ONUPDATE=\"FANOACTION\"/></FOREIGN_KEYS></TABLE>"),
       "Incorrect ONDELETE \"CASCADE\" in schema XML"},
  };
  for (const Case& c : cases) {
    // A new schema for each case, because a failed read leaves behind the tables it had finished.
    TDMSchema s;
    try {
      s.SetAsXML(c.xml);
      // Not fatal, so one case that raises no error does not hide the results of the cases after
      // it.
      ADD_FAILURE() << "no error for " << StringToUtf8(c.xml);
    } catch (const Exception& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), c.message) << StringToUtf8(c.xml);
    }
  }
}

TEST(DMSchemaXML, ReaderStopsAtTheFirstErrorKeepingWhatItRead) {
  TDMSchema s;
  // Table a is complete before the bad KIND of b is met. Neither b nor c may be in the list
  // afterwards: b is not left half made, and c is never reached.
  EXPECT_THROW(s.SetAsXML(Doc(u"<TABLE NAME=\"a\" KIND=\"TKTABLE\"/><TABLE NAME=\"b\" "
                              u"KIND=\"TKBAD\"/><TABLE NAME=\"c\" KIND=\"TKTABLE\"/>")),
               EDMException);
  ASSERT_EQ(s.Tables().Count(), 1);
  EXPECT_EQ(s.Tables()[0]->Name(), u"a");
  // Text the XML reader refuses is its error, and the old tables are gone.
  String deep;
  // 1100 elements nested in one another, none of them closed.
  for (int i = 0; i < 1100; ++i) deep += u"<a>";
  EXPECT_THROW(s.SetAsXML(u"<SCHEMA><TABLES>" + deep), Exception);
  // The list held table a before this call. A failed read does not bring the earlier content back.
  EXPECT_EQ(s.Tables().Count(), 0);
}

}  // namespace
