// The CSS parser: groups tokens into rules (TCSSSection) with their selectors and
// prepared declarations, and reads the at-rules (@charset, @import, @media,
// @keyframes, @font-face, @page). It never fails on malformed CSS: stray tokens
// are skipped, broken declarations and unknown at-rules are dropped up to the next
// ";" or "}".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/exception.h"
#include "css/css_media.h"
#include "css/css_section.h"
#include "css/css_tokenizer.h"

namespace ht {

// The most tokens one declaration value or one selector may hold. A longer one is
// read to its end and dropped, like other declarations the parser cannot use, so
// that the memory of a parse stays in proportion to its text.
inline constexpr size_t kMaxCSSListTokens = 65536;

HT_DECLARE_EXCEPTION(ECSSParserError, Exception);

struct TCSSImport {
  TCSSToken Token;   // the url or string naming the imported sheet
  TCSSTokens Media;  // identifier, string and function tokens after it
};
using TCSSImports = std::vector<TCSSImport>;

class TCSSParser {
 public:
  // A parser over Text (none when Text is empty); Flag: convert numbers.
  TCSSParser(StringView Text, bool Flag);
  ~TCSSParser();

  // Reads the next rule or at-rule into Section; false when the text is done.
  bool ParseRule();
  // Reads a declaration block into Section.
  void ParseDeclarations();
  // Appends every remaining token, white space and comments included.
  void ReadTokens(TCSSTokens& Tokens);

  std::unique_ptr<TCSSTokenizer> Tokenizer;
  TCSSTokens Tokens;  // the tokens collected for the selector being read
  // The rule being built; the caller takes it (moving it out) after ParseRule.
  std::unique_ptr<TCSSSection> Section;
  std::shared_ptr<TCSSMediaSet> MediaSet;  // of the enclosing @media block
  std::vector<std::shared_ptr<TCSSMediaSet>> MediaSets;
  TCSSImports Imports;
  String Charset;
  String KeyFramesName;  // non-empty inside @keyframes
  bool ParseNumbers = true;

 private:
  const TCSSToken& Cur() const { return Tokenizer->Token; }
  TCSSTokenType CurType() const { return Tokenizer->Token.CType; }
  bool Read() { return Tokenizer->Next(); }
  bool Eof() const { return Tokenizer->Eof; }
  void SkipBlock();
  void SkipDeclaration();
  void ParseSelector();
  void ParseDeclaration();
  void ParseAtRule();
  void ParseMedia();
  void EndBlock();
};

}  // namespace ht
