// A 100-page recording written as SVG: our SVG canvas playing the recorded pages
// beside Cairo's SVG surface drawing the same shapes and text into a stream.
// Argument 1 draws the text too, 0 only the shapes: Cairo's surface writes text as
// embedded glyph outlines where ours writes the characters, so only the shapes are
// the same work on both sides.
#include <benchmark/benchmark.h>
#include <cairo-svg.h>

#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/svg_canvas.h"
#include "canvas/test_canvas.h"

namespace {

using namespace ht;

constexpr int kPages = 100;

// One label page: boxes, rules, a rounded frame, a path, a rotated group and text.
template <typename Rect, typename Line, typename Text, typename Path, typename Group>
void DrawPage(int page, bool withText, Rect rect, Line line, Text text, Path path, Group group) {
  for (int row = 0; row < 12; ++row) {
    const float y = 40 + row * 60;
    rect(20, y, 300, 40, 0xFFE0E0E0 + uint32_t(row));
    line(20, y + 45, 700, y + 45);
    if (withText) text(30, y + 10, "Wildberries box " + std::to_string(page * 12 + row) + " SKU 4607001234567");
  }
  path();
  group();
}

const THtMetaCanvas& Recording(bool withText) {
  static THtMetaCanvas* recordings[2] = {};
  THtMetaCanvas*& m = recordings[withText];
  if (!m) m = [withText] {
    UseTestCanvasClass();
    static auto fonts = TestCanvasClass().CreateFontCollection();
    auto* c = new THtMetaCanvas();
    c->FontCollection = fonts.get();
    c->BeginPaging(210, 297, 96, TCSSOrientation::coPortrait);
    THtFont* font = fonts->GetFont(u"Arial", 14, {});
    THtTextStyle ts;
    ts.Color = 0xFF000000;
    for (int p = 0; p < kPages; ++p) {
      if (p) c->NewPage(TCSSOrientation::coPortrait);
      DrawPage(
          p, withText,
          [&](float x, float y, float w, float h, uint32_t col) {
            c->FillRectangle(c->GetBrush(col), x, y, w, h);
          },
          [&](float x1, float y1, float x2, float y2) {
            c->DrawLine(c->GetPen(0xFF000000, 1), x1, y1, x2, y2);
          },
          [&](float x, float y, const std::string& s) {
            c->DrawString(Utf8ToString(s), {x, y, x + 600, y + 20}, font, ts, 1, -1);
          },
          [&] {
            auto path = c->NewPath();
            path->Parse(u"M400 800 C450 700 550 900 600 800 L600 900 L400 900 Z");
            c->FillPath(c->GetBrush(0xFF000080), path.get());
          },
          [&] {
            c->SaveState();
            c->TranslateTransform(500, 100);
            c->RotateTransform(30);
            c->FillRectangle(c->GetBrush(0xFFFF8000), 0, 0, 80, 40);
            c->RestoreState();
          });
    }
    c->EndPaging();
    return c;
  }();
  return *m;
}

void BM_OurSVGCanvas(benchmark::State& state) {
  const THtMetaCanvas& m = Recording(state.range(0) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    THtSVGCanvas svg;
    svg.FontCollection = m.FontCollection;
    svg.BeginPaging(210, 297, 96, TCSSOrientation::coPortrait);
    for (int p = 0; p < m.PageCount(); ++p) {
      if (p) svg.NewPage(TCSSOrientation::coPortrait);
      THtCanvasScene s;
      s.Init({0, 0, 794, 1123}, nullptr);
      svg.BeginScene(s);
      m.PageMeta(p)->Meta->Play(svg, 1);
      svg.EndScene();
      bytes += static_cast<THtPageSVG*>(svg.GetPage(p))->SVG.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pages"] = kPages;
}
BENCHMARK(BM_OurSVGCanvas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

cairo_status_t CountBytes(void* closure, const unsigned char*, unsigned int length) {
  *static_cast<size_t*>(closure) += length;
  return CAIRO_STATUS_SUCCESS;
}

void SetColor(cairo_t* cr, uint32_t c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                        (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

void BM_CairoSVGSurface(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    // One SVG document per page, as our canvas makes.
    for (int p = 0; p < kPages; ++p) {
      cairo_surface_t* surface = cairo_svg_surface_create_for_stream(CountBytes, &bytes, 794, 1123);
      cairo_t* cr = cairo_create(surface);
      cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                             CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, 14);
      DrawPage(
          p, state.range(0) != 0,
          [&](float x, float y, float w, float h, uint32_t col) {
            SetColor(cr, col);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
          },
          [&](float x1, float y1, float x2, float y2) {
            SetColor(cr, 0xFF000000);
            cairo_set_line_width(cr, 1);
            cairo_move_to(cr, x1, y1);
            cairo_line_to(cr, x2, y2);
            cairo_stroke(cr);
          },
          [&](float x, float y, const std::string& s) {
            SetColor(cr, 0xFF000000);
            cairo_move_to(cr, x, y + 10.5);
            cairo_show_text(cr, s.c_str());
          },
          [&] {
            SetColor(cr, 0xFF000080);
            cairo_move_to(cr, 400, 800);
            cairo_curve_to(cr, 450, 700, 550, 900, 600, 800);
            cairo_line_to(cr, 600, 900);
            cairo_line_to(cr, 400, 900);
            cairo_close_path(cr);
            cairo_fill(cr);
          },
          [&] {
            cairo_save(cr);
            cairo_translate(cr, 500, 100);
            cairo_rotate(cr, 30 * 3.14159265358979 / 180);
            SetColor(cr, 0xFFFF8000);
            cairo_rectangle(cr, 0, 0, 80, 40);
            cairo_fill(cr);
            cairo_restore(cr);
          });
      cairo_destroy(cr);
      cairo_surface_finish(surface);
      cairo_surface_destroy(surface);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pages"] = kPages;
}
BENCHMARK(BM_CairoSVGSurface)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
