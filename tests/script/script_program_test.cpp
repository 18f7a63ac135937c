// Program objects: declarations, host registration and calls, units, native calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "script/script_host.h"
#include "script/script_parser.h"
#include "script_test_util.h"
#include "test_util.h"

namespace sp {

class TThing {
 public:
  explicit TThing(ht::String name = {}) : Name(std::move(name)) { ++alive; }
  ~TThing() { --alive; }
  ht::String Name;
  static inline int alive = 0;
};

class TOther {};

enum class TShade { shLight, shDark, shNone };

}  // namespace sp

HT_ENUM_NAMES(sp::TShade, u"shLight", u"shDark", u"shNone");
HT_REFLECT_CLASS(sp::TThing, void) {
  c.Unit(u"things");
  c.Field(u"Name", &sp::TThing::Name);
}
HT_REFLECT_CLASS(sp::TOther, void) {
  c.Unit(u"others");
}

namespace ht {
namespace {

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// Runs a program whose WriteLn output is collected as "a|b".
std::string Output(THtScriptParser& p) {
  const auto out = httest::CollectWriteLn(p);
  try {
    p.Run();
  } catch (const std::exception& e) {
    return *out + "|error: " + e.what();
  }
  return *out;
}

std::string Output(const std::string& text) {
  THtScriptParser p(Utf8ToString(text));
  return Output(p);
}

TEST(ScriptProgram, FunctionsAndResults) {
  EXPECT_EQ(Output("function f(a: integer; b: integer = 10): integer; begin result := a + b end;\n"
                   "WriteLn(f(1), ' ', f(1, 2));"),
            "11 3");
  // Parameters without argument start as typed empty values; texts become numbers.
  EXPECT_EQ(Output("function g(a: integer; s: string): integer; begin result := a + 1; "
                   "if s = '' then result := result * 10 end;\nWriteLn(g('42', Null));"),
            "430");
  THtScriptParser p(
      u"function i: integer; begin end;\nfunction b: boolean; begin end;\n"
      u"function s: string; begin end;\nx := i; y := b; z := s;");
  p.Run();
  EXPECT_EQ(p.GetVar(u"x").VarType(), varByte);  // an Integer result never assigned: 0 as a Byte
  EXPECT_EQ(p.GetVar(u"x").AsInteger(), 0);
  EXPECT_TRUE(p.GetVar(u"y").IsNull());
  EXPECT_EQ(p.GetVar(u"z").VarType(), varUString);
  EXPECT_EQ(Output("function e(n: integer): integer; begin result := 1; exit; result := 2 end;\n"
                   "WriteLn(e(0));"),
            "1");
  EXPECT_EQ(Output("function e(n: integer): integer; begin exit(n * 2); end;\nWriteLn(e(21));"),
            "42");
}

TEST(ScriptProgram, Declarations) {
  THtScriptParser p(
      u"function f(a, b: integer; c: string = 'x'): integer; begin end;\n"
      u"procedure d(x: cardinal = 3000000000; y: int64 = 1e10; z: integer = 1.0); begin end;");
  p.Parse();
  TScriptFunc* f = p.FindFunction(u"F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ParamCount, 3);
  EXPECT_EQ(f->MinParamCount, 2);
  EXPECT_EQ(f->ResultType, 3);
  EXPECT_EQ(f->Params[2].ParamType, 258);
  TScriptFunc* d = p.FindFunction(u"d");
  EXPECT_EQ(d->Params[0].DefaultValue.VarType(), varLongWord);
  EXPECT_EQ(d->Params[1].DefaultValue.VarType(), varInt64);
  EXPECT_EQ(d->Params[2].DefaultValue.VarType(), varInteger);
  EXPECT_EQ(d->ResultType, 0);

  std::string many;
  for (int i = 0; i < 31; ++i) many += (i ? ", p" : "p") + std::to_string(i);
  EXPECT_EQ(Output("function f(" + many + "); begin end;"),
            "|error: Too many parameters at line 1");

  // Format is a library function.
  THtScriptParser dup(u"function Format(x: integer): integer; begin end;");
  EXPECT_EQ(ErrorOf([&] { dup.Parse(); }), "Duplicate function declaration: Format  at line 1");
}

TEST(ScriptProgram, RegisteredHostFunctions) {
  THtScriptParser p(
      u"WriteLn(runhtreport('a', 'b'), ' ', code('A'), ' ', code(''), ' ', mask([1, 3]));\n"
      u"n := 5; twice(n); WriteLn(n);");
  TScriptFunc* r = RegisterFunc(p, u"runhtreport(Report, Params: string): string",
                                [](String a, String b) { return a + u"+" + b; });
  EXPECT_EQ(r->ParamCount, 2);
  EXPECT_EQ(r->Params[0].ParamType, 258);
  EXPECT_EQ(r->Params[1].ParamType, 258);
  EXPECT_EQ(r->ResultType, 258);
  EXPECT_EQ(r->Declaration, u"function runhtreport(Report, Params: string): string");
  RegisterFunc(p, u"code(b: byte): integer", [](uint8_t b) { return int32_t(b); });
  RegisterFunc(p, u"mask(s: set): integer", [](int64_t bits) { return int32_t(bits); });
  TScriptFunc* proc = RegisterFunc(p, u"twice(var x: integer)", [](int32_t& x) { x *= 2; });
  EXPECT_EQ(proc->Declaration, u"procedure twice(var x: integer)");
  EXPECT_EQ(Output(p), "a+b 65 0 10|10");

  EXPECT_EQ(
      ErrorOf([&] { RegisterFunc(p, u"code(b: byte): integer", [](uint8_t) { return 0; }); }),
      "Error registering function code(b: byte): integer: Duplicate function declaration: code  "
      "at line 1");
  EXPECT_EQ(
      ErrorOf([&] { RegisterFunc(p, u"two(a, b: integer)", [](int32_t) {}); }),
      "Error registering function two(a, b: integer): the declaration has 2 parameters, the host "
      "function 1");
  EXPECT_EQ(ErrorOf([&] { RegisterFunc(p, u"bad(1)", [](int32_t) {}); }),
            "Error registering function bad(1): Parameter name expected at line 1");
  // a type or default with no parameter name before it
  EXPECT_EQ(
      ErrorOf([&] { RegisterFunc(p, u"nameless(: integer = 1)", [](int32_t) {}); }),
      "Error registering function nameless(: integer = 1): Parameter name expected at line 1");
  EXPECT_TRUE(p.UnregisterFunc(u"CODE"));
  EXPECT_FALSE(p.UnregisterFunc(u"code"));
  EXPECT_EQ(p.FindFunction(u"MakeArray"), nullptr);  // library functions are not the program's own
  EXPECT_NE(p.LookupFunction(u"MakeArray"), nullptr);
}

TEST(ScriptProgram, ParameterCountMismatch) {
  THtScriptParser early(u"x := f(1, 2, 3);");
  RegisterFunc(early, u"f(a, b: integer): integer", [](int32_t a, int32_t b) { return a + b; });
  EXPECT_EQ(ErrorOf([&] { early.Parse(); }),
            "Parameter count mismatch for function f. Expected 2 found 3\r\n"
            "function f(a, b: integer): integer at line 1");
  // A function registered after the text was parsed is checked when it is called.
  THtScriptParser late(u"x := f(1, 2, 3);");
  late.Parse();
  RegisterFunc(late, u"f(a, b: integer): integer", [](int32_t a, int32_t b) { return a + b; });
  EXPECT_EQ(
      ErrorOf([&] { late.Run(); }),
      "Parameter count mismatch for function f\r\nfunction f(a, b: integer): integer at line 0 "
      "\r\nf [0]\r\n");
}

TEST(ScriptProgram, ConstantsEnumsAndClasses) {
  THtScriptParser p;
  p.fConstList.AddConst(u"Pi", Variant(3.14));
  p.fConstList.AddConst(u"Pi", Variant(3.14));
  EXPECT_EQ(ErrorOf([&] { p.fConstList.AddConst(u"Pi", Variant(3.15)); }),
            "Constant Pi already registered");
  RegisterEnum<sp::TShade>(p);
  Variant v;
  EXPECT_TRUE(p.FindConst(u"shDark", v));
  EXPECT_EQ(v.AsInteger(), 1);

  TScriptClass* first = p.RegisterHostClass(Reflect::ClassOf<sp::TOther>(), u"TThing");
  TScriptClass* thing = RegisterClass<sp::TThing>(p, u"Create(Name: string)",
                                                  [](String n) { return new sp::TThing(n); });
  EXPECT_EQ(first->Name(), u"others.TThing");
  EXPECT_EQ(p.FindScriptClass(u"tthing"), thing);
  EXPECT_EQ(p.FindScriptClass(u"others.TThing"), first);
}

TEST(ScriptProgram, ConstructedObjectsBelongToTheProgram) {
  sp::TThing::alive = 0;
  {
    THtScriptParser p(
        u"a := TThing.Create('one'); b := TThing.Create('two'); n := b.Name; a.free;");
    RegisterClass<sp::TThing>(p, u"Create(Name: string)",
                              [](String n) { return new sp::TThing(n); });
    p.Run();
    EXPECT_EQ(p.GetVar(u"n").AsString(), u"two");
    EXPECT_EQ(sp::TThing::alive, 1);  // a was freed by the script
    EXPECT_TRUE(p.GetVar(u"a").IsNull());
  }
  EXPECT_EQ(sp::TThing::alive, 0);  // b died with the program
  // A host's own object handed to a script is never freed by it.
  sp::TThing mine(u"host");
  {
    THtScriptParser p(u"t.free;");
    p.SetObj(u"t", &mine);
    p.Run();
  }
  EXPECT_EQ(sp::TThing::alive, 1);
  ScriptObjects::Forget(&mine);
  // A wrong class given to a host parameter.
  THtScriptParser q(u"e := Exception.Create('x'); show(e);");
  RegisterFunc(q, u"show(T: TThing): string", [](sp::TThing* t) { return t->Name; });
  EXPECT_EQ(ErrorOf([&] { q.Run(); }), "Cannot cast Exception to TThing when calling show");
}

TEST(ScriptProgram, HostApi) {
  THtScriptParser p(u"function twice(n: integer): integer; begin result := n * 2 end;\nx := 41;");
  EXPECT_TRUE(p.GetVar(u"nothing").IsNull());
  EXPECT_EQ(ErrorOf([&] { p.RunFunctionIfExists(u"twice", {}); }),
            "Script is not parsed at line -1 \r\n");
  p.Run();
  EXPECT_TRUE(p.RunFunctionIfExists(u"none", {}).IsNull());
  EXPECT_EQ(p.RunFunction(u"twice", {Variant(21)}).AsInteger(), 42);
  EXPECT_EQ(ErrorOf([&] { p.RunFunction(u"none", {}); }),
            "Function none not found at line -1 \r\n");
  EXPECT_EQ(p.Evaluate(u"x").AsInteger(), 41);
  EXPECT_EQ(p.Evaluate(u"x + 1").AsInteger(), 42);
  EXPECT_EQ(p.Evaluate(u"twice(x)").AsInteger(), 82);
  p.SetVar(u"y", Variant(u"s"));
  EXPECT_EQ(p.GetVar(u"Y").AsString(), u"s");
}

TEST(ScriptProgram, Units) {
  THtScriptParser p(u"uses lib;\nWriteLn(Triple(2));");
  p.OnGetUnit = [](THtScriptParser&, const String& name, String& text) {
    if (name != u"lib") return false;
    text = u"unit lib;\nfunction Triple(n: integer): integer; begin result := n * 3 end;";
    return true;
  };
  EXPECT_EQ(Output(p), "6");
  EXPECT_EQ(Output("uses lib;\nx := 1;"), "|error: Unit lib not found at line 1");
  THtScriptParser cycle(u"uses a;");
  cycle.OnGetUnit = [](THtScriptParser&, const String& name, String& text) {
    text = name == u"a" ? u"unit a; uses b;" : u"unit b; uses a;";
    return true;
  };
  EXPECT_EQ(ErrorOf([&] { cycle.Parse(); }), "Circular unit reference: a at line 1 unit b");
}

TEST(ScriptProgram, RequiredDeclarations) {
  THtScriptParser p(u"var x: integer;\nbegin\n x := 1;\n y := 2;\nend");
  p.fOptions.include(soRequireVarDeclaration);
  EXPECT_EQ(ErrorOf([&] { p.Parse(); }), "Variable 'y' not declared at line 4");
  THtScriptParser tolerant(u"y := 2;");
  tolerant.fOptions.include(soRequireVarDeclaration);
  tolerant.TolerantMode = true;
  tolerant.Run();
  EXPECT_EQ(tolerant.GetVar(u"y").AsInteger(), 2);
  ASSERT_EQ(tolerant.MainUnit->Warnings.size(), 1u);
  EXPECT_EQ(tolerant.MainUnit->Warnings[0].Message, u"Variable 'y' not declared at line 1");
}

TEST(ScriptProgram, NativeCallsOnlyWhereTheHostAllowsThem) {
  const std::string dir = httest::TempDir() + "script_native";
  std::filesystem::create_directories(dir);
  const std::string src =
      httest::TempFile("script_native/lib.c",
                       "int add_three(int a, int b, int c) { return a + b + c; }\n"
                       "int text_length(const unsigned short* s) { int n = 0; "
                       "while (s[n]) ++n; return n; }\n");
  const std::string lib = dir + "/libadd.so";
  int status = 0;
  httest::RunCommand("cc -shared -fPIC -o " + lib + " " + src + " 2>&1", &status);
  ASSERT_EQ(status, 0);
  const String program = u"function add3(a, b, c: integer): integer; external '" +
                         Utf8ToString(lib) +
                         u"' name 'ADD_THREE';\n"
                         u"function textlength(s: widestring): integer; external '" +
                         Utf8ToString(lib) +
                         u"' name 'text_length';\n"
                         u"x := add3(1, 2, 3);\ny := textlength('hello');";
  THtScriptParser trusted(program);
  trusted.AllowNativeCalls = true;
  trusted.Run();
  EXPECT_EQ(trusted.GetVar(u"x").AsInteger(), 6);
  EXPECT_EQ(trusted.GetVar(u"y").AsInteger(), 5);
  // The same text as an outside document cannot reach native code.
  THtScriptParser document(program);
  EXPECT_EQ(ErrorOf([&] { document.Run(); }),
            "Native calls are not allowed: function add3 at line 2 \r\nadd3 [2]\r\n");
  THtScriptParser missing(
      u"function nope(a: integer): integer; external 'libnothere.so';\nx := nope(1);");
  missing.AllowNativeCalls = true;
  EXPECT_EQ(ErrorOf([&] { missing.Run(); }),
            "Can't load library 'libnothere.so' at line 1 \r\nnope [1]\r\n");
}

}  // namespace
}  // namespace ht
