// The front end of the script language: tokens, variables, registries, postfix items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_registry.h"
#include "script/script_tokenizer.h"
#include "script/script_unit.h"
#include "script/script_values.h"

namespace ht {
namespace {

// The tokens of a text in a compact form: "ttVar:x ttAssign ttInt:-5".
std::string Tokens(const std::string& text) {
  TScriptTokenizer tk(Utf8ToString(text));
  std::string out;
  // Blanks and comments are skipped, so the expected texts hold the meaningful tokens only.
  while (tk.NextNonSpace()) {
    const TScriptToken& t = tk.Token;
    if (!out.empty()) out += ' ';
    out += StringToUtf8(String(TokenTypeName(t.TokenType)));
    switch (t.TokenType) {
      case ttInt:
        out += ":" + std::to_string(t.AsInt64);
        break;
      case ttNum: {
        char buf[40];
        // %g keeps six significant digits, which is why a large number appears as 9.22337e+18 in
        // the table.
        std::snprintf(buf, sizeof buf, ":%g", t.AsNumber);
        out += buf;
        break;
      }
      case ttStr:
      case ttVar:
      case ttFunc:
      case ttOperation:
      case ttBool:
      case ttReserved:
        // Name is the lower-cased form for identifiers and reserved words, so Foo is expected as
        // foo; string tokens keep their case.
        out += ":" + StringToUtf8(t.Name);
        break;
      default:
        break;
    }
  }
  return out;
}

// Returns the message instead of letting it escape, so a whole text can be compared. A call that
// doesn't throw gives "(no error)", which then shows up in the failure.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ScriptTokenizer, TokenTable) {
  struct Case {
    const char* text;
    const char* tokens;
  };
  // Some rows depend on what stands before or after. A sign joins the number after an assignment,
  // a bracket or a comma, but in x-5 it is an operation. Foo( is a function name while Foo ( with
  // a blank is a variable. A reserved word is a plain name after a dot or an ampersand. 1..5 is a
  // range and not the number "1." with a rest. 9223372036854775808 is one more than the largest
  // 64-bit integer and so turns into a floating-point number.
  const Case cases[] = {
      {"x:=-5", "ttVar:x ttAssign ttInt:-5"},
      {"x-5", "ttVar:x ttOperation:- ttInt:5"},
      {"f(-5, +3)", "ttFunc:f ttBracket ttInt:-5 ttParamdiv ttInt:3 ttCloseBr"},
      {"a..b", "ttVar:a ttRange ttVar:b"},
      {"1..5", "ttInt:1 ttRange ttInt:5"},
      {".5", "ttNum:0.5"},
      {"1.25e2", "ttNum:125"},
      {"'It''s'", "ttStr:It's"},
      {"\"say \"\"hi\"\"\"", "ttStr:say \"hi\""},
      {"#72#$69", "ttStr:Hi"},
      {"'a'#65", "ttStr:a ttStr:A"},
      {"Foo(", "ttFunc:foo ttBracket"},
      {"Foo (", "ttVar:foo ttBracket"},
      {"obj.End", "ttVar:obj ttMethod ttVar:end"},
      {"BEGIN Begin &begin", "ttReserved:begin ttReserved:begin ttVar:begin"},
      {"$(", "ttFunc:jquery ttBracket"},
      {"$FF %101", "ttInt:255 ttInt:5"},
      {"a<=b<>c==d=>e>=f>>g",
       "ttVar:a ttBool:<= ttVar:b ttBool:<> ttVar:c ttBool:== ttVar:d "
       "ttBool:=> ttVar:e ttBool:>= ttVar:f ttBool:>> ttVar:g"},
      {"x += 1; y -= 2", "ttVar:x ttAssign ttInt:1 ttDelimiter ttVar:y ttAssign ttInt:2"},
      {"a div b mod c shl 1 xor d",
       "ttVar:a ttOperation:div ttVar:b ttOperation:mod ttVar:c "
       "ttOperation:shl ttInt:1 ttOperation:xor ttVar:d"},
      {"if(x)", "ttReserved:if ttBracket ttVar:x ttCloseBr"},
      {"integer(x)", "ttVarType ttBracket ttVar:x ttCloseBr"},
      {"(*)x{a}y//z\nw", "ttVar:x ttVar:y ttVar:w"},
      {"uses a.b.c;", "ttReserved:uses ttVar:a.b.c ttDelimiter"},
      {"function TFoo.Bar(", "ttReserved:function ttFunc:tfoo.bar ttBracket"},
      {"p^ @f", "ttVar:p ttRef ttAddress ttVar:f"},
      {"9223372036854775808", "ttNum:9.22337e+18"},
      {"\xD0\xB8\xD0\xBC\xD1\x8F := 1", "ttVar:\xD0\xB8\xD0\xBC\xD1\x8F ttAssign ttInt:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(ScriptTokenizer, OriginalNamesPositionsAndLines) {
  TScriptTokenizer tk(u"\uFEFFFoo(\r\nbar\rbaz\n'a\nb' qux");
  ASSERT_TRUE(tk.NextNonSpace());
  EXPECT_EQ(tk.Token.TokenType, ttFunc);
  EXPECT_EQ(tk.Token.Name, u"foo");
  EXPECT_EQ(tk.Token.OriginalName, u"Foo");
  EXPECT_EQ(tk.Token.StartPos, 2);  // the byte-order mark counts
  // Positions count from 1 and the end is inclusive: the mark is 1 and Foo covers 2 to 4.
  EXPECT_EQ(tk.Token.EndPos, 4);
  tk.NextNonSpace();  // (
  tk.NextNonSpace();
  EXPECT_EQ(tk.Token.Name, u"bar");
  // Token.Line counts from 0, and CRLF is a single line end.
  EXPECT_EQ(tk.Token.Line, 1);
  tk.NextNonSpace();
  EXPECT_EQ(tk.Token.Name, u"baz");
  EXPECT_EQ(tk.Token.Line, 2);  // a lone CR ends a line
  tk.NextNonSpace();
  EXPECT_EQ(tk.Token.Name, u"a\nb");
  // A string that spans lines carries the line on which it starts.
  EXPECT_EQ(tk.Token.Line, 3);
  tk.NextNonSpace();
  EXPECT_EQ(tk.Token.Line, 4);  // the LF inside the string counted
  EXPECT_FALSE(tk.NextNonSpace());
  EXPECT_TRUE(tk.Empty);
}

TEST(ScriptTokenizer, GenericMarkers) {
  // The marker tokens are extra: ttGenericLeft comes before the "<" and ttGenericRight before the
  // ">", which are still delivered as ordinary ttBool tokens. In a comparison such as a < b no
  // markers appear.
  EXPECT_EQ(Tokens("type TMyList<T> = class(TList<T>)"),
            "ttReserved:type ttVar:tmylist ttGenericLeft ttBool:< ttVar:t ttGenericRight ttBool:> "
            "ttBool:= ttReserved:class ttBracket ttVar:tlist ttGenericLeft ttBool:< ttVar:t "
            "ttGenericRight ttBool:> ttCloseBr");
  EXPECT_EQ(Tokens("a < b"), "ttVar:a ttBool:< ttVar:b");
}

TEST(ScriptTokenizer, Errors) {
  EXPECT_EQ(ErrorOf([] { Tokens("x := 1;\ny := 2;\nz := 'abc"); }),
            "Unterminated string at line 3");
  // Comments in braces don't nest. The first } closes the comment and the second one is left over.
  EXPECT_EQ(ErrorOf([] { Tokens("{a{b}}"); }), "Unexpected symbol } at line 1");
  EXPECT_EQ(ErrorOf([] { Tokens("a ? b"); }), "Unexpected symbol ? at line 1");
  EXPECT_EQ(ErrorOf([] {
              TScriptTokenizer tk(u"x");
              tk.EndInclude();
            }),
            "Unbalanced call to EndInclude");
  // Inside a used unit the unit is named.
  THtScriptUnit lib(u"lib");
  lib.UnitText = u"\n\n'abc";
  TScriptTokenizer tk(lib.UnitText);
  // Naming the unit is what adds "unit lib" to the message.
  tk.ScriptUnit = &lib;
  try {
    while (tk.NextToken()) {
    }
    FAIL();
  } catch (const EHtScriptException& e) {
    // The message counts lines from 1 and the Line field from 0, so the same place is 3 here and 2
    // below.
    EXPECT_EQ(e.Message(), u"Unterminated string at line 3 unit lib");
    EXPECT_EQ(e.Line, 2);
    EXPECT_EQ(e.ScriptUnit, u"lib");
    EXPECT_EQ(e.LastLineText, u"'abc");
  }
}

TEST(ScriptTokenizer, ErrorHandlerKeepsGoing) {
  TScriptTokenizer tk(u"a } b 'x");
  std::vector<String> seen;
  // Returning true tells the tokenizer that the error is dealt with and that it should go on
  // instead of throwing.
  tk.OnError = [&](TScriptTokenizer&, const String& m) {
    seen.push_back(m);
    return true;
  };
  std::vector<String> names;
  while (tk.NextNonSpace()) names.push_back(tk.Token.Name);
  // Stops the test before seen is indexed if a message is missing.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], u"Unexpected symbol } at line 1");
  EXPECT_EQ(seen[1], u"Unterminated string at line 1");
  // The unterminated string still yields a token with the text read so far.
  EXPECT_EQ(names.back(), u"x");
}

TEST(ScriptTokenizer, IncludeAndScopes) {
  TScriptTokenizer tk(u"a b");
  tk.NextNonSpace();
  // The included text is read first; after EndInclude the tokenizer continues where the outer text
  // was left, which gives b.
  tk.BeginInclude(u"c");
  tk.NextNonSpace();
  EXPECT_EQ(tk.Token.Name, u"c");
  tk.EndInclude();
  tk.NextNonSpace();
  EXPECT_EQ(tk.Token.Name, u"b");
  EXPECT_EQ(tk.GetScope(0), rtUnit);
  tk.PushScope(rtBegin);
  tk.PushScope(rtBracket);
  // 0 means the current scope and -1 the one around it. With rtUnit, rtBegin and rtBracket
  // stacked, -1 is rtBegin.
  EXPECT_EQ(tk.GetScope(-1), rtBegin);
  tk.PopScope();
  tk.PopScope();
  tk.PopScope();  // popping an empty stack changes nothing
  EXPECT_EQ(tk.Scope, rtUnit);
}

TEST(ScriptValues, AssignmentConversions) {
  TExVariables vars;
  struct Case {
    int32_t type;
    Variant in;
    TVarType outType;
    const char16_t* outText;
  };
  // Integers too large for the type wrap to its width: 70000 - 65536 = 4464 for Smallint, 200 -
  // 256 = -56 for ShortInt, 300 - 256 = 44 for Byte, and -1 becomes 65535 as a Word. Number types
  // parse text, a String turns Null and Empty into an empty text, and codes 0 and 12 keep the type
  // of what is assigned.
  const Case cases[] = {
      {2, Variant(int64_t(70000)), varSmallint, u"4464"},
      {16, Variant(int32_t(200)), varShortInt, u"-56"},
      {17, Variant(int32_t(300)), varByte, u"44"},
      {18, Variant(int32_t(-1)), varWord, u"65535"},
      {19, Variant(int64_t(-1)), varLongWord, u"4294967295"},
      {20, Variant(u"12"), varInt64, u"12"},
      {3, Variant(u"42"), varInteger, u"42"},
      {258, Variant::Null(), varUString, u""},
      {258, Variant(), varUString, u""},
      {258, Variant(int32_t(5)), varUString, u"5"},
      {11, Variant(int32_t(1)), varBoolean, u"True"},
      {0, Variant(u"x"), varUString, u"x"},
      {12, Variant::Null(), varNull, u""},
  };
  for (const Case& c : cases) {
    // The same name is added in every round. That works because AddLocalVariable makes a new
    // variable without looking for an old one.
    TExVariable* v = vars.AddLocalVariable(u"v", c.type);
    v->SetValue(c.in);
    EXPECT_EQ(v->RawValue().VarType(), c.outType) << c.type;
    // The invariant settings keep the text independent of the machine's locale.
    EXPECT_EQ(VarToStr(v->RawValue(), FormatSettings::Invariant()), c.outText) << c.type;
  }
  TExVariable* s = vars.AddLocalVariable(u"s", 4);
  s->SetValue(Variant(3.14159265));
  EXPECT_EQ(s->RawValue().VarType(), varDouble);
  // Code 4 rounds to single precision but stores a Double, so the value is the nearest float to
  // 3.14159265 and not the number assigned.
  EXPECT_EQ(s->RawValue().AsDouble(), 3.1415927410125732);
  TExVariable* str = vars.AddLocalVariable(u"str", 258);
  EXPECT_EQ(str->RawValue().VarType(), varUString);  // strings start empty, not Empty
}

TEST(ScriptValues, NamesAndHooks) {
  THtGetSetVarEvent onGet, onSet;
  TExVariables vars(&onGet, &onSet);
  // With true a missing variable is created; with false the result is null, as for "missing"
  // below.
  TExVariable* first = vars.GetVariable(u"TOTAL", true);
  vars.AddLocalVariable(u"total", 0);  // never found: GetVariable finds the first one
  EXPECT_EQ(vars.GetVariable(u"Total", false), first);
  EXPECT_EQ(vars.GetVariable(u"missing", false), nullptr);
  TExVariable* cyr = vars.GetVariable(u"\u0418\u041C\u042F", true);
  // Names ignore case beyond ASCII too: the Cyrillic capitals are found by their small letters.
  EXPECT_EQ(vars.GetVariable(u"\u0438\u043C\u044F", false), cyr);

  int gets = 0, sets = 0;
  // Handlers set after the variable was created are used: the variable points
  // at the owner's slots.
  onGet = [&](TExVariable&) { ++gets; };
  onSet = [&](TExVariable& v) {
    ++sets;
    // The set hook runs when the new value is already stored. It reads RawValue, which doesn't
    // call the get hook, so gets is still 1 at the end.
    EXPECT_EQ(v.RawValue().AsInteger(), 7);
  };
  first->SetValue(Variant(7));
  first->Value();
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(gets, 1);
  TExVariable* local = vars.AddLocalVariable(u"loc", 0);
  local->SetValue(Variant(7));
  local->Value();
  EXPECT_EQ(sets, 1);  // locals never call the program's hooks
  EXPECT_EQ(gets, 1);

  // Valid indexes run from 0 to Count() - 1, so Count() itself is already out of range.
  EXPECT_THROW(vars.Variables(vars.Count()), ERangeError);
  EXPECT_EQ(ErrorOf([&] { vars.Variables(-1); }), "Variable index out of bound");
}

TEST(ScriptValues, DataTypeNamesAndCodes) {
  // 0x2000 marks an array and the low part is the element type: 0x2003 is an array of 3, Integer,
  // and 0x2011 below is an array of 17, Byte.
  EXPECT_EQ(DataTypeName(0x2003), u"array of Integer");
  EXPECT_EQ(DataTypeName(16), u"ShotInt");
  EXPECT_EQ(DataTypeName(258), u"String");
  // An unknown code gives an empty name and no error.
  EXPECT_EQ(DataTypeName(99), u"");
  EXPECT_EQ(TypeCodeFromName(u"word"), 2);
  EXPECT_EQ(TypeCodeFromName(u"shortint"), 16);
  EXPECT_EQ(TypeCodeFromName(u"tbytes"), 0x2011);
  EXPECT_EQ(TypeCodeFromName(u"tstringlist"), 22);
  EXPECT_EQ(TypeCodeFromName(u""), 13);
  // The first argument is the target and the second the source: an Integer accepts a Byte.
  EXPECT_TRUE(IsTypeAssignable(3, 17));
  EXPECT_FALSE(IsTypeAssignable(5, 3));  // an integer source is not a float
  EXPECT_TRUE(IsTypeAssignable(258, 12));
  EXPECT_TRUE(IsTypeAssignable(0x2003, 0x2000));
  // Equal codes alone don't make two types assignable.
  EXPECT_FALSE(IsTypeAssignable(23, 23));
}

}  // namespace
}  // namespace ht

namespace fe {
// A small host class for the tests below: the registries need just its reflected class, while the
// handle test needs an instance that it can destroy.
struct TBox {
  int32_t Count = 0;
};
}  // namespace fe

HT_REFLECT_CLASS(fe::TBox, void) {
  c.Field(u"Count", &fe::TBox::Count);
}

namespace ht {
namespace {

using fe::TBox;

TEST(ScriptValues, ObjectValuesAreCheckedHandles) {
  auto box = std::make_unique<TBox>();
  // The variant holds a handle that is looked up on use. That is what lets the second half of the
  // test find out that the object is gone.
  const Variant v = ObjecttoVariant(box.get());
  EXPECT_EQ(v.VarType(), varObject);
  EXPECT_EQ(VariantToObject(v).Instance, box.get());
  EXPECT_TRUE(VariantIsObject(v));
  TExVariables vars;
  TExVariable* x = vars.AddLocalVariable(u"x", 0);
  x->SetValue(v);
  EXPECT_EQ(x->AsObject().As<TBox>(), box.get());

  // Once the object is gone its handle resolves to nothing.
  ScriptObjects::Forget(box.get());
  // Freed after Forget and not before, because reset() clears the pointer that Forget is given.
  box.reset();
  EXPECT_EQ(ErrorOf([&] { VariantToObject(v); }), "Object is nul");
  EXPECT_EQ(ErrorOf([&] { x->AsObject(); }), "Object x is null");
  // The OrNil form answers a dead handle with nil where VariantToObject throws.
  EXPECT_TRUE(VariantToObjectOrNil(v).IsNil());

  // Integers are never objects.
  x->SetValue(Variant(0));
  // 0 is reported as a null object, while any other integer, such as 12345, is reported as no
  // object at all.
  EXPECT_EQ(ErrorOf([&] { x->AsObject(); }), "Object x is null");
  x->SetValue(Variant(12345));
  EXPECT_EQ(ErrorOf([&] { x->AsObject(); }), "Object instance expected");
  x->SetValue(Variant(u"abc"));
  EXPECT_EQ(ErrorOf([&] { x->AsObject(); }), "Object instance expected");
  EXPECT_EQ(ErrorOf([] { VariantToObject(Variant(int64_t(1))); }), "Object instance expected");
  EXPECT_EQ(ErrorOf([] { VariantIsObject(Variant(1)); }), "Variant is not of object type");
  // An empty variant is simply not an object, but an integer makes VariantIsObject throw.
  EXPECT_FALSE(VariantIsObject(Variant()));
  EXPECT_TRUE(VariantToObjectOrNil(Variant::Null()).IsNil());
}

TEST(ScriptValues, Ranges) {
  const Variant r = MakeRangeVariant(1, 3);
  EXPECT_EQ(ScriptVarType(r), dtRange);
  // Read back through a copy, to check that both bounds travel with the variant.
  const Variant copy = r;
  int64_t lo = 0, hi = 0;
  RangeBounds(copy, lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 3);
}

// Registers a function with the given parameter type codes and returns a pointer to it; the list
// owns the function, so the pointer is good only as long as the list. With minCount left at -1
// every parameter is required.
TScriptFunc* AddFunc(THtProcList& list, const char16_t* name, std::vector<uint16_t> params,
                     int32_t minCount = -1) {
  auto f = std::make_unique<TScriptFunc>(true);
  f->SetName(name);
  f->ParamCount = int32_t(params.size());
  f->MinParamCount = minCount < 0 ? f->ParamCount : minCount;
  for (size_t i = 0; i < params.size(); ++i) f->Params[i].ParamType = params[i];
  return list.Add(std::move(f));
}

TEST(ScriptRegistries, FunctionsAndOverloads) {
  THtProcList list;
  TScriptFunc* trim = AddFunc(list, u"Trim", {258});
  EXPECT_EQ(list.FindProc(u"TRIM"), trim);
  EXPECT_EQ(list.FindProc(u"nope"), nullptr);
  TScriptFunc* byString = AddFunc(list, u"Max", {258, 258});
  TScriptFunc* byInt = AddFunc(list, u"max", {3, 3});
  // Two of the three parameters are required, so a call with two arguments can still match.
  TScriptFunc* byFloat = AddFunc(list, u"MAX", {5, 5, 5}, 2);
  const int32_t ints[] = {3, 3};
  const int32_t floats[] = {5, 5};
  const int32_t unknown[] = {0, 0};
  // The String version was registered first but doesn't accept integers, so the search goes on to
  // the Integer one.
  EXPECT_EQ(list.FindOverload(u"max", ints, 1), byInt);
  EXPECT_EQ(list.FindOverload(u"max", floats, 1), byFloat);
  // Code 0 stands for an argument of unknown type and fits every overload.
  EXPECT_EQ(list.FindOverload(u"max", unknown, 1), byString);  // first in registration order
  EXPECT_EQ(list.FindOverload(u"max", ints, 2), nullptr);
  EXPECT_EQ(list.Overloads(u"Max").size(), 3u);
  std::vector<TScriptFunc*> all;
  list.GetAll(all);
  // Trim and the three overloads: GetAll lists functions, not distinct names.
  EXPECT_EQ(all.size(), 4u);
}

TEST(ScriptRegistries, ConstantsAndClasses) {
  THtConstList consts;
  consts.AddConst(u"X", Variant(1));
  consts.AddConst(u"X", Variant(1));  // the same value: silent
  // Names ignore case, so "x" meets the "X" above. The message uses the spelling of the refused
  // call, and the first value stays.
  EXPECT_EQ(ErrorOf([&] { consts.AddConst(u"x", Variant(2)); }), "Constant x already registered");
  Variant v;
  EXPECT_TRUE(consts.FindConst(u"x", v));
  EXPECT_EQ(v.AsInteger(), 1);

  THtClassList classes;
  const ReflectClass* host = Reflect::ClassOf<TBox>();
  TScriptClass* box = classes.Add(std::make_unique<TScriptClass>(u"TBox", host));
  EXPECT_EQ(classes.FindClass(u"tbox"), box);
  EXPECT_EQ(classes.FindByClass(host), box);
  // A null class finds nothing.
  EXPECT_EQ(classes.FindByClass(nullptr), nullptr);
  auto m = std::make_unique<TScriptFunc>(true);
  m->SetName(u"Grow");
  box->Methods.Add(std::move(m));
  auto child = std::make_unique<TScriptClass>(u"TChild", nullptr);
  // Parent is a plain pointer to a class owned by the list, and FindMethod follows it upwards.
  // Passing false limits the search to the class itself.
  child->Parent = box;
  EXPECT_NE(child->FindMethod(u"GROW"), nullptr);
  EXPECT_EQ(child->FindMethod(u"grow", false), nullptr);
}

// Postfix items of free-standing expressions.
std::string Items(const std::string& text) {
  try {
    // An error becomes part of the returned text, so the Items and Errors tables can share this
    // helper.
    return StringToUtf8(TScriptExpression::CreateAndParse(Utf8ToString(text))->ItemsText());
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(ScriptExpressionParser, Items) {
  struct Case {
    const char* text;
    const char* items;
  };
  // Operands come first and each operator follows its operands. "not" binds tighter than "=", and
  // shl tighter than or and xor, which share a level and go from left to right. An array literal
  // becomes a call of _createarray with its element count, and an index becomes a member call. The
  // number after a slash is the count of arguments. The L marks a number kept as 64 bits, which
  // starts at 2147483647. Parsing ends without an error at tokens that can't continue an
  // expression, such as := or a semicolon.
  const Case cases[] = {
      {"a + b * c", "a b c eoMul eoPlus"},
      {"(a + b) * c", "a b eoPlus c eoMul"},
      {"a - b - c", "a b eoMinus c eoMinus"},
      {"not a = b", "a eoNot b eoEq"},
      {"-x * 2", "x eoUnarMinus 2 eoMul"},
      {"+x", "x"},
      {"x = -y", "x y eoUnarMinus eoEq"},
      {"x not in [1, 2]", "x 1 2 call:_createarray/2 eoNotIn"},
      {"5 in [1..3, 5]", "5 1 3 eoRange 5 call:_createarray/2 eoIn"},
      {"a and b and c", "a b eoAnd and? c eoAnd"},
      {"f()", "call:f/0"},
      {"f((a))", "a call:f/1"},
      {"f(a, b)", "a b call:f/2"},
      {"obj.items[0]", "obj 0 member:items/1"},
      {"obj.count", "obj member:count/0"},
      {"obj.Add(1, 2)", "obj 1 2 member:Add/2"},
      {"a.b.c", "a member:b/0 member:c/0"},
      {"s[2]", "s 2 member:[/1"},
      {"2147483646", "2147483646"},
      {"2147483647", "2147483647L"},
      {"(-2147483647)", "-2147483647L"},
      {"-2147483647", "2147483647L eoUnarMinus"},
      {"not not x", "x eoNot eoNot"},
      {"- -x", "x eoUnarMinus eoUnarMinus"},
      {"x is integer", "x 3 eoIs"},
      {"integer(x)", "x call:integer/1"},
      {"a shl 2 or b xor c", "a 2 eoShl b eoOr c eoXor"},
      {"x^", "x eoRef"},
      {"'It''s' + #65", "'It's' 'A' eoPlus"},
      {"1.5 / 2", "1.5 2 eoDiv"},
      {"a <= b", "a b eoLessEq"},
      {"a div b mod c", "a b eoDivInt c eoMod"},
      {"x index i", "x"},
      {"a := 1", "a"},
      {"f(a) ; b", "a call:f/1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Items(c.text), c.items) << c.text;
}

TEST(ScriptExpressionParser, Errors) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"f(a b)", "error: Operation expected but b found at line 1"},
      {"a 'x'", "error: Operation expected but 'x' found at line 1"},
      {"(a]", "error: ) expected at line 1"},
      {"[a)", "error: ] expected at line 1"},
      {"(a", "error: ) expected at line 1"},
      {"a < > b", "error: Expression expected at line 1"},
      {"a[1, 2]", "error: Multidimension arrays are not supported at line 1"},
      {"'a'^", "error: Variable expected at line 1"},
      {"^", "error: Item index out of range at line 1"},
      {"obj.", "error: Method name expected at line 1"},
      {"obj.(", "error: Method name expected at line 1"},
      {"(a) b", "error: ; expected at line 1"},
      {"\n\nx + for", "error: ; expected at line 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Items(c.text), c.error) << c.text;
}

TEST(ScriptExpressionParser, ConstantsClassesAndCounts) {
  THtScriptParser p(u"Limit + TBox.Create(1) + Trim('a', 'b')");
  p.fConstList.AddConst(u"Limit", Variant(10));
  p.FClassList.Add(std::make_unique<TScriptClass>(u"TBox", Reflect::ClassOf<TBox>()));
  auto trim = std::make_unique<TScriptFunc>(true);
  trim->SetName(u"Trim");
  // One parameter, required, against the two arguments in the text. The message gives both numbers
  // and then the declaration on a new line.
  trim->ParamCount = 1;
  trim->MinParamCount = 1;
  trim->Declaration = u"function Trim(S: string): string";
  p.ProcList.Add(std::move(trim));
  // ParseExpressionItems starts from the current token, so the first one has to be read
  // beforehand.
  p.Tokenizer->NextNonSpace();
  TScriptExpression e(&p);
  EXPECT_EQ(ErrorOf([&] { e.ParseExpressionItems(&p); }),
            "Parameter count mismatch for function Trim. Expected 1 found 2\r\n"
            "function Trim(S: string): string at line 1");

  THtScriptParser q(u"Limit + TBox.Create(1)");
  q.fConstList.AddConst(u"Limit", Variant(10));
  q.FClassList.Add(std::make_unique<TScriptClass>(u"TBox", Reflect::ClassOf<TBox>()));
  q.Tokenizer->NextNonSpace();
  TScriptExpression e2(&q);
  e2.ParseExpressionItems(&q);
  // The constant is replaced by its value, 10, and the class name takes an item of its own, shown
  // as xtNone. Create is therefore item 3, counted from 0.
  EXPECT_EQ(e2.ItemsText(), u"10 xtNone 1 member:Create/1 eoPlus");
  EXPECT_EQ(e2.Items(3).ScriptClass->Name(), u"TBox");
  EXPECT_THROW(e2.Items(99), ERangeError);
}

TEST(ScriptExpressionParser, RequiredDeclarations) {
  THtScriptParser p(u"y + 1");
  // Without this option an unknown name is accepted as a variable, which the Items table relies
  // on.
  p.fOptions.include(soRequireVarDeclaration);
  p.Tokenizer->NextNonSpace();
  TScriptExpression e(&p);
  EXPECT_EQ(ErrorOf([&] { e.ParseExpressionItems(&p); }), "Variable 'y' not declared at line 1");
}

TEST(ScriptExpressionParser, StopsAtEnclosingBracket) {
  THtScriptParser p(u"a + 1) then");
  p.Tokenizer->NextNonSpace();
  TScriptExpression e(&p);
  e.ParseExpressionItems(&p);
  EXPECT_EQ(e.ItemsText(), u"a 1 eoPlus");
  // The unmatched bracket stays the current token, for whoever opened it to read.
  EXPECT_EQ(p.Tokenizer->Token.TokenType, ttCloseBr);
  // The end is the position of the last character that belongs to the expression, the 1 at
  // position 5.
  EXPECT_EQ(e.ScriptEnd, 5);
}

TEST(ScriptExpressionParser, DeepNestingIsNotACrash) {
  // A parser that used a C++ call for each level would risk running out of stack at 100000
  // brackets; the missing closing brackets and the long chain of prefix operators below must hold
  // up too.
  std::string deep(100000, '(');
  deep += "1";
  deep += std::string(100000, ')');
  EXPECT_EQ(Items(deep), "1");
  EXPECT_EQ(Items(std::string(50000, '(')), "error: ) expected at line 1");
  std::string prefixes;
  for (int i = 0; i < 10000; ++i) prefixes += "not ";
  // Only the first 8 characters are compared, as the full text repeats eoNot 10000 times.
  EXPECT_EQ(Items(prefixes + "x").substr(0, 8), "x eoNot ");
}

}  // namespace
}  // namespace ht
