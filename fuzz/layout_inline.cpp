// Inline, flex and positioned layout of fuzzed HTML: the input is the body of a
// page (its first line, when it starts with "style:", is the body's style),
// laid out at several widths. No crash, no hang, and the run chains stay sound:
// every flow's links agree both ways and end at its last run, no run has a
// negative count, text runs have characters, every line's first run is in the
// chain, every flex item's box is finite and every box's position is a number.
// Inputs of odd length are laid out as shown in a host control (scroll boxes
// get their bars); in the wxWidgets role every input is, every element's
// device position is computed and the bars' ranges are checked. Each layout is painted too, and the painting leaves the
// canvas's state stack as it found it (shadows and blurs of any size stay
// within the bitmap cap). In the wxWidgets role a selection the input chooses
// is painted as the blended selection: its outline is one closed figure.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/flow/flow.h"
#include "layout_checks.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  if (size > 8000) return 0;
  THtEngineConfig* config = &FuzzConfig(wx);
  THtDocument doc(&TestCanvasClass(), false, config);
  static int host = 0;
  if (wx || size % 2) doc.Control = &host;
  doc.Parse(FuzzedPage(data, size));
  doc.CalcStyle();
  TElement* body = doc.Body();
  if (!body) return 0;
  for (int32_t width : {300, 97, 31, 0, 1000}) {
    doc.CalcSize(width, 600);
    CheckTree(body);
    if (wx) {
      doc.UpdateScrollBarPositions();
      CheckDeviceGeometry(&doc);
    }
    CheckPaint(doc, width);
  }
  // The wx role paints a selection the input chooses as the blended selection.
  if (wx && size >= 2) {
    doc.CalcSize(300, 600);
    CheckBlendedSelection(doc, 300, data[0] % 64, data[0] % 64 + data[size - 1]);
  }
  return 0;
}
