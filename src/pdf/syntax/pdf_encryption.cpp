/*
 * Implements the password check and the decryption of PDF's standard security handler, along with
 * AES decryption under a key derived from a hash through Windows algorithm identifiers.
 * Authenticate has to succeed first: it tries a password as the user password, then as the owner
 * password, and leaves the file key in key_. Decrypt then uses that key, directly for AESV3, or
 * mixed with the object and generation number for V2 and AESV2. DecryptWithHashedKey takes its key
 * from the caller and does not touch key_. The helpers at the top wrap the hash and cipher calls,
 * which go through CryptoLibrary(), except MD5 and RC4 for the PDF keys.
 */
#include "pdf/syntax/pdf_encryption.h"

#include <unicode/usprep.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "canvas/document_converter.h"
#include "core/base/exception.h"
#include "core/encoding/md5.h"
#include "core/encoding/rc4.h"
#include "pdf/syntax/crypto_library.h"

namespace ht {

namespace {

// The 32-byte password padding of the standard handler.
constexpr unsigned char kPadding[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Gives exactly 32 bytes: a longer password is cut, a shorter one is filled from the start of the
// padding. "abc" becomes its 3 bytes plus the first 29 of kPadding, and an empty password becomes
// the whole of kPadding.
std::string Padded(std::string_view Password) {
  std::string out(Password.substr(0, 32));
  out.append(reinterpret_cast<const char*>(kPadding), 32 - out.size());
  return out;
}

std::string Md5(std::string_view Data) {
  const TBytes d = CalcMD5(Data);
  return std::string(d.begin(), d.end());
}

// RC4 is its own inverse, so this one function both encrypts and decrypts. The state is set up
// anew per call, so the keystream restarts each time.
std::string Rc4(std::string_view Key, std::string Data) {
  TRC4State s;
  RC4Init(s, reinterpret_cast<const uint8_t*>(Key.data()), Key.size());
  RC4Crypt(s, Data.data(), Data.size());
  return Data;
}

std::string Sha(int Bits, std::string_view Data) {
  const EVP_MD* md = Bits == 256 ? CryptoLibrary().sha256() : Bits == 384 ? CryptoLibrary().sha384() : CryptoLibrary().sha512();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  CryptoLibrary().digest(Data.data(), Data.size(), out, &n, md, nullptr);
  return std::string(reinterpret_cast<char*>(out), n);
}

// Ties the context to a scope, so that early returns and exceptions free it too.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = CryptoLibrary().cipher_ctx_new();
  ~CipherCtx() { CryptoLibrary().cipher_ctx_free(ctx); }
};

// AES-CBC over whole blocks without padding; a partial last block is left out.
std::string AesRaw(std::string_view Key, const unsigned char* IV, std::string_view Data,
                   bool Encrypt) {
  const EVP_CIPHER* cipher = Key.size() == 16   ? CryptoLibrary().aes_128_cbc()
                             : Key.size() == 24 ? CryptoLibrary().aes_192_cbc()
                                                : CryptoLibrary().aes_256_cbc();
  std::string key(Key);
  // A key that is not 16 or 24 bytes long is brought to the 32 bytes AES-256 reads, zero-filled or
  // cut, so the cipher never reads past the string.
  key.resize(Key.size() == 16 || Key.size() == 24 ? Key.size() : 32, '\0');
  // For 37 bytes of input, whole is 32 and the last 5 are ignored. The output buffer has one spare
  // block because the cipher calls may need room beyond the input length.
  const size_t whole = Data.size() / 16 * 16;
  std::string out(whole + 16, '\0');
  CipherCtx c;
  int n = 0, m = 0;
  if (c.ctx == nullptr ||
      CryptoLibrary().cipher_init_ex(c.ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                        IV, Encrypt ? 1 : 0) != 1)
    return {};
  // With padding on, encryption would append an extra block, which would change the last byte
  // IterateHash tests, and decryption would fail on data without valid padding. AESCrypt strips
  // padding itself.
  CryptoLibrary().cipher_ctx_set_padding(c.ctx, 0);
  CryptoLibrary().cipher_update(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                   reinterpret_cast<const unsigned char*>(Data.data()), int(whole));
  CryptoLibrary().cipher_final_ex(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &m);
  out.resize(size_t(n + m));
  CryptoLibrary().cleanse(key.data(), key.size());
  return out;
}

// The digest of a Windows hash identifier; null for one not known here.
const EVP_MD* HashOf(int32_t HashAlg) {
  switch (HashAlg) {
    case CALG_MD5:
      return CryptoLibrary().md5();
    case CALG_SHA1:
      return CryptoLibrary().sha1();
    case CALG_SHA_256:
      return CryptoLibrary().sha256();
    case CALG_SHA_384:
      return CryptoLibrary().sha384();
    case CALG_SHA_512:
      return CryptoLibrary().sha512();
    default:
      return nullptr;
  }
}

std::string HexId(int32_t Id) {
  char out[16];
  std::snprintf(out, sizeof out, "0x%04X", unsigned(uint32_t(Id)));
  return out;
}

const EVP_MD* CheckedHash(int32_t HashAlg) {
  const EVP_MD* md = HashOf(HashAlg);
  if (md == nullptr) throw EArgumentException("Unsupported hash algorithm " + HexId(HashAlg));
  return md;
}

// The ECB cipher and key length of a Windows AES identifier.
const EVP_CIPHER* CheckedCipher(int32_t CipherAlg, size_t& KeyBytes) {
  switch (CipherAlg) {
    case CALG_AES_128:
      KeyBytes = 16;
      return CryptoLibrary().aes_128_ecb();
    case CALG_AES_192:
      KeyBytes = 24;
      return CryptoLibrary().aes_192_ecb();
    case CALG_AES_256:
      KeyBytes = 32;
      return CryptoLibrary().aes_256_ecb();
    default:
      throw EArgumentException("Unsupported cipher algorithm " + HexId(CipherAlg));
  }
}

std::string Digest(const EVP_MD* Md, std::string_view Data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (CryptoLibrary().digest(Data.data(), Data.size(), out, &n, Md, nullptr) != 1)
    throw EInvalidOperation("Hashing failed");
  return std::string(reinterpret_cast<char*>(out), n);
}

}  // namespace

// Params is taken by value and its strings are moved into the members. V 1 and 2 have no crypt
// filters, so whatever method names came in are replaced by RC4 ("V2") for both streams and
// strings.
TPDFEncryption::TPDFEncryption(TPDFEncryptParams Params, std::string DocumentID)
    : V(Params.V),
      R(Params.R),
      Length(Params.Length),
      P(Params.P),
      EncryptMetadata(Params.EncryptMetadata),
      documentID_(std::move(DocumentID)),
      o_(std::move(Params.O)),
      u_(std::move(Params.U)),
      oe_(std::move(Params.OE)),
      ue_(std::move(Params.UE)),
      stmMethod_(std::move(Params.StmMethod)),
      strMethod_(std::move(Params.StrMethod)) {
  if (V == 1 || V == 2) stmMethod_ = strMethod_ = "V2";
}

TPDFEncryption::~TPDFEncryption() {
  CryptoLibrary().cleanse(key_.data(), key_.size());
}

// Below revision 5 each UTF-16 unit gives its low byte, so U+00E9 becomes E9. From revision 5 on
// the password is UTF-8 of at most 127 bytes, and from revision 6 it goes through SASLprep first.
std::string TPDFEncryption::PasswordBytes(const String& Password, int32_t Revision) {
  std::string out;
  if (Revision < 5) {
    for (char16_t c : Password) out += char(c & 0xFF);
    return out;
  }
  // Starts as the raw password and is replaced only when preparation succeeds, so a missing
  // profile, a prohibited character or a result too long for the buffer falls back to the
  // unprepared text.
  String prepared = Password;
  if (Revision >= 6 && !Password.empty()) {
    UErrorCode err = U_ZERO_ERROR;
    UStringPrepProfile* profile = usprep_openByType(USPREP_RFC4013_SASLPREP, &err);
    if (U_SUCCESS(err)) {
      std::u16string dest(Password.size() * 4 + 16, u'\0');
      const int32_t n =
          usprep_prepare(profile, reinterpret_cast<const UChar*>(Password.data()),
                         int32_t(Password.size()), reinterpret_cast<UChar*>(dest.data()),
                         int32_t(dest.size()), USPREP_ALLOW_UNASSIGNED, nullptr, &err);
      if (U_SUCCESS(err)) prepared.assign(dest.data(), size_t(n));
    }
    if (profile) usprep_close(profile);
  }
  out = StringToUtf8(prepared);
  if (out.size() > 127) out.resize(127);
  return out;
}

// The hardened hash of revision 6. UData is empty for the user password and the first 48 bytes of
// U for the owner password.
std::string TPDFEncryption::IterateHash(std::string_view Password, std::string_view Salt,
                                        std::string_view UData) {
  std::string k = Sha(256, std::string(Password) + std::string(Salt) + std::string(UData));
  for (int round = 1;; ++round) {
    std::string k1;
    const std::string block = std::string(Password) + k + std::string(UData);
    k1.reserve(block.size() * 64);
    // Repeating the block 64 times makes the length a multiple of 16 whatever the password length,
    // so AesRaw drops nothing. The first 16 bytes of k are the AES key and the next 16 the IV; k
    // has at least 32 bytes in every round.
    for (int i = 0; i < 64; ++i) k1 += block;
    const std::string e = AesRaw(std::string_view(k).substr(0, 16),
                                 reinterpret_cast<const unsigned char*>(k.data()) + 16, k1, true);
    if (e.size() < 16) return k.substr(0, 32);
    // The first 16 bytes of e, read as a big-endian number, select the next hash by their
    // remainder modulo 3. Since 256 leaves remainder 1 when divided by 3, summing the bytes gives
    // the same remainder without big-number arithmetic.
    int sum = 0;
    for (int i = 0; i < 16; ++i) sum += uint8_t(e[i]);
    k = Sha(sum % 3 == 0 ? 256 : sum % 3 == 1 ? 384 : 512, e);
    // At least 64 rounds run. At round 64 the last byte of e must be 32 or less to stop, at round
    // 65 it must be 33 or less, and so on. By round 287 the limit is 255, so the loop always ends.
    if (round >= 64 && uint8_t(e.back()) <= round - 32) break;
  }
  return k.substr(0, 32);
}

void TPDFEncryption::AESCrypt(std::string_view Key, std::string& Data, bool IVInData,
                              bool Encrypt) {
  unsigned char iv[16] = {};
  std::string_view body = Data;
  // The IV is the first 16 bytes and is not part of the result. Shorter data holds no whole block,
  // so it comes out empty.
  if (IVInData && Data.size() >= 16) {
    std::copy(Data.begin(), Data.begin() + 16, iv);
    body.remove_prefix(16);
  }
  std::string out = AesRaw(Key, iv, body, Encrypt);
  if (!Encrypt && !out.empty()) {
    const unsigned pad = uint8_t(out.back());
    // Padding is removed only if its last byte is 1 to 16 and that many trailing bytes all carry
    // the same value; otherwise the output stays as decrypted. Sixteen bytes of 0x10 leave an
    // empty result.
    bool valid = pad >= 1 && pad <= 16 && pad <= out.size();
    for (unsigned i = 1; valid && i <= pad; ++i) valid = uint8_t(out[out.size() - i]) == pad;
    if (valid) out.resize(out.size() - pad);
  }
  Data = std::move(out);
}

std::string TPDFEncryption::DeriveKeyFromHash(std::string_view Hash, int32_t HashAlg,
                                              int32_t CipherAlg) {
  const EVP_MD* md = CheckedHash(HashAlg);
  size_t n = 0;
  CheckedCipher(CipherAlg, n);
  // Hash comes from the caller. A length that differs from the algorithm's digest size is refused,
  // since the key would be built from the wrong bytes.
  if (Hash.size() != size_t(CryptoLibrary().md_get_size(md)))
    throw EArgumentException("The hash value does not fit hash algorithm " + HexId(HashAlg));
  // A SHA-2 digest has at least 32 bytes, enough for the longest AES key, so its beginning is the
  // key.
  if (HashAlg == CALG_SHA_256 || HashAlg == CALG_SHA_384 || HashAlg == CALG_SHA_512)
    return std::string(Hash.substr(0, n));
  // MD5 and SHA-1 give only 16 and 20 bytes, so two digests are joined, over 64-byte blocks of
  // 0x36 and 0x5C with the hash XORed into their start. The resulting 32 or 40 bytes cover any AES
  // key length.
  std::string inner(64, '\x36'), outer(64, '\x5C');
  for (size_t i = 0; i < Hash.size(); ++i) {
    inner[i] = char(inner[i] ^ Hash[i]);
    outer[i] = char(outer[i] ^ Hash[i]);
  }
  std::string key = Digest(md, inner) + Digest(md, outer);
  CryptoLibrary().cleanse(inner.data(), inner.size());
  CryptoLibrary().cleanse(outer.data(), outer.size());
  key.resize(n);
  return key;
}

void TPDFEncryption::DecryptWithHashedKey(std::string_view Key, int32_t HashAlg, int32_t CipherAlg,
                                          std::string& Data) {
  const EVP_MD* md = CheckedHash(HashAlg);
  size_t n = 0;
  const EVP_CIPHER* cipher = CheckedCipher(CipherAlg, n);
  std::string hash = Digest(md, Key);
  std::string key = DeriveKeyFromHash(hash, HashAlg, CipherAlg);
  CryptoLibrary().cleanse(hash.data(), hash.size());
  // ECB without padding: every whole block decrypts on its own; a shorter last
  // piece cannot, so it gives no bytes.
  const size_t whole = Data.size() / 16 * 16;
  std::string out(whole + 16, '\0');
  CipherCtx c;
  bool ok = c.ctx != nullptr &&
            CryptoLibrary().decrypt_init_ex(c.ctx, cipher, nullptr,
                               reinterpret_cast<const unsigned char*>(key.data()), nullptr) == 1 &&
            CryptoLibrary().cipher_ctx_set_padding(c.ctx, 0) == 1;
  // The context has its own key schedule after initialisation, so the key string can be wiped
  // before any data is decrypted.
  CryptoLibrary().cleanse(key.data(), key.size());
  size_t done = 0, produced = 0;
  constexpr size_t kChunk = size_t(1) << 30;  // the cipher call takes an int length
  while (ok && done < whole) {
    // kChunk is a multiple of 16, so every call ends on a block boundary; 2.5 GiB takes three
    // calls.
    const size_t part = std::min(kChunk, whole - done);
    int n = 0;
    ok = CryptoLibrary().decrypt_update(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + produced, &n,
                           reinterpret_cast<const unsigned char*>(Data.data()) + done,
                           int(part)) == 1;
    done += part;
    produced += size_t(n);
  }
  int last = 0;
  ok = ok && CryptoLibrary().decrypt_final_ex(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + produced,
                                 &last) == 1;
  // Thrown before Data is assigned, so on failure the caller still has the encrypted bytes.
  if (!ok) throw EInvalidOperation("AES decryption failed");
  out.resize(produced + size_t(last));
  Data = std::move(out);
}

std::string TPDFEncryption::UserKey(std::string_view Password) const {
  // The key length in bytes: 5 for V 1 or R 2, else Length / 8 kept within 5 to 16, so 128 gives
  // 16 and 0 gives 5. AESV2 needs AES-128, so it gets 16 whatever Length says.
  int n = V == 1 || R == 2 ? 5 : std::clamp(Length / 8, 5, 16);
  if (V >= 4 && stmMethod_ == "AESV2") n = 16;
  std::string buf = Padded(Password);
  std::string o = o_.substr(0, 32);
  o.resize(32, '\0');
  buf += o;
  // The low 32 bits of P, least significant byte first: -4 adds FC FF FF FF. The order of all the
  // parts in buf is fixed by the format; changing it gives another key.
  for (int i = 0; i < 4; ++i) buf += char((uint64_t(P) >> (8 * i)) & 0xFF);
  buf += documentID_.substr(0, 16);
  if (R >= 4 && !EncryptMetadata) buf += std::string(4, '\xFF');
  std::string k = Md5(buf);
  if (R >= 3) {
    for (int i = 0; i < 50; ++i) k = Md5(std::string_view(k).substr(0, size_t(n)));
  }
  return k.substr(0, size_t(n));
}

bool TPDFEncryption::CheckUserKey(const std::string& Key) const {
  if (R == 2)
    return u_.size() >= 32 &&
           Rc4(Key, std::string(reinterpret_cast<const char*>(kPadding), 32)) == u_.substr(0, 32);
  // From revision 3 on, U is checked through the digest of the padding and document ID, encrypted
  // 20 times: once with the key and 19 times with each key byte XORed with 1 to 19. Only 16 bytes
  // are compared, as the rest of U is filler.
  std::string x = Rc4(Key, Md5(std::string(reinterpret_cast<const char*>(kPadding), 32) +
                               documentID_.substr(0, 16)));
  for (int i = 1; i <= 19; ++i) {
    std::string k = Key;
    for (char& c : k) c = char(c ^ i);
    x = Rc4(k, x);
  }
  return u_.size() >= 16 && x == u_.substr(0, 16);
}

bool TPDFEncryption::Authenticate(const String& Password) {
  // The old key is wiped before the new attempt, so after a failed one key_ is empty and Decrypt
  // raises for an encrypted method instead of using a stale key.
  CryptoLibrary().cleanse(key_.data(), key_.size());
  key_.clear();
  const std::string pw = PasswordBytes(Password, R);
  if (R >= 2 && R <= 4) {
    std::string key = UserKey(pw);
    if (CheckUserKey(key)) {
      key_ = std::move(key);
      return true;
    }
    // The owner password gives the key that decrypts O to the user password.
    std::string ok = Md5(Padded(pw));
    const size_t n = key.size();
    if (R >= 3) {
      for (int i = 0; i < 50; ++i) ok = Md5(std::string_view(ok).substr(0, n));
    }
    ok.resize(n);
    std::string user = o_.substr(0, 32);
    if (R == 2) {
      user = Rc4(ok, user);
    } else {
      // Undoes the 20 RC4 passes over O; at i = 0 the key is used unchanged.
      for (int i = 19; i >= 0; --i) {
        std::string k = ok;
        for (char& c : k) c = char(c ^ i);
        user = Rc4(k, user);
      }
    }
    // The recovered password is already padded to 32 bytes, and Padded leaves it so. Checking it
    // as a user password is what proves the owner password right.
    key = UserKey(user);
    CryptoLibrary().cleanse(user.data(), user.size());
    if (!CheckUserKey(key)) return false;
    key_ = std::move(key);
    return true;
  }
  if (R == 5 || R == 6) {
    // U and O each hold a 32-byte hash, an 8-byte validation salt and an 8-byte key salt, so 48
    // bytes are needed.
    if (u_.size() < 48 || o_.size() < 48) return false;
    auto hash = [&](std::string_view Salt, std::string_view UData) {
      return R == 5 ? Sha(256, pw + std::string(Salt) + std::string(UData))
                    : IterateHash(pw, Salt, UData);
    };
    const unsigned char zero[16] = {};
    const std::string_view u(u_), o(o_), u48 = u.substr(0, 48);
    if (hash(u.substr(32, 8), {}) == u.substr(0, 32)) {
      // The validation salt only confirms the password. The key salt gives a second hash, which
      // decrypts UE to the file key, with a zero IV and no padding. A UE shorter than 32 bytes
      // gives a shorter key and so false.
      key_ = AesRaw(hash(u.substr(40, 8), {}), zero, std::string_view(ue_).substr(0, 32), false);
      return key_.size() == 32;
    }
    if (hash(o.substr(32, 8), u48) == o.substr(0, 32)) {
      key_ = AesRaw(hash(o.substr(40, 8), u48), zero, std::string_view(oe_).substr(0, 32), false);
      return key_.size() == 32;
    }
    return false;
  }
  // An unknown revision raises instead of returning false, so it is not mistaken for a wrong
  // password.
  throw EHtOfficeFileEncrypted("Unsupported PDF encryption");
}

std::string TPDFEncryption::Method(bool IsString) const {
  return IsString ? strMethod_ : stmMethod_;
}

// Changes Data in place. "None" leaves it as it is; a method that does not fit V, or a call
// without a key, raises.
void TPDFEncryption::Decrypt(std::string& Data, int32_t ObjNum, int32_t Gen, bool IsString) {
  const std::string method = Method(IsString);
  if (method == "None") return;
  if (method == "AESV3" && V == 5 && key_.size() == 32) {
    AESCrypt(key_, Data, true, false);
    return;
  }
  if ((method == "V2" || method == "AESV2") && !key_.empty() && V >= 1 && V <= 4) {
    // Object 300, generation 0 appends 2C 01 00 00 00. The same numbers the object was encrypted
    // under must be passed, or the result is garbage without an error.
    std::string k = key_;
    k += char(ObjNum & 0xFF);
    k += char((ObjNum >> 8) & 0xFF);
    k += char((ObjNum >> 16) & 0xFF);
    k += char(Gen & 0xFF);
    k += char((Gen >> 8) & 0xFF);
    if (method == "AESV2") k += "sAlT";
    // The object key is 5 bytes longer than the file key, up to 16: a 5-byte key gives 10 bytes, a
    // 16-byte key stays at 16.
    std::string objectKey = Md5(k).substr(0, std::min<size_t>(key_.size() + 5, 16));
    if (method == "V2") {
      Data = Rc4(objectKey, std::move(Data));
    } else {
      AESCrypt(objectKey, Data, true, false);
    }
    CryptoLibrary().cleanse(k.data(), k.size());
    CryptoLibrary().cleanse(objectKey.data(), objectKey.size());
    return;
  }
  throw EHtOfficeFileEncrypted("Unsupported PDF encryption");
}

}  // namespace ht
