// TFlow: the line builder of one block container (its Owner).
//
// Box building appends the container's inline content to the flow as a chain
// of line blocks (text runs, the opening and closing markers of inline
// elements, atomic boxes, line breaks, floats, positioned and block children),
// accumulating the container's minimum and maximum content widths on the way.
// CalcLines breaks the chain into lines and CalcCurrentLine finishes each line:
// bidirectional order, horizontal positions, justification, tab stops, line
// height and baseline, vertical alignment, float avoidance and alignment.
//
// The flow owns only its line records; the blocks belong to their elements'
// LineBlocks lists and are merely linked here.
//
// Floats are placed here, but their bands are kept in the container's float map
// (css/float_map.h): a styled node owns the map and the CSS box metrics read it,
// so it stands below the layout engine, in CSS.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/nodes/node_arena.h"
#include "css/css_enums.h"
#include "layout/document/flow_lines.h"
#include "layout/document/line_blocks.h"

namespace ht {

class TElement;
class THtLanguage;
class TBaseElementStyle;
struct TCSSValue;

// A flow is placed in its owner's node arena (see TElement::EnsureSelfFlow).
class TFlow : public THtArenaObject {
 public:
  explicit TFlow(TElement* AContainer);
  TFlow(const TFlow&) = delete;
  TFlow& operator=(const TFlow&) = delete;

  // --- building the chain
  // Empties the chain and starts the width accumulation at the text indent.
  void Reset();
  // Appends a run; false when the run was dropped (collapsed white space: it
  // stays in its element's list, hidden, with width 0).
  bool AddBlock(THtLineBlock* ABlock);
  // Closes the min/max accumulation after the last run.
  void UpdateMinMax();

  // --- lines
  // Rewinds the flow for a new layout pass.
  void BeforeCalcLayout();
  // Breaks the chain into lines and places every run; true when the layout of
  // an atomic or block child changed. False for an empty chain.
  bool CalcLines();
  // Flex layout of a flex container's items (not in paged documents, which lay
  // flex containers out as flows); always true.
  bool CalcFlexLines();
  // The content widths of a flex container's item E (outer deltas Delta): a
  // row adds the items' widths, a column takes the widest; false when the
  // owner lays out no flex lines.
  bool AddFlexItemWidths(TElement* E, float Delta);
  // Enters the element of Block into the line size; false when it does not count.
  bool AddToLineSize(THtLineInfo& ALine, THtLineBlock* Block, THtLineSize& LineSize);
  // The pen position at which the tab run LB ends when it starts at X (the
  // owner's tab stops, or its tab interval).
  float CustomTabStop(THtLineBlock* LB, THtLineBlock* LastBox, float X);
  void NextLine();
  // The record of line Index; outside 0 .. LineCount - 1 raises
  // "flow line index out of range".
  PHtLineInfo GetLine(int32_t Index);
  int32_t LineCount() const { return int32_t(Lines.size()); }
  // Whether line Index holds in-flow content (text, an atomic box, a break or an
  // inline box with margins, borders or paddings across): a line of nothing
  // but positioned boxes is no line box, for heights and baselines alike.
  bool LineHoldsContent(int32_t Index) const;
  // The nearest line before Index that margins do not collapse through: a
  // block line, or one that holds content or takes room (-1 when none). A line
  // of nothing but positioned boxes or empty inline elements is passed over.
  int32_t LineBefore(int32_t Index) const;
  PHtLineInfo CurrentLine() { return &Lines[size_t(Line)]; }
  bool IsLineStart() const { return FirstBlock == nullptr; }
  void UpdateContentRect(const TRectF& R);
  void ShiftLine(int32_t Index, float dx, float dy);
  // Places the block run Run on line Index again, below line Index - 1, as the
  // line pass places it (its margins collapsed with the block above, the block
  // laid out); the pen and the current line stay.
  void PlaceBlockAgain(int32_t Index, THtLineBlock* Run);
  // The owner's child nearest to x on Line (nil beyond 10000 pixels).
  TElement* GetLineElement(int32_t ALine, float x) const;

  // (The pointers come first and the flags last: the record has no holes.)
  THtLineList Lines;
  TElement* const Owner;
  THtLineBlock* FirstBlock = nullptr;
  THtLineBlock* LastBlock = nullptr;
  THtLineBlock* FirstBlocktoPrint = nullptr;
  THtLineBlock* LastBlocktoPrint = nullptr;
  THtLineBlock* FirstNonPrintedBlock = nullptr;
  TRectF ContentRect;
  float RunMinWidth = 0;
  float LineMaxWidth = 0;
  float LineFloatWidth = 0;
  float PenX = 0;
  float PenY = 0;
  float ContentBottom = 0;
  // The pen where the block of the block line being placed was met (before
  // its margins collapsed), for the collapsing of its children's margins
  // through it while it is laid out.
  float BlockPenY = 0;
  int32_t Line = 0;
  float MaxContentWidth = 0;
  float MinWidth = 0;
  int32_t TextIndent = 0;
  int32_t ContentWidth = 0;
  int32_t StartY = 0;
  // The runs the last screen paint of the flow walked (a measure of its work).
  int32_t PaintedRuns = 0;
  // In paged layout: LastBlocktoPrint is a block child that begins on this
  // page and goes on on the next.
  bool LastBlockContinues = false;

 private:
  // The owner's text-indent in whole pixels, of its inner width as it stands.
  int32_t OwnersTextIndent() const;
  float LineWidthAt(bool WithFloats, float Height) const;
  // What a line pass (CalcLines, or a block line placed again) works with, on
  // the stack while the flow builds its lines: a flow keeps only their result.
  struct TLinePass {
    // The owner's tab stops (its tab-stops declaration), read as the pass begins.
    explicit TLinePass(const TElement* Owner);
    const TCSSValue* TabStops = nullptr;
    // The hyphenation language under word-break: hyphens.
    const THtLanguage* Language = nullptr;
    // The element whose run last entered the line size.
    TElement* LastMeasured = nullptr;
    // The lowest top of a float placed in the pass.
    float FloatTop = 0;
    // Where the last tab run ended (-1: none on the line).
    float TabEnd = -1;
    // The container's own line (AddStrut), worked out once a pass.
    float StrutAscent = 0, StrutDescent = 0;
    bool StrutReady = false;
    // The container's font box (its ascent and descent, without leading), which
    // text-top and text-bottom align to; worked out with the strut.
    float FontAscent = 0, FontDescent = 0;
    // The line holds something besides inline markers.
    bool HasContent = false;
    // A decimal tab aligns the next text run at its separator.
    bool DecimalTabPending = false;
  };
  // Makes Pass the flow's pass for the scope's life (the one before comes back after).
  class TLinePassScope {
   public:
    TLinePassScope(TFlow& AFlow, TLinePass& APass) : F(AFlow), FBefore(AFlow.FPass) {
      F.FPass = &APass;
    }
    ~TLinePassScope() { F.FPass = FBefore; }
    TLinePassScope(const TLinePassScope&) = delete;
    TLinePassScope& operator=(const TLinePassScope&) = delete;

   private:
    TFlow& F;
    TLinePass* FBefore;
  };
  // The pass under way (null outside one).
  TLinePass* FPass = nullptr;
  // Places the runs FirstBox .. LastBox as one line (within a pass).
  bool CalcCurrentLine(THtLineBlock* FirstBox, THtLineBlock* LastBox, THtLineSize& LineSize,
                       float LineSpace, int32_t StartX, bool IsLastLine, bool HasRTL);
  // The width of the text of a decimal-tab run up to its separator.
  float DecimalAlignOffset(THtLineBlock* LB) const;
  void ResolveBidi(THtLineBlock* FirstBox, THtLineBlock* LastBox);
  void JustifyLine(THtLineBlock* FirstBox, THtLineBlock* LastBox, float LineSpace, int32_t StartX);
  void CalcLineMetrics(THtLineBlock* FirstBox, THtLineBlock* LastBox, THtLineSize& LS);
  void AddInlineStruts(THtLineBlock* FirstBox, THtLineBlock* LastBox, THtLineSize& LS);
  // The state of CalcLines while it breaks one line: the white space of the owner,
  // the line's first run, its size and room, and what the scan of its runs found
  // (the last run on it, break opportunities, why it ended).
  struct TLineScan {
    TWhiteSpace WS = TWhiteSpace::wsNormal;
    THtLineBlock* Start = nullptr;
    THtLineSize LS;
    float LineWidth = 0;
    bool HasRTL = false;
    // How often the line moved down beside floats.
    int Lowered = 0;
    // The line keeps a first piece too wide for the room beside the floats where
    // it is (it found no lower place).
    bool OverflowBesideFloats = false;
    // The height the line was found to need where it stood, beside floats that
    // leave a line that high no room: it is built again lower down with it.
    float MinHeight = 0;
    bool Restart = false;
    // The layout of an atomic or block child changed.
    bool Result = false;
    THtLineBlock* R = nullptr;
    THtLineBlock* BreakAfter = nullptr;
    THtLineBlock* BreakAnywhere = nullptr;
    // The line break that ends the line (a <br clear> puts the next line below floats).
    THtLineBlock* LineBreak = nullptr;
    bool Forced = false, Overflow = false, LastLine = false;
    TCSSWordBreak WB = TCSSWordBreak::wbNormal;
    // The owner's style, and the last run that went onto the line (a break
    // opportunity after it counts before the next).
    const TBaseElementStyle* OwnerStyle = nullptr;
    THtLineBlock* Prev = nullptr;
  };
  // The steps of CalcLines. The pass's state reset from its first printed run,
  // which it returns (null for a chain with nothing to show).
  THtLineBlock* BeginLinePass();
  // A new line at the pen (BeginLine), or the current one built again from its
  // start, lower down or overflowing where it is (RestartLine).
  void BeginLine(TLineScan& S);
  void RestartLine(TLineScan& S);
  // The runs from S.Start onto the line until one forces a break or overflows;
  // false when a page ends before the line's first run (the pass is finished).
  bool ScanLine(TLineScan& S);
  // The steps of ScanLine for the run S.R: a block child or a run out of flow (a
  // float placed, a positioned box or footnote set at the pen), and a run in the
  // line (break opportunities, an atomic box laid out, tabs, the pen moved, the
  // line's height); true when the line ends there.
  bool ScanOutOfLineRun(TLineScan& S);
  bool ScanInlineRun(TLineScan& S);
  // The line overflowed at S.R: true when it is to be built again (lower down
  // beside the floats, or overflowing where it is), else S.R becomes the last run
  // that stays on it (a break opportunity, a hyphenated or split word).
  bool BreakOverflowingLine(TLineScan& S);
  // Inline end markers and collapsible white space after R stay on R's line.
  void KeepLineEnd(THtLineBlock*& R);
  // The steps of CalcCurrentLine. The line's direction (its runs' bidirectional
  // order resolved first): right to left for such an owner, else that of its first
  // strong text run.
  bool LineDirection(THtLineBlock* FirstBox, THtLineBlock* LastVisible, bool HasRTL);
  // The runs placed along the line from PenX in its direction (sequences of the
  // other direction backwards, tab stops, decimal tabs), floats laid out; true
  // when the line has content. BlockRun receives the run of a block child.
  bool PlaceRunsAlong(THtLineBlock* FirstBox, THtLineBlock* LastVisible, bool RTL,
                      THtLineBlock*& BlockRun);
  // A line that holds the block child of Run: the block below cleared floats or
  // beside them, its top margin collapsed, laid out and measured.
  void PlaceBlockLine(THtLineBlock* Run, float LineSpace);
  // The line's offsets beside the floats (lower down where it does not fit) and
  // the left edge its alignment gives it.
  float LineAlignOffset(float LineSpace, bool RTL);
  // A forced break's line: the collapsible white space before the break takes
  // no room (the runs after it move back); PenX follows.
  void HangSpaceBeforeBreak(THtLineBlock* FirstBox, THtLineBlock* LastVisible);
  // The runs' tops by their vertical alignment and their lefts moved by Offset.
  void PlaceRunsAcross(THtLineBlock* FirstBox, THtLineBlock* LastBox, const THtLineSize& LS,
                       bool RTL, float Offset);
  // Whether the line from FirstBox to LastBox holds anything that makes it a
  // line box of the container's height at least (text, an atomic box, a line
  // break, an inline box with room across); never in quirks mode.
  bool NeedsStrut(THtLineBlock* FirstBox, THtLineBlock* LastBox) const;
  // Enters the container's own font and line height into the line size.
  void AddStrut(THtLineSize& LS);
  // The container's font box above and below the baseline (TLinePass::FontAscent).
  void OwnerFontBox(float& Ascent, float& Descent);
  // A box Height high aligned text-top (Top) or text-bottom: its top (bottom) on
  // the top (bottom) of the font box of the inline box Outer it stands in (null:
  // the container's), the rest below (above) it.
  void StandAtFontBoxEdge(THtLineSize& LS, bool Top, float Height, const TElement* Outer);
  void PlaceFloat(THtLineBlock* R, float LineWidth, const THtLineSize& LS);
  // The first height from Y below the floats of the cleared Sides (bit 1 left,
  // bit 2 right) of the owner.
  float ClearedY(float Y, uint8_t Sides) const;
  // Where the block B, Height high, that keeps clear of the floats stands: at
  // PenY beside them, or lower down where the room is wide enough for it
  // (PenY moves there); Left and Right receive the room the floats take there.
  void PlaceBesideFloats(const TElement* B, float LineSpace, float Height, float& Left,
                         float& Right);
  bool HyphenateBlock(THtLineBlock*& R, THtLineBlock*& BreakAfter, float LineWidth);
  void CollapseTrailingSpace(THtLineBlock*& R);
  // Takes the last block child's collapsing bottom margin out of the flow.
  void CollapseLastMargin();
  void RestoreSpaceWidths(THtLineBlock* Start);

  // The paint index: one entry per line of the chain, the first run of the line
  // and the span its runs can paint over; Reach is the largest bottom up to each
  // line, Floor the smallest top from each line on (of the bounded lines), so
  // that the first and last lines to walk are found by binary search; Always
  // holds the lines that may paint anywhere.
  struct TPaintLine {
    THtLineBlock* First = nullptr;
    float Top = 0, Bottom = 0;
  };
  struct TPaintIndex {
    std::vector<TPaintLine> Lines;
    std::vector<float> Reach, Floor;
    std::vector<int32_t> Always;
    uint32_t Epoch = 0;
    bool Built = false, Usable = false;
    float CX = 0, CY = 0;
    THtLineBlock* FirstBlock = nullptr;
    THtLineBlock* LastBlock = nullptr;
  };
  // The paint and hit indexes, made together by the first paint or mouse-move
  // walk over a flow of kPaintIndexMinLines lines or more (few flows have so
  // many: the others keep one null pointer).
  struct TIndexes {
    TPaintIndex Paint, Hit;
  };
  std::unique_ptr<TIndexes> FIndexes;
  TIndexes& EnsureIndexes();
  void BuildPaintIndex(float CX, float CY);
  // Marks the index stale (a layout step of the flow).
  void LayoutChanged();

  // --- the paint index (flow_paint.cpp)
 public:
  // A run chain of many lines is painted line by line only where a line can
  // show: each line (a stretch of the chain with one Line number) keeps the
  // vertical span its runs can paint over, with the boxes, list markers,
  // content and shadows of block children and the backgrounds and borders of
  // inline boxes over all their lines; a line whose runs may paint anywhere
  // (positioned, transformed or special elements) is always walked. The index is
  // built by the first paint after a change of the document's layout or style
  // (THtDocument::LayoutEpoch) or of the flow's origin, and marks the runs'
  // elements drawn as a walk over every run would.
  struct TPaintRange {
    THtLineBlock* From = nullptr;
    THtLineBlock* To = nullptr;  // excluded; null: to the end of the chain
  };
  // The stretches of the chain to walk, in chain order, for a paint of the
  // vertical span [Top, Bottom] in the coordinates of the flow's runs, with the
  // runs' elements drawn at (CX, CY). False when the flow keeps no index (too
  // few lines, or lines out of chain order): every run is walked.
  bool PaintRanges(float CX, float CY, float Top, float Bottom, std::vector<TPaintRange>& Ranges);
  // Flows of fewer lines are walked whole.
  static constexpr int32_t kPaintIndexMinLines = 16;

  // --- the hit index (hit_test.cpp)
 public:
  // The stretches of the chain whose elements the mouse-move walk must visit for
  // a point at height Y in the frame of the owner's children, in chain order.
  // Each line keeps the vertical span in which what its elements' walks reach
  // can take the pointer (boxes, inline rectangles, resize edges and designer
  // handles, with those of their flows' content); a line holding an element that
  // may take it anywhere (a frame of its own, a transform, scrolled content, a
  // class that tests itself) is always visited. Built by the first walk after a
  // change of where boxes stand (THtDocument::GeometryEpoch). False when the flow
  // keeps no index (too few lines, lines out of chain order): every run is
  // visited.
  bool HitRanges(float Y, std::vector<TPaintRange>& Ranges);

 private:
  void BuildHitIndex();
  // Empties X for a build at Epoch over the chain as it is now.
  void StartIndex(TPaintIndex& X, uint32_t Epoch) const;
  // Reach, Floor and Always of an index whose lines hold their spans (empty
  // while Top > Bottom); Anywhere tells the lines that are always walked.
  static void FinishIndex(TPaintIndex& X, const std::vector<bool>& Anywhere);
  // The stretches of the index X to walk for the span [Top, Bottom].
  static void IndexRanges(const TPaintIndex& X, float Top, float Bottom,
                          std::vector<TPaintRange>& Ranges);

  // --- pages, columns and vertical writing (flow_pages.cpp)
 public:
  // Spreads the lines over the owner's columns (after the lines are built).
  void DistributeColumns();
  // Turns the lines, built horizontally, into the lines of a vertical writing
  // mode: they run from the right (vertical-rl) or from the left.
  void TransposeVertical(TCSSWritingMode WritingMode);
  // The pass kept lines of the flow on the current page.
  bool PlacedOnPage() const { return FPage.Kept > 0; }
  // For owners that place their content themselves (tables place rows).
  void SetPlacedOnPage(bool On) { FPage.Kept = On ? 1 : 0; }
  // The page's bottom in the owner's content box as the last paged pass found
  // it, in one column of horizontal lines; false otherwise (not paged, columns,
  // vertical writing).
  bool PageEnd(float& Y) const;

 private:
  struct TPagePass {
    bool Paged = false;        // the document is laid out in pages
    bool Unbreakable = false;  // the owner's lines never break at a page end
    bool Avoid = false;        // page-break-inside: avoid
    bool HadContent = false;   // the page held content when the pass began
    int32_t Kept = 0;          // lines kept on this page
    float Room = 0;            // the room left on the page below the content top
    float ColumnHeight = 0;    // paged columns: the height of one column
    float Pushed = 0;          // room lost to lines moved to the next column
    int32_t Columns = 1;
    float Gap = 0;
  };
  TPagePass FPage;
  // Runs from the print cursor on that line building marked processed (-1:
  // not known), so that a page clears the marks without walking the rest of
  // the flow.
  int32_t FProcessedAhead = -1;
  // The last run of the chain that is neither an inline marker nor out of flow
  // (null: none), while FLastInFlowKnown: AddBlock keeps it, so that a container
  // of many floats is not walked back over all of them for every run. Anything
  // else that changes the chain's end forgets it.
  bool FLastInFlowKnown = false;
  THtLineBlock* FLastInFlow = nullptr;
  // The run AddBlock compares a new run with: the last one before Run's place
  // (from Run back) that is neither an inline marker nor out of flow.
  static THtLineBlock* LastInFlowFrom(THtLineBlock* Run);
  void MarkProcessed(THtLineBlock* R);
  friend void EndPrintedPage(TFlow&, const std::function<void(THtLineBlock*)>&);
  // The width of a line before floats: the owner's inner width (its inner
  // height in vertical writing), one column's with columns.
  float BaseLineWidth() const;
  void BeginPagePass(THtLineBlock* Start);
  // page-break-before: always on R ends the page before it.
  bool PageBreakBefore(THtLineBlock* R);
  // R ends its line (page-break-after: always, break-after: column).
  bool EndsLineAfter(const THtLineBlock* R) const;
  // After a line was finished in paged layout: keeps it on the page or takes
  // it back; true when the pass stops.
  bool FinishPagedLine(THtLineBlock* Start, THtLineBlock* R, float BottomBefore);
  void DropLine(float BottomBefore);
  // A block line whose box Box goes on to the next page without a part on
  // this one: the floats the line placed before the box that fit on this page
  // (in order, up to the first that does not) stay on it and count as kept.
  // Returns the first float that goes on with the box (Box when all stay);
  // AfterKept: the run after the last float that stays (Start when none does).
  THtLineBlock* KeepFloatsBefore(THtLineBlock* Start, THtLineBlock* Box, bool EmptyPage,
                                 THtLineBlock*& AfterKept);
  // The part of the box of the block child E above the page: all the pages
  // before held of a box that began there, the top margin of one at the top of
  // a page its owner goes on to after a break that was not forced; 0 otherwise.
  float PartAbovePage(const TElement* E) const;
  // The end of a pass: the last child's bottom margin, columns, vertical writing.
  void FinishPass();
};

}  // namespace ht
