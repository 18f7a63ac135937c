/*
 * Turns date-time values into text by walking a pattern letter by letter, and reads dates and
 * times back from text. On the writing side, FormatDateTime checks the range and hands the pattern
 * to one DateFormatter, which decodes the value once and runs the formats named in the settings as
 * nested patterns on the same output. On the reading side, a Scanner carries one position through
 * ScanDate and ScanTime, so a date and a time can be read one after the other from the same text.
 * The Try functions then require that the whole text was used, and the StrTo functions turn a
 * failure into an EConvertError.
 */
#include "core/values/date_format.h"

#include <cmath>
#include <ctime>

#include "core/base/math.h"
#include "core/values/float_format.h"

namespace ht {

// ---------------------------------------------------------------------------
// Dates and times

namespace {

// The caller's text must begin with the closing quote, since only the opening one is added here.
[[noreturn]] void InvalidDateText(const char16_t* what, StringView s) {
  String msg = u"'";
  msg += s;
  msg += what;
  throw EConvertError(msg);
}

// Dates that DecodeDate can take: well inside what a 64-bit millisecond count holds.
void CheckDateTime(TDateTime v) {
  // NaN compares false with both limits, so the finite test is what stops it. This must run before
  // any decoding.
  if (!std::isfinite(v) || v < -700000.0 || v > 3000000.0) {
    String msg = u"'";
    msg += FloatToStr(v, FormatSettings::Invariant());
    msg += u"' is not a valid date and time";
    throw EConvertError(msg);
  }
}

bool StartsWithText(StringView s, size_t i, StringView w) {
  return w.size() > 0 && i + w.size() <= s.size() && SameTextAscii(s.substr(i, w.size()), w);
}

bool StartsWithTextCase(StringView s, size_t i, StringView w) {
  // An empty word never matches, so an empty TimeAMString or TimePMString cannot be taken for a
  // marker. Both sides are upper-cased in full, because these strings may hold letters outside
  // ASCII.
  if (w.empty() || i + w.size() > s.size()) return false;
  return UnicodeUpper(s.substr(i, w.size())) == UnicodeUpper(w);
}

// State of one formatting call. It keeps references to the settings and the output, so both must
// outlive it, and nested patterns append to the same output.
struct DateFormatter {
  const FormatSettings& fs;
  TDateTime value;
  String& out;
  bool decoded = false;
  int32_t year = 0, month = 0, day = 0, dow = 0, hour = 0, minute = 0, second = 0, msec = 0;

  // Runs on the first specifier that needs a field; later ones, nested patterns included, reuse
  // the result.
  void Decode() {
    if (decoded) return;
    decoded = true;
    DecodeDateFully(value, year, month, day, dow);
    DecodeTime(value, hour, minute, second, msec);
  }

  // The second argument is a minimum width: 7 with 3 digits gives "007", while 123 with 1 digit
  // stays "123". A negative value is written as 0.
  void Number(int32_t v, int digits) { detail::AppendUInt(out, uint64_t(v < 0 ? 0 : v), digits); }

  void Run(StringView f, int depth) {
    // Only the outermost pattern defaults to "c"; an empty format from the settings writes
    // nothing.
    if (f.empty() && depth == 0) f = u"C";
    Char lastToken = 0;
    const size_t n = f.size();
    size_t i = 0;
    // The main loop has already consumed the first letter, so counting starts at 1. The argument
    // must be upper case, as the pattern characters are raised before comparing.
    auto count = [&](Char c) {
      size_t k = 1;
      while (i < n && AsciiUpperChar(f[i]) == c) {
        ++i;
        ++k;
      }
      return int(k);
    };
    while (i < n) {
      const Char start = f[i++];
      Char token = AsciiUpperChar(start);
      if (token >= u'A' && token <= u'Z') {
        // Separators and quoted text leave lastToken alone, so the m in "hh:mm" still follows an h
        // and means minutes. The rewritten letter is what gets stored, so a second "mm" after it
        // is a month again.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      switch (token) {
        case u'Y': {
          const int k = count(u'Y');
          Decode();
          // For 2024, "y" and "yy" give "24"; three or more letters give "2024".
          if (k <= 2)
            Number(year % 100, 2);
          else
            Number(year, 4);
          break;
        }
        case u'M': {
          const int k = count(u'M');
          Decode();
          if (k <= 2)
            Number(month, k);
          else if (month >= 1)
            out += k == 3 ? fs.ShortMonthNames[size_t(month - 1)]
                          : fs.LongMonthNames[size_t(month - 1)];
          break;
        }
        case u'D': {
          const int k = count(u'D');
          Decode();
          switch (k) {
            case 1:
            case 2:
              Number(day, k);
              break;
            case 3:
              if (dow >= 1) out += fs.ShortDayNames[size_t(dow - 1)];
              break;
            case 4:
              if (dow >= 1) out += fs.LongDayNames[size_t(dow - 1)];
              break;
            case 5:
              Nested(fs.ShortDateFormat, depth);
              break;
            default:
              Nested(fs.LongDateFormat, depth);
              break;
          }
          break;
        }
        case u'H': {
          int k = count(u'H');
          Decode();
          // A 12-hour clock when an am/pm specifier follows before the next hour.
          bool twelve = false;
          // The scan starts after the whole run of h. Quoted text is jumped over, so an "a/p"
          // inside a literal does not switch the clock, and an unclosed quote ends the search.
          for (size_t j = i; j < n; ++j) {
            const Char c = f[j];
            if (c == u'h' || c == u'H') break;
            if (c == u'\'' || c == u'"') {
              const size_t close = f.find(c, j + 1);
              if (close == StringView::npos) break;
              j = close;
              continue;
            }
            if (c == u'a' || c == u'A') {
              if (StartsWithText(f, j, u"AM/PM") || StartsWithText(f, j, u"A/P") ||
                  StartsWithText(f, j, u"AMPM")) {
                twelve = true;
                break;
              }
            }
          }
          int32_t h = hour;
          if (twelve) {
            // Hour 0 becomes 12, 12 stays, and 13 becomes 1.
            if (h == 0)
              h = 12;
            else if (h > 12)
              h -= 12;
          }
          if (k > 2) k = 2;
          Number(h, k);
          break;
        }
        case u'N': {
          // An m that was turned into minutes must still be counted as m; counting n would consume
          // one letter of "mm" and leave the other to be read as a month.
          int k = count(start == u'm' || start == u'M' ? u'M' : u'N');
          Decode();
          Number(minute, k > 2 ? 2 : k);
          break;
        }
        case u'S': {
          const int k = count(u'S');
          Decode();
          Number(second, k > 2 ? 2 : k);
          break;
        }
        case u'Z': {
          int k = count(u'Z');
          Decode();
          Number(msec, k > 3 ? 3 : k);
          break;
        }
        case u'T': {
          const int k = count(u'T');
          Nested(k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, depth);
          break;
        }
        case u'C': {
          // The count is dropped: a run such as "cc" is consumed and written once.
          count(u'C');
          Decode();
          Nested(fs.ShortDateFormat, depth);
          if (hour != 0 || minute != 0 || second != 0 || msec != 0) {
            out += u' ';
            Nested(fs.LongTimeFormat, depth);
          }
          break;
        }
        case u'A': {
          Decode();
          // The index already stands after the a, so the marker is matched from one position back.
          // At hour 15, "am/pm" copies its own "pm", which keeps the case used in the pattern.
          const size_t p = i - 1;
          if (StartsWithText(f, p, u"AM/PM")) {
            out += hour >= 12 ? f.substr(p + 3, 2) : f.substr(p, 2);
            i = p + 5;
          } else if (StartsWithText(f, p, u"A/P")) {
            out += hour >= 12 ? f[p + 2] : f[p];
            i = p + 3;
          } else if (StartsWithText(f, p, u"AMPM")) {
            out += hour >= 12 ? fs.TimePMString : fs.TimeAMString;
            i = p + 4;
          } else {
            out += start;
          }
          break;
        }
        case u'/':
          // A separator of zero means none, and nothing is written for it.
          if (fs.DateSeparator) out += fs.DateSeparator;
          break;
        case u':':
          if (fs.TimeSeparator) out += fs.TimeSeparator;
          break;
        case u'\'':
        case u'"': {
          // Without a closing quote the literal runs to the end of the pattern.
          const size_t close = f.find(start, i);
          const size_t end = close == StringView::npos ? n : close;
          out.append(f.substr(i, end - i));
          i = end == n ? n : end + 1;
          break;
        }
        default:
          out += start;
          break;
      }
    }
  }

  void Nested(const String& f, int depth) {
    // Patterns run at depths 0, 1 and 2 only. A ShortDateFormat that itself contains "ddddd"
    // therefore ends after a few rounds instead of recursing without end.
    if (depth < 2) Run(f, depth + 1);
  }
};

// --- reading dates and times

struct Scanner {
  // Reading position over the text. A failed match moves it past blanks at most, so another
  // alternative can be tried at the same place.
  StringView s;
  size_t pos = 0;

  void Blanks() {
    while (pos < s.size() && s[pos] == u' ') ++pos;
  }
  bool Number(int32_t& v, int& len) {
    Blanks();
    size_t p = pos;
    int32_t n = 0;
    int k = 0;
    // Four digits at most keep the sum far from overflow. The digit count is handed back because
    // the date reader treats "24" and "0024" differently.
    while (p < s.size() && s[p] >= u'0' && s[p] <= u'9' && k < 4) {
      n = n * 10 + (s[p] - u'0');
      ++p;
      ++k;
    }
    if (k == 0) return false;
    // A fifth digit makes the number unreadable rather than splitting it.
    if (p < s.size() && s[p] >= u'0' && s[p] <= u'9') return false;
    pos = p;
    v = n;
    len = k;
    return true;
  }
  bool CharIs(Char c) {
    Blanks();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool Text(StringView w) {
    Blanks();
    if (StartsWithTextCase(s, pos, w)) {
      pos += w.size();
      return true;
    }
    return false;
  }
  bool AtEnd() {
    Blanks();
    return pos >= s.size();
  }
};

enum DateOrder { doMDY, doDMY, doYMD };

// An era letter counts as a year here, and a format without any of these letters reads as month,
// day, year.
DateOrder GetDateOrder(const String& f) {
  for (Char c : f) {
    switch (AsciiUpperChar(c)) {
      case u'E':
      case u'Y':
        return doYMD;
      case u'M':
        return doMDY;
      case u'D':
        return doDMY;
      default:
        break;
    }
  }
  return doMDY;
}

int32_t CurrentYear() {
  int32_t y, m, d;
  DecodeDate(Now(), y, m, d);
  return y;
}

// Leaves the scanner right after the date, so the caller decides whether more text may follow.
bool ScanDate(Scanner& sc, TDateTime& date, const FormatSettings& fs) {
  const DateOrder order = GetDateOrder(fs.ShortDateFormat);
  int32_t n1, n2, n3 = 0;
  int l1, l2, l3 = 0;
  const Char sep = fs.DateSeparator ? fs.DateSeparator : u'/';
  if (!(sc.Number(n1, l1) && sc.CharIs(sep) && sc.Number(n2, l2))) return false;
  int32_t y, m, d;
  int yLen;
  if (sc.CharIs(sep)) {
    if (!sc.Number(n3, l3)) return false;
    switch (order) {
      case doMDY:
        y = n3;
        yLen = l3;
        m = n1;
        d = n2;
        break;
      case doDMY:
        y = n3;
        yLen = l3;
        m = n2;
        d = n1;
        break;
      default:
        y = n1;
        yLen = l1;
        m = n2;
        d = n3;
        break;
    }
    // The number of digits decides, not the value: "0024" stays the year 24.
    if (yLen <= 2) {
      const int32_t cur = CurrentYear();
      const int32_t window = fs.TwoDigitYearCenturyWindow;
      if (window > 0) {
        // The window starts that many years before the current one. In 2024 with a window of 50
        // the base is 1974: 80 becomes 1980, while 30 becomes 1930, lies before the base and moves
        // to 2030.
        const int32_t base = cur - window;
        y += base / 100 * 100;
        if (y < base) y += 100;
      } else {
        y += cur / 100 * 100;
      }
    }
  } else {
    y = CurrentYear();
    // With two numbers, a year-first format reads month then day, just like month-first.
    if (order == doDMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  // The separator may also end the date ("12/31/2024/" is not a date).
  return TryEncodeDate(y, m, d, date);
}

bool ScanTime(Scanner& sc, TDateTime& time, const FormatSettings& fs) {
  int baseHour = -1;
  auto scanMarker = [&] {
    if (sc.Text(fs.TimeAMString) || sc.Text(u"AM"))
      baseHour = 0;
    else if (sc.Text(fs.TimePMString) || sc.Text(u"PM"))
      baseHour = 12;
  };
  // The marker is tried in front of the hour first; the second try after the digits happens only
  // if none was found here.
  scanMarker();
  int32_t hour, minute = 0, second = 0, msec = 0;
  int len;
  if (!sc.Number(hour, len)) return false;
  const Char sep = fs.TimeSeparator ? fs.TimeSeparator : u':';
  if (sc.CharIs(sep)) {
    if (!sc.Number(minute, len)) return false;
    if (sc.CharIs(sep)) {
      if (!sc.Number(second, len)) return false;
      // The digits after the separator are a count of milliseconds, not a fraction: ".7" is 7 ms.
      if (sc.CharIs(fs.DecimalSeparator)) {
        if (!sc.Number(msec, len)) return false;
      }
    }
  }
  if (baseHour < 0) scanMarker();
  if (baseHour >= 0) {
    // With a marker the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  return TryEncodeTime(hour, minute, second, msec, time);
}

}  // namespace

String FormatDateTime(StringView pattern, TDateTime value, const FormatSettings& fs) {
  CheckDateTime(value);
  String out;
  DateFormatter f{fs, value, out};
  f.Run(pattern, 0);
  return out;
}

String DateToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(fs.ShortDateFormat, value, fs);
}

String TimeToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(fs.LongTimeFormat, value, fs);
}

String DateTimeToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(u"c", value, fs);
}

bool TryStrToDate(StringView s, TDateTime& value, const FormatSettings& fs) {
  Scanner sc{s};
  TDateTime d;
  // The caller's value is written only on success, and text left after the date makes the read
  // fail.
  if (!ScanDate(sc, d, fs) || !sc.AtEnd()) return false;
  value = d;
  return true;
}

bool TryStrToTime(StringView s, TDateTime& value, const FormatSettings& fs) {
  Scanner sc{s};
  TDateTime t;
  if (!ScanTime(sc, t, fs) || !sc.AtEnd()) return false;
  value = t;
  return true;
}

bool TryStrToDateTime(StringView s, TDateTime& value, const FormatSettings& fs) {
  Scanner sc{s};
  TDateTime d, t = 0;
  if (ScanDate(sc, d, fs)) {
    if (sc.AtEnd()) {
      value = d;
      return true;
    }
    if (ScanTime(sc, t, fs) && sc.AtEnd()) {
      // Before day zero the time of day counts away from zero, so it is subtracted: day -1 at
      // 06:00 is -1.25, not -0.75.
      value = d < 0 ? d - t : d + t;
      return true;
    }
  }
  // Reads the text again from its start as a time alone, since the first scanner may have moved.
  return TryStrToTime(s, value, fs);
}

TDateTime StrToDate(StringView s, const FormatSettings& fs) {
  TDateTime v;
  // InvalidDateText does not return, so v is set whenever the next line is reached.
  if (!TryStrToDate(s, v, fs)) InvalidDateText(u"' is not a valid date", s);
  return v;
}

TDateTime StrToTime(StringView s, const FormatSettings& fs) {
  TDateTime v;
  if (!TryStrToTime(s, v, fs)) InvalidDateText(u"' is not a valid time", s);
  return v;
}

TDateTime StrToDateTime(StringView s, const FormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDateTime(s, v, fs)) InvalidDateText(u"' is not a valid date and time", s);
  return v;
}

}  // namespace ht
