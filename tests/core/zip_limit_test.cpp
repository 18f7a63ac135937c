// Inflating with an output limit: the memory taken stays near the limit, also for a
// stream that would inflate far beyond it (a decompression bomb).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include "core/io/zip.h"
#include "test_util.h"

namespace ht {
namespace {

// A zlib stream of `size` zero bytes, compressed in pieces (no large input buffer).
TBytes ZerosStream(int64_t size) {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, 1), Z_OK);
  TBytes out;
  std::vector<uint8_t> zeros(1 << 20, 0), buf(1 << 16);
  for (int64_t left = size;;) {
    const int64_t piece = std::min<int64_t>(left, int64_t(zeros.size()));
    zs.next_in = zeros.data();
    zs.avail_in = uInt(piece);
    left -= piece;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int r;
    do {
      zs.next_out = buf.data();
      zs.avail_out = uInt(buf.size());
      r = deflate(&zs, flush);
      out.insert(out.end(), buf.data(), buf.data() + (buf.size() - zs.avail_out));
    } while (zs.avail_out == 0);
    if (flush == Z_FINISH && r == Z_STREAM_END) break;
  }
  deflateEnd(&zs);
  return out;
}

class ZipLimit : public testing::Test {
 protected:
  void SetUp() override { saved_ = THtZIP::MaxDecompressedSize(); }
  void TearDown() override { THtZIP::SetMaxDecompressedSize(saved_); }
  int64_t saved_ = 0;
};

TEST_F(ZipLimit, ResultNeverHoldsMoreThanTheLimit) {
  const TBytes bomb = ZerosStream(int64_t(40) << 20);
  for (const int64_t limit : {int64_t(0), int64_t(1), int64_t(3) << 20, (int64_t(16) << 20) + 5}) {
    THtZIP::SetMaxDecompressedSize(limit);
    TBytes out;
    EXPECT_THROW(THtZIP::ZDecompress(bomb, out), EZDecompressionError) << limit;
    // What was allocated for the result: at most one byte past the limit.
    EXPECT_LE(int64_t(out.capacity()), limit + 1) << limit;
  }
  THtZIP::SetMaxDecompressedSize(int64_t(40) << 20);  // exactly the size is allowed
  TBytes out;
  THtZIP::ZDecompress(bomb, out);
  EXPECT_EQ(out.size(), size_t(40) << 20);
}

TEST_F(ZipLimit, PeakMemoryStaysNearTheLimit) {
#ifdef HT_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#else
  constexpr int64_t kLimit = int64_t(128) << 20;
  const TBytes bomb = ZerosStream(int64_t(512) << 20);
  // A child of its own, so that its peak is this decompression's.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    THtZIP::SetMaxDecompressedSize(kLimit);
    TBytes out;
    try {
      THtZIP::ZDecompress(bomb, out);
      ::_exit(2);
    } catch (const EZDecompressionError&) {
    }
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    const int64_t grownMB = (after.ru_maxrss - before.ru_maxrss) / 1024;  // ru_maxrss is in KB
    ::_exit(grownMB < 160 ? 0 : 1);                                       // 128 MB and a little
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the peak grew well beyond the limit";
#endif
}

}  // namespace
}  // namespace ht
