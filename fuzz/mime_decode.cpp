// Runs the mail text decoders over arbitrary bytes: encoded words, charsets, header
// parameters, quoted-printable, transfer encodings and mail dates.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/exception.h"
#include "office/mail/mime_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line names a charset, the rest is the text.
  const size_t nl = bytes.find('\n');
  const std::string_view head = bytes.substr(0, nl == std::string_view::npos ? 0 : nl);
  const std::string_view rest = nl == std::string_view::npos ? bytes : bytes.substr(nl + 1);
  ht::String charset, text;
  for (char c : head) charset += char16_t(uint8_t(c));
  for (char c : rest) text += char16_t(uint8_t(c));
  ht::DecodeHeader(text);
  ht::DecodeCharset(rest, charset);
  ht::GetHeaderParam(text, charset);
  ht::GetHeaderParam(text, u"boundary");
  ht::GetHeaderParam(text, u"filename");
  ht::QuotedPrintableDecode(rest);
  ht::QDecodeWord(text);
  ht::DecodeText(rest, u"base64", charset);
  ht::DecodeText(rest, u"quoted-printable", charset);
  ht::DecodeBody(rest, u"base64");
  ht::HeaderBytesToStr(rest, charset);
  try {
    ht::ParseMailDate(text);
  } catch (const ht::Exception&) {
  }
  return 0;
}
