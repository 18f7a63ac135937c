// Attribute lists and the typed attribute accessors of nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/base/datetime.h"
#include "core/html/html_node.h"
#include "core/nodes/node.h"

namespace ht {
namespace {

// Returns the name texts in stored order, so one comparison checks the order, the folding and the
// count together.
std::vector<String> Names(const THtAttributes& a) {
  std::vector<String> r;
  for (const THtAttribute& e : a.List()) r.push_back(e.Name.Text());
  return r;
}

// "[" (91) and "_" (95) lie between "Z" (90) and "a" (97), so they show which way names are
// folded: upper-casing the first character would put "ab" before them. The expected "zeta" shows
// that the lower-cased name is the one stored.
TEST(Attributes, CaseInsensitiveOrderFoldsFirstCharDownAndTheRestUp) {
  THtAttributes a(false);
  for (const char16_t* n : {u"id", u"_id", u"ab", u"a_b", u"Zeta", u"[x", u"class"})
    a.SetAttribute(n, u"v");
  // "_" (95) sorts before "i" on the lower-cased first character; in later positions
  // "_" sorts after "B" (66) because they are compared upper-cased.
  EXPECT_EQ(Names(a),
            (std::vector<String>{u"[x", u"_id", u"ab", u"a_b", u"class", u"id", u"zeta"}));
}

// Nothing is folded here: "ID" starts with 73, "_id" with 95, "a_b" and "ab" with 97 and then 95
// against 98, "id" with 105.
TEST(Attributes, CaseSensitiveOrderIsCodeUnitOrder) {
  THtAttributes a(true);
  for (const char16_t* n : {u"id", u"_id", u"ID", u"a_b", u"ab"}) a.SetAttribute(n, u"v");
  EXPECT_EQ(Names(a), (std::vector<String>{u"ID", u"_id", u"a_b", u"ab", u"id"}));
  // A name that is not found reads as an empty string instead of raising.
  EXPECT_EQ(a.GetAttribute(u"Id"), u"");
}

TEST(Attributes, FoldedNamesAreFoundInAnyCase) {
  THtmlNode n;
  n.SetAttr(u"ID", u"x");
  EXPECT_EQ(n.Attributes()->GetName(0), u"id");
  EXPECT_EQ(n.GetAttribute(u"Id"), u"x");
  EXPECT_TRUE(n.HasAttribute(u"iD"));

  THtAttributes cs(true);
  cs.SetAttribute(u"ID", u"1");
  cs.SetAttribute(u"id", u"2");
  EXPECT_EQ(cs.Count(), 2);
  EXPECT_EQ(cs.GetAttribute(u"ID"), u"1");
  EXPECT_EQ(cs.GetAttribute(u"id"), u"2");
}

// Add does not replace an equal name: it puts the new entry in front, where lookup finds it first.
// ClearAttr then removes just that entry, and the older value shows again.
TEST(Attributes, AddOfExistingNameComesFirst) {
  THtAttributes a(false);
  a.Add(u"x", u"old");
  a.Add(u"X", u"new");
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.GetAttribute(u"x"), u"new");
  EXPECT_EQ(a.Indexof(u"x"), 0);
  a.ClearAttr(u"x");
  EXPECT_EQ(a.GetAttribute(u"x"), u"old");
}

// Lookup by interned name gives what lookup by text gives: in short case-sensitive
// lists (compared by interned name), in long ones and in case-insensitive ones
// (searched by text), with repeated names (the first entry wins) and absent names.
TEST(Attributes, InternedLookupFindsWhatTextLookupFinds) {
  std::mt19937 rng(7);
  const char16_t alphabet[] = u"aAbB_z";
  for (bool cs : {false, true})
    for (int size : {0, 1, 5, 16, 17, 40}) {
      THtAttributes a(cs);
      for (int k = 0; k < size; ++k) {
        String name(1 + rng() % 2, u'a');
        // The minus one leaves out the literal's terminating zero. One or two of six characters
        // make 42 possible names, so the longer lists are likely to hold repeats.
        for (Char& c : name) c = alphabet[rng() % (std::size(alphabet) - 1)];
        a.Add(name, IntToStr(k));  // repeated names too
      }
      // "q" is outside the alphabet and no generated name is empty, so the last two probes are
      // absent from every list.
      for (const char16_t* probe : {u"a", u"A", u"ab", u"zz", u"Bz", u"_", u"q", u""}) {
        const THtText* byText = a.FindValue(StringView(probe));
        const THtText* byName = a.FindValue(THtName(probe));
        // Addresses are compared, not texts, so with repeated names both lookups must stop at the
        // same entry.
        EXPECT_EQ(byText, byName) << "cs=" << cs << " size=" << size
                                  << " probe=" << StringToUtf8(probe);
      }
    }
}

// An entry with an empty name can be stored but not looked up: Find and Indexof report it as
// absent.
TEST(Attributes, EmptyNamesAndEmptyLists) {
  THtAttributes a(false);
  // Starts at a value that Find has to overwrite: it sets the index even when it returns false.
  int32_t i = 7;
  EXPECT_FALSE(a.Find(u"x", i));
  EXPECT_EQ(i, 0);
  a.Add(u"b", u"1");
  a.Add(u"", u"e");
  EXPECT_EQ(a.GetName(0), u"");  // an empty name sorts first
  EXPECT_FALSE(a.Find(u"", i));
  EXPECT_EQ(i, 0);
  EXPECT_EQ(a.Indexof(u""), -1);
  THtAttributes cs(true);
  cs.Add(u"b", u"1");
  cs.Add(u"", u"e");
  EXPECT_EQ(cs.GetName(0), u"");
}

// The result tells whether the list changed: true for a new entry or a different value, false when
// the same value is set again, here also through the other casing "A".
TEST(Attributes, SetAttributeReportsChanges) {
  THtAttributes a(false);
  EXPECT_TRUE(a.SetAttribute(u"a", u""));  // inserted, also with an empty value
  EXPECT_EQ(a.Count(), 1);
  EXPECT_FALSE(a.SetAttribute(u"A", u""));
  EXPECT_TRUE(a.SetAttribute(u"a", u"1"));
  EXPECT_FALSE(a.SetAttribute(u"a", u"1"));
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.GetAttribute(u"a"), u"");
}

// With one entry, 0 is the whole valid range, and an index past either end raises for reading and
// writing alike.
TEST(Attributes, IndexAccessIsChecked) {
  THtAttributes a(false);
  a.Add(u"a", u"1");
  EXPECT_EQ(a.GetValue(0), u"1");
  a.SetValue(0, u"2");
  EXPECT_EQ(a.GetItem(0)->Value, u"2");
  EXPECT_THROW(a.GetItem(1), EListError);
  EXPECT_THROW(a.GetName(-1), EListError);
  EXPECT_THROW(a.SetValue(5, u""), EListError);
}

TEST(Attributes, RandomInsertionsStaySortedAndFindable) {
  std::mt19937 rng(42);
  const char16_t alphabet[] = u"aAbB_[]^`zZ09-";
  for (bool cs : {false, true}) {
    THtAttributes a(cs);
    std::vector<String> added;
    for (int k = 0; k < 400; ++k) {
      String name;
      const int len = 1 + int(rng() % 4);
      for (int c = 0; c < len; ++c) name.push_back(alphabet[rng() % (std::size(alphabet) - 1)]);
      // SetAttribute replaces the value of an equal name. Add would leave equal neighbours, and
      // the strict order checked below would fail.
      a.SetAttribute(name, name);
      added.push_back(name);
    }
    for (int32_t i = 1; i < a.Count(); ++i)
      ASSERT_LT(THtAttributes::CompareNames(a.GetName(i - 1), a.GetName(i), cs), 0)
          << "cs=" << cs << " at " << i;
    for (const String& n : added) {
      int32_t i;
      ASSERT_TRUE(a.Find(n, i));
      EXPECT_EQ(a.GetName(i), cs ? n : AsciiLower(n));
    }
  }
}

// A list made with room for its entries keeps them beside itself until it outgrows
// the room; set, changed, removed and grown entries read back the same in every kind
// of list (made with room, with new, on the stack) inside and outside an arena.
TEST(Attributes, ListsWithRoomBehaveAsOthers) {
  THtNodeArena* arena = THtNodeArena::Create();
  for (bool inArena : {false, true})
    for (size_t room : {size_t(0), size_t(1), size_t(3), size_t(100)}) {
      // Lists made while the scope is open belong to its arena, so it is opened before them; a
      // null arena stands for none.
      THtNodeArena::TScope scope(inArena ? arena : nullptr);
      // Twenty names go in below, so rooms 0, 1 and 3 are outgrown and room 100 is not.
      std::unique_ptr<THtAttributes> made = THtAttributes::Create(true, room);
      auto plain = std::make_unique<THtAttributes>(true);
      THtAttributes local(true);
      for (THtAttributes* a : {made.get(), plain.get(), &local}) {
        const std::string what =
            "arena=" + std::to_string(inArena) + " room=" + std::to_string(room);
        EXPECT_EQ(a->Arena(), inArena ? arena : nullptr) << what;
        // Each of the 20 names is set twice: "n3" gets 3 and then 23, and "n19" ends with 39.
        for (int k = 0; k < 40; ++k) a->SetAttribute(u"n" + IntToStr(k % 20), IntToStr(k));
        ASSERT_EQ(a->Count(), 20) << what;
        EXPECT_EQ(a->GetAttribute(u"n3"), u"23") << what;
        a->ClearAttr(u"n3");
        a->ClearAttr(u"n0");
        a->SetValue(0, u"first");
        EXPECT_EQ(a->Count(), 18) << what;
        EXPECT_EQ(a->GetName(0), u"n1") << what;
        EXPECT_EQ(a->GetAttribute(u"n1"), u"first") << what;
        // Copied before the source is cleared and refilled, so the last two checks prove that the
        // copy keeps entries of its own.
        THtAttributes copy(true);
        copy.CopyFrom(*a);
        a->Clear();
        EXPECT_EQ(a->Count(), 0) << what;
        a->Add(u"z", u"again");
        EXPECT_EQ(a->GetAttribute(u"z"), u"again") << what;
        EXPECT_EQ(copy.Count(), 18) << what;
        EXPECT_EQ(copy.GetAttribute(u"n19"), u"39") << what;
      }
    }
  // Released last, when the lists made in the arena have been destroyed at the end of each round.
  arena->Release();
}

// A reader hands a tag's entries over into a list made with exactly their room.
TEST(Attributes, TakeSortedFillsTheRoomAndGrowsPastIt) {
  THtNodeArena* arena = THtNodeArena::Create();
  {
    THtNodeArena::TScope scope(arena);
    std::vector<THtAttribute> entries;
    for (const char16_t* n : {u"c", u"a", u"b"})
      entries.push_back(THtAttribute{THtName(n), THtText(String(n) + u"!", arena)});
    std::unique_ptr<THtAttributes> a = THtAttributes::Create(true, entries.size());
    // The second argument gives entry indexes in sorted order: the entries are c, a, b, so 1, 2, 0
    // yields a, b, c. The vector is left empty.
    a->TakeSorted(entries, {1, 2, 0});
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(Names(*a), (std::vector<String>{u"a", u"b", u"c"}));
    EXPECT_EQ(a->GetAttribute(u"c"), u"c!");
    // The room holds exactly three, so this fourth entry makes the list grow; "0" (48) must then
    // go in front of all the others.
    a->SetAttribute(u"d", u"grown");
    a->SetAttribute(u"0", u"before");
    EXPECT_EQ(Names(*a), (std::vector<String>{u"0", u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(a->GetAttribute(u"a"), u"a!");
  }
  arena->Release();
}

// A large room (a block the arena takes from the general heap) is left behind whole
// when its entries outgrow it, and freed with the list.
TEST(Attributes, LargeRoomOutgrown) {
  THtNodeArena* arena = THtNodeArena::Create();
  // The cast gives both elements one type, which the braced list needs. The second round repeats
  // the growth without an arena.
  for (THtNodeArena* a : {arena, static_cast<THtNodeArena*>(nullptr)}) {
    THtNodeArena::TScope scope(a);
    std::unique_ptr<THtAttributes> list = THtAttributes::Create(false, 70);
    // Names sort as text, so "a10" stands before "a9", and "a0" comes first although it is added
    // last.
    for (int k = 99; k >= 0; --k) list->Add(u"a" + IntToStr(k), IntToStr(k));
    ASSERT_EQ(list->Count(), 100);
    EXPECT_EQ(list->GetName(0), u"a0");
    EXPECT_EQ(list->GetAttribute(u"a77"), u"77");
  }
  arena->Release();
}

// A node gets its list with the first non-empty value. Before that, setting an empty value changes
// nothing, since an absent attribute reads as empty anyway.
TEST(NodeAttributes, EmptyValueCreatesNoList) {
  THtNode n;
  EXPECT_FALSE(n.SetAttr(u"a", u""));
  EXPECT_EQ(n.Attributes(), nullptr);
  EXPECT_FALSE(n.HasAttribute(u"a"));
  EXPECT_TRUE(n.SetAttr(u"b", u"1"));
  EXPECT_TRUE(n.SetAttr(u"a", u""));  // with a list, an empty value is stored
  EXPECT_TRUE(n.HasAttribute(u"a"));
  EXPECT_FALSE(n.SetAttr(u"b", u"1"));
  EXPECT_TRUE(n.SetAttribute(u"b", u"2"));
}

// An absent attribute counts as having the empty value; HasAttribute is the call that tells absent
// from empty.
TEST(NodeAttributes, HasAttributeValue) {
  THtNode n;
  EXPECT_TRUE(n.HasAttributeValue(u"a", u""));
  EXPECT_FALSE(n.HasAttributeValue(u"a", u"1"));
  n.SetAttr(u"a", u"1");
  EXPECT_FALSE(n.HasAttributeValue(u"a", u""));
  EXPECT_TRUE(n.HasAttributeValue(u"a", u"1"));
}

// Copying merges: "x" is overwritten and "y" is added.
TEST(NodeAttributes, CopyAttributesFrom) {
  THtNode a, b;
  a.SetAttr(u"x", u"1");
  a.SetAttr(u"y", u"2");
  b.SetAttr(u"x", u"0");
  b.CopyAttributesFrom(&a);
  EXPECT_EQ(b.GetAttribute(u"x"), u"1");
  EXPECT_EQ(b.GetAttribute(u"y"), u"2");
  // Copying from the node itself, from a node without a list or from null leaves both entries as
  // they are.
  b.CopyAttributesFrom(&b);
  EXPECT_EQ(b.Attributes()->Count(), 2);
  THtNode empty;
  b.CopyAttributesFrom(&empty);
  b.CopyAttributesFrom(nullptr);
  EXPECT_EQ(b.Attributes()->Count(), 2);
}

// The words "1", "true" and "on" are matched exactly, with no trimming and no case folding.
TEST(TypedAttributes, Booleans) {
  THtNode n;
  struct {
    const char16_t* text;
    bool value;
  } cases[] = {{u"1", true},    {u"true", true}, {u"on", true}, {u"TRUE", false}, {u"True", false},
               {u"yes", false}, {u"0", false},   {u"", false},  {u" 1", false},   {u"On", false}};
  for (const auto& c : cases) {
    n.SetAttr(u"b", c.text);
    EXPECT_EQ(n.GetAttrB(u"b"), c.value) << StringToUtf8(c.text);
  }
  EXPECT_FALSE(n.GetAttrB(u"absent"));
  n.SetAttrB(u"b", true);
  EXPECT_EQ(n.GetAttribute(u"b"), u"1");
  n.SetAttrB(u"b", false);
  EXPECT_EQ(n.GetAttribute(u"b"), u"0");
}

// At most two decimals, without trailing zeros and without a minus sign on zero. A double holds
// 2.675 as slightly less than that, yet the result is "2.68", so rounding follows the decimal
// value and not the exact binary one.
TEST(TypedAttributes, FloatsWithTwoDecimals) {
  THtNode n;
  struct {
    double value;
    const char16_t* text;
  } cases[] = {{2.5, u"2.5"},      {3, u"3"},        {1.0 / 3, u"0.33"},
               {2.0 / 3, u"0.67"}, {0.005, u"0.01"}, {-1.234, u"-1.23"},
               {-0.001, u"0"},     {0, u"0"},        {99.999, u"100"},
               {1e20, u"1E20"},    {0.1, u"0.1"},    {1234567.891, u"1234567.89"},
               {2.675, u"2.68"}};
  for (const auto& c : cases) {
    n.SetAttrF(u"f", c.value);
    EXPECT_EQ(n.GetAttribute(u"f"), c.text) << c.value;
  }
}

// Up to 15 significant digits are written. 1e15 would need 16 and switches to an exponent; so does
// 0.00001, while 0.0001 is still written out.
TEST(TypedAttributes, FloatsInGeneralFormat) {
  THtNode n;
  struct {
    double value;
    const char16_t* text;
  } cases[] = {{0.1, u"0.1"},
               {1.0 / 3, u"0.333333333333333"},
               {123456789012345, u"123456789012345"},
               {1e15, u"1E15"},
               {1.5e20, u"1.5E20"},
               {0.0001, u"0.0001"},
               {0.00001, u"1E-5"},
               {-1.5e-7, u"-1.5E-7"},
               {0, u"0"},
               {-2.5, u"-2.5"},
               {100, u"100"}};
  for (const auto& c : cases) {
    n.SetFloat(u"f", c.value);
    EXPECT_EQ(n.GetAttribute(u"f"), c.text) << c.value;
  }
  n.SetFloat(u"f", std::nan(""));
  EXPECT_EQ(n.GetAttribute(u"f"), u"NAN");
}

// A comma is accepted as the decimal separator, and unreadable or absent text gives 0, where
// GetAttrI raises.
TEST(TypedAttributes, FloatsAreReadLeniently) {
  THtNode n;
  n.SetAttr(u"f", u"1,5");
  EXPECT_EQ(n.GetAttrF(u"f"), 1.5);
  n.SetAttr(u"f", u"abc");
  EXPECT_EQ(n.GetAttrF(u"f"), 0);
  EXPECT_EQ(n.GetAttrF(u"absent"), 0);
}

TEST(TypedAttributes, Integers) {
  THtNode n;
  n.SetAttrI(u"i", -42);
  EXPECT_EQ(n.GetAttribute(u"i"), u"-42");
  EXPECT_EQ(n.GetAttrI(u"i"), -42);
  // "$" and "0x" both mark hexadecimal: 1F is 1 * 16 + 15 = 31.
  for (const char16_t* t : {u"$1F", u"0x1F", u"31"}) {
    n.SetAttr(u"i", t);
    EXPECT_EQ(n.GetAttrI(u"i"), 31) << StringToUtf8(t);
  }
  // An empty text, a fraction, a leading space and a number above 2147483647 are all refused.
  for (const char16_t* t : {u"", u"1.5", u"abc", u" 1", u"99999999999"}) {
    n.SetAttr(u"i", t);
    EXPECT_THROW(n.GetAttrI(u"i"), EConvertError) << StringToUtf8(t);
  }
  try {
    n.SetAttr(u"i", u"abc");
    n.GetAttrI(u"i");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'abc' is not a valid integer value");
  }
  // There is no default of 0 here, so a caller has to expect the exception when the attribute may
  // be missing.
  EXPECT_THROW(n.GetAttrI(u"absent"), EConvertError);
}

// A date and a time add up to one value, and each setter writes just its own part: SetDate drops
// the time and SetTime drops the day.
TEST(TypedAttributes, DatesAndTimes) {
  THtNode n;
  const TDateTime d = EncodeDate(2024, 3, 5);
  const TDateTime t = EncodeTime(14, 30, 15, 0);
  n.SetDate(u"d", d + t);
  EXPECT_EQ(n.GetAttribute(u"d"), u"2024-03-05");
  EXPECT_EQ(n.GetDate(u"d"), d);
  n.SetDateTime(u"dt", d + t);
  EXPECT_EQ(n.GetAttribute(u"dt"), u"2024-03-05T14:30:15");
  // Compared with a tolerance because floating point holds a time of day inexactly; the bare date
  // above compares exactly.
  EXPECT_NEAR(n.GetDateTime(u"dt"), d + t, 1e-9);
  n.SetTime(u"t", d + t);
  EXPECT_EQ(n.GetAttribute(u"t"), u"14:30:15");
  EXPECT_NEAR(n.GetTime(u"t"), t, 1e-9);
  n.SetDate(u"early", EncodeDate(987, 1, 2));
  EXPECT_EQ(n.GetAttribute(u"early"), u"0987-01-02");

  // Absent or empty text gives 0, but text that names no real day raises: month 13, or 30 February
  // even in the leap year 2024.
  EXPECT_EQ(n.GetDate(u"absent"), 0);
  n.SetAttr(u"e", u"");
  EXPECT_EQ(n.GetDateTime(u"e"), 0);
  n.SetAttr(u"bad", u"2024-13-01");
  EXPECT_THROW(n.GetDate(u"bad"), EConvertError);
  n.SetAttr(u"bad", u"2024-02-30");
  EXPECT_THROW(n.GetDate(u"bad"), EConvertError);
}

}  // namespace
}  // namespace ht
