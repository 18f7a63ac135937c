/*
 * Gives the base behaviour of a SQL dialect: its type names, reserved words, operators, name
 * quoting, and the parsing of data types and function calls. Dialects are linked through FParent
 * and told apart by address. Both parsers work on the caller's tokenizer, starting at the current
 * token and moving it forward as they recognise text. Functions are found by lower-case name in a
 * registry that is filled on first use; an entry leads either to a syntax-tree class or to a plain
 * function pointer. The records in sqlclass tie a class name to a lambda that creates the node.
 */
#include "sql/sql_dialect.h"
#include "sql/sql_row_limit.h"

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/sql_clauses.h"
#include "sql/sql_functions.h"
#include "sql/sql_object.h"
#include "sql/sql_query.h"
#include "sql/sql_select.h"
#include "sql/sql_special.h"

namespace ht {

namespace {

// Names must be in upper case with single blanks, because IsDataType compares them with
// upper-cased input and Words splits at each blank. Where one name begins another, the shorter row
// has to come first, as CHAR does before CHAR VARYING: ParseDataType walks its candidates from the
// back and drops the shorter one only after it has seen the longer one match.
constexpr TSQLDataTypeDef kBaseTypes[] = {
    {u"SMALLINT", u"", false, false, false, false, ftSmallint},
    {u"INTEGER", u"", false, false, false, false, ftInteger},
    {u"INT", u"", false, false, false, false, ftInteger},
    {u"BIGINT", u"", false, false, false, false, ftLargeint},
    {u"DECIMAL", u"", false, true, true, false, ftBCD},
    {u"NUMERIC", u"", false, true, true, false, ftBCD},
    {u"FLOAT", u"", false, true, false, false, ftFloat},
    {u"REAL", u"", false, false, false, false, ftFloat},
    {u"DOUBLE PRECISION", u"", false, false, false, false, ftFloat},
    {u"CHARACTER", u"", true, false, false, false, ftString},
    {u"CHAR", u"", true, false, false, false, ftString},
    {u"CHARACTER VARYING", u"", true, false, false, false, ftString},
    {u"NCHAR", u"", true, false, false, false, ftString},
    {u"NCHAR VARYING", u"", true, false, false, false, ftString},
    {u"CHAR VARYING", u"", true, false, false, false, ftString},
    {u"VARCHAR", u"", true, false, false, false, ftString},
    {u"NATIONAL CHAR", u"", true, false, false, false, ftString},
    {u"NATIONAL CHAR VARYING", u"", true, false, false, false, ftString},
    {u"NATIONAL CHARACTER VARYING", u"", true, false, false, false, ftString},
    {u"BIT", u"", true, false, false, false, ftByte},
    {u"BIT VARYING", u"", true, false, false, false, ftByte},
    {u"DATE", u"", false, false, false, false, ftDate},
    {u"TIME", u"", false, false, false, false, ftTime},
    {u"TEXT", u"", true, false, false, false, ftString},
    {u"INTERVAL", u"", false, false, false, false, ftTime},
    {u"TIME WITH TIME ZONE", u"", false, false, false, false, ftDateTime},
    {u"TIMESTAMP", u"", false, false, false, false, ftTimeStamp},
    {u"TIMESTAMP WITH TIME ZONE", u"", false, false, false, false, ftTimeStamp},
    {u"BOOLEAN", u"", false, false, false, false, ftBoolean},
};
// Adding or removing a row means changing this number too, or the build stops here.
static_assert(std::size(kBaseTypes) == 29);

// Words of a type name: the text before the first blank, and so on.
std::vector<StringView> Words(StringView s) {
  // The result has at least one element, so callers may read the first without a check: an empty
  // name gives one empty word. "BIT VARYING" gives "BIT" and "VARYING".
  std::vector<StringView> r;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find(u' ', i);
    if (j == StringView::npos) j = s.size();
    r.push_back(s.substr(i, j - i));
    // After the last word j is s.size(), so i becomes s.size() + 1 and the loop ends.
    i = j + 1;
  }
  return r;
}

}  // namespace

// Syntax-tree classes not built yet: the records exist so that the dialect
// tables can name them; their factory is null.
namespace sqlclass {
// The lambda passes ownership of the new node to its caller. The ht:: prefix is needed in these
// lambdas, since inside this namespace the bare name means the record and not the class. A record
// used as the StatementClass of a function must create a TSQLStatement, otherwise ParseFunction
// throws.
const TSQLClassInfo TSQLCastStatament{u"TSQLCastStatament", nullptr,
                                      [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                        return std::make_unique<ht::TSQLCastStatament>(AParent);
                                      }};
const TSQLClassInfo TSQLSumFunction{u"TSQLSumFunction", nullptr,
                                    [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                      return std::make_unique<ht::TSQLSumFunction>(AParent);
                                    }};
const TSQLClassInfo TSQLMaxFunction{u"TSQLMaxFunction", nullptr,
                                    [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                      return std::make_unique<ht::TSQLMaxFunction>(AParent);
                                    }};
const TSQLClassInfo TSQLMinFunction{u"TSQLMinFunction", nullptr,
                                    [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                      return std::make_unique<ht::TSQLMinFunction>(AParent);
                                    }};
const TSQLClassInfo TSQLAvgFunction{u"TSQLAvgFunction", nullptr,
                                    [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                      return std::make_unique<ht::TSQLAvgFunction>(AParent);
                                    }};
const TSQLClassInfo TSQLCountFunction{u"TSQLCountFunction", nullptr,
                                      [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                        return std::make_unique<ht::TSQLCountFunction>(AParent);
                                      }};
const TSQLClassInfo TSQLListAggStatement{
    u"TSQLListAggStatement", nullptr, [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
      return std::make_unique<ht::TSQLListAggStatement>(AParent);
    }};
const TSQLClassInfo TSQLDateAddStatement{
    u"TSQLDateAddStatement", nullptr, [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
      return std::make_unique<ht::TSQLDateAddStatement>(AParent);
    }};
const TSQLClassInfo TSQLDateDiffStatement{
    u"TSQLDateDiffStatement", nullptr, [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
      return std::make_unique<ht::TSQLDateDiffStatement>(AParent);
    }};
const TSQLClassInfo TSQLExtractStatement{
    u"TSQLExtractStatement", nullptr, [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
      return std::make_unique<ht::TSQLExtractStatement>(AParent);
    }};
const TSQLClassInfo TSQLSubstringStatement{
    u"TSQLSubstringStatement", nullptr, [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
      return std::make_unique<ht::TSQLSubstringStatement>(AParent);
    }};
const TSQLClassInfo TFirebirdListFunction{
    u"TFirebirdListFunction", nullptr, [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
      return std::make_unique<ht::TFirebirdListFunction>(AParent);
    }};
const TSQLClassInfo TSQLPivot{u"TSQLPivot", nullptr,
                              [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                return std::make_unique<ht::TSQLPivot>(AParent);
                              }};
const TSQLClassInfo TSQLTopRowLimit{u"TSQLTopRowLimit", nullptr,
                                    [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                      return std::make_unique<ht::TSQLTopRowLimit>(AParent);
                                    }};
const TSQLClassInfo TSQLBottomRowLimit{u"TSQLBottomRowLimit", nullptr,
                                       [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                         return std::make_unique<ht::TSQLBottomRowLimit>(AParent);
                                       }};
const TSQLClassInfo TSQLCTEStatements{u"TSQLCTEStatements", nullptr,
                                      [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
                                        return std::make_unique<ht::TSQLCTEStatements>(AParent);
                                      }};
// The second field points to the record of the C++ base class; the other records here leave it
// null.
const TSQLClassInfo TSQLCTEStatementsOracle{
    u"TSQLCTEStatementsOracle", &TSQLCTEStatements,
    [](TSQLObject* AParent) -> std::unique_ptr<TSQLObject> {
      return std::make_unique<ht::TSQLCTEStatementsOracle>(AParent);
    }};
}  // namespace sqlclass

// --- TSQLDialect ---------------------------------------------------------------

TSQLDialectClass TSQLDialect::Base() {
  // The null parent ends the walk in InheritsFrom. The object is built on the first call and lives
  // until the program ends, so its address can serve as its identity.
  static const TSQLDialect d(u"TSQLDialect", nullptr);
  return &d;
}

// A dialect counts as inheriting from itself. A null argument gives false, because the walk stops
// before it compares a null pointer.
bool TSQLDialect::InheritsFrom(TSQLDialectClass c) const {
  for (TSQLDialectClass p = this; p; p = p->FParent)
    if (p == c) return true;
  return false;
}

TSQLDataTypes TSQLDialect::GetDatatypes() const {
  return kBaseTypes;
}

// Matches the whole name only: "double precision" is found, while "double" alone or a name with a
// size in brackets is not.
bool TSQLDialect::IsDataType(const String& s) const {
  const String u = AsciiUpper(s);
  for (const auto& d : GetDatatypes())
    if (d.Name == u) return true;
  return false;
}

bool TSQLDialect::SupportsReserved(TSQLReservedType R) const {
  static const TSQLReservedTypes base{srSelect, srDistinct, srAs,     srCase,      srWhen,   srFrom,
                                      srWhere,  srJoin,     srOn,     srLeft,      srRight,  srFull,
                                      srInner,  srOuter,    srGroup,  srOrder,     srBy,     srDesc,
                                      srAsc,    srHaving,   srUnion,  srIntersect, srExcept, srCast,
                                      srElse,   srExists,   srInsert, srInto};
  return base.contains(R);
}

TSQLExOperations TSQLDialect::SupportedOperations() const {
  TSQLExOperations s;
  // Starts from the full enum range and then takes operators out, so an operator added between
  // these two ends is supported here unless it is also listed below.
  for (int i = eoPlus; i <= eoIsNotDistinct; ++i) s.include(TSQLExOperation(i));
  for (TSQLExOperation o : {eoEqAny, eoEqAll, eoNotEQAny, eoNotEQAll, eoAboveAny, eoAboveAll,
                            eoAboveEqAny, eoAboveEqAll, eoLessAny, eoLessAll, eoLessEqAny,
                            eoLessEqAll, eoContaining, eoStarting, eoIsDistinct, eoIsNotDistinct})
    s.exclude(o);
  return s;
}

String TSQLDialect::Quote(const String& s, TSQLQuoteType QuoteType) const {
  switch (QuoteType) {
    case sqtSingle:
    case sqtDouble:
    case sqtBrackets:
      return QuoteSQLName(s, QuoteType);
    default:
      break;
  }
  // Without an explicit quote style, a name is quoted only when the dialect is case-sensitive and
  // lower-casing would change it: orders stays as it is, Orders becomes "Orders". Inner double
  // quotes are doubled, so a"B becomes "a""B".
  if (CaseSensitive() && s != UnicodeLower(s)) {
    String r = u"\"";
    for (Char c : s) {
      if (c == u'"') r += u'"';
      r += c;
    }
    return r + u"\"";
  }
  return s;
}

String TSQLDialect::QuoteReserved(const String& s) const {
  return IsReservedWord(s) ? Quote(s, sqtDouble) : s;
}

// Finds the table row with the longest name that fits the coming tokens, then reads its bracketed
// parameters. On success the tokenizer ends up past the type, except that a bracket after a type
// without parameters is reported and left unread.
TSQLDataType TSQLDialect::ParseDataType(TSQLTokenizer& T) const {
  const TSQLDataTypes rows = GetDatatypes();
  TSQLDataType r;
  const String U = UnicodeUpper(T.Token.Name);
  // This upper-cased word stays as the name in every form if the type turns out to be unknown.
  r.Name = r.FullName = r.SQL92 = r.FullSQL92Name = U;

  struct Candidate {
    const TSQLDataTypeDef* def;
    std::vector<StringView> words;
  };
  std::vector<Candidate> cands;
  for (const auto& d : rows) {
    auto w = Words(d.Name);
    // Only the first word is compared here. The row pointer stays valid because the candidates
    // refer to the dialect's table and not to copies of its rows.
    if (SameTextAscii(w[0], T.Token.Name)) cands.push_back({&d, std::move(w)});
  }

  // k is the index of the last word accepted. After the loop, matched says whether the current
  // token still belongs to the name or is already the one after it.
  size_t k = 0;
  bool matched = true;
  auto longer = [&](size_t n) {
    for (const auto& c : cands)
      if (c.words.size() > n) return true;
    return false;
  };
  // Reads on while several rows remain or one still lacks words. For TIME WITH TIME ZONE, the word
  // WITH removes the plain TIME row, then TIME and ZONE complete the other with k at 3. For TIME
  // followed by a bracket, the long row is dropped and the plain one stays.
  while (cands.size() > 1 || longer(k + 1)) {
    matched = false;
    if (!T.NextNonSpace()) break;
    ++k;
    // Going backwards keeps the indexes still to be visited valid after an erase, and meets the
    // longer rows before their shorter forms.
    for (size_t i = cands.size(); i-- > 0;) {
      if (cands[i].words.size() > k) {
        if (SameTextAscii(cands[i].words[k], T.Token.Name))
          matched = true;
        else
          cands.erase(cands.begin() + i);
      } else if (matched) {
        cands.erase(cands.begin() + i);
      }
    }
    // The token just read is not part of the name, so k steps back and the token is left for the
    // parameter check below.
    if (!matched) {
      --k;
      break;
    }
  }
  // Matters when the input ends inside a name: DOUBLE alone still has DOUBLE PRECISION as
  // candidate, which is removed here and so reported as unknown.
  for (size_t i = cands.size(); i-- > 0;)
    if (cands[i].words.size() > k + 1) cands.erase(cands.begin() + i);

  if (cands.empty()) {
    T.ErrorWithToken(u"Unknown datatype %s");
    // Skips the arguments up to the first closing bracket, so that parsing can go on behind the
    // unknown type when the error call returns.
    if (T.Token.TokenType == stFunc) {
      while (T.NextNonSpace() && T.Token.TokenType != stCloseBr) {
      }
      T.NextNonSpace();
    }
    return r;
  }
  // Steps over the last word of the name. When matched is false the tokenizer is already past it,
  // and another step would lose the bracket.
  if (matched) T.NextNonSpace();
  const TSQLDataTypeDef& D = *cands.front().def;
  r.Name = r.FullName = String(D.Name);
  r.SQL92 = r.FullSQL92Name = String(D.SQL92);
  r.DataType = D.DataType;

  auto intValue = [&]() { return int32_t(T.Token.AsInt64); };
  if (!T.Empty && T.Token.TokenType == stBracket) {
    if (D.HasSize) {
      if (!T.NextNonSpaceEx(u"Size expected")) return r;
      if (T.Token.TokenType != stInt) T.ErrorWithToken(u"Size expected but %s found");
      r.Size = intValue();
      r.HasSize = true;
      // Built before the next read, which replaces the token text.
      const String p = u"(" + T.Token.Name + u")";
      r.FullName += p;
      r.FullSQL92Name += p;
      if (!T.NextNonSpace()) {
        T.Expected(u")");
        return r;
      }
      if (T.Token.TokenType != stCloseBr) T.ExpectedButFound(u")");
      T.NextNonSpace();
    } else if (D.HasPrecision) {
      if (!T.NextNonSpaceEx(u"Precision expected")) return r;
      if (T.Token.TokenType != stInt) T.ErrorWithToken(u"Precision expected but %s found");
      r.Precision = intValue();
      r.HasPrecision = true;
      // The bracket stays open in the text until it is known whether a scale follows: (10,2) is
      // completed with ",2)" and (10) with ")".
      r.FullName += u"(" + T.Token.Name;
      r.FullSQL92Name += u"(" + T.Token.Name;
      if (!T.NextNonSpaceEx(u"Scale or ) expected")) return r;
      if (T.Token.TokenType == stComma) {
        if (!D.HasScale) T.Expected(u")");
        if (!T.NextNonSpaceEx(u"Scale expected")) return r;
        r.Scale = intValue();
        r.HasScale = true;
        const String p = u"," + T.Token.Name + u")";
        r.FullName += p;
        r.FullSQL92Name += p;
        if (!T.NextNonSpace()) {
          T.Expected(u")");
          return r;
        }
      } else {
        r.FullName += u")";
        r.FullSQL92Name += u")";
      }
      if (T.Token.TokenType != stCloseBr) T.Expected(u")");
      T.NextNonSpace();
    } else {
      T.ErrorFmt(u"Datatype %s has no parameters", {String(D.Name)});
    }
  }
  // Compares the bare name, without size, in any letter case.
  r.IsMainVarchar = SameTextAscii(r.Name, MainVarcharType());
  return r;
}

// Returns false without moving the tokenizer when the name is unknown or its entry has nothing to
// call, so the caller can try another reading. On true, ST owns the new node.
bool TSQLDialect::ParseFunction(TSQLObject* AOwner, std::unique_ptr<TSQLStatement>& ST) const {
  TSQLTokenizer& T = *AOwner->Tokenizer();
  const TSQLFunction* f = FindFunction(T.Token.Name);
  if (!f) return false;
  if (f->StatementClass) {
    std::unique_ptr<TSQLObject> obj = CreateSQLObject(*f->StatementClass, AOwner, f->Name);
    auto* st = dynamic_cast<TSQLStatement*>(obj.get());
    // Until the cast has succeeded, obj still owns the node and frees it if this throws. Only then
    // does ownership move to ST.
    if (!st)
      throw ESQLException(Format(u"%s is not a statement", {String(f->StatementClass->ClassName)}));
    obj.release();
    ST.reset(st);
    // A call without brackets is accepted as well: the node is returned without its Parse having
    // run, and the tokenizer stands after the name.
    if (T.NextNonSpace() && T.Token.TokenType == stBracket) {
      T.NextNonSpace();
      ST->Parse();
    }
    return true;
  }
  // Tested before the null check below, so a pending function raises an error instead of looking
  // like an unknown name.
  if (f->Pending()) throw ESQLException(Format(u"Function %s is not implemented yet", {f->Name}));
  if (!f->Func) return false;
  if (!AOwner->SelectStatement()) throw ESQLException(u"Cannot use function in non-select query");
  auto st = std::make_unique<TSQLFuncStatement>(AOwner);
  st->Func = f->Func;
  st->ResultType = f->ResultType;
  st->FIsAggregate = f->IsAggregate;
  // The reference is taken before the move, which leaves st null. The function, result type and
  // aggregate flag are set before Parse runs.
  TSQLFuncStatement& call = *st;
  ST = std::move(st);
  call.Parse();
  return true;
}

// --- the registry ---------------------------------------------------------------

void TSQLDialect::FunctionRegistry::Register(TSQLFunction f) {
  // Taken before f is moved from. FindFunction folds names the same way, so lookup ignores letter
  // case.
  const String key = UnicodeLower(f.Name);
  // An implementation name is resolved only for entries without a statement class, since
  // ParseFunction prefers the class.
  if (!f.StatementClass && !f.ImplName.empty()) f.Func = FindSQLBuiltinFunc(f.ImplName);
  auto it = byKey.find(key);
  // Registering a name again overwrites the entry in place: its position in the list and its
  // address stay the same, and the last registration wins.
  if (it != byKey.end()) {
    *list[it->second] = std::move(f);
    return;
  }
  // The index is the list size before the push, which is where the new entry lands.
  byKey.emplace(key, list.size());
  list.push_back(std::make_unique<TSQLFunction>(std::move(f)));
}

const TSQLDialect::FunctionRegistry& TSQLDialect::Registry() const {
  // Each dialect object fills its own registry once, even with several threads asking. If
  // RegisterFunctions throws, FRegistry stays unset and the next call tries again.
  // RegisterFunctions must not look up functions of this same dialect, as that would enter the
  // same once flag again.
  std::call_once(FRegistryOnce, [this] {
    auto r = std::make_unique<FunctionRegistry>();
    RegisterFunctions(*r);
    FRegistry = std::move(r);
  });
  return *FRegistry;
}

// Appends to L without clearing it, in order of first registration. The registry keeps ownership
// of the entries.
void TSQLDialect::GetFunctions(std::vector<const TSQLFunction*>& L) const {
  for (const auto& f : Registry().list) L.push_back(f.get());
}

const TSQLFunction* TSQLDialect::FindFunction(StringView FunctionName) const {
  const auto& r = Registry();
  auto it = r.byKey.find(UnicodeLower(FunctionName));
  return it == r.byKey.end() ? nullptr : r.list[it->second].get();
}

bool TSQLDialect::HasFunction(StringView FunctionName) const {
  return FindFunction(FunctionName) != nullptr;
}

}  // namespace ht
