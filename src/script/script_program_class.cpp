// THtScriptParser as a script class: a script builds and runs another program.
//
//   p := THtScriptParser.Create('x := 6 * 7;'); p.Run; WriteLn(p.GetVar('x'));
//
// Members: Run, Evaluate(Expression), SetVar(Name, Value), GetVar(Name),
// RunFunction(Name, Params: array), Halt. The new program takes its creator's
// profile (restricted or not, allowed names, native calls, evaluation budget) and
// belongs to the creator; programs nest at most kMaxNestedPrograms deep.
#include "script/script_host.h"
#include "script/script_library.h"
#include "script/script_parser.h"

HT_REFLECT_CLASS_DECL(ht::THtScriptParser, void);

namespace ht {

namespace {

constexpr int32_t kMaxNestedPrograms = 16;
// Counts the guarded calls in progress on this thread, not the programs that exist. Creating a
// program or using SetVar, GetVar or Halt leaves it alone.
thread_local int32_t nestedRuns = 0;

// Held by the three members that run code. The constructor throws before it counts, and a
// constructor that throws gets no destructor call, so the count stays balanced: the sixteenth call
// in progress still passes, the seventeenth raises.
struct NestedRun {
  NestedRun() {
    if (nestedRuns >= kMaxNestedPrograms)
      throw EHtScriptException(u"Too deep nesting of script programs");
    ++nestedRuns;
  }
  ~NestedRun() { --nestedRuns; }
  NestedRun(const NestedRun&) = delete;
  NestedRun& operator=(const NestedRun&) = delete;
};

}  // namespace

}  // namespace ht

HT_REFLECT_DEFINE(ht::THtScriptParser) {
  using P = ht::THtScriptParser;
  c.Method(u"Run", [](P& p) {
    ht::NestedRun guard;
    p.Run();
  });
  c.Method(u"Evaluate",
           [](P& p, ht::String e) {
             ht::NestedRun guard;
             return p.Evaluate(e);
           },
           {u"Expression"});
  c.Method(u"SetVar", [](P& p, ht::String n, ht::Variant v) { p.SetVar(n, v); },
           {u"Name", u"Value"});
  c.Method(u"GetVar", [](P& p, ht::String n) { return p.GetVar(n); }, {u"Name"});
  c.Method(u"RunFunction",
           [](P& p, ht::String n, ht::Variant params) {
             ht::NestedRun guard;
             std::vector<ht::Variant> args;
             // An array is spread, one argument per element; any other value becomes the single
             // argument, and an empty or null one means no arguments. To pass null itself, a
             // script has to wrap it in an array.
             if (params.IsArray())
               args.assign(params.ArrayItems().begin(), params.ArrayItems().end());
             else if (!params.IsEmptyOrNull())
               args.push_back(params);
             return p.RunFunction(n, std::move(args));
           },
           {u"Name", u"Params"});
  c.Method(u"Halt", [](P& p) { p.Halt(); });
}

namespace ht {

void RegisterProgramClass(THtScriptGlobal* g) {
  TScriptClass* cls = g->RegisterHostClass(Reflect::ClassOf<THtScriptParser>(), u"THtScriptParser");
  auto create = std::make_unique<TScriptFunc>(false);
  create->SetName(u"Create");
  create->ParamCount = create->MinParamCount = 1;
  create->ResultType = dtObject;
  create->ResultClass = cls;
  create->IsConstructor = true;
  create->OwnerClass = cls;
  create->Declaration = u"constructor Create(Script: hstring)";
  create->MagicFunc = [](THtScriptParser* creator, TScriptStack& s, int32_t top, int32_t n,
                         Variant& res) {
    // top is the index of the last argument, so the first lies n - 1 below it: top 5 with n 2
    // gives 4. The sum is done in 64 bits, and the bounds are checked before the stack is read.
    const int64_t at = int64_t(top) - n + 1;
    if (n < 1 || at < 0 || at >= int64_t(s.size()) || !s[size_t(at)])
      creator->RaiseScriptError(u"Parameter count mismatch for function Create");
    auto program = std::make_unique<THtScriptParser>(VarToStr(s[size_t(at)]->Value()));
    // The profile is set before the script can get hold of the program, so none of its code runs
    // without these limits. The values are copied: a later change to the creator does not reach
    // programs it already made.
    program->Restricted = creator->Restricted;
    program->AllowedNames = creator->AllowedNames;
    program->AllowNativeCalls = creator->AllowNativeCalls;
    program->SetLimits(creator->Limits());
    program->OnConsoleLog = creator->OnConsoleLog;
    program->OnGetUnit = creator->OnGetUnit;
    // Taken while the unique_ptr still holds the program, because release() empties it. From
    // CreateObject on, the creator owns the program, and res only has to name it.
    const ReflectObject obj = Reflect::ObjectOf(program.get());
    creator->CreateObject(ReflectOwned(program.release(), obj.Class));
    res = ObjecttoVariant(obj);
  };
  cls->Methods.Add(std::move(create));
}

}  // namespace ht
