/*
 * Checks 2D affine matrices: how their six numbers are classified, the order in which combined
 * transforms act on a point, rectangles, inverses, text forms and the save and restore stack.
 * Expected values are worked out by hand on small matrices, mostly built through one short helper.
 * The flag matters throughout, since products and inverses must leave it in step with the numbers.
 */
#include "canvas/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ht {
namespace {

using F = THtMatrixFlag;

THtMatrixData M(float a, float b, float c, float d, float e, float f) {
  return THtMatrixData::Make(a, b, c, d, e, f);
}

TEST(Matrix, Classification) {
  // Tiny deviations count as none: an offset of 0.00005 is still the identity, and a shear of 0.5
  // falls under rotation.
  const struct {
    THtMatrixData m;
    F flag;
  } cases[] = {
      {M(1, 0, 0, 1, 0.00005f, 0), F::mfIdentity}, {M(1, 0, 0, 1, 0.5f, 0), F::mfTranslation},
      {M(2, 0, 0, 2, 0, 0), F::mfScale},           {M(-1, 0, 0, 1, 0, 0), F::mfNegativeScale},
      {M(1, 0.5f, 0, 1, 0, 0), F::mfRotation},     {M(1, 0, 0.0000005f, 1, 0, 0), F::mfIdentity},
  };
  for (const auto& c : cases) EXPECT_EQ(c.m.Flags, c.flag);
}

TEST(Matrix, MultiplyOrder) {
  const THtMatrixData S = M(2, 0, 0, 2, 0, 0), T = M(1, 0, 0, 1, 10, 0);
  THtMatrixData st = S;
  st.Multiply(T);  // translate first, then scale
  EXPECT_EQ(st.TransformPoint(TPointF{1, 1}), (TPointF{22, 2}));
  THtMatrixData ts = T;
  ts.Multiply(S);
  // Here the point is scaled to (2,2) first and then moved to (12,2).
  EXPECT_EQ(ts.TransformPoint(TPointF{1, 1}), (TPointF{12, 2}));
  EXPECT_EQ(ts.Flags, F::mfScale);

  // Translate and Scale act on points in the order of the calls, the reverse of Multiply: (1,1)
  // moves to (11,1), then doubles to (22,2).
  THtMatrixData a;
  a.Translate(10, 0);
  a.Scale(2, 2);
  EXPECT_EQ(a.TransformPoint(TPointF{1, 1}), (TPointF{22, 2}));
  THtMatrixData b;
  b.Scale(2, 2);
  b.Translate(10, 0);
  EXPECT_EQ(b.TransformPoint(TPointF{1, 1}), (TPointF{12, 2}));
}

TEST(Matrix, RotateAndRects) {
  THtMatrixData r;
  r.Rotate(90);
  const TPointF p = r.TransformPoint(TPointF{1, 0});
  EXPECT_NEAR(p.X, 0, 1e-6);
  EXPECT_NEAR(p.Y, 1, 1e-6);
  // The result is the box around the turned corners: (10,0) goes to (0,10) and (0,10) to (-10,0).
  const TRectF rr = r.TransformRect({0, 0, 10, 10});
  EXPECT_NEAR(rr.Left, -10, 1e-5);
  EXPECT_NEAR(rr.Top, 0, 1e-5);
  EXPECT_NEAR(rr.Right, 0, 1e-5);
  EXPECT_NEAR(rr.Bottom, 10, 1e-5);
  EXPECT_EQ(M(-1, 0, 0, 1, 0, 0).TransformRect({0, 0, 10, 10}), (TRectF{-10, 0, 0, 10}));
}

TEST(Matrix, Inverse) {
  THtMatrixData m = M(2, 0, 0, 4, 10, 20);
  EXPECT_TRUE(m.Inverse());
  const float want[6] = {0.5f, 0, 0, 0.25f, -5, -5};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(m.Data[i], want[i]) << i;
  // The determinant is 1*4 - 2*2 = 0; the call still returns true and leaves the identity.
  THtMatrixData singular = M(1, 2, 2, 4, 0, 0);
  EXPECT_TRUE(singular.Inverse());
  EXPECT_EQ(singular.Flags, F::mfIdentity);
  EXPECT_EQ(singular.Data[0], 1);
  EXPECT_EQ(singular.Data[1], 0);
}

TEST(Matrix, AsString) {
  EXPECT_EQ(M(1, 0, 0, 1, 10.5f, 0).AsString(true), u"translate(10.5px,0px)");
  EXPECT_EQ(M(0.5f, 0, 0, 0.5f, 0, 0).AsString(true), u" scale(.5,.5)");
  EXPECT_EQ(M(0.5f, 0, 0, 0.5f, 1, 0).AsString(true), u"matrix(.5,0,0,.5,1,0)");
  EXPECT_EQ(THtMatrixData().AsString(true), u"");
  THtCustomMatrix cm(0.5f, 0, 0, 0.5f, 1, 0);
  EXPECT_EQ(cm.AsString(false), u" translate(1,0) scale(0.5,0.5)");
  EXPECT_EQ(M(1, 0.5f, 0, 1, 3, 4).AsStringScaleRotate(), u"matrix(1,0.5,0,1,0,0)");
}

TEST(Matrix, StackSaveRestore) {
  THtCustomMatrixStack st;
  THtCustomMatrix* first = st.CurrentMatrix();
  st.SaveState();
  st.Multiply(M(1, 0, 0, 1, 5, 5));
  EXPECT_FALSE(st.CurrentMatrix()->IsIdentity());
  st.RestoreState();
  EXPECT_EQ(st.CurrentMatrix(), first);
  EXPECT_TRUE(st.CurrentMatrix()->IsIdentity());
  // A restore without a save throws and leaves the bottom matrix in place.
  EXPECT_THROW(st.RestoreState(), EAssertionFailed);
  EXPECT_EQ(st.CurrentMatrix(), first);
}

}  // namespace
}  // namespace ht
