// TIDList: ordering, duplicates, growth, errors.
#include "core/containers/id_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ht;

// Copies the IDs out in list order, so that a whole list can be compared in one expectation.
template <class T>
std::vector<int32_t> Ids(const TIDList<T>& l) {
  std::vector<int32_t> r;
  for (int32_t i = 0; i < l.Count(); ++i) r.push_back(l.Get(i));
  return r;
}

// Runs f, expects EStringListError with exactly `message`, and the list unchanged.
template <class L, class F>
void ExpectListError(L& list, const char* message, F f) {
  // Reads the items through List() instead of Get, which can itself raise the error under test.
  // Only the IDs are compared, not objects or tags.
  std::vector<int32_t> before;
  for (int32_t i = 0; i < list.Count(); ++i) before.push_back(list.List()[i].FID);
  try {
    f();
    // Records the failure and carries on, so the comparison below still runs. An exception of
    // another type is not caught here and fails the test.
    ADD_FAILURE() << "no error, expected " << message;
  } catch (const EStringListError& e) {
    EXPECT_EQ(std::string(e.what()), message);
    EXPECT_EQ(e.Message(), AsciiToString(message));
  }
  std::vector<int32_t> after;
  for (int32_t i = 0; i < list.Count(); ++i) after.push_back(list.List()[i].FID);
  EXPECT_EQ(before, after) << message;
}

TEST(IdListTest, SortedAddKeepsEqualIdsInArrivalOrder) {
  TIDList<int> l;
  // Only the addresses matter, to tell the items apart; the values are never read.
  int objs[4];
  EXPECT_TRUE(l.Sorted());
  const int32_t ids[] = {5, 3, 5, 1};
  // The list goes 5, then 3 5, then 3 5 5, then 1 3 5 5, so the objects end up in the order 3, 1,
  // 0, 2.
  for (int i = 0; i < 4; ++i) l.AddObject(ids[i], &objs[i]);
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Get(0), 1);
  EXPECT_EQ(l.Get(1), 3);
  EXPECT_EQ(l.Get(2), 5);
  EXPECT_EQ(l.Get(3), 5);
  EXPECT_EQ(l.GetObject(2), &objs[0]);  // the first 5 stays first
  EXPECT_EQ(l.GetObject(3), &objs[2]);
  EXPECT_EQ(l.GetObject(0), &objs[3]);
  int32_t index = -1;
  // With equal IDs, Find has to give the first of them, here index 2 and not 3.
  EXPECT_TRUE(l.Find(5, index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(l.IndexOf(5), 2);
  EXPECT_EQ(l.IndexOfObject(&objs[1]), 1);
  EXPECT_EQ(l.IndexOfObject(nullptr), -1);
}

TEST(IdListTest, FindOfAbsentIdGivesTheInsertionIndex) {
  TIDList<> l;
  for (int32_t id : {10, 20, 30}) l.Add(id);
  // The index is that of the first larger ID, or Count when there is none: 15 goes before 20 at 1,
  // and 35 goes to 3.
  struct Case {
    int32_t id, index;
  } cases[] = {{5, 0}, {15, 1}, {25, 2}, {35, 3}, {INT32_MIN, 0}, {INT32_MAX, 3}};
  for (const Case& c : cases) {
    int32_t index = -1;
    EXPECT_FALSE(l.Find(c.id, index)) << c.id;
    EXPECT_EQ(index, c.index) << c.id;
    EXPECT_EQ(l.IndexOf(c.id), -1);
  }
  TIDList<> empty;
  // Starts at -1 so that a Find that leaves the index unset is noticed.
  int32_t index = -1;
  EXPECT_FALSE(empty.Find(1, index));
  EXPECT_EQ(index, 0);
}

TEST(IdListTest, SignedOrderAndFindCardinal) {
  TIDList<> l;
  // The extremes would expose a comparison by subtraction, since INT32_MAX - INT32_MIN overflows.
  for (int32_t id : {0, -1, INT32_MAX, INT32_MIN, 7}) l.Add(id);
  EXPECT_EQ(Ids(l), (std::vector<int32_t>{INT32_MIN, -1, 0, 7, INT32_MAX}));
  for (int32_t i = 0; i < l.Count(); ++i) EXPECT_EQ(l.IndexOf(l.Get(i)), i);

  // A list kept in unsigned order is searched with FindCardinal.
  TIDList<> u;
  // Has to come before the adds. As signed values the last two IDs are negative, and a sorted list
  // would move them to the front.
  u.SetSorted(false);
  for (uint32_t id : {1u, 5u, 0x7FFFFFFFu, 0x80000000u, 0xFF000000u}) u.Add(int32_t(id));
  int32_t index = -1;
  EXPECT_TRUE(u.FindCardinal(0xFF000000u, index));
  EXPECT_EQ(index, 4);
  // 0x90000000 lies between the items at 3 and 4, so its place is 4; 2 lies between 1 and 5, so
  // its place is 1.
  EXPECT_FALSE(u.FindCardinal(0x90000000u, index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(u.FindCardinal(2u, index));
  EXPECT_EQ(index, 1);
}

TEST(IdListTest, UnsortedListAppendsThenSortsWhenSortedIsSwitchedOn) {
  TIDList<int> l;
  l.SetSorted(false);
  int a, b, c, d;
  l.AddObject(9, &a);
  l.AddObject(-4, &b);
  l.AddObject(9, &c);
  l.AddObject(2, &d);
  // Numbers the positions before sorting, to show below that tags belong to the place and not to
  // the ID.
  for (int32_t i = 0; i < 4; ++i) l.List()[i].FTag = uint32_t(100 + i);
  EXPECT_EQ(l.Get(0), 9);
  EXPECT_EQ(l.Get(1), -4);
  // An unsorted list is searched linearly.
  EXPECT_EQ(l.IndexOf(2), 3);
  EXPECT_EQ(l.IndexOf(-4), 1);
  EXPECT_EQ(l.IndexOf(8), -1);
  // The pairs 9a, -4b, 9c, 2d become -4b, 2d, 9a, 9c. The sort has to be stable for a to stay
  // ahead of c.
  l.SetSorted(true);
  EXPECT_EQ(l.Get(0), -4);
  EXPECT_EQ(l.Get(1), 2);
  EXPECT_EQ(l.Get(2), 9);
  EXPECT_EQ(l.Get(3), 9);
  EXPECT_EQ(l.GetObject(0), &b);  // objects travel with their IDs
  EXPECT_EQ(l.GetObject(1), &d);
  EXPECT_EQ(l.GetObject(2), &a);  // equal IDs keep their order
  EXPECT_EQ(l.GetObject(3), &c);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(l.List()[i].FTag, uint32_t(100 + i));  // tags stay
  int32_t index;
  EXPECT_TRUE(l.Find(2, index));
  EXPECT_EQ(index, 1);
  l.SetSorted(false);
  EXPECT_EQ(l.Get(0), -4);  // switching off changes nothing
}

TEST(IdListTest, RandomAddsStaySortedAndFindable) {
  std::mt19937 rng(5);
  TIDList<> l;
  std::vector<int32_t> model;
  for (int i = 0; i < 3000; ++i) {
    // Gives -100 to 99, so duplicates are frequent. About one in seven is moved down by 2^30,
    // which mixes in far negative IDs without overflow.
    const int32_t id = int32_t(rng() % 200) - 100 + ((rng() % 7 == 0) ? INT32_MIN / 2 : 0);
    l.Add(id);
    // upper_bound puts an ID after its equals, as the list does.
    model.insert(std::upper_bound(model.begin(), model.end(), id), id);
    if (rng() % 5 == 0) {
      // An item was added just before, so the size is at least 1 and the remainder is defined.
      const int32_t at = int32_t(rng() % uint32_t(model.size()));
      l.Delete(at);
      model.erase(model.begin() + at);
    }
  }
  EXPECT_EQ(Ids(l), model);
  // lower_bound gives the first of equal IDs, which is what IndexOf must return.
  for (int32_t id : model)
    EXPECT_EQ(l.IndexOf(id), std::lower_bound(model.begin(), model.end(), id) - model.begin());
}

TEST(IdListTest, DuplicatesModes) {
  TIDList<> l;
  l.Add(1);
  l.Add(2);
  l.Add(3);
  // Ignore and accept both insert.
  l.SetDuplicates(TDuplicates::dupIgnore);
  EXPECT_EQ(l.Add(2), 2);
  l.SetDuplicates(TDuplicates::dupAccept);
  EXPECT_EQ(l.Add(2), 3);
  EXPECT_EQ(Ids(l), (std::vector<int32_t>{1, 2, 2, 2, 3}));
  // The mode can be switched on while the list already holds duplicates; it only concerns later
  // adds.
  l.SetDuplicates(TDuplicates::dupError);
  ExpectListError(l, "SDuplicateString", [&] { l.Add(2); });
  ExpectListError(l, "SDuplicateString", [&] { l.Add(1); });
  // 3 is the last ID. Add can append an ID above the last without a search, so equality with the
  // last needs its own check.
  ExpectListError(l, "SDuplicateString", [&] { l.Add(3); });
  EXPECT_EQ(l.Add(0), 0);  // new IDs still go in
  // Six items are in the list by now, 0 1 2 2 2 3, so 4 lands at index 6.
  EXPECT_EQ(l.Add(4), 6);
}

TEST(IdListTest, ErrorsCarryTheirMessagesAndLeaveTheListUnchanged) {
  TIDList<int> l;
  for (int32_t id : {1, 2, 3}) l.Add(id);
  int x;
  // Index 0 is valid; the call fails because a sorted list does not let the caller choose a place.
  ExpectListError(l, "SSortedListError", [&] { l.Put(0, 5); });
  ExpectListError(l, "SSortedListError", [&] { l.Insert(0, 5); });
  ExpectListError(l, "SSortedListError", [&] { l.InsertObject(1, 5, &x); });
  ExpectListError(l, "SSortedListError", [&] { l.Exchange(0, 1); });
  ExpectListError(l, "SListIndexError", [&] { l.Get(-1); });
  ExpectListError(l, "SListIndexError", [&] { l.Get(3); });
  ExpectListError(l, "SListIndexError", [&] { l.GetObject(3); });
  ExpectListError(l, "SListIndexError", [&] { l.PutObject(-1, &x); });
  ExpectListError(l, "SListIndexError", [&] { l.Delete(3); });
  ExpectListError(l, "SListIndexError", [&] { l.Delete(-1); });
  // The list is still sorted here, yet the index error is the one reported, so Exchange checks its
  // indexes first.
  ExpectListError(l, "SListIndexError", [&] { l.Exchange(0, 3); });
  l.SetSorted(false);
  // Insert accepts an index up to Count, which is 3, so 4 is the first one too high. Put below
  // needs an existing item and already fails at 3.
  ExpectListError(l, "SListIndexError", [&] { l.Insert(4, 9); });
  ExpectListError(l, "SListIndexError", [&] { l.Insert(-1, 9); });
  ExpectListError(l, "SListIndexError", [&] { l.Put(3, 9); });
  ExpectListError(l, "SListIndexError", [&] { l.Exchange(3, 0); });
  // The class is the string-list error, an EListError.
  EXPECT_THROW(l.Get(9), EListError);
}

TEST(IdListTest, UnsortedEditing) {
  TIDList<int> l;
  l.SetSorted(false);
  int a, b;
  l.Add(1);
  l.InsertObject(0, 7, &a);
  // Inserting at Count appends: the list is 7 1 before and 7 1 8 after, and Put then turns the 8
  // into 9.
  l.Insert(2, 8);
  l.Put(2, 9);
  l.PutObject(1, &b);
  l.List()[0].FTag = 11;
  l.List()[1].FTag = 22;
  EXPECT_EQ(Ids(l), (std::vector<int32_t>{7, 1, 9}));
  l.Exchange(0, 1);
  EXPECT_EQ(Ids(l), (std::vector<int32_t>{1, 7, 9}));
  EXPECT_EQ(l.GetObject(0), &b);
  EXPECT_EQ(l.GetObject(1), &a);
  EXPECT_EQ(l.List()[0].FTag, 11u);  // tags are not swapped
  // Unlike Exchange, Delete moves whole items down, so tag 22 arrives at index 0 together with ID
  // 7.
  l.Delete(0);
  EXPECT_EQ(Ids(l), (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(l.GetObject(0), &a);
  EXPECT_EQ(l.List()[0].FTag, 22u);
  l.Insert(1, 3);
  EXPECT_EQ(l.List()[1].FTag, 0u);  // a new item starts with tag 0
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_GT(l.Capacity(), 0);  // the capacity stays
}

TEST(IdListTest, CapacityGrowth) {
  TIDList<> l;
  EXPECT_EQ(l.Capacity(), 0);
  std::vector<int32_t> caps;
  for (int32_t id = 0; id < 118; ++id) {
    const int32_t before = l.Capacity();
    l.Add(id);
    if (l.Capacity() != before) caps.push_back(l.Capacity());
  }
  // Growth is by 4 up to 12, then by 16 up to 76, then by a quarter rounded down: 76 + 19 = 95 and
  // 95 + 23 = 118. The next step is 118 + 29 = 147.
  EXPECT_EQ(caps, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  EXPECT_EQ(IDListGrowCapacity(118), 147);

  TIDList<> pre(10);
  EXPECT_EQ(pre.Capacity(), 10);
  pre.Add(1);
  pre.Add(2);
  // Asks for less than the two items held, so the capacity stops at 2 and no item is lost.
  pre.SetCapacity(1);  // never below Count
  EXPECT_EQ(pre.Capacity(), 2);
  EXPECT_EQ(Ids(pre), (std::vector<int32_t>{1, 2}));
}

// A descendant whose search sends every ID to the end: Add must use it.
class AppendingList : public TIDList<> {
 public:
  bool Find(int32_t, int32_t& index) const override {
    ++calls;
    index = Count();
    return false;
  }
  // mutable because Find is const and still has to count its calls.
  mutable int calls = 0;
};

TEST(IdListTest, AddUsesTheDescendantsFind) {
  AppendingList l;
  l.Add(5);
  l.Add(9);  // above the last: appended without a search
  l.Add(7);  // between: placed by the overridden Find
  // One call for three adds: the first, into the empty list, needs no search either.
  EXPECT_EQ(l.calls, 1);
  EXPECT_EQ(l.Get(0), 5);
  EXPECT_EQ(l.Get(1), 9);
  EXPECT_EQ(l.Get(2), 7);
}

struct Counted {
  // Counts the objects now alive. It is shared by all tests using the type, so a test resets it
  // first.
  static inline int live = 0;
  Counted() { ++live; }
  ~Counted() { --live; }
};

TEST(IdListTest, FreeObjectsFreesButDoesNotOwn) {
  Counted::live = 0;
  {
    // The inner block destroys the list before the last check, so a list that deleted its objects
    // would push the count below zero.
    TIDList<Counted> l;
    for (int32_t id = 0; id < 5; ++id) l.AddObject(id, new Counted);
    EXPECT_EQ(Counted::live, 5);
    l.FreeObjects();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(l.Count(), 5);  // the items stay
    l.Clear();
    l.AddObject(1, new Counted);
    delete l.GetObject(0);  // the list never frees on its own
  }
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace

// Explicit instantiation compiles every member of the template for these types, including those no
// test calls. It stands outside the unnamed namespace, because it must be in a namespace that
// encloses ht.
template class ht::TIDList<void>;
template class ht::TIDList<int>;
