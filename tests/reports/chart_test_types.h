// Chart types for the chart engine's tests: they record how the processor drives
// them and draw axes, labels and a legend through the processor's services.
#pragma once

#include <vector>

#include "canvas/svg_writer.h"
#include "core/xml_json/xml_node.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_types.h"

namespace charttest {

struct TCall {
  int32_t SeriesIndex;
  ht::String Name;
  ht::String Stack;
};

inline std::vector<TCall>& Calls() {
  static std::vector<TCall> calls;
  return calls;
}

// A cartesian test type. With axes="true" on the series it lays out a plot in R
// (left 50, top 20, right and bottom margins 20 and 40), draws the axes of the
// value range with one category per row, the labels and one circle per value.
class TTestChart : public ht::THtChartType {
 public:
  void Process(ht::THtChartProcessor& C, ht::THtXMLNode* S, ht::THtXMLNode* Data,
               const ht::String& xfield, const ht::String& yfield, const ht::String& stackfield,
               ht::THtSVGWriter& SVG, const ht::TRectF& R) override {
    (void)Data;
    Calls().push_back({C.SeriesIndex, S->GetAttribute(u"name"), stackfield});
    if (S->GetAttribute(u"axes") != u"true") return;
    const int32_t n = std::max(1, C.RowCount());
    float top, bottom, step;
    C.GetYScale(S, top, bottom, step);
    if (C.SeriesIndex == 0)
      C.AxesRect = ht::TRectF{R.Left + 50, R.Top + 20, R.Right - 20, R.Bottom - 40};
    const ht::TRectF& A = C.AxesRect;
    const float yscale = A.Height() / (top - bottom);
    const float xstep = A.Width() / float(n);
    const bool vertical = S->GetAttribute(u"vertical") != u"false";
    const float dx = S->HasAttribute(u"dx") ? float(S->GetAttrI(u"dx")) : 0.0f;
    if (C.SeriesIndex == 0) {
      C.DrawAxes(vertical, xstep, 1, step, yscale, dx, 0, 0, top, bottom, C.RowCount(), false,
                 false, false, false, S->GetAttribute(u"log") == u"true", SVG);
      for (int32_t i = 0; i < C.RowCount(); ++i)
        C.DrawXLabel(SVG, vertical, i, xstep, 1, dx, A.Left + float(i) * xstep, 1,
                     C.GetRowText(i, xfield),
                     u"x=\"" + ht::IntToStr(int32_t(A.Left) - 5) + u"\" text-anchor=\"end\"");
    }
    for (int32_t i = 0; i < C.RowCount(); ++i) {
      const double v = C.GetRowValue(i, yfield);
      SVG.Circle(A.Left + (float(i) + 0.5f) * xstep, A.Bottom - float(v - bottom) * yscale, 3,
                 C.SeriesColor(C.SeriesIndex), 0, 0);
    }
  }
};

// A test type that always wants a legend and draws it per row, as a pie does.
class TTestLegendChart : public TTestChart {
 public:
  static bool ShowLegend(ht::THtChartProcessor&) { return true; }
  void Process(ht::THtChartProcessor& C, ht::THtXMLNode* S, ht::THtXMLNode* Data,
               const ht::String& xfield, const ht::String& yfield, const ht::String& stackfield,
               ht::THtSVGWriter& SVG, const ht::TRectF& R) override {
    TTestChart::Process(C, S, Data, xfield, yfield, stackfield, SVG, R);
    if (C.Legend.Visible) SVG.s(C.GenerateLegend(S, nullptr, nullptr));
  }
};

inline void RegisterTestTypes() {
  ht::RegisterChartType(u"TestChart", ht::ChartTypeClassOf<TTestChart>(), u"Test chart");
  ht::RegisterChartType(u"testlegend", ht::ChartTypeClassOf<TTestLegendChart>(), u"");
}

}  // namespace charttest
