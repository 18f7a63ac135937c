// VML shapes (w:pict, v:group, v:rect, v:roundrect, v:line, v:shape, v:textpath,
// v:imagedata) as positioned divs: the style attribute completed with the group's
// coordinate space, centring, fill, stroke and rotation. Also the preview picture of
// an embedded object (w:object).
//
// Numbers in VML attributes are read the same in every locale; a coordsize,
// coordorigin or arcsize that is not a number is ignored.
#include <cmath>

#include "canvas/matrix.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "css/measure.h"
#include "office/images/emf_image.h"
#include "office/ooxml/docx_parts.h"

namespace ht {

// Draws each box-like shape in one fixed order: PrepareStyle rebuilds Style from the style
// attribute and Transform from the coordinate attributes, the shape's own AsHTML amends Style
// where it needs to, then the div is written and its children inside it. Children read the
// Transform of their direct parent to turn group units into pixels, so a parent must be prepared
// before its children are drawn. Picture nodes fetch their bytes through the document's relations
// instead, and RenderObject drives one shape and its picture directly, without the shape's AsHTML.
HT_NODE_CLASS_IMPL(TDOCXVMLNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXVGroupNode, TDOCXVMLNode)
HT_NODE_CLASS_IMPL(TDOCXRectNode, TDOCXVMLNode)
HT_NODE_CLASS_IMPL(TDOCXRoundRectNode, TDOCXVMLNode)
HT_NODE_CLASS_IMPL(TDOCXLineNode, TDOCXVMLNode)
HT_NODE_CLASS_IMPL(TDOCXVShapeNode, TDOCXVMLNode)
HT_NODE_CLASS_IMPL(TDOCXVTextPath, TDOCXVMLNode)
HT_NODE_CLASS_IMPL(TDOCXPictNode, TDOCXVMLNode)
HT_NODE_CLASS_IMPL(TDOCXVImageNode, TDOCXNode)

namespace {

String Px(double v) {
  return FloatToStrDigits(v, 1) + u"px";
}

// A plain decimal number (sign, digits, one point, optional exponent); false for
// anything else.
bool ParseNumber(StringView T, double& Out) {
  const String t = Trim(T);
  if (t.empty()) return false;
  size_t i = 0;
  if (t[i] == u'-' || t[i] == u'+') ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    // The scan checks the text up to an exponent and leaves the exponent itself to iStrToFloat.
    // "-1.5" passes, while "12px" and "1.2.3" fail.
    if (t[i] >= u'0' && t[i] <= u'9')
      digits = true;
    else if (t[i] == u'.' && !point)
      point = true;
    else if ((t[i] == u'e' || t[i] == u'E') && digits)
      break;
    else
      return false;
  }
  if (!digits) return false;
  Out = iStrToFloat(t);
  // An overflowing number is refused here, but Out has already been written, so callers must use
  // it only when the result is true.
  return std::isfinite(Out);
}

// The declarations of a VML style attribute ("name:value;..."); VML keeps names of
// its own (rotation, mso-position-horizontal ...), so every name is kept.
void ParseVMLStyle(StringView Text, TCSSStyleSet& Set) {
  // Style is reused between calls, so declarations from an earlier pass must not survive.
  Set.Clear();
  size_t b = 0;
  // The bound includes the end of the text, so a last declaration without a closing semicolon is
  // still read; the extra empty piece after a final semicolon has no colon and is passed over.
  while (b <= Text.size()) {
    size_t e = Text.find(u';', b);
    if (e == StringView::npos) e = Text.size();
    const StringView decl = Text.substr(b, e - b);
    // Only the first colon splits the declaration, so a value may contain colons of its own.
    const size_t colon = decl.find(u':');
    if (colon != StringView::npos) {
      const String name = AsciiLower(Trim(decl.substr(0, colon)));
      const String value = Trim(decl.substr(colon + 1));
      if (!name.empty()) Set.SetValue(name, value);
    }
    b = e + 1;
  }
}

bool ParseInt(StringView T, int32_t& Out) {
  return TryStrToInt(Trim(T), Out);
}

}  // namespace

// Reads a fraction in either VML notation: with a final f it is a whole number of 65536ths, so
// "32768f" gives 0.5, otherwise a plain decimal such as "0.5". False means the text was neither.
bool VMLFraction(StringView Text, double& Out) {
  if (!Text.empty() && Text.back() == u'f') {
    int32_t v = 0;
    if (!ParseInt(Text.substr(0, Text.size() - 1), v)) return false;
    Out = double(v) / 65536;
    return true;
  }
  return ParseNumber(Text, Out);
}

// Only the pt suffix is converted, at 96 pixels to 72 points: "36pt" gives 48. Other text goes to
// iStrToFloat as it stands.
float VMLLengthToPixels(StringView Text) {
  const String t = Trim(Text);
  if (StrEndsWith(t, u"pt")) return float(iStrToFloat(t.substr(0, t.size() - 2)) * 96 / 72);
  return float(iStrToFloat(t));
}

// The w10:wrap child takes precedence over the style declaration. The fallback reads Style, so the
// answer is complete only after ParseVMLStyle has filled it. Other values, "center" among them,
// count as the paragraph.
TShapeVPositionAnchor TDOCXVMLNode::VerticalAnchor() const {
  String v = XPathValue(u"w10:wrap/@anchory");
  if (v.empty()) v = Style.GetValue(u"mso-position-vertical");
  if (v == u"page") return TShapeVPositionAnchor::vaPage;
  if (v == u"margin") return TShapeVPositionAnchor::vaMargin;
  return TShapeVPositionAnchor::vaParagraph;
}

TShapeHPositionAnchor TDOCXVMLNode::HorizontalAnchor() const {
  String v = XPathValue(u"w10:wrap/@anchorx");
  if (v.empty()) v = Style.GetValue(u"mso-position-horizontal");
  if (v == u"page") return TShapeHPositionAnchor::haPage;
  if (v == u"margin") return TShapeHPositionAnchor::haMargin;
  return TShapeHPositionAnchor::haColumn;
}

String TDOCXVMLNode::StyleText() const {
  return HTMLEncodeAttr(Style.AsString());
}

// Leaves Style ready to be written out and Transform ready for the children. The steps build on
// one another: the group scaling needs the parsed style, and the centring needs the size already
// scaled to pixels.
void TDOCXVMLNode::PrepareStyle() {
  Transform = THtMatrixData();
  ParseVMLStyle(GetAttribute(u"style"), Style);
  // Coordinate space.
  if (HasAttribute(u"coordsize")) {
    const String cs = GetAttribute(u"coordsize");
    const size_t comma = cs.find(u',');
    int32_t cw = 0, ch = 0;
    if (comma != String::npos && ParseInt(cs.substr(0, comma), cw) && ParseInt(cs.substr(comma + 1), ch)) {
      const float w = Style.GetPx(u"width"), h = Style.GetPx(u"height");
      THtMatrixData m;
      // Scale from the shape's units to pixels: width 200px with coordsize "1000,500" gives 0.2
      // across. A zero coordsize side is skipped to avoid dividing by it.
      if (cw != 0) m.m11() = w / float(cw);
      if (ch != 0) m.m22() = h / float(ch);
      bool ok = true;
      // The origin is subtracted after scaling: with scale 0.2 and an x origin of 100, dx is -20,
      // so a child at left 600 lands at 600 * 0.2 - 20 = 100 pixels.
      if (HasAttribute(u"coordorigin")) {
        const String co = GetAttribute(u"coordorigin");
        const size_t c = co.find(u',');
        double x = 0, y = 0;
        if (c != String::npos && c > 0) {
          if (ParseNumber(co.substr(0, c), x))
            m.dx() = float(-x * m.m11());
          else
            ok = false;
        }
        if (ok && ParseNumber(c == String::npos ? co : co.substr(c + 1), y))
          m.dy() = float(-y * m.m22());
        else
          ok = false;
      }
      // An unreadable coordorigin also discards the scale found above, and Transform keeps its
      // reset value.
      if (ok) {
        // Nested shapes test Transform.Flags to see whether there is anything to apply, so the
        // flags must follow the fields just set.
        m.UpdateFlags();
        Transform = m;
      }
    }
  }
  // Nesting in a group with its own coordinate space.
  auto* parent = dynamic_cast<TDOCXVMLNode*>(THtNode::Parent());
  if (parent && parent->Transform.Flags != THtMatrixFlag::mfIdentity) {
    const THtMatrixData& pm = parent->Transform;
    // Sizes take only the scale, while left and top go through the whole matrix and so take the
    // origin shift too. A missing or zero size is not written.
    if (const float w = Style.GetPx(u"width"); w != 0) Style.SetValue(u"width", Px(w * pm.m11()));
    if (const float h = Style.GetPx(u"height"); h != 0) Style.SetValue(u"height", Px(h * pm.m22()));
    const TPointF p = pm.TransformPoint(TPointF{Style.GetPx(u"left"), Style.GetPx(u"top")});
    if (VerticalAnchor() == TShapeVPositionAnchor::vaPage) Style.SetValue(u"position", u"fixed");
    Style.SetValue(u"left", Px(p.X));
    Style.SetValue(u"top", Px(p.Y));
    // Combines both scales for the next level down. The shape's own scale came from its width in
    // group units, before the scaling above: 500 wide with coordsize 1000 gives 0.5, and a parent
    // scale of 0.1 makes it 0.05.
    Transform.Multiply(pm);
  } else if (VerticalAnchor() == TShapeVPositionAnchor::vaPage) {
    Style.SetValue(u"position", u"fixed");
  }
  // Centring between the page margins.
  if (const TDOCXDocument* doc = Document()) {
    // The style value is "center" here, so the margin anchor can only come from w10:wrap. The
    // result counts from the margin, not the page edge: page 1000, margins 100 and 100, height 200
    // give 300. It replaces any top set earlier.
    if (Style.GetValue(u"mso-position-vertical") == u"center" && VerticalAnchor() == TShapeVPositionAnchor::vaMargin)
      Style.SetValue(u"top", Px((float(doc->PageHeightPx()) - doc->PageMargins.Top - doc->PageMargins.Bottom -
                                 Style.GetPx(u"height")) / 2));
    if (Style.GetValue(u"mso-position-horizontal") == u"center" &&
        HorizontalAnchor() == TShapeHPositionAnchor::haMargin)
      Style.SetValue(u"left", Px((float(doc->PageWidthPx()) - doc->PageMargins.Left - doc->PageMargins.Right -
                                  Style.GetPx(u"width")) / 2));
  }
  // Colour attributes cut before a "[" after their first character ("#4472c4 [3204]").
  const auto colour = [&](StringView Name) {
    String c = GetAttribute(Name);
    const size_t b = c.find(u'[');
    if (b != String::npos && b > 0) c = c.substr(0, b);
    return c;
  };
  if (GetAttribute(u"filled") != u"f") {
    const String c = colour(u"fillcolor");
    const String op = XPathValue(u"v:fill/@opacity");
    if (!op.empty()) Style.SetValue(u"opacity", op);
    Style.SetValue(u"background-color", c.empty() ? String(u"white") : c);
  }
  // A missing stroked attribute counts as stroked, in black and 1px wide by default. A
  // strokeweight in percent, em, ex, vw or vh keeps that 1px.
  if (GetAttribute(u"stroked") != u"f") {
    const String c = colour(u"strokecolor");
    Style.SetValue(u"border-color", c.empty() ? String(u"black") : c);
    String width = u"1px";
    if (HasAttribute(u"strokeweight")) {
      TMeasure m;
      m.Parse(GetAttribute(u"strokeweight"));
      const TMeasureUnit u = m.MUnit();
      if (u != TMeasureUnit::muPercent && u != TMeasureUnit::muEM && u != TMeasureUnit::muEX &&
          u != TMeasureUnit::muVW && u != TMeasureUnit::muVH)
        width = Px(m.ToPixels());
    }
    Style.SetValue(u"border-width", width);
  }
  if (const String rot = Style.GetValue(u"rotation"); !rot.empty())
    Style.SetValue(u"transform", u"translate(50%, 50%) rotate(" + rot + u"deg) translate(-50%, -50%)");
}

// The zero left and top come first, so values from the shape's own style override them.
void TDOCXVGroupNode::AsHTML(TFastString& AOut) {
  PrepareStyle();
  AOut.Add(u"<div style=\"left:0px;top:0px;").Add(StyleText()).Add(u"\">");
  ChildrenHTML(AOut);
  AOut.Add(u"</div>");
}

void TDOCXRectNode::AsHTML(TFastString& AOut) {
  PrepareStyle();
  // The position stands before the style text because the later declaration wins in CSS: a
  // page-anchored shape's position:fixed must replace it.
  AOut.Add(u"<div style=\"position: absolute;").Add(StyleText()).Add(u"\">");
  ChildrenHTML(AOut);
  AOut.Add(u"</div>");
}

void TDOCXRoundRectNode::AsHTML(TFastString& AOut) {
  PrepareStyle();
  double f = 0;
  // The radius is a share of the shorter side, taken after PrepareStyle so the sides are already
  // in pixels: 0.25 of a 200 by 100 box gives 25px. An unreadable arcsize sets no radius.
  if (HasAttribute(u"arcsize") && VMLFraction(GetAttribute(u"arcsize"), f))
    Style.SetValue(u"border-radius", Px(f * std::min(Style.GetPx(u"width"), Style.GetPx(u"height"))));
  AOut.Add(u"<div style=\"position: absolute;").Add(StyleText()).Add(u"\">");
  ChildrenHTML(AOut);
  AOut.Add(u"</div>");
}

void TDOCXVShapeNode::AsHTML(TFastString& AOut) {
  PrepareStyle();
  if (NodebyName(u"v:textpath")) {
    // Word art: the fill colour is the text colour.
    Style.SetValue(u"color", Style.GetValue(u"background-color"));
    // Left in place, the background would fill the whole box with the colour meant for the
    // letters.
    int32_t i = 0;
    if (Style.Find(u"background-color", i)) Style.Delete(i);
  }
  AOut.Add(u"<div style=\"").Add(StyleText()).Add(u"\">");
  ChildrenHTML(AOut);
  AOut.Add(u"</div>");
}

void TDOCXLineNode::AsHTML(TFastString& AOut) {
  PrepareStyle();
  const auto point = [&](StringView Name) {
    const String v = GetAttribute(Name);
    const size_t c = v.find(u',');
    const TPointF p{VMLLengthToPixels(c == String::npos ? v : v.substr(0, c)),
                    c == String::npos ? 0.0f : VMLLengthToPixels(v.substr(c + 1))};
    // Transform already includes the group's matrix, so the end points go straight from group
    // units to pixels.
    return Transform.TransformPoint(p);
  };
  const TPointF from = point(u"from"), to = point(u"to");
  // The end points replace whatever left, top and width PrepareStyle left in Style. With a scale
  // of 0.5 and no shift, from "10,20" to "110,20" gives left 5, top 10, width 50.
  Style.SetValue(u"top", FloatToStrDigits(from.Y, 2) + u"px");
  Style.SetValue(u"left", FloatToStrDigits(from.X, 2) + u"px");
  Style.SetValue(u"width", FloatToStrDigits(to.X - from.X, 2) + u"px");
  // Only the top border is drawn, and that is the line; its colour and thickness are the border
  // values set from the stroke attributes.
  AOut.Add(u"<div style=\"position: absolute;border-style: solid none none none;").Add(StyleText()).Add(u"\">");
  ChildrenHTML(AOut);
  AOut.Add(u"</div>");
}

// Writes no box of its own and does not run PrepareStyle, so w:pict adds no coordinate space.
void TDOCXPictNode::AsHTML(TFastString& AOut) {
  ChildrenHTML(AOut);
}

void TDOCXVTextPath::AsHTML(TFastString& AOut) {
  const String text = GetAttribute(u"string");
  if (text.empty()) return;
  String st = GetAttribute(u"style");
  for (Char& c : st)
    if (c == u'"') c = u'\'';
  TCSSStyleSet set;
  ParseVMLStyle(st, set);
  float f = set.GetPx(u"font-size");
  if (f == 0) f = 13;
  // The viewBox width is an estimate of the text's length, characters times font size over 1.7: 10
  // characters at size 17 give 100. The svg then scales the words to the width of the shape around
  // it.
  AOut.Add(u"<svg style=\"width:100%;").Add(HTMLEncodeAttr(st)).Add(u"\" viewBox=\"0 0 ")
      .Add(FloatToStrDigits(double(text.size()) * f / 1.7, 2)).Add(u" ").Add(FloatToStrDigits(f, 2))
      .Add(u"\"><text x=\"0\" y=\"0\">").Add(HTMLEncode(text)).Add(u"</text></svg>");
}

void TDOCXVImageNode::AsHTML(TFastString& AOut) {
  const String id = GetAttribute(u"r:id");
  TDOCXDocument* doc = Document();
  if (id.empty() || !doc) return;
  std::string data;
  String target;
  doc->RelationData(id, data, target);
  const String up = AsciiUpper(target);
  // Metafiles are told by the target's extension in any letter case and become inline SVG. This
  // comes before the LoadImages test, so they are converted even when pictures are not loaded,
  // with that setting passed along.
  if (StrEndsWith(up, u".EMF") || StrEndsWith(up, u".WMF")) {
    AOut.Add(THtEMFImage::EMFtoSVG(std::string_view(data), TRect{}, u"", !doc->LoadImages));
    return;
  }
  if (!doc->LoadImages) return;
  // The tag is left open here, and each branch below must add its source and the closing bracket.
  // A shared picture comes first, then embedded data, then a link made of ImagePrefix and the
  // target.
  AOut.Add(u"<img style=\"width:100%;height:100%;\"");
  if (const String shared = doc->SharedPictureClass(target, PictureMediaType(target));
      !shared.empty())
    AOut.Add(u" class=\"")
        .Add(shared)
        .Add(u"\" src=\"")
        .Add(TDOCXDocument::kSharedPictureSource)
        .Add(u"\">");
  else if (doc->EmbedImages)
    AOut.Add(u" src=\"data:").Add(PictureMediaType(target)).Add(u";base64,")
        .Add(BytesToBase64NoWrap(std::string_view(data))).Add(u"\">");
  else
    AOut.Add(u" loading=\"lazy\" src=\"").Add(HTMLEncodeAttr(doc->ImagePrefix)).Add(HTMLEncodeAttr(target)).Add(u"\">");
}

void TDOCXDocument::RenderObject(THtXMLNode* Node, TFastString& AOut) {
  if (!Node) return;
  auto* shape = dynamic_cast<TDOCXVMLNode*>(Node->NodebyName(u"v:shape"));
  auto* image = shape ? dynamic_cast<TDOCXVImageNode*>(shape->NodebyName(u"v:imagedata")) : nullptr;
  if (!image) return;
  const String target = RelationTarget(image->GetAttribute(u"r:id"));
  const String up = AsciiUpper(target);
  // A metafile is written without the surrounding box. Other pictures need it, because their img
  // is sized at 100% of its container.
  if (StrEndsWith(up, u".EMF") || StrEndsWith(up, u".WMF")) {
    image->AsHTML(AOut);
    return;
  }
  // The shape's AsHTML is not called on this path, so Style must be filled here before StyleText
  // reads it.
  shape->PrepareStyle();
  AOut.Add(u"<div style=\"display:inline-block;position:relative;").Add(shape->StyleText()).Add(u"\">");
  image->AsHTML(AOut);
  AOut.Add(u"</div>");
}

}  // namespace ht
