/*
 * Checks MD5 and RC4 against known answers, then checks that feeding data in pieces gives the same
 * result as feeding it whole. Binary results are compared as lower-case hex text through HexOf,
 * while FromHex turns the RC4 hex keys into bytes. Contexts and cipher states are local to each
 * case, so no case depends on another.
 */
#include "core/encoding/md5.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/exception.h"
#include "core/encoding/rc4.h"
#include "test_util.h"

namespace ht {
namespace {

// Writes the high four bits first, so byte 0xD4 becomes "d4"; lower case matters because the
// expected strings are compared exactly.
std::string HexOf(const TBytes& b) {
  static const char* d = "0123456789abcdef";
  std::string r;
  for (uint8_t x : b) {
    r += d[x >> 4];
    r += d[x & 15];
  }
  return r;
}

// Reads two digits per byte. The test i + 1 < size drops an odd last digit, so "01020" gives 01
// 02, and empty text gives no bytes.
TBytes FromHex(const std::string& hex) {
  TBytes r;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    r.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return r;
}

TEST(MD5, Rfc1321TestSuite) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [in, digest] : cases) {
    EXPECT_EQ(HexOf(CalcMD5(TBytes(in.begin(), in.end()))), digest) << in;
    // The byte array and the string view overloads must agree on the same input.
    EXPECT_EQ(HexOf(CalcMD5(std::string_view(in))), digest) << in;
  }
}

TEST(MD5, ChunkedUpdatesEqualOneUpdate) {
  std::string data;
  for (int i = 0; i < 300; ++i) data.push_back(char(i * 7 + 3));
  // The lengths surround the 64-byte block and its padding: 55 bytes plus the 0x80 byte and the
  // 8-byte length fill one block exactly, while 56 bytes need a second one.
  for (size_t len : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 127u, 128u, 129u, 300u}) {
    const std::string_view in(data.data(), len);
    const TBytes whole = CalcMD5(in);
    for (size_t chunk : {1u, 3u, 63u, 64u, 65u}) {
      TMD5Context ctx;
      MD5Init(ctx);
      // The last piece is shortened to what remains: 65 bytes in chunks of 64 go in as 64 and 1.
      // For length 0 the loop does not run, so MD5Final follows MD5Init directly.
      for (size_t at = 0; at < len; at += chunk)
        MD5Update(ctx, in.data() + at, uint32_t(std::min(chunk, len - at)));
      TMD5Digest d;
      MD5Final(d, ctx);
      EXPECT_EQ(TBytes(d.begin(), d.end()), whole) << len << "/" << chunk;
      // The context is cleared after the digest is taken.
      EXPECT_EQ(ctx.State[0], 0u);
      EXPECT_EQ(ctx.Count[0], 0u);
    }
  }
}

// RFC 6229 keystreams (plaintext of zeros) at a few offsets.
TEST(RC4, Rfc6229Keystreams) {
  struct Case {
    const char* key;
    size_t offset;
    const char* stream;
  } cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
      {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
      {"0102030405060708", 16, "8263efdb45c4a18684ef87e6b19e5b09"},
      {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
      {"0102030405060708090a0b0c0d0e0f10", 240, "065902e4b620f6cc36c8589f66432f2b"},
      {"0102030405060708090a0b0c0d0e0f10", 256, "d39d566bc6bce3010768151549f3873f"},
      {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
  };
  for (const auto& c : cases) {
    TRC4State st;
    RC4Init(st, FromHex(c.key));
    // RC4 XORs data with its keystream, so encrypting zeros leaves the keystream itself. The 16
    // extra bytes are the ones compared: offset 240 encrypts 256 bytes and checks the last 16.
    TBytes zeros(c.offset + 16, 0);
    RC4CryptBytes(st, zeros);
    EXPECT_EQ(HexOf(TBytes(zeros.begin() + long(c.offset), zeros.end())), c.stream)
        << c.key << " @" << c.offset;
  }
}

TEST(RC4, TextVectorsAndContinuedKeystream) {
  const struct {
    std::string key, plain, cipher;
  } cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
  };
  for (const auto& c : cases) {
    TRC4State st;
    RC4Init(st, reinterpret_cast<const uint8_t*>(c.key.data()), c.key.size());
    TBytes data(c.plain.begin(), c.plain.end());
    // Encrypts in place, so from here data holds the cipher text that the second state turns back
    // into the plain text.
    RC4CryptBytes(st, data);
    EXPECT_EQ(HexOf(data), c.cipher) << c.key;
    // Decryption is the same operation; two calls continue one keystream.
    TRC4State st2;
    // A fresh state is needed because the first has already advanced through its keystream.
    RC4Init(st2, reinterpret_cast<const uint8_t*>(c.key.data()), c.key.size());
    // The split at 3 needs every plain text to have at least 3 bytes, or the unsigned size - 3
    // below would wrap. "pedia" is decrypted as 3 and then 2 bytes.
    RC4Crypt(st2, data.data(), 3);
    RC4Crypt(st2, data.data() + 3, data.size() - 3);
    EXPECT_EQ(std::string(data.begin(), data.end()), c.plain);
  }
}

TEST(RC4, EmptyKeyIsRefused) {
  TRC4State st;
  // RC4's key setup repeats the key bytes to fill its table, which is impossible with none, so an
  // exception is expected.
  EXPECT_THROW(RC4Init(st, TBytes{}), EArgumentException);
}

}  // namespace
}  // namespace ht
