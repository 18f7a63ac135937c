// Query exports (JSON, data packets, row lists) and the XML insert and update
// statements, over a query whose data set is held in memory and which logs the
// statements it is given.
#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "core/xml_json/xml_node.h"
#include "sql/schema/dm_query_export.h"
#include "sql/schema/dm_schema.h"
#include "sql/sources/mem_dataset.h"

namespace {

using namespace ht;

// Stands in for a database query: exports read the rows of Data, while statements end up in FSQL,
// Log and Params without touching Data. The base class gets a null provider, so a test must stay
// with the members overridden here or with calls that need no provider.
class TMemQuery : public TDMQuery {
 public:
  TMemQuery() : TDMQuery(nullptr) {}
  DataSet* Dataset() override { return &Data; }
  String SQL() const override { return FSQL; }
  void SetSQL(const String& s) override { FSQL = s; }
  TDMQuery& ExecWP(std::span<const Variant> P, const String& ASQL) override {
    // An empty ASQL means that the text set earlier through SetSQL is run again.
    if (!ASQL.empty()) FSQL = ASQL;
    Log.push_back(u"exec " + FSQL);
    // The values are copied because the span only refers to the caller's storage, and the tests
    // look at them after the call has returned.
    Params.assign(P.begin(), P.end());
    return *this;
  }
  TDMQuery& SelectWP(std::span<const Variant> P, const String& ASQL) override {
    ExecWP(P, ASQL);
    // ExecWP has just added an "exec" entry; it is overwritten so that one call leaves one entry.
    // The first word of the entry then tells whether a statement was run for its result or not.
    Log.back() = u"select " + FSQL;
    return *this;
  }
  THtVirtualMemDataset Data;
  std::vector<String> Log;
  std::vector<Variant> Params;

 private:
  String FSQL;
};

// Builds the data set in the order it needs: fields first, then Open, then the rows, then back to
// the first row, where the exports expect to begin.
void Fill(TMemQuery& q, std::vector<std::pair<String, TFieldType>> fields,
          std::vector<std::vector<Variant>> rows) {
  // The field "name" gets a display label that differs from its name, so a test can tell which of
  // the two an export uses.
  for (auto& [n, t] : fields) q.Data.AddField(n, t, 0, n == u"name" ? u"Product Name" : n);
  q.Data.Open();
  for (auto& r : rows) q.Data.AppendRecord(r);
  q.Data.First();
}

// Three rows that cover the ways a cell can be empty. Row 1 is full, row 2 has an empty text,
// nulls, a time without a date and a zero date, and row 3 has a zero date and time and a null
// date. Dates count days from 1899-12-30, so 45000.25 is 2023-03-15 and a quarter of a day,
// 06:00:00.
void Goods(TMemQuery& q) {
  Fill(q,
       {{u"id", ftInteger},
        {u"name", ftWideString},
        {u"price", ftFloat},
        {u"made", ftDateTime},
        {u"day", ftDate},
        {u"q\"k", ftWideString}},
       {{1, u"Box \"A\"", 2.5, Variant::FromDate(45000.25), Variant::FromDate(45000), u"x"},
        {2, u"", Variant::Null(), Variant::FromDate(0.5), Variant::FromDate(0), Variant::Null()},
        {3, u"Bag", 1.0 / 3, Variant::FromDate(0), Variant::Null(), u"z"}});
}

TEST(DMQueryExport, JSONWalks) {
  TMemQuery q;
  Goods(q);
  // Nulls are written as null, but an empty text and a zero date lose their key. Row 2 therefore
  // has no "name" and no "day", though it keeps "price":null. Its made value 0.5 has no whole days
  // and comes out as the time 12:00:00.
  EXPECT_EQ(AsJSON(q, 2),
            u"[{\"id\":1,\"name\":\"Box \\\"A\\\"\",\"price\":2.5,\"made\":\"2023-03-15 "
            u"06:00:00\",\"day\":\"2023-03-15\",\"q\\\"k\":\"x\"},{\"id\":2,\"price\":null,"
            u"\"made\":\"12:00:00\",\"q\\\"k\":null}]");
  // Left on the row after the last one exported: the third.
  EXPECT_EQ(q.Data.RecNo(), 3);
  // Limit 0 means one object without brackets for the current row, followed by a step forward.
  // Here that is the third row, so the data set then stands at its end.
  EXPECT_EQ(AsJSON(q, 0),
            u"{\"id\":3,\"name\":\"Bag\",\"price\":0.333333333333333,\"day\":null,\"q\\\"k\":"
            u"\"z\"}");
  EXPECT_TRUE(q.Data.Eof());
  // With no current row, limit 0 gives an empty text, while a positive limit on an empty data set
  // still gives a valid array, "[]".
  EXPECT_EQ(AsJSON(q, 0), u"");
  TMemQuery empty;
  Fill(empty, {{u"a", ftInteger}}, {});
  EXPECT_EQ(AsJSON(empty, 5), u"[]");
  EXPECT_EQ(AsJSON(empty, 0), u"");
}

TEST(DMQueryExport, DatapacketAndRowData) {
  TMemQuery q;
  Goods(q);
  q.Data.Next();  // AsXML starts from the first row anyway
  // For AsXML limit 0 means the whole data set, unlike AsJSON, where it means the current row.
  auto p = AsXML(q, 0);
  // The caption is the display label, and the name is the field name in upper case made fit for
  // XML, so q"k becomes Q_K. Nulls, empty texts and zero dates all leave their attribute out,
  // which is why the second R has just ID and MADE.
  EXPECT_EQ(p->XML(),
            u"<DATAPACKET><METADATA><FIELDS><FIELD caption=\"id\" name=\"ID\" type=\"integer\"/>"
            u"<FIELD caption=\"Product Name\" name=\"NAME\" type=\"string\"/>"
            u"<FIELD caption=\"price\" name=\"PRICE\" type=\"float\"/>"
            u"<FIELD caption=\"made\" name=\"MADE\" type=\"datetime\"/>"
            u"<FIELD caption=\"day\" name=\"DAY\" type=\"date\"/>"
            u"<FIELD caption=\"q&quot;k\" name=\"Q_K\" type=\"string\"/></FIELDS></METADATA>"
            u"<ROWDATA><R DAY=\"2023-03-15\" ID=\"1\" MADE=\"2023-03-15 06:00:00\" "
            u"NAME=\"Box &quot;A&quot;\" PRICE=\"2.5\" Q_K=\"x\"/>"
            u"<R ID=\"2\" MADE=\"12:00:00\"/><R ID=\"3\" NAME=\"Bag\" "
            u"PRICE=\"0.333333333333333\" Q_K=\"z\"/></ROWDATA></DATAPACKET>");
  EXPECT_TRUE(q.Data.Eof());
  // The true argument gives the lower-case names seen here, and the false one further down gives
  // NAME. Limit 1 starts again at the first row although the cursor was at the end, and stops on
  // row 2.
  auto r = AsRowData(q, 1, true);
  EXPECT_EQ(r->XML(),
            u"<rowdata><R day=\"2023-03-15\" id=\"1\" made=\"2023-03-15 06:00:00\" "
            u"name=\"Box &quot;A&quot;\" price=\"2.5\" q_k=\"x\"/></rowdata>");
  EXPECT_EQ(q.Data.RecNo(), 2);
  EXPECT_EQ(AsRowData(q, 0, false)->NodebyName(u"R")->GetAttribute(u"NAME"), u"Box \"A\"");
}

// A date is dropped only when the value has no whole days. For a negative value the fraction still
// counts forward from midnight: -700.5 is 700 days before 1899-12-30, that is 1898-01-29, at
// 12:00:00.
TEST(DMQueryExport, DateTimesBeforeDayTenThousandKeepTheirDate) {
  TMemQuery q;
  Fill(q, {{u"t", ftDateTime}},
       {{Variant::FromDate(9000.75)}, {Variant::FromDate(-700.5)}, {Variant::FromDate(0.25)}});
  EXPECT_EQ(AsRowData(q, 0, true)->XML(),
            u"<rowdata><R t=\"1924-08-21 18:00:00\"/><R t=\"1898-01-29 12:00:00\"/>"
            u"<R t=\"06:00:00\"/></rowdata>");
}

TEST(DMQueryExport, ToXMLCopiesTheCurrentRow) {
  TMemQuery q;
  Goods(q);
  q.Data.Next();
  auto n = THtXMLNode::Create(u"<row keep=\"1\"/>");
  // The current row is row 2. Its null price adds no attribute, but its empty name does, unlike in
  // AsXML and AsRowData. Attributes already on the node stay.
  ToXML(q, *n);
  EXPECT_EQ(n->GetAttribute(u"id"), u"2");
  EXPECT_FALSE(n->HasAttribute(u"price"));
  EXPECT_EQ(n->GetAttribute(u"keep"), u"1");
  EXPECT_TRUE(n->HasAttribute(u"name"));
}

// A schema without a provider whose tables cover the three key shapes: goods has a one-column key,
// lines a two-column key and log none. The fields of goods differ in type so that conversion can
// be checked, and "unit price" has to be quoted. The two pointers refer to tables registered in s
// and are usable as long as s lives.
struct GoodsSchema {
  TDMSchema s;
  TDMTable* goods;
  TDMTable* lines;
  GoodsSchema() {
    goods = TDMTable::Create(u"goods", u"", &s);
    TDMField* id = goods->AddFieldObject(u"id", ftInteger);
    goods->AddFieldObject(u"name", ftString, 40);
    goods->AddFieldObject(u"price", ftFloat);
    goods->AddFieldObject(u"made", ftDate);
    goods->AddFieldObject(u"at", ftDateTime);
    goods->AddFieldObject(u"big", ftLargeint);
    goods->AddFieldObject(u"unit price", ftFloat);
    auto pk = std::make_unique<TDMIndex>(goods, u"PK_goods");
    // The key's field is added before the index moves into the table, since pk is empty
    // afterwards.
    pk->Fields().Add(id);
    goods->SetPrimaryKey(std::move(pk));
    lines = TDMTable::Create(u"lines", u"", &s);
    TDMField* a = lines->AddFieldObject(u"order_id", ftInteger);
    TDMField* b = lines->AddFieldObject(u"line", ftInteger);
    lines->AddFieldObject(u"qty", ftInteger);
    auto pk2 = std::make_unique<TDMIndex>(lines, u"PK_lines");
    pk2->Fields().Add(a);
    pk2->Fields().Add(b);
    lines->SetPrimaryKey(std::move(pk2));
    TDMTable::Create(u"log", u"", &s)->AddFieldObject(u"text", ftString, 10);
  }
};

TEST(DMQueryExport, InsertXML) {
  GoodsSchema g;
  TMemQuery q;
  // Attribute names are matched with regard to case: "Id" is not the column id and is left out,
  // just like "other".
  auto n = THtXMLNode::Create(u"<r name=\"Box\" price=\"2.5\" other=\"x\" Id=\"7\"/>");
  EXPECT_EQ(&InsertXML(q, u"goods", *n, g.s, false), &q);
  EXPECT_EQ(q.Log.back(), u"exec insert into \"goods\"(name,price) values (:0,:1)");
  ASSERT_EQ(q.Params.size(), 2u);
  // The types of the parameters come from the table's fields, not from the look of the text.
  EXPECT_EQ(q.Params[0].VarType(), varUString);
  EXPECT_EQ(q.Params[1].VarType(), varDouble);
  EXPECT_EQ(q.Params[1].AsDouble(), 2.5);

  // Every decimal of a number counts.
  auto exact = THtXMLNode::Create(u"<r price=\"0.123456789012\"/>");
  InsertXML(q, u"goods", *exact, g.s, false);
  EXPECT_EQ(q.Params[0].AsDouble(), 0.123456789012);
  // The attribute unit_price must not be taken for the column "unit price". The real name has a
  // space, which XML text cannot hold in a name, so it is set on the node directly. The value of
  // big is 2^53 + 1, which a double cannot hold, so it shows that the number is read as an
  // integer.
  auto all = THtXMLNode::Create(
      u"<r id=\"7\" made=\"2023-03-15\" at=\"2023-03-15 06:00:00\" big=\"9007199254740993\" "
      u"unit_price=\"1\"/>");
  all->SetAttr(u"unit price", u"1.25");
  InsertXML(q, u"goods", *all, g.s, true);
  // With a returned key the statement ends in "returning id" and is run as a select, because the
  // key comes back as a result row.
  EXPECT_EQ(q.Log.back(),
            u"select insert into \"goods\"(id,made,at,big,\"unit price\") values "
            u"(:0,:1,:2,:3,:4) returning id");
  EXPECT_EQ(q.Params[0].VarType(), varInteger);
  EXPECT_EQ(q.Params[1].AsDateTime(), 45000);
  EXPECT_EQ(q.Params[2].AsDateTime(), 45000.25);
  EXPECT_EQ(q.Params[3].AsInt64(), 9007199254740993);
  // ReturnKey without a primary key: the plain insert.
  auto t = THtXMLNode::Create(u"<r text=\"a\"/>");
  InsertXML(q, u"log", *t, g.s, true);
  EXPECT_EQ(q.Log.back(), u"exec insert into \"log\"(\"text\") values (:0)");
}

TEST(DMQueryExport, UpdateXML) {
  GoodsSchema g;
  TMemQuery q;
  auto n = THtXMLNode::Create(u"<r id=\"7\" name=\"Box\"/>");
  EXPECT_EQ(&UpdateXML(q, u"goods", *n, g.s), &q);
  // The key column goes into the condition and not into the set list. The set values are numbered
  // first, so the name is :0 and the key :1.
  EXPECT_EQ(q.Log.back(), u"exec update \"goods\" set name=:0 where id=:1");
  ASSERT_EQ(q.Params.size(), 2u);
  EXPECT_EQ(q.Params[0].AsString(), u"Box");
  EXPECT_EQ(q.Params[1].VarType(), varInteger);
  EXPECT_EQ(q.Params[1].AsInteger(), 7);
  // A two-column key: both key columns are set too, and both conditions joined.
  auto l = THtXMLNode::Create(u"<r order_id=\"1\" line=\"2\" qty=\"5\"/>");
  UpdateXML(q, u"lines", *l, g.s);
  // The set list takes :0 to :2 and the conditions take :3 and :4. The two key values are thus
  // passed twice, which makes five parameters for three attributes.
  EXPECT_EQ(q.Log.back(),
            u"exec update \"lines\" set order_id=:0,line=:1,qty=:2 where order_id=:3 and "
            u"line=:4");
  EXPECT_EQ(q.Params.size(), 5u);
}

TEST(DMQueryExport, StatementErrors) {
  GoodsSchema g;
  TMemQuery q;
  // Each case names the exact message. An attribute that differs in case counts as no field value,
  // a key alone leaves an update nothing to set, and an empty key value is treated like an absent
  // one.
  struct Case {
    const char16_t* table;
    const char16_t* node;
    bool update;
    const char16_t* message;
  } cases[] = {
      {u"goods", u"<r/>", false, u"Node has no attributes"},
      {u"goods", u"<r/>", true, u"Node has no attributes"},
      {u"goods", u"<r Name=\"x\"/>", false, u"Node has no field values"},
      {u"goods", u"<r id=\"1\"/>", true, u"Node has no field values"},
      {u"log", u"<r text=\"a\"/>", true, u"Table log has no primary key"},
      {u"goods", u"<r name=\"a\"/>", true,
       u"No value passed for primary key field id of table goods"},
      {u"goods", u"<r name=\"a\" id=\"\"/>", true,
       u"No value passed for primary key field id of table goods"},
      {u"lines", u"<r qty=\"1\" order_id=\"1\"/>", true,
       u"No value passed for primary key field line of table lines"},
  };
  for (const Case& c : cases) {
    auto n = THtXMLNode::Create(c.node);
    try {
      if (c.update)
        UpdateXML(q, c.table, *n, g.s);
      else
        InsertXML(q, c.table, *n, g.s, false);
      // Reached only if the statement was accepted, which is a failure for these nodes.
      ADD_FAILURE() << StringToUtf8(c.node);
    } catch (const EDMException& e) {
      EXPECT_EQ(e.Message(), c.message) << StringToUtf8(c.node);
    }
  }
  // A text that does not fit its field's type must raise an error and not turn into zero or a
  // partly read number. Decimal commas, digit grouping, day-first dates, hour 25 and an exponent
  // in an integer are refused.
  for (const char16_t* bad : {u"<r id=\"x\"/>", u"<r price=\"1,5\"/>", u"<r made=\"15.03.2023\"/>",
                              u"<r at=\"2023-03-15 25:00:00\"/>", u"<r big=\"1e3\"/>",
                              u"<r price=\"NAN\"/>", u"<r price=\"1 000\"/>"}) {
    auto n = THtXMLNode::Create(bad);
    EXPECT_THROW(InsertXML(q, u"goods", *n, g.s, false), EConvertError) << StringToUtf8(bad);
  }
  auto n = THtXMLNode::Create(u"<r a=\"1\"/>");
  EXPECT_THROW(InsertXML(q, u"nothing", *n, g.s, false), EDMException);
}

// XMLSafeName replaces each character that a name cannot hold by one underscore and puts an
// underscore before a digit or hyphen at the start. "1st" becomes "_1st", and an empty name
// becomes "_".
TEST(DMQueryExport, Names) {
  EXPECT_EQ(XMLSafeName(u"unit price"), u"unit_price");
  EXPECT_EQ(XMLSafeName(u"1st"), u"_1st");
  EXPECT_EQ(XMLSafeName(u"a:b<c>"), u"a_b_c_");
  EXPECT_EQ(XMLSafeName(u"-x"), u"_-x");
  EXPECT_EQ(XMLSafeName(u""), u"_");
  EXPECT_EQ(XMLSafeName(u"Имя"), u"Имя");
  EXPECT_TRUE(IsPlainSQLName(u"name"));
  // Letters outside the Latin alphabet count as plain here, whereas TDMSchema::NeedQuote asks for
  // quotes around such a name.
  EXPECT_TRUE(IsPlainSQLName(u"товар_1"));
  for (const char16_t* s : {u"", u"1a", u"a b", u"a\"b", u"select", u"From", u"a-b"})
    EXPECT_FALSE(IsPlainSQLName(s)) << StringToUtf8(s);
  TDMSchema s;
  TDMTable* t = TDMTable::Create(u"we\"ird", u"", &s);
  EXPECT_EQ(QuotedTableName(*t), u"\"we\"\"ird\"");
  TDMTable* u = TDMTable::Create(u"main.goods", u"", &s);
  // The part before the dot stays as it is and the part after it is quoted.
  EXPECT_EQ(QuotedTableName(*u), u"main.\"goods\"");
}

}  // namespace
