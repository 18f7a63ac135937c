// The label editor of the running program under an X server, driven as a user
// drives it (xdotool clicks and keys, the X clipboard read and written with
// xclip): copy, cut and paste reach the clipboard and the program keeps
// running, and misspelt words, typed and pasted, are marked on the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

// The reddish pixels of the spelling marks in a stretch of the label editor's
// first line.
int SpellingMarks(const QImage& Shot, int X0, int Y0, int Width) {
  int n = 0;
  for (int y = Y0; y < Y0 + 30 && y < Shot.height(); ++y)
    for (int x = X0; x < X0 + Width && x < Shot.width(); ++x) {
      const QRgb p = Shot.pixel(x, y);
      // The wavy line is thin and drawn softened: pink on the editor's grey.
      n += qRed(p) > 180 && qRed(p) - qGreen(p) > 40 && qRed(p) - qBlue(p) > 40;
    }
  return n;
}

TEST(LabelEditorX11, ClipboardKeysKeepTheProgramRunning) {
  for (const char* tool : {"Xvfb", "xdotool", "xclip", "import", "timeout"})
    if (!httest::OnPath(tool)) GTEST_SKIP() << tool << " is missing: run tools/setup.sh";
  const std::string dir = httest::TempDir() + "label-editor-x11/";
  std::filesystem::create_directories(dir + "data");
  // A configuration that exists opens the tab "Печать" with its editor.
  std::ofstream(dir + "data/config.xml") << "<config/>";
  const std::string xvfb = httest::XvfbScript("label-editor-x11/xvfb.sh", "1024x768x24");
  const std::string script = httest::TempFile(
      "label-editor-x11/keys.sh",
      "set -u\n"
      "Q=\"$1\"; D=\"$2\"\n"
      "QUORVINE_NO_KEYRING=1 \"$Q\" --data-dir \"$D/data\" > \"$D/q.out\" 2> \"$D/q.err\" &\n"
      "P=$!\n"
      "for i in $(seq 300); do xdotool search --name Quorvine >/dev/null 2>&1 && break; "
      "sleep 0.1; done\n"
      "sleep 1.5\n"
      // The window (992 x 460) is centred on the 1024 x 768 screen; the
      // editor lies below the five fields of the tab.
      "X=16; Y=154\n"
      "EX=$((X + 444)); EY=$((Y + 246))\n"
      "echo \"editor: $((X + 294)) $((Y + 170))\"\n"
      "alive() { kill -0 $P 2>/dev/null && echo \"alive: $1\"; }\n"
      "k() { xdotool key --clearmodifiers --delay 80 \"$@\"; sleep 0.5; }\n"
      "xdotool mousemove $EX $EY click 1; sleep 0.5\n"
      "xdotool type --delay 60 'hello world'; sleep 0.3\n"
      "k ctrl+a; k ctrl+c\n"
      "echo \"copied: $(xclip -o -selection clipboard 2>/dev/null)\"; alive copy\n"
      "k ctrl+x\n"
      "echo \"cut: $(xclip -o -selection clipboard 2>/dev/null)\"; alive cut\n"
      "k ctrl+v; alive paste\n"
      "k ctrl+a; k ctrl+c\n"
      "echo \"again: $(xclip -o -selection clipboard 2>/dev/null)\"; alive again\n"
      // Misspelt words, typed and pasted from another program.
      "k ctrl+a; k Delete\n"
      "xdotool type --delay 60 'helo world '; sleep 0.3\n"
      "printf '\\320\\237\\321\\200\\320\\265\\320\\262\\320\\265\\321\\202 "
      "\\320\\274\\320\\270\\321\\200' | xclip -selection clipboard; sleep 0.3\n"
      "k ctrl+v; sleep 1; alive spelling\n"
      "import -window root \"$D/spelling.png\"\n"

      "k ctrl+a; k ctrl+c\n"
      "echo \"text: $(xclip -o -selection clipboard 2>/dev/null)\"; alive end\n"
      "kill $P; wait $P 2>/dev/null\n"
      "cat \"$D/q.err\" >&2\n"
      "exit 0\n");
  int status = -1;
  const std::string out = RunCommand("timeout 180 bash '" + xvfb + "' bash '" + script + "' '" +
                                         HT_QUORVINE + "' '" + dir + "' 2>&1",
                                     &status);
  ASSERT_EQ(status, 0) << out;
  for (const char* step : {"copy", "cut", "paste", "again", "spelling", "end"})
    EXPECT_NE(out.find(std::string("alive: ") + step + "\n"), std::string::npos) << step << "\n"
                                                                                 << out;
  EXPECT_NE(out.find("copied: hello world\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cut: hello world\n"), std::string::npos) << out;
  EXPECT_NE(out.find("again: hello world\n"), std::string::npos) << out;
  EXPECT_NE(out.find("text: helo world \xD0\x9F\xD1\x80\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x82 "
                     "\xD0\xBC\xD0\xB8\xD1\x80"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("exception"), std::string::npos) << out;
  // Both misspelt words are underlined where the dictionaries are installed.
  if (std::filesystem::exists("/usr/share/hunspell/en_US.dic") &&
      std::filesystem::exists("/usr/share/hunspell/ru_RU.dic")) {
    int ex = 0, ey = 0;
    const size_t at = out.find("editor: ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "editor: %d %d", &ex, &ey), 2) << out;
    QImage shot(QString::fromStdString(dir + "spelling.png"));
    ASSERT_FALSE(shot.isNull());
    // "helo" at the start, "Превет" after "world".
    EXPECT_GT(SpellingMarks(shot, ex, ey, 24), 10) << out;
    EXPECT_EQ(SpellingMarks(shot, ex + 27, ey, 24), 0);  // "world"
    EXPECT_GT(SpellingMarks(shot, ex + 57, ey, 32), 10);
  }
}

}  // namespace
