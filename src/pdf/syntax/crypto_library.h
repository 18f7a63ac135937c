// The decryption library (OpenSSL's libcrypto), opened the first time an
// encrypted PDF is read (core/base/shared_library.h says why it is not linked).
#pragma once

#include <openssl/evp.h>

namespace ht {

struct TCryptoLibrary {
  decltype(&::EVP_md5) md5;
  decltype(&::EVP_sha1) sha1;
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_sha384) sha384;
  decltype(&::EVP_sha512) sha512;
  decltype(&::EVP_MD_get_size) md_get_size;
  decltype(&::EVP_Digest) digest;
  decltype(&::EVP_aes_128_cbc) aes_128_cbc;
  decltype(&::EVP_aes_192_cbc) aes_192_cbc;
  decltype(&::EVP_aes_256_cbc) aes_256_cbc;
  decltype(&::EVP_aes_128_ecb) aes_128_ecb;
  decltype(&::EVP_aes_192_ecb) aes_192_ecb;
  decltype(&::EVP_aes_256_ecb) aes_256_ecb;
  decltype(&::EVP_CIPHER_CTX_new) cipher_ctx_new;
  decltype(&::EVP_CIPHER_CTX_free) cipher_ctx_free;
  decltype(&::EVP_CIPHER_CTX_set_padding) cipher_ctx_set_padding;
  decltype(&::EVP_CipherInit_ex) cipher_init_ex;
  decltype(&::EVP_CipherUpdate) cipher_update;
  decltype(&::EVP_CipherFinal_ex) cipher_final_ex;
  decltype(&::EVP_DecryptInit_ex) decrypt_init_ex;
  decltype(&::EVP_DecryptUpdate) decrypt_update;
  decltype(&::EVP_DecryptFinal_ex) decrypt_final_ex;
  decltype(&::OPENSSL_cleanse) cleanse;
};

// The table, libcrypto opened on the first call; raises Exception ("The
// decryption library could not be loaded: ...") when it is missing.
const TCryptoLibrary& CryptoLibrary();

}  // namespace ht
