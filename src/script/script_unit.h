// THtScriptUnit: one unit of script text (the program itself is the unit "Program").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/base/string.h"

namespace ht {

// Scoped, as the SQL language's warnings (TSQLWarningType) have the same names.
enum class THtWarningType : uint8_t { swtError, swtWarning, swtHint };

struct THtScriptWarning {
  String Message;
  int32_t Line = 0;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  THtWarningType Type = THtWarningType::swtWarning;
};

// A breakpoint of a unit line. Counter counts the passes (the debugger's business).
struct THtBreakpoint {
  String ScriptID;
  String ScriptUnitName;
  int32_t Line = 0;
  int32_t PassCount = 0;
  int32_t Counter = 0;
  String Condition;
  String LogMessage;
};

// Line attributes: what the parser marked on a line (the last mark wins).
inline constexpr uint8_t laNoCode = 0, laCode = 1, laBreakpoint = 2, laExit = 8, laBreak = 16,
                         laContinue = 32;

class THtScriptUnit {
 public:
  THtScriptUnit() = default;
  explicit THtScriptUnit(StringView name) { SetScriptUnitName(name); }

  const String& ScriptUnitName() const { return name_; }
  // The lower-case name, the key of the program's unit table.
  const String& LName() const { return lname_; }
  void SetScriptUnitName(StringView name);

  // Line `line` (zero-based) of UnitText without its line break; "" past the end.
  String GetLine(int32_t line) const;
  // Marks a line as holding code (an expression starts on it: laCode) or a flow
  // statement (laExit, laBreak, laContinue); the last mark wins.
  void MarkCodeLine(int32_t line, uint8_t attribute = laCode);
  bool IsCodeLine(int32_t line) const {
    return line >= 0 && size_t(line) < codeLines_.size() && codeLines_[size_t(line)] != 0;
  }
  // Breakpoints go only on lines whose mark is laCode.
  bool HasCodeAt(int32_t line) const {
    return line >= 0 && size_t(line) < codeLines_.size() && codeLines_[size_t(line)] == laCode;
  }
  // A new breakpoint; null when the line has one or holds no code.
  THtBreakpoint* AddBreakPoint(int32_t line, int32_t passCount, const String& condition);
  bool HasBreakpointAt(int32_t line) const { return breakpoints_.count(line) != 0; }
  THtBreakpoint* GetBreakpointAt(int32_t line) const;
  void RemoveBreakpoint(int32_t line) { breakpoints_.erase(line); }
  void ToggleBreakpoint(int32_t line);
  int32_t BreakpointCount() const { return int32_t(breakpoints_.size()); }
  // The index-th breakpoint by line; null past the end.
  THtBreakpoint* GetBreakpoint(int32_t index) const;
  // The line attributes, with laBreakpoint added on every breakpoint's line.
  std::vector<uint8_t> GetLinesAttributes() const;
  // Forgets the line marks before a new parse (breakpoints stay).
  void ClearCodeLines() { codeLines_.clear(); }

  void AddWarning(String message, int32_t line, int32_t start, int32_t end, THtWarningType type) {
    Warnings.push_back({std::move(message), line, start, end, type});
  }

  String UnitText;
  bool Processed = false;
  bool Loading = false;  // its parse has begun and not ended (cycle detection)
  std::vector<THtScriptWarning> Warnings;

 private:
  String name_;
  String lname_;
  std::vector<uint8_t> codeLines_;
  std::map<int32_t, std::unique_ptr<THtBreakpoint>> breakpoints_;
};

}  // namespace ht
