// The hash join index: every key's rows in the order they were added, keys met
// by their exact bytes whatever their length, misses empty.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "sql/execution/sql_join_hash.h"

namespace {

using namespace ht;
using Bytes = std::vector<uint8_t>;

std::vector<int32_t> Rows(const TSQLJoinHash& H, const Bytes& Key) {
  auto r = H.Find(Key);
  return {r.begin(), r.end()};
}

TEST(SqlJoinHash, KeysOfEveryLengthMeetByTheirBytes) {
  // Keys that share their first eight bytes, differ in length only, or are empty.
  const std::vector<Bytes> keys = {{},
                                   {0},
                                   {0, 0},
                                   {1, 0, 0, 0},
                                   {0, 0, 0, 1},
                                   {1, 2, 3, 4, 5, 6, 7, 8},
                                   {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                   {1, 2, 3, 4, 5, 6, 7, 8, 10},
                                   Bytes(40, 7),
                                   Bytes(41, 7)};
  TSQLJoinHash h;
  std::map<Bytes, std::vector<int32_t>> want;
  for (int32_t row = 0; row < 60; ++row) {
    const Bytes& k = keys[size_t(row * 7 % int32_t(keys.size()))];
    h.Add(k, row);
    want[k].push_back(row);
  }
  EXPECT_TRUE(Rows(h, keys[0]).empty());  // nothing answers before Seal
  h.Seal();
  EXPECT_EQ(h.KeyCount(), keys.size());
  EXPECT_EQ(h.RowCount(), 60u);
  for (const Bytes& k : keys) EXPECT_EQ(Rows(h, k), want[k]);
  for (const Bytes& miss :
       {Bytes{2}, Bytes{0, 0, 0}, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 11}, Bytes(39, 7), Bytes(40, 8)})
    EXPECT_TRUE(Rows(h, miss).empty());
  EXPECT_THROW(h.Add(keys[1], 99), std::logic_error);
}

TEST(SqlJoinHash, ManyKeysAndAnEmptyIndex) {
  TSQLJoinHash empty;
  empty.Seal();
  EXPECT_TRUE(Rows(empty, {1, 2}).empty());

  // Enough keys to grow the table many times; each key twice, far apart.
  TSQLJoinHash h;
  std::mt19937 rng(4);
  std::vector<Bytes> keys;
  for (int i = 0; i < 5000; ++i) {
    Bytes k(4 + rng() % 12);
    for (auto& b : k) b = uint8_t(rng());
    keys.push_back(k);
  }
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < keys.size(); ++i) h.Add(keys[i], int32_t(pass * 5000 + i));
  h.Seal();
  for (size_t i = 0; i < keys.size(); i += 37)
    EXPECT_EQ(Rows(h, keys[i]), (std::vector<int32_t>{int32_t(i), int32_t(5000 + i)}));
}

}  // namespace
