// THtObjectList ownership and notifications; TFastStringList search and ownership.
#include "core/containers/object_list.h"

#include <gtest/gtest.h>

#include <memory>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ht;

// The counter rises in the int constructor and falls in the destructor, so a test can tell that an
// item was freed without reading freed memory. Create items through that constructor: an implicit
// copy would lower the count without having raised it. The destructor is virtual because derived
// items are deleted through Item pointers.
struct Item {
  static inline int live = 0;
  explicit Item(int v) : value(v) { ++live; }
  virtual ~Item() { --live; }
  int value;
};

// The counter is static and shared by the tests, so it is reset before a test body runs. The check
// in TearDown comes after the body has returned, when its local lists and items are already
// destroyed.
class ObjectListTest : public ::testing::Test {
 protected:
  void SetUp() override { Item::live = 0; }
  void TearDown() override { EXPECT_EQ(Item::live, 0) << "objects leaked or freed twice"; }
};

template <bool Owns>
std::vector<int> Values(const THtObjectList<Item, Owns>& l) {
  std::vector<int> r;
  // A null slot shows as -1, so tests that compare with Values should not give a real item that
  // value.
  for (Item* it : l) r.push_back(it ? it->value : -1);
  return r;
}

TEST_F(ObjectListTest, OwningListFreesOnDeleteNotOnExtract) {
  THtObjectList<Item, true> l;
  EXPECT_TRUE(l.OwnsObjects());
  for (int v = 0; v < 5; ++v) l.Add(std::make_unique<Item>(v));
  l.Delete(1);
  EXPECT_EQ(Item::live, 4);
  // After Delete(1) the list holds 0, 2, 3, 4, so index 2 is the item with value 3, and Remove
  // reports that same index.
  Item* three = l.Get(2);
  EXPECT_EQ(l.Remove(three), 2);
  EXPECT_EQ(Item::live, 3);
  Item* zero = l.First();
  // Extract moves ownership into the returned pointer, so the count stays at 3. The item remains
  // valid, which lets the next lookups miss because of the list's contents and not because of a
  // dangling pointer.
  std::unique_ptr<Item> extracted = l.Extract(zero);
  EXPECT_EQ(extracted.get(), zero);
  EXPECT_EQ(Item::live, 3);
  EXPECT_EQ(l.Extract(zero), nullptr);  // no longer there
  EXPECT_EQ(l.Remove(zero), -1);
  EXPECT_EQ(Values(l), (std::vector<int>{2, 4}));
  extracted.reset();
  l.Clear();
  EXPECT_EQ(Item::live, 0);
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Capacity(), 0);
}

TEST_F(ObjectListTest, OwningListFreesReplacedAndTruncatedItemsAndOnDestruction) {
  {
    THtObjectList<Item, true> l;
    for (int v = 0; v < 4; ++v) l.Add(std::make_unique<Item>(v));
    Item* same = l.Get(0);
    // For this moment the list and the temporary both claim the item. That works only because Put
    // recognises the pointer already in the slot; freeing the old item here would leave the slot
    // dangling.
    l.Put(0, std::unique_ptr<Item>(same));  // the same item: nothing freed
    EXPECT_EQ(Item::live, 4);
    l.Put(0, std::make_unique<Item>(10));
    EXPECT_EQ(Item::live, 4);
    // The list holds 10, 1, 2, 3 here. Cutting it to two frees 2 and 3, and Pack later drops only
    // the null slot that growing adds.
    l.SetCount(2);
    EXPECT_EQ(Item::live, 2);
    l.SetCount(3);  // grows with a null item
    EXPECT_EQ(l.Last(), nullptr);
    l.Pack();
    EXPECT_EQ(Values(l), (std::vector<int>{10, 1}));
    l.Insert(1, std::make_unique<Item>(5));
    l.Insert(3, nullptr);
    EXPECT_EQ(Values(l), (std::vector<int>{10, 5, 1, -1}));
  }
  EXPECT_EQ(Item::live, 0);
}

TEST_F(ObjectListTest, NonOwningListNeverFrees) {
  // These items live on the stack, so a delete by the list would be an invalid free. The count of
  // 2 after the scope shows that neither Delete, Put, Clear nor the list's destructor touched
  // them.
  Item a(1), b(2);
  {
    THtObjectList<Item> l;
    EXPECT_FALSE(l.OwnsObjects());
    l.Add(&a);
    l.Add(&b);
    l.Delete(0);
    l.Put(0, &a);
    l.Add(&b);
    l.Clear();
    l.Add(&a);
  }
  EXPECT_EQ(Item::live, 2);
  // Extract hands out the plain pointer.
  THtObjectList<Item> l;
  l.Add(&b);
  EXPECT_EQ(l.Extract(&b), &b);
  EXPECT_EQ(l.Count(), 0);
}

// A descendant that watches the list through Notify.
class WatchedList : public THtObjectList<Item, true> {
 public:
  // Clear has to run here, while the object is still a WatchedList. In the base destructor a
  // virtual call would reach the base Notify, and the last notifications would bypass this
  // override.
  ~WatchedList() override { Clear(); }
  std::vector<std::string> log;

 protected:
  // The action's number indexes names, so the text order must match the enumeration: added 0,
  // extracted 1, deleted 2. The value is read before the base call, so the log does not depend on
  // the item outliving that call.
  void Notify(Item* item, TListNotification action) override {
    static const char* names[] = {"added", "extracted", "deleted"};
    log.push_back(std::string(names[int(action)]) + " " + std::to_string(item->value));
    THtObjectList<Item, true>::Notify(item, action);
  }
};

TEST_F(ObjectListTest, NotificationsReachDescendants) {
  WatchedList l;
  Item* one = new Item(1);
  l.Add(std::unique_ptr<Item>(one));
  l.Add(std::make_unique<Item>(2));
  std::unique_ptr<Item> extracted = l.Extract(one);
  // Extracting item 1 leaves item 2 at index 0. Replacing it reports the old item's deletion
  // before the new item's addition, which is why "deleted 2" precedes the second "added 1".
  l.Put(0, std::move(extracted));
  l.Delete(0);
  EXPECT_EQ(l.log, (std::vector<std::string>{"added 1", "added 2", "extracted 1", "deleted 2",
                                             "added 1", "deleted 1"}));
  EXPECT_EQ(Item::live, 0);
}

TEST_F(ObjectListTest, ClearSetsSlotsToNullBeforeFreeing) {
  // An item whose destructor looks at the list while it is being cleared.
  struct Watcher : Item {
    THtObjectList<Item, true>* list;
    Watcher(int v, THtObjectList<Item, true>* l) : Item(v), list(l) {}
    // IndexOf can return -1 only if the slot no longer holds this pointer when the destructor
    // runs. The list must therefore outlive its watchers, as it does during Clear.
    ~Watcher() override { EXPECT_EQ(list->IndexOf(this), -1); }
  };
  THtObjectList<Item, true> l;
  for (int v = 0; v < 3; ++v) l.Add(std::make_unique<Watcher>(v, &l));
  l.Clear();
}

TEST_F(ObjectListTest, ReorderingAndErrors) {
  THtObjectList<Item, true> l;
  for (int v : {3, 1, 2}) l.Add(std::make_unique<Item>(v));
  l.Sort([](const Item* a, const Item* b) { return a->value - b->value; });
  EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 3}));
  l.Exchange(0, 2);
  EXPECT_EQ(Values(l), (std::vector<int>{3, 2, 1}));
  // Move takes the item out and puts it back so that it ends at the target index: 3, 2, 1 becomes
  // 2, 1, 3.
  l.Move(0, 2);
  EXPECT_EQ(Values(l), (std::vector<int>{2, 1, 3}));
  EXPECT_TRUE(l.Contains(l.Get(1)));
  l.SetCapacity(10);
  EXPECT_EQ(l.Capacity(), 10);

  // The list has three items, so index 3 is bad for Get but would be valid for Insert, whose first
  // bad index is 4. Capacity 2 is refused because it is below the count. The cases share one list,
  // and the check after the loop shows that failed calls changed nothing.
  struct Case {
    const char* message;
    std::function<void()> f;
  } cases[] = {
      {"List index out of bounds (3)", [&] { l.Get(3); }},
      {"List index out of bounds (-1)", [&] { l.Delete(-1); }},
      {"List index out of bounds (4)", [&] { l.Insert(4, nullptr); }},
      {"List index out of bounds (5)", [&] { l.Put(5, nullptr); }},
      {"List index out of bounds (3)", [&] { l.Exchange(0, 3); }},
      {"List index out of bounds (7)", [&] { l.Move(7, 0); }},
      {"List capacity out of bounds (2)", [&] { l.SetCapacity(2); }},
      {"List count out of bounds (-1)", [&] { l.SetCount(-1); }},
  };
  for (const Case& c : cases) {
    try {
      c.f();
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(Values(l), (std::vector<int>{2, 1, 3}));
  THtObjectList<Item> empty;
  EXPECT_THROW(empty.First(), EListError);
}

// ---------------------------------------------------------------------------

std::vector<std::string> Strings(const TFastStringList<Item>& l) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < l.Count(); ++i) r.push_back(StringToUtf8(l.Get(i)));
  return r;
}

TEST_F(ObjectListTest, StringListSortedAddFindAndDuplicates) {
  TFastStringList<Item> l;
  l.SetSorted(true);
  for (const char16_t* s : {u"margin", u"color", u"Border", u"width"}) l.Add(s);
  // Case-insensitive by default (A-Z folded).
  EXPECT_EQ(Strings(l), (std::vector<std::string>{"Border", "color", "margin", "width"}));
  int32_t index = -1;
  EXPECT_TRUE(l.Find(u"BORDER", index));
  EXPECT_EQ(index, 0);
  // On a miss, index is the place where the text would be inserted: "height" belongs after "color"
  // at 1 and before "margin", hence 2.
  EXPECT_FALSE(l.Find(u"height", index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(l.Add(u"COLOR"), 1);  // dupIgnore: the existing index
  EXPECT_EQ(l.Count(), 4);
  l.SetDuplicates(TDuplicates::dupAccept);
  // With duplicates accepted the new text goes in at 1, ahead of the equal "color", and the count
  // grows to 5.
  EXPECT_EQ(l.Add(u"COLOR"), 1);
  EXPECT_EQ(l.Count(), 5);
  l.SetDuplicates(TDuplicates::dupError);
  try {
    l.Add(u"width");
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
  try {
    l.Insert(0, u"x");
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "Operation not allowed on sorted list");
  }
  EXPECT_THROW(l.Put(0, u"x"), EStringListError);
  try {
    l.Get(5);
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  l.SetCaseSensitive(true);  // re-sorts ordinally: upper case first
  EXPECT_EQ(l.Get(0), u"Border");
  EXPECT_EQ(l.Get(1), u"COLOR");
  EXPECT_EQ(l.IndexOf(u"color"), 2);
  EXPECT_EQ(l.IndexOf(u"Color"), -1);
}

TEST_F(ObjectListTest, StringListFindPCharIsOrdinalAndNeedsNoString) {
  TFastStringList<Item> l;
  l.SetCaseSensitive(true);
  l.SetSorted(true);
  for (const char16_t* s : {u"b", u"ab", u"abc", u"a", u"B", u"\x0436"}) l.Add(s);
  // The cases pass a pointer into this text plus a length, so the searched piece has no terminator
  // at its end. For start 1 and length 4, "abcd" sorts after "abc" at 3 and before "b", giving
  // insertion index 4.
  const String text = u"xabcd";
  struct Case {
    int32_t start, len;
    bool found;
    int32_t index;
  } cases[] = {
      {1, 1, true, 1},   // a   (list: B a ab abc b U+0436)
      {1, 2, true, 2},   // ab
      {1, 3, true, 3},   // abc
      {1, 4, false, 4},  // abcd
      {2, 1, true, 4},   // b
      {0, 1, false, 5},  // x
      {1, 0, false, 0},  // empty
  };
  for (const Case& c : cases) {
    int32_t index = -1;
    EXPECT_EQ(l.FindPChar(text.data() + c.start, c.len, index), c.found) << c.start << "," << c.len;
    EXPECT_EQ(index, c.index) << c.start << "," << c.len;
  }
}

TEST_F(ObjectListTest, StringListOwnsObjectsOnlyWhenDestroyedOrFreed) {
  Item* kept = new Item(1);
  {
    TFastStringList<Item> l;
    l.OwnsObjects = true;
    l.AddObject(u"a", new Item(0));
    l.AddObject(u"b", kept);
    // After this the list owns only Item(0), so leaving the scope lowers the count from 2 to 1,
    // and kept must be deleted by hand.
    l.Delete(1);  // Delete leaves the object to the caller
    EXPECT_EQ(Item::live, 2);
  }
  EXPECT_EQ(Item::live, 1);
  delete kept;
  TFastStringList<Item> l;
  l.AddObject(u"x", new Item(2));
  l.AddObject(u"y", nullptr);
  EXPECT_EQ(l.IndexOfObject(nullptr), 1);
  // OwnsObjects is not set on this list, yet the explicit call frees Item(2), copes with the null
  // object and empties the list.
  l.FreeListObjects();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(Item::live, 0);
}

TEST_F(ObjectListTest, UnsortedStringListEditing) {
  TFastStringList<Item> l;
  l.Add(u"one");
  l.Insert(0, u"zero");
  l.InsertObject(2, u"two", nullptr);
  l.Put(1, u"uno");
  l.Exchange(0, 2);
  EXPECT_EQ(Strings(l), (std::vector<std::string>{"two", "uno", "zero"}));
  EXPECT_EQ(l.IndexOf(u"UNO"), 1);
  EXPECT_THROW(l.Insert(4, u"x"), EStringListError);
  // The exchanged order two, uno, zero is already alphabetical, so sorting leaves it as it is.
  l.SetSorted(true);
  EXPECT_EQ(Strings(l), (std::vector<std::string>{"two", "uno", "zero"}));
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
}

}  // namespace

// Explicit instantiation compiles the member functions for these types too, including ones no test
// calls, so a member that fails for int or void objects stops the build.
template class ht::THtObjectList<int>;
template class ht::THtObjectList<int, true>;
template class ht::TFastStringList<void>;
template class ht::TFastStringList<int>;
