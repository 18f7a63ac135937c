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
#include "core/nodes/node_arena.h"
#include "core/base/geometry.h"
#include "css/css_enums.h"

namespace ht {

class TElement;
class THtNodeArena;

class THtLineBlock : public THtTextRun {
 public:
  explicit THtLineBlock(TElement* AE = nullptr) : E(AE) {}
  // Leaves its chain (unless it was released).
  ~THtLineBlock();
  THtLineBlock(const THtLineBlock&) = delete;
  THtLineBlock& operator=(const THtLineBlock&) = delete;

  // First, in the run's unused end: a line is made for every run of text.
  TVAlign VAlign = TVAlign::vaBaseLine;

 private:
  bool FReleased = false;

 public:
  TElement* E = nullptr;  // not owned
  float Left = 0, Top = 0;
  float LogicalHeight = 0;
  float Ascent = 0;

  THtLineBlock* NextBlock() const noexcept { return FNextBlock; }
  THtLineBlock* PreviousBlock() const noexcept { return FPreviousBlock; }
  // Links Value after this block (and this block before Value); a block never
  // follows itself (EAssertionFailed "Assertion failure").
  void SetNextBlock(THtLineBlock* Value);
  void SetPreviousBlock(THtLineBlock* Value);
  // Takes the block out of its chain, joining its neighbours.
  void RemoveFromFlow();
  // Takes the block out of its chain for good: its element is being freed, and
  // the block is then freed without touching any other block.
  void Release() noexcept {
    RemoveFromFlow();
    FReleased = true;
  }

  // --- geometry (vertical writing swaps the axes)
  bool Vertical() const;
  float X() const { return Vertical() ? Top : Left; }
  float Y() const { return Vertical() ? Left : Top; }
  float XSize() const { return Vertical() ? LogicalHeight : LogicalWidth; }
  float YSize() const { return Vertical() ? LogicalWidth : LogicalHeight; }
  TRectF R() const;
  TRectF LogicalR() const { return R(); }
  // The block's rectangle in document pixels (R is in its container's content box).
  TRectF RealRect() const;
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
  // Count characters from Start of what the element lays out: a text
  // element's laid-out text (after text-transform), else its content.
  String Text() const;
  // What those characters are as written: the content (or the text a template
  // expression shows) they were laid out from, before text-transform.
  String WrittenText() const;
  // The characters a text block shows: its range of the text element's
  // laid-out text (empty for a line break and for a block of another element).
  String DisplayText() const;
  // The Text of every block of the line, from LineStart to LineEnd.
  String FullLineText() const;
  // Flags from the element: block-like and out-of-flow elements; none for text
  // (the line builder sets those).
  void UpdateFlags();

  // The white-space that rules breaks around the block: pre-line for a forced
  // line break, nowrap for a box that is not inline-level, else the element's.
  TWhiteSpace WhiteSpace() const;
  bool CanBreakBefore() const;
  bool CanBreakAfter() const;

  // --- navigation across nested flows (null at the ends)
  // The next block in reading order: into an element's own flow, along the
  // chain, and out of a nested chain to the block after its element.
  THtLineBlock* Next() const;
  THtLineBlock* Previous() const;
  // The last block of the nested chains below this block's element (itself
  // when it has none).
  THtLineBlock* Last() const;
  // Next / Previous until a block that is not hidden, is a line element, is not
  // a text block of zero characters and does not belong to an out-of-flow element.
  THtLineBlock* NextVisible() const;
  THtLineBlock* PreviousVisible() const;
  // The earliest visible block on this block's line (not past a line break).
  THtLineBlock* LineStart() const;
  // The earliest visible block of the paragraph: as LineStart, but across soft
  // wraps (back to the last line break within the same container).
  THtLineBlock* WrappedLineStart() const;
  // The last visible block on this block's line (the line break when the line
  // ends with a box and a break).
  THtLineBlock* LineEnd() const;
  // The block of this block's element nearest to the document x: the first one
  // when X lies before it (left of it left-to-right, right of it right-to-left),
  // else the first whose span (left truncated to right rounded up) holds X, else
  // the element's last block.
  THtLineBlock* Nearestto(float X) const;
  // Both elements have the same container.
  bool SameBlock(const THtLineBlock* ABlock) const;
  // Both blocks lie on one line of one flow (counting the lines of nested
  // inline content in their container).
  bool SameLine(const THtLineBlock* ABlock) const;

  // The word around this block: back over letters and inline markers, forward
  // over letters, digits and inline markers. False unless plain text.
  bool GetWord(struct THtWord& W);
  // Selects the word around the content index CharPos of this block in the
  // document's selection: its start (Left) and its end (Right), following the
  // word into the neighbouring text blocks of the line.
  void SelectWordAt(int32_t CharPos, bool Left, bool Right);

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
  // The same word as written (before text-transform): what a spelling check reads.
  String WrittenText() const;
  // The word's first and last character in the document's running text.
  int32_t AbsoluteStart() const;
  int32_t AbsoluteEnd() const;
  // Some block's element lies in the document's selection.
  bool InSelection() const;
  // Makes the word the document's selection.
  void Select() const;
};

// The line blocks of one element, in creation order; owns them. One block is
// held directly, more through an array of pointers; blocks and array are placed
// in the owner's node arena when it has one (the heap otherwise), so a tree's
// runs cost no general allocation each.
class THtLineBlocks {
 public:
  THtLineBlocks() = default;
  ~THtLineBlocks();
  THtLineBlocks(const THtLineBlocks&) = delete;
  THtLineBlocks& operator=(const THtLineBlocks&) = delete;

  // A new block of E (the owner), appended, its flags set from E.
  THtLineBlock* CreateBlock(TElement* E);
  THtLineBlock* GetBlock(int32_t Index) const { return Items()[size_t(Index)]; }
  // The first block on Line; null when none.
  THtLineBlock* GetLineBlock(int32_t Line) const;
  int32_t Count() const { return int32_t(FCount); }
  int32_t IndexOf(const THtLineBlock* B) const;
  // Frees the block at Index (it leaves its chain).
  void Delete(int32_t Index);
  // Frees the blocks from Index to the end.
  void Truncate(int32_t Index);
  // Moves the block at CurIndex to NewIndex.
  void Move(int32_t CurIndex, int32_t NewIndex);
  // Inserts a new block of E (the owner) at Index.
  THtLineBlock* InsertBlock(int32_t Index, TElement* E);
  void Clear();

 private:
  // FCapacity 0: at most one block, in FOne; else FMany holds FCapacity slots.
  union {
    THtLineBlock* FOne = nullptr;
    THtLineBlock** FMany;
  };
  uint32_t FCount = 0;
  uint32_t FCapacity : 31 = 0;
  // The blocks and the array are in a node arena (else the heap): the arena of the
  // first block's page, chosen by the first block, forgotten with the last.
  uint32_t FInArena : 1 = 0;

  THtLineBlock* const* Items() const noexcept { return FCapacity ? FMany : &FOne; }
  THtLineBlock** Items() noexcept { return FCapacity ? FMany : &FOne; }
  // Where the blocks are (null: the heap); only while there is a block.
  THtNodeArena* Arena() const noexcept {
    return FInArena ? THtNodeArena::Owner(Items()[0]) : nullptr;
  }
  // A free slot at Index (the blocks from Index on move up one), its array in Arena.
  THtLineBlock** OpenSlot(uint32_t Index, THtNodeArena* Arena);
  THtLineBlock* NewBlock(TElement* E, THtNodeArena* Arena);
  static void FreeBlock(THtLineBlock* B, THtNodeArena* Arena) noexcept;
  static void* Allocate(size_t Size, THtNodeArena* Arena);
  static void Free(void* P, size_t Size, THtNodeArena* Arena) noexcept;
  // After the count dropped: the array and the arena go with the last block.
  void Shrunk(THtNodeArena* Arena) noexcept;
};

}  // namespace ht
