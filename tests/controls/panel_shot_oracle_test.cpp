// What a document panel shows, against headless Chromium: coloured boxes (no
// text) in a panel zoomed to 1.5 and scrolled 300 panel pixels down, grabbed on
// an X server (Xvfb), equal Chromium's screenshot at device scale 1.5 scrolled to
// 200 CSS pixels. ImageMagick's compare (5 % fuzz) marks the pixels that differ;
// each must lie on an edge of Chromium's picture, at most 1 pixel from it.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "test_util.h"

namespace {

// A colour change between the pixel and one of its neighbours within 1 px.
bool NearEdge(const QImage& Im, int X, int Y) {
  const QRgb c = Im.pixel(X, Y);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = X + dx, y = Y + dy;
      if (x < 0 || y < 0 || x >= Im.width() || y >= Im.height()) continue;
      const QRgb n = Im.pixel(x, y);
      if (std::abs(qRed(n) - qRed(c)) + std::abs(qGreen(n) - qGreen(c)) +
              std::abs(qBlue(n) - qBlue(c)) >
          24)
        return true;
    }
  return false;
}

TEST(PanelShotOracle, ZoomedAndScrolledBoxesEqualChromiumAtItsDeviceScale) {
  const std::string dir = httest::TempDir() + "panel_shot/";
  std::filesystem::create_directories(dir);
  std::string body;
  // Boxes at whole and half pixels, borders, a rounded corner, nested boxes,
  // above, across and below the view (CSS 200..400 of a 300 x 200 view).
  const char* boxes[] = {
      "left:10px;top:150px;width:120px;height:80px;background:#d02020",
      "left:140px;top:210px;width:100px;height:60px;background:#2040c0;border:4px solid #20a040",
      "left:20px;top:260px;width:90.5px;height:50.5px;background:#e0c000",
      "left:150px;top:300px;width:130px;height:70px;background:#803090;border-radius:12px",
      "left:40px;top:330px;width:60px;height:120px;background:#00a0a0",
      "left:60px;top:350px;width:20px;height:20px;background:#ffffff",
      "left:200px;top:390px;width:80px;height:80px;background:#404040",
      "left:0;top:0;width:300px;height:30px;background:#f08080",
  };
  for (const char* b : boxes)
    body += std::string("<div style=\"position:absolute;") + b + "\"></div>";
  const std::string page = httest::TempFile(
      "panel_shot/boxes.html",
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>html,body{margin:0;"
      "background:#fff}</style></head><body><div style=\"position:relative;width:300px;"
      "height:1200px\">" +
          body + "</div></body></html>\n");
  const std::string theirs = dir + "chromium.png", ours = dir + "panel.png";
  int status = -1;
  std::string log = httest::RunCommand(std::string(httest::Python()) + " '" + HT_TEST_DATA +
                                           "/chromium_panel_shot.py' '" + page + "' '" + theirs +
                                           "' 300 200 1.5 200 2>&1",
                                       &status);
  ASSERT_EQ(status, 0) << log;
  // A private Xvfb on a free display (it writes the number to descriptor 3);
  // starts are taken one at a time, as the other X tests take them.
  const std::string script = httest::XvfbScript("panel_shot/xvfb.sh", "1024x768x24");
  log = httest::RunCommand("bash '" + script + "' " +
                               httest::Htcli("panel-shot '" + page + "' '" + ours +
                                             "' --size 450x300 --zoom 1.5 --scroll 0,300") +
                               " 2>&1",
                           &status);
  ASSERT_EQ(status, 0) << log;
  const std::string diff = dir + "diff.png";
  const std::string ae = httest::RunCommand(
      "compare -metric AE -fuzz 5% -highlight-color black -lowlight-color white -compose src '" +
          theirs + "' '" + ours + "' '" + diff + "' 2>&1",
      &status);
  ASSERT_NE(WEXITSTATUS(status), 2) << ae;
  QImage t(QString::fromStdString(theirs)), o(QString::fromStdString(ours)),
      d(QString::fromStdString(diff));
  ASSERT_EQ(t.size(), QSize(450, 300));
  ASSERT_EQ(o.size(), t.size());
  ASSERT_EQ(d.size(), t.size());
  long differing = 0, offEdge = 0;
  for (int y = 0; y < d.height(); ++y)
    for (int x = 0; x < d.width(); ++x) {
      if (qGray(d.pixel(x, y)) > 128) continue;
      ++differing;
      if (!NearEdge(t, x, y)) {
        if (offEdge < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " differs off an edge: ours "
                        << QColor(o.pixel(x, y)).name().toStdString() << ", Chromium "
                        << QColor(t.pixel(x, y)).name().toStdString();
        ++offEdge;
      }
    }
  EXPECT_EQ(offEdge, 0) << differing << " pixels differ (compare: " << ae << ")";
  // Most edge pixels agree too.
  EXPECT_LT(differing, 2000) << ae;
}

}  // namespace
