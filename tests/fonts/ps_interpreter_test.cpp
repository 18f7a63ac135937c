// The PostScript interpreter: programs and the stacks they leave, the failures and
// their messages, and the limits that hold for programs from outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/path.h"
#include "fonts/ps_interpreter.h"
#include "test_util.h"

namespace {

using ht::TPSItemKind;

// Feeds PostScript source to ht::TPSProcessor and checks what comes back as text. Stack runs a
// program and renders the values left over through Word; Error runs the same path and returns the
// exception's message instead, so both tables need just a source and a string per row. The later
// tests use the processor, its values and its dictionary directly, for what a single program run
// can't show: repeated runs, procedures started from C++, exception classes and the rules for
// redefining a key.
ht::TBytes B(const std::string& s) {
  return ht::TBytes(s.begin(), s.end());
}

// A value as a short word: numbers, /names, (strings), --operators--, [arrays], {procs}.
std::string Word(const ht::TPSStackItem& v) {
  switch (v.Kind) {
    case TPSItemKind::pkNumber:
      return httest::U8(v.AsString());
    case TPSItemKind::pkString:
      return "(" + httest::U8(v.AsString()) + ")";
    case TPSItemKind::pkName:
      return "/" + httest::U8(v.GetName());
    case TPSItemKind::pkOperator:
      return "--" + httest::U8(v.GetName()) + "--";
    case TPSItemKind::pkArray:
    case TPSItemKind::pkProc: {
      std::string s = v.Kind == TPSItemKind::pkArray ? "[" : "{";
      // Arrays made by the array operator keep their elements in a TPSArray object, while literal
      // arrays and procedures are read through GetItem. Word calls itself for each element, so a
      // value that contains itself would recurse without end; programs that build such cycles must
      // pop them before they finish.
      if (auto* a = dynamic_cast<ht::TPSArray*>(v.Object))
        for (size_t i = 0; i < a->Elements.size(); ++i) s += (i ? " " : "") + Word(a->Elements[i]);
      else
        for (int32_t i = 0; i < v.GetCount(); ++i) s += (i ? " " : "") + Word(v.GetItem(i));
      return s + (v.Kind == TPSItemKind::pkArray ? "]" : "}");
    }
    case TPSItemKind::pkDict:
      return "-dict-";
    case TPSItemKind::pkMark:
      return "-mark-";
    default:
      return "?";
  }
}

// The stack a program leaves, bottom first, words separated by spaces.
std::string Stack(const std::string& src) {
  ht::TPSProcessor p(B(src));
  p.Execute();
  std::string s;
  for (int32_t i = 0; i < p.Stack.Count; ++i) s += (i ? " " : "") + Word(p.Stack.Items()[i]);
  return s;
}

// Returns an empty string when the program runs through, so a row whose failure no longer occurs
// shows up as a mismatch with its message. Catching ht::Exception covers the more specific classes
// as well, since they derive from it.
std::string Error(const std::string& src) {
  try {
    Stack(src);
  } catch (const ht::Exception& e) {
    return e.what();
  }
  return "";
}

TEST(PSInterpreter, Programs) {
  // Some rows pin rules that are easy to break. A roll count wraps: "3 4 roll" on 1 2 3 acts like
  // "3 1 roll" and gives 3 1 2. A for loop with step 0 makes no pass at all. cvi rounds halves to
  // even, so 1.5 and 2.5 both give 2. Booleans are the names /true and /false, and "not" on a
  // number flips its bits, turning 5 into -6.
  const struct {
    const char* src;
    const char* stack;
  } cases[] = {
      {"", ""},
      {"[1 2 add]", "[1 2 --add--]"},
      {"{1 2 add}", "{1 2 --add--}"},
      {"3 2 1 3 1 roll", "1 3 2"},
      {"3 2 1 3 -1 roll", "2 1 3"},
      {"1 2 3 3 4 roll", "3 1 2"},
      {"1 2 0 1 roll", "1 2"},
      {"1 2 2 copy", "1 2 1 2"},
      {"1 2 0 copy", "1 2"},
      {"(a) (b) copy", "(a) (b) ()"},
      {"5 dup 1 add", "5 6"},
      {"/x 5 def x", ""},
      {"/p {2 mul} def 3 p", "6"},
      {"true {1} if", "1"},
      {"false {1} if", ""},
      {"false {1} {2} ifelse", "2"},
      {"true {1} {2} ifelse", "1"},
      {"0 1 3 {} for", "0 1 2 3"},
      {"3 -1 1 {} for", "3 2 1"},
      {"0 0 3 {} for", ""},
      {"0 2 5 {} for", "0 2 4"},
      {"1 2 exch", "2 1"},
      {"1 2 3 2 index", "1 2 3 1"},
      {"7 2 sub 3 mul", "15"},
      {"1.5 cvi 2.5 cvi (3.7) cvi (12.25) cvr", "2 2 4 12.25"},
      {"/true not /x not 5 not", "/false /true -6"},
      {"12 cvlit 1.25 cvn (ab) cvn", "/12 /1.25 /ab"},
      {"3 array dup 1 7 put dup 1 get", "[0 7 0] 7"},
      {"[4 5 6] 2 get (AB) 1 get", "6 66"},
      {"2 dict dup /k 9 put /k get", "9"},
      {"2 dict dup /k 9 put /k known 2 dict /k known", "/true /false"},
      {"1 mark 2 3 cleartomark", "1"},
      {"StandardEncoding", "/WinAnsiEncoding"},
      {"/F 1 dict definefont pop /F findfont", "-dict-"},
      {"3 dict begin /a 1 def currentdict /a get end", "1"},
      {"{1 2} exec add", "3"},
      {"1 cvx readonly executeonly noaccess", "1"},
      {"/x 5 def /x 6 def x", ""},
      {"systemdict /x 5 put systemdict /x get", "5"},
      {"1 0 obj 2 R endobj << >> stream endstream null", "1 0 2"},
      {"/a [1 2] def /a {3} def a", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(Stack(c.src), c.stack);
  }
}

TEST(PSInterpreter, Failures) {
  // Messages are compared as whole strings, so rewording one in the interpreter breaks its row.
  // The last rows each aim at a different limit. The 60000-element arrays are popped at once and
  // still run into the memory limit. In the final row 9000 values fit on the stack, and each of
  // the 100001 passes makes roll move all of them, about 900 million moves, so the cost comes from
  // the values moved rather than from the number of operators.
  const struct {
    const char* src;
    const char* message;
  } cases[] = {
      {"]", "Array end without start"},
      {"}", "Proc end witjout start"},
      {"{ ]", "Array end without start"},
      {"foo", "Unknown command foo"},
      {"pop", "Pop from empty PS stack"},
      {"5 exec", "Execution of non-proc"},
      {"/F findfont", "Font F not found in FontDict"},
      {"5 1 get", "Get from incorrect type"},
      {"(a) not", "Not on inorrect type"},
      {"/a cvi", "CVI on incorrect type"},
      {"{} cvr", "CVI on incorrect type"},
      {"5 (a) copy", "copy: item types mismatch"},
      {"5 begin", "Invalid class typecast"},
      {"5 /k known", "Invalid class typecast"},
      {"1 2 3 roll", "PS stack index out of bounds"},
      {"1 2 copy", "PS stack index out of bounds"},
      {"1 -1 copy", "PS stack index out of bounds"},
      {"1 2 index", "PS stack index out of bounds"},
      {"1 add", "PS stack index out of bounds"},
      {"1 exch", "PS stack index out of bounds"},
      {"[1 2] 2 get", "PS index out of range"},
      {"(ab) -1 get", "PS index out of range"},
      {"3 array -1 get", "PS index out of range"},
      {"3 array 100000 get", "PS index out of range"},
      {"3 array 100000 7 put", "PS index out of range"},
      {"-1 array", "PS size out of range"},
      {"1000000 string", "PS size out of range"},
      {"1 dict /k get", "Key k not found in dict"},
      {"end end", "PS dictionary stack underflow"},
      {"0 1 200 { pop 1 dict begin } for", "PS dictionary stack overflow"},
      {"0 1 20000 {} for", "PS stack overflow"},
      {"/p { p } def p", "PS procedure nesting too deep"},
      {"0 1 20000000 { pop } for", "PS execution limit exceeded"},
      {"0 1 1000 { pop 60000 array pop } for", "PS memory limit exceeded"},
      // Work in proportion to the values moved counts against the same limit.
      {"0 1 8999 {} for 0 1 100000 { pop 9000 1 roll } for", "PS execution limit exceeded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(Error(c.src), c.message);
  }
}

TEST(PSInterpreter, ExceptionClasses) {
  // Names the class that was thrown. The handler for ht::Exception has to stay last, because as
  // the base class it would otherwise take the exceptions meant for the others.
  auto kind = [](const std::string& src) -> std::string {
    try {
      Stack(src);
    } catch (const ht::EHtFontException&) {
      return "font";
    } catch (const ht::EPSException&) {
      return "ps";
    } catch (const ht::EInvalidCast&) {
      return "cast";
    } catch (const ht::Exception&) {
      return "general";
    }
    return "";
  };
  EXPECT_EQ(kind("pop"), "font");
  EXPECT_EQ(kind("foo"), "ps");
  EXPECT_EQ(kind("5 begin"), "cast");
  EXPECT_EQ(kind("5 (a) copy"), "general");
}

TEST(PSInterpreter, PutBuildsCyclesAndLiteralsStayUnchanged) {
  // An array holding itself, a dictionary holding itself: freed with the processor.
  // (A name defined as a value pushes nothing: only elements run, so values are
  // fetched with get.)
  EXPECT_EQ(Stack("1 array dup 0 2 index put 0 get 0 get 0 get pop 1"), "1");
  EXPECT_EQ(Stack("1 dict dup /me 2 index put /me get /me get pop 2"), "2");
  // put on a literal array or string changes nothing.
  EXPECT_EQ(Stack("[1 2] dup 0 9 put 0 get (ab) dup 0 65 put 0 get"), "1 97");
}

TEST(PSInterpreter, RunsAgainAndProceduresFromOutside) {
  ht::TPSProcessor p(B("{ 2 mul } 5"));
  p.Execute();
  p.Execute();  // each run starts at the first byte
  // Execute doesn't clear the stack: each run adds the procedure and the 5, which makes four
  // values after two runs.
  ASSERT_EQ(p.Stack.Count, 4);
  // Copied before ClearStack, since a reference into Items() would point at a slot that no longer
  // holds the procedure.
  const ht::TPSStackItem proc = p.Stack.Items()[0];
  p.ClearStack();
  p.Stack.PushNumber(21);
  // The procedure works on the processor's current stack: it finds the 21 pushed above and leaves
  // 42 in its place.
  p.ExecuteProc(proc);
  ASSERT_EQ(p.Stack.Count, 1);
  EXPECT_EQ(p.Stack.Pop().GetNumber(), 42);
  // A value without elements does nothing.
  p.ExecuteProc(ht::TPSStackItem());
  EXPECT_EQ(p.Stack.Count, 0);
  // From outside, a procedure runs at most 100,000 items.
  ht::TPSProcessor q(B("{ 0 1 1000000 { pop } for }"));
  // This run just pushes the outer procedure. The loop inside it starts with ExecuteProc, so the
  // limit that is hit belongs to that call.
  q.Execute();
  const ht::TPSStackItem loop = q.Stack.Pop();
  try {
    q.ExecuteProc(loop);
    FAIL();
  } catch (const ht::EPSException& e) {
    EXPECT_STREQ(e.what(), "PS execution limit exceeded");
  }
}

TEST(PSInterpreter, ValueOperations) {
  ht::TPSStackItem v(TPSItemKind::pkProc);
  ht::TPSToken t;
  t.Kind = ht::TPSTokenKind::ptNumber;
  t.Number = 2.5;
  v.AddToken(t);
  t.Kind = ht::TPSTokenKind::ptOperator;
  t.Text = u"add";
  v.AddToken(t);
  t.Kind = ht::TPSTokenKind::ptHexString;
  t.Data = {65, 66};
  v.AddToken(t);
  t.Kind = ht::TPSTokenKind::ptDictBegin;
  // A token that carries no value still takes a slot, as an item of kind pkNumber, so the indexes
  // of the items match the order of the tokens.
  v.AddToken(t);
  ASSERT_EQ(v.GetCount(), 4);
  EXPECT_EQ(v.GetItem(0).GetNumber(), 2.5);
  EXPECT_EQ(v.GetItem(1).GetKind(), TPSItemKind::pkOperator);
  EXPECT_EQ(httest::U8(v.GetItem(2).AsString()), "AB");
  EXPECT_EQ(v.GetItem(3).GetKind(), TPSItemKind::pkNumber);
  EXPECT_THROW(v.GetItem(4), ht::EPSException);
  EXPECT_THROW(v.GetItem(-1), ht::EPSException);
  // The valid indexes are 0 to 3; SetItem at the count raises instead of appending.
  EXPECT_THROW(v.SetItem(4, v), ht::EPSException);
  ht::TPSStackItem n;
  n.SetNumber(1.23456);
  EXPECT_EQ(httest::U8(n.AsString()), "1.2346");
  n.SetNumber(2.5);
  // AsInteger rounds halves to the even neighbour on both sides of zero: 2.5 gives 2 and -3.5
  // gives -4.
  EXPECT_EQ(n.AsInteger(), 2);
  n.SetNumber(-3.5);
  EXPECT_EQ(n.AsInteger(), -4);
}

TEST(PSInterpreter, DefineKeepsTheStoredValueAndItsKind) {
  ht::TPSDictionary d;
  ht::TPSStackItem five;
  five.SetNumber(5);
  EXPECT_TRUE(d.Define(u"x", five));
  ht::TPSStackItem name(TPSItemKind::pkName);
  name.SetName(u"n");
  // Define returns true for a new key and false for one that exists. In the second case the entry
  // keeps its kind and its number, here pkNumber and 5, but takes over the name of the new value,
  // which is why GetName gives "n" below.
  EXPECT_FALSE(d.Define(u"x", name));
  ht::TPSStackItem* v = nullptr;
  ASSERT_TRUE(d.Find(u"x", v));
  EXPECT_EQ(v->GetKind(), TPSItemKind::pkNumber);
  EXPECT_EQ(v->GetNumber(), 5);
  EXPECT_EQ(httest::U8(v->GetName()), "n");
  EXPECT_EQ(d.GetNumber(u"x", 0), 5);
  // The second argument is the result for an absent key; GetItem reports the same case with a null
  // pointer.
  EXPECT_EQ(d.GetNumber(u"y", 7), 7);
  EXPECT_EQ(d.GetItem(u"y"), nullptr);
  EXPECT_EQ(d.GetEntry(u"x")->GlyphIndex, -1);
}

}  // namespace
