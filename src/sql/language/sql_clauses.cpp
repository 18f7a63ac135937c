/*
 * Parses the select columns, the ORDER BY items and the row limit at the end of a query, and
 * writes them back as SQL text. A Parse method starts at the tokenizer's current token and leaves
 * the token that ends its clause for the caller; StartPos and EndPos record the stretch covered.
 * ORDER BY items are matched to select columns by position or by text. The row limit is written in
 * the form the dialect supports, whatever form it was read from, and for ROWNUM dialects this
 * changes the WHERE clause of the root statement instead of adding text.
 */
#include "sql/language/sql_clauses.h"

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/language/sql_dialect.h"

namespace ht {

namespace sqlclass {
// The ht:: is needed: inside sqlclass the plain name means this variable and hides the class.
const TSQLClassInfo TSQLBottomRowLimit{u"TSQLBottomRowLimit", nullptr,
                                       &CreateSQLClass<ht::TSQLBottomRowLimit>};
}  // namespace sqlclass

namespace {

bool IsReserved(const TSQLToken& t, TSQLReservedType r) {
  return t.TokenType == stReserved && t.ReservedType == r;
}

bool WordIs(const TSQLToken& t, StringView w) {
  return SameTextAscii(t.Name, w);
}

// Token kinds that begin a select-list column.
bool BeginsColumn(const TSQLToken& t) {
  switch (t.TokenType) {
    case stOperation:
    case stParam:
    case stConst:
    case stVar:
    case stStr:
    case stNum:
    case stInt:
    case stBracket:
    case stFunc:
    case stBoolValue:
    case stTemplate:
      return true;
    case stReserved:
      return t.ReservedType == srCase || t.ReservedType == srCast;
    default:
      return false;
  }
}

// Token kinds that begin an ORDER BY item.
bool BeginsOrderItem(const TSQLToken& t) {
  // Of the operators only a sign starts an item ("order by -price").
  if (t.TokenType == stOperation) return t.Name == u"-" || t.Name == u"+";
  if (t.TokenType == stReserved)
    return t.ReservedType == srCase || t.ReservedType == srCast || t.ReservedType == srExists;
  return BeginsColumn(t);
}

// Removes the quotes everywhere, not only at the ends: "t"."id" becomes t.id, so GetColumnIndex
// can compare quoted names with unquoted ones.
String WithoutQuotes(String s) {
  String r;
  for (Char c : s)
    if (c != u'"') r += c;
  return r;
}

bool IsNumber(const TSQLExpression* e) {
  return e && e->Kind() == seNumber;
}

// Call this only where IsNumber holds. The result has 32 bits, so callers widen it to int64_t
// before they calculate, as a sum of two could overflow.
int32_t NumberOf(const TSQLExpression& e) {
  return Variant(e.SimpleValue()).AsInteger();
}

}  // namespace

// --- TSQLColumns -------------------------------------------------------------------

void TSQLColumns::Parse(TSQLObject* Owner) {
  TSQLTokenizer& T = *Owner->Tokenizer();
  StartPos = T.Token.StartPos;
  if (T.Empty || !BeginsColumn(T.Token)) {
    T.ErrorFmt(u"Column expected but %s found", {T.Token.Name});
    return;
  }
  // True at the start and after a comma, false after a column. It decides which error fits: a
  // second comma in a row gives "Column expected", a column that follows another without a comma
  // gives "Comma expected".
  bool expectColumn = true;
  int32_t lastEnd = T.Token.EndPos;
  while (!T.Empty) {
    // tok refers to the tokenizer's current token, so after col.Parse or NextNonSpace it shows the
    // next one. Whatever is needed from it must be read first, which is why lastEnd is set before
    // the step past the comma.
    const TSQLToken& tok = T.Token;
    if (BeginsColumn(tok)) {
      if (!expectColumn) {
        T.ErrorFmt(u"Comma expected but %s found", {tok.Name});
        return;
      }
      auto c = std::make_unique<TSQLColumn>(Owner);
      TSQLColumn& col = Add(std::move(c));
      col.Parse();
      lastEnd = col.EndPos;
      expectColumn = false;
      continue;
    }
    if (tok.TokenType == stComma) {
      if (expectColumn) {
        T.ErrorFmt(u"Column expected but %s found", {tok.Name});
        return;
      }
      lastEnd = tok.EndPos;
      T.NextNonSpace();
      expectColumn = true;
      continue;
    }
    if (tok.TokenType == stReserved) {
      if (expectColumn) {
        T.ErrorFmt(u"Column expected but %s found", {tok.Name});
        return;
      }
      // A reserved word other than CASE or CAST ends the list and stays the current token for the
      // caller.
      break;
    }
    if (tok.TokenType == stCloseBr) {
      if (expectColumn) {
        T.ErrorFmt(u"Column expected but %s found", {tok.Name});
        return;
      }
      EndPos = tok.StartPos - 1;
      // The bracket closes a query that has no FROM; a dialect that requires one reports the error
      // here.
      if (Owner->Dialect()->FromRequired()) T.ErrorFmt(u"Column expected but %s found", {tok.Name});
      return;
    }
    T.ErrorFmt(u"Column expected but %s found", {tok.Name});
    return;
  }
  // The list reaches up to the next token, blanks included; at the end of the text the last column
  // or comma sets the end.
  EndPos = T.Empty ? lastEnd : T.Token.StartPos - 1;
}

void TSQLColumns::AsString(TSQLFormatter& F) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (F.LineFeedField.contains(slfBefore)) F.AddLineBreak();
    (*this)[i].AsString(F);
    if (i + 1 < Count()) F.AddComma();
    if (F.LineFeedField.contains(slfAfter)) F.AddLineBreak();
  }
}

// A column with an alias is found by the alias alone: price AS p answers to p but not to price.
// The first match wins, and the list keeps ownership of the column returned.
TSQLColumn* TSQLColumns::FindColumnbyAlias(const String& Alias) const {
  for (const auto& c : FItems) {
    if (!c->Alias.empty() ? SameSQLName(c->Alias, Alias) : SameSQLName(c->ColumnName(), Alias))
      return c.get();
  }
  return nullptr;
}

bool TSQLColumns::HasAggregateColumns() const {
  for (const auto& c : FItems)
    if (c->IsAggregate()) return true;
  return false;
}

// This is not the opposite of HasAggregateColumns: a column for which both IsAggregate and
// IsCorrelated are false counts in neither.
bool TSQLColumns::HasNonAggregateColumns() const {
  for (const auto& c : FItems)
    if (!c->IsAggregate() && c->IsCorrelated()) return true;
  return false;
}

bool TSQLColumns::HasAsteriskColumn() const {
  for (const auto& c : FItems)
    if (c->IsAsterisk()) return true;
  return false;
}

bool TSQLColumns::HasField(const String& TableName, const String& FieldName) const {
  for (const auto& c : FItems)
    if (c->HasField(TableName, FieldName)) return true;
  return false;
}

// Adds to L without clearing it here, so a caller can collect from several clauses.
void TSQLColumns::GetAllUsedFields(std::vector<String>& L) const {
  for (const auto& c : FItems) c->GetAllUsedFields(L);
}

void TSQLColumns::GetAllParams(TSQLParams& L) const {
  for (const auto& c : FItems) c->GetAllParams(L);
}

// --- ORDER BY ------------------------------------------------------------------------

void TSQLOrderBy::AsString(TSQLFormatter& F) {
  TSQLExpression::AsString(F);
  // DESC has to come before NULLS FIRST or NULLS LAST in SQL; ascending order is the default and
  // is not written.
  if (Desc) F.AddReserved(u"desc");
  if (Nulls == soNullsFirst) F.AddReserved(u"nulls first");
  if (Nulls == soNullsLast) F.AddReserved(u"nulls last");
  // AddReserved leaves a blank after the word.
  EndPos = F.Position();
}

int32_t TSQLOrderBy::GetColumnIndex() {
  TSQLColumns* cols = SelectColumns();
  if (!cols) return -1;
  // A lone number is a 1-based column position: with three columns, "order by 2" gives index 1 and
  // "order by 4" gives -1. The range is checked in 64 bits before the cast, so a huge number
  // cannot wrap into a valid index.
  if (Items.size() == 1 && Items[0].Kind == nkNumber) {
    int64_t i;
    if (!TryStrToInt64(Items[0].Name, i)) return -1;
    return i >= 1 && i <= cols->Count() ? int32_t(i - 1) : -1;
  }
  if (!Node) return -1;
  TSQLFormatter f;
  Node->AsInfixString(f, Dialect());
  // Other items are compared as text, without quotes and ignoring ASCII case, with the short and
  // the full name of each column; the first fit wins. The tests for an empty name keep a nameless
  // column from matching an empty text.
  const String text = WithoutQuotes(f.AsString());
  for (int32_t i = 0; i < cols->Count(); ++i) {
    TSQLColumn& c = (*cols)[i];
    if (SameTextAscii(WithoutQuotes(c.FieldName()), text) && !c.FieldName().empty()) return i;
    if (SameTextAscii(WithoutQuotes(c.FullFieldName()), text) && !c.FullFieldName().empty())
      return i;
  }
  return -1;
}

TSQLColumn* TSQLOrderBy::Column() {
  const int32_t i = GetColumnIndex();
  // An index of 0 or more implies that SelectColumns is not null, since GetColumnIndex gives -1
  // without columns.
  return i < 0 ? nullptr : &(*SelectColumns())[i];
}

String TSQLOrderBy::ColumnName() {
  if (TSQLColumn* c = Column()) return c->ColumnName();
  String s = ToString();
  // When no column fits, the item's own text is cut behind its first dot: t.price gives price.
  const size_t dot = s.find(u'.');
  return dot == String::npos ? s : s.substr(dot + 1);
}

void TSQLOrderByList::Parse(TSQLTokenizer& T, TSQLObject* Owner) {
  StartPos = T.Token.StartPos;
  bool expectItem = true;
  while (!T.Empty) {
    const TSQLToken& tok = T.Token;
    if (BeginsOrderItem(tok)) {
      // Items are separated by commas: a word right after an item is not a new one.
      if (!expectItem && !T.TolerantMode) {
        T.ErrorFmt(u"Comma expected but %s found", {tok.Name});
        return;
      }
      expectItem = false;
      TSQLOrderBy& item = Add(std::make_unique<TSQLOrderBy>(Owner));
      item.Parse();
      EndPos = item.EndPos;
      // DESC is taken right after its item, while NULLS is a separate branch of the loop that
      // changes the last item added. In "a desc nulls last" both therefore apply to a.
      if (!T.Empty && IsReserved(T.Token, srDesc)) {
        item.Desc = true;
        EndPos = T.Token.EndPos;
        T.NextNonSpace();
      }
      continue;
    }
    if (tok.TokenType == stComma) {
      T.NextNonSpace();
      expectItem = true;
      continue;
    }
    if (IsReserved(tok, srNulls)) {
      if (Count() == 0) {
        T.Error(u"Column required before NULLS");
        return;
      }
      if (!T.NextNonSpaceEx(u"Column required before NULLS")) return;
      if (WordIs(T.Token, u"first"))
        FItems.back()->Nulls = soNullsFirst;
      else if (WordIs(T.Token, u"last"))
        FItems.back()->Nulls = soNullsLast;
      else {
        T.ErrorFmt(u"'%s' expected but '%s' found", {String(u"FIRST | LAST"), T.Token.Name});
        return;
      }
      EndPos = T.Token.EndPos;
      T.NextNonSpace();
      continue;
    }
    if (tok.TokenType == stCloseBr) {
      EndPos = tok.StartPos - 1;
      return;
    }
    // The word belongs to the next clause and is left for the caller; EndPos stays at the last
    // item or its DESC or NULLS suffix.
    if (tok.TokenType == stReserved) return;
    T.ErrorFmt(u"Column expected but %s found", {tok.Name});
    return;
  }
}

TSQLOrderBy& TSQLOrderByList::AddExpression(TSQLObject* Owner, const String& Text) {
  TSQLOrderBy& item = Add(std::make_unique<TSQLOrderBy>(Owner));
  String t = Text;
  const String upper = AsciiUpper(Trim(Text));
  // AsciiUpper keeps the length and both texts are trimmed alike, so cutting 5 characters removes
  // exactly what was compared: "price desc" sets Desc and leaves "price". A bare "desc" is too
  // short and stays an expression.
  if (upper.size() >= 5 && upper.compare(upper.size() - 5, 5, u" DESC") == 0) {
    item.Desc = true;
    t = Trim(Text);
    t.resize(t.size() - 5);
  }
  item.ParseString(t);
  return item;
}

void TSQLOrderByList::ItemsAsString(TSQLFormatter& F) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (i) F.AddComma();
    (*this)[i].AsString(F);
  }
}

void TSQLOrderByList::AsString(TSQLFormatter& F) {
  F.AddReserved(u"order by");
  ItemsAsString(F);
}

String SQLParamsText(const TSQLParams& Params) {
  String r;
  for (int32_t i = 0; i < Params.Count(); ++i) {
    if (i) r += u'\r';
    r += Params[i].Name + u": " + String(EnumName(Params[i].DataType));
  }
  return Trim(r);
}

// --- TSQLBottomRowLimit ---------------------------------------------------------------

namespace {

std::unique_ptr<TSQLExpression> ParseLimitExpression(TSQLObject* Parent) {
  auto e = std::make_unique<TSQLExpression>(Parent);
  e->Parse();
  return e;
}

}  // namespace

// The two flags say how the expressions are read. StartOrSkip is a 1-based first row if IsStart is
// set, otherwise the number of rows to skip; FetchOrLast is a row count if IsFetch is set,
// otherwise the number of the last row. The first block reads OFFSET, ROWS or LIMIT and the second
// a FETCH or TO, so FETCH can also stand without OFFSET.
void TSQLBottomRowLimit::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  IsStart = true;
  IsFetch = false;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  auto rowWord = [&](const Char* what) {
    if (T.Empty || !(WordIs(T.Token, u"row") || WordIs(T.Token, u"rows"))) {
      T.ErrorFmt(u"'%s' expected but '%s' found", {String(what), T.Token.Name});
      return false;
    }
    T.NextNonSpace();
    return true;
  };
  if (!T.Empty && T.Token.TokenType == stReserved) {
    switch (T.Token.ReservedType) {
      case srOffset:
        if (!T.NextNonSpaceEx(u"Expression expected")) return;
        StartOrSkip = ParseLimitExpression(this);
        if (!rowWord(u"ROWS")) return;
        IsStart = false;
        break;
      case srRows:
        if (!T.NextNonSpaceEx(u"Expression expected")) return;
        // Read as a count for now; if TO follows, the second block turns this number into the
        // first row.
        FetchOrLast = ParseLimitExpression(this);
        IsFetch = true;
        break;
      case srLimit:
        if (!T.NextNonSpaceEx(u"Expression expected")) return;
        IsFetch = true;
        FetchOrLast = ParseLimitExpression(this);
        if (!T.Empty && T.Token.TokenType == stComma) {
          if (!T.NextNonSpaceEx(u"Expression expected")) return;
          // In the comma form the first number is the skip: LIMIT 10, 5 skips 10 rows and fetches
          // 5, like LIMIT 5 OFFSET 10.
          StartOrSkip = std::move(FetchOrLast);
          IsStart = false;
          FetchOrLast = ParseLimitExpression(this);
        } else if (!T.Empty && IsReserved(T.Token, srOffset)) {
          if (!T.NextNonSpaceEx(u"Expression expected")) return;
          StartOrSkip = ParseLimitExpression(this);
          IsStart = false;
        }
        break;
      default:
        break;
    }
  }
  if (!T.Empty && T.Token.TokenType == stReserved) {
    if (T.Token.ReservedType == srFetch) {
      IsFetch = true;
      if (!T.NextNonSpace()) {
        T.Expected(u"NEXT");
        return;
      }
      if (!(IsReserved(T.Token, srFirst) || WordIs(T.Token, u"next"))) {
        T.ErrorFmt(u"'%s' expected but '%s' found", {String(u"FIRST/NEXT"), T.Token.Name});
        return;
      }
      if (!T.NextNonSpace()) {
        T.ErrorFmt(u"'%s' expected but '%s' found", {String(u"Expression | ROW"), T.Token.Name});
        return;
      }
      if (!(WordIs(T.Token, u"row") || WordIs(T.Token, u"rows"))) {
        FetchOrLast = ParseLimitExpression(this);
        if (!rowWord(u"ROW")) return;
      } else {
        T.NextNonSpace();
      }
      if (T.Empty || !IsReserved(T.Token, srOnly)) {
        T.ErrorFmt(u"'%s' expected but '%s' found", {String(u"ONLY"), T.Token.Name});
        return;
      }
      T.NextNonSpace();
    } else if (T.Token.ReservedType == srTo) {
      if (!T.NextNonSpaceEx(u"Expression expected")) return;
      // In ROWS 5 TO 10 the 5, read as a count so far, becomes the first row and 10 the last. Both
      // flags must change along with them, or 10 would be taken for a count.
      StartOrSkip = std::move(FetchOrLast);
      FetchOrLast = ParseLimitExpression(this);
      IsStart = true;
      IsFetch = false;
    }
  }
  EndPos = T.Empty ? int32_t(T.SourceString.size()) : T.Token.StartPos - 1;
}

void TSQLBottomRowLimit::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  F.AddLineBreak();
  TSQLDialectClass d = Dialect();
  TSQLExpression* first = StartOrSkip.get();
  TSQLExpression* last = FetchOrLast.get();
  auto text = [](TSQLExpression* e) { return e->ToString(); };
  auto num = [&](int64_t v) { F.Add(IntToStr(v) + u" "); };
  auto expr = [&](TSQLExpression* e) {
    e->AsString(F);
    F.Add(u" ");
  };
  // The row count: the count itself, or last - first + 1.
  auto writeCount = [&]() {
    if (!last) return;
    // With a first row given, FetchOrLast is taken as the number of the last row: rows 5 to 10
    // make a count of 10 - 5 + 1 = 6, and writeSkip gives 4. Otherwise it already is the count.
    if (!IsStart || !first) {
      expr(last);
    } else if (IsNumber(first) && IsNumber(last)) {
      num(int64_t(NumberOf(*last)) - NumberOf(*first) + 1);
    } else {
      F.Add(text(last) + u"-" + text(first) + u"+1 ");
    }
  };
  // The rows skipped: the skip itself, or first - 1.
  auto writeSkip = [&]() {
    if (!IsStart)
      expr(first);
    else if (IsNumber(first))
      num(int64_t(NumberOf(*first)) - 1);
    else
      F.Add(text(first) + u"-1 ");
  };
  auto unsupported = [&](const Char* what) {
    const String msg =
        Format(u"SQL dialect %s does not support %s", {String(d->ClassName()), String(what)});
    if (FTokenizer)
      FTokenizer->Error(msg);
    else
      throw ESQLException(msg);
  };
  // The first word the dialect supports wins, in the order LIMIT, OFFSET, ROWS, ROWNUM, so a
  // dialect that knows both LIMIT and OFFSET gets the LIMIT form.
  if (d->SupportsReserved(srLimit)) {
    if (last) {
      F.AddReserved(u"limit");
      writeCount();
    } else if (d->InheritsFrom(TSQLDialectMySQL::Class())) {
      F.AddReserved(u"limit");  // MySQL has no LIMIT without a count
      F.Add(u"18446744073709551615 ");
    } else if (!d->InheritsFrom(TSQLDialectPostgres::Class())) {
      F.AddReserved(u"limit");  // SQLite: a negative count is no limit
      F.Add(u"-1 ");
    }
    if (first) {
      F.AddReserved(u"offset");
      writeSkip();
    }
  } else if (d->SupportsReserved(srOffset)) {
    if (first) {
      F.AddReserved(u"offset");
      writeSkip();
      F.AddReserved(u"rows");
    } else if (d->InheritsFrom(TSQLDialectMSSQLServer::Class())) {
      F.AddReserved(u"offset");  // SQL Server reads FETCH only after an OFFSET
      F.Add(u"0 ");
      F.AddReserved(u"rows");
    }
    if (last) {
      F.AddReserved(u"fetch");
      F.AddReserved(u"next");
      writeCount();
      F.AddReserved(u"rows");
      F.AddReserved(u"only");
    }
  } else if (d->SupportsReserved(srRows)) {
    // ROWS n alone means the first n rows: a skip needs a count here.
    if (first && !last) return unsupported(u"OFFSET without FETCH");
    F.AddReserved(u"rows");
    // ROWS takes row numbers, so a skip and a count are converted: skipping 10 and taking 5 gives
    // rows 11 to 15. A first and last row are written as they are.
    if (!IsStart && first && last) {
      if (IsNumber(first))
        num(int64_t(NumberOf(*first)) + 1);
      else
        F.Add(text(first) + u"+1 ");
    } else if (first) {
      expr(first);
    }
    if (last) {
      if (first) F.AddReserved(u"to");
      if (!first || IsStart)
        expr(last);
      else if (IsNumber(first) && IsNumber(last))
        num(int64_t(NumberOf(*first)) + NumberOf(*last));
      else
        F.Add(text(first) + u" + " + text(last) + u" ");
    }
  } else if (d->SupportsReserved(srRowNum)) {
    // ROWNUM is a condition and not a clause, so no text is written here; the condition goes into
    // the WHERE of the root statement. That works only if the root is a single select, and the
    // null test also covers a root that is no statement at all.
    auto* root = dynamic_cast<TSQLStatement*>(Root());
    if (!root || !root->IsSelectQuery() || root->SelectStatementCount() != 1) {
      const String msg =
          u"Cannot set row limit via ROWNUM for query with multiple select statements";
      if (FTokenizer)
        FTokenizer->Error(msg);
      else
        throw ESQLException(msg);
      return;
    }
    const String cond = RowNumCondition();
    if (!cond.empty()) root->AddWhereCondition(cond, true);
  } else {
    return unsupported(u"OFFSET/ROWS/LIMIT");
  }
  EndPos = F.Position();
}

// The result is empty when neither expression is set, and AsString then adds no condition.
String TSQLBottomRowLimit::RowNumCondition() {
  TSQLExpression* first = StartOrSkip.get();
  TSQLExpression* last = FetchOrLast.get();
  auto text = [](TSQLExpression* e) { return e->ToString(); };
  String cond;
  if (first && last) {
    String lo, hi;
    if (IsStart) {
      lo = text(first);
      hi = text(last);
    } else if (IsNumber(first) && IsNumber(last)) {
      lo = IntToStr(int64_t(NumberOf(*first)) + 1);
      hi = IntToStr(int64_t(NumberOf(*first)) + NumberOf(*last));
    } else {
      lo = text(first) + u"+1";
      hi = text(first) + u" + " + text(last);
    }
    cond = u"rownum between " + lo + u" and " + hi;
  } else if (first) {
    // "rownum > n" never holds: ROWNUM counts only the rows already kept.
    throw ESQLException(Format(u"SQL dialect %s does not support %s",
                               {String(Dialect()->ClassName()), String(u"OFFSET without FETCH")}));
  } else if (last) {
    cond = u"rownum <= " + text(last);
  }
  return cond;
}

// An expression can be copied as it stands only if both objects read it the same way. Otherwise
// the value goes through Skip or Fetch: a first row of 5 is the same as a skip of 4.
void TSQLBottomRowLimit::Assign(const TSQLRowLimit& Source) {
  if (!Source.StartOrSkip) {
    StartOrSkip.reset();
  } else if (Source.IsStart == IsStart) {
    if (!StartOrSkip) StartOrSkip = std::make_unique<TSQLExpression>(this);
    StartOrSkip->Assign(*Source.StartOrSkip);
  } else {
    // Changing between first row and skip needs a value to calculate with, so an offset that is a
    // parameter or a longer expression is refused.
    if (!IsNumber(Source.StartOrSkip.get())) throw ESQLException(u"Offset is not simple number");
    SetSkip(Source.Skip());
  }
  if (!Source.FetchOrLast) {
    FetchOrLast.reset();
  } else if (Source.IsFetch == IsFetch) {
    if (!FetchOrLast) FetchOrLast = std::make_unique<TSQLExpression>(this);
    FetchOrLast->Assign(*Source.FetchOrLast);
  } else {
    SetFetch(Source.Fetch());
  }
}

std::unique_ptr<TSQLObject> CreateSQLBottomRowLimit(TSQLObject* AParent) {
  return std::make_unique<TSQLBottomRowLimit>(AParent);
}

std::unique_ptr<TSQLObject> CreateSQLTopRowLimit(TSQLObject* AParent) {
  return std::make_unique<TSQLTopRowLimit>(AParent);
}

}  // namespace ht
