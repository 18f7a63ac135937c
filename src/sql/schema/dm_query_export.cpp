/*
 * Turns query results into XML or JSON text and turns the attributes of an XML node into insert
 * and update statements. On the way out, the exporters walk the data set's cursor and render cells
 * through CellText, so the cursor has moved when they return; ToXML reads just the current row. On
 * the way in, InsertXML and UpdateXML match attributes to the schema's fields, parse each value by
 * field type with Converted and pass it as a positional parameter. Both directions use the fixed
 * separators of SQLFileSettings, so the texts don't depend on the locale.
 */
#include "sql/schema/dm_query_export.h"

#include <cmath>
#include <cstdio>

#include "core/base/datetime.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/encoding/json_escape.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/values/format.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

bool IsFloatType(TFieldType t) {
  return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended ||
         t == ftSingle;
}

// Names and types are read once per export, so the row loops need only ask the data set for
// values.
struct QueryColumns {
  std::vector<String> Names;
  std::vector<TFieldType> Types;
  explicit QueryColumns(DataSet& D) {
    for (int32_t i = 0; i < D.FieldCount(); ++i) {
      Names.push_back(D.FieldName(i));
      Types.push_back(D.FieldType(i));
    }
  }
};

DataSet& OpenDataset(TDMQuery& Q) {
  DataSet* d = Q.Dataset();
  if (!d) throw EDMException(u"Query has no open result");
  return *d;
}

// The cell text of AsXML and AsRowData (see the header); Quote tells AsJSON that the
// text goes in quotes.
String CellText(const Variant& v, TFieldType t, bool& Quote) {
  // An empty result means there is nothing to write, and callers leave the cell out. Only
  // ftInteger and the float types come back unquoted; any other type that yields text, ftSmallint
  // and ftLargeint included, gets quotes in JSON.
  Quote = false;
  if (v.IsEmptyOrNull()) return {};
  if (t == ftInteger) return IntToStr(v.AsInt64());
  if (IsFloatType(t)) {
    const double d = v.AsDouble();
    if (!std::isfinite(d)) return {};
    return v.AsString(SQLFileSettings());
  }
  if (t == ftDate) {
    const TDateTime d = v.AsDateTime();
    if (d == 0) return {};
    Quote = true;
    return FormatDateTime(u"yyyy-mm-dd", d, SQLFileSettings());
  }
  if (t == ftDateTime || t == ftTimeStamp) {
    const TDateTime d = v.AsDateTime();
    // Zero, midnight on day 0 (1899-12-30), stands for no value. A value of 0.5 gives "12:00:00",
    // and 1.5 gives "1899-12-31 12:00:00".
    if (d == 0) return {};
    Quote = true;
    // Only a value on day 0 is a bare time of day; any other keeps its date.
    return FormatDateTime(Trunc(d) == 0 ? u"hh:nn:ss" : u"yyyy-mm-dd hh:nn:ss", d,
                          SQLFileSettings());
  }
  // Blobs have no text here, so they are absent from XML rows; AsJSON encodes them itself before
  // it gets this far.
  if (t == ftBlob) return {};
  Quote = true;
  return v.IsString() ? v.StringRef() : v.AsString();
}

// A blob's bytes: a text of characters below 256 holds one byte per character,
// any other text its UTF-8 form.
std::string BlobBytes(const Variant& v) {
  const String s = v.IsString() ? v.StringRef() : v.AsString();
  std::string b;
  b.reserve(s.size());
  for (Char c : s) {
    // One wide character discards the bytes collected so far and converts the whole text. "é"
    // alone gives the byte E9, but in "é€" it becomes C3 A9.
    if (c > 0xFF) return StringToUtf8(s);
    b += char(uint8_t(c));
  }
  return b;
}

void StartWalk(DataSet& D) {
  // A set still at its start is not asked to rewind, which matters for forward-only queries.
  if (!D.Bof()) D.First();
}

bool More(DataSet& D, int32_t Limit, int32_t Read) {
  // A Limit of zero or less means all rows. The callers' loops call Next before this test, so
  // after a limited export the cursor stands one past the last row written.
  return !D.Eof() && (Limit <= 0 || Read < Limit);
}

// The colon is left out, so a column name can't produce a namespace prefix. Surrogate halves fall
// outside the ranges too, so XMLSafeName turns a character beyond the 16-bit range into two
// underscores.
bool IsXMLNameStart(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD);
}

bool IsXMLNameChar(Char c) {
  return IsXMLNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// The attribute of Fields named exactly Name, nullptr when it has none.
const THtText* ExactAttr(const THtXMLNode& Fields, const String& Name) {
  // The comparison is case-sensitive. The pointer leads into Fields and lives no longer than its
  // attributes; an attribute that is present but empty gives a non-null pointer.
  const THtAttributes* a = Fields.Attributes();
  if (!a) return nullptr;
  for (int32_t i = 0; i < a->Count(); ++i)
    if (a->GetName(i) == Name) return &a->GetValue(i);
  return nullptr;
}

[[noreturn]] void NotConvertible(StringView s, const char16_t* what) {
  throw EConvertError(Format(u"'%s' is not a valid %s", {String(s), String(what)}));
}

// yyyy-mm-dd, optionally followed by " hh:nn:ss" (or "T"), or hh:nn:ss alone.
TDateTime ParseFixedDateTime(StringView s, bool WithTime) {
  const std::string u = StringToUtf8(s);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
  TDateTime date = 0, time = 0;
  char sep = 0;
  // The %n count of 10 enforces zero padding: "2024-1-5" yields three numbers but only 8
  // characters and is refused.
  if (std::sscanf(u.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3 && used == 10) {
    if (!TryEncodeDate(y, mo, d, date)) NotConvertible(s, u"date");
    if (size_t(used) == u.size()) return date;
    if (!WithTime) NotConvertible(s, u"date");
    const std::string rest = u.substr(size_t(used));
    int used2 = 0;
    // %c takes the separator without skipping blanks, so it can be checked. The length test
    // refuses trailing text such as a fraction of a second.
    if (std::sscanf(rest.c_str(), "%c%2d:%2d:%2d%n", &sep, &h, &mi, &sec, &used2) != 4 ||
        size_t(used2) != rest.size() || (sep != ' ' && sep != 'T') ||
        !TryEncodeTime(h, mi, sec, 0, time))
      NotConvertible(s, u"date and time");
    // Before day 0 the fraction still counts forward within the day but carries the minus sign:
    // 1899-12-29 06:00 is -1 - 0.25 = -1.25.
    return date >= 0 ? date + time : date - time;
  }
  // Reads back the bare time that CellText writes for a value on day 0.
  if (WithTime && std::sscanf(u.c_str(), "%2d:%2d:%2d%n", &h, &mi, &sec, &used) == 3 &&
      size_t(used) == u.size() && TryEncodeTime(h, mi, sec, 0, time))
    return time;
  NotConvertible(s, WithTime ? u"date and time" : u"date");
}

// Raises EConvertError on text that doesn't fit a listed type, before any statement has run. Types
// without a case, such as ftBoolean or ftExtended, are passed on as text.
Variant Converted(StringView s, TFieldType t) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord: {
      int32_t i = 0;
      if (!TryStrToInt(s, i)) NotConvertible(s, u"integer value");
      return Variant(i);
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
      // Every digit counts: an exact reading with "." (not the lenient seven-decimal one).
      double d = 0;
      if (!TryStrToFloat(s, d, SQLFileSettings()) || !std::isfinite(d))
        NotConvertible(s, u"floating point value");
      return Variant(d);
    }
    case ftDate:
      return Variant::FromDate(ParseFixedDateTime(s, false));
    case ftDateTime:
    case ftTimeStamp:
      return Variant::FromDate(ParseFixedDateTime(s, true));
    case ftLargeint: {
      int64_t i = 0;
      if (!TryStrToInt64(s, i)) NotConvertible(s, u"integer value");
      return Variant(i);
    }
    default:
      return Variant(String(s));
  }
}

bool HasAttributes(const THtXMLNode& Fields) {
  return Fields.Attributes() && Fields.Attributes()->Count() > 0;
}

}  // namespace

// Tells whether a name can stand in SQL without quotes. "user_id" can; "2x", "my col", a reserved
// word in any case and the empty name can't. Characters from 0x80 up are accepted as letters.
bool IsPlainSQLName(StringView s) {
  if (s.empty() || (s[0] >= u'0' && s[0] <= u'9')) return false;
  for (Char c : s) {
    if (c >= 0x80) continue;
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
          c == u'_'))
      return false;
  }
  // A keyword of the SQL language (select, from, key, ...) needs quotes too.
  return !FindSQLReservedWord(AsciiLower(s));
}

String SchemaSQLName(TDMSchema& Schema, StringView AName) {
  return IsPlainSQLName(AName) ? String(AName) : Schema.QuoteName(AName);
}

String QuotedTableName(const TDMTable& T) {
  const String& n = T.Name();
  if (n.find(u'"') == String::npos) return T.QuotedName();
  // Only the part after the first dot is quoted; the prefix and its dot are kept as they are.
  const size_t dot = n.find(u'.');
  if (dot != String::npos) return n.substr(0, dot + 1) + DMQuoteDouble(n.substr(dot + 1));
  return DMQuoteDouble(n);
}

// Replaces what an XML name can't hold: "2nd col" becomes "_2nd_col", with the digit kept behind
// an added underscore, and "#id" becomes "_id". Different inputs can give the same name, so the
// result can't be mapped back.
String XMLSafeName(StringView s) {
  String r;
  r.reserve(s.size() + 1);
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (i == 0 ? IsXMLNameStart(c) : IsXMLNameChar(c)) {
      r += c;
    } else if (i == 0 && IsXMLNameChar(c)) {
      r += u'_';
      r += c;
    } else {
      r += u'_';
    }
  }
  if (r.empty()) r = u"_";
  return r;
}

std::unique_ptr<THtXMLNode> AsXML(TDMQuery& Q, int32_t Limit) {
  DataSet& D = OpenDataset(Q);
  const QueryColumns c(D);
  auto root = THtXMLNode::Create(u"<DATAPACKET><METADATA/></DATAPACKET>");
  THtXMLNode* fields = root->NodebyName(u"METADATA")->Add(u"FIELDS");
  std::vector<String> names;
  for (size_t i = 0; i < c.Names.size(); ++i) {
    // The same string names the column in FIELDS and the attribute in each R, which is how a
    // reader matches them; the display name survives only as caption.
    names.push_back(XMLSafeName(UnicodeUpper(c.Names[i])));
    THtXMLNode* f = fields->Add(u"FIELD");
    f->SetAttr(u"name", names.back());
    const String caption = D.FieldDisplayName(int32_t(i));
    if (!caption.empty()) f->SetAttr(u"caption", caption);
    f->SetAttr(u"type", DatapacketFieldType(c.Types[i]));
  }
  THtXMLNode* rows = root->Add(u"ROWDATA");
  StartWalk(D);
  bool quote;
  for (int32_t read = 0; More(D, Limit, read); ++read, D.Next()) {
    THtXMLNode* r = rows->Add(u"R");
    for (size_t i = 0; i < names.size(); ++i) {
      const String t = CellText(D.Value(int32_t(i)), c.Types[i], quote);
      if (!t.empty()) r->SetAttr(names[i], t);
    }
  }
  return root;
}

std::unique_ptr<THtXMLNode> AsRowData(TDMQuery& Q, int32_t Limit, bool LowerCase) {
  DataSet& D = OpenDataset(Q);
  const QueryColumns c(D);
  auto root = THtXMLNode::Create(u"<rowdata/>");
  std::vector<String> names;
  for (const String& n : c.Names)
    names.push_back(XMLSafeName(LowerCase ? UnicodeLower(n) : UnicodeUpper(n)));
  StartWalk(D);
  bool quote;
  for (int32_t read = 0; More(D, Limit, read); ++read, D.Next()) {
    THtXMLNode* r = root->Add(u"R");
    for (size_t i = 0; i < names.size(); ++i) {
      const String t = CellText(D.Value(int32_t(i)), c.Types[i], quote);
      if (!t.empty()) r->SetAttr(names[i], t);
    }
  }
  return root;
}

String AsJSON(TDMQuery& Q, int32_t Limit) {
  DataSet& D = OpenDataset(Q);
  const QueryColumns c(D);
  std::vector<String> keys;
  for (const String& n : c.Names) keys.push_back(u"\"" + JSONEscape(n) + u"\":");
  // With a positive Limit the export rewinds and forms an array. Otherwise it starts at the
  // current row and writes comma-separated objects without brackets, which the caller must add for
  // valid JSON.
  if (Limit > 0) D.First();
  String out;
  if (Limit > 0) out += u'[';
  bool firstRow = true;
  bool quote;
  for (int32_t read = 0; More(D, Limit, read); ++read, D.Next()) {
    if (!firstRow) out += u',';
    firstRow = false;
    out += u'{';
    bool first = true;
    for (size_t i = 0; i < keys.size(); ++i) {
      const Variant v = D.Value(int32_t(i));
      String text;
      if (v.IsEmptyOrNull()) {
        text = u"null";
      } else if (c.Types[i] == ftBlob) {
        text = u"\"" + JSONEscape(BytesToBase64(BlobBytes(v))) + u"\"";
      } else if (IsFloatType(c.Types[i]) && !std::isfinite(v.AsDouble())) {
        // JSON has no NaN or infinity. This is tested before CellText, whose empty text would drop
        // the key.
        text = u"null";
      } else {
        text = CellText(v, c.Types[i], quote);
        // An empty text or zero date drops its key, while a null keeps it: an ftInteger id of 7,
        // an empty name and a null note give {"id":7,"note":null}.
        if (text.empty()) continue;
        if (quote) text = u"\"" + JSONEscape(text) + u"\"";
      }
      if (!first) out += u',';
      first = false;
      out += keys[i];
      out += text;
    }
    out += u'}';
  }
  if (Limit > 0) out += u']';
  return out;
}

// Null fields set nothing, so an attribute already on ANode under that name stays. Names are used
// unchanged, and values come from AsString, not CellText.
void ToXML(TDMQuery& Q, THtXMLNode& ANode) {
  DataSet& D = OpenDataset(Q);
  for (int32_t i = 0; i < D.FieldCount(); ++i)
    if (!Q.IsNull(i)) ANode.SetAttr(D.FieldName(i), Q.AsString(i));
}

TDMQuery& InsertXML(TDMQuery& Q, const String& Table, const THtXMLNode& Fields, TDMSchema& Schema,
                    bool ReturnKey) {
  TDMTable* T = Schema.TablebyName(Table);
  if (!HasAttributes(Fields)) throw EDMException(u"Node has no attributes");
  String cols, marks;
  std::vector<Variant> params;
  // The table's fields drive the loop, so the columns follow schema order and attributes that
  // match no field are ignored.
  for (TDMField* F : T->Fields().Items()) {
    const THtText* v = ExactAttr(Fields, F->Name());
    if (!v) continue;
    if (!params.empty()) {
      cols += u',';
      marks += u',';
    }
    cols += SchemaSQLName(Schema, F->Name());
    // The marker number is the index the value is about to take in params, so it must be built
    // before push_back. Fields id and qty give "id,qty" and ":0,:1".
    marks += u":" + IntToStr(int64_t(params.size()));
    params.push_back(Converted(v->View(), F->DataType()));
  }
  if (params.empty()) throw EDMException(u"Node has no field values");
  String sql = u"insert into " + QuotedTableName(*T) + u"(" + cols + u") values (" + marks + u")";
  TDMIndex* pk = T->PrimaryKey();
  // The returning clause makes this a statement with a result, hence SelectWP; the caller reads
  // the key from Q. Without a primary key, ReturnKey has no effect.
  if (ReturnKey && pk) {
    sql += u" returning ";
    bool first = true;
    for (TDMField* P : pk->Fields().Items()) {
      if (!first) sql += u',';
      first = false;
      sql += SchemaSQLName(Schema, P->Name());
    }
    return Q.SelectWP(params, sql);
  }
  return Q.ExecWP(params, sql);
}

TDMQuery& UpdateXML(TDMQuery& Q, const String& Table, const THtXMLNode& Fields, TDMSchema& Schema) {
  TDMTable* T = Schema.TablebyName(Table);
  if (!HasAttributes(Fields)) throw EDMException(u"Node has no attributes");
  TDMIndex* pk = T->PrimaryKey();
  if (!pk) throw EDMException(Format(u"Table %s has no primary key", {T->Name()}));
  String set;
  std::vector<Variant> params;
  for (TDMField* F : T->Fields().Items()) {
    // Key fields identify the row and are never changed; a node that holds nothing else raises
    // below.
    if (F->IsPrimaryKey()) continue;
    const THtText* v = ExactAttr(Fields, F->Name());
    if (!v) continue;
    if (!params.empty()) set += u',';
    set += SchemaSQLName(Schema, F->Name()) + u"=:" + IntToStr(int64_t(params.size()));
    params.push_back(Converted(v->View(), F->DataType()));
  }
  if (params.empty()) throw EDMException(u"Node has no field values");
  String sql = u"update " + QuotedTableName(*T) + u" set " + set + u" where ";
  bool first = true;
  for (TDMField* P : pk->Fields().Items()) {
    const THtText* v = ExactAttr(Fields, P->Name());
    // Every key field needs a non-empty value. Leaving out one part of a composite key would let
    // the update reach more than one row.
    if (!v || v->View().empty())
      throw EDMException(
          Format(u"No value passed for primary key field %s of table %s", {P->Name(), T->Name()}));
    if (!first) sql += u" and ";
    first = false;
    // Numbering continues from the set list: qty=3 and key id=5 give "qty=:0" and "id=:1" with the
    // values 3 and 5.
    sql += SchemaSQLName(Schema, P->Name()) + u"=:" + IntToStr(int64_t(params.size()));
    params.push_back(Converted(v->View(), P->DataType()));
  }
  return Q.ExecWP(params, sql);
}

// Types without a case are declared as "string". The float group lists the same types as
// IsFloatType, and a type added to one belongs in the other, or the metadata and the cell text
// drift apart.
String DatapacketFieldType(TFieldType T) {
  switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
      return u"integer";
    case ftBoolean:
      return u"boolean";
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
      return u"float";
    case ftDate:
      return u"date";
    case ftTime:
      return u"time";
    case ftDateTime:
    case ftTimeStamp:
      return u"datetime";
    case ftBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
      return u"blob";
    default:
      return u"string";
  }
}

const FormatSettings& SQLFileSettings() {
  // Built once, on the first call, and safely so when threads race for it; the returned reference
  // stays valid until the program ends.
  static const FormatSettings fs = [] {
    FormatSettings s = FormatSettings::Invariant();
    s.DateSeparator = u'-';
    s.TimeSeparator = u':';
    s.DecimalSeparator = u'.';
    return s;
  }();
  return fs;
}

}  // namespace ht
