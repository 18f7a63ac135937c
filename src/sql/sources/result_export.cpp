/*
 * Turns query results and other data sets into JSON, XML, in-memory data sets, filled objects,
 * arrays, text lines and rendered templates. The format code is written against DataSet; functions
 * given a THtSQLResult either wrap it in a DatasourceDataSet for that code or read the result
 * directly. The row loops move the source's own cursor and leave it at the end, so a caller's
 * position is not kept. Null values are left out of JSON, XML and filled objects, but hold their
 * place in arrays and delimited lines.
 */
#include "sql/sources/result_export.h"

#include <cmath>

#include "core/base/fast_string.h"
#include "core/encoding/json_escape.h"
#include "core/templates/template.h"
#include "core/values/date_format.h"
#include "core/values/format.h"
#include "core/xml_json/xml_node.h"
#include "core/xml_json/xml_writer.h"
#include "sql/execution/sql_select.h"
#include "sql/schema/dm_schema.h"
#include "sql/sources/mem_dataset.h"

namespace ht {

namespace {

// Fixed settings: exports never follow the process's separators.
String FixedDate(TDateTime d, const char16_t* pattern) {
  // The separators are changed in a local copy, so the default settings stay as they are.
  FormatSettings fs = DefaultFormatSettings();
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u':';
  return FormatDateTime(pattern, d, fs);
}

// Null, Empty and values that cannot be converted all become 0, so one bad value does not stop a
// whole export.
double ToFloat(const Variant& v) {
  if (v.IsEmptyOrNull()) return 0;
  try {
    return v.AsDouble();
  } catch (const Exception&) {
    return 0;
  }
}

}  // namespace

void DatasourceDataSet::Prior() {
  throw EDMException(u"Data set is unidirectional");
}

// A bad index or a source past its end gives Null here, whereas THtVirtualMemDataset raises for a
// bad index.
Variant DatasourceDataSet::Value(int32_t Index) const {
  Variant v;
  if (FSource.Eof() || Index < 0 || Index >= FSource.FieldCount()) return Variant::Null();
  FSource.GetFieldValue(Index, v);
  return v;
}

// Record numbers start at 1 and source rows at 0, so record 5 is row 4. A negative count means the
// total is unknown; the upper limit is then not checked and the source gets the row as asked.
void DatasourceDataSet::SetRecNo(int32_t n) {
  const int32_t count = FSource.RecordCount();
  if (n >= 1 && (count < 0 || n <= count)) FSource.SetRow(n - 1);
}

// Each row becomes an object preceded by a carriage return, with no enclosing array and no comma
// between rows. A row with id 1, a Null name and code "a" gives {"id":1 ,"code":"a"}.
String DataSetAsJSON(DataSet& D) {
  const int32_t n = D.FieldCount();
  std::vector<String> keys;
  // Keys are JSON strings: a quote inside a name is escaped, not doubled.
  for (int32_t i = 0; i < n; ++i) keys.push_back(u"\"" + JSONEscape(D.FieldName(i)) + u"\":");
  TFastString out;
  for (D.First(); !D.Eof(); D.Next()) {
    out.AddChar(u'\r');
    out.AddChar(u'{');
    bool first = true;
    for (int32_t i = 0; i < n; ++i) {
      const Variant v = D.Value(i);
      if (v.IsEmptyOrNull()) continue;
      // The separator depends on whether a member was written, not on i: if the first field is
      // Null, the second must not start with a comma.
      if (!first) out.Add(u" ,");
      first = false;
      out.Add(keys[size_t(i)]);
      switch (D.FieldType(i)) {
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftByte:
        case ftLongWord:
        case ftShortint:
        case ftAutoInc:
          out.Add(IntToStr(v.AsInt64()));
          break;
        case ftBoolean:
          out.Add(v.AsBoolean() ? u"true" : u"false");
          break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
        case ftSingle:
        case ftExtended: {
          const double d = ToFloat(v);
          // JSON has no form for NaN or infinity, so these are written as null.
          if (std::isfinite(d))
            out.Add(d, 8, true);
          else
            out.Add(u"null");
          break;
        }
        case ftDate:
          out.Add(u"\"" + FixedDate(v.AsDateTime(), u"yyyy-mm-dd") + u"\"");
          break;
        case ftTime:
          out.Add(u"\"" + FixedDate(v.AsDateTime(), u"hh:nn:ss") + u"\"");
          break;
        case ftDateTime:
        case ftTimeStamp:
          // The T is quoted in the pattern so that it is copied as a letter and not taken as a
          // format code; nn stands for minutes because mm is the month.
          out.Add(u"\"" + FixedDate(v.AsDateTime(), u"yyyy-mm-dd\"T\"hh:nn:ss") + u"\"");
          break;
        default:
          out.Add(u"\"" + JSONEscape(v.AsString()) + u"\"");
          break;
      }
    }
    out.AddChar(u'}');
  }
  return out.AsString();
}

// Builds the field list first and then one R node per row, with values as attributes. The caller
// owns the returned root; the other node pointers only refer into its tree. A Null value has no
// attribute, so a reader must take a missing one as Null.
std::unique_ptr<THtXMLNode> DataSetAsDatapacket(DataSet& D) {
  auto root = THtXMLNode::Create(u"<DATAPACKET><METADATA><FIELDS/></METADATA></DATAPACKET>");
  THtXMLNode* fields = root->NodebyName(u"METADATA/FIELDS");
  const int32_t n = D.FieldCount();
  // The rows carry each value under the field's name as an XML name (a name
  // like "count *" is escaped); the FIELD keeps the name itself.
  std::vector<String> names;
  for (int32_t i = 0; i < n; ++i) {
    THtXMLNode* f = fields->Add(u"FIELD");
    f->SetAttr(u"name", D.FieldName(i));
    names.push_back(XMLNameOf(D.FieldName(i)));
    f->SetAttr(u"type", DatapacketFieldType(D.FieldType(i)));
  }
  THtXMLNode* rows = root->Add(u"ROWDATA");
  for (D.First(); !D.Eof(); D.Next()) {
    THtXMLNode* r = rows->Add(u"R");
    for (int32_t i = 0; i < n; ++i) {
      const Variant v = D.Value(i);
      if (v.IsEmptyOrNull()) continue;
      switch (D.FieldType(i)) {
        case ftDate:
          r->SetDate(names[size_t(i)], v.AsDateTime());
          break;
        case ftDateTime:
        case ftTimeStamp:  // declared "datetime" above, so written as one
          r->SetDateTime(names[size_t(i)], v.AsDateTime());
          break;
        default:
          r->SetAttr(names[size_t(i)], v.AsString());
      }
    }
  }
  return root;
}

// Replaces the fields and records of ADest with those of D. Clear must come first because it also
// closes ADest, and AddField raises on an open set. D is read from its current row onward, as it
// is not rewound here; ADest ends up on its first record.
void DataSetToDataset(DataSet& D, THtVirtualMemDataset& ADest) {
  ADest.Clear();
  const int32_t n = D.FieldCount();
  std::vector<TFieldType> types;
  for (int32_t i = 0; i < n; ++i) {
    TFieldType t = D.FieldType(i);
    // Both string types are stored as wide strings, so the loop below has a single text type to
    // test for.
    if (t == ftString) t = ftWideString;
    const bool text = t == ftWideString;
    ADest.AddField(D.FieldName(i), t, text ? D.FieldSize(i) : 0, D.FieldDisplayName(i));
    types.push_back(t);
  }
  ADest.Open();
  for (; !D.Eof(); D.Next()) {
    ADest.Append();
    for (int32_t i = 0; i < n; ++i) {
      const Variant v = D.Value(i);
      // A Null is simply not set and reads back as Null. The record is posted even if every value
      // was skipped, so the row count still matches.
      if (v.IsEmptyOrNull()) continue;
      if (types[size_t(i)] == ftWideString)
        ADest.SetValue(i, Variant(v.AsString()));
      else if (types[size_t(i)] == ftInteger)
        ADest.SetValue(i, Variant(v.AsInteger()));
      else
        ADest.SetValue(i, v);
    }
    ADest.Post();
  }
  ADest.First();
}

namespace {

// The target of one column: a property if Prop is set, otherwise a field. Type relies on at least
// one of the two being set, which DataSetUnserialize checks before it keeps a member.
struct Member {
  const ReflectProperty* Prop = nullptr;
  const ReflectField* Field = nullptr;
  const ReflectType* Type() const { return Prop ? Prop->Type() : Field->Type(); }
};

// Converts a column value to the kind the member's type asks for. Sets skip when there is nothing
// to assign, and the caller then leaves the member alone.
ReflectValue Converted(const ReflectType* t, const Variant& v, bool& skip) {
  skip = false;
  switch (t->Kind) {
    case TTypeKind::tkInteger:
      // Unsigned 32-bit values go through Int64, since 3000000000, for one, is above the signed
      // limit of 2147483647.
      if (!t->Signed && t->OrdSize == 4) return ReflectValue::Scalar(t, Variant(v.AsInt64()));
      return ReflectValue::Scalar(t, Variant(v.AsInteger()));
    case TTypeKind::tkInt64:
      return ReflectValue::Scalar(t, Variant(v.AsInt64()));
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: {
      const String s = v.AsString();
      // An empty text has no first character to assign; a longer one gives only its first, so
      // "abc" becomes "a".
      if (s.empty()) {
        skip = true;
        return {};
      }
      return ReflectValue::Scalar(t, Variant(s[0]));
    }
    case TTypeKind::tkEnumeration:
      // Only the text true counts as true here; a value whose text is "1" gives false.
      if (t->IsBoolean())
        return ReflectValue::Scalar(t, Variant(SameTextAscii(v.AsString(), u"true")));
      return ReflectValue::Scalar(t, Variant(v.AsString()));  // by value name
    case TTypeKind::tkFloat:
      return ReflectValue::Scalar(t, Variant(ToFloat(v)));
    case TTypeKind::tkUString:
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
      return ReflectValue::Scalar(t, Variant(v.AsString()));
    default:
      return ReflectValue::FromVariant(v);
  }
}

}  // namespace

// Creates one object per row through AConstructor and fills its members by column name. With no
// rows the constructor is not called. Nothing is handed back, so the supplier of AConstructor has
// to keep hold of the objects. Members are looked up once, on the class of the first object, so
// later calls must return objects those members fit.
void DataSetUnserialize(DataSet& D, const THtUnserializeCreate& AConstructor) {
  D.First();
  if (D.Eof()) return;
  ReflectObject obj = AConstructor();
  if (!obj.Class) throw EDMException(Format(u"Class %s has no RTTI", {String(u"(unknown)")}));
  const ReflectClass* cls = obj.Class;
  const int32_t n = D.FieldCount();
  std::vector<Member> members;
  for (int32_t i = 0; i < n; ++i) {
    Member m;
    const String name = D.FieldName(i);
    m.Prop = cls->FindProperty(name);
    // A property that cannot be written gives way to a field of the same name.
    if (!m.Prop || !m.Prop->IsWritable()) {
      m.Prop = nullptr;
      m.Field = cls->FindField(name);
    }
    if (!m.Prop && !m.Field)
      throw EDMException(Format(u"Field/Proprty %s not found in class %s", {name, cls->Name()}));
    members.push_back(m);
  }
  bool firstRow = true;
  for (; !D.Eof(); D.Next()) {
    // The first object was already created above to find the class, so it serves the first row;
    // creating another here would leave one unfilled.
    if (!firstRow) obj = AConstructor();
    firstRow = false;
    if (obj.IsNil()) continue;
    for (int32_t i = 0; i < n; ++i) {
      const Variant v = D.Value(i);
      // A Null leaves the member with whatever value the constructor gave it.
      if (v.IsEmptyOrNull()) continue;
      const Member& m = members[size_t(i)];
      bool skip = false;
      const ReflectValue rv = Converted(m.Type(), v, skip);
      if (skip) continue;
      if (m.Prop)
        m.Prop->SetValue(obj, {}, rv);
      else
        m.Field->SetValue(obj, rv);
    }
  }
}

// --- a query result ------------------------------------------------------------------------

namespace {

// The first column of the first row, or Null for a result without rows. AsString turns that Null
// into an empty string, while AsInteger and AsDouble leave it to the variant's own conversion.
Variant FirstValue(THtSQLResult& R) {
  return R.SQLData().RowCount() > 0 ? R.SQLData().GetValue(0, 0) : Variant::Null();
}

}  // namespace

String AsString(THtSQLResult& R) {
  const Variant v = FirstValue(R);
  return v.IsEmptyOrNull() ? String() : v.AsString();
}

int32_t AsInteger(THtSQLResult& R) {
  return FirstValue(R).AsInteger();
}

double AsDouble(THtSQLResult& R) {
  return FirstValue(R).AsDouble();
}

ReflectValue AsValue(THtSQLResult& R) {
  return ReflectValue::FromVariant(FirstValue(R));
}

// A result without rows, or whose first row tests false, gives a row made with size 0.
THtSQLRow AsRow(THtSQLResult& R) {
  THtSQLData& d = R.SQLData();
  if (d.RowCount() > 0)
    if (const THtSQLRow& row = d.RowData(0)) return row;
  return THtSQLRow::Make(0);
}

TVar2DynArray AsRowSet(THtSQLResult& R) {
  // A one-way query may not have read all its rows yet, so the rest is fetched before the rows are
  // counted.
  if (R.Query && R.Query->Unidirectional()) R.Query->FetchAll();
  THtSQLData& d = R.SQLData();
  d.Data.resize(size_t(d.RowCount()));
  d.Data.shrink_to_fit();
  return d.Data;
}

std::vector<String> AsStringArray(THtSQLResult& R) {
  std::vector<String> out;
  // RecordCount can be negative when the total is unknown; the minimum of 16 keeps that from
  // becoming a huge size_t.
  out.reserve(size_t(std::max(R.RecordCount(), 16)));
  Variant v;
  for (R.First(); !R.Eof(); R.Next()) {
    R.GetFieldValue(0, v);
    out.push_back(v.IsEmptyOrNull() ? String() : v.AsString());
  }
  return out;
}

std::vector<double> AsDoubleArray(THtSQLResult& R) {
  std::vector<double> out;
  out.reserve(size_t(std::max(R.RecordCount(), 16)));
  Variant v;
  for (R.First(); !R.Eof(); R.Next()) {
    R.GetFieldValue(0, v);
    out.push_back(ToFloat(v));
  }
  return out;
}

// Adds one line per row to AValue without clearing it first. A Null adds no text but keeps its
// delimiter, so 1, Null, x with ";" gives 1;;x and the columns stay in place.
void ToStringList(THtSQLResult& R, std::vector<String>& AValue, const String& ADelimiter) {
  const int32_t n = R.FieldCount();
  Variant v;
  for (R.First(); !R.Eof(); R.Next()) {
    String line;
    for (int32_t i = 0; i < n; ++i) {
      if (i) line += ADelimiter;
      R.GetFieldValue(i, v);
      if (!v.IsEmptyOrNull()) line += v.AsString();
    }
    AValue.push_back(std::move(line));
  }
}

std::vector<String> AsStringList(THtSQLResult& R) {
  std::vector<String> out;
  ToStringList(R, out, u";");
  return out;
}

String AsJSON(THtSQLResult& R) {
  DatasourceDataSet d(R);
  return DataSetAsJSON(d);
}

// Renders the template once per row and joins the results. The columns must be built before the
// names are collected, since R.Columns is read for them.
String AsHTML(THtSQLResult& R, const String& ATemplate) {
  R.BuildColumns();
  // Display-column names first, then field names; compared without case.
  std::vector<std::pair<String, int32_t>> names;
  for (const THtSQLResultColumn& c : R.Columns)
    names.emplace_back(UnicodeLower(c.Name), c.FieldIndex);
  for (int32_t i = 0; i < R.FieldCount(); ++i) names.emplace_back(UnicodeLower(R.FieldName(i)), i);
  THtTemplate t(ATemplate);
  Variant v;
  const THtGetVarEvent resolve = [&](THtTemplate*, THtTemplateContext*, StringView AVarName,
                                     String& Res) {
    const String key = UnicodeLower(AVarName);
    // The first match wins, so a display column hides a field of the same name. An unknown name
    // returns false and leaves Res untouched.
    for (const auto& [name, field] : names)
      if (name == key) {
        R.GetFieldValue(field, v);
        Res = v.IsEmptyOrNull() ? String() : v.AsString();
        return true;
      }
    return false;
  };
  TFastString out;
  for (R.First(); !R.Eof(); R.Next()) out.Add(t.ThreadSafeRender(nullptr, nullptr, resolve));
  return out.AsString();
}

std::unique_ptr<THtXMLNode> AsDatapacket(THtSQLResult& R) {
  DatasourceDataSet d(R);
  return DataSetAsDatapacket(d);
}

// The adapter lives only for this call; the rows are copied into ADataset, whose earlier fields
// and records are lost.
void ToDataset(THtSQLResult& R, THtVirtualMemDataset& ADataset) {
  DatasourceDataSet d(R);
  DataSetToDataset(d, ADataset);
}

std::unique_ptr<THtVirtualMemDataset> AsDataset(THtSQLResult& R) {
  auto d = std::make_unique<THtVirtualMemDataset>();
  ToDataset(R, *d);
  return d;
}

void Unserialize(THtSQLResult& R, const THtUnserializeCreate& AConstructor) {
  DatasourceDataSet d(R);
  DataSetUnserialize(d, AConstructor);
}

}  // namespace ht
