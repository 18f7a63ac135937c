// The script reader's literals and the typed variables' truncation, judged by Free
// Pascal in Delphi mode: one program prints every case, htcli prints ours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

// Selects both how the Pascal program prints a literal and how the results are compared: integers
// as text, floats as numbers within a tolerance, strings as lists of character codes.
enum class Kind { Int, Float, Text };

struct Literal {
  const char* text;  // the same spelling in both languages
  Kind kind;
};

// Compiles and runs a Free Pascal program; its output lines.
std::vector<std::string> RunPascal(const std::string& name, const std::string& source) {
  // The name serves as folder, source file and executable, so two programs with different names do
  // not overwrite each other's build output.
  const std::string dir = httest::TempDir() + name + "_fpc";
  std::filesystem::create_directories(dir);
  const std::string src = dir + "/" + name + ".pas";
  // This relative name has to lead to the same file as src, which is the path the compiler is
  // given.
  httest::TempFile(name + "_fpc/" + name + ".pas", source);
  int status = 0;
  const std::string log =
      httest::RunCommand("fpc -Mdelphi -O- -FE" + dir + " " + src + " 2>&1", &status);
  // An ASSERT cannot be used in a function that returns a value. After a failed build the function
  // goes on, and the callers notice the missing lines.
  EXPECT_EQ(status, 0) << log;
  std::vector<std::string> lines;
  std::istringstream out(httest::RunCommand(dir + "/" + name));
  // Trailing blanks and carriage returns are cut, but empty lines are kept, because callers match
  // line i with case i and an empty string literal prints an empty line.
  for (std::string l; std::getline(out, l);) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// The shell's exit status answers the question; the tests use it to skip on machines without the
// compiler.
bool HaveFpc() {
  int status = 0;
  httest::RunCommand("command -v fpc >/dev/null 2>&1", &status);
  return status == 0;
}

// The last token of "x := LIT" as htcli prints it: "ttInt 255", "ttStr \"Hi\"".
std::string OurToken(const std::string& literal) {
  // The assignment puts the literal where an expression is expected, so a sign can belong to it:
  // "-5" must come back as the single token "ttInt -5".
  const std::string file = httest::TempFile("lit.pas", "x := " + literal);
  std::string out = httest::RunCommand(httest::Htcli("script-tokens " + file));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // With only one line of output rfind gives npos, and npos + 1 wraps to 0, so the whole output is
  // returned.
  return out.substr(out.rfind('\n') + 1);
}

// Code units of a quoted htcli string ("\u0416" escapes) as "72 105".
std::string CodesOfQuoted(const std::string& q) {
  std::string codes;
  // Starts after the opening quote and stops before the closing one; for an empty literal the loop
  // does not run and the result is empty.
  for (size_t i = 1; i + 1 < q.size(); ++i) {
    // The cast keeps a byte above 127 from turning into a huge number through sign extension.
    unsigned code = uint8_t(q[i]);
    if (q[i] == '\\' && q[i + 1] == 'u') {
      code = unsigned(std::stoul(q.substr(i + 2, 4), nullptr, 16));
      i += 5;
    } else if (q[i] == '\\') {
      // For other escapes the character after the backslash supplies the code, so an escaped quote
      // gives 34.
      code = uint8_t(q[++i]);
    }
    // Every code is followed by a blank, the last one too; the caller has to allow for that.
    codes += std::to_string(code) + " ";
  }
  return codes;
}

TEST(ScriptOracle, LiteralsMatchFreePascal) {
  if (!HaveFpc()) GTEST_SKIP() << "fpc not installed";
  // ("%101" is not Delphi syntax; the unit tests cover it.)
  const Literal cases[] = {
      {"$FF", Kind::Int},         {"$7FFFFFFF", Kind::Int},    {"$FFFFFFFF", Kind::Int},
      {"$abcdef", Kind::Int},     {"123456789012", Kind::Int}, {"0", Kind::Int},
      {"-5", Kind::Int},          {"2147483647", Kind::Int},   {"1.5", Kind::Float},
      {"1e3", Kind::Float},       {"2.5E-3", Kind::Float},     {"1.1234567", Kind::Float},
      {"3.0e10", Kind::Float},    {"-0.25", Kind::Float},      {"1E+2", Kind::Float},
      {"'It''s'", Kind::Text},    {"#72#$69", Kind::Text},     {"''''", Kind::Text},
      {"#$416#1049", Kind::Text}, {"'a b'", Kind::Text},       {"''", Kind::Text},
  };
  // A UnicodeString makes Ord return UTF-16 units, the same units CodesOfQuoted lists. i is the
  // index for the text cases.
  std::string program =
      "program lit;\n{$codepage utf8}\nvar s: UnicodeString; d: Double; i: Integer;\nbegin\n";
  for (const Literal& c : cases) {
    switch (c.kind) {
      case Kind::Int:
        // Widening to Int64 lets 123456789012 print whole and shows $FFFFFFFF as 4294967295, not
        // as -1.
        program += "  writeln(Int64(" + std::string(c.text) + "));\n";
        break;
      case Kind::Float:
        // Going through d makes every float print with the precision of Double, whatever type the
        // compiler gives the literal.
        program += "  d := " + std::string(c.text) + "; writeln(d);\n";
        break;
      case Kind::Text:
        // The closing writeln also runs for an empty string, so each case yields exactly one line.
        program += "  s := " + std::string(c.text) +
                   "; for i := 1 to Length(s) do write(Ord(s[i]), ' '); writeln;\n";
        break;
    }
  }
  program += "end.\n";
  const std::vector<std::string> fpc = RunPascal("lit", program);
  // The loop below indexes fpc by case number, so a short or shifted output must stop the test
  // here.
  ASSERT_EQ(fpc.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Literal& c = cases[i];
    const std::string ours = OurToken(c.text);
    switch (c.kind) {
      case Kind::Int:
        EXPECT_EQ(ours, "ttInt " + fpc[i]) << c.text;
        break;
      case Kind::Float: {
        ASSERT_EQ(ours.rfind("ttNum ", 0), 0u) << ours;
        // Skips the six characters of "ttNum ". The two programs write floats differently, so the
        // values are compared and not the texts.
        const double a = std::strtod(ours.c_str() + 6, nullptr);
        const double b = std::strtod(fpc[i].c_str(), nullptr);
        // The tolerance is relative: for 1.5 the results may differ by 1.5e-14.
        EXPECT_NEAR(a, b, std::fabs(b) * 1e-14) << c.text;
        break;
      }
      case Kind::Text: {
        ASSERT_EQ(ours.rfind("ttStr ", 0), 0u) << ours;
        std::string want = fpc[i];
        // RunPascal cut the last blank, while CodesOfQuoted keeps it, so it is put back: #72#$69
        // compares as "72 105 ". An empty literal has no blank on either side.
        if (!want.empty()) want += ' ';
        EXPECT_EQ(CodesOfQuoted(ours.substr(6)), want) << c.text;
        break;
      }
    }
  }
}

TEST(ScriptOracle, TypedVariablesTruncateLikeFreePascal) {
  if (!HaveFpc()) GTEST_SKIP() << "fpc not installed";
  struct Case {
    // The names can differ: the script's word is checked against SmallInt, so 40000 is expected to
    // become 40000 - 65536 = -25536.
    const char* ourType;  // the script's type name
    const char* pasType;  // Free Pascal's
    const char* value;
    bool isFloat;
  };
  // Integers keep their low bits: 70000 becomes 4464 as SmallInt, 300 becomes 44 as Byte, and -1
  // becomes 4294967295 as Cardinal. 16777217 is 2^24 + 1, the first whole number a Single cannot
  // hold; it becomes 16777216.
  const Case cases[] = {
      {"smallint", "SmallInt", "70000", false},
      {"smallint", "SmallInt", "-40000", false},
      {"word", "SmallInt", "40000", false},
      {"byte", "Byte", "300", false},
      {"byte", "Byte", "-1", false},
      {"cardinal", "Cardinal", "-1", false},
      {"cardinal", "Cardinal", "4294967297", false},
      {"single", "Single", "3.14159265", true},
      {"single", "Single", "0.1", true},
      {"single", "Single", "16777217", true},
      {"double", "Double", "0.1", true},
  };
  // With range and overflow checks off, an assignment that does not fit wraps and does not stop
  // the program. i is an Int64 so that each value arrives whole before it is cut.
  std::string program = "program trunc;\n{$R-}{$Q-}\nvar i: Int64; d, e: Double;\n";
  for (size_t k = 0; k < std::size(cases); ++k)
    program += "  v" + std::to_string(k) + ": " + cases[k].pasType + ";\n";
  program += "begin\n";
  for (size_t k = 0; k < std::size(cases); ++k) {
    const std::string v = "v" + std::to_string(k);
    // The float goes from d into the typed variable and back into the Double e. Printing e shows
    // what Single lost: 0.1 comes back as about 0.10000000149.
    if (cases[k].isFloat)
      program += "  d := " + std::string(cases[k].value) + "; " + v + " := d; e := " + v +
                 "; writeln(e);\n";
    else
      program +=
          "  i := " + std::string(cases[k].value) + "; " + v + " := i; writeln(" + v + ");\n";
  }
  program += "end.\n";
  const std::vector<std::string> fpc = RunPascal("trunc", program);
  ASSERT_EQ(fpc.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    std::string ours = httest::RunCommand(
        httest::Htcli(std::string("script-assign ") + cases[k].ourType + " " + cases[k].value));
    while (!ours.empty() && ours.back() == '\n') ours.pop_back();
    // Takes what follows the first blank of the answer as the value.
    const std::string number = ours.substr(ours.find(' ') + 1);
    if (cases[k].isFloat) {
      const double a = std::strtod(number.c_str(), nullptr);
      const double b = std::strtod(fpc[k].c_str(), nullptr);
      // Strict enough to tell the types apart: 0.1 stored as Single is off by about 1.5e-8 of its
      // value, so a script that kept the Double would fail.
      EXPECT_NEAR(a, b, std::fabs(b) * 1e-15) << cases[k].ourType << " " << cases[k].value;
    } else {
      EXPECT_EQ(number, fpc[k]) << cases[k].ourType << " " << cases[k].value;
    }
  }
}

}  // namespace

namespace {

// One program for both: Free Pascal gets the header, SysUtils and the final dot.
const char* kTypedProgram = R"(
var i, n: integer; b: byte; si: smallint; c: cardinal; sh: shortint; s: string;

procedure P;
begin
  try
    WriteLn('p1');
    exit;
    WriteLn('p2');
  finally
    WriteLn('pf');
  end;
end;

function Fib(k: integer): integer;
begin
  if k < 2 then result := k else result := Fib(k - 1) + Fib(k - 2);
end;

begin
  i := 2147483647; i := i + 1; WriteLn(i);
  i := -2147483648; i := i - 1; WriteLn(i);
  i := 65536; i := i * 65536; WriteLn(i);
  b := 250; b := b + 10; WriteLn(b);
  si := 32767; si := si + 1; WriteLn(si);
  sh := 127; sh := sh + 1; WriteLn(sh);
  c := 0; c := c - 1; WriteLn(c);
  WriteLn(-7 div 2, ' ', -7 mod 2, ' ', 7 mod -2);
  n := 0;
  for i := 1 to 10 do begin if i = 4 then break; n := n + i; end;
  WriteLn(i, ' ', n);
  n := 0;
  for i := 10 downto 1 do if i mod 3 = 0 then continue else n := n + 1;
  WriteLn(n);
  n := 0; i := 0;
  while i < 100 do begin i := i + 7; n := n + 1; end;
  WriteLn(i, ' ', n);
  i := 0;
  repeat i := i + 1; if i < 3 then continue; WriteLn('r', i); until i >= 5;
  for i := 0 to 8 do
    case i of
      0: Write('zero ');
      1, 2: Write('small ');
      3..5: Write('mid ');
    else Write('big ')
    end;
  WriteLn;
  s := 'abcdef'; WriteLn(s[3]); s[2] := 'X'; WriteLn(s);
  case s[1] of 'a'..'c': WriteLn('first'); else WriteLn('other') end;
  try
    WriteLn('t1');
    try WriteLn('t2'); finally WriteLn('f2'); end;
  finally
    WriteLn('f1');
  end;
  P;
  WriteLn(Fib(15));
end.
)";

}  // namespace

TEST(ScriptOracle, TypedProgramMatchesFreePascal) {
  if (!HaveFpc()) GTEST_SKIP() << "fpc not installed";
  const std::string body = kTypedProgram;
  // The checks are off because the program overflows on purpose, for example i := 2147483647
  // followed by i + 1.
  const std::vector<std::string> fpc = RunPascal("typed", "program typed;\n{$R-}{$Q-}\n" + body);
  // rfind picks the program's last "end."; everything before it stays the same for both engines.
  std::string ours = body.substr(0, body.rfind("end.")) + "end\n";
  const std::string file = httest::TempFile("typed.script", ours);
  int status = 0;
  std::istringstream out(httest::RunCommand(httest::Htcli("script " + file), &status));
  EXPECT_EQ(status, 0);
  std::vector<std::string> lines;
  // Cuts trailing blanks as RunPascal does; the line built with Write('big ') ends in one.
  for (std::string l; std::getline(out, l);) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    lines.push_back(l);
  }
  // Comparing whole vectors checks the number of lines as well as their text. The loop left at i =
  // 4, for example, must print "4 6" on both sides, as n is 1 + 2 + 3.
  EXPECT_EQ(lines, fpc);
}

TEST(ScriptOracle, LibraryMatchesFreePascal) {
  if (!HaveFpc()) GTEST_SKIP() << "fpc not installed";
  struct Case {
    const char* ours;
    // Set where the script's call has no direct Pascal twin, as with an argument only the script
    // lets one leave out.
    const char* pascal;  // nullptr: the same text
  };
  // The date rows sit on edges: 31 March 2024 less 13 months has to land on 28 February 2023, and
  // 3 January 2021 still belongs to week 53 of the year before. The StrToBool row goes through
  // BoolToStr because Pascal's WriteLn prints a boolean as TRUE, while the script prints True.
  const Case cases[] = {
      {"Copy('abcdef', 3)", "Copy('abcdef', 3, MaxInt)"},
      {"Copy('abcdef', 2, 3)", nullptr},
      {"PosEx('a', 'data', 3)", nullptr},
      {"Pos('x', 'abc')", nullptr},
      {"High(byte)", nullptr},
      {"Round(2.5)", nullptr},
      {"Round(3.5)", nullptr},
      {"Round(-2.5)", nullptr},
      {"Format('%d-%s', [5, 'x'])", nullptr},
      {"IntToHex(255, 4)", nullptr},
      {"DaysInAMonth(2024, 2)", nullptr},
      {"DaysInAMonth(2023, 2)", nullptr},
      {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1))", nullptr},
      {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 3, 31), -13))", nullptr},
      {"FormatFloat('0.00', 3.14159)", nullptr},
      {"FormatFloat('0.###', RoundTo(1.25, -1))", nullptr},
      {"FormatFloat('0.###', SimpleRoundTo(1.25, -1))", nullptr},
      {"FormatFloat('0.###', RoundTo(1234.5, 1))", nullptr},
      {"Trim('  a ') + UpperCase('b')", nullptr},
      {"Ord('A')", nullptr},
      {"DayOfWeek(EncodeDate(2024, 5, 1))", nullptr},
      {"Ceil(2.1) + Floor(-2.1)", nullptr},
      {"Sign(-3.5)", nullptr},
      {"StrToIntDef('x', 7)", nullptr},
      {"WeekOf(EncodeDate(2024, 1, 1))", nullptr},
      {"WeekOf(EncodeDate(2021, 1, 3))", nullptr},
      {"WeekOf(EncodeDate(2026, 12, 31))", nullptr},
      {"FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EndOfTheMonth(EncodeDate(2024, 2, 10)))",
       nullptr},
      {"FormatDateTime('yyyy-mm-dd', StartOfTheWeek(EncodeDate(2024, 3, 7)))", nullptr},
      {"FormatDateTime('yyyy-mm-dd hh:nn:ss', EndOfTheWeek(EncodeDate(2024, 3, 10)))", nullptr},
      {"FormatDateTime('yyyy-mm-dd hh:nn:ss', EndOfTheYear(EncodeDate(2023, 3, 10)))", nullptr},
      {"DaysInYear(EncodeDate(2024, 5, 5))", nullptr},
      {"MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 4, 1))", nullptr},
      {"MonthsBetween(EncodeDate(2024, 1, 31), EncodeDate(2023, 2, 1))", nullptr},
      {"MillisecondOf(EncodeTime(1, 2, 3, 456))", nullptr},
      {"FloatToStrF(1234.5, ffFixed, 15, 2)", nullptr},
      {"FloatToStrF(1234.5, ffExponent, 4, 2)", nullptr},
      {"AnsiQuotedStr('a\"b')", "AnsiQuotedStr('a\"b', '\"')"},
      {"StrToBool('true')", "BoolToStr(StrToBool('true'), True)"},
      {"Swap($1234)", nullptr},
  };
  std::string pascal =
      "program lib;\n{$R-}{$Q-}\nuses SysUtils, StrUtils, DateUtils, Math;\nbegin\n";
  std::string ours;
  // Both programs get one WriteLn per case in the same order, so line i of either output belongs
  // to cases[i].
  for (const Case& c : cases) {
    pascal += std::string("  WriteLn(") + (c.pascal ? c.pascal : c.ours) + ");\n";
    ours += std::string("WriteLn(") + c.ours + ");\n";
  }
  pascal += "end.\n";
  const std::vector<std::string> fpc = RunPascal("lib", pascal);
  const std::string file = httest::TempFile("lib.script", ours);
  std::istringstream out(httest::RunCommand(httest::Htcli("script " + file)));
  std::vector<std::string> lines;
  // These lines are not trimmed, while RunPascal trims its own, so a case whose result ends in a
  // blank would not match.
  for (std::string l; std::getline(out, l);) lines.push_back(l);
  // A script error partway leaves fewer lines; stopping here keeps the loop within bounds.
  ASSERT_EQ(lines.size(), fpc.size());
  for (size_t i = 0; i < fpc.size(); ++i) EXPECT_EQ(lines[i], fpc[i]) << cases[i].ours;
}

// Archives written by a script's TZipFile are read by Python's zipfile (names,
// contents, CRCs), and archives Python wrote are read by the script.
TEST(ScriptOracle, ZipFilesMatchPythonZipfile) {
  const std::string dir = httest::TempDir() + "script_zip_oracle";
  // An archive left by an earlier run could otherwise hide that the script wrote none.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string ours = dir + "/ours.zip", theirs = dir + "/theirs.zip";
  const std::string script = httest::TempFile(
      "script_zip_oracle/write.script", "z := TZipFile.Create; z.Open('" + ours +
                                            "', zmWrite);\n"
                                            "z.AddText('a.txt', 'hello hello hello hello hello');\n"
                                            "z.AddText('dir/ü.txt', 'x');\n"
                                            "z.AddText('empty.txt', '');\nz.Close;\n");
  int status = 0;
  // The script writes no text of its own, so any output here is an error message.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("script " + script), &status), "");
  // testzip reads every member and returns None only if all checksums match. Otherwise the
  // assertion ends the Python program before it prints the list, and the comparison below fails.
  const std::string check =
      "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
      "for i in z.infolist(): print(i.filename, i.compress_type, z.read(i).decode())\n";
  const std::string py = httest::TempFile("script_zip_oracle/check.py", check);
  // The number is the compression method: the repeated text must come out deflated (8), the
  // one-letter and the empty text stored (0). The ü checks that the name survives as well.
  EXPECT_EQ(httest::RunCommand("/usr/bin/python3 " + py + " " + ours),
            "a.txt 8 hello hello hello hello hello\ndir/ü.txt 0 x\nempty.txt 0 \n");
  // writestr stores by default, so the archive holds one stored and one deflated member and the
  // script has to read both methods.
  const std::string make =
      "import zipfile,sys\nwith zipfile.ZipFile(sys.argv[1],'w') as z:\n"
      "  z.writestr('s.txt','stored')\n"
      "  z.writestr('d.txt','deflated '*20, compress_type=zipfile.ZIP_DEFLATED)\n";
  const std::string mk = httest::TempFile("script_zip_oracle/make.py", make);
  httest::RunCommand("/usr/bin/python3 " + mk + " " + theirs);
  const std::string read = httest::TempFile(
      "script_zip_oracle/read.script",
      "z := TZipFile.Create; z.Open('" + theirs +
          "', zmRead);\n"
          "WriteLn(z.FileCount, ' ', z.ReadText('s.txt'), ' ', Length(z.ReadText('d.txt')));\n");
  // 'deflated ' has 9 characters, repeated 20 times: 180.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("script " + read)), "2 stored 180\n");
}

// A program translated to JavaScript and run by node prints what the engine prints.
TEST(ScriptOracle, JavaScriptTranslationRunsLikeTheEngine) {
  int status = 0;
  httest::RunCommand("command -v node >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "node not installed";
  // The sums give 55 + 6 = 61, which picks the first case branch and the 'big' result. Show(17, 5)
  // prints 3, 2, 44 and 11. The while loop skips 2 and leaves at 4, so the repeat loop counts down
  // from 4. a[1] + 10 is 12 because arrays are indexed from 0.
  const std::string program =
      "function Fact(n: integer): integer;\nbegin\n"
      "  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);\nend;\n\n"
      "procedure Show(a, b);\nvar k: integer;\nbegin\n  k := a div b;\n"
      "  WriteLn(k, ' ', a mod b, ' ', (a + b) * 2, ' ', a - b - 1);\nend;\n\n"
      "s := 0;\nfor i := 1 to 10 do s := s + i;\nfor i := 3 downto 1 do s := s + i;\n"
      "WriteLn(Fact(10), ' ', s);\nShow(17, 5);\ni := 0;\n"
      "while i < 5 do begin\n  i := i + 1;\n  if i = 2 then continue;\n"
      "  if i = 4 then break;\n  WriteLn('w', i);\nend;\n"
      "repeat i := i - 1 until i = 0;\n"
      "case s of\n  61: WriteLn('sixty-one');\n  1, 2: WriteLn('small');\n"
      "else WriteLn('other') end;\n"
      "a := [1, 2, 3];\nWriteLn(a[1] + 10, ' ', -s, ' ', 'q\"' + 'x', ' ', 2.5 * 2);\n"
      "WriteLn(Iif(s > 50, 'big', 'small'));\n";
  const std::string file = httest::TempFile("js_oracle.script", program);
  const std::string engine = httest::RunCommand(httest::Htcli("script " + file));
  const std::string js = httest::RunCommand(httest::Htcli("script-js " + file), &status);
  // Stops before node is given an error message in place of a program.
  ASSERT_EQ(status, 0) << js;
  // The translation calls the library functions by name, so the runner defines them first.
  // join('') puts the arguments next to each other without blanks, as the script's WriteLn does.
  const std::string runner =
      httest::TempFile("js_oracle.js",
                       "function WriteLn(...a) { console.log(a.join('')); }\n"
                       "function Iif(c, a, b) { return c ? a : b; }\n" +
                           js);
  EXPECT_EQ(httest::RunCommand("node " + runner), engine);
  // The fixed text catches the case where engine and translation agree on a wrong answer.
  EXPECT_EQ(engine, "3628800 61\n3 2 44 11\nw1\nw3\nsixty-one\n12 -61 q\"x 5\nbig\n");
}

// Operands of equal priority on the right, quotes and line breaks inside string
// literals, and for ... in over an array and a string: node must accept the text
// (node --check) and print what the engine prints.
TEST(ScriptOracle, JavaScriptKeepsRightOperandsQuotesAndForIn) {
  int status = 0;
  httest::RunCommand("command -v node >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "node not installed";
  // Without its parentheses a - (b - c) would give 3 and not 7, and 8 / (4 / c) would give 1 and
  // not 4. #13#10 has to become an escape, since a JavaScript quoted string cannot span lines.
  // JavaScript's own for...in walks indexes, so copying the loop word for word would build
  // "0;2;4;" and not "6;8;10;".
  const std::string program =
      "a := 10; b := 5; c := 2;\n"
      "WriteLn(a - (b - c), ' ', a - b - c, ' ', 8 / (4 / c), ' ', 8 / 4 / c);\n"
      "WriteLn(a - (b + c), ' ', a / (b * c), ' ', (a - b) - c);\n"
      "WriteLn('It''s', ' \"q\" ', 'back\\slash');\n"
      "WriteLn('two' + #13#10 + 'lines');\n"
      "s := '';\nfor x in [3, 4, 5] do s := s + IntToStr(x * 2) + ';';\nWriteLn(s);\n"
      "t := '';\nfor ch in 'abc' do t := ch + t;\nWriteLn(t);\n";
  const std::string file = httest::TempFile("js_oracle2.script", program);
  const std::string engine = httest::RunCommand(httest::Htcli("script " + file));
  const std::string js = httest::RunCommand(httest::Htcli("script-js " + file), &status);
  ASSERT_EQ(status, 0) << js;
  const std::string runner =
      httest::TempFile("js_oracle2.js",
                       "function WriteLn(...a) { console.log(a.join('')); }\n"
                       "function IntToStr(v) { return String(v); }\n" +
                           js);
  // --check only parses the file, so a syntax error is reported as such and not just as different
  // output.
  httest::RunCommand("node --check " + runner + " 2>&1", &status);
  EXPECT_EQ(status, 0) << js;
  EXPECT_EQ(httest::RunCommand("node " + runner), engine) << js;
  EXPECT_EQ(engine, "7 3 4 1\n3 1 3\nIt's \"q\" back\\slash\ntwo\r\nlines\n6;8;10;\ncba\n");
}
