// What the editor's view shows under an X server (`htcli edit-shot`, keys and
// the pointer from xdotool): Ctrl+End brings the last line and the caret above
// the docked toolbar; a floating toolbar asked for near the top of the screen
// stays inside the editor and the screen; the pointer over a table without
// borders frames all its cells.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

struct TRect {
  int X = 0, Y = 0, W = 0, H = 0;
};

// The rectangle of the first line "Key: " after From.
TRect Rect(const std::string& Out, const std::string& Key, size_t From = 0) {
  TRect r;
  const size_t at = Out.find("\n" + Key + ": ", From);
  if (at == std::string::npos ||
      std::sscanf(Out.c_str() + at + Key.size() + 3, "%d,%d %dx%d", &r.X, &r.Y, &r.W, &r.H) != 4)
    ADD_FAILURE() << "no " << Key << " in\n" << Out;
  return r;
}

bool Tools() {
  for (const char* tool : {"Xvfb", "xdotool", "timeout"})
    if (!httest::OnPath(tool)) return false;
  return true;
}

TEST(EditViewX11, CtrlEndShowsTheLastLineAboveTheDockedToolbar) {
  if (!Tools()) GTEST_SKIP() << "Xvfb or xdotool is missing: run tools/setup.sh";
  std::string page;
  for (int i = 0; i < 60; ++i) page += "<p>line " + std::to_string(i) + " of the text</p>";
  page += "<p>the last line</p>";
  std::filesystem::create_directories(httest::TempDir() + "edit-view-x11");
  const std::string file = httest::TempFile("edit-view-x11/long.html", page);
  const std::string dir = file.substr(0, file.rfind('/'));
  const std::string xvfb = httest::XvfbScript("edit-view-x11/xvfb.sh", "1024x768x24");
  const std::string script = httest::TempFile(
      "edit-view-x11/keys.sh",
      "set -u\n"
      "H=\"$1\"; D=\"$2\"\n"
      "rm -f \"$D/stop\"\n"
      "\"$H\" edit-shot \"$D/long.html\" docked:on hold:\"$D/stop\" caret shot:\"$D/end.png\" "
      "selection-toolbar:300:5 > \"$D/out.txt\" 2> \"$D/err.txt\" &\n"
      "P=$!\n"
      "for i in $(seq 300); do grep -q held \"$D/out.txt\" 2>/dev/null && break; sleep 0.1; "
      "done\n"
      "W=$(xdotool search --name 'htcli edit-shot' | head -1)\n"
      "xdotool windowfocus --sync \"$W\" 2>/dev/null || true\n"
      "sleep 0.5\n"
      "xdotool key --clearmodifiers ctrl+End; sleep 0.8\n"
      "touch \"$D/stop\"\n"
      "wait $P; echo \"rc: $?\"\n"
      "grep -v '^body: ' \"$D/out.txt\"; cat \"$D/err.txt\"\n");
  int status = -1;
  const std::string out = RunCommand(
      "timeout 150 bash '" + xvfb + "' bash '" + script + "' '" + HT_HTCLI + "' '" + dir + "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  const size_t after = out.find("== caret");
  ASSERT_NE(after, std::string::npos) << out;
  const TRect caret = Rect(out, "caret", after), view = Rect(out, "view", after);
  const TRect band = Rect(out, "docked", after);
  // The caret's line lies inside the part of the view above the band.
  EXPECT_GE(caret.Y, view.Y) << out;
  EXPECT_LE(caret.Y + caret.H, view.Y + view.H) << out;
  EXPECT_LE(caret.Y + caret.H, band.Y) << out;
  EXPECT_EQ(view.Y + view.H, band.Y) << out;
  // The floating toolbar asked for 80 pixels above a point 5 pixels below the
  // view's top: inside the editor (40, 40, 800 x 500) and the screen.
  const size_t floating = out.find("== selection-toolbar");
  ASSERT_NE(floating, std::string::npos) << out;
  const TRect tb = Rect(out, "toolbar", floating);
  EXPECT_GE(tb.X, 40) << out;
  EXPECT_GE(tb.Y, 40) << out;
  EXPECT_LE(tb.X + tb.W, 840) << out;
  EXPECT_LE(tb.Y + tb.H, 540) << out;
  // The last line is drawn above the band: dark text in the rows just above it.
  QImage shot(QString::fromStdString(dir + "/end.png"));
  ASSERT_FALSE(shot.isNull());
  int dark = 0;
  for (int y = caret.Y; y < caret.Y + caret.H; ++y)
    for (int x = view.X; x < view.X + 150; ++x) dark += qGray(shot.pixel(x, y)) < 100;
  EXPECT_GT(dark, 30) << out;
}

TEST(EditViewX11, ThePointerOverABorderlessTableFramesItsCells) {
  if (!Tools()) GTEST_SKIP() << "Xvfb or xdotool is missing: run tools/setup.sh";
  std::filesystem::create_directories(httest::TempDir() + "edit-view-grid");
  const std::string file = httest::TempFile(
      "edit-view-grid/table.html",
      "<p>before</p><table bordercolor=\"#00000000\" style=\"width: 100%\"><tr><td id=\"a\">"
      "&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr><tr><td>&nbsp;</td><td>&nbsp;</td>"
      "<td id=\"z\">&nbsp;</td></tr></table><p>after</p>");
  const std::string dir = file.substr(0, file.rfind('/'));
  const std::string xvfb = httest::XvfbScript("edit-view-grid/xvfb.sh", "1024x768x24");
  const std::string script = httest::TempFile(
      "edit-view-grid/pointer.sh",
      "set -u\n"
      "H=\"$1\"; D=\"$2\"\n"
      "rm -f \"$D/stop\"\n"
      "\"$H\" edit-shot \"$D/table.html\" shot:\"$D/away.png\" hold:\"$D/stop\" "
      "shot:\"$D/over.png\" > \"$D/out.txt\" 2> \"$D/err.txt\" &\n"
      "P=$!\n"
      "for i in $(seq 300); do grep -q held \"$D/out.txt\" 2>/dev/null && break; sleep 0.1; "
      "done\n"
      "sleep 0.5\n"
      // Over the first cell (the editor's view starts at 40, 40).
      "xdotool mousemove 200 90; sleep 0.3; xdotool mousemove 205 92; sleep 0.8\n"
      "touch \"$D/stop\"\n"
      "wait $P\n"
      "cat \"$D/out.txt\"\n");
  int status = -1;
  const std::string out = RunCommand(
      "timeout 150 bash '" + xvfb + "' bash '" + script + "' '" + HT_HTCLI + "' '" + dir + "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  // The grid's faint blue lines ($A0E0E0FF drawn a half pixel off the white
  // page's grid), counted in the last column (far from the pointer).
  const auto gridPixels = [&](const std::string& Png) {
    QImage shot(QString::fromStdString(dir + "/" + Png));
    EXPECT_FALSE(shot.isNull());
    int n = 0;
    for (int y = 60; y < 200 && y < shot.height(); ++y)
      for (int x = 600; x < 840 && x < shot.width(); ++x) {
        const QRgb p = shot.pixel(x, y);
        n += qBlue(p) == 255 && qRed(p) >= 220 && qRed(p) <= 250 && qGreen(p) == qRed(p);
      }
    return n;
  };
  EXPECT_EQ(gridPixels("away.png"), 0) << out;
  EXPECT_GT(gridPixels("over.png"), 100) << out;
}

}  // namespace
