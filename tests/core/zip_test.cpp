#include "core/io/zip.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace ht {
namespace {

// Bytes that compress, but not to nothing: words from a small alphabet with noise.
TBytes SampleData(size_t n, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  TBytes r(n);
  for (size_t i = 0; i < n; ++i)
    r[i] = (rng() % 4 == 0) ? uint8_t(rng()) : uint8_t('a' + rng() % 8);
  return r;
}

std::string ToStr(const TBytes& b) {
  return std::string(b.begin(), b.end());
}

// Raw deflate (negative bits) or gzip (bits + 16) with zlib's own deflate.
TBytes Deflate(const TBytes& in, int windowBits) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  TBytes out(deflateBound(&zs, uLong(in.size())) + 32);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(Zip, ZCompressRoundTripsAtChunkBoundaries) {
  for (size_t n : {size_t(0), size_t(1), size_t(1048575), size_t(1048576), size_t(1048577),
                   size_t(10) << 20}) {
    const TBytes in = SampleData(n, uint32_t(n));
    for (bool fast : {true, false}) {
      if (n > (size_t(2) << 20) && !fast) continue;  // level 9 on 10 MiB adds nothing but time
      TBytes packed, back;
      THtZIP::ZCompress(in, packed, fast);
      ASSERT_GE(packed.size(), 8u);
      EXPECT_EQ(packed[0], 0x78);  // zlib header
      THtZIP::ZDecompress(packed, back);
      ASSERT_EQ(back.size(), in.size()) << n;
      EXPECT_TRUE(back == in) << n;
    }
  }
}

TEST(Zip, CompressThenDecompressIntoExactLength) {
  for (size_t n : {size_t(1), size_t(5000), size_t(1) << 20}) {
    const TBytes in = SampleData(n, 7);
    TBytes packed;
    THtZIP::Compress(in, packed);
    TBytes out(n);
    THtZIP::Decompress(packed, out);
    EXPECT_TRUE(out == in) << n;
  }
  TBytes packed, none;
  THtZIP::Compress({}, packed);
  THtZIP::Decompress(packed, none);
  EXPECT_TRUE(none.empty());
}

// One deflate stream is kept a thread and reset between calls: each call gives the bytes
// of zlib's compress(), whatever came before it, on this thread and on another.
TEST(Zip, CompressGivesZlibsBytesCallAfterCall) {
  auto zlib = [](const TBytes& In) {
    uLongf len = compressBound(uLong(In.size()));
    TBytes r(len);
    EXPECT_EQ(compress(r.data(), &len, In.data(), uLong(In.size())), Z_OK);
    r.resize(len);
    return r;
  };
  const std::vector<TBytes> inputs = {SampleData(70000, 3), {},
                                      SampleData(1, 4),     SampleData(300, 5),
                                      TBytes(200000, 'x'),  SampleData(1 << 20, 6),
                                      SampleData(300, 5)};
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < inputs.size(); ++i) {
      TBytes packed;
      THtZIP::Compress(inputs[i], packed);
      EXPECT_TRUE(packed == zlib(inputs[i])) << round << " " << i;
    }
  std::thread other([&] {
    TBytes packed;
    THtZIP::Compress(inputs[3], packed);
    EXPECT_TRUE(packed == zlib(inputs[3]));
  });
  other.join();
}

TEST(Zip, CorruptTruncatedOrOversizedInputRaises) {
  const TBytes in = SampleData(200000, 3);
  TBytes packed;
  THtZIP::ZCompress(in, packed, false);

  TBytes flipped = packed;
  flipped[flipped.size() / 2] ^= 0x55;
  flipped[flipped.size() / 2 + 1] ^= 0xAA;
  TBytes truncated(packed.begin(), packed.begin() + long(packed.size() / 2));
  const TBytes garbage = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
  TBytes badCheck = packed;
  badCheck.back() ^= 1;  // Adler-32 mismatch

  for (const TBytes* bad :
       std::initializer_list<const TBytes*>{&flipped, &truncated, &garbage, &badCheck}) {
    TBytes out;
    EXPECT_THROW(THtZIP::ZDecompress(*bad, out), EZDecompressionError);
    TBytes exact(in.size());
    EXPECT_THROW(THtZIP::Decompress(*bad, exact), EZDecompressionError);
  }
  try {
    TBytes out;
    THtZIP::ZDecompress(garbage, out);
  } catch (const EZDecompressionError& e) {
    EXPECT_STREQ(e.what(), "data error");
  }
  try {
    TBytes out;
    THtZIP::ZDecompress(truncated, out);
  } catch (const EZDecompressionError& e) {
    EXPECT_STREQ(e.what(), "Unexpected end of compressed data");
  }
  // Decompress into a too small array.
  TBytes small(in.size() - 1);
  EXPECT_THROW(THtZIP::Decompress(packed, small), EZDecompressionError);
}

TEST(Zip, DecompressedSizeIsBounded) {
  const TBytes zeros(size_t(8) << 20, 0);
  TBytes bomb, out;
  THtZIP::ZCompress(zeros, bomb, false);
  ASSERT_LT(bomb.size(), 20000u);
  const int64_t saved = THtZIP::MaxDecompressedSize();
  THtZIP::SetMaxDecompressedSize(int64_t(1) << 20);
  EXPECT_THROW(THtZIP::ZDecompress(bomb, out), EZDecompressionError);
  THtZIP::SetMaxDecompressedSize(int64_t(8) << 20);  // exactly the size is allowed
  EXPECT_NO_THROW(THtZIP::ZDecompress(bomb, out));
  EXPECT_EQ(out.size(), zeros.size());
  THtZIP::SetMaxDecompressedSize(saved);
}

TEST(Zip, RegisteredImplementationReceivesCalls) {
  struct Fake : TDefZipImplementation {
    int calls = 0;
    void ZCompress(const TBytes&, TBytes& Dest, bool) override {
      ++calls;
      Dest = {1, 2, 3};
    }
  };
  auto fake = std::make_shared<Fake>();
  THtZIP::RegisterImplementation(fake);
  TBytes out;
  THtZIP::ZCompress({9}, out);
  EXPECT_EQ(fake->calls, 1);
  EXPECT_EQ(out, (TBytes{1, 2, 3}));
  THtZIP::RegisterImplementation(nullptr);  // back to zlib
  THtZIP::ZCompress({9}, out);
  EXPECT_EQ(fake->calls, 1);
  EXPECT_EQ(out[0], 0x78);
}

TEST(ZStream, ConsumedPositionStopsAtTrailingBytes) {
  const TBytes in = SampleData(300000, 5);
  TBytes packed;
  THtZIP::ZCompress(in, packed, false);
  const std::string prefix = "HEAD";
  const std::string trailer = "TRAILING-DATA";
  std::istringstream src(prefix + ToStr(packed) + trailer);
  src.seekg(long(prefix.size()));
  TFixedZDecompressionStream z(src);
  std::string out(in.size() + 100, '\0');
  EXPECT_EQ(z.Read(out.data(), int64_t(out.size())), int64_t(in.size()));
  EXPECT_TRUE(z.Ended());
  EXPECT_EQ(z.ConsumedPosition(), int64_t(prefix.size() + packed.size()));
  std::string rest;
  std::getline(src, rest);
  EXPECT_EQ(rest, trailer);
}

TEST(ZStream, SeekSizeAndWrite) {
  const TBytes in = SampleData(100000, 9);
  TBytes packed;
  THtZIP::ZCompress(in, packed, true);
  std::istringstream src(ToStr(packed));
  TFixedZDecompressionStream z(src);

  EXPECT_EQ(z.Seek(50000, TSeekOrigin::soBeginning), 50000);
  uint8_t buf[10];
  ASSERT_EQ(z.Read(buf, 10), 10);
  EXPECT_TRUE(std::equal(buf, buf + 10, in.begin() + 50000));
  // Backwards: inflated again from the start.
  EXPECT_EQ(z.Seek(5, TSeekOrigin::soBeginning), 5);
  ASSERT_EQ(z.Read(buf, 10), 10);
  EXPECT_TRUE(std::equal(buf, buf + 10, in.begin() + 5));
  EXPECT_EQ(z.Seek(100, TSeekOrigin::soCurrent), 115);
  EXPECT_EQ(z.Size(), int64_t(in.size()));
  EXPECT_EQ(z.Position(), 115);  // Size() returns to where it was
  EXPECT_EQ(z.Seek(0, TSeekOrigin::soEnd), int64_t(in.size()));
  EXPECT_EQ(z.Seek(10, TSeekOrigin::soCurrent), int64_t(in.size()));  // nothing past the end
  EXPECT_EQ(z.Read(buf, 10), 0);

  for (auto bad : {std::pair<int64_t, TSeekOrigin>{-1, TSeekOrigin::soCurrent},
                   {-1, TSeekOrigin::soEnd},
                   {-1, TSeekOrigin::soBeginning}}) {
    try {
      z.Seek(bad.first, bad.second);
      ADD_FAILURE() << "seek accepted";
    } catch (const EZDecompressionError& e) {
      EXPECT_STREQ(e.what(), "Invalid ZStream operation!");
    }
  }
  try {
    z.Write(buf, 1);
  } catch (const EZDecompressionError& e) {
    EXPECT_STREQ(e.what(), "Invalid ZStream operation!");
  }
}

TEST(ZStream, TwoReadersShareOneSource) {
  const TBytes a = SampleData(150000, 11), b = SampleData(90000, 12);
  TBytes pa, pb;
  THtZIP::ZCompress(a, pa, true);
  THtZIP::ZCompress(b, pb, false);
  std::istringstream src(ToStr(pa) + ToStr(pb));
  TFixedZDecompressionStream za(src);
  src.seekg(long(pa.size()));
  TFixedZDecompressionStream zb(src);
  TBytes ra, rb;
  uint8_t buf[7000];
  for (;;) {
    const int64_t na = za.Read(buf, sizeof buf);
    ra.insert(ra.end(), buf, buf + na);
    const int64_t nb = zb.Read(buf, sizeof buf);
    rb.insert(rb.end(), buf, buf + nb);
    if (na == 0 && nb == 0) break;
  }
  EXPECT_TRUE(ra == a);
  EXPECT_TRUE(rb == b);
}

TEST(ZStream, SmallReadsDrainOutputHeldInsideZlib) {
  // Long runs: the whole input is consumed long before the output is written.
  TBytes in(300000, 0);
  for (size_t i = 0; i < in.size(); i += 50000) in[i] = uint8_t(i / 50000 + 1);
  for (int bits : {15, -15}) {
    const TBytes packed = Deflate(in, bits);
    ASSERT_LT(packed.size(), 2000u);
    std::istringstream src(ToStr(packed));
    TFixedZDecompressionStream z(src, bits);
    TBytes out;
    uint8_t buf[7];
    for (int64_t n; (n = z.Read(buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
    EXPECT_TRUE(z.Ended()) << bits;
    EXPECT_TRUE(out == in) << bits << " got " << out.size();
    // Truncated raw data: what is there comes out, the size agrees after seeking.
    std::istringstream cut(ToStr(packed).substr(0, packed.size() / 2));
    TFixedZDecompressionStream zc(cut, bits);
    const int64_t whole = zc.Seek(0, TSeekOrigin::soEnd);
    EXPECT_FALSE(zc.Ended());
    zc.Seek(whole / 2, TSeekOrigin::soBeginning);
    EXPECT_EQ(zc.Size(), whole) << bits;
  }
}

TEST(ZStream, RawDeflateAndGzipWindowBits) {
  const TBytes in = SampleData(70000, 13);
  for (int bits : {-15, 31}) {
    const TBytes packed = Deflate(in, bits);
    std::istringstream src(ToStr(packed));
    TFixedZDecompressionStream z(src, bits);
    std::string out(in.size() + 1, '\0');
    EXPECT_EQ(z.Read(out.data(), int64_t(out.size())), int64_t(in.size())) << bits;
    EXPECT_EQ(out.substr(0, in.size()), ToStr(in)) << bits;
  }
  std::istringstream src("");
  EXPECT_THROW(TFixedZDecompressionStream(src, 99), EZDecompressionError);
}

}  // namespace
}  // namespace ht
