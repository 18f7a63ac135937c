// Outside JSON through the tokenizer, the member-head reader and the document walk:
// no crash, no out-of-bounds access, only the reader's own errors, bounded nesting,
// and escaped text always reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/encoding/json_escape.h"
#include "core/encoding/text_input.h"
#include "core/xml_json/json_tokenizer.h"

namespace {

using namespace ht;
using enum THtJSONTokenType;

// Each input is decoded in two ways, and both strings pass through four independent checks, each
// with its own tokenizer or parser. Tokens tests positions, Walk counts containers through
// TDepthCheck, MemberHeads steps the parser by hand, and EscapeRoundTrip escapes the text first.
// The first three accept the two caught error types as normal outcomes.
class TDepthCheck : public THtJSONHandler {
 public:
  int depth = 0;
  void OpenContainer(bool, const String*) override {
    if (++depth > JSONMaxLevel + 1) std::abort();
  }
  void CloseContainer(bool) override {
    if (--depth < 0) std::abort();
  }
  void Scalar(THtJSONTokenType Kind, const String&, const String*) override {
    if (Kind != jtString && Kind != jtNumber && Kind != jtValue && Kind != jtIdent) std::abort();
  }
};

void Tokens(const String& s) {
  THtJSONTokenizer t(s);
  const int32_t len = int32_t(s.size());
  int32_t lastEnd = -1;
  size_t count = 0;
  try {
    while (t.NextToken()) {
      if (t.StartPos < 0 || t.StartPos >= t.EndPos || t.EndPos > len) std::abort();
      if (t.EndPos <= lastEnd) std::abort();  // every token moves forward
      lastEnd = t.EndPos;
      // Bounds the loop by input length: for 3 characters, a fifth token aborts.
      if (++count > s.size() + 1) std::abort();
    }
  } catch (const EHtJSONParserException&) {
  } catch (const EConvertError&) {
  }
}

void Walk(const String& s) {
  TDepthCheck h;
  THtJSONParser p(s);
  try {
    p.ReadDocument(h);
    // Only a completed read must balance; an error may leave containers open, so after one just
    // the upper bound below applies.
    if (h.depth != 0 || p.Level != 0) std::abort();
  } catch (const EHtJSONParserException&) {
  } catch (const EConvertError&) {
  }
  if (p.Level > JSONMaxLevel + 1) std::abort();
}

// Steps two tokens after each head, whatever they are, so NextNameValue also starts from misplaced
// tokens.
void MemberHeads(const String& s) {
  THtJSONParser p(s);
  if (!p.Tokenizer) return;
  try {
    p.Tokenizer->NextNSToken();
    for (int i = 0; i < 64; ++i) {
      p.NextNameValue();
      if (!p.Tokenizer->NextNSToken() || !p.Tokenizer->NextNSToken()) break;
    }
  } catch (const EHtJSONParserException&) {
  } catch (const EConvertError&) {
  }
}

// Nothing is caught here, so an error on escaped text fails the run. Empty text must still give
// one string token.
void EscapeRoundTrip(const String& s) {
  THtJSONTokenizer t(u"\"" + JSONEscape(s) + u"\"");
  if (!t.NextToken() || t.TokenType != jtString || t.Value != s) std::abort();
  if (t.NextToken()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ht::String utf8 =
      ht::Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  // Keeps unpaired surrogates, which the checks must also withstand.
  const ht::String units =
      ht::DecodeUtf16(std::string_view(reinterpret_cast<const char*>(data), size), false);
  for (const ht::String* s : {&utf8, &units}) {
    Tokens(*s);
    Walk(*s);
    MemberHeads(*s);
    EscapeRoundTrip(*s);
  }
  return 0;
}
