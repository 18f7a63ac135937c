// Outside text through the lenient parsers and the builders: no crash, no
// out-of-bounds access, and a few invariants that must hold for any input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/base/fast_string.h"
#include "core/base/str_utils.h"
#include "core/encoding/text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ht::String s =
      ht::DecodeUtf16(std::string_view(reinterpret_cast<const char*>(data), size), false);
  const ht::String ascii =
      ht::AsciiToString(std::string_view(reinterpret_cast<const char*>(data), size));

  for (const ht::String* t : {&s, &ascii}) {
    const double v = ht::iStrToFloat(*t);
    if (v != v) std::abort();  // never NaN
    try {
      ht::StrToFloatSep(*t, u',', u' ');
    } catch (const ht::EConvertError&) {
    }
    ht::HexToInt(*t);
    ht::String name, address;
    const ht::String rest = ht::ParseEmailAddress(*t, name, address);
    if (rest.size() > t->size()) std::abort();
    const size_t half = t->size() / 2;
    const ht::String url = ht::CombineURL(t->substr(0, half), t->substr(half));
    if (url.size() > t->size() + 8) std::abort();
    ht::String tokens = *t;
    while (!tokens.empty()) {
      const size_t before = tokens.size();
      ht::ExtractToken(tokens, u",; ", size % 2 == 0);
      if (tokens.size() >= before) std::abort();  // every call makes progress
    }
    if (t->size() >= 2) {
      const ht::String replaced = ht::ReplaceStr(*t, t->substr(0, 2), u"xyz");
      (void)replaced;
    }
    ht::FindChar(u'<', *t, int32_t(size % 7));
  }

  // The builder: the same text whichever way it was put together.
  ht::TFastString b(1 + int32_t(size % 13));
  for (size_t i = 0; i < s.size(); i += 3) b.Add(ht::StringView(s).substr(i, 3));
  if (b.AsString() != s) std::abort();
  if (!s.empty()) {
    const ht::String needle = s.substr(s.size() / 3, 4);
    const int32_t p = b.PosOf(needle);
    if (p != int32_t(s.find(needle) + 1)) std::abort();
  }
  ht::TFastRawString r(1 + int32_t(size % 5));
  r.AddUTF8(s);
  if (r.AsString() != ht::StringToUtf8(s)) std::abort();
  return 0;
}
