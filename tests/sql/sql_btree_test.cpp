/*
 * Checks the B-tree that maps byte-string keys to lists of int32 values, through its public calls
 * and by walking its nodes. Small cases fix the lookup and split behaviour, then long insertion
 * runs are compared with a std::multimap and with the ordering rules of the nodes. The random
 * engines have fixed seeds, so a failure repeats with the same data.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "sql/execution/sql_btree.h"

namespace {

using namespace ht;

// Key(258) is the bytes 0, 0, 1, 2. Little-endian bytes would put 256 before 1 and break the split
// test, which counts on ascending numbers being ascending keys.
TBytes Key(uint32_t v) {
  // Big-endian, so byte order is numeric order.
  return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

TEST(SQLBTree, ValuesInInsertionOrder) {
  TSQLBTree t;
  EXPECT_EQ(t.Find(Key(1)), nullptr);
  t.AddValue(Key(1), 7);
  t.AddValue(Key(1), 3);
  PSQLBTreeKey k = t.Find(Key(1));
  ASSERT_TRUE(k);
  EXPECT_EQ(k->Values, (std::vector<int32_t>{7, 3}));
  EXPECT_EQ(t.Find(Key(2)), nullptr);
  // The miss on Key(2) in between must not disturb the entry, and the same pointer has to come
  // back.
  EXPECT_EQ(t.Find(Key(1)), k);  // the remembered entry
  // Empty keys and prefixes are keys of their own.
  t.AddValue({}, 1);
  t.AddValue({0}, 2);
  EXPECT_EQ(t.Find({})->Values, (std::vector<int32_t>{1}));
  EXPECT_EQ(t.Find({0})->Values, (std::vector<int32_t>{2}));
}

TEST(SQLBTree, AscendingKeysSplitTheRoot) {
  TSQLBTree t;
  // A node holds 1024 keys, so the last of these 1025 insertions forces the split: 512 keys go
  // left, one moves up and 512 go right.
  for (uint32_t i = 0; i < 1025; ++i) t.AddValue(Key(i), int32_t(i));
  EXPECT_EQ(t.Levels, 1);
  ASSERT_EQ(t.Root->Count, 1);
  EXPECT_EQ(t.Root->Keys[0].Key, Key(512));  // the 513th smallest
  ASSERT_TRUE(t.Root->Keys[0].Leaf);
  ASSERT_TRUE(t.Root->Right);
  EXPECT_EQ(t.Root->Keys[0].Leaf->Count, 512);
  EXPECT_EQ(t.Root->Right->Count, 512);
  EXPECT_EQ(t.Root->Right->Parent, t.Root);
  for (uint32_t i = 0; i < 1025; ++i) {
    PSQLBTreeKey k = t.Find(Key(i));
    ASSERT_TRUE(k) << i;
    EXPECT_EQ(k->Values, (std::vector<int32_t>{int32_t(i)}));
  }
}

TEST(SQLBTree, AgreesWithMultimap) {
  // Order 0 inserts random values with many repeats, order 1 ascending ones and order 2 descending
  // ones, so splits happen at different places.
  for (int order = 0; order < 3; ++order) {
    std::mt19937 rng(order + 1);
    TSQLBTree t;
    std::multimap<TBytes, int32_t> ref;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
      uint32_t v = order == 0   ? uint32_t(rng() % 30000)
                   : order == 1 ? uint32_t(i)
                                : uint32_t(n - i);
      // Variable-length keys, some of them prefixes of others.
      TBytes k = Key(v);
      // Cutting keeps the leading bytes: v = 5 gives the two bytes 0, 0, and each multiple of 4
      // here gives the single byte 0, so many values pile up on few keys.
      k.resize(1 + v % 4);
      t.AddValue(k, i);
      ref.emplace(k, i);
      // Lookups between insertions must never see a stale remembered entry.
      if (i % 997 == 0) {
        ASSERT_TRUE(t.Find(k));
      }
    }
    size_t keys = 0;
    for (auto it = ref.begin(); it != ref.end(); it = ref.upper_bound(it->first)) {
      ++keys;
      std::vector<int32_t> want;
      auto range = ref.equal_range(it->first);
      // A multimap keeps equal keys in insertion order, which is the order the tree's Values must
      // have.
      for (auto j = range.first; j != range.second; ++j) want.push_back(j->second);
      PSQLBTreeKey k = t.Find(it->first);
      ASSERT_TRUE(k);
      ASSERT_EQ(k->Values, want);
    }
    EXPECT_GT(keys, 100u);
    EXPECT_EQ(t.Find({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), nullptr);
  }
}

TEST(SQLBTree, InvariantsAfterRandomInserts) {
  std::mt19937 rng(99);
  TSQLBTree t;
  for (int i = 0; i < 300000; ++i) t.AddValue(Key(rng()), i);
  EXPECT_GE(t.Levels, 1);
  // Every node: ascending keys, children linked back, keys of children in range.
  std::vector<const TSQLBTreeNode*> stack{t.Root};
  size_t total = 0;
  while (!stack.empty()) {
    const TSQLBTreeNode* n = stack.back();
    stack.pop_back();
    total += size_t(n->Count);
    // Starts at 1 because each key is compared with its left neighbour; strict order also rules
    // out duplicates within a node.
    for (int32_t i = 1; i < n->Count; ++i)
      ASSERT_LT(SQLCompareBytes(n->Keys[i - 1].Key, n->Keys[i].Key), 0);
    // Right is set just on inner nodes, and there each key must have a Leaf child too; in a leaf
    // node no key may have one.
    const bool inner = n->Right != nullptr;
    for (int32_t i = 0; i < n->Count; ++i) {
      ASSERT_EQ(n->Keys[i].Leaf != nullptr, inner);
      if (inner) {
        ASSERT_EQ(n->Keys[i].Leaf->Parent, n);
        const auto* c = n->Keys[i].Leaf;
        // Leaf holds the keys below its separator, so the child's last key is the one to compare.
        ASSERT_LT(SQLCompareBytes(c->Keys[c->Count - 1].Key, n->Keys[i].Key), 0);
        stack.push_back(c);
      }
    }
    if (inner) {
      ASSERT_EQ(n->Right->Parent, n);
      ASSERT_GT(SQLCompareBytes(n->Right->Keys[0].Key, n->Keys[n->Count - 1].Key), 0);
      stack.push_back(n->Right);
    }
  }
  // Count covers distinct keys. Among 300000 random 32-bit values only about ten repeats are
  // expected, so a much lower total means lost keys.
  EXPECT_GT(total, 290000u);
}

}  // namespace
