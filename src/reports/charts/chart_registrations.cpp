// The chart types every chart can use, registered when the type registry is first
// used. The order here is the order of the chart menu: pie, donut, bar, vbar,
// line, area, scatter, linescatter, bubble, map.
#include "reports/charts/chart_standard_types.h"
#include "reports/charts/chart_types.h"

namespace ht {

void RegisterStandardChartTypes(THtChartTypeList& List) {
  List.Add(u"pie", ChartTypeClassOf<THtChartTypePie>(), u"Pie");
  List.Add(u"donut", ChartTypeClassOf<THtChartTypePie>(), u"Donut");
  List.Add(u"bar", ChartTypeClassOf<THtChartTypeBar>(), u"Bar");
  List.Add(u"vbar", ChartTypeClassOf<THtChartTypeBar>(), u"Vertical bar");
  List.Add(u"line", ChartTypeClassOf<THtChartTypeLine>(), u"Line");
  List.Add(u"area", ChartTypeClassOf<THtChartTypeLine>(), u"Area");
  List.Add(u"scatter", ChartTypeClassOf<THtChartTypeLine>(), u"Scatter");
  List.Add(u"linescatter", ChartTypeClassOf<THtChartTypeLine>(), u"Line scatter");
  List.Add(u"bubble", ChartTypeClassOf<THtChartTypeLine>(), u"Bubble");
  List.Add(u"map", ChartTypeClassOf<THtChartTypeMap>(), u"Map");
}

}  // namespace ht
