// MD5 message digest (RFC 1321).
//
// The context is a plain value on the caller's stack; the functions keep no
// shared state, so any number of threads may digest at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/string.h"

namespace ht {

struct TMD5Context {
  uint32_t State[4];   // A, B, C, D
  uint32_t Count[2];   // message length in bits, low word first
  uint8_t Buffer[64];  // the partial input block
};

using TMD5Digest = std::array<uint8_t, 16>;

// Starts a digest: the initial state words of RFC 1321, length and buffer zero.
void MD5Init(TMD5Context& context);
// Feeds count bytes.
void MD5Update(TMD5Context& context, const void* data, uint32_t count);
// Pads, appends the bit length, writes the digest (state words little-endian)
// and clears the context.
void MD5Final(TMD5Digest& digest, TMD5Context& context);

// The 16-byte digest of a whole byte array (of any length).
TBytes CalcMD5(const TBytes& data);
TBytes CalcMD5(std::string_view data);

}  // namespace ht
