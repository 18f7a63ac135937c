#include "reports/report_elements.h"

#include <mutex>

#include "core/html/html_node.h"
#include "reports/barcode_element.h"
#include "reports/qrcode_element.h"

namespace ht {

namespace {

TElementClasses& Table() {
  static TElementClasses table;
  return table;
}

std::once_flag registered;

void RegisterElements() {
  Table().Add(StringView(), &THtmlNode::StaticClass());
  Table().Add(u"barcode", &TBarcodeElement::StaticClass());
  Table().Add(u"qrcode", &TQRCodeElement::StaticClass());
}

}  // namespace

void RegisterReportElementClass(StringView Name, THtNodeClass ElementClass) {
  std::call_once(registered, RegisterElements);
  Table().Add(AsciiLower(Name), ElementClass);
}

const TElementClasses& ReportElementClasses() {
  std::call_once(registered, RegisterElements);
  return Table();
}

}  // namespace ht
