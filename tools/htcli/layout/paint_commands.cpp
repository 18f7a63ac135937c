// A page painted by the Qt canvas with the installed fonts into a PNG, so that
// people and outside tools can judge it from a file.
#include <QFontInfo>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "command.h"
#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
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

namespace {

// Takes a leading "--canvas qt|cairo" off Args; false (and a message) for another canvas.
bool TakeCanvasOption(const char* Command, htcli::Args& Args, bool& Cairo) {
  if (Args.size() < 2 || Args[0] != "--canvas") return true;
  if (Args[1] != "qt" && Args[1] != "cairo") {
    std::cerr << Command << ": --canvas takes qt or cairo\n";
    return false;
  }
  Cairo = Args[1] == "cairo";
  Args.erase(Args.begin(), Args.begin() + 2);
  return true;
}

// Paints the laid-out document on a white W x H picture with the Cairo canvas and
// writes it as PNG; false when the file cannot be written.
bool PaintCairoPng(THtDocument& Doc, int W, int H, const std::string& Out) {
  THtCanvasCairo c;
  c.FontCollection = Doc.FontCollection();
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, W, H}, nullptr);
  c.BeginScene(sc);
  c.FillRectangle(c.GetBrush(0xFFFFFFFFu), 0, 0, float(W), float(H));
  Doc.RawPaint(c, sc);
  c.EndScene();
  return cairo_surface_write_to_png(c.Surface(), Out.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Takes "--select ID1 ID2" out of Args wherever it stands; false when the ids are missing.
bool TakeSelectOption(htcli::Args& Args, std::string& From, std::string& To) {
  for (size_t i = 0; i < Args.size(); ++i) {
    if (Args[i] != "--select") continue;
    if (i + 2 >= Args.size()) return false;
    From = Args[i + 1];
    To = Args[i + 2];
    Args.erase(Args.begin() + long(i), Args.begin() + long(i) + 3);
    return true;
  }
  return true;
}

}  // namespace

HTCLI_NAMED_COMMAND(doc_png, "doc-png",
                    "[--canvas qt|cairo] FILE WIDTH OUT.png [HEIGHT] [--select ID1 ID2]",
                    "lay out FILE in a view WIDTH pixels wide with the Qt canvas (--canvas "
                    "cairo: the Cairo canvas) and the installed fonts, paint it on a white "
                    "bitmap as high as the document (at most 16384 pixels) or HEIGHT pixels "
                    "high, and write it as PNG (--select: with the text from the element ID1 "
                    "to the element ID2 selected, drawn as the blended selection)") {
  bool cairo = false;
  htcli::Args rest(args);
  std::string selectFrom, selectTo;
  if (!TakeSelectOption(rest, selectFrom, selectTo)) return 2;
  if (!TakeCanvasOption("doc-png", rest, cairo)) return 2;
  if (rest.size() != 3 && rest.size() != 4) return 2;
  int w = 0, h = 0, fixedHeight = 0;
  if (!ViewWidth("doc-png", rest, w)) return 2;
  if (rest.size() == 4) {
    fixedHeight = atoi(rest[3].c_str());
    if (fixedHeight < 1 || int64_t(fixedHeight) * w > (int64_t(1) << 26)) {
      std::cerr << "doc-png: HEIGHT must be positive and WIDTH x HEIGHT at most 2^26 pixels\n";
      return 2;
    }
  }
  try {
    if (!cairo) htcli::EnsureQtApp();
    THtEngineConfig config{htcli::EngineBinding()};
    const int cap = std::max(1, std::min(16384, int((int64_t(1) << 26) / w)));
    const THtCanvasClass& canvasClass =
        cairo ? static_cast<const THtCanvasClass&>(CairoCanvasClass()) : CanvasFMXClass();
    std::unique_ptr<THtDocument> doc = LaidOut(rest[0], canvasClass, config, w, cap, h);
    if (fixedHeight > 0) h = fixedHeight;
    // The page's own ground where it paints none is white, as a browser shows it
    // (the document's default clears the view to transparent).
    doc->DefaultBackgroundColor = 0xFFFFFFFFu;
    if (!selectFrom.empty() && !htcli::SelectBetween(*doc, selectFrom, selectTo)) {
      std::cerr << "doc-png: --select needs the ids of two elements with text\n";
      return 1;
    }
    if (cairo && !selectFrom.empty()) {
      std::cerr << "doc-png: --select paints with the Qt canvas only\n";
      return 2;
    }
    if (cairo) {
      if (!PaintCairoPng(*doc, w, h, rest[2])) {
        std::cerr << "cannot write " << rest[2] << "\n";
        return 1;
      }
      return 0;
    }
    THtBitmapFMX bmp(w, h, false);
    if (!selectFrom.empty()) {
      // The blended selection is drawn over the tree by the document's own paint,
      // as a view paints it on screen.
      bmp.Bitmap.fill(Qt::white);
      QPainter painter(&bmp.Bitmap);
      doc->Draw(&painter, TRect{0, 0, w, h});
    } else {
      THtCanvasFMX c;
      c.FontCollection = doc->FontCollection();
      THtCanvasScene sc;
      sc.Init(TRect{0, 0, w, h}, nullptr);
      sc.Bitmap = &bmp;
      c.BeginScene(sc);
      c.FillRectangle(c.GetBrush(0xFFFFFFFFu), 0, 0, float(w), float(h));
      doc->RawPaint(c, sc);
      c.EndScene();
    }
    if (!bmp.Bitmap.save(QString::fromStdString(rest[2]), "PNG")) {
      std::cerr << "cannot write " << rest[2] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

namespace {

// A font of a command's "[--canvas qt|cairo] FAMILY PX ..." on its canvas.
struct TCommandFont {
  const THtCanvasClass* Class = nullptr;
  std::unique_ptr<THtFontCollection> Fonts;
  std::unique_ptr<THtFont> Font;
};

// Takes the canvas option off Args and makes the font of the FAMILY and PX that lead the
// Count arguments left; false (with a message for a bad size) when they do not.
bool TakeCommandFont(const char* Command, htcli::Args& Args, size_t Count, TCommandFont& F) {
  bool cairo = false;
  if (!TakeCanvasOption(Command, Args, cairo) || Args.size() != Count) return false;
  char* end = nullptr;
  const double px = strtod(Args[1].c_str(), &end);
  if (!end || *end || !(px > 0) || px > 1000) {
    std::cerr << Command << ": PX must be a positive number of pixels up to 1000\n";
    return false;
  }
  if (!cairo) htcli::EnsureQtApp();
  F.Class = cairo ? static_cast<const THtCanvasClass*>(&CairoCanvasClass()) : &CanvasFMXClass();
  F.Fonts = F.Class->CreateFontCollection();
  F.Font = F.Class->CreateFont(F.Fonts.get(), Utf8ToString(Args[0]), float(px), THtFontStyles());
  return true;
}

}  // namespace

HTCLI_NAMED_COMMAND(text_width, "text-width", "[--canvas qt|cairo] FAMILY PX TEXT",
                    "measure TEXT (UTF-8) in the font FAMILY PX pixels high with the Qt canvas "
                    "(--canvas cairo: the Cairo canvas) and the installed fonts; prints its "
                    "advance width and the font's ascent and descent (\"W ASCENT DESCENT\")") {
  htcli::Args rest(args);
  TCommandFont font;
  if (!TakeCommandFont("text-width", rest, 3, font)) return 2;
  const float w =
      font.Class->MeasureString(Utf8ToString(rest[2]), font.Font.get(), THtTextStyle(), 1, 1, -1);
  char line[96];
  snprintf(line, sizeof line, "%.3f %.3f %.3f\n", double(w), double(font.Font->Ascent),
           double(font.Font->Descent));
  std::cout << line;
  return 0;
}

HTCLI_NAMED_COMMAND(font_face, "font-face", "[--canvas qt|cairo] FAMILY PX",
                    "the face the Qt canvas (--canvas cairo: the Cairo canvas) draws the font "
                    "FAMILY PX pixels high with: prints the face's family, its weight and "
                    "\"italic\" or \"upright\" (\"FAMILY|WEIGHT|STYLE\")") {
  htcli::Args rest(args);
  TCommandFont font;
  if (!TakeCommandFont("font-face", rest, 2, font)) return 2;
  std::string family;
  int weight = 0;
  bool italic = false;
  if (auto* f = dynamic_cast<THtFontCairo*>(font.Font.get()); f && f->PangoFontObject()) {
    PangoFontDescription* d = pango_font_describe(f->PangoFontObject());
    family = pango_font_description_get_family(d);
    weight = int(pango_font_description_get_weight(d));
    italic = pango_font_description_get_style(d) != PANGO_STYLE_NORMAL;
    pango_font_description_free(d);
  } else if (auto* q = dynamic_cast<THtFontFMX*>(font.Font.get())) {
    const QFontInfo info(q->Font);
    family = info.family().toStdString();
    weight = info.weight();
    italic = info.italic();
  }
  std::cout << family << "|" << weight << "|" << (italic ? "italic" : "upright") << "\n";
  return family.empty() ? 1 : 0;
}
