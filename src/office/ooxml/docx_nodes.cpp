// The spine of the DOCX tree: the element-class table, the base node, the parse of
// a part's root, property elements to CSS, runs and their leaves, sections, fields,
// hyperlinks, text inputs and content controls.
#include <climits>
#include <mutex>

#include "core/base/colors.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/element_classes.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/date_format.h"
#include "core/values/number_text.h"
#include "office/base/office_routines.h"
#include "office/ooxml/docx_document.h"
#include "office/ooxml/docx_parts.h"

namespace ht {

// Parses WordprocessingML elements into typed nodes and renders them as HTML with CSS. The class
// table picks a node type per tag, TDOCXRootNode parses with early stops, and ChildrenHTML() then
// walks the tree, calling each child's AsHTML(). Nodes share state through the document object
// reached from their root: the open field, current section, page margins and comment title, so
// document order matters in both parsing and rendering. ParseStyle() is the common route from
// property elements to CSS. The run setters go the other way and edit the property elements.
HT_NODE_CLASS_IMPL(TDOCXNode, THtXMLNode)
HT_NODE_CLASS_IMPL(TDOCXRootNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXPNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXRNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXTNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXBrNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXShapeNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXTableNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXTableRowNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXTableCellNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXSectionNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXFieldNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXInstrNode, TDOCXTNode)
HT_NODE_CLASS_IMPL(TDOCXTextInputNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXHyperlinkNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXSDTNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXBookmarkNode, TDOCXNode)

namespace {

// Owned here and null until RegisterDOCXElementClasses() runs. Parsing before that still works,
// but GetElementClass() then gives plain TDOCXNode objects for every tag.
TElementClasses* gDOCXElementClasses = nullptr;
std::mutex gDOCXElementClassesLock;

// Empty or malformed numbers count as 0, so callers can't tell a missing attribute from a zero
// one.
int32_t IntOr0(StringView s) {
  int32_t v = 0;
  return TryStrToInt(s, v) ? v : 0;
}

// An empty value is not off: a toggle element such as w:b without w:val means on.
bool IsOff(StringView v) {
  return v == u"0" || v == u"none" || v == u"false" || v == u"off";
}

// The colour is parsed to a number and written out afresh, so the CSS holds the formatted number
// and not the attribute's text.
String ColorCSS(StringView v) {
  return HTMLColortoStr(HTMLColorToAlphaColor(v));
}

}  // namespace

void RegisterDOCXElementClasses() {
  std::lock_guard lock(gDOCXElementClassesLock);
  // Repeated calls are harmless: the first table stays in use.
  if (gDOCXElementClasses) return;
  auto* t = new TElementClasses();
  t->DefaultClass = &TDOCXNode::StaticClass();
  // Elements whose own classes come with the graphics, header and math work are
  // plain nodes until then: they write their children.
  const std::pair<const char16_t*, THtNodeClass> entries[] = {
      {u"w:p", &TDOCXPNode::StaticClass()},
      {u"w:r", &TDOCXRNode::StaticClass()},
      {u"w:sdt", &TDOCXSDTNode::StaticClass()},
      {u"w:t", &TDOCXTNode::StaticClass()},
      {u"w:tab", &TDOCXTNode::StaticClass()},
      {u"w:sym", &TDOCXTNode::StaticClass()},
      {u"w14:checkbox", &TDOCXTNode::StaticClass()},
      {u"w:checkbox", &TDOCXTNode::StaticClass()},
      {u"w:instrtext", &TDOCXInstrNode::StaticClass()},
      {u"w:tbl", &TDOCXTableNode::StaticClass()},
      {u"w:tr", &TDOCXTableRowNode::StaticClass()},
      {u"w:tc", &TDOCXTableCellNode::StaticClass()},
      {u"w:br", &TDOCXBrNode::StaticClass()},
      {u"w:cr", &TDOCXBrNode::StaticClass()},
      {u"w:object", &TDOCXShapeNode::StaticClass()},
      {u"w:bookmarkstart", &TDOCXBookmarkNode::StaticClass()},
      {u"w:sectpr", &TDOCXSectionNode::StaticClass()},
      {u"w:fldchar", &TDOCXFieldNode::StaticClass()},
      {u"w:hyperlink", &TDOCXHyperlinkNode::StaticClass()},
      {u"w:body", &TDOCXRootNode::StaticClass()},
      {u"w:textinput", &TDOCXTextInputNode::StaticClass()},
      {u"w:headerreference", &TDOCXHeaderFooterNode::StaticClass()},
      {u"w:footerreference", &TDOCXHeaderFooterNode::StaticClass()},
      {u"w:commentrangestart", &TDOCXCommentNode::StaticClass()},
      {u"w:commentrangeend", &TDOCXCommentNode::StaticClass()},
      {u"c:chart", &TDOCXChartNode::StaticClass()},
      {u"w:drawing", &TDOCXDrawingNode::StaticClass()},
      {u"pic:pic", &TDOCXPicNode::StaticClass()},
      {u"mc:alternatecontent", &TDOCXAlternateNode::StaticClass()},
      {u"wps:wsp", &TDOCXWordShapeNode::StaticClass()},
      {u"w:pict", &TDOCXPictNode::StaticClass()},
      {u"v:group", &TDOCXVGroupNode::StaticClass()},
      {u"v:rect", &TDOCXRectNode::StaticClass()},
      {u"v:roundrect", &TDOCXRoundRectNode::StaticClass()},
      {u"v:line", &TDOCXLineNode::StaticClass()},
      {u"v:shape", &TDOCXVShapeNode::StaticClass()},
      {u"v:textpath", &TDOCXVTextPath::StaticClass()},
      {u"v:imagedata", &TDOCXVImageNode::StaticClass()},
      {u"m:omath", &TDOCXMathNode::StaticClass()},
      {u"m:ssub", &TDOCXMSsubNode::StaticClass()},
      {u"m:ssup", &TDOCXMSsupNode::StaticClass()},
      {u"m:f", &TDOCXMFNode::StaticClass()},
      {u"m:num", &TDOCXMRowNode::StaticClass()},
      {u"m:den", &TDOCXMRowNode::StaticClass()},
      {u"m:e", &TDOCXMENode::StaticClass()},
      {u"m:sub", &TDOCXMSubNode::StaticClass()},
      {u"m:sup", &TDOCXMSupNode::StaticClass()},
      {u"m:r", &TDOCXMRNode::StaticClass()},
      {u"m:t", &TDOCXMTNode::StaticClass()},
  };
  for (const auto& [tag, cls] : entries) t->Add(tag, cls);
  // Published only once it is filled, because GetElementClass() reads the pointer without taking
  // the lock.
  gDOCXElementClasses = t;
}

// Call it when no parse is running, as GetElementClass() may be using the table. A later
// RegisterDOCXElementClasses() builds a new one.
void FreeDOCXElementClasses() {
  std::lock_guard lock(gDOCXElementClassesLock);
  delete gDOCXElementClasses;
  gDOCXElementClasses = nullptr;
}

// --- units and colours

int32_t DOCXMeasureToTwips(StringView Text) {
  // A value with a pt suffix is rounded to whole points and then multiplied by 20, so 72pt gives
  // 1440. Without the suffix the number is taken as twips already.
  if (StrEndsWith(Text, u"pt"))
    return int32_t(RoundHalfEven(iStrToFloat(Text.substr(0, Text.size() - 2)))) * 20;
  return IntOr0(Text);
}

String DOCXTwipsToCSS(StringView Text, int32_t Divisor, bool AllowNegative) {
  // The divisor picks the source unit: 20 turns twips into points (720 gives 36), 8 turns eighths
  // of a point into points, and a negative divisor flips the sign, as hanging indents need. The
  // clamp to zero looks at the result after division.
  double v = double(DOCXMeasureToTwips(Text)) / Divisor;
  if (v < 0 && !AllowNegative) v = 0;
  return FloatToStrDigits(v, 1);
}

String DOCXColorToCSS(const THtXMLNode* Node) {
  const String v = Node->GetAttribute(u"w:val");
  if (v == u"auto") return u"black";
  return ColorCSS(v);
}

String DOCXSafeFontName(StringView Name) {
  // Callers put the name between single quotes in CSS that may land in a style attribute, so
  // characters that could end the quoted name, the declaration or the attribute are dropped.
  String r;
  r.reserve(Name.size());
  for (Char c : Name)
    if (c != u'"' && c != u'\'' && c != u'<' && c != u'>' && c != u';' && c != u'{' &&
        c != u'}' && c != u'\\')
      r += c;
  return r;
}

// --- the base node

THtNodeClass TDOCXNode::GetElementClass(StringView Tag, THtNode*) {
  THtNodeClass c = gDOCXElementClasses ? gDOCXElementClasses->GetElementClass(Tag) : nullptr;
  return c ? c : &TDOCXNode::StaticClass();
}

TDOCXDocument* TDOCXNode::Document() const {
  // The cast is unchecked, so the TagObject of a root must hold a TDOCXDocument or null. A node
  // reaches the document only once it hangs in such a tree.
  return static_cast<TDOCXDocument*>(Root()->TagObject);
}

void TDOCXNode::ChildrenHTML(TFastString& AOut, int32_t From) {
  // The count is read once, so a child's AsHTML() must not add or remove its siblings.
  const int32_t n = Count();
  // The body is looked at after each of its blocks for the output budget.
  TDOCXDocument* budget = Tag() == u"w:body" ? Document() : nullptr;
  for (int32_t i = From; i < n; ++i)
    if (auto* c = dynamic_cast<TDOCXNode*>(THtNode::GetNode(i))) {
      // Remembered so that PreviousSiblingFast() can find the neighbour by index while this child
      // renders.
      c->RenderIndex = i;
      c->AsHTML(AOut);
      if (budget) budget->CheckOutputLimit();
    }
}

THtNode* TDOCXNode::PreviousSiblingFast() const {
  const THtNode* p = THtNode::Parent();
  // The stored index may be stale after edits or not set yet, so it is trusted only if the parent
  // still has this very node at that place; otherwise the ordinary search answers.
  if (p && RenderIndex >= 0 && RenderIndex < p->Count() && p->GetNode(RenderIndex) == this)
    return RenderIndex > 0 ? p->GetNode(RenderIndex - 1) : nullptr;
  return PreviousSibling();
}

void TDOCXNode::AsHTML(TFastString& AOut) {
  ChildrenHTML(AOut);
}

void TDOCXNode::AsText(TFastString& AOut) {
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i)
    if (auto* c = dynamic_cast<TDOCXNode*>(THtNode::GetNode(i))) c->AsText(AOut);
}

void TDOCXNode::Delete() {
  // The parent owns its children, so treat this node as gone after the call. A root has no parent
  // and stays as it is.
  if (THtNode* p = THtNode::Parent()) p->DeleteChild(this);
}

THtXMLNode* TDOCXNode::StyleNode() {
  // Only a found style is cached. A missing document, style part, style name or style gives null
  // and is looked up again next time.
  if (styleNode_) return styleNode_;
  TDOCXDocument* doc = Document();
  if (!doc || !doc->Styles()) return nullptr;
  const String name = StyleName();
  if (name.empty()) return nullptr;
  styleNode_ = doc->StyleById(name);
  return styleNode_;
}

THtXMLNode* TDOCXNode::EnsureFirstChild(StringView Tag) {
  // An existing child is returned wherever it stands; only a new one is put first. That suits
  // w:rPr, which the schema wants ahead of the run's content.
  if (THtXMLNode* n = NodebyName(Tag)) return n;
  THtNodeClass cls = GetElementClass(Tag, nullptr);
  std::unique_ptr<THtNode> made = cls->Create();
  // The cast relies on every class in the element table deriving from THtXMLNode.
  std::unique_ptr<THtXMLNode> n(static_cast<THtXMLNode*>(made.release()));
  n->SetTag(Tag);
  n->TagType = THTMLTokenType::htIdent;
  return InsertNode(0, std::move(n));
}

const THtXMLNode* TDOCXNode::RunProp(StringView Name) {
  const String path = u"w:rPr/" + String(Name);
  // Direct formatting wins over the style: the node's own w:rPr is asked first, then the w:rPr of
  // the style it names. Null means neither sets the property.
  if (const THtXMLNode* n = NodebyName(path)) return n;
  if (THtXMLNode* s = StyleNode()) return s->NodebyName(path);
  return nullptr;
}

float TDOCXNode::FontSize() {
  // w:sz counts half-points, so 24 gives 12. Without it a run takes the size of its paragraph
  // mark, and any other node gets 10.
  if (const THtXMLNode* n = RunProp(u"w:sz")) return float(IntOr0(n->GetAttribute(u"w:val"))) / 2;
  if (auto* r = dynamic_cast<TDOCXRNode*>(this)) return r->Para()->MarkFontSize();
  return 10;
}

uint32_t TDOCXNode::TextColor() {
  const THtXMLNode* n = RunProp(u"w:color");
  if (!n) return 0;
  const String v = n->GetAttribute(u"w:val");
  // Zero is the answer for "no colour set", so an automatic colour returns opaque black to stay
  // distinct from it.
  if (v == u"auto") return 0xFF000000u;
  return HTMLColorToAlphaColor(v);
}

uint32_t TDOCXNode::HighlightColor() {
  const THtXMLNode* n = RunProp(u"w:highlight");
  if (n) {
    const String v = n->GetAttribute(u"w:val");
    // A w:highlight element decides alone: with auto or none the result is 0 and the shading below
    // is not consulted.
    return v == u"auto" || v == u"none" ? 0 : HTMLColorToAlphaColor(v);
  }
  n = RunProp(u"w:shd");
  return n ? HTMLColorToAlphaColor(n->GetAttribute(u"w:fill")) : 0;
}

int32_t TDOCXNode::TextStyle() {
  // The result is a bit set: 1 bold, 2 italic, 4 underline, 8 strikethrough; bold with underline
  // gives 5. SetTextStyle() uses the same bits. An element present without w:val sets its bit.
  int32_t flags = 0;
  const std::pair<const char16_t*, int32_t> bits[] = {
      {u"w:b", 1}, {u"w:i", 2}, {u"w:u", 4}, {u"w:strike", 8}};
  for (const auto& [name, bit] : bits)
    if (const THtXMLNode* n = RunProp(name)) {
      const String v = n->GetAttribute(u"w:val");
      if (v != u"0" && v != u"none" && v != u"false") flags |= bit;
    }
  return flags;
}

// --- property elements to CSS

String TDOCXNode::ParseBorder(const THtXMLNode* Border) {
  // Builds "style colour width" for a CSS border. nil and none return early without colour or
  // width, and line styles with no mapping here, or no w:val at all, become solid.
  const String v = Border->GetAttribute(u"w:val");
  String r;
  if (v == u"dashed" || v == u"dotted" || v == u"double" || v == u"inset" || v == u"outset")
    r = v;
  else if (v == u"threeDEmboss")
    r = u"groove";
  else if (v == u"threeDEngrave")
    r = u"ridge";
  else if (v == u"nil" || v == u"none")
    return u"none";
  else
    r = u"solid";
  const String color = Border->GetAttribute(u"w:color");
  if (color == u"auto")
    r += u" black";
  else if (!Border->HasAttribute(u"w:color"))
    r += u" #000000";
  else
    r += u" " + ColorCSS(color);
  // Border widths come in eighths of a point: a w:sz of 4 gives 0.5pt.
  r += u" " + DOCXTwipsToCSS(Border->GetAttribute(u"w:sz"), 8, true) + u"pt";
  return r;
}

void TDOCXNode::ParseBorders(const THtXMLNode* PX, TCSSStyleSet& Style) {
  const int32_t n = PX->Count();
  for (int32_t i = 0; i < n; ++i) {
    const THtNode* c = PX->THtNode::GetNode(i);
    const auto* x = THtXMLNode::Cast(const_cast<THtNode*>(c));
    if (!x) continue;
    String tag = x->Tag();
    // Start and end are mapped as for left-to-right text. Elements other than the four outer
    // sides, such as inner table borders, are ignored.
    if (tag == u"w:start") tag = u"w:left";
    if (tag == u"w:end") tag = u"w:right";
    if (tag == u"w:top" || tag == u"w:left" || tag == u"w:bottom" || tag == u"w:right")
      Style.SetValue(u"border-" + tag.substr(2), ParseBorder(x));
  }
  // Four equal sides are folded into the single border property. The comparison uses what Style
  // holds now, so sides set by an earlier call take part too.
  const String t = Style.GetValue(u"border-top");
  if (t == Style.GetValue(u"border-left") && t == Style.GetValue(u"border-right") &&
      t == Style.GetValue(u"border-bottom")) {
    for (const char16_t* side : {u"border-top", u"border-left", u"border-right", u"border-bottom"}) {
      int32_t idx = 0;
      // Each side is looked up again by name because deleting an entry shifts the indices of those
      // after it.
      if (Style.Find(side, idx)) Style.Delete(idx);
    }
    Style.SetValue(u"border", t);
  }
}

namespace {

void ParseIndent(const THtXMLNode* A, TCSSStyleSet& Style) {
  const auto attr = [&](StringView name) { return A->GetAttribute(name); };
  String v;
  // The order decides between rival attributes: w:left is written after w:start and replaces it
  // when both are present. w:start may be negative, while w:left is clamped to zero.
  if (!(v = attr(u"w:start")).empty()) Style.SetValue(u"margin-left", DOCXTwipsToCSS(v, 20, true) + u"pt");
  if (!(v = attr(u"w:left")).empty()) Style.SetValue(u"margin-left", DOCXTwipsToCSS(v, 20, false) + u"pt");
  if (!(v = attr(u"w:end")).empty()) Style.SetValue(u"margin-right", DOCXTwipsToCSS(v, 20, true) + u"pt");
  if (!(v = attr(u"w:right")).empty()) Style.SetValue(u"padding-right", DOCXTwipsToCSS(v, 20, false) + u"pt");
  // A hanging indent pulls the first line back, hence the negative divisor: 360 gives -18pt. It
  // takes precedence over w:firstLine, which is read only if w:hanging is absent or empty.
  if (!(v = attr(u"w:hanging")).empty())
    Style.SetValue(u"text-indent", DOCXTwipsToCSS(v, -20, true) + u"pt");
  else if (!(v = attr(u"w:firstLine")).empty())
    Style.SetValue(u"text-indent", DOCXTwipsToCSS(v, 20, true) + u"pt");
}

void ParseSpacing(const THtXMLNode* A, TCSSStyleSet& Style) {
  String v;
  if (!(v = A->GetAttribute(u"w:before")).empty())
    Style.SetValue(u"margin-top", DOCXTwipsToCSS(v, 20, true) + u"pt");
  if (!(v = A->GetAttribute(u"w:after")).empty())
    Style.SetValue(u"margin-bottom", DOCXTwipsToCSS(v, 20, true) + u"pt");
  // Space before and after is already set at this point; only the line height depends on w:line.
  if (!A->HasAttribute(u"w:line")) return;
  const String line = A->GetAttribute(u"w:line");
  const String rule = A->GetAttribute(u"w:lineRule");
  const double l = IntOr0(line);
  if (line == u"240") {
    Style.SetValue(u"line-height", u"1.2");
  } else if (rule == u"exactly" || rule == u"exact") {
    // Exact heights are in twips: 360 gives 18pt.
    Style.SetValue(u"line-height", FloatToStrDigits(l / 20, 2) + u"pt");
  } else if (rule == u"atLeast") {
    // The part above a single line is added to the normal height of 1.2, so 360 gives 0.5 + 1.2 =
    // 1.7. Values below 240 stay at 1.2. For comparison, the automatic rule below turns 360 into
    // 1.8.
    double f = (l - 240) / 240;
    if (f < 0) f = 0;
    Style.SetValue(u"line-height", FloatToStrDigits(f + 1.2, 2));
  } else {
    // Auto: 240ths of a single line, whose height is 1.2.
    Style.SetValue(u"line-height", FloatToStrDigits(l / 240 * 1.2, 2));
  }
}

}  // namespace

void TDOCXNode::ParseStyle(const THtXMLNode* PX, TCSSStyleSet& Style, TDOCXDocument* Document,
                           bool IsPara) {
  // Translates each child property of PX into CSS in Style, recursing into nested property groups.
  // Existing values are overwritten, so callers layer formatting by parsing the style first and
  // the direct properties after it. Elements are matched by local name, and unknown ones are
  // ignored.
  if (!PX) return;
  const int32_t n = PX->Count();
  for (int32_t i = 0; i < n; ++i) {
    const auto* A = THtXMLNode::Cast(PX->THtNode::GetNode(i));
    if (!A || A->Tag().empty()) continue;
    const String name = A->LocalName();
    if (name.empty()) continue;
    const String val = A->GetAttribute(u"w:val");
    // Toggles without w:val are on, because IsOff() is false for an empty string.
    const bool off = IsOff(val);
    const auto set = [&](StringView p, StringView v) { Style.SetValue(p, v); };
    // Dispatching on the first letter only saves string comparisons; a new property must go under
    // the case of its initial letter or it is never reached.
    switch (name[0]) {
      case u'b':
        if (name == u"b")
          set(u"font-weight", off ? u"normal" : u"bold");
        else if (name == u"bdr")
          set(u"border", ParseBorder(A));
        break;
      case u'c':
        if (name == u"caps")
          set(u"text-transform", off ? u"" : u"uppercase");
        else if (name == u"color")
          set(u"color", DOCXColorToCSS(A));
        break;
      case u'e':
        if (name == u"emboss") set(u"text-shadow", u"1px 1px 2px white");
        break;
      case u'h':
        // Skipped for paragraphs, where the background would cover the whole block instead of the
        // marked text.
        if (name == u"highlight" && !IsPara && val != u"auto" && val != u"none")
          set(u"background-color", ColorCSS(val));
        break;
      case u'i':
        if (name == u"i")
          set(u"font-style", off ? u"normal" : u"italic");
        else if (name == u"imprint")
          set(u"text-shadow", u"-1px -1px 2px white");
        else if (name == u"ind")
          ParseIndent(A, Style);
        break;
      case u'j':
        if (name == u"jc")
          set(u"text-align", val == u"end" || val == u"right" ? u"right"
                             : val == u"center"               ? u"center"
                             : val == u"both"                 ? u"justify"
                                                              : u"left");
        break;
      case u'k':
        if (name == u"keepLines") set(u"page-break-inside", u"avoid");
        break;
      case u'n':
        if (name == u"noWrap") {
          // Read from the parent because the text direction is a sibling that may come later in
          // the list. Wrapping is suppressed only for horizontal text.
          const String dir = PX->GetNode1(u"w:textDirection/@w:val");
          if (dir.empty() || dir == u"lrTb") set(u"white-space", u"nowrap");
        }
        break;
      case u'p':
        if (name == u"pBdr")
          ParseBorders(A, Style);
        else if (name == u"pageBreakBefore")
          set(u"page-break-before", off ? u"auto" : u"always");
        else if (name == u"pPr")
          ParseStyle(A, Style, Document, IsPara);
        break;
      case u'r':
        if (name == u"rFonts") {
          // The explicit font is preferred, then the two theme references in turn. Whichever is
          // found goes through ThemeFontName() when a document is given.
          String f = A->GetAttribute(u"w:ascii");
          if (f.empty()) f = A->GetAttribute(u"w:asciiTheme");
          if (f.empty()) f = A->GetAttribute(u"w:hAnsiTheme");
          if (!f.empty()) {
            if (Document) f = Document->ThemeFontName(f);
            set(u"font-family", u"'" + DOCXSafeFontName(f) + u"'");
          }
        } else if (name == u"rtl") {
          if (!off) set(u"direction", u"rtl");
        } else if (name == u"rPr") {
          // Inside paragraph properties, w:rPr formats only the paragraph mark, so it must not
          // colour or size the whole paragraph.
          if (!IsPara) ParseStyle(A, Style, Document, false);
        }
        break;
      case u's':
        if (name == u"shd") {
          const String fill = A->GetAttribute(u"w:fill");
          // A white fill is written only when a background is already set, where it has to replace
          // the earlier colour; on its own it would add nothing.
          if (!fill.empty() && fill != u"auto" && fill != u"none" &&
              (!Style.GetValue(u"background-color").empty() || fill != u"FFFFFF"))
            set(u"background-color", ColorCSS(fill));
        } else if (name == u"smallCaps") {
          set(u"font-variant", off ? u"none" : u"small-caps");
        } else if (name == u"spacing") {
          // The same element name means character spacing in run properties, so only the one under
          // w:pPr is read as paragraph spacing.
          if (PX->Tag() == u"w:pPr") ParseSpacing(A, Style);
        } else if (name == u"strike") {
          set(u"text-decoration", off ? u"" : u"line-through");
        } else if (name == u"sz") {
          set(u"font-size", FloatToStrDigits(double(IntOr0(val)) / 2, 2) + u"pt");
        }
        break;
      case u't':
        if (name == u"tcBorders") {
          ParseBorders(A, Style);
        } else if (name == u"tcPr") {
          ParseStyle(A, Style, Document, false);
        } else if (name == u"tcW") {
          // A zero width sets nothing, leaving the cell to be sized by the table layout.
          if (A->GetAttribute(u"w:w") != u"0")
            set(u"width", TDOCXDocument::TableWidthCSS(A));
        } else if (name == u"textAlignment") {
          if (val == u"top") set(u"vertical-align", u"top");
          if (val == u"bottom") set(u"vertical-align", u"bottom");
          if (val == u"center") set(u"vertical-align", u"middle");
        } else if (name == u"textDirection") {
          // Horizontal text writes an empty value so that it can override a vertical mode parsed
          // earlier into the same Style.
          if (val == u"lrTb")
            set(u"writing-mode", u"");
          else if (val == u"btLr")
            set(u"writing-mode", u"sideways-lr");
          else if (val == u"tbRl" || val == u"lrTbV" || val == u"tbRlV" || val == u"tbLrV")
            set(u"writing-mode", u"vertical-lr");
        }
        break;
      case u'u':
        if (name == u"u") set(u"text-decoration", off ? u"none" : u"underline");
        break;
      case u'v':
        if (name == u"vanish") {
          if (!off) set(u"display", u"none");
        } else if (name == u"vertAlign") {
          if (val == u"subscript") set(u"vertical-align", u"sub");
          if (val == u"superscript") set(u"vertical-align", u"super");
        } else if (name == u"vAlign") {
          if (val == u"top") set(u"vertical-align", u"top");
          if (val == u"bottom") set(u"vertical-align", u"bottom");
          if (val == u"center") set(u"vertical-align", u"middle");
        }
        break;
      case u'w':
        if (name == u"webHidden") {
          if (!off) set(u"display", u"none");
        } else if (name == u"wordWrap") {
          if (val == u"off") set(u"white-space", u"nowrap");
        }
        break;
      default:
        break;
    }
  }
}

// --- the root parse

void TDOCXRootNode::ParseElement(THtmlParser& P) {
  using TT = THTMLTokenType;
  // Works through the tokens itself instead of using the inherited parse, so that it can stop
  // early at the document's item or section limit. Without a document there are no such limits.
  TDOCXDocument* doc = Document();
  const int32_t maxItems = doc ? doc->MaxItems : INT32_MAX;
  const int32_t maxPages = doc ? doc->MaxParts : INT32_MAX;
  SetTag(P.Tag);
  TagType = P.TagType;
  // The attributes are taken over from the parser, not copied. Their names must match by case, as
  // names like w:firstLine are looked up in mixed case.
  if (P.Attributes && P.Attributes->Count() > 0) {
    FAttributes = std::move(P.Attributes);
    FAttributes->CaseSensitive = true;
  }
  // A self-closing element has no content, and reading on would consume its siblings.
  if (P.TagClosed) return;
  String text;
  bool anyText = false;
  // Joins adjacent string tokens into one text. The first real text becomes this node's own
  // content; text that follows a child or earlier content gets its own node, which keeps its place
  // among the elements. Blank text is only appended to the content.
  const auto placeText = [&] {
    if (!anyText) return;
    anyText = false;
    if (BlankString(text)) {
      AppendContent(text);
    } else if (Content().empty() && Count() == 0) {
      SetContent(text);
    } else {
      auto c = std::make_unique<TDOCXNode>();
      c->TagType = TT::htString;
      c->SetContent(text);
      AddNode(std::unique_ptr<THtXMLNode>(std::move(c)));
    }
    text.clear();
  };
  while (P.NextItem()) {
    if (P.TagType == TT::htString) {
      text += P.Value;
      anyText = true;
      continue;
    }
    // Buffered text must be placed before the next tag is handled, or it would end up behind the
    // element that follows it.
    placeText();
    if (P.TagType == TT::htIdent) {
      if (P.IsCloseTag) {
        if (P.Tag == TagName()) return;
        throw EHtXML(u"Tag order error: /" + Tag() + u" expected, /" + P.Tag.Text() +
                     u" found at position " + IntToStr(int64_t(P.StartPos) + 1));
      }
      // Elements are parsed recursively, so the depth limit keeps deeply nested input from
      // exhausting the call stack.
      if (P.FStackLevel >= XMLMaxLevel) throw EHtXML(u"XML contains too many nested elements");
      THtNodeClass cls = GetElementClass(P.Tag.Text(), nullptr);
      std::unique_ptr<THtNode> made = cls->Create();
      std::unique_ptr<THtXMLNode> child(static_cast<THtXMLNode*>(made.release()));
      child->SetTag(P.Tag);
      child->TagType = TT::htIdent;
      // The child joins the tree before it is parsed because section, field and instruction nodes
      // reach the document through their root while parsing.
      THtXMLNode* c = AddNode(std::move(child));
      ++P.FStackLevel;
      c->ParseElement(P);
      --P.FStackLevel;
      if (Count() >= maxItems) return;
      // When the body has stopped at its limit, its closing tag is still unread. Continuing here
      // would meet it as a tag order error, so the document element stops as well.
      if (Tag() == u"w:document" && c->Count() >= maxItems) return;
      // With fewer than two parts wanted, parsing ends after the first element that contained
      // section properties. The body and its parent both pass through this check.
      if (maxPages < 2 && doc && doc->ParsedSections > 0) return;
      continue;
    }
    auto c = std::make_unique<TDOCXNode>();
    c->TagType = P.TagType;
    c->SetContent(P.Value);
    AddNode(std::unique_ptr<THtXMLNode>(std::move(c)));
  }
  // Reached when the input ends without a closing tag; the text read so far is kept and no error
  // is raised.
  placeText();
}

// --- runs

void TDOCXRNode::SetStyleName(StringView Value) {
  Props()->GetCreateNode(u"w:rStyle")->SetAttr(u"w:val", Value);
}

THtXMLNode* TDOCXRNode::Props() {
  return EnsureFirstChild(u"w:rPr");
}

TDOCXPNode* TDOCXRNode::Para() const {
  auto* p = dynamic_cast<TDOCXPNode*>(UpTo(u"w:p"));
  // Throws instead of returning null, so callers such as FontSize() use the result unchecked. A
  // run taken out of its paragraph can't answer them.
  if (!p) throw EHtOfficeException(u"w:r element do not have w:p parent");
  return p;
}

bool TDOCXRNode::HasGraphic() const {
  return NodebyName(u"w:pict") || NodebyName(u"w:drawing");
}

void TDOCXRNode::AddLineBreak() {
  Add(u"w:br");
}

String TDOCXRNode::Text() const {
  // A break inside w:t is reported as a lone line break, the counterpart of what SetText() builds
  // for the same string.
  if (NodebyName(u"w:t/w:br")) return u"\r\n";
  return GetNode1(u"w:t");
}

void TDOCXRNode::SetText(StringView Value) {
  if (Value == u"\r\n") {
    SetNode(u"w:t", u"");
    GetCreateNode(u"w:t/w:br");
    return;
  }
  // Runs backwards so that a deletion doesn't shift the indices still to be visited. Other
  // children, such as w:rPr, are kept.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (THtNode::GetNode(i)->Tag() == u"w:t") THtXMLNode::Delete(i);
  String rest(Value);
  while (!rest.empty()) {
    // Must be checked before ExtractToken() consumes the separator from the rest.
    const bool hadCR = rest.find(u'\r') != String::npos;
    String piece = ExtractToken(rest, u"\r", true);
    // Splitting at the carriage return leaves the line feed at the start of the next piece: "a",
    // CR, LF, "b" gives "a" and then LF with "b".
    if (!piece.empty() && piece[0] == u'\n') piece.erase(0, 1);
    THtXMLNode* t = Add(u"w:t");
    t->SetContent(piece);
    // Spaces at an end, or two in a row, are kept only with xml:space (readers
    // collapse them otherwise).
    if (!piece.empty() &&
        (piece.front() == u' ' || piece.back() == u' ' || piece.find(u"  ") != String::npos))
      t->SetAttr(u"xml:space", u"preserve");
    if (hadCR) Add(u"w:t/w:br");
  }
}

void TDOCXRNode::ComputeStyle() {
  Style.Clear();
  // The style goes in first so that the run's own properties, parsed second, overwrite it.
  if (THtXMLNode* s = StyleNode()) ParseStyle(s->NodebyName(u"w:rPr"), Style, Document(), false);
  ParseStyle(NodebyName(u"w:rPr"), Style, Document(), false);
}

String TDOCXRNode::FontName() {
  ComputeStyle();
  return Style.GetValue(u"font-family");
}

void TDOCXRNode::SetFontName(StringView Name) {
  Props()->GetCreateNode(u"w:rFonts")->SetAttr(u"w:ascii", Name);
}

void TDOCXRNode::SetFontSize(float Points) {
  // Stored in half-points: 10.5 becomes 21.
  Props()->GetCreateNode(u"w:sz")->SetAttrI(u"w:val", int32_t(RoundHalfEven(Points * 2)));
}

void TDOCXRNode::SetTextColor(uint32_t Color) {
  Props()->GetCreateNode(u"w:color")->SetAttr(u"w:val", HTMLColortoHex(Color));
}

void TDOCXRNode::SetHighlightColor(uint32_t Color) {
  SetShadingFill(Props()->GetCreateNode(u"w:shd"), Color);
}

void TDOCXRNode::SetTextStyle(int32_t Flags) {
  // The current flags include those inherited from the style, and only differing bits are written.
  // Removing a style's bold therefore stores an explicit w:b of 0 on the run. Going from 1 to 4
  // writes w:b as 0 and w:u as single.
  const int32_t now = TextStyle();
  const std::pair<const char16_t*, int32_t> bits[] = {
      {u"w:b", 1}, {u"w:i", 2}, {u"w:u", 4}, {u"w:strike", 8}};
  for (const auto& [name, bit] : bits) {
    if ((now & bit) == (Flags & bit)) continue;
    const bool on = (Flags & bit) != 0;
    const String v = bit == 4 ? String(on ? u"single" : u"none") : String(on ? u"1" : u"0");
    Props()->GetCreateNode(name)->SetAttr(u"w:val", v);
  }
}

void TDOCXRNode::SetVerticalAlign(TVAlign Value) {
  const char16_t* el = nullptr;
  const char16_t* v = nullptr;
  switch (Value) {
    case TVAlign::vaTop: el = u"w:textAlignment", v = u"top"; break;
    case TVAlign::vaBottom: el = u"w:textAlignment", v = u"bottom"; break;
    case TVAlign::vaMiddle: el = u"w:textAlignment", v = u"middle"; break;
    case TVAlign::vaSub: el = u"w:vertAlign", v = u"subscript"; break;
    case TVAlign::vaSuper: el = u"w:vertAlign", v = u"superscript"; break;
    default: return;
  }
  Props()->GetCreateNode(el)->SetAttr(u"w:val", v);
}

void TDOCXRNode::AsHTML(TFastString& AOut) {
  // A run without children writes nothing, not even an empty span.
  if (Count() == 0) return;
  Style.Clear();
  TDOCXDocument* doc = Document();
  if (const THtXMLNode* pr = NodebyName(u"w:rPr")) {
    // An empty property element leaves nothing to style, so the children go out without a wrapper.
    if (pr->Count() == 0) {
      ChildrenHTML(AOut);
      return;
    }
    ParseStyle(pr, Style, doc, false);
  }
  const String font = Style.GetValue(u"font-family");
  // Has to be set before the children render, since TDOCXTNode::AsHTML() reads it to map
  // characters to Unicode. The font is replaced because the mapped text no longer fits the Symbol
  // encoding.
  IsSymbol = font == u"Symbol" || font == u"'Symbol'";
  if (IsSymbol) Style.SetValue(u"font-family", u"Cambria");
  String classes;
  const String sn = StyleName();
  // Only the class of the named style is referenced here; Style holds just the direct formatting,
  // unlike in ComputeStyle(), which merges both.
  if (!sn.empty() && doc) classes = doc->StyleIndexer.ResolveClassName(u"s_" + sn);
  if (Style.Count() > 0 && doc) {
    const String c = doc->StyleIndexer.IndexTextStyle(Style);
    if (!c.empty()) classes += u" " + c;
  }
  const String css = Style.AsString();
  // Inside a comment range the abbr element takes the place of the span and carries the same class
  // and style, so a run gets one wrapper at most.
  const bool abbr = doc && !doc->CommentTitle.empty();
  const bool span = !abbr && (!classes.empty() || !css.empty());
  if (abbr)
    AOut.Add(u"<abbr title=\"").Add(HTMLEncodeAttr(doc->CommentTitle)).Add(u"\"");
  else if (span)
    AOut.Add(u"<span");
  if (abbr || span) {
    if (!classes.empty()) AOut.Add(u" class=\"").Add(classes).Add(u"\"");
    if (!css.empty()) AOut.Add(u" style=\"").Add(css).Add(u"\"");
    AOut.Add(u">");
  }
  ChildrenHTML(AOut);
  if (abbr) AOut.Add(u"</abbr>");
  if (span) AOut.Add(u"</span>");
}

// --- text leaves

void TDOCXTNode::AsText(TFastString& AOut) {
  AOut.Add(Content().ToString());
}

void TDOCXTNode::AsHTML(TFastString& AOut) {
  TDOCXDocument* doc = Document();
  // Between a field's begin and end this suppresses the cached result for the listed kinds.
  // Results of other fields, such as the text of a HYPERLINK, still go through.
  if (doc && doc->CurrentField) {
    const String instr = Trim(doc->CurrentField->Content().ToString());
    // The field writes these values itself; a DATE field shows today's date, so the
    // date cached in its result is left out too.
    if (StrStartsWith(instr, u"PAGE") || StrStartsWith(instr, u"NUMPAGES") ||
        StrStartsWith(instr, u"FORM") || StrStartsWith(instr, u"DATE"))
      return;
  }
  const String& tag = Tag();
  const bool forms = doc && doc->FormInputs;
  if (tag == u"w:tab") {
    AOut.Add(u"&#9;");
    return;
  }
  if (tag == u"w:sym") {
    int32_t code = HexToInt(GetAttribute(u"w:char"));
    const String font = GetAttribute(u"w:font");
    if (font == u"Symbol") {
      AOut.Add(u"<span style=\"font-family: Cambria\">&#")
          .Add(int64_t(SymbolToUnicode(uint32_t(code))))
          .Add(u"</span>");
    } else {
      // Symbol fonts often place their glyphs in the private use area from F000 on. The offset is
      // removed, so F0FC becomes 252, and the named font supplies the glyph.
      if (code > 0xF000) code -= 0xF000;
      AOut.Add(u"<span style=\"font-family: '")
          .Add(HTMLEncodeAttr(DOCXSafeFontName(font)))
          .Add(u"'\">&#")
          .Add(int64_t(code))
          .Add(u";</span>");
    }
    return;
  }
  // If form inputs are off, this element falls through to the end and its content and children are
  // written instead.
  if (tag == u"w14:checkbox" && forms) {
    const THtXMLNode* c = NodebyName(u"w14:checked");
    AOut.Add(u"<input type=\"checkbox\"");
    if (c && c->GetAttribute(u"w14:val") != u"0") AOut.Add(u" checked");
    AOut.Add(u"/>");
    return;
  }
  if (tag == u"w:checkBox") {
    const THtXMLNode* c = NodebyName(u"w:checked");
    // A missing w:checked means unchecked, while one without a value means checked. Without form
    // inputs the state is shown as a ballot box character.
    const bool checked = c && c->GetAttribute(u"w:val") != u"0";
    if (forms)
      AOut.Add(u"<input type=\"checkbox\"").Add(checked ? u" checked" : u"").Add(u"/>");
    else
      AOut.Add(checked ? u"&#9745;" : u"&#9744;");
    return;
  }
  String text = Content().ToString();
  // The mapping applies only to text directly inside a Symbol run and must come before encoding,
  // which works on the final characters.
  if (auto* r = dynamic_cast<TDOCXRNode*>(THtNode::Parent()); r && r->IsSymbol)
    for (Char& c : text) c = Char(SymbolToUnicode(c));
  AOut.Add(HTMLEncode(text));
  // A text element may have children, for example the break that SetText() puts inside w:t.
  ChildrenHTML(AOut);
}

void TDOCXBrNode::AsHTML(TFastString& AOut) {
  // Page breaks become an empty block that forces a new page in print; every other type, column
  // breaks included, is a plain line break.
  if (GetAttribute(u"w:type") == u"page")
    AOut.Add(u"<div style=\"page-break-before: always;\"></div>");
  else
    AOut.Add(u"<br/>");
  ChildrenHTML(AOut);
}

void TDOCXShapeNode::AsHTML(TFastString& AOut) {
  if (Tag() == u"w:object") {
    if (TDOCXDocument* doc = Document()) doc->RenderObject(this, AOut);
    return;
  }
  ChildrenHTML(AOut);
}

// --- sections

void TDOCXSectionNode::ParseElement(THtmlParser& P) {
  THtXMLNode::ParseElement(P);
  // Counted after the whole element has been read, so the root parse that stops on this counter
  // has complete section properties.
  if (TDOCXDocument* doc = Document()) ++doc->ParsedSections;
}

TDOCXSectionNode* TDOCXSectionNode::NextSection() {
  TDOCXDocument* doc = Document();
  if (!doc) return nullptr;
  // The last section, or one not in the list, has no successor and gives null.
  for (size_t i = 0; i + 1 < doc->Sections.size(); ++i)
    if (doc->Sections[i] == this) return doc->Sections[i + 1];
  return nullptr;
}

namespace {

int32_t SectionPx(StringView v) {
  if (StrEndsWith(v, u"pt"))
    return int32_t(RoundHalfEven(iStrToFloat(v.substr(0, v.size() - 2)) * 96 / 72));
  // At 96 pixels per inch one pixel is 15 twips: a width of 12240 gives 816. The same width
  // written as 612pt also gives 816 in the branch above.
  return int32_t(RoundHalfEven(double(IntOr0(v)) / 15));
}

}  // namespace

void TDOCXSectionNode::AsHTML(TFastString& AOut) {
  // Comes before the shared state changes, so header and footer references among the children
  // still read the section and margins set earlier.
  ChildrenHTML(AOut);
  // Section properties stand at the end of the section they describe, so on meeting them the
  // output has to announce the next section. A node marked IsStart announces itself, and after the
  // last section nothing more is written.
  TDOCXSectionNode* target = IsStart ? this : NextSection();
  TDOCXDocument* doc = Document();
  if (!target || !doc) return;
  doc->CurrentSection = target;
  doc->PageWidth = float(doc->PageWidthPx());
  doc->PageHeight = float(doc->PageHeightPx());
  const auto px = [&](StringView path) { return SectionPx(target->GetNode1(path)); };
  AOut.Add(u"<doc-section");
  const int32_t w = px(u"w:pgSz/@w:w"), h = px(u"w:pgSz/@w:h");
  if (w != 0 && h != 0)
    AOut.Add(u" size=\"").Add(TOfficeObject::PageSizetoCSS(float(w), float(h))).Add(u"\"");
  const int32_t top = px(u"w:pgMar/@w:top"), right = px(u"w:pgMar/@w:right"),
                bottom = px(u"w:pgMar/@w:bottom"), left = px(u"w:pgMar/@w:left");
  AOut.Add(u" margins=\"").Add(top).Add(u"px ").Add(right).Add(u"px ").Add(bottom).Add(u"px ");
  AOut.Add(left).Add(u"px\">");
  // The rectangle is ordered left, top, right, bottom, unlike the CSS order of the margins
  // attribute above. TDOCXHeaderFooterNode::AsHTML() uses these margins and distances for its
  // padding.
  doc->PageMargins = TRectF{float(left), float(top), float(right), float(bottom)};
  doc->HeaderDistance = float(px(u"w:pgMar/@w:header"));
  doc->FooterDistance = float(px(u"w:pgMar/@w:footer"));
  const THtXMLNode* titlePg = target->NodebyName(u"w:titlePg");
  const String titleVal = target->GetNode1(u"w:titlePg/@w:val");
  const bool firstPage = titlePg && titleVal != u"0" && titleVal != u"false";
  const int32_t n = target->Count();
  for (int32_t i = 0; i < n; ++i) {
    const THtNode* c = target->THtNode::GetNode(i);
    const String& tag = c->Tag();
    const bool header = tag == u"w:headerReference";
    if (!header && tag != u"w:footerReference") continue;
    const String type = c->GetAttribute(u"w:type");
    // First-page references count only if the section has an active w:titlePg, the same rule the
    // header node applies to itself.
    if (type == u"first" && !firstPage) continue;
    const char16_t* el = header ? u"header" : u"footer";
    // The ref value is the r:id that the header or footer block carries as its id, which ties the
    // two together.
    AOut.Add(u"<").Add(el).Add(u" ref=\"").Add(HTMLEncodeAttr(c->GetAttribute(u"r:id"))).Add(u"\"");
    if (type != u"default") AOut.Add(u" style=\"page:").Add(HTMLEncodeAttr(type)).Add(u"\"");
    AOut.Add(u"></").Add(el).Add(u">");
  }
  AOut.Add(u"</doc-section>");
}

// --- fields

void TDOCXFieldNode::ParseElement(THtmlParser& P) {
  THtXMLNode::ParseElement(P);
  TDOCXDocument* doc = Document();
  if (!doc) return;
  // Keeps the field open from begin to end while parsing, so that the instruction nodes in between
  // can add their text to it. Other types, such as separate, change nothing.
  const String type = GetAttribute(u"w:fldCharType");
  if (type == u"begin")
    doc->CurrentField = this;
  else if (type == u"end")
    doc->CurrentField = nullptr;
}

namespace {

// True when the link target names a scheme that is not a web or mail link.
bool UnsafeScheme(StringView Target) {
  size_t i = 0;
  const auto letter = [](Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  const auto other = [](Char c) { return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'; };
  while (i < Target.size() && (letter(Target[i]) || (i > 0 && other(Target[i])))) ++i;
  // Without a colon after a leading scheme name the target is relative or an anchor and passes.
  // "page.htm" gives false, while "file:x" gives true.
  if (i == 0 || i >= Target.size() || Target[i] != u':') return false;
  // Lower-cased because scheme names ignore case: "MAILTO:x" passes like "mailto:x".
  const String scheme = AsciiLower(Target.substr(0, i));
  return scheme != u"http" && scheme != u"https" && scheme != u"mailto" && scheme != u"ftp";
}

}  // namespace

void TDOCXFieldNode::AsHTML(TFastString& AOut) {
  ChildrenHTML(AOut);
  TDOCXDocument* doc = Document();
  if (!doc) return;
  const String type = GetAttribute(u"w:fldCharType");
  if (type == u"begin") {
    // The text was collected from the instruction nodes during parsing, so it is complete here
    // although those nodes render later.
    Instruction = Trim(Content().ToString());
    doc->CurrentField = this;
    if (!StrStartsWith(Instruction, u"HYPERLINK")) return;
    // Skips the nine letters of the keyword and the separator after it. A shorter instruction
    // leaves an empty target.
    String rest = Trim(Instruction.size() > 10 ? Instruction.substr(10) : String());
    String title;
    if (!rest.empty() && rest[0] == u'"') {
      rest.erase(0, 1);
      // The target ends at the next quote. What follows is used for the title only if it starts
      // with the \o switch.
      const size_t q = rest.find(u'"');
      if (q != String::npos) {
        title = Trim(rest.substr(q + 1));
        rest = rest.substr(0, q);
      }
      if (StrStartsWith(title, u"\\o"))
        title = title.substr(2);
      else
        title.clear();
    }
    AOut.Add(u"<a");
    // Only the href is left out for a refused scheme. The link element is still opened, because
    // the end of the field will close it.
    if (!UnsafeScheme(rest)) AOut.Add(u" href=\"").Add(HTMLEncodeAttr(rest)).Add(u"\"");
    AOut.Add(u" title=\"").Add(HTMLEncodeAttr(title)).Add(u"\">");
  } else if (type == u"end") {
    // The closing tag depends on the instruction saved at begin, so this must be read before the
    // field is cleared. An end without an open field writes nothing.
    if (doc->CurrentField) {
      if (StrStartsWith(doc->CurrentField->Instruction, u"HYPERLINK")) AOut.Add(u"</a>");
      doc->CurrentField = nullptr;
    }
  }
}

void TDOCXInstrNode::ParseElement(THtmlParser& P) {
  THtXMLNode::ParseElement(P);
  TDOCXDocument* doc = Document();
  // An instruction may be split over several runs, so each piece is appended to the content of the
  // field's begin node.
  if (doc && doc->CurrentField)
    doc->CurrentField->SetContent(doc->CurrentField->Content().ToString() +
                                  Content().ToString());
}

void TDOCXInstrNode::AsHTML(TFastString& AOut) {
  // Looks at this node's own piece only, not at the joined instruction. Page numbers and counts
  // are written as marker elements for later filling, since the values aren't known here.
  const String instr = Trim(Content().ToString());
  if (StrStartsWith(instr, u"PAGE")) {
    AOut.Add(u"<span class=\"pagenum\"/>");
  } else if (StrStartsWith(instr, u"NUMPAGES")) {
    AOut.Add(u"<span class=\"pagecount\"/>");
  } else if (StrStartsWith(instr, u"DATE")) {
    TDOCXDocument* doc = Document();
    // A nonzero FixedNow replaces the clock, which makes the output repeatable.
    const TDateTime now = doc && doc->FixedNow != 0 ? doc->FixedNow : Now();
    AOut.Add(HTMLEncode(DateToStr(now)));
  }
}

void TDOCXTextInputNode::AsHTML(TFastString& AOut) {
  AOut.Add(HTMLEncode(GetNode1(u"w:default/@w:val")));
}

void TDOCXHyperlinkNode::AsHTML(TFastString& AOut) {
  const String a = GetAttribute(u"w:anchor");
  // Only an anchor inside the document produces a link here; without one the children are written
  // bare.
  if (a.empty()) {
    ChildrenHTML(AOut);
    return;
  }
  AOut.Add(u"<a href=\"#").Add(HTMLEncodeAttr(a)).Add(u"\">");
  ChildrenHTML(AOut);
  AOut.Add(u"</a>");
}

void TDOCXSDTNode::AsHTML(TFastString& AOut) {
  AOut.Add(u"<div class=\"sdt\" sd-id=\"").Add(HTMLEncodeAttr(ControlId())).Add(u"\"");
  const String tag = ControlTag();
  // The id attribute is written even when empty, the tag attribute only when there is one.
  if (!tag.empty()) AOut.Add(u" sd-tag=\"").Add(HTMLEncodeAttr(tag)).Add(u"\"");
  AOut.Add(u">");
  ChildrenHTML(AOut);
  AOut.Add(u"</div>");
}

}  // namespace ht
