// The "barcode" element of report templates: writes itself as the SVG drawing of
// its code.
//
//   <barcode code="4600000000006" type="auto" height="20" width="100%"/>
//
// type: a TBarcodeKind name without "bk" (any case, "-" ignored) or "auto"; Code
// 128 A otherwise. height: bar height, 20 when missing or 0. width: copied into the
// svg's width attribute, the module width when missing.
#pragma once

#include "core/html/html_node.h"

namespace ht {

// What a barcode asks of the document it is written in (the report document).
class IBarcodeHost {
 public:
  // A barcode without a code draws no symbol instead of raising "Invalid barcode: ".
  virtual bool DrawsNothingForEmptyBarcodes() const = 0;

 protected:
  ~IBarcodeHost() = default;
};

class TBarcodeElement : public THtmlNode {
  HT_NODE_CLASS(TBarcodeElement);

 public:
  // The SVG, or the element itself while its code still holds an unfilled
  // template placeholder ("{"), or nothing for an empty code where the host says
  // so; any other code the symbol cannot carry raises EBarcodeException.
  void FastInnerHTML(TFastString& FS) override;
  bool HasCustomWriters() const noexcept override { return true; }
};

}  // namespace ht
