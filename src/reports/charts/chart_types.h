// Chart types: the base every kind of chart derives from, and the process-wide
// registry of chart types by name.
//
// A series of a chart definition names its type ("pie", "bar", ...). For each
// series the chart processor (reports/charts/chart_processor.h) looks the name up here,
// asks the type's class whether a legend is wanted and lays it out (class-level
// operations, no instance), then creates an instance, lets it draw the series
// (Process) and frees it.
//
// Class references. A chart type class is described by one THtChartTypeClass (its
// factory and its two class-level operations); CHtChartType points at it.
// ChartTypeClassOf<T>() gives the descriptor of a subclass T: T's static
// ShowLegend and CalcLegend (the base's unless T declares its own, which hides
// them) and a factory of T.
//
// The registry keeps its entries in registration order (the chart menu lists them
// so); names are stored in lower case and looked up exactly, so "Pie" registers
// as "pie" and a lookup of "Pie" finds nothing. A second registration of a name
// replaces the earlier entry in its place. Registration and lookup may run on any
// thread.
//
// Start-up: the standard types register themselves through
// RegisterStandardChartTypes (reports/charts/chart_registrations.cpp), called once by the
// first use of the registry.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class THtChartProcessor;
class THtSVGWriter;
class THtXMLNode;

class THtChartType {
 public:
  THtChartType() = default;
  virtual ~THtChartType() = default;
  THtChartType(const THtChartType&) = delete;
  THtChartType& operator=(const THtChartType&) = delete;

  // Class level: whether a single-series chart of this type shows a legend. The
  // base: when the chart is stacked (Chart.stackfield not empty).
  static bool ShowLegend(THtChartProcessor& Chart);
  // Class level: lays the legend out in Chart.Legend. The base: one item per stack
  // value of a stacked chart (at least one per series), else one per row.
  static void CalcLegend(THtChartProcessor& Chart, THtXMLNode* Series);

  // Draws one series into SVG within R (the plot area left by the legend). Data
  // are the rows, the field names those of the processor for this series.
  virtual void Process(THtChartProcessor& Chart, THtXMLNode* Series, THtXMLNode* Data,
                       const String& xfield, const String& yfield, const String& stackfield,
                       THtSVGWriter& SVG, const TRectF& R) = 0;
};

// The class reference of a chart type.
struct THtChartTypeClass {
  std::function<std::unique_ptr<THtChartType>()> Create;
  bool (*ShowLegend)(THtChartProcessor& Chart);
  void (*CalcLegend)(THtChartProcessor& Chart, THtXMLNode* Series);
};
using CHtChartType = const THtChartTypeClass*;

template <class T>
CHtChartType ChartTypeClassOf() {
  static const THtChartTypeClass info{[] { return std::unique_ptr<THtChartType>(new T()); },
                                      &T::ShowLegend, &T::CalcLegend};
  return &info;
}

// One registry entry.
struct THtChartTypeContainer {
  String Name;   // lower case, the key
  String Title;  // shown (translated) in the chart menu
  CHtChartType ChartType = nullptr;
};

class THtChartTypeList {
 public:
  // Stores the entry under Name (as given); Title empty: the name. A second
  // registration of Name replaces the earlier entry in its place.
  void Add(StringView Name, CHtChartType ChartTypeClass, StringView Title);
  // The class registered under exactly Name; nullptr when none.
  CHtChartType FindChartType(StringView Name) const;
  // The entries in registration order (a copy).
  std::vector<THtChartTypeContainer> Entries() const;
  int32_t Count() const;

 private:
  mutable std::mutex FLock;
  std::vector<THtChartTypeContainer> FItems;
};

// The process-wide registry (the standard types registered on first use).
THtChartTypeList& ChartTypes();
// Lower-cases Name (Unicode lower case) and adds it to the registry.
void RegisterChartType(StringView Name, CHtChartType ChartTypeClass, StringView ATitle);
// ChartTypes().FindChartType(Name).
CHtChartType FindChartType(StringView Name);

// Helpers the standard types share.
// Round to the nearest integer, ties to even; values past +-1e9 are clamped and
// a value that is not finite gives 0, so that no conversion overflows.
double ChartRound(double v);
// The plot rectangle of an axis-based series: the first series (SeriesIndex 0)
// stores its rectangle in Chart.AxesRect, every later one takes it from there so
// that all series share one set of axes.
void ShareAxesRect(THtChartProcessor& Chart, float& Left, float& Top, float& Right,
                   float& Bottom);

}  // namespace ht
