// Writing recorded pages as PDF:
// - BM_PdfExport200Pages: 200 recorded report pages (a table of goods rows, ruled,
//   with a gradient heading) exported by the PDF writer and saved in memory;
//   "bytes" is the file size.
// - BM_QtPdfWriter200Pages: the same recording played by the Qt printer canvas onto
//   a QPdfWriter writing into memory, the peer of the first: same pages, same fonts,
//   same output kept in memory; "bytes" is its file size. The goal is at most its
//   time, with a file at most 1.2 times its size.
// - BM_HtmlToPdfProcess: `htcli html-to-pdf FILE OUT.pdf` as a whole process (start-up,
//   fonts, layout, writing the file included), each run timed from outside;
//   "vs_weasyprint" is our time per run over `weasyprint FILE OUT.pdf`'s, taken the
//   same way on the same file (below 1: we are faster; the goal is 0.2).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <fstream>
#include <memory>
#include <string>

#include "canvas/meta_canvas.h"
#include "pdf/writer/pdf_export.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_print.h"
#include "process_timing.h"
#include "qt_bench_app.h"

namespace {

using namespace ht;

constexpr int kW = 794, kH = 1123, kPages = 200;

// 200 report pages recorded with the Qt canvas's fonts.
struct TRecording {
  std::unique_ptr<THtFontCollection> Fonts;
  std::unique_ptr<THtMetaCanvasFMX> Canvas;
};

const TRecording& Recording() {
  static const TRecording r = [] {
    htbench::StartQtApp();
    InstallQtCanvas();
    TRecording rec;
    rec.Fonts = CanvasFMXClass().CreateFontCollection();
    rec.Canvas = std::make_unique<THtMetaCanvasFMX>();
    THtMetaCanvasFMX& m = *rec.Canvas;
    m.FontCollection = rec.Fonts.get();
    m.BeginPaging(210, 297, 96, TCSSOrientation::coPortrait);
    THtFont* body = rec.Fonts->GetFont(u"Liberation Sans", 13, {});
    THtFont* head = rec.Fonts->GetFont(u"Liberation Sans", 20, {THtFontStyle::hfsBold});
    THtTextStyle ts;
    ts.Color = 0xFF000000;
    for (int p = 0; p < kPages; ++p) {
      if (p > 0) m.NewPage(TCSSOrientation::coPortrait);
      auto g = CanvasFMXClass().CreateGradientBrush({40, 40, 754, 40}, 0, 0, 90, {40, 40, 754, 80});
      g->SetGradientColors({0, 1}, {0xFFFFFFFF, 0xFF88AAFF});
      m.FillRectangle(g.get(), 40, 40, 714, 40);
      m.DrawString(u"Опись короба № " + Utf8ToString(std::to_string(p + 1)), {48, 48, 700, 74},
                   head, ts, 1, -1);
      for (int r = 0; r < 40; ++r) {
        const float y = 100 + float(r) * 24;
        m.DrawRectangle(m.GetPen(0xFF444444, 1), 40, y, 714, 24);
        const std::string n = std::to_string(p * 40 + r + 1);
        m.DrawString(Utf8ToString(n), {46, y + 4, 90, y + 20}, body, ts, 1, -1);
        m.DrawString(u"Футболка хлопковая, артикул " + Utf8ToString(n), {100, y + 4, 600, y + 20},
                     body, ts, 1, -1);
        m.DrawString(Utf8ToString(std::to_string((r + 1) * 137) + ",00"), {640, y + 4, 750, y + 20},
                     body, ts, 1, -1);
      }
    }
    m.EndPaging();
    return rec;
  }();
  return r;
}

void BM_PdfExport200Pages(benchmark::State& state) {
  const TRecording& rec = Recording();
  size_t bytes = 0;
  for (auto _ : state) {
    THtPDFExport e;
    e.BeginDocument();
    for (int p = 0; p < rec.Canvas->PageCount(); ++p)
      e.RenderPage(*rec.Canvas->PageMeta(p)->Meta, kW, kH);
    e.EndDocument();
    std::string out;
    e.SavetoStream(out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PdfExport200Pages)->Unit(benchmark::kMillisecond);

void BM_QtPdfWriter200Pages(benchmark::State& state) {
  const TRecording& rec = Recording();
  size_t bytes = 0;
  for (auto _ : state) {
    QByteArray data;
    {
      QBuffer buffer(&data);
      buffer.open(QIODevice::WriteOnly);
      QPdfWriter writer(&buffer);
      writer.setResolution(96);
      const QPageSize size(QSizeF(kW * 72.0 / 96, kH * 72.0 / 96), QPageSize::Point, QString(),
                           QPageSize::ExactMatch);
      writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
      QPainter painter(&writer);
      for (int p = 0; p < rec.Canvas->PageCount(); ++p) {
        if (p > 0) writer.newPage();
        THtCanvasFMXPrint c;
        THtCanvasScene scene;
        scene.Init(TRect{0, 0, kW, kH}, &painter);
        c.BeginScene(scene);
        rec.Canvas->PageMeta(p)->Meta->Play(c, 1);
        c.EndScene();
      }
      painter.end();
    }
    bytes = size_t(data.size());
    benchmark::DoNotOptimize(data.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_QtPdfWriter200Pages)->Unit(benchmark::kMillisecond);

const std::string& ReportFile() {
  static const std::string path = [] {
    std::string rows;
    for (int i = 1; i <= 60; ++i)
      rows += "<tr><td>" + std::to_string(i) + "</td><td>Футболка хлопковая, артикул " +
              std::to_string(i) + "</td><td style=\"text-align:right\">" + std::to_string(i * 137) +
              ",00</td></tr>";
    const std::string html =
        "<html><head><meta charset=\"utf-8\"><style>@page {size: A4; margin: 10mm} body "
        "{font-family: Liberation Sans; font-size: 12px} td {border: 1px solid #444; padding: 2px "
        "4px} table {border-collapse: collapse; width: 100%}</style></head><body><h1>Опись "
        "короба № 7</h1><table>" +
        rows + "</table></body></html>";
    const std::string p = htbench::RunFolder() + "/report.html";
    std::ofstream(p, std::ios::binary) << html;
    return p;
  }();
  return path;
}

std::string OursCommand() {
  return "QT_QPA_PLATFORM=offscreen '" + std::string(HT_BENCH_HTCLI) + "' html-to-pdf '" +
         ReportFile() + "' '" + htbench::RunFolder() + "/ours.pdf'";
}

std::string TheirsCommand() {
  return "weasyprint '" + ReportFile() + "' '" + htbench::RunFolder() + "/theirs.pdf'";
}

void BM_HtmlToPdfProcess(benchmark::State& state) {
  htbench::CompareProcesses(state, OursCommand(), TheirsCommand(), 3, "vs_weasyprint",
                            "htcli html-to-pdf failed");
}
BENCHMARK(BM_HtmlToPdfProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
