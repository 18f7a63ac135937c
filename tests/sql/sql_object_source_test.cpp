// The object row source (THtRttiDatasource) and the facade's FromArray and
// FromList, over small reflected classes of this file. The facade's answers are
// checked against the same rows in a typed table queried through FromSchema.
#include <gtest/gtest.h>

#include "core/base/datetime.h"
#include "core/values/reflect.h"
#include "script/script_classes.h"
#include "script/script_containers.h"
#include "script/script_values.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/mem_dataset.h"
#include "sql/sources/result_export.h"
#include "sql/sources/sql_facade.h"
#include "sql/sources/sql_object_source.h"

namespace objsrc {

using ht::String;

enum class TShade { shLight, shDark };

struct TAddress {
  String City;
  int32_t Zip = 0;
};

class TPerson {
 public:
  TPerson() = default;
  TPerson(String AName, int32_t AAge, double AWeight)
      : Name(std::move(AName)), Age(AAge), Weight(AWeight) {}
  virtual ~TPerson() = default;
  String Name;
  int32_t Age = 0;
  double Weight = 0;
  bool Active = false;
  int64_t Big = 0;
  double Born = 0;
  TShade Shade = TShade::shLight;
  TPerson* Boss = nullptr;
  TAddress Address;
  int32_t Touched = 0;
  int32_t Sum2(int32_t A, int32_t B) const { return A * 10 + B + Age; }
  String Greeting() const { return u"Hi " + Name; }
  void Touch() { ++Touched; }
  int32_t Secret() const { return 42; }
};

class TEmployee : public TPerson {
 public:
  using TPerson::TPerson;
  String Dept = u"ops";
};

class TUnrelated {
 public:
  virtual ~TUnrelated() = default;
  String Name = u"x";
};

// The rows of the facade tests, as objects and as records.
class TGood {
 public:
  virtual ~TGood() = default;
  String Name;
  int32_t Age = 0;
  double Weight = 0;
  String City;
};
struct TGoodRecord {
  String Name;
  int32_t Age = 0;
  double Weight = 0;
  String City;
};

// A record read by its fields (arrays of records).
struct TLine {
  String Sku;
  int32_t Qty = 0;
  double Price = 0;
  int32_t Total() const { return int32_t(Qty * Price); }
};

}  // namespace objsrc

HT_ENUM_NAMES(objsrc::TShade, u"shLight", u"shDark");
HT_REFLECT_ENUM(objsrc::TShade);

HT_REFLECT_RECORD(objsrc::TAddress) {
  c.Field(u"City", &objsrc::TAddress::City);
  c.Field(u"Zip", &objsrc::TAddress::Zip);
}

HT_REFLECT_CLASS(objsrc::TPerson, void) {
  using objsrc::TPerson;
  c.Field(u"Name", &TPerson::Name);
  c.Field(u"Age", &TPerson::Age);
  c.Field(u"Weight", &TPerson::Weight);
  c.Field(u"Active", &TPerson::Active);
  c.Field(u"Big", &TPerson::Big);
  c.Field(u"Born", &TPerson::Born).Type(ht::Reflect::DateTimeType());
  c.Field(u"Shade", &TPerson::Shade);
  c.Field(u"Boss", &TPerson::Boss);
  c.Field(u"Address", &TPerson::Address);
  c.Property(u"Title", [](const TPerson& p) { return u"[" + p.Name + u"]"; });
  c.Method(u"Sum2", &TPerson::Sum2, {u"A", u"B"});
  c.Method(u"Greeting", &TPerson::Greeting);
  c.Method(u"Touch", &TPerson::Touch);
  c.Method(u"Secret", &TPerson::Secret).Visibility(ht::TMemberVisibility::mvPrivate);
  c.Constructor<>();
}

HT_REFLECT_CLASS(objsrc::TEmployee, objsrc::TPerson) {
  c.Field(u"Dept", &objsrc::TEmployee::Dept);
}

HT_REFLECT_CLASS(objsrc::TUnrelated, void) {
  c.Field(u"Name", &objsrc::TUnrelated::Name);
}

HT_REFLECT_CLASS(objsrc::TGood, void) {
  c.Field(u"Name", &objsrc::TGood::Name);
  c.Field(u"Age", &objsrc::TGood::Age);
  c.Field(u"Weight", &objsrc::TGood::Weight);
  c.Field(u"City", &objsrc::TGood::City);
}
HT_REFLECT_RECORD(objsrc::TGoodRecord) {
  c.Field(u"Name", &objsrc::TGoodRecord::Name);
  c.Field(u"Age", &objsrc::TGoodRecord::Age);
  c.Field(u"Weight", &objsrc::TGoodRecord::Weight);
  c.Field(u"City", &objsrc::TGoodRecord::City);
}

HT_REFLECT_RECORD(objsrc::TLine) {
  c.Field(u"Sku", &objsrc::TLine::Sku);
  c.Field(u"Qty", &objsrc::TLine::Qty);
  c.Field(u"Price", &objsrc::TLine::Price);
  c.Method(u"Total", &objsrc::TLine::Total);
}

namespace {

using namespace ht;
using objsrc::TEmployee;
using objsrc::TLine;
using objsrc::TPerson;
using objsrc::TUnrelated;

template <class F>
String Message(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"no error";
}

std::string U8(const String& s) {
  return StringToUtf8(s);
}

// Every row of a result as "v1|v2|..." (Null as "~").
std::vector<std::string> Rows(const IHtSQLResult& R) {
  std::vector<std::string> out;
  R->ForEach([&](std::span<const Variant> row) {
    std::string line;
    for (int32_t i = 0; i < R->FieldCount(); ++i) {
      if (i) line += "|";
      line += row[size_t(i)].IsEmptyOrNull() ? std::string("~") : U8(row[size_t(i)].AsString());
    }
    out.push_back(line);
    return true;
  });
  return out;
}

// Column values of a source, walked from First.
std::vector<std::string> Column(IDMDatasource& S, const String& Name) {
  const int32_t f = S.FindField(Name);
  EXPECT_GE(f, 0) << U8(Name);
  std::vector<std::string> out;
  Variant v;
  for (S.First(); !S.Eof(); S.Next()) {
    S.GetFieldValue(f, v);
    out.push_back(v.IsEmptyOrNull() ? std::string("~") : U8(v.AsString()));
  }
  return out;
}

TEST(ObjectSource, StringListHasOneValueColumn) {
  TScriptStringList list;
  list.Add(u"b");
  list.Add(u"a");
  list.Add(u"c");
  auto s = THtRttiDatasource::CreateFromList(Reflect::ObjectOf(&list));
  ASSERT_EQ(s->FieldCount(), 1);
  EXPECT_EQ(s->FieldName(0), u"Value");
  EXPECT_EQ(s->FieldType(0), ftString);
  EXPECT_EQ(s->FindField(u"VALUE"), 0);
  EXPECT_EQ(s->FindField(u"Length"), -1);
  EXPECT_EQ(s->FieldCount(), 1);
  EXPECT_EQ(Column(*s, u"value"), (std::vector<std::string>{"b", "a", "c"}));
  // First starts the list again; a clone reads the same items by itself.
  EXPECT_EQ(Column(*s, u"value"), (std::vector<std::string>{"b", "a", "c"}));
  IDMDatasourcePtr c = s->Clone({}, false);
  EXPECT_EQ(Column(*c, u"Value"), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(s->RecordCount(), 0);
  EXPECT_FALSE(s->IsNested());
  // The items read are kept: a row number comes back, -1 is no row.
  Variant v;
  s->First();
  s->Next();
  const int32_t second = s->Row();
  s->Next();
  s->SetRow(second);
  s->GetFieldValue(0, v);
  EXPECT_EQ(v.AsString(), u"a");
  s->SetRow(-1);
  s->GetFieldValue(0, v);
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(Rows(THtSQL::FromList(Reflect::ObjectOf(&list),
                                  u"select value from data where value > 'a' order by 1")),
            (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Message([&] {
              Variant v;
              s->GetFunctionValue(0, std::vector<Variant>{Variant(1)}, v);
            }),
            u"Column Value is not a method");
}

TEST(ObjectSource, MembersPathsAndTypes) {
  TPerson boss(u"Boss", 50, 90.5);
  boss.Address.City = u"Kazan";
  TPerson p(u"Ann", 30, 61.25);
  p.Active = true;
  p.Big = int64_t(1) << 40;
  p.Born = EncodeDate(2024, 3, 5);
  p.Shade = objsrc::TShade::shDark;
  p.Boss = &boss;
  p.Address.City = u"Tver";
  p.Address.Zip = 170000;
  TPerson q(u"Bob", 41, 70);  // no boss
  std::vector<TPerson*> people{&p, &q};
  auto s = THtRttiDatasource::CreateFromArray(std::span<TPerson*>(people));
  struct Case {
    const char16_t* Name;
    TFieldType Type;
    std::vector<std::string> Values;
  } cases[] = {
      {u"Name", ftString, {"Ann", "Bob"}},
      {u"age", ftInteger, {"30", "41"}},
      {u"Weight", ftFloat, {"61.25", "70"}},
      {u"Active", ftBoolean, {"True", "False"}},
      {u"Big", ftLargeint, {"1099511627776", "0"}},
      {u"Shade", ftString, {"shDark", "shLight"}},
      {u"Title", ftString, {"[Ann]", "[Bob]"}},
      {u"Greeting", ftString, {"Hi Ann", "Hi Bob"}},
      // Through a nil object: Null.
      {u"Boss.Name", ftString, {"Boss", "~"}},
      {u"Boss.Address.City", ftString, {"Kazan", "~"}},
      // Through a record.
      {u"Address.City", ftString, {"Tver", ""}},
      {u"ADDRESS.ZIP", ftInteger, {"170000", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Name));
    const int32_t f = s->FindField(c.Name);
    ASSERT_GE(f, 0);
    EXPECT_EQ(s->FieldName(f), c.Name);
    EXPECT_EQ(s->FieldType(f), c.Type);
    EXPECT_EQ(Column(*s, c.Name), c.Values);
  }
  const int32_t born = s->FindField(u"Born");
  EXPECT_EQ(s->FieldType(born), ftDateTime);
  s->First();
  Variant v;
  s->GetFieldValue(born, v);
  EXPECT_EQ(v.VarType(), varDate);
  EXPECT_EQ(v.AsDouble(), EncodeDate(2024, 3, 5));
  // Names that are no column: procedures, private members, objects, unknown paths.
  const int32_t count = s->FieldCount();
  for (const char16_t* name :
       {u"Touch", u"Free", u"Destroy", u"Create", u"Secret", u"Boss", u"Address", u"Nothing",
        u"Name.Length", u"Age.X", u"Boss.", u".Name", u"Boss..Name", u"Touched"})
    EXPECT_EQ(s->FindField(name), -1) << U8(name);
  EXPECT_EQ(s->FieldCount(), count);
  EXPECT_EQ(p.Touched, 0);
  // Paths in SQL are quoted names.
  EXPECT_EQ(Rows(THtSQL::FromArray(people, u"select Name, \"Boss.Name\" from data order by 1")),
            (std::vector<std::string>{"Ann|Boss", "Bob|~"}));
  EXPECT_EQ(Message([&] { THtSQL::FromArray(people, u"select Touch() from data"); }),
            u"Unknown function Touch");
}

TEST(ObjectSource, OneColumnForEveryLetterCase) {
  TPerson p(u"Ann", 30, 1);
  std::vector<TPerson*> people{&p};
  auto s = THtRttiDatasource::CreateFromArray(std::span<TPerson*>(people));
  const int32_t a = s->FindField(u"NAME");
  EXPECT_EQ(s->FindField(u"name"), a);
  EXPECT_EQ(s->FindField(u"Name"), a);
  EXPECT_EQ(s->FieldCount(), 1);
  EXPECT_EQ(s->FieldName(a), u"NAME");
  EXPECT_EQ(s->FindField(u"boss.name"), s->FindField(u"Boss.Name"));
  EXPECT_EQ(s->FieldCount(), 2);
}

TEST(ObjectSource, MethodCalledWithArguments) {
  TPerson p(u"Ann", 3, 1);
  TPerson q(u"Bob", 5, 1);
  std::vector<TPerson*> people{&p, &q};
  auto s = THtRttiDatasource::CreateFromArray(std::span<TPerson*>(people));
  const int32_t f = s->FindField(u"Sum2");
  ASSERT_GE(f, 0);
  EXPECT_EQ(s->FieldType(f), ftInteger);
  s->First();
  Variant v;
  s->GetFunctionValue(f, std::vector<Variant>{Variant(2), Variant(7)}, v);
  EXPECT_EQ(v.AsInteger(), 2 * 10 + 7 + 3);
  // Not a method.
  const int32_t name = s->FindField(u"Name");
  EXPECT_EQ(Message([&] { s->GetFunctionValue(name, std::vector<Variant>{Variant(1)}, v); }),
            u"Column Name is not a method");
  // From SQL: the method is called per row with the call's arguments.
  EXPECT_EQ(Rows(THtSQL::FromArray(std::span<TPerson*>(people),
                                   u"select Name, Sum2(Age, 1) from data order by 2 desc")),
            (std::vector<std::string>{"Bob|56", "Ann|34"}));
}

TEST(ObjectSource, ListsOfObjects) {
  TPerson a(u"Ann", 30, 1);
  TEmployee b(u"Bob", 40, 2);
  TPerson c(u"Cid", 50, 3);
  TUnrelated u;
  struct Case {
    std::vector<Variant> Items;
    std::vector<std::string> Names;  // or the error
  };
  const Variant nil = ObjecttoVariant(ReflectObject{});
  const Case cases[] = {
      // A class and its subclass mix; nil and Null items are skipped.
      {{ObjecttoVariant(&a), ObjecttoVariant(&b), nil, Variant::Null(), ObjecttoVariant(&c)},
       {"Ann", "Bob", "Cid"}},
      {{nil, ObjecttoVariant(&a)}, {"Ann"}},
      // The subclass first: a base-class item is of another class.
      {{ObjecttoVariant(&b), ObjecttoVariant(&a)},
       {"Cannot process list with objects of different classes: TPerson, TEmployee"}},
      {{ObjecttoVariant(&a), ObjecttoVariant(&u)},
       {"Cannot process list with objects of different classes: TUnrelated, TPerson"}},
      {{ObjecttoVariant(&a), Variant(5)},
       {"Cannot process list with objects of different classes: Integer, TPerson"}},
      {{}, {}},
  };
  for (const Case& k : cases) {
    TScriptList list;
    for (const Variant& v : k.Items) list.Add(v);
    std::vector<std::string> got;
    try {
      // An empty list of unknown class has the column Value.
      got = Rows(THtSQL::FromList(Reflect::ObjectOf(&list), k.Items.empty()
                                                                ? u"select Value from data"
                                                                : u"select name from data"));
    } catch (const Exception& e) {
      got = {U8(e.Message())};
    }
    EXPECT_EQ(got, k.Names);
  }
  // A typed vector: nil items skipped, subclasses read, an empty one has the
  // class's columns.
  std::vector<TPerson*> people{&b, nullptr, &a};
  EXPECT_EQ(Rows(THtSQL::FromList(people, u"select Name, Age from data order by Age")),
            (std::vector<std::string>{"Ann|30", "Bob|40"}));
  EXPECT_EQ(Rows(THtSQL::FromList(std::vector<TPerson*>{}, u"select Name, Age from data")),
            (std::vector<std::string>{}));
  for (TPerson* p : {&a, static_cast<TPerson*>(&b), &c}) ScriptObjects::Forget(p);
  ScriptObjects::Forget(&u);
}

TEST(ObjectSource, ClassWithoutEnumerator) {
  TPerson p;
  EXPECT_EQ(Message([&] { THtRttiDatasource::CreateFromList(Reflect::ObjectOf(&p)); }),
            u"Class TPerson do not have enumerator");
  EXPECT_FALSE(THtRttiDatasource::IsList(Reflect::ObjectOf(&p)));
  TScriptList list;
  EXPECT_TRUE(THtRttiDatasource::IsList(Reflect::ObjectOf(&list)));
  EXPECT_EQ(Message([&] { THtSQL::FromList(Reflect::ObjectOf(&p), u"select 1 from data"); }),
            u"Class TPerson do not have enumerator");
}

TEST(ObjectSource, EmptyArrayGivesNoRows) {
  std::vector<TPerson*> none;
  auto s = THtRttiDatasource::CreateFromArray(std::span<TPerson*>(none));
  EXPECT_TRUE(s->Eof());
  EXPECT_FALSE(s->Next());
  EXPECT_GE(s->FindField(u"Name"), 0);
  EXPECT_EQ(Rows(THtSQL::FromArray(none, u"select Name, count(*) from data group by Name")),
            (std::vector<std::string>{}));
  EXPECT_EQ(Rows(THtSQL::FromArray(std::vector<TLine>{}, u"select Sku from data")),
            (std::vector<std::string>{}));
}

TEST(ObjectSource, AllFieldsAndNilElements) {
  TEmployee e(u"Eve", 20, 1);
  std::vector<TEmployee*> staff{&e, nullptr};
  auto s = THtRttiDatasource::CreateFromArray(std::span<TEmployee*>(staff));
  s->AddAllFields();
  std::vector<String> names;
  for (int32_t i = 0; i < s->FieldCount(); ++i) names.push_back(s->FieldName(i));
  // Properties, then fields, of the class and its ancestors; objects and records
  // are not columns.
  EXPECT_EQ(names, (std::vector<String>{u"Title", u"Dept", u"Name", u"Age", u"Weight", u"Active",
                                        u"Big", u"Born", u"Shade"}));
  EXPECT_EQ(Column(*s, u"Dept"), (std::vector<std::string>{"ops", "~"}));
  EXPECT_EQ(Rows(THtSQL::FromArray(staff, u"select * from data where Name is not null")).size(),
            1u);
}

// --- the facade against the same rows in a typed table ------------------------------------

struct TRow {
  const char16_t* Name;
  int32_t Age;
  double Weight;
  const char16_t* City;
};
const TRow kRows[] = {{u"Ann", 30, 61.5, u"Tver"},  {u"Bob", 41, 80, u"Kazan"},
                      {u"Cid", 30, 72.25, u"Tver"}, {u"Dan", 25, 90, u"Omsk"},
                      {u"Eve", 41, 55, u"Kazan"},   {u"Fay", 35, 66, u"Tver"}};
const char16_t* const kQueries[] = {
    u"select Name, Age from data where Age > 29 and Weight < 80 order by Name desc",
    u"select City, count(*), sum(Weight), max(Age) from data group by City order by City",
    u"select Age, min(Name) from data group by Age having count(*) > 1 order by Age",
    u"select Name, Weight from data where City = :c order by Weight",
    u"select City, Name, Age from data order by City, Age desc, Name",
};

std::vector<std::string> Expected(const char16_t* Query, std::span<const Variant> Params) {
  auto d = std::make_shared<THtVirtualMemDataset>();
  d->AddField(u"Name", ftString);
  d->AddField(u"Age", ftInteger);
  d->AddField(u"Weight", ftFloat);
  d->AddField(u"City", ftString);
  d->Open();
  for (const TRow& r : kRows)
    d->AppendRecord(
        {Variant(String(r.Name)), Variant(r.Age), Variant(r.Weight), Variant(String(r.City))});
  TDMVirtualSchema schema;
  schema.RegisterDatasource(u"data", std::make_shared<TDMDatasetSource>(d));
  schema.Reload();
  return Rows(THtSQL::FromSchema(schema, Query, Params));
}

std::vector<Variant> ParamsOf(const char16_t* Query) {
  return String(Query).find(u":c") != String::npos ? std::vector<Variant>{Variant(u"Tver")}
                                                   : std::vector<Variant>{};
}

TEST(ObjectFacade, ArraysAndListsAnswerAsATable) {
  std::vector<std::unique_ptr<objsrc::TGood>> own;
  std::vector<objsrc::TGood*> goods;
  std::vector<objsrc::TGoodRecord> records;
  TScriptList list;
  for (const TRow& r : kRows) {
    own.push_back(std::make_unique<objsrc::TGood>());
    objsrc::TGood& g = *own.back();
    g.Name = r.Name;
    g.Age = r.Age;
    g.Weight = r.Weight;
    g.City = r.City;
    goods.push_back(&g);
    records.push_back({g.Name, g.Age, g.Weight, g.City});
    list.Add(ObjecttoVariant(&g));
  }
  for (const char16_t* q : kQueries) {
    SCOPED_TRACE(U8(q));
    const std::vector<Variant> params = ParamsOf(q);
    const std::vector<std::string> want = Expected(q, params);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Rows(THtSQL::FromArray(goods, q, params)), want);
    EXPECT_EQ(Rows(THtSQL::FromArray(records, q, params)), want);
    EXPECT_EQ(Rows(THtSQL::FromList(goods, q, params)), want);
    EXPECT_EQ(Rows(THtSQL::FromList(Reflect::ObjectOf(&list), q, params)), want);
  }
  // A self-join reads the list twice.
  EXPECT_EQ(Rows(THtSQL::FromList(Reflect::ObjectOf(&list),
                                  u"select a.Name, b.Name from data a join data b on a.Age = b.Age "
                                  u"and a.Name < b.Name order by a.Name")),
            (std::vector<std::string>{"Ann|Cid", "Bob|Eve"}));
  EXPECT_EQ(Message([&] { THtSQL::FromArray(goods, u"select Name from data where Age = :a"); }),
            u"Parameter count mismatch");
  EXPECT_EQ(Message([&] {
              THtSQL::FromList(goods, u"select Name from data", std::vector<Variant>{Variant(1)});
            }),
            u"Parameter count mismatch");
  for (objsrc::TGood* g : goods) ScriptObjects::Forget(g);
}

}  // namespace
