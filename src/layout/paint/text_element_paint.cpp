// Drawing a text element's runs (search matches, selection, text with its
// shadow, spelling marks) and its share of the document's selection.
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/shadow.h"
#include "core/base/colors.h"
#include "core/base/control_chars.h"
#include "core/base/math.h"
#include "core/base/string.h"
#include "css/element_style.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/document/text_element.h"
#include "layout/document/text_words.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"

namespace ht {

using F = THtTextRunFlag;

namespace {

bool Decorated(const TBaseElementStyle* St) {
  const THtFontStyles fs = St->TextStyle();
  return fs.contains(THtFontStyle::hfsUnderline) || fs.contains(THtFontStyle::hfsStrikeOut);
}

TRectF Moved(const TRectF& R, float DX, float DY) {
  return TRectF{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

// The height of the line record of LB (the run's own height when the flow has
// no such line).
float LineHeightOf(TFlow* Flow, const THtLineBlock* LB, const TRectF& R) {
  if (Flow && LB->Line >= 0 && LB->Line < Flow->LineCount()) return Flow->GetLine(LB->Line)->Height;
  return R.Height();
}

}  // namespace

// ---------------------------------------------------------------------------------
// Font and colours

bool TTextElement::ApplyFont(float COpacity, bool ApplyColor) {
  // The result tells only whether the font changed. A new colour, opacity or decoration set below
  // is not reported to the caller.
  const bool changed = ApplyFont();
  if (!ApplyColor) return changed;
  const TBaseElementStyle* st = RunStyle(this);
  if (!st) return changed;
  const THtDocument* d = Document();
  TextStyle.Opacity = COpacity;
  if (d && d->DefaultColorOnly) {
    TextStyle.Color = TextStyle.DecorationColor = d->DefaultTextColor;
  } else {
    TextStyle.Color = st->TextColor();
    TextStyle.DecorationColor = st->TextDecorationColor();
  }
  TextStyle.Overflow = st->TextOverflow();
  TextStyle.DecorationStyle = st->TextDecorationStyle();
  if (Font) Font->SetStyle(st->TextStyle());
  return changed;
}

// ---------------------------------------------------------------------------------
// Drawing

void TTextElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  // Set before the tests below, so a text skipped for its z-index, its opacity or the view still
  // counts as drawn. BuildPaintIndex sets the same flag for visible text runs, whose lines a paint
  // may leave out.
  Flags.include(TElementFlag::efDrawn);
  const TBaseElementStyle* st = RunStyle(this);
  THtDocument* d = Document();
  if (!st || !d || LineBlocks.Count() == 0 || DI.ZIndex != st->ZIndex ||
      st->CalculatedOpacity == 0 || (Empty && NearBlock))
    return;
  // The union of the runs, still in flow coordinates, allows one view test for the whole element
  // before the font and selection work. Hidden runs are included, which can only make the union
  // larger; the drawing loop drops them.
  bool any = false;
  TRectF all{};
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    const THtLineBlock* b = LineBlocks.GetBlock(i);
    if (b->LogicalWidth <= 0) continue;
    const TRectF r = b->R();
    if (!any) {
      all = r;
      any = true;
    } else {
      all = TRectF{std::min(all.Left, r.Left), std::min(all.Top, r.Top),
                   std::max(all.Right, r.Right), std::max(all.Bottom, r.Bottom)};
    }
  }
  THtCanvas& surface = d->Surface();
  if (!any || !surface.DocumentRectInView(Moved(all, DI.CX, DI.CY))) return;
  const TWhiteSpace ws = st->WhiteSpace;
  // White space that collapses and has no underline or strike-out puts no ink on the surface, so
  // the font is not applied for it. Its runs still go through DT, which may paint a search match
  // or the selection behind them.
  if (!(IsBlank(Text()) && (ws == TWhiteSpace::wsNormal || ws == TWhiteSpace::wsNowrap) &&
        !Decorated(st)))
    ApplyFont(st->CalculatedOpacity, true);
  // Must come before DT, which reads the selected range that this call refreshes.
  UpdatePositions();
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    THtLineBlock* b = LineBlocks.GetBlock(i);
    if (b->IsHidden() || b->LogicalWidth <= 0) continue;
    const TRectF r = Moved(b->R(), DI.CX, DI.CY);
    if (surface.DocumentRectInView(r)) DT(b, Flow, r, DI);
  }
}

// Draws a single run at the pen position of the flow instead of the offset in the draw info, and
// without the z-index and hidden-run tests of Draw. A caller such as DrawMagnifier has to leave
// out hidden runs itself.
void TTextElement::DrawRun(TFlow* Flow, THtLineBlock* LB, const THtDrawInfo& DI) {
  Flags.include(TElementFlag::efDrawn);
  const TBaseElementStyle* st = RunStyle(this);
  if (!st || !LB || !Flow || st->CalculatedOpacity == 0 || (Empty && NearBlock)) return;
  const TWhiteSpace ws = st->WhiteSpace;
  if (!(IsBlank(Text()) && (ws == TWhiteSpace::wsNormal || ws == TWhiteSpace::wsNowrap) &&
        !Decorated(st)))
    ApplyFont(st->CalculatedOpacity, true);
  UpdatePositions();
  DT(LB, Flow, Moved(LB->R(), Flow->PenX, Flow->PenY), DI);
}

// Paints one run in layers: search matches, then the selection, then the text over both, and the
// spelling mark last. R0 is already in surface coordinates. The draw info is not used, so callers
// may pass an empty one.
void TTextElement::DT(THtLineBlock* LB, TFlow* Flow, const TRectF& R0, const THtDrawInfo& DI) {
  (void)DI;
  const TBaseElementStyle* st = RunStyle(this);
  THtDocument* d = Document();
  if (!st || !d || !LB || st->CalculatedOpacity == 0) return;
  THtCanvas& surface = d->Surface();
  if (!surface.DocumentRectInView(R0)) return;
  TRectF R = R0;
  R.Bottom = std::ceil(R.Bottom);
  if (!d->HighlightText.empty()) DrawHighlight(LB, Flow, R);
  // Both ranges are 1-based and include their last character, so they overlap when each starts no
  // later than the other ends.
  if (InSelection() && SelStart() <= LB->LastChar() && SelEnd() >= LB->Start && !d->HideSelection)
    DrawSelection(LB, Flow, R);
  // Start counts from 1 and substr from 0: Start 4 and Count 3 on "abcdefg" give offset 3 and
  // "def". The clamps keep the offset within the text and the count from going negative.
  const StringView run = Text().substr(
      std::min(Text().size(), size_t(std::max(LB->Start, 1) - 1)), size_t(std::max(LB->Count, 0)));
  // A blank run is still drawn when decorated, because an underline has to continue across the
  // spaces.
  if (Font && (Decorated(st) || !IsBlank(run))) {
    THtTextStyle ts = TextStyle.Full();
    ts.RTL = LB->Bidi == THtTextRunBidi::bdRTL;
    // DrawString takes the whole text with the run's start and count, while the shadow call takes
    // only the letters cut out for the run. Passing the whole text there would paint every run's
    // letters at this one.
    if (st->NoTextShadow()) {
      surface.DrawString(Text(), R, Font, ts, LB->Start, LB->Count);
    } else {
      const TElementShadow sh = st->TextShadow();
      surface.DrawTextShadow(run, R, ts, Font, sh.X.ToPixels(), sh.Y.ToPixels(), sh.Blur.ToPixels(),
                             sh.Color);
    }
  }
  DrawSpelling(LB, R);
}

// Gives the selected part of a run as offsets from its left edge; without an overlap it returns
// false and leaves X1 and X2 untouched. For a run of characters 5 to 10 with 7 to 8 selected, X1
// is the width of 5 to 6 and X2 that of 5 to 8. Right to left, later characters lie further left,
// so X1 is the width of 9 to 10 and X2 that of 7 to 10.
bool TTextElement::SelectionEdges(THtLineBlock* LB, float RunWidth, float& X1, float& X2) const {
  const int32_t start = LB->Start, last = LB->LastChar();
  const int32_t from = SelStart(), to = SelEnd();
  if (!InSelection() || from > last || to < start) return false;
  if (LB->Bidi == THtTextRunBidi::bdRTL) {
    X1 = to >= last ? 0 : TextWidth(Text(), to + 1, last - to);
    X2 = from <= start ? RunWidth : TextWidth(Text(), from, last - from + 1);
  } else {
    X1 = from <= start ? 0 : TextWidth(Text(), start, from - start);
    X2 = to >= last ? RunWidth : TextWidth(Text(), start, to - start + 1);
  }
  return true;
}

void TTextElement::DrawSelection(THtLineBlock* LB, TFlow* Flow, const TRectF& R) {
  float x1 = 0, x2 = 0;
  // A strip no wider than 1 is dropped. This also covers an empty range, for which both edges come
  // out equal.
  if (!SelectionEdges(LB, R.Width(), x1, x2) || x2 - x1 <= 1) return;
  THtDocument* d = Document();
  // Keeps the colour channels and only the 0x40 bit of the alpha: an opaque 0xFF3399FF becomes
  // 0x403399FF, about a quarter opaque.
  const uint32_t c = d->Config().Binding().HighlightColor() & 0x40FFFFFFu;
  THtCanvas& surface = d->Surface();
  surface.FillRectangle(surface.GetBrush(c), R.Left + x1, R.Top, x2 - x1,
                        LineHeightOf(Flow, LB, R));
}

void TTextElement::DrawHighlight(THtLineBlock* LB, TFlow* Flow, const TRectF& R) {
  THtDocument* d = Document();
  const String& h = d->HighlightText;
  const int32_t L = int32_t(h.size()), n = int32_t(Text().size());
  if (L == 0 || n == 0) return;
  // The search window reaches one match length beyond the run on both sides, so a match split
  // between runs is found from each of them. With Start 10, Count 5 and a search text of 3 letters
  // it covers 7 to 18, cut to the text.
  const int32_t from = std::max(1, LB->Start - L);
  const int32_t to = std::min(n, LB->Start + LB->Count + L);
  if (to < from) return;
  // Only the window is lowered here; the search text is compared as it stands and so has to be in
  // lower case already.
  const String window =
      LowerUnits(Text().substr(size_t(from - 1), size_t(to - from + 1)));
  const int32_t last = LB->LastChar();
  THtCanvas& surface = d->Surface();
  // Moving on by one character instead of a whole match also finds overlapping matches: "aa" is
  // found twice in "aaa".
  for (size_t at = window.find(h); at != String::npos; at = window.find(h, at + 1)) {
    // First and last character of the match in the whole text. With the window starting at 7 and a
    // 3-letter match at 2, p is 9 and q is 11; a run starting at 10 then paints only 10 to 11,
    // from its left edge.
    const int32_t p = from + int32_t(at), q = p + L - 1;
    if (q < LB->Start || p > last) continue;
    const float x1 = p <= LB->Start ? 0 : TextWidth(Text(), LB->Start, p - LB->Start);
    const float x2 = q > last ? R.Width() + 1 : TextWidth(Text(), LB->Start, q - LB->Start + 1);
    if (x2 - x1 > 1)
      surface.FillRectangle(surface.GetBrush(d->HighlightTextColor), R.Left + x1, R.Top,
                            x2 - x1 + 1, LineHeightOf(Flow, LB, R));
  }
}

void TTextElement::DrawSpelling(THtLineBlock* LB, const TRectF& R) {
  THtDocument* d = Document();
  if (!d || !d->SpellChecking || !LB->Flags.contains(F::trfSpellIncorrect)) return;
  const TBaseElementStyle* st = RunStyle(this);
  const TElement* p = Parent();
  if (!st || st->CalculatedOpacity == 0 || (p && !p->Visible())) return;
  THtCanvas& surface = d->Surface();
  THtPen* pen = surface.GetPen(0xFFFF0000u, 0.5f);
  pen->SetStyle(THtPenStyle::hpsSolid);
  // The half unit puts the wave just inside the bottom edge. DT has already rounded that edge up,
  // so a run ending at 20.3 arrives with 21 and gets its wave at 20.5.
  const float y = float(RoundHalfEven(R.Bottom)) - 0.5f;
  surface.DrawWavyLine(R.Left, y, R.Right, y, pen);
}

// ---------------------------------------------------------------------------------
// Touch selection markers

void TTextElement::DrawSelectionMarker(const TRectF& R, bool IsStart, bool Magnifier) {
  THtDocument* d = Document();
  if (!d) return;
  if (Magnifier) DrawMagnifier(R, IsStart);
  THtCanvas& s = d->Surface();
  constexpr uint32_t kColor = 0xA09090FEu;
  // A scale of zero or less counts as 1, which keeps the root and the division below defined.
  const float scale = s.ScaleFactor() > 0 ? s.ScaleFactor() : 1.0f;
  // The handle shrinks in document units with the root of the scale: 8 at scale 1, 4 at scale 4.
  const float size = float(RoundHalfEven(8.0 / std::sqrt(double(scale))));
  // The handle sits 8 below the text, and the line drawn down from the top of R ends there. The
  // same point is stored in the document's selection for this end, together with its shown flag.
  const float x = R.Left, y = R.Bottom + 8;
  // The iOS handle is two discs, the others a framed square.
  DrawSizeHandle(x, y, size, kColor, d->SelectHandleStyle == THtSelectHandleStyle::shiOS ? 1 : 0);
  s.DrawLine(s.GetPen(kColor, 2), R.Left, R.Top, R.Left, y);
  (IsStart ? d->Selection.LeftPoint : d->Selection.RightPoint) = TPointF{x, y};
  (IsStart ? d->Selection.LeftShown : d->Selection.RightShown) = true;
}

void TTextElement::DrawMagnifier(const TRectF& R, bool IsStart) {
  THtDocument* d = Document();
  if (!d) return;
  THtCanvas& s = d->Surface();
  const float h = R.Height(), w = R.Width();
  // The bubble is twice as wide and high as R, centred over it, and ends 10 above it before the
  // border of 3 is added. For R at left 100, top 200, 40 wide and 20 high, it spans 80 to 160
  // across and 150 to 190 down.
  const float left = R.Left - w / 2, top = R.Top - 2 * h - 10;
  const TRectF bubble{left - 3, top - 3, left + 2 * w + 3, top + 2 * h + 3};
  THtShadowProps shadow;
  shadow.Init(bubble, 5, true, 3, 3, 4, 0xFF808080u, 255, false);
  s.DrawShadow(nullptr, shadow);
  s.FillRoundRect(s.GetBrush(0xFFFFFFFFu), bubble, 5, 5);
  THtPen* pen = s.GetPen(0xFFAAAAAAu, 1);
  pen->SetStyle(THtPenStyle::hpsSolid);
  s.RoundRect(pen, bubble, 5, 5);
  // The caret's line, from its start, 1.5 times as large about the marker and
  // lifted into the middle of the bubble.
  const TDocSelection& sel = d->Selection;
  // When no run holds the selection position, the first run of this text stands in for it.
  THtLineBlock* run = CharBlock(IsStart ? sel.StartPos : sel.EndPos);
  if (!run) run = FirstRun();
  TElement* container = FlowContainer(this);
  TFlow* flow = container ? container->SelfFlow.get() : nullptr;
  if (!run || !flow) return;
  THtLineBlock* first = run->LineStart();
  if (!first) first = run;
  // Has to precede the clip and the matrix below, so that both are undone when the method ends,
  // even if a nested draw throws.
  TSurfaceStateGuard guard(s);
  s.IntersectClip(bubble);
  THtMatrixData m;
  // Scaling about the corner of R needs the move to the origin first and the move back last. With
  // h = 20 the enlarged line is 30 high and runs from 45 to 15 above the top of R, which leaves 5
  // free on either side within the bubble's 50 to 10.
  m.Translate(-R.Left, -R.Top);
  m.Scale(1.5f, 1.5f);
  m.Translate(R.Left, R.Top - (1.75f * h + 10));
  s.MatrixTransform(m, true);
  for (THtLineBlock* b = first; b && b->Line == run->Line; b = b->NextBlock())
    if (b->IsText() && !b->IsHidden())
      if (auto* t = dynamic_cast<TTextElement*>(b->E)) t->DrawRun(flow, b, THtDrawInfo{});
}

// ---------------------------------------------------------------------------------
// Selection

void TTextElement::UpdatePositions() {
  // Without selection enabled, or with one end not set, the text is only marked as unselected. A
  // text that has no extras record needs nothing cleared, and none is created for it.
  const THtDocument* d = Document();
  if (d && d->EnableSelection && d->Selection.StartElement() && d->Selection.EndElement())
    GetSelectionRange();
  else
    if (FExtras) FExtras->InSelection = false;
}

// An empty string counts as blank, but a no-break space does not, so text made of those is still
// drawn.
bool TTextElement::IsBlank(StringView S) {
  for (Char c : S)
    if (c != u' ' && c != kTabChar && c != kLineFeedChar && c != kCarriageReturnChar) return false;
  return true;
}

// Gives the selected characters as a 1-based range that includes both ends, while the later
// position of the selection is exclusive. Positions 3 and 7 in one text give 3 to 6, in either
// order. A text between the two end elements keeps 1 to Length. The range can be empty, as when
// the later position is 1 and To becomes 0, so callers have to cope with To below From.
bool TTextElement::SelectedRange(int32_t Length, int32_t& From, int32_t& To) const {
  const THtDocument* d = Document();
  if (!d || !d->Selection.InSelection(this)) return false;
  const TDocSelection& sel = d->Selection;
  From = 1;
  To = Length;
  if (sel.Inverted()) {
    if (this == sel.StartElement()) To = sel.StartPos - 1;
    if (this == sel.EndElement()) From = sel.EndPos;
  } else {
    if (this == sel.StartElement()) From = sel.StartPos;
    if (this == sel.EndElement()) To = sel.EndPos - 1;
  }
  return true;
}

void TTextElement::GetSelectionRange() {
  // A text outside the selection keeps no record for it.
  int32_t from = 0, to = 0;
  if (SelectedRange(int32_t(Text().size()), from, to)) {
    TTextExtras& x = Extras();
    x.InSelection = true;
    x.SelStart = from;
    x.SelEnd = to;
  } else if (FExtras) {
    FExtras->InSelection = false;
  }
}

String TTextElement::SelectedText() {
  const THtDocument* d = Document();
  // The selection may have changed since the last draw, so the range is worked out again before it
  // is read.
  UpdatePositions();
  if (!InSelection()) return String();
  String s;
  if (d && d->Selection.FullSelected(this)) {
    // The letters as laid out (after text-transform), without hidden runs.
    for (int32_t i = 0; i < LineBlocks.Count(); ++i)
      if (!LineBlocks.GetBlock(i)->IsHidden()) s += LineBlocks.GetBlock(i)->Text();
  } else {
    // Limits the range to the text; an empty one returns before substr, whose count would
    // otherwise be wrong.
    const int32_t from = std::max(SelStart(), 1), to = std::min(SelEnd(), int32_t(Text().size()));
    if (to < from) return String();
    s = Text().substr(size_t(from - 1), size_t(to - from + 1));
  }
  const TBaseElementStyle* st = RunStyle(this);
  const bool normal = !st || st->WhiteSpace == TWhiteSpace::wsNormal;
  // No-break spaces become plain spaces in all cases. Line breaks do so only under normal white
  // space or without a style; otherwise they stay in the copied text.
  for (Char& c : s)
    if (c == 0xA0 || (normal && (c == kLineFeedChar || c == kCarriageReturnChar))) c = u' ';
  return s;
}

}  // namespace ht
