/*
 * Parses, evaluates and writes back CASE and the SQL calls whose arguments are separated by
 * keywords or name a date unit. The classes share one path: Parse reads from the tokenizer and
 * fills owned expressions, Calc evaluates them through ValueOf, and AsString writes them through
 * Write. A successful Parse leaves the tokenizer on the closing token, END or the bracket, and
 * does not step over it. In tolerant mode an error call returns, so Parse can stop early and leave
 * expressions unset; the small helpers accept such null pointers. Dates are day numbers with the
 * time as fraction, and CheckedDate holds them to the supported calendar.
 */
#include "sql/language/sql_special.h"

#include <cmath>

#include "core/base/date_parse.h"
#include "core/base/datetime.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/language/sql_values.h"

namespace ht {

namespace sqlclass {
// The ht:: prefix is needed in these records: inside this namespace the bare name means the
// constant being defined, which hides the class of the same name.
const TSQLClassInfo TSQLCastStatament{u"TSQLCastStatament", nullptr,
                                      &CreateSQLClass<ht::TSQLCastStatament>};
const TSQLClassInfo TSQLDateAddStatement{u"TSQLDateAddStatement", nullptr,
                                         &CreateSQLClass<ht::TSQLDateAddStatement>};
const TSQLClassInfo TSQLDateDiffStatement{u"TSQLDateDiffStatement", nullptr,
                                          &CreateSQLClass<ht::TSQLDateDiffStatement>};
const TSQLClassInfo TSQLExtractStatement{u"TSQLExtractStatement", nullptr,
                                         &CreateSQLClass<ht::TSQLExtractStatement>};
const TSQLClassInfo TSQLSubstringStatement{u"TSQLSubstringStatement", nullptr,
                                           &CreateSQLClass<ht::TSQLSubstringStatement>};
const TSQLClassInfo TSQLCaseStatament{u"TSQLCaseStatament", nullptr,
                                      &CreateSQLClass<ht::TSQLCaseStatament>};
}  // namespace sqlclass

namespace {

// Both fields are compared because a dialect can turn a keyword into a plain name: the tokenizer
// then sets stVar but leaves ReservedType filled.
bool IsReserved(const TSQLToken& t, TSQLReservedType r) {
  return t.TokenType == stReserved && t.ReservedType == r;
}

bool WordIs(const TSQLToken& t, StringView w) {
  return SameTextAscii(t.Name, w);
}

// The current token must be the first one of the expression. Callers then test the token on which
// the expression parser stopped.
std::unique_ptr<TSQLExpression> ParseExpr(TSQLObject* Parent) {
  auto e = std::make_unique<TSQLExpression>(Parent);
  e->Parse();
  return e;
}

// FROM and TO are left out because they end a date part in the keyword forms; taken as words, they
// would be swallowed as units. Other reserved words pass.
bool IsWord(const TSQLToken& t) {
  switch (t.TokenType) {
    case stVar:
    case stConst:
    case stFunc:
    case stDataType:
      return true;
    case stReserved:
      return t.ReservedType != srFrom && t.ReservedType != srTo;
    default:
      return false;
  }
}

// A date part: a single word is kept as written; anything else is an expression.
std::unique_ptr<TSQLExpression> ParseDatePart(TSQLObject* Parent, TSQLTokenizer& T) {
  auto e = std::make_unique<TSQLExpression>(Parent);
  // A stFunc token is a word with an opening bracket behind it, so it goes to the expression
  // parser as a call and is not kept as a unit.
  if (!T.Empty && IsWord(T.Token) && T.Token.TokenType != stFunc) {
    e->SetWord(T.Token);
    T.NextNonSpace();
  } else {
    e->Parse();
  }
  return e;
}

// The unit word of a date part: the text of its root node.
String UnitOf(const TSQLExpression* e) {
  // A missing expression or root node gives an empty unit, which DATEADD then refuses as
  // unsupported.
  return e && e->Node ? e->Node->Name : String();
}

// The list gets raw pointers while the statement keeps ownership, so a list must not outlive its
// statement. Unset expressions are left out, so a position in the list does not tell which
// argument it is.
void Add(TSQLExpressionArray& L, const std::unique_ptr<TSQLExpression>& e) {
  if (e) L.push_back(e.get());
}

// An unset expression counts as SQL null, which lets Calc run on a statement that was parsed only
// in part.
Variant ValueOf(const std::unique_ptr<TSQLExpression>& e) {
  Variant v;
  if (e)
    e->Calc(v);
  else
    v = Variant::Null();
  return v;
}

void Write(TSQLFormatter& F, const std::unique_ptr<TSQLExpression>& e) {
  if (e && e->Node) e->AsString(F);
}

// Date-times of the years 1 to 9999; anything else (or NaN) is refused.
double CheckedDate(double d) {
  // Every ordered comparison with NaN is false, so the negated range test throws for NaN too; two
  // separate "outside" tests would let it through. The upper bound is exclusive so that a time on
  // the last day, such as 2958465.75, still passes.
  if (!(d >= -693593.0 && d < 2958466.0)) throw ESQLException(u"Date is out of range");
  return d;
}

// Null and empty values become day 0 without a range check. Text goes through the date parser,
// other values through the variant's own conversion, and both results must lie in the calendar.
double AsDateTimeValue(const Variant& v) {
  if (v.IsEmptyOrNull()) return 0;
  if (v.IsString()) return CheckedDate(StrToDateTimeMask(v.StringRef(), u""));
  return CheckedDate(v.AsDateTime());
}

// One day is 1.0, so 36 hours, or 129600000 milliseconds, add 1.5.
TDateTime IncMilliSeconds(TDateTime D, double MSecs) {
  return D + MSecs / 86400000.0;
}

}  // namespace

// Counts in whole months from year 0 and then rebuilds the date. For 31 January 2024 plus 1 month,
// total is 2024 * 12 + 0 + 1 = 24289, which gives year 2024 and month 2; day 31 is then cut to 29.
TDateTime SQLIncMonth(TDateTime D, int64_t Months) {
  CheckedDate(D);
  // 120000 months are ten thousand years, more than the calendar holds. The bound also keeps the
  // sum below far from overflow.
  if (Months > 120000 || Months < -120000) throw ESQLException(u"Date is out of range");
  int32_t y, m, d;
  DecodeDate(D, y, m, d);
  int64_t total = int64_t(y) * 12 + (m - 1) + Months;
  // The division rounds down for a negative total as well, which keeps nm within 1 to 12: total -1
  // gives year -1 and month 12, where plain division would give year 0 and month 0.
  int64_t ny = total >= 0 ? total / 12 : -((-total + 11) / 12);
  int32_t nm = int32_t(total - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw ESQLException(u"Date is out of range");
  const int32_t last = DaysInAMonth(int32_t(ny), nm);
  if (d > last) d = last;
  // Before day 0 the day number is negative, but its fraction still counts forward from midnight:
  // -1.25 is 06:00 on day -1. The time is therefore taken as a magnitude and subtracted again when
  // the new day is negative.
  const double time = std::fabs(D - std::trunc(D));
  TDateTime r = EncodeDate(int32_t(ny), nm, d);
  return r >= 0 ? r + time : r - time;
}

// --- CASE -------------------------------------------------------------------------------

void TSQLCaseStatament::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  if (!T.NextNonSpace()) return T.Expected(u"WHEN");
  // Anything but WHEN after CASE is the selector of the simple form; without one, each WHEN holds
  // a condition of its own.
  if (!IsReserved(T.Token, srWhen)) {
    Selector = ParseExpr(this);
    if (T.Empty || !IsReserved(T.Token, srWhen)) return T.ExpectedButFound(u"WHEN");
  }
  bool sawElse = false;
  while (!T.Empty) {
    if (IsReserved(T.Token, srWhen)) {
      if (sawElse) return T.Error(u"'WHEN' is not allowed after 'ELSE'");
      Cases.emplace_back();
      // No case is added while item is in use, so the reference into the vector stays valid.
      TSQLCaseItem& item = Cases.back();
      if (!T.NextNonSpaceEx(u"Expression expected")) return;
      item.Expression = ParseExpr(this);
      if (T.Empty || !IsReserved(T.Token, srThen)) {
        T.ExpectedButFound(u"THEN");
        // Reached in tolerant mode only. At the end of the text, a clause keyword or END the value
        // is missing too, so parsing stops; another token is taken to stand where THEN belongs and
        // is stepped over.
        if (T.Empty || IsReserved(T.Token, srFrom) || IsReserved(T.Token, srWhere) ||
            IsReserved(T.Token, srHaving) || IsReserved(T.Token, srEnd))
          return;
      }
      if (!T.NextNonSpaceEx(u"Expression expected")) return;
      item.Value = ParseExpr(this);
    } else if (IsReserved(T.Token, srElse)) {
      if (sawElse) return T.Error(u"Multiple ELSE not allowed");
      sawElse = true;
      if (!T.NextNonSpaceEx(u"Expression expected")) return;
      ElseItem = ParseExpr(this);
    } else if (IsReserved(T.Token, srEnd)) {
      break;
    } else {
      return T.ExpectedButFound(u"WHEN | END");
    }
  }
  if (T.Empty) return T.Expected(u"END");
  // END belongs to the statement, so its last position is stored. The call forms store the start
  // of their closing bracket.
  EndPos = T.Token.EndPos;
}

void TSQLCaseStatament::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  // From here on StartPos and EndPos refer to the formatter's output and no longer to the parsed
  // source.
  StartPos = F.Position();
  F.AddReserved(u"case");
  Write(F, Selector);
  for (TSQLCaseItem& c : Cases) {
    F.AddReserved(u"when");
    Write(F, c.Expression);
    F.AddReserved(u"then");
    Write(F, c.Value);
  }
  if (ElseItem) {
    F.AddReserved(u"else");
    Write(F, ElseItem);
  }
  F.AddReserved(u"end");
  EndPos = F.Position();
}

TSQLExpressionArray TSQLCaseStatament::GetAllExpressions() {
  TSQLExpressionArray r;
  AddAllExpressions(r);
  return r;
}

void TSQLCaseStatament::AddAllExpressions(TSQLExpressionArray& List) {
  Add(List, Selector);
  for (TSQLCaseItem& c : Cases) {
    Add(List, c.Value);
    Add(List, c.Expression);
  }
  Add(List, ElseItem);
}

bool TSQLCaseStatament::HasTableAlias(const String& TableAlias) {
  if (Selector && Selector->HasTableAlias(TableAlias)) return true;
  if (ElseItem && ElseItem->HasTableAlias(TableAlias)) return true;
  for (TSQLCaseItem& c : Cases)
    if ((c.Value && c.Value->HasTableAlias(TableAlias)) ||
        (c.Expression && c.Expression->HasTableAlias(TableAlias)))
      return true;
  return false;
}

TFieldType TSQLCaseStatament::DataType() {
  // The first THEN value with a known type decides. Values of unknown type are passed over so that
  // a later branch can supply it.
  for (TSQLCaseItem& c : Cases)
    if (c.Value && c.Value->Node) {
      const TFieldType t = c.Value->DataType();
      if (t != ftUnknown) return t;
    }
  return ftUnknown;
}

void TSQLCaseStatament::Calc(Variant& Res) {
  if (Selector) {
    // The selector is evaluated once. The WHEN expressions are evaluated in order and only until
    // one equals it, so later branches are not run.
    const Variant sel = ValueOf(Selector);
    for (TSQLCaseItem& c : Cases)
      if (VarEquals(ValueOf(c.Expression), sel)) {
        Res = ValueOf(c.Value);
        return;
      }
  } else {
    for (TSQLCaseItem& c : Cases) {
      const Variant cond = ValueOf(c.Expression);
      // A null condition counts as not met, and it is tested first so that AsBoolean is not asked
      // about a null.
      if (!cond.IsEmptyOrNull() && cond.AsBoolean()) {
        Res = ValueOf(c.Value);
        return;
      }
    }
  }
  Res = ElseItem ? ValueOf(ElseItem) : Variant::Null();
}

// --- CAST -----------------------------------------------------------------------------------

void TSQLCastStatament::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  // CAST is entered on its own name and steps to the opening bracket itself, while the date and
  // substring forms start on their first argument.
  if (!T.NextNonSpace() || T.Token.TokenType != stBracket) return T.Expected(u"(");
  if (!T.NextNonSpaceEx(u"Expression expected")) return;
  Expression = ParseExpr(this);
  if (T.Empty || !IsReserved(T.Token, srAs)) return T.Expected(u"as");
  if (!T.NextNonSpaceEx(u"Datatype expected")) return;
  ResultDataType = Dialect()->ParseDataType(T);
  if (T.Empty || T.Token.TokenType != stCloseBr) return T.Expected(u")");
  EndPos = T.Token.StartPos;
}

void TSQLCastStatament::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  TSQLDialectClass d = Dialect();
  F.Add(u"cast(");
  Write(F, Expression);
  F.AddReserved(u"as");
  // The type is written in one of three ways: the main text type under the dialect's own name with
  // its size, a type the dialect knows by its full name, and any other type by its SQL-92 name.
  if (ResultDataType.IsMainVarchar)
    F.Add(d->MainVarcharType() + u"(" + IntToStr(ResultDataType.Size) + u")");
  else if (d->IsDataType(ResultDataType.Name))
    F.Add(ResultDataType.FullName);
  else
    F.Add(ResultDataType.FullSQL92Name);
  F.Add(u")");
  EndPos = F.Position();
}

TSQLExpressionArray TSQLCastStatament::GetAllExpressions() {
  TSQLExpressionArray r;
  Add(r, Expression);
  return r;
}

void TSQLCastStatament::AddAllExpressions(TSQLExpressionArray& List) {
  Add(List, Expression);
}

bool TSQLCastStatament::HasTableAlias(const String& TableAlias) {
  return Expression && Expression->HasTableAlias(TableAlias);
}

void TSQLCastStatament::Calc(Variant& Res) {
  Res = ValueOf(Expression);
  // The value is converted in place; a type without a case here leaves it as it is.
  switch (ResultDataType.DataType) {
    case ftString:
    case ftWideString:
      Res = Res.AsString();
      break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
      Res = Res.AsInteger();
      break;
    case ftBoolean:
      Res = Res.AsBoolean();
      break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      Res = SQLVarToFloat(Res);
      break;
    case ftDate:
      // A date is a whole day number without time: 45000.75 gives 45000.
      Res = int64_t(std::trunc(AsDateTimeValue(Res)));
      break;
    case ftDateTime:
      Res = Variant::FromDate(AsDateTimeValue(Res));
      break;
    case ftLargeint:
      Res = Res.AsInt64();
      break;
    default:
      break;
  }
}

// --- DATEADD ---------------------------------------------------------------------------------

void TSQLDateAddStatement::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  // DATEADD(part, number, date): a single word followed by a comma.
  if (!T.Empty && IsWord(T.Token) && T.Token.TokenType != stFunc) {
    // The word has to be consumed to see what follows it. Without a comma it may be the start of
    // an expression, so the position is put back.
    const TSQLTokenizerState s = T.SaveState();
    const TSQLToken word = T.Token;
    if (T.NextNonSpace() && T.Token.TokenType == stComma) {
      DatePart = std::make_unique<TSQLExpression>(this);
      DatePart->SetWord(word);
    } else {
      T.RestoreState(s);
    }
  }
  std::unique_ptr<TSQLExpression> first;
  // A bracket or a function call spans several tokens and is left to the expression parser. So is
  // "5 + 1 day", because the token after 5 is not a word and the position is restored.
  if (!DatePart && !T.Empty && T.Token.TokenType != stBracket && T.Token.TokenType != stFunc) {
    // DATEADD(n PART TO date) with a one-token number: the part word follows it.
    const TSQLTokenizerState s = T.SaveState();
    const TSQLToken number = T.Token;
    if (T.NextNonSpace() && IsWord(T.Token)) {
      first = std::make_unique<TSQLExpression>(this);
      // Token positions are 1-based with an inclusive end. In "dateadd(5 day to d)" the 5 has both
      // positions at 9, which gives substr(8, 1). Only this token is parsed, so the unit word
      // stays current for ParseDatePart.
      first->ParseString(T.SourceString.substr(size_t(number.StartPos - 1),
                                               size_t(number.EndPos - number.StartPos + 1)));
    } else {
      T.RestoreState(s);
    }
  }
  if (!DatePart && !first) first = ParseExpr(this);
  if (DatePart || (!T.Empty && T.Token.TokenType == stComma)) {
    // A comma behind the first expression shows that it was the date part, not the number.
    if (first) DatePart = std::move(first);
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Number = ParseExpr(this);
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    AddTo = ParseExpr(this);
  } else {
    Number = std::move(first);
    DatePart = ParseDatePart(this, T);
    if (T.Empty || !IsReserved(T.Token, srTo)) return T.ExpectedButFound(u"TO");
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    AddTo = ParseExpr(this);
  }
  if (T.Empty || T.Token.TokenType != stCloseBr) return T.ExpectedButFound(u")");
  EndPos = T.Token.StartPos;
}

void TSQLDateAddStatement::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  // Writes the comma form, whichever of the two forms was read.
  F.Add(TSQLFormatter::SetCase(u"Dateadd(", F.CaseFunctions));
  Write(F, DatePart);
  F.AddComma();
  Write(F, Number);
  F.AddComma();
  Write(F, AddTo);
  F.Add(u")");
  EndPos = F.Position();
}

TSQLExpressionArray TSQLDateAddStatement::GetAllExpressions() {
  TSQLExpressionArray r;
  AddAllExpressions(r);
  return r;
}

void TSQLDateAddStatement::AddAllExpressions(TSQLExpressionArray& List) {
  Add(List, DatePart);
  Add(List, Number);
  Add(List, AddTo);
}

void TSQLDateAddStatement::Calc(Variant& Res) {
  const double date = CheckedDate(SQLVarToFloat(ValueOf(AddTo)));
  const double count = SQLVarToFloat(ValueOf(Number));
  // More than the whole calendar in seconds cannot give a date.
  if (!(std::fabs(count) < 1e12)) throw ESQLException(u"Date is out of range");
  // Fractions are rounded to the nearest whole number and halves to the even one: 2.5 adds 2 units
  // and 3.5 adds 4.
  const double n = double(RoundHalfEven(count));
  const String unit = UnitOf(DatePart.get());
  const String u = AsciiLower(unit);
  TDateTime r;
  if (u == u"year")
    r = SQLIncMonth(date, int64_t(n) * 12);
  else if (u == u"month")
    r = SQLIncMonth(date, int64_t(n));
  else if (u == u"day")
    r = IncMilliSeconds(date, n * 86400000.0);
  else if (u == u"hour")
    r = IncMilliSeconds(date, n * 3600000.0);
  else if (u == u"minute")
    r = IncMilliSeconds(date, n * 60000.0);
  else if (u == u"second")
    r = IncMilliSeconds(date, n * 1000.0);
  else
    throw ESQLException(Format(u"Unsupported DateAdd param %s", {unit}));
  // Adding days or smaller units has no range check of its own, so the result is checked here.
  Res = Variant::FromDate(CheckedDate(r));
}

// --- DATEDIFF -----------------------------------------------------------------------------------

void TSQLDateDiffStatement::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  DatePart = ParseDatePart(this, T);
  // The token behind the unit selects the form: a comma, or FROM with a later TO.
  if (!T.Empty && T.Token.TokenType == stComma) {
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Date1 = ParseExpr(this);
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Date2 = ParseExpr(this);
  } else {
    if (T.Empty || !IsReserved(T.Token, srFrom)) return T.ExpectedButFound(u"FROM");
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Date1 = ParseExpr(this);
    if (T.Empty || !IsReserved(T.Token, srTo)) return T.ExpectedButFound(u"TO");
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Date2 = ParseExpr(this);
  }
  if (T.Empty || T.Token.TokenType != stCloseBr) return T.ExpectedButFound(u")");
  EndPos = T.Token.StartPos;
}

void TSQLDateDiffStatement::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  F.Add(TSQLFormatter::SetCase(u"Datediff(", F.CaseFunctions));
  Write(F, DatePart);
  F.AddComma();
  Write(F, Date1);
  F.AddComma();
  Write(F, Date2);
  F.Add(u")");
  EndPos = F.Position();
}

TSQLExpressionArray TSQLDateDiffStatement::GetAllExpressions() {
  TSQLExpressionArray r;
  Add(r, DatePart);
  Add(r, Date1);
  Add(r, Date2);
  return r;
}

void TSQLDateDiffStatement::Calc(Variant& Res) {
  const double a = AsDateTimeValue(ValueOf(Date1));
  const double b = AsDateTimeValue(ValueOf(Date2));
  // Without a unit the difference is counted in days.
  String u = DatePart && DatePart->Node ? AsciiLower(UnitOf(DatePart.get())) : String(u"days");
  // The order of the two dates does not matter, and the result is not negative.
  const double span = std::fabs(a - b);  // in days
  // A little slack so that whole units computed from times of day are not lost
  // to the rounding of the day fraction.
  auto whole = [](double x) { return std::trunc(x + 1e-9); };
  // Months and years use average lengths, not the calendar: 30 days give 0 months (30 / 30.4375 =
  // 0.99) and 31 days give 1. Hours and minutes are stored as 64 bits because the whole calendar
  // has over 5 billion minutes, more than an int32_t holds.
  if (u == u"days")
    Res = int32_t(whole(span));
  else if (u == u"weeks")
    Res = int32_t(whole(span / 7));
  else if (u == u"months")
    Res = int32_t(whole(span / 30.4375));
  else if (u == u"years")
    Res = int32_t(whole(span / 365.25));
  else if (u == u"hours")
    Res = int64_t(whole(span * 24));
  else if (u == u"minutes")
    Res = int64_t(whole(span * 1440));
  else
    throw ESQLException(u"Unsupported date part");
}

// --- EXTRACT -------------------------------------------------------------------------------------

void TSQLExtractStatement::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  DatePart = ParseDatePart(this, T);
  // ParseDatePart does not accept FROM as a unit, so FROM is still the current token here.
  if (T.Empty || !IsReserved(T.Token, srFrom)) return T.ExpectedButFound(u"FROM");
  if (!T.NextNonSpaceEx(u"Expression expected")) return;
  Date1 = ParseExpr(this);
  if (T.Empty || T.Token.TokenType != stCloseBr) return T.ExpectedButFound(u")");
  EndPos = T.Token.StartPos;
}

void TSQLExtractStatement::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  F.Add(TSQLFormatter::SetCase(u"Extract(", F.CaseFunctions));
  Write(F, DatePart);
  F.AddReserved(u"from");
  Write(F, Date1);
  F.Add(u")");
  EndPos = F.Position();
}

TSQLExpressionArray TSQLExtractStatement::GetAllExpressions() {
  TSQLExpressionArray r;
  Add(r, DatePart);
  Add(r, Date1);
  return r;
}

void TSQLExtractStatement::Calc(Variant& Res) {
  const String part = AsciiLower(UnitOf(DatePart.get()));
  int32_t y, m, d;
  DecodeDate(AsDateTimeValue(ValueOf(Date1)), y, m, d);
  Res = part == u"year" ? y : (part == u"month" ? m : d);
}

// --- SUBSTRING
// ------------------------------------------------------------------------------------

void TSQLSubstringStatement::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  Str = ParseExpr(this);
  // SIMILAR is not in the reserved table, so it is recognised by its text. In that form From holds
  // the pattern and Count the escape expression.
  if (T.Empty || !IsReserved(T.Token, srFrom)) {
    if (!T.Empty && WordIs(T.Token, u"similar"))
      IsSimilar = true;
    else
      return T.Expected(u"FROM");
  }
  if (!T.NextNonSpaceEx(u"Expression expected")) return;
  From = ParseExpr(this);
  if (!T.Empty &&
      (IsReserved(T.Token, srFor) || WordIs(T.Token, u"for") || WordIs(T.Token, u"escape"))) {
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Count = ParseExpr(this);
  }
  if (T.Empty || T.Token.TokenType != stCloseBr) return T.ExpectedButFound(u")");
  EndPos = T.Token.StartPos;
}

void TSQLSubstringStatement::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  F.Add(TSQLFormatter::SetCase(u"Substring(", F.CaseFunctions));
  Write(F, Str);
  F.AddReserved(IsSimilar ? u"similar" : u"from");
  Write(F, From);
  if (Count) {
    F.AddReserved(IsSimilar ? u"escape" : u"for");
    Write(F, Count);
  }
  F.Add(u")");
  EndPos = F.Position();
}

TSQLExpressionArray TSQLSubstringStatement::GetAllExpressions() {
  TSQLExpressionArray r;
  Add(r, Str);
  Add(r, From);
  Add(r, Count);
  return r;
}

void TSQLSubstringStatement::Calc(Variant& Res) {
  const String s = ValueOf(Str).AsString();
  // Positions are 1-based, and 64-bit values keep the arithmetic below from overflowing.
  int64_t start = ValueOf(From).AsInteger();
  if (start < 1) start = 1;
  int64_t count = Count ? int64_t(ValueOf(Count).AsInteger()) : int64_t(s.size());
  // A start behind the end, or a count of zero or less, gives an empty string; this also keeps
  // substr from throwing.
  if (start > int64_t(s.size()) || count <= 0) {
    Res = String();
    return;
  }
  // The count is cut to what is left: "abcdef" from 3 for 10 gives min(10, 6 - 2) = 4, so "cdef".
  count = std::min<int64_t>(count, int64_t(s.size()) - (start - 1));
  Res = s.substr(size_t(start - 1), size_t(count));
}

}  // namespace ht
