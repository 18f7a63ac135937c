// Word-processing shapes (wps:wsp): position, insets, transform and text direction
// on a div, with CSS boxes for rectangles and ellipses, an SVG line, or the SVG of
// the DrawingML geometry evaluator for preset and custom geometry. Also the theme
// colour resolution of the package and the shape outline record.
#include <algorithm>
#include <cmath>

#include "canvas/matrix.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "office/images/emf_image.h"
#include "office/ooxml/docx_parts.h"
#include "office/ooxml/oo_shape.h"

namespace ht {

// Turns one shape element into a positioned div and resolves the colours, gradients, outline and
// pictures that div needs. AsHTML drives the work: it reads geometry and outline from the node,
// asks for a gradient and then a solid fill, renders the children into a buffer, and picks a
// drawing branch by geometry. Colours go through TOODocument::GetColor, which looks up theme
// entries and hands single colour elements to ColorElement, where modifiers are applied. A style
// reference passes its own colour down as the placeholder for phClr in the theme entry. Pictures
// need the document's current relations, so the fill methods give nothing when these are not set.
HT_NODE_CLASS_IMPL(TDOCXWordShapeNode, TDOCXNode)

namespace {

// A null node, a missing attribute and text that is not an integer all give 0. Callers for which
// an absent attribute means something other than 0 therefore test HasAttribute first.
int64_t IntAttr(const THtNode* N, StringView Name) {
  int64_t v = 0;
  if (!N || !TryStrToInt64(N->GetAttribute(Name), v)) return 0;
  return v;
}

// There are 914400 EMU to an inch and 96 pixels to an inch, so 9525 EMU make one pixel: 952500
// gives 100. Absent attributes give 0, as in IntAttr.
float EMUAttr(const THtNode* N, StringView Name) {
  return float(double(IntAttr(N, Name)) / 9525.0);
}

// Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. Shape positions,
// sizes and colour bytes all go through this, so they share one rounding.
int32_t R(double v) {
  return int32_t(RoundHalfEven(v));
}

bool IsColorTag(StringView T) {
  return T == u"a:srgbClr" || T == u"a:schemeClr" || T == u"a:sysClr" || T == u"a:prstClr" ||
         T == u"a:scrgbClr" || T == u"a:hslClr";
}

// Inputs and results are fractions of 1, hue included, so a full turn is 1 and not 360. Pure blue
// gives l = 0.5, s = 1 and h = 4 / 6.
void RGBToHSL(double r, double g, double b, double& h, double& s, double& l) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  // Greys have no hue, and leaving here also keeps the divisions by d and by the sums below away
  // from zero.
  if (mx == mn) {
    h = s = 0;
    return;
  }
  const double d = mx - mn;
  s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  h /= 6;
}

// Gives one channel from its place t on the colour circle: rising in the first sixth, full up to a
// half, falling up to two thirds, then flat at p. One wrap by a whole turn is enough for a hue in
// 0 to 1, because the caller shifts it by a third at most.
double HueToRGB(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

void HSLToRGB(double h, double s, double l, double& r, double& g, double& b) {
  if (s == 0) {
    r = g = b = l;
    return;
  }
  // p and q are the lowest and highest channel values. For h = 1/3, s = 1, l = 0.5 they are 0 and
  // 1, and the three calls give 0, 1, 0, which is pure green.
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  r = HueToRGB(p, q, h + 1.0 / 3);
  g = HueToRGB(p, q, h);
  b = HueToRGB(p, q, h - 1.0 / 3);
}

// The colour of one colour element with its modifiers; false when it names none.
bool ColorElement(const TOODocument& Doc, const THtXMLNode* C, StringView Placeholder, uint32_t& Out) {
  const String& tag = C->Tag();
  uint32_t argb = 0;
  if (tag == u"a:srgbClr") {
    argb = HTMLColorToAlphaColor(u"#" + C->GetAttribute(u"val"));
  } else if (tag == u"a:sysClr") {
    String v = C->GetAttribute(u"lastClr");
    // Without a recorded lastClr, the window colour counts as white and other system colours as
    // black.
    if (v.empty()) v = C->GetAttribute(u"val") == u"window" ? u"FFFFFF" : u"000000";
    argb = HTMLColorToAlphaColor(u"#" + v);
  } else if (tag == u"a:prstClr") {
    argb = HTMLColorToAlphaColor(C->GetAttribute(u"val"));
  } else if (tag == u"a:scrgbClr") {
    const auto ch = [&](StringView a) {
      // Channels are in thousandths of a percent. The clamp keeps each within its byte before the
      // shift, and the integer division truncates: 50000 gives 127.
      return uint32_t(std::clamp<int64_t>(IntAttr(C, a), 0, 100000) * 255 / 100000);
    };
    argb = 0xFF000000u | (ch(u"r") << 16) | (ch(u"g") << 8) | ch(u"b");
  } else if (tag == u"a:hslClr") {
    double r, g, b;
    // Hue is in 60000ths of a degree, so 21600000 is the full turn, while saturation and luminance
    // have 100000 as their whole. A hue of 7200000 is 120 degrees and becomes 1/3.
    HSLToRGB(double(IntAttr(C, u"hue")) / 21600000.0, double(IntAttr(C, u"sat")) / 100000.0,
             double(IntAttr(C, u"lum")) / 100000.0, r, g, b);
    argb = 0xFF000000u | (uint32_t(std::clamp(R(r * 255), 0, 255)) << 16) |
           (uint32_t(std::clamp(R(g * 255), 0, 255)) << 8) | uint32_t(std::clamp(R(b * 255), 0, 255));
  } else if (tag == u"a:schemeClr") {
    String v = C->GetAttribute(u"val");
    if (v == u"phClr") {
      // phClr has no colour of its own. Without a placeholder from a style reference the element
      // counts as unresolved, and GetColor turns that into an empty string.
      if (Placeholder.empty()) return false;
      argb = HTMLColorToAlphaColor(Placeholder);
    } else {
      // The theme's colour scheme has entries named by light and dark, so the background and text
      // names are mapped to those before the lookup.
      if (v == u"bg1") v = u"lt1";
      else if (v == u"tx1") v = u"dk1";
      else if (v == u"bg2") v = u"lt2";
      else if (v == u"tx2") v = u"dk2";
      const THtXMLNode* theme = Doc.Theme();
      const THtXMLNode* scheme = theme ? theme->NodebyName(u"a:themeElements/a:clrScheme") : nullptr;
      const THtXMLNode* entry = scheme ? scheme->NodebyName(u"a:" + v) : nullptr;
      const THtXMLNode* inner = entry ? THtXMLNode::Cast(entry->FirstChildTag()) : nullptr;
      // A theme entry that is itself a scheme colour is refused, so the recursion goes one level
      // deep at most and cannot loop. The modifiers inside the theme entry are applied by that
      // inner call, before those of C.
      if (!inner || inner->Tag() == u"a:schemeClr" || !ColorElement(Doc, inner, u"", argb)) return false;
    }
  } else {
    return false;
  }
  // Modifiers, in order.
  double r = double((argb >> 16) & 0xFF) / 255, g = double((argb >> 8) & 0xFF) / 255, b = double(argb & 0xFF) / 255;
  double alpha = double(argb >> 24) / 255;
  // Each modifier works on the result of the one before, so document order matters. With l = 0.5,
  // lumMod 60000 then lumOff 40000 gives 0.3 and then 0.7; the reverse order would give 0.9 and
  // then 0.54.
  for (int32_t i = 0, n = C->Count(); i < n; ++i) {
    const THtNode* m = C->THtNode::GetNode(i);
    const String& mt = m->Tag();
    const double val = double(IntAttr(m, u"val")) / 100000.0;
    if (mt == u"a:alpha") {
      alpha = val;
    } else if (mt == u"a:alphaMod") {
      alpha *= val;
    } else if (mt == u"a:tint") {
      // Tint moves each channel towards white by shrinking its distance from 1: black with 40000
      // becomes 0.6. Shade below is the counterpart towards black.
      r = 1 - (1 - r) * val;
      g = 1 - (1 - g) * val;
      b = 1 - (1 - b) * val;
    } else if (mt == u"a:shade") {
      r *= val;
      g *= val;
      b *= val;
    } else if (mt == u"a:lumMod" || mt == u"a:lumOff" || mt == u"a:satMod" || mt == u"a:satOff" ||
               mt == u"a:hueOff" || mt == u"a:hueMod") {
      double h, s, l;
      RGBToHSL(r, g, b, h, s, l);
      if (mt == u"a:lumMod") l *= val;
      else if (mt == u"a:lumOff") l += val;
      else if (mt == u"a:satMod") s *= val;
      else if (mt == u"a:satOff") s += val;
      else if (mt == u"a:hueOff") h += double(IntAttr(m, u"val")) / 21600000.0;
      else h *= val;
      // Hue is circular, so only its fraction is kept: 1.25 becomes 0.25 and -0.25 becomes 0.75.
      // Saturation and luminance are limits rather than circles and are clamped instead.
      h -= std::floor(h);
      HSLToRGB(h, std::clamp(s, 0.0, 1.0), std::clamp(l, 0.0, 1.0), r, g, b);
    } else if (mt == u"a:inv") {
      r = 1 - r;
      g = 1 - g;
      b = 1 - b;
    } else if (mt == u"a:gray") {
      // The weights add up to 1, so white stays white. The sum is computed from the old channels
      // before any of the three is assigned.
      r = g = b = 0.3 * r + 0.59 * g + 0.11 * b;
    }
  }
  // Modifiers can push a channel or the alpha outside 0 to 1, so the value is clamped after
  // rounding. Without that an overflow would spill into the neighbouring byte of the packed
  // colour.
  const auto byte = [](double v) { return uint32_t(std::clamp(R(v * 255), 0, 255)); };
  Out = (byte(alpha) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
  return true;
}

// Index counts from 0, while the idx attributes of style references count from 1, so callers
// subtract first. A reference with idx 0 arrives as -1 and gives null, as does an index past the
// end or a package without a theme.
const THtXMLNode* ThemeStyle(const TOODocument& Doc, StringView List, int64_t Index) {
  const THtXMLNode* theme = Doc.Theme();
  const THtXMLNode* l = theme ? theme->NodebyName(u"a:themeElements/a:fmtScheme/" + String(List)) : nullptr;
  if (!l || Index < 0 || Index >= l->Count()) return nullptr;
  return THtXMLNode::Cast(l->THtNode::GetNode(int32_t(Index)));
}

}  // namespace

// DrawingML angles start at the left-to-right direction and CSS angles at the bottom-to-top one,
// hence the 90 degrees added. An ang of 5400000 is 90 degrees and returns 180, which is downwards;
// 300 degrees is first brought to -60 and returns 30. A missing angle returns 90.
int32_t GradientAngle(const THtXMLNode* GradFill) {
  const THtXMLNode* lin = GradFill ? GradFill->NodebyName(u"a:lin") : nullptr;
  if (!lin || !lin->HasAttribute(u"ang")) return 90;
  int64_t n = IntAttr(lin, u"ang") / 60000;
  // Brought below 270 by whole turns (in one step: the angle may be any integer).
  if (n >= 270) n -= ((n - 270) / 360 + 1) * 360;
  return int32_t(n + 90);
}

// Accepts a colour element, a container holding one, or a style reference, and returns an empty
// string when nothing resolves. NoStyleReference makes a reference answer with its own colour
// child instead of the theme entry, which is how callers obtain the placeholder. The last
// parameter is not used.
String TOODocument::GetColor(const THtXMLNode* Node, StringView Placeholder, bool NoStyleReference, bool) const {
  if (!Node) return {};
  const String& tag = Node->Tag();
  uint32_t c = 0;
  if (IsColorTag(tag)) return ColorElement(*this, Node, Placeholder, c) ? HTMLColortoStr(c) : String();
  // The element's own colour child.
  const auto own = [&](StringView ph) -> String {
    for (int32_t i = 0, n = Node->Count(); i < n; ++i) {
      const THtXMLNode* k = THtXMLNode::Cast(Node->THtNode::GetNode(i));
      // The first colour child decides. If it cannot be resolved the answer is empty, and the
      // a:solidFill lookup below is not tried.
      if (k && IsColorTag(k->Tag())) return ColorElement(*this, k, ph, c) ? HTMLColortoStr(c) : String();
    }
    if (const THtXMLNode* f = Node->NodebyName(u"a:solidFill")) return GetColor(f, ph, true, false);
    return {};
  };
  if ((tag == u"a:fillRef" || tag == u"a:lnRef") && !NoStyleReference) {
    // The reference's own colour has two uses: it replaces phClr inside the theme entry, and it is
    // the answer when that entry is missing or has no solid fill that resolves.
    const String ph = own(Placeholder);
    // The idx picks the list as well as the entry. Fill values from 1001 on address the background
    // fills, so 1002 is the second background entry, while 2 is the second ordinary fill.
    const int64_t idx = IntAttr(Node, u"idx");
    const THtXMLNode* style = nullptr;
    if (tag == u"a:lnRef")
      style = ThemeStyle(*this, u"a:lnStyleLst", idx - 1);
    else if (idx >= 1001)
      style = ThemeStyle(*this, u"a:bgFillStyleLst", idx - 1001);
    else
      style = ThemeStyle(*this, u"a:fillStyleLst", idx - 1);
    if (style) {
      // A fill list holds a:solidFill entries directly, whereas a line style carries its solid
      // fill as a child, so both forms are accepted.
      const THtXMLNode* fill = style->Tag() == u"a:solidFill" ? style : style->NodebyName(u"a:solidFill");
      if (fill) {
        const String r = GetColor(fill, ph, true, false);
        if (!r.empty()) return r;
      }
    }
    return ph;
  }
  return own(Placeholder);
}

// --- outline

String THtStroke::AsCSS() const {
  if (IsEmpty()) return {};
  // CSS borders have no dash-dot pattern, so styles 3 and 4, which AsSVG can draw, come out solid
  // here.
  const char16_t* s = Style == 1 ? u"dashed " : Style == 2 ? u"dotted " : u"solid ";
  return String(s) + Color + u" " + FloatToStrDigits(Width, 1) + u"px";
}

// The result is a run of attributes with a leading space, meant to be placed inside an open SVG
// tag. Color is encoded here, while AsCSS leaves encoding to its caller.
String THtStroke::AsSVG() const {
  if (IsEmpty()) return {};
  String r = u" stroke-width=\"" + FloatToStrDigits(Width, 1) + u"\" stroke=\"" + HTMLEncodeAttr(Color) + u"\"";
  switch (Style) {
    case 1: r += u" stroke-dasharray=\"8\" "; break;
    case 2: r += u" stroke-dasharray=\"1\" "; break;
    case 3: r += u" stroke-dasharray=\"8,1,1,1\" "; break;
    case 4: r += u" stroke-dasharray=\"8,1,1,1,1,1\" "; break;
    default: break;
  }
  return r;
}

// --- word shape accessors

THtXMLNode* TDOCXWordShapeNode::SpPr() const {
  return NodebyName(Prefix() + u"spPr");
}

// The rectangle is in pixels. Size is added to the offset, so a missing a:off leaves the position
// as it was in the fresh rectangle and a missing a:ext gives zero width and height.
TRectF TDOCXWordShapeNode::ShapeRect() const {
  TRectF r;
  const THtXMLNode* sp = SpPr();
  const THtXMLNode* x = sp ? sp->NodebyName(u"a:xfrm") : nullptr;
  if (!x) return r;
  if (const THtXMLNode* off = x->NodebyName(u"a:off")) {
    r.Left = EMUAttr(off, u"x");
    r.Top = EMUAttr(off, u"y");
  }
  r.Right = r.Left;
  r.Bottom = r.Top;
  if (const THtXMLNode* ext = x->NodebyName(u"a:ext")) {
    r.Right = r.Left + EMUAttr(ext, u"cx");
    r.Bottom = r.Top + EMUAttr(ext, u"cy");
  }
  return r;
}

int32_t TDOCXWordShapeNode::Rotation() const {
  const THtXMLNode* sp = SpPr();
  const THtXMLNode* x = sp ? sp->NodebyName(u"a:xfrm") : nullptr;
  if (!x || !x->HasAttribute(u"rot")) return 0;
  // The attribute is in 60000ths of a degree, so 5400000 gives 90. Fractions of a degree are
  // rounded away.
  return R(iStrToFloat(x->GetAttribute(u"rot")) / 60000);
}

bool TDOCXWordShapeNode::FlipHorizontal() const {
  const THtXMLNode* sp = SpPr();
  const THtXMLNode* x = sp ? sp->NodebyName(u"a:xfrm") : nullptr;
  return x && x->GetAttrB(u"flipH");
}

bool TDOCXWordShapeNode::FlipVertical() const {
  const THtXMLNode* sp = SpPr();
  const THtXMLNode* x = sp ? sp->NodebyName(u"a:xfrm") : nullptr;
  return x && x->GetAttrB(u"flipV");
}

String TDOCXWordShapeNode::PresetGeometry() const {
  return GetNode1(Prefix() + u"spPr/a:prstGeom/@prst");
}

THtXMLNode* TDOCXWordShapeNode::CustomGeometry() const {
  return NodebyName(Prefix() + u"spPr/a:custGeom");
}

THtXMLNode* TDOCXWordShapeNode::ImageFill() const {
  return NodebyName(Prefix() + u"spPr/a:blipFill/a:blip");
}

THtStroke TDOCXWordShapeNode::BorderStyle() const {
  THtStroke s;
  const THtXMLNode* sp = SpPr();
  const THtXMLNode* l = sp ? sp->NodebyName(u"a:ln") : nullptr;
  if (!l || l->NodebyName(u"a:noFill")) return s;
  s.Width = 1;
  // Thin outlines are raised to one pixel: a width of 3175 EMU is a third of a pixel and becomes
  // 1.
  if (l->HasAttribute(u"w")) s.Width = std::max(1.0f, EMUAttr(l, u"w"));
  if (l->GetNode1(u"a:prstDash/@val") == u"dash") s.Style = 1;
  const THtXMLNode* c = l->NodebyName(u"a:solidFill");
  const TDOCXDocument* doc = Document();
  String placeholder;
  if (!c) {
    c = NodebyName(Prefix() + u"style/a:lnRef");
    if (c && IntAttr(c, u"idx") - 1 >= 0) {
      // The theme style's phClr stands for the reference's own colour.
      if (doc) placeholder = doc->GetColor(c, u"", true, false);
      const THtXMLNode* entry = doc ? ThemeStyle(*doc, u"a:lnStyleLst", IntAttr(c, u"idx") - 1) : nullptr;
      c = nullptr;
      if (entry && entry->HasAttribute(u"w")) {
        s.Width = EMUAttr(entry, u"w");
        if (entry->GetNode1(u"a:prstDash/@val") == u"dash") s.Style = 1;
        c = entry->NodebyName(u"a:solidFill");
      }
    }
  }
  if (c && doc) s.Color = doc->GetColor(c, placeholder, false, false);
  return s;
}

String TDOCXWordShapeNode::SolidFill() const {
  const THtXMLNode* sp = SpPr();
  // An explicit a:noFill wins over the style reference, so this test has to come before the theme
  // lookup. GradientFill starts with the same test.
  if (sp && sp->NodebyName(u"a:noFill")) return {};
  const TDOCXDocument* doc = Document();
  if (!doc) return {};
  const THtXMLNode* src = sp ? sp->NodebyName(u"a:solidFill") : nullptr;
  if (!src) {
    if (const THtXMLNode* ref = NodebyName(Prefix() + u"style/a:fillRef")) {
      const THtXMLNode* e = ThemeStyle(*doc, u"a:fillStyleLst", IntAttr(ref, u"idx") - 1);
      // Theme entries of other kinds give an empty result here. A gradient entry is picked up by
      // GradientFill, which AsHTML asks first.
      if (e && e->Tag() == u"a:solidFill") {
        // The theme entry's placeholder colour is the reference's own.
        return doc->GetColor(e, doc->GetColor(ref, u"", true, false), false, false);
      }
    }
    return {};
  }
  return doc->GetColor(src, u"", false, false);
}

String TDOCXWordShapeNode::GradientFill() const {
  const THtXMLNode* sp = SpPr();
  if (sp && sp->NodebyName(u"a:noFill")) return {};
  const TDOCXDocument* doc = Document();
  if (!doc) return {};
  const THtXMLNode* src = sp ? sp->NodebyName(u"a:gradFill") : nullptr;
  String ph;
  if (!src) {
    const THtXMLNode* ref = NodebyName(Prefix() + u"style/a:fillRef");
    if (!ref) return {};
    ph = doc->GetColor(ref, u"", true, false);
    const THtXMLNode* e = ThemeStyle(*doc, u"a:fillStyleLst", IntAttr(ref, u"idx") - 1);
    if (!e || e->Tag() != u"a:gradFill") return {};
    src = e;
  }
  // The stops are resolved with the reference's colour as placeholder, so one theme gradient takes
  // on the colour of each shape that refers to it. For a gradient on the shape itself ph is empty.
  return GradientToCSS(src, [&](const THtXMLNode* Stop) { return doc->GetColor(Stop, ph, false, false); });
}

// StopColor receives the whole a:gs element and supplies the colour text, which keeps this
// function free of any document or theme. The result is empty for a null fill or one without
// stops.
String GradientToCSS(const THtXMLNode* GradFill,
                     const std::function<String(const THtXMLNode* Stop)>& StopColor) {
  if (!GradFill) return {};
  TFastString out;
  const THtXMLNode* path = GradFill->NodebyName(u"a:path");
  if (path && path->GetAttribute(u"path") == u"circle") {
    out.Add(u"radial-gradient(circle at ");
    if (const THtXMLNode* f = path->NodebyName(u"a:fillToRect"))
      out.Add(f->HasAttribute(u"l") ? int32_t(IntAttr(f, u"l") / 1000) : 50).Add(u"% ")
          .Add(f->HasAttribute(u"t") ? int32_t(IntAttr(f, u"t") / 1000) : 50).Add(u"%,");
    else
      out.Add(u"center,");
  } else {
    out.Add(u"linear-gradient(");
    const THtXMLNode* lin = GradFill->NodebyName(u"a:lin");
    // Without an angle no direction is written, and CSS then runs the gradient from top to bottom.
    if (lin && lin->HasAttribute(u"ang")) {
      const int32_t a = GradientAngle(GradFill);
      if (a == 180)
        out.Add(u"to bottom,");
      else
        out.Add(a).Add(u"deg,");
    }
  }
  bool any = false;
  if (const THtXMLNode* gs = GradFill->NodebyName(u"a:gsLst"))
    for (int32_t i = 0, n = gs->Count(); i < n; ++i) {
      const THtXMLNode* stop = THtXMLNode::Cast(gs->THtNode::GetNode(i));
      if (!stop || stop->Tag() != u"a:gs") continue;
      out.Add(StopColor(stop)).Add(u" ").Add(int32_t(IntAttr(stop, u"pos") / 1000)).Add(u"%,");
      any = true;
    }
  String r = out.AsString();
  if (!any) return {};
  // Each stop ends with a comma, so the last one is dropped before the bracket is closed. The
  // check for stops above must come first, or this would cut into the gradient's opening text.
  r.pop_back();
  return r + u")";
}

TRectF TDOCXWordShapeNode::PaddingRect() const {
  // Each side keeps 5 pixels unless its own inset attribute is present, so a body with only lIns
  // changes the left side alone.
  TRectF p{5, 5, 5, 5};
  const THtXMLNode* b = NodebyName(Prefix() + u"bodyPr");
  if (!b) b = NodebyName(u"wps:bodyPr");
  if (!b) return p;
  if (b->HasAttribute(u"lIns")) p.Left = float(EMUToPixels(b->GetAttribute(u"lIns")));
  if (b->HasAttribute(u"tIns")) p.Top = float(EMUToPixels(b->GetAttribute(u"tIns")));
  if (b->HasAttribute(u"rIns")) p.Right = float(EMUToPixels(b->GetAttribute(u"rIns")));
  if (b->HasAttribute(u"bIns")) p.Bottom = float(EMUToPixels(b->GetAttribute(u"bIns")));
  return p;
}

// The codes are read by AsHTML: 1 becomes vertical-rl, 2 becomes vertical-lr, and 0 writes no
// writing mode.
int32_t TDOCXWordShapeNode::TextDirection() const {
  const String v = GetNode1(u"wps:bodyPr/@vert");
  if (v == u"eaVert" || v == u"vert") return 1;
  if (v == u"vert270") return 2;
  return 0;
}

int32_t TDOCXWordShapeNode::TextRotation() const {
  int32_t v = 0;
  if (!TryStrToInt(GetNode1(u"wps:bodyPr/@rot"), v)) return 0;
  return R(double(v) / 60000);
}

// Looks at the direct parent only. AsHTML places a shape inside such a group absolutely and others
// relatively.
bool TDOCXWordShapeNode::InGroup() const {
  const THtNode* p = THtNode::Parent();
  return p && p->Tag() == u"wpg:wgp";
}

// Shared entry for both ways of using a picture. A null result means there is nothing to draw: no
// document or node, image loading switched off, no current relations, or an id without a target.
// Otherwise Data and Target are filled and the document is returned for its settings.
TDOCXDocument* TDOCXWordShapeNode::FillPicture(const THtXMLNode* Node, std::string& Data, String& Target) const {
  TDOCXDocument* doc = Document();
  if (!doc || !Node || !doc->LoadImages || !doc->CurrentRelations) return nullptr;
  const String id = Node->GetAttribute(u"r:embed");
  if (doc->CurrentRelations->Target(id).empty()) return nullptr;
  doc->RelationData(id, Data, Target);
  return doc;
}

String TDOCXWordShapeNode::ImageFillHTML(const THtXMLNode* Node, int32_t W, int32_t H, StringView Style) const {
  std::string data;
  String target;
  TDOCXDocument* doc = FillPicture(Node, data, target);
  if (!doc) return {};
  String ext;
  if (const size_t dot = target.rfind(u'.'); dot != String::npos) ext = AsciiUpper(target.substr(dot + 1));
  // A shape without a size takes the page's, so vector images always get a rectangle to be drawn
  // into.
  if (W == 0) W = R(doc->PageWidth);
  if (H == 0) H = R(doc->PageHeight);
  if (ext == u"EMF" || ext == u"WMF")
    return THtEMFImage::EMFtoSVG(std::string_view(data), TRect{0, 0, W, H}, u"position: absolute;" + String(Style),
                                 !doc->LoadImages);
  TFastString out;
  // Must be called while the style attribute of the img is still open. Opacity is added as its
  // last declaration, then each branch begins with the quote that closes style, and leaves src
  // open for the caller to close.
  const auto source = [&] {
    if (const THtXMLNode* a = Node->NodebyName(u"a:alphaModFix"); a && a->HasAttribute(u"amt"))
      out.Add(u"opacity:").Add(FloatToStrDigits(std::clamp(double(IntAttr(a, u"amt")) / 100000.0, 0.0, 1.0), 2))
          .Add(u";");
    if (const String shared = doc->SharedPictureClass(target, PictureMediaType(target));
        !shared.empty())
      out.Add(u"\" class=\"")
          .Add(shared)
          .Add(u"\" src=\"")
          .Add(TDOCXDocument::kSharedPictureSource);
    else if (doc->EmbedImages)
      out.Add(u"\" src=\"data:").Add(PictureMediaType(target)).Add(u";base64,")
          .Add(BytesToBase64NoWrap(std::string_view(data)));
    else
      out.Add(u"\" loading=\"lazy\" src=\"").Add(HTMLEncodeAttr(doc->ImagePrefix)).Add(HTMLEncodeAttr(target));
  };
  TRectF crop;
  if (BlipCropRect(THtXMLNode::Cast(Node->Parent()), crop)) {
    const double l = crop.Left, t = crop.Top, r = crop.Right, b = crop.Bottom;
    double cl = 0, cr = 0, ct = 0, cb = 0;
    // The box has the shape's size and hides what the shifted image shows outside it. The image
    // inside is moved left and up by the cropped margins.
    out.Add(u"<div style=\"position:absolute;max-width:100%;max-height:100%;overflow:hidden;");
    if (W != 0) {
      out.Add(u"width:").Add(W).Add(u"px;");
      cl = l * W / 100;
      cr = r * W / 100;
    }
    if (H != 0) {
      out.Add(u"height:").Add(H).Add(u"px;");
      ct = t * H / 100;
      cb = b * H / 100;
    }
    out.Add(u"\"><img style=\"position:relative;left:").Add(-cl, 2, true).Add(u"px;top:").Add(-ct, 2, true).Add(u"px;");
    if (W != 0 && H != 0)
      out.Add(u"width:").Add(W + cl + cr, 2, true).Add(u"px;height:").Add(H + ct + cb, 2, true).Add(u"px;");
    else
      out.Add(u"width:100%;height:100%;");
    source();
    out.Add(u"\"/></div>");
  } else {
    out.Add(u"<img style=\"position:absolute;max-width:100%;max-height:100%;");
    if (W != 0) out.Add(u"width:").Add(W).Add(u"px;");
    if (H != 0) out.Add(u"height:").Add(H).Add(u"px;");
    source();
    out.Add(u"\"/>");
  }
  return out.AsString();
}

// Sides come out in percent: an attribute of 12500 gives 12.5, and a side not given is 0. When
// there is no a:srcRect, or it has no attributes, the result is false and Rect is left untouched.
bool BlipCropRect(const THtXMLNode* BlipFill, TRectF& Rect) {
  const THtXMLNode* src = BlipFill ? BlipFill->NodebyName(u"a:srcRect") : nullptr;
  if (!src || !src->Attributes() || src->Attributes()->Count() == 0) return false;
  Rect = TRectF{float(double(IntAttr(src, u"l")) / 1000), float(double(IntAttr(src, u"t")) / 1000),
                float(double(IntAttr(src, u"r")) / 1000), float(double(IntAttr(src, u"b")) / 1000)};
  return true;
}

String TDOCXWordShapeNode::PictureFill(const THtXMLNode* Node) const {
  std::string data;
  String target;
  TDOCXDocument* doc = FillPicture(Node, data, target);
  if (!doc) return {};
  const String lower = AsciiLower(target);
  // Metafiles give no fill here; only ImageFillHTML converts them, to SVG.
  if (target.empty() || StrEndsWith(lower, u".emf") || StrEndsWith(lower, u".wmf")) return {};
  if (doc->EmbedImages)
    return data.empty() ? String()
                        : u"data:" + PictureMediaType(target) + u";base64," +
                              BytesToBase64NoWrap(std::string_view(data));
  const String link = doc->ImagePrefix + target;
  // Links are returned only in a form that starts with a dot. A prefix of img/ and a target of
  // a.png give ./img/a.png, while a link with a colon or a leading slash gives an empty string.
  if (StrStartsWith(link, u".")) return link;
  if (link.find(u':') == String::npos && !StrStartsWith(link, u"/")) return u"./" + link;
  return {};
}

void TDOCXWordShapeNode::AsHTML(TFastString& AOut) {
  TDOCXDocument* doc = Document();
  const TRectF r = ShapeRect();
  int32_t x = R(r.Left), y = R(r.Top);
  const int32_t w = R(r.Right - r.Left), h = R(r.Bottom - r.Top);
  const THtStroke stroke = BorderStyle();
  THtXMLNode* custom = CustomGeometry();
  if (custom) {
    // Custom geometry is moved left and up by half the outline width. With a width of 3 the shift
    // is R(1.5) = 2 pixels, and with a width of 1 it is R(0.5) = 0.
    x -= R(stroke.Width / 2);
    y -= R(stroke.Width / 2);
  }
  AOut.Add(u"<div class=\"shape\" style=\"position:").Add(InGroup() ? u"absolute;" : u"relative;");
  AOut.Add(u"text-align:left;left:").Add(x).Add(u"px;top:").Add(y).Add(u"px;");
  // A shape with only one dimension, such as a horizontal line, gets no size at all in its style.
  if (w != 0 && h != 0) AOut.Add(u"width: ").Add(w).Add(u"px; height:").Add(h).Add(u"px;");
  const TRectF p = PaddingRect();
  AOut.Add(u"padding:").Add(R(p.Top)).Add(u"px ").Add(R(p.Right)).Add(u"px ").Add(R(p.Bottom)).Add(u"px ")
      .Add(R(p.Left)).Add(u"px;");
  THtMatrixData m;
  // The flips are written straight into the matrix before the rotation is applied, and the flags
  // are then recomputed because the test below reads them. An identity matrix writes no transform.
  if (FlipVertical()) m.m22() = -1;
  if (FlipHorizontal()) m.m11() = -1;
  if (const int32_t rot = Rotation(); rot != 0) m.Rotate(float(rot));
  m.UpdateFlags();
  if (m.Flags != THtMatrixFlag::mfIdentity) AOut.Add(u"transform:").Add(m.AsString(true)).Add(u";");
  AOut.Add(u"font-weight:normal;font-style:normal;text-decoration:none;");
  const int32_t dir = TextDirection();
  if (dir == 1) AOut.Add(u"writing-mode:vertical-rl;");
  if (dir == 2) AOut.Add(u"writing-mode:vertical-lr;");
  String fill = GradientFill();
  if (fill.empty()) fill = SolidFill();
  // A picture fill of a geometry drawn as SVG fills its path, cropped as its
  // a:srcRect says (rectangles and ellipses take their picture as an img below).
  String pathFill = fill;
  TRectF crop;
  if (const THtXMLNode* blip = ImageFill(); fill.empty() && blip) {
    pathFill = PictureFill(blip);
    if (!pathFill.empty()) BlipCropRect(THtXMLNode::Cast(blip->Parent()), crop);
  }
  // The children are rendered into their own buffer because the branches place the text
  // differently: the geometry evaluator takes it as an argument, the others append it. The style
  // attribute of the div is still open here, and each branch closes it.
  TFastString text;
  ChildrenHTML(text);
  const String t = text.AsString();
  const String preset = PresetGeometry();
  int32_t dummy = 0;
  // Without a document the counter is bound to a local zero, so the drawing calls below need no
  // special case.
  int32_t& counter = doc ? doc->ImageCounter : dummy;
  const String strokeWidth = FloatToStrDigits(stroke.Width, 1) + u"px";
  if (custom) {
    AOut.Add(u"\">");
    TOOShape shape(custom->Code(), u"a:");
    AOut.Add(shape.AsSVG(TRectF{0, 0, float(w), float(h)}, pathFill, stroke.IsEmpty() ? String() : stroke.Color,
                         strokeWidth, counter, crop, u"", t, stroke.Style));
    AOut.Add(u"</div>\r\n");
  } else if (preset == u"ellipse" || preset == u"rect") {
    if (!fill.empty()) AOut.Add(u"background:").Add(HTMLEncodeAttr(fill)).Add(u";");
    if (!stroke.IsEmpty()) AOut.Add(u"border:").Add(HTMLEncodeAttr(stroke.AsCSS())).Add(u";");
    // The rounded border alone would not clip the content, so the overflow rule cuts a picture to
    // the ellipse.
    if (preset == u"ellipse") AOut.Add(u"border-radius:50%;overflow:hidden;");
    AOut.Add(u"\">");
    if (const THtXMLNode* img = ImageFill()) AOut.Add(ImageFillHTML(img, w, h, u""));
    AOut.Add(t).Add(u"</div>\r\n");
  } else if (preset == u"line") {
    AOut.Add(u"\"><svg style=\"position:absolute\"><path ").Add(stroke.AsSVG()).Add(u" d=\"M0 0 l ").Add(w).Add(u" ")
        .Add(h).Add(u"\"/></svg>").Add(t).Add(u"</div>\r\n");
  } else if (!preset.empty()) {
    AOut.Add(u"\">");
    if (const THtXMLNode* def = TOOShapeLibrary::GetShapeLibrary().FindShape(preset)) {
      TOOShape shape(def->Code(), u"");
      // The library definition holds the general form of the preset, and the shape's own a:avLst
      // supplies its adjustments, so it is set before the drawing call.
      shape.AdjustValues = NodebyName(Prefix() + u"spPr/a:prstGeom/a:avLst");
      AOut.Add(shape.AsSVG(TRectF{0, 0, float(w), float(h)}, pathFill, stroke.IsEmpty() ? String() : stroke.Color,
                           strokeWidth, counter, crop, u"", t, stroke.Style));
      AOut.Add(u"</div>\r\n");
    } else {
      // A preset the library does not know still keeps its text, position and size, just without
      // an outline or fill.
      AOut.Add(t).Add(u"</div>\r\n");
    }
  } else {
    AOut.Add(u"\">\r\n").Add(t).Add(u"</div>\r\n");
  }
}

}  // namespace ht
