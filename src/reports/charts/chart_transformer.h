// THtChartTransformer: the in-place editing of an interactive chart.
//
// An active chart (active="true") is written as an <svg> element holding its own
// definition: a child element "xchart" whose first child is a comment with the
// definition's XML (reports/charts/chart_element.h). The chart's menu, legend entries,
// buttons, axis labels and value marks call these operations from page scripts
// with the clicked node:
//
//   THtChartTransformer.SetType(this, 'bar')
//
// Each finds the definition from the node (the nearest "svg" at or above it, or,
// for a click in the menu before the svg, the first "svg" that follows the node or
// one of its ancestors), changes attributes of the definition, draws the chart
// again and replaces the svg element's markup with the new drawing, which again
// carries the (changed) definition and its onresize handler. A node outside any
// chart, or a chart without a definition, changes nothing. Errors of the chart
// (a bad definition, a failing expression) reach the calling script.
//
// The attributes changed: on every series element "s" type, donut, marks,
// percent3d / xpercent3d (percent3d kept while 3D is off), sidebyside, stack and
// x; on the root stackfilter (hidden stack values joined by "~#~"), width and
// height; on its "legend" element position.
//
// The report engine registers the class for scripts at its start-up
// (RegisterChartTransformer, called by InitReportEngine); the operations are
// class functions, open to scripts of the restricted profile.
#pragma once

#include <memory>

#include "core/base/string.h"

namespace ht {

class THtNode;
class THtXMLNode;
class THtScriptParser;

class THtChartTransformer {
 public:
  // Every series gets type ChartType; "pie" clears "donut", "donut" sets it to "30".
  static void SetType(THtNode* Sender, const String& ChartType);
  // The legend element (created when missing) gets position APos.
  static void SetLegendPos(THtNode* Sender, const String& APos);
  // Every series: "marks" removed when present, else "true".
  static void ToggleMarks(THtNode* Sender);
  // Every series: 3D off keeps percent3d in xpercent3d and sets "0"; 3D on takes
  // xpercent3d back, or "18".
  static void Toggle3d(THtNode* Sender);
  // Every series: "sidebyside" removed when "true", else "true".
  static void ToggleSidebySide(THtNode* Sender);
  // Every series swaps its stack and x; the stack filter is cleared and inline rows
  // are sorted by the former stack field of the last series.
  static void ToggleStack(THtNode* Sender);
  // AStackValue joins the stack filter when absent, leaves it when present.
  static void ToggleLegend(THtNode* Sender, const String& AStackValue);
  // The root's width and height become the host's user width and height (those
  // that are not 0).
  static void Resize(THtNode* Sender);

  // The definition of the chart Node belongs to (a new tree the caller owns) and
  // its host svg element; nullptr (Host too) when there is none.
  static std::unique_ptr<THtXMLNode> FindChartDefinition(THtNode* Node, THtNode*& Host);
  // Draws Definition again into Host (its markup replaced, the node kept), with
  // the definition and the onresize handler stored again.
  static void RegenerateChart(THtNode* Host, THtXMLNode* Definition);
};

// Registers THtChartTransformer with "create()" and its operations in the script
// library g.
void RegisterChartTransformer(THtScriptParser& g);

}  // namespace ht
