// The floating toolbars and the formula band under an X server (`htcli
// edit-shot` on the xcb platform in Xvfb): a mouse selection shows the
// selection toolbar above the selection, its copy button puts the selected
// text on the X clipboard (read back by xclip while the editor holds it; the
// copy button stands in a host's own selection toolbar), and
// a double click on a formula opens the band over it. The screen grabs are
// checked for what was drawn where the toolbar and the band stand.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "test_util.h"

namespace {

using httest::OnPath;
using httest::RunCommand;

struct Rect {
  int X = 0, Y = 0, W = 0, H = 0;
};

// The rectangle of a "NAME: X,Y WxH" line; W is 0 when there is none.
Rect RectOf(const std::string& Out, const std::string& Name) {
  Rect r;
  std::istringstream in(Out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(Name + ": ", 0) == 0)
      std::sscanf(l.c_str() + Name.size() + 2, "%d,%d %dx%d", &r.X, &r.Y, &r.W, &r.H);
  return r;
}

// The number of different colours inside R of the image.
size_t Colours(const QImage& Image, const Rect& R) {
  std::set<QRgb> seen;
  for (int y = std::max(0, R.Y); y < std::min(Image.height(), R.Y + R.H); ++y)
    for (int x = std::max(0, R.X); x < std::min(Image.width(), R.X + R.W); ++x)
      seen.insert(Image.pixel(x, y));
  return seen.size();
}

std::string RunX(const std::string& Script, const std::string& Dir, int& Status) {
  return RunCommand(
      "flock /tmp/ht-xvfb-start.lock timeout 120 xvfb-run -a -s '-screen 0 "
      "1024x768x24 -nolisten tcp' bash '" +
          Script + "' '" + std::string(HT_HTCLI) + "' '" + Dir + "' 2>&1",
      &Status);
}

TEST(EditToolbarsX11Oracle, TheCopyButtonPutsTheSelectionOnTheXClipboard) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xclip", "flock", "timeout"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is missing: run tools/setup.sh";
  const std::string page =
      httest::TempFile("copy_page.html", "<p>first line</p><p>second</p><p>hello wide world</p>");
  const std::string dir = page.substr(0, page.rfind('/'));
  const std::string script = httest::TempFile(
      "copy.sh",
      "set -u\n"
      "H=\"$1\"; D=\"$2\"\n"
      "QT_QPA_PLATFORM=xcb \"$H\" edit-shot \"$D/copy_page.html\" host-toolbar "
      "drag:22:26 selection-item:copy \"hold:$D/stop\" > \"$D/out.txt\" 2> \"$D/err.txt\" &\n"
      "P=$!\n"
      "for i in $(seq 400); do grep -q '^held' \"$D/out.txt\" 2>/dev/null && break; sleep 0.05; "
      "done\n"
      "echo \"text: $(timeout 10 xclip -o -selection clipboard)\"\n"
      "echo \"html: $(timeout 10 xclip -o -selection clipboard -t text/html)\"\n"
      "touch \"$D/stop\"\n"
      "wait $P\n"
      "cat \"$D/out.txt\" \"$D/err.txt\"\n");
  int status = 0;
  const std::string out = RunX(script, dir, status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("selection: wide\n"), std::string::npos) << out;
  EXPECT_NE(out.find("text: wide\n"), std::string::npos) << out;
  const size_t html = out.find("html: ");
  ASSERT_NE(html, std::string::npos) << out;
  const std::string line = out.substr(html, out.find('\n', html) - html);
  EXPECT_NE(line.find("wide"), std::string::npos) << line;
  EXPECT_EQ(line.find("hello"), std::string::npos) << line;
}

TEST(EditToolbarsX11Oracle, ScreenshotsOfTheSelectionToolbarAndTheFormulaBand) {
  for (const char* tool : {"xvfb-run", "Xvfb", "flock", "timeout"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is missing: run tools/setup.sh";
  std::string text;
  for (int i = 0; i < 6; ++i) text += "<p>Paragraph " + std::to_string(i) + " of plain text.</p>";
  const std::string page = httest::TempFile(
      "shot_page.html", text +
                            "<p>The formula <math id=\"m\"><mi>x</mi><mo>=</mo><mfrac><mi>a</mi>"
                            "<mi>b</mi></mfrac></math> in a line.</p>" +
                            text);
  const std::string dir = page.substr(0, page.rfind('/'));
  const std::string script =
      httest::TempFile("shots.sh",
                       "set -u\n"
                       "H=\"$1\"; D=\"$2\"\n"
                       "QT_QPA_PLATFORM=xcb \"$H\" edit-shot \"$D/shot_page.html\" drag:142:156 "
                       "\"shot:$D/selection.png\" dclick:m \"shot:$D/formula.png\"\n");
  int status = 0;
  const std::string out = RunX(script, dir, status);
  ASSERT_EQ(status, 0) << out;
  // The screens stay for a person to look at.
  if (const char* keep = std::getenv("HT_KEEP_SHOTS"))
    RunCommand("cp '" + dir + "/selection.png' '" + dir + "/formula.png' '" + keep + "'");
  const size_t shot = out.find("== shot:");
  ASSERT_NE(shot, std::string::npos) << out;
  const Rect toolbar = RectOf(out.substr(0, shot), "toolbar");
  ASSERT_GT(toolbar.W, 100) << out;
  QImage sel(QString::fromStdString(dir + "/selection.png"));
  ASSERT_FALSE(sel.isNull()) << out;
  // The toolbar is drawn where its window stands (buttons, icons, text) ...
  EXPECT_GT(Colours(sel, toolbar), 8u) << out;
  // ... above the selection, which lies in the editor at 40,40.
  EXPECT_LT(toolbar.Y, 40 + 500);
  const Rect band = RectOf(out.substr(out.find("== dclick:m")), "band");
  ASSERT_EQ(band.H, 160) << out;
  QImage formula(QString::fromStdString(dir + "/formula.png"));
  ASSERT_FALSE(formula.isNull()) << out;
  // The band shows the formula and its toolbar.
  EXPECT_GT(Colours(formula, band), 8u) << out;
  EXPECT_GE(band.Y, 40);
  EXPECT_LE(band.Y + band.H, 40 + 500);
}

// The docked toolbar under an X server: the screen with the band shown and
// without it differs only in the band's rows (ImageMagick compare on the parts
// above and below it; above it the blinking caret may differ), and the band
// holds drawn items.
TEST(EditToolbarsX11Oracle, OnlyTheDockedBandsRowsDifferOnScreen) {
  for (const char* tool : {"xvfb-run", "Xvfb", "flock", "timeout", "compare", "convert"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is missing: run tools/setup.sh";
  const std::string page = httest::TempFile(
      "band_page.html", "<p>first line of the page</p><p>second</p><p>hello wide world</p>");
  const std::string dir = page.substr(0, page.rfind('/'));
  const std::string script = httest::TempFile(
      "band.sh",
      "set -u\n"
      "H=\"$1\"; D=\"$2\"\n"
      "QT_QPA_PLATFORM=xcb \"$H\" edit-shot \"$D/band_page.html\" docked:on \"shot:$D/on.png\" "
      "docked:off \"shot:$D/off.png\" 2>&1\n");
  int status = 0;
  const std::string out = RunX(script, dir, status);
  ASSERT_EQ(status, 0) << out;
  const Rect band = RectOf(out, "docked");
  ASSERT_GT(band.W, 0) << out;
  ASSERT_GT(band.H, 10) << out;
  const QImage on(QString::fromStdString(dir + "/on.png"));
  ASSERT_FALSE(on.isNull());
  EXPECT_GT(Colours(on, band), 3u) << "the band is drawn";
  // The absolute error count of two crops of the two shots.
  const auto differing = [&](int Top, int Height) {
    const std::string geometry =
        std::to_string(on.width()) + "x" + std::to_string(Height) + "+0+" + std::to_string(Top);
    int st = 0;
    const std::string r = RunCommand("compare -metric AE \"" + dir + "/on.png[" + geometry +
                                         "]\" \"" + dir + "/off.png[" + geometry + "]\" null: 2>&1",
                                     &st);
    return std::atoll(r.c_str());
  };
  // Above the band only the caret may differ (it blinks): one column of it.
  const QImage off(QString::fromStdString(dir + "/off.png"));
  ASSERT_EQ(off.size(), on.size());
  std::set<int> columns;
  long long above = 0;
  for (int y = 0; y < band.Y; ++y)
    for (int x = 0; x < on.width(); ++x)
      if (on.pixel(x, y) != off.pixel(x, y)) {
        columns.insert(x);
        ++above;
      }
  EXPECT_EQ(differing(0, band.Y), above) << "ImageMagick and the pixels agree";
  EXPECT_LE(columns.size(), 1u) << "above the band more than the caret differs";
  EXPECT_LE(above, 30) << "above the band more than the caret differs";
  EXPECT_EQ(differing(band.Y + band.H, on.height() - band.Y - band.H), 0) << "below the band";
  EXPECT_GT(differing(band.Y, band.H), 100) << "the band's rows";
}

}  // namespace
