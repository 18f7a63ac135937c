#include "core/xml_json/json_tokenizer.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/xml_json/json_lexer.h"

namespace ht {

template class TJSONLexer<char16_t>;
template class TJSONLexer<uint8_t>;

using enum THtJSONTokenType;

THtJSONTokenType JSONCharClass(Char c) noexcept {
  return c < 256 ? json_detail::kTables.cls[c] : jtUnknown;
}

bool IsJSONIdentChar(Char c) noexcept {
  return json_detail::IsIdentUnit(c);
}

// ---------------------------------------------------------------------------------
// THtJSONTokenizer

THtJSONTokenizer::THtJSONTokenizer(String S) : FNumbers(std::move(S)) {
  FNumbers.RaiseException = true;
  Init(FNumbers.s.data(), FNumbers.s.data() + FNumbers.s.size());
}

bool THtJSONTokenizer::NextToken() {
  const bool result = TJSONLexer::NextToken();
  if (result && TokenType == jtNumber) ReadNumValue();
  return result;
}

bool THtJSONTokenizer::NextNSToken() {
  for (;;) {
    if (!NextToken()) return false;
    if (TokenType != jtSpace) return true;
  }
}

void THtJSONTokenizer::ReadNumValue() {
  // The strict cursor read of the number: it keeps seven fraction digits and scales
  // by powers of ten; the value is taken from the text itself, correctly rounded,
  // whenever the text is a plain decimal number.
  FNumbers.p = FNumbers.s.data() + StartPos;
  const double cursorValue = FNumbers.ReadNumEx();
  NumValue = cursorValue;
  const size_t n = Value.size();
  // Integers of up to 15 digits the cursor has read exactly.
  if (n <= 15) {
    bool integer = true;
    for (const Char c : Value) integer &= c != u'.' && c != u'e' && c != u'E';
    if (integer) return;
  }
  char small[64];
  std::string large;
  char* buf = small;
  if (n > sizeof small) {
    large.resize(n);
    buf = large.data();
  }
  for (size_t i = 0; i < n; ++i) buf[i] = char(Value[i]);  // ASCII only: the reader took no other
  double v = 0;
  const auto [end, ec] = std::from_chars(buf, buf + n, v);
  if (end != buf + n) return;  // a form the cursor allows beyond JSON (1e+-5): its own value
  if (ec == std::errc())
    NumValue = v;
  else if (ec == std::errc::result_out_of_range)  // beyond double: infinity or zero
    NumValue =
        std::copysign(std::fabs(cursorValue) >= 1 ? HUGE_VAL : 0.0, buf[0] == '-' ? -1.0 : 1.0);
}

// ---------------------------------------------------------------------------------
// THtJSONParser

THtJSONParser::THtJSONParser(String S) {
  if (!S.empty()) Tokenizer = std::make_unique<THtJSONTokenizer>(std::move(S));
  FLexer = Tokenizer.get();
}

THtJSONTokenType THtJSONParser::NextNameValue() {
  return TJSONGrammar::NextNameValue();
}

void THtJSONParser::ReadDocument(THtJSONHandler& Handler) {
  TJSONGrammar::ReadDocument(Handler);
}

void THtJSONParser::ReadValue(THtJSONHandler& Handler, const String* MemberName) {
  TJSONGrammar::ReadValue(Handler, MemberName);
}

}  // namespace ht
