// Lists and indentation: blocks become list items (joining a neighbouring list
// of the same kind), items become paragraphs again, and indenting nests items
// into sub-lists or, outside lists, puts blocks into blockquotes. Each command
// records one undo state for an element that holds the whole change.
#include <algorithm>
#include <vector>

#include "core/base/str_utils.h"
#include "css/element_style.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

namespace {

using D = TDisplayStyle;

bool IsList(const THtNode* N) {
  return TagIn(N, {u"ol", u"ul"});
}

TElement* Up(const TElement* E, std::initializer_list<StringView> Tags) {
  return E ? static_cast<TElement*>(E->UpTo(Tags)) : nullptr;
}

// The nearest ancestor whose display is block or table-cell.
TElement* BlockOrCellAncestor(const TElement* E) {
  // List items count as well, and the search starts at the parent, so E itself is not returned.
  for (TElement* p = E ? E->Parent() : nullptr; p; p = p->Parent())
    if (OneOf(DisplayOf(p), {D::dsBlock, D::dsTableCell, D::dsListItem})) return p;
  return nullptr;
}

bool IsCell(const TElement* E) {
  return TagIn(E, {u"td", u"th"});
}

// The previous / next sibling that has a tag (text runs are passed over).
TElement* PreviousTagged(const TElement* E) {
  // With the siblings ul, text, E this gives the ul; when only untagged runs come before E it
  // gives null.
  TElement* p = E->Previous();
  while (p && p->Tag().empty()) p = p->Previous();
  return p;
}
TElement* NextTagged(const TElement* E) {
  TElement* n = E->Next();
  while (n && n->Tag().empty()) n = n->Next();
  return n;
}

// Only direct children count; the items of nested lists belong to their own list.
int32_t CountItems(const TElement* L) {
  int32_t n = 0;
  for (int32_t i = 0; i < L->Count(); ++i) n += L->Element(i)->Tag() == u"li";
  return n;
}

// The 0-based place among the items, with other children skipped: in text, A, B the item B has
// index 1. An element that is not a child of L gives -1.
int32_t ItemIndex(const TElement* L, const TElement* E) {
  int32_t n = 0;
  for (int32_t i = 0; i < L->Count(); ++i) {
    const TElement* c = L->Element(i);
    if (c == E) return n;
    n += c->Tag() == u"li";
  }
  return -1;
}

// Deletes L from its parent when it holds no item any more.
void DeleteIfNoItems(TElement* L) {
  // Whatever else the list still holds, such as white space between items, goes with it.
  if (L && L->Parent() && CountItems(L) == 0) L->Parent()->DeleteChild(L);
}

void Retag(TElement* E, StringView Tag) {
  E->SetTag(Tag);
  E->StyleChanged(true);
}


// A list item becomes a paragraph again; one that holds blocks becomes a division, as a
// paragraph cannot hold them (the tree would no longer be what its HTML parses to, and an
// undo snapshot of it would come back in another shape).
void ItemToBlock(TElement* E, StringView ParaTag) {
  Retag(E, HoldsBlocks(E) ? StringView(u"div") : ParaTag);
}

// The element OutdentBlock changes at most: a nested item moves into the
// outer list, any other item or blockquote into its grandparent.
TElement* OutdentScope(TElement* X) {
  // Mirrors where OutdentBlock puts things: a nested item lands beside the outer item, so the
  // parent of that outer item must be in the snapshot.
  TElement* L = X->Parent();
  if (X->Tag() == u"li" && L)
    if (TElement* outer = Up(L, {u"li"})) return outer->Parent() ? outer->Parent() : outer;
  if (L && L->Parent()) return L->Parent();
  return L ? L : X;
}


}  // namespace

// An enclosing li or p is preferred to one found by display. Table cells are not accepted by the
// display test, so the search climbs on past them.
TElement* THtmlEditor::IndentBlockOf(TElement* E) const {
  if (!E) return nullptr;
  THtDocument* d = Doc();
  TElement* b = Up(E, {u"li", u"p"});
  if (!b)
    for (TElement* p = E->Parent(); p; p = p->Parent())
      if (!p->IsText() && OneOf(DisplayOf(p), {D::dsBlock, D::dsListItem})) {
        b = p;
        break;
      }
  // Neither the document nor its body is a block to indent.
  if (!b || b == d || (d && b == d->Body())) return nullptr;
  return b;
}

// ---------------------------------------------------------------------------------
// Making list items

void THtmlEditor::SetListStyle(StringView ListStyle, StringView ListStyleType) {
  THtDocument* d = Doc();
  if (!d || !fCurrent) return;
  // Only this one list is changed; lists nested in it or around it keep their own tag and marker.
  TElement* L = Up(fCurrent, {u"ol", u"ul"});
  if (!L) {
    ListSelection(ListStyle, nullptr);
    return;
  }
  d->Selection.SaveSelection();
  DocChanged(L, THtEditorOperation::eopOther, true);
  L->SetTag(ListStyle);
  // The earlier marker type goes first, so an empty ListStyleType leaves the list with no explicit
  // one.
  L->ClearCSS(u"list-style-type", true);
  // The style attribute is rewritten too: the marker type is saved with the
  // document and kept by undo snapshots.
  if (!ListStyleType.empty()) L->AddCSS(u"list-style-type: " + String(ListStyleType), true, 0);
  L->StyleChanged(true);
  Refresh(false);
  d->Selection.RestoreSelection();
  viewport()->update();
}

void THtmlEditor::ListSelection(StringView ListTag, TElement* Target) {
  THtDocument* d = Doc();
  if (!d) return;
  TDocSelection& sel = d->Selection;
  sel.SaveSelection();
  if (sel.Empty()) {
    if (!fCurrent) return;
    TElement* T = nullptr;
    for (TElement* p = fCurrent->Parent(); p && !T; p = p->Parent())
      if (TagIn(p, {u"li", u"p", u"td", u"th"}) || p->Tag() == DefaultParaTag) T = p;
    if (!T) {
      T = BlockOrCellAncestor(fCurrent);
      // Text directly in the body has no block of its own, and the body cannot become an item. A
      // new li is put in front of the current element to mark the place, then the element moves
      // into it.
      if (T && T == d->Body()) {
        TElement* parent = fCurrent->Parent();
        if (!parent || !AllowsTag(parent, u"li")) return;
        DocChanged(T, THtEditorOperation::eopOther, true);
        std::unique_ptr<TElement> li = d->CreateElement(u"li");
        li->SetTag(u"li");
        TElement* item = parent->InsertBefore(fCurrent, li.release());
        item->AppendChild(fCurrent);
        T = item;
      } else if (T) {
        // In a cell the list is built inside, so the cell holds the whole change; any other block
        // gets its list in the parent.
        DocChanged(IsCell(T) || !T->Parent() ? T : T->Parent(), THtEditorOperation::eopOther, true);
      }
    } else {
      // Joining a neighbouring list changes T's parent, not only T.
      DocChanged(IsCell(T) || !T->Parent() ? T : T->Parent(), THtEditorOperation::eopOther, true);
    }
    if (T) MakeListItem(T, ListTag, Target);
  } else {
    TElement* L = sel.RealStartElement();
    // A start element that is no line, or a run without a visible character, is passed over, so a
    // block touched only by such a start is not turned into an item.
    if (L && (!L->IsLineElement() ||
              (IsTextRun(L) && static_cast<TTextElement*>(L)->FirstVisibleChar() <= 0)))
      L = L->NextLineElement();
    if (!L || !sel.InSelection(L)) return;
    TElement* realEnd = sel.RealEndElement();
    // The blocks are gathered before any is changed, because the walk follows the tree that
    // MakeListItem rearranges and the snapshot must cover them all beforehand.
    std::vector<TElement*> blocks;
    while (L) {
      TElement* B = nullptr;
      for (TElement* p = L->Parent(); p && !B; p = p->Parent())
        if (TagIn(p, {u"li", u"p", u"td", u"th"})) B = p;
      if (!B) B = BlockOrCellAncestor(L);
      if (!B || B == d->Body()) break;
      blocks.push_back(B);
      // Jumps behind the whole block, so its further lines do not add it again.
      L = LastOf(B)->NextLineElement();
      if (!L || B == realEnd || L->Index > realEnd->Index) break;
    }
    TElement* scope = sel.TopElement();
    for (TElement* b : blocks) scope = Covering(scope, IsCell(b) || !b->Parent() ? b : b->Parent());
    DocChanged(scope, THtEditorOperation::eopOther, true);
    // Document order lets each block join the list of the one before: of three paragraphs the
    // first gets a new list, and the second and third find it as their previous sibling and are
    // appended.
    for (TElement* b : blocks) MakeListItem(b, ListTag, Target);
  }
  Refresh(false);
  sel.RestoreSelection();
  viewport()->update();
}

void THtmlEditor::MakeListItem(TElement* E, StringView ListTag, TElement* Target) {
  THtDocument* d = Doc();
  if (!E) throw EAssertionFailed(u"Assertion failure");
  if (!d) return;
  // The question goes to the element that will hold the list: Target, the cell itself, or E's
  // parent. A refusal leaves E as it was.
  if (Target ? !AllowsTag(Target, ListTag) : !AllowsTag(IsCell(E) ? E : E->Parent(), ListTag))
    return;
  if (IsCell(E)) {
    std::unique_ptr<TElement> li = d->CreateElement(u"li");
    li->SetTag(u"li");
    TElement* item = li.get();
    while (E->Count() > 0) item->AppendChild(E->Element(0));
    E->AppendChild(li.release());
    RelayoutDocument();
    E = item;
  }
  Retag(E, u"li");
  if (!Target) {
    // E becomes the last item of the list before it. If the same kind of list follows, its items
    // are merged in behind E, so ul, p, ul ends as a single ul.
    if (TElement* Prev = PreviousTagged(E); Prev && SameTextAscii(Prev->Tag(), ListTag)) {
      Prev->AppendChild(E);
      TElement* N = Prev->NextNonEmptySibling();
      if (N && N->Tag() == Prev->Tag())
        MergeBlockInto(N, Prev, static_cast<TElement*>(Prev->LastChild()), true);
      return;
    }
    if (TElement* Next = NextTagged(E); Next && SameTextAscii(Next->Tag(), ListTag)) {
      // A null reference puts E in front of the first item, which keeps the document order.
      Next->InsertAfter(nullptr, E);
      TElement* P2 = Next->PreviousNonEmptySibling();
      if (P2 && P2->Tag() == Next->Tag()) MergeBlockInto(P2, Next, nullptr, true);
      return;
    }
  }
  auto w = std::make_unique<TElement>();
  w->SetTag(ListTag);
  TElement* W = w.release();
  // The list is set behind E first, because E marks the place; moving E into it then leaves the
  // list where E stood. With a Target the list goes to the end of that element.
  if (Target)
    Target->AppendChild(W);
  else
    E->Parent()->InsertAfter(E, W);
  W->AppendChild(E);
}

// ---------------------------------------------------------------------------------
// Items back to paragraphs

void THtmlEditor::UnListSelection() {
  THtDocument* d = Doc();
  if (!d || !fCurrent) return;
  TDocSelection& sel = d->Selection;
  sel.SaveSelection();
  // Q is the first item and P the last one to release; both are children of the same list.
  TElement *Q = nullptr, *P = nullptr;
  if (sel.Empty()) {
    Q = Up(fCurrent, {u"li"});
    if (!Q) return;
    P = Q;
  } else {
    TElement* L = sel.RealStartElement();
    if (L && !L->IsLineElement()) L = L->NextLineElement();
    if (!L || !sel.InSelection(L)) return;
    TElement* realEnd = sel.RealEndElement();
    for (TElement* e = L; e; e = e->NextElement()) {
      TElement* R = SameTextAscii(e->Tag(), u"li") ? e : Up(e, {u"li"});
      if (R) {
        // Only siblings of the first item extend the range. Nested items are not released on their
        // own: they move along inside their parent item.
        if (!Q)
          Q = R;
        else if (R->Parent() == Q->Parent())
          P = R;
      }
      if (e == realEnd) break;
    }
    if (!Q) return;
    if (!P) P = Q;
  }
  TElement* C = Q->Parent();
  TElement* parent = C ? C->Parent() : nullptr;
  if (!parent) return;
  // Recorded for the list's parent in both cases: a snapshot of the list
  // itself would, once the list is gone, be put back over the element that
  // took its place.
  DocChanged(parent, THtEditorOperation::eopOther, true);
  // The whole list is released: its children move in front of it in order, and the emptied list is
  // deleted.
  if (AsElement(C->FirstChildTag()) == Q && AsElement(C->LastChildTag()) == P) {
    for (int32_t i = 0; i < C->Count(); ++i)
      if (C->Element(i)->Tag() == u"li") ItemToBlock(C->Element(i), DefaultParaTag);
    while (C->Count() > 0) parent->InsertBefore(C, C->Element(0));
    parent->DeleteChild(C);
  } else {
    TElement *Before = nullptr, *After = nullptr;
    // Cuts the list before Q, then moves Q to P out in front of the second part. With items 1 2 3
    // 4 and 2 to 3 selected, the result is a list with 1, two paragraphs, and a list with 4.
    if (!SplitBlock(C->Tag(), Q, Before, After, false) || !After) return;
    TElement* into = After->Parent();
    for (TElement* x = Q; x;) {
      // The successor is read before the move, since afterwards x has other siblings.
      TElement* nx = x->Next();
      into->InsertBefore(After, x);
      if (x->Tag() == u"li") ItemToBlock(x, DefaultParaTag);
      if (x == P) break;
      x = nx;
    }
    // A range starting at the first item leaves nothing in Before, and one ending at the last item
    // leaves nothing in After.
    DeleteIfNoItems(Before);
    DeleteIfNoItems(After);
    if (IsCell(into) && into->Count() == 1 && into->Element(0)->Tag() == u"p")
      MergeBlockInto(into->Element(0), into, into->Element(0), true);
  }
  SetModified(true);
  Refresh(false);
  sel.RestoreSelection();
  viewport()->update();
}

// ---------------------------------------------------------------------------------
// Indenting and outdenting

void THtmlEditor::IncreaseIdent() {
  THtDocument* d = Doc();
  if (!d || !fCurrent) return;
  TDocSelection& sel = d->Selection;
  sel.SaveSelection();
  std::vector<TElement*> items;
  if (sel.Empty()) {
    TElement* X = IndentBlockOf(fCurrent);
    if (!X) return;
    TElement* list = Up(X, {u"ul", u"ol"});
    DocChanged(list ? list : X, THtEditorOperation::eopOther, true);
    items.push_back(X);
  } else {
    TElement* T = sel.TopElement();
    if (TElement* list = Up(T, {u"ul", u"ol"})) T = list;
    TElement* realEnd = sel.RealEndElement();
    for (TElement* L = sel.RealStartElement(); L;) {
      TElement* X = IndentBlockOf(L);
      if (!X) break;
      items.push_back(X);
      L = LastOf(X)->NextLineElement();
      if (!L || X == realEnd || L->Index > realEnd->Index) break;
    }
    // The snapshot holds every block that is wrapped or moved.
    for (TElement* x : items) {
      TElement* list = Up(x, {u"ul", u"ol"});
      T = Covering(T, list ? list : x->Parent() ? x->Parent() : x);
    }
    DocChanged(T, THtEditorOperation::eopOther, true);
  }
  bool changed = false;
  // The snapshot is already recorded at this point. It is dropped only if no block has changed, so
  // that undo gets no empty step; after a partial change it must stay.
  const auto giveUp = [&] {
    if (!changed) History->DeleteLastState();
  };
  for (TElement* X : items) {
    if (TElement* LIST = Up(X, {u"ul", u"ol"})) {
      TElement* LI = X->Tag() == u"li" ? X : Up(X, {u"li"});
      if (!LI) continue;
      // Walks backwards for a place to nest in. A sub-list inside the preceding item is met before
      // that item itself, so in A holding a sub-list with B, followed by C, the item C joins B's
      // list instead of starting a second one.
      TElement* P = LI->PreviousElement();
      for (; P; P = P->PreviousElement()) {
        // The walk has left the list, so the item is its first and cannot go deeper.
        if (!P->HasAsParent(LIST)) {
          P = nullptr;
          break;
        }
        // An item that is itself being indented is no target, so selected neighbours end up as
        // siblings and not one inside the other.
        if (P->Parent() == LIST && P->Tag() == u"li" &&
            std::find(items.begin(), items.end(), P) == items.end())
          break;
        if (IsList(P) && P->Parent() && P->Parent()->Parent() == LIST) break;
      }
      // Nothing earlier of its own list to nest under.
      if (!P) return giveUp();
      changed = true;
      if (P->Tag() == u"li") {
        // The item found has no sub-list to join, so a new one with the tag of the current list is
        // made in it.
        MakeListItem(X, LIST->Tag(), P);
      } else if (AllowsTag(P, LI->Tag())) {
        P->AppendChild(LI);
      }
      RelayoutDocument();
    } else {
      changed = true;
      // A paragraph is wrapped in a quote, while another block becomes the quote itself. The zero
      // right margin leaves only the left side indented, as a blockquote normally has margins on
      // both.
      if (X->Tag() == u"p") {
        if (!WrapBlock(X, u"blockquote", u"style=\"margin-right:0px\"")) return giveUp();
      } else if (X->Parent() && AllowsTag(X->Parent(), u"blockquote")) {
        Retag(X, u"blockquote");
        X->AddCSS(u"margin-right:0px", true, 0);
      }
      RelayoutDocument();
    }
  }
  if (!changed) History->DeleteLastState();
  Refresh(false);
  SetModified(true);
  sel.RestoreSelection();
  viewport()->update();
}

void THtmlEditor::DecreaseIdent() {
  THtDocument* d = Doc();
  if (!d || !fCurrent) return;
  TDocSelection& sel = d->Selection;
  sel.SaveSelection();
  std::vector<TElement*> items;
  if (sel.Empty()) {
    TElement* X = Up(fCurrent, {u"li", u"blockquote"});
    if (!X) return;
    DocChanged(OutdentScope(X), THtEditorOperation::eopOther, true);
    items.push_back(X);
  } else {
    TElement* realEnd = sel.RealEndElement();
    for (TElement* L = sel.RealStartElement(); L;) {
      TElement* X = Up(L, {u"li", u"blockquote"});
      if (X) {
        if (std::find(items.begin(), items.end(), X) == items.end()) items.push_back(X);
        L = LastOf(X)->NextLineElement();
      } else {
        // Lines outside items and quotes are passed over, so a mixed selection still outdents the
        // rest; IncreaseIdent stops at a line without a block.
        L = L->NextLineElement();
      }
      if (!L || X == realEnd || L->Index > realEnd->Index) break;
    }
    // The snapshot holds every element an item leaves or enters.
    TElement* scope = sel.TopElement();
    for (TElement* x : items) scope = Covering(scope, OutdentScope(x));
    DocChanged(scope, THtEditorOperation::eopOther, true);
  }
  // Last to first, so selected items at the end of a list come off its end without a split. With B
  // and C nested in A, C goes behind A, then B goes behind A, giving A, B, C. Going forward, C
  // would first be hung under B.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    OutdentBlock(*it);
    RelayoutDocument();
  }
  Refresh(false);
  SetModified(true);
  sel.RestoreSelection();
  viewport()->update();
}

void THtmlEditor::OutdentBlock(TElement* E) {
  THtDocument* d = Doc();
  if (!d || !E || !E->Parent()) return;
  TElement* L = E->Parent();
  if (E->Tag() == u"blockquote") {
    if (L == d->Body() && !HoldsBlocks(E)) {
      // Without blocks inside, the quote can simply turn into a paragraph in place.
      Retag(E, DefaultParaTag);
    } else if (L == d->Body()) {
      // A paragraph cannot hold the blocks quoted: they leave the quote.
      MergeBlockInto(E, L, E, true);
    } else if (L->Tag() == u"blockquote" && L->FirstNonEmptyChild() == E &&
               L->LastNonEmptyChild() == E && L->Parent()) {
      // A quote that fills another quote loses the outer level; the inner one stays a quote, one
      // step less indented.
      MergeBlockInto(L, L->Parent(), L, true);
    } else {
      MergeBlockInto(E, L, E, true);
    }
    return;
  }
  if (E->Tag() != u"li" || !L->Parent()) return;
  // The item this list is nested in, or null for a top-level list. It decides whether E stays an
  // item in the outer list or becomes a paragraph or division.
  TElement* OUTER = Up(L, {u"li"});
  const int32_t count = CountItems(L);
  const int32_t index = ItemIndex(L, E);
  if (count == 1) {
    if (!OUTER) {
      ItemToBlock(E, DefaultParaTag);
      // E leaves first, as deleting the list would take it along.
      L->Parent()->InsertBefore(L, E);
    } else {
      OUTER->Parent()->InsertAfter(OUTER, E);
    }
    L->Parent()->DeleteChild(L);
    TElement* np = E->Parent();
    // A cell left with just this block takes its content directly, the reverse of the wrapping
    // MakeListItem does for cells.
    if (IsCell(np) && np->Count() == 1) MergeBlockInto(E, np, E, true);
  } else if (index == count - 1) {
    if (!OUTER) {
      ItemToBlock(E, DefaultParaTag);
      L->Parent()->InsertAfter(L, E);
    } else {
      OUTER->Parent()->InsertAfter(OUTER, E);
    }
  } else {
    TElement *Before = nullptr, *After = nullptr;
    // Items follow E, so the list is cut at E. For B, C, D nested in A, outdenting C leaves B
    // under A and makes D a sub-item of C, which keeps D's depth and the order. In a top-level
    // list the result is a list, the block, and a second list.
    if (!SplitBlock(L->Tag(), E, Before, After, false) || !After) return;
    if (!OUTER) {
      ItemToBlock(E, DefaultParaTag);
      After->Parent()->InsertBefore(After, E);
      // When E was the first item, no item is left in front of it and that part goes.
      DeleteIfNoItems(Before);
      DeleteIfNoItems(After);
    } else {
      // E must be out of After before After is appended to it, or the list would end up inside its
      // own item.
      OUTER->Parent()->InsertAfter(OUTER, E);
      E->AppendChild(After);
    }
  }
  SetModified(true);
}

}  // namespace ht
