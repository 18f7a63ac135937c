// Caret motion: character, word, line, paragraph, page, document and table-cell
// steps, vertical motion that keeps the remembered column, and placing the caret
// at a point of the view. Motion walks the laid-out line blocks, so a line is a
// laid-out line.
#include <QGuiApplication>
#include <algorithm>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/base/text_direction.h"
#include "core/nodes/node_list.h"
#include "css/element_style.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/document/text_words.h"
#include "layout/flow/flow.h"
#include "layout/tables/table_element.h"

namespace ht {

namespace {

using D = TDisplayStyle;

// The search begins at the parent, so passing a cell finds the cell around its table, not the cell
// itself. In nested tables the innermost cell wins.
TElement* EnclosingCell(const TElement* E) {
  for (TElement* p = E ? E->Parent() : nullptr; p; p = p->Parent())
    if (p->Tag() == u"td" || p->Tag() == u"th") return p;
  return nullptr;
}

// A null Cell casts to null, so the result of EnclosingCell can be passed in unchecked; an element
// that is tagged as a cell but is not a TTableCell gives null too.
TTableElement* TableOf(TElement* Cell) {
  if (auto* c = dynamic_cast<TTableCell*>(Cell)) return c->Table();
  return nullptr;
}

bool OutOfFlowOrFloated(const TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  const TElementPosition p = s->Position();
  return p == TElementPosition::epAbsolute || p == TElementPosition::epFixed ||
         p == TElementPosition::epRunning || s->Float() != TFloat::fNone;
}

// E itself is tested first, then its ancestors. Elements with an empty tag are passed over without
// looking at their style.
bool InsideOutOfFlow(const TElement* E) {
  for (const TElement* p = E; p; p = p->Parent())
    if (!p->Tag().empty() && OutOfFlowOrFloated(p)) return true;
  return false;
}

// The first line element after E that lies inside E (E's own descendants).
TElement* FirstLineElementIn(const TElement* E) {
  // NextLineElement runs on in document order past the end of E, hence the HasAsParent test. An E
  // that is itself a line element but has none inside gives null.
  TElement* n = E->NextLineElement();
  return n && n->HasAsParent(E) ? n : nullptr;
}

TElement* LastLineElementIn(const TElement* E) {
  TElement* r = nullptr;
  const TElement* last = LastOf(E);
  for (TElement* n = E->NextLineElement(); n && n->HasAsParent(E); n = n->NextLineElement()) {
    r = n;
    if (n == last) break;
  }
  return r;
}

// Inserts the new element E into Parent after After (before Before when given);
// E is freed when the insertion raises.
TElement* InsertNew(TElement* Parent, TElement* Before, TElement* After,
                    std::unique_ptr<TElement> E) {
  TElement* raw = E.get();
  if (Before)
    Parent->InsertBefore(Before, raw);
  else
    Parent->InsertAfter(After, raw);
  E.release();
  return raw;
}

}  // namespace

// True when the nearest block around E with its own flow shows exactly one no-break space. That is
// the filler AddLineAfterTable and AddDefaultPara insert so that an empty line can hold the caret;
// the motion methods keep the caret in front of it instead of treating it as typed text.
bool THtmlEditor::IsEmptyBlockText(TElement* E) {
  if (!E || !E->IsText()) return false;
  TElement* a = E->Parent();
  while (a && (a->IsText() || !OneOf(DisplayOf(a), {D::dsBlock, D::dsTable, D::dsTableRow,
                                                    D::dsTableRowGroup, D::dsListItem, D::dsFlex})))
    a = a->Parent();
  if (!a || !a->SelfFlow) return false;
  String text;
  const TElement* last = LastOf(a);
  for (TElement* n = a->NextElement(); n; n = n->NextElement()) {
    // Text without line blocks is not laid out and does not count. A second character, a forced
    // break or a picture settles the answer early, so a long block is not read to its end.
    if (n->IsText() && n->LineBlocks.Count() > 0) {
      auto* t = static_cast<TTextElement*>(n);
      if (t->IsForcedBreak()) return false;
      text += t->VisibleText();
      if (text.size() > 1) return false;
    } else if (!n->IsText() && n->IsLineElement()) {
      return false;
    }
    if (n == last) break;
  }
  return text == u"\u00A0";
}

// Caret positions count from 1 and name the character the caret stands before, so a text whose
// last character is 3 has its end at 4. A caret at 3 is still inside the node and gives false.
bool THtmlEditor::CaretAtEndOf(TElement* Node) const {
  if (!fCurrent || !Node) return false;
  THtLineBlock* b = CurrentRun(false);
  TElement* n = fCurrent->NextLineElement();
  // A line break on the caret's own line is stepped over: content that ends in a break still
  // counts as ended there.
  if (n && IsLineBreakRun(n) && b && n->FirstRun() && b->SameLine(n->FirstRun()))
    n = n->NextLineElement();
  if (n && (n == Node || n->HasAsParent(Node))) return false;
  if (fCurrent->IsText() && Caret.CurrentChar <= fCurrent->LastChar()) return false;
  return true;
}

void THtmlEditor::MoveTo(TElement* E, int32_t Index, bool AfterPrevious) {
  CarettoElement(E, Index, true, AfterPrevious);
}

// The new text becomes a direct sibling of the table, and the caret moves into it. Callers that
// return false afterwards have therefore still moved the caret.
TElement* THtmlEditor::AddLineAfterTable(TElement* Table) {
  THtDocument* d = Doc();
  if (!d || !Table || !Table->Parent()) return nullptr;
  TElement* t = InsertNew(Table->Parent(), nullptr, Table, d->CreateTextNode(u"\u00A0"));
  Refresh(true);
  CarettoStartof(t);
  UpdateCaret();
  return t;
}

// Appends a paragraph at the end of the body, or of the document when there is no body, and
// returns the text node inside it. The caret is not moved; callers pass the result to
// CarettoStartof or call CaretStart.
TElement* THtmlEditor::AddDefaultPara() {
  THtDocument* d = Doc();
  if (!d) return nullptr;
  TElement* body = d->Body() ? d->Body() : d;
  std::unique_ptr<TElement> p = d->CreateElement(DefaultParaTag);
  p->SetTag(DefaultParaTag);
  TElement* para = InsertNew(
      body, nullptr, body->LastChild() ? AsElement(body->LastChild()) : nullptr, std::move(p));
  InsertNew(para, nullptr, nullptr, d->CreateTextNode(u"\u00A0"));
  RelayoutDocument();
  return para->Count() > 0 ? para->Element(0) : para;
}

// ---------------------------------------------------------------------------------
// Character steps

bool THtmlEditor::CaretNext() {
  THtLineBlock* B = CurrentRun(false);
  // With no current run there is nothing to step from: the caret is set to the start and the call
  // reports false, which also ends the loops of the word motions.
  if (!B) {
    CaretStart();
    return false;
  }
  THtLineBlock* N = B->NextVisible();
  if (B->IsLineBreak()) {
    if (!N) return false;
    MoveTo(N->E, N->Start);
    return true;
  }
  if (B->IsText() && fCurrent->IsText()) {
    auto* t = static_cast<TTextElement*>(fCurrent);
    const bool placeholder = IsEmptyBlockText(fCurrent);
    const int32_t cc = Caret.CurrentChar;
    // Steps inside the run. In a run of characters 1 to 5, a caret at 3 goes to 4; a caret at 5
    // falls through to the branches below, which decide how the run is left.
    if (cc < B->LastChar() && !placeholder) {
      int32_t to = cc + 1;
      // A pair, a letter with its Arabic mark, or what one letter became under
      // text-transform ("ß" as "SS") is one step.
      while (to <= t->LastChar() && !t->IsCaretStop(to)) ++to;
      MoveTo(fCurrent, to);
    } else if (N && N->E == B->E) {
      // The element wraps. With runs 1 to 5 and 6 to 9, a caret at 5 goes to 6, shown at the start
      // of the next line.
      MoveTo(N->E, N->Start);
    } else if (cc > t->LastVisibleChar() || placeholder) {
      // A break closing this line is skipped, since standing behind the text and standing on the
      // break are the same place to the user.
      if (N && N->IsLineBreak() && N->SameLine(B)) N = N->NextVisible();
      if (!N) {
        // At the end of a table cell with nothing visible after it, a line is added below the
        // table so the caret can get out. The result stays false because no step was made within
        // the existing text.
        if (TElement* cell = EnclosingCell(fCurrent); cell && CaretAtEndOf(cell))
          AddLineAfterTable(TableOf(cell));
        return false;
      }
      // On the same line the start of N is where the caret already stands, so the step must cross
      // N's first character: Start 1 gives 2. On another line the start is a new place and is used
      // as it is.
      MoveTo(N->E, N->SameLine(B) ? N->Start + 1 : N->Start);
    } else {
      // Last step within the element: with a last character of 5, a caret at 5 goes to 6, behind
      // the text.
      MoveTo(fCurrent, cc + 1);
    }
    return true;
  }
  // A picture or another inline box.
  if (Caret.CurrentChar > 1) {
    // Position 1 is before a picture and 2 is behind it. From behind, the step crosses the first
    // character of the next run, as the start of that run would look like no movement.
    if (!N) return false;
    MoveTo(N->E, N->Start + 1);
  } else if (N && N->SameBlock(B)) {
    // Before a picture with more content in the block: the start of that content serves as the
    // place behind the picture. Otherwise position 2 of the picture itself is used.
    MoveTo(N->E, N->Start);
  } else {
    MoveTo(fCurrent, 2);
  }
  return true;
}

bool THtmlEditor::CaretPrevious(bool IsBackspace) {
  (void)IsBackspace;
  THtLineBlock* B = CurrentRun(false);
  if (!B) {
    CaretStart();
    return false;
  }
  const int32_t cc = Caret.CurrentChar;
  // Front means there is nothing left to cross inside this element: pictures, breaks and empty
  // text count, as does text with the caret at or before its first character.
  const bool front = !B->IsText() || B->IsLineBreak() || fCurrent->Content().empty() ||
                     fCurrent->FirstChar() >= cc;
  if (front) {
    if (B->IsText() || cc < 2) {
      THtLineBlock* P = B->PreviousVisible();
      if (!P) return false;
      // A break that ends a line of text is replaced by that text, so the caret lands at the end
      // of the words and not on the break.
      if (P->IsLineBreak())
        if (THtLineBlock* pp = P->PreviousVisible();
            pp && pp->IsText() && !pp->IsLineBreak() && pp->SameLine(P))
          P = pp;
      // On the same line the end of P is the present place, so one more character is crossed: for
      // P with characters 1 to 3 the caret goes to 3. From another line it goes to 4, behind the
      // text. A filler is entered in front of its no-break space.
      if (P->SameLine(B) || IsEmptyBlockText(P->E))
        MoveTo(P->E, P->Start + P->Count - 1);
      else
        MoveTo(P->E, P->Start + P->Count);
      return true;
    }
    MoveTo(fCurrent, 1);
    return true;
  }
  if (B->Start < cc) {
    int32_t to = cc - 1;
    // Mirrors the forward step: positions inside a pair are passed over, but not beyond the start
    // of the run.
    if (fCurrent->IsText())
      while (to > B->Start && !static_cast<TTextElement*>(fCurrent)->IsCaretStop(to)) --to;
    MoveTo(fCurrent, to);
    return true;
  }
  // The start of a wrapped line of the element.
  THtLineBlock* P = B->PreviousVisible();
  if (!P) return true;
  // The index behind the previous line equals the start of this one, so the step goes before that
  // line's last character. With runs 1 to 5 and 6 to 9, a caret at 6 goes to 5.
  MoveTo(P->E, P->LastChar());
  return true;
}

// ---------------------------------------------------------------------------------
// Words

void THtmlEditor::CaretNextWord() {
  // The caret is disabled while the method makes many single steps, and each exit, by exception
  // too, has to lift that again.
  DisableCaret();
  try {
    THtLineBlock* S = CurrentRun(false);
    if (CaretNext()) {
      for (;;) {
        const Char c = CharAtCursor();
        // The rest of the word is crossed first, then the delimiters after it, ending at the next
        // word. In "one two" a caret at 1 passes 2 and 3, finds the space at 4 and stops at 5.
        if (c == 0 || IsWordDelimiter(c)) {
          while (IsWordDelimiter(CharAtCursor()))
            if (!CaretNext()) break;
          break;
        }
        THtLineBlock* b = CurrentRun(false);
        // S was taken before the first step, so reaching another line ends the motion even in the
        // middle of a word.
        if (!b || !S || !b->SameLine(S)) break;
        if (!CaretNext()) break;
      }
    }
  } catch (...) {
    EnableCaret();
    throw;
  }
  fCaretDisabled = false;
  UpdateCaret();
}

void THtmlEditor::CaretPreviousWord() {
  DisableCaret();
  try {
    if (CaretPrevious(false)) {
      // Taken after the first step, unlike in CaretNextWord: from the start of a line that step
      // may reach the line above, which then becomes the line the word is sought on.
      THtLineBlock* S = CurrentRun(true);
      bool go = true;
      while (go) {
        const Char c = CharAtCursor();
        if (c != 0 && !IsWordDelimiter(c)) break;
        go = CaretPrevious(false);
      }
      while (go) {
        // The walk back notices the front of a word one step too late, so it steps forward again.
        // In "one two" a caret at 8 goes back to the space at 4 and then forward to 5.
        if (IsWordDelimiter(CharAtCursor())) {
          CaretNext();
          break;
        }
        THtLineBlock* b = CurrentRun(true);
        if (!b || !S || !b->SameLine(S)) {
          CaretNext();
          break;
        }
        if (!CaretPrevious(false)) break;
      }
    }
  } catch (...) {
    EnableCaret();
    throw;
  }
  fCaretDisabled = false;
  UpdateCaret();
}

// ---------------------------------------------------------------------------------
// Lines and paragraphs

void THtmlEditor::CaretLineStart() {
  if (OffsetX != 0) Scroll(-OffsetX, 0);
  THtLineBlock* B = CurrentRun(true);
  if (!B) return;
  THtLineBlock* F = B->LineStart();
  MoveTo(F->E, F->Start);
}

void THtmlEditor::CaretLineEnd() {
  THtLineBlock* B = CurrentRun(true);
  if (!B) return;
  THtLineBlock* L = B->LineEnd();
  if (L->IsText()) {
    // The index behind a wrapped line is also the index where the next line starts, so the last
    // argument is passed as true here to tell the two places apart.
    if (IsEmptyBlockText(L->E))
      MoveTo(L->E, L->Start + L->Count - 1, true);
    else
      MoveTo(L->E, L->Start + L->Count, true);
  } else if (L->NextVisible()) {
    MoveTo(L->E, 2);
  } else {
    // The last element of the document is a picture: a line break after it
    // gives the caret a place at the line's end.
    THtDocument* d = Doc();
    TElement* e = L->E;
    if (!d || !e->Parent()) return;
    std::unique_ptr<TElement> br = d->CreateElement(u"br");
    br->SetTag(u"br");
    TElement* b = InsertNew(e->Parent(), nullptr, e, std::move(br));
    // The layout has to be redone before the move, because the new break has no run until then.
    RelayoutDocument();
    MoveTo(b, 1);
  }
}

void THtmlEditor::CaretParaStart() {
  if (!fCurrent) return;
  // The first pass goes to the start of the caret's own paragraph. If the caret did not move it
  // was there already, and the second pass does the same for the paragraph before. Repeated calls
  // thus climb one paragraph at a time.
  for (int guard = 0; guard < 2; ++guard) {
    TElement* P = fCurrent->Parent();
    while (P && !OneOf(DisplayOf(P),
                       {D::dsBlock, D::dsInlineBlock, D::dsTableCell, D::dsListItem, D::dsFlex}))
      P = P->Parent();
    if (!P) return;
    TElement* was = fCurrent;
    const int32_t wasChar = Caret.CurrentChar;
    if (TElement* first = FirstLineElementIn(P)) CarettoStartof(first);
    if (fCurrent != was || Caret.CurrentChar != wasChar) break;
    TElement* prev = P->PreviousLineElement();
    if (!prev) break;
    // Puts the caret near the end of the preceding content merely so that the next pass finds its
    // block; UpdateCaret is left until the final place is known.
    SetCurrent(prev);
    THtLineBlock* lb = prev->LastRun();
    Caret.CurrentChar = lb ? std::max(1, lb->LastChar()) : 1;
  }
  UpdateCaret();
}

void THtmlEditor::CaretParaEnd() {
  if (!fCurrent) return;
  static const StringView kTags[] = {u"td", u"th", u"p",  u"li",  u"h1", u"h2",
                                     u"h3", u"h4", u"h5", u"pre", u"dd", u"dt"};
  auto isPara = [](const TElement* X) {
    for (StringView t : kTags)
      if (X->Tag() == t) return true;
    return false;
  };
  // Works in two passes like CaretParaStart, moving on to the following paragraph when the caret
  // is already at the end. Paragraphs are recognised here by tag, not by display style, so text
  // outside these tags is left alone.
  for (int guard = 0; guard < 2; ++guard) {
    TElement* P = fCurrent->Parent();
    while (P && !isPara(P)) P = P->Parent();
    if (!P) return;
    TElement* was = fCurrent;
    const int32_t wasChar = Caret.CurrentChar;
    TElement* last = LastOf(P);
    TElement* lineEl = LastLineElementIn(P);
    if (!lineEl) lineEl = last->IsLineElement() ? last : last->PreviousLineElement();
    CarettoEndof(lineEl);
    if (fCurrent != was || Caret.CurrentChar != wasChar) break;
    TElement* next = last->NextLineElement();
    if (!next) break;
    SetCurrent(next);
    THtLineBlock* fb = next->FirstRun();
    Caret.CurrentChar = fb ? fb->Start : 1;
  }
  UpdateCaret();
}

// Sets the current element and index without calling UpdateCaret, which is left to the caller.
// Null clears the current element. An element with nothing to stand on is given a space as text,
// which changes the document; an empty p instead sends the caret to the line element before it.
void THtmlEditor::CarettoStartof(TElement* E) {
  SetCurrent(E);
  if (!E) return;
  if (!E->IsLineElement()) {
    TElement* n = E->NextLineElement();
    if (!n || !n->HasAsParent(E)) {
      if (E->Tag() == u"p") {
        n = E->PreviousLineElement();
      } else if (THtDocument* d = Doc()) {
        n = InsertNew(E, nullptr, E->LastChild() ? AsElement(E->LastChild()) : nullptr,
                      d->CreateTextNode(u" "));
        RelayoutDocument();
      }
    }
    if (n) SetCurrent(n);
  }
  Caret.CurrentChar = fCurrent && fCurrent->IsText() ? std::max(1, fCurrent->FirstChar()) : 1;
}

void THtmlEditor::CarettoEndof(TElement* E) {
  if (!E) {
    SetCurrent(nullptr);
    return;
  }
  TElement* c = LastOf(E);
  if (!c->IsLineElement()) c = c->PreviousLineElement();
  // With no line element at or before the end of E, the caret stays where it was.
  if (!c) return;
  SetCurrent(c);
  if (c->IsText()) {
    // Behind the last laid-out character of the run the caret goes to: a last
    // run of E that belongs to another element (an emptied change mark after
    // c, say) tells nothing about c.
    THtLineBlock* lb = c->LastRun();
    const int32_t len = static_cast<TTextElement*>(c)->ShownLength();
    // For a last run with Start 6 and Count 4 in a text of 9 shown characters the caret goes to
    // 10. Without a run it goes to the shown length plus 1, and the clamp keeps a run's numbers
    // within the text.
    Caret.CurrentChar = std::clamp(lb ? lb->Start + lb->Count : len + 1, 1, len + 1);
  } else {
    Caret.CurrentChar = 2;
  }
}

void THtmlEditor::CaretEnd() {
  THtDocument* d = Doc();
  if (!d) return;
  // The scan starts at the current element and keeps the last visible, laid-out text it meets.
  // Pictures are not taken, so without any such text the caret goes to the end of the current
  // element.
  TElement* e = fCurrent ? fCurrent : d->NextLineElement();
  if (!e) return;
  TElement* found = nullptr;
  for (TElement* x = e; x; x = x->NextLineElement())
    if (x->IsText() && x->Visible() && !x->Content().empty() && x->LineBlocks.Count() > 0 &&
        !IsLineBreakRun(x))
      found = x;
  if (!found) found = fCurrent;
  if (!found) return;
  if (IsEmptyBlockText(found))
    MoveTo(found, std::max(1, found->LastChar()));
  else
    MoveTo(found, found->IsText() ? found->LastChar() + 1 : 2);
  // If the last text sits in a floated or positioned box, a fresh paragraph in the body takes the
  // caret instead.
  if (fCurrent && InsideOutOfFlow(fCurrent)) {
    CarettoStartof(AddDefaultPara());
    UpdateCaret();
  }
}

// ---------------------------------------------------------------------------------
// Pages and vertical motion

void THtmlEditor::CaretPageDown() {
  THtDocument* d = Doc();
  if (!d) return;
  const float s = d->Surface().ScaleFactor() > 0 ? d->Surface().ScaleFactor() : 1.0f;
  DisableCaret();
  try {
    // Turns the remembered column from document units back into view pixels: with scale 2, UserX
    // 100 and OffsetX 40 the result is (100 - 20) * 2 = 160. The point is looked up before
    // PageDown scrolls, while the view still matches these coordinates.
    SetCarettoPoint((Caret.UserX - OffsetX / s) * s, Caret.Y * s + float(viewport()->height()));
    PageDown();
  } catch (...) {
    EnableCaret();
    throw;
  }
  EnableCaret();
  viewport()->update();
}

void THtmlEditor::CaretPageUp() {
  THtDocument* d = Doc();
  if (!d) return;
  const float s = d->Surface().ScaleFactor() > 0 ? d->Surface().ScaleFactor() : 1.0f;
  DisableCaret();
  try {
    SetCarettoPoint((Caret.UserX - OffsetX / s) * s, Caret.Y * s - float(viewport()->height()));
    PageUp();
  } catch (...) {
    EnableCaret();
    throw;
  }
  EnableCaret();
  viewport()->update();
}

bool THtmlEditor::CaretDown() {
  // Without a visible caret in a read-only view the key scrolls instead, and true reports it as
  // handled.
  if (!HasOption(THtEditorOption::eoCaretVisible) && GetReadOnly()) {
    ScrollY(12);
    return true;
  }
  if (!fCurrent) {
    CaretStart();
    return false;
  }
  THtLineBlock* B = CurrentRun(true);
  if (!B) return false;
  TElement* C = EnclosingCell(fCurrent);
  THtLineBlock* T = B->NextVisible();
  while (T && T->SameLine(B)) T = T->NextVisible();
  if (!T) {
    // The last line: below a final table there is a new line.
    if (C) {
      auto* cell = static_cast<TTableCell*>(C);
      TTableElement* table = cell->Table();
      // The span counts: a cell in row 1 spanning 2 rows of a 3-row table reaches the last row, as
      // 1 + 2 >= 3.
      if (table && cell->Row() + cell->RowSpan() >= table->RowCount()) AddLineAfterTable(table);
    }
    return false;
  }
  if (auto* cell = dynamic_cast<TTableCell*>(C)) {
    auto* tc = dynamic_cast<TTableCell*>(EnclosingCell(T->E));
    // In document order the next line after a cell is often in the neighbouring column. The target
    // is then replaced by the cell below, or by what follows the table when the cell reaches the
    // last row.
    if (tc && tc->Col != cell->Col && tc->Table() == cell->Table()) {
      TTableElement* table = cell->Table();
      if (table && cell->Row() + cell->RowSpan() >= table->RowCount()) {
        TElement* after = LastOf(table)->NextLineElement();
        while (after && !after->FirstRun()) after = after->NextLineElement();
        if (!after) {
          AddLineAfterTable(table);
          return false;
        }
        T = after->FirstRun();
      } else if (table) {
        // Row plus span skips the rows this cell covers itself. If the cell found has no laid-out
        // line, T keeps the run found in document order.
        TTableCell* below = table->GetCells(cell->Col, cell->Row() + cell->RowSpan());
        if (TElement* l = below ? FirstLineElementIn(below) : nullptr; l && l->FirstRun())
          T = l->FirstRun();
      }
    }
  }
  const float X = Caret.UserX;
  THtLineBlock* W = T;
  for (;;) {
    const TRectF r = W->RealRect();
    if (X >= r.Left && X <= r.Right) break;
    THtLineBlock* n = W->NextVisible();
    if (!n || !n->SameLine(W)) break;
    W = n;
  }
  // Picks the run under the remembered column. With runs at 10 to 50 and 50 to 90, X = 70 takes
  // the second, and so does X = 120, past the end. X = 5 also walks to the second run, but lies
  // left of it, so T stays at the first.
  if (X >= W->RealRect().Left) T = W;
  CarettoElement(T->E, T, Caret.UserX, Caret.Y, false);
  return true;
}

bool THtmlEditor::CaretUp() {
  if (!HasOption(THtEditorOption::eoCaretVisible) && GetReadOnly()) {
    ScrollY(-12);
    return true;
  }
  if (!fCurrent) {
    CaretStart();
    return false;
  }
  THtLineBlock* B = CurrentRun(true);
  if (!B) return false;
  TElement* C = EnclosingCell(fCurrent);
  THtLineBlock* T = B->PreviousVisible();
  while (T && T->SameLine(B)) T = T->PreviousVisible();
  if (!T) return false;
  if (auto* cell = dynamic_cast<TTableCell*>(C)) {
    auto* tc = dynamic_cast<TTableCell*>(EnclosingCell(T->E));
    // The counterpart of the test in CaretDown: from the first row the caret leaves for the line
    // before the table, otherwise it enters the last line of the cell above.
    if (tc && tc->Col != cell->Col && tc->Table() == cell->Table()) {
      TTableElement* table = cell->Table();
      if (table && cell->Row() == 0) {
        if (TElement* before = table->PreviousLineElement())
          if (THtLineBlock* lb = before->LastRun()) T = lb;
      } else if (table) {
        TTableCell* above = table->GetCells(cell->Col, cell->Row() - 1);
        if (TElement* l = above ? LastLineElementIn(above) : nullptr)
          if (THtLineBlock* lb = l->LastRun()) T = lb;
      }
    }
  }
  const float X = Caret.UserX;
  THtLineBlock* W = T;
  for (;;) {
    const TRectF r = W->RealRect();
    if (X >= r.Left && X <= r.Right) break;
    THtLineBlock* p = W->PreviousVisible();
    if (!p || !p->SameLine(W) || p->IsLineBreak()) break;
    W = p;
  }
  // The walk goes leftwards from the line's last run. With runs at 10 to 50 and 50 to 90, X = 120
  // ends at the first run but lies right of it, so T stays at the last.
  if (X <= W->RealRect().Right) T = W;
  CarettoElement(T->E, T, Caret.UserX, Caret.Y, false);
  return true;
}

// ---------------------------------------------------------------------------------
// Table cells

void THtmlEditor::CaretNextCell() {
  TElement* C = EnclosingCell(fCurrent);
  if (!C) return;
  // Goes to the first line element after the cell's whole content, so from the last cell the caret
  // leaves the table. At the end of the document nothing happens.
  TElement* L = LastOf(C)->NextLineElement();
  if (!L) return;
  THtLineBlock* fb = L->FirstRun();
  MoveTo(L, fb ? fb->Start : 1);
}

void THtmlEditor::CaretPreviousCell() {
  TElement* C = EnclosingCell(fCurrent);
  if (!C) return;
  TElement* L = C->PreviousLineElement();
  if (!L) return;
  THtLineBlock* lb = L->LastRun();
  MoveTo(L, lb ? lb->LastChar() : 1);
}

void THtmlEditor::CaretFirstCell() {
  auto* C = dynamic_cast<TTableCell*>(EnclosingCell(fCurrent));
  TTableElement* table = C ? C->Table() : nullptr;
  if (!table) return;
  TTableCell* first = table->GetCells(0, C->Row());
  if (TElement* L = first ? FirstLineElementIn(first) : nullptr) MoveTo(L, 1);
}

void THtmlEditor::CaretLastCell() {
  auto* C = dynamic_cast<TTableCell*>(EnclosingCell(fCurrent));
  TTableElement* table = C ? C->Table() : nullptr;
  if (!table || table->ColCount() < 1) return;
  TTableCell* last = table->GetCells(table->ColCount() - 1, C->Row());
  if (TElement* L = last ? FirstLineElementIn(last) : nullptr) MoveTo(L, 1);
}

// ---------------------------------------------------------------------------------
// A point of the view

void THtmlEditor::SetCarettoPoint(float x, float y) {
  THtDocument* d = Doc();
  if (!d) return;
  // P is in document coordinates, while ElementsFromPoint is given the view coordinates; the two
  // must not be mixed.
  const TPointF P = d->ViewporttoDocument(TPointF{x, y});
  auto clearHighlight = [d] {
    for (TElement* e = d; e; e = e->NextElement())
      e->Flags.exclude(TElementFlag::efDesignerSelected);
  };
  // A picture drawn by SVG is selected whole.
  if (std::shared_ptr<IHtNodeList> under = d->ElementsFromPoint(x, y);
      under && under->GetCount() > 0) {
    TElement* top = AsElement(under->GetNode(0));
    TElement* svg = nullptr;
    // The climb goes on to the root, so the outermost svg is selected. Meeting a foreignObject
    // drops the svg, and its content is handled like ordinary text.
    for (TElement* p = top; p; p = p->Parent()) {
      if (p->Tag() == u"foreignobject" || p->Tag() == u"foreignObject") {
        svg = nullptr;
        break;
      }
      if (p->Tag() == u"svg") svg = p;
    }
    if (svg) {
      clearHighlight();
      SetCurrent(svg);
      fSelectedImage = svg;
      d->ResetCache();
      Caret.CurrentChar = 1;
      fCaretVisible = false;
      if (HasOption(THtEditorOption::eoCaretVisible))
        svg->Flags.include(TElementFlag::efDesignerSelected);
      viewport()->update();
      return;
    }
  }
  THtLineBlock* LB = nullptr;
  d->GetLineBlockAt(P.X, P.Y, u"", u"", LB);
  // The hit run belongs to a box and not to something the caret can stand in, so the nearest run
  // inside that box is sought.
  if (LB && !(LB->IsText() || (LB->E && LB->E->IsLineElement()))) {
    TElement* e = LB->E;
    if (e && e->Tag() == u"html" && d->Body()) e = d->Body();
    if (e) {
      LB = e->GetNearestLineBlockAt(P.X, P.Y);
      // Below a table the nearest text is in its last row: the click wants a
      // new line after the table.
      if (TElement* table = LB && LB->E ? AsElement(LB->E->UpTo(u"table")) : nullptr)
        if (P.Y > DocumentBorderBox(table).Bottom && (e == d->Body() || !e->HasAsParent(table))) {
          CarettoStartof(AddDefaultPara());
          UpdateCaret();
          return;
        }
    }
  }
  if (!LB) LB = d->FirstRun();
  // Nowhere in a box with runs: the point hit the body's own area.
  TElement* E = LB ? LB->E : d->Body();
  if (!E) return;
  // Jumps over the steps that read LB. C++ forbids jumping past an initialised variable into its
  // scope, so new variables between here and the label must stay inside nested blocks.
  if (!LB) goto BlockBox;
  // A resizable picture is selected whole.
  if (E->IsReplacedElement() && E->BaseStyle() &&
      E->BaseStyle()->Resize() != TElementResize::erNone) {
    clearHighlight();
    SetCurrent(E);
    fSelectedImage = E;
    d->ResetCache();
    Caret.CurrentChar = 1;
    HideCaret();
    fCaretVisible = false;
    if (HasOption(THtEditorOption::eoCaretVisible)) {
      E->Flags.include(TElementFlag::efDesignerSelected);
      d->Selection.SetStartElement(E);
      d->Selection.StartPos = 0;
      d->Selection.SetEndElement(E);
      d->Selection.EndPos = 0;
    }
    viewport()->update();
    return;
  }
  if (IsLineBreakRun(E))
    if (THtLineBlock* pb = LB->PreviousBlock(); pb && pb->IsText() && !pb->IsLineBreak()) {
      LB = pb;
      E = LB->E;
    }
  // A cell without text gets a no-break space to hold the caret. The method returns at once, since
  // LB dates from before the new layout.
  if ((E->Tag() == u"td" || E->Tag() == u"th") && Trim(E->GetInnerText()).empty()) {
    TElement* t = InsertNew(E, nullptr, E->LastChild() ? AsElement(E->LastChild()) : nullptr,
                            d->CreateTextNode(u"\u00A0"));
    RelayoutDocument();
    MoveTo(t, 1);
    return;
  }
  if (LB->IsText() || E->IsLineElement()) {
    CarettoElement(E, LB, P.X, P.Y, true);
    return;
  }
  // The point hit a block's own box: the text nearest below it.
BlockBox:
  if (E->Tag() == u"html" && d->Body()) E = d->Body();
  // K confines the search for a run to the block that was hit. It is null for text and for the
  // body, and then the runs may be followed to the end of the document.
  TElement* K = !E->IsText() && E != d->Body() ? E : nullptr;
  TElement* t = E;
  while (t) {
    if (t->IsText() && t->LineBlocks.Count() > 0) break;
    if (!t->IsText() && t->Tag() == DefaultParaTag && t->Count() == 0) {
      t = InsertNew(t, nullptr, nullptr, d->CreateTextNode(u" "));
      RelayoutDocument();
      break;
    }
    t = t->NextVisibleElement();
  }
  if (t && t->LineBlocks.Count() > 0) {
    THtLineBlock* b = t->FirstRun();
    for (THtLineBlock* n = b; n; n = n->NextVisible()) {
      if (K && n->E != K && !n->E->HasAsParent(K)) break;
      // Stops at the first run whose bottom reaches the point: with bottoms at 20, 40 and 60, Y =
      // 35 gives the second. Below the last one the last run is kept.
      if (P.Y <= b->RealRect().Bottom) break;
      b = n;
    }
    // The walk above went by height alone; now X chooses within that line, using a height just
    // inside its top edge.
    if (TElement* c = FlowContainer(b->E))
      if (THtLineBlock* nb = c->GetNearestLineBlockAt(P.X, b->RealRect().Top + 1)) b = nb;
    if (P.Y > b->RealRect().Bottom && b->E->HasParentTag(u"table") && !K) {
      CarettoStartof(AddDefaultPara());
      UpdateCaret();
      return;
    }
    if (b->E->IsLineElement()) {
      CarettoElement(b->E, b, P.X, P.Y, true);
    } else {
      CarettoEndof(b->E);
      // CarettoEndof sets just the element and index, so the caret's point has to be worked out
      // here.
      RecalcCaretPoint();
    }
    return;
  }
  if (!d->NextLineElement()) {
    AddDefaultPara();
    CaretStart();
  }
}

}  // namespace ht
