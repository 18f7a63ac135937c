/*
 * Computes MD5 digests incrementally. MD5Init sets the context, MD5Update gathers input into
 * 64-byte blocks and runs Transform on each full one, and MD5Final feeds the padding and length
 * through MD5Update before reading out the state. CalcMD5 runs this whole sequence for data
 * already in memory.
 */
#include "core/encoding/md5.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ht {

namespace {

// n must lie between 1 and 31, since a shift by 32 is undefined; the shift table holds 4 to 23.
inline uint32_t Rotl(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

// Assembled byte by byte, so the result depends neither on the host's byte order nor on the
// alignment of p.
inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Per-step shift amounts and the sine-derived constants T[i] = floor(2^32 * |sin(i + 1)|).
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void Transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLe32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    // Each group of 16 steps has its own mixing function and its own order of reading the message
    // words. In step 17, for example, g is (5 * 17 + 1) & 15 = 86 & 15 = 6.
    switch (i >> 4) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        g = (5 * i + 1) & 15;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) & 15;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) & 15;
        break;
    }
    const uint32_t t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + kSine[i] + x[g], kShift[i]);
    a = t;
  }
  // The block's result is added to the previous state, not stored over it, which chains the blocks
  // together.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(TMD5Context& context) {
  context.State[0] = 0x67452301;
  context.State[1] = 0xefcdab89;
  context.State[2] = 0x98badcfe;
  context.State[3] = 0x10325476;
  context.Count[0] = context.Count[1] = 0;
  std::memset(context.Buffer, 0, sizeof context.Buffer);
}

void MD5Update(TMD5Context& context, const void* data, uint32_t count) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  // The fill of Buffer is not stored separately but derived from the bit count, so Count and
  // Buffer must change together.
  uint32_t used = (context.Count[0] >> 3) & 63;
  const uint32_t bitsLow = count << 3;
  context.Count[0] += bitsLow;
  // A sum smaller than what was added means the low word wrapped, so one is carried. The three
  // bits lost by count << 3 are added next: for 0x20000000 bytes the low part is 0 and count >> 29
  // is 1.
  if (context.Count[0] < bitsLow) ++context.Count[1];
  context.Count[1] += count >> 29;

  if (used) {
    const uint32_t room = 64 - used;
    // Input that exactly fills the buffer does not return here: the block is transformed at once,
    // so a full buffer is never left waiting.
    if (count < room) {
      std::memcpy(context.Buffer + used, in, count);
      return;
    }
    std::memcpy(context.Buffer + used, in, room);
    Transform(context.State, context.Buffer);
    in += room;
    count -= room;
  }
  for (; count >= 64; in += 64, count -= 64) Transform(context.State, in);
  if (count) std::memcpy(context.Buffer, in, count);
}

void MD5Final(TMD5Digest& digest, TMD5Context& context) {
  // Saved before padding, because MD5Update counts the padding bytes as well.
  uint8_t length[8];
  for (int i = 0; i < 4; ++i) {
    length[i] = uint8_t(context.Count[0] >> (8 * i));
    length[4 + i] = uint8_t(context.Count[1] >> (8 * i));
  }
  // 0x80, then zeros up to 56 bytes modulo 64, then the 64-bit bit length.
  static const uint8_t kPadding[64] = {0x80};
  const uint32_t used = (context.Count[0] >> 3) & 63;
  // At least one byte is added: 3 used bytes get 53, reaching 56, while 60 get 60, reaching 120.
  // The 8 length bytes then complete the last block.
  MD5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  MD5Update(context, length, 8);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) digest[size_t(4 * i + k)] = uint8_t(context.State[i] >> (8 * k));
  // The context needs a new MD5Init before it can be used again.
  std::memset(&context, 0, sizeof context);
}

TBytes CalcMD5(std::string_view data) {
  TMD5Context context;
  MD5Init(context);
  // Fed in chunks so that inputs beyond 4 GiB are digested whole.
  constexpr size_t kChunk = size_t(1) << 30;
  // Empty data skips the loop and yields the digest of the empty message.
  for (size_t at = 0; at < data.size(); at += kChunk) {
    const size_t n = std::min(kChunk, data.size() - at);
    MD5Update(context, data.data() + at, uint32_t(n));
  }
  TMD5Digest digest;
  MD5Final(digest, context);
  return TBytes(digest.begin(), digest.end());
}

TBytes CalcMD5(const TBytes& data) {
  return CalcMD5(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace ht
