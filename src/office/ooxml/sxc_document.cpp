/*
 * Reads content.xml in one forward pass and lays its tables out as sheets of cells. Parse gathers
 * the cells of a row in a list, with column repeats already expanded, and writes that list to the
 * sheet at the row's end, once for each row repeat. The helpers above it turn the attribute texts
 * for repeats, dates and times into numbers. Slots are counted before the sheet grows, so an
 * oversized workbook stops before the memory is taken.
 */
#include "office/ooxml/sxc_document.h"

#include "core/base/datetime.h"
#include "core/base/string.h"
#include "office/ooxml/oo_xml_reader.h"
#include "office/ooxml/xlsx_document.h"

namespace ht {

namespace {

constexpr int32_t kMaxRows = 1048576, kMaxColumns = 16384;

// A repeat count as written, at least 1 and at most Limit.
int32_t Repeat(const String& S, int32_t Limit) {
  // A missing, malformed or zero count means 1. Clamping at each digit keeps v from overflowing:
  // "99999" with a Limit of 1024 goes 9, 99, 999, 1024, 1024.
  if (S.empty()) return 1;
  int64_t v = 0;
  for (Char c : S) {
    if (c < u'0' || c > u'9') return 1;
    v = std::min<int64_t>(v * 10 + (c - u'0'), Limit);
  }
  return v < 1 ? 1 : int32_t(v);
}

// Digits at S[I..] as a number (I moves past them); -1 when there are none.
int64_t Digits(StringView S, size_t& I, double* Fraction = nullptr) {
  int64_t v = -1;
  // The bound stops v long before it could overflow; digits beyond it stay unread at I.
  while (I < S.size() && S[I] >= u'0' && S[I] <= u'9' && v < (int64_t(1) << 40))
    v = (v < 0 ? 0 : v * 10) + (S[I++] - u'0');
  if (Fraction && v >= 0 && I < S.size() && (S[I] == u'.' || S[I] == u',')) {
    double f = 0, scale = 0.1;
    while (++I < S.size() && S[I] >= u'0' && S[I] <= u'9') {
      f += (S[I] - u'0') * scale;
      scale /= 10;
    }
    *Fraction = f;
  }
  return v;
}

// An OpenDocument time value "PT10H30M5S" (days "P1DT..." too) in days; false when
// it is none.
bool ParseDuration(StringView S, double& Days) {
  size_t i = 0;
  if (i >= S.size() || S[i++] != u'P') return false;
  double total = 0;
  bool time = false, any = false;
  while (i < S.size()) {
    // The T decides which units may follow: D only before it, H, M and S only after it. An M
    // before the T would be months, which have no fixed length in days, and fails. "PT10H30M"
    // gives 10 / 24 + 30 / 1440 = 0.4375.
    if (S[i] == u'T') {
      time = true;
      ++i;
      continue;
    }
    double frac = 0;
    const int64_t n = Digits(S, i, &frac);
    if (n < 0 || i >= S.size()) return false;
    const double v = double(n) + frac;
    const Char unit = S[i++];
    if (unit == u'D' && !time)
      total += v;
    else if (unit == u'H' && time)
      total += v / 24;
    else if (unit == u'M' && time)
      total += v / 1440;
    else if (unit == u'S' && time)
      total += v / 86400;
    else
      return false;
    any = true;
  }
  Days = total;
  // Stays false for a bare "P" or "PT", which name no amount.
  return any;
}

// An OpenDocument date value "2023-03-15" or "2023-03-15T10:30:00.5" as a
// TDateTime; Kind tells whether it has a time.
bool ParseDateValue(StringView S, double& Value, TExcelDateKind& Kind) {
  size_t i = 0;
  const bool negative = i < S.size() && S[i] == u'-';
  if (negative) ++i;
  const int64_t y = Digits(S, i);
  if (y < 0 || i >= S.size() || S[i++] != u'-') return false;
  const int64_t m = Digits(S, i);
  if (m < 0 || i >= S.size() || S[i++] != u'-') return false;
  const int64_t d = Digits(S, i);
  TDateTime date = 0;
  // The year is checked before the casts, and a negative year is read through only to be refused
  // here.
  if (negative || d < 0 || y > 9999 || !TryEncodeDate(int32_t(y), int32_t(m), int32_t(d), date))
    return false;
  // Set before the time is read, so a bad time returns false with Kind already Date; the caller
  // has to reset it.
  Kind = TExcelDateKind::Date;
  Value = date;
  if (i < S.size() && S[i] == u'T') {
    ++i;
    double frac = 0;
    const int64_t h = Digits(S, i);
    if (h < 0 || i >= S.size() || S[i++] != u':') return false;
    const int64_t mi = Digits(S, i);
    int64_t sec = 0;
    // Seconds are optional: "10:30" counts as 10:30:00, while "10:30:" leaves sec at -1 and fails
    // below.
    if (i < S.size() && S[i] == u':') {
      ++i;
      sec = Digits(S, i, &frac);
    }
    if (mi < 0 || sec < 0 || h > 24 || mi > 59 || sec > 60) return false;
    // The time is added as a fraction of a day: 10:30:00.5 is 37800.5 / 86400, about 0.4375058.
    Value += (double(h) * 3600 + double(mi) * 60 + double(sec) + frac) / 86400;
    Kind = TExcelDateKind::DateTime;
  }
  return true;
}

// A cell's text and, for a date or time value, that value.
struct TCellValue {
  // 0-based column in the sheet, after repeats are expanded.
  int32_t Column;
  String Text;
  TExcelDateKind Kind = TExcelDateKind::None;
  double Date = 0;
};

}  // namespace

const TOfficeDocumentClass& TSXCConverter::Class() {
  static const TOfficeDocumentClass c{"TSXCConverter",
                                      [] { return std::make_unique<TSXCConverter>(); }, true};
  return c;
}

void TSXCConverter::Parse() {
  OpenPackage();
  TOOXMLReader p(PartBytes(u"content.xml"));
  TExcelSheet* sheet = nullptr;
  int32_t tables = 0;  // depth of tables: tables inside cells are left out
  int32_t row = 0, col = 0, rowRepeat = 1, colRepeat = 1, paragraphs = 0;
  bool inCell = false, inPara = false, skipping = false;
  String text;
  TExcelDateKind kind = TExcelDateKind::None;
  double date = 0;
  std::vector<TCellValue> cells;  // the current row's cells with text or a date
  while (p.Next()) {
    const String& tag = p.Tag();
    switch (p.Event()) {
      case TOOXMLReader::evStart:
        if (tag == u"table") {
          // The depth is raised before either test, so that each end tag has its start counted
          // even while tables are skipped.
          if (tables++ > 0 || skipping) break;
          if (int32_t(sheets_.size()) >= MaxParts) {
            skipping = true;
            break;
          }
          sheet = &AddSheet(p.AttrLocal(u"name"));
          row = 0;
        } else if (tables != 1 || skipping) {
          break;
        } else if (tag == u"table-row") {
          rowRepeat = Repeat(p.AttrLocal(u"number-rows-repeated"), kMaxRows);
          col = 0;
          cells.clear();
        } else if (tag == u"table-cell" || tag == u"covered-table-cell") {
          colRepeat = Repeat(p.AttrLocal(u"number-columns-repeated"), kMaxColumns);
          text.clear();
          kind = TExcelDateKind::None;
          if (const String type = p.AttrLocal(u"value-type"); type == u"date") {
            // A failed parse may have left kind as Date, so it is cleared and the cell keeps only
            // its text.
            if (!ParseDateValue(Trim(p.AttrLocal(u"date-value")), date, kind))
              kind = TExcelDateKind::None;
          } else if (type == u"time") {
            if (ParseDuration(Trim(p.AttrLocal(u"time-value")), date)) kind = TExcelDateKind::Time;
          }
          paragraphs = 0;
          inCell = true;
        } else if (tag == u"p" && inCell) {
          // The break goes between paragraphs, so three paragraphs give two line breaks and the
          // first adds none.
          if (paragraphs++ > 0) text += u'\n';
          inPara = true;
        } else if (inPara && tag == u"s") {
          // A run of spaces is written as one element with a count; without the count it is a
          // single space.
          text.append(size_t(Repeat(p.AttrLocal(u"c"), 1024)), u' ');
        } else if (inPara && tag == u"tab") {
          text += u'\t';
        } else if (inPara && tag == u"line-break") {
          text += u'\n';
        }
        break;
      case TOOXMLReader::evText:
        if (inPara) text += p.Text();
        break;
      case TOOXMLReader::evEnd:
        // Handled ahead of the depth test below, because the end of an inner table must lower the
        // depth too.
        if (tag == u"table") {
          if (tables > 0) --tables;
          break;
        }
        if (tables != 1 || skipping || !sheet) break;
        if (tag == u"p") {
          inPara = false;
        } else if ((tag == u"table-cell" || tag == u"covered-table-cell") && inCell) {
          inCell = false;
          if (!text.empty() || kind != TExcelDateKind::None)
            for (int32_t k = 0; k < colRepeat && col + k < kMaxColumns; ++k)
              cells.push_back({col + k, text, kind, date});
          // Moves on for empty cells as well: three empty columns followed by "x" repeated twice
          // put "x" in columns 3 and 4.
          col = int32_t(std::min<int64_t>(int64_t(col) + colRepeat, kMaxColumns));
        } else if (tag == u"table-row") {
          if (!cells.empty() && row < MaxItems) {
            for (int32_t r = 0; r < rowRepeat && row + r < kMaxRows; ++r) {
              const int32_t at = row + r;
              // Only the rows that are new count: with 2 rows present, writing row 5 adds 4 slots.
              if (size_t(at) >= sheet->Rows.size())
                CountSlots(at + 1 - int64_t(sheet->Rows.size()));
              // Cells are gathered from left to right, so the last one gives the width of the row.
              CountSlots(cells.back().Column + 1);
              for (const TCellValue& v : cells) {
                TExcelCell& cell = sheet->Cell(at, v.Column);
                cell.Text = v.Text;
                cell.Used = true;
                SetExcelDateCell(cell, v.Date, v.Kind);
              }
            }
          }
          // Advances even when nothing was written, so empty rows keep the later ones in place.
          row = int32_t(std::min<int64_t>(int64_t(row) + rowRepeat, kMaxRows));
        }
        break;
    }
  }
}

}  // namespace ht
