// The chart types every chart can use (registered in reports/charts/chart_registrations.cpp
// in the order of the chart menu).
//
// THtChartTypePie ("pie", "donut"): one tilted pie of the series' rows, drawn in
// three passes (walls, rims, tops with their labels) so that later parts cover
// earlier ones; optionally with a hole ("donut" = its size in per cent of the
// outer radius); it always shows a legend of its rows.
//
// THtChartTypeBar ("bar" horizontal, "vbar" columns): plain series (one bar per
// row), stacks of a row field or of the series' fields ("*"), side by side
// stacks and box plots, with optional pseudo-3D faces, gradients, error bars and
// value marks.
//
// THtChartTypeLine ("line", "area", "scatter", "linescatter", "bubble"): points
// over a category or numeric x axis, joined by a line, filled down to the zero
// line, as dots, or as circles whose area follows the series' z value; stacked
// series give one line per stack value.
//
// THtChartTypeMap ("map"): a choropleth. The series carries its drawing as a
// child element "map" of SVG shapes (regions with an id); every row names a
// region (by its id when the x field is "id", else by the region attribute of the
// x field's lower-case name) and gives a value, sorted into one of ten classes of
// the value range (decades with logarithmic="true"); a <style> of "#id {fill:}"
// rules colours the regions, and the type draws its own legend of the ten ranges.
#pragma once

#include <vector>

#include "core/base/string.h"
#include "reports/charts/chart_types.h"

namespace ht {

class THtChartTypePie : public THtChartType {
 public:
  static bool ShowLegend(THtChartProcessor& Chart);
  void Process(THtChartProcessor& Chart, THtXMLNode* Series, THtXMLNode* Data,
               const String& xfield, const String& yfield, const String& stackfield,
               THtSVGWriter& SVG, const TRectF& R) override;
};

class THtChartTypeBar : public THtChartType {
 public:
  void Process(THtChartProcessor& Chart, THtXMLNode* Series, THtXMLNode* Data,
               const String& xfield, const String& yfield, const String& stackfield,
               THtSVGWriter& SVG, const TRectF& R) override;
  virtual void DrawErrorBar(float X, float Y, float E);
  virtual void DrawBoxPlot(int32_t Index, float X, float Left, float Right, float Bottom,
                           uint32_t Color, const String& Id);
  virtual void DrawBar(float X, float Y, float V0, float V1, uint32_t Color, uint32_t Color2,
                       const String& Title, const String& Id, bool ShowMark);

  float ValueToPos(float v) const { return (v - ybottom) * yscale; }
  float ValueToLength(float v) const { return v * yscale; }

  String Defs;
  String q1field, q2field, q3field, qminfield, qmaxfield;
  String pathstyle;
  float xstep = 1, xscale = 1, ystep = 1, yscale = 1, ytop = 0, ybottom = 0, y3d = 0, bmargin = 0;
  int32_t percent3d = 15;
  bool ShowValue = false, Vertical = false, BoxPlot = false, SidebySide = false;
  THtSVGWriter* SVG = nullptr;
  THtChartProcessor* Chart = nullptr;

 private:
  // The bar width of a slot (the stack or series count taken into account).
  float BarWidth() const;
  bool RightToLeft() const;
};

class THtChartTypeLine : public THtChartType {
 public:
  void Process(THtChartProcessor& Chart, THtXMLNode* Series, THtXMLNode* Data,
               const String& xfield, const String& yfield, const String& stackfield,
               THtSVGWriter& SVG, const TRectF& R) override;
  String zfield;
};

class THtChartTypeMap : public THtChartType {
 public:
  static bool ShowLegend(THtChartProcessor& Chart);
  static void CalcLegend(THtChartProcessor& Chart, THtXMLNode* Series);
  void Process(THtChartProcessor& Chart, THtXMLNode* Series, THtXMLNode* Data,
               const String& xfield, const String& yfield, const String& stackfield,
               THtSVGWriter& SVG, const TRectF& R) override;
  // The colour class of value v over a scale from ybottom in steps of ystep
  // (linear), or over range decades (logarithmic); never below 0.
  static int32_t ValueClass(double v, bool Logarithmic, float ybottom, float ystep, double range);
  // The legend texts of the ten classes ("0 - 10", ...; logarithmic "1 - 1.58", ...).
  static std::vector<String> LegendTexts(bool Logarithmic, double range);
};

// Chart.CalcColors(HueStep), keeping the series' own "color" and "color2" for its
// index (the processor set them before the type rebuilt the palette).
void CalcSeriesColors(THtChartProcessor& Chart, THtXMLNode* Series, int32_t HueStep);

}  // namespace ht
