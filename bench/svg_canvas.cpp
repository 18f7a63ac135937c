// A 100-page recording written as SVG: our SVG canvas playing the recorded pages
// beside Cairo's SVG surface playing the same records into a stream.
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

// 100 label pages, each: boxes, rules, a path, a rotated group and (withText)
// one text a row.
const THtMetaCanvas& Recording(bool withText) {
  static THtMetaCanvas* recordings[2] = {};
  THtMetaCanvas*& m = recordings[withText];
  if (!m)
    m = [withText] {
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
        for (int row = 0; row < 12; ++row) {
          const float y = 40 + row * 60;
          c->FillRectangle(c->GetBrush(0xFFE0E0E0 + uint32_t(row)), 20, y, 300, 40);
          c->DrawLine(c->GetPen(0xFF000000, 1), 20, y + 45, 700, y + 45);
          if (withText)
            c->DrawString(Utf8ToString("Wildberries box " + std::to_string(p * 12 + row) +
                                       " SKU 4607001234567"),
                          {30, y + 10, 630, y + 30}, font, ts, 1, -1);
        }
        auto path = c->NewPath();
        path->Parse(u"M400 800 C450 700 550 900 600 800 L600 900 L400 900 Z");
        c->FillPath(c->GetBrush(0xFF000080), path.get());
        c->SaveState();
        c->TranslateTransform(500, 100);
        c->RotateTransform(30);
        c->FillRectangle(c->GetBrush(0xFFFF8000), 0, 0, 80, 40);
        c->RestoreState();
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
  // The SVG written per round, to see that both sides drew the pages.
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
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

void SetPen(cairo_t* cr, uint32_t Color, float Width) {
  SetColor(cr, Color);
  cairo_set_line_width(cr, Width);
}

void AddPath(cairo_t* cr, const THtPath& Path) {
  const THtCustomPath* p = Path.CustomPath();
  if (!p) return;
  for (int32_t i = 0; i < p->Count(); ++i) {
    const THtPathRec* r = p->GetRec(i);
    switch (r->Kind) {
      case THtPathRecKind::prMoveTo:
        cairo_move_to(cr, r->Point.X, r->Point.Y);
        break;
      case THtPathRecKind::prLineTo:
        cairo_line_to(cr, r->Point.X, r->Point.Y);
        break;
      case THtPathRecKind::prCurveTo:
        for (size_t k = 0; k + 2 < r->Points.size(); k += 3)
          cairo_curve_to(cr, r->Points[k].X, r->Points[k].Y, r->Points[k + 1].X, r->Points[k + 1].Y,
                         r->Points[k + 2].X, r->Points[k + 2].Y);
        break;
      case THtPathRecKind::prCloseFigure:
        cairo_close_path(cr);
        break;
      default:
        break;
    }
  }
}

// Plays the records the bench records (rectangles, lines, text, paths, states and
// matrices) onto Cairo, as our canvas plays them.
void PlayToCairo(const THtMetaList& List, cairo_t* cr) {
  for (int32_t i = 0; i < List.Count(); ++i) {
    THtMetaCanvasRec* rec = List.GetRec(i);
    if (auto* r = dynamic_cast<THtMetaRectRec*>(rec)) {
      cairo_rectangle(cr, r->X, r->Y, r->w, r->h);
      if (r->Fill) {
        SetColor(cr, r->Brush ? r->Brush->Color() : r->BrushColor);
        cairo_fill(cr);
      } else {
        SetPen(cr, r->Pen ? r->Pen->Color() : r->PenColor, r->Pen ? r->Pen->Width() : r->PenWidth);
        cairo_stroke(cr);
      }
    } else if (auto* l = dynamic_cast<THtMetaLineRec*>(rec)) {
      SetPen(cr, l->Pen->Color(), l->Pen->Width());
      cairo_move_to(cr, l->x1, l->y1);
      cairo_line_to(cr, l->x2, l->y2);
      cairo_stroke(cr);
    } else if (auto* t = dynamic_cast<THtMetaTextRec*>(rec)) {
      const std::string family = StringToUtf8(t->Font->RealName);
      cairo_select_font_face(cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, t->Font->Height());
      SetColor(cr, t->TextStyle->Color);
      cairo_move_to(cr, t->R.Left, t->R.Top + t->Font->Ascent);
      cairo_show_text(cr, StringToUtf8(t->Text()).c_str());
    } else if (auto* p = dynamic_cast<THtMetaPathRec*>(rec)) {
      AddPath(cr, *p->Path);
      if (p->Fill) {
        SetColor(cr, p->Brush->Color());
        cairo_fill(cr);
      } else {
        SetPen(cr, p->Pen->Color(), p->Pen->Width());
        cairo_stroke(cr);
      }
    } else if (auto* s = dynamic_cast<THtMetaStateRec*>(rec)) {
      if (s->Save)
        cairo_save(cr);
      else
        cairo_restore(cr);
    } else if (auto* m = dynamic_cast<THtMetaMatrixRec*>(rec)) {
      // Row vectors: x' = x m11 + y m21 + dx.
      cairo_matrix_t cm;
      cairo_matrix_init(&cm, m->M.m11(), m->M.m12(), m->M.m21(), m->M.m22(), m->M.dx(), m->M.dy());
      cairo_transform(cr, &cm);
    }
  }
}

void BM_CairoSVGSurface(benchmark::State& state) {
  const THtMetaCanvas& m = Recording(state.range(0) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    // One SVG document per page, as our canvas makes, from the same records.
    for (int p = 0; p < m.PageCount(); ++p) {
      cairo_surface_t* surface = cairo_svg_surface_create_for_stream(CountBytes, &bytes, 794, 1123);
      cairo_t* cr = cairo_create(surface);
      PlayToCairo(*m.PageMeta(p)->Meta, cr);
      cairo_destroy(cr);
      cairo_surface_finish(surface);
      cairo_surface_destroy(surface);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pages"] = kPages;
  // The SVG written per round, to see that both sides drew the pages.
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CairoSVGSurface)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
