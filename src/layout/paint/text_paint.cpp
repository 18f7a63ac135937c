// Drawing merged text runs: consecutive text runs of one line drawn by their
// container with as few canvas text calls as possible; and the words of a flow
// for spell checking.
#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/canvas.h"
#include "core/base/control_chars.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

using F = THtTextRunFlag;
using P = TCSSProperty;

namespace {

bool HasShadow(const TBaseElementStyle* St) {
  return !St->NoTextShadow();
}

// A text run passes the merge mask: of the mask's flags it shows trfText only.
bool PassesMask(const THtLineBlock* B, const THtTextRunFlags& Mask) {
  if (!Mask.contains(F::trfText) || !B->Flags.contains(F::trfText)) return false;
  for (uint8_t i = 0; i <= uint8_t(F::trfTab); ++i) {
    const F x = F(i);
    if (x != F::trfText && Mask.contains(x) && B->Flags.contains(x)) return false;
  }
  return true;
}

// Another text element draws exactly as T in one canvas call: same font object,
// decoration, colours, spacing and opacity (a canvas text call has one of each).
bool SameLook(const TTextElement* T, const TBaseElementStyle* TS, const TTextElement* O,
              const TBaseElementStyle* OS) {
  return O->Font == T->Font && OS->TextStyle() == TS->TextStyle() &&
         OS->TextColor() == TS->TextColor() &&
         OS->TextDecorationColor() == TS->TextDecorationColor() &&
         OS->TextDecorationStyle() == TS->TextDecorationStyle() &&
         OS->CalculatedOpacity == TS->CalculatedOpacity &&
         O->TextStyle.LetterSpacing == T->TextStyle.LetterSpacing &&
         O->TextStyle.WordSpacing == T->TextStyle.WordSpacing;
}

// The inline box of E paints something of its own or moves its content, so its
// markers are left to the run walk (which asks E to draw them).
bool InlineBoxDraws(const TElement* E, const THtDocument* D) {
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return true;
  return E->Flags.contains(TElementFlag::efHasBackground) ||
         E->Flags.contains(TElementFlag::efHasBorder) ||
         E->Flags.contains(TElementFlag::efDesignerSelected) || s->Declares(P::cspOutline) ||
         s->Declares(P::cspOutlineStyle) || s->Declares(P::cspTransform) ||
         s->Position() != TElementPosition::epStatic ||
         s->CurrentPC.contains(TCSSPseudoClass::pcLink) ||
         s->Visibility != TCSSVisibility::cvVisible || (D->Paged && E->HasAttribute(u"id"));
}

TRectF Offset(const TRectF& R, float DX, float DY) {
  return TRectF{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

}  // namespace

THtLineBlock* TElement::DrawTextRun(THtLineBlock* S, const THtDrawInfo& DI,
                                    THtTextRunFlags& MergeMask) {
  (void)DI;
  auto* T = S ? dynamic_cast<TTextElement*>(S->E) : nullptr;
  THtDocument* d = Document();
  TFlow* flow = SelfFlow.get();
  const TBaseElementStyle* ts = T ? RunStyle(T) : nullptr;
  if (!T || !d || !flow || !ts || ts->Visibility != TCSSVisibility::cvVisible) return S;
  auto* tes = dynamic_cast<TElementStyle*>(const_cast<TBaseElementStyle*>(ts));
  T->Flags.include(TElementFlag::efDrawn);
  // The text draws with the opacity of its own element (the container's when
  // it lies directly in it).
  T->ApplyFont(ts->CalculatedOpacity, true);
  T->UpdatePositions();
  if (ts->Declares(P::cspWordSpacing)) {
    MergeMask.include(F::trfSpace);
    MergeMask.include(F::trfBlank);
  }

  // The runs that join S.
  const bool shadow = HasShadow(ts);
  const float fontSize = ts->FontSize().Value();
  const String family = tes ? tes->FontFamily() : String();
  std::vector<THtLineBlock*> texts{S};
  THtLineBlock* last = S;
  THtLineBlock* lastText = S;
  THtLineBlock* lastVisible = S;
  String text = S->DisplayText();
  const TElement* cur = T;
  for (THtLineBlock* n = S->NextBlock(); n; n = n->NextBlock()) {
    const bool isText = n->IsText();
    const bool marker = n->IsInlineMarker();
    if (!isText && !marker) break;
    if (!(n->Bidi == S->Bidi ||
          (n->Bidi != THtTextRunBidi::bdRTL && S->Bidi != THtTextRunBidi::bdRTL)))
      break;
    if (n->Line != S->Line || n->VAlign != S->VAlign) break;
    if (n->Flags.contains(F::trfTab) || S->Flags.contains(F::trfTab)) break;
    if (n == flow->LastBlocktoPrint) break;
    const TBaseElementStyle* ns = RunStyle(n->E);
    if (!ns || !n->E) break;
    if (n->E != cur && (HasShadow(ns) != shadow || ns->ZIndex != ts->ZIndex)) break;
    if (ns->Declares(P::cspWordSpacing)) {
      MergeMask.include(F::trfSpace);
      MergeMask.include(F::trfBlank);
    }
    if (isText) {
      auto* o = dynamic_cast<TTextElement*>(n->E);
      if (!o || !PassesMask(n, MergeMask) || !PassesMask(lastText, MergeMask)) break;
      if (o != T) {
        auto* oes = dynamic_cast<TElementStyle*>(const_cast<TBaseElementStyle*>(ns));
        if (ns->FontSize().Value() != fontSize || !oes || oes->FontFamily() != family ||
            !SameLook(T, ts, o, ns))
          break;
      }
      if (!n->IsHidden() && (!o->Font || !T->Font || o->Font->Size() != T->Font->Size() ||
                             o->Font->Family() != T->Font->Family()))
        break;
      if (!n->IsHidden() && n->LogicalWidth > 0) {
        text += n->DisplayText();
        lastVisible = n;
      }
      lastText = n;
      texts.push_back(n);
    } else {
      // A marker of zero width, of a box that draws nothing itself.
      if (n->LogicalWidth != 0 || InlineBoxDraws(n->E, d)) break;
      n->E->Flags.include(TElementFlag::efDrawn);
    }
    cur = n->E;
    last = n;
  }

  for (Char& c : text)
    if (c == kCarriageReturnChar || c == kTabChar) c = u' ';
  if (lastText->Flags.contains(F::trfHyphen)) text += u'-';

  // The rectangle: S's line, from the leftmost to the rightmost merged run.
  const TRectF rs = S->R(), rl = lastVisible->R();
  TRectF R{std::min(rs.Left, rl.Left), rs.Top, std::max(rs.Right, rl.Right), rs.Bottom};
  const TBaseElementStyle* cs = BaseStyle();
  const bool ellipsis = cs && cs->TextOverflow() == TCSSTextOverflow::toEllipsis;
  if (ellipsis) R.Right = std::min(R.Right, InnerWidth);
  R = Offset(R, flow->PenX, flow->PenY);
  THtCanvas& surface = d->Surface();
  // Transparent text draws nothing, not even its marks.
  if (ts->CalculatedOpacity == 0 || !surface.DocumentRectInView(R)) return last;
  if (ellipsis) R.Right = std::min(R.Right, d->ViewRect.Width());

  const bool decorated = ts->TextStyle().contains(THtFontStyle::hfsUnderline) ||
                         ts->TextStyle().contains(THtFontStyle::hfsStrikeOut);
  const bool needsDrawing = !TTextElement::IsBlank(text) || decorated;

  // Marks under the text: search matches first, then the selection and the
  // spelling marks of every merged run.
  auto runRect = [&](const THtLineBlock* b) {
    TRectF r = Offset(b->R(), flow->PenX, flow->PenY);
    r.Bottom = std::ceil(r.Bottom);
    return r;
  };
  if (!d->HighlightText.empty())
    for (THtLineBlock* b : texts)
      static_cast<TTextElement*>(b->E)->DrawHighlight(b, flow, runRect(b));
  for (THtLineBlock* b : texts) {
    auto* o = static_cast<TTextElement*>(b->E);
    if (o != T) o->UpdatePositions();
    if (o->InSelection() && !d->HideSelection) {
      const TRectF r = runRect(b);
      if (d->BlendedSelection) {
        float x1 = 0, x2 = 0;
        if (o->SelectionEdges(b, r.Width(), x1, x2) && x2 - x1 > 1)
          d->AddSelectionRect(TRectF{r.Left + x1, r.Top, r.Left + x2, r.Bottom});
      } else {
        o->DrawSelection(b, flow, r);
      }
    }
    o->DrawSpelling(b, runRect(b));
  }

  if (needsDrawing && T->Font) {
    THtTextStyle style = T->TextStyle.Full();
    style.RTL = S->Bidi == THtTextRunBidi::bdRTL;
    if (cs) style.Overflow = cs->TextOverflow();
    if (shadow) {
      // The canvas draws the shadow and then the text over it.
      const TElementShadow sh = ts->TextShadow();
      surface.DrawTextShadow(text, R, style, T->Font, sh.X.ToPixels(), sh.Y.ToPixels(),
                             sh.Blur.ToPixels(), sh.Color);
    } else {
      surface.DrawString(text, R, T->Font, style, 1, int32_t(text.size()));
    }
  }
  return last;
}

// ---------------------------------------------------------------------------------
// Words

namespace {

bool IsWordRun(const THtLineBlock* B, bool LettersOnly) {
  return B->IsPlainText() && (!LettersOnly || B->IsLetters());
}

// The word from its first run B: over following word runs and inline markers,
// then back over trailing markers.
void ExtendWord(THtLineBlock* B, THtWord& W, bool LettersOnly) {
  THtLineBlock* e = B;
  for (THtLineBlock* n = B->NextBlock(); n && (IsWordRun(n, LettersOnly) || n->IsInlineMarker());
       n = n->NextBlock())
    e = n;
  while (e != B && e->IsInlineMarker()) e = e->PreviousBlock();
  W.StartBlock = B;
  W.EndBlock = e;
}

bool FindWord(THtLineBlock* From, THtWord& W, bool LettersOnly) {
  for (THtLineBlock* b = From; b; b = b->NextBlock())
    if (IsWordRun(b, LettersOnly)) {
      ExtendWord(b, W, LettersOnly);
      return true;
    }
  return false;
}

}  // namespace

bool TElement::GetFirstWord(THtWord& W) {
  return SelfFlow && FindWord(SelfFlow->FirstBlock, W, true);
}

bool TElement::GetNextSiblingWord(THtWord& W, bool LettersOnly) {
  if (!SelfFlow || !W.EndBlock) return false;
  return FindWord(W.EndBlock->NextBlock(), W, LettersOnly);
}

void TElement::ProcessSpellcheck() {
  Flags.include(TElementFlag::efSpellChecked);
  THtDocument* d = Document();
  if (!d || !d->OnSpellCheck || !d->SpellChecking) return;
  THtWord w;
  for (bool found = GetFirstWord(w); found; found = GetNextSiblingWord(w, true)) {
    // The word as written: the checker's suggestions replace the content.
    const String s = w.WrittenText();
    if (s.empty() || !w.StartBlock->IsLetters()) continue;
    const bool right = d->OnSpellCheck(w.StartBlock->E, s);
    for (THtLineBlock* b = w.StartBlock; b; b = b->NextBlock()) {
      if (b->IsText()) {
        if (right)
          b->Flags.exclude(F::trfSpellIncorrect);
        else
          b->Flags.include(F::trfSpellIncorrect);
      }
      if (b == w.EndBlock) break;
    }
  }
}

}  // namespace ht
