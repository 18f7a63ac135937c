// Random cells (texts with quotes, delimiters, line breaks, control characters,
// Cyrillic and other scripts, empty texts, Nulls, integers) exported by the result
// CSV export and read back by the CSV reader: the same cells in the same rows, a
// Null reading as an empty cell. The reader either finds the delimiter itself or is
// handed the export's; with a header the field names come back too. Tiny blocks
// make records cross the reader's block edges.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/str_utils.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/execution/sql_result.h"
#include "sql/sources/result_file_export.h"
#include "sql/sources/sql_csv_source.h"

using namespace ht;

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
};

// Pieces a text is made of: what CSV has to quote, what ends a record, what
// decodes in several bytes, and plain letters and digits.
const char16_t* const kPieces[] = {
    u"a",  u"b",      u"Z",      u" ",      u"\"",     u"\"\"", u";",       u",",
    u"\t", u"\r",     u"\n",     u"\r\n",   u"\x01",   u"\x0b", u"\x1f",    u"0",
    u"7",  u"-",      u".",      u"1e5",    u"Я",      u"ж",    u"Ёлка",    u"€",
    u"😀", u"\u00a0", u"\u2028", u"\ufeff", u"\u0301", u"x y",  u"\"a;b\"", u"'"};

String Text(Reader& r) {
  const size_t len = r.Byte() % 10;
  String s;
  for (size_t i = 0; i < len; ++i) {
    const uint8_t b = r.Byte();
    if (b < 0xF0) {
      s += kPieces[b % std::size(kPieces)];
    } else {
      // Any character of the first plane outside the surrogates.
      char16_t c = char16_t(r.Byte() << 8 | r.Byte());
      if (c >= 0xD800 && c <= 0xDFFF) c = u'?';
      if (c == 0) c = u'0';
      s.push_back(c);
    }
  }
  return s;
}

String CellText(const Variant& v) {
  return v.IsEmptyOrNull() ? String() : v.AsString();
}

using Rows = std::vector<std::vector<String>>;

void TrimRow(std::vector<String>& row) {
  while (!row.empty() && row.back().empty()) row.pop_back();
}

// The file's bytes go with the report, control characters and quotes escaped.
const std::string* gFile = nullptr;

[[noreturn]] void Fail(const char* what, size_t row, size_t col) {
  std::fprintf(stderr, "mismatch: %s at row %zu, column %zu\nfile: ", what, row, col);
  if (gFile)
    for (unsigned char c : *gFile) {
      if (c < 0x20 || c == '\\')
        std::fprintf(stderr, "\\x%02x", c);
      else
        std::fputc(c, stderr);
    }
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  const uint8_t mode = r.Byte();
  const Char delimiter = (mode & 3) == 0 ? u';' : (mode & 3) == 1 ? u',' : u'\t';
  const bool header = (mode & 4) != 0;
  const bool forced = (mode & 8) != 0;  // the reader is handed the delimiter
  const bool tiny = (mode & 16) != 0;
  const int32_t cols = 1 + r.Byte() % 5;
  const int32_t rows = r.Byte() % 9;
  auto d = std::make_shared<THtSQLData>();
  std::vector<TFieldType> types;
  for (int32_t c = 0; c < cols; ++c) {
    types.push_back(r.Byte() % 4 == 0 ? ftLargeint : ftWideString);
    d->AddField(Text(r), types.back(), 10);
  }
  Rows expected;
  for (int32_t row = 0; row < rows; ++row) {
    d->PRow(row, cols);
    std::vector<String> cells;
    for (int32_t c = 0; c < cols; ++c) {
      Variant v = Variant::Null();
      const uint8_t k = r.Byte() % 8;
      if (k == 0) {
        // Null
      } else if (types[size_t(c)] == ftLargeint) {
        int64_t x = 0;
        for (int i = 0; i < 8; ++i) x = x << 8 | r.Byte();
        if (k < 4) x %= 1000;
        v = Variant(x);
      } else {
        v = Variant(Text(r));
      }
      cells.push_back(CellText(v));
      d->SetValue(row, c, v);
    }
    TrimRow(cells);
    expected.push_back(std::move(cells));
  }
  THtSQLResult result(d);
  const std::string bytes = CSVExportBytes(result, header, delimiter);
  gFile = &bytes;

  auto csv = std::make_shared<THtCSVFile>();
  if (tiny) {
    csv->BlockSize = 4 + (mode >> 5);
    csv->RefillChars = size_t(csv->BlockSize);
  }
  csv->LoadFromStream(std::make_shared<std::istringstream>(bytes));
  // The delimiter the reader found: the first record's, unless the cells are
  // ambiguous about it (a single column never shows it).
  if (forced)
    csv->Delimiter = delimiter;
  else if (csv->Delimiter != delimiter)
    return 0;
  THtCSVDatasource src(csv, header);
  Rows got;
  for (src.First(); !src.Eof(); src.Next()) {
    std::vector<String> cells;
    for (int32_t i = 1; i < src.FieldCount(); ++i) {
      Variant v;
      src.GetFieldValue(i, v);
      cells.push_back(CellText(v));
    }
    TrimRow(cells);
    got.push_back(std::move(cells));
    if (got.size() > expected.size()) Fail("more rows read than written", got.size(), 0);
  }
  if (got.size() != expected.size()) Fail("fewer rows read than written", got.size(), 0);
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i].size() != expected[i].size()) Fail("cell count", i, got[i].size());
    for (size_t c = 0; c < got[i].size(); ++c)
      if (got[i][c] != expected[i][c]) Fail("cell", i, c);
  }
  if (header) {
    // Names as the export wrote them (its fields' names), unless the reader
    // renames them: a name found twice in any case.
    if (src.FieldCount() - 1 < cols) Fail("header cells", 0, size_t(src.FieldCount()));
    for (int32_t c = 0; c < cols; ++c) {
      const String& name = d->Fields[size_t(c)].Name;
      bool twice = false;
      for (int32_t o = 0; o < c; ++o) twice = twice || SameSQLName(d->Fields[size_t(o)].Name, name);
      if (!twice && src.FieldName(c + 1) != Trim(name)) Fail("header name", 0, size_t(c));
    }
  }
  return 0;
}
