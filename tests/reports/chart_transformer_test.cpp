// The chart transformer: an interactive chart rendered into a page changes its
// definition from its menu, legend and buttons and draws itself again in place.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <string>

#include "canvas/test_canvas.h"
#include "core/html/html_node.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"
#include "css/styled_node.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_transformer.h"
#include "reports/datapackets/datapacket.h"
#include "reports/document/report_document.h"
#include "reports/document/report_elements.h"
#include "script/script_parser.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Renders a page with one interactive chart, applies chart operations to nodes of the parsed tree
// and checks what each one left behind. Render turns a report template into HTML and parses it
// into root_; a test then passes the svg, or a node near it, to THtChartTransformer. Def reads the
// definition back out of the svg on each call, so SeriesAttr and RootAttr report what was stored
// and not a copy kept by the test. Checks on the page's markup show that the drawing followed the
// definition. Render has to come before the other helpers, because they all start from root_.
class ChartTransformer : public ::testing::Test {
 protected:
  // The number format, the canvas class and the ID seed are shared by the whole process. The first
  // two are saved here before they are replaced, so that TearDown can put them back; the seed
  // starts at 1 for each test, so generated ids don't depend on which tests ran earlier.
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
  // The page of one active chart (series attributes SAttrs, root attributes
  // RootAttrs), rendered and read back into root_.
  void Render(const std::string& SAttrs, const std::string& RootAttrs = "",
              const std::string& Extra = "") {
    // The rows are out of order in both X (b, a, c) and K (q, p, r), so a sort by either field
    // shows in the result. The paragraph after the div gives the tests a node that belongs to no
    // chart.
    const String tmpl = Utf8ToString(
        "<div id=\"page\"><chart width=\"400\" height=\"300\" active=\"true\" " + RootAttrs +
        "><series><s name=\"S\" x=\"X\" y=\"Y\" " + SAttrs + "/></series>" + Extra +
        "<rowdata><R X=\"b\" K=\"q\" Y=\"2\"/><R X=\"a\" K=\"p\" Y=\"1\"/><R X=\"c\" K=\"r\" Y=\"3\"/></rowdata>"
        "</chart></div><p id=\"after\"><span>outside</span></p>");
    root_ = std::make_unique<THtmlNode>();
    root_->Parse(ReportElementsToHtml(tmpl));
  }
  // Tests From itself first and then follows NextNode until a tag matches or the nodes run out.
  // Nothing stops the walk at the end of From's subtree, so a match may also lie behind it. Nodes
  // without a tag, such as text, are passed over.
  THtNode* Find(StringView Tag, THtNode* From = nullptr) {
    for (THtNode* n = From ? From : root_.get(); n; n = n->NextNode())
      if (!n->Tag().empty() && SameTextAscii(n->Tag(), Tag)) return n;
    return nullptr;
  }
  THtNode* Svg() { return Find(u"svg"); }
  // The definition stored in the chart now.
  std::unique_ptr<THtXMLNode> Def() {
    // FindChartDefinition also reports the host node through this reference; the helper has no use
    // for it. The caller owns the returned tree, and node pointers taken from it die with it.
    THtNode* host = nullptr;
    return THtChartTransformer::FindChartDefinition(Svg(), host);
  }
  // The markers keep three failures apart in a test's output: no stored definition, no series in
  // it, and a series without the attribute. An attribute that is present but empty gives an empty
  // string, not "<absent>".
  std::string SeriesAttr(StringView Name) {
    std::unique_ptr<THtXMLNode> d = Def();
    if (!d) return "<no definition>";
    THtXMLNode* s = d->NodebyName(u"series/s");
    if (!s) return "<no series>";
    return s->HasAttribute(Name) ? U8(s->GetAttribute(Name)) : "<absent>";
  }
  std::string RootAttr(StringView Name) {
    std::unique_ptr<THtXMLNode> d = Def();
    return d->HasAttribute(Name) ? U8(d->GetAttribute(Name)) : "<absent>";
  }

  // Owns the page. The raw node pointers held by the tests point into this tree, so a second
  // Render or a reset of root_ ends their life.
  std::unique_ptr<THtmlNode> root_;
  FormatSettings saved_;
  const THtCanvasClass* savedCanvas_ = nullptr;
};

}  // namespace

TEST_F(ChartTransformer, SetTypeDonutAndPie) {
  Render("type=\"bar\"");
  THtNode* svg = Svg();
  ASSERT_NE(svg, nullptr);
  THtChartTransformer::SetType(svg, u"donut");
  EXPECT_EQ(Svg(), svg);  // the host node stays
  EXPECT_EQ(SeriesAttr(u"type"), "donut");
  // The template has no donut attribute, so 30 is the value SetType adds for this type. Changing
  // to pie below has to take it away again, or the pie would keep its hole.
  EXPECT_EQ(SeriesAttr(u"donut"), "30");
  EXPECT_EQ(U8(svg->GetAttribute(u"class")), "donut");
  // The class of a pie's top faces occurs in the page, which proves that the chart was drawn again
  // and not just its definition changed.
  EXPECT_NE(U8(root_->OuterHTML()).find("sector-top"), std::string::npos);
  THtChartTransformer::SetType(svg, u"pie");
  EXPECT_EQ(SeriesAttr(u"type"), "pie");
  EXPECT_EQ(SeriesAttr(u"donut"), "<absent>");
}

TEST_F(ChartTransformer, MenuItemsFindTheSvgThatFollows) {
  Render("type=\"bar\"");
  // The menu's "vbar" item stands before the svg.
  THtNode* item = nullptr;
  // The loop runs on after a match, so item ends as the last node whose handler holds this call.
  for (THtNode* n = root_.get(); n; n = n->NextNode())
    if (U8(n->GetAttribute(u"onclick")).find("SetType(this, 'vbar')") != std::string::npos) item = n;
  ASSERT_NE(item, nullptr);
  THtChartTransformer::SetType(item, u"vbar");
  EXPECT_EQ(SeriesAttr(u"type"), "vbar");
  // A node inside the drawing finds it too.
  THtNode* inside = Find(u"path", Svg());
  ASSERT_NE(inside, nullptr);
  THtChartTransformer::SetType(inside, u"line");
  EXPECT_EQ(SeriesAttr(u"type"), "line");
}

// Toggling 3D off parks the depth in xpercent3d, and toggling it on takes the parked value back.
// With percent3d 25 the first call stores 0 and parks 25, and the second restores 25. Without
// either attribute the first call writes the default 18. With 0 and a parked 7 it writes 7 and
// removes the parked attribute.
TEST_F(ChartTransformer, Toggle3d) {
  struct Case {
    const char* attrs;
    const char* first;
    const char* saved;
    const char* second;
  } cases[] = {{"percent3d=\"25\"", "0", "25", "25"}, {"", "18", "<absent>", "0"},
               {"percent3d=\"0\" xpercent3d=\"7\"", "7", "<absent>", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    Render(std::string("type=\"vbar\" ") + c.attrs);
    THtChartTransformer::Toggle3d(Svg());
    EXPECT_EQ(SeriesAttr(u"percent3d"), c.first);
    EXPECT_EQ(SeriesAttr(u"xpercent3d"), c.saved);
    // The second call works on the definition stored by the first, so this step fails if the
    // parked depth got lost on the way through the page.
    THtChartTransformer::Toggle3d(Svg());
    EXPECT_EQ(SeriesAttr(u"percent3d"), c.second);
  }
  // 25 -> 0 -> 25: the flat chart has no 3D faces, the deep one has them again.
  Render("type=\"vbar\" percent3d=\"25\"");
  THtChartTransformer::Toggle3d(Svg());
  EXPECT_EQ(U8(root_->OuterHTML()).find("bar-side"), std::string::npos);
  THtChartTransformer::Toggle3d(Svg());
  EXPECT_NE(U8(root_->OuterHTML()).find("bar-side"), std::string::npos);
}

// The filter is a list of stack values joined by "~#~" in the order they were switched. Toggling a
// listed value removes it: "p~#~q" without p becomes "q". When the last value goes, the attribute
// goes too and isn't left empty.
TEST_F(ChartTransformer, ToggleLegendFilter) {
  Render("type=\"vbar\" stack=\"K\"");
  THtChartTransformer::ToggleLegend(Svg(), u"p");
  EXPECT_EQ(RootAttr(u"stackfilter"), "p");
  THtChartTransformer::ToggleLegend(Svg(), u"p");
  EXPECT_EQ(RootAttr(u"stackfilter"), "<absent>");
  THtChartTransformer::ToggleLegend(Svg(), u"p");
  THtChartTransformer::ToggleLegend(Svg(), u"q");
  EXPECT_EQ(RootAttr(u"stackfilter"), "p~#~q");
  THtChartTransformer::ToggleLegend(Svg(), u"p");
  EXPECT_EQ(RootAttr(u"stackfilter"), "q");
  // A value with the separator's characters and quotes survives the round trip.
  THtChartTransformer::ToggleLegend(Svg(), u"a'b\"--c");
  EXPECT_EQ(RootAttr(u"stackfilter"), "q~#~a'b\"--c");
}

TEST_F(ChartTransformer, LegendPositionMarksSideBySide) {
  Render("type=\"vbar\"");
  // Makes sure that the template brings no legend, so the first SetLegendPos has to create the
  // node while the second changes the one that exists.
  ASSERT_EQ(Def()->NodebyName(u"legend"), nullptr);
  THtChartTransformer::SetLegendPos(Svg(), u"bottom");
  ASSERT_NE(Def()->NodebyName(u"legend"), nullptr);
  // The temporary definition lives until the end of the full expression, which is long enough to
  // read the attribute through the raw node pointer.
  EXPECT_EQ(U8(Def()->NodebyName(u"legend")->GetAttribute(u"position")), "bottom");
  THtChartTransformer::SetLegendPos(Svg(), u"left");
  EXPECT_EQ(U8(Def()->NodebyName(u"legend")->GetAttribute(u"position")), "left");

  THtChartTransformer::ToggleMarks(Svg());
  EXPECT_EQ(SeriesAttr(u"marks"), "true");
  EXPECT_NE(U8(root_->OuterHTML()).find("valuemark"), std::string::npos);
  THtChartTransformer::ToggleMarks(Svg());
  // Switching off removes the attribute and doesn't write "false"; sidebyside below behaves the
  // same way.
  EXPECT_EQ(SeriesAttr(u"marks"), "<absent>");
  THtChartTransformer::ToggleSidebySide(Svg());
  EXPECT_EQ(SeriesAttr(u"sidebyside"), "true");
  THtChartTransformer::ToggleSidebySide(Svg());
  EXPECT_EQ(SeriesAttr(u"sidebyside"), "<absent>");
}

// The x field and the stack field change places: x=X, stack=K becomes x=K, stack=X. The filter is
// dropped because its "p" is a value of K, which is no longer the stack field.
TEST_F(ChartTransformer, ToggleStackSwapsAndSorts) {
  Render("type=\"vbar\" stack=\"K\"", "stackfilter=\"p\"");
  THtChartTransformer::ToggleStack(Svg());
  EXPECT_EQ(SeriesAttr(u"stack"), "X");
  EXPECT_EQ(SeriesAttr(u"x"), "K");
  EXPECT_EQ(RootAttr(u"stackfilter"), "<absent>");
  // The rows sorted by the former stack field (K: p, q, r); the template's
  // attribute names reached the definition in lower case, the sort reads them so.
  std::unique_ptr<THtXMLNode> d = Def();
  // The rows belong to d, so d stays in a variable for as long as they are read.
  THtXMLNode* rows = d->NodebyName(u"rowdata");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->Count(), 3);
  std::string order;
  for (int32_t i = 0; i < rows->Count(); ++i) order += U8(DatapacketRowAttr(rows->GetNode(i), u"K"));
  EXPECT_EQ(order, "pqr");
}

TEST_F(ChartTransformer, OutsideAChartNothingChanges) {
  Render("type=\"vbar\"");
  // The whole page is compared as text, so a change anywhere in it would show, not just one in the
  // chart.
  const std::string before = U8(root_->OuterHTML());
  THtNode* after = nullptr;
  for (THtNode* n = root_.get(); n; n = n->NextNode())
    if (n->GetAttribute(u"id") == u"after") after = n;
  ASSERT_NE(after, nullptr);
  THtNode* span = Find(u"span", after);
  ASSERT_NE(span, nullptr);
  THtChartTransformer::SetType(span, u"pie");
  THtChartTransformer::Toggle3d(span);
  THtChartTransformer::ToggleLegend(span, u"x");
  THtChartTransformer::Resize(span);
  // A null node is accepted and has no effect.
  THtChartTransformer::SetType(nullptr, u"pie");
  EXPECT_EQ(U8(root_->OuterHTML()), before);
  // An svg without a stored definition: nothing either.
  for (const char16_t* page : {u"<svg width=\"10\"><xchart></xchart></svg>",
                               u"<svg width=\"10\"><xchart><!--<chart--></xchart></svg>",
                               u"<svg width=\"10\"><xchart><!----></xchart></svg>"}) {
    THtmlNode plain;
    plain.Parse(page);
    // The page is compared with its own written form and not with the source text, because reading
    // and writing may already change the markup.
    const String same = plain.OuterHTML();
    for (THtNode* n = &plain; n; n = n->NextNode())
      if (SameTextAscii(n->Tag(), u"svg")) THtChartTransformer::SetType(n, u"pie");
    EXPECT_EQ(U8(plain.OuterHTML()), U8(same));
  }
}

// The definition travels inside an HTML comment, where "--" must not appear as such. The legend's
// x-name "a--b" forces the writer to encode it, and the reader has to give back the same text
// after the page was written and parsed again.
TEST_F(ChartTransformer, NewHostKeepsItsDefinitionAndHandler) {
  Render("type=\"vbar\"", "", "<legend position=\"right\" x-name=\"a--b\"/>");
  THtChartTransformer::SetType(Svg(), u"line");
  THtNode* svg = Svg();
  EXPECT_EQ(U8(svg->GetAttribute(u"onresize")), "THtChartTransformer.Resize(this)");
  THtNode* xchart = Find(u"xchart", svg);
  ASSERT_NE(xchart, nullptr);
  EXPECT_EQ(xchart->Parent(), svg);
  // The comment is the single child of xchart, so a redraw replaces the old definition and doesn't
  // add a second one beside it.
  ASSERT_EQ(xchart->Count(), 1);
  EXPECT_EQ(xchart->GetNode(0)->TagType, THTMLTokenType::htComment);
  // The page written and read again still holds the whole definition.
  const String page = root_->OuterHTML();
  EXPECT_EQ(U8(String(xchart->GetNode(0)->Content().View())).find("--"), std::string::npos);
  root_ = std::make_unique<THtmlNode>();
  root_->Parse(page);
  EXPECT_EQ(SeriesAttr(u"type"), "line");
  EXPECT_EQ(U8(Def()->NodebyName(u"legend")->GetAttribute(u"x-name")), "a--b");
  // Resize without a user size keeps the definition's size.
  THtChartTransformer::Resize(Svg());
  EXPECT_EQ(RootAttr(u"width"), "400");
  EXPECT_EQ(RootAttr(u"height"), "300");
}

TEST_F(ChartTransformer, FromARestrictedScript) {
  InitReportEngine();
  Render("type=\"vbar\"");
  // Both calls use the same node: SetType keeps the svg itself, so "this" is still valid for
  // Toggle3d. The series has no percent3d, which is why the toggle ends at 18.
  THtScriptParser p(u"THtChartTransformer.SetType(this, 'donut'); THtChartTransformer.Toggle3d(this);");
  p.Restricted = true;
  // The script sees the svg as "this", the name the page's own handlers use.
  p.SetObj(u"this", Svg());
  p.Run();
  EXPECT_EQ(SeriesAttr(u"type"), "donut");
  EXPECT_EQ(SeriesAttr(u"donut"), "30");
  EXPECT_EQ(SeriesAttr(u"percent3d"), "18");
  // The constructor is there too.
  THtScriptParser q(u"t := THtChartTransformer.Create; t.Free;");
  q.Restricted = true;
  EXPECT_NO_THROW(q.Run());
}

TEST_F(ChartTransformer, Htcli) {
  // The temporary stream is destroyed at the end of the statement, which closes the file and
  // writes it out before the first command reads it.
  const std::string file = httest::TempDir() + "htcli_transform.html";
  std::ofstream(file) << "<div><chart width=\"400\" height=\"300\" active=\"true\"><series><s name=\"S\" "
                         "type=\"vbar\" x=\"X\" y=\"Y\" stack=\"K\" percent3d=\"25\"/></series><rowdata>"
                         "<R X=\"a\" K=\"p\" Y=\"2\"/><R X=\"b\" K=\"q\" Y=\"3\"/></rowdata></chart></div>";
  // Status 0 means the command worked, 1 that the chart type is unknown, and 2 that the operation
  // or its arguments are wrong. An empty part leaves the output unchecked.
  struct Case {
    std::string args;
    int status;
    std::string part;
  } cases[] = {
      {"chart --svg --type donut " + file, 0, "class=\"sector-top\""},
      {"chart --type nothing " + file, 1, ""},
      {"chart-transform " + file + " Toggle3d", 0, "xpercent3d=\"25\""},
      {"chart-transform --svg " + file + " ToggleLegend p", 0, "stackfilter=\"p\""},
      {"chart-transform " + file + " SetType map", 0, "type=\"map\""},
      {"chart-transform " + file + " Toggle3d extra", 2, ""},
      {"chart-transform " + file + " NoSuchOp", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    int status = 0;
    const std::string out = httest::RunCommand(httest::Htcli(c.args) + " 2>/dev/null", &status);
    // RunCommand hands back the raw wait status, so the exit code has to be taken out of it first.
    EXPECT_EQ(WEXITSTATUS(status), c.status) << out;
    if (!c.part.empty()) {
      EXPECT_NE(out.find(c.part), std::string::npos) << out;
    }
  }
}

// The page a report writes keeps SVG names with capitals (the HTML reader folds
// them when the chart's markup enters the page), before and after a transform.
TEST_F(ChartTransformer, PageKeepsSvgNameCapitals) {
  // The two colours make the bars use a linear gradient; the bubble type below brings the radial
  // one. Each is looked for in its proper spelling and also in lower case, which must not occur.
  Render("type=\"vbar\" color=\"#ff0000\" color2=\"#0000ff\"");
  std::string page = U8(root_->OuterHTML());
  EXPECT_NE(page.find("<linearGradient id=\"lb"), std::string::npos) << page;
  EXPECT_NE(page.find("</linearGradient>"), std::string::npos);
  EXPECT_EQ(page.find("lineargradient"), std::string::npos);
  THtChartTransformer::SetType(Svg(), u"bubble");
  page = U8(root_->OuterHTML());
  EXPECT_NE(page.find("<radialGradient "), std::string::npos) << page;
  EXPECT_EQ(page.find("radialgradient"), std::string::npos);
}

namespace {

// A host that answers a user size, as the layout's element does while the user
// resizes it.
class TSizedHost : public TStyledHTMLNode {
 public:
  // Zero stands for "no user size", so a test can set one side and leave the other to the
  // definition.
  int32_t W = 0, H = 0;
  int32_t GetUserWidth() const override { return W; }
  int32_t GetUserHeight() const override { return H; }
};

}  // namespace

TEST_F(ChartTransformer, ResizeTakesTheHostsUserSize) {
  Render("type=\"vbar\"");
  TSizedHost host;
  // The host takes over the svg's markup together with the definition stored in it, and is
  // separate from the page in root_.
  host.SetOuterHTML(static_cast<THtmlNode*>(Svg())->OuterHTML());
  ASSERT_TRUE(SameTextAscii(host.Tag(), u"svg"));
  host.W = 640;
  THtChartTransformer::Resize(&host);
  THtNode* h = nullptr;
  std::unique_ptr<THtXMLNode> d = THtChartTransformer::FindChartDefinition(&host, h);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(U8(d->GetAttribute(u"width")), "640");
  EXPECT_EQ(U8(d->GetAttribute(u"height")), "300");  // no user height: kept
  // The new width and the kept height both reach the drawing, not just the definition.
  EXPECT_EQ(U8(host.GetAttribute(u"viewbox")), "0 0 640 300");
  host.H = 150;
  THtChartTransformer::Resize(&host);
  d = THtChartTransformer::FindChartDefinition(&host, h);
  EXPECT_EQ(U8(d->GetAttribute(u"height")), "150");
  EXPECT_EQ(U8(host.GetAttribute(u"onresize")), "THtChartTransformer.Resize(this)");
}
