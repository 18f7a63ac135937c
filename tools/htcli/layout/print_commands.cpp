// Printing documents from files, paged as the application prints them: by default measured by
// the font engine on the programs the PDF writer embeds and written by the PDF writer, mapping
// neither Qt nor Cairo nor fontconfig once the font manager's answers are kept (a document
// whose fonts only the Qt canvas draws goes the Qt road); with --canvas qt (and for page
// pictures) onto the Qt printer, in the module that holds Qt; with --canvas cairo measured by the
// Cairo canvas and written by the PDF writer or as page pictures, in a process that maps no Qt.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "canvas/meta_canvas.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/io/files.h"
#include "core/system/font_answer_cache.h"
#include "core/system/font_manager.h"
#include "css/style_sheet.h"
#include "imaging/image_converter.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"
#include "pdf/writer/pdf_export.h"
#include "platform/fontengine/font_engine_canvas.h"

using namespace ht;

namespace {

// A whole number from Lo to Hi, or -1.
int ReadCount(const std::string& S, int Lo, int Hi) {
  char* end = nullptr;
  const long v = std::strtol(S.c_str(), &end, 10);
  if (S.empty() || !end || *end || v < Lo || v > Hi) return -1;
  return int(v);
}

// FILE, OUT and the options after them; false (with a message naming Command) when one is wrong.
bool ReadPrintOptions(const std::string& Command, const htcli::Args& Args, bool Pdf,
                      htcli::PrintOptions& O) {
  O.File = Args[0];
  O.Out = Args[1];
  for (size_t i = 2; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    if (a == "--canvas" && i + 1 < Args.size()) {
      const std::string& c = Args[++i];
      if (c != "qt" && c != "cairo" && !(Pdf && c == "font")) {
        std::cerr << Command
                  << (Pdf ? ": --canvas takes qt, cairo or font\n"
                          : ": --canvas takes qt or cairo\n");
        return false;
      }
      O.Qt = c == "qt";
      O.Cairo = c == "cairo";
      O.FontEngine = c == "font";
    } else if (Pdf && a == "--bitmap") {
      O.Bitmap = true;
    } else if ((a == "--dpi" || (Pdf && a == "--copies")) && i + 1 < Args.size()) {
      const bool isDpi = a == "--dpi";
      const int v = ReadCount(Args[++i], 1, isDpi ? 2400 : 999);
      if (v < 0) {
        std::cerr << Command << ": "
                  << (isDpi ? "--dpi takes 1 to 2400" : "--copies takes 1 to 999") << "\n";
        return false;
      }
      (isDpi ? O.Dpi : O.Copies) = v;
    } else {
      std::cerr << Command << ": unknown option " << a << "\n";
      return false;
    }
  }
  return true;
}

// The file parsed on the print class of the Cairo canvas or of the font engine's, its report
// elements as SVG; not yet paged.
std::unique_ptr<THtDocument> RecordingDocument(const std::string& File, THtEngineConfig& Config,
                                               bool FontEngine) {
  // The font engine's road keeps the font manager's answers in the user's cache folder, so
  // that the next print looks up its fonts without starting fontconfig.
  if (FontEngine)
    THtFontManager::SetAnswerCache(std::make_shared<THtFontAnswerCache>(
        THtFontAnswerCache::DefaultFile(), THtFontAnswerCache::FontconfigPaths()));
  // Pictures other than JPEG reach the PDF writer through the image service.
  InstallImageConverter();
  const THtCanvasClass& cls =
      FontEngine ? MetaCanvasFontEngineClass() : *htcli::CairoCanvas().PrintCanvasClass();
  return htcli::LoadDocument(File, Config, cls, true);
}

// Whether a parsed document prints as it should only on the Qt road: its @font-face fonts,
// which the font engine's road would measure and write in installed families. Asked before
// any layout, so the Qt road costs such a document only a parse more.
bool OnlyQtPrints(const THtDocument& Doc) {
  return !Doc.Styles().CustomFonts.empty();
}

std::string PagesAndOverflow(THtDocument& Doc) {
  return "pages " + std::to_string(Doc.Surface().PageCount()) + "\noverflow " +
         (Doc.PageOverflow ? "yes" : "no") + "\n";
}

// print-pdf on the PDF writer: measured by the font engine or (Cairo) by the Cairo canvas.
// -1 when the document goes the Qt road instead (no canvas was asked for and only Qt prints it).
int PrintPdfWithWriter(const htcli::PrintOptions& O) {
  THtEngineConfig config{htcli::EngineBinding()};
  const std::unique_ptr<THtDocument> doc = RecordingDocument(O.File, config, !O.Cairo);
  if (!O.Cairo && !O.FontEngine && OnlyQtPrints(*doc)) return -1;
  doc->GeneratePagesForPrint(0, 0, false, 0);
  auto* surface = dynamic_cast<THtMetaCanvas*>(&doc->Surface());
  if (!surface) throw Exception("the document did not page on a recording canvas");
  // Copies collated, as the PDF file of the Qt printer holds them.
  if (O.Copies > 1)
    for (int c = 0; c < O.Copies; ++c)
      for (int32_t i = 0; i < surface->PageCount(); ++i) surface->PrintOrder.push_back(i);
  RegisterPDFExporter();
  std::string out;
  surface->SavetoPDFStream(out);
  SaveBytesAtomically(Utf8ToString(O.Out), out);
  htcli::WriteStdout(PagesAndOverflow(*doc));
  return 0;
}

}  // namespace

HTCLI_NAMED_COMMAND(print_pdf, "print-pdf",
                    "FILE OUT.pdf [--dpi N] [--bitmap] [--copies N] [--canvas font|qt|cairo]",
                    "print FILE the way the application prints: paged with its @page rule, its "
                    "report elements (barcode, qrcode) drawn as SVG, written as OUT.pdf; by "
                    "default measured by the font engine on the fonts the PDF writer embeds and "
                    "written by the PDF writer, without Qt, Cairo or Pango, the font lookups kept "
                    "in the user's cache folder, unless the document has @font-face fonts or "
                    "--bitmap is given (then as with --canvas qt); --canvas font: that road "
                    "whatever the document; --canvas qt: with the Qt canvas onto the Qt printer, "
                    "its paper set to the first page, at N dpi (300; --bitmap: pages as "
                    "pictures); --canvas cairo: measured by the Cairo canvas and written by the "
                    "PDF writer, without Qt; prints \"pages N\" and \"overflow yes|no\"") {
  if (args.size() < 2) return 2;
  htcli::PrintOptions o;
  if (!ReadPrintOptions("print-pdf", args, true, o)) return 2;
  try {
    // Page pictures are the Qt printer's.
    if (o.Qt || (o.Bitmap && !o.Cairo && !o.FontEngine)) return htcli::RunQtPrint("print-pdf", o);
    if (o.Bitmap) {
      std::cerr << "print-pdf: --bitmap prints with the Qt canvas only\n";
      return 2;
    }
    const int rc = PrintPdfWithWriter(o);
    if (rc >= 0) return rc;
    return htcli::RunQtPrint("print-pdf", o);
  } catch (const std::exception& e) {
    std::cerr << "print-pdf: " << e.what() << "\n";
    return 1;
  }
}

HTCLI_NAMED_COMMAND(print_png, "print-png", "FILE OUTDIR [--dpi N] [--canvas qt|cairo]",
                    "print FILE as print-pdf pages it and write every page as a picture of N dpi "
                    "(300) on white, OUTDIR/page-1.png, page-2.png ...: with the Qt canvas, or "
                    "with the Cairo canvas (--canvas cairo, without Qt); prints \"pages N\" and "
                    "\"overflow yes|no\"") {
  if (args.size() < 2) return 2;
  htcli::PrintOptions o;
  if (!ReadPrintOptions("print-png", args, false, o)) return 2;
  std::error_code ec;
  if (!std::filesystem::is_directory(args[1], ec)) {
    std::cerr << "print-png: " << args[1] << " is not a folder\n";
    return 1;
  }
  try {
    if (!o.Cairo) return htcli::RunQtPrint("print-png", o);
    THtEngineConfig config{htcli::EngineBinding()};
    const std::unique_ptr<THtDocument> doc = RecordingDocument(args[0], config, false);
    doc->GeneratePagesForPrint(0, 0, false, 0);
    auto* surface = dynamic_cast<THtMetaCanvas*>(&doc->Surface());
    if (!surface) throw Exception("the document did not page on a recording canvas");
    for (int32_t i = 0; i < surface->PageCount(); ++i) {
      const THtPageMeta* page = surface->PageMeta(i);
      const std::string file = args[1] + "/page-" + std::to_string(i + 1) + ".png";
      if (page && !htcli::WriteCairoPagePng(*page, o.Dpi, file)) {
        std::cerr << "print-png: cannot write " << file << "\n";
        return 1;
      }
    }
    htcli::WriteStdout(PagesAndOverflow(*doc));
  } catch (const std::exception& e) {
    std::cerr << "print-png: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
