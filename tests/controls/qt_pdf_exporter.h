// A "PDF" paged exporter for the tests: the pages are played through the Qt
// printer canvas onto a QPdfWriter at 96 dpi, one PDF page per recorded page of
// the size it was recorded at. The program has no PDF exporter of its own yet.
#pragma once

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "canvas/meta_list.h"
#include "canvas/paged_exporter.h"
#include "platform/qt/qt_print.h"

namespace httest {

class TQtPdfExporter : public ht::THtPagedExporter {
 public:
  ht::String FileFormat() const override { return u"PDF"; }
  void BeginDocument() override {
    FBytes.clear();
    FBuffer = std::make_unique<QBuffer>(&FBytes);
    FBuffer->open(QIODevice::WriteOnly);
    FWriter = std::make_unique<QPdfWriter>(FBuffer.get());
    FWriter->setResolution(96);
    FWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
  }
  void EndDocument() override {
    if (FPainter.isActive()) FPainter.end();
    FWriter.reset();
    if (FBuffer) FBuffer->close();
  }
  bool RenderPage(const ht::THtMetaList& AMeta, int32_t W, int32_t H) override {
    ht::THtPagedExporter::RenderPage(AMeta, W, H);
    const QPageSize size(QSizeF(W * 72.0 / 96, H * 72.0 / 96), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    FWriter->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    if (!FPainter.isActive())
      FPainter.begin(FWriter.get());
    else
      FWriter->newPage();
    ht::THtCanvasFMXPrint c;
    ht::THtCanvasScene scene;
    scene.Init(ht::TRect{0, 0, W, H}, &FPainter);
    scene.Scale = 1;
    c.BeginScene(scene);
    AMeta.Play(c, 1);
    c.EndScene();
    return true;
  }
  void SavetoStream(std::string& AStream) override {
    AStream.assign(FBytes.constData(), size_t(FBytes.size()));
  }

  static void Register() {
    ht::THtPagedExporter::RegisterExporter(u"PDF", []() -> std::unique_ptr<ht::THtPagedExporter> {
      return std::make_unique<TQtPdfExporter>();
    });
  }

 private:
  QByteArray FBytes;
  std::unique_ptr<QBuffer> FBuffer;
  std::unique_ptr<QPdfWriter> FWriter;
  QPainter FPainter;
};

}  // namespace httest
