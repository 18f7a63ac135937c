// The "chart" element of report templates and HTML documents: on its first
// serialisation it writes itself as the SVG drawing of its chart definition (see
// reports/charts/chart_processor.h for the definition).
//
//   <chart width="400" height="300" active="true">
//     <series><s name="Sales" type="bar" x="MONTH" y="AMOUNT"/></series>
//     <rowdata><R MONTH="Jan" AMOUNT="12"/></rowdata>
//   </chart>
//
// A chart inside a "datapacket" is left to the packet's template; a chart without
// "sql" and "rowdata" is written as it stands. An interactive chart
// (active="true") is written as
//   <div class="chart"> MENU <svg ... onresize="THtChartTransformer.Resize(this)">
//   ...<xchart><!--DEFINITION--></xchart></svg></div>
// where DEFINITION is the element's markup renamed to "xchart", with the rows of
// an SQL chart stored in its sql element's "rows" attribute (the SQL text gone),
// so that the chart can be drawn again in place. The definition is written so that
// it cannot end the comment: in attribute values and texts every "-" that follows
// a "-" and every "<", ">", "&" and double quote is a character reference (an XML
// reader reads the values back unchanged); comments inside the definition are left
// out, and so are elements and attributes whose names are no plain XML names.
#pragma once

#include "core/base/string.h"
#include "core/html/html_node.h"

namespace ht {

class THtChartProcessor;

class TChartElement : public THtmlNode {
  HT_NODE_CLASS(TChartElement);

 public:
  // The processor of the current generation (only while CreateChart runs).
  THtChartProcessor* Processor = nullptr;
  bool Processed = false;

  void FastInnerHTML(TFastString& FS) override;
  bool HasCustomWriters() const noexcept override { return true; }
  // Replaces the element by the generated markup (see above).
  virtual void CreateChart();
};

// The stored definition of an interactive chart: Node's markup as described
// above (the text between "<!--" and "-->").
String ChartDefinitionText(const THtNode* Node);

}  // namespace ht
