#include "sql/language/sql_object.h"

#include <algorithm>

#include "core/values/format.h"

namespace ht {

namespace sqlclass {
// Built by the execution layer, which fills in their factories at start-up.
const TSQLClassInfo TSQLSelectQuery{u"TSQLSelectQuery", nullptr, nullptr};
const TSQLClassInfo TSQLSelectStatement{u"TSQLSelectStatement", nullptr, nullptr};
}  // namespace sqlclass

// --- TSQLParams ----------------------------------------------------------------

TSQLParam& TSQLParams::Add(const String& Name) {
  FItems.push_back(std::make_unique<TSQLParam>());
  FItems.back()->Name = Name;
  return *FItems.back();
}

TSQLParam* TSQLParams::Find(StringView Name) const {
  for (const auto& p : FItems)
    if (SameSQLName(p->Name, Name)) return p.get();
  return nullptr;
}

// --- TSQLObject ------------------------------------------------------------------

TSQLObject::TSQLObject(TSQLObject* AParent) : FParent(AParent) {
  if (AParent) FTokenizer = AParent->FTokenizer;
}

TSQLObject::~TSQLObject() {
  if (FParent) FParent->ObjectDestroyed(this);
}

TSQLDialectClass TSQLObject::Dialect() const {
  if (FParent) return FParent->Dialect();
  if (FTokenizer) return FTokenizer->Dialect();
  return FRootDialect ? FRootDialect : TSQLDialect::Base();
}

TSQLSection TSQLObject::SQLSection() const {
  // The clause lists that answer other sections are built with the SELECT
  // statement; until a node sits under one, it belongs to the select list.
  return ssSelect;
}

TSQLSelectStatement* TSQLObject::SelectStatement() const {
  return FParent ? FParent->SelectStatement() : nullptr;
}

ISQLSourceResolver* TSQLObject::SourceResolver() const {
  return FParent ? FParent->SourceResolver() : nullptr;
}

TDMSchema* TSQLObject::DMSchema() const {
  return FParent ? FParent->DMSchema() : nullptr;
}

TSQLColumns* TSQLObject::SelectColumns() const {
  return FParent ? FParent->SelectColumns() : nullptr;
}

TSQLAggContext* TSQLObject::AggContext() const {
  return FParent ? FParent->AggContext() : nullptr;
}

TSQLExecuteContext* TSQLObject::ExecuteContext() const {
  return FParent ? FParent->ExecuteContext() : nullptr;
}

void TSQLObject::AddWarning(const String& AMessage, int32_t ASourceLine, int32_t ASourcePos,
                            int32_t AEndPos, TSQLWarningType AType) {
  if (FParent) FParent->AddWarning(AMessage, ASourceLine, ASourcePos, AEndPos, AType);
}

void TSQLObject::ObjectDestroyed(TSQLObject* Obj) {
  if (FParent) FParent->ObjectDestroyed(Obj);
}

void TSQLObject::ParseString(const String& Value) {
  TSQLTokenizer t(Value, Dialect());
  t.NextToken();
  ParseWith(t);
}

void TSQLObject::ParseWith(TSQLTokenizer& ATokenizer) {
  struct Restore {
    TSQLObject* self;
    TSQLTokenizer* saved;
    ~Restore() { self->FTokenizer = saved; }
  } restore{this, FTokenizer};
  FTokenizer = &ATokenizer;
  if (!FParent) FRootDialect = ATokenizer.Dialect();
  Parse();
}

TSQLObject* TSQLObject::GetSQLObjectAt(int32_t SourcePos, TSQLSection&) {
  return StartPos <= SourcePos && SourcePos <= EndPos ? this : nullptr;
}

bool TSQLObject::HasFunction(StringView, bool) const {
  return false;
}

String TSQLObject::Source() const {
  if (!FTokenizer || StartPos < 1 || EndPos < StartPos) return String();
  return Copy(FTokenizer->SourceString, StartPos, EndPos - StartPos + 1);
}

TSQLObject* TSQLObject::Root() {
  TSQLObject* o = this;
  while (o->FParent) o = o->FParent;
  return o;
}

const TSQLObject* TSQLObject::Root() const {
  const TSQLObject* o = this;
  while (o->FParent) o = o->FParent;
  return o;
}

TSQLStatement* TSQLObject::Statement() {
  for (TSQLObject* o = this; o; o = o->FParent)
    if (auto* s = dynamic_cast<TSQLStatement*>(o)) return s;
  return nullptr;
}

TSQLStatement* TSQLObject::ParentStatement() const {
  for (TSQLObject* o = FParent; o; o = o->FParent)
    if (auto* s = dynamic_cast<TSQLStatement*>(o)) return s;
  return nullptr;
}

void TSQLObject::CommentAsString(TSQLFormatter& Formatter) const {
  if (FComment) FComment->AsString(Formatter);
}

void TSQLObject::AttachComments() {
  if (!FTokenizer || FTokenizer->Comments.empty()) return;
  if (!FComment) FComment = std::make_unique<TSQLComment>();
  FComment->FComments = std::move(FTokenizer->Comments);
  FTokenizer->Comments.clear();
}

// --- TSQLStatement -------------------------------------------------------------------

void TSQLStatement::Execute(THtSQLData&, bool) {
  throw ESQLException(u"Sub-queries are not implemented yet");
}

void TSQLStatement::AddWhereCondition(const String&, bool) {
  throw ESQLException(u"Cannot set row limit via ROWNUM for query with multiple select statements");
}

TSQLTable* TSQLStatement::TableByAlias(const String& TableAlias) {
  TSQLStatement* p = ParentStatement();
  return p ? p->TableByAlias(TableAlias) : nullptr;
}

TSQLTable* TSQLStatement::TableByName(const String& TableName) {
  TSQLStatement* p = ParentStatement();
  return p ? p->TableByName(TableName) : nullptr;
}

Variant TSQLStatement::GetParamValue(const String& ParamName) {
  TSQLStatement* p = ParentStatement();
  return p ? p->GetParamValue(ParamName) : Variant::Null();
}

TSQLQueryKind TSQLStatement::GetQueryKind(const String& SQL) {
  String s = UnicodeLower(Trim(SQL));
  auto starts = [&](StringView w) { return s.compare(0, w.size(), w) == 0; };
  if (starts(u"select") || starts(u"with")) {
    std::replace(s.begin(), s.end(), u'\r', u' ');
    std::replace(s.begin(), s.end(), u'\n', u' ');
    return s.find(u" into ") != String::npos ? sqkInsert : sqkSelect;
  }
  if (starts(u"update")) return sqkUpdate;
  if (starts(u"insert")) return sqkInsert;
  if (starts(u"delete")) return sqkDelete;
  if (starts(u"merge")) return sqkMerge;
  return sqkUnknown;
}

void AddAllExpressionsOf(TSQLExpressionArray& List, TSQLObject* Obj) {
  if (Obj) Obj->AddAllExpressions(List);
}

std::unique_ptr<TSQLObject> CreateSQLObject(const TSQLClassInfo& Class, TSQLObject* AParent,
                                            const String& What) {
  if (!Class.Create) throw ESQLException(What + u" is not implemented yet");
  return Class.Create(AParent);
}

}  // namespace ht
