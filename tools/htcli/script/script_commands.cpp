// Script language commands: tokens, expression items, typed assignment.
//
//   script-tokens [--all] FILE   one line per token: kind, then its value
//   script-items EXPR            the postfix items of an expression
//   script-assign TYPE EXPR...   the value each literal expression gets in a variable of TYPE
//   script [--document] [--steps N] [--time MS] FILE   runs a program (as a document would)
//
// Errors print "error: <message>" and exit with 1.
#include <cctype>
#include <climits>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "command.h"
#include "core/system/main_thread.h"
#include "core/values/format.h"
#include "script/script_async.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_tokenizer.h"

namespace {

void PrintLine(const std::string& s) {
  htcli::WriteStdout(s + "\n");
}

std::string Utf8(const ht::String& s) {
  return ht::StringToUtf8(s);
}

std::string Number(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

// "Integer 5", "Double 3.1415927410125732", "String \"x\"".
std::string ValueText(const ht::Variant& v) {
  // The type name comes from ScriptVarType, while the switch goes by the variant's own VarType, so
  // the name and the form of the value are chosen separately.
  const std::string type = Utf8(ht::DataTypeName(ht::ScriptVarType(v)));
  switch (v.VarType()) {
    case ht::varEmpty:
    case ht::varNull:
      return type;
    case ht::varSingle:
    case ht::varDouble:
    case ht::varDate:
      return type + " " + Number(v.AsDouble());
    case ht::varUString:
      return type + " " + htcli::QuoteAscii(v.StringRef());
    case ht::varBoolean:
      return type + (v.AsBoolean() ? " true" : " false");
    default:
      if (v.IsOrdinal()) return type + " " + Utf8(v.AsString(ht::FormatSettings::Invariant()));
      return type + " " + Utf8(v.AsString(ht::FormatSettings::Invariant()));
  }
}

// Errors go to standard output like the results, so they appear in order after whatever was
// already printed. The result is the exit code, which lets a handler end with "return Fail(e)".
int Fail(const std::exception& e) {
  PrintLine(std::string("error: ") + e.what());
  return 1;
}

}  // namespace

HTCLI_NAMED_COMMAND(script_tokens, "script-tokens", "[--all] FILE",
                    "tokenize a script file: one line per token (kind, value); --all keeps blanks "
                    "and comments") {
  bool all = false;
  std::string path;
  // The flag may stand before or after the file; with several other arguments the last one is
  // taken as the file.
  for (const auto& a : args) {
    if (a == "--all")
      all = true;
    else
      path = a;
  }
  if (path.empty()) return 2;
  const std::string bytes = htcli::ReadFileBytes(path);
  ht::TScriptTokenizer tk(ht::Utf8ToString(bytes));
  try {
    while (tk.NextToken()) {
      // A reference into the tokenizer: the next NextToken call replaces what it shows, so nothing
      // of it may be kept past this round.
      const ht::TScriptToken& t = tk.Token;
      if (!all && (t.TokenType == ht::ttSpace || t.TokenType == ht::ttComment)) continue;
      std::string line = Utf8(ht::String(ht::TokenTypeName(t.TokenType)));
      switch (t.TokenType) {
        case ht::ttInt:
          line += " " + std::to_string(t.AsInt64);
          break;
        case ht::ttNum:
          line += " " + Number(t.AsNumber);
          break;
        // Quoted, because blanks, comments and texts may hold line breaks that would otherwise
        // spoil the rule of one line per token.
        case ht::ttStr:
        case ht::ttSpace:
        case ht::ttComment:
          line += " " + htcli::QuoteAscii(t.Name);
          break;
        case ht::ttVar:
        case ht::ttFunc:
        case ht::ttReserved:
        case ht::ttVarType:
        case ht::ttBoolValue:
        case ht::ttBoolOp:
          line += " " + Utf8(t.Name);
          // The second spelling is printed only where it differs: Name "foo" with OriginalName
          // "Foo" gives "foo Foo", while two equal spellings give one word.
          if (t.OriginalName != t.Name) line += " " + Utf8(t.OriginalName);
          break;
        case ht::ttOperation:
          line += " " + Utf8(t.Name);
          break;
        default:
          if (!t.Name.empty()) line += " " + Utf8(t.Name);
          break;
      }
      PrintLine(line);
    }
  } catch (const std::exception& e) {
    return Fail(e);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(script_items, "script-items", "EXPR",
                    "parse an expression and print its postfix items") {
  if (args.size() != 1) return 2;
  try {
    auto e = ht::TScriptExpression::CreateAndParse(ht::Utf8ToString(args[0]));
    PrintLine(Utf8(e->ItemsText()));
  } catch (const std::exception& e) {
    return Fail(e);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(script_assign, "script-assign", "TYPE LITERAL...",
                    "assign each literal (a number or a text) to a variable declared as "
                    "TYPE and print the stored value with its type") {
  if (args.size() < 2) return 2;
  // The type name is lowered before the lookup, so "Integer" and "INTEGER" find the same code.
  const int32_t code = ht::TypeCodeFromName(ht::AsciiLower(ht::Utf8ToString(args[0])));
  // The try block is inside the loop: a literal that cannot be stored prints its error in its own
  // place, the following ones are still tried, and the exit code stays 0.
  for (size_t i = 1; i < args.size(); ++i) {
    try {
      // The literal at full precision (not through the script reader's limits).
      const std::string& a = args[i];
      ht::Variant value;
      // The test for a point or exponent comes before the one for a leading digit. "1e3" also
      // starts with a digit, and strtoll would stop at the "e" and give 1, where strtod gives
      // 1000. "-7" goes on to the integer branch and "abc" to the text branch.
      if (a.find_first_of(".eE") != std::string::npos)
        value = ht::Variant(std::strtod(a.c_str(), nullptr));
      else if (!a.empty() && (std::isdigit(uint8_t(a[0])) || a[0] == '-'))
        value = ht::Variant(int64_t(std::strtoll(a.c_str(), nullptr, 10)));
      else
        value = ht::Variant(ht::Utf8ToString(a));
      // New variables for each literal, so no value is assigned over an earlier one. SetValue
      // receives the literal as read, and RawValue then shows what the declared type kept of it.
      ht::TExVariables vars;
      ht::TExVariable* v = vars.AddLocalVariable(u"v", code);
      v->SetValue(value);
      PrintLine(ValueText(v->RawValue()));
    } catch (const std::exception& e) {
      PrintLine(std::string("error: ") + e.what());
    }
  }
  return 0;
}

namespace {

// Write / WriteLn for the programs htcli runs: the arguments' texts, one after
// another (numbers with "." as decimal separator).
void WriteArgs(ht::TScriptStack& stack, int32_t top, int32_t count, bool newline) {
  std::string out;
  // The arguments fill the count slots that end at top: with top 5 and count 2 they are slots 4
  // and 5, in the order written. With count 0 the loop does not run and WriteLn prints just the
  // line break.
  for (int32_t i = top - count + 1; i <= top; ++i)
    out += Utf8(ht::VarToStr(stack[size_t(i)]->Value(), ht::FormatSettings::Invariant()));
  if (newline) out += "\n";
  htcli::WriteStdout(out);
}

}  // namespace

namespace {

// A whole number from an option's value; false when it is none.
bool ParseCount(const std::string& text, int64_t max, int64_t& value) {
  // At most 18 digits, since 999999999999999999 still fits in 64 bits and std::stoll therefore
  // cannot throw. Signs and blanks are refused too.
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // Set even when it turns out to exceed max, so callers must go by the result and not by value.
  value = std::stoll(text);
  return value <= max;
}

}  // namespace

HTCLI_COMMAND(script, "[--document] [--steps N] [--time MS] [--memory MB] FILE",
              "parse and run a script program; its WriteLn and Write print their arguments. "
              "--document runs it as a document runs its scripts: no files, folders, network or "
              "native calls, and each run (the main block, each timer and background call) under "
              "the document budgets of steps, milliseconds and memory, which --steps, --time and "
              "--memory change (0: no limit; without --document there is none unless given). "
              "Console messages "
              "print as lines; waits for its timers and background calls; an error of one of "
              "them prints \"error: \" and the message and the exit code is 1") {
  bool document = false;
  // -1 stands for "not given". It has to differ from 0, which is a valid setting meaning no limit.
  int64_t steps = -1, ms = -1, mb = -1;
  std::string path;
  ht::MainThread::SetMainThreadId(std::this_thread::get_id());
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--document") {
      document = true;
    } else if (a == "--steps" || a == "--time" || a == "--memory") {
      int64_t v = 0;
      // The bounds protect the conversions further down: milliseconds are cast to 32 bits, and
      // megabytes are shifted left by 20 bits, so anything above INT64_MAX >> 20 would overflow.
      const int64_t max = a == "--time" ? INT32_MAX : a == "--memory" ? (INT64_MAX >> 20) : INT64_MAX;
      if (i + 1 >= args.size() || !ParseCount(args[i + 1], max, v)) return 2;
      (a == "--steps" ? steps : a == "--time" ? ms : mb) = v;
      // Steps over the option's value, which would otherwise be taken for the file.
      ++i;
    } else if (!path.empty()) {
      return 2;
    } else {
      path = a;
    }
  }
  if (path.empty()) return 2;
  const std::string bytes = htcli::ReadFileBytes(path);
  // The async error handler holds a reference to this, so it is declared outside the try block and
  // outlives the program.
  int code = 0;
  try {
    ht::THtScriptParser program(ht::Utf8ToString(bytes));
    program.AllowNativeCalls = !document;
    program.Restricted = document;
    // Start from the document budgets or the defaults, then replace just those given as options;
    // "--memory 64" becomes 67108864 bytes.
    ht::THtScriptLimits limits = document ? ht::THtScriptLimits::Document() : ht::THtScriptLimits{};
    if (steps >= 0) limits.StepBudget = steps;
    if (ms >= 0) limits.TimeBudget = int32_t(ms);
    if (mb >= 0) limits.MemoryBudget = mb << 20;
    program.SetLimits(limits);
    program.OnConsoleLog = [](uint8_t, const ht::String& text) {
      htcli::WriteStdout(Utf8(text) + "\n");
    };
    program.OnAsyncError = [&code](const ht::String& message) {
      PrintLine("error: " + Utf8(message));
      code = 1;
    };
    program.RegisterMagic(u"WriteLn", -1, 0,
                          [](ht::THtScriptParser*, ht::TScriptStack& s, int32_t top, int32_t n,
                             ht::Variant&) { WriteArgs(s, top, n, true); });
    program.RegisterMagic(u"Write", -1, 0,
                          [](ht::THtScriptParser*, ht::TScriptStack& s, int32_t top, int32_t n,
                             ht::Variant&) { WriteArgs(s, top, n, false); });
    program.Run();
    // Timers and background calls finish on this (the main) thread.
    while (program.AsyncHub) {
      {
        // The lock covers only the look at the list and is released before Pump. Work run by Pump
        // that takes the same lock would otherwise block forever.
        std::lock_guard<std::mutex> g(program.AsyncHub->Lock);
        if (program.AsyncHub->Threads.empty()) break;
      }
      ht::MainThread::Pump();
      // A short sleep keeps the wait from using a whole processor core.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Work may have been queued between the last Pump in the loop and the moment the list was
    // found empty; this call runs it.
    ht::MainThread::Pump();
  } catch (const std::exception& e) {
    return Fail(e);
  }
  return code;
}

HTCLI_NAMED_COMMAND(script_js, "script-js", "FILE",
                    "parse a script program and print it translated to JavaScript") {
  if (args.size() != 1) return 2;
  try {
    ht::THtScriptParser program(ht::Utf8ToString(htcli::ReadFileBytes(args[0])));
    // The program is parsed and translated but not run here, so WriteLn needs to exist as a name
    // while its body can stay empty.
    program.RegisterMagic(
        u"WriteLn", -1, 0,
        [](ht::THtScriptParser*, ht::TScriptStack&, int32_t, int32_t, ht::Variant&) {});
    program.Parse();
    htcli::WriteStdout(Utf8(program.AsJScript()) + "\n");
  } catch (const std::exception& e) {
    return Fail(e);
  }
  return 0;
}
