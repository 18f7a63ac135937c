// The chart types every chart can use (registered in reports/chart_registrations.cpp
// in the order of the chart menu).
//
// THtChartTypePie ("pie", "donut"): one tilted pie of the series' rows, drawn in
// three passes (walls, rims, tops with their labels) so that later parts cover
// earlier ones; optionally with a hole ("donut" = its size in per cent of the
// outer radius); it always shows a legend of its rows.
#pragma once

#include "reports/chart_types.h"

namespace ht {

class THtChartTypePie : public THtChartType {
 public:
  static bool ShowLegend(THtChartProcessor& Chart);
  void Process(THtChartProcessor& Chart, THtXMLNode* Series, THtXMLNode* Data,
               const String& xfield, const String& yfield, const String& stackfield,
               THtSVGWriter& SVG, const TRectF& R) override;
};

}  // namespace ht
