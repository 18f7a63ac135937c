// The Qt application of a benchmark program that draws or measures with Qt.
#pragma once

#include <QGuiApplication>

namespace htbench {

// Starts the application once, off screen unless QT_QPA_PLATFORM names a platform.
inline void StartQtApp() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

}  // namespace htbench
