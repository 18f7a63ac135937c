/*
 * Implements RC4 over a 256-byte permutation held in the caller's state. RC4Init must come before
 * RC4Crypt, and each byte processed advances the state, so decryption must start from a freshly
 * initialised one.
 */
#include "core/encoding/rc4.h"

#include <utility>

#include "core/base/exception.h"

namespace ht {

void RC4Init(TRC4State& state, const uint8_t* key, size_t keyLength) {
  if (!key || keyLength == 0) throw EArgumentException("RC4 key must not be empty");
  for (int k = 0; k < 256; ++k) state.S[k] = uint8_t(k);
  uint8_t j = 0;
  for (size_t k = 0; k < 256; ++k) {
    // A short key repeats through the modulo, and the cast wraps j at 256.
    j = uint8_t(j + state.S[k] + key[k % keyLength]);
    std::swap(state.S[k], state.S[j]);
  }
  state.I = 0;
  state.J = 0;
}

void RC4Init(TRC4State& state, const TBytes& key) {
  RC4Init(state, key.data(), key.size());
}

void RC4Crypt(TRC4State& state, void* buffer, size_t length) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  uint8_t i = uint8_t(state.I), j = uint8_t(state.J);
  for (size_t n = 0; n < length; ++n) {
    i = uint8_t(i + 1);
    j = uint8_t(j + state.S[i]);
    std::swap(state.S[i], state.S[j]);
    // The index wraps too: 200 + 100 selects entry 44.
    p[n] ^= state.S[uint8_t(state.S[i] + state.S[j])];
  }
  state.I = i;
  state.J = j;
}

void RC4CryptBytes(TRC4State& state, TBytes& bytes) {
  RC4Crypt(state, bytes.data(), bytes.size());
}

}  // namespace ht
