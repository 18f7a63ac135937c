/*
 * Supplies the base SQL dialect: its data types, reserved words, operations and quoting, and a
 * function registry that is filled on first use. Dialects form a chain through FParent and are
 * compared by address. Function lookups go through Registry, which runs RegisterFunctions once,
 * and then search by lower-case name.
 */
#include "sql/language/sql_dialect.h"

#include "core/base/str_utils.h"
#include "core/values/format.h"

namespace ht {

namespace {

// Names must be in upper case with single spaces, since IsDataType upper-cases its input and
// compares whole strings: "double precision" matches, "double" alone does not.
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
// Adding or removing a row stops the build until this count is changed too.
static_assert(std::size(kBaseTypes) == 29);

}  // namespace

// The syntax-tree classes the dialect tables name. PIVOT and the WITH lists are
// built by the execution layer, which fills in their factories at start-up.
namespace sqlclass {
const TSQLClassInfo TSQLPivot{u"TSQLPivot", nullptr, nullptr};
const TSQLClassInfo TSQLCTEStatements{u"TSQLCTEStatements", nullptr, nullptr};
const TSQLClassInfo TSQLCTEStatementsOracle{u"TSQLCTEStatementsOracle", &TSQLCTEStatements,
                                            nullptr};
}  // namespace sqlclass

String QuoteSQLName(StringView s, TSQLQuoteType QuoteType) {
  switch (QuoteType) {
    case sqtSingle:
      return u"'" + String(s) + u"'";
    case sqtDouble:
      return u"\"" + String(s) + u"\"";
    case sqtBrackets:
      return u"[" + String(s) + u"]";
    default:
      return String(s);
  }
}

String SQLStringLiteral(StringView s) {
  String r = u"'";
  for (Char c : s) {
    // An embedded quote is doubled so that it does not end the literal: it's becomes 'it''s'.
    if (c == u'\'') r += u'\'';
    r += c;
  }
  return r + u"'";
}

void SetSQLClassFactory(const TSQLClassInfo& Class,
                        std::unique_ptr<TSQLObject> (*Create)(TSQLObject* AParent)) {
  // The class descriptions are const objects, yet Create can be assigned here, so it has to remain
  // a mutable member.
  Class.Create = Create;
}

// --- TSQLDialect ---------------------------------------------------------------

TSQLDialectClass TSQLDialect::Base() {
  // One shared instance, created on first call. InheritsFrom compares pointers, so a second object
  // of the same kind would not count as this one.
  static const TSQLDialect d(u"TSQLDialect", nullptr);
  return &d;
}

bool TSQLDialect::InheritsFrom(TSQLDialectClass c) const {
  // The walk starts at the dialect itself, so a dialect inherits from itself; a null argument
  // gives false.
  for (TSQLDialectClass p = this; p; p = p->FParent)
    if (p == c) return true;
  return false;
}

TSQLDataTypes TSQLDialect::GetDatatypes() const {
  return kBaseTypes;
}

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
  // Starts from the whole enum range and takes out the exceptions below. An operation added
  // between eoPlus and eoIsNotDistinct therefore counts as supported until it is listed there.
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
  // Without an explicit quote type, quotes are added just where a case-sensitive dialect would
  // otherwise lose the spelling: Orders becomes "Orders", orders stays bare. Quotes inside the
  // name are doubled.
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
  // Double quotes are requested explicitly, as the default type would leave a lower-case reserved
  // word bare.
  return IsReservedWord(s) ? Quote(s, sqtDouble) : s;
}

// --- the registry ---------------------------------------------------------------

void TSQLDialect::FunctionRegistry::Register(TSQLFunction f) {
  // The key is taken before f is moved from. Lower-casing makes names that differ in case alone
  // the same function.
  const String key = UnicodeLower(f.Name);
  // A function with its own StatementClass is not bound to a built-in implementation by name.
  if (!f.StatementClass && !f.ImplName.empty()) f.Func = FindSQLBuiltinFunc(f.ImplName);
  auto it = byKey.find(key);
  // A repeated name overwrites the existing object in place, so its position in the list and
  // pointers to it stay valid and the later registration wins.
  if (it != byKey.end()) {
    *list[it->second] = std::move(f);
    return;
  }
  // The size before the push is the index the new entry is about to get, so these two lines must
  // keep their order.
  byKey.emplace(key, list.size());
  list.push_back(std::make_unique<TSQLFunction>(std::move(f)));
}

const TSQLDialect::FunctionRegistry& TSQLDialect::Registry() const {
  // Concurrent first callers wait for one build. RegisterFunctions must not look up functions of
  // this same dialect, since that would enter the same call_once again. FRegistry is set after
  // registration has finished; if that throws, the next call tries again.
  std::call_once(FRegistryOnce, [this] {
    auto r = std::make_unique<FunctionRegistry>();
    RegisterFunctions(*r);
    FRegistry = std::move(r);
  });
  return *FRegistry;
}

void TSQLDialect::GetFunctions(std::vector<const TSQLFunction*>& L) const {
  // Appends to L without clearing it, in order of first registration. The registry keeps ownership
  // of the functions.
  for (const auto& f : Registry().list) L.push_back(f.get());
}

const TSQLFunction* TSQLDialect::FindFunction(StringView FunctionName) const {
  const auto& r = Registry();
  auto it = r.byKey.find(UnicodeLower(FunctionName));
  // The pointer belongs to the registry and must not be freed; an unknown name gives nullptr.
  return it == r.byKey.end() ? nullptr : r.list[it->second].get();
}

bool TSQLDialect::HasFunction(StringView FunctionName) const {
  return FindFunction(FunctionName) != nullptr;
}

}  // namespace ht
