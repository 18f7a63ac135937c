// THtSVGWriter: the one builder of SVG markup and path data.
//
// A text builder with compact number forms: N(d) writes a value with at most d
// decimals, as a plain integer when it lies within half a unit of the last
// decimal of one, with trailing zeros dropped and no zero before the point
// (0.5 -> ".5", -0.25 -> "-.25"). Numbers are formatted by integer arithmetic,
// never through the locale; a non-finite value is written "0".
//
// Path commands repeat implicitly: a command letter equal to the last one written
// is left out (a space separates the numbers when needed), and after "M" the
// implied command is "L". Anything written with s() makes the next letter appear
// again. Callers concatenate the output with their own text, so these forms are a
// contract: F(0.5) = ".5", Move(0,0) + LineTo(10,5) = "M0 0 10 5",
// HRel(10) VRel(5) HRel(-10) Z = "h10 v5 h-10 z".
#pragma once

#include <cstdint>

#include "canvas/drawing_objects.h"
#include "core/base/fast_string.h"
#include "core/base/string.h"

namespace ht {

class THtPath;

class THtSVGWriter : public TFastString {
 public:
  explicit THtSVGWriter(int32_t ADelta = 4096) : TFastString(ADelta) {}

  bool Empty() const { return TotalLength() == 0; }
  Char LastCommand() const { return FLastCommand; }

  // Text pieces.
  THtSVGWriter& s(StringView Value);
  THtSVGWriter& F(float Value);   // N(3)
  THtSVGWriter& FS(float Value);  // N(4) and a space
  THtSVGWriter& Color(uint32_t AColor);
  // Value with at most Digits (0 to 8) decimals in the writer's compact form.
  THtSVGWriter& Num(double Value, int32_t Digits);

  // Path commands.
  THtSVGWriter& Com(Char ACommand);
  THtSVGWriter& Move(float X, float Y);
  THtSVGWriter& MoveRel(float dx, float dy);
  THtSVGWriter& LineTo(float X, float Y);
  THtSVGWriter& LineRel(float dx, float dy);
  THtSVGWriter& h(float Value);
  THtSVGWriter& V(float Value);
  THtSVGWriter& HRel(float Delta);
  THtSVGWriter& VRel(float Delta);
  THtSVGWriter& Arc(float Rx, float Ry, float Angle, int32_t large, int32_t sweep, float X,
                    float Y);
  THtSVGWriter& Z();

  // Attributes and elements. A colour or width of 0 is not written.
  THtSVGWriter& AddFillStroke(uint32_t Fill, uint32_t Stroke, float StrokeWidth);
  THtSVGWriter& Stroke(uint32_t AColor, float AWidth);
  THtSVGWriter& Stroke(const THtPen& APen);
  THtSVGWriter& Line(float x1, float y1, float x2, float y2, uint32_t Stroke, float StrokeWidth);
  THtSVGWriter& Circle(float CX, float CY, float R, uint32_t Fill, uint32_t Stroke,
                       float StrokeWidth);
  THtSVGWriter& Ellipse(float CX, float CY, float RX, float RY, uint32_t Fill, uint32_t Stroke,
                        float StrokeWidth);
  THtSVGWriter& Rect(float X, float Y, float W, float H, uint32_t Fill, uint32_t Stroke,
                     float StrokeWidth, StringView Style = {}, float RX = 0, float RY = 0,
                     StringView Attr = {});
  THtSVGWriter& BeginPath(uint32_t Fill, uint32_t Stroke, float StrokeWidth, StringView Style = {},
                          bool CrispEdges = false, StringView Attr = {});
  THtSVGWriter& EndPath();
  // A whole path element; APath is escaped as an attribute value.
  THtSVGWriter& Path(StringView APath, uint32_t Fill, uint32_t Stroke, float StrokeWidth);
  THtSVGWriter& StrokePath(const THtPath& Path, const THtPen& Pen);
  THtSVGWriter& Text(float X, float Y, StringView Anchor, StringView Value, StringView Style = {},
                     StringView Transform = {}, StringView Attrs = {});

  // Style strings; they write nothing.
  static String StrokeStyle(uint32_t AColor, float AWidth, THtPenStyle AStyle,
                            const TSingleArray& DashArray);
  static String StrokeStyleCSS(uint32_t AColor, float AWidth, THtPenStyle AStyle,
                               const TSingleArray& DashArray);
  // The dash attribute of a pen style: ` stroke-dasharray="8"` and so on.
  static StringView DashAttribute(THtPenStyle AStyle);

  // N(Digits) of Value as a string.
  static String NumToStr(double Value, int32_t Digits);

 private:
  Char FLastCommand = 0;
};

}  // namespace ht
