#include "reports/report_elements.h"

#include <mutex>

#include "core/html/html_node.h"
#include "reports/barcode_element.h"
#include "reports/datapacket.h"
#include "reports/qrcode_element.h"

namespace ht {

// The chart element's class (chart_element.cpp; declared here so that the
// registry does not depend on the chart engine's headers).
const THtNodeClassInfo& ChartElementClass();

namespace {

TElementClasses& Table() {
  static TElementClasses table;
  return table;
}

std::once_flag registered;

// A template root whose tags get the table's classes.
class TReportRoot : public THtmlNode {
  HT_NODE_CLASS(TReportRoot);

 public:
  THtNodeClass GetElementClass(StringView Tag, THtNode*) override {
    return ReportElementClasses().GetElementClass(Tag);
  }
};
HT_NODE_CLASS_IMPL(TReportRoot, THtmlNode)

void RegisterElements() {
  Table().Add(StringView(), &THtmlNode::StaticClass());
  Table().Add(u"barcode", &TBarcodeElement::StaticClass());
  Table().Add(u"chart", &ChartElementClass());
  Table().Add(u"datapacket", &TDatapacketElement::StaticClass());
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

String ReportElementsToHtml(StringView Template) {
  TReportRoot root;
  root.Parse(String(Template));
  return root.InnerHTML();
}

}  // namespace ht
