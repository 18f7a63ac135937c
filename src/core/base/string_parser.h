// TStringParser: a forward cursor over one UTF-16 string, the reader under the
// hand-written parsers (templates, XPath, HTML, CSS, SVG paths, script and SQL
// lexers, converters).
//
// The parser keeps its own copy of the text. `p` is the current position and
// `pend` points one past the last character, at the string's terminating NUL,
// so reading the current character at the end yields 0. Every step stops at the
// end of the text; positions reported to callers are 1-based.
//
// A parser is a plain object; share it through std::shared_ptr where several
// owners need it. It is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

class TStringParser {
 public:
  TStringParser() { Init(String()); }
  explicit TStringParser(String A) { Init(std::move(A)); }
  explicit TStringParser(StringView A) { Init(String(A)); }
  explicit TStringParser(const Char* A) { Init(String(A)); }
  TStringParser(const TStringParser& other);
  TStringParser& operator=(const TStringParser& other);

  // Re-aims the parser at a new text, position on its first character.
  void Init(String A);

  // --- cursor ---------------------------------------------------------------

  // The character at the position (0 at the end).
  Char GetCurrent() const { return *p; }
  // Moves one character forward unless at the end; the new current character.
  Char Next() {
    if (p < pend) ++p;
    return *p;
  }
  bool Empty() const { return p >= pend; }
  // True at the start of the text.
  bool First() const { return p == s.data(); }
  // 1-based index of the position (1 for an empty text).
  int32_t Pos() const { return int32_t(p - s.data()) + 1; }
  // Number of line feeds before the position.
  int32_t Line() const;
  const Char* PTail() const { return p; }
  // The text from the position to the end.
  String Tail() const { return String(p, pend); }
  // 1-based distance from the position to the first c at or after it; 0 when none.
  int32_t CharPos(Char c) const;
  // True when the text at the position begins with prefix; text letters A-Z are
  // folded to lower case before the comparison, prefix is compared unchanged.
  bool StartsWith(StringView prefix) const;
  bool StartsWith(const char* asciiPrefix) const;

  // Moves past blanks (characters with code 32 or below).
  void SkipBlanks() {
    while (p < pend && *p <= 32) ++p;
  }
  // Moves n characters; never past the end nor before the start.
  void Skip(int32_t n);
  // Moves to the next c (stays on it) or to the end.
  void Skipto(Char c);
  // Cuts trailing spaces, CR and LF from the text (never its first character);
  // the position keeps its index. Nothing happens when already at the end.
  void SkipEndBlanks();

  // --- reading --------------------------------------------------------------

  // One word: the first character always, then up to tab, LF, CR, space, "(",
  // ")" or ",".
  String ReadWord(bool DoSkipBlanks);
  // One argument of a parenthesised list: false with an empty s at the end of
  // the text or at ")" (which is passed).
  bool ReadParam(String& s);
  // Any run of c at the position, then the text up to the next c or the end.
  // With DoSkipBlanks blanks are skipped first, trailing blanks are cut from the
  // result and the delimiter is consumed; otherwise the position stays on it.
  String ReadtoChar(Char c, bool DoSkipBlanks);
  // Blanks skipped; the text up to the first character whose code is below 256
  // and is one of the bytes of sc (or the end); the stop character stays current.
  String ReadtoChars(std::string_view sc);
  // One unit for line breaking (see the implementation for the rules).
  String ReadtoWordBreak();
  // The text up to the next CR or LF (or the end); the line break (CR, LF or
  // CR LF) is passed.
  String ReadLn();

  // Number readers. ReadInt, ReadInt1, ReadHex, ReadNum and ReadNumEx skip
  // blanks and one "," with the blanks after it; ReadBin and ReadIntOrFloat skip
  // blanks only. With RaiseException set, malformed numbers raise EConvertError
  // "Incorrect number" (ReadInt, ReadInt1, ReadNumEx, ReadIntOrFloat).
  int32_t ReadInt();
  int32_t ReadInt1();
  int64_t ReadHex();
  int64_t ReadBin();
  double ReadNum();
  double ReadNumEx();
  // True with IntValue for an integer; false with ExtValue for a float.
  bool ReadIntOrFloat(int64_t& IntValue, double& ExtValue);

  // One operand of an XPath condition (quotes and brackets respected).
  void ReadXPathOperand(String& str, bool& IsString, bool& IsAttr);

  // --- state ----------------------------------------------------------------
  String s;                    // the text
  const Char* p = nullptr;     // current position
  const Char* pend = nullptr;  // one past the last character (at the NUL)
  bool RaiseException = false;

 private:
  // Blanks, then one "," and the blanks after it. False at the end of the text.
  bool NumberPrefix();
  // An optional "+", then an optional "-"; true when negative.
  bool ReadSign();
  // The digit check of the strict mode: raises unless a decimal digit is current.
  void RequireDigit() const;
  // Fraction digits after ".": at most seven used, the rest passed.
  double ReadFraction();
  [[noreturn]] static void NumberError();
  static bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }
};

// True when s contains a character in U+4E00-U+9FFF or U+F900-U+FAFF.
bool HasCJKChars(StringView s);

// The CJK class of the line breaker: U+3000-U+30FF, U+4E00-U+9FFF, U+F900-U+FAFF.
inline bool IsCJKClassChar(Char c) {
  const unsigned hi = unsigned(c) >> 8;
  return hi == 0x30 || (hi >= 0x4E && hi <= 0x9F) || hi == 0xF9 || hi == 0xFA;
}

}  // namespace ht
