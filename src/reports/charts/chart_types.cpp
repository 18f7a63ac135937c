/*
 * Keeps the process's named chart types and offers the types two drawing helpers.
 * RegisterChartType and the free FindChartType both go through ChartTypes, which fills the one
 * shared list with the standard types before handing it out, so later registrations follow or
 * replace them. A mutex guards the list's entries.
 */
#include "reports/charts/chart_types.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/base/math.h"
#include "reports/charts/chart_processor.h"

namespace ht {

// Defined beside the standard types (chart_registrations.cpp).
void RegisterStandardChartTypes(THtChartTypeList& List);

void THtChartTypeList::Add(StringView Name, CHtChartType ChartTypeClass, StringView Title) {
  THtChartTypeContainer c{String(Name), Title.empty() ? String(Name) : String(Title),
                          ChartTypeClass};
  std::lock_guard lock(FLock);
  for (THtChartTypeContainer& e : FItems)
    if (e.Name == c.Name) {
      e = std::move(c);
      return;
    }
  FItems.push_back(std::move(c));
}

CHtChartType THtChartTypeList::FindChartType(StringView Name) const {
  std::lock_guard lock(FLock);
  for (const THtChartTypeContainer& e : FItems)
    if (e.Name == Name) return e.ChartType;
  return nullptr;
}

std::vector<THtChartTypeContainer> THtChartTypeList::Entries() const {
  std::lock_guard lock(FLock);
  // The copy is made under the lock, so a caller can walk it while another thread registers a
  // type.
  return FItems;
}

int32_t THtChartTypeList::Count() const {
  std::lock_guard lock(FLock);
  return int32_t(FItems.size());
}

namespace {

THtChartTypeList& Registry() {
  static THtChartTypeList list;
  return list;
}

std::once_flag standardTypes;

}  // namespace

THtChartTypeList& ChartTypes() {
  // The callback takes Registry() and not ChartTypes(), because a nested call_once on the same
  // flag would wait for itself.
  std::call_once(standardTypes, [] { RegisterStandardChartTypes(Registry()); });
  return Registry();
}

void RegisterChartType(StringView Name, CHtChartType ChartTypeClass, StringView ATitle) {
  ChartTypes().Add(UnicodeLower(Name), ChartTypeClass, ATitle);
}

CHtChartType FindChartType(StringView Name) {
  return ChartTypes().FindChartType(Name);
}

double ChartRound(double v) {
  if (!std::isfinite(v)) return 0;
  // 2.5 gives 2, 3.5 gives 4, and 5e12 is clamped to 1e9.
  return double(RoundHalfEven(std::clamp(v, -1e9, 1e9)));
}

void ShareAxesRect(THtChartProcessor& Chart, float& Left, float& Top, float& Right,
                   float& Bottom) {
  if (Chart.SeriesIndex != 0) {
    Left = Chart.AxesRect.Left;
    Top = Chart.AxesRect.Top;
    Right = Chart.AxesRect.Right;
    Bottom = Chart.AxesRect.Bottom;
  } else {
    Chart.AxesRect = TRectF{Left, Top, Right, Bottom};
  }
}

}  // namespace ht
