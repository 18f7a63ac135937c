// The standard chart types: the SVG each draws from a few rows.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_standard_types.h"
#include "reports/charts/chart_types.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Draws small charts from definitions written as text and checks the SVG that comes back. Generate
// and GenerateKeep parse a definition into element_, hand it to a THtChartProcessor and return its
// markup; GenerateKeep also leaves the processor to the test, which can then read the plot's
// rectangles. The free helpers below pick counts, attribute values, labels and path numbers out of
// that markup with regular expressions, so they depend on the order and spacing in which
// attributes are written. SetUp fixes the number format, the canvas class and the ID seed, without
// which the exact coordinates would not be repeatable.
class ChartTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = DefaultFormatSettings();
    // The patterns in this file and std::stod expect a point as the decimal separator, which the
    // invariant settings provide.
    SetDefaultFormatSettings(FormatSettings::Invariant());
    savedCanvas_ = DefaultCanvasClass;
    UseTestCanvasClass();
    SetChartIDSeed(1);
  }
  void TearDown() override {
    SetDefaultFormatSettings(saved_);
    DefaultCanvasClass = savedCanvas_;
  }
  // The SVG of a 400 x 300 chart of one series (attributes SeriesAttrs) over Rows,
  // without a legend area unless Legend is given.
  std::string Generate(const std::string& SeriesAttrs, const std::string& RowData,
                       const std::string& Legend = "<legend position=\"none\"/>") {
    const String def = Utf8ToString("<chart width=\"400\" height=\"300\"><series><s name=\"S\" " +
                                    SeriesAttrs + "/></series>" + Legend + "<rowdata>" + RowData +
                                    "</rowdata></chart>");
    element_ = THtXMLNode::Create(def);
    THtChartProcessor p;
    p.Parse(element_.get(), def);
    return U8(p.GenerateHTML());
  }

  // The same chart with the processor kept (its AxesRect and DefaultChartRect).
  std::string GenerateKeep(const std::string& Def, std::unique_ptr<THtChartProcessor>& P) {
    const String def = Utf8ToString(Def);
    element_ = THtXMLNode::Create(def);
    P = std::make_unique<THtChartProcessor>();
    P->Parse(element_.get(), def);
    return U8(P->GenerateHTML());
  }

  // The parsed definition of the latest chart. It stays alive after a helper returns, so it is
  // still there while a test looks at a kept processor; the next chart replaces it.
  std::unique_ptr<THtXMLNode> element_;
  FormatSettings saved_;
  const THtCanvasClass* savedCanvas_ = nullptr;
};

// Builds one R element per pair in the given order, so {"A", 1} becomes an R with X="A" and Y="1".
// The names go in as they are: a name with markup characters has to be escaped by the caller.
std::string XYRows(std::initializer_list<std::pair<const char*, double>> Rows) {
  std::string s;
  for (const auto& [x, y] : Rows)
    s += std::string("<R X=\"") + x + "\" Y=\"" + U8(FloatToStr(y, FormatSettings::Invariant())) +
         "\"/>";
  return s;
}

// Counts plain substrings and moves on by one character after a hit, so overlapping hits count
// too. A short part also matches longer names: "sector" counts "sector-top" as well as
// "sector-side".
int Count(const std::string& s, const std::string& part) {
  int n = 0;
  for (size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + 1)) ++n;
  return n;
}

// Returns the first capture group of each match in document order, so the expression needs at
// least one group. No match gives an empty vector, which is why callers check the size, or use
// at(), before they read an element.
std::vector<std::string> All(const std::string& s, const std::string& re) {
  std::vector<std::string> r;
  const std::regex e(re);
  for (auto it = std::sregex_iterator(s.begin(), s.end(), e); it != std::sregex_iterator(); ++it)
    r.push_back((*it)[1].str());
  return r;
}

// One text element of the drawing; anchor is empty if the element has no text-anchor.
struct TTextEl {
  double x, y;
  std::string anchor, text;
};
// Finds text elements whose attributes start with x, y and then perhaps text-anchor. The blanks
// allowed before the closing quotes matter because some coordinates are written with a trailing
// space. Group 3 is the whole optional attribute, so the anchor is group 4 and the text group 5.
// The text is returned as written, with its entities still escaped.
std::vector<TTextEl> Texts(const std::string& s) {
  std::vector<TTextEl> r;
  const std::regex e("<text x=\"([-0-9.]+) *\" y=\"([-0-9.]+) *\"( text-anchor=\"([a-z]+)\")?[^>]*>([^<]*)</text>");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), e); it != std::sregex_iterator(); ++it)
    r.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[4].str(), (*it)[5].str()});
  return r;
}

// The numbers of the first "M x y L x y" of a path text.
std::vector<double> Numbers(const std::string& d) {
  // Collects every number of the text, including the flags of an arc. A sector "M cx cy L x y A rx
  // ry 0 f f x y" therefore has its start point at 2 and 3, its radii at 4 and 5 and its end point
  // at 9 and 10; the tests below rely on these positions.
  std::vector<double> r;
  const std::regex e("-?[0-9]+(\\.[0-9]+)?");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), e); it != std::sregex_iterator(); ++it)
    r.push_back(std::stod(it->str()));
  return r;
}

}  // namespace

// --- registry -------------------------------------------------------------------------------

TEST_F(ChartTypes, StandardTypesRegisterInMenuOrder) {
  std::vector<std::string> names;
  for (const THtChartTypeContainer& e : ht::ChartTypes().Entries()) names.push_back(U8(e.Name));
  const std::vector<std::string> menu = {"pie", "donut", "bar", "vbar", "line", "area", "scatter", "linescatter", "bubble"};
  const std::vector<std::string> titles = {"Pie", "Donut", "Bar", "Vertical bar", "Line", "Area", "Scatter", "Line scatter", "Bubble"};
  // Other types may be registered after the standard ones, so just the leading entries are
  // compared.
  ASSERT_GE(names.size(), menu.size());
  const std::vector<THtChartTypeContainer> entries = ht::ChartTypes().Entries();
  for (size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(names[i], menu[i]);
    EXPECT_EQ(U8(entries[i].Title), titles[i]);
  }
  // The donut has no class of its own: both names lead to the pie type, which cuts the hole by the
  // donut attribute.
  EXPECT_EQ(FindChartType(u"donut"), ChartTypeClassOf<THtChartTypePie>());
}

// --- pie ------------------------------------------------------------------------------------

// Geometry of the 400 x 300 chart without legend: cx 200, ry 56, rx 73, depth 11, cy 139.
TEST_F(ChartTypes, PieSingleRowIsAWholeEllipseWithACentredLabel) {
  const std::string svg = Generate("type=\"pie\" x=\"X\" y=\"Y\" legend=\"false\"",
                                   XYRows({{"Only", 42}}));
  EXPECT_EQ(Count(svg, "sector-side"), 0);
  // The arc stops 1 px short of its start, at 273 138 and not at 273 139. SVG leaves out an arc
  // whose two end points are equal, so a full circle written that way would vanish.
  EXPECT_EQ(Count(svg, "sector-top"), 1);
  // The top: from the right end of the ellipse round to 1 px above it.
  EXPECT_NE(svg.find("M273 139A73 56 0 1 1 273 138 z"), std::string::npos) << svg;
  // Full rim: both halves of the side.
  EXPECT_NE(svg.find("M273 139A73 56 0 1 1 127 139 v11 A73 56 0 1 0 273 150 z"), std::string::npos)
      << svg;
  const std::vector<TTextEl> t = Texts(svg);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "Only - 100%");
  EXPECT_EQ(t[0].anchor, "middle");
  EXPECT_DOUBLE_EQ(t[0].x, 200);
  EXPECT_DOUBLE_EQ(t[0].y, 139 - 56 - 5.5 - 5 + 5);
  EXPECT_EQ(Count(svg, "fill=\"none\""), 0);  // no leader line
}

TEST_F(ChartTypes, PieTinyRowKeepsItsAngleButDrawsNothing) {
  // B is 0.4 % of the total: no sector, no label, but C starts after it.
  const std::string svg = Generate("type=\"pie\" x=\"X\" y=\"Y\" legend=\"false\"",
                                   XYRows({{"A", 500}, {"B", 4}, {"C", 496}}));
  EXPECT_EQ(Count(svg, "sector-top"), 2);
  EXPECT_EQ(svg.find("B - "), std::string::npos);
  const std::vector<std::string> tops = All(svg, "class=\"sector-top\"><path [^>]* d=\"([^\"]*)\"");
  ASSERT_EQ(tops.size(), 2u);
  const std::vector<double> c = Numbers(tops[1]);
  ASSERT_GE(c.size(), 4u);
  // The start of C counts A and B: 504 of 1000 is 181.44 degrees, which puts the point at about
  // (127.02, 137.59). If B's share were skipped, C would start at 180 degrees, at (127, 139), and
  // the check on y would fail.
  const double a = 504.0 / 1000 * 360 * M_PI / 180;
  EXPECT_NEAR(c[2], 200 + 73 * std::cos(a), 0.01);
  EXPECT_NEAR(c[3], 139 + 56 * std::sin(a), 0.01);
}

// In the table, rim tells whether arcs with a second pair of radii occur at all, and hole whether
// the top face uses them. With donut 50 both hold; with 1 the inner radii occur but the top stays
// whole; with 0 there are none.
TEST_F(ChartTypes, PieDonutHole) {
  struct Case {
    const char* donut;
    bool rim, hole;
  } cases[] = {{"50", true, true}, {"1", true, false}, {"0", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.donut);
    const std::string svg =
        Generate(std::string("type=\"donut\" percent3d=\"30\" x=\"X\" y=\"Y\" legend=\"false\" donut=\"") +
                     c.donut + "\"",
                 XYRows({{"A", 30}, {"B", 70}}));
    // Radii of the arcs: the outer 73 x 56, the hole's irx x iry.
    const std::vector<std::string> radii = All(svg, "A([0-9.]+ [0-9.]+) 0 ");
    // The set folds equal radii together, so a size of 1 means that all inner arcs share one
    // ellipse.
    std::set<std::string> holes;
    for (const std::string& r : radii)
      if (r != "73 56") holes.insert(r);
    if (!c.rim) {
      EXPECT_TRUE(holes.empty());
      continue;
    }
    ASSERT_EQ(holes.size(), 1u);
    const std::vector<double> ir = Numbers(*holes.begin());
    if (std::string(c.donut) == "50") {
      // Both formulas give nearly the same height for this case, 36.4 and 36.5, so the tolerance
      // of 1 covers either of them and a rounded result.
      EXPECT_NEAR(ir[1], 0.65 * 56, 1.0);
      EXPECT_NEAR(ir[1], 0.5 * 73, 1.0);
    }
    const std::vector<std::string> tops = All(svg, "class=\"sector-top\"><path [^>]* d=\"([^\"]*)\"");
    ASSERT_EQ(tops.size(), 2u);
    // The inner radii are searched as the exact text found before, with the arc command in front,
    // so another number in the path can't match by chance.
    EXPECT_EQ(tops[0].find("A" + *holes.begin()) != std::string::npos, c.hole) << tops[0];
  }
}

TEST_F(ChartTypes, PieMarksFalseDropsLabels) {
  const std::string svg = Generate("type=\"pie\" x=\"X\" y=\"Y\" legend=\"false\" marks=\"false\"",
                                   XYRows({{"A", 30}, {"B", 70}}));
  EXPECT_EQ(Count(svg, "<text"), 0);
  // The leader lines are the unfilled paths; they have to go together with the labels they lead
  // to.
  EXPECT_EQ(Count(svg, "fill=\"none\""), 0);
  EXPECT_EQ(Count(svg, "sector-top"), 2);
}

// B, C and D have 2% each, just 7.2 degrees, so their labels would overlap if each stood at its
// own angle. Labels that are near each other in x have to be at least 13 px apart in y.
TEST_F(ChartTypes, PieCloseLabelsMoveTo13Px) {
  const std::string svg = Generate("type=\"pie\" x=\"X\" y=\"Y\" legend=\"false\"",
                                   XYRows({{"A", 90}, {"B", 2}, {"C", 2}, {"D", 2}, {"E", 4}}));
  const std::vector<TTextEl> t = Texts(svg);
  ASSERT_EQ(t.size(), 5u);
  bool exactly13 = false;
  for (size_t i = 1; i < t.size(); ++i) {
    const double dy = std::fabs(t[i].y - t[i - 1].y);
    // Before the comparison each x is moved by 20 px: an "end" label to the right, any other to
    // the left. Two labels on the same side keep their distance, while two on opposite sides come
    // out 40 px nearer or farther than their written x.
    const double dx = std::fabs((t[i].x - (t[i].anchor == "end" ? -20 : 20)) -
                                (t[i - 1].x - (t[i - 1].anchor == "end" ? -20 : 20)));
    if (dx < 56) {
      EXPECT_GE(dy, 13 - 1e-3) << i;
    }
    // At least one pair has to be exactly 13 px apart. Without this the test would also pass if
    // the labels were far enough apart from the start and none had been moved.
    if (std::fabs(dy - 13) < 1e-3) exactly13 = true;
  }
  EXPECT_TRUE(exactly13) << svg;
  EXPECT_EQ(t[0].text, "A - 90%");
}

TEST_F(ChartTypes, PieDirectionAndStartAngle) {
  // ccw from 90: the first sector (a quarter) ends at 90 degrees and starts at 0.
  const std::string svg =
      Generate("type=\"pie\" x=\"X\" y=\"Y\" legend=\"false\" direction=\"ccw\" startangle=\"90\"",
               XYRows({{"A", 25}, {"B", 75}}));
  // SVG's y axis points down, so angles grow clockwise on the screen and 90 degrees is the bottom
  // of the ellipse, (200, 139 + 56). A quarter is 90 degrees: counterclockwise from 90 it covers 0
  // to 90, clockwise 90 to 180.
  const std::vector<std::string> tops = All(svg, "class=\"sector-top\"><path [^>]* d=\"([^\"]*)\"");
  ASSERT_EQ(tops.size(), 2u);
  const std::vector<double> c = Numbers(tops[0]);
  // M centre L start (0 degrees: right end) A ... end (90 degrees: bottom).
  ASSERT_GE(c.size(), 11u);
  EXPECT_NEAR(c[2], 273, 0.01);
  EXPECT_NEAR(c[3], 139, 0.01);
  EXPECT_NEAR(c[9], 200, 0.01);
  EXPECT_NEAR(c[10], 139 + 56, 0.01);
  // Clockwise the same quarter starts at 90 degrees.
  const std::string cw = Generate("type=\"pie\" x=\"X\" y=\"Y\" legend=\"false\" startangle=\"90\"",
                                  XYRows({{"A", 25}, {"B", 75}}));
  const std::vector<double> d =
      Numbers(All(cw, "class=\"sector-top\"><path [^>]* d=\"([^\"]*)\"")[0]);
  EXPECT_NEAR(d[2], 200, 0.01);
  EXPECT_NEAR(d[3], 195, 0.01);
  // The clockwise quarter ends at 180 degrees, the left end of the ellipse: 200 - 73 = 127.
  EXPECT_NEAR(d[9], 127, 0.01);
}

// With a total of zero no row has a share, so there is nothing to divide the circle by. The legend
// is left out too, although the definition asks for one.
TEST_F(ChartTypes, PieZeroSumDrawsNothing) {
  const std::string svg = Generate("type=\"pie\" x=\"X\" y=\"Y\"", XYRows({{"A", 0}, {"B", 0}}),
                                   "<legend position=\"right\"/>");
  EXPECT_EQ(Count(svg, "sector"), 0);
  EXPECT_EQ(Count(svg, "chart-legend"), 0);
}

// The rows are written by hand because the name has to arrive escaped. Parsing turns it into
// "a<b&", and the drawing has to escape it again. Its share is 1 of 4, hence 25%.
TEST_F(ChartTypes, PieWritesItsLegendAndEscapesLabels) {
  const std::string svg = Generate("type=\"pie\" x=\"X\" y=\"Y\"",
                                   "<R X=\"a&lt;b&amp;\" Y=\"1\"/><R X=\"c\" Y=\"3\"/>",
                                   "<legend position=\"right\"/>");
  // The quote at the end of the searched text ties it to the end of the class value, so longer
  // names that begin with chart-legend aren't counted.
  EXPECT_EQ(Count(svg, "chart-legend\""), 1) << svg;
  EXPECT_NE(svg.find("a&lt;b&amp; - 25%"), std::string::npos) << svg;
}

// --- bars -----------------------------------------------------------------------------------

namespace {

// The fill colours of the bar faces, in order.
std::vector<std::string> FaceFills(const std::string& svg) {
  // The two blanks after "path" are part of the written markup. The fill has to be the first
  // attribute and the class has to follow inside the same tag, so the other faces of a bar are
  // left out.
  return All(svg, "<path  fill=\"([^\"]*)\"[^>]*class=\"bar-face\"");
}

}  // namespace

TEST_F(ChartTypes, BarColoursBySeriesOrByRow) {
  // A single series gives each bar a colour of its own. With two series the colour has to tell the
  // series apart, so all bars of one series share it.
  const std::string one = Generate("type=\"vbar\" x=\"X\" y=\"Y\"", XYRows({{"A", 1}, {"B", 2}, {"C", 3}}));
  std::vector<std::string> fills = FaceFills(one);
  ASSERT_EQ(fills.size(), 3u) << one;
  EXPECT_NE(fills[0], fills[1]);
  EXPECT_NE(fills[1], fills[2]);

  const String def = Utf8ToString(
      "<chart width=\"400\" height=\"300\"><series><s name=\"S\" type=\"vbar\" x=\"X\" y=\"Y\"/>"
      "<s name=\"T\" type=\"vbar\" x=\"X\" y=\"Z\"/></series><legend position=\"none\"/><rowdata>"
      "<R X=\"A\" Y=\"1\" Z=\"2\"/><R X=\"B\" Y=\"2\" Z=\"3\"/></rowdata></chart>");
  element_ = THtXMLNode::Create(def);
  THtChartProcessor p;
  p.Parse(element_.get(), def);
  const std::string two = U8(p.GenerateHTML());
  fills = FaceFills(two);
  // The faces come series by series: 0 and 1 are rows A and B of S, 2 and 3 those of T. That is
  // why equal colours are expected within each pair and different ones between the pairs.
  ASSERT_EQ(fills.size(), 4u) << two;
  EXPECT_EQ(fills[0], fills[1]);
  EXPECT_EQ(fills[2], fills[3]);
  EXPECT_NE(fills[0], fills[2]);
  // Side by side: the second series' bar of row A starts right of the first's.
  const std::vector<std::string> d = All(two, "class=\"bar-face\"  d=\"M([-0-9.]+) ");
  ASSERT_EQ(d.size(), 4u);
  EXPECT_LT(std::stod(d[0]), std::stod(d[2]));
  EXPECT_LT(std::stod(d[2]), std::stod(d[1]));
  // Only the first series draws axes.
  EXPECT_EQ(Count(two, "valuemark"), 0);
}

TEST_F(ChartTypes, BarFlatAndGradientAndZIndex) {
  const std::string flat = Generate("type=\"vbar\" x=\"X\" y=\"Y\" percent3d=\"0\"",
                                    XYRows({{"A", 1}, {"B", 2}}));
  EXPECT_EQ(Count(flat, "bar-end"), 0);
  EXPECT_EQ(Count(flat, "bar-side"), 0);
  const std::string deep = Generate("type=\"vbar\" x=\"X\" y=\"Y\"", XYRows({{"A", 1}, {"B", 2}}));
  // Without percent3d a column is drawn deep, with one end and one side face per row; only an
  // explicit 0 makes it flat.
  EXPECT_EQ(Count(deep, "bar-end"), 2);
  EXPECT_EQ(Count(deep, "bar-side"), 2);

  const std::string attrs =
      "type=\"vbar\" x=\"X\" y=\"Y\" color=\"#ff0000\" color2=\"#0000ff\" marks=\"true\" zindex=\"3\"";
  const std::string g = Generate(attrs, XYRows({{"A", 5}}));
  // The same attributes with a value below zero, so any difference between the two drawings comes
  // from the sign alone.
  const std::string gn = Generate(attrs, XYRows({{"B", -5}}));
  for (const std::string* s : {&g, &gn}) {
    EXPECT_EQ(Count(*s, "<defs>"), 1) << *s;
    EXPECT_EQ(Count(*s, "<linearGradient id=\"lb"), 1);
    EXPECT_EQ(Count(*s, "fill=\"url('#lb"), 1);
  }
  // Reversed for the negative column.
  EXPECT_EQ(All(g, "<stop stop-color=\"([^\"]*)\" offset=\"0\"").at(0), "#ff0000");
  EXPECT_EQ(All(gn, "<stop stop-color=\"([^\"]*)\" offset=\"0\"").at(0), "#0000ff");
  const std::vector<std::string> groups =
      All(g, "<g shape-rendering=\"crispEdges\"[^>]*( style=\"[^\"]*\")");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], " style=\"z-index: 3;\"");
  // The first count takes just the bar paths that carry the z-index, the second all bar faces.
  // They are equal only if no face was left without it.
  EXPECT_EQ(All(g, "<path ([^>]*style=\"z-index: 3;\"[^>]*)class=\"bar-").size(),
            size_t(Count(g, "class=\"bar-")));
  // Marks: 10 px above the positive column's top, 13 px below the negative's bottom.
  const std::vector<double> face = Numbers(All(g, "class=\"bar-face\"[^>]* d=\"([^\"]*)\"").at(0));
  // The path begins "M x y v ...", so number 1 is the y where the face starts and number 2 the
  // length of its first vertical line.
  const std::vector<double> facen = Numbers(All(gn, "class=\"bar-face\"[^>]* d=\"([^\"]*)\"").at(0));
  const std::vector<std::string> my = All(g, "y=\"([-0-9.]+) \" text-anchor=\"middle\" class=\"valuemark\"");
  const std::vector<std::string> myn = All(gn, "y=\"([-0-9.]+) \" text-anchor=\"middle\" class=\"valuemark\"");
  ASSERT_EQ(my.size(), 1u);
  ASSERT_EQ(myn.size(), 1u);
  // Positive: top = M y + v(m-u) minus the 3D step; the mark 10 px above the top.
  EXPECT_NEAR(std::stod(my[0]), face[1] + face[2] - 10, 1.0);
  // The face of the negative column starts at its lower edge, so the mark is measured from number
  // 1 alone.
  EXPECT_NEAR(std::stod(myn[0]), facen[1] + 13, 1.0);
}

// Positive and negative values are stacked separately, and each stack gets one mark with its sum.
// Category A has 2 + 3 = 5 upward and -4 downward, B has 1 + 1 = 2. Side by side nothing is
// summed, so each of the five bars has its own mark.
TEST_F(ChartTypes, BarStackedMarksWriteTotals) {
  const std::string rows =
      "<R X=\"A\" K=\"p\" Y=\"2\"/><R X=\"A\" K=\"q\" Y=\"3\"/><R X=\"A\" K=\"r\" Y=\"-4\"/>"
      "<R X=\"B\" K=\"p\" Y=\"1\"/><R X=\"B\" K=\"q\" Y=\"1\"/>";
  const std::string stacked =
      Generate("type=\"vbar\" x=\"X\" y=\"Y\" stack=\"K\" marks=\"true\"", rows);
  const std::vector<std::string> marks = All(stacked, "class=\"valuemark\">([^<]*)<");
  EXPECT_EQ(marks, (std::vector<std::string>{"5", "-4", "2"})) << stacked;
  const std::string sbs =
      Generate("type=\"vbar\" x=\"X\" y=\"Y\" stack=\"K\" marks=\"true\" sidebyside=\"true\"", rows);
  EXPECT_EQ(Count(sbs, "class=\"valuemark\""), 5);
  // Side by side: the bars of category A stand one after the other.
  const std::vector<std::string> d = All(sbs, "class=\"bar-face\"  d=\"M([-0-9.]+) ");
  // The first three bars are A's p, q and r; the negative r takes its place in the row like the
  // others.
  ASSERT_EQ(d.size(), 5u);
  EXPECT_LT(std::stod(d[0]), std::stod(d[1]));
  EXPECT_LT(std::stod(d[1]), std::stod(d[2]));
}

// The value 5 alone would give a short axis. The whisker ends -30 and 80 have to be part of the
// range, and the lower end is then rounded outwards to the label -40.
TEST_F(ChartTypes, BarBoxPlotWidensTheRange) {
  const std::string svg = Generate(
      "type=\"vbar\" x=\"X\" y=\"Y\" boxplot=\"true\" q1=\"A\" q2=\"B\" q3=\"C\" qmin=\"D\" qmax=\"E\"",
      "<R X=\"a\" Y=\"5\" A=\"4\" B=\"5\" C=\"6\" D=\"-30\" E=\"80\"/>");
  // The axis reaches the whisker ends.
  EXPECT_NE(svg.find(">80<"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">-40<"), std::string::npos) << svg;
  // One row gives one box, and the box is the only rectangle in the drawing.
  EXPECT_EQ(Count(svg, "<rect"), 1);
}

// --- lines ----------------------------------------------------------------------------------

TEST_F(ChartTypes, LineDotsTakePaletteColoursAndTheLineTheSeriesColour) {
  const std::string svg = Generate("type=\"line\" linedots=\"true\" x=\"X\" y=\"Y\"",
                                   XYRows({{"A", 1}, {"B", 3}, {"C", 2}}));
  const std::vector<std::string> dots = All(svg, "<circle [^>]*stroke=\"([^\"]*)\"");
  ASSERT_EQ(dots.size(), 3u) << svg;
  EXPECT_NE(dots[0], dots[1]);
  // Three points need two connecting lines. The blank after "line" in the pattern keeps
  // linearGradient elements out.
  const std::vector<std::string> lines = All(svg, "<line [^>]*stroke=\"([^\"]*)\"");
  ASSERT_EQ(lines.size(), 2u) << svg;
  // The first dot's palette colour is also the colour of the first series, so it can stand for the
  // series colour here.
  EXPECT_EQ(lines[0], dots[0]);
  EXPECT_EQ(lines[1], dots[0]);
  // A plain line: one path in the series colour, coincident points once.
  const std::string plain =
      Generate("type=\"line\" x=\"X\" y=\"Y\" x-type=\"number\"",
               "<R X=\"1\" Y=\"2\"/><R X=\"1\" Y=\"2\"/><R Y=\"9\"/><R X=\"3\" Y=\"4\"/>");
  const std::vector<std::string> paths = All(plain, "<path  fill=\"none\" stroke=\"[^\"]*\"  d=\"(M[^\"]*)\"");
  ASSERT_FALSE(paths.empty()) << plain;
  // The last matching path is the series line; paths written before it may belong to other parts
  // of the chart. The four rows leave the points (1, 2) and (3, 4), which make four numbers.
  const std::vector<double> n = Numbers(paths.back());
  EXPECT_EQ(n.size(), 4u) << paths.back();  // two points: the repeated and the x-less rows left out
}

TEST_F(ChartTypes, AreaClosesToTheZeroLine) {
  // The values cross zero, so the area has to close at the zero line and not at the bottom of the
  // plot, which lies lower because of the -1.
  const std::string svg = Generate("type=\"area\" x=\"X\" y=\"Y\"", XYRows({{"A", 2}, {"B", -1}, {"C", 3}}));
  EXPECT_EQ(Count(svg, "fill-opacity=\"0.7\""), 1) << svg;
  const std::vector<std::string> d = All(svg, "fill-opacity=\"0.7\"[^>]* d=\"([^\"]*)\"");
  ASSERT_EQ(d.size(), 1u);
  const std::vector<double> n = Numbers(d[0]);
  // M x zero, points..., L lastx zero z: the first and last y are the zero line.
  ASSERT_GE(n.size(), 4u);
  EXPECT_DOUBLE_EQ(n[1], n.back());
  const std::string dotted = Generate("type=\"area\" linedots=\"true\" x=\"X\" y=\"Y\"",
                                      XYRows({{"A", 2}, {"B", 3}}));
  // With dots switched on the type draws no filled area at all, just one circle per row and what
  // joins them.
  EXPECT_EQ(Count(dotted, "fill-opacity"), 0);
  EXPECT_EQ(Count(dotted, "<circle"), 2);
}

// The circles keep the order of the rows in both charts. Mirrored, x=0 therefore stands where x=10
// stood before, and the reverse, which the crossed indexes compare.
TEST_F(ChartTypes, NumericAxisPlacesByValueAndMirrors) {
  const std::string rows = "<R X=\"0\" Y=\"1\"/><R X=\"10\" Y=\"2\"/>";
  const std::string a = Generate("type=\"scatter\" x=\"X\" y=\"Y\" x-type=\"number\"", rows);
  const std::string b = Generate("type=\"scatter\" x=\"X\" y=\"Y\" x-type=\"number\" x-reverse=\"true\"", rows);
  const std::vector<std::string> xa = All(a, "<circle [^>]*cx=\"([-0-9.]+)");
  const std::vector<std::string> xb = All(b, "<circle [^>]*cx=\"([-0-9.]+)");
  ASSERT_EQ(xa.size(), 2u) << a;
  ASSERT_EQ(xb.size(), 2u);
  EXPECT_LT(std::stod(xa[0]), std::stod(xa[1]));
  EXPECT_NEAR(std::stod(xa[0]), std::stod(xb[1]), 1.0);
  EXPECT_NEAR(std::stod(xa[1]), std::stod(xb[0]), 1.0);
}

// The radius follows the square root of Z, so that the area and not the diameter shows the value.
// The largest Z, 100, gets radius 30; 25 is a quarter of it, and its root 0.5 gives radius 15.
TEST_F(ChartTypes, BubblesScaleByZ) {
  const std::string rows = "<R X=\"A\" Y=\"1\" Z=\"100\"/><R X=\"B\" Y=\"2\" Z=\"25\"/>";
  const std::string flat = Generate("type=\"bubble\" x=\"X\" y=\"Y\" z=\"Z\" percent3d=\"0\"", rows);
  EXPECT_EQ(Count(flat, "<defs>"), 0);
  const std::string round = Generate("type=\"bubble\" x=\"X\" y=\"Y\" z=\"Z\"", rows);
  // Each bubble has a gradient of its own, while the flat form above needs no definitions.
  EXPECT_EQ(Count(round, "<radialGradient"), 2);
  EXPECT_NE(round.find("rgba("), std::string::npos);
  // The pattern expects r as the first attribute of the circle.
  const std::vector<std::string> r = All(round, "<circle r=\"([0-9.]+)\"");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_DOUBLE_EQ(std::stod(r[0]), 30);
  EXPECT_DOUBLE_EQ(std::stod(r[1]), 15);
}

// --- gaps: label band, second series, box width, numeric x labels ---------------------------

TEST_F(ChartTypes, BarLabelBandFollowsTheSlotWidth) {
  // Columns: slots of 100 px and more leave a label band of 50 px, slots of 30 px
  // and more 70 % of the label width (at least 80 px: 56), narrower ones the whole.
  struct Case {
    int rows;
    float band;
  } cases[] = {{2, 50}, {5, 56}, {20, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    std::string rows;
    // Each row gets a label of one letter, A to T for twenty rows. Such short labels leave the
    // label width at its minimum of 80 px, so the middle case gives 0.7 * 80 = 56.
    for (int i = 0; i < c.rows; ++i) rows += "<R X=\"" + std::string(1, char('A' + i)) + "\" Y=\"" + std::to_string(i + 1) + "\"/>";
    std::unique_ptr<THtChartProcessor> p;
    GenerateKeep("<chart width=\"400\" height=\"300\"><series><s name=\"S\" type=\"vbar\" x=\"X\" y=\"Y\"/></series>"
                 "<legend position=\"none\"/><rowdata>" + rows + "</rowdata></chart>", p);
    const float slot = (p->AxesRect.Right - p->AxesRect.Left) / float(c.rows);
    // Checks first that the case really falls into the slot range it is meant for. Five rows in a
    // 400 px chart can't have slots wider than 80 px and twenty none wider than 20 px. If the
    // margins changed so much that a case left its range, this line would tell.
    const bool inBand = c.band == 50 ? slot >= 100 : c.band == 56 ? slot >= 30 && slot < 100 : slot < 30;
    EXPECT_TRUE(inBand) << slot;
    // The band is the space between the bottom of the plot and the bottom of the area the chart
    // was given.
    EXPECT_FLOAT_EQ(p->DefaultChartRect.Bottom - p->AxesRect.Bottom, c.band);
  }
}

TEST_F(ChartTypes, SecondSeriesReusesTheAxesAndDrawsNone) {
  // The three types cover columns, horizontal bars and lines, which all have to leave the axes to
  // the first series.
  for (const char* type : {"vbar", "bar", "line"}) {
    SCOPED_TRACE(type);
    const std::string t(type);
    std::unique_ptr<THtChartProcessor> one, two;
    const std::string rows = "<rowdata><R X=\"A\" Y=\"1\" Z=\"2\"/><R X=\"B\" Y=\"2\" Z=\"3\"/></rowdata>";
    const std::string a = GenerateKeep("<chart width=\"400\" height=\"300\"><series><s name=\"S\" type=\"" + t +
                                           "\" x=\"X\" y=\"Y\"/></series><legend position=\"none\"/>" + rows + "</chart>", one);
    const std::string b = GenerateKeep("<chart width=\"400\" height=\"300\"><series><s name=\"S\" type=\"" + t +
                                           "\" x=\"X\" y=\"Y\"/><s name=\"T\" type=\"" + t +
                                           "\" x=\"X\" y=\"Z\"/></series><legend position=\"none\"/>" + rows + "</chart>", two);
    // The grid and the category labels once: the second series adds none.
    EXPECT_EQ(Count(b, ">A</text>"), 1) << b;
    EXPECT_EQ(Count(b, ">B</text>"), 1);
    // Compared with the chart of one series and not with a fixed number, so the check holds
    // however many groups a type writes.
    EXPECT_EQ(Count(a, "<g id=\"ymarks\""), Count(b, "<g id=\"ymarks\""));
  }
}

TEST_F(ChartTypes, BoxPlotOfTwoSeriesIsASixthOfTheSlot) {
  std::unique_ptr<THtChartProcessor> p;
  const std::string box = "type=\"vbar\" x=\"X\" boxplot=\"true\" q1=\"A\" q2=\"B\" q3=\"C\" qmin=\"D\" qmax=\"E\" percent3d=\"0\"";
  const std::string svg = GenerateKeep(
      "<chart width=\"400\" height=\"300\"><series><s name=\"S\" y=\"B\" " + box + "/><s name=\"T\" y=\"B\" " + box +
          "/></series><legend position=\"none\"/><rowdata>"
          "<R X=\"a\" A=\"4\" B=\"5\" C=\"6\" D=\"1\" E=\"9\"/><R X=\"b\" A=\"3\" B=\"4\" C=\"7\" D=\"2\" E=\"8\"/></rowdata></chart>",
      p);
  const std::vector<std::string> w = All(svg, "<rect [^>]*width=\"([0-9.]+)");
  // Two series with two rows each make four boxes.
  ASSERT_EQ(w.size(), 4u) << svg;
  // Two categories share the width of the plot. A box takes a sixth of that slot, so the boxes of
  // both series fit into it side by side.
  const double slot = (p->AxesRect.Right - p->AxesRect.Left) / 2.0;
  for (const std::string& x : w) EXPECT_NEAR(std::stod(x), slot / 6, 0.01);
}

// On a category axis each row's x text is a label. On a numeric axis the labels come from the
// scale, so the texts of the rows must not appear. The values 1.25 and 7.75 are uneven on purpose:
// a round number could also be a label of the scale and would be counted.
TEST_F(ChartTypes, NumericXAxisDrawsNoCategoryLabels) {
  const std::string rows = "<R X=\"1.25\" Y=\"1\"/><R X=\"7.75\" Y=\"2\"/>";
  const std::string cat = Generate("type=\"line\" x=\"X\" y=\"Y\"", rows);
  const std::string num = Generate("type=\"line\" x=\"X\" y=\"Y\" x-type=\"number\"", rows);
  EXPECT_EQ(Count(cat, ">1.25</text>"), 1) << cat;
  EXPECT_EQ(Count(cat, ">7.75</text>"), 1);
  EXPECT_EQ(Count(num, ">1.25</text>"), 0) << num;
  EXPECT_EQ(Count(num, ">7.75</text>"), 0);
}
