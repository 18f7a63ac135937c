#include <gtest/gtest.h>

#include "sql/dm_virtual.h"
#include "sql/mem_dataset.h"
#include "sql/sql_facade.h"
#include "sql/sql_select.h"
#include "sql/xml_datasource.h"

namespace {

using namespace ht;

template <class E = Exception, class F>
String Message(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return u"no error";
}

TEST(SQLFacade, ParsesInTheDefaultDialect) {
  THtSQL q(u"select a from t where b = :1", nullptr, nullptr);
  EXPECT_EQ(q.Query->DialectClass(), TSQLDialectAll::Class());
  EXPECT_EQ(Message<ESQLException>([] { THtSQL(u"select a from t t2 t3", nullptr, nullptr); }),
            u"Comma expected but t3 found at line 1");
}

TEST(SQLFacade, ParameterCountMustMatch) {
  struct Case {
    const char16_t* SQL;
    std::vector<Variant> Values;
    bool Ok;
  };
  const Case cases[] = {
      {u"select a from t where b = :1", {}, false},
      {u"select a from t", {Variant(1)}, false},
      {u"select a from t where b = :x and c = :y", {Variant(1)}, false},
      {u"select a from t where b = :x and c = :y", {Variant(1), Variant(2), Variant(3)}, false},
      {u"select a from t", {}, true},
      {u"select a from t where b = :x and c = :y", {Variant(1), Variant(u"z")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.SQL));
    THtSQL q(c.SQL, nullptr, nullptr);
    if (!c.Ok) {
      EXPECT_EQ(Message<ESQLException>([&] { q.BindParams(c.Values); }),
                u"Parameter count mismatch");
      continue;
    }
    q.BindParams(c.Values);
    for (size_t i = 0; i < c.Values.size(); ++i)
      EXPECT_EQ(q.Query->Params()[int32_t(i)].Value.AsString(), c.Values[i].AsString());
  }
}

TEST(VirtualSchema, RegisterQueryDeclaresTheColumns) {
  TDMVirtualSchema s;
  auto d = std::make_shared<THtVirtualMemDataset>();
  d->AddField(u"id", ftInteger);
  d->AddField(u"name", ftWideString);
  d->Open();
  s.RegisterDatasource(u"goods", std::make_shared<TDMDatasetSource>(d));
  s.RegisterQuery(u"select g.id, name as title, 1.5 price from goods g", u"cheap", u"Cheap goods");
  TDMTable* t = s.FindTable(u"CHEAP");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Description(), u"Cheap goods");
  ASSERT_EQ(t->Fields().Count(), 3);
  EXPECT_EQ(t->Fields()[0]->Name(), u"id");
  EXPECT_EQ(t->Fields()[0]->DataType(), ftInteger);
  EXPECT_EQ(t->Fields()[1]->Name(), u"title");
  EXPECT_EQ(t->Fields()[1]->DataType(), ftWideString);
  EXPECT_EQ(t->Fields()[2]->Name(), u"price");
  // Errors reach the caller and declare nothing.
  EXPECT_EQ(
      Message<EDMException>([&] { s.RegisterQuery(u"select 1 x from goods", u"Cheap", u""); }),
      u"Table Cheap already exists");
  EXPECT_NE(Message<ESQLException>([&] { s.RegisterQuery(u"select from", u"broken", u""); }),
            u"no error");
  EXPECT_EQ(s.FindTable(u"broken"), nullptr);
  // A declared table has no rows to read.
  EXPECT_EQ(Message<EDMException>([&] { s.Provider().GetDatasource(u"cheap"); }),
            u"Table cheap not found");
}

}  // namespace
