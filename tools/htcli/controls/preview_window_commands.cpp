// The print preview window off screen: a file in the preview window with its
// floating toolbar, keys typed into it, and a picture of the window.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "command.h"
#include "controls/panel/panel.h"
#include "controls/preview/preview_frame.h"
#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "core/io/files.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"

// The file goes through a first document that only turns it into HTML text; the preview window is
// prepared from that text, gets the keys one by one, and is pictured together with its toolbar,
// which is a separate window.
HTCLI_COMMAND(preview, "FILE OUT.png [--keys K] [--size WxH]",
              "open FILE (HTML) in the print preview window (default 1200x800) off screen, type "
              "the characters of K into it as preview keys (digits: pages across, + and -, f: "
              "search tab; printing, saving and page setup are answered \"cancel\"), and write "
              "a PNG picture of the window with its toolbar to OUT.png; prints the page count "
              "and the zoom") {
  using namespace ht;
  if (args.size() < 2 || args.size() % 2 != 0) return 2;
  std::string keys;
  int w = 1200, h = 800;
  for (size_t i = 2; i + 1 < args.size(); i += 2) {
    if (args[i] == "--keys") {
      keys = args[i + 1];
    } else if (args[i] == "--size") {
      // Both numbers must be read: "900x" fills only w, sscanf answers 1 and the option is
      // refused.
      if (std::sscanf(args[i + 1].c_str(), "%dx%d", &w, &h) != 2 || w < 200 || h < 150 ||
          w > 8000 || h > 8000) {
        std::cerr << "preview: --size takes WxH from 200x150 to 8000x8000\n";
        return 2;
      }
    } else {
      std::cerr << "preview: unknown option " << args[i] << "\n";
      return 2;
    }
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(args[0], ec)) {
    std::cerr << "preview: cannot read " << args[0] << "\n";
    return 1;
  }
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Outside the try block, so that the application still exists when an exception is reported and
  // when the threads are stopped at the end.
  QApplication app(argc, argv);
  int rc = 0;
  try {
    InstallQtCanvas();
    THtEngineConfig& config = MainEngineConfig();
    InstallQtLayoutBinding(config);
    {
      String html;
      {
        // Needed only for its text: the block frees this document before the window is made.
        THtDocument probe(&CanvasFMXClass(), false, &config);
        probe.LoadfromFile(Utf8ToString(args[0]));
        probe.Encoding = THtmlEncoding::heDefault;
        html = probe.GetOuterHTML();
      }
      THackForm form(nullptr, w, h, u"Print Preview", &config);
      THtPreviewFrameFMX* f = form.PF;
      // The handlers are set before any key is typed. Off screen nobody could answer a modal
      // dialog, and the command would hang; false or an empty file name counts as cancelled.
      f->PrintDialog1.OnExecute = [](TPrintDialogFMX&) { return false; };
      f->OnSaveDialog = [](int32_t) { return String(); };
      f->OnPageSetup = [](int32_t&, int32_t&) { return false; };
      f->OnOpenUrl = [](const QUrl&) { return false; };
      f->Prepare(html, nullptr, u"");
      form.show();
      QCoreApplication::processEvents();
      // Qt numbers its digit and letter keys in sequence, so '3' becomes Key_0 + 3, which is
      // Key_3, and 'f' becomes Key_F. A character outside the four cases, such as a capital
      // letter, is sent with key 0 and only its text.
      for (char c : keys) {
        const QString text = QString(QChar(c));
        int key = 0;
        if (c >= '0' && c <= '9') key = Qt::Key_0 + (c - '0');
        else if (c >= 'a' && c <= 'z') key = Qt::Key_A + (c - 'a');
        else if (c == '+') key = Qt::Key_Plus;
        else if (c == '-') key = Qt::Key_Minus;
        f->FormKeyDown(key, text, Qt::NoModifier);
        // Lets the window finish the work of one key before the next arrives.
        QCoreApplication::processEvents();
      }
      // Grabbing the form does not include the toolbar, so a visible one is painted on top at its
      // place relative to the form: with the form's contents at 100,50 on the screen and the bar
      // at 140,90 it lands at 40,40.
      QImage shot = form.grab().toImage();
      if (f->Toolbar && f->Toolbar->Window())
        if (THtFloatForm* bar = f->Toolbar->Window()->Form(); bar && bar->isVisible()) {
          // The painter ends with this block, before the image is saved.
          QPainter p(&shot);
          p.drawPixmap(form.mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))), bar->grab());
        }
      if (!shot.save(QString::fromStdString(args[1]), "PNG")) {
        std::cerr << "preview: cannot write " << args[1] << "\n";
        rc = 1;
      } else {
        std::cout << "pages " << f->Controller->PrintDoc()->Surface().PageCount() << "\nzoom "
                  << f->Controller->Zoom() << "\n";
      }
    }
  } catch (const std::exception& ex) {
    std::cerr << "preview: " << ex.what() << "\n";
    rc = 1;
  }
  // Reached after success and after an exception alike; in both cases the form is already
  // destroyed and no longer uses the configuration.
  MainEngineConfig().StopThreads();
  return rc;
}
