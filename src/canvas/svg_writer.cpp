/*
 * Builds SVG text by appending to a buffer: numbers, path commands, and whole elements made from
 * both. Numbers are formatted by FormatNum, which drops needless zeros to keep the markup short.
 * Path commands go through Com, which leaves out a letter that FLastCommand shows to be implied,
 * while s() resets that memory whenever other text is written. The appending methods return the
 * writer so that calls can be chained; the style helpers at the end return strings and leave the
 * buffer alone.
 */
#include "canvas/svg_writer.h"

#include <cmath>

#include "canvas/path.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/xml_json/xml_writer.h"

namespace ht {

namespace {

// Indexed by the number of decimals, so the table and the clamp to 0..8 in FormatNum have to
// change together.
constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
// Beyond this a scaled value no longer fits the integer arithmetic: such values
// are written clamped.
constexpr double kLimit = 9.0e15;

// Writes N(d) of v into buf (at least 32 characters); returns the length.
int FormatNum(double v, int d, Char* buf) {
  // NaN and infinity have no spelling in SVG numbers, so they become 0.
  if (!std::isfinite(v)) {
    buf[0] = u'0';
    return 1;
  }
  if (d < 0) d = 0;
  if (d > 8) d = 8;
  const double scale = kPow10[d];
  // The bound shrinks with the scale, so v * scale stays within kLimit: with two decimals v is
  // held to 9e13.
  if (v > kLimit / scale) v = kLimit / scale;
  if (v < -kLimit / scale) v = -kLimit / scale;
  const double r = std::nearbyint(v);
  int64_t digits;  // the magnitude to write, as an integer
  int decimals;
  bool neg;
  // The value is whole at this precision. With d = 2, 2.996 is 0.004 from 3, and 0.004 * 100 = 0.4
  // is below 0.5, so "3" is written.
  if (std::fabs(v - r) * scale < 0.5) {
    neg = r < 0;
    digits = int64_t(std::fabs(r));
    decimals = 0;
  } else {
    const double q = std::nearbyint(v * scale);
    neg = q < 0;
    digits = int64_t(std::fabs(q));
    decimals = d;
    // Drops trailing zeros: 1.5 with d = 2 gives 150, then 15 with one decimal. A magnitude of 0
    // loses its decimals too and ends as a plain "0".
    while (decimals > 0 && digits % 10 == 0) {
      digits /= 10;
      --decimals;
    }
  }
  Char tmp[32];
  int n = 0;
  // The digits come out lowest first. The loop body runs at least once, so 0 still yields a digit.
  do {
    tmp[n++] = Char(u'0' + digits % 10);
    digits /= 10;
  } while (digits > 0);
  // Pad the fraction with leading zeros (0.05 -> "05" after the point).
  while (n < decimals) tmp[n++] = u'0';
  int len = 0;
  // A lone zero gets no minus sign. For -0.05 with d = 2 the digits are "5", padded to two places,
  // and the result is "-.05".
  if (neg && !(n == 1 && tmp[0] == u'0')) buf[len++] = u'-';
  for (int i = n - 1; i >= 0; --i) {
    if (decimals > 0 && i == decimals - 1) buf[len++] = u'.';
    buf[len++] = tmp[i];
  }
  // A whole part of 0 leaves no digit before the point: the loop above writes the
  // digits of the fraction only when n == decimals.
  return len;
}

}  // namespace

String THtSVGWriter::NumToStr(double Value, int32_t Digits) {
  Char buf[40];
  const int n = FormatNum(Value, Digits, buf);
  return String(buf, size_t(n));
}

// Leaves FLastCommand as it is, unlike s(), so coordinates written between path commands do not
// end a run of the same command.
THtSVGWriter& THtSVGWriter::Num(double Value, int32_t Digits) {
  Char buf[40];
  const int n = FormatNum(Value, Digits, buf);
  Append(buf, size_t(n));
  return *this;
}

THtSVGWriter& THtSVGWriter::s(StringView Value) {
  Add(Value);
  // After free text the next path command must show its letter again, even if it is the same as
  // the last one.
  FLastCommand = 0;
  return *this;
}

THtSVGWriter& THtSVGWriter::F(float Value) {
  return Num(Value, 3);
}

// The trailing space separates this number from the next, so callers can write several in a row
// without a separator of their own.
THtSVGWriter& THtSVGWriter::FS(float Value) {
  Num(Value, 4);
  AddChar(u' ');
  return *this;
}

THtSVGWriter& THtSVGWriter::Color(uint32_t AColor) {
  return s(HTMLColortoStr(AColor));
}

// Move(1, 2), LineTo(3, 4), LineTo(5, 6) gives "M1 2 3 4 5 6". A repeated letter is left out, and
// a space is put in only when the text ends in a digit, since the FS methods have already written
// one.
THtSVGWriter& THtSVGWriter::Com(Char ACommand) {
  if (ACommand != FLastCommand) {
    AddChar(ACommand);
  } else {
    const Char last = LastChar();
    if (last >= u'0' && last <= u'9') AddChar(u' ');
  }
  // In SVG path data the pairs that follow an M are lines, so a LineTo after a Move needs no
  // letter, while a second Move still writes its M.
  FLastCommand = ACommand == u'M' ? u'L' : ACommand;
  return *this;
}

THtSVGWriter& THtSVGWriter::Move(float X, float Y) {
  Com(u'M');
  Num(X, 2);
  AddChar(u' ');
  return Num(Y, 2);
}

THtSVGWriter& THtSVGWriter::MoveRel(float dx, float dy) {
  Com(u'm');
  FS(dx);
  return FS(dy);
}

THtSVGWriter& THtSVGWriter::LineTo(float X, float Y) {
  Com(u'L');
  Num(X, 2);
  AddChar(u' ');
  return Num(Y, 2);
}

// Picks the shortest command: h when dy is 0, v when dx is 0, l otherwise. With both 0 it writes
// "h0 ", so the step is not dropped.
THtSVGWriter& THtSVGWriter::LineRel(float dx, float dy) {
  if (dy == 0) {
    Com(u'h');
    return FS(dx);
  }
  if (dx != 0) {
    Com(u'l');
    FS(dx);
    return FS(dy);
  }
  Com(u'v');
  return FS(dy);
}

THtSVGWriter& THtSVGWriter::h(float Value) {
  Com(u'H');
  return FS(Value);
}

THtSVGWriter& THtSVGWriter::V(float Value) {
  Com(u'V');
  return FS(Value);
}

THtSVGWriter& THtSVGWriter::HRel(float Delta) {
  Com(u'h');
  return FS(Delta);
}

THtSVGWriter& THtSVGWriter::VRel(float Delta) {
  Com(u'v');
  return FS(Delta);
}

// The two flags go out as the numbers 0 and 1 with a space after each, like the other arguments.
THtSVGWriter& THtSVGWriter::Arc(float Rx, float Ry, float Angle, int32_t large, int32_t sweep,
                                float X, float Y) {
  Com(u'A');
  FS(Rx);
  FS(Ry);
  FS(Angle);
  FS(float(large));
  FS(float(sweep));
  FS(X);
  return FS(Y);
}

THtSVGWriter& THtSVGWriter::Z() {
  return Com(u'z');
}

// Zero means "not given", and the attribute is left out, so SVG's defaults apply: a shape with
// Fill 0 is filled black unless a style or an outer element says otherwise. BeginPath differs and
// writes fill="none".
THtSVGWriter& THtSVGWriter::AddFillStroke(uint32_t Fill, uint32_t Stroke, float StrokeWidth) {
  if (Fill != 0) s(u" fill=\"").Color(Fill).s(u"\"");
  if (Stroke != 0) s(u" stroke=\"").Color(Stroke).s(u"\"");
  if (StrokeWidth != 0) {
    s(u" stroke-width=\"");
    Num(StrokeWidth, 2);
    s(u"\"");
  }
  return *this;
}

// Writes both attributes even when they are zero, unlike AddFillStroke.
THtSVGWriter& THtSVGWriter::Stroke(uint32_t AColor, float AWidth) {
  s(u" stroke=\"").Color(AColor).s(u"\" stroke-width=\"");
  Num(AWidth, 3);
  return s(u"\"");
}

// The text begins with a space so that it can follow any closed attribute, and is empty for the
// other pen styles, so callers append it without a test. StrokeStyleCSS repeats the same patterns
// in CSS form; keep the two in step.
StringView THtSVGWriter::DashAttribute(THtPenStyle AStyle) {
  switch (AStyle) {
    case THtPenStyle::hpsDash:
      return u" stroke-dasharray=\"8\"";
    case THtPenStyle::hpsDot:
      return u" stroke-dasharray=\"1\"";
    case THtPenStyle::hpsDashDot:
      return u" stroke-dasharray=\"8,1,1,1\"";
    case THtPenStyle::hpsDashDotDot:
      return u" stroke-dasharray=\"8,1,1,1,1,1\"";
    default:
      return u"";
  }
}

THtSVGWriter& THtSVGWriter::Stroke(const THtPen& APen) {
  Stroke(APen.Color(), APen.Width());
  return s(DashAttribute(APen.Style()));
}

THtSVGWriter& THtSVGWriter::Line(float x1, float y1, float x2, float y2, uint32_t Stroke,
                                 float StrokeWidth) {
  s(u"<line x1=\"").F(x1).s(u"\" y1=\"").F(y1).s(u"\" x2=\"").F(x2).s(u"\" y2=\"").F(y2).s(u"\"");
  AddFillStroke(0, Stroke, StrokeWidth);
  return s(u"/>");
}

THtSVGWriter& THtSVGWriter::Circle(float CX, float CY, float R, uint32_t Fill, uint32_t Stroke,
                                   float StrokeWidth) {
  s(u"<circle r=\"").F(R).s(u"\" cx=\"").F(CX).s(u"\" cy=\"").F(CY).s(u"\"");
  AddFillStroke(Fill, Stroke, StrokeWidth);
  return s(u"/>");
}

THtSVGWriter& THtSVGWriter::Ellipse(float CX, float CY, float RX, float RY, uint32_t Fill,
                                    uint32_t Stroke, float StrokeWidth) {
  s(u"<ellipse rx=\"").F(RX).s(u"\" ry=\"").F(RY).s(u"\" cx=\"").F(CX).s(u"\" cy=\"").F(CY);
  s(u"\"");
  AddFillStroke(Fill, Stroke, StrokeWidth);
  return s(u"/>");
}

THtSVGWriter& THtSVGWriter::Rect(float X, float Y, float W, float H, uint32_t Fill, uint32_t Stroke,
                                 float StrokeWidth, StringView Style, float RX, float RY,
                                 StringView Attr) {
  s(u"<rect x=\"").F(X).s(u"\" y=\"").F(Y).s(u"\" width=\"").F(W).s(u"\" height=\"").F(H);
  s(u"\"");
  if (RX != 0) s(u" rx=\"").F(RX).s(u"\"");
  if (RY != 0) s(u" ry=\"").F(RY).s(u"\"");
  AddFillStroke(Fill, Stroke, StrokeWidth);
  // Style and Attr go in as given, so the caller must have escaped them, and Attr must bring its
  // own leading space.
  if (!Style.empty()) s(u" style=\"").s(Style).s(u"\"");
  if (!Attr.empty()) s(Attr);
  return s(u"/>");
}

// Leaves the d attribute open: path commands follow, then EndPath. Its last write goes through
// s(), so the first command gets its letter.
THtSVGWriter& THtSVGWriter::BeginPath(uint32_t Fill, uint32_t Stroke, float StrokeWidth,
                                      StringView Style, bool CrispEdges, StringView Attr) {
  s(u"<path ");
  // With no Fill, "none" is written unless Attr brings its own fill, because XML does not allow
  // the same attribute twice in one element.
  if (Fill != 0)
    s(u" fill=\"").Color(Fill).s(u"\"");
  else if (Attr.find(u"fill=") == StringView::npos)
    s(u" fill=\"none\"");
  if (Stroke != 0) s(u" stroke=\"").Color(Stroke).s(u"\"");
  if (StrokeWidth != 0) {
    s(u" stroke-width=\"");
    Num(StrokeWidth, 2);
    s(u"\"");
  }
  if (!Style.empty()) s(u" style=\"").s(Style).s(u"\"");
  if (CrispEdges) s(u" shape-rendering=\"crispEdges\"");
  return s(u" ").s(Attr).s(u" d=\"");
}

THtSVGWriter& THtSVGWriter::EndPath() {
  // Add leaves FLastCommand standing, which does no harm here, since the next BeginPath resets it
  // through s().
  Add(u"\"/>");
  return *this;
}

THtSVGWriter& THtSVGWriter::Path(StringView APath, uint32_t Fill, uint32_t Stroke,
                                 float StrokeWidth) {
  BeginPath(Fill, Stroke, StrokeWidth, {}, false, {});
  Add(HTMLEncodeXml(APath));
  return EndPath();
}

THtSVGWriter& THtSVGWriter::StrokePath(const THtPath& Path, const THtPen& Pen) {
  s(u"<path fill=\"none\" stroke=\"").Color(Pen.Color()).s(u"\" stroke-width=\"");
  Num(Pen.Width(), 2);
  s(u"\"").s(DashAttribute(Pen.Style())).s(u" d=\"");
  return s(Path.AsString()).s(u"\"/>");
}

// Value alone is escaped; Anchor, Style, Transform and Attrs are inserted as they are and must
// already be fit for markup.
THtSVGWriter& THtSVGWriter::Text(float X, float Y, StringView Anchor, StringView Value,
                                 StringView Style, StringView Transform, StringView Attrs) {
  s(u"<text x=\"").FS(X).s(u"\" y=\"").FS(Y).s(u"\"");
  if (!Anchor.empty()) s(u" text-anchor=\"").s(Anchor).s(u"\"");
  if (!Style.empty()) s(u" style=\"").s(Style).s(u"\"");
  if (!Transform.empty()) s(u" transform=\"").s(Transform).s(u"\"");
  if (!Attrs.empty()) s(u" ").s(Attrs);
  // XML, not HTML: named references such as "&numero;" are not XML's.
  return s(u">").s(XMLEncode(Value)).s(u"</text>");
}

namespace {

// DashArray must not be empty, since r.back() needs a character; both callers test this first. The
// last comma is replaced by the closing mark: {8, 3} with a double quote gives 8,3 and the quote.
// Lengths are rounded to whole numbers.
String DashList(const TSingleArray& DashArray, Char last) {
  String r;
  for (float v : DashArray) {
    r += IntToStr(RoundToInt(v));
    r += u',';
  }
  r.back() = last;
  return r;
}

}  // namespace

// Returns the attributes without a leading space, for the caller to place. A dash array, when
// given, takes precedence over AStyle.
String THtSVGWriter::StrokeStyle(uint32_t AColor, float AWidth, THtPenStyle AStyle,
                                 const TSingleArray& DashArray) {
  String r =
      u"stroke=\"" + HTMLColortoStr(AColor) + u"\" stroke-width=\"" + NumToStr(AWidth, 2) + u"\"";
  if (!DashArray.empty())
    r += u" stroke-dasharray=\"" + DashList(DashArray, u'"');
  else
    r += DashAttribute(AStyle);
  return r;
}

// The same choice as StrokeStyle, as CSS declarations. Each one ends in a semicolon, so more can
// be added after them; DashList supplies the semicolon for an explicit array.
String THtSVGWriter::StrokeStyleCSS(uint32_t AColor, float AWidth, THtPenStyle AStyle,
                                    const TSingleArray& DashArray) {
  String r = u"stroke:" + HTMLColortoStr(AColor) + u"; stroke-width:" + NumToStr(AWidth, 2) + u";";
  if (!DashArray.empty()) {
    r += u" stroke-dasharray:" + DashList(DashArray, u';');
  } else {
    switch (AStyle) {
      case THtPenStyle::hpsDash:
        r += u" stroke-dasharray:8;";
        break;
      case THtPenStyle::hpsDot:
        r += u" stroke-dasharray:1;";
        break;
      case THtPenStyle::hpsDashDot:
        r += u" stroke-dasharray:8,1,1,1;";
        break;
      case THtPenStyle::hpsDashDotDot:
        r += u" stroke-dasharray:8,1,1,1,1,1;";
        break;
      default:
        break;
    }
  }
  return r;
}

}  // namespace ht
