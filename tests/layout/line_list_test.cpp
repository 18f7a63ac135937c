// The lines of a flow (THtLineList): one line in place, more on the heap, with
// the behaviour of a vector of line records, checked step by step against one.
#include <gtest/gtest.h>

#include <vector>

#include "layout/flow/flow.h"

namespace ht {
namespace {

// Width follows from Y, so Line(7) has Y 7 and Width 14. Align differs from the thInherit of a
// default line, so a line that lost its values in a move or copy shows up in Same.
THtLineInfo Line(float Y) {
  THtLineInfo l;
  l.Y = Y;
  l.Width = int32_t(Y) * 2;
  l.Align = THAlign::thEnd;
  l.IsBlock = true;
  return l;
}

// Y is compared exactly, which holds because lines are only copied here, never recomputed.
bool Same(const THtLineInfo& A, const THtLineInfo& B) {
  return A.Y == B.Y && A.Height == B.Height && A.Width == B.Width && A.Align == B.Align &&
         A.IsBlock == B.IsBlock && A.FirstBox == B.FirstBox;
}

void ExpectSame(const THtLineList& L, const std::vector<THtLineInfo>& V, const char* Step) {
  // A wrong size leaves this helper at once, since the loop below indexes V by the list's own
  // iteration. The calling test still goes on to its next step.
  ASSERT_EQ(L.size(), V.size()) << Step;
  EXPECT_EQ(L.empty(), V.empty()) << Step;
  EXPECT_GE(L.capacity(), L.size()) << Step;
  size_t i = 0;
  for (const THtLineInfo& l : L) EXPECT_TRUE(Same(l, V[i++])) << Step << " line " << i - 1;
  // back() on an empty vector is undefined, and the "clear" step gets here with no lines.
  if (!V.empty()) {
    EXPECT_TRUE(Same(L.back(), V.back())) << Step;
  }
}

// Each step does the same to the list and to a vector.
struct TStep {
  const char* Name;
  // Plain function pointers: they take lambdas without captures as well as instances of the
  // templates below.
  void (*OnList)(THtLineList&);
  void (*OnVector)(std::vector<THtLineInfo>&);
};

template <typename C>
void EraseMiddle(C& L) {
  L.erase(L.begin() + 1, L.begin() + 3);
}
template <typename C>
void InsertMiddle(C& L) {
  L.insert(L.begin() + 1, 3, Line(7));
}
template <typename C>
void InsertFront(C& L) {
  L.insert(L.begin(), 1, Line(9));
}
template <typename C>
void InsertOwnLine(C& L) {
  // The value is a line of the list itself, which the growth moves.
  L.insert(L.begin(), 50, L.back());
}
template <typename C>
void GrowOne(C& L) {
  L.resize(L.size() + 1);
  // The new line is marked with the new size: growing from one line to two gives it Y 2.
  L.back().Y = float(L.size());
}

// The order matters, as each step works on what the one before left. The sizes run 1, 2, 3, 4, 7,
// 5, 55, 54, 2, 1, 2, 0, 40, so erase finds its three lines and pop is never called on an empty
// list.
const TStep kSteps[] = {
    {"assign one", [](THtLineList& L) { L.assign(1, Line(1)); },
     [](std::vector<THtLineInfo>& V) { V.assign(1, Line(1)); }},
    {"grow to two", GrowOne<THtLineList>, GrowOne<std::vector<THtLineInfo>>},
    {"grow to three", GrowOne<THtLineList>, GrowOne<std::vector<THtLineInfo>>},
    {"push", [](THtLineList& L) { L.push_back(Line(4)); },
     [](std::vector<THtLineInfo>& V) { V.push_back(Line(4)); }},
    {"insert in the middle", InsertMiddle<THtLineList>, InsertMiddle<std::vector<THtLineInfo>>},
    {"erase in the middle", EraseMiddle<THtLineList>, EraseMiddle<std::vector<THtLineInfo>>},
    {"insert its own line", InsertOwnLine<THtLineList>, InsertOwnLine<std::vector<THtLineInfo>>},
    {"pop", [](THtLineList& L) { L.pop_back(); },
     [](std::vector<THtLineInfo>& V) { V.pop_back(); }},
    {"shrink", [](THtLineList& L) { L.resize(2); },
     [](std::vector<THtLineInfo>& V) { V.resize(2); }},
    {"assign one again", [](THtLineList& L) { L.assign(1, Line(5)); },
     [](std::vector<THtLineInfo>& V) { V.assign(1, Line(5)); }},
    {"insert at the front", InsertFront<THtLineList>, InsertFront<std::vector<THtLineInfo>>},
    {"clear", [](THtLineList& L) { L.clear(); }, [](std::vector<THtLineInfo>& V) { V.clear(); }},
    {"assign many", [](THtLineList& L) { L.assign(40, Line(3)); },
     [](std::vector<THtLineInfo>& V) { V.assign(40, Line(3)); }},
};

TEST(LineListTest, BehavesAsAVectorOfLines) {
  THtLineList list(1);
  std::vector<THtLineInfo> vector(1);
  ExpectSame(list, vector, "new");
  for (const TStep& s : kSteps) {
    s.OnList(list);
    s.OnVector(vector);
    ExpectSame(list, vector, s.Name);
  }
}

TEST(LineListTest, KeepsOneLineInPlace) {
  THtLineList list(1);
  EXPECT_EQ(list.capacity(), 1u);
  const void* inPlace = list.data();
  // The storage of a single line lies within the list object's own bytes.
  EXPECT_GE(inPlace, static_cast<const void*>(&list));
  EXPECT_LT(inPlace, static_cast<const void*>(&list + 1));
  list.assign(1, Line(2));
  EXPECT_EQ(list.data(), inPlace);
  list.resize(2);
  // A second line forces the move to the heap; the first keeps its Y and the added one has default
  // values.
  EXPECT_NE(list.data(), inPlace);
  EXPECT_EQ(list[0].Y, 2);
  EXPECT_EQ(list[1].Y, 0);
  EXPECT_EQ(list[1].Align, THAlign::thInherit);
}

}  // namespace
}  // namespace ht
