// Chart commands: a chart definition drawn as SVG.
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/string.h"
#include "core/html/html_node.h"
#include "reports/charts/chart_transformer.h"
#include "reports/charts/chart_types.h"
#include "reports/document/report_document.h"

namespace {

// The first svg element of Html as a file of its own: with the SVG namespace and
// viewBox in SVG's case (the chart writes the attribute names as HTML has them).
std::string StandaloneChartSvg(const std::string& Html) {
  const size_t start = Html.find("<svg");
  const size_t end = Html.rfind("</svg>");
  // Without a complete svg element the text is handed back unchanged.
  if (start == std::string::npos || end == std::string::npos || end < start) return Html;
  // The 6 is the length of "</svg>", which keeps the closing tag in the result.
  std::string s = Html.substr(start, end + 6 - start);
  const size_t head = s.find('>');
  // Only the opening tag is edited, up to but not including its '>', so the same words deeper in
  // the drawing stay as they are.
  std::string tag = s.substr(0, head);
  // The 9 is the length of " viewbox=". The leading space keeps longer attribute names that merely
  // end in this word from matching.
  const size_t vb = tag.find(" viewbox=");
  if (vb != std::string::npos) tag.replace(vb, 9, " viewBox=");
  tag.replace(0, 4, "<svg xmlns=\"http://www.w3.org/2000/svg\"");
  return tag + s.substr(head);
}

// Every series of every chart of Template drawn as Type (as the chart menu's type
// items do: "pie" without a hole, "donut" with one of 30 %).
ht::String WithType(const ht::String& Template, const ht::String& Type) {
  ht::THtmlNode root;
  root.Parse(Template);
  for (ht::THtNode* n = &root; n; n = n->NextNode()) {
    if (!ht::SameTextAscii(n->Tag(), u"s")) continue;
    // An s element is also HTML's struck-out text, so a node counts as a series only when one of
    // its ancestors is a chart. The search stops at the first one found.
    bool inChart = false;
    for (ht::THtNode* p = n->Parent(); p && !inChart; p = p->Parent())
      inChart = ht::SameTextAscii(p->Tag(), u"chart");
    if (!inChart) continue;
    n->SetAttr(u"type", Type);
    if (Type == u"donut") n->SetAttr(u"donut", u"30");
    // A hole size left over from the template is removed for a pie. For types other than pie and
    // donut the attribute is left alone.
    if (Type == u"pie" && n->Attributes()) n->Attributes()->ClearAttr(u"donut");
  }
  return root.OuterHTML();
}

// The first svg of Root holding a stored chart definition.
ht::THtNode* FirstActiveChart(ht::THtNode* Root) {
  // The walk goes through the nodes in document order and includes Root itself. The host that the
  // lookup also yields is not needed here. Null means that no svg has a definition.
  for (ht::THtNode* n = Root; n; n = n->NextNode()) {
    if (!ht::SameTextAscii(n->Tag(), u"svg")) continue;
    ht::THtNode* host = nullptr;
    if (ht::THtChartTransformer::FindChartDefinition(n, host)) return n;
  }
  return nullptr;
}

}  // namespace

HTCLI_COMMAND(chart, "[--qt] [--svg] [--type T] FILE",
              "the SVG a chart definition (or a report template holding charts) gives; "
              "--qt: legend texts measured with the installed fonts (else the test canvas), "
              "--svg: only the first svg, as a standalone SVG file, "
              "--type: every series drawn as chart type T (see chart-types)") {
  bool qt = false, standalone = false;
  std::string file, type;
  // Options and the file name may come in any order. A second file name ends the command with the
  // usage code.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--qt")
      qt = true;
    else if (a == "--svg")
      standalone = true;
    else if (a == "--type" && i + 1 < args.size())
      type = args[++i];
    else if (file.empty())
      file = a;
    else
      return 2;
  }
  if (file.empty()) return 2;
  // The canvas class is chosen before the document is created and rendered, because text is
  // measured with whichever class is the default at that time.
  if (qt)
    htcli::StartQtCanvas();
  else
    ht::UseTestCanvasClass();
  ht::String text = ht::Utf8ToString(htcli::ReadFileBytes(file));
  if (!type.empty()) {
    // Checked before the template is touched, so that a misspelt type is reported instead of being
    // written into every series.
    if (!ht::FindChartType(ht::Utf8ToString(type))) {
      std::fprintf(stderr, "unknown chart type: %s\n", type.c_str());
      return 1;
    }
    // The type is changed in the template text, before the document is built from it, so rendering
    // sees it as if the file had said so.
    text = WithType(text, ht::Utf8ToString(type));
  }
  auto doc = ht::THtReportDocument::CreatefromString(text);
  std::string out = ht::StringToUtf8(doc->Render());
  if (standalone) out = StandaloneChartSvg(out);
  htcli::WriteStdout(out + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(chart_types, "chart-types", "", "the registered chart types, in menu order") {
  if (!args.empty()) return 2;
  for (const ht::THtChartTypeContainer& t : ht::ChartTypes().Entries())
    htcli::WriteStdout(ht::StringToUtf8(t.Name) + "\t" + ht::StringToUtf8(t.Title) + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(chart_transform, "chart-transform", "[--svg] FILE OP [ARG]",
                    "renders the report template FILE, applies the chart transformer's OP "
                    "(SetType T, SetLegendPos P, ToggleMarks, Toggle3d, ToggleSidebySide, "
                    "ToggleStack, ToggleLegend V, Resize) to its first interactive chart and "
                    "prints the page (--svg: only that chart's svg, standalone)") {
  bool standalone = false;
  std::vector<std::string> rest;
  // "--svg" is accepted at any place; what remains is FILE, OP and perhaps ARG, in that order.
  for (const std::string& a : args) {
    if (a == "--svg")
      standalone = true;
    else
      rest.push_back(a);
  }
  if (rest.size() < 2 || rest.size() > 3) return 2;
  const std::string& op = rest[1];
  const ht::String arg = rest.size() > 2 ? ht::Utf8ToString(rest[2]) : ht::String();
  using T = ht::THtChartTransformer;
  // One row for each operation. hasArg decides whether ARG is required or refused, and run can be
  // a plain function pointer because the lambdas capture nothing. A new operation needs only a row
  // here and a word in the help text.
  struct TOp {
    const char* name;
    bool hasArg;
    void (*run)(ht::THtNode*, const ht::String&);
  };
  static const TOp ops[] = {
      {"SetType", true, [](ht::THtNode* n, const ht::String& a) { T::SetType(n, a); }},
      {"SetLegendPos", true, [](ht::THtNode* n, const ht::String& a) { T::SetLegendPos(n, a); }},
      {"ToggleMarks", false, [](ht::THtNode* n, const ht::String&) { T::ToggleMarks(n); }},
      {"Toggle3d", false, [](ht::THtNode* n, const ht::String&) { T::Toggle3d(n); }},
      {"ToggleSidebySide", false, [](ht::THtNode* n, const ht::String&) { T::ToggleSidebySide(n); }},
      {"ToggleStack", false, [](ht::THtNode* n, const ht::String&) { T::ToggleStack(n); }},
      {"ToggleLegend", true, [](ht::THtNode* n, const ht::String& a) { T::ToggleLegend(n, a); }},
      {"Resize", false, [](ht::THtNode* n, const ht::String&) { T::Resize(n); }},
  };
  const TOp* found = nullptr;
  // Names are compared without regard to ASCII case, so "settype" finds SetType.
  for (const TOp& o : ops)
    if (ht::SameTextAscii(ht::Utf8ToString(o.name), ht::Utf8ToString(op))) found = &o;
  if (!found) {
    std::fprintf(stderr, "unknown operation: %s\n", op.c_str());
    return 2;
  }
  // Works in both directions: SetType without a value and Resize with one both end with the usage
  // code.
  if (found->hasArg != (rest.size() == 3)) return 2;
  ht::UseTestCanvasClass();
  // The canvas class and the report engine are set up before the template is loaded.
  ht::InitReportEngine();
  auto doc = ht::THtReportDocument::CreatefromString(ht::Utf8ToString(htcli::ReadFileBytes(rest[0])));
  ht::THtmlNode page;
  // The transformer works on nodes, so the rendered HTML is parsed back into a tree. svg below
  // points into this tree, and page has to stay alive as long as it is used.
  page.Parse(doc->Render());
  ht::THtNode* svg = FirstActiveChart(&page);
  if (!svg) {
    std::fprintf(stderr, "no interactive chart (active=\"true\") in %s\n", rest[0].c_str());
    return 1;
  }
  // The operation changes the tree in place, which is why the output is written from page only
  // afterwards.
  found->run(svg, arg);
  std::string out = ht::StringToUtf8(page.OuterHTML());
  // Only THtmlNode gives OuterHTML here, so the cast relies on the nodes under page being of that
  // class. The node must also still exist after the operation.
  if (standalone) out = StandaloneChartSvg(ht::StringToUtf8(static_cast<ht::THtmlNode*>(svg)->OuterHTML()));
  htcli::WriteStdout(out + "\n");
  return 0;
}
