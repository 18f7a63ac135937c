/*
 * Turns the record stream of a binary workbook into grids of cell text and renders those grids as
 * HTML tables. Parse walks the globals first, because cells refer by index to the shared strings
 * and cell formats gathered there, and then walks a sheet's records from the offset its globals
 * entry gives. Number cells are written as plain text first and rewritten as a date when their
 * format calls for one. The byte readers raise the corrupted-file exception when a read would pass
 * the end of the view they are given.
 */
#include "office/binary/excel_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "core/values/date_format.h"
#include "core/values/format_settings.h"
#include "office/base/compound_file.h"

namespace ht {

namespace {

[[noreturn]] void Bad() {
  throw EHtOfficeException(u"Office container file is corrupted");
}

// Little-endian read. Callers mostly pass the slice of one record, so a record that is too short
// raises instead of borrowing bytes from the next one.
uint16_t U16(std::string_view d, size_t at) {
  if (at + 2 > d.size()) Bad();
  return uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}
uint32_t U32(std::string_view d, size_t at) {
  if (at + 4 > d.size()) Bad();
  return uint32_t(U16(d, at)) | (uint32_t(U16(d, at + 2)) << 16);
}
double F64(std::string_view d, size_t at) {
  // The low half is stored first; the bits are copied into the double with memcpy because a
  // pointer cast would break the aliasing rules.
  const uint64_t bits = uint64_t(U32(d, at)) | (uint64_t(U32(d, at + 4)) << 32);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// Unpacks a number squeezed into 32 bits. Bit 1 picks a signed 30-bit integer over the top 30 bits
// of a double, and bit 0 divides the result by 100. For example 4939 has both bits set: 4939 >> 2
// is 1234, which gives 12.34.
double RK(uint32_t rk) {
  double v;
  if (rk & 2) {
    // The shift is done on the signed type to keep the sign: 0xFFFFFFFE becomes -2 and then -1.
    v = double(int32_t(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&v, &bits, 8);
  }
  return (rk & 1) ? v / 100 : v;
}

String ErrorText(uint8_t code) {
  switch (code) {
    case 0x00:
      return u"#NULL!";
    case 0x07:
      return u"#DIV/0!";
    case 0x0F:
      return u"#VALUE!";
    case 0x17:
      return u"#REF!";
    case 0x1D:
      return u"#NAME?";
    case 0x24:
      return u"#NUM!";
    case 0x2A:
      return u"#N/A";
    default:
      return u"#ERR";
  }
}

// Characters of a string: one byte each (the low byte of UTF-16) or two.
String Chars(std::string_view d, size_t& at, uint32_t count, bool wide) {
  // Computed in size_t so that doubling a large count does not wrap in 32 bits. The size check
  // comes before the string is allocated, so a false count cannot ask for more than the data could
  // fill.
  const size_t bytes = size_t(count) * (wide ? 2 : 1);
  if (at + bytes > d.size()) Bad();
  String s(count, u'\0');
  for (uint32_t i = 0; i < count; ++i)
    s[i] = wide ? char16_t(U16(d, at + 2 * i)) : char16_t(uint8_t(d[at + i]));
  // Moves the caller's position past the characters, which ReadSST relies on to go on from there.
  at += bytes;
  return s;
}

// A string with a 16-bit length and the flag byte (LABEL, STRING).
String UnicodeString(std::string_view d, size_t at) {
  const uint16_t cch = U16(d, at);
  // The flag byte must be present even for a string of length zero.
  if (at + 2 >= d.size()) Bad();
  const uint8_t flags = uint8_t(d[at + 2]);
  at += 3;
  // The sizes of the formatting runs (bit 3) and of the extended data (bit 2) stand before the
  // characters and have to be stepped over. The data they describe follow the characters and are
  // not needed here, since nothing is read after the string.
  if (flags & 8) at += 2;
  if (flags & 4) at += 4;
  return Chars(d, at, cch, (flags & 1) != 0);
}

// The shared string table: its record and CONTINUE records joined, a string may
// change width at each boundary (a new flag byte there).
std::vector<String> ReadSST(std::string_view d, const std::vector<size_t>& bounds, size_t limit) {
  std::vector<String> out;
  // The strings start after two 32-bit counts, of which the second, the number of distinct
  // strings, is the one used.
  const uint32_t unique = U32(d, 4);
  size_t at = 8;
  size_t b = 0;
  // Finds the first boundary at or after the current position. One equal to the position is kept,
  // since that is how the character loop notices that it stands on a boundary; once the flag byte
  // is read it falls behind and is passed over.
  auto nextBound = [&]() {
    while (b < bounds.size() && bounds[b] < at) ++b;
    return b < bounds.size() ? bounds[b] : d.size();
  };
  for (uint32_t n = 0; n < unique; ++n) {
    // Data that end early give a shorter table, not an error; cells that point past its end then
    // get empty text.
    if (at >= d.size() || out.size() >= limit) break;
    uint32_t cch = U16(d, at);
    at += 2;
    if (at >= d.size()) Bad();
    const uint8_t flags = uint8_t(d[at++]);
    bool wide = flags & 1;
    uint32_t runs = 0, ext = 0;
    if (flags & 8) runs = U16(d, at), at += 2;
    if (flags & 4) ext = U32(d, at), at += 4;
    String s;
    // Takes the characters in pieces that do not cross a boundary. With 10 wide characters left
    // and 6 bytes before the boundary, 3 are read, then the new flag byte, then the other 7 in the
    // width it names.
    while (cch > 0) {
      const size_t end = nextBound();
      if (at == end) {  // a CONTINUE inside the characters: a new flag byte
        if (at >= d.size()) Bad();
        wide = (uint8_t(d[at++]) & 1) != 0;
        continue;
      }
      const uint32_t fit = uint32_t(std::min<size_t>(cch, (end - at) / (wide ? 2 : 1)));
      // Happens when a single byte is left before the boundary for a two-byte character. Without
      // this check the loop would never advance.
      if (fit == 0) Bad();
      s += Chars(d, at, fit, wide);
      cch -= fit;
    }
    // Formatting runs of 4 bytes and the extended data trail the characters and must be passed to
    // reach the next string. The sum is 64-bit so that it cannot wrap before it is compared.
    const uint64_t skip = uint64_t(runs) * 4 + ext;
    if (skip > d.size() - at) Bad();
    at += size_t(skip);
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

String ExcelNumberText(double Value) {
  if (std::isnan(Value)) return u"NAN";
  if (std::isinf(Value)) return Value < 0 ? u"-INF" : u"INF";
  char buf[64];
  std::to_chars_result r;
  // Whole numbers go through the integer overload because the floating one picks the shortest
  // form, which for 100000 is "1e+05". Below 1e15 the conversion to int64_t is exact.
  if (Value == std::floor(Value) && std::fabs(Value) < 1e15)
    r = std::to_chars(buf, buf + sizeof buf, int64_t(Value));
  else
    r = std::to_chars(buf, buf + sizeof buf, Value);
  return String(buf, r.ptr);
}

TExcelDateKind ExcelDateFormatKind(int32_t Id, StringView Code) {
  // Without a code the number of the format alone decides.
  if (Code.empty()) {
    if (Id >= 14 && Id <= 17) return TExcelDateKind::Date;
    if ((Id >= 18 && Id <= 21) || (Id >= 45 && Id <= 47)) return TExcelDateKind::Time;
    if (Id == 22) return TExcelDateKind::DateTime;
    return TExcelDateKind::None;
  }
  // The date and time tokens of the first section, as (letter, position) runs.
  std::vector<Char> tokens;
  for (size_t i = 0; i < Code.size(); ++i) {
    const Char c = Code[i];
    if (c == u';') break;
    if (c == u'"') {
      // Leaves i on the closing quote, which the loop's own step then passes. A quote that is
      // never closed ends the scan.
      while (++i < Code.size() && Code[i] != u'"') {
      }
      continue;
    }
    if (c == u'[') {
      // Colours, conditions and locales are left out; elapsed time ([h], [mm],
      // [ss]) counts.
      const size_t from = i + 1;
      while (++i < Code.size() && Code[i] != u']') {
      }
      // The min covers a bracket that is never closed, where i has reached the end of the code.
      const StringView inside = Code.substr(from, std::min(i, Code.size()) - from);
      const Char l = inside.empty() ? 0 : AsciiLowerChar(inside[0]);
      // The content must be one letter repeated, so "[mm]" counts but "[Magenta]" does not, though
      // it starts with m. Minutes are stored as n because, unlike a bare m, they need no neighbour
      // to tell them from months.
      if ((l == u'h' || l == u'm' || l == u's') &&
          std::all_of(inside.begin(), inside.end(), [&](Char x) { return AsciiLowerChar(x) == l; }))
        tokens.push_back(l == u'm' ? u'n' : l);  // n: minutes
      continue;
    }
    if (c == u'\\' || c == u'_' || c == u'*') {
      // Skips the character that follows as well: it is a literal, a width or a fill character,
      // even if it is a letter such as d.
      ++i;
      continue;
    }
    const StringView rest = Code.substr(i);
    // Tested before the single letters, or the m in it would be taken for a month or minute token.
    if (rest.size() >= 5 && SameTextAscii(rest.substr(0, 5), u"am/pm")) {
      i += 4;
      continue;
    }
    if (rest.size() >= 3 && SameTextAscii(rest.substr(0, 3), u"a/p")) {
      i += 2;
      continue;
    }
    const Char l = AsciiLowerChar(c);
    if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
      // A run of one letter gives one token, so "yyyy-mm-dd hh:mm" becomes y, m, d, h, m.
      if (tokens.empty() || tokens.back() != l || (i > 0 && AsciiLowerChar(Code[i - 1]) != l))
        tokens.push_back(l);
    }
  }
  bool date = false, time = false;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Char t = tokens[k];
    if (t == u'y' || t == u'd') {
      date = true;
    } else if (t == u'h' || t == u's' || t == u'n') {
      time = true;
    } else {  // m: minutes after an hour or before a second, else the month
      // Neighbours are compared as tokens, so separators between them do not matter. In "hh:mm"
      // the m follows h and is minutes; in "mm:ss" it precedes s and is minutes too; in "mmm-yy"
      // it is a month.
      const bool minutes =
          (k > 0 && tokens[k - 1] == u'h') || (k + 1 < tokens.size() && tokens[k + 1] == u's');
      (minutes ? time : date) = true;
    }
  }
  if (date && time) return TExcelDateKind::DateTime;
  if (date) return TExcelDateKind::Date;
  if (time) return TExcelDateKind::Time;
  return TExcelDateKind::None;
}

double ExcelSerialToDateTime(double Serial, bool Date1904) {
  // Serial 0 of the 1904 system is 1904-01-01, which is day 1462 as a TDateTime.
  if (Date1904) return Serial + 1462;
  // Day 1 is 1900-01-01 (TDateTime 2); day 60 is the 29th of February 1900 Excel
  // counts, and from day 61 the two count alike.
  if (Serial >= 1 && Serial < 60) return Serial + 1;
  // The day that never was maps to the 1st of March, as serial 61 does: 60.5 gives 61.5, noon of
  // 1900-03-01.
  if (Serial >= 60 && Serial < 61) return 61 + (Serial - 60);
  // Also reached by serials below 1, so a bare time of day such as 0.5 stays unshifted.
  return Serial;
}

void SetExcelDateCell(TExcelCell& Cell, double Value, TExcelDateKind Kind) {
  // The range test is written negated so that NaN, which fails any comparison, is turned away as
  // well. The cell then keeps the text it already had.
  if (Kind == TExcelDateKind::None || !(Value > -693593.0 && Value < 2958466.0)) return;
  // To the nearest second, so that 0.1 second short of a minute reads as it.
  const double rounded = std::round(Value * 86400.0) / 86400.0;
  FormatSettings fs = FormatSettings::Invariant();
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u':';
  const char16_t* pattern = Kind == TExcelDateKind::Date   ? u"yyyy-mm-dd"
                            : Kind == TExcelDateKind::Time ? u"hh:nn:ss"
                                                           : u"yyyy-mm-dd hh:nn:ss";
  Cell.Text = FormatDateTime(pattern, rounded, fs);
  Cell.IsDate = true;
  // Date keeps the value as given; the rounding affects the text alone.
  Cell.Date = Value;
}

void SetExcelSerialCell(TExcelCell& Cell, double Serial, TExcelDateKind Kind, bool Date1904) {
  // Infinite and NaN values keep the text set before, as there is no day to show.
  if (Kind == TExcelDateKind::None || !std::isfinite(Serial)) return;
  SetExcelDateCell(
      Cell, Kind == TExcelDateKind::Time ? Serial : ExcelSerialToDateTime(Serial, Date1904), Kind);
}

// Growing Rows or a row can move the cells, so the returned reference holds only until the next
// call that adds one.
TExcelCell& TExcelSheet::Cell(int32_t Row, int32_t Column) {
  // Checked before anything is resized, so a bad index cannot trigger a huge allocation.
  if (Row < 0 || Column < 0 || Row >= MaxRows || Column >= MaxColumns) Bad();
  if (size_t(Row) >= Rows.size()) Rows.resize(size_t(Row) + 1);
  auto& row = Rows[size_t(Row)];
  if (size_t(Column) >= row.size()) row.resize(size_t(Column) + 1);
  LastColumn = std::max(LastColumn, Column);
  return row[size_t(Column)];
}

THtOfficeDocument* TExcelSheet::Document() {
  return document_;
}

String TExcelSheet::AsHTML() {
  // The drawings by anchor, in the order added within a cell.
  std::vector<const TDrawing*> drawings;
  for (const TDrawing& d : Drawings) drawings.push_back(&d);
  // The sort must be stable to keep drawings of one cell in the order they were added. The loops
  // below rely on row, then column order, as they pass through the list once.
  std::stable_sort(drawings.begin(), drawings.end(), [](const TDrawing* a, const TDrawing* b) {
    return a->Row != b->Row ? a->Row < b->Row : a->Column < b->Column;
  });
  // The first drawing not yet written. It advances only when the loops reach that drawing's cell,
  // so anchors must not be negative: such a drawing would never be reached and would hold back
  // those after it.
  size_t next = 0;
  size_t rows = Rows.size();
  if (!drawings.empty()) rows = std::max(rows, size_t(drawings.back()->Row) + 1);
  String h = u"<div class=\"part sheet\"><table>";
  for (size_t r = 0; r < rows; ++r) {
    h += u"<tr>";
    // A row ends with its last cell (or drawing): the output stays in proportion to
    // what was read.
    const size_t cells = r < Rows.size() ? Rows[r].size() : 0;
    // Widened to the last drawing of the row: two cells and a drawing in column 4 give five table
    // cells, with columns 2 and 3 empty.
    size_t width = cells;
    for (size_t k = next; k < drawings.size() && size_t(drawings[k]->Row) == r; ++k)
      width = std::max(width, size_t(drawings[k]->Column) + 1);
    for (size_t c = 0; c < width; ++c) {
      h += u"<td>";
      // Cell text is escaped here, while a drawing's HTML is written as it stands, so its producer
      // must have escaped any text in it.
      if (c < cells) h += HTMLEncode(Rows[r][c].Text);
      for (; next < drawings.size() && size_t(drawings[next]->Row) == r &&
             size_t(drawings[next]->Column) == c;
           ++next)
        h += drawings[next]->HTML;
      h += u"</td>";
    }
    h += u"</tr>";
  }
  return h + u"</table></div>";
}

const TOfficeDocumentClass& TExcelDocument::Class() {
  static const TOfficeDocumentClass c{"TExcelDocument",
                                      [] { return std::make_unique<TExcelDocument>(); }};
  return c;
}

// The returned part stays owned by the document.
TOfficeObject* TExcelDocument::Parts(int32_t Index) {
  if (Index < 0 || size_t(Index) >= sheets_.size())
    throw EHtOfficeException(u"Part index out of range");
  return sheets_[size_t(Index)].get();
}

String TExcelDocument::AsHTML() {
  String h;
  for (auto& s : sheets_) h += s->AsHTML();
  return h;
}

void TExcelDocument::Parse() {
  THtOfficeBinaryDocument::Parse();
  int32_t index = Container()->IndexOf(u"Workbook");
  if (index < 0) throw EHtOfficeException(u"Unsupported Excel file: no Workbook stream");
  // Must outlive the walks below: d and the record slices are views into this string.
  const std::string wb = Container()->ReadStream(index);
  const std::string_view d = wb;

  // Walks the records from At; Fn(type, offset of data, length) returns false to stop.
  auto records = [&d](size_t at, auto&& fn) {
    // Fewer than four bytes left end the walk quietly, whereas a record whose length passes the
    // end of the stream raises.
    while (at + 4 <= d.size()) {
      const uint16_t type = U16(d, at), len = U16(d, at + 2);
      if (len > d.size() - at - 4) Bad();
      if (!fn(type, at + 4, size_t(len))) return;
      at += 4 + size_t(len);
    }
  };

  // The globals: BOF, FILEPASS, sheet list and shared strings.
  struct SheetRef {
    // Offset of the sheet's first record, counted from the start of the workbook stream.
    uint32_t Pos;
    String Name;
  };
  std::vector<SheetRef> refs;
  std::vector<String> sst;
  // The number formats: the code of each FORMAT record by its index, the format
  // index of each XF record in order (cells name their XF by that order), and the
  // date system.
  std::unordered_map<uint16_t, String> formatCodes;
  std::vector<uint16_t> xfFormats;
  bool date1904 = false;
  bool first = true;
  records(0, [&](uint16_t type, size_t at, size_t len) {
    const std::string_view r = d.substr(at, len);
    if (first) {
      // The stream has to open with a BOF record of the BIFF8 version, as the record layouts read
      // below are those of BIFF8.
      if (type != 0x0809 || U16(r, 0) != 0x0600)
        throw EHtOfficeException(u"Unsupported Excel version");
      first = false;
      return true;
    }
    switch (type) {
      case 0x002F:
        throw EHtOfficeFileEncrypted(u"The file is encrypted");
      case 0x0085: {
        const uint32_t pos = U32(r, 0);
        // Guards the plain indexing of bytes 5 to 7, which is not bounds-checked.
        if (len < 8) Bad();
        const uint8_t kind = uint8_t(r[5]), cch = uint8_t(r[6]);
        size_t p = 8;
        String name = Chars(r, p, cch, (uint8_t(r[7]) & 1) != 0);
        // Kind 0 is a worksheet. Others, such as chart sheets, have no cell grid and are left out.
        if (kind == 0) refs.push_back({pos, std::move(name)});
        break;
      }
      case 0x00FC: {
        // The table and its CONTINUE records.
        std::string joined(r);
        // Offsets within the joined data at which a CONTINUE record's content begins.
        std::vector<size_t> bounds;
        size_t next = at + len;
        // Looks ahead past the current record. The walk will meet these CONTINUE records again and
        // ignore them, as no case handles them.
        while (next + 4 <= d.size() && U16(d, next) == 0x003C) {
          const uint16_t l = U16(d, next + 2);
          if (l > d.size() - next - 4) Bad();
          bounds.push_back(joined.size());
          joined.append(d.substr(next + 4, l));
          next += 4 + l;
        }
        sst = ReadSST(joined, bounds, wb.size());
        break;
      }
      case 0x041E:  // FORMAT
        formatCodes[U16(r, 0)] = UnicodeString(r, 2);
        break;
      case 0x00E0:  // XF
        xfFormats.push_back(U16(r, 2));
        break;
      case 0x0022:  // DATEMODE
        date1904 = U16(r, 0) != 0;
        break;
      // The end of the globals; what follows belongs to the sheets, which are reached through
      // their own offsets.
      case 0x000A:
        return false;
    }
    return true;
  });
  // Still set when the stream was too short to hold even one record.
  if (first) Bad();
  // What each XF's format shows of a number.
  std::vector<TExcelDateKind> xfDates(xfFormats.size(), TExcelDateKind::None);
  {
    // Many XF records share a number format, so the kind found for a format is kept and its code
    // is scanned once.
    std::unordered_map<uint16_t, TExcelDateKind> kinds;
    for (size_t i = 0; i < xfFormats.size(); ++i) {
      const uint16_t f = xfFormats[i];
      auto k = kinds.find(f);
      if (k == kinds.end()) {
        const auto code = formatCodes.find(f);
        // A format without a FORMAT record gets an empty code, which makes ExcelDateFormatKind
        // judge it as a built-in one by its number.
        const StringView text = code == formatCodes.end() ? StringView() : StringView(code->second);
        k = kinds.emplace(f, ExcelDateFormatKind(f, text)).first;
      }
      xfDates[i] = k->second;
    }
  }

  for (const SheetRef& ref : refs) {
    if (int32_t(sheets_.size()) >= MaxParts) break;
    if (ref.Pos >= d.size()) Bad();
    auto sheet = std::make_unique<TExcelSheet>(this);
    sheet->Name = ref.Name;
    TExcelSheet* s = sheet.get();
    bool pendingString = false;
    int32_t pendingRow = 0, pendingCol = 0;
    bool bof = false;
    auto set = [&](uint16_t row, uint16_t col, String text) -> TExcelCell* {
      // Rows past the limit are dropped without an error, so callers that use the result must
      // check for null. A column outside the grid raises in Cell instead.
      if (row >= uint32_t(MaxItems)) return nullptr;
      TExcelCell& c = s->Cell(row, col);
      c.Text = std::move(text);
      c.Used = true;
      return &c;
    };
    // A number in the format of the XF Xf: in a date or time format, that date.
    auto number = [&](uint16_t row, uint16_t col, uint16_t xf, double value) {
      // The plain number goes in first and remains when the XF index is out of range or its format
      // is no date.
      TExcelCell* c = set(row, col, ExcelNumberText(value));
      if (c && xf < xfDates.size()) SetExcelSerialCell(*c, value, xfDates[xf], date1904);
    };
    records(ref.Pos, [&](uint16_t type, size_t at, size_t len) {
      const std::string_view r = d.substr(at, len);
      if (!bof) {
        // A sheet's offset must lead to a BOF record; anything else means that the offset is
        // wrong.
        if (type != 0x0809) Bad();
        bof = true;
        return true;
      }
      switch (type) {
        case 0x00FD: {  // LABELSST
          // The cell records share a layout: row at 0, column at 2, XF at 4 and the value from 6.
          const uint32_t i = U32(r, 6);
          set(U16(r, 0), U16(r, 2), i < sst.size() ? sst[i] : String());
          break;
        }
        case 0x0204:
          set(U16(r, 0), U16(r, 2), UnicodeString(r, 6));
          break;
        case 0x0203:  // NUMBER
          number(U16(r, 0), U16(r, 2), U16(r, 4), F64(r, 6));
          break;
        case 0x027E:  // RK
          number(U16(r, 0), U16(r, 2), U16(r, 4), RK(U32(r, 6)));
          break;
        case 0x00BD: {  // MULRK
          // Keeps len - 2 in the next line from wrapping.
          if (len < 6) Bad();
          const uint16_t row = U16(r, 0), col0 = U16(r, 2), last = U16(r, len - 2);
          // Four bytes of row and first column, six per cell (XF and RK) and two of last column:
          // columns 2 to 4 need 3 * 6 + 6 = 24 bytes.
          if (last < col0 || size_t(last - col0 + 1) * 6 + 6 != len) Bad();
          // The counter is wider than the 16-bit columns, so the loop also ends when the last
          // column is 0xFFFF.
          for (uint32_t c = col0; c <= last; ++c) {
            const size_t at = 4 + size_t(c - col0) * 6;
            number(row, uint16_t(c), U16(r, at), RK(U32(r, at + 2)));
          }
          break;
        }
        case 0x0205: {  // BOOLERR
          if (len < 8) Bad();
          // Byte 7 tells which it is: nonzero makes this byte an error code, zero a Boolean.
          const uint8_t v = uint8_t(r[6]);
          set(U16(r, 0), U16(r, 2), r[7] ? ErrorText(v) : String(v ? u"TRUE" : u"FALSE"));
          break;
        }
        case 0x0006: {  // FORMULA: its cached result
          if (len < 14) Bad();
          const uint16_t row = U16(r, 0), col = U16(r, 2);
          // The result takes bytes 6 to 13. 0xFFFF in its top two bytes marks a result that is not
          // a number; byte 6 then gives its kind and byte 8 the Boolean or error code.
          if (U16(r, 12) == 0xFFFF) {
            switch (uint8_t(r[6])) {
              case 0:
                // The text comes in a later STRING record, so the position is remembered and the
                // cell is not written until then. Records in between do not clear it.
                pendingString = true, pendingRow = row, pendingCol = col;
                break;
              case 1:
                set(row, col, r[8] ? u"TRUE" : u"FALSE");
                break;
              case 2:
                set(row, col, ErrorText(uint8_t(r[8])));
                break;
              default:
                set(row, col, String());
                break;
            }
          } else {
            number(row, col, U16(r, 4), F64(r, 6));
          }
          break;
        }
        case 0x0207:  // STRING: the text result of the formula before it
          // A STRING record with no formula waiting for it is ignored, and clearing the flag
          // afterwards keeps a second one from overwriting the cell.
          if (pendingString) set(uint16_t(pendingRow), uint16_t(pendingCol), UnicodeString(r, 0));
          pendingString = false;
          break;
        case 0x000A:
          return false;
      }
      return true;
    });
    sheets_.push_back(std::move(sheet));
  }
  for (auto& s : sheets_) Builder().Add(s->AsHTML());
}

}  // namespace ht
