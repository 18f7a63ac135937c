// Limits of running script code: call depth and native stack, step and time budgets
// of each run, and timers and background calls under them.
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/system/main_thread.h"
#include "script/script_async.h"
#include "script/script_parser.h"
#include "test_util.h"

namespace ht {
namespace {

using Clock = std::chrono::steady_clock;

// The error message of running the text ("" when it ran to the end).
std::string RunError(const std::string& text, THtScriptLimits limits = {}) {
  THtScriptParser p(Utf8ToString(text));
  p.SetLimits(limits);
  try {
    p.Run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// A ring of n functions, each calling the next with a growing argument, until the
// argument reaches stop (0: never).
std::string Ring(int n, int stop = 0) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += "function f" + std::to_string(i) + "(n: integer): integer;\nbegin\n  " +
            (stop ? "if n >= " + std::to_string(stop) + " then result := n else " : "") +
            "result := f" + std::to_string((i + 1) % n) + "(n + 1);\nend;\n";
  return text + "x := f0(1);\n";
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(ScriptLimits, MutualRecursionEndsWithAScriptError) {
  for (int n : {2, 8, 13, 40}) {
    const std::string error = RunError(Ring(n));
    EXPECT_TRUE(StartsWith(error, "Too deep recursion in function f")) << n << ": " << error;
  }
  // The depth is given back: the same program runs a shallow call afterwards.
  THtScriptParser p(
      u"function f(n: integer): integer; begin if n > 0 then result := f(n - 1) "
      u"else result := 7 end;\n");
  p.Parse();
  EXPECT_THROW(p.RunFunction(u"f", {Variant(100000)}), Exception);
  EXPECT_EQ(p.RunFunction(u"f", {Variant(200)}).AsInteger(), 7);
}

// Runs fn on a thread with a stack of the given size.
void OnSmallStack(size_t stackSize, void (*fn)(void*), void* arg) {
  struct Call {
    void (*fn)(void*);
    void* arg;
  } call{fn, arg};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stackSize), 0);
  pthread_t t;
  ASSERT_EQ(pthread_create(
                &t, &attr,
                [](void* c) -> void* {
                  static_cast<Call*>(c)->fn(static_cast<Call*>(c)->arg);
                  return nullptr;
                },
                &call),
            0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(ScriptLimits, TheNativeStackOfTheThreadBoundsTheDepth) {
  // 900 calls stay under the call limit but do not fit in 512 KB: the stack itself
  // is measured.
  EXPECT_EQ(RunError(Ring(8, 100)), "");
  std::string error;
  OnSmallStack(
      512 << 10, [](void* e) { *static_cast<std::string*>(e) = RunError(Ring(8, 900)); }, &error);
  EXPECT_TRUE(StartsWith(error, "Too deep recursion in function f")) << error;
}

TEST(ScriptLimits, LoopsEndWithTheBudgetError) {
  struct Case {
    const char* text;
    THtScriptLimits limits;
    const char* error;
  };
  const Case cases[] = {
      {"while true do ;", {0, 100}, "Script stopped: it ran longer than 100 ms at line 0"},
      {"while true do ;", {1000, 0}, "Script stopped: more than 1000 steps at line 0"},
      {"repeat x := 1 until false;", {0, 100}, "Script stopped: it ran longer than 100 ms"},
      {"for i := 0 to 2147483646 do ;", {0, 100}, "Script stopped: it ran longer than 100 ms"},
      {"for i := 0 to 2147483646 do ;", {5000, 0}, "Script stopped: more than 5000 steps"},
      // An except part cannot keep the run going.
      {"x := 0;\nwhile true do\n  try\n    while true do x := x + 1;\n  except\n  end;",
       {0, 100},
       "Script stopped: it ran longer than 100 ms at line "},
      {"procedure p; begin while true do ; end;\nfunction f: integer; begin try p; finally "
       "result := 1; end; end;\nx := f;",
       {1000, 0},
       "Script stopped: more than 1000 steps"},
      // Sleeping does not outlast the run.
      {"while true do Sleep(60000);", {0, 100}, "Script stopped: it ran longer than 100 ms"},
      // A program the script runs gets no more than what is left.
      {"p := THtScriptParser.Create('while true do ;'); p.Run;",
       {0, 100},
       "Script stopped: it ran longer than 100 ms"},
  };
  for (const Case& c : cases) {
    const auto start = Clock::now();
    const std::string error = RunError(c.text, c.limits);
    EXPECT_TRUE(StartsWith(error, c.error)) << c.text << "\n" << error;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << c.text;
  }
  // Without limits (a program the host runs itself) a long loop runs to its end.
  EXPECT_EQ(RunError("x := 0; for i := 1 to 200000 do x := x + 1;"), "");
}

// Steps that each take milliseconds (copies of a 16M-character string) end the
// run close to its deadline: the clock is read every step while steps are slow.
TEST(ScriptLimits, SlowStepsEndCloseToTheDeadline) {
  const auto start = Clock::now();
  const std::string error =
      RunError("s := 'x'; for i := 1 to 24 do s := s + s;\nwhile true do t := s + 'y';", {0, 300});
  const auto took = Clock::now() - start;
  EXPECT_TRUE(StartsWith(error, "Script stopped: it ran longer than 300 ms")) << error;
  // A reading every 1,024 steps let this run for ten seconds and more (the
  // bound leaves room for a loaded machine).
  EXPECT_LT(took, std::chrono::seconds(3));
}

// A run that makes more than its memory budget ends with the budget's error
// (a string doubled to 2^22 characters put into a list again and again; through
// arrays as well), and what it made is given back.
TEST(ScriptLimits, MemoryBudgetEndsARunThatGrowsTooMuch) {
  const THtScriptLimits limits{0, 0, int64_t(96) << 20};
  const char* texts[] = {
      "s := 'x'; for i := 1 to 22 do s := s + s;\nl := TList.Create;\n"
      "for i := 1 to 1000 do l.Add(s + IntToStr(i));",
      "s := 'x'; for i := 1 to 22 do s := s + s;\nl := TStringList.Create;\n"
      "while true do l.Add(s + 'y');",
      "a := [1];\ns := 'x'; for i := 1 to 22 do s := s + s;\nSetLength(a, 1000);\n"
      "for i := 0 to 999 do a[i] := s + 'z';",
  };
  for (const char* text : texts) {
    const int64_t before = MemoryInUse();
    const std::string error = RunError(text, limits);
    EXPECT_TRUE(StartsWith(error, "Script stopped: it used more than 96 MB of memory"))
        << text << "\n" << error;
#ifndef HT_UNDER_ASAN  // the address sanitizer keeps freed memory in quarantine
    EXPECT_LT(MemoryInUse() - before, int64_t(200) << 20) << text;
#else
    (void)before;
#endif
  }
  // Within the budget a run ends as it would.
  EXPECT_EQ(RunError("s := 'x'; for i := 1 to 20 do s := s + s; t := s + s;", limits), "");
  // Documents run under one.
  EXPECT_GT(THtScriptLimits::Document().MemoryBudget, 0);
}

TEST(ScriptLimits, EachRunHasItsOwnBudget) {
  THtScriptParser p(
      u"function f: integer; var i: integer; begin result := 0; for i := 1 to 300 "
      u"do result := result + 1; end;\nx := f;");
  p.SetLimits({1000, 0});
  p.Run();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.RunFunction(u"f", {}).AsInteger(), 300);
  // A nested program's steps count for the run that started it.
  THtScriptParser q(
      u"q := THtScriptParser.Create('for i := 1 to 400 do x := i;'); q.Run; q.Run; q.Run;");
  q.SetLimits({1000, 0});
  try {
    q.Run();
    FAIL() << "three nested runs of 800 steps fit in 1000";
  } catch (const Exception& e) {
    EXPECT_TRUE(StartsWith(e.what(), "Script stopped: more than 1000 steps")) << e.what();
  }
}

// Runs the main thread's queue until cond holds or the time is up.
template <class F>
bool PumpUntil(F cond, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!cond()) {
    if (Clock::now() > end) return false;
    MainThread::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool NoCallsLeft(THtScriptParser& p) {
  if (!p.AsyncHub) return true;
  std::lock_guard<std::mutex> g(p.AsyncHub->Lock);
  return p.AsyncHub->Threads.empty();
}

TEST(ScriptLimits, ATimerThatReArmsItselfEnds) {
  MainThread::SetMainThreadId(std::this_thread::get_id());
  // The chain of timers shares one budget of steps, and of time.
  struct Case {
    THtScriptLimits limits;
    const char* error;
  };
  for (const Case& c : {Case{{300, 0}, "Script stopped: more than 300 steps"},
                        Case{{0, 150}, "Script stopped: it ran longer than 150 ms"}}) {
    THtScriptParser p(
        u"var n: integer;\nprocedure T; begin n := n + 1; SetTimeout(@T, 2); end;\n"
        u"n := 0; SetTimeout(@T, 2);");
    p.SetLimits(c.limits);
    std::vector<std::string> errors;
    p.OnAsyncError = [&](const String& m) { errors.push_back(StringToUtf8(m)); };
    const auto start = Clock::now();
    p.Run();
    EXPECT_TRUE(PumpUntil([&] { return NoCallsLeft(p); }, std::chrono::seconds(5)));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(StartsWith(errors[0], c.error)) << errors[0];
    if (c.limits.StepBudget) {
      // Three steps a round: the budget is the chain's, not each timer's.
      EXPECT_GT(p.GetVar(u"n").AsInteger(), 50);
      EXPECT_LE(p.GetVar(u"n").AsInteger(), 150);
    } else {
      EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(140));
      EXPECT_GE(p.GetVar(u"n").AsInteger(), 1);
    }
  }
  // A timer the main block arms gets a budget of its own when it fires.
  THtScriptParser q(u"procedure T; begin x := 1; end;\nSetTimeout(@T, 120); y := 1;");
  q.SetLimits({0, 50});
  q.Run();
  EXPECT_TRUE(PumpUntil([&] { return NoCallsLeft(q); }, std::chrono::seconds(3)));
  EXPECT_EQ(q.GetVar(u"x").AsInteger(), 1);
}

TEST(ScriptLimits, ALoopingBackgroundFunctionGivesTheLockBack) {
  MainThread::SetMainThreadId(std::this_thread::get_id());
  THtScriptParser p(
      u"var started: integer;\n"
      u"function W: integer; begin started := 1; while true do ; end;\n"
      u"procedure D(r); begin done := 1; end;\n"
      u"procedure Click; begin clicked := 1; end;\n"
      u"started := 0; done := 0; Async(@W, @D);");
  p.SetLimits({0, 200});
  std::vector<std::string> errors;
  p.OnAsyncError = [&](const String& m) { errors.push_back(StringToUtf8(m)); };
  p.Run();
  // Wait until the worker runs (it holds the run lock from then on).
  const auto until = Clock::now() + std::chrono::seconds(3);
  while (Clock::now() < until) {
    {
      std::lock_guard<std::mutex> g(p.AsyncHub->Lock);
      if (p.AsyncHub->Busy > 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The next event waits for the worker's budget, not for ever.
  const auto start = Clock::now();
  p.RunFunction(u"Click", {});
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(p.GetVar(u"clicked").AsInteger(), 1);
  EXPECT_TRUE(PumpUntil([&] { return NoCallsLeft(p); }, std::chrono::seconds(3)));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(StartsWith(errors[0], "Script stopped: it ran longer than 200 ms")) << errors[0];
  EXPECT_EQ(p.GetVar(u"done").AsInteger(), 0);  // a failed background function calls nothing
}

TEST(ScriptLimits, HtcliEndsALoopingDocumentScript) {
  std::string dir = httest::TempDir() + "script_limits_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  auto file = [&](const char* name, const char* text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  };
  const std::string loop = file("loop.pas", "WriteLn('start');\nwhile true do ;\n");
  const std::string rearm =
      file("rearm.pas", "procedure T; begin SetTimeout(@T, 1); end;\nSetTimeout(@T, 1);\n");
  const std::string ok = file("ok.pas", "x := 0; for i := 1 to 5000 do x := x + 1; WriteLn(x);\n");
  // 2^24 characters put into a list a thousand times: 32 GB without a budget.
  const std::string grow = file("grow.pas",
                                "s := 'x'; for i := 1 to 24 do s := s + s;\nl := TList.Create;\n"
                                "for i := 1 to 1000 do l.Add(s + IntToStr(i));\n");
  struct Case {
    std::string args;
    std::string output;  // the start of the output
    bool fails;
  };
  const Case cases[] = {
      // Without --steps 0 a fast machine may reach the default step budget first.
      {"--document --steps 0 --time 300 " + loop,
       "start\nerror: Script stopped: it ran longer than 300 ms at line 1", true},
      {"--time 300 --steps 0 --document " + loop,
       "start\nerror: Script stopped: it ran longer than 300 ms", true},
      {"--document --steps 1000 --time 0 " + loop,
       "start\nerror: Script stopped: more than 1000 steps at line 1", true},
      // The document limits by default (the step budget, or under sanitizers the time).
      {"--document " + loop, "start\nerror: Script stopped: ", true},
      {"--document --time 300 " + rearm, "error: Script stopped: it ran longer than 300 ms", true},
      {"--document --steps 1000 " + ok, "error: Script stopped: more than 1000 steps", true},
      {"--document " + ok, "5000\n", false},
      {"--steps 1000 " + ok, "error: Script stopped: more than 1000 steps", true},
      {"--document " + grow, "error: Script stopped: it used more than 512 MB of memory", true},
      {"--document --memory 64 " + grow, "error: Script stopped: it used more than 64 MB", true},
      {"--steps x " + ok, "", true},
      {"--time " + ok, "", true},
  };
  for (const Case& c : cases) {
    int status = 0;
    const auto start = Clock::now();
    const std::string out = httest::RunCommand(httest::Htcli("script " + c.args), &status);
    // Loose: a hang is what it catches (the default budget takes longer under sanitizers).
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << c.args;
    EXPECT_EQ(out.substr(0, c.output.size()), c.output) << c.args;
    EXPECT_EQ(status != 0, c.fails) << c.args;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ht
