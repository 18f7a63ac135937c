// Any bytes through the text decoders and back: no crash, and UTF-8 output is always valid;
// every road of the UTF-8 decoder gives what the scalar one gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ht::String s = ht::DecodeTextBytes(bytes);
  if (!ht::IsValidUtf8(ht::StringToUtf8(s))) std::abort();
  // Raw code units (unpaired surrogates included) must still encode to valid UTF-8.
  const ht::String units = ht::DecodeUtf16(bytes, false);
  if (!ht::IsValidUtf8(ht::StringToUtf8(units))) std::abort();
  ht::EncodeCodePage(s, 1251);
  std::vector<ht::Char> want(size), got(size);
  bool wantValid = true;
  const size_t wantN = ht::DecodeUtf8ToBy(ht::TUtf8Road::Scalar, bytes, want.data(), wantValid);
  for (ht::TUtf8Road road : {ht::TUtf8Road::Ssse3, ht::TUtf8Road::Avx2}) {
    bool valid = true;
    const size_t n = ht::DecodeUtf8ToBy(road, bytes, got.data(), valid);
    if (n != wantN || valid != wantValid ||
        !std::equal(want.begin(), want.begin() + n, got.begin()))
      std::abort();
  }
  return 0;
}
