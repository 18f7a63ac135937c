/*
 * Turns a query result into CSV, JSON, XML, SQL text or fixed-width binary bytes, saves those
 * bytes to files, or copies the rows into a database table. The byte builders first take a Columns
 * snapshot, then walk the result from First until Eof, reusing one Variant for the cells and
 * appending to one string in memory. The declared field type picks the form of a value, and the
 * Append helpers write it as UTF-8. The file writers pass a finished byte string to
 * SaveBytesAtomically. The table copy instead runs one parameterised insert per row and commits
 * once at the end. Each walk moves the result's own cursor and leaves it at the end.
 */
#include "sql/sources/result_file_export.h"

#include <cmath>
#include <cstring>

#include "core/base/exception.h"
#include "core/encoding/json_escape.h"
#include "core/io/files.h"
#include "core/values/date_format.h"
#include "core/values/format.h"
#include "core/values/number_text.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/language/sql_values.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

// The UTF-8 byte order mark. CSV, JSON and SQL output start with it; XML names its encoding in the
// declaration instead, and binary output has no prefix.
const std::string_view kBOM = "\xEF\xBB\xBF";

// The value kinds the exports tell apart.
enum class Kind : uint8_t { Integer, Boolean, Float, Date, Time, DateTime, Other };

// Classifies by the declared column type and not by the value at hand, so the choice is made once
// per column and holds for all its rows. Types that are not listed fall to Other and are written
// as text.
Kind KindOf(TFieldType t) {
  switch (t) {
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftByte:
    case ftAutoInc:
    case ftLongWord:
    case ftShortint:
      return Kind::Integer;
    case ftBoolean:
      return Kind::Boolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
      return Kind::Float;
    case ftDate:
      return Kind::Date;
    case ftTime:
      return Kind::Time;
    case ftDateTime:
    case ftTimeStamp:
      return Kind::DateTime;
    default:
      return Kind::Other;
  }
}

// In these patterns mm is the month and nn the minute. The quoted T is a literal letter, and withT
// matters for DateTime alone. No pattern has a fraction, so parts of a second are not written.
void AppendDate(std::string& out, const Variant& v, Kind k, bool withT) {
  const TDateTime d = v.AsDateTime();
  const char16_t* pattern = k == Kind::Date   ? u"yyyy-mm-dd"
                            : k == Kind::Time ? u"hh:nn:ss"
                            : withT           ? u"yyyy-mm-dd\"T\"hh:nn:ss"
                                              : u"yyyy-mm-dd hh:nn:ss";
  AppendUtf8(out, FormatDateTime(pattern, d, SQLFileSettings()));
}

void AppendInt(std::string& out, int64_t i) {
  // 24 bytes are enough: the longest value, the lowest int64, takes 19 digits and a sign. Digits
  // are filled in from the end of the buffer backwards, so no reversal is needed.
  char buf[24];
  char* e = buf + sizeof buf;
  char* p = e;
  // The negation is done in unsigned arithmetic because negating the lowest int64 as a signed
  // value would overflow. For -5 this gives 5, and the sign is put in front after the digits.
  uint64_t u = i < 0 ? 0 - uint64_t(i) : uint64_t(i);
  // The body runs at least once, so 0 comes out as "0" and not as an empty text.
  do {
    *--p = char('0' + u % 10);
    u /= 10;
  } while (u);
  if (i < 0) *--p = '-';
  out.append(p, size_t(e - p));
}

// "0.########" with "." (a finite value).
void AppendFloat(std::string& out, double d) {
  // Whole numbers below 1e15 in size fit int64 exactly and take the integer path: 2.0 is written
  // "2" and -0.0 is written "0". The rest go through the pattern, so 0.5 gives "0.5" and decimals
  // past the eighth are lost.
  if (d == std::trunc(d) && std::fabs(d) < 1e15) {
    AppendInt(out, int64_t(d));
    return;
  }
  AppendUtf8(out, FormatFloatInv(u"0.########", d));
}

double FloatOf(const Variant& v) {
  return SQLVarToFloat(v);
}

// Writes a non-float text form of v for the common rows; false for a float that is
// not finite (the caller writes what its format uses for it).
bool AppendCommon(std::string& out, const Variant& v, Kind k, bool withT) {
  switch (k) {
    case Kind::Integer:
      AppendInt(out, v.AsInt64());
      return true;
    case Kind::Boolean:
      out += v.AsBoolean() ? "true" : "false";
      return true;
    case Kind::Float: {
      const double d = FloatOf(v);
      // Returns before anything is appended, so the caller can write its own replacement at the
      // same place.
      if (!std::isfinite(d)) return false;
      AppendFloat(out, d);
      return true;
    }
    case Kind::Date:
    case Kind::Time:
    case Kind::DateTime:
      AppendDate(out, v, k, withT);
      return true;
    default:
      if (v.IsString())
        AppendUtf8(out, v.StringRef());
      else
        AppendUtf8(out, v.AsString());
      return true;
  }
}

String TextOf(const Variant& v) {
  return v.IsString() ? v.StringRef() : v.AsString();
}

// Parallel vectors: index i means the same column in all of them, and is also the field index
// passed to GetFieldValue. They are filled once, before the walk, so the row loops don't ask the
// result for its column data again.
struct Columns {
  std::vector<String> Names;
  std::vector<TFieldType> Types;
  std::vector<Kind> Kinds;
  std::vector<int32_t> Sizes;
  explicit Columns(THtSQLResult& R) {
    const int32_t n = R.FieldCount();
    for (int32_t i = 0; i < n; ++i) {
      Names.push_back(R.FieldName(i));
      Types.push_back(R.FieldType(i));
      Kinds.push_back(KindOf(Types.back()));
      Sizes.push_back(R.FieldSize(i));
    }
  }
  size_t Count() const { return Names.size(); }
};

// --- CSV ---------------------------------------------------------------------------------

// Readers end a record at any control character but TAB, not only at a line
// break: a text holding one is quoted as well.
bool NeedsCSVQuote(StringView s, Char delimiter) {
  // A tab alone does not force quotes, but a tab used as the delimiter does, because the delimiter
  // test comes first.
  for (Char c : s)
    if (c == delimiter || c == u'"' || (c < u' ' && c != u'\t')) return true;
  return false;
}

void AppendCSVText(std::string& out, StringView s, Char delimiter) {
  if (!NeedsCSVQuote(s, delimiter)) {
    AppendUtf8(out, s);
    return;
  }
  out += '"';
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == u'"') {
      // Copies the run up to and including the quote, then adds a second one: a"b becomes "a""b".
      // Runs end just after a quote, so a surrogate pair is not split between two conversions.
      AppendUtf8(out, s.substr(start, i + 1 - start));
      out += '"';
      start = i + 1;
    }
  AppendUtf8(out, s.substr(start));
  out += '"';
}

// --- XML ---------------------------------------------------------------------------------

// An attribute value: & < > " as references, tab, line feed and carriage return as
// character references (so they survive reading), other control characters and
// unpaired surrogates, which XML cannot hold, as U+FFFD.
void AppendXMLAttr(std::string& out, StringView s) {
  // start is the first character not yet written. For a<b, flush(1) writes "a" and moves start to
  // 2, the reference follows, and the last flush writes "b". Text with nothing to replace is
  // therefore converted in one piece.
  size_t start = 0;
  auto flush = [&](size_t i) {
    if (i > start) AppendUtf8(out, s.substr(start, i - start));
    start = i + 1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    const char* rep = nullptr;
    switch (c) {
      case u'&':
        rep = "&amp;";
        break;
      case u'<':
        rep = "&lt;";
        break;
      case u'>':
        rep = "&gt;";
        break;
      case u'"':
        rep = "&quot;";
        break;
      case u'\t':
        rep = "&#9;";
        break;
      case u'\n':
        rep = "&#10;";
        break;
      case u'\r':
        rep = "&#13;";
        break;
      default:
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
          rep = "\xEF\xBF\xBD";
        } else if (c >= 0xD800 && c <= 0xDBFF) {
          // Both halves are stepped over without a flush, so they stay in the same run and are
          // converted together. Looking at the next character needs the bound check, since a high
          // half may end the text.
          if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ++i;  // a pair: kept
            continue;
          }
          rep = "\xEF\xBF\xBD";
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
          rep = "\xEF\xBF\xBD";
        }
    }
    if (!rep) continue;
    flush(i);
    out += rep;
  }
  flush(s.size());
}

// --- SQL ---------------------------------------------------------------------------------

String SQLTypeText(TFieldType t, int32_t size) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftByte:
    case ftShortint:
      return u"INTEGER";
    case ftBoolean:
      return u"BOOLEAN";
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
      return u"DOUBLE PRECISION";
    case ftDate:
      return u"DATE";
    case ftDateTime:
    case ftTimeStamp:
      return u"TIMESTAMP";
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
      return u"BIGINT";
    case ftBlob:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
      return u"BLOB";
    default:
      return u"VARCHAR(" + IntToStr(size < 1 ? 1 : size) + u")";
  }
}

// Puts s between two q and doubles each q inside it: with an apostrophe, it's becomes 'it''s'. The
// quote is converted to UTF-8 once up front, as it may take more than one byte.
void AppendQuoted(std::string& out, StringView s, Char q) {
  std::string qs;
  AppendUtf8(qs, StringView(&q, 1));
  out += qs;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == q) {
      AppendUtf8(out, s.substr(start, i + 1 - start));
      out += qs;
      start = i + 1;
    }
  AppendUtf8(out, s.substr(start));
  out += qs;
}

// --- binary ------------------------------------------------------------------------------

void Put(std::string& out, uint64_t v, int bytes) {
  // Writes the low bytes of v, lowest first, whatever the byte order of the machine. A
  // sign-extended negative keeps its two's complement form when cut: -2 in two bytes is FE FF.
  for (int i = 0; i < bytes; ++i) out += char(uint8_t(v >> (8 * i)));
}

bool IsTextField(TFieldType t) {
  return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar;
}

// --- SQL table ---------------------------------------------------------------------------

[[noreturn]] void Reraise(const Exception& e, const String& suffix) {
  // Throws a new exception with the longer message, keeping the class for EDMException and
  // EConvertError so that handlers for those still match. Any other kind arrives as ESQLException.
  const String m = e.Message() + suffix;
  if (dynamic_cast<const EDMException*>(&e)) throw EDMException(m);
  if (dynamic_cast<const EConvertError*>(&e)) throw EConvertError(m);
  throw ESQLException(m);
}

}  // namespace

// Leaves plain names and names that already carry quotes unchanged, so applying it to a quoted
// name does not quote it twice.
String ExportSQLName(StringView s) {
  if (IsPlainSQLName(s) || DMIsQuotedName(s)) return String(s);
  return DMQuoteDouble(s);
}

// Handles a qualified name part by part, so the dots stay outside the quotes and only the parts
// that need quoting get them. A name that is quoted as a whole is returned with its dots
// untouched.
String ExportSQLTableName(StringView s) {
  if (DMIsQuotedName(s)) return String(s);
  String r;
  size_t start = 0;
  while (true) {
    const size_t dot = s.find(u'.', start);
    const StringView part =
        s.substr(start, dot == StringView::npos ? StringView::npos : dot - start);
    // An empty part ("a..b", ".a") is no qualified name: the whole is one name.
    if (part.empty()) return DMQuoteDouble(s);
    r += ExportSQLName(part);
    if (dot == StringView::npos) break;
    r += u'.';
    // After a trailing dot start equals the length of s, which substr allows. The next turn then
    // finds an empty part, so "a." is quoted as one name.
    start = dot + 1;
  }
  return r;
}

// Records, the header included, end with a carriage return alone. Null and an empty text both give
// an empty cell, so a reader can't tell them apart, except that a lone empty column is written as
// "".
std::string CSVExportBytes(THtSQLResult& R, bool AddHeader, Char ADelimiter) {
  const Columns c(R);
  std::string out(kBOM);
  std::string delim;
  AppendUtf8(delim, StringView(&ADelimiter, 1));
  if (AddHeader) {
    for (size_t i = 0; i < c.Count(); ++i) {
      if (i) out += delim;
      AppendCSVText(out, c.Names[i], ADelimiter);
    }
    out += '\r';
  }
  Variant v;
  for (R.First(); !R.Eof(); R.Next()) {
    // Remembered so that, after the cells, an unchanged length shows that the row wrote nothing.
    const size_t start = out.size();
    for (size_t i = 0; i < c.Count(); ++i) {
      if (i) out += delim;
      R.GetFieldValue(int32_t(i), v);
      if (v.IsEmptyOrNull()) continue;
      switch (c.Kinds[i]) {
        case Kind::Float: {
          const double d = FloatOf(v);
          // A value that is not finite is written as the variant's own text, since AppendFloat
          // expects a finite number.
          if (std::isfinite(d))
            AppendFloat(out, d);
          else
            AppendUtf8(out, v.AsString());
          break;
        }
        case Kind::Date:
        case Kind::Time:
        case Kind::DateTime:
          AppendDate(out, v, c.Kinds[i], false);
          break;
        // Integers and booleans come here too: they are written as the variant's own text and not
        // through AppendCommon, and are quoted if that text needs it.
        default:
          if (v.IsString())
            AppendCSVText(out, v.StringRef(), ADelimiter);
          else
            AppendCSVText(out, v.AsString(), ADelimiter);
      }
    }
    // A row of one empty cell would be a blank line, which readers skip.
    if (c.Count() == 1 && out.size() == start) out += "\"\"";
    out += '\r';
  }
  return out;
}

// Writes one object per row, with a comma and a carriage return between objects and no enclosing
// brackets. Without rows the output is the byte order mark alone.
std::string JSONExportBytes(THtSQLResult& R) {
  const Columns c(R);
  // Each key is escaped once, together with its quotes and colon, and then copied into every row
  // that has a value for it.
  std::vector<std::string> keys;
  for (const String& n : c.Names) {
    std::string k = "\"";
    AppendUtf8(k, JSONEscape(n));
    k += "\":";
    keys.push_back(std::move(k));
  }
  std::string out(kBOM);
  Variant v;
  bool firstRow = true;
  for (R.First(); !R.Eof(); R.Next()) {
    if (!firstRow) out += ",\r";
    firstRow = false;
    out += '{';
    // Tracks the first member actually written, not column 0, because nulls are left out. With a
    // null, b 5 and c 6 the row is {"b":5, "c":6}, without a leading comma.
    bool first = true;
    for (size_t i = 0; i < c.Count(); ++i) {
      R.GetFieldValue(int32_t(i), v);
      if (v.IsEmptyOrNull()) continue;
      if (!first) out += ", ";
      first = false;
      out += keys[i];
      switch (c.Kinds[i]) {
        case Kind::Integer:
        case Kind::Boolean:
        case Kind::Float:
          // JSON has no form for NaN or infinity, so null stands in for them.
          if (!AppendCommon(out, v, c.Kinds[i], true)) out += "null";
          break;
        case Kind::Date:
        case Kind::Time:
        case Kind::DateTime:
          out += '"';
          // The patterns yield only digits, dashes, colons and the T, so this text needs no
          // escaping.
          AppendDate(out, v, c.Kinds[i], true);
          out += '"';
          break;
        default:
          out += '"';
          AppendUtf8(out, JSONEscape(TextOf(v)));
          out += '"';
      }
    }
    out += '}';
  }
  return out;
}

// Writes one empty element per row, with the values as attributes; null values have no attribute.
// ARoot and ATag go out as given, so the caller must pass valid XML names.
std::string XMLExportBytes(THtSQLResult& R, const String& ARoot, const String& ATag) {
  const Columns c(R);
  std::vector<std::string> prefixes;
  std::vector<String> used;
  for (const String& n : c.Names) {
    String a = XMLSafeName(n);
    const String base = a;
    // Attribute names must be unique within an element. Candidates are checked against all names
    // taken so far, so columns id, id_2, id become id, id_2, id_3. The suffix is added to base, so
    // it does not pile up as id_2_3.
    for (int32_t k = 2; std::find(used.begin(), used.end(), a) != used.end(); ++k)
      a = base + u"_" + IntToStr(k);
    used.push_back(a);
    std::string p = " ";
    AppendUtf8(p, a);
    // The prefix holds the leading space, the name and the opening quote. The row loop adds only
    // the value and the closing quote.
    p += "=\"";
    prefixes.push_back(std::move(p));
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<";
  AppendUtf8(out, ARoot);
  out += ">\r";
  std::string tag = "<";
  AppendUtf8(tag, ATag);
  Variant v;
  for (R.First(); !R.Eof(); R.Next()) {
    out += tag;
    for (size_t i = 0; i < c.Count(); ++i) {
      R.GetFieldValue(int32_t(i), v);
      if (v.IsEmptyOrNull()) continue;
      out += prefixes[i];
      if (c.Kinds[i] == Kind::Other) {
        AppendXMLAttr(out, TextOf(v));
      } else if (!AppendCommon(out, v, c.Kinds[i], true)) {
        AppendXMLAttr(out, v.AsString());
      }
      out += '"';
    }
    out += "/>\r";
  }
  out += "</";
  AppendUtf8(out, ARoot);
  out += ">\r";
  return out;
}

// Writes either one insert per row or, with AMultivalues, one insert with a list of rows. AQuote
// surrounds text and date values only; names are quoted by ExportSQLName.
std::string SQLExportBytes(THtSQLResult& R, const String& ATable, bool AMultivalues, Char AQuote,
                           bool ACreateTable) {
  const Columns c(R);
  const String table = ExportSQLTableName(ATable);
  // Built once and used for both forms: repeated before each row, or written a single time ahead
  // of the list.
  std::string head = "insert into ";
  AppendUtf8(head, table);
  head += '(';
  for (size_t i = 0; i < c.Count(); ++i) {
    if (i) head += ',';
    AppendUtf8(head, ExportSQLName(c.Names[i]));
  }
  head += ") values ";
  std::string out(kBOM);
  if (ACreateTable) {
    out += "create table ";
    AppendUtf8(out, table);
    out += "(\r";
    for (size_t i = 0; i < c.Count(); ++i) {
      out += ' ';
      AppendUtf8(out, ExportSQLName(c.Names[i]));
      out += ' ';
      AppendUtf8(out, SQLTypeText(c.Types[i], c.Sizes[i]));
      if (i + 1 < c.Count()) out += ',';
      out += '\r';
    }
    out += ");\r";
  }
  if (AMultivalues) {
    out += head;
    out += '\r';
  }
  Variant v;
  bool firstRow = true;
  for (R.First(); !R.Eof(); R.Next()) {
    if (AMultivalues) {
      // The separator goes in front of every row but the first, so the loop need not know which
      // row is the last.
      if (!firstRow) out += ",\r";
      out += '(';
    } else {
      out += head;
      out += '(';
    }
    firstRow = false;
    for (size_t i = 0; i < c.Count(); ++i) {
      if (i) out += ',';
      R.GetFieldValue(int32_t(i), v);
      // Unlike in JSON and XML, a null must be written out here, because values are matched to the
      // column list by position.
      if (v.IsEmptyOrNull()) {
        out += "null";
        continue;
      }
      switch (c.Kinds[i]) {
        case Kind::Integer:
        case Kind::Boolean:
        case Kind::Float:
          if (!AppendCommon(out, v, c.Kinds[i], false)) out += "null";
          break;
        case Kind::Date:
        case Kind::Time:
        case Kind::DateTime: {
          // The date is built in a string of its own so that it can be quoted with AQuote like
          // text. It has a space between date and time, not a T.
          std::string d;
          AppendDate(d, v, c.Kinds[i], false);
          AppendQuoted(out, Utf8ToString(d), AQuote);
          break;
        }
        default:
          AppendQuoted(out, TextOf(v), AQuote);
      }
    }
    out += AMultivalues ? ")" : ");\r";
  }
  if (AMultivalues && !firstRow) out += ";\r";
  return out;
}

// Records follow one another without header, separator or length, so a reader must know the field
// types and sizes to find its way.
std::string BinaryExportBytes(THtSQLResult& R) {
  const Columns c(R);
  std::string out;
  Variant v;
  for (R.First(); !R.Eof(); R.Next()) {
    for (size_t i = 0; i < c.Count(); ++i) {
      R.GetFieldValue(int32_t(i), v);
      const TFieldType t = c.Types[i];
      if (IsTextField(t)) {
        const String s = SQLVarToStr(v);
        // A negative size is raised to 0 first; converted to size_t directly it would become a
        // huge count.
        const size_t size = size_t(std::max(c.Sizes[i], 0));
        // Writes exactly size UTF-16 units, low byte first. Shorter text is padded with zeros and
        // longer text is cut: with size 3, "ab" gives 61 00 62 00 00 00.
        for (size_t k = 0; k < size; ++k) Put(out, k < s.size() ? uint16_t(s[k]) : 0, 2);
        continue;
      }
      switch (t) {
        case ftSmallint:
          Put(out, uint64_t(int64_t(v.AsInteger())), 2);
          break;
        case ftInteger:
          Put(out, uint64_t(int64_t(v.AsInteger())), 4);
          break;
        case ftWord:
          Put(out, uint64_t(v.AsInteger()), 2);
          break;
        case ftFloat:
        case ftDate:
        case ftDateTime:
        case ftTimeStamp: {
          const double d = t == ftFloat ? v.AsDouble() : v.AsDateTime();
          uint64_t bits;
          // Copies the bit pattern of the double unchanged, so Put can write it in a fixed byte
          // order.
          std::memcpy(&bits, &d, 8);
          Put(out, bits, 8);
          break;
        }
        case ftCurrency:
        case ftBCD:
          Put(out, uint64_t(v.AsCurrency().Raw()), 8);
          break;
        case ftLargeint:
          Put(out, uint64_t(v.AsInt64()), 8);
          break;
        case ftLongWord:
          // Read as 64 bits because an unsigned 32-bit value such as 4000000000 does not fit a
          // signed 32-bit integer. The low four bytes hold it in full.
          Put(out, uint64_t(v.AsInt64()), 4);
          break;
        default:
          break;
      }
    }
  }
  return out;
}

void ToCSVFile(THtSQLResult& R, const String& AFileName, bool AddHeader, Char ADelimiter) {
  // The bytes are complete before the save starts, so an error while reading the rows leaves an
  // existing file untouched. The whole export is held in memory until then.
  SaveBytesAtomically(AFileName, CSVExportBytes(R, AddHeader, ADelimiter));
}

void ToJSONFile(THtSQLResult& R, const String& AFileName) {
  SaveBytesAtomically(AFileName, JSONExportBytes(R));
}

void ToXMLFile(THtSQLResult& R, const String& AFileName, const String& ARoot, const String& ATag) {
  SaveBytesAtomically(AFileName, XMLExportBytes(R, ARoot, ATag));
}

void ToSQLFile(THtSQLResult& R, const String& AFileName, const String& ATable, bool AMultivalues,
               Char AQuote, bool ACreateTable) {
  SaveBytesAtomically(AFileName, SQLExportBytes(R, ATable, AMultivalues, AQuote, ACreateTable));
}

void ToBinaryFile(THtSQLResult& R, const String& AFileName) {
  SaveBytesAtomically(AFileName, BinaryExportBytes(R));
}

// Inserts every row into ATable inside one transaction: all rows are committed together, or a
// failure rolls them back and is raised again with its position. Result fields are matched to
// table fields by name, not by order.
void ToSQLTable(THtSQLResult& R, TDMSchema& ASchema, const String& ATable) {
  TDMTable* T = ASchema.TablebyName(ATable);
  const int32_t n = R.FieldCount();
  std::vector<TDMField*> fields;
  String cols, marks;
  for (int32_t i = 0; i < n; ++i) {
    const String name = R.FieldName(i);
    TDMField* F = T->FindField(name);
    // Checked for all fields before the query is created, so a field missing from the table stops
    // the copy before any row is sent.
    if (!F) throw ESQLException(Format(u"Field %s not found in table %s", {name, T->Name()}));
    fields.push_back(F);
    if (i) {
      cols += u',';
      marks += u',';
    }
    cols += SchemaSQLName(ASchema, F->Name());
    // Parameters are named by position: three fields give ":0,:1,:2", and each number is the index
    // of its value in params.
    marks += u":" + IntToStr(i);
  }
  const String sql =
      u"insert into " + QuotedTableName(*T) + u"(" + cols + u") values (" + marks + u")";
  std::unique_ptr<TDMQuery> q = ASchema.Provider().CreateQuery(true, false);
  q->SetSQL(sql);
  int32_t rows = 0;
  // Holds a field name only while a value is being converted. An error from reading the result or
  // from running the insert finds it empty and so names no field.
  String convertingField;
  try {
    // One vector serves all rows, so every slot must be set again in each row, nulls included;
    // otherwise the previous row's value would be sent.
    std::vector<Variant> params(static_cast<size_t>(n));
    Variant v;
    for (R.First(); !R.Eof(); R.Next()) {
      for (int32_t i = 0; i < n; ++i) {
        R.GetFieldValue(i, v);
        convertingField = fields[size_t(i)]->Name();
        Variant& p = params[size_t(i)];
        if (v.IsEmptyOrNull()) {
          p = Variant::Null();
        } else {
          // Converts to the type of the table's field, not of the result's column, so a text
          // column can fill a numeric field if its text converts. Types that are not listed get
          // the value unchanged.
          switch (fields[size_t(i)]->DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftByte:
            case ftShortint:
              p = Variant(v.AsInteger());
              break;
            case ftFloat:
            case ftCurrency:
            case ftBCD:
            case ftFMTBcd:
            case ftExtended:
            case ftSingle:
              p = Variant(SQLVarToFloat(v));
              break;
            case ftDate:
            case ftTime:
            case ftDateTime:
            case ftTimeStamp:
              p = Variant::FromDate(v.AsDateTime());
              break;
            case ftLargeint:
              p = Variant(v.AsInt64());
              break;
            default:
              p = v;
          }
        }
        convertingField.clear();
      }
      q->ExecWP(params);
      ++rows;
    }
    // Inside the try block, so a failing commit is rolled back and reported as well.
    q->Commit();
  } catch (const Exception& e) {
    try {
      q->Rollback();
    } catch (const Exception&) {
      // the first failure is the one to report
    }
    String suffix = u" line " + IntToStr(rows);
    if (!convertingField.empty()) suffix += u" field " + convertingField;
    Reraise(e, suffix);
  }
}

}  // namespace ht
