// Inline SVG drawn by the layout engine: a standalone SVG file laid out as the
// only content of a page and painted by the Qt canvas at a given DPI, and the
// element statistics of its root, so outside renderers can be compared with it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/svg/svg_element.h"
#include "layout_documents.h"
#include "platform/qt/qt_canvas.h"
#include "qt_app.h"

namespace {

using namespace ht;

// The markup from its `svg` start tag on (declarations before it dropped),
// as the only content of a margin-less page.
String PageOf(const std::string& Bytes) {
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  String text = DecodeHtmlBytes(Bytes, encoding, codepage);
  size_t at = 0;
  for (;;) {
    at = text.find(u"<svg", at);
    if (at == String::npos) break;
    if (at + 4 < text.size() &&
        (text[at + 4] == u' ' || text[at + 4] == u'>' || text[at + 4] == u'\n' ||
         text[at + 4] == u'\t' || text[at + 4] == u'\r' || text[at + 4] == u'/'))
      break;
    at += 4;
  }
  if (at != String::npos) text.erase(0, at);
  return u"<html><head><style>html,body{margin:0;padding:0}svg{display:block}</style></head>"
         u"<body>" +
         text + u"</body></html>";
}

TSVGElement* FirstRoot(THtDocument& Doc) {
  for (THtNode* n = &Doc; n; n = n->NextNode())
    if (auto* e = dynamic_cast<TSVGElement*>(n)) return e;
  return nullptr;
}

// The SVG file laid out into Doc, and its root; null (said on standard error)
// when the file has none.
TSVGElement* LoadSvg(const std::string& Path, THtEngineConfig& Config,
                     std::unique_ptr<THtDocument>& Doc, const char* Command) {
  htcli::EnsureQtApp();
  const std::string bytes = htcli::ReadFileBytes(Path);
  Config.Start();
  Doc = std::make_unique<THtDocument>(&CanvasFMXClass(), false, &Config);
  Doc->Parse(PageOf(bytes));
  Doc->CalcSize(100000, 100000);
  TSVGElement* root = FirstRoot(*Doc);
  if (!root) std::cerr << Command << ": no svg element in " << Path << "\n";
  return root;
}

// Paints the laid-out document's area W x H CSS pixels at Scale device pixels
// a CSS pixel onto a white Qt bitmap and writes it as PNG.
int PaintPng(THtDocument& Doc, double W, double H, double Scale, const std::string& Out,
             const char* Command) {
  const double w = std::ceil(W * Scale - 1e-6), h = std::ceil(H * Scale - 1e-6);
  if (!(w >= 1) || !(h >= 1) || w * h > double(1 << 28)) {
    std::cerr << Command << ": the drawing is " << w << " x " << h
              << " pixels (at least 1 x 1 and at most 2^28 pixels)\n";
    return 1;
  }
  const int iw = int(w), ih = int(h);
  THtBitmapFMX bmp(iw, ih, false);
  THtCanvasFMX c;
  c.FontCollection = Doc.FontCollection();
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, iw, ih}, nullptr);
  sc.Bitmap = &bmp;
  sc.Scale = float(Scale);
  c.BeginScene(sc);
  c.FillRectangle(c.GetBrush(0xFFFFFFFFu), 0, 0, float(iw), float(ih));
  Doc.Transparent = true;
  Doc.RawPaint(c, sc);
  c.EndScene();
  if (!bmp.Bitmap.save(QString::fromStdString(Out), "PNG")) {
    std::cerr << "cannot write " << Out << "\n";
    return 1;
  }
  return 0;
}

// A DPI argument: 1 to 4800.
bool ReadDpi(const std::string& Text, double& Dpi, const char* Command) {
  char* end = nullptr;
  Dpi = strtod(Text.c_str(), &end);
  if (!end || *end || !(Dpi >= 1) || Dpi > 4800) {
    std::cerr << Command << ": DPI must be a number from 1 to 4800\n";
    return false;
  }
  return true;
}

}  // namespace

HTCLI_NAMED_COMMAND(label_png, "label-png", "FILE WIDTH OUT.png [DPI]",
                    "lay out the HTML file in a view WIDTH CSS pixels wide and paint it with the "
                    "Qt canvas at DPI (default 96) on a white bitmap as high as the document, "
                    "written as PNG: a label page as the printer's resolution draws it") {
  if (args.size() != 3 && args.size() != 4) return 2;
  double dpi = 96;
  if (args.size() == 4 && !ReadDpi(args[3], dpi, "label-png")) return 2;
  const int width = atoi(args[1].c_str());
  if (width < 1 || width > 100000) {
    std::cerr << "label-png: WIDTH must be from 1 to 100000\n";
    return 2;
  }
  try {
    htcli::EnsureQtApp();
    THtEngineConfig config{htcli::EngineBinding()};
    config.Start();
    THtmlEncoding encoding = THtmlEncoding::heDefault;
    uint32_t codepage = 0;
    String text = DecodeHtmlBytes(htcli::ReadFileBytes(args[0]), encoding, codepage);
    THtDocument doc(&CanvasFMXClass(), false, &config);
    doc.Parse(std::move(text), encoding, codepage);
    doc.CalcSize(width, 600);
    return PaintPng(doc, width, std::max(1, doc.DocumentHeight), dpi / 96.0, args[2], "label-png");
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
}

HTCLI_NAMED_COMMAND(svg_render, "svg-render", "FILE OUT.png [DPI]",
                    "draw the SVG file with the layout engine and the Qt canvas on a white "
                    "bitmap of its size at DPI (default 96; 96 is one pixel per CSS pixel) "
                    "and write it as PNG") {
  if (args.size() != 2 && args.size() != 3) return 2;
  double dpi = 96;
  if (args.size() == 3 && !ReadDpi(args[2], dpi, "svg-render")) return 2;
  try {
    THtEngineConfig config{htcli::EngineBinding()};
    std::unique_ptr<THtDocument> doc;
    TSVGElement* root = LoadSvg(args[0], config, doc, "svg-render");
    if (!root) return 1;
    const TRectF box = root->BorderRect();
    return PaintPng(*doc, box.Width(), box.Height(), dpi / 96.0, args[1], "svg-render");
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
}

HTCLI_NAMED_COMMAND(svg_stats, "svg-stats", "FILE",
                    "the size of the SVG file's root as laid out, its user-unit ratios and "
                    "the counts of its primitives, polygons, paths, texts and points") {
  if (args.size() != 1) return 2;
  try {
    THtEngineConfig config{htcli::EngineBinding()};
    std::unique_ptr<THtDocument> doc;
    TSVGElement* root = LoadSvg(args[0], config, doc, "svg-stats");
    if (!root) return 1;
    TSVGStats st;
    root->GetStats(st);
    char line[512];
    std::snprintf(line, sizeof line,
                  "width: %g\nheight: %g\nxratio: %g\nyratio: %g\nprimitives: %d\npolygons: "
                  "%d\npaths: %d\ntexts: %d\npoints: %d\n",
                  double(root->InnerWidth), double(root->InnerHeight), root->VXRatio, root->VYRatio,
                  st.Primitives, st.Polygons, st.Paths, st.Texts, st.Points);
    htcli::WriteStdout(line);
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}
