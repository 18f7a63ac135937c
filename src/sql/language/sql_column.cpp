/*
 * Turns one select-list entry into a tree node, writes it back as SQL and answers questions about
 * the resulting column. Parse sets Kind, Expression and the alias, and the other methods branch on
 * these, so a Kind set elsewhere has to match the shape of Expression. A bare "*" has no
 * Expression, hence the null tests. Questions about types, tables and descriptions go through the
 * expression's field nodes to the data model, partly by way of SQLExecutionHooks.
 */
#include "sql/language/sql_column.h"

#include "core/base/str_utils.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_hooks.h"

namespace ht {

void TSQLColumn::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  if (T.Token.Name == u"*") {
    Kind = ckAsterisk;
    T.NextNonSpace();
    // The tokenizer already stands on the next token, so the span ends one character before it; at
    // the end of the text there is no such token and the span is the asterisk itself.
    EndPos = T.Empty ? StartPos : std::max(StartPos, T.Token.StartPos - 1);
    return;
  }
  // The first token decides between ckSubquery and ckExpression before anything is parsed.
  // Afterwards a lone field node narrows ckExpression to ckSimple: a becomes ckSimple, a + 1 stays
  // ckExpression.
  Kind = T.Token.TokenType == stBracket ? ckSubquery : ckExpression;
  Expression = std::make_unique<TSQLExpression>(this);
  Expression->Parse();
  EndPos = Expression->EndPos;
  if (Kind == ckExpression && Expression->Items.size() == 1 && Expression->Items[0].Kind == nkField)
    Kind = ckSimple;
  if (T.Empty) return;
  bool haveAlias = false;
  // After AS an alias is mandatory and may be a name or a string literal. Without AS just a name
  // is taken, so a string there is left for the caller.
  if (T.Token.TokenType == stReserved && T.Token.ReservedType == srAs) {
    if (!T.NextNonSpaceEx(u"Field alias expected")) return;
    if (T.Token.TokenType != stVar && T.Token.TokenType != stStr) {
      T.Error(u"Field alias expected");
      return;
    }
    haveAlias = true;
  } else if (T.Token.TokenType == stVar) {
    haveAlias = true;
  }
  if (!haveAlias) return;
  Alias = T.Token.Name;
  AliasQuote = T.Token.TokenType == stStr ? sqtSingle : T.Token.QuoteType;
  EndPos = T.Token.EndPos;
  // Text that ends right after an alias is reported as lacking "from", whereas text that ends
  // right after the expression has already returned quietly above.
  if (!T.NextNonSpace()) T.Expected(u"from");
}

void TSQLColumn::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  // From here StartPos and EndPos count in the formatter's output and no longer in the parsed
  // source. Comments are written first and stay outside the span.
  StartPos = F.Position();
  if (Kind == ckAsterisk || !Expression)
    F.Add(u"*");
  else
    Expression->AsString(F);
  if (!Alias.empty()) {
    // An unquoted alias that contains a space or does not begin with an ASCII letter or underscore
    // gets double quotes, for example 2nd becomes "2nd". The choice is stored in AliasQuote and so
    // outlasts this call.
    if (AliasQuote == sqtNone && (Alias.find(u' ') != String::npos ||
                                  !((Alias[0] >= u'A' && Alias[0] <= u'Z') ||
                                    (Alias[0] >= u'a' && Alias[0] <= u'z') || Alias[0] == u'_')))
      AliasQuote = sqtDouble;
    F.Add(F.AsBeforeFieldAlias ? u" as " : u" ");
    F.Add(QuoteSQLName(TSQLFormatter::SetCase(Alias, F.CaseFieldAliases), AliasQuote));
  }
  EndPos = F.Position();
}

TSQLObject* TSQLColumn::GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) {
  // The expression is asked first so that the innermost object wins; the column itself answers for
  // the rest of its span, such as the alias.
  if (Expression)
    if (TSQLObject* o = Expression->GetSQLObjectAt(SourcePos, Section)) return o;
  return TSQLObject::GetSQLObjectAt(SourcePos, Section);
}

void TSQLColumn::GetWarnings() {
  if (!Expression) return;
  Expression->GetWarnings();
  // A single-item expression needs no alias to be recognisable, so the hint starts at two items.
  if (!Alias.empty() || Expression->Items.size() < 2 || SQLSection() != ssSelect) return;
  // An aliased column further up names the result already and silences the hint. The walk ends at
  // the first ancestor outside the select section.
  for (TSQLObject* o = Parent(); o; o = o->Parent()) {
    if (auto* c = dynamic_cast<TSQLColumn*>(o); c && !c->Alias.empty()) return;
    if (o->SQLSection() != ssSelect) return;
  }
  AddWarning(u"Expression column has no alias", Line, StartPos, EndPos, swtHint);
}

void TSQLColumn::AddAllExpressions(TSQLExpressionArray& List) {
  AddAllExpressionsOf(List, Expression.get());
}

bool TSQLColumn::HasFunction(StringView FunctionName, bool Recursive) const {
  return Expression && Expression->HasFunction(FunctionName, Recursive);
}

void TSQLColumn::Calc(Variant& Res) {
  if (Expression)
    Expression->Calc(Res);
  else
    Res = Variant::Null();
}

// Points into Expression->Items, so the result is valid until that list changes. For a.x + b.y it
// is the node of a.x; an asterisk or ckSubquery column gives nullptr.
const TSQLExpressionNode* TSQLColumn::FirstField() const {
  if (!Expression || (Kind != ckSimple && Kind != ckExpression)) return nullptr;
  for (const TSQLExpressionNode& n : Expression->Items)
    if (n.Kind == nkField) return &n;
  return nullptr;
}

// Stricter than DMTable and QueryTable: a + b has no single model field, although its tables can
// still be found.
TDMField* TSQLColumn::DMField() {
  if (Kind != ckSimple || !Expression || Expression->Items.size() != 1) return nullptr;
  return Expression->DMField(Expression->Items[0]);
}

TDMTable* TSQLColumn::DMTable() {
  const TSQLExpressionNode* f = FirstField();
  return f ? Expression->DMTable(*f) : nullptr;
}

// Takes the first node that resolves to a table, passing over those that do not, whereas DMTable
// looks at the first field alone.
TSQLTable* TSQLColumn::QueryTable() {
  if (!Expression || (Kind != ckSimple && Kind != ckExpression)) return nullptr;
  for (const TSQLExpressionNode& n : Expression->Items)
    if (TSQLTable* t = Expression->QueryTable(n)) return t;
  return nullptr;
}

// The sources are tried from most to least specific: the model field, the type of a CAST, the
// sub-query's first column, then the type the expression works out itself.
TFieldType TSQLColumn::DataType() {
  if (TDMField* f = DMField()) return SQLExecutionHooks().DMFieldType(*f);
  if (!Expression || Expression->Empty()) return ftUnknown;
  const TSQLExpressionNode& first = Expression->Items[0];
  // CAST(x AS type): the type written last.
  if (first.Kind == nkStatement && first.Statement && first.Statement->IsCast()) {
    TFieldType t = ftUnknown;
    bool found = false;
    for (const TSQLExpressionNode& n : Expression->Items) {
      if (n.Kind != nkDataType) continue;
      // The node holds the type as text, so a second tokenizer reads it under the same dialect and
      // with the same tolerance for errors as the statement.
      TSQLTokenizer tk(n.Name, Dialect());
      tk.TolerantMode = FTokenizer && FTokenizer->TolerantMode;
      tk.NextNonSpace();
      t = Dialect()->ParseDataType(tk).DataType;
      found = true;
    }
    if (found) return t;
  }
  // A scalar sub-query: the type of its first column.
  if (first.Kind == nkStatement && first.Statement && first.Statement->IsSelectQuery() &&
      first.Statement->SelectStatementCount() > 0)
    return first.Statement->DataType();
  return Expression->DataType();
}

int32_t TSQLColumn::Size() {
  return Expression ? Expression->Size() : 0;
}

// A column without a model field, such as a computed one, gets the fixed length 10.
int32_t TSQLColumn::VisualLength() {
  TDMField* f = DMField();
  return f ? SQLExecutionHooks().DMFieldVisualLength(*f) : 10;
}

String TSQLColumn::Description() {
  const TSQLExecutionHooks& hooks = SQLExecutionHooks();
  TDMField* f = DMField();
  String d = f ? hooks.DMFieldDescription(*f) : String();
  // If the column's table has a primary key join, the description of the field on the other side
  // takes precedence. With the join a.x = b.y and a column from b, a.x is looked up.
  TSQLTable* t = QueryTable();
  if (TSQLExpression* join = t ? hooks.PrimaryKeyJoin(*t) : nullptr) {
    for (const TSQLExpressionNode& n : join->Items) {
      if (n.Kind != nkField || join->QueryTable(n) == t) continue;
      TDMField* other = join->DMField(n);
      if (other && !hooks.DMFieldDescription(*other).empty()) d = hooks.DMFieldDescription(*other);
      // The first field of another table settles it, even when it has no description; the column's
      // own text then stays.
      break;
    }
  }
  return d;
}

void TSQLColumn::GetAllParams(TSQLParams& L) {
  if (Expression) Expression->GetAllParams(L);
}

void TSQLColumn::GetAllUsedFields(std::vector<String>& L) {
  if (Expression) Expression->GetAllUsedFields(L);
}

void TSQLColumn::GetAllUsedTables(std::vector<String>& L) {
  if (Expression) Expression->GetAllUsedTables(L);
}

bool TSQLColumn::HasField(const String& TableName, const String& FieldName) {
  return Expression && Expression->HasField(TableName, FieldName);
}

bool TSQLColumn::IsAggregate() const {
  return Expression && Expression->IsAggregate();
}

// "t.*" is parsed as one field node named "*", so its Kind is ckSimple and the node has to be
// examined as well.
bool TSQLColumn::IsAsterisk() const {
  if (Kind == ckAsterisk) return true;
  return Expression && Expression->Items.size() == 1 && Expression->Items[0].Kind == nkField &&
         Expression->Items[0].Name == u"*";
}

bool TSQLColumn::IsCorrelated() {
  switch (Kind) {
    case ckAsterisk:
      return true;
    case ckSimple: {
      // Needs no null test, because Parse assigns ckSimple just when the expression holds exactly
      // one field node.
      const TSQLExpressionNode& n = Expression->Items[0];
      if (!n.Table.empty()) {
        TSQLTable* t = Expression->QueryTable(n);
        // False requires proof: the prefix must resolve to a table that belongs to another
        // statement. A prefix that resolves to nothing counts as correlated.
        return !(t && SQLExecutionHooks().TableParentStatement(*t) != ParentStatement());
      }
      return DMField() != nullptr;
    }
    default:
      return Expression && Expression->IsSelfCorrelated();
  }
}

String TSQLColumn::TableAlias() const {
  const TSQLExpressionNode* f = FirstField();
  return f ? f->Table : String();
}

String TSQLColumn::FieldName() const {
  const TSQLExpressionNode* f = FirstField();
  return f ? f->Name : String();
}

String TSQLColumn::FullFieldName() const {
  const TSQLExpressionNode* f = FirstField();
  if (!f) return String();
  return f->Table.empty() ? f->Name : f->Table + u"." + f->Name;
}

String TSQLColumn::ColumnName() {
  if (!Alias.empty()) return Alias;
  if (!Expression) return u"field";
  String s = Expression->ToString();
  // Brackets become spaces, so the text count(x) yields "count x " with a trailing space.
  for (Char& c : s)
    if (c == u'(' || c == u')') c = u' ';
  if (Kind == ckSimple && Expression->Node && Expression->Node->Kind == nkField &&
      !Expression->Node->Table.empty()) {
    // A plain field loses its table prefix, t.name becoming name; in larger expressions the
    // prefixes stay.
    const String prefix = Expression->Node->Table + u".";
    if (s.compare(0, prefix.size(), prefix) == 0) s.erase(0, prefix.size());
  }
  return s;
}

}  // namespace ht
