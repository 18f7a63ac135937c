// Any bytes through the text decoders and back: no crash, and UTF-8 output is always valid.
#include <cstdint>
#include <cstdlib>
#include <string_view>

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
  return 0;
}
