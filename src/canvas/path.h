// Vector paths: the outline handed to DrawPath, FillPath, IntersectClip and
// DrawShadow of the canvas.
//
// THtPath is the building interface: compound shapes (rectangles, rounded
// rectangles, ellipses, quadratic curves), SVG arcs from endpoint to centre form,
// arcs as cubic curves, and SVG path data. THtCustomPath implements it as a list of
// path records in plain memory; every output's path class derives from it or keeps
// one as its CustomPath.
//
// Coordinates are float pixels; AddArc angles are degrees, clockwise on screen
// from +x, as polar angles of points on the ellipse.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/drawing_objects.h"
#include "canvas/matrix.h"
#include "core/base/exception.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class THtCanvas;
class THtCanvasClass;
class THtCustomPath;

// Path data that cannot be read ("Unknown path command X").
HT_DECLARE_EXCEPTION(EHtPathError, Exception);
// A path of another kind where a point-list path is needed.
HT_DECLARE_EXCEPTION(EInvalidCast, Exception);

class THtPath {
 public:
  explicit THtPath(bool AForClip = false) : FForClip(AForClip) {}
  virtual ~THtPath();
  THtPath(const THtPath&) = delete;
  THtPath& operator=(const THtPath&) = delete;

  virtual bool FillModeWinding() const { return FFillModeWindings; }
  virtual void SetFillModeWinding(bool V) { FFillModeWindings = V; }
  bool ForClip() const { return FForClip; }

  // Parametric angle of an ellipse point to its polar angle, radians in 0 .. 2 pi.
  static float XEllipse(float Angle, float Rx, float Ry);
  // Polar angle to parametric angle.
  static float XCircle(float Angle, float Rx, float Ry);
  // (Center.X + RadiusX cos a, Center.Y + RadiusY sin a), a = Angle degrees.
  static TPointF GetPositionForAngle(double Angle, const TPointF& Center, float RadiusX,
                                     float RadiusY);
  // SVG arc endpoint parameters to centre, start and sweep (degrees).
  static void CalcArc(float X0, float Y0, float X, float Y, float Rx, float Ry, float Phi,
                      bool LargeFlag, bool SweepFlag, float& CX, float& CY, float& AStart,
                      float& ASweep);

  virtual void BeginPath() {}
  virtual void EndPath() {}
  virtual void Clear() = 0;
  virtual std::unique_ptr<THtPath> Clone() const = 0;
  virtual void StartFigure() {}
  virtual void CloseFigure() {}
  virtual void AddLine(float x1, float y1, float x2, float y2);
  virtual void AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle,
                      float Width) = 0;
  virtual void AddRectangle(float X, float Y, float w, float h);
  virtual void AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY);
  // Cubic segments (control, control, end) from the current point.
  virtual void AddBeziers(const TPointFArray& /*Points*/) {}
  // Quadratic segments (control, end) converted to cubic ones.
  virtual void AddQBeziers(const TPointFArray& Points);
  virtual void AddPath(const THtPath& APath) = 0;
  virtual void GetBounds(TRectF& R, const THtMatrixData* M) const = 0;
  virtual void Transform(const THtMatrixData& M) = 0;
  virtual void MoveTo(float CX, float CY) = 0;
  virtual void LineTo(float X, float Y) = 0;
  virtual void AddEllipse(float X, float Y, float w, float h);
  // Appends the figures of SVG path data; unknown commands raise EHtPathError
  // ("Unknown path command X"), keeping what was added before.
  virtual void Parse(StringView s);
  virtual bool Empty() const { return false; }
  // SVG path data of the geometry.
  virtual String AsString() const;

  void AddRectangle(const TRectF& R) { AddRectangle(R.Left, R.Top, R.Width(), R.Height()); }
  void AddRoundRect(const TRectF& R, float RadiusX, float RadiusY) {
    AddRoundRect(R.Left, R.Top, R.Width(), R.Height(), RadiusX, RadiusY);
  }

  // The record list holding the geometry (the path itself for a point-list path).
  THtCustomPath* CustomPath() const { return FCustomPath; }

 protected:
  bool FForClip = false;
  bool FFillModeWindings = false;
  THtCustomPath* FCustomPath = nullptr;
  // Set when FCustomPath is a separate object owned by this path.
  std::unique_ptr<THtCustomPath> FOwnedCustomPath;
};

// Cubic approximation of an axis-aligned elliptic arc (angles in radians): 3n + 1
// points for n = Ceil(|SweepAngle| / (pi/2)) segments; nothing for a zero sweep.
void ArctoBezier(float CX, float CY, float RX, float RY, double StartAngle, double SweepAngle,
                 TPointFArray& Pts);

enum class THtPathRecKind : uint8_t {
  prMoveTo,
  prLineTo,
  prCurveTo,
  prArc,
  prStartFigure,
  prCloseFigure,
  prEllipse,
  prQCurveto,
  prPolyline
};

// One path record. Move and line keep Point; a curve keeps groups of (control,
// control, end); an arc [(X, Y), (w, h), (StartAngle, SweepAngle)]; an ellipse
// [(X, Y), (w, h)]; a quadratic curve (control, end) pairs; a polyline its vertices.
struct THtPathRec {
  THtPathRecKind Kind = THtPathRecKind::prMoveTo;
  TPointF Point;
  TPointFArray Points;
};

// The parametric start angle and sweep (radians) of an arc record, whose points hold polar
// angles: the angles a Bezier approximation of the ellipse takes.
void ArcParametric(const THtPathRec& Rec, double& Start, double& Sweep);

class THtCustomPath : public THtPath {
 public:
  explicit THtCustomPath(bool AForClip = false);

  int32_t Count() const { return FCount; }
  THtPathRec* Add();
  THtPathRec* GetRec(int32_t Index) { return &FRecs[size_t(Index)]; }
  const THtPathRec* GetRec(int32_t Index) const { return &FRecs[size_t(Index)]; }

  void Clear() override;
  std::unique_ptr<THtPath> Clone() const override;
  void StartFigure() override;
  void CloseFigure() override;
  void AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle,
              float Width) override;
  void AddRectangle(float X, float Y, float w, float h) override;
  using THtPath::AddRectangle;
  void AddBeziers(const TPointFArray& APoints) override;
  void AddPath(const THtPath& APath) override;
  void GetBounds(TRectF& R, const THtMatrixData* M) const override;
  void Transform(const THtMatrixData& M) override;
  void MoveTo(float CX, float CY) override;
  void LineTo(float X, float Y) override;
  void AddEllipse(float X, float Y, float w, float h) override;
  bool Empty() const override { return FCount == 0; }
  String AsString() const override;
  // Even-odd rule, ray towards -x.
  virtual bool ContainsPoint(float x, float y) const;

  void Assign(const THtCustomPath& ASource);
  void Translate(float dx, float dy);
  TPointF LastPoint() const;
  bool IsRect() const;
  bool HasCurves() const;
  // Appends to Res this path with curves and arcs replaced by lines.
  void Flatten(float ATolerance, THtCustomPath& Res) const;
  // Strokes the path with the canvas's line, arc and ellipse primitives.
  void DrawPath(THtCanvas& Canvas, THtPen* Pen) const;

  float Tolerance = 0.000001f;

 protected:
  // A new empty path of this object's class; outputs override it.
  virtual std::unique_ptr<THtCustomPath> NewInstance(bool AForClip) const {
    return std::make_unique<THtCustomPath>(AForClip);
  }

  std::vector<THtPathRec> FRecs;
  int32_t FCount = 0;
};

}  // namespace ht
