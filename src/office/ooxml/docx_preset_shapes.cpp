// The DrawingML geometry evaluator and the preset shape library.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/base/fast_string.h"
#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "core/io/zip.h"
#include "core/values/number_text.h"
#include "office/ooxml/oo_shape.h"

namespace ht {

namespace {

#include "preset_shapes_data.inc"

constexpr double kPi = 3.14159265358979323846;

// 60000ths of a degree to radians.
double ToRad(double a) {
  // DrawingML angles come in 60000ths of a degree, so 5400000 is 90 degrees and gives pi / 2.
  return a / 60000.0 * kPi / 180.0;
}

String Num(double v) {
  // NaN and infinity have no SVG number form, and one of them in path data would stop the path
  // from being drawn there; they are written as 0.
  if (!std::isfinite(v)) v = 0;
  return FloatToStrDigits(v, 2);
}

// Tells a literal from a guide name. Some built-in names start with a digit, such as "3cd4", so
// every character after an optional sign must be a digit or a dot; a lone sign is not a number.
bool IsNumber(StringView t) {
  if (t.empty()) return false;
  size_t i = (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i)
    if (!((t[i] >= u'0' && t[i] <= u'9') || t[i] == u'.')) return false;
  return true;
}

// Splits at spaces alone; runs of spaces count as one separator, so no token is empty.
std::vector<String> Tokens(StringView s) {
  std::vector<String> r;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == u' ') ++i;
    const size_t b = i;
    while (i < s.size() && s[i] != u' ') ++i;
    if (i > b) r.emplace_back(s.substr(b, i - b));
  }
  return r;
}

// Drops the namespace prefix, so that "a:gd" and "gd" compare equal whichever prefix the
// definition uses.
String Local(StringView Tag) {
  const size_t c = Tag.find(u':');
  return String(c == StringView::npos ? Tag : Tag.substr(c + 1));
}

// A CSS gradient ("linear-gradient(90deg,#ff0000 0%,#0000ff 100%)" or
// "radial-gradient(circle at center,...)") as an SVG gradient element with Id.
String CSSGradientToSVG(StringView Fill, StringView Id) {
  const bool radial = StrStartsWith(Fill, u"radial-gradient(");
  const size_t open = Fill.find(u'(');
  // The text must end with the bracket that closes the gradient. Anything else gives an empty
  // result, which AsSVG turns into a shape without fill.
  if (open == StringView::npos || Fill.empty() || Fill.back() != u')') return {};
  StringView body = Fill.substr(open + 1, Fill.size() - open - 2);
  std::vector<String> parts;
  {
    // Splits at top-level commas only. The depth count keeps a colour such as rgb(255,0,0) in one
    // part instead of breaking it into three.
    size_t depth = 0, b = 0;
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] == u'(') ++depth;
      if (body[i] == u')' && depth) --depth;
      if (body[i] == u',' && depth == 0) {
        parts.emplace_back(Trim(body.substr(b, i - b)));
        b = i + 1;
      }
    }
    parts.emplace_back(Trim(body.substr(b)));
  }
  double angle = 180;  // CSS: to bottom
  // Index of the first colour stop. It becomes 1 when parts[0] is a direction; a linear gradient
  // may lack one, and then parts[0] is already a stop and the angle stays 180.
  size_t first = 0;
  if (!parts.empty() && !radial) {
    if (parts[0] == u"to bottom") {
      first = 1;
    } else if (StrEndsWith(parts[0], u"deg")) {
      angle = iStrToFloat(parts[0].substr(0, parts[0].size() - 3));
      first = 1;
    }
  } else if (radial && !parts.empty()) {
    first = 1;
  }
  TFastString out;
  if (radial) {
    out.Add(u"<radialGradient id=\"").Add(Id).Add(u"\">");
  } else {
    // CSS angles run clockwise from "to top"; the vector through the unit square.
    const double a = angle * kPi / 180;
    // The line runs through the centre (0.5, 0.5), half of it to each side. For 90deg, dx is 0.5
    // and dy is 0, so it goes from (0, 0.5) to (1, 0.5), left to right. The cosine is negated
    // because SVG's y axis points down.
    const double dx = std::sin(a) / 2, dy = -std::cos(a) / 2;
    out.Add(u"<linearGradient id=\"").Add(Id).Add(u"\" x1=\"").Add(Num(0.5 - dx)).Add(u"\" y1=\"").Add(Num(0.5 - dy))
        .Add(u"\" x2=\"").Add(Num(0.5 + dx)).Add(u"\" y2=\"").Add(Num(0.5 + dy)).Add(u"\">");
  }
  for (size_t i = first; i < parts.size(); ++i) {
    // The position follows the last space: "#ff0000 40%" gives colour "#ff0000" and offset "40%".
    // A stop with no space is taken as a colour at 0%.
    const size_t sp = parts[i].rfind(u' ');
    const String color = sp == String::npos ? parts[i] : parts[i].substr(0, sp);
    const String pos = sp == String::npos ? String(u"0%") : parts[i].substr(sp + 1);
    out.Add(u"<stop offset=\"").Add(HTMLEncodeAttr(pos)).Add(u"\" stop-color=\"").Add(HTMLEncodeAttr(color)).Add(u"\"/>");
  }
  out.Add(radial ? u"</radialGradient>" : u"</linearGradient>");
  return out.AsString();
}

}  // namespace

// --- the evaluator

TOOShape::TOOShape(StringView Text, StringView Prefix) : prefix_(Prefix) {
  def_ = std::make_unique<THtXMLNode>();
  try {
    def_->LoadFromString(String(Text));
  } catch (const std::exception&) {
    // Starts again with an empty node, so def_ is never null and holds nothing of a failed load.
    // Such a shape has no paths, but AsSVG still writes its box and inner HTML.
    def_ = std::make_unique<THtXMLNode>();
  }
}

TOOShape::~TOOShape() = default;

const THtXMLNode* TOOShape::Child(const THtXMLNode* N, StringView LocalName) const {
  if (!N) return nullptr;
  // The prefix is joined to the name as it stands, so it must carry its own colon when the tags
  // have one.
  return N->NodebyName(prefix_ + String(LocalName));
}

// Value of a literal or of a guide. Names are looked up in vars_, which Evaluate fills for one
// size, so Evaluate must have run first. An unknown name, or a guide defined further on, counts as
// 0.
double TOOShape::Arg(StringView Token) const {
  if (IsNumber(Token)) return iStrToFloat(Token);
  const auto it = vars_.find(String(Token));
  return it == vars_.end() ? 0 : it->second;
}

// Rebuilds vars_ for a W by H shape: first the built-in names, then the guides in list order. Each
// formula sees just the values set before it, so the order of the steps matters.
void TOOShape::Evaluate(double W, double H) {
  vars_.clear();
  const double ss = std::min(W, H), ls = std::max(W, H);
  const std::pair<const char16_t*, double> builtins[] = {
      {u"w", W}, {u"h", H}, {u"l", 0}, {u"t", 0}, {u"r", W}, {u"b", H}, {u"hc", W / 2}, {u"vc", H / 2},
      {u"ss", ss}, {u"ls", ls}, {u"cd2", 10800000}, {u"cd4", 5400000}, {u"cd8", 2700000}, {u"3cd4", 16200000},
      {u"3cd8", 8100000}, {u"5cd8", 13500000}, {u"7cd8", 18900000}, {u"wd2", W / 2}, {u"wd3", W / 3},
      {u"wd4", W / 4}, {u"wd5", W / 5}, {u"wd6", W / 6}, {u"wd8", W / 8}, {u"wd10", W / 10}, {u"wd12", W / 12},
      {u"wd32", W / 32}, {u"hd2", H / 2}, {u"hd3", H / 3}, {u"hd4", H / 4}, {u"hd5", H / 5}, {u"hd6", H / 6},
      {u"hd8", H / 8}, {u"hd10", H / 10}, {u"hd12", H / 12}, {u"hd32", H / 32}, {u"ssd2", ss / 2},
      {u"ssd4", ss / 4}, {u"ssd6", ss / 6}, {u"ssd8", ss / 8}, {u"ssd16", ss / 16}, {u"ssd32", ss / 32}};
  for (const auto& [n, v] : builtins) vars_[n] = v;
  // One budget covers all three lists, which bounds the work for a huge definition. Guides beyond
  // it are not computed and read as 0 unless the name was set earlier.
  int32_t budget = kMaxGuides;
  const auto run = [&](const THtXMLNode* list) {
    if (!list) return;
    for (int32_t i = 0, n = list->Count(); i < n && budget > 0; ++i) {
      const THtNode* gd = list->THtNode::GetNode(i);
      if (Local(gd->Tag()) != u"gd") continue;
      --budget;
      const std::vector<String> t = Tokens(gd->GetAttribute(u"fmla"));
      // A guide with a blank formula is not stored, so its name keeps any earlier value.
      if (t.empty()) continue;
      // Missing operands count as 0, as does a division by zero, so a malformed formula still
      // yields a number.
      const auto a = [&](size_t k) { return k < t.size() ? Arg(t[k]) : 0.0; };
      const auto div = [](double x, double y) { return y == 0 ? 0.0 : x / y; };
      const String& op = t[0];
      double v = 0;
      if (op == u"val") v = a(1);
      else if (op == u"*/") v = div(a(1) * a(2), a(3));
      else if (op == u"+-") v = a(1) + a(2) - a(3);
      else if (op == u"+/") v = div(a(1) + a(2), a(3));
      else if (op == u"?:") v = a(1) > 0 ? a(2) : a(3);
      else if (op == u"abs") v = std::fabs(a(1));
      else if (op == u"at2") v = std::atan2(a(2), a(1)) * 180 / kPi * 60000;
      else if (op == u"cat2") v = a(1) * std::cos(std::atan2(a(3), a(2)));
      else if (op == u"sat2") v = a(1) * std::sin(std::atan2(a(3), a(2)));
      else if (op == u"cos") v = a(1) * std::cos(ToRad(a(2)));
      else if (op == u"sin") v = a(1) * std::sin(ToRad(a(2)));
      else if (op == u"tan") v = a(1) * std::tan(ToRad(a(2)));
      else if (op == u"max") v = std::max(a(1), a(2));
      else if (op == u"min") v = std::min(a(1), a(2));
      else if (op == u"mod") v = std::sqrt(a(1) * a(1) + a(2) * a(2) + a(3) * a(3));
      else if (op == u"pin") v = a(2) < a(1) ? a(1) : a(2) > a(3) ? a(3) : a(2);
      else if (op == u"sqrt") v = a(1) > 0 ? std::sqrt(a(1)) : 0;
      if (!std::isfinite(v)) v = 0;
      // A repeated name overwrites the earlier value; this is how an adjust value replaces its
      // default.
      vars_[gd->GetAttribute(u"name")] = v;
    }
  };
  // The defaults come first, then the shape's own adjust values over them, and last the guides
  // computed from both. Running AdjustValues after gdLst would leave those guides built on the
  // defaults.
  run(Child(def_.get(), u"avLst"));
  run(AdjustValues);
  run(Child(def_.get(), u"gdLst"));
}

// Evaluates the whole definition again on every call and leaves vars_ set for this size.
double TOOShape::Guide(StringView Name, double W, double H) {
  Evaluate(W, H);
  return Arg(Name);
}

// Writes the shape as one svg element: the fill becomes a colour or a reference into defs, each
// path of pathLst becomes a path element, and InnerHTML goes into a foreignObject over the text
// rectangle. ImageCounter is raised for each gradient or picture fill and must be carried from
// call to call, or ids would repeat within a page.
String TOOShape::AsSVG(const TRectF& Rect, StringView Fill, StringView StrokeColor, StringView StrokeWidth,
                       int32_t& ImageCounter, const TRectF& Crop, StringView Style, StringView InnerHTML,
                       uint8_t StrokeStyle) {
  // A rectangle with swapped edges counts as having zero size, which keeps negative lengths out of
  // the SVG.
  const double W = std::max(0.0f, Rect.Right - Rect.Left), H = std::max(0.0f, Rect.Bottom - Rect.Top);
  Evaluate(W, H);
  TFastString defs, body;
  String fill = String(Fill);
  String fillRef;
  if (StrStartsWith(fill, u"linear-gradient(") || StrStartsWith(fill, u"radial-gradient(")) {
    const String id = u"grad" + IntToStr(++ImageCounter);
    const String g = CSSGradientToSVG(fill, id);
    if (!g.empty()) {
      defs.Add(g);
      fillRef = u"url(#" + id + u")";
    }
  } else if (StrStartsWith(fill, u"<")) {
    // A gradient element: its id names it.
    const String id = u"grad" + IntToStr(++ImageCounter);
    defs.Add(fill);
    fillRef = u"url(#" + id + u")";
  } else if (StrStartsWith(fill, u"data:") || StrStartsWith(fill, u".")) {
    const String id = u"img" + IntToStr(++ImageCounter);
    // The crop cuts percentages of the picture's width and height away at each side:
    // the rest is stretched over the shape, so the whole picture is larger by the cut
    // and starts before the shape's left and top edges.
    // A crop that leaves nothing of a side is not applied to it.
    const auto cut = [](double Size, double Cut1, double Cut2, double& Full, double& Offset) {
      // With W = 200 and 25 cut at both left and right, rest is 50, the full picture is 400 wide
      // and starts at -100, so its middle half covers the shape.
      const double rest = 100 - Cut1 - Cut2;
      Full = rest > 1e-6 ? Size * 100 / rest : Size;
      Offset = rest > 1e-6 ? -Cut1 * Full / 100 : 0;
    };
    double fw, fh, ix, iy;
    cut(W, Crop.Left, Crop.Right, fw, ix);
    cut(H, Crop.Top, Crop.Bottom, fh, iy);
    // The pattern tile has the shape's size in user units, so one tile covers the shape's box and
    // the cropped parts of the picture fall outside it.
    defs.Add(u"<pattern id=\"").Add(id).Add(u"\" patternUnits=\"userSpaceOnUse\" width=\"").Add(Num(W))
        .Add(u"\" height=\"").Add(Num(H)).Add(u"\"><image href=\"").Add(HTMLEncodeAttr(fill)).Add(u"\"");
    if (ix != 0 || iy != 0) defs.Add(u" x=\"").Add(Num(ix)).Add(u"\" y=\"").Add(Num(iy)).Add(u"\"");
    defs.Add(u" width=\"").Add(Num(fw)).Add(u"\" height=\"").Add(Num(fh)).Add(u"\" preserveAspectRatio=\"none\"/></pattern>");
    fillRef = u"url(#" + id + u")";
  } else if (!fill.empty()) {
    fillRef = HTMLEncodeAttr(fill);
  }
  String strokeAttr;
  if (!StrokeColor.empty()) {
    // Without a stroke colour strokeAttr stays empty, and the paths below then get no stroke,
    // whatever the width or style.
    strokeAttr = u" stroke=\"" + HTMLEncodeAttr(StrokeColor) + u"\" stroke-width=\"" + HTMLEncodeAttr(StrokeWidth) + u"\"";
    switch (StrokeStyle) {
      case 1: strokeAttr += u" stroke-dasharray=\"8\""; break;
      case 2: strokeAttr += u" stroke-dasharray=\"1\""; break;
      case 3: strokeAttr += u" stroke-dasharray=\"8,1,1,1\""; break;
      case 4: strokeAttr += u" stroke-dasharray=\"8,1,1,1,1,1\""; break;
      default: break;
    }
  }
  // Shared by all paths of the shape. Each child of a path uses up one, including those that draw
  // nothing.
  int32_t commands = kMaxPathCommands;
  if (const THtXMLNode* list = Child(def_.get(), u"pathLst")) {
    for (int32_t i = 0, n = list->Count(); i < n && commands > 0; ++i) {
      const THtXMLNode* path = THtXMLNode::Cast(list->THtNode::GetNode(i));
      if (!path || Local(path->Tag()) != u"path") continue;
      const double pw = iStrToFloat(path->GetAttribute(u"w")), ph = iStrToFloat(path->GetAttribute(u"h"));
      // A path may have its own coordinate space. With w = 21600 in a shape 200 wide, x = 10800
      // lands at 100. Without a positive w or h the coordinates are already in the shape's units
      // and the scale is 1.
      const double sx = pw > 0 ? W / pw : 1, sy = ph > 0 ? H / ph : 1;
      const auto X = [&](const THtNode* pt) { return Arg(pt->GetAttribute(u"x")) * sx; };
      const auto Y = [&](const THtNode* pt) { return Arg(pt->GetAttribute(u"y")) * sy; };
      TFastString d;
      // The current point, after scaling. An arcTo names no start point, so each drawing command
      // must leave its end point here.
      double cx = 0, cy = 0;
      for (int32_t j = 0, m = path->Count(); j < m && commands > 0; ++j, --commands) {
        const THtXMLNode* c = THtXMLNode::Cast(path->THtNode::GetNode(j));
        if (!c) continue;
        const String cmd = Local(c->Tag());
        std::vector<const THtNode*> pts;
        for (int32_t k = 0; k < c->Count(); ++k)
          if (Local(c->THtNode::GetNode(k)->Tag()) == u"pt") pts.push_back(c->THtNode::GetNode(k));
        // A command with fewer points than it needs is skipped and leaves the current point where
        // it was.
        if (cmd == u"moveTo" && !pts.empty()) {
          cx = X(pts[0]);
          cy = Y(pts[0]);
          d.Add(u"M").Add(Num(cx)).Add(u" ").Add(Num(cy)).Add(u" ");
        } else if (cmd == u"lnTo" && !pts.empty()) {
          cx = X(pts[0]);
          cy = Y(pts[0]);
          d.Add(u"L").Add(Num(cx)).Add(u" ").Add(Num(cy)).Add(u" ");
        } else if (cmd == u"quadBezTo" && pts.size() >= 2) {
          // The last point is the end of the curve and the ones before it are control points; the
          // cubic form below follows the same rule.
          cx = X(pts[1]);
          cy = Y(pts[1]);
          d.Add(u"Q").Add(Num(X(pts[0]))).Add(u" ").Add(Num(Y(pts[0]))).Add(u" ").Add(Num(cx)).Add(u" ").Add(Num(cy))
              .Add(u" ");
        } else if (cmd == u"cubicBezTo" && pts.size() >= 3) {
          cx = X(pts[2]);
          cy = Y(pts[2]);
          d.Add(u"C");
          for (int k = 0; k < 2; ++k) d.Add(Num(X(pts[size_t(k)]))).Add(u" ").Add(Num(Y(pts[size_t(k)]))).Add(u" ");
          d.Add(Num(cx)).Add(u" ").Add(Num(cy)).Add(u" ");
        } else if (cmd == u"arcTo") {
          const double wr = Arg(c->GetAttribute(u"wR")) * sx, hr = Arg(c->GetAttribute(u"hR")) * sy;
          const double st = ToRad(Arg(c->GetAttribute(u"stAng"))), sw = ToRad(Arg(c->GetAttribute(u"swAng")));
          if (wr <= 0 || hr <= 0) continue;
          // The angles are visual; the ellipse point comes from the parametric angle.
          const auto param = [&](double a) { return std::atan2(wr * std::sin(a), hr * std::cos(a)); };
          const double ts = param(st);
          // The arc starts at the current point, so the centre is found by stepping back from it
          // along the start angle. With wr = 100, hr = 50 and a visual angle of 45 degrees, param
          // gives about 63.4 degrees, and the ellipse point lies at equal x and y distances from
          // the centre, which is 45 degrees as seen.
          const double ox = cx - wr * std::cos(ts), oy = cy - hr * std::sin(ts);
          const auto arc = [&](double from, double sweep) {
            const double te = param(from + sweep);
            const double ex = ox + wr * std::cos(te), ey = oy + hr * std::sin(te);
            // The flags after the zero rotation are large-arc, set for more than half a turn, and
            // sweep, set for a positive angle, which runs clockwise because y points down.
            d.Add(u"A").Add(Num(wr)).Add(u" ").Add(Num(hr)).Add(u" 0 ").Add(std::fabs(sweep) > kPi ? u"1 " : u"0 ")
                .Add(sweep > 0 ? u"1 " : u"0 ").Add(Num(ex)).Add(u" ").Add(Num(ey)).Add(u" ");
            cx = ex;
            cy = ey;
          };
          // SVG draws nothing for an arc ending where it starts: full turns in halves.
          if (std::fabs(sw) >= 2 * kPi - 1e-9) {
            arc(st, sw / 2);
            // Goes on from the point the first half left in cx and cy, so the two calls must keep
            // this order.
            arc(st + sw / 2, sw / 2);
          } else if (sw != 0) {
            arc(st, sw);
          }
        } else if (cmd == u"close") {
          d.Add(u"Z ");
        }
      }
      String dt = d.AsString();
      if (dt.empty()) continue;
      // Every command ends with a space, so this removes just the last separator.
      dt.pop_back();
      // A path can opt out of the fill or the stroke by itself, for instance a detail line drawn
      // over a filled outline. Other values of its fill attribute use the shape's fill unchanged.
      const bool noFill = path->GetAttribute(u"fill") == u"none" || fillRef.empty();
      const bool noStroke = path->GetAttribute(u"stroke") == u"false" || strokeAttr.empty();
      body.Add(u"<path d=\"").Add(dt).Add(u"\" fill=\"").Add(noFill ? String(u"none") : fillRef).Add(u"\"");
      if (!noStroke) body.Add(strokeAttr);
      body.Add(u"/>");
    }
  }
  // The text rectangle.
  double tl = 0, tt = 0, tr = W, tb = H;
  // The rectangle's edges are guides in the shape's own units, so the scale of a path does not
  // apply. Without a rect element the text gets the whole shape.
  if (const THtXMLNode* rc = Child(def_.get(), u"rect")) {
    tl = Arg(rc->GetAttribute(u"l"));
    tt = Arg(rc->GetAttribute(u"t"));
    tr = Arg(rc->GetAttribute(u"r"));
    tb = Arg(rc->GetAttribute(u"b"));
  }
  TFastString out;
  out.Add(u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"").Add(Num(W)).Add(u"\" height=\"").Add(Num(H))
      .Add(u"\" viewBox=\"0 0 ").Add(Num(W)).Add(u" ").Add(Num(H)).Add(u"\" style=\"position:absolute;left:0px;top:0px;overflow:visible;")
      .Add(HTMLEncodeAttr(Style)).Add(u"\">");
  if (defs.TotalLength() > 0) out.Add(u"<defs>").Add(defs.AsString()).Add(u"</defs>");
  out.Add(body.AsString());
  // Guides may cross in a small shape, putting the right edge before the left one; the size is
  // then 0, not negative.
  out.Add(u"<foreignObject x=\"").Add(Num(tl)).Add(u"\" y=\"").Add(Num(tt)).Add(u"\" width=\"").Add(Num(std::max(0.0, tr - tl)))
      .Add(u"\" height=\"").Add(Num(std::max(0.0, tb - tt))).Add(u"\">");
  // InnerHTML is inserted as finished markup, without encoding. When it is empty, a centring box
  // of full size stands in its place.
  if (InnerHTML.empty())
    out.Add(u"<div xmlns=\"http://www.w3.org/1999/xhtml\" style=\"display:flex;align-items:center;justify-content:center;"
            u"width:100%;height:100%;\"></div>");
  else
    out.Add(u"<div xmlns=\"http://www.w3.org/1999/xhtml\">").Add(InnerHTML).Add(u"</div>");
  out.Add(u"</foreignObject></svg>");
  return out.AsString();
}

// --- the library

TOOShapeLibrary::TOOShapeLibrary() {
  // The buffer has to hold the whole unpacked text: zlib reports an error when the output does not
  // fit, and the constructor then throws.
  std::string text(kPresetShapeDefinitionsSize, '\0');
  uLongf size = uLongf(text.size());
  if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size, kPresetShapeDefinitions,
                 uLong(sizeof(kPresetShapeDefinitions))) != Z_OK)
    throw EZDecompressionError(u"The preset shape definitions are damaged");
  // zlib has set size to the number of bytes it wrote; the rest of the buffer must not reach the
  // parser.
  text.resize(size);
  Definitions = std::make_unique<THtXMLNode>();
  Definitions->LoadFromBytes(text, THtmlEncoding::heUTF8);
}

TOOShapeLibrary& TOOShapeLibrary::GetShapeLibrary() {
  // Created once, under the once-flag; never changed afterwards.
  static std::once_flag once;
  static std::unique_ptr<TOOShapeLibrary> instance;
  // If the constructor throws, the once-flag stays unset, so the exception reaches the caller and
  // the next call tries again.
  std::call_once(once, [] { instance.reset(new TOOShapeLibrary()); });
  return *instance;
}

// Finds a definition by its tag; an empty name or one with a slash gives null. The node belongs to
// the library, so callers must not free it.
const THtXMLNode* TOOShapeLibrary::FindShape(StringView NodeName) const {
  if (!Definitions || NodeName.empty() || NodeName.find(u'/') != StringView::npos) return nullptr;
  return Definitions->NodebyName(NodeName);
}

int32_t TOOShapeLibrary::Count() const {
  return Definitions ? Definitions->Count() : 0;
}

std::vector<String> TOOShapeLibrary::Names() const {
  std::vector<String> r;
  if (!Definitions) return r;
  for (int32_t i = 0, n = Definitions->Count(); i < n; ++i) {
    const THtNode* c = Definitions->THtNode::GetNode(i);
    // Nodes without a tag are left out, so the list can be shorter than Count, which counts every
    // child.
    if (!c->Tag().empty()) r.push_back(c->Tag());
  }
  return r;
}

}  // namespace ht
