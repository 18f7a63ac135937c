// SVG canvas commands: a recorded scene or an HTML file's printed pages written
// as SVG, so that xmllint and rsvg-convert can judge them from files.
#include <iostream>

#include "command.h"
#include "core/base/string.h"
#include "core/html/html_parser.h"
#include "imaging/image_converter.h"
#include "platform/qt/qt_print.h"
#include "platform/qt/qt_svg_canvas.h"
#include "qt_app.h"
#include "record_script.h"

namespace {

// Plays every recorded page (an unpaged recording: one A4 page) into the SVG
// canvas, one scene a page.
void PlayToSVG(ht::THtMetaCanvas& m, ht::THtSVGCanvas& svg) {
  // The SVG page size is set once: 210 x 297 mm is A4, about 794 x 1123 px at 96 dpi, and a paged
  // recording supplies the size of its first page. NewPage below is given only an orientation.
  if (!m.Paged()) {
    svg.BeginPaging(210, 297, 96, ht::TCSSOrientation::coPortrait);
  } else {
    svg.BeginPaging(m.PageMeta(0)->WidthMM, m.PageMeta(0)->HeightMM, 96,
                    ht::TCSSOrientation::coPortrait);
  }
  const int32_t n = m.Paged() ? m.PageCount() : 1;
  for (int32_t i = 0; i < n; ++i) {
    // BeginPaging has already opened the first page, so a new one is needed only from the second
    // on.
    if (i > 0) svg.NewPage(ht::TCSSOrientation::coPortrait);
    const ht::THtPage* page = svg.GetPage(i);
    ht::THtCanvasScene s;
    // The scene takes its size from the SVG page, not from the recorded one, and gets no painter,
    // since this canvas produces text.
    s.Init({0, 0, page->WidthPx, page->HeightPx}, nullptr);
    svg.BeginScene(s);
    const ht::THtMetaList* list = m.Paged() ? m.PageMeta(i)->Meta.get() : m.Meta();
    // A page without a list stays blank but still exists, so page numbers match those of the
    // recording.
    if (list) list->Play(svg, 1);
    svg.EndScene();
  }
  svg.EndPaging();
}

}  // namespace

HTCLI_NAMED_COMMAND(svg_canvas, "svg-canvas", "SCRIPT [PAGE]",
                    "record the canvas calls of SCRIPT (the language of record-dump) with the Qt "
                    "canvas's fonts, play them into the SVG canvas and print page PAGE (from 1; "
                    "an unpaged script gives one A4 page) as an SVG document") {
  if (args.size() != 1 && args.size() != 2) return 2;
  try {
    htcli::EnsureQtApp();
    auto fonts = ht::CanvasFMXClass().CreateFontCollection();
    ht::THtMetaCanvasFMX m;
    m.FontCollection = fonts.get();
    htcli::RunRecordScript(htcli::ReadFileBytes(args[0]), m, *fonts);
    // Shares the font collection the script was recorded with, so playing uses the same fonts.
    // Declared first, the collection outlives both canvases.
    ht::THtSVGCanvasFMX svg;
    svg.FontCollection = fonts.get();
    PlayToSVG(m, svg);
    // The number can be checked only after playing, when the page count is known. An unpaged
    // script has just page 1.
    const int page = args.size() == 2 ? std::stoi(args[1]) : 1;
    if (page < 1 || page > svg.PageCount()) {
      std::cerr << "no page " << page << "\n";
      return 1;
    }
    const auto* p = static_cast<ht::THtPageSVG*>(svg.GetPage(page - 1));
    // A page alone: its text classes go into a style element of its own.
    ht::String text = p->SVG;
    // The first ">" closes the opening tag, so the style element becomes the first child of the
    // root: "<svg ...><g/>" turns into "<svg ...><style>...</style><g/>". text is a copy, so the
    // canvas's page stays unchanged.
    text.insert(text.find(u'>') + 1, u"<style>" + svg.Style() + u"</style>");
    htcli::WriteStdout(ht::StringToUtf8(text) + "\n");
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(html_to_svg, "html-to-svg", "FILE [STYLE]",
                    "lay FILE (HTML) out in pages of its @page rule (else A4) on the SVG canvas "
                    "measuring with the Qt fonts and print the image converter's HTMLtoSVG "
                    "text: the style sheets (STYLE, the text classes), then one "
                    "<div class=\"part\"> per page holding its SVG document") {
  if (args.size() != 1 && args.size() != 2) return 2;
  try {
    htcli::EnsureQtApp();
    // The converter below is handed no canvas or fonts, so the Qt canvas has to be installed
    // before it runs.
    ht::InstallQtCanvas();
    ht::THtmlEncoding encoding = ht::THtmlEncoding::heDefault;
    uint32_t codepage = 0;
    const ht::String html = ht::DecodeHtmlBytes(htcli::ReadFileBytes(args[0]), encoding, codepage);
    // The style sheet is read as UTF-8, while the HTML goes through DecodeHtmlBytes for its
    // encoding. Without STYLE an empty string is passed.
    const ht::String style =
        args.size() == 2 ? ht::Utf8ToString(htcli::ReadFileBytes(args[1])) : ht::String();
    ht::THtImageConverter conv;
    htcli::WriteStdout(ht::StringToUtf8(conv.HTMLtoSVG(html, style, 0, 0, true)) + "\n");
  } catch (const std::exception& ex) {
    std::cerr << "html-to-svg: " << ex.what() << "\n";
    return 1;
  }
  return 0;
}
