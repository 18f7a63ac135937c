/*
 * Keeps 2D affine transforms as six floats acting on row vectors: x' = x*m11 + y*m21 + dx, y' =
 * x*m12 + y*m22 + dy. A flag beside them names the kind of transform; rectangle mapping,
 * multiplication and text output choose their path by it, so code that writes Data has to bring it
 * up to date. Multiply puts the new transform before the existing one, while Translate, Scale and
 * Rotate act after it. The stack saves and restores a current matrix.
 */
#include "canvas/matrix.h"

#include <algorithm>
#include <cmath>

#include "core/base/fast_string.h"
#include "core/base/math.h"
#include "core/values/number_text.h"

namespace ht {

namespace {

bool About0(float v) {
  return std::fabs(v) <= 0.0001f;
}
bool About1(float v) {
  return std::fabs(v - 1.0f) <= 0.0001f;
}
bool Within0(double v) {
  return std::fabs(v) <= 0.000001;
}

// "matrix(...)" and friends of the record: at most 4 decimals, ".5" for 0.5.
void AddNum(TFastString& fs, float v) {
  fs.Add(double(v), 4, false);
}

// The object's number form: at most 4 decimals, a zero kept before the point.
String Num(float v) {
  String s = FloatToStrDigits(double(v), 4);
  if (s.size() >= 1 && s[0] == u'.') return u"0" + s;
  if (s.size() >= 2 && s[0] == u'-' && s[1] == u'.') return u"-0" + s.substr(1);
  return s;
}

}  // namespace

void THtMatrixData::Init(float a11, float a12, float a21, float a22, float a31, float a32) {
  Data[0] = a11;
  Data[1] = a12;
  Data[2] = a21;
  Data[3] = a22;
  Data[4] = a31;
  Data[5] = a32;
  UpdateFlags();
}

void THtMatrixData::Reset() {
  *this = THtMatrixData();
}

// The angle is in degrees. At 90 the point (1, 0) goes to (0, 1), clockwise where y points down;
// at 180 the sine is within tolerance of zero, so the flag becomes mfNegativeScale.
void THtMatrixData::CreateRotation(float AAngle) {
  const double a = double(AAngle) * M_PI / 180.0;
  const float s = float(std::sin(a)), c = float(std::cos(a));
  Init(c, s, -s, c, 0, 0);
}

// Any real off-diagonal term gives mfRotation, so that flag also covers skew. Negative factors are
// kept apart from mfScale because TransformRect then has to reorder the edges.
void THtMatrixData::UpdateFlags() {
  if (Within0(m12()) && Within0(m21())) {
    if (m11() < -0.0000001f || m22() < -0.0000001f)
      Flags = THtMatrixFlag::mfNegativeScale;
    else if (About1(m11()) && About1(m22()))
      Flags =
          About0(dx()) && About0(dy()) ? THtMatrixFlag::mfIdentity : THtMatrixFlag::mfTranslation;
    else
      Flags = THtMatrixFlag::mfScale;
  } else {
    Flags = THtMatrixFlag::mfRotation;
  }
}

// Self becomes M x Self: points pass through M first. With a scale of 2 here and M moving by 10,
// dx grows by 20. M has to be another object, as it is read after Data has begun to change.
void THtMatrixData::Multiply(const THtMatrixData& M) {
  if (M.Flags == THtMatrixFlag::mfIdentity) return;
  const float a11 = m11(), a12 = m12(), a21 = m21(), a22 = m22();
  if (M.Flags == THtMatrixFlag::mfTranslation) {
    Data[4] = dx() + M.dx() * a11 + M.dy() * a21;
    Data[5] = dy() + M.dx() * a12 + M.dy() * a22;
    // The 2x2 part is untouched, so any other flag still holds.
    if (Flags == THtMatrixFlag::mfIdentity) Flags = THtMatrixFlag::mfTranslation;
    return;
  }
  Data[0] = M.m11() * a11 + M.m12() * a21;
  Data[1] = M.m11() * a12 + M.m12() * a22;
  Data[2] = M.m21() * a11 + M.m22() * a21;
  Data[3] = M.m21() * a12 + M.m22() * a22;
  Data[4] = dx() + M.dx() * a11 + M.dy() * a21;
  Data[5] = dy() + M.dx() * a12 + M.dy() * a22;
  if ((M.Flags == THtMatrixFlag::mfScale || M.Flags == THtMatrixFlag::mfNegativeScale) &&
      (Flags == THtMatrixFlag::mfIdentity || Flags == THtMatrixFlag::mfTranslation))
    Flags = m11() < -0.00000001f || m22() < -0.00000001f ? THtMatrixFlag::mfNegativeScale
                                                         : THtMatrixFlag::mfScale;
  else
    UpdateFlags();
}

void THtMatrixData::Translate(float ADx, float ADy) {
  Data[4] += ADx;
  Data[5] += ADy;
  UpdateFlags();
}

// Acts after the existing transform, so the offset is scaled too: dx = 10 under ScaleX = 2 becomes
// 20.
void THtMatrixData::Scale(float ScaleX, float ScaleY) {
  Data[0] *= ScaleX;
  Data[2] *= ScaleX;
  Data[4] *= ScaleX;
  Data[1] *= ScaleY;
  Data[3] *= ScaleY;
  Data[5] *= ScaleY;
  UpdateFlags();
}

void THtMatrixData::Rotate(float Angle) {
  // Self := Self x R: the rotation acts after the existing transform.
  THtMatrixData r;
  r.CreateRotation(Angle);
  const float a11 = m11(), a12 = m12(), a21 = m21(), a22 = m22(), a31 = dx(), a32 = dy();
  Data[0] = a11 * r.m11() + a12 * r.m21();
  Data[1] = a11 * r.m12() + a12 * r.m22();
  Data[2] = a21 * r.m11() + a22 * r.m21();
  Data[3] = a21 * r.m12() + a22 * r.m22();
  Data[4] = a31 * r.m11() + a32 * r.m21();
  Data[5] = a31 * r.m12() + a32 * r.m22();
  UpdateFlags();
}

// Gives the inverse before division by the determinant. Flags are left as they were, so the caller
// updates them, as Inverse does.
void THtMatrixData::Adjoint() {
  const float a = m11(), b = m12(), c = m21(), d = m22(), e = dx(), f = dy();
  Data[0] = d;
  Data[1] = -b;
  Data[2] = -c;
  Data[3] = a;
  Data[4] = c * f - d * e;
  Data[5] = b * e - a * f;
}

bool THtMatrixData::Inverse() {
  const float det = m11() * m22() - m12() * m21();
  // A determinant this small counts as singular, which takes in a uniform scale of 0.009
  // (0.000081). Otherwise, scale (2, 4) with offset (10, 20) has det 8 and inverts to scale (0.5,
  // 0.25) with offset (-5, -5).
  if (std::fabs(det) < 0.0001f) {
    Reset();
  } else {
    Adjoint();
    for (float& v : Data) v /= det;
  }
  UpdateFlags();
  return true;
}

TPointF THtMatrixData::TransformPoint(const TPointF& P) const {
  return {P.X * m11() + P.Y * m21() + dx(), P.X * m12() + P.Y * m22() + dy()};
}

TPoint THtMatrixData::TransformPoint(const TPoint& P) const {
  const TPointF r = TransformPoint(TPointF{float(P.X), float(P.Y)});
  return {RoundToInt(r.X), RoundToInt(r.Y)};
}

TRectF THtMatrixData::TransformRect(const TRectF& R) const {
  switch (Flags) {
    case THtMatrixFlag::mfIdentity:
      return R;
    case THtMatrixFlag::mfTranslation:
      return {R.Left + dx(), R.Top + dy(), R.Right + dx(), R.Bottom + dy()};
    case THtMatrixFlag::mfScale:
      return {R.Left * m11() + dx(), R.Top * m22() + dy(), R.Right * m11() + dx(),
              R.Bottom * m22() + dy()};
    default: {
      const TPointF a = TransformPoint(TPointF{R.Left, R.Top});
      const TPointF b = TransformPoint(TPointF{R.Right, R.Bottom});
      TRectF res{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
      // Two opposite corners are enough without rotation or skew. At 45 degrees the square
      // 0,0,10,10 sends both to x = 0, and the other two widen the box to about -7.07..7.07.
      if (!(About0(m12()) && About0(m21()))) {
        for (const TPointF p :
             {TransformPoint(TPointF{R.Left, R.Bottom}), TransformPoint(TPointF{R.Right, R.Top})}) {
          res.Left = std::min(res.Left, p.X);
          res.Top = std::min(res.Top, p.Y);
          res.Right = std::max(res.Right, p.X);
          res.Bottom = std::max(res.Bottom, p.Y);
        }
      }
      return res;
    }
  }
}

// A sum, not a length: exact when one term is zero, but about 1.41 for a plain 45 degree rotation.
float THtMatrixData::XScale() const {
  return std::fabs(m11()) + std::fabs(m12());
}
float THtMatrixData::YScale() const {
  return std::fabs(m21()) + std::fabs(m22());
}

// The length of (m11, m12), with the larger term taken out so that squaring cannot overflow: 3 and
// 4 give 4 * sqrt(1 + 0.5625) = 5.
float THtMatrixData::ScaleFactor() const {
  const float a = std::fabs(m11()), b = std::fabs(m12());
  const float big = std::max(a, b), small = std::min(a, b);
  if (big == 0) return 0;
  const float r = small / big;
  return big * std::sqrt(1 + r * r);
}

// Offsets are ignored, and M must not be null.
bool THtMatrixData::SameScaleRotate(const THtMatrixData* M) const {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(double(Data[i]) - double(M->Data[i])) > 0.000001) return false;
  return true;
}

String THtMatrixData::AsString(bool UsePX) const {
  TFastString fs(64);
  const bool scale = Flags == THtMatrixFlag::mfScale || Flags == THtMatrixFlag::mfNegativeScale;
  // A scale with an offset is written whole: scale 2 with dx = 10 gives matrix(2,0,0,2,10,0),
  // whatever UsePX says. An identity gives an empty string.
  if (Flags == THtMatrixFlag::mfRotation || (scale && (dx() != 0 || dy() != 0))) {
    fs.Add(u"matrix(");
    for (int i = 0; i < 6; ++i) {
      if (i) fs.AddChar(u',');
      AddNum(fs, Data[i]);
    }
    fs.AddChar(u')');
  } else {
    if (!About0(dx()) || !About0(dy())) {
      fs.Add(u"translate(");
      AddNum(fs, dx());
      fs.Add(UsePX ? u"px," : u",");
      AddNum(fs, dy());
      fs.Add(UsePX ? u"px)" : u")");
    }
    if (scale) {
      fs.Add(u" scale(");
      AddNum(fs, m11());
      fs.AddChar(u',');
      AddNum(fs, m22());
      fs.AddChar(u')');
    }
  }
  return fs.AsString();
}

String THtMatrixData::AsStringScaleRotate() const {
  if (Flags == THtMatrixFlag::mfRotation)
    return u"matrix(" + Num(m11()) + u"," + Num(m12()) + u"," + Num(m21()) + u"," + Num(m22()) +
           u",0,0)";
  if (!About1(m11()) || !About1(m22())) return u" scale(" + Num(m11()) + u"," + Num(m22()) + u")";
  return String();
}

std::unique_ptr<THtCustomMatrix> THtCustomMatrix::CreateScaled(float ScaleX, float ScaleY) {
  return std::make_unique<THtCustomMatrix>(ScaleX, 0, 0, ScaleY, 0, 0);
}

std::unique_ptr<THtCustomMatrix> THtCustomMatrix::CreateRotation(float AAngle) {
  auto m = std::make_unique<THtCustomMatrix>();
  m->Matrix.CreateRotation(AAngle);
  return m;
}

float THtCustomMatrix::Determinant() const {
  return Matrix.m11() * Matrix.m22() - Matrix.m12() * Matrix.m21();
}

std::unique_ptr<THtCustomMatrix> THtCustomMatrix::Clone() const {
  auto m = std::make_unique<THtCustomMatrix>();
  m->Matrix = Matrix;
  return m;
}

String THtCustomMatrix::AsString(bool UsePX) const {
  const THtMatrixData& m = Matrix;
  if (m.Flags == THtMatrixFlag::mfRotation)
    return u"matrix(" + Num(m.m11()) + u"," + Num(m.m12()) + u"," + Num(m.m21()) + u"," +
           Num(m.m22()) + u"," + Num(m.dx()) + u"," + Num(m.dy()) + u")";
  String s;
  // Translate is written before scale because the rightmost function acts on a point first, which
  // leaves the offset unscaled, as in the matrix.
  if (!About0(m.dx()) || !About0(m.dy())) {
    if (UsePX)
      s += u" translate(" + Num(m.dx()) + u"px," + Num(m.dy()) + u"px)";
    else
      s += u" translate(" + Num(m.dx()) + u"," + Num(m.dy()) + u")";
  }
  if (!About1(m.m11()) || !About1(m.m22()))
    s += u" scale(" + Num(m.m11()) + u"," + Num(m.m22()) + u")";
  return s;
}

THtCustomMatrixStack::THtCustomMatrixStack()
    : FCurrentMatrix(std::make_unique<THtCustomMatrix>()) {}

THtCustomMatrixStack::~THtCustomMatrixStack() = default;

// The current object itself goes onto the stack and a copy takes its place, so a pointer taken
// earlier refers to the saved matrix. The copy comes first because the move leaves FCurrentMatrix
// null.
void THtCustomMatrixStack::SaveState() {
  auto copy = FCurrentMatrix->Clone();
  FItems.push_back(std::move(FCurrentMatrix));
  FCurrentMatrix = std::move(copy);
}

// Destroys the current matrix and brings back the last saved object; without a matching save it
// throws and changes nothing.
void THtCustomMatrixStack::RestoreState() {
  if (FItems.empty()) throw EAssertionFailed("Assertion failure (htcanvas)");
  FCurrentMatrix = std::move(FItems.back());
  FItems.pop_back();
}

}  // namespace ht
