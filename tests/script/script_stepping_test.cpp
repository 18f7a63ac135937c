// Debugger stepping driven by a test debugger: each pause is recorded with its
// line, and the debugger's next scripted action (a step, a continue, an evaluation)
// runs while it processes its messages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/system/main_thread.h"
#include "core/xml_json/xml_node.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script_test_util.h"
#include "test_util.h"

namespace ht {
namespace {

// Drives the script parser through pauses and checks what it reports, comparing one text log of
// events with an expected string. The parser calls the debugger back on a pause or an exception,
// which appends to the log; ProcessMessages then takes the next queued action, and that action
// resumes the script by stepping, continuing or halting. Actions must therefore be queued before
// the script reaches the pause they answer. The log sits behind a mutex because a pause can also
// come from a background script function while the main thread reads it.
class TStepDebugger : public THtSilentScriptDebugger {
 public:
  using Action = std::function<void(THtScriptParser&)>;
  std::deque<Action> Actions;  // one per pause; none left: continue

  void OnPause(THtScriptParser* p) override {
    std::lock_guard g(lock_);
    events_ += "pause " + std::to_string(p->CurrentLine()) + ";";
  }
  // Cuts the message before " at line", so expected texts carry no position. If that part is
  // absent, find gives npos and substr keeps the whole message.
  void OnException(THtScriptParser*, const Exception& e) override {
    std::lock_guard g(lock_);
    const std::string m = StringToUtf8(e.Message());
    events_ += "exception " + m.substr(0, m.find(" at line")) + ";";
  }
  void ProcessMessages(THtScriptParser* p) override {
    // With the queue empty the script is continued at once, so a test need not script its later
    // pauses.
    if (Actions.empty()) {
      p->Continue();
      return;
    }
    // The action is taken off the queue before it runs, so a further pause finds the next one at
    // the front.
    Action a = std::move(Actions.front());
    Actions.pop_front();
    a(*p);
  }
  void Note(const std::string& s) {
    std::lock_guard g(lock_);
    events_ += s + ";";
  }
  std::string Events() {
    std::lock_guard g(lock_);
    return events_;
  }


 private:
  std::mutex lock_;
  std::string events_;
};

// Line numbers are zero-based, and breakpoints and events use them. The loop adds the squares of 1
// to 6, so a full run prints 91. The global n = 100 differs from every value of the parameter n,
// which shows whose scope a watched n came from.
const char16_t* const kProgram =
    u"function Sq(n: integer): integer;\n"  // 0
    u"begin\n"                              // 1
    u"  Result := n * n;\n"                 // 2
    u"end;\n"                               // 3
    u"s := 0; n := 100;\n"                  // 4
    u"for i := 1 to 6 do begin\n"           // 5
    u"  s := s + Sq(i);\n"                  // 6
    u"  t := i;\n"                          // 7
    u"end;\n"                               // 8
    u"WriteLn(s);\n";                       // 9

std::string Var(THtScriptParser& p, const char16_t* name) {
  TExVariable* v = p.GetDebugVariable(name);
  return v ? StringToUtf8(VarToStr(v->RawValue())) : "none";
}

// The debugger is declared before the parser, so it is destroyed after the parser that points to
// it; out needs p to be built already.
struct Session {
  TStepDebugger d;
  THtScriptParser p{kProgram};
  std::shared_ptr<const std::string> out = httest::CollectWriteLn(p);
  Session() {
    MainThread::SetMainThreadId(std::this_thread::get_id());
    p.InstanceDebugger = &d;
    p.Parse();
  }
  // Adds an action that notes "name=value" of a variable, then does next.
  void Then(std::function<void(THtScriptParser&)> next, const char16_t* watch = nullptr) {
    // The lambda keeps this, so the Session must stay in place while its actions are queued. The
    // watched value is noted before next resumes the script.
    d.Actions.push_back([this, next, watch](THtScriptParser& q) {
      if (watch) d.Note(StringToUtf8(watch) + "=" + Var(q, watch));
      next(q);
    });
  }
};

TEST(ScriptStepping, StepsPausesAndBreakpoints) {
  using P = THtScriptParser&;
  struct Case {
    const char* name;
    std::function<void(Session&)> setup;
    const char* events;
  };
  const Case cases[] = {
      {"without steps or breakpoints nothing pauses", [](Session&) {}, ""},
      {"RuntoFirstLine pauses before the first expression",
       [](Session& s) { s.p.RuntoFirstLine(); }, "pause 4;"},
      {"PassCount 3 pauses on the third arrival",
       [](Session& s) {
         // Arrivals with i = 1 and 2 are passed over and i = 3 pauses. The count does not start
         // again: i = 4, 5 and 6 pause too, with no action left to note i.
         ASSERT_NE(s.p.AddBreakPoint(u"program", 6, 3, u""), nullptr);
         s.Then([](P q) { q.Continue(); }, u"i");
       },
       "pause 6;i=3;pause 6;pause 6;pause 6;"},
      {"a condition pauses only when true and its evaluation never pauses",
       [](Session& s) {
         s.p.AddBreakPoint(u"Program", 7, 0, u"i = 5");
         s.Then([](P q) { q.Continue(); }, u"i");
       },
       "pause 7;i=5;"},
      {"StepOver across a call stops at the caller's next expression",
       [](Session& s) {
         s.p.AddBreakPoint(u"Program", 6, 0, u"i = 2");
         s.Then([](P q) { q.StepOver(); });
         s.Then([](P q) { q.StepOver(); }, u"i");
         s.Then([](P q) { q.Continue(); }, u"i");
       },
       "pause 6;pause 7;i=2;pause 6;i=3;"},
      {"TraceInto stops inside the callee; RunUntilReturn after the return",
       [](Session& s) {
         s.p.AddBreakPoint(u"Program", 6, 0, u"i = 2");
         s.Then([](P q) { q.TraceInto(); });
         s.Then(
             [&s](P q) {
               s.d.Note("eval " + StringToUtf8(VarToStr(q.Evaluate(u"n * 10"))));
               q.RunUntilReturn();
             },
             u"n");
         s.Then([](P q) { q.Continue(); }, u"n");
       },
       "pause 6;pause 2;n=2;eval 20;pause 6;n=100;"},
      {"sdmDisabled never stops",
       [](Session& s) {
         s.p.AddBreakPoint(u"Program", 6, 0, u"");
         s.p.SetDebuggerMode(sdmDisabled);
         s.p.RuntoFirstLine();
       },
       ""},
      {"a condition that raises pauses and is reported",
       [](Session& s) {
         s.p.AddBreakPoint(u"Program", 7, 0, u"i = Nope(1)");
         s.Then([](P q) {
           // Removes the breakpoint, as its condition would raise again on each later pass of the
           // loop.
           q.ToggleBreakpoint(u"program", 7);
           q.Continue();
         });
       },
       "exception Function Nope not found;pause 7;"},
      {"Halt while paused resumes and stops",
       [](Session& s) {
         s.p.AddBreakPoint(u"Program", 7, 0, u"");
         s.Then([](P q) { q.Halt(); }, u"i");
       },
       "pause 7;i=1;"},
  };
  for (const Case& c : cases) {
    Session s;
    c.setup(s);
    s.p.Run();
    EXPECT_EQ(s.d.Events(), c.events) << c.name;
    EXPECT_FALSE(s.p.Paused()) << c.name;
    if (std::string(c.name).rfind("Halt", 0) != 0) {
      EXPECT_EQ(*s.out, "91") << c.name;
    }
  }
}

TEST(ScriptStepping, AnErrorPausesWithOnException) {
  TStepDebugger d;
  THtScriptParser p(u"x := 1;\ny := x div 0;");
  p.InstanceDebugger = &d;
  d.Actions.push_back([&](THtScriptParser& q) {
    d.Note("x=" + Var(q, u"x"));
    // Continuing does not swallow the error: it goes on to the caller of Run.
    q.Continue();
  });
  EXPECT_THROW(p.Run(), Exception);
  EXPECT_EQ(d.Events(), "exception Division by zero;pause 1;x=1;");
}

TEST(ScriptStepping, RuntoCursorOnAUnitLine) {
  TStepDebugger d;
  THtScriptParser p(u"uses lib;\nWriteLn(Triple(2));\nWriteLn(Triple(3));");
  const auto out = httest::CollectWriteLn(p);
  p.OnGetUnit = [](THtScriptParser&, const String& name, String& text) {
    if (name != u"lib") return false;
    text = u"unit lib;\nfunction Triple(n: integer): integer;\nbegin\n  result := n * 3;\nend;";
    return true;
  };
  p.InstanceDebugger = &d;
  p.Parse();
  EXPECT_TRUE(p.HasCodeAt(u"LIB", 3));
  EXPECT_FALSE(p.HasCodeAt(u"lib", 2));
  EXPECT_FALSE(p.HasCodeAt(u"nowhere", 3));
  // The cursor stop works once: Triple runs twice, but just the call with n = 2 pauses.
  p.RuntoCursor(u"Lib", 3);
  d.Actions.push_back([&](THtScriptParser& q) {
    d.Note(StringToUtf8(q.CurrentUnit()->ScriptUnitName()) + " n=" + Var(q, u"n"));
    q.Continue();
  });
  p.Run();
  EXPECT_EQ(d.Events(), "pause 3;lib n=2;");
  EXPECT_EQ(*out, "6|9");
}

TEST(ScriptStepping, ProgramBreakpointOperationsGoByUnitName) {
  THtScriptParser p(kProgram);
  p.Parse();
  EXPECT_TRUE(p.HasCodeAt(u"program", 6));
  EXPECT_FALSE(p.HasCodeAt(u"program", 1));
  EXPECT_EQ(p.AddBreakPoint(u"program", 1, 0, u""), nullptr);
  THtBreakpoint* bp = p.AddBreakPoint(u"PROGRAM", 6, 2, u"i > 1");
  ASSERT_NE(bp, nullptr);
  EXPECT_EQ(p.MainUnit->GetBreakpointAt(6), bp);
  // Toggling removes the breakpoint although it has a pass count and a condition, so bp must not
  // be used from here on.
  p.ToggleBreakpoint(u"Program", 6);
  EXPECT_EQ(p.MainUnit->BreakpointCount(), 0);
  p.ToggleBreakpoint(u"Program", 7);
  EXPECT_TRUE(p.MainUnit->HasBreakpointAt(7));
  // Without a debugger attached the program runs through its breakpoints.
  const auto out = httest::CollectWriteLn(p);
  p.RuntoFirstLine();
  p.Run();
  EXPECT_EQ(*out, "91");
}

TEST(ScriptStepping, APausedProgramRefusesToBeFreed) {
  TStepDebugger d;
  THtScriptParser p(u"x := 1;");
  p.InstanceDebugger = &d;
  std::string message;
  p.RuntoFirstLine();
  d.Actions.push_back([&](THtScriptParser& q) {
    // The exception is caught within the action so that Continue is still reached.
    try {
      q.CheckNotPaused();
    } catch (const Exception& e) {
      message = StringToUtf8(e.Message());
    }
    q.Continue();
  });
  p.Run();
  EXPECT_EQ(message, "Script is paused and cannot be destroyed");
  EXPECT_NO_THROW(p.CheckNotPaused());
}

// A pause inside a background function waits on its own thread until the main
// thread continues it; the completion then runs on the main thread.
TEST(ScriptStepping, APauseInsideAnAsyncFunctionResumesFromTheMainThread) {
  MainThread::SetMainThreadId(std::this_thread::get_id());
  TStepDebugger d;
  THtScriptParser p(
      u"var log: string;\n"
      u"function W(a): integer;\n"
      u"begin\n"
      u"  Result := a * 2;\n"
      u"end;\n"
      u"procedure Done(a, r); begin log := 'done ' + IntToStr(r); end;\n"
      u"log := ''; Async(@W, @Done, 21);\n");
  p.InstanceDebugger = &d;
  p.Parse();
  p.AddBreakPoint(u"Program", 3, 0, u"");
  p.Run();
  // One deadline covers both waiting loops, so a lost pause or completion fails the test instead
  // of hanging it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!p.Paused() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(p.Paused());
  EXPECT_EQ(d.Events(), "pause 3;");
  p.Continue();
  String log;
  while (std::chrono::steady_clock::now() < until) {
    // The completion is run from here; without pumping, log would stay empty.
    MainThread::Pump();
    {
      // The inner scope releases the lock before the sleep.
      std::lock_guard running(p.RunLock);
      log = VarToStr(p.GetVar(u"log"));
    }
    if (!log.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(log, u"done 42");
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST(ScriptStepping, HtcliRunsAProgramUnderAScriptedDebugger) {
  const std::string file = httest::TempFile("script_debug.script", StringToUtf8(kProgram));
  int status = 0;
  const std::string out = httest::RunCommand(
      httest::Htcli("script-debug " + file +
                    " 'break 7 if i = 2; into; var n; eval n * 10; out; var i; continue'"),
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "pause Program:7\npause Program:3\nn = 2\nn * 10 = 20\npause Program:7\ni = 2\n91\n");
  const std::string error = httest::RunCommand(
      httest::Htcli("script-debug " + file + " 'first; cursor lib:x'"), &status);
  EXPECT_NE(status, 0) << error;
}

}  // namespace
}  // namespace ht
