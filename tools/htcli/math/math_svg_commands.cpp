// Formula commands: a MathML file drawn as SVG, so that outside tools (xmllint,
// rsvg-convert) can judge it from files.
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "math_documents.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_svg_canvas.h"
#include "qt_app.h"

using namespace ht;

// Lays a formula out with the Qt canvas's fonts, paints it on one page of an SVG canvas, and
// writes that page's text to a file with the canvas's style sheet put in. The order is fixed by
// the data: the page size comes from the measured formula, and the SVG text is read after painting
// and paging have ended.
HTCLI_COMMAND(math, "FILE OUT.svg [--size N] [--editor]",
              "measure the MathML formula of FILE with the Qt canvas's fonts (base size N "
              "pixels, 26 by default; --editor: empty slots as the formula editor shows them) "
              "and write it drawn on the SVG canvas to OUT.svg, one pixel of room on every side") {
  htcli::TMathOptions o;
  if (!htcli::ReadMathArgs(args, true, o)) return 2;
  std::unique_ptr<TMathDocument> d = htcli::LoadFormula(o);
  htcli::EnsureQtApp();
  auto fonts = CanvasFMXClass().CreateFontCollection();
  d->Calc(&CanvasFMXClass(), fonts.get());
  const float w = std::ceil(d->OuterWidth()) + 2, h = std::ceil(d->InnerHeight) + 2;
  THtSVGCanvasFMX svg;
  // The same collection that Calc measured with, so that drawing agrees with the layout. It is
  // declared before the canvas and so is destroyed after it.
  svg.FontCollection = fonts.get();
  // Pixels become millimetres at 96 to the inch: a width of 96 gives 25.4.
  svg.BeginPaging(w * 25.4f / 96, h * 25.4f / 96, 96, TCSSOrientation::coPortrait);
  const THtPage* page = svg.GetPage(0);
  THtCanvasScene scene;
  scene.Init({0, 0, page->WidthPx, page->HeightPx}, nullptr);
  svg.BeginScene(scene);
  d->Paint(&svg, TRectF{0, 0, w, h});
  svg.EndScene();
  svg.EndPaging();
  String text = static_cast<const THtPageSVG*>(svg.GetPage(0))->SVG;
  text.insert(text.find(u'>') + 1, u"<style>" + svg.Style() + u"</style>");
  std::ofstream out(o.Out, std::ios::binary);
  out << StringToUtf8(text) << "\n";
  if (!out) {
    std::cerr << "math: cannot write " << o.Out << "\n";
    return 1;
  }
  return 0;
}
