// Printed documents from files: the pages a document breaks into, and printing
// them to a PDF file through the Qt printer.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"
#include "qt_app.h"

using namespace ht;

namespace {

std::string U8(StringView S) {
  return htcli::EscapeLine(S, false);
}

std::string MM(double V) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", V);
  return b;
}

const char* OrientationName(TCSSOrientation O) {
  switch (O) {
    case TCSSOrientation::coPortrait:
      return "portrait";
    case TCSSOrientation::coLandscape:
      return "landscape";
    default:
      return "default";
  }
}

// The document of the file on Canvas, paged with its own page rule; Reports:
// its report elements become SVG first.
std::unique_ptr<THtDocument> PagedDocument(const std::string& Path, THtEngineConfig& Config,
                                           const THtCanvasClass& Canvas, bool Reports = false) {
  std::unique_ptr<THtDocument> doc = htcli::LoadDocument(Path, Config, Canvas, Reports);
  doc->GeneratePagesForPrint(0, 0, false, 0);
  return doc;
}

// A whole number from Lo to Hi, or -1.
int ReadCount(const std::string& S, int Lo, int Hi) {
  char* end = nullptr;
  const long v = std::strtol(S.c_str(), &end, 10);
  if (S.empty() || !end || *end || v < Lo || v > Hi) return -1;
  return int(v);
}

}  // namespace

HTCLI_NAMED_COMMAND(paginate, "paginate", "[--qt] FILE",
                    "break FILE into printed pages with its @page rule (test canvas; --qt: the "
                    "Qt canvas and installed fonts); \"pages N\", \"overflow yes|no\", then per "
                    "page \"page I WIDTHxHEIGHT ORIENTATION\" (millimetres) and \"text ...\": the "
                    "texts recorded on it, in order") {
  const bool qt = !args.empty() && args[0] == "--qt";
  if (args.size() != (qt ? 2u : 1u)) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  if (qt) {
    htcli::EnsureQtApp();
    htcli::InstallQtBindingOfRole(config);
  } else {
    UseTestCanvasClass();
  }
  const THtCanvasClass& canvas = qt ? *CanvasFMXClass().PrintCanvasClass()
                                    : static_cast<const THtCanvasClass&>(MetaCanvasClass());
  try {
    const std::unique_ptr<THtDocument> doc = PagedDocument(args.back(), config, canvas);
    auto& meta = static_cast<THtMetaCanvas&>(doc->Surface());
    std::string out = "pages " + std::to_string(meta.PageCount()) + "\n";
    out += std::string("overflow ") + (doc->PageOverflow ? "yes" : "no") + "\n";
    for (int32_t i = 0; i < meta.PageCount(); ++i) {
      const THtPageMeta* p = meta.PageMeta(i);
      out += "page " + std::to_string(i + 1) + " " + MM(p->WidthMM) + "x" + MM(p->HeightMM) + " " +
             OrientationName(p->Orientation) + "\ntext";
      const THtMetaList* l = p->Meta.get();
      for (int32_t k = 0; l && k < l->Count(); ++k)
        if (auto* t = dynamic_cast<THtMetaTextRec*>(l->GetRec(k))) {
          const std::string s = U8(t->Text);
          if (s.find_first_not_of(' ') != std::string::npos) out += " " + s;
        }
      out += "\n";
    }
    htcli::WriteStdout(out);
  } catch (const Exception& e) {
    std::cerr << "paginate: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(print_pdf, "print-pdf", "FILE OUT.pdf [--dpi N] [--bitmap] [--copies N]",
                    "print FILE (Qt canvas) the way the application prints: paged with its @page "
                    "rule, its report elements (barcode, qrcode) drawn as SVG, the printer's paper "
                    "set to the first page, onto the Qt printer writing "
                    "OUT.pdf at N dpi (300); --bitmap: pages as pictures; prints \"pages N\" and "
                    "\"overflow yes|no\"") {
  if (args.size() < 2) return 2;
  int dpi = 300, copies = 1;
  bool bitmap = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--bitmap") {
      bitmap = true;
    } else if ((args[i] == "--dpi" || args[i] == "--copies") && i + 1 < args.size()) {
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
        PagedDocument(args[0], config, *CanvasFMXClass().PrintCanvasClass(), true);
    const THtPage* first = doc->Surface().GetPage(0);
    TPrinterFMX& printer = Printer();
    printer.SetOutputFile(Utf8ToString(args[1]));
    printer.SetResolution(dpi);
    printer.SetCopies(copies);
    if (first) printer.SetPageSizeMM(first->WidthMM, first->HeightMM);
    if (!doc->Print(nullptr, bitmap)) {
      std::cerr << "print-pdf: the printer did not start\n";
      return 1;
    }
    htcli::WriteStdout("pages " + std::to_string(doc->Surface().PageCount()) + "\noverflow " +
                       (doc->PageOverflow ? "yes" : "no") + "\n");
  } catch (const Exception& e) {
    std::cerr << "print-pdf: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
