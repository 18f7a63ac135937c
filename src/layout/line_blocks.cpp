/*
 * Links line blocks into chains, classifies them by their flags and first character, and gathers
 * neighbouring blocks into words. THtLineBlocks creates a block unlinked, with only the flags its
 * element gives; chain links are set by separate calls. GetWord then walks those links, and
 * THtWord::Text joins what it found. Blocks hold no text of their own: they read the element's
 * content through a 1-based Start, so a non-null E must outlive its block.
 */
#include "layout/line_blocks.h"

#include <unicode/uchar.h>

#include "css/element_style.h"
#include "layout/element.h"

namespace ht {

namespace {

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

// An element without a style counts as in flow; a float leaves the flow whatever its position.
bool OutOfFlow(const TElement& E) {
  const TBaseElementStyle* s = E.BaseStyle();
  if (!s) return false;
  const TElementPosition p = s->Position();
  return p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
         p == TElementPosition::epRunning || s->Float() != TFloat::fNone;
}

// The character at the 1-based content index I of the block's element; 0 outside.
Char CharAt(const THtLineBlock& B, int32_t I) {
  if (!B.E || I <= 0) return 0;
  const StringView c = B.E->Content();
  return size_t(I) <= c.size() ? c[size_t(I) - 1] : 0;
}

}  // namespace

THtLineBlock::~THtLineBlock() {
  const TElement* container = E ? E->Parent() : nullptr;
  // Neighbours may already be freed while the container is being destroyed, so their links must
  // not be touched here.
  if (container && container->Flags.contains(TElementFlag::efDestroying)) return;
  RemoveFromFlow();
}

// Replaces a link and does not splice: in a chain A, B, C, A->SetNextBlock(C) leaves B with no
// neighbours. Null cuts the chain after this block.
void THtLineBlock::SetNextBlock(THtLineBlock* Value) {
  if (Value == this) throw EAssertionFailed(u"Assertion failure");
  if (FNextBlock != Value && FNextBlock && FNextBlock->FPreviousBlock == this)
    FNextBlock->FPreviousBlock = nullptr;
  FNextBlock = Value;
  // The two setters call each other; this test ends the recursion, because the second call finds
  // its link already set.
  if (Value && Value->FPreviousBlock != this) Value->SetPreviousBlock(this);
}

void THtLineBlock::SetPreviousBlock(THtLineBlock* Value) {
  if (Value == this) throw EAssertionFailed(u"Assertion failure");
  if (FPreviousBlock != Value && FPreviousBlock && FPreviousBlock->FNextBlock == this)
    FPreviousBlock->FNextBlock = nullptr;
  FPreviousBlock = Value;
  if (Value && Value->FNextBlock != this) Value->SetNextBlock(this);
}

void THtLineBlock::RemoveFromFlow() {
  THtLineBlock* prev = FPreviousBlock;
  THtLineBlock* next = FNextBlock;
  FPreviousBlock = nullptr;
  FNextBlock = nullptr;
  // A neighbour is changed only if it still points back here, so removing an unlinked block does
  // nothing.
  if (prev && prev->FNextBlock == this) prev->FNextBlock = next;
  if (next && next->FPreviousBlock == this) next->FPreviousBlock = prev;
}

bool THtLineBlock::Vertical() const {
  return E && E->Flags.contains(TElementFlag::efVertical);
}

TRectF THtLineBlock::R() const {
  if (Vertical()) return TRectF{Top, Left, Left + LogicalHeight, Top + LogicalWidth};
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

// Only the first character decides, so a run such as "a1" counts as letters. A Start outside the
// content reads as 0, which is no letter.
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
  if (E && E->IsReplacedElement()) return 1;
  if (IsHidden()) return 0;
  return Count;
}

String THtLineBlock::Text() const {
  if (!E || Start <= 0 || Count <= 0) return {};
  const StringView c = E->Content();
  if (size_t(Start) > c.size()) return {};
  // A Count past the end is cut: "hello" with Start 4 and Count 5 gives "lo".
  return String(c.substr(size_t(Start) - 1, size_t(Count)));
}

void THtLineBlock::UpdateFlags() {
  // This also drops flags set by others, so the line builder's flags must be set after this call.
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

// Digits extend a word forward but stop the walk back. With blocks "abc", "12", "de", starting at
// "abc" or "12" gives "abc12de", but starting at "de" gives "de". W is left unchanged on false.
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
    // Tested after appending, so the last block's text is included.
    if (b == EndBlock) break;
  }
  return s;
}

THtLineBlocks::~THtLineBlocks() {
  Clear();
}

// The pointer stays valid as the list grows, since only the owning pointers move; Clear ends its
// life.
THtLineBlock* THtLineBlocks::CreateBlock(TElement* E) {
  FItems.push_back(std::make_unique<THtLineBlock>(E));
  FItems.back()->UpdateFlags();
  return FItems.back().get();
}

THtLineBlock* THtLineBlocks::GetLineBlock(int32_t Line) const {
  for (const auto& b : FItems)
    if (b->Line == Line) return b.get();
  return nullptr;
}

void THtLineBlocks::Clear() {
  // The last first, so that each leaves a chain whose neighbours still exist.
  while (!FItems.empty()) FItems.pop_back();
}

}  // namespace ht
