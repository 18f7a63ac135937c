// Spell checking in the editor: the check handed to the document, the walk
// to the next misspelt word, and the floating spelling toolbar that offers
// the spelling service's suggestions for the word at the caret.
#include <QPoint>
#include <algorithm>
#include <cmath>

#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "core/base/math.h"
#include "editor/items/edit_items.h"
#include "editor/items/edit_items_spell.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/line_blocks.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

using F = THtTextRunFlag;

}  // namespace

bool THtmlEditor::CheckSpelling(TElement* Element, StringView Word) {
  // One-letter words are never misspelt.
  if (Word.size() < 2) return true;
  if (OnSpellCheck) return OnSpellCheck(Element, Word);
  if (SpellCheckerService) return SpellCheckerService->IsCorrect(Word, 0);
  return true;
}

void THtmlEditor::HideSpellToolbar() {
  if (SpellToolbar && SpellToolbar->Showing()) SpellToolbar->Hide();
}

void THtmlEditor::ShowNextMisspelledWord() {
  HideAllToolbars();
  HideSpellToolbar();
  if (!Doc()) return;
  if (!fCurrent) CaretStart();
  THtLineBlock* b = CurrentRun(false);
  if (!b) return;
  for (b = b->NextVisible(); b; b = b->NextVisible()) {
    if (!b->IsText()) continue;
    // Words are checked container by container, as far as the walk needs.
    TElement* c = FlowContainer(b->E);
    if (c && !c->Flags.contains(TElementFlag::efSpellChecked)) c->ProcessSpellcheck();
    if (b->Flags.contains(F::trfSpellIncorrect)) break;
  }
  if (!b) return;
  CarettoElement(b->E, b->Start, true, false);
  SelectWordAtCursor();
  FShowSpellCheckerAfterScroll = true;
  ScrollSelectionIntoCenter();
  ShowSpellcheckerSuggestions();
  // Without a smooth scroll under way nothing is left to wait for.
  if (!InSmoothScroll()) FShowSpellCheckerAfterScroll = false;
}

void THtmlEditor::ShowSpellcheckerSuggestions() {
  THtDocument* d = Doc();
  if (!d || !fSpellChecking || !SpellCheckerService) return;
  THtLineBlock* b = CurrentRun(false);
  if (!b || !b->IsText() || !b->Flags.contains(F::trfSpellIncorrect)) {
    HideAllToolbars();
    HideSpellToolbar();
    return;
  }
  // The run's left bottom corner on the view.
  const TRectF r = b->RealRect();
  const THtCanvas& s = d->Surface();
  const int32_t x = s.Scale(float(RoundHalfEven(r.Left)) + d->FDocOffsetX);
  const int32_t y = s.Scale(float(RoundHalfEven(r.Bottom)) + d->FDocOffsetY);
  ShowSpellToolbar(x, std::max(0, y + 3), 1.0f);
}

void THtmlEditor::ShowSpellToolbar(int32_t X, int32_t Y, float AScale) {
  SpellToolbar.reset();
  SpellToolbar = std::make_unique<THtEditContextPanel>(QtEditorRef(this), nullptr, &Config());
  THtEditContextPanel& tb = *SpellToolbar;
  tb.Scale = AScale;
  const String word = WordAtCursor();
  if (SpellCheckerService)
    for (const String& w : SpellCheckerService->GetSuggestions(word, 0)) {
      tb.Add(std::make_unique<THtEditContextSpellItem>(&tb, w));
      tb.Add(THtEditContextLineBreak::Class());
    }
  tb.Add(std::make_unique<THtEditContextSpellAddItem>(&tb, word));
  const QPoint g = viewport()->mapToGlobal(QPoint(X, Y));
  tb.Show(g.x(), g.y(), this);
  if (THtFloatWindow* w = tb.Window()) w->SetAlphaBlend(255);
}

void THtmlEditor::Scroll(float DX, float DY, bool AUpdateScrollBars) {
  const float oldY = OffsetY, oldX = OffsetX;
  THtPanel::Scroll(DX, DY, AUpdateScrollBars);
  if ((OffsetY == oldY && OffsetX == oldX) || fCaretDisabled || !SpellToolbar ||
      !SpellToolbar->Showing())
    return;
  THtFloatWindow* w = SpellToolbar->Window();
  QWidget* f = w ? w->Form() : nullptr;
  if (!f) return;
  // The toolbar stays over its word.
  const int32_t dy = int32_t(std::lround(OffsetY - oldY));
  f->move(f->x(), f->y() - dy);
  if (OffsetY > oldY && f->y() < mapToGlobal(QPoint(0, 0)).y()) SpellToolbar->Hide();
}

String THtmlEditor::CreateTableofContents() {
  THtDocument* d = Doc();
  return d ? d->CreateTableofContents() : String();
}

String THtmlEditor::CreateSearchResult(StringView s) {
  THtDocument* d = Doc();
  return d ? d->CreateSearchResult(s, true) : String();
}

void THtmlEditor::StopSmoothScroll() {
  THtPanel::StopSmoothScroll();
  if (!FShowSpellCheckerAfterScroll) return;
  FShowSpellCheckerAfterScroll = false;
  ShowSpellcheckerSuggestions();
}

}  // namespace ht
