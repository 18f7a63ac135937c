// A panel freed in the middle of a smooth scroll on the real animation clock:
// the clock's thread never steps it again (also built under ThreadSanitizer,
// tools/tsan.sh).
#include <gtest/gtest.h>

#include <QTest>

#include "panel_test_app.h"

namespace ht {
namespace {

TEST(PanelThreads, APanelFreedInASmoothScrollLeavesTheRealClock) {
  httest::PanelApp();
  THtEngineConfig config{std::make_unique<THtQtBinding>()};
  InstallQtLayoutBinding(config);
  config.Start();
  for (int round = 0; round < 5; ++round) {
    // Small enough that Qt converts its pictures on one thread (Qt is not
    // built for the race detector).
    auto p = httest::ShownPanel(config, 200, 150);
    p->SetHTML(u"<body style=\"margin:0\"><div style=\"height:3000px\"></div></body>");
    p->Scroll(0, 1000);
    p->SetTargetPosition(0, 0);
    ASSERT_TRUE(p->InSmoothScroll());
    EXPECT_GE(config.AnimationThread().ProcCount(), 1u);
    // The clock ticks into the panel while the GUI thread steps it, then the
    // panel goes in the middle of the scroll.
    for (int i = 0; i < 3; ++i) {
      QTest::qWait(12);
      p->DoPaintTimer();
    }
    EXPECT_LT(p->OffsetY, 1000);
    p.reset();
  }
  // The clock drops freed panels at its next cycle.
  for (int i = 0; i < 500 && config.AnimationThread().ProcCount() != 0; ++i) QTest::qWait(10);
  EXPECT_EQ(config.AnimationThread().ProcCount(), 0u);
  config.StopThreads();
}

}  // namespace
}  // namespace ht
