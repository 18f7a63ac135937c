// Printed documents from files: printing them to a PDF file through the Qt printer.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "canvas/meta_canvas.h"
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

// A whole number from Lo to Hi, or -1.
int ReadCount(const std::string& S, int Lo, int Hi) {
  char* end = nullptr;
  const long v = std::strtol(S.c_str(), &end, 10);
  // The whole string must be digits that fit: "300" passes, while "300dpi" stops at the "d" and
  // gives -1. A number too large for long comes back from strtol as its limit, which the range
  // test refuses as well.
  if (S.empty() || !end || *end || v < Lo || v > Hi) return -1;
  return int(v);
}

}  // namespace

// Options are read first, then the document is paged, the printer set up from its first page, and
// the job printed. Returns 2 for bad arguments and 1 when loading or printing fails.
HTCLI_NAMED_COMMAND(print_pdf, "print-pdf",
                    "FILE OUT.pdf [--canvas qt] [--dpi N] [--bitmap] [--copies N]",
                    "print FILE (Qt canvas) the way the application prints: paged with its @page "
                    "rule, its report elements (barcode, qrcode) drawn as SVG, the printer's paper "
                    "set to the first page, onto the Qt printer writing "
                    "OUT.pdf at N dpi (300); --bitmap: pages as pictures; prints \"pages N\" and "
                    "\"overflow yes|no\"") {
  if (args.size() < 2) return 2;
  int dpi = 300, copies = 1;
  bool bitmap = false;
  for (size_t i = 2; i < args.size(); ++i) {
    // The option is parsed on a copy of the index, so an argument that is not "--canvas qt" leaves
    // i in place for the branches below. After a match, at - 1 makes up for the loop's own ++i.
    if (size_t at = i; htcli::CanvasOption(args, at) == "qt" && args[i] == "--canvas") {
      i = at - 1;  // the Qt canvas is the one it prints with
    } else if (args[i] == "--bitmap") {
      bitmap = true;
    } else if ((args[i] == "--dpi" || args[i] == "--copies") && i + 1 < args.size()) {
      // The option name has to be remembered here, because reading the value moves i past it.
      const bool isDpi = args[i] == "--dpi";
      const int v = ReadCount(args[++i], 1, isDpi ? 2400 : 999);
      if (v < 0) {
        std::cerr << "print-pdf: " << (isDpi ? "--dpi takes 1 to 2400" : "--copies takes 1 to 999")
                  << "\n";
        return 2;
      }
      (isDpi ? dpi : copies) = v;
    } else {
      return 2;
    }
  }
  htcli::EnsureQtApp();
  THtEngineConfig config{htcli::EngineBinding()};
  htcli::InstallQtBindingOfRole(config);
  try {
    const std::unique_ptr<THtDocument> doc =
        htcli::LoadPagedDocument(args[0], config, *CanvasFMXClass().PrintCanvasClass(), true);
    // The first page sets the paper size for the whole job; without a page the printer keeps the
    // size it has.
    const THtPage* first = doc->Surface().GetPage(0);
    TPrinterFMX& printer = Printer();
    // File, resolution, copies and paper size are all set before Print starts the job.
    printer.SetOutputFile(Utf8ToString(args[1]));
    printer.SetResolution(dpi);
    printer.SetCopies(copies);
    if (first) printer.SetPageSizeMM(first->WidthMM, first->HeightMM);
    if (!doc->Print(nullptr, bitmap)) {
      std::cerr << "print-pdf: the printer did not start\n";
      return 1;
    }
    // The counts are written only after a successful print, so their presence on stdout means that
    // Print returned true.
    htcli::WriteStdout("pages " + std::to_string(doc->Surface().PageCount()) + "\noverflow " +
                       (doc->PageOverflow ? "yes" : "no") + "\n");
  } catch (const Exception& e) {
    std::cerr << "print-pdf: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
