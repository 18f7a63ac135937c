/*
 * Changes a chart already drawn in the document, in answer to menu clicks, resizes or script
 * calls. The svg carries its definition as XML text in a comment under an "xchart" child. A
 * command finds the svg from the node it was called on, parses that text into a detached tree,
 * edits attributes there and draws the chart again from the tree. The edited definition is then
 * stored in the new svg, so the next command starts from it. Nothing is kept between calls except
 * in the document.
 */
#include "reports/charts/chart_transformer.h"

#include <functional>
#include <vector>

#include "core/base/math.h"
#include "core/html/html_node.h"
#include "core/values/reflect.h"
#include "core/xml_json/xml_node.h"
#include "css/styled_node.h"
#include "reports/charts/chart_element.h"
#include "reports/charts/chart_processor.h"
#include "reports/datapackets/datapacket.h"
#include "script/script_host.h"
#include "script/script_xml.h"

HT_REFLECT_CLASS_DECL(ht::THtChartTransformer, void);

HT_REFLECT_DEFINE(ht::THtChartTransformer) {
  c.Unit(u"htreports");
}

namespace ht {

namespace {

// Stands between the stack values of the "stackfilter" attribute; ToggleLegend turns it into line
// breaks while it edits the list.
constexpr StringView kSeparator = u"~#~";

// Accepts null, since FindChartDefinition passes parents' siblings unchecked.
bool IsSvg(const THtNode* N) {
  return N && !N->Tag().empty() && SameTextAscii(N->Tag(), u"svg");
}

// Every element "s" below Root, in document order.
std::vector<THtXMLNode*> SeriesNodes(THtXMLNode* Root) {
  std::vector<THtXMLNode*> r;
  // Each entry is a node and the index of its next child to visit, so the walk needs no recursion.
  // Root itself is never tested, only what lies below it.
  std::vector<std::pair<THtXMLNode*, int32_t>> stack{{Root, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->Count()) {
      stack.pop_back();
      continue;
    }
    // The index must advance before the push_back below: that may move the vector's storage, after
    // which node and next no longer refer to anything.
    THtXMLNode* c = node->GetNode(next++);
    if (!c || c->Tag().empty()) continue;
    if (c->Tag() == u"s") r.push_back(c);
    if (c->Count() > 0) stack.push_back({c, 0});
  }
  return r;
}

// Finds the definition, lets Change edit it and draws the chart again.
void Transform(THtNode* Sender, const std::function<void(THtXMLNode&)>& Change) {
  THtNode* host = nullptr;
  std::unique_ptr<THtXMLNode> def = THtChartTransformer::FindChartDefinition(Sender, host);
  // A node without a chart nearby makes the command do nothing. Change works on the detached tree,
  // so the document stays as it is until RegenerateChart.
  if (!def || !host) return;
  Change(*def);
  THtChartTransformer::RegenerateChart(host, def.get());
}

void ForEachSeries(THtXMLNode& Def, const std::function<void(THtXMLNode&)>& Change) {
  for (THtXMLNode* s : SeriesNodes(&Def)) Change(*s);
}

// Replaces from left to right without looking again at inserted text. The searched text must not
// be empty, or start would never advance and the loop would not end.
String Replace(StringView s, StringView what, StringView with) {
  String r;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(what, start);
    if (p == StringView::npos) break;
    r.append(s.substr(start, p - start));
    r.append(with);
    start = p + what.size();
  }
  r.append(s.substr(start));
  return r;
}

}  // namespace

std::unique_ptr<THtXMLNode> THtChartTransformer::FindChartDefinition(THtNode* Node,
                                                                      THtNode*& Host) {
  // Host is cleared first and set only on success, so a caller never gets a host without a
  // definition.
  Host = nullptr;
  if (!Node) return nullptr;
  THtNode* host = nullptr;
  for (THtNode* n = Node; n && !host; n = n->Parent())
    if (IsSvg(n)) host = n;
  // A click in the menu: the svg follows the menu (or one of its ancestors).
  for (THtNode* n = Node; n && !host; n = n->Parent())
    if (IsSvg(n->NextSibling())) host = n->NextSibling();
  // Only the nearest svg counts: if it holds no "xchart" child, the search does not go on to an
  // outer one.
  if (!host) return nullptr;
  THtNode* xchart = nullptr;
  for (int32_t i = 0; i < host->Count() && !xchart; ++i) {
    THtNode* c = host->GetNode(i);
    if (c && !c->Tag().empty() && SameTextAscii(c->Tag(), u"xchart")) xchart = c;
  }
  if (!xchart || xchart->Count() == 0) return nullptr;
  const THtNode* comment = xchart->GetNode(0);
  if (!comment) return nullptr;
  std::unique_ptr<THtXMLNode> def = THtXMLNode::Create(String(comment->Content().View()));
  if (!def || def->Tag().empty()) return nullptr;
  Host = host;
  return def;
}

void THtChartTransformer::RegenerateChart(THtNode* Host, THtXMLNode* Definition) {
  auto* host = dynamic_cast<THtmlNode*>(Host);
  if (!host || !Definition) return;
  // The definition as stored: a comment-safe text (no "--" inside), read back by
  // an XML reader as it was.
  const String code = ChartDefinitionText(Definition);
  // The text to store was taken before the processor gets Definition, so it is what the command
  // left, whatever drawing does to the tree.
  String html;
  {
    THtChartProcessor processor;
    processor.Parse(Definition, Definition->Code());
    html = processor.GenerateHTML();
  }
  // The definition is attached after this call, because replacing the markup would discard
  // children added earlier.
  host->SetOuterHTML(std::move(html));
  if (code.empty()) return;
  THtNode* xchart = host->AddChild(host->GetElementClass(u"div", nullptr));
  xchart->SetTag(u"xchart");
  // The comment has to be the first child of "xchart": FindChartDefinition reads child 0 and
  // nothing else.
  THtNode* comment = xchart->AddChild(xchart->GetElementClass(StringView(), nullptr));
  comment->TagType = THTMLTokenType::htComment;
  comment->SetContent(code);
  host->SetAttr(u"onresize", u"THtChartTransformer.Resize(this)");
}

void THtChartTransformer::SetType(THtNode* Sender, const String& ChartType) {
  Transform(Sender, [&](THtXMLNode& d) {
    ForEachSeries(d, [&](THtXMLNode& s) {
      s.SetAttr(u"type", ChartType);
      // "donut" is the hole size in per cent of the outer radius. A pie must lose it, and a donut
      // starts at 30 whatever size it had before.
      if (ChartType == u"pie") s.SetorRemoveAttribute(u"donut", {});
      if (ChartType == u"donut") s.SetAttr(u"donut", u"30");
    });
  });
}

void THtChartTransformer::SetLegendPos(THtNode* Sender, const String& APos) {
  Transform(Sender, [&](THtXMLNode& d) { d.GetCreateNode(u"legend")->SetAttr(u"position", APos); });
}

void THtChartTransformer::ToggleMarks(THtNode* Sender) {
  Transform(Sender, [&](THtXMLNode& d) {
    ForEachSeries(d, [&](THtXMLNode& s) {
      if (s.HasAttribute(u"marks"))
        s.SetorRemoveAttribute(u"marks", {});
      else
        s.SetAttr(u"marks", u"true");
    });
  });
}

void THtChartTransformer::Toggle3d(THtNode* Sender) {
  Transform(Sender, [&](THtXMLNode& d) {
    ForEachSeries(d, [&](THtXMLNode& s) {
      // The depth is parked in "xpercent3d" while 3D is off: 25 becomes 0 with 25 parked, and the
      // next toggle brings 25 back. A series with no depth set and none parked gets 18.
      if (s.HasAttribute(u"percent3d") && s.GetAttribute(u"percent3d") != u"0") {
        s.SetAttr(u"xpercent3d", s.GetAttribute(u"percent3d"));
        s.SetAttr(u"percent3d", u"0");
      } else {
        s.SetAttr(u"percent3d",
                  s.HasAttribute(u"xpercent3d") ? s.GetAttribute(u"xpercent3d") : String(u"18"));
        s.SetorRemoveAttribute(u"xpercent3d", {});
      }
    });
  });
}

void THtChartTransformer::ToggleSidebySide(THtNode* Sender) {
  Transform(Sender, [&](THtXMLNode& d) {
    ForEachSeries(d, [&](THtXMLNode& s) {
      // Here the value decides, not the presence as for "marks": a series with "false" is switched
      // to "true".
      if (s.GetAttribute(u"sidebyside") == u"true")
        s.SetorRemoveAttribute(u"sidebyside", {});
      else
        s.SetAttr(u"sidebyside", u"true");
    });
  });
}

void THtChartTransformer::ToggleStack(THtNode* Sender) {
  Transform(Sender, [&](THtXMLNode& d) {
    String former;
    ForEachSeries(d, [&](THtXMLNode& s) {
      // Both values are read before either is written, as the two attributes swap places. An empty
      // value removes its attribute, so a second toggle restores the series.
      const String stack = s.GetAttribute(u"stack"), x = s.GetAttribute(u"x");
      s.SetorRemoveAttribute(u"stack", x);
      s.SetorRemoveAttribute(u"x", stack);
      former = stack;
    });
    // The filter lists values of the field that was stacked until now, which mean nothing for the
    // new one.
    d.SetorRemoveAttribute(u"stackfilter", {});
    if (THtXMLNode* rows = d.NodebyName(u"rowdata"); rows && !former.empty()) {
      // Rows written in a template reach the definition through the HTML reader,
      // which lower-cases attribute names: they sort by the name they carry (as
      // the chart reads them, DatapacketRowAttr).
      String key = former;
      bool named = false, lower = false;
      const String folded = AsciiLower(former);
      for (int32_t i = 0; i < rows->Count(); ++i) {
        named = named || rows->GetNode(i)->HasAttribute(former);
        lower = lower || rows->GetNode(i)->HasAttribute(folded);
      }
      // A name found as written in any row wins. With "REGION" wanted and rows carrying only
      // "region", the key becomes "region".
      if (!named && lower) key = folded;
      rows->SortbyAttr(key, true);
    }
  });
}

void THtChartTransformer::ToggleLegend(THtNode* Sender, const String& AStackValue) {
  Transform(Sender, [&](THtXMLNode& d) {
    const String filter = Replace(d.GetAttribute(u"stackfilter"), kSeparator, u"\n");
    std::vector<String> lines;
    size_t start = 0;
    while (start <= filter.size()) {
      size_t p = filter.find(u'\n', start);
      if (p == String::npos) p = filter.size();
      String line = filter.substr(start, p - start);
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      // Drops only the empty piece after the last line break, or the whole of an empty filter;
      // empty lines in between are kept.
      if (!(p == filter.size() && line.empty() && start == p)) lines.push_back(std::move(line));
      start = p + 1;
    }
    bool found = false;
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == AStackValue) {
        lines.erase(lines.begin() + std::ptrdiff_t(i));
        found = true;
        break;
      }
    // A value not listed is added at the end: with "A~#~B", toggling B gives "A", and toggling it
    // again gives "A~#~B".
    if (!found) lines.push_back(AStackValue);
    String joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) joined += u'\n';
      joined += lines[i];
    }
    joined = Replace(Trim(joined), u"\n", kSeparator);
    // An empty filter is no filter: the attribute goes, as it was before any toggle.
    d.SetorRemoveAttribute(u"stackfilter", joined);
  });
}

void THtChartTransformer::Resize(THtNode* Sender) {
  THtNode* host = nullptr;
  std::unique_ptr<THtXMLNode> def = FindChartDefinition(Sender, host);
  if (!def) return;
  const auto* styled = dynamic_cast<const TStyledHTMLNode*>(host);
  const int32_t w = styled ? styled->GetUserWidth() : 0;
  const int32_t h = styled ? styled->GetUserHeight() : 0;
  // Zero means no size is known, for instance when the host is not a styled node; the definition
  // then keeps its own width or height.
  if (w != 0) def->SetAttrI(u"width", w);
  if (h != 0) def->SetAttrI(u"height", h);
  RegenerateChart(host, def.get());
}

// The class name and Resize must stay callable from scripts under these names, because the
// "onresize" text written by RegenerateChart calls them.
void RegisterChartTransformer(THtScriptParser& g) {
  TScriptClass* cls =
      RegisterClass<THtChartTransformer>(g, u"create()", [] { return new THtChartTransformer(); });
  RegisterClassFunc(g, cls, u"SetType(Sender: THtNode; ChartType: string)",
                    [](THtNode* n, String t) { THtChartTransformer::SetType(n, t); });
  RegisterClassFunc(g, cls, u"SetLegendPos(Sender: THtNode; APos: string)",
                    [](THtNode* n, String p) { THtChartTransformer::SetLegendPos(n, p); });
  RegisterClassFunc(g, cls, u"ToggleMarks(Sender: THtNode)",
                    [](THtNode* n) { THtChartTransformer::ToggleMarks(n); });
  RegisterClassFunc(g, cls, u"Toggle3d(Sender: THtNode)",
                    [](THtNode* n) { THtChartTransformer::Toggle3d(n); });
  RegisterClassFunc(g, cls, u"ToggleSidebySide(Sender: THtNode)",
                    [](THtNode* n) { THtChartTransformer::ToggleSidebySide(n); });
  RegisterClassFunc(g, cls, u"ToggleStack(Sender: THtNode)",
                    [](THtNode* n) { THtChartTransformer::ToggleStack(n); });
  RegisterClassFunc(g, cls, u"ToggleLegend(Sender: THtNode; AStackValue: string)",
                    [](THtNode* n, String v) { THtChartTransformer::ToggleLegend(n, v); });
  RegisterClassFunc(g, cls, u"Resize(Sender: THtNode)",
                    [](THtNode* n) { THtChartTransformer::Resize(n); });
}

}  // namespace ht
