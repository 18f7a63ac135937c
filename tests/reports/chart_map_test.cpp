// The map chart type: regions found by id or by an attribute, classes, hints,
// the legend of the ten ranges and the style that colours the regions.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/values/format_settings.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_standard_types.h"
#include "reports/charts/chart_types.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Each test runs with invariant number formats, the test canvas class and chart IDs seeded at 1,
// so the expected strings don't depend on the machine's locale or on which tests ran before. The
// format settings and canvas class are process-wide: SetUp stores the previous values and TearDown
// puts them back.
class ChartMap : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = DefaultFormatSettings();
    SetDefaultFormatSettings(FormatSettings::Invariant());
    savedCanvas_ = DefaultCanvasClass;
    UseTestCanvasClass();
    SetChartIDSeed(1);
  }
  void TearDown() override {
    SetDefaultFormatSettings(saved_);
    DefaultCanvasClass = savedCanvas_;
  }
  // Runs a one-series map chart through parse and generate and returns the HTML as UTF-8. The
  // arguments are pasted into the definition as raw XML, so special characters in them must
  // already be escaped. The parsed tree is held in element_, since the processor gets a bare
  // pointer to it; a second call replaces that tree.
  std::string Generate(const std::string& SeriesAttrs, const std::string& Map,
                       const std::string& Rows,
                       const std::string& Legend = "<legend position=\"none\"/>") {
    const String def = Utf8ToString("<chart width=\"400\" height=\"300\"><series><s name=\"S\" type=\"map\" " +
                                    SeriesAttrs + ">" + Map + "</s></series>" + Legend + "<rowdata>" +
                                    Rows + "</rowdata></chart>");
    element_ = THtXMLNode::Create(def);
    THtChartProcessor p;
    p.Parse(element_.get(), def);
    return U8(p.GenerateHTML());
  }
  std::unique_ptr<THtXMLNode> element_;
  FormatSettings saved_;
  const THtCanvasClass* savedCanvas_ = nullptr;
};

// r1 and r2 sit inside a group and r3 directly under the root, so a lookup has to search at both
// depths. Only r1 starts with a title.
const char* kMap =
    "<map><g><path id=\"r1\" name=\"North\" title=\"N: \" d=\"M0 0h10v10z\"/>"
    "<path id=\"r2\" name=\"South\" d=\"M20 0h10v10z\"/></g><path id=\"r3\" name=\"East\" d=\"M40 0h10v10z\"/></map>";

// Returns "id=#rrggbb" for each fill rule in document order, keeping duplicates. An id containing
// a space, as CSS escapes produce, is not captured whole.
std::vector<std::string> Rules(const std::string& svg) {
  std::vector<std::string> r;
  const std::regex e("#([^ ]+) \\{fill: (#[0-9a-f]{6})\\}");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), e); it != std::sregex_iterator(); ++it)
    r.push_back((*it)[1].str() + "=" + (*it)[2].str());
  return r;
}

}  // namespace

// With ID the row value becomes the selector directly, so r9 gets a rule though the map has no
// such region. With Name the value is looked up, so West yields nothing. Rules follow row order,
// not map order: East before North gives r3, r1.
TEST_F(ChartMap, IdMatchesRegionIdsAndNameTheAttribute) {
  struct Case {
    const char* x;
    const char* rows;
    std::vector<std::string> ids;
  } cases[] = {
      {"ID", "<R ID=\"r2\" V=\"10\"/><R ID=\"r9\" V=\"20\"/>", {"r2", "r9"}},
      {"Name", "<R Name=\"East\" V=\"10\"/><R Name=\"West\" V=\"20\"/><R Name=\"North\" V=\"5\"/>", {"r3", "r1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const std::string svg = Generate(std::string("x=\"") + c.x + "\" y=\"V\"", kMap, c.rows);
    std::vector<std::string> ids;
    for (const std::string& r : Rules(svg)) ids.push_back(r.substr(0, r.find('=')));
    EXPECT_EQ(ids, c.ids) << svg;
  }
}

TEST_F(ChartMap, StyleRulesThenTheMapRetaggedG) {
  const std::string svg = Generate("x=\"Name\" y=\"V\"", kMap,
                                   "<R Name=\"North\" V=\"0\"/><R Name=\"South\" V=\"100\"/>");
  const size_t style = svg.find("<style>#r1 {fill: #");
  ASSERT_NE(style, std::string::npos) << svg;
  const size_t end = svg.find("</style>", style);
  ASSERT_NE(end, std::string::npos);
  // Eleven characters cover both tags, so the group must follow the style with nothing between.
  EXPECT_EQ(svg.compare(end, 11, "</style><g>"), 0) << svg.substr(end);
  EXPECT_EQ(svg.find("<map"), std::string::npos);
  // r3 has no row, yet its region must still be drawn.
  EXPECT_NE(svg.find("id=\"r3\""), std::string::npos) << svg;
  // The lowest and highest values take different classes.
  const std::vector<std::string> r = Rules(svg);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NE(r[0].substr(r[0].find('=')), r[1].substr(r[1].find('=')));
  // Everything after the legend.
  EXPECT_LT(svg.find("<g>"), style);
}

TEST_F(ChartMap, HintsJoinAfterTheRegionTitle) {
  const std::string svg =
      Generate("x=\"Name\" y=\"V\" hint=\"H\"", kMap,
               "<R Name=\"North\" V=\"1\" H=\"a&amp;\"/><R Name=\"North\" V=\"2\" H=\"b\"/><R Name=\"South\" V=\"3\" H=\"c\"/>");
  // The hint is unescaped on parsing and must be escaped again in the attribute.
  EXPECT_NE(svg.find("title=\"N: a&amp;b\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("title=\"c\""), std::string::npos) << svg;
  // A region named by two rows gets two rules; the last wins in CSS order.
  EXPECT_EQ(Rules(svg).size(), 3u);
}

// In logarithmic mode the top is an exponent: 2 split into ten steps of 0.2 makes the first range
// 10^0 to 10^0.2, or 1 to 1.58.
TEST_F(ChartMap, LogarithmicLegendTexts) {
  const std::vector<String> t = THtChartTypeMap::LegendTexts(true, 2);
  ASSERT_GE(t.size(), 10u);
  EXPECT_EQ(U8(t[0]), "1 - 1.58");
  const std::vector<String> l = THtChartTypeMap::LegendTexts(false, 100);
  ASSERT_GE(l.size(), 10u);
  EXPECT_EQ(U8(l[0]), "0 - 10");
  EXPECT_EQ(U8(l[1]), "10 - 20");
  // Through the chart: a scale of 0 to 100 shows the same first text.
  const std::string svg = Generate("x=\"Name\" y=\"V\" logarithmic=\"true\"", kMap,
                                   "<R Name=\"North\" V=\"0\"/><R Name=\"South\" V=\"100\"/>",
                                   "<legend position=\"right\"/>");
  EXPECT_NE(svg.find(">1 - 1.58<"), std::string::npos) << svg;
  EXPECT_TRUE(THtChartTypeMap::LegendTexts(false, 0).empty());
}

// A lower bound belongs to its own class: 9.99 gives 0, 10 gives 1. Logarithmically, 10 gives 1 /
// 0.2 = 5, and 100 gives 10, one past the ten ranges. Zero, which has no logarithm, and 0.01,
// whose logarithm is negative, both give 0.
TEST_F(ChartMap, ValueClasses) {
  struct Case {
    double v;
    bool log;
    int32_t cls;
  } cases[] = {
      {0, false, 0}, {9.99, false, 0}, {10, false, 1}, {95, false, 9}, {-25, false, 0},  // below the bottom: class 0
      {1, true, 0},  {10, true, 5},    {100, true, 10}, {0, true, 0},  {0.01, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(THtChartTypeMap::ValueClass(c.v, c.log, 0, 10, c.log ? 2 : 100), c.cls);
  }
}

TEST_F(ChartMap, NoMapWritesNothingAndIdsStayInsideTheirRule) {
  const std::string none = Generate("x=\"ID\" y=\"V\"", "", "<R ID=\"r1\" V=\"1\"/>");
  EXPECT_EQ(none.find("<style>"), std::string::npos);
  const std::string odd = Generate("x=\"ID\" y=\"V\"", kMap, "<R ID=\"a}b&lt;/style&gt;\" V=\"1\"/>");
  const size_t s = odd.find("<style>"), e = odd.find("</style>");
  ASSERT_NE(s, std::string::npos);
  const std::string style = odd.substr(s, e - s);
  // First and last brace coincide, so the one in the id cannot close the rule early.
  EXPECT_EQ(style.find('}'), style.rfind('}')) << style;
  // The search starts at 1 to skip the opening tag's own bracket.
  EXPECT_EQ(style.find('<', 1), std::string::npos) << style;
  // The space after each hex escape ends it; otherwise the b after 7d would be read as another hex
  // digit. Of the two spaces after 3e, the second separates the selector from its block.
  EXPECT_NE(style.find("#a\\7d b\\3c \\2f style\\3e  {fill"), std::string::npos) << style;
}

TEST_F(ChartMap, RegisteredLastWithItsLegend) {
  const std::vector<THtChartTypeContainer> e = ChartTypes().Entries();
  // Stops the test before index 9 is read from a shorter list.
  ASSERT_GE(e.size(), 10u);
  EXPECT_EQ(U8(e[9].Name), "map");
  EXPECT_EQ(U8(e[9].Title), "Map");
  THtChartProcessor p;
  EXPECT_TRUE(e[9].ChartType->ShowLegend(p));
}
