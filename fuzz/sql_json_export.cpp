// Random rowsets exported as a JSON file and read back with the core JSON reader:
// "[" + the file + "]" always reads, holds one object per row, and every non-Null
// cell comes back under its field's name with its value (texts and names escaped
// and unescaped faithfully, numbers to 8 decimals); Null cells are absent.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"
#include "sql/execution/sql_result.h"
#include "sql/sources/result_file_export.h"

using namespace ht;

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  // Reading past the end gives zeros and leaves the pointer alone, so short inputs still build a
  // complete rowset.
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  // The first byte is the highest: 01 02 gives 258. Up to 8 bytes fit, and input that runs out
  // fills the low bytes with zeros.
  uint64_t Bits(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | Byte();
    return v;
  }
  // A short text: up to 15 bytes read as UTF-8 (invalid bytes become U+FFFD).
  String Text() {
    const size_t len = Byte() % 16;
    std::string s;
    for (size_t i = 0; i < len; ++i) s += char(Byte());
    return Utf8ToString(s);
  }
};

const TFieldType kTypes[] = {ftInteger,    ftLargeint, ftFloat,    ftBoolean,
                             ftWideString, ftDate,     ftDateTime, ftTime,
                             ftSmallint,   ftCurrency, ftWord,     ftString};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "mismatch: %s\n", what);
  std::abort();
}

// The text expected for a date cell. The T is quoted so that it is copied as a letter and not read
// as part of the format. An ftDate cell drops its time part and an ftTime cell its date.
String DateText(const Variant& v, TFieldType t) {
  FormatSettings fs = FormatSettings::Invariant();
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u':';
  const char16_t* p = t == ftDate   ? u"yyyy-mm-dd"
                      : t == ftTime ? u"hh:nn:ss"
                                    : u"yyyy-mm-dd\"T\"hh:nn:ss";
  return FormatDateTime(p, v.AsDateTime(), fs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  const int32_t cols = 1 + r.Byte() % 6;
  const int32_t rows = r.Byte() % 8;
  auto d = std::make_shared<THtSQLData>();
  std::vector<TFieldType> types;
  for (int32_t c = 0; c < cols; ++c) {
    types.push_back(kTypes[r.Byte() % std::size(kTypes)]);
    d->AddField(r.Text(), types.back(), 10);
  }
  for (int32_t row = 0; row < rows; ++row) {
    d->PRow(row, cols);
    for (int32_t c = 0; c < cols; ++c) {
      // About one cell in five is Null. Once the input is used up Byte gives 0, so the remaining
      // cells are Null.
      if (r.Byte() % 5 == 0) {
        d->SetValue(row, c, Variant::Null());
        continue;
      }
      Variant v;
      switch (types[size_t(c)]) {
        case ftInteger:
          v = Variant(int32_t(r.Bits(4)));
          break;
        case ftSmallint:
          // The two bytes are read as signed: FFFF becomes -1 here, but 65535 for ftWord below.
          v = Variant(int32_t(int16_t(r.Bits(2))));
          break;
        case ftWord:
          v = Variant(int32_t(r.Bits(2)));
          break;
        case ftLargeint:
          v = Variant(int64_t(r.Bits(8)));
          break;
        // Six bytes less 2^47 give whole numbers on both sides of zero, and dividing by 1 to 256
        // adds fractions: 2^47 + 1 with a divisor byte of 1 gives 0.5.
        case ftFloat:
        case ftCurrency: {
          // Finite values of a range the 8 decimals can tell apart.
          const double x = double(int64_t(r.Bits(6)) - (int64_t(1) << 47)) / double(1 + r.Byte());
          v = Variant(x);
          break;
        }
        case ftBoolean:
          v = Variant(bool(r.Byte() & 1));
          break;
        // All three types get a day and a time of day, 43200 seconds being 0.5, so for ftDate and
        // ftTime one part has to be left out of the exported text.
        case ftDate:
        case ftDateTime:
        case ftTime:
          // Years 1 to 9999, whole seconds.
          v = Variant::FromDate(double(int64_t(r.Bits(3) % 3652058) - 693593) +
                                double(r.Bits(3) % 86400) / 86400.0);
          break;
        default:
          v = Variant(r.Text());
      }
      d->SetValue(row, c, v);
    }
  }
  // The rowset renames a repeated name by appending the field's index, which can
  // meet a name given as such ("a", "a2", "a"): such field lists are left out here.
  for (size_t i = 0; i < d->Fields.size(); ++i)
    for (size_t k = 0; k < i; ++k)
      if (UnicodeLower(d->Fields[i].Name) == UnicodeLower(d->Fields[k].Name)) return 0;
  THtSQLResult res(d);
  const std::string bytes = JSONExportBytes(res);
  // The mark is three bytes long; checking it first makes the cut at byte 3 below correct.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) Fail("byte-order mark");
  if (!IsValidUtf8(bytes)) Fail("UTF-8");
  std::unique_ptr<THtXMLNode> tree;
  try {
    tree = THtXMLNode::CreatefromJSON(u"[" + Utf8ToString(bytes.substr(3)) + u"]");
  } catch (const Exception&) {
    Fail("the export does not read as JSON");
  }
  int32_t n = 0;
  for (THtNode* o = tree->FirstChildTag(); o; o = o->NextSibling(), ++n) {
    // Stops before GetValue is asked for a row past the last one; n is both the object's position
    // and its row.
    if (n >= rows) Fail("more objects than rows");
    // May be null; that counts as an object without members, which is right only for a row of
    // Nulls.
    const THtAttributes* a = o->Attributes();
    int32_t members = 0;
    for (int32_t c = 0; c < cols; ++c) {
      const Variant v = d->GetValue(n, c);
      const String name = d->Fields[size_t(c)].Name;
      if (v.IsEmptyOrNull()) {
        if (a && a->FindValue(name)) Fail("a Null cell is present");
        continue;
      }
      // Counts the non-Null cells for the check after the loop, which finds extra members that no
      // lookup by name would notice: three columns with one Null must give exactly two.
      ++members;
      const THtText* t = a ? a->FindValue(name) : nullptr;
      if (!t) Fail("a member is missing");
      const String got(t->View());
      switch (types[size_t(c)]) {
        case ftInteger:
        case ftWord:
        case ftLargeint:
          if (got != IntToStr(v.AsInt64())) Fail("integer");
          break;
        case ftSmallint:
          if (got != v.AsString()) Fail("small integer");
          break;
        case ftFloat:
        case ftCurrency: {
          double x = 0;
          if (!TryStrToFloat(got, x, FormatSettings::Invariant())) Fail("float text");
          // The tolerance is about half of the eighth decimal up to magnitude 1 and grows with the
          // value beyond it: 0.5 may be off by 5.000001e-9, 1000 by 5.000001e-6.
          if (std::fabs(x - v.AsDouble()) > 5.000001e-9 * std::max(1.0, std::fabs(v.AsDouble()))) {
            std::fprintf(stderr, "%.17g written %s read %.17g\n", v.AsDouble(),
                         StringToUtf8(got).c_str(), x);
            Fail("float");
          }
          break;
        }
        case ftBoolean:
          if (got != (v.AsBoolean() ? u"true" : u"false")) Fail("boolean");
          break;
        case ftDate:
        case ftDateTime:
        case ftTime:
          if (got != DateText(v, types[size_t(c)])) Fail("date");
          break;
        default:
          if (got != v.AsString()) Fail("text");
      }
    }
    if ((a ? a->Count() : 0) != members) Fail("member count");
  }
  // The loop has already refused extra objects, so a difference here means that rows are absent.
  if (n != rows) Fail("fewer objects than rows");
  return 0;
}
