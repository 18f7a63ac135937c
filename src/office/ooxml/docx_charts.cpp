// DrawingML chart parts as SVG charts: the bar, line, pie, area and scatter plots of
// a chart part (series names, cached categories and values, the title) become a
// chart definition of the report engine, which draws the SVG.
#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "office/ooxml/docx_parts.h"
#include "reports/charts/chart_processor.h"

namespace ht {

HT_NODE_CLASS_IMPL(TDOCXChartNode, TDOCXNode)

namespace {

// The cached points of a reference (c:strRef, c:numRef, c:multiLvlStrRef, c:strLit,
// c:numLit) by index; a point without c:v is empty.
std::vector<String> CachedPoints(const THtXMLNode* Ref) {
  std::vector<String> r;
  if (!Ref) return r;
  const THtNode* cache = nullptr;
  for (const char16_t* c : {u"c:strRef", u"c:numRef", u"c:multiLvlStrRef", u"c:strLit", u"c:numLit"}) {
    if (const THtXMLNode* n = Ref->NodebyName(c)) {
      cache = n;
      for (const char16_t* k : {u"c:strCache", u"c:numCache", u"c:multiLvlStrCache"})
        if (const THtXMLNode* kn = n->NodebyName(k)) {
          cache = kn;
          break;
        }
      break;
    }
  }
  if (!cache) return r;
  // A multi-level cache: the first level.
  if (const THtXMLNode* lvl = THtXMLNode::Cast(const_cast<THtNode*>(cache))->NodebyName(u"c:lvl")) cache = lvl;
  constexpr int32_t kMaxPoints = 10000;
  for (int32_t i = 0, n = cache->Count(); i < n; ++i) {
    const THtNode* pt = cache->GetNode(i);
    if (pt->Tag() != u"c:pt") continue;
    int32_t idx = 0;
    if (!TryStrToInt(pt->GetAttribute(u"idx"), idx) || idx < 0 || idx >= kMaxPoints) continue;
    if (size_t(idx) >= r.size()) r.resize(size_t(idx) + 1);
    const THtXMLNode* v = THtXMLNode::Cast(const_cast<THtNode*>(pt))->NodebyName(u"c:v");
    r[size_t(idx)] = v ? v->TextContent() : String();
  }
  return r;
}

// The text of a c:tx: rich text, a literal value (c:v, as producers write a name that
// names no cell) or the first cached point of a reference.
String TextOf(const THtXMLNode* Node) {
  if (!Node) return {};
  String s;
  ForEachDescendant(Node, u"a:t", [&](THtNode* t) { s += t->TextContent(); });
  if (s.empty())
    if (const THtXMLNode* v = Node->NodebyName(u"c:v")) s = v->TextContent();
  if (s.empty()) {
    const std::vector<String> p = CachedPoints(Node);
    if (!p.empty()) s = p.front();
  }
  return s;
}

// The chart engine's type of a plot (its tag; a bar plot's c:barDir: "bar" draws
// horizontal bars, "col", the default, columns).
const char16_t* EngineType(const THtXMLNode* Group) {
  const String& Tag = Group->Tag();
  if (Tag == u"c:barChart" || Tag == u"c:bar3DChart")
    return Group->GetNode1(u"c:barDir/@val") == u"bar" ? u"bar" : u"vbar";
  if (Tag == u"c:lineChart" || Tag == u"c:line3DChart") return u"line";
  if (Tag == u"c:pieChart" || Tag == u"c:pie3DChart" || Tag == u"c:doughnutChart") return u"pie";
  if (Tag == u"c:areaChart" || Tag == u"c:area3DChart") return u"area";
  if (Tag == u"c:scatterChart") return u"scatter";
  return nullptr;
}

}  // namespace

String TOODocument::ChartToHTML(const THtXMLNode* Chart, int32_t Width, int32_t Height) {
  if (!Chart) return {};
  const THtXMLNode* chart = Chart->Tag() == u"c:chart" ? Chart : Chart->NodebyName(u"c:chart");
  if (!chart) return {};
  const THtXMLNode* plot = chart->NodebyName(u"c:plotArea");
  if (!plot) return {};
  // Rows: one per category, one attribute per series (S0, S1 ...).
  std::vector<String> categories;
  struct Series {
    String Name, Type;
    std::vector<String> Values;
  };
  std::vector<Series> series;
  for (int32_t i = 0, n = plot->Count(); i < n; ++i) {
    const THtXMLNode* group = THtXMLNode::Cast(plot->THtNode::GetNode(i));
    if (!group) continue;
    const char16_t* type = EngineType(group);
    if (!type) continue;
    for (int32_t j = 0, m = group->Count(); j < m; ++j) {
      const THtXMLNode* ser = THtXMLNode::Cast(group->THtNode::GetNode(j));
      if (!ser || ser->Tag() != u"c:ser") continue;
      // Bounded: a chart of more series than a reader could tell apart.
      if (series.size() >= 256) break;
      Series s;
      s.Type = type;
      s.Name = TextOf(ser->NodebyName(u"c:tx"));
      const bool scatter = group->Tag() == u"c:scatterChart";
      s.Values = CachedPoints(ser->NodebyName(scatter ? u"c:yVal" : u"c:val"));
      const std::vector<String> cats = CachedPoints(ser->NodebyName(scatter ? u"c:xVal" : u"c:cat"));
      if (cats.size() > categories.size()) categories = cats;
      if (s.Name.empty()) s.Name = u"Series " + IntToStr(int32_t(series.size()) + 1);
      series.push_back(std::move(s));
    }
  }
  if (series.empty()) return {};
  size_t rows = categories.size();
  for (const Series& s : series) rows = std::max(rows, s.Values.size());
  TFastString def;
  def.Add(u"<chart width=\"").Add(Width).Add(u"\" height=\"").Add(Height).Add(u"\"><series>");
  for (size_t i = 0; i < series.size(); ++i)
    def.Add(u"<s name=\"").Add(HTMLEncodeAttr(series[i].Name)).Add(u"\" type=\"").Add(series[i].Type)
        .Add(u"\" x=\"X\" y=\"S").Add(int32_t(i)).Add(u"\"/>");
  def.Add(u"</series><legend position=\"bottom\"/><rowdata>");
  for (size_t r = 0; r < rows; ++r) {
    const String x = r < categories.size() && !categories[r].empty() ? categories[r] : IntToStr(int32_t(r) + 1);
    def.Add(u"<R X=\"").Add(HTMLEncodeAttr(x)).Add(u"\"");
    for (size_t i = 0; i < series.size(); ++i) {
      const String v = r < series[i].Values.size() ? series[i].Values[r] : String();
      def.Add(u" S").Add(int32_t(i)).Add(u"=\"").Add(HTMLEncodeAttr(v)).Add(u"\"");
    }
    def.Add(u"/>");
  }
  def.Add(u"</rowdata></chart>");
  const String text = def.AsString();
  std::unique_ptr<THtXMLNode> packet = THtXMLNode::Create(text);
  String svg;
  try {
    THtChartProcessor p;
    p.Parse(packet.get(), text);
    svg = p.GenerateHTML();
  } catch (const std::exception&) {
    // A chart the engine cannot draw (no canvas to measure on, say) is left out;
    // the rest of the document renders.
    return {};
  }
  TFastString out;
  out.Add(u"<div class=\"chart\" style=\"width:").Add(Width).Add(u"px;\">");
  const THtXMLNode* title = chart->NodebyName(u"c:title");
  const String titleText = TextOf(title ? title->NodebyName(u"c:tx") : nullptr);
  if (!titleText.empty())
    out.Add(u"<div class=\"charttitle\" style=\"text-align:center;font-weight:bold;\">")
        .Add(HTMLEncode(titleText)).Add(u"</div>");
  out.Add(svg).Add(u"</div>");
  return out.AsString();
}

void TDOCXChartNode::AsHTML(TFastString& AOut) {
  TDOCXDocument* doc = Document();
  if (!doc || !doc->CurrentRelations) return;
  const String file = doc->CurrentRelations->GetFileName(GetAttribute(u"r:id"));
  if (file.empty()) return;
  std::unique_ptr<THtXMLNode> part = doc->LoadPart(file, nullptr, nullptr);
  AOut.Add(doc->ChartToHTML(part.get(), 640, 480));
}

}  // namespace ht
