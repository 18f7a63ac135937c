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

// A run is plain data: the runs of a text are held side by side in their list,
// and the layout engine's line blocks extend it.
class THtTextRun {
 public:
  int32_t Start = 0;  // 1-based index of the first character
  int32_t Count = 0;  // UTF-16 code units
  int32_t Line = 0;
  float LogicalWidth = 0;
  THtTextRunFlags Flags;
  THtTextRunBidi Bidi = THtTextRunBidi::bdLTR;
};

// The runs of a text, held in one array (a run is not a heap block of its own).
// A text of one run (a word or a number, as in most table cells) keeps it in the
// list itself; more runs go to a heap array with room for their count rounded up
// to a power of two. Adding a run may move the others: a pointer from GetRun
// lasts until the next Add.
class THtTextRuns {
 public:
  THtTextRuns() noexcept : FOne() {}
  ~THtTextRuns() { Clear(); }
  THtTextRuns(const THtTextRuns&) = delete;
  THtTextRuns& operator=(const THtTextRuns&) = delete;

  // A new run at the end, all zero.
  THtTextRun& Add() {
    if (FCount > 1 && (FCount & (FCount - 1)) != 0) return FMany[FCount++] = THtTextRun();
    return AddSlow();
  }
  THtTextRun* GetRun(int32_t Index) { return Items() + Index; }
  const THtTextRun* GetRun(int32_t Index) const { return Items() + Index; }
  int32_t Count() const { return int32_t(FCount); }
  void Clear() noexcept;

 private:
  // FCount <= 1: the run (if any) in FOne; else FMany.
  union {
    THtTextRun FOne;
    THtTextRun* FMany;
  };
  uint32_t FCount = 0;

 public:
  // The font scale the runs were measured at (held after the count: no hole).
  float FontScale = 0;

 private:
  THtTextRun* Items() noexcept { return FCount > 1 ? FMany : &FOne; }
  const THtTextRun* Items() const noexcept { return FCount > 1 ? FMany : &FOne; }
  // Add where the runs fill their room: the first, the second, or at a power of two.
  THtTextRun& AddSlow();
};

// The run splitting every canvas class uses unless it cuts differently.
void SplitTextRuns(StringView s, THtTextRuns& Runs);
// Generic CSS families to font names, ASCII case ignored ("monospace" ->
// "Courier New", "sans-serif" -> "Arial", ...); other names unchanged.
void DecodeGenericFontFamily(String& Family);

}  // namespace ht
