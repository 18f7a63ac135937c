// The join index: an in-memory B-tree from byte-string keys to lists of 32-bit
// values (row numbers). Every distinct key is stored once and collects the values
// added under it in the order they were added. Ordering and equality come from
// the comparison given at creation.
//
// Nodes hold up to 1,024 keys and split at the middle (512 stay, 511 move, the
// median goes up), so the tree stays shallow. Find remembers its last hit, so a
// run of lookups of one key costs one comparison each.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"

namespace ht {

// Negative when Left sorts before Right, 0 when equal, positive after.
using TSQLValueCompare = int32_t (*)(const TBytes& Left, const TBytes& Right);

// Unsigned bytes over the common length, the shorter first when one is a prefix.
int32_t SQLCompareBytes(const TBytes& Left, const TBytes& Right);

struct TSQLBTreeNode;

struct TSQLBTreeKey {
  TBytes Key;
  std::vector<int32_t> Values;    // oldest first
  TSQLBTreeNode* Leaf = nullptr;  // the child with the keys before this one
};
using PSQLBTreeKey = TSQLBTreeKey*;

inline constexpr int32_t SQLBTreeNodeKeys = 1024;

struct TSQLBTreeNode {
  TSQLBTreeNode* Parent = nullptr;
  TSQLBTreeKey Keys[SQLBTreeNodeKeys];
  int32_t Count = 0;
  TSQLBTreeNode* Right = nullptr;  // the child with the keys after the last one
};
using PSQLBtreeNode = TSQLBTreeNode*;

class TSQLBTree {
 public:
  explicit TSQLBTree(TSQLValueCompare ACompare = SQLCompareBytes);
  ~TSQLBTree();
  TSQLBTree(const TSQLBTree&) = delete;
  TSQLBTree& operator=(const TSQLBTree&) = delete;

  // Appends AValue to the list of AKey, adding the key when it is new.
  void AddValue(const TBytes& AKey, int32_t AValue);
  // The entry of AKey, nullptr when absent. Valid until the next AddValue.
  PSQLBTreeKey Find(const TBytes& AKey);

  PSQLBtreeNode Root = nullptr;
  // How many times a new root has grown on top of the old one.
  int32_t Levels = 0;

 private:
  void Insert(TSQLBTreeNode* N, const TBytes& K, int32_t V);
  void Split(TSQLBTreeNode* N);

  TSQLValueCompare FCompare;
  PSQLBTreeKey FLastKey = nullptr;
};

// The search from Node down, without the last-key shortcut.
PSQLBTreeKey BTreeFindKey(PSQLBtreeNode Node, const TBytes& Key, TSQLValueCompare Compare);

}  // namespace ht
