// Toasts on the real animation clock: the clock's thread steps them while the
// GUI thread applies the steps, closes them and frees them; a toast freed in
// the middle of its fade is never stepped again (also built under
// ThreadSanitizer, tools/tsan.sh).
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "controls/windows/notify_window.h"
#include "panel_test_app.h"

namespace ht {
namespace {

TEST(NotifyThreads, ToastsFadeCloseAndFreeThemselvesOnTheRealClock) {
  httest::PanelApp();
  THtEngineConfig config{std::make_unique<THtQtBinding>()};
  InstallQtLayoutBinding(config);
  config.Start();
  QPointer<THtNotifyWindow> done =
      ShowNotification(u"<b>done</b>", 100, 160, 60, 0, 0, u"", &config);
  done->AnimationTime = 100;
  for (int round = 0; round < 3; ++round) {
    THtNotifyWindow* early = ShowNotification(u"early", 2000, 160, 60, 0, 100, u"", &config);
    QTest::qWait(30);
    delete early;  // in the middle of its fade-in
  }
  for (int i = 0; i < 500 && done; ++i) QTest::qWait(10);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(done.isNull());
  for (int i = 0; i < 500 && config.AnimationThread().ProcCount() != 0; ++i) QTest::qWait(10);
  EXPECT_EQ(config.AnimationThread().ProcCount(), 0u);
  config.StopThreads();
}

}  // namespace
}  // namespace ht
