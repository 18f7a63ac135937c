// Printed documents from fuzzed size texts and paged markup: the input's first
// line is a page size text (given to the page rule and, once, straight to the
// page geometry), the rest a page body that may hold running elements,
// footnotes, sections and forced breaks. The document is paged onto a recording
// canvas and its preview template built. No crash, no hang, finite page sizes,
// and paging ends.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_checks.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  if (size > 4000) return 0;
  UseTestCanvasClass();
  THtEngineConfig* config = &FuzzConfig(wx);
  String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  const size_t nl = text.find(u'\n');
  String sizeText = text.substr(0, nl);
  for (Char& c : sizeText)
    if (c == u'{' || c == u'}' || c == u';' || c == u'<') c = u' ';
  const String body = nl == String::npos ? String() : text.substr(nl + 1);
  {
    THtDocument doc(&MetaCanvasClass(), false, config);
    doc.Parse(u"<html><body>x</body></html>");
    doc.GetPageBounds(TCSSOrientation::coDefault, sizeText, 4);
    doc.GetPageBounds(TCSSOrientation::coDefault, u"", 4);
    if (!std::isfinite(doc.PageWidthMM) || !std::isfinite(doc.PageHeightMM)) std::abort();
    doc.ApplyPageSize(sizeText);
    if (!std::isfinite(doc.PageWidthMM) || !std::isfinite(doc.PageHeightMM)) std::abort();
  }
  THtDocument doc(&MetaCanvasClass(), false, config);
  doc.Parse(u"<html><head><style>@page {size: " + sizeText +
            u"}</style></head><body style=\"margin:0;font-size:20px\">" + body + u"</body></html>");
  constexpr int32_t kMaxPages = 400;
  bool stopped = false;
  doc.OnNewPage = [&](THtDocument*, int32_t Page) {
    stopped = Page >= kMaxPages;
    return !stopped;
  };
  doc.GeneratePagesForPrint(0, 0, false, 0);
  if (doc.Surface().PageCount() > kMaxPages) std::abort();
  for (int32_t i = 0; i < doc.Surface().PageCount(); ++i) {
    const THtPage* p = doc.Surface().GetPage(i);
    if (!std::isfinite(p->WidthMM) || !std::isfinite(p->HeightMM)) std::abort();
  }
  if (doc.Body()) CheckTree(doc.Body());
  THtDocument::GeneratePrintPreviewTemplate(&doc, 50, 3, 2, false);
  return 0;
}
