// A page shown in a document panel (THtPanel) off screen and grabbed into a PNG:
// what a window of the program shows at a size, scroll position and zoom.
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "command.h"
#include "controls/panel/panel.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"

namespace {

using namespace ht;

// "A<sep>B" as two numbers; false when it is not.
bool ParsePair(const std::string& S, char Sep, double& A, double& B) {
  // "800x600" is cut at the first separator, and strtod must use up each half: "800x" fails on the
  // empty right half, "8a0x600" on the rest after 8. A may already be overwritten when the answer
  // is false, so callers must not go on with it.
  const size_t p = S.find(Sep);
  if (p == std::string::npos) return false;
  const std::string a = S.substr(0, p), b = S.substr(p + 1);
  char* end = nullptr;
  A = strtod(a.c_str(), &end);
  if (a.empty() || !end || *end) return false;
  B = strtod(b.c_str(), &end);
  return !b.empty() && end && !*end;
}

}  // namespace

HTCLI_NAMED_COMMAND(panel_shot, "panel-shot", "FILE OUT.png [--size WxH] [--scroll X,Y] [--zoom S]",
                    "show FILE in a document panel of W x H pixels (default 800x600, at most "
                    "8192 a side, no scroll bars, white ground) off screen, zoom it to S (0.1 "
                    "to 100), scroll it by X,Y panel pixels and write what the panel shows as "
                    "PNG") {
  // Two fixed words and then pairs, so an even count means every option has its value.
  if (args.size() < 2 || args.size() % 2 != 0) return 2;
  double w = 800, h = 600, x = 0, y = 0, zoom = 1;
  for (size_t i = 2; i + 1 < args.size(); i += 2) {
    const std::string& opt = args[i];
    const std::string& v = args[i + 1];
    if (opt == "--size") {
      // Written as "not inside the range" because strtod also reads "nan": comparisons with NaN
      // are false, so this form refuses it where "w < 1 || w > 8192" would let it through. The
      // scroll and zoom checks do the same.
      if (!ParsePair(v, 'x', w, h) || !(w >= 1 && w <= 8192 && h >= 1 && h <= 8192)) {
        std::cerr << "panel-shot: --size must be WxH, 1 to 8192 pixels a side\n";
        return 2;
      }
    } else if (opt == "--scroll") {
      if (!ParsePair(v, ',', x, y) || !(x >= 0 && x <= 1e9 && y >= 0 && y <= 1e9)) {
        std::cerr << "panel-shot: --scroll must be X,Y, two numbers from 0\n";
        return 2;
      }
    } else if (opt == "--zoom") {
      char* end = nullptr;
      zoom = strtod(v.c_str(), &end);
      if (v.empty() || !end || *end || !(zoom >= 0.1 && zoom <= 100)) {
        std::cerr << "panel-shot: --zoom must be a number from 0.1 to 100\n";
        return 2;
      }
    } else {
      std::cerr << "panel-shot: unknown option " << opt << "\n";
      return 2;
    }
  }
  {
    std::error_code ec;
    // With an error code the test does not throw, which matters outside the try block. A folder or
    // a missing file is refused before Qt starts.
    if (!std::filesystem::is_regular_file(args[0], ec)) {
      std::cerr << "panel-shot: cannot read " << args[0] << "\n";
      return 1;
    }
  }
  try {
    // Static because QApplication keeps referring to argc and argv. The application itself is
    // local and declared before the panel, so it outlives that widget.
    static int argc = 1;
    static char name[] = "htcli";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallQtCanvas();
    THtEngineConfig& config = MainEngineConfig();
    InstallQtLayoutBinding(config);
    int rc = 0;
    {
      // The block ends the panel's life before the configuration's threads are stopped.
      THtPanel panel(nullptr, &config);
      panel.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      panel.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      // Fractions are cut off: 800.7 gives 800. The range check keeps both sides at 1 or more.
      panel.resize(int(w), int(h));
      panel.SetBackgroundColor(0xFFFFFFFFu);
      panel.show();
      // Lets the resize and the show take effect first, so that the page is loaded into a panel
      // that already has its final size.
      QApplication::processEvents();
      panel.LoadFromFile(Utf8ToString(args[0]));
      if (!panel.Doc()) {
        std::cerr << "panel-shot: cannot show " << args[0] << "\n";
        return 1;
      }
      // The zoom comes before the scroll because X,Y are pixels of the panel at the zoom asked
      // for; the other order would scroll the page at its old scale.
      panel.SetContentScale(float(zoom));
      panel.Scroll(float(x), float(y));
      // The viewport is grabbed, not the panel, so a frame around it stays out of the picture.
      const QImage shot = panel.viewport()->grab().toImage();
      if (!shot.save(QString::fromStdString(args[1]), "PNG")) {
        std::cerr << "cannot write " << args[1] << "\n";
        rc = 1;
      }
    }
    config.StopThreads();
    return rc;
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
}
