// DrawingML shapes of spreadsheets (and the base for other hosts).
#include "office/ooxml/oo_mso_shape.h"

#include <algorithm>

#include "core/base/fast_string.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "office/ooxml/docx_parts.h"
#include "office/ooxml/oo_shape.h"

namespace ht {

namespace {

// A missing node, a missing attribute and text that is no whole number all count as 0.
int64_t IntAttr(const THtNode* N, StringView Name) {
  int64_t v = 0;
  if (!N || !TryStrToInt64(N->GetAttribute(Name), v)) return 0;
  return v;
}

}  // namespace

const THtXMLNode* TMSOShape::NodeAt(StringView Path) const {
  return Node ? Node->NodebyName(Path) : nullptr;
}

// Joins the text of the a:t descendants and encodes it once at the end; run formatting is not
// carried over. A paragraph without text still gives an empty p, which keeps its place among the
// others.
String TMSOShape::ParagraphHTML(const THtXMLNode* Para) const {
  String text;
  ForEachDescendant(Para, u"a:t", [&](THtNode* t) { text += t->TextContent(); });
  return u"<p style=\"margin:0\">" + HTMLEncode(text) + u"</p>";
}

// Gathers fill, outline and text first, because the geometry's SVG takes all three at once.
// Without a Node the result is empty and ImageCounter is untouched.
String TMSOShape::AsHTML(TOORelations*, int32_t& ImageCounter, int32_t Width, int32_t Height) const {
  if (!Node) return {};
  const String pre = Prefix();
  const THtXMLNode* sp = NodeAt(pre + u"spPr");
  const THtXMLNode* style = NodeAt(pre + u"style");
  // Fill.
  String fill, blip;
  // This branch is empty on purpose: an explicit a:noFill ends the chain, so the a:fillRef of the
  // style cannot paint the shape.
  if (sp && sp->NodebyName(u"a:noFill")) {
  } else if (const THtXMLNode* f = sp ? sp->NodebyName(u"a:solidFill") : nullptr) {
    GetColor(fill, f, u"", false);
  } else if (const THtXMLNode* g = sp ? sp->NodebyName(u"a:gradFill") : nullptr) {
    // Every stop, in its place: the geometry's SVG draws the CSS gradient.
    fill = GradientToCSS(g, [&](const THtXMLNode* Stop) {
      String c;
      GetColor(c, Stop, u"", false);
      return c;
    });
  } else if (const THtXMLNode* b = sp ? sp->NodebyName(u"a:blipFill/a:blip") : nullptr) {
    // A picture fill goes into blip as separate HTML and leaves fill empty, so the SVG does not
    // paint over it.
    blip = BlipHTML(b, Width, Height, u"");
  } else if (const THtXMLNode* ref = style ? style->NodebyName(u"a:fillRef") : nullptr) {
    GetColor(fill, ref, u"", false);
  }
  // Outline.
  String stroke;
  float width = 1;
  const THtXMLNode* ln = sp ? sp->NodebyName(u"a:ln") : nullptr;
  // Outline widths are in EMU, 9525 to a pixel: w="19050" gives 2 pixels. Without w the width
  // stays 1; a negative or unreadable w gives 0.
  if (ln && ln->HasAttribute(u"w")) width = std::max(0.0f, float(double(IntAttr(ln, u"w")) / 9525.0));
  // As with the fill, a:noFill blocks the style's a:lnRef; the empty stroke then means no outline.
  if (ln && ln->NodebyName(u"a:noFill")) {
  } else if (const THtXMLNode* f = ln ? ln->NodebyName(u"a:solidFill") : nullptr) {
    GetColor(stroke, f, u"", false);
  } else if (const THtXMLNode* ref = style ? style->NodebyName(u"a:lnRef") : nullptr) {
    GetColor(stroke, ref, u"", false);
  }
  // Text.
  TFastString text;
  if (const THtXMLNode* body = NodeAt(pre + u"txBody")) {
    // The hook runs before the paragraphs, so an override can prepare list styles that
    // ParagraphHTML relies on.
    ListStyleHook(body);
    for (int32_t i = 0, n = body->Count(); i < n; ++i) {
      const THtXMLNode* p = THtXMLNode::Cast(body->THtNode::GetNode(i));
      if (p && p->Tag() == u"a:p") text.Add(ParagraphHTML(p));
    }
  }
  // Geometry.
  String svg;
  const TRectF rect{0, 0, float(Width), float(Height)};
  const String strokeWidth = FloatToStrDigits(width, 1) + u"px";
  if (const THtXMLNode* cust = sp ? sp->NodebyName(u"a:custGeom") : nullptr) {
    TOOShape s(cust->Code(), u"a:");
    svg = s.AsSVG(rect, fill, stroke, strokeWidth, ImageCounter, TRectF{}, u"", text.AsString(), 0);
  } else {
    String prst = sp ? sp->GetNode1(u"a:prstGeom/@prst") : String();
    // A shape without a preset name is drawn as a rectangle. A name the library lacks leaves svg
    // empty.
    if (prst.empty()) prst = u"rect";
    if (const THtXMLNode* def = TOOShapeLibrary::GetShapeLibrary().FindShape(prst)) {
      TOOShape s(def->Code(), u"");
      // Must be set before AsSVG, which evaluates the guides. The pointer stays owned by the
      // shape's tree.
      s.AdjustValues = sp ? sp->NodebyName(u"a:prstGeom/a:avLst") : nullptr;
      svg = s.AsSVG(rect, fill, stroke, strokeWidth, ImageCounter, TRectF{}, u"", text.AsString(), 0);
    }
  }
  TFastString out;
  out.Add(u"<div class=\"shape\" style=\"position:relative;width:").Add(Width).Add(u"px;height:").Add(Height)
      .Add(u"px;\">").Add(blip).Add(svg).Add(Extra()).Add(u"</div>");
  return out.AsString();
}

void TXLSXShape::GetColor(String& Result, const THtXMLNode* ColorNode, StringView Placeholder,
                          bool NoStyleReference) const {
  // Without an owner the colour is empty, which callers treat as no paint.
  Result = owner_ ? owner_->GetColor(ColorNode, Placeholder, NoStyleReference, false) : String();
}

}  // namespace ht
