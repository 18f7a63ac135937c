// Hosted widgets and drawn form controls in a real window: each page of the
// form corpus is shown by `htcli form-window` in a window on a private X server
// (xvfb-run), the screen is grabbed with ImageMagick's import, and
// - every hosted widget (a "control" swatch of one colour, named by its
//   "stylesheet" attribute, or the widget of an input, select or textarea
//   filled with its "data-swatch" colour) must fill the content box that
//   headless Chromium gives the control, within 2 pixels;
// - every check box, radio and button, which the engine draws itself, must have
//   the border box Chromium gives it (as form-window reports the element's
//   box), within 2 pixels.
// The pages use the test font of the layout oracles with explicit CSS sizes.
// Known differences:
// - met by the corpus, within the 2 px: a check box stands 10 % of its height
//   below the baseline (Chromium: on it); a select's baseline is 0.7 of its
//   height less 4, plus 2 (Chromium: its centred text's);
// - left out of the corpus, a fault still open: an inline control's vertical
//   margins, and its vertical borders in its height, do not count (Chromium
//   counts both).
// A widget takes the CSS height of its box (the "tall" page); without one the
// box follows the widget's own height.
// More cases are more sections of data/form_corpus.txt.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "layout/chromium_corpus.h"
#include "test_util.h"

namespace {

bool OnPath(const std::string& Tool) {
  int status = 0;
  httest::RunCommand("command -v " + Tool + " >/dev/null 2>&1", &status);
  return status == 0;
}

struct SwatchBox {
  std::string Id, Colour;  // no colour: a control the engine draws
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

// Chromium's lines "id left top width height MARK", MARK holding "#rrggbb" for
// a hosted widget ("background:#rrggbb", "#rrggbb") or "drawn".
std::vector<SwatchBox> ParseSwatches(const std::string& Text) {
  std::vector<SwatchBox> r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::istringstream l(line);
    SwatchBox b;
    std::string sheet;
    l >> b.Id >> b.Left >> b.Top >> b.Width >> b.Height >> sheet;
    const size_t hash = sheet.find('#');
    if (hash != std::string::npos) b.Colour = sheet.substr(hash);
    r.push_back(b);
  }
  return r;
}

// form-window's lines "box id left top width height": the border boxes of the
// form controls as the document laid them out.
std::vector<SwatchBox> ParseDrawnBoxes(const std::string& Text) {
  std::vector<SwatchBox> r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("box ", 0) != 0) continue;
    std::istringstream l(line.substr(4));
    SwatchBox b;
    l >> b.Id >> b.Left >> b.Top >> b.Width >> b.Height;
    r.push_back(b);
  }
  return r;
}

// The bounding box of the pixels of exactly that colour; false when none.
bool FindColour(const QImage& Image, const QColor& C, QRect& R) {
  int left = Image.width(), top = Image.height(), right = -1, bottom = -1;
  const QRgb want = C.rgb();
  for (int y = 0; y < Image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
    for (int x = 0; x < Image.width(); ++x)
      if ((line[x] & 0xFFFFFFu) == (want & 0xFFFFFFu)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  if (right < 0) return false;
  R = QRect(QPoint(left, top), QPoint(right, bottom));
  return true;
}

TEST(FormWindowOracle, HostedWidgetsFillTheContentBoxesChromiumGivesTheirControls) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xauth", "import", "flock", "timeout"})
    ASSERT_TRUE(OnPath(tool)) << tool << " is missing: run tools/setup.sh";
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_control_boxes.py", "form_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 10u);
  size_t swatches = 0, drawnCount = 0;
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    const std::string page = corpus.Dir + "/" + name + ".html";
    const std::string shot = corpus.Dir + "/" + name + ".png";
    // One X server start at a time (see the clipboard test); the window is
    // grabbed before form-window returns.
    int status = 0;
    const std::string out = httest::RunCommand(
        "QT_QPA_PLATFORM=xcb flock /tmp/ht-xvfb-start.lock timeout 300 xvfb-run -a -s "
        "'-screen 0 1024x768x24 -nolisten tcp' " +
            httest::Htcli("form-window '" + page + "' " + width + " '" + shot + "'") + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << name << "\n" << out;
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull()) << name;
    image = image.convertToFormat(QImage::Format_RGB32);
    const std::vector<SwatchBox> boxes = ParseSwatches(text);
    const std::vector<SwatchBox> drawn = ParseDrawnBoxes(out);
    ASSERT_FALSE(boxes.empty()) << name << "\n" << text;
    for (const SwatchBox& b : boxes) {
      const std::string what = name + " " + b.Id + " " + b.Colour + "\n" + text;
      if (b.Colour.empty()) {
        // Drawn by the engine: the element's own border box.
        const auto it = std::find_if(drawn.begin(), drawn.end(),
                                     [&](const SwatchBox& d) { return d.Id == b.Id; });
        ASSERT_NE(it, drawn.end()) << what << "\n" << out;
        EXPECT_LE(std::abs(it->Left - b.Left), 2.0) << what << " x " << it->Left;
        EXPECT_LE(std::abs(it->Top - b.Top), 2.0) << what << " y " << it->Top;
        EXPECT_LE(std::abs(it->Width - b.Width), 2.0) << what << " w " << it->Width;
        EXPECT_LE(std::abs(it->Height - b.Height), 2.0) << what << " h " << it->Height;
        ++drawnCount;
        continue;
      }
      QRect r;
      ASSERT_TRUE(FindColour(image, QColor(QString::fromStdString(b.Colour)), r)) << what;
      EXPECT_LE(std::abs(r.x() - b.Left), 2.0) << what << " x " << r.x();
      EXPECT_LE(std::abs(r.y() - b.Top), 2.0) << what << " y " << r.y();
      EXPECT_LE(std::abs(r.width() - b.Width), 2.0) << what << " w " << r.width();
      EXPECT_LE(std::abs(r.height() - b.Height), 2.0) << what << " h " << r.height();
      ++swatches;
    }
  }
  EXPECT_GE(swatches, 28u);
  EXPECT_GE(drawnCount, 14u);
  std::filesystem::remove_all(corpus.Dir);
}

}  // namespace
