// The chunked text builders.
#include "core/base/fast_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "test_util.h"

namespace {

using namespace ht;

// The used lengths of every chunk, in chain order.
template <typename B>
std::vector<int32_t> ChunkUse(const B& b) {
  // FirstChunk returns a reference, so even an unused builder has one chunk to visit and the
  // result is never empty.
  std::vector<int32_t> r;
  for (auto* c = &b.FirstChunk(); c; c = c->next) r.push_back(c->used);
  return r;
}

TEST(FastString, EmptyBuilder) {
  TFastString b(16);
  EXPECT_EQ(b.TotalLength(), 0);
  EXPECT_EQ(b.AsString(), u"");
  EXPECT_EQ(b.LastChar(), u'\0');
  EXPECT_FALSE(b.StartsWith(u"a"));
  // An empty needle is refused as a prefix whether or not the builder holds text. As a suffix it
  // is refused here but accepted once there is text, as StartsEndsAcrossChunks checks.
  EXPECT_FALSE(b.StartsWith(u""));
  EXPECT_FALSE(b.EndsWith(u"a"));
  EXPECT_FALSE(b.EndsWith(u""));
  // Positions count from 1, so 0 is free to mean "not found".
  EXPECT_EQ(b.PosOf(u"a"), 0);
  EXPECT_EQ(b.FirstChunk().buffer, nullptr);  // nothing allocated before the first append
  b.Add(u"");
  EXPECT_EQ(b.FirstChunk().buffer, nullptr);
  EXPECT_TRUE(b.Charset.empty());
}

TEST(FastString, ChunkLayout) {
  TFastString b(8);
  b.Add(u"abcdef");  // first chunk: capacity 8, 6 used
  EXPECT_EQ(b.FirstChunk().capacity, 8);
  b.Add(u"xyz");  // does not fit the 2 left: a new chunk, room left empty
  EXPECT_EQ(ChunkUse(b), (std::vector<int32_t>{6, 3}));
  b.Add(u"0123456789ABC");  // longer than the delta: a chunk of exactly that length
  EXPECT_EQ(b.TailChunk().capacity, 13);
  EXPECT_EQ(ChunkUse(b), (std::vector<int32_t>{6, 3, 13}));
  // The 13-unit chunk was allocated exactly full, so even one more character opens a new chunk,
  // back at the normal delta of 8.
  b.AddChar(u'!');
  EXPECT_EQ(b.TailChunk().capacity, 8);
  EXPECT_EQ(b.AsString(), u"abcdefxyz0123456789ABC!");
  EXPECT_EQ(b.TotalLength(), 23);
  // Reading does not change the builder; appending goes on.
  b.Add2Char(u'?', u'.').AddSpaces(2).AddSpaces(0).AddSpaces(-3);
  // Only AddSpaces(2) adds anything; counts of zero or less are ignored.
  EXPECT_EQ(b.AsString(), u"abcdefxyz0123456789ABC!?.  ");
  EXPECT_EQ(b.LastChar(), u' ');
}

// Mirrors every append in a plain String and compares the two at the end. The fixed seed makes a
// failure repeatable. Delta 1 puts almost every append in a chunk of its own, while 64 packs many
// small ones together.
TEST(FastString, RandomAppendsEqualPlainConcatenation) {
  std::mt19937 rng(3);
  for (int delta : {1, 5, 64}) {
    TFastString b(delta);
    String expected;
    for (int i = 0; i < 2000; ++i) {
      switch (rng() % 5) {
        case 0: {
          String piece(size_t(rng() % 20), Char(u'a' + rng() % 26));
          b.Add(piece);
          expected += piece;
          break;
        }
        case 1:
          b.AddChar(u'c');
          expected += u'c';
          break;
        case 2:
          b.Add2Char(u'd', u'e');
          expected += u"de";
          break;
        case 3: {
          // Widening to int64_t before subtracting gives values from -2^31 to 2^31-1, so both
          // signs occur and nothing wraps.
          const int64_t v = int64_t(rng()) - int64_t(1u << 31);
          b.Add(v);
          expected += IntToStr(v);
          break;
        }
        default: {
          const String piece = u"xyz";
          // Lengths 0 to 3 cover the empty prefix through the whole piece; the explicit count
          // decides how much is taken, not a terminator.
          const int64_t n = int64_t(rng() % 4);
          b.Add(piece.data(), n);
          expected += piece.substr(0, size_t(n));
          break;
        }
      }
    }
    EXPECT_EQ(b.AsString(), expected) << delta;
    EXPECT_EQ(b.TotalLength(), int32_t(expected.size()));
    // Starts are 1-based: anything up to 1 gives the whole text, 2 drops one character, size gives
    // the last character alone, and size + 1 gives an empty string.
    for (int32_t start :
         {-5, 0, 1, 2, 17, int32_t(expected.size()), int32_t(expected.size()) + 1}) {
      String from;
      b.ToStringFrom(from, start);
      EXPECT_EQ(from, start <= 1
                          ? expected
                          : expected.substr(std::min<size_t>(size_t(start - 1), expected.size())))
          << start;
    }
  }
}

// The values sit where the digit count changes (9/10, 99/100) and at the ends of the range.
// INT64_MIN matters most: its magnitude, 9223372036854775808, does not fit in int64_t, so
// formatting cannot simply negate it.
TEST(FastString, Integers) {
  struct Case {
    int64_t v;
    const char16_t* text;
  } cases[] = {
      {-7, u"-7"},
      {42, u"42"},
      {100, u"100"},
      {0, u"0"},
      {9, u"9"},
      {10, u"10"},
      {99, u"99"},
      {-100, u"-100"},
      {1234567, u"1234567"},
      {INT64_MAX, u"9223372036854775807"},
      {INT64_MIN, u"-9223372036854775808"},
  };
  for (const auto& c : cases) {
    TFastString b(4);
    b.Add(c.v);
    EXPECT_EQ(b.AsString(), c.text);
  }
  TFastRawString r(4);
  r.AddInt(INT32_MIN).AddChar(' ').AddInt(0).AddChar(' ').AddInt(INT32_MAX);
  EXPECT_EQ(r.AsString(), "-2147483648 0 2147483647");
}

// The flag decides only whether a zero is written before the point: 0.5 gives ".5" or "0.5".
// Trailing zeros are dropped, so 0.0015 with 8 digits stays ".0015", and a value that rounds to
// zero loses its sign: -0.004 with 2 digits is "0".
TEST(FastString, FixedPoint) {
  struct Case {
    double v;
    int64_t digits;
    bool zero;
    const char16_t* text;
  } cases[] = {
      {0.25, 1, false, u".2"},  // halves to even
      {-0.75, 1, true, u"-0.8"},
      {-0.75, 1, false, u"-.8"},
      {3.14159, 2, false, u"3.14"},
      {0.5, 2, false, u".5"},
      {0.5, 2, true, u"0.5"},
      {-0.004, 2, false, u"0"},
      {2.0, 2, false, u"2"},
      {1.999, 2, false, u"2"},  // rounds to a whole number: no point
      {0, 3, true, u"0"},
      {2.5, 0, false, u"2"},
      {3.5, 0, false, u"4"},
      {0.001, 3, true, u"0.001"},
      {0.0015, 8, false, u".0015"},
      {-12.5, 1, false, u"-12.5"},
      {1234.5678, 8, false, u"1234.5678"},
      {0.00000001, 8, true, u"0.00000001"},
      {1.05, 20, false, u"1.05"},  // more decimals than the table: 8
      {1.5, -3, false, u"2"},      // negative decimals: 0
      {1e20, 2, false, u"100000000000000000000"},
      {123456789012.5, 8, false, u"123456789012.5"},
  };
  // The last two cases are out of reach of a scaled 64-bit integer: 1e20 is already above
  // INT64_MAX (about 9.22e18), and 123456789012.5 times 10^8 is about 1.23e19.
  for (const auto& c : cases) {
    TFastString b(16);
    b.Add(c.v, c.digits, c.zero);
    EXPECT_EQ(b.AsString(), c.text) << c.v << " digits " << c.digits;
  }
  // Values that are not finite become words, and the digit count plays no part. The sign is kept
  // for infinity.
  TFastString b(16);
  b.Add(std::numeric_limits<double>::quiet_NaN(), 2, false).AddChar(u' ');
  b.Add(std::numeric_limits<double>::infinity(), 2, false).AddChar(u' ');
  b.Add(-std::numeric_limits<double>::infinity(), 2, false);
  EXPECT_EQ(b.AsString(), u"NAN INF -INF");
}

TEST(FastString, StartsEndsAcrossChunks) {
  TFastString b(4);
  b.Add(u"ab").Add(u"cdef").Add(u"g");  // chunks "ab" | "cdef" | "g"
  // The checks below are about matches that cross chunk borders, so they would prove little if the
  // text lay in one chunk.
  ASSERT_EQ(ChunkUse(b).size(), 3u);
  EXPECT_TRUE(b.StartsWith(u"ab"));
  EXPECT_TRUE(b.StartsWith(u"abcd"));
  EXPECT_TRUE(b.StartsWith(u"abcdefg"));
  EXPECT_FALSE(b.StartsWith(u"abcdefgh"));
  EXPECT_FALSE(b.StartsWith(u"abx"));
  EXPECT_FALSE(b.StartsWith(u""));
  EXPECT_TRUE(b.EndsWith(u"g"));
  EXPECT_TRUE(b.EndsWith(u"fg"));
  // Begins inside the first chunk and runs through all of the second and third, so the comparison
  // has to start partway into a chunk.
  EXPECT_TRUE(b.EndsWith(u"bcdefg"));
  EXPECT_TRUE(b.EndsWith(u""));
  EXPECT_FALSE(b.EndsWith(u"xg"));
  EXPECT_EQ(b.LastChar(), u'g');
}

TEST(FastString, PosOfFindsTheFirstMatchAnywhere) {
  TFastString b(4);
  b.Add(u"xxab").Add(u"cdxx").Add(u"y").Add(u"z").Add(u"bcdw");  // xxab|cdxx|y|z|bcdw
  EXPECT_EQ(b.PosOf(u"abcd"), 3);                                // straddles the first two chunks
  EXPECT_EQ(b.PosOf(u"xxyzb"), 7);                               // runs over three chunks
  EXPECT_EQ(b.PosOf(u"bcd"), 4);  // the straddling match comes before the one inside a chunk
  EXPECT_EQ(b.PosOf(u"xx"), 1);
  EXPECT_EQ(b.PosOf(u"w"), 14);
  EXPECT_EQ(b.PosOf(u"xxabcdxxyzbcdw"), 1);
  EXPECT_EQ(b.PosOf(u"xxabcdxxyzbcdwQ"), 0);  // longer than the text
  EXPECT_EQ(b.PosOf(u"q"), 0);
  EXPECT_EQ(b.PosOf(u""), 0);

  // Against a plain search on random layouts.
  std::mt19937 rng(5);
  for (int trial = 0; trial < 200; ++trial) {
    // Deltas 1 to 6 against pieces of 1 to 5 characters vary where the borders fall. No piece is
    // empty, so text.size() is never 0 when it is used as a modulus below.
    TFastString r(1 + int32_t(rng() % 6));
    String text;
    const int pieces = 1 + int(rng() % 12);
    for (int i = 0; i < pieces; ++i) {
      String piece(size_t(1 + rng() % 5), u'a');
      // With only two letters, partial matches that fail late are frequent, which exercises
      // restarting the search across borders.
      for (auto& c : piece) c = Char(u'a' + rng() % 2);
      r.Add(piece);
      text += piece;
    }
    const size_t len = 1 + rng() % 6;
    const size_t at = rng() % text.size();
    // The needle is cut from the text, so it must be found; near the end substr shortens it, but
    // never to nothing.
    const String needle = text.substr(at, len);
    // An equal stretch may occur before the place the needle was cut from, so the expected answer
    // is the first occurrence, not at. Adding 1 below turns it into a 1-based position.
    const size_t expected = text.find(needle);
    ASSERT_EQ(r.PosOf(needle), int32_t(expected + 1))
        << StringToUtf8(text) << " / " << StringToUtf8(needle);
  }
}

TEST(FastString, DeletefromEnd) {
  TFastString b(4);
  b.Add(u"abc").Add(u"defg").Add(u"hi");  // abc|defg|hi
  b.DeletefromEnd(1);                     // within the tail
  EXPECT_EQ(b.AsString(), u"abcdefgh");
  // The chunks now hold abc|defg|h: the h goes with its whole chunk, and three more characters
  // come off defg, leaving abc|d.
  b.DeletefromEnd(4);  // more than the tail holds, less than the text
  EXPECT_EQ(b.AsString(), u"abcd");
  EXPECT_EQ(b.TotalLength(), 4);
  // Appending straight after a deletion shows that the tail now refers to the shortened chunk and
  // not to one that was dropped.
  b.Add(u"XY");
  EXPECT_EQ(b.AsString(), u"abcdXY");
  b.DeletefromEnd(0);
  b.DeletefromEnd(-2);
  EXPECT_EQ(b.AsString(), u"abcdXY");
  b.DeletefromEnd(100);
  EXPECT_EQ(b.AsString(), u"");
  EXPECT_EQ(b.TotalLength(), 0);
  b.Add(u"again");
  EXPECT_EQ(b.AsString(), u"again");
}

TEST(FastString, Trimming) {
  TFastString b(4);
  // The first piece fills its chunk of 4, so the two spaces form a second chunk. Trimming uses
  // that one up and must then look at the end of the chunk before it.
  b.Add(u"ab \n").Add(u"  ");
  b.TrimTrailingSpaces();
  EXPECT_EQ(b.AsString(), u"ab \n");  // the line break stays
  b.TrimTrailingBlanks();
  EXPECT_EQ(b.AsString(), u"ab");
  // The space and tab fill up the chunk that holds "ab", and the other two pieces take a chunk
  // each. Trimming empties both of these and then stops in the middle of the first.
  b.Add(u" \t").Add(u"\r\n ").Add(u"   ");  // blanks over several chunks
  b.TrimTrailingBlanks();
  EXPECT_EQ(b.AsString(), u"ab");
  EXPECT_EQ(b.LastChar(), u'b');
  b.Add(u"c");
  EXPECT_EQ(b.AsString(), u"abc");

  TFastString blanks(4);
  blanks.Add(u"  ").Add(u"\t\t\t\t");
  blanks.TrimTrailingBlanks();
  EXPECT_EQ(blanks.TotalLength(), 0);
  blanks.TrimTrailingSpaces();  // on an empty builder: nothing
  EXPECT_EQ(blanks.AsString(), u"");
}

TEST(FastString, ClearAndReuse) {
  TFastString b(4);
  b.Add(u"abcdef").Add(u"ghij");
  b.ClearandLeaveSpace();
  EXPECT_EQ(b.TotalLength(), 0);
  EXPECT_NE(b.FirstChunk().buffer, nullptr);
  // The capacity is 6 rather than the delta of 4 because "abcdef" was longer than the delta and
  // got a chunk of its exact length. ClearandLeaveSpace keeps that buffer and drops the chunks
  // after it, whereas Clear below gives up the buffer as well.
  EXPECT_EQ(b.FirstChunk().capacity, 6);
  EXPECT_EQ(b.FirstChunk().next, nullptr);
  b.Add(u"xy");
  EXPECT_EQ(b.AsString(), u"xy");
  b.Clear();
  EXPECT_EQ(b.FirstChunk().buffer, nullptr);
  EXPECT_EQ(b.AsString(), u"");
  b.Add(u"z");
  EXPECT_EQ(b.AsString(), u"z");
}

TEST(FastString, Prepend) {
  TFastString b(8);
  b.Prepend(u"B");  // on an empty builder
  EXPECT_EQ(b.AsString(), u"B");
  b.Add(u"cd");
  b.Prepend(u"A");
  b.Prepend(u"");
  EXPECT_EQ(b.AsString(), u"ABcd");
  EXPECT_EQ(b.TotalLength(), 4);
  EXPECT_EQ(b.FirstChunk().capacity, 1);  // exactly the prepended text
  // Prepended text sits in a chunk at the front, and this append must still go to the end of the
  // chain.
  b.Add(u"e");
  EXPECT_EQ(b.AsString(), u"ABcde");
  EXPECT_TRUE(b.StartsWith(u"ABc"));
  EXPECT_EQ(b.PosOf(u"Bc"), 2);

  // With a single chunk, the first chunk is also the tail. After Prepend the tail must be the
  // chunk holding "xyz"; otherwise the closing character would land right after "<".
  TFastString one(8);
  one.Add(u"xyz");
  one.Prepend(u"<");
  one.AddChar(u'>');
  EXPECT_EQ(one.AsString(), u"<xyz>");
}

TEST(FastString, GrabCopiesSmallSourceAndMovesLargeOne) {
  TFastString dst(8);
  dst.Add(u"head-");

  TFastString small(100);
  small.Add(u"abc");  // one chunk, less than half full: copied
  dst.Grab(small);
  EXPECT_EQ(dst.AsString(), u"head-abc");
  EXPECT_EQ(small.AsString(), u"abc");

  TFastString full(4);
  full.Add(u"1234").Add(u"5678").Add(u"9");  // several chunks: moved
  // Taken before Grab, because afterwards the source no longer has the buffer. Finding the same
  // address in dst's chain proves that the chunk was handed over.
  const Char* movedBuffer = full.FirstChunk().buffer;
  dst.Grab(full);
  EXPECT_EQ(dst.AsString(), u"head-abc123456789");
  EXPECT_EQ(dst.TotalLength(), 17);
  EXPECT_EQ(full.TotalLength(), 0);
  EXPECT_EQ(full.FirstChunk().buffer, nullptr);
  bool found = false;
  for (auto* c = &dst.FirstChunk(); c; c = c->next) found |= c->buffer == movedBuffer;
  EXPECT_TRUE(found) << "the chunk was copied, not moved";
  // Both go on working.
  dst.Add(u"!");
  full.Add(u"new");
  EXPECT_EQ(dst.AsString(), u"head-abc123456789!");
  EXPECT_EQ(full.AsString(), u"new");
  // The match begins in the copied "abc" and ends in the moved "1234", so searching works across
  // the join.
  EXPECT_EQ(dst.PosOf(u"c12"), 8);

  // A single chunk at least half full is moved too.
  TFastString half(4);
  half.Add(u"wx");
  dst.Grab(half);
  EXPECT_EQ(half.TotalLength(), 0);
  EXPECT_EQ(dst.AsString(), u"head-abc123456789!wx");
  dst.Add(u"yz");
  EXPECT_EQ(dst.AsString(), u"head-abc123456789!wxyz");

  // Into an empty builder, from an empty one, and from itself.
  TFastString empty(4), src(2);
  src.Add(u"hello");
  empty.Grab(src);
  EXPECT_EQ(empty.AsString(), u"hello");
  // The first Grab moved the full chunk out and left src empty, so this one adds nothing.
  empty.Grab(src);
  EXPECT_EQ(empty.AsString(), u"hello");
  // Linking a chain to its own end would form a loop, and emptying the source would lose the text.
  // Grabbing from itself must therefore double the content.
  empty.Grab(empty);
  EXPECT_EQ(empty.AsString(), u"hellohello");
}

TEST(FastString, SaveToBufferAndStream) {
  TFastString b(4);
  b.Add(u"ab").Add(u"\u0416\u20AC!");
  // Exactly TotalLength units, with no room for a terminator: SavetoBuffer must write the text and
  // nothing more.
  std::vector<Char> buf(size_t(b.TotalLength()));
  b.SavetoBuffer(buf.data());
  EXPECT_EQ(String(buf.begin(), buf.end()), u"ab\u0416\u20AC!");
  std::ostringstream os;
  b.SavetoStream(os);
  // The stream receives raw UTF-16 units, low byte first and without a byte order mark: U+0416
  // comes out as 16 04.
  EXPECT_EQ(httest::Hex(os.str()), "61 00 62 00 16 04 AC 20 21 00");
}

class SvgLikeWriter : public TFastString {
 public:
  SvgLikeWriter() : TFastString(64) {}
  SvgLikeWriter& Attr(StringView name, int64_t v) {
    // The value is an int64_t, so Add picks the integer overload. Returning the derived type lets
    // one Attr call follow another.
    AddChar(u' ').Add(name).Add2Char(u'=', u'"').Add(v).AddChar(u'"');
    return *this;
  }
};

TEST(FastString, DerivedWriter) {
  auto w = std::make_unique<SvgLikeWriter>();
  w->Add(u"<rect");
  w->Attr(u"x", 10).Attr(u"y", -2);
  w->Add(u"/>");
  // The writer is now destroyed through a base pointer, which C++ defines only if the base class
  // has a virtual destructor.
  std::unique_ptr<TFastString> base = std::move(w);
  EXPECT_EQ(base->AsString(), u"<rect x=\"10\" y=\"-2\"/>");
}

TEST(FastRawString, BytesAndSearch) {
  TFastRawString r(4);
  r.Add("ab")
      .Add(std::string_view("\0\xFF", 2))
      .Add("cdefg", 3)
      .AddChar('x')
      .Add2Char('y', 'z')
      .AddSpaces(2);
  // The literal is split because a hex escape takes in every hex digit that follows, and c, d and
  // e are hex digits. The explicit length 12 keeps the embedded zero byte from ending the string
  // early.
  EXPECT_EQ(r.AsString(), std::string("ab\0\xFF"
                                      "cdexyz  ",
                                      12));
  EXPECT_TRUE(r.StartsWith(std::string_view("ab\0", 3)));
  EXPECT_FALSE(r.StartsWith(""));
  EXPECT_EQ(r.PosOf("bc"), 0);
  EXPECT_EQ(r.PosOf("dex"), 6);
  EXPECT_EQ(r.TotalLength(), 12);
  std::string s;
  // The bytes are handed over unchanged, even the FF, which cannot occur in valid UTF-8.
  r.ToUTF8String(s);
  EXPECT_EQ(s, r.AsString());
}

TEST(FastRawString, AddUTF8) {
  TFastRawString r(4);
  r.AddUTF8(u"\u00E9\u20AC\U0001F600");
  EXPECT_EQ(httest::Hex(r.AsString()), "C3 A9 E2 82 AC F0 9F 98 80");

  struct Case {
    std::u16string in;
    const char* hex;
  } cases[] = {
      {u"ab", "61 62"},
      {u"a", "61"},
      {std::u16string(1, u'\0'), "00"},
      {u"\u007F\u0080\u07FF\u0800\uFFFF", "7F C2 80 DF BF E0 A0 80 EF BF BF"},
      {std::u16string{0xD83D}, "EF BF BD"},                   // lone high surrogate at the end
      {std::u16string{0xD83D, u'x'}, "EF BF BD 78"},          // the next character survives
      {std::u16string{0xDE00, 0xD83D}, "EF BF BD EF BF BD"},  // reversed pair: two lone halves
      {std::u16string{0xDE00, u'a', u'b'}, "EF BF BD 61 62"},
      {std::u16string{0xDBFF, 0xDFFF}, "F4 8F BF BF"},
      {std::u16string{0xD800, 0xD800, 0xDC00}, "EF BF BD F0 90 80 80"},
  };
  // In the last case the first D800 is followed by another high surrogate, so it becomes U+FFFD,
  // while the second pairs with DC00 to give U+10000. A bad unit must not swallow its neighbour.
  for (const auto& c : cases) {
    TFastRawString b(2);
    b.AddUTF8(c.in);
    EXPECT_EQ(httest::Hex(b.AsString()), c.hex);
  }
}

TEST(FastRawString, AddUTF8AgreesWithStringToUtf8) {
  std::mt19937 rng(17);
  const Char pool[] = {u'a',   u'Z',   u' ',   0x7F,   0x80,   0xE9,   0x416,
                       0x7FF,  0x800,  0x20AC, 0xFFFD, 0xFFFF, 0xD800, 0xDBFF,
                       0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0};
  for (int trial = 0; trial < 500; ++trial) {
    String s(size_t(rng() % 40), u'\0');
    // About two thirds of the units come from the pool, which holds encoding-length borders and
    // surrogates; the rest are arbitrary 16-bit values.
    for (auto& c : s) c = rng() % 3 ? pool[rng() % std::size(pool)] : Char(rng());
    TFastRawString b(1 + int32_t(rng() % 8));
    b.Add("<");
    b.AddUTF8(s);
    // Cutting at the half can split a surrogate pair, leaving a lone high half at the end. Each
    // call is encoded on its own, so that half becomes U+FFFD.
    b.AddUTF8(s.substr(0, s.size() / 2));
    ASSERT_EQ(b.AsString(), "<" + StringToUtf8(s) + StringToUtf8(s.substr(0, s.size() / 2)))
        << httest::Hex(StringToUtf8(s));
  }
}

// A builder's UTF-8, written chunk by chunk, is the UTF-8 of its whole text: pairs split
// between chunks (characters added one unit at a time) stay one character, unpaired
// surrogates at a chunk's end or the text's end become U+FFFD.
TEST(FastString, AppendUtf8ToAgreesWithStringToUtf8) {
  std::mt19937 rng(23);
  const Char pool[] = {u'a',   u' ',   0x7F,   0x80,   0xE9,   0x7FF,  0x800, 0x20AC,
                       0xFFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00};
  for (int trial = 0; trial < 500; ++trial) {
    TFastString b(1 + int32_t(rng() % 6));
    String whole;
    for (size_t n = rng() % 40; n-- > 0;) {
      const Char c = pool[rng() % std::size(pool)];
      // One append in four brings two units at once, which can keep a pair together; single units
      // let a chunk border fall between the halves.
      if (rng() % 4 == 0) {
        const String piece = {c, pool[rng() % std::size(pool)]};
        b.Add(piece);
        whole += piece;
      } else {
        b.AddChar(c);
        whole += c;
      }
    }
    // Existing content shows that AppendUtf8To adds to the string instead of replacing it.
    std::string out = "head";
    b.AppendUtf8To(out);
    ASSERT_EQ(httest::Hex(out), httest::Hex("head" + StringToUtf8(whole))) << trial;
  }
}

TEST(FastRawString, AddUTF8LeavesUnusedReservationForLaterAppends) {
  TFastRawString r(4);
  // Three bytes per UTF-16 unit is the worst case, since a surrogate pair needs only 4 bytes for
  // its two units. The 9 exceeds the delta of 4, so the chunk is made exactly that size.
  r.AddUTF8(u"abc");  // reserves 9 bytes in one chunk, writes 3
  EXPECT_EQ(r.FirstChunk().capacity, 9);
  r.Add("def");
  // 3 + 3 = 6 in one chunk: used counts the bytes written, not those reserved, so the later append
  // fills the gap.
  EXPECT_EQ(ChunkUse(r), (std::vector<int32_t>{6}));
  EXPECT_EQ(r.AsString(), "abcdef");
}

}  // namespace
