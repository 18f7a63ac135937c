// The standard security handler of PDF: the file key from the Encrypt
// dictionary and a password (RC4 40 to 128 bits, AES-128, AES-256 of revisions
// 5 and 6), password checks against U and O, and the decryption of strings and
// streams; and the AES and hash-to-key services the Office Open XML decryption
// shares. The key and the passwords stay in memory only; nothing here writes
// them anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/string.h"

namespace ht {

// Algorithm identifiers of the Windows cryptography API, as the encryption
// headers of Office Open XML files name their hash and cipher.
constexpr int32_t CALG_MD5 = 0x8003;
constexpr int32_t CALG_SHA1 = 0x8004;
constexpr int32_t CALG_SHA_256 = 0x800C;
constexpr int32_t CALG_SHA_384 = 0x800D;
constexpr int32_t CALG_SHA_512 = 0x800E;
constexpr int32_t CALG_AES_128 = 0x660E;
constexpr int32_t CALG_AES_192 = 0x660F;
constexpr int32_t CALG_AES_256 = 0x6610;

// What the handler needs of the Encrypt dictionary. The methods are the CFM
// of the crypt filters that StmF and StrF name: "V2", "AESV2", "AESV3", "None"
// (Identity, or no method), or anything else (unsupported).
struct TPDFEncryptParams {
  int32_t V = 0;
  int32_t R = 0;
  int32_t Length = 40;
  int64_t P = 0;
  bool EncryptMetadata = true;
  std::string O, U, OE, UE;
  std::string StmMethod, StrMethod;
};

class TPDFEncryption {
 public:
  // DocumentID is the trailer's ID bytes. No key yet.
  TPDFEncryption(TPDFEncryptParams Params, std::string DocumentID);
  ~TPDFEncryption();
  TPDFEncryption(const TPDFEncryption&) = delete;
  TPDFEncryption& operator=(const TPDFEncryption&) = delete;

  // Sets the file key when Password (as the user types it) is the user or the
  // owner password; false, and no key, when it is neither. Raises
  // EHtOfficeFileEncrypted "Unsupported PDF encryption" for a revision it cannot check.
  bool Authenticate(const String& Password);

  // Decrypts the bytes of a string or stream of the given object in place.
  // Raises EHtOfficeFileEncrypted "Unsupported PDF encryption" for a method it cannot handle.
  void Decrypt(std::string& Data, int32_t ObjNum, int32_t Gen, bool IsString);

  // AES in CBC mode; the key size picks AES-128, -192 or -256 (any other size).
  // IVInData: the first 16 bytes of Data are the vector (a zero vector when Data
  // is shorter). Encrypting adds no padding (Data must be whole blocks); decrypting
  // removes valid PKCS#7 padding, keeps the bytes when it is not valid and drops
  // a partial last block.
  static void AESCrypt(std::string_view Key, std::string& Data, bool IVInData, bool Encrypt);
  // Hashes Key with HashAlg, derives a key of CipherAlg from the hash
  // (DeriveKeyFromHash) and decrypts Data in place with AES in ECB mode without
  // padding. Only whole 16-byte blocks are decrypted; a shorter last piece is
  // dropped. Raises EArgumentException for an identifier it does not know.
  static void DecryptWithHashedKey(std::string_view Key, int32_t HashAlg, int32_t CipherAlg,
                                   std::string& Data);
  // The key Windows' CryptDeriveKey makes of a hash value (default key size, no
  // flags): for a SHA-2 hash its first bytes; for MD5 and SHA-1 the first bytes
  // of H(0x36-block ^ Hash) followed by H(0x5C-block ^ Hash), each block 64 bytes
  // long. Raises EArgumentException for an identifier it does not know, or a hash
  // whose length does not fit HashAlg.
  static std::string DeriveKeyFromHash(std::string_view Hash, int32_t HashAlg, int32_t CipherAlg);
  // Algorithm 2.B of ISO 32000-2: the hash of revision 6 for Password (UTF-8 after
  // SASLprep), Salt and the 48 bytes of U for an owner check (else empty).
  static std::string IterateHash(std::string_view Password, std::string_view Salt,
                                 std::string_view UData);
  // The bytes of a password for the revision: the low byte of each character up to
  // revision 4; UTF-8 (SASLprep'd for revision 6), at most 127 bytes, above.
  static std::string PasswordBytes(const String& Password, int32_t Revision);

  const std::string& Key() const { return key_; }
  bool HasKey() const { return !key_.empty(); }
  // The metadata stream stays in the clear (EncryptMetadata false).
  bool CleartextMetadata() const { return !EncryptMetadata; }

  int32_t V = 0;
  int32_t R = 0;
  int32_t Length = 40;
  int64_t P = 0;
  bool EncryptMetadata = true;

 private:
  std::string UserKey(std::string_view Password) const;  // revisions 2 to 4
  bool CheckUserKey(const std::string& Key) const;
  std::string Method(bool IsString) const;  // "", "V2", "AESV2", "AESV3", "None", or another name

  std::string documentID_, o_, u_, oe_, ue_;
  std::string stmMethod_, strMethod_;
  std::string key_;
};

}  // namespace ht
