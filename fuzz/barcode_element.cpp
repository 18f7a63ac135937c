// Any code, type, height and width through the barcode encoders and the barcode
// element: either an SVG or one of the documented exceptions, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/exception.h"
#include "core/html/html_node.h"
#include "reports/barcodes/barcode.h"
#include "reports/barcodes/barcode_element.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const TBarcodeKind kind = TBarcodeKind(data[0] % BarcodeKindCount);
  const bool noCheck = data[1] & 1;
  // The rest: code, type, height and width, separated by line feeds.
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  String parts[4];
  for (String& p : parts) {
    const size_t nl = rest.find('\n');
    p = Utf8ToString(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  TBarCode bc;
  if (noCheck) bc.CheckSum = TBarcodeChecksum::bsNone;
  try {
    const String svg = bc.AsSVG(kind, parts[0], 0, 0, 20, parts[3]);
    if (!svg.starts_with(u"<svg ") || !svg.ends_with(u"</svg>")) std::abort();
  } catch (const Exception&) {
  }
  TBarcodeElement e;
  e.SetTag(u"barcode");
  e.SetAttr(u"code", parts[0]);
  e.SetAttr(u"type", parts[1]);
  e.SetAttr(u"height", parts[2]);
  e.SetAttr(u"width", parts[3]);
  try {
    const String html = e.OuterHTML();
    if (parts[0].find(u'{') == String::npos && !html.starts_with(u"<svg ")) std::abort();
  } catch (const Exception&) {
  }
  return 0;
}
