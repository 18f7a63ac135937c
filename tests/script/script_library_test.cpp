// The built-in library: functions, magic routines, the console, host objects and
// helpers, and the restricted profile of outside documents.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "script/script_host.h"
#include "script/script_parser.h"
#include "script/script_xml.h"
#include "script_test_util.h"
#include "test_util.h"

namespace sl {
// A record with two numeric fields that scripts see only through the reflection block below.
// TShape::Center hands it over by value, so it stands for host records that arrive as results and
// not as variables of the host.
struct TPt {
  int32_t X = 0, Y = 0;
};
class TShape {
 public:
  // The two values differ so that a mix-up of X and Y shows in RecordsFromHostMembers.
  TPt Center() const { return {3, 4}; }
};
}  // namespace sl

// Just X and Y are registered. RecordsFromHostMembers asks for Z, which must stay unregistered for
// that test to mean anything.
HT_REFLECT_RECORD(sl::TPt) {
  c.Field(u"X", &sl::TPt::X);
  c.Field(u"Y", &sl::TPt::Y);
}
HT_REFLECT_CLASS(sl::TShape, void) {
  c.Method(u"Center", &sl::TShape::Center);
}

namespace ht {
namespace {

// Runs a program and folds everything it did into one string, so a test can compare output and
// failure together. Lines written by WriteLn are joined with "|", and an exception becomes a last
// part that starts with "error: ".
std::string RunText(const std::string& text, bool restricted = false, std::string* log = nullptr) {
  THtScriptParser p(Utf8ToString(text));
  p.Restricted = restricted;
  const auto out = httest::CollectWriteLn(p);
  // Each console call is appended as type, colon, text, semicolon: console.log('a') gives "1:a;".
  // The hook is set even without a log and then drops the entry.
  p.OnConsoleLog = [log](uint8_t type, const String& text) {
    if (log) *log += std::to_string(type) + ":" + StringToUtf8(text) + ";";
  };
  try {
    p.Run();
  } catch (const std::exception& e) {
    // Output written before the failure is kept. The "|" is added only after some output, so a
    // program that fails at once gives a string starting with "error: ".
    return *out + (out->empty() ? "" : "|") + "error: " + e.what();
  }
  return *out;
}

// The expression is pasted between the parentheses of WriteLn, so expected values are the printed
// forms: a boolean reads "True", and a comma outside nested brackets would make a second argument.
std::string Value(const std::string& expr) {
  return RunText("WriteLn(" + expr + ");");
}

TEST(ScriptLibrary, FunctionTable) {
  struct Case {
    const char* expr;
    const char* value;
  };
  // PosEx starts at the third character and so skips the 'a' at 2, but still counts from the
  // start: 4. High gives 3 for 'abc', whose last index is 3, and 2 for a three-element array,
  // which is indexed from 0. Round takes halves to the even number, 2.5 to 2 and 3.5 to 4, while
  // SimpleRoundTo takes 1.25 up to 1.3. True counts as -1 in arithmetic, hence 65 - 1 = 64 in the
  // last row.
  const Case cases[] = {
      {"Copy('abcdef', 3)", "cdef"},
      {"Copy('abcdef', 2, 3)", "bcd"},
      {"PosEx('a', 'data', 3)", "4"},
      {"Pos('x', 'abc')", "0"},
      {"High(byte)", "255"},
      {"High(integer)", "2147483647"},
      {"High('abc')", "3"},
      {"High([1, 2, 3])", "2"},
      {"Length(5)", "-1"},
      {"Length('abc')", "3"},
      {"Decode(2, 1, 'one', 2, 'two', 'other')", "two"},
      {"Decode(3, 1, 'one') = Null", "True"},
      {"'x' + Decode(3, 1, 'one', 'dflt')", "xdflt"},
      {"StrIn('b', 'a', 'b')", "True"},
      {"not StrIn('z', 'a', 'b')", "True"},
      {"DayNameEn(1)", "Mon"},
      {"MonthNameEn(13)", ""},
      {"MonthNameEn(2)", "February"},
      {"Round(2.5)", "2"},
      {"Round(3.5)", "4"},
      {"RoundTo(1.25, -1)", "1.2"},
      {"SimpleRoundTo(1.25, -1)", "1.3"},
      {"Format('%d-%s', [5, 'x'])", "5-x"},
      {"Format('%d', [5000000000])", "5000000000"},
      {"IntToHex(255, 4)", "00FF"},
      {"DaysInAMonth(2024, 2)", "29"},
      {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1))", "2024-02-29"},
      {"FormatFloat('0.00', 3.14159)", "3.14"},
      {"Iif(1 > 2, 'y', 'n')", "n"},
      {"Max(3, 7) + Min(3, 7)", "10"},
      {"Assigned(nil)", "False"},
      {"InRange(5, 1, 10)", "True"},
      {"Trim('  a ') + UpperCase('b')", "aB"},
      {"'abc'.ToUpper", "ABC"},
      {"'abc'.Length", "3"},
      {"Eval('1 + 2')", "3"},
      {"Ord('A') + Odd(3)", "64"},
  };
  // The expression is added to the message because all rows fail at this same line.
  for (const Case& c : cases) EXPECT_EQ(Value(c.expr), c.value) << c.expr;
  EXPECT_EQ(Value("'abc'.Foo"), "error: Method Foo not found in class helper at line 0 \r\n");
}

TEST(ScriptLibrary, MagicProcedures) {
  // Inc writes its result back, so it needs a variable; i + 1 has no place to store one.
  EXPECT_EQ(RunText("i := 1; Inc(i + 1);"),
            "error: Variable required for Inc procedure at line 0 \r\nInc [0]\r\n");
  // i goes 1, 2, 7, 6 and f goes from 1.5 to 3.5, so the step may be left out and a float is
  // accepted.
  EXPECT_EQ(RunText("i := 1; Inc(i); Inc(i, 5); Dec(i); f := 1.5; Inc(f, 2); WriteLn(i, ' ', f);"),
            "6 3.5");
  // Positions count from 1: removing two characters at 2 turns 'hello' into 'hlo', and XY then
  // goes in front of the 'l'.
  EXPECT_EQ(RunText("s := 'hello'; Delete(s, 2, 2); WriteLn(s); Insert('XY', s, 2); WriteLn(s);"),
            "hlo|hXYlo");
  // Growing the array keeps its elements: a[1] is still 2 and the length is 3, printed side by
  // side as "23".
  EXPECT_EQ(RunText("s := 'abc'; SetLength(s, 2); WriteLn(s); a := [1, 2]; SetLength(a, 3); "
                    "WriteLn(a[1], Length(a));"),
            "ab|23");
  EXPECT_EQ(RunText("x := 5; SetLength(x, 2);").substr(0, 57),
            "error: SetLength works for string or array variables only");
  // Unlike Inc, FreeAndNil takes a plain nil without complaint.
  EXPECT_EQ(RunText("FreeAndNil(nil); WriteLn('ok');"), "ok");
  EXPECT_EQ(RunText("e := Exception.Create('x'); FreeAndNil(e); WriteLn(e = Null);"), "True");
  EXPECT_EQ(RunText("x := $('p');"),
            "error: JQuery $() function is available only inside HTML document at line 0 "
            "\r\njquery [0]\r\n");
  // Delete and Insert write through the variable's set hook.
  THtScriptParser p(u"s := 'abc'; Delete(s, 1, 1);");
  int sets = 0;
  p.fOnSetVar = [&sets](TExVariable&) { ++sets; };
  p.Run();
  // One call comes from the assignment and one from Delete.
  EXPECT_EQ(sets, 2);
  EXPECT_EQ(p.GetVar(u"s").AsString(), u"bc");
}

TEST(ScriptLibrary, Console) {
  std::string log;
  // Starting a timer that already runs logs nothing, and the first timeend removes it.
  EXPECT_EQ(RunText("console.log('a'); console.warn('b'); console.time('t'); console.time('t'); "
                    "console.timeend('t'); console.timeend('t');",
                    false, &log),
            "");
  // The timer reports whole milliseconds elapsed: small, but not always 0 on a busy machine.
  EXPECT_EQ(log.substr(0, 13), "1:a;3:b;2:t: ");
  // The size is tested first because index 13 exists only if a digit follows the prefix. The cast
  // keeps isdigit within its valid range when char is signed.
  EXPECT_TRUE(log.size() > 13 && std::isdigit(static_cast<unsigned char>(log[13]))) << log;
  EXPECT_EQ(log.back(), ';');
  EXPECT_EQ(std::count(log.begin(), log.end(), ';'), 3);  // the second timeend logs nothing
  // RunText only appends to the log, so the earlier entries must go before the next comparison.
  log.clear();
  // An assertion that holds leaves no trace; one that fails logs its text as type 4 and then ends
  // the run.
  EXPECT_EQ(RunText("console.assert(true, 'y'); console.assert(false, 'x');", false, &log),
            "error: Assertion failed: x at line 0 \r\n");
  EXPECT_EQ(log, "4:x;");
}

TEST(ScriptLibrary, StringLists) {
  // After sorting, 'c' has index 2, and index k counts from 0. The loop that adds 'z' does so only
  // at 'a', so it ends even if it also visits the new item. After L.free the variable itself
  // compares equal to Null.
  EXPECT_EQ(
      RunText("L := TStringList.Create; L.Add('b'); L.Add('a'); L.Add('c'); L.Sort;\n"
              "WriteLn(L.Count, ' ', L[0], ' ', L.Strings[2], ' ', L.IndexOf('c'));\n"
              "L[1] := 'B'; for s in L index k do WriteLn(k, s);\n"
              "for s in L do if s = 'a' then L.Add('z'); WriteLn(L.Count, ' ', L.CommaText);\n"
              "WriteLn('c' in L); L.free; WriteLn(L = Null);"),
      "3 a c 2|0a|1B|2c|4 a,B,c,z|True|True");
  // The expected text is shorter than the cut at 40, so this also checks that nothing follows it.
  EXPECT_EQ(RunText("L := TStringList.Create; WriteLn(L[3]);").substr(0, 40),
            "error: List index out of bounds (3)");
  EXPECT_EQ(RunText("L := TStringList.Create; x := L.Foo;"),
            "error: Method Foo not found in class TStringList at line 0 \r\n");
}

TEST(ScriptLibrary, RestrictedProfile) {
  const std::string dir = httest::TempDir() + "script_profile";
  std::filesystem::create_directories(dir);
  // The listing below expects a length of 1, so this must stay the only file in the folder.
  const std::string file = httest::TempFile("script_profile/a.txt", "secret");
  // A trusted program may read files and list folders.
  EXPECT_EQ(RunText("WriteLn(FileExists('" + file + "'), ' ', LoadFileToStr('" + file +
                    "'), ' ', "
                    "Length(TDirectory.GetFiles('" +
                    dir + "')));"),
            "True secret 1");
  // The same texts as outside documents fail, one kind of access after the other.
  EXPECT_EQ(
      RunText("x := LoadFileToStr('" + file + "');", true),
      "error: LoadFileToStr is not available to documents at line 0 \r\nLoadFileToStr [0]\r\n");
  EXPECT_EQ(RunText("x := FileExists('" + file + "');", true),
            "error: FileExists is not available to documents at line 0 \r\nFileExists [0]\r\n");
  // The class name itself is refused, before any of its methods matters.
  EXPECT_EQ(RunText("x := TDirectory.GetFiles('" + dir + "');", true),
            "error: TDirectory is not available to documents at line 0 \r\n");
  EXPECT_EQ(
      RunText("function f(a: integer): integer; external 'libc.so.6' name 'abs';\nx := f(-1);",
              true),
      "error: Native calls are not allowed: function f at line 1 \r\nf [1]\r\n");
  // A host may allow a name.
  THtScriptParser p(Utf8ToString("x := FileExists('" + file + "');"));
  p.Restricted = true;
  // The entry is in lower case while the script writes FileExists, so the match does not depend on
  // letter case.
  p.AllowedNames.push_back(u"fileexists");
  p.Run();
  EXPECT_TRUE(p.GetVar(u"x").AsBoolean());
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST(ScriptLibrary, XmlNodes) {
  // Add returns the new node, which is why SetAttr can be chained and sets its attribute on d, not
  // on x. The loop index k starts at 0.
  EXPECT_EQ(RunText("x := THtXMLNode.Create('<a id=\"7\"><b>one</b><c/></a>');\n"
                    "WriteLn(x.GetAttribute('id'), ' ', x.Count, ' ', x.GetNode(0).TextContent);\n"
                    "for n in x index k do WriteLn(k, n.Tag);\n"
                    "x.Add('d').SetAttr('k', 'v'); WriteLn(x.Code);"),
            "7 2 one|0b|1c|<a id=\"7\"><b>one</b><c/><d k=\"v\"/></a>");
  // A child's handle dies with its tree.
  EXPECT_EQ(
      RunText("x := THtXMLNode.Create('<a><b/></a>'); b := x.GetNode(0); x.free; WriteLn(b.Tag);"),
      "error: Object is nul at line 0 \r\n");
  // A wrong class given to a host parameter.
  THtScriptParser p(u"L := TStringList.Create; WriteLn(tagof(L));");
  // The declared parameter type THtNode is what the argument is checked against; the lambda is not
  // reached when the cast fails.
  RegisterFunc(p, u"tagof(Node: THtNode): string",
               [](THtNode* n) { return n ? n->Tag() : String(); });
  try {
    p.Run();
    // Getting here means the string list was accepted as a node.
    FAIL();
  } catch (const EHtScriptException& e) {
    EXPECT_EQ(e.Message().substr(0, 53), u"Cannot cast TStringList to THtNode when calling tagof");
  }
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST(ScriptLibrary, RecordsFromHostMembers) {
  // Declared before the parser, so it is destroyed after it; the parser is given only its address.
  sl::TShape shape;
  // A name that is no field of the record gives the record itself.
  THtScriptParser p(u"c := s.Center; x := c.X; y := s.Center.Y; z := c.Z; w := s.Center.Z.Y;");
  p.SetObj(u"s", &shape);
  p.Run();
  EXPECT_EQ(p.GetVar(u"x").AsInteger(), 3);
  EXPECT_EQ(p.GetVar(u"y").AsInteger(), 4);
  EXPECT_EQ(p.GetVar(u"z").VarType(), varObject);
  // c.Z falls back to c, so z and c must hold the same object and not a copy. In the same way
  // s.Center.Z.Y reads Y of the point and gives 4.
  EXPECT_EQ(p.GetVar(u"z").AsObject(), p.GetVar(u"c").AsObject());
  EXPECT_EQ(p.GetVar(u"w").AsInteger(), 4);
  // The address belongs to a local variable, so it is withdrawn while the object still exists.
  ScriptObjects::Forget(&shape);
}

}  // namespace
}  // namespace ht
