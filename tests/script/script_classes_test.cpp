// Library classes (containers, INI files, archives, file helpers), script classes
// registered by hand, conversions and document queries, asynchronous calls.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/system/main_thread.h"
#include "css/cascade.h"
#include "css/styled_node.h"
#include "script/script_classes.h"
#include "script/script_debugger.h"
#include "script/script_expression.h"
#include "script/script_files.h"
#include "script/script_host.h"
#include "script/script_parser.h"
#include "script/script_xml.h"
#include "script_test_util.h"
#include "test_util.h"

namespace sc {
// A plain C++ class with no script knowledge: RegisterGrid exposes it through lambdas. ByIndex and
// ByName return differently worded text, so a result tells which of the two default properties was
// chosen.
class TGrid {
 public:
  ht::String ByIndex(int32_t i) const { return u"row" + ht::IntToStr(i); }
  ht::String ByName(const ht::String& s) const { return u"col " + s; }
  int32_t Width = 3;
};
class TBase {};
}  // namespace sc

// The bodies are empty because no field is published by reflection. The classes need just a
// reflected type here, which RegisterGrid looks up with Reflect::ClassOf.
HT_REFLECT_CLASS(sc::TGrid, void) {}
HT_REFLECT_CLASS(sc::TBase, void) {}

namespace ht {
namespace {

// Runs a program and returns what it wrote, with separate WriteLn calls parted by "|". An
// exception does not escape: its message is added as a last part after "error: ", so a case can
// check the output made before the failure too.
std::string RunScript(const std::string& text, bool restricted = false) {
  THtScriptParser p(Utf8ToString(text));
  // Set before Run, since the profile decides which classes and routines the program may use.
  p.Restricted = restricted;
  const auto out = httest::CollectWriteLn(p);
  try {
    p.Run();
  } catch (const std::exception& e) {
    std::string m = e.what();
    // The position is cut off so that expectations don't depend on the layout of the script text.
    // A message without " at line" stays whole, because find then returns npos and substr takes
    // everything.
    return *out + (out->empty() ? "" : "|") + "error: " + m.substr(0, m.find(" at line"));
  }
  return *out;
}

TEST(ScriptClasses, Containers) {
  struct Case {
    const char* text;
    const char* out;
  };
  // WriteLn joins its arguments without spaces, so the digits run together. In the TList case the
  // list goes from 2.5, 1, x to 1, x, 2.5 after Move(0, 2); then Count 3, IndexOf 1, Remove 0 and
  // Count 2 give 3102. In the first TBits case setting bit 3 grows Size to 4, reading bit 100
  // gives False without an error, and the first clear bit is 1.
  const Case cases[] = {
      {"b := TBits.Create; b[3] := true; b.Bits[0] := true; "
       "WriteLn(b.Size, b[3], b[1], b[100], b.OpenBit);",
       "4TrueFalseFalse1"},
      {"b := TBits.Create; b[-1] := true;", "error: Bits index out of range"},
      {"l := TList.Create; l.Add(1); l.Add('x'); l.Insert(0, 2.5); l.Move(0, 2);"
       "for v in l do WriteLn(v); WriteLn(l.Count, l.IndexOf('x'), l.Remove(1), l.Count);",
       "1|x|2.5|3102"},
      {"l := TList.Create; WriteLn(l.First);", "error: List index out of bounds (0)"},
      {"l := TObjectList.Create; s := TStringList.Create; l.Add(s); l[0].Add('a'); "
       "WriteLn(l[0].Count, l.OwnsObjects);",
       "1True"},
      {"s := TObjectStack.Create; s.Push(1); s.Push(2); WriteLn(s.Pop, s.Peek, s.Count, "
       "s.AtLeast(2));",
       "211False"},
      {"q := TObjectQueue.Create; q.Push(1); q.Push(2); WriteLn(q.Pop, q.Pop); q.Pop;",
       "12|error: Queue is empty"},
      {"s := TObjectStack.Create; s.Peek;", "error: Stack is empty"},
      {"c := TCollection.Create(nil); c.Add.DisplayName := 'a'; c.Add.DisplayName := 'b';"
       "c[1].Index := 0; for x in c do WriteLn(x.DisplayName, x.ID, x.Index);"
       "i := c[0]; c.Delete(0); WriteLn(c.Count, Assigned(c.FindItemID(0)));",
       "b10|a01|1True"},
      // An item freed with its collection leaves a dead handle, not a dangling one.
      {"c := TCollection.Create(nil); i := c.Add; c.Free; WriteLn(i.ID);", "error: Object is nul"},
      {"o := TComponent.Create(nil); k := TComponent.Create(o); k.Name := 'kid'; "
       "WriteLn(o.ComponentCount, o.FindComponent('KID').Name, k.Owner.ComponentCount); k.Free;"
       "WriteLn(o.ComponentCount);",
       "1kid1|0"},
      {"o := TComponent.Create(TStringList.Create);",
       "error: Cannot cast TStringList to TComponent when calling Create"},
      {"s := TStringList.Create; s.Values['a'] := '1'; s.Values['B'] := '2'; s.Values['a'] := '';"
       "WriteLn(s.Values['b'], s.Names[0], s.IndexOfName('b'), s.Count);",
       "2B01"},
      {"s := TStrings.Create; s.CommaText := 'x, \"y z\",,w'; WriteLn(s.Count, s[1], '|', "
       "s.CommaText); s.Delimiter := ';'; s.DelimitedText := 'p;\"q;r\"'; WriteLn(s[1]);",
       "4y z|x,\"y z\",,w|q;r"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunScript(c.text), c.out) << c.text;
}

TEST(ScriptClasses, ConversionsAndHelpers) {
  struct Case {
    const char* expr;
    const char* value;
  };
  // Several rows add two results to check both at once. WeekOf gives 1 for 1 January 2024 and 53
  // for 3 January 2021, which still belongs to the last week of 2020, so 54. DaysInYear gives 366
  // and MonthsBetween 2, not 3, as the 91 days fall just short of three average months, so 368.
  // Split keeps the empty piece between the comma and the space: 4 pieces plus the last index 3
  // make 7.
  const Case cases[] = {
      // UTF-8 bytes as an 8-bit string read through the ANSI page (1251), and back.
      {"UTF8Encode('é')", "\xd0\x93\xc2\xa9"},
      {"Length(UTF8Encode('Привет'))", "12"},
      {"UTF8Decode(UTF8Encode('Привет, €'))", "Привет, €"},
      {"TPath.GetExtension('/a/b.txt') + TPath.GetFileNameWithoutExtension('/a/b.txt')", ".txtb"},
      {"TPath.Combine('a', 'b') + ' ' + TPath.ChangeExtension('x.a', 'pdf')", "a/b x.pdf"},
      {"WeekOf(EncodeDate(2024, 1, 1)) + WeekOf(EncodeDate(2021, 1, 3))", "54"},
      {"FormatDateTime('yyyy-mm-dd hh:nn:ss', EndOfTheMonth(EncodeDate(2024, 2, 10)))",
       "2024-02-29 23:59:59"},
      {"FormatDateTime('yyyy-mm-dd', StartOfTheWeek(EncodeDate(2024, 3, 7)))", "2024-03-04"},
      {"DaysInYear(EncodeDate(2024, 5, 5)) + MonthsBetween(EncodeDate(2024, 1, 1), "
       "EncodeDate(2024, 4, 1))",
       "368"},
      {"FloatToStrF(1234.5, ffFixed, 15, 2)", "1234.50"},
      {"StrToBool('true') and not StrToBool('0')", "True"},
      {"AnsiQuotedStr('a\"b')", "\"a\"\"b\""},
      {"HTMLEncode('<a>')", "&lt;a&gt;"},
      {"Length(SplitString('a,b;c', ',;'))", "3"},
      {"StringtoBytes('AB')[1] + Length(Base64DecodetoBytes('AAEC'))", "69"},
      {"ssCtrl", "2"},
      {"MaxCurrency > 9e14", "True"},
      // Helpers of simple values (positions from 0).
      {"'Hello, World'.Substring(7) + 'Hello'.Substring(1, 2)", "Worldel"},
      {"'x'.PadLeft(3, '0') + 'abc'.Remove(1, 1) + 'ac'.Insert(1, 'b')", "00xacabc"},
      {"Length('a, b c'.Split([',', ' '])) + 'abca'.LastIndexOf('a')", "7"},
      {"(255).ToHexString(4) + ' ' + IntToStr(' 42 '.ToInteger + 1)", "00FF 43"},
      {"FormatDateTime('yyyy-mm-dd hh:nn', StrToDateFmt('05.03.2024 10:11:12'))",
       "2024-03-05 10:11"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunScript("WriteLn(" + std::string(c.expr) + ");"), c.value) << c.expr;
  // A word that is no boolean raises an error instead of counting as False.
  EXPECT_EQ(RunScript("x := StrToBool('maybe');"), "error: 'maybe' is not a valid boolean value");
  // Routines that take any number of arguments, called with none (a fuzz finding).
  for (const char* text : {"x := StrIn;", "x := Decode;", "x := 'abc'.Contains;"})
    EXPECT_EQ(RunScript(text).substr(0, 13), "error: Not en") << text;
}

// ReleaseObject takes the list away from its program, so it must survive the parser's destructor
// at the end of the inner block. From then on the test owns it and has to delete it.
TEST(ScriptClasses, ReleasedObjectsOutliveTheirProgram) {
  ReflectObject kept;
  {
    THtScriptParser p(u"L := TStringList.Create; L.Add('a'); K := ReleaseObject(L);");
    p.Run();
    kept = p.GetObj(u"K");
    // Checked while the parser still exists, because ownership is what decides whether its
    // destructor frees the list.
    EXPECT_FALSE(p.OwnsObject(kept));
  }
  TScriptStringList* list = kept.As<TScriptStringList>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Get(0), u"a");
  // Forget comes before delete, while the pointer is still valid, so that no script handle goes on
  // referring to freed memory.
  ScriptObjects::Forget(list);
  delete list;
}

// Looks at the declarations of a built-in class without running a program. The last argument
// filters by the start of the name in any case: "ind" finds IndexOf and IndexOfName, and "coun"
// finds just the property Count.
TEST(ScriptClasses, HostMembersInDeclarations) {
  TScriptClass* list = GetScriptGlobal()->FindScriptClass(u"TStringList");
  ASSERT_NE(list, nullptr);
  std::vector<String> decls;
  list->GetDeclarations(decls, false, u"ind");
  ASSERT_EQ(decls.size(), 2u);
  EXPECT_EQ(decls[0], u"function IndexOf(S: string): Integer");
  EXPECT_EQ(decls[1], u"function IndexOfName(Name: string): Integer");
  decls.clear();
  list->GetDeclarations(decls, false, u"coun");
  ASSERT_EQ(decls.size(), 1u);
  EXPECT_EQ(decls[0], u"property Count: Integer");
}

TEST(ScriptClasses, ObjectToXml) {
  // The attribute is asked for as COUNT and still found, and the one added string makes it 1.
  EXPECT_EQ(RunScript("s := TStringList.Create; s.Add('a'); x := ObjecttoXML(s); "
                      "WriteLn(x.GetAttribute('COUNT'), x.Tag);"),
            "1Object");
  // Into a given node: the node stays its tree's (no second owner).
  EXPECT_EQ(RunScript("s := TStringList.Create; r := THtXMLNode.Create('<r><n/></r>'); "
                      "ObjecttoXML(s, false, r.GetNode(0), false); r.free; WriteLn('ok');"),
            "ok");
}

TEST(ScriptClasses, FilesForTrustedPrograms) {
  // The folder is emptied first because later steps count the text files in it and expect
  // escape.txt to be absent.
  const std::filesystem::path dir = std::filesystem::path(httest::TempDir()) / "script_files";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string d = dir.string();
  // The second TIniFile opens the same path while the first still exists, so the writes have to be
  // visible without freeing the first. Sections and keys match in any case but keep the spelling
  // of their first write: 'main' adds to Main, and the list reads Main,Other. The integer 5 plus 1
  // prints as 6, and after DeleteKey only Name is left.
  EXPECT_EQ(
      RunScript("ini := TIniFile.Create('" + d +
                "/a.ini'); ini.WriteString('Main', 'Name', 'x');"
                "ini.WriteInteger('main', 'n', 5); ini.WriteBool('Other', 'on', true);"
                "ini2 := TIniFile.Create('" +
                d +
                "/a.ini'); L := TStringList.Create;"
                "ini2.ReadSections(L); WriteLn(L.CommaText, ini2.ReadString('MAIN', 'name', '?'),"
                "ini2.ReadInteger('main', 'N', 0) + 1, ini2.ReadBool('other', 'on', false),"
                "ini2.ReadString('main', 'none', 'dflt'), ini2.ValueExists('main', 'n'));"
                "ini2.DeleteKey('main', 'n'); ini2.ReadSection('main', L); WriteLn(L.CommaText);"),
      "Main,Otherx6TruedfltTrue|Name");
  // A key with an equals sign is refused because the line a=b=x would read back as key a with the
  // value b=x.
  EXPECT_EQ(
      RunScript("ini := TIniFile.Create('" + d + "/a.ini'); ini.WriteString('s', 'a=b', 'x');"),
      "error: Invalid INI entry: s.a=b");
  // GetSize counts bytes, not characters: é takes two in UTF-8, so the six characters of héllo!
  // give 7. The final 1 is the single .txt file in the folder.
  EXPECT_EQ(RunScript("TFile.WriteAllText('" + d + "/t.txt', 'héllo'); TFile.AppendAllText('" + d +
                      "/t.txt', '!'); WriteLn(TFile.ReadAllText('" + d +
                      "/t.txt'), TFile.Exists('" + d + "/t.txt'), TFile.GetSize('" + d +
                      "/t.txt'), Length(TDirectory.GetFiles('" + d + "', '*.txt')));"),
            "héllo!True71");
  // An archive written, read back and extracted.
  EXPECT_EQ(RunScript("z := TZipFile.Create; z.Open('" + d +
                      "/a.zip', zmWrite); z.AddText('d/x.txt', "
                      "'hello hello hello hello'); z.Add('" +
                      d +
                      "/t.txt'); z.Close;"
                      "z.Open('" +
                      d +
                      "/a.zip', zmRead); WriteLn(z.FileCount, z.FileName[1], "
                      "z.ReadText('d/x.txt'), TZipFile.IsValid('" +
                      d +
                      "/a.zip'));"
                      "z.ExtractAll('" +
                      d +
                      "/out'); z.Close;"
                      "WriteLn(TFile.ReadAllText('" +
                      d + "/out/d/x.txt'));"),
            "2t.txthello hello hello helloTrue|hello hello hello hello");
  // An entry that would leave the folder is refused.
  TScriptZipFile z;
  // The entry name is accepted when the archive is written; the refusal has to come from
  // ExtractAll. Building the file in C++ also leaves z at hand for the damaged copies below.
  z.Open(Utf8ToString(d + "/evil.zip"), TScriptZipFile::zmWrite);
  z.AddText(u"../escape.txt", u"x");
  z.Close();
  EXPECT_EQ(RunScript("z := TZipFile.Create; z.Open('" + d + "/evil.zip', zmRead); z.ExtractAll('" +
                      d + "/out2');"),
            "error: Invalid file name in archive: ../escape.txt");
  // The target was out2 inside dir, so a followed "../" would have put the file right here.
  EXPECT_FALSE(std::filesystem::exists(dir / "escape.txt"));
  // Damaged archives are reported, never read past their ends.
  TScriptZipFile bad;
  // The bytes are taken after Close, when the archive's end record has been written. Dropping the
  // last 3 bytes cuts into that record. It ends with a four-byte directory offset and a two-byte
  // comment length, so size - 6 is the lowest byte of the offset.
  std::string bytes = z.ArchiveBytes();
  EXPECT_THROW(bad.OpenBytes(bytes.substr(0, bytes.size() - 3)), Exception);
  bytes[bytes.size() - 6] = '\x7f';  // central directory offset beyond the data
  EXPECT_THROW(bad.OpenBytes(bytes), Exception);
  // For a file that is no archive IsValid answers false and does not throw, unlike OpenBytes.
  EXPECT_FALSE(TScriptZipFile::IsValid(Utf8ToString(d + "/a.ini")));
}

// The same kinds of calls as above, run in the restricted profile. The error names the class where
// the whole class is closed, and the method where just that member is, as with GetTempPath of
// TPath or SaveToFile of TStringList.
TEST(ScriptClasses, RestrictedProfileClasses) {
  const std::string d = httest::TempDir();
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"x := TIniFile.Create('" + d + "/r.ini');", "TIniFile"},
      {"x := TFile.ReadAllText('/etc/hostname');", "TFile"},
      {"x := TDirectory.GetFiles('/');", "TDirectory"},
      {"x := TZipFile.Create;", "TZipFile"},
      {"x := THtInetClient.Create;", "THtInetClient"},
      {"x := TPath.GetTempPath;", "GetTempPath"},
      {"x := TStringList.Create; x.SaveToFile('" + d + "/r.txt');", "SaveToFile"},
      {"MkDir('" + d + "/r');", "MkDir"},
  };
  // The whole message is compared, so a case cannot pass because of some other failure, such as a
  // file that does not exist.
  for (const Case& c : cases)
    EXPECT_EQ(RunScript(c.text, true),
              std::string("error: ") + c.error + " is not available to documents")
        << c.text;
  // Path text helpers stay open.
  EXPECT_EQ(RunScript("WriteLn(TPath.GetFileName('/a/b.txt'));", true), "b.txt");
}

// TBase with Kind(x: integer); TGrid (a TBase) with the default properties Rows
// (integer index) and Cols (string index), Width (read/write), Area (read-only)
// and Kind(s, t: string).
void RegisterGrid(THtScriptParser& p, TScriptClass*& base, TScriptClass*& grid) {
  // Both script classes are handed back through the reference parameters, so that a test can query
  // them directly. They are registered with this one parser, so each new parser needs its own
  // call.
  base = p.RegisterHostClass(Reflect::ClassOf<sc::TBase>(), u"TBase");
  grid = p.RegisterHostClass(Reflect::ClassOf<sc::TGrid>(), u"TGrid");
  // The inheritance exists just between the script classes: in C++ sc::TGrid does not derive from
  // sc::TBase. Without this link the grid would not list the parent's Kind.
  grid->Parent = base;
  // The nullptr stands where a setter would be, which makes the property read-only. The index type
  // and the final true make it a default property, so g[2] works without naming Rows. Cols does
  // the same for string indexes, and the type of the index decides between them.
  RegisterProperty<sc::TGrid>(
      p, grid, u"Rows", u"string", [](sc::TGrid& g, int32_t i) { return g.ByIndex(i); }, nullptr,
      u"integer", true);
  RegisterProperty<sc::TGrid>(
      p, grid, u"Cols", u"string", [](sc::TGrid& g, String s) { return g.ByName(s); }, nullptr,
      u"string", true);
  // This is the one property here with a setter. It writes through the reference, so the script
  // changes the caller's own object.
  RegisterProperty<sc::TGrid>(
      p, grid, u"Width", u"integer", [](sc::TGrid& g) { return g.Width; },
      [](sc::TGrid& g, int32_t w) { g.Width = w; });
  RegisterProperty<sc::TGrid>(p, grid, u"Area", u"integer",
                              [](sc::TGrid& g) { return g.Width * g.Width; });
  // The parent's Kind takes one integer and the grid's takes two strings. They share no argument
  // list, so a lookup with one integer shows whether the search goes on to the parent.
  RegisterMethod<sc::TBase>(p, base, u"Kind(x: integer): string",
                            [](sc::TBase&, int32_t) { return String(u"base"); });
  RegisterMethod<sc::TGrid>(p, grid, u"Kind(s: string; t: string): string",
                            [](sc::TGrid&, String, String) { return String(u"grid"); });
}

TEST(ScriptClasses, HandRegisteredMembers) {
  // Declared before the parsers, so the object outlives both programs that hold a handle to it.
  sc::TGrid g;
  TScriptClass *base = nullptr, *grid = nullptr;
  {
    // The default property by the index's type; read-only and writable properties.
    THtScriptParser p(u"a := g[2] + ' ' + g['b'] + ' ' + g.Rows(1); g.Width := 5; w := g.Area;");
    // The classes and the variable g have to be known before Run, as the program text uses them
    // without declaring them.
    RegisterGrid(p, base, grid);
    p.SetObj(u"g", &g);
    p.Run();
    EXPECT_EQ(p.GetVar(u"a").AsString(), u"row2 col b row1");
    EXPECT_EQ(g.Width, 5);
    EXPECT_EQ(p.GetVar(u"w").AsInteger(), 25);
  }
  // Area has no setter, so the assignment must fail. The classes are registered anew for this
  // parser, and the checks below use the pointers filled by this second call.
  THtScriptParser p(u"g.Area := 2;");
  RegisterGrid(p, base, grid);
  p.SetObj(u"g", &g);
  EXPECT_THROW(p.Run(), Exception);
  ASSERT_NE(grid->FindDefaultProperty(3), nullptr);
  // The argument is the type code of an index. Codes 3 and 17 lead to Rows, which takes an
  // integer, and 258 to Cols, which takes a string.
  EXPECT_EQ(grid->FindDefaultProperty(3)->Name, u"Rows");
  EXPECT_EQ(grid->FindDefaultProperty(17)->Name, u"Rows");  // Byte
  EXPECT_EQ(grid->FindDefaultProperty(258)->Name, u"Cols");
  EXPECT_TRUE(grid->HasMethod(u"KIND"));
  EXPECT_TRUE(grid->HasMethod(u"rows__set") == false);
  EXPECT_TRUE(grid->RegisterField(u"Depth", u"integer")->IsField);
  // Registering a field under a name already in use hands back the existing property, whose
  // IsField is false. The new name Depth gives a real field.
  EXPECT_FALSE(grid->RegisterField(u"Width", u"string")->IsField);  // the property stays
  // A name declared in the class hides the parent's overloads, even when none fits.
  const int32_t oneInt[] = {3};
  EXPECT_EQ(grid->FindMethod(u"Kind", std::span<const int32_t>(oneInt)), nullptr);
  EXPECT_NE(base->FindMethod(u"Kind", std::span<const int32_t>(oneInt)), nullptr);
  // Declarations for the editor: setters never, filter by prefix in any case.
  std::vector<String> decls;
  // A property is listed twice, once as its getter function and once as a property, so the prefix
  // yields two entries for Width alone.
  grid->GetDeclarations(decls, false, u"wI");
  ASSERT_EQ(decls.size(), 2u);
  EXPECT_EQ(decls[0], u"function Width: integer");
  EXPECT_EQ(decls[1], u"property Width: integer");
  decls.clear();
  grid->GetDeclarations(decls, false, u"");
  for (const String& s : decls) EXPECT_EQ(s.find(u"__set"), String::npos) << StringToUtf8(s);
  EXPECT_NE(std::find(decls.begin(), decls.end(), u"function Kind(x: integer): string"),
            decls.end());  // the parent's too
  // g lives on the stack, so its script handle is dropped before the object goes out of scope.
  ScriptObjects::Forget(&g);
}

TEST(ScriptClasses, JQueryOnADocument) {
  TStyledHTMLNode doc;
  doc.Parse(u"<ul><li class=a>one</li><li class=b>two</li><li class=a>three</li></ul>");
  CalcTreeStyles(&doc, nullptr);
  // $ is tried in three forms: a selector over the whole document finds the two items of class a,
  // a node from a list wraps just that node, and a second argument limits the search to the inside
  // of a node. L[1] is the item "three", which contains no li, so inner is 0.
  THtScriptParser p(
      u"L := $('li.a'); s := ''; for n in L do s := s + n.TextContent + ';';"
      u"c := L.Count; one := $(L[0]).Count; inner := $('li', L[1]).Count;");
  // The program's $ searches the variable named document, so it has to be set before Run.
  p.SetObj(u"document", static_cast<THtNode*>(&doc));
  p.Run();
  EXPECT_EQ(p.GetVar(u"s").AsString(), u"one;three;");
  EXPECT_EQ(p.GetVar(u"c").AsInteger(), 2);
  EXPECT_EQ(p.GetVar(u"one").AsInteger(), 1);
  EXPECT_EQ(p.GetVar(u"inner").AsInteger(), 0);
  ScriptObjects::Forget(&doc);
}

// Runs the main thread's queue until cond holds (or two seconds pass).
template <class F>
bool PumpUntil(F cond) {
  // The steady clock keeps the limit right even if the system time is changed during the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!cond()) {
    // The time is checked after cond, so a condition that has come true is reported as success
    // even past the limit.
    if (std::chrono::steady_clock::now() > end) return false;
    MainThread::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(ScriptClasses, AsyncAndTimers) {
  // The queue is bound to the thread that runs this test, since the same thread calls Pump below
  // and the callbacks are run from there.
  MainThread::SetMainThreadId(std::this_thread::get_id());
  // Async calls the first function with the given arguments and passes these and the result on to
  // the second. W(1, 2) returns 1 + 2 + 2 = 5, so D logs D125;. W1(7) returns 11, so D1 logs
  // D1:711;. An array is spread over the parameters, and a single value is passed as it is.
  THtScriptParser p(
      u"var log: string;\n"
      u"function W(a, b): integer; begin Result := a + b + 2; end;\n"
      u"procedure D(a, b, r); begin log := log + 'D' + IntToStr(a) + IntToStr(b) + IntToStr(r) + "
      u"';'; end;\n"
      u"function W0(a); begin end;\n"
      u"function W1(a): integer; begin Result := a + 4; end;\n"
      u"procedure D1(a, r); begin log := log + 'D1:' + IntToStr(a) + IntToStr(r) + ';'; end;\n"
      u"procedure F; begin log := log + 'F;'; end;\n"
      u"procedure G; begin log := log + 'G;'; end;\n"
      u"log := ''; Async(@W, @D, [1, 2]); Async(@W0, @D1, 7); Async(@W1, @D1, 7);\n"
      u"SetTimeout(@F, 30); SetTimeout(@F, 10);\n"
      u"t := SetTimeout(@G, 5000); ClearInterval(t);");
  p.Run();
  EXPECT_TRUE(PumpUntil([&] {
    const String log = p.GetVar(u"log").AsString();
    return log.find(u"D125;") != String::npos && log.find(u"F;") != String::npos &&
           log.find(u"D1:") != String::npos;
  })) << StringToUtf8(p.GetVar(u"log").AsString());
  // The longer of the two F delays is 30 ms. This extra wait gives a timer that should have been
  // replaced the time to fire, so a second F; would show up in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  MainThread::Pump();
  const String log = p.GetVar(u"log").AsString();
  // W0 gave nothing, so only the second Async with D1 calls it (it also replaced the first);
  // two timers with F call it once; the cleared G never runs.
  EXPECT_EQ(std::count(log.begin(), log.end(), u';'), 3) << StringToUtf8(log);
  EXPECT_NE(log.find(u"D1:711;"), String::npos);
  EXPECT_EQ(log.find(u"G;"), String::npos);
  // Live calls are limited; calls that a newer one replaced do not count.
  {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "procedure P" + std::to_string(i) + "; begin end;\n";
    // Three rounds over the same 200 procedures make 600 calls but leave 200 live. The last loop
    // adds 100 new procedures and has to hit the limit on the way to 300. If replaced calls were
    // counted, the error could come before ok is set.
    for (int k = 0; k < 3; ++k)  // replaced calls do not count
      for (int i = 0; i < 200; ++i) text += "SetTimeout(@P" + std::to_string(i) + ", 10000);\n";
    text += "ok := 1;\n";
    for (int i = 200; i < 300; ++i) text += "SetTimeout(@P" + std::to_string(i) + ", 10000);\n";
    THtScriptParser q(Utf8ToString(text));
    try {
      q.Run();
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().substr(0, 27), u"Too many asynchronous calls");
    }
    // Shows that the repeated rounds passed and that the error came from the last loop.
    EXPECT_EQ(q.GetVar(u"ok").AsInteger(), 1);
  }
  // The program q is gone by now. Pumping once more shows that nothing left in the queue calls
  // into it.
  MainThread::Pump();
  // A program destroyed while a timer waits: the wait ends, nothing is called.
  {
    // The parser is destroyed at the end of this block, long before the delay of 10000 ms has
    // passed.
    THtScriptParser q(u"procedure F; begin x := 1; end;\nSetTimeout(@F, 10000);");
    q.Run();
  }
  MainThread::Pump();
}

TEST(ScriptClasses, CommaAfterAClosedCallIsAnError) {
  // A fuzz finding: "," after a call that the operators had already closed.
  static const char raw[] =
      "t\xff\xff\xff"
      "5TMyL\xde\xde\xde\xd6\xde\xde\xde\xde\xde\xde\xde\xde\xde\xde\xde\xde\xde"
      "\xde\xde\xde(* c *),/funcTion \x00\x00\x00\x19TFone\n";
  // The length is given because the text contains zero bytes: a string built from the pointer
  // alone would end at the first of them. The 1 taken off is the literal's closing zero.
  const std::string bytes(raw, sizeof raw - 1);
  const String text = Utf8ToString(bytes);
  THtScriptParser parser(text);
  TScriptTokenizer& tk = *parser.Tokenizer;
  // Loads the first token, which the expression parser expects to find already read.
  tk.NextNonSpace();
  std::vector<String> errors;
  // The limit of 100 rounds turns a reader that makes no progress into a failed check instead of
  // an endless loop.
  for (int guard = 0; !tk.Empty && guard < 100; ++guard) {
    try {
      TScriptExpression e(&parser);
      e.ParseExpressionItems(&parser);
    } catch (const Exception& e) {
      errors.push_back(e.Message());
    }
    // One token is skipped after every attempt, failed or not, so that the next one does not start
    // at the token that stopped this one.
    if (!tk.Empty) tk.NextNonSpace();
  }
  // The expression ends at the comma with the parser's error (no crash, no hang),
  // and the reader goes on to the next statement.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), u"Error in expression at line 1");
}

}  // namespace
}  // namespace ht

namespace dbg {
// Sample object for the visualizers, with one field for each kind of display: a number, a text
// that has to be escaped, a flag shown as a checkbox, and a colour held as a plain number.
struct TPanel {
  int32_t Count = 7;
  ht::String Caption = u"<hi>";
  bool Visible = true;
  uint32_t Color = 255;  // red in blue-green-red order
};
}  // namespace dbg

HT_REFLECT_CLASS(dbg::TPanel, void) {
  // The order of these calls is the order of the rows in the table that the Visualizers test
  // expects.
  c.Field(u"Count", &dbg::TPanel::Count);
  c.Field(u"Caption", &dbg::TPanel::Caption);
  c.Field(u"Visible", &dbg::TPanel::Visible);
  c.Field(u"Color", &dbg::TPanel::Color);
}

namespace ht {
namespace {

// Writes the events into one string, so that a single comparison checks both which events came and
// in what order.
class TTestDebugger : public THtSilentScriptDebugger {
 public:
  std::string Events;
  void OnRun(THtScriptParser*) override { Events += "run;"; }
  void OnStop(THtScriptParser*) override { Events += "stop;"; }
  void OnException(THtScriptParser*, const Exception&) override { Events += "exception;"; }
  // An error pauses the script; this debugger lets it go on at once.
  void ProcessMessages(THtScriptParser* p) override { p->Continue(); }
  // The message type is logged as its number; console.info arrives as 2.
  void OnConsoleLog(THtScriptParser*, uint8_t type, const String& s) override {
    Events += std::to_string(type) + ":" + StringToUtf8(s) + ";";
  }
};

TEST(ScriptDebugger, BreakpointsAndLineAttributes) {
  THtScriptParser p(
      u"x := 1;\n"
      u"// a comment\n"
      u"while x < 3 do begin\n"
      u"  x := x + 1;\n"
      u"  if x > 5 then\n"
      u"    break;\n"
      u"end;\n");
  // Parsing alone is enough, as the marks that tell which lines hold code are there before the
  // program runs.
  p.Parse();
  THtScriptUnit& u = *p.MainUnit;
  u.ToggleBreakpoint(0);
  u.ToggleBreakpoint(0);
  EXPECT_EQ(u.BreakpointCount(), 0);
  u.ToggleBreakpoint(1);  // a comment holds no code
  u.ToggleBreakpoint(5);  // the line's last mark is break
  EXPECT_EQ(u.BreakpointCount(), 0);
  ASSERT_NE(u.AddBreakPoint(3, 2, u"x = 2"), nullptr);
  // A line holds one breakpoint at most: a second one is refused with nullptr, and the first keeps
  // its condition x = 2.
  EXPECT_EQ(u.AddBreakPoint(3, 0, u""), nullptr);
  const std::vector<uint8_t> lines = u.GetLinesAttributes();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], 1);
  EXPECT_EQ(lines[1], 0);
  EXPECT_EQ(lines[3], 3);
  EXPECT_EQ(lines[5], 16);
  EXPECT_EQ(u.GetBreakpoint(0)->Condition, u"x = 2");
  EXPECT_EQ(u.GetBreakpoint(0)->ScriptUnitName, u"Program");
  EXPECT_EQ(u.GetBreakpoint(1), nullptr);
  // The unit is found in any case: its name is Program, as checked above.
  p.RemoveBreakpoint(u"program", 3);
  EXPECT_EQ(u.BreakpointCount(), 0);
  EXPECT_EQ(u.GetLine(3), u"  x := x + 1;");
}

TEST(ScriptDebugger, EventsAndConsoleReachTheDebugger) {
  TTestDebugger d;
  {
    THtScriptParser p(u"console.info('hi');");
    // Attached to this one parser, while the second block reaches the debugger through the default
    // shared by all parsers.
    p.InstanceDebugger = &d;
    p.Run();
  }
  {
    // Set before the parser is created. The default is cleared again below because d is a local
    // object and must not stay registered after this test.
    THtScriptDebugger::SetDefault(&d);
    THtScriptParser p(u"x := 1 div 0;");
    EXPECT_THROW(p.Run(), Exception);
    THtScriptDebugger::SetDefault(nullptr);
  }
  // A failed run still ends with a stop, which comes after the exception. The error also reaches
  // the caller of Run, although the debugger let the script go on.
  EXPECT_EQ(d.Events, "run;2:hi;stop;run;exception;stop;");
}

TEST(ScriptDebugger, Visualizers) {
  THtScriptParser p(
      u"L := TStringList.Create; for i := 0 to 29 do L.Add('s' + IntToStr(i)); n := 5; t := "
      u"'<b>';");
  p.Run();
  TExVariable* list = p.FindVariable(u"L", false);
  THtScriptDebuggerVisualizer* v = GetVariableVisualizer(&p, *list);
  ASSERT_NE(v, nullptr);
  // The list holds 30 strings, but a long value is shown in part: starting from 0 the text ends
  // with item 20.
  const String html = v->GetVariableValue(*list, 0);
  EXPECT_TRUE(html.starts_with(u"<span style=\"color: blue\">0 </span>s0<br><span"));
  EXPECT_NE(html.find(u">20 </span>s20<br>"), String::npos);
  EXPECT_EQ(html.find(u"s21"), String::npos);
  // A plain integer has no visualizer of its own, and nullptr tells the caller so.
  EXPECT_EQ(GetVariableVisualizer(&p, *p.FindVariable(u"n", false)), nullptr);
  THtScriptDebuggerVisualizer base;
  // The base class shows the name and the value, with the value escaped so that markup in a string
  // appears as text.
  EXPECT_EQ(base.GetVariableValue(*p.FindVariable(u"t", false), 0), u"<b>t</b>: &lt;b&gt;");

  EXPECT_EQ(THtScriptDebuggerColorVisualizer::ColorHtml(255).substr(0, 50),
            u"<span style=\"display: inline-block; vertical-align");
  // The number is stored in blue-green-red order, so 255 has just the low byte, red, set. It is
  // written the other way round, as ff0000.
  EXPECT_TRUE(THtScriptDebuggerColorVisualizer::ColorHtml(255).ends_with(u"</span> $ff0000"));

  dbg::TPanel panel;
  // Works on the reflected object alone, with no parser. Color appears as 255 because its field is
  // a bare uint32_t, with nothing to mark it as a colour.
  const String table = THtScriptDebuggerObjectVisualizer::ObjectHtml(Reflect::ObjectOf(&panel), 0);
  EXPECT_EQ(table,
            u"<table><tr><td class=\"name\">Count</td><td>7</td></tr>"
            u"<tr><td class=\"name\">Caption</td><td>&lt;hi&gt;</td></tr>"
            u"<tr><td class=\"name\">Visible</td><td><input type=\"checkbox\" readonly  checked "
            u"</input></td></tr>"
            u"<tr><td class=\"name\">Color</td><td>255</td></tr></table>");
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// Parses one expression and writes it as JavaScript. A text in assign makes it the target of an
// assignment: the value becomes the last argument, so obj.items(1) with v gives obj.items(1, v).
String Js(StringView text, StringView assign = {}) {
  auto e = TScriptExpression::CreateAndParse(text);
  return e->AsJScript({}, assign);
}

TEST(ScriptJavaScript, Expressions) {
  struct Case {
    const char16_t* text;
    const char16_t* js;
  };
  // Names are written in lower case, because scripts ignore case and JavaScript does not, and a
  // reserved word gets an x in front: New becomes xnew. JavaScript division keeps the fraction, so
  // div cuts it off with |0, inside brackets that hold it together in a larger expression.
  const Case cases[] = {
      {u"a + b * c", u"a + b * c"},
      {u"(a + b) * c", u"(a + b) * c"},
      {u"x div 2", u"(x / 2|0)"},
      {u"x mod 2", u"x%2"},
      {u"not (a = b)", u"!(a == b)"},
      {u"a <> b", u"a !== b"},
      {u"-x", u" -x"},
      {u"Total + New", u"total + xnew"},
      {u"'a\\b\"c'", u"'a\\\\b\\\"c'"},
      {u"2.5", u"2.5"},
      {u"[1, 2, 3]", u"[1, 2, 3]"},
      {u"f(1, g(2))", u"f(1, g(2))"},
      {u"a or b and c", u"a || b && c"},
      {u"a[2]", u"a[2]"},
      // A right operand of equal priority keeps its brackets; a left one needs none.
      {u"a - (b - c)", u"a - (b - c)"},
      {u"a - b - c", u"a - b - c"},
      {u"(a - b) - c", u"a - b - c"},
      {u"a / (b / c)", u"a / (b / c)"},
      {u"a = (b = c)", u"a == (b == c)"},
      // Quotes and line breaks are escaped inside the single-quoted literal.
      {u"'It''s'", u"'It\\'s'"},
      {u"'a' + #13#10 + 'b'", u"'a' + '\\r\\n' + 'b'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Js(c.text), c.js) << StringToUtf8(c.text);
  EXPECT_EQ(Js(u"obj.items(1)", u"v"), u"obj.items(1, v)");
  // AsString shows the parsed form, where the operator follows its operands.
  EXPECT_EQ(TScriptExpression::CreateAndParse(u"1 + 2")->AsString(), u"1 2 eoPlus ");
  try {
    Js(u"x^");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Pointer reference is not supported in JS");
  }
  // The decimal point whatever the process's separator.
  const FormatSettings saved = DefaultFormatSettings();
  // A comma as separator would turn 2.5 into two arguments in JavaScript. The settings belong to
  // the whole process, so they are put back afterwards for the tests that follow.
  FormatSettings comma = saved;
  comma.DecimalSeparator = u',';
  SetDefaultFormatSettings(comma);
  EXPECT_EQ(Js(u"2.5"), u"2.5");
  SetDefaultFormatSettings(saved);
}

TEST(ScriptJavaScript, FunctionsAndPrograms) {
  THtScriptParser p(
      u"function add(a, b: integer): integer;\nbegin\n  Result := a + b;\nend;\n"
      u"procedure hello;\nvar n: integer = 3; t: string = 'x';\nbegin\n  exit;\nend;\n"
      u"x := add(1, 2);\n");
  // Registered before Parse, so that the program knows the function when it is written out and its
  // absence from the result means something.
  RegisterFunc(p, u"host(a: integer): integer", [](int32_t a) { return a; });
  p.Parse();
  TScriptFunc* add = p.FindFunction(u"add");
  ASSERT_NE(add, nullptr);
  // Script functions return through Result, so the JavaScript declares a variable for it and
  // returns it at the end. With true just the body is written, without the function line and
  // braces.
  EXPECT_EQ(add->AsJScript(false),
            u"function add(a, b){\r\n  var result;\r\n  result = a + b;\r\n  return result;\r\n}");
  EXPECT_EQ(add->AsJScript(true), u"var result;\r\n  result = a + b;\r\n  return result;\r\n");
  // A procedure gets no result variable, exit becomes a bare return, and initial values stay with
  // their variables while the types are dropped.
  EXPECT_EQ(p.FindFunction(u"hello")->AsJScript(false),
            u"function hello(){\r\n  var n = 3;\r\n  var t = 'x';\r\n  return ;\r\n}");
  const String js = p.AsJScript();
  EXPECT_EQ(js.find(u"host"), String::npos);  // host functions are never written
  EXPECT_TRUE(js.ends_with(u"}\r\n\r\nx = add(1, 2);\r\n")) << StringToUtf8(js);
  // The loop runs over values, not indexes, hence "of" and not "in" in the JavaScript.
  THtScriptParser f(u"for x in [1, 2] do y := x;");
  f.Parse();
  EXPECT_EQ(f.AsJScript(), u"for (var x of [1, 2]) {\r\n  y = x;\r\n};\r\n");
  THtScriptParser q(u"x := 1; if x > 0 then y := 2 else y := 3;");
  q.Parse();
  EXPECT_EQ(q.AsJScript(),
            u"x = 1;\r\nif (x > 0) { \r\n  y = 2;\r\n} else {\r\n  y = 3;\r\n};\r\n");
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST(ScriptClasses, ProgramsBuildPrograms) {
  // The outer script creates, runs and questions an inner one. x is 42, f(4) gives 5, and Evaluate
  // sees the variables left by the run, so x + 1 gives 43. In the last case each program gets its
  // own source through SetVar, because a new program does not see its creator's variables.
  EXPECT_EQ(RunScript("p := THtScriptParser.Create('function f(a): integer; begin Result := a + 1; "
                      "end; x := 6 * 7;'); p.Run; WriteLn(p.GetVar('x'), ' ', "
                      "p.RunFunction('f', [4]), ' ', p.Evaluate('x + 1'));"),
            "42 5 43");
  // The new program runs in its creator's profile.
  EXPECT_EQ(
      RunScript("p := THtScriptParser.Create('y := FileExists(''/etc/hostname'');'); p.Run;", true),
      "error: FileExists is not available to documents");
  // A program that keeps building itself ends with an error, not a stack overflow.
  EXPECT_EQ(RunScript("s := 'p := THtScriptParser.Create(s); p.SetVar(''s'', s); p.Run;'; "
                      "p := THtScriptParser.Create(s); p.SetVar('s', s); p.Run;"),
            "error: Too deep nesting of script programs");
}

}  // namespace
}  // namespace ht
