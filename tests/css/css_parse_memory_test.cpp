// The memory of a CSS parse stays in proportion to its text: a value or selector of
// very many tokens is dropped instead of held, and the tokens kept cost no more
// than their records. Measured by counting the bytes allocated through operator
// new (current and peak), not by time.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "css/css_engine.h"
#include "css/css_parser.h"

namespace {

std::atomic<int64_t> gInUse{0};
std::atomic<int64_t> gPeak{0};

void* Counted(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const int64_t now = gInUse += int64_t(malloc_usable_size(p));
  int64_t peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Uncounted(void* p) noexcept {
  if (!p) return;
  gInUse -= int64_t(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(size_t n) {
  return Counted(n);
}
void* operator new[](size_t n) {
  return Counted(n);
}
void operator delete(void* p) noexcept {
  Uncounted(p);
}
void operator delete[](void* p) noexcept {
  Uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
  Uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
  Uncounted(p);
}

using namespace ht;

namespace {

struct TParseCost {
  int64_t Peak = 0;      // bytes above the start, at the highest
  int64_t Retained = 0;  // bytes the parsed rules hold
  size_t Rules = 0;
  size_t Values = 0;
};

TParseCost Measure(const String& Text) {
  InitCssEngine();
  std::vector<std::unique_ptr<TCSSSection>> rules;
  rules.reserve(16384);
  const int64_t start = gInUse.load();
  gPeak = start;
  TParseCost c;
  {
    TCSSParser p(Text, true);
    while (p.ParseRule()) {
      if (!p.Section->Values.empty() || !p.Section->Selectors.empty()) {
        c.Values += p.Section->Values.size();
        rules.push_back(std::move(p.Section));
      }
    }
  }
  c.Peak = gPeak.load() - start;
  c.Retained = gInUse.load() - start;
  c.Rules = rules.size();
  return c;
}

String Repeat(StringView Unit, size_t Count) {
  String s;
  s.reserve(Unit.size() * Count);
  for (size_t i = 0; i < Count; ++i) s += Unit;
  return s;
}

}  // namespace

TEST(CSSParseMemory, HugeValueIsDroppedWithinBoundedMemory) {
  // 4 million one-character tokens in one value (8 MB of text as UTF-16).
  const String text = u"a{color:red;b:" + Repeat(u"1,", 2000000) + u"1;top:0}p{left:0}";
  const TParseCost c = Measure(text);
  EXPECT_EQ(c.Rules, 2u);
  EXPECT_EQ(c.Values, 3u);  // color, top and left; the huge value is gone
  // The scanner's copy of the text and at most one list's worth of tokens (about
  // 11 MB while the list grows) are held at a time, not a record per character of
  // the text (hundreds of megabytes).
  const int64_t textBytes = int64_t(text.size() * sizeof(Char));
  EXPECT_LT(c.Peak, textBytes + (int64_t(16) << 20)) << c.Peak;
  EXPECT_LT(c.Retained, int64_t(1) << 20) << c.Retained;
}

TEST(CSSParseMemory, HugeSelectorIsDroppedWithinBoundedMemory) {
  const String text = u"a" + Repeat(u" b", 1000000) + u"{color:red}p{left:0}";
  const TParseCost c = Measure(text);
  EXPECT_LE(c.Values, 2u);
  const int64_t textBytes = int64_t(text.size() * sizeof(Char));
  EXPECT_LT(c.Peak, textBytes + (int64_t(16) << 20)) << c.Peak;
}

TEST(CSSParseMemory, KeptTokensCostTheirRecordsOnly) {
  // Values of 600 numbers: every kept token is one character of the text.
  const String rule = u"a{b:" + Repeat(u"1,", 599) + u"1}";
  const String text = Repeat(rule, 2000);
  const TParseCost c = Measure(text);
  EXPECT_EQ(c.Values, 2000u);
  EXPECT_LE(sizeof(TCSSToken), 56u);
  // A record per token and little besides: no room left over from growing the
  // lists (which made about 84 bytes per character before).
  EXPECT_LT(double(c.Retained) / double(text.size()), 64.0) << c.Retained;
  EXPECT_LT(double(c.Peak) / double(text.size()), 66.0) << c.Peak;
}
