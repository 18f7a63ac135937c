// The CSS tokenizer: cuts style-sheet text into TCSSToken records, and the cursor
// TCSSTokenSequence over a token array, whose ReadColor is the one colour-value
// reader of the engine.
//
// The tokenizer never fails: malformed text becomes delimiters, identifiers or
// white space, and unterminated strings, comments and url() addresses run to the
// end of the text.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/enum_names.h"
#include "core/base/string.h"
#include "core/base/string_parser.h"
#include "css/css_enums.h"

namespace ht {

// Rounding of CSS numbers to whole numbers, clamped to the 32-bit range (CSS
// numbers reach 1e38; a value beyond the range gives its nearest bound, NaN 0).
int32_t RoundHalfAwayInt32(double x);
int32_t RoundHalfEvenInt32(double x);

enum class TCSSTokenType : uint8_t {
  ctUnknown,
  ctIdent,
  ctAtKeyword,
  ctString,
  ctBlockStart,
  ctBlockEnd,
  ctHash,
  ctNumber,
  ctPercentage,
  ctDimension,
  ctURI,
  ctCDO,
  ctCDC,
  ctComment,
  ctFunction,
  ctColon,
  ctSemicolon,
  ctComma,
  ctOpenPar,
  ctClosePar,
  ctDelimiter,
  ctOpenBr,
  ctCloseBr,
  ctSlash,
  ctSpace
};

// Marker values of a prepared token's slot.
inline constexpr uint32_t kCSSInheritMarker = 888;
inline constexpr uint32_t kCSSBadKeywordMarker = 999;

struct TCSSToken {
  // The fields are ordered so that the record has no padding between them: a value
  // of one-character tokens costs this record per character of the text.
  //
  // Numbers, percentages and dimensions keep their whole text (".67em"); strings
  // their content, hashes the text after "#", functions the lower-cased name.
  String Name;
  int32_t StartPos = 0;  // 1-based index of the first character
  int32_t EndPos = 0;    // 1-based index of the last character
  // 1 when the colour cached in the slot came from a system colour name.
  int32_t Flags = 0;
  // One 32-bit slot: the number of a numeric token (AsFloat), or a colour or an
  // enumeration ordinal stored by value preparation (Color).
  uint32_t Color = 0;
  TCSSTokenType CType = TCSSTokenType::ctUnknown;
  TMeasureUnit MUnit = TMeasureUnit::muNone;

  float AsFloat() const { return std::bit_cast<float>(Color); }
  void SetAsFloat(float v) { Color = std::bit_cast<uint32_t>(v); }
  bool Is(TCSSTokenType t) const { return CType == t; }
};

using TCSSTokens = std::vector<TCSSToken>;

// The index of the ")" that closes the group opened at Open (a "(", or a function
// token followed by its "("); brackets inside strings do not count. The last index
// when the group is never closed.
size_t CSSGroupEnd(const TCSSTokens& T, size_t Open) noexcept;

// CSS text that the tokenizer reads back as the token T (same type and Name):
// identifiers, hashes and at-keywords escape the characters that would end or
// change them, strings are quoted (single quotes unless the content holds one and
// no double quote) with their quotes, backslashes and carriage returns escaped, url
// addresses are quoted with a quote they do not hold, comments are closed again.
// Names as the tokenizer makes them come back unchanged; the text of a token that
// only a "(" after it turns into a function is its name alone.
String CSSTokenText(TCSSTokenType Type, StringView Name);
inline String CSSTokenText(const TCSSToken& T) {
  return CSSTokenText(T.CType, T.Name);
}
// As CSSTokenText for an identifier with the name Name.
String CSSIdentText(StringView Name);
// A class name as written after a ".": a leading digit is escaped there, since
// "." and a digit begin a number.
String CSSClassText(StringView Name);
// The tokens, as read one after another (white space included), written back
// as text that reads as the same tokens; white space at either end is left out.
String CSSTokensText(const TCSSTokens& Tokens);

// A cursor over a token array.
struct TCSSTokenSequence {
  int32_t Index = 0;
  TCSSTokens* FPTokens = nullptr;
  // Set by InitStore: keeps the array alive as long as the sequence.
  std::shared_ptr<TCSSTokens> FOwnTokens;
  int32_t Count = 0;
  TCSSToken* T = nullptr;  // the current token; nullptr past the end
  bool Eof = true;

  TCSSTokenSequence() = default;
  explicit TCSSTokenSequence(TCSSTokens* PTokens) { Init(PTokens); }

  void Init(TCSSTokens* PTokens);
  void InitStore(std::shared_ptr<TCSSTokens> ATokens);
  bool Next(int32_t Steps = 1);
  // The index of T; Count - 1 past the end.
  int32_t Position() const { return T ? Index : Count - 1; }
  // Reads a colour from the current token (rgb()/rgba() read their arguments).
  bool ReadColor(uint32_t& Color);
};

class TCSSTokenizer {
 public:
  TCSSTokenizer(StringView Text, bool AParseNumbers);

  // Reads the next token into Token. False at the end of the text (Eof is set),
  // and also, without Eof, after a white-space run that ends the text.
  bool Next();

  TCSSToken Token;
  bool Eof = false;
  bool ParseNumbers = true;

 private:
  TStringParser Sc;
  const Char* Base() const { return Sc.s.data(); }
  int32_t PosOf(const Char* q) const { return int32_t(q - Base()) + 1; }

  void ReadIdent(String& out);
  bool ReadEscape(String& out);
  void ReadString(Char quote);
  void ReadNumber();
  void ReadComment();
  void ReadUrl();
};

}  // namespace ht

HT_ENUM_NAMES(ht::TCSSTokenType, u"ctUnknown", u"ctIdent", u"ctAtKeyword", u"ctString",
              u"ctBlockStart", u"ctBlockEnd", u"ctHash", u"ctNumber", u"ctPercentage",
              u"ctDimension", u"ctURI", u"ctCDO", u"ctCDC", u"ctComment", u"ctFunction", u"ctColon",
              u"ctSemicolon", u"ctComma", u"ctOpenPar", u"ctClosePar", u"ctDelimiter", u"ctOpenBr",
              u"ctCloseBr", u"ctSlash", u"ctSpace");
