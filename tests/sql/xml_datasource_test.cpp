/*
 * Checks the JSON and XML row sources by opening small literals, moving over their rows and
 * comparing cells as text. Most tests go through Text, which looks a column up by name and then
 * reads it at the current row, so the order of Next, First and SetRow calls decides what is
 * compared. The remaining checks cover lifetime: who keeps the parsed tree or the source alive
 * once clones, schemas or callers let go. The last test compares results computed on one thread
 * with the same work done on sixteen.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/xml_json/xml_node.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/xml_datasource.h"

namespace {

using namespace ht;

// The two cards differ on purpose: the second has no dimensions or photos, an empty sizes array,
// and a vendor that the first lacks. The tests reach array elements that are objects as "object"
// nodes and plain ones as "value" nodes.
const char16_t* kPage =
    u"{\"cards\":[{\"nmID\":1,\"dimensions\":{\"length\":10},\"sizes\":[{\"skus\":[\"x\",\"y\"]}],"
    u"\"photos\":[{\"tm\":\"a.jpg\"},{\"tm\":\"b.jpg\"}]},"
    u"{\"nmID\":2,\"vendor\":\"v2\",\"sizes\":[]}]}";

String Text(IDMDatasource& s, const String& column) {
  const int32_t i = s.FindField(column);
  if (i < 0) return u"<none>";
  Variant v;
  s.GetFieldValue(i, v);
  return v.IsNull() ? String(u"<null>") : v.AsString();
}

TEST(JSONDatasource, GoodsPageColumns) {
  auto src = THtJSONDatasource::CreatefromJSON(kPage, u"//cards/object");
  ASSERT_EQ(src->RecordCount(), 2);
  EXPECT_EQ(Text(*src, u"nmID"), u"1");
  EXPECT_EQ(Text(*src, u"dimensions/@length"), u"10");
  // A path to nodes joins the texts of its matches with a comma and a space, while the attribute
  // path on the next line gives the first of its two matches alone.
  EXPECT_EQ(Text(*src, u"sizes/object/skus/value"), u"x, y");
  EXPECT_EQ(Text(*src, u"photos/object/@tm"), u"a.jpg");
  // With a leading slash the column gives the node's markup instead of its text, hence the search
  // for a tag.
  const String sizes = Text(*src, u"/sizes");
  EXPECT_NE(sizes.find(u"<skus"), String::npos) << StringToUtf8(sizes);
  EXPECT_EQ(Text(*src, u"vendor"), u"<null>");  // an attribute of the second row only
  // A name in any case reads the data's own attribute, and keeps its spelling.
  const int32_t upper = src->FindField(u"NMID");
  EXPECT_EQ(upper, src->FindField(u"nmID"));
  EXPECT_EQ(src->FieldName(upper), u"nmID");
  EXPECT_EQ(src->FindField(u"zz"), -1);
  EXPECT_EQ(src->FieldType(upper), ftString);
  ASSERT_TRUE(src->Next());
  EXPECT_EQ(Text(*src, u"nmID"), u"2");
  EXPECT_EQ(Text(*src, u"vendor"), u"v2");
  // A path that matches nothing in an existing row reads as empty text, unlike the missing plain
  // attribute above, which reads as Null.
  EXPECT_EQ(Text(*src, u"dimensions/@length"), u"");
  EXPECT_EQ(Text(*src, u"sizes/object/skus/value"), u"");
  EXPECT_FALSE(src->Next());
  EXPECT_TRUE(src->Eof());
  EXPECT_EQ(Text(*src, u"nmID"), u"<null>");
  // A position before the first row reads as Null just like one past the end, and First recovers
  // from both.
  src->SetRow(-1);
  EXPECT_EQ(Text(*src, u"nmID"), u"<null>");
  src->First();
  EXPECT_EQ(Text(*src, u"nmID"), u"1");
}

TEST(JSONDatasource, RowsWithoutAPath) {
  auto arr = THtJSONDatasource::CreatefromJSON(u"[{\"a\":1},{\"a\":2,\"b\":3},{\"a\":4}]");
  EXPECT_EQ(arr->RecordCount(), 3);
  EXPECT_EQ(arr->FieldCount(), 1);  // the first row's attributes
  EXPECT_EQ(arr->FieldName(0), u"a");
  // The name is missing from the first row, so the lookup gives it the index after the one counted
  // field, 0 + 1 = 1.
  EXPECT_EQ(arr->FindField(u"b"), 1);
  auto obj = THtJSONDatasource::CreatefromJSON(u"{\"x\":{\"v\":1},\"y\":{\"v\":2},\"s\":\"t\"}");
  EXPECT_EQ(obj->RecordCount(), 2);  // the child nodes; scalars are attributes
  EXPECT_EQ(Text(*obj, u"v"), u"1");
  auto none = THtJSONDatasource::CreatefromJSON(kPage, u"//nothing/object");
  EXPECT_EQ(none->RecordCount(), 0);
  EXPECT_TRUE(none->Eof());
  const int32_t any = none->FindField(u"whatever");  // every name resolves and reads Null
  EXPECT_GE(any, 0);
  EXPECT_EQ(Text(*none, u"whatever"), u"<null>");
}

TEST(JSONDatasource, ClonesShareTheTree) {
  IDMDatasourcePtr clone;
  {
    auto src = THtJSONDatasource::CreatefromJSON(kPage, u"//cards/object");
    // Moves to the second card first, so the check for row 0 below shows that a clone does not
    // take over the position.
    src->Next();
    clone = src->Clone({}, false);
  }
  EXPECT_EQ(clone->Row(), 0);
  EXPECT_EQ(Text(*clone, u"nmID"), u"1");  // the tree outlives the source
  // The first argument of Clone serves as a new row path over the same tree. It finds both photos
  // of the first card; the second card has none.
  const Variant other[] = {Variant(u"//photos/object")};
  IDMDatasourcePtr photos = clone->Clone(other, false);
  EXPECT_EQ(photos->RecordCount(), 2);
  EXPECT_EQ(Text(*photos, u"tm"), u"a.jpg");
}

TEST(JSONDatasource, AsTheTableDataOfAnInMemorySchema) {
  // A weak pointer watches the source without keeping it alive, so it can tell when the last owner
  // is gone.
  std::weak_ptr<THtJSONDatasource> watch;
  {
    auto src = THtJSONDatasource::CreatefromJSON(kPage, u"//cards/object");
    watch = src;
    std::shared_ptr<TDMVirtualSchema> s = SingleSourceSchema(src, true);
    // From here on the test holds no owning pointer, so the source lives only as long as the
    // schema keeps it.
    src.reset();
    TDMTable* t = s->FindTable(u"data");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Name(), u"DATA");
    EXPECT_EQ(t->Alias(), u"dat");
    EXPECT_EQ(t->Fields().Count(), 1);  // the first card's attributes
    EXPECT_EQ(t->Fields()[0]->Name(), u"nmID");
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());  // the schema held the source, and freed it
}

TEST(XMLDatasource, BoxOfTheCaller) {
  // The test owns this tree and lends it as a raw pointer, so the box has to outlive the source
  // and the schema in the inner block.
  auto box = THtXMLNode::Create(
      u"<box><i weight=\"1.5\" count=\"2\"/><i weight=\"2\" count=\"3\"/></box>");
  double weight = 0;
  {
    auto src = std::make_shared<THtXMLDatasource>(THtXMLDatasource::UnownedTree(box.get()));
    EXPECT_EQ(src->RecordCount(), 2);
    EXPECT_EQ(src->FieldCount(), 2);
    // Adds up the lengths of the texts, not the weights: 3 characters for "1.5" and 1 for "2" make
    // 4.
    for (src->First(); !src->Eof(); src->Next()) weight += Text(*src, u"weight").size();
    TDMVirtualSchema s;
    TDMTable* t = s.RegisterDatasource(u"data", src);
    EXPECT_EQ(t->Fields().Count(), 2);
  }
  EXPECT_EQ(weight, 4);                         // "1.5" and "2"
  ASSERT_EQ(box->ChildNodeList()->Count(), 2);  // the caller's tree is untouched
  // Attributes are written in name order, so count comes before weight although the input has them
  // the other way round.
  EXPECT_EQ(box->XML(), u"<box><i count=\"2\" weight=\"1.5\"/><i count=\"3\" weight=\"2\"/></box>");
}

TEST(JSONDatasource, ThreadsReadTheirOwnPages) {
  auto page = [](int n) {
    String s = u"{\"cards\":[";
    for (int i = 0; i < 200; ++i)
      s += (i ? u"," : u"") + String(u"{\"nmID\":") + IntToStr(n * 1000 + i) +
           u",\"sizes\":[{\"skus\":[\"s" + IntToStr(i) + u"\"]}]}";
    return s + u"]}";
  };
  // The total mixes ids and text lengths, so a row read from another page would show. For page 1
  // the ids add up to 200 * 1000 + 19900 = 219900 and the sku texts to 20 + 270 + 400 = 690
  // characters, giving 220590.
  auto sum = [&](int n) {
    auto src = THtJSONDatasource::CreatefromJSON(page(n), u"//cards/object");
    int64_t total = 0;
    // The column indexes are looked up once and used for each row of the source.
    const int32_t id = src->FindField(u"nmID"), sku = src->FindField(u"sizes/object/skus/value");
    for (; !src->Eof(); src->Next()) {
      Variant v, w;
      src->GetFieldValue(id, v);
      src->GetFieldValue(sku, w);
      total += v.AsInt64() + int64_t(w.AsString().size());
    }
    return total;
  };
  // The second vector has its full size before the threads start, so each thread writes its own
  // element without a lock and nothing is reallocated under them.
  std::vector<int64_t> alone, together(16);
  for (int n = 0; n < 16; ++n) alone.push_back(sum(n));
  std::vector<std::thread> threads;
  for (int n = 0; n < 16; ++n) threads.emplace_back([&, n] { together[size_t(n)] = sum(n); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(alone, together);
}

}  // namespace
