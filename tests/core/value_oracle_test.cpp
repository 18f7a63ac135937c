// Value text judged by Python: date serials by its datetime calendar, FormatDateTime
// parts by strftime, FloatToStr and FormatFloat digits by its decimal module.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;
using httest::TempFile;

// getline drops the newline, so a final newline adds no empty entry, while a blank line in the
// middle keeps its place: "a\n\nb\n" gives three entries.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::string Join(const std::vector<std::string>& v, const char* sep) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) s += sep;
    s += v[i];
  }
  return s;
}

// Seventeen significant digits bring a double back unchanged when it is read, so both programs
// start from the same value. The longest such text has 24 characters, inside the buffer.
std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Runs a Python program (given as text) with the values file as its argument.
std::string RunPython(const std::string& name, const std::string& program,
                      const std::string& valuesPath) {
  const std::string script = TempFile(name, program);
  return RunCommand(std::string("LC_ALL=C ") + httest::Python() + " " + script + " " + valuesPath);
}

// Pairs the outputs by position: line i of each belongs to values[i]. The size checks come first
// because one missing line would shift all later pairs, and because the loop indexes both vectors.
// A failed ASSERT leaves just this helper; the calling test goes on.
void CompareLines(const std::string& ours, const std::string& theirs,
                  const std::vector<std::string>& values) {
  const auto a = Lines(ours), b = Lines(theirs);
  ASSERT_EQ(a.size(), values.size()) << ours;
  ASSERT_EQ(b.size(), values.size()) << theirs;
  int shown = 0;
  for (size_t i = 0; i < values.size() && shown < 10; ++i) {
    if (a[i] != b[i]) {
      ADD_FAILURE() << "value " << values[i] << ": ours " << a[i] << ", python " << b[i];
      ++shown;
    }
  }
}

// Serials over the whole calendar, with times, negative values included.
std::vector<std::string> Serials() {
  std::vector<std::string> v;
  // A linear congruential generator with a fixed seed: the multiplication wraps modulo 2^64, which
  // unsigned arithmetic defines, and each run tests the same serials.
  uint64_t seed = 7;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves 31 bits, so the cast can't turn negative. The remainder 0 .. 3652058 less
    // 693593 gives days -693593 .. 2958465.
    const double day = double(int64_t(seed >> 33) % 3652059) - 693593;  // 0001-01-01 .. 9999-12-31
    const double frac = double((seed >> 7) % 86400000) / 86400000.0;
    // The fraction moves away from zero: day -2 with 0.25 becomes -2.25, which is day -2 at 06:00.
    // Adding it would give -1.75, another day.
    v.push_back(Num(day >= 0 ? day + frac : day - frac));
  }
  // -0.5 falls on day 0 at noon, like 0.5. 2958465.99999999 is about 86399999.14 ms into its day
  // and rounds to 23:59:59.999; one millisecond more would pass the last date Python can hold.
  for (const char* s :
       {"0", "-1.25", "-0.5", "2", "60", "61", "45000.75", "2958465.99999999", "-693593"})
    v.push_back(s);
  return v;
}

TEST(ValueOracle, DateSerialsAgreeWithPythonDatetime) {
  const auto values = Serials();
  const std::string path = TempFile("serials.txt", Join(values, "\n") + "\n");
  const std::string ours =
      RunCommand(httest::Htcli("format-datetime \"yyyy-mm-dd hh:nn:ss.zzz\" " + Join(values, " ")));
  // The day is the integer part; the time of day counts forward from it, whatever
  // the sign; milliseconds are rounded halves to even (Python's round).
  const std::string theirs = RunPython("serials.py", R"(
import sys, datetime
for line in open(sys.argv[1]):
    v = float(line)
    ms = round(v * 86400000)
    days = abs(ms) // 86400000 * (1 if ms >= 0 else -1)
    t = abs(ms) % 86400000
    d = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=days, milliseconds=t)
    print('%04d-%02d-%02d %02d:%02d:%02d.%03d' % (d.year, d.month, d.day, d.hour, d.minute, d.second, d.microsecond // 1000))
)",
                                       path);
  CompareLines(ours, theirs, values);
  // The single-value form with its default pattern.
  EXPECT_EQ(RunCommand(httest::Htcli("date 45000.5")), "2023-03-15 12:00:00.000\n");
  EXPECT_EQ(RunCommand(httest::Htcli("date 45000.5 dddd")), "Wednesday\n");
}

TEST(ValueOracle, FormatDateTimePartsAgreeWithStrftime) {
  std::vector<std::string> values;
  uint64_t seed = 11;
  for (int i = 0; i < 200; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Years 1000 .. 9999, whole seconds (strftime has no milliseconds).
    const double day = double(int64_t(seed >> 33) % 3287181) - 328716;
    // Seconds divided by 86400 are mostly inexact in binary. Rounding to milliseconds brings back
    // the whole second, so no field may show the second before.
    const double secs = double((seed >> 5) % 86400);
    values.push_back(Num(day >= 0 ? day + secs / 86400.0 : day - secs / 86400.0));
  }
  const std::string path = TempFile("parts.txt", Join(values, "\n") + "\n");
  // Here hh is expected on the 24-hour clock and h on the 12-hour clock, with am/pm at the end:
  // 18:05 must give 18 for hh and 6 for h. mm is the month, nn the minutes.
  const std::string ours = RunCommand(
      httest::Htcli("format-datetime \"yyyy|mm|dd|hh|nn|ss|d|m|yy|h|ddd|dddd|mmm|mmmm|am/pm\" " +
                    Join(values, " ")));
  const std::string theirs = RunPython("parts.py", R"(
import sys, datetime
for line in open(sys.argv[1]):
    v = float(line)
    ms = round(v * 86400000)
    days = abs(ms) // 86400000 * (1 if ms >= 0 else -1)
    d = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=days, milliseconds=abs(ms) % 86400000)
    h12 = int(d.strftime('%I'))
    print('%04d|%s|%s|%s|%s|%s|%d|%d|%s|%d|%s|%s|%s|%s|%s' % (
        d.year, d.strftime('%m'), d.strftime('%d'), d.strftime('%H'), d.strftime('%M'), d.strftime('%S'),
        d.day, d.month, '%02d' % (d.year % 100), h12, d.strftime('%a'), d.strftime('%A'),
        d.strftime('%b'), d.strftime('%B'), d.strftime('%p').lower()))
)",
                                       path);
  CompareLines(ours, theirs, values);
}

// Doubles of many magnitudes, with values that sit on rounding halves.
std::vector<std::string> Doubles() {
  std::vector<std::string> v;
  uint64_t seed = 3;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double m = double(seed >> 11) / 9007199254740992.0;  // [0, 1)
    const int e = int((seed >> 3) % 40) - 20;
    double x = m * std::pow(10.0, e);
    if (i % 4 == 1) x = double(int64_t(seed % 200000)) / 1000.0 + 0.0005;  // x.xxx5
    if (i % 4 == 2) x = double(int64_t(seed % 2000)) / 8.0;                // exact halves
    // The odd multiplier and increment flip the lowest bit at each step, so every second value is
    // negative, starting with i = 1. The x.xxx5 values are therefore negative, the multiples of
    // 1/8 positive or zero.
    if (seed & 1) x = -x;
    v.push_back(Num(x));
  }
  // These sit around the limits of plain notation: 1e14 and 0.0001 stay plain, 1e15 and 0.00001
  // take an exponent, and 999999999999999.9 becomes 1E15 once rounded to fifteen digits.
  for (const char* s : {"0", "1e15", "1e14", "0.1", "0.30000000000000004", "2.675", "1.005",
                        "0.0001", "0.00001", "123456789012345678", "999999999999999.9", "-0.0005"})
    v.push_back(s);
  return v;
}

// Rounding in steps is the rule under test. 2.675 is stored slightly low, 2.67499999999999982 to
// 18 digits; fifteen digits make it 2.675, so two decimals give 2.68 where the stored value alone
// would give 2.67. The sign is dropped here, and each script puts it back.
const char* kDecimalHelpers = R"(
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext
getcontext().prec = 60
def digits15(x):
    # The correctly rounded 18-digit decimal, then 15 digits rounded half away from zero.
    d = Decimal('%.17e' % abs(x))
    if d == 0:
        return d
    return d.quantize(Decimal(1).scaleb(d.adjusted() - 14), rounding=ROUND_HALF_UP)
def values():
    return [float(l) for l in open(sys.argv[1])]
)";

TEST(ValueOracle, FloatToStrAgreesWithPythonDecimal) {
  const auto values = Doubles();
  const std::string path = TempFile("floats.txt", Join(values, "\n") + "\n");
  const std::string ours = RunCommand(httest::Htcli("floattostr " + Join(values, " ")));
  // For values of 1 and more, e counts the digits before the decimal point: 1e14 has e = 15 and
  // prints in full, 1e15 has 16 and becomes 1E15. normalize drops trailing zeros first.
  const std::string theirs = RunPython("floattostr.py", std::string(kDecimalHelpers) + R"(
for x in values():
    d = digits15(x)
    if d == 0:
        print('0'); continue
    t = d.normalize()
    digs = ''.join(map(str, t.as_tuple().digits))
    e = t.adjusted() + 1
    if e > 15 or e < -3:
        s = digs[0] + ('.' + digs[1:] if len(digs) > 1 else '') + 'E' + str(e - 1)
    else:
        s = format(t, 'f')
    print(('-' if x < 0 else '') + s)
)",
                                       path);
  CompareLines(ours, theirs, values);
}

TEST(ValueOracle, FormatFloatAgreesWithPythonDecimal) {
  const auto values = Doubles();
  const std::string path = TempFile("formatfloat.txt", Join(values, "\n") + "\n");
  const struct {
    const char* pattern;
    int decimals;
    bool grouping, optional;
  } patterns[] = {
      {"0.00", 2, false, false}, {"#,##0.00", 2, true, false},    {"0", 0, false, false},
      {"0.###", 3, false, true}, {"#,##0.######", 6, true, true},
  };
  for (const auto& p : patterns) {
    const std::string ours = RunCommand(
        httest::Htcli(std::string("formatfloat \"") + p.pattern + "\" " + Join(values, " ")));
    // The settings become Python assignments between the helpers and the loop. A minus needs a
    // nonzero rounded result: -0.0005 is 0.00 with two decimals but -0.001 with up to three.
    const std::string program = std::string(kDecimalHelpers) +
                                "\nDEC = " + std::to_string(p.decimals) +
                                "\nGROUP = " + (p.grouping ? "True" : "False") +
                                "\nOPTIONAL = " + (p.optional ? "True" : "False") + R"(
for x in values():
    d = digits15(x)
    if abs(x) >= 1e18:
        print('skip'); continue
    q = d.quantize(Decimal(1).scaleb(-DEC), rounding=ROUND_HALF_UP)
    s = format(q, ',f' if GROUP else 'f')
    if OPTIONAL and '.' in s:
        s = s.rstrip('0').rstrip('.')
    print(('-' if x < 0 and q != 0 else '') + s)
)";
    const std::string theirs = RunPython("formatfloat.py", program, path);
    // Values of 1E18 and more leave the pattern; Python marks them "skip".
    auto a = Lines(ours), b = Lines(theirs);
    ASSERT_EQ(a.size(), values.size()) << p.pattern;
    ASSERT_EQ(b.size(), values.size()) << p.pattern << theirs;
    int shown = 0;
    for (size_t i = 0; i < values.size() && shown < 10; ++i) {
      // A skipped value still takes one line in each output, so later indexes stay paired.
      if (b[i] == "skip" || a[i] == b[i]) continue;
      ADD_FAILURE() << p.pattern << " value " << values[i] << ": ours " << a[i] << ", python "
                    << b[i];
      ++shown;
    }
  }
}

}  // namespace
