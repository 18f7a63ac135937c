// The chart's SVG document: sizing, the start tag, the legend and the dispatch of
// the series to their chart types; and the base chart type's legend.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/svg_writer.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/float_format.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_types.h"
#include "reports/document/report_adapter.h"

namespace ht {

namespace {

// Builds the chart's SVG document. GenerateHTML scans the series once for ranges, names and label
// widths, settles the size, lays out the legend and then goes through the series again, giving
// each visible one to a fresh chart object. The legend is measured by CalcLegendWidth, placed by
// CalcLegendRect and written by GenerateLegend, which asks LegendItemPos for coordinates.
// CalcLegendRect also cuts the legend's space out of DefaultChartRect, so layout must come before
// drawing. The field names, the ranges and SeriesIndex live in the processor and describe the
// series at hand.
constexpr StringView kCRLF = u"\r\n";

// Lets both loops over the series list pass by null entries and elements of another kind, so
// positions in the names and in the nodes agree.
bool IsSeriesElement(const THtXMLNode* n) {
  return n && SameTextAscii(n->Tag(), u"s");
}

// Legend texts are cut in the same way when they are measured and when they are drawn, so the
// reserved width fits what appears.
String First50(StringView s) {
  return String(s.substr(0, std::min<size_t>(s.size(), 50)));
}

// The default covers a missing attribute as well as text that is not an integer.
int32_t IntOr(const THtXMLNode* n, StringView Name, int32_t Default) {
  int32_t v = 0;
  return TryStrToInt(n->GetAttribute(Name), v) ? v : Default;
}

// Saturates instead of wrapping. Callers form their products in 64 bits and narrow them here, so a
// huge row count can't turn into a negative size.
int32_t ClampInt(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// False for the 0xFF that CalcLegendRect stores when the definition names no known position.
bool ValidPosition(TLegendPosition p) {
  return p == TLegendPosition::lpLeft || p == TLegendPosition::lpRight ||
         p == TLegendPosition::lpTop || p == TLegendPosition::lpBottom;
}

// The label of a legend item: the name, with the series' (or stack's) sum when the
// series shows it.
String LegendLabel(const THtXMLNode* S, const String& Name, bool Stacked) {
  // A stack's own sum takes precedence over the sum of the series: for the stack "East" with the
  // attribute "sumx-East" set to 120, the label reads "East / 120". Without showlegendsum the name
  // stands alone.
  String label = First50(Name);
  if (S && S->GetAttribute(u"showlegendsum") == u"true") {
    if (Stacked && S->HasAttribute(u"sumx-" + label))
      label += u" / " + First50(S->GetAttribute(u"sumx-" + Name));
    else if (S->HasAttribute(u"sumx"))
      label = First50(label) + u" / " + S->GetAttribute(u"sumx");
  }
  return label;
}

}  // namespace

// --- the base chart type's legend ---------------------------------------------------------

bool THtChartType::ShowLegend(THtChartProcessor& Chart) {
  // By default just a stacked series asks for a legend when the definition doesn't. GenerateHTML
  // calls it for a chart with one series, after ReadSeriesFields has set stackfield.
  return !Chart.stackfield.empty();
}

// Sizes the legend of a chart with a single series and hands it to CalcLegendRect, which shrinks
// DefaultChartRect. Stacked charts list their stacks, others their rows; with neither, the
// rectangle stays whole.
void THtChartType::CalcLegend(THtChartProcessor& Chart, THtXMLNode* Series) {
  int32_t count = 0, width = 0;
  if (!Chart.stackfield.empty()) {
    TXList x;
    // StackList is read right after this call, which therefore has to come first. The collected
    // categories in x are not needed here.
    Chart.CollectStacks(x, Series, false);
    count = std::max(Chart.SeriesCount, Chart.StackList->Count());
    width = Chart.CalcLegendWidth(Series, &Chart.StackList->Items);
  } else if (Chart.Rows) {
    count = Chart.RowCount();
    width = Chart.CalcLegendWidth(Series, nullptr);
  } else {
    return;
  }
  Chart.Legend.CalcLegendRect(Chart.Packet.get(), Chart.DefaultChartRect, count, width, 20,
                              Chart.Direction);
}

// --- legend layout ------------------------------------------------------------------------

void THtChartLegend::CalcLegendRect(THtXMLNode* Chart, TRectF& SR, int32_t ACount,
                                    int32_t AItemWidth, int32_t AItemHeight,
                                    TCSSDirection Direction) {
  const bool rtl = Direction == TCSSDirection::cdRTL;
  // Positions are read for left to right and mirrored below, the default too: a
  // right-to-left legend stands on the left unless the definition says otherwise.
  Position = TLegendPosition::lpRight;
  // LegendItemPos uses these values later, so they have to match the ones behind the rectangle.
  Count = ACount;
  ItemWidth = AItemWidth;
  ItemHeight = AItemHeight;
  // A position that names no enum value becomes 0xFF. It passes through the switches without a
  // match, takes no space from the chart and keeps GenerateLegend from drawing.
  if (THtXMLNode* l = Chart ? Chart->NodebyName(u"legend") : nullptr) {
    const String pos = l->GetAttribute(u"position");
    if (!pos.empty()) {
      int32_t v = 0;
      Position = StrToEnumValue<TLegendPosition>(u"lp", pos, v) ? TLegendPosition(v)
                                                                : TLegendPosition(0xFF);
    }
  }
  if (rtl) {
    if (Position == TLegendPosition::lpLeft)
      Position = TLegendPosition::lpRight;
    else if (Position == TLegendPosition::lpRight)
      Position = TLegendPosition::lpLeft;
  }
  // At least 1, because both are divisors below.
  const int32_t itemWidth = std::max(1, ItemWidth);
  const int32_t itemHeight = std::max(1, ItemHeight);
  const double h = double(SR.Bottom) - SR.Top;
  if (Position == TLegendPosition::lpTop || Position == TLegendPosition::lpBottom) {
    // A legend above or below the chart fills whole lines, at least one item wide. The line count
    // rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3.
    Cols = std::max<int32_t>(1, ClampInt(RoundHalfEven(double(SR.Right) - SR.Left)) / itemWidth);
    Lines = ClampInt((int64_t(Count) + Cols - 1) / Cols);
  } else {
    // Beside the chart the height decides. 30 items of height 20 in a height of 400 need 600, so
    // trunc(1.5) + 1 = 2 columns of at most 20 lines. Without any height there is one column and
    // no line.
    const double c = h > 0 ? std::trunc(double(Count) * itemHeight / h) : 0;
    // The cap at 1e9 comes before the cast, as converting a double beyond the range of int64_t is
    // undefined.
    Cols = std::max<int32_t>(1, ClampInt(int64_t(std::min(c, 1e9)) + 1));
    Lines = std::min<int32_t>(Count, h > 0 ? ClampInt(int64_t(std::min(h / itemHeight, 1e9))) : 0);
  }
  const float legendW = float(int64_t(ItemWidth) * Cols);
  const float linesH = float(int64_t(Lines) * ItemHeight);
  switch (Position) {
    case TLegendPosition::lpLeft:
    case TLegendPosition::lpRight:
      // Five units stay free between the legend and the outer edge.
      R.Left = Position == TLegendPosition::lpLeft
                   ? 5.0f
                   : float(RoundHalfEven(double(SR.Right) - SR.Left)) - legendW - 5;
      R.Right = R.Left + legendW;
      R.Top = 20;
      R.Bottom = 20 + linesH;
      break;
    case TLegendPosition::lpTop:
    case TLegendPosition::lpBottom: {
      R.Top = Position == TLegendPosition::lpTop ? 10.0f : SR.Bottom - SR.Top - 10 - linesH;
      R.Bottom = R.Top + linesH;
      // Centers the columns that are really filled: 2 items where 5 would fit are centered as 2.
      const float f = float(std::min(Cols, ACount)) * float(ItemWidth);
      R.Left = (SR.Right - SR.Left - f) / 2;
      R.Right = R.Left + f;
      break;
    }
    default:
      // Without a valid position R keeps its earlier value and the chart its full space.
      return;
  }
  // Takes the legend's space, partly with a gap, from the caller's rectangle. A left legend 100
  // wide occupies 5 to 105, and a chart that began at 0 now begins at 105.
  switch (Position) {
    case TLegendPosition::lpLeft:
      SR.Left += (R.Right - R.Left) + 5;
      break;
    case TLegendPosition::lpRight:
      SR.Right -= R.Right - R.Left;
      break;
    case TLegendPosition::lpTop:
      SR.Top += (R.Bottom - R.Top) + 10;
      break;
    case TLegendPosition::lpBottom:
      SR.Bottom -= (R.Bottom - R.Top) + 10;
      break;
    default:
      break;
  }
}

void THtChartProcessor::LegendItemPos(int32_t i, float& x, float& y, float& tx, float& vx,
                                      String& anchor) const {
  // Keeps the remainder and the division valid when the legend has not been laid out.
  const int32_t cols = std::max(1, Legend.Cols);
  if (Direction == TCSSDirection::cdRTL) {
    x = Legend.R.Right - 10 - float(i % cols) * Legend.ItemWidth;
    tx = x - 10;
    vx = x - Legend.ItemWidth + Legend.ValueWidth;
    anchor = u"end";
  } else {
    x = Legend.R.Left + 8 + float(i % cols) * Legend.ItemWidth;
    tx = x + 8;
    vx = x + Legend.ItemWidth - Legend.ValueWidth + 20;
    anchor.clear();
  }
  y = Legend.R.Top + 16 + float(i / cols) * 20;
}

// Returns the width of one legend item and, as a side effect, sets Legend.ValueWidth, on which
// LegendItemPos relies. It has to run after the fields are read and the range is known, since it
// measures row texts and the formatted maximum.
int32_t THtChartProcessor::CalcLegendWidth(THtXMLNode* ASeries, const std::vector<String>* Names) {
  int64_t w = 50;
  // Nothing is drawn for such a series, so the minimum width is returned without touching the
  // fonts.
  if (ASeries && ASeries->GetAttribute(u"legend") == u"false") return 50;
  if (!DefaultCanvasClass) throw EAssertionFailed(u"Default canvas class is not set");
  const int32_t size = Packet->HasAttribute(u"fontsize") ? Packet->GetAttrI(u"fontsize") : 13;
  std::unique_ptr<THtFontCollection> fonts = DefaultCanvasClass->CreateFontCollection();
  THtFont* regular = fonts->GetFont(u"Arial", float(size), THtFontStyles());
  THtFont* bold = fonts->GetFont(u"Arial", float(size), THtFontStyles{THtFontStyle::hfsBold});
  auto measure = [&](THtFont* f, StringView s) -> int64_t {
    // A measurement that is not finite counts as 0, and the rest is bounded before rounding, so a
    // bad result can't spoil the maximum.
    const double m = DefaultCanvasClass->MeasureString(s, f, THtTextStyle(), 1, 1, -1);
    return std::isfinite(m) ? RoundHalfEven(std::clamp(m, -1e9, 1e9)) : 0;
  };
  // Legends by name have no value column, so a width from an earlier call must not remain.
  Legend.ValueWidth = 0;
  if (Names) {
    // Measures the finished label, including a sum, because GenerateLegend draws the same text.
    for (const String& name : *Names)
      w = std::max(w, measure(regular, LegendLabel(ASeries, name, !stackfield.empty())));
  } else {
    for (int32_t i = 0; i < RowCount(); ++i)
      w = std::max(w, measure(regular, First50(GetRowText(i, xfield))));
    // The small fraction makes the sample show decimals: a maximum of 100 is measured as 100.1111.
    // Bold is used because the values are drawn in bold.
    const double top = maxy + 0.1111;
    const String text = ValueFormat.empty() ? FloatToStr(top) : FormatFloat(ValueFormat, top);
    const int64_t v = measure(bold, text);
    Legend.ValueWidth = ClampInt(v + 30);
    // Name and value share the item. With a name of 70 and a value of 40, ValueWidth is 70 and the
    // item 70 + 70 + 25 = 165 wide, the 25 leaving room for the marker.
    w += v + 30;
  }
  return ClampInt(w + 25);
}

// Writes the legend at the place that CalcLegendRect chose. With Names the items are series or
// stacks and can be clicked in an active chart; without them there is one item per row with its
// value. A series with legend set to false yields an empty string.
String THtChartProcessor::GenerateLegend(THtXMLNode* ASeries, const std::vector<String>* Names,
                                         const std::vector<String>* Captions) {
  (void)Captions;  // the items show and toggle the names
  if (ASeries && ASeries->GetAttribute(u"legend") == u"false") return {};
  // A legend with no place ("none", or a position that names none) is not drawn.
  if (!ValidPosition(Legend.Position)) return {};
  THtSVGWriter svg(4096);
  svg.s(u"<g class=\"chart-legend\">");
  float x, y, tx, vx;
  String anchor;
  if (Names) {
    float maxY = 0;
    std::vector<THtXMLNode*> seriesNodes;
    // The same filter as in GenerateHTML, so entry i belongs to name i when the names are those of
    // the series.
    for (int32_t k = 0; Series && k < Series->Count(); ++k)
      if (THtXMLNode* s = Series->GetNode(k); IsSeriesElement(s)) seriesNodes.push_back(s);
    for (size_t i = 0; i < Names->size(); ++i) {
      const String& name = (*Names)[i];
      LegendItemPos(int32_t(i), x, y, tx, vx, anchor);
      svg.s(u"<g class=\"chart-legend-item\" value=\"").s(HTMLEncodeAttr(name)).s(u"\">");
      if (IsActive) {
        svg.s(u"<a style=\"cursor: pointer;");
        // A name that the filter hides is struck through and faded. Bold marks a name that passes
        // while a filter is in force; with no filter the items look plain.
        if (!FilterRecord(name))
          svg.s(u"text-decoration: line-through; opacity: 0.5;");
        else if (StackFilterList)
          svg.s(u"font-weight: bold;");
        String quoted;
        for (Char c : name) {
          quoted += c;
          if (c == u'\'') quoted += c;
        }
        svg.s(u"\" onclick=\"THtChartTransformer.ToggleLegend(this,'")
            .s(HTMLEncodeAttr(quoted))
            .s(u"')\">");
      }
      THtXMLNode* sumSeries = nullptr;
      // When stacking, the names are stacks and the sums sit on the first series. Otherwise item i
      // takes its own series, or the first one if there are more names than series.
      if (!seriesNodes.empty())
        sumSeries =
            !stackfield.empty() || i >= seriesNodes.size() ? seriesNodes[0] : seriesNodes[i];
      const String label = LegendLabel(sumSeries, name, !stackfield.empty());
      svg.Circle(x, y, 5, SeriesColor(int32_t(i)), 0, 0);
      svg.Text(tx, y + 5, anchor, label);
      // Remembers the lowest line, since the buttons go 30 below it.
      maxY = std::max(maxY, y);
      if (IsActive) svg.s(u"</a>");
      svg.s(u"</g>");
    }
    if (IsActive) {
      svg.s(
          u"<a onclick=\"THtChartTransformer.Toggle3d(this)\" style=\"cursor: pointer\" "
          u"class=\"sidebutton\">");
      svg.s(u"<text x=\"").FS(Legend.R.Left).s(u"\" y=\"").FS(maxY + 30);
      svg.s(u"\" style=\"font-size: 16pt; color: silver\">")
          .s(Is3d ? u"&#x25FB;" : u"&#x2752;")
          .s(u"</text></a>");
      // Switching between piled and side by side bars makes sense for stacks alone. The button
      // stands 23 to the right of the first one.
      if (!stackfield.empty()) {
        svg.s(
            u"<a onclick=\"THtChartTransformer.ToggleSidebySide(this)\" style=\"cursor: "
            u"pointer\" class=\"sidebutton\">");
        svg.s(u"<text x=\"").FS(Legend.R.Left + 23).s(u"\" y=\"").FS(maxY + 30);
        svg.s(u"\" style=\"font-size: 16pt; color: silver\">")
            .s(IsSidebySide ? u"&#8721;" : u"&#9776;")
            .s(u"</text></a>");
      }
    }
  } else {
    // Items take their color by row index, as a single series of bars does when it draws its rows.
    for (int32_t i = 0; i < RowCount(); ++i) {
      LegendItemPos(i, x, y, tx, vx, anchor);
      const double v = GetRowValue(i, yfield);
      const String text = GetRowText(i, xfield);
      svg.s(u"<g class=\"chart-legend-item\" value=\"").s(HTMLEncodeAttr(text)).s(u"\">");
      svg.Circle(x, y, 5, SeriesColor(i), 0, 0);
      svg.Text(tx, y + 5, anchor, First50(text));
      svg.Text(vx, y + 5, anchor, Trim(FormatFloat(LegendFormat(), v)), u"font-weight: bold");
      svg.s(u"</g>");
    }
  }
  svg.s(u"</g>");
  return svg.AsString();
}

// --- the document -------------------------------------------------------------------------

void THtChartProcessor::ReadSeriesFields(THtXMLNode* S) {
  // The fields belong to the processor and not to the series, so they hold whatever series was
  // read last. GenerateHTML therefore calls this in its scan and again before drawing.
  xfield = S->GetAttribute(u"x");
  yfield = S->GetAttribute(u"y");
  zfield = S->GetAttribute(u"z");
  efield = S->GetAttribute(u"error");
  stackfield = S->GetAttribute(u"stack");
  hintfield = S->GetAttribute(u"hint");
  FValueMarkFormat = S->GetAttribute(u"valueformat");
  if (!RowsPresent && !(Adapter && Adapter->PreserveAttributeCase)) {
    // Text that begins with '=' keeps its case, as it is not a plain field name. The test for an
    // empty string comes first because the first character is read after it.
    for (String* f : {&xfield, &yfield, &stackfield, &hintfield, &zfield})
      if (f->empty() || (*f)[0] != u'=') *f = UnicodeUpper(*f);
  }
}

// Runs in a fixed order: scan the series, settle the size, open the svg element, reserve the
// legend, draw the series, add the legend. Ranges have to be complete before anything is drawn,
// since all the series use them.
String THtChartProcessor::GenerateHTML() {
  Width = Packet->HasAttribute(u"chartwidth") ? Packet->GetAttrI(u"chartwidth")
                                              : Packet->GetAttrI(u"width");
  Stretch = Packet->GetAttribute(u"stretch") == u"true";
  xaxisalignmiddle = Packet->GetAttribute(u"xaxis-align") == u"middle";
  SeriesCount = 0;
  SeriesIndex = 0;
  // Starting from the opposite extremes lets the first value set both ends. Bounds still untouched
  // after the scan are replaced further down.
  miny = minx = DBL_MAX;
  maxy = maxx = -DBL_MAX;
  XLabelMaxWidth = 0;
  std::vector<String> names, captions;
  std::vector<THtXMLNode*> series;
  for (int32_t k = 0; Series && k < Series->Count(); ++k)
    if (THtXMLNode* s = Series->GetNode(k); IsSeriesElement(s)) series.push_back(s);
  const bool hasRows = RowCount() > 0;
  for (THtXMLNode* s : series) {
    ++SeriesCount;
    names.push_back(s->GetAttribute(u"name"));
    captions.push_back(s->HasAttribute(u"legendcaption") ? s->GetAttribute(u"legendcaption")
                                                         : s->GetAttribute(u"name"));
    ReadSeriesFields(s);
    if (hasRows) {
      for (int32_t i = 0; i < RowCount(); ++i) {
        // Estimates 7 units per character and stops at 50 characters, so a label can claim 350 at
        // most.
        const int64_t n = std::min<int64_t>(50, int64_t(GetRowText(i, xfield).size()));
        XLabelMaxWidth = std::max<int32_t>(XLabelMaxWidth, int32_t(7 * n));
      }
      CalcSeries(s);
    }
    // These attributes can widen the range but not narrow it: a miny of 5 has no effect when the
    // data already reaches 2.
    if (s->HasAttribute(u"miny")) miny = std::min(miny, iStrToFloat(s->GetAttribute(u"miny")));
    if (s->HasAttribute(u"minx")) minx = std::min(minx, iStrToFloat(s->GetAttribute(u"minx")));
    if (s->HasAttribute(u"maxy")) maxy = std::max(maxy, iStrToFloat(s->GetAttribute(u"maxy")));
    if (s->HasAttribute(u"maxx")) maxx = std::max(maxx, iStrToFloat(s->GetAttribute(u"maxx")));
    if (hasRows) CalcRange(xfield, minx, maxx);
    const String type = s->GetAttribute(u"type");
    // Bars grow from zero, so zero must lie within their range. A chart without rows gets it as
    // well and so has finite bounds.
    if (type == u"bar" || type == u"vbar" || !hasRows) {
      minx = std::min(minx, 0.0);
      miny = std::min(miny, 0.0);
      maxx = std::max(maxx, 0.0);
      maxy = std::max(maxy, 0.0);
    }
    // One series with the setting is enough for the whole chart; GenerateLegend picks the button
    // symbols by these flags.
    if (s->GetAttribute(u"sidebyside") == u"true") IsSidebySide = true;
    if (s->HasAttribute(u"percent3d") && s->GetAttribute(u"percent3d") != u"0") Is3d = true;
  }
  if (xaxisalignmiddle) {
    // Makes the range symmetric so that zero falls in the middle: -3 to 8 becomes -8 to 8.
    maxy = std::max(std::fabs(miny), maxy);
    miny = -maxy;
  }
  StepWidth = IntOr(Packet.get(), u"stepwidth", 30);
  MinHeight = IntOr(Packet.get(), u"minheight", 100);
  MinWidth = IntOr(Packet.get(), u"minwidth", 100);
  // A stretched chart counts just the visible series, so the others take no share of the automatic
  // size. With 10 rows, 2 series and a step of 30 the size is 600.
  const int64_t perRow = Stretch ? VisibleSeriesCount() : SeriesCount;
  const bool autoWidth = Packet->GetAttribute(u"width") == u"auto";
  if (autoWidth) Width = ClampInt(int64_t(RowCount()) * perRow * StepWidth);
  Width = std::max(Width, MinWidth);
  // The svg element below copies its width from the packet, so the computed number has to replace
  // "auto" there.
  if (autoWidth) Packet->SetAttrI(u"width", Width);
  if (Packet->GetAttribute(u"height") == u"auto" && hasRows) {
    Height = ClampInt(int64_t(RowCount()) * perRow * StepWidth);
  } else {
    const String h =
        Packet->GetAttribute(Packet->HasAttribute(u"chartheight") ? u"chartheight" : u"height");
    int32_t v = 0;
    // Text that is no integer leaves Height unchanged, and the minimum below still applies.
    if (TryStrToInt(h, v)) Height = v;
  }
  Height = std::max(Height, MinHeight);
  // A range no value reached starts at 0 (and so ends there).
  if (minx == DBL_MAX) minx = 0;
  if (miny == DBL_MAX) miny = 0;
  // Using the lower bound as a floor keeps the range from ending before it starts.
  if (maxx == -DBL_MAX) maxx = std::max(minx, 0.0);
  if (maxy == -DBL_MAX) maxy = std::max(miny, 0.0);

  THtSVGWriter svg(4096);
  svg.s(u"<svg width=\"").s(HTMLEncodeAttr(Packet->GetAttribute(u"width")));
  svg.s(u"\" height=\"").s(HTMLEncodeAttr(Packet->GetAttribute(u"height"))).s(u"\"");
  if (Packet->HasAttribute(u"id"))
    svg.s(u" id=\"").s(HTMLEncodeAttr(Packet->GetAttribute(u"id"))).s(u"\"");
  if (SeriesCount > 0)
    svg.s(u" class=\"").s(HTMLEncodeAttr(series.back()->GetAttribute(u"type"))).s(u"\"");
  if (Packet->HasAttribute(u"viewbox"))
    svg.s(u" viewbox=\"").s(HTMLEncodeAttr(Packet->GetAttribute(u"viewbox"))).s(u"\"");
  else
    svg.s(u" viewbox=\"0 0 ").s(IntToStr(Width)).s(u" ").s(IntToStr(Height)).s(u"\"");
  if (Packet->HasAttribute(u"style"))
    svg.s(u" style=\"").s(HTMLEncodeAttr(Packet->GetAttribute(u"style"))).s(u"\"");
  svg.s(u">");
  // Set before the legend is laid out, which then takes its share from this rectangle.
  DefaultChartRect = TRectF{0, 0, float(Width), float(Height)};

  if (SeriesCount > 1) {
    // Several series are listed by name, one item each. The first of them decides on
    // legend="false" for the measurement.
    CalcColors(30);
    Legend.Visible = true;
    const int32_t w = CalcLegendWidth(series.front(), &names);
    Legend.CalcLegendRect(Packet.get(), DefaultChartRect, SeriesCount, w, 20, Direction);
  } else if (SeriesCount == 1) {
    CalcColors(10);
    // With one series its chart type decides what the legend lists. An unknown type leaves the
    // legend as it was and is passed over in the drawing loop too.
    if (CHtChartType cls = FindChartType(series.front()->GetAttribute(u"type"))) {
      Legend.Visible = series.front()->GetAttribute(u"legend") == u"true" || cls->ShowLegend(*this);
      if (Legend.Visible) cls->CalcLegend(*this, series.front());
    }
  }

  int32_t drawn = 0;
  THtXMLNode* last = nullptr;
  if (hasRows) {
    for (THtXMLNode* s : series) {
      // A stacked series passes even if its name is filtered out, because for it the filter
      // applies to the stacks, which are checked during drawing.
      const bool visible =
          FilterRecord(s->GetAttribute(u"name")) || !s->GetAttribute(u"stack").empty();
      // Skipping also leaves SeriesIndex alone, so the first visible series has index 0, the one
      // for which bars draw the axes and category labels.
      if (!visible) continue;
      last = s;
      ReadSeriesFields(s);
      if (SeriesIndex >= 0 && size_t(SeriesIndex) < ccolors.size() && s->HasAttribute(u"color"))
        ccolors[size_t(SeriesIndex)] = HTMLColorToAlphaColor(s->GetAttribute(u"color"));
      if (SeriesIndex >= 0 && size_t(SeriesIndex) < ccolors2.size() && s->HasAttribute(u"color2"))
        ccolors2[size_t(SeriesIndex)] = HTMLColorToAlphaColor(s->GetAttribute(u"color2"));
      if (CHtChartType cls = FindChartType(s->GetAttribute(u"type"))) {
        const String order = s->GetAttribute(u"order");
        // Sorting comes before the limit, so that the limit works on rows already in the wanted
        // order.
        if (!order.empty()) SortRows(order);
        if (s->HasAttribute(u"maxcount")) LimitCount(xfield, yfield, s->GetAttrI(u"maxcount"));
        // A new object per series starts with empty members, so styles and gradients of one series
        // don't carry over to the next. It is freed at the end of the block.
        std::unique_ptr<THtChartType> chart = cls->Create();
        chart->Process(*this, s, Rows, xfield, yfield, stackfield, svg, DefaultChartRect);
        ++drawn;
        // With "*" one pass over the rows already covers all the stacks, so further series are not
        // drawn.
        if (stackfield == u"*") break;
      }
      ++SeriesIndex;
    }
  }
  // A chart with a single series leaves its legend to the chart type. The last visible series is
  // passed along, and its legend attribute can still suppress the output.
  if (drawn > 0 && Legend.Visible && SeriesCount > 1) {
    svg.s(kCRLF);
    svg.s(GenerateLegend(last, &names, &captions));
  }
  svg.s(u"</svg>");
  return svg.AsString();
}

}  // namespace ht
