// The Qt application of an htcli process, for commands that draw or measure with Qt.
#pragma once

#include <QGuiApplication>
#include <string>

#include "canvas/meta_list.h"

#include "command.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"

namespace htcli {

// Starts the application once (off screen unless QT_QPA_PLATFORM names a
// platform) and makes the Qt canvas the default canvas class.
inline void EnsureQtApp() {
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = []() -> QGuiApplication* {
    // A widget application made first (EnsureQtWidgetsApp) serves as well.
    if (auto* a = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return a;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  ht::InstallQtCanvas();
}

// Gives a command's configuration the Qt binding and the Qt canvas as its
// default canvas in the main role; the wx role keeps its own binding and has no
// default canvas (its documents name the Qt canvas themselves).
inline void InstallQtBindingOfRole(ht::THtEngineConfig& Config) {
  if (!EngineRoleWx()) ht::InstallQtLayoutBinding(Config);
}

// Plays a record list (null: nothing) onto a white Width x Height Qt bitmap and
// writes it as PNG; false when the file cannot be written.
inline bool RenderListToPNG(const ht::THtMetaList* List, int Width, int Height,
                            const std::string& Path) {
  ht::THtBitmapFMX bmp(Width, Height, false);
  ht::THtCanvasFMX c;
  ht::THtCanvasScene s;
  s.Init({0, 0, Width, Height}, nullptr);
  s.Bitmap = &bmp;
  c.BeginScene(s);
  c.FillRectangle(c.GetBrush(0xFFFFFFFF), 0, 0, float(Width), float(Height));
  if (List) List->Play(c, 1);
  c.EndScene();
  return bmp.Bitmap.save(QString::fromStdString(Path), "PNG");
}

}  // namespace htcli
