/*
 * Checks the exports of a dataset to JSON lines, to a datapacket XML tree, to another dataset and
 * to reflected objects. Table builds an in-memory dataset from field and row lists; a test then
 * runs an export on it and compares exact text or single values. The two card classes are
 * registered for reflection by name and serve as targets for the object export. Cursor position
 * matters in the dataset copy, which begins at the current row, while the JSON export covers the
 * whole set.
 */
#include <gtest/gtest.h>

#include "core/values/format_settings.h"
#include "core/values/reflect.h"
#include "core/xml_json/xml_node.h"
#include "sql/schema/dm_schema.h"
#include "sql/sources/mem_dataset.h"
#include "sql/sources/result_export.h"
#include "sql/sources/xml_datasource.h"

namespace {

using namespace ht;

// Fields are added before Open and rows appended after it. Each row lists its values in field
// order. Only ftString fields get a size, 20, which the copy test later looks for.
THtVirtualMemDataset Table(std::vector<std::pair<String, TFieldType>> fields,
                           std::vector<std::vector<Variant>> rows) {
  THtVirtualMemDataset d;
  for (auto& [n, t] : fields) d.AddField(n, t, t == ftString ? 20 : 0);
  d.Open();
  for (auto& r : rows) d.AppendRecord(r);
  return d;
}

TEST(ResultExport, JSONLines) {
  // A record begins with a carriage return, and a Null field is left out instead of being written
  // as null.
  auto d = Table({{u"a", ftInteger}, {u"b", ftString}}, {{1, Variant::Null()}, {1, u"x"}});
  EXPECT_EQ(DataSetAsJSON(d), u"\r{\"a\":1}\r{\"a\":1 ,\"b\":\"x\"}");
  // The first number needs more than 32 bits. The second, -(2^53) - 1, has no exact double, so a
  // detour through floating point would change its last digit.
  auto big = Table({{u"n", ftLargeint}}, {{int64_t(1) << 40}, {-(int64_t(1) << 53) - 1}});
  EXPECT_EQ(DataSetAsJSON(big), u"\r{\"n\":1099511627776}\r{\"n\":-9007199254740993}");
  // Day 45356 is 2024-03-05; the fraction is the time, so 0.5 is 12:00:00 and .75 is 18:00:00. The
  // smallint is expected in quotes, unlike the integer above, and 1/3 with eight digits.
  auto kinds = Table({{u"f", ftFloat},
                      {u"b", ftBoolean},
                      {u"s", ftSmallint},
                      {u"d", ftDate},
                      {u"t", ftTime},
                      {u"dt", ftTimeStamp},
                      {u"q\"k", ftWideString}},
                     {{0.125, true, 7, Variant::FromDate(45356), Variant::FromDate(0.5),
                       Variant::FromDate(45356.75), u"line\n\"two\""},
                      {1.0 / 3, false, Variant::Null(), Variant::Null(), Variant::Null(),
                       Variant::Null(), Variant::Null()}});
  // Dates keep their fixed form whatever the process's settings.
  FormatSettings saved = DefaultFormatSettings();
  FormatSettings odd = saved;
  odd.DateSeparator = u'/';
  odd.TimeSeparator = u'.';
  SetDefaultFormatSettings(odd);
  const String json = DataSetAsJSON(kinds);
  // The settings are global to the process, so they are put back before anything is compared and
  // later tests see the usual ones.
  SetDefaultFormatSettings(saved);
  EXPECT_EQ(json,
            u"\r{\"f\":0.125 ,\"b\":true ,\"s\":\"7\" ,\"d\":\"2024-03-05\" ,\"t\":\"12:00:00\" "
            u",\"dt\":\"2024-03-05T18:00:00\" ,\"q\\\"k\":\"line\\n\\\"two\\\"\"}"
            u"\r{\"f\":0.33333333 ,\"b\":false}");
  auto empty = Table({{u"a", ftInteger}}, {});
  EXPECT_EQ(DataSetAsJSON(empty), u"");
}

TEST(ResultExport, Datapacket) {
  auto d = Table(
      {{u"id", ftInteger},
       {u"made", ftTimeStamp},
       {u"day", ftDate},
       {u"price", ftCurrency},
       {u"pic", ftBlob},
       {u"name", ftString}},
      {{1, Variant::FromDate(45356.5), Variant::FromDate(45356.5), 2.5, Variant::Null(), u"a<b"},
       {2, Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()}});
  std::unique_ptr<THtXMLNode> p = DataSetAsDatapacket(d);
  // The row's attributes are expected in name order, not field order. The same value 45356.5 keeps
  // its time in the datetime field and loses it in the date field. Nulls give no attribute, so the
  // second row has just its id.
  EXPECT_EQ(p->XML(),
            u"<DATAPACKET><METADATA><FIELDS><FIELD name=\"id\" type=\"integer\"/>"
            u"<FIELD name=\"made\" type=\"datetime\"/><FIELD name=\"day\" type=\"date\"/>"
            u"<FIELD name=\"price\" type=\"float\"/><FIELD name=\"pic\" type=\"blob\"/>"
            u"<FIELD name=\"name\" type=\"string\"/></FIELDS></METADATA><ROWDATA>"
            u"<R day=\"2024-03-05\" id=\"1\" made=\"2024-03-05T12:00:00\" name=\"a&lt;b\" "
            u"price=\"2.5\"/><R id=\"2\"/></ROWDATA></DATAPACKET>");
}

TEST(ResultExport, ToDatasetCopiesFromTheCurrentRow) {
  auto d =
      Table({{u"n", ftInteger}, {u"s", ftString}}, {{1, u"a"}, {2, Variant::Null()}, {3, u"c"}});
  THtVirtualMemDataset copy;
  // This field must be gone after the copy, which replaces the target's structure as well as its
  // rows.
  copy.AddField(u"old", ftFloat);
  d.First();
  d.Next();
  // The source stands on row 2, so rows 2 and 3 are copied. The source ends past its last row,
  // while the copy is left on its first.
  DataSetToDataset(d, copy);
  ASSERT_EQ(copy.FieldCount(), 2);
  EXPECT_EQ(copy.FieldType(1), ftWideString);
  EXPECT_EQ(copy.FieldSize(1), 20);
  EXPECT_EQ(copy.RecordCount(), 2);
  EXPECT_EQ(copy.RecNo(), 1);
  EXPECT_EQ(copy.Value(0).AsInteger(), 2);
  EXPECT_TRUE(copy.Value(1).IsNull());
  DataSetToDataset(d, copy);  // at its end: no rows
  EXPECT_EQ(copy.RecordCount(), 0);
}

}  // namespace

// The initial values matter: a Null or an empty text must leave them as they are, and '-' makes an
// untouched grade visible.
class TCard {
 public:
  virtual ~TCard() = default;
  int32_t nmID = 0;
  int64_t big = 0;
  String title;
  double price = 0;
  bool active = false;
  Char grade = u'-';
};
HT_REFLECT_CLASS(TCard, void) {
  c.Field(u"nmID", &TCard::nmID);
  c.Field(u"big", &TCard::big);
  c.Field(u"title", &TCard::title);
  c.Field(u"price", &TCard::price);
  c.Field(u"active", &TCard::active);
  c.Field(u"grade", &TCard::grade);
}

// The setter multiplies by ten, so the stored id shows which way a value came in: 7 becomes 70
// through the property and would stay 7 if written straight to the member.
class TCardObject {
 public:
  virtual ~TCardObject() = default;
  int32_t id = 0;
  String title;
  int32_t Id() const { return id; }
  void SetId(int32_t v) { id = v * 10; }
};
HT_REFLECT_CLASS(TCardObject, void) {
  c.Property(u"nmID", &TCardObject::Id, &TCardObject::SetId);
  c.Field(u"title", &TCardObject::title);
}

namespace {

TEST(ResultExport, Unserialize) {
  // Price, active and grade arrive as text and must be converted to the member's type: "2.5" to a
  // double, "TRUE" to true, "no" to false.
  auto d = Table({{u"nmID", ftInteger},
                  {u"big", ftLargeint},
                  {u"title", ftString},
                  {u"price", ftString},
                  {u"active", ftString},
                  {u"grade", ftString}},
                 {{7, int64_t(1) << 40, u"t1", u"2.5", u"TRUE", u"A"},
                  {8, Variant::Null(), Variant::Null(), Variant::Null(), u"no", u""}});
  std::vector<std::unique_ptr<TCard>> cards;
  // The callback is asked for one object per row. The vector owns the objects through pointers, so
  // their addresses hold when it grows.
  DataSetUnserialize(d, [&] {
    cards.push_back(std::make_unique<TCard>());
    return Reflect::ObjectOf(cards.back().get());
  });
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->nmID, 7);
  EXPECT_EQ(cards[0]->big, int64_t(1) << 40);
  EXPECT_EQ(cards[0]->title, u"t1");
  EXPECT_EQ(cards[0]->price, 2.5);
  EXPECT_TRUE(cards[0]->active);
  EXPECT_EQ(cards[0]->grade, u'A');
  EXPECT_EQ(cards[1]->nmID, 8);
  EXPECT_EQ(cards[1]->big, 0);  // Null leaves the member
  EXPECT_FALSE(cards[1]->active);
  EXPECT_EQ(cards[1]->grade, u'-');  // an empty text leaves a character

  std::vector<std::unique_ptr<TCardObject>> made;
  auto create = [&] {
    made.push_back(std::make_unique<TCardObject>());
    return Reflect::ObjectOf(made.back().get());
  };
  auto two =
      Table({{u"nmID", ftInteger}, {u"title", ftString}}, {{7, u"t1"}, {8, Variant::Null()}});
  DataSetUnserialize(two, create);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->id, 70);  // through the property
  EXPECT_EQ(made[0]->title, u"t1");
  EXPECT_EQ(made[1]->id, 80);
  // This dataset has a field, big, that TCardObject does not register. The export must throw and
  // name both, not skip the field.
  try {
    DataSetUnserialize(d, create);
    ADD_FAILURE();
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"Field/Proprty big not found in class TCardObject");
  }
  // Drops the objects of the earlier calls, so that an empty vector below proves the callback was
  // not run.
  made.clear();
  auto none = Table({{u"nmID", ftInteger}}, {});
  DataSetUnserialize(none, create);
  EXPECT_TRUE(made.empty());  // never called without rows
}

}  // namespace

namespace {

// A row source exported through the DataSet cursor: only the rows it walks,
// values as it reads them.
TEST(ResultExport, RowSourceAsDataSet) {
  auto src =
      THtJSONDatasource::CreatefromJSON(u"[{\"a\":\"1\",\"b\":\"x\"},{\"a\":\"2\"},{\"b\":\"z\"}]");
  DatasourceDataSet d(*src);
  // The second object lacks b and the third lacks a; a missing member reads as Null and is left
  // out.
  EXPECT_EQ(DataSetAsJSON(d), u"\r{\"a\":\"1\" ,\"b\":\"x\"}\r{\"a\":\"2\"}\r{\"b\":\"z\"}");
  // The export leaves the cursor at the end, where RecNo is 0; rows themselves count from 1.
  EXPECT_TRUE(d.Eof());
  EXPECT_EQ(d.RecNo(), 0);
  d.SetRecNo(2);
  EXPECT_EQ(d.RecNo(), 2);
  EXPECT_EQ(d.Value(0).AsString(), u"2");
  EXPECT_TRUE(d.Value(1).IsNull());
  d.SetRecNo(9);  // outside: nothing changes
  EXPECT_EQ(d.RecNo(), 2);
  THtVirtualMemDataset copy;
  // The cursor is on row 2 of 3, hence two records.
  DataSetToDataset(d, copy);  // from the current row on
  EXPECT_EQ(copy.RecordCount(), 2);
  // Stepping back is refused, although SetRecNo above did move back from the end.
  EXPECT_THROW(d.Prior(), EDMException);
}

}  // namespace
