// RC4 stream cipher.
//
// The state is a plain value owned by its caller; the keystream position (i, j)
// lives in it, so consecutive RC4Crypt calls continue one keystream.
// Decryption is the same operation as encryption.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/string.h"

namespace ht {

struct TRC4State {
  uint8_t S[256];
  uint32_t I;
  uint32_t J;
};

// Key schedule. keyLength must be at least 1 (EArgumentException otherwise).
void RC4Init(TRC4State& state, const uint8_t* key, size_t keyLength);
void RC4Init(TRC4State& state, const TBytes& key);
// XORs length bytes of buffer in place with the keystream.
void RC4Crypt(TRC4State& state, void* buffer, size_t length);
// RC4Crypt over the whole array in place.
void RC4CryptBytes(TRC4State& state, TBytes& bytes);

}  // namespace ht
