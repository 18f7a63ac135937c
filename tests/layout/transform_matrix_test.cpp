// Element transforms in both roles: the matrix a transform list builds (about
// the origin, transform-origin 0 0), the order lists apply in, the functions
// that build nothing, and the ones that make an element unpaintable.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/engine_roles.h"
#include "layout/layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

struct TransformMatrixTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;

  void SetUp() override { Config.Start(); }
  // The element "t", 100 x 50, with Transform, laid out and its matrix built.
  TElement* Transformed(StringView Transform) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    String html = u"<div id=t style=\"width:100px;height:50px;transform-origin:0 0;transform:";
    html += Transform;
    html += u"\"></div>";
    Doc->Parse(LayoutTestPage(html));
    Doc->CalcSize(400, 300);
    return ElementById(*Doc, u"t");
  }
};
HT_ENGINE_ROLES(TransformMatrixTest);

TEST_P(TransformMatrixTest, MatrixOfATransformList) {
  struct Case {
    const char16_t* Transform;
    float M[6];  // m11 m12 m21 m22 dx dy
  };
  const float c60 = 0.5f, s60 = std::sqrt(3.0f) / 2;
  const Case cases[] = {
      {u"translate(5px)", {1, 0, 0, 1, 5, 0}},
      // A list applies its functions from the right: the matrix first, then the translation.
      {u"translate(5px) matrix(1,0,0,1,10,20)", {1, 0, 0, 1, 15, 20}},
      {u"scale(2) translate(5px, 1px)", {2, 0, 0, 2, 10, 2}},
      {u"translate(5px, 1px) scale(2)", {2, 0, 0, 2, 5, 1}},
      {u"rotate(60deg)", {c60, s60, -s60, c60, 0, 0}},
      {u"matrix(2,0,0,3,4,5)", {2, 0, 0, 3, 4, 5}},
      // rotateX turns the box about its horizontal axis: the height shrinks by cos.
      {u"rotateX(60deg)", {1, 0, 0, c60, 0, 0}},
      // Fewer than six values make no matrix.
      {u"matrix(2,0,0,3)", {1, 0, 0, 1, 0, 0}},
      {u"skew()", {1, 0, 0, 1, 0, 0}},
      // A skew slants the x axis by its first angle and the y axis by its second.
      {u"skewX(45deg)", {1, 0, 1, 1, 0, 0}},
      {u"skewY(45deg)", {1, 1, 0, 1, 0, 0}},
      {u"skew(45deg)", {1, 0, 1, 1, 0, 0}},
      {u"skew(45deg, -45deg)", {1, -1, 1, 1, 0, 0}},
      {u"skewX(0.125turn) translate(5px)", {1, 0, 1, 1, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(httest::U8(c.Transform));
    TElement* t = Transformed(c.Transform);
    ASSERT_TRUE(t);
    const TRectF b = t->BorderRect();
    ASSERT_TRUE(t->CalcTransformMatrix(-b.Left, -b.Top));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(t->M().Data[i], c.M[i], 1e-4) << "entry " << i;
  }
}

TEST_P(TransformMatrixTest, EmptyListsAreTheIdentity) {
  for (const char16_t* t : {u"skew()", u"matrix(2,0,0,3)", u"none"}) {
    SCOPED_TRACE(httest::U8(t));
    TElement* e = Transformed(t);
    ASSERT_TRUE(e->CalcTransformMatrix(0, 0));
    EXPECT_EQ(e->M().Flags, THtMatrixFlag::mfIdentity);
  }
}

TEST_P(TransformMatrixTest, ZeroScaleIsNotPainted) {
  for (const char16_t* t : {u"scale(0)", u"scale(0, 1)", u"scaleY(0)"}) {
    SCOPED_TRACE(httest::U8(t));
    EXPECT_FALSE(Transformed(t)->CalcTransformMatrix(0, 0));
  }
}

}  // namespace
}  // namespace ht
