// Small questions the editor's commands ask of the nodes they walk: text runs and
// forced line breaks, elements among nodes, the end of a subtree, tags in a set.
#pragma once

#include <initializer_list>

#include "core/base/control_chars.h"
#include "core/nodes/attributes.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"

namespace ht {

// A text run that is a forced line break (a br).
inline bool IsLineBreakRun(const TElement* E) {
  return E && E->IsText() && static_cast<const TTextElement*>(E)->IsForcedBreak();
}
inline bool IsLineBreakRun(const THtNode* N) {
  return IsLineBreakRun(dynamic_cast<const TElement*>(N));
}

// A text run holding text (not a forced line break).
inline bool IsTextRun(const TElement* E) {
  return E && E->IsText() && !IsLineBreakRun(E);
}
inline bool IsTextRun(const THtNode* N) {
  return IsTextRun(dynamic_cast<const TElement*>(N));
}

inline TElement* AsElement(THtNode* N) {
  return dynamic_cast<TElement*>(N);
}

// The last element of E's subtree in document order.
inline TElement* LastOf(const TElement* E) {
  return static_cast<TElement*>(const_cast<TElement*>(E)->Last());
}

inline bool TagIn(const THtNode* N, std::initializer_list<StringView> Tags) {
  if (!N) return false;
  for (StringView t : Tags)
    if (N->Tag() == t) return true;
  return false;
}

// Only tabs, line ends, spaces and no-break spaces.
inline bool IsBlankText(StringView S) {
  for (Char c : S)
    if (c != kTabChar && c != kLineFeedChar && c != kCarriageReturnChar && c != u' ' && c != 0xA0)
      return false;
  return true;
}

// The smallest element that holds A and B (either alone when the other is null).
inline TElement* Covering(TElement* A, TElement* B) {
  if (!A) return B;
  if (!B) return A;
  for (TElement* a = A; a; a = a->Parent())
    if (a == B || B->HasAsParent(a)) return a;
  return nullptr;
}

// E has a child laid out as a block (comments and text runs aside): a paragraph or a
// heading cannot hold it.
inline bool HoldsBlocks(const TElement* E) {
  for (int32_t i = 0; i < E->Count(); ++i) {
    const TElement* c = E->Element(i);
    if (!c->IsText() && !c->Tag().empty() && c->Tag()[0] != u'!' &&
        DisplayOf(c) != TDisplayStyle::dsInline)
      return true;
  }
  return false;
}

// E, or the nearest ancestor of it that is no part of a line (text runs, inline
// elements, pictures and inline blocks are): the smallest element an inline change keeps to.
inline TElement* BlockAround(TElement* E) {
  while (E && E->Parent() &&
         (E->IsText() || E->IsLineElement() || DisplayOf(E) == TDisplayStyle::dsInline ||
          DisplayOf(E) == TDisplayStyle::dsInlineBlock))
    E = E->Parent();
  return E;
}

// Removes the attribute Name from E when it has it.
inline void DropAttribute(TElement* E, StringView Name) {
  if (E && E->Attributes()) E->Attributes()->ClearAttr(Name);
}

}  // namespace ht
