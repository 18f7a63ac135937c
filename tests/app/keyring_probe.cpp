// Opens the main window on a data folder with the session's keyring, the way the
// program does, and sets or prints the Wildberries key:
//   app_keyring_probe set ROOT KEY   (the window closes and saves)
//   app_keyring_probe get ROOT       (prints "keyring" or "file", a blank, the key)
#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <cstring>

#include "app/settings/key_store.h"
#include "app/window/main_window.h"
#include "css/css_engine.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool set = std::strcmp(argv[1], "set") == 0;
  if (set && argc < 4) return 2;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ht::InitCssEngine();
  QApplication a(argc, argv);
  ht::InstallQtCanvas();
  ht::InstallQtLayoutBinding(ht::MainEngineConfig());
  ht::MainEngineConfig().Start();
  int rc = 0;
  {
    app::TForm4Options o;
    o.Root = ht::Utf8ToString(argv[2]);
    o.Printers = [] { return std::vector<ht::String>{}; };
    o.Keys = app::CreateKeyringStore(o.Root);
    app::TKeyStore* keys = o.Keys.get();
    app::TForm4 w(std::move(o));
    if (set) {
      w.WBApiKey->setText(QString::fromUtf8(argv[3]));
      w.close();
    } else {
      std::printf("%s %s\n", keys->Available() ? "keyring" : "file",
                  w.WBApiKey->text().toUtf8().constData());
    }
  }
  ht::MainEngineConfig().StopThreads();
  ht::MainEngineConfig().Shutdown();
  ht::DoneCssEngine();
  return rc;
}
