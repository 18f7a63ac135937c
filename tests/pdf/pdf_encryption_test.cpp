// The cipher services of the security handler that Office Open XML decryption
// uses: the key Windows derives from a hash, and ECB decryption with it.
#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "pdf/syntax/pdf_encryption.h"

using namespace ht;

namespace {

std::string Bytes(int From, int Count) {
  std::string out;
  for (int i = 0; i < Count; ++i) out += char(From + i);
  return out;
}

std::string HexOf(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Expected keys computed by python3 hashlib: for MD5 and SHA-1 the first bytes of
// H(0x36 * 64 ^ hash) || H(0x5C * 64 ^ hash), for SHA-2 the first bytes of the hash.
TEST(PDFEncryption, KeyFromHashTable) {
  struct Case {
    int32_t HashAlg, CipherAlg;
    std::string Hash;
    const char* Key;
  };
  const Case cases[] = {
      {CALG_SHA1, CALG_AES_128, Bytes(1, 20), "4a977de3b534c09f5bb0d220691d91bc"},
      {CALG_SHA1, CALG_AES_192, Bytes(1, 20), "4a977de3b534c09f5bb0d220691d91bce8d4c7d1ff74bcfb"},
      {CALG_SHA1, CALG_AES_256, Bytes(1, 20),
       "4a977de3b534c09f5bb0d220691d91bce8d4c7d1ff74bcfb9ca60a4741859e10"},
      {CALG_SHA_256, CALG_AES_128, Bytes(0, 32), "000102030405060708090a0b0c0d0e0f"},
      {CALG_SHA_256, CALG_AES_256, Bytes(0, 32),
       "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},
      {CALG_MD5, CALG_AES_128, Bytes(0, 16), "a53d3f200c931a2bf97c23dfd362bcc3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.HashAlg) + " " + std::to_string(c.CipherAlg));
    EXPECT_EQ(HexOf(TPDFEncryption::DeriveKeyFromHash(c.Hash, c.HashAlg, c.CipherAlg)), c.Key);
  }
}

TEST(PDFEncryption, HashedKeyBadArguments) {
  std::string data(32, 'x');
  // Unknown identifiers: RC4 as the cipher, MD4 as the hash.
  EXPECT_THROW(TPDFEncryption::DecryptWithHashedKey("k", CALG_SHA1, 0x6801, data),
               EArgumentException);
  EXPECT_THROW(TPDFEncryption::DecryptWithHashedKey("k", 0x8002, CALG_AES_128, data),
               EArgumentException);
  try {
    TPDFEncryption::DecryptWithHashedKey("k", CALG_SHA1, 0x6801, data);
  } catch (const EArgumentException& e) {
    EXPECT_STREQ(e.what(), "Unsupported cipher algorithm 0x6801");
  }
  EXPECT_EQ(data, std::string(32, 'x'));
  // A hash value of another length than its algorithm's.
  EXPECT_THROW(TPDFEncryption::DeriveKeyFromHash(Bytes(0, 16), CALG_SHA1, CALG_AES_128),
               EArgumentException);
}

TEST(PDFEncryption, HashedKeyDecryptsWholeBlocks) {
  // Empty data stays empty; fewer than 16 bytes give nothing; 40 bytes give the
  // two whole blocks, each decrypted on its own (ECB: equal blocks decrypt equally).
  std::string empty;
  TPDFEncryption::DecryptWithHashedKey("secret", CALG_SHA1, CALG_AES_128, empty);
  EXPECT_EQ(empty, "");
  std::string shortData(15, 'a');
  TPDFEncryption::DecryptWithHashedKey("secret", CALG_SHA1, CALG_AES_128, shortData);
  EXPECT_EQ(shortData, "");
  std::string data = std::string(16, 'b') + std::string(16, 'b') + std::string(8, 'c');
  TPDFEncryption::DecryptWithHashedKey("secret", CALG_SHA_256, CALG_AES_256, data);
  ASSERT_EQ(data.size(), 32u);
  EXPECT_EQ(data.substr(0, 16), data.substr(16));
  EXPECT_NE(data.substr(0, 16), std::string(16, 'b'));
}

}  // namespace
