// The chart types every chart can use, registered when the type registry is first
// used. The order here is the order of the chart menu: pie, donut, bar, vbar,
// line, area, scatter, linescatter, bubble, map.
#include "reports/chart_types.h"

namespace ht {

void RegisterStandardChartTypes(THtChartTypeList& List) {
  // The drawing types register here as they are added, in the order above, e.g.
  //   List.Add(u"pie", ChartTypeClassOf<THtChartTypePie>(), u"Pie");
  (void)List;
}

}  // namespace ht
