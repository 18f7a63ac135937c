/*
 * Checks how text is cut into runs for line breaking, how the list holding the runs grows and is
 * reused, and how the test canvas class resolves font names. For the splitting table each run list
 * is turned into one short string, so a row shows starts, lengths, flags and direction at once.
 * Run positions count from 1 and lengths are in UTF-16 units, which makes a character beyond
 * U+FFFF count as two.
 */
#include "canvas/text_runs.h"

#include <gtest/gtest.h>

#include "canvas/test_canvas.h"

namespace ht {
namespace {

// One run as "start:count:flags:bidi", flags as letters S(pace) B(lank) <(break
// before) >(break after) L(ine break) T(ab).
std::string Describe(StringView s) {
  THtTextRuns runs;
  // This takes the road through the canvas class, while the coverage test below calls the
  // splitting function directly.
  TestCanvasClass().SplitString(s, runs);
  std::string out;
  for (int i = 0; i < runs.Count(); ++i) {
    const THtTextRun* r = runs.GetRun(i);
    if (i) out += ' ';
    out += std::to_string(r->Start) + ':' + std::to_string(r->Count) + ':';
    const std::pair<THtTextRunFlag, char> flags[] = {
        {THtTextRunFlag::trfSpace, 'S'},       {THtTextRunFlag::trfBlank, 'B'},
        {THtTextRunFlag::trfBreakBefore, '<'}, {THtTextRunFlag::trfBreakAfter, '>'},
        {THtTextRunFlag::trfLineBreak, 'L'},   {THtTextRunFlag::trfTab, 'T'}};
    // Letters always come in the order of this array, so the expected strings must keep to S, B,
    // <, >, L, T.
    for (auto [f, ch] : flags)
      if (r->Flags.contains(f)) out += ch;
    out += ':';
    // The direction's numeric value picks the letter, 0 for L up to 3 for R; reordering that
    // enumeration would change the letters without a compile error.
    out += "LNWR"[int(r->Bidi)];
  }
  return out;
}

TEST(SplitString, Table) {
  const struct {
    String text;
    // Read "1:1::L 2:2:SB<>:N 4:1::L" as: one left-to-right letter at 1, two spaces as a single
    // run at 2 with a break allowed on both sides, one letter at 4.
    std::string runs;
  } cases[] = {
      {u"a  b", "1:1::L 2:2:SB<>:N 4:1::L"},
      {u"\r\n", "1:2:SB<>L:N"},
      {u"\r\r", "1:1:SB<>L:N 2:1:SB<>L:N"},
      {u"\n\r", "1:2:SB<>L:N"},
      {u"\t\tx", "1:2:SB<>T:N 3:1::L"},
      {u"-5", "1:1::W 2:1::W"},
      // A minus sign keeps to its number; a hyphen before digits breaks after, never
      // before it, as browsers break "CR-1180" and "2024-117".
      {u"a -5", "1:1::L 2:1:SB<>:N 3:1::W 4:1::W"},
      {u"CR-1180", "1:2::L 3:1:>:W 4:4::W"},
      {u"2024-117", "1:4::W 5:1:>:W 6:3::W"},
      {u"x-y", "1:1::L 2:1:>:N 3:1::L"},
      {u"3.14", "1:4::W"},
      {u"10,000", "1:6::W"},
      {u"1,5", "1:3::W"},
      {u"12px", "1:4::W"},
      {u"1/2", "1:3::W"},
      {u"3. 14", "1:1::W 2:1::N 3:1:SB<>:N 4:2::W"},
      {u"(abc)", "1:1::N 2:3::L 5:1::N"},
      // No line break at a slash ("and/or", paths, addresses).
      {u"a/b", "1:1::L 2:1::N 3:1::L"},
      {u"\u00A0\u00A0x", "1:2:S:N 3:1::L"},
      {u"\u4E00\u4E8C", "1:1:<>:L 2:1:<>:L"},
      {u"\u4E00\u3002", "1:1:<:L 2:1:>:L"},
      {u"(\u4E00", "1:1::N 2:1:<>:L"},
      {u"\u05E9\u05DC\u05D5\u05DD hello", "1:4::R 5:1:SB<>:N 6:5::L"},
      {u"don't", "1:5::L"},
      {u"a\U0001F600b", "1:4::L"},
      {u"\U0001F600\U0001F600", "1:4::N"},
      {u"9\U0001F600", "1:1::W 2:2::N"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.text), c.runs) << StringToUtf8(c.text);
}

TEST(SplitString, CoversEveryCharacterOnce) {
  const String text =
      u"Hello, world! 3.14 \u4E00\u4E8C\u3002 \u05E9\u05DC\u05D5\u05DD x-y\r\n"
      u"\t(a) \U0001F600 10,000 -5%?";
  THtTextRuns runs;
  SplitTextRuns(text, runs);
  // The position where the next run has to start. Checking each start against it rules out gaps
  // and overlaps, and the final value of size + 1 shows that the tail is covered too.
  int32_t next = 1;
  for (int i = 0; i < runs.Count(); ++i) {
    EXPECT_EQ(runs.GetRun(i)->Start, next);
    EXPECT_GT(runs.GetRun(i)->Count, 0);
    next += runs.GetRun(i)->Count;
  }
  EXPECT_EQ(next, int32_t(text.size()) + 1);
}

// A list grows from the run it holds in place to heap arrays, keeps every run
// through each move, and starts over when cleared.
TEST(TextRunList, KeepsRunsAsItGrows) {
  THtTextRuns runs;
  // The sizes include 3, 5, 9 and 33, each one past a power of two. The same list serves all
  // rounds, so storage left from a smaller round is used again.
  for (int32_t n : {0, 1, 2, 3, 4, 5, 8, 9, 33}) {
    runs.Clear();
    for (int32_t i = 0; i < n; ++i) {
      THtTextRun& r = runs.Add();
      // A run handed out after Clear must be blank, though earlier rounds wrote to the list.
      EXPECT_EQ(r.Start, 0);
      EXPECT_EQ(r.LogicalWidth, 0);
      EXPECT_TRUE(r.Flags.empty());
      r.Start = i + 1;
      r.Count = 2 * i;
      r.LogicalWidth = float(i) / 2;
      if (i % 3 == 0) r.Flags.include(THtTextRunFlag::trfSpace);
    }
    ASSERT_EQ(runs.Count(), n);
    // Reads back through a const reference, after all the growth is over, so a run lost or damaged
    // in a move shows up.
    const THtTextRuns& view = runs;
    for (int32_t i = 0; i < n; ++i) {
      const THtTextRun* r = view.GetRun(i);
      EXPECT_EQ(r->Start, i + 1) << n;
      EXPECT_EQ(r->Count, 2 * i) << n;
      EXPECT_EQ(r->LogicalWidth, float(i) / 2) << n;
      EXPECT_EQ(r->Flags.contains(THtTextRunFlag::trfSpace), i % 3 == 0) << n;
    }
  }
  runs.Clear();
  EXPECT_EQ(runs.Count(), 0);
  // The last round left 1 in the first run's Start, so a 0 here proves that the run was reset.
  EXPECT_EQ(runs.Add().Start, 0);
}

TEST(FontNames, DecodeFontFamily) {
  const struct {
    String in, out;
  } cases[] = {{u"SANS-SERIF", u"Arial"},           {u"monospace", u"Courier New"},
               {u"Serif", u"Times New Roman"},      {u"system-ui", u"Segoe UI"},
               {u"cursive", u"Lucida Calligraphy"}, {u"fantasy", u"Harrington"},
               {u"times", u"Times New Roman"},      {u"Calibri", u"Calibri"}};
  for (const auto& c : cases) {
    String f = c.in;
    // The name is replaced in place and matched without regard to case; a name that is no alias,
    // such as Calibri, stays as it is.
    TestCanvasClass().DecodeFontFamily(f);
    EXPECT_EQ(f, c.out);
  }
}

// Each suffix is tried once, " black" before " bold". "Arial Bold Black" loses both and becomes
// "arial"; "Arial Black Bold" does not end in " black", loses only " bold" and stops at "arial
// black", which is not among the fonts.
TEST(FontNames, HasFontSuffixes) {
  const THtCanvasClass& cc = TestCanvasClass();
  EXPECT_TRUE(cc.HasFont(u"Arial"));
  EXPECT_TRUE(cc.HasFont(u"arial bold"));
  EXPECT_TRUE(cc.HasFont(u"Arial Narrow Bold"));  // looked up as "arial narrow"
  EXPECT_TRUE(cc.HasFont(u"Arial Bold Black"));   // " black", then " bold"
  EXPECT_FALSE(cc.HasFont(u"Calibri"));
  EXPECT_FALSE(cc.HasFont(u"Arial Black Bold"));  // " black" is tried before " bold"
  EXPECT_TRUE(cc.AllFonts().Contains(u"times new roman"));
}

}  // namespace
}  // namespace ht
