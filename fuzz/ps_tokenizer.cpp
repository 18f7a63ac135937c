// Tokenizes arbitrary bytes, with and without skipping line ends, and reads a number
// at every position as cvi and cvr do.
#include <cstddef>
#include <cstdint>

#include "fonts/ps_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool skip : {false, true}) {
    ht::TPSTokenizer t(data, size);
    size_t last = 0;
    while (t.NextToken(skip)) {
      if (t.Position <= last && t.TokenCount > 1) __builtin_trap();  // every token moves on
      last = t.Position;
      if (t.Position > size) __builtin_trap();
    }
  }
  for (size_t at = 0; at < size && at < 64; ++at) {
    ht::TPSTokenizer t(data + at, size - at);
    t.ReadNumber();
  }
  return 0;
}
