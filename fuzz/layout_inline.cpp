// Inline layout of fuzzed HTML: the input is the body of a page (its first
// line, when it starts with "style:", is the body's style), laid out at several
// widths. No crash, no hang, and the run chains stay sound: every flow's links
// agree both ways and end at its last run, no run has a negative count, text
// runs have characters, and every line's first run is in the chain.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "canvas/test_canvas.h"
#include "layout/element.h"
#include "layout/engine_config.h"
#include "layout/flow.h"
#include "layout_checks.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8000) return 0;
  THtEngineConfig* config = &FuzzConfig();
  THtDocument doc(&TestCanvasClass(), false, config);
  doc.Parse(FuzzedPage(data, size));
  doc.CalcStyle();
  TElement* body = doc.Body();
  if (!body) return 0;
  for (int32_t width : {300, 97, 31, 0, 1000}) {
    doc.CalcSize(width, 600);
    CheckTree(body);
  }
  return 0;
}
