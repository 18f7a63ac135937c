// Exceptions, enumeration sets and names, rounding, main-thread dispatch.
#include <gtest/gtest.h>

#include <thread>

#include "core/base/enum_names.h"
#include "core/base/enum_set.h"
#include "core/base/exception.h"
#include "core/base/math.h"
#include "core/system/main_thread.h"

namespace ht {
namespace {

// The values run from 0 without gaps, and the tests below use them as bit numbers and as lookup
// results.
enum class TColorWord { cwRed, cwDarkBlue, cwLightGreen };

}  // namespace
}  // namespace ht

// The names stand in the order of the enumerators, since a lookup gives the position:
// u"cwDarkBlue" is second and yields 1. The macro is used at global scope, so the namespaces are
// closed around it.
HT_ENUM_NAMES(ht::TColorWord, u"cwRed", u"cwDarkBlue", u"cwLightGreen");

namespace ht {
namespace {

TEST(Exception, MessageAndWhat) {
  try {
    throw EConvertError(u"Invalid number \u00AB12a\u00BB");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid number \u00AB12a\u00BB");
    // what() gives the message as UTF-8. The literal is split because "12a" would otherwise be
    // read as more digits of the hex escape before it.
    EXPECT_STREQ(e.what(), "Invalid number \xC2\xAB" "12a\xC2\xBB");
  }
}

// Each member is the bit of its value: cwRed is bit 0 and cwLightGreen bit 2, which gives 101. "*"
// intersects and "-" removes.
TEST(EnumSet, Operations) {
  EnumSet<TColorWord> s{TColorWord::cwRed};
  EXPECT_TRUE(s.contains(TColorWord::cwRed));
  EXPECT_FALSE(s.contains(TColorWord::cwDarkBlue));
  s += TColorWord::cwLightGreen;
  EXPECT_EQ(s.toBits(), 0b101u);
  EXPECT_EQ(EnumSet<TColorWord>::fromBits(0b101), s);
  EXPECT_EQ((s * EnumSet<TColorWord>{TColorWord::cwLightGreen}).count(), 1u);
  EXPECT_TRUE((s - TColorWord::cwRed - TColorWord::cwLightGreen).empty());
  EXPECT_TRUE(EnumSet<TColorWord>{TColorWord::cwRed}.subsetOf(s));
}

namespace {
// 7 is the last bit of an 8-member set and 255 the last of a 256-member one; 100 lies beyond a
// 64-bit word.
enum class TWideMember : uint16_t { wmFirst = 0, wmSeventh = 7, wmMiddle = 100, wmLast = 255 };
}  // namespace

// Small sets are one word of their width; every operation gives the same
// answers as the bitset a large set keeps.
TEST(EnumSet, WordAndBitsetStorage) {
  static_assert(sizeof(EnumSet<TColorWord, 8>) == 1);
  static_assert(sizeof(EnumSet<TColorWord, 16>) == 2);
  static_assert(sizeof(EnumSet<TColorWord, 32>) == 4);
  static_assert(sizeof(EnumSet<TColorWord, 64>) == 8);
  using TSmall = EnumSet<TWideMember, 8>;
  using TWide = EnumSet<TWideMember, 256>;
  TSmall small{TWideMember::wmFirst, TWideMember::wmSeventh};
  EXPECT_EQ(small.toBits(), 0x81u);
  EXPECT_EQ(small.count(), 2u);
  // 0x181 has bits 0, 7 and 8; bit 8 is outside a set of eight.
  EXPECT_EQ(TSmall::fromBits(0x181), small);  // bits past the set dropped
  EXPECT_TRUE((small - TWideMember::wmSeventh - TWideMember::wmFirst).empty());
  EXPECT_TRUE(TSmall{TWideMember::wmSeventh}.subsetOf(small));
  EXPECT_FALSE(small.subsetOf(TSmall{TWideMember::wmSeventh}));
  TWide wide{TWideMember::wmFirst, TWideMember::wmMiddle, TWideMember::wmLast};
  EXPECT_TRUE(wide.contains(TWideMember::wmLast));
  EXPECT_FALSE(wide.contains(TWideMember::wmSeventh));
  EXPECT_EQ(wide.count(), 3u);
  // toBits gives just the low bits of a large set: wmMiddle and wmLast are members but do not show
  // here.
  EXPECT_EQ(wide.toBits(), 1u);
  wide *= TWide{TWideMember::wmMiddle, TWideMember::wmSeventh};
  EXPECT_EQ(wide, (TWide{TWideMember::wmMiddle}));
  wide.clear();
  EXPECT_TRUE(wide.empty());
}

// The prefix and the word are joined and compared without regard to case or hyphens, so "cw" with
// "dark-blue" finds cwDarkBlue.
TEST(EnumNames, StrToEnumValue) {
  struct Case {
    const char16_t* prefix;
    const char16_t* word;
    bool found;
    int32_t value;
  } cases[] = {
      {u"cw", u"red", true, 0},
      {u"cw", u"dark-blue", true, 1},
      {u"CW", u"LIGHT-GREEN", true, 2},
      {u"cw", u"lightgreen", true, 2},
      {u"cw", u"purple", false, -1},
      {u"", u"cwred", true, 0},
      {u"cw", u"", false, -1},
  };
  for (const auto& c : cases) {
    // Starts at 99 to show that a failed lookup writes -1 instead of leaving the variable alone.
    int32_t v = 99;
    EXPECT_EQ(StrToEnumValue<TColorWord>(c.prefix, c.word, v), c.found) << (const char*)nullptr;
    EXPECT_EQ(v, c.value);
  }
  EXPECT_EQ(EnumName(TColorWord::cwDarkBlue), u"cwDarkBlue");
}

// Halves tell the three apart: 2.5 goes to 2, 3 and 2. 1e15 + 0.5 is exact in a double, so it is a
// true half as well.
TEST(Rounding, Table) {
  struct Case {
    double x;
    int64_t even, away, trunc;
  } cases[] = {
      {2.5, 2, 3, 2},   {3.5, 4, 4, 3},     {-2.5, -2, -3, -2}, {-3.5, -4, -4, -3},
      {0.4, 0, 0, 0},   {-0.6, -1, -1, 0},  {1e15 + 0.5, 1000000000000000, 1000000000000001, 1000000000000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.x), c.even) << c.x;
    EXPECT_EQ(RoundHalfAway(c.x), c.away) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
  }
}

TEST(Rounding, SameValueAndMulDiv) {
  EXPECT_TRUE(SameValueF(0.1 + 0.2, 0.3));
  EXPECT_FALSE(SameValueF(1.0, 1.0001));
  // The float overload has a wider default tolerance than the double one, which tells 1.0001 from
  // 1.
  EXPECT_TRUE(SameValueF(1.0f, 1.00005f));
  EXPECT_FALSE(SameValueF(1.0f, 1.001f));
  EXPECT_TRUE(SameValueF(1.0, 1.05, 0.1));
  EXPECT_EQ(MulDiv(10, 3, 4), 8);     // 7.5 -> 8
  EXPECT_EQ(MulDiv(-10, 3, 4), -8);
  EXPECT_EQ(MulDiv(96, 254, 2540), 10);  // 9.6 -> 10
  // -1 reports a zero divisor or a result that does not fit 32 bits. In the last case the product
  // is too large but the quotient fits, so the product must be held in a wider type.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  EXPECT_EQ(MulDiv(INT32_MAX, 2, 1), -1);
  EXPECT_EQ(MulDiv(INT32_MAX, INT32_MAX, INT32_MAX), INT32_MAX);
}

TEST(MainThread, PostedWorkRunsOnPump) {
  std::vector<int> ran;
  std::thread worker([&] {
    MainThread::Post([&] { ran.push_back(1); });
    MainThread::Post([&] {
      ran.push_back(2);
      MainThread::Post([&] { ran.push_back(3); });  // posted while pumping: runs in the same pump
    });
  });
  // The worker has ended and still nothing has run: Post just queues, and the work runs on the
  // thread that calls Pump, so the vector needs no lock.
  worker.join();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(MainThread::Pump(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(MainThread::Pump(), 0u);
}

TEST(MainThread, InstalledDispatcherReceivesPosts) {
  ManualDispatcher d;
  MainThread::SetDispatcher(&d);
  int n = 0;
  MainThread::Post([&] { ++n; });
  EXPECT_EQ(d.Pending(), 1u);
  EXPECT_EQ(MainThread::Pump(), 0u);  // the built-in queue is not the one in use
  EXPECT_EQ(d.Pump(), 1u);
  EXPECT_EQ(n, 1);
  // Taken out before d goes out of scope, or later posts would reach a destroyed dispatcher.
  MainThread::SetDispatcher(nullptr);
}

}  // namespace
}  // namespace ht
