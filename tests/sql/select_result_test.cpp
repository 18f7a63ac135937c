// The query result: walking, streaming, display columns, positions, clones.
#include <gtest/gtest.h>

#include "select_test_util.h"

namespace {

using namespace ht;
using selecttest::Db;
using selecttest::Lines;

// Row i holds v = i and s = "r" followed by i, in rising order, so the tests can tell the expected
// rows from n alone: Numbers(4) gives v 0 to 3 and s "r0" to "r3".
Db Numbers(int n) {
  Db db;
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < n; ++i) rows.push_back({Variant(int32_t(i)), Variant(u"r" + IntToStr(i))});
  db.Table(u"n", {{u"v", ftInteger}, {u"s", ftWideString}}, rows);
  return db;
}

TEST(SelectResult, CallbackReturningFalseAtOnceIsCalledOnce) {
  Db db = Numbers(5);
  // Stopping early must work both when rows are fetched during the walk and when they are all held
  // beforehand; in either case the position stays on the first row.
  for (bool streaming : {true, false}) {
    IHtSQLResult r = db.Run(u"select v from n", streaming);
    int calls = 0;
    r->ForEach([&](std::span<const Variant>) {
      ++calls;
      return false;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->Row(), 0);
  }
  IHtSQLResult empty = db.Run(u"select v from n where v > 100");
  int calls = 0;
  empty->ForEach([&](std::span<const Variant>) { return ++calls, true; });
  EXPECT_EQ(calls, 0);
}

TEST(SelectResult, FieldReadInPlaceIsTheFieldValue) {
  auto data = std::make_shared<THtSQLData>();
  data->AddField(u"a", ftInteger, 0);
  data->AddField(u"b", ftWideString, 0);
  data->SetValue(0, 0, Variant(int32_t(7)));
  data->SetValue(0, 1, Variant(u"x"));
  data->SetValue(1, 0, Variant(int32_t(8)));  // a short row: b reads as Null
  THtSQLResult r(data);
  // Two rows and two columns exist, so -1 and 2 lie just outside on each side. Of the 16 pairs
  // four are inside, one of them the unset b of the short row; for the others FieldRef must still
  // return a pointer, to a value that agrees with GetFieldValue.
  for (int32_t row : {-1, 0, 1, 2})
    for (int32_t col : {-1, 0, 1, 2}) {
      r.SetRow(row);
      Variant v;
      r.GetFieldValue(col, v);
      const Variant* p = r.FieldRef(col);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->VarType(), v.VarType()) << row << " " << col;
      EXPECT_TRUE(SQLValuesSame(*p, v) || (p->IsNull() && v.IsNull())) << row << " " << col;
    }
  // The loop left the position at row 2, past the data, so it is set back before the text is read.
  r.SetRow(0);
  EXPECT_EQ(r.FieldRef(1)->AsString(), u"x");
}

TEST(SelectResult, StreamingWalkKeepsOneRow) {
  Db db = Numbers(6);
  IHtSQLResult r = db.Run(u"select v, s from n where v <> 2");
  EXPECT_TRUE(r->Query->Unidirectional());
  std::vector<int> seen;
  r->ForEach([&](std::span<const Variant> row) {
    seen.push_back(row[0].AsInteger());
    // The row in hand is replaced in slot 0 as the walk goes on, so Row() is no count of rows
    // passed, and a caller who needs a value later must copy it out, as seen does.
    EXPECT_EQ(r->Row(), 0);
    EXPECT_EQ(r->RecordCount(), 1);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 3, 4, 5}));
  // Read once: a second walk sees the last row fetched only.
  int again = 0;
  r->ForEach([&](std::span<const Variant>) { return ++again, true; });
  EXPECT_EQ(again, 1);
  // A materialised result can be walked again.
  IHtSQLResult m = db.Run(u"select v from n order by v desc");
  EXPECT_FALSE(m->Query->Unidirectional());
  for (int pass = 0; pass < 2; ++pass) {
    int count = 0;
    m->ForEach([&](std::span<const Variant>) { return ++count, true; });
    EXPECT_EQ(count, 6);
  }
}

TEST(SelectResult, FetchAllMaterialisesAStream) {
  Db db = Numbers(4);
  IHtSQLResult r = db.Run(u"select v from n");
  // Fetching everything before the walk turns the one-row stream into four held rows, which is why
  // RecordCount is already 4 before ForEach runs.
  r->Query->FetchAll();
  EXPECT_EQ(r->RecordCount(), 4);
  std::vector<int> seen;
  r->ForEach(
      [&](std::span<const Variant> row) { return seen.push_back(row[0].AsInteger()), true; });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST(SelectResult, FilterAndEnumerator) {
  Db db = Numbers(6);
  IHtSQLResult r = db.Run(u"select v from n order by v");
  // The filter reads the row on which the result currently stands, so it takes no row number; here
  // it keeps the odd values 1, 3 and 5 of 0 to 5.
  r->Filter = [](THtSQLResult& s) {
    Variant v;
    s.GetFieldValue(0, v);
    return v.AsInteger() % 2 == 1;
  };
  std::vector<int> seen;
  r->ForEach(
      [&](std::span<const Variant> row) { return seen.push_back(row[0].AsInteger()), true; });
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 5}));
  // With every row refused, First finds nowhere to stop and ends at Eof.
  r->Filter = [](THtSQLResult&) { return false; };
  r->First();
  EXPECT_TRUE(r->Eof());
  r->Filter = nullptr;
  r->First();
  THtSQLResultEnumerator e(r);
  int count = 0;
  // MoveNext comes before the first Current, and the first call yields row 0, not row 1.
  while (e.MoveNext()) {
    EXPECT_EQ(e.Current()[0].AsInteger(), count);
    ++count;
  }
  EXPECT_EQ(count, 6);
}

TEST(SelectResult, DisplayColumns) {
  THtSQLResult r;
  THtSQLData& d = r.SQLData();
  for (const char16_t* n : {u"_id", u"price(0.00)", u"<descr>", u"note+", u"x_template",
                            u"ROW_STYLE", u"count(*)", u"name", u"name_template", u"a(b(c))"})
    d.AddField(n, ftWideString, 0);
  r.BuildColumns();
  // Ten fields give six columns: _id, x_template, ROW_STYLE and name_template get none of their
  // own. x_template is left out even though there is no field x for it to serve.
  ASSERT_EQ(r.Columns.size(), 6u);
  EXPECT_EQ(r.Columns[0].Name, u"price");
  EXPECT_EQ(r.Columns[0].Format, u"0.00");
  // FieldIndex counts the fields, hidden ones included: price is column 0 but field 1, after _id.
  EXPECT_EQ(r.Columns[0].FieldIndex, 1);
  EXPECT_EQ(r.Columns[1].Name, u"descr");
  EXPECT_TRUE(r.Columns[1].isHTML);
  EXPECT_EQ(r.Columns[2].Name, u"note");
  EXPECT_TRUE(r.Columns[2].IsMultiline);
  EXPECT_EQ(r.Columns[3].Name, u"count");
  // The star in parentheses is dropped from the name but is not taken as a format, unlike the 0.00
  // of price.
  EXPECT_EQ(r.Columns[3].Format, u"");
  EXPECT_EQ(r.Columns[4].Name, u"name");
  EXPECT_EQ(r.Columns[4].TemplateIndex, 8);
  EXPECT_EQ(r.Columns[5].Name, u"a");
  // The format runs from the first opening parenthesis to the last closing one, so an inner pair
  // stays whole.
  EXPECT_EQ(r.Columns[5].Format, u"b(c)");
  EXPECT_EQ(r.RowStyleField, 5);
  EXPECT_EQ(r.ColumnIndex(u"name"), 4);
  EXPECT_EQ(r.ColumnIndex(u"missing"), -1);
}

TEST(SelectResult, SavePositionAndClones) {
  Db db = Numbers(8);
  IHtSQLResult r = db.Run(u"select v from n order by v");
  r->SetRow(5);
  const std::vector<uint8_t> pos = r->SavePosition();
  // The position is the row number in four bytes, lowest byte first, so row 5 is 5, 0, 0, 0.
  EXPECT_EQ(pos, (std::vector<uint8_t>{5, 0, 0, 0}));
  r->SetRow(1);
  r->RestorePosition(pos);
  EXPECT_EQ(r->Row(), 5);
  // A clone shares the rows and keeps them alive after the result is gone.
  IDMDatasourcePtr c = r->Clone({}, true);
  // A weak pointer watches the rows without owning them; a shared one would keep them alive and
  // the last check would fail.
  std::weak_ptr<THtSQLData> data = r->SharedData();
  r.reset();
  EXPECT_FALSE(data.expired());
  c->First();
  Variant v;
  c->GetFieldValue(0, v);
  EXPECT_EQ(v.AsInteger(), 0);
  c.reset();
  EXPECT_TRUE(data.expired());
}

TEST(SelectResult, ProcessorsByClass) {
  struct Target {
    int rows = 0;
  };
  Db db = Numbers(3);
  IHtSQLResult r = db.Run(u"select v from n order by v");
  Target t;
  // The processor gets a bare void pointer and casts it to Target, which is right only while the
  // type passed to ToObject is the class of the object. Registration is made on the class, not on
  // r.
  THtSQLResult::RegisterProcessor(typeid(Target), [](THtSQLResult& res, void* obj) {
    static_cast<Target*>(obj)->rows = res.RecordCount();
  });
  r->ToObject(&t, typeid(Target));
  EXPECT_EQ(t.rows, 3);
  // No processor is registered here for int, and ToObject reports that by throwing instead of
  // leaving the object silently unfilled.
  EXPECT_THROW(r->ToObject(&t, typeid(int)), ESQLException);
}

}  // namespace
