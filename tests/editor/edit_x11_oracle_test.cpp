// Real keys under an X server: `htcli edit-window` shows the editor in Xvfb
// (a Russian and US layout asked for), and xdotool presses keys: Cyrillic
// letters type, Ctrl with the key of Z (key code 52) undoes, Ctrl+right Alt+C
// types no copyright sign, Ctrl with the right or left Shift (key codes 62 and
// 50) sets the block's direction to rtl or ltr, and Tab moves the focus on to
// the next widget. (The Xvfb here keeps its US key map whatever setxkbmap
// asks, so the Latin letter of a key under a Russian layout is checked with a
// Cyrillic key event of scan code 52 in the GUI tests.)
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;

bool OnPath(const std::string& Tool) {
  int status = 0;
  RunCommand("command -v " + Tool + " >/dev/null 2>&1", &status);
  return status == 0;
}

TEST(EditX11Oracle, RussianLayoutKeys) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xdotool", "setxkbmap", "flock", "timeout"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is missing: run tools/setup.sh";
  const std::string page = httest::TempFile("x11_page.html", "<p>&nbsp;</p>");
  const std::string dir = page.substr(0, page.rfind('/'));
  const std::string script = httest::TempFile(
      "x11_keys.sh",
      "set -u\n"
      "H=\"$1\"; D=\"$2\"\n"
      "setxkbmap -layout ru,us -print | xkbcomp -w 0 - \"$DISPLAY\" 2>/dev/null\n"
      "QT_QPA_PLATFORM=xcb \"$H\" edit-window \"$D/x11_page.html\" \"$D/stop\" > \"$D/out.txt\" "
      "2> \"$D/err.txt\" &\n"
      "P=$!\n"
      "for i in $(seq 200); do grep -q ready \"$D/out.txt\" 2>/dev/null && break; sleep 0.05; done\n"
      "W=$(xdotool search --sync --name 'htcli edit-window' | head -1)\n"
      "xdotool windowfocus --sync \"$W\" 2>/dev/null || true\n"
      "sleep 0.5\n"
      "k() { xdotool key --clearmodifiers --delay 80 \"$@\"; sleep 0.3; }\n"
      "c() { xdotool keydown 37 keydown \"$1\" keyup \"$1\" keyup 37; sleep 0.3; }\n"
      "k Cyrillic_ka Cyrillic_u\n"
      "c 52\n"
      "k Cyrillic_a\n"
      "k ctrl+Alt_R+c\n"
      "c 62\n"
      "c 50\n"
      "k Tab\n"
      "touch \"$D/stop\"\n"
      "wait $P\n"
      "cat \"$D/out.txt\"\n");
  int status = 0;
  const std::string out = RunCommand(
      "flock /tmp/ht-xvfb-start.lock timeout 120 xvfb-run -a -s '-screen 0 1024x768x24 "
      "-nolisten tcp' bash '" +
          script + "' '" + std::string(HT_HTCLI) + "' '" + dir + "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::vector<std::string> bodies;
  std::string final, focus;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("body: ", 0) == 0) bodies.push_back(httest::UnescapeHtcli(l.substr(6)));
    if (l.rfind("final: ", 0) == 0) final = httest::UnescapeHtcli(l.substr(7));
    if (l.rfind("focus: ", 0) == 0) focus = l.substr(7);
  }
  ASSERT_FALSE(bodies.empty()) << out;
  // "ку" typed, then undone before "а" came.
  size_t typed = bodies.size(), undone = bodies.size(), a = bodies.size();
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (typed == bodies.size() && bodies[i].find("\xD0\xBA\xD1\x83") != std::string::npos)
      typed = i;
    if (typed < i && undone == bodies.size() &&
        bodies[i].find("\xD0\xBA") == std::string::npos)
      undone = i;
    if (bodies[i].find("\xD0\xB0") != std::string::npos && a == bodies.size()) a = i;
  }
  EXPECT_LT(typed, bodies.size()) << out;
  EXPECT_LT(undone, bodies.size()) << out;
  EXPECT_LT(undone, a) << out;
  EXPECT_EQ(out.find("\xC2\xA9"), std::string::npos) << out;
  EXPECT_EQ(out.find("&copy;"), std::string::npos) << out;
  EXPECT_NE(out.find("direction:rtl"), std::string::npos) << out;
  EXPECT_NE(final.find("direction:ltr"), std::string::npos) << out;
  EXPECT_NE(final.find("\xD0\xB0"), std::string::npos) << out;
  EXPECT_EQ(focus, "next") << out;
}

}  // namespace
