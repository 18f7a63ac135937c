/*
 * Cuts SQL text into tokens, one at a time, in the single reused Token member. NextToken picks a
 * reader by the first character; the reader sets type and text and moves SP past the token. Words
 * are looked up in a shared keyword index built once, and then the dialect decides whether they
 * stay reserved. The types of the preceding tokens are kept because signs, names after a dot and
 * KEY depend on them. Parsers mostly step with NextNonSpace and look ahead with SaveState and
 * RestoreState. Errors end in ReportError, which throws or, in tolerant mode, reports and returns.
 */
#include "sql/language/sql_tokenizer.h"

#include <array>
#include <mutex>

#include "core/base/date_parse.h"
#include "core/base/str_utils.h"
#include "sql/language/sql_dialect.h"

namespace ht {

namespace {

// Names must be lower case, because the lookup compares exactly, and need at least two characters
// between "0" and "z" for the index. Words with srNone are told apart by token type and text only;
// ROW and ROWS share one reserved type.
constexpr TSQLReservedRec kReserved[] = {
    {u"all", srAll, stReserved},
    {u"and", srNone, stBoolOp},
    {u"any", srAny, stReserved},
    {u"as", srAs, stReserved},
    {u"asc", srAsc, stReserved},
    {u"begin", srBegin, stReserved},
    {u"between", srNone, stOperation},
    {u"by", srBy, stReserved},
    {u"case", srCase, stReserved},
    {u"cast", srCast, stReserved},
    {u"char", srNone, stDataType},
    {u"character", srNone, stDataType},
    {u"collate", srCollate, stReserved},
    {u"comment", srComment, stReserved},
    {u"connect", srConnect, stReserved},
    {u"constraint", srConstraint, stReserved},
    {u"containing", srNone, stOperation},
    {u"current_date", srNone, stConst},
    {u"current_role", srNone, stConst},
    {u"current_time", srNone, stConst},
    {u"current_timestamp", srNone, stConst},
    {u"current_user", srNone, stConst},
    {u"cross", srCross, stReserved},
    {u"create", srCreate, stReserved},
    {u"commit", srCommit, stReserved},
    {u"cube", srCube, stReserved},
    {u"date", srNone, stDataType},
    {u"day", srNone, stConst},
    {u"decimal", srNone, stDataType},
    {u"desc", srDesc, stReserved},
    {u"distinct", srDistinct, stReserved},
    {u"double", srNone, stDataType},
    {u"drop", srNone, stReserved},
    {u"else", srElse, stReserved},
    {u"end", srEnd, stReserved},
    {u"exists", srExists, stReserved},
    {u"except", srExcept, stReserved},
    {u"false", srNone, stBoolValue},
    {u"fetch", srFetch, stReserved},
    {u"first", srFirst, stReserved},
    {u"float", srNone, stDataType},
    {u"for", srFor, stReserved},
    {u"foreign", srForeign, stReserved},
    {u"from", srFrom, stReserved},
    {u"full", srFull, stReserved},
    {u"group", srGroup, stReserved},
    {u"grant", srNone, stReserved},
    {u"having", srHaving, stReserved},
    {u"hour", srNone, stConst},
    {u"in", srNone, stOperation},
    {u"index", srIndex, stReserved},
    {u"inner", srInner, stReserved},
    {u"insert", srInsert, stReserved},
    {u"int", srNone, stDataType},
    {u"into", srInto, stReserved},
    {u"integer", srNone, stDataType},
    {u"intersect", srIntersect, stReserved},
    {u"is", srIs, stReserved},
    {u"join", srJoin, stReserved},
    {u"keep", srKeep, stReserved},
    {u"key", srKey, stReserved},
    {u"last", srLast, stReserved},
    {u"left", srLeft, stReserved},
    {u"level", srLevel, stReserved},
    {u"like", srNone, stOperation},
    {u"limit", srLimit, stReserved},
    {u"lock", srLock, stReserved},
    {u"match", srMatch, stReserved},
    {u"minute", srNone, stConst},
    {u"month", srNone, stConst},
    {u"nchar", srNone, stDataType},
    {u"no", srNo, stReserved},
    {u"none", srNone, stReserved},
    {u"not", srNone, stBoolOp},
    {u"null", srNone, stConst},
    {u"nulls", srNulls, stReserved},
    {u"numeric", srNone, stDataType},
    {u"of", srOf, stReserved},
    {u"offset", srOffset, stReserved},
    {u"on", srOn, stReserved},
    {u"only", srOnly, stReserved},
    {u"option", srOption, stReserved},
    {u"or", srNone, stBoolOp},
    {u"order", srOrder, stReserved},
    {u"outer", srOuter, stReserved},
    {u"over", srOver, stReserved},
    {u"pad", srNone, stFunc},
    {u"pivot", srPivot, stReserved},
    {u"primary", srPrimary, stReserved},
    {u"precision", srNone, stDataType},
    {u"real", srNone, stDataType},
    {u"recursive", srRecursive, stReserved},
    {u"returning", srReturning, stReserved},
    {u"right", srRight, stReserved},
    {u"rollup", srRollup, stReserved},
    {u"row", srRows, stReserved},
    {u"rownum", srRowNum, stConst},
    {u"rows", srRows, stReserved},
    {u"select", srSelect, stReserved},
    {u"set", srSet, stReserved},
    {u"skip", srSkip, stReserved},
    {u"smallint", srNone, stDataType},
    {u"some", srSome, stReserved},
    {u"start", srStart, stReserved},
    {u"starting", srNone, stOperation},
    {u"table", srTable, stReserved},
    {u"text", srNone, stDataType},
    {u"then", srThen, stReserved},
    {u"time", srNone, stDataType},
    {u"timestamp", srNone, stDataType},
    {u"to", srTo, stReserved},
    {u"top", srTop, stReserved},
    {u"trailing", srTrailing, stReserved},
    {u"true", srNone, stBoolValue},
    {u"unique", srUnique, stReserved},
    {u"union", srUnion, stReserved},
    {u"update", srUpdate, stReserved},
    {u"user", srNone, stConst},
    {u"using", srUsing, stReserved},
    {u"varchar", srNone, stDataType},
    {u"varying", srNone, stDataType},
    {u"view", srNone, stReserved},
    {u"within", srWithin, stReserved},
    {u"when", srWhen, stReserved},
    {u"where", srWhere, stReserved},
    {u"with", srWith, stReserved},
    {u"year", srNone, stConst},
    {u"zone", srNone, stConst},
};
// A row added or removed has to be matched by this number.
static_assert(std::size(kReserved) == 128);

constexpr int kIndexWidth = 75;  // characters "0" (48) .. "z" (122)

// The index: one bucket per pair of first characters, rows in table order.
struct ReservedIndex {
  // The pointers refer to the constant table above, so they stay valid for the whole run.
  std::array<std::vector<const TSQLReservedRec*>, kIndexWidth * kIndexWidth> buckets;
};

// A function-local static is created on first use, so the index also works when a tokenizer is
// used while other static objects are being initialised.
ReservedIndex& Index() {
  static ReservedIndex index;
  return index;
}

std::once_flag gIndexOnce;

// For "as" the bucket is (97 - 48) * 75 + (115 - 48) = 3742, which "asc" shares. Must run through
// BuildReservedWordIndex, since filling while another thread reads would be a race.
void FillIndex() {
  auto& b = Index().buckets;
  for (auto& v : b) v.clear();
  for (const auto& r : kReserved)
    b[(r.Name[0] - 48) * kIndexWidth + (r.Name[1] - 48)].push_back(&r);
}

// Character classes over the first 256 codes.
struct CharSet {
  uint64_t bits[4] = {};
  // The upper bits of the code pick the 64-bit word and the lower six the bit: "_" is 95, so word
  // 1, bit 31.
  constexpr void add(unsigned c) { bits[c >> 6] |= uint64_t(1) << (c & 63); }
  // The range test comes first; a larger code would index outside the four words.
  constexpr bool has(Char c) const { return c < 256 && (bits[c >> 6] >> (c & 63)) & 1; }
};

// Characters allowed after the first one. Digits, "#", "$" and "@" are included although NextToken
// does not start an identifier with them.
constexpr CharSet MakeIdentChars() {
  CharSet s;
  s.add('#');
  s.add('$');
  s.add('@');
  s.add('_');
  for (unsigned c = '0'; c <= '9'; ++c) s.add(c);
  for (unsigned c = 'A'; c <= 'Z'; ++c) s.add(c);
  for (unsigned c = 'a'; c <= 'z'; ++c) s.add(c);
  for (unsigned c = 128; c < 256; ++c) s.add(c);
  return s;
}
constexpr CharSet kIdentChars = MakeIdentChars();

inline bool IsIdentChar(Char c) {
  return c >= 128 || kIdentChars.has(c);
}
inline bool IsDigit(Char c) {
  return c >= u'0' && c <= u'9';
}
inline bool IsCurrencySign(Char c) {
  return c == 36 || (c >= 162 && c <= 165) || c == 8352;
}

}  // namespace

std::span<const TSQLReservedRec> SQLReservedWords() {
  return kReserved;
}

// Later calls return at once, and threads that arrive during the first call wait until the index
// is complete.
void BuildReservedWordIndex() {
  std::call_once(gIndexOnce, FillIndex);
}

// The word must already be in lower case, or it is not found. Returns null for words that are not
// in the table.
const TSQLReservedRec* FindSQLReservedWord(StringView w) {
  if (w.size() < 2) return nullptr;
  const Char a = w[0], b = w[1];
  // Keeps the bucket number within 0 to 5624 and turns away words whose first two characters lie
  // outside the indexed range.
  if (a < 48 || a > 122 || b < 48 || b > 122) return nullptr;
  BuildReservedWordIndex();
  for (const TSQLReservedRec* r : Index().buckets[(a - 48) * kIndexWidth + (b - 48)])
    if (r->Name == w) return r;
  return nullptr;
}

// --- TSQLTokenizer -----------------------------------------------------------

TSQLTokenizer::TSQLTokenizer(const String& s, TSQLDialectClass ADialect)
    : SourceString(s), SP(s), FDialect(ADialect ? ADialect : TSQLDialect::Base()) {
  BuildReservedWordIndex();
  // A leading byte order mark is skipped. As a code above 127 it would count as a letter and
  // become part of the first word, so that SELECT, for example, would not be recognised.
  if (SP.GetCurrent() == 0xFEFF) SP.Skip(1);
}

void TSQLTokenizer::AppendNextSQL(const String& s) {
  // The unread rest is copied before Init replaces the buffer that SP.p and SP.pend point into.
  // Token and Line are left as they are.
  String rest(SP.p, SP.pend);
  rest += s;
  SP.Init(std::move(rest));
}

// Stores the lengths of the two lists and not their contents, which keeps looking ahead cheap.
TSQLTokenizerState TSQLTokenizer::SaveState() const {
  return {SP.p,
          Token,
          Empty,
          Line,
          NonSpaceStart,
          Tokens.size(),
          Comments.size(),
          LastTokenType,
          LastNSTokenType,
          LastReservedType};
}

// The state holds a raw pointer into the text, so it must be restored before AppendNextSQL
// replaces the buffer.
void TSQLTokenizer::RestoreState(const TSQLTokenizerState& S) {
  SP.p = S.p;
  Token = S.Token;
  Empty = S.Empty;
  Line = S.Line;
  NonSpaceStart = S.NonSpaceStart;
  // Tokens and comments gathered while looking ahead are dropped; otherwise reading them again
  // would list them twice.
  if (Tokens.size() > S.TokenCount) Tokens.resize(S.TokenCount);
  if (Comments.size() > S.CommentCount) Comments.resize(S.CommentCount);
  // These types steer how the next token is read, so they must go back together with the position.
  LastTokenType = S.LastTokenType;
  LastNSTokenType = S.LastNSTokenType;
  LastReservedType = S.LastReservedType;
}

// At the end of the text this returns false and leaves Token as it was, so callers have to test
// the result or Empty before they use Token.
bool TSQLTokenizer::NextToken() {
  // The terminating zero, or a zero character inside the text, ends it.
  if (SP.p >= SP.pend || SP.GetCurrent() == 0) {
    Empty = true;
    return false;
  }
  const Char* start = SP.p;
  Token.StartPos = ReadPos();
  Token.Line = Line;
  // Token is reused, so these two are reset each time. AsInt64 and AsNumber are not, and hold a
  // current value only for stInt and stNum.
  Token.ReservedType = srNone;
  Token.QuoteType = sqtNone;
  const Char c = SP.p[0];
  // At the last character n is zero, so looking ahead does not read past the end.
  const Char n = SP.p + 1 < SP.pend ? SP.p[1] : Char(0);
  // Tokens of one character keep this as their text; the longer ones replace it.
  Token.Name.assign(1, c);

  auto single = [&](TSQLTokenType t) {
    Token.TokenType = t;
    SP.Skip(1);
  };
  auto twoChar = [&](TSQLTokenType t) {
    Token.TokenType = t;
    SP.Skip(2);
    SetText(start);
  };

  switch (c) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
      ReadSpace();
      break;
    case u'!':
      if (n == u'<' || n == u'=' || n == u'>')
        twoChar(stBool);
      else
        UnexpectedSymbol();
      break;
    case u'"':
      if (FDialect->SupportedQuotes().contains(sqtDouble))
        ReadQuotedName(sqtDouble);
      else
        UnexpectedSymbol();
      break;
    case u'\'':
      ReadString();
      break;
    case u'(':
      single(stBracket);
      break;
    case u')':
      single(stCloseBr);
      break;
    case u'*':
      single(stOperation);
      break;
    case u'+':
    case u'-':
      // A sign belongs to the number only where no left operand can stand. In "a * -1" the sign is
      // read with the number, while "a -1" gives an operator and then 1. After a keyword, as in
      // "select -1", it is an operator too.
      if ((LastTokenType == stComma || LastTokenType == stOperation || LastTokenType == stBool ||
           LastTokenType == stBoolOp || LastTokenType == stBracket) &&
          (IsDigit(n) || n == u'.'))
        ReadNumber();
      else if (c == u'-' && n == u'-')
        ReadLineComment();
      else
        single(stOperation);
      break;
    case u',':
      single(stComma);
      break;
    case u'.':
      // A dot before a digit starts a fraction such as ".5", two dots are the range sign, and a
      // single dot separates names.
      if (IsDigit(n))
        ReadNumber();
      else if (n == u'.')
        twoChar(stRange);
      else
        single(stDot);
      break;
    case u'/':
      if (n == u'*')
        ReadBlockComment();
      else
        single(stOperation);
      break;
    case u':':
      ReadParam();
      break;
    case u';':
      single(stDelimiter);
      break;
    case u'<':
    case u'=':
    case u'>':
      if (n == u'=' || n == u'>')
        twoChar(stBool);
      else
        single(stBool);
      break;
    case u'[':
      // Without bracket quoting in the dialect, "[" is a token of its own and the name inside is
      // read separately.
      if (FDialect->SupportedQuotes().contains(sqtBrackets))
        ReadQuotedName(sqtBrackets);
      else
        single(stSquare);
      break;
    case u']':
      single(stCloseSquare);
      break;
    case u'{':
      if (n == u'{')
        ReadTemplate();
      else
        UnexpectedSymbol();
      break;
    case u'|':
      if (n == u'|') {
        twoChar(stOperation);
      } else {
        Expected(u"|");
        // Tolerant mode: the lone bar is skipped like a blank.
        Token.TokenType = stSpace;
        SP.Skip(1);
      }
      break;
    default:
      if (IsDigit(c)) {
        if (n == u'x' || n == u'X')
          ReadHexNumber();
        else
          ReadNumber();
      } else if (c >= 128 || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') {
        if (IsCurrencySign(c) && FDialect->SupportsCurrency())
          ReadNumber();
        else if (IsCurrencySign(c) && c != 36)
          UnexpectedSymbol();
        else
          ReadIdentifier();
      } else if (c == u'$' && FDialect->SupportsCurrency()) {
        // "$" starts a number only in a dialect with currency values, though it may stand inside a
        // name in any dialect.
        ReadNumber();
      } else {
        UnexpectedSymbol();
      }
  }

  // The end is inclusive: a two-letter word that starts at 5 has EndPos 6.
  Token.EndPos = ReadPos() - 1;
  // LastNSTokenType takes the token just read, blanks and comments included, while LastTokenType
  // and LastReservedType skip those. A name thus counts as following a dot only when it touches
  // it.
  LastNSTokenType = Token.TokenType;
  if (Token.TokenType != stComment && Token.TokenType != stSpace) {
    LastTokenType = Token.TokenType;
    LastReservedType = Token.ReservedType;
  }
  if (TokenHistory) Tokens.push_back(Token);
  return true;
}

bool TSQLTokenizer::NextNonSpace() {
  bool r = NextToken();
  // Marks where the skipped stretch began, before any blanks or comments in front of the token.
  NonSpaceStart = Token.StartPos;
  while (r && (Token.TokenType == stComment || Token.TokenType == stSpace)) {
    // Comments are collected here, so they are not lost to a parser that steps only from one real
    // token to the next.
    if (Token.TokenType == stComment) Comments.push_back(Token.Name);
    r = NextToken();
  }
  return r;
}

// False is returned in tolerant mode only, as otherwise the error throws. Callers must then stop,
// because there is no token left to parse.
bool TSQLTokenizer::NextNonSpaceEx(const String& ErrorMsg) {
  if (NextNonSpace()) return true;
  Error(ErrorMsg);
  return false;
}

void TSQLTokenizer::ReportError(const String& msg) {
  // The position is where reading stands, which is usually behind the current token.
  const int32_t pos = ReadPos();
  if (!TolerantMode) {
    // Line counts from 0, so the message adds 1 while the exception carries the plain value.
    throw ESQLException(msg + u" " + Format(u"at line %d", {Line + 1}), pos, Line);
  }
  // Control returns to the caller from here, so whoever reports an error must still leave the
  // tokenizer able to move on.
  if (FOnError) FOnError(this, msg, pos, Line);
}

void TSQLTokenizer::Error(const String& Msg) {
  ReportError(Msg);
}

void TSQLTokenizer::ErrorFmt(StringView Fmt, std::initializer_list<TVarRec> Args) {
  ReportError(Format(Fmt, Args));
}

void TSQLTokenizer::ErrorWithToken(StringView Fmt) {
  ErrorFmt(Fmt, {Token.Name});
}

void TSQLTokenizer::Expected(const String& exp) {
  ErrorFmt(u"'%s' expected", {exp});
}

void TSQLTokenizer::ExpectedButFound(const String& exp) {
  ErrorFmt(u"'%s' expected but '%s' found", {exp, Token.Name});
}

void TSQLTokenizer::UnexpectedSymbol() {
  const String c(1, SP.GetCurrent());
  ErrorFmt(u"Unexpected symbol %s", {c});
  // Tolerant mode: the character is skipped like a blank.
  Token.TokenType = stSpace;
  // Without this step the tolerant mode would meet the same character again for ever.
  SP.Skip(1);
}

// A carriage return with its line feed counts as one line, and either of them alone as one too:
// "\r\n\n" adds 2. A zero character is not a blank, because it ends the text.
void TSQLTokenizer::ReadSpace() {
  const Char* start = SP.p;
  while (SP.p < SP.pend && *SP.p >= 1 && *SP.p <= 32) {
    if (*SP.p == u'\r') {
      ++Line;
      if (SP.p + 1 < SP.pend && SP.p[1] == u'\n') ++SP.p;
    } else if (*SP.p == u'\n') {
      ++Line;
    }
    ++SP.p;
  }
  Token.TokenType = stSpace;
  SetText(start);
}

void TSQLTokenizer::ReadNumber() {
  const Char* start = SP.p;
  // The currency sign stays in the token's text but not in its value: "$5" has the text "$5" and
  // the number 5.
  if (IsCurrencySign(*SP.p)) SP.Skip(1);
  int64_t i = 0;
  double d = 0;
  if (SP.ReadIntOrFloat(i, d)) {
    Token.TokenType = stInt;
    Token.AsInt64 = i;
  } else {
    Token.TokenType = stNum;
    Token.AsNumber = d;
  }
  SetText(start);
}

void TSQLTokenizer::ReadHexNumber() {
  const Char* start = SP.p;
  SP.Skip(2);
  uint64_t v = 0;
  // "0x1F" gives 1 * 16 + 15 = 31. Beyond 16 digits only the lowest 64 bits remain, and sixteen F
  // digits come out as -1.
  for (int d; SP.p < SP.pend && (d = HexDigitValue(*SP.p)) >= 0; ++SP.p) v = v * 16 + uint64_t(d);
  Token.TokenType = stInt;
  Token.AsInt64 = int64_t(v);
  SetText(start);
}

void TSQLTokenizer::ReadIdentifier() {
  const Char* start = SP.p;
  // The first character was already checked by NextToken.
  ++SP.p;
  while (SP.p < SP.pend && IsIdentChar(*SP.p)) ++SP.p;
  SetText(start);
  Token.TokenType = stVar;
  // Directly after a dot a word is a member name, so "t.date" gives a name and not a data type.
  if (LastNSTokenType != stDot && Token.Name.size() >= 2) {
    const String lower = AsciiLower(Token.Name);
    if (const TSQLReservedRec* r = FindSQLReservedWord(lower)) {
      Token.ReservedType = r->RT;
      Token.TokenType = r->TT;
      // A keyword the dialect does not reserve becomes a name but keeps its ReservedType, so a
      // parser can still recognise it where the grammar allows.
      if (r->TT == stReserved && !FDialect->IsReserved(r->RT)) Token.TokenType = stVar;
      // KEY is a keyword only behind PRIMARY or FOREIGN; elsewhere it is an ordinary name, such as
      // a column called key.
      if (Token.TokenType == stReserved && r->RT == srKey && LastReservedType != srPrimary &&
          LastReservedType != srForeign) {
        Token.TokenType = stVar;
        Token.ReservedType = srNone;
      }
    }
    // The dialect may reserve further words that are missing from the table; those have
    // ReservedType srNone.
    if (Token.TokenType == stVar && FDialect->IsReservedWord(lower)) Token.TokenType = stReserved;
    // LEFT( and RIGHT( are the string functions; LEFT JOIN and RIGHT JOIN stay keywords.
    if (Token.TokenType == stReserved &&
        (Token.ReservedType == srLeft || Token.ReservedType == srRight) && SP.p < SP.pend &&
        *SP.p == u'(') {
      Token.TokenType = stFunc;
      Token.ReservedType = srNone;
    }
  }
  // Looks ahead without moving SP, so the blanks are still delivered as a token of their own.
  const Char* q = SP.p;
  while (q < SP.pend && (*q == u' ' || *q == u'\r' || *q == u'\n')) ++q;
  // "count (x)" becomes a function, and so does a type name with a size such as "varchar(10)".
  // Reserved words and operators keep their type, so "in (" stays an operator.
  if (q < SP.pend && *q == u'(' && (Token.TokenType == stDataType || Token.TokenType == stVar))
    Token.TokenType = stFunc;
}

// The token's text is the content without the outer quotes, gathered in runs that are copied
// whenever a quote is met.
void TSQLTokenizer::ReadString() {
  const int32_t startLine = Line;
  Token.TokenType = stStr;
  Token.Name.clear();
  ++SP.p;
  const Char* run = SP.p;
  while (true) {
    if (SP.p >= SP.pend) {
      Token.Name.append(run, SP.p);
      // The error is reported for the line on which the string began, not for the end of the text.
      Line = startLine;
      Error(u"Unterminated string");
      return;
    }
    const Char c = *SP.p;
    if (c == u'\n') {
      ++Line;
    } else if (c == u'\'') {
      if (SP.p > run && SP.p[-1] == u'\\') {
        // A backslash before the quote stands for the quote.
        Token.Name.append(run, SP.p - 1);
        Token.Name += u'\'';
        run = ++SP.p;
        continue;
      }
      if (SP.p + 1 < SP.pend && SP.p[1] == u'\'') {
        // The run is copied with the first of the two quotes and both are skipped: 'it''s' is
        // gathered as "it'" and "s", which gives "it's".
        Token.Name.append(run, SP.p + 1);
        SP.p += 2;
        run = SP.p;
        continue;
      }
      Token.Name.append(run, SP.p);
      ++SP.p;
      return;
    }
    ++SP.p;
  }
}

// A quoted name is not looked up among the keywords, so "select" in quotes is a plain name;
// QuoteType records how it was written.
void TSQLTokenizer::ReadQuotedName(TSQLQuoteType q) {
  Token.QuoteType = q;
  Token.TokenType = stVar;
  Token.Name.clear();
  const Char close = q == sqtDouble ? u'"' : u']';
  ++SP.p;
  const Char* run = SP.p;
  while (true) {
    if (SP.p >= SP.pend) {
      Token.Name.append(run, SP.p);
      Error(u"Unterminated string");
      return;
    }
    const Char c = *SP.p;
    if (c == u'\n') {
      ++Line;
    } else if (c == close) {
      // Doubling works for double quotes only: "a""b" gives a"b. In brackets the first "]" closes
      // the name.
      if (q == sqtDouble && SP.p + 1 < SP.pend && SP.p[1] == u'"') {
        Token.Name.append(run, SP.p + 1);
        SP.p += 2;
        run = SP.p;
        continue;
      }
      Token.Name.append(run, SP.p);
      ++SP.p;
      // Only a bracket that follows at once makes this a function; for unquoted names blanks may
      // stand between.
      if (SP.p < SP.pend && *SP.p == u'(') Token.TokenType = stFunc;
      return;
    }
    ++SP.p;
  }
}

void TSQLTokenizer::ReadLineComment() {
  const Char* start = SP.p;
  while (SP.p < SP.pend && *SP.p != u'\n') ++SP.p;
  const Char* end = SP.p;
  // The line break, with its carriage return, is left for ReadSpace, which counts the line.
  if (end < SP.pend && end > start && end[-1] == u'\r') --end;
  SP.p = end;
  Token.TokenType = stComment;
  SetText(start);
}

// The text keeps its comment marks, and a comment that is not closed runs to the end of the text.
void TSQLTokenizer::ReadBlockComment() {
  const Char* start = SP.p;
  SP.p += 1;  // the "*" of "/*" may close the comment: "/*/" is complete
  while (SP.p < SP.pend) {
    if (*SP.p == u'\n') ++Line;
    if (*SP.p == u'*' && SP.p + 1 < SP.pend && SP.p[1] == u'/') {
      SP.p += 2;
      break;
    }
    ++SP.p;
  }
  Token.TokenType = stComment;
  SetText(start);
}

// Both pairs of braces stay in the token's text. The content is not examined except for line
// breaks and the closing pair.
void TSQLTokenizer::ReadTemplate() {
  const Char* start = SP.p;
  const int32_t startLine = Line;
  SP.p += 2;
  Token.TokenType = stTemplate;
  while (true) {
    if (SP.p >= SP.pend) {
      SetText(start);
      Line = startLine;
      Error(u"Unterminated template");
      return;
    }
    if (*SP.p == u'\n') ++Line;
    if (*SP.p == u'}' && SP.p + 1 < SP.pend && SP.p[1] == u'}') {
      SP.p += 2;
      SetText(start);
      return;
    }
    ++SP.p;
  }
}

// The name is stored without the colon, while StartPos still points at the colon.
void TSQLTokenizer::ReadParam() {
  ++SP.p;  // the colon
  const Char* start = SP.p;
  if (SP.p < SP.pend) {
    ++SP.p;  // the first character is taken as it is
    while (SP.p < SP.pend && IsIdentChar(*SP.p)) ++SP.p;
  }
  Token.TokenType = stParam;
  SetText(start);
}

// Needs TokenHistory switched on while reading. Returns the first token that ends at or behind the
// position, the last one if the position lies beyond, and -1 for an empty list. In "select a" the
// tokens end at 6, 7 and 8, so position 7 gives index 1, the blank.
int32_t TSQLTokenizer::GetTokenIndexAt(int32_t SourcePos) const {
  for (size_t i = 0; i < Tokens.size(); ++i)
    if (Tokens[i].EndPos >= SourcePos) return int32_t(i);
  return int32_t(Tokens.size()) - 1;
}

// Steps back over blanks and comments, so position 7 of "select a" gives index 0. The walk stops
// at index 0 even if that is a blank, and -1 is passed through.
int32_t TSQLTokenizer::GetNonSpaceTokenIndexAt(int32_t SourcePos) const {
  int32_t i = GetTokenIndexAt(SourcePos);
  while (i > 0 && (Tokens[i].TokenType == stSpace || Tokens[i].TokenType == stComment)) --i;
  return i;
}

// --- names and parameters -----------------------------------------------------

bool SameSQLName(StringView a, StringView b) {
  // The plain ASCII comparison settles most names without building new strings; the Unicode one is
  // needed for letters outside ASCII that differ in case.
  if (a.size() == b.size() && SameTextAscii(a, b)) return true;
  return UnicodeLower(a) == UnicodeLower(b);
}

// Turns the text of a parameter into a value of its declared type, with empty text as null for
// each type. The words "true", "false" and "yes" are matched in lower case only.
Variant TSQLParam::ValuefromString(const String& s) const {
  if (s.empty()) return Variant::Null();
  switch (DataType) {
    case ftSmallint: {
      if (s == u"true") return Variant(int32_t(1));
      if (s == u"false") return Variant(int32_t(0));
      int32_t v = 0;
      // Text that is not a number gives 0 here, while the other integer types raise an error.
      return Variant(TryStrToInt(s, v) ? v : 0);
    }
    case ftInteger:
    case ftWord: {
      int32_t v = 0;
      if (!TryStrToInt(s, v))
        throw EConvertError(Format(u"'%s' is not a valid integer value", {s}));
      return Variant(v);
    }
    case ftBoolean:
      // Any other text counts as false and raises no error.
      return Variant(s == u"true" || s == u"1" || s == u"yes");
    case ftFloat:
    case ftCurrency:
      return Variant(iStrToFloat(s));
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
      return Variant::FromDate(StrToDateTimeMask(s, u""));
    case ftLargeint: {
      int64_t v = 0;
      if (!TryStrToInt64(s, v))
        throw EConvertError(Format(u"'%s' is not a valid integer value", {s}));
      return Variant(v);
    }
    default:
      return Variant(s);
  }
}

}  // namespace ht
