/*
 * Parses SQL function calls, writes them back as text and calculates them row by row.
 * TSQLDialect::ParseFunction looks a name up and builds either a node of the function's own class
 * or a TSQLFuncStatement around a function pointer, and the node then reads its arguments from the
 * shared tokenizer. An aggregate node holds the index of a slot in the query's TSQLAggContext,
 * where its running value is kept, so each Calc takes in one row and returns the result so far.
 * Parse sets source positions, which many AsString methods replace with positions in the generated
 * text.
 */
#include "sql/language/sql_functions.h"

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/language/sql_context.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_values.h"

namespace ht {

namespace sqlclass {
// These descriptors pair a class name with the factory that creates the node. A function entry
// refers to one through StatementClass, which ParseFunction passes to CreateSQLObject.
const TSQLClassInfo TSQLSumFunction{u"TSQLSumFunction", nullptr,
                                    &CreateSQLClass<ht::TSQLSumFunction>};
const TSQLClassInfo TSQLMaxFunction{u"TSQLMaxFunction", nullptr,
                                    &CreateSQLClass<ht::TSQLMaxFunction>};
const TSQLClassInfo TSQLMinFunction{u"TSQLMinFunction", nullptr,
                                    &CreateSQLClass<ht::TSQLMinFunction>};
const TSQLClassInfo TSQLAvgFunction{u"TSQLAvgFunction", nullptr,
                                    &CreateSQLClass<ht::TSQLAvgFunction>};
const TSQLClassInfo TSQLCountFunction{u"TSQLCountFunction", nullptr,
                                      &CreateSQLClass<ht::TSQLCountFunction>};
const TSQLClassInfo TSQLListAggStatement{u"TSQLListAggStatement", nullptr,
                                         &CreateSQLClass<ht::TSQLListAggStatement>};
const TSQLClassInfo TFirebirdListFunction{u"TFirebirdListFunction", nullptr,
                                          &CreateSQLClass<ht::TFirebirdListFunction>};
const TSQLClassInfo TSQLOverStatement{u"TSQLOverStatement", nullptr,
                                      &CreateSQLClass<ht::TSQLOverStatement>};
const TSQLClassInfo TSQLKeepStatement{u"TSQLKeepStatement", nullptr,
                                      &CreateSQLClass<ht::TSQLKeepStatement>};
const TSQLClassInfo TSQLWithinGroupStatement{u"TSQLWithinGroupStatement", nullptr,
                                             &CreateSQLClass<ht::TSQLWithinGroupStatement>};
const TSQLClassInfo TSQLFuncStatement{u"TSQLFuncStatement", nullptr,
                                      &CreateSQLClass<ht::TSQLFuncStatement>};
}  // namespace sqlclass

namespace {

// Needs the tokenizer to have classed the word as reserved. WordIs compares the spelling alone, so
// it also finds words that came through as ordinary names.
bool IsReserved(const TSQLToken& t, TSQLReservedType r) {
  return t.TokenType == stReserved && t.ReservedType == r;
}

bool WordIs(const TSQLToken& t, StringView w) {
  return SameTextAscii(t.Name, w);
}

// Reports through the tokenizer if the object has one and throws otherwise. Callers return
// straight after it, so no further text is written for the object.
void Unsupported(TSQLObject& o, const Char* what) {
  const String msg = Format(u"SQL dialect %s does not support %s",
                            {String(o.Dialect()->ClassName()), String(what)});
  if (o.Tokenizer())
    o.Tokenizer()->Error(msg);
  else
    throw ESQLException(msg);
}

// Parses an ORDER BY list for Owner at the current token.
std::unique_ptr<TSQLOrderByList> ParseOrder(TSQLTokenizer& T, TSQLObject* Owner) {
  auto o = std::make_unique<TSQLOrderByList>();
  o->Parse(T, Owner);
  return o;
}

// Adds plain pointers: the order list stays the owner and must outlive L. A missing list adds
// nothing.
void AddOrderExpressions(TSQLExpressionArray& L, TSQLOrderByList* O) {
  if (!O) return;
  for (auto& i : *O) L.push_back(i.get());
}

// After "ORDER": steps over BY and reads the list ("Column expected" at the end).
std::unique_ptr<TSQLOrderByList> ParseOrderAfterOrderWord(TSQLTokenizer& T, TSQLObject* Owner) {
  T.NextNonSpace();  // BY, not checked
  if (!T.NextNonSpaceEx(u"Column expected")) return nullptr;
  return ParseOrder(T, Owner);
}

// Throws instead of returning null, so callers can use the reference without a test.
TSQLAggContext& ContextOf(TSQLObject& Node, const String& Name) {
  TSQLAggContext* c = Node.AggContext();
  if (!c) throw ESQLException(Format(u"Aggregate %s is used outside of a query", {Name}));
  return *c;
}

}  // namespace

// --- arguments and contexts -------------------------------------------------------

TSQLExpression& TSQLFuncArgs::Expr(int32_t i) const {
  // A null entry counts as a missing argument. The message turns the 0-based index into a count:
  // index 1 on a call with one argument reports "at least 2 arguments".
  if (i < 0 || i >= Count() || !Args[size_t(i)])
    throw ESQLException(Format(u"Function %s expects at least %d arguments", {Name, i + 1}));
  return *Args[size_t(i)];
}

// Calculates the argument anew on every call, so a function that needs the value twice should keep
// it.
Variant TSQLFuncArgs::Value(int32_t i) const {
  Variant v;
  Expr(i).Calc(v);
  return v;
}

// Adding a slot can move the others, so a reference obtained from Slot must not be used after this
// call.
int32_t TSQLAggContext::GetIndex() {
  Values.emplace_back();
  return int32_t(Values.size()) - 1;
}

TSQLAggValue& TSQLAggContext::Slot(int32_t Index) {
  if (Index < 0) throw ESQLException(u"Aggregate slot is not allocated");
  // An index past the end grows the list: index 2 on an empty list leaves three slots. A node can
  // therefore keep its index when it meets a context with fewer slots.
  if (size_t(Index) >= Values.size()) Values.resize(size_t(Index) + 1);
  return Values[size_t(Index)];
}

// --- TSQLFuncStatement ----------------------------------------------------------------

void TSQLFuncStatement::Parse() {
  // Starts on the function name. With arguments it ends on the closing bracket, without stepping
  // over it; with no opening bracket it ends on the name again.
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  Name = T.Token.Name;
  StartPos = T.Token.StartPos;
  EndPos = T.Token.EndPos;
  Line = T.Line;
  // Finding out whether a bracket follows means reading ahead. The saved state undoes that step,
  // so the caller sees the token after the name as still unread.
  const TSQLTokenizerState saved = T.SaveState();
  if (!T.NextNonSpace() || T.Token.TokenType != stBracket) {
    T.RestoreState(saved);
    return;
  }
  do {
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    auto e = std::make_unique<TSQLExpression>(this);
    TSQLExpression& arg = *e;
    // The array takes ownership before the argument is parsed, so the node already belongs to the
    // tree if Parse throws. The reference stays good because moving the unique_ptr does not move
    // the expression.
    Expressions.push_back(std::move(e));
    arg.Parse();
  } while (!T.Empty && T.Token.TokenType == stComma);
  if (T.Empty || T.Token.TokenType != stCloseBr) {
    T.ExpectedButFound(u")");
    return;
  }
  EndPos = T.Token.StartPos;
}

// The name keeps its own spelling apart from the CaseFunctions setting. A call without arguments
// is written without brackets.
void TSQLFuncStatement::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  F.Add(TSQLFormatter::SetCase(Name, F.CaseFunctions));
  if (!Expressions.empty()) {
    F.Add(u"(");
    for (size_t i = 0; i < Expressions.size(); ++i) {
      if (i) F.AddComma();
      Expressions[i]->AsString(F);
    }
    F.Add(u")");
  }
  EndPos = F.Position();
}

void TSQLFuncStatement::AddAllExpressions(TSQLExpressionArray& List) {
  for (auto& e : Expressions) List.push_back(e.get());
}

TSQLExpressionArray TSQLFuncStatement::GetAllExpressions() {
  TSQLExpressionArray r;
  AddAllExpressions(r);
  return r;
}

// The arguments are handed over as expressions, not values, so Func decides which ones are
// calculated and when.
void TSQLFuncStatement::Calc(Variant& Res) {
  if (!Func) throw ESQLException(Format(u"Function %s is not implemented yet", {Name}));
  if (FIsAggregate) {
    // With no rows there is nothing to aggregate, so the result is null and Func is not called.
    const TSQLExecuteContext* c = ExecuteContext();
    if (c && c->NoRows) {
      Res = Variant::Null();
      return;
    }
  }
  FArgs.clear();  // keeps its storage: no allocation per row
  for (auto& e : Expressions) FArgs.push_back(e.get());
  TSQLFuncArgs a(Name, FArgs, ExecuteContext());
  Func(a, Res);
}

// --- aggregates -----------------------------------------------------------------------------

void TSQLAggFunction::Parse() {
  // Starts on the first token inside the brackets, because ParseFunction has already stepped over
  // the opening one. The token that ends the argument stays current and is not checked here.
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Line;
  Value = std::make_unique<TSQLExpression>(this);
  Value->Parse();
  // When the source runs out there is no token to take a position from, so the end of the source
  // text is used.
  EndPos = T.Empty ? int32_t(T.SourceString.size()) : T.Token.StartPos;
}

void TSQLAggFunction::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  // Name already contains the opening bracket, as in "max(", which is why only the closing one is
  // added below. A subclass has to set it before calling this method.
  F.Add(Name);
  if (Value && Value->Node) Value->AsString(F);
  F.Add(u")");
  EndPos = F.Position();
}

// The whole node is answered for by its argument; the base class is asked only when there is none.
TSQLObject* TSQLAggFunction::GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) {
  if (Value) return Value->GetSQLObjectAt(SourcePos, Section);
  return TSQLStatement::GetSQLObjectAt(SourcePos, Section);
}

TSQLExpressionArray TSQLAggFunction::GetAllExpressions() {
  TSQLExpressionArray r;
  if (Value) r.push_back(Value.get());
  return r;
}

TFieldType TSQLAggFunction::DataType() {
  return Value && Value->Node ? Value->DataType() : ftUnknown;
}

// Takes a slot on first use and finds the same one on later rows through AggIndex. Throws when the
// node has no aggregate context.
TSQLAggValue& TSQLAggFunction::Slot() {
  TSQLAggContext& c = ContextOf(*this, Name);
  if (AggIndex < 0) AggIndex = c.GetIndex();
  return c.Slot(AggIndex);
}

bool TSQLAggFunction::OverNoRows() const {
  const TSQLExecuteContext* c = ExecuteContext();
  return c && c->NoRows;
}

void TSQLAggFunction::EvalValue(Variant& Res) {
  if (Value)
    Value->Calc(Res);
  else
    Res = Variant::Null();
}

void TSQLMaxFunction::AsString(TSQLFormatter& F) {
  Name = u"max(";
  TSQLAggFunction::AsString(F);
}

void TSQLMinFunction::AsString(TSQLFormatter& F) {
  Name = u"min(";
  TSQLAggFunction::AsString(F);
}

// The aggregates take their slot before they evaluate their argument and look it
// up again after: an aggregate inside the argument may take a slot of its own,
// which can move the slots of the context.

void TSQLMaxFunction::Calc(Variant& Res) {
  if (OverNoRows()) {
    Res = Variant::Null();
    return;
  }
  // Must be read before Slot(), which sets AggIndex and would make every row look like a later
  // one.
  const bool first = AggIndex < 0;
  Slot();
  if (first) {
    // The first value is stored whatever it is, even null; a later value that is not null then
    // replaces a null.
    EvalValue(Res);
    Slot().Value = Res;
    return;
  }
  EvalValue(v);
  TSQLAggValue& s = Slot();
  // Nulls never replace a held value, and Better decides between two real ones. If it prefers the
  // larger, the rows 3, null, 5 give 3, 3, 5. The test on s.Value also lets a slot that holds
  // nothing yet take the value.
  if (!v.IsEmptyOrNull() && (s.Value.IsEmptyOrNull() || Better(v, s.Value))) s.Value = v;
  Res = s.Value;
}

void TSQLSumFunction::AsString(TSQLFormatter& F) {
  Name = u"sum(";
  TSQLAggFunction::AsString(F);
}

TFieldType TSQLSumFunction::DataType() {
  // Without an argument the type is float, the type in which Calc adds up, where the base class
  // would answer unknown.
  return Value && Value->Node ? Value->DataType() : ftFloat;
}

// Adds the row's value to the slot and returns the sum so far: rows 4 and 8 give 4, then 12.
void TSQLSumFunction::Calc(Variant& Res) {
  if (OverNoRows()) {
    Res = Variant::Null();
    return;
  }
  Slot();
  EvalValue(v);
  TSQLAggValue& s = Slot();
  s.FloatValue += SQLVarToFloat(v);
  Res = s.FloatValue;
}

void TSQLAvgFunction::AsString(TSQLFormatter& F) {
  Name = u"avg(";
  TSQLAggFunction::AsString(F);
}

void TSQLAvgFunction::Calc(Variant& Res) {
  if (OverNoRows()) {
    Res = Variant::Null();
    return;
  }
  Slot();
  EvalValue(v);
  TSQLAggValue& s = Slot();
  // Raised before the division, so the divisor is at least 1 on the first row. Rows 4 and 8 give 4
  // / 1 = 4, then 12 / 2 = 6.
  ++s.Count;
  s.FloatValue += SQLVarToFloat(v);
  Res = s.FloatValue / s.Count;
}

void TSQLCountFunction::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Line;
  Name = u"count(";
  // Compared by spelling, so DISTINCT is found whether or not the tokenizer treats it as a
  // reserved word.
  IsDistinct = !T.Empty && WordIs(T.Token, u"distinct");
  if (IsDistinct && !T.NextNonSpaceEx(u"Expression expected")) return;
  Value = std::make_unique<TSQLExpression>(this);
  Value->Parse();
  EndPos = T.Empty ? int32_t(T.SourceString.size()) : T.Token.StartPos;
  if (Value->Node) {
    // The asterisk is recognised by writing the argument into a separate formatter and comparing
    // the text, so nothing reaches the caller's output.
    TSQLFormatter f;
    Value->AsString(f);
    IsAsterisk = f.AsString() == u"*";
  }
}

void TSQLCountFunction::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  F.Add(u"count(");
  if (IsDistinct) F.Add(u"distinct ");
  if (Value && Value->Node) Value->AsString(F);
  F.Add(u")");
  EndPos = F.Position();
}

void TSQLCountFunction::Calc(Variant& Res) {
  if (OverNoRows()) {
    // Counting no rows gives 0, where the other aggregates here give null.
    Res = int32_t(0);
    return;
  }
  Slot();
  if (IsDistinct) {
    EvalValue(Res);
    TSQLAggValue& s = Slot();
    // The set is created even when the value is null, because its size is read below. Values are
    // compared by their text, so the rows a, b, null, a give 1, 2, 2, 2.
    if (!s.Obj) s.Obj = std::make_unique<std::unordered_set<String>>();
    if (!Res.IsEmptyOrNull()) s.Obj->insert(Res.AsString());
    Res = int32_t(s.Obj->size());
    return;
  }
  // For count(*) the argument is not calculated and each row counts, nulls included. Otherwise
  // only values that are not null count.
  bool counts = IsAsterisk;
  if (!counts) {
    EvalValue(Res);
    counts = !Res.IsEmptyOrNull();
  }
  TSQLAggValue& s = Slot();
  if (counts) ++s.Count;
  Res = s.Count;
}

// --- list aggregates -------------------------------------------------------------------

void TSQLListStatement::Calc(Variant& Res) {
  // Builds the joined text in the slot, skipping nulls. The slot is looked up anew after each
  // calculation, since a nested aggregate may have moved it. Without a Delimiter, the distinct
  // rows a, b, a give "a", "a,b", "a,b".
  if (const TSQLExecuteContext* c = ExecuteContext(); c && c->NoRows) {
    Res = Variant::Null();
    return;
  }
  TSQLAggContext& c = ContextOf(*this, u"LIST");
  if (AggIndex < 0) AggIndex = c.GetIndex();
  if (Value)
    Value->Calc(Res);
  else
    Res = Variant::Null();
  if (!Res.IsEmptyOrNull()) {
    // Copied out now because Res is reused below for calculating the delimiter.
    const String t = Res.AsString();
    if (c.Slot(AggIndex).Count != 0) {
      // In this class Count is not a number of rows. Zero means that nothing has been stored; with
      // IsDistinct it is the 1-based number of the slot's set in Lists, and otherwise it is just
      // 1.
      const int32_t list = c.Slot(AggIndex).Count;
      if (IsDistinct && size_t(list) <= Lists.size()) {
        auto& seen = Lists[size_t(list - 1)];
        if (seen.count(t)) {
          // The text is already in the list, so the row leaves the joined value unchanged.
          Res = c.Slot(AggIndex).Value;
          return;
        }
        seen.insert(t);
      }
      String d = u",";
      if (Delimiter) {
        // The delimiter is an expression and is calculated for each appended value, so it may
        // differ from row to row.
        Delimiter->Calc(Res);
        d = SQLVarToStr(Res);
      }
      TSQLAggValue& s = c.Slot(AggIndex);
      s.Value = SQLVarToStr(s.Value) + d + t;
    } else {
      TSQLAggValue& s = c.Slot(AggIndex);
      if (IsDistinct) {
        Lists.emplace_back();
        // The size after adding is the 1-based number of the new set: the first slot gets 1 and
        // finds its set at Lists[0]. Each slot needs its own set so that one group's values do not
        // hide another's.
        s.Count = int32_t(Lists.size());
        Lists.back().insert(t);
      } else {
        s.Count = 1;
      }
      s.Value = t;
    }
  }
  Res = c.Slot(AggIndex).Value;
}

// Reads the forms of several dialects: a delimiter after a comma, ORDER BY inside the brackets and
// a SEPARATOR clause. Each is optional, but they must come in this order, and a SEPARATOR replaces
// a delimiter given after a comma.
void TSQLListAggStatement::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AggIndex = -1;
  StartPos = T.Token.StartPos;
  Line = T.Line;
  if (!T.Empty && WordIs(T.Token, u"distinct")) {
    IsDistinct = true;
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
  }
  Value = std::make_unique<TSQLExpression>(this);
  Value->Parse();
  if (!T.Empty && T.Token.TokenType == stComma) {
    if (!T.NextNonSpaceEx(u"Delimiter expected")) return;
    Delimiter = std::make_unique<TSQLExpression>(this);
    Delimiter->Parse();
  }
  if (!T.Empty && IsReserved(T.Token, srOrder)) {
    Order = ParseOrderAfterOrderWord(T, this);
    if (!Order) return;
  }
  if (!T.Empty && WordIs(T.Token, u"separator")) {
    if (!T.NextNonSpaceEx(u"Delimiter expected")) return;
    Delimiter = std::make_unique<TSQLExpression>(this);
    Delimiter->Parse();
  }
  if (T.Empty || T.Token.TokenType != stCloseBr) {
    T.ExpectedButFound(u")");
    return;
  }
  // Where the dialect has LISTAGG, WITHIN GROUP (ORDER BY ...) must follow the closing bracket,
  // and its list replaces one read inside the brackets. The method then ends on the second closing
  // bracket instead of the first.
  if (Dialect()->HasFunction(u"LISTAGG")) {
    if (!T.NextNonSpaceEx(u"WITHIN expected")) return;
    if (!IsReserved(T.Token, srWithin)) return T.ExpectedButFound(u"WITHIN");
    if (!T.NextNonSpaceEx(u"GROUP expected")) return;
    if (!IsReserved(T.Token, srGroup)) return T.ExpectedButFound(u"GROUP");
    if (!T.NextNonSpaceEx(u"( expected")) return;
    if (T.Token.TokenType != stBracket) return T.ExpectedButFound(u"(");
    if (!T.NextNonSpaceEx(u"ORDER BY expected")) return;
    if (!IsReserved(T.Token, srOrder)) return T.ExpectedButFound(u"ORDER BY");
    Order = ParseOrderAfterOrderWord(T, this);
    if (!Order) return;
    if (T.Empty || T.Token.TokenType != stCloseBr) return T.ExpectedButFound(u")");
  }
  EndPos = T.Token.StartPos;
}

void TSQLListAggStatement::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  // The name comes from the dialect and not from the source text. The first supported one of
  // LISTAGG, STRING_AGG, LIST and GROUP_CONCAT wins, so a dialect with both of the first two gets
  // LISTAGG.
  TSQLDialectClass d = Dialect();
  const bool listagg = d->HasFunction(u"LISTAGG"), stringAgg = d->HasFunction(u"STRING_AGG"),
             list = d->HasFunction(u"LIST"), groupConcat = d->HasFunction(u"GROUP_CONCAT");
  if (listagg)
    F.Add(u"LISTAGG(");
  else if (stringAgg)
    F.Add(u"STRING_AGG(");
  else if (list)
    F.Add(u"LIST(");
  else if (groupConcat)
    F.Add(u"GROUP_CONCAT(");
  else
    return Unsupported(*this, u"LISTAGG/LIST/STRING_AGG");
  if (IsDistinct) F.Add(u"distinct ");
  if (Value) Value->AsString(F);
  // GROUP_CONCAT wants its ORDER BY before SEPARATOR, the same order in which Parse reads them, so
  // it is written ahead of the delimiter.
  if (Order && groupConcat && !listagg && !stringAgg && !list) Order->AsString(F);
  if (Delimiter) {
    if (groupConcat && !listagg && !stringAgg && !list)
      F.AddReserved(u"SEPARATOR");
    else
      F.Add(u", ");
    Delimiter->AsString(F);
  }
  const bool within = d->SupportsReserved(srWithin);
  if (Order && !within && !groupConcat) Order->AsString(F);
  F.Add(u")");
  // Dialects that know WITHIN take the order list after the closing bracket, in a clause of its
  // own.
  if (Order && within) {
    F.AddReserved(u"WITHIN GROUP");
    F.Add(u"(");
    Order->AsString(F);
    F.Add(u")");
  } else if (listagg && Value) {
    // LISTAGG needs this clause even if the tree has no order list, so the aggregated value itself
    // becomes the sort key: LISTAGG(a, ',') is followed by WITHIN GROUP (order by a).
    F.AddReserved(u"WITHIN GROUP");
    F.Add(u"(");
    F.AddReserved(u"order by");
    Value->AsString(F);
    F.Add(u")");
  }
  EndPos = F.Position();
}

// Returns the order expressions first, then the value and the delimiter. The pointers remain owned
// by this node.
TSQLExpressionArray TSQLListAggStatement::GetAllExpressions() {
  TSQLExpressionArray r;
  AddOrderExpressions(r, Order.get());
  if (Value) r.push_back(Value.get());
  if (Delimiter) r.push_back(Delimiter.get());
  return r;
}

void TFirebirdListFunction::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AggIndex = -1;
  Value = std::make_unique<TSQLExpression>(this);
  if (!T.Empty && (IsReserved(T.Token, srDistinct) || IsReserved(T.Token, srAll))) {
    // The word is kept as it was written so that AsString can repeat it, ALL included. Only
    // DISTINCT changes the calculation, through IsDistinct.
    Distinct = T.Token.Name;
    IsDistinct = WordIs(T.Token, u"distinct");
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
  }
  Value->Parse();
  if (!T.Empty && T.Token.TokenType == stComma) {
    Delimiter = std::make_unique<TSQLExpression>(this);
    if (!T.NextNonSpaceEx(u"Delimiter expected")) return;
    Delimiter->Parse();
  }
  // The closing bracket is checked but stays the current token.
  if (T.Empty || T.Token.TokenType != stCloseBr) T.ExpectedButFound(u")");
}

void TFirebirdListFunction::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  F.Add(u"LIST(");
  if (!Distinct.empty()) F.Add(Distinct + u" ");
  if (Value) Value->AsString(F);
  if (Delimiter) {
    F.Add(u", ");
    Delimiter->AsString(F);
  }
  F.Add(u")");
}

TSQLExpressionArray TFirebirdListFunction::GetAllExpressions() {
  TSQLExpressionArray r;
  AddAllExpressions(r);
  return r;
}

void TFirebirdListFunction::AddAllExpressions(TSQLExpressionArray& List) {
  if (Value) List.push_back(Value.get());
  if (Delimiter) List.push_back(Delimiter.get());
}

// --- KEEP, OVER, WITHIN GROUP -------------------------------------------------------------

void TSQLKeepStatement::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  if (!T.NextNonSpaceEx(u"( expected")) return;
  if (T.Token.TokenType != stBracket) return T.ExpectedButFound(u"(");
  T.NextNonSpace();
  if (T.Empty || !WordIs(T.Token, u"dense_rank")) return T.ExpectedButFound(u"DENSE_RANK");
  if (!T.NextNonSpaceEx(u"FIRST or LAST expected")) return;
  // FIRST and LAST are accepted both as reserved words and as plain names, so the clause does not
  // depend on how the tokenizer classes them.
  if (IsReserved(T.Token, srFirst) || WordIs(T.Token, u"first"))
    First = true;
  else if (IsReserved(T.Token, srLast) || WordIs(T.Token, u"last"))
    First = false;
  else
    return T.ExpectedButFound(u"FIRST | LAST");
  if (!T.NextNonSpaceEx(u"ORDER BY expected")) return;
  if (!IsReserved(T.Token, srOrder)) return T.ExpectedButFound(u"ORDER BY");
  Order = ParseOrderAfterOrderWord(T, this);
  if (!Order) return;
  if (T.Empty || T.Token.TokenType != stCloseBr) return T.ExpectedButFound(u")");
  EndPos = T.Token.StartPos;
}

void TSQLKeepStatement::AsString(TSQLFormatter& F) {
  if (!Dialect()->SupportsReserved(srKeep)) return Unsupported(*this, u"KEEP/DENSE RANK");
  F.AddReserved(u"keep");
  // Written with Add, so dense_rank stays in lower case whatever CaseReserved says. The next
  // AddReserved supplies the blank after it.
  F.Add(u"(dense_rank");
  F.AddReserved(First ? u"first" : u"last");
  if (Order) {
    F.AddReserved(u"order by");
    // The words "order by" are written here, so the list is asked for its items only. Methods that
    // call AsString on the list do not write the words themselves.
    Order->ItemsAsString(F);
  }
  F.Add(u")");
}

TSQLExpressionArray TSQLKeepStatement::GetAllExpressions() {
  TSQLExpressionArray r;
  AddOrderExpressions(r, Order.get());
  return r;
}

void TSQLKeepStatement::AddAllExpressions(TSQLExpressionArray& List) {
  AddOrderExpressions(List, Order.get());
}

// Starts on the word before the opening bracket. PARTITION BY and ORDER BY are both optional, so
// an empty pair of brackets is accepted.
void TSQLOverStatement::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  if (!T.NextNonSpaceEx(u"( expected")) return;
  if (T.Token.TokenType != stBracket) return T.ExpectedButFound(u"(");
  T.NextNonSpace();
  if (!T.Empty && WordIs(T.Token, u"partition")) {
    if (!T.NextNonSpaceEx(u"BY expected")) return;
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Partition = std::make_unique<TSQLExpressions>();
    Partition->StartPos = T.Token.StartPos;
    // Collects expressions up to the closing bracket or a reserved word such as ORDER, which is
    // left for the code below. Running out of source also ends the loop, and the missing bracket
    // is reported after it.
    while (!T.Empty) {
      const TSQLToken& tok = T.Token;
      if (tok.TokenType == stComma) {
        T.NextNonSpace();
        continue;
      }
      if (tok.TokenType == stCloseBr) {
        Partition->EndPos = tok.StartPos - 1;
        break;
      }
      // CASE, CAST and EXISTS are reserved words that can begin an expression, so they must not
      // end the list.
      if (tok.TokenType == stReserved && tok.ReservedType != srCase && tok.ReservedType != srCast &&
          tok.ReservedType != srExists)
        break;
      if (tok.TokenType == stOperation || tok.TokenType == stBool || tok.TokenType == stBoolOp) {
        T.ErrorFmt(u"Expression expected but %s found", {tok.Name});
        return;
      }
      TSQLExpression& e = Partition->Add(std::make_unique<TSQLExpression>(this));
      // An expression that consumes nothing would leave the same token current and the loop would
      // never end. Comparing start positions turns that case into an error.
      const int32_t before = T.Token.StartPos;
      e.Parse();
      if (!T.Empty && T.Token.StartPos == before) {
        T.ErrorFmt(u"Expression expected but %s found", {T.Token.Name});
        return;
      }
    }
  }
  if (!T.Empty && IsReserved(T.Token, srOrder)) {
    Order = ParseOrderAfterOrderWord(T, this);
    if (!Order) return;
  }
  if (T.Empty || T.Token.TokenType != stCloseBr) return T.ExpectedButFound(u")");
  EndPos = T.Token.StartPos;
}

// Both parts are left out when absent, which gives "over ()" with the keyword in the CaseReserved
// case.
void TSQLOverStatement::AsString(TSQLFormatter& F) {
  F.AddReserved(u"over");
  F.Add(u"(");
  if (Partition) {
    F.AddReserved(u"partition by");
    for (int32_t i = 0; i < Partition->Count(); ++i) {
      if (i) F.AddComma();
      (*Partition)[i].AsString(F);
    }
  }
  if (Order) {
    F.AddReserved(u"order by");
    Order->ItemsAsString(F);
  }
  F.Add(u")");
}

TSQLExpressionArray TSQLOverStatement::GetAllExpressions() {
  TSQLExpressionArray r;
  AddAllExpressions(r);
  return r;
}

// Partition expressions come before the order expressions. GetAllExpressions relies on this
// method, so the order is the same in both.
void TSQLOverStatement::AddAllExpressions(TSQLExpressionArray& List) {
  if (Partition)
    for (auto& e : *Partition) List.push_back(e.get());
  AddOrderExpressions(List, Order.get());
}

// Starts on the word before GROUP and ends on the closing bracket. ORDER BY is required.
// TSQLListAggStatement reads the same clause itself and does not use this class.
void TSQLWithinGroupStatement::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  if (!T.NextNonSpaceEx(u"GROUP expected")) return;
  if (!IsReserved(T.Token, srGroup)) return T.ExpectedButFound(u"GROUP");
  if (!T.NextNonSpaceEx(u"( expected")) return;
  if (T.Token.TokenType != stBracket) return T.ExpectedButFound(u"(");
  if (!T.NextNonSpaceEx(u"ORDER BY expected")) return;
  if (!IsReserved(T.Token, srOrder)) return T.ExpectedButFound(u"ORDER BY");
  Order = ParseOrderAfterOrderWord(T, this);
  if (!Order) return;
  if (T.Empty || T.Token.TokenType != stCloseBr) return T.ExpectedButFound(u")");
  EndPos = T.Token.StartPos;
}

void TSQLWithinGroupStatement::AsString(TSQLFormatter& F) {
  if (!Dialect()->SupportsReserved(srWithin)) return Unsupported(*this, u"WITHIN GROUP");
  F.AddReserved(u"within");
  F.AddReserved(u"group");
  F.Add(u"(");
  // No "order by" is written before this call: the list's own AsString is used here, not
  // ItemsAsString as in the OVER and KEEP clauses.
  if (Order) Order->AsString(F);
  F.Add(u")");
}

TSQLExpressionArray TSQLWithinGroupStatement::GetAllExpressions() {
  TSQLExpressionArray r;
  AddOrderExpressions(r, Order.get());
  return r;
}

void TSQLWithinGroupStatement::AddAllExpressions(TSQLExpressionArray& List) {
  AddOrderExpressions(List, Order.get());
}

// --- TSQLDialect: function calls ---------------------------------------------------

namespace {

// Within a SELECT statement, or in a clause of a SELECT query (its ORDER BY).
bool InSelectQuery(const TSQLObject& O) {
  if (O.SelectStatement()) return true;
  // The walk begins with O itself and climbs through the parents, so any enclosing select query is
  // enough.
  for (const TSQLObject* o = &O; o; o = o->Parent())
    if (auto* st = dynamic_cast<const TSQLStatement*>(o); st && st->IsSelectQuery()) return true;
  return false;
}

}  // namespace

// Returns false without moving the tokenizer when the name is unknown or has nothing to run, so
// the caller can still read it as something else. On true, ST owns the new node. Functions with
// their own class are handled first and skip the pending and select-query checks below.
bool TSQLDialect::ParseFunction(TSQLObject* AOwner, std::unique_ptr<TSQLStatement>& ST) const {
  TSQLTokenizer& T = *AOwner->Tokenizer();
  const TSQLFunction* f = FindFunction(T.Token.Name);
  if (!f) return false;
  if (f->StatementClass) {
    std::unique_ptr<TSQLObject> obj = CreateSQLObject(*f->StatementClass, AOwner, f->Name);
    auto* st = dynamic_cast<TSQLStatement*>(obj.get());
    if (!st)
      throw ESQLException(Format(u"%s is not a statement", {String(f->StatementClass->ClassName)}));
    // Ownership moves only after the cast has succeeded; until then obj frees the object if the
    // exception is thrown.
    obj.release();
    ST.reset(st);
    // The node's Parse starts on the first token inside the brackets. Without a bracket it is not
    // called, and the tokenizer stays on the token after the name, whereas TSQLFuncStatement goes
    // back to the name.
    if (T.NextNonSpace() && T.Token.TokenType == stBracket) {
      T.NextNonSpace();
      ST->Parse();
    }
    return true;
  }
  // Checked before Func so that a function known but still pending gives a clear message instead
  // of being taken for an unknown name.
  if (f->Pending()) throw ESQLException(Format(u"Function %s is not implemented yet", {f->Name}));
  if (!f->Func) return false;
  if (!InSelectQuery(*AOwner)) throw ESQLException(u"Cannot use function in non-select query");
  auto st = std::make_unique<TSQLFuncStatement>(AOwner);
  st->Func = f->Func;
  st->ResultType = f->ResultType;
  st->FIsAggregate = f->IsAggregate;
  // The reference is taken before the move, since st is null afterwards. ST owns the node before
  // Parse runs, so a partly read call is already in the caller's hands if parsing throws.
  TSQLFuncStatement& call = *st;
  ST = std::move(st);
  call.Parse();
  return true;
}

}  // namespace ht
