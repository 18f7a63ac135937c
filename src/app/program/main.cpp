// quorvine: the marketplace label program. Starts the components in dependency
// order (CSS engine, Qt canvas, font engine, icon fonts, the layout configuration, the
// document converters with the PDF writer, the print preview), prepares
// the data folder, installs the editor's services (clipboard, spelling,
// dialogs), shows the main window and stops the components in reverse.
//
//   quorvine [--data-dir DIR] [--screenshot FILE.png]
//
// The data folder is DIR, else $QUORVINE_DATA_DIR, else Documents/Quorvine.
// --screenshot grabs the window once it is shown, writes the PNG and quits.
// QUORVINE_EXIT_AFTER_SHOWN=1 quits as soon as the window has painted once (the
// start-up benchmark times the process to that point).
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "app/settings/app_config.h"
#include "app/settings/key_store.h"
#include "app/window/main_window.h"
#include "controls/panel/icon_fonts.h"
#include "controls/preview/preview_frame.h"
#include "core/base/exception.h"
#include "css/css_engine.h"
#include "editor/services/editor_services.h"
#include "fonts/font_service.h"
#include "layout/document/engine_config.h"
#include "math/math_html_element.h"
#include "pdf/pdf_converter.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_strings.h"
#include "reports/document/report_adapter.h"

#ifndef QUORVINE_ASSET_DIR
#define QUORVINE_ASSET_DIR ""
#endif

namespace {

// The installed assets: "assets" beside the program, else the source tree's.
ht::String AssetDir() {
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
  if (QDir(beside).exists()) return ht::FromQString(beside);
  return ht::Utf8ToString(QUORVINE_ASSET_DIR);
}

// Quits the program once the watched window has painted once: the queued quit
// runs after the paint has reached the screen.
class TQuitAfterFirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint && !FQueued) {
      FQueued = true;
      QTimer::singleShot(0, QCoreApplication::instance(), [] {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  bool FQueued = false;
};

}  // namespace

int main(int argc, char** argv) {
  ht::InitCssEngine();
  QApplication application(argc, argv);
  ht::InstallQtCanvas();
  ht::FontEngineInit();  // web fonts of documents, font subsets of PDF files
  ht::InstallControlsUnit();
  ht::InstallQtLayoutBinding(ht::MainEngineConfig());
  ht::InitMathElements();  // formulas: "math" in the main configuration
  ht::MainEngineConfig().Start();
  ht::InitPDFConverters();  // the document converters; PDF files are written by ours
  ht::InstallPreviewService();

  std::vector<ht::String> args;
  QString screenshot;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QStringLiteral("--screenshot") && i + 1 < arguments.size())
      screenshot = arguments[++i];
    else
      args.push_back(ht::FromQString(arguments[i]));
  }
  int rc = 0;
  try {
    app::TForm4Options o;
    o.Root = app::ChooseDataFolder(
        args, ht::FromQString(qEnvironmentVariable("QUORVINE_DATA_DIR")),
        ht::FromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    app::PrepareDataFolder(o.Root, AssetDir());
    // Templates read files and folders (the "file", "folder" and "directory"
    // adapters) beneath the data folder only.
    ht::THtDirectoryAdapter::SetBaseFolder(o.Root);
    // The label editor's clipboard, spelling (the words the user adds kept in
    // the data folder) and dialogs.
    ht::InstallEditorServices(o.Root + u"userwords.txt");
    o.Keys = app::CreateKeyringStore(o.Root);
    {
      app::TForm4 window(std::move(o));
      if (QScreen* s = window.screen())
        window.move(s->availableGeometry().center() - window.rect().center());
      TQuitAfterFirstPaint quitAfterPaint;
      if (qEnvironmentVariable("QUORVINE_EXIT_AFTER_SHOWN") == QStringLiteral("1"))
        window.installEventFilter(&quitAfterPaint);
      window.show();
      if (!screenshot.isEmpty()) {
        QTimer::singleShot(1500, &window, [&window, screenshot] {
          if (!window.grab().save(screenshot, "PNG"))
            std::fprintf(stderr, "quorvine: cannot write %s\n", screenshot.toUtf8().constData());
          window.close();
        });
      }
      rc = application.exec();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvine: %s\n", e.what());
    rc = 1;
  }
  ht::FinalizePDFConverters();
  ht::MainEngineConfig().StopThreads();
  ht::MainEngineConfig().Shutdown();
  ht::FontEngineDone();
  ht::DoneCssEngine();
  return rc;
}
