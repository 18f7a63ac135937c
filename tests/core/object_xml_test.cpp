// Objects and records written as XML subtrees through their reflection.
#include "core/xml_json/object_xml.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "core/base/datetime.h"
#include "core/values/format_settings.h"
#include "test_util.h"

namespace ox {

using ht::String;

// The last enumerator is spelled in ASCII here, but its declared name below contains a u with an
// umlaut. That separates ASCII upper-casing from full Unicode upper-casing in the output.
enum class TOxColor : uint8_t { ocRed, ocGreen, ocBlue, ocGruen };

struct TOxPair {
  int32_t A = 0;
  String B;
};

// A record that holds records of its own type: deep data without objects.
struct TOxTreeRec {
  int32_t Id = 0;
  std::vector<TOxTreeRec> Kids;
};

// An interface with members of its own, linking to another one.
class IOxLink {
 public:
  virtual ~IOxLink() = default;
  int32_t Id = 0;
  std::shared_ptr<IOxLink> Next;
};

class TOxLink : public IOxLink {};

class TOxBase {
 public:
  virtual ~TOxBase() = default;
  String Name;
  TOxPair Base;  // a record child: shows where base members come
  int32_t Count() const { return count_; }
  void SetCount(int32_t v) { count_ = v; }

 private:
  int32_t count_ = 0;
};

class TOxItem : public TOxBase {
 public:
  bool Flag = false;
  double Ratio = 0;
  float Single = 0;
  double Due = 0;
  double Stamp = 0;
  double Clock = 0;
  ht::Currency Price;
  TOxColor Color = TOxColor::ocRed;
  ht::EnumSet<TOxColor> Colors;
  int64_t Big = 0;
  uint64_t Huge = 0;
  ht::Char Letter = u'a';
  std::string Utf8;
  ht::Variant Extra;
  std::function<void(int32_t)> OnChange;
  int32_t Hidden = 5;
  TOxPair Pair;
  std::vector<int32_t> Items;
  std::array<int16_t, 2> Two{};
  std::vector<TOxPair> Pairs;
  std::vector<std::vector<int32_t>> Grid;
  std::vector<TOxItem*> Others;
  TOxItem* Child = nullptr;
  std::shared_ptr<IOxLink> Link;
  String GetLine(int32_t) const { return u"l"; }
};

// A record with an object, an interface and an enumeration.
struct TOxHolder {
  TOxColor Color = TOxColor::ocGruen;
  TOxItem* Item = nullptr;
  std::shared_ptr<IOxLink> Link;
  std::vector<TOxPair> Pairs;
};

}  // namespace ox

// Names are matched to enumerators by position, so the order must follow the enumeration.
HT_ENUM_NAMES(ox::TOxColor, u"ocRed", u"ocGreen", u"ocBlue", u"ocGr\u00fcn");
HT_REFLECT_ENUM(ox::TOxColor);

HT_REFLECT_RECORD(ox::TOxPair) {
  c.Field(u"A", &ox::TOxPair::A);
  // The declared name is lower-case on purpose: it shows as "b" when names are kept and as "B"
  // when they are upper-cased.
  c.Field(u"b", &ox::TOxPair::B);
}
HT_REFLECT_RECORD(ox::TOxTreeRec) {
  c.Field(u"Id", &ox::TOxTreeRec::Id);
  c.Field(u"Kids", &ox::TOxTreeRec::Kids);
}
HT_REFLECT_INTERFACE(ox::IOxLink, void) {
  c.Field(u"Id", &ox::IOxLink::Id);
  c.Field(u"Next", &ox::IOxLink::Next);
}
// The body is empty because the class adds no members; Id and Next are reached through its parent
// IOxLink.
HT_REFLECT_CLASS(ox::TOxLink, ox::IOxLink) {}
HT_REFLECT_CLASS(ox::TOxBase, void) {
  c.Field(u"Name", &ox::TOxBase::Name);
  c.Field(u"Base", &ox::TOxBase::Base);
  c.Property(u"Count", &ox::TOxBase::Count, &ox::TOxBase::SetCount).Published();
}
HT_REFLECT_CLASS(ox::TOxItem, ox::TOxBase) {
  using ox::TOxItem;
  c.Field(u"Flag", &TOxItem::Flag);
  c.Field(u"Ratio", &TOxItem::Ratio).Published();
  c.Field(u"Single", &TOxItem::Single);
  // These three members are plain doubles in C++. The type given here is what makes them come out
  // as a date, a date with time and a time, where Ratio comes out as a number.
  c.Field(u"Due", &TOxItem::Due).Type(ht::Reflect::DateType());
  c.Field(u"Stamp", &TOxItem::Stamp).Type(ht::Reflect::DateTimeType());
  c.Field(u"Clock", &TOxItem::Clock).Type(ht::Reflect::TimeType());
  c.Field(u"Price", &TOxItem::Price);
  c.Field(u"Color", &TOxItem::Color);
  c.Field(u"Colors", &TOxItem::Colors);
  c.Field(u"Big", &TOxItem::Big);
  c.Field(u"Huge", &TOxItem::Huge);
  c.Field(u"Letter", &TOxItem::Letter);
  c.Field(u"Utf8", &TOxItem::Utf8);
  c.Field(u"Extra", &TOxItem::Extra);
  c.Field(u"OnChange", &TOxItem::OnChange);
  // The C++ field is public; the visibility declared here is what keeps it out of the XML.
  c.Field(u"Hidden", &TOxItem::Hidden).Visibility(ht::TMemberVisibility::mvPrivate);
  c.Field(u"Pair", &TOxItem::Pair);
  c.Field(u"Items", &TOxItem::Items);
  c.Field(u"Two", &TOxItem::Two);
  c.Field(u"Pairs", &TOxItem::Pairs);
  c.Field(u"Grid", &TOxItem::Grid);
  c.Field(u"Others", &TOxItem::Others);
  c.Field(u"Child", &TOxItem::Child);
  c.Field(u"Link", &TOxItem::Link);
  // A getter without a setter makes the property read-only, and it is still written: a Count of 4
  // gives TWICE="8".
  c.Property(u"Twice", [](const TOxItem& i) { return i.Count() * 2; });
  c.IndexedProperty(u"Lines", &TOxItem::GetLine);
}
HT_REFLECT_RECORD(ox::TOxHolder) {
  c.Field(u"Color", &ox::TOxHolder::Color);
  c.Field(u"Item", &ox::TOxHolder::Item);
  c.Field(u"Link", &ox::TOxHolder::Link);
  c.Field(u"Pairs", &ox::TOxHolder::Pairs);
}

namespace {

using ht::EHtXML;
using ht::String;
using ht::THtXMLNode;
using ox::TOxItem;

using httest::U8;

// The attribute, or "<none>" when the node lacks it.
String Attr(const THtXMLNode* n, ht::StringView name) {
  // The marker keeps a missing attribute apart from an empty one, which returns an empty string. A
  // null node also counts as missing.
  return n && n->HasAttribute(name) ? n->GetAttribute(name) : String(u"<none>");
}

std::vector<String> ChildTags(const THtXMLNode* n) {
  std::vector<String> tags;
  for (int32_t i = 0; i < n->Count(); ++i) tags.push_back(n->GetNode(i)->Tag());
  return tags;
}

// The default format settings are global. Saving and restoring them around each test keeps the
// separators set in ScalarMembers from reaching other tests, even when an assertion fails midway.
class ObjectXml : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = ht::DefaultFormatSettings(); }
  void TearDown() override { ht::SetDefaultFormatSettings(saved_); }
  ht::FormatSettings saved_;
};

TEST_F(ObjectXml, PropertyAndFieldBecomeAttributesOfObject) {
  ox::TOxBase o;
  o.SetCount(3);
  o.Name = u"x";
  auto n = ht::ObjecttoXML(&o);
  EXPECT_EQ(n->Tag(), u"Object");
  EXPECT_EQ(Attr(n.get(), u"COUNT"), u"3");
  EXPECT_EQ(Attr(n.get(), u"NAME"), u"x");
  // COUNT is expected before NAME although the class declares Name first. Base is a record, so it
  // becomes a child element and not an attribute.
  EXPECT_EQ(U8(n->Code()), R"(<Object COUNT="3" NAME="x"><BASE A="0" B=""/></Object>)");

  auto keep = ht::ObjecttoXML(&o, false, false);  // names as declared
  EXPECT_EQ(Attr(keep.get(), u"Count"), u"3");
  EXPECT_EQ(Attr(keep.get(), u"Name"), u"x");
  EXPECT_EQ(Attr(keep.get(), u"NAME"), u"<none>");
  EXPECT_EQ(Attr(keep->NodebyName(u"Base"), u"b"), u"");
}

TEST_F(ObjectXml, ContainerTagAndPlacement) {
  ox::TOxBase o;
  o.Name = u"n";
  THtXMLNode root(u"<root/>");
  // Into an existing node: its tag stays.
  EXPECT_EQ(ht::ObjecttoXML(&o, false, &root), &root);
  EXPECT_EQ(root.Tag(), u"root");
  EXPECT_EQ(Attr(&root, u"NAME"), u"n");
  // As a child, named or "Object".
  THtXMLNode* a = root.AddObject(ht::Reflect::ObjectOf(&o), u"item", true, false, true);
  THtXMLNode* b = root.AddObject(ht::Reflect::ObjectOf(&o), u"", true, false, true);
  // BASE comes from writing the object into root itself; the two AddObject calls then append their
  // own elements after it. An empty tag falls back to "Object".
  EXPECT_EQ(ChildTags(&root), (std::vector<String>{u"BASE", u"item", u"Object"}));
  EXPECT_EQ(a->Parent(), &root);
  EXPECT_EQ(Attr(b, u"NAME"), u"n");
  // Into this node with a tag given.
  THtXMLNode plain;
  // The first false asks for writing into the node itself, where the given tag is taken over; in
  // the earlier calls, true created a child.
  plain.AddObject(ht::Reflect::ObjectOf(&o), u"shape", false, false, true);
  EXPECT_EQ(plain.Tag(), u"shape");

  // An empty object reference and a null target node are refused with different exception types,
  // so callers can tell them apart.
  EXPECT_THROW(root.AddObject(ht::ReflectObject{}, u"x", true, false, true), EHtXML);
  EXPECT_THROW(ht::ObjecttoXML(&o, false, nullptr), ht::EArgumentException);
}

TEST_F(ObjectXml, ScalarMembers) {
  ht::FormatSettings fs = ht::FormatSettings::Invariant();
  // Comma and dot are swapped against the invariant settings, so the expected "1.5" and "12.3456"
  // prove that the writer does not use the current defaults.
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  ht::SetDefaultFormatSettings(fs);

  TOxItem o;
  o.Flag = true;
  o.Ratio = 1.5;
  o.Single = 0.25f;
  o.Due = ht::EncodeDate(2024, 9, 30);
  o.Stamp = ht::EncodeDate(2024, 9, 30) + ht::EncodeTime(13, 5, 9, 0);
  o.Clock = ht::EncodeTime(7, 8, 9, 0);
  o.Price = ht::Currency::FromDouble(12.3456);
  o.Color = ox::TOxColor::ocBlue;
  o.Colors += ox::TOxColor::ocRed;
  // Big needs more than 32 bits, and Huge is the largest unsigned 64-bit value, which would read
  // as -1 if it passed through a signed type.
  o.Big = -9000000000;
  o.Huge = std::numeric_limits<uint64_t>::max();
  o.Letter = u'\u0416';
  // The bytes are UTF-8 for an accented e followed by characters that XML must escape.
  // GetAttribute is expected to give back the unescaped text.
  o.Utf8 = "\xC3\xA9<\"&";
  o.Extra = ht::Variant(2.5);
  o.SetCount(4);
  auto n = ht::ObjecttoXML(&o);
  const struct {
    const char16_t* name;
    const char16_t* want;
  } cases[] = {
      {u"FLAG", u"TRUE"},
      {u"RATIO", u"1.5"},
      {u"SINGLE", u"0.25"},
      {u"DUE", u"2024-09-30"},
      {u"STAMP", u"2024-09-30T13:05:09"},
      {u"CLOCK", u"07:08:09"},
      {u"PRICE", u"12.3456"},
      {u"COLOR", u"OCBLUE"},
      {u"BIG", u"-9000000000"},
      {u"HUGE", u"18446744073709551615"},
      {u"LETTER", u"\u0416"},
      {u"UTF8", u"\u00E9<\"&"},
      {u"EXTRA", u"2.5"},
      {u"COUNT", u"4"},
      {u"TWICE", u"8"},
      // Not written: sets, events, private members, indexed properties.
      {u"COLORS", u"<none>"},
      {u"ONCHANGE", u"<none>"},
      {u"HIDDEN", u"<none>"},
      {u"LINES", u"<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(Attr(n.get(), c.name)), U8(c.want)) << U8(c.name);

  o.Flag = false;
  // A Null variant yields an empty attribute, while the array variant further down yields no
  // attribute.
  o.Extra = ht::Variant::Null();
  auto lower = ht::ObjecttoXML(&o, false, false);
  EXPECT_EQ(Attr(lower.get(), u"Flag"), u"False");
  EXPECT_EQ(Attr(lower.get(), u"Color"), u"ocBlue");
  EXPECT_EQ(Attr(lower.get(), u"Extra"), u"");

  // A Variant holding an array has no text: nothing is written for it.
  o.Extra = ht::Variant::Array({ht::Variant(1), ht::Variant(2)});
  EXPECT_EQ(Attr(ht::ObjecttoXML(&o).get(), u"EXTRA"), u"<none>");
}

TEST_F(ObjectXml, ArraysAndRecords) {
  TOxItem o;
  o.Items = {1, 2};
  o.Two = {7, 8};
  o.Pair = {5, u"p"};
  o.Pairs = {{1, u"a"}, {2, u"b"}};
  o.Grid = {{3}, {}};
  auto n = ht::ObjecttoXML(&o);

  // The element tag is the upper-cased type name, INTEGER for int32_t and SMALLINT for int16_t,
  // and a scalar value goes into attribute V.
  const THtXMLNode* items = n->NodebyName(u"ITEMS");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(ChildTags(items), (std::vector<String>{u"INTEGER", u"INTEGER"}));
  EXPECT_EQ(Attr(items->GetNode(0), u"V"), u"1");
  EXPECT_EQ(Attr(items->GetNode(1), u"V"), u"2");
  EXPECT_EQ(U8(n->NodebyName(u"TWO")->Code()), R"(<TWO><SMALLINT V="7"/><SMALLINT V="8"/></TWO>)");

  EXPECT_EQ(U8(n->NodebyName(u"PAIR")->Code()), R"(<PAIR A="5" B="p"/>)");
  // A record inside an array element sits in the element's child V.
  EXPECT_EQ(
      U8(n->NodebyName(u"PAIRS")->Code()),
      R"(<PAIRS><TOXPAIR><V A="1" B="a"/></TOXPAIR><TOXPAIR><V A="2" B="b"/></TOXPAIR></PAIRS>)");
  // Arrays of arrays: the element type name made fit for an XML tag.
  EXPECT_EQ(
      U8(n->NodebyName(u"GRID")->Code()),
      R"(<GRID><TARRAY_INTEGER_><V><INTEGER V="3"/></V></TARRAY_INTEGER_><TARRAY_INTEGER_><V/></TARRAY_INTEGER_></GRID>)");
  // An empty dynamic array still gives its element.
  o.Items.clear();
  EXPECT_EQ(ht::ObjecttoXML(&o)->NodebyName(u"ITEMS")->Count(), 0);

  // The whole output reads back as the same XML.
  const String code = n->Code();
  // The text is parsed and written again, which checks escaping and the generated tag names
  // together.
  EXPECT_EQ(U8(THtXMLNode(code).Code()), U8(code));
}

TEST_F(ObjectXml, OwnClassMembersBeforeBaseClassMembers) {
  TOxItem o;
  auto n = ht::ObjecttoXML(&o);
  const auto tags = ChildTags(n.get());
  ASSERT_FALSE(tags.empty());
  // Pair is the first of TOxItem's own members to produce a child element; scalars become
  // attributes, and the nil Child and Link write nothing.
  EXPECT_EQ(tags.front(), u"PAIR");
  EXPECT_EQ(tags.back(), u"BASE");  // TOxBase's record field comes last
}

TEST_F(ObjectXml, ObjectMembersFollowedOneLevelWithClassProp) {
  TOxItem inner;
  inner.Name = u"inner";
  TOxItem deeper;
  deeper.Name = u"deeper";
  // The chain is o, inner, deeper. With ClassProp, inner's attributes must appear while deeper's
  // must not, whether reached through Child or through Others.
  inner.Child = &deeper;
  inner.Others = {&deeper};
  TOxItem o;
  o.Name = u"outer";
  o.Child = &inner;
  o.Others = {&inner, nullptr};

  auto off = ht::ObjecttoXML(&o);
  EXPECT_EQ(off->NodebyName(u"CHILD"), nullptr);
  // Without ClassProp an array of objects gives its elements, but no members.
  EXPECT_EQ(U8(off->NodebyName(u"OTHERS")->Code()), R"(<OTHERS><TOXITEM/><TOXITEM/></OTHERS>)");

  // Arguments are ClassProp and then upper-casing. The second applies to the outer object only, so
  // "Child" keeps its case while "NAME" inside it does not.
  auto on = ht::ObjecttoXML(&o, true, false);  // nested names are upper-cased all the same
  const THtXMLNode* child = on->NodebyName(u"Child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(Attr(child, u"NAME"), u"inner");
  EXPECT_EQ(Attr(child, u"COLOR"), u"OCRED");
  EXPECT_EQ(child->NodebyName(u"CHILD"), nullptr);  // not followed a second level
  EXPECT_EQ(child->NodebyName(u"OTHERS")->GetNode(0)->Count(), 0);
  const THtXMLNode* others = on->NodebyName(u"Others");
  ASSERT_EQ(others->Count(), 2);
  // An object in an array puts its members under V inside the type-named element; a nil entry
  // leaves that element empty but still keeps its place.
  EXPECT_EQ(Attr(others->GetNode(0)->NodebyName(u"V"), u"NAME"), u"inner");
  EXPECT_EQ(others->GetNode(1)->Count(), 0);  // nil: the element child only

  o.Child = nullptr;  // a nil object member writes nothing
  EXPECT_EQ(ht::ObjecttoXML(&o, true)->NodebyName(u"CHILD"), nullptr);

  // An object member that points back at its owner is written once, not forever.
  o.Child = &o;
  auto self = ht::ObjecttoXML(&o, true);
  EXPECT_EQ(Attr(self->NodebyName(u"CHILD"), u"NAME"), u"outer");
  EXPECT_EQ(self->NodebyName(u"CHILD/CHILD"), nullptr);
}

TEST_F(ObjectXml, InterfacesFollowedWithClassPropAndCyclesEnd) {
  auto a = std::make_shared<ox::TOxLink>();
  auto b = std::make_shared<ox::TOxLink>();
  a->Id = 1;
  b->Id = 2;
  a->Next = b;
  b->Next = a;  // a cycle
  TOxItem o;
  o.Link = a;
  EXPECT_EQ(ht::ObjecttoXML(&o)->NodebyName(u"LINK"), nullptr);
  auto n = ht::ObjecttoXML(&o, true);
  // Link a is written with b inside it. The way back from b to a is left out, so output ends after
  // ID 2.
  EXPECT_EQ(U8(n->NodebyName(u"LINK")->Code()), R"(<LINK ID="1"><NEXT ID="2"/></LINK>)");

  b->Next = b;  // a link to itself
  EXPECT_EQ(U8(ht::ObjecttoXML(&o, true)->NodebyName(u"LINK")->Code()),
            R"(<LINK ID="1"><NEXT ID="2"/></LINK>)");
  b->Next = nullptr;  // a nil interface writes nothing
  EXPECT_EQ(U8(ht::ObjecttoXML(&o, true)->NodebyName(u"LINK")->Code()),
            R"(<LINK ID="1"><NEXT ID="2"/></LINK>)");
  // The two objects hold each other by shared_ptr, so their links are cleared by hand; a remaining
  // cycle would keep both alive for good.
  a->Next = nullptr;
  b->Next = nullptr;
}

TEST_F(ObjectXml, DeepDataStopsWithAnError) {
  // A chain of 3,000 interfaces without a cycle.
  std::shared_ptr<ox::IOxLink> head = std::make_shared<ox::TOxLink>();
  auto tail = head;
  for (int i = 0; i < 3000; ++i) {
    auto next = std::make_shared<ox::TOxLink>();
    tail->Next = next;
    tail = next;
  }
  TOxItem o;
  // The item now shares the first node. The unlinking loop below therefore clears each Next before
  // letting go, since merely dropping head would leave the whole chain hanging from this member.
  o.Link = head;
  THtXMLNode root;
  try {
    // The target node is passed in and not returned, so the part written before the exception can
    // still be inspected.
    ht::ObjecttoXML(&o, true, &root);
    FAIL() << "no error";
  } catch (const EHtXML& e) {
    EXPECT_EQ(U8(e.Message()), "Objects nested too deeply");
  }
  EXPECT_NE(root.NodebyName(u"LINK/NEXT/NEXT"), nullptr);  // written so far stays
  // A long chain frees without deep recursion.
  while (head) head = std::exchange(head->Next, nullptr);

  // Records nested through arrays.
  ox::TOxTreeRec rec;
  ox::TOxTreeRec* at = &rec;
  for (int i = 0; i < 600; ++i) {
    // The resize affects the child's own empty vector and not the one that holds it, so the
    // pointer stays valid on the way down.
    at->Kids.resize(1);
    at = &at->Kids[0];
  }
  THtXMLNode r;
  EXPECT_THROW(ht::AddRecordTo(r, rec, u"tree", true, false), EHtXML);
  // Shallow enough data is written whole.
  ox::TOxTreeRec small;
  small.Id = 1;
  small.Kids.resize(2);
  small.Kids[1].Id = 3;
  THtXMLNode s;
  // An empty tag with placement set to false writes into s itself and names it "Object". The first
  // kid keeps the default Id 0, and empty Kids arrays still give KIDS elements.
  ht::AddRecordTo(s, small, u"", false, false);
  EXPECT_EQ(U8(s.Code()), R"(<Object ID="1"><KIDS><TOXTREEREC><V ID="0"><KIDS/></V></TOXTREEREC>)"
                          R"(<TOXTREEREC><V ID="3"><KIDS/></V></TOXTREEREC></KIDS></Object>)");
}

TEST_F(ObjectXml, Records) {
  TOxItem item;
  item.Name = u"it";
  auto link = std::make_shared<ox::TOxLink>();
  link->Id = 9;
  ox::TOxHolder h;
  h.Item = &item;
  h.Link = link;
  h.Pairs = {{1, u"a"}};

  THtXMLNode root(u"<root/>");
  // The last argument leaves ClassProp off, so ITEM and LINK stay absent although both members are
  // set.
  THtXMLNode* rec = ht::AddRecordTo(root, h, u"holder", true, false);
  EXPECT_EQ(rec->Parent(), &root);
  EXPECT_EQ(rec->Tag(), u"holder");
  // Enumeration values upper-cased with full Unicode upper-casing; names always upper.
  EXPECT_EQ(Attr(rec, u"COLOR"), u"OCGR\u00DCN");
  EXPECT_EQ(rec->NodebyName(u"ITEM"), nullptr);
  EXPECT_EQ(rec->NodebyName(u"LINK"), nullptr);
  EXPECT_EQ(U8(rec->NodebyName(u"PAIRS")->Code()),
            R"(<PAIRS><TOXPAIR><V A="1" B="a"/></TOXPAIR></PAIRS>)");

  // This form takes an untyped pointer, so the type passed with it must describe what the pointer
  // refers to.
  THtXMLNode* with = root.AddRecord(&h, ht::Reflect::TypeOf<ox::TOxHolder>(), u"h", true, true);
  EXPECT_EQ(Attr(with->NodebyName(u"ITEM"), u"NAME"), u"it");
  EXPECT_EQ(Attr(with->NodebyName(u"LINK"), u"ID"), u"9");

  // Objects keep the ASCII rule for enumeration values.
  TOxItem green;
  // Only a to z are raised for objects, so the umlaut stays lower-case here, whereas the record
  // above gives the capital form.
  green.Color = ox::TOxColor::ocGruen;
  EXPECT_EQ(Attr(ht::ObjecttoXML(&green).get(), u"COLOR"), u"OCGR\u00FCN");

  // A type that is not a record and a null pointer are both refused with the XML error.
  EXPECT_THROW(root.AddRecord(&h, ht::Reflect::TypeOf<int32_t>(), u"x", true, false), EHtXML);
  EXPECT_THROW(root.AddRecord(nullptr, ht::Reflect::TypeOf<ox::TOxHolder>(), u"x", true, false),
               EHtXML);
}

}  // namespace
