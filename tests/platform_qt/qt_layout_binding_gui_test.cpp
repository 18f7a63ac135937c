// The layout engine on the Qt binding, in process on the off-screen platform.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_drawing_objects.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

// Checks the Qt binding of the layout engine from the outside: which canvas class and colours it
// supplies, how it hands work to the Qt thread, and how it makes, saves and loads bitmaps. Each
// test runs on the process's one Qt application, which the fixture obtains first. The tests that
// wait for queued work spin a local event loop, with a timer that ends the wait if nothing
// arrives.
class QtLayoutBinding : public testing::Test {
 protected:
  void SetUp() override { httest::TestApp(); }
};

TEST_F(QtLayoutBinding, MainConfigurationDrawsWithTheQtCanvas) {
  THtEngineConfig& main = MainEngineConfig();
  EXPECT_EQ(main.DefaultCanvasClass(), &CanvasFMXClass());
  EXPECT_EQ(main.Binding().Name(), u"qt");
  THtDocument d;
  EXPECT_EQ(d.CanvasClass(), &CanvasFMXClass());
}

TEST_F(QtLayoutBinding, HighlightComesFromThePalette) {
  // The palette belongs to the whole application, so it is put back at the end; the checks in
  // between are EXPECTs, which let the test run on to that line.
  const QPalette old = QGuiApplication::palette();
  QPalette p = old;
  p.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
  p.setColor(QPalette::HighlightedText, QColor(0xFE, 0xDC, 0xBA));
  QGuiApplication::setPalette(p);
  THtQtBinding b;
  // A QColor made from three components is opaque, hence the FF on top.
  EXPECT_EQ(b.HighlightColor(), 0xFF123456u);
  EXPECT_EQ(b.HighlightTextColor(), 0xFFFEDCBAu);
  QGuiApplication::setPalette(old);
}

TEST_F(QtLayoutBinding, AWorkersPostRunsOnTheQtThread) {
  THtQtBinding b;
  std::thread::id ranOn;
  QEventLoop loop;
  std::thread worker([&] {
    b.PostToMainThread([&] {
      ranOn = std::this_thread::get_id();
      loop.quit();
    });
  });
  // Bounds the wait: if the post never runs, ranOn keeps the id of no thread and the comparison
  // fails instead of hanging.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Counts its paint events.
class TPaintCounter : public QWidget {
 public:
  int Paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++Paints; }
};

TEST_F(QtLayoutBinding, InvalidatingAHostSchedulesItsPaintFromAnyThread) {
  THtQtBinding b;
  EXPECT_FALSE(b.InvalidateHost(nullptr));
  TPaintCounter w;
  w.resize(50, 40);
  w.show();
  const auto paintsAfter = [&](int Before) {
    QEventLoop loop;
    QTimer poll;
    // Polls because the widget only counts its paints and signals nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (w.Paints > Before) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    return w.Paints > Before;
  };
  // Any count exceeds -1, so this ends at the first poll; it gives the events of show() a turn
  // before the baseline is read.
  paintsAfter(-1);
  int before = w.Paints;
  EXPECT_TRUE(b.InvalidateHost(&w));
  EXPECT_EQ(w.Paints, before);  // asked for, not painted at once
  EXPECT_TRUE(paintsAfter(before));
  before = w.Paints;
  bool answered = false;
  // This thread is blocked in join() meanwhile, so the call has to answer without the Qt thread's
  // help; the join also makes answered safe to read.
  std::thread([&] { answered = b.InvalidateHost(&w); }).join();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(paintsAfter(before));
}

TEST_F(QtLayoutBinding, AsBitmapAtScaleTwo) {
  THtEngineConfig config{std::make_unique<THtQtBinding>()};
  InstallQtLayoutBinding(config);
  THtDocument d(nullptr, false, &config);
  d.Parse(u"<p>x</p>");
  d.DefaultBackgroundColor = 0xFF00FF00u;
  std::unique_ptr<THtBitmap> b = d.AsBitmap(TRect{0, 0, 100, 50}, TRect{0, 0, 200, 100}, 2.0f);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Width(), 200);
  EXPECT_EQ(b->Height(), 100);
  // Scale 2 doubles the usual 96 dpi.
  EXPECT_EQ(d.DPI(), 192);
  EXPECT_EQ(d.Surface().DPI, 192);
  // The view was painted into the bitmap.
  const QImage& img = static_cast<THtBitmapFMX&>(*b).Bitmap;
  EXPECT_EQ(img.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(img.pixel(99, 49), 0xFF00FF00u);
}

TEST_F(QtLayoutBinding, BitmapFilesRoundTrip) {
  THtQtBinding b;
  std::unique_ptr<THtBitmap> bmp = CanvasFMXClass().CreateBitmap(3, 2, false);
  static_cast<THtBitmapFMX&>(*bmp).Bitmap.fill(QColor(10, 20, 30));
  const String file = Utf8ToString(httest::TempDir() + "qt_layout_binding.png");
  ASSERT_TRUE(b.SaveBitmapFile(*bmp, file));
  std::unique_ptr<THtBitmap> back = b.LoadBitmapFile(CanvasFMXClass(), file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width(), 3);
  // The last pixel of the 3 x 2 picture; PNG is lossless, so the colour must match exactly.
  EXPECT_EQ(static_cast<THtBitmapFMX&>(*back).Bitmap.pixel(2, 1), QColor(10, 20, 30).rgba());
  EXPECT_EQ(b.LoadBitmapFile(CanvasFMXClass(), u"/nonexistent.png"), nullptr);
}

}  // namespace
}  // namespace ht
