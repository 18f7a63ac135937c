/*
 * Each write reads the attributes afresh and turns them into a temporary QR symbol, whose SVG goes
 * straight into the output buffer; the element itself keeps nothing between writes.
 */
#include "reports/qrcodes/qrcode_element.h"

#include "core/base/fast_string.h"
#include "core/html/html_colors.h"
#include "reports/qrcodes/qrcode.h"

namespace ht {

HT_NODE_CLASS_IMPL(TQRCodeElement, THtmlNode)

void TQRCodeElement::FastInnerHTML(TFastString& FS) {
  const String code = GetAttribute(u"code");
  if (code.find(u'{') != String::npos) {
    THtmlNode::FastInnerHTML(FS);
    return;
  }
  int32_t width = 100;
  if (!GetAttribute(u"width").empty()) width = GetAttrI(u"width");
  TQRCodeEcc level = TQRCodeEcc::eccMedium;
  const String ecc = GetAttribute(u"ecc");
  int32_t v;
  // v has no initial value, so it is read only when the lookup succeeds; otherwise medium stays.
  if (!ecc.empty() && StrToEnumValue<TQRCodeEcc>(u"ecc", ecc, v)) level = TQRCodeEcc(v);
  uint32_t color = 0xFF000000;
  const String colorText = GetAttribute(u"color");
  if (!colorText.empty()) color = HTMLColorToAlphaColor(colorText);
  IQrCode symbol = TQrCode::EncodeText(code, level);
  FS.Add(symbol->ToSvgString(1, width, StringView(), GetAttribute(u"style"), color));
}

}  // namespace ht
