// The nine dialect classes: their answers and their function registries.
#include <algorithm>

#include "core/base/str_utils.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_tokenizer.h"

namespace ht {

namespace {

// Words of a type name: the text before the first blank, and so on.
std::vector<StringView> Words(StringView s) {
  // The views in the result point into s, so s must outlive them. For "CHAR VARYING" the first
  // pass finds the blank at 4 and pushes "CHAR", the second starts at 5, finds none and pushes
  // "VARYING" up to 12.
  std::vector<StringView> r;
  size_t i = 0;
  // The test is <= and not <, so even an empty s yields one (empty) word; ParseDataType relies on
  // this when it reads w[0] unchecked.
  while (i <= s.size()) {
    size_t j = s.find(u' ', i);
    if (j == StringView::npos) j = s.size();
    r.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return r;
}

// One registry entry as the tables below write it.
struct FuncDef {
  // The views refer to string literals, so rows can be copied freely; MakeFunction turns them into
  // owned strings.
  StringView Name;
  TFieldType ResultType = ftUnknown;
  // The implementation a plain call uses: the entry's own when empty.
  StringView Impl;
  // When set, the call is parsed by an object of this class and MakeFunction records no
  // implementation name.
  CSQLStatement StatementClass = nullptr;
  // Keeps MakeFunction from recording an implementation name, which is what tells such an entry
  // from a plain call whose implementation is still pending.
  bool CompletionOnly = false;
  StringView Template;
  StringView Declaration;
  StringView Description;
};

// A plain call with its own implementation, or one shared with Impl.
constexpr FuncDef F(StringView name, TFieldType t = ftUnknown, StringView impl = {}) {
  // An empty impl stays empty here; MakeFunction replaces it with the name, so the tables name an
  // implementation only where it differs.
  return FuncDef{name, t, impl, nullptr, false, {}, {}, {}};
}
// A call with syntax of its own, parsed by an object of the class.
constexpr FuncDef S(StringView name, CSQLStatement c, TFieldType t = ftUnknown,
                    StringView templ = {}) {
  return FuncDef{name, t, {}, c, false, templ, {}, {}};
}
// An entry for code completion only.
constexpr FuncDef C(StringView name, TFieldType t = ftUnknown) {
  return FuncDef{name, t, {}, nullptr, true, {}, {}, {}};
}
// Wraps a row made by F or S and replaces its texts only, so name, result type, implementation and
// statement class come through unchanged. An empty templ falls back to the default that
// MakeFunction builds.
constexpr FuncDef WithText(FuncDef f, StringView templ, StringView decl, StringView descr = {}) {
  f.Template = templ;
  f.Declaration = decl;
  f.Description = descr;
  return f;
}

// Turns a table row into a registry entry. Func is left null and IsAggregate false, so a plain
// call reports Pending() until its function is filled in. A caller that wants the aggregate flag
// sets it on the result before registering it.
TSQLFunction MakeFunction(const FuncDef& d) {
  TSQLFunction f;
  f.Name = String(d.Name);
  // Without a template of its own, ABS gets "ABS(|)". Names written without brackets, such as
  // CURRENT_DATE or SYSDATE, therefore have to spell their template out.
  f.Template = d.Template.empty() ? String(d.Name) + u"(|)" : String(d.Template);
  f.Declaration = String(d.Declaration);
  f.Description = String(d.Description);
  f.StatementClass = d.StatementClass;
  // Three outcomes: DATALENGTH names LEN and gets ImplName "LEN"; LEN names nothing and gets its
  // own name; DATEADD (statement class) and NANVL (completion only) keep it empty, so Pending() is
  // false for both.
  if (!d.StatementClass && !d.CompletionOnly) f.ImplName = String(d.Impl.empty() ? d.Name : d.Impl);
  f.ResultType = d.ResultType;
  return f;
}

namespace sc = sqlclass;

// The row order is the registration order. The third argument of F lets several names share one
// implementation, so CONCAT_WS runs CONCAT and ISNULL runs NVL; renaming an implementation means
// changing every row that names it.
const FuncDef kMSSQL[] = {
    S(u"STRING_AGG", &sc::TSQLListAggStatement),
    WithText(F(u"CHAR"), u"CHAR(|)", u"CHAR(INTEGER): STRING"),
    WithText(F(u"CHARINDEX", ftInteger), u"CHARINDEX(|)",
             u"CHARINDEX(SUBSTRING, STRING [,START]): INTEGER"),
    F(u"CONCAT"),
    F(u"CONCAT_WS", ftUnknown, u"CONCAT"),
    WithText(F(u"DATALENGTH", ftInteger, u"LEN"), u"DATALENGTH(|)", u"DATALENGTH(STRING): INTEGER"),
    WithText(F(u"FORMAT", ftString), u"FORMAT(|)", u"FORMAT(VALUE, FORMAT): STRING"),
    F(u"LEFT", ftString),
    WithText(F(u"LEN", ftInteger), u"LEN(|)", u"LEN(STRING): INTEGER"),
    F(u"LOWER", ftString),
    F(u"LTRIM", ftInteger, u"TRIM"),
    F(u"REPLACE", ftString),
    F(u"REVERSE", ftString),
    F(u"RIGHT", ftString),
    F(u"RTRIM", ftString, u"TRIM"),
    F(u"SUBSTRING", ftString, u"SUBSTR"),
    F(u"ABS", ftFloat),
    F(u"ACOS", ftFloat),
    F(u"ASIN", ftFloat),
    F(u"ATAN", ftFloat),
    F(u"ATAN2", ftFloat),
    F(u"CEIL", ftInteger),
    F(u"COS", ftFloat),
    F(u"COSH", ftFloat),
    F(u"EXP", ftFloat),
    F(u"FLOOR", ftInteger),
    F(u"LN", ftFloat),
    F(u"LOG", ftFloat),
    F(u"POWER", ftFloat),
    F(u"ROUND", ftInteger),
    F(u"SIGN", ftInteger),
    F(u"SIN", ftFloat),
    F(u"SINH", ftFloat),
    F(u"SQRT", ftFloat),
    F(u"TAN", ftFloat),
    F(u"TANH", ftFloat),
    S(u"DATEADD", &sc::TSQLDateAddStatement, ftDate),
    S(u"DATEDIFF", &sc::TSQLDateDiffStatement),
    WithText(F(u"DATEFROMPARTS", ftDate), u"DATEFROMPARTS(|)",
             u"DATEFROMPARTS(YEAR, MONTH, DAY): DATE"),
    WithText(F(u"DATENAME", ftInteger), u"DATENAME(|)", u"DATENAME(DATEPART, DATE)"),
    WithText(F(u"DATEPART", ftInteger), u"DATEPART(|)", u"DATEPART(DATEPART, DATE): INTEGER"),
    WithText(F(u"DAY", ftInteger), u"DAY(|)", u"DAY(DATE): INTEGER"),
    WithText(F(u"MONTH", ftInteger), u"MONTH(|)", u"MONTH(DATE): INTEGER"),
    WithText(F(u"YEAR", ftInteger), u"YEAR(|)", u"YEAR(DATE): INTEGER"),
    F(u"NULLIF"),
    WithText(F(u"ISNULL", ftUnknown, u"NVL"), u"ISNULL(|)", u"ISNULL(EXPRESSION, REPLACEMENT)"),
    F(u"STRING_SPLIT"),
};
// Counts the rows at compile time, so a row that is added or lost by accident stops the build.
// Change the number together with the table; the same holds for the asserts after the other
// tables.
static_assert(std::size(kMSSQL) == 47);

// Serves the Oracle dialects and, by inheritance, TSQLDialectAll, so a change here also changes
// the default SQL. The SUBSTRB, SUBSTRC, SUBSTR2 and SUBSTR4 rows all run the one SUBSTR
// implementation.
const FuncDef kOracle[] = {
    S(u"LISTAGG", &sc::TSQLListAggStatement, ftUnknown, u"LISTAGG(|) WITHIN GROUP (ORDER BY )"),
    F(u"ABS", ftFloat),
    F(u"ACOS", ftFloat),
    F(u"ASIN", ftFloat),
    F(u"ATAN", ftFloat),
    F(u"ATAN2", ftFloat),
    F(u"BITAND", ftInteger, u"BIN_AND"),
    F(u"CEIL", ftInteger),
    F(u"COS", ftFloat),
    F(u"COSH", ftFloat),
    F(u"EXP", ftFloat),
    F(u"FLOOR", ftInteger),
    F(u"GREATEST"),
    F(u"LEAST"),
    F(u"LN", ftFloat),
    F(u"LOG", ftFloat),
    F(u"MOD", ftInteger),
    C(u"NANVL"),
    F(u"POWER", ftFloat),
    F(u"REMINDER", ftInteger, u"MOD"),
    F(u"ROUND", ftFloat),
    F(u"SIGN", ftInteger),
    F(u"SIN", ftFloat),
    F(u"SINH", ftFloat),
    F(u"SQRT", ftFloat),
    F(u"TRUNC", ftFloat),
    F(u"TAN", ftFloat),
    F(u"TANH", ftFloat),
    F(u"DECODE"),
    F(u"WIDTH_BUCKET", ftInteger),
    F(u"CHR", ftUnknown, u"CHAR"),
    F(u"CONCAT"),
    WithText(F(u"INITCAP", ftString), u"INITCAP(|)", u"INITCAP(STRING): STRING",
             u"Returns string, with the first letter of each word in uppercase, all other letters "
             u"in lowercase"),
    F(u"INSTR", ftInteger),
    WithText(F(u"LOWER"), u"LOWER(|)", u"LOWER(STRING): STRING",
             u"Returns string with all letters in lowercase"),
    F(u"LPAD"),
    F(u"LTRIM", ftUnknown, u"TRIM"),
    C(u"NLS_INITCAP"),
    F(u"NLS_LOWER", ftUnknown, u"LOWER"),
    C(u"NLSSORT"),
    F(u"NLS_UPPER", ftUnknown, u"UPPER"),
    F(u"REGEXP_COUNT", ftInteger),
    F(u"REGEXP_REPLACE", ftString),
    F(u"REGEXP_SUBSTR", ftString),
    F(u"REPLACE"),
    F(u"RPAD"),
    F(u"RTRIM", ftUnknown, u"TRIM"),
    F(u"SOUNDEX", ftString),
    WithText(F(u"SUBSTR"), u"SUBSTR(|)", u"SUBSTR(EXP, POS [,LEN]): STRING",
             u"Return a portion of EXP, beginning at POS, LEN characters long"),
    F(u"SUBSTRB", ftUnknown, u"SUBSTR"),
    F(u"SUBSTRC", ftUnknown, u"SUBSTR"),
    F(u"SUBSTR2", ftUnknown, u"SUBSTR"),
    F(u"SUBSTR4", ftUnknown, u"SUBSTR"),
    F(u"TO_DATE", ftDateTime),
    F(u"TO_TIMESTAMP", ftDateTime, u"TO_DATE"),
    F(u"TO_CHAR", ftString, u"FORMAT"),
    WithText(F(u"TO_NUMBER", ftFloat, u"FLOAT"), u"TO_NUMBER(|)", u"TO_NUMBER(STRING): NUMBER",
             u"Convert string to number"),
    C(u"TRANSLATE"),
    S(u"TREAT", &sc::TSQLCastStatament),
    F(u"TRIM"),
    WithText(F(u"UPPER"), u"UPPER(|)", u"UPPER(STRING): STRING",
             u"Returns string with all letters in uppercase"),
    F(u"ADD_MONTHS", ftDate),
    S(u"EXTRACT", &sc::TSQLExtractStatement),
    F(u"LAST_DAY", ftDate),
    F(u"MONTHS_BETWEEN", ftFloat),
    WithText(F(u"SYSDATE", ftDateTime, u"CURRENT_DATE"), u"SYSDATE", u"SYSDATE: DATE",
             u"Returns system date"),
    F(u"NULLIF"),
    F(u"NVL"),
    F(u"NVL2"),
    F(u"CONTAINS"),
    F(u"HIGHLIGHT"),
    F(u"TEMPLATE"),
    F(u"PROGRESSBAR"),
};
static_assert(std::size(kOracle) == 73);

// Several rows are only Firebird spellings of implementations known by another name: CEILING runs
// CEIL, MAXVALUE runs GREATEST, MINVALUE runs LEAST and ASCII_CHAR runs CHAR. The statement rows
// at the top carry templates where the call has keywords inside its brackets.
const FuncDef kFirebird[] = {
    S(u"DATEADD", &sc::TSQLDateAddStatement, ftUnknown, u"DATEADD(| to )"),
    S(u"DATEDIFF", &sc::TSQLDateDiffStatement, ftUnknown, u"DATEDIFF(| from to)"),
    S(u"EXTRACT", &sc::TSQLExtractStatement),
    S(u"SUBSTRING", &sc::TSQLSubstringStatement, ftUnknown, u"SUBSTRING(| from for )"),
    F(u"DOW", ftInteger),
    F(u"ASCII_CHAR", ftUnknown, u"CHAR"),
    C(u"ASCII_VAL"),
    C(u"BIT_LENGTH", ftInteger),
    F(u"CHAR_LENGTH", ftInteger, u"LEN"),
    C(u"CHAR_TO_UUID"),
    C(u"CURRENT_ROLE"),
    C(u"CURRENT_USER"),
    F(u"GEN_UUID"),
    F(u"LPAD"),
    F(u"LEFT"),
    S(u"LIST", &sc::TFirebirdListFunction),
    F(u"LOWER"),
    F(u"OCTET_LENGTH", ftInteger, u"LEN"),
    C(u"OVERLAY"),
    F(u"POSITION", ftInteger, u"CHARINDEX"),
    F(u"REPLACE"),
    F(u"REVERSE"),
    F(u"RIGHT"),
    F(u"RPAD"),
    F(u"TRIM"),
    F(u"UPPER"),
    C(u"UUID_TO_CHAR"),
    F(u"ABS", ftFloat),
    F(u"ACOS", ftFloat),
    F(u"ASIN", ftFloat),
    F(u"ATAN", ftFloat),
    F(u"ATAN2", ftFloat),
    F(u"BIN_AND", ftInteger),
    F(u"BIN_OR", ftInteger),
    F(u"BIN_SHL", ftInteger),
    F(u"BIN_SHR", ftInteger),
    F(u"BIN_XOR", ftInteger),
    F(u"CEILING", ftInteger, u"CEIL"),
    F(u"COS", ftFloat),
    F(u"COSH", ftFloat),
    F(u"COT", ftFloat),
    F(u"EXP", ftFloat),
    F(u"FLOOR", ftInteger),
    C(u"GEN_ID"),
    F(u"HASH", ftInteger),
    F(u"LN", ftFloat),
    F(u"LOG", ftFloat),
    F(u"LOG10", ftFloat),
    F(u"MAXVALUE", ftUnknown, u"GREATEST"),
    F(u"MINVALUE", ftUnknown, u"LEAST"),
    F(u"MOD", ftInteger),
    F(u"PI", ftFloat),
    F(u"POWER", ftFloat),
    F(u"RAND", ftFloat),
    F(u"ROUND", ftInteger),
    F(u"SIGN", ftInteger),
    F(u"SIN", ftFloat),
    F(u"SINH", ftFloat),
    F(u"SQRT", ftFloat),
    F(u"TAN", ftFloat),
    F(u"TANH", ftFloat),
    F(u"TRUNC", ftInteger),
    F(u"IIF"),
    F(u"DECODE"),
    F(u"NULLIF"),
};
static_assert(std::size(kFirebird) == 65);

// The default SQL takes these Firebird and SQL Server entries over unchanged.
constexpr StringView kAllFromFirebird[] = {
    u"DATEADD",  u"DATEDIFF", u"SUBSTRING", u"DOW",    u"ASCII_CHAR",   u"CHAR_LENGTH",
    u"GEN_UUID", u"LEFT",     u"LIST",      u"LOWER",  u"OCTET_LENGTH", u"POSITION",
    u"REVERSE",  u"UPPER",    u"BIN_AND",   u"BIN_OR", u"BIN_SHL",      u"BIN_SHR",
    u"BIN_XOR",  u"CEILING",  u"COT",       u"HASH",   u"LOG10",        u"MAXVALUE",
    u"MINVALUE", u"PI",       u"RAND",      u"IIF"};
static_assert(std::size(kAllFromFirebird) == 28);
// As with the Firebird list, each name must be spelled exactly as in its source table, since
// RegisterPicked compares case-sensitively and expects to find it.
constexpr StringView kAllFromMSSQL[] = {
    u"STRING_AGG", u"CHAR",     u"CHARINDEX", u"DATALENGTH", u"FORMAT", u"LEN",   u"DATEFROMPARTS",
    u"DATENAME",   u"DATEPART", u"DAY",       u"MONTH",      u"YEAR",   u"ISNULL"};
static_assert(std::size(kAllFromMSSQL) == 13);

// R is taken as auto& because FunctionRegistry is a protected member type of TSQLDialect: a free
// function cannot name it, but it can call Register on an object passed in by a dialect.
template <size_t N>
void RegisterAll(auto& R, const FuncDef (&defs)[N]) {
  for (const auto& d : defs) R.Register(MakeFunction(d));
}

// Registers the rows of defs called for in names, in the order of names and not of the table. This
// keeps one definition per function: a row edited in kFirebird or kMSSQL changes in the default
// SQL as well.
template <size_t N, size_t M>
void RegisterPicked(auto& R, const FuncDef (&defs)[N], const StringView (&names)[M]) {
  for (StringView name : names) {
    auto it = std::find_if(std::begin(defs), std::end(defs),
                           [&](const FuncDef& d) { return d.Name == name; });
    // The search result is dereferenced without a test, so every entry of names must exist in
    // defs; check both lists when a row is renamed or removed.
    R.Register(MakeFunction(*it));
  }
}

// Returns a copy of the Oracle row of that name.
const FuncDef kOracleByName(StringView name) {
  for (const auto& d : kOracle)
    if (d.Name == name) return d;
  // A name without a row becomes a plain call with an implementation of the same name and an
  // unknown result type.
  return F(name);
}

// Compares the token's text and ignores ASCII case, so "pivot" matches as well as "PIVOT". It
// serves the words that are recognised by spelling instead of by ReservedType.
bool TextIs(const TSQLToken& T, StringView word) {
  return SameTextAscii(T.Name, word);
}

// Shared by TSQLDialectFireBird and TSQLDialectAll, so a word added here becomes reserved in the
// default SQL too.
const TSQLReservedTypes kFirebirdReserved{srFirst, srSkip,  srEnd,      srCollate, srIs,
                                          srNo,    srWith,  srFor,      srLock,    srUpdate,
                                          srRows,  srNulls, srReturning};

// Adds to the operations passed in instead of returning a fixed set, so that Firebird can extend
// the base dialect's set and TSQLDialectAll can extend Oracle 12's.
TSQLExOperations FirebirdOperations(TSQLExOperations base) {
  return base + eoContaining + eoStarting + eoIsDistinct + eoIsNotDistinct;
}

}  // namespace

// --- base registry ----------------------------------------------------------------

void TSQLDialect::RegisterFunctions(FunctionRegistry& R) const {
  // The subclasses that override this method call their parent's version first, so these rows come
  // first in every dialect. Each dialect builds its own registry, so the entry for SUM in one
  // dialect is a different object from the one in another, and pointers to entries must not be
  // compared across dialects.
  const FuncDef base[] = {
      WithText(S(u"CAST", &sc::TSQLCastStatament), u"CAST(| as )", u"CAST(expression as datatype)"),
      WithText(F(u"CURRENT_DATE", ftDate), u"CURRENT_DATE", u"CURRENT_DATE: DATE"),
      WithText(F(u"CURRENT_TIME", ftDateTime), u"CURRENT_TIME", u"CURRENT_TIME: TIME"),
      WithText(F(u"CURRENT_TIMESTAMP", ftDateTime), u"CURRENT_TIMESTAMP",
               u"CURRENT_TIMESTAMP: TIMESTAMP"),
      WithText(S(u"SUM", &sc::TSQLSumFunction, ftFloat), u"SUM(|)", u"SUM(NUMBER): NUMBER"),
      WithText(S(u"MAX", &sc::TSQLMaxFunction), u"MAX(|)", u""),
      WithText(S(u"MIN", &sc::TSQLMinFunction), u"MIN(|)", u""),
      WithText(S(u"AVG", &sc::TSQLAvgFunction, ftFloat), u"AVG(|)", u"AVG(NUMBER): NUMBER"),
      WithText(S(u"COUNT", &sc::TSQLCountFunction, ftInteger), u"COUNT(|)", u""),
      WithText(F(u"COALESCE"), u"COALESCE(|)", u"COALESCE(expression, expression)"),
      WithText(F(u"GROUPING", ftInteger), u"GROUPING(|)", u"GROUPING(expression)"),
      WithText(F(u"FLOAT", ftFloat), u"FLOAT(|)", u"FLOAT(STRING [,SEPARATORS]): NUMBER"),
  };
  for (const auto& d : base) {
    TSQLFunction f = MakeFunction(d);
    // GROUPING is a plain call, so nothing but this flag marks it as an aggregate. SUM, MAX, MIN,
    // AVG and COUNT have statement classes of their own and keep the flag false.
    f.IsAggregate = d.Name == u"GROUPING";
    R.Register(std::move(f));
  }
}

// --- SQL Server -------------------------------------------------------------------

TSQLDialectClass TSQLDialectMSSQLServer::Class() {
  // The local static is built once, on the first call, even when threads race for it. Calling the
  // parent's accessor in the initializer makes sure the parent's descriptor exists before this one
  // points to it; the other Class() functions follow the same pattern.
  static const TSQLDialectMSSQLServer d(u"TSQLDialectMSSQLServer", TSQLDialect::Base());
  return &d;
}

bool TSQLDialectMSSQLServer::SupportsReserved(TSQLReservedType R) const {
  // Each dialect only adds to what its parent accepts and never takes a word away, so a word added
  // to the base dialect becomes supported in all of them.
  return TSQLDialect::SupportsReserved(R) ||
         TSQLReservedTypes{srTop, srOffset, srFetch, srOnly, srOption, srWithin}.contains(R);
}

CSQLStatement TSQLDialectMSSQLServer::GetStatementClass(const TSQLToken& T) const {
  // PIVOT is matched by its text, and every other word gives nullptr, meaning that the dialect has
  // no special statement for it.
  return TextIs(T, u"PIVOT") ? &sc::TSQLPivot : nullptr;
}

CSQLRowLimit TSQLDialectMSSQLServer::GetRowLimitClass(const TSQLToken& T) const {
  // The two words lead to different places in a query: TOP stands inside the SELECT, OFFSET after
  // it. FETCH alone does not start a limit here, unlike in Oracle 12.
  if (T.ReservedType == srTop) return &sc::TSQLTopRowLimit;
  if (T.ReservedType == srOffset) return &sc::TSQLBottomRowLimit;
  return nullptr;
}

void TSQLDialectMSSQLServer::RegisterFunctions(FunctionRegistry& R) const {
  // The common functions have to go in first: GetFunctions lists entries by first appearance, so
  // swapping these two calls would change the order of the list.
  TSQLDialect::RegisterFunctions(R);
  RegisterAll(R, kMSSQL);
}

// --- MySQL ------------------------------------------------------------------------

TSQLDialectClass TSQLDialectMySQL::Class() {
  static const TSQLDialectMySQL d(u"TSQLDialectMySQL", TSQLDialect::Base());
  return &d;
}

bool TSQLDialectMySQL::SupportsReserved(TSQLReservedType R) const {
  return TSQLDialect::SupportsReserved(R) ||
         TSQLReservedTypes{srOver, srLimit, srNulls, srReturning}.contains(R);
}

CSQLRowLimit TSQLDialectMySQL::GetRowLimitClass(const TSQLToken& T) const {
  // Only LIMIT opens a row limit here. TopRowLimitClass is not overridden, so it keeps the nullptr
  // of the base dialect.
  return T.ReservedType == srLimit ? &sc::TSQLBottomRowLimit : nullptr;
}

void TSQLDialectMySQL::RegisterFunctions(FunctionRegistry& R) const {
  TSQLDialect::RegisterFunctions(R);
  // The same statement class parses GROUP_CONCAT, STRING_AGG and LISTAGG, so a change to it
  // affects MySQL, PostgreSQL, SQL Server, Oracle and the default SQL.
  R.Register(MakeFunction(S(u"GROUP_CONCAT", &sc::TSQLListAggStatement)));
}

// --- Oracle -----------------------------------------------------------------------

namespace {
// The four flags are size, precision, scale and subtype, in that order. ParseDataType looks at
// size first and at scale only when precision is set, so NUMBER takes (p) or (p,s) while FLOAT
// takes (p). A name that begins with another full name, such as CHAR VARYING after CHAR, stands
// below the shorter one; keep that order, because the parser walks its candidates from the back.
constexpr TSQLDataTypeDef kOracleTypes[] = {
    {u"SMALLINT", u"", false, false, false, false, ftSmallint},
    {u"UNSIGNED SMALLINT", u"", false, false, false, false, ftWord},
    {u"INTEGER", u"", false, false, false, false, ftInteger},
    {u"INT", u"", false, false, false, false, ftInteger},
    {u"UNSIGNED INT", u"", false, false, false, false, ftLongWord},
    {u"UNSIGNED INTEGER", u"", false, false, false, false, ftLongWord},
    {u"BIGINT", u"", false, false, false, false, ftLargeint},
    {u"DECIMAL", u"", false, true, true, false, ftBCD},
    {u"NUMERIC", u"", false, true, true, false, ftBCD},
    {u"NUMBER", u"NUMERIC", false, true, true, false, ftFloat},
    {u"FLOAT", u"", false, true, false, false, ftFloat},
    {u"REAL", u"", false, false, false, false, ftFloat},
    {u"DOUBLE PRECISION", u"", false, false, false, false, ftFloat},
    {u"CHARACTER", u"", true, false, false, false, ftUnknown},
    {u"CHAR", u"", true, false, false, false, ftUnknown},
    {u"CHARACTER VARYING", u"", true, false, false, false, ftUnknown},
    {u"NCHAR", u"", true, false, false, false, ftUnknown},
    {u"NCHAR VARYING", u"", true, false, false, false, ftUnknown},
    {u"CHAR VARYING", u"", true, false, false, false, ftUnknown},
    {u"VARCHAR", u"", true, false, false, false, ftUnknown},
    {u"VARCHAR2", u"VARCHAR", true, false, false, false, ftUnknown},
    {u"NVARCHAR2", u"", true, false, false, false, ftUnknown},
    {u"NATIONAL CHAR", u"", true, false, false, false, ftUnknown},
    {u"NATIONAL CHAR VARYING", u"", true, false, false, false, ftUnknown},
    {u"NATIONAL CHARACTER VARYING", u"", true, false, false, false, ftUnknown},
    {u"BIT", u"", true, false, false, false, ftUnknown},
    {u"BIT VARYING", u"", true, false, false, false, ftUnknown},
    {u"DATE", u"", false, false, false, false, ftDate},
    {u"TIME", u"", false, false, false, false, ftDateTime},
    {u"INTERVAL", u"", false, false, false, false, ftFloat},
    {u"TIME WITH TIME ZONE", u"", false, false, false, false, ftDateTime},
    {u"TIMESTAMP", u"", false, false, false, false, ftTimeStamp},
    {u"TIMESTAMP WITH TIME ZONE", u"", false, false, false, false, ftDateTime},
    {u"CLOB", u"", false, false, false, false, ftBlob},
    {u"BOOLEAN", u"", false, false, false, false, ftBoolean},
};
static_assert(std::size(kOracleTypes) == 35);
}  // namespace

TSQLDialectClass TSQLDialectOracle::Class() {
  static const TSQLDialectOracle d(u"TSQLDialectOracle", TSQLDialect::Base());
  return &d;
}

TSQLDataTypes TSQLDialectOracle::GetDatatypes() const {
  return kOracleTypes;
}

bool TSQLDialectOracle::SupportsReserved(TSQLReservedType R) const {
  // srRowNum and srKeep are added by this dialect alone and reach Oracle 12 and the default SQL
  // through inheritance.
  return TSQLDialect::SupportsReserved(R) ||
         TSQLReservedTypes{srOver, srRowNum, srKeep, srNulls, srWithin, srUnique, srReturning}
             .contains(R);
}

CSQLStatement TSQLDialectOracle::GetStatementClass(const TSQLToken& T) const {
  return TextIs(T, u"PIVOT") ? &sc::TSQLPivot : nullptr;
}

void TSQLDialectOracle::RegisterFunctions(FunctionRegistry& R) const {
  // TSQLDialectOracle12 does not override this method, so it registers the same functions, and
  // TSQLDialectAll starts from them too.
  TSQLDialect::RegisterFunctions(R);
  RegisterAll(R, kOracle);
}

TSQLDialectClass TSQLDialectOracle12::Class() {
  static const TSQLDialectOracle12 d(u"TSQLDialectOracle12", TSQLDialectOracle::Class());
  return &d;
}

bool TSQLDialectOracle12::SupportsReserved(TSQLReservedType R) const {
  // Adds just the three words of the OFFSET .. FETCH clause; everything else comes from the older
  // Oracle dialect.
  return TSQLDialectOracle::SupportsReserved(R) ||
         TSQLReservedTypes{srOffset, srFetch, srOnly}.contains(R);
}

CSQLRowLimit TSQLDialectOracle12::GetRowLimitClass(const TSQLToken& T) const {
  // Either word may come first, since Oracle accepts FETCH FIRST n ROWS ONLY without an OFFSET
  // before it.
  return T.ReservedType == srOffset || T.ReservedType == srFetch ? &sc::TSQLBottomRowLimit
                                                                 : nullptr;
}

// --- Firebird -----------------------------------------------------------------------

TSQLDialectClass TSQLDialectFireBird::Class() {
  static const TSQLDialectFireBird d(u"TSQLDialectFireBird", TSQLDialect::Base());
  return &d;
}

bool TSQLDialectFireBird::SupportsReserved(TSQLReservedType R) const {
  return TSQLDialect::SupportsReserved(R) || kFirebirdReserved.contains(R);
}

TSQLExOperations TSQLDialectFireBird::SupportedOperations() const {
  return FirebirdOperations(TSQLDialect::SupportedOperations());
}

CSQLRowLimit TSQLDialectFireBird::GetRowLimitClass(const TSQLToken& T) const {
  // FIRST stands inside the SELECT and ROWS after the query, so the word met decides which of the
  // two classes parses the limit.
  if (T.ReservedType == srFirst) return &sc::TSQLTopRowLimit;
  if (T.ReservedType == srRows) return &sc::TSQLBottomRowLimit;
  return nullptr;
}

void TSQLDialectFireBird::RegisterFunctions(FunctionRegistry& R) const {
  TSQLDialect::RegisterFunctions(R);
  RegisterAll(R, kFirebird);
}

TSQLDialectClass TSQLDialectFireBird3::Class() {
  static const TSQLDialectFireBird3 d(u"TSQLDialectFireBird3", TSQLDialectFireBird::Class());
  return &d;
}

bool TSQLDialectFireBird3::SupportsReserved(TSQLReservedType R) const {
  // The one difference from the older Firebird dialect: OVER becomes a supported word. Functions,
  // operations and row limits are inherited unchanged.
  return TSQLDialectFireBird::SupportsReserved(R) || R == srOver;
}

// --- PostgreSQL and SQLite ------------------------------------------------------------

TSQLDialectClass TSQLDialectPostgres::Class() {
  static const TSQLDialectPostgres d(u"TSQLDialectPostgres", TSQLDialect::Base());
  return &d;
}

bool TSQLDialectPostgres::SupportsReserved(TSQLReservedType R) const {
  return TSQLDialect::SupportsReserved(R) ||
         TSQLReservedTypes{srOver, srLimit, srReturning}.contains(R);
}

TSQLExOperations TSQLDialectPostgres::SupportedOperations() const {
  return TSQLDialect::SupportedOperations() + eoIsDistinct + eoIsNotDistinct;
}

CSQLRowLimit TSQLDialectPostgres::GetRowLimitClass(const TSQLToken& T) const {
  // Goes through the virtual BottomRowLimitClass, so reading and writing use one class; a subclass
  // that overrides it changes both.
  return TextIs(T, u"LIMIT") ? BottomRowLimitClass() : nullptr;
}

void TSQLDialectPostgres::RegisterFunctions(FunctionRegistry& R) const {
  TSQLDialect::RegisterFunctions(R);
  R.Register(MakeFunction(S(u"STRING_AGG", &sc::TSQLListAggStatement)));
}

TSQLDialectClass TSQLDialectSQLite::Class() {
  static const TSQLDialectSQLite d(u"TSQLDialectSQLite", TSQLDialect::Base());
  return &d;
}

bool TSQLDialectSQLite::SupportsReserved(TSQLReservedType R) const {
  return TSQLDialect::SupportsReserved(R) || R == srLimit;
}

CSQLRowLimit TSQLDialectSQLite::GetRowLimitClass(const TSQLToken& T) const {
  return TextIs(T, u"LIMIT") ? BottomRowLimitClass() : nullptr;
}

// --- the default SQL --------------------------------------------------------------------

TSQLDialectClass TSQLDialectAll::Class() {
  static const TSQLDialectAll d(u"TSQLDialectAll", TSQLDialectOracle12::Class());
  return &d;
}

bool TSQLDialectAll::SupportsReserved(TSQLReservedType R) const {
  // The union of the two sets: Oracle 12's words come through the parent, Firebird's from the
  // shared constant.
  return TSQLDialectOracle12::SupportsReserved(R) || kFirebirdReserved.contains(R);
}

TSQLExOperations TSQLDialectAll::SupportedOperations() const {
  return FirebirdOperations(TSQLDialectOracle12::SupportedOperations());
}

CSQLRowLimit TSQLDialectAll::GetRowLimitClass(const TSQLToken& T) const {
  // FIRST gives the limit inside the SELECT; the four words tested next all give the one after the
  // query.
  if (T.ReservedType == srFirst) return &sc::TSQLTopRowLimit;
  // OFFSET .. FETCH is the form this dialect writes, so it reads it back too.
  if (T.ReservedType == srRows || T.ReservedType == srLimit || T.ReservedType == srOffset ||
      T.ReservedType == srFetch)
    return &sc::TSQLBottomRowLimit;
  return nullptr;
}

void TSQLDialectAll::RegisterFunctions(FunctionRegistry& R) const {
  // This call brings in the base functions and the whole Oracle list; the picks from Firebird and
  // SQL Server come after it. Some names, LOWER and UPPER among them, are in both the Oracle list
  // and the Firebird picks, so they are registered twice and the order of these calls matters.
  TSQLDialectOracle12::RegisterFunctions(R);
  RegisterPicked(R, kFirebird, kAllFromFirebird);
  RegisterPicked(R, kMSSQL, kAllFromMSSQL);
  for (StringView name : {u"CONTAINS", u"HIGHLIGHT", u"TEMPLATE", u"PROGRESSBAR"})
    R.Register(MakeFunction(kOracleByName(name)));
  // Not picked from kMSSQL, because the row there has an unknown result type while this dialect
  // gives the function a string result.
  R.Register(MakeFunction(F(u"STRING_SPLIT", ftString)));
  R.Register(MakeFunction(WithText(F(u"HextoDec", ftInteger), u"HextoDec(Expression)", u"")));
}

TSQLDialectClass TSQLDialect::DialectFromProviderType(TDMProviderType ProviderType) {
  // Oracle and Firebird connections get the newer of their two dialects, so OFFSET .. FETCH and
  // OVER respectively are available to them.
  switch (ProviderType) {
    case TDMProviderType::Oracle:
      return TSQLDialectOracle12::Class();
    case TDMProviderType::MySQL:
      return TSQLDialectMySQL::Class();
    case TDMProviderType::Postgres:
      return TSQLDialectPostgres::Class();
    case TDMProviderType::MSSQL:
      return TSQLDialectMSSQLServer::Class();
    case TDMProviderType::Firebird:
      return TSQLDialectFireBird3::Class();
    case TDMProviderType::SQLite:
      return TSQLDialectSQLite::Class();
    // Catches the in-memory database and any provider type without a case above, so a newly added
    // provider gets the base dialect until it has its own case.
    default:
      return TSQLDialect::Base();
  }
}

// --- lookup ---------------------------------------------------------------------------

std::span<const TSQLDialectClass> SQLDialectClasses() {
  // The first call creates the descriptors of all the dialects. Their function registries are not
  // built by this, since each one waits for its own first use. Parents stand before their
  // subclasses.
  static const TSQLDialectClass all[] = {
      TSQLDialect::Base(),           TSQLDialectMSSQLServer::Class(), TSQLDialectMySQL::Class(),
      TSQLDialectOracle::Class(),    TSQLDialectOracle12::Class(),    TSQLDialectFireBird::Class(),
      TSQLDialectFireBird3::Class(), TSQLDialectPostgres::Class(),    TSQLDialectSQLite::Class(),
      TSQLDialectAll::Class()};
  return all;
}

TSQLDialectClass FindSQLDialectClass(StringView Name) {
  struct Short {
    StringView name;
    // A pointer to the accessor and not to the descriptor, so that looking up a short name creates
    // only the dialect that matched and its parents.
    TSQLDialectClass (*cls)();
  };
  static const Short shorts[] = {{u"base", TSQLDialect::Base},
                                 {u"mssql", TSQLDialectMSSQLServer::Class},
                                 {u"sqlserver", TSQLDialectMSSQLServer::Class},
                                 {u"mysql", TSQLDialectMySQL::Class},
                                 {u"oracle", TSQLDialectOracle::Class},
                                 {u"oracle12", TSQLDialectOracle12::Class},
                                 {u"firebird", TSQLDialectFireBird::Class},
                                 {u"firebird3", TSQLDialectFireBird3::Class},
                                 {u"postgres", TSQLDialectPostgres::Class},
                                 {u"postgresql", TSQLDialectPostgres::Class},
                                 {u"sqlite", TSQLDialectSQLite::Class},
                                 {u"all", TSQLDialectAll::Class}};
  // Short names are tried first, then full class names. "SQLServer" matches the third row and
  // returns the same descriptor as "mssql"; "TSQLDialectMSSQLServer" matches no short name and is
  // found by the second loop.
  for (const auto& s : shorts)
    if (SameTextAscii(s.name, Name)) return s.cls();
  for (TSQLDialectClass c : SQLDialectClasses())
    if (SameTextAscii(c->ClassName(), Name)) return c;
  return nullptr;
}

// --- reading a data type -----------------------------------------------------------

TSQLDataType TSQLDialect::ParseDataType(TSQLTokenizer& T) const {
  const TSQLDataTypes rows = GetDatatypes();
  TSQLDataType r;
  // The name as written, in upper case, fills the result up front, so a caller still has a name to
  // show when the type turns out to be unknown.
  const String U = UnicodeUpper(T.Token.Name);
  r.Name = r.FullName = r.SQL92 = r.FullSQL92Name = U;

  struct Candidate {
    const TSQLDataTypeDef* def;
    std::vector<StringView> words;
  };
  // Collects every row whose first word is the current token; later words then narrow the list
  // down. For CHAR in the Oracle table this gives CHAR and CHAR VARYING, but not CHARACTER,
  // because whole words are compared.
  std::vector<Candidate> cands;
  for (const auto& d : rows) {
    auto w = Words(d.Name);
    if (SameTextAscii(w[0], T.Token.Name)) cands.push_back({&d, std::move(w)});
  }

  // k is the index of the last word that belongs to the name. matched tells whether the current
  // token is that word; it starts true because the first word is still the current token.
  size_t k = 0;
  bool matched = true;
  auto longer = [&](size_t n) {
    for (const auto& c : cands)
      if (c.words.size() > n) return true;
    return false;
  };
  // Reads on while there is a choice left or while the remaining name has unread words. VARCHAR2
  // has one candidate of one word, so no further token is read; DOUBLE PRECISION has one candidate
  // too, but needs its second word.
  while (cands.size() > 1 || longer(k + 1)) {
    matched = false;
    if (!T.NextNonSpace()) break;
    ++k;
    // Going backwards keeps the indexes valid while erasing, and in the Oracle table it visits a
    // longer name before the shorter one it extends. When "VARYING" confirms CHAR VARYING, matched
    // is already true as CHAR comes up, so CHAR is dropped.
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
    // The token read last is not part of the name. In CHAR(10) it is the bracket: CHAR VARYING has
    // been erased, CHAR stays, and k goes back to 0. The bracket remains the current token for the
    // parameter step below.
    if (!matched) {
      --k;
      break;
    }
  }
  // Drops names that were begun but not finished. If the text ends right after DOUBLE, k is 0 and
  // the two-word DOUBLE PRECISION goes, which leaves an unknown type.
  for (size_t i = cands.size(); i-- > 0;)
    if (cands[i].words.size() > k + 1) cands.erase(cands.begin() + i);

  if (cands.empty()) {
    T.ErrorWithToken(u"Unknown datatype %s");
    // An unknown type written like a call still has its parameters ahead. They are skipped up to
    // the first closing bracket and past it, so that parsing can go on behind the type if the
    // error call returns.
    if (T.Token.TokenType == stFunc) {
      while (T.NextNonSpace() && T.Token.TokenType != stCloseBr) {
      }
      T.NextNonSpace();
    }
    return r;
  }
  // Steps past the last word of the name only if it is still the current token; after a failed
  // look-ahead the reader already stands behind the name, and another step would lose a token.
  if (matched) T.NextNonSpace();
  const TSQLDataTypeDef& D = *cands.front().def;
  // The table's spelling replaces the one in the text, so "double  precision" comes back as DOUBLE
  // PRECISION.
  r.Name = r.FullName = String(D.Name);
  r.SQL92 = r.FullSQL92Name = String(D.SQL92);
  r.DataType = D.DataType;

  auto intValue = [&]() { return int32_t(T.Token.AsInt64); };
  // Empty is tested first because the type name may have been the last thing in the text, with no
  // token after it.
  if (!T.Empty && T.Token.TokenType == stBracket) {
    if (D.HasSize) {
      if (!T.NextNonSpaceEx(u"Size expected")) return r;
      if (T.Token.TokenType != stInt) T.ErrorWithToken(u"Size expected but %s found");
      r.Size = intValue();
      r.HasSize = true;
      // Both full names get the same suffix: VARCHAR2(20) gives the FullName "VARCHAR2(20)" and
      // the FullSQL92Name "VARCHAR(20)", with Size 20.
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
      // The bracket is left open here, since the next token decides how it closes. NUMBER(10) ends
      // as "NUMBER(10)"; NUMBER(10,2) gets ",2)" added below and has Precision 10, Scale 2 and the
      // FullSQL92Name "NUMERIC(10,2)".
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
  // Compares the bare name without parameters against the dialect's own choice, so VARCHAR2(20)
  // counts as the main type in Oracle and VARCHAR(20) does not.
  r.IsMainVarchar = SameTextAscii(r.Name, MainVarcharType());
  return r;
}

}  // namespace ht
