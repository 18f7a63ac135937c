/*
 * Loads libcrypto at run time and resolves the OpenSSL digest and cipher functions into one table
 * of pointers. The first call of CryptoLibrary runs Open, and later calls return the same table.
 * It is handed out as a const reference, so callers share it without copying.
 */
#include "pdf/crypto_library.h"

#include "core/base/shared_library.h"

namespace ht {

namespace {

TCryptoLibrary Open() {
  constexpr std::string_view what = "The decryption library";
  void* lib = OpenSharedLibrary("libcrypto.so.3", what);
  TCryptoLibrary t{};
  BindSymbol(lib, t.md5, "EVP_md5", what);
  BindSymbol(lib, t.sha1, "EVP_sha1", what);
  BindSymbol(lib, t.sha256, "EVP_sha256", what);
  BindSymbol(lib, t.sha384, "EVP_sha384", what);
  BindSymbol(lib, t.sha512, "EVP_sha512", what);
  // OpenSSL 3 exports this name where 1.1 had EVP_MD_size, so the symbol and the library's file
  // name belong together.
  BindSymbol(lib, t.md_get_size, "EVP_MD_get_size", what);
  BindSymbol(lib, t.digest, "EVP_Digest", what);
  BindSymbol(lib, t.aes_128_cbc, "EVP_aes_128_cbc", what);
  BindSymbol(lib, t.aes_192_cbc, "EVP_aes_192_cbc", what);
  BindSymbol(lib, t.aes_256_cbc, "EVP_aes_256_cbc", what);
  BindSymbol(lib, t.aes_128_ecb, "EVP_aes_128_ecb", what);
  BindSymbol(lib, t.aes_192_ecb, "EVP_aes_192_ecb", what);
  BindSymbol(lib, t.aes_256_ecb, "EVP_aes_256_ecb", what);
  BindSymbol(lib, t.cipher_ctx_new, "EVP_CIPHER_CTX_new", what);
  BindSymbol(lib, t.cipher_ctx_free, "EVP_CIPHER_CTX_free", what);
  BindSymbol(lib, t.cipher_ctx_set_padding, "EVP_CIPHER_CTX_set_padding", what);
  BindSymbol(lib, t.cipher_init_ex, "EVP_CipherInit_ex", what);
  BindSymbol(lib, t.cipher_update, "EVP_CipherUpdate", what);
  BindSymbol(lib, t.cipher_final_ex, "EVP_CipherFinal_ex", what);
  BindSymbol(lib, t.decrypt_init_ex, "EVP_DecryptInit_ex", what);
  BindSymbol(lib, t.decrypt_update, "EVP_DecryptUpdate", what);
  BindSymbol(lib, t.decrypt_final_ex, "EVP_DecryptFinal_ex", what);
  BindSymbol(lib, t.cleanse, "OPENSSL_cleanse", what);
  return t;
}

}  // namespace

const TCryptoLibrary& CryptoLibrary() {
  // Initialized once even when threads race here; if Open throws, the next call tries again.
  static const TCryptoLibrary table = Open();
  return table;
}

}  // namespace ht
