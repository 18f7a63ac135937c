// Office Math (OMML) as presentation MathML: the math zone, sub- and superscripts,
// fractions and their arguments wrap their children; math runs become mi elements
// with the CSS of their run properties. Structures without a class of their own
// (radicals, n-ary operators, delimiters ...) write their arguments only.
#include "core/html/html_encode.h"
#include "office/ooxml/docx_parts.h"

namespace ht {

HT_NODE_CLASS_IMPL(TDOCXMathNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXMSsubNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXMSsupNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXMFNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXMRowNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXMENode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXMSubNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXMSupNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXMRNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXMTNode, TDOCXNode)

namespace {

void Wrap(TDOCXNode& N, TFastString& AOut, const char16_t* Open, const char16_t* Close) {
  AOut.Add(Open);
  N.TDOCXNode::AsHTML(AOut);
  AOut.Add(Close);
}

// Property elements (m:sSupPr, m:ctrlPr, m:rPr ...) write nothing.
bool IsProperty(const THtNode* N) {
  const String& t = N->Tag();
  return t.size() > 2 && t.compare(t.size() - 2, 2, u"Pr") == 0;
}

}  // namespace

void TDOCXMathNode::AsHTML(TFastString& AOut) {
  Wrap(*this, AOut, u"<math>", u"</math>");
}
void TDOCXMSsubNode::AsHTML(TFastString& AOut) {
  Wrap(*this, AOut, u"<msub>", u"</msub>");
}
void TDOCXMSsupNode::AsHTML(TFastString& AOut) {
  Wrap(*this, AOut, u"<msup>", u"</msup>");
}
void TDOCXMFNode::AsHTML(TFastString& AOut) {
  Wrap(*this, AOut, u"<mfrac>", u"</mfrac>");
}
void TDOCXMRowNode::AsHTML(TFastString& AOut) {
  Wrap(*this, AOut, u"<mrow>", u"</mrow>");
}
void TDOCXMENode::AsHTML(TFastString& AOut) {
  Wrap(*this, AOut, u"<mrow>", u"</mrow>");
}
void TDOCXMSubNode::AsHTML(TFastString& AOut) {
  Wrap(*this, AOut, u"<mrow>", u"</mrow>");
}

void TDOCXMSupNode::AsHTML(TFastString& AOut) {
  // One element stays bare (msup takes exactly two children); more are one mrow.
  int32_t elements = 0;
  for (int32_t i = 0, n = Count(); i < n; ++i) {
    const THtNode* c = THtNode::GetNode(i);
    if (!c->Tag().empty() && !IsProperty(c)) ++elements;
  }
  if (elements > 1)
    Wrap(*this, AOut, u"<mrow>", u"</mrow>");
  else
    TDOCXNode::AsHTML(AOut);
}

void TDOCXMRNode::AsHTML(TFastString& AOut) {
  AOut.Add(u"<mi");
  if (const THtXMLNode* rpr = NodebyName(u"w:rPr")) {
    TCSSStyleSet set;
    ParseStyle(rpr, set, Document(), false);
    const String f = set.GetValue(u"font-family");
    if (f == u"Cambria Math" || f == u"'Cambria Math'") set.SetValue(u"font-family", u"Cambria");
    AOut.Add(u" ").Add(set.AsStyleAttribute());
  }
  AOut.Add(u">");
  TDOCXNode::AsHTML(AOut);
  AOut.Add(u"</mi>");
}

void TDOCXMTNode::AsHTML(TFastString& AOut) {
  AOut.Add(HTMLEncode(TextContent()));
}

}  // namespace ht
