/*
 * Turns a recorded page into pixels: its millimetre size fixes a bitmap, the recording is replayed
 * onto it through a Cairo canvas, and the resulting surface can be saved as PNG.
 */
#include "platform/cairo/cairo_print.h"

#include <cmath>

#include "canvas/pixel_buffer.h"
#include "core/base/exception.h"

namespace ht {

const THtMetaCanvasCairoClass& MetaCanvasCairoClass() {
  static const THtMetaCanvasCairoClass c;
  return c;
}

// The Cairo canvas prints through its own recording class.
const THtCanvasClass* THtCanvasCairoClass::PrintCanvasClass() const {
  return &MetaCanvasCairoClass();
}

int32_t PagePixels(float MM, int32_t DPI) {
  // A side of 210 mm at 300 DPI comes to 2480.3, so 2480 pixels.
  return int32_t(std::lround(double(MM) * DPI / 25.4));
}

TCairoPtr<cairo_surface_t> CairoPageSurface(const THtPageMeta& Page, int32_t DPI) {
  if (DPI < 1 || DPI > 2400)
    throw Exception(u"Invalid print resolution: " + IntToStr(DPI));
  const int32_t w = std::max(PagePixels(Page.WidthMM, DPI), 1);
  const int32_t h = std::max(PagePixels(Page.HeightMM, DPI), 1);
  // The negated comparison also rejects a NaN side, and the 64-bit product cannot overflow.
  if (!(Page.WidthMM < 1e6f && Page.HeightMM < 1e6f) || int64_t(w) * h > THtBitmapData::MaxPixels)
    throw Exception(u"The page is larger than the largest bitmap");
  THtBitmapCairo paper(w, h, true);
  THtCanvasCairo c;
  THtCanvasScene scene;
  scene.Init({0, 0, w, h}, nullptr);
  scene.Bitmap = &paper;
  // At 300 DPI the recording is enlarged 3.125 times.
  scene.Scale = float(DPI) / 96.0f;
  c.BeginScene(scene);
  cairo_t* cr = c.Context();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_restore(cr);
  if (Page.Meta) Page.Meta->Play(c, 1);
  c.EndScene();
  // The added reference keeps the surface alive once the local bitmap is destroyed.
  return TCairoPtr<cairo_surface_t>(cairo_surface_reference(paper.Surface()));
}

bool WriteCairoPagePng(const THtPageMeta& Page, int32_t DPI, const std::string& File) {
  const TCairoPtr<cairo_surface_t> s = CairoPageSurface(Page, DPI);
  return cairo_surface_write_to_png(s.get(), File.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace ht
