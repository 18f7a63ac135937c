// script-debug FILE COMMANDS: runs a program under a scripted debugger.
//
// COMMANDS is a list separated by ";". Lines are counted from 1, units are named
// like the program ("Program") or by the unit's name ("lib:4").
//   before the run:  break [UNIT:]LINE [pass N] [if CONDITION]   first
//   at each pause:   over   into   out   continue   halt   cursor [UNIT:]LINE
//                    var NAME (prints it and waits for the next command)
//                    eval EXPRESSION (likewise)
// Each pause prints "pause UNIT:LINE"; an error reported to the debugger prints
// "exception MESSAGE". With no command left a pause continues. WriteLn prints.
#include <cstdio>
#include <deque>
#include <string>
#include <thread>

#include "command.h"
#include "core/system/main_thread.h"
#include "core/xml_json/xml_node.h"
#include "script/script_expression.h"
#include "script/script_parser.h"

namespace {

std::string Utf8(const ht::String& s) {
  return ht::StringToUtf8(s);
}

// Removes blanks at both ends and leaves those inside. A text of nothing but blanks gives an empty
// one, which needs its own exit because there is no first character to start from.
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// "[UNIT:]LINE" as a unit name and a zero-based line; false when malformed.
bool ParsePlace(const std::string& text, std::string& unit, int32_t& line) {
  const size_t colon = text.rfind(':');
  unit = colon == std::string::npos ? "Program" : text.substr(0, colon);
  const std::string digits = colon == std::string::npos ? text : text.substr(colon + 1);
  // Nine digits at most, so the number fits an int and std::stoi cannot throw.
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  line = std::stoi(digits) - 1;
  // Refuses "0", which has become -1 by now, and ":4", whose unit is empty.
  return line >= 0 && !unit.empty();
}

// Plays the queued commands against the running program. The queue is shared by all pauses: each
// pause takes commands from its front until one of them resumes or halts the program.
class TScriptedDebugger : public ht::THtScriptDebugger {
 public:
  std::deque<std::string> Commands;
  // Set by an unknown command or a malformed cursor place; the command then exits with 2 once the
  // run is over.
  bool Bad = false;

  void OnPause(ht::THtScriptParser* p) override {
    htcli::WriteStdout("pause " + Utf8(p->CurrentUnit()->ScriptUnitName()) + ":" +
                       std::to_string(p->CurrentLine() + 1) + "\n");
  }
  void OnException(ht::THtScriptParser*, const ht::Exception& e) override {
    const std::string m = Utf8(e.Message());
    // Drops the position from " at line" on. Without that text find gives npos and substr keeps
    // the whole message.
    htcli::WriteStdout("exception " + m.substr(0, m.find(" at line")) + "\n");
  }
  // Carries out commands until one decides how the program goes on. "var" and "eval" only print
  // and loop, so several may follow each other in one pause; the others return after telling the
  // parser what to do.
  void ProcessMessages(ht::THtScriptParser* p) override {
    while (!Commands.empty()) {
      const std::string c = Commands.front();
      Commands.pop_front();
      // For a command without a blank, find gives npos, so word is the whole command and rest
      // stays empty.
      const std::string word = c.substr(0, c.find(' '));
      const std::string rest = c.size() > word.size() ? Trimmed(c.substr(word.size())) : "";
      if (word == "var") {
        ht::TExVariable* v = p->GetDebugVariable(ht::Utf8ToString(rest));
        htcli::WriteStdout(rest + " = " +
                           (v ? Utf8(ht::VarToStr(v->Value(), ht::FormatSettings::Invariant()))
                              : std::string("(none)")) +
                           "\n");
        continue;
      }
      if (word == "eval") {
        // A failing expression is caught here and printed, so it costs one line and the pause goes
        // on with the next command.
        try {
          htcli::WriteStdout(rest + " = " +
                             Utf8(ht::VarToStr(p->Evaluate(ht::Utf8ToString(rest)),
                                               ht::FormatSettings::Invariant())) +
                             "\n");
        } catch (const std::exception& e) {
          htcli::WriteStdout(rest + ": error: " + e.what() + "\n");
        }
        continue;
      }
      if (word == "over") {
        p->StepOver();
      } else if (word == "into") {
        p->TraceInto();
      } else if (word == "out") {
        p->RunUntilReturn();
      } else if (word == "continue") {
        p->Continue();
      } else if (word == "halt") {
        p->Halt();
      } else if (word == "cursor") {
        std::string unit;
        int32_t line = 0;
        if (!ParsePlace(rest, unit, line)) {
          // A bad place halts the program instead of being skipped, since the later commands were
          // written for a pause that would not come.
          Bad = true;
          p->Halt();
          return;
        }
        p->RuntoCursor(ht::Utf8ToString(unit), line);
      } else {
        Bad = true;
        p->Halt();
      }
      return;
    }
    // Reached only with an empty queue, so a list shorter than the number of pauses lets the
    // program run on.
    p->Continue();
  }

  // ProcessMessages steps and reads variables through the parser directly, so the remaining
  // members of the interface have nothing to do and give empty results.
  bool Paused() override { return false; }
  std::vector<uint8_t> GetLinesAttributes(const ht::String&) override { return {}; }
  void ToggleBreakpoint(const ht::String&, int32_t) override {}
  std::unique_ptr<ht::THtXMLNode> GetBreakpoints() override { return nullptr; }
  void SetBreakpoint(const ht::String&, int32_t, int32_t, const ht::String&,
                     const ht::String&) override {}
  ht::String GetDebugVariable(const ht::String&) override { return {}; }
  ht::String GetDebugObject(int64_t, int32_t) override { return {}; }
  void ContinueExecution() override {}
  void RuntoCursor(const ht::String&, int32_t) override {}
  void RunUntilReturn() override {}
  void StepOver() override {}
  void TraceInto() override {}
  ht::String Evaluate(const ht::String&) override { return {}; }
  void GetStack(std::vector<ht::String>&) override {}
};

// "break [UNIT:]LINE [pass N] [if CONDITION]"; false when malformed.
bool AddBreak(ht::THtScriptParser& p, const std::string& text) {
  std::string place = text, condition;
  int32_t pass = 0;
  if (const size_t at = text.find(" if "); at != std::string::npos) {
    condition = Trimmed(text.substr(at + 4));
    place = text.substr(0, at);
  }
  place = Trimmed(place);
  if (const size_t at = place.find(" pass "); at != std::string::npos) {
    const std::string n = Trimmed(place.substr(at + 6));
    if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
      return false;
    pass = std::stoi(n);
    place = Trimmed(place.substr(0, at));
  }
  std::string unit;
  int32_t line = 0;
  if (!ParsePlace(place, unit, line)) return false;
  // A line without code is reported but is not malformed: the result is still true and the program
  // runs.
  if (!p.AddBreakPoint(ht::Utf8ToString(unit), line, pass, ht::Utf8ToString(condition)))
    htcli::WriteStdout("no code at " + unit + ":" + std::to_string(line + 1) + "\n");
  return true;
}

}  // namespace

HTCLI_NAMED_COMMAND(script_debug, "script-debug", "FILE COMMANDS",
                    "run a script program under a scripted debugger: COMMANDS separated by \";\" "
                    "- before the run \"break [UNIT:]LINE [pass N] [if COND]\" and \"first\", at "
                    "each pause \"over\", \"into\", \"out\", \"continue\", \"halt\", \"cursor "
                    "[UNIT:]LINE\", \"var NAME\", \"eval EXPR\"; prints \"pause UNIT:LINE\" (lines "
                    "from 1) at each pause and \"exception MESSAGE\" for errors") {
  if (args.size() != 2) return 2;
  ht::MainThread::SetMainThreadId(std::this_thread::get_id());
  // Declared before the program, which holds a plain pointer to it, so it is destroyed after the
  // program.
  TScriptedDebugger debugger;
  try {
    ht::THtScriptParser program(ht::Utf8ToString(htcli::ReadFileBytes(args[0])));
    program.RegisterMagic(
        u"WriteLn", -1, 0,
        [](ht::THtScriptParser*, ht::TScriptStack& s, int32_t top, int32_t n, ht::Variant&) {
          std::string line;
          for (int32_t i = top - n + 1; i <= top; ++i)
            line += Utf8(ht::VarToStr(s[size_t(i)]->Value(), ht::FormatSettings::Invariant()));
          htcli::WriteStdout(line + "\n");
        });
    program.InstanceDebugger = &debugger;
    program.Parse();
    std::string all = args[1];
    size_t start = 0;
    // The last piece sets start to one past the size, which ends the loop; an empty list gives one
    // empty piece, which is skipped.
    while (start <= all.size()) {
      size_t end = all.find(';', start);
      if (end == std::string::npos) end = all.size();
      const std::string c = Trimmed(all.substr(start, end - start));
      start = end + 1;
      if (c.empty()) continue;
      // Breakpoints and "first" count as preparation only until a pause command has been queued.
      // In "break 3;over;break 5" the last one is queued as well, and the pause that reaches it
      // finds an unknown command and halts.
      if (c.rfind("break ", 0) == 0 && debugger.Commands.empty()) {
        if (!AddBreak(program, c.substr(6))) return 2;
      } else if (c == "first" && debugger.Commands.empty()) {
        program.RuntoFirstLine();
      } else {
        debugger.Commands.push_back(c);
      }
    }
    // An inner try, so that the debugger is detached on the error path too, while the program
    // still exists.
    try {
      program.Run();
    } catch (const std::exception& e) {
      htcli::WriteStdout(std::string("error: ") + e.what() + "\n");
      program.InstanceDebugger = nullptr;
      return 1;
    }
    program.InstanceDebugger = nullptr;
  } catch (const std::exception& e) {
    htcli::WriteStdout(std::string("error: ") + e.what() + "\n");
    return 1;
  }
  return debugger.Bad ? 2 : 0;
}
