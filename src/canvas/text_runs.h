// Text runs: the pieces the layout engine measures and breaks lines between
// (words, numbers, spaces, tabs, line breaks, punctuation, single CJK characters),
// each with its break opportunities and direction class.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/enum_set.h"
#include "core/base/string.h"
#include "core/base/text_direction.h"

namespace ht {

enum class THtTextRunFlag : uint8_t {
  trfSpace,
  trfBlank,
  trfRTL,
  trfBreakBefore,
  trfBreakAfter,
  trfLineBreak,
  trfProhibitRightBreak,
  trfProhibitLeftBreak,
  trfHidden,
  trfProcessed,
  trfBlock,
  trfOutofFlow,
  trfInlineStart,
  trfInlineEnd,
  trfCollapsible,
  trfText,
  trfSpellIncorrect,
  trfHyphen,
  trfTab
};
using THtTextRunFlags = EnumSet<THtTextRunFlag, 32>;

class THtTextRun {
 public:
  virtual ~THtTextRun() = default;
  int32_t Start = 0;  // 1-based index of the first character
  int32_t Count = 0;  // UTF-16 code units
  int32_t Line = 0;
  float LogicalWidth = 0;
  THtTextRunFlags Flags;
  THtTextRunBidi Bidi = THtTextRunBidi::bdLTR;
};

// Creates one run object of the caller's class (the layout engine's line boxes
// derive from THtTextRun).
using THtTextRunClass = std::unique_ptr<THtTextRun> (*)();
inline std::unique_ptr<THtTextRun> NewTextRun() {
  return std::make_unique<THtTextRun>();
}

// An owning list of runs.
class THtTextRuns {
 public:
  THtTextRun* Add(std::unique_ptr<THtTextRun> Run) {
    FItems.push_back(std::move(Run));
    return FItems.back().get();
  }
  THtTextRun* GetRun(int32_t Index) const { return FItems[size_t(Index)].get(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  void Clear() { FItems.clear(); }
  void Delete(int32_t Index) { FItems.erase(FItems.begin() + Index); }
  std::unique_ptr<THtTextRun> Extract(int32_t Index) {
    auto r = std::move(FItems[size_t(Index)]);
    FItems.erase(FItems.begin() + Index);
    return r;
  }

  float FontScale = 0;

 private:
  std::vector<std::unique_ptr<THtTextRun>> FItems;
};

// The run splitting every canvas class uses unless it cuts differently.
void SplitTextRuns(StringView s, THtTextRuns& Runs, THtTextRunClass RunClass);
// Generic CSS families to font names, ASCII case ignored ("monospace" ->
// "Courier New", "sans-serif" -> "Arial", ...); other names unchanged.
void DecodeGenericFontFamily(String& Family);

}  // namespace ht
