// Printed documents from files: the pages a document breaks into.
#include <cstdio>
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

// Breaks a file into pages and reports the result as text. The command picks a canvas class, has
// the document loaded and paged on it, then walks the record list kept for each page and picks out
// the text records. The report grows in one string that is written after the last page, so a
// caught Exception leaves only a message on stderr and no half report on stdout.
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

}  // namespace

HTCLI_NAMED_COMMAND(paginate, "paginate", "[--qt] FILE",
                    "break FILE into printed pages with its @page rule (test canvas; --qt: the "
                    "Qt canvas and installed fonts); \"pages N\", \"overflow yes|no\", then per "
                    "page \"page I WIDTHxHEIGHT ORIENTATION\" (millimetres) and \"text ...\": the "
                    "texts recorded on it, in order") {
  // The flag counts only as the first argument, and the size test then wants exactly one more, so
  // "FILE --qt" is a usage error (2).
  const bool qt = !args.empty() && args[0] == "--qt";
  if (args.size() != (qt ? 2u : 1u)) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  if (!qt) UseTestCanvasClass();
  const THtCanvasClass& canvas = qt ? *htcli::StartQtCanvas(&config).PrintCanvasClass()
                                    : static_cast<const THtCanvasClass&>(MetaCanvasClass());
  try {
    const std::unique_ptr<THtDocument> doc = htcli::LoadPagedDocument(args.back(), config, canvas);
    // The cast is unchecked: the page counts and records below rely on both canvas classes giving
    // the document a THtMetaCanvas as its surface.
    auto& meta = static_cast<THtMetaCanvas&>(doc->Surface());
    std::string out = "pages " + std::to_string(meta.PageCount()) + "\n";
    out += std::string("overflow ") + (doc->PageOverflow ? "yes" : "no") + "\n";
    for (int32_t i = 0; i < meta.PageCount(); ++i) {
      const THtPageMeta* p = meta.PageMeta(i);
      out += "page " + std::to_string(i + 1) + " " + MM(p->WidthMM) + "x" + MM(p->HeightMM) + " " +
             OrientationName(p->Orientation) + "\ntext";
      // A page may have no record list; the loop then ends at once and the page shows a bare
      // "text" line.
      const THtMetaList* l = p->Meta.get();
      for (int32_t k = 0; l && k < l->Count(); ++k)
        if (auto* t = dynamic_cast<THtMetaTextRec*>(l->GetRec(k))) {
          const std::string s = U8(t->Text);
          // Texts that are empty or hold only spaces are left out.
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
