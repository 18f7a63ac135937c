/*
 * Writes the element as an SVG barcode after two early exits: a code still holding "{" is written
 * as ordinary markup, and an empty one yields nothing where the root node asks for that.
 */
#include "reports/barcodes/barcode_element.h"

#include "core/base/fast_string.h"
#include "reports/barcodes/barcode.h"

namespace ht {

HT_NODE_CLASS_IMPL(TBarcodeElement, THtmlNode)

void TBarcodeElement::FastInnerHTML(TFastString& FS) {
  const String code = GetAttribute(u"code");
  if (code.find(u'{') != String::npos) {
    THtmlNode::FastInnerHTML(FS);
    return;
  }
  // A root that is no IBarcodeHost lets the empty code go on to AsSVG.
  if (code.empty())
    if (auto* host = dynamic_cast<const IBarcodeHost*>(Root());
        host && host->DrawsNothingForEmptyBarcodes())
      return;
  TBarCode bc;
  int32_t height = 0;
  if (!GetAttribute(u"height").empty()) height = GetAttrI(u"height");
  if (height == 0) height = 20;
  const TBarcodeKind kind = BarcodeKindFromType(GetAttribute(u"type"), code);
  FS.Add(bc.AsSVG(kind, code, 0, 0, height, GetAttribute(u"width")));
}

}  // namespace ht
