// The module's side of htcli::CairoCanvas: the driver's commands that take --canvas cairo reach
// the Cairo canvas through it, so that the driver maps neither Pango nor Cairo.
#include "command.h"
#include "platform/cairo/cairo_canvas.h"

namespace {

const ht::THtCanvasClass& GetCairoCanvas() { return ht::CairoCanvasClass(); }

const bool registered = (htcli::SetCairoCanvasGetter(&GetCairoCanvas), true);

}  // namespace
