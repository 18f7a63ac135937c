/*
 * Binds the libcrypto functions that PDF decryption calls at run time, by passing pairs of
 * TCryptoLibrary pointer and symbol name to OpenSharedLibraryTable and keeping the filled table
 * until the program ends.
 */
#include "pdf/syntax/crypto_library.h"

#include "core/base/shared_library.h"

namespace ht {

const TCryptoLibrary& CryptoLibrary() {
  using T = TCryptoLibrary;
  // A local static is initialised once, even when threads race for the first call; if the
  // initialiser throws, the next call tries again. A pointer added to TCryptoLibrary needs its
  // pair here.
  static const T table = OpenSharedLibraryTable<T>("libcrypto.so.3", "The decryption library", {
      {&T::md5, "EVP_md5"},
      {&T::sha1, "EVP_sha1"},
      {&T::sha256, "EVP_sha256"},
      {&T::sha384, "EVP_sha384"},
      {&T::sha512, "EVP_sha512"},
      {&T::md_get_size, "EVP_MD_get_size"},
      {&T::digest, "EVP_Digest"},
      {&T::aes_128_cbc, "EVP_aes_128_cbc"},
      {&T::aes_192_cbc, "EVP_aes_192_cbc"},
      {&T::aes_256_cbc, "EVP_aes_256_cbc"},
      {&T::aes_128_ecb, "EVP_aes_128_ecb"},
      {&T::aes_192_ecb, "EVP_aes_192_ecb"},
      {&T::aes_256_ecb, "EVP_aes_256_ecb"},
      {&T::cipher_ctx_new, "EVP_CIPHER_CTX_new"},
      {&T::cipher_ctx_free, "EVP_CIPHER_CTX_free"},
      {&T::cipher_ctx_set_padding, "EVP_CIPHER_CTX_set_padding"},
      {&T::cipher_init_ex, "EVP_CipherInit_ex"},
      {&T::cipher_update, "EVP_CipherUpdate"},
      {&T::cipher_final_ex, "EVP_CipherFinal_ex"},
      {&T::decrypt_init_ex, "EVP_DecryptInit_ex"},
      {&T::decrypt_update, "EVP_DecryptUpdate"},
      {&T::decrypt_final_ex, "EVP_DecryptFinal_ex"},
      {&T::cleanse, "OPENSSL_cleanse"},
  });
  return table;
}

}  // namespace ht
