// Paragraphs and line breaks: what Enter and Shift+Enter do. A paragraph-like
// block splits at the caret (SplitBlockAtCursor, SplitBlock), a new block opens
// after the caret's block (AddPara), a list item splits or an empty last item
// leaves its list (SplitListItem), and elsewhere a line break goes in
// (AddLineBreak). SplitBlocktoRoot and RemoveTrailingEmptyPara serve other
// editing commands.
#include <algorithm>

#include "core/base/control_chars.h"
#include "core/base/str_utils.h"
#include "css/element_style.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"
#include "layout/tables/table_element.h"

namespace ht {

namespace {

using D = TDisplayStyle;

// Null in gives null out, so a caller can pass a caret element and test only the result.
TElement* BlockOf(const TElement* E) {
  return E ? static_cast<TElement*>(E->NearestBlockParent()) : nullptr;
}

// Text counts as inline whatever its display says. E must not be null.
bool IsInlineDisplay(const TElement* E) {
  return E->IsText() || OneOf(DisplayOf(E), {D::dsInline, D::dsInlineBlock});
}

// A box whose content is laid out on its own (the test of RelayoutAround).
bool IsLayoutRoot(const TElement* E) {
  // A parentless element and the body count as roots, so AddPara never tries to put a block beside
  // them.
  if (!E->Parent() || E->Tag() == u"body") return true;
  if (OneOf(DisplayOf(E), {D::dsInlineBlock, D::dsTable, D::dsTableRow, D::dsTableCell, D::dsFlex,
                           D::dsInlineFlex, D::dsInlineTable}))
    return true;
  // An element without a base style counts as ordinary flow: only its tag and display, tested
  // above, can make it a root.
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  return s->Position() != TElementPosition::epStatic || s->Float() != TFloat::fNone ||
         s->OverflowX() != TElementOverflow::eoVisible ||
         s->OverflowY() != TElementOverflow::eoVisible;
}

// A copy of E's tag and attributes, not yet in the tree.
std::unique_ptr<TElement> Twin(THtDocument& D, const TElement* E) {
  // Children are not copied. The splitting code moves the part behind the caret into the twin
  // itself.
  std::unique_ptr<TElement> t = D.CreateElement(E->Tag());
  t->SetTag(E->Tag());
  t->CopyAttributesFrom(E);
  return t;
}

// Ownership passes to the tree only once InsertAfter has returned; if that throws, the unique_ptr
// still deletes the element. A null After is used for a Parent that is still empty. The returned
// raw pointer belongs to the tree.
TElement* Insert(TElement* Parent, TElement* After, std::unique_ptr<TElement> E) {
  TElement* raw = E.get();
  Parent->InsertAfter(After, raw);
  E.release();
  return raw;
}

// Same handover of ownership as in Insert, but the new element lands in front of Before.
TElement* InsertBefore(TElement* Parent, TElement* Before, std::unique_ptr<TElement> E) {
  TElement* raw = E.get();
  Parent->InsertBefore(Before, raw);
  E.release();
  return raw;
}

}  // namespace

// ---------------------------------------------------------------------------------
// New blocks

TElement* THtmlEditor::AddPara() {
  // Climbs from the caret out of inline ancestors to P, whose parent Q is the caret's block, and
  // opens an empty block behind it. With the caret in p > b > text, P is the b and Q the p, so the
  // new block follows the p. The caller must put something in it for the caret, lay out and move
  // the caret; none of that happens here.
  THtDocument* d = Doc();
  if (!d || !fCurrent) return nullptr;
  TElement* P = fCurrent;
  while (P->Parent() && P->Parent() != d->Body() && IsInlineDisplay(P->Parent())) P = P->Parent();
  TElement* Q = P->Parent();
  if (!Q) return nullptr;
  String tag = DefaultParaTag;
  // Terms and definitions alternate, while list items and quotes repeat their own tag. Any other
  // block gets DefaultParaTag.
  if (Q->Tag() == u"dt")
    tag = u"dd";
  else if (Q->Tag() == u"dd")
    tag = u"dt";
  else if (Q->Tag() == u"li" || Q->Tag() == u"blockquote")
    tag = Q->Tag();
  // A layout root such as a table cell keeps the new block inside itself, behind P. Any other Q
  // gets it as a next sibling.
  if (!IsLayoutRoot(Q)) P = Q;
  if (!P->Parent()) return nullptr;
  // A blank last item ends its list: P moves up to the list, so an ordinary paragraph opens behind
  // it. In ul[li "a", li blank] the new paragraph follows the ul. The blank item stays in place
  // here; removing it is up to the caller.
  if (tag != DefaultParaTag && AsElement(P->Parent()->LastChildTag()) == P && IsBlankBlock(P) &&
      P->Parent()->Parent()) {
    tag = DefaultParaTag;
    P = P->Parent();
  }
  // Asked before anything is created, so a refusal leaves the tree as it was.
  if (!AllowsTag(P->Parent(), tag)) return nullptr;
  std::unique_ptr<TElement> b = d->CreateElement(tag);
  b->SetTag(tag);
  TElement* r = Insert(P->Parent(), P, std::move(b));
  SetModified(true);
  return r;
}

// Splits the nearest ancestor of E with this Tag: E and what follows it move into NewBlock, or
// with SkipFirst only what follows E. Throws when there is no such ancestor. On false, NewBlock is
// null but Block may already be set, so callers must go by the result.
bool THtmlEditor::SplitBlock(StringView Tag, TElement* E, TElement*& Block, TElement*& NewBlock,
                             bool SkipFirst) {
  THtDocument* d = Doc();
  Block = NewBlock = nullptr;
  if (!d || !E) return false;
  for (TElement* p = E->Parent(); p; p = p->Parent())
    if (p->Tag() == Tag) {
      Block = p;
      break;
    }
  if (!Block) throw EHtmlEditorException(u"Cannot split block - p element not found");
  // The body cannot get a sibling, so there the new block is a DefaultParaTag paragraph inside the
  // body that takes over a stretch of its inline runs.
  const bool isBody = Block == d->Body() || !Block->Parent();
  if (!isBody) {
    if (!AllowsTag(Block->Parent(), Tag)) return false;
    NewBlock = Insert(Block->Parent(), Block, [&] {
      std::unique_ptr<TElement> n = d->CreateElement(Tag);
      n->SetTag(Tag);
      return n;
    }());
    NewBlock->CopyAttributesFrom(Block);
  } else {
    // c is the body's child that holds E. It then steps over the inline elements right behind it,
    // because only what stands before NewBlock is moved later. In body[text, b, i, div] with E the
    // text, NewBlock goes behind the i and takes text, b and i.
    TElement* c = E;
    while (c->Parent() != Block) c = c->Parent();
    // Within a block of the body there are no runs of the body to split.
    if (!c->IsText() && DisplayOf(c) != D::dsInline) return false;
    while (c->Next() && TagIn(c->Next(), {u"span", u"font", u"i", u"u", u"b", u"s"})) c = c->Next();
    if (!AllowsTag(Block, DefaultParaTag)) return false;
    std::unique_ptr<TElement> n = d->CreateElement(DefaultParaTag);
    n->SetTag(DefaultParaTag);
    NewBlock = Insert(Block, c, std::move(n));
  }
  // The first element to move.
  TElement* start = E;
  if (SkipFirst) {
    // The next element after E's whole subtree. If that lies outside Block, nothing is moved and
    // NewBlock stays empty, which SplitBlockAtCursor fills with a placeholder.
    start = LastOf(E)->NextElement();
    if (!start || !start->HasAsParent(Block) || start->HasAsParent(NewBlock)) start = nullptr;
  }
  if (start) {
    // A start that is its parent's first child takes the parent along. From p[b[text]] the whole b
    // moves, instead of leaving an empty b behind and making a copy of it.
    while (start->Parent() != Block && start->Parent() && start->Parent()->Count() > 0 &&
           start->Parent()->Element(0) == start)
      start = start->Parent();
    // Copies of the ancestors between start and Block go into NewBlock first,
    // one inside the other; then each level's rest moves into its copy.
    std::vector<TElement*> chain;  // ancestors of start below Block, nearest first
    // Example: in p[b[i[x, y], z], w] with start at y, the chain is i, b and the twins make
    // NewBlock[b[i]]. Level 0 moves y into the new i, level 1 moves z into the new b, level 2
    // moves w into NewBlock. The result is p[b[i[x]]] and p[b[i[y], z], w].
    for (TElement* p = start->Parent(); p && p != Block; p = p->Parent()) chain.push_back(p);
    std::vector<TElement*> twins(chain.size());
    TElement* holder = NewBlock;
    // Runs from the outermost ancestor inwards, so each twin's holder exists before it. The twins
    // must be in place before anything is moved, since the moved siblings are appended behind
    // them.
    for (size_t i = chain.size(); i-- > 0;) {
      twins[i] = Insert(holder, nullptr, Twin(*d, chain[i]));
      holder = twins[i];
    }
    for (size_t level = 0; level <= chain.size(); ++level) {
      TElement* into = level < chain.size() ? twins[level] : NewBlock;
      TElement* from = level == 0 ? start : chain[level - 1]->Next();
      // In the body the new paragraph stands among the runs it takes: those after it stay,
      // and so do the blocks, which a paragraph cannot hold.
      std::vector<TElement*> items;
      // Collected first and moved afterwards, because AppendChild changes the Next() links this
      // loop walks.
      for (TElement* x = from; x && x != NewBlock; x = x->Next()) {
        if (isBody && into == NewBlock && !x->IsText() && DisplayOf(x) != D::dsInline) break;
        items.push_back(x);
      }
      for (TElement* x : items) into->AppendChild(x);
    }
  }
  SetModified(true);
  if (isBody)
    RelayoutDocument();
  else
    RelayoutSiblings(NewBlock, true, true);
  return true;
}

// Brings styles and layout up to date after blocks were added or removed beside Block, trying a
// local layout first. A null Block, one inside a table, or a refusal by the local layout leads to
// a layout of the whole document. Caret and repaint are left to the caller.
void THtmlEditor::RelayoutSiblings(TElement* Block, bool Inserted, bool Changed) {
  THtDocument* d = Doc();
  if (!d) return;
  // Only the styles the edit touched are computed again.
  d->ResetCache();
  // Indexes and styles have to be current before either kind of layout runs, so this order
  // matters.
  if (d->IndexesStale) d->RecalcIndexes();
  d->CalcStyle();
  const bool local = Block && Block->Parent() && !Block->HasParentTag(u"table") &&
                     (Inserted ? d->RelayoutInsertedBlock(Block, Changed)
                               : d->RelayoutRemovedBlocks(Block, Changed));
  if (!local) d->CalcSize(TRect{0, 0, viewport()->width(), viewport()->height()});
}

// Splits the ancestors of T at CharPos, up to the body or the nearest table part, and puts a
// paragraph with a non-breaking space between the halves, with the caret in it. A table is never
// split: the climb stops at its cell, row or table element.
void THtmlEditor::SplitBlocktoRoot(TTextElement* T, int32_t CharPos) {
  THtDocument* d = Doc();
  if (!d || !T || !T->Parent() || !CanEdit()) return;
  std::vector<TElement*> chain;
  TElement* stop = nullptr;
  for (TElement* p = T->Parent(); p; p = p->Parent()) {
    if (p == d->Body() || TagIn(p, {u"td", u"tr", u"table"})) {
      stop = p;
      break;
    }
    chain.push_back(p);
  }
  // The snapshot must come before SplitTextAt, which already changes the tree. It covers stop,
  // inside which all the splitting takes place.
  DocChanged(stop ? stop : d->Body(), THtEditorOperation::eopOther, true);
  TElement *L = nullptr, *R = nullptr;
  SplitTextAt(T, CharPos, L, R);
  TElement* top = chain.empty() ? T : chain.back();
  TElement* para = nullptr;
  if (!chain.empty()) {
    // Twins from the top down; the rest after each ancestor moves into its twin.
    TElement* upperTwin = nullptr;
    // Example: for div[p[T, u], v] the chain is p, div. The div gets an empty twin behind it, then
    // the p gets a twin inside that one, and v follows it there. The text behind the caret and u
    // are moved last, below, once upperTwin is the innermost twin.
    for (size_t i = chain.size(); i-- > 0;) {
      TElement* a = chain[i];
      std::unique_ptr<TElement> tw = Twin(*d, a);
      TElement* twin = upperTwin ? Insert(upperTwin, nullptr, std::move(tw))
                                 : Insert(a->Parent(), a, std::move(tw));
      if (upperTwin) {
        TElement* after = twin;
        // The next sibling is read before the move, since InsertAfter relinks x. Advancing after
        // keeps the siblings in their order.
        for (TElement* x = a->Next(); x;) {
          TElement* nx = x->Next();
          upperTwin->InsertAfter(after, x);
          after = x;
          x = nx;
        }
      }
      upperTwin = twin;
    }
    if (L) {
      TElement* after = nullptr;
      for (TElement* x = L->Next(); x;) {
        TElement* nx = x->Next();
        upperTwin->InsertAfter(after, x);
        after = x;
        x = nx;
      }
    }
  }
  std::unique_ptr<TElement> p = d->CreateElement(u"p");
  p->SetTag(u"p");
  if (L || chain.empty()) {
    TElement* host = L ? L : T;
    while (host->Parent() && host->Parent() != d->Body() && host->Parent() != stop)
      host = host->Parent();
    // The outermost twin already stands right behind its original, so inserting behind the
    // original lands between the two halves.
    para = Insert(host->Parent(), host, std::move(p));
  } else {
    TElement* host = R ? R : top;
    while (host->Parent() && host->Parent() != d->Body() && host->Parent() != stop)
      host = host->Parent();
    para = InsertBefore(host->Parent(), host, std::move(p));
  }
  para->SetInnerHTML(u"&nbsp;");
  RelayoutDocument();
  if (para->Count() > 0) {
    SetCurrent(para->Element(0));
    Caret.CurrentChar = 1;
  }
  Refresh(true);
}

// Walks back from the end of the body past blank text, then removes blank default paragraphs until
// one with content or another kind of element turns up.
void THtmlEditor::RemoveTrailingEmptyPara() {
  THtDocument* d = Doc();
  if (!d || !d->Body()) return;
  TElement* e = LastOf(d->Body());
  while (e && e != d->Body() && IsTextRun(e) && IsBlankText(e->Content())) e = e->PreviousElement();
  if (!e || e == d->Body()) return;
  if (e->Tag() != DefaultParaTag) e = AsElement(e->UpTo(DefaultParaTag));
  bool recorded = false;
  while (e && e->Tag() == DefaultParaTag && e->Parent() && IsBlankBlock(e)) {
    // One snapshot is enough for the whole run, as the removed paragraphs are siblings under the
    // same parent. If nothing is to be removed, none is taken.
    if (!recorded) {
      DocChanged(e->Parent(), THtEditorOperation::eopOther, true);
      recorded = true;
    }
    // Read before the removal, because e must not be used afterwards. Blank text between the
    // paragraphs is stepped over, not removed.
    TElement* prev = e->Previous();
    while (prev && prev->IsText() && IsBlankText(prev->Content())) prev = prev->Previous();
    RemoveElement(e);
    e = prev;
  }
  Refresh(true);
}

// ---------------------------------------------------------------------------------
// Enter

namespace {

// The CSS written for a saved paragraph alignment.
String AlignmentCSS(THAlign A) {
  // An empty result means that no alignment is to be written, and the caller tests for that.
  switch (A) {
    case THAlign::thStart:
      return u"text-align: start";
    case THAlign::thEnd:
      return u"text-align: end;";
    case THAlign::thRight:
      return u"text-align: right";
    case THAlign::thCenter:
      return u"text-align: center";
    case THAlign::thJustify:
      return u"text-align: justify";
    default:
      return {};
  }
}

}  // namespace

// Takes one of three ways: a blank last item leaves its list, a caret at the block's end opens a
// new block through AddPara, and any other caret splits the block through SplitBlock. Returns the
// block the caret ends up in, or null if no new block was made.
TElement* THtmlEditor::SplitBlockAtCursor(bool AddHistory) {
  THtDocument* d = Doc();
  if (!d || !fCurrent || !CanEdit()) return nullptr;
  TElement* B = BlockOf(fCurrent);
  if (!B) return nullptr;
  const bool paraLike = B->Tag() == DefaultParaTag || B->Tag() == u"p" || B->Tag() == u"li";
  // The snapshot holds the block, which the split turns into two (a new block
  // opens after it), or the list an item may leave (a paragraph opens after it,
  // the list may go).
  if (AddHistory) {
    TElement* part = B;
    if (TagIn(B, {u"li", u"dt", u"dd", u"blockquote"}) && B->Parent() && B->Parent()->Parent())
      part = B->Parent();
    if (part->Parent())
      DocChangedPart(part, 1, THtEditorOperation::eopOther);
    else
      DocChanged(part, THtEditorOperation::eopOther, true);
  }
  // Copied before the tree changes and the caret moves, so that the typing style at the old place
  // can be put back at the new one.
  THtEditorTextStyle saved;
  saved.Assign(TextStyle);
  // For blocks made by AddPara, which carry no attributes of the old block. The alignment is
  // appended to an existing style: "color: red" becomes "color: red; text-align: center".
  const auto putBack = [&](TElement* NewBlock) {
    if (!paraLike || !PreserveStyleOnNewBlock) return;
    const String css = AlignmentCSS(saved.fParaAlign);
    if (NewBlock && !css.empty()) {
      String st = NewBlock->GetAttribute(u"style");
      if (!st.empty() && st.back() != u';') st += u"; ";
      NewBlock->SetAttribute(u"style", st + css);
    }
    TextStyle.Assign(saved);
    TextStyle.fStyleChanged = true;
    DoCaretMoved();
  };
  TElement* start = nullptr;
  bool skipFirst = false;
  // Caret positions count from 1, so a position above 1 means behind an object such as an image,
  // which then stays in the old block. A line break always moves along.
  if (!IsTextRun(fCurrent)) {
    start = fCurrent;
    skipFirst = !IsLineBreakRun(fCurrent) && Caret.CurrentChar > 1;
  }
  // An empty last item leaves its list.
  {
    TElement* firstLine = B->NextLineElement();
    TElement* container = B->Parent();
    const bool lastItem = container && AsElement(container->LastChildTag()) == B;
    const bool blankCur =
        IsLineBreakRun(fCurrent) || (IsTextRun(fCurrent) && IsBlankText(fCurrent->Content()));
    if (TagIn(B, {u"li", u"dt", u"dd", u"blockquote"}) && blankCur && firstLine == fCurrent &&
        lastItem) {
      // A list that is not directly inside another item is left for a paragraph behind it. An item
      // of a nested list moves out by one level instead, as a sibling of the outer item.
      TElement* outer = container->Parent();
      if (!outer || outer->Tag() != u"li") {
        // AddPara works from fCurrent. Starting at the item itself makes its parent, the list, the
        // block that the paragraph opens behind. On failure the caret's element is put back.
        fCurrent = B;
        TElement* P = AddPara();
        if (!P) {
          fCurrent = firstLine;
          return nullptr;
        }
        TElement* T = Insert(P, nullptr, d->CreateTextNode(u"\u00A0"));
        // Cleared first, since it points at the item about to be removed. SetCurrent gives it a
        // new element after the layout.
        fCurrent = nullptr;
        RemoveElement(B);
        RelayoutDocument();
        SetCurrent(T);
        Caret.CurrentChar = 1;
        Refresh(true);
        putBack(P);
        return P;
      }
      // The snapshot taken above holds only the inner list, but the item is about to move into the
      // outer one. It is replaced by a wider one, so that a single undo step covers the whole
      // move.
      if (AddHistory) {
        History->DeleteLastState();
        DocChanged(outer->Parent() ? outer->Parent() : outer, THtEditorOperation::eopOther, true);
      }
      if (!AllowsTag(outer->Parent(), B->Tag())) return nullptr;
      outer->Parent()->InsertAfter(outer, B);
      // The inner list goes once no element is left in it, even if it still holds text such as
      // white space.
      if (container->Count() == 0 || !container->FirstChildTag())
        container->Parent()->DeleteChild(container);
      SetModified(true);
      Refresh(true);
      CarettoStartof(B);
      UpdateCaret();
      return B;
    }
  }
  if (IsTextRun(fCurrent)) {
    auto* cur = static_cast<TTextElement*>(fCurrent);
    TElement *L = nullptr, *R = nullptr;
    SplitTextAt(cur, Caret.CurrentChar, L, R);
    if (R && !IsBlankText(R->Content())) {
      // With the caret before the first character there is no left half, and SplitBlock could
      // carry the formatting elements off whole. A non-breaking space is put in front to stay
      // behind in them: "abc" becomes a space plus "abc", and the split at position 2 gives L the
      // space and R "abc".
      if (PreserveStyleOnNewBlock && !L) {
        String s(R->Content());
        s.insert(0, 1, Char(0xA0));
        static_cast<TTextElement*>(R)->SetContent(s);
        SplitTextAt(static_cast<TTextElement*>(R), 2, L, R);
      }
      start = R;
    } else {
      // Nothing but blanks follows in this text, yet the block may go on after it. The search
      // passes over elements that are neither line elements nor breaks, and leaving B means that
      // the caret is at the block's end.
      TElement* from = R ? R : (L ? L : fCurrent);
      TElement* cand = LastOf(from)->NextVisibleElement();
      while (cand && !cand->IsLineElement() && !IsLineBreakRun(cand) && cand->HasAsParent(B))
        cand = cand->NextVisibleElement();
      if (!cand || !cand->HasAsParent(B)) {
        // The caret is at the end of the block: a new block opens after it.
        fCurrent = L ? L : (R ? R : fCurrent);
        TElement* P = AddPara();
        if (!P) return nullptr;
        TElement* T = Insert(P, nullptr, d->CreateTextNode(u"\u00A0"));
        if (PreserveStyleOnNewBlock && !B->GetAttribute(u"style").empty())
          P->SetAttribute(u"style", B->GetAttribute(u"style"));
        const bool blankItem = B->Tag() == u"li" && IsBlankBlock(B);
        if (blankItem) RemoveElement(B);
        if (PreserveStyleOnNewBlock) {
          // Copies the formatting elements around the caret to the placeholder, so text typed
          // there keeps their look. Elements outside this list, a link for instance, are not
          // carried over.
          std::vector<TElement*> chain;
          for (TElement* p = fCurrent ? fCurrent->Parent() : nullptr; p && p != B; p = p->Parent())
            if (TagIn(p, {u"span", u"font", u"b", u"i", u"u", u"s"})) chain.push_back(p);
          TElement* inner = T;
          for (TElement* a : chain) {
            std::unique_ptr<TElement> w = Twin(*d, a);
            TElement* W = Insert(inner->Parent(), inner, std::move(w));
            W->AppendChild(inner);
          }
        }
        if (blankItem)
          RelayoutDocument();
        else
          RelayoutSiblings(P, true, false);
        SetCurrent(T);
        Caret.CurrentChar = 1;
        // (Laid out above: the refresh repaints and places the caret.)
        viewport()->update();
        UpdateCaret();
        putBack(P);
        return P;
      }
      start = cand;
    }
  }
  TElement *Block = nullptr, *NewBlock = nullptr;
  if (!start || !SplitBlock(B->Tag(), start, Block, NewBlock, skipFirst)) return nullptr;
  bool placeholder = false;
  // Either half may be left without a line, for example the old block when the caret stood before
  // its only image. A non-breaking space gives such a half a line for the caret.
  for (TElement* b : {Block, NewBlock}) {
    if (!b) continue;
    if (b->Count() == 0 || !b->NextLineElement() || !b->NextLineElement()->HasAsParent(b)) {
      Insert(b, b->LastChild() ? AsElement(b->LastChild()) : nullptr, d->CreateTextNode(u"\u00A0"));
      placeholder = true;
    }
  }
  // (SplitBlock laid the split out; a placeholder added since needs it again.)
  if (placeholder) {
    // The local layout fits only when the halves are neighbours. After a split in the body the new
    // paragraph is a child of Block, so the whole document is laid out.
    if (Block && NewBlock && NewBlock->Parent() == Block->Parent() && Block->Next() == NewBlock)
      RelayoutSiblings(NewBlock, true, true);
    else
      RelayoutDocument();
  }
  SetModified(true);
  CarettoStartof(NewBlock);
  UpdateCaret();
  // No alignment is written here, unlike in putBack: SplitBlock has already copied the attributes
  // of the old block, its style included.
  if (paraLike && PreserveStyleOnNewBlock) {
    TextStyle.Assign(saved);
    DoCaretMoved();
  }
  return NewBlock;
}

// Takes no snapshot of its own; AddLineBreak decides on that before calling. Returns the new item,
// but null both when nothing could be done and when an item starting with a break at the caret
// left its list, so null does not mean unchanged.
TElement* THtmlEditor::SplitListItem() {
  THtDocument* d = Doc();
  if (!d || !fCurrent) return nullptr;
  TElement* LI = AsElement(fCurrent->UpTo(u"li"));
  if (!LI || !LI->Parent()) return nullptr;
  TElement* list = LI->Parent();
  if (IsLineBreakRun(fCurrent) && LI->NextLineElement() == fCurrent &&
      AsElement(list->LastChildTag()) == LI) {
    // The item is replaced by a break behind the list, where the caret goes. If the break could
    // not be placed, the item is removed all the same.
    TElement* br = AddLineBreak(list, false, false);
    fCurrent = nullptr;
    RemoveElement(LI);
    RelayoutDocument();
    if (br && br->Parent()) {
      SetCurrent(br);
      Caret.CurrentChar = 1;
    }
    UpdateCaret();
    return nullptr;
  }
  TElement* start = fCurrent;
  if (IsTextRun(fCurrent)) {
    TElement *L = nullptr, *R = nullptr;
    SplitTextAt(static_cast<TTextElement*>(fCurrent), Caret.CurrentChar, L, R);
    // At the end of the text the split starts with the next element. If that is outside the item,
    // start is null and the new item begins empty.
    start = R ? R : LastOf(fCurrent)->NextElement();
    if (start && !start->HasAsParent(LI)) start = nullptr;
  }
  if (!AllowsTag(list, u"li")) return nullptr;
  std::unique_ptr<TElement> n = d->CreateElement(u"li");
  n->SetTag(u"li");
  TElement* NI = Insert(list, LI, std::move(n));
  if (start) {
    while (start->Parent() != LI && start->Parent()->Count() > 0 &&
           start->Parent()->Element(0) == start)
      start = start->Parent();
    // The later siblings of start go first, then those of each ancestor going up, which is
    // document order. From li[b[x, y], z] with start at y, y and then z are put straight into the
    // new item. The list is complete before the first move, as moving changes the links it is read
    // from.
    std::vector<TElement*> move;
    for (TElement* x = start; x; x = x->Next()) move.push_back(x);
    // Ancestors of start below LI whose later siblings follow as well.
    for (TElement* p = start->Parent(); p && p != LI; p = p->Parent())
      for (TElement* x = p->Next(); x; x = x->Next()) move.push_back(x);
    for (TElement* x : move) NI->AppendChild(x);
  }
  // Needed before the loop below, which reads heights and line elements. The second layout takes
  // in the breaks added there.
  RelayoutDocument();
  for (TElement* b : {LI, NI}) {
    if (b->CalcHeight() == 0 || !b->NextLineElement() || !b->NextLineElement()->HasAsParent(b)) {
      TElement* br =
          Insert(b, b->LastChild() ? AsElement(b->LastChild()) : nullptr, d->CreateTextNode(u"\n"));
      br->SetTag(u"br");
    }
  }
  RelayoutDocument();
  CarettoStartof(NI);
  UpdateCaret();
  SetModified(true);
  return NI;
}

// With AddAfter the break goes right behind that element and the caret is not touched. Otherwise
// it goes in at the caret, where Soft false may open a paragraph or split a list item instead. The
// result can thus be a break, a text or a list item, and it is null after an edit in preformatted
// text as well.
TElement* THtmlEditor::AddLineBreak(TElement* AddAfter, bool AddHistory, bool Soft) {
  THtDocument* d = Doc();
  if (!d || !CanEdit()) return nullptr;
  const auto newBreak = [&] {
    std::unique_ptr<TElement> br = d->CreateTextNode(u"");
    // A break is a text node with the tag br, so it forms a run that the caret can stand on.
    br->SetTag(u"br");
    return br;
  };
  if (AddAfter) {
    if (!AddAfter->Parent()) return nullptr;
    if (AddHistory) DocChanged(AddAfter->Parent(), THtEditorOperation::eopOther, true);
    TElement* BR = Insert(AddAfter->Parent(), AddAfter, newBreak());
    SetModified(true);
    Refresh(true);
    return BR;
  }
  if (!fCurrent) return nullptr;
  TElement* B = BlockOf(fCurrent);
  if (!B) return nullptr;
  // The very start of a table's first cell: a paragraph before the table.
  if (auto* cell = dynamic_cast<TTableCell*>(B)) {
    TTableElement* table = cell->Table();
    // Only row 0, column 0 qualifies, and the caret must be at the start of its text with nothing
    // visible before it on that line. A break deeper in the cell takes the ordinary way below.
    if (table && table->Parent() && cell->Row() == 0 && cell->Col == 0 && IsTextRun(fCurrent) &&
        Caret.CurrentChar <= std::max(1, fCurrent->FirstChar())) {
      THtLineBlock* r = fCurrent->FirstRun();
      THtLineBlock* pv = r ? r->PreviousVisible() : nullptr;
      if (!pv || !pv->SameLine(r)) {
        DocChanged(table->Parent(), THtEditorOperation::eopOther, true);
        std::unique_ptr<TElement> p = d->CreateElement(u"p");
        p->SetTag(u"p");
        TElement* P = InsertBefore(table->Parent(), table, std::move(p));
        TElement* T = Insert(P, nullptr, d->CreateTextNode(u"\u00A0"));
        RelayoutDocument();
        SetCurrent(T);
        Caret.CurrentChar = 1;
        UpdateCaret();
        viewport()->update();
        return T;
      }
    }
  }
  // Within table parts and the body the change stays inside B. Elsewhere a new paragraph or item
  // may open beside B, so the snapshot has to hold its parent. It must be taken before
  // SplitListItem is called.
  if (AddHistory)
    DocChanged(TagIn(B, {u"td", u"th", u"tr", u"table", u"body"}) || !B->Parent() ? B : B->Parent(),
               THtEditorOperation::eopOther, true);
  if (!Soft && B->Tag() == u"li") return SplitListItem();
  const bool atEnd = CaretAtEndOf(B);
  if (!Soft && atEnd) {
    THtEditorTextStyle saved;
    saved.Assign(TextStyle);
    // A cell gets a break rather than a paragraph, followed by a non-breaking space that gives the
    // new line something for the caret to stand on.
    if (TagIn(B, {u"td", u"th"})) {
      TElement* BR = Insert(fCurrent->Parent(), fCurrent, newBreak());
      TElement* T = Insert(BR->Parent(), BR, d->CreateTextNode(u"\u00A0"));
      RelayoutDocument();
      SetCurrent(T);
      Caret.CurrentChar = 1;
      TextStyle.Assign(saved);
      SetModified(true);
      Refresh(true);
      return BR;
    }
    TElement* P = AddPara();
    if (!P) return nullptr;
    TElement* T = Insert(P, nullptr, d->CreateTextNode(u"\u00A0"));
    RelayoutDocument();
    SetCurrent(T);
    Caret.CurrentChar = 1;
    TextStyle.Assign(saved);
    SetModified(true);
    Refresh(true);
    return T;
  }
  TElement* BR = nullptr;
  const TBaseElementStyle* st = RunStyle(fCurrent);
  const bool pre =
      st && (st->WhiteSpace == TWhiteSpace::wsPre || st->WhiteSpace == TWhiteSpace::wsPreWrap);
  if (IsTextRun(fCurrent) && Caret.CurrentChar > 1) {
    auto* t = static_cast<TTextElement*>(fCurrent);
    // Preformatted text shows line feeds as they are, so the break is written into the text itself
    // and no element is added.
    if (pre) {
      // Auto-indent: CR LF and the blanks the caret's line starts with. The
      // caret counts in the laid-out text, which text-transform may make
      // longer than the content ("ß" upper-cased is "SS").
      String s(t->Content());
      // From a position counted from 1 to an index counted from 0. The index is then followed back
      // to the start of its line.
      const size_t caret = size_t(std::max(1, t->ContentPos(Caret.CurrentChar))) - 1;
      size_t ls = std::min(s.size(), caret);
      while (ls > 0 && s[ls - 1] != kLineFeedChar && s[ls - 1] != kCarriageReturnChar) --ls;
      size_t le = ls;
      // Stops at the caret, so blanks behind it are not copied: with the caret after the first of
      // two leading blanks, only one is repeated.
      while (le < s.size() && le + 1 < s.size() + 1 && (s[le] == u' ' || s[le] == 0xA0) &&
             le < caret)
        ++le;
      const String ins = u"\r\n" + s.substr(ls, le - ls);
      const size_t at = std::min(s.size(), caret);
      s.insert(at, ins);
      // Example: "  ab" with the caret after the a has index 3. The CR LF and two blanks are 4
      // characters, so the caret goes to 3 + 4 + 1 = 8, just before the b.
      Caret.CurrentChar = int32_t(at + ins.size()) + 1;
      // At the end of the text the new position lies past the last character, so a non-breaking
      // space is added for it to stand on.
      if (size_t(Caret.CurrentChar) > s.size()) s += Char(0xA0);
      t->SetContent(s);
      SetModified(true);
      Refresh(true);
      // The position set above counts in the content, so it is converted only after the refresh
      // has laid out the new text.
      CaretToLaidOutText();
      return nullptr;
    }
    TElement *L = nullptr, *R = nullptr;
    SplitTextAt(t, Caret.CurrentChar, L, R);
    if (!L) {
      BR = InsertBefore(R->Parent(), R, newBreak());
    } else if (R || L->Parent()->Tag() != u"a") {
      BR = Insert(L->Parent(), L, newBreak());
    } else {
      // At the very end of a link the break goes behind the link, so that what follows it is no
      // longer part of the link. If the link has more content after L, the break stays inside.
      TElement* link = L->Parent();
      if (LastOf(link) == L)
        BR = Insert(link->Parent(), link, newBreak());
      else
        BR = Insert(L->Parent(), L, newBreak());
    }
    // The caret needs a run after the break: the right half, else the next text in the same block,
    // else a new blank. With PreserveStyleOnNewBlock the next text is not used, so the new run
    // stays beside the break in the same formatting.
    TElement* run = R;
    if (!run) {
      TElement* nv = BR->NextVisibleElement();
      if (IsTextRun(nv) && !PreserveStyleOnNewBlock && nv->HasAsParent(B))
        run = nv;
      else
        run =
            Insert(BR->Parent(), BR, d->CreateTextNode(PreserveStyleOnNewBlock ? u" " : u"\u00A0"));
    }
    RelayoutDocument();
    SetCurrent(run);
    Caret.CurrentChar = std::max(1, run->FirstChar());
    // A break with no line after it in the block would open no new line for the caret, so a second
    // one follows. That call takes the AddAfter way and so does not come back here.
    TElement* nl = BR->NextLineElement();
    if (!nl || !nl->HasAsParent(B)) AddLineBreak(BR, false, false);
  } else if (IsLineBreakRun(fCurrent)) {
    BR = Insert(fCurrent->Parent(), fCurrent, newBreak());
    RelayoutDocument();
    SetCurrent(BR);
    Caret.CurrentChar = 1;
  } else {
    // Also reached by a caret at the first character of a text. The break goes in front and
    // fCurrent stays, so the caret moves down along with its element.
    BR = InsertBefore(fCurrent->Parent(), fCurrent, newBreak());
    RelayoutDocument();
  }
  SetModified(true);
  Refresh(true);
  return BR;
}

}  // namespace ht
