// Inline SVG drawn by the layout engine onto the Qt canvas beside librsvg
// drawing the same file at the same size with Cairo: a version-40 QR code and
// an A4 sheet of 100 QR codes, both at 300 dpi. Each round parses the file,
// lays it out and draws it into a white bitmap, on both sides.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <QGuiApplication>
#include <string>

#include "core/base/string.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "reports/qrcodes/qrcode.h"

namespace {

using namespace ht;

void App() {
  static int argc = 1;
  static char name[] = "bench_qt_svg_render";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  InstallQtCanvas();
}

String QrText(int Salt) {
  std::string s(4200, 'A');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char('A' + (i + size_t(Salt)) % 26);
  return Utf8ToString(s);
}

// The QR's markup as the report engine writes it, attribute names as SVG spells them.
std::string QrSvg(int Salt, int Width) {
  IQrCode q = TQrCode::EncodeText(QrText(Salt), TQRCodeEcc::eccLow);
  std::string s = StringToUtf8(q->ToSvgString(1, Width, String(), String(), 0xFF000000));
  const size_t p = s.find(" viewbox=");
  if (p != std::string::npos) s.replace(p, 9, " viewBox=");
  return s;
}

// One version-40 QR code 600 CSS pixels wide.
const std::string& Version40() {
  static const std::string s = [] {
    std::string q = QrSvg(0, 600);
    q.insert(4, " xmlns=\"http://www.w3.org/2000/svg\"");
    return q;
  }();
  return s;
}

// An A4 sheet (794 x 1123 CSS pixels) of 10 x 10 version-40 QR codes, each a
// group moved into its cell.
const std::string& Sheet() {
  static const std::string s = [] {
    std::string out =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"794\" height=\"1123\" "
        "shape-rendering=\"crispEdges\"><rect width=\"794\" height=\"1123\" fill=\"#ffffff\"/>";
    for (int i = 0; i < 100; ++i) {
      const std::string q = QrSvg(i, 70);
      // The QR's content without its root, in 179 user units: scaled to 70 px.
      const size_t open = q.find('>') + 1, close = q.rfind("</svg>");
      const int x = 12 + (i % 10) * 77, y = 20 + (i / 10) * 108;
      out += "<g transform=\"translate(" + std::to_string(x) + " " + std::to_string(y) +
             ") scale(0.391)\">" + q.substr(open, close - open) + "</g>";
    }
    return out + "</svg>";
  }();
  return s;
}

void OursAt300(benchmark::State& State, const std::string& Svg) {
  App();
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  // The page's bytes are decoded in every round, as librsvg reads its bytes in every round.
  const std::string page = "<html><body style='margin:0'>" + Svg + "</body></html>";
  int w = 0, h = 0;
  for (auto _ : State) {
    THtDocument doc(&CanvasFMXClass(), false, &config);
    doc.Parse(Utf8ToString(page));
    doc.CalcSize(100000, 100000);
    TElement* root = nullptr;
    for (THtNode* n = &doc; n && !root; n = n->NextNode())
      if (n->Tag() == u"svg") root = static_cast<TElement*>(n);
    const TRectF b = root->BorderRect();
    w = int(b.Width() * 300 / 96 + 0.999);
    h = int(b.Height() * 300 / 96 + 0.999);
    THtBitmapFMX bmp(w, h, false);
    THtCanvasFMX c;
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, w, h}, nullptr);
    sc.Bitmap = &bmp;
    sc.Scale = 300.0f / 96;
    c.BeginScene(sc);
    c.FillRectangle(c.GetBrush(0xFFFFFFFFu), 0, 0, float(w), float(h));
    doc.Transparent = true;
    doc.RawPaint(c, sc);
    c.EndScene();
    benchmark::DoNotOptimize(bmp.Bitmap.constBits());
  }
  State.counters["pixels"] = double(w) * h;
}

void RsvgAt300(benchmark::State& State, const std::string& Svg) {
  int w = 0, h = 0;
  for (auto _ : State) {
    GError* err = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(Svg.data()), Svg.size(), &err);
    if (!handle) {
      State.SkipWithError("librsvg cannot read the file");
      if (err) g_error_free(err);
      return;
    }
    gdouble cw = 0, ch = 0;
    rsvg_handle_get_intrinsic_size_in_pixels(handle, &cw, &ch);
    w = int(cw * 300 / 96 + 0.999);
    h = int(ch * 300 / 96 + 0.999);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const RsvgRectangle viewport{0, 0, double(w), double(h)};
    rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
  }
  State.counters["pixels"] = double(w) * h;
}

void BM_Version40Qr_Ours(benchmark::State& S) {
  OursAt300(S, Version40());
}
void BM_Version40Qr_Librsvg(benchmark::State& S) {
  RsvgAt300(S, Version40());
}
void BM_A4Sheet100Qr_Ours(benchmark::State& S) {
  OursAt300(S, Sheet());
}
void BM_A4Sheet100Qr_Librsvg(benchmark::State& S) {
  RsvgAt300(S, Sheet());
}

BENCHMARK(BM_Version40Qr_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Version40Qr_Librsvg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4Sheet100Qr_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4Sheet100Qr_Librsvg)->Unit(benchmark::kMillisecond);

}  // namespace
