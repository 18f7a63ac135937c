/*
 * Runs SQL over JSON, XML and memory data sets through THtSQL and checks binding, column paths,
 * ownership, errors and the conversion of results. The usual path is a From call that takes the
 * source, the query and its parameters, and returns an IHtSQLResult, which Rows or one of the As
 * functions then reads. Tests built on TDMVirtualSchema register their tables first and select
 * from them afterwards. The row budget test changes a default shared with other queries and puts
 * it back at its end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "canned_provider.h"
#include "core/xml_json/xml_node.h"
#include "sql/sources/result_export.h"

#include "sql/execution/sql_execute.h"
#include "sql/execution/sql_select.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/mem_dataset.h"
#include "sql/sources/sql_facade.h"
#include "sql/sources/xml_datasource.h"

namespace {

using namespace ht;

// Gives the message of an exception of class E, or "no error" when f returns. An exception of
// another class passes through and fails the test. Where the wording does not matter, callers just
// check that the result differs from "no error".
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
  // Parsing and binding need no schema, so both pointers can be null here.
  THtSQL q(u"select a from t where b = :1", nullptr, nullptr);
  EXPECT_EQ(q.Query->DialectClass(), TSQLDialectAll::Class());
  // The name t2 is taken as the alias of t, which makes t3 the first name without a place.
  EXPECT_EQ(Message<ESQLException>([] { THtSQL(u"select a from t t2 t3", nullptr, nullptr); }),
            u"Comma expected but t3 found at line 1");
}

// Too few and too many values are refused with the same message, including values for a query that
// has no parameters.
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
    // Values go to the parameters by position: the first value to :x and the second to :y.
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
  // The source has to be registered before the query, because the column types of id and title are
  // taken from it.
  s.RegisterDatasource(u"goods", std::make_shared<TDMDatasetSource>(d));
  s.RegisterQuery(u"select g.id, name as title, 1.5 price from goods g", u"cheap", u"Cheap goods");
  TDMTable* t = s.FindTable(u"CHEAP");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Description(), u"Cheap goods");
  ASSERT_EQ(t->Fields().Count(), 3);
  // The name is the bare column without the alias g; where the query gives an alias, as with title
  // and price, that becomes the name.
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

// Values of a result's rows as text (Null as "<null>"), row by row.
std::vector<std::vector<String>> Rows(const IHtSQLResult& r) {
  std::vector<std::vector<String>> out;
  // A row may be shorter than the field count, and the columns it lacks show as "<null>". An empty
  // string stays "", so the two can be told apart.
  const size_t n = size_t(r->SQLData().FieldCount());
  r->ForEach([&](std::span<const Variant> row) {
    std::vector<String> v;
    for (size_t i = 0; i < n; ++i)
      v.push_back(i >= row.size() || row[i].IsEmptyOrNull() ? String(u"<null>")
                                                            : row[i].AsString());
    out.push_back(std::move(v));
    // Asks for the next row.
    return true;
  });
  return out;
}

const char16_t* const kGoods =
    u"{\"cards\":[{\"nmID\":1,\"dimensions\":{\"length\":10},\"sizes\":[{\"skus\":[\"x\",\"y\"]}],"
    u"\"photos\":[{\"tm\":\"a.jpg\"},{\"tm\":\"b.jpg\"}]}]}";

// Column names are paths relative to the row element chosen by "//cards/object". A path to
// repeated elements joins their texts, "x, y", while a path to an attribute of repeated elements
// gives the first, a.jpg. A leading slash asks for the inner markup.
TEST(SQLFacade, GoodsPageColumns) {
  IHtSQLResult r =
      THtSQL::FromJSON(kGoods,
                       u"select \"nmID\", \"dimensions/@length\", \"sizes/object/skus/value\", "
                       u"\"photos/object/@tm\", \"/sizes\" from data",
                       {}, u"//cards/object");
  const auto rows = Rows(r);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], u"1");
  EXPECT_EQ(rows[0][1], u"10");
  EXPECT_EQ(rows[0][2], u"x, y");
  EXPECT_EQ(rows[0][3], u"a.jpg");
  // The inner markup of the sizes array: one object with its skus.
  auto src = THtJSONDatasource::CreatefromJSON(kGoods, u"//cards/object");
  Variant sizes;
  src->GetFieldValue(src->FindField(u"/sizes"), sizes);
  EXPECT_EQ(rows[0][4], sizes.AsString());
  EXPECT_NE(rows[0][4].find(u"<skus>"), String::npos);
}

// A page of cards shaped as the marketplace sends them.
String CardPage(int32_t n, int32_t seed) {
  String s = u"{\"cards\":[";
  for (int32_t i = 0; i < n; ++i) {
    const String id = IntToStr(seed * 100000 + i);
    s += (i ? u"," : u"") + String(u"{\"nmID\":") + id + u",\"imtID\":" + IntToStr(i * 3) +
         u",\"vendorCode\":\"v" + id + u"\",\"title\":\"Card \\\"" + id +
         u"\\\"\",\"dimensions\":{\"length\":" + IntToStr(i % 50) + u",\"width\":" +
         IntToStr(i % 7) + u",\"height\":" + IntToStr(i % 3 + 1) +
         u"},\"characteristics\":[{\"id\":88952,\"value\":\"" + IntToStr(i % 900) +
         u"\"},{\"id\":14177449,\"value\":[\"red\",\"blue\"]}],\"sizes\":[{\"techSize\":\"S\","
         u"\"skus\":[\"2" +
         id + u"\"]},{\"techSize\":\"M\",\"skus\":[\"3" + id + u"\",\"4" + id +
         u"\"]}],\"photos\":[{\"tm\":\"t" + id + u".jpg\"}]}";
  }
  return s + u"],\"cursor\":{\"total\":" + IntToStr(n) + u"}}";
}

// The characteristic is picked by its id. A single value is read as the attribute @value, whereas
// an array becomes child elements and is read as value/value.
const char16_t* const kCardSelect =
    u"select \"nmID\", \"imtID\", \"vendorCode\", \"title\", \"dimensions/@length\", "
    u"\"dimensions/@width\", \"dimensions/@height\", "
    u"\"characteristics/object[@id='88952']/@value\", \"sizes/object/skus/value\", "
    u"\"photos/object/@tm\", \"characteristics/object[@id='14177449']/value/value\", "
    u"\"/sizes\" from data";

TEST(SQLFacade, CardSelectOverAPage) {
  IHtSQLResult r = THtSQL::FromJSON(CardPage(100, 1), kCardSelect, {}, u"//cards/object");
  const auto rows = Rows(r);
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(r->SQLData().FieldCount(), 12);
  // Row 7 follows from CardPage: imtID is 7 * 3 = 21, length 7 % 50 = 7, width 7 % 7 = 0, height 7
  // % 3 + 1 = 2. The skus of both sizes come together in one list: 2, 3 and 4 before the id.
  const auto& row = rows[7];
  EXPECT_EQ(row[0], u"100007");
  EXPECT_EQ(row[1], u"21");
  EXPECT_EQ(row[2], u"v100007");
  EXPECT_EQ(row[3], u"Card \"100007\"");
  EXPECT_EQ(row[4], u"7");
  EXPECT_EQ(row[5], u"0");
  EXPECT_EQ(row[6], u"2");
  EXPECT_EQ(row[7], u"7");
  EXPECT_EQ(row[8], u"2100007, 3100007, 4100007");
  EXPECT_EQ(row[9], u"t100007.jpg");
  EXPECT_EQ(row[10], u"red, blue");
  EXPECT_NE(row[11].find(u"techSize=\"M\""), String::npos);
}

TEST(SQLFacade, RowsOfTheSource) {
  struct Case {
    const char16_t *JSON, *XPath, *SQL;
    std::vector<std::vector<String>> Rows;
  };
  const Case cases[] = {
      // No row path: the elements of a top-level array, or the children of an object.
      {u"[{\"a\":1},{\"a\":2},{\"a\":3}]", u"", u"select a from data", {{u"1"}, {u"2"}, {u"3"}}},
      {u"{\"x\":{\"a\":1},\"y\":{\"a\":2}}", u"", u"select a from data", {{u"1"}, {u"2"}}},
      // A column name in another case reads the data's attribute.
      {u"[{\"nmID\":5}]", u"", u"select \"NMID\" from data", {{u"5"}}},
      // A row path that matches nothing: no rows, any column resolves.
      {u"{\"cards\":[{\"a\":1}]}", u"//none/object", u"select a, zz from data", {}},
      // An aggregate over no rows: one row (COUNT 0, the rest Null).
      {u"{\"cards\":[{\"a\":1}]}", u"//none/object", u"select count(*), max(a) from data",
       {{u"0", u"<null>"}}},
      {u"[{\"a\":1},{\"a\":2}]", u"", u"select count(*), sum(a) from data where a > 5",
       {{u"0", u"<null>"}}},
      {u"[{\"a\":\"x\"},{\"a\":\"y\"}]", u"", u"select a from data where a = 'y'", {{u"y"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.JSON));
    EXPECT_EQ(Rows(THtSQL::FromJSON(c.JSON, c.SQL, {}, c.XPath)), c.Rows);
  }
  // With rows present an unknown column is an error, in contrast to the row path that matches
  // nothing above.
  EXPECT_EQ(
      Message<ESQLException>([] { THtSQL::FromJSON(u"[{\"a\":1}]", u"select zz from data"); }),
      u"Field zz not found in query tables");
}

TEST(SQLFacade, BoxTotalsLeaveTheTreeIntact) {
  auto box = THtXMLNode::Create(
      u"<box><i weight=\"1.5\" count=\"2\"/><i weight=\"2\" count=\"3\"/></box>");
  // Taken before the query as the reference for the tree, since FromXML works on the caller's own
  // tree.
  const String before = box->XML();
  {
    IHtSQLResult r = THtSQL::FromXML(*box, u"select sum(weight), sum(count) from data");
    const THtSQLRow row = AsRow(*r);
    ASSERT_EQ(row->size(), 2u);
    // The sums add up the attribute values as numbers: 1.5 + 2 = 3.5 and 2 + 3 = 5. The closing
    // brace below releases the result, so the checks after it cover its destruction too.
    EXPECT_EQ((*row)[0].AsDouble(), 3.5);
    EXPECT_EQ((*row)[1].AsDouble(), 5.0);
  }
  EXPECT_EQ(box->XML(), before);
  EXPECT_EQ(box->ChildNodeList()->Count(), 2);
}

TEST(SQLFacade, ResultOwnsQuerySchemaAndTree) {
  IHtSQLResult r = THtSQL::FromJSON(kGoods, u"select \"nmID\" from data", {}, u"//cards/object");
  // Weak pointers watch the objects without keeping them alive.
  std::weak_ptr<TDMSchema> schema = r->Schema;
  std::weak_ptr<TSQLSelectQuery> query = r->Query;
  std::weak_ptr<IDMDatasource> source = r->Schema->FindTable(u"data")->Datasource();
  // Guards the checks at the end: a source that had been gone from the start would also count as
  // expired.
  ASSERT_FALSE(source.expired());
  // A clone shares everything; the last one to go frees it all.
  IDMDatasourcePtr clone = r->Clone({}, false);
  // From here on the clone alone holds the query, the schema and the source.
  r.reset();
  EXPECT_FALSE(schema.expired());
  Variant v;
  clone->GetFieldValue(0, v);
  EXPECT_EQ(v.AsString(), u"1");
  clone.reset();
  EXPECT_TRUE(schema.expired());
  EXPECT_TRUE(query.expired());
  EXPECT_TRUE(source.expired());
}

TEST(SQLFacade, FailuresLeaveNothingBehind) {
  // Case keeps a span, which only points at the values, so this array has to outlive the cases.
  const Variant one[] = {Variant(1)};
  struct Case {
    const char16_t *JSON, *SQL;
    std::span<const Variant> Params;
    String Error;
  };
  const Case cases[] = {
      {u"[{\"a\":1}]", u"select a from data where a = :1", {}, u"Parameter count mismatch"},
      {u"[{\"a\":1}]", u"select a from data", one, u"Parameter count mismatch"},
      {u"[{\"a\":1}]", u"select a from data t1 t2", {}, u"Comma expected but t2 found at line 1"},
      {u"[{\"a\":1}]", u"select b from data", {}, u"Field b not found in query tables"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Message([&] { THtSQL::FromJSON(c.JSON, c.SQL, c.Params); }), c.Error);
  // Broken JSON must fail with some message; its wording is left open.
  EXPECT_NE(Message([&] { THtSQL::FromJSON(u"[{\"a\":", u"select a from data"); }), u"no error");
  // The caller's tree survives a failed call.
  auto box = THtXMLNode::Create(u"<box><i w=\"1\"/></box>");
  EXPECT_EQ(Message([&] { THtSQL::FromXML(*box, u"select w from data where w = :1"); }),
            u"Parameter count mismatch");
  EXPECT_EQ(box->XML(), u"<box><i w=\"1\"/></box>");
}

TEST(SQLFacade, ParametersArePositional) {
  // The first value goes to :y and the second to :x, in the order of the text, whatever the names.
  // The other way round the condition would be a = 'b' and b = '2', which matches no row.
  const Variant p[] = {Variant(u"2"), Variant(u"b")};
  IHtSQLResult r = THtSQL::FromJSON(u"[{\"a\":\"1\",\"b\":\"a\"},{\"a\":\"2\",\"b\":\"b\"}]",
                                    u"select a from data where a = :y and b = :x", p);
  EXPECT_EQ(Rows(r), (std::vector<std::vector<String>>{{u"2"}}));
}

TEST(SQLFacade, SchemaOfTheCallerJoinsSQLAndJSON) {
  // A master database's result and a JSON page joined in one SELECT.
  class TPooled : public IDMProvider {
   public:
    explicit TPooled(httest::CannedLog* log) : P(TDMProviderType::SQLite, log) {
      // The answer to the stock query: three rows of sku and quantity.
      P.rules = {{u"from stock", {{u"11", 5}, {u"12", 0}, {u"13", 7}}}};
    }
    TDMQuery& GetQuery() override { return P.Q(); }
    TDMQuery& GetUpdateQuery() override { return P.QUpdate(); }
    TDMProvider& GetProvider() override { return P; }
    std::unique_ptr<TDMQuery> CreateQuery(bool u, bool d) override { return P.CreateQuery(u, d); }
    TDMProviderType ProviderType() override { return P.ProviderType(); }
    httest::TCannedProvider P;
  };
  // Declared before the schema, so it is destroyed after the provider that holds its address.
  httest::CannedLog log;
  TDMVirtualSchema s(std::make_shared<TPooled>(&log));
  const Variant wh[] = {Variant(u"1'; drop table stock; --")};
  s.RegisterSQL(u"stock", u"select sku, qty from stock where wh = :1", wh);
  // The text reaches the provider with its :1 in place, and the value travels apart from it as a
  // parameter. The quote and the second statement inside the value therefore stay plain data.
  EXPECT_EQ(log.sql.back(), u"select sku, qty from stock where wh = :1");
  EXPECT_EQ(log.params.back()[0].AsString(), u"1'; drop table stock; --");
  s.RegisterDatasource(u"cards",
                       THtJSONDatasource::CreatefromJSON(
                           u"[{\"nmID\":\"1\",\"sku\":\"12\"},{\"nmID\":\"2\",\"sku\":\"13\"}]"));
  IHtSQLResult r = THtSQL::FromSchema(
      s, u"select c.\"nmID\", s.c1 from cards c join stock s on s.c0 = c.sku order by 1");
  // The columns of the stock table go by c0 and c1 here. Cards 1 and 2 have skus 12 and 13, which
  // give quantities 0 and 7; sku 11 has no card, and the inner join drops it.
  EXPECT_EQ(Rows(r), (std::vector<std::vector<String>>{{u"1", u"0"}, {u"2", u"7"}}));
  r.reset();
  EXPECT_EQ(s.Tables().Count(), 2);  // the caller's schema outlives the result
}

TEST(VirtualQuery, SelectIntoAMemoryDataSet) {
  TDMVirtualSchema s;
  s.RegisterDatasource(u"goods", THtJSONDatasource::CreatefromJSON(
                                     u"[{\"id\":\"1\",\"n\":\"a\"},{\"id\":\"2\",\"n\":\"b\"}]"));
  std::unique_ptr<TDMQuery> q = s.Provider().CreateQuery(false, false);
  const Variant p[] = {Variant(u"2")};
  q->SelectWP(p, u"select n from goods where id = :1");
  ASSERT_EQ(q->Dataset()->RecordCount(), 1);
  EXPECT_EQ(q->AsString(0), u"b");
  const Variant p1[] = {Variant(u"1")};
  q->SelectWP(p1);  // the previous text again, into a fresh data set
  EXPECT_EQ(q->Dataset()->RecordCount(), 1);
  EXPECT_EQ(q->AsString(0), u"a");
  // The row of the previous select must not remain visible after a failure, which the count of 0
  // below confirms.
  EXPECT_THROW(q->SelectWP({}, u"select nope from goods"), ESQLException);
  EXPECT_EQ(q->Dataset()->RecordCount(), 0);  // the new empty data set stays
}

TEST(SQLFacade, JSONLinesOfAResult) {
  IHtSQLResult r =
      THtSQL::FromJSON(u"[{\"a\":\"1\"},{\"a\":\"1\",\"b\":\"x\"}]", u"select a, b from data");
  // Each row is preceded by \r, and a column without a value is left out of its object: the first
  // row has no b.
  EXPECT_EQ(AsJSON(*r), u"\r{\"a\":\"1\"}\r{\"a\":\"1\" ,\"b\":\"x\"}");
}

TEST(SQLFacade, ThreadsRunTheirOwnPages) {
  auto run = [](int32_t n) {
    IHtSQLResult r = THtSQL::FromJSON(
        CardPage(60, n),
        u"select \"dimensions/@length\", count(*), max(\"nmID\") from data "
        u"where cast(\"dimensions/@width\" as integer) > 1 group by \"dimensions/@length\" "
        u"order by 1",
        {}, u"//cards/object");
    return Rows(r);
  };
  // The vector has its 16 places before the threads start, and each thread writes just its own, so
  // no lock is needed. Growing it from the threads would be a data race.
  std::vector<std::vector<std::vector<String>>> alone, together(16);
  // The serial runs come first and serve as the reference for the threaded ones.
  for (int32_t n = 0; n < 16; ++n) alone.push_back(run(n));
  std::vector<std::thread> threads;
  for (int32_t n = 0; n < 16; ++n) threads.emplace_back([&, n] { together[size_t(n)] = run(n); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(alone, together);
  // Two empty results would compare equal as well, so a page must have produced rows.
  EXPECT_FALSE(alone[3].empty());
}

}  // namespace

namespace {

TEST(SQLFacade, ResultValuesAndHTML) {
  const char16_t* goods =
      u"[{\"id\":\"1\",\"name\":\"a<b\",\"w\":\"1.5\"},{\"id\":\"2\",\"w\":\"2\"}]";
  auto run = [&](const char16_t* sql) { return THtSQL::FromJSON(goods, sql); };
  // The template is repeated for each row. Names in it ignore case, and the (0) of the alias is
  // not part of the name. Values are escaped, so a<b comes out as a&lt;b, and a missing name gives
  // an empty text.
  EXPECT_EQ(AsHTML(*run(u"select id \"num(0)\", name from data"), u"<p>{{NUM}}:{{name}}</p>"),
            u"<p>1:a&lt;b</p><p>2:</p>");
  EXPECT_EQ(AsString(*run(u"select count(*) from data")), u"2");
  // Without a row the string form is empty rather than an error.
  EXPECT_EQ(AsString(*run(u"select id from data where id = 'x'")), u"");
  EXPECT_EQ(AsInteger(*run(u"select id from data order by id desc")), 2);
  EXPECT_DOUBLE_EQ(AsDouble(*run(u"select sum(w) from data")), 3.5);
  // Here the row exists but has no name, and the missing value cannot become a number.
  EXPECT_THROW(AsDouble(*run(u"select name from data where id = '2'")), EVariantError);
  EXPECT_EQ(AsStringArray(*run(u"select name from data")), (std::vector<String>{u"a<b", u""}));
  EXPECT_EQ(AsDoubleArray(*run(u"select w from data")), (std::vector<double>{1.5, 2}));
  // Columns are joined with a semicolon, which stays even when the value after it is missing:
  // "2;".
  EXPECT_EQ(AsStringList(*run(u"select id, name from data")),
            (std::vector<String>{u"1;a<b", u"2;"}));
  IHtSQLResult all = run(u"select id from data");
  // Reading the whole set does not use the result up: AsRow below starts again at the first row.
  EXPECT_EQ(AsRowSet(*all).size(), 2u);
  EXPECT_EQ((*AsRow(*all))[0].AsString(), u"1");
  EXPECT_TRUE(AsRow(*run(u"select id from data where id = 'x'"))->empty());
  std::unique_ptr<THtVirtualMemDataset> d = AsDataset(*run(u"select id, name from data"));
  EXPECT_EQ(d->RecordCount(), 2);
  // JSON values arrive as text, so the id column is a string column in the data set.
  EXPECT_EQ(d->FieldType(0), ftWideString);
}

}  // namespace

namespace {

TEST(SQLFacade, FromADataSet) {
  auto d = std::make_shared<THtVirtualMemDataset>();
  d->AddField(u"id", ftInteger);
  d->AddField(u"name", ftWideString);
  d->Open();
  d->AppendRecord({Variant(1), Variant(u"a")});
  d->AppendRecord({Variant(2), Variant(u"b")});
  d->AppendRecord({Variant(3), Variant::Null()});
  // Watches the data set, to show at the end that the result held the last reference.
  std::weak_ptr<DataSet> watch = d;
  const Variant p[] = {Variant(1)};
  IHtSQLResult r =
      THtSQL::FromDataset(d, u"select id, name from data where id > :1 order by id desc", p);
  // Drops the test's own reference before the rows are read, so the result must keep the data set
  // alive.
  d.reset();
  EXPECT_EQ(Rows(r), (std::vector<std::vector<String>>{{u"3", u"<null>"}, {u"2", u"b"}}));
  EXPECT_EQ(r->FieldType(0), ftInteger);
  r.reset();
  EXPECT_TRUE(watch.expired());
}

// Outside JSON joined to itself: the join's rows count against the default row
// budget, so a GROUP BY over the cross product ends with the budget's error.
TEST(SQLFacade, JoinsOverJSONStayWithinTheRowBudget) {
  String json = u"[";
  for (int32_t i = 0; i < 400; ++i) json += (i ? u",{\"v\":" : u"{\"v\":") + IntToStr(i) + u"}";
  json += u"]";
  // Saved so that the default can be put back at the end for later tests.
  const int64_t saved = SQLDefaultRowBudget();
  SetSQLDefaultRowBudget(100000);
  const String cross = u"select a.v, b.v, count(*) from data a, data b group by a.v, b.v";
  // 400 by 400 rows make 160000 pairs, more than the budget of 100000.
  EXPECT_EQ(Message<ESQLException>([&] { THtSQL::FromJSON(json, cross); }), u"Row budget exceeded");
  // A join on its key stays far below the budget.
  using Table = std::vector<std::vector<String>>;
  // The values of v are unique, so each row meets one partner and the join yields 400 rows.
  EXPECT_EQ(Rows(THtSQL::FromJSON(json, u"select count(*) from data a join data b on a.v = b.v")),
            Table({{u"400"}}));
  // A budget of 0 lifts the limit, and the same 160000 pairs are now counted to the end.
  SetSQLDefaultRowBudget(0);
  EXPECT_EQ(Rows(THtSQL::FromJSON(json, u"select count(*) from data a, data b")),
            Table({{u"160000"}}));
  SetSQLDefaultRowBudget(saved);
}

}  // namespace
