// An animated GIF on the Qt canvas and the animation clock, driven by hand: its
// frames advance while a paint finds it in view; scrolled out of view, the next
// paint clears the mark, the document leaves the clock and the frame stays.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/encoding/base64.h"
#include "core/system/main_thread.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/manual_clock.h"
#include "layout/replaced/image_element.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_drawing_objects.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::TManualClock;

TEST(AnimatedPicture, GifScrolledOutOfViewStopsBeingStepped) {
  httest::TestApp();
  InstallQtCanvas();
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  TManualClock clock;
  auto owned = std::make_unique<TAnimationThread>(TAnimationThreadOptions{&clock, false}, false);
  TAnimationThread* thread = owned.get();
  config.SetAnimationThread(std::move(owned));
  if (config.ElementClasses().GetElementClass(u"img") != &TImageElement::StaticClass())
    config.RegisterElementClass(u"img", &TImageElement::StaticClass());
  const auto pass = [&](int32_t Ms) {
    clock.Now += Ms;
    thread->Cycle();
    MainThread::Pump();
  };

  // Three frames of 100 ms each, looping for ever.
  const std::string gif = httest::ReadFile(httest::DataPath("anim3.gif"));
  ASSERT_FALSE(gif.empty());
  THtDocument d(&CanvasFMXClass(), false, &config);
  d.OnRepaint = [](THtDocument*) {};  // the test paints itself
  d.Parse(u"<body style='margin:0'><img src='data:image/gif;base64," +
          BytesToBase64NoWrap(TBytes(gif.begin(), gif.end())) +
          u"' style='display:block;width:40px;height:40px'><div style='height:2000px'></div>"
          u"</body>");
  d.CalcSize(100, 100);
  QImage view(100, 100, QImage::Format_ARGB32_Premultiplied);
  const auto paint = [&](float OffsetY) {
    QPainter p(&view);
    d.Draw(&p, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0, OffsetY, 0);
  };
  paint(0);
  TImageElement* e = nullptr;
  for (THtNode* n = &d; n && !e; n = n->NextNode()) e = dynamic_cast<TImageElement*>(n);
  ASSERT_NE(e, nullptr);
  auto* im = dynamic_cast<THtImageFMX*>(e->HI);
  ASSERT_NE(im, nullptr);
  ASSERT_TRUE(im->Animated);
  ASSERT_TRUE(d.HasAnimatedImages);
  ASSERT_TRUE(d.SubscribedtoAnimation);
  EXPECT_EQ(im->FrameIndex(), 0);
  pass(100);
  EXPECT_EQ(im->FrameIndex(), 1);
  pass(100);
  EXPECT_EQ(im->FrameIndex(), 2);

  // Scrolled down by 500 px: the picture is above the view.
  paint(-500);
  EXPECT_FALSE(d.HasAnimatedImages);
  d.NeedRepaint = false;
  pass(10);
  EXPECT_FALSE(d.SubscribedtoAnimation);
  EXPECT_EQ(thread->DocCount(), 0u);
  for (int i = 0; i < 3; ++i) pass(100);
  EXPECT_EQ(im->FrameIndex(), 2);

  // Back in view, the animation goes on (and wraps to the first frame).
  paint(0);
  EXPECT_TRUE(d.SubscribedtoAnimation);
  pass(100);
  EXPECT_EQ(im->FrameIndex(), 0);
}

}  // namespace
}  // namespace ht
