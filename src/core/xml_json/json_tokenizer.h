// The lexical layer of the JSON reader: THtJSONTokenizer cuts JSON text into tokens,
// THtJSONParser reads the head of an object member (name, colon, first token of the
// value) and walks a whole document in the order the node-tree reader maps it.
//
// The tokenizer is lenient in a few places (single-quoted strings, unquoted
// lower-case names, an \x escape of two hexadecimal digits) and strict about numbers:
// a digit must come first after an optional minus, no leading zero before another
// digit, a point must be followed by a digit ("Incorrect number", EConvertError).
// All other errors are EHtJSONParserException with a fixed English message.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "core/base/enum_names.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/base/string_parser.h"

namespace ht {

HT_DECLARE_EXCEPTION(EHtJSONParserException, Exception);

enum class THtJSONTokenType : uint8_t {
  jtUnknown,
  jtIdent,
  jtValue,  // true, false, null
  jtSpace,
  jtString,
  jtComma,
  jtObjectStart,
  jtObjectEnd,
  jtArrayStart,
  jtArrayEnd,
  jtColon,
  jtNumber,
  jtComment
};

// The class of the first character of a token: TAB, LF, CR and blank jtSpace; " and '
// jtString; "," jtComma; "-", "." and 0-9 jtNumber; ":" jtColon; brackets and braces
// their own kinds; "_" and a-z jtIdent; everything else (A-Z, "/", "+", other
// controls, characters from 128 up) jtUnknown.
THtJSONTokenType JSONCharClass(Char c) noexcept;
// Characters an identifier goes on with: "-", 0-9, A-Z, "_", a-z and every
// character from 256 up.
bool IsJSONIdentChar(Char c) noexcept;

// The contents of a string or other text token as a reader that defers strings
// leaves them: the units [Begin, End) of the text as they stand (a string without
// escapes; Ascii when every unit is below 128), or Decoded (when not null).
template <class TUnit>
struct TJSONText {
  const TUnit* Begin = nullptr;
  const TUnit* End = nullptr;
  const String* Decoded = nullptr;
  bool Ascii = false;
  // At least the UTF-16 units the text decodes to.
  size_t UnitsAtMost() const noexcept { return Decoded ? Decoded->size() : size_t(End - Begin); }
};

// The token reader written once for both kinds of JSON text: UTF-16 code units
// (TUnit char16_t, under THtJSONTokenizer) and UTF-8 bytes (TUnit uint8_t, under the
// node-tree reader of bytes). Over bytes the text must be well-formed UTF-8: every
// token, value and error is then the one the UTF-16 form of the bytes gives, and
// offsets count bytes. The member definitions are in json_lexer.h.
template <class TUnit>
class TJSONLexer {
 public:
  TJSONLexer() noexcept = default;
  TJSONLexer(const TJSONLexer&) = delete;
  TJSONLexer& operator=(const TJSONLexer&) = delete;

  // Reads one token. False at the end of the text (Eof set; TokenType and Value keep
  // the previous token) and after a run of blanks that reaches the end (TokenType
  // jtSpace). Punctuation leaves Value as it was; a single blank too (a longer run
  // of blanks becomes Value).
  bool NextToken();
  // NextToken repeated while it reads blanks; false at the end of the text. The
  // blanks are passed without becoming Value.
  bool NextNSToken();

  // For readers that know which tokens may come next: PeekNS passes the blanks
  // before the next token and returns the unit it starts with (0 at the end of the
  // text, where nothing is passed, so that NextNSToken reports the end as ever);
  // TakePunct reads that unit as the punctuation token Type, TakeString the string
  // on it, TakeNumber the number, each as NextToken would.
  unsigned PeekNS() noexcept {
    const TUnit* q = FP;
    if (q < FEnd && *q <= 32) {
      if (*q == u' ' && FEnd - q > 1 && q[1] > 32) {
        ++q;  // the one space after a colon
      } else {
        q = PassBlanks(q);
        if (q >= FEnd) return 0;
      }
      FP = q;
    }
    return q < FEnd ? unsigned(*q) : 0u;
  }
  void TakePunct(THtJSONTokenType Type) noexcept {
    StartPos = Offset();
    ++FP;
    EndPos = StartPos + 1;
    TokenType = Type;
  }
  void TakeString() {
    StartPos = Offset();
    ReadString();
    EndPos = Offset();
  }
  void TakeNumber() {
    StartPos = Offset();
    ReadNumber();
    EndPos = Offset();
  }

  // An identifier: the current character always, then identifier characters.
  // TokenType jtIdent, jtValue for exactly true, false or null.
  void ReadIdent();
  // A string on its opening quote (" or '). Value := the unescaped contents.
  void ReadString();
  // A "//" comment up to CR or the end; CR and a following LF are passed. Not
  // reached from NextToken.
  void ReadComment();

  // The text of the last token: while DeferStrings is set, its units in the
  // document for a number, an identifier, true, false, null or a string without
  // escapes; else Value.
  TJSONText<TUnit> Text() const noexcept {
    constexpr unsigned kLeft = 1u << unsigned(THtJSONTokenType::jtString) |
                               1u << unsigned(THtJSONTokenType::jtNumber) |
                               1u << unsigned(THtJSONTokenType::jtIdent) |
                               1u << unsigned(THtJSONTokenType::jtValue);
    if (FRawBegin && (kLeft >> unsigned(TokenType) & 1))
      return {FRawBegin, FRawEnd, nullptr, FRawAscii};
    return {nullptr, nullptr, &Value, false};
  }
  // Writes the UTF-16 form of T to Out (room for T.UnitsAtMost() units); returns the
  // units written. Raw UTF-8 that is not well-formed raises json_detail::TNotUtf8.
  static size_t Decode(const TJSONText<TUnit>& T, Char* Out);

  using TUnitType = TUnit;
  THtJSONTokenType TokenType = THtJSONTokenType::jtUnknown;
  // Numbers, identifiers and strings without escapes are left in the text (Text())
  // instead of becoming Value: for readers that decode them straight to where they
  // go.
  bool DeferStrings = false;
  String Value;          // text of the last token
  int32_t StartPos = 0;  // offset (from 0) of the last token's first character
  int32_t EndPos = 0;    // offset just after the last token
  bool Eof = false;      // a read was attempted at the end of the text

 protected:
  // Aims the reader at [Begin, End), placed after the leading blanks (codes 32 and
  // below).
  void Init(const TUnit* Begin, const TUnit* End) noexcept;
  int32_t Offset() const noexcept { return int32_t(FP - FBegin); }
  // Number of line feeds before the position.
  int32_t Line() const noexcept;
  // The first unit from Q on that is not a blank (codes 32 and below), or the end.
  const TUnit* PassBlanks(const TUnit* Q) const noexcept;

  const TUnit* FBegin = nullptr;
  const TUnit* FP = nullptr;  // the position
  const TUnit* FEnd = nullptr;

 private:
  // The strict number form: "-"?, digits without a leading zero before another
  // digit, ("." digits)?, and an exponent "e" or "E" followed by "+" or "-" or a
  // digit: then "+"?, "-"?, digits (taken while the value read is below
  // 214748364). "Incorrect number" (EConvertError) where the form breaks.
  void ReadNumber();
  // The cursor is on the character after a backslash; appends what the escape
  // stands for to Value and moves past it.
  void ReadEscape();
  // Value += the text of [From, To).
  void AppendText(const TUnit* From, const TUnit* To);
  // Set by ReadEscape over UTF-8 when it took the high half of a character beyond
  // U+FFFF as its last unit: the low half, which belongs to the string's text after
  // the escape.
  Char FSplitLow = 0;
  // The token left in the text (FRawBegin null: none).
  const TUnit* FRawBegin = nullptr;
  const TUnit* FRawEnd = nullptr;
  bool FRawAscii = false;
  [[noreturn]] void EscapeError() const;
};

class THtJSONTokenizer : public TJSONLexer<Char> {
 public:
  // The cursor over S with strict numbers, placed after the leading blanks (codes
  // 32 and below).
  explicit THtJSONTokenizer(String S);

  // As TJSONLexer, and NumValue for a number.
  bool NextToken();
  // NextToken repeated while it reads blanks (a longer run of them becoming Value as
  // NextToken makes it); false at the end of the text.
  bool NextNSToken();

  double NumValue = 0;  // value of the last number token

 private:
  // The text; its cursor reads the value of number tokens.
  TStringParser FNumbers;
  // NumValue of the number token that ends at the position.
  void ReadNumValue();
};

class THtJSONHandler;

// The most containers the nesting counter lets open at once is JSONMaxLevel + 1:
// a container opened while Level is already above JSONMaxLevel raises
// "JSON contains too many nested nodes".
inline constexpr int32_t JSONMaxLevel = 1024;

// The walk over a JSON document, written once for every token reader (TLexer:
// THtJSONTokenizer or a TJSONLexer) and every handler (THandler: anything with the
// members of THtJSONHandler, called directly). Definitions in json_lexer.h.
template <class TLexer>
class TJSONGrammar {
 public:
  using TText = TJSONText<typename TLexer::TUnitType>;
  // Reads a member head; the tokenizer's current token must be its name. Name :=
  // the name (NameText: where it stands, Name only when decoded); the tokenizer ends
  // on the first token of the value. The result is jtIdent for a scalar given as a
  // string, identifier, true, false or null (its text is the tokenizer's Value, or
  // its Text() when it defers strings), otherwise jtObjectStart, jtArrayStart or
  // jtNumber. Raises "Name expected" and "Value expected".
  THtJSONTokenType NextNameValue();
  // See THtJSONParser. A handler that declares kTakesText gets the texts of
  // strings and member names where they stand (TText) instead of Strings:
  // OpenContainer(IsArray, const TText* MemberName) and Scalar(Kind, const TLexer&,
  // const TText* MemberName), the scalar's text being the lexer's Text().
  template <class THandler>
  void ReadDocument(THandler& Handler);
  template <class THandler>
  void ReadValue(THandler& Handler, const String* MemberName);

  String Name;        // the member name read last (when decoded: see NameText)
  TText NameText;     // the member name read last
  int32_t Level = 0;  // open containers

 protected:
  TLexer* FLexer = nullptr;  // absent for an empty text

 private:
  template <class THandler>
  static constexpr bool kText = requires {
    THandler::kTakesText;
  };
  template <class THandler>
  void ReadValueOf(THandler& Handler, const TText* MemberName);
  template <class THandler>
  void Scalar(THandler& Handler, const TText* MemberName);
  template <class THandler>
  void ReadArray(THandler& Handler);
  template <class THandler>
  void ReadObject(THandler& Handler);
  // Lexers that read the next token through PeekNS where the grammar expects
  // punctuation or a string (the others through NextNSToken only: THtJSONTokenizer
  // makes runs of blanks Value).
  static constexpr bool kPeeks = std::is_same_v<TLexer, TJSONLexer<typename TLexer::TUnitType>>;
  unsigned Peek() noexcept {
    if constexpr (kPeeks)
      return FLexer->PeekNS();
    else
      return 0;
  }
  bool NextNS() { return FLexer->NextNSToken(); }
};

class THtJSONParser : public TJSONGrammar<THtJSONTokenizer> {
 public:
  // A tokenizer over S when S is not empty; otherwise the parser has none.
  explicit THtJSONParser(String S);

  // Reads a member head (see TJSONGrammar).
  THtJSONTokenType NextNameValue();

  // Reads a whole JSON document and reports its structure to Handler, with the
  // rules and messages of the node-tree reader: "JSON is empty", "JSON is not
  // terminated properly", "Incorrect JSON, token expected.", "Name/Value expected
  // after comma", "JSON contains too many nested nodes", and the tokenizer's own.
  // Several top-level objects separated by commas are a list (Handler.TopLevelList
  // after the first value). A text that ends in a comma is not terminated properly.
  void ReadDocument(THtJSONHandler& Handler);
  // Reads one value whose first token is the tokenizer's current token; the
  // tokenizer ends on its last token. MemberName: the name of the object member
  // that holds the value, null for an array element or a top-level value. Counts
  // open containers in Level.
  void ReadValue(THtJSONHandler& Handler, const String* MemberName);

  std::unique_ptr<THtJSONTokenizer> Tokenizer;  // absent for an empty text
};

// What ReadDocument reports, in document order.
class THtJSONHandler {
 public:
  virtual ~THtJSONHandler() = default;
  // A container opens (an object, or an array when IsArray). MemberName as in
  // ReadValue. An object is any container that does not begin with "[" (the
  // top-level value may begin with another token and is read as an object).
  virtual void OpenContainer(bool IsArray, const String* MemberName) = 0;
  virtual void CloseContainer(bool IsArray) = 0;
  // A scalar: Kind is jtString, jtNumber, jtValue, or jtIdent for a bare identifier
  // as an object member's value; Text is the token text (unescaped for strings).
  virtual void Scalar(THtJSONTokenType Kind, const String& Text, const String* MemberName) = 0;
  // A comma followed the first top-level value: the text is a list of top-level
  // objects, and every later top-level object is reported as an element of it.
  virtual void TopLevelList() {}
};

}  // namespace ht

HT_ENUM_NAMES(ht::THtJSONTokenType, u"jtUnknown", u"jtIdent", u"jtValue", u"jtSpace", u"jtString",
              u"jtComma", u"jtObjectStart", u"jtObjectEnd", u"jtArrayStart", u"jtArrayEnd",
              u"jtColon", u"jtNumber", u"jtComment");
