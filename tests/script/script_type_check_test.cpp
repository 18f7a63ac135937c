// The type check of expressions in tolerant mode: the warnings it files, the static
// types it gives, the type stack's bound, the compile event and the companions
// (metaclasses) hosts attach to objects and classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_expression.h"
#include "script/script_host.h"
#include "script/script_parser.h"
#include "script/script_type_check.h"

namespace tc71 {
// Scripts know it as TBar (another suite reflects a class of that name).
class TCheckBar {
 public:
  int32_t Count = 0;
};
}  // namespace tc71

HT_REFLECT_CLASS(tc71::TCheckBar, void) {}

namespace ht {
namespace {

using TBar = tc71::TCheckBar;

// TBar: constructor Create, method Take(o: TBar): integer, Text(a: string; b: integer =
// 0): string, properties Name: string and Items[index: integer]: string.
TScriptClass* RegisterBar(THtScriptParser& p) {
  p.RegisterHostClass(Reflect::ClassOf<TBar>(), u"TBar");
  TScriptClass* cls = RegisterClass<TBar>(p, u"Create", [] { return new TBar; });
  RegisterMethod<TBar>(p, cls, u"Take(o: TBar): integer", [](TBar&, TBar*) { return 1; });
  RegisterMethod<TBar>(p, cls, u"Text(a: string; b: integer = 0): string",
                       [](TBar&, String a, int32_t) { return a; });
  RegisterProperty<TBar>(p, cls, u"Name", u"string", [](TBar&) { return String(u"bar"); });
  RegisterProperty<TBar>(
      p, cls, u"Items", u"string", [](TBar&, int32_t) { return String(u"item"); }, nullptr,
      u"integer");
  return cls;
}

struct Filed {
  std::string Message;
  THtWarningType Type;
};

std::vector<Filed> Warnings(const THtScriptParser& p) {
  std::vector<Filed> out;
  for (const THtScriptWarning& w : p.MainUnit->Warnings)
    out.push_back({StringToUtf8(w.Message), w.Type});
  return out;
}

std::string Joined(const std::vector<Filed>& w) {
  std::string s;
  for (const Filed& f : w)
    s += (s.empty() ? "" : "|") + std::string(f.Type == THtWarningType::swtError ? "E:" : "W:") +
         f.Message;
  return s;
}

// Parses and compiles a program in tolerant mode; the warnings of the main unit.
std::string Check(const std::string& text) {
  THtScriptParser p(Utf8ToString(text));
  p.TolerantMode = true;
  RegisterBar(p);
  RegisterFunc(p, u"TakeBar(o: TBar): integer", [](TBar*) { return 0; });
  p.Parse();
  const std::string parsed = Joined(Warnings(p));
  if (!parsed.empty()) return "parse: " + parsed;
  p.Compile();
  return Joined(Warnings(p));
}

TEST(ScriptTypeCheck, WarningsTable) {
  struct Case {
    const char* text;
    const char* warnings;
  };
  const Case cases[] = {
      {"x := 'a' + 1;", "E:Addition is not applicable to string and integer"},
      {"x := 2 + 'a';", "E:Addition is not applicable to string and integer"},
      {"x := 1 + 2; y := 'a' + 'b'; z := 1.5 + 2;", ""},
      {"var o: TBar; begin x := o + 1; end", "E:Addition is not applicable to objects"},
      {"foo();", "W:Function foo not found"},
      {"var obj: TBar; begin obj.Foo(1); end", "W:Method Foo not found in class TBar"},
      {"var obj: TBar; begin x := obj.Name; y := obj.Take(obj); z := obj.Text('a', 2); end",
       ""},
      {"var obj: TBar; begin x := obj.Text(); end",
       "W:Parameter count mismatch for function Text function Text(a: string; b: integer = "
       "0): string"},
      {"var s: string; begin x := s.Length; y := s.ToUpper; z := s[1]; end", ""},
      {"var b: Boolean; begin x := b.Length; end", "W:No ordinal helper for type Boolean"},
      {"var s: string; begin x := s.Foo; end", "W:Method Foo not found in class string"},
      {"var i: integer; begin x := i.ToString; end", ""},
      {"procedure F(o: TBar); begin end; begin F(nil); end", ""},
      {"procedure F(o: TBar); begin end; begin F('x'); end",
       "W:Incompatible method F parameter type, expected Object got String"},
      {"var obj: TBar; begin obj.Take(nil); obj.Take('x'); end",
       "W:Incompatible method Take parameter type, expected Object got String"},
      {"TakeBar(1.5);", "W:Incompatible method TakeBar parameter type, expected Object got Double"},
      {"var obj: TBar; begin x := obj.Items[1]; y := obj.Items['a']; end",
       "W:Incompatible property Items index type, expected Integer got String"},
      {"var obj: TBar; begin x := obj.Items; end",
       "W:Parameter count mismatch for function Items"},
      // Comparisons give Boolean: no string addition here.
      {"x := ('a' < 'b') + 1;", ""},
      {"x := ('a' = 'b') + 1; y := (1 in [1, 2]) + 1;", ""},
      // Untyped values and class names know nothing: no warnings on their members.
      {"v := TBar.Create; x := v.Anything(1); y := TBar.Create.Take(nil);", ""},
      {"x := TBar.Missing;", "W:Method Missing not found in class TBar"},
      {"var obj: TBar; begin obj.Free; end", ""},
      // Host members through reflection, an index of unknown type.
      {"var l: TStringList; begin x := l[k]; y := l[1]; z := l.Count + l.Text.Length; end", ""},
      // Nested calls: an undefined function among the arguments of another.
      {"x := IntToStr(foo());", "W:Function foo not found"},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.text), c.warnings) << c.text;
}

// The warning carries the expression's line and the item's positions.
TEST(ScriptTypeCheck, WarningPlace) {
  THtScriptParser p(u"x := 1;\ny := 'a' + 1;");
  p.TolerantMode = true;
  p.Parse();
  p.Compile();
  ASSERT_EQ(p.MainUnit->Warnings.size(), 1u);
  const THtScriptWarning& w = p.MainUnit->Warnings[0];
  EXPECT_EQ(w.Line, 1);
  EXPECT_EQ(w.StartPos, 18);  // the "+"
  EXPECT_EQ(w.EndPos, 18);
  EXPECT_EQ(w.Type, THtWarningType::swtError);
}

// Outside tolerant mode nothing is checked; and checking changes no result.
TEST(ScriptTypeCheck, OnlyTolerantAndNoChange) {
  {
    THtScriptParser p(u"x := 1; if false then y := 'a' + 1;");
    p.Parse();
    p.Compile();
    EXPECT_TRUE(p.MainUnit->Warnings.empty());
  }
  THtScriptParser p(u"var s: string; begin s := 'ab'; x := 1 + 2; y := s.Length + x; end");
  p.TolerantMode = true;
  p.Parse();
  p.Compile();
  EXPECT_EQ(Joined(Warnings(p)), "");
  p.Compile();  // twice: the same
  p.Run();
  EXPECT_EQ(p.GetVar(u"x").AsInteger(), 3);
  EXPECT_EQ(p.GetVar(u"y").AsInteger(), 5);
}

struct Typed {
  THtTypeStackItem Type;
  std::string Warnings;
};

// Parses one expression of a tolerant program and compiles it with a result type.
Typed TypeOf(const std::string& text, THtScriptParser& p) {
  p.Tokenizer = std::make_unique<TScriptTokenizer>(Utf8ToString(text));
  p.Tokenizer->FParser = &p;
  p.Tokenizer->ScriptUnit = p.MainUnit.get();
  p.Tokenizer->NextNonSpace();
  TScriptExpression e(&p);
  e.ParseExpressionItems(&p);
  p.MainUnit->Warnings.clear();
  Typed t;
  t.Type.VarType = -7;  // untouched when the stack ends empty
  e.Compile(&t.Type);
  t.Warnings = Joined(Warnings(p));
  return t;
}

TEST(ScriptTypeCheck, StaticTypes) {
  THtScriptParser p;
  p.TolerantMode = true;
  TScriptClass* bar = RegisterBar(p);
  p.Vars.AddVariable(u"obj")->SetDataType(dtObject, bar);
  p.Vars.AddVariable(u"s")->SetDataType(dtString);
  {
    const Typed t = TypeOf("1 + 2", p);
    EXPECT_EQ(t.Type.VarType, 3);
    EXPECT_EQ(t.Type.ConstValue.AsInteger(), 3);
  }
  {
    const Typed t = TypeOf("'a' + 'b'", p);
    EXPECT_EQ(t.Type.VarType, 256);
    EXPECT_EQ(StringToUtf8(t.Type.ConstValue.AsString()), "ab");
  }
  struct Case {
    const char* text;
    int32_t type;
    bool constant;
  };
  const Case cases[] = {
      {"1 + s.Length", 3, false}, {"s.Length", 3, false},      {"obj.Name", 258, false},
      {"obj.Take(obj)", 3, false}, {"TBar.Create", 22, false}, {"1 < 2", 11, false},
      {"2 * 3", 3, false},     {"true", 11, true},          {"1.5", 5, true},
      {"IntToStr(1)", 258, false}, {"obj", 22, false},      {"5000000000", 20, true},
      {"[1, 'a']", 0x2000, false},
  };
  for (const Case& c : cases) {
    const Typed t = TypeOf(c.text, p);
    EXPECT_EQ(t.Type.VarType, c.type) << c.text;
    EXPECT_EQ(!t.Type.ConstValue.IsNull(), c.constant) << c.text;
    EXPECT_EQ(t.Warnings, "") << c.text;
  }
  EXPECT_EQ(TypeOf("obj", p).Type.ClassType, bar);
  EXPECT_EQ(TypeOf("TBar.Create", p).Type.ClassType, bar);
  // The array constructor keeps its elements' types.
  const Typed arr = TypeOf("[1, 'a', obj]", p);
  ASSERT_EQ(arr.Type.ArrayTypes.size(), 3u);
  EXPECT_EQ(arr.Type.ArrayTypes[0].VarType, 3);
  EXPECT_EQ(arr.Type.ArrayTypes[1].VarType, 256);
  EXPECT_EQ(arr.Type.ArrayTypes[2].ClassType, bar);
  // An undefined function leaves the stack as it was: empty here.
  const Typed undefined = TypeOf("foo()", p);
  EXPECT_EQ(undefined.Type.VarType, -7);
  EXPECT_EQ(undefined.Warnings, "W:Function foo not found");
}

TEST(ScriptTypeCheck, ContextOfItems) {
  THtScriptParser p;
  p.TolerantMode = true;
  TScriptClass* bar = RegisterBar(p);
  p.Vars.AddVariable(u"obj")->SetDataType(dtObject, bar);
  p.Vars.AddVariable(u"s")->SetDataType(dtString);
  p.Tokenizer = std::make_unique<TScriptTokenizer>(u"obj.Take(nil) + s.Length");
  p.Tokenizer->FParser = &p;
  p.Tokenizer->NextNonSpace();
  TScriptExpression e(&p);
  e.ParseExpressionItems(&p);
  e.Compile();
  std::vector<std::string> seen;
  for (int32_t i = 0; i < e.ItemsCount(); ++i) {
    const TExItem& it = e.Items(i);
    if (it.ContextClass)
      seen.push_back(StringToUtf8(ItemTypeName(it.ItemType)) + ":" +
                     StringToUtf8(it.ContextClass->Name()) + ":" + std::to_string(it.ContextType));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"xtVar:TBar:22", "xtFunction:TBar:22",
                                            "xtFunction:string:258"}));
}

TEST(ScriptTypeCheck, StackBound) {
  THtScriptParser p;
  p.TolerantMode = true;
  auto args = [](int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (i > 1 ? ", " : "") + std::to_string(i);
    return s;
  };
  EXPECT_EQ(TypeOf("MakeArray(" + args(65) + ")", p).Type.VarType, 0x2000);
  try {
    TypeOf("MakeArray(" + args(66) + ")", p);
    ADD_FAILURE() << "no overflow";
  } catch (const ERangeError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Expression stack overflow");
  }
  EXPECT_THROW(TypeOf("[" + args(66) + "]", p), ERangeError);
}

TEST(ScriptTypeCheck, CompileEvent) {
  THtScriptParser p(u"var obj: TBar; s: string; begin x := obj.Name + s; obj.Take(obj); end");
  p.TolerantMode = true;
  RegisterBar(p);
  std::vector<std::string> steps;
  p.OnExpressionCompile = [&](THtScriptParser* sender, TScriptExpression* ex, int32_t index,
                              THtTypeStackItem& type) {
    EXPECT_EQ(sender, &p);
    const TExItem& it = ex->Items(index);
    steps.push_back(StringToUtf8(it.ItemType == xtVar ? it.Variable->Name : *it.MethodName) +
                    ":" + std::to_string(type.VarType));
  };
  p.Parse();
  p.Compile();
  // Right sides first (the assignment compiles its value, then its target).
  EXPECT_EQ(steps, (std::vector<std::string>{"obj:22", "Name:258", "s:258", "x:0", "obj:22",
                                             "obj:22", "Take:3"}));
}

// A companion that knows the fields "Field1".."Field9" as strings.
class TFieldsMeta : public TScriptMetaClass {
 public:
  int32_t Calls = 0;
  bool CheckMethod(TScriptExpression*, TScriptFunc* method, std::span<const THtTypeStackItem>,
                   int32_t, TExItem& item, THtTypeStackItem& resType) override {
    ++Calls;
    if (method) return true;
    const std::string name = StringToUtf8(*item.MethodName);
    if (name.rfind("Field", 0) != 0) return false;
    resType = THtTypeStackItem();
    resType.VarType = dtString;
    return true;
  }
  bool GetCompletionList(THtScriptParser*, std::vector<String>& list, StringView) override {
    list.push_back(u"field Field1: string");
    return true;
  }
};

TEST(ScriptTypeCheck, MetaObjects) {
  THtScriptParser p;
  p.TolerantMode = true;
  RegisterBar(p);
  TBar bar;
  auto meta = std::make_shared<TFieldsMeta>();
  p.RegisterObject(u"ds", Reflect::ObjectOf(&bar), nullptr, meta);
  TExVariable* ds = p.FindVariable(u"ds", false);
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->DataType(), dtObject);
  EXPECT_EQ(StringToUtf8(ds->DataClass()->Name()), "TBar");
  EXPECT_EQ(StringToUtf8(ds->DataTypeAsString()), "TBar");
  EXPECT_EQ(ds->MetaObject().get(), meta.get());
  {
    const Typed t = TypeOf("ds.Field3", p);
    EXPECT_EQ(t.Type.VarType, dtString);
    EXPECT_EQ(t.Warnings, "");
  }
  EXPECT_EQ(TypeOf("ds.Other", p).Warnings, "W:Method Other not found in class TBar");
  // A method the class has: the companion is told too.
  const int32_t before = meta->Calls;
  EXPECT_EQ(TypeOf("ds.Take(ds)", p).Type.VarType, 3);
  EXPECT_EQ(meta->Calls, before + 1);
  // Without object and class the variable only gets the value; a class alone types it.
  p.RegisterObject(u"none", ReflectObject{}, nullptr, meta);
  EXPECT_EQ(p.FindVariable(u"none", false)->DataType(), 0);
  EXPECT_FALSE(p.FindVariable(u"none", false)->MetaObject());
  p.RegisterObject(u"later", ReflectObject{}, Reflect::ClassOf<TBar>(), meta);
  EXPECT_EQ(StringToUtf8(p.FindVariable(u"later", false)->DataTypeAsString()), "TBar");
  EXPECT_EQ(TypeOf("later.Field1", p).Warnings, "");
  // A new value drops the companion.
  ds->SetValue(Variant(1));
  EXPECT_FALSE(ds->MetaObject());
  // The stock companion accepts every call, its result empty.
  p.RegisterObject(u"any", Reflect::ObjectOf(&bar), nullptr, std::make_shared<TScriptMetaClass>());
  const Typed any = TypeOf("any.Whatever(1, 2)", p);
  EXPECT_EQ(any.Warnings, "");
  EXPECT_EQ(any.Type.VarType, 0);
}

TEST(ScriptTypeCheck, ClassMetaClass) {
  THtScriptParser p;
  p.TolerantMode = true;
  TScriptClass* bar = RegisterBar(p);
  int32_t made = 0;
  bar->MetaClass = [&made] {
    ++made;
    return std::make_shared<TFieldsMeta>();
  };
  const Typed t = TypeOf("TBar.Create.Field2", p);
  EXPECT_EQ(t.Warnings, "");
  EXPECT_EQ(t.Type.VarType, dtString);
  EXPECT_EQ(made, 1);
  // A method whose result is of the class: its result gets a companion.
  RegisterMethod<TBar>(p, bar, u"Clone: TBar", [](TBar& b) { return &b; });
  p.Vars.AddVariable(u"b")->SetDataType(dtObject, bar);
  EXPECT_EQ(TypeOf("b.Clone.Field1", p).Warnings, "");
  EXPECT_EQ(TypeOf("b.Field1", p).Warnings, "W:Method Field1 not found in class TBar");
}

// Texts an editor holds while they are typed: parsed tolerantly, each error filed
// and the parse going on, then checked, with nothing read outside the items.
TEST(ScriptTypeCheck, TolerantParseOfBrokenText) {
  const char* const texts[] = {
      "x := f(* c *), 1;",  // a name before a comment looks like a call
      "x := ^;",
      "x := Abs(1,, 2);",
      "var o: TBar; begin o.\n",
      "x := TBar.;",
      "x := [1, 'a'",
  };
  for (const char* text : texts) {
    THtScriptParser p(Utf8ToString(text));
    p.TolerantMode = true;
    RegisterBar(p);
    try {
      p.Parse();
      p.Compile();
    } catch (const Exception&) {
    }
    EXPECT_FALSE(p.MainUnit->Warnings.empty()) << text;
  }
}

}  // namespace
}  // namespace ht
