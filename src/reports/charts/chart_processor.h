// THtChartProcessor: one chart generation, from a chart definition (the "chart"
// element of a report template, see reports/charts/chart_element.h) and its rows to one
// SVG document.
//
// The definition:
//
//   <chart width="400" height="300" valueformat="#,0.##" direction="ltr" active="true">
//     <series><s name="Sales" type="bar" x="MONTH" y="AMOUNT"/></series>
//     <legend position="bottom" x-name="Month" y-name="Amount"/>
//     <colors start="#E07070" hue_step="30"><c>#336699</c></colors>
//     <rowdata><R MONTH="Jan" AMOUNT="12"/>...</rowdata>      (or)
//     <sql type="xml" filter="AMOUNT > 0">SELECT ...</sql>
//   </chart>
//
// Parse reads it and finds the rows (inline "rowdata" without totals rows, or the
// adapter's packet for "sql"); GenerateHTML measures the series (ranges, sums,
// label widths), sizes the drawing, lays out the legend and lets the chart type
// of every visible series draw itself (reports/charts/chart_types.h). The types draw
// axes, grid and marks through DrawAxes, DrawXLabel and ValueMark.
//
// Field references are a row attribute name or "=" and an expression of the
// script language over the row's fields (a name reads the row attribute in upper
// case, else in lower case, else empty text). Expressions, the SQL filter and the
// SQL template run in the report's script profile (restricted unless the report is
// trusted) and its SQL template rule; outside a report document restricted.
//
// Safety: every text taken from the definition or the rows that reaches markup
// (ids, styles, sizes, series names, labels, legend texts, colours) is escaped
// for where it stands.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "core/base/enum_names.h"
#include "core/base/geometry.h"
#include "core/base/string.h"
#include "core/values/variant.h"
#include "core/xml_json/xml_node.h"
#include "css/css_enums.h"

namespace ht {

class THtSQLAdapter;
class THtSVGWriter;
class THtScriptParser;
class TScriptExpression;
class TExVariable;
class THtReportDocument;

enum class TLegendPosition : uint8_t { lpNone, lpLeft, lpRight, lpTop, lpBottom };

struct THtChartLegend {
  // A "position" of the definition that names no position gives a value outside
  // the enumeration (TLegendPosition(0xFF)): nothing is laid out for it.
  TLegendPosition Position = TLegendPosition::lpNone;
  THtXMLNode* Node = nullptr;
  TRectF R;
  int32_t Cols = 0, Lines = 0, Count = 0, ItemWidth = 0, ItemHeight = 0, ValueWidth = 0;
  bool Visible = false;

  // Lays the legend out in the chart area SR and shrinks SR by it. Chart is the
  // definition root (its "legend" element's "position" is read).
  void CalcLegendRect(THtXMLNode* Chart, TRectF& SR, int32_t ACount, int32_t AItemWidth,
                      int32_t AItemHeight, TCSSDirection Direction);
};

struct TStackValues {
  String xvalue;
  double miny = 0, maxy = 0, sumpy = 0, summy = 0, errorvalue = 0;
};

struct TStackSums {
  String stack;
  double sumx = 0;
};

// One entry of an x list of CollectStacks: its text and the total of its values.
struct TXListValue {
  String Text;
  double sum = 0;
};
using TXList = std::vector<TXListValue>;

// A sorted list of texts compared without regard to case (the stack filter and
// the stack list).
class TChartStringList {
 public:
  explicit TChartStringList(bool ASorted = true) : Sorted(ASorted) {}
  // Adds S unless present (sorted) / at the end (unsorted).
  void Add(const String& S);
  int32_t IndexOf(StringView S) const;
  bool Contains(StringView S) const { return IndexOf(S) >= 0; }
  int32_t Count() const { return int32_t(Items.size()); }
  const String& operator[](int32_t I) const { return Items[size_t(I)]; }
  bool Sorted;
  std::vector<String> Items;
};

class THtChartProcessor {
 public:
  THtChartProcessor();
  ~THtChartProcessor();
  THtChartProcessor(const THtChartProcessor&) = delete;
  THtChartProcessor& operator=(const THtChartProcessor&) = delete;

  // --- definition and rows
  // Reads the definition html (the outer markup of the chart element APacket) and
  // finds the rows.
  void Parse(THtNode* APacket, const String& html);
  void LoadRows();
  // The whole svg element.
  String GenerateHTML();

  // --- data
  double GetRowValue(int32_t Index, const String& Field);
  String GetRowText(int32_t Index, const String& Field);
  // Expression variables: the current row's attribute V upper-cased, else
  // lower-cased, else empty text.
  void GetRowVariable(TExVariable& V);
  bool FilterRecord(StringView AStackValue) const;
  void CalcColors(int32_t HueStep);
  uint32_t SeriesColor(int32_t Index) const;
  uint32_t SeriesColor2(int32_t Index) const;
  void CalcSeries(THtXMLNode* ASeries);
  void CalcRange(const String& Field, double& Min, double& Max);
  void CollectStacks(TXList& XValues, THtXMLNode* ASeries, bool SideBySide);
  void AddStackValue(const String& Stack, const String& XValue, double Value, double Error);
  void SortRows(const String& OrderExpression);
  void SortByExpression(std::vector<String>& List, const String& Expression);
  void SortBySum(TXList& List);
  void LimitCount(String& XField, String& YField, int32_t MaxCount);
  void GetXScale(THtXMLNode* SR, float& xtop, float& xbottom, float& xstep);
  void GetYScale(THtXMLNode* SR, float& ytop, float& ybottom, float& ystep);

  // --- document and legend
  void ReadSeriesFields(THtXMLNode* ASeries);
  int32_t CalcLegendWidth(THtXMLNode* ASeries, const std::vector<String>* Names);
  String GenerateLegend(THtXMLNode* ASeries, const std::vector<String>* Names,
                        const std::vector<String>* Captions);

  // --- axes
  void DrawAxes(bool Vertical, float xstep, float xscale, float ystep, float yscale, float dx,
                float xtop, float xbottom, float ytop, float ybottom, int32_t Count, bool IsNumberX,
                bool XReverse, bool YReverse, bool XLog, bool YLog, THtSVGWriter& SVG);
  void DrawXLabel(THtSVGWriter& SVG, bool Vertical, int32_t Index, float xstep, float xscale,
                  float dx, float Left, int32_t LabelStep, const String& Text, const String& Attrs);
  String ValueMark(float X, float Y, float Value, StringView Anchor);
  static String GenerateID();
  static void EllipsePoints(float A1, float A2, float RX, float RY, float& X1, float& Y1, float& X2,
                            float& Y2);
  // Grid and mark values of an axis from b to t in steps of s (logarithmic: n + 1
  // values b + 10^(i*k)).
  static std::vector<double> AxisValues(double b, double t, double s, bool Log);

  // --- formats
  const String& ValueMarkFormat() const {
    return FValueMarkFormat.empty() ? FDefaultValueFormat : FValueMarkFormat;
  }
  const String& XMarkFormat() const {
    return FXMarkFormat.empty() ? FDefaultValueFormat : FXMarkFormat;
  }
  const String& YMarkFormat() const {
    return FYMarkFormat.empty() ? FDefaultValueFormat : FYMarkFormat;
  }
  const String& LegendFormat() const {
    return FLegendFormat.empty() ? FDefaultValueFormat : FLegendFormat;
  }
  int32_t VisibleSeriesCount() const {
    return Stretch && StackFilterList ? StackFilterList->Count() : SeriesCount;
  }
  int32_t RowCount() const { return Rows ? Rows->Count() : 0; }
  THtXMLNode* Row(int32_t Index) const { return Rows->GetNode(Index); }

  // --- state
  std::unique_ptr<THtXMLNode> SQLPacket;
  THtSQLAdapter* Adapter = nullptr;
  bool Stretch = false;
  int32_t StepWidth = 30, MinHeight = 100, MinWidth = 100;
  int32_t XLabelMaxWidth = 0;
  int32_t SeriesCount = 0;
  int32_t SeriesIndex = 0;
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
  bool xaxisalignmiddle = false;
  std::vector<TStackValues> StackValues;
  std::vector<TStackSums> StackSums;
  TRectF DefaultChartRect;
  bool RowsPresent = false;
  String FDefaultValueFormat = u"#,0.##;-#,0.##";
  String FValueMarkFormat, FXMarkFormat, FYMarkFormat, FLegendFormat;
  THtXMLNode* fScriptVarsNode = nullptr;
  String xfield, yfield, stackfield, hintfield, zfield, efield;
  std::vector<uint32_t> ccolors, ccolors2;
  THtNode* Element = nullptr;
  THtNode* Document = nullptr;
  std::unique_ptr<THtXMLNode> Packet;
  THtXMLNode* Rows = nullptr;
  THtXMLNode* Series = nullptr;
  int32_t Width = 0, Height = 0;
  uint32_t GridColor = 0xFFE0E0EA;
  TCSSDirection Direction = TCSSDirection::cdLTR;
  String ValueFormat;
  THtChartLegend Legend;
  std::unique_ptr<TChartStringList> StackList;
  TRectF AxesRect;
  bool IsActive = false;
  bool IsSidebySide = false;
  bool Is3d = false;
  std::unique_ptr<TChartStringList> StackFilterList;

 private:
  struct TExpr;
  // The parsed expression of Text (parsed once per processor, evaluated per row).
  TExpr* Expression(StringView Text);
  Variant Evaluate(TExpr& E, THtXMLNode* Row);
  THtReportDocument* Report() const;
  void LegendItemPos(int32_t i, float& x, float& y, float& tx, float& vx, String& anchor) const;
  // A row's number for a field reference (an expression's numbers as they are,
  // other results through the lenient reader).
  double FieldNumber(const String& Field, THtXMLNode* Row);
  // A row's text (an expression's numbers formatted with ValueMarkFormat).
  String FieldText(const String& Field, THtXMLNode* Row);
  // The integer of Expression for each text (as the variable "value").
  std::vector<int32_t> SortKeys(const std::vector<String>& List, const String& Expression);
  int32_t MapY(double v) const;
  int32_t MapX(double v) const;

  std::map<String, std::unique_ptr<TExpr>> FExprCache;
  // The object variables of the SQL filter while it runs.
  std::vector<std::pair<String, Variant>> FObjectVars;
  // The text the variable "value" reads while a list is sorted.
  const String* FSortValue = nullptr;
  // The scales of the axes being drawn.
  float FXTop = 0, FXBottom = 0, FXScale = 0, FYTop = 0, FYBottom = 0, FYScale = 0;
  bool FXReverse = false, FYReverse = false, FXLog = false, FYLog = false;
};


// The seed of the id generator of GenerateID (tests make ids repeatable).
void SetChartIDSeed(uint64_t Seed);

}  // namespace ht

HT_ENUM_NAMES(ht::TLegendPosition, u"lpNone", u"lpLeft", u"lpRight", u"lpTop", u"lpBottom");
