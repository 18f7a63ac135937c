/*
 * Replaces a chart element by its drawing the first time its inner HTML is written. FastInnerHTML
 * starts CreateChart, which lets a THtChartProcessor parse the element's markup and generate the
 * SVG. For an active chart it also writes the node tree back as text, puts that into a comment at
 * the end of the svg and sets a menu in front. The order in CreateChart matters, because the
 * element's tag and its sql child are changed on the way.
 */
#include "reports/charts/chart_element.h"

#include <vector>

#include "core/base/fast_string.h"
#include "core/html/html_encode.h"
#include "core/xml_json/language.h"
#include "reports/charts/chart_processor.h"
#include "reports/charts/chart_types.h"
#include "reports/document/report_elements.h"

namespace ht {

HT_NODE_CLASS_IMPL(TChartElement, THtmlNode)

namespace {

// The chart element enters the report element table at start-up, so that the table
// does not depend on the chart engine.
[[maybe_unused]] const bool kRegistered =
    (RegisterReportElementClass(u"chart", &TChartElement::StaticClass()), true);

// Looks at direct children, not deeper ones, and returns the first match or null.
THtNode* ChildByTag(const THtNode* Parent, StringView Tag) {
  for (int32_t i = 0; i < Parent->Count(); ++i) {
    THtNode* c = Parent->GetNode(i);
    if (c && SameTextAscii(c->Tag(), Tag)) return c;
  }
  return nullptr;
}

// A name an XML reader reads as a name, holding no "--".
bool PlainName(StringView s) {
  // A name cannot be escaped with references as a value can, so one with a double hyphen has to be
  // refused: "a-b" passes, "a--b" does not.
  if (s.empty() || s.find(u"--") != StringView::npos) return false;
  const Char f = s[0];
  if (!((f >= u'a' && f <= u'z') || (f >= u'A' && f <= u'Z') || f == u'_' || f == u':' ||
        f >= 0x80))
    return false;
  for (Char c : s)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
          c == u'_' || c == u':' || c == u'-' || c == u'.' || c >= 0x80))
      return false;
  return true;
}

// A value inside the comment: the XML escapes, and "-" after "-" as a reference.
void AddDefinitionText(String& Out, StringView s) {
  // Holds the source character, not what was written for it, so three hyphens in a row come out as
  // one hyphen and two references.
  Char prev = 0;
  for (Char c : s) {
    switch (c) {
      case u'&':
        Out += u"&amp;";
        break;
      case u'<':
        Out += u"&lt;";
        break;
      case u'>':
        Out += u"&gt;";
        break;
      case u'"':
        Out += u"&quot;";
        break;
      case u'-':
        if (prev == u'-')
          Out += u"&#45;";
        else
          Out += c;
        break;
      default:
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
          Out += u"&#" + IntToStr(int32_t(c)) + u";";
        else
          Out += c;
        break;
    }
    prev = c;
  }
}

// Walks the tree depth first. The lambda writes a start tag and returns true if children and an
// end tag are still due; on false the node is finished, and a refused element takes its whole
// subtree with it.
void AddDefinitionNode(String& Out, const THtNode* N) {
  // Iterative, so that any depth is safe.
  struct TFrame {
    const THtNode* Node;
    // Index of the next child to visit.
    int32_t Next;
  };
  std::vector<TFrame> stack;
  auto open = [&](const THtNode* n) -> bool {
    if (n->Tag().empty()) {
      // A nested comment would end the comment that holds the definition.
      if (n->TagType != THTMLTokenType::htComment && n->TagType != THTMLTokenType::htDirective)
        AddDefinitionText(Out, n->Content().View());
      return false;
    }
    if (!PlainName(n->Tag())) return false;
    Out += u'<';
    Out += n->Tag();
    if (const THtAttributes* a = n->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i) {
        const String name = a->GetName(i);
        if (!PlainName(name)) continue;
        Out += u' ';
        Out += name;
        Out += u"=\"";
        AddDefinitionText(Out, a->GetValue(i).ToString());
        Out += u'"';
      }
    if (n->Count() == 0) {
      Out += u"/>";
      return false;
    }
    Out += u'>';
    return true;
  };
  if (open(N)) stack.push_back({N, 0});
  while (!stack.empty()) {
    // The push below may move the stack's storage and leave this reference dangling, so it is
    // fetched again on each pass and not used after the push.
    TFrame& f = stack.back();
    if (f.Next < f.Node->Count()) {
      const THtNode* c = f.Node->GetNode(f.Next++);
      if (c && open(c)) stack.push_back({c, 0});
      continue;
    }
    Out += u"</";
    Out += f.Node->Tag();
    Out += u'>';
    stack.pop_back();
  }
}

String ChartMenu() {
  String m =
      u"<div class=\"chartmenubutton\"><span style=\"font-size: 16pt\">&#9881;</span><div "
      u"class=\"chartmenu\"><div class=\"chartmenu-item\">";
  m += TranslateText(u"Type");
  m += u"<div class=\"chartsubmenu\">";
  for (const THtChartTypeContainer& t : ChartTypes().Entries()) {
    m += u"<div class=\"chartmenu-item\" onclick=\"THtChartTransformer.SetType(this, '";
    m += HTMLEncodeAttr(t.Name);
    m += u"')\">";
    m += HTMLEncodeAttr(TranslateText(t.Title));
    m += u"</div>";
  }
  m += u"</div></div>";
  m += u"<div class=\"chartmenu-item\">";
  m += TranslateText(u"Legend");
  m += u"<div class=\"chartsubmenu\">";
  // The first column goes to the script untranslated, the second is the caption to translate.
  static constexpr StringView kPositions[4][2] = {
      {u"right", u"Right"}, {u"bottom", u"Bottom"}, {u"left", u"Left"}, {u"top", u"Top"}};
  for (const auto& p : kPositions) {
    m += u"<div class=\"chartmenu-item\" onclick=\"THtChartTransformer.SetLegendPos(this, '";
    m += p[0];
    m += u"')\">";
    m += TranslateText(p[1]);
    m += u"</div>";
  }
  // Closes the submenu, its item, the menu and the menu button: the svg follows
  // inside the chart's div.
  m += u"</div></div></div>";
  m += u"</div>";
  return m;
}

// Starts with N itself and stops at the first node outside its subtree; null if there is no svg.
THtNode* FindSvg(THtNode* N) {
  for (THtNode* n = N; n; n = n->NextNode()) {
    if (n != N && !n->HasAsParent(N)) break;
    if (SameTextAscii(n->Tag(), u"svg")) return n;
  }
  return nullptr;
}

}  // namespace

String ChartDefinitionText(const THtNode* Node) {
  String out;
  if (Node) AddDefinitionNode(out, Node);
  return out;
}

void TChartElement::FastInnerHTML(TFastString& FS) {
  if (!Processed) {
    // Set before the call because CreateChart serialises this element itself; should that lead
    // back here, no second chart is started.
    Processed = true;
    if (SameTextAscii(Tag(), u"chart")) CreateChart();
  }
  THtmlNode::FastInnerHTML(FS);
}

void TChartElement::CreateChart() {
  for (THtNode* p = Parent(); p; p = p->Parent())
    if (SameTextAscii(p->Tag(), u"DATAPACKET")) return;
  THtNode* sql = ChildByTag(this, u"sql");
  if (!sql && !ChildByTag(this, u"rowdata")) return;
  auto processor = std::make_unique<THtChartProcessor>();
  // Clears the member if parsing or generating throws. Being declared after the processor, it is
  // destroyed first, so the member does not outlive the object it points to.
  struct TReset {
    THtChartProcessor*& p;
    ~TReset() { p = nullptr; }
  } reset{Processor};
  Processor = processor.get();
  processor->Parse(this, OuterHTML());
  const bool active = GetAttribute(u"active") == u"true";
  String definition;
  if (active) {
    if (sql && processor->Rows) {
      sql->SetAttr(u"rows", processor->Rows->Code());
      // Drops the query text once the rows are stored, so that it does not reach the written
      // definition.
      sql->DeleteAllChildren();
    }
    SetTag(u"xchart");
    definition = ChartDefinitionText(this);
  }
  // Must follow the definition, since a node with an empty tag would be written there as text,
  // without its attributes and children.
  SetTag(StringView());
  String svg = processor->GenerateHTML();
  Processor = nullptr;
  processor.reset();
  String html;
  if (active) {
    // Takes the last end tag, so an svg nested in the drawing is passed over. The 6 is the length
    // of that tag, which the replacement writes again.
    const size_t end = svg.rfind(u"</svg>");
    if (end != String::npos)
      svg.replace(end, 6, u"<xchart><!--" + definition + u"--></xchart></svg>");
    html = u"<div class=\"chart\"> " + ChartMenu() + svg + u"</div>";
  } else {
    html = std::move(svg);
  }
  SetOuterHTML(std::move(html));
  // The svg exists as a node only after the markup has been set, so the attribute is added here.
  if (active)
    if (THtNode* s = FindSvg(this)) s->SetAttr(u"onresize", u"THtChartTransformer.Resize(this)");
}

}  // namespace ht
