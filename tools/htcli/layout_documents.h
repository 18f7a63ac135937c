// Documents of the layout commands, loaded from files.
#pragma once

#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/html/html_parser.h"
#include "layout/element.h"
#include "layout/engine_config.h"
#include "reports/report_elements.h"

namespace htcli {

// A document of the configuration on Canvas (the test canvas by default),
// parsed from the file's bytes the way a document loads them; Reports: its
// report elements (barcode, qrcode) written as their SVG first, as a report
// template prints.
inline std::unique_ptr<ht::THtDocument> LoadDocument(
    const std::string& Path, ht::THtEngineConfig& Config,
    const ht::THtCanvasClass& Canvas = ht::TestCanvasClass(), bool Reports = false) {
  const std::string bytes = ReadFileBytes(Path);
  ht::THtmlEncoding encoding = ht::THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  ht::String text = ht::DecodeHtmlBytes(bytes, encoding, codepage);
  if (Reports) text = ht::ReportElementsToHtml(text);
  Config.Start();
  auto doc = std::make_unique<ht::THtDocument>(&Canvas, false, &Config);
  doc->Parse(std::move(text), encoding, codepage);
  return doc;
}

}  // namespace htcli
