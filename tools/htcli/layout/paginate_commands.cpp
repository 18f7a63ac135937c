// Printed documents from files: the pages a document breaks into.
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
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"

using namespace ht;

namespace {

std::string U8(StringView S) {
  return htcli::EscapeLine(S, false);
}

// Two decimals at all times, so 210 prints as "210.00" and outputs compare as text.
std::string MM(double V) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", V);
  return b;
}

// Any value other than the two named ones prints as "default".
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

}  // namespace

HTCLI_NAMED_COMMAND(paginate, "paginate", "[--qt | --canvas test|qt] FILE",
                    "break FILE into printed pages with its @page rule (test canvas; --qt or "
                    "--canvas qt: the Qt canvas and installed fonts); \"pages N\", \"overflow "
                    "yes|no\", then per page \"page I WIDTHxHEIGHT ORIENTATION\" (millimetres) "
                    "and \"text ...\": the texts recorded on it, in order") {
  size_t first = 0;
  // first ends up as the index of FILE. Without an option it is 0 and one argument is expected;
  // after "--canvas qt" it is 2 and three are expected.
  const std::string canvasName = htcli::CanvasOption(args, first);
  const bool qt = canvasName == "qt";
  // Cairo is a name the option can yield but this command does not page with. Any other name than
  // qt runs on the test canvas.
  if (canvasName == "cairo" || args.size() != first + 1) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  if (!qt) UseTestCanvasClass();
  // Both branches have to be the same base type for the reference to bind to the class object
  // itself.
  const THtCanvasClass& canvas = qt ? *htcli::StartQtCanvas(&config).PrintCanvasClass()
                                    : static_cast<const THtCanvasClass&>(MetaCanvasClass());
  try {
    const std::unique_ptr<THtDocument> doc = htcli::LoadPagedDocument(args.back(), config, canvas);
    // The cast is unchecked: it holds only while both canvas classes chosen above record pages on
    // a THtMetaCanvas. A new canvas choice has to keep to that.
    auto& meta = static_cast<THtMetaCanvas&>(doc->Surface());
    std::string out = "pages " + std::to_string(meta.PageCount()) + "\n";
    out += std::string("overflow ") + (doc->PageOverflow ? "yes" : "no") + "\n";
    for (int32_t i = 0; i < meta.PageCount(); ++i) {
      const THtPageMeta* p = meta.PageMeta(i);
      out += "page " + std::to_string(i + 1) + " " + MM(p->WidthMM) + "x" + MM(p->HeightMM) + " " +
             OrientationName(p->Orientation) + "\ntext";
      const THtMetaList* l = p->Meta.get();
      // A page without a recorded list skips the loop and still prints its bare "text" line.
      for (int32_t k = 0; l && k < l->Count(); ++k)
        if (auto* t = dynamic_cast<THtMetaTextRec*>(l->GetRec(k))) {
          const std::string s = U8(t->Text());
          // Records of nothing but spaces are left out: "Hello", "  " and "world" print as "text
          // Hello world".
          if (s.find_first_not_of(' ') != std::string::npos) out += " " + s;
        }
      out += "\n";
    }
    // Written in one go at the end, so an Exception on the way leaves no partial listing on
    // standard output.
    htcli::WriteStdout(out);
  } catch (const Exception& e) {
    std::cerr << "paginate: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(doc_preview, "doc-preview", "FILE HPAGES VPAGES [ZOOM] [--column]",
                    "page FILE as paginate does (test canvas) and print the print preview's "
                    "HTML for HPAGES x VPAGES pages a sheet (1x1, 2x1, 1x2, 2x2, 3x2 or 2x3) at "
                    "ZOOM percent (100); --column: sheets in a column") {
  if (args.size() < 3 || args.size() > 5) return 2;
  bool column = false;
  int zoom = 100;
  int pages[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    // atoi gives 0 for text that is no number, and the range check below turns that into a usage
    // error.
    pages[i] = std::atoi(args[size_t(i) + 1].c_str());
    if (pages[i] < 1 || pages[i] > 3) return 2;
  }
  // ZOOM and --column may come in either order. Whatever is not --column is read as the zoom, so a
  // misspelt option becomes 0 and is refused; of two zooms the later one wins.
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--column") {
      column = true;
    } else {
      zoom = std::atoi(args[i].c_str());
      if (zoom < 1 || zoom > 1000) return 2;
    }
  }
  THtEngineConfig config{htcli::EngineBinding()};
  UseTestCanvasClass();
  try {
    const std::unique_ptr<THtDocument> doc =
        htcli::LoadPagedDocument(args[0], config, MetaCanvasClass());
    // The template is made from pages that already exist, since LoadPagedDocument has paged the
    // document by then.
    htcli::WriteStdout(StringToUtf8(
        THtDocument::GeneratePrintPreviewTemplate(doc.get(), zoom, pages[0], pages[1], column)));
  } catch (const Exception& e) {
    std::cerr << "doc-preview: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
