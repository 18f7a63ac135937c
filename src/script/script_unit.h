// THtScriptUnit: one unit of script text (the program itself is the unit "Program").
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/string.h"

namespace ht {

enum THtWarningType : uint8_t { swtError, swtWarning, swtHint };

struct THtScriptWarning {
  String Message;
  int32_t Line = 0;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  THtWarningType Type = swtWarning;
};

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
  // Marks a line as holding code (the debugger asks).
  void MarkCodeLine(int32_t line);
  bool IsCodeLine(int32_t line) const {
    return line >= 0 && size_t(line) < codeLines_.size() && codeLines_[size_t(line)] != 0;
  }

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
};

}  // namespace ht
