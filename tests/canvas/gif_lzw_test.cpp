// LZW coding and data sub-blocks of GIF frames.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "canvas/gif/gif_extensions.h"
#include "canvas/gif/gif_image.h"
#include "canvas/gif/gif_lzw.h"
#include "test_util.h"

namespace ht {
namespace {

// Writes LSB-first codes the way a GIF encoder does, tracking the decoder's code
// width (an entry for every code but the first after a clear).
struct CodeWriter {
  int MinSize;
  int Width, Next;
  bool First = true;
  uint32_t Bucket = 0;
  int Bits = 0;
  std::string Bytes;
  explicit CodeWriter(int minSize) : MinSize(minSize) { Reset(); }
  void Reset() {
    Width = MinSize + 1;
    Next = (1 << MinSize) + 2;
    First = true;
  }
  void Emit(int code, bool track = true) {
    Bucket |= uint32_t(code) << Bits;
    Bits += Width;
    while (Bits >= 8) {
      Bytes.push_back(char(Bucket & 0xFF));
      Bucket >>= 8;
      Bits -= 8;
    }
    if (!track) return;
    if (code == (1 << MinSize)) {
      Reset();
      return;
    }
    if (!First && Next <= 4095) {
      ++Next;
      if (Next == (1 << Width) && Width < 12) ++Width;
    }
    First = false;
  }
  // Code size byte, sub-blocks, terminator.
  std::string Chain() {
    std::string data = Bytes;
    if (Bits > 0) data.push_back(char(Bucket & 0xFF));
    std::string out(1, char(MinSize));
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t n = std::min<size_t>(255, data.size() - i);
      out.push_back(char(n));
      out += data.substr(i, n);
    }
    out.push_back(0);
    return out;
  }
};

// A GIF87a file of one frame with a global table of 2^bits grey entries.
std::string OneFrameGif(int w, int h, int bits, const std::string& chain, bool interlaced = false) {
  std::string g = "GIF87a";
  WriteWord(g, uint16_t(w));
  WriteWord(g, uint16_t(h));
  g.push_back(char(0x80 | ((bits - 1) << 4) | (bits - 1)));
  g += std::string(2, '\0');
  for (int i = 0; i < (1 << bits); ++i) g += std::string(3, char(i));
  g.push_back(0x2C);
  WriteWord(g, 0);
  WriteWord(g, 0);
  WriteWord(g, uint16_t(w));
  WriteWord(g, uint16_t(h));
  g.push_back(interlaced ? 0x40 : 0);
  g += chain;
  g.push_back(0x3B);
  return g;
}

std::vector<uint8_t> Decode(const std::string& gif) {
  THtGifImage img;
  img.LoadFromBytes(gif);
  if (img.FrameCount() == 0) return {};
  return img.Frame(0).Data();
}

TEST(GifLzw, SinglePixelImageByteForByte) {
  THtGifImage img;
  THtGIFFrame* f = img.AddFrame();
  f->ColorTable().Add(0x000000u);
  f->ColorTable().Add(0xFFFFFFu);
  f->SetBounds(0, 0, 1, 1);
  std::string out;
  EncodeData(*f, out);
  // Minimum code size 2 for a 1-bit image; clear (4), pixel 0, end (5) in one block.
  EXPECT_EQ(httest::Hex(out), "02 02 44 01 00");
}

TEST(GifLzw, RoundTripsEveryDepthInterlacedOrNot) {
  std::mt19937 rng(7);
  for (int bits = 1; bits <= 8; ++bits)
    for (bool interlaced : {false, true})
      for (auto [w, h] : {std::pair{1, 1}, {3, 5}, {17, 9}, {200, 150}}) {
        THtGifImage img;
        THtGIFFrame* f = img.AddFrame();
        for (int i = 0; i < (1 << bits); ++i) f->ColorTable().Add(uint32_t(i * 0x010101));
        f->SetBounds(0, 0, w, h);
        f->SetInterlaced(interlaced);
        // Runs and noise, so that long strings and table resets both occur.
        for (auto& p : f->Data()) p = uint8_t((rng() % 4 == 0 ? rng() : 1) % (1u << bits));
        const std::vector<uint8_t> want = f->Data();
        const std::string bytes = img.SaveToBytes();
        THtGifImage back;
        back.LoadFromBytes(bytes);
        ASSERT_EQ(back.FrameCount(), 1);
        EXPECT_EQ(back.Frame(0).Data(), want)
            << bits << " bits " << w << "x" << h << " " << interlaced;
        EXPECT_EQ(back.Frame(0).Interlaced(), interlaced);
      }
}

TEST(GifLzw, InterlacedRowsDecodeOnceInPassOrder) {
  EXPECT_EQ(InterlacedRowOrder(9), (std::vector<int32_t>{0, 8, 4, 2, 6, 1, 3, 5, 7}));
  EXPECT_EQ(InterlacedRowOrder(1), (std::vector<int32_t>{0}));
  EXPECT_EQ(InterlacedRowOrder(2), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(InterlacedRowOrder(3), (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(InterlacedRowOrder(5), (std::vector<int32_t>{0, 4, 2, 1, 3}));
  // Row y holds the value y: decoding the stored order puts every row in its place.
  for (int h : {1, 2, 3, 5, 9}) {
    CodeWriter cw(2);
    cw.Emit(4);
    for (int32_t y : InterlacedRowOrder(h)) cw.Emit(y % 4);
    cw.Emit(5);
    const std::vector<uint8_t> d = Decode(OneFrameGif(1, h, 2, cw.Chain(), true));
    ASSERT_EQ(d.size(), size_t(h));
    for (int y = 0; y < h; ++y) EXPECT_EQ(d[size_t(y)], y % 4) << "height " << h;
  }
}

TEST(GifLzw, StreamWithoutLeadingClearCodeDecodes) {
  CodeWriter cw(2);
  // No clear code: the decoder starts as if it had read one.
  cw.Emit(1);
  cw.Emit(2);
  cw.Emit(6);  // the entry made from "1" + "2"
  cw.Emit(5);
  EXPECT_EQ(Decode(OneFrameGif(4, 1, 2, cw.Chain())), (std::vector<uint8_t>{1, 2, 1, 2}));
}

TEST(GifLzw, RepeatedClearCodesAreSkipped) {
  CodeWriter cw(2);
  cw.Emit(4);
  cw.Emit(4);
  cw.Emit(4);
  cw.Emit(3);
  cw.Emit(5);
  EXPECT_EQ(Decode(OneFrameGif(1, 1, 2, cw.Chain())), (std::vector<uint8_t>{3}));
}

TEST(GifLzw, KwKwKCodeIsPreviousStringPlusItsFirstCharacter) {
  CodeWriter cw(2);
  cw.Emit(4);
  cw.Emit(1);
  cw.Emit(6);  // not yet defined: "1" + "1"
  cw.Emit(5);
  EXPECT_EQ(Decode(OneFrameGif(3, 1, 2, cw.Chain())), (std::vector<uint8_t>{1, 1, 1}));
}

TEST(GifLzw, DeferredClearKeepsTwelveBitCodes) {
  CodeWriter cw(8);
  cw.Emit(256);
  std::vector<uint8_t> want;
  // Every code adds an entry until the table is full.
  for (int i = 0; i < 4000; ++i) {
    cw.Emit(i % 200);
    want.push_back(uint8_t(i % 200));
  }
  ASSERT_EQ(cw.Width, 12);
  for (int i = 0; i < 50; ++i) {
    cw.Emit(7);
    want.push_back(7);
  }
  cw.Emit(256);  // a late clear returns to 9-bit codes
  cw.Emit(9);
  want.push_back(9);
  cw.Emit(257);
  const std::vector<uint8_t> d = Decode(OneFrameGif(int(want.size()), 1, 8, cw.Chain()));
  EXPECT_EQ(d, want);
}

TEST(GifLzw, LastCodeEndingOnLastBitIsDecodedWithoutEndCode) {
  CodeWriter cw(2);
  for (int c : {4, 2, 3, 1, 2, 3, 1}) cw.Emit(c);  // 4 x 3 bits + 3 x 4 bits = 3 bytes
  ASSERT_EQ(cw.Bits, 0);
  EXPECT_EQ(Decode(OneFrameGif(6, 1, 2, cw.Chain())), (std::vector<uint8_t>{2, 3, 1, 2, 3, 1}));
}

TEST(GifLzw, TruncatedFrameKeepsFillAndNextBlockReads) {
  // Frame 1 is interlaced, transparent with index 3, and its data ends after two rows.
  CodeWriter cw(2);
  cw.Emit(4);
  for (int i = 0; i < 4; ++i) cw.Emit(1);
  std::string g = "GIF89a";
  WriteWord(g, 2);
  WriteWord(g, 5);
  g += std::string("\x81\0\0", 3);
  g += std::string("\0\0\0\1\1\1\2\2\2\3\3\3", 12);
  g += std::string("\x21\xF9\x04\x01\0\0\x03\0", 8);
  g += std::string("\x2C\0\0\0\0\x02\0\x05\0\x40", 10);
  g += cw.Chain();
  g += std::string("\x21\xFE\x02hi\0", 6);
  g.push_back(0x3B);
  THtGifImage img;
  img.LoadFromBytes(g);
  ASSERT_EQ(img.FrameCount(), 2);
  // Rows 0 and 4 (the first pass) were decoded; the others keep the transparent index.
  EXPECT_EQ(img.Frame(0).Data(), (std::vector<uint8_t>{1, 1, 3, 3, 3, 3, 3, 3, 1, 1}));
  ASSERT_EQ(img.Frame(1).Extensions().Count(), 1);
  EXPECT_TRUE(img.Frame(1).Empty());
}

TEST(GifLzw, CodeSizeAboveTwelveLeavesFrameWithoutPixels) {
  std::string chain = std::string("\x0D\x02\xAB\xCD\0", 5);
  const std::string g = OneFrameGif(2, 2, 2, chain);
  THtGifImage img;
  img.LoadFromBytes(g);
  EXPECT_EQ(img.FrameCount(), 0);  // an empty frame without extensions is dropped
}

TEST(GifLzw, CodeSizeTwelveFails) {
  const std::string g = OneFrameGif(2, 2, 2, std::string("\x0C\x01\x00\0", 4));
  THtGifImage img;
  try {
    img.LoadFromBytes(g);
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "LZW ClearCode too large");
  }
}

TEST(GifLzw, OutputOfExactMultipleOf255EndsWithOneTerminator) {
  // Grow a noisy image until its code stream fills whole sub-blocks exactly.
  std::mt19937 rng(3);
  bool found = false;
  for (int w = 1; w < 4000 && !found; ++w) {
    std::vector<uint8_t> data(static_cast<size_t>(w));
    for (auto& p : data) p = uint8_t(rng() % 256);
    std::string out;
    TLZWEncoder().Compress(out, 8, w, 1, data.data(), 256);
    // Code size byte, full blocks of 255, terminator.
    if ((out.size() - 2) % 256 != 0) continue;
    found = true;
    for (size_t i = 1; i + 1 < out.size(); i += 256) EXPECT_EQ(uint8_t(out[i]), 255);
    EXPECT_EQ(out.back(), '\0');
    EXPECT_NE(out[out.size() - 2], '\0');
  }
  EXPECT_TRUE(found);
}

TEST(GifLzw, PixelOutsideTableFailsToEncode) {
  THtGifImage img;
  THtGIFFrame* f = img.AddFrame();
  for (int i = 0; i < 5; ++i) f->ColorTable().Add(uint32_t(i));
  f->SetBounds(0, 0, 2, 1);
  f->Data()[1] = 5;
  std::string out;
  EXPECT_THROW(EncodeData(*f, out), EHtGIFException);
}

TEST(GifLzw, SubBlockReaderAndWriter) {
  std::string out;
  {
    TGIFWriter w(out);
    std::string payload(600, 'x');
    w.Write(reinterpret_cast<const uint8_t*>(payload.data()), 600);
  }
  ASSERT_EQ(out.size(), 600u + 3);
  EXPECT_EQ(uint8_t(out[0]), 255);
  EXPECT_EQ(uint8_t(out[256]), 255);
  EXPECT_EQ(uint8_t(out[512]), 90);
  out.push_back(0);
  out += "tail";
  TGIFInput in(out);
  TGIFReader r(in, 300);  // blocks that do not fit wait for the next refill
  std::vector<uint8_t> buf(1000);
  EXPECT_EQ(r.Read(buf.data(), 1000), 600);
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(in.Position(), 604u);
  // A length byte announcing more than is left delivers what is left.
  std::string cut = std::string("\x10", 1) + "abc";
  TGIFInput in2(cut);
  TGIFReader r2(in2, 4096);
  EXPECT_EQ(r2.Read(buf.data(), 100), 3);
}

}  // namespace
}  // namespace ht
