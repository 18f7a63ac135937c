// Paged and multi-column layout of fuzzed HTML (the input as for the inline
// layout target: a body, optionally after a "style:" line): the page is laid
// out on screen and then in pages of several sizes. No crash, no hang, the run
// chains stay sound after every page, and paging ends: no input of this size
// needs the thousands of pages that only a page taking no line would make.
// The last page laid out is painted in paged mode (page clamps of boxes,
// link areas), leaving the canvas's state stack as it found it.
#include <cstdint>
#include <cstdlib>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout_checks.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  if (size > 4000) return 0;
  THtEngineConfig* config = &FuzzConfig(wx);
  const String page = FuzzedPage(data, size);
  for (const auto& [width, height] : {std::pair{300, 200}, std::pair{97, 41}}) {
    THtDocument doc(&TestCanvasClass(), false, config);
    doc.Parse(page);
    doc.CalcSize(width, 600);
    if (doc.Body()) CheckTree(doc.Body());
    constexpr int32_t kMaxPages = 5000;
    const auto pages = LayoutPages(doc, width, height, kMaxPages);
    if (pages.size() >= size_t(kMaxPages)) std::abort();
    if (doc.Body()) CheckTree(doc.Body());
    CheckPaint(doc, width);
  }
  return 0;
}
