// Cross tables: the rows of a packet pivoted by "metadata/@transform" while the
// packet loads, so that totals and the table see an ordinary packet.
//
//   transform="1-12"        pivot by number: the row's FIELD names the column F1..F12
//   transform="MONTH,SIZE"  pivot by names: one column per combination of values
//
// The field named "*" (the star field) describes the generated columns; every row
// puts its VALUE (else VALUE_) into its column, and consecutive rows with equal key
// columns (all fields but the star) collapse into one row.
#include <algorithm>

#include "core/base/str_utils.h"
#include "core/values/float_format.h"
#include "reports/datapackets/datapacket.h"
#include "reports/document/report_document.h"
#include "script/script_values.h"

namespace ht {

namespace {

// Cross tables generate at most this many columns ("Too many columns in cross
// table" beyond).
constexpr int64_t kMaxCrossColumns = 4096;

THtXMLNode* StarField(THtXMLNode* Fields) {
  for (int32_t i = 0; i < Fields->Count(); ++i)
    if (THtXMLNode* f = Fields->GetNode(i); f && f->GetAttribute(u"name") == u"*") return f;
  return nullptr;
}

// The search resumes after the inserted text, so a replacement that contains the mark, such as
// "##" for "#", is not expanded again and the loop ends.
void ReplaceAllText(String& s, StringView from, StringView to) {
  if (from.empty()) return;
  size_t p = 0;
  while ((p = s.find(from, p)) != String::npos) {
    s.replace(p, from.size(), to);
    p += to.size();
  }
}

// Fills the star field's template: @NAME@ marks take the row's attributes and "#" takes the value.
// With Value "5" and a row with SIZE="XL", "@SIZE@: #" gives "XL: 5".
String Substitute(const String& Template, const String& Value, const THtNode* Row) {
  if (Template.empty()) return Value;
  String text = Template;
  if (const THtAttributes* a = Row->Attributes())
    for (int32_t i = 0; i < a->Count(); ++i) {
      const String& name = a->GetName(i);
      const String value(a->GetValue(i).View());
      ReplaceAllText(text, u"@" + name + u"@", value);
      ReplaceAllText(text, u"@" + UnicodeUpper(name) + u"@", value);
    }
  ReplaceAllText(text, u"#", Value);
  // A row with a FIELD attribute has filled this mark in the loop above; for other rows it is
  // erased.
  ReplaceAllText(text, u"@FIELD@", u"");
  return text;
}

std::unique_ptr<THtXMLNode> FieldFrom(const THtXMLNode* Star) {
  auto f = Star->Clone();
  // The star's own children (cell templates) stay with each generated column.
  return f;
}

void RemoveField(THtXMLNode* Fields, THtXMLNode* F) {
  std::vector<THtXMLNode*> keep;
  for (int32_t i = 0; i < Fields->Count(); ++i)
    if (Fields->GetNode(i) != F) keep.push_back(Fields->GetNode(i));
  DatapacketSetRows(Fields, keep);
}

}  // namespace

// Joins the values of every field but the star with "|", e.g. "North|2024". Empty values keep
// their separator, so "|2024" and "2024|" stay different keys.
String TDatapacketProcessor::CrossKey(THtXMLNode* Row, int32_t StarIndex) const {
  String key;
  bool first = true;
  for (int32_t i = 0; i < FieldCount(); ++i) {
    if (i == StarIndex) continue;
    if (!first) key += u'|';
    first = false;
    key += FieldValue(Row, i);
  }
  return key;
}

// Folds each run of neighbouring rows with equal CrossKey into its first row: every row of the run
// writes its cell there, under the name that Target returns. Equal keys that stand apart give
// separate rows.
void TDatapacketProcessor::Collapse(int32_t StarIndex, const String& Template,
                                    const std::function<String(THtXMLNode*)>& Target) {
  std::vector<THtXMLNode*> keep;
  THtXMLNode* start = nullptr;
  String startKey;
  for (int32_t j = 0; j < Rows->Count(); ++j) {
    THtXMLNode* row = Rows->GetNode(j);
    const String key = CrossKey(row, StarIndex);
    // The test of start covers the first row, whose key may be empty like the initial startKey.
    // When the star is the only field, the whole packet collapses into one row.
    if (!start || key != startKey) {
      start = row;
      startKey = key;
      keep.push_back(row);
    }
    String value = DatapacketRowAttr(row, u"VALUE");
    if (value.empty()) value = DatapacketRowAttr(row, u"VALUE_");
    const String target = Target(row);
    if (!target.empty()) start->SetAttr(target, Substitute(Template, value, row));
  }
  DatapacketSetRows(Rows, keep);
}

void TDatapacketProcessor::Transform() {
  const String transform = Trim(Meta->GetAttribute(u"transform"));
  if (transform.empty() || !Rows) return;
  // The search starts at the second character so that a leading minus counts as a sign: "-3-5"
  // gives a = -3 and b = 5. Without two integers the text is a list of names.
  const size_t dash = transform.find(u'-', 1);
  int32_t a = 0, b = 0;
  if (dash != String::npos && TryStrToInt(Trim(StringView(transform).substr(0, dash)), a) &&
      TryStrToInt(Trim(StringView(transform).substr(dash + 1)), b))
    TransformByNumber(a, b);
  else
    TransformByNames(transform);
  BuildFieldDesc();
}

void TDatapacketProcessor::TransformByNumber(int32_t A, int32_t B) {
  THtXMLNode* star = StarField(Fields);
  if (!star || Rows->Count() == 0) return;
  // The count is taken in 64 bits, so extreme ends cannot overflow it. "1-12" gives 12; "5-1"
  // gives -3, passes and generates no columns.
  if (int64_t(B) - int64_t(A) + 1 > kMaxCrossColumns)
    throw EHtReportException(u"Too many columns in cross table");
  int32_t starIndex = -1;
  for (int32_t i = 0; i < Fields->Count(); ++i)
    if (Fields->GetNode(i) == star) starIndex = i;
  const String tmpl = star->GetAttribute(u"template");
  Collapse(starIndex, tmpl, [](THtXMLNode* row) {
    const String f = DatapacketRowAttr(row, u"FIELD");
    return f.empty() ? String() : u"F" + f;
  });
  for (int32_t i = A; i <= B; ++i) {
    auto f = FieldFrom(star);
    f->SetAttr(u"name", u"F" + IntToStr(i));
    if (star->GetAttribute(u"caption").empty()) f->SetAttr(u"caption", IntToStr(i));
    f->SetAttr(u"crossvalue", IntToStr(i));
    f->SetAttr(u"type", u"float");
    Fields->AddNode(std::move(f));
  }
  if (!star->GetAttribute(u"total").empty()) {
    auto f = FieldFrom(star);
    THtXMLNode* first = Fields->GetNode(0);
    // The first field's "total" text, which TTotalList prints as a label when it is not a
    // statistic, also heads this column.
    String caption = first->GetAttribute(u"total");
    if (caption.empty()) caption = first->GetAttribute(u"Total");
    f->SetAttr(u"name", u"FTOTAL");
    f->SetAttr(u"caption", caption);
    f->SetAttr(u"class", u"total");
    f->SetAttr(u"type", u"float");
    Fields->AddNode(std::move(f));
  }
  for (int32_t i = 0; i < Rows->Count(); ++i) {
    THtXMLNode* row = Rows->GetNode(i);
    row->SetAttrI(u"ROW", i);
    double sum = 0;
    for (int32_t k = A; k <= B; ++k)
      sum += iStrToFloat(Trim(DatapacketRowAttr(row, u"F" + IntToStr(k))));
    row->SetAttr(u"FTOTAL", FloatToStr(sum));
  }
  // The star is removed last because the columns are cloned from it and its attributes are read
  // until here.
  RemoveField(Fields, star);
}

// Sorts the rows, collects the distinct values of each selector column, numbers their combinations
// and collapses the rows into the columns F0, F1 and so on.
void TDatapacketProcessor::TransformByNames(const String& Names) {
  if (Rows->Count() == 0) return;
  THtXMLNode* star = StarField(Fields);
  int32_t starIndex = -1;
  for (int32_t i = 0; i < Fields->Count(); ++i)
    if (Fields->GetNode(i) == star) starIndex = i;
  // Collapse merges neighbours only, so rows with equal keys are first brought together. With
  // groupsort="false" the loaded order stays, and a key that returns later starts another row.
  if (Meta->GetAttribute(u"groupsort") != u"false") {
    struct TItem {
      THtXMLNode* Row;
      std::vector<String> Keys;
    };
    std::vector<TItem> items;
    for (int32_t i = 0; i < Rows->Count(); ++i) {
      TItem it{Rows->GetNode(i), {}};
      for (int32_t f = 0; f < FieldCount(); ++f)
        if (f != starIndex) it.Keys.push_back(FieldValue(it.Row, f));
      items.push_back(std::move(it));
    }
    // Keys compare as text, so "10" sorts before "9". Stability keeps rows with equal keys in load
    // order, which decides the row that stays.
    std::stable_sort(items.begin(), items.end(),
                     [](const TItem& x, const TItem& y) { return x.Keys < y.Keys; });
    std::vector<THtXMLNode*> order;
    for (auto& it : items) order.push_back(it.Row);
    DatapacketSetRows(Rows, order);
  }
  std::vector<String> columns;
  {
    size_t start = 0;
    while (start <= Names.size()) {
      size_t comma = Names.find(u',', start);
      if (comma == String::npos) comma = Names.size();
      String n = Trim(StringView(Names).substr(start, comma - start));
      if (!n.empty()) columns.push_back(std::move(n));
      start = comma + 1;
    }
  }
  if (columns.empty()) return;
  // Distinct values of each selector column, sorted without regard to case.
  struct TColumn {
    std::vector<String> Values;  // as first seen
    std::vector<String> Lower;
  };
  std::vector<TColumn> cols(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    std::vector<std::pair<String, String>> seen;  // lower, as written
    for (int32_t i = 0; i < Rows->Count(); ++i) {
      const String v = DatapacketRowAttr(Rows->GetNode(i), columns[c]);
      seen.emplace_back(UnicodeLower(v), v);
    }
    std::stable_sort(seen.begin(), seen.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // Equal lower-case texts are adjacent after the stable sort, so "Jan" followed by "JAN" adds
    // one value, spelled as the first row has it.
    for (auto& [lower, v] : seen)
      if (cols[c].Lower.empty() || cols[c].Lower.back() != lower) {
        cols[c].Lower.push_back(lower);
        cols[c].Values.push_back(v);
      }
  }
  // Numbers the combinations with the last column changing fastest. With 3 months and 2 sizes,
  // mult is {2, 1} and crossCount 6; the third month with the second size gets 2 * 2 + 1 = 5,
  // column F5.
  std::vector<int64_t> mult(columns.size(), 1);
  int64_t crossCount = 1;
  for (size_t c = columns.size(); c-- > 0;) {
    mult[c] = crossCount;
    crossCount *= int64_t(cols[c].Values.size());
    if (crossCount > kMaxCrossColumns) throw EHtReportException(u"Too many columns in cross table");
  }
  if (!star) return;
  const String tmpl = star->GetAttribute(u"template");
  // Collapse below works the template into the cell texts, so the generated columns must not carry
  // it; they inherit html="true" from the star instead.
  if (!tmpl.empty()) {
    if (THtAttributes* at = star->Attributes()) at->ClearAttr(u"template");
    star->SetAttr(u"html", u"true");
  }
  Collapse(starIndex, tmpl, [&](THtXMLNode* row) {
    int64_t index = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
      const String lower = UnicodeLower(DatapacketRowAttr(row, columns[c]));
      auto it = std::lower_bound(cols[c].Lower.begin(), cols[c].Lower.end(), lower);
      index += int64_t(it - cols[c].Lower.begin()) * mult[c];
    }
    return u"F" + IntToStr(index);
  });
  const bool hasCaption = !star->GetAttribute(u"caption").empty();
  for (int64_t index = 0; index < crossCount; ++index) {
    String joined;
    for (size_t c = 0; c < columns.size(); ++c) {
      if (c) joined += u'|';
      // Reverses the numbering: for index 5 with 3 months and 2 sizes, (5 / 2) % 3 = 2 and (5 / 1)
      // % 2 = 1, the third month and second size.
      joined += cols[c].Values[size_t((index / mult[c]) % int64_t(cols[c].Values.size()))];
    }
    auto f = FieldFrom(star);
    f->SetAttr(u"name", u"F" + IntToStr(index));
    if (!hasCaption) f->SetAttr(u"caption", joined.empty() ? String(u" ") : joined);
    f->SetAttr(u"crossvalue", joined);
    f->SetAttr(u"type", u"float");
    Fields->AddNode(std::move(f));
  }
  const String totalColumn = star->GetAttribute(u"totalcolumn");
  // totalcolumn="false" drops the column, though the rows still receive FTOTAL; "max" and "min"
  // choose the statistic, and other texts give the sum.
  if (!star->GetAttribute(u"total").empty() && totalColumn != u"false") {
    auto f = FieldFrom(star);
    f->SetAttr(u"name", u"FTOTAL");
    f->SetAttr(u"caption", Fields->GetNode(0)->GetAttribute(u"total"));
    f->SetAttr(u"class", u"total");
    f->SetAttr(u"type", u"float");
    Fields->AddNode(std::move(f));
  }
  for (int32_t i = 0; i < Rows->Count(); ++i) {
    THtXMLNode* row = Rows->GetNode(i);
    row->SetAttrI(u"ROW", i);
    double total = 0;
    for (int64_t k = 0; k < crossCount; ++k) {
      const double v = iStrToFloat(Trim(DatapacketRowAttr(row, u"F" + IntToStr(k))));
      // The first column seeds the extreme, so a row of -5 and -3 has the maximum -3 rather than
      // 0.
      if (totalColumn == u"max")
        total = k == 0 ? v : std::max(total, v);
      else if (totalColumn == u"min")
        total = k == 0 ? v : std::min(total, v);
      else
        total += v;
    }
    row->SetAttr(u"FTOTAL", FloatToStr(total));
  }
  RemoveField(Fields, star);
}

}  // namespace ht
