// The Cairo module's side of htcli::CairoCanvas and htcli::WriteCairoPagePng: the driver's
// commands that take --canvas cairo reach the Cairo canvas through them, so that the driver maps
// neither Pango nor Cairo, and the Cairo commands map no Qt.
#include "command.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/cairo/cairo_print.h"

namespace {

const ht::THtCanvasClass& GetCairoCanvas() { return ht::CairoCanvasClass(); }

bool WritePage(const ht::THtPageMeta& Page, int DPI, const std::string& File) {
  return ht::WriteCairoPagePng(Page, DPI, File);
}

const bool registered =
    (htcli::SetCairoCanvasGetter(&GetCairoCanvas), htcli::SetCairoPageWriter(&WritePage), true);

}  // namespace
