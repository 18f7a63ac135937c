// The toast on a clock moved by hand: placement, the fade steps, the wait, the
// close and the toast freeing itself; a toast freed early is stepped no more.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <filesystem>
#include <sstream>

#include "controls/windows/notify_window.h"
#include "layout/document/element.h"
#include "panel_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

struct Toast : testing::Test {
  httest::TPanelConfig C;
  // One 16-ms clock step and the GUI thread's share of it.
  void Step(int Ms = 16) {
    C.Cycle(Ms);
    QCoreApplication::processEvents();
  }
};

TEST_F(Toast, CentredOrPlacedAtItsCorner) {
  const QRect s = QGuiApplication::primaryScreen()->geometry();
  THtNotifyWindow* a = ShowNotification(u"a", 2000, 600, 150, -1, -1, u"", &C.Config);
  EXPECT_EQ(a->Form()->geometry(), QRect((s.width() - 600) / 2, (s.height() - 150) / 2, 600, 150));
  THtNotifyWindow* b = ShowNotification(u"b", 2000, 300, 100, 12, 34, u"", &C.Config);
  EXPECT_EQ(b->Form()->geometry(), QRect(12, 34, 300, 100));
  EXPECT_TRUE(b->Form()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(b->Form()->testAttribute(Qt::WA_TranslucentBackground));
  delete a;
  delete b;
  EXPECT_EQ(C.Thread->ProcCount(), 2u);  // dropped at the next step
  Step();
  EXPECT_EQ(C.Thread->ProcCount(), 0u);
}

TEST_F(Toast, FadesInWaitsFadesOutClosesAndFreesItself) {
  QPointer<THtNotifyWindow> t = ShowNotification(u"<b>hello</b>", 2000, 600, 150, -1, -1,
                                                 u".htnotifywindow {background: blue}", &C.Config);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Alfa(), 10);
  EXPECT_EQ(t->Stage(), TAniStage::asShow);
  ASSERT_TRUE(t->Panel() && t->Panel()->Doc());
  EXPECT_NE(t->Panel()->HTML().Text().find(u"<b>hello</b>"), String::npos);
  EXPECT_EQ(t->Panel()->Styles().Count(), 2);
  int steps = 0;
  for (int last = 10; t->Stage() == TAniStage::asShow; ++steps) {
    Step();
    if (t->Stage() == TAniStage::asShow) {
      EXPECT_EQ(t->Alfa() - last, 9);
      EXPECT_EQ(t->AppliedAlfa(), t->Alfa());
      EXPECT_FLOAT_EQ(t->Panel()->Doc()->Opacity, float(t->Alfa()) / 255.0f);
    }
    last = t->Alfa();
  }
  EXPECT_EQ(steps, 25);
  EXPECT_EQ(t->Alfa(), 230);
  EXPECT_EQ(t->WaitTime(), 2000);
  // 2000 ms of waiting: 125 steps of 16 ms.
  int waited = 0;
  while (t->Stage() == TAniStage::asWait) {
    Step();
    ++waited;
  }
  EXPECT_EQ(waited, 125);
  EXPECT_EQ(t->Stage(), TAniStage::asHide);
  int hiding = 0;
  while (t && !t->Closed()) {
    Step();
    ++hiding;
    ASSERT_LT(hiding, 100);
  }
  EXPECT_EQ(hiding, 26);
  EXPECT_FALSE(t->Form()->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(t.isNull());
  Step();
  EXPECT_EQ(C.Thread->ProcCount(), 0u);
}

TEST_F(Toast, AStepLongerThanTheFadeTakesTheWholeRange) {
  QPointer<THtNotifyWindow> t = ShowNotification(u"x", 100, 200, 50, 0, 0, u"", &C.Config);
  Step(1000);  // 400 div 1000 is 0: no division by zero, the whole range
  EXPECT_EQ(t->Stage(), TAniStage::asWait);
  EXPECT_EQ(t->Alfa(), 230);
  Step(1000);
  EXPECT_EQ(t->Stage(), TAniStage::asHide);
  Step(1000);
  EXPECT_TRUE(t->Closed());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(t.isNull());
}

TEST_F(Toast, AFreedToastIsSteppedNoMoreAndItsQueuedWorkIsDropped) {
  THtNotifyWindow* t = ShowNotification(u"x", 2000, 200, 50, 0, 0, u"", &C.Config);
  C.Cycle(16);  // a step queues GUI work for the toast
  delete t;     // before that work runs
  QCoreApplication::processEvents();
  // A new toast may take the old address: it is stepped on its own.
  THtNotifyWindow* u = ShowNotification(u"y", 2000, 200, 50, 0, 0, u"", &C.Config);
  Step();
  EXPECT_EQ(u->Alfa(), 19);
  delete u;
}

TEST_F(Toast, InfoToastIsGreenWithTheIcon) {
  THtNotifyWindow* t = ShowInfoNotification(u"Товары загружены успешно", &C.Config);
  EXPECT_EQ(t->Form()->size(), QSize(600, 150));
  EXPECT_EQ(t->ShowTime.load(), 2000);
  const String html = t->Panel()->HTML().Text();
  EXPECT_NE(html.find(u"<i class=\"fa-solid fa-circle-info\""), String::npos);
  EXPECT_NE(html.find(u"Товары загружены успешно"), String::npos);
  EXPECT_EQ(t->Panel()->Styles().Lines().back(), u".htnotifywindow {background: green}");
  for (int i = 0; i < 30; ++i) Step();
  const QImage shot = t->Panel()->viewport()->grab().toImage();
  const QColor mid = shot.pixelColor(300, 40);
  EXPECT_GT(mid.green(), 60) << mid.name().toStdString();
  EXPECT_LT(mid.red(), 40);
  EXPECT_LT(mid.blue(), 40);
  delete t;
}

// The toast's box is 80 % of the body's height, and the body (of auto height)
// fills the 150-pixel view: the user-agent sheet gives it no margin (its rule
// for the body names "_body"), so 0.8 x 150 + 20 of padding + 2 of border = 142
// pixels high and 0.95 x 600 + 22 = 592 wide, as Chromium draws the same page
// with a body of no margin in a 600 x 150 frame (its own sheet's 8-pixel margin
// gives 129.2 x 576.8 there).
TEST_F(Toast, TheBoxIsEightyPercentOfTheBody) {
  THtNotifyWindow* t = ShowInfoNotification(u"Товары загружены успешно", &C.Config);
  ASSERT_TRUE(t->Panel() && t->Panel()->Doc());
  t->Panel()->Doc()->Refresh();
  TElement* body = t->Panel()->Doc()->Body();
  ASSERT_TRUE(body);
  TElement* box = nullptr;
  for (int32_t i = 0; i < body->Count() && !box; ++i)
    if (auto* e = dynamic_cast<TElement*>(body->GetNode(i)); e && !e->IsText()) box = e;
  ASSERT_TRUE(box);
  const TRectF r = box->BorderRect();
  EXPECT_NEAR(r.Bottom - r.Top, 142, 0.1);
  EXPECT_NEAR(r.Right - r.Left, 592, 0.1);
  delete t;
}

// The text stands in the middle of the box: the table of 100 % height fills
// the box of 80 % height, and its cell centres the line (the light pixels of
// the text and icon lie about the box's middle).
TEST_F(Toast, TheTextIsCentredInTheBox) {
  THtNotifyWindow* t = ShowInfoNotification(u"Товары загружены успешно", &C.Config);
  for (int i = 0; i < 30; ++i) Step();
  TElement* body = t->Panel()->Doc()->Body();
  ASSERT_TRUE(body);
  TElement* box = nullptr;
  for (int32_t i = 0; i < body->Count() && !box; ++i)
    if (auto* e = dynamic_cast<TElement*>(body->GetNode(i)); e && !e->IsText()) box = e;
  ASSERT_TRUE(box);
  const TRectF r = box->BorderRect();
  const QImage shot = t->Panel()->viewport()->grab().toImage();
  int64_t sum = 0, count = 0, top = shot.height(), bottom = 0;
  for (int y = int(r.Top) + 3; y < int(r.Bottom) - 3 && y < shot.height(); ++y)
    for (int x = 30; x < shot.width() - 30; ++x)
      if (qGray(shot.pixel(x, y)) > 180) {
        sum += y;
        ++count;
        top = std::min<int64_t>(top, y);
        bottom = std::max<int64_t>(bottom, y);
      }
  ASSERT_GT(count, 100);
  const double middle = (r.Top + r.Bottom) / 2;
  EXPECT_NEAR(double(sum) / double(count), middle, 6) << top << " " << bottom;
  EXPECT_NEAR((top + bottom) / 2.0, middle, 6) << top << " " << bottom;
  delete t;
}

// On an X server of 1280 x 1024 (Xvfb, `htcli toast`): the information toast
// is a 600 x 150 window at (340, 437); on 16-ms steps it fades in by 9, waits
// 2000 ms, fades out, closes and frees itself; the screen shows a green box with
// the white info icon before the text.
TEST(ToastXvfb, InfoToastCentredFadedAndFreed) {
  const std::string dir = httest::TempDir() + "toast_xvfb/";
  std::filesystem::create_directories(dir);
  const std::string script = httest::XvfbScript("toast_xvfb/xvfb.sh");
  const std::string shot = dir + "screen.png";
  int status = -1;
  const std::string out = httest::RunCommand(
      "bash '" + script + "' " +
          httest::Htcli("toast 'Товары загружены успешно' '" + shot + "' --info") + " 2>/dev/null",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "window 340 437 600 150");
  std::vector<int> show, hide;
  int waits = 0;
  bool freed = false;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string key, stage;
    int alfa = 0;
    l >> key >> alfa >> stage;
    if (key == "freed") freed = true;
    if (key != "step") continue;
    if (stage == "show") show.push_back(alfa);
    if (stage == "wait") ++waits;
    if (stage == "hide") hide.push_back(alfa);
  }
  ASSERT_EQ(show.size(), 24u) << out;
  for (size_t i = 0; i < show.size(); ++i) EXPECT_EQ(show[i], 19 + 9 * int(i));
  EXPECT_EQ(waits, 125);               // the step that reached 230, then 124 more until 2000 ms
  ASSERT_EQ(hide.size(), 27u) << out;  // the wait's end, then 26 fade steps
  EXPECT_EQ(hide.front(), 230);
  EXPECT_EQ(hide[1], 221);
  EXPECT_EQ(hide.back(), 0);
  EXPECT_TRUE(freed);
  QImage im(QString::fromStdString(shot));
  ASSERT_EQ(im.size(), QSize(1280, 1024));
  // The box: green around the text, white glyph pixels of the icon left of it.
  int green = 0, white = 0;
  for (int y = 437; y < 437 + 150; ++y)
    for (int x = 340; x < 940; ++x) {
      const QColor c = im.pixelColor(x, y);
      if (c.green() > 100 && c.red() < 30 && c.blue() < 30) ++green;
      if (x < 540 && c.red() > 200 && c.green() > 200 && c.blue() > 200) ++white;
    }
  EXPECT_GT(green, 10000);
  EXPECT_GT(white, 20);
}

}  // namespace
}  // namespace ht
