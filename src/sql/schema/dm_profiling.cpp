// Table content profiling: what a table's fields hold, from a sample of its rows.
//
// At most 500 rows are read. A field's distinct values are counted by the server
// only when the sample makes it look like a pick list: at most 100 distinct values
// (3 for numbers), fewer than the rows sampled, texts shorter than 255 characters,
// and not a key; and they are fetched only when the server reports fewer than 100
// and more than the sample saw. Names go into the statements through the schema's
// quoting; no data text ever does.
#include <map>
#include <vector>

#include "canvas/drawing_objects.h"
#include "core/base/str_utils.h"
#include "core/encoding/text_bytes.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

constexpr int32_t kSampleRows = 500;
constexpr size_t kPickListValues = 100;
constexpr size_t kNumericPickListValues = 3;
constexpr int32_t kLongText = 255;

bool IsNumberType(TFieldType t) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
      return true;
    default:
      return false;
  }
}

bool StartsWith(const TBytes& b, std::initializer_list<uint8_t> sig) {
  if (b.size() < sig.size()) return false;
  size_t i = 0;
  for (uint8_t c : sig)
    if (b[i++] != c) return false;
  return true;
}

// The kind of a blob's content from its first bytes; empty when none is known.
String BlobContentType(const TBytes& b) {
  if (b.size() <= 16) return {};
  if (IsImageData(b)) return u"image";
  if (StartsWith(b, {0xD0, 0xCF, 0x11})) return u"cdf";
  if (StartsWith(b, {'{', '\\', 'r', 't'})) return u"rtf";
  if (StartsWith(b, {0x50, 0x4B, 0x03})) return u"zip";
  if (StartsWith(b, {'%', 'P', 'D', 'F'})) return u"pdf";
  if (StartsWith(b, {0xEF, 0xBB, 0xBF}))
    for (size_t i = 3; i < b.size(); ++i)
      if (b[i] > 31) return b[i] == '<' ? u"xml" : u"";
  return {};
}

bool LooksLikeHTML(const String& s) {
  for (const char16_t* mark : {u"&nbsp;", u"<span ", u"<div ", u"<b "})
    if (s.find(mark) != String::npos) return true;
  return false;
}

// What the sample found for one column of the result.
struct TColumnProfile {
  TDMField* Field = nullptr;
  TFieldType Type = ftUnknown;
  String ContentType;
  // The distinct values by their upper-cased text (so abc and ABC are one), in
  // that order; each keeps the spelling seen first.
  std::map<String, String> Values;
  int32_t MaxLength = 0;

  void AddValue(const String& text) {
    Values.try_emplace(UnicodeUpper(text), text);
  }
  void Measure(const String& text) {
    if (!IsNumberType(Type) && int32_t(text.size()) > MaxLength) MaxLength = int32_t(text.size());
  }
};

}  // namespace

void TDMTable::FillContentType() {
  TDMQuery& q = FSchema->Provider().Q();
  const String table = FSchema->Quote(FName);
  q.Select(u"select count(*) from " + table);
  FRecordCount = q.AsInteger(0);

  q.Select(u"select * from " + table);
  DataSet* d = q.Dataset();
  std::vector<TColumnProfile> cols(size_t(d ? d->FieldCount() : 0));
  for (size_t c = 0; c < cols.size(); ++c) {
    cols[c].Type = d->FieldType(int32_t(c));
    cols[c].Field = FindField(d->FieldName(int32_t(c)));
  }

  int32_t sampled = 0;
  while (sampled < kSampleRows && !q.Eof()) {
    for (size_t c = 0; c < cols.size(); ++c) {
      TColumnProfile& p = cols[c];
      if (p.Field && (p.Field->IsInPrimaryKey() || p.Field->IsForeignKey())) continue;
      if (q.IsNull(int32_t(c))) continue;
      if (p.Type != ftBlob) {
        const String text = q.AsString(int32_t(c));
        p.AddValue(text);
        p.Measure(text);
        const bool htmlCapable =
            p.Type == ftMemo || p.Type == ftWideMemo ||
            ((p.Type == ftString || p.Type == ftWideString) && p.Field &&
             p.Field->Size() > kLongText);
        if (htmlCapable && LooksLikeHTML(text)) p.ContentType = u"html";
      } else if (p.ContentType.empty()) {
        // Blob bytes travel as text of one character per byte.
        p.ContentType = BlobContentType(StrToRawBytes(q.AsString(int32_t(c))));
      }
    }
    ++sampled;
    q.Next();
  }

  for (TColumnProfile& p : cols) {
    TDMField* f = p.Field;
    if (!f) continue;
    f->SetUniqueValuesCount(-1);
    const size_t seen = p.Values.size();
    const bool counted =
        !(p.Type == ftFloat || p.Type == ftCurrency || p.Type == ftBCD) &&
        !(f->IsNumeric() && seen > kNumericPickListValues) && seen <= kPickListValues &&
        int32_t(seen) < sampled && p.MaxLength < kLongText && !f->IsInPrimaryKey() &&
        !f->IsForeignKey();
    if (!counted) continue;
    const String name = FSchema->QuoteName(f->Name());
    const String where = u" from " + table + u" where " + name + u" is not null";
    q.Select(u"select count(distinct " + name + u")" + where);
    f->SetUniqueValuesCount(q.AsInteger(0));
    if (f->UniqueValuesCount() < int32_t(kPickListValues) &&
        f->UniqueValuesCount() > int32_t(seen)) {
      q.Select(u"select distinct " + name + where);
      for (; !q.Eof(); q.Next()) {
        const String text = q.AsString(0);
        p.AddValue(text);
        p.Measure(text);
      }
    }
  }

  for (TColumnProfile& p : cols) {
    TDMField* f = p.Field;
    if (!f) continue;
    f->SetContentType(p.ContentType);
    f->SetMaxDataLength(p.MaxLength);
    // The values in their order, each trimmed, joined by "," (a line break inside
    // a value separates like one between values).
    String joined;
    bool first = true;
    for (const auto& [key, text] : p.Values) {
      if (!first) joined += u",";
      first = false;
      joined += ReplaceStr(ReplaceStr(Trim(text), u"\r\n", u","), u"\n", u",");
    }
    f->SetUniqueValues(std::move(joined));
    if (FRecordCount > 0)
      f->SetUniqueValuesPercent(float(f->UniqueValuesCount()) * 100 / float(FRecordCount));
  }
}

}  // namespace ht
