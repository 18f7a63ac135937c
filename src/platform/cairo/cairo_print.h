// Printing on the Cairo canvas: documents paginate into a recording canvas whose
// reference class is the Cairo canvas, so pages are measured by Pango in a
// process without a widget toolkit, and the recorded pages are played onto Cairo
// image surfaces at the printer's resolution.
#pragma once

#include <cairo.h>

#include <string>

#include "canvas/meta_canvas.h"
#include "platform/cairo/cairo_canvas.h"

namespace ht {

// The recording class of the Cairo canvas: every measure, font and drawing object
// comes from CairoCanvasClass(), whatever the process's default canvas class is.
class THtMetaCanvasCairoClass : public THtMetaCanvasClass {
 public:
  String ClassName() const override { return u"THtMetaCanvasCairo"; }
  const THtCanvasClass* RefCanvas() const override { return &CairoCanvasClass(); }
};
const THtMetaCanvasCairoClass& MetaCanvasCairoClass();

// The pixel side of a page side in millimetres at DPI: Round(MM x DPI / 25.4).
int32_t PagePixels(float MM, int32_t DPI);

// The recorded page played onto a white ARGB32 surface of its size at DPI (1 to
// 2400). Raises "The page is larger than the largest bitmap" past the pixel cap
// and "Invalid print resolution: N" outside the range.
TCairoPtr<cairo_surface_t> CairoPageSurface(const THtPageMeta& Page, int32_t DPI);

// The page, as CairoPageSurface draws it, written as a PNG file; false when the
// file cannot be written.
bool WriteCairoPagePng(const THtPageMeta& Page, int32_t DPI, const std::string& File);

}  // namespace ht
