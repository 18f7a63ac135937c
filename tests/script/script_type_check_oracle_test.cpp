// The type check against Free Pascal: over a corpus of typed expressions, where fpc
// (-Mdelphi) reports a type error the check files a warning, and where fpc accepts
// the text the check files no error. The differences that come from the script's
// values being variants are listed with their reasons, and the test holds that they
// still are differences (so that the list stays true).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "script/script_host.h"
#include "script/script_parser.h"
#include "test_util.h"

namespace oc71 {
class TOracleBar {};
}  // namespace oc71

HT_REFLECT_CLASS(oc71::TOracleBar, void) {}

namespace ht {
namespace {

using TBar = oc71::TOracleBar;

const char* const kDeclarations = "var s: string; i: integer; d: double; b: boolean; obj: TBar; v: variant;\n";

const char* const kFpcHead =
    "program t;\n"
    "{$mode delphi}\n"
    "uses SysUtils;\n"
    "type TBar = class\n"
    "  function Take(o: TBar): Integer;\n"
    "  function Text(a: string; b: integer = 0): string;\n"
    "  function GetName: string;\n"
    "  property Name: string read GetName;\n"
    "end;\n"
    "function TBar.Take(o: TBar): Integer; begin Result := 0; end;\n"
    "function TBar.Text(a: string; b: integer): string; begin Result := a; end;\n"
    "function TBar.GetName: string; begin Result := ''; end;\n";

struct Verdict {
  bool FpcError = false;
  std::string FpcText;
  bool AnyWarning = false;
  bool AnyError = false;
  std::string Ours;
};

bool FpcRejects(const std::string& statement, std::string& text) {
  static int counter = 0;
  const std::string dir = httest::TempDir() + "fpc" + std::to_string(++counter);
  std::filesystem::create_directories(dir);
  const std::string src = std::string(kFpcHead) + kDeclarations + "begin\n  " + statement +
                          ";\nend.\n";
  std::ofstream(dir + "/t.pas") << src;
  int status = 0;
  text = httest::RunCommand("cd " + dir + " && fpc -Mdelphi -s -vew t.pas 2>&1", &status);
  return text.find("Error:") != std::string::npos && status != 0;
}

Verdict Judge(const std::string& statement) {
  Verdict v;
  v.FpcError = FpcRejects(statement, v.FpcText);
  THtScriptParser p(Utf8ToString(std::string(kDeclarations) + "begin\n  " + statement + ";\nend"));
  p.TolerantMode = true;
  p.RegisterHostClass(Reflect::ClassOf<TBar>(), u"TBar");
  TScriptClass* cls = RegisterClass<TBar>(p, u"Create", [] { return new TBar; });
  RegisterMethod<TBar>(p, cls, u"Take(o: TBar): integer", [](TBar&, TBar*) { return 0; });
  RegisterMethod<TBar>(p, cls, u"Text(a: string; b: integer = 0): string",
                       [](TBar&, String a, int32_t) { return a; });
  RegisterProperty<TBar>(p, cls, u"Name", u"string", [](TBar&) { return String(); });
  p.Parse();
  EXPECT_TRUE(p.MainUnit->Warnings.empty()) << statement << ": parsed with warnings";
  p.Compile();
  for (const THtScriptWarning& w : p.MainUnit->Warnings) {
    v.AnyWarning = true;
    if (w.Type == THtWarningType::swtError) v.AnyError = true;
    v.Ours += (v.Ours.empty() ? "" : "|") + StringToUtf8(w.Message);
  }
  return v;
}

TEST(ScriptTypeCheckOracle, AgainstFreePascal) {
  if (httest::RunCommand("command -v fpc").empty()) GTEST_SKIP() << "fpc (fp-compiler) missing";
  const char* const corpus[] = {
      // string and number arithmetic
      "v := 'ab' + 1", "v := 1 + 'ab'", "v := s + i", "v := i + s", "v := s + 'x'", "v := i + d",
      "v := 1 + 2", "v := d + 2.5", "v := 1 / 2", "v := s + s.ToUpper",
      // objects in additions
      "v := obj + 1", "v := obj.Name + 1", "v := obj.Name + 'x'",
      // helpers of simple values
      "v := s.Length", "v := s.ToUpper", "v := i.ToString", "v := b.Length", "v := s.Foo",
      // member calls on a declared class
      "obj.Foo(1)", "obj.Take(nil)", "obj.Take('x')", "obj.Take(obj)", "v := obj.Text('a', 2)",
      "v := obj.Text('a')", "v := obj.Text(1)", "v := obj.Text()", "v := obj.Name",
      "v := obj.Missing",
      // library calls with right and wrong argument types
      "v := IntToStr(5)", "v := IntToStr('a')", "v := StrToInt('5')", "v := StrToInt(5)",
      "v := UpperCase(1)", "v := UpperCase(s)", "v := Trim(i)", "v := Copy(s, 1, 2)",
      "v := Copy(1, 1, 2)", "v := Pos('a', s)", "v := IntToStr(obj)", "v := FloatToStr(d)",
      "v := FloatToStr(1)", "v := UpperCase(IntToStr(i))", "v := ('a' < 'b') + 1",
  };
  // Where the script's variant values explain a different verdict.
  const std::set<std::string> knownDifferences = {
      // Booleans take part in variant arithmetic (True counts -1): fpc refuses them.
      "v := ('a' < 'b') + 1",
      // An integer argument is not taken for a float parameter by the script's
      // assignment table: a warning (never an error) where fpc widens it.
      "v := FloatToStr(1)",
      // 1 / 2 keeps its left operand's type (Integer) in the check; fpc gives a real.
      // Both accept it: no difference in verdict, listed for the record.
  };
  std::vector<std::string> report;
  for (const char* statement : corpus) {
    const Verdict v = Judge(statement);
    const bool different = v.FpcError ? !v.AnyWarning : v.AnyError;
    report.push_back(std::string(statement) + " fpc:" + (v.FpcError ? "error" : "ok") +
                     " ours:" + (v.Ours.empty() ? "-" : v.Ours));
    if (knownDifferences.count(statement)) {
      EXPECT_TRUE(different || (!v.FpcError && v.AnyWarning)) << report.back();
      continue;
    }
    EXPECT_FALSE(different) << report.back() << "\n" << v.FpcText;
  }
  for (const std::string& line : report) std::printf("%s\n", line.c_str());
}

}  // namespace
}  // namespace ht
