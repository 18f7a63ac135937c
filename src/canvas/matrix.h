// 2D affine transforms.
//
// Points are row vectors: (x, y) maps to (x m11 + y m21 + dx, x m12 + y m22 + dy).
// Angles are degrees, positive clockwise on screen (y points down). Multiplying a
// transform by M means that M acts on the coordinates first.
//
// THtMatrixData also carries a classification (Flags) so that the frequent cases
// (identity, translation, axis-aligned scale) take short paths; every operation
// keeps it consistent, and code that writes the six values directly calls
// UpdateFlags afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/exception.h"
#include "core/base/geometry.h"
#include "core/base/math.h"
#include "core/base/string.h"

namespace ht {

// Round to nearest, halves to even, into the 32-bit range: larger magnitudes are
// clamped and NaN gives 0 (coordinates and sizes come from documents).
inline int32_t RoundToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(RoundHalfEven(v));
}

// A broken internal assumption (restoring a matrix that was never saved).
HT_DECLARE_EXCEPTION(EAssertionFailed, Exception);

enum class THtMatrixFlag : uint8_t {
  mfIdentity,
  mfTranslation,
  mfScale,
  mfNegativeScale,
  mfRotation
};

struct THtMatrixData {
  // m11, m12, m21, m22, dx, dy.
  float Data[6] = {1, 0, 0, 1, 0, 0};
  THtMatrixFlag Flags = THtMatrixFlag::mfIdentity;

  float& m11() { return Data[0]; }
  float& m12() { return Data[1]; }
  float& m21() { return Data[2]; }
  float& m22() { return Data[3]; }
  float& dx() { return Data[4]; }
  float& dy() { return Data[5]; }
  float m11() const { return Data[0]; }
  float m12() const { return Data[1]; }
  float m21() const { return Data[2]; }
  float m22() const { return Data[3]; }
  float dx() const { return Data[4]; }
  float dy() const { return Data[5]; }

  static THtMatrixData Identity() { return THtMatrixData(); }
  static THtMatrixData Make(float a11, float a12, float a21, float a22, float a31, float a32) {
    THtMatrixData m;
    m.Init(a11, a12, a21, a22, a31, a32);
    return m;
  }

  void Init(float a11, float a12, float a21, float a22, float a31, float a32);
  void Reset();
  // The rotation by AAngle degrees: (c, s, -s, c, 0, 0).
  void CreateRotation(float AAngle);
  // Self := M x Self: M acts first, the old transform after it.
  void Multiply(const THtMatrixData& M);
  // The translation, scale or rotation acts after the existing transform.
  void Translate(float ADx, float ADy);
  void Scale(float ScaleX, float ScaleY);
  void Rotate(float Angle);
  // The adjugate; Flags unchanged.
  void Adjoint();
  // Inverts; a matrix whose determinant is below 0.0001 in magnitude becomes the
  // identity. Always true.
  bool Inverse();
  TPointF TransformPoint(const TPointF& P) const;
  TPoint TransformPoint(const TPoint& P) const;
  // The bounding rectangle of the mapped corners.
  TRectF TransformRect(const TRectF& R) const;
  float XScale() const;
  float YScale() const;
  // sqrt(m11^2 + m12^2) without overflow.
  float ScaleFactor() const;
  bool HasRotation() const { return Flags == THtMatrixFlag::mfRotation; }
  // The linear parts differ by at most 0.000001 each.
  bool SameScaleRotate(const THtMatrixData* M) const;
  void UpdateFlags();
  // CSS transform text: "translate(..)", " scale(..)" or "matrix(..)"; empty for the
  // identity. Numbers with at most 4 decimals, ".5" for 0.5.
  String AsString(bool UsePX) const;
  // The linear part only: "matrix(a,b,c,d,0,0)" or " scale(a,d)" (0.5 as "0.5").
  String AsStringScaleRotate() const;
};

// A heap matrix, for code that keeps matrices in lists or passes them by reference.
class THtCustomMatrix {
 public:
  THtMatrixData Matrix;

  THtCustomMatrix() = default;
  THtCustomMatrix(float m11, float m12, float m21, float m22, float dx, float dy) {
    Matrix.Init(m11, m12, m21, m22, dx, dy);
  }
  static std::unique_ptr<THtCustomMatrix> CreateScaled(float ScaleX, float ScaleY);
  static std::unique_ptr<THtCustomMatrix> CreateRotation(float AAngle);
  virtual ~THtCustomMatrix() = default;

  void Reset() { Matrix.Reset(); }
  void Translate(float dx, float dy) { Matrix.Translate(dx, dy); }
  void Scale(float ScaleX, float ScaleY) { Matrix.Scale(ScaleX, ScaleY); }
  void Rotate(float Angle) { Matrix.Rotate(Angle); }
  float Determinant() const;
  bool Inverse() { return Matrix.Inverse(); }
  bool IsIdentity() const { return Matrix.Flags == THtMatrixFlag::mfIdentity; }
  bool HasRotation() const { return Matrix.Flags == THtMatrixFlag::mfRotation; }
  std::unique_ptr<THtCustomMatrix> Clone() const;
  void Assign(const THtCustomMatrix& M) { Matrix = M.Matrix; }
  void GetMatrixData(THtMatrixData& Data) const { Data = Matrix; }
  TPointF TransformPoint(const TPointF& P) const { return Matrix.TransformPoint(P); }
  TRectF TransformRect(const TRectF& R) const { return Matrix.TransformRect(R); }
  void Multiply(const THtCustomMatrix& M) { Matrix.Multiply(M.Matrix); }
  void MultiplyData(const THtMatrixData& Data) { Matrix.Multiply(Data); }
  // " translate(1,0) scale(0.5,0.5)": each part with a leading space, a zero kept
  // before the point; a rotation or skew as "matrix(...)".
  String AsString(bool UsePX) const;
  String AsStringScaleRotate() const { return Matrix.AsStringScaleRotate(); }
};

// The matrices of nested transformed elements: the saved ones, oldest first, and
// the current one. The stack owns all of them.
class THtCustomMatrixStack {
 public:
  THtCustomMatrixStack();
  ~THtCustomMatrixStack();
  THtCustomMatrixStack(const THtCustomMatrixStack&) = delete;
  THtCustomMatrixStack& operator=(const THtCustomMatrixStack&) = delete;

  THtCustomMatrix* CurrentMatrix() const { return FCurrentMatrix.get(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  THtCustomMatrix* Items(int32_t Index) const { return FItems[size_t(Index)].get(); }

  // Saves the current matrix and continues with a copy of it.
  void SaveState();
  // Frees the current matrix and makes the last saved one current. Without a saved
  // matrix it raises EAssertionFailed and changes nothing.
  void RestoreState();
  void Multiply(const THtMatrixData& M) { FCurrentMatrix->Matrix.Multiply(M); }

 private:
  std::vector<std::unique_ptr<THtCustomMatrix>> FItems;
  std::unique_ptr<THtCustomMatrix> FCurrentMatrix;
};

}  // namespace ht
