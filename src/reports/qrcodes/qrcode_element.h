// The "qrcode" element of report templates: writes itself as the SVG drawing of
// the QR code of its code.
//
//   <qrcode code="HELLO WORLD" width="100" ecc="high" color="#FF0000" style="..."/>
//
// width: the svg's width and height (100 when missing); ecc: Low, Medium, Quartile
// or High (any case, "-" ignored; Medium otherwise); color: the dark modules' colour
// (black when missing); style: copied into the svg's style attribute.
#pragma once

#include "core/html/html_node.h"

namespace ht {

class TQRCodeElement : public THtmlNode {
  HT_NODE_CLASS(TQRCodeElement);

 public:
  // The SVG, or the element itself while its code still holds an unfilled
  // template placeholder ("{").
  void FastInnerHTML(TFastString& FS) override;
  bool HasCustomWriters() const noexcept override { return true; }
};

}  // namespace ht
