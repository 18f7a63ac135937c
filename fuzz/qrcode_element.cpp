// Any code, width, ecc, colour and style through the QR code encoder and the qrcode
// element: either an SVG of a valid symbol or one of the documented exceptions.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/exception.h"
#include "core/html/html_node.h"
#include "reports/qrcodes/qrcode.h"
#include "reports/qrcodes/qrcode_element.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The rest: code, width, ecc, color and style, separated by line feeds.
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  String parts[5];
  for (String& p : parts) {
    const size_t nl = rest.find('\n');
    p = Utf8ToString(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  try {
    const int32_t mask = int32_t(data[0] % 9) - 1;
    IQrCode q = TQrCode::EncodeSegments(TQrSegment::MakeSegments(parts[0]),
                                        TQRCodeEcc(data[0] / 9 % 4), 1, 40, mask, data[0] & 128);
    if (q->GetSize() != q->GetVersion() * 4 + 17) std::abort();
    if (mask >= 0 && q->GetMask() != mask) std::abort();
    // The finder corners are always dark.
    if (!q->GetModule(0, 0) || !q->GetModule(q->GetSize() - 1, 0) ||
        !q->GetModule(0, q->GetSize() - 1))
      std::abort();
  } catch (const Exception&) {
  }
  TQRCodeElement e;
  e.SetTag(u"qrcode");
  e.SetAttr(u"code", parts[0]);
  e.SetAttr(u"width", parts[1]);
  e.SetAttr(u"ecc", parts[2]);
  e.SetAttr(u"color", parts[3]);
  e.SetAttr(u"style", parts[4]);
  try {
    const String html = e.OuterHTML();
    if (parts[0].find(u'{') == String::npos && !html.starts_with(u"<svg ")) std::abort();
  } catch (const Exception&) {
  }
  return 0;
}
