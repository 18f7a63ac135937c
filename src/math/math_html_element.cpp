// The "math" element of HTML documents and the formula unit's start-up.
#include "math/math_html_element.h"

#include <mutex>

#include "canvas/canvas.h"
#include "core/base/math.h"
#include "css/element_style.h"
#include "css/measure.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"

namespace ht {

HT_NODE_CLASS_IMPL(THtMathElement, TElement)

THtMathElement::~THtMathElement() {
  MathDocument.reset();
}

void THtMathElement::BuildFormula() {
  MathDocument.reset();
  MathDocument = std::make_unique<TMathDocument>(GetOuterHTML());
}

void THtMathElement::AfterParse() {
  TElement::AfterParse();
  BuildFormula();
}

void THtMathElement::SetInnerHTML(String Value) {
  TElement::SetInnerHTML(std::move(Value));
  BuildFormula();
}

void THtMathElement::CalcBoxes(TFlow* Flow) {
  if (Flags.contains(TElementFlag::efDestroying)) return;
  THtDocument* d = Document();
  if (MathDocument && d) {
    const TBaseElementStyle* s = BaseStyle();
    if (s) MathDocument->InitialFontSize = s->FontSize().ToPixelsRounded();
    MathDocument->Calc(d->CanvasClass(), d->FontCollection());
  }
  CalcEdges();
  CalcSizeFlags(true);
  ContentWidth = ContentHeight = 0;
  if (DisplayOf(this) == TDisplayStyle::dsNone) return;
  if (!Parent()) {
    TElement::CalcBoxes(Flow);
    return;
  }
  // One replaced run of the formula's size, whatever the display; the MathML
  // children get no runs of their own.
  CalcInlineBoxes(Flow);
}

bool THtMathElement::HasIntrinsicSize(float& W, float& H, bool& HasRatio) {
  HasRatio = false;
  if (MathDocument) {
    W = float(RoundHalfEven(MathDocument->OuterWidth()));
    H = float(RoundHalfEven(MathDocument->InnerHeight));
  }
  return true;
}

void THtMathElement::DrawInnerElements(TFlow*, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!MathDocument || !d || !s || s->ZIndex != DI.ZIndex) return;
  THtCanvas& c = d->Surface();
  // The content box (the outer top-left corner when there are no margins,
  // borders and paddings).
  const TRectF inner = InnerRect();
  c.SaveState();
  c.TranslateTransform(float(RoundHalfEven(DI.CX + inner.Left)),
                       float(RoundHalfEven(DI.CY + inner.Top)));
  MathDocument->Color = s->TextColor();
  MathDocument->Paint(&c, TRectF{0, 0, InnerWidth, InnerHeight});
  c.RestoreState();
}

// --- start-up ---------------------------------------------------------------------

namespace {

std::mutex gUnitLock;
int gUnitUses = 0;

void RegisterMathTag(THtEngineConfig& Config) {
  Config.RegisterElementClass(u"math", &THtMathElement::StaticClass());
}

}  // namespace

void InitMathElements() {
  std::lock_guard lock(gUnitLock);
  if (gUnitUses++ > 0) return;
  RegisterMathElements();
  SetMathElementRegistrar(&RegisterMathTag);
  THtEngineConfig& main = MainEngineConfig();
  if (main.Started() && main.Binding().Traits().HasMathTags) RegisterMathTag(main);
}

void FinalizeMathElements() {
  std::lock_guard lock(gUnitLock);
  if (gUnitUses == 0 || --gUnitUses > 0) return;
  SetMathElementRegistrar(nullptr);
  // The "math" entry of a configuration's registry stays until its shutdown.
  FreeMathElements();
}

}  // namespace ht
