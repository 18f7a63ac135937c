// Any bytes through the Base64 and URL decoders, the date-mask parser and the
// text-file decoder: no crash, no read outside the input, and the round trips hold.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/date_parse.h"
#include "core/base/exception.h"
#include "core/encoding/base64.h"
#include "core/encoding/text_bytes.h"
#include "core/encoding/url.h"
#include "core/io/files.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The same input as raw UTF-16 code units (unpaired surrogates included).
  ht::String units(size / 2, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) units[i / 2] = char16_t(data[i] | (data[i + 1] << 8));

  // Base64: decoding anything is safe; encode-decode returns the bytes.
  ht::Base64DecodeBytes(bytes);
  ht::Base64DecodetoBytes(units);
  ht::Base64DecodetoStr(units);
  const ht::String enc = ht::BytesToBase64NoWrap(bytes);
  Check(enc == ht::base64_detail::EncodeScalar(bytes));
  const ht::TBytes back = ht::Base64DecodetoBytes(ht::BytesToBase64(bytes));
  Check(std::string_view(reinterpret_cast<const char*>(back.data()), back.size()) == bytes);

  // URL: decoding anything is safe and gives valid text; encode-decode returns
  // well-formed text unchanged.
  Check(ht::IsValidUtf8(ht::StringToUtf8(ht::URLDecode(units))));
  ht::URLDecode(ht::Utf8ToString(bytes));
  const ht::String text = ht::Utf8ToString(bytes);
  Check(ht::URLDecode(ht::HtEncodeUrl(text)) == text);
  ht::HtEncodeUrl(units);

  // The table encoder equals the general one on any code units.
  const ht::TBytes u8 = ht::StrToUTF8Bytes(units);
  Check(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()) ==
        ht::StringToUtf8(units));

  ht::DecodeFileText(bytes);

  // Dates: the text before the first newline, the mask after it.
  const size_t nl = text.find(u'\n');
  const ht::StringView s = ht::StringView(text).substr(0, nl);
  const ht::StringView mask =
      nl == ht::String::npos ? ht::StringView() : ht::StringView(text).substr(nl + 1);
  try {
    ht::StrToDateTimeMask(s, mask);
  } catch (const ht::EConvertError&) {
  }
  return 0;
}
