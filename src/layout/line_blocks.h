// Line blocks: one run of an element's inline content as the line builder placed
// it (a stretch of a text element, or the whole box of an inline-level element),
// with its place on its line, its size and flags.
//
// The blocks of one flow form a doubly linked chain in reading order; the links
// are only changed through SetNextBlock, SetPreviousBlock and RemoveFromFlow, so
// the two directions always agree. An element owns its blocks (THtLineBlocks);
// a block that goes away leaves its chain first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/matrix.h"
#include "canvas/text_runs.h"
#include "core/base/geometry.h"
#include "css/css_enums.h"

namespace ht {

class TElement;

class THtLineBlock : public THtTextRun {
 public:
  explicit THtLineBlock(TElement* AE = nullptr) : E(AE) {}
  // Leaves its chain, unless the container of its element is being freed (then
  // the whole chain goes).
  ~THtLineBlock() override;
  THtLineBlock(const THtLineBlock&) = delete;
  THtLineBlock& operator=(const THtLineBlock&) = delete;

  TElement* E = nullptr;  // not owned
  float Left = 0, Top = 0;
  float LogicalHeight = 0;
  float Ascent = 0;
  TVAlign VAlign = TVAlign::vaBaseLine;

  THtLineBlock* NextBlock() const noexcept { return FNextBlock; }
  THtLineBlock* PreviousBlock() const noexcept { return FPreviousBlock; }
  // Links Value after this block (and this block before Value); a block never
  // follows itself (EAssertionFailed "Assertion failure").
  void SetNextBlock(THtLineBlock* Value);
  void SetPreviousBlock(THtLineBlock* Value);
  // Takes the block out of its chain, joining its neighbours.
  void RemoveFromFlow();

  // --- geometry (vertical writing swaps the axes)
  bool Vertical() const;
  float X() const { return Vertical() ? Top : Left; }
  float Y() const { return Vertical() ? Left : Top; }
  float XSize() const { return Vertical() ? LogicalHeight : LogicalWidth; }
  float YSize() const { return Vertical() ? LogicalWidth : LogicalHeight; }
  TRectF R() const;
  TRectF LogicalR() const { return R(); }
  float Descent() const { return LogicalHeight - Ascent; }

  // --- kind and text
  bool IsText() const { return Flags.contains(THtTextRunFlag::trfText); }
  bool IsLineBreak() const { return Flags.contains(THtTextRunFlag::trfLineBreak); }
  bool InFlow() const { return !Flags.contains(THtTextRunFlag::trfOutofFlow); }
  bool IsHidden() const { return Flags.contains(THtTextRunFlag::trfHidden); }
  // Text without hidden, line-break, blank or space flags.
  bool IsPlainText() const;
  bool IsInlineMarker() const;
  // A text block starting with a letter (ASCII, or a Unicode letter above 127).
  bool IsLetters() const;
  // A text block starting with a digit 0-9.
  bool IsNumbers() const;
  int32_t LastChar() const { return Start + Count - 1; }
  // 1 for a replaced element, 0 when hidden, else Count.
  int32_t VisibleLength() const;
  // Count characters of the element's content from Start.
  String Text() const;
  // Flags from the element: block-like and out-of-flow elements; none for text
  // (the line builder sets those).
  void UpdateFlags();

  // The word around this block: back over letters and inline markers, forward
  // over letters, digits and inline markers. False unless plain text.
  bool GetWord(struct THtWord& W);

 private:
  THtLineBlock* FNextBlock = nullptr;
  THtLineBlock* FPreviousBlock = nullptr;
};

// A word as its first and last block, linked through NextBlock.
struct THtWord {
  THtLineBlock* StartBlock = nullptr;
  THtLineBlock* EndBlock = nullptr;
  // The texts of the blocks from StartBlock to EndBlock.
  String Text() const;
};

// The line blocks of one element, in creation order; owns them.
class THtLineBlocks {
 public:
  THtLineBlocks() = default;
  ~THtLineBlocks();
  THtLineBlocks(const THtLineBlocks&) = delete;
  THtLineBlocks& operator=(const THtLineBlocks&) = delete;

  // A new block of E, appended, its flags set from E.
  THtLineBlock* CreateBlock(TElement* E);
  THtLineBlock* GetBlock(int32_t Index) const { return FItems[size_t(Index)].get(); }
  // The first block on Line; null when none.
  THtLineBlock* GetLineBlock(int32_t Line) const;
  int32_t Count() const { return int32_t(FItems.size()); }
  void Clear();

 private:
  std::vector<std::unique_ptr<THtLineBlock>> FItems;
};

}  // namespace ht
