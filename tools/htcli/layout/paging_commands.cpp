// The print commands' Qt road: documents paged with the Qt canvas, printed to a PDF file
// through the Qt printer (print-pdf) or played onto Qt pictures of the printer's resolution
// (print-png). The driver's print commands hand over to it (htcli::RunQtPrint).
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/pixel_buffer.h"
#include "command.h"
#include "core/base/exception.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"
#include "qt_app.h"

using namespace ht;

namespace {

std::string PagesAndOverflow(THtDocument& Doc) {
  return "pages " + std::to_string(Doc.Surface().PageCount()) + "\noverflow " +
         (Doc.PageOverflow ? "yes" : "no") + "\n";
}

// Every page on a white picture of its size at Dpi, played by the Qt canvas.
int PrintPng(THtDocument& Doc, const std::string& Dir, int Dpi) {
  // Pages can be played back only from a recording surface, so any other kind ends the command
  // with an exception.
  auto* surface = dynamic_cast<THtMetaCanvas*>(&Doc.Surface());
  if (!surface) throw Exception("the document did not page on a recording canvas");
  for (int32_t i = 0; i < surface->PageCount(); ++i) {
    const THtPageMeta* page = surface->PageMeta(i);
    if (!page) continue;
    // Millimetres to pixels at 25.4 mm to the inch, rounded: 210 mm at 300 dpi is 2480.3, so 2480.
    // The minimum of 1 keeps a tiny page from giving an empty bitmap.
    const int w = std::max(1, int(std::lround(double(page->WidthMM) * Dpi / 25.4)));
    const int h = std::max(1, int(std::lround(double(page->HeightMM) * Dpi / 25.4)));
    // Widened to 64 bits before multiplying, as the product of two large sides can overflow an
    // int.
    if (int64_t(w) * h > THtBitmapData::MaxPixels)
      throw Exception("The page is larger than the largest bitmap");
    THtBitmapFMX bmp(w, h, false);
    bmp.Bitmap.fill(Qt::white);
    THtCanvasFMX c;
    THtCanvasScene scene;
    scene.Init({0, 0, w, h}, nullptr);
    scene.Bitmap = &bmp;
    // Pages are recorded at 96 units to the inch, so 300 dpi scales them by 3.125.
    scene.Scale = float(Dpi) / 96.0f;
    c.BeginScene(scene);
    // The rectangle is in unscaled units, hence the division. The extra unit covers the right and
    // bottom edges against rounding: 2480 / 3.125 + 1 is 794.6.
    c.FillRectangle(c.GetBrush(0xFFFFFFFFu), 0, 0, float(w) / scene.Scale + 1,
                    float(h) / scene.Scale + 1);
    if (page->Meta) page->Meta->Play(c, 1);
    c.EndScene();
    const std::string file = Dir + "/page-" + std::to_string(i + 1) + ".png";
    // Saved after EndScene, when the page's drawing is finished. A failure stops at this page and
    // leaves the pictures written before it in place.
    if (!bmp.Bitmap.save(QString::fromStdString(file), "PNG")) {
      std::cerr << "print-png: cannot write " << file << "\n";
      return 1;
    }
  }
  return 0;
}

// The Qt application and the Qt binding are set up before the document is loaded, because loading
// already measures text with the Qt canvas to page it. The result is the command's exit code.
int RunQtPrint(const std::string& Command, const htcli::PrintOptions& o) {
  htcli::EnsureQtApp();
  THtEngineConfig config{htcli::EngineBinding()};
  htcli::InstallQtBindingOfRole(config);
  try {
    const std::unique_ptr<THtDocument> doc =
        htcli::LoadPagedDocument(o.File, config, *CanvasFMXClass().PrintCanvasClass(), true);
    if (Command == "print-png") {
      if (const int rc = PrintPng(*doc, o.Out, o.Dpi)) return rc;
    } else {
      // The first page sets the paper size for the whole print. A document without pages leaves
      // the printer's size as it is.
      const THtPage* first = doc->Surface().GetPage(0);
      TPrinterFMX& printer = Printer();
      printer.SetOutputFile(Utf8ToString(o.Out));
      printer.SetResolution(o.Dpi);
      printer.SetCopies(o.Copies);
      if (first) printer.SetPageSizeMM(first->WidthMM, first->HeightMM);
      // File, resolution, copies and paper size are set on the printer before this call, which
      // starts the job.
      if (!doc->Print(nullptr, o.Bitmap)) {
        std::cerr << "print-pdf: the printer did not start\n";
        return 1;
      }
    }
    // Reached only when all output was written, so a failed print reports no page count.
    htcli::WriteStdout(PagesAndOverflow(*doc));
  } catch (const Exception& e) {
    std::cerr << Command << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// The initialiser hands RunQtPrint to the driver when this module's statics are set up, so nothing
// has to call into the module first. The comma expression only gives the constant a value.
const bool registered = (htcli::SetQtPrintRoad(&RunQtPrint), true);

}  // namespace
