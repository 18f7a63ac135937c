#include "sql/language/sql_row_limit.h"

#include "core/values/format.h"

namespace ht {

namespace sqlclass {
const TSQLClassInfo TSQLTopRowLimit{u"TSQLTopRowLimit", nullptr,
                                    &CreateSQLClass<ht::TSQLTopRowLimit>};
}  // namespace sqlclass

namespace {

bool IsPlainNumber(const TSQLExpression* e) {
  return e && e->Kind() == seNumber;
}

// The integer value of a plain number; raises the conversion error for other text.
int32_t NumberOf(const TSQLExpression& e) {
  return Variant(e.SimpleValue()).AsInteger();
}

std::unique_ptr<TSQLExpression> NumberExpression(TSQLObject* Parent, int32_t Value) {
  auto e = std::make_unique<TSQLExpression>(Parent);
  e->ParseString(IntToStr(Value));
  return e;
}

}  // namespace

void TSQLRowLimit::AddAllExpressions(TSQLExpressionArray& List) {
  AddAllExpressionsOf(List, StartOrSkip.get());
  AddAllExpressionsOf(List, FetchOrLast.get());
}

void TSQLRowLimit::GetWarnings() {
  if (StartOrSkip) StartOrSkip->GetWarnings();
  if (FetchOrLast) FetchOrLast->GetWarnings();
}

int32_t TSQLRowLimit::Skip() const {
  if (!StartOrSkip) return 0;
  if (!IsPlainNumber(StartOrSkip.get())) return -1;
  return IsStart ? NumberOf(*StartOrSkip) - 1 : NumberOf(*StartOrSkip);
}

void TSQLRowLimit::SetSkip(int32_t Value) {
  if (Value == 0) {
    StartOrSkip.reset();
    return;
  }
  StartOrSkip = NumberExpression(this, IsStart ? Value + 1 : Value);
}

int32_t TSQLRowLimit::Fetch() const {
  if (!FetchOrLast) return 0;
  if (IsFetch) return IsPlainNumber(FetchOrLast.get()) ? NumberOf(*FetchOrLast) : -1;
  if (!IsPlainNumber(FetchOrLast.get())) return -1;
  if (!StartOrSkip) return NumberOf(*FetchOrLast);
  if (!IsPlainNumber(StartOrSkip.get())) return -1;
  return NumberOf(*FetchOrLast) - NumberOf(*StartOrSkip) + 1;
}

void TSQLRowLimit::SetFetch(int32_t Value) {
  if (!IsFetch && StartOrSkip) {
    if (!IsPlainNumber(StartOrSkip.get()))
      throw ESQLException(Format(u"Cannot set fetch: offset value %s is not simple number",
                                 {StartOrSkip->ToString()}));
    FetchOrLast = NumberExpression(this, NumberOf(*StartOrSkip) + Value - 1);
    return;
  }
  FetchOrLast = NumberExpression(this, Value);
}

String TSQLRowLimit::AsRowNum() {
  if (StartOrSkip) {
    const Char* none = IsStart ? u"1" : u"0";
    if (!IsPlainNumber(StartOrSkip.get()) || StartOrSkip->SimpleValue() != none)
      throw ESQLException(u"Cannot translate limit with non-zero offset into rownum condition");
  }
  if (!FetchOrLast) return String();
  return u"rownum <= " + FetchOrLast->ToString();
}

std::unique_ptr<TSQLExpression> TSQLRowLimit::ParseValue() {
  TSQLTokenizer& T = *FTokenizer;
  auto e = std::make_unique<TSQLExpression>(this);
  if (T.Token.Name == u"(") {
    T.NextNonSpaceEx(u"Expression expected");
    e->ParseWith(T);
    if (T.Empty || T.Token.Name != u")") T.Expected(u")");
  } else {
    e->ParseString(T.SourceString.substr(size_t(T.Token.StartPos - 1),
                                         size_t(T.Token.EndPos - T.Token.StartPos + 1)));
  }
  T.NextNonSpace();
  return e;
}

void TSQLRowLimit::WriteValue(TSQLFormatter& F, TSQLExpression& E) {
  const bool bracket = E.Items.size() > 1;
  if (bracket) F.Add(u"(");
  E.AsString(F);
  if (bracket) F.Add(u")");
  F.Add(u" ");
}

void TSQLTopRowLimit::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  if (!T.Empty && (T.Token.ReservedType == srFirst || T.Token.ReservedType == srTop)) {
    IsFetch = true;
    T.NextNonSpaceEx(u"Expression expected");
    FetchOrLast = ParseValue();
  }
  if (!T.Empty && T.Token.ReservedType == srSkip) {
    IsStart = false;
    T.NextNonSpaceEx(u"Expression expected");
    StartOrSkip = ParseValue();
  }
  EndPos = T.Empty ? int32_t(T.SourceString.size()) : T.Token.StartPos - 1;
}

void TSQLTopRowLimit::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  TSQLDialectClass d = Dialect();
  auto unsupported = [&](const Char* what) {
    const String msg =
        Format(u"SQL dialect %s does not support %s", {String(d->ClassName()), String(what)});
    if (FTokenizer)
      FTokenizer->Error(msg);
    else
      throw ESQLException(msg);
  };
  if (FetchOrLast) {
    if (d->SupportsReserved(srFirst))
      F.AddReserved(u"first");
    else if (d->SupportsReserved(srTop))
      F.AddReserved(u"top");
    else
      unsupported(u"FIRST or TOP");
    WriteValue(F, *FetchOrLast);
  }
  if (StartOrSkip) {
    if (d->SupportsReserved(srSkip))
      F.AddReserved(u"skip");
    else
      unsupported(u"SKIP");
    WriteValue(F, *StartOrSkip);
  }
  EndPos = F.Position();
}

void TSQLTopRowLimit::Assign(const TSQLRowLimit& Source) {
  if (!Source.StartOrSkip) {
    StartOrSkip.reset();
  } else if (Source.IsStart == IsStart) {
    StartOrSkip = std::make_unique<TSQLExpression>(this);
    StartOrSkip->Assign(*Source.StartOrSkip);
  } else {
    if (!IsPlainNumber(Source.StartOrSkip.get()))
      throw ESQLException(u"Offset is not simple number");
    SetSkip(Source.Skip());
  }
  if (!Source.FetchOrLast) {
    FetchOrLast.reset();
  } else if (Source.IsFetch == IsFetch) {
    FetchOrLast = std::make_unique<TSQLExpression>(this);
    FetchOrLast->Assign(*Source.FetchOrLast);
  } else {
    SetFetch(Source.Fetch());
  }
}

}  // namespace ht
