// The Qt application of an htcli process, for commands that draw or measure with Qt.
#pragma once

#include <QGuiApplication>

#include "platform/qt/qt_canvas.h"

namespace htcli {

// Starts the application once (off screen unless QT_QPA_PLATFORM names a
// platform) and makes the Qt canvas the default canvas class.
inline void EnsureQtApp() {
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  ht::InstallQtCanvas();
}

}  // namespace htcli
