// Run-time type information: declarations, type kinds, reading and writing
// members by name, enumerations, records, arrays, objects, interfaces, methods,
// constructors, events and the class registry.
#include "core/values/reflect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/base/datetime.h"
#include "core/values/format.h"

namespace rt {

using ht::String;

// The values run from 0 to 2. Number 3 is therefore refused for the enumeration, and a set's mask
// may use the lowest three bits only.
enum class TColorKind : uint8_t { ckRed, ckGreen, ckBlue };

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

// An interface: an abstract class held by shared_ptr.
class IArea {
 public:
  virtual ~IArea() = default;
  virtual double Area() const = 0;
};

class TRectArea : public IArea {
 public:
  TRectArea() = default;
  TRectArea(double w, double h) : W(w), H(h) {}
  double Area() const override { return W * H; }
  double W = 0, H = 0;
};

// The virtual destructor makes the class polymorphic, which lets a TShape pointer be traced back
// to the TBox it belongs to.
class TShape {
 public:
  TShape() = default;
  explicit TShape(String name) : Name(std::move(name)) {}
  virtual ~TShape() = default;

  String Name;
  // The reflected type refers to itself here, so describing TShape must cope with meeting TShape
  // again.
  TShape* Next = nullptr;  // a member of the class's own type
  int32_t Count() const { return count_; }
  void SetCount(int32_t v) { count_ = v; }

 private:
  int32_t count_ = 0;
};

// Not reflected; placed first so that TShape sits at an offset inside TBox.
class TMixin {
 public:
  virtual ~TMixin() = default;
  int64_t Tag = 7;
};

// The members cover the kinds of type that reflection has to describe. Because TMixin comes first,
// a TShape pointer to a box differs in address from the TBox pointer, and member access has to
// adjust for it.
class TBox : public TMixin, public TShape {
 public:
  double Depth = 0;
  TPoint Corner;
  std::vector<int32_t> Items;
  std::vector<TPoint> Points;
  std::unique_ptr<TShape> Owned;
  std::shared_ptr<IArea> Area;
  TColorKind Color = TColorKind::ckRed;
  ht::EnumSet<TColorKind> Colors;
  bool Visible = false;
  double Born = 0;
  std::function<void(TBox*, int32_t)> OnChange;
  ht::Currency Price;
  ht::Char Letter = u'a';
  std::string Utf8;
  ht::Variant Extra;
  std::array<int16_t, 3> Triple{};
  int8_t Small = 0;
  uint64_t Big = 0;
  // Being const, this member can be read through reflection but not written.
  const int32_t Fixed = 42;

  int32_t Add(int32_t a, int32_t b) { return a + b; }
  // The non-const reference is reflected as a var parameter, whose new value must travel back to
  // the caller's argument.
  void Twice(int32_t& v) const { v *= 2; }
  String Describe(const String& prefix) const { return prefix + Name; }
  static int32_t Square(int32_t v) { return v * v; }
  // An index outside the stored lines gives an empty string, not an error.
  String GetLine(int32_t i) const {
    return i >= 0 && size_t(i) < lines_.size() ? lines_[i] : String();
  }
  void SetLine(int32_t i, const String& v) {
    if (i >= 0) {
      if (size_t(i) >= lines_.size()) lines_.resize(i + 1);
      lines_[i] = v;
    }
  }
  // With no handler assigned the call does nothing, since calling an empty std::function would
  // throw.
  void Fire(int32_t v) {
    if (OnChange) OnChange(this, v);
  }

 private:
  std::vector<String> lines_;
};

// Unrelated to TShape and TBox, so it serves as the wrong object in the tests that expect a
// refusal.
class TOther {
 public:
  int32_t Value = 1;
};

}  // namespace rt

namespace dup_a {
// This and the next struct differ in namespace but are both reflected as TDup, which sets up the
// name clash tested below.
struct TDup {
  int32_t A = 0;
};
}  // namespace dup_a
namespace dup_b {
struct TDup {
  int32_t B = 0;
};
}  // namespace dup_b

HT_ENUM_NAMES(rt::TColorKind, u"ckRed", u"ckGreen", u"ckBlue");
// The second argument names the set type, which is how the Colors member reports TColorKinds.
HT_REFLECT_ENUM_SET(rt::TColorKind, TColorKinds);

HT_REFLECT_RECORD(rt::TPoint) {
  c.Field(u"X", &rt::TPoint::X);
  c.Field(u"Y", &rt::TPoint::Y);
}

HT_REFLECT_INTERFACE(rt::IArea, void) {
  c.Method(u"Area", &rt::IArea::Area);
}

HT_REFLECT_CLASS(rt::TRectArea, rt::IArea) {
  c.Field(u"W", &rt::TRectArea::W);
  c.Field(u"H", &rt::TRectArea::H);
  // The constructor's C++ parameter types are given explicitly, and the names in braces follow the
  // same order.
  c.Constructor<double, double>({u"W", u"H"});
}

HT_REFLECT_CLASS(rt::TShape, void) {
  c.Unit(u"shapes");
  c.Field(u"Name", &rt::TShape::Name);
  c.Field(u"Next", &rt::TShape::Next);
  c.Property(u"Count", &rt::TShape::Count, &rt::TShape::SetCount).Published();
  c.Constructor<String>({u"AName"});
}

HT_REFLECT_CLASS(rt::TBox, rt::TShape) {
  using rt::TBox;
  c.Unit(u"shapes");
  c.Field(u"Depth", &TBox::Depth).Published();
  c.Field(u"Corner", &TBox::Corner);
  c.Field(u"Items", &TBox::Items);
  c.Field(u"Points", &TBox::Points);
  c.Field(u"Owned", &TBox::Owned);
  c.Field(u"Area", &TBox::Area);
  c.Field(u"Color", &TBox::Color);
  c.Field(u"Colors", &TBox::Colors);
  c.Field(u"Visible", &TBox::Visible);
  // Without the explicit type this double would be described as Double, and its values would not
  // travel as dates.
  c.Field(u"Born", &TBox::Born).Type(ht::Reflect::DateTimeType());
  c.Field(u"OnChange", &TBox::OnChange);
  c.Field(u"Price", &TBox::Price);
  c.Field(u"Letter", &TBox::Letter);
  c.Field(u"Utf8", &TBox::Utf8);
  c.Field(u"Extra", &TBox::Extra);
  c.Field(u"Triple", &TBox::Triple);
  c.Field(u"Small", &TBox::Small).Visibility(ht::TMemberVisibility::mvProtected);
  c.Field(u"Big", &TBox::Big);
  c.Field(u"Fixed", &TBox::Fixed);
  // A lambda can serve as the getter. No setter is given, so the property is read-only.
  c.Property(u"Volume", [](const TBox& b) { return b.Depth * b.Count(); });
  // Default marks this as the property that DefaultProperty returns; reading or writing it
  // requires an index.
  c.IndexedProperty(u"Lines", &TBox::GetLine, &TBox::SetLine).Default();
  c.Method(u"Add", &TBox::Add, {u"A", u"B"}).Published();
  c.Method(u"Twice", &TBox::Twice, {u"V"});
  c.Method(u"Describe", &TBox::Describe, {u"Prefix"});
  c.Method(u"Square", &TBox::Square, {u"V"});
  c.Method(u"Fire", &TBox::Fire);
  // The lambda's first parameter stands for the object, so the reflected method has one parameter,
  // By, and is not static.
  c.Method(u"Grow", [](TBox& b, double by) { b.Depth += by; }, {u"By"});
}

HT_REFLECT_CLASS(rt::TOther, void) {
  c.Field(u"Value", &rt::TOther::Value);
}
HT_REFLECT_RECORD(dup_a::TDup) {
  c.Field(u"A", &dup_a::TDup::A);
}
HT_REFLECT_RECORD(dup_b::TDup) {
  c.Field(u"B", &dup_b::TDup::B);
}

namespace {

using ht::Reflect;
using ht::ReflectValue;
using ht::String;
using ht::TTypeKind;
using ht::Variant;
using rt::TBox;

const ht::ReflectClass* BoxClass() {
  return Reflect::ClassOf<TBox>();
}

// Fields are tried before properties, and an unknown name gives null. Get and Set use the result
// unchecked, so their callers must name a declared member.
const ht::ReflectMember* Member(ht::StringView name) {
  if (const auto* f = BoxClass()->FindField(name)) return f;
  return BoxClass()->FindProperty(name);
}

ReflectValue Get(TBox& box, ht::StringView name) {
  return Member(name)->GetValue(Reflect::ObjectOf(&box));
}

void Set(TBox& box, ht::StringView name, const ReflectValue& v) {
  Member(name)->SetValue(Reflect::ObjectOf(&box), v);
}

// Wraps a plain variant without naming the target type; the conversion takes place when the value
// is set or passed as an argument.
ReflectValue V(const Variant& v) {
  return ReflectValue::FromVariant(v);
}

TEST(Reflect, RegistryFindsClassesByLowerCaseName) {
  // Calling Register for a class that its declaration already registered is allowed and leads to
  // the same class object.
  Reflect::Register<TBox>();
  const ht::ReflectClass* box = Reflect::FindClass(u"tbox");
  ASSERT_EQ(box, BoxClass());
  EXPECT_EQ(Reflect::FindClass(u"TBOX"), box);
  EXPECT_EQ(box->Name(), u"TBox");
  EXPECT_EQ(box->UnitName(), u"shapes");
  EXPECT_EQ(box->Kind(), TTypeKind::tkClass);
  ASSERT_NE(box->Parent(), nullptr);
  // The pointers are compared, so the parent link and the lookup by name must lead to one shared
  // description.
  EXPECT_EQ(box->Parent(), Reflect::FindClass(u"TShape"));
  EXPECT_EQ(box->Parent()->Parent(), nullptr);
  EXPECT_TRUE(box->InheritsFrom(box->Parent()));
  EXPECT_FALSE(box->Parent()->InheritsFrom(box));
  EXPECT_EQ(Reflect::FindClass(u"TNoSuchClass"), nullptr);
  EXPECT_EQ(Reflect::FindClassOf(typeid(TBox)), box);
  EXPECT_EQ(Reflect::ClassOf<rt::TPoint>()->Kind(), TTypeKind::tkRecord);
  EXPECT_EQ(Reflect::ClassOf<rt::IArea>()->Kind(), TTypeKind::tkInterface);
  const auto all = Reflect::Classes();
  EXPECT_NE(std::find(all.begin(), all.end(), box), all.end());
}

TEST(Reflect, DeclaredClassesAreRegisteredAtStartUp) {
  // Nothing in this test touched these before: their declarations registered them.
  const ht::ReflectClass* rect = Reflect::FindClass(u"trectarea");
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->Parent(), Reflect::FindClass(u"IArea"));
  // So an object seen through its interface is known by its own class.
  std::shared_ptr<rt::IArea> area = std::make_shared<rt::TRectArea>(1, 2);
  // The static type is the interface; the class found is that of the object actually created.
  EXPECT_EQ(Reflect::ObjectOf(area.get()).Class, rect);
}

TEST(Reflect, SameNameForAnotherTypeIsRefused) {
  Reflect::Register<dup_a::TDup>();
  // The refused type must not displace the first one, so the name still leads to dup_a's record
  // afterwards.
  EXPECT_THROW(Reflect::Register<dup_b::TDup>(), ht::EReflectError);
  EXPECT_EQ(Reflect::FindClass(u"tdup"), Reflect::ClassOf<dup_a::TDup>());
}

TEST(Reflect, MemberTypesAndKinds) {
  // Kinds keep the classic numbering.
  EXPECT_EQ(int(TTypeKind::tkInteger), 1);
  EXPECT_EQ(int(TTypeKind::tkEnumeration), 3);
  EXPECT_EQ(int(TTypeKind::tkClass), 7);
  EXPECT_EQ(int(TTypeKind::tkRecord), 14);
  EXPECT_EQ(int(TTypeKind::tkDynArray), 17);
  EXPECT_EQ(int(TTypeKind::tkUString), 18);
  // Some pairs are less obvious: Boolean counts as an enumeration, a unique_ptr as a class
  // reference, a shared_ptr as an interface, and TDateTime remains a float under its own name. A
  // fixed array shows its bounds, so three elements give 0..2.
  struct Case {
    const char16_t* member;
    TTypeKind kind;
    const char16_t* type;
  } cases[] = {
      {u"Name", TTypeKind::tkUString, u"string"},
      {u"Next", TTypeKind::tkClass, u"TShape"},
      {u"Count", TTypeKind::tkInteger, u"Integer"},
      {u"Depth", TTypeKind::tkFloat, u"Double"},
      {u"Corner", TTypeKind::tkRecord, u"TPoint"},
      {u"Items", TTypeKind::tkDynArray, u"TArray<Integer>"},
      {u"Points", TTypeKind::tkDynArray, u"TArray<TPoint>"},
      {u"Owned", TTypeKind::tkClass, u"TShape"},
      {u"Area", TTypeKind::tkInterface, u"IArea"},
      {u"Color", TTypeKind::tkEnumeration, u"TColorKind"},
      {u"Colors", TTypeKind::tkSet, u"TColorKinds"},
      {u"Visible", TTypeKind::tkEnumeration, u"Boolean"},
      {u"Born", TTypeKind::tkFloat, u"TDateTime"},
      {u"OnChange", TTypeKind::tkMethod, u"procedure(TBox, Integer) of object"},
      {u"Price", TTypeKind::tkFloat, u"Currency"},
      {u"Letter", TTypeKind::tkWChar, u"Char"},
      {u"Utf8", TTypeKind::tkLString, u"UTF8String"},
      {u"Extra", TTypeKind::tkVariant, u"Variant"},
      {u"Triple", TTypeKind::tkArray, u"array[0..2] of SmallInt"},
      {u"Small", TTypeKind::tkInteger, u"ShortInt"},
      {u"Big", TTypeKind::tkInt64, u"UInt64"},
      {u"Volume", TTypeKind::tkFloat, u"Double"},
      {u"Lines", TTypeKind::tkUString, u"string"},
  };
  for (const auto& c : cases) {
    const ht::ReflectMember* m = Member(c.member);
    ASSERT_NE(m, nullptr) << ht::StringToUtf8(c.member);
    EXPECT_EQ(m->Type()->Kind, c.kind) << ht::StringToUtf8(c.member);
    EXPECT_EQ(m->Type()->Name, c.type) << ht::StringToUtf8(c.member);
  }
  const ht::ReflectType* colors = Member(u"Colors")->Type();
  // The set's element type is the same object as the enumeration's type, not an equal copy.
  EXPECT_EQ(colors->ElementType, Member(u"Color")->Type());
  EXPECT_EQ(Member(u"Color")->Type()->EnumNames.size(), 3u);
  EXPECT_TRUE(Member(u"Born")->Type()->IsDate());
  EXPECT_EQ(Member(u"Triple")->Type()->ArrayLength, 3u);
  EXPECT_EQ(Member(u"Corner")->Type()->Class(), Reflect::ClassOf<rt::TPoint>());
  EXPECT_EQ(Member(u"Next")->Type()->Class(), Reflect::ClassOf<rt::TShape>());
  EXPECT_EQ(Member(u"Price")->Type()->FloatType, ht::TFloatType::ftCurr);
  const ht::ReflectType* onChange = Member(u"OnChange")->Type();
  ASSERT_EQ(onChange->ParamTypes.size(), 2u);
  EXPECT_EQ(onChange->ParamTypes[0]->Class(), BoxClass());
  // A null result type marks a procedure.
  EXPECT_EQ(onChange->ResultType, nullptr);
}

TEST(Reflect, MembersInDeclarationOrderAndVisibility) {
  std::vector<String> walk;
  // Starting at the own class and climbing to the parent, with fields ahead of properties at each
  // level, gives the order that the XML writer relies on. Lines therefore comes before the
  // inherited Name.
  for (const ht::ReflectClass* c = BoxClass(); c; c = c->Parent()) {
    for (const auto* f : c->Fields()) walk.push_back(f->Name());
    for (const auto* p : c->Properties()) walk.push_back(p->Name());
  }
  const std::vector<String> expected = {
      u"Depth",   u"Corner", u"Items",    u"Points", u"Owned",  u"Area", u"Color", u"Colors",
      u"Visible", u"Born",   u"OnChange", u"Price",  u"Letter", u"Utf8", u"Extra", u"Triple",
      u"Small",   u"Big",    u"Fixed",    u"Volume", u"Lines",  u"Name", u"Next",  u"Count"};
  EXPECT_EQ(walk, expected);
  EXPECT_EQ(Member(u"Count")->Visibility(), ht::TMemberVisibility::mvPublished);
  EXPECT_EQ(Member(u"Depth")->Visibility(), ht::TMemberVisibility::mvPublished);
  EXPECT_EQ(Member(u"Name")->Visibility(), ht::TMemberVisibility::mvPublic);
  EXPECT_EQ(Member(u"Small")->Visibility(), ht::TMemberVisibility::mvProtected);
  EXPECT_TRUE(Member(u"Name")->IsField());
  EXPECT_FALSE(Member(u"Count")->IsField());
  EXPECT_EQ(Member(u"Count")->Owner(), Reflect::ClassOf<rt::TShape>());
  // The lookup ignores case and climbs to the parent, returning the very member object that TShape
  // owns.
  EXPECT_EQ(BoxClass()->FindField(u"name"), Reflect::ClassOf<rt::TShape>()->Fields()[0]);
  EXPECT_EQ(BoxClass()->FindField(u"Count"), nullptr);  // a property, not a field
}

TEST(Reflect, ObjectsAreReadThroughTheirOwnClassAtAnyOffset) {
  TBox box;
  box.Name = u"crate";
  box.SetCount(3);
  box.Depth = 2.5;
  rt::TShape* shape = &box;
  // If both addresses were equal, the checks below would pass even without pointer adjustment, so
  // the test first makes sure that they differ.
  ASSERT_NE(static_cast<void*>(shape), static_cast<void*>(&box));  // TShape is not first
  const ht::ReflectObject o = Reflect::ObjectOf(shape);
  EXPECT_EQ(o.Class, BoxClass());
  // As must give the address of the part asked for: the whole box for TBox, the inner part for
  // TShape, and null for a class the object does not have.
  EXPECT_EQ(o.As<TBox>(), &box);
  EXPECT_EQ(o.As<rt::TShape>(), shape);
  EXPECT_EQ(o.As<rt::TOther>(), nullptr);
  // The getter belongs to TShape while the object is a TBox, so the call only works with the
  // adjusted pointer.
  EXPECT_EQ(BoxClass()->FindProperty(u"Count")->GetValue(o).AsInteger(), 3);
  EXPECT_EQ(BoxClass()->FindField(u"Name")->GetValue(o).AsString(), u"crate");
  EXPECT_EQ(BoxClass()->FindProperty(u"Volume")->GetValue(o).AsDouble(), 7.5);
  // The setter takes an integer, so the text "12" is converted on the way in.
  BoxClass()->FindProperty(u"Count")->SetValue(o, V(Variant(u"12")));
  EXPECT_EQ(box.Count(), 12);
  // A member of another class refuses the object.
  rt::TOther other;
  // The member checks the object's class before it reads, otherwise Depth's offset would be
  // applied to unrelated memory. An empty object is refused too.
  EXPECT_THROW(BoxClass()->FindField(u"Depth")->GetValue(Reflect::ObjectOf(&other)),
               ht::EReflectError);
  EXPECT_THROW(BoxClass()->FindField(u"Depth")->GetValue(ht::ReflectObject{}), ht::EReflectError);
}

TEST(Reflect, ScalarsConvertByVariantRules) {
  TBox box;
  Set(box, u"Depth", V(Variant(1.5)));
  EXPECT_EQ(box.Depth, 1.5);
  Set(box, u"Depth", V(Variant(u"2")));  // text read as a number
  EXPECT_EQ(box.Depth, 2);
  Set(box, u"Depth", V(Variant(1.5)));
  // Invariant settings are passed so that the decimal point does not depend on the current
  // defaults.
  EXPECT_EQ(Get(box, u"Depth").AsString(ht::FormatSettings::Invariant()), u"1.5");
  Set(box, u"Small", V(Variant(int32_t(-100))));
  EXPECT_EQ(box.Small, -100);
  // The member is an int8_t with the range -128 to 127. The value 300 must raise an error instead
  // of wrapping, and the old -100 must remain.
  EXPECT_THROW(Set(box, u"Small", V(Variant(int32_t(300)))), ht::ERangeError);
  EXPECT_EQ(box.Small, -100);
  Set(box, u"Big", V(Variant(uint64_t(0xFFFFFFFFFFFFFFFFull))));
  EXPECT_EQ(box.Big, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(Get(box, u"Big").AsString(), u"18446744073709551615");
  Set(box, u"Visible", V(Variant(u"True")));
  EXPECT_TRUE(box.Visible);
  EXPECT_EQ(Get(box, u"Visible").AsString(), u"True");
  // Text gives its first character, while a number is taken as a character code: 0x416 is the
  // Cyrillic letter compared below.
  Set(box, u"Letter", V(Variant(u"xyz")));
  EXPECT_EQ(box.Letter, u'x');
  Set(box, u"Letter", V(Variant(int32_t(0x416))));
  EXPECT_EQ(box.Letter, u'Ж');
  Set(box, u"Utf8", V(Variant(u"ёж")));
  EXPECT_EQ(box.Utf8, "ёж");
  Set(box, u"Price", V(Variant(2.25)));
  // Currency keeps four decimals in an integer, so 2.25 is stored as 22500.
  EXPECT_EQ(box.Price.Raw(), 22500);
  EXPECT_EQ(Get(box, u"Price").ScalarValue().VarType(), ht::varCurrency);
  Set(box, u"Extra", V(Variant::Array({Variant(1), Variant(u"two")})));
  EXPECT_TRUE(box.Extra.IsArray());
  EXPECT_THROW(Set(box, u"Depth", V(Variant(u"deep"))), ht::EVariantTypeCastError);
  // Dates keep their type name and travel as Date variants.
  box.Born = ht::EncodeDate(2024, 9, 30);
  const ReflectValue born = Get(box, u"Born");
  EXPECT_EQ(born.ScalarValue().VarType(), ht::varDate);
  // The value carries the exact declared type, which lets a reader tell a date from an ordinary
  // double.
  EXPECT_EQ(born.Type(), Reflect::DateTimeType());
  Set(box, u"Born", V(Variant::FromDate(ht::EncodeDate(2000, 1, 2))));
  EXPECT_EQ(box.Born, ht::EncodeDate(2000, 1, 2));
}

TEST(Reflect, ReadOnlyMembersRefuseWrites) {
  TBox box;
  // Three different reasons for being read-only: sole ownership in a unique_ptr, a const field,
  // and a property without a setter.
  for (const char16_t* name : {u"Owned", u"Fixed", u"Volume"}) {
    EXPECT_TRUE(Member(name)->IsReadable());
    EXPECT_FALSE(Member(name)->IsWritable()) << ht::StringToUtf8(name);
    EXPECT_THROW(Set(box, name, V(Variant(1))), ht::EReflectError);
  }
  EXPECT_EQ(Get(box, u"Fixed").AsInteger(), 42);
}

TEST(Reflect, EnumerationsAndSetsByName) {
  TBox box;
  // Names are accepted regardless of case and surrounding blanks, and numbers as ordinals, even
  // when given as text: "1" means ckGreen.
  struct Case {
    Variant in;
    rt::TColorKind out;
  } cases[] = {
      {Variant(u"ckBlue"), rt::TColorKind::ckBlue}, {Variant(u"CKGREEN"), rt::TColorKind::ckGreen},
      {Variant(u" ckRed "), rt::TColorKind::ckRed}, {Variant(int32_t(2)), rt::TColorKind::ckBlue},
      {Variant(u"1"), rt::TColorKind::ckGreen},
  };
  for (const auto& c : cases) {
    Set(box, u"Color", V(c.in));
    EXPECT_EQ(box.Color, c.out) << ht::StringToUtf8(VarToStr(c.in));
  }
  EXPECT_EQ(Get(box, u"Color").AsString(), u"ckGreen");
  EXPECT_EQ(Get(box, u"Color").AsInt64(), 1);
  // An unknown name and the numbers on both sides of the range 0 to 2 fail. The member keeps
  // ckGreen, left there by the last successful case.
  for (const Variant& bad : {Variant(u"ckPink"), Variant(int32_t(3)), Variant(int32_t(-1))})
    EXPECT_THROW(Set(box, u"Color", V(bad)), ht::EReflectError);
  EXPECT_EQ(box.Color, rt::TColorKind::ckGreen);

  // Brackets and blanks are accepted on input, but the text read back has neither.
  Set(box, u"Colors", V(Variant(u"[ckRed, ckBlue]")));
  EXPECT_TRUE(box.Colors.contains(rt::TColorKind::ckRed));
  EXPECT_FALSE(box.Colors.contains(rt::TColorKind::ckGreen));
  EXPECT_TRUE(box.Colors.contains(rt::TColorKind::ckBlue));
  EXPECT_EQ(Get(box, u"Colors").AsString(), u"ckRed,ckBlue");
  // A number is taken as a bit mask in which bit n stands for value n: 2 is bit 1, ckGreen. The 8
  // tried below is bit 3, which no enumerator has.
  Set(box, u"Colors", V(Variant(int32_t(2))));
  EXPECT_EQ(Get(box, u"Colors").AsString(), u"ckGreen");
  Set(box, u"Colors", V(Variant(u"")));
  EXPECT_TRUE(box.Colors.empty());
  EXPECT_THROW(Set(box, u"Colors", V(Variant(int32_t(8)))), ht::EReflectError);
  EXPECT_THROW(Set(box, u"Colors", V(Variant(u"ckRed,ckNone"))), ht::EReflectError);
}

TEST(Reflect, RecordsAndArrays) {
  TBox box;
  box.Corner = {3, 4};
  // The value holds its own copy of the record. Its fields are read with GetValueAt straight from
  // the record's memory, without an object reference, and later changes to box.Corner do not show
  // in it.
  const ReflectValue corner = Get(box, u"Corner");
  ASSERT_EQ(corner.Kind(), TTypeKind::tkRecord);
  const ht::ReflectClass* point = corner.Type()->Class();
  std::vector<String> parts;
  for (const auto* f : point->Fields())
    parts.push_back(f->Name() + u"=" + f->GetValueAt(corner.RecordData()).AsString());
  EXPECT_EQ(parts, (std::vector<String>{u"X=3", u"Y=4"}));
  box.Corner.X = 9;  // the value is a copy
  EXPECT_EQ(point->FindField(u"x")->GetValueAt(corner.RecordData()).AsInteger(), 3);
  Set(box, u"Corner", ReflectValue::From(rt::TPoint{7, 8}));
  EXPECT_EQ(box.Corner.X, 7);
  EXPECT_EQ(box.Corner.Y, 8);
  EXPECT_THROW(Set(box, u"Corner", V(Variant(1))), ht::EReflectError);

  box.Items = {1, 2};
  const ReflectValue items = Get(box, u"Items");
  ASSERT_EQ(items.Elements().size(), 2u);
  EXPECT_EQ(items.Elements()[1].AsInteger(), 2);
  EXPECT_EQ(items.Elements()[1].Type()->Name, u"Integer");
  EXPECT_EQ(items.AsString(), u"[1,2]");
  // Elements are converted one by one, so an integer, a text and a double can be mixed.
  Set(box, u"Items", V(Variant::Array({Variant(5), Variant(u"6"), Variant(7.0)})));
  EXPECT_EQ(box.Items, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(VarToStr(Get(box, u"Items").ToVariant().ArrayGet(2)), u"7");

  box.Points = {{1, 2}, {3, 4}};
  const ReflectValue points = Get(box, u"Points");
  ASSERT_EQ(points.Elements().size(), 2u);
  EXPECT_EQ(static_cast<const rt::TPoint*>(points.Elements()[1].RecordData())->Y, 4);
  Set(box, u"Points", points);  // round trip through values
  EXPECT_EQ(box.Points.size(), 2u);

  Set(box, u"Triple", V(Variant::Array({Variant(1), Variant(2)})));
  // A shorter array is accepted, and the third element is 0 afterwards; it was 0 before as well.
  // An array longer than the three places is refused.
  EXPECT_EQ(box.Triple, (std::array<int16_t, 3>{1, 2, 0}));
  EXPECT_THROW(Set(box, u"Triple", V(Variant::Array({1, 2, 3, 4}))), ht::EReflectError);
  EXPECT_THROW(Get(box, u"Points").ToVariant(), ht::EReflectError);  // records have no Variant form
}

TEST(Reflect, ObjectAndInterfaceMembers) {
  TBox box, next;
  next.Name = u"next";
  EXPECT_TRUE(Get(box, u"Next").AsObject().IsNil());
  EXPECT_EQ(Get(box, u"Next").AsString(), u"nil");
  // The member has type TShape* but receives a TBox, so the stored pointer must be adjusted to the
  // TShape part.
  Set(box, u"Next", ReflectValue::From(&next));
  EXPECT_EQ(box.Next, &next);
  const ht::ReflectObject n = Get(box, u"Next").AsObject();
  EXPECT_EQ(n.Class, BoxClass());  // its own class, read through a TShape* member
  EXPECT_EQ(BoxClass()->FindField(u"Name")->GetValue(n).AsString(), u"next");
  // An empty value means nil for an object member.
  Set(box, u"Next", ReflectValue());
  EXPECT_EQ(box.Next, nullptr);
  rt::TOther other;
  EXPECT_THROW(Set(box, u"Next", ReflectValue::From(&other)), ht::EReflectError);
  EXPECT_THROW(Set(box, u"Next", V(Variant(1))), ht::EReflectError);

  box.Owned = std::make_unique<rt::TShape>(u"inner");
  EXPECT_EQ(Get(box, u"Owned").AsObject().As<rt::TShape>(), box.Owned.get());

  box.Area = std::make_shared<rt::TRectArea>(2, 3);
  const ReflectValue area = Get(box, u"Area");
  EXPECT_EQ(area.AsObject().Class, Reflect::ClassOf<rt::TRectArea>());
  // The value shares ownership of the interface object, which keeps it alive for as long as the
  // value exists.
  EXPECT_NE(area.ObjectOwner(), nullptr);
  const ht::ReflectMethod* areaOf = area.AsObject().Class->FindMethod(u"area");
  ASSERT_NE(areaOf, nullptr);
  // The method is declared on IArea and found from TRectArea through its parent; the virtual call
  // then computes 2 * 3.
  EXPECT_EQ(areaOf->Invoke(area.AsObject(), {}).AsDouble(), 6);
  TBox copy;
  Set(copy, u"Area", area);
  EXPECT_EQ(copy.Area, box.Area);      // shares ownership
  EXPECT_EQ(box.Area.use_count(), 3);  // box, copy and the value
  // A plain object reference cannot become a shared one.
  rt::TRectArea loose(1, 1);
  // The object lives on the stack and has no shared owner. Accepting it would end with a
  // shared_ptr deleting memory it does not own.
  EXPECT_THROW(Set(copy, u"Area", ReflectValue::From(&loose)), ht::EReflectError);
}

TEST(Reflect, MethodsInvokeWithConvertedArguments) {
  TBox box;
  box.Name = u"box";
  const ht::ReflectObject o = Reflect::ObjectOf(&box);
  const ht::ReflectMethod* add = BoxClass()->FindMethod(u"ADD");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->Visibility(), ht::TMemberVisibility::mvPublished);
  ASSERT_EQ(add->Params().size(), 2u);
  EXPECT_EQ(add->Params()[1].Name, u"B");
  EXPECT_EQ(add->Params()[1].Type->Name, u"Integer");
  EXPECT_EQ(add->ReturnType()->Name, u"Integer");
  // The text "40" is converted to the integer parameter, so the sum is 42. The same arguments are
  // used again below for the call through a base pointer.
  std::vector<ReflectValue> args = {V(Variant(2)), V(Variant(u"40"))};
  EXPECT_EQ(add->Invoke(o, args).AsInteger(), 42);
  std::vector<ReflectValue> one = {V(Variant(1))};
  // A wrong number of arguments and a missing object are refused before the method can run.
  EXPECT_THROW(add->Invoke(o, one), ht::EReflectError);
  EXPECT_THROW(add->Invoke(ht::ReflectObject{}, args), ht::EReflectError);

  const ht::ReflectMethod* twice = BoxClass()->FindMethod(u"Twice");
  EXPECT_TRUE(twice->Params()[0].IsVar);
  EXPECT_EQ(twice->ReturnType(), nullptr);
  // The arguments sit in a modifiable vector because a var parameter replaces its entry: 21 goes
  // in and 42 comes back, while the call itself returns an empty value.
  std::vector<ReflectValue> v = {V(Variant(21))};
  EXPECT_TRUE(twice->Invoke(o, v).IsEmpty());
  EXPECT_EQ(v[0].AsInteger(), 42);  // written back

  const ht::ReflectMethod* describe = BoxClass()->FindMethod(u"Describe");
  EXPECT_TRUE(describe->Params()[0].IsConst);
  EXPECT_FALSE(describe->Params()[0].IsVar);
  std::vector<ReflectValue> prefix = {V(Variant(u"a "))};
  EXPECT_EQ(describe->Invoke(o, prefix).AsString(), u"a box");

  const ht::ReflectMethod* square = BoxClass()->FindMethod(u"Square");
  EXPECT_TRUE(square->IsStatic());
  std::vector<ReflectValue> seven = {V(Variant(7))};
  // A static method needs no object, so an empty reference is accepted here.
  EXPECT_EQ(square->Invoke(ht::ReflectObject{}, seven).AsInteger(), 49);

  const ht::ReflectMethod* grow = BoxClass()->FindMethod(u"Grow");
  EXPECT_FALSE(grow->IsStatic());
  ASSERT_EQ(grow->Params().size(), 1u);
  std::vector<ReflectValue> by = {V(Variant(0.5))};
  grow->Invoke(o, by);
  EXPECT_EQ(box.Depth, 0.5);

  // Inherited lookups and calls through a base pointer.
  EXPECT_EQ(BoxClass()->FindMethods(u"create").size(), 1u);  // TShape's constructor
  rt::TShape* shape = &box;
  EXPECT_EQ(add->Invoke(Reflect::ObjectOf(shape), args).AsInteger(), 42);
}

TEST(Reflect, ConstructorsAndCreate) {
  const ht::ReflectClass* shape = Reflect::ClassOf<rt::TShape>();
  ASSERT_TRUE(shape->CanCreate());
  {
    // The result owns the new object and destroys it when this scope ends. Create uses the default
    // constructor, which the declaration does not list.
    ht::ReflectOwned made = shape->Create();
    ASSERT_TRUE(made);
    EXPECT_EQ(made.As<rt::TShape>()->Count(), 0);
  }
  const ht::ReflectMethod* create = shape->FindMethod(u"Create");
  ASSERT_NE(create, nullptr);
  EXPECT_TRUE(create->IsConstructor());
  EXPECT_EQ(create->ReturnType(), shape->Type());
  std::vector<ReflectValue> name = {V(Variant(u"made"))};
  ht::ReflectOwned made = create->Construct(name);
  EXPECT_EQ(made.As<rt::TShape>()->Name, u"made");
  // Constructors run through Construct, which returns an owner; Invoke refuses them even with
  // matching arguments.
  EXPECT_THROW(create->Invoke(ht::ReflectObject{}, name), ht::EReflectError);
  // Release gives up ownership, so the pointer must go straight to a new owner. The cast fits
  // because the object was constructed as a TShape, and the old owner tests as empty afterwards.
  std::unique_ptr<rt::TShape> taken(static_cast<rt::TShape*>(made.Release()));
  EXPECT_FALSE(made);
  EXPECT_EQ(taken->Name, u"made");

  // IArea has a pure virtual method, so no instance of it can be made.
  EXPECT_FALSE(Reflect::ClassOf<rt::IArea>()->CanCreate());
  EXPECT_THROW(Reflect::ClassOf<rt::IArea>()->Create(), ht::EReflectError);
  std::vector<ReflectValue> wh = {V(Variant(2)), V(Variant(4))};
  ht::ReflectOwned rect = Reflect::ClassOf<rt::TRectArea>()->FindMethod(u"Create")->Construct(wh);
  // Two integers are converted to the double parameters, and the result is used through the
  // interface: 2 * 4.
  EXPECT_EQ(rect.As<rt::IArea>()->Area(), 8);
}

TEST(Reflect, EventsBindToAnyCallable) {
  TBox box;
  EXPECT_FALSE(Get(box, u"OnChange").IsAssigned());
  std::vector<String> seen;
  const ht::ReflectType* type = Member(u"OnChange")->Type();
  // The event's own type tells how the C++ arguments are wrapped: the box arrives as an object
  // reference and the number as an integer value.
  Set(box, u"OnChange", ReflectValue::Method(type, [&](std::span<ReflectValue> args) {
        seen.push_back(args[0].AsObject().As<TBox>()->Name + u":" + args[1].AsString());
        return ReflectValue();
      }));
  box.Name = u"b";
  box.Fire(5);
  EXPECT_EQ(seen, std::vector<String>{u"b:5"});
  // Reading the event gives a callable that reaches the bound code.
  std::vector<ReflectValue> args = {ReflectValue::From(&box), V(Variant(6))};
  // The value read from the member still leads to the lambda above, so calling it adds to the same
  // list.
  Get(box, u"OnChange").Call(args);
  EXPECT_EQ(seen.back(), u"b:6");
  // An event method of the host: "Fire" found by name and called.
  std::vector<ReflectValue> seven = {V(Variant(7))};
  BoxClass()->FindMethod(u"fire")->Invoke(Reflect::ObjectOf(&box), seven);
  EXPECT_EQ(seen.back(), u"b:7");
  // An empty value clears the handler, after which the std::function tests as unassigned.
  Set(box, u"OnChange", ReflectValue());
  EXPECT_FALSE(box.OnChange);
}

TEST(Reflect, IndexedDefaultProperty) {
  TBox box;
  const ht::ReflectProperty* lines = BoxClass()->DefaultProperty();
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->Name(), u"Lines");
  ASSERT_EQ(lines->IndexTypes().size(), 1u);
  EXPECT_EQ(lines->IndexTypes()[0]->Name, u"Integer");
  const ht::ReflectObject o = Reflect::ObjectOf(&box);
  // The index travels in an array of values, one entry for each index type. Writing at 2 makes
  // SetLine create two empty lines before it.
  const ReflectValue i2[] = {V(Variant(2))};
  lines->SetValue(o, i2, V(Variant(u"third")));
  EXPECT_EQ(box.GetLine(2), u"third");
  EXPECT_EQ(lines->GetValue(o, i2).AsString(), u"third");
  EXPECT_THROW(lines->GetValue(o), ht::EReflectError);  // the index is missing
}

// What the objects-to-XML writer does with these descriptions: class by class
// from the object's own class up, fields before properties, public and
// published members only, class and interface members skipped, names upper-cased.
String Attributes(const ht::ReflectObject& o) {
  // Collects NAME=text; pairs by climbing from the object's own class to its base, so inherited
  // members come last.
  String out;
  for (const ht::ReflectClass* c = o.Class; c; c = c->Parent()) {
    auto write = [&](const ht::ReflectMember* m) {
      // The comparison relies on the visibility values being ordered with private and protected
      // below public.
      if (m->Visibility() < ht::TMemberVisibility::mvPublic || !m->IsReadable()) return;
      const ReflectValue v = m->GetValue(o);
      String text;
      switch (m->Type()->Kind) {
        case TTypeKind::tkClass:
        case TTypeKind::tkInterface:
        case TTypeKind::tkSet:
        case TTypeKind::tkMethod:
        case TTypeKind::tkRecord:
          return;
        case TTypeKind::tkDynArray:
        case TTypeKind::tkArray:
          // Every element adds its type, its value and a trailing blank, so {1, 2} gives
          // "INTEGER/V=1 INTEGER/V=2 " before the semicolon.
          for (const ReflectValue& e : v.Elements())
            text += ht::AsciiUpper(e.Type()->Name) + u"/V=" + e.AsString() + u" ";
          break;
        case TTypeKind::tkFloat:
          // The kind is a float in either case, so the type's name decides between date text and a
          // number.
          text = m->Type()->Name == u"TDateTime" ? ht::FormatDateTime(u"yyyy-mm-dd", v.AsDouble())
                                                 : v.AsString(ht::FormatSettings::Invariant());
          break;
        default:
          // Boolean is an enumeration here, so True is upper-cased as well, while ordinary strings
          // keep their case.
          text = m->Type()->Kind == TTypeKind::tkEnumeration ? ht::AsciiUpper(v.AsString())
                                                             : v.AsString();
      }
      out += ht::AsciiUpper(m->Name()) + u"=" + text + u";";
    };
    for (const auto* f : c->Fields()) write(f);
    for (const auto* p : c->Properties()) {
      // Reading an indexed property without an index throws, so these have to be skipped before
      // write reads the value.
      if (p->IsIndexed()) continue;
      write(p);
    }
  }
  return out;
}

TEST(Reflect, GivesTheObjectsToXmlWriterWhatItNeeds) {
  rt::TShape shape(u"x");
  shape.SetCount(3);
  // Next is missing from the expected text because object members are skipped, and Count follows
  // Name because properties come after fields.
  EXPECT_EQ(Attributes(Reflect::ObjectOf(&shape)), u"NAME=x;COUNT=3;");
  TBox box;
  box.Name = u"b";
  box.Depth = 1.5;
  box.Items = {1, 2};
  box.Visible = true;
  box.Born = ht::EncodeDate(2024, 9, 30);
  box.Color = rt::TColorKind::ckBlue;
  const String a = Attributes(Reflect::ObjectOf(&box));
  EXPECT_NE(a.find(u"DEPTH=1.5;"), String::npos) << ht::StringToUtf8(a);
  EXPECT_NE(a.find(u"ITEMS=INTEGER/V=1 INTEGER/V=2 ;"), String::npos);
  EXPECT_NE(a.find(u"VISIBLE=TRUE;"), String::npos);
  EXPECT_NE(a.find(u"BORN=2024-09-30;"), String::npos);
  EXPECT_NE(a.find(u"COLOR=CKBLUE;"), String::npos);
  EXPECT_EQ(a.find(u"SMALL="), String::npos);      // protected
  EXPECT_EQ(a.find(u"NEXT="), String::npos);       // an object member
  EXPECT_LT(a.find(u"DEPTH="), a.find(u"NAME="));  // own class before the base class
}

struct TLazy {
  int32_t N = 5;
};

}  // namespace

// The macro stands at global scope, so the unnamed namespace is closed before it and opened again
// after it. TLazy can still be named here because both parts belong to the same source file.
HT_REFLECT_RECORD(TLazy) {
  c.Field(u"N", &TLazy::N);
}

namespace {

TEST(Reflect, ConcurrentFirstUseBuildsOneInfo) {
  std::atomic<int> ready{0};
  // The vector has its full size before the threads start, so each thread writes to its own slot
  // and nothing is reallocated under them.
  std::vector<const ht::ReflectClass*> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      ++ready;
      // The threads spin until all eight have counted themselves in, so that their first calls to
      // ClassOf overlap as closely as possible. Starting fewer than eight threads would leave them
      // waiting forever.
      while (ready < 8) {
      }
      seen[i] = Reflect::ClassOf<TLazy>();
      Reflect::FindClass(u"tlazy");
    });
  // Joining comes before the checks, so the slots are read only after the writes to them have
  // finished.
  for (auto& t : threads) t.join();
  for (const auto* c : seen) EXPECT_EQ(c, seen[0]);
  EXPECT_EQ(Reflect::FindClass(u"TLazy"), seen[0]);
  // One field means that the declaration's body filled the shared description once; a second run
  // on it could have added N again.
  EXPECT_EQ(seen[0]->Fields().size(), 1u);
}

}  // namespace
