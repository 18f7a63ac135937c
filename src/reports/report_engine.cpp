// The report engine's start-up, above every part of the library it gathers: the
// standard report elements entered in the element table (report_elements.h), and the
// engine registered with the script library (InitReportEngine, report_document.h):
// "runhtreport", HSBtoRGBColor, the report document's class and the chart
// transformer's.
#include <mutex>

#include "core/base/colors.h"
#include "core/html/html_node.h"
#include "reports/barcodes/barcode_element.h"
#include "reports/charts/chart_transformer.h"
#include "reports/datapackets/datapacket.h"
#include "reports/qrcodes/qrcode_element.h"
#include "reports/document/report_adapter.h"
#include "reports/document/report_document.h"
#include "reports/document/report_elements.h"
#include "script/script_host.h"
#include "script/script_parser.h"

namespace ht {

namespace {

String RunHtReport(const String& Report, const String& Params) {
  auto doc = THtReportDocument::CreatefromString(Report);
  if (!Params.empty()) {
    auto p = THtXMLNode::Create(Params);
    doc->ReportContext->Assign(p.get());
  }
  return doc->Render();
}

}  // namespace

void RegisterStandardReportElements(TElementClasses& Table) {
  Table.Add(StringView(), &THtmlNode::StaticClass());
  Table.Add(u"barcode", &TBarcodeElement::StaticClass());
  Table.Add(u"datapacket", &TDatapacketElement::StaticClass());
  Table.Add(u"qrcode", &TQRCodeElement::StaticClass());
}

void InitReportEngine() {
  static std::once_flag once;
  std::call_once(once, [] {
    ReportElementClasses();
    RegisterReportAdapters();
    THtScriptGlobal* g = GetScriptGlobal();
    try {
      if (!g->FindFunction(u"runhtreport"))
        RegisterFunc(*g, u"runhtreport(Report, Params: string): string", RunHtReport);
      if (!g->FindFunction(u"HSBtoRGBColor"))
        RegisterFunc(*g, u"HSBtoRGBColor(Hue, Saturation, Brightness: double): cardinal",
                     [](double h, double s, double b) { return HSBtoRGBColor(h, s, b); });
      RegisterClass<THtReportDocument>(*g, u"Create()", [] { return new THtReportDocument(); });
      RegisterChartTransformer(*g);
    } catch (const Exception&) {
      // A failed registration leaves the rest of the engine working.
    }
  });
}

}  // namespace ht
