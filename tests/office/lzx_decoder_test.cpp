// LZX decompression on streams made by a test-only writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/base/lzx_decoder.h"
#include "office/lzx_writer.h"

using namespace ht;
using lzxtest::Verbatim;
using lzxtest::Writer;

namespace {

int Lzx(TLZXDecoder& D, const std::string& In, std::string& Out, int32_t OutLen) {
  Out.assign(size_t(OutLen), '\0');
  return D.Decompress(reinterpret_cast<const uint8_t*>(In.data()),
                      reinterpret_cast<uint8_t*>(Out.data()), int32_t(In.size()), OutLen);
}

const std::vector<uint8_t> kAllNine(512, 9);

TEST(LZXDecoder, WindowBitsOutsideTheFormatRaise) {
  for (int bits : {14, 22, 0, -1}) {
    try {
      TLZXDecoder d(bits);
      FAIL() << bits;
    } catch (const EOutOfMemory& e) {
      EXPECT_EQ(e.Message(), u"Cannot initialize LZX");
    }
  }
  EXPECT_EQ(TLZXDecoder(15).WindowSize(), 32768);
  EXPECT_EQ(TLZXDecoder(21).WindowSize(), 2097152);
}

TEST(LZXDecoder, OddUncompressedBlockIsFollowedByAPadByte) {
  Writer w;
  w.Header(false);
  w.Uncompressed("abc", 3);
  w.Uncompressed("defg", 4);
  const std::string in = w.Finish();
  TLZXDecoder d(16);
  std::string out;
  ASSERT_EQ(Lzx(d, in, out, 7), 0);
  EXPECT_EQ(out, "abcdefg");
  // Without the pad byte the second header is misread.
  Writer bad;
  bad.Header(false);
  bad.Uncompressed("abc", 3, /*Pad=*/false);
  bad.Uncompressed("defg", 4);
  TLZXDecoder d2(16);
  std::string out2;
  const int rc = Lzx(d2, bad.Finish(), out2, 7);
  EXPECT_TRUE(rc != 0 || out2 != "abcdefg");
}

TEST(LZXDecoder, LiteralsMatchesAndRepeatedOffsets) {
  Writer w;
  Verbatim v;
  w.Header(false);
  w.BlockHeader(1, 12);
  v.Tree(w, kAllNine);
  for (char c : std::string("abcd")) v.Sym(w, uint8_t(c));
  // Offset 4 (slot 5, extra bit 0), length 4 (header 2): "abcd".
  v.Sym(w, 256 + 5 * 8 + 2);
  w.Put(0, 1);
  // R0 again (slot 0), length 4.
  v.Sym(w, 256 + 0 * 8 + 2);
  TLZXDecoder d(16);
  std::string out;
  ASSERT_EQ(Lzx(d, w.Finish(), out, 12), 0);
  EXPECT_EQ(out, "abcdabcdabcd");
}

TEST(LZXDecoder, SecondBlockLengthsAreChangesToTheFirst) {
  Writer w;
  Verbatim v;
  w.Header(false);
  w.BlockHeader(1, 2);
  v.Tree(w, kAllNine);
  v.Sym(w, 'x');
  v.Sym(w, 'y');
  // The second block codes "no change" for every length.
  w.BlockHeader(1, 1);
  v.Tree(w, kAllNine);
  v.Sym(w, 'z');
  TLZXDecoder d(16);
  std::string out;
  ASSERT_EQ(Lzx(d, w.Finish(), out, 3), 0);
  EXPECT_EQ(out, "xyz");
}

TEST(LZXDecoder, BadCodeLengthsRaise) {
  for (int delta : {-1, +1}) {
    std::vector<uint8_t> lens = kAllNine;
    lens[10] = uint8_t(9 + delta);  // over-full or incomplete
    Writer w;
    Verbatim v;
    w.Header(false);
    w.BlockHeader(1, 1);
    v.Tree(w, lens);
    w.Put(0, 16);
    TLZXDecoder d(16);
    std::string out;
    try {
      Lzx(d, w.Finish(), out, 1);
      FAIL() << delta;
    } catch (const ELZXException& e) {
      EXPECT_EQ(e.Message(), u"Invalid LZX Data");
    }
  }
}

TEST(LZXDecoder, BadDataReturnsTwo) {
  TLZXDecoder d(16);
  std::string out;
  Writer type0;
  type0.Header(false);
  type0.BlockHeader(0, 5);
  EXPECT_EQ(Lzx(d, type0.Finish(), out, 5), 2);
  // Too little input.
  Writer shortIn;
  shortIn.Header(false);
  shortIn.Uncompressed("ab", 10);
  TLZXDecoder d2(16);
  EXPECT_EQ(Lzx(d2, shortIn.Finish(), out, 10), 2);
  // A match longer than the window has room for.
  Writer far;
  Verbatim v;
  far.Header(false);
  far.BlockHeader(1, 40000);
  v.Tree(far, kAllNine);
  TLZXDecoder d3(16);
  EXPECT_EQ(Lzx(d3, far.Finish(), out, 65536), 2);
  EXPECT_EQ(Lzx(d3, "", out, 10), 2);
}

// Fills a 2^16 window with an uncompressed block over two frames whose last bytes
// are E8 and a 32-bit 100, then resets.
void FillWindow(TLZXDecoder& D, bool Intel) {
  std::string data(65536, 'q');
  const std::string tail = std::string("\xE8\x64\x00\x00\x00xyz", 8);
  data.replace(65536 - 8, 8, tail);
  Writer w;
  w.Header(Intel, 10000);
  w.Uncompressed(data.substr(0, 32768), 65536, false);
  std::string first = w.Finish();
  std::string out;
  ASSERT_EQ(Lzx(D, first, out, 32768), 0);
  ASSERT_EQ(Lzx(D, data.substr(32768), out, 32768), 0);
  // The uncompressed block turned translation on: the E8 at 32760 of this frame
  // (position 65528) points at 100 - 65528, outside the file, and stays.
  EXPECT_EQ(out.substr(32760), tail);
  D.Reset();
}

// A frame of 16 bytes: "AA", a match of 8 from offset 10 (wrapping to the window's
// end: E8 64 00 00 00 x y z), then six "A".
std::string WrapFrame(bool Intel, const std::vector<uint8_t>& Main) {
  Writer w;
  Verbatim v;
  w.Header(Intel, 10000);
  w.BlockHeader(1, 16);
  v.Tree(w, Main);
  v.Sym(w, 'A');
  v.Sym(w, 'A');
  v.Sym(w, 256 + 7 * 8 + 6);  // slot 7 (offset 10 + 2 bits), length 8
  w.Put(0, 2);
  for (int i = 0; i < 6; ++i) v.Sym(w, 'A');
  return w.Finish();
}

TEST(LZXDecoder, MatchBeforeTheWindowStartWraps) {
  TLZXDecoder d(16);
  FillWindow(d, false);
  std::string out;
  ASSERT_EQ(Lzx(d, WrapFrame(false, kAllNine), out, 16), 0);
  EXPECT_EQ(out, std::string("AA\xE8\x64\x00\x00\x00xyzAAAAAA", 16));
}

TEST(LZXDecoder, E8TranslationNeedsAFileSizeAndAStart) {
  // With a file size and a main tree coding 0xE8: 100 at position 2 becomes 98.
  TLZXDecoder d(16);
  FillWindow(d, true);
  std::string out;
  ASSERT_EQ(Lzx(d, WrapFrame(true, kAllNine), out, 16), 0);
  EXPECT_EQ(out, std::string("AA\xE8\x62\x00\x00\x00xyzAAAAAA", 16));
  // A main tree without a code for 0xE8 does not start it ('A' takes 8 bits to keep
  // the set complete).
  std::vector<uint8_t> noE8 = kAllNine;
  noE8[0xE8] = 0;
  noE8['A'] = 8;
  TLZXDecoder d2(16);
  FillWindow(d2, true);
  ASSERT_EQ(Lzx(d2, WrapFrame(true, noE8), out, 16), 0);
  EXPECT_EQ(out, std::string("AA\xE8\x64\x00\x00\x00xyzAAAAAA", 16));
  // Header bit 0: never translated.
  TLZXDecoder d3(16);
  FillWindow(d3, false);
  ASSERT_EQ(Lzx(d3, WrapFrame(false, kAllNine), out, 16), 0);
  EXPECT_EQ(out, std::string("AA\xE8\x64\x00\x00\x00xyzAAAAAA", 16));
}

}  // namespace
