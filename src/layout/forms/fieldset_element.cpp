// The fieldset element.
#include "layout/forms/fieldset_element.h"

#include <memory>
#include <vector>

#include "canvas/path.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"

namespace ht {

// Finds the fieldset's legend child during the box pass, then uses it at paint time to cut a gap
// in the border and to draw the legend ahead of its siblings. Box building and both drawing steps
// go through one lookup that checks the remembered pointer against the current children, so a
// stale pointer is dropped before it is dereferenced. Without a usable legend, drawing falls back
// to the plain element behaviour.
HT_NODE_CLASS_IMPL(TFieldSetElement, TElement)

namespace {

bool IsLegend(const THtNode* N) {
  const auto* e = dynamic_cast<const TElement*>(N);
  return e && !e->IsText() && SameTextAscii(e->Tag(), u"legend");
}

}  // namespace

TElement* TFieldSetElement::Legend() {
  if (!FLegend) return nullptr;
  // Only the address is compared until it is found among the children: a
  // legend taken out or freed is forgotten.
  if (const THtNodeList* l = ChildNodeList())
    for (THtNode* n : *l)
      if (n == FLegend) {
        // The tag is tested again because another node may now occupy the remembered address.
        if (IsLegend(n)) return FLegend;
        break;
      }
  FLegend = nullptr;
  return nullptr;
}

void TFieldSetElement::CalcBoxes(TFlow* Flow) {
  // A legend still remembered is kept, even if another was since inserted before it.
  if (!Legend())
    if (const THtNodeList* l = ChildNodeList())
      for (THtNode* n : *l)
        if (IsLegend(n)) {
          FLegend = static_cast<TElement*>(n);
          break;
        }
  TElement::CalcBoxes(Flow);
}

void TFieldSetElement::DrawBorder(const THtDrawInfo& DI) {
  TElement* legend = Legend();
  THtDocument* d = Document();
  const TBaseElementStyle* ls = legend ? legend->BaseStyle() : nullptr;
  if (!legend || !ls || !d) {
    TElement::DrawBorder(DI);
    return;
  }
  const TRectF b = OffsetRectF(BorderRect(), DI.CX, DI.CY);
  const float l = legend->CalcWidth(), h = legend->CalcHeight();
  float x1 = 0, x2 = 0;
  TMeasure left = ls->Left();
  if (!left.GetAuto()) {
    left.Parent = &InnerWidth;
    x1 = float(RoundPx(left.ToPixels()));
    x2 = x1 + l;
  } else {
    TMeasure right = ls->Right();
    right.Parent = &InnerWidth;
    // With InnerWidth 300, border 2, left padding 10, right 12 and a legend 80 wide, x2 is 303 and
    // x1 is 217: an 86 pixel gap.
    x2 = InnerWidth + BorderLeft + PaddingLeft() - float(RoundPx(right.ToPixels())) + 3;
    x1 = x2 - l - 6;
  }
  std::unique_ptr<THtPath> path = d->CanvasClass()->CreatePath(true);
  path->MoveTo(b.Left - 100, b.Top - 100);
  path->LineTo(b.Left + x1, b.Top - 100);
  path->LineTo(b.Left + x1, b.Top + h);
  path->LineTo(b.Left + x2, b.Top + h);
  path->LineTo(b.Left + x2, b.Top - 100);
  path->LineTo(b.Right + 100, b.Top - 100);
  path->LineTo(b.Right + 100, b.Bottom + 100);
  path->LineTo(b.Left - 100, b.Bottom + 100);
  path->CloseFigure();
  path->EndPath();
  THtCanvas& c = d->Surface();
  struct TStateGuard {
    THtCanvas& C;
    ~TStateGuard() { C.RestoreState(); }
  };
  c.SaveState();
  // Declared after SaveState so that each exit, an exception included, undoes the clip exactly
  // once.
  TStateGuard restore{c};
  c.IntersectClip(path.get());
  TElement::DrawBorder(DI);
}

void TFieldSetElement::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  TElement* legend = Legend();
  if (!d || d->Paged || !legend || !legend->Flags.contains(TElementFlag::efVisible)) {
    TElement::DrawInnerElements(Flow, DI);
    return;
  }
  THtDrawInfo di = DI;
  // Shifts the copy only; the base call below still needs the caller's offsets.
  ClientToParent(di.CX, di.CY);
  legend->Draw(SelfFlow.get(), di);
  // The legend's runs are passed over while the other children draw.
  struct THidden {
    std::vector<THtLineBlock*> Runs;
    ~THidden() {
      for (THtLineBlock* b : Runs) b->Flags.exclude(THtTextRunFlag::trfHidden);
    }
  } hidden;
  for (int32_t i = 0; i < legend->LineBlocks.Count(); ++i) {
    THtLineBlock* b = legend->LineBlocks.GetBlock(i);
    // Runs already hidden are not recorded, so the destructor leaves them hidden.
    if (b && !b->IsHidden()) {
      b->Flags.include(THtTextRunFlag::trfHidden);
      hidden.Runs.push_back(b);
    }
  }
  TElement::DrawInnerElements(Flow, DI);
}

}  // namespace ht
