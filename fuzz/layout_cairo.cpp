// Fuzzed pages laid out on the Cairo canvas (Pango measures their text) and painted through it:
// the input is the body of a page (its first line, when it starts with "style:", is the body's
// style). No crash, no hang, the run chains stay sound, and painting leaves the canvas's state
// stack balanced (the canvas's own counter of open cairo_save calls, before the scene ends and
// closes what is left); shadows and blurs of any size stay within the bitmap cap.
#include <cstdint>
#include <cstdlib>

#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_checks.h"
#include "platform/cairo/cairo_canvas.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  if (size > 6000) return 0;
  THtDocument doc(&CairoCanvasClass(), false, &FuzzConfig(wx));
  doc.Parse(FuzzedPage(data, size));
  doc.CalcStyle();
  TElement* body = doc.Body();
  if (!body) return 0;
  for (int32_t width : {300, 41, 0}) {
    doc.CalcSize(width, 400);
    CheckTree(body);
    THtCanvasCairo c;
    c.FontCollection = doc.FontCollection();
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, std::max(width, 1), 400}, nullptr);
    c.BeginScene(sc);
    doc.RawPaint(c, sc);
    if (c.OpenStates() != 0) std::abort();
    c.EndScene();
  }
  return 0;
}
