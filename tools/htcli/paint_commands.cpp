// A page painted by the Qt canvas with the installed fonts into a PNG, so that
// people and outside tools can judge it from a file.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "command.h"
#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"
#include "platform/qt/qt_canvas.h"
#include "qt_app.h"

namespace {

using namespace ht;

// The view width of args[1]: a whole number of pixels from 1 to 1e5.
bool ViewWidth(const char* Command, const htcli::Args& args, int& W) {
  char* end = nullptr;
  const double width = strtod(args[1].c_str(), &end);
  if (!end || *end || !(width >= 1) || width > 1e5) {
    std::cerr << Command << ": WIDTH must be a positive number of pixels up to 100000\n";
    return false;
  }
  W = int(width);
  return true;
}

// The document of the file on canvas class C, laid out W pixels wide; its
// painted height is the document's, at least 1 and at most Cap pixels.
std::unique_ptr<THtDocument> LaidOut(const std::string& Path, const THtCanvasClass& C,
                                     THtEngineConfig& Config, int W, int Cap, int& H) {
  std::unique_ptr<THtDocument> doc = htcli::LoadDocument(Path, Config, C);
  doc->CalcSize(W, 600);
  H = std::clamp(doc->DocumentHeight, 1, Cap);
  return doc;
}

}  // namespace

HTCLI_NAMED_COMMAND(doc_png, "doc-png", "FILE WIDTH OUT.png [HEIGHT]",
                    "lay out FILE in a view WIDTH pixels wide with the Qt canvas and the "
                    "installed fonts, paint it on a white bitmap as high as the document (at "
                    "most 16384 pixels) or HEIGHT pixels high, and write it as PNG") {
  if (args.size() != 3 && args.size() != 4) return 2;
  int w = 0, h = 0, fixedHeight = 0;
  if (!ViewWidth("doc-png", args, w)) return 2;
  if (args.size() == 4) {
    fixedHeight = atoi(args[3].c_str());
    if (fixedHeight < 1 || int64_t(fixedHeight) * w > (int64_t(1) << 26)) {
      std::cerr << "doc-png: HEIGHT must be positive and WIDTH x HEIGHT at most 2^26 pixels\n";
      return 2;
    }
  }
  try {
    htcli::EnsureQtApp();
    THtEngineConfig config{htcli::EngineBinding()};
    const int cap = std::max(1, std::min(16384, int((int64_t(1) << 26) / w)));
    std::unique_ptr<THtDocument> doc = LaidOut(args[0], CanvasFMXClass(), config, w, cap, h);
    if (fixedHeight > 0) h = fixedHeight;
    // The page's own ground where it paints none is white, as a browser shows it
    // (the document's default clears the view to transparent).
    doc->DefaultBackgroundColor = 0xFFFFFFFFu;
    THtBitmapFMX bmp(w, h, false);
    THtCanvasFMX c;
    c.FontCollection = doc->FontCollection();
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, w, h}, nullptr);
    sc.Bitmap = &bmp;
    c.BeginScene(sc);
    c.FillRectangle(c.GetBrush(0xFFFFFFFFu), 0, 0, float(w), float(h));
    doc->RawPaint(c, sc);
    c.EndScene();
    if (!bmp.Bitmap.save(QString::fromStdString(args[2]), "PNG")) {
      std::cerr << "cannot write " << args[2] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}
