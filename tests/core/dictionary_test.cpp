// Hash dictionaries: hashes, sizing, Robin Hood slot layout, ownership and model tests
// against std::unordered_map.
#include "core/containers/dictionary.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace ht;

// Objects that count how many of them are alive.
struct Tracked {
  // Raised by the constructor below and lowered by the destructor, so a leak leaves it above the
  // expected count and a double free below it. A copied Tracked would be lowered without having
  // been raised, so tests must pass these objects by pointer.
  static inline int live = 0;
  explicit Tracked(int32_t v, String n = String()) : value(v), name(std::move(n)) { ++live; }
  ~Tracked() { --live; }
  int32_t value;
  String name;
};

using TrackedByName = THtMemberKey<Tracked, &Tracked::name>;

// TearDown runs after the locals of the test body are gone, so it also covers what a dictionary's
// destructor should have freed. SetUp starts from zero so that a failed test does not upset the
// next one.
class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::live = 0; }
  void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "objects leaked or freed twice"; }
};

// ---------------------------------------------------------------------------
// Hashes

TEST(HashTest, KnownValues) {
  EXPECT_EQ(CalcStrHash(u""), 0u);
  EXPECT_EQ(CalcRSHash(u""), 0u);
  EXPECT_EQ(CalcBytesHash(""), 0u);
  EXPECT_EQ(CalcStrHash(u"abc"), 0xE5BCD385u);
  EXPECT_EQ(CalcRSHash(u"abc"), 0xB1012AACu);
  // The byte hash is the same formula over bytes.
  EXPECT_EQ(CalcBytesHash("abc"), 0xE5BCD385u);
}

TEST(HashTest, RunsOverUtf16CodeUnits) {
  // Code units above 0x7FFF must not be sign-extended; a character outside the BMP
  // contributes its two surrogates.
  const String s = u"\xFFFF\U0001F600\x0430";
  // Recomputes the hash by hand over four code units: FFFF, D83D, DE00 and 0430. Unsigned
  // arithmetic wraps at 32 bits, and the last multiplication is applied once, after the loop.
  uint32_t h = 0;
  for (Char c : s) h = h * 0x3E0F83E1u + c + 0x59D65D2Fu;
  EXPECT_EQ(CalcStrHash(s), h * 0x90C03487u);
  uint32_t r = 0, a = 63689;
  for (Char c : s) {
    r = r * a + c;
    a *= 378551u;
  }
  EXPECT_EQ(CalcRSHash(s), r);
  EXPECT_EQ(CalcStrHash(s.data(), s.size()), CalcStrHash(s));
  // Two units end in the middle of the surrogate pair. That is a valid range for the hash, which
  // works on code units and not on characters.
  EXPECT_EQ(CalcRSHash(s.data(), 2), CalcRSHash(StringView(s).substr(0, 2)));
}

TEST(HashTest, ScrambleIsTheDocumentedMix) {
  for (uint32_t x : {0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 123456789u}) {
    // The order of the two shifts matters, because the second one works on bits already mixed by
    // the first. Zero stays zero throughout.
    uint32_t y = x * 0x560CED27u;
    y ^= y >> 16;
    y ^= y >> 8;
    EXPECT_EQ(ScrambleInteger(x), y * 0x90C03487u) << x;
  }
}

TEST(HashTest, CapacityRule) {
  // The result is the smallest power of two, from 4 up, whose load limit is above the request.
  // Three quarters of 128 is 96, so 95 fits in 128 slots but 96 needs 256. With more than 100000
  // entries the limit is seven eighths: 229375 entries still fit in 262144 slots and 229376 do
  // not. The maximum capacity itself is accepted, and anything larger raises bad_alloc.
  struct Case {
    int32_t wanted, count, slots;
  } cases[] = {
      {0, 0, 4},
      {3, 0, 8},
      {2, 0, 4},
      {95, 0, 128},
      {96, 0, 256},
      {100, 0, 256},
      {-5, 0, 4},
      {0, 3, 8},
      {0, 98304, 262144},
      {0, 196608, 262144},
      {0, 229375, 262144},
      {0, 229376, 524288},
      {kMaxHashCapacity, 0, kMaxHashCapacity},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CalcHashCapacity(c.wanted, c.count), c.slots) << c.wanted << " " << c.count;
  EXPECT_THROW(CalcHashCapacity(kMaxHashCapacity + 1, 0), std::bad_alloc);
  EXPECT_THROW(CalcHashCapacity(INT32_MAX, 0), std::bad_alloc);

  // The limit depends on the entry count as well as the slots: 262144 slots give 196608 (3/4) at
  // 100000 entries and 229376 (7/8) from 100001 on. At the maximum capacity, where the table
  // cannot grow further, one slot is still kept empty.
  EXPECT_EQ(HashLoadLimit(4, 0), 3);
  EXPECT_EQ(HashLoadLimit(256, 100), 192);
  EXPECT_EQ(HashLoadLimit(262144, 100000), 196608);
  EXPECT_EQ(HashLoadLimit(262144, 100001), 229376);
  EXPECT_EQ(HashLoadLimit(kMaxHashCapacity, 5), kMaxHashCapacity - 1);
}

// ---------------------------------------------------------------------------
// Sizing and growth

TEST_F(DictionaryTest, FreshTableHasFourSlotsAndGrowsAtTheFourthInsert) {
  THtIdObjectDictionary<Tracked, true> d(0);
  EXPECT_EQ(d.Slots().Capacity(), 4);
  EXPECT_EQ(d.Slots().LoadLimit(), 3);
  // Three entries reach the load limit of four slots without passing it, so the table has not
  // grown yet. The next insert doubles it, and 3/4 of 8 gives the new limit of 6.
  for (int32_t id = 1; id <= 3; ++id) d.AddID(id, std::make_unique<Tracked>(id));
  EXPECT_EQ(d.Slots().Capacity(), 4);
  d.AddID(4, std::make_unique<Tracked>(4));
  EXPECT_EQ(d.Slots().Capacity(), 8);
  EXPECT_EQ(d.Slots().LoadLimit(), 6);
  EXPECT_EQ(d.Count(), 4);
  EXPECT_TRUE(d.Slots().Validate());
}

TEST_F(DictionaryTest, CapacityHintsAndSetCapacity) {
  EXPECT_EQ(THtIdPointerDictionary<int>(100).Slots().Capacity(), 256);
  EXPECT_EQ(THtIdPointerDictionary<int>(96).Slots().Capacity(), 256);
  EXPECT_EQ(THtIdPointerDictionary<int>(95).Slots().Capacity(), 128);

  THtIdPointerDictionary<int> d(0);
  int x = 0;
  for (int32_t id = 0; id < 10; ++id) d.AddID(id, &x);
  // Ten entries have grown the table to 16 slots, since 8 slots hold 6 entries and 16 hold 12.
  const int32_t before = d.Slots().Capacity();
  d.SetCapacity(0);  // smaller request: a non-empty table keeps its size
  EXPECT_EQ(d.Slots().Capacity(), before);
  d.SetCapacity(1000);
  // 1024 slots would carry 768 entries, too few for 1000, so the request ends at 2048.
  EXPECT_EQ(d.Slots().Capacity(), 2048);
  for (int32_t id = 0; id < 10; ++id) EXPECT_GE(d.IndexOfID(id), 0);
  // A refused size must leave the table as it was, which the two checks after this one confirm by
  // slot count and entry count.
  EXPECT_THROW(d.SetCapacity(kMaxHashCapacity + 1), std::bad_alloc);
  EXPECT_EQ(d.Slots().Capacity(), 2048);
  EXPECT_EQ(d.Count(), 10);
  // Clear may shrink the array, unlike SetCapacity on a table that holds entries.
  d.Clear(0);
  EXPECT_EQ(d.Slots().Capacity(), 4);
  EXPECT_EQ(d.Count(), 0);
}

TEST_F(DictionaryTest, AboveOneHundredThousandEntriesTablesRunSevenEighthsFull) {
  THtIdPointerDictionary<int> d;
  int x = 0;
  int32_t id = 0;
  while (d.Count() < 229376) d.AddID(id++, &x);
  // 229376 is exactly 7/8 of 262144, so the table is at its limit but has not passed it; one more
  // ID doubles it.
  EXPECT_EQ(d.Slots().Capacity(), 262144);
  EXPECT_EQ(d.Slots().LoadLimit(), 229376);
  d.AddID(id++, &x);
  EXPECT_EQ(d.Slots().Capacity(), 524288);
  EXPECT_TRUE(d.Slots().Validate());
  // Looking up each 997th ID samples 231 entries across the range, enough to notice a rehash that
  // loses blocks of keys.
  for (int32_t k = 0; k < id; k += 997) EXPECT_GE(d.IndexOfID(k), 0);
}

// ---------------------------------------------------------------------------
// Slot layout: IDs are their own keys, so key k has its home in slot (k + 1) & mask.

std::vector<int32_t> Keys(const THtHashTable<Tracked*>& t) {
  // Lists the keys slot by slot so that a whole layout can be compared as one vector. -99 stands
  // for an empty slot, so a test that uses this must not store -99 as an ID.
  std::vector<int32_t> keys;
  for (int32_t p = 0; p < t.Capacity(); ++p)
    keys.push_back(t.IsEmptySlot(p) ? -99 : t.Items()[p].Key);
  return keys;
}

TEST_F(DictionaryTest, RunWrappingPastTheEndIsShiftedOnInsertAndRemove) {
  // A hint of 5 gives 8 slots with a limit of 6. The five inserts below therefore never trigger a
  // rehash, which would change the layouts being checked.
  THtIdObjectDictionary<Tracked, true> d(5);
  ASSERT_EQ(d.Slots().Capacity(), 8);
  // Homes: 5 -> 6, 6 -> 7, 7 -> 0, 8 -> 1.
  for (int32_t id : {5, 6, 7, 8}) d.AddID(id, std::make_unique<Tracked>(id));
  EXPECT_EQ(Keys(d.Slots()), (std::vector<int32_t>{7, 8, -99, -99, -99, -99, 5, 6}));
  // 13 has its home in slot 6 too: it passes 5 and takes slot 7; 6, 7 and 8 move on,
  // 6 from the last slot to slot 0.
  d.AddID(13, std::make_unique<Tracked>(13));
  // At slot 7 the newcomer 13 is one step from its home while 6 is at home, and the entry further
  // from home takes the slot. The displaced 6 wins slot 0 from 7 in the same way, and so on until
  // an empty slot ends the chain.
  EXPECT_EQ(Keys(d.Slots()), (std::vector<int32_t>{6, 7, 8, -99, -99, -99, 5, 13}));
  EXPECT_TRUE(d.Slots().Validate());
  // Removing 5 shifts the whole run back across the end.
  d.RemoveID(5);
  // Each follower moves back one slot, so 13, 6, 7 and 8 are now in their home slots and slot 2
  // becomes empty.
  EXPECT_EQ(Keys(d.Slots()), (std::vector<int32_t>{7, 8, -99, -99, -99, -99, 13, 6}));
  EXPECT_TRUE(d.Slots().Validate());
  for (int32_t id : {6, 7, 8, 13}) {
    Tracked* t = nullptr;
    ASSERT_TRUE(d.TryGetValue(id, t)) << id;
    EXPECT_EQ(t->value, id);
  }
  EXPECT_LT(d.IndexOfID(5), 0);
}

TEST_F(DictionaryTest, RemovingFromTheMiddleOfARunMovesFollowersBack) {
  THtIdObjectDictionary<Tracked, true> d(5);
  // 1, 9 and 17 share home slot 2; 2 has home 3 and is displaced behind them.
  for (int32_t id : {1, 9, 17, 2}) d.AddID(id, std::make_unique<Tracked>(id));
  EXPECT_EQ(Keys(d.Slots()), (std::vector<int32_t>{-99, -99, 1, 9, 17, 2, -99, -99}));
  d.RemoveID(9);
  // Removal leaves no marker behind: 17 and 2 close the gap. An empty slot in the middle of the
  // run would cut off the entries after it from their home slots.
  EXPECT_EQ(Keys(d.Slots()), (std::vector<int32_t>{-99, -99, 1, 17, 2, -99, -99, -99}));
  d.RemoveID(1);
  // 2 stops at slot 3, its home, and never moves in front of it; a lookup starts at the home slot
  // and would miss an entry stored earlier.
  EXPECT_EQ(Keys(d.Slots()), (std::vector<int32_t>{-99, -99, 17, 2, -99, -99, -99, -99}));
  EXPECT_GE(d.IndexOfID(17), 0);
  EXPECT_GE(d.IndexOfID(2), 0);
  // A miss returns the complement of the slot where the ID would go.
  EXPECT_EQ(d.IndexOfID(25), ~3);  // home 2: after 17, passing 2 (home 3)
}

TEST_F(DictionaryTest, ExtremeIdsAreOrdinaryKeys) {
  THtIdObjectDictionary<Tracked, true> d;
  // The home slot is found with wrapping arithmetic, so INT32_MAX and -1 are valid IDs and both
  // start at slot 0. No ID value is reserved to mean empty.
  const int32_t ids[] = {0, -1, INT32_MAX, INT32_MIN, 1, -2, 3, 7};
  for (int32_t id : ids) EXPECT_GE(d.AddID(id, std::make_unique<Tracked>(id)), 0);
  for (int32_t id : ids) {
    Tracked* t = nullptr;
    ASSERT_TRUE(d.TryGetValue(id, t)) << id;
    EXPECT_EQ(t->value, id);
  }
  // The pointer starts as a non-null dummy that is never dereferenced, so the check below proves
  // that a failed lookup writes null and does not leave the old value in place.
  Tracked* t = reinterpret_cast<Tracked*>(1);
  EXPECT_FALSE(d.TryGetValue(2, t));
  EXPECT_EQ(t, nullptr);
  d.RemoveID(INT32_MAX);
  d.RemoveID(-1);
  EXPECT_LT(d.IndexOfID(INT32_MAX), 0);
  EXPECT_GE(d.IndexOfID(0), 0);
  EXPECT_TRUE(d.Slots().Validate());
}

// ---------------------------------------------------------------------------
// Ownership

TEST_F(DictionaryTest, AddIdOfPresentIdKeepsTheOldObjectAndLeavesTheNewOneWithTheCaller) {
  THtIdObjectDictionary<Tracked, true> d;
  d.AddID(7, std::make_unique<Tracked>(1));
  auto second = std::make_unique<Tracked>(2);
  // std::move only permits the transfer. AddID leaves the pointer untouched when the ID is
  // present, so the caller can still use or free the object; a negative result signals this case.
  EXPECT_LT(d.AddID(7, std::move(second)), 0);
  ASSERT_NE(second, nullptr);  // not taken
  EXPECT_EQ(second->value, 2);
  Tracked* t = nullptr;
  d.TryGetValue(7, t);
  EXPECT_EQ(t->value, 1);
  // One object is in the dictionary and the other is still held by second.
  EXPECT_EQ(Tracked::live, 2);
}

TEST_F(DictionaryTest, AddOrSetFreesTheReplacedObjectButNotTheSameOneAgain) {
  THtIdObjectDictionary<Tracked, true> d;
  d.AddOrSetID(3, std::make_unique<Tracked>(1));
  d.AddOrSetID(3, std::make_unique<Tracked>(2));
  EXPECT_EQ(Tracked::live, 1);
  // TryGetValue lends the pointer: the dictionary still owns the object, so t must not be deleted
  // here.
  Tracked* t = nullptr;
  d.TryGetValue(3, t);
  EXPECT_EQ(t->value, 2);
  // Storing the object that is already stored frees nothing.
  d.AddOrSetID(3, std::unique_ptr<Tracked>(t));
  // If the old value were freed without comparing pointers, this count would be 0 and the
  // dictionary would keep a dangling pointer.
  EXPECT_EQ(Tracked::live, 1);
  d.TryGetValue(3, t);
  EXPECT_EQ(t->value, 2);
}

TEST_F(DictionaryTest, ExtractHandsTheObjectOutRemoveFreesIt) {
  THtIdObjectDictionary<Tracked, true> d;
  d.AddID(1, std::make_unique<Tracked>(1));
  d.AddID(2, std::make_unique<Tracked>(2));
  // Extraction removes the entry and passes ownership to out. A second call for the same ID
  // returns null.
  std::unique_ptr<Tracked> out = d.ExtractID(1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->value, 1);
  EXPECT_EQ(d.ExtractID(1), nullptr);
  d.RemoveID(2);
  // The object that is still alive is the one held by out; the one under ID 2 was freed by the
  // removal.
  EXPECT_EQ(Tracked::live, 1);
  d.RemoveID(2);  // absent: nothing happens
  EXPECT_EQ(d.Count(), 0);
}

TEST_F(DictionaryTest, BorrowingDictionaryNeverFrees) {
  // These objects live on the stack, so a delete by the dictionary would be an error. The block
  // exercises replacement, extraction, clearing and destruction, and both objects must outlast it.
  Tracked a(1), b(2);
  {
    THtIdObjectDictionary<Tracked> d;
    d.AddID(1, &a);
    d.AddOrSetID(1, &b);
    d.AddID(2, &a);
    EXPECT_EQ(d.ExtractID(2), &a);
    d.Clear(10);
    d.AddID(5, &a);
  }
  EXPECT_EQ(Tracked::live, 2);
}

TEST_F(DictionaryTest, ClearFreesOwnedObjectsAndKeepsAnArrayOfTheRightLength) {
  THtIdObjectDictionary<Tracked, true> d(100);
  for (int32_t id = 0; id < 50; ++id) d.AddID(id * 31, std::make_unique<Tracked>(id));
  // The address is kept for comparison only. A hint of 100 maps to the 256 slots already present,
  // so Clear can reuse the array and does not have to allocate a new one.
  const auto* items = d.Slots().Items();
  d.Clear(100);
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.Slots().Capacity(), 256);
  EXPECT_EQ(d.Slots().Items(), items);
  int32_t cursor = 0;
  EXPECT_EQ(d.NextObject(cursor), nullptr);
  // On an empty table the cursor runs past the last slot at once, which is also how a finished
  // walk looks.
  EXPECT_EQ(cursor, 256);
  d.AddID(1, std::make_unique<Tracked>(1));
  d.Clear(0);
  EXPECT_EQ(d.Slots().Capacity(), 4);
  d.AddID(1, std::make_unique<Tracked>(1));  // freed by the destructor
}

// An object whose destructor looks the dictionary up while it is being cleared.
struct Inspector {
  THtIdObjectDictionary<Inspector, true>* owner = nullptr;
  // Runs while Clear is deleting objects. The entries must already be out of the table and the
  // count at zero, otherwise this lookup could return an object that has just been freed.
  ~Inspector() {
    Inspector* other = nullptr;
    owner->TryGetValue(1, other);
    EXPECT_EQ(owner->Count(), 0);
    EXPECT_EQ(other, nullptr);
  }
};

TEST_F(DictionaryTest, ObjectsAreFreedAfterTheTableIsEmptied) {
  THtIdObjectDictionary<Inspector, true> d;
  for (int32_t id = 0; id < 5; ++id) {
    auto obj = std::make_unique<Inspector>();
    obj->owner = &d;
    d.AddID(id, std::move(obj));
  }
  // The explicit call makes the destructors run while d is still fully alive, so their lookups
  // through owner are valid.
  d.Clear();
}

TEST_F(DictionaryTest, NextObjectVisitsEveryEntryOnceInSlotOrder) {
  THtIdObjectDictionary<Tracked, true> d;
  std::set<int32_t> expected;
  for (int32_t i = 0; i < 300; ++i) {
    // Multiplying by an odd constant modulo 2^32 maps different inputs to different results, so
    // the 300 IDs are scattered but contain no duplicates.
    const int32_t id = int32_t(uint32_t(i) * 2654435761u);
    d.AddID(id, std::make_unique<Tracked>(id));
    expected.insert(id);
  }
  // A multiset keeps repeated visits, so the size check at the end fails if an entry is returned
  // twice; a plain set would hide that.
  std::multiset<int32_t> seen;
  int32_t cursor = 0, lastSlot = -1;
  while (Tracked* t = d.NextObject(cursor)) {
    // NextObject leaves the cursor one past the slot it returned, so cursor - 1 is the current
    // slot. The caller passes the same variable back unchanged to continue.
    EXPECT_GT(cursor - 1, lastSlot);
    lastSlot = cursor - 1;
    EXPECT_EQ(d.Slots().Items()[cursor - 1].Value, t);
    seen.insert(t->value);
  }
  EXPECT_EQ(cursor, d.Slots().Capacity());
  EXPECT_EQ(std::set<int32_t>(seen.begin(), seen.end()), expected);
  EXPECT_EQ(seen.size(), expected.size());
}

// ---------------------------------------------------------------------------
// Model test: random operations against std::unordered_map.

TEST_F(DictionaryTest, IdObjectDictionaryAgreesWithUnorderedMap) {
  // The fixed seed makes each run perform the same operations, so an operation number printed by a
  // failed check can be reached again.
  std::mt19937 rng(20240611);
  // A key pool mixing clustered small IDs, extremes and scattered values, so that runs
  // form, wrap and get shifted.
  std::vector<int32_t> pool = {0, -1, INT32_MAX, INT32_MIN, INT32_MAX - 1, 1, -2};
  for (int32_t i = 0; i < 600; ++i) pool.push_back(i - 300);
  for (int32_t i = 0; i < 1400; ++i) pool.push_back(int32_t(rng()));
  // Multiples of 64 share their low six bits, so in tables of up to 64 slots they have the same
  // home and build one long run.
  for (int32_t i = 0; i < 300; ++i) pool.push_back(int32_t(i * 64));  // same low bits

  THtIdObjectDictionary<Tracked, true> d;
  std::unordered_map<int32_t, int32_t> model;  // id -> value of the stored object
  // Gives each new object its own value, so the checks show which object is stored under an ID and
  // not merely that there is one.
  int32_t serial = 0;
  auto pick = [&] { return pool[rng() % pool.size()]; };

  for (int op = 0; op < 200000; ++op) {
    const int32_t id = pick();
    switch (rng() % 10) {
      case 0:
      case 1:
      case 2: {  // AddID
        auto obj = std::make_unique<Tracked>(++serial);
        // For an ID already present the result is negative, emplace leaves the model alone and obj
        // keeps its object. That object is then freed at the end of the case, so the live count
        // below still matches the model.
        const int32_t r = d.AddID(id, std::move(obj));
        const bool inserted = model.emplace(id, serial).second;
        ASSERT_EQ(r >= 0, inserted) << op;
        ASSERT_EQ(obj == nullptr, inserted) << op;
        if (r >= 0) {
          ASSERT_EQ(d.Slots().Items()[r].Key, id);
        }
        break;
      }
      case 3:
      case 4:
      case 5:  // RemoveID
        d.RemoveID(id);
        model.erase(id);
        break;
      case 6:
      case 7: {  // AddOrSetID
        // Unlike AddID, this takes the new object in either case, so the model is assigned without
        // a condition.
        d.AddOrSetID(id, std::make_unique<Tracked>(++serial));
        model[id] = serial;
        break;
      }
      case 8: {  // ExtractID
        std::unique_ptr<Tracked> out = d.ExtractID(id);
        auto it = model.find(id);
        ASSERT_EQ(out != nullptr, it != model.end()) << op;
        if (out) {
          ASSERT_EQ(out->value, it->second);
          model.erase(it);
        }
        break;
      }
      case 9: {  // TryGetValue
        Tracked* t = nullptr;
        auto it = model.find(id);
        ASSERT_EQ(d.TryGetValue(id, t), it != model.end()) << op;
        if (t) {
          ASSERT_EQ(t->value, it->second);
        }
        break;
      }
    }
    ASSERT_EQ(d.Count(), int32_t(model.size()));
    // The extracted or refused objects of this round are already gone, so the live objects are
    // exactly those stored. A leak or double free shows up at the operation that caused it.
    ASSERT_EQ(Tracked::live, int32_t(model.size()));
    // Validation and the full walk cover the whole table, so they run at intervals, while the
    // cheap counts above are checked after each operation.
    if (op % 2000 == 0) {
      ASSERT_TRUE(d.Slots().Validate()) << op;
      std::unordered_map<int32_t, int32_t> seen;
      int32_t cursor = 0;
      while (Tracked* t = d.NextObject(cursor)) {
        const int32_t key = d.Slots().Items()[cursor - 1].Key;
        ASSERT_TRUE(seen.emplace(key, t->value).second) << "visited twice";
      }
      ASSERT_EQ(seen, model);
    }
    // Four times during the run the table is emptied with a random hint below 64, so that growth
    // from small sizes is exercised again.
    if (op % 50000 == 49999) {
      d.Clear(int32_t(rng() % 64));
      model.clear();
    }
  }
}

// Hashes that collide a lot, so that string comparison decides.
struct WeakHashKey {
  // Returns a view into the object, valid only while the object lives and its name is unchanged.
  // The key is read from the stored object, so the name must equal the key it is stored under.
  static StringView Key(const Tracked& t) noexcept { return t.name; }
  // Lengths 1 and 4 both give 1, so unrelated strings share a hash and must be told apart by
  // comparing the text.
  static uint32_t Hash(StringView s) noexcept { return uint32_t(s.size() % 3); }
};

template <class KeyOf>
void StringModel(uint32_t seed, int ops) {
  std::mt19937 rng(seed);
  std::vector<String> pool;
  // The two halves of a surrogate pair are separate entries, so keys may contain unpaired
  // surrogates. Keys are compared as code units, which makes them ordinary strings here.
  const Char alphabet[] = {u'a', u'b', u'A', u'\x0436', u'\xD83D', u'\xDE00', u'-'};
  for (int i = 0; i < 400; ++i) {
    String s;
    // Lengths run from 0 to 4, so the empty string can turn up as a key too.
    const int len = int(rng() % 5);
    for (int j = 0; j < len; ++j) s += alphabet[rng() % std::size(alphabet)];
    pool.push_back(s);
  }
  THtObjectDictionary<Tracked, KeyOf, true> d;
  std::unordered_map<String, int32_t> model;
  int32_t serial = 0;
  for (int op = 0; op < ops; ++op) {
    const String& key = pool[rng() % pool.size()];
    switch (rng() % 6) {
      case 0:
      case 1:
        // Here the key is passed separately and also stored as the object's name. Both this call
        // and Add below replace an existing entry, hence the plain assignment to the model.
        d.AddObject(key, std::make_unique<Tracked>(++serial, key));
        model[key] = serial;
        break;
      case 2:
        d.Add(std::make_unique<Tracked>(++serial, key));
        model[key] = serial;
        break;
      case 3:
        d.Remove(key);
        model.erase(key);
        break;
      case 4: {
        std::unique_ptr<Tracked> out = d.Extract(key);
        auto it = model.find(key);
        ASSERT_EQ(out != nullptr, it != model.end());
        if (out) {
          ASSERT_EQ(out->value, it->second);
          model.erase(it);
        }
        break;
      }
      case 5: {
        Tracked* t = nullptr;
        auto it = model.find(key);
        ASSERT_EQ(d.TryGetValue(key, t), it != model.end()) << op;
        if (t) {
          ASSERT_EQ(t->value, it->second);
        }
        // Searches by a ready-made hash and a character range. The hash has to come from the same
        // KeyOf that the dictionary uses, or the search starts at the wrong place.
        const int32_t slot = d.FindSlotPChar(KeyOf::Hash(key), key.data(), int32_t(key.size()));
        ASSERT_EQ(slot >= 0, it != model.end());
        break;
      }
    }
    ASSERT_EQ(d.Count(), int32_t(model.size()));
    ASSERT_EQ(Tracked::live, int32_t(model.size()));
    if (op % 1000 == 0) {
      ASSERT_TRUE(d.Slots().Validate());
    }
  }
}

TEST_F(DictionaryTest, ObjectDictionaryAgreesWithUnorderedMap) {
  StringModel<TrackedByName>(7, 40000);
}

TEST_F(DictionaryTest, ObjectDictionaryWithCollidingHashesAgreesWithUnorderedMap) {
  // With three possible hash values nearly all entries share long runs, so this uses half as many
  // operations as the test above.
  StringModel<WeakHashKey>(11, 20000);
}

// ---------------------------------------------------------------------------
// String-keyed dictionaries

TEST_F(DictionaryTest, ObjectDictionaryKeysAreCaseSensitive) {
  THtObjectDictionary<Tracked, TrackedByName, true> d;
  d.Add(std::make_unique<Tracked>(1, u"Div"));
  d.Add(std::make_unique<Tracked>(2, u"div"));
  EXPECT_EQ(d.Count(), 2);
  Tracked* t = nullptr;
  ASSERT_TRUE(d.TryGetValue(u"div", t));
  EXPECT_EQ(t->value, 2);
  ASSERT_TRUE(d.TryGetValue(u"Div", t));
  EXPECT_EQ(t->value, 1);
  EXPECT_FALSE(d.TryGetValue(u"DIV", t));
  // A key from a character range, without building a string.
  const String text = u"<div class=x>";
  // The range covers "div" inside the tag text. The check after it takes one character less, "di",
  // to show that the length is respected and a prefix does not match.
  EXPECT_GE(d.FindSlotPChar(CalcStrHash(text.data() + 1, 3), text.data() + 1, 3), 0);
  EXPECT_LT(d.FindSlotPChar(CalcStrHash(text.data() + 1, 2), text.data() + 1, 2), 0);
}

TEST_F(DictionaryTest, AddHashedReplacesAnEqualKeyAndFreesTheOldObject) {
  THtObjectDictionary<Tracked, TrackedByName, true> d;
  const int32_t p1 = d.AddObject(u"span", std::make_unique<Tracked>(1, u"span"));
  const int32_t p2 = d.AddObject(u"span", std::make_unique<Tracked>(2, u"span"));
  // Replacement keeps the slot, so the second call returns the same position and the count stays
  // at 1.
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(Tracked::live, 1);
  Tracked* t = nullptr;
  d.TryGetValue(u"span", t);
  EXPECT_EQ(t->value, 2);
  // The temporary unique_ptr wraps an object the dictionary already owns. This is valid only
  // because the dictionary takes it over and recognises the same pointer; otherwise it would be
  // deleted twice.
  d.AddHashed(CalcStrHash(u"span"), u"span", std::unique_ptr<Tracked>(t));  // same object
  EXPECT_EQ(Tracked::live, 1);
  // The ID operations stay usable with hashes as IDs.
  EXPECT_GE(d.IndexOfID(int32_t(CalcStrHash(u"span"))), 0);
}

struct Tag {
  String name;
  int32_t id;
  const String& TagName() const { return name; }
};

TEST_F(DictionaryTest, BorrowingObjectDictionaryWithRSHashAndMemberFunctionKey) {
  using ByTagName = THtMemberKey<Tag, &Tag::TagName, TRSHash>;
  Tag tags[] = {{u"html", 1}, {u"body", 2}, {u"p", 3}};
  THtObjectDictionary<Tag, ByTagName> d(16);
  for (Tag& t : tags) EXPECT_EQ(d.Add(&t), &t);
  // The stored key is the hash itself, cast to int32_t. It must be the RS hash here, because the
  // key type names that function in place of the default.
  EXPECT_EQ(d.Slots().Items()[d.FindSlot(CalcRSHash(u"body"), u"body")].Key,
            int32_t(CalcRSHash(u"body")));
  Tag* found = nullptr;
  ASSERT_TRUE(d.TryGetValue(u"p", found));
  EXPECT_EQ(found, &tags[2]);
  EXPECT_EQ(d.Extract(u"html"), &tags[0]);
  EXPECT_FALSE(d.TryGetValue(u"html", found));
  // A null object is stored under its hash but matches no key.
  d.AddObject(u"nil", nullptr);
  // Three tags minus the extracted one plus the null entry give 3. The null entry has no name to
  // compare, so a lookup by its key fails although it is counted.
  EXPECT_EQ(d.Count(), 3);
  EXPECT_FALSE(d.TryGetValue(u"nil", found));
}

TEST_F(DictionaryTest, StringListOwnsPairsAndOptionallyTheirObjects) {
  {
    THtStringList<Tracked, true> owning;
    owning.AddObject(u"a", std::make_unique<Tracked>(1));
    owning.AddObject(u"b", std::make_unique<Tracked>(2));
    owning.AddObject(u"a", std::make_unique<Tracked>(3));  // frees the old pair and object
    EXPECT_EQ(owning.Count(), 2);
    // Replacing "a" frees object 1 together with its pair, leaving objects 2 and 3.
    EXPECT_EQ(Tracked::live, 2);
    EXPECT_EQ(owning.GetObject(u"a")->value, 3);
    EXPECT_TRUE(owning.Contains(u"b"));
    EXPECT_FALSE(owning.Contains(u"B"));
    EXPECT_EQ(owning.GetObject(u"c"), nullptr);
    owning.Remove(u"b");
    EXPECT_EQ(Tracked::live, 1);
  }
  EXPECT_EQ(Tracked::live, 0);
  Tracked kept(9);
  {
    THtStringList<Tracked> borrowing(4);
    borrowing.AddObject(u"x", &kept);
    borrowing.AddObject(u"x", &kept);
    EXPECT_EQ(borrowing.GetObject(u"x"), &kept);
    // The caller receives the pair and frees it at the end of the block. The object inside is
    // merely borrowed, so kept survives, as the live count after the block shows.
    std::unique_ptr<THtNameObjectPair<Tracked>> pair = borrowing.Extract(u"x");
    EXPECT_EQ(pair->Name, u"x");
    EXPECT_EQ(pair->Object(), &kept);
  }
  EXPECT_EQ(Tracked::live, 1);
}

// ---------------------------------------------------------------------------
// Pointer dictionaries

struct Glyph {
  String name;
  int32_t code;
};
using GlyphByName = THtMemberKey<Glyph, &Glyph::name>;

TEST_F(DictionaryTest, PointerDictionariesOverwriteAndFindByRange) {
  THtIdPointerDictionary<Glyph> ids;
  Glyph a{u"a", 97}, b{u"b", 98};
  const int32_t p = ids.AddID(-5, &a);
  EXPECT_GE(p, 0);
  // A pointer dictionary overwrites on AddID and returns the same slot, whereas the object
  // dictionary above refuses an ID that is present.
  EXPECT_EQ(ids.AddID(-5, &b), p);  // overwrites
  EXPECT_EQ(ids.Slots().Items()[ids.IndexOfID(-5)].Value, &b);
  ids.AddOrSetID(6, &a);
  EXPECT_EQ(ids.Count(), 2);

  THtPointerDictionary<Glyph, GlyphByName> names;
  names.AddHashed(CalcStrHash(u"a"), u"a", &a);
  names.AddHashed(CalcStrHash(u"b"), u"b", &b);
  // Same name as a but a different object, so after the next call the lookup must return this
  // address.
  Glyph a2{u"a", 65};
  names.AddHashed(CalcStrHash(u"a"), u"a", &a2);
  EXPECT_EQ(names.Count(), 2);
  Glyph* g = nullptr;
  const String buf = u"xab";
  // The range is the single character "a" within "xab". The range in the last lookup, "xa",
  // matches no entry and resets g to null.
  ASSERT_TRUE(names.TryGetValuePChar(buf.data() + 1, 1, g));
  EXPECT_EQ(g, &a2);
  ASSERT_TRUE(names.TryGetValue(u"b", g));
  EXPECT_EQ(g, &b);
  EXPECT_FALSE(names.TryGetValuePChar(buf.data(), 2, g));
  EXPECT_EQ(g, nullptr);
}

struct Row {
  std::vector<int> cells;
};
// Compares the first `width` cells only: a stateful traits object.
struct RowTraits {
  // Hash and Equals must use the same width, so that equal rows also hash alike. Each row needs at
  // least this many cells, because neither loop checks the length.
  size_t width;
  uint32_t Hash(const Row& r) const {
    uint32_t h = 0;
    for (size_t i = 0; i < width; ++i) h = h * 31 + uint32_t(r.cells[i]);
    // For cells 7 and 1 the sum is 7 * 31 + 1 = 218, which leaves 2.
    return h % 4;  // few hash values: equality decides
  }
  bool Equals(const Row& a, const Row& b) const {
    for (size_t i = 0; i < width; ++i)
      if (a.cells[i] != b.cells[i]) return false;
    return true;
  }
};

TEST_F(DictionaryTest, VirtualDictionaryUsesTheCallersHashAndEquality) {
  THtVirtualDictionary<Row, RowTraits> d(RowTraits{2});
  EXPECT_EQ(d.Slots().Capacity(), 4);
  std::vector<std::unique_ptr<Row>> rows;
  // The pair of leading cells repeats after 30 steps, so rows 30 to 39 equal rows 0 to 9 under the
  // traits and replace them. The third cell holds i and is never compared.
  for (int i = 0; i < 40; ++i) rows.push_back(std::make_unique<Row>(Row{{i % 10, i % 3, i}}));
  for (auto& r : rows) d.Add(r.get());
  // Distinct (i % 10, i % 3) pairs among 0..39: 30.
  EXPECT_EQ(d.Count(), 30);
  Row probe{{7, 1, -1}};
  EXPECT_EQ(d.Find(probe), rows[37].get());  // the later equal record overwrote 7
  // The pair 7 and 2 would come up again at i = 47, beyond the last row, so row 17 was never
  // overwritten.
  Row once{{7, 2, 0}};                       // only i = 17
  EXPECT_EQ(d.Find(once), rows[17].get());
  Row none{{10, 0, 0}};
  EXPECT_EQ(d.Find(none), nullptr);
  EXPECT_TRUE(d.Slots().Validate());
}

// ---------------------------------------------------------------------------
// Integer box

TEST(IntegerBoxTest, AddFindAndScramble) {
  for (bool scramble : {false, true}) {
    TShaIntegerBox box(16, scramble);
    // 16 slots would carry only 12 values, so a request for 16 gives 32.
    EXPECT_EQ(box.Slots().Capacity(), 32);
    for (int32_t v = 0; v < 1000; v += 2) box.Add(v);
    box.Add(-7);
    box.Add(INT32_MIN);
    // 500 even numbers plus the two negative ones.
    EXPECT_EQ(box.Count(), 502);
    box.Add(4);  // present: count unchanged
    EXPECT_EQ(box.Count(), 502);
    // The starting value 99 shows that Find really writes the word, which is 0 for a value that
    // was added without setting it.
    uint32_t data = 99;
    EXPECT_TRUE(box.Find(4, data));
    EXPECT_EQ(data, 0u);
    EXPECT_TRUE(box.Find(-7, data));
    EXPECT_TRUE(box.Find(INT32_MIN, data));
    EXPECT_FALSE(box.Find(5, data));
    EXPECT_FALSE(box.Find(1000, data));
    // The word of a value can be set through its slot.
    box.Slots().Items()[box.Add(8)].Value = 42;
    EXPECT_TRUE(box.Find(8, data));
    EXPECT_EQ(data, 42u);
    EXPECT_TRUE(box.Slots().Validate());
  }
  // With Scramble the mixed value is the stored key.
  TShaIntegerBox mixed(0, true);
  const int32_t p = mixed.Add(12345);
  // Code that reads the slots directly sees the mixed number, not 12345, while Find takes the
  // original value in both modes.
  EXPECT_EQ(uint32_t(mixed.Slots().Items()[p].Key), ScrambleInteger(12345));
  TShaIntegerBox plain;  // usable without Init
  plain.Add(3);
  // Left without a value on purpose to be filled by Find, which succeeds here.
  uint32_t w;
  EXPECT_TRUE(plain.Find(3, w));
}

}  // namespace

// Every member of the templates compiles, used or not.
template class ht::THtHashTable<void*>;
// Explicit instantiation generates the member functions of a template even if no test calls them,
// so a type error in a rarely used one stops the build. The owning and the borrowing form are both
// listed because their code differs.
template class ht::THtIdObjectDictionary<int, true>;
template class ht::THtIdObjectDictionary<int, false>;
// A minimal record with a string member, enough to serve as the key source for the string-keyed
// templates.
struct Keyed {
  ht::String key;
};
template class ht::THtObjectDictionary<Keyed, ht::THtMemberKey<Keyed, &Keyed::key>, true>;
template class ht::THtPointerDictionary<Keyed, ht::THtMemberKey<Keyed, &Keyed::key>>;
template class ht::THtStringList<int, true>;
template class ht::THtStringList<int, false>;
// With void as the object type the dictionary can only store and return pointers; code that
// dereferenced or deleted one would not compile.
template class ht::THtIdPointerDictionary<void>;
