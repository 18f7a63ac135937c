/*
 * Implements the runs of a flow, linked in a two-way chain, and the lists that own them. A run
 * finds its line, word and visible neighbours by walking the chain and comparing flow containers
 * and line numbers, and takes its text from its element by a 1-based Start and a Count. The list
 * creates blocks in an arena or on the heap and keeps their order in an array of its own. List and
 * chain are separate: the list's methods set no links, while destroying a block normally unlinks
 * it from its neighbours.
 */
#include "layout/document/line_blocks.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "core/nodes/node_arena.h"
#include "css/element_style.h"
#include "layout/document/element.h"
#include "layout/document/flow_lines.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

// Answers for the same displays as IsBlockLikeDisplay in layout_util.h. The flags set by
// UpdateFlags rest on this list and SameLine on the other, so a change to one belongs in both.
bool BlockLikeDisplay(TDisplayStyle D) {
  switch (D) {
    case TDisplayStyle::dsBlock:
    case TDisplayStyle::dsTable:
    case TDisplayStyle::dsTableRow:
    case TDisplayStyle::dsTableRowGroup:
    case TDisplayStyle::dsListItem:
    case TDisplayStyle::dsFlex:
      return true;
    default:
      return false;
  }
}

// Floats count here too, unlike in OutOfFlowPositioned. An element without a style is in the flow.
bool OutOfFlow(const TElement& E) {
  const TBaseElementStyle* s = E.BaseStyle();
  if (!s) return false;
  const TElementPosition p = s->Position();
  return p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
         p == TElementPosition::epRunning || s->Float() != TFloat::fNone;
}

// The characters a run of E counts in: the laid-out text of a text element
// (after text-transform, or the text a template expression shows).
StringView RunChars(const TElement* E) {
  return E->IsText() ? static_cast<const TTextElement*>(E)->Text() : E->Content().View();
}

// The character at the 1-based index I of the block's element; 0 outside.
Char CharAt(const THtLineBlock& B, int32_t I) {
  if (!B.E || I <= 0) return 0;
  const StringView c = RunChars(B.E);
  // For a text of 5 characters, I = 1 reads c[0], I = 5 reads c[4] and I = 6 gives 0.
  return size_t(I) <= c.size() ? c[size_t(I) - 1] : 0;
}

}  // namespace

THtLineBlock::~THtLineBlock() {
  if (!FReleased) RemoveFromFlow();
}

// Keeps both directions in step. With A-B and X-C linked, A.SetNextBlock(C) clears B's back link,
// then C.SetPreviousBlock(A) clears X's forward link. FNextBlock is assigned before that call, so
// the check there finds the link in place and the two setters do not call each other endlessly.
void THtLineBlock::SetNextBlock(THtLineBlock* Value) {
  if (Value == this) throw EAssertionFailed(u"Assertion failure");
  if (FNextBlock != Value && FNextBlock && FNextBlock->FPreviousBlock == this)
    FNextBlock->FPreviousBlock = nullptr;
  FNextBlock = Value;
  if (Value && Value->FPreviousBlock != this) Value->SetPreviousBlock(this);
}

void THtLineBlock::SetPreviousBlock(THtLineBlock* Value) {
  if (Value == this) throw EAssertionFailed(u"Assertion failure");
  if (FPreviousBlock != Value && FPreviousBlock && FPreviousBlock->FNextBlock == this)
    FPreviousBlock->FNextBlock = nullptr;
  FPreviousBlock = Value;
  if (Value && Value->FNextBlock != this) Value->SetNextBlock(this);
}

// Closes the gap: removing B from A-B-C leaves A-C. A neighbour is changed only where it still
// points to this block.
void THtLineBlock::RemoveFromFlow() {
  THtLineBlock* prev = FPreviousBlock;
  THtLineBlock* next = FNextBlock;
  FPreviousBlock = nullptr;
  FNextBlock = nullptr;
  if (prev && prev->FNextBlock == this) prev->FNextBlock = next;
  if (next && next->FPreviousBlock == this) next->FPreviousBlock = prev;
}

bool THtLineBlock::Vertical() const {
  // A text takes its writing mode from its parent.
  if (!E) return false;
  if (E->Flags.contains(TElementFlag::efVertical)) return true;
  return E->IsText() && E->Parent() && E->Parent()->Flags.contains(TElementFlag::efVertical);
}

TRectF THtLineBlock::R() const {
  // Vertical text swaps the axes. Left 10, Top 20, LogicalWidth 50 and LogicalHeight 12 give {20,
  // 10, 32, 60} here and {10, 20, 60, 32} in horizontal text.
  if (Vertical()) return TRectF{Top, Left, Top + LogicalHeight, Left + LogicalWidth};
  return TRectF{Left, Top, Left + LogicalWidth, Top + LogicalHeight};
}

bool THtLineBlock::IsPlainText() const {
  return IsText() && !Flags.contains(THtTextRunFlag::trfHidden) &&
         !Flags.contains(THtTextRunFlag::trfLineBreak) &&
         !Flags.contains(THtTextRunFlag::trfBlank) && !Flags.contains(THtTextRunFlag::trfSpace);
}

bool THtLineBlock::IsInlineMarker() const {
  return Flags.contains(THtTextRunFlag::trfInlineStart) ||
         Flags.contains(THtTextRunFlag::trfInlineEnd);
}

// Only the first character of the run decides. An empty position reads as 0, which is no letter.
bool THtLineBlock::IsLetters() const {
  if (!IsText()) return false;
  const Char c = CharAt(*this, Start);
  if (c < 128) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  return u_isalpha(UChar32(c));
}

bool THtLineBlock::IsNumbers() const {
  if (!IsText()) return false;
  const Char c = CharAt(*this, Start);
  return c >= u'0' && c <= u'9';
}

int32_t THtLineBlock::VisibleLength() const {
  // Tested before the hidden flag, so a replaced element counts as one character even when hidden.
  if (E && E->IsReplacedElement()) return 1;
  if (IsHidden()) return 0;
  return Count;
}

String THtLineBlock::Text() const {
  if (!E || Start <= 0 || Count <= 0) return {};
  const StringView c = RunChars(E);
  if (size_t(Start) > c.size()) return {};
  return String(c.substr(size_t(Start) - 1, size_t(Count)));
}

// Maps the run back from the laid-out text to the shown text, whose length can differ from Count.
// The end is the mapped position of the character after the run; a run that maps to nothing gives
// an empty string.
String THtLineBlock::WrittenText() const {
  if (!E || !E->IsText()) return Text();
  if (Start <= 0 || Count <= 0) return {};
  const auto* t = static_cast<const TTextElement*>(E);
  const StringView c = t->ShownText();
  const size_t from = size_t(t->ContentPos(Start)) - 1, to = size_t(t->ContentPos(Start + Count)) - 1;
  if (from >= to || from >= c.size()) return {};
  return String(c.substr(from, to - from));
}

String THtLineBlock::DisplayText() const {
  if (IsLineBreak() || !E || !E->IsText() || E->IsLineBreak() || Start <= 0 || Count <= 0)
    return {};
  const StringView t = static_cast<const TTextElement*>(E)->Text();
  if (size_t(Start) > t.size()) return {};
  return String(t.substr(size_t(Start) - 1, size_t(Count)));
}

String THtLineBlock::FullLineText() const {
  const THtLineBlock* last = LineEnd();
  String s;
  // Steps through every run between the two ends, hidden ones included; visibility matters only
  // for finding the ends.
  for (const THtLineBlock* b = LineStart(); b; b = b->Next()) {
    s += b->Text();
    if (b == last) break;
  }
  return s;
}

void THtLineBlock::UpdateFlags() {
  // Drops all flags, those for breaks and hidden runs too, so whatever sets these has to run after
  // this call.
  Flags.clear();
  if (!E || E->IsText()) return;
  const TBaseElementStyle* s = E->BaseStyle();
  if (s && BlockLikeDisplay(s->Display())) {
    Flags.include(THtTextRunFlag::trfBlock);
    if (OutOfFlow(*E)) Flags.include(THtTextRunFlag::trfOutofFlow);
  } else if (OutOfFlow(*E)) {
    Flags.include(THtTextRunFlag::trfOutofFlow);
  }
}

TWhiteSpace THtLineBlock::WhiteSpace() const {
  if (!E) return TWhiteSpace::wsNormal;
  if (E->IsLineBreak() || (E->IsText() && E->Tag() == u"br")) return TWhiteSpace::wsPreLine;
  // A box that is not inline-level, such as a block or a table cell, answers nowrap whatever its
  // own style says, since that style's mode is for the content inside it.
  if (!IsText() && !IsInlineLevelDisplay(DisplayOf(E))) return TWhiteSpace::wsNowrap;
  const TBaseElementStyle* s = RunStyle(E);
  return s ? s->WhiteSpace : TWhiteSpace::wsNormal;
}

namespace {

// The flag is a precondition and the style can only veto it: nowrap forbids the break, while a
// line break element allows it under any style. The cases are taken in the same order as in
// WhiteSpace.
bool CanBreak(const THtLineBlock& B, THtTextRunFlag Flag) {
  if (!B.Flags.contains(Flag)) return false;
  if (!B.E) return true;
  if (B.E->IsLineBreak() || (B.E->IsText() && B.E->Tag() == u"br")) return true;
  if (!B.IsText() && !IsInlineLevelDisplay(DisplayOf(B.E))) return false;
  const TBaseElementStyle* s = RunStyle(B.E);
  return !s || s->WhiteSpace != TWhiteSpace::wsNowrap;
}

bool BlockLike(const TElement* E) {
  return !E->IsText() && IsBlockLikeDisplay(DisplayOf(E));
}

}  // namespace

bool THtLineBlock::CanBreakBefore() const {
  return CanBreak(*this, THtTextRunFlag::trfBreakBefore);
}

bool THtLineBlock::CanBreakAfter() const {
  return CanBreak(*this, THtTextRunFlag::trfBreakAfter);
}

namespace {

bool QualifiesVisible(const THtLineBlock* B) {
  if (B->IsHidden()) return false;
  // A line break qualifies even with a Count of 0; other empty text runs are passed over.
  if (B->IsText()) return B->IsLineBreak() || B->Count > 0;
  return B->E && B->E->IsLineElement();
}

}  // namespace

THtLineBlock* THtLineBlock::NextVisible() const {
  THtLineBlock* b = Next();
  while (b && !QualifiesVisible(b)) b = b->Next();
  return b;
}

THtLineBlock* THtLineBlock::PreviousVisible() const {
  THtLineBlock* b = Previous();
  while (b && !QualifiesVisible(b)) b = b->Previous();
  return b;
}

// Stops after a preceding line break, which belongs to the line before. Returns this run itself
// when nothing visible precedes it on the line.
THtLineBlock* THtLineBlock::LineStart() const {
  const THtLineBlock* b = this;
  for (THtLineBlock* p = b->PreviousVisible(); p && !p->IsLineBreak() && b->SameLine(p);
       p = b->PreviousVisible())
    b = p;
  return const_cast<THtLineBlock*>(b);
}

// Compares containers instead of lines, so it goes back across soft wraps to the first run after
// the last line break in the same container.
THtLineBlock* THtLineBlock::WrappedLineStart() const {
  const THtLineBlock* b = this;
  for (THtLineBlock* p = b->PreviousVisible(); p && !p->IsLineBreak() && b->SameBlock(p);
       p = b->PreviousVisible())
    b = p;
  return const_cast<THtLineBlock*>(b);
}

THtLineBlock* THtLineBlock::Nearestto(float X) const {
  if (!E) return const_cast<THtLineBlock*>(this);
  // X is in document pixels, while the Left of a run counts from its element.
  const float x = X - E->GetRealLeft();
  THtLineBlock* b = const_cast<THtLineBlock*>(this);
  while (b->PreviousBlock()) b = b->PreviousBlock();
  while (b && b->E != E) b = b->NextBlock();
  if (!b) return const_cast<THtLineBlock*>(this);
  const TBaseElementStyle* s = RunStyle(E);
  const bool rtl = s && s->CalculatedDirection == TCSSDirection::cdRTL;
  // A point before the first run in reading direction belongs to that run. In right-to-left text
  // the first run is the rightmost, so this holds for everything to the right of its left edge.
  if (rtl ? x > b->Left : b->Left > x) return b;
  THtLineBlock* last = b;
  for (; b; b = b->NextBlock()) {
    if (b->E != E) continue;
    // The edges are widened to whole pixels, so fractional neighbours leave no gap: Left 10.4 and
    // width 20.3 cover x from 10 to 31.
    if (std::trunc(b->Left) <= x && std::ceil(b->Left + b->LogicalWidth) >= x) return b;
    last = b;
  }
  return last;
}

THtLineBlock* THtLineBlock::LineEnd() const {
  const THtLineBlock* last = this;
  const THtLineBlock* brk = nullptr;
  for (const THtLineBlock* n = NextVisible(); n && SameLine(n); n = n->NextVisible()) {
    if (n->IsLineBreak()) {
      brk = n;
      break;
    }
    last = n;
  }
  // The break is returned only when the run before it is not text: an image followed by a break
  // ends at the break, a word followed by one ends at the word.
  if (brk && !last->IsText()) return const_cast<THtLineBlock*>(brk);
  return const_cast<THtLineBlock*>(last);
}

bool THtLineBlock::SameBlock(const THtLineBlock* ABlock) const {
  return ABlock && E && ABlock->E && FlowContainer(E) == FlowContainer(ABlock->E);
}

namespace {

// Whether B, counted out to the flow of container C, lies on line L of C.
bool LineInContainer(const THtLineBlock* B, const TElement* C, int32_t L) {
  int32_t sum = B->Line;
  const TElement* e = FlowContainer(B->E);
  while (e && FlowContainer(e) != C) {
    // A block-like box on the way has lines of its own, so nothing in it shares a line with C.
    if (BlockLike(e)) return false;
    sum += e->StartLine();
    e = FlowContainer(e);
  }
  if (!e || (BlockLike(e) && e != C)) return false;
  return sum + e->StartLine() == L;
}

bool Inside(const TElement* E, const TElement* A) {
  for (const TElement* x = E; x; x = x->Parent())
    if (x == A) return true;
  return false;
}

}  // namespace

bool THtLineBlock::SameLine(const THtLineBlock* ABlock) const {
  if (!ABlock || !E || !ABlock->E) return false;
  const TElement* mine = FlowContainer(E);
  const TElement* theirs = FlowContainer(ABlock->E);
  if (mine == theirs) return Line == ABlock->Line;
  // The runs are in different flows: if one lies somewhere inside the other's container, its line
  // is counted out to that container. Where neither contains the other, the answer is no.
  if (mine && Inside(ABlock->E, mine)) return LineInContainer(ABlock, mine, Line);
  if (theirs && Inside(E, theirs)) return LineInContainer(this, theirs, ABlock->Line);
  return false;
}

// Extends over inline markers, so "wo<b>rd</b>" is one word although its runs belong to different
// elements. Backwards only letters are joined, forwards digits too: from "abc" a following "123"
// is included.
bool THtLineBlock::GetWord(THtWord& W) {
  if (!IsPlainText()) return false;
  W.StartBlock = this;
  for (THtLineBlock* p = W.StartBlock->PreviousBlock();
       p && ((p->IsPlainText() && p->IsLetters()) || p->IsInlineMarker()); p = p->PreviousBlock())
    W.StartBlock = p;
  W.EndBlock = W.StartBlock;
  for (THtLineBlock* n = W.EndBlock->NextBlock();
       n && ((n->IsPlainText() && (n->IsLetters() || n->IsNumbers())) || n->IsInlineMarker());
       n = n->NextBlock())
    W.EndBlock = n;
  return true;
}

String THtWord::Text() const {
  String s;
  for (const THtLineBlock* b = StartBlock; b; b = b->NextBlock()) {
    s += b->Text();
    if (b == EndBlock) break;
  }
  return s;
}

String THtWord::WrittenText() const {
  String s;
  for (const THtLineBlock* b = StartBlock; b; b = b->NextBlock()) {
    s += b->WrittenText();
    if (b == EndBlock) break;
  }
  return s;
}

THtLineBlocks::~THtLineBlocks() {
  Clear();
}

void* THtLineBlocks::Allocate(size_t Size, THtNodeArena* Arena) {
  return Arena ? Arena->Allocate(Size) : ::operator new(Size);
}

// Size and Arena must be those given to Allocate, as they decide where the memory returns to.
void THtLineBlocks::Free(void* P, size_t Size, THtNodeArena* Arena) noexcept {
  if (Arena)
    Arena->Free(P, Size);
  else
    ::operator delete(P);
}

THtLineBlock* THtLineBlocks::NewBlock(TElement* E, THtNodeArena* Arena) {
  static_assert(alignof(THtLineBlock) <= 8, "arena memory is aligned to 8");
  static_assert(sizeof(THtLineBlock) <= THtNodeArena::kMaxSmall,
                "a block's page names its arena");
  void* p = Allocate(sizeof(THtLineBlock), Arena);
  auto* b = new (p) THtLineBlock(E);
  // The flags reflect the style at this moment; a later change of display, position or float needs
  // another call.
  b->UpdateFlags();
  return b;
}

void THtLineBlocks::FreeBlock(THtLineBlock* B, THtNodeArena* Arena) noexcept {
  B->~THtLineBlock();
  Free(B, sizeof(THtLineBlock), Arena);
}

// Makes room at Index and returns the slot unfilled with FCount already raised, so the caller must
// fill it or take it back.
THtLineBlock** THtLineBlocks::OpenSlot(uint32_t Index, THtNodeArena* Arena) {
  // The first block is held in FOne without an array, and the list notes whether it uses an arena.
  if (FCount == 0 && FCapacity == 0) {
    FInArena = Arena != nullptr;
    FCount = 1;
    return &FOne;
  }
  if (FCount == FCapacity || FCapacity == 0) {
    // The second block moves the list to an array of 4, the fifth to one of 8. The allocation
    // comes before any member changes, so the list is intact if it throws.
    const uint32_t capacity = FCapacity ? FCapacity * 2 : 4;
    auto** items = static_cast<THtLineBlock**>(Allocate(capacity * sizeof(THtLineBlock*), Arena));
    THtLineBlock** old = Items();
    std::copy(old, old + FCount, items);
    if (FCapacity) Free(FMany, FCapacity * sizeof(THtLineBlock*), Arena);
    FMany = items;
    FCapacity = capacity;
  }
  THtLineBlock** items = FMany;
  // Copied from the end because the ranges overlap; a forward copy would overwrite items not yet
  // moved. Opening slot 1 of a, b, c gives a, free, b, c.
  std::copy_backward(items + Index, items + FCount, items + FCount + 1);
  ++FCount;
  return items + Index;
}

// The array is kept while any block remains. An empty list returns to its initial state, so the
// next first block can choose an arena afresh.
void THtLineBlocks::Shrunk(THtNodeArena* Arena) noexcept {
  if (FCount) return;
  if (FCapacity) Free(FMany, FCapacity * sizeof(THtLineBlock*), Arena);
  FCapacity = 0;
  FOne = nullptr;
  FInArena = 0;
}

THtLineBlock* THtLineBlocks::CreateBlock(TElement* E) {
  return InsertBlock(Count(), E);
}

THtLineBlock* THtLineBlocks::InsertBlock(int32_t Index, TElement* E) {
  // Every block of the list is in the arena of the first.
  THtNodeArena* arena = FCount ? Arena() : E ? E->FindArena() : nullptr;
  THtLineBlock** slot = OpenSlot(uint32_t(Index), arena);
  try {
    *slot = NewBlock(E, arena);
  } catch (...) {
    THtLineBlock** items = Items();
    // Closes the opened slot again, so a failed creation leaves the list with its earlier blocks
    // in order.
    std::copy(items + Index + 1, items + FCount, items + Index);
    --FCount;
    Shrunk(arena);
    throw;
  }
  return *slot;
}

// Gives the first block in list order that is on the line, or null when there is none.
THtLineBlock* THtLineBlocks::GetLineBlock(int32_t Line) const {
  THtLineBlock* const* items = Items();
  for (uint32_t i = 0; i < FCount; ++i)
    if (items[i]->Line == Line) return items[i];
  return nullptr;
}

int32_t THtLineBlocks::IndexOf(const THtLineBlock* B) const {
  THtLineBlock* const* items = Items();
  for (uint32_t i = 0; i < FCount; ++i)
    if (items[i] == B) return int32_t(i);
  return -1;
}

void THtLineBlocks::Delete(int32_t Index) {
  // Taken before the block goes, as Shrunk resets FInArena once the list is empty. Index is not
  // checked and must be in range.
  THtNodeArena* arena = Arena();
  THtLineBlock** items = Items();
  THtLineBlock* b = items[Index];
  std::copy(items + Index + 1, items + FCount, items + Index);
  --FCount;
  FreeBlock(b, arena);
  Shrunk(arena);
}

// Keeps the first Index blocks; an Index at or beyond the count changes nothing.
void THtLineBlocks::Truncate(int32_t Index) {
  if (int32_t(FCount) <= Index) return;
  THtNodeArena* arena = Arena();
  // The last first, so that each leaves a chain whose neighbours still exist.
  while (int32_t(FCount) > Index) {
    --FCount;
    FreeBlock(Items()[FCount], arena);
  }
  Shrunk(arena);
}

// Shifts the blocks between the two places by one. From a, b, c, d, Move(0, 2) gives b, c, a, d
// and Move(3, 1) gives a, d, b, c. Only the list's order changes; the chain links stay as they
// are.
void THtLineBlocks::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  THtLineBlock** items = Items();
  if (CurIndex < NewIndex)
    std::rotate(items + CurIndex, items + CurIndex + 1, items + NewIndex + 1);
  else
    std::rotate(items + NewIndex, items + CurIndex, items + CurIndex + 1);
}

void THtLineBlocks::Clear() {
  Truncate(0);
}

}  // namespace ht
