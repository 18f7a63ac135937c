// Deletion: Delete (DeleteChar), Backspace (DeletePreviousChar) and
// Ctrl+Backspace (DeletePreviousWord) at the caret, the block join they end in
// (MergeBlockInto), the emptiness tests of blocks and inline elements, and the
// deletion of the selection and of whole elements (DeleteSelection,
// DeleteElement, RemoveElement, RemoveTextElement) with tracked deletion.
//
// Every deletion records one undo snapshot, of an element that holds all it
// changes, before it touches the tree, so one Undo gives the tree back as it was.
#include <algorithm>

#include "core/base/control_chars.h"
#include "core/base/str_utils.h"
#include "core/base/text_direction.h"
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

bool IsInlineWrapper(const THtNode* N) {
  return TagIn(N, {u"b", u"i", u"u", u"s", u"span", u"font"});
}

bool IsWrapperOrLink(const THtNode* N) {
  return IsInlineWrapper(N) || TagIn(N, {u"a"});
}

bool IsTablePart(const THtNode* N) {
  return TagIn(N, {u"td", u"th", u"tr", u"tbody", u"tfoot", u"thead", u"col", u"colgroup"});
}

bool IsComment(const THtNode* N) {
  return N && !N->Tag().empty() && N->Tag()[0] == u'!';
}

// Block-level for the join tests. Pictures and other inline-blocks stand in a
// line as words do: they go with the text a join brings up.
bool IsBlockLevel(const TElement* E) {
  return E && !E->IsText() &&
         OneOf(DisplayOf(E), {D::dsBlock, D::dsTable, D::dsTableRow, D::dsTableRowGroup,
                              D::dsTableCell, D::dsListItem, D::dsFlex, D::dsInlineTable});
}

bool IsBlockDisplay(const TElement* E) {
  return E && !E->IsText() && IsBlockLikeDisplay(DisplayOf(E));
}

TElement* BlockOf(const TElement* E) {
  return E ? static_cast<TElement*>(E->NearestBlockParent()) : nullptr;
}

// T's nearest block holds no text but T's (line breaks and blanks count as none).
bool BlockWithoutOtherText(const TElement* T) {
  const TElement* b = BlockOf(T);
  if (!b) return false;
  for (const TElement* e = b->NextElement(); e && e->HasAsParent(b); e = e->NextElement())
    if (e != T && e->IsText() && !e->Flags.contains(TElementFlag::efLineBreak) &&
        !IsBlankText(e->Content()))
      return false;
  return true;
}

TElement* CellOf(const TElement* E) {
  for (TElement* p = E ? E->Parent() : nullptr; p; p = p->Parent())
    if (TagIn(p, {u"td", u"th"})) return p;
  return nullptr;
}

// The lowest element holding both A and B (A itself when B lies in it).
// Records the change about to be made from A to B inside Scope: the children
// of Scope from the one holding A to the one holding B when both are elements
// (a join adds and removes siblings only there), else Scope whole.
void RecordBetween(THtmlEditor& Ed, TElement* Scope, TElement* A, TElement* B) {
  TElement* a = A;
  while (a && a->Parent() != Scope) a = a->Parent();
  TElement* b = B;
  while (b && b->Parent() != Scope) b = b->Parent();
  if (a && b && !a->Tag().empty() && !b->Tag().empty() && a->NodeIndex() <= b->NodeIndex()) {
    int32_t n = 0;
    for (int32_t c = a->NodeIndex(), z = b->NodeIndex(); c <= z; ++c)
      n += Scope->Element(c)->Tag().empty() ? 0 : 1;
    Ed.DocChangedPart(a, n, THtEditorOperation::eopOther);
  } else {
    Ed.DocChanged(Scope, THtEditorOperation::eopOther, true);
  }
}

TElement* CommonScope(TElement* A, TElement* B) {
  for (TElement* p = A; p; p = p->Parent())
    if (B == p || B->HasAsParent(p)) return p;
  return nullptr;
}

// Moves the children of A into A's parent in its place and frees A.
void Dissolve(TElement* A) {
  TElement* p = A->Parent();
  if (!p) return;
  while (A->Count() > 0) p->InsertBefore(A, A->Element(0));
  p->DeleteChild(A);
}

// The chain of single-child inline wrappers around T dissolved from T's parent
// upwards; true when one went.
bool DissolveSingleWrappers(TElement* T, TElement* Stop) {
  bool any = false;
  TElement* p = T->Parent();
  while (p && p != Stop && IsWrapperOrLink(p) && p->Count() == 1) {
    TElement* up = p->Parent();
    Dissolve(p);
    any = true;
    p = up;
  }
  return any;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Emptiness

bool THtmlEditor::IsEmptyInline(const THtNode* N) {
  if (!N || N->Count() == 0) return true;
  for (int32_t i = 0; i < N->Count(); ++i) {
    const THtNode* c = N->GetNode(i);
    if (IsLineBreakRun(c)) return false;
    if (IsTextRun(c)) {
      if (!c->Content().empty()) return false;
      continue;
    }
    const auto* e = dynamic_cast<const TElement*>(c);
    if (!e || !IsInlineLevelDisplay(DisplayOf(e)) || e->IsReplacedElement()) return false;
    if (!IsEmptyInline(c)) return false;
  }
  return true;
}

bool THtmlEditor::IsBlankBlock(const THtNode* N) {
  if (!N || N->Count() == 0) return true;
  const auto* ne = dynamic_cast<const TElement*>(N);
  for (int32_t i = 0; i < N->Count(); ++i) {
    const THtNode* c = N->GetNode(i);
    if (dynamic_cast<const TTextElement*>(c)) {
      if (IsLineBreakRun(c) || IsBlankText(c->Content())) continue;
      return false;
    }
    const auto* e = dynamic_cast<const TElement*>(c);
    if (e && IsBlockDisplay(e)) {
      if (!IsBlankBlock(e)) return false;
      continue;
    }
    if (e && e->IsReplacedElement()) return false;
    if (ne && ne->IsReplacedElement()) return false;
    if (!IsEmptyInline(c)) return false;
  }
  return true;
}

bool THtmlEditor::IsBlankNode(const THtNode* N) {
  for (const THtNode* x = N; x;) {
    if (dynamic_cast<const TTextElement*>(x))
      return !IsLineBreakRun(x) && (x->Content().empty() || x->Content() == u"\u00A0");
    if (!IsInlineWrapper(x)) return false;
    if (x->Count() == 0) return true;
    if (x->Count() != 1) return false;
    x = x->GetNode(0);
  }
  return false;
}

bool THtmlEditor::IsEmptyNode(const THtNode* N) {
  for (const THtNode* x = N; x;) {
    if (dynamic_cast<const TTextElement*>(x)) return !IsLineBreakRun(x) && x->Content().empty();
    if (!IsInlineWrapper(x)) return false;
    if (x->Count() == 0) return true;
    if (x->Count() != 1) return false;
    x = x->GetNode(0);
  }
  return false;
}

// ---------------------------------------------------------------------------------
// Elements

void THtmlEditor::TrackDeletion(TElement* E) {
  if (!TrackChanges || !E || InsideDeleted(E) || !Doc() || !E->Parent()) return;
  if (E->IsText() || IsInlineLevelDisplay(DisplayOf(E))) {
    if (TElement* w = WrapBlock(E, u"span", u"")) {
      w->SetAttribute(u"class", u"_deleted");
      w->SetAttribute(u"title", ChangeMarkTitle());
    }
    return;
  }
  // A block keeps its place (a span may not hold a cell, an item or a
  // paragraph): its content is marked, inline content in one span.
  bool inlineOnly = true;
  for (int32_t i = 0; i < E->Count(); ++i)
    if (!E->Element(i)->IsText() && !IsInlineLevelDisplay(DisplayOf(E->Element(i))))
      inlineOnly = false;
  if (!inlineOnly) {
    std::vector<TElement*> kids;
    for (int32_t i = 0; i < E->Count(); ++i) kids.push_back(E->Element(i));
    for (TElement* k : kids)
      if (!(k->IsText() && IsBlankText(k->Content()) && !IsLineBreakRun(k))) TrackDeletion(k);
    return;
  }
  if (E->Count() == 0) return;
  std::unique_ptr<TElement> s = Doc()->CreateElement(u"span");
  s->SetTag(u"span");
  TElement* span = s.get();
  E->AppendChild(span);
  s.release();
  span->SetAttribute(u"class", u"_deleted");
  span->SetAttribute(u"title", ChangeMarkTitle());
  while (E->Count() > 1) span->InsertAfter(nullptr, E->Element(E->Count() - 2));
}

void THtmlEditor::RemoveTextElement(TTextElement* T) {
  if (!T || !T->Parent()) return;
  if (fCurrent == T) {
    TElement* block = BlockOf(T);
    TElement* next = T->NextLineElement();
    TElement* prev = T->PreviousLineElement();
    TElement* to = nullptr;
    if (next && BlockOf(next) == block)
      to = next;
    else if (prev && !(BlockOf(prev) != block && next && block && next->HasAsParent(block)))
      to = prev;
    else
      to = next;
    if (to) {
      SetCurrent(to);
      if (IsTextRun(to))
        Caret.CurrentChar = to == next ? std::max(1, to->FirstChar()) : to->LastChar() + 1;
      else
        Caret.CurrentChar = 1;
    } else {
      fCurrent = nullptr;
    }
  }
  T->Parent()->DeleteChild(T);
}

void THtmlEditor::RemoveElement(TElement* E) {
  THtDocument* d = Doc();
  if (!d || !E || !E->Parent() || E == d->Body()) return;
  if (fCurrent && (fCurrent == E || fCurrent->HasAsParent(E))) {
    TElement* prev = E->PreviousLineElement();
    if (prev && !prev->HasAsParent(E)) {
      SetCurrent(prev);
      Caret.CurrentChar = IsTextRun(prev) ? prev->LastChar() + 1 : 2;
    } else {
      TElement* next = LastOf(E)->NextLineElement();
      fCurrent = nullptr;
      if (next) {
        SetCurrent(next);
        Caret.CurrentChar = IsTextRun(next) ? std::max(1, next->FirstChar()) : 1;
      }
    }
  }
  if (d->Selection.PartiallyInSelection(E)) d->Selection.Clear();
  TElement* P = E->Parent();
  if ((E->Tag() == u"li" && TagIn(P, {u"ol", u"ul"}) && P->Countof(u"li") == 1) ||
      (TagIn(E, {u"dt", u"dd"}) && P->Tag() == u"dl" &&
       P->Countof(u"dt") + P->Countof(u"dd") == 1)) {
    RemoveElement(P);
    return;
  }
  P->DeleteChild(E);
  SetModified(true);
  if (!fCurrent) CaretStart();
}

void THtmlEditor::DeleteElement(TElement* E, bool AddHistory, bool CaretForward) {
  THtDocument* d = Doc();
  if (!d || !E || !E->Parent() || E == d->Body()) return;
  TElement* P = E->Parent();
  if (P != d->Body() && !P->IsText() && OneOf(DisplayOf(P), {D::dsInline, D::dsInlineBlock}) &&
      P->Count() == 1) {
    DeleteElement(P, AddHistory, CaretForward);
    return;
  }
  if (AddHistory) {
    // An item left blank goes too, and with it a list it was the only item of.
    TElement* scope = P;
    if (P->Tag() == u"li" && P->Parent() && P->Parent()->Parent()) scope = P->Parent()->Parent();
    DocChanged(scope, THtEditorOperation::eopOther, true);
  }
  const bool caretIn = fCurrent && (fCurrent == E || fCurrent->HasAsParent(E));
  if (caretIn) {
    TElement* next = LastOf(E)->NextLineElement();
    TElement* prev = E->PreviousLineElement();
    TElement* block = BlockOf(E);
    if (next && BlockOf(next) != block && !next->HasAsParent(E) && !CaretForward && prev &&
        (BlockOf(prev) == block || prev->HasAsParent(E)) && !prev->HasAsParent(E))
      next = nullptr;
    if (next) {
      SetCurrent(next);
      Caret.CurrentChar = IsTextRun(next) ? std::max(1, next->FirstChar()) : 1;
    } else if (prev && !prev->HasAsParent(E)) {
      SetCurrent(prev);
      Caret.CurrentChar = IsTextRun(prev) ? prev->LastChar() + 1 : 2;
    } else {
      fCurrent = nullptr;
    }
  }
  if (d->Selection.PartiallyInSelection(E)) d->Selection.Clear();
  P->DeleteChild(E);
  SetModified(true);
  if (P->Tag() == u"li" && IsBlankBlock(P)) {
    if (AddHistory && P->Parent()) {
      // The snapshot taken above holds the item already.
    }
    RemoveElement(P);
  } else if (caretIn && TagIn(P, {u"td", u"th"}) && IsBlankBlock(P)) {
    std::unique_ptr<TElement> t = d->CreateTextNode(u"\u00A0");
    TElement* raw = t.get();
    P->AppendChild(raw);
    t.release();
    RelayoutDocument();
    SetCurrent(raw);
    Caret.CurrentChar = 1;
  }
  Refresh(true);
}

// ---------------------------------------------------------------------------------
// The block join

void THtmlEditor::MergeBlockInto(THtNode* BlockNode, TElement* Parent, TElement* After,
                                 bool Recalc) {
  auto* Block = AsElement(BlockNode);
  if (!Block || !Block->Parent() || !Parent) return;
  if (!TagIn(Block, {u"table", u"tbody", u"thead", u"tr"})) {
    if (After && After->Parent() && IsInlineWrapper(After->Parent()) &&
        After->Parent()->LastChild() == After && IsBlockDisplay(Block)) {
      After = After->Parent();
      Parent = After->Parent();
    }
    while (Block->Count() > 0 && IsBlankNode(Block->GetNode(0)))
      Block->DeleteChild(Block->GetNode(0));
    int32_t kept = 0;
    // A paragraph or heading takes no blocks: what follows the first block
    // child stays in Block.
    const bool inlineOnly =
        TagIn(Parent, {u"p", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"pre"}) ||
        (!DefaultParaTag.empty() && Parent->Tag() == DefaultParaTag);
    while (Block->Count() > kept) {
      TElement* c = Block->Element(kept);
      if (inlineOnly && IsBlockLevel(c)) break;
      if (!AllowsTag(Parent, c->Tag())) {
        // A child the schema refuses here stays in the block, which then stays.
        ++kept;
        continue;
      }
      Parent->InsertAfter(After, c);
      if (IsInlineWrapper(c) && c->UpTo(c->Tag())) {
        TElement* last = c->Count() > 0 ? c->Element(c->Count() - 1) : c->Previous();
        Dissolve(c);
        After = last;
      } else if (IsEmptyNode(c)) {
        After = c->Previous();
        Parent->DeleteChild(c);
      } else {
        After = c;
      }
    }
    // What did not move (refused, or blocks a paragraph takes none of) keeps
    // its block.
    if (kept > 0 || Block->Count() > 0) {
      SetModified(true);
      if (Recalc) RelayoutDocument();
      return;
    }
  }
  if (fCurrent && (fCurrent == Block || fCurrent->HasAsParent(Block))) fCurrent = nullptr;
  Block->Parent()->DeleteChild(Block);
  SetModified(true);
  if (Recalc) RelayoutDocument();
}

// ---------------------------------------------------------------------------------
// Delete

namespace {

// What the end of a run is followed by, found before anything changes.
struct TJoinPlan {
  TElement* Next = nullptr;  // the element acted on
  TElement* Line = nullptr;  // the next line element (inline joins)
  TElement* Scope = nullptr;
};

}  // namespace

void THtmlEditor::DeleteChar(TElement* E, int32_t CharIndex) {
  THtDocument* d = Doc();
  if (!d || !E || !CanEdit()) return;
  const auto finish = [&] {
    SetModified(true);
    Refresh(false);
    Notify(AfterChange);
    viewport()->update();
  };
  if (!IsEditable(E)) {
    if (!InsideDeleted(E) || !IsEditable(E->Parent() ? E->Parent() : E)) {
      // Inside a tracked deletion only its end goes on, to what follows it.
      TElement* n = E->NextLineElement();
      if (!InsideDeleted(E) || !IsTextRun(E) || CharIndex <= E->LastChar() || !n ||
          InsideDeleted(n))
        return;
    }
  }
  // A footnote goes whole.
  const auto footnoteOf = [](TElement* X) -> TElement* {
    if (!X) return nullptr;
    if (X->Parent() && !X->Parent()->Tag().empty() && X->Parent()->HasClass(u"footnote"))
      return X->Parent();
    TElement* g = X->Parent() ? X->Parent()->Parent() : nullptr;
    if (g && !g->Tag().empty() && g->HasClass(u"footnote")) return g;
    return nullptr;
  };
  const auto deleteFootnote = [&](TElement* F) {
    TElement* fp = F->Parent();
    if (!fp) return;
    DocChanged(fp, THtEditorOperation::eopOther, true);
    const bool lost = fCurrent && (fCurrent == F || fCurrent->HasAsParent(F));
    TElement* prev = lost ? fp->PreviousLineElement() : nullptr;
    if (lost) fCurrent = nullptr;
    fp->DeleteChild(F);
    if (lost && prev) {
      SetCurrent(prev);
      Caret.CurrentChar = IsTextRun(prev) ? prev->LastChar() + 1 : 2;
    }
    Refresh(true);
  };
  if (TElement* F = footnoteOf(E)) {
    deleteFootnote(F);
    return;
  }
  if (TElement* X = AsElement(E->UpTo(u"xtemplate"))) {
    if (CharIndex != 1 || !X->Parent()) return;
    DocChanged(X->Parent(), THtEditorOperation::eopOther, true);
    const bool wasCurrent = fCurrent && (fCurrent == E || fCurrent->HasAsParent(X));
    TElement* prev = X->PreviousLineElement();
    if (TrackChanges) {
      TrackDeletion(X);
    } else {
      if (wasCurrent) fCurrent = nullptr;
      X->Parent()->DeleteChild(X);
    }
    if (wasCurrent && prev && !TrackChanges) {
      SetCurrent(prev);
      Caret.CurrentChar = IsTextRun(prev) ? prev->LastChar() + 1 : 2;
    }
    Refresh(true);
    return;
  }
  auto* T = dynamic_cast<TTextElement*>(E);
  const int32_t lastVisible = T && !T->IsForcedBreak() ? T->LastVisibleChar() : 0;
  // 1. Inside the run.
  if (T && !T->IsForcedBreak() && lastVisible >= CharIndex && lastVisible > 1) {
    DocChanged(E->Parent(), THtEditorOperation::eopBackspace, true);
    String text = T->VisibleText();
    // The caret counts in the laid-out text, the edit in the content.
    const int32_t I = std::max(1, T->VisibleContentIndex(CharIndex));
    if (fCurrent == E) Caret.CurrentChar += std::max(1, T->VisibleCharIndex(CharIndex)) - CharIndex;
    if (size_t(I) > text.size()) return;
    const Char at = text[size_t(I) - 1];
    const size_t n =
        (IsHighSurrogate(at) || at == kCarriageReturnChar) && size_t(I) < text.size() ? 2 : 1;
    if (TrackChanges && !InsideAdded(E)) {
      // The character stays, marked deleted.
      const String gone = text.substr(size_t(I) - 1, n);
      const String left = text.substr(0, size_t(I) - 1), right = text.substr(size_t(I) - 1 + n);
      if (left.empty()) {
        TElement* p = E->Previous();
        if (p && !p->IsText() && p->HasClass(u"_deleted") && IsTextRun(LastOf(p))) {
          auto* t = static_cast<TTextElement*>(LastOf(p));
          t->SetAndPrepareContent(String(t->Content()) + gone);
        } else {
          TrackDeletion(AddTextElement(E, nullptr, gone));
        }
        T->SetAndPrepareContent(right);
        if (fCurrent == E) Caret.CurrentChar = 1;
      } else if (right.empty()) {
        TElement* n2 = E->Next();
        if (n2 && !n2->IsText() && n2->HasClass(u"_deleted") && n2->Count() > 0 &&
            IsTextRun(n2->Element(0))) {
          auto* t = static_cast<TTextElement*>(n2->Element(0));
          t->SetAndPrepareContent(gone + String(t->Content()));
        } else {
          TrackDeletion(AddTextElement(nullptr, E, gone));
        }
        T->SetAndPrepareContent(left);
      } else {
        T->SetAndPrepareContent(left);
        TTextElement* del = AddTextElement(nullptr, E, gone);
        TrackDeletion(del);
        TTextElement* r =
            AddTextElement(nullptr, del->Parent() == E->Parent() ? del : del->Parent(), right);
        if (fCurrent == E) {
          SetCurrent(r);
          Caret.CurrentChar = 1;
        }
      }
      Refresh(false);
      Notify(AfterChange);
      viewport()->update();
      return;
    }
    if (size_t(I) + n - 1 < text.size() && text[size_t(I) + n - 1] == u' ')
      text[size_t(I) + n - 1] = 0xA0;
    text.erase(size_t(I) - 1, n);
    if (text.empty() && !E->Next()) text = u"\u00A0";
    T->SetAndPrepareContent(text);
    RelayoutAround(E);
    Notify(AfterChange);
    viewport()->update();
    return;
  }
  // 2. The element at the caret.
  if ((T && T->IsForcedBreak()) || (!T && CharIndex < 2)) {
    DeleteElement(E, true, true);
    return;
  }
  if (!T) return;
  // 3. The only visible character of a run.
  if (lastVisible >= CharIndex && (T->Content() != u"\u00A0" || E->NextLineElement())) {
    if (IsBlankText(T->Content()) && T->Content() != u"\u00A0") {
      DeleteElement(E, true, true);
      return;
    }
    TElement* block = BlockOf(E);
    // One snapshot that holds whatever this may remove.
    // A block without a parent (the body the document holds directly) or a table
    // part holds it itself: the run's parent could be an inline that goes too.
    TElement* scope = !block                                   ? E->Parent()
                      : block->Parent() && !IsTablePart(block) ? block->Parent()
                                                               : block;
    DocChanged(scope, THtEditorOperation::eopOther, true);
    String text(T->VisibleText());
    const int32_t I = std::clamp(T->VisibleContentIndex(CharIndex), 1, int32_t(text.size()));
    const String gone = text.substr(size_t(I) - 1, 1);
    text.erase(size_t(I) - 1, 1);
    if (TrackChanges && !InsideAdded(E)) {
      TElement* p = E->Previous();
      TElement* n2 = E->Next();
      if (p && !p->IsText() && p->HasClass(u"_deleted") && IsTextRun(LastOf(p))) {
        auto* t = static_cast<TTextElement*>(LastOf(p));
        t->SetAndPrepareContent(String(t->Content()) + gone);
      } else if (n2 && !n2->IsText() && n2->HasClass(u"_deleted") && n2->Count() > 0 &&
                 IsTextRun(n2->Element(0))) {
        auto* t = static_cast<TTextElement*>(n2->Element(0));
        t->SetAndPrepareContent(gone + String(t->Content()));
      } else {
        TrackDeletion(AddTextElement(E, nullptr, gone));
      }
    }
    if (!TrackChanges && text.empty() && IsTextRun(E->Previous())) {
      TElement* prev = E->Previous();
      if (fCurrent == E) {
        if (fCaretDisabled) {
          fCurrent = nullptr;
        } else {
          SetCurrent(prev);
          Caret.CurrentChar = prev->LastChar() + 1;
        }
      }
      E->Parent()->DeleteChild(E);
      SetModified(true);
      d->NeedRecalc = true;
      Refresh(false);
      Notify(AfterChange);
      viewport()->update();
      return;
    }
    if (text.empty() && !E->NextLineElement()) {
      text = u"\u00A0";
      DissolveSingleWrappers(E, block);
    }
    if (!TrackChanges && text.empty() && block && !IsTablePart(block)) {
      T->SetAndPrepareContent(text);
      if (IsBlankBlock(block))
        DeleteElement(block, false, true);
      else
        DeleteElement(E, false, true);
    } else {
      if (text.empty()) text = u"\u00A0";
      T->SetAndPrepareContent(text);
      if (fCurrent == E) Caret.CurrentChar = std::min(Caret.CurrentChar, int32_t(text.size()) + 1);
    }
    finish();
    return;
  }
  // 4. The end of a run: what follows it, found first.
  TElement* cell = CellOf(E);
  TElement* N = E->NextElement();
  const auto skip = [&](TElement* X) {
    if (IsComment(X)) return true;
    if (IsTextRun(X) && static_cast<TTextElement*>(X)->VisibleText().empty() &&
        (X->LineBlocks.Count() == 0 || IsBlankText(X->Content())))
      return true;
    if (X && !X->IsText() && DisplayOf(X) == D::dsInline && !X->IsReplacedElement() &&
        IsEmptyInline(X))
      return true;
    return false;
  };
  while (N && skip(N)) N = LastOf(N)->NextElement();
  if (!N || (cell && !N->HasAsParent(cell))) {
    if (!N) finish();
    return;
  }
  TElement* line = nullptr;
  bool inlineJoin = false;
  const bool nIsBlock = !N->IsText() && DisplayOf(N) != D::dsInline;
  if (!nIsBlock && !N->HasClass(u"footnote") && !IsLineBreakRun(N)) {
    TElement* fc = nullptr;
    for (int32_t i = 0; i < N->Count(); ++i)
      if (!N->Element(i)->IsText()) {
        fc = N->Element(i);
        break;
      }
    if (!(fc && IsBlankBlock(fc) && !IsTablePart(fc))) {
      line = E->NextLineElement();
      inlineJoin = line && BlockOf(line) != BlockOf(E);
    }
  }
  if (nIsBlock && TagIn(N, {u"td", u"th", u"tr", u"tbody", u"thead", u"tfoot"})) return;
  if (line && !inlineJoin) {
    DeleteChar(line, std::max(1, line->FirstChar()));
    return;
  }
  if (!N->IsText() && !N->Tag().empty() && N->HasClass(u"footnote")) {
    deleteFootnote(N);
    return;
  }
  // One snapshot for everything below: the lowest element holding the run and
  // what it is joined with.
  TElement* target = inlineJoin ? line : N;
  TElement* scope = CommonScope(E, target);
  if (inlineJoin) {
    TElement* b = BlockOf(line);
    if (b && scope && b == scope) scope = scope->Parent();
    TElement* eb = BlockOf(E);
    if (eb && eb->Parent() && scope && eb->Parent()->HasAsParent(scope) == false &&
        eb->Parent() != scope)
      scope = eb->Parent();
  }
  if (!scope) scope = d->Body();
  RecordBetween(*this, scope, E, target);
  {
    const String vis = T->VisibleText();
    if (vis != T->Content() && !vis.empty()) {
      T->SetAndPrepareContent(vis);
      if (fCurrent == E) Caret.CurrentChar = std::min(Caret.CurrentChar, int32_t(vis.size()) + 1);
    }
  }
  // The blank runs and empty inline elements passed over go.
  for (TElement* X = E->NextElement(); X && X != N;) {
    TElement* after = LastOf(X)->NextElement();
    if (skip(X) && !IsComment(X) && X->Parent() && !N->HasAsParent(X)) X->Parent()->DeleteChild(X);
    X = after;
  }
  if (IsLineBreakRun(N)) {
    if (d->Selection.StartElement() == N || d->Selection.EndElement() == N) d->Selection.Clear();
    if (auto* after = dynamic_cast<TTextElement*>(N->Next()); after && IsTextRun(after)) {
      const String v = after->VisibleText();
      if (!v.empty()) after->SetAndPrepareContent(v);
    }
    N->Parent()->DeleteChild(N);
    finish();
    return;
  }
  if (nIsBlock) {
    TElement* P = N->Parent();
    if (TagIn(N, {u"ul", u"ol"})) {
      const int32_t items = N->Countof(u"li");
      TElement* first = AsElement(N->FirstChildTag());
      TElement* outer = AsElement(E->UpTo(N->Tag()));
      if (items == 0 || (items == 1 && first && IsBlankBlock(first))) {
        P->DeleteChild(N);
      } else if (first && first->Tag() == u"li" && IsBlankBlock(first)) {
        N->DeleteChild(first);
      } else if (outer) {
        while (N->Count() > 0) outer->AppendChild(N->Element(0));
        P->DeleteChild(N);
      } else {
        // The first item's content joins the run's block.
        if (first) {
          TElement* at = E;
          while (at->Parent() && IsWrapperOrLink(at->Parent()) && at->Parent()->Count() == 1)
            at = at->Parent();
          MergeBlockInto(first, at->Parent(), at, false);
          if (N->Countof(u"li") == 0 && N->Parent()) N->Parent()->DeleteChild(N);
        }
      }
      finish();
      return;
    }
    TElement* at = E;
    while (at->Parent() && IsWrapperOrLink(at->Parent()) && at->Parent()->Count() == 1)
      at = at->Parent();
    // A block that starts with a block: the first inner block joins.
    TElement* join = N;
    for (;;) {
      TElement* first = nullptr;
      for (int32_t i = 0; i < join->Count(); ++i) {
        TElement* c = join->Element(i);
        if (IsBlankNode(c) || IsComment(c)) continue;
        first = c;
        break;
      }
      if (!first || !IsBlockDisplay(first) || IsTablePart(first) || first->Tag() == u"table" ||
          TagIn(first, {u"ul", u"ol"}))
        break;
      join = first;
    }
    TElement* outer = join == N ? nullptr : join->Parent();
    TElement* stop = N->Parent();
    // Two sibling blocks joined: the first holds the second's content and the
    // second goes (unless it keeps content its new place refuses).
    TElement* eb = BlockOf(E);
    TElement* afterN = N->Next();
    const bool siblings = !outer && eb && eb->Next() == N && afterN;
    MergeBlockInto(join, at->Parent(), at, false);
    while (outer && outer != stop && outer != d->Body() && outer->Count() == 0 && outer->Parent()) {
      TElement* up = outer->Parent();
      up->DeleteChild(outer);
      outer = up;
    }
    if (siblings && eb->Parent() && eb->Next() == afterN) {
      RelayoutSiblings(eb, false, true);
      SetModified(true);
      UpdateCaret();
      Notify(AfterChange);
      viewport()->update();
      return;
    }
    RelayoutDocument();
    finish();
    return;
  }
  // An inline element (or a run) that holds a blank block first.
  if (!N->IsText()) {
    for (int32_t i = 0; i < N->Count(); ++i) {
      TElement* fc = N->Element(i);
      if (fc->IsText()) continue;
      if (IsBlankBlock(fc) && !IsTablePart(fc)) {
        N->DeleteChild(fc);
        finish();
        return;
      }
      break;
    }
  }
  if (inlineJoin) {
    // The next line's inline content comes up into the run's block.
    TElement* eb = BlockOf(E);
    TElement* top = E;
    while (top->Parent() && top->Parent() != eb) top = top->Parent();
    TElement* from = line;
    while (from->Parent() && from->Parent() != BlockOf(line) && IsWrapperOrLink(from->Parent()) &&
           !E->HasAsParent(from->Parent()))
      from = from->Parent();
    TElement* left = from->Parent();
    TElement* after = top;
    for (TElement* x = from; x;) {
      TElement* nx = x->Next();
      if (IsBlockLevel(x)) break;
      top->Parent()->InsertAfter(after, x);
      after = x;
      x = nx;
    }
    while (left && left != d->Body() && left->Count() == 0 && left != scope) {
      TElement* up = left->Parent();
      up->DeleteChild(left);
      left = up;
    }
  }
  finish();
}

// ---------------------------------------------------------------------------------
// Backspace

void THtmlEditor::DeletePreviousChar() {
  THtDocument* d = Doc();
  if (!d || !fCurrent || !CanEdit()) return;
  auto* T = dynamic_cast<TTextElement*>(fCurrent);
  const int32_t cc = Caret.CurrentChar;
  if (T && !T->IsForcedBreak() && T->FirstChar() != 0 && T->FirstChar() < cc) {
    if (!IsEditable(T) || T->UpTo(u"xtemplate")) return;
    String S(T->Content());
    // The caret counts in the laid-out text; the letter goes from the content.
    const int32_t c = T->ContentPos(cc);
    if (c == 2 && S == u"\u00A0") {
      CarettoElement(T, 1, true, false);
      return;
    }
    {
      // The snapshot holds whatever may go with the run: the wrappers around
      // it, or, when it may empty, its block.
      TElement* scope = T->Parent();
      while (scope && IsWrapperOrLink(scope) && scope->Count() == 1 && scope->Parent())
        scope = scope->Parent();
      if (S.size() <= 2)
        if (TElement* b = BlockOf(T); b && b->Parent() && !IsTablePart(b)) scope = b->Parent();
      DocChanged(scope, THtEditorOperation::eopBackspace, true);
    }
    const int32_t at = std::clamp(c - 1, 1, int32_t(S.size()));
    size_t n = 1;
    int32_t from = at;
    if (c >= 3 && size_t(c - 2) <= S.size() && IsHighSurrogate(S[size_t(c) - 3]) &&
        IsLowSurrogate(S[size_t(c) - 2])) {
      from = c - 2;
      n = 2;
    } else if (c >= 3 && S[size_t(at) - 1] == kLineFeedChar &&
               S[size_t(at) - 2] == kCarriageReturnChar) {
      from = at - 1;
      n = 2;
    }
    // Where the caret stands once the run is laid out again.
    const int32_t caretAt = T->TextPos(from);
    if (TrackChanges && !InsideAdded(T)) {
      // The character stays, marked deleted; the caret goes before it.
      const String gone = S.substr(size_t(from) - 1, n);
      const String left = S.substr(0, size_t(from) - 1), right = S.substr(size_t(from) - 1 + n);
      if (right.empty()) {
        TElement* nl = T->NextLineElement();
        TElement* nx = T->Next();
        if (IsTextRun(nl) && InsideDeleted(nl) && nx && nl->HasAsParent(nx)) {
          auto* t = static_cast<TTextElement*>(nl);
          t->SetAndPrepareContent(gone + String(t->Content()));
        } else {
          TrackDeletion(AddTextElement(nullptr, T, gone));
        }
        T->SetAndPrepareContent(left);
        Caret.CurrentChar = caretAt;
      } else if (left.empty()) {
        TElement* p = T->Previous();
        if (p && !p->IsText() && p->HasClass(u"_deleted") && IsTextRun(LastOf(p))) {
          auto* t = static_cast<TTextElement*>(LastOf(p));
          t->SetAndPrepareContent(String(t->Content()) + gone);
        } else {
          TrackDeletion(AddTextElement(T, nullptr, gone));
        }
        T->SetAndPrepareContent(right);
        Caret.CurrentChar = 1;
      } else {
        T->SetAndPrepareContent(left);
        TTextElement* del = AddTextElement(nullptr, T, gone);
        TrackDeletion(del);
        AddTextElement(nullptr, del->Parent() == T->Parent() ? del : del->Parent(), right);
        Caret.CurrentChar = caretAt;
      }
      if (T->Content().empty()) {
        // Nothing of the run is left: the caret goes to the text before it.
        TElement* prev = T->PreviousLineElement();
        if (IsTextRun(prev) && BlockOf(prev) == BlockOf(T) && IsEditable(prev)) {
          SetCurrent(prev);
          Caret.CurrentChar = prev->LastChar() + 1;
          T->Parent()->DeleteChild(T);
        } else {
          T->SetAndPrepareContent(u"\u00A0");
          Caret.CurrentChar = 1;
        }
      }
      Refresh(false);
      Notify(AfterChange);
      viewport()->update();
      return;
    }
    S.erase(size_t(from) - 1, n);
    TElement* block = BlockOf(T);
    if (S.empty() && !T->Next()) {
      S = u"\u00A0";
      DissolveSingleWrappers(T, block);
    }
    T->SetAndPrepareContent(S);
    if (block && IsBlankBlock(block) && S.empty()) T->SetAndPrepareContent(u"\u00A0");
    Caret.CurrentChar = std::max(1, caretAt);
    if (!T->Content().empty()) {
      RelayoutAround(T);
      Notify(AfterChange);
      viewport()->update();
      return;
    }
    // The run is empty: the caret leaves it and it goes.
    TElement* prev = T->PreviousLineElement();
    TElement* next = T->NextLineElement();
    if (prev && IsTextRun(prev) && BlockOf(prev) == block) {
      SetCurrent(prev);
      Caret.CurrentChar = prev->LastChar() + 1;
    } else if (next && (BlockOf(next) == block || (block && next->HasAsParent(block)))) {
      SetCurrent(next);
      Caret.CurrentChar = std::max(1, next->FirstChar());
    } else if (prev) {
      SetCurrent(prev);
      Caret.CurrentChar = IsTextRun(prev) ? prev->LastChar() + 1 : 2;
    } else {
      fCurrent = nullptr;
    }
    // The snapshot above already holds the run's parent.
    DeleteElement(T, false, false);
    if (!fCurrent) CaretStart();
    Notify(AfterChange);
    Refresh(true);
    return;
  }
  if (T && !T->IsForcedBreak() && cc <= std::max(1, T->FirstChar())) {
    // The element before the caret.
    TElement* P = nullptr;
    for (TElement* X = T->PreviousElement(); X; X = X->PreviousElement()) {
      if (T->HasAsParent(X)) {
        if (X->Tag() == u"li") {
          P = X;
          break;
        }
        continue;
      }
      if (IsComment(X) || (!X->IsText() && DisplayOf(X) == D::dsInline && !X->IsLineElement()))
        continue;
      P = X;
      break;
    }
    TElement* cell = CellOf(T);
    if (!P || (cell && !P->HasAsParent(cell))) return;
    if (P->Tag() == u"hr") {
      DeleteElement(P, true, false);
      Refresh(false);
      Notify(AfterChange);
      return;
    }
    if (P->Tag() == u"li" && T->HasAsParent(P)) {
      TElement* list = P->Parent();
      if (list && AsElement(list->FirstChildTag()) == P) {
        if (AsElement(list->LastChildTag()) == P) {
          if (!list->Parent()) return;
          DocChanged(list->Parent(), THtEditorOperation::eopOther, true);
          OutdentBlock(P);
          Refresh(true);
          Notify(AfterChange);
          return;
        }
        if (!list->Parent()) return;
        DocChanged(list->Parent(), THtEditorOperation::eopOther, true);
        while (P->Count() > 0) list->Parent()->InsertBefore(list, P->Element(0));
        list->DeleteChild(P);
        Refresh(true);
        Notify(AfterChange);
        return;
      }
    }
  }
  // A step back, then Delete from there; its snapshots hold the caret the key
  // found.
  TKeepCommandCaret keep(*this);
  TElement* was = fCurrent;
  const int32_t wasChar = Caret.CurrentChar;
  const bool moved = CaretPrevious(true);
  if (moved && (fCurrent != was || Caret.CurrentChar != wasChar)) {
    if (IsTextRun(fCurrent) && fCurrent->Content() == u"\u00A0" && Caret.CurrentChar == 2)
      Caret.CurrentChar = 1;
    DeleteChar(fCurrent, Caret.CurrentChar);
    return;
  }
  // Nothing to step to: an empty paragraph before the caret goes.
  for (TElement* X = fCurrent->PreviousElement(); X; X = X->PreviousElement()) {
    if (fCurrent->HasAsParent(X)) continue;
    if ((X->Tag() == u"p" || X->Tag() == DefaultParaTag) && X != d->Body()) {
      DeleteElement(X, true, false);
      Notify(AfterChange);
      return;
    }
  }
}

void THtmlEditor::DeletePreviousWord() {
  THtDocument* d = Doc();
  if (!d || !IsTextRun(fCurrent) || !CanEdit()) return;
  TElement* e0 = fCurrent;
  const int32_t c0 = Caret.CurrentChar;
  // The snapshot holds the caret the key found, not the word's start.
  TKeepCommandCaret keep(*this);
  DisableCaret();
  try {
    CaretPreviousWord();
    if (IsTextRun(fCurrent) && (fCurrent != e0 || Caret.CurrentChar != c0)) {
      d->Selection.SetStartElement(fCurrent);
      d->Selection.StartPos = Caret.CurrentChar;
      d->Selection.SetEndElement(e0);
      d->Selection.EndPos = c0;
      DeleteSelection(true, true, true);
    }
  } catch (...) {
    EnableCaret();
    throw;
  }
  EnableCaret();
}

// ---------------------------------------------------------------------------------
// The selection

void THtmlEditor::DeleteSelection(bool DeleteEmptyElements, bool AddtoHistory, bool DoRefresh) {
  THtDocument* d = Doc();
  if (!d || d->Selection.Empty() || !CanEdit()) return;
  HideAllToolbars();
  try {
    TDocSelection& sel = d->Selection;
    if (sel.Inverted()) sel.Invert();
    TElement* body = d->Body();
    // The whole document.
    if (body && sel.AllSelected()) {
      if (AddtoHistory) DocChanged(body, THtEditorOperation::eopOther, true);
      fCurrent = nullptr;
      ShiftElement = nullptr;
      sel.Clear();
      if (TrackChanges) {
        if (!(body->Count() == 1 && body->Element(0)->HasClass(u"_deleted"))) {
          std::unique_ptr<TElement> w = d->CreateElement(u"div");
          w->SetTag(u"div");
          TElement* div = w.get();
          body->AppendChild(div);
          w.release();
          div->SetAttribute(u"class", u"_deleted");
          div->SetAttribute(u"title", ChangeMarkTitle());
          while (body->Count() > 1) div->InsertAfter(nullptr, body->Element(body->Count() - 2));
        }
      } else {
        body->SetInnerHTML(u"<" + DefaultParaTag + u">&nbsp;</" + DefaultParaTag + u">");
      }
      Refresh(true);
      CaretStart();
      SetModified(true);
      Notify(AfterChange);
      return;
    }
    sel.ShrinktoText();
    if (sel.Empty()) return;
    ShiftElement = nullptr;
    TElement* S = sel.RealStartElement();
    TElement* E = sel.RealEndElement();
    // The ends count in the laid-out text (text-transform may make it longer
    // than the content); never inside a pair or what one letter became.
    int32_t sp = sel.RealStartPos(), ep = sel.RealEndPos();
    if (IsTextRun(S))
      while (sp > 1 && !static_cast<TTextElement*>(S)->IsCaretStop(sp)) --sp;
    if (IsTextRun(E))
      while (ep <= E->LastChar() && !static_cast<TTextElement*>(E)->IsCaretStop(ep)) ++ep;
    TElement* topCell = sel.TopCell();
    TElement* scope = sel.TopElement();
    TElement* wholeTable = nullptr;
    if (sel.CellMode)
      if (auto* cell = dynamic_cast<TTableCell*>(S);
          cell && cell->Table() && sel.FullSelected(cell->Table())) {
        // The table goes: the snapshot holds its parent.
        wholeTable = cell->Table();
        scope = wholeTable->Parent();
      }
    if (S == E && IsTextRun(S) && DeleteEmptyElements && sp <= std::max(1, S->FirstChar()) &&
        ep > S->LastChar()) {
      // The whole run goes, and with it an inline element or an item it
      // leaves empty (and a list that was its only item).
      TElement* x = S->Parent();
      while (x && x->Parent() && x != body && !x->IsText() && DisplayOf(x) == D::dsInline)
        x = x->Parent();
      if (x && x->Tag() == u"li" && x->Parent() && x->Parent()->Parent())
        x = x->Parent()->Parent();
      else if (x && x != body && x->Parent())
        x = x->Parent();
      if (x && (scope == x || scope->HasAsParent(x))) scope = x;
    }
    if (AddtoHistory) DocChanged(scope, THtEditorOperation::eopOther, true);
    // A rectangle of cells.
    if (sel.CellMode && dynamic_cast<TTableCell*>(S)) {
      auto* cell = static_cast<TTableCell*>(S);
      TElement* table = cell->Table();
      if (table && !wholeTable) {
        fCurrent = nullptr;
        if (TrackChanges) {
          for (TElement* c : SelectedCells()) TrackDeletion(c);
        } else {
          FillSelectedCells(u"&nbsp;");
        }
        sel.Clear();
        Refresh(true);
        CarettoStartof(S);
        UpdateCaret();
        Notify(AfterChange);
        return;
      }
      sel.Clear();
      if (table && TrackChanges)
        TrackDeletion(table);
      else if (table)
        RemoveElement(table);
      Refresh(true);
      if (!fCurrent) CaretStart();
      SetModified(true);
      Notify(AfterChange);
      return;
    }
    // Within one run.
    if (S == E && IsTextRun(S)) {
      auto* t = static_cast<TTextElement*>(S);
      if (!IsEditable(t) || t->UpTo(u"xtemplate")) return;
      String s(t->Content());
      const int32_t from = std::clamp(t->ContentPos(sp), 1, int32_t(s.size()) + 1);
      const int32_t to = std::clamp(t->ContentPos(ep), from, int32_t(s.size()) + 1);
      // The caret's place once the text is laid out again: the content before
      // it stays.
      const int32_t caretChar = t->TextPos(from);
      if (TrackChanges && !InsideAdded(t)) {
        TElement *l = nullptr, *r = nullptr;
        const int32_t tFrom = t->TextPos(from), tTo = t->TextPos(to);
        if (tFrom <= std::max(1, t->FirstChar()) && tTo > t->LastChar()) {
          TrackDeletion(t);
          sel.Clear();
          Refresh(true);
          CarettoElement(t, tTo, true, false);
          return;
        }
        SplitTextAt(t, tTo, l, r);
        TElement* mid = l ? l : t;
        TElement *l2 = nullptr, *r2 = nullptr;
        SplitTextAt(static_cast<TTextElement*>(mid), tFrom, l2, r2);
        if (r2) TrackDeletion(r2);
        sel.Clear();
        Refresh(true);
        if (r)
          CarettoElement(r, 1, true, false);
        else if (r2)
          CarettoElement(r2, r2->LastChar() + 1, true, false);
        return;
      }
      s.erase(size_t(from) - 1, size_t(to - from));
      if (s.empty() && !t->PreviousLineElement() && !t->NextLineElement()) s = u"\u00A0";
      // A block left without text keeps its run as a placeholder (an empty
      // paragraph stays where it was, with the caret in it); a list item goes.
      if (s.empty() && BlockWithoutOtherText(t) && BlockOf(t) && BlockOf(t)->Tag() != u"li")
        s = u"\u00A0";
      if (s.empty() && DeleteEmptyElements) {
        TElement* parent = t->Parent();
        sel.Clear();
        fCurrent = fCurrent == t ? t : fCurrent;
        RemoveTextElement(t);
        if (parent && parent != body && parent->Tag() == u"li" && IsBlankBlock(parent))
          // The item goes, and with it a list it was the only item of (the
          // snapshot above holds the list's parent).
          RemoveElement(parent);
        else if (parent && parent != body && !parent->IsText() &&
                 DisplayOf(parent) == D::dsInline && IsEmptyInline(parent))
          DeleteElement(parent, false, false);
        Refresh(true);
        if (!fCurrent) CaretStart();
        SetModified(true);
        Notify(AfterChange);
        return;
      }
      if (s.empty()) s = u"\u00A0";
      t->SetAndPrepareContent(s);
      if (TElement* b = BlockOf(t); b && IsBlankBlock(b) && s != u"\u00A0") {
        // Only blanks are left: they would collapse to nothing.
        t->SetAndPrepareContent(u"\u00A0");
      }
      bool dissolved = false;
      if (t->Content() == u"\u00A0") dissolved = DissolveSingleWrappers(t, BlockOf(t));
      sel.Clear();
      SetCurrent(t);
      Caret.CurrentChar =
          from <= int32_t(t->Content().size()) + 1 ? caretChar : int32_t(t->Content().size()) + 1;
      if (dissolved || DoRefresh)
        Refresh(true);
      else
        RelayoutAround(t);
      CarettoElement(t, Caret.CurrentChar, true, false);
      SetModified(true);
      return;
    }
    // Several elements: the tail of the first run, whatever lies wholly between
    // (at the highest level wholly selected) and the head of the last run go;
    // the blocks at the two ends stay apart.
    fCurrent = nullptr;
    // Watched: a block may go with the selection.
    TElementWatch startBlock(*d, BlockOf(S)), endBlock(*d, BlockOf(E));
    const bool startWhole = !IsTextRun(S) ? sp < 1 : sp <= std::max(1, S->FirstChar());
    const bool endWhole = !IsTextRun(E) ? ep >= 1 : ep > E->LastChar();
    const auto wholly = [&](TElement* X) {
      // X and its subtree lie in the selection and hold neither partial end.
      if (X == body || IsTablePart(X)) return false;
      if (X == S || X->HasAsParent(S)) return startWhole || X != S;
      if (S->HasAsParent(X) && !startWhole) return false;
      if (E->HasAsParent(X) && !endWhole) return false;
      if (X == E) return endWhole;
      const TElement* last = LastOf(X);
      return X->Index >= S->Index && last->Index <= E->Index &&
             (!S->HasAsParent(X) || startWhole) && (!E->HasAsParent(X) || endWhole);
    };
    std::vector<TElement*> gone;
    const TElement* stopAt = LastOf(E);
    for (TElement* X = S; X;) {
      if (!wholly(X)) {
        X = X->NextElement();
        if (X && X->Index > stopAt->Index) break;
        continue;
      }
      // The highest wholly selected ancestor.
      while (X->Parent() && wholly(X->Parent())) X = X->Parent();
      gone.push_back(X);
      TElement* nx = LastOf(X)->NextElement();
      if (LastOf(X) == stopAt || E == X || E->HasAsParent(X)) break;
      X = nx;
    }
    const auto isGone = [&](TElement* X) {
      for (TElement* g : gone)
        if (X == g || X->HasAsParent(g)) return true;
      return false;
    };
    // The caret stands where the selection started.
    TElement* caretAt = nullptr;
    int32_t caretChar = 1;
    if (IsTextRun(S) && !isGone(S)) {
      caretAt = S;
      caretChar = sp;
    }
    if (TrackChanges) {
      for (TElement* g : gone) TrackDeletion(g);
      if (IsTextRun(S) && !isGone(S)) {
        TElement *l = nullptr, *r = nullptr;
        SplitTextAt(static_cast<TTextElement*>(S), sp, l, r);
        if (r) TrackDeletion(r);
      }
      if (IsTextRun(E) && !isGone(E)) {
        TElement *l = nullptr, *r = nullptr;
        SplitTextAt(static_cast<TTextElement*>(E), ep, l, r);
        if (l) TrackDeletion(l);
        if (!caretAt && r) caretAt = r;
      }
    } else {
      if (IsTextRun(S) && !isGone(S)) {
        auto* t = static_cast<TTextElement*>(S);
        String s(t->Content());
        s.erase(std::min(s.size(), size_t(std::max(1, t->ContentPos(std::max(1, sp)))) - 1));
        caretChar = t->TextPos(int32_t(s.size()) + 1);
        t->SetAndPrepareContent(s.empty() ? StringView(u"\u00A0") : StringView(s));
        if (s.empty()) caretChar = 1;
      }
      if (IsTextRun(E) && !isGone(E)) {
        auto* t = static_cast<TTextElement*>(E);
        String s(t->Content());
        s.erase(0, std::min(s.size(), size_t(std::max(1, t->ContentPos(std::max(1, ep)))) - 1));
        t->SetAndPrepareContent(s.empty() ? StringView(u"\u00A0") : StringView(s));
        if (!caretAt) {
          caretAt = t;
          caretChar = 1;
        }
      }
      sel.Clear();
      for (TElement* g : gone) {
        if (!g->Parent()) continue;
        if (g->Tag() == u"li" || g->Tag() == u"dt" || g->Tag() == u"dd")
          RemoveElement(g);
        else
          g->Parent()->DeleteChild(g);
      }
    }
    sel.Clear();
    if (!caretAt || !caretAt->Parent()) {
      // The block the selection started in keeps a placeholder for the caret.
      TElement* keep = nullptr;
      for (TElement* b : {startBlock.E, endBlock.E})
        if (b && b->Parent() && b != body && IsBlankBlock(b) &&
            (b == scope || b->HasAsParent(scope))) {
          keep = b;
          break;
        }
      if (keep) {
        std::unique_ptr<TElement> t = d->CreateTextNode(u"\u00A0");
        caretAt = t.get();
        keep->AppendChild(caretAt);
        t.release();
        caretChar = 1;
      }
    }
    if (topCell && IsBlankBlock(topCell)) {
      std::unique_ptr<TElement> t = d->CreateTextNode(u"\u00A0");
      caretAt = t.get();
      topCell->AppendChild(caretAt);
      t.release();
      caretChar = 1;
    }
    RelayoutDocument();
    SetModified(true);
    if (caretAt && caretAt->Parent()) {
      CarettoElement(caretAt, caretChar, true, false);
    } else {
      fCurrent = nullptr;
      // Only a snapshot of the body may see a paragraph added to it.
      if (body && !body->NextLineElement() && scope == body) AddDefaultPara();
      CaretStart();
    }
    if (DoRefresh) Refresh(true);
    Notify(AfterChange);
  } catch (const Exception& e) {
    throw Exception(u"DeleteSelection: " + e.Message());
  }
}

}  // namespace ht
