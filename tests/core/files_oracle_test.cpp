// Base64, URL escaping and date values judged by coreutils and Python.
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;
using httest::TempFile;

// Runs a Python script and returns what it printed. The script file's name carries the process id,
// so test processes running at once do not share it. args is pasted into the shell command as it
// stands, so callers pass text through Quote first.
std::string Py(const std::string& script, const std::string& args = "") {
  const std::string path = TempFile("oracle_" + std::to_string(::getpid()) + ".py", script);
  return RunCommand(std::string(httest::Python()) + " " + path + " " + args);
}

// Single-quoted for the shell.
std::string Quote(const std::string& s) {
  // Between single quotes the shell takes each character literally except the quote itself, which
  // has to be written as close, escaped quote, reopen: it's becomes 'it'\''s'. An empty text
  // becomes '', which still reaches the program as an argument.
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Random bytes in lengths that cover each remainder modulo 3, and so each kind of padding. 57
// bytes encode to exactly one 76-character MIME line and 58 spill onto a second. The fixed seed
// gives the same bytes on each run.
std::vector<std::string> Corpus() {
  std::vector<std::string> files;
  std::mt19937 rng(5);
  for (size_t n : {0, 1, 2, 3, 4, 5, 11, 12, 13, 15, 16, 17, 28, 57, 58, 100, 1000, 65537}) {
    std::string b(n, '\0');
    for (auto& c : b) c = char(rng());
    files.push_back(TempFile("b64_" + std::to_string(::getpid()) + "_" + std::to_string(n), b));
  }
  return files;
}

TEST(Base64Oracle, AgreesWithCoreutils) {
  for (const auto& f : Corpus()) {
    // With -w0 coreutils neither wraps nor ends with a newline, so the two outputs compare as they
    // stand.
    EXPECT_EQ(RunCommand(Htcli("base64 " + f)), RunCommand("base64 -w0 " + f)) << f;
    // The MIME form: coreutils breaks with LF every 76 characters and ends with one.
    std::string mime = RunCommand(Htcli("base64-mime " + f));
    for (size_t i; (i = mime.find("\r\n")) != std::string::npos;) mime.replace(i, 2, "\n");
    // An empty file gives no lines at all from coreutils, so the closing LF is added only after
    // some text.
    if (!mime.empty()) mime += "\n";
    EXPECT_EQ(mime, RunCommand("base64 -w76 " + f)) << f;
    // Decoding coreutils' wrapped output gives the bytes back.
    const std::string wrapped =
        TempFile("b64w_" + std::to_string(::getpid()), RunCommand("base64 -w60 " + f));
    // Lines of 60 characters, not the 76 of the MIME form, so the decoder has to skip breaks
    // wherever they fall.
    EXPECT_EQ(RunCommand(Htcli("base64-decode " + wrapped)), httest::ReadFile(f)) << f;
  }
}

TEST(UrlOracle, AgreesWithPythonUrllib) {
  const std::vector<std::string> texts = {
      "hello world",
      "a/b?c=d&e=f#g",
      "~user_name-1.2!*(x)\\y",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80",
      "caf\xC3\xA9 \xE2\x82\xAC 100%",
      "\xF0\x9F\x98\x80 emoji",
      "tab\there'quote\"<>",
      "+plus+",
      "",
  };
  // quote_plus writes escapes in upper case, so the substitution lowers each one: %D0 becomes %d0.
  // A "%" in the text is already %25 by then and cannot be mistaken for an escape. The four
  // backslashes here are two in the script and one in the Python string.
  const std::string encode =
      "import sys,re,urllib.parse\n"
      "s=urllib.parse.quote_plus(sys.argv[1],safe='!*\\\\()')\n"
      "sys.stdout.write(re.sub('%[0-9A-F]{2}',lambda m:m.group(0).lower(),s))\n";
  const std::string decode =
      "import sys,urllib.parse\nsys.stdout.write(urllib.parse.unquote_plus(sys.argv[1]))\n";
  for (const auto& t : texts) {
    const std::string ours = RunCommand(Htcli("urlencode " + Quote(t)));
    EXPECT_EQ(ours, Py(encode, Quote(t))) << t;
    EXPECT_EQ(RunCommand(Htcli("urldecode " + Quote(ours))), t) << t;
  }
  // Escapes in either case, ill-formed UTF-8, stray "%", unescaped non-ASCII text.
  const std::vector<std::string> escaped = {
      "%D0%9F%d1%80+x",      "%ff%fe%41",          "100%zz",   "%e2%82",
      "\xD0\x96%20\xD0\x96", "%F0%9F%98%80%C0%80", "a%2Fb%3f",
  };
  // unquote_plus puts U+FFFD in place of ill-formed UTF-8, so %ff%fe%41 gives two of them and an
  // A, and it leaves %zz as plain text. The tool has to do the same.
  for (const auto& e : escaped)
    EXPECT_EQ(RunCommand(Htcli("urldecode " + Quote(e))), Py(decode, Quote(e))) << e;
}

// Noon on 1900-01-01 is 2 days and 43200 seconds after the base, so its serial is 2.5. Rows with a
// date alone expect the whole days, and the two-digit-year row, which prints no seconds, expects
// them taken off.
TEST(DateOracle, SerialsAgreeWithPythonDatetime) {
  // Python writes random date-times in several forms, with the serial (days since
  // 1899-12-30, the time as a fraction of a day) each stands for.
  const std::string script = R"(
import datetime,random
random.seed(9)
base=datetime.datetime(1899,12,30)
ru=['января','февраля','марта','апреля','мая','июня','июля','августа','сентября','октября','ноября','декабря']
en=['January','February','March','April','May','June','July','August','September','October','November','December']
for i in range(60):
    d=datetime.datetime(1900,1,1)+datetime.timedelta(seconds=random.randrange(0,200*365*86400))
    delta=d-base
    serial=repr(delta.days+delta.seconds/86400)
    dayonly=repr(float(delta.days))
    rows=[(d.strftime('%d.%m.%Y %H:%M:%S'),'',serial),
          (d.strftime('%Y-%m-%d %H:%M:%S'),'',serial),
          (d.strftime('%d.%m.%Y'),'',dayonly),
          (d.strftime('%m/%d/%Y'),'',dayonly),
          ('%d %s %d' % (d.day,ru[d.month-1],d.year),'d mmmm yyyy',dayonly),
          ('%s %d, %d' % (en[d.month-1],d.day,d.year),'MMM d, yyyy',dayonly),
          (d.strftime('%d-%b-%Y %H:%M:%S'),'',serial)]
    if 1960<=d.year<=2059:
        rows.append((d.strftime('%d.%m.%y %H:%M'),'',repr(delta.days+(delta.seconds-d.second)/86400)))
    for r in rows: print('\t'.join(r))
)";
  std::istringstream lines(Py(script));
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    std::istringstream row(line);
    std::string text, mask, serial;
    // Tabs part the fields because the texts contain spaces. An empty mask is still a field
    // between two tabs, so serial stays in third place.
    std::getline(row, text, '\t');
    std::getline(row, mask, '\t');
    std::getline(row, serial, '\t');
    const std::string args = Quote(text) + (mask.empty() ? "" : " " + Quote(mask));
    const std::string ours = RunCommand(Htcli("strtodate " + args));
    // Python's repr gives digits that read back to the same double, so exact equality can be asked
    // for.
    EXPECT_EQ(std::strtod(ours.c_str(), nullptr), std::strtod(serial.c_str(), nullptr)) << line;
    ++checked;
  }
  // 60 dates with at least seven rows each make 420 or more. A script that failed would leave the
  // loop nothing to compare, and this check catches that.
  EXPECT_GT(checked, 400);
}

}  // namespace
