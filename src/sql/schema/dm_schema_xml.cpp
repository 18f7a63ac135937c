// The XML form of the schema model: the schema document (tables with fields, keys and
// indexes, then sequences), a table alone, a table list and the SQL statistics.
//
// Field and table elements carry one attribute per published property, named in
// upper case, in the order the properties are declared: texts as they are, integers
// in decimal, enumerations by their member names in upper case, Booleans TRUE or
// FALSE. Index flags are the exception: true or false in lower case.
//
// The text read back is outside data: every enumeration name must name a member, the
// integers must be integers, and keys may name only fields their tables have.
#include <charconv>
#include <cmath>
#include <memory>

#include "core/base/enum_names.h"
#include "core/base/exception.h"
#include "core/values/format.h"
#include "core/xml_json/xml_node.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

String Bool(bool b) {
  return b ? u"TRUE" : u"FALSE";
}

String Flag(bool b) {
  return b ? u"true" : u"false";
}

// The member name of an enumeration in upper case: FTSTRING, TKVIEW.
template <typename E>
String UpperName(E e) {
  return AsciiUpper(EnumName(e));
}

// A 32-bit float as the shortest decimal text that reads back as the same float,
// with "." as the decimal separator: 0.4, not the digits of its double widening.
String SingleText(float f) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, f);
  return Utf8ToString(std::string_view(buf, size_t(r.ptr - buf)));
}

// The member of E whose name equals the attribute's text, letter case ignored. A
// missing attribute or a name of no member raises, naming the attribute and the text.
template <typename E>
E MemberOf(const THtXMLNode& N, StringView AttrName) {
  const String text = N.GetAttribute(AttrName);
  const String upper = AsciiUpper(text);
  const auto names = EnumNames<E>();
  for (size_t i = 0; i < names.size(); ++i)
    if (!text.empty() && AsciiUpper(names[i]) == upper) return E(i);
  throw EDMException(Format(u"Incorrect %s \"%s\" in schema XML", {String(AttrName), text}));
}

// SIZE, PRECISION and SCALE: a missing or malformed number is the integer
// parser's error.
int32_t IntOf(const THtXMLNode& N, StringView AttrName) {
  const String text = N.GetAttribute(AttrName);
  int32_t v = 0;
  if (!TryStrToInt(text, v)) throw EConvertError(u"'" + text + u"' is not a valid integer value");
  return v;
}

THtXMLNode* AddChild(THtXMLNode& Parent, StringView Tag) {
  return Parent.Add(Tag);
}

// A FIELDS element holding one FIELD with only NAME per field of the list.
void AddNameList(THtXMLNode& Parent, StringView Tag, const TDMFieldList& Fields) {
  THtXMLNode* list = AddChild(Parent, Tag);
  for (const TDMField* f : Fields.Items()) AddChild(*list, u"FIELD")->SetAttr(u"NAME", f->Name());
}

void WriteFieldAttributes(THtXMLNode& E, const TDMField& F) {
  E.SetAttr(u"NAME", F.Name());
  E.SetAttr(u"SAFENAME", F.SafeName());
  E.SetAttr(u"FULLNAME", F.FullName());
  E.SetAttr(u"DATATYPE", UpperName(F.DataType()));
  E.SetAttr(u"SIZE", IntToStr(F.Size()));
  E.SetAttr(u"PRECISION", IntToStr(F.Precision()));
  E.SetAttr(u"SCALE", IntToStr(F.Scale()));
  E.SetAttr(u"DESCRIPTION", F.Description());
  E.SetAttr(u"DEFAULTVALUE", F.DefaultValue());
  E.SetAttr(u"CALCULATED", F.Calculated());
  E.SetAttr(u"CHARSET", F.Charset());
  E.SetAttr(u"ISPRIMARYKEY", Bool(F.IsPrimaryKey()));
  E.SetAttr(u"ISINPRIMARYKEY", Bool(F.IsInPrimaryKey()));
  E.SetAttr(u"ISFOREIGNKEY", Bool(F.IsForeignKey()));
  E.SetAttr(u"ISREADONLY", Bool(F.IsReadonly()));
  E.SetAttr(u"NATIVESQLTYPE", F.NativeSQLType());
  E.SetAttr(u"ISNOTNULL", Bool(F.IsNotNull()));
  E.SetAttr(u"TABLENAME", F.TableName());
  E.SetAttr(u"ISINDEXED", Bool(F.IsIndexed()));
  E.SetAttr(u"VISUALLENGTH", IntToStr(F.VisualLength()));
  E.SetAttr(u"CONTENTTYPE", F.ContentType());
  E.SetAttr(u"MAXDATALENGTH", IntToStr(F.MaxDataLength()));
  E.SetAttr(u"UNIQUEVALUESCOUNT", IntToStr(F.UniqueValuesCount()));
  E.SetAttr(u"UNIQUEVALUESPERCENT", SingleText(F.UniqueValuesPercent()));
  E.SetAttr(u"UNIQUEVALUES", F.UniqueValues());
}

void WriteTableAttributes(THtXMLNode& E, const TDMTable& T) {
  E.SetAttr(u"NAME", T.Name());
  E.SetAttr(u"FULLNAME", T.FullName());
  E.SetAttr(u"DESCRIPTION", T.Description());
  E.SetAttr(u"ALIAS", T.Alias());
  E.SetAttr(u"KIND", UpperName(T.Kind()));
  E.SetAttr(u"RECORDCOUNT", IntToStr(T.RecordCount()));
  E.SetAttr(u"TABLETYPE", T.TableType());
}

// The FIELDS element of a table: every field with its attributes and, for a
// foreign-key column, the referenced table's name and description under the names
// the document uses for them.
void WriteFields(THtXMLNode& Table, const TDMTable& T, StringView FKNameAttr,
                 StringView FKDescAttr) {
  THtXMLNode* fields = AddChild(Table, u"FIELDS");
  for (const TDMField* f : T.Fields().Items()) {
    THtXMLNode* e = AddChild(*fields, u"FIELD");
    WriteFieldAttributes(*e, *f);
    if (const TDMForeignKey* fk = f->ForeignKey(); fk && fk->FKTable()) {
      e->SetAttr(FKNameAttr, fk->FKTable()->Name());
      e->SetAttr(FKDescAttr, fk->FKTable()->Description());
    }
  }
}

// The children of an element, skipping texts and comments.
template <typename F>
void ForEachElement(const THtXMLNode* Parent, F&& Do) {
  if (!Parent) return;
  for (int32_t i = 0; i < Parent->Count(); ++i)
    if (const THtXMLNode* n = Parent->GetNode(i); n && !n->Tag().empty()) Do(*n);
}

// The fields a key or index names under its child ListTag, taken from T.
void ReadNameList(const THtXMLNode& Key, StringView ListTag, const TDMTable& T,
                  TDMFieldList& Into) {
  ForEachElement(Key.NodebyName(ListTag), [&](const THtXMLNode& f) {
    Into.Add(T.FieldbyName(f.GetAttribute(u"NAME")));
  });
}

std::unique_ptr<THtXMLNode> NewElement(StringView Tag) {
  auto n = std::make_unique<THtXMLNode>();
  n->SetTag(Tag);
  n->TagType = THTMLTokenType::htIdent;
  return n;
}

}  // namespace

// --- writing -------------------------------------------------------------------------

std::unique_ptr<THtXMLNode> TDMIndex::AsXMLNode(StringView AElementName) const {
  std::unique_ptr<THtXMLNode> e = NewElement(AElementName);
  if (FFlags.contains(Primary)) e->SetAttr(u"PRIMARY", u"true");
  if (FFlags.contains(Unique)) e->SetAttr(u"UNIQUE", u"true");
  if (FFlags.contains(Foreign)) e->SetAttr(u"FOREIGN", u"true");
  if (FFlags.contains(Descending)) e->SetAttr(u"DESCENDING", u"true");
  e->SetAttr(u"NAME", FName);
  e->SetAttr(u"EXPRESSION", FExpression);
  e->SetAttr(u"ACTIVE", Flag(FActive));
  AddNameList(*e, u"FIELDS", FFields);
  return e;
}

std::unique_ptr<THtXMLNode> TDMForeignKey::AsXMLNode() const {
  std::unique_ptr<THtXMLNode> e = NewElement(u"FK");
  e->SetAttr(u"NAME", FName);
  e->SetAttr(u"TABLE", FTable ? FTable->Name() : String());
  e->SetAttr(u"FKTABLE", FFKTable ? FFKTable->Name() : String());
  e->SetAttr(u"ONUPDATE", String(EnumName(FOnUpdate)));
  e->SetAttr(u"ONDELETE", String(EnumName(FOnDelete)));
  AddNameList(*e, u"FIELDS", FFields);
  AddNameList(*e, u"FKFIELDS", FFKFields);
  return e;
}

std::unique_ptr<THtXMLNode> TDMSequence::AsXMLNode() const {
  std::unique_ptr<THtXMLNode> e = NewElement(u"SEQUENCE");
  e->SetAttr(u"NAME", Name);
  e->SetAttr(u"DESCRIPTION", Description);
  return e;
}

std::unique_ptr<THtXMLNode> TDMTable::AsXMLNode() const {
  std::unique_ptr<THtXMLNode> e = NewElement(u"TABLE");
  WriteTableAttributes(*e, *this);
  WriteFields(*e, *this, u"FKTABLE_NAME", u"FKTABLE_DESC");
  if (FPrimaryKeyIndex) e->AddNode(FPrimaryKeyIndex->AsXMLNode(u"PRIMARY_KEY"));
  THtXMLNode* fks = AddChild(*e, u"FOREIGN_KEYS");
  for (const auto& fk : FForeignKeys) fks->AddNode(fk->AsXMLNode());
  THtXMLNode* indexes = AddChild(*e, u"INDEXES");
  for (const auto& i : FIndexes) indexes->AddNode(i->AsXMLNode(u"INDEX"));
  return e;
}

String TDMTable::AsXML() const {
  return AsXMLNode()->Code();
}

String TDMTableList::AsXML(StringView ATagName) const {
  std::unique_ptr<THtXMLNode> root = NewElement(ATagName);
  for (const TDMTable* t : FItems) {
    THtXMLNode* e = AddChild(*root, u"TABLE");
    WriteTableAttributes(*e, *t);
    WriteFields(*e, *t, u"FK_TABLE", u"FK_TABLE_DESC");
  }
  return root->Code();
}

String TDMSQLStats::AsXML() const {
  std::unique_ptr<THtXMLNode> root = NewElement(u"ROWDATA");
  std::lock_guard lock(Section);
  for (const auto& [sql, r] : FRecords) {
    THtXMLNode* e = AddChild(*root, u"R");
    e->SetAttr(u"SQL", r.SQL);
    e->SetAttr(u"EXECCOUNT", IntToStr(r.ExecCount));
    e->SetAttr(u"TIMESUM", IntToStr(int64_t(r.ExecTimeSum)));
    e->SetAttr(u"TIMEMIN", IntToStr(int64_t(r.ExecTimeMin)));
    e->SetAttr(u"TIMEMAX", IntToStr(int64_t(r.ExecTimeMax)));
    // The mean rounded to the nearest whole number, halves to even.
    const double mean = r.ExecCount > 0 ? double(r.ExecTimeSum) / r.ExecCount : 0;
    e->SetAttr(u"TIMEAVG", IntToStr(int64_t(std::nearbyint(mean))));
  }
  return root->Code();
}

String TDMSchema::AsXML() {
  std::lock_guard lock(FSection);
  std::unique_ptr<THtXMLNode> root = NewElement(u"SCHEMA");
  root->SetAttr(u"type", String(EnumName(ProviderType())));
  root->SetAttr(u"database", Database);
  // Sequences first: asking for them may load them through the adapter.
  const std::vector<std::unique_ptr<TDMSequence>>& sequences = Sequences();
  THtXMLNode* tables = AddChild(*root, u"TABLES");
  if (FLoaded)
    for (const TDMTable* t : FTables.Items()) tables->AddNode(t->AsXMLNode());
  if (!sequences.empty()) {
    THtXMLNode* list = AddChild(*root, u"SEQUENCES");
    for (const auto& sq : sequences) list->AddNode(sq->AsXMLNode());
  }
  return root->FormattedCode();
}

// --- reading -------------------------------------------------------------------------

void TDMSchema::ReadXML(const THtXMLNode& ARoot) {
  const THtXMLNode* tables = ARoot.NodebyName(u"TABLES");
  // Tables with their fields and primary keys first, so that foreign keys may
  // name tables that come later in the text.
  ForEachElement(tables, [&](const THtXMLNode& e) {
    TDMTable* t = TDMTable::Create(e.GetAttribute(u"NAME"), e.GetAttribute(u"DESCRIPTION"), this,
                                   MemberOf<TDMTableKind>(e, u"KIND"));
    t->SetAlias(e.GetAttribute(u"ALIAS"));
    ForEachElement(e.NodebyName(u"FIELDS"), [&](const THtXMLNode& f) {
      auto field = std::make_unique<TDMField>(
          t, f.GetAttribute(u"NAME"), MemberOf<TFieldType>(f, u"DATATYPE"), IntOf(f, u"SIZE"),
          IntOf(f, u"PRECISION"), IntOf(f, u"SCALE"), f.GetAttribute(u"ISNOTNULL") == u"TRUE",
          f.GetAttribute(u"DESCRIPTION"), f.GetAttribute(u"DEFAULTVALUE"),
          f.GetAttribute(u"CALCULATED"), f.GetAttribute(u"CHARSET"));
      field->SetNativeSQLType(f.GetAttribute(u"NATIVESQLTYPE"));
      t->Fields().Add(field.release());
    });
    if (const THtXMLNode* pk = e.NodebyName(u"PRIMARY_KEY")) {
      auto index =
          std::make_unique<TDMIndex>(t, pk->GetAttribute(u"NAME"), pk->GetAttribute(u"EXPRESSION"));
      index->SetActive(false);
      ReadNameList(*pk, u"FIELDS", *t, index->Fields());
      t->SetPrimaryKey(std::move(index));
    }
  });
  ForEachElement(tables, [&](const THtXMLNode& e) {
    TDMTable* t = TablebyName(e.GetAttribute(u"NAME"));
    ForEachElement(e.NodebyName(u"FOREIGN_KEYS"), [&](const THtXMLNode& k) {
      TDMForeignKey* fk = TDMForeignKey::Create(t, k.GetAttribute(u"NAME"),
                                                MemberOf<TDMForeignKey::TFKAction>(k, u"ONDELETE"),
                                                MemberOf<TDMForeignKey::TFKAction>(k, u"ONUPDATE"));
      TDMTable* target = TablebyName(k.GetAttribute(u"FKTABLE"));
      fk->SetFKTable(target);
      ReadNameList(k, u"FIELDS", *t, fk->Fields());
      ReadNameList(k, u"FKFIELDS", *target, fk->FKFields());
    });
    ForEachElement(e.NodebyName(u"INDEXES"), [&](const THtXMLNode& i) {
      t->Indexes().push_back(
          std::make_unique<TDMIndex>(t, i.GetAttribute(u"NAME"), i.GetAttribute(u"EXPRESSION")));
      TDMIndex* index = t->Indexes().back().get();
      index->SetActive(false);
      TDMIndex::TFlags flags;
      if (i.GetAttribute(u"PRIMARY") == u"true") flags.include(TDMIndex::Primary);
      if (i.GetAttribute(u"FOREIGN") == u"true") flags.include(TDMIndex::Foreign);
      if (i.GetAttribute(u"UNIQUE") == u"true") flags.include(TDMIndex::Unique);
      if (i.GetAttribute(u"DESCENDING") == u"true") flags.include(TDMIndex::Descending);
      index->SetFlags(flags);
      ReadNameList(i, u"FIELDS", *t, index->Fields());
    });
  });
  ForEachElement(ARoot.NodebyName(u"SEQUENCES"), [&](const THtXMLNode& e) {
    TDMSequence::Create(this, e.GetAttribute(u"NAME"), e.GetAttribute(u"DESCRIPTION"));
  });
}

}  // namespace ht
