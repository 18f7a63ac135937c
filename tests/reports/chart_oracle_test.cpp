// Charts against outside tools: every SVG is well-formed for xmllint and renders
// through rsvg-convert; grid, mark and legend positions over a table of ranges and
// layouts equal an independent Python model (data/chart_oracle.py); the stored
// definition of an interactive chart is one comment for html5lib.
#include <gtest/gtest.h>

#include <fstream>

#include "canvas/test_canvas.h"
#include "chart_test_types.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"
#include "reports/charts/chart_processor.h"
#include "reports/document/report_elements.h"
#include "test_util.h"

using namespace ht;
using httest::U8;

namespace {

// Pins the two process-wide defaults that the drawn text and positions depend on, the format
// settings and the canvas class, and puts the saved values back after each test. The tests share
// one path: build a definition string, parse it, generate the SVG, write it to the temporary
// directory, then hand the file to outside programs and compare their exit status and output. The
// test chart types have to be registered before a definition naming "testchart" is drawn, which is
// why SetUp does it.
class ChartOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = DefaultFormatSettings();
    // With invariant settings FloatToStr spells a number the same way on any machine; these
    // strings go both into the row data and onto the Python command line.
    SetDefaultFormatSettings(FormatSettings::Invariant());
    savedCanvas_ = DefaultCanvasClass;
    UseTestCanvasClass();
    charttest::RegisterTestTypes();
  }
  void TearDown() override {
    SetDefaultFormatSettings(saved_);
    DefaultCanvasClass = savedCanvas_;
  }
  FormatSettings saved_;
  const THtCanvasClass* savedCanvas_ = nullptr;
};

// The stream is a temporary, so it is flushed and closed at the end of the statement and a tool
// started on the next line reads the complete file. Binary mode keeps line ends as they are.
void WriteFile(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

// The chart's svg as a file of its own (the namespace, viewBox in SVG's case).
std::string Standalone(const std::string& Svg) {
  std::string s = Svg;
  // The searched text is nine characters long with its leading space and equals sign, which is the
  // length given to replace. A chart without the attribute passes through unchanged.
  const size_t vb = s.find(" viewbox=");
  if (vb != std::string::npos) s.replace(vb, 9, " viewBox=");
  // Overwrites the first four characters, so the input must begin with "<svg". This has to follow
  // the replacement at vb, because it lengthens the front of the string and would make that offset
  // stale.
  s.replace(0, 4, "<svg xmlns=\"http://www.w3.org/2000/svg\"");
  return s;
}

// Well-formed and drawable; the PNG is left beside the SVG.
void CheckTools(const std::string& Path) {
  int status = 0;
  // Error output is folded into the returned text, so a failed expectation prints what the tool
  // complained about.
  const std::string lint = httest::RunCommand("xmllint --noout " + Path + " 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
  // Cuts four characters, so the path needs a three-letter extension: "chart0.svg" gives
  // "chart0.png".
  const std::string png = Path.substr(0, Path.size() - 4) + ".png";
  const std::string r =
      httest::RunCommand("rsvg-convert -b white -o " + png + " " + Path + " 2>&1", &status);
  EXPECT_EQ(status, 0) << r;
  std::ifstream f(png, std::ios::binary);
  // The zero fill matters when no PNG was written: the read then leaves the buffer alone and the
  // comparison fails cleanly. The letters "PNG" stand at bytes 1 to 3 of a PNG signature, after
  // one non-text byte.
  char sig[8] = {};
  f.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG") << png;
}

}  // namespace

TEST_F(ChartOracle, ScalesAxesAndLegendMatchTheModel) {
  // The numbers lo and hi become the Y values of the two rows, and each name becomes a series and
  // so a legend entry. The table covers equal values (5 and 5), a range wholly below zero, very
  // small and very large ranges, and a chart without a legend.
  struct Case {
    double lo, hi;
    int width, height;
    const char* position;
    const char* direction;
    std::vector<std::string> names;
  } cases[] = {
      {0, 937, 400, 300, "right", "ltr", {"Sales", "Cost"}},
      {-45, 130, 500, 260, "bottom", "ltr", {"a", "bb", "ccc", "dddd", "eeeee"}},
      {5, 5, 350, 300, "top", "ltr", {"North", "South", "East"}},
      {0.001, 0.07, 420, 320, "left", "ltr", {"one", "two"}},
      {-1200, -300, 420, 320, "right", "rtl", {"alpha", "beta"}},
      {1e6, 3.5e6, 600, 300, "left", "rtl", {"x", "y", "z"}},
      {0, 1, 380, 280, "none", "ltr", {"p", "q"}},
      {-7.5, 7.5, 300, 400, "bottom", "rtl", {"first series", "second"}},
  };
  // Numbers the output files, chart0.svg to chart7.svg for the eight cases, so the file of a
  // failing case is still there to look at.
  int n = 0;
  for (const Case& c : cases) {
    String series;
    for (const std::string& name : c.names)
      series += u"<s name=\"" + Utf8ToString(name) +
                u"\" type=\"testchart\" axes=\"true\" x=\"X\" y=\"Y\"/>";
    const String def = u"<chart width=\"" + IntToStr(c.width) + u"\" height=\"" +
                       IntToStr(c.height) + u"\" direction=\"" + Utf8ToString(c.direction) +
                       u"\"><series>" + series + u"</series><legend position=\"" +
                       Utf8ToString(c.position) + u"\" x-name=\"Month\" y-name=\"Amount\"/>" +
                       u"<rowdata><R X=\"a\" Y=\"" + FloatToStr(c.lo) + u"\"/><R X=\"b\" Y=\"" +
                       FloatToStr(c.hi) + u"\"/></rowdata></chart>";
    // The processor receives a raw pointer. The element is declared before the processor and
    // therefore destroyed after it; keep that order.
    auto el = THtXMLNode::Create(def);
    THtChartProcessor p;
    p.Parse(el.get(), def);
    const std::string path = httest::TempDir() + "chart" + std::to_string(n++) + ".svg";
    WriteFile(path, Standalone(U8(p.GenerateHTML())));
    CheckTools(path);
    // The model gets lo and hi in the same spelling as the row data, so both sides start from
    // identical numbers. The arguments are positional, with the series names last.
    std::string cmd = std::string(httest::Python()) + " " + httest::DataPath("chart_oracle.py") +
                      " " + path + " " + U8(FloatToStr(c.lo)) + " " + U8(FloatToStr(c.hi)) + " " +
                      std::to_string(c.width) + " " + std::to_string(c.height) + " " + c.position +
                      " " + c.direction;
    // Quoted because "first series" would otherwise reach the script as two arguments. A name
    // added to the table must not contain an apostrophe.
    for (const std::string& name : c.names) cmd += " '" + name + "'";
    int status = 0;
    const std::string out = httest::RunCommand(cmd + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The output must match exactly, so a warning on the error stream fails the case even when the
    // script exits with zero.
    EXPECT_EQ(out, "ok\n") << path << "\n" << out;
  }
}

// The row values hold "-->" and "--!>", both of which end a comment under the HTML parsing rules,
// and one series name holds a bare "--". If any of them were written raw, html5lib would see the
// comment end early and leave stray content in the xchart element.
TEST_F(ChartOracle, StoredDefinitionIsOneComment) {
  const String html = ReportElementsToHtml(
      u"<div><chart width=\"300\" height=\"200\" active=\"true\"><series><s name=\"a\" "
      u"type=\"testchart\" x=\"X\" y=\"Y\"/><s name=\"b--c\" type=\"testchart\" x=\"X\" y=\"Y\"/>"
      u"</series><rowdata><R X=\"a--&gt;b\" Y=\"1\"/><R X=\"&lt;/xchart&gt;--!&gt;\" Y=\"2\"/>"
      u"</rowdata></chart></div>");
  const std::string path = httest::TempDir() + "active.html";
  WriteFile(path, U8(html));
  // In html5lib's tree a comment is a node whose tag is not a string, which is how the script
  // tells it from an element. Matching the end of the tag also accepts a name with a namespace
  // prefix, as elements inside an svg have. A failed assert gives a non-zero exit status, and
  // otherwise the bare comment text is printed.
  const std::string script =
      "import html5lib,sys\n"
      "d=html5lib.parse(open(sys.argv[1],encoding='utf-8').read(),namespaceHTMLElements=False)\n"
      "x=[e for e in d.iter() if isinstance(e.tag,str) and e.tag.endswith('xchart')]\n"
      "assert len(x)==1,len(x)\n"
      "c=[e for e in x[0] if not isinstance(e.tag,str)]\n"
      "assert len(c)==1 and len(list(x[0]))==1,(len(c),list(x[0]))\n"
      "sys.stdout.write(c[0].text)\n";
  WriteFile(httest::TempDir() + "comment.py", script);
  int status = 0;
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " " + httest::TempDir() + "comment.py " + path + " 2>&1",
      &status);
  // Stops here on failure, since the output would then be a Python traceback and not a definition
  // that can be parsed.
  ASSERT_EQ(status, 0) << out;
  auto back = THtXMLNode::Create(Utf8ToString(out));
  EXPECT_EQ(U8(back->Tag()), "xchart");
  THtXMLNode* rows = back->NodebyName(u"rowdata");
  ASSERT_NE(rows, nullptr) << out;
  // Written as X in the source, the attribute is read back as lower-case x. The values must equal
  // the decoded originals, which shows that the escaping used inside the comment is undone by an
  // ordinary XML parse.
  EXPECT_EQ(U8(rows->GetNode(0)->GetAttribute(u"x")), "a-->b");
  EXPECT_EQ(U8(rows->GetNode(1)->GetAttribute(u"x")), "</xchart>--!>");
  EXPECT_EQ(U8(back->NodebyName(u"series")->GetNode(1)->GetAttribute(u"name")), "b--c");
}

// Every standard type, with right to left, flat and deep 3D, stacked and side by
// side variants, is well-formed and renders.
TEST_F(ChartOracle, StandardTypesRenderInEveryVariant) {
  const char* types[] = {"pie", "donut", "bar", "vbar", "line", "area", "scatter", "linescatter",
                         "bubble"};
  // Each variant is applied to each type, whether or not the attribute means anything to it:
  // donut="50" also goes to a bar chart. With nine types, six variants and two directions this
  // draws 108 files.
  const char* variants[] = {"", "percent3d=\"0\"", "percent3d=\"40\" marks=\"true\"",
                            "stack=\"K\" marks=\"true\"", "stack=\"K\" sidebyside=\"true\" marks=\"true\"",
                            "error=\"E\" donut=\"50\" direction=\"ccw\""};
  // Jan has two K values, one of them with a negative Y, while Feb and Mar have one K value each.
  // Stacking thus meets mixed signs as well as gaps.
  const char* rows =
      "<rowdata><R X=\"Jan\" K=\"WB\" Y=\"40\" Z=\"9\" E=\"4\"/><R X=\"Jan\" K=\"Ozon\" Y=\"-12\" "
      "Z=\"4\" E=\"2\"/><R X=\"Feb\" K=\"WB\" Y=\"25\" Z=\"1\" E=\"3\"/><R X=\"Mar\" K=\"Ozon\" "
      "Y=\"7\" Z=\"16\" E=\"1\"/></rowdata>";
  int n = 0;
  for (const char* dir : {"ltr", "rtl"})
    for (const char* type : types)
      for (const char* variant : variants) {
        // Adds the combination to failures reported from inside CheckTools too, where the file
        // name alone would not tell which variant was drawn.
        SCOPED_TRACE(std::string(type) + " " + variant + " " + dir);
        const String def = Utf8ToString(std::string("<chart width=\"420\" height=\"300\" direction=\"") +
                                        dir + "\"><series><s name=\"S\" type=\"" + type +
                                        "\" x=\"X\" y=\"Y\" z=\"Z\" " + variant +
                                        "/></series><legend position=\"right\"/>" + rows +
                                        "</chart>");
        auto el = THtXMLNode::Create(def);
        THtChartProcessor p;
        p.Parse(el.get(), def);
        const std::string path = httest::TempDir() + "types" + std::to_string(n++) + ".svg";
        WriteFile(path, Standalone(U8(p.GenerateHTML())));
        CheckTools(path);
      }
}

// Bar extents and positions, sector angles, line points and bubble radii read from
// the SVG equal an independent Python model computed from the same rows
// (chart_oracle_types.py), left to right and right to left, flat and deep.
TEST_F(ChartOracle, GeometryMatchesThePythonModel) {
  struct Row {
    const char* label;
    double v, z;
  };
  // Feb is negative, so bars have to extend to both sides of the zero line.
  const std::vector<Row> values = {{"Jan", 40, 9}, {"Feb", -12, 4}, {"Mar", 25, 1}, {"Apr", 7, 16}, {"May", 33, 25}};
  // Positive values for the round charts. They add up to 97.3, so D with 0.3 covers only about 1.1
  // degrees of the circle and exercises a very thin sector.
  const std::vector<Row> shares = {{"A", 30, 1}, {"B", 12, 1}, {"C", 45, 1}, {"D", 0.3, 1}, {"E", 10, 1}};
  // The fields startangle and piedir are put in the definition just for pie and donut, but go to
  // the model for each type, as its arguments are positional.
  struct Case {
    const char* type;
    const char* extra;  // series attributes beyond type and percent3d
    int percent3d;
    int startangle;
    const char* piedir;
  } cases[] = {
      {"vbar", "", 0, 0, "cw"},    {"vbar", "", 20, 0, "cw"},       {"bar", "", 0, 0, "cw"},
      {"bar", "", 24, 0, "cw"},    {"pie", "", 30, 0, "cw"},        {"pie", "", 0, 45, "ccw"},
      {"donut", "donut=\"40\"", 30, 90, "cw"},                        {"line", "", 15, 0, "cw"},
      {"scatter", "", 15, 0, "cw"}, {"bubble", "", 0, 0, "cw"},     {"bubble", "", 15, 0, "cw"},
  };
  int n = 0;
  for (const char* dir : {"ltr", "rtl"})
    for (const Case& c : cases) {
      const std::string type = c.type;
      SCOPED_TRACE(type + " " + c.extra + " " + std::to_string(c.percent3d) + " " + dir);
      const bool pie = type == "pie" || type == "donut";
      const std::vector<Row>& rows = pie ? shares : values;
      std::string rowdata;
      for (const Row& r : rows)
        rowdata += std::string("<R X=\"") + r.label + "\" Y=\"" + U8(FloatToStr(r.v)) + "\" Z=\"" +
                   U8(FloatToStr(r.z)) + "\"/>";
      std::string attrs = std::string("type=\"") + c.type + "\" percent3d=\"" +
                          std::to_string(c.percent3d) + "\" " + c.extra;
      // This direction belongs to the series and turns the sectors (cw or ccw); it is separate
      // from the chart's own ltr or rtl direction.
      if (pie)
        attrs += std::string(" startangle=\"") + std::to_string(c.startangle) + "\" direction=\"" +
                 c.piedir + "\" legend=\"false\"";
      const String def = Utf8ToString(std::string("<chart width=\"460\" height=\"320\" direction=\"") +
                                      dir + "\"><series><s name=\"S\" x=\"X\" y=\"Y\" z=\"Z\" " +
                                      attrs + "/></series><legend position=\"none\"/><rowdata>" +
                                      rowdata + "</rowdata></chart>");
      auto el = THtXMLNode::Create(def);
      THtChartProcessor p;
      p.Parse(el.get(), def);
      const std::string path = httest::TempDir() + "geometry" + std::to_string(n++) + ".svg";
      WriteFile(path, Standalone(U8(p.GenerateHTML())));
      CheckTools(path);
      // The literal 460 and 320 repeat the width and height in the definition above; change them
      // together or the model computes another plot.
      std::string cmd = std::string(httest::Python()) + " " + HT_TEST_DATA +
                        "/../chart_oracle_types.py " + path + " " + c.type + " 460 320 " + dir + " " +
                        std::to_string(c.percent3d) + " " + std::to_string(c.startangle) + " " +
                        c.piedir;
      // A row travels as label:v:z, for example Jan:40:9. It is not quoted, so labels must be free
      // of spaces and colons.
      for (const Row& r : rows)
        cmd += std::string(" ") + r.label + ":" + U8(FloatToStr(r.v)) + ":" + U8(FloatToStr(r.z));
      int status = 0;
      const std::string out = httest::RunCommand(cmd + " 2>&1", &status);
      EXPECT_EQ(status, 0) << out;
      EXPECT_EQ(out, "ok\n") << path << "\n" << out;
    }
}

// The map type, left to right and right to left, linear and logarithmic, with its
// legend: well-formed and drawable.
TEST_F(ChartOracle, MapRenders) {
  int n = 0;
  for (const char* dir : {"ltr", "rtl"})
    for (const char* log : {"false", "true"}) {
      SCOPED_TRACE(std::string(dir) + " " + log);
      // Shapes sit at two depths, paths inside a group and a circle directly under the map, and
      // their names match the Name values of the rows. The first hint contains angle brackets, so
      // xmllint would reject the SVG if they were written unescaped.
      const String def = Utf8ToString(
          std::string("<chart width=\"420\" height=\"300\" direction=\"") + dir +
          "\"><series><s name=\"S\" type=\"map\" x=\"Name\" y=\"V\" hint=\"H\" logarithmic=\"" + log +
          "\"><map><g><path id=\"r1\" name=\"North\" title=\"N: \" d=\"M10 10h100v60h-100z\"/>"
          "<path id=\"r2\" name=\"South\" d=\"M10 80h100v60h-100z\"/></g><circle id=\"r3\" name=\"East\" "
          "cx=\"200\" cy=\"60\" r=\"30\"/></map></s></series><legend position=\"right\"/><rowdata>"
          "<R Name=\"North\" V=\"3\" H=\"&lt;3&gt;\"/><R Name=\"South\" V=\"70\" H=\"b\"/>"
          "<R Name=\"East\" V=\"100\" H=\"c\"/></rowdata></chart>");
      auto el = THtXMLNode::Create(def);
      THtChartProcessor p;
      p.Parse(el.get(), def);
      const std::string svg = U8(p.GenerateHTML());
      // The tools would also accept a map without colours, so this checks separately that a fill
      // rule was written for shape r1.
      EXPECT_NE(svg.find("<style>#r1 {fill: #"), std::string::npos) << svg;
      const std::string path = httest::TempDir() + "map" + std::to_string(n++) + ".svg";
      WriteFile(path, Standalone(svg));
      CheckTools(path);
    }
}
