// The editor's questions: expressions, functions and hints at a position, and the
// completion lists of names and members.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/script_expression.h"
#include "script/script_host.h"
#include "script/script_parser.h"
#include "script/script_type_check.h"
#include "test_util.h"

namespace cc71 {
// Checks what the script parser tells an editor about a position in a source text: completion
// lists, the enclosing function, the call hint, and the expression or token found there. Edited
// parses and compiles a text in tolerant mode with the host class TBar registered, Pos turns a
// phrase of that text into a position, and the tests hand both to the parser's queries. The
// programs are compiled but not run, so the registered callbacks and the values of variables play
// no part. The last test asks similar questions through the htcli command line.
class TCompletionBar {};
}  // namespace cc71

HT_REFLECT_CLASS(cc71::TCompletionBar, void) {}

namespace ht {
namespace {

using TBar = cc71::TCompletionBar;

// Tests find their positions by the first match of a phrase in this text, so an edit that repeats
// a phrase earlier on moves the query. For example "2);" first occurs in Twice(2), because the 2
// in a * 2 has no bracket after it.
const char* const kProgram =
    "uses lib;\n"
    "var counter: integer; obj: TBar; name: string;\n"
    "function Twice(a: integer): integer;\n"
    "var tmp: integer;\n"
    "begin\n"
    "  tmp := a * 2;\n"
    "  result := tmp;\n"
    "end;\n"
    "begin\n"
    "  counter := Twice(2);\n"
    "  name := Format('%d', [counter]);\n"
    "  obj.Take(obj);\n"
    "  x := TBar.Create;\n"
    "end";

// Positions in this unit count from the start of its own text, not from the program that uses it.
const char* const kUnit =
    "unit lib;\n"
    "function Triple(n: integer): integer; begin result := n * 3 end;\n"
    "z := Triple(1);";

// The declarations given here come back word for word in the expected completion lines, so
// changing one means changing the tests. Create is the one class-level member; Take and Name
// belong to instances.
void RegisterBar(THtScriptParser& p) {
  p.RegisterHostClass(Reflect::ClassOf<TBar>(), u"TBar");
  TScriptClass* cls = RegisterClass<TBar>(p, u"Create", [] { return new TBar; });
  RegisterMethod<TBar>(p, cls, u"Take(o: TBar): integer", [](TBar&, TBar*) { return 1; });
  RegisterProperty<TBar>(p, cls, u"Name", u"string", [](TBar&) { return String(u"bar"); });
}

// A tolerant program, parsed and compiled as an editor does.
std::unique_ptr<THtScriptParser> Edited(const std::string& text) {
  auto p = std::make_unique<THtScriptParser>(Utf8ToString(text));
  // The mode, the classes and the unit callback are all set before Parse, which has to resolve
  // "uses lib" and the name TBar.
  p->TolerantMode = true;
  RegisterBar(*p);
  // A generic instance: never offered.
  p->FClassList.Add(std::make_unique<TScriptClass>(u"TList<Integer>", nullptr));
  p->OnGetUnit = [](THtScriptParser&, const String& name, String& t) {
    // Returning false says that there is no such unit; lib is the only name served.
    if (name != u"lib") return false;
    t = Utf8ToString(kUnit);
    return true;
  };
  p->Parse();
  p->Compile();
  return p;
}

// The position (from 1) of the character `offset` places into the n-th `what`.
int32_t Pos(const std::string& text, const std::string& what, int32_t offset = 0, int n = 1) {
  size_t at = std::string::npos;
  // Each round starts one character after the previous match, so overlapping matches count too.
  // With n = 1 the search simply starts at 0.
  for (int k = 0; k < n; ++k) at = text.find(what, at == std::string::npos ? 0 : at + 1);
  // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
  // The test is marked failed and goes on.
  EXPECT_NE(at, std::string::npos) << what;
  return int32_t(at) + 1 + offset;
}

// Converts the filter to the parser's string type and the lines back to UTF-8, so that tests
// compare plain literals and failures print readably. An empty filter asks for everything.
std::vector<std::string> Completion(THtScriptParser& p, THtScriptUnit* unit, int32_t pos,
                                    const std::string& filter = "") {
  std::vector<String> list;
  p.GetCompletionAt(unit, pos, list, Utf8ToString(filter));
  std::vector<std::string> out;
  for (const String& s : list) out.push_back(StringToUtf8(s));
  return out;
}

bool Has(const std::vector<std::string>& list, const std::string& line) {
  return std::find(list.begin(), list.end(), line) != list.end();
}

// Gives -1 for a missing line, which is less than every real index. A "comes before" check
// therefore needs a Has check of the first line beside it.
int32_t IndexOf(const std::vector<std::string>& list, const std::string& line) {
  auto it = std::find(list.begin(), list.end(), line);
  return it == list.end() ? -1 : int32_t(it - list.begin());
}

// The name a completion line offers: the word after "var ", "class ", "function " ...
std::string NameOf(const std::string& line) {
  // "property Name: string" gives "Name": the word starts after the first blank and ends at the
  // colon. "constructor Create" has no end mark, so the rest of the line is taken.
  size_t b = line.find(' ');
  b = b == std::string::npos ? 0 : b + 1;
  const size_t e = line.find_first_of(":(; ", b);
  return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

TEST(ScriptCompletion, NamesWithoutFilter) {
  auto p = Edited(kProgram);
  const auto list = Completion(*p, p->MainUnit.get(), 1);  // on "uses": in no expression
  // The variable's type is shown by its type name, Integer, though the program spells it integer.
  // Script functions instead echo their header as written, final semicolon included.
  EXPECT_TRUE(Has(list, "var counter: Integer"));
  EXPECT_TRUE(Has(list, "var obj: TBar"));
  EXPECT_TRUE(Has(list, "var name: String"));
  EXPECT_TRUE(Has(list, "function Twice(a: integer): integer;"));
  EXPECT_TRUE(Has(list, "function Triple(n: integer): integer;"));
  EXPECT_TRUE(Has(list, "function Format(AFormat: string; Values: array of variant]): string"));
  EXPECT_TRUE(Has(list, "class TBar"));
  EXPECT_TRUE(Has(list, "class TStringList"));
  EXPECT_FALSE(Has(list, "var tmp: Integer"));  // a local, outside its function
  // Edited adds a class named TList<Integer>; a '>' in any class line would mean that such an
  // instance was offered.
  for (const std::string& line : list) {
    if (line.rfind("class ", 0) == 0) {
      EXPECT_EQ(line.find('>'), std::string::npos) << line;
    }
  }
  // Variables, then the program's functions, then the library's, then classes.
  EXPECT_LT(IndexOf(list, "var name: String"), IndexOf(list, "function Twice(a: integer): integer;"));
  EXPECT_LT(IndexOf(list, "function Twice(a: integer): integer;"),
            IndexOf(list, "function Format(AFormat: string; Values: array of variant]): string"));
  EXPECT_LT(IndexOf(list, "function Format(AFormat: string; Values: array of variant]): string"),
            IndexOf(list, "class TBar"));
}

TEST(ScriptCompletion, Filter) {
  auto p = Edited(kProgram);
  const auto str = Completion(*p, p->MainUnit.get(), 1, "str");
  EXPECT_FALSE(str.empty());
  for (const std::string& line : str) {
    std::string name = NameOf(line);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    // rfind with start 0 can match at index 0 only, so this is a "starts with" test.
    EXPECT_EQ(name.rfind("str", 0), 0u) << line;
  }
  // The case of the filter makes no difference, neither to the lines nor to their order.
  EXPECT_EQ(Completion(*p, p->MainUnit.get(), 1, "STR"), str);
  const auto tstr = Completion(*p, p->MainUnit.get(), 1, "tstr");
  // The filter is matched from the first letter of the class name, T included, so TStringList
  // answers to "tstr" and not to "str".
  EXPECT_TRUE(Has(tstr, "class TStringList"));
  // The whole list is compared, so a library name that begins with "cou" would break this line.
  EXPECT_EQ(Completion(*p, p->MainUnit.get(), 1, "Cou"),
            (std::vector<std::string>{"var counter: Integer"}));
}

TEST(ScriptCompletion, LocalsFirst) {
  auto p = Edited(kProgram);
  // The first "tmp := a" is inside the body of Twice, where its parameter, its implicit result and
  // its local are in reach.
  const auto list = Completion(*p, p->MainUnit.get(), Pos(kProgram, "tmp := a"));
  // Must stop the test here, as the next line takes begin() + 3.
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 3),
            (std::vector<std::string>{"var a: Integer", "var result: Integer", "var tmp: Integer"}));
  // The three locals fill indexes 0 to 2. A missing counter would give -1 and fail as well.
  EXPECT_GT(IndexOf(list, "var counter: Integer"), 2);
  TScriptFunc* f = nullptr;
  ASSERT_TRUE(p->GetFunctionAt(p->MainUnit.get(), Pos(kProgram, "tmp := a"), f));
  EXPECT_EQ(StringToUtf8(f->Name()), "Twice");
  EXPECT_FALSE(p->GetFunctionAt(p->MainUnit.get(), Pos(kProgram, "counter := Twice"), f));
  // f still held Twice from the call above, so this shows that a failed lookup resets the output
  // argument.
  EXPECT_EQ(f, nullptr);
}

TEST(ScriptCompletion, Members) {
  auto p = Edited(kProgram);
  // obj.Take: the instance members of TBar.
  const auto members = Completion(*p, p->MainUnit.get(), Pos(kProgram, "Take(obj)", 1));
  EXPECT_TRUE(Has(members, "function Take(o: TBar): integer"));
  EXPECT_TRUE(Has(members, "property Name: string"));
  EXPECT_FALSE(Has(members, "var counter: Integer"));
  // Filtered like names.
  const auto na = Completion(*p, p->MainUnit.get(), Pos(kProgram, "Take(obj)", 1), "na");
  EXPECT_TRUE(Has(na, "property Name: string"));
  for (const std::string& line : na) EXPECT_EQ(NameOf(line), "Name") << line;
  // TBar.Create: the class-level members.
  const auto cls = Completion(*p, p->MainUnit.get(), Pos(kProgram, "Create;", 2));
  EXPECT_TRUE(Has(cls, "constructor Create"));
  EXPECT_FALSE(Has(cls, "function Take(o: TBar): integer"));
  // The class-level members of what a variable holds.
  std::vector<String> vars;
  p->GetVariableCompletionAt(p->MainUnit.get(), Pos(kProgram, "obj.Take"), vars, u"");
  EXPECT_EQ(vars, (std::vector<String>{u"constructor Create"}));
  // Emptied so that the check below can't see the constructor left from the first query.
  vars.clear();
  p->GetVariableCompletionAt(p->MainUnit.get(), Pos(kProgram, "counter := Twice"), vars, u"");
  // counter is an Integer and has no class, so there is nothing to list.
  EXPECT_TRUE(vars.empty());
}

// "obj." being typed: the members of obj's class right after the dot.
TEST(ScriptCompletion, AfterDot) {
  const std::string text = "var obj: TBar;\nbegin\n  obj.\nend";
  auto p = Edited(text);
  // Offset 3 + 0 is the dot itself and 3 + 1 the line break after it; both must count as "after
  // obj".
  for (int32_t offset : {0, 1}) {
    const auto list = Completion(*p, p->MainUnit.get(), Pos(text, "obj.", 3 + offset));
    EXPECT_TRUE(Has(list, "function Take(o: TBar): integer")) << offset;
    EXPECT_TRUE(Has(list, "property Name: string")) << offset;
  }
  const std::string cls = "x := TBar.";
  auto q = Edited(cls);
  // The text has 10 characters and ends in the dot, so this asks at position 11, one past the end.
  EXPECT_TRUE(Has(Completion(*q, q->MainUnit.get(), Pos(cls, ".", 1)), "constructor Create"));
}

TEST(ScriptCompletion, Hints) {
  auto p = Edited(kProgram);
  const String format = u"function Format(AFormat: string; Values: array of variant]): string";
  // The position is inside the array literal [counter], but the hint is for the enclosing Format
  // call and not for the array.
  EXPECT_EQ(p->GetFunctionHintAt(p->MainUnit.get(), Pos(kProgram, "counter]")), format);
  EXPECT_EQ(p->GetFunctionHintAt(p->MainUnit.get(), Pos(kProgram, "'%d'")), format);
  EXPECT_EQ(p->GetFunctionHintAt(p->MainUnit.get(), Pos(kProgram, "2);")),
            u"function Twice(a: integer): integer;");
  // No call surrounds this position, which gives an empty hint and no error.
  EXPECT_EQ(p->GetFunctionHintAt(p->MainUnit.get(), Pos(kProgram, "tmp := a")), u"");
}

TEST(ScriptCompletion, ExpressionsAndUnits) {
  auto p = Edited(kProgram);
  TScriptExpression* ex = nullptr;
  int32_t index = -1;
  // On success ex is the expression and index the item in it that stands at the position. ASSERT
  // guards the uses of ex that follow.
  ASSERT_TRUE(p->GetExpressionAt(p->MainUnit.get(), Pos(kProgram, "a * 2"), ex, index));
  EXPECT_EQ(ex->Items(index).ItemType, xtVar);
  EXPECT_EQ(StringToUtf8(ex->Items(index).Variable->Name), "a");
  ASSERT_TRUE(p->GetExpressionAt(p->MainUnit.get(), Pos(kProgram, "Twice(2)"), ex, index));
  EXPECT_EQ(ex->Items(index).ItemType, xtFunction);
  // Position 1 is on "uses". The failed lookup also has to clear ex, which still points at the
  // expression found before.
  EXPECT_FALSE(p->GetExpressionAt(p->MainUnit.get(), 1, ex, index));
  EXPECT_EQ(ex, nullptr);
  // The used unit: its function body is found, its main block is not.
  THtScriptUnit* lib = p->UnitbyName(u"lib");
  ASSERT_TRUE(lib);
  EXPECT_TRUE(p->GetExpressionAt(lib, Pos(kUnit, "n * 3"), ex, index));
  EXPECT_FALSE(p->GetExpressionAt(lib, Pos(kUnit, "Triple(1)"), ex, index));
  // Position 65 is n in the unit's text but the last letter of "function" in the program's third
  // line. The main unit may answer as it likes, just not with an expression that belongs to lib.
  EXPECT_FALSE(p->GetExpressionAt(p->MainUnit.get(), Pos(kUnit, "n * 3"), ex, index) &&
               ex->ScriptUnit == lib);
  TScriptFunc* f = nullptr;
  EXPECT_TRUE(p->GetFunctionAt(lib, Pos(kUnit, "n * 3"), f));
  EXPECT_EQ(StringToUtf8(f->Name()), "Triple");
  // Position 5 is the blank between "uses" and "lib". Token positions start at 1, so StartPos 0
  // with an empty name stands for no token.
  const TScriptToken t = p->GetTokenAt(p->MainUnit.get(), 5);
  EXPECT_EQ(t.StartPos, 0);
  EXPECT_TRUE(t.Name.empty());
}

// Positions outside the text answer nothing and raise nothing.
TEST(ScriptCompletion, OutsidePositions) {
  auto p = Edited(kProgram);
  // Two positions before the first character, 1, and one far beyond the end.
  for (int32_t pos : {-100, 0, 100000}) {
    TScriptExpression* ex = nullptr;
    int32_t index = 0;
    EXPECT_FALSE(p->GetExpressionAt(p->MainUnit.get(), pos, ex, index));
    EXPECT_EQ(p->GetFunctionHintAt(p->MainUnit.get(), pos), u"");
    std::vector<String> list;
    p->GetVariableCompletionAt(p->MainUnit.get(), pos, list, u"");
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(Completion(*p, p->MainUnit.get(), pos).empty());  // the names
  }
  // A program never parsed: the library's names only.
  THtScriptParser empty;
  std::vector<String> list;
  empty.GetCompletionAt(empty.MainUnit.get(), 1, list, u"format");
  EXPECT_FALSE(list.empty());
}

// htcli script-check prints the warnings with their lines and positions.
TEST(ScriptCompletion, Htcli) {
  const std::string file =
      httest::TempFile("check71.pas", "var b: boolean;\nbegin\n  x := 'a' + 1;\n  y := b.Length;\n"
                                      "  foo(1);\n  z := IntToStr(7);\nend");
  const std::string out = httest::RunCommand(httest::Htcli("script-check " + file));
  EXPECT_EQ(out,
            "Program:3:34-34 error Addition is not applicable to string and integer\n"
            "Program:4:47-53 warning No ordinal helper for type Boolean\n"
            "Program:5:58-60 warning Function foo not found\n");
  // The arguments after the file are line:column and then the filter.
  const std::string complete = httest::RunCommand(httest::Htcli("script-complete " + file + " 1:1 MakeA"));
  EXPECT_EQ(complete, "function MakeArray(item1, ..itemN): array\n");
  const std::string hint =
      httest::RunCommand(httest::Htcli("script-hint " + file + " 1:1"));
  EXPECT_EQ(hint, "");
  EXPECT_EQ(httest::RunCommand(httest::Htcli("script-hint " + file + " 6:17")),
            "function IntToStr(n: int64): string\n");
  int status = 0;
  // A position that can't be read as line:column must show in the exit status.
  httest::RunCommand(httest::Htcli("script-complete " + file + " nowhere"), &status);
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace ht
