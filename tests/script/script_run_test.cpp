// Running programs: operators, loops, case, flow control, exceptions, members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_expression.h"
#include "script/script_objects.h"
#include "script/script_parser.h"
#include "script/script_statements.h"
#include "script_test_util.h"

namespace st {

// A small host class: a counter with a name, an indexed property and methods.
class TBar {
 public:
  int32_t Count() const { return count_; }
  void SetCount(int32_t v) { count_ = v; }
  int32_t Add(int32_t by) { return count_ += by; }
  ht::String Item(int32_t i) const { return ht::String(size_t(std::max(i, 0)), u'x'); }
  ht::String Name;

 private:
  int32_t count_ = 0;
};

}  // namespace st

HT_REFLECT_CLASS(st::TBar, void) {
  c.Property(u"Count", &st::TBar::Count, &st::TBar::SetCount);
  c.Field(u"Name", &st::TBar::Name);
  c.Method(u"Add", &st::TBar::Add, {u"By"});
  c.IndexedProperty(u"Items", &st::TBar::Item).Default();
}

namespace ht {
namespace {

struct Outcome {
  std::string output;  // what WriteLn printed, lines joined by "|"
  std::string error;   // the error message, "" when none
};

Outcome RunProgram(const std::string& text,
                   const std::function<void(THtScriptParser&)>& setup = {}) {
  Outcome out;
  THtScriptParser p(Utf8ToString(text));
  const auto lines = httest::CollectWriteLn(p);
  if (setup) setup(p);
  try {
    p.Run();
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  out.output = *lines;
  return out;
}

std::string Eval(const std::string& expr) {
  const Outcome o = RunProgram("WriteLn(" + expr + ");");
  return o.error.empty() ? o.output : "error: " + o.error;
}

TEST(ScriptEvaluate, Operators) {
  struct Case {
    const char* expr;
    const char* result;
  };
  const Case cases[] = {
      {"2147483647 + 1", "-2147483648"},  // the literal 2147483647 is Int64 ...
      {"'3' + 4", "7"},
      {"'abc' + 4", "4"},
      {"'3' + '4'", "34"},
      {"10 - '4'", "6"},
      {"7 div 2", "3"},
      {"7 mod 3", "1"},
      {"7 / 2", "3.5"},
      {"2 * 3 + 4 * 5", "26"},
      {"-2 * -3", "6"},
      {"not not true", "True"},
      {"1 shl 4", "16"},
      {"(1 < 2) and (2 < 3)", "True"},
      {"5 in [1..3, 5]", "True"},
      {"4 in [1..3, 5]", "False"},
      {"'c' in ['a'..'f']", "True"},
      {"4 not in [1, 2]", "True"},
      {"Null = Null", "True"},
      {"5 = Null", "False"},
      {"5 <> Null", "True"},
      {"1 is integer", "True"},
      {"'x' is integer", "False"},
      {"if 1 > 2 then 'a' else 'b'", "b"},
      {"case 2 of 1: 'one'; 2: 'two'; else 'many' end", "two"},
      {"case 7 of 1: 'one'; 2: 'two'; else 'many' end", "many"},
      {"MaxInt", "2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.result) << c.expr;
}

TEST(ScriptEvaluate, IntegerWrapAndKinds) {
  const Outcome o = RunProgram(
      "var i: integer; w: word; b: byte; d: TDateTime;\nbegin\n"
      "i := 2147483647; i := i + 1; WriteLn(i);\n"
      "i := -2147483648; i := i - 1; WriteLn(i);\n"
      "i := 65536; i := i * 65536; WriteLn(i);\n"
      "b := 255; b := b + 1; WriteLn(b);\n"
      "d := 45000; d := d + 1; WriteLn(d is TDateTime, ' ', d > 45000.5);\nend");
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.output, "-2147483648|2147483647|0|0|True True");
}

TEST(ScriptEvaluate, ShortCircuitAndErrors) {
  // The right operand of "and" is never evaluated when the left is false.
  EXPECT_EQ(RunProgram("x := nil; WriteLn((x <> nil) and (x.count > 0));").output, "False");
  EXPECT_EQ(RunProgram("y; WriteLn(1);").error, "Variable y is not initialized at line 0 \r\n");
  EXPECT_EQ(RunProgram("x := 1;\nx := nosuch(1);").error,
            "Function nosuch not found at line 1 \r\n");
  EXPECT_EQ(RunProgram("s := 'abc'; WriteLn(s[4]);").error,
            "String index out of bounds: 4 at line 0 \r\n");
  EXPECT_EQ(RunProgram("a := [1, 2]; WriteLn(a[2]);").error,
            "Array index out of bounds: 2 at line 0 \r\n");
  EXPECT_EQ(RunProgram("WriteLn(not not);").error.substr(0, 19), "Error in expression");
  EXPECT_EQ(RunProgram("x := 1 +;").error.substr(0, 19), "Error in expression");
}

TEST(ScriptEvaluate, DeepExpressionsGrowTheRunStack) {
  std::string sum = "0";
  for (int i = 0; i < 500; ++i) sum = "(1 + " + sum + ")";
  EXPECT_EQ(Eval(sum), "500");
  std::string right = "1";
  for (int i = 0; i < 300; ++i) right = "1 + (" + right + ")";
  EXPECT_EQ(Eval(right), "301");
}

TEST(ScriptStatements, Loops) {
  struct Case {
    const char* program;
    const char* output;
  };
  const Case cases[] = {
      {"for i := 1 to 3 do ; WriteLn(i);", "4"},
      {"i := 7; for i := 5 to 1 do WriteLn('x'); WriteLn(i);", "7"},
      {"for i := 3 downto 1 do ; WriteLn(i);", "1"},
      {"n := 0; for i := 1 to 3 do begin i := i + 10; n := n + 1 end; WriteLn(n, ' ', i);", "3 34"},
      {"for i := 1 to 10 do if i = 4 then break; WriteLn(i);", "4"},
      {"for c in 'abc' index k do WriteLn(c, k);", "a1|b2|c3"},
      {"a := [10, 20, 30]; for x in a index k do WriteLn(x, ':', k);", "10:0|20:1|30:2"},
      {"i := 0; while i < 5 do begin i := i + 1; if i = 2 then continue; if i = 4 then break; "
       "WriteLn(i) end;",
       "1|3"},
      {"i := 0; repeat i := i + 1; if i < 3 then continue; WriteLn(i) until i >= 4;", "3|4"},
      {"x := 1; x += 2; WriteLn(x); x -= 1; WriteLn(x); x *= 5; WriteLn(x);", "3|2|10"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunProgram(c.program);
    EXPECT_EQ(o.error, "") << c.program;
    EXPECT_EQ(o.output, c.output) << c.program;
  }
  EXPECT_EQ(RunProgram("for x in 3 do ;").error,
            "No enumerator found for simple type 3 at line 0 \r\n");
}

TEST(ScriptStatements, CaseIfAndFlowControl) {
  const char* program =
      "for i := 1 to 4 do case i of 1, 2: WriteLn('low'); 3: WriteLn('three'); else WriteLn('hi') "
      "end;";
  EXPECT_EQ(RunProgram(program).output, "low|low|three|hi");
  EXPECT_EQ(RunProgram("s := 'b'; case s of 'a': WriteLn(1); 'b': WriteLn(2); end;").output, "2");
  EXPECT_EQ(RunProgram("x := 2; k := 2; case x of k: WriteLn('var label') end;").output,
            "var label");
  EXPECT_EQ(RunProgram("case x of 1: a; else c; end").error, "Expression expected at line 1");
  EXPECT_EQ(RunProgram("if x then y; else z;").error, "Unexpected token else at line 1");
  EXPECT_EQ(RunProgram("begin\n  break;\nend").error,
            "BREAK/CONTINUE should be used inside loop only");
  EXPECT_EQ(RunProgram("exit(5);").error, "No Result variable found for exit()");
  // break inside a case inside a loop ends the loop.
  EXPECT_EQ(RunProgram("for i := 1 to 5 do case i of 2: break; end; WriteLn(i);").output, "2");
  EXPECT_EQ(RunProgram("WriteLn(1); exit; WriteLn(2);").output, "1");
  EXPECT_EQ(RunProgram("begin WriteLn(1) end.").error, "Unexpected token . at line 1");
  EXPECT_EQ(RunProgram("x := 1 end y z").output, "");
}

TEST(ScriptStatements, ProgramStructure) {
  THtScriptParser p(
      u"var a, b: integer = 5; s: string;\nconst Max = 10; Limit: integer = 3;\n"
      u"WriteLn(a);\nend trailing text");
  p.RegisterMagic(u"WriteLn", -1, 0,
                  [](THtScriptParser*, TScriptStack&, int32_t, int32_t, Variant&) {});
  p.Parse();
  EXPECT_EQ(p.GetVar(u"b").AsInteger(), 5);
  EXPECT_EQ(p.GetVar(u"s").VarType(), varUString);
  Variant max;
  EXPECT_TRUE(p.FindConst(u"MAX", max));
  EXPECT_EQ(max.AsInteger(), 10);
  EXPECT_EQ(p.GetVar(u"limit").AsInteger(), 3);
  ASSERT_EQ(p.MainUnit->Warnings.size(), 1u);
  EXPECT_EQ(p.MainUnit->Warnings[0].Message, u"Text after final end - ignored");
  EXPECT_TRUE(p.GetVar(u"never").IsNull());
  EXPECT_EQ(RunProgram("var a: integer; a: string;").error,
            "Variable a already declared at line 1");
}

TEST(ScriptStatements, Exceptions) {
  EXPECT_EQ(RunProgram("try raise Exception.Create('a') except on E: ECustomException do "
                       "WriteLn('got ', E.Message) end;")
                .output,
            "got a");
  // A bare raise in the handler re-raises the same error.
  EXPECT_EQ(RunProgram("try raise ECustomException.Create('b') except raise; end;").error, "b");
  // Engine errors are caught like any other.
  EXPECT_EQ(RunProgram("try x := nosuch(1) except WriteLn(ExceptionMessage) end;").output,
            "Function nosuch not found at line 0 \r\n");
  // finally runs on the way out of exit and of errors.
  EXPECT_EQ(RunProgram("try WriteLn(1); exit; finally WriteLn('f') end; WriteLn(2);").output,
            "1|f");
  EXPECT_EQ(RunProgram("for i := 1 to 3 do try if i = 2 then break finally WriteLn(i) end;").output,
            "1|2");
  const Outcome o = RunProgram("try raise Exception.Create('c') finally WriteLn('f') end;");
  EXPECT_EQ(o.output, "f");
  EXPECT_EQ(o.error, "c");
  EXPECT_EQ(RunProgram("raise 5;").error, "Object instance expected");
  // The first error of a run stays recorded.
  THtScriptParser p(
      u"x := 1;\ntry x := nosuch() except end;\ny := 1;\ntry z := nosuch2() except end;");
  p.Run();
  EXPECT_EQ(p.ExceptionLine, 1);
}

TEST(ScriptStatements, RuntimeErrorsCarryLineAndCallStack) {
  const Outcome o = RunProgram(
      "function f(n: integer): integer;\n"
      "begin\n"
      "  result := n + nosuch(n);\n"
      "end;\n"
      "x := 1;\n"
      "x := f(2);\n");
  EXPECT_EQ(o.error, "Function nosuch not found at line 2 \r\nf [5]\r\n");
  const Outcome main = RunProgram("x := 1;\ny := 2;\nz := 3;\nw := 4;\nv := nosuch(1);");
  EXPECT_EQ(main.error, "Function nosuch not found at line 4 \r\n");
  try {
    THtScriptParser p(u"x := 1;\ny := 2;\nz := 3;\nw := 4;\nv := nosuch(1);");
    p.Run();
    FAIL();
  } catch (const EHtScriptException& e) {
    EXPECT_EQ(e.Line, 4);
    EXPECT_EQ(e.LastLineText, u"v := nosuch(1);");
  }
  // The same mistake found while parsing shows the line counted from one.
  EXPECT_EQ(RunProgram("x := 1;\ny := 2;\nz := 3;\nw := 4;\nv := (1;").error,
            ") expected at line 5");
}

TEST(ScriptStatements, FunctionsAndRecursion) {
  EXPECT_EQ(RunProgram("function fact(n: integer): integer;\nbegin\n  if n <= 1 then result := 1 "
                       "else result := n * fact(n - 1);\nend;\nWriteLn(fact(10));")
                .output,
            "3628800");
  EXPECT_EQ(RunProgram("procedure inc2(var x: integer; by: integer = 2);\nbegin x := x + by end;\n"
                       "a := 1; inc2(a); inc2(a, 5); WriteLn(a);")
                .output,
            "8");
  const Outcome deep =
      RunProgram("function f(n: integer): integer; begin result := f(n + 1) end;\nf(1);");
  EXPECT_EQ(deep.error.substr(0, 36), "Too deep recursion in function f at ");
}

TEST(ScriptMembers, StringsArraysAndHostObjects) {
  EXPECT_EQ(RunProgram("s := 'abc'; WriteLn(s[2]); s[2] := 'xyz'; WriteLn(s);").output, "b|axc");
  EXPECT_EQ(RunProgram("a := [1, 2, 3]; a[1] := 5; WriteLn(a[1]);").output, "5");
  EXPECT_EQ(RunProgram("s := 'abc'; s.Foo;").error,
            "Method Foo not found in class helper at line 0 \r\n");
  EXPECT_EQ(RunProgram("b := true; b.Foo;").error,
            "Object instance expected. Method: Foo at line 0 \r\n");
  EXPECT_EQ(RunProgram("x := nil; x.free; x := Null; x.free; WriteLn('ok');").output, "ok");

  st::TBar bar;
  auto withBar = [&](THtScriptParser& p) { p.SetObj(u"bar", &bar); };
  EXPECT_EQ(
      RunProgram("bar.Count := 4; bar.Add(3); WriteLn(bar.Count, ' ', bar.Items[2], ' ', bar[3]); "
                 "bar.Name := 'n'; WriteLn(bar.Name);",
                 withBar)
          .output,
      "7 xx xxx|n");
  EXPECT_EQ(bar.Count(), 7);
  // Compound assignment to members reads them first.
  EXPECT_EQ(
      RunProgram("bar.Count += 3; a := [1, 2]; a[1] *= 10; WriteLn(bar.Count, ' ', a[1]);", withBar)
          .output,
      "10 20");
  bar.SetCount(7);
  EXPECT_EQ(RunProgram("bar.Foo(1);", withBar).error,
            "Method Foo not found in class TBar at line 0 \r\n");
  EXPECT_EQ(RunProgram("bar.Foo := 1;", withBar).error,
            "Property 'Foo' not found or is read-only at line 0 \r\n");
  // free on a host object the program does not own only clears the reference.
  EXPECT_EQ(RunProgram("bar.free; WriteLn(bar = Null);", withBar).output, "True");
  EXPECT_EQ(bar.Count(), 7);
  ScriptObjects::Forget(&bar);
}

TEST(ScriptMembers, ObjectsCreatedByScriptsDieWithTheProgramOrOnFree) {
  const size_t before = ScriptObjects::Count();
  {
    THtScriptParser p(u"e := Exception.Create('x'); f := e; e.free; ok := e = Null;");
    p.Run();
    EXPECT_TRUE(p.GetVar(u"ok").AsBoolean());
    // The other variable still holds the handle, which now resolves to nothing.
    EXPECT_TRUE(VariantToObjectOrNil(p.GetVar(u"f")).IsNil());
    THtScriptParser q(u"e := Exception.Create('y');");
    q.Run();
  }
  EXPECT_LE(ScriptObjects::Count(), before + 2);  // only the programs' function objects may remain
}

TEST(ScriptExpression, FreeStandingExpressions) {
  auto e = TScriptExpression::CreateAndParse(u"Qty * Price + 1");
  e->SetVar(u"Qty", Variant(int16_t(3)));
  e->SetVar(u"Price", Variant(2.5));
  e->SetVar(u"Unknown", Variant(1));  // not mentioned: nothing happens
  EXPECT_EQ(e->Calc().AsDouble(), 8.5);
  EXPECT_EQ(e->GetVar(u"Qty").VarType(), varInteger);
  EXPECT_EQ(TScriptExpression::Evaluate(u"'a' + 'b'").AsString(), u"ab");
  TScriptExpression unbound;
  EXPECT_THROW(unbound.Calc(), EHtScriptException);
}

}  // namespace
}  // namespace ht
