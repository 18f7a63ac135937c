/*
 * Stores values under byte-string keys in a B-tree that grows upwards from its leaves. AddValue
 * descends to a leaf, splits full nodes on the way back up, then moves Root to the new top. Find
 * descends the same way after trying the entry of its last hit. Nodes own their children, and
 * parent links must be kept right because splitting climbs through them.
 */
#include "sql/execution/sql_btree.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ht {

namespace {

// Binary search in one node: true with the position of a hit, else false with
// the insertion position.
bool SearchNode(const TSQLBTreeNode* N, const TBytes& K, TSQLValueCompare Compare, int32_t& pos) {
  int32_t lo = 0, hi = N->Count - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t c = Compare(K, N->Keys[mid].Key);
    if (c == 0) {
      pos = mid;
      return true;
    }
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  pos = lo;
  return false;
}

TSQLBTreeNode* ChildAt(const TSQLBTreeNode* N, int32_t pos) {
  // A position equal to Count lies past the last key, and that child hangs on Right instead of on
  // an entry.
  return pos < N->Count ? N->Keys[pos].Leaf : N->Right;
}

void FreeNode(TSQLBTreeNode* N) {
  // Depth first, without recursion: the tree is shallow but a stack costs nothing.
  std::vector<TSQLBTreeNode*> stack{N};
  while (!stack.empty()) {
    TSQLBTreeNode* n = stack.back();
    stack.pop_back();
    for (int32_t i = 0; i < n->Count; ++i)
      if (n->Keys[i].Leaf) stack.push_back(n->Keys[i].Leaf);
    if (n->Right) stack.push_back(n->Right);
    delete n;
  }
}

}  // namespace

int32_t SQLCompareBytes(const TBytes& Left, const TBytes& Right) {
  const size_t n = std::min(Left.size(), Right.size());
  // memcmp needs valid pointers even for length zero, so an empty key skips it and is ordered by
  // size alone.
  if (n) {
    const int c = std::memcmp(Left.data(), Right.data(), n);
    if (c) return c < 0 ? -1 : 1;
  }
  return Left.size() < Right.size() ? -1 : Left.size() > Right.size() ? 1 : 0;
}

PSQLBTreeKey BTreeFindKey(PSQLBtreeNode Node, const TBytes& Key, TSQLValueCompare Compare) {
  for (TSQLBTreeNode* n = Node; n;) {
    int32_t pos;
    if (SearchNode(n, Key, Compare, pos)) return &n->Keys[pos];
    n = ChildAt(n, pos);
  }
  return nullptr;
}

TSQLBTree::TSQLBTree(TSQLValueCompare ACompare)
    : Root(new TSQLBTreeNode), FCompare(ACompare ? ACompare : SQLCompareBytes) {}

TSQLBTree::~TSQLBTree() {
  FreeNode(Root);
}

PSQLBTreeKey TSQLBTree::Find(const TBytes& AKey) {
  if (FLastKey && FCompare(FLastKey->Key, AKey) == 0) return FLastKey;
  PSQLBTreeKey r = BTreeFindKey(Root, AKey, FCompare);
  if (r) FLastKey = r;
  return r;
}

void TSQLBTree::AddValue(const TBytes& AKey, int32_t AValue) {
  Insert(Root, AKey, AValue);
  // Split links a new parent above the old root but leaves Root alone, so the climb happens here;
  // otherwise searches would miss the upper keys.
  while (Root->Parent) {
    Root = Root->Parent;
    ++Levels;
  }
}

void TSQLBTree::Insert(TSQLBTreeNode* N, const TBytes& K, int32_t V) {
  for (;;) {
    if (N->Count == 0) {
      N->Keys[0].Key = K;
      N->Keys[0].Values.assign(1, V);
      N->Keys[0].Leaf = nullptr;
      N->Count = 1;
      FLastKey = nullptr;
      return;
    }
    int32_t pos;
    // Appending to an existing key moves no entry, so FLastKey stays valid.
    if (SearchNode(N, K, FCompare, pos)) {
      N->Keys[pos].Values.push_back(V);
      return;
    }
    if (TSQLBTreeNode* C = ChildAt(N, pos)) {
      N = C;
      continue;
    }
    // A new key moves entries (and a split moves them between nodes): the
    // remembered entry of Find may no longer hold its key.
    FLastKey = nullptr;
    if (N->Count < SQLBTreeNodeKeys) {
      std::move_backward(N->Keys + pos, N->Keys + N->Count, N->Keys + N->Count + 1);
      TSQLBTreeKey& e = N->Keys[pos];
      e.Key = K;
      e.Values.assign(1, V);
      e.Leaf = nullptr;
      ++N->Count;
      return;
    }
    Split(N);
    N = N->Parent;  // the search there sends K into N or into its new sibling
  }
}

void TSQLBTree::Split(TSQLBTreeNode* N) {
  if (!N->Parent)
    N->Parent = new TSQLBTreeNode;
  else if (N->Parent->Count == SQLBTreeNodeKeys)
    Split(N->Parent);
  // Read only now: splitting a full parent may have moved N under that parent's new sibling,
  // changing N->Parent.
  TSQLBTreeNode* P = N->Parent;
  const int32_t m = N->Count / 2;

  auto* S = new TSQLBTreeNode;
  S->Parent = P;
  for (int32_t i = m + 1; i < N->Count; ++i) {
    TSQLBTreeKey& dst = S->Keys[S->Count++];
    dst = std::move(N->Keys[i]);
    if (dst.Leaf) dst.Leaf->Parent = S;
  }
  S->Right = N->Right;
  if (S->Right) S->Right->Parent = S;
  // The median's left child holds the keys between N's last remaining key and the median, so it
  // becomes N's rightmost child.
  N->Right = N->Keys[m].Leaf;
  if (N->Right) N->Right->Parent = N;

  int32_t p = 0;
  while (p < P->Count && P->Keys[p].Leaf != N) ++p;
  // The entry that pointed at N moves to p + 1 and is redirected to S below. If N was the
  // rightmost child, p equals Count, nothing shifts and S becomes P->Right.
  std::move_backward(P->Keys + p, P->Keys + P->Count, P->Keys + P->Count + 1);
  TSQLBTreeKey& median = P->Keys[p];
  median.Key = std::move(N->Keys[m].Key);
  median.Values = std::move(N->Keys[m].Values);
  median.Leaf = N;
  ++P->Count;
  if (p + 1 < P->Count)
    P->Keys[p + 1].Leaf = S;
  else
    P->Right = S;

  for (int32_t i = m; i < N->Count; ++i) {
    N->Keys[i].Key.clear();
    N->Keys[i].Key.shrink_to_fit();
    N->Keys[i].Values.clear();
    N->Keys[i].Values.shrink_to_fit();
    N->Keys[i].Leaf = nullptr;
  }
  N->Count = m;
}

}  // namespace ht
