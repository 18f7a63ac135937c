#include "core/xml_json/json_tokenizer.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ht {

using enum THtJSONTokenType;

namespace {

struct TJSONCharTables {
  THtJSONTokenType cls[256] = {};  // all jtUnknown to begin with
  bool ident[256] = {};
  constexpr TJSONCharTables() {
    cls[9] = cls[10] = cls[13] = cls[32] = jtSpace;
    cls[u'"'] = cls[u'\''] = jtString;
    cls[u','] = jtComma;
    cls[u'-'] = cls[u'.'] = jtNumber;
    for (int c = u'0'; c <= u'9'; ++c) cls[c] = jtNumber;
    cls[u':'] = jtColon;
    cls[u'['] = jtArrayStart;
    cls[u']'] = jtArrayEnd;
    cls[u'{'] = jtObjectStart;
    cls[u'}'] = jtObjectEnd;
    cls[u'_'] = jtIdent;
    for (int c = u'a'; c <= u'z'; ++c) cls[c] = jtIdent;

    ident[u'-'] = ident[u'_'] = true;
    for (int c = u'0'; c <= u'9'; ++c) ident[c] = true;
    for (int c = u'A'; c <= u'Z'; ++c) ident[c] = true;
    for (int c = u'a'; c <= u'z'; ++c) ident[c] = true;
  }
};
constexpr TJSONCharTables kTables;

[[noreturn]] void Fail(const char16_t* Message) {
  throw EHtJSONParserException(String(Message));
}

constexpr const char16_t* kNameExpected = u"Name expected";
constexpr const char16_t* kValueExpected = u"Value expected";
constexpr const char16_t* kTokenExpected = u"Incorrect JSON, token expected.";
constexpr const char16_t* kNotTerminated = u"JSON is not terminated properly";

bool IsScalar(THtJSONTokenType t) {
  return t == jtString || t == jtNumber || t == jtValue;
}

}  // namespace

THtJSONTokenType JSONCharClass(Char c) noexcept {
  return c < 256 ? kTables.cls[c] : jtUnknown;
}

bool IsJSONIdentChar(Char c) noexcept {
  return c >= 256 || kTables.ident[c];
}

// ---------------------------------------------------------------------------------
// THtJSONTokenizer

THtJSONTokenizer::THtJSONTokenizer(String S) : Parser(std::move(S)) {
  Parser.RaiseException = true;
  Parser.SkipBlanks();
}

bool THtJSONTokenizer::NextToken() {
  if (Parser.Empty()) {
    Eof = true;
    return false;
  }
  StartPos = Offset();
  const Char c = *Parser.p;
  const THtJSONTokenType cls = JSONCharClass(c);
  bool result = true;
  switch (cls) {
    case jtSpace: {
      TokenType = jtSpace;
      const Char* start = Parser.p;
      const Char* q = start + 1;
      while (q < Parser.pend && *q <= 32) ++q;
      Parser.p = q;
      if (q - start > 1) Value.assign(start, q);
      result = q < Parser.pend;
      break;
    }
    case jtString:
      ReadString();
      break;
    case jtComma:
    case jtColon:
    case jtArrayStart:
    case jtArrayEnd:
    case jtObjectStart:
    case jtObjectEnd:
      TokenType = cls;
      ++Parser.p;
      break;
    case jtNumber:
      ReadNumber();
      break;
    case jtIdent:
      ReadIdent();
      break;
    default:
      ReadIdent();
      TokenType = jtUnknown;
      break;
  }
  EndPos = Offset();
  return result;
}

bool THtJSONTokenizer::NextNSToken() {
  for (;;) {
    if (!NextToken()) return false;
    if (TokenType != jtSpace) return true;
  }
}

void THtJSONTokenizer::ReadIdent() {
  const Char* start = Parser.p;
  const Char* q = start;
  if (q < Parser.pend) ++q;
  while (q < Parser.pend && IsJSONIdentChar(*q)) ++q;
  Parser.p = q;
  Value.assign(start, q);
  TokenType = jtIdent;
  const StringView v(Value);
  if (v == u"true" || v == u"false" || v == u"null") TokenType = jtValue;
}

void THtJSONTokenizer::ReadNumber() {
  const Char* start = Parser.p;
  // The strict cursor read checks the form and moves past the number; it raises
  // "Incorrect number" with the cursor where the scan stopped.
  const double cursorValue = Parser.ReadNumEx();
  Value.assign(start, Parser.p);
  TokenType = jtNumber;
  // The cursor read keeps seven fraction digits and scales by powers of ten; the
  // value is taken from the text itself, correctly rounded, whenever the text is a
  // plain decimal number.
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
  for (size_t i = 0; i < n; ++i) buf[i] = char(Value[i]);  // ASCII only: the cursor read no other
  double v = 0;
  const auto [end, ec] = std::from_chars(buf, buf + n, v);
  if (end != buf + n) return;  // a form the cursor allows beyond JSON (1e+-5): its own value
  if (ec == std::errc())
    NumValue = v;
  else if (ec == std::errc::result_out_of_range)  // beyond double: infinity or zero
    NumValue =
        std::copysign(std::fabs(cursorValue) >= 1 ? HUGE_VAL : 0.0, buf[0] == '-' ? -1.0 : 1.0);
}

void THtJSONTokenizer::EscapeError() const {
  throw EHtJSONParserException(String(u"Incorrect unicode escape at line ") +
                               IntToStr(Parser.Line()));
}

// The cursor is on the character after the backslash; moves past the escape.
Char THtJSONTokenizer::ReadEscape() {
  const Char* q = Parser.p;
  const Char* end = Parser.pend;
  if (q >= end) Fail(u"Unterminated string");
  Char r;
  switch (*q) {
    case u'"':
      r = u'"';
      break;
    case u'/':
      r = u'/';
      break;
    case u'\\':
      r = u'\\';
      break;
    case u'b':
      r = 8;
      break;
    case u'f':
      r = 12;
      break;
    case u'n':
      r = 10;
      break;
    case u'r':
      r = 13;
      break;
    case u't':
      r = 9;
      break;
    case u'u': {
      ++q;
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i, ++q) {
        const int d = q < end ? HexDigitValue(*q) : -1;
        if (d < 0) {
          Parser.p = q;
          EscapeError();
        }
        v = v * 16 + uint32_t(d);
      }
      Parser.p = q;
      return Char(v);
    }
    case u'x': {
      // Two characters taken as hexadecimal digits; when either is not one, the
      // escape stands for U+FFFD (replacement character).
      if (end - q < 3) {
        Parser.p = end;
        Fail(u"Unterminated string");
      }
      const int hi = HexDigitValue(q[1]);
      const int lo = HexDigitValue(q[2]);
      Parser.p = q + 3;
      return hi < 0 || lo < 0 ? Char(0xFFFD) : Char(hi * 16 + lo);
    }
    default:
      EscapeError();
  }
  Parser.p = q + 1;
  return r;
}

void THtJSONTokenizer::ReadString() {
  const Char quote = *Parser.p;
  const Char* end = Parser.pend;
  Value.clear();
  const Char* seg = Parser.p + 1;
  const Char* q = seg;
  for (;;) {
    if (q >= end) {
      Parser.p = end;
      Fail(u"Unterminated string");
    }
    const Char c = *q;
    if (c == quote) break;
    if (c < 32) {
      Parser.p = q;
      throw EHtJSONParserException(String(u"Unescaped control symbol #") + IntToStr(int32_t(c)) +
                                   u" in " + String(seg, q));
    }
    if (c == u'\\') {
      Value.append(seg, q);
      Parser.p = q + 1;
      const Char e = ReadEscape();
      Value.push_back(e);
      seg = q = Parser.p;
      continue;
    }
    ++q;
  }
  Value.append(seg, q);
  Parser.p = q + 1;
  TokenType = jtString;
}

void THtJSONTokenizer::ReadComment() {
  Parser.Skip(2);
  const Char* start = Parser.p;
  const Char* q = start;
  while (q < Parser.pend && *q != 13) ++q;
  Value.assign(start, q);
  TokenType = jtComment;
  if (q < Parser.pend) {
    ++q;
    if (q < Parser.pend && *q == 10) ++q;
  }
  Parser.p = q;
}

// ---------------------------------------------------------------------------------
// THtJSONParser

THtJSONParser::THtJSONParser(String S) {
  if (!S.empty()) Tokenizer = std::make_unique<THtJSONTokenizer>(std::move(S));
}

THtJSONTokenType THtJSONParser::NextNameValue() {
  if (!Tokenizer) Fail(kNameExpected);
  THtJSONTokenizer& t = *Tokenizer;
  if (t.TokenType != jtIdent && t.TokenType != jtString) Fail(kNameExpected);
  Name = t.Value;
  if (!t.NextNSToken() || t.TokenType != jtColon) Fail(kNameExpected);
  if (!t.NextNSToken()) Fail(kValueExpected);
  switch (t.TokenType) {
    case jtIdent:
    case jtValue:
    case jtString:
      return jtIdent;
    case jtObjectStart:
    case jtArrayStart:
    case jtNumber:
      return t.TokenType;
    default:
      Fail(kValueExpected);
  }
}

bool THtJSONParser::NextNS() {
  if (!Tokenizer->NextNSToken()) return false;
  LastToken = Tokenizer->TokenType;
  return true;
}

void THtJSONParser::ReadDocument(THtJSONHandler& Handler) {
  if (!Tokenizer || !NextNS()) Fail(u"JSON is empty");
  const THtJSONTokenizer& t = *Tokenizer;
  ReadValue(Handler, nullptr);
  if (!NextNS()) {
    if (LastToken == jtComma || LastToken == jtObjectStart || LastToken == jtArrayStart ||
        LastToken == jtColon)
      Fail(kNotTerminated);
    return;
  }
  if (t.TokenType != jtComma) Fail(kNotTerminated);
  // A list of top-level objects, with or without commas between them.
  Handler.TopLevelList();
  if (!NextNS()) Fail(kNotTerminated);  // the text ends in a comma
  for (;;) {
    if (t.TokenType != jtObjectStart) Fail(kTokenExpected);
    ReadValue(Handler, nullptr);
    if (!NextNS()) return;
    if (t.TokenType == jtComma && !NextNS()) Fail(kNotTerminated);
  }
}

void THtJSONParser::ReadValue(THtJSONHandler& Handler, const String* MemberName) {
  if (!Tokenizer) Fail(u"JSON is empty");
  const THtJSONTokenizer& t = *Tokenizer;
  if (IsScalar(t.TokenType)) {
    Handler.Scalar(t.TokenType, t.Value, MemberName);
    return;
  }
  const bool isArray = t.TokenType == jtArrayStart;
  if (!NextNS()) Fail(kTokenExpected);
  if (Level > JSONMaxLevel) Fail(u"JSON contains too many nested nodes");
  ++Level;
  Handler.OpenContainer(isArray, MemberName);
  if (isArray)
    ReadArray(Handler);
  else
    ReadObject(Handler);
  Handler.CloseContainer(isArray);
  --Level;
}

void THtJSONParser::ReadArray(THtJSONHandler& Handler) {
  const THtJSONTokenizer& t = *Tokenizer;
  while (t.TokenType != jtArrayEnd) {
    if (t.TokenType == jtObjectStart || t.TokenType == jtArrayStart)
      ReadValue(Handler, nullptr);
    else if (IsScalar(t.TokenType))
      Handler.Scalar(t.TokenType, t.Value, nullptr);
    else
      Fail(kTokenExpected);
    if (!NextNS()) Fail(kTokenExpected);
    if (t.TokenType == jtComma) {
      if (!NextNS() || t.TokenType == jtArrayEnd) Fail(kTokenExpected);
    } else if (t.TokenType != jtArrayEnd) {
      Fail(kTokenExpected);
    }
  }
}

void THtJSONParser::ReadObject(THtJSONHandler& Handler) {
  const THtJSONTokenizer& t = *Tokenizer;
  while (t.TokenType != jtObjectEnd) {
    if (t.TokenType != jtString && t.TokenType != jtIdent) Fail(kTokenExpected);
    const THtJSONTokenType kind = NextNameValue();
    if (kind == jtObjectStart || kind == jtArrayStart) {
      ReadValue(Handler, &Name);
    } else {
      if (Name.empty()) Fail(kTokenExpected);
      Handler.Scalar(t.TokenType, t.Value, &Name);
    }
    if (!NextNS()) Fail(kTokenExpected);
    if (t.TokenType == jtComma) {
      if (!NextNS() || t.TokenType == jtObjectEnd) Fail(u"Name/Value expected after comma");
    } else if (t.TokenType != jtObjectEnd) {
      Fail(kTokenExpected);
    }
  }
}

}  // namespace ht
