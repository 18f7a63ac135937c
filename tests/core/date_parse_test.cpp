/*
 * Checks the parsing of date and time text into day-number values, with a mask that spells out the
 * form or with an empty mask that leaves the form to be found from the text. Results are compared
 * exactly with values built from EncodeDate. Failures fall into two groups with different
 * messages: text that does not fit the mask, and text that fits but names a day the calendar
 * lacks.
 */
#include "core/base/date_parse.h"

#include <gtest/gtest.h>

#include "core/base/exception.h"

namespace ht {
namespace {

TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  return EncodeDate(y, m, d) + double(h * 3600 + n * 60 + s) / SecsPerDay;
}

TEST(StrToDateTimeMask, ReadsTheUsualForms) {
  // Two-digit years split between 59, read as 2059, and 60, read as 1960. In the "cisco" rows the
  // text before the time, the milliseconds, the zone and the weekday leave the result unchanged:
  // 14:30:00.123 gives exactly 14:30.
  struct Case {
    const char* s;
    const char* mask;
    TDateTime value;
  } cases[] = {
      {"05.03.2024", "", 45356.0},
      {"2024-03-05 14:30:00", "", 45356 + 14.5 / 24},
      {"5 марта 2024", "d mmmm yyyy", 45356.0},
      {"10:30 pm", "hh:nn pm", 22.5 / 24},
      {"10:30 am", "hh:nn pm", 10.5 / 24},
      {"10:30 PM", "hh:nn pm", 22.5 / 24},
      {"12:15 am", "hh:nn pm", 0.25 / 24},  // 12 am is midnight
      {"12:15 pm", "hh:nn pm", 12.25 / 24},
      {"9:30", "h:nn", 9.5 / 24},
      {"01.01.59", "dd.mm.yy", At(2059, 1, 1)},
      {"01.01.60", "dd.mm.yy", At(1960, 1, 1)},
      {"01.01.60", "dd.mm.yyyy", At(1960, 1, 1)},  // "yyyy" over two digits
      {"1.1.2000", "d.m.yyyy", At(2000, 1, 1)},
      {"12/31/1999", "", At(1999, 12, 31)},
      {"1999-12-31", "", At(1999, 12, 31)},
      {"31-Dec-1999", "", At(1999, 12, 31)},
      {"31-dec-99", "", At(1999, 12, 31)},
      {"31.12.99", "", At(1999, 12, 31)},
      {"31-Dec-1999 23:59:58", "", At(1999, 12, 31, 23, 59, 58)},
      {"31.12.1999 23:59:58", "", At(1999, 12, 31, 23, 59, 58)},
      {"31.12.1999 3:59:58", "", At(1999, 12, 31, 3, 59, 58)},
      {"31.12.1999 23:59", "", At(1999, 12, 31, 23, 59)},
      {"31.12.1999 3:59", "", At(1999, 12, 31, 3, 59)},
      {"31.12.99 23:59", "", At(1999, 12, 31, 23, 59)},
      {"31.12.99 3:59", "", At(1999, 12, 31, 3, 59)},
      {"September 5, 2021", "MMM d, yyyy", At(2021, 9, 5)},
      {"May 15, 2021", "MMM dd, yyyy", At(2021, 5, 15)},
      {"*14:30:00.123 UTC Tue Mar 5 2024", "cisco", At(2024, 3, 5, 14, 30)},
      {"clock=*14:30:00.123 UTC Tue Mar 15 2024", "cisco", At(2024, 3, 15, 14, 30)},
      {"31.12.1899 12:00", "dd.mm.yyyy hh:nn", 1.5},
      {"29.12.1899 06:00", "dd.mm.yyyy hh:nn", -1.25},  // the time counts forward from the day
      {"", "dd.mm.yyyy", 0},
      {"01.01.2024 1:2:34", "", 0},  // no form of that length
  };
  for (const auto& c : cases)
    EXPECT_EQ(StrToDateTimeMask(Utf8ToString(c.s), Utf8ToString(c.mask)), c.value)
        << c.s << " / " << c.mask;
}

TEST(StrToDateTimeMask, MonthNamesInEnglishAndRussian) {
  const char* english[] = {"January", "February", "March",     "April",   "May",      "June",
                           "July",    "August",   "September", "October", "November", "December"};
  const char* nominative[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                              "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
  const char* genitive[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                            "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
  for (int m = 1; m <= 12; ++m) {
    const TDateTime want = At(2020, m, 7);
    // The Russian genitive is listed apart from the nominative because even three letters can
    // differ, as they do for May.
    for (const char* name : {english[m - 1], nominative[m - 1], genitive[m - 1]}) {
      const String s = u"07 " + Utf8ToString(name) + u" 2020";
      EXPECT_EQ(StrToDateTimeMask(s, u"dd mmmm yyyy"), want) << name;
      EXPECT_EQ(StrToDateTimeMask(UnicodeUpper(s), u"dd mmmm yyyy"), want) << name;
      // Copy counts from 1, so six characters are the day, the space and the first three letters
      // of the month, which is what "mmm" reads.
      EXPECT_EQ(StrToDateTimeMask(Copy(s, 1, 6) + u" 2020", u"dd mmm yyyy"), want) << name;
    }
    EXPECT_EQ(StrToDateTimeMask(Utf8ToString(english[m - 1]) + u" 07 2020", u"MMM dd yyyy"), want);
  }
}

TEST(StrToDateTimeMask, MismatchRaisesWithTheTextAndMask) {
  // Each pair holds a text and its mask. "9:30" fails because "hh" wants two digits, although
  // "h:nn" accepts it above; "24:00" and "10:60" have the right shape but exceed the field's
  // range.
  const char* bad[][2] = {
      {"13.13.2024", ""},        {"00.01.2024", ""},       {"xx.01.2024", "dd.mm.yyyy"},
      {"9:30", "hh:nn"},         {"24:00", "hh:nn"},       {"10:60", "hh:nn"},
      {"10:10: 5", "hh:nn:ss"},  {"-1:30", "hh:nn"},       {"01 Foo 2020", "dd mmm yyyy"},
      {"01.01.2024", "mm.yyyy"}, {"01.01.-1", "dd.mm.yy"},
  };
  for (const auto& b : bad) {
    const String s = Utf8ToString(b[0]), mask = Utf8ToString(b[1]);
    try {
      StrToDateTimeMask(s, mask);
      ADD_FAILURE() << b[0];
    } catch (const EConvertError& e) {
      // With a mask given, the whole message is known. With an empty one the mask quoted in the
      // message is left unchecked, and rfind from position 0 serves as a starts-with test.
      if (!mask.empty())
        EXPECT_EQ(e.Message(),
                  u"Date/time string '" + s + u"' does not match mask '" + mask + u"'");
      else
        EXPECT_EQ(e.Message().rfind(u"Date/time string '" + s + u"' does not match mask '", 0), 0u);
    }
  }
}

TEST(StrToDateTimeMask, ImpossibleDatesRaiseTheEncodingError) {
  // These have a plausible day and month, so they pass the mask and fail only when the date is
  // encoded, hence the other message. A month of 13, by contrast, is already reported as a
  // mismatch.
  for (const char16_t* s : {u"31.02.2024", u"29.02.2023", u"01.01.0000"}) {
    try {
      StrToDateTimeMask(s, u"");
      ADD_FAILURE() << StringToUtf8(s);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
    }
  }
  EXPECT_EQ(StrToDateTimeMask(u"29.02.2024", u""), At(2024, 2, 29));
}

}  // namespace
}  // namespace ht
