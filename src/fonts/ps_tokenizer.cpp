/*
 * Cuts the bytes between Position and EndPosition into PostScript and PDF tokens, one per
 * NextToken call. The first byte of a token picks the branch, and longer tokens go to a reader
 * that starts with Position on that byte and leaves it just past the last one it used. All of them
 * fill the one shared Token, so a caller that needs a token later has to copy it before asking for
 * the next. Malformed input is not rejected here: an unclosed string simply ends at EndPosition.
 */
#include "fonts/ps_tokenizer.h"

#include <cmath>

#include "core/base/math.h"

namespace ht {

namespace {

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// Gives -1 for a byte that is no hex digit; callers test the sign before they use the value.
int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Widens each byte to one character without decoding, so the text is exactly n characters longer.
void AppendBytes(String& Text, const uint8_t* p, size_t n) {
  Text.reserve(Text.size() + n);
  for (size_t i = 0; i < n; ++i) Text.push_back(Char(p[i]));
}

}  // namespace

// The bytes that end a word or a name. Quotes, "|" and "-" are not among them, so "a|-b" stays one
// word although "|-" at the start of a token stands alone. Numbers do not use this test: "12abc"
// gives 12 and then the word abc.
bool IsPSDelimiter(uint8_t C) {
  switch (C) {
    case '\t':
    case '\n':
    case '\f':
    case '\r':
    case ' ':
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

// Returns false only at the end of the input, and Token then still holds the previous token. Tabs
// come back as tokens in either mode; line ends do so only when SkipLineEnds is false.
bool TPSTokenizer::NextToken(bool SkipLineEnds) {
  const uint8_t* d = FData;
  while (Position < EndPosition &&
         (d[Position] == ' ' || (SkipLineEnds && (d[Position] == '\r' || d[Position] == '\n'))))
    ++Position;
  if (Position >= EndPosition) {
    EndOfInput = true;
    return false;
  }
  ++TokenCount;
  // The kind that stays when no branch sets another, as for "%" and for bytes that start no token.
  Token.Kind = TPSTokenKind::ptComment;
  Token.Text.clear();
  Token.Data.clear();
  Token.Number = 0;
  const uint8_t c = d[Position];
  const bool hasNext = Position + 1 < EndPosition;
  const uint8_t next = hasNext ? d[Position + 1] : 0;
  auto single = [&](TPSTokenKind k) {
    Token.Kind = k;
    Token.Text.push_back(Char(c));
    ++Position;
  };
  switch (c) {
    case '\t':
      single(TPSTokenKind::ptTab);
      break;
    case '\n':
      Token.Kind = TPSTokenKind::ptEndOfLine;
      ++Position;
      break;
    // CR LF counts as one line end, so the LF must be consumed here or it would come back as a
    // second one.
    case '\r':
      Token.Kind = TPSTokenKind::ptEndOfLine;
      ++Position;
      if (Position < EndPosition && d[Position] == '\n') ++Position;
      break;
    case '"':
    case '\'':
      single(TPSTokenKind::ptOperator);
      break;
    case '|':
      // "|-" is a word of its own, as "-|" is: Type 1 fonts name their helper
      // procedures "-|", "|-" and "|".
      single(TPSTokenKind::ptOperator);
      if (hasNext && next == '-') {
        Token.Text.push_back(u'-');
        ++Position;
      }
      break;
    // The text excludes the "%" and the line end, but the line end is consumed too, so no
    // ptEndOfLine follows a comment even when SkipLineEnds is false.
    case '%': {
      size_t p = Position + 1;
      while (p < EndPosition && d[p] != '\r' && d[p] != '\n') ++p;
      AppendBytes(Token.Text, d + Position + 1, p - Position - 1);
      if (p < EndPosition) {
        ++p;
        if (p < EndPosition && d[p] == '\n') ++p;
      }
      Position = p;
      break;
    }
    case '(':
      ReadString();
      break;
    case '-':
      if (hasNext && next == '|') {
        Token.Kind = TPSTokenKind::ptOperator;
        Token.Text = u"-|";
        Position += 2;
      } else {
        ReadNumber();
      }
      break;
    case '.':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      ReadNumber();
      break;
    case '/':
      ReadName();
      break;
    case '<':
      if (hasNext && next == '<') {
        Token.Kind = TPSTokenKind::ptDictBegin;
        Token.Text = u"<<";
        Position += 2;
      } else {
        ReadHexString();
      }
      break;
    case '>':
      if (hasNext && next == '>') {
        Token.Kind = TPSTokenKind::ptDictEnd;
        Token.Text = u">>";
        Position += 2;
      } else {
        Token.Kind = TPSTokenKind::ptString;
        ++Position;
      }
      break;
    case '[':
      single(TPSTokenKind::ptArrayBegin);
      break;
    case ']':
      single(TPSTokenKind::ptArrayEnd);
      break;
    case '{':
      single(TPSTokenKind::ptProcBegin);
      break;
    case '}':
      single(TPSTokenKind::ptProcEnd);
      break;
    // Position has to advance here as well, or the next call would meet the same byte again.
    default:
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        ReadWord();
      else
        ++Position;  // starts no token: an empty comment
      break;
  }
  return true;
}

// Keywords are matched on the whole word and by case, so "R" is ptRef but "Rx" stays an operator.
// Token.Text keeps the spelling for keywords too.
void TPSTokenizer::ReadWord() {
  const uint8_t* d = FData;
  size_t p = Position;
  while (p < EndPosition && !IsPSDelimiter(d[p])) ++p;
  AppendBytes(Token.Text, d + Position, p - Position);
  Position = p;
  Token.Kind = TPSTokenKind::ptOperator;
  const String& t = Token.Text;
  if (t == u"R")
    Token.Kind = TPSTokenKind::ptRef;
  else if (t == u"endstream")
    Token.Kind = TPSTokenKind::ptEndStream;
  else if (t == u"endobj")
    Token.Kind = TPSTokenKind::ptEndObj;
  else if (t == u"false")
    Token.Kind = TPSTokenKind::ptFalse;
  else if (t == u"null")
    Token.Kind = TPSTokenKind::ptNull;
  else if (t == u"obj")
    Token.Kind = TPSTokenKind::ptObj;
  else if (t == u"stream")
    Token.Kind = TPSTokenKind::ptStream;
  else if (t == u"true")
    Token.Kind = TPSTokenKind::ptTrue;
}

// Drops the slash and decodes "#" with two hex digits: "/A#42C" gives "ABC", as 4 * 16 + 2 is 66.
// A "#" without two digits inside the input is kept as text, and a lone "/" gives an empty name.
void TPSTokenizer::ReadName() {
  const uint8_t* d = FData;
  size_t p = Position + 1;
  while (p < EndPosition && !IsPSDelimiter(d[p])) {
    int h1, h2;
    if (d[p] == '#' && p + 2 < EndPosition && !IsPSDelimiter(d[p + 1]) &&
        !IsPSDelimiter(d[p + 2]) && (h1 = HexValue(d[p + 1])) >= 0 &&
        (h2 = HexValue(d[p + 2])) >= 0) {
      Token.Text.push_back(Char(h1 * 16 + h2));
      p += 3;
    } else {
      Token.Text.push_back(Char(d[p]));
      ++p;
    }
  }
  Position = p;
  Token.Kind = TPSTokenKind::ptName;
}

void TPSTokenizer::ReadString() {
  const uint8_t* d = FData;
  size_t p = Position + 1;
  // Counts only inner parentheses, which are kept in the data: "(a(b)c)" gives a(b)c, and the ")"
  // met at depth 0 closes the string.
  int64_t depth = 0;
  TBytes& out = Token.Data;
  while (p < EndPosition) {
    const uint8_t c = d[p++];
    if (c == '(') {
      ++depth;
      out.push_back(c);
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
      out.push_back(c);
    } else if (c == '\\') {
      if (p >= EndPosition) break;
      const uint8_t e = d[p];
      switch (e) {
        // A backslash before a line end continues the string on the next line and adds no byte.
        case '\r':
          ++p;
          if (p < EndPosition && d[p] == '\n') ++p;
          break;
        // Escaped parentheses bypass depth, so they need no partner.
        case '(':
        case ')':
        case '\\':
          out.push_back(e);
          ++p;
          break;
        case 'b':
          out.push_back(8);
          ++p;
          break;
        case 'f':
          out.push_back(12);
          ++p;
          break;
        case 'n':
          out.push_back(10);
          ++p;
          break;
        case 'r':
          out.push_back(13);
          ++p;
          break;
        case 't':
          out.push_back(9);
          ++p;
          break;
        default:
          if (IsDigit(e)) {
            uint32_t v = 0;
            // Takes at most three digits: "\101" runs through 1 and 8 to 65. The mask keeps the
            // low byte, so "\777" (511) gives 255.
            for (int i = 0; i < 3 && p < EndPosition && IsDigit(d[p]); ++i)
              v = v * 8 + (d[p++] - '0');
            out.push_back(uint8_t(v & 0xFF));
          }
          // Any other byte: the backslash is dropped and the byte read as text.
          break;
      }
    } else {
      out.push_back(c);
    }
  }
  Position = p;
  Token.Kind = TPSTokenKind::ptString;
}

void TPSTokenizer::ReadHexString() {
  const uint8_t* d = FData;
  size_t p = Position + 1;
  // The first digit of an unfinished pair, or -1 when none is waiting.
  int high = -1;
  TBytes& out = Token.Data;
  while (p < EndPosition) {
    const uint8_t c = d[p++];
    if (c == '>') break;
    const int v = HexValue(c);
    if (v < 0) continue;  // not a digit: skipped, also between the two digits of a pair
    if (high < 0) {
      high = v;
    } else {
      out.push_back(uint8_t(high * 16 + v));
      high = -1;
    }
  }
  // An odd last digit is completed with 0: "<4A5>" gives the bytes 4A and 50.
  if (high >= 0) out.push_back(uint8_t(high * 16));
  Position = p;
  Token.Kind = TPSTokenKind::ptHexString;
}

// Builds the value from integer, fraction and exponent and applies the sign last: "-12.5e1" goes
// from 12 to 12.5 to 125 to -125.
void TPSTokenizer::ReadNumber() {
  Token.Kind = TPSTokenKind::ptNumber;
  Token.Number = 0;
  const uint8_t* d = FData;
  const size_t start = Position;
  size_t p = Position;
  // Digits into an integer until it passes 214,748,364; the rest start the next token.
  // (Accumulated in 64 bits so that the last digit cannot wrap.)
  auto readInt = [&]() {
    int64_t v = 0;
    while (p < EndPosition && IsDigit(d[p]) && v <= 214748364) v = v * 10 + (d[p++] - '0');
    return v;
  };
  if (p < EndPosition) {
    if (d[p] == '+') ++p;
    bool negative = false;
    if (p < EndPosition && d[p] == '-') {
      negative = true;
      ++p;
    }
    double value = double(readInt());
    if (p < EndPosition && d[p] == '.') {
      ++p;
      int64_t frac = 0;
      int digits = 0;
      // Digits after the seventh are consumed but ignored, so they cannot start another token;
      // digits therefore stays within the eight entries of kPow10.
      while (p < EndPosition && IsDigit(d[p])) {
        if (digits < 7) {
          frac = frac * 10 + (d[p] - '0');
          ++digits;
        }
        ++p;
      }
      if (digits > 0) {
        static const double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
        value += double(frac) / kPow10[digits];
      }
    }
    // The "e" is taken only when a sign or digit follows, so "2exch" still splits into 2 and exch.
    if (p + 1 < EndPosition && (d[p] == 'e' || d[p] == 'E') &&
        (d[p + 1] == '+' || d[p + 1] == '-' || IsDigit(d[p + 1]))) {
      ++p;
      bool negExp = false;
      if (d[p] == '+') {
        ++p;
      } else if (d[p] == '-') {
        negExp = true;
        ++p;
      }
      int64_t e = readInt();
      if (negExp) e = -e;
      if (e < 38) value *= std::pow(10.0, double(e));
    }
    // The zero test keeps "-0" from becoming a negative zero.
    if (negative && value != 0) value = -value;
    Token.Number = value;
  }
  Position = p;
  const int64_t r = RoundHalfEven(Token.Number);
  // The integer part can reach 2,147,483,649, just past the 32-bit range, hence the clamp.
  // NextToken does not reset IntValue, so it keeps the last number read.
  IntValue = r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : int32_t(r);
  Token.Text.clear();
  AppendBytes(Token.Text, d + start, p - start);
}

}  // namespace ht
