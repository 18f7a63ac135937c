// The regular-expression functions, the functions that choose between values,
// and the functions that serve HTML lists and reports (CONTAINS, HIGHLIGHT,
// TEMPLATE, PROGRESSBAR) with STRING_SPLIT and HextoDec.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/templates/template.h"
#include "core/values/format.h"
#include "core/values/number_text.h"
#include "sql/language/sql_builtins.h"
#include "sql/language/sql_context.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_values.h"

namespace ht {

namespace {

using namespace sqlfn;

// --- regular expressions ---------------------------------------------------------------
//
// Case-sensitive, "." stops at line breaks, no empty matches. Compiled patterns
// are kept per thread for the patterns used last, so a pattern that is the same
// on every row is compiled once.

class TRegex {
 public:
  explicit TRegex(const String& Pattern) {
    int err = 0;
    PCRE2_SIZE offset = 0;
    // PCRE2_MATCH_INVALID_UTF lets a subject that holds a lone surrogate be searched; with
    // PCRE2_UTF alone such a text would make the match itself fail with a UTF error.
    FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern.data()), Pattern.size(),
                          PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &err, &offset, nullptr);
    // The destructor does not run when a constructor throws, so nothing that needs freeing may be
    // allocated ahead of this check.
    if (!FCode)
      throw ERegularExpressionError(
          Format(u"Error in regular expression at offset %d: %s", {int64_t(offset), Message(err)}));
    FMatch = pcre2_match_data_create_from_pattern(FCode, nullptr);
    FContext = pcre2_match_context_create(nullptr);
    // Bounds on backtracking: a pathological pattern fails instead of running
    // for minutes.
    pcre2_set_match_limit(FContext, 1000000);
    pcre2_set_depth_limit(FContext, 10000);
    // The heap limit counts kibibytes, so this is 64 MiB. Reaching one of the three limits makes
    // the match return a negative code, which ForEachMatch and Replace turn into
    // ERegularExpressionError.
    pcre2_set_heap_limit(FContext, 64 * 1024);
  }
  ~TRegex() {
    pcre2_match_context_free(FContext);
    pcre2_match_data_free(FMatch);
    pcre2_code_free(FCode);
  }
  TRegex(const TRegex&) = delete;
  TRegex& operator=(const TRegex&) = delete;

  // Calls F(start, end) for each match in S, left to right; F returns false to stop.
  template <class Fn>
  void ForEachMatch(StringView S, Fn&& F) {
    size_t start = 0;
    while (start <= S.size()) {
      const int rc = pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(S.data()), S.size(), start,
                                 PCRE2_NOTEMPTY, FMatch, FContext);
      if (rc == PCRE2_ERROR_NOMATCH) return;
      if (rc < 0) Fail(rc);
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(FMatch);
      // A \K inside a lookahead can put the start of a match behind its end. The clamps here and
      // the max below keep the range valid, so that e - b in a callback cannot wrap around.
      const size_t b = std::min<size_t>(ov[0], S.size()), e = std::min<size_t>(ov[1], S.size());
      if (!F(b, std::max(b, e))) return;
      // The search goes on behind the match, so matches do not overlap: aa in "aaaa" is reported
      // at 0 and 2. If the end is not past start, one unit is skipped, which guarantees that the
      // loop ends.
      start = e > start ? e : start + 1;
    }
  }

  // S with every match replaced by Replacement ($1, ${name} and $$ are expanded).
  String Replace(StringView S, const String& Replacement, const TSQLFuncArgs& A) {
    String out(std::min<size_t>(S.size() * 2 + 64, SQLMaxFunctionText), u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      PCRE2_SIZE len = out.size();
      // With PCRE2_SUBSTITUTE_OVERFLOW_LENGTH a buffer that is too small still yields the full
      // size needed in len, terminating zero included. The second attempt therefore has room
      // enough, and two rounds suffice.
      const int rc = pcre2_substitute(
          FCode, reinterpret_cast<PCRE2_SPTR>(S.data()), S.size(), 0,
          PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_NOTEMPTY, FMatch,
          FContext, reinterpret_cast<PCRE2_SPTR>(Replacement.data()), Replacement.size(),
          reinterpret_cast<PCRE2_UCHAR*>(out.data()), &len);
      if (rc >= 0) {
        out.resize(len);
        return out;
      }
      if (rc != PCRE2_ERROR_NOMEMORY) Fail(rc);
      CheckLength(A, len);
      out.assign(len, u'\0');
    }
    Fail(PCRE2_ERROR_NOMEMORY);
  }

 private:
  static String Message(int code) {
    PCRE2_UCHAR buf[256];
    const int n = pcre2_get_error_message(code, buf, 256);
    return n > 0 ? String(reinterpret_cast<const Char*>(buf), size_t(n)) : String();
  }
  [[noreturn]] static void Fail(int code) { throw ERegularExpressionError(Message(code)); }

  pcre2_code* FCode = nullptr;
  pcre2_match_data* FMatch = nullptr;
  pcre2_match_context* FContext = nullptr;
};

// A hit moves to the front, so the entry at the back is the one used longest ago, and a 17th
// pattern drops it. The reference stays good until 16 other patterns have been asked for on this
// thread. Callers therefore evaluate their arguments, which may run regular expressions
// themselves, before they call this.
TRegex& RegexFor(const String& Pattern) {
  struct Entry {
    String Pattern;
    std::unique_ptr<TRegex> Regex;
  };
  thread_local std::list<Entry> cache;
  for (auto it = cache.begin(); it != cache.end(); ++it)
    if (it->Pattern == Pattern) {
      cache.splice(cache.begin(), cache, it);
      return *cache.front().Regex;
    }
  // Built before the list is changed: a pattern that does not compile throws here and leaves no
  // entry behind.
  auto r = std::make_unique<TRegex>(Pattern);
  cache.push_front({Pattern, std::move(r)});
  if (cache.size() > 16) cache.pop_back();
  return *cache.front().Regex;
}

// The text from the 1-based position on (a position below 1 counts as 1).
StringView From(StringView s, int32_t Position) {
  const size_t p = Position < 1 ? 0 : size_t(Position - 1);
  return p >= s.size() ? StringView() : s.substr(p);
}

void FnRegexpCount(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0), pattern = Text(A, 1);
  const int32_t pos = A.Count() > 2 ? Int(A, 2) : 1;
  if (A.Count() > 3) A.Value(3);
  int32_t n = 0;
  // The tail is passed as the whole subject, so ^ matches at the given position and a lookbehind
  // cannot see the text before it. REGEXP_SUBSTR and REGEXP_REPLACE work the same way.
  RegexFor(pattern).ForEachMatch(From(s, pos), [&](size_t, size_t) {
    ++n;
    return true;
  });
  Res = n;
}

void FnRegexpSubstr(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0), pattern = Text(A, 1);
  const int32_t pos = A.Count() > 2 ? Int(A, 2) : 1;
  const int32_t occurrence = A.Count() > 3 ? Int(A, 3) : 1;
  if (occurrence < 1) throw EArgumentException(u"Argument out of range");
  const StringView subject = From(s, pos);
  int32_t n = 0;
  Res = Variant::Null();
  RegexFor(pattern).ForEachMatch(subject, [&](size_t b, size_t e) {
    // With occurrence 2 the first match makes n 1 and the search goes on; the second is stored and
    // ends it. With too few matches Res keeps the Null set above.
    if (++n < occurrence) return true;
    Res = String(subject.substr(b, e - b));
    return false;
  });
}

void FnRegexpReplace(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0), pattern = Text(A, 1);
  const String replacement = A.Count() > 2 ? Text(A, 2) : String();
  const int32_t pos = A.Count() > 3 ? Int(A, 3) : 1;
  const StringView tail = From(s, pos);
  // The tail is a suffix of s, so the difference in size is the length of the untouched head:
  // position 3 in "abcdef" keeps "ab". A position past the end gives an empty tail and keeps all
  // of s.
  String r(StringView(s).substr(0, s.size() - tail.size()));
  r += RegexFor(pattern).Replace(tail, replacement, A);
  CheckLength(A, r.size());
  Res = std::move(r);
}

// --- choosing between values ---------------------------------------------------------------

void FnCoalesce(TSQLFuncArgs& A, Variant& Res) {
  Res = Variant::Null();
  for (int32_t i = 0; i < A.Count(); ++i) {
    // Arguments after the first usable one are not evaluated. If none is usable, Res holds the
    // value of the last one, which may be Empty rather than Null.
    A.Expr(i).Calc(Res);
    if (!Res.IsEmptyOrNull()) return;
  }
}

void FnNvl(TSQLFuncArgs& A, Variant& Res) {
  A.Expr(0).Calc(Res);
  // Only Null is replaced here; an Empty value stays, unlike in COALESCE.
  if (Res.IsNull()) A.Expr(1).Calc(Res);
}

void FnNvl2(TSQLFuncArgs& A, Variant& Res) {
  A.Expr(0).Calc(Res);
  // The index is worked out before Calc overwrites Res, and just one of the two branches is
  // evaluated.
  A.Expr(Res.IsNull() ? 2 : 1).Calc(Res);
}

void FnNullIf(TSQLFuncArgs& A, Variant& Res) {
  A.Expr(0).Calc(Res);
  const Variant b = A.Value(1);
  if (VarEquals(Res, b)) Res = Variant::Null();
}

void FnIif(TSQLFuncArgs& A, Variant& Res) {
  A.Expr(0).Calc(Res);
  // A value that is not a boolean, such as Null or the number 1, selects the third argument.
  const bool yes = Res.IsBoolean() && Res.AsBoolean();
  A.Expr(yes ? 1 : 2).Calc(Res);
}

void FnDecode(TSQLFuncArgs& A, Variant& Res) {
  const Variant v = A.Value(0);
  const int32_t n = A.Count();
  // Pairs of search value and result are tried until one fits; later ones are not evaluated. With
  // 4 arguments, i = 1 compares argument 1 and would yield argument 2, then i = 3 fails the test
  // and argument 3 is the default. With 3 arguments a miss gives Null.
  for (int32_t i = 1; i + 1 < n; i += 2) {
    if (VarEquals(A.Value(i), v)) {
      A.Expr(i + 1).Calc(Res);
      return;
    }
  }
  // With an even number of arguments the last one is the default.
  if (n % 2 == 0)
    A.Expr(n - 1).Calc(Res);
  else
    Res = Variant::Null();
}

void Extreme(TSQLFuncArgs& A, Variant& Res, bool Greatest) {
  A.Expr(0).Calc(Res);
  for (int32_t i = 1; i < A.Count(); ++i) {
    const Variant v = A.Value(i);
    if (Greatest ? VarGreater(v, Res) : VarLess(v, Res)) Res = v;
  }
}

void FnGreatest(TSQLFuncArgs& A, Variant& Res) {
  Extreme(A, Res, true);
}

void FnLeast(TSQLFuncArgs& A, Variant& Res) {
  Extreme(A, Res, false);
}

// --- word search -----------------------------------------------------------------------------

// Upper case by single characters, so that every position of the result is the
// position of the same character in the source (a character whose upper case
// would change the length stays as it is).
String SearchUpper(StringView s) {
  String r(s);
  for (size_t i = 0; i < r.size();) {
    const size_t start = i;
    UChar32 c;
    U16_NEXT(r.data(), i, r.size(), c);
    const UChar32 u = u_toupper(c);
    if (u != c && size_t(U16_LENGTH(u)) == i - start) {
      size_t k = start;
      UBool bad = false;
      U16_APPEND(r.data(), k, r.size(), u, bad);
      (void)bad;
    }
  }
  return r;
}

// An occurrence at p counts when it starts a word: at the start of the text, or
// after a character that is neither a letter nor a decimal digit.
bool AtWordStart(StringView s, size_t p) {
  if (p == 0) return true;
  size_t i = p;
  UChar32 c;
  U16_PREV(s.data(), 0, i, c);
  return !u_isalnum(c);
}

// Calls F(p) for every occurrence of W in U that starts a word; each search
// starts one character after the previous occurrence.
template <class Fn>
void ForEachWordStart(StringView U, StringView W, Fn&& F) {
  if (W.empty()) return;
  // In "CAT CONCAT" the word CAT is found at 0 and 7, but only 0 counts, because 7 follows a
  // letter.
  for (size_t p = U.find(W); p != StringView::npos; p = U.find(W, p + 1))
    if (AtWordStart(U, p)) F(p);
}

// Splits the query at spaces and marks the terms as required or optional. The operators are
// compared in upper case, so "and" works like "AND". An operator sets the term before it and,
// through required, the terms after it up to the next operator. For "a AND b OR c", A is required,
// B is first required and then made optional by OR, and C is optional.
void ParseContainsQuery(TSQLExecuteContext& C, const String& Query) {
  C.ContainsStr = Query;
  C.ContainsUpper = SearchUpper(Query);
  C.ContainsQuery.clear();
  bool required = false;
  const String& q = C.ContainsUpper;
  size_t start = 0;
  for (;;) {
    size_t end = q.find(u' ', start);
    if (end == String::npos) end = q.size();
    const StringView piece = StringView(q).substr(start, end - start);
    if (piece == u"AND") {
      required = true;
      if (!C.ContainsQuery.empty()) C.ContainsQuery.back().IsAnd = true;
    } else if (piece == u"OR") {
      required = false;
      if (!C.ContainsQuery.empty()) C.ContainsQuery.back().IsAnd = false;
    } else {
      C.ContainsQuery.push_back({required, String(piece)});
    }
    if (end == q.size()) break;
    start = end + 1;
  }
}

// The state of a call made outside a running statement.
TSQLExecuteContext& ContextOf(TSQLFuncArgs& A, std::unique_ptr<TSQLExecuteContext>& Local) {
  // Without a context the state lives in Local, which the caller owns, and ends with the call, so
  // a later HIGHLIGHT finds no terms.
  if (A.Context) return *A.Context;
  Local = std::make_unique<TSQLExecuteContext>();
  return *Local;
}

void FnContains(TSQLFuncArgs& A, Variant& Res) {
  std::unique_ptr<TSQLExecuteContext> local;
  TSQLExecuteContext& C = ContextOf(A, local);
  const String t = SearchUpper(Text(A, 0));
  const String query = Text(A, 1);
  // The parsed terms stay in the context and are reused while the query text is the same, which
  // saves parsing it for every row. HIGHLIGHT without a fourth argument reads these terms too. The
  // second test covers a context in which nothing has been parsed yet.
  if (query != C.ContainsStr || C.ContainsQuery.empty()) ParseContainsQuery(C, query);
  int32_t hits = 0;
  size_t minPos = SIZE_MAX;
  bool allRequired = true, anyOptional = false, hasOptional = false;
  for (const TSQLContainsTerm& term : C.ContainsQuery) {
    bool found = false;
    ForEachWordStart(t, term.s, [&](size_t p) {
      ++hits;
      minPos = std::min(minPos, p);
      found = true;
    });
    if (term.IsAnd) {
      allRequired = allRequired && found;
    } else {
      hasOptional = true;
      anyOptional = anyOptional || found;
    }
  }
  // Terms found within the first 79 characters weigh double.
  C.Relevance = float(minPos != SIZE_MAX && minPos + 1 < 80 ? hits * 2 : hits);
  // For "a AND b OR c" this asks for A and at least one of B and C. Without optional terms the
  // required ones decide alone.
  Res = allRequired && (!hasOptional || anyOptional);
}

// X with every word-start occurrence of W (upper case) put between Before and After.
String Mark(const TSQLFuncArgs& A, const String& X, StringView W, const String& Before,
            const String& After) {
  // U has the same length as X, so positions found in U can be used to copy from X, which keeps
  // the original case.
  const String U = SearchUpper(X);
  String out;
  size_t prevEnd = 0;
  ForEachWordStart(U, W, [&](size_t p) {
    if (p > prevEnd) out.append(X, prevEnd, p - prevEnd);
    out += Before;
    out.append(X, p, W.size());
    out += After;
    prevEnd = p + W.size();
    CheckLength(A, out.size());
  });
  if (prevEnd < X.size()) out.append(X, prevEnd);
  CheckLength(A, out.size());
  return out;
}

void FnHighlight(TSQLFuncArgs& A, Variant& Res) {
  String x = Text(A, 0);
  const String before = Text(A, 1), after = Text(A, 2);
  // An opening marker with "<" means HTML output. The encoding has to come before Mark, or the
  // inserted tags would be escaped as well.
  if (before.find(u'<') != String::npos) x = HTMLEncode(x);
  if (A.Count() > 3) {
    x = Mark(A, x, SearchUpper(Text(A, 3)), before, after);
  } else if (A.Context) {
    for (const TSQLContainsTerm& term : A.Context->ContainsQuery)
      x = Mark(A, x, term.s, before, after);
  }
  Res = std::move(x);
}

// --- templates and bars ---------------------------------------------------------------------

void FnTemplate(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0);
  if (A.Context) {
    THtTemplate& t = A.Context->TemplateFor(s);
    t.MaxOutputLength = int64_t(SQLMaxFunctionText);
    Res = t.Render(nullptr);
    return;
  }
  THtTemplate t(s);
  t.MaxOutputLength = int64_t(SQLMaxFunctionText);
  Res = t.Render(nullptr);
}

uint32_t MixColors(uint32_t c1, uint32_t c2, double t) {
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double a = double((c1 >> shift) & 0xFF), b = double((c2 >> shift) & 0xFF);
    // The four bytes are mixed separately: 200 and 100 at t = 0.25 give 175. The clamp below keeps
    // a t outside 0 to 1 from spilling into the neighbouring byte.
    const double v = std::nearbyint(a + t * (b - a));
    r |= uint32_t(v <= 0 ? 0 : v >= 255 ? 255 : int32_t(v)) << shift;
  }
  return r;
}

void FnProgressBar(TSQLFuncArgs& A, Variant& Res) {
  const double v = Num(A, 0);
  double maximum = Num(A, 1);
  if (maximum == 0) maximum = 1;
  const float m = float(maximum);
  const String c1 = A.Count() > 2 ? Text(A, 2) : String(u"#cceeaa");
  const String c2 = A.Count() > 3 ? Text(A, 3) : c1;
  // The value in percent, at most 100: 30 of 120 gives 25, and 150 of 100 gives 100. A maximum of
  // 0.001 or less, negative ones included, gives 0.
  double p = m <= 0.001f ? 0 : std::min(v * 100 / double(m), 100.0);
  // c3 is the color at the filled end: with two colors a half-full bar runs from c1 to the middle
  // between c1 and c2. With equal colors, as by default, c3 stays c1 and a plain background is
  // written.
  String c3 = c1;
  if (c1 != c2)
    c3 = HTMLColortoStr(MixColors(HTMLColorToAlphaColor(c1), HTMLColorToAlphaColor(c2), p / 100));
  String r =
      u"<div style=\"position:relative\"><div style=\"position:absolute;left:0px;height:100%;"
      u"text-align: center;color:gray;width:";
  r += FloatToStrDigits(p, 0);
  r += u"%;";
  if (c3 != c1)
    r += u"background:linear-gradient(to right," + c1 + u" 0%," + c3 + u" 100%);";
  else
    r += u"background:" + c1 + u";";
  r += u"\"></div><span style=\"position:relative;z-index: 2\">";
  r += FloatToStrDigits(p, 1);
  r += u"%</span></div>";
  Res = std::move(r);
}

// --- splitting and hexadecimal -----------------------------------------------------------------

void FnStringSplit(TSQLFuncArgs& A, Variant& Res) {
  String s = SQLVarToStr(A.Value(0));
  const String separators = Text(A, 1);
  const int32_t n = A.Count() > 2 ? Int(A, 2) : 1;
  String token;
  // Once the text is used up every further token is empty.
  for (int32_t i = 0; i < n; ++i) {
    // Without the clear, a number beyond the last token would return that last token again. The
    // break also keeps a huge n from looping on.
    if (s.empty()) {
      token.clear();
      break;
    }
    token = ExtractToken(s, separators, true);
  }
  Res = std::move(token);
}

void FnHexToDec(TSQLFuncArgs& A, Variant& Res) {
  A.Expr(0).Calc(Res);
  Res = Res.IsEmptyOrNull() ? int32_t(0) : HexToInt(Res.AsString());
}

constexpr TSQLBuiltin kText[] = {
    {u"REGEXP_COUNT", FnRegexpCount},
    {u"REGEXP_SUBSTR", FnRegexpSubstr},
    {u"REGEXP_REPLACE", FnRegexpReplace},
    {u"COALESCE", FnCoalesce},
    {u"NVL", FnNvl},
    {u"NVL2", FnNvl2},
    {u"NULLIF", FnNullIf},
    {u"IIF", FnIif},
    {u"DECODE", FnDecode},
    {u"GREATEST", FnGreatest},
    {u"LEAST", FnLeast},
    {u"CONTAINS", FnContains},
    {u"HIGHLIGHT", FnHighlight},
    {u"TEMPLATE", FnTemplate},
    {u"PROGRESSBAR", FnProgressBar},
    {u"STRING_SPLIT", FnStringSplit},
    {u"HextoDec", FnHexToDec},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const TSQLBuiltin> SQLTextBuiltins() {
  return kText;
}

}  // namespace ht
