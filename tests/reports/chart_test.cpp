// The chart engine: definition, rows, scales, palettes, the SVG document, legend,
// axes, the type registry and the chart element.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "canvas/test_canvas.h"
#include "chart_test_types.h"
#include "core/base/colors.h"
#include "core/html/html_colors.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"
#include "reports/charts/chart_element.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_types.h"
#include "reports/document/report_document.h"
#include "reports/document/report_elements.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Gives each test the same starting point: invariant number formats, the test canvas with its
// predictable text widths, the registered test types, an empty call record and a fixed ID seed.
// The format settings and canvas class are process-wide and are restored in TearDown. Tests either
// take a processor and call its methods directly, or use Generate to run the whole path from
// definition to SVG text and search the result. The record in charttest::Calls() shows which
// series were actually drawn.
class Chart : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = DefaultFormatSettings();
    SetDefaultFormatSettings(FormatSettings::Invariant());
    savedCanvas_ = DefaultCanvasClass;
    UseTestCanvasClass();
    charttest::RegisterTestTypes();
    // The record is shared between tests, so entries left by an earlier one would spoil the counts
    // checked in Dispatch and SqlChartInReport.
    charttest::Calls().clear();
    SetChartIDSeed(1);
  }
  void TearDown() override {
    SetDefaultFormatSettings(saved_);
    DefaultCanvasClass = savedCanvas_;
  }

  // A processor over the definition Def, as outside a report document.
  std::unique_ptr<THtChartProcessor> Processor(StringView Def) {
    // The fixture owns the parsed element and replaces it on each call, which destroys the tree
    // given to the previous processor. Finish with one processor before asking for the next, as
    // the tests here do.
    element_ = THtXMLNode::Create(String(Def));
    auto p = std::make_unique<THtChartProcessor>();
    p->Parse(element_.get(), String(Def));
    return p;
  }
  String Generate(StringView Def) { return Processor(Def)->GenerateHTML(); }

  std::unique_ptr<THtXMLNode> element_;
  FormatSettings saved_;
  const THtCanvasClass* savedCanvas_ = nullptr;
};

// Builds a rowdata block with one R per pair, the label in X and the number in Y. Labels are
// inserted without escaping, so they must already be valid attribute text.
String Rows(std::initializer_list<std::pair<const char*, double>> Rows) {
  String s = u"<rowdata>";
  for (const auto& [x, y] : Rows)
    s += u"<R X=\"" + Utf8ToString(x) + u"\" Y=\"" + FloatToStr(y, FormatSettings::Invariant()) +
         u"\"/>";
  return s + u"</rowdata>";
}

// Moves on by one character after a hit, so overlapping occurrences count as well.
int Count(const std::string& s, const std::string& part) {
  int n = 0;
  for (size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + 1)) ++n;
  return n;
}

}  // namespace

// --- scales and data -----------------------------------------------------------------------

TEST_F(Chart, ValueScales) {
  // Expected bounds are whole multiples of the step that enclose the data: -45 to 130 with step 30
  // gives -60 and 150. For equal values the range is first widened to 5 to 6, and with step 0.2
  // the expected bottom is 4.8, one step below the value.
  struct Case {
    double lo, hi;
    float step, bottom, top;
  } cases[] = {
      {0, 937, 200, 0, 1000}, {0, 1, 0.2f, 0, 1}, {-45, 130, 30, -60, 150},
      {5, 5, 0.2f, 4.8f, 6},  {0, 60, 10, 0, 60}, {1000, 1003, 0.5f, 1000, 1003},
  };
  auto p = Processor(u"<chart width=\"100\"><series/></chart>");
  for (const Case& c : cases) {
    // Both limits are set anew for each case, because GetYScale itself changes them when they are
    // equal.
    p->miny = c.lo;
    p->maxy = c.hi;
    float top, bottom, step;
    p->GetYScale(nullptr, top, bottom, step);
    EXPECT_FLOAT_EQ(step, c.step) << c.lo << " " << c.hi;
    EXPECT_FLOAT_EQ(bottom, c.bottom) << c.lo << " " << c.hi;
    EXPECT_FLOAT_EQ(top, c.top) << c.lo << " " << c.hi;
  }
  // Equal values: the range becomes one wide before scaling.
  p->miny = p->maxy = 5;
  float top, bottom, step;
  p->GetYScale(nullptr, top, bottom, step);
  EXPECT_EQ(p->miny, 5);
  EXPECT_EQ(p->maxy, 6);
  // The X scale follows the same stepping: 0 to 937 gives 200, as in the first row of the table.
  p->minx = 0, p->maxx = 937;
  p->GetXScale(nullptr, top, bottom, step);
  EXPECT_FLOAT_EQ(step, 200);
}

TEST_F(Chart, AxisValues) {
  const std::vector<double> lin = THtChartProcessor::AxisValues(0, 1000, 200, false);
  EXPECT_EQ(lin, (std::vector<double>{0, 200, 400, 600, 800, 1000}));
  // The logarithmic axis has as many marks as the linear one, five intervals here, but spaced by a
  // constant factor. Zero has no logarithm, so it starts at 1, and the factor is the fifth root of
  // 1000, about 3.98: 1, 3.98, 15.85, 63.1, 251.2, 1000.
  const std::vector<double> log = THtChartProcessor::AxisValues(0, 1000, 200, true);
  const double expected[] = {1, 3.98, 15.85, 63.1, 251.2, 1000};
  ASSERT_EQ(log.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(log[i], expected[i], 0.02) << i;
  // No axis runs away: a step that does not fit the range gives no values.
  EXPECT_TRUE(THtChartProcessor::AxisValues(0, 1e300, 1e-300, false).empty());
  // A bound that is not a number and a step of zero give an empty list too; stepping by zero would
  // never reach the top.
  EXPECT_TRUE(THtChartProcessor::AxisValues(0, NAN, 1, false).empty());
  EXPECT_TRUE(THtChartProcessor::AxisValues(0, 10, 0, false).empty());
}

TEST_F(Chart, RowsAndFieldReferences) {
  auto p = Processor(
      u"<chart width=\"100\"><series/><rowdata>"
      u"<R NAME=\"up\" name=\"low\" Mixed=\"mixed\" V=\"2,5\"/>"
      u"<R name=\"only low\" V=\"x\"/>"
      u"<R class=\"total\" V=\"9\"/><R class=\"totalsum\" V=\"9\"/><R class=\"subtotal\" V=\"3\"/>"
      u"</rowdata></chart>");
  // Totals rows are dropped; a class that only contains "total" later stays.
  ASSERT_EQ(p->RowCount(), 3);
  // For a field reference the upper-case attribute wins over the lower-case one, so row 0 gives
  // "up" and row 1, which has just the lower-case name, falls back to it.
  EXPECT_EQ(U8(p->GetRowText(0, u"=Name")), "up");
  EXPECT_EQ(U8(p->GetRowText(1, u"=Name")), "only low");
  EXPECT_EQ(U8(p->GetRowText(0, u"=Mixed")), "");  // neither MIXED nor mixed
  // A comma is accepted as the decimal sign even under invariant settings, and text that is no
  // number counts as 0 instead of raising an error.
  EXPECT_EQ(p->GetRowValue(0, u"V"), 2.5);
  EXPECT_EQ(p->GetRowValue(1, u"V"), 0);
  // Row 2 is the subtotal row, since the two rows before it with classes starting with "total"
  // were dropped. The expression yields 3 * 2 = 6.
  EXPECT_EQ(p->GetRowValue(2, u"=V * 2"), 6);
  EXPECT_EQ(U8(p->GetRowText(2, u"V")), "3");
}

TEST_F(Chart, StackFilter) {
  // The sequence "~#~" separates the accepted names, and case is ignored when comparing.
  auto p = Processor(u"<chart width=\"100\" stackfilter=\"North~#~south\"><series/></chart>");
  EXPECT_TRUE(p->FilterRecord(u"north"));
  EXPECT_TRUE(p->FilterRecord(u"South"));
  EXPECT_FALSE(p->FilterRecord(u"East"));
  // A lone "~" is not a separator: the filter is the single name "a~b", so "a" by itself does not
  // pass.
  auto one = Processor(u"<chart width=\"100\" stackfilter=\"a~b\"><series/></chart>");
  EXPECT_TRUE(one->FilterRecord(u"A~B"));
  EXPECT_FALSE(one->FilterRecord(u"a"));
  // Without a filter the record is accepted.
  EXPECT_TRUE(Processor(u"<chart width=\"100\"><series/></chart>")->FilterRecord(u"x"));
}

TEST_F(Chart, Palettes) {
  {
    auto p = Processor(
        u"<chart width=\"100\"><series/><colors hue_step=\"40\">"
        u"<c>#ff0000</c><c>#00ff00</c><c>#0000ff</c></colors></chart>");
    p->CalcColors(30);
    ASSERT_EQ(p->ccolors.size(), 50u);
    // The listed colours come first, in their order and with the alpha byte set to FF. Later
    // entries repeat them with the hue moved on by hue_step, so entry 3 derives from entry 0 and
    // entry 4 from entry 1.
    EXPECT_EQ(p->ccolors[0], 0xFFFF0000u);
    EXPECT_EQ(p->ccolors[1], 0xFF00FF00u);
    EXPECT_EQ(p->ccolors[2], 0xFF0000FFu);
    // Hues are compared with a tolerance of one degree, because the colour passed through whole
    // RGB bytes on the way.
    const THSBRecord e3 = RGBColortoHSB(p->ccolors[3]);
    const THSBRecord e4 = RGBColortoHSB(p->ccolors[4]);
    EXPECT_NEAR(e3.Hue, 40, 1);   // red one step on
    EXPECT_NEAR(e4.Hue, 160, 1);  // green one step on
    // The list has 50 entries, yet series index 49 already comes round to the first colour.
    EXPECT_EQ(p->SeriesColor(49), p->ccolors[0]);
  }
  {
    // Start hue 350: the next hue passes 360 and wraps by 310, with more saturation.
    const uint32_t start = 0xFF000000u | HSBtoRGBColor(350, 50, 80);
    const String def = u"<chart width=\"100\"><series/><colors start=\"" + HTMLColortoStr(start) +
                       u"\" hue_step=\"30\"/></chart>";
    auto p = Processor(def);
    p->CalcColors(10);
    const THSBRecord s0 = RGBColortoHSB(p->ccolors[0]);
    const THSBRecord s1 = RGBColortoHSB(p->ccolors[1]);
    // 350 + 30 = 380, which is past the full circle, and 380 - 310 = 70. Wrapping by 310 and not
    // 360 keeps the second round off the hues of the first, and the saturation goes up by 15.
    EXPECT_NEAR(s1.Hue, 70, 1);
    EXPECT_NEAR(s1.Saturation, s0.Saturation + 15, 1);
    EXPECT_EQ(p->ccolors2[1], p->ccolors[1]);
  }
  EXPECT_THROW(
      Processor(u"<chart width=\"1\"><series/><colors hue_step=\"x\"/></chart>")->CalcColors(10),
      EConvertError);
}

TEST_F(Chart, LimitCountKeepsTheSmallest) {
  auto p = Processor(u"<chart width=\"100\"><series/>" +
                     Rows({{"a", 5}, {"b", 1}, {"c", 4}, {"d", 2}, {"e", 3}}) + u"</chart>");
  // Passed as variables because LimitCount may rewrite the field names, as the second half of this
  // test shows.
  String x = u"X", y = u"Y";
  p->LimitCount(x, y, 3);
  // Three rows are kept in ascending order of Y: b (1), d (2), e (3). The remaining two, a and c,
  // are merged into one extra row whose label carries their count and whose Y is 5 + 4 = 9.
  ASSERT_EQ(p->RowCount(), 4);
  EXPECT_EQ(U8(p->GetRowText(0, u"X")), "b");
  EXPECT_EQ(U8(p->GetRowText(2, u"X")), "e");
  EXPECT_EQ(U8(p->GetRowText(3, u"X")), "...(2)");
  EXPECT_EQ(U8(p->GetRowText(3, u"Y")), "9");
  // An expression is stored in "_y_" first.
  auto q = Processor(u"<chart width=\"100\"><series/>" + Rows({{"a", 1}, {"b", 2}, {"c", 3}}) +
                     u"</chart>");
  String qx = u"X", qy = u"=Y * 10";
  q->LimitCount(qx, qy, 1);
  EXPECT_EQ(U8(qy), "_y_");
  // With the expression the values are 10, 20 and 30. The limit of 1 keeps the 10, and the merged
  // row holds 20 + 30 = 50.
  EXPECT_EQ(U8(q->GetRowText(1, u"_y_")), "50");
}

TEST_F(Chart, StacksAddUpAcrossSeries) {
  auto p = Processor(
      u"<chart width=\"100\"><series/><rowdata>"
      u"<R X=\"a\" S=\"n\" Y=\"3\"/><R X=\"a\" S=\"s\" Y=\"-2\"/><R X=\"b\" S=\"n\" Y=\"4\"/>"
      u"</rowdata></chart>");
  p->AddStackValue(u"n", u"a", 3, 0);
  p->AddStackValue(u"s", u"a", -2, 0);
  p->AddStackValue(u"n", u"a", 5, 0);
  ASSERT_EQ(p->StackValues.size(), 1u);
  // Positive and negative values are summed apart: 3 + 5 = 8 upwards and -2 downwards, while maxy
  // keeps the largest single value. The three calls share the category "a", hence one entry in
  // StackValues, but use two stacks, hence two in StackSums.
  EXPECT_EQ(p->StackValues[0].sumpy, 8);
  EXPECT_EQ(p->StackValues[0].summy, -2);
  EXPECT_EQ(p->StackValues[0].maxy, 5);
  EXPECT_EQ(p->StackSums.size(), 2u);
  // The field names are set by hand because CollectStacks is called directly here, without a
  // series being drawn first.
  p->xfield = u"X";
  p->yfield = u"Y";
  p->stackfield = u"S";
  // Starting with the limits reversed lets the first real value replace both of them.
  p->miny = 1e300, p->maxy = -1e300;
  TXList x;
  p->CollectStacks(x, nullptr, false);
  ASSERT_EQ(x.size(), 2u);
  // Category a nets 3 - 2 = 1 and b has the single 4. StackList collects the distinct stack names
  // n and s.
  EXPECT_EQ(x[0].sum, 1);
  EXPECT_EQ(x[1].sum, 4);
  EXPECT_EQ(p->StackList->Count(), 2);
  EXPECT_EQ(p->maxy, 4);
}

// --- the document --------------------------------------------------------------------------

TEST_F(Chart, Sizing) {
  String rows = u"<rowdata>";
  for (int i = 0; i < 12; ++i) rows += u"<R X=\"" + IntToStr(i) + u"\" Y=\"1\"/>";
  rows += u"</rowdata>";
  auto p = Processor(
      u"<chart width=\"auto\" chartwidth=\"400\" height=\"200\"><series>"
      u"<s name=\"a\" type=\"testchart\" x=\"X\" y=\"Y\"/><s name=\"b\" type=\"testchart\" x=\"X\" "
      u"y=\"Y\"/></series>" +
      rows + u"</chart>");
  const std::string svg = U8(p->GenerateHTML());
  // The automatic width comes out at 720, not at the 400 given as chartwidth. The result has to
  // agree in three places: the Width field, the svg tag with its viewbox, and the width attribute
  // written back to the packet.
  EXPECT_EQ(p->Width, 720);
  EXPECT_TRUE(
      svg.starts_with("<svg width=\"720\" height=\"200\" class=\"testchart\" "
                      "viewbox=\"0 0 720 200\">"))
      << svg;
  EXPECT_EQ(U8(p->Packet->GetAttribute(u"width")), "720");

  const std::string noRows =
      U8(Generate(u"<chart width=\"300\" height=\"auto\"><series/></chart>"));
  // Without rows an automatic height stays "auto" in the tag, while the viewbox, which needs a
  // number, uses 100.
  EXPECT_TRUE(noRows.starts_with("<svg width=\"300\" height=\"auto\" viewbox=\"0 0 300 100\">"))
      << noRows;
  // An automatic width without chartwidth, a missing width and a font size that is no number end
  // in the same conversion error.
  for (const char16_t* bad :
       {u"<chart width=\"auto\"><series/></chart>", u"<chart><series/></chart>",
        u"<chart width=\"10\" fontsize=\"big\"><series><s/><s/></series></chart>"})
    EXPECT_THROW(Generate(bad), EConvertError) << U8(bad);
  // Set to null to provoke the error; TearDown puts the saved class back, so later tests are not
  // affected.
  DefaultCanvasClass = nullptr;
  try {
    Generate(u"<chart width=\"10\"><series><s/><s/></series></chart>");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Default canvas class is not set");
  }
}

TEST_F(Chart, StartTagValuesAreEscaped) {
  const std::string svg = U8(Generate(
      u"<chart width=\"10\" height=\"1&quot; onload=&quot;x\" id=\"a&lt;b\" style=\"fill:&quot;\" "
      u"viewbox=\"0 0 1 1&quot;&gt;\"><series><s type=\"t&quot;x\"/></series></chart>"));
  // Parsing the definition decodes the entities, so the values must be encoded again on output.
  // Written raw, the quote in the height value would close the attribute and turn the rest into an
  // onload attribute. The order of the attributes is set by the generator and not by the
  // definition, and the class comes from the type of the series.
  EXPECT_TRUE(svg.starts_with(
      "<svg width=\"10\" height=\"1&quot; onload=&quot;x\" id=\"a&lt;b\" class=\"t&quot;x\" "
      "viewbox=\"0 0 1 1&quot;&gt;\" style=\"fill:&quot;\">"))
      << svg;
}

TEST_F(Chart, Dispatch) {
  const String rows = Rows({{"a", 1}, {"b", 2}});
  const String def =
      u"<chart width=\"300\" height=\"200\" stackfilter=\"one~#~three\"><series>"
      u"<s name=\"one\" type=\"testchart\" x=\"X\" y=\"Y\"/>"
      u"<s name=\"two\" type=\"testchart\" x=\"X\" y=\"Y\"/>"
      u"<s name=\"three\" type=\"TestChart\" x=\"X\" y=\"Y\"/>"
      u"<s name=\"four\" type=\"testchart\" x=\"X\" y=\"Y\" stack=\"S\"/>"
      u"</series>" +
      rows + u"</chart>";
  Generate(def);
  // "two" is filtered out, "three" has no registered type (the name's case differs)
  // but still counts, "four" passes by its stack.
  ASSERT_EQ(charttest::Calls().size(), 2u);
  EXPECT_EQ(U8(charttest::Calls()[0].Name), "one");
  EXPECT_EQ(charttest::Calls()[0].SeriesIndex, 0);
  EXPECT_EQ(U8(charttest::Calls()[1].Name), "four");
  // Indexes run over the series that pass the filter: "one" has 0, "three" uses up 1 though
  // nothing is drawn for it, and "four" gets 2.
  EXPECT_EQ(charttest::Calls()[1].SeriesIndex, 2);
  charttest::Calls().clear();
  Generate(
      u"<chart width=\"300\" height=\"200\"><series>"
      u"<s name=\"one\" type=\"testchart\" x=\"X\" y=\"Y\" stack=\"*\"/>"
      u"<s name=\"two\" type=\"testchart\" x=\"X\" y=\"Y\" stack=\"*\"/></series>" +
      rows + u"</chart>");
  // Two series with the stack "*" are drawn together, so the type is called once and not twice.
  ASSERT_EQ(charttest::Calls().size(), 1u);
  EXPECT_EQ(U8(charttest::Calls()[0].Stack), "*");
  charttest::Calls().clear();
  Generate(
      u"<chart width=\"300\" height=\"200\"><series><s name=\"one\" type=\"testchart\"/>"
      u"</series></chart>");
  EXPECT_TRUE(charttest::Calls().empty());  // no rows: nothing is drawn
}

TEST_F(Chart, LegendLayout) {
  // The field r is the expected legend rectangle and sr the plot area left after the legend has
  // taken its space. An empty position follows the reading direction, an explicit "Left" is
  // mirrored under right to left and matches in any case, and an unknown word such as "middle"
  // reserves no space.
  struct Case {
    const char16_t* position;
    TCSSDirection direction;
    TLegendPosition expected;
    TRectF r, sr;
  } cases[] = {
      {u"bottom",
       TCSSDirection::cdLTR,
       TLegendPosition::lpBottom,
       {25, 250, 325, 290},
       {0, 0, 350, 250}},
      {u"top", TCSSDirection::cdLTR, TLegendPosition::lpTop, {25, 10, 325, 50}, {0, 50, 350, 300}},
      {u"", TCSSDirection::cdLTR, TLegendPosition::lpRight, {245, 20, 345, 120}, {0, 0, 250, 300}},
      {u"", TCSSDirection::cdRTL, TLegendPosition::lpLeft, {5, 20, 105, 120}, {105, 0, 350, 300}},
      {u"Left",
       TCSSDirection::cdRTL,
       TLegendPosition::lpRight,
       {245, 20, 345, 120},
       {0, 0, 250, 300}},
      {u"none", TCSSDirection::cdLTR, TLegendPosition::lpNone, {0, 0, 0, 0}, {0, 0, 350, 300}},
      {u"middle", TCSSDirection::cdLTR, TLegendPosition(0xFF), {0, 0, 0, 0}, {0, 0, 350, 300}},
  };
  for (const Case& c : cases) {
    auto def =
        THtXMLNode::Create(u"<chart><legend position=\"" + String(c.position) + u"\"/></chart>");
    THtChartLegend l;
    // Set afresh for each case because CalcLegendRect shrinks it in place.
    TRectF sr{0, 0, 350, 300};
    // Five items of 100 by 20 px. At the side they form one column 100 px high, from 20 to 120. At
    // the bottom three fit across 350 px, so the block is 300 wide, centred from 25 to 325, and
    // two lines or 40 px high.
    l.CalcLegendRect(def.get(), sr, 5, 100, 20, c.direction);
    EXPECT_EQ(l.Position, c.expected) << U8(c.position);
    EXPECT_EQ(l.R, c.r) << U8(c.position) << " " << l.R.Left << " " << l.R.Top << " " << l.R.Right
                        << " " << l.R.Bottom;
    EXPECT_EQ(sr, c.sr) << U8(c.position) << " " << sr.Left << " " << sr.Top << " " << sr.Right
                        << " " << sr.Bottom;
  }
  auto def = THtXMLNode::Create(u"<chart><legend position=\"bottom\"/></chart>");
  THtChartLegend l;
  TRectF sr{0, 0, 350, 300};
  l.CalcLegendRect(def.get(), sr, 5, 100, 20, TCSSDirection::cdLTR);
  // Five items in three columns need a second, partly filled line.
  EXPECT_EQ(l.Cols, 3);
  EXPECT_EQ(l.Lines, 2);
}

TEST_F(Chart, LegendOfSeries) {
  const String body =
      u"<series><s name=\"a&lt;1\" type=\"testchart\" x=\"X\" y=\"Y\"/>"
      u"<s name=\"it's\" type=\"testchart\" x=\"X\" y=\"Y\"/></series>" +
      Rows({{"a", 1}}) + u"<legend position=\"bottom\"/></chart>";
  const std::string plain = U8(Generate(u"<chart width=\"400\" height=\"300\">" + body));
  // The series name was decoded when the definition was parsed, so the "<" in it must appear
  // encoded again, both in the value attribute here and in the text checked below.
  EXPECT_NE(plain.find("<g class=\"chart-legend\"><g class=\"chart-legend-item\" value=\"a&lt;1\">"
                       "<circle r=\"5\""),
            std::string::npos)
      << plain;
  EXPECT_NE(plain.find(">a&lt;1</text>"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("<a "), std::string::npos);
  // Interactive, with the second series filtered out.
  const std::string active = U8(Generate(
      u"<chart width=\"400\" height=\"300\" active=\"true\" stackfilter=\"a&lt;1\">" + body));
  // In an interactive chart the legend lists the filtered-out series too, so that it can be
  // switched on again: a series that passes the filter is bold, the other one struck through and
  // faded.
  EXPECT_NE(active.find("<a style=\"cursor: pointer;font-weight: bold;\" "
                        "onclick=\"THtChartTransformer.ToggleLegend(this,'a&lt;1')\">"),
            std::string::npos)
      << active;
  EXPECT_NE(active.find("<a style=\"cursor: pointer;text-decoration: line-through; opacity: 0.5;\" "
                        "onclick=\"THtChartTransformer.ToggleLegend(this,'it''s')\">"),
            std::string::npos)
      << active;
  EXPECT_NE(active.find("class=\"sidebutton\"><text"), std::string::npos);
  EXPECT_NE(active.find("&#x2752;</text></a>"), std::string::npos);
  // "none": no legend group at all.
  String none = body;
  // The 6 is the length of "bottom". The word occurs in the body just once, in the legend, so the
  // first hit is the right one.
  none.replace(none.find(u"bottom"), 6, u"none");
  EXPECT_EQ(U8(Generate(u"<chart width=\"400\" height=\"300\">" + none)).find("chart-legend"),
            std::string::npos);
}

TEST_F(Chart, LegendPerRow) {
  // A single series whose type wants a legend: one item per row with its value.
  const std::string svg = U8(Generate(
      u"<chart width=\"400\" height=\"300\"><series><s name=\"s\" type=\"testlegend\" x=\"X\" "
      u"y=\"Y\"/></series>" +
      Rows({{"alpha", 1234.5}, {"b", 2}}) + u"<legend position=\"right\"/></chart>"));
  EXPECT_NE(svg.find("<g class=\"chart-legend-item\" value=\"alpha\">"), std::string::npos) << svg;
  // The value goes through number formatting, which adds the thousands separator: 1234.5 becomes
  // 1,234.5.
  EXPECT_NE(svg.find("style=\"font-weight: bold\">1,234.5</text>"), std::string::npos) << svg;
  // The same as a single plain series: no legend.
  const std::string plain = U8(Generate(
      u"<chart width=\"400\" height=\"300\"><series><s name=\"s\" type=\"testchart\" x=\"X\" "
      u"y=\"Y\"/></series>" +
      Rows({{"alpha", 1}}) + u"</chart>"));
  EXPECT_EQ(plain.find("chart-legend"), std::string::npos);
}

TEST_F(Chart, LegendItemWidth) {
  // The test canvas: 13 px Arial measures 6.5 px a character.
  auto p = Processor(u"<chart width=\"400\"><series><s name=\"x\"/></series></chart>");
  const std::vector<String> names = {u"abcdefghij", u"ab"};
  // The widest name decides: ten characters at 6.5 px are 65, plus 25 px beside the text.
  EXPECT_EQ(p->CalcLegendWidth(p->Series->GetNode(0), &names), 65 + 25);
  const std::vector<String> shortNames = {u"a"};
  // One character measures 6.5 px, which is raised to the minimum text width of 50 before the 25
  // is added.
  EXPECT_EQ(p->CalcLegendWidth(p->Series->GetNode(0), &shortNames), 50 + 25);
  // With the legend switched off on the series the names no longer matter and the bare minimum of
  // 50 comes back.
  p->Series->GetNode(0)->SetAttr(u"legend", u"false");
  EXPECT_EQ(p->CalcLegendWidth(p->Series->GetNode(0), &names), 50);
}

// --- axes ----------------------------------------------------------------------------------

namespace {

// Wraps the rows in a 400 by 300 chart with a single series that asks for axes. Both attribute
// strings are pasted in as written, so they must be well-formed and must not repeat an attribute
// already present.
String AxesChart(StringView Attrs, StringView SeriesAttrs, const String& rows) {
  return u"<chart width=\"400\" height=\"300\" " + String(Attrs) +
         u"><series><s name=\"s\" type=\"testchart\" axes=\"true\" x=\"X\" y=\"Y\" " +
         String(SeriesAttrs) + u"/></series>" + rows + u"</chart>";
}

// Returns the first capture group of each match in document order, so the pattern needs at least
// one group.
std::vector<std::string> Matches(const std::string& s, const std::string& re) {
  std::vector<std::string> out;
  std::regex r(re);
  for (auto it = std::sregex_iterator(s.begin(), s.end(), r); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

}  // namespace

TEST_F(Chart, VerticalValueAxis) {
  const String rows = Rows({{"a", 0}, {"b", 937}});
  // Plot 50..380 x 20..260: yscale = 240 / 1000.
  const std::string svg = U8(Generate(AxesChart(u"", u"", rows)));
  const size_t grid = svg.find(
      "<path  fill=\"none\" stroke=\"#e0e0ea\" shape-rendering=\"crispEdges\" "
      "class=\"xlines\" d=\"");
  ASSERT_NE(grid, std::string::npos) << svg;
  // Cuts out the grid path alone, up to its closing quote, so that other paths in the SVG cannot
  // add matches.
  const std::string d = svg.substr(grid, svg.find("\"/>", grid) - grid);
  // The scale runs from 0 to 1000 in steps of 200, and 200 * 0.24 = 48 px apart. Counting up from
  // 260 and adding half a pixel gives 260.5, 212.5 and so on to 20.5.
  EXPECT_EQ(Matches(d, "M50 ([0-9.]+) ?h330 z"),
            (std::vector<std::string>{"260.5", "212.5", "164.5", "116.5", "68.5", "20.5"}))
      << d;
  // Labels end 10 px left of the plot, at x = 40, with their baseline 5 px below the grid
  // position: 260 + 5 = 265, 212 + 5 = 217.
  EXPECT_EQ(Matches(svg, "<text x=\"40 \" y=\"([0-9.]+) \" text-anchor=\"end\">"),
            (std::vector<std::string>{"265", "217", "169", "121", "73", "25"}))
      << svg;
  EXPECT_NE(svg.find(">1,000</text>"), std::string::npos);
  EXPECT_EQ(Count(svg, "class=\"xlines\""), 2);
  // Right to left: 10 px right of the plot, no anchor.
  const std::string rtl = U8(Generate(AxesChart(u"direction=\"rtl\"", u"", rows)));
  EXPECT_EQ(Matches(rtl, "<text x=\"390 \" y=\"([0-9.]+) \">"),
            (std::vector<std::string>{"265", "217", "169", "121", "73", "25"}))
      << rtl;
  // Interactive marks toggle.
  EXPECT_EQ(Count(U8(Generate(AxesChart(u"active=\"true\"", u"", rows))),
                  "onclick=\"THtChartTransformer.ToggleMarks(this)\""),
            6);
}

TEST_F(Chart, LogAxisAndWall) {
  const String rows = Rows({{"a", 0}, {"b", 937}});
  const std::string log = U8(Generate(AxesChart(u"", u"log=\"true\"", rows)));
  // These are the marks that AxisValues gives for 0 to 1000 with step 200 on a logarithmic axis,
  // rounded to two decimals.
  EXPECT_NE(log.find(">3.98</text>"), std::string::npos) << log;
  EXPECT_NE(log.find(">251.19</text>"), std::string::npos) << log;
  const std::string flat = U8(Generate(AxesChart(u"", u"", rows)));
  EXPECT_EQ(flat.find("#e0e0e0"), std::string::npos);
  // A dx on the series gives the chart depth, and with it a grey wall behind the plot, offset by
  // those 10 px. The flat chart above must not contain the wall's colour.
  const std::string wall = U8(Generate(AxesChart(u"", u"dx=\"10\"", rows)));
  const size_t w =
      wall.find("<path  fill=\"#e0e0e0\"  d=\"M49 20 40 30v240 h330 l10 -10 h-330 v-240 z\"/>");
  ASSERT_NE(w, std::string::npos) << wall;
  // SVG paints in document order, so the wall has to be written before the grid lines or it would
  // cover them.
  EXPECT_LT(w, wall.find("class=\"xlines\""));
}

TEST_F(Chart, CategoryLabels) {
  String rows = u"<rowdata>";
  for (int i = 0; i < 8; ++i) rows += u"<R X=\"label-number" + IntToStr(i % 10) + u"\" Y=\"1\"/>";
  rows += u"</rowdata>";
  // Eight categories in a 320 px plot: 40 px each, labels of 12 characters (84 px).
  const std::string svg =
      U8(Generate(u"<chart width=\"390\" height=\"300\"><series><s name=\"s\" "
                  u"type=\"testchart\" axes=\"true\" x=\"X\" y=\"Y\"/></series>" +
                  rows + u"</chart>"));
  // A label is about twice as wide as its slot, so the labels are turned by 90 degrees, and the
  // whole set is turned, not just some of them.
  EXPECT_EQ(Count(svg, "transform=\"rotate(-90, "), 8) << svg;
  EXPECT_NE(
      svg.find("<text x=\"82 \" y=\"274 \" text-anchor=\"end\" transform=\"rotate(-90, 75 ,271 "
               ")\">label-number0</text>"),
      std::string::npos)
      << svg;
  // A date under a date format is written in it; a number format leaves the text.
  const String dates = u"<rowdata><R X=\"2026-03-05\" Y=\"1\"/><R X=\"soon\" Y=\"2\"/></rowdata>";
  const std::string d = U8(Generate(AxesChart(u"xmarkformat=\"dd.mm.yyyy\"", u"", dates)));
  EXPECT_NE(d.find(">05.03.2026</text>"), std::string::npos) << d;
  EXPECT_NE(d.find(">soon</text>"), std::string::npos) << d;
  const std::string n = U8(Generate(AxesChart(u"xmarkformat=\"#.00\"", u"", dates)));
  EXPECT_NE(n.find(">2026-03-05</text>"), std::string::npos) << n;
  // Labels left of the plot carry the type's attributes.
  const std::string h = U8(Generate(AxesChart(u"", u"vertical=\"false\"", dates)));
  EXPECT_NE(h.find("<text x=\"45\" text-anchor=\"end\" y=\"107.5\">2026-03-05</text>"),
            std::string::npos)
      << h;
}

TEST_F(Chart, ValueMarkAndIds) {
  auto p = Processor(u"<chart width=\"100\" valueformat=\"0.0\"><series/></chart>");
  // Shows the valueformat of the chart at work, 3.14159 cut to one decimal, and the space that
  // follows each coordinate, which exact string comparisons have to include.
  EXPECT_EQ(U8(p->ValueMark(10, 20.5f, 3.14159f, u"middle")),
            "<text x=\"10 \" y=\"20.5 \" text-anchor=\"middle\" class=\"valuemark\">3.1</text>");
  SetChartIDSeed(7);
  const String a = THtChartProcessor::GenerateID();
  const String b = THtChartProcessor::GenerateID();
  // Restarting from the same seed repeats the sequence, which is what lets tests compare generated
  // documents; without a restart two calls in a row differ.
  SetChartIDSeed(7);
  EXPECT_EQ(THtChartProcessor::GenerateID(), a);
  EXPECT_NE(a, b);
  // 32 hexadecimal digits and two braces.
  EXPECT_EQ(a.size(), 34u);
  EXPECT_TRUE(std::regex_match(U8(a), std::regex("\\{[0-9A-F]{32}\\}"))) << U8(a);
  float x1, y1, x2, y2;
  // For angles 0 and 90 with radii 10 and 5 the points are (10, 0) and (0, 5). The zeros are
  // compared with a tolerance, because the cosine of 90 degrees is not exactly zero in floating
  // point.
  THtChartProcessor::EllipsePoints(0, 90, 10, 5, x1, y1, x2, y2);
  EXPECT_FLOAT_EQ(x1, 10);
  EXPECT_NEAR(y1, 0, 1e-6);
  EXPECT_NEAR(x2, 0, 1e-6);
  EXPECT_FLOAT_EQ(y2, 5);
}

// --- registry ------------------------------------------------------------------------------

TEST_F(Chart, Registry) {
  // The name is stored in lower case while the lookup compares it exactly, so "Pie2" is not found
  // but "pie2" is. The empty title is replaced by the stored name. Nothing in this fixture removes
  // the entry again after the test.
  RegisterChartType(u"Pie2", ChartTypeClassOf<charttest::TTestChart>(), u"");
  EXPECT_EQ(FindChartType(u"Pie2"), nullptr);
  EXPECT_EQ(FindChartType(u"pie2"), ChartTypeClassOf<charttest::TTestChart>());
  // A copy, so that the second registration below cannot change what it is compared with.
  const std::vector<THtChartTypeContainer> before = ChartTypes().Entries();
  // Returns an empty container for an unknown name, so a missing entry shows up as a failed title
  // comparison and not as a crash.
  auto entry = [](StringView name) {
    for (const THtChartTypeContainer& e : ChartTypes().Entries())
      if (e.Name == name) return e;
    return THtChartTypeContainer{};
  };
  EXPECT_EQ(U8(entry(u"pie2").Title), "pie2");
  // A second registration replaces the entry in its place.
  RegisterChartType(u"pie2", ChartTypeClassOf<charttest::TTestLegendChart>(), u"Second");
  const std::vector<THtChartTypeContainer> after = ChartTypes().Entries();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].Name, before[i].Name);
  EXPECT_EQ(U8(entry(u"pie2").Title), "Second");
  EXPECT_EQ(FindChartType(u"pie2"), ChartTypeClassOf<charttest::TTestLegendChart>());
  EXPECT_TRUE(ChartTypeClassOf<charttest::TTestLegendChart>()->ShowLegend(
      *Processor(u"<chart width=\"1\"/>")));
  EXPECT_FALSE(
      ChartTypeClassOf<charttest::TTestChart>()->ShowLegend(*Processor(u"<chart width=\"1\"/>")));
}

// --- the element ---------------------------------------------------------------------------

namespace {

// Two series, so that a legend is wanted, and a row value containing "-->", which ActiveElement
// uses to check that the stored comment is not cut short.
const char16_t kActive[] =
    u"<p><chart width=\"300\" height=\"200\" active=\"true\"><series><s name=\"a\" "
    u"type=\"testchart\" x=\"X\" y=\"Y\"/><s name=\"b\" type=\"testchart\" x=\"X\" y=\"Y\"/>"
    u"</series><rowdata><R X=\"a--&gt;b\" Y=\"1\"/><R X=\"c\" Y=\"2\"/></rowdata></chart></p>";

}  // namespace

TEST_F(Chart, ElementLeftAlone) {
  EXPECT_EQ(ReportElementClasses().GetElementClass(u"Chart"), &TChartElement::StaticClass());
  // Has neither rowdata nor sql, so there is nothing to draw and the element is written out as it
  // came.
  const char16_t* same = u"<chart width=\"10\"><series><s name=\"a\"></s></series></chart>";
  EXPECT_EQ(U8(ReportElementsToHtml(same)), U8(same));
  // Inside a data packet the packet's template owns the chart.
  THtmlNode packet(u"DATAPACKET");
  // The cast holds because AddChild is given the class to create, and that class is TChartElement.
  auto* chart = static_cast<TChartElement*>(packet.AddChild(&TChartElement::StaticClass()));
  chart->SetTag(u"chart");
  chart->SetAttr(u"width", u"10");
  // This chart does have rows, so it would be drawn anywhere else; it is the DATAPACKET parent
  // that leaves it unchanged.
  chart->SetInnerHTML(u"<rowdata><r x=\"1\"></r></rowdata>");
  EXPECT_EQ(U8(chart->OuterHTML()),
            "<chart width=\"10\"><rowdata><r x=\"1\"></r></rowdata></chart>");
  const std::string plain = U8(ReportElementsToHtml(
      u"<chart width=\"10\" height=\"20\"><series/><rowdata></rowdata></chart>"));
  // (Read back as HTML, the SVG attribute has its capital: viewBox.)
  EXPECT_EQ(plain, "<svg height=\"20\" viewBox=\"0 0 100 100\" width=\"10\"></svg>");
}

TEST_F(Chart, ActiveElement) {
  const std::string html = U8(ReportElementsToHtml(kActive));
  EXPECT_TRUE(html.starts_with("<p><div class=\"chart\"> <div class=\"chartmenubutton\">")) << html;
  EXPECT_NE(html.find("<div class=\"chartmenu-item\" onclick=\"THtChartTransformer.SetType(this, "
                      "'testchart')\">Test chart</div>"),
            std::string::npos)
      << html;
  const size_t right = html.find("SetLegendPos(this, 'right')\">Right</div>");
  const size_t top = html.find("SetLegendPos(this, 'top')\">Top</div>");
  ASSERT_NE(right, std::string::npos);
  // Fixes the order of the legend menu, with Right listed before Top.
  EXPECT_LT(right, top);
  EXPECT_NE(html.find("onresize=\"THtChartTransformer.Resize(this)\""), std::string::npos);
  EXPECT_NE(html.find("<xchart><!--<xchart active=\"true\""), std::string::npos) << html;
  EXPECT_NE(html.find("--></xchart></svg></div></p>"), std::string::npos) << html;
  // The row's "-->" cannot end the comment.
  const size_t open = html.find("<!--");
  // Searching forward from the comment's start and backward from the end must reach the same
  // "-->", which means there is no earlier one inside the stored definition.
  EXPECT_EQ(html.find("-->", open), html.rfind("--></xchart>"));
  // The second of two adjacent hyphens is written as a character reference. The text then has no
  // "--" in it, and an XML parser turns the reference back into a hyphen.
  EXPECT_NE(html.find("x=\"a-&#45;&gt;b\""), std::string::npos) << html;
}

TEST_F(Chart, StoredDefinitionReadsBack) {
  // Hyphens at the start, at the end, in odd and even runs and alone, along with a whole comment
  // and the markup characters.
  const char16_t* values[] = {u"a-->b", u"--", u"---", u"<!-- x -->", u"q\"'&<>", u"-", u"a - b"};
  for (const char16_t* v : values) {
    THtmlNode root;
    // The placeholder in sql is needed so that a text node exists for SetContent to fill further
    // down.
    root.Parse(u"<xchart><rowdata><r x=\"\"></r></rowdata><sql>t</sql></xchart>");
    THtNode* xchart = root.GetNode(0);
    xchart->GetNode(0)->GetNode(0)->SetAttr(u"x", v);
    // The added hyphen makes each content end in one, right before the closing tag, and turns the
    // single "-" into a pair.
    xchart->GetNode(1)->GetNode(0)->SetContent(String(v) + u"-");
    const String text = ChartDefinitionText(xchart);
    EXPECT_EQ(text.find(u"--"), String::npos) << U8(text);
    // The first ">" after the attribute must be the one that ends the tag, directly behind its
    // slash. A raw ">" inside the value would be found earlier and fail the comparison.
    EXPECT_EQ(text.find(u'>', text.find(u"x=")), text.find(u"/>", text.find(u"x=")) + 1)
        << U8(text);
    auto back = THtXMLNode::Create(text);
    EXPECT_EQ(U8(back->NodebyName(u"rowdata")->GetNode(0)->GetAttribute(u"x")), U8(v));
    EXPECT_EQ(U8(back->NodebyName(u"sql")->TextContent()), U8(String(v) + u"-"));
  }
}

TEST_F(Chart, SqlChartInReport) {
  auto doc = THtReportDocument::CreatefromString(
      u"<chart width=\"300\" height=\"200\" active=\"true\"><series>"
      u"<s name=\"a\" type=\"testchart\" x=\"X\" y=\"Y\"/></series>"
      u"<sql type=\"xml\" filter=\"Y &gt; 1\">data/R</sql></chart>");
  // The sql text "data/R" selects the R nodes of this variable. With the filter Y > 1 the rows
  // with 1 and 0 drop out, and b and c remain.
  doc->RegisterVariable(u"data",
                        THtXMLNode::Create(u"<d><R X=\"a\" Y=\"1\"/><R X=\"b\" Y=\"2\"/><R X=\"c\" "
                                           u"Y=\"3\"/><R X=\"d\" Y=\"0\"/></d>"));
  const std::string html = U8(doc->Render());
  // Rendering the report draws the single series exactly once.
  ASSERT_EQ(charttest::Calls().size(), 1u);
  // The filter keeps exactly the rows it does not find false; the stored rows
  // are those, the SQL text is gone.
  EXPECT_NE(html.find("rows=\"&lt;ROWDATA&gt;&lt;R X=&quot;b&quot; Y=&quot;2&quot;/&gt;&lt;R "
                      "X=&quot;c&quot; Y=&quot;3&quot;/&gt;&lt;/ROWDATA&gt;\""),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("data/R"), std::string::npos) << html;

  // Drawn again from the stored definition, outside a report: the stored rows.
  const size_t open = html.find("<!--") + 4;
  const String stored = Utf8ToString(html.substr(open, html.find("-->", open) - open));
  auto el = THtXMLNode::Create(stored);
  THtChartProcessor p;
  p.Parse(el.get(), stored);
  ASSERT_EQ(p.RowCount(), 2);
  EXPECT_EQ(U8(p.GetRowText(1, u"X")), "c");

  auto noAdapter = THtReportDocument::CreatefromString(
      u"<chart width=\"300\"><series/><sql type=\"nosuchadapter\">x</sql></chart>");
  // Caught by hand and not with EXPECT_THROW, so that the message can be compared as well.
  try {
    noAdapter->Render();
    ADD_FAILURE() << "no error";
  } catch (const EHtReportException& e) {
    EXPECT_EQ(U8(e.Message()), "No SQL adapter available");
  }
}

TEST_F(Chart, HtcliChart) {
  const std::string file = httest::TempDir() + "htcli_chart.xml";
  {
    // The inner block closes the stream, and so flushes the file, before the command line tool
    // opens it.
    std::ofstream f(file);
    f << "<chart width=\"300\" height=\"200\" id=\"sales\"><series><s name=\"a\" x=\"X\" y=\"Y\"/>"
         "<s name=\"b\" x=\"X\" y=\"Y\"/></series><rowdata><R X=\"a\" Y=\"1\"/></rowdata></chart>";
  }
  int status = 0;
  const std::string out = httest::RunCommand(httest::Htcli("chart --svg " + file), &status);
  EXPECT_EQ(status, 0);
  // The series name no type, so nothing is drawn and the class is empty. The command adds the
  // namespace and the capital in viewBox that a standalone SVG file needs, and after the namespace
  // the attributes come in alphabetical order.
  EXPECT_TRUE(
      out.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"\" height=\"200\" "
                      "id=\"sales\" viewBox=\"0 0 300 200\" width=\"300\"></svg>"))
      << out;
  // Checks just that the listing of chart types runs and exits with zero; its text is not
  // compared.
  httest::RunCommand(httest::Htcli("chart-types"), &status);
  EXPECT_EQ(status, 0);
}
