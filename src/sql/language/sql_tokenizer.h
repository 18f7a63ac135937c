// The SQL tokenizer: SQL text to a stream of tokens for the recursive-descent
// parsers of the syntax tree.
//
// Words are classified through a fixed table of 128 reserved words (indexed by
// their first two characters) and through the dialect: the dialect decides which
// quote characters delimit names, whether currency signs start numbers and which
// reserved words are reserved at all. Every token read is kept in `Tokens`
// (spaces and comments included) so that a caret position maps back to a token;
// comments collected by NextNonSpace wait in `Comments` until the next syntax
// object takes them over.
//
// Errors: every parser reports through Error / ErrorFmt / Expected /
// ExpectedButFound. Normally that raises ESQLException with the position of the
// read position and the line ("... at line N", N 1-based). In tolerant mode
// (editing half-typed SQL) the error goes to OnError and reading goes on.
//
// A tokenizer is used by one thread; the reserved-word table is immutable and
// shared by all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/base/string_parser.h"
#include "core/values/format.h"
#include "core/values/variant.h"
#include "sql/language/field_type.h"
#include "sql/language/sql_types.h"

namespace ht {

class TSQLDialect;
// A dialect "class": the shared, immutable descriptor of one SQL dialect.
using TSQLDialectClass = const TSQLDialect*;

// The exception of the whole SQL engine. Parse errors carry the 1-based
// character position and the 0-based line; errors raised after parsing leave
// both 0.
class ESQLException : public Exception {
 public:
  using Exception::Exception;
  ESQLException(String message, int32_t ASourcePos, int32_t ALine)
      : Exception(std::move(message)), SourcePos(ASourcePos), Line(ALine) {}
  int32_t SourcePos = 0;
  int32_t Line = 0;
};

struct TSQLToken {
  TSQLTokenType TokenType = stSpace;
  String Name;
  int32_t StartPos = 0;  // 1-based index of the first character
  int32_t EndPos = 0;    // 1-based index of the last character
  int32_t Line = 0;      // 0-based line of the start
  TSQLReservedType ReservedType = srNone;
  double AsNumber = 0;
  int64_t AsInt64 = 0;
  TSQLQuoteType QuoteType = sqtNone;
};

// One row of the reserved-word table.
struct TSQLReservedRec {
  StringView Name;  // lower case
  TSQLReservedType RT;
  TSQLTokenType TT;
};

// The 128 reserved words in table order.
std::span<const TSQLReservedRec> SQLReservedWords();
// The row for a lower-case word, nullptr when it is not in the table.
const TSQLReservedRec* FindSQLReservedWord(StringView lowerWord);
// Fills the two-character index of the reserved-word table. Runs once on first
// use of the table; calling it again does nothing.
void BuildReservedWordIndex();

class TSQLTokenizer;
// Error callback of tolerant mode: the message without the line suffix, the
// 1-based position and the 0-based line.
using TSQLTokenizerErrorEvent = std::function<void(TSQLTokenizer* Sender, const String& Error,
                                                   int32_t SourcePos, int32_t SourceLine)>;

// Where a tokenizer stands, to go back to it (SaveState / RestoreState).
struct TSQLTokenizerState {
  const Char* p = nullptr;
  TSQLToken Token;
  bool Empty = false;
  int32_t Line = 0;
  int32_t NonSpaceStart = 0;
  size_t TokenCount = 0;
  size_t CommentCount = 0;
  TSQLTokenType LastTokenType = stSpace;
  TSQLTokenType LastNSTokenType = stSpace;
  TSQLReservedType LastReservedType = srNone;
};

class TSQLTokenizer {
 public:
  TSQLTokenizer(const String& s, TSQLDialectClass ADialect);
  TSQLTokenizer(const TSQLTokenizer&) = delete;
  TSQLTokenizer& operator=(const TSQLTokenizer&) = delete;

  // Reads one token into Token; false (and Empty set) at the end of the text.
  bool NextToken();
  // Reads tokens until one is neither space nor comment (comments go to
  // Comments); false at the end of the text.
  bool NextNonSpace();
  // NextNonSpace; at the end of the text reports Error(ErrorMsg) and returns false.
  bool NextNonSpaceEx(const String& ErrorMsg);

  // The error entry points of every parser (see the file comment).
  void Error(const String& Msg);
  void ErrorFmt(StringView Fmt, std::initializer_list<TVarRec> Args);
  void ErrorWithToken(StringView Fmt);
  void Expected(const String& exp);
  void ExpectedButFound(const String& exp);

  // Index in Tokens of the first token whose EndPos >= SourcePos; the last index
  // when none (-1 for an empty history).
  int32_t GetTokenIndexAt(int32_t SourcePos) const;
  // The same, stepped back over spaces and comments.
  int32_t GetNonSpaceTokenIndexAt(int32_t SourcePos) const;
  TSQLTokenizerState SaveState() const;
  // Goes back to a state saved from this tokenizer (tokens and comments read
  // since are forgotten).
  void RestoreState(const TSQLTokenizerState& S);
  // Characters not yet read.
  int32_t Rest() const { return int32_t(SP.pend - SP.p); }
  // Replaces the text by its unread rest followed by s; positions from then on
  // count within the new text. SourceString is not changed.
  void AppendNextSQL(const String& s);

  TSQLDialectClass Dialect() const { return FDialect; }
  const TSQLTokenizerErrorEvent& OnError() const { return FOnError; }
  void SetOnError(TSQLTokenizerErrorEvent e) { FOnError = std::move(e); }

  TSQLToken Token;
  bool Empty = false;
  int32_t Line = 0;
  int32_t NonSpaceStart = 0;
  bool TolerantMode = false;
  std::vector<String> Comments;
  std::vector<TSQLToken> Tokens;
  String SourceString;
  bool TokenHistory = true;
  // How deep the parse of nested expressions stands (see SQLMaxNestingDepth).
  int32_t NestingDepth = 0;

  TSQLTokenType LastTokenType = stSpace;
  TSQLTokenType LastNSTokenType = stSpace;
  TSQLReservedType LastReservedType = srNone;

 private:
  int32_t ReadPos() const { return int32_t(SP.p - SP.s.data()) + 1; }
  void ReportError(const String& msg);
  void UnexpectedSymbol();
  void ReadSpace();
  void ReadNumber();
  void ReadHexNumber();
  void ReadIdentifier();
  void ReadString();
  void ReadQuotedName(TSQLQuoteType q);
  void ReadLineComment();
  void ReadBlockComment();
  void ReadTemplate();
  void ReadParam();
  void SetText(const Char* start) { Token.Name.assign(start, SP.p); }

  TStringParser SP;
  TSQLDialectClass FDialect;
  TSQLTokenizerErrorEvent FOnError;
};

// Names compare without regard to case (locale-aware lower case of both).
bool SameSQLName(StringView a, StringView b);

// A query parameter.
struct TSQLParam {
  String Name;
  TFieldType DataType = ftUnknown;
  String NativeSQLType;
  Variant Value;

  // The value a text stands for under DataType (empty text: Null).
  Variant ValuefromString(const String& s) const;
};

}  // namespace ht
