#include <gtest/gtest.h>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

// Documents on the recording canvas (its reference class is the test canvas).
struct DocumentPaintTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  int NativeCanvas = 0;  // any address: the recording canvas draws into its records
  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  std::unique_ptr<THtDocument> NewDoc(const THtCanvasClass& C = MetaCanvasClass()) {
    auto d = std::make_unique<THtDocument>(&C, false, &Config);
    d->Parse(u"<p>x</p>");
    return d;
  }
  static std::string Records(THtDocument& D) {
    return static_cast<THtMetaCanvas&>(D.Surface()).Meta()->Dump();
  }
};
HT_ENGINE_ROLES(DocumentPaintTest);

TEST_P(DocumentPaintTest, ClientSizeIsInCssPixels) {
  auto d = NewDoc();
  d->SetDPI(192);
  EXPECT_EQ(d->Surface().DPI, 192);
  d->CalcSize(800, 600);
  EXPECT_EQ(d->ClientWidth, 400);
  EXPECT_EQ(d->ClientHeight, 300);
  EXPECT_FALSE(d->NeedRecalc);
  EXPECT_TRUE(d->NeedRepaint);
  d->SetDPI(96);
  d->CalcSize(800, 600);
  EXPECT_EQ(d->ClientWidth, 800);
}

TEST_P(DocumentPaintTest, SizeChangesAboveOnePixelAreReported) {
  auto d = NewDoc();
  int reported = 0;
  d->OnSizeChanged = [&](THtDocument* D) {
    ++reported;
    D->CalcSize(10, 10);  // a layout inside the handler returns at once
  };
  d->CalcSize(200, 100);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(d->ClientWidth, 200);
  d->CalcSize(201, 100);
  EXPECT_EQ(reported, 1);
  d->CalcSize(205, 100);
  EXPECT_EQ(reported, 2);
}

TEST_P(DocumentPaintTest, DrawInsideAPaintOnlyAsksForARepaint) {
  auto d = NewDoc();
  int nested = 0;
  d->BeforeEndScene = [&](THtDocument* D, THtCanvasScene&) {
    ++nested;
    D->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  };
  d->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(d->PaintCount, 1);
  EXPECT_TRUE(d->NeedRepaint);
  EXPECT_FALSE(d->Painting);
}

TEST_P(DocumentPaintTest, RepaintCallsOnRepaintOrPaintsAtOnce) {
  auto d = NewDoc();
  d->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  EXPECT_EQ(d->PaintCount, 1);
  d->Repaint();
  EXPECT_EQ(d->PaintCount, 2);
  int asked = 0;
  d->OnRepaint = [&](THtDocument*) { ++asked; };
  d->NeedRepaint = true;
  d->Repaint();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(d->PaintCount, 2);
  EXPECT_FALSE(d->NeedRepaint);
}

TEST_P(DocumentPaintTest, BlendedSelectionOutline) {
  auto d = NewDoc();
  d->BlendedSelection = true;
  d->BeforeBeginScene = [](THtDocument* D, THtCanvasScene&) {
    // Two pieces of one line (given right to left) and one piece of the next.
    D->AddSelectionRect(TRectF{50, 0, 80, 10});
    D->AddSelectionRect(TRectF{10, 0, 50, 10});
    D->AddSelectionRect(TRectF{0, 10, 30, 20});
  };
  d->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  ASSERT_EQ(d->SelectionRects().size(), 3u);
  EXPECT_EQ(d->SelectionRects()[0].Left, 10);
  EXPECT_EQ(d->SelectionRects()[1].Left, 50);
  const std::string rec = Records(*d);
  // One outline: the line's pieces merged, the next line a step to the left.
  const char* outline = "\"M10 0h70 v10 h-50 v10 h-30 v-10 h10 z\"";
  EXPECT_NE(rec.find(std::string("FillPath ") + outline + " brush #40536da5\n"), std::string::npos)
      << rec;
  EXPECT_NE(rec.find(std::string("DrawPath ") + outline + " pen #ff536da5 1\n"), std::string::npos)
      << rec;
}

TEST_P(DocumentPaintTest, NoSelectionNoOutline) {
  auto d = NewDoc();
  d->BlendedSelection = true;
  d->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  EXPECT_EQ(Records(*d).find("536da5"), std::string::npos);
}

TEST_P(DocumentPaintTest, AsBitmapHasTheDestinationSizeAndScalesTheDpi) {
  auto d = NewDoc(TestCanvasClass());
  std::unique_ptr<THtBitmap> b = d->AsBitmap(TRect{0, 0, 100, 50}, TRect{0, 0, 200, 100}, 2.0f);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Width(), 200);
  EXPECT_EQ(b->Height(), 100);
  EXPECT_EQ(d->DPI(), 192);
  EXPECT_EQ(d->Surface().DPI, 192);
  EXPECT_EQ(d->PaintCount, 1);
}

TEST_P(DocumentPaintTest, EmptyViewPortPaintsNothing) {
  auto d = NewDoc(TestCanvasClass());
  d->Draw(&NativeCanvas, TRect{0, 0, 0, 50});
  EXPECT_TRUE(static_cast<THtTestCanvas&>(d->Surface()).Log.empty());
}

}  // namespace
}  // namespace ht
