#include "core/base/date_parse.h"

#include "core/base/exception.h"

namespace ht {

namespace {

[[noreturn]] void RaiseMismatch(StringView s, StringView mask) {
  throw EConvertError(u"Date/time string '" + String(s) + u"' does not match mask '" +
                      String(mask) + u"'");
}

inline bool IsDigit(Char c) {
  return c >= u'0' && c <= u'9';
}

// Lower case of ASCII and Russian Cyrillic letters, for month names.
Char FoldLetter(Char c) {
  if (c >= u'A' && c <= u'Z') return Char(c + 32);
  if (c >= u'\u0410' && c <= u'\u042F') return Char(c + 32);
  if (c == u'\u0401') return u'\u0451';
  return c;
}

// Lengths of the full English month names.
constexpr int kEnglishNameLength[13] = {0, 7, 8, 5, 5, 3, 4, 4, 6, 9, 7, 8, 8};

class MaskReader {
 public:
  MaskReader(StringView s, StringView mask) : s_(s), mask_(mask) {}

  TDateTime Run() {
    size_t m = 0;  // position in the mask (0-based)
    size_t p = 0;  // position in s (0-based)
    const size_t ml = mask_.size();
    auto maskAt = [&](size_t i) -> Char { return i < ml ? mask_[i] : Char(0); };
    while (m < ml && p < s_.size()) {
      const Char mc = mask_[m];
      switch (mc) {
        case u'd':
          if (maskAt(m + 1) != u'd' && !NextIsDigit(p)) {
            day_ = Digit(p);
            p += 1;
            m += 1;
          } else {
            day_ = Field(p, 2, true);
            p += 2;
            m += maskAt(m + 1) == u'd' ? 2 : 1;
          }
          date_ = true;
          break;
        case u'm': {
          size_t run = 1;
          while (run < 4 && maskAt(m + run) == u'm') ++run;
          if (run == 1 && !NextIsDigit(p)) {
            month_ = Digit(p);
            p += 1;
          } else if (run <= 2) {
            month_ = Field(p, 2, true);
            if (month_ < 0) Mismatch();
            p += 2;
          } else {
            MonthName(p, true);
            if (run == 3) {
              p += 3;
            } else {
              while (p < s_.size() && IsNameChar(s_[p])) ++p;
            }
          }
          m += run;
          date_ = true;
          break;
        }
        case u'M':
          if (maskAt(m + 1) == u'M' && maskAt(m + 2) == u'M') {
            MonthName(p, false);
            p += month_ >= 1 && month_ <= 12 ? kEnglishNameLength[month_] : 3;
            m += 3;
            date_ = true;
          } else {
            p += 1;
            m += 1;
          }
          break;
        case u'y':
          if (maskAt(m + 2) == u'y') {
            const size_t left = s_.size() - p;
            if (left == 3 || !(p + 2 < s_.size() && IsDigit(s_[p + 2]))) {
              TwoDigitYear(p);
              p += 2;
            } else {
              if (left < 4) Mismatch();
              year_ = Field(p, 4, true);
              if (year_ < 0) Mismatch();
              p += 4;
            }
            m += 4;
          } else {
            TwoDigitYear(p);
            p += 2;
            m += 2;
          }
          break;
        case u'h':
          if (maskAt(m + 1) != u'h' && !NextIsDigit(p)) {
            hour_ = Digit(p);
            p += 1;
            m += 1;
          } else {
            hour_ = Field(p, 2, true);
            p += 2;
            m += maskAt(m + 1) == u'h' ? 2 : 1;
          }
          time_ = true;
          break;
        case u'n':
          minute_ = Field(p, 2, true);
          if (minute_ < 0) Mismatch();
          p += 2;
          m += 2;
          time_ = true;
          break;
        case u's':
          second_ = Field(p, 2, false);
          if (second_ < 0) Mismatch();
          p += 2;
          m += 2;
          time_ = true;
          break;
        case u'p':
          // "am"/"pm" in either case.
          if (s_[p] == u'p' || s_[p] == u'P') {
            pm_ = true;
          } else if (s_[p] == u'a' || s_[p] == u'A') {
            am_ = true;
          }
          p += 2;
          m += 2;
          break;
        default:
          p += 1;
          m += 1;
          break;
      }
    }
    return Result();
  }

 private:
  [[noreturn]] void Mismatch() const { RaiseMismatch(s_, mask_); }

  bool NextIsDigit(size_t p) const { return p + 1 < s_.size() && IsDigit(s_[p + 1]); }

  int32_t Digit(size_t p) const {
    if (p >= s_.size() || !IsDigit(s_[p])) Mismatch();
    return s_[p] - u'0';
  }

  // count characters from p (fewer at the end of s) as a decimal integer with an
  // optional sign, trimmed of spaces when trim is set.
  int32_t Field(size_t p, size_t count, bool trim) const {
    StringView f = p < s_.size() ? s_.substr(p, count) : StringView();
    String trimmed;
    if (trim) {
      trimmed = Trim(f);
      f = trimmed;
    }
    size_t i = 0;
    bool neg = false;
    if (i < f.size() && (f[i] == u'-' || f[i] == u'+')) neg = f[i++] == u'-';
    if (i == f.size()) Mismatch();
    int32_t v = 0;
    for (; i < f.size(); ++i) {
      if (!IsDigit(f[i])) Mismatch();
      v = v * 10 + (f[i] - u'0');
    }
    return neg ? -v : v;
  }

  void TwoDigitYear(size_t p) {
    const int32_t v = Field(p, 2, true);
    if (v < 0) Mismatch();
    year_ = v > 59 ? v + 1900 : v + 2000;
  }

  static bool IsNameChar(Char c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x80;
  }

  Char Letter(size_t i) const { return i < s_.size() ? FoldLetter(s_[i]) : Char(0); }

  // The month named at p; an unknown name leaves the month unchanged.
  void MonthName(size_t p, bool russian) {
    const Char c1 = Letter(p), c2 = Letter(p + 1), c3 = Letter(p + 2);
    int32_t month = 0;
    if (russian && p < s_.size() && s_[p] > 0x80) {
      switch (c1) {
        case u'я':
          month = 1;
          break;
        case u'ф':
          month = c2 == u'е' ? 2 : 0;
          break;
        case u'м':
          month = c3 == u'р' ? 3 : (c3 == u'й' || c3 == u'я') ? 5 : 0;
          break;
        case u'а':
          month = c2 == u'п' ? 4 : c2 == u'в' ? 8 : 0;
          break;
        case u'и':
          month = c3 == u'н' ? 6 : c3 == u'л' ? 7 : 0;
          break;
        case u'с':
          month = c2 == u'е' ? 9 : 0;
          break;
        case u'о':
          month = c2 == u'к' ? 10 : 0;
          break;
        case u'н':
          month = c2 == u'о' ? 11 : 0;
          break;
        case u'д':
          month = c2 == u'е' ? 12 : 0;
          break;
        default:
          break;
      }
    } else {
      switch (c1) {
        case u'j':
          month = c2 == u'a' ? 1 : c3 == u'n' ? 6 : c3 == u'l' ? 7 : 0;
          break;
        case u'f':
          month = c2 == u'e' ? 2 : 0;
          break;
        case u'm':
          month = c3 == u'r' ? 3 : c3 == u'y' ? 5 : 0;
          break;
        case u'a':
          month = c2 == u'p' ? 4 : c2 == u'u' ? 8 : 0;
          break;
        case u's':
          month = c2 == u'e' ? 9 : 0;
          break;
        case u'o':
          month = c2 == u'c' ? 10 : 0;
          break;
        case u'n':
          month = c2 == u'o' ? 11 : 0;
          break;
        case u'd':
          month = c2 == u'e' ? 12 : 0;
          break;
        default:
          break;
      }
    }
    if (month) month_ = month;
  }

  TDateTime Result() const {
    TDateTime date = 0;
    if (date_) {
      if (month_ < 1 || month_ > 12 || day_ < 1 || day_ > 31 || year_ > 9999) Mismatch();
      date = EncodeDate(year_, month_, day_);
    }
    if (!time_) return date;
    int32_t hour = hour_;
    if (pm_ && hour < 12) hour += 12;
    if (am_ && hour == 12) hour = 0;  // 12 am is midnight
    if (hour < 0 || hour > 23 || minute_ > 59 || second_ > 59) Mismatch();
    const double t = double(hour * 3600 + minute_ * 60 + second_) / SecsPerDay;
    // Before 1899-12-30 the time of day counts forward from the (negative) day.
    return date >= 0 ? date + t : date - t;
  }

  StringView s_;
  StringView mask_;
  int32_t day_ = 0, month_ = 0, year_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
  bool date_ = false, time_ = false, pm_ = false, am_ = false;
};

// The mask an empty Mask stands for, chosen by the text's length and third character.
const char16_t* DefaultMask(StringView s) {
  const size_t l = s.size();
  const Char c3 = l >= 3 ? s[2] : Char(0);
  if (l == 10 && c3 == u'/') return u"mm/dd/yyyy";
  if (l == 10 && c3 != u'.' && c3 != u'/') return u"yyyy-mm-dd";
  if (l == 11 && c3 != u'.') return u"dd-mmm-yyyy";
  if (l < 12 && c3 != u'.') return u"dd-mmm-yy";
  if (l == 10 && c3 == u'.') return u"dd.mm.yyyy";
  if (l == 8 && c3 == u'.') return u"dd.mm.yy";
  if (l >= 12 && c3 == u'-') return u"dd-mmm-yyyy hh:nn:ss";
  if (l >= 12 && c3 != u'.' && c3 != u'-') return u"yyyy-mm-dd hh:nn:ss";
  if (c3 != u'.') return nullptr;
  switch (l) {
    case 19:
      return u"dd.mm.yyyy hh:nn:ss";
    case 18:
      return u"dd.mm.yyyy h:nn:ss";
    case 16:
      return u"dd.mm.yyyy hh:nn";
    case 15:
      return u"dd.mm.yyyy h:nn";
    case 14:
      return u"dd.mm.yy hh:nn";
    case 13:
      return u"dd.mm.yy h:nn";
    default:
      return nullptr;
  }
}

}  // namespace

TDateTime StrToDateTimeMask(StringView s, StringView Mask) {
  if (s.empty()) return 0;
  if (Mask == u"cisco") {
    String t(s);
    const size_t eq = t.find(u'=');
    if (eq != String::npos) t.erase(0, eq + 1);
    if (!t.empty() && t[0] == u'*') t.erase(0, 1);
    const String head = t.substr(0, 8);
    const String tail = Trim(t.size() > 11 ? StringView(t).substr(t.size() - 11) : StringView(t));
    return StrToDateTimeMask(head + u" " + tail, u"hh:nn:ss mmm d yyyy");
  }
  if (Mask.empty()) {
    const char16_t* mask = DefaultMask(s);
    return mask ? MaskReader(s, mask).Run() : 0;
  }
  return MaskReader(s, Mask).Run();
}

}  // namespace ht
